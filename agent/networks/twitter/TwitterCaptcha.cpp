// Twitter's security check during the sign-in: the "recaptcha_image" holds an image of a code;
// a person reads it in the security-check dialog, and the answer goes into
// "recaptcha_response_field" of the same form, together with the account's e-mail and password,
// which Twitter asks for again.

#include "agent/networks/twitter/TwitterLogin.h"

#include "agent/networks/twitter/TwitterPageMark.h"
#include "agent/networks/twitter/TwitterWebAction.h"

#include "agent/engine/CaptchaImage.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"

#include <QUrl>

namespace Twitter {

using Mshtml::CDispatchDriver;
using Mshtml::ElementById;

namespace {

// The image's address is a whole address of a page (scheme, host and path).
bool IsAbsoluteImageAddress(const QString& src)
{
    const QUrl url(src, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() && !url.path().isEmpty();
}

} // namespace

CTwitterLogin::CaptchaResult CTwitterLogin::SolveTwitterCaptcha(const CDispatchDriver& document)
{
    // The check's image, as the page shows it: it is served only to this sign-in's session, so
    // it is read from the page rather than loaded again.
    const CDispatchDriver holder = ElementById(document, QStringLiteral("recaptcha_image"));
    const CDispatchDriver image = FirstByTag(holder, QStringLiteral("img"));
    if (!image || !IsAbsoluteImageAddress(image.GetString(QStringLiteral("src"))))
        return CaptchaResult::NotAnswered;
    QByteArray png;
    switch (Engine::ReadPageImage(image, &png)) {
    case Engine::PageImage::Read:
        break;
    case Engine::PageImage::NotLoaded:
        return CaptchaResult::NotYet;
    case Engine::PageImage::Failed:
        return CaptchaResult::NotAnswered;
    }

    // Where the answer goes, looked up before the person is asked: a page that cannot take an
    // answer, or would send the password off the site, is not worth their time.
    const CDispatchDriver response = ElementById(document, QStringLiteral("recaptcha_response_field"));
    const CDispatchDriver form = FindAncestorByTag(holder, QStringLiteral("form"));
    const CDispatchDriver submit = FindSubmitButton(form);
    if (!response || !form || !submit)
        return CaptchaResult::NotAnswered;
    if (!m_outcome.PasswordMayGo(View(), CTwitterWebAction::SiteName(), submit))
        return CaptchaResult::NotYet; // off the site, the login has failed with the reason

    // A person takes their time: the step timer waits meanwhile and starts afresh after.
    CTickTimer& stepTimer = Engine::State().stepTimer;
    stepTimer.stopped = 1;
    QString answer;
    const bool answered = m_services.captchaDialog->Ask(CTwitterWebAction::SiteName(), png, &answer);
    stepTimer.stopped = 0;
    stepTimer.Start(Engine::ReadTimeouts().stepMs);
    if (!answered)
        return CaptchaResult::NotAnswered;

    SetValue(response, answer);
    if (const CDispatchDriver user = FindByNameAttribute(form, QStringLiteral("session[username_or_email]")))
        SetValue(user, m_email);
    if (const CDispatchDriver password = FindByNameAttribute(form, QStringLiteral("session[password]")))
        SetValue(password, m_password);
    if (m_id.isEmpty())
        m_acceptAnyAccount = 1;
    MarkDocumentLeft(document);
    Click(submit);
    return CaptchaResult::Sent;
}

} // namespace Twitter
