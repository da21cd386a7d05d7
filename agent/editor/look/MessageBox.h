#pragma once

// The agent's message boxes: application-modal, captioned with the product name, with the
// product's look. Tests answer them in advance (SetNextAnswer), the way Qt programs script
// QMessageBox, so no test waits for a box nobody will click.

#include <QString>

class QWidget;

namespace Look {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo };
// The answers, with the Win32 values the callers compare with.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Shows text ("[PRODUCTNAME]" and "[ORGNAME]" already replaced by the caller) and returns
// the answer.
int ShowMessageBox(QWidget* parent, const QString& text, BoxIcon icon, BoxButtons buttons = BoxButtons::Ok);

// Test seam: the next boxes are not shown; each takes the next queued answer and its text is
// recorded. Clear with ClearScriptedAnswers.
void SetNextAnswer(int answer);
void ClearScriptedAnswers();
// The texts of the boxes answered from the script, oldest first.
QStringList ScriptedBoxTexts();

} // namespace Look
