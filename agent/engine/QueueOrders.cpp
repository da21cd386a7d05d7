// FIXME: the interim queue orders of LinkedIn, Twitter and Google+, whose actions do not exist
// yet; names without an action are skipped. Each list goes once its network registers a table of
// actions as Facebook does (agent/facebook/FacebookActions.cpp), from which its order is derived.

#include "agent/engine/ActionRegistry.h"

#include <QStringList>

namespace Engine {

namespace {

const QStringList kLinkedInSettings = {
    QStringLiteral("LinkedIn::CLinkedInActivityBroadcast"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSeeActivityFeed"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSeeConnections"),
    QStringLiteral("LinkedIn::CLinkedInWhatOthersSee"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSeePhoto"),
    QStringLiteral("LinkedIn::CLinkedInLinkedInViewersBox"),
    QStringLiteral("LinkedIn::CLinkedInSecurity"),
    QStringLiteral("LinkedIn::CLinkedInPartnersInMail"),
    QStringLiteral("LinkedIn::CLinkedInMessages"),
    QStringLiteral("LinkedIn::CLinkedInWhoCanSendInvitations"),
};

const QStringList kGoogleSettings = {
    QStringLiteral("Google::CGoogleWhoCanInteract"),
    QStringLiteral("Google::CGoogleWhoCanHangout"),
    QStringLiteral("Google::CGoogleNotifications"),
    QStringLiteral("Google::CGoogleGeneral"),
    QStringLiteral("Google::CGoogleProfile"),
    QStringLiteral("Google::CGooglePhotos"),
    QStringLiteral("Google::CGoogleEndorsements"),
};

} // namespace

QStringList InterimLoginActionNames(Network network)
{
    switch (network) {
    case Network::LinkedIn:
        return { QStringLiteral("LinkedIn::CLinkedInLogin") };
    case Network::Twitter:
        return { QStringLiteral("Twitter::CTwitterLogin") };
    case Network::GooglePlus:
        return { QStringLiteral("Google::CGoogleLogin") };
    case Network::Facebook:
        break;
    }
    return {};
}

QStringList InterimSettingsActionNames(Network network)
{
    switch (network) {
    case Network::LinkedIn:
        return kLinkedInSettings;
    case Network::Twitter:
        return { QStringLiteral("Twitter::CTwitterPrivacy") };
    case Network::GooglePlus:
        return kGoogleSettings;
    case Network::Facebook:
        break;
    }
    return {};
}

} // namespace Engine
