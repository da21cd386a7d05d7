/*
 * Syncs the photo options of the settings page in a single step. Run opens "/settings/plus" on the
 * settings site with Step, and Step works through the five boxes that have an id, stopping with 0
 * at the first one that does not finish. It then hands over to SyncTagList for the
 * approved-taggers list, which has no box of its own. m_properties lists all six properties, with
 * the list's property placed between face suggestions and Drive photos, while kBoxes holds only
 * the five boxes with ids.
 */
#include "agent/networks/google/GooglePhotos.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/GoogleSettings.h"

namespace Google {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CElementList;
using Settings::CBoolProp;
using Settings::CGoogleSettings;

// One box looked up by its element id, with the member pointer of the setting it carries.
struct CPhotoBox {
    const char* id;
    CBoolProp CGoogleSettings::*property;
};

// The plain boxes, in the page's order.
const CPhotoBox kBoxes[] = {
    { "profiles-photos-settings-defaultGeoVisibility", &CGoogleSettings::m_FShowPhotosGeoLocation },
    { "profiles-photos-settings-enableDownload", &CGoogleSettings::m_FAllowDownloadPhotos },
    { "profiles-photos-settings-enableNs", &CGoogleSettings::m_FFindMyFaceOnPhotos },
    { "profiles-photos-settings-enableGoogleDrive", &CGoogleSettings::m_FShowDrivePhotos },
    { "profiles-photos-settings-enableAutoComposite", &CGoogleSettings::m_FAutoAwesomePhotos },
};

// True when the list element has any child node; this presence or absence of children is the only
// reading the list gives.
bool HasEntries(const CDispatchDriver& list)
{
    return list.Invoke(QStringLiteral("hasChildNodes")).toBool();
}

} // namespace

CGooglePhotos::CGooglePhotos(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
    m_properties.push_back(&settings.m_FShowPhotosGeoLocation);
    m_properties.push_back(&settings.m_FAllowDownloadPhotos);
    m_properties.push_back(&settings.m_FFindMyFaceOnPhotos);
    m_properties.push_back(&settings.m_FAutoApproveTags);
    m_properties.push_back(&settings.m_FShowDrivePhotos);
    m_properties.push_back(&settings.m_FAutoAwesomePhotos);
}

int CGooglePhotos::Run()
{
    return StartOnGoogle(Base::Settings, QStringLiteral("/settings/plus"), { &CGooglePhotos::Step });
}

// The cast relies on this step being registered only by CGooglePhotos::Run.
int CGooglePhotos::Step(CDispatchDriver& document, CWebAction* action)
{
    auto* self = static_cast<CGooglePhotos*>(action);
    for (const CPhotoBox& box : kBoxes) {
        if (!SyncSavedCheckBox(document, Mshtml::ElementById(document, QString::fromLatin1(box.id)),
                &(self->m_settings.*box.property), true, self->Job()))
            return 0;
    }
    return SyncTagList(document, *self);
}

// The site value is recorded as 1 when the list has entries and 0 when it is empty. A review
// copies that value into the policy and changes nothing. An update acts only when the list has
// entries and the policy is 0: it clicks every remove button, counting each click as a write. Each
// click waits for the page to be idle before it and for the save to finish after it, and the
// method returns 0 as soon as either wait fails.
int CGooglePhotos::SyncTagList(const CDispatchDriver& document, CGooglePhotos& self)
{
    CBoolProp& property = self.m_settings.m_FAutoApproveTags;
    const Engine::CRunContext& job = self.Job();
    const CDispatchDriver list
        = FindByRole(FindByClassInDocument(document, QStringLiteral("ikb")), QStringLiteral("list"));
    // No list on the page means the step has not finished yet.
    if (!list)
        return 0;
    const int approving = HasEntries(list) ? 1 : 0;
    property.m_site = approving;
    if (job.IsReview()) {
        property.m_policy = approving;
        return 1;
    }
    // Removing entries only narrows, so the unattended rule never holds it back; an empty list
    // with the policy yes stays empty (there is nobody to add).
    if (!approving || property.m_policy != 0)
        return 1;
    CElementList removers;
    FindAllByRole(list, QStringLiteral("button"), removers);
    for (auto remover = removers.rbegin(); remover != removers.rend(); ++remover) {
        if (!WaitIdle(document))
            return 0;
        job.CountWrite();
        Click(*remover);
        if (!WaitSaved(document, SavedText::NoEllipsis))
            return 0;
    }
    // Readback check: with the policy at 0, an empty list gives 0 == 0 and returns 1, while an
    // entry that is still left gives 1 != 0 and returns 0.
    return (HasEntries(list) ? 1 : 0) == property.m_policy ? 1 : 0;
}

} // namespace Google
