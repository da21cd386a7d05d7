// The progress window: its text by phase and kind of run, shown normally only for the login of
// an interactive run, the rotating promotional texts, the progress bar and "Abort".

#include "DesktopTestSupport.h"

#include "agent/desktop/ProgressWindow.h"

#include "agent/accounts/User.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Desktop::ProgressRunMode;

CUser Account(const QString& userName, const QString& email)
{
    CUser user;
    user.m_orgName = QStringLiteral("Facebook");
    user.m_id = QStringLiteral("1001");
    user.m_userName = userName;
    user.m_email = email;
    return user;
}

struct PhaseCase {
    const char* label;
    int loginPhase;
    ProgressRunMode mode;
    QString userName;
    const char* text;
    bool minimised;
};

TEST(ProgressWindowTest, TextAndWindowStateFollowThePhaseAndTheKindOfRun)
{
    const ProgressRunMode interactiveReview { false, false, true };
    const ProgressRunMode interactiveUpdate { false, false, false };
    const ProgressRunMode unattended { true, false, false };
    const ProgressRunMode followUp { false, true, false };
    const PhaseCase cases[] = {
        { "interactive login", 1, interactiveReview, "Ann Example", "Logging into Facebook as Ann Example...", false },
        { "interactive login, no user name yet", 1, interactiveUpdate, "",
            "Logging into Facebook as ann@example.org...", false },
        { "interactive review", 0, interactiveReview, "Ann Example",
            "Reviewing Facebook setting for Ann Example...\nThis may take several seconds.", true },
        { "interactive update", 0, interactiveUpdate, "Ann Example",
            "Updating Facebook setting for Ann Example...\nThis may take several seconds.", true },
        { "scheduled job, login", 1, unattended, "Ann Example", "Logging into Facebook as Ann Example...", true },
        { "scheduled job, settings", 0, unattended, "Ann Example",
            "Performing scheduled scan for Ann Example...\nThis may take several seconds.", true },
        { "follow-up update, login", 1, followUp, "Ann Example", "Logging into Facebook as Ann Example...", false },
        { "follow-up update, settings", 0, followUp, "Ann Example",
            "Updating Facebook setting for Ann Example...\nThis may take several seconds.", true },
    };
    for (const PhaseCase& c : cases) {
        ProgressRunMode mode = c.mode;
        Desktop::CProgressWindow progress([&] { return mode; }, [] {});
        progress.SetUser(Account(c.userName, QStringLiteral("ann@example.org")));
        progress.Show(c.loginPhase);
        Desktop::CProgressPromoDlg* window = progress.Window();
        ASSERT_TRUE(window) << c.label;
        EXPECT_EQ(window->Text(), QString::fromUtf8(c.text)) << c.label;
        EXPECT_EQ(Look::FindControl<QLabel>(window, 1092)->text(), QString::fromUtf8(c.text)) << c.label;
        EXPECT_TRUE(window->isVisible()) << c.label;
        EXPECT_EQ(window->isMinimized(), c.minimised) << c.label;
    }
}

TEST(ProgressWindowTest, ATextChangeReLaysTheWindowOutAndHideAndBringToFrontWork)
{
    ProgressRunMode mode;
    Desktop::CProgressWindow progress([&] { return mode; }, [] {});
    EXPECT_FALSE(progress.BringToFront()) << "nothing shown yet";
    progress.SetUser(Account(QStringLiteral("Ann"), QString()));
    progress.Show(1);
    Desktop::CProgressPromoDlg* window = progress.Window();
    const int relayouts = window->RelayoutCount();
    progress.Show(1);
    EXPECT_EQ(window->RelayoutCount(), relayouts) << "same text: no re-layout";
    progress.Show(0);
    EXPECT_GT(window->RelayoutCount(), relayouts);

    EXPECT_TRUE(progress.BringToFront()) << "a minimised window comes back";
    EXPECT_FALSE(window->isMinimized());
    progress.Hide();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(progress.BringToFront());
}

