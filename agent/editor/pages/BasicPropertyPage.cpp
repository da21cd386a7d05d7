/*
 * Builds the Privacy Level page for one network: a header naming the user and the network, four
 * level buttons taken from PolicyLevels, two help links and the automatic-apply box. The buttons
 * are not mutually exclusive on their own. RefreshFromSettings checks each button whose preset the
 * settings currently match, and a click checks only the clicked button and emits levelChosen with
 * that slot's preset. The automatic-apply box mirrors EditorContext::autoApply: it is read after
 * construction and again on each OnSetActive, and only a user click writes it back.
 */
#include "agent/editor/pages/BasicPropertyPage.h"

#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/look/Fonts.h"
#include "agent/policy/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Settings {

namespace {

constexpr int kHeaderId = 1160;
constexpr int kHelpChooseId = 1163;
constexpr int kCloseFriendsId = 1164;
constexpr int kPictureId = 1271;
constexpr int kAutoApplyId = 1088;
constexpr Look::COLORREF kLinkColor = 0x881D00;
const QSize kLevelPictureSize(48, 48);

// The line under a level's name, by the name's first word.
QString Explanation(const QString& levelText)
{
    // section(' ', 0, 0) keeps the text up to the first space, lowercased. For example,
    // "Recommended settings" gives "recommended"; text without a space is used whole, and empty
    // text gives empty.
    const QString word = levelText.section(QLatin1Char(' '), 0, 0).toLower();
    if (word == QLatin1String("maximum"))
        return QStringLiteral("Share with as few people as the site allows; the safest choice.");
    if (word == QLatin1String("recommended"))
        return QStringLiteral("Share with your friends, keep contact details to close friends.");
    if (word == QLatin1String("minimal") || word == QLatin1String("minimum"))
        return QStringLiteral("Share most of your profile widely; only the most sensitive details stay private.");
    if (word == QLatin1String("unrestricted"))
        return QStringLiteral("Share everything with everyone; [PRODUCTNAME] only reports what changes.");
    // An unknown first word gives an empty explanation, so that button's text ends with a newline
    // and an empty second line.
    return {};
}

} // namespace

// The match is exact and case-sensitive. Every other network name, including Facebook, falls
// through to 163.
int CBasicPropertyPage::TemplateFor(const QString& network)
{
    if (network == QLatin1String("LinkedIn"))
        return 188;
    if (network == QLatin1String("Twitter"))
        return 222;
    if (network == QLatin1String("Google+"))
        return 232;
    return 163;
}

