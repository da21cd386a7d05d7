#pragma once

// Element access in policy documents. Paths are walked child by child (never through a query
// language), so a name only ever selects an element of exactly that name.

#include <QString>

#include <pugixml.hpp>

#include <string>

namespace Settings::PolicyXml {

std::string ToUtf8(const QString& text);
QString FromUtf8(const char* text);

// The text of the element "/Policy/<section>/<name>": all of its character data, trimmed.
// False when the element is missing or its text is empty.
bool ReadElementText(const pugi::xml_document& document, const QString& section, const QString& name, QString* text);

// Appends an element <name>text</name> to "/Policy/<section>". False when the section is
// missing or the name could not be written as an element name.
bool AppendElement(pugi::xml_document& document, const QString& section, const QString& name, const QString& text);

// Whether name may stand as an element name in a document that will be read again
// (the XML Name production without namespace colons).
bool IsValidElementName(const QString& name);

} // namespace Settings::PolicyXml
