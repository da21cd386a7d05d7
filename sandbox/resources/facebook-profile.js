// The sandbox site's profile "about" page: an entry's edit link loads its inline editor in
// place of the entry; the editor's cancel control puts the entry back, its save posts the
// editor (with the audiences its selectors hold) and shows the entry as saved. A session that
// must enter its password again is asked for it first, and the save is then sent again.
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson;

    function entryOf(node) {
        return node.closest('li.profileEntry');
    }

    function openEditor(link) {
        var entry = entryOf(link);
        if (!entry || entry.querySelector('form') || entry.getAttribute('data-loading')) {
            return;
        }
        entry.setAttribute('data-loading', '1');
        getJson('/ajax/profile/edit/infotab/forms/?field_type=' + encodeURIComponent(link.getAttribute('data-profile-edit')))
            .then(function (reply) {
                entry.savedDisplay = entry.innerHTML;
                entry.innerHTML = reply.html;
            })
            .catch(function () {})
            .finally(function () {
                entry.removeAttribute('data-loading');
            });
    }

    function cancelEditor(form) {
        var entry = entryOf(form);
        if (entry && entry.savedDisplay !== undefined) {
            entry.innerHTML = entry.savedDisplay;
        }
    }

    function editorData(form) {
        var data = { field_type: form.getAttribute('data-field') };
        // Each control under a name of its own: value[0], audience[0], value[1], ...
        form.querySelectorAll('input[name="value[]"]').forEach(function (input, index) {
            data['value[' + index + ']'] = input.value;
        });
        form.querySelectorAll('.audienceSelector').forEach(function (root, index) {
            data['audience[' + index + ']'] = root.getAttribute('data-value');
        });
        var date = form.querySelector('input[name=birthday_date]');
        if (date) {
            data.birthday_date = date.value;
        }
        var sex = form.querySelector('select[name=sex]');
        if (sex) {
            data.sex = sex.value;
            data.sex_visibility = form.querySelector('#sex_visibility').checked ? '1' : '0';
        }
        return data;
    }

    // The re-prompt dialog as the settings pages have it; the shared script answers its form
    // and removes the dialog once the password was right.
    function askPassword(then) {
        var form = el('form', { id: 'ajax_password_form', method: 'post', action: '/ajax/security/reauth.php' }, [
            el('div', { 'class': 'dialog_body' }, ['For your security, you must re-enter your password to continue.',
                el('div', {}, [el('label', { 'for': 'ajax_password' }, ['Password:']), ' ',
                    el('input', { type: 'password', id: 'ajax_password', name: 'ajax_password', 'class': 'inputtext', autocomplete: 'off' })]),
                el('div', { 'class': 'reauthError' })]),
            el('div', { 'class': 'dialog_buttons' }, [el('label', { 'class': 'uiButton uiButtonLarge uiButtonConfirm' }, [
                el('input', { type: 'submit', value: 'Submit' })])])
        ]);
        var dialog = P.openDialog('Please Re-enter Your Password', form, 'reauth_dialog');
        var watcher = new MutationObserver(function () {
            if (!document.body.contains(dialog)) {
                watcher.disconnect();
                then();
            }
        });
        watcher.observe(document.body, { childList: true });
    }

    function saveEditor(form) {
        var address = form.getAttribute('ajaxify') || form.getAttribute('action');
        var data = editorData(form);
        var buttons = form.querySelectorAll('input[name=__submit__], input[name=__cancel__]');
        buttons.forEach(function (button) { button.disabled = true; });
        post(address, data).then(function (reply) {
            var entry = entryOf(form);
            if (entry) {
                entry.innerHTML = reply.html;
            }
        }).catch(function (error) {
            buttons.forEach(function (button) { button.disabled = false; });
            if (error.message === 'reauth') {
                askPassword(function () { saveEditor(form); });
            }
        });
    }

    P.onClick('a[data-profile-edit]', openEditor);
    P.onClick('form.profileEditForm input[name=__cancel__]', function (button) {
        cancelEditor(button.closest('form'));
    });
    P.onSubmit('form.profileEditForm', function (form, event) {
        event.preventDefault();
        saveEditor(form);
    });
}());
