// The sandbox site's Custom privacy dialog: token boxes (or a drop-down list) for who sees a
// post and who does not. Its Friends of Friends suggestion is an image that reacts to a real
// mouse click only.
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson, openDialog = P.openDialog, button = P.button;
    var layerId = P.layerId, sectionRow = P.sectionRow, showSummary = P.showSummary, Env = P.env;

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
                P.saveAudience(root, {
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

    P.openCustomDialog = openCustomDialog;
    P.onClick('.uiTokenizer a.remove', function (anchor) {
        anchor.closest('.uiToken').remove();
    });
    P.onClick('.uiInlineTokenizer[data-fof-label]', showTokenizerSuggestions);
}());
