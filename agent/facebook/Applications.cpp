/*
 * Works through the applications tab row by row. PlanStep lists the rows, sets m_appIndex to their
 * count and queues, from the last row to the first, either SkipStep or an
 * OpenStep/EditStep/CloseStep round. SkipStep and CloseStep each lower m_appIndex by one, so the
 * index names the row the queued steps are on. EditStep finds the open editor and its name,
 * revokes non-required permissions on an update when asked, then hands over to ReviewApp, which
 * records an app entry, or UpdateApp, which sets the row's audience from policy.
 */
#include "agent/facebook/Applications.h"

#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/PrivacySelector.h"

#include "agent/policy/FacebookSettings.h"
#include "agent/policy/PolicyDocument.h"

#include <pugixml.hpp>

#include <utility>

namespace Apps {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CElementList;
using Mshtml::CHtmlHelpers;
using Mshtml::DocumentElement;

const QString kAppsPage = QStringLiteral("/settings?tab=applications");
const QString kAppsList = QStringLiteral("app-settings-page");
const QString kPermissionsLink = QStringLiteral("/apps/view_permissions.php");
const QString kSettingsContent = QStringLiteral("SettingsPage_Content");
const QString kYourInfoLink = QStringLiteral("/about/privacy/your-info");
const QString kEditorAction = QStringLiteral("edit_app_settings/submit");
const QString kEditorBox = QStringLiteral("uiboxgray bottomborder");
const QString kRevokeLink = QStringLiteral("revoke_permission.php");

// The newer layout's content, when it is that page (it links the account's information page).
CDispatchDriver SettingsContent(const CDispatchDriver& document)
{
    // Content without that link is not taken as the newer layout, so callers get an empty element.
    const CDispatchDriver content = Mshtml::ElementById(document, kSettingsContent);
    return content && CHtmlHelpers::FindLinkByUrl(content, kYourInfoLink) ? content : CDispatchDriver();
}

// Blanks, CR, LF and tabs off both ends; other white space is part of the name.
QString TrimBlanks(const QString& text)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
    // Example: a tab and a blank before "Foo", then a no-break space, a blank and an LF after it,
    // give "Foo" followed by the no-break space. A text made only of blanks gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString AppName(const CDispatchDriver& editor)
{
    // The name comes from the editor's first "uiIconText" link, else its first "lfloat" div. An
    // empty name means neither has text yet, and EditStep waits that out.
    QString name = TrimBlanks(CHtmlHelpers::GetInnerText(
        CHtmlHelpers::FindByTagAndClassPart(editor, QStringLiteral("a"), QStringLiteral("uiIconText"))));
    if (name.isEmpty()) {
        name = TrimBlanks(CHtmlHelpers::GetInnerText(
            CHtmlHelpers::FindByTagAndClassPart(editor, QStringLiteral("div"), QStringLiteral("lfloat"))));
    }
    return name;
}

// The stored values of a new entry: its own section of the stored policy, else the defaults
// for apps; nothing when the account has no stored policy that parses.
void LoadStoredValues(const QString& storedPolicy, Settings::CAppEntry& entry)
{
    pugi::xml_document document;
    // When the stored policy does not parse, the entry keeps the values it was constructed with.
    if (Settings::ParsePolicyDocument(storedPolicy, &document))
        Settings::LoadAppStoredFromDocument(document, entry);
}

} // namespace

CApplications::CApplications(Settings::CFacebookSettings& settings)
    : CFacebookSectionAction(settings)
{
    m_properties.push_back(&settings.m_FRemoveAllNonrequired);
    // Only entries present now are listed; entries a review adds later are not in m_properties.
    for (Settings::CAppEntry& app : settings.m_apps) {
        m_properties.push_back(&app.m_ECanSee);
        m_properties.push_back(&app.m_FNonrequired);
    }
}

int CApplications::Run()
{
    const int started = StartPage(kAppsPage);
    m_steps.push_back(&CApplications::PlanStep);
    return started;
}

bool CApplications::MustRunAll() const
{
    // Job is valid only while the action has a view, so without one this answers false.
    return View() && Job().MustRunAllActions();
}

bool CApplications::AppNeedsWork(std::size_t index) const
{
    // Either case makes every row count, including rows past the end of m_apps.
    if (MustRunAll() || FacebookSettings().m_FRemoveAllNonrequired.m_policy != 0)
        return true;
    const auto& apps = FacebookSettings().m_apps;
    if (index >= apps.size())
        return false;
    return apps[index].m_ECanSee.DiffersFromSite() || apps[index].m_FNonrequired.DiffersFromSite();
}

bool CApplications::IsNeeded()
{
    if (CWebAction::IsNeeded())
        return true;
    for (std::size_t i = 0; i < FacebookSettings().m_apps.size(); ++i) {
        if (AppNeedsWork(i))
            return true;
    }
    return false;
}

