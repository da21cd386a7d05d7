// The profile's single entries in real headless Chromium against the sandbox: each class's
// review reads every entry's audiences (the widest among an entry's several controls and
// among entries that share a property), its update saves the policy into every control, an
// entry the profile does not show is skipped, the gender entry must be there, an unattended
// job only hides the gender, and without a stored profile address nothing is loaded.

#include "RunnerTest.h"

#include "agent/policy/FacebookSettings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using FacebookTest::AliceWith;
using FacebookTest::CFacebookRunner;
using Settings::CFacebookSettings;
using Settings::IProperty;

const QString kAlice = QStringLiteral("100001");

const QStringList kActions = {
    "Facebook::CFacebookAboutMe",
    "Facebook::CFacebookQuotes",
    "Facebook::CFacebookBasicInfo",
    "Facebook::CFacebookContactInfo",
    "Facebook::CFacebookLiving",
    "Facebook::CFacebookRelationships",
    "Facebook::CFacebookSkills",
};

QString Ok(const QString& action)
{
    return action.section(QStringLiteral("::"), -1) + QStringLiteral(":1:");
}

QStringList AllOk(const QStringList& actions)
{
    QStringList lines;
    for (const QString& action : actions)
        lines << Ok(action);
    return lines;
}

// The results in a stable order: the engine runs the actions in its queue's order.
QStringList Sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

QJsonObject Values(std::initializer_list<const char*> audiences)
{
    QJsonArray values;
    int n = 0;
    for (const char* audience : audiences)
        values.append(QJsonObject { { "text", QStringLiteral("value %1").arg(++n) }, { "audience", audience } });
    return QJsonObject { { "values", values } };
}

QJsonObject Birthday(const char* date, const char* year)
{
    return QJsonObject { { "date", "1990-05-01" }, { "dateAudience", date }, { "yearAudience", year } };
}

QJsonObject Gender(bool shown)
{
    return QJsonObject { { "value", "female" }, { "shown", shown } };
}

// A profile showing every entry. The emails hold two controls and the phones are two entries
// of one property, each pair with one wide and one narrow audience.
QJsonObject FullProfile()
{
    return QJsonObject {
        { "about_me", Values({ "public" }) },
        { "quotes", Values({ "friends_of_friends" }) },
        { "birthday", Birthday("friends", "only_me") },
        { "gender", Gender(true) },
        { "interested_in", Values({ "public" }) },
        { "languages", Values({ "friends" }) },
        { "religion", Values({ "only_me" }) },
        { "politics", Values({ "friends_of_friends" }) },
        { "email", Values({ "only_me", "public" }) },
        { "cell_phone", Values({ "only_me" }) },
        { "other_phone", Values({ "friends_of_friends" }) },
        { "screenname", Values({ "only_me" }) },
        { "address", Values({ "friends" }) },
        { "website", Values({ "public" }) },
        { "current_city", Values({ "friends" }) },
        { "hometown", Values({ "only_me" }) },
        { "relationship", Values({ "friends_of_friends" }) },
        { "skills", Values({ "public" }) },
    };
}

QJsonObject AliceWithProfile(const QJsonObject& profile, const QJsonArray& faults = {})
{
    QJsonObject alice = AliceWith({}, faults);
    alice.insert(QStringLiteral("profile"), profile);
    return alice;
}

using PropertyOf = std::function<IProperty&(CFacebookSettings&)>;

template <auto Member> PropertyOf Prop()
{
    return [](CFacebookSettings& settings) -> IProperty& { return settings.*Member; };
}

// One property: what the review of FullProfile reads, the policy an update writes, and where
// the server keeps it afterwards ("entry" and the audience keys of its controls).
struct PropertyCase {
    const char* name;
    PropertyOf property;
    int read;
    int policy;
    std::vector<std::pair<const char*, int>> controls; // entry, value index (-1: dateAudience, -2: yearAudience)
    const char* saved;
};

