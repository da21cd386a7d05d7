/*
 * Checks the sandbox's account state. Facebook::normaliseAccount must fill in every missing
 * setting, keep seeded values, and refuse malformed accounts with a message naming what it
 * refused. StateStore is built around that normaliser: it validates whole states, looks accounts
 * up, hands out seeded faults and writes changes to a file. Each test builds its input from a copy
 * of alice(), wrapped by withAccounts(), so a state is an object with an "accounts" array. The
 * last test checks the per-language audience labels and the per-account overrides the pages are
 * read by.
 */
#include "sandbox/Audience.h"
#include "sandbox/FacebookModel.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Sandbox;

namespace {

// Smallest valid account: a numeric id, an e-mail and a non-empty password. It has no settings of
// its own, so tests can add or overwrite fields on a copy.
QJsonObject alice()
{
    return QJsonObject { { "id", "100001" }, { "email", "alice@example.com" }, { "password", "pw" } };
}

// Wraps accounts as a whole state, the shape StateStore::replace takes. No top-level faults are
// set.
QJsonObject withAccounts(const QJsonArray& accounts)
{
    return QJsonObject { { "accounts", accounts } };
}

} // namespace

TEST(SandboxState, NormalisingFillsEverySettingAndKeepsSeededValues)
{
    // Seeds settings in each shape. Composer is a bare audience string, follow is a choice string,
    // and findemail is an object with its value and control.
    QJsonObject account = alice();
    account["settings"] = QJsonObject { { "composer", "only_me" }, { "follow", "public" },
        { "findemail", QJsonObject { { "value", "friends" }, { "control", "popover" } } } };
    QString error;
    ASSERT_TRUE(Facebook::normaliseAccount(account, &error)) << error.toStdString();

    EXPECT_EQ(Facebook::audienceSetting(account, "composer").value, "only_me");
    // A bare string sets only the value. The control falls back to its default, selector here,
    // while findemail keeps the popover it was seeded with.
    EXPECT_EQ(Facebook::audienceSetting(account, "composer").control, "selector");
    EXPECT_EQ(Facebook::audienceSetting(account, "findemail").control, "popover");
    EXPECT_EQ(Facebook::audienceSetting(account, "findemail").value, "friends");
    // Settings that were not seeded are filled in: findphone with everyone, messagefilter with
    // basic, publicSearch with true and tagReview with false.
    EXPECT_EQ(Facebook::audienceSetting(account, "findphone").value, "everyone");
    EXPECT_EQ(Facebook::audienceSetting(account, "old_versions").variant, "section");
    EXPECT_EQ(Facebook::choiceSetting(account, "follow"), "public");
    EXPECT_EQ(Facebook::choiceSetting(account, "messagefilter"), "basic");
    EXPECT_TRUE(Facebook::flagSetting(account, "publicSearch"));
    EXPECT_FALSE(Facebook::flagSetting(account, "tagReview"));
    EXPECT_EQ(account.value("language").toString(), "en");
    // The username is derived from the id as user.<id>, so 100001 gives user.100001.
    EXPECT_EQ(account.value("username").toString(), "user.100001");
    // Each section listed by audienceSections() must end up as an object under settings, whatever
    // shape was seeded or left out.
    for (const Facebook::AudienceSectionDef& def : Facebook::audienceSections())
        EXPECT_TRUE(account.value("settings").toObject().value(def.key).isObject()) << def.key.toStdString();

    // Normalising twice changes nothing.
    QJsonObject again = account;
    // Normalising an already normalised account must return an identical object, so stored state
    // does not drift when it is checked again.
    ASSERT_TRUE(Facebook::normaliseAccount(again, &error));
    EXPECT_EQ(again, account);
}

