/*
 * Checks that the sandbox's settings pages work in Chromium when a page clicks through them the
 * way a person would. The test seeds the account with preset settings and one missing-element
 * fault. It stores the scripted page in the sandbox with the admin token filled in, then has
 * Chromium load it from the sandbox's Facebook host. The page's script signs in, drives each
 * settings section inside an iframe and writes its observations as one JSON object into #result.
 * The C++ side checks each observation, then reads the saved settings back from the sandbox to
 * confirm that the clicks were stored.
 */
#include "ChromiumDump.h"
#include "SandboxProcess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// A page on the Facebook host that logs in, drives the settings pages in a frame the way a
// person would (clicks), and writes what it saw into #result. The "gate" frame keeps the page
// loading until the script is done, so that Chromium's --dump-dom waits for the result.
const char* const kFixture = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<pre id="result">pending</pre>
<iframe id="frame" style="width:1000px;height:800px"></iframe>
<iframe id="gate" src="/__sandbox/stall?token={{token}}" style="display:none"></iframe>
<script>
const results = {};
const frame = document.getElementById('frame');
const wait = (test) => new Promise((resolve, reject) => {
    let tries = 0;
    const poll = () => {
        let value = null;
        try { value = test(); } catch (e) { value = null; }
        if (value) resolve(value);
        else if (++tries > 400) reject(new Error('timed out waiting for ' + test));
        else setTimeout(poll, 10);
    };
    poll();
});
const load = (url) => new Promise((resolve) => {
    frame.onload = () => resolve(frame.contentDocument);
    frame.src = url;
});
(async () => {
    const login = new URLSearchParams({ email: 'alice@example.com', pass: 'alice-pw' });
    await fetch('/login.php?login_attempt=1', { method: 'POST', body: login, credentials: 'same-origin' });

    // Audience selector: the menu loads when first opened; choosing saves.
    let doc = await load('/settings?tab=privacy&section=composer');
    let root = doc.querySelector('li[data-section=composer] .audienceSelector');
    let toggle = root.querySelector('.wrap > a');
    results.menuBeforeOpening = !!root.querySelector('.uiMenuInner');
    toggle.click();
    await wait(() => root.querySelector('.uiMenuInner a'));
    results.openMarker = root.querySelector('div').className;
    results.items = [...root.querySelectorAll('.uiMenuInner li')].map((li) =>
        [li.getAttribute('data-label'), li.querySelector('span.itemLabel').textContent, li.querySelector('a').getAttribute('aria-checked')].join('|'));
    toggle.click();
    results.closedBySecondClick = !root.querySelector('.openToggler');
    toggle.click();
    root.querySelector('.uiMenuInner li[data-value=only_me] a').click();
    results.closedByChoice = !root.querySelector('.openToggler');
    await wait(() => toggle.getAttribute('aria-label') === 'Only Me');
    doc = await load('/settings?tab=privacy&section=composer');
    root = doc.querySelector('li[data-section=composer] .audienceSelector');
    toggle = root.querySelector('.wrap > a');
    results.reloadedAriaLabel = toggle.getAttribute('aria-label');

    // Custom: the dialog opens from the menu; the suggestion image ignores scripted clicks.
    toggle.click();
    await wait(() => root.querySelector('.uiMenuInner a'));
    root.querySelector('.uiMenuInner li[data-value=custom] a').click();
    const form = await wait(() => doc.querySelector('form._s'));
    results.customFriendsValue = form.querySelector('[name=friends_value]').type;
    results.customBoxes = [...form.querySelectorAll('div[aria-labelledby]')].map((d) => d.getAttribute('aria-labelledby').replace(/_.*/, ''));
    form.querySelector('.uiInlineTokenizer').click();
    const image = await wait(() => doc.querySelector('img[src*="fof_custom_dialog.png"]'));
    image.click();
    results.fofTokenAfterScriptedClick = !!form.querySelector('.uiToken[data-key=friends_of_friends]');
    form.querySelector('a.cancel').click();
    results.customDialogClosed = !doc.querySelector('form._s');
    results.labelAfterCancel = toggle.querySelector('.uiButtonText').textContent;

    // Custom with the drop-down list: choosing an entry and saving stores a Custom audience.
    doc = await load('/settings?tab=timeline&section=others');
    root = doc.querySelector('li[data-section=others] .audienceSelector');
    root.querySelector('.wrap > a').click();
    await wait(() => root.querySelector('.uiMenuInner a'));
    root.querySelector('.uiMenuInner li[data-value=custom] a').click();
    const listForm = await wait(() => doc.querySelector('form._s'));
    const list = listForm.querySelector('select[name=friends_value]');
    results.customListOptions = [...list.options].map((o) => o.value);
    list.selectedIndex = 0;
    while (listForm.querySelector('a.remove')) listForm.querySelector('a.remove').click();
    listForm.querySelector('input[type=submit]').click();
    await wait(() => !doc.querySelector('form._s'));
    results.customSavedLabel = root.querySelector('.uiButtonText').textContent;
    results.customSavedAria = root.querySelector('.wrap > a').hasAttribute('aria-label');

    // Popover combo: aria-owns names the menu once opened.
    doc = await load('/settings?tab=timeline&section=tagging');
    const combo = doc.querySelector('.uiPopover[data-section=tagging] > a');
    combo.click();
    const menu = await wait(() => combo.getAttribute('aria-owns') && doc.getElementById(combo.getAttribute('aria-owns')));
    results.comboExpanded = combo.getAttribute('aria-expanded');
    results.comboItems = [...menu.querySelector('ul').querySelectorAll('a')].map((a) => a.querySelector('span').textContent);
    [...menu.querySelectorAll('li')].find((li) => li.getAttribute('data-value') === 'friends').querySelector('a').click();
    await wait(() => combo.getAttribute('aria-expanded') === 'false' && combo.querySelector('span').textContent === 'Friends');
    results.comboSaved = true;

    // Follow popover: its menu is a layer owned by the toggle, with exactly two links.
    doc = await load('/settings?tab=followers');
    const follow = doc.querySelector('form[action*="follow/enable_follow.php"] div.uiPopover a');
    follow.click();
    const layer = await wait(() => doc.querySelector('div[data-ownerid="' + follow.id + '"]'));
    const popover = follow.closest('.uiPopover');
    results.followLinks = layer.querySelectorAll('a').length;
    results.followHideToggler = !!popover.querySelector('.hideToggler');
    layer.querySelectorAll('a')[0].click();
    await wait(() => !popover.querySelector('.hideToggler') && !popover.hasAttribute('disabled') && follow.textContent === 'Public');
    results.followSaved = true;

    // Public search asks for confirmation in a dialog.
    doc = await load('/settings?tab=privacy&section=search');
    doc.querySelector('[name=search_filter_public]').click();
    const confirm = await wait(() => doc.querySelector('.generic_dialog_popup [name=confirm]'));
    confirm.click();
    await wait(() => !doc.querySelector('.generic_dialog_popup'));
    doc = await load('/settings?tab=privacy&section=search');
    results.searchCheckedAfterReload = doc.querySelector('[name=search_filter_public]').checked;

    // Limit old posts: a two-step dialog.
    doc = await load('/settings?tab=privacy&section=masher');
    doc.querySelector('a[href*="masher_confirm.php"]').click();
    const first = await wait(() => doc.querySelector('.generic_dialog_popup input'));
    results.masherFirst = first.value;
    first.click();
    const second = await wait(() => { const i = doc.querySelector('.generic_dialog_popup input'); return i && i.value === 'Close' && i; });
    second.click();
    results.masherClosed = !doc.querySelector('.generic_dialog_popup');

    // A missing-element fault: the element never shows up in the real page.
    doc = await load('/settings?tab=videos');
    results.autoplayInputPresent = !!doc.querySelector('[name=autoplay_enabled]');
    results.videosFormPresent = !!doc.querySelector('form[action*="autoplay.php"]');

})().catch((error) => { results.error = String(error); }).finally(() => {
    document.getElementById('result').textContent = JSON.stringify(results);
    fetch('/__sandbox/release?token={{token}}', { method: 'POST' });
});
</script>
</body></html>
)HTML";

} // namespace

