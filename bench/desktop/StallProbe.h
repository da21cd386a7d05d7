#pragma once

// Measures how long the GUI thread's event loop goes without turning: a timer asks to fire
// every 5 ms, and every gap between two firings is kept with its time. A gap far above 5 ms is
// a stall a person sees as a frozen window. On the same ticks it notes when the desktop's
// windows reach the moments the benchmark times (see Marks).

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

class QWidget;

namespace DesktopBench {

// Moments of one run, in nanoseconds of the probe's clock; -1 until seen.
struct Marks {
    qint64 loginShown = -1; // the progress window says "Logging into ..."
    qint64 editorShown = -1; // the settings editor is visible (the review's results)
    qint64 editorOk = -1; // OK in the editor (after the pre-apply notice, when it is shown)
    qint64 updateStarted = -1; // the progress window says "Updating ..."
    qint64 readyAgain = -1; // "Settings..." is offered again: the update has ended
};

class CStallProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 5;

    CStallProbe();
    void Start();
    void Reset();
    const Marks& RunMarks() const { return m_marks; }
    // The longest gap between two firings that ended within [from, to], in milliseconds.
    double LongestGapMs(qint64 from, qint64 to) const;
    qint64 Now() const { return m_clock.nsecsElapsed(); }

private:
    void Tick();
    void Watch(qint64 now);

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = -1;
    QVector<QPair<qint64, qint64>> m_gaps; // (end of the gap, gap)
    Marks m_marks;
    QPointer<QWidget> m_watchedNoticeOk;
    QPointer<QWidget> m_watchedEditorOk;
    bool m_noticeAnswered = false;
    bool m_sawBusy = false;
};

} // namespace DesktopBench
