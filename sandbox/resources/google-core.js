// The Google sandbox sites' page script, shared part: element building, saves to the server,
// and the save status that the pages show while a save runs ("Saving...") and after it.
(function () {
    'use strict';

    var Env = window.GOOGLE_ENV || {};
    var pending = 0;
    var failed = false;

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

    // POSTs the fields (a value may be a list: the name repeats) with the session's token.
    // Resolves with the JSON answer; rejects when the site refused or could not be reached.
    function post(url, data) {
        var body = new URLSearchParams();
        body.append('at', Env.at || '');
        Object.keys(data).forEach(function (name) {
            var value = data[name];
            (Array.isArray(value) ? value : [value]).forEach(function (item) { body.append(name, item); });
        });
        return fetch(url, {
            method: 'POST',
            body: body,
            credentials: 'same-origin',
            headers: { 'X-Requested-With': 'XMLHttpRequest' }
        }).then(function (response) {
            return response.json().catch(function () { return {}; }).then(function (reply) {
                if (!response.ok || !reply.ok) {
                    throw new Error(reply.error || ('HTTP ' + response.status));
                }
                return reply;
            });
        });
    }

    function statusElement() {
        return document.querySelector('div.gd');
    }

    function setStatus(text) {
        var status = statusElement();
        if (status) {
            status.textContent = text;
        }
    }

    // Shows "Saving..." at once, and when every save under way has ended, the saved text (or
    // the not-saved text when one of them failed). The promise's own failure handler, which puts
    // the control back, runs before the status changes.
    function track(promise) {
        pending += 1;
        setStatus(Env.saving);
        return promise.catch(function () {
            failed = true;
        }).then(function () {
            pending -= 1;
            if (pending === 0) {
                setStatus(failed ? Env.notSaved : Env.saved);
                failed = false;
            }
        });
    }

    window.GooglePage = {
        env: Env,
        el: el,
        post: post,
        track: track,
        setStatus: setStatus
    };
}());