const std::vector<PropertyCase>& PropertyCases()
{
    using S = CFacebookSettings;
    static const std::vector<PropertyCase> cases = {
        { "EAbout", Prop<&S::m_EAbout>(), 0, 6, { { "about_me", 0 } }, "only_me" },
        { "EQuotations", Prop<&S::m_EQuotations>(), 1, 2, { { "quotes", 0 } }, "friends" },
        { "EBirthDate", Prop<&S::m_EBirthDate>(), 2, 0, { { "birthday", -1 } }, "public" },
        { "EBirthYear", Prop<&S::m_EBirthYear>(), 6, 2, { { "birthday", -2 } }, "friends" },
        { "EInterestedIn", Prop<&S::m_EInterestedIn>(), 0, 6, { { "interested_in", 0 } }, "only_me" },
        { "ELanguage", Prop<&S::m_ELanguage>(), 2, 1, { { "languages", 0 } }, "friends_of_friends" },
        { "EReligion", Prop<&S::m_EReligion>(), 6, 2, { { "religion", 0 } }, "friends" },
        { "EPolitical", Prop<&S::m_EPolitical>(), 1, 6, { { "politics", 0 } }, "only_me" },
        // Two controls in one editor: the widest is read, both are written.
        { "EEmails", Prop<&S::m_EEmails>(), 0, 2, { { "email", 0 }, { "email", 1 } }, "friends" },
        // Two entries of one property, found by their href.
        { "EPhones", Prop<&S::m_EPhones>(), 1, 6, { { "cell_phone", 0 }, { "other_phone", 0 } }, "only_me" },
        { "EIM", Prop<&S::m_EIM>(), 6, 2, { { "screenname", 0 } }, "friends" },
        { "EAddress", Prop<&S::m_EAddress>(), 2, 6, { { "address", 0 } }, "only_me" },
        { "EWebsite", Prop<&S::m_EWebsite>(), 0, 2, { { "website", 0 } }, "friends" },
        { "ECity", Prop<&S::m_ECity>(), 2, 6, { { "current_city", 0 } }, "only_me" },
        { "EHometown", Prop<&S::m_EHometown>(), 6, 2, { { "hometown", 0 } }, "friends" },
        { "ERelationship", Prop<&S::m_ERelationship>(), 1, 2, { { "relationship", 0 } }, "friends" },
        { "ESkills", Prop<&S::m_ESkills>(), 0, 6, { { "skills", 0 } }, "only_me" },
    };
    return cases;
}

QString ServerAudience(const QJsonObject& profile, const char* entry, int index)
{
    const QJsonObject state = profile.value(QLatin1String(entry)).toObject();
    if (index == -1)
        return state.value("dateAudience").toString();
    if (index == -2)
        return state.value("yearAudience").toString();
    return state.value("values").toArray().at(index).toObject().value("audience").toString();
}

// One sandbox, one browser; every Run is one job with its own login.
class ProfileAbout : public FacebookTest::CRunnerTest {
protected:
    QJsonObject ServerProfile() const
    {
        return runner->Sandbox().account(kAlice).value(QStringLiteral("profile")).toObject();
    }
};

TEST_F(ProfileAbout, EveryClassReviewsItsEntriesAndUpdateSavesThePolicy)
{
    CFacebookSettings& settings = runner->settings;
    ASSERT_TRUE(runner->PutAlice(AliceWithProfile(FullProfile())));
    settings.Reset();
    ASSERT_TRUE(runner->Run(kActions, 1));
    EXPECT_EQ(Sorted(runner->log.results), Sorted(AllOk(kActions)));
    for (const PropertyCase& c : PropertyCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.property(settings).GetValue(), c.read);
        EXPECT_FALSE(c.property(settings).DiffersFromSite());
    }
    EXPECT_EQ(settings.m_FShowMySex.GetValue(), 1);

    for (const PropertyCase& c : PropertyCases())
        c.property(settings).SetValue(c.policy);
    settings.m_FShowMySex.SetValue(0);
    ASSERT_TRUE(runner->Run(kActions, 0));
    EXPECT_EQ(Sorted(runner->log.results), Sorted(AllOk(kActions)));
    const QJsonObject saved = ServerProfile();
    for (const PropertyCase& c : PropertyCases()) {
        SCOPED_TRACE(c.name);
        for (const auto& [entry, index] : c.controls)
            EXPECT_EQ(ServerAudience(saved, entry, index), QString::fromLatin1(c.saved)) << entry << " " << index;
    }
    EXPECT_EQ(saved.value("gender").toObject().value("shown"), QJsonValue(false));
    // The texts go back as they were: a save changes only the audiences.
    EXPECT_EQ(saved.value("email").toObject().value("values").toArray().at(1).toObject().value("text"),
        QJsonValue("value 2"));

    // The stored policy is now the update's; the site narrows everything behind its back. The
    // review reports the site, not the wider stored policy.
    QJsonObject narrowed = FullProfile();
    for (auto it = narrowed.begin(); it != narrowed.end(); ++it) {
        if (it.key() == QLatin1String("birthday"))
            it.value() = Birthday("only_me", "only_me");
        else if (it.key() != QLatin1String("gender"))
            it.value() = it.key() == QLatin1String("email") ? Values({ "only_me", "only_me" }) : Values({ "only_me" });
    }
    ASSERT_TRUE(runner->PutAlice(AliceWithProfile(narrowed)));
    ASSERT_TRUE(runner->Run(kActions, 1));
    EXPECT_EQ(Sorted(runner->log.results), Sorted(AllOk(kActions)));
    for (const PropertyCase& c : PropertyCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.property(settings).GetValue(), 6);
    }
}

