/*
 * Tests the line-based text form of a user record: Build writes one KEY:value line per field in a
 * fixed order, and Parse reads such text back into a CUserData. sameFields compares all five
 * fields at once, so each table case checks every field, including those that must stay empty.
 */
#include "common/UserData.h"

#include <gtest/gtest.h>

namespace {

struct Fields {
    const char* id;
    const char* userName;
    const char* email;
    const char* password;
    const char* org;
};

bool sameFields(const CUserData& data, const Fields& expected)
{
    return data.m_id == QString::fromUtf8(expected.id) && data.m_userName == QString::fromUtf8(expected.userName)
        && data.m_email == QString::fromUtf8(expected.email) && data.m_password == QString::fromUtf8(expected.password)
        && data.m_orgName == QString::fromUtf8(expected.org);
}

TEST(UserRecord, BuildsLinesInFixedOrder)
{
    CUserData data;
    data.m_id = QStringLiteral("42");
    data.m_userName = QStringLiteral("Ann");
    data.m_email = QStringLiteral("ann@example.org");
    data.m_password = QStringLiteral("pw");
    data.m_orgName = QStringLiteral("Twitter");
    EXPECT_TRUE(
        UserRecord::Build(data, true) == QStringLiteral("FID:42\nUSR:Ann\nEML:ann@example.org\nPWD:pw\nORG:Twitter\n"));
    // With false the ORG line is left out, while the PWD line is still written.
    EXPECT_TRUE(UserRecord::Build(data, false) == QStringLiteral("FID:42\nUSR:Ann\nEML:ann@example.org\nPWD:pw\n"));
}

TEST(UserRecord, ParsesByTheRules)
{
    // The rows show the parse rules: keys match only exactly, so fid and " USR" are ignored; the
    // value is everything after the first colon; a repeated key keeps the last value; and a
    // carriage return before the line feed stays in the value.
    struct Case {
        const char* name;
        const char* text;
        bool withPassword;
        Fields expected;
    } const cases[] = {
        { "fixed order", "FID:1\nUSR:u\nEML:e\nPWD:p\nORG:Twitter\n", true, { "1", "u", "e", "p", "Twitter" } },
        { "other order", "PWD:p\nORG:o\nEML:e\nFID:1\nUSR:u\n", true, { "1", "u", "e", "p", "o" } },
        { "unknown keys and lines without colon", "X:1\nFID:1\nnocolon\nfid:2\n USR:v\nUSR:u\n", true,
            { "1", "u", "", "", "" } },
        { "colons belong to the value", "EML:a:b:c\nPWD::p:\nUSR:\n", true, { "", "", "a:b:c", ":p:", "" } },
        { "empty pieces and no final line feed", "\n\nFID:1\n\n\nEML:e", true, { "1", "", "e", "", "" } },
        { "repeated key overwrites", "FID:1\nFID:2\n", true, { "2", "", "", "", "" } },
        { "password skipped", "FID:1\nPWD:p\n", false, { "1", "", "", "", "" } },
        { "carriage return stays in the value", "FID:1\r\n", true, { "1\r", "", "", "", "" } },
        { "garbage", "\xe4\xb8\x80\xe4\xba\x8c:\x01", true, { "", "", "", "", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUserData data;
        UserRecord::Parse(QString::fromUtf8(c.text), c.withPassword, &data);
        EXPECT_TRUE(sameFields(data, c.expected));
    }
}

TEST(UserRecord, FieldsWithoutKeyKeepTheirValue)
{
    CUserData data;
    data.m_password = QStringLiteral("kept");
    // With false the PWD line is skipped and the field keeps what it already held; it is not
    // cleared.
    UserRecord::Parse(QStringLiteral("FID:1\nPWD:new\n"), false, &data);
    EXPECT_TRUE(data.m_password == QStringLiteral("kept"));
}

TEST(UserRecord, LineFeedsCannotBeStored)
{
    EXPECT_TRUE(UserRecord::IsStorable(QStringLiteral("a:b c")));
    // A line feed inside a value would start a new line on parse, so "a\nPWD:x" would set the
    // password.
    EXPECT_FALSE(UserRecord::IsStorable(QStringLiteral("a\nPWD:x")));
}

} // namespace
