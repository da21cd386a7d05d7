#pragma once

#include <QString>

#include <array>

namespace Sandbox::Google {

// The texts of the Google pages' controls in one interface language: the options of the two
// pop-up lists, the save status and the buttons. The agent tells options apart by comparing a
// selector's text with its options' texts, so every language works the same way; longer
// descriptions on the pages stay in English.
struct Labels {
    // In the order of permissionValues() and hangoutValues() (GoogleModel.h).
    std::array<QString, 5> privacy;
    std::array<QString, 3> hangout;
    QString everyoneElse;
    QString saving; // always ends in "...", which is how a reader tells a save under way
    QString saved;
    QString notSaved;
    QString save;
    QString cancel;
    QString yes;
    QString customize;
    QString signOut;
};

// The labels of a language of interfaceLanguages() (English for any other).
const Labels& labels(const QString& language);

} // namespace Sandbox::Google
