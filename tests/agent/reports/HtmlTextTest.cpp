/*
 * Checks the two text helpers the HTML reports use: escaping of markup and quote characters, and
 * single-pass filling of %NAME% placeholders from a table of values.
 */
#include "agent/reports/HtmlText.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlTextTest, EscapeCoversMarkupAndAttributeQuotes)
{
    EXPECT_EQ(Reports::HtmlEscape(QStringLiteral("a<b>&\"c'd")), QStringLiteral("a&lt;b&gt;&amp;&quot;c&#39;d"));
    EXPECT_EQ(Reports::HtmlEscape(QStringLiteral("plain text 100%")), QStringLiteral("plain text 100%"));
}

TEST(HtmlTextTest, PlaceholdersAreFilledInOnePass)
{
    const QHash<QString, QString> values { { QStringLiteral("A"), QStringLiteral("%B%") },
        { QStringLiteral("B"), QStringLiteral("bee") } };
    struct Case {
        const char* text;
        const char* expected;
    };
    // A's value is itself a placeholder, so these cases show that substituted text is not scanned
    // again, while lone percent signs and unknown names stay as written.
    const Case cases[] = {
        { "%A% and %B%", "%B% and bee" },
        { "%A%%B%", "%B%bee" },
        { "100% of %B%", "100% of bee" },
        { "%UNKNOWN% %B% %", "%UNKNOWN% bee %" },
        { "50%%B%", "50%bee" },
        { "no placeholders", "no placeholders" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Reports::FillPlaceholders(QString::fromUtf8(c.text), values), QString::fromUtf8(c.expected));
    }
}

} // namespace
