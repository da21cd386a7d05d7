#pragma once

// LinkedIn's security check on its sign-in page: an image of a code ("recaptcha_image") that a
// person reads and types into "recaptcha_response_field" before the form is sent again. The
// image is read from the page itself (agent/engine/CaptchaImage.h) and shown in the
// security-check dialog (Login::ICaptchaDlg).

#include "agent/engine/DispatchDriver.h"

#include <QString>

namespace Login {
class ICaptchaDlg;
}

namespace LinkedIn {

enum class CaptchaResult {
    // The answer is in the page and the form was sent.
    Sent,
    // The check's image is still loading, or the answer was sent and the page has not changed
    // yet: look again at the next tick.
    Loading,
    // The person cancelled, or the page lacks a part of the check.
    NotAnswered,
};

// Shows the check of document (whose sign-in form is form) in dialog and sends the typed answer.
// dialog must not be null.
CaptchaResult SolveCaptcha(
    Login::ICaptchaDlg& dialog, const Mshtml::CDispatchDriver& document, const Mshtml::CDispatchDriver& form);

} // namespace LinkedIn
