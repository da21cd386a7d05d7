#pragma once

#include <QString>

#include <array>

namespace Sandbox::LinkedIn {

// The texts of the LinkedIn pages' controls in one interface language: the options of the
// choices, the buttons and the sign-in form's labels. The agent reads the controls by their
// ids and values, never by these texts; they follow the account's language as the real pages
// did. Longer descriptions stay in English.
struct Labels {
    // In the order of valuesOf() (LinkedInModel.h).
    std::array<QString, 4> permission;
    std::array<QString, 3> visibility;
    std::array<QString, 2> messageTypes;
    std::array<QString, 3> invitations;
    QString save;
    QString cancel;
    QString signIn;
    QString signOut;
    QString updated; // after a save
    QString email;
    QString password;
};

// The labels of a language of interfaceLanguages() (English for any other).
const Labels& labels(const QString& language);

} // namespace Sandbox::LinkedIn
