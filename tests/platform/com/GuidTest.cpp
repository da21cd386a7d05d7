/*
 * Checks the conversion between a GUID and its braced registry text. Parsing accepts either case,
 * and formatting always writes uppercase. Malformed text is refused and leaves the output GUID
 * unchanged. MakeGuid turns bad text into GUID_NULL.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

using namespace Platform::Com;

TEST(Guid, RegistryTextRoundTrip)
{
    struct Case {
        const char* text;
        const char* canonical;
    };
    // The second case shows that lowercase input comes back in uppercase, with the braces and
    // hyphens kept.
    const Case cases[] = {
        { "{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}", "{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}" },
        { "{3dbcd6e9-2148-4d51-91ed-ecb225c47e08}", "{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}" },
        { "{00000000-0000-0000-C000-000000000046}", "{00000000-0000-0000-C000-000000000046}" },
        { "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}" },
    };
    for (const Case& c : cases) {
        GUID g;
        ASSERT_TRUE(GUIDFromString(QString::fromLatin1(c.text), &g)) << c.text;
        EXPECT_EQ(StringFromGUID(g), QString::fromLatin1(c.canonical));
    }
    const GUID g = MakeGuid("{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}");
    // Data1, Data2 and Data3 are the first three hyphen groups read as numbers. Data4 holds the
    // last sixteen digits byte by byte, so its first byte is 0x91 and its last is 0x08.
    EXPECT_EQ(g.Data1, 0x3DBCD6E9u);
    EXPECT_EQ(g.Data2, 0x2148u);
    EXPECT_EQ(g.Data3, 0x4D51u);
    EXPECT_EQ(g.Data4[0], 0x91u);
    EXPECT_EQ(g.Data4[7], 0x08u);
}

TEST(Guid, MalformedTextIsRefusedAndLeavesTheOutputAlone)
{
    // One fault per entry: empty text, no braces, a digit short, a digit too many, a wrong
    // separator, a non-hex digit, wrong brackets, and a hyphen moved by one place.
    const char* bad[] = {
        "",
        "3DBCD6E9-2148-4D51-91ED-ECB225C47E08",
        "{3DBCD6E9-2148-4D51-91ED-ECB225C47E0}",
        "{3DBCD6E9-2148-4D51-91ED-ECB225C47E088}",
        "{3DBCD6E9+2148-4D51-91ED-ECB225C47E08}",
        "{3DBCD6E9-2148-4D51-91ED-ECB225C47EG8}",
        "(3DBCD6E9-2148-4D51-91ED-ECB225C47E08)",
        "{3DBCD6E92-148-4D51-91ED-ECB225C47E08}",
    };
    const GUID before = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    for (const char* text : bad) {
        // Starting from a known value lets the next check catch a partial write before the parse
        // gave up.
        GUID g = before;
        EXPECT_FALSE(GUIDFromString(QString::fromLatin1(text), &g)) << text;
        EXPECT_EQ(g, before) << text;
    }
    // MakeGuid has no failure result, so bad text gives GUID_NULL.
    EXPECT_EQ(MakeGuid("nonsense"), GUID_NULL);
}
