#pragma once

// The audience sections of the timeline and tagging page: who can post on the timeline, who
// sees what others post there, who sees posts the account is tagged in, and whom to add to
// the audience of a post the account is tagged in.

#include "agent/facebook/AudienceSection.h"

namespace Tagging {

class CWhoCanPostOnTimeline : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanPostOnTimeline(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanPostOnTimeline(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanPostOnTimeline"); }
};

class CWhoCanSeeOthersPosts : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanSeeOthersPosts(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanSeeOthersPosts(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSeeOthersPosts"); }
};

class CWhoCanSeeTaggedPosts : public Facebook::CAudienceSectionAction {
public:
    explicit CWhoCanSeeTaggedPosts(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanSeeTaggedPosts(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSeeTaggedPosts"); }
};

class CAddAudienceTaggedPosts : public Facebook::CAudienceSectionAction {
public:
    explicit CAddAudienceTaggedPosts(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CAddAudienceTaggedPosts(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CAddAudienceTaggedPosts"); }
};

} // namespace Tagging
