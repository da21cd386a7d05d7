/*
 * Runs each sheet test against a registry and scripted message-box answers that are cleared before
 * and after it, plus a settings object whose account fields UseAccount fills. StorePolicy saves a
 * preset for that account and reloads it, and WriteRestorePoint writes under the same account's
 * key, so both need UseAccount first. Open builds the sheet and replaces its prompts with lambdas
 * that count each question and answer it from the fixture's fields. Every other helper reads
 * m_sheet, so each one needs Open to have succeeded first.
 */
#include "SheetFixture.h"

#include "agent/accounts/User.h"
#include "agent/editor/look/MessageBox.h"
#include "common/EncryptedRegKey.h"
#include "common/ProfileKeys.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QTabBar>

using namespace Settings;

void SheetTest::SetUp()
{
    Platform::RegistryResetForTesting();
    Look::ClearScriptedAnswers();
}

void SheetTest::TearDown()
{
    // The sheet is released before the registry and answers it was built on are reset.
    m_sheet.reset();
    Look::ClearScriptedAnswers();
    Platform::RegistryResetForTesting();
}

void SheetTest::UseAccount(const QString& network)
{
    m_settings.m_orgName = network;
    m_settings.m_id = QStringLiteral("42");
    m_settings.m_userName = QStringLiteral("Ann");
    m_settings.m_email = QStringLiteral("ann@example.com");
}

void SheetTest::StorePolicy(int presetId)
{
    // An ASSERT failure here returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(m_settings.LoadPreset(presetId));
    ASSERT_TRUE(m_settings.SavePolicy());
    ASSERT_TRUE(m_settings.LoadStoredPolicy());
    m_settings.m_newPolicy = 0;
    m_settings.RevertAll();
}

void SheetTest::WriteRestorePoint(const QString& name, const QString& document)
{
    CEncryptedRegKey key;
    // The key path comes from m_orgName and m_id, so it points at whatever account UseAccount set.
    ASSERT_TRUE(key.Open(Platform::HKEY_CURRENT_USER,
        UserKeys::UserKey(m_settings.m_orgName, m_settings.m_id) + QStringLiteral("\\RestorePoints"), true,
        ProfileKeys::kViewFlag));
    ASSERT_TRUE(key.SetValue(name, document));
}

CSettingsPropertySheet& SheetTest::Open(int sheetMode)
{
    m_sheetMode = sheetMode;
    // The mode is passed by address and the sheet may write it back: Open(0) leaves m_sheetMode at
    // 1.
    m_sheet = CreateSettingsSheet(m_settings, &m_sheetMode, nullptr, &m_opener);
    EXPECT_NE(m_sheet, nullptr);
    SheetPrompts& prompts = m_sheet->Prompts();
    // Counts every call but writes *automatic only when accepted, so a refusal leaves the caller's
    // value untouched.
    prompts.askUpdateMode = [this](int* automatic) {
        ++m_updateModeAsked;
        if (m_updateModeAccepted)
            *automatic = m_updateModeAnswer;
        return m_updateModeAccepted;
    };
    prompts.askAboutCloseFriends = [this] { ++m_closeFriendsAsked; };
    // Records each request for later checks and answers with m_chosenFile.
    prompts.chooseFile = [this](QWidget*, const PolicyFileRequest& request) {
        m_fileRequests.push_back(request);
        return m_chosenFile;
    };
    return *m_sheet;
}

QStringList SheetTest::TabTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_sheet->TabBar()->count(); ++i)
        texts << m_sheet->TabBar()->tabText(i);
    return texts;
}

std::vector<int> SheetTest::PageTemplates() const
{
    std::vector<int> templates;
    for (QWidget* page : m_sheet->Pages()) {
        // Switch tabs have no template id of their own, so they map to the class constant; any
        // other page maps to -1 and fails a comparison.
        if (auto* settingsPage = qobject_cast<CSettingsPropertyPage*>(page))
            templates.push_back(settingsPage->TemplateId());
        else if (qobject_cast<CEmptyPropertyPage*>(page))
            templates.push_back(CEmptyPropertyPage::kTemplateId);
        else
            templates.push_back(-1);
    }
    return templates;
}

void SheetTest::SelectTab(int index)
{
    m_sheet->TabBar()->setCurrentIndex(index);
    // Clicking a switch tab only posts a request, and processing events delivers it.
    QCoreApplication::processEvents();
}

void SheetTest::ClickSwitchTab()
{
    // In basic mode the visible switch tab is the customized one; otherwise it is the basic-mode
    // one.
    QWidget* tab = m_sheet->BasicMode() ? static_cast<QWidget*>(m_sheet->CustomizedTab())
                                        : static_cast<QWidget*>(m_sheet->BasicModeTab());
    const int index = m_sheet->PageIndex(tab);
    ASSERT_GE(index, 0);
    SelectTab(index);
}

CSettingsPropertyPage* SheetTest::NetworkPage(std::size_t index) const
{
    // An index out of range gives nullptr instead of an at() exception.
    return index < m_sheet->NetworkPages().size() ? m_sheet->NetworkPages().at(index) : nullptr;
}

void SheetTest::ChooseValue(QComboBox* combo, int value)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << "value " << value << " is not offered";
    combo->setCurrentIndex(index);
    // Qt sends activated only for user choices, not for setCurrentIndex, so the signal is emitted
    // by hand to reach the handlers.
    emit combo->activated(index);
}
