/*
 * Builds the markup of single settings controls from the request's account. The current value
 * comes from the model's flagSetting or choiceSetting, and the option text comes from the
 * context's labels. controlLine then wraps a control with its label.
 */
#include "sandbox/GoogleControls.h"

#include "sandbox/GoogleContext.h"
#include "sandbox/GoogleModel.h"
#include "sandbox/Html.h"

namespace Sandbox::Google {

QString plainBox(const Context& context, const QString& name, const QString& extraAttributes, const QString& cls)
{
    // Example: a set, enabled flag "FAddHashtags" with no extra attributes gives <input
    // type="checkbox" class="Vfb" data-name="FAddHashtags" checked>. extraAttributes goes in
    // unescaped after one space.
    return QStringLiteral("<input type=\"checkbox\" class=\"%1\" data-name=\"%2\"%3%4%5>")
        .arg(Html::escape(cls), Html::escape(name),
            extraAttributes.isEmpty() ? QString() : QLatin1Char(' ') + extraAttributes,
            flagSetting(context.account, name) ? QStringLiteral(" checked") : QString(),
            isDisabled(context.account, name) ? QStringLiteral(" disabled") : QString());
}

QString ariaBox(const Context& context, const QString& name, const QString& labelId, const QString& confirmWhen)
{
    // aria-checked is the text "true" or "false", and data-confirm appears only when confirmWhen
    // is non-empty.
    return QStringLiteral(
        "<div class=\"Gfb\" role=\"checkbox\" tabindex=\"0\" aria-checked=\"%1\" aria-labelledby=\"%2\" "
        "data-name=\"%3\"%4></div>")
        .arg(flagSetting(context.account, name) ? QStringLiteral("true") : QStringLiteral("false"),
            Html::escape(labelId), Html::escape(name),
            confirmWhen.isEmpty() ? QString() : QStringLiteral(" data-confirm=\"%1\"").arg(Html::escape(confirmWhen)));
}

QString privacySelector(const Context& context, const QString& name)
{
    const QString value = choiceSetting(context.account, name);
    // A value outside permissionValues() gives indexOf -1, which is raised to 0. The button then
    // shows the first option's text while data-value keeps the stored value.
    const qsizetype index = std::max<qsizetype>(0, permissionValues().indexOf(value));
    return QStringLiteral("<div role=\"button\" tabindex=\"0\" aria-haspopup=\"true\" class=\"d-k-l d-y-r-c g-h-f-ck "
                          "b-qb\" data-name=\"%1\" data-value=\"%2\"><span class=\"d-y-r-c-ha\">%3</span>"
                          "<span class=\"d-y-r-c-Qa\" aria-hidden=\"true\"></span></div>")
        .arg(Html::escape(name), Html::escape(value), Html::escape(context.labels().privacy[size_t(index)]));
}

QString controlLine(const QString& control, const QString& label, const QString& labelId)
{
    // The control is already markup and goes in as it is; the id attribute appears only for a
    // non-empty labelId.
    return QStringLiteral("<div class=\"Hfb\">%1 <span class=\"Ifb\"%2>%3</span></div>\n")
        .arg(control, labelId.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(Html::escape(labelId)),
            Html::escape(label));
}

} // namespace Sandbox::Google
