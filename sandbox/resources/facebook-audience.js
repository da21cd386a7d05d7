// The sandbox site's audience controls: the selector with its lazily loaded menu, and the
// older popover combo. Choosing an entry saves it; "Custom" opens the Custom dialog.
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson, openDialog = P.openDialog, button = P.button;
    var layerId = P.layerId, sectionRow = P.sectionRow, showSummary = P.showSummary, Env = P.env;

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
        // A selector outside the settings sections names where its menu comes from.
        var holder = root.closest('[data-audience-menu]');
        var menuUrl = holder ? holder.getAttribute('data-audience-menu')
            : '/ajax/settings/audience_menu.php?section=' + encodeURIComponent(root.getAttribute('data-section'));
        getJson(menuUrl)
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
        if (root.closest('[data-audience-save=form]')) {
            // Part of a dialog whose own button saves every choice at once.
            selectorToggle(root).setAttribute('aria-label', label);
            return;
        }
        var revert = function () {
            markSelectorItem(root, previous, previousLabel);
        };
        if (key === 'custom') {
            P.openCustomDialog(root, revert);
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
            P.openCustomDialog(root, function () {}, finish);
            return;
        }
        saveAudience(root, { value: key }).then(finish).catch(function () {});
    }

    P.onClick('.audienceSelector .wrap > a', function (toggle) {
        var root = toggle.closest('.audienceSelector');
        if (selectorIsOpen(root)) {
            closeSelector(root);
        } else {
            openSelector(root);
        }
    });
    P.onClick('.audienceSelector .uiMenuInner li a', function (anchor) {
        chooseSelectorItem(anchor.closest('.audienceSelector'), anchor.closest('li'));
    });
    P.onClick('.uiPopover[data-section] > a', clickCombo);
    P.onClick('div[data-combo-owner] li a', function (anchor) {
        chooseComboItem(anchor.closest('div[data-combo-owner]'), anchor.closest('li'));
    });
    P.onOutsideClick(function (target) {
        document.querySelectorAll('.audienceSelector').forEach(function (root) {
            if (!root.contains(target) && selectorIsOpen(root)) {
                closeSelector(root);
            }
        });
        document.querySelectorAll('.uiPopover a[aria-expanded=true]').forEach(function (toggle) {
            var layer = comboLayer(toggle);
            if (!toggle.contains(target) && !(layer && layer.contains(target))) {
                setComboExpanded(toggle, false);
            }
        });
    });
    P.saveAudience = saveAudience;
}());
