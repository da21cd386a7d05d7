// The factories the settings sheet builds its pages with.

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/pages/AppListPage.h"
#include "agent/editor/pages/BasicPropertyPage.h"
#include "agent/editor/pages/SchedulingPropertyPage.h"
#include "agent/editor/pages/SettingsPropertyPage.h"
#include "agent/editor/pages/TablePropertyPage.h"

namespace Settings {

PageList CreateNetworkPages(const QString& network, EditorContext& context, QWidget* parent)
{
    // The legend explains the comparison colours, so it is shown only when there are site
    // values to compare with.
    const bool withLegend = SiteValuesKnown(context.settings);
    PageList pages;
    for (const PageSpec* spec : NetworkPageSpecs(network)) {
        if (spec->layout == PageLayout::AppList)
            pages.push_back(new CAppListPropertyPage(*spec, withLegend, context, parent));
        else
            pages.push_back(new CTablePropertyPage(*spec, withLegend, context, parent));
    }
    return pages;
}

CSettingsPropertyPage* CreateBasicPage(const QString& network, EditorContext& context, QWidget* parent)
{
    return new CBasicPropertyPage(network, context, parent);
}

CSettingsPropertyPage* CreateSchedulingPage(EditorContext& context, QWidget* parent)
{
    return new CSchedulingPropertyPage(context, parent);
}

} // namespace Settings