TEST(ProgressWindowTest, TheWindowFitsEveryLineOfItsWrappedTexts)
{
    ProgressRunMode mode;
    Desktop::CProgressWindow progress([&] { return mode; }, [] {});
    progress.SetUser(
        Account(QStringLiteral("Ann Example With A Rather Long Name That Needs Several Lines To Show"), QString()));
    progress.Show(1);
    Desktop::CProgressPromoDlg* window = progress.Window();
    ASSERT_TRUE(window);
    window->showNormal();
    for (int i = 0; i < 4; ++i) {
        for (int id : { 1092, 1093, 1094 }) {
            auto* label = Look::FindControl<QLabel>(window, id);
            ASSERT_TRUE(label);
            if (label->isHidden())
                continue;
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "control " << id << ", promo " << i;
        }
        window->NextPromo();
    }
}

TEST(ProgressWindowTest, TheProgressBarFollowsTheEngine)
{
    Desktop::CProgressWindow progress({}, {});
    progress.SetStep(1);
    progress.SetPos(0);
    progress.SetRange(0, 4);
    progress.StepIt();
    progress.StepIt();
    auto* bar = Look::FindControl<Look::CCustomProgressCtrl>(progress.Window(), 1002);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->High(), 4);
    EXPECT_EQ(bar->Pos(), 2);
}

TEST(ProgressWindowTest, PromotionalTextsRotateWithTheirPictures)
{
    Desktop::CProgressWindow progress({}, {});
    progress.SetUser(Account(QStringLiteral("Ann"), QString()));
    progress.Show(1);
    Desktop::CProgressPromoDlg* window = progress.Window();
    EXPECT_EQ(window->PromoTimer().interval(), 20000);
    EXPECT_TRUE(window->PromoTimer().isActive());
    EXPECT_EQ(window->RefreshTimer().interval(), 60000);
    EXPECT_TRUE(window->RefreshTimer().isActive());
    ASSERT_EQ(window->PromoCount(), 3);

    auto* text = Look::FindControl<QLabel>(window, 1093);
    auto* picture = Look::FindControl<QLabel>(window, 1138);
    QStringList seen;
    QList<qint64> pictures;
    for (int i = 0; i < 4; ++i) {
        seen << text->text();
        pictures << picture->pixmap().cacheKey();
        EXPECT_FALSE(text->text().isEmpty());
        EXPECT_FALSE(text->text().contains(QLatin1Char('['))) << "placeholders filled in";
        EXPECT_FALSE(picture->pixmap().isNull());
        window->NextPromo(); // what the 20-second timer does
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_EQ(seen[3], seen[0]) << "after the third the first comes again";
    EXPECT_NE(pictures[0], pictures[1]);
}

TEST(ProgressWindowTest, TheRefreshTimerFollowsARunThatChangedKind)
{
    ProgressRunMode mode { false, false, true };
    Desktop::CProgressWindow progress([&] { return mode; }, [] {});
    progress.SetUser(Account(QStringLiteral("Ann"), QString()));
    progress.Show(0);
    EXPECT_TRUE(progress.Window()->Text().startsWith(QStringLiteral("Reviewing")));
    mode.unattended = true;
    progress.Window()->RefreshText(); // what the 60-second timer does
    EXPECT_TRUE(progress.Window()->Text().startsWith(QStringLiteral("Performing scheduled scan")));
}

TEST(ProgressWindowTest, AbortAsksToStopAndClosingOnlyMinimises)
{
    int aborts = 0;
    Desktop::CProgressWindow progress({}, [&] { ++aborts; });
    progress.SetUser(Account(QStringLiteral("Ann"), QString()));
    progress.Show(1);
    auto* abort = Look::FindControl<QPushButton>(progress.Window(), 1201);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->text(), QStringLiteral("Abort"));
    abort->click();
    EXPECT_EQ(aborts, 1);
    progress.Window()->reject();
    EXPECT_TRUE(progress.Window()->isMinimized());
    EXPECT_EQ(aborts, 1);
}

} // namespace
