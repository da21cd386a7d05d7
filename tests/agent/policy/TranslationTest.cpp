/*
 * Checks the table that maps localised permission labels to English ones. The first test covers
 * the loading rules on a small UTF-16 table built in place; the second loads the shipped resource
 * table and requires every English label in it to parse to a permission value. Translate returns
 * its input unchanged when no entry matches, so English labels need no entries.
 */
#include "agent/policy/Translation.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/PolicyFileCodec.h"
#include "agent/resources/AgentResources.h"

#include <gtest/gtest.h>

using namespace Settings;

namespace {

QByteArray utf16WithBom(const QString& text)
{
    // Prefixes FF FE, the UTF-16 little-endian byte order mark, to the encoded text, giving the
    // form LoadUtf16 reads.
    return QByteArray("\xFF\xFE", 2) + EncodePolicyFile(text);
}

} // namespace

TEST(TranslationTable, LoadingRules)
{
    CTranslationTable table;
    // Lines end in CRLF and split at commas; keys and values are trimmed, and fields after the
    // second are ignored. Lines with an empty key, an empty value or no comma are dropped, and the
    // last line loads without a trailing CRLF, which leaves three entries.
    table.LoadUtf16(utf16WithBom(QStringLiteral("3v3ry0n3,Everyone\r\n  Amici , Friends ,extra\r\n"
                                                "Amici,Only Me\r\n,Public\r\nNoValue,\r\nNo comma\r\n"
                                                "Alleen ik,Only Me")));
    EXPECT_EQ(table.Size(), 3);
    EXPECT_EQ(table.Translate(QStringLiteral("3v3ry0n3")), QStringLiteral("Everyone")); // the mark is skipped
    EXPECT_EQ(table.Translate(QStringLiteral("Amici")), QStringLiteral("Friends")); // first entry wins
    EXPECT_EQ(table.Translate(QStringLiteral("Alleen ik")), QStringLiteral("Only Me"));
    EXPECT_EQ(table.Translate(QStringLiteral("amici")), QStringLiteral("amici")); // exact keys only
    EXPECT_EQ(table.Translate(QStringLiteral("NoValue")), QStringLiteral("NoValue"));
}

TEST(TranslationTable, TheResourceTableLoadsAndMapsToParsableEnglishLabels)
{
    QByteArray bytes;
    ASSERT_TRUE(AgentResources::Load(AgentResources::TranslationTablePath(kTranslationTableId), &bytes));
    ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
    // The decoded text still begins with the byte order mark as one character, which mid(1) drops
    // before the lines are compared.
    const QString text = DecodeUtf16Le(bytes).mid(1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("3v3ry0n3,")));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    ASSERT_TRUE(LoadTranslationTable());
    EXPECT_TRUE(LoadTranslationTable()); // once; later calls change nothing
    int entries = 0;
    for (const QString& line : lines) {
        const QString key = line.section(QLatin1Char(','), 0, 0);
        const QString english = line.section(QLatin1Char(','), 1, 1);
        EXPECT_EQ(Translate(key), english) << key.toStdString();
        // Every English label in the resource must map to a defined permission value, so any label
        // LabelToValue cannot parse fails here.
        EXPECT_NE(LabelToValue(Translate(key)), FacebookUndefined) << key.toStdString();
        ++entries;
    }
    // The count guards against a resource that loads but holds only a handful of lines.
    EXPECT_GT(entries, 300);

    EXPECT_EQ(LabelToValue(Translate(QStringLiteral("Amici"))), FacebookFriends);
    EXPECT_EQ(LabelToValue(Translate(QStringLiteral("Alleen ik"))), FacebookOnlyMe);
    EXPECT_EQ(LabelToValue(Translate(QStringLiteral("Amis proches"))), FacebookCloseFriends);
    EXPECT_EQ(
        LabelToValue(Translate(QString::fromUtf8("\xE5\x8F\x8B\xE9\x81\x94\xE3\x81\xAE\xE5\x8F\x8B\xE9\x81\x94"))),
        FacebookFriendsOfFriends); // 友達の友達
    EXPECT_EQ(LabelToValue(Translate(QString::fromUtf8("\xD7\xA8\xD7\xA7 \xD7\x90\xD7\xA0\xD7\x99"))),
        FacebookOnlyMe); // רק אני
    EXPECT_EQ(Translate(QStringLiteral("Friends")), QStringLiteral("Friends")); // English needs no entry
    EXPECT_EQ(Translate(QStringLiteral("Unbekannt")), QStringLiteral("Unbekannt"));
}
