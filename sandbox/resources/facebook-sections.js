// The sandbox site's single-purpose sections: followers popover, message filter, public
// search, limiting old posts, hidden-input forms, clearing searches, closing a section and
// the password re-prompt.
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson, openDialog = P.openDialog, button = P.button;
    var layerId = P.layerId, sectionRow = P.sectionRow, showSummary = P.showSummary, Env = P.env;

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

    P.onClick('form[action*="follow/enable_follow.php"] .uiPopover a[rel=toggle]', clickFollow);
    P.onClick('div[data-ownerid] a[data-value]', function (anchor) {
        chooseFollow(anchor.closest('div[data-ownerid]'), anchor);
    });
    P.onOutsideClick(function (target) {
        document.querySelectorAll('div[data-ownerid]').forEach(function (layer) {
            var toggle = document.getElementById(layer.getAttribute('data-ownerid'));
            if (toggle && !toggle.contains(target) && !layer.contains(target) && layer.style.display !== 'none') {
                closeFollow(toggle);
            }
        });
    });
    P.onClick('._cuh', function (close) {
        var row = sectionRow(close);
        var editor = row && row.querySelector('.content');
        if (editor) {
            editor.textContent = '';
        }
        if (row) {
            row.classList.remove('openPanel');
        }
        close.remove();
    });
    P.onClick('a[href*="masher_confirm.php"]', openMasherDialog);
    P.onClick('a[href*="clear_search_story.php"]', openClearSearchesDialog);

    P.onChange('input[name=search_filter_public]', confirmPublicSearch);
    P.onChange('input[type=radio][name=message_filter]', function (radio) {
        post('/ajax/settings/privacy/messagefilter.php', { value: radio.value }).then(function (reply) {
            showSummary(radio, reply.label);
        }).catch(function () {});
    });
    P.onChange('select[data-flag-input]', function (list) {
        // Settings kept in a hidden input: the visible list fills it and submits the form.
        var form = list.closest('form');
        form.querySelector('input[name="' + list.getAttribute('data-flag-input') + '"]').value = list.value;
        form.submit();
    });

    P.onSubmit('form#ajax_password_form', function (form, event) {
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
