/*
 * Builds the progress window's texts. ProgressText picks one of four formats by phase and run
 * mode, fills the brand and network placeholders, and then puts in the user's name. PromoTexts
 * builds the three promotions with 48-pixel pictures.
 */
#include "agent/desktop/ProgressTexts.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/Placeholders.h"

namespace Desktop {

namespace {

const char kLoggingIn[] = "Logging into [ORGNAME] as %s...";
const char kReviewing[] = "Reviewing [ORGNAME] setting for %s...\nThis may take several seconds.";
const char kUpdating[] = "Updating [ORGNAME] setting for %s...\nThis may take several seconds.";
const char kScheduledScan[] = "Performing scheduled scan for %s...\nThis may take several seconds.";

constexpr int kPromoPictureSize = 48;

} // namespace

QString ProgressText(
    bool loginPhase, const ProgressRunMode& mode, const QString& network, const QString& userName, const QString& email)
{
    // Scheduled scan is the default, so only an unattended run that is not a follow-up keeps it.
    // For example, outside login, unattended with followUp false gives "Performing scheduled scan
    // ...", while the same run with followUp set and review false gives "Updating ...".
    const char* format = kScheduledScan;
    if (loginPhase)
        format = kLoggingIn;
    else if (!mode.unattended || mode.followUp)
        format = mode.review ? kReviewing : kUpdating;
    // An empty userName falls back to email; if both are empty, %s becomes empty.
    const QString name = userName.isEmpty() ? email : userName;
    // Placeholders are filled before %s is replaced, so the name itself is never filled. The
    // replace changes every "%s" in the text.
    QString text = Look::LoadPlaceholderString(QString::fromLatin1(format), network);
    return text.replace(QLatin1String("%s"), name);
}

bool ShowsNormally(bool loginPhase, const ProgressRunMode& mode)
{
    return loginPhase && !mode.unattended;
}

QList<PromoText> PromoTexts(const QString& network)
{
    const QSize size(kPromoPictureSize, kPromoPictureSize);
    auto fill = [&](const char* text) { return Look::LoadPlaceholderString(QString::fromUtf8(text), network); };
    QPixmap networkPicture = Look::NetworkPicture(network, size);
    // A network with no picture of its own uses the product icon for the third promotion.
    if (networkPicture.isNull())
        networkPicture = Look::ProductIcon().pixmap(size);
    return {
        { fill("[PRODUCTNAME] compares every privacy setting of your account with the level you chose."),
            fill("Settings that differ are listed in a report you can open from the icon's menu."),
            Look::LevelPicture(0, Look::PictureState::Checked, size) },
        { fill("[PRODUCTNAME] checks your accounts on a schedule, even while you are away."),
            fill("Choose the days and the hour on the \"Admin\" page of the settings."),
            Look::ProductIcon().pixmap(size) },
        { fill("One place for Facebook, Google+, LinkedIn and Twitter."),
            fill("Add another account with \"Settings...\" in the icon's menu."), networkPicture },
    };
}

} // namespace Desktop
