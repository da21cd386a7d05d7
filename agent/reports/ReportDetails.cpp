/*
 * Builds the HTML details of a report by filling the fragment template. BuildDetails sorts the
 * properties of the input network into pages and groups in the order they are first met. It then
 * renders each group through groupText, which calls PropertyLine once per property. A page or
 * group heading appears only when at least one of its lines survives the mode's filter, and each
 * page ends with a break. When app entries are given, they follow as one extra section in which
 * each app becomes a group of its two properties.
 */
#include "agent/reports/ReportDetails.h"

#include "agent/policy/FacebookSettings.h"
#include "agent/policy/Property.h"
#include "agent/reports/HtmlText.h"

#include <QHash>

#include <utility>

namespace Reports {

namespace {

// Closes each tab's section, after its groups.
const QString kBreak = QStringLiteral("<br/>");

// Properties that share one group title within a page, kept in the order they were met.
struct Group {
    QString title;
    std::vector<const Settings::IProperty*> properties;
};

// A page's caption and its groups, in first-seen order.
struct Page {
    QString caption;
    std::vector<Group> groups;
};

// Linear search on the member named by key. A miss appends a default-built item with the key set,
// so the vector keeps first-appearance order. The returned reference stays valid only until the
// next append to the same vector. Example: keys A, B, A give items [A, B], and the third call
// returns the first item.
template <typename T> T& findOrAppend(std::vector<T>& items, QString T::*key, const QString& value)
{
    for (T& item : items) {
        if (item.*key == value)
            return item;
    }
    items.push_back(T {});
    items.back().*key = value;
    return items.back();
}

QString heading(const QString& fragment, const QString& placeholder, const QString& text)
{
    // Only the text is escaped; the fragment's own markup passes through as it is.
    return FillPlaceholders(fragment, { { placeholder, HtmlEscape(text) } });
}

// The lines of one group's properties, headed by the group fragment; empty without lines.
QString groupText(const QString& title, const std::vector<std::pair<const Settings::IProperty*, QString>>& entries,
    const ReportFragments& fragments, const DetailsInput& input)
{
    QString lines;
    for (const auto& [property, label] : entries)
        lines += PropertyLine(*property, label, fragments, input);
    if (lines.isEmpty())
        return QString();
    return heading(fragments.group, QStringLiteral("GROUP"), title) + lines;
}

} // namespace

QString AppsSectionCaption()
{
    return QStringLiteral("Applications");
}

QString AppCanSeeLabel()
{
    return QStringLiteral("Who can see");
}

QString AppInteractionsLabel()
{
    return QStringLiteral("Interactions");
}

// Picks the two texts by mode and returns empty whenever the mode's rule drops the property, so
// callers can concatenate the results directly.
QString PropertyLine(const Settings::IProperty& property, const QString& label, const ReportFragments& fragments,
    const DetailsInput& input)
{
    QString siteText;
    QString policyText;
    if (input.review) {
        if (!property.IsViolation())
            return QString();
        // A review reads the site's value into the policy value as well.
        siteText = property.PolicyText();
        policyText = property.StoredText();
    } else {
        if (!property.DiffersFromSite())
            return QString();
        // An unattended update only narrows settings; a site that was stricter than the
        // policy is not worth a line.
        if (input.unattended && !property.IsViolation())
            return QString();
        siteText = property.SiteText();
        policyText = property.PolicyText();
        // An empty or identical pair would show no change, so it yields no line.
        if (siteText.isEmpty() || policyText.isEmpty() || siteText == policyText)
            return QString();
    }
    // Every value is escaped; the two texts are wrapped in parentheses before escaping.
    const QHash<QString, QString> values {
        { QStringLiteral("PROPERTY"), HtmlEscape(label) },
        { QStringLiteral("SITEVAL"), HtmlEscape(u'(' + siteText + u')') },
        { QStringLiteral("POLICYVAL"), HtmlEscape(u'(' + policyText + u')') },
        { QStringLiteral("PRODUCTNAME"), HtmlEscape(input.productName) },
    };
    return FillPlaceholders(fragments.line, values);
}

QString BuildDetails(const ReportFragments& fragments, const DetailsInput& input)
{
    // A page's position is fixed by its first property, even when later properties of that page
    // come after other pages.
    std::vector<Page> pages;
    if (input.properties) {
        for (const Settings::IProperty* property : *input.properties) {
            // Null entries and properties of other networks are skipped; a null list yields no
            // property sections at all.
            if (!property || property->m_network != input.network)
                continue;
            Page& page = findOrAppend(pages, &Page::caption, property->m_page);
            findOrAppend(page.groups, &Group::title, property->m_group).properties.push_back(property);
        }
    }

    QString details;
    for (const Page& page : pages) {
        QString groups;
        for (const Group& group : page.groups) {
            // Labels come from each property's own label here, while app entries pass fixed labels
            // instead.
            std::vector<std::pair<const Settings::IProperty*, QString>> entries;
            for (const Settings::IProperty* property : group.properties)
                entries.emplace_back(property, property->m_label);
            groups += groupText(group.title, entries, fragments, input);
        }
        // A page heading is written only when one of its groups produced text.
        if (!groups.isEmpty())
            details += heading(fragments.tab, QStringLiteral("TAB"), page.caption) + groups + kBreak;
    }

    // The apps section always comes after all property pages.
    if (input.apps) {
        // Each app is a group of its own, titled with its name as the site shows it.
        QString groups;
        for (const Settings::CAppEntry& app : *input.apps) {
            // The braced list gives groupText the entry's two properties in a fixed order, with
            // the shared captions as labels.
            groups += groupText(app.m_name,
                { { &app.m_ECanSee, AppCanSeeLabel() }, { &app.m_FNonrequired, AppInteractionsLabel() } }, fragments,
                input);
        }
        if (!groups.isEmpty())
            details += heading(fragments.tab, QStringLiteral("TAB"), AppsSectionCaption()) + groups + kBreak;
    }
    // Empty when nothing passed the filters.
    return details;
}

} // namespace Reports
