/*
 * Holds the setup program's token table and language table and applies them. ReplaceSetupTokens
 * scans a text once, swapping known bracketed tokens for fixed names. Its widget form runs that
 * over a window and all its descendants. ApplyLanguageCode turns a short code into the default
 * locale.
 */
#include "setup/SetupTexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPair>
#include <QWidget>
#include <QWizardPage>

namespace Setup {

namespace {

// The search offer belongs to the maker's services; its name is branding outside this
// program, and no text of the removal uses it.
const QString kSearchName = QStringLiteral("Vantorel Search");

// Tried in list order at each "["; no token is a prefix of another, so the order never changes the
// result.
const QList<QPair<QString, QString>>& Tokens()
{
    static const QList<QPair<QString, QString>> tokens = {
        { QStringLiteral("[PRODUCTNAME]"), QStringLiteral("Vantorel Lumiveil") },
        { QStringLiteral("[BRANDNAME]"), QStringLiteral("Vantorel") },
        { QStringLiteral("[ENJOYPRODUCTNAME]"), QStringLiteral("Lumiveil") },
        { QStringLiteral("[SEARCHNAME]"), kSearchName },
    };
    return tokens;
}

struct Language {
    const char* code;
    QLocale::Language language;
    QLocale::Territory territory;
};

// Searched in order, and the first code wins. "CN" and "CNT" give the same locale, and "AR" sets
// no territory.
const Language kLanguages[] = {
    { "EN", QLocale::English, QLocale::UnitedStates },
    { "IT", QLocale::Italian, QLocale::Italy },
    { "PT", QLocale::Portuguese, QLocale::Portugal },
    { "DE", QLocale::German, QLocale::Germany },
    { "ES", QLocale::Spanish, QLocale::Spain },
    { "FR", QLocale::French, QLocale::France },
    { "JP", QLocale::Japanese, QLocale::Japan },
    { "CN", QLocale::Chinese, QLocale::Taiwan },
    { "CNT", QLocale::Chinese, QLocale::Taiwan },
    { "CNS", QLocale::Chinese, QLocale::China },
    { "AR", QLocale::Arabic, QLocale::AnyTerritory },
    { "EL", QLocale::Greek, QLocale::Greece },
    { "HE", QLocale::Hebrew, QLocale::Israel },
    { "NL", QLocale::Dutch, QLocale::Netherlands },
    { "RU", QLocale::Russian, QLocale::Russia },
};

} // namespace

QString ReplaceSetupTokens(const QString& text)
{
    QString result;
    qsizetype pos = 0;
    // Example: "[PRODUCTNAME] Setup" becomes "Vantorel Lumiveil Setup", while an unknown "[X]" is
    // copied one character at a time. Inserted values are not scanned again and hold no "[", so a
    // second call on the result changes nothing.
    while (pos < text.size()) {
        bool replaced = false;
        if (text.at(pos) == u'[') {
            for (const auto& [token, value] : Tokens()) {
                if (QStringView(text).mid(pos).startsWith(token)) {
                    result += value;
                    pos += token.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += text.at(pos++);
    }
    return result;
}

void ReplaceSetupTokens(QWidget* widget)
{
    if (!widget)
        return;
    widget->setWindowTitle(ReplaceSetupTokens(widget->windowTitle()));
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    // The widget itself is added so that its own texts are replaced too; findChildren already
    // reaches every descendant.
    widgets.prepend(widget);
    for (QWidget* child : widgets) {
        // A widget gets at most one of the label, button or group replacements, but a wizard page
        // is handled in addition to them.
        if (auto* label = qobject_cast<QLabel*>(child))
            label->setText(ReplaceSetupTokens(label->text()));
        else if (auto* button = qobject_cast<QAbstractButton*>(child))
            button->setText(ReplaceSetupTokens(button->text()));
        else if (auto* group = qobject_cast<QGroupBox*>(child))
            group->setTitle(ReplaceSetupTokens(group->title()));
        if (auto* page = qobject_cast<QWizardPage*>(child)) {
            page->setTitle(ReplaceSetupTokens(page->title()));
            page->setSubTitle(ReplaceSetupTokens(page->subTitle()));
        }
    }
}

QString SetupTitle()
{
    return ReplaceSetupTokens(QString::fromLatin1(Text::kTitle));
}

QString RemovalErrorText(int code)
{
    // Codes 0, 1 and 2 have texts of their own; code 2's reports that the package manager did not
    // remove the product. Every other code gives "Unknown error".
    if (code == 0)
        return QString();
    if (code == 1)
        return QStringLiteral("Can't open product registry key");
    if (code == 2)
        return QStringLiteral(
            "The package manager did not remove the product: the removal was not authorised or failed.");
    return QString::fromLatin1(Text::kUnknownError);
}

bool ApplyLanguageCode(const QString& code)
{
    // Only the part before the first "-" counts, upper-cased: "de-DE" gives "DE", German in
    // Germany, and "cns" gives "CNS". "zh-CN" gives "ZH", which is not in the table.
    const QString key = code.toUpper().section(u'-', 0, 0);
    for (const Language& language : kLanguages) {
        if (key == QLatin1String(language.code)) {
            // Changes only the default locale used by locales created from now on, and returns at
            // the first match.
            QLocale::setDefault(QLocale(language.language, language.territory));
            return true;
        }
    }
    return false;
}

} // namespace Setup
