/*
 * Tests CSettingsCheckBox through the ControlsFixture helpers: Property finds a property by
 * network and name, SetValues sets its wanted and site values, and SendRefresh makes the page
 * refresh its controls. The tests cover the shown state and immediate writes on click, refresh
 * without writing, and the text colour rule across three policy states. They also cover
 * word-wrapped height and refusal of a property of another kind.
 */
#include "ControlsFixture.h"

#include <QTest>

using namespace ControlsTest;
using namespace Settings;

namespace {

class SettingsCheckBox : public ControlsFixture { };

} // namespace

TEST_F(SettingsCheckBox, ShowsTheWantedValueAndWritesEveryClickAtOnce)
{
    struct Case {
        const char* network;
        const char* name;
        int wanted;
    };
    // Covers both starting states and properties of three networks.
    for (const Case& c : { Case { "Facebook", "FBio", 0 }, Case { "Facebook", "FSecureBrowsing", 1 },
             Case { "Twitter", "FProtectTweets", 0 }, Case { "LinkedIn", "FCareer", 1 } }) {
        SCOPED_TRACE(c.name);
        IProperty* property = Property(QString::fromLatin1(c.network), QString::fromLatin1(c.name));
        SetValues(property, c.wanted, c.wanted);
        // The label is shared by every row, and only the property differs.
        CSettingsCheckBox box(QStringLiteral("Protect my Tweets"), property, m_settings, m_page.get());
        box.resize(box.sizeHint());
        EXPECT_EQ(box.isChecked(), c.wanted != 0);
        EXPECT_EQ(box.GetProperty(), property);
        EXPECT_EQ(box.accessibleName(), QStringLiteral("Protect my Tweets"));

        // A click on the text, not only on the glyph, toggles the box and writes at once.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 3, box.height() / 2));
        EXPECT_EQ(box.isChecked(), c.wanted == 0);
        // A wanted 0 becomes 1 and a wanted 1 becomes 0; the second click restores the start.
        EXPECT_EQ(property->GetValue(), c.wanted == 0 ? 1 : 0);
        box.click();
        EXPECT_EQ(property->GetValue(), c.wanted);
    }
}

TEST_F(SettingsCheckBox, RefreshShowsAChangedWantedValueWithoutWritingIt)
{
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("FPhotos"));
    // With wanted 0 and site 1, the box follows the wanted value.
    SetValues(property, 0, 1);
    CSettingsCheckBox box(QStringLiteral("My photos"), property, m_settings, m_page.get());
    EXPECT_FALSE(box.isChecked());

    SetValues(property, 1, 1); // a preset, say
    // Changed values stay unseen until the page sends its refresh.
    EXPECT_FALSE(box.isChecked());
    SendRefresh(m_page.get());
    EXPECT_TRUE(box.isChecked());
    // SetValue would have marked the site value as not read (-1): nothing was written.
    EXPECT_EQ(SiteOf(property), 1);
    EXPECT_EQ(property->GetValue(), 1);
}

TEST_F(SettingsCheckBox, TextColourComparesWantedAndSiteOnlyWhenTheSiteValuesAreKnown)
{
    // Yes/no rule: same is green; otherwise blue when the wanted value is the private side
    // (the site is less restrictive), red when it is not.
    struct Case {
        const char* network;
        const char* name; // restrictive value in brackets
        int wanted;
        int site;
        QColor known;
    };
    // Each row gives the colour expected once site values are known; in both other modes the
    // colour is black.
    const Case cases[] = {
        { "Twitter", "FProtectTweets" /*1*/, 1, 1, kGreen },
        { "Twitter", "FProtectTweets", 1, 0, kBlue },
        { "Twitter", "FProtectTweets", 0, 1, kRed },
        { "Facebook", "FBio" /*0*/, 0, 1, kBlue },
        { "Facebook", "FBio", 1, 0, kRed },
        { "Facebook", "FBio", 0, 0, kGreen },
        { "Facebook", "FReviewPostsFriendsTag" /*1*/, 1, 0, kBlue },
    };
    enum class Site { NoStoredPolicy, NewPolicy, Known };
    for (Site site : { Site::NoStoredPolicy, Site::NewPolicy, Site::Known }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                testing::Message() << c.name << " wanted " << c.wanted << " site " << c.site << " mode " << int(site));
            // The loop runs inside one test, so TearDown and SetUp are rerun by hand to give each
            // case a fresh state.
            TearDown();
            SetUp();
            // true gives the Known mode and false the new-policy mode.
            if (site != Site::NoStoredPolicy)
                StorePolicy(QString::fromLatin1(c.network), site == Site::Known);
            IProperty* property = Property(QString::fromLatin1(c.network), QString::fromLatin1(c.name));
            SetValues(property, c.wanted, c.site);
            CSettingsCheckBox box(QStringLiteral("Setting with a visible label"), property, m_settings, m_page.get());
            box.resize(box.sizeHint());
            const QColor expected = site == Site::Known ? c.known : kBlack;
            EXPECT_EQ(box.TextColor(), expected);

            // The text is painted in that colour.
            const QImage image = box.grab().toImage();
            // Black text is not checked for pixels; only the three signal colours are counted.
            if (expected != kBlack) {
                EXPECT_GT(CountPixelsNear(image, expected, 24), 0);
            }
            // No other signal colour may appear anywhere in the grab.
            for (const QColor& other : { kGreen, kRed, kBlue }) {
                if (other != expected) {
                    EXPECT_EQ(CountPixelsNear(image, other, 24), 0) << other.name().toStdString();
                }
            }
        }
    }
}

TEST_F(SettingsCheckBox, WordWrapNeedsMoreHeightAtANarrowWidth)
{
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("FActivity"));
    CSettingsCheckBox box(QStringLiteral("Automatically apply these settings on the current Facebook settings "
                                         "every time the agent finds a difference"),
        property, m_settings, m_page.get());
    // Measured before wrapping is turned on, while hasHeightForWidth is still false.
    const int oneLine = box.heightForWidth(120);
    EXPECT_FALSE(box.hasHeightForWidth());
    box.SetWordWrap(true);
    EXPECT_TRUE(box.hasHeightForWidth());
    // Wrapped at 120 pixels, the long label needs more than two unwrapped heights, while at 2000
    // it fits in less than two.
    EXPECT_GT(box.heightForWidth(120), 2 * oneLine);
    EXPECT_LT(box.heightForWidth(2000), 2 * oneLine);
}

TEST_F(SettingsCheckBox, APropertyOfAnotherKindLeavesTheBoxDisabledAndUnwritten)
{
    IProperty* audience = Property(QStringLiteral("Facebook"), QStringLiteral("EAbout"));
    SetValues(audience, FacebookFriends, FacebookFriends);
    CSettingsCheckBox box(QStringLiteral("Not a switch"), audience, m_settings, m_page.get());
    // EAbout holds an audience value rather than a yes/no one, so the box drops the property,
    // stays disabled, and a click writes nothing.
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(box.GetProperty(), nullptr);
    box.click();
    EXPECT_EQ(audience->GetValue(), FacebookFriends);
}