TEST(SandboxState, InvalidAccountsAreRefusedWithAReason)
{
    // Each case overwrites top-level keys of a fresh alice() and gives a substring the error
    // message must contain.
    struct Case {
        const char* name;
        QJsonObject change;
        const char* reason;
    };
    const Case cases[] = {
        { "id not digits", { { "id", "abc" } }, "id" },
        { "no password", { { "password", "" } }, "password" },
        { "unknown audience", { { "settings", QJsonObject { { "composer", "everybody" } } } }, "composer" },
        { "unknown option",
            { { "settings", QJsonObject { { "composer", QJsonObject { { "options", QJsonArray { "nobody" } } } } } } },
            "option" },
        { "unknown control",
            { { "settings", QJsonObject { { "tagging", QJsonObject { { "control", "dropdown" } } } } } }, "control" },
        { "unknown language", { { "language", "xx" } }, "language" },
        { "bad choice", { { "settings", QJsonObject { { "adsSocial", "everyone" } } } }, "adsSocial" },
        { "bad flag", { { "settings", QJsonObject { { "autoplay", "yes" } } } }, "autoplay" },
        { "username with slash", { { "username", "a/b" } }, "username" },
    };
    for (const Case& c : cases) {
        QJsonObject account = alice();
        // Whole keys are replaced. Replacing settings loses nothing because alice() has none.
        for (auto it = c.change.begin(); it != c.change.end(); ++it)
            account[it.key()] = it.value();
        QString error;
        EXPECT_FALSE(Facebook::normaliseAccount(account, &error)) << c.name;
        // The reason is the offending key or word, e.g. composer for an unknown audience name, so
        // each refusal must say what it refused.
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << error.toStdString();
    }
}

TEST(SandboxState, StoreRefusesDuplicatesAndBadFaultsAndKeepsTheOldState)
{
    // The store takes the normaliser as its account check, so replace runs every account through
    // it.
    StateStore store(Facebook::normaliseAccount);
    ASSERT_TRUE(store.replace(withAccounts({ alice() })));

    // A second account with a different id but the same e-mail. The pair must be refused with a
    // message mentioning e-mail.
    QJsonObject twin = alice();
    twin["id"] = "100002";
    QString error;
    EXPECT_FALSE(store.replace(withAccounts({ alice(), twin }), &error));
    EXPECT_TRUE(error.contains("e-mail")) << error.toStdString();

    QJsonObject faulty = withAccounts({ alice() });
    // A top-level fault of an unknown kind is refused, and the message quotes the kind.
    faulty["faults"] = QJsonArray { QJsonObject { { "kind", "explode" } } };
    EXPECT_FALSE(store.replace(faulty, &error));
    EXPECT_TRUE(error.contains("explode"));

    // Text that is not JSON is refused as well.
    EXPECT_FALSE(store.replaceFromJson("{not json", &error));
    // After three refused replacements the first state is still in place, with its single account.
    EXPECT_EQ(store.snapshot().value("accounts").toArray().size(), 1);
    EXPECT_TRUE(store.account("100001").has_value());
    // E-mail lookup ignores the leading space and the letter case.
    EXPECT_TRUE(store.accountByEmail(" ALICE@example.com").has_value());
}

TEST(SandboxState, FaultsAreUsedUpAfterTheirTimesAndMatchTheirPage)
{
    StateStore store(Facebook::normaliseAccount);
    QJsonObject account = alice();
    // Account fault: hang, only on pages whose address contains tab=ads, twice.
    account["faults"] = QJsonArray { QJsonObject { { "kind", "hang" }, { "page", "tab=ads" }, { "times", 2 } } };
    QJsonObject state = withAccounts({ account });
    // Global fault: hang on any page, once.
    state["faults"] = QJsonArray { QJsonObject { { "kind", "hang" }, { "times", 1 } } };
    ASSERT_TRUE(store.replace(state));

    // The account's own fault comes first, for its page only.
    EXPECT_TRUE(store.takeFault("100001", "hang", "/settings?tab=ads&section=social"));
    EXPECT_TRUE(store.takeFault("100001", "hang", "/settings?tab=ads"));
    // Used up: the global fault now answers, once.
    EXPECT_TRUE(store.takeFault("100001", "hang", "/settings?tab=ads"));
    // Both counts are spent after three takes, two from the account and one global, so the fourth
    // returns false.
    EXPECT_FALSE(store.takeFault("100001", "hang", "/settings?tab=ads"));
    // Spent faults are removed from the stored state, both the account's and the global list.
    EXPECT_TRUE(store.account("100001")->value("faults").toArray().isEmpty());
    EXPECT_TRUE(store.snapshot().value("faults").toArray().isEmpty());

    // A fault without "times" stays.
    account["faults"] = QJsonArray { QJsonObject { { "kind", "missing" }, { "selector", "#contentarea" } },
        QJsonObject { { "kind", "missing" }, { "selector", "form" }, { "page", "tab=videos" } } };
    // replace swaps in a whole new state, leaving no global faults.
    ASSERT_TRUE(store.replace(withAccounts({ account })));
    // takeFaults returns every matching fault. On tab=privacy only the fault without a page
    // matches; on tab=videos both do.
    EXPECT_EQ(store.takeFaults("100001", "missing", "/settings?tab=privacy").size(), 1);
    EXPECT_EQ(store.takeFaults("100001", "missing", "/settings?tab=videos").size(), 2);
    // Faults without times are not consumed, so the same two come back on a repeated take.
    EXPECT_EQ(store.takeFaults("100001", "missing", "/settings?tab=videos").size(), 2);
    // No fault of kind stall exists, so nothing is taken.
    EXPECT_FALSE(store.takeFault("100001", "stall", "/"));
}

