// Google+'s shared endorsements page: the form saves through the server; a change is
// confirmed first in a dialog; the status line (class containing "s8c") says "Saving..." while
// the save runs and the saved text afterwards.
(function () {
    'use strict';

    var page = window.GooglePage;
    var Env = page.env;
    var form = document.getElementById('sa-form');
    var box = document.getElementById('pbe');
    var status = document.querySelector('div.s8c');
    var dialog = document.querySelector('.gcb[role=dialog]');
    var asked = null; // the value waiting for the confirmation

    function showDialog(shown) {
        dialog.parentElement.style.display = shown ? 'block' : 'none';
    }

    function save(wanted) {
        status.textContent = Env.saving;
        var fields = {};
        if (wanted) {
            fields.pbe = 'on';
        }
        page.post('/settings/endorsements', fields).then(function () {
            Env.pbe = wanted;
            status.textContent = Env.saved;
        }, function () {
            box.checked = !!Env.pbe;
            status.textContent = Env.notSaved;
        });
    }

    form.addEventListener('submit', function (event) {
        event.preventDefault();
        var wanted = box.checked;
        if (wanted !== !!Env.pbe) {
            asked = wanted;
            showDialog(true);
            return;
        }
        save(wanted);
    });

    dialog.addEventListener('click', function (event) {
        var button = event.target.closest('button[name]');
        if (!button) {
            return;
        }
        showDialog(false);
        var wanted = asked;
        asked = null;
        if (button.getAttribute('name') === 'yes' && wanted !== null) {
            save(wanted);
        }
    });
}());
