// The notifications list: which reports it lists and in which order, what happens to expired
// and mail reports, and what Open, Delete, "Mark All As Read" and "Clear All" do to the files and
// to the notification-area icon. The last test opens the list as the icon's "Notifications..."
// command does in the desktop program.

#include "DesktopTestSupport.h"

#include "agent/desktop/DesktopPrompts.h"
#include "agent/desktop/DesktopShell.h"
#include "agent/desktop/NotificationsDlg.h"
#include "agent/desktop/QtTrayPresenter.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentIds.h"
#include "agent/app/AppInterfaces.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/reports/HtmlReport.h"
#include "agent/reports/ReportFiles.h"
#include "agent/reports/ReportListing.h"

#include "common/Admin.h"
#include "common/HelpLinks.h"
#include "platform/com/ClassFactory.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Desktop::CNotificationListBox;
using Desktop::CNotificationsDlg;
using DesktopTest::Pump;

// The dialog gets this fixed "today" through the host, so report ages and expiry do not depend on
// the clock the test runs on.
const QDate kToday(2026, 3, 15);

// A saved report as the report writer leaves it (UTF-16, with its header and time elements),
// last written daysAgo days before kToday.
void WriteReport(const QString& folder, const QString& name, int daysAgo, const QString& header = QStringLiteral("H"))
{
    // The list reads the header and time elements back as an item's header and time. The time text
    // includes the file name, so each case can check its own item.
    const QString text = QStringLiteral("<html><body><div id=\"header\">%1</div><div id=\"time\">T %2</div>"
                                        "</body></html>")
                             .arg(header, name);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is encoded the way the report writer encodes it, so the dialog parses it as it
    // would a real report.
    file.write(Reports::EncodeUtf16(text));
    // Written out first: a flush at close would stamp the file with the present time.
    ASSERT_TRUE(file.flush());
    // The file is stamped at noon of the day daysAgo before kToday. For example, daysAgo 31 puts
    // it one day past the 30-day case that the table still lists.
    ASSERT_TRUE(file.setFileTime(QDateTime(kToday.addDays(-daysAgo), QTime(12, 0)), QFileDevice::FileModificationTime));
}

bool Exists(const QString& folder, const QString& name)
{
    return QFile::exists(QDir(folder).filePath(name));
}

// Returns the file names in the list's own order, which the ordering test compares against.
QStringList ListedNames(const CNotificationListBox* list)
{
    QStringList names;
    for (const Desktop::NotificationItem& item : list->Items())
        names << QFileInfo(item.path).fileName();
    return names;
}

// Stands in for the browser: it records every URL and reports success, so a test can check which
// file path was handed out, and when.
class CRecordingOpener final : public IUrlOpener {
public:
    bool OpenUrl(const QString& url) override
    {
        opened << url;
        return true;
    }
    QStringList opened;
};

// Each fixture owns a fresh temporary reports folder and wires the host to that folder, to kToday
// and to the recording opener.
struct DialogFixture {
    DialogFixture()
    {
        host.folder = folder.path();
        host.today = [] { return kToday; };
        host.urlOpener = &opener;
        // The lambda captures this, so the fixture must stay where it was built. On each call it
        // counts the refresh and recomputes, as of kToday, whether unread reports remain on disk.
        // This is how the tests see what the icon would show.
        host.refreshIcon = [this] {
            ++refreshes;
            unreadShown = Reports::HasUnreadReports(folder.path(), kToday);
        };
    }
    QTemporaryDir folder;
    CRecordingOpener opener;
    Desktop::NotificationsHost host;
    int refreshes = 0;
    bool unreadShown = false;
};

