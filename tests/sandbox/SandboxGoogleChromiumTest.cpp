/*
 * Drives a real headless browser through the sandbox's three simulated sites in one run: sign-in
 * on the accounts site, the settings controls on the settings site, then the endorsements form on
 * the social site. The three page templates get the shared helpers, the admin token and the sites'
 * base addresses, and are then stored as fixtures through the admin client. The top page loads the
 * sign-in form in a frame. Its redirect chain ends on the settings fixture, which posts its
 * results to the top window and then loads the social fixture, whose message carries done. The top
 * page writes the merged results as JSON into its result element, and the test checks them and
 * then the account's saved state.
 */
#include "ChromiumDump.h"
#include "SandboxGoogleClient.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// Shared by the three pages below: waiting for a condition, loading a same-origin frame.
const char* const kHelpers = R"JS(
const wait = (test, limit = 600) => new Promise((resolve, reject) => {
    let tries = 0;
    const poll = () => {
        let value = null;
        try { value = test(); } catch (e) { value = null; }
        if (value) resolve(value);
        else if (++tries > limit) reject(new Error('timed out waiting for ' + test));
        else setTimeout(poll, 10);
    };
    poll();
});
const load = (frame, url) => new Promise((resolve) => {
    frame.onload = () => resolve(frame.contentDocument);
    frame.src = url;
});
const byClass = (doc, cls) => [...doc.querySelectorAll('div')].find((d) => d.className === cls);
const saved = (status) => status.textContent && !status.textContent.includes('...');
// Whether a real mouse click at the element's top left corner + 1 (where the agent clicks)
// lands on it: that point inside the window and not covered.
const reachable = (node) => {
    const r = node.getBoundingClientRect();
    const win = node.ownerDocument.defaultView;
    const x = r.left + 1;
    const y = r.top + 1;
    const hit = node.ownerDocument.elementFromPoint(x, y);
    return x >= 0 && y >= 0 && x < win.innerWidth && y < win.innerHeight && (hit === node || node.contains(hit));
};
)JS";

// On the accounts site: signs in through the real form in a frame, as a person would; the
// sign-in's redirect chain ends on the settings site's page below, which reports back.
const char* const kTopPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<pre id="result">pending</pre>
<iframe id="frame" style="width:1000px;height:800px"></iframe>
<iframe id="gate" src="/__sandbox/stall?token={{token}}" style="display:none"></iframe>
<script>{{helpers}}
const results = {};
let finish;
const finished = new Promise((resolve) => { finish = resolve; });
window.addEventListener('message', (event) => {
    Object.assign(results, event.data.results || {});
    if (event.data.done) finish();
});
(async () => {
    const frame = document.getElementById('frame');
    const next = '{{www}}/__sandbox/fixtures/g-www.html?token={{token}}';
    const doc = await load(frame, '/ServiceLogin?sacu=1&continue=' + encodeURIComponent(next));
    const form = doc.getElementById('gaia_loginform');
    doc.getElementById('email').value = 'gina@example.com';
    doc.getElementById('passwd').value = 'gina-pw';
    form.querySelector('input[type=submit]').click();
    await Promise.race([finished, new Promise((resolve, reject) => setTimeout(() => reject(new Error('no report')), 60000))]);
    const chooser = await (await fetch('/AccountChooser')).text();
    results.accountsSignedIn = chooser.includes('Signed in');
})().catch((error) => { results.error = String(error); }).finally(() => {
    document.getElementById('result').textContent = JSON.stringify(results);
    fetch('/__sandbox/release?token={{token}}', { method: 'POST' });
});
</script></body></html>
)HTML";

