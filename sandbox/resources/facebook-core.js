// The sandbox site's page script, shared part: element and dialog helpers, saves to the
// server, and the document-wide dispatch of clicks, changes and submits by what was hit.
// Every control is wired by delegation, so that menus and dialogs built later work the same
// way. The other facebook-*.js files register their controls here.
(function () {
    'use strict';

    var Env = window.Env || {};
    var nextLayerId = 0;

    function layerId() {
        nextLayerId += 1;
        return 'u_js_' + nextLayerId;
    }

    function el(tag, attrs, children) {
        var node = document.createElement(tag);
        Object.keys(attrs || {}).forEach(function (name) {
            node.setAttribute(name, attrs[name]);
        });
        (children || []).forEach(function (child) {
            node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
        });
        return node;
    }

    function post(url, data) {
        var body = new URLSearchParams();
        body.append('fb_dtsg', Env.fb_dtsg || '');
        Object.keys(data).forEach(function (name) {
            var value = data[name];
            if (Array.isArray(value)) {
                value.forEach(function (item) { body.append(name, item); });
            } else {
                body.append(name, value);
            }
        });
        return fetch(url, { method: 'POST', body: body, credentials: 'same-origin' }).then(function (response) {
            return response.json().then(function (reply) {
                if (!response.ok || !reply.ok) {
                    throw new Error(reply.error || ('HTTP ' + response.status));
                }
                return reply;
            });
        });
    }

    function getJson(url) {
        return fetch(url, { credentials: 'same-origin' }).then(function (response) {
            if (!response.ok) {
                throw new Error('HTTP ' + response.status);
            }
            return response.json();
        });
    }

    // Dialogs: a "generic_dialog" whose child is the "generic_dialog_popup".
    function openDialog(title, content, extraClass) {
        var body = el('div', { 'class': 'pop_content' }, [el('h2', { 'class': 'dialog_title' }, [title]), content]);
        var dialog = el('div', { 'class': 'generic_dialog pop_dialog' + (extraClass ? ' ' + extraClass : ''), role: 'dialog' }, [
            el('div', { 'class': 'generic_dialog_popup' }, [el('div', { 'class': 'pop_container_advanced' }, [body])])
        ]);
        dialog.style.display = 'block';
        document.body.appendChild(dialog);
        return dialog;
    }

    function button(type, name, value, confirm) {
        return el('label', { 'class': 'uiButton uiButtonLarge' + (confirm ? ' uiButtonConfirm' : '') }, [
            el('input', { type: type, name: name, value: value })
        ]);
    }

    function sectionRow(node) {
        return node.closest('li.fbSettingsListItem');
    }

    function showSummary(node, text) {
        var row = sectionRow(node);
        var summary = row && row.querySelector('.fbSettingsListItemContent');
        if (summary) {
            summary.textContent = text;
        }
    }

    var clickHandlers = [];
    var changeHandlers = [];
    var submitHandlers = [];
    var outsideClickHandlers = [];

    function dispatch(handlers, event, preventLinks) {
        for (var i = 0; i < handlers.length; i += 1) {
            var target = event.target.closest(handlers[i][0]);
            if (target) {
                if (preventLinks && target.tagName === 'A') {
                    event.preventDefault();
                }
                handlers[i][1](target, event);
                return;
            }
        }
    }

    document.addEventListener('click', function (event) {
        // A click anywhere first closes the menus it is not inside, as on the real site.
        outsideClickHandlers.forEach(function (handler) { handler(event.target); });
        dispatch(clickHandlers, event, true);
    });
    document.addEventListener('change', function (event) { dispatch(changeHandlers, event, false); });
    document.addEventListener('submit', function (event) { dispatch(submitHandlers, event, false); });

    window.SandboxPage = {
        env: Env,
        layerId: layerId,
        el: el,
        post: post,
        getJson: getJson,
        openDialog: openDialog,
        button: button,
        sectionRow: sectionRow,
        showSummary: showSummary,
        onClick: function (selector, handler) { clickHandlers.push([selector, handler]); },
        onChange: function (selector, handler) { changeHandlers.push([selector, handler]); },
        onSubmit: function (selector, handler) { submitHandlers.push([selector, handler]); },
        onOutsideClick: function (handler) { outsideClickHandlers.push(handler); }
    };
}());
