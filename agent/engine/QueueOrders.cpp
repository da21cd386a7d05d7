// FIXME: the interim queue orders of LinkedIn and Twitter, whose actions do not exist yet; names
// without an action are skipped. Each list goes once its network registers a table of actions as
// Facebook and Google+ do (agent/facebook/FacebookActions.cpp, agent/networks/google/GoogleActions.cpp),
// from which its order is derived.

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

} // namespace

QStringList InterimLoginActionNames(Network network)
{
    switch (network) {
    case Network::LinkedIn:
        return { QStringLiteral("LinkedIn::CLinkedInLogin") };
    case Network::Twitter:
        return { QStringLiteral("Twitter::CTwitterLogin") };
    case Network::Facebook:
    case Network::GooglePlus:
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
    case Network::Facebook:
    case Network::GooglePlus:
        break;
    }
    return {};
}

} // namespace Engine
