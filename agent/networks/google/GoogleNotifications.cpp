/*
 * Builds the notification grid's work list for the check list from one table. The constructor
 * records each entry's settings property in m_properties, and Run starts the check list's own run
 * and then appends one item per entry, holding the column key, the row key and a pointer to that
 * same property. Both loops walk kBoxes front to back, so the properties and the items follow the
 * same order. The static_assert ties the table's length to 44 entries, so adding or dropping a row
 * without updating the count fails to compile.
 */
#include "agent/networks/google/GoogleNotifications.h"

#include "agent/policy/GoogleSettings.h"

#include <iterator>

namespace Google {

namespace {

using Settings::CBoolProp;
using Settings::CGoogleSettings;

// One box of the grid: dest is the column key and bid the row key, both as text to compare with
// the page's attributes. property is a member pointer, so the one static table can be resolved
// against whichever CGoogleSettings object the action works on.
struct CNotificationBox {
    const char* dest;
    const char* bid;
    CBoolProp CGoogleSettings::*property;
};

// The grid in queue order (which is also the order of the action's properties): per group of
// rows the e-mail column, then the phone column.
// clang-format off
const CNotificationBox kBoxes[] = {
    { "1", "4", &CGoogleSettings::m_FEmailMentionsYouInPost },
    { "1", "21", &CGoogleSettings::m_FEmailSharesPostWithYou },
    { "1", "49", &CGoogleSettings::m_FEmailSharesPostFromYourCircle },
    { "1", "6", &CGoogleSettings::m_FEmailCommentsYourPost },
    { "1", "7", &CGoogleSettings::m_FEmailCommentsPostYouCommented },
    { "1", "69", &CGoogleSettings::m_FEmailSharesYourContent },
    { "2", "4", &CGoogleSettings::m_FPhoneMentionsYouInPost },
    { "2", "21", &CGoogleSettings::m_FPhoneSharesPostWithYou },
    { "2", "49", &CGoogleSettings::m_FPhoneSharesPostFromYourCircle },
    { "2", "6", &CGoogleSettings::m_FPhoneCommentsYourPost },
    { "2", "7", &CGoogleSettings::m_FPhoneCommentsPostYouCommented },
    { "2", "69", &CGoogleSettings::m_FPhoneSharesYourContent },
    { "1", "1", &CGoogleSettings::m_FEmailAddsYouToCircle },
    { "1", "67", &CGoogleSettings::m_FEmailSuggestsTotAddToYorCircles },
    { "1", "72", &CGoogleSettings::m_FEmailMyContactJoinsGplus },
    { "2", "1", &CGoogleSettings::m_FPhoneAddsYouToCircle },
    { "2", "67", &CGoogleSettings::m_FPhoneSuggestsTotAddToYorCircles },
    { "2", "72", &CGoogleSettings::m_FPhoneMyContactJoinsGplus },
    { "1", "10", &CGoogleSettings::m_FEmailTagsYouInPhoto },
    { "1", "33", &CGoogleSettings::m_FEmailTagsYourPhoto },
    { "1", "60", &CGoogleSettings::m_FEmailSuggestsProfilePhoto },
    { "1", "22", &CGoogleSettings::m_FEmailCommentsPhotoYouTaged },
    { "1", "38", &CGoogleSettings::m_FEmailSharesPhotoWithYou },
    { "2", "10", &CGoogleSettings::m_FPhoneTagsYouInPhoto },
    { "2", "33", &CGoogleSettings::m_FPhoneTagsYourPhoto },
    { "2", "60", &CGoogleSettings::m_FPhoneSuggestsProfilePhoto },
    { "2", "22", &CGoogleSettings::m_FPhoneCommentsPhotoYouTaged },
    { "2", "38", &CGoogleSettings::m_FPhoneSharesPhotoWithYou },
    { "1", "39", &CGoogleSettings::m_FEmailInvitesYouToVideo },
    { "1", "80", &CGoogleSettings::m_FEmailStartsHangoutWithYou },
    { "2", "39", &CGoogleSettings::m_FPhoneInvitesYouToVideo },
    { "2", "80", &CGoogleSettings::m_FPhoneStartsHangoutWithYou },
    { "1", "42", &CGoogleSettings::m_FEmailInvitesYouToEvent },
    { "1", "43", &CGoogleSettings::m_FEmailRemindsAboutEvent },
    { "1", "44", &CGoogleSettings::m_FEmailTakesActionOnYourEvent },
    { "2", "42", &CGoogleSettings::m_FPhoneInvitesYouToEvent },
    { "2", "43", &CGoogleSettings::m_FPhoneRemindsAboutEvent },
    { "2", "44", &CGoogleSettings::m_FPhoneTakesActionOnYourEvent },
    { "1", "40", &CGoogleSettings::m_FEmailInvitesYouToManagePages },
    { "2", "40", &CGoogleSettings::m_FPhoneInvitesYouToManagePages },
    { "1", "62", &CGoogleSettings::m_FEmailInvitesYouToCommunity },
    { "1", "63", &CGoogleSettings::m_FEmailSharesWithYourCommunity },
    { "2", "62", &CGoogleSettings::m_FPhoneInvitesYouToCommunity },
    { "2", "63", &CGoogleSettings::m_FPhoneSharesWithYourCommunity },
};
// clang-format on

static_assert(std::size(kBoxes) == 44, "the notification grid has 44 boxes");

} // namespace

// The member pointers are resolved against the settings passed in, so the stored pointers refer
// into that object and need it to outlive the action.
CGoogleNotifications::CGoogleNotifications(Settings::CGoogleSettings& settings)
    : CGoogleCheckList(settings)
{
    // Each entry contributes exactly one property, so m_properties gains 44 pointers here, e.g.
    // the third entry adds m_FEmailSharesPostFromYourCircle.
    for (const CNotificationBox& box : kBoxes)
        m_properties.push_back(&(settings.*box.property));
}

// The base Run is started first and its result is returned only after the items are added, so a
// failed start still leaves the item list filled.
int CGoogleNotifications::Run()
{
    const int started = CGoogleCheckList::Run();
    // Items are resolved through GoogleSettings() rather than the constructor argument. For
    // example, the entry {"2", "72", ...} becomes the item ("2", "72",
    // &m_FPhoneMyContactJoinsGplus), with the keys turned into QStrings.
    for (const CNotificationBox& box : kBoxes)
        m_items.push_back(
            { QString::fromLatin1(box.dest), QString::fromLatin1(box.bid), &(GoogleSettings().*box.property) });
    return started;
}

} // namespace Google
