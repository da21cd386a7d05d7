/*
 * Reads and sets who may message the account. Run opens the privacy page's message filter and
 * queues FilterStep. FilterStep finds the section by its link and takes its radio buttons. It
 * records the shown choice as the site value and, in an update, clicks the wanted radio until it
 * reads checked, then closes the edited section.
 */
#include "agent/facebook/WhoCanSendYouMessages.h"

#include "agent/facebook/AudienceSection.h"
#include "agent/facebook/SectionClose.h"
#include "agent/facebook/WaitAccount.h"

#include "agent/engine/RunContext.h"
#include "agent/policy/FacebookSettings.h"

namespace Privacy {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

// Keeps only the section's inputs of type "radio" (any case), in document order, so index 0 is the
// first radio on the page.
Mshtml::CElementList RadioButtons(const CDispatchDriver& section)
{
    Mshtml::CElementList radios;
    const CDispatchDriver inputs
        = section.Invoke(QStringLiteral("getElementsByTagName"), { QStringLiteral("input") }).toDispatch();
    const int count = inputs.GetProperty(QStringLiteral("length")).toInt();
    for (int i = 0; i < count; ++i) {
        CDispatchDriver input = CHtmlHelpers::ItemAt(inputs, i);
        if (input && input.GetString(QStringLiteral("type")).compare(QLatin1String("radio"), Qt::CaseInsensitive) == 0)
            radios.push_back(std::move(input));
    }
    return radios;
}

} // namespace

CWhoCanSendYouMessages::CWhoCanSendYouMessages(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_EWhoCanSendYouMessages);
}

int CWhoCanSendYouMessages::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=privacy&section=messagefilter"));
    m_steps.push_back(&CWhoCanSendYouMessages::FilterStep);
    return started;
}

int CWhoCanSendYouMessages::FilterStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CWhoCanSendYouMessages*>(action);
    Settings::CPermissionProp& property = self->FacebookSettings().m_EWhoCanSendYouMessages;
    const CDispatchDriver section = Facebook::SectionOfLink(document, QStringLiteral("section=messagefilter"));
    const Mshtml::CElementList radios = RadioButtons(section);
    // Any layout other than exactly two radios ends the step with 0, before anything is read or
    // written.
    if (radios.size() != 2)
        return scope.Done(0);
    const bool firstChecked = CHtmlHelpers::GetChecked(radios[0]);
    // The first radio checked means everyone; otherwise, including when neither reads checked, the
    // site value is friends.
    const auto site = firstChecked ? Settings::FacebookPublic : Settings::FacebookFriends;
    property.m_site = site;
    // A review only records: the policy takes the shown value and nothing is clicked.
    if (self->IsReview()) {
        property.m_policy = site;
        return scope.Done(1);
    }
    // An undefined policy asks for nothing; writing it would pick the friends-only filter.
    if (property.m_policy == Settings::FacebookUndefined)
        return scope.Done(1);
    // An unattended job only narrows: it changes the filter only while it lets everybody in.
    if (!self->MayWiden() && !firstChecked)
        return scope.Done(1);
    const CDispatchDriver wanted = property.m_policy == Settings::FacebookPublic ? radios[0] : radios[1];
    // Each try that finds the wanted radio unchecked counts one write and clicks it again; the
    // wait is true once it reads checked.
    const bool checked = CHtmlHelpers::WaitFor([&] {
        if (CHtmlHelpers::GetChecked(wanted))
            return true;
        self->Job().CountWrite();
        CHtmlHelpers::Click(wanted);
        return false;
    });
    if (!checked)
        return scope.Done(0);
    // The step's result is the result of closing the edited section.
    return scope.Done(Facebook::CloseEditedSection(*self, section));
}

} // namespace Privacy