TEST(SandboxChromium, PagesWorkInARealBrowserAsAPersonWouldUseThem)
{
    // Without a Chromium binary the test is reported as skipped rather than failed; kChromium is
    // where one was looked for.
    if (!hasChromium())
        GTEST_SKIP() << "no Chromium at " << kChromium;
    QJsonObject alice = aliceAccount();
    // The seeded settings choose which controls the script meets. Tagging starts at only_me and is
    // drawn as a popover combo. Others starts at friends, and its Custom dialog is drawn as a
    // select list with one hidden-from entry, which the script later removes.
    alice["settings"] = QJsonObject {
        { "tagging", QJsonObject { { "value", "only_me" }, { "control", "popover" } } },
        { "others",
            QJsonObject { { "value", "friends" },
                { "custom", QJsonObject { { "dialog", "select" }, { "hiddenFrom", QJsonArray { "Bob Other" } } } } } },
    };
    // The one fault removes the element matching [name=autoplay_enabled] on the videos tab; the
    // script's last section checks that the input is gone while its form remains.
    alice["faults"] = QJsonArray { QJsonObject {
        { "kind", "missing" }, { "page", "tab=videos" }, { "selector", "[name=autoplay_enabled]" } } };
    SandboxProcess sandbox(seedWith(alice));
    ASSERT_TRUE(sandbox.started());
    // The page reaches the sandbox's own endpoints with the admin token, as every client must.
    const std::string fixture
        = QString::fromUtf8(kFixture).replace("{{token}}", QString::fromStdString(sandbox.adminToken())).toStdString();
    // The page is stored under the sandbox's fixtures path so that Chromium loads it from the same
    // host as /login.php and /settings. The script's same-origin fetch calls and its reads of the
    // iframe's contentDocument need that shared origin. Every {{token}} is already replaced, so
    // the gate frame and the final release POST carry the admin token.
    auto stored = sandbox.adminClient()->Put("/__sandbox/fixtures/drive.html", fixture, "text/html");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200);

    QString error;
    // The URL carries the admin token as well. A failure comes back through error, which is
    // checked before the dump is parsed.
    const QString dom = dumpDom(
        QStringLiteral("http://%1/__sandbox/fixtures/drive.html?token=%2")
            .arg(QString::fromStdString(sandbox.facebookHost()), QString::fromStdString(sandbox.adminToken())),
        90000, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonObject results = resultOf(dom);
    // An empty object means no result could be taken from the dump; the first 2000 characters of
    // the dump are printed to show what the page held instead.
    ASSERT_FALSE(results.isEmpty()) << dom.left(2000).toStdString();
    // The script's catch stores the first thrown error under error. An example is a wait that gave
    // up after about 400 polls 10 ms apart, roughly four seconds. Later sections never ran, so
    // their keys are missing and the checks below fail too.
    EXPECT_FALSE(results.contains("error")) << results.value("error").toString().toStdString();

    // The audience menu appears only once the toggle is first clicked, so before that the root has
    // no .uiMenuInner. After opening, the root's first div carries openToggler in its class list.
    EXPECT_FALSE(results.value("menuBeforeOpening").toBool());
    EXPECT_EQ(results.value("openMarker").toString(), "uiToggle wrap openToggler");
    // Each item is the data-label, the visible itemLabel text and the link's aria-checked, joined
    // with |. So "Friends|Friends|true" means the Friends entry is the checked one.
    EXPECT_EQ(results.value("items").toArray(),
        (QJsonArray { "Public|Public|false", "Friends|Friends|true", "Only Me|Only Me|false", "Custom|Custom|false" }));
    // A second toggle click closes the menu, and choosing Only Me from a reopened menu closes it
    // as well; both are read as the absence of .openToggler.
    EXPECT_TRUE(results.value("closedBySecondClick").toBool());
    EXPECT_TRUE(results.value("closedByChoice").toBool());
    // The label is read after the frame is reloaded, so it reflects what the server stored rather
    // than a change made only in the page.
    EXPECT_EQ(results.value("reloadedAriaLabel").toString(), "Only Me");

    // In the composer's Custom dialog friends_value is a hidden input; the others section, seeded
    // with dialog select, gets a select element instead.
    EXPECT_EQ(results.value("customFriendsValue").toString(), "hidden");
    // Box names are aria-labelledby values cut at the first underscore, so customVisibleTo_12
    // becomes customVisibleTo.
    EXPECT_EQ(results.value("customBoxes").toArray(), (QJsonArray { "customVisibleTo", "customHiddenFrom" }));
    // The script opens the tokenizer, waits for the fof_custom_dialog.png image and calls click()
    // on it, then looks for a friends_of_friends token in the form.
    EXPECT_FALSE(results.value("fofTokenAfterScriptedClick").toBool()) << "only a real mouse click picks the image";
    EXPECT_TRUE(results.value("customDialogClosed").toBool());
    // Cancel closes the dialog without saving, so the button still shows the Only Me audience
    // chosen earlier.
    EXPECT_EQ(results.value("labelAfterCancel").toString(), "Only Me");

    // The script picks index 0 of these options, Friends of Friends. It clicks a.remove until none
    // is left, then submits.
    EXPECT_EQ(
        results.value("customListOptions").toArray(), (QJsonArray { "Friends of Friends", "Friends", "Only Me" }));
    EXPECT_EQ(results.value("customSavedLabel").toString(), "Custom");
    // After a Custom save the toggle has no aria-label at all. The default of true makes a missing
    // key fail rather than pass.
    EXPECT_FALSE(results.value("customSavedAria").toBool(true));

    // The value comes from getAttribute, so aria-expanded arrives as the string "true". The menu
    // itself is found through the id the combo names in aria-owns.
    EXPECT_EQ(results.value("comboExpanded").toString(), "true");
    EXPECT_EQ(results.value("comboItems").toArray(),
        (QJsonArray { "Everyone", "Friends of Friends", "Friends", "Only Me", "Custom" }));
    // comboSaved is written only after the wait sees aria-expanded false and the label Friends. If
    // that wait times out the key is never set and toBool yields false; followSaved works the same
    // way.
    EXPECT_TRUE(results.value("comboSaved").toBool());

    // The follow menu is a separate layer, matched by a data-ownerid equal to the toggle's id. Its
    // first link is clicked and must turn the toggle text into Public.
    EXPECT_EQ(results.value("followLinks").toInt(), 2);
    EXPECT_TRUE(results.value("followHideToggler").toBool());
    EXPECT_TRUE(results.value("followSaved").toBool());

    // This value is read from the reloaded page after the confirm dialog closed. The default of
    // true makes an absent key fail, and the stored publicSearch checked below must agree.
    EXPECT_FALSE(results.value("searchCheckedAfterReload").toBool(true));
    // This is the input value of the first dialog step. Clicking that input must bring a second
    // step whose input reads Close, and clicking that removes the dialog.
    EXPECT_EQ(results.value("masherFirst").toString(), "Limit Old Posts");
    EXPECT_TRUE(results.value("masherClosed").toBool());

    // The missing fault removes the autoplay input, yet the autoplay form around it still renders.
    EXPECT_FALSE(results.value("autoplayInputPresent").toBool(true));
    EXPECT_TRUE(results.value("videosFormPresent").toBool());

    // What the pages saved is the account's state now.
    const QJsonObject settings = sandbox.settings("100001");
    // The settings are read for account 100001 after the browser has finished. Composer only_me
    // comes from the menu choice, tagging friends from the combo and follow public from the
    // layer's first link.
    EXPECT_EQ(settings.value("composer").toObject().value("value").toString(), "only_me");
    EXPECT_EQ(settings.value("tagging").toObject().value("value").toString(), "friends");
    EXPECT_EQ(settings.value("follow").toString(), "public");
    EXPECT_FALSE(settings.value("publicSearch").toBool(true));
    EXPECT_TRUE(settings.value("pastPostsLimited").toBool());
    const QJsonObject others = settings.value("others").toObject();
    // The select dialog's index 0 is stored as friends_of_friends. hiddenFrom is empty because the
    // script removed the seeded entry before saving.
    EXPECT_EQ(others.value("value").toString(), "custom");
    EXPECT_EQ(others.value("custom").toObject().value("visibleTo").toArray(), QJsonArray { "friends_of_friends" });
    EXPECT_TRUE(others.value("custom").toObject().value("hiddenFrom").toArray().isEmpty());
}
