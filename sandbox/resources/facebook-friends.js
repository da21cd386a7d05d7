// The sandbox site's friends pages: links that open a dialog fetched from their address, the
// Close Friends chooser (its friends arrive a page at a time while the list is scrolled; the
// marks are saved by "Done"), the friends page's menu and the friend list's privacy dialog
// (its selectors keep their choice until "Done" saves them together).
(function () {
    'use strict';

    var P = window.SandboxPage;
    var el = P.el, post = P.post, getJson = P.getJson;

    function removeDialog(node) {
        var dialog = node.closest('.generic_dialog');
        if (dialog) {
            dialog.remove();
        }
    }

    function openDialogFrom(url) {
        fetch(url, { credentials: 'same-origin' }).then(function (response) {
            if (!response.ok) {
                throw new Error('HTTP ' + response.status);
            }
            return response.text();
        }).then(function (html) {
            var popup = el('div', { 'class': 'generic_dialog_popup' });
            popup.innerHTML = html;
            var dialog = el('div', { 'class': 'generic_dialog pop_dialog', role: 'dialog' }, [popup]);
            dialog.style.display = 'block';
            document.body.appendChild(dialog);
        }).catch(function () {});
    }

    P.onClick('a[rel=dialog]', function (link) {
        openDialogFrom(link.getAttribute('href'));
    });

    // ---- Close Friends chooser ------------------------------------------------------------

    function friendItem(item) {
        return el('li', {
            'class': 'friendListItem' + (item.marked ? ' selectedCheckable' : ''),
            'data-marked': item.marked ? '1' : '0'
        }, [
            el('a', { 'class': 'anchor', href: '#' }, [el('span', { 'class': 'text' }, [item.name])]),
            el('input', { type: 'hidden', name: 'checkableitems[]', value: item.id, autocomplete: 'off' })
        ]);
    }

    function pagerVisible(section, pager) {
        var box = section.getBoundingClientRect();
        var at = pager.getBoundingClientRect();
        return at.top < box.bottom && at.bottom > box.top;
    }

    // Appends one page of friends; while more remain, a pager follows the last item and the
    // next page is fetched once the pager has been scrolled into the list's view.
    function appendPage(section, endpoint, reply) {
        var list = section.querySelector('ul');
        reply.items.forEach(function (item) { list.appendChild(friendItem(item)); });
        var pager = section.querySelector('.uiMorePager');
        if (reply.next === null || reply.next === undefined) {
            if (pager) {
                pager.remove();
            }
            return;
        }
        if (!pager) {
            pager = el('div', { 'class': 'uiMorePager' }, ['Loading more friends...']);
            section.appendChild(pager);
        }
        var watch = window.setInterval(function () {
            if (!section.isConnected) {
                window.clearInterval(watch);
                return;
            }
            if (!pagerVisible(section, pager)) {
                return;
            }
            window.clearInterval(watch);
            getJson(endpoint + '&offset=' + reply.next).then(function (next) {
                appendPage(section, endpoint, next);
            }).catch(function () {});
        }, 50);
    }

    function showList(dialog, endpoint) {
        // The new list takes the place of the old one only once its first page is there.
        getJson(endpoint + '&offset=0').then(function (reply) {
            var old = dialog.querySelector('.listSection');
            if (old) {
                old.remove();
            }
            var section = el('div', { 'class': 'listSection', 'data-endpoint': endpoint }, [el('ul', { 'class': 'uiList' })]);
            section.style.maxHeight = '200px';
            section.style.overflowY = 'auto';
            dialog.querySelector('.listHolder').appendChild(section);
            appendPage(section, endpoint, reply);
        }).catch(function () {});
    }

    P.onClick('.editFriendsSelector > a', function (toggle) {
        toggle.parentNode.querySelector('.chooserMenu').classList.toggle('hidden_elem');
    });
    P.onClick('li[data-listendpoint] > a', function (anchor) {
        anchor.closest('.chooserMenu').classList.add('hidden_elem');
        showList(anchor.closest('.profileBrowserDialog'), anchor.parentNode.getAttribute('data-listendpoint'));
    });
    P.onClick('li.friendListItem', function (item) {
        item.classList.toggle('selectedCheckable');
    });
    P.onClick('.profileBrowserDialog a.uiButtonConfirm', function (button) {
        var dialog = button.closest('.profileBrowserDialog');
        var marked = [];
        var unmarked = [];
        dialog.querySelectorAll('li.friendListItem').forEach(function (item) {
            var input = item.querySelector('input');
            var now = item.classList.contains('selectedCheckable');
            if (!input || !input.value || now === (item.getAttribute('data-marked') === '1')) {
                return;
            }
            (now ? marked : unmarked).push(input.value);
        });
        post('/ajax/friends/lists/save.php', { flid: dialog.getAttribute('data-flid'), marked: marked, unmarked: unmarked })
            .then(function () { removeDialog(dialog); })
            .catch(function () {});
    });
    P.onClick('.profileBrowserDialog a.cancel', function (link) {
        removeDialog(link);
    });

    // ---- Friends page and the friend list's privacy ---------------------------------------

    P.onClick('button[data-friends-menu]', function (button) {
        var menu = button.parentNode.querySelector('.friendsManageMenu');
        if (menu.firstChild) {
            menu.textContent = '';
            return;
        }
        menu.appendChild(el('ul', { 'class': '_54nf' }, [el('li', {}, [
            el('a', { href: '/ajax/friends/edit_dialog.php', rel: 'dialog', role: 'menuitem' }, ['Edit Privacy'])
        ])]));
    });
    P.onClick('._t a.uiOverlayButton', function (button) {
        var dialog = button.closest('._t');
        var data = {};
        dialog.querySelectorAll('.audienceSelector').forEach(function (root) {
            data[root.getAttribute('data-section')] = root.getAttribute('data-value');
        });
        post('/ajax/friends/privacy.php', data).then(function () { removeDialog(dialog); }).catch(function () {});
    });
}());
