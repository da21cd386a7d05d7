// lumiveilctl's commands, run in-process: help, arguments and errors, accounts, policies,
// presets, reports and registration.

#include "CtlFixture.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentActions.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/PolicyLevels.h"
#include "agent/app/RunLock.h"

#include "agent/app/ActionLogAdapter.h"

#include "agent/accounts/Networks.h"
#include "agent/accounts/User.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/WebAction.h"
#include "agent/policy/Settings.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

using CtlRun::Ctl;
using CtlRun::Result;

// A policy file's whole text, for comparison.
QString Comparable(const QByteArray& utf16)
{
    // Reads the bytes as UTF-16 code units in host byte order, using size/2 units, so an odd
    // trailing byte is dropped. For example, 10 bytes give 5 code units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
}

using CtlTest = CtlFixture;

TEST_F(CtlTest, ErrorsAreOneLineAndNonZero)
{
    // Each case is an argument list, the standard input, and a fragment the error must contain.
    // Several cases type the network in a different case, and the messages show the network's
    // canonical spelling.
    const struct {
        QStringList args;
        QString input;
        const char* message;
    } cases[] = {
        { {}, {}, "usage" },
        { { "frobnicate" }, {}, "unknown command \"frobnicate\"" },
        { { "review", "Myspace", "1" }, {}, "unknown network \"Myspace\"" },
        { { "review", "facebook" }, {}, "usage: review NETWORK ID" },
        { { "review", "Facebook", "404" }, {}, "no account Facebook 404" },
        { { "update", "Facebook", "404", "--only" }, {}, "--only needs a value" },
        { { "update", "Facebook", "404", "--only", "NoSuchAction" }, {},
            "Facebook has no settings action \"NoSuchAction\"" },
        { { "add", "Facebook", "a@example.com" }, {}, "no password on standard input" },
        { { "add", "Facebook", "a@example.com", "--preset", "extreme" }, "pw\n",
            "unknown level \"extreme\" for Facebook" },
        { { "add", "LinkedIn", "a@example.com", "--preset", "recommended" }, "pw\n", "unknown level \"recommended\"" },
        { { "add", "google+", "a@example.com", "--preset", "minimum" }, "pw\n",
            "unknown level \"minimum\" for Google+ (levels: maximum, recommended, minimal, unrestricted)" },
        { { "add", "Google", "a@example.com" }, "pw\n",
            "unknown network \"Google\" (networks: Facebook, LinkedIn, Twitter, Google+)" },
        { { "review", "GOOGLE+", "112233445566778899" }, {}, "no account Google+ 112233445566778899" },
        // Another network's action is no Google+ action.
        { { "update", "Google+", "112233445566778899", "--only", "WhoCanFollowMe" }, {},
            "Google+ has no settings action \"WhoCanFollowMe\"" },
        { { "add", "twitter", "a@example.com", "--preset", "minimal" }, "pw\n",
            "unknown level \"minimal\" for Twitter (levels: maximum, minimum)" },
        { { "review", "LINKEDIN", "20012345" }, {}, "no account LinkedIn 20012345" },
        { { "update", "Twitter", "30012345", "--only", "GoogleProfile" }, {},
            "Twitter has no settings action \"GoogleProfile\"" },
        { { "policy", "Facebook", "404", "--show" }, {}, "no account Facebook 404" },
        { { "presets", "Twitter", "unrestricted" }, {}, "unknown level \"unrestricted\" for Twitter" },
        { { "reports", "--all" }, {}, "usage: reports" },
        { { "accounts", "x" }, {}, "accounts takes no arguments" },
    };
    for (const auto& c : cases) {
        // Only the exit code being non-zero is required, not a particular code. The error text
        // goes to standard error.
        const Result r = Ctl(c.args, c.input);
        EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // An empty command line is checked only for the "usage" fragment. Every other error must
        // be exactly one line, ending in its only newline.
        if (!c.args.isEmpty()) {
            EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        }
    }
}

// The lines of the usage text below the network's own heading, up to the next heading.
QString NetworkSection(const QString& usage, const QString& network)
{
    // Looks for the heading line "\n  NAME\n" and returns an empty string when it is absent.
    const qsizetype start = usage.indexOf(QStringLiteral("\n  %1\n").arg(network));
    if (start < 0)
        return QString();
    // Skips the newline, the two spaces, the name and the final newline. For example, "Twitter"
    // found at 100 gives a body starting at 100+7+4 = 111.
    const qsizetype body = start + network.size() + 4;
    qsizetype end = usage.size();
    // The section ends at the earliest later heading of any network. The network's own heading is
    // also searched for, but from body onward, so it is not found again.
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const qsizetype next = usage.indexOf(QStringLiteral("\n  %1\n").arg(Networks::Name(i)), body);
        if (next >= 0 && next < end)
            end = next;
    }
    // The exit-code table ends the section too, if it comes before the next heading.
    const qsizetype exitCodes = usage.indexOf(QStringLiteral("\nExit codes:"), body);
    if (exitCodes >= 0 && exitCodes < end)
        end = exitCodes;
    return usage.mid(body, end - body);
}

