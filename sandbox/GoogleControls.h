#pragma once

#include <QString>

namespace Sandbox::Google {

class Context;

// The markup of the Google+ settings controls, drawn from the session's account. Each control
// carries its setting's name in "data-name", which is how the page script knows what to save;
// the ids, classes and roles are those the Google+ pages had, the rest generated-looking.

// A plain check box of class cls; extraAttributes (markup) adds ids or data attributes.
// Disabled when the account's "disabled" names the setting.
QString plainBox(const Context& context, const QString& name, const QString& extraAttributes,
    const QString& cls = QStringLiteral("Vfb"));
// A check box drawn with ARIA: a div of role "checkbox" with "aria-checked". confirmWhen is
// "on", "off" or empty: the change that asks for a confirmation first.
QString ariaBox(const Context& context, const QString& name, const QString& labelId, const QString& confirmWhen = {});
// A privacy pop-up selector's button (class "d-k-l d-y-r-c g-h-f-ck b-qb") showing the value's
// option text; the page script builds its list of five options when it is clicked.
QString privacySelector(const Context& context, const QString& name);
// A labelled line holding a control.
QString controlLine(const QString& control, const QString& label, const QString& labelId = {});

} // namespace Sandbox::Google
