/*
 * Reads or sets the audience of the profile's About entries. CFacebookAbout loads the profile
 * address plus a section query and runs one step, EntriesStep, which walks the subclass's
 * Entries() list. For each entry it finds the link in the subclass's GetSection element, opens
 * that entry's editor, syncs or reads its privacy controls, and submits or cancels the editor
 * before going on. m_currentEntry and m_entriesDone give each newly finished entry a fresh step
 * timer, and m_readThisPass keeps the first site read of a property per pass. Subclasses supply
 * the section element and the entries, and skills also supplies its own edit form.
 */
#include "agent/facebook/ProfileAbout.h"

#include "agent/facebook/ProfileEditing.h"
#include "agent/facebook/WaitAccount.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/FacebookSettings.h"

namespace Facebook {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

const QString kSaveAjaxify = QStringLiteral("/edit/infotab/save/");
const QString kOpenSaveAjaxify = QStringLiteral("profile/edit/infotab/save");
const QString kGenderLink = QStringLiteral("field_type=gender");
const QString kSkillsLink = QStringLiteral("profile/edit/edit_skills.php");

CDispatchDriver ElementWithId(const CDispatchDriver& document, const QString& id)
{
    return Mshtml::ElementById(document, id);
}

} // namespace

CFacebookAbout::CFacebookAbout(Settings::CFacebookSettings& settings, const QString& query)
    : CFacebookSectionAction(settings)
    , m_query(query)
{
}

int CFacebookAbout::Run()
{
    const QString address = FacebookSettings().m_profileAddress.trimmed();
    // A profile address with a problem never loads a page: m_noNavigate is set, the action is
    // started with no address, and the problem text fails the attempt when that start succeeds.
    const QString problem = ProfileAddressProblem(address);
    if (!problem.isEmpty()) {
        // Never a page made of the section parameter alone: the attempt fails and says why.
        m_noNavigate = 1;
        if (Start(nullptr))
            FailAttempt(problem);
        return 0;
    }
    // The query is appended as it is, giving, for example, the profile address followed by
    // "&section=bio".
    const int started = Start(address + m_query);
    m_steps.push_back(&CFacebookAbout::EntriesStep);
    return started;
}

int CFacebookAbout::EntriesStep(CDispatchDriver& document, CWebAction* action)
{
    CStepScope scope;
    auto* self = static_cast<CFacebookAbout*>(action);
    // A pass that is run again reads every entry again, from the site alone.
    self->m_readThisPass.clear();
    const std::vector<CEntry> entries = self->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const CEntry& entry = entries[i];
        // m_currentEntry is the index RestartStepTimer keys on. After the loop it becomes
        // entries.size(), so a timer restart during EditExtra counts as one more entry (6 for
        // basic info's six entries).
        self->m_currentEntry = int(i);
        // The first entry that fails stops the walk with 0, and later entries are not tried in
        // this pass.
        if (!self->EditField(document, entry.link, entry.property, entry.index, entry.byHref))
            return scope.Done(0);
    }
    self->m_currentEntry = int(entries.size());
    return scope.Done(self->EditExtra(document));
}

void CFacebookAbout::RestartStepTimer()
{
    // Every entry edited for the first time gets the whole step time again, so that a section
    // of many entries is not cut short by the time-out meant for one. An entry edited again in
    // a later pass (the step is run again from its first entry when a later one is not done)
    // does not: otherwise an entry that never comes (a missing gender link) would keep
    // restarting the timer and the step would never fail.
    if (m_entriesDone.insert(m_currentEntry).second)
        Engine::State().stepTimer.Reset();
}

int CFacebookAbout::EditExtra(const CDispatchDriver&)
{
    return 1;
}

