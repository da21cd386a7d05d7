/*
 * Implements the list actions of the about page, whose step queue grows while they run. Start
 * queues only CollectStep, which finds the list's block and its edit links and pushes an OpenStep
 * and an EditStep for each link. OpenStep clicks the link at m_itemIndex. EditStep finds the open
 * editor, reads or sets its one audience control, presses cancel or save, waits for the editor to
 * go, then moves m_itemIndex on and restarts the step timer. Each subclass supplies the block, the
 * link search and the editor lookup for its list.
 */
#include "agent/facebook/ProfileAboutList.h"

#include "agent/facebook/ProfileEditing.h"
#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/FacebookSettings.h"

#include <utility>

namespace Facebook {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CElementList;
using Mshtml::CHtmlHelpers;

// Every edited entry gives the next one the whole step time again, so that a long list is
// not cut short by a time-out meant for one editor.
void RestartStepTimer()
{
    Engine::State().stepTimer.Start(Engine::ReadTimeouts().stepMs);
}

// The editor of an employer or a school in block: the form whose action names the list's save
// address; else the form of the first "editExperienceForm" block.
CDispatchDriver ExperienceForm(const CDispatchDriver& block, const QString& saveAction)
{
    // The action is matched by part of its value, so the work editor and the education editor,
    // which save to different addresses, are told apart inside the same pagelet.
    const CDispatchDriver form = CHtmlHelpers::FindByTagAndAttributePart(
        block, QStringLiteral("form"), QStringLiteral("action"), saveAction, false);
    if (form)
        return form;
    // When no form's action matches, the first form of the first "editExperienceForm" block is
    // taken, whichever list it belongs to.
    return CHtmlHelpers::FirstByTag(
        CHtmlHelpers::FindByTagAndClassPart(block, QStringLiteral("div"), QStringLiteral("editExperienceForm")),
        QStringLiteral("form"));
}

const QString kWorkSave = QStringLiteral("edit/work/save");
const QString kEducationSave = QStringLiteral("edit/edu/save");
// The fall-back link text for the work, education and family lists when they show no entry.
const QString kEditFallback = QStringLiteral("/edit");

CDispatchDriver EduWorkPagelet(const CDispatchDriver& document)
{
    // The work list and both education lists live in this one pagelet; each action narrows it down
    // to its own block.
    return Mshtml::ElementById(document, QStringLiteral("pagelet_edit_eduwork"));
}

} // namespace

// --- The list family ---------------------------------------------------------------------

CFacebookAboutList::CFacebookAboutList(Settings::CFacebookSettings& settings, Settings::CPermissionProp& property)
    : CFacebookSectionAction(settings)
    , m_property(&property)
{
    // m_property and m_properties name the same property; the action carries no other.
    m_properties.push_back(&property);
}

int CFacebookAboutList::Start(const QString* url)
{
    // The base Start runs first, and its result is returned unchanged even though the list state
    // is reset after it.
    const int started = CFacebookSectionAction::Start(url);
    m_itemIndex = 0;
    m_items.clear();
    // Only the collect step is queued here; the open and edit steps are added by CollectStep once
    // the links are known.
    m_steps.push_back(&CFacebookAboutList::CollectStep);
    return started;
}

int CFacebookAboutList::StartProfileSection(const QString& sectionParameter)
{
    const QString profile = FacebookSettings().m_profileAddress.trimmed();
    const QString reason = ProfileAddressProblem(profile);
    if (reason.isEmpty())
        return Start(profile + sectionParameter);
    // Never a page made of the section parameter alone: the attempt fails and says why.
    m_noNavigate = 1;
    // The attempt is failed with the reason only if the start without navigation succeeded; either
    // way 0 is returned.
    if (Start(nullptr))
        FailAttempt(reason);
    return 0;
}

int CFacebookAboutList::OpenItem(const CDispatchDriver&)
{
    // Past the end means there are more open steps than links, as when the family list is
    // collected anew and has fewer entries than before.
    if (m_itemIndex >= m_items.size())
        return 0;
    CHtmlHelpers::Click(m_items[m_itemIndex]);
    return 1;
}

