/*
 * Reads or sets who can see the account's friend list, the people it follows and its followers, in
 * three queued steps: from the bookmarks page to the friends page, from the friends header's menu
 * to the privacy dialog, then across the dialog's audience selectors. Each step is a static
 * function that gets the current document and the action, and casts the action back to
 * CFriendsPrivacy when it needs the settings, the job or the review flag. SelectorsStep pairs the
 * dialog's selectors with the three properties in the same order m_properties lists them.
 */
#include "agent/facebook/FriendsPrivacy.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/PrivacySelector.h"

#include "agent/policy/FacebookSettings.h"

namespace Friends {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;
using Mshtml::DocumentElement;

// The privacy dialog is the first element under the document element with the class "_t"; an empty
// driver means the dialog is not, or no longer, on the page.
CDispatchDriver PrivacyDialog(const CDispatchDriver& document)
{
    return CHtmlHelpers::FindByClass(DocumentElement(document), QStringLiteral("_t"));
}

const QString kEditDialogLink = QStringLiteral("friends/edit_dialog.php");

} // namespace

CFriendsPrivacy::CFriendsPrivacy(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_EWhoCanSeeFriendList);
    m_properties.push_back(&settings.m_EWhoCanSeeStuffYouFollow);
    m_properties.push_back(&settings.m_EWhoCanSeeYourFollowers);
}

int CFriendsPrivacy::Run()
{
    const int started = StartPage(QStringLiteral("/bookmarks/lists"));
    m_steps.push_back(&CFriendsPrivacy::FriendsPageStep);
    m_steps.push_back(&CFriendsPrivacy::OpenDialogStep);
    m_steps.push_back(&CFriendsPrivacy::SelectorsStep);
    return started;
}

int CFriendsPrivacy::FriendsPageStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver bookmarks = Mshtml::ElementById(document, QStringLiteral("pagelet_bookmark_seeall"));
    if (!bookmarks)
        return scope.Done(0);
    // Tries a "/friends?" link first and falls back to one whose address holds "sk=friends"; with
    // neither, the step reports 0.
    CDispatchDriver link = CHtmlHelpers::FindLinkByUrl(bookmarks, QStringLiteral("/friends?"));
    if (!link)
        link = CHtmlHelpers::FindLinkByUrl(bookmarks, QStringLiteral("sk=friends"));
    if (!link)
        return scope.Done(0);
    CHtmlHelpers::Click(link);
    return scope.Done(1);
}

int CFriendsPrivacy::OpenDialogStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver header = Mshtml::ElementById(document, QStringLiteral("medley_header_friends"));
    const CDispatchDriver button = CHtmlHelpers::FirstByTag(CHtmlHelpers::GetParent(header), QStringLiteral("button"));
    if (!header || !button)
        return scope.Done(0);
    // The menu that holds the dialog's link exists only while it is open.
    const bool opened = CHtmlHelpers::WaitFor([&] {
        // Each poll first looks for the edit dialog's link and clicks the header's button only
        // when the link is missing, so the button is clicked again until the menu shows the link.
        if (CHtmlHelpers::FindLinkByUrl(DocumentElement(document), kEditDialogLink))
            return true;
        CHtmlHelpers::Click(button);
        return false;
    });
    if (!opened)
        return scope.Done(0);
    CHtmlHelpers::Click(CHtmlHelpers::FindLinkByUrl(DocumentElement(document), kEditDialogLink));
    return scope.Done(1);
}

int CFriendsPrivacy::SelectorsStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CFriendsPrivacy*>(action);
    Settings::CFacebookSettings& settings = self->FacebookSettings();
    const CDispatchDriver dialog = PrivacyDialog(document);
    if (!dialog)
        return scope.Done(0);
    const QString prefix = QString::fromLatin1(Mshtml::kAudienceSelectorPrefix);
    Settings::CPermissionProp* const properties[] = { &settings.m_EWhoCanSeeFriendList,
        &settings.m_EWhoCanSeeStuffYouFollow, &settings.m_EWhoCanSeeYourFollowers };
    // Some dialogs show no selector for the followers: that setting is then left alone.
    const int shown = Mshtml::CHtmlPrivacySelector(dialog, 2, 1, prefix).IsFound() ? 3 : 2;
    // Selector i of the dialog is synced with properties[i]. shown is 3 when a third selector
    // (index 2) exists and 2 otherwise, so with two selectors only the friend list and the
    // followed-people settings are touched. The first failed Sync stops the step with 0.
    for (int index = 0; index < shown; ++index) {
        Mshtml::CHtmlPrivacySelector selector(dialog, index, 1, prefix);
        if (!selector.Sync(self->Job(), properties[index]))
            return scope.Done(0);
    }
    // A review leaves the dialog open: nothing is to be saved.
    if (self->IsReview())
        return scope.Done(1);
    const CDispatchDriver save
        = CHtmlHelpers::FindByTagAndClassPart(dialog, QStringLiteral("a"), QStringLiteral("uiOverlayButton"));
    if (!save)
        return scope.Done(0);
    CHtmlHelpers::Click(save);
    // After the save click, the step reports 1 only once the dialog has gone from the page within
    // WaitFor's polling.
    const bool closed = CHtmlHelpers::WaitFor([&] { return !PrivacyDialog(document); });
    return scope.Done(closed ? 1 : 0);
}

} // namespace Friends
