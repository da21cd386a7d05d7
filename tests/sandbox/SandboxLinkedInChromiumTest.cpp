/*
 * Loads a page into Chromium that signs in to the sandbox's LinkedIn site through its real form
 * and its image-code check, then saves two settings the way a person would. The test stores kPage
 * as a fixture with the admin token filled in. A reader thread waits for the check's code on the
 * admin route and stores it as a second fixture that the page polls for. The test then dumps the
 * rendered DOM, reads the JSON the page wrote into #result, and checks both the page's
 * observations and the settings saved in the sandbox state. Without Chromium the test is skipped.
 */
#include "ChromiumDump.h"
#include "SandboxLinkedInClient.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace SandboxTest;

namespace {

// On the LinkedIn site: signs in through the real form in a frame, passes the security check
// with the code the test hands over as a fixture, and saves two settings as a person would.
const char* const kPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<pre id="result">pending</pre>
<iframe id="frame" style="width:1000px;height:700px"></iframe>
<iframe id="gate" src="/__sandbox/stall?token={{token}}" style="display:none"></iframe>
<script>
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const wait = async (test, limit = 600) => {
    for (let tries = 0; tries < limit; ++tries) {
        const value = test();
        if (value) return value;
        await sleep(10);
    }
    throw new Error('timed out waiting for ' + test);
};
const frame = document.getElementById('frame');
const nextLoad = () => new Promise((resolve) => { frame.onload = () => resolve(frame.contentDocument); });
const load = (url) => { const loaded = nextLoad(); frame.src = url; return loaded; };
const results = {};
(async () => {
    // Nobody was given a check yet: no image.
    results.imageWithoutCheck = (await fetch('/uas/captcha/image?c=0')).status;

    let doc = await load('/uas/login?&trk=hb_signin');
    doc.getElementById('session_key-login').value = 'linda@example.com';
    doc.getElementById('session_password-login').value = 'linda-pw';
    let loaded = nextLoad();
    doc.getElementById('login').submit();
    doc = await loaded;
    const check = doc.getElementsByName('captcha')[0];
    results.checkForm = !!check && check.tagName;
    const image = doc.getElementById('recaptcha_image').getElementsByTagName('img')[0];
    await wait(() => image.complete);
    results.imageWidth = image.naturalWidth;
    // The image as the agent reads it: drawn into a canvas of the page and read back.
    const canvas = doc.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    canvas.getContext('2d').drawImage(image, 0, 0);
    results.imageReadable = canvas.toDataURL('image/png').startsWith('data:image/png;base64,');

    let code = '';
    for (let tries = 0; tries < 600 && !code; ++tries) {
        const answer = await fetch('/__sandbox/fixtures/li-answer.html?token={{token}}');
        if (answer.ok) code = (await answer.text()).trim();
        else await sleep(50);
    }
    doc.getElementById('recaptcha_response_field').value = code;
    loaded = nextLoad();
    check.querySelector('input[type=submit]').click();
    doc = await loaded;
    const toggle = doc.querySelector('a.account-toggle');
    results.accountHref = toggle && toggle.getAttribute('href');
    results.accountName = toggle && toggle.getElementsByTagName('img')[0].getAttribute('alt');

    // A check box page saved by its "cta" button; the page goes away.
    doc = await load('/settings/security-v2');
    doc.getElementById('fullSsl-fullSsl-editSecurity').click();
    loaded = nextLoad();
    [...doc.querySelectorAll('*')].find((node) => node.className === 'cta').click();
    doc = await loaded;
    results.securityGone = !doc.getElementById('fullSsl-fullSsl-editSecurity');

    // The picture dialog: its save button comes alive a moment after the change.
    doc = await load('/profile/edit-picture-info');
    const dialog = doc.getElementsByName('editPictureVisibilityForm')[0].closest('.dialog-content');
    const save = [...dialog.querySelectorAll('*')].find((node) => node.className === 'save');
    results.disabledBefore = save.getAttribute('disabled');
    doc.getElementById('CONNECTIONS-pictureVisibility-editPictureVisibilityForm-id').click();
    results.disabledRightAfter = save.getAttribute('disabled');
    await wait(() => save.getAttribute('disabled') === null);
    loaded = nextLoad();
    save.click();
    doc = await loaded;
    results.pictureFormGone = doc.getElementsByName('editPictureVisibilityForm').length === 0;
})().catch((error) => { results.error = String(error); }).finally(() => {
    document.getElementById('result').textContent = JSON.stringify(results);
    fetch('/__sandbox/release?token={{token}}', { method: 'POST' });
});
</script></body></html>
)HTML";

} // namespace

