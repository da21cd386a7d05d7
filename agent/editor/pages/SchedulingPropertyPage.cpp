/*
 * Builds and saves the "Admin" page. The e-mail field and the password button act on the
 * administrator profile at once. The hour list and the seven day boxes start from the account's
 * stored schedule. The two flag boxes mirror the sheet-wide autoApply and sendEmail values in the
 * EditorContext. OnSetActive reloads those flags each time the page is shown. OnApply rebuilds a
 * fresh schedule from the widgets and the context flags, then saves it with the send-e-mail flag
 * under the account's organisation name and id.
 */
#include "agent/editor/pages/SchedulingPropertyPage.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/Scheduling.h"
#include "agent/editor/dialogs/ProductVersion.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/pages/GroupHelp.h"
#include "agent/policy/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Settings {

namespace {

constexpr int kEmailId = 1074;
constexpr int kHourId = 1079;
constexpr int kFirstDayId = 1080; // Sunday; Saturday is 1086
constexpr int kAutoApplyId = 1088;
constexpr int kSendEmailId = 1089;
constexpr int kPasswordId = 1097;
constexpr int kVersionId = 1101;
constexpr int kScheduleGroupId = 1131;

// The index is both the day's bit in the schedule's m_days mask and its offset from kFirstDayId,
// so Sunday is bit 0 and control 1080.
constexpr const char* kDayNames[7] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

} // namespace

QString CSchedulingPropertyPage::VersionText()
{
    QString version = Editor::InstalledProductVersion();
    // A test program carries no version table: the build's version stands in.
    if (version.isEmpty())
        version = QStringLiteral(LUMIVEIL_PRODUCT_VERSION);
    return QStringLiteral("Version %1").arg(version);
}

