#pragma once

// The run controller's window, shown only in debug mode: the job queue, the current job and
// web action, and the latest action results, with "About [PRODUCTNAME]..." in its menu.
// Closing it switches debug mode off (DebugMode = 0) and hides it.

#include "agent/app/ActionLogAdapter.h"

#include "agent/editor/look/CustomDlg.h"

#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;
class QListWidget;

namespace Desktop {

// What the window shows of the run controller.
struct RunControllerSnapshot {
    // The queued jobs, front (current) first, as "network id (review|update[, follow-up])".
    QStringList queue;
    // The engine's current web action; empty when idle.
    QString currentAction;
};

class CDebugWindow : public Look::CCustomDlg {
    Q_OBJECT
public:
    // The run controller changes without telling; the window asks again this often while
    // it is shown.
    static constexpr int kRefreshMs = 1000;
    static constexpr int kKeptResults = 50;

    explicit CDebugWindow(std::function<RunControllerSnapshot()> snapshot, QWidget* parent = nullptr);

    // The view tick's DebugMode: shows the window when debug mode is on, hides it when off.
    void DebugModeTick(bool on);
    // An ended attempt of a web action (newest first in the list).
    void AddResult(const App::ActionResult& result);
    void Refresh();

    QListWidget* QueueList() const { return m_queue; }
    QListWidget* ResultList() const { return m_results; }
    QString CurrentActionText() const;

    // Closing switches debug mode off.
    void reject() override;

private:
    std::function<RunControllerSnapshot()> m_snapshot;
    QListWidget* m_queue = nullptr;
    QLabel* m_current = nullptr;
    QListWidget* m_results = nullptr;
    QTimer m_refresh;
};

// Writes DebugMode = 0 under the current user's product key; false when it cannot be written.
bool SwitchDebugModeOff();

} // namespace Desktop
