#pragma once

#include <QString>

namespace Sandbox::Google {

class Context;

// The Google sites' pages and their scripts' endpoints, one family per file. Each handler
// answers one request; GoogleSite routes to them and has already checked the session where the
// route asks for one (and the "at" token of a save).

// GoogleSignIn.cpp (accounts site): sign-out, the sign-in forms and their branches, the
// "verify it's you" page, and the hop that carries a session to the other two sites.
void logout(Context& context);
void serviceLogin(Context& context);
void signInSubmit(Context& context);
void emailPage(Context& context);
void emailSubmit(Context& context);
void passwordPage(Context& context);
void accountChooser(Context& context);
void challengePage(Context& context);
void challengeSubmit(Context& context);
void setSid(Context& context);

// GoogleAccountPages.cpp (settings site): the account pages and the help page of the links.
void settingsHome(Context& context);
void accountPage(Context& context);
void personalInfoPage(Context& context);
void generalLightPage(Context& context);
void helpPage(Context& context);
// The settings pages' frame: the list of settings pages (current marked) and the content.
QString settingsLayout(const Context& context, const QString& current, const QString& heading, const QString& content);

// GooglePlusSettings.cpp (settings site): /settings/plus with every Google+ control.
void plusSettingsPage(Context& context);

// GoogleSaves.cpp (settings site): the saves the /settings/plus page makes.
void saveSetting(Context& context);
void saveHangout(Context& context);
void removeTagger(Context& context);

// GooglePlusPages.cpp (Google+ site): shared endorsements and the profile page.
void plusHome(Context& context);
void endorsementsPage(Context& context);
void endorsementsSubmit(Context& context);
void profileAboutPage(Context& context);

} // namespace Sandbox::Google
