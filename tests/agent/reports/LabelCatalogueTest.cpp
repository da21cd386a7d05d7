/*
 * Checks the label catalogue against the settings model and the report built from it. Each entry
 * must name an existing property of its network exactly once, with a non-empty label, group and
 * page. Building must copy the entries into the report's property list in table order, and
 * building a second time must start over. Each network's pages must also form one unbroken run in
 * the table.
 */
#include "ReportFixture.h"

#include "agent/reports/LabelCatalogue.h"

#include <QSet>

namespace ReportTest {

namespace {

class LabelCatalogueTest : public ReportFixture {
protected:
    // Maps a catalogue network name to its site settings in the fixture's settings; an unknown
    // name gives null, which the test treats as a failure.
    const Settings::CBasicSiteSettings* siteOf(const QString& network) const
    {
        if (network == u"Facebook")
            return &m_settings.m_facebook;
        if (network == u"LinkedIn")
            return &m_settings.m_linkedIn;
        if (network == u"Twitter")
            return &m_settings.m_twitter;
        if (network == u"Google+")
            return &m_settings.m_google;
        return nullptr;
    }
};

TEST_F(LabelCatalogueTest, EveryEntryNamesAPropertyOfItsNetworkOnce)
{
    QSet<QString> seen;
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        const QString network = QString::fromUtf16(entry.network);
        const QString name = QString::fromLatin1(entry.property);
        SCOPED_TRACE((network + u'/' + name).toStdString());
        const Settings::CBasicSiteSettings* site = siteOf(network);
        ASSERT_NE(site, nullptr);
        EXPECT_NE(site->Find(name), nullptr);
        EXPECT_FALSE(QString::fromUtf16(entry.label).isEmpty());
        EXPECT_FALSE(QString::fromUtf16(entry.group).isEmpty());
        EXPECT_FALSE(QString::fromUtf16(entry.page).isEmpty());
        // The key joins network and property, since one property name (FSecureBrowsing, for one)
        // appears under more than one network.
        EXPECT_FALSE(seen.contains(network + u'/' + name));
        seen.insert(network + u'/' + name);
    }
}

TEST_F(LabelCatalogueTest, BuildFillsThePropertiesAndTheReportListInTableOrder)
{
    const auto entries = Reports::LabelCatalogue();
    // The list is compared index by index with the catalogue, so its order must match the table's.
    const auto& list = m_report.Properties();
    ASSERT_EQ(list.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].property);
        EXPECT_EQ(list[i]->m_name, QString::fromLatin1(entries[i].property));
        EXPECT_EQ(list[i]->m_network, QString::fromUtf16(entries[i].network));
        EXPECT_EQ(list[i]->m_page, QString::fromUtf16(entries[i].page));
        EXPECT_EQ(list[i]->m_group, QString::fromUtf16(entries[i].group));
        EXPECT_EQ(list[i]->m_label, QString::fromUtf16(entries[i].label));
    }
    // A property that no page shows stays out (the hidden secure-browsing box of Facebook).
    EXPECT_TRUE(m_settings.m_facebook.m_FSecureBrowsing.m_label.isEmpty());
    EXPECT_EQ(m_settings.m_linkedIn.m_FSecureBrowsing.m_page, QStringLiteral("Privacy"));

    // Building again starts over.
    Reports::BuildLabelCatalogue(m_settings, m_report);
    // The size is unchanged after a second build, so the list is cleared rather than appended to.
    EXPECT_EQ(m_report.Properties().size(), entries.size());
}

TEST_F(LabelCatalogueTest, PagesOfEachNetworkAreContiguous)
{
    // The report groups by first appearance; a page split across the table would still
    // print once, but the editor lays its pages out from this order.
    QStringList order;
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        const QString key = QString::fromUtf16(entry.network) + u'/' + QString::fromUtf16(entry.page);
        // Only a change of key starts a new run, so a key already seen in an earlier run means a
        // page was split.
        if (order.isEmpty() || order.back() != key) {
            EXPECT_FALSE(order.contains(key)) << key.toStdString();
            order.append(key);
        }
    }
    EXPECT_EQ(order.size(), 6 + 2 + 1 + 6);
}

} // namespace

} // namespace ReportTest
