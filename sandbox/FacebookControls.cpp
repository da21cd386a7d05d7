/*
 * Renders the settings-list markup and the audience controls for the settings pages. sectionRow
 * and sectionList build the list items and their group. audienceControl reads an AudienceSetting
 * and emits either the selector template, which carries a hidden form input, or a popover whose id
 * comes from Context::nextId; a hidden decoy selector may come before either one.
 * audienceMenuItems gives the same options as JSON with the current one checked. Every visible
 * label comes from Context::label.
 */
#include "sandbox/FacebookControls.h"

#include "sandbox/FacebookChrome.h"
#include "sandbox/Html.h"

#include <QJsonObject>

namespace Sandbox::Facebook {

namespace {

// The hidden input posts the value as privacy_data[section], so a selector is part of the form.
// The popover template has no input.
const char* const kSelector
    = R"HTML(<div class="uiSelector inlineBlock audienceSelector dynamicIconSelector uiSelectorNormal uiSelectorDynamicLabel" data-section="{{section}}" data-value="{{value}}">
<div class="uiToggle wrap"><a class="uiSelectorButton uiButton uiButtonSuppressed" role="button" href="#" aria-haspopup="1" rel="toggle"{{aria}} data-tooltip="{{label}}"><i class="mrs img sp_audience_{{value}}"></i><span class="uiButtonText">{{label}}</span></a>
<div class="uiSelectorMenuWrapper uiToggleFlyout"></div></div>
<input type="hidden" name="privacy_data[{{section}}]" value="{{value}}" autocomplete="off"></div>
)HTML";

const char* const kPopover
    = R"HTML(<div class="uiPopover _6a _6b" data-section="{{section}}"><a class="_p _55pi _2agf" role="button" href="#" aria-haspopup="true" aria-expanded="false" rel="toggle" id="{{id}}"{{aria}}><span class="_55pe">{{label}}</span></a></div>
)HTML";

} // namespace

// A row is open when its editor markup is non-empty. The editor goes in as markup, while every
// other field is escaped; key appears both in data-section and in the link's section parameter.
QString sectionRow(const SectionRow& row)
{
    const bool open = !row.editor.isEmpty();
    return QStringLiteral("<li class=\"fbSettingsListItem clearfix uiListItem%1\" data-section=\"%2\">"
                          "<a class=\"pvl clearfix fbSettingsListLink\" href=\"/settings?tab=%3&amp;section=%2\" "
                          "ajaxify=\"%4\" rel=\"async\"><span class=\"fbSettingsListItemLabel\">%5</span>"
                          "<span class=\"fbSettingsListItemContent fcg\">%6</span>"
                          "<span class=\"fbSettingsListItemEdit\">Edit</span></a>"
                          "<div class=\"content\">%7</div></li>\n")
        .arg(open ? QStringLiteral(" openPanel") : QString(), Html::escape(row.key), Html::escape(row.tab),
            Html::escape(row.ajaxify), Html::escape(row.title), Html::escape(row.summary), row.editor);
}

QString sectionList(const QString& heading, const QString& rows)
{
    return QStringLiteral("<div class=\"fbSettingsSectionsGroup\"><h3>%1</h3><ul class=\"uiList fbSettingsList\">\n%2"
                          "</ul></div>\n")
        .arg(Html::escape(heading), rows);
}

QString closeControl()
{
    return QStringLiteral(
        "<div class=\"mtm fbSettingsEditorFooter\"><a class=\"_cuh\" href=\"#\" role=\"button\">Close</a></div>");
}

QString audienceSummary(const Context& context, const AudienceSetting& setting)
{
    return context.label(setting.value);
}

// An explicit ariaLabel takes precedence: an empty one means no attribute, and any other is used
// as is. Without one, the label of the value is used, except for "custom".
std::optional<QString> audienceAriaLabel(const Context& context, const AudienceSetting& setting)
{
    if (setting.ariaLabel) {
        if (setting.ariaLabel->isEmpty())
            return std::nullopt;
        return setting.ariaLabel;
    }
    // A Custom audience is described by its people and lists, not by a single label.
    if (setting.value == QLatin1String("custom"))
        return std::nullopt;
    return context.label(setting.value);
}

QString audienceControl(Context& context, const QString& key)
{
    const AudienceSetting setting = audienceSetting(context.account, key);
    const std::optional<QString> aria = audienceAriaLabel(context, setting);
    const QString ariaAttribute = aria ? QStringLiteral(" aria-label=\"%1\"").arg(Html::escape(*aria)) : QString();
    const QString label = Html::escape(context.label(setting.value));
    QString html;
    // The decoy's section is "decoy_" followed by key, with the value only_me, so its hidden input
    // posts privacy_data[decoy_<key>] rather than the real key.
    if (setting.hiddenDecoy) {
        // A selector the site keeps hidden (an unused form row) before the real one.
        html += QStringLiteral("<div class=\"hidden_elem\">")
            + Html::fill(QString::fromUtf8(kSelector),
                { { "section", QStringLiteral("decoy_") + key }, { "value", QStringLiteral("only_me") },
                    { "label", Html::escape(context.label(QStringLiteral("only_me"))) },
                    { "aria", QStringLiteral(" aria-label=\"%1\"").arg(Html::escape(context.label("only_me"))) } })
            + QStringLiteral("</div>");
    }
    // Any control value other than "popover", including an empty one, gets the selector.
    if (setting.control == QLatin1String("popover")) {
        html += Html::fill(QString::fromUtf8(kPopover),
            { { "section", Html::escape(key) }, { "id", context.nextId() }, { "aria", ariaAttribute },
                { "label", label } });
    } else {
        html += Html::fill(QString::fromUtf8(kSelector),
            { { "section", Html::escape(key) }, { "value", Html::escape(setting.value) }, { "aria", ariaAttribute },
                { "label", label } });
    }
    return html;
}

// Always writes an aria-label, unlike audienceControl. The escaped label is reused inside that
// attribute.
QString audienceSelectorMarkup(const Context& context, const QString& section, const QString& value)
{
    const QString label = Html::escape(context.label(value));
    return Html::fill(QString::fromUtf8(kSelector),
        { { "section", Html::escape(section) }, { "value", Html::escape(value) },
            { "aria", QStringLiteral(" aria-label=\"%1\"").arg(label) }, { "label", label } });
}

// One item per option, in the setting's order, and only the option equal to the current value is
// checked. If the value is not among the options, none is checked.
QJsonArray audienceMenuItems(const Context& context, const QString& key)
{
    const AudienceSetting setting = audienceSetting(context.account, key);
    QJsonArray items;
    for (const QString& option : setting.options) {
        items.append(QJsonObject {
            { "key", option }, { "label", context.label(option) }, { "checked", option == setting.value } });
    }
    return items;
}

// The title is escaped, and the control is followed by the Close link.
QString audienceEditor(Context& context, const AudienceSectionDef& def)
{
    return QStringLiteral("<div class=\"fbSettingsEditor uiBoxGray\"><div class=\"mbs\">%1</div>%2%3</div>")
        .arg(Html::escape(def.title), audienceControl(context, def.key), closeControl());
}

} // namespace Sandbox::Facebook
