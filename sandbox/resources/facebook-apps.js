// The sandbox site's applications tab: each app row opens its editor (fetched from the site)
// in place; the editor saves the audience chosen in it, revokes the permissions the app does
// not need, or is cancelled. Also the instant personalization dialog and the confirm dialog of
// its check box page.
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson, openDialog = P.openDialog, button = P.button, Env = P.env;

    // The row of an app: its li in the list layout, its "Edit Settings" link in the newer one.
    function appRow(node) {
        return node.closest('[data-app-id]');
    }

    function openEditor(row) {
        if (row.querySelector('.appEditor') || row.getAttribute('data-loading')) {
            return;
        }
        row.setAttribute('data-loading', '1');
        var layout = row.tagName === 'A' ? 'settingsPage' : 'list';
        getJson('/ajax/settings/apps/editor.php?app_id=' + encodeURIComponent(row.getAttribute('data-app-id')) + '&layout=' + layout)
            .then(function (reply) {
                // Parsed apart from the row: the newer layout's editor goes inside a link, which
                // the parser would not nest.
                var box = document.createElement('div');
                box.innerHTML = reply.html;
                var slot = row.querySelector('.appEditorSlot') || row;
                while (box.firstChild) {
                    slot.appendChild(box.firstChild);
                }
                if (row.tagName === 'LI') {
                    row.classList.add('openPanel');
                }
            })
            .finally(function () {
                row.removeAttribute('data-loading');
            });
    }

    function closeEditor(row, label) {
        var editor = row.querySelector('.appEditor');
        if (editor) {
            editor.remove();
        }
        row.classList.remove('openPanel');
        var summary = row.querySelector('.appSummary');
        if (summary && label) {
            summary.textContent = label;
        }
    }

    function saveEditor(editor) {
        if (editor.getAttribute('data-saving')) {
            return;
        }
        editor.setAttribute('data-saving', '1');
        var row = appRow(editor);
        post('/settings/applications/edit_app_settings/submit', {
            app_id: row.getAttribute('data-app-id'),
            audience: editor.querySelector('.audienceSelector').getAttribute('data-value')
        }).then(function (reply) {
            closeEditor(row, reply.label);
        }).catch(function () {
            editor.removeAttribute('data-saving');
        });
    }

    function revoke(link) {
        // Clicked again while the site has not answered: one request is enough.
        if (link.getAttribute('data-pending')) {
            return;
        }
        link.setAttribute('data-pending', '1');
        post(link.getAttribute('href'), {}).then(function () {
            (link.closest('.appPermissions') || link).remove();
        }).catch(function () {
            link.removeAttribute('data-pending');
        });
    }

    P.onClick('.appEditor a[href*="revoke_permission.php"]', revoke);
    P.onClick('.appEditor a.cancel', function (cancel) {
        closeEditor(appRow(cancel));
    });
    P.onClick('.appEditor input[type=submit]', function (input) {
        // In a form the submit event saves; the newer layout's editor has no form.
        if (!input.form) {
            saveEditor(input.closest('.appEditor'));
        }
    });
    P.onSubmit('form.appEditor', function (form, event) {
        event.preventDefault();
        saveEditor(form);
    });
    P.onClick('#app-settings-page li[data-app-id] > a.appRowLink', function (link) {
        openEditor(link.closest('li'));
    });
    P.onClick('#SettingsPage_Content a[data-app-id]', function (row, event) {
        if (!event.target.closest('.appEditor')) {
            openEditor(row);
        }
    });

    // ---- Instant personalization ---------------------------------------------------------

    function openPersonalizationDialog(link) {
        if (document.querySelector('.personalizationDialog')) {
            return;
        }
        var on = link.getAttribute('data-opt-out') === '1';
        var form = el('form', { method: 'post', action: link.getAttribute('data-form-action') }, [
            el('div', { 'class': 'dialog_body' }, [on
                ? 'Instant personalization is on: partner sites can use your public information.'
                : 'Instant personalization is off.']),
            el('input', { type: 'hidden', name: 'fb_dtsg', value: Env.fb_dtsg || '' }),
            el('div', { 'class': 'dialog_buttons' }, [button('submit', 'save', on ? 'Turn Off' : 'Turn On', true),
                el('a', { 'class': 'uiButton cancel', href: '#', role: 'button' }, ['Close'])])
        ]);
        var dialog = openDialog('Instant Personalization', form, 'personalizationDialog');
        form.addEventListener('submit', function (event) {
            event.preventDefault();
            if (form.getAttribute('data-saving')) {
                return;
            }
            form.setAttribute('data-saving', '1');
            post(form.getAttribute('action'), {}).then(function (reply) {
                link.setAttribute('data-opt-out', reply.on ? '1' : '0');
                link.setAttribute('data-form-action', reply.formAction);
                dialog.remove();
            }).catch(function () {
                form.removeAttribute('data-saving');
            });
        });
        form.querySelector('a.cancel').addEventListener('click', function (event) {
            event.preventDefault();
            dialog.remove();
        });
    }

    function confirmPersonalization(box) {
        var wanted = box.checked;
        var dialog = openDialog('Instant Personalization', el('div', {}, [
            el('div', { 'class': 'dialog_body' }, [wanted
                ? 'Partner sites will be able to use your public information.'
                : 'Partner sites will no longer use your public information.']),
            el('div', { 'class': 'dialog_buttons' }, [button('button', 'confirm', 'Confirm', true),
                el('a', { 'class': 'uiButton cancel', href: '#', role: 'button' }, ['Cancel'])])
        ]));
        var confirm = dialog.querySelector('input[name=confirm]');
        confirm.addEventListener('click', function () {
            // The dialog stays until the site has answered; the box waits meanwhile.
            confirm.disabled = true;
            box.disabled = true;
            post('/ajax/settings/apps/personalization.php', { enabled: wanted ? '1' : '0' }).catch(function () {
                box.checked = !wanted;
            }).finally(function () {
                box.disabled = false;
                dialog.remove();
            });
        });
        dialog.querySelector('a.cancel').addEventListener('click', function (event) {
            event.preventDefault();
            box.checked = !wanted;
            dialog.remove();
        });
    }

    P.onClick('a[href*="settings/applications/edit_personalization/"]', openPersonalizationDialog);
    P.onChange('input[name=instant_personalization_checkbox]', confirmPersonalization);
}());