// The words of "    label: a, b," lines and their continuation lines, in order.
QStringList ListedNames(const QString& section, const QString& label)
{
    // A line whose trimmed text starts with "label:" opens a list. The lines that follow add to it
    // while they are indented by at least six spaces and contain no colon. Any other line closes
    // the list.
    QStringList names;
    bool inList = false;
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(label + QLatin1Char(':'))) {
            inList = true;
            // For example, "    levels: maximum, recommended," followed by "      minimal,
            // unrestricted" gives four names. Empty pieces from a trailing comma are skipped.
            names += trimmed.mid(label.size() + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (inList && line.startsWith(QStringLiteral("      ")) && !trimmed.contains(QLatin1Char(':'))) {
            names += trimmed.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else {
            inList = false;
        }
    }
    // The pieces keep the spaces after their commas until they are trimmed here.
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

TEST_F(CtlTest, HelpAnywhereExplainsEverythingAndRunsNothing)
{
    // The text printed for --help is the reference that every other way of asking for help must
    // reproduce.
    const Result help = Ctl({ "--help" });
    ASSERT_EQ(help.code, Ctl::kExitOk);
    EXPECT_TRUE(help.err.isEmpty());
    const QString& usage = help.out;

    // Wherever the flag stands, the same text, and the command itself does not run: no
    // account lookup, no password read, no lock check.
    const QStringList asked[] = { { "-h" }, { "help" }, { "update", "Facebook", "404", "-h" },
        { "add", "Facebook", "a@example.com", "--help" }, { "scan", "-h" }, { "policy", "-h", "Facebook" } };
    // Each variant must exit with kExitOk, print the same text byte for byte, and print nothing on
    // standard error. A password is on standard input in case a command tried to read one.
    for (const QStringList& args : asked) {
        const Result r = Ctl(args, QStringLiteral("pw\n"));
        EXPECT_EQ(r.code, Ctl::kExitOk) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, usage) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }

    // Each command name must start an indented line of the usage text.
    for (const char* command :
        { "register", "unregister", "accounts", "add", "review", "update", "scan", "policy", "presets", "reports" })
        EXPECT_TRUE(usage.contains(QStringLiteral("\n  %1").arg(QLatin1String(command)))) << command;
    // What scan and update do to the site is told apart.
    EXPECT_TRUE(usage.contains(QStringLiteral("A scan only narrows settings")));
    EXPECT_TRUE(usage.contains(QStringLiteral("Apply the account's policy to the site both ways")));

    // Each network with exactly the levels --preset takes and the actions --only takes.
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const QString network = Networks::Name(i);
        SCOPED_TRACE(network.toStdString());
        const QString section = NetworkSection(usage, network);
        ASSERT_FALSE(section.isEmpty());
        EXPECT_EQ(ListedNames(section, QStringLiteral("levels")), App::PolicyLevelNames(network));
        const QStringList actions = App::SettingsActionLogNames(network);
        if (actions.isEmpty()) {
            EXPECT_TRUE(section.contains(QStringLiteral("actions: none in this build")));
        } else {
            EXPECT_EQ(ListedNames(section, QStringLiteral("actions")), actions);
        }
    }
    // Facebook must have actions, so the "none in this build" branch cannot hide a Facebook table
    // that has gone empty.
    EXPECT_FALSE(App::SettingsActionLogNames(QStringLiteral("Facebook")).isEmpty());

    // Every exit code the commands return, each on its own line with its meaning.
    for (int code : { Ctl::kExitOk, Ctl::kExitRunFailed, Ctl::kExitError, Ctl::kExitLocked }) {
        // Each code is searched for after "Exit codes:" as a line starting "\n  N  ".
        const qsizetype at
            = usage.indexOf(QStringLiteral("\n  %1  ").arg(code), usage.indexOf(QStringLiteral("Exit codes:")));
        ASSERT_GE(at, 0) << code;
        // The distance is counted from the newline before the code. For example, "\n  2  error" is
        // 11 characters long and fails the 20-character minimum.
        EXPECT_GT(usage.indexOf(QLatin1Char('\n'), at + 1) - at, 20) << "exit code " << code << " has no meaning";
    }
}