int CFacebookAbout::EditField(
    const CDispatchDriver& document, const QString& link, Settings::CPermissionProp* property, int index, bool byHref)
{
    const CDispatchDriver section = GetSection(document);
    if (!section)
        return 0;
    // byHref entries match their link by part of the anchor's href; the others go through
    // FindLinkByUrl.
    const CDispatchDriver anchor = byHref
        ? FindByTagAndAttributePart(section, QStringLiteral("a"), QStringLiteral("href"), link, false)
        : FindLinkByUrl(section, link);
    // The profile does not show this entry: nothing to read or set.
    if (!anchor)
        return 1;
    const CDispatchDriver form = OpenEditor(section, link);
    if (!form)
        return 0;
    // A negative index means every control in the editor, and a zero count is a failure. A review
    // reads all the controls together, while an update syncs them one by one and stops at the
    // first failure. Any other index syncs just that control.
    if (index < 0) {
        const int count = CountControls(form);
        if (count == 0)
            return 0;
        if (IsReview()) {
            if (!ReadAllControls(form, property, count))
                return 0;
        } else {
            for (int i = 0; i < count; ++i) {
                if (!SyncControlAt(Job(), form, property, i))
                    return 0;
            }
        }
    } else if (!SyncControlAt(Job(), form, property, index)) {
        return 0;
    }
    if (!CloseEditor(document, form, link))
        return 0;
    // The timer is only restarted once the editor has closed, so an entry that fails does not
    // extend the step.
    RestartStepTimer();
    return 1;
}

int CFacebookAbout::ReadAllControls(const CDispatchDriver& form, Settings::CPermissionProp* property, int count)
{
    // When two entries of one property come up in a pass, such as cell_phone and other_phone for
    // m_EPhones, the site is read only once; the second goes to ReadWidestAudience over the same
    // controls. The property is marked only after a successful site read.
    if (m_readThisPass.count(property))
        return ReadWidestAudience(Job(), form, property, 0, count);
    if (!ReadSiteAudience(Job(), form, property, 0, count))
        return 0;
    m_readThisPass.insert(property);
    return 1;
}

int CFacebookAbout::CloseEditor(const CDispatchDriver& document, const CDispatchDriver& form, const QString& link)
{
    // A section gone from the page leaves nothing to close, and that counts as done.
    if (!GetSection(document))
        return 1;
    // A review cancels, so nothing it read is saved; an update submits. Either way the entry's
    // link must show again in the section before closing can succeed.
    const CDispatchDriver button
        = FindByNameAttribute(form, IsReview() ? QStringLiteral("__cancel__") : QStringLiteral("__submit__"));
    if (!button)
        return 0;
    Click(button);
    CDispatchDriver page = document;
    const bool shown = WaitFor([&] {
        if (FindLinkByUrl(GetSection(document), link))
            return true;
        // A save may make the site ask for the password again before it goes through.
        CheckPage(page);
        return false;
    });
    // The re-prompt handler may have ended the attempt (a password page off the site).
    if (!shown || !IsWindow())
        return 0;
    // The first poll always answers no, so the open save form's absence is only accepted from the
    // second poll on; closing reports 0 if the form stays within WaitFor's polling.
    bool polled = false;
    const bool closed = WaitFor([&] {
        if (!polled) {
            polled = true;
            return false;
        }
        return !FindByTagAndAttributePart(
            GetSection(document), QStringLiteral("form"), QStringLiteral("ajaxify"), kOpenSaveAjaxify, false);
    });
    return closed ? 1 : 0;
}

CDispatchDriver CFacebookAbout::OpenEditor(const CDispatchDriver& section, const QString& link)
{
    // An editor already open in the section makes the call return an empty driver instead of
    // opening a second one.
    if (GetEditForm(section))
        return {};
    const CDispatchDriver anchor = FindLinkByUrl(section, link);
    if (!anchor)
        return {};
    Click(anchor);
    CDispatchDriver form;
    // The form is kept from the last poll, so a time-out returns an empty driver.
    WaitFor([&] {
        form = GetEditForm(section);
        return bool(form);
    });
    return form;
}

CDispatchDriver CFacebookAbout::GetEditForm(const CDispatchDriver& section)
{
    return FindByTagAndAttributePart(section, QStringLiteral("form"), QStringLiteral("ajaxify"), kSaveAjaxify, false);
}

// --- About me, quotations ---

