#pragma once

#include "sandbox/FacebookModel.h"

#include <QJsonArray>
#include <QString>

#include <optional>

namespace Sandbox::Facebook {

class Context;

// One row of a settings list: the link that names the section (its parent is the section)
// and, when the section is open, its editor with the close control.
struct SectionRow {
    QString key;
    QString tab;
    QString title;
    QString summary;
    QString ajaxify;
    QString editor; // markup of the open editor; empty for a closed row
};
QString sectionRow(const SectionRow& row);
QString sectionList(const QString& heading, const QString& rows);

// The section's close control.
QString closeControl();

// The audience control of a section as the account's state says: the selector (with its
// toggle, without its menu, which loads when first opened) or the popover combo.
QString audienceControl(Context& context, const QString& key);

// What a closed row shows for an audience setting.
QString audienceSummary(const Context& context, const AudienceSetting& setting);

// The toggle's "aria-label", or nothing when the toggle carries none.
std::optional<QString> audienceAriaLabel(const Context& context, const AudienceSetting& setting);

// The menu entries of a section: [{key, label, checked}].
QJsonArray audienceMenuItems(const Context& context, const QString& key);

// A selector showing value, whose state the caller keeps (not one of the audience sections):
// the same markup, with the value's label on the toggle.
QString audienceSelectorMarkup(const Context& context, const QString& section, const QString& value);

// The opened editor of an audience section (the control and the close control).
QString audienceEditor(Context& context, const AudienceSectionDef& def);

} // namespace Sandbox::Facebook
