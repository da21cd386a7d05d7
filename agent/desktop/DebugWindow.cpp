/*
 * A debug window that pulls a snapshot of the run controller through the given callback, once a
 * second while it is shown. It also lists the action results pushed to it through AddResult.
 * DebugModeTick shows or hides it according to the debug-mode flag. Closing it writes DebugMode =
 * 0 under the current user's product key, stops the timer and hides the window.
 */
#include "agent/desktop/DebugWindow.h"

#include "agent/app/Commands.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/look/ControlIds.h"

#include "common/Branding.h"
#include "common/ProfileKeys.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Desktop {

bool SwitchDebugModeOff()
{
    Platform::CRegKey key;
    // Any result other than ERROR_SUCCESS returns false before anything is written.
    if (key.Create(Platform::HKEY_CURRENT_USER, ProfileKeys::ProductKey(),
            Platform::KEY_READ | Platform::KEY_WRITE | ProfileKeys::kViewFlag)
        != Platform::ERROR_SUCCESS)
        return false;
    return key.SetDWORDValue(QStringLiteral("DebugMode"), 0) == Platform::ERROR_SUCCESS;
}

CDebugWindow::CDebugWindow(std::function<RunControllerSnapshot()> snapshot, QWidget* parent)
    : Look::CCustomDlg(parent, true)
    , m_snapshot(std::move(snapshot))
{
    setObjectName(QStringLiteral("debugWindow"));
    setWindowTitle(QStringLiteral("[PRODUCTNAME]"));
    auto* layout = new QVBoxLayout(Body());

    auto* menuButton = new QToolButton(Body());
    menuButton->setText(QStringLiteral("Menu"));
    menuButton->setObjectName(QStringLiteral("windowMenu"));
    menuButton->setAccessibleName(QStringLiteral("Menu"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    QAction* about = menu->addAction(QStringLiteral("&About [PRODUCTNAME]..."));
    about->setObjectName(QStringLiteral("c%1").arg(App::kCmdAbout));
    connect(about, &QAction::triggered, this, [this] { Editor::ShowAboutBox(this); });
    menuButton->setMenu(menu);
    layout->addWidget(menuButton, 0, Qt::AlignLeft);

    layout->addWidget(new QLabel(QStringLiteral("Hidden automatic update window"), Body()));
    layout->addWidget(new QLabel(QStringLiteral("Job queue:"), Body()));
    m_queue = new QListWidget(Body());
    m_queue->setObjectName(QStringLiteral("jobQueue"));
    m_queue->setAccessibleName(QStringLiteral("Job queue"));
    layout->addWidget(m_queue);
    m_current = new QLabel(Body());
    m_current->setObjectName(QStringLiteral("currentAction"));
    layout->addWidget(m_current);
    layout->addWidget(new QLabel(QStringLiteral("Recent action results:"), Body()));
    m_results = new QListWidget(Body());
    m_results->setObjectName(QStringLiteral("actionResults"));
    m_results->setAccessibleName(QStringLiteral("Recent action results"));
    layout->addWidget(m_results);

    FinishSetup(QString());
    // FinishSetup fills the window's texts; the menu is no child widget's text.
    about->setText(ReplaceBrandPlaceholders(about->text()));

    // The timer is only set up here. DebugModeTick starts it when the window appears and stops it
    // when the window hides, so no refresh runs while the window is hidden.
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CDebugWindow::Refresh);
}

void CDebugWindow::DebugModeTick(bool on)
{
    // Only a change acts. Turning on while hidden refreshes before showing, so the first view
    // already has current data, then starts the timer. Turning on while shown, or off while
    // hidden, does nothing.
    if (on && isHidden()) {
        Refresh();
        show();
        m_refresh.start();
    } else if (!on && !isHidden()) {
        m_refresh.stop();
        hide();
    }
}

void CDebugWindow::AddResult(const App::ActionResult& result)
{
    // A success with review gives "name: read", a success without review gives "name: applied",
    // and a failure gives "name: failed". A non-empty reason adds " (reason)" at the end.
    QString line = QStringLiteral("%1: %2").arg(result.name,
        result.succeeded ? (result.review ? QStringLiteral("read") : QStringLiteral("applied"))
                         : QStringLiteral("failed"));
    if (!result.reason.isEmpty())
        line += QStringLiteral(" (%1)").arg(result.reason);
    // The newest line goes on top. Once there are more than kKeptResults (50) lines, the oldest
    // lines at the bottom are taken out and deleted, because takeItem hands ownership to the
    // caller.
    m_results->insertItem(0, line);
    while (m_results->count() > kKeptResults)
        delete m_results->takeItem(m_results->count() - 1);
}

void CDebugWindow::Refresh()
{
    // Without a callback the snapshot is empty: no queue lines, and "(none)" as the current
    // action.
    const RunControllerSnapshot snapshot = m_snapshot ? m_snapshot() : RunControllerSnapshot();
    // The list is rebuilt from scratch on every refresh, so a selection in it does not survive the
    // next tick.
    m_queue->clear();
    m_queue->addItems(snapshot.queue);
    m_current->setText(QStringLiteral("Current action: %1")
                           .arg(snapshot.currentAction.isEmpty() ? QStringLiteral("(none)") : snapshot.currentAction));
}

QString CDebugWindow::CurrentActionText() const
{
    return m_current->text();
}

void CDebugWindow::reject()
{
    // The result of the registry write is not checked: the window stops refreshing and hides even
    // when DebugMode could not be set to 0.
    SwitchDebugModeOff();
    m_refresh.stop();
    hide();
}

} // namespace Desktop
