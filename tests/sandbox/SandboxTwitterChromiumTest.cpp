/*
 * Drives a real Chromium through the simulated Twitter sign-in, its security check and a save on
 * the security settings page, all scripted by the page in kPage. The test seeds one account that
 * must pass the check and stores the page as an admin fixture. A helper thread waits until the
 * sandbox has a pending check code and then publishes it as a second fixture, which the page polls
 * for. dumpDom loads the page, resultOf reads back the JSON the script writes into #result, and
 * each field is compared with what the site should have done. The stored account is also checked
 * through the admin state.
 */
#include "ChromiumDump.h"
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace SandboxTest;

namespace {

// On the Twitter host: signs in through the front page's form in a frame, answers the
// security check with the code the test publishes as the fixture "tw-answer.html" (read from
// the admin endpoint, as the agent's tests do), then changes two boxes of the security page and
// saves them through the password confirmation, first with a wrong password, then the right one.
const char* const kPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<pre id="result">pending</pre>
<iframe id="frame" style="width:1000px;height:700px"></iframe>
<iframe id="check" style="width:1000px;height:400px"></iframe>
<iframe id="gate" src="/__sandbox/stall?token={{token}}" style="display:none"></iframe>
<script>
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const poll = async (test, limit = 1200) => {
    for (let i = 0; i < limit; ++i) {
        let value = null;
        try { value = await test(); } catch (e) { value = null; }
        if (value) return value;
        await sleep(25);
    }
    throw new Error('timed out waiting for ' + test);
};
const nextLoad = (frame) => new Promise((resolve) => { frame.onload = () => resolve(frame.contentDocument); });
const load = (frame, url) => { const loaded = nextLoad(frame); frame.src = url; return loaded; };
const byClass = (doc, cls) => [...doc.querySelectorAll('*')].find((e) => e.className === cls);
// Whether a real mouse click at the element's top left corner + 1 (where the agent clicks)
// lands on it: that point inside the window and not covered.
const reachable = (node) => {
    const r = node.getBoundingClientRect();
    const win = node.ownerDocument.defaultView;
    const hit = node.ownerDocument.elementFromPoint(r.left + 1, r.top + 1);
    return r.left + 1 < win.innerWidth && r.top + 1 < win.innerHeight && (hit === node || node.contains(hit));
};
const unreachable = [];
const results = {};
(async () => {
    const frame = document.getElementById('frame');
    results.imageBeforeSignIn = (await fetch('/i/captcha')).status;
    let doc = await load(frame, '/');
    let form = [...doc.forms].find((f) => f.className.includes('clearfix signin js-signin'));
    form.querySelector('[name="session[username_or_email]"]').value = 'tess@example.com';
    form.querySelector('[name="session[password]"]').value = 'tess-pw';
    let loaded = nextLoad(frame);
    form.querySelector('button[type=submit]').click();
    doc = await loaded;

    // The security check: its picture comes with this browser's cookie.
    results.checkPath = doc.location.pathname;
    const img = doc.getElementById('recaptcha_image').querySelector('img');
    const src = img.getAttribute('src');
    results.imageAbsolute = src.startsWith(location.origin + '/');
    await poll(() => img.complete);
    results.imageShown = img.naturalWidth > 0 && img.naturalHeight > 0;
    const answer = await poll(async () => {
        const reply = await fetch('/__sandbox/fixtures/tw-answer.html?token={{token}}');
        return reply.ok ? (await reply.text()).trim() : null;
    });
    form = doc.getElementById('recaptcha_image').closest('form');
    doc.getElementById('recaptcha_response_field').value = answer;
    form.querySelector('[name="session[username_or_email]"]').value = 'tess@example.com';
    form.querySelector('[name="session[password]"]').value = 'tess-pw';
    loaded = nextLoad(frame);
    form.querySelector('button[type=submit]').click();
    doc = await loaded;
    const user = byClass(byClass(doc, 'current-user'), 'account-group js-mini-current-user');
    results.userId = user.getAttribute('data-user-id');
    results.fullName = byClass(user, 'fullname').innerText;
    results.drawerHidden = doc.getElementById('message-drawer').className.includes('hidden');
    results.imageAfterSignIn = (await fetch(src)).status;

    // The settings: the link to the security page, the boxes, the save button and its dialog.
    doc = await load(frame, '/settings');
    const link = [...doc.links].find((a) => a.href.includes('/settings/security'));
    if (!reachable(link)) unreachable.push('security link');
    loaded = nextLoad(frame);
    link.click();
    doc = await loaded;
    results.securityPath = doc.location.pathname;
    results.boxes = ['user_protected', 'user_geo_enabled', 'user_discoverable_by_email', 'use_cookie_personalization',
        'allow_ads_personalization'].filter((id) => doc.getElementById(id));
    const save = doc.getElementById('settings_save');
    results.saveAtFirst = save.getAttribute('disabled');
    doc.getElementById('user_protected').click();
    results.saveAfterChange = save.getAttribute('disabled');
    doc.getElementById('user_protected').click();
    results.saveAfterChangeBack = save.getAttribute('disabled');
    doc.getElementById('user_protected').click();
    doc.getElementById('allow_ads_personalization').click();
    save.click();
    const dialog = doc.getElementById('password-dialog');
    results.dialogShown = dialog.style.display !== 'none';
    if (!reachable(doc.getElementById('save_password'))) unreachable.push('save_password');
    results.focused = doc.activeElement ? doc.activeElement.id : '';
    const password = doc.getElementById('auth_password');
    password.value = 'not-the-password';
    doc.getElementById('save_password').click();
    results.wrongPassword = await poll(() => doc.getElementById('password-error').textContent);
    results.saveAfterWrong = save.getAttribute('disabled');
    results.focusedAfterWrong = doc.activeElement ? doc.activeElement.id : '';
    let other = await load(document.getElementById('check'), '/settings/security');
    results.storedAfterWrong = other.getElementById('user_protected').checked;

    password.value = 'tess-pw';
    doc.getElementById('save_password').click();
    results.saveAfterRight = await poll(() => save.getAttribute('disabled'));
    results.dialogHidden = dialog.style.display === 'none';
    other = await load(document.getElementById('check'), '/settings/security');
    results.storedProtected = other.getElementById('user_protected').checked;
    results.storedAds = other.getElementById('allow_ads_personalization').checked;
    results.unreachable = unreachable;
})().catch((error) => { results.error = String(error); }).finally(() => {
    document.getElementById('result').textContent = JSON.stringify(results);
    fetch('/__sandbox/release?token={{token}}', { method: 'POST' });
});
</script></body></html>
)HTML";

} // namespace

