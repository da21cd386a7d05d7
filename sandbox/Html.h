#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace Sandbox::Html {

// Text for element content and for attribute values in double quotes.
QString escape(const QString& text);

// Replaces every "{{name}}" in page by its value. Values are inserted as they are: escape
// them first unless they are markup.
QString fill(QString page, std::initializer_list<std::pair<const char*, QString>> values);

// A text for inclusion in a script as a JSON string literal (with its quotes).
QString jsString(const QString& text);

} // namespace Sandbox::Html