// On the settings site: checks the session, then drives /settings/plus in a frame.
const char* const kSettingsPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<iframe id="frame" style="width:1000px;height:700px"></iframe>
<iframe id="plus" style="width:600px;height:400px"></iframe>
<script>{{helpers}}
const results = {};
(async () => {
    results.settingsSignedIn = (await fetch('/settings/general-light', { redirect: 'manual' })).status === 200;
    const frame = document.getElementById('frame');
    let doc = await load(frame, '/settings/plus');
    const status = doc.querySelector('div.gd');
    results.missingFaultRemoved = !doc.getElementById('oz-settings-relateds-section');
    const unreachable = [];

    // An ARIA box saves at once; the status says so while the save runs.
    const location = doc.querySelector('.dhc [role=checkbox]');
    location.click();
    results.ariaAfterClick = location.getAttribute('aria-checked');
    results.statusWhileSaving = status.textContent;
    await wait(() => saved(status));
    results.statusAfterSave = status.textContent;

    // The privacy selector of the comments row: five options; choosing one saves it.
    const row = doc.querySelector('a[href*="p=who_can_comment"]').closest('tr');
    const selector = [...row.querySelectorAll('div')].find((d) => d.className === 'd-k-l d-y-r-c g-h-f-ck b-qb');
    selector.scrollIntoView(false);
    selector.click();
    const list = await wait(() => byClass(doc, 'd-r d-r-ih g-h-f-ck-r'));
    const options = [...list.children].filter((c) => c.getAttribute('role') === 'option');
    options.forEach((o, i) => { if (!reachable(o)) unreachable.push('privacy option ' + i); });
    results.privacyOptions = options.map((o) => o.innerText.trim());
    options[3].click();
    results.privacyShown = selector.innerText.trim();
    results.privacyListGone = !byClass(doc, 'd-r d-r-ih g-h-f-ck-r');
    await wait(() => saved(status));

    // The hangout dialog: a selector per row, three options, saved by its button.
    const open = byClass(doc, 'd-k-l b-c b-c-r qab');
    open.scrollIntoView(false);
    if (!reachable(open)) unreachable.push('hangout button');
    open.click();
    const dialog = await wait(() => byClass(doc, 'g-q m6b'));
    const rows = [...dialog.querySelectorAll('div')].filter((d) => d.className === 'd-k-l d-y-r-c b-qb');
    results.hangoutRows = rows.map((r) => r.innerText.trim());
    rows[0].click();
    const hangoutList = await wait(() => byClass(doc, 'd-r d-r-ih'));
    results.hangoutOptions = [...hangoutList.children].map((o) => o.innerText.trim());
    [...hangoutList.children].forEach((o, i) => { if (!reachable(o)) unreachable.push('hangout option ' + i); });
    // The list closes on a click on the dialog's corner, where the reader clicks to close it.
    if (!reachable(dialog)) unreachable.push('hangout dialog corner');
    dialog.click();
    results.hangoutListClosedByDialog = !byClass(doc, 'd-r d-r-ih');
    rows[0].click();
    (await wait(() => byClass(doc, 'd-r d-r-ih'))).children[2].click();
    if (!reachable(byClass(dialog, 'd-cb-ba d-cb-u'))) unreachable.push('hangout save');
    dialog.querySelector('[role=checkbox]').click();
    byClass(dialog, 'd-cb-ba d-cb-u').click();
    results.statusWhileHangoutSaves = status.textContent;
    await wait(() => !byClass(doc, 'g-q m6b'));

    // A change that asks first: the confirmation's "yes" saves it.
    doc.querySelector('[data-name=FShowInSearchResults]').click();
    results.confirmOpen = [...doc.querySelectorAll('[role=dialog]')].some((d) => d.getAttribute('aria-hidden') === 'false');
    doc.querySelector('[name=yes]').click();
    await wait(() => saved(status));

    doc = await load(frame, '/settings/plus');
    results.ariaAfterReload = doc.querySelector('.dhc [role=checkbox]').getAttribute('aria-checked');
    for (const node of doc.querySelectorAll('.iac [role=checkbox], .iac [role=button]')) {
        node.scrollIntoView(false);
        if (!reachable(node)) unreachable.push(node.getAttribute('data-name'));
    }
    // At the window's bottom edge the profile's selector opens its list upwards, in reach.
    const messages = byClass(doc.querySelector('.iac'), 'd-k-l d-y-r-c g-h-f-ck b-qb');
    messages.scrollIntoView(false);
    messages.click();
    const upward = await wait(() => byClass(doc, 'd-r d-r-ih g-h-f-ck-r'));
    [...upward.children].forEach((o, i) => { if (!reachable(o)) unreachable.push('profile option ' + i); });
    results.profileListAbove = upward.getBoundingClientRect().bottom <= messages.getBoundingClientRect().top + 1;
    results.unreachable = unreachable;
    window.top.postMessage({ results }, '*');
    document.getElementById('plus').src = '{{plus}}/__sandbox/fixtures/g-plus.html?token={{token}}';
})().catch((error) => { window.top.postMessage({ results: { settingsError: String(error) }, done: true }, '*'); });
</script></body></html>
)HTML";

