#include "AdminDialogScript.h"

#include "agent/editor/look/ControlIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace AdminTest {

CDialogScript::CDialogScript()
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

CDialogScript::~CDialogScript()
{
    m_timer.stop();
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " scripted windows never opened";
}

void CDialogScript::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (m_stepPending || !modal || !modal->isVisible() || m_steps.empty())
        return;
    if (m_steps.front().accepts && !m_steps.front().accepts(modal))
        return;
    // The step runs from a timer of its own: a step that opens another window waits inside it,
    // and this poll must go on answering there (a timer never fires inside its own handler).
    Step step = std::move(m_steps.front().step);
    m_steps.pop_front();
    ++m_answered;
    m_stepPending = true;
    QPointer<QWidget> window = modal;
    QTimer::singleShot(0, &m_timer, [this, step = std::move(step), window] {
        m_stepPending = false;
        if (window)
            step(window);
        else
            ADD_FAILURE() << "the window went away before its step";
    });
}

void Type(QWidget* dialog, int id, const QString& text)
{
    auto* box = Look::FindControl<QLineEdit>(dialog, id);
    ASSERT_NE(box, nullptr) << "no edit " << id;
    box->clear();
    QTest::keyClicks(box, text);
}

void Click(QWidget* dialog, int id)
{
    auto* button = Look::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

} // namespace AdminTest