// The Facebook run in its intended order, login phase first. The agent's queues must be this
// order with only the actions not built yet left out, and nothing else.
const char* const kFacebookOrder[] = { "Login::CLogin", "Friends::CFriends", "Login::CLoginEnd",
    "Privacy::CLimitAudience", "Privacy::CWhoCanSeeYourFuturePosts", "Privacy::CWhoCanFollowMe",
    "Privacy::CWhoCanLookYouUpByEmail", "Privacy::CWhoCanLookYouUpByPhone", "Privacy::CWhoCanSendYouFriendRequests",
    "Privacy::CWhoCanSendYouMessages", "Privacy::CPublicSearch", "Friends::CFriendsPrivacy",
    "Tagging::CWhoCanPostOnTimeline", "Tagging::CReviewPostsFriendsTag", "Tagging::CWhoCanSeeTaggedPosts",
    "Tagging::CWhoCanSeeOthersPosts", "Tagging::CAddAudienceTaggedPosts", "Tagging::CWhoCanSeeTagSuggestions",
    "Tagging::CReviewOthersTagsBeforeAppear", "Tagging::CWhoCanSeeThirdPartyAds",
    "Tagging::CPairSocialActionsWithAdsFor", "Privacy::CFacebookAutoplayVideos", "Privacy::CFacebookClearSearches",
    "Apps::CBringInfo", "Apps::CInstantPersonalization", "Privacy::COldVersionsForMobile", "Apps::CApplications",
    "Facebook::CFacebookBasicInfo", "Facebook::CFacebookContactInfo", "Facebook::CFacebookFamily",
    "Facebook::CFacebookRelationships", "Facebook::CFacebookWork", "Facebook::CFacebookCollege",
    "Facebook::CFacebookSchool", "Facebook::CFacebookSkills", "Facebook::CFacebookLiving", "Facebook::CFacebookMoved",
    "Facebook::CFacebookAboutMe", "Facebook::CFacebookQuotes" };

// Registers every agent action and checks Facebook's queues against kFacebookOrder, the only-list
// and the help list.
TEST(CtlActions, FacebookQueuesAndOnlyListComeFromTheTableInTheIntendedOrder)
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);
    const Engine::Network facebook = Engine::Network::Facebook;

    // Every registered name has its place in the intended order, and in that order.
    QStringList registered;
    for (const Engine::CQueueEntry& entry : registry.Entries(facebook))
        registered << entry.className;
    QStringList intended;
    // Intended is kFacebookOrder reduced to the names that are actually registered, with
    // kFacebookOrder's order kept.
    for (const char* name : kFacebookOrder) {
        if (registered.contains(QLatin1String(name)))
            intended << QLatin1String(name);
    }
    // The sizes match only if every registered name is in the table. A name outside the table, or
    // a name registered twice, makes the registered list longer.
    EXPECT_EQ(registered.size(), intended.size())
        << "names outside the intended order: " << registered.join(' ').toStdString();
    // The actions that exist today are all there.
    EXPECT_GE(registered.size(), 22);

    const QStringList loginReview = registry.LoginQueue(facebook, true).names;
    const QStringList settingsReview = registry.SettingsQueue(facebook, true).names;
    const QStringList settingsUpdate = registry.SettingsQueue(facebook, false).names;
    // In review mode, the login queue followed by the settings queue must equal the table exactly,
    // so CFriends runs between CLogin and CLoginEnd.
    EXPECT_EQ(loginReview + settingsReview, intended) << "review: the friends list inside the login phase";
    const bool hasFriends = registered.contains(QStringLiteral("Friends::CFriends"));
    // In update mode, CFriends must lead the settings phase. Moving it to index 1 rebuilds the
    // table's order. For example, [CLogin, CLoginEnd, CFriends, CLimitAudience, …] becomes
    // [CLogin, CFriends, CLoginEnd, …].
    QStringList update = registry.LoginQueue(facebook, false).names + settingsUpdate;
    if (hasFriends) {
        EXPECT_EQ(settingsUpdate.front(), QStringLiteral("Friends::CFriends")) << "update: the friends list first";
        update.move(update.indexOf(QStringLiteral("Friends::CFriends")), 1);
    }
    EXPECT_EQ(update, intended);
    EXPECT_EQ(loginReview.front(), QStringLiteral("Login::CLogin"));
    EXPECT_EQ(loginReview.back(), QStringLiteral("Login::CLoginEnd"));

    // Each queued name makes its action (the login's with a user to log in).
    CUser user;
    user.m_orgName = QStringLiteral("Facebook");
    // Every queued name must create an action. The only user field set is the org name.
    for (const QString& name : intended)
        EXPECT_NE(registry.Create(name, Engine::CActionContext { &user }), nullptr) << name.toStdString();

    // --only and the help list the settings actions of the table, in its order.
    QStringList logNames;
    // The log names come from the review settings queue, so the help and --only must follow the
    // queue's order.
    for (const QString& name : settingsReview)
        logNames << App::LogName(name);
    EXPECT_EQ(App::SettingsActionLogNames(QStringLiteral("Facebook")), logNames);
    // "facebook" in lower case yields no actions, because this lookup is case-sensitive, unlike
    // the command-line parsing.
    EXPECT_TRUE(App::SettingsActionLogNames(QStringLiteral("facebook")).isEmpty()) << "names compare exactly";
}