CSchedulingPropertyPage::CSchedulingPropertyPage(EditorContext& context, QWidget* parent)
    : CSettingsPropertyPage(QStringLiteral("Admin"), kTemplateId, false, context, parent)
{
    setObjectName(QStringLiteral("CSchedulingPropertyPage"));
    CScheduling schedule;
    // This schedule is read only to fill the hour and day widgets; OnApply builds a new one
    // instead of reusing it.
    schedule.Load(context.settings.m_orgName, context.settings.m_id);

    auto* layout = new QVBoxLayout(Body());

    auto* admin = new QGroupBox(QStringLiteral("Admin"));
    auto* adminLayout = new QGridLayout(admin);
    auto* emailLabel = new QLabel(QStringLiteral("Administrator e-mail:"));
    m_email = new QLineEdit(AdminLock::AdministratorEmail());
    emailLabel->setBuddy(m_email);
    Look::SetControlId(m_email, kEmailId, QStringLiteral("Administrator e-mail"));
    // Every change is saved at once; an unreadable profile is left alone.
    connect(m_email, &QLineEdit::textEdited, this, [](const QString& text) { AdminLock::SetAdministratorEmail(text); });
    m_password = new Look::CCustomButton(QStringLiteral("Password..."));
    Look::SetControlId(m_password, kPasswordId);
    // Without adminPrompts the button stays disabled, and ChangePassword checks the same pointer
    // again before using it.
    m_password->setEnabled(context.adminPrompts != nullptr);
    connect(m_password, &QPushButton::clicked, this, &CSchedulingPropertyPage::ChangePassword);
    adminLayout->addWidget(emailLabel, 0, 0);
    adminLayout->addWidget(m_email, 0, 1);
    adminLayout->addWidget(m_password, 0, 2);
    adminLayout->setColumnStretch(1, 1);
    layout->addWidget(admin);

    auto* when = new CGroupHelp(QStringLiteral("Choose when to scan [ORGNAME] settings"));
    Look::SetControlId(when, kScheduleGroupId);
    AddGroupHelp(when, kScheduleGroupId, QString::fromLatin1(kScheduleHelpAddress));
    auto* whenLayout = new QVBoxLayout(when);

    auto* hourRow = new QHBoxLayout;
    auto* hourLabel = new QLabel(QStringLiteral("Start time:"));
    m_hour = new QComboBox;
    for (int hour = 0; hour < 24; ++hour)
        m_hour->addItem(QString::asprintf("%02d:00", hour));
    // A stored hour of 24 or more leaves the list with no selection (index -1). OnApply then skips
    // the hour and keeps the value a fresh CScheduling has.
    m_hour->setCurrentIndex(schedule.m_hour < 24 ? schedule.m_hour : -1);
    hourLabel->setBuddy(m_hour);
    Look::SetControlId(m_hour, kHourId, QStringLiteral("Start time"));
    hourRow->addWidget(hourLabel);
    hourRow->addWidget(m_hour);
    hourRow->addStretch(1);
    whenLayout->addLayout(hourRow);

    auto* dayRow = new QHBoxLayout;
    for (int day = 0; day < 7; ++day) {
        m_days[day] = new QCheckBox(QString::fromLatin1(kDayNames[day]));
        // Bit n of m_days checks day n: for example, 0x41 (bits 0 and 6) checks Sun and Sat only.
        m_days[day]->setChecked((schedule.m_days >> day) & 1);
        Look::SetControlId(m_days[day], kFirstDayId + day);
        dayRow->addWidget(m_days[day]);
    }
    dayRow->addStretch(1);
    whenLayout->addLayout(dayRow);

    m_autoApply
        = new QCheckBox(QStringLiteral("Automatically apply [PRODUCTNAME] settings on current [ORGNAME] settings"));
    Look::SetControlId(m_autoApply, kAutoApplyId);
    // A click writes the shared context rather than the page, so the value survives a rebuilt page
    // and reaches OnApply.
    connect(m_autoApply, &QCheckBox::clicked, this, [this](bool checked) { Context().autoApply = checked ? 1 : 0; });
    whenLayout->addWidget(m_autoApply);
    m_sendEmail = new QCheckBox(QStringLiteral("Send notifications about changes to my [ORGNAME] email"));
    Look::SetControlId(m_sendEmail, kSendEmailId);
    connect(m_sendEmail, &QCheckBox::clicked, this, [this](bool checked) { Context().sendEmail = checked ? 1 : 0; });
    whenLayout->addWidget(m_sendEmail);
    layout->addWidget(when);

    layout->addStretch(1);
    auto* version = new QLabel(VersionText());
    Look::SetControlId(version, kVersionId);
    layout->addWidget(version, 0, Qt::AlignRight);

    FinishPage();
    // Called here so the two flag boxes show the context's values from the start and not only
    // after the first activation.
    OnSetActive();
}

void CSchedulingPropertyPage::OnSetActive()
{
    CSettingsPropertyPage::OnSetActive();
    m_autoApply->setChecked(Context().autoApply != 0);
    m_sendEmail->setChecked(Context().sendEmail != 0);
}

void CSchedulingPropertyPage::OnApply()
{
    CScheduling schedule;
    // Starts from no days, so a box cleared on the page clears its bit in the saved mask.
    schedule.m_days = 0;
    for (int day = 0; day < 7; ++day) {
        if (m_days[day]->isChecked())
            schedule.m_days |= std::uint16_t(1u << day);
    }
    // Taken from the context, which the box's click handler keeps in step with the box.
    schedule.m_automatic = Context().autoApply ? 1 : 0;
    const int hour = m_hour->currentIndex();
    // Only a real selection (0 to 23) overrides the hour. The -1 of an empty list falls through.
    if (hour >= 0 && hour <= 23)
        schedule.m_hour = std::uint8_t(hour);
    const CSettings& settings = Context().settings;
    schedule.Save(settings.m_orgName, settings.m_id);
    // The send-e-mail flag is stored by its own call, apart from the schedule record.
    CScheduling::SaveSendEmail(settings.m_orgName, settings.m_id, Context().sendEmail);
}

void CSchedulingPropertyPage::ChangePassword()
{
    if (Context().adminPrompts)
        AdminLock::ChangeAdministratorPassword(*Context().adminPrompts);
}

} // namespace Settings
