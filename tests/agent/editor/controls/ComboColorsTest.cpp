/*
 * Checks the per-item colours of CPropertyComboBox. Each item's colour comes from comparing its
 * value with the property's site value, but only when the account has a stored policy that is not
 * new; otherwise every item is black. The colours are read from the model's ForegroundRole and
 * from ItemColor, then from the painted pixels of the closed box and of the list's item delegate.
 * The last test checks that a user choice recolours the items against the new site value.
 */
#include "ControlsFixture.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

using namespace ControlsTest;
using namespace Settings;

namespace {

class PropertyComboColors : public ControlsFixture {
protected:
    // An item with no brush in ForegroundRole yields an invalid QColor, which never equals an
    // expected legend colour.
    static QList<QColor> ForegroundColors(const CPropertyComboBox& combo)
    {
        QList<QColor> colors;
        for (int i = 0; i < combo.count(); ++i) {
            const QVariant brush = combo.itemData(i, Qt::ForegroundRole);
            colors << (brush.canConvert<QBrush>() ? brush.value<QBrush>().color() : QColor());
        }
        return colors;
    }
};

struct ColorCase {
    ComboKind kind;
    const char* network;
    const char* property;
    int wanted;
    int site;
    QList<QColor> items; // per item, when the site values are known
};

} // namespace

TEST_F(PropertyComboColors, EveryItemComparesItsValueWithTheSiteValue)
{
    const ColorCase cases[] = {
        // Items 0 1 2 4 6 against site 2: wider items are narrower than the site -> red.
        { ComboKind::Permission, "Facebook", "EWhoCanSeeTaggedPosts", FacebookFriends, FacebookFriends,
            { kRed, kRed, kGreen, kBlue, kBlue } },
        // Site Specific People: listed, and narrower than every wider item.
        { ComboKind::Permission, "Facebook", "EWhoCanSeeTaggedPosts", FacebookOnlyMe, FacebookSpecificPeople,
            { kRed, kRed, kRed, kRed, kGreen, kBlue } },
        // Site undefined: cannot say, for every item.
        { ComboKind::Permission, "Facebook", "EWhoCanSeeTaggedPosts", FacebookFriends, FacebookUndefined,
            { kBlack, kBlack, kBlack, kBlack, kBlack } },
        { ComboKind::GooglePermission, "Google+", "EWhoCanSendYouNotifications", GoogleYourCircles,
            GoogleExtendedCircles, { kRed, kGreen, kBlue, kBlue } },
        { ComboKind::NetworkPermission, "LinkedIn", "EWhoCanSeeActivityFeed", LinkedInEveryone, LinkedInOnlyYou,
            { kRed, kRed, kRed, kGreen } },
        { ComboKind::GoogleHangout, "Google+", "EHangoutEveryoneElse", HangoutWithYou, HangoutSendRequest,
            { kRed, kGreen, kBlue } },
        { ComboKind::InvitationsPermission, "LinkedIn", "EWhoCanSendInvitations", InvitationsEveryone,
            InvitationsUndefined, { kBlack, kBlack, kBlack } },
    };
    // The table runs twice. Unknown runs store no policy and expect black everywhere; known runs
    // store a confirmed policy first and expect the table's colours.
    for (bool known : { false, true }) {
        for (const ColorCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.property << " site " << c.site << (known ? " known" : " unknown"));
            // TearDown and SetUp give every case a fresh registry and settings, so a policy stored
            // by one case cannot make the next unknown case known.
            TearDown();
            SetUp();
            if (known)
                StorePolicy(QString::fromLatin1(c.network));
            IProperty* property = Property(QString::fromLatin1(c.network), QString::fromLatin1(c.property));
            SetValues(property, c.wanted, c.site);
            CPropertyComboBox combo(ComboKind(c.kind), property, m_settings, m_page.get());
            // ASSERT stops the case on a count mismatch before expected[i] is indexed.
            ASSERT_EQ(combo.count(), c.items.size());
            QList<QColor> expected = c.items;
            if (!known)
                expected.fill(kBlack);
            EXPECT_EQ(ForegroundColors(combo), expected);
            for (int i = 0; i < combo.count(); ++i)
                EXPECT_EQ(combo.ItemColor(i), expected[i]) << i;
        }
    }
}

TEST_F(PropertyComboColors, ANewPolicyHasNoSiteValuesToCompareWith)
{
    // The policy is stored but marked new, so the site values are not known and every item is
    // black, even though wanted equals site.
    StorePolicy(QStringLiteral("Facebook"), false);
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EPhones"));
    SetValues(property, FacebookFriends, FacebookFriends);
    CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
    EXPECT_EQ(ForegroundColors(combo), QList<QColor>(combo.count(), kBlack));

    // Once the policy is confirmed, the next refresh colours the items.
    m_settings.m_newPolicy = 0;
    SendRefresh(m_page.get());
    // Wanted and site are both Friends, so the selected item matches (green), and Public, item 0,
    // is red.
    EXPECT_EQ(combo.ItemColor(combo.currentIndex()), kGreen);
    EXPECT_EQ(ForegroundColors(combo)[0], kRed);
}