// Entries the profile does not show are skipped; the gender entry is not optional.
TEST_F(ProfileAbout, AMissingEntryIsSkippedButAMissingGenderFailsTheStep)
{
    CFacebookSettings& settings = runner->settings;
    // The contact block shows only the second phone; about me is not there at all.
    QJsonObject profile = FullProfile();
    for (const char* absent : { "email", "cell_phone", "screenname", "address", "website", "about_me" })
        profile.remove(QLatin1String(absent));
    ASSERT_TRUE(runner->PutAlice(AliceWithProfile(profile)));
    settings.Reset();
    const QStringList present = { "Facebook::CFacebookContactInfo", "Facebook::CFacebookAboutMe" };
    ASSERT_TRUE(runner->Run(present, 1));
    EXPECT_EQ(Sorted(runner->log.results), Sorted(AllOk(present)));
    EXPECT_EQ(settings.m_EPhones.GetValue(), 1);
    EXPECT_EQ(settings.m_EEmails.GetValue(), 8) << "nothing read for an entry that is not shown";
    EXPECT_EQ(settings.m_EAbout.GetValue(), 8);

    // Without the gender entry the basic information step never succeeds: the attempt fails on
    // the step time-out, after every other entry of the block was read.
    runner->SetAutomaticTest(true, 20000, 6000);
    profile.remove(QStringLiteral("gender"));
    ASSERT_TRUE(runner->PutAlice(AliceWithProfile(profile)));
    settings.Reset();
    ASSERT_TRUE(runner->Run({ "Facebook::CFacebookBasicInfo" }, 1));
    ASSERT_FALSE(runner->log.results.isEmpty());
    for (const QString& line : runner->log.results)
        EXPECT_TRUE(line.startsWith(QStringLiteral("CFacebookBasicInfo:0:"))) << line.toStdString();
    EXPECT_EQ(settings.m_EBirthYear.GetValue(), 6);
}

// An unattended job (automatic-test mode off) only hides the gender: it unchecks a checked box
// when the policy hides it, and leaves an unchecked box whatever the policy says. A job someone
// asked for sets the box either way.
TEST_F(ProfileAbout, AnUnattendedJobOnlyHidesTheGender)
{
    struct Case {
        const char* label;
        bool unattended;
        bool shown;
        int policy;
        bool saved;
    };
    const Case cases[] = {
        { "unattended, shown, policy hides: hidden", true, true, 0, false },
        { "unattended, hidden, policy shows: stays hidden", true, false, 1, false },
        { "unattended, hidden, policy hides: stays hidden", true, false, 0, false },
        { "attended, hidden, policy shows: shown", false, false, 1, true },
    };
    runner->SetAutomaticTest(false);
    CFacebookSettings& settings = runner->settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QJsonObject profile { { "gender", Gender(c.shown) }, { "birthday", Birthday("friends", "friends") } };
        ASSERT_TRUE(runner->PutAlice(AliceWithProfile(profile)));
        runner->unattended = c.unattended;
        settings.m_FShowMySex.SetValue(c.policy);
        // The rest of the block already holds the policy.
        settings.m_EBirthDate.SetValue(2);
        settings.m_EBirthYear.SetValue(2);
        ASSERT_TRUE(runner->Run({ "Facebook::CFacebookBasicInfo" }, 0));
        EXPECT_EQ(runner->log.results, QStringList { Ok("Facebook::CFacebookBasicInfo") });
        EXPECT_EQ(ServerProfile().value("gender").toObject().value("shown"), QJsonValue(c.saved));
    }
}

// A save the site holds back until the password is entered again: the editor's close answers
// the re-prompt, and the save then goes through.
TEST_F(ProfileAbout, TheCloseOfAnEditorAnswersThePasswordRePrompt)
{
    const QJsonObject reprompt { { "kind", "reprompt" }, { "times", 1 } };
    ASSERT_TRUE(runner->PutAlice(AliceWithProfile({ { "quotes", Values({ "public" }) } }, QJsonArray { reprompt })));
    runner->settings.m_EQuotations.SetValue(6);
    ASSERT_TRUE(runner->Run({ "Facebook::CFacebookQuotes" }, 0));
    EXPECT_EQ(runner->log.results, QStringList { Ok("Facebook::CFacebookQuotes") });
    EXPECT_EQ(ServerAudience(ServerProfile(), "quotes", 0), QStringLiteral("only_me"));
}

// A login that finds no profile address leaves the profile actions nothing to load: each fails
// with the reason, and no page made of the section parameter alone is asked for.
TEST_F(ProfileAbout, WithoutAStoredProfileAddressTheActionFailsWithTheReason)
{
    // The home page's welcome box, where the login finds the profile address, never appears.
    const QJsonObject hidden { { "kind", "missing" }, { "selector", ".fbxWelcomeBox" } };
    ASSERT_TRUE(runner->PutAlice(AliceWithProfile(FullProfile(), QJsonArray { hidden })));
    runner->settings.Reset();
    ASSERT_TRUE(runner->Run({ "Facebook::CFacebookAboutMe" }, 1));
    EXPECT_TRUE(runner->settings.m_profileAddress.isEmpty());
    ASSERT_EQ(runner->log.results.size(), 1);
    EXPECT_TRUE(runner->log.results.front().startsWith(QStringLiteral("CFacebookAboutMe:0:")));
    EXPECT_TRUE(runner->log.results.front().contains(QStringLiteral("no profile address")))
        << runner->log.results.front().toStdString();
    EXPECT_EQ(runner->settings.m_EAbout.GetValue(), 8);
}

} // namespace
