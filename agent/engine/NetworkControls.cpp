/*
 * Binds page controls to setting properties: each reads the site's value into the property and,
 * outside a review, moves the page toward the policy. The check box and the hidden flag apply the
 * rule inline. In a review the policy takes the site's value; otherwise a site value equal to the
 * policy, or restrictive when only violations are fixed, leaves the page alone. The permission
 * list hands read, write and violation callbacks to SyncProperty instead. Each control's element
 * is looked up once, at construction.
 */
#include "agent/engine/NetworkControls.h"

#include "agent/engine/ControlWaits.h"

namespace Mshtml {

CHtmlNetworkCheckBox::CHtmlNetworkCheckBox(const CDispatchDriver& document, const QString& elementId)
    : m_element(ElementById(document, elementId))
{
}

CHtmlNetworkCheckBox::~CHtmlNetworkCheckBox() = default;

int CHtmlNetworkCheckBox::Sync(const Engine::CRunContext& run, Settings::CBoolProp* property, int* changed)
{
    if (changed)
        *changed = 0;
    // A missing or incomplete box returns 0 without touching m_site, so the caller can try again
    // later.
    if (!property || !IsElementComplete(m_element))
        return 0;
    const int site = CHtmlHelpers::GetChecked(m_element) ? 1 : 0;
    property->m_site = site;
    // In a review the policy takes the site's value, so nothing is clicked and changed stays 0.
    if (run.IsReview()) {
        property->m_policy = site;
        return 1;
    }
    if (site == property->m_policy)
        return 1;
    if (run.OnlyFixViolations() && site == property->m_restrictive)
        return 1;
    // One click; a box the page keeps disabled stays as it is and still counts as done.
    CHtmlHelpers::Click(m_element);
    if (changed)
        *changed = 1;
    return 1;
}

namespace {
// The LinkedIn permission of an option value (without regard to case); 4 when unknown.
int PermissionOfOption(const QString& value)
{
    const QString upper = value.toUpper();
    if (upper == QLatin1String("EVERYONE"))
        return Settings::LinkedInEveryone;
    if (upper == QLatin1String("NETWORK"))
        return Settings::LinkedInYourNetwork;
    if (upper == QLatin1String("CONNECTIONS"))
        return Settings::LinkedInYourConnections;
    if (upper == QLatin1String("ME") || upper == QLatin1String("HIDE"))
        return Settings::LinkedInOnlyYou;
    return Settings::LinkedInUndefined;
}
} // namespace

CHtmlNetworkPermission::CHtmlNetworkPermission(const CDispatchDriver& document, const QString& elementId)
    : m_element(ElementById(document, elementId))
{
}

CHtmlNetworkPermission::~CHtmlNetworkPermission() = default;

int CHtmlNetworkPermission::Read()
{
    CElementList options;
    // The empty prefix lists every option in document order, so positions line up with
    // selectedIndex.
    FindAllByTagAndClassPrefix(m_element, QStringLiteral("option"), QString(), options);
    bool ok = false;
    const int index = m_element.GetProperty(QStringLiteral("selectedIndex")).toInt(&ok);
    // With nothing selected, selectedIndex is -1 and the result is undefined.
    if (!ok || index < 0 || index >= int(options.size()))
        return Settings::LinkedInUndefined;
    return PermissionOfOption(GetValue(options[index]));
}

int CHtmlNetworkPermission::Write(int value)
{
    // Values outside Everyone..OnlyYou, undefined among them, write nothing and return 0.
    if (value < Settings::LinkedInEveryone || value > Settings::LinkedInOnlyYou)
        return 0;
    CElementList options;
    FindAllByTagAndClassPrefix(m_element, QStringLiteral("option"), QString(), options);
    // The first option mapping to value is chosen; "ME" and "HIDE" both mean OnlyYou, so whichever
    // comes first is selected.
    for (int i = 0; i < int(options.size()); ++i) {
        if (PermissionOfOption(GetValue(options[i])) == value)
            return PutSelectedIndex(m_element, i) ? 1 : 0;
    }
    return 0;
}

int CHtmlNetworkPermission::Sync(const Engine::CRunContext& run, Settings::CNetworkPermissionProp* property)
{
    if (!property)
        return 0;
    CSyncSteps steps;
    steps.found = IsFound();
    steps.undefined = Settings::LinkedInUndefined;
    steps.read = [this] { return Read(); };
    steps.write = [this](int policy) { return Write(policy); };
    steps.violates = [](int site, int policy) {
        return Settings::IsViolation(Settings::ELinkedInPermission(site), Settings::ELinkedInPermission(policy));
    };
    return SyncProperty(run, *property, steps);
}

int SyncHiddenFlag(const Engine::CRunContext& run, const CDispatchDriver& input, Settings::CBoolProp* property)
{
    if (!property || !IsElementComplete(input))
        return 0;
    bool isInt = false;
    // toInt runs before isInt is tested: " 1 " gives 1, "01" gives 1, while "2", "" or "true" give
    // 0.
    const int site = CHtmlHelpers::GetValue(input).trimmed().toInt(&isInt) == 1 && isInt ? 1 : 0;
    property->m_site = site;
    if (run.IsReview()) {
        property->m_policy = site;
        return 1;
    }
    if (site == property->m_policy)
        return 1;
    // An unattended job leaves the private side of the switch alone, whichever value that is:
    // "1" is the private side of the review switches but the wide one of autoplay.
    if (run.OnlyFixViolations() && site == property->m_restrictive)
        return 1;
    // The nearest enclosing form, so only the input's own form is posted.
    const CDispatchDriver form = CHtmlHelpers::FindAncestorByTag(input, QStringLiteral("form"));
    CHtmlHelpers::SetValue(input, property->m_policy ? QStringLiteral("1") : QStringLiteral("0"));
    SubmitFormAwaitingResponse(form);
    return 1;
}

} // namespace Mshtml
