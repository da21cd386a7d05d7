// The simulated Twitter's page script: the security and privacy page's save button, enabled
// while a box differs from what was stored, and the password confirmation that every save
// goes through.
(function () {
    'use strict';
    var form = document.getElementById('settings-form');
    var save = document.getElementById('settings_save');
    if (!form || !save)
        return;
    var dialog = document.getElementById('password-dialog');
    var password = document.getElementById('auth_password');
    var confirm = document.getElementById('save_password');
    var cancel = document.getElementById('cancel_password');
    var error = document.getElementById('password-error');
    var savedNote = document.getElementById('settings-saved');
    var token = form.querySelector('input[name=authenticity_token]').value;
    var boxes = Array.prototype.slice.call(form.querySelectorAll('input[type=checkbox]'));
    var stored = {};
    var sending = false;

    var remember = function () { boxes.forEach(function (box) { stored[box.id] = box.checked; }); };
    var changed = function () { return boxes.some(function (box) { return box.checked !== stored[box.id]; }); };
    // The attribute's text is "disabled" while disabled, and the attribute is gone otherwise.
    var enableSave = function (on) {
        if (on)
            save.removeAttribute('disabled');
        else
            save.setAttribute('disabled', 'disabled');
    };
    var closeDialog = function () { dialog.style.display = 'none'; };
    var openDialog = function () {
        error.textContent = '';
        password.value = '';
        dialog.style.display = 'block';
        // Typed keys go where the focus is: the password field, from the moment it shows.
        password.focus();
    };

    remember();
    form.addEventListener('change', function () {
        savedNote.textContent = '';
        enableSave(changed());
    });
    form.addEventListener('submit', function (event) { event.preventDefault(); });
    save.addEventListener('click', function (event) {
        event.preventDefault();
        if (save.getAttribute('disabled') === 'disabled')
            return;
        openDialog();
    });
    cancel.addEventListener('click', closeDialog);

    var send = function () {
        if (sending)
            return;
        sending = true;
        var body = new URLSearchParams();
        body.append('authenticity_token', token);
        body.append('auth_password', password.value);
        boxes.forEach(function (box) { body.append(box.id, box.checked ? '1' : '0'); });
        fetch('/settings/security/update', { method: 'POST', body: body, credentials: 'same-origin' })
            .then(function (response) { return response.json().then(function (reply) { return { ok: response.ok && reply.ok, reply: reply }; }); })
            .then(function (answer) {
                sending = false;
                if (!answer.ok) {
                    // Refused: nothing stored, the confirmation stays open for another try.
                    error.textContent = answer.reply.message || 'Something is technically wrong.';
                    password.value = '';
                    password.focus();
                    return;
                }
                remember();
                closeDialog();
                enableSave(false);
                savedNote.textContent = answer.reply.message;
            })
            .catch(function () {
                sending = false;
                error.textContent = 'Something is technically wrong.';
            });
    };
    confirm.addEventListener('click', function (event) {
        event.preventDefault();
        send();
    });
    password.addEventListener('keydown', function (event) {
        if (event.key === 'Enter') {
            event.preventDefault();
            send();
        }
    });
}());
