#pragma once

// The audience sections of the privacy page: who can look the account up by e-mail address or
// by phone number, who sees its future posts, who may send it friend requests.

#include "agent/facebook/AudienceSection.h"

namespace Privacy {

class CWhoCanLookYouUpByEmail : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanLookYouUpByEmail(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanLookYouUpByEmail(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanLookYouUpByEmail"); }
};

class CWhoCanLookYouUpByPhone : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanLookYouUpByPhone(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanLookYouUpByPhone(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanLookYouUpByPhone"); }
};

class CWhoCanSeeYourFuturePosts : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanSeeYourFuturePosts(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanSeeYourFuturePosts(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSeeYourFuturePosts"); }
};

class CWhoCanSendYouFriendRequests : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanSendYouFriendRequests(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanSendYouFriendRequests(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSendYouFriendRequests"); }
};

} // namespace Privacy
