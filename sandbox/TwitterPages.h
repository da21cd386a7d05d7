#pragma once

#include "sandbox/TwitterContext.h"

namespace Sandbox::Twitter {

// The sign-in side (TwitterSignIn.cpp).
void home(Context& context); // "/": the front page, or the signed-in home
void loginPage(Context& context); // "/login"
void loginError(Context& context); // "/login/error": the form again, the message drawer shown
void checkPage(Context& context); // "/login/check": the security check of a pending sign-in
void captchaImage(Context& context); // "/i/captcha": the check's picture, for its browser only
void signInSubmit(Context& context); // POST "/sessions"
void logout(Context& context); // POST "/logout"

// The settings (TwitterSettings.cpp), signed in only.
void accountSettingsPage(Context& context); // "/settings", "/settings/account"
void securitySettingsPage(Context& context); // "/settings/security"
void securitySettingsSave(Context& context); // POST "/settings/security/update" (the page script's)

} // namespace Sandbox::Twitter
