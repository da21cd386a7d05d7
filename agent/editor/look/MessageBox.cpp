/*
 * Shows message boxes, or answers them from a queue of scripted answers and records their texts.
 */
#include "agent/editor/look/MessageBox.h"

#include "agent/editor/look/MessageBoxDlg.h"

#include <QQueue>
#include <QStringList>

namespace Look {

namespace {

QQueue<int>& Script()
{
    static QQueue<int> answers;
    return answers;
}

QStringList& ScriptTexts()
{
    static QStringList texts;
    return texts;
}

} // namespace

int ShowMessageBox(QWidget* parent, const QString& text, BoxIcon icon, BoxButtons buttons)
{
    // While answers are queued, no box is shown: each call records its text and takes the oldest
    // answer, in order.
    if (!Script().isEmpty()) {
        ScriptTexts() << text;
        return Script().dequeue();
    }
    CMessageBoxDlg box(parent, text, icon, buttons);
    return box.exec();
}

void SetNextAnswer(int answer)
{
    Script().enqueue(answer);
}

void ClearScriptedAnswers()
{
    // Clears both the queued answers and the recorded texts.
    Script().clear();
    ScriptTexts().clear();
}

QStringList ScriptedBoxTexts()
{
    return ScriptTexts();
}

} // namespace Look
