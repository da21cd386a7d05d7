// The controls of the policy dialog and where they stand; what they do is in NewPolicyDlg.cpp.

#include "agent/desktop/login/NewPolicyDlg.h"

#include "agent/desktop/login/PolicyLevelTexts.h"
#include "agent/editor/dialogs/StaticFshare.h"
#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/look/Fonts.h"
#include "agent/policy/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Desktop {

namespace {

constexpr QSize kLevelPictureSize(40, 40);
// The links' text colour (as COLORREF), the one of the settings editor's Privacy Level page.
constexpr Look::COLORREF kLinkColor = 0x881D00;

} // namespace

void CNewPolicyDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    BuildHeader(layout);
    BuildLevels(layout);
    BuildLinks(layout);
    BuildButtonRow(layout);
}

void CNewPolicyDlg::BuildHeader(QVBoxLayout* layout)
{
    // A new account may not have told its display name yet; its e-mail names it then.
    const QString who = m_settings.m_userName.isEmpty() ? m_settings.m_email : m_settings.m_userName;
    auto* header = new QLabel(
        QStringLiteral("Please select the level of privacy best suited for\n%1 on %2").arg(who, m_network), Body());
    header->setFont(Look::MakeFont(13, Look::Weight::Bold));
    header->setWordWrap(true);
    Look::KeepFirstLineWhole(header);
    Look::SetControlId(header, kHeader);
    layout->addWidget(header);
}

void CNewPolicyDlg::BuildLevels(QVBoxLayout* layout)
{
    auto* group = new QButtonGroup(this);
    const auto levels = Settings::PolicyLevels(m_network);
    for (int slot = 0; slot < int(m_levelButtons.size()); ++slot) {
        const int presetId = m_levels.PresetOfSlot(slot);
        const std::array<QPixmap, 3> pictures = {
            Look::LevelPicture(slot, Look::PictureState::Unchecked, kLevelPictureSize),
            Look::LevelPicture(slot, Look::PictureState::Checked, kLevelPictureSize),
            Look::LevelPicture(slot, Look::PictureState::Disabled, kLevelPictureSize),
        };
        auto* button = new Look::CCustomRadioButton(LevelButtonText(levels[slot].text, presetId), pictures, Body());
        Look::SetControlId(button, m_levels.ControlOfSlot(slot),
            presetId != 0 ? levels[slot].text : QStringLiteral("No level in this slot"));
        // A network without a level in this slot shows none there.
        button->setVisible(presetId != 0);
        button->setEnabled(presetId != 0);
        group->addButton(button, slot);
        m_levelButtons[slot] = button;
        layout->addWidget(button);
    }
}

void CNewPolicyDlg::BuildLinks(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* help = new Look::CCustomLink(QStringLiteral("Help me choose..."), Body());
    auto* closeFriends = new Look::CCustomLink(QStringLiteral("Edit my close friends..."), Body());
    for (Look::CCustomLink* link : { help, closeFriends }) {
        link->setFont(Look::MakeFont(11, Look::Weight::Normal, false, true));
        link->SetLinkColor(Look::FromColorRef(kLinkColor));
    }
    Look::SetControlId(help, kHelpLink);
    Look::SetControlId(closeFriends, kCloseFriendsLink);
    connect(help, &Look::CCustomLink::clicked, this, &CNewPolicyDlg::OpenHelp);
    connect(closeFriends, &Look::CCustomLink::clicked, this, &CNewPolicyDlg::EditCloseFriends);
    // Close friends are Facebook's; the other networks' forms have no such link.
    closeFriends->setVisible(m_network == QLatin1String("Facebook"));
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(closeFriends);
    layout->addLayout(row);

    m_autoApply = new QCheckBox(
        QStringLiteral("Automatically apply [PRODUCTNAME] settings on current [ORGNAME] settings"), Body());
    m_autoApply->setFont(Look::MakeFont(9));
    Look::SetControlId(m_autoApply, kAutoApply);
    layout->addWidget(m_autoApply);
}

void CNewPolicyDlg::BuildButtonRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* sharePicture = new Editor::CStaticFshare(m_urlOpener, Body());
    row->addWidget(sharePicture);
    row->addStretch(1);

    auto* apply = new Look::CCustomButton(QStringLiteral("Apply settings"), Body());
    apply->setDefault(true);
    auto* advanced = new Look::CCustomButton(QStringLiteral("Advanced..."), Body());
    advanced->setAutoDefault(false);
    auto* cancel = new Look::CCustomButton(QStringLiteral("Cancel"), Body());
    cancel->setAutoDefault(false);
    Look::SetControlId(apply, kApply);
    Look::SetControlId(advanced, kAdvanced);
    Look::SetControlId(cancel, kCancel);
    connect(apply, &QPushButton::clicked, this, &CNewPolicyDlg::accept);
    connect(advanced, &QPushButton::clicked, this, &CNewPolicyDlg::OnAdvanced);
    connect(cancel, &QPushButton::clicked, this, &CNewPolicyDlg::reject);
    row->addWidget(apply);
    row->addWidget(advanced);
    row->addWidget(cancel);
    layout->addLayout(row);
}

} // namespace Desktop
