/*
 * Serialises a parsed XHTML tree back into HTML text. Elements are written with escaped
 * attributes, void elements close themselves, and style and script content is copied as is. Text
 * and CDATA are escaped, while comments are kept verbatim. The Impl owns the pugixml document, and
 * each lookup by id walks the whole tree and takes the first matching element in document order.
 */
#include "agent/reports/HtmlDocument.h"

#include "agent/reports/HtmlText.h"

#include <pugixml.hpp>

#include <QByteArray>

#include <cstring>

namespace Reports {

namespace {

// Elements that HTML writes without an end tag. Written as "<br/>", which every HTML parser
// reads as a single element; "<br></br>" would give two line breaks.
bool isVoidElement(const char* name)
{
    // Compared with strcmp, so only these exact lower-case names count as void elements.
    static const char* const kVoid[]
        = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr" };
    for (const char* v : kVoid) {
        if (std::strcmp(name, v) == 0)
            return true;
    }
    return false;
}

// Raw-text elements: their content is not character data in HTML, so it is written as is.
bool isRawTextElement(const char* name)
{
    return std::strcmp(name, "style") == 0 || std::strcmp(name, "script") == 0;
}

// pugixml holds the text as UTF-8 because Load hands it a UTF-8 buffer with that encoding.
QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// writeChildren and writeNode recurse through each other, so one must be declared first.
void writeNode(const pugi::xml_node& node, QString* out);

void writeChildren(const pugi::xml_node& node, QString* out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        writeNode(child, out);
}

void writeNode(const pugi::xml_node& node, QString* out)
{
    switch (node.type()) {
    case pugi::node_element: {
        const char* name = node.name();
        *out += u'<';
        *out += fromUtf8(name);
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            *out += u' ';
            *out += fromUtf8(attribute.name());
            *out += QLatin1String("=\"");
            *out += HtmlEscape(fromUtf8(attribute.value()));
            *out += u'"';
        }
        // A void element's children, if the tree has any, are not written.
        if (isVoidElement(name)) {
            *out += QLatin1String("/>");
            return;
        }
        *out += u'>';
        if (isRawTextElement(name)) {
            // Only the values of direct children are copied; element nodes have an empty value and
            // add nothing.
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                *out += fromUtf8(child.value());
        } else {
            writeChildren(node, out);
        }
        *out += QLatin1String("</");
        *out += fromUtf8(name);
        *out += u'>';
        return;
    }
    case pugi::node_pcdata:
        *out += HtmlEscape(fromUtf8(node.value()));
        return;
    // CDATA content is written as escaped text, so it reads the same as it did in the XHTML.
    case pugi::node_cdata:
        *out += HtmlEscape(fromUtf8(node.value()));
        return;
    case pugi::node_comment:
        *out += QLatin1String("<!--");
        *out += fromUtf8(node.value());
        *out += QLatin1String("-->");
        return;
    default:
        // Nodes of any other type write nothing.
        return; // declarations, processing instructions and the doctype have no place in content
    }
}

// Gathers the text of pcdata and CDATA children recursively. Comments and the content of style and
// script elements are left out.
void collectText(const pugi::xml_node& node, QString* out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            *out += fromUtf8(child.value());
        else if (child.type() == pugi::node_element && !isRawTextElement(child.name()))
            collectText(child, out);
    }
}

} // namespace

struct CHtmlDocument::Impl {
    pugi::xml_document document;

    // Compares UTF-8 bytes, so the id must match exactly, with case and blanks included.
    pugi::xml_node FindById(const QString& id) const
    {
        const QByteArray wanted = id.toUtf8();
        return document.find_node([&wanted](const pugi::xml_node& node) {
            return node.type() == pugi::node_element && wanted == node.attribute("id").value();
        });
    }
};

CHtmlDocument::CHtmlDocument()
    : m_impl(std::make_unique<Impl>())
{
}

CHtmlDocument::~CHtmlDocument() = default;

bool CHtmlDocument::Load(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // White space between elements is content in HTML (it separates inline elements).
    const pugi::xml_parse_result result = m_impl->document.load_buffer(utf8.constData(),
        static_cast<size_t>(utf8.size()), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result) {
        // Resetting after a failed parse makes later lookups find nothing instead of working on a
        // partial tree.
        m_impl->document.reset();
        return false;
    }
    return true;
}

QString CHtmlDocument::OuterHtml(const QString& id) const
{
    QString html;
    if (const pugi::xml_node node = m_impl->FindById(id))
        writeNode(node, &html);
    return html;
}

QString CHtmlDocument::InnerHtml(const QString& id) const
{
    QString html;
    if (const pugi::xml_node node = m_impl->FindById(id))
        writeChildren(node, &html);
    return html;
}

QString CHtmlDocument::InnerText(const QString& id) const
{
    QString text;
    if (const pugi::xml_node node = m_impl->FindById(id))
        collectText(node, &text);
    return text.simplified();
}

bool CHtmlDocument::BodyInnerHtml(QString* html) const
{
    // The body must be a child of a root html element; any other layout returns false and leaves
    // html untouched.
    const pugi::xml_node body = m_impl->document.child("html").child("body");
    if (!body)
        return false;
    html->clear();
    writeChildren(body, html);
    return true;
}

} // namespace Reports
