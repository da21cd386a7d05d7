/*
 * Handles the friends-share form of the applications tab: one checkbox per profile detail, each
 * mapped by kBoxes to a boolean setting. Run loads the tab, queues FindStep and fills m_boxes.
 * FindStep opens the form through its link, or by navigating to the section address when only the
 * older page link is there, and queues BoxStep. BoxStep pops m_boxes from the front, reading each
 * box into the settings on a review or clicking it towards policy on an update. It then submits
 * the form and queues AwaitSubmissionResponse, so the action ends after the site's answer.
 */
#include "agent/facebook/BringInfo.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteAddresses.h"

#include "agent/policy/FacebookSettings.h"

namespace Apps {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

const QString kFriendsShareLink = QStringLiteral("settings/applications/platform_friends_share/");
const QString kFriendsSharePage = QStringLiteral("friends_share.php");
const QString kFriendsShareSection = QStringLiteral("/settings?tab=applications&section=friends_share");

// Pairs a checkbox's name attribute with the settings member it maps to. The member is held as a
// pointer to member, so one table serves any settings object.
struct CBoxDef {
    const char* name;
    Settings::CBoolProp Settings::CFacebookSettings::*property;
};

// In the page's order.
const CBoxDef kBoxes[] = {
    { "fg_aboutme", &Settings::CFacebookSettings::m_FBio },
    { "fg_birthday", &Settings::CFacebookSettings::m_FBirthday },
    { "fg_family_relationship_status", &Settings::CFacebookSettings::m_FFamily },
    { "fg_relationship_details", &Settings::CFacebookSettings::m_FInterestedIn },
    { "fg_religion_politics", &Settings::CFacebookSettings::m_FReligious },
    { "website", &Settings::CFacebookSettings::m_FWebsite },
    { "online_presence", &Settings::CFacebookSettings::m_FOnline },
    { "fb_status", &Settings::CFacebookSettings::m_FStatus },
    { "photos", &Settings::CFacebookSettings::m_FPhotos },
    { "fg_videos", &Settings::CFacebookSettings::m_FVideos },
    { "fg_links", &Settings::CFacebookSettings::m_FLinks },
    { "notes", &Settings::CFacebookSettings::m_FNotes },
    { "fg_hometown", &Settings::CFacebookSettings::m_FHometown },
    { "location", &Settings::CFacebookSettings::m_FCity },
    { "fg_education_work", &Settings::CFacebookSettings::m_FWork },
    { "personal_info", &Settings::CFacebookSettings::m_FInterests },
    { "games_activity", &Settings::CFacebookSettings::m_FActivity },
};

} // namespace

CBringInfo::CBringInfo(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    for (const CBoxDef& box : kBoxes)
        m_properties.push_back(&(settings.*box.property));
}

int CBringInfo::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=applications"));
    m_steps.push_back(&CBringInfo::FindStep);
    // The queue of boxes still to handle is rebuilt from the settings this run works on.
    m_boxes.clear();
    for (const CBoxDef& box : kBoxes)
        m_boxes.emplace_back(QString::fromLatin1(box.name), &(FacebookSettings().*box.property));
    return started;
}

CDispatchDriver CBringInfo::GetSection(const CDispatchDriver& document)
{
    // The friends-share form is searched for in the whole document by a fragment of its action
    // attribute.
    return FindByTagAndAttributePart(document.GetObject(QStringLiteral("documentElement")), QStringLiteral("form"),
        QStringLiteral("action"), QStringLiteral("friends_share"), false);
}

int CBringInfo::FindStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const CDispatchDriver root = document.GetObject(QStringLiteral("documentElement"));
    // Newer link: clicking it opens the form, and BoxStep then waits for it.
    if (const CDispatchDriver link = CHtmlHelpers::FindLinkByUrl(root, kFriendsShareLink)) {
        action->m_steps.push_back(&CBringInfo::BoxStep);
        CHtmlHelpers::Click(link);
        return scope.Done(1);
    }
    // While neither link is on the page, the step is tried again at the next tick.
    if (!CHtmlHelpers::FindLinkByUrl(root, kFriendsSharePage))
        return scope.Done(0);
    QString url;
    QString error;
    // A refused site address ends the attempt with the reason FacebookUrl gave.
    if (!Engine::FacebookUrl(kFriendsShareSection, &url, &error)) {
        action->FailAttempt(error);
        return scope.Done(0);
    }
    action->m_steps.push_back(&CBringInfo::BoxStep);
    if (CFacebookView* view = action->View())
        view->Navigate(&url);
    return scope.Done(1);
}

int CBringInfo::BoxStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CBringInfo*>(action);
    // A form this step submitted earlier: its answer comes first.
    if (!Mshtml::AwaitSubmissionResponse(document, action))
        return scope.Done(0);
    const bool review = self->IsReview();
    CDispatchDriver submitted;
    if (const CDispatchDriver form = self->GetSection(document)) {
        while (!self->m_boxes.empty()) {
            const auto& [name, property] = self->m_boxes.front();
            const CDispatchDriver box = CHtmlHelpers::FindByNameAttribute(form, name);
            // A box not yet complete stops the loop. Boxes already handled stay popped, so the
            // next tick resumes with this one.
            if (!Mshtml::IsElementComplete(box))
                break;
            const int checked = CHtmlHelpers::GetChecked(box) ? 1 : 0;
            property->m_site = checked;
            if (review) {
                // A review adopts the page's state as policy.
                property->m_policy = checked;
            } else {
                // An unattended job only narrows: an unchecked box stays unchecked.
                if (!self->MayWiden() && !checked) {
                    self->m_boxes.pop_front();
                    continue;
                }
                // A box is clicked only to toggle it when its state differs from policy.
                if (checked != property->m_policy)
                    CHtmlHelpers::Click(box);
                // The first box that reaches here gives the form to submit, whether it was clicked
                // or not.
                if (!submitted)
                    submitted = CHtmlHelpers::FindAncestorByTag(box, QStringLiteral("form"));
            }
            const int now = CHtmlHelpers::GetChecked(box) ? 1 : 0;
            // A box still off policy after the click waits for the next tick, unless it is
            // disabled, in which case it is taken as it stands.
            if (now != property->m_policy && !CHtmlHelpers::IsDisabled(box))
                break;
            self->m_boxes.pop_front();
        }
    }
    // The form is submitted even with boxes left. The wait at the top of the step then holds the
    // next tick until the answer comes.
    if (!review && submitted)
        Mshtml::SubmitFormAwaitingResponse(submitted);
    if (!self->m_boxes.empty())
        return scope.Done(0);
    // The action ends once the site has answered the submission, not when the request left.
    if (!review && submitted)
        self->m_steps.push_back(&Mshtml::AwaitSubmissionResponse);
    return scope.Done(1);
}

} // namespace Apps
