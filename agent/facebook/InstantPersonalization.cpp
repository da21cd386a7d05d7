/*
 * Reads or sets the instant personalization switch from the applications tab, by one of two routes
 * that FindStep picks at run time. If the page links to the personalization editor, DialogStep
 * reads the state from the dialog form's opt_out parameter and submits the form when it must
 * change, with WaitStep queued after the click. Otherwise the action navigates to the switch's own
 * section, where PageStep syncs the check box and ConfirmStep clicks through the site's
 * confirmation and checks the result. Steps are queued only as each route is chosen.
 */
#include "agent/facebook/InstantPersonalization.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteAddresses.h"

#include "agent/policy/FacebookSettings.h"

namespace Apps {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;
using Mshtml::DocumentElement;

const QString kDialogLink = QStringLiteral("settings/applications/edit_personalization/");
const QString kPageLink = QStringLiteral("personalization.php");
const QString kPageSection = QStringLiteral("/settings?tab=applications&section=personalization");
const QString kDialogFormAction = QStringLiteral("edit_personalization/submit");
const QString kBoxName = QStringLiteral("instant_personalization_checkbox");

CDispatchDriver DialogForm(const CDispatchDriver& document)
{
    return CHtmlHelpers::FindByTagAndAttributePart(
        DocumentElement(document), QStringLiteral("form"), QStringLiteral("action"), kDialogFormAction, false);
}

} // namespace

CInstantPersonalization::CInstantPersonalization(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_FInstantPersonalization);
}

int CInstantPersonalization::Run()
{
    const int started = StartPage(QStringLiteral("/settings?tab=applications"));
    m_steps.push_back(&CInstantPersonalization::FindStep);
    return started;
}

bool CInstantPersonalization::ParseOptOut(const CDispatchDriver& form, int* value)
{
    // The action is lower-cased first, so the key matches in any case. For example,
    // ".../submit?OPT_OUT=1&x=2" gives begin just after "opt_out=", end at the "&", text "1", and
    // *value 1.
    const QString address = GetAttributeText(form, QStringLiteral("action"), false).toLower();
    const QString key = QStringLiteral("opt_out=");
    const qsizetype at = address.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype begin = at + key.size();
    const qsizetype end = address.indexOf(u'&', begin);
    const QString text = address.mid(begin, end < 0 ? -1 : end - begin);
    // Only the exact texts "0" and "1" are taken: "opt_out=" with nothing after it, or
    // "opt_out=10", returns false and leaves *value untouched.
    if (text == QLatin1String("0") || text == QLatin1String("1")) {
        *value = text == QLatin1String("1") ? 1 : 0;
        return true;
    }
    return false;
}

int CInstantPersonalization::FindStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const CDispatchDriver root = DocumentElement(document);
    if (const CDispatchDriver link = CHtmlHelpers::FindLinkByUrl(root, kDialogLink)) {
        action->m_steps.push_back(&CInstantPersonalization::DialogStep);
        CHtmlHelpers::Click(link);
        return scope.Done(1);
    }
    // Without the editor's link, the older page's own link must be there, or the step reports 0.
    if (!CHtmlHelpers::FindLinkByUrl(root, kPageLink))
        return scope.Done(0);
    QString url;
    QString error;
    // An address that cannot be built fails the attempt with FacebookUrl's error text.
    if (!Engine::FacebookUrl(kPageSection, &url, &error)) {
        action->FailAttempt(error);
        return scope.Done(0);
    }
    action->m_steps.push_back(&CInstantPersonalization::PageStep);
    action->m_steps.push_back(&CInstantPersonalization::ConfirmStep);
    // PageStep and ConfirmStep are queued before the navigation starts; with no view nothing is
    // loaded, but the step still reports 1.
    if (CFacebookView* view = action->View())
        view->Navigate(&url);
    return scope.Done(1);
}

int CInstantPersonalization::DialogStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<CInstantPersonalization*>(action);
    Settings::CBoolProp& property = self->FacebookSettings().m_FInstantPersonalization;
    const CDispatchDriver form = DialogForm(document);
    int value = 0;
    // A form that is not yet complete, or an address without a readable opt_out, makes the step
    // report 0.
    if (!Mshtml::IsElementComplete(form) || !ParseOptOut(form, &value))
        return scope.Done(0);
    property.m_site = value;
    // A review records the site's state as the policy too and never submits.
    if (self->IsReview()) {
        property.m_policy = value;
        return scope.Done(1);
    }
    // An unattended job only turns instant personalization off.
    if (value == property.m_policy || (!self->MayWiden() && value == 0))
        return scope.Done(1);
    // Submitting toggles the switch, so it is reached only when the site differs from the policy
    // and the change is allowed.
    const CDispatchDriver submit = CHtmlHelpers::FindSubmitButton(form);
    if (!Mshtml::IsElementComplete(submit))
        return scope.Done(0);
    CHtmlHelpers::Click(submit);
    action->m_steps.push_back(&CInstantPersonalization::WaitStep);
    return scope.Done(1);
}

int CInstantPersonalization::WaitStep(CDispatchDriver& document, CWebAction*)
{
    Facebook::CStepScope scope;
    return scope.Done(CHtmlHelpers::WaitFor([&] { return !DialogForm(document); }) ? 1 : 0);
}

int CInstantPersonalization::PageStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<CInstantPersonalization*>(action);
    Settings::CBoolProp& property = self->FacebookSettings().m_FInstantPersonalization;
    // A dialog left open is dismissed first.
    const CDispatchDriver cancel
        = CHtmlHelpers::FindByTagAndClassPart(DocumentElement(document), QStringLiteral("a"), QStringLiteral("cancel"));
    // Clicking the cancel link reports 0 for this pass; the check box is only worked on in a pass
    // that finds no such link.
    if (Mshtml::IsElementComplete(cancel)) {
        CHtmlHelpers::Click(cancel);
        return scope.Done(0);
    }
    const CDispatchDriver box = CHtmlHelpers::FirstByName(document, kBoxName);
    if (!Mshtml::IsElementComplete(box))
        return scope.Done(0);
    self->SyncCheckBox(box, property);
    return scope.Done(1);
}

int CInstantPersonalization::ConfirmStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    const auto* self = static_cast<CInstantPersonalization*>(action);
    Settings::CBoolProp& property = self->FacebookSettings().m_FInstantPersonalization;
    const CDispatchDriver confirm = CHtmlHelpers::FindInOpenDialog(document, QStringLiteral("confirm"));
    if (Mshtml::IsElementComplete(confirm)) {
        CHtmlHelpers::Click(confirm);
        return scope.Done(0);
    }
    const CDispatchDriver box = CHtmlHelpers::FirstByName(document, kBoxName);
    if (!Mshtml::IsElementComplete(box))
        return scope.Done(0);
    // The check box is read after any confirmation. The step reports 0 while an allowed change
    // (MayWiden, or turning the switch off) has not reached the site and the box is still enabled;
    // for example, policy 0 with the box still checked.
    const int checked = CHtmlHelpers::GetChecked(box) ? 1 : 0;
    property.m_site = checked;
    if ((self->MayWiden() || checked) && checked != property.m_policy && !CHtmlHelpers::IsDisabled(box))
        return scope.Done(0);
    return scope.Done(1);
}

} // namespace Apps