// The runs of the networks with one login action and a table of settings actions: the login,
// then the settings actions, in both modes; and what --only keeps of them.
struct NetworkActions {
    const char* network;
    const char* testName;
    Engine::Network id;
    std::vector<const char*> order; // the login first
    QStringList only; // an --only list, as a person may type it
    std::vector<const char*> onlyQueue; // what it keeps of the settings phase
};

// The kept queues follow the table's order, not the typed order. For Google+, "googleendorsements"
// is typed first, yet CGoogleWhoCanHangout is kept first.
const NetworkActions kNetworkActions[] = {
    { "Google+", "GooglePlus", Engine::Network::GooglePlus,
        { "Google::CGoogleLogin", "Google::CGoogleWhoCanInteract", "Google::CGoogleWhoCanHangout",
            "Google::CGoogleNotifications", "Google::CGoogleGeneral", "Google::CGoogleProfile", "Google::CGooglePhotos",
            "Google::CGoogleEndorsements" },
        { QStringLiteral("googleendorsements"), QStringLiteral("GoogleWhoCanHangout") },
        { "Google::CGoogleWhoCanHangout", "Google::CGoogleEndorsements" } },
    { "LinkedIn", "LinkedIn", Engine::Network::LinkedIn,
        { "LinkedIn::CLinkedInLogin", "LinkedIn::CLinkedInActivityBroadcast",
            "LinkedIn::CLinkedInWhoCanSeeActivityFeed", "LinkedIn::CLinkedInWhoCanSeeConnections",
            "LinkedIn::CLinkedInWhatOthersSee", "LinkedIn::CLinkedInWhoCanSeePhoto",
            "LinkedIn::CLinkedInLinkedInViewersBox", "LinkedIn::CLinkedInSecurity", "LinkedIn::CLinkedInPartnersInMail",
            "LinkedIn::CLinkedInMessages", "LinkedIn::CLinkedInWhoCanSendInvitations" },
        { QStringLiteral("linkedinwhocansendinvitations"), QStringLiteral("LinkedInSecurity") },
        { "LinkedIn::CLinkedInSecurity", "LinkedIn::CLinkedInWhoCanSendInvitations" } },
    { "Twitter", "Twitter", Engine::Network::Twitter, { "Twitter::CTwitterLogin", "Twitter::CTwitterPrivacy" },
        { QStringLiteral("TWITTERPRIVACY") }, { "Twitter::CTwitterPrivacy" } },
};

class CtlNetworkActions : public ::testing::TestWithParam<NetworkActions> { };

TEST_P(CtlNetworkActions, QueuesAndOnlyListComeFromTheTableInTheIntendedOrder)
{
    const NetworkActions& actions = GetParam();
    const QString network = QString::fromUtf8(actions.network);
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);
    // A network whose login queue does not come from a table is skipped rather than failed.
    if (!registry.LoginQueue(actions.id, true).fromTable)
        GTEST_SKIP() << actions.network << " registers no table of its actions yet";
    QStringList intended;
    for (const char* name : actions.order)
        intended << QLatin1String(name);

    // Both review and update must give the same login-then-settings order for these networks.
    for (const bool review : { true, false }) {
        SCOPED_TRACE(review ? "review" : "update");
        const Engine::CQueueOrder login = registry.LoginQueue(actions.id, review);
        const Engine::CQueueOrder settingsPhase = registry.SettingsQueue(actions.id, review);
        EXPECT_TRUE(login.fromTable && settingsPhase.fromTable) << "the network registers a table of its actions";
        EXPECT_EQ(login.names + settingsPhase.names, intended);
    }
    CUser user;
    user.m_orgName = network;
    user.m_email = QStringLiteral("carol@example.com");
    for (const QString& name : intended)
        EXPECT_NE(registry.Create(name, Engine::CActionContext { &user }), nullptr) << name.toStdString();

    // What --only and the help offer: the settings actions' log names, the class names without
    // namespace and "C"; and what --only keeps of the queues.
    QStringList logNames;
    // A log name is the class name after "::" with its leading "C" dropped. For example,
    // "Google::CGoogleProfile" gives "GoogleProfile". The login class is excluded by mid(1).
    for (const QString& name : intended.mid(1))
        logNames << name.section(QStringLiteral("::"), 1).mid(1);
    EXPECT_EQ(App::SettingsActionLogNames(network), logNames);
    // The login's log name is everything after "::C". For example, "Twitter::CTwitterLogin" gives
    // "TwitterLogin".
    EXPECT_EQ(App::LoginActionLogNames(network), QStringList { intended.front().section(QStringLiteral("::C"), 1) });
    Engine::CActionRegistry filtered;
    // Builds the filtered registry from the full one. The login queue must survive whole while the
    // settings queue keeps only the named actions.
    App::FilterActions(registry, actions.only, &filtered);
    QStringList kept;
    for (const char* name : actions.onlyQueue)
        kept << QLatin1String(name);
    EXPECT_EQ(filtered.SettingsQueue(actions.id, false).names, kept);
    EXPECT_EQ(filtered.LoginQueue(actions.id, false).names, QStringList { intended.front() });
}

