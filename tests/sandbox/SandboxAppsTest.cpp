// The sandbox's applications tab: the "apps" state and what its pages and forms do with it.

#include "SandboxProcess.h"

#include "sandbox/FacebookAppsModel.h"
#include "sandbox/FacebookModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// A failed request counts as not containing the text.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// The row has no id, so normalising assigns one.
QJsonObject row(const char* name, const char* audience, bool nonRequired)
{
    return QJsonObject { { "name", name }, { "audience", audience }, { "nonRequired", nonRequired } };
}

// The seeded test account with its "apps" state replaced.
QJsonObject aliceWithApps(const QJsonObject& apps)
{
    QJsonObject alice = aliceAccount();
    alice.insert("apps", apps);
    return alice;
}

} // namespace

TEST(SandboxAppsState, NormalisingFillsTheDefaultsAndRefusesBadInput)
{
    QJsonObject account = aliceWithApps(QJsonObject { { "rows", QJsonArray { row("Farm Story", "public", true) } } });
    QString error;
    // Normalising fills defaults in place: the layout, the row id, the share boxes and the
    // personalisation settings checked below.
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(account, &error)) << error.toStdString();
    const Sandbox::Facebook::AppsState state = Sandbox::Facebook::appsState(account);
    EXPECT_EQ(state.layout, "list");
    ASSERT_EQ(state.rows.size(), 1);
    // The row had no id, and the first id assigned is 2000001.
    EXPECT_EQ(state.rows.front().id, "2000001");
    EXPECT_EQ(state.friendsShareOn.size(), 17);
    EXPECT_TRUE(state.instantPersonalization);
    EXPECT_EQ(state.personalization, "dialog");
    // Normalising an already normalised account changes nothing.
    QJsonObject again = account;
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(again, &error));
    EXPECT_EQ(again, account);

    struct Case {
        const char* name;
        QJsonObject apps;
        const char* reason;
    };
    // Each bad "apps" state must be refused with an error naming what is wrong: the offending
    // field, the unknown box, or "one per row" for a duplicated id.
    const Case cases[] = {
        { "unknown audience", QJsonObject { { "rows", QJsonArray { row("A", "everybody", false) } } }, "\"audience\"" },
        { "row without name", QJsonObject { { "rows", QJsonArray { QJsonObject {} } } }, "\"name\"" },
        { "same id twice",
            QJsonObject { { "rows",
                QJsonArray { QJsonObject { { "name", "A" }, { "id", "5" } },
                    QJsonObject { { "name", "B" }, { "id", "5" } } } } },
            "one per row" },
        { "unknown box", QJsonObject { { "friendsShare", QJsonObject { { "fg_shoes", true } } } }, "fg_shoes" },
        { "unknown layout", QJsonObject { { "layout", "grid" } }, "\"layout\"" },
    };
    for (const Case& c : cases) {
        // Labels any failure in the loop with the case name.
        SCOPED_TRACE(c.name);
        QJsonObject bad = aliceWithApps(c.apps);
        EXPECT_FALSE(Sandbox::Facebook::normaliseAccount(bad, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// start seeds a sandbox process with the account and logs a client in, which the server answers
// with a 302 redirect.
class SandboxApps : public ::testing::Test {
protected:
    void start(const QJsonObject& apps)
    {
        const QJsonObject account = aliceWithApps(apps);
        sandbox = std::make_unique<SandboxProcess>(seedWith(account));
        ASSERT_TRUE(sandbox->started());
        browser = std::make_unique<FacebookClient>(*sandbox);
        ASSERT_EQ(browser->login("alice@example.com", "alice-pw"), 302);
    }
    // Reads the stored state of account 100001 back from the process, so the checks see what was
    // saved, not what a page shows.
    QJsonObject apps() const { return sandbox->account("100001").value("apps").toObject(); }

    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<FacebookClient> browser;
};

TEST_F(SandboxApps, RowsOpenTheirEditorsWhichSaveAndRevokeWithTheFormToken)
{
    // The angle brackets in the second name test the HTML escaping checked below.
    start(QJsonObject {
        { "rows", QJsonArray { row("Farm Story", "friends", true), row("Word <Quest>", "public", false) } } });
    const auto tab = browser->get("/settings?tab=applications");
    EXPECT_TRUE(contains(tab, "id=\"app-settings-page\""));
    // The first row got id 2000001 and the second 2000002, in row order.
    EXPECT_TRUE(contains(tab, "href=\"/apps/view_permissions.php?app_id=2000001\""));
    EXPECT_TRUE(contains(tab, "Word &lt;Quest&gt;"));
    EXPECT_FALSE(contains(tab, "edit_app_settings")) << "no editor is open before a row is clicked";

    // Only the first row has nonRequired set, and only its editor offers the revoke link.
    const auto withRevoke = browser->get("/ajax/settings/apps/editor.php?app_id=2000001");
    EXPECT_TRUE(contains(withRevoke, "edit_app_settings/submit"));
    EXPECT_TRUE(contains(withRevoke, "uiIconText"));
    EXPECT_TRUE(contains(withRevoke, "revoke_permission.php?app_id=2000001"));
    EXPECT_FALSE(contains(browser->get("/ajax/settings/apps/editor.php?app_id=2000002"), "revoke_permission.php"));
    // The settingsPage layout renders a different editor, marked by lfloat.
    EXPECT_TRUE(contains(browser->get("/ajax/settings/apps/editor.php?app_id=2000002&layout=settingsPage"), "lfloat"));

    // Saves need the session's form token; an audience the editor does not offer is refused.
    const auto noToken = browser->post("/settings/applications/edit_app_settings/submit",
        httplib::Params { { "app_id", "2000001" }, { "audience", "only_me" } });
    ASSERT_TRUE(noToken);
    // Without the session's form token the save is forbidden.
    EXPECT_EQ(noToken->status, 403);
    const auto refused = browser->postWithToken("/settings/applications/edit_app_settings/submit",
        httplib::Params { { "app_id", "2000001" }, { "audience", "custom" } });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    const auto saved = browser->postWithToken("/settings/applications/edit_app_settings/submit",
        httplib::Params { { "app_id", "2000001" }, { "audience", "only_me" } });
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    // Revoking clears nonRequired on the first row; the second row keeps its audience.
    const auto revoked
        = browser->postWithToken("/ajax/settings/apps/revoke_permission.php?app_id=2000001", httplib::Params {});
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->status, 200);
    // The saved audience and the revoke are both read from the stored state, not from a page.
    const QJsonObject first = apps().value("rows").toArray().at(0).toObject();
    EXPECT_EQ(first.value("audience"), QJsonValue("only_me"));
    EXPECT_EQ(first.value("nonRequired"), QJsonValue(false));
    EXPECT_EQ(apps().value("rows").toArray().at(1).toObject().value("audience"), QJsonValue("public"));
}

TEST_F(SandboxApps, FriendsShareAndPersonalizationPagesSaveWhatTheyShow)
{
    // photos starts disabled, and friendsShareLink "php" makes the tab link to friends_share.php,
    // which is checked next.
    start(QJsonObject { { "friendsShareDisabled", QJsonArray { "photos" } }, { "friendsShareLink", "php" } });
    EXPECT_TRUE(contains(browser->get("/settings?tab=applications"), "/settings/applications/friends_share.php"));
    const auto page = browser->get("/settings?tab=applications&section=friends_share");
    EXPECT_TRUE(contains(page, "action=\"/settings/applications/friends_share/submit\""));
    // A box with no saved state is shown checked, and the disabled photos box is shown checked as
    // well.
    EXPECT_TRUE(contains(page, "name=\"games_activity\" value=\"1\" checked"));
    EXPECT_TRUE(contains(page, "name=\"photos\" value=\"1\" checked disabled"));

    // A plain post: unchecked boxes are absent; a disabled box keeps its state.
    const auto saved = browser->postWithToken(
        "/settings/applications/friends_share/submit", httplib::Params { { "fg_birthday", "1" }, { "notes", "1" } });
    ASSERT_TRUE(saved);
    // A successful save redirects.
    EXPECT_EQ(saved->status, 302);
    const QJsonObject boxes = apps().value("friendsShare").toObject();
    EXPECT_EQ(boxes.value("fg_birthday"), QJsonValue(true));
    EXPECT_EQ(boxes.value("notes"), QJsonValue(true));
    // fg_aboutme was not posted, so it is stored as false.
    EXPECT_EQ(boxes.value("fg_aboutme"), QJsonValue(false));
    // photos was not posted either, but because it is disabled it stays true.
    EXPECT_EQ(boxes.value("photos"), QJsonValue(true));

    // The dialog form's address carries the state; sending it turns the switch over.
    EXPECT_TRUE(contains(browser->get("/settings?tab=applications"), "edit_personalization/submit?opt_out=1"));
    // opt_out=1 turns instant personalisation off, and the page then offers opt_out=0 to turn it
    // back on.
    const auto off = browser->postWithToken("/settings/applications/edit_personalization/submit?opt_out=1", {});
    ASSERT_TRUE(off);
    EXPECT_EQ(off->status, 200);
    EXPECT_EQ(apps().value("instantPersonalization"), QJsonValue(false));
    EXPECT_TRUE(contains(browser->get("/settings?tab=applications"), "edit_personalization/submit?opt_out=0"));
    // A post without opt_out is refused with 400 and switches nothing.
    const auto missing = browser->postWithToken("/settings/applications/edit_personalization/submit", {});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
}