bool CApplications::ListAppRows(const CDispatchDriver& document, CElementList& list)
{
    const CDispatchDriver page = Mshtml::ElementById(document, kAppsList);
    // Older layout: each permissions link's enclosing li is a row. The result is true even when no
    // link is found, so an empty tab plans no rows.
    if (Mshtml::IsElementComplete(page)) {
        CElementList links;
        FindAllLinksByUrl(page, kPermissionsLink, links);
        for (const CDispatchDriver& link : links) {
            if (CDispatchDriver row = FindAncestorByTag(link, QStringLiteral("li")))
                list.push_back(std::move(row));
        }
        return true;
    }
    // The newer layout is tried only when the caller's list is still empty. Its "Edit Settings"
    // links are appended as the rows themselves.
    if (list.empty()) {
        if (const CDispatchDriver content = SettingsContent(document)) {
            FindAllByTagAndAttributePart(content, QStringLiteral("a"), QStringLiteral("aria-label"),
                QStringLiteral("Edit Settings"), true, list);
            return true;
        }
    }
    return false;
}

CDispatchDriver CApplications::GetAppEditor(const CDispatchDriver& document, std::size_t index)
{
    const CDispatchDriver form = FindByTagAndAttributePart(
        DocumentElement(document), QStringLiteral("form"), QStringLiteral("action"), kEditorAction, false);
    // An open editor form of the newer layout is returned whatever index is asked for.
    if (form)
        return form;
    CElementList rows;
    if (ListAppRows(document, rows) && rows.size() > index)
        return FindByTagAndClassPart(rows[index], QStringLiteral("div"), kEditorBox);
    return {};
}

int CApplications::PressAppButton(const CDispatchDriver& editor, bool submit)
{
    CDispatchDriver button = submit ? FindSubmitButton(editor)
                                    : FindByTagAndClassPart(editor, QStringLiteral("a"), QStringLiteral("cancel"));
    // When the named button is missing or incomplete, the first element with role "button" is
    // clicked instead.
    if (!Mshtml::IsElementComplete(button)) {
        button = FindByRole(editor, QStringLiteral("button"));
        if (!Mshtml::IsElementComplete(button))
            return 0;
    }
    Click(button);
    return 1;
}

int CApplications::PlanStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CApplications*>(action);
    CElementList rows;
    if (!ListAppRows(document, rows))
        return scope.Done(0);
    // m_appIndex is 1-based, so the count names the last row, which is handled first.
    self->m_appIndex = rows.size();
    // A review, or a job that must run every action, opens every row.
    const bool mayskip = !self->IsReview() && !self->MustRunAll();
    // Example with three rows where only row 1 (0-based) needs no work: the queue gets
    // Open/Edit/Close, then Skip, then Open/Edit/Close. m_appIndex runs 3, then 2 after the first
    // CloseStep, 1 after SkipStep, and 0 after the last CloseStep.
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (mayskip && !self->AppNeedsWork(i)) {
            self->m_steps.push_back(&CApplications::SkipStep);
            continue;
        }
        self->m_steps.push_back(&CApplications::OpenStep);
        self->m_steps.push_back(&CApplications::EditStep);
        self->m_steps.push_back(&CApplications::CloseStep);
    }
    return scope.Done(1);
}

int CApplications::SkipStep(CDispatchDriver&, CWebAction* action)
{
    auto* self = static_cast<CApplications*>(action);
    if (self->m_appIndex > 0)
        --self->m_appIndex;
    return 1;
}

int CApplications::OpenStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CApplications*>(action);
    CElementList rows;
    if (!ListAppRows(document, rows))
        return scope.Done(self->m_appIndex == 0 ? 1 : 0);
    // A page that now shows fewer rows than were planned moves the index down to its last row.
    if (self->m_appIndex > rows.size())
        self->m_appIndex = rows.size();
    if (self->m_appIndex > 0) {
        const CDispatchDriver& row = rows[self->m_appIndex - 1];
        // Rows of the newer layout are the links themselves; older rows are li elements whose
        // first link opens the editor.
        const CDispatchDriver link = GetTagName(row).compare(QStringLiteral("a"), Qt::CaseInsensitive) == 0
            ? row
            : FirstByTag(row, QStringLiteral("a"));
        if (link) {
            Click(link);
            return scope.Done(1);
        }
    }
    return scope.Done(self->m_appIndex == 0 ? 1 : 0);
}