// Tests are named by testName, because gtest accepts only letters, digits and underscores in
// names, and "Google+" would not pass.
INSTANTIATE_TEST_SUITE_P(Networks, CtlNetworkActions, ::testing::ValuesIn(kNetworkActions),
    [](const ::testing::TestParamInfo<NetworkActions>& info) { return std::string(info.param.testName); });

TEST_F(CtlTest, OnlyNarrowsTheQueueToTheNamedActionsAndKeepsTheLoginPhase)
{
    Settings::CSettings settings;
    Engine::CActionRegistry full;
    App::RegisterAgentActions(full, settings);
    Engine::CActionRegistry filtered;
    // The names are matched regardless of case, and the result is in table order: LimitAudience
    // comes before PublicSearch whatever order they were typed in.
    App::FilterActions(full, { QStringLiteral("publicsearch"), QStringLiteral("LimitAudience") }, &filtered);
    EXPECT_EQ(filtered.SettingsQueue(Engine::Network::Facebook, true).names,
        (QStringList { QStringLiteral("Privacy::CLimitAudience"), QStringLiteral("Privacy::CPublicSearch") }));
    EXPECT_EQ(filtered.LoginQueue(Engine::Network::Facebook, true).names,
        full.LoginQueue(Engine::Network::Facebook, true).names);
    EXPECT_TRUE(filtered.LoginQueue(Engine::Network::Facebook, true).fromTable);
}

