#pragma once

// Answers the modal windows a test opens, one step per window in the order they appear. Each
// step sees the window and answers it (types, clicks); a window that stays open after its step
// (a refused entry) is answered by the next step. Message boxes are answered through
// Look::SetNextAnswer and are no steps.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace AdminTest {

class CDialogScript {
public:
    using Step = std::function<void(QWidget* dialog)>;

    CDialogScript();
    ~CDialogScript();

    using Filter = std::function<bool(QWidget* window)>;

    void Add(Step step) { m_steps.push_back({ std::move(step), {} }); }
    // A step that waits until the modal window is one that accepts takes.
    void AddFor(Filter accepts, Step step) { m_steps.push_back({ std::move(step), std::move(accepts) }); }
    bool Done() const { return m_steps.empty(); }
    int Answered() const { return m_answered; }

private:
    void Poll();

    struct Entry {
        Step step;
        Filter accepts; // empty: any window
    };
    std::deque<Entry> m_steps;
    QTimer m_timer;
    bool m_stepPending = false;
    int m_answered = 0;
};

// Types text into the control with that id (emptied first).
void Type(QWidget* dialog, int id, const QString& text);
void Click(QWidget* dialog, int id);

} // namespace AdminTest
