#include "agent/networks/linkedin/LinkedInCaptcha.h"

#include "agent/networks/linkedin/LinkedInWebAction.h"

#include "agent/engine/CaptchaImage.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/LoginDialogs.h"

#include <QUrl>

namespace LinkedIn {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

CaptchaResult SolveCaptcha(Login::ICaptchaDlg& dialog, const CDispatchDriver& document, const CDispatchDriver& form)
{
    // An answer already in the field was typed by us: the form is on its way, and the page that
    // comes next (signed in, or a new check with an empty field) is looked at then.
    const CDispatchDriver sentField = Mshtml::ElementById(document, QStringLiteral("recaptcha_response_field"));
    if (sentField && !CHtmlHelpers::GetValue(sentField).isEmpty())
        return CaptchaResult::Loading;
    const CDispatchDriver holder = Mshtml::ElementById(document, QStringLiteral("recaptcha_image"));
    const CDispatchDriver image = CHtmlHelpers::FirstByTag(holder, QStringLiteral("img"));
    if (!image)
        return CaptchaResult::NotAnswered;
    const QUrl source(image.GetString(QStringLiteral("src")));
    if (!source.isValid() || source.scheme().isEmpty() || source.host().isEmpty() || source.path().isEmpty())
        return CaptchaResult::NotAnswered;

    QByteArray png;
    switch (Engine::ReadPageImage(image, &png)) {
    case Engine::PageImage::Read:
        break;
    case Engine::PageImage::NotLoaded:
        return CaptchaResult::Loading;
    case Engine::PageImage::Failed:
        return CaptchaResult::NotAnswered;
    }
    QString answer;
    if (!dialog.Ask(kSiteName, png, &answer))
        return CaptchaResult::NotAnswered;

    // The page is read again: the person may have taken long, and the page may have changed.
    const CDispatchDriver field = Mshtml::ElementById(document, QStringLiteral("recaptcha_response_field"));
    const CDispatchDriver submit = CHtmlHelpers::FindSubmitButton(form);
    if (!field || !submit)
        return CaptchaResult::NotAnswered;
    CHtmlHelpers::SetValue(field, answer);
    CHtmlHelpers::Click(submit);
    return CaptchaResult::Sent;
}

} // namespace LinkedIn