TEST_F(CtlTest, PresetsListAndExportAsPolicyFiles)
{
    // The network is matched regardless of case. Each output line is the level's name, a tab, and
    // its title, in slot order.
    Result r = Ctl({ "presets", "FACEBOOK" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
        QStringLiteral("maximum\tMaximum Privacy\nrecommended\tRecommended Privacy\nminimal\tMinimal "
                       "Privacy\nunrestricted\tUnrestricted\n"));
    r = Ctl({ "presets", "linkedin" });
    EXPECT_EQ(r.out, QStringLiteral("maximum\tMaximum privacy\nminimum\tMinimum privacy\n"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("max.fbpolicy"));
    r = Ctl({ "presets", "Facebook", "maximum", "--export", file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The exported file is what choosing the level gives.
    Settings::CSettings imported;
    imported.m_orgName = QStringLiteral("Facebook");
    ASSERT_TRUE(imported.ImportPolicy(file));
    // The exported file imports as preset 158 and not as preset 161.
    EXPECT_TRUE(imported.IsPreset(158));
    EXPECT_FALSE(imported.IsPreset(161));
}

// The levels add and policy --preset choose, on every network: each one with a preset becomes
// the account's stored policy, as another process reads it back; a slot without one changes
// nothing.
TEST_F(CtlTest, EveryLevelOfEveryNetworkBecomesTheStoredPolicy)
{
    // Walks every slot of every network's level table.
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const QString network = Networks::Name(i);
        const auto levels = App::PolicyLevels(network);
        for (int slot = 0; slot < int(levels.size()); ++slot) {
            SCOPED_TRACE(QStringLiteral("%1 slot %2").arg(network).arg(slot).toStdString());
            CFacebookApp app;
            Settings::CSettings settings;
            settings.m_orgName = network;
            // Each slot gets its own id (112233445566778800 + slot), so one slot's stored policy
            // cannot satisfy another slot's check.
            settings.m_id = QString::number(112233445566778800 + slot);
            const bool applied = App::ApplyPolicyLevel(app, settings, slot);
            // A slot with a preset id of 0 must change nothing: ApplyPolicyLevel returns false, no
            // policy is stored, the marker stays -1 and the review flag stays 1.
            if (levels[slot].presetId == 0) {
                EXPECT_FALSE(applied);
                EXPECT_FALSE(settings.HasStoredPolicy());
                EXPECT_EQ(app.m_presetMarker, -1);
                EXPECT_EQ(app.ReviewFlag(), 1);
                continue;
            }
            ASSERT_TRUE(applied);
            // The marker is the slot plus one. For example, slot 0 sets 1 and slot 2 sets 3.
            EXPECT_EQ(app.m_presetMarker, slot + 1);
            EXPECT_EQ(app.ReviewFlag(), 0) << "the next run applies the level";
            // A separate CSettings reads the policy back from storage, as another process would.
            Settings::CSettings reader;
            reader.m_orgName = network;
            reader.m_id = settings.m_id;
            ASSERT_TRUE(reader.LoadStoredPolicy());
            reader.RevertAll();
            // Of the levels with presets, only those with the chosen preset id may match. A second
            // level with the same id would be expected to match too.
            for (const auto& level : levels) {
                if (level.presetId != 0)
                    EXPECT_EQ(reader.IsPreset(level.presetId), level.presetId == levels[slot].presetId)
                        << level.presetId;
            }
        }
    }

    // A policy the registry refuses is no applied level, whatever was loaded.
    CFacebookApp app;
    Settings::CSettings settings;
    settings.m_orgName = QStringLiteral("Google+");
    settings.m_id = QStringLiteral("11\\22");
    // An id containing a backslash cannot be stored, so applying even a level with a preset must
    // report failure.
    EXPECT_FALSE(App::ApplyPolicyLevel(app, settings, 0));
}

// A network's levels and an account's policy, as for Facebook: listed, one level exported as a
// policy file of the network's extension that imports as that level, a level set on the account
// and the policy shown by element name, one line per property.
struct NetworkLevels {
    const char* network;
    const char* testName;
    const char* typed; // the network as a person may type it
    const char* listing; // what presets lists
    const char* exported; // the level exported
    const char* file;
    int exportedPreset;
    int otherPreset;
    const char* id;
    const char* chosen; // the level set on the account
    // The number of lines --show prints for the chosen level.
    int properties;
    std::vector<const char*> shown; // lines the chosen level shows
    const char* unread; // an element of the presets that no property reads; null for none
};

// The "typed" spellings change case to check that the network is matched regardless of case. The
// preset ids in this table are the ones the exported level must and must not match.
const NetworkLevels kNetworkLevels[] = {
    { "Google+", "GooglePlus", "GOOGLE+",
        "maximum\tMaximum Privacy\nrecommended\tRecommended Privacy\nminimal\tMinimal "
        "Privacy\nunrestricted\tUnrestricted\n",
        "minimal", "minimal.gppolicy", 222, 221, "112233445566778899", "maximum", 69,
        { "EWhoCanSendYouNotifications\tOnly You\n", "EHangoutEveryoneElse\tSend Request\n",
            "FGetNotifiedHangoutRequest\tYes\n", "FAutoAwesomePhotos\tNo\n" },
        "FAddPages" },
    { "LinkedIn", "LinkedIn", "linkedIN", "maximum\tMaximum privacy\nminimum\tMinimum privacy\n", "minimum",
        "minimum.lipolicy", 214, 215, "20012345", "maximum", 19,
        { "EWhoCanSendInvitations\tKnow Email or Imported\n", "EWhatOthersSee\tIndustry and Title\n",
            "EWhoCanSeeActivityFeed\tYour Connections\n", "EMessageTypes\tIntroductions and InMail\n",
            "FDisplayViewersBox\tYes\n", "FRequests\tNo\n" },
        nullptr },
    { "Twitter", "Twitter", "TWITTER", "maximum\tMaximum privacy\nminimum\tMinimum privacy\n", "minimum",
        "minimum.twpolicy", 218, 219, "30012345", "maximum", 5,
        { "FProtectTweets\tYes\n", "FAddLocation\tNo\n", "FLetOthersFindMe\tYes\n", "FTailorAdds\tNo\n" }, nullptr },
};

// Built on the fixture so that SaveAccount and the isolated storage are available to each
// parameter.
class CtlNetworkLevels : public CtlFixture, public ::testing::WithParamInterface<NetworkLevels> { };

TEST_P(CtlNetworkLevels, LevelsAndAccountPolicy)
{
    const NetworkLevels& levels = GetParam();
    const QString network = QString::fromUtf8(levels.network);
    Result r = Ctl({ "presets", QString::fromUtf8(levels.typed) });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8(levels.listing));

    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromUtf8(levels.file));
    r = Ctl({ "presets", network, QString::fromUtf8(levels.exported), "--export", file });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    Settings::CSettings imported;
    imported.m_orgName = network;
    ASSERT_TRUE(imported.ImportPolicy(file));
    EXPECT_TRUE(imported.IsPreset(levels.exportedPreset));
    EXPECT_FALSE(imported.IsPreset(levels.otherPreset));

    const QString id = QString::fromUtf8(levels.id);
    // The account has to exist before policy --preset can set its level.
    SaveAccount(network, id);
    r = Ctl({ "policy", QString::fromUtf8(levels.typed), id, "--preset", QString::fromUtf8(levels.chosen) });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The confirmation uses the canonical network name, whatever case was typed.
    EXPECT_EQ(
        r.out, QStringLiteral("policy of %1 %2 set to \"%3\"\n").arg(network, id, QString::fromUtf8(levels.chosen)));
    r = Ctl({ "policy", network, id, "--show" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Counting newlines counts properties, so each property must be exactly one line with no extra
    // lines.
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), levels.properties) << "one line per property";
    for (const char* line : levels.shown)
        EXPECT_TRUE(r.out.contains(QLatin1String(line))) << line;
    if (levels.unread)
        EXPECT_FALSE(r.out.contains(QLatin1String(levels.unread))) << "read by no property";
}

INSTANTIATE_TEST_SUITE_P(Networks, CtlNetworkLevels, ::testing::ValuesIn(kNetworkLevels),
    [](const ::testing::TestParamInfo<NetworkLevels>& info) { return std::string(info.param.testName); });

TEST_F(CtlTest, PolicyOfAnAccount)
{
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("100001"));
    Result r = Ctl({ "policy", "Facebook", "100001", "--show" });
    // A saved account without a stored policy makes --show fail.
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("has no stored policy")));

    // The stored policy is what the preset gives: both export the same document.
    QTemporaryDir dir;
    // An unreadable file reads as empty, so a missing export shows up as a mismatch, not as a
    // crash.
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString minimal = dir.filePath(QStringLiteral("minimal.fbpolicy"));
    const QString maximum = dir.filePath(QStringLiteral("maximum.fbpolicy"));
    ASSERT_EQ(Ctl({ "presets", "Facebook", "minimal", "--export", minimal }).code, 0);
    ASSERT_EQ(Ctl({ "presets", "Facebook", "maximum", "--export", maximum }).code, 0);
    // The two presets must export differently, or the comparisons below could not tell them apart.
    ASSERT_NE(read(minimal), read(maximum));

    r = Ctl({ "policy", "facebook", "100001", "--preset", "minimal" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString exported = dir.filePath(QStringLiteral("out.fbpolicy"));
    ASSERT_EQ(Ctl({ "policy", "Facebook", "100001", "--export", exported }).code, 0);
    // The files are compared as decoded UTF-16 text rather than as raw bytes.
    EXPECT_EQ(Comparable(read(exported)).toStdString(), Comparable(read(minimal)).toStdString());

    // The listing shows the stored values, yes/no settings and audiences alike.
    r = Ctl({ "policy", "Facebook", "100001", "--show" });
    ASSERT_EQ(r.code, 0);
    for (const char* line : { "EWhoCanFollowMe\tPublic\n", "FPublicSearch\tYes\n", "FShowMySex\tYes\n",
             "FReviewPostsFriendsTag\tNo\n", "EWhoCanSeeTagSuggestions\tOnly Me\n" })
        EXPECT_TRUE(r.out.contains(QLatin1String(line))) << line;

    // Importing a whole policy file replaces the stored policy. Exporting it again must give the
    // maximum file.
    r = Ctl({ "policy", "Facebook", "100001", "--import", maximum });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(Ctl({ "policy", "Facebook", "100001", "--export", exported }).code, 0);
    EXPECT_EQ(Comparable(read(exported)).toStdString(), Comparable(read(maximum)).toStdString());

    // A file that names only some settings changes those; the others keep their stored values.
    const QString partial = dir.filePath(QStringLiteral("partial.fbpolicy"));
    {
        QFile file(partial);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><Policy><General><EAbout>Only Me</EAbout>"
                   "<FShowMySex>No</FShowMySex></General></Policy>");
    }
    r = Ctl({ "policy", "Facebook", "100001", "--import", partial });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(Ctl({ "policy", "Facebook", "100001", "--export", exported }).code, 0);
    // The expected text is the maximum export with only these two elements changed. The ASSERTs
    // make sure the replaced strings are there, so replace() cannot silently do nothing.
    QString expected = Comparable(read(maximum));
    ASSERT_TRUE(expected.contains(QStringLiteral("<EAbout>Friends of Friends</EAbout>")));
    ASSERT_TRUE(expected.contains(QStringLiteral("<FShowMySex>Yes</FShowMySex>")));
    expected.replace(QStringLiteral("<EAbout>Friends of Friends</EAbout>"), QStringLiteral("<EAbout>Only Me</EAbout>"));
    expected.replace(QStringLiteral("<FShowMySex>Yes</FShowMySex>"), QStringLiteral("<FShowMySex>No</FShowMySex>"));
    EXPECT_EQ(Comparable(read(exported)).toStdString(), expected.toStdString());

    // --show and --preset in one call are rejected.
    EXPECT_NE(Ctl({ "policy", "Facebook", "100001", "--show", "--preset", "maximum" }).code, 0);
    r = Ctl({ "policy", "Facebook", "100001", "--import", dir.filePath(QStringLiteral("missing")) });
    EXPECT_NE(r.code, 0);
    // A path that does not exist is reported as not being a policy file.
    EXPECT_TRUE(r.err.contains(QStringLiteral("is not a policy file")));
}

