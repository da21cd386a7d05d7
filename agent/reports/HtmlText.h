#pragma once

// Text operations for building HTML reports from templates.

#include <QHash>
#include <QString>

namespace Reports {

// The text as HTML character data or attribute value: & < > " ' become character
// references. Every text that did not come from our own templates (labels, values, names
// and addresses read from a site or typed by a user) passes through here before it goes
// into a report, so that a page cannot put markup or script into a file the user opens in a
// browser.
QString HtmlEscape(const QString& text);

// Replaces every "%NAME%" of text whose NAME is a key of values by its value, in one pass
// from left to right: text that a value brings in is never searched again, so a value that
// happens to contain "%DETAILS%" stays as it is. Unknown "%...%" sequences stay too.
QString FillPlaceholders(const QString& text, const QHash<QString, QString>& values);

} // namespace Reports
