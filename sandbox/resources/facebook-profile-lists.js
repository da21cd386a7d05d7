// The sandbox site's lists of profile entries (employers, colleges, schools, family members,
// places lived). An entry's options popover opens a menu holding its edit link; the edit link
// (or a list's "add" link) loads the entry's editor: into the entry's row, or for places lived
// into a layer of its own. Cancelling removes the editor. Saving posts the editor with the
// audience its selector holds; the site may answer with a dialog instead, whose cancel link
// leaves the entry unsaved and whose confirmation saves it. The family pagelet is drawn anew
// after every save.
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson;

    function menuLayerOf(toggle) {
        var id = toggle.getAttribute('aria-owns');
        return id ? document.getElementById(id) : null;
    }

    // The options menu is built when first opened, outside the list (as the site's layers are).
    function toggleMenu(toggle) {
        var layer = menuLayerOf(toggle);
        var expanded = toggle.getAttribute('aria-expanded') === 'true';
        if (!layer) {
            var edit = el('a', {
                href: '#', role: 'menuitem', ajaxify: toggle.getAttribute('data-edit-ajaxify'),
                'data-profile-editor': toggle.getAttribute('data-profile-editor-address')
            }, ['Edit']);
            layer = el('div', { 'class': 'uiContextualLayerPositioner uiLayer profileListMenuLayer', id: P.layerId() }, [
                el('div', { 'class': 'uiContextualLayer' }, [el('ul', { role: 'menu' }, [el('li', {}, [edit])])])
            ]);
            var box = toggle.getBoundingClientRect();
            layer.style.left = (box.left + window.scrollX) + 'px';
            layer.style.top = (box.bottom + window.scrollY) + 'px';
            document.body.appendChild(layer);
            toggle.setAttribute('aria-owns', layer.id);
        }
        toggle.setAttribute('aria-expanded', expanded ? 'false' : 'true');
        layer.style.display = expanded ? 'none' : 'block';
    }

    function rowOf(list, index) {
        return document.querySelector('li.profileListEntry[data-list="' + list + '"][data-index="' + index + '"]');
    }

    function addRowOf(list) {
        return document.querySelector('li.profileListAdd[data-list="' + list + '"]');
    }

    function openEditor(link) {
        var address = link.getAttribute('data-profile-editor');
        var query = new URLSearchParams(address.split('?')[1] || '');
        var list = query.get('list');
        var index = query.get('index');
        var holder = index === '-1' ? addRowOf(list) : rowOf(list, index);
        if (!holder || holder.getAttribute('data-loading') || document.querySelector(
            'form.profileListEditor[data-list="' + list + '"][data-index="' + index + '"]')) {
            return;
        }
        holder.setAttribute('data-loading', '1');
        getJson(address).then(function (reply) {
            if (list === 'places') {
                var layer = el('div', { 'class': 'uiLayer profileListEditorLayer' }, [el('div', { 'class': 'uiContextualLayer' })]);
                layer.firstChild.innerHTML = reply.html;
                document.body.appendChild(layer);
            } else {
                var box = el('div', { 'class': 'profileListEditorHolder' });
                box.innerHTML = reply.html;
                holder.appendChild(box);
            }
        }).catch(function () {}).finally(function () {
            holder.removeAttribute('data-loading');
        });
    }

    // The editor and whatever holds it only for it.
    function removeEditor(form) {
        var holder = form.closest('.profileListEditorLayer') || form.closest('.profileListEditorHolder')
            || form.closest('.editExperienceForm') || form;
        holder.remove();
    }

    function showSaved(form, reply) {
        var list = form.getAttribute('data-list');
        var index = form.getAttribute('data-index');
        var block = form.closest('.profileListBlock');
        removeEditor(form);
        if (reply.html && block) {
            // The server drew the block anew (the family pagelet; a list with an added entry).
            block.outerHTML = reply.html;
            return;
        }
        var row = index === '-1' ? null : rowOf(list, index);
        var audience = row && row.querySelector('.profileListAudience');
        if (audience) {
            audience.textContent = reply.label;
            audience.setAttribute('data-value', reply.value);
        }
        var name = row && row.querySelector('.profileListName');
        var typed = form.querySelector('input[name=name]');
        if (name && typed && typed.value.trim()) {
            name.textContent = typed.value.trim();
        }
    }

    // The site's question before it saves: its cancel link leaves the entry unsaved.
    function askBeforeSaving(form, question, data) {
        var cancel = el('a', { 'class': 'uiButton cancel', href: '#', role: 'button' }, ['Cancel']);
        var confirm = el('a', { 'class': 'uiButton uiButtonConfirm confirm', href: '#', role: 'button' }, ['Save Anyway']);
        var layer = el('div', { 'class': 'uiLayer profileListDialogLayer' }, [
            el('div', { 'class': 'profileListDialog', role: 'dialog' }, [
                el('h3', { 'class': 'dialog_title' }, [question.title]),
                el('div', { 'class': 'dialog_body' }, [question.text]),
                el('div', { 'class': 'dialog_buttons' }, [confirm, ' ', cancel])
            ])
        ]);
        layer.dialogForm = form;
        layer.dialogData = data;
        document.body.appendChild(layer);
    }

    function editorData(form) {
        var selector = form.querySelector('.audienceSelector');
        return {
            list: form.getAttribute('data-list'),
            index: form.getAttribute('data-index'),
            name: form.querySelector('input[name=name]').value,
            audience: selector ? selector.getAttribute('data-value') : ''
        };
    }

    function setBusy(form, busy) {
        form.querySelectorAll('input[type=submit], input[type=button], button').forEach(function (button) {
            button.disabled = busy;
        });
    }

    function saveEditor(form, data) {
        var address = form.getAttribute('ajaxify') || form.getAttribute('action');
        setBusy(form, true);
        post(address, data).then(function (reply) {
            setBusy(form, false);
            if (reply.saved) {
                showSaved(form, reply);
            } else if (reply.dialog) {
                askBeforeSaving(form, reply.dialog, data);
            }
        }).catch(function () {
            setBusy(form, false);
        });
    }

    P.onClick('li.profileListEntry .uiPopover > a', toggleMenu);
    P.onClick('a[data-profile-editor]', openEditor);
    P.onClick('form.profileListEditor input[name=__cancel__]', function (button) {
        removeEditor(button.closest('form'));
    });
    P.onClick('form.profileListEditor a.cancel', function (link) {
        removeEditor(link.closest('form'));
    });
    P.onSubmit('form.profileListEditor', function (form, event) {
        event.preventDefault();
        saveEditor(form, editorData(form));
    });
    P.onClick('.profileListDialog a.cancel', function (link) {
        link.closest('.profileListDialogLayer').remove();
    });
    P.onClick('.profileListDialog a.confirm', function (link) {
        var layer = link.closest('.profileListDialogLayer');
        layer.remove();
        var data = layer.dialogData;
        data.confirmed = '1';
        if (document.body.contains(layer.dialogForm)) {
            saveEditor(layer.dialogForm, data);
        }
    });
    P.onOutsideClick(function (target) {
        document.querySelectorAll('li.profileListEntry .uiPopover > a[aria-expanded=true]').forEach(function (toggle) {
            var layer = menuLayerOf(toggle);
            if (!toggle.contains(target) && !(layer && layer.contains(target))) {
                toggle.setAttribute('aria-expanded', 'false');
                if (layer) {
                    layer.style.display = 'none';
                }
            }
        });
    });
}());