CBasicPropertyPage::CBasicPropertyPage(const QString& network, EditorContext& context, QWidget* parent)
    : CSettingsPropertyPage(QStringLiteral("Privacy Level"), TemplateFor(network), false, context, parent)
{
    setObjectName(QStringLiteral("CBasicPropertyPage"));
    SetNetwork(network);
    m_levels.SetNetwork(network);

    // All page content goes into Body()'s vertical layout, top to bottom, in the order it is added
    // below.
    auto* layout = new QVBoxLayout(Body());

    auto* top = new QHBoxLayout;
    // %1 takes the account's user name and %2 the network name.
    auto* header = new QLabel(QStringLiteral("Please select the level of privacy best suited for\n%1 on %2")
                                  .arg(context.settings.m_userName, network));
    header->setWordWrap(true);
    header->setFont(Look::MakeFont(13, Look::Weight::Bold));
    Look::KeepFirstLineWhole(header);
    Look::SetControlId(header, kHeaderId);
    top->addWidget(header, 1);
    auto* picture = new QLabel;
    picture->setPixmap(Look::NetworkPicture(network, QSize(40, 40)));
    Look::SetControlId(picture, kPictureId, network);
    top->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(top);

    // The loop reads levels[0] to levels[3], so PolicyLevels must return at least four entries for
    // every network that gets this page.
    const auto levels = PolicyLevels(network);
    for (int slot = 0; slot < 4; ++slot) {
        // Each slot gets three 48×48 pictures, for the unchecked, checked and disabled states.
        const std::array<QPixmap, 3> pictures = {
            Look::LevelPicture(slot, Look::PictureState::Unchecked, kLevelPictureSize),
            Look::LevelPicture(slot, Look::PictureState::Checked, kLevelPictureSize),
            Look::LevelPicture(slot, Look::PictureState::Disabled, kLevelPictureSize),
        };
        const QString text = levels[slot].text + QLatin1Char('\n') + Explanation(levels[slot].text);
        auto* button = new Look::CCustomRadioButton(text, pictures);
        // The page decides which buttons are checked (none, when the policy matches no level).
        button->setAutoExclusive(false);
        Look::SetControlId(button, m_levels.ControlOfSlot(slot), levels[slot].text);
        layout->addWidget(button);
        m_buttons[slot] = button;
        // A slot without a preset is still created and only hidden. This keeps all four m_buttons
        // non-null for RefreshFromSettings, AnyLevelChecked and OnLevelClicked, which index every
        // slot.
        if (m_levels.PresetOfSlot(slot) == 0)
            button->hide();
        connect(button, &QAbstractButton::clicked, this, [this, slot] { OnLevelClicked(slot); });
    }

    auto* links = new QHBoxLayout;
    auto* helpChoose = new Look::CCustomLink(QStringLiteral("Help me choose..."));
    auto* closeFriends = new Look::CCustomLink(QStringLiteral("Edit my close friends..."));
    // Both links get the same font and link colour. Only the close-friends link is hidden for
    // other networks.
    for (Look::CCustomLink* link : { helpChoose, closeFriends }) {
        link->setFont(Look::MakeFont(11, Look::Weight::Normal, false, true));
        link->SetLinkColor(Look::FromColorRef(kLinkColor));
        links->addWidget(link);
    }
    links->addStretch(1);
    Look::SetControlId(helpChoose, kHelpChooseId);
    Look::SetControlId(closeFriends, kCloseFriendsId);
    connect(helpChoose, &Look::CCustomLink::clicked, this,
        [this] { OpenAddress(QString::fromLatin1(kHelpChooseAddress)); });
    connect(closeFriends, &Look::CCustomLink::clicked, this,
        [this] { Editor::ShowCloseFriendsDialog(Context().settings, this); });
    // Only Facebook has a friends list the agent reads.
    if (network != QLatin1String("Facebook"))
        closeFriends->hide();
    layout->addLayout(links);

    m_autoApply
        = new QCheckBox(QStringLiteral("Automatically apply [PRODUCTNAME] settings on current [ORGNAME] settings"));
    m_autoApply->setFont(Look::MakeFont(9));
    Look::SetControlId(m_autoApply, kAutoApplyId);
    // clicked is emitted only by user action, not by setChecked, so only a user click stores 1 or
    // 0 into the shared flag.
    connect(m_autoApply, &QCheckBox::clicked, this, [this](bool checked) { Context().autoApply = checked ? 1 : 0; });
    layout->addWidget(m_autoApply);
    layout->addStretch(1);

    FinishPage();
    RefreshFromSettings();
    // This runs after RefreshFromSettings. The programmatic setChecked does not emit clicked, so
    // it leaves Context().autoApply unchanged.
    m_autoApply->setChecked(context.autoApply != 0);
}

void CBasicPropertyPage::RefreshFromSettings()
{
    for (int slot = 0; slot < 4; ++slot) {
        const int preset = m_levels.PresetOfSlot(slot);
        // A slot whose preset is 0 is always unchecked. Any other slot is checked exactly when
        // IsPreset reports the settings match its preset.
        m_buttons[slot]->setChecked(preset != 0 && Context().settings.IsPreset(preset));
    }
}

void CBasicPropertyPage::OnSetActive()
{
    CSettingsPropertyPage::OnSetActive();
    // The shared flag is re-read each time the page becomes active, because other parts of the
    // sheet may change it.
    m_autoApply->setChecked(Context().autoApply != 0);
}

bool CBasicPropertyPage::AnyLevelChecked() const
{
    for (int slot = 0; slot < 4; ++slot) {
        // Hidden slots (preset 0) are skipped, so they never count as a checked level.
        if (m_levels.PresetOfSlot(slot) != 0 && m_buttons[slot]->isChecked())
            return true;
    }
    return false;
}

void CBasicPropertyPage::OnLevelClicked(int slot)
{
    // Until the sheet has loaded the preset and refreshed the page, the clicked level is the
    // only one checked.
    for (int other = 0; other < 4; ++other)
        m_buttons[other]->setChecked(other == slot);
    // Both fields are set before the emit, so slots connected to levelChosen already see the new
    // choice through Levels().
    m_levels.m_selected = slot;
    m_levels.m_chosenPreset = m_levels.PresetOfSlot(slot);
    emit levelChosen(m_levels.m_chosenPreset);
}

} // namespace Settings
