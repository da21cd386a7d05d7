#pragma once

// A small HTML document model for the agent's own report files: parses a report (the
// templates are written as well-formed XHTML, and every text filled into them is escaped, so
// every report is too), finds elements by id and serialises them back as HTML.
//
// The document is held behind a pointer so that users of this header need no XML parser.

#include <QString>

#include <memory>

namespace Reports {

class CHtmlDocument {
public:
    CHtmlDocument();
    ~CHtmlDocument();
    CHtmlDocument(const CHtmlDocument&) = delete;
    CHtmlDocument& operator=(const CHtmlDocument&) = delete;

    // Replaces the document by text. False (an empty document) when it does not parse.
    bool Load(const QString& text);

    // The element with that id attribute, as HTML (outer: the element itself, inner: its
    // content); empty when there is none.
    QString OuterHtml(const QString& id) const;
    QString InnerHtml(const QString& id) const;
    // The text content of that element, runs of white space folded into single blanks and
    // trimmed; empty when there is none.
    QString InnerText(const QString& id) const;
    // The content of the body element; false when the document has none.
    bool BodyInnerHtml(QString* html) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Reports
