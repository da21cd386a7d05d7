#pragma once

// The setup program's texts and the tokens they carry. Every window's own text and its
// children's pass through ReplaceSetupTokens when the window is set up; message texts are
// shown as they are.

#include <QString>

class QWidget;

namespace Setup {

namespace Text {
inline const char* const kTitle = "[PRODUCTNAME] Setup"; // also every message box's caption
inline const char* const kUninstalled = "[PRODUCTNAME] has been successfully uninstalled.";
inline const char* const kUninstalling = "The [PRODUCTNAME] is currently being uninstalled.";
inline const char* const kConfirmAbort = "Are you sure you want to abort this installation?";
inline const char* const kWrongPassword = "Wrong password!";
inline const char* const kCannotStartThread = "Can't create installation thread";
inline const char* const kUnknownError = "Unknown error";
} // namespace Text

// "[PRODUCTNAME]" -> "Vantorel Lumiveil", "[BRANDNAME]" -> "Vantorel", "[ENJOYPRODUCTNAME]" ->
// "Lumiveil", "[SEARCHNAME]" -> the search offer's name; all occurrences, in one pass.
QString ReplaceSetupTokens(const QString& text);

// Replaces the tokens in the widget's title and in the texts of it and all its descendants.
void ReplaceSetupTokens(QWidget* widget);

// The window title and message-box caption, tokens replaced.
QString SetupTitle();

// The text of a failed removal's result code: code 1 "Can't open product registry key"; any
// other non-zero code "Unknown error". Empty for 0.
QString RemovalErrorText(int code);

// Makes the language of a code such as "de-DE" the program's locale ("EN", "IT", "PT", "DE",
// "ES", "FR", "JP", "CN"/"CNT", "CNS", "AR", "EL", "HE", "NL", "RU", before the first "-",
// any case). An unknown or empty code changes nothing. Returns whether it changed it.
bool ApplyLanguageCode(const QString& code);

} // namespace Setup