bool CFacebookAboutList::UseFallbackLink(
    const CDispatchDriver& section, const QString& fallbackLinkText, CElementList& list) const
{
    CElementList links;
    CHtmlHelpers::FindAllLinksByUrl(section, fallbackLinkText, links);
    // With no fall-back link, or several, the list cannot be told, and the collect step fails.
    if (links.size() != 1)
        return false;
    // An update still sets the audience the list's new entries get; a review has nothing to read.
    if (!Job().IsReview())
        list.push_back(links.front());
    // This is true even in a review that left the list empty, so CollectStep queues no steps and
    // still succeeds.
    return true;
}

bool CFacebookAboutList::CollectByAjaxify(
    const CDispatchDriver& section, const QString& itemText, const QString& fallbackLinkText, CElementList& list) const
{
    list.clear();
    if (!section)
        return false;
    // The entries' edit links live in their popover menus, which exist once opened.
    CElementList popovers;
    CHtmlHelpers::FindAllByTagAndClassPart(section, QStringLiteral("div"), QStringLiteral("uipopover"), popovers);
    // Each popover's first link is clicked to open its menu, which creates the edit link inside
    // it.
    for (const CDispatchDriver& popover : popovers)
        CHtmlHelpers::Click(CHtmlHelpers::FirstByTag(popover, QStringLiteral("a")));
    // The menus open outside the section, so the links are looked for in the whole page.
    const CDispatchDriver root
        = section.GetObject(QStringLiteral("document")).GetObject(QStringLiteral("documentElement"));
    // The links are found by part of their "ajaxify" value. Work looks for
    // "profile/edit/edit_work", and a college list looks for "&type=college".
    CHtmlHelpers::FindAllByTagAndAttributePart(
        root, QStringLiteral("a"), QStringLiteral("ajaxify"), itemText, false, list);
    if (list.empty())
        return UseFallbackLink(section, fallbackLinkText, list);
    return true;
}

int CFacebookAboutList::CollectStep(CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    auto* self = static_cast<CFacebookAboutList*>(action);
    self->m_items.clear();
    const CDispatchDriver section = self->GetSection(document);
    // With no block there is nothing to collect, and the step gives 0.
    if (!section)
        return scope.Done(0);
    if (!self->CollectItems(section, self->m_items))
        return scope.Done(0);
    // There are two steps per link. With three links the queue gains Open, Edit, Open, Edit, Open,
    // Edit; an empty review list gains none.
    for (std::size_t i = 0; i < self->m_items.size(); ++i) {
        self->m_steps.push_back(&CFacebookAboutList::OpenStep);
        self->m_steps.push_back(&CFacebookAboutList::EditStep);
    }
    return scope.Done(1);
}

int CFacebookAboutList::OpenStep(CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    return scope.Done(static_cast<CFacebookAboutList*>(action)->OpenItem(document));
}

int CFacebookAboutList::EditStep(CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    auto* self = static_cast<CFacebookAboutList*>(action);
    // The editor is looked up afresh in the current page. While it has not opened yet, the step
    // gives 0.
    const CDispatchDriver form = self->GetItemForm(document);
    if (!form)
        return scope.Done(0);
    const bool review = self->Job().IsReview();
    if (review) {
        // The first entry of a pass compares only with the site, the others with the widest
        // audience read before them.
        const int read = self->m_itemIndex == 0 ? ReadSiteAudience(self->Job(), form, self->m_property, 0, 1)
                                                : ReadWidestAudience(self->Job(), form, self->m_property, 0, 1);
        if (!read)
            return scope.Done(0);
    } else if (!SyncControlAt(self->Job(), form, self->m_property, 0)) {
        return scope.Done(0);
    }
    // The second argument true presses the editor's cancel control; false presses save in an
    // update.
    if (!PressFormButton(form, review))
        return scope.Done(0);
    if (!self->WaitEditorGone(document, form))
        return scope.Done(0);
    // The index moves on only after the editor has gone, so the next OpenStep never clicks while
    // this editor is still open.
    ++self->m_itemIndex;
    RestartStepTimer();
    return scope.Done(1);
}