int CApplications::EditStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CApplications*>(action);
    if (self->m_appIndex == 0)
        return scope.Done(1);
    const std::size_t index = self->m_appIndex - 1;
    const CDispatchDriver editor = GetAppEditor(document, index);
    // While the editor or its name is not ready, the step is tried again at the next tick.
    if (!Mshtml::IsElementComplete(editor))
        return scope.Done(0);
    const QString name = AppName(editor);
    if (name.isEmpty())
        return scope.Done(0);
    const CDispatchDriver revoke = FindLinkByUrl(editor, kRevokeLink);

    if (!self->IsReview() && revoke) {
        const auto& apps = self->FacebookSettings().m_apps;
        // Revoking is skipped only when the entry for this row exists, its FNonrequired policy is
        // non-zero, FRemoveAllNonrequired is 0 and not every action must run. A row past the end
        // of m_apps always loses its non-required permissions.
        const bool keepWanted = index < apps.size() && apps[index].m_FNonrequired.m_policy != 0;
        if (self->FacebookSettings().m_FRemoveAllNonrequired.m_policy != 0 || self->MustRunAll() || !keepWanted) {
            // Once the page has taken the revocation the link is gone; until then this step
            // comes back at the next tick and clicks again.
            Click(revoke);
            return scope.Done(0);
        }
    }
    if (self->IsReview())
        return scope.Done(self->ReviewApp(editor, name, bool(revoke)));
    return scope.Done(self->UpdateApp(editor, name, bool(revoke), index));
}

int CApplications::ReviewApp(const CDispatchDriver& editor, const QString& name, bool hasRevoke)
{
    Mshtml::CHtmlPrivacySelector selector(editor, 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
    // The audience control is scrolled into view when found. Sync below runs even when it is not
    // found, and a failed Sync retries the step.
    if (selector.IsFound())
        selector.Root().Invoke(QStringLiteral("scrollIntoView"), { true });

    Settings::CAppEntry entry;
    entry.m_name = name;
    LoadStoredValues(Job().StoredPolicy(), entry);
    // FNonrequired reads 1 on both site and policy when the editor offers a revoke link, and 0
    // otherwise.
    entry.m_FNonrequired.m_site = entry.m_FNonrequired.m_policy = hasRevoke ? 1 : 0;
    if (!selector.Sync(Job(), &entry.m_ECanSee))
        return 0;
    // The entry joins the list only once the editor has been closed on it: a step that comes
    // back would otherwise add the same application twice.
    if (!PressAppButton(editor, false))
        return 0;
    FacebookSettings().m_apps.push_front(std::move(entry));
    return 1;
}

int CApplications::UpdateApp(const CDispatchDriver& editor, const QString& name, bool hasRevoke, std::size_t index)
{
    Settings::CFacebookSettings& settings = FacebookSettings();
    Mshtml::CHtmlPrivacySelector selector(editor, 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
    if (selector.IsFound())
        selector.Root().Invoke(QStringLiteral("scrollIntoView"), { true });

    // A row beyond the entries of the last review takes the policy's default for apps.
    Settings::CPermissionProp* target = &settings.m_EDefWhoCanSeeApps;
    // When every action must run, each row is set from the default for apps, even if it has an
    // entry.
    if (!MustRunAll() && index < settings.m_apps.size())
        target = &settings.m_apps[index].m_ECanSee;
    if (!selector.Sync(Job(), target))
        return 0;

    // Only a new policy builds entries; otherwise the editor is submitted and m_apps is left as it
    // is.
    if (!Job().IsNewPolicy())
        return PressAppButton(editor, true);
    Settings::CAppEntry entry;
    entry.m_name = name;
    // The new entry's stored FNonrequired comes from the default. Its audience policy copies
    // target's policy, and both write-only flags are cleared.
    entry.m_FNonrequired.m_stored = settings.m_FDefRemoveNonrequired.m_stored;
    entry.m_FNonrequired.m_site = entry.m_FNonrequired.m_policy = hasRevoke ? 1 : 0;
    entry.m_ECanSee.m_policy = target->m_policy;
    entry.m_ECanSee.m_writeOnly = 0;
    entry.m_FNonrequired.m_writeOnly = 0;
    // As in ReviewApp, the entry is added only after the submit press succeeds, so a retried step
    // adds no duplicate.
    if (!PressAppButton(editor, true))
        return 0;
    settings.m_apps.push_front(std::move(entry));
    return 1;
}

int CApplications::CloseStep(CDispatchDriver& document, CWebAction* action)
{
    Facebook::CStepScope scope;
    auto* self = static_cast<CApplications*>(action);
    const CDispatchDriver page = Mshtml::ElementById(document, kAppsList);
    // Older layout: with the list complete and no li marked "openPanel", the editor has closed and
    // the round is over.
    if (Mshtml::IsElementComplete(page)
        && !FindByTagAndClassPart(page, QStringLiteral("li"), QStringLiteral("openPanel"))) {
        if (self->m_appIndex > 0)
            --self->m_appIndex;
        return scope.Done(1);
    }
    if (self->m_appIndex == 0)
        return scope.Done(0);
    // An editor still open for this row means the site has not finished closing it.
    if (GetAppEditor(document, self->m_appIndex - 1))
        return scope.Done(0);
    // Newer layout: its content is back and no editor form remains, so the round is over.
    if (SettingsContent(document)) {
        --self->m_appIndex;
        return scope.Done(1);
    }
    return scope.Done(0);
}

} // namespace Apps
