#include "agent/facebook/WhoCanFollowMe.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/SyncRule.h"

#include "agent/policy/FacebookSettings.h"

namespace Privacy {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

constexpr std::uint32_t kChoiceSettleMs = 1000;

// The popover, its toggle and, once it has been opened, its two menu items.
struct CFollowMenu {
    CDispatchDriver popover;
    CDispatchDriver toggle;
    QString toggleText;
    Mshtml::CElementList items;

    bool IsFound() const { return items.size() == 2; }

    // 0 Public when the first item shows the toggle's text, 2 Friends for the second, else 8.
    int Read() const
    {
        if (!IsFound())
            return Settings::FacebookUndefined;
        if (CHtmlHelpers::GetInnerText(items[0]) == toggleText)
            return Settings::FacebookPublic;
        if (CHtmlHelpers::GetInnerText(items[1]) == toggleText)
            return Settings::FacebookFriends;
        return Settings::FacebookUndefined;
    }

    // Only Public and Friends can be chosen; any other value writes nothing.
    int Write(int value) const
    {
        CDispatchDriver item;
        if (value == Settings::FacebookPublic)
            item = items[0];
        else if (value == Settings::FacebookFriends)
            item = items[1];
        else
            return 1;
        const auto marker = [this] { return CHtmlHelpers::FindByClass(popover, QStringLiteral("hideToggler")); };
        if (!marker())
            return 0;
        CHtmlHelpers::Click(item);
        // The choice is saved in the background: the menu closes, the popover is disabled
        // while the site saves, and the site needs a moment after that.
        if (!Facebook::FixedSettle(kChoiceSettleMs))
            return 0;
        return CHtmlHelpers::WaitFor([&] {
            return !marker() && !CHtmlHelpers::IsDisabledState(popover)
                && !CHtmlHelpers::IsDisabledState(CHtmlHelpers::GetParent(popover));
        })
            ? 1
            : 0;
    }
};

// Opens the popover and waits for its menu layer: a div anywhere in the document whose
// "data-ownerid" names the toggle, complete and holding exactly two links.
CFollowMenu OpenMenu(const CDispatchDriver& document, const CDispatchDriver& section)
{
    CFollowMenu menu;
    menu.popover = CHtmlHelpers::FindByTagAndClassPart(section, QStringLiteral("div"), QStringLiteral("uipopover"));
    menu.toggle = CHtmlHelpers::FirstByTag(menu.popover, QStringLiteral("a"));
    if (!menu.toggle)
        return menu;
    menu.toggleText = CHtmlHelpers::GetInnerText(menu.toggle);
    const QString toggleId = menu.toggle.GetString(QStringLiteral("id"));
    if (toggleId.isEmpty())
        return menu;
    CHtmlHelpers::Click(menu.toggle);
    CHtmlHelpers::PumpMessages();
    const CDispatchDriver root = document.GetObject(QStringLiteral("documentElement"));
    CHtmlHelpers::WaitFor([&] {
        const CDispatchDriver layer = CHtmlHelpers::FindByTagAndAttributePart(
            root, QStringLiteral("div"), QStringLiteral("data-ownerid"), toggleId, false);
        if (!Mshtml::IsElementComplete(layer))
            return false;
        const CDispatchDriver links
            = layer.Invoke(QStringLiteral("getElementsByTagName"), { QStringLiteral("a") }).toDispatch();
        if (links.GetProperty(QStringLiteral("length")).toInt() != 2)
            return false;
        menu.items = { CHtmlHelpers::ItemAt(links, 0), CHtmlHelpers::ItemAt(links, 1) };
        return menu.items[0] && menu.items[1];
    });
    return menu;
}

} // namespace

CWhoCanFollowMe::CWhoCanFollowMe(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_EWhoCanFollowMe);
}

int CWhoCanFollowMe::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=followers"));
    m_steps.push_back(&CWhoCanFollowMe::FollowStep);
    return started;
}

CDispatchDriver CWhoCanFollowMe::GetSection(const CDispatchDriver& document)
{
    return CHtmlHelpers::FindByTagAndAttributePart(Facebook::ContentArea(document), QStringLiteral("form"),
        QStringLiteral("action"), QStringLiteral("follow/enable_follow.php"), false);
}

int CWhoCanFollowMe::FollowStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CWhoCanFollowMe*>(action);
    const CDispatchDriver section = GetSection(document);
    if (!section)
        return scope.Done(0);
    const CFollowMenu menu = OpenMenu(document, section);
    if (!menu.IsFound())
        return scope.Done(0);
    Mshtml::CSyncSteps steps;
    steps.found = true;
    steps.undefined = Settings::FacebookUndefined;
    steps.read = [&menu] { return menu.Read(); };
    steps.write = [&menu](int policy) { return menu.Write(policy); };
    steps.violates = [](int site, int policy) {
        return Settings::IsViolation(Settings::EFacebookPermission(site), Settings::EFacebookPermission(policy));
    };
    return scope.Done(Mshtml::SyncProperty(self->Job(), self->FacebookSettings().m_EWhoCanFollowMe, steps));
}

} // namespace Privacy