int CFacebookAboutList::WaitEditorGone(const CDispatchDriver& document, const CDispatchDriver& form)
{
    const bool review = Job().IsReview();
    bool cancelFailed = false;
    // The wait ends when the lambda returns true: when the editor is gone, or when abandoning a
    // change has failed.
    const bool gone = CHtmlHelpers::WaitFor([&] {
        if (!GetItemForm(document))
            return true;
        if (!review) {
            // In an update, a dialog's cancel link means the save raised a dialog instead of
            // closing the editor.
            const CDispatchDriver cancel = FindDialogCancelLink(document);
            if (cancel) {
                CHtmlHelpers::Click(cancel);
                // After the dialog is cancelled, the editor's own cancel control is pressed. If
                // that fails, the wait ends at once and the result is marked as failed.
                if (!PressFormButton(form, true)) {
                    cancelFailed = true;
                    return true;
                }
            }
        }
        return false;
    });
    // The result is 1 only when the editor went away on its own or through the cancel. A timer
    // expiry or a failed cancel gives 0.
    return gone && !cancelFailed ? 1 : 0;
}

// --- Employers ---------------------------------------------------------------------------

CFacebookWork::CFacebookWork(Settings::CFacebookSettings& settings)
    : CFacebookAboutList(settings, settings.m_EEmployer)
{
}

int CFacebookWork::Run()
{
    return StartProfileSection(QStringLiteral("&section=education"));
}

CDispatchDriver CFacebookWork::GetSection(const CDispatchDriver& document)
{
    const CDispatchDriver pagelet = EduWorkPagelet(document);
    if (!pagelet)
        return {};
    const CDispatchDriver add = CHtmlHelpers::FindLinkByUrl(pagelet, QStringLiteral("profile/edit/add_work"));
    // The block is the container of the "add work" link when that link is shown.
    if (add)
        return ContainerOf(add);
    // Without the add link, the block is found through the open work editor instead.
    return ContainerOf(ExperienceForm(pagelet, kWorkSave));
}

bool CFacebookWork::CollectItems(const CDispatchDriver& section, CElementList& list)
{
    return CollectByAjaxify(section, QStringLiteral("profile/edit/edit_work"), kEditFallback, list);
}

CDispatchDriver CFacebookWork::GetItemForm(const CDispatchDriver& document)
{
    // The editor is looked for only inside the work block, so an open education editor is not
    // taken for it.
    return ExperienceForm(GetSection(document), kWorkSave);
}

// --- Colleges and schools ----------------------------------------------------------------

CFacebookEducation::CFacebookEducation(
    Settings::CFacebookSettings& settings, Settings::CPermissionProp& property, QString kind)
    : CFacebookAboutList(settings, property)
    , m_kind(std::move(kind))
{
}

int CFacebookEducation::Run()
{
    return StartProfileSection(QStringLiteral("&section=education"));
}

CDispatchDriver CFacebookEducation::GetSection(const CDispatchDriver& document)
{
    CElementList adds;
    CHtmlHelpers::FindAllLinksByUrl(EduWorkPagelet(document), QStringLiteral("profile/edit/add_school"), adds);
    // Only the page's usual shape, one "add" link for colleges and one for schools, says which
    // block is which.
    if (adds.size() != 2)
        return {};
    // Kind "college" takes the first add link's block; any other kind, such as "hs", takes the
    // second one's.
    return ContainerOf(m_kind == QLatin1String("college") ? adds[0] : adds[1]);
}

bool CFacebookEducation::CollectItems(const CDispatchDriver& section, CElementList& list)
{
    // The entries' links carry their type, for example "&type=hs" for the schools list.
    return CollectByAjaxify(section, QStringLiteral("&type=") + m_kind, kEditFallback, list);
}

CDispatchDriver CFacebookEducation::GetItemForm(const CDispatchDriver& document)
{
    return ExperienceForm(GetSection(document), kEducationSave);
}

