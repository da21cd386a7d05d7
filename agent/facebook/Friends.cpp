#include "agent/facebook/Friends.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/PrivacySelector.h"

#include "agent/policy/FacebookSettings.h"

#include <map>

namespace Friends {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CElementList;
using Mshtml::CHtmlHelpers;
using Mshtml::DocumentElement;

CDispatchDriver ChooserDialog(const CDispatchDriver& document)
{
    return CHtmlHelpers::FindByTagAndClassPart(
        DocumentElement(document), QStringLiteral("div"), QStringLiteral("profileBrowserDialog"));
}

CElementList FriendItems(const CDispatchDriver& dialog)
{
    CElementList items;
    CHtmlHelpers::FindAllByTagAndClassPrefix(dialog, QStringLiteral("li"), QStringLiteral("friendListItem"), items);
    return items;
}

// Long waits that make progress (another page of friends, another friend) start the step's
// time afresh, so that a long list is not cut off by the step time-out.
void RestartStepTimer()
{
    Engine::State().stepTimer.Start(Engine::ReadTimeouts().stepMs);
}

// The dialog's items once every page of friends has arrived: the site fetches the next page
// after the last item has been scrolled into view. While the fetch runs, the list ends with its
// "more" pager; waiting for that (rather than collecting again at once) keeps an answer that
// is still on its way from ending the list early. False when the step timer ran out.
bool LoadEveryItem(const CDispatchDriver& dialog, CElementList* items)
{
    *items = FriendItems(dialog);
    while (!items->empty()) {
        const size_t before = items->size();
        items->back().Invoke(QStringLiteral("scrollIntoView"), { true });
        const bool settled = CHtmlHelpers::WaitFor([&] {
            // The pager goes with the last page's items: looked for first, its absence means
            // the items collected after it are complete.
            const bool lastPage
                = !CHtmlHelpers::FindByTagAndClassPart(dialog, QStringLiteral("div"), QStringLiteral("uiMorePager"));
            *items = FriendItems(dialog);
            return items->size() > before || lastPage;
        });
        if (!settled)
            return false;
        RestartStepTimer();
        if (items->size() <= before)
            break;
    }
    return true;
}

} // namespace

CFriends::CFriends(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    ListFriendProperties();
}

void CFriends::ListFriendProperties()
{
    m_properties.clear();
    for (Settings::CFriendEntry& entry : FacebookSettings().m_friends)
        m_properties.push_back(&entry.m_closeFriend);
}

int CFriends::Run()
{
    const int started = StartPage(QStringLiteral("/bookmarks/lists"));
    if (IsReview()) {
        // The entries listed at construction go with the list: the review builds it anew.
        FacebookSettings().m_friends.clear();
        m_properties.clear();
    }
    m_steps.push_back(&CFriends::CloseFriendsListStep);
    m_steps.push_back(&CFriends::EditListStep);
    m_steps.push_back(&CFriends::OpenChooserStep);
    m_steps.push_back(&CFriends::ShowAllFriendsStep);
    m_steps.push_back(&CFriends::ReadOrMarkStep);
    return started;
}

int CFriends::CloseFriendsListStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver filter = Mshtml::ElementById(document, QStringLiteral("pagelet_seeall_filter"));
    if (!filter)
        return scope.Done(0);
    CElementList items;
    CHtmlHelpers::FindAllByTagAndClassPrefix(filter, QStringLiteral("li"), QStringLiteral("seeAllItem"), items);
    if (items.empty())
        CHtmlHelpers::FindAllByTagAndClassPrefix(filter, QStringLiteral("li"), QStringLiteral("sideNavItem"), items);
    for (const CDispatchDriver& item : items) {
        const CDispatchDriver spans
            = item.Invoke(QStringLiteral("getElementsByTagName"), { QStringLiteral("span") }).toDispatch();
        const int count = spans.GetProperty(QStringLiteral("length")).toInt();
        for (int i = 0; i < count; ++i) {
            const CDispatchDriver span = CHtmlHelpers::ItemAt(spans, i);
            const QString text
                = span.Invoke(QStringLiteral("getAdjacentText"), { QStringLiteral("afterBegin") }).toString();
            if (Mshtml::AudienceLabelValue(text) == Settings::FacebookCloseFriends) {
                CHtmlHelpers::Click(span);
                return scope.Done(1);
            }
        }
    }
    return scope.Done(0);
}