// Saved as <build>/screenshots/agent-desktop/<name>.png, for a person to look at.
void SaveScreenshot(QWidget* window, const QString& name)
{
    // The folder sits next to the build's bin directory and is created if missing. The picture is
    // only saved and never compared.
    const QString folder
        = QDir(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/../screenshots/agent-desktop"))
              .absolutePath();
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QPushButton* Button(QWidget* dialog, int id)
{
    return Look::FindControl<QPushButton>(dialog, id);
}

// Each case gets a fresh fixture holding one file, so the list has either one item or none. The
// 30-day report is listed and kept, while the 31-day and 40-day ones are neither listed nor left
// on disk. The mail report is not listed but stays on disk, and the read marker counts in lower
// case too.
TEST(NotificationsDlgTest, TheListShowsReadAndUnreadReportsAndDropsMailAndExpiredOnes)
{
    const struct {
        const char* label;
        const char* name;
        int daysAgo;
        bool listed;
        bool read;
        bool keptOnDisk;
    } cases[] = {
        { "an unread report of today", "2026-03-15-03-00-00.htm", 0, true, false, true },
        { "a read report", "2026-03-14-03-00-00-[READ].htm", 1, true, true, true },
        { "read, lower case", "2026-03-13-03-00-00-[read].htm", 2, true, true, true },
        { "a mail report", "2026-03-15-04-00-00-[EMAIL].htm", 0, false, false, true },
        { "unread, written 30 days before today", "2026-02-13-03-00-00.htm", 30, true, false, true },
        { "unread, written 31 days before today", "2026-02-12-03-00-00.htm", 31, false, false, false },
        { "read, written 40 days before today", "2026-02-03-03-00-00-[READ].htm", 40, false, false, false },
    };
    for (const auto& c : cases) {
        DialogFixture f;
        const QString name = QString::fromLatin1(c.name);
        WriteReport(f.folder.path(), name, c.daysAgo, QStringLiteral("Header of ") + name);
        CNotificationsDlg dialog(f.host);
        const QList<Desktop::NotificationItem>& items = dialog.ListBox()->Items();
        // This is an assertion so that items[0] is never read when the count is wrong; a failure
        // ends the whole test.
        ASSERT_EQ(items.size(), c.listed ? 1 : 0) << c.label;
        EXPECT_EQ(Exists(f.folder.path(), name), c.keptOnDisk) << c.label;
        if (c.listed) {
            EXPECT_EQ(items[0].read, c.read) << c.label;
            EXPECT_EQ(items[0].header, QStringLiteral("Header of ") + name) << c.label;
            EXPECT_EQ(items[0].time, QStringLiteral("T ") + name) << c.label;
        }
        // Clear All is enabled whenever there is an item. Mark All As Read is enabled only when an
        // unread item is listed.
        EXPECT_EQ(Button(&dialog, CNotificationsDlg::kIdClearAll)->isEnabled(), c.listed) << c.label;
        EXPECT_EQ(Button(&dialog, CNotificationsDlg::kIdMarkAllRead)->isEnabled(), c.listed && !c.read) << c.label;
        // The count starts at zero in each fresh fixture, so exactly one refresh comes from
        // filling the list in the constructor.
        EXPECT_EQ(f.refreshes, 1) << c.label << ": the icon is told once the list is filled";
    }
}

TEST(NotificationsDlgTest, NewestReportsComeFirst)
{
    DialogFixture f;
    // Every file gets the same age, so only the names decide the order. The mail report is left
    // out. Of the two with the same time, the "_2" copy is expected before the "-[READ]" one.
    for (const char* name : { "2026-03-10-08-00-00.htm", "2026-03-12-09-30-00-[READ].htm", "2026-03-12-09-30-00_2.htm",
             "2026-03-14-23-59-59.htm", "2026-03-11-00-00-00-[EMAIL].htm" })
        WriteReport(f.folder.path(), QString::fromLatin1(name), 1);
    CNotificationsDlg dialog(f.host);
    EXPECT_EQ(ListedNames(dialog.ListBox()),
        (QStringList { QStringLiteral("2026-03-14-23-59-59.htm"), QStringLiteral("2026-03-12-09-30-00_2.htm"),
            QStringLiteral("2026-03-12-09-30-00-[READ].htm"), QStringLiteral("2026-03-10-08-00-00.htm") }));
}

TEST(NotificationsDlgTest, OpenMarksTheReportReadBeforeTheBrowserGetsIt)
{
    DialogFixture f;
    WriteReport(f.folder.path(), QStringLiteral("2026-03-14-03-00-00.htm"), 1);
    WriteReport(f.folder.path(), QStringLiteral("2026-03-15-03-00-00.htm"), 0);
    CNotificationsDlg dialog(f.host);
    // Both reports are unread, so the refresh done by the constructor already reports unread.
    EXPECT_TRUE(f.unreadShown);

    // The current item is drawn on the lightened highlight, the other on the window colour.
    QListWidget* view = dialog.ListBox();
    // The dialog is shown at a fixed size with row 0 current. Pump lets it paint before the
    // viewport is grabbed.
    dialog.resize(380, 300);
    dialog.show();
    view->setCurrentRow(0);
    Pump();
    const QImage picture = view->viewport()->grab().toImage();
    const QPoint inFirst = view->visualItemRect(view->item(0)).topLeft() + QPoint(1, 1);
    const QPoint inSecond = view->visualItemRect(view->item(1)).topLeft() + QPoint(1, 1);
    // The grabbed image is in device pixels, so the logical point one pixel inside each item's
    // corner is scaled by the image's ratio.
    EXPECT_EQ(QColor(picture.pixel(inFirst * picture.devicePixelRatio())),
        CNotificationListBox::SelectedBackground(view->palette().color(QPalette::Highlight)));
    EXPECT_EQ(QColor(picture.pixel(inSecond * picture.devicePixelRatio())), view->palette().color(QPalette::Base));
    SaveScreenshot(&dialog, QStringLiteral("notifications"));

    // "Open" of the context menu on the newest one.
    std::unique_ptr<QMenu> menu(dialog.ListBox()->CreateContextMenu(0));
    EXPECT_EQ(menu->objectName(), QStringLiteral("c136"));
    // Actions are found by object name and also checked by their visible text.
    auto* open = menu->findChild<QAction*>(QStringLiteral("c32802"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    open->trigger();

    // The file was renamed with the -[READ] suffix, and the URL points to the new name, so the
    // rename happens before the opener is called.
    const QString readName = QStringLiteral("2026-03-15-03-00-00-[READ].htm");
    EXPECT_TRUE(Exists(f.folder.path(), readName));
    EXPECT_FALSE(Exists(f.folder.path(), QStringLiteral("2026-03-15-03-00-00.htm")));
    ASSERT_EQ(f.opener.opened.size(), 1);
    EXPECT_EQ(QUrl(f.opener.opened[0]).toLocalFile(), QDir(f.folder.path()).filePath(readName));
    EXPECT_TRUE(dialog.ListBox()->Items()[0].read);
    EXPECT_TRUE(f.unreadShown) << "the other report is still unread";
    EXPECT_TRUE(Button(&dialog, CNotificationsDlg::kIdMarkAllRead)->isEnabled());

    // A double-click opens the other one; then nothing is unread.
    QListWidget* list = dialog.ListBox();
    // The signal is emitted directly instead of simulating a mouse double-click. Row 1 is the
    // older report.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(f.opener.opened.size(), 2);
    EXPECT_TRUE(Exists(f.folder.path(), QStringLiteral("2026-03-14-03-00-00-[READ].htm")));
    EXPECT_FALSE(f.unreadShown) << "the icon went back to normal";
    EXPECT_FALSE(Button(&dialog, CNotificationsDlg::kIdMarkAllRead)->isEnabled());

    // Opening a read report again renames nothing.
    open->trigger();
    EXPECT_EQ(f.opener.opened.size(), 3);
    EXPECT_EQ(QUrl(f.opener.opened[2]).toLocalFile(), QDir(f.folder.path()).filePath(readName));
}

TEST(NotificationsDlgTest, DeleteMarkAllAndClearAllChangeTheFilesAndTheIcon)
{
    DialogFixture f;
    const QStringList names { QStringLiteral("2026-03-12-03-00-00.htm"), QStringLiteral("2026-03-13-03-00-00.htm"),
        QStringLiteral("2026-03-14-03-00-00.htm") };
    for (const QString& name : names)
        WriteReport(f.folder.path(), name, 1);
    // The mail report is never listed, which lets the Clear All check show that files outside the
    // list survive.
    WriteReport(f.folder.path(), QStringLiteral("2026-03-14-04-00-00-[EMAIL].htm"), 1);
    CNotificationsDlg dialog(f.host);
    ASSERT_EQ(dialog.ListBox()->Items().size(), 3);

    // "Delete" on the newest.
    std::unique_ptr<QMenu> menu(dialog.ListBox()->CreateContextMenu(0));
    auto* remove = menu->findChild<QAction*>(QStringLiteral("c32803"));
    ASSERT_TRUE(remove);
    // Refreshes are counted from here, so only the one caused by Delete is measured.
    const int before = f.refreshes;
    remove->trigger();
    EXPECT_FALSE(Exists(f.folder.path(), names[2]));
    EXPECT_EQ(dialog.ListBox()->count(), 2);
    EXPECT_EQ(f.refreshes, before + 1);

    // Both remaining unread reports are renamed to read.
    Button(&dialog, CNotificationsDlg::kIdMarkAllRead)->click();
    EXPECT_TRUE(Exists(f.folder.path(), QStringLiteral("2026-03-12-03-00-00-[READ].htm")));
    EXPECT_TRUE(Exists(f.folder.path(), QStringLiteral("2026-03-13-03-00-00-[READ].htm")));
    EXPECT_FALSE(f.unreadShown) << "after Mark All As Read the icon is normal";
    EXPECT_FALSE(Button(&dialog, CNotificationsDlg::kIdMarkAllRead)->isEnabled());
    EXPECT_TRUE(Button(&dialog, CNotificationsDlg::kIdClearAll)->isEnabled());

    // Clear All deletes every listed file and leaves the rest of the folder alone.
    Button(&dialog, CNotificationsDlg::kIdClearAll)->click();
    EXPECT_EQ(dialog.ListBox()->count(), 0);
    EXPECT_EQ(QDir(f.folder.path()).entryList({ QStringLiteral("*.htm") }, QDir::Files),
        QStringList { QStringLiteral("2026-03-14-04-00-00-[EMAIL].htm") })
        << "only the mail report, never listed, stays";
    EXPECT_FALSE(Button(&dialog, CNotificationsDlg::kIdClearAll)->isEnabled());
}

TEST(NotificationsDlgTest, TheCurrentItemIsDrawnOnTheLightenedHighlight)
{
    // Each case pairs a highlight colour with the background expected for the current item. Every
    // channel moves toward 255, so black becomes (216,216,216) and white stays white.
    const struct {
        QColor highlight;
        QColor expected;
    } cases[] = {
        { QColor(0, 0, 0), QColor(216, 216, 216) },
        { QColor(255, 255, 255), QColor(255, 255, 255) },
        { QColor(51, 153, 255), QColor(224, 239, 255) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CNotificationListBox::SelectedBackground(c.highlight), c.expected)
            << c.highlight.name().toStdString();
}

// The desktop program's wiring: "Notifications..." from the icon opens the list of this user's
// reports folder; marking all read there switches the icon back.
class NotificationsWiringTest : public ::testing::Test {
protected:
    // CAgent::Instance is shared by every test, so each test starts from a reset registry, the
    // application set and no saved account.
    NotificationsWiringTest()
    {
        Platform::RegistryResetForTesting();
        App::CAgent& agent = App::CAgent::Instance();
        agent.Application() = CFacebookApp();
        agent.SettingsObject().ClearAccount();
        agent.SettingsObject().m_orgName.clear();
    }
    // The COM object is released first. Then the options the agent kept from its creation and the
    // registry are cleared for the next test.
    ~NotificationsWiringTest() override
    {
        m_app.Reset();
        App::CAgent::Instance().SetObjectOptions({});
        Platform::RegistryResetForTesting();
    }

    LumiveilTest::TestEnvironment m_env;
    Platform::Com::ComPtr<App::IVTRSocialPrivacyApp> m_app;
};

TEST_F(NotificationsWiringTest, NotificationsFromTheIconListsTheReportsAndClearsTheUnreadMark)
{
    using namespace Platform::Com;
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    // An administrator profile without a password: the command's check lets everybody in.
    CAdmin admin;
    admin.m_email = QStringLiteral("admin@example.org");
    ASSERT_TRUE(admin.Save());
    // The environment's real reports folder is used with the current date, because here the agent
    // supplies its own "today". The names are yesterday at 3:00 and today at midnight, so today's
    // comes first in the list.
    const QString folder = Platform::ReportsFolder();
    const QDate today = QDate::currentDate();
    const QString first = Reports::ReportFileName(QDateTime(today.addDays(-1), QTime(3, 0)), QStringLiteral(".htm"));
    const QString second = Reports::ReportFileName(QDateTime(today, QTime(0, 0)), QStringLiteral(".htm"));
    for (const QString& name : { first, second }) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Reports::EncodeUtf16(QStringLiteral("<html><body><p id=\"header\">Reviewing</p><p id=\"time\">%1</p>"
                                                       "</body></html>")
                                            .arg(name)));
    }

    // This is the same route the library's class object takes in the desktop program.
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(Desktop::GetClassObject(App::CLSID_SocialPrivacyApp, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, App::IID_IVTRSocialPrivacyApp, m_app.ReceiveVoid()), S_OK);
    App::CAgent& agent = App::CAgent::Instance();
    auto* prompts = dynamic_cast<Desktop::CDesktopPrompts*>(agent.ObjectOptions().prompts);
    auto* presenter = dynamic_cast<Desktop::CQtTrayPresenter*>(agent.ObjectOptions().trayPresenter);
    ASSERT_TRUE(prompts && presenter);
    CRecordingOpener opener;
    // With the recording opener in place, Open hands over the URL without starting a browser.
    prompts->SetUrlOpener(&opener);
    ASSERT_EQ(m_app->EnableTrayIcon(VARIANT_TRUE), S_OK);
    ASSERT_EQ(m_app->EnableTrayMenu(VARIANT_TRUE), S_OK);
    // Unread reports already exist, so the icon shows them before the list is opened.
    EXPECT_TRUE(presenter->ShowsUnread());

    QStringList listed;
    bool unreadWhileOpen = true;
    bool modalHeld = false;
    QTimer closer;
    closer.setInterval(0);
    // A zero-interval timer polls for the modal window, whether it fires inside Execute's own loop
    // or in the Pump rounds that follow. It inspects the list while the list is still open.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        closer.stop();
        auto* dialog = qobject_cast<CNotificationsDlg*>(modal);
        // Any other window is recorded as a failure and closed, so the test does not hang.
        if (!dialog) {
            ADD_FAILURE() << "another window opened: " << modal->metaObject()->className();
            modal->close();
            return;
        }
        modalHeld = agent.MainDlg()->HasModalWindow();
        listed = ListedNames(dialog->ListBox());
        // Row 1 holds the older report (first), which is why the expected URL is first's read
        // name.
        dialog->OpenItem(1);
        Button(dialog, CNotificationsDlg::kIdMarkAllRead)->click();
        // The icon is read before reject, so this shows the state while the list is still open.
        unreadWhileOpen = presenter->ShowsUnread();
        dialog->reject();
    });
    closer.start();

    ASSERT_EQ(m_app->Execute(2), S_OK); // "Notifications...", as the icon's command
    // At most 50 rounds of Pump, each making five processEvents calls.
    for (int i = 0; i < 50 && closer.isActive(); ++i)
        Pump();
    ASSERT_FALSE(closer.isActive()) << "the notifications list opened";
    EXPECT_EQ(listed, (QStringList { second, first }));
    EXPECT_TRUE(modalHeld) << "the run controller holds the list as its modal window";
    ASSERT_EQ(opener.opened.size(), 1);
    // The expected path is built from first's timestamp with the read suffix, which is the renamed
    // report the opener received.
    EXPECT_EQ(QUrl(opener.opened[0]).toLocalFile(),
        QDir(folder).filePath(
            Reports::ReportFileName(QDateTime(today.addDays(-1), QTime(3, 0)), QStringLiteral("-[READ].htm"))));
    EXPECT_FALSE(unreadWhileOpen) << "the icon went back to normal while the list was open";
    EXPECT_FALSE(presenter->ShowsUnread());
    EXPECT_FALSE(agent.MainDlg()->HasModalWindow());
}

} // namespace