TEST_F(CtlTest, AccountsListsProfilesWithoutPasswords)
{
    // With no accounts, the command prints exactly one line.
    EXPECT_EQ(Ctl({ "accounts" }).out, QStringLiteral("no accounts\n"));
    SaveAccount(QStringLiteral("Twitter"), QStringLiteral("77"));
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("100001"));
    const Result r = Ctl({ "accounts" });
    ASSERT_EQ(r.code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two accounts give three lines, so the first line is a header. Facebook is listed before
    // Twitter although Twitter was saved first.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(
        lines[1], QStringLiteral("Facebook\t100001\tDemo User\tdemo@example.com\t03:00 every day automatic\tnever"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Twitter\t77\t")));
    // The saved password must appear nowhere in the listing.
    EXPECT_FALSE(r.out.contains(QStringLiteral("pw")));
}

TEST_F(CtlTest, ReportsNewestFirstAndUnreadOnly)
{
    const QDir folder(Platform::ReportsFolder());
    // Each report is a minimal page with the header and time divs that the listing reads. A
    // "-[READ]" suffix on the name marks the report as read.
    auto write = [&](const QString& name) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><div id=\"header\">Reviewing</div><div id=\"time\">now</div></body></html>");
    };
    write(QStringLiteral("2026-12-10-03-00-00.htm"));
    write(QStringLiteral("2026-12-11-03-00-00-[READ].htm"));
    write(QStringLiteral("2026-12-12-03-00-00.htm"));
    // Three reports give three lines and no header. The report with the latest name comes first.
    Result r = Ctl({ "reports" });
    ASSERT_EQ(r.code, 0);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("2026-12-12")));
    // The read report is second and is marked with a "read" column instead of its raw file-name
    // suffix.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\tread\t")));
    // --unread drops the read report, leaving two lines.
    r = Ctl({ "reports", "--unread" });
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(r.out.contains(QStringLiteral("[READ]")));
}

