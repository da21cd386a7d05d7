/*
 * Tests brand placeholder replacement against a private registry. The fixture clears both the
 * registry and the cached brand strings around each case, and SetBrand writes or removes the
 * machine-wide Brand value. The fixture cases then call ReplaceBrandPlaceholders and the shared
 * COemString instance, while the plain TEST cases build a COemString from a given brand. Call
 * order matters: the brand must be written before the first lookup, because that lookup builds the
 * values and later registry changes stay unseen until ResetForTesting.
 */
#include "common/Branding.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A private registry per case; the brand is written where the product's installer puts it.
class BrandingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both resets run so that each case starts with no registry key and no built values;
        // without the cache reset, a brand read by an earlier case would hide this case's
        // SetBrand.
        Platform::RegistryResetForTesting();
        COemString::ResetForTesting();
    }
    void TearDown() override
    {
        // Clears the cached values again so that no brand built here is still held when the next
        // case starts.
        COemString::ResetForTesting();
        Platform::RegistryResetForTesting();
    }

    // A null optional deletes only the value and keeps the key, while an empty QString writes an
    // empty value; the tests expect both to mean no brand. A failing ASSERT_EQ here ends only this
    // helper, not the calling test.
    static void SetBrand(const std::optional<QString>& brand)
    {
        Platform::CRegKey key;
        ASSERT_EQ(
            key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel")), Platform::ERROR_SUCCESS);
        if (brand)
            ASSERT_EQ(key.SetStringValue(QStringLiteral("Brand"), *brand), Platform::ERROR_SUCCESS);
        else
            key.DeleteValue(QStringLiteral("Brand"));
    }

    LumiveilTest::TestEnvironment env;
};

// One row per placeholder. withBrand is the expected text with the brand set as in TableWithBrand,
// and withoutBrand is the expected text with none. In the table, only the brand and
// full-product-name rows differ between the two columns.
struct PlaceholderCase {
    const char* placeholder;
    const char* withBrand; // with the brand "Acme"
    const char* withoutBrand;
};

const PlaceholderCase kTable[] = {
    { "[PUBLISHER]", "Vantorel Ltd.", "Vantorel Ltd." },
    { "[BRANDNAME]", "Acme", "Vantorel" },
    { "[PRODUCTNAME]", "Lumiveil", "Lumiveil" },
    { "[FULLPRODUCTNAME]", "Acme Lumiveil", "Vantorel Lumiveil" },
    { "[LAPRODUCTNAME]", "Lumiveil", "Lumiveil" },
    { "[LAFULLPRODUCTNAME]", "Acme Lumiveil", "Vantorel Lumiveil" },
    { "[TBPRODUCTNAME]", "Lumiveil", "Lumiveil" },
    { "[TBFULLPRODUCTNAME]", "Acme Lumiveil", "Vantorel Lumiveil" },
};

TEST_F(BrandingTest, TableWithBrand)
{
    SetBrand(QStringLiteral("Acme"));
    for (const PlaceholderCase& c : kTable) {
        // Angle brackets around the placeholder check that surrounding text is kept and only the
        // placeholder itself is replaced.
        const QString text = QStringLiteral("<%1>").arg(QLatin1String(c.placeholder));
        EXPECT_EQ(ReplaceBrandPlaceholders(text), QStringLiteral("<%1>").arg(QLatin1String(c.withBrand)))
            << c.placeholder;
    }
    EXPECT_EQ(COemString::Instance().Brand(), QStringLiteral("Acme"));
}

TEST_F(BrandingTest, TableWithoutBrand)
{
    // Missing value, empty value and a missing key all mean no brand.
    for (const std::optional<QString>& brand : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        SetBrand(brand);
        // Needed between the two loop passes: the first pass builds the values, so the second
        // brand setting would otherwise never be read.
        COemString::ResetForTesting();
        for (const PlaceholderCase& c : kTable)
            EXPECT_EQ(ReplaceBrandPlaceholders(QLatin1String(c.placeholder)), QLatin1String(c.withoutBrand))
                << c.placeholder;
        // The empty value and the missing value both leave HasBrand false.
        EXPECT_FALSE(COemString::Instance().HasBrand());
    }
}

TEST_F(BrandingTest, NoKeyAtAllMeansNoBrand)
{
    // SetBrand is never called, so after the registry reset even the key is absent; the full
    // product name falls back to the default brand.
    EXPECT_EQ(ReplaceBrandPlaceholders(QStringLiteral("[FULLPRODUCTNAME]")), QStringLiteral("Vantorel Lumiveil"));
}

TEST_F(BrandingTest, ValuesAreBuiltOnceUntilReset)
{
    // Trace: the first lookup builds the values from the first brand, the second SetBrand goes
    // unread, and only after the reset does the new brand appear.
    SetBrand(QStringLiteral("Acme"));
    EXPECT_EQ(ReplaceBrandPlaceholders(QStringLiteral("[BRANDNAME]")), QStringLiteral("Acme"));
    SetBrand(QStringLiteral("Other"));
    EXPECT_EQ(ReplaceBrandPlaceholders(QStringLiteral("[BRANDNAME]")), QStringLiteral("Acme"));
    COemString::ResetForTesting();
    EXPECT_EQ(ReplaceBrandPlaceholders(QStringLiteral("[BRANDNAME]")), QStringLiteral("Other"));
}

TEST(Branding, ReplacementCases)
{
    // Built from a given brand string, so these cases read neither the registry nor the shared
    // instance.
    const COemString brand(QStringLiteral("Acme"));
    // Edge cases in the table: a doubled bracket keeps the outer pair, an unclosed or trailing
    // bracket is left as is, and adjacent placeholders are each replaced with nothing added
    // between them.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "", "" },
        { "Nothing to replace here.", "Nothing to replace here." },
        { "[PRODUCTNAME] and [PRODUCTNAME] again: [PRODUCTNAME]", "Lumiveil and Lumiveil again: Lumiveil" },
        { "[FULLPRODUCTNAME] by [PUBLISHER]", "Acme Lumiveil by Vantorel Ltd." },
        // The network name is put in by the code that shows the text.
        { "Log into [ORGNAME] with [PRODUCTNAME]", "Log into [ORGNAME] with Lumiveil" },
        // Exact case only.
        { "[productname] [ProductName]", "[productname] [ProductName]" },
        { "[[PRODUCTNAME]]", "[Lumiveil]" },
        { "[PRODUCTNAME", "[PRODUCTNAME" },
        { "[BRANDNAME][TBFULLPRODUCTNAME][LAPRODUCTNAME]", "AcmeAcme LumiveilLumiveil" },
        { "ends with [", "ends with [" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(brand.Replace(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(Branding, BrandTextIsNotReplacedAgain)
{
    // The brand itself contains a placeholder. The test expects Replace to insert it literally and
    // not rescan it, so the inserted text keeps its own placeholder.
    const COemString brand(QStringLiteral("[PRODUCTNAME] \u00c9dition"));
    EXPECT_EQ(
        brand.Replace(QStringLiteral("[FULLPRODUCTNAME]")), QStringLiteral("[PRODUCTNAME] \u00c9dition Lumiveil"));
    EXPECT_EQ(brand.Value(QStringLiteral("[BRANDNAME]")), QStringLiteral("[PRODUCTNAME] \u00c9dition"));
    // Value gives an empty string for a placeholder it does not know.
    EXPECT_TRUE(brand.Value(QStringLiteral("[ORGNAME]")).isEmpty());
}

} // namespace
