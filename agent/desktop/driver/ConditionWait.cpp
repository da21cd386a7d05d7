/*
 * Each wait is a heap object made by Start. It checks its condition at once, then after each
 * display-related event seen by an application-wide event filter, and every kRecheckMs on a
 * repeating timer. A single-shot limit timer ends the wait. Finish runs only once, on success or
 * at the limit: it removes the filter, stops both timers, calls done and schedules deletion.
 */
#include "agent/desktop/driver/ConditionWait.h"

#include <QCoreApplication>
#include <QEvent>

namespace Driver {

namespace {

// Changes that send no event are caught by this period.
constexpr int kRecheckMs = 100;

bool ChangesWhatIsShown(QEvent::Type type)
{
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::WindowActivate:
    case QEvent::WindowTitleChange:
    case QEvent::ChildAdded:
        return true;
    default:
        return false;
    }
}

} // namespace

void CConditionWait::Start(std::function<bool()> condition, int timeoutMs, std::function<void(bool)> done)
{
    auto* wait = new CConditionWait(std::move(condition), timeoutMs, std::move(done));
    // If the condition already holds, done(true) runs inside Start, before it returns; the
    // deletion is still deferred.
    wait->Check();
}

CConditionWait::CConditionWait(std::function<bool()> condition, int timeoutMs, std::function<void(bool)> done)
    : m_condition(std::move(condition))
    , m_done(std::move(done))
{
    qApp->installEventFilter(this);
    m_recheck.setInterval(kRecheckMs);
    connect(&m_recheck, &QTimer::timeout, this, &CConditionWait::Check);
    m_recheck.start();
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { Finish(false); });
    // A negative timeout becomes 0, a limit that fires on the event loop's next pass unless the
    // first check succeeded.
    m_limit.start(std::max(0, timeoutMs));
}

bool CConditionWait::eventFilter(QObject* watched, QEvent* event)
{
    // The check runs after the event has been handled, when the widget shows what it changed.
    if (!m_checkQueued && !m_finished && ChangesWhatIsShown(event->type())) {
        // The flag folds a burst of events into a single queued check until that check runs.
        m_checkQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_checkQueued = false;
                Check();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void CConditionWait::Check()
{
    if (!m_finished && m_condition())
        Finish(true);
}

void CConditionWait::Finish(bool ok)
{
    if (m_finished)
        return;
    m_finished = true;
    qApp->removeEventFilter(this);
    m_recheck.stop();
    m_limit.stop();
    m_done(ok);
    deleteLater();
}

} // namespace Driver
