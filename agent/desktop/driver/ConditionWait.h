#pragma once

// Waits, in the event loop, until a condition on the windows holds: it looks again whenever a
// widget is shown, hidden, enabled or changed, and on a slow timer for changes that send no
// event (a text set by code), and gives up after a time limit. No sleeping: modal windows and
// the other clients go on while it waits.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace Driver {

class CConditionWait : public QObject {
    Q_OBJECT
public:
    // condition returns true when done; done(true) then, or done(false) after timeoutMs.
    // The object deletes itself after calling done.
    static void Start(std::function<bool()> condition, int timeoutMs, std::function<void(bool)> done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CConditionWait(std::function<bool()> condition, int timeoutMs, std::function<void(bool)> done);
    void Check();
    void Finish(bool ok);

    std::function<bool()> m_condition;
    std::function<void(bool)> m_done;
    QTimer m_recheck;
    QTimer m_limit;
    bool m_checkQueued = false;
    bool m_finished = false;
};

} // namespace Driver