int CFriends::EditListStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver sideColumn = Mshtml::ElementById(document, QStringLiteral("pagelet_friendlist_sidecol"));
    const CDispatchDriver edit = CHtmlHelpers::FindLinkByUrl(sideColumn, QStringLiteral("type=friendlist"));
    if (!edit)
        return scope.Done(0);
    CHtmlHelpers::Click(edit);
    return scope.Done(1);
}

int CFriends::OpenChooserStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    const CDispatchDriver selector = CHtmlHelpers::FindByTagAndClassPart(
        ChooserDialog(document), QStringLiteral("div"), QStringLiteral("editFriendsSelector"));
    const CDispatchDriver toggle = CHtmlHelpers::FirstByTag(selector, QStringLiteral("a"));
    if (!toggle)
        return scope.Done(0);
    CHtmlHelpers::Click(toggle);
    return scope.Done(1);
}

int CFriends::ShowAllFriendsStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    if (!ChooserDialog(document))
        return scope.Done(0);
    const CDispatchDriver all = CHtmlHelpers::FindByTagAndAttributePart(DocumentElement(document), QStringLiteral("li"),
        QStringLiteral("data-listendpoint"), QStringLiteral("/ajax/chooser/list/friends/all"), false);
    const CDispatchDriver link = CHtmlHelpers::FirstByTag(all, QStringLiteral("a"));
    if (!link)
        return scope.Done(0);
    // The members' list goes first, so that the next step reads only the list of all friends.
    const CDispatchDriver members = CHtmlHelpers::FindByTagAndClassPart(
        DocumentElement(document), QStringLiteral("div"), QStringLiteral("listSection"));
    if (Mshtml::IsElementComplete(members))
        members.Invoke(QStringLiteral("removeNode"), { true });
    CHtmlHelpers::Click(link);
    return scope.Done(1);
}

int CFriends::ReadOrMarkStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CFriends*>(action);
    Settings::CFacebookSettings& settings = self->FacebookSettings();
    const CDispatchDriver dialog = ChooserDialog(document);
    const CDispatchDriver list
        = CHtmlHelpers::FindByTagAndClassPart(dialog, QStringLiteral("div"), QStringLiteral("listSection"));
    if (!dialog || !Mshtml::IsElementComplete(list))
        return scope.Done(0);

    const bool review = self->IsReview();
    // An update touches only the friends whose wanted mark is not what the site showed.
    std::map<QString, Settings::CFriendEntry*> differing;
    if (!review) {
        for (Settings::CFriendEntry& entry : settings.m_friends) {
            if (entry.m_closeFriend.DiffersFromSite())
                differing[entry.m_id] = &entry;
        }
    }

    CElementList items;
    if (!LoadEveryItem(dialog, &items))
        return scope.Done(0);
    if (review) {
        settings.m_friends.clear();
        self->m_properties.clear();
    }
    for (const CDispatchDriver& item : items) {
        const QString name = CHtmlHelpers::GetInnerText(item).trimmed();
        const QString id = CHtmlHelpers::GetValue(CHtmlHelpers::FirstByTag(item, QStringLiteral("input"))).trimmed();
        const int marked
            = CHtmlHelpers::GetClassName(item).trimmed().contains(QLatin1String("selectedCheckable")) ? 1 : 0;
        if (id.isEmpty() || name.isEmpty())
            continue;
        if (review) {
            Settings::CFriendEntry& entry = settings.m_friends.emplace_back();
            entry.m_id = id;
            entry.m_name = name;
            entry.m_closeFriend.m_site = marked;
            entry.m_closeFriend.m_policy = marked;
            entry.m_closeFriend.m_restrictive = 0;
            self->m_properties.push_back(&entry.m_closeFriend);
        } else if (const auto found = differing.find(id); found != differing.end()) {
            Settings::CBoolProp& flag = found->second->m_closeFriend;
            flag.m_site = marked;
            if (marked != flag.m_policy) {
                CHtmlHelpers::Click(item);
                self->Job().CountWrite();
            }
        }
        RestartStepTimer();
    }

    CDispatchDriver confirm
        = CHtmlHelpers::FindByTagAndClassPart(dialog, QStringLiteral("a"), QStringLiteral("uiButtonConfirm"));
    if (!confirm)
        confirm = CHtmlHelpers::FindByTagAndClassPart(dialog, QStringLiteral("a"), QStringLiteral("uiOverlayButton"));
    if (!confirm)
        return scope.Done(1);
    CHtmlHelpers::Click(confirm);
    // The site saves the marks before it closes the dialog.
    const bool closed = CHtmlHelpers::WaitFor([&] { return !ChooserDialog(document); });
    return scope.Done(closed ? 1 : 0);
}

} // namespace Friends