CFacebookCollege::CFacebookCollege(Settings::CFacebookSettings& settings)
    : CFacebookEducation(settings, settings.m_EUniversity, QStringLiteral("college"))
{
}

CFacebookSchool::CFacebookSchool(Settings::CFacebookSettings& settings)
    : CFacebookEducation(settings, settings.m_ESchool, QStringLiteral("hs"))
{
}

// --- Family ------------------------------------------------------------------------------

CFacebookFamily::CFacebookFamily(Settings::CFacebookSettings& settings)
    : CFacebookAboutList(settings, settings.m_EFamily)
{
}

int CFacebookFamily::Run()
{
    return StartProfileSection(QStringLiteral("&section=relationship"));
}

CDispatchDriver CFacebookFamily::GetSection(const CDispatchDriver& document)
{
    return Mshtml::ElementById(document, QStringLiteral("family-relationships-pagelet"));
}

bool CFacebookFamily::CollectItems(const CDispatchDriver& section, CElementList& list)
{
    list.clear();
    if (!section)
        return false;
    // An entry's edit link is any link whose href contains "/profile/edit".
    CHtmlHelpers::FindAllByTagAndAttributePart(
        section, QStringLiteral("a"), QStringLiteral("href"), QStringLiteral("/profile/edit"), false, list);
    if (list.empty())
        return UseFallbackLink(section, kEditFallback, list);
    return true;
}

CDispatchDriver CFacebookFamily::GetItemForm(const CDispatchDriver& document)
{
    // The family editor is told by its form's "ajaxify" containing "/save/family", looked for
    // inside the pagelet.
    return CHtmlHelpers::FindByTagAndAttributePart(
        GetSection(document), QStringLiteral("form"), QStringLiteral("ajaxify"), QStringLiteral("/save/family"), false);
}

int CFacebookFamily::OpenItem(const CDispatchDriver& document)
{
    // The links found before belong to the pagelet as it was drawn before the last save.
    m_items.clear();
    const CDispatchDriver section = GetSection(document);
    // The links are collected anew from the pagelet as it is drawn now, before the base class
    // clicks the one at m_itemIndex.
    if (!section || !CollectItems(section, m_items))
        return 0;
    return CFacebookAboutList::OpenItem(document);
}

// --- Places lived ------------------------------------------------------------------------

CFacebookMoved::CFacebookMoved(Settings::CFacebookSettings& settings)
    : CFacebookAboutList(settings, settings.m_EMoved)
{
}

int CFacebookMoved::Run()
{
    return StartProfileSection(QStringLiteral("&section=living"));
}

CDispatchDriver CFacebookMoved::GetSection(const CDispatchDriver& document)
{
    const CDispatchDriver pagelet = Mshtml::ElementById(document, QStringLiteral("pagelet_hometown"));
    if (!pagelet)
        return {};
    const CDispatchDriver add = CHtmlHelpers::FindLinkByUrl(pagelet, QStringLiteral("mle_add"));
    if (add)
        return ContainerOf(add);
    // Without the "mle_add" link, the block is the container of an open places editor, which
    // GetItemForm finds anywhere in the page.
    return ContainerOf(GetItemForm(document));
}

bool CFacebookMoved::CollectItems(const CDispatchDriver& section, CElementList& list)
{
    return CollectByAjaxify(
        section, QStringLiteral("customize_action=11&infotab_living=1"), QStringLiteral("mle_add.php"), list);
}

CDispatchDriver CFacebookMoved::GetItemForm(const CDispatchDriver& document)
{
    // The whole page is searched, because this editor may open outside the pagelet; an empty
    // document gives an empty root.
    const CDispatchDriver root = document ? document.GetObject(QStringLiteral("documentElement")) : CDispatchDriver();
    return CHtmlHelpers::FindByTagAndAttributePart(
        root, QStringLiteral("form"), QStringLiteral("action"), QStringLiteral("mle_submit.php"), false);
}

} // namespace Facebook