TEST(SandboxState, ChangesArePersistedAndReadBack)
{
    // The temporary directory and its file are removed when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    {
        // The store lives in its own scope so it is destroyed before a second store reads the
        // file.
        StateStore store(Facebook::normaliseAccount);
        // open ties the store to the file. Only a change written there can be seen by the reopened
        // store below.
        ASSERT_TRUE(store.open(file));
        ASSERT_TRUE(store.replace(withAccounts({ alice() })));
        // updateAccount runs the callback on the stored account. A true return asks for the edited
        // account to be checked and kept.
        ASSERT_TRUE(store.updateAccount("100001", [](QJsonObject& account) {
            Facebook::setAudience(account, "tagging", "only_me");
            return true;
        }));
        // A change that breaks the account is refused and leaves it as it was.
        EXPECT_FALSE(store.updateAccount("100001", [](QJsonObject& account) {
            // nobody is not a valid value for follow, so normalising refuses the edit.
            Facebook::setSetting(account, "follow", "nobody");
            return true;
        }));
        // An unknown id has nothing to update, so the call returns false.
        EXPECT_FALSE(store.updateAccount("999", [](QJsonObject&) { return true; }));
    }
    StateStore reopened(Facebook::normaliseAccount);
    ASSERT_TRUE(reopened.open(file));
    const auto account = reopened.account("100001");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(Facebook::audienceSetting(*account, "tagging").value, "only_me");
    // follow still reads friends, the value it held before the refused edit, while the accepted
    // tagging change was read back from the file.
    EXPECT_EQ(Facebook::choiceSetting(*account, "follow"), "friends");
}

TEST(SandboxState, EveryInterfaceLanguageNamesEveryAudience)
{
    // The order of the languages is asserted as well as their set.
    ASSERT_EQ(interfaceLanguages(), (QStringList { "en", "it", "fr", "de", "nl", "es", "pt" }));
    for (const QString& language : interfaceLanguages()) {
        QStringList labels;
        for (const QString& key : audienceKeys()) {
            const QString label = audienceLabel(language, key);
            EXPECT_FALSE(label.isEmpty()) << language.toStdString() << " " << key.toStdString();
            labels << label;
        }
        // Within one language no two audiences share a label (else the pages could not be read).
        labels.removeDuplicates();
        EXPECT_EQ(labels.size(), audienceKeys().size()) << language.toStdString();
    }
    EXPECT_EQ(audienceLabel("it", "friends"), "Amici");
    EXPECT_EQ(audienceLabel("nl", "only_me"), "Alleen ik");
    EXPECT_EQ(audienceLabel("fr", "close_friends"), "Amis proches");
    EXPECT_EQ(audienceLabel("de", "friends_of_friends"), "Freunde von Freunden");
    // An unknown language falls back to the English label.
    EXPECT_EQ(audienceLabel("xx", "custom"), "Custom");

    QJsonObject account = alice();
    account["language"] = "it";
    // labelOverrides replace the label for one audience key. Keys not overridden use the account's
    // language, Italian here.
    account["labelOverrides"] = QJsonObject { { "friends", "Amicissimi" } };
    QString error;
    ASSERT_TRUE(Facebook::normaliseAccount(account, &error)) << error.toStdString();
    EXPECT_EQ(Facebook::accountLabel(account, "friends"), "Amicissimi");
    EXPECT_EQ(Facebook::accountLabel(account, "only_me"), "Solo io");
}
