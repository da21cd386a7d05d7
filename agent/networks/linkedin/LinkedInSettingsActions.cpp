/*
 * Each constructor describes one LinkedIn settings page: the path it opens, the check boxes,
 * permission lists or radio groups it binds to the settings' properties, and the control that
 * saves them. CLinkedInWhoCanSeePhoto is the exception. It names no save control, and its own
 * Saved and PageGone find the save button of the picture dialog and tell when the dialog's form
 * has gone. The radio ids come from LinkedInRadios.h, so a value without a row there has no button
 * on its page.
 */
#include "agent/networks/linkedin/LinkedInSettingsActions.h"

#include "agent/networks/linkedin/LinkedInRadios.h"

namespace LinkedIn {

namespace {
// The picture dialog's form is looked up by this name in both Saved and PageGone, so both agree on
// which form is the page.
const QString kPictureForm = QStringLiteral("editPictureVisibilityForm");
}

CLinkedInActivityBroadcast::CLinkedInActivityBroadcast(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/activity-broadcasts"));
    AddCheckBox(QStringLiteral("activity-activity-editActivityBroadcasts"), &settings.m_FActivityBroadcast);
    SaveById(QStringLiteral("activity-broadcasts-submit"));
}

CLinkedInWhoCanSeeActivityFeed::CLinkedInWhoCanSeeActivityFeed(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/activity-visibility"));
    AddPermissionList(QStringLiteral("activityFeed-editActivityFeed"), &settings.m_EWhoCanSeeActivityFeed);
    SaveById(QStringLiteral("activity-visibility-submit"), Save::EveryUpdate);
}

CLinkedInWhoCanSeeConnections::CLinkedInWhoCanSeeConnections(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/connection-visibility"));
    AddPermissionList(QStringLiteral("browseConnections-editBrowseConnections"), &settings.m_EWhoCanSeeConnections);
    SaveById(QStringLiteral("connection-visibility-submit"), Save::EveryUpdate);
}

CLinkedInWhatOthersSee::CLinkedInWhatOthersSee(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/wvmp-visibility"));
    // Three of the visibility values have a radio id here; a policy of any other value cannot be
    // written on this page.
    AddRadioGroup(VisibilityRadios(), &settings.m_EWhatOthersSee);
    SaveById(QStringLiteral("wvmp-visibility-submit"));
}

CLinkedInWhoCanSeePhoto::CLinkedInWhoCanSeePhoto(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/profile/edit-picture-info"));
    // This action names no submit button: the dialog's save button is found and clicked in Saved
    // instead.
    AddRadioGroup(PhotoRadios(), &settings.m_EWhoCanSeePhoto, Settings::LinkedInUndefined);
}

int CLinkedInWhoCanSeePhoto::Saved(const Mshtml::CDispatchDriver& document, bool changed)
{
    // Without a change there is nothing to save, and the dialog's button would stay disabled
    // anyway, so the wait and the click are skipped.
    if (!changed)
        return 1;
    // The save button is searched for only inside the "dialog-content" ancestor of the picture
    // form, not in the whole document.
    const Mshtml::CDispatchDriver form = FirstByName(document, kPictureForm);
    const Mshtml::CDispatchDriver dialog = FindAncestorByClass(form, QStringLiteral("dialog-content"));
    const Mshtml::CDispatchDriver save = FindByClass(dialog, QStringLiteral("save"));
    if (!save)
        return 0;
    // The page enables the button in answer to the change; a click before that is lost.
    const bool enabled = WaitFor([&save] {
        // The attribute is lowercased before the comparison, so "Disabled" still counts as
        // disabled; any other text, including an empty one, counts as enabled.
        return GetAttributeText(save, QStringLiteral("disabled"), false).toLower() != QLatin1String("disabled");
    });
    if (!enabled)
        return 0;
    Click(save);
    // The wait step is queued only after the click, so the action keeps waiting on the page's
    // answer instead of ending here.
    m_steps.push_back(&CLinkedInFormAction::WaitStep);
    return 1;
}

bool CLinkedInWhoCanSeePhoto::PageGone(const Mshtml::CDispatchDriver& document)
{
    // The page counts as gone once no element named kPictureForm is left in the document, for
    // example after the dialog closes.
    return !FirstByName(document, kPictureForm);
}

CLinkedInLinkedInViewersBox::CLinkedInLinkedInViewersBox(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/browse-map"));
    AddCheckBox(QStringLiteral("browseMapParam-browseMapParam-browseMap"), &settings.m_FDisplayViewersBox);
    SaveById(QStringLiteral("research-invitations-submit"));
}

CLinkedInSecurity::CLinkedInSecurity(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/security-v2"));
    AddCheckBox(QStringLiteral("fullSsl-fullSsl-editSecurity"), &settings.m_FSecureBrowsing);
    SaveByClass(QStringLiteral("cta"), QStringLiteral("fullSsl-fullSsl-editSecurity"));
}

CLinkedInPartnersInMail::CLinkedInPartnersInMail(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/partner-inmail"));
    AddCheckBox(QStringLiteral("marketingPartnerParam-marketingPartnerParam-editPartnerInMail"),
        &settings.m_FPartnerInMailMarketing);
    AddCheckBox(
        QStringLiteral("hiringCampaignParam-hiringCampaignParam-editPartnerInMail"), &settings.m_FPartnerInMailHiring);
    SaveById(QStringLiteral("partner-inmail-submit"));
}

CLinkedInMessages::CLinkedInMessages(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/email-accept"));
    // The message-types group has only two rows, so only those two values can be written here.
    AddRadioGroup(MessageTypesRadios(), &settings.m_EMessageTypes);
    // The ids hold blanks, as the page writes them.
    const std::pair<const char*, Settings::CBoolProp*> boxes[] = {
        { "Career opportunities", &settings.m_FCareer },
        { "Expertise requests", &settings.m_FExpertise },
        { "Consulting offers", &settings.m_FConsulting },
        { "Business deals", &settings.m_FBusiness },
        { "New ventures", &settings.m_FVentures },
        { "Personal reference requests", &settings.m_FPersonal },
        { "Job inquiries", &settings.m_FJob },
        { "Requests to reconnect", &settings.m_FRequests },
    };
    // Each label gets the shared suffix; for example, "Job inquiries" becomes "Job
    // inquiries-proposalAccepts-requestsSettings".
    for (const auto& [category, property] : boxes)
        AddCheckBox(QString::fromLatin1(category) + QStringLiteral("-proposalAccepts-requestsSettings"), property);
    SaveById(QStringLiteral("email-accept-submit"));
}

CLinkedInWhoCanSendInvitations::CLinkedInWhoCanSendInvitations(Settings::CLinkedInSettings& settings)
    : CLinkedInSettingsAction(settings)
{
    Page(QStringLiteral("/settings/invite-receive"));
    AddRadioGroup(InvitationRadios(), &settings.m_EWhoCanSendInvitations);
    SaveById(QStringLiteral("invite-receive-submit"));
}

} // namespace LinkedIn
