// The Google+ settings page (/settings/plus): every control saves at once through the server,
// as the real page did. Plain check boxes and ARIA check boxes save on a click; the privacy
// selectors open a list of five options and save the one chosen; the hangout dialog keeps its
// choices until its Save button; some profile changes ask for a confirmation first; the
// approved taggers' entries each have a remove button.
(function () {
    'use strict';

    var page = window.GooglePage;
    var Env = page.env;
    var el = page.el;

    var PRIVACY_BUTTON = 'd-k-l d-y-r-c g-h-f-ck b-qb';
    var PRIVACY_LIST = 'd-r d-r-ih g-h-f-ck-r';
    var HANGOUT_OPEN = 'd-k-l b-c b-c-r qab';
    var HANGOUT_DIALOG = 'g-q m6b';
    var HANGOUT_BUTTON = 'd-k-l d-y-r-c b-qb';
    var HANGOUT_LIST = 'd-r d-r-ih';
    var SAVE_BUTTON = 'd-cb-ba d-cb-u';
    var CANCEL_BUTTON = 'd-cb-ba';

    // The class names are whole texts on the real page: a control is one whose class is exactly it.
    function hasClass(node, cls) {
        return !!node && node.nodeType === 1 && node.getAttribute('class') === cls;
    }

    function closestWithClass(node, cls) {
        for (; node && node.nodeType === 1; node = node.parentElement) {
            if (hasClass(node, cls)) {
                return node;
            }
        }
        return null;
    }

    // --- Pop-up lists ---

    var popup = null; // { list, anchor }

    function closePopup() {
        if (popup) {
            popup.list.remove();
            popup.anchor.setAttribute('aria-expanded', 'false');
            popup = null;
        }
    }

    // Places the list under its button, or over it when there is no room below, inside the
    // window: a list that ran off the window could not be clicked.
    function place(list, anchor, container) {
        var a = anchor.getBoundingClientRect();
        var size = list.getBoundingClientRect();
        var top = a.bottom;
        if (top + size.height > window.innerHeight && a.top - size.height >= 0) {
            top = a.top - size.height;
        }
        var left = Math.max(0, Math.min(a.left, window.innerWidth - size.width));
        var origin = container === document.body
            ? { left: -window.scrollX, top: -window.scrollY }
            : container.getBoundingClientRect();
        list.style.left = (left - origin.left - container.clientLeft) + 'px';
        list.style.top = (top - origin.top - container.clientTop) + 'px';
        list.style.minWidth = a.width + 'px';
        list.style.visibility = '';
    }

    function openList(anchor, cls, texts, current, container, choose) {
        closePopup();
        var list = el('div', { 'class': cls, role: 'listbox' });
        texts.forEach(function (text, index) {
            var option = el('div', { role: 'option', 'aria-selected': String(index === current) }, [text]);
            option.addEventListener('click', function () {
                closePopup();
                choose(index);
            });
            list.appendChild(option);
        });
        list.style.visibility = 'hidden';
        container.appendChild(list);
        place(list, anchor, container);
        anchor.setAttribute('aria-expanded', 'true');
        popup = { list: list, anchor: anchor };
    }

    function buttonText(anchor) {
        return anchor.querySelector('span') || anchor;
    }

    // --- Privacy selectors ---

    function openPrivacy(anchor) {
        var current = Env.privacyValues.indexOf(anchor.getAttribute('data-value'));
        openList(anchor, PRIVACY_LIST, Env.privacyOptions, current, document.body, function (index) {
            var before = anchor.getAttribute('data-value');
            var beforeText = buttonText(anchor).textContent;
            var value = Env.privacyValues[index];
            anchor.setAttribute('data-value', value);
            buttonText(anchor).textContent = Env.privacyOptions[index];
            page.track(page.post('/_/settings/save', { name: anchor.getAttribute('data-name'), value: value })
                .catch(function (error) {
                    anchor.setAttribute('data-value', before);
                    buttonText(anchor).textContent = beforeText;
                    throw error;
                }));
        });
    }

    // --- Check boxes ---

    function saveFlag(name, wanted, putBack) {
        page.track(page.post('/_/settings/save', { name: name, value: String(wanted) }).catch(function (error) {
            putBack();
            throw error;
        }));
    }

    function setAria(box, checked) {
        box.setAttribute('aria-checked', String(checked));
    }

    var confirming = null; // { box, wanted } while the profile's confirmation is open

    function confirmDialog() {
        return document.querySelector('.Kjb[role=dialog]');
    }

    function askToConfirm(box, wanted) {
        var dialog = confirmDialog();
        confirming = { box: box, wanted: wanted };
        dialog.querySelector('.Mjb').textContent = box.getAttribute('data-name') === 'FShowInSearchResults'
            ? 'People will no longer find your profile in search results.'
            : 'People who are not in your circles will be able to send you messages.';
        dialog.setAttribute('aria-hidden', 'false');
        page.setStatus(Env.saving);
    }

    function answerConfirmation(yes) {
        var asked = confirming;
        confirming = null;
        confirmDialog().setAttribute('aria-hidden', 'true');
        if (!asked) {
            return;
        }
        if (yes) {
            saveFlag(asked.box.getAttribute('data-name'), asked.wanted, function () { setAria(asked.box, !asked.wanted); });
        } else {
            setAria(asked.box, !asked.wanted);
            page.setStatus(Env.notSaved);
        }
    }

    function toggleAria(box) {
        var wanted = box.getAttribute('aria-checked') !== 'true';
        setAria(box, wanted);
        if (closestWithClass(box, HANGOUT_DIALOG)) {
            return; // the hangout dialog saves with its Save button
        }
        var confirmWhen = box.getAttribute('data-confirm');
        if (confirmWhen && (confirmWhen === 'on') === wanted) {
            askToConfirm(box, wanted);
            return;
        }
        saveFlag(box.getAttribute('data-name'), wanted, function () { setAria(box, !wanted); });
    }

    document.addEventListener('change', function (event) {
        var box = event.target;
        if (box.matches && box.matches('input[type=checkbox][data-name]')) {
            var wanted = box.checked;
            saveFlag(box.getAttribute('data-name'), wanted, function () { box.checked = !wanted; });
        }
    });

    // --- The hangout dialog ---

    function hangoutDialog() {
        return document.querySelector('.m6b');
    }

    function closeHangout() {
        closePopup();
        var dialog = hangoutDialog();
        if (dialog) {
            dialog.remove();
        }
        var backdrop = document.querySelector('.g-q-Ea');
        if (backdrop) {
            backdrop.remove();
        }
    }

    function openHangout() {
        if (hangoutDialog()) {
            return;
        }
        var rows = el('table', { 'class': 'n6b' });
        Env.hangoutRows.forEach(function (row, index) {
            var current = Env.hangoutValues.indexOf(row.value);
            var selector = el('div', {
                role: 'button', tabindex: '0', 'aria-haspopup': 'true', 'class': HANGOUT_BUTTON,
                'data-row': String(index), 'data-value': row.value
            }, [el('span', { 'class': 'd-y-r-c-ha' }, [Env.hangoutOptions[current]]),
                el('span', { 'class': 'd-y-r-c-Qa', 'aria-hidden': 'true' })]);
            rows.appendChild(el('tr', {}, [el('td', { 'class': 'o6b' }, [row.circle]), el('td', {}, [selector])]));
        });
        var notify = el('div', {
            'class': 'Gfb', role: 'checkbox', tabindex: '0', 'aria-checked': String(!!Env.hangoutNotify),
            'aria-labelledby': 'hangout-notify'
        });
        var dialog = el('div', { 'class': HANGOUT_DIALOG, role: 'dialog', 'aria-labelledby': 'hangout-title' }, [
            el('div', { 'class': 'p6b', id: 'hangout-title' }, ['Who can Hangout with you?']),
            el('div', { 'class': 'Hfb' }, [notify, ' ',
                el('span', { 'class': 'Ifb', id: 'hangout-notify' }, ['Get notified about Hangout requests'])]),
            rows,
            el('div', { 'class': 'q6b' }, [
                el('div', { role: 'button', tabindex: '0', 'class': SAVE_BUTTON }, [Env.save]),
                el('div', { role: 'button', tabindex: '0', 'class': CANCEL_BUTTON }, [Env.cancel])
            ])
        ]);
        document.body.appendChild(el('div', { 'class': 'g-q-Ea' }));
        document.body.appendChild(dialog);
    }

    function openHangoutRow(anchor) {
        var current = Env.hangoutValues.indexOf(anchor.getAttribute('data-value'));
        openList(anchor, HANGOUT_LIST, Env.hangoutOptions, current, hangoutDialog(), function (index) {
            anchor.setAttribute('data-value', Env.hangoutValues[index]);
            buttonText(anchor).textContent = Env.hangoutOptions[index];
        });
    }

    function saveHangout() {
        var dialog = hangoutDialog();
        var values = Array.prototype.map.call(dialog.querySelectorAll('[data-row]'), function (node) {
            return node.getAttribute('data-value');
        });
        var notify = dialog.querySelector('[role=checkbox]').getAttribute('aria-checked') === 'true';
        var fields = { everyoneElse: values[values.length - 1], notify: String(notify) };
        values.slice(0, values.length - 1).forEach(function (value, index) { fields['circle' + index] = value; });
        page.track(page.post('/_/settings/hangout', fields).then(function () {
            values.forEach(function (value, index) { Env.hangoutRows[index].value = value; });
            Env.hangoutNotify = notify;
            closeHangout();
        }));
    }

    // --- Approved taggers ---

    function removeTagger(button) {
        var entry = button.closest('[role=listitem]');
        page.track(page.post('/_/settings/taggers/remove', { name: entry.getAttribute('data-name') }).then(function () {
            entry.remove();
        }));
    }

    // --- Clicks, by what was hit ---

    document.addEventListener('click', function (event) {
        var target = event.target;
        if (popup && !popup.list.contains(target) && !popup.anchor.contains(target)) {
            closePopup(); // a click elsewhere closes the open list and still does its own job
        }
        var node;
        if ((node = closestWithClass(target, PRIVACY_BUTTON))) {
            if (popup && popup.anchor === node) {
                closePopup();
            } else {
                openPrivacy(node);
            }
        } else if ((node = closestWithClass(target, HANGOUT_BUTTON))) {
            if (popup && popup.anchor === node) {
                closePopup();
            } else {
                openHangoutRow(node);
            }
        } else if ((node = closestWithClass(target, HANGOUT_OPEN))) {
            openHangout();
        } else if ((node = closestWithClass(target, SAVE_BUTTON))) {
            saveHangout();
        } else if ((node = closestWithClass(target, CANCEL_BUTTON))) {
            closeHangout();
        } else if ((node = target.closest('[role=checkbox]'))) {
            toggleAria(node);
        } else if ((node = target.closest('.Nkb[role=button]'))) {
            removeTagger(node);
        } else if ((node = target.closest('.Kjb [name=yes], .Kjb [name=cancel]'))) {
            answerConfirmation(node.getAttribute('name') === 'yes');
        }
    });

    // Space and Enter work the controls drawn with roles, as a click does.
    document.addEventListener('keydown', function (event) {
        var role = event.target.getAttribute && event.target.getAttribute('role');
        if ((role === 'checkbox' || role === 'button' || role === 'option') && (event.key === ' ' || event.key === 'Enter')) {
            event.preventDefault();
            event.target.click();
        } else if (event.key === 'Escape') {
            closePopup();
        }
    });
}());
