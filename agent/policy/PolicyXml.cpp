/*
 * Reads and appends the elements of a policy document with pugixml, walking /Policy/section/name
 * one child at a time and converting names and text between QString and UTF-8. Reading gathers all
 * character data below the element, trims it, and reports an empty result as missing. Appending
 * refuses names that fail the XML Name check, so a saved document can be parsed again.
 */
#include "agent/policy/PolicyXml.h"

#include <QList>

namespace Settings::PolicyXml {

namespace {

// Works depth-first in document order: <a>x<b>y</b>z</a> gives "xyz". Comments and processing
// instructions add nothing.
void collectText(const pugi::xml_node& node, std::string* out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out->append(child.value());
        else if (child.type() == pugi::node_element)
            collectText(child, out);
    }
}

// These are the XML NameStartChar ranges without ':', so prefixed names are refused.
bool isNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

QString FromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

bool ReadElementText(const pugi::xml_document& document, const QString& section, const QString& name, QString* text)
{
    // Calling child() on a missing node yields an empty node, so a missing Policy root or section
    // gives the same false as a missing element. Only the first element of each name is read.
    const pugi::xml_node element = document.child("Policy").child(ToUtf8(section).c_str()).child(ToUtf8(name).c_str());
    if (!element)
        return false;
    std::string collected;
    collectText(element, &collected);
    // Whitespace-only text counts as no value: <x>  </x> is reported like a missing element and
    // leaves *text unchanged.
    const QString result = QString::fromStdString(collected).trimmed();
    if (result.isEmpty())
        return false;
    *text = result;
    return true;
}

bool AppendElement(pugi::xml_document& document, const QString& section, const QString& name, const QString& text)
{
    pugi::xml_node parent = document.child("Policy").child(ToUtf8(section).c_str());
    if (!parent || !IsValidElementName(name))
        return false;
    pugi::xml_node element = parent.append_child(ToUtf8(name).c_str());
    if (!element)
        return false;
    // An empty text leaves an empty element <name/>, which ReadElementText later reads as missing.
    if (text.isEmpty())
        return true;
    // If the text cannot be set, the result is false even though the empty element has already
    // been appended.
    return element.text().set(ToUtf8(text).c_str());
}

bool IsValidElementName(const QString& name)
{
    // Checks code points, so a supplementary character is tested once and not as two surrogates.
    const QList<uint> codePoints = name.toUcs4();
    if (codePoints.isEmpty() || !isNameStartChar(codePoints.front()))
        return false;
    for (uint c : codePoints) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

} // namespace Settings::PolicyXml