TEST(SandboxTwitterChromium, SignInThroughTheSecurityCheckAndSaveWithTheConfirmation)
{
    // Skips rather than fails when no Chromium is found at kChromium.
    if (!hasChromium())
        GTEST_SKIP() << "no Chromium at " << kChromium;
    // captcha true makes sign-in stop at the security check. The flag must be cleared once the
    // check is passed.
    const QJsonObject tess { { "id", "7012345" }, { "screenName", "tess_example" }, { "email", "tess@example.com" },
        { "password", "tess-pw" }, { "name", "Tess Example" }, { "captcha", true } };
    // The seed goes under twitterAccounts, and the sandbox is started with it.
    SandboxProcess sandbox(QJsonObject { { "twitterAccounts", QJsonArray { tess } } });
    ASSERT_TRUE(sandbox.started());
    const QString token = QString::fromStdString(sandbox.adminToken());
    // The admin token replaces every {{token}} placeholder, which the page uses for the fixture,
    // stall and release requests.
    const QString page = QString::fromUtf8(kPage).replace("{{token}}", token);
    // Storing the page as a fixture lets Chromium load it from the sandbox's own host. That keeps
    // the frames' documents on the same origin, so the script can read contentDocument.
    const auto stored = sandbox.adminClient()->Put("/__sandbox/fixtures/tw-top.html", page.toStdString(), "text/html");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200);

    // Reads the pending check's code from the admin endpoint once the page's sign-in asked for
    // it, and hands it to the page as a fixture.
    std::atomic<bool> stop { false };
    // stop ends the polling loop if the page finishes first. published records whether the answer
    // fixture was stored with a 200.
    std::atomic<bool> published { false };
    // Polls every 50 ms because a code exists only once the page's sign-in has reached the check.
    // A 200 reply means one is pending.
    std::thread answerer([&] {
        const auto client = sandbox.adminClient();
        while (!stop) {
            const auto code = client->Get("/__sandbox/captcha/twitter/7012345");
            if (code && code->status == 200) {
                // Takes the reply's code field as is. An empty code would be trimmed to a falsy
                // string, leaving the page polling until its limit.
                const QString text
                    = QJsonDocument::fromJson(QByteArray::fromStdString(code->body)).object().value("code").toString();
                const auto put = client->Put("/__sandbox/fixtures/tw-answer.html", text.toStdString(), "text/html");
                published = put && put->status == 200;
                // Publishes once and stops, since the page needs one answer.
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    QString error;
    // The second argument is the time limit handed to dumpDom. The fixture URL carries the admin
    // token too.
    const QString dom = dumpDom(
        sandbox.SiteUrl("Twitter") + QStringLiteral("/__sandbox/fixtures/tw-top.html?token=") + token, 120000, &error);
    // Stops the helper whether or not it published, and joins it before any assertion can return,
    // so the thread does not outlive the sandbox.
    stop = true;
    answerer.join();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(published);
    const QJsonObject results = resultOf(dom);
    // An empty result means the page never wrote its JSON. The first 2000 characters of the DOM
    // are printed to show where it stopped.
    ASSERT_FALSE(results.isEmpty()) << dom.left(2000).toStdString();
    EXPECT_FALSE(results.contains("error")) << results.value("error").toString().toStdString();

    // Before any sign-in there is no picture, so /i/captcha answers 404.
    EXPECT_EQ(results.value("imageBeforeSignIn").toInt(), 404);
    EXPECT_EQ(results.value("checkPath").toString(), "/login/check");
    // The picture's src must be absolute on the page's own origin and must load with real
    // dimensions.
    EXPECT_TRUE(results.value("imageAbsolute").toBool());
    EXPECT_TRUE(results.value("imageShown").toBool());
    EXPECT_EQ(results.value("userId").toString(), "7012345");
    EXPECT_EQ(results.value("fullName").toString(), "Tess Example");
    EXPECT_TRUE(results.value("drawerHidden").toBool());
    // After the check is passed, the same picture URL answers 404.
    EXPECT_EQ(results.value("imageAfterSignIn").toInt(), 404);

    EXPECT_EQ(results.value("securityPath").toString(), "/settings/security");
    // The page's filter keeps only ids it found, so a missing box shortens this array and fails
    // the comparison.
    EXPECT_EQ(results.value("boxes").toArray(),
        (QJsonArray { "user_protected", "user_geo_enabled", "user_discoverable_by_email", "use_cookie_personalization",
            "allow_ads_personalization" }));
    // Save starts disabled, is enabled by one change and is disabled again when that change is
    // undone. A null attribute means the button is enabled.
    EXPECT_EQ(results.value("saveAtFirst").toString(), "disabled");
    EXPECT_TRUE(results.value("saveAfterChange").isNull());
    EXPECT_EQ(results.value("saveAfterChangeBack").toString(), "disabled");
    EXPECT_TRUE(results.value("dialogShown").toBool());
    // Lists any control that reachable() found outside its window or covered at the point the
    // agent clicks.
    EXPECT_TRUE(results.value("unreachable").toArray().isEmpty())
        << QJsonDocument(results.value("unreachable").toArray()).toJson().toStdString();
    // Opening the dialog must focus the password field, and focus must stay there after a wrong
    // password.
    EXPECT_EQ(results.value("focused").toString(), "auth_password");
    EXPECT_EQ(results.value("wrongPassword").toString(), "The password you entered was incorrect.");
    EXPECT_TRUE(results.value("saveAfterWrong").isNull());
    EXPECT_EQ(results.value("focusedAfterWrong").toString(), "auth_password");
    // toBool(true) makes a missing value fail. A fresh load in the other frame must show
    // user_protected still unchecked after the wrong password.
    EXPECT_FALSE(results.value("storedAfterWrong").toBool(true));
    // A correct save disables the button again, which the page polls for.
    EXPECT_EQ(results.value("saveAfterRight").toString(), "disabled");
    EXPECT_TRUE(results.value("dialogHidden").toBool());
    EXPECT_TRUE(results.value("storedProtected").toBool());
    EXPECT_FALSE(results.value("storedAds").toBool(true));

    // Reads the account straight from the sandbox state. Passing the check clears captcha,
    // FProtectTweets follows user_protected (clicked three times) and FTailorAdds follows
    // allow_ads_personalization (clicked once).
    const QJsonObject account = sandbox.state().value("twitterAccounts").toArray().at(0).toObject();
    EXPECT_FALSE(account.value("captcha").toBool(true));
    EXPECT_TRUE(account.value("settings").toObject().value("FProtectTweets").toBool());
    EXPECT_FALSE(account.value("settings").toObject().value("FTailorAdds").toBool(true));
}
