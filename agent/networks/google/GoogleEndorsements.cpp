#include "agent/networks/google/GoogleEndorsements.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/GoogleSettings.h"

namespace Google {

namespace {

using Mshtml::CDispatchDriver;

// The form's own status line: a div whose class holds "s8c", "Saving..." while the form is on
// its way, the saved text once the server has it.
bool FormSaved(const CDispatchDriver& document)
{
    const CDispatchDriver status = CGoogleWebAction::FindByTagAndClassPart(
        Mshtml::DocumentElement(document), QStringLiteral("div"), QStringLiteral("s8c"));
    if (!status)
        return false;
    const QString text = CGoogleWebAction::GetInnerText(status);
    return !text.isEmpty() && !text.contains(QStringLiteral("..."));
}

} // namespace

CGoogleEndorsements::CGoogleEndorsements(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
    m_properties.push_back(&settings.m_FShareEndorsements);
}

int CGoogleEndorsements::Run()
{
    return StartOnGoogle(Base::Plus, QStringLiteral("/settings/endorsements"), { &CGoogleEndorsements::Step });
}

int CGoogleEndorsements::Step(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CGoogleEndorsements*>(action);
    const Engine::CRunContext& job = self->Job();
    if (!SyncSavedCheckBox(document, Mshtml::ElementById(document, QStringLiteral("pbe")),
            &self->m_settings.m_FShareEndorsements, false, job))
        return 0;
    if (job.IsReview())
        return 1;

    // The box alone changes nothing on the server: the form carries it there.
    const CDispatchDriver submit = FindSubmitButton(Mshtml::ElementById(document, QStringLiteral("sa-form")));
    if (!submit)
        return 0;
    Click(submit);
    if (const CDispatchDriver dialog = GetOpenRoleDialog(document)) {
        const CDispatchDriver yes = FindByNameAttribute(dialog, QStringLiteral("yes"));
        if (!yes)
            return 0;
        Click(yes);
    }
    return WaitFor([&document] { return FormSaved(document); }) ? 1 : 0;
}

} // namespace Google