TEST_F(CtlTest, RegisterAndUnregisterTheAgentAndTheBrowserHost)
{
    // A private programs' folder: the real agent library and a browser host that records how
    // it was called.
    QTemporaryDir programs;
    // The real agent library is linked into a temporary programs folder, so registering it leaves
    // the build folder untouched.
    const QString agent = QDir(LumiveilTest::TestEnvironment::buildBinDir()).filePath(QStringLiteral("Lumiveil.so"));
    ASSERT_TRUE(QFile::exists(agent)) << agent.toStdString();
    ASSERT_TRUE(QFile::link(agent, programs.filePath(QStringLiteral("Lumiveil.so"))));
    const QString calls = programs.filePath(QStringLiteral("calls"));
    {
        // The fake browser host is a shell script that appends its first argument to the calls
        // file on each run.
        QFile host(programs.filePath(QStringLiteral("LumiveilQuery")));
        ASSERT_TRUE(host.open(QIODevice::WriteOnly));
        host.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(calls).toUtf8());
        host.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("LUMIVEIL_INSTALL_DIR", programs.path().toUtf8());

    Result r = Ctl({ "register" });
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    Platform::CRegKey key;
    // After register, the class id's InprocServer32 default value must be the path of the linked
    // library.
    ASSERT_EQ(key.Open(Platform::HKEY_CLASSES_ROOT,
                  QStringLiteral("CLSID\\{40EE5CD2-A490-41CE-A3FE-CA3A96830083}\\InprocServer32"), Platform::KEY_READ),
        Platform::ERROR_SUCCESS);
    QString path;
    ASSERT_EQ(key.QueryStringValue(QString(), &path), Platform::ERROR_SUCCESS);
    EXPECT_EQ(path, programs.filePath(QStringLiteral("Lumiveil.so")));
    key.Close();

    r = Ctl({ "unregister" });
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // After unregister, the program id's key can no longer be opened.
    EXPECT_NE(
        key.Open(Platform::HKEY_CLASSES_ROOT, QStringLiteral("VTRSocialPrivacy.SocialPrivacyApp"), Platform::KEY_READ),
        Platform::ERROR_SUCCESS);
    QFile log(calls);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The host must have been run exactly twice: first with -RegServer, then with -UnregServer.
    EXPECT_EQ(log.readAll(), QByteArray("-RegServer\n-UnregServer\n"));
    qunsetenv("LUMIVEIL_INSTALL_DIR");
}

} // namespace

namespace {

// Another run of this user holds the run lock (the desktop program's agent, another
// lumiveilctl): a command that would log in refuses at once and names the holder, and the
// account and its policy stay as they were.
TEST_F(CtlFixture, ACommandThatRunsWaitsForNobodyAndNamesTheRunInProgress)
{
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("100001"));
    // This process holds the run lock, so the holder that the message names is this process's own
    // pid.
    App::CRunLock otherRun;
    ASSERT_TRUE(otherRun.TryAcquire());
    // review, update and scan each log in, and each must refuse at once.
    for (const QStringList& args : { QStringList { "review", "Facebook", "100001" },
             QStringList { "update", "Facebook", "100001" }, QStringList { "scan" } }) {
        const CtlRun::Result r = CtlRun::Ctl(args);
        EXPECT_NE(r.code, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Another Lumiveil run is in progress (process %1").arg(::getpid())))
            << r.err.toStdString();
    }
    otherRun.Release();
    // After the refusals the lock must be free again, so a refusing command neither took the lock
    // nor kept it.
    EXPECT_TRUE(App::CAgent::Instance().RunLock().TryAcquire()) << "the commands left the lock free";
    App::CAgent::Instance().RunLock().Release();
}

} // namespace