TEST(SandboxLinkedInChromium, SignInThroughTheSecurityCheckAndSaveSettings)
{
    if (!hasChromium())
        GTEST_SKIP() << "no Chromium at " << kChromium;
    QJsonObject linda = lindaAccount();
    // The captcha flag makes sign-in stop at the image check before the account page.
    linda["captcha"] = true;
    SandboxProcess sandbox(linkedInSeed(linda));
    ASSERT_TRUE(sandbox.started());
    const QString token = QString::fromStdString(sandbox.adminToken());
    // Every {{token}} is filled in, so the hidden gate frame, the answer poll and the final
    // release all carry the admin token.
    const QString page = QString::fromUtf8(kPage).replace("{{token}}", token);
    // The page is stored as a fixture, so it is served from the LinkedIn site's own origin and its
    // frame and fetches stay same-origin.
    const auto stored = sandbox.adminClient()->Put("/__sandbox/fixtures/li-top.html", page.toStdString(), "text/html");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200);

    // A person reads the code off the image; here the test reads it from the admin endpoint
    // once the check is pending and hands it to the page.
    std::atomic<bool> done { false };
    // Polls every 50 ms; the captcha route for account 40512 answers 200 only once a check is
    // pending. The thread then stores the code as the answer fixture and exits.
    std::thread reader([&sandbox, &done] {
        const auto admin = sandbox.adminClient();
        while (!done) {
            const auto code = admin->Get("/__sandbox/captcha/linkedin/40512");
            if (code && code->status == 200) {
                const std::string text = QJsonDocument::fromJson(QByteArray::fromStdString(code->body))
                                             .object()
                                             .value("code")
                                             .toString()
                                             .toStdString();
                // The page polls this fixture up to 600 times, 50 ms apart, and types its trimmed
                // text into the response field.
                admin->Put("/__sandbox/fixtures/li-answer.html", text, "text/html");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    QString error;
    // Blocks until Chromium has rendered the page, with a limit of 120000 ms; any failure is
    // written to error.
    const QString dom = dumpDom(
        sandbox.SiteUrl("LinkedIn") + QStringLiteral("/__sandbox/fixtures/li-top.html?token=") + token, 120000, &error);
    // Stops the reader if the check never became pending. The join must come before any assertion
    // returns, because the thread holds the sandbox by reference.
    done = true;
    reader.join();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // An empty object means no result JSON was found, so the start of the DOM is printed.
    const QJsonObject results = resultOf(dom);
    ASSERT_FALSE(results.isEmpty()) << dom.left(2000).toStdString();
    EXPECT_FALSE(results.contains("error")) << results.value("error").toString().toStdString();

    // Before any sign-in no check has been issued, so the image route refuses.
    EXPECT_EQ(results.value("imageWithoutCheck").toInt(), 403);
    EXPECT_EQ(results.value("checkForm").toString(), "FORM");
    EXPECT_GT(results.value("imageWidth").toInt(), 0);
    EXPECT_TRUE(results.value("imageReadable").toBool());
    EXPECT_EQ(results.value("accountHref").toString(),
        sandbox.SiteUrl("LinkedIn") + "/profile/view?id=40512&trk=nav_responsive_tab_profile_pic");
    EXPECT_EQ(results.value("accountName").toString(), "Linda Example");
    EXPECT_TRUE(results.value("securityGone").toBool());
    EXPECT_EQ(results.value("disabledBefore").toString(), "disabled");
    // The save button is still disabled just after the change and enables only later, which the
    // page waited for.
    EXPECT_EQ(results.value("disabledRightAfter").toString(), "disabled");
    EXPECT_TRUE(results.value("pictureFormGone").toBool());

    // The first LinkedIn account's stored settings must hold both saved values.
    const QJsonObject settings = sandbox.state().value("linkedinAccounts").toArray().at(0).toObject().value("settings").toObject();
    EXPECT_TRUE(settings.value("FSecureBrowsing").toBool());
    EXPECT_EQ(settings.value("EWhoCanSeePhoto").toString(), "connections");
}
