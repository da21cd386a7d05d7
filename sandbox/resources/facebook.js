// The sandbox site's page script: menus, popovers and dialogs that open and close as a person
// sees them, and saves that change the account on the server. Every control is wired by
// delegation on the document, so that menus and dialogs built later work the same way.
(function () {
    'use strict';

    var Env = window.Env || {};
    var nextLayerId = 0;

    function layerId() {
        nextLayerId += 1;
        return 'u_js_' + nextLayerId;
    }

    function el(tag, attrs, children) {
        var node = document.createElement(tag);
        Object.keys(attrs || {}).forEach(function (name) {
            node.setAttribute(name, attrs[name]);
        });
        (children || []).forEach(function (child) {
            node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
        });
        return node;
    }

    function post(url, data) {
        var body = new URLSearchParams();
        body.append('fb_dtsg', Env.fb_dtsg || '');
        Object.keys(data).forEach(function (name) {
            var value = data[name];
            if (Array.isArray(value)) {
                value.forEach(function (item) { body.append(name, item); });
            } else {
                body.append(name, value);
            }
        });
        return fetch(url, { method: 'POST', body: body, credentials: 'same-origin' }).then(function (response) {
            return response.json().then(function (reply) {
                if (!response.ok || !reply.ok) {
                    throw new Error(reply.error || ('HTTP ' + response.status));
                }
                return reply;
            });
        });
    }

    function getJson(url) {
        return fetch(url, { credentials: 'same-origin' }).then(function (response) {
            if (!response.ok) {
                throw new Error('HTTP ' + response.status);
            }
            return response.json();
        });
    }

    // Dialogs: a "generic_dialog" whose child is the "generic_dialog_popup".
    function openDialog(title, content, extraClass) {
        var body = el('div', { 'class': 'pop_content' }, [el('h2', { 'class': 'dialog_title' }, [title]), content]);
        var dialog = el('div', { 'class': 'generic_dialog pop_dialog' + (extraClass ? ' ' + extraClass : ''), role: 'dialog' }, [
            el('div', { 'class': 'generic_dialog_popup' }, [el('div', { 'class': 'pop_container_advanced' }, [body])])
        ]);
        dialog.style.display = 'block';
        document.body.appendChild(dialog);
        return dialog;
    }

    function button(type, name, value, confirm) {
        return el('label', { 'class': 'uiButton uiButtonLarge' + (confirm ? ' uiButtonConfirm' : '') }, [
            el('input', { type: type, name: name, value: value })
        ]);
    }

    function sectionRow(node) {
        return node.closest('li.fbSettingsListItem');
    }

    function showSummary(node, text) {
        var row = sectionRow(node);
        var summary = row && row.querySelector('.fbSettingsListItemContent');
        if (summary) {
            summary.textContent = text;
        }
    }

    // ---- Audience selector -------------------------------------------------------------

    function selectorWrap(root) {
        return root.querySelector('.wrap');
    }

    function selectorIsOpen(root) {
        return selectorWrap(root).classList.contains('openToggler');
    }

    function closeSelector(root) {
        selectorWrap(root).classList.remove('openToggler');
    }

    function buildSelectorMenu(root, items) {
        var list = el('ul', { 'class': 'uiMenuInner' });
        items.forEach(function (item) {
            var anchor = el('a', {
                'class': 'itemAnchor', role: 'menuitemradio', tabindex: '0', href: '#',
                'aria-checked': item.checked ? 'true' : 'false'
            }, [el('i', { 'class': 'mrs img sp_audience_' + item.key }), el('span', { 'class': 'itemLabel fsm' }, [item.label])]);
            list.appendChild(el('li', {
                'class': 'uiMenuItem uiMenuItemRadio uiSelectorOption' + (item.checked ? ' checked' : ''),
                'data-label': item.label, 'data-value': item.key
            }, [anchor]));
        });
        var flyout = root.querySelector('.uiSelectorMenuWrapper');
        flyout.appendChild(el('div', { role: 'menu', 'class': 'uiMenu uiSelectorMenu' }, [list]));
    }

    function openSelector(root) {
        selectorWrap(root).classList.add('openToggler');
        if (root.querySelector('.uiMenuInner') || root.getAttribute('data-loading')) {
            return;
        }
        // The menu is fetched the first time it opens, as the site did.
        root.setAttribute('data-loading', '1');
        getJson('/ajax/settings/audience_menu.php?section=' + encodeURIComponent(root.getAttribute('data-section')))
            .then(function (reply) {
                buildSelectorMenu(root, reply.items);
            })
            .finally(function () {
                root.removeAttribute('data-loading');
            });
    }

    function selectorToggle(root) {
        return selectorWrap(root).querySelector('a');
    }

    function markSelectorItem(root, key, label) {
        var previous = root.getAttribute('data-value');
        root.querySelectorAll('.uiMenuInner li').forEach(function (item) {
            var chosen = item.getAttribute('data-value') === key;
            item.classList.toggle('checked', chosen);
            item.querySelector('a').setAttribute('aria-checked', chosen ? 'true' : 'false');
        });
        root.setAttribute('data-value', key);
        selectorToggle(root).querySelector('.uiButtonText').textContent = label;
        return previous;
    }

    function applySaved(root, reply) {
        var toggle = root.classList.contains('uiPopover') ? root.querySelector('a') : selectorToggle(root);
        if (reply.ariaLabel === null || reply.ariaLabel === undefined) {
            toggle.removeAttribute('aria-label');
        } else {
            toggle.setAttribute('aria-label', reply.ariaLabel);
        }
        showSummary(root, reply.label);
    }

    function saveAudience(root, data) {
        data.section = root.getAttribute('data-section');
        return post('/ajax/settings/audience.php', data).then(function (reply) {
            applySaved(root, reply);
            return reply;
        });
    }

    function chooseSelectorItem(root, item) {
        closeSelector(root);
        var key = item.getAttribute('data-value');
        var label = item.getAttribute('data-label');
        var previousLabel = selectorToggle(root).querySelector('.uiButtonText').textContent;
        var previous = markSelectorItem(root, key, label);
        var revert = function () {
            markSelectorItem(root, previous, previousLabel);
        };
        if (key === 'custom') {
            openCustomDialog(root, revert);
            return;
        }
        saveAudience(root, { value: key }).catch(revert);
    }

    // ---- Popover combo (the older audience control) --------------------------------------

    function comboLayer(toggle) {
        var id = toggle.getAttribute('aria-owns');
        return id ? document.getElementById(id) : null;
    }

    function setComboExpanded(toggle, expanded) {
        toggle.setAttribute('aria-expanded', expanded ? 'true' : 'false');
        var layer = comboLayer(toggle);
        if (layer) {
            layer.style.display = expanded ? 'block' : 'none';
        }
    }

    function buildComboLayer(toggle, items) {
        var list = el('ul', { role: 'menu', 'class': '_54nf' });
        items.forEach(function (item) {
            list.appendChild(el('li', { 'class': '_54ni' + (item.checked ? ' _54nd' : ''), role: 'presentation', 'data-value': item.key }, [
                el('a', { 'class': '_54nc', role: 'menuitemcheckbox', href: '#', 'aria-checked': item.checked ? 'true' : 'false' },
                    [el('span', {}, [el('span', { 'class': '_54nh' }, [item.label])])])
            ]));
        });
        var id = layerId();
        var layer = el('div', { 'class': 'uiContextualLayerPositioner uiLayer', id: id, 'data-combo-owner': toggle.id }, [
            el('div', { 'class': 'uiContextualLayer' }, [el('div', { 'class': '_54nq' }, [list])])
        ]);
        var box = toggle.getBoundingClientRect();
        layer.style.left = (box.left + window.scrollX) + 'px';
        layer.style.top = (box.bottom + window.scrollY) + 'px';
        document.body.appendChild(layer);
        toggle.setAttribute('aria-owns', id);
        setComboExpanded(toggle, toggle.getAttribute('aria-expanded') === 'true');
    }

    function clickCombo(toggle) {
        var expanded = toggle.getAttribute('aria-expanded') === 'true';
        setComboExpanded(toggle, !expanded);
        if (!expanded && !comboLayer(toggle) && !toggle.getAttribute('data-loading')) {
            toggle.setAttribute('data-loading', '1');
            var root = toggle.closest('.uiPopover');
            getJson('/ajax/settings/audience_menu.php?section=' + encodeURIComponent(root.getAttribute('data-section')))
                .then(function (reply) {
                    buildComboLayer(toggle, reply.items);
                })
                .finally(function () {
                    toggle.removeAttribute('data-loading');
                });
        }
    }

    function chooseComboItem(layer, item) {
        var toggle = document.getElementById(layer.getAttribute('data-combo-owner'));
        var root = toggle.closest('.uiPopover');
        setComboExpanded(toggle, false);
        var key = item.getAttribute('data-value');
        var finish = function (reply) {
            toggle.querySelector('span').textContent = reply.label;
            layer.querySelectorAll('li').forEach(function (entry) {
                var chosen = entry.getAttribute('data-value') === reply.value;
                entry.classList.toggle('_54nd', chosen);
                entry.querySelector('a').setAttribute('aria-checked', chosen ? 'true' : 'false');
            });
        };
        if (key === 'custom') {
            openCustomDialog(root, function () {}, finish);
            return;
        }
        saveAudience(root, { value: key }).then(finish).catch(function () {});
    }

    // ---- Custom privacy dialog -------------------------------------------------------------

    function token(label, key, inputName) {
        return el('span', { 'class': 'uiToken removable', 'data-key': key }, [
            label,
            el('input', { type: 'hidden', name: inputName, value: key }),
            el('a', { 'class': 'remove uiCloseButton', href: '#', title: 'Remove', role: 'button' })
        ]);
    }

    function openCustomDialog(root, onCancel, onSaved) {
        var section = root.getAttribute('data-section');
        getJson('/ajax/settings/custom_dialog.php?section=' + encodeURIComponent(section)).then(function (data) {
            var id = layerId();
            var form = el('form', { 'class': '_s', method: 'post', action: '/ajax/settings/custom_privacy.php', 'data-section': section });
            var visibleBox = el('div', { 'aria-labelledby': 'customVisibleTo_' + id, 'class': 'uiTokenizer' });
            if (data.dialog === 'select') {
                var list = el('select', { name: 'friends_value' });
                data.friendsValues.forEach(function (entry) {
                    var option = el('option', { value: entry.label, 'data-key': entry.key }, [entry.label]);
                    option.selected = entry.key === data.selected;
                    list.appendChild(option);
                });
                visibleBox.appendChild(list);
            } else {
                form.appendChild(el('input', { type: 'hidden', name: 'friends_value', value: 'custom' }));
                data.visibleTo.forEach(function (entry) {
                    visibleBox.appendChild(token(entry.label, entry.key, 'custom_to[]'));
                });
                visibleBox.appendChild(el('div', { 'class': 'uiInlineTokenizer', 'data-fof-label': data.fofLabel }, [
                    el('input', { type: 'text', 'class': 'inputtext', placeholder: 'Add a name or list' })
                ]));
                var expansion = el('input', { type: 'checkbox', name: 'enable_tag_expansion', value: '1' });
                expansion.checked = data.tagExpansion;
                visibleBox.appendChild(el('label', {}, [expansion, ' Friends of those tagged']));
            }
            var hiddenBox = el('div', { 'aria-labelledby': 'customHiddenFrom_' + id, 'class': 'uiTokenizer' });
            data.hiddenFrom.forEach(function (entry) {
                hiddenBox.appendChild(token(entry.label, entry.key, 'custom_hide[]'));
            });
            hiddenBox.appendChild(el('div', { 'class': 'uiInlineTokenizer hiddenFromTokenizer' }, [
                el('input', { type: 'text', 'class': 'inputtext', placeholder: 'Add a name' })
            ]));
            form.appendChild(el('div', { 'class': 'dialog_body' }, [
                el('div', {}, [el('span', { id: 'customVisibleTo_' + id }, ['Share this with']), visibleBox]),
                el('div', {}, [el('span', { id: 'customHiddenFrom_' + id }, ["Don't share this with"]), hiddenBox])
            ]));
            form.appendChild(el('div', { 'class': 'dialog_buttons' }, [
                button('submit', 'save', 'Save Changes', true),
                el('a', { 'class': 'uiButton cancel', href: '#', role: 'button' }, ['Cancel'])
            ]));
            var dialog = openDialog('Custom Privacy', form, 'custom_privacy_dialog');
            form.addEventListener('submit', function (event) {
                event.preventDefault();
                var visibleTo = [];
                var list = form.querySelector('select[name=friends_value]');
                if (list) {
                    visibleTo.push(list.options[list.selectedIndex].getAttribute('data-key'));
                } else {
                    visibleBox.querySelectorAll('.uiToken').forEach(function (t) { visibleTo.push(t.getAttribute('data-key')); });
                }
                var hiddenFrom = [];
                hiddenBox.querySelectorAll('.uiToken').forEach(function (t) { hiddenFrom.push(t.getAttribute('data-key')); });
                var tagged = form.querySelector('input[name=enable_tag_expansion]');
                saveAudience(root, {
                    value: 'custom', visibleTo: visibleTo, hiddenFrom: hiddenFrom, tagExpansion: tagged && tagged.checked ? '1' : '0'
                }).then(function (reply) {
                    dialog.remove();
                    if (onSaved) {
                        onSaved(reply);
                    }
                }).catch(function (error) {
                    form.setAttribute('data-error', error.message);
                });
            });
            form.querySelector('a.cancel').addEventListener('click', function (event) {
                event.preventDefault();
                dialog.remove();
                onCancel();
            });
        });
    }

    function showTokenizerSuggestions(tokenizer) {
        var box = tokenizer.parentNode;
        if (box.querySelector('.typeaheadSuggestions')) {
            return;
        }
        // The suggestion is an image: the site reacted to a real mouse click on it only.
        var image = el('img', { src: '/rsrc/fof_custom_dialog.png', width: '160', height: '24', alt: tokenizer.getAttribute('data-fof-label') });
        box.appendChild(el('ul', { 'class': 'typeaheadSuggestions' }, [
            el('li', { 'class': 'typeaheadFof' }, [image, el('span', {}, [tokenizer.getAttribute('data-fof-label')])])
        ]));
        image.addEventListener('click', function (event) {
            if (!event.isTrusted) {
                return;
            }
            if (!box.querySelector('.uiToken[data-key=friends_of_friends]')) {
                box.insertBefore(token(tokenizer.getAttribute('data-fof-label'), 'friends_of_friends', 'custom_to[]'), tokenizer);
            }
            box.querySelector('.typeaheadSuggestions').remove();
        });
    }

    // ---- Followers popover -------------------------------------------------------------

    function followLayer(toggle) {
        return document.querySelector('div[data-ownerid="' + toggle.id + '"]');
    }

    function closeFollow(toggle) {
        var layer = followLayer(toggle);
        if (layer) {
            layer.style.display = 'none';
        }
        var marker = toggle.closest('.uiPopover').querySelector('.hideToggler');
        if (marker) {
            marker.remove();
        }
    }

    function clickFollow(toggle) {
        var popover = toggle.closest('.uiPopover');
        var layer = followLayer(toggle);
        if (layer && layer.style.display !== 'none') {
            closeFollow(toggle);
            return;
        }
        if (!layer) {
            var items = el('ul', {}, ['public', 'friends'].map(function (key) {
                return el('li', {}, [el('a', { href: '#', role: 'menuitem', 'data-value': key }, [popover.getAttribute('data-label-' + key)])]);
            }));
            layer = el('div', { 'class': 'uiContextualLayerPositioner', 'data-ownerid': toggle.id }, [
                el('div', { 'class': 'uiContextualLayer' }, [el('div', { 'class': 'uiMenu' }, [items])])
            ]);
            var box = toggle.getBoundingClientRect();
            layer.style.left = (box.left + window.scrollX) + 'px';
            layer.style.top = (box.bottom + window.scrollY) + 'px';
            document.body.appendChild(layer);
        }
        layer.style.display = 'block';
        popover.appendChild(el('span', { 'class': 'hideToggler' }));
    }

    function chooseFollow(layer, item) {
        var toggle = document.getElementById(layer.getAttribute('data-ownerid'));
        var popover = toggle.closest('.uiPopover');
        closeFollow(toggle);
        popover.setAttribute('disabled', 'disabled');
        popover.setAttribute('aria-disabled', 'true');
        var form = popover.closest('form');
        post(form.getAttribute('action'), { value: item.getAttribute('data-value') }).then(function (reply) {
            toggle.textContent = reply.label;
        }).catch(function () {}).finally(function () {
            popover.removeAttribute('disabled');
            popover.removeAttribute('aria-disabled');
        });
    }

    // ---- Single-purpose sections ------------------------------------------------------------

    function confirmPublicSearch(box) {
        var wanted = box.checked;
        var dialog = openDialog('Public search', el('div', {}, [
            el('div', { 'class': 'dialog_body' }, [wanted
                ? 'Search engines outside Facebook will be able to link to your timeline.'
                : 'Search engines outside Facebook will no longer link to your timeline.']),
            el('div', { 'class': 'dialog_buttons' }, [button('button', 'confirm', 'Confirm', true), button('button', 'cancel', 'Cancel', false)])
        ]));
        dialog.querySelector('input[name=confirm]').addEventListener('click', function () {
            box.disabled = true;
            post('/ajax/settings/privacy/search.php', { value: wanted ? '1' : '0' }).then(function () {
                dialog.remove();
            }).catch(function () {
                box.checked = !wanted;
                dialog.remove();
            }).finally(function () {
                box.disabled = false;
            });
        });
        dialog.querySelector('input[name=cancel]').addEventListener('click', function () {
            box.checked = !wanted;
            dialog.remove();
        });
    }

    function openMasherDialog(link) {
        var body = el('div', { 'class': 'dialog_body' }, [
            'If you use this tool, content on your timeline you\'ve shared with Friends of Friends or Public will change to Friends.'
        ]);
        var buttons = el('div', { 'class': 'dialog_buttons' }, [button('button', 'confirm_masher', 'Limit Old Posts', true), button('button', 'cancel', 'Cancel', false)]);
        var dialog = openDialog('Limit The Audience for Old Posts on Your Timeline', el('div', {}, [body, buttons]));
        dialog.querySelector('input[name=cancel]').addEventListener('click', function () { dialog.remove(); });
        var confirm = dialog.querySelector('input[name=confirm_masher]');
        confirm.addEventListener('click', function () {
            confirm.disabled = true;
            post(link.getAttribute('data-commit'), {}).then(function () {
                body.textContent = 'The audience of your old posts has been limited.';
                buttons.textContent = '';
                buttons.appendChild(button('button', 'close', 'Close', true));
                buttons.querySelector('input').addEventListener('click', function () { dialog.remove(); });
            }).catch(function () {
                confirm.disabled = false;
            });
        });
    }

    function openClearSearchesDialog(link) {
        var form = el('form', { method: 'post', action: link.getAttribute('href') }, [
            el('div', { 'class': 'dialog_body' }, ['Are you sure you want to clear all your searches? This can\'t be undone.']),
            el('input', { type: 'hidden', name: 'fb_dtsg', value: Env.fb_dtsg || '' }),
            el('div', { 'class': 'dialog_buttons' }, [button('submit', 'clear', 'Clear Searches', true),
                el('a', { 'class': 'uiButton cancel', href: '#', role: 'button' }, ['Cancel'])])
        ]);
        var dialog = openDialog('Clear Searches', form);
        form.addEventListener('submit', function (event) {
            event.preventDefault();
            post(form.getAttribute('action'), {}).then(function () {
                dialog.remove();
                document.querySelectorAll('.searchHistoryList li').forEach(function (item) { item.remove(); });
            }).catch(function () {});
        });
        form.querySelector('a.cancel').addEventListener('click', function (event) {
            event.preventDefault();
            dialog.remove();
        });
    }

    function closeOpenMenus(except) {
        document.querySelectorAll('.audienceSelector').forEach(function (root) {
            if (!root.contains(except) && selectorIsOpen(root)) {
                closeSelector(root);
            }
        });
        document.querySelectorAll('.uiPopover a[aria-expanded=true]').forEach(function (toggle) {
            var layer = comboLayer(toggle);
            if (!toggle.contains(except) && !(layer && layer.contains(except))) {
                setComboExpanded(toggle, false);
            }
        });
        document.querySelectorAll('div[data-ownerid]').forEach(function (layer) {
            var toggle = document.getElementById(layer.getAttribute('data-ownerid'));
            if (toggle && !toggle.contains(except) && !layer.contains(except) && layer.style.display !== 'none') {
                closeFollow(toggle);
            }
        });
    }

    // Clicks, dispatched by what was clicked.
    var clickHandlers = [
        ['.audienceSelector .wrap > a', function (toggle) {
            var root = toggle.closest('.audienceSelector');
            if (selectorIsOpen(root)) {
                closeSelector(root);
            } else {
                openSelector(root);
            }
        }],
        ['.audienceSelector .uiMenuInner li a', function (anchor) {
            chooseSelectorItem(anchor.closest('.audienceSelector'), anchor.closest('li'));
        }],
        ['.uiPopover[data-section] > a', clickCombo],
        ['div[data-combo-owner] li a', function (anchor) {
            chooseComboItem(anchor.closest('div[data-combo-owner]'), anchor.closest('li'));
        }],
        ['form[action*="follow/enable_follow.php"] .uiPopover a[rel=toggle]', clickFollow],
        ['div[data-ownerid] a[data-value]', function (anchor) {
            chooseFollow(anchor.closest('div[data-ownerid]'), anchor);
        }],
        ['.uiTokenizer a.remove', function (anchor) {
            anchor.closest('.uiToken').remove();
        }],
        ['.uiInlineTokenizer[data-fof-label]', showTokenizerSuggestions],
        ['._cuh', function (close) {
            var row = sectionRow(close);
            var editor = row && row.querySelector('.content');
            if (editor) {
                editor.textContent = '';
            }
            if (row) {
                row.classList.remove('openPanel');
            }
            close.remove();
        }],
        ['a[href*="masher_confirm.php"]', openMasherDialog],
        ['a[href*="clear_search_story.php"]', openClearSearchesDialog]
    ];

    document.addEventListener('click', function (event) {
        closeOpenMenus(event.target);
        for (var i = 0; i < clickHandlers.length; i += 1) {
            var target = event.target.closest(clickHandlers[i][0]);
            if (target) {
                if (target.tagName === 'A') {
                    event.preventDefault();
                }
                clickHandlers[i][1](target);
                return;
            }
        }
    });

    document.addEventListener('change', function (event) {
        var target = event.target;
        if (target.matches('input[name=search_filter_public]')) {
            confirmPublicSearch(target);
        } else if (target.matches('input[type=radio][name=message_filter]')) {
            post('/ajax/settings/privacy/messagefilter.php', { value: target.value }).then(function (reply) {
                showSummary(target, reply.label);
            }).catch(function () {});
        } else if (target.matches('select[data-flag-input]')) {
            // Settings kept in a hidden input: the visible list fills it and submits the form.
            var form = target.closest('form');
            form.querySelector('input[name="' + target.getAttribute('data-flag-input') + '"]').value = target.value;
            form.submit();
        }
    });

    document.addEventListener('submit', function (event) {
        var form = event.target;
        if (form.id !== 'ajax_password_form') {
            return;
        }
        event.preventDefault();
        var field = form.querySelector('#ajax_password');
        post(form.getAttribute('action'), { ajax_password: field.value }).then(function () {
            form.closest('.generic_dialog').remove();
        }).catch(function () {
            field.value = '';
            form.querySelector('.reauthError').textContent = 'The password you entered is incorrect.';
        });
    });
}());
