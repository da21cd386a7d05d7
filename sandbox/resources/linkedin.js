// The simulated LinkedIn's page script. The pages are plain forms that work without it; it
// only enables the picture dialog's save button once a choice changed, a moment later, as the
// site's dialog did after checking the choice.
(function () {
    'use strict';
    document.querySelectorAll('.dialog-content').forEach(function (dialog) {
        var save = Array.prototype.find.call(dialog.querySelectorAll('button'), function (button) {
            return button.className === 'save';
        });
        if (!save) {
            return;
        }
        dialog.addEventListener('change', function () {
            window.setTimeout(function () {
                save.removeAttribute('disabled');
            }, 300);
        });
    });
}());