CFacebookAboutMe::CFacebookAboutMe(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=bio"))
{
    m_properties.push_back(&settings.m_EAbout);
}

CDispatchDriver CFacebookAboutMe::GetSection(const CDispatchDriver& document)
{
    return ElementWithId(document, QStringLiteral("pagelet_bio"));
}

std::vector<CFacebookAbout::CEntry> CFacebookAboutMe::Entries()
{
    // Index -1: every control of the about-me editor is worked on.
    return { { QStringLiteral("field_type=about_me"), -1, &FacebookSettings().m_EAbout } };
}

CFacebookQuotes::CFacebookQuotes(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=bio"))
{
    m_properties.push_back(&settings.m_EQuotations);
}

CDispatchDriver CFacebookQuotes::GetSection(const CDispatchDriver& document)
{
    return ElementWithId(document, QStringLiteral("pagelet_quotes"));
}

std::vector<CFacebookAbout::CEntry> CFacebookQuotes::Entries()
{
    return { { QStringLiteral("field_type=quotes"), -1, &FacebookSettings().m_EQuotations } };
}

// --- Basic information and the gender entry ---

CFacebookBasicInfo::CFacebookBasicInfo(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=contact-info"))
{
    m_properties.push_back(&settings.m_FShowMySex);
    m_properties.push_back(&settings.m_EBirthDate);
    m_properties.push_back(&settings.m_EBirthYear);
    m_properties.push_back(&settings.m_EInterestedIn);
    m_properties.push_back(&settings.m_ELanguage);
    m_properties.push_back(&settings.m_EReligion);
    m_properties.push_back(&settings.m_EPolitical);
}

CDispatchDriver CFacebookBasicInfo::GetSection(const CDispatchDriver& document)
{
    return ElementWithId(document, QStringLiteral("pagelet_basic"));
}

std::vector<CFacebookAbout::CEntry> CFacebookBasicInfo::Entries()
{
    // m_FShowMySex is listed in the constructor but has no entry here; the gender switch is worked
    // by EditGender.
    Settings::CFacebookSettings& settings = FacebookSettings();
    // The birthday's editor holds two controls, the date's and then the year's; each is
    // worked in its own opening of the editor.
    return {
        { QStringLiteral("field_type=birthday"), 0, &settings.m_EBirthDate },
        { QStringLiteral("field_type=birthday"), 1, &settings.m_EBirthYear },
        { QStringLiteral("field_type=interested_in"), 0, &settings.m_EInterestedIn },
        { QStringLiteral("field_type=languages"), 0, &settings.m_ELanguage },
        { QStringLiteral("field_type=religion"), 0, &settings.m_EReligion },
        { QStringLiteral("field_type=politics"), 0, &settings.m_EPolitical },
    };
}

int CFacebookBasicInfo::EditGender(const CDispatchDriver& document)
{
    const CDispatchDriver section = GetSection(document);
    if (!section)
        return 0;
    // Unlike the other entries, the gender entry is always on the profile: no link is a fault.
    const CDispatchDriver form = OpenEditor(section, kGenderLink);
    if (!form)
        return 0;
    Settings::CBoolProp& property = FacebookSettings().m_FShowMySex;
    const CDispatchDriver box = ElementWithId(document, QStringLiteral("sex_visibility"));
    bool checked = false;
    // A review takes the check box's current state as both the site value and the policy, and
    // fails if the state cannot be read.
    if (IsReview()) {
        if (!GetCheckState(box, &checked))
            return 0;
        property.m_site = checked ? 1 : 0;
        property.m_policy = property.m_site;
    } else {
        checked = GetChecked(box);
        property.m_site = checked ? 1 : 0;
        // An unattended job only hides the gender, never shows it.
        if (MayWiden() || checked) {
            // The box is set to match the policy only when a change is allowed; with MayWiden
            // false and the box unchecked, it is left as it is.
            if (!SetCheckState(box, property.m_policy != 0))
                return 0;
        }
    }
    if (!CloseEditor(document, form, kGenderLink))
        return 0;
    RestartStepTimer();
    return 1;
}

// --- Contact information ---

CFacebookContactInfo::CFacebookContactInfo(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=contact-info"))
{
    m_properties.push_back(&settings.m_EEmails);
    m_properties.push_back(&settings.m_EPhones);
    m_properties.push_back(&settings.m_EIM);
    m_properties.push_back(&settings.m_EAddress);
    m_properties.push_back(&settings.m_EWebsite);
}

CDispatchDriver CFacebookContactInfo::GetSection(const CDispatchDriver& document)
{
    return ElementWithId(document, QStringLiteral("pagelet_contact"));
}

std::vector<CFacebookAbout::CEntry> CFacebookContactInfo::Entries()
{
    Settings::CFacebookSettings& settings = FacebookSettings();
    // Both phone entries carry byHref true and share m_EPhones, so in a review the second is read
    // through ReadAllControls' widest-audience path.
    return {
        { QStringLiteral("field_type=email"), -1, &settings.m_EEmails },
        { QStringLiteral("field_type=cell_phone"), -1, &settings.m_EPhones, true },
        { QStringLiteral("field_type=other_phone"), -1, &settings.m_EPhones, true },
        { QStringLiteral("field_type=screenname"), -1, &settings.m_EIM },
        { QStringLiteral("field_type=address"), -1, &settings.m_EAddress },
        { QStringLiteral("field_type=website"), -1, &settings.m_EWebsite },
    };
}

// --- Living, relationship ---

CFacebookLiving::CFacebookLiving(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=living"))
{
    m_properties.push_back(&settings.m_ECity);
    m_properties.push_back(&settings.m_EHometown);
}

CDispatchDriver CFacebookLiving::GetSection(const CDispatchDriver& document)
{
    return ElementWithId(document, QStringLiteral("pagelet_hometown"));
}

std::vector<CFacebookAbout::CEntry> CFacebookLiving::Entries()
{
    Settings::CFacebookSettings& settings = FacebookSettings();
    return {
        { QStringLiteral("field_type=current_city"), -1, &settings.m_ECity },
        { QStringLiteral("field_type=hometown"), -1, &settings.m_EHometown },
    };
}

CFacebookRelationships::CFacebookRelationships(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=relationship"))
{
    m_properties.push_back(&settings.m_ERelationship);
}

CDispatchDriver CFacebookRelationships::GetSection(const CDispatchDriver& document)
{
    return ElementWithId(document, QStringLiteral("pagelet_relationships"));
}

std::vector<CFacebookAbout::CEntry> CFacebookRelationships::Entries()
{
    return { { QStringLiteral("field_type=relationship"), -1, &FacebookSettings().m_ERelationship } };
}

// --- Skills ---

CFacebookSkills::CFacebookSkills(Settings::CFacebookSettings& settings)
    : CFacebookAbout(settings, QStringLiteral("&section=education"))
{
    m_properties.push_back(&settings.m_ESkills);
}

CDispatchDriver CFacebookSkills::GetSection(const CDispatchDriver& document)
{
    const CDispatchDriver eduwork = ElementWithId(document, QStringLiteral("pagelet_edit_eduwork"));
    if (!eduwork)
        return {};
    // Once the skills editor is open its link is gone, so the section is found from the open save
    // form instead; either way the returned section is ContainerOf that element.
    CDispatchDriver anchor = FindLinkByUrl(eduwork, kSkillsLink);
    if (!anchor)
        anchor = GetEditForm(eduwork);
    return ContainerOf(anchor);
}

CDispatchDriver CFacebookSkills::GetEditForm(const CDispatchDriver& section)
{
    // The skills editor is matched by its form action, not by the ajaxify attribute that the other
    // entries' editors use.
    return FindByTagAndAttributePart(
        section, QStringLiteral("form"), QStringLiteral("action"), QStringLiteral("edit/save_skills.php"), false);
}

std::vector<CFacebookAbout::CEntry> CFacebookSkills::Entries()
{
    return { { kSkillsLink, -1, &FacebookSettings().m_ESkills } };
}

} // namespace Facebook
