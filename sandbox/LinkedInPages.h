#pragma once

#include <QString>
#include <QStringList>

namespace Sandbox::LinkedIn {

class Context;

// The LinkedIn pages, one family per file. Each handler answers one request; LinkedInSite
// routes to them and has already dealt with the faults and, for the settings pages, with a
// missing or ended session.

// LinkedInSignIn.cpp: the home page, the sign-in form and its branches, the security check
// with its image, sign-out, the member's profile page.
void home(Context& context);
void loginPage(Context& context);
void loginSubmit(Context& context);
void captchaPage(Context& context);
void captchaImage(Context& context);
void captchaSubmit(Context& context);
void logout(Context& context);
void profileView(Context& context);
// The sign-in page that stands in for a page of a session that is missing or has ended: the
// form "login", coming back to redirect once signed in. email fills the e-mail field.
void reSignInPage(Context& context, const QString& email, const QString& redirect);

// LinkedInSettingsPages.cpp: the settings overview and the ten settings pages with their
// forms, each saved by a plain form post that answers with another page.
void settingsHome(Context& context);
const QStringList& settingsPaths();
void settingsPage(Context& context);
void settingsSave(Context& context);

} // namespace Sandbox::LinkedIn