// On Google+: shared endorsements, confirmed in its dialog, with the "s8c" status.
const char* const kPlusPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<iframe id="frame" style="width:600px;height:400px"></iframe>
<script>{{helpers}}
const results = {};
(async () => {
    const doc = await load(document.getElementById('frame'), '/settings/endorsements');
    doc.getElementById('pbe').click();
    doc.querySelector('#sa-form input[type=submit]').click();
    const dialog = doc.querySelector('[role=dialog]');
    results.endorsementsConfirm = dialog.parentElement.style.display !== 'none';
    dialog.querySelector('[name=yes]').click();
    const status = [...doc.querySelectorAll('div')].find((d) => d.className.includes('s8c'));
    results.endorsementsWhileSaving = status.textContent;
    await wait(() => saved(status));
    results.endorsementsStatus = status.textContent;
})().catch((error) => { results.plusError = String(error); }).finally(() => {
    window.top.postMessage({ results, done: true }, '*');
});
</script></body></html>
)HTML";

} // namespace

// Passes only if the sign-in reaches all three sites, every control a person would click is within
// reach of a real click, and each change shows both on the page and in the sandbox's state.
TEST(SandboxGoogleChromium, SignInReachesTheThreeSitesAndTheControlsSaveAtOnce)
{
    // GTEST_SKIP marks the test skipped rather than failed, so a machine without the browser
    // binary still runs the rest of the suite.
    if (!hasChromium())
        GTEST_SKIP() << "no Chromium at " << kChromium;
    QJsonObject gina = ginaAccount();
    // A "missing" fault for /settings/plus naming this selector; the settings page checks that the
    // section is absent and reports it as missingFaultRemoved.
    gina["faults"] = QJsonArray { QJsonObject {
        { "kind", "missing" }, { "page", "/settings/plus" }, { "selector", "#oz-settings-relateds-section" } } };
    SandboxProcess sandbox(googleSeed(gina));
    ASSERT_TRUE(sandbox.started());
    // The token goes into every fixture address and into the top page's hidden gate frame on
    // /__sandbox/stall. The top page posts /__sandbox/release with it only after its results are
    // written.
    const QString token = QString::fromStdString(sandbox.adminToken());
    const std::pair<const char*, const char*> pages[]
        = { { "g-top.html", kTopPage }, { "g-www.html", kSettingsPage }, { "g-plus.html", kPlusPage } };
    for (const auto& [name, text] : pages) {
        // QString::replace changes every occurrence. {{www}} and {{plus}} become the base
        // addresses the sandbox reports for those sites, so the cross-site links in the pages
        // point at the right hosts.
        const QString page = QString::fromUtf8(text)
                                 .replace("{{helpers}}", QString::fromUtf8(kHelpers))
                                 .replace("{{token}}", token)
                                 .replace("{{www}}", sandbox.SiteUrl("Google Settings"))
                                 .replace("{{plus}}", sandbox.SiteUrl("Google+"));
        // The same fixture path is requested later on three different sites, as the pages'
        // addresses show, so each page is stored once under /__sandbox/fixtures/.
        const auto stored
            = sandbox.adminClient()->Put(std::string("/__sandbox/fixtures/") + name, page.toStdString(), "text/html");
        // A failed upload would leave the browser loading a missing page, so the test stops at the
        // first one.
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->status, 200);
    }

    QString error;
    // The limit passed here is 120000; the top page itself gives up waiting for the settings
    // page's report after 60000 ms and still writes its results.
    const QString dom
        = dumpDom(sandbox.SiteUrl("Google Accounts") + QStringLiteral("/__sandbox/fixtures/g-top.html?token=") + token,
            120000, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The object checked below is the JSON that the top page's finally block writes into #result;
    // until then that element reads "pending".
    const QJsonObject results = resultOf(dom);
    // An empty object means no results were found; the first 2000 characters of the DOM show what
    // the browser ended with instead.
    ASSERT_FALSE(results.isEmpty()) << dom.left(2000).toStdString();
    // Each page catches its own failure under its own key. error is the top page's, including the
    // "no report" timeout. settingsError is the settings page's, which also ends the wait.
    // plusError is the social page's.
    for (const char* failure : { "error", "settingsError", "plusError" })
        EXPECT_FALSE(results.contains(failure)) << results.value(failure).toString().toStdString();

    // The two sign-in checks come from different sites. The top page fetches /AccountChooser. The
    // settings page fetches /settings/general-light with manual redirects and counts only a 200,
    // so a redirect to sign-in reads as false.
    EXPECT_TRUE(results.value("accountsSignedIn").toBool());
    EXPECT_TRUE(results.value("settingsSignedIn").toBool());
    EXPECT_TRUE(results.value("missingFaultRemoved").toBool());
    // The settings page adds a name for each control whose top-left point + 1 lies outside its
    // frame's window or under another element, as the reachable helper decides; the message prints
    // those names.
    EXPECT_TRUE(results.value("unreachable").toArray().isEmpty())
        << "controls a real click would miss: "
        << QJsonDocument(results.value("unreachable").toArray()).toJson().toStdString();
    EXPECT_TRUE(results.value("hangoutListClosedByDialog").toBool());
    // The profile selector is scrolled to the window's bottom edge and must open its list above
    // itself; the page allows 1 px of overlap at the selector's top.
    EXPECT_TRUE(results.value("profileListAbove").toBool());
    // The location box is read right after the click, before the save completes, so the click must
    // flip aria-checked to "false" at once.
    EXPECT_EQ(results.value("ariaAfterClick").toString(), "false");
    // The saved helper treats any status text containing "..." as unfinished, so "Saving..." here
    // and "Saved" afterwards show both phases of one save.
    EXPECT_EQ(results.value("statusWhileSaving").toString(), "Saving...");
    EXPECT_EQ(results.value("statusAfterSave").toString(), "Saved");
    // The comments row lists five options in this order. The page clicks options[3], "Only you",
    // which the selector then shows and the state stores as only_you.
    EXPECT_EQ(results.value("privacyOptions").toArray(),
        (QJsonArray { "Extended circles", "Anyone", "Your circles", "Only you", "Specific people" }));
    EXPECT_EQ(results.value("privacyShown").toString(), "Only you");
    EXPECT_TRUE(results.value("privacyListGone").toBool());
    // Three selector rows in the dialog, all on "Hangout directly" before any change.
    EXPECT_EQ(results.value("hangoutRows").toArray(),
        (QJsonArray { "Hangout directly", "Hangout directly", "Hangout directly" }));
    // The first row's list. The page clicks children[2], "Ignore", which is why hangoutCircles[0]
    // reads ignore below.
    EXPECT_EQ(
        results.value("hangoutOptions").toArray(), (QJsonArray { "Hangout directly", "Send a request", "Ignore" }));
    // The dialog's save button puts "Saving..." in the page's shared status, read right after the
    // click.
    EXPECT_EQ(results.value("statusWhileHangoutSaves").toString(), "Saving...");
    // Clicking FShowInSearchResults must first show a dialog with aria-hidden "false"; only its
    // yes button saves the change.
    EXPECT_TRUE(results.value("confirmOpen").toBool());
    // Read after reloading the frame, so "false" here means the first click's save reached the
    // server.
    EXPECT_EQ(results.value("ariaAfterReload").toString(), "false");
    EXPECT_TRUE(results.value("endorsementsConfirm").toBool());
    EXPECT_EQ(results.value("endorsementsWhileSaving").toString(), "Saving...");
    EXPECT_EQ(results.value("endorsementsStatus").toString(), "Saved");

    // What the pages saved is the account's state now.
    const QJsonObject account = sandbox.state().value("googleAccounts").toArray().at(0).toObject();
    const QJsonObject settings = account.value("settings").toObject();
    // toBool(true) makes a missing key read as true, so each EXPECT_FALSE passes only when the key
    // is present and false.
    EXPECT_FALSE(settings.value("FLocationSharing").toBool(true));
    EXPECT_EQ(settings.value("EWhoCanCommentYourPosts").toString(), "only_you");
    // Only circle 0 was changed to ignore. EHangoutCircles follows the last circle's row, which
    // was left alone, so it stays hangout.
    EXPECT_EQ(account.value("hangoutCircles").toArray().at(0).toObject().value("value").toString(), "ignore");
    EXPECT_EQ(settings.value("EHangoutCircles").toString(), "hangout");
    // Cleared by the dialog's checkbox, clicked just before the dialog's save.
    EXPECT_FALSE(settings.value("FGetNotifiedHangoutRequest").toBool(true));
    EXPECT_FALSE(settings.value("FShowInSearchResults").toBool(true));
    // Set by the social page's form, after it clicked pbe and confirmed in the dialog.
    EXPECT_FALSE(settings.value("FShareEndorsements").toBool(true));
}
