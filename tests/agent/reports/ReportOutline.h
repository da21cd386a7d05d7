#pragma once

// A scan report read back as its lines: every property line with the page heading and the
// group heading it stands under, and its three texts, unescaped. Tests compare what a report
// says with what it should say without depending on the fragments' markup beyond their ids.

#include <QRegularExpression>
#include <QString>

#include <ostream>
#include <vector>

namespace ReportTest {

struct ReportLine {
    QString page;
    QString group;
    QString label;
    QString siteText; // with its brackets, as the line shows it
    QString policyText;

    bool operator==(const ReportLine&) const = default;
};

// How a failed comparison shows a line.
inline void PrintTo(const ReportLine& line, std::ostream* os)
{
    *os << (line.page + u'/' + line.group + u'/' + line.label + u' ' + line.siteText + u' ' + line.policyText)
               .toStdString();
}

inline QString UnescapeHtml(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Last, so that an escaped "&lt;" in the text ("&amp;lt;") stays "&lt;".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The lines of a review ("property-read") or update ("property-write") report, in order.
// A heading that is not plain text (markup inside it) is kept as it is, unescaped, so a test
// that looks for the plain text fails.
inline std::vector<ReportLine> ReportLines(const QString& report)
{
    static const QRegularExpression element(
        QString::fromLatin1(R"re(<(h3|h4|div) id="(tab|group|property-read|property-write)"[^>]*>(.*?)</\1>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression span(
        QString::fromLatin1(R"re(<span[^>]*>(.*?)</span>)re"), QRegularExpression::DotMatchesEverythingOption);
    std::vector<ReportLine> lines;
    QString page;
    QString group;
    for (auto it = element.globalMatch(report); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString kind = match.captured(2);
        const QString content = match.captured(3);
        if (kind == QLatin1String("tab")) {
            page = UnescapeHtml(content.trimmed());
            group.clear();
        } else if (kind == QLatin1String("group")) {
            group = UnescapeHtml(content.trimmed());
        } else {
            ReportLine line { page, group, {}, {}, {} };
            QString* texts[] = { &line.label, &line.siteText, &line.policyText };
            int index = 0;
            for (auto spans = span.globalMatch(content); spans.hasNext() && index < 3; ++index)
                *texts[index] = UnescapeHtml(spans.next().captured(1).trimmed());
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace ReportTest