TEST_F(PropertyComboColors, TheClosedBoxPaintsTheSelectedItemInItsColour)
{
    StorePolicy(QStringLiteral("Facebook"));
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EEmails"));
    struct Case {
        int wanted;
        QColor color;
    };
    for (const Case& c :
        { Case { FacebookFriends, kGreen }, Case { FacebookPublic, kRed }, Case { FacebookOnlyMe, kBlue } }) {
        SCOPED_TRACE(c.wanted);
        SetValues(property, c.wanted, FacebookFriends);
        CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
        // The box gets a fixed width and its natural height before grabbing, so the selected text
        // is painted in full.
        combo.resize(220, combo.sizeHint().height());
        const QImage image = combo.grab().toImage();
        // A per-channel tolerance of 24 allows for antialiased text. The other two legend colours
        // must be absent, so only the selected item's colour is painted.
        EXPECT_GT(CountPixelsNear(image, c.color, 24), 0);
        for (const QColor& other : { kGreen, kRed, kBlue }) {
            if (other != c.color) {
                EXPECT_EQ(CountPixelsNear(image, other, 24), 0) << other.name().toStdString();
            }
        }
    }
}

TEST_F(PropertyComboColors, TheOpenListPaintsEachItemInItsColourAndTheCurrentOneOnALightenedHighlight)
{
    StorePolicy(QStringLiteral("Facebook"));
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EAddress"));
    SetValues(property, FacebookFriends, FacebookFriends);
    CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
    QAbstractItemDelegate* delegate = combo.view()->itemDelegate();
    ASSERT_NE(delegate, nullptr);

    QPalette palette;
    // A fixed palette keeps the expected backgrounds independent of the platform style.
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::Base, Qt::white);
    // Each channel c becomes c + 0.85 * (255 - c), rounded: 216.75, 234.75, 249.
    const QColor lightened(217, 235, 249);
    EXPECT_EQ(CurrentItemBackground(palette), lightened);

    struct Item {
        int index;
        bool current;
        QColor text;
    };
    // Row 4 (Only Me) is painted both plain and current: being current changes only the
    // background, and the text stays blue.
    for (const Item& item :
        { Item { 0, false, kRed }, Item { 2, true, kGreen }, Item { 4, false, kBlue }, Item { 4, true, kBlue } }) {
        SCOPED_TRACE(testing::Message() << item.index << (item.current ? " current" : ""));
        QImage image(200, 20, QImage::Format_RGB32);
        // Magenta marks any pixel the delegate leaves unpainted, and none may remain.
        image.fill(Qt::magenta);
        QStyleOptionViewItem option;
        option.initFrom(combo.view());
        option.rect = image.rect();
        option.palette = palette;
        option.font = combo.font();
        if (item.current)
            option.state |= QStyle::State_Selected;
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, combo.model()->index(item.index, 0));
        }
        const QColor background = item.current ? lightened : QColor(Qt::white);
        // Opposite corners sample the background away from the text.
        EXPECT_EQ(image.pixelColor(1, 1), background);
        EXPECT_EQ(image.pixelColor(199, 19), background);
        EXPECT_EQ(CountPixelsNear(image, Qt::magenta, 0), 0);
        EXPECT_GT(CountPixelsNear(image, item.text, 24), 0);
    }
}

TEST_F(PropertyComboColors, ChoosingAValueRecoloursTheItems)
{
    StorePolicy(QStringLiteral("Facebook"));
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EWebsite"));
    SetValues(property, FacebookFriends, FacebookFriends);
    CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
    EXPECT_EQ(ForegroundColors(combo), (QList<QColor> { kRed, kRed, kGreen, kBlue, kBlue }));

    const int onlyMe = combo.findText(QStringLiteral("Only Me"));
    combo.setCurrentIndex(onlyMe);
    emit combo.activated(onlyMe);
    // SetValue marks the site value as not read (-1); every item is compared with that now.
    ASSERT_EQ(SiteOf(property), -1);
    const int site = -1;
    for (int i = 0; i < combo.count(); ++i) {
        const int value = combo.ItemValue(i);
        // The expected colour is taken from the property's own CompareColor with site -1, so the
        // check follows that comparison rather than a fixed colour.
        EXPECT_EQ(ForegroundColors(combo)[i], ColorFromRef(property->CompareColor(&value, &site))) << i;
    }
    // Public was red before the choice, so a different colour here shows the items were
    // recoloured.
    EXPECT_NE(ForegroundColors(combo)[0], kRed);
}
