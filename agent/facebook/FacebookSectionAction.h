#pragma once

// The common ground of Facebook's settings actions: the settings object whose properties they
// read and write, the page addresses on the configured Facebook base address, and the two
// questions every step asks (review or update; may this update widen a setting).

#include "agent/engine/ActionFamilies.h"

#include <optional>

namespace Settings {
class CBoolProp;
class CFacebookSettings;
class CPermissionProp;
} // namespace Settings

namespace Facebook {

class CFacebookSectionAction : public CFacebookWebAction {
public:
    // settings must outlive the action (the application's settings object owns it).
    explicit CFacebookSectionAction(Settings::CFacebookSettings& settings);

    Settings::CFacebookSettings& FacebookSettings() const { return *m_settings; }

    // Review mode: read the site only.
    bool IsReview() const;
    // An update may set the site to any value: the automatic-test mode is on or the job is not
    // unattended. Otherwise (an unattended job) it only narrows a setting.
    bool MayWiden() const;

    // A check box the site saves once it is clicked: its state becomes property's site value
    // (and in review its policy value too); an update clicks it when it must change, where an
    // unattended job only unchecks it.
    void SyncCheckBox(const Mshtml::CDispatchDriver& box, Settings::CBoolProp& property) const;

    // A setting the page offers only as Friends or no one (Only Me), each shown as a number.
    struct FriendsOrOnlyMe {
        int friendsCode;
        int onlyMeCode;
    };
    enum class Decision { Keep, Write, CannotWrite };
    // Records the page's code (nothing when it shows no number) as property's site value, and
    // in review as its policy value too. Write (with *writeCode) when the policy asks for the
    // other of the two values and this job may set it; Keep when nothing is to be written;
    // CannotWrite when the policy asks for an audience the page does not offer.
    Decision DecideFriendsOrOnlyMe(
        Settings::CPermissionProp& property, std::optional<int> siteCode, FriendsOrOnlyMe codes, int* writeCode) const;

protected:
    // Start with the page at path on the Facebook base address.
    int StartPage(const QString& path);

private:
    // Kept only so that Clone can build the same action again.
    Settings::CFacebookSettings* m_settings;
};

// The element with id "contentarea" of the document, the container of the settings sections.
Mshtml::CDispatchDriver ContentArea(const Mshtml::CDispatchDriver& document);

} // namespace Facebook
