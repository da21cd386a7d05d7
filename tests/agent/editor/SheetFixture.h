#pragma once

// What every settings-sheet test needs: an isolated environment, a settings object with a
// current account prepared the way the run controller prepares it, the sheet built the way
// OpenSettingsEditor builds it, and scripted answers for everything a person would answer.

#include "agent/editor/EmptyPropertyPage.h"
#include "agent/editor/SettingsPropertySheet.h"
#include "agent/policy/Settings.h"
#include "common/HelpLinks.h"
#include "support/RecordingUrlOpener.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using LumiveilTest::CRecordingUrlOpener;

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes network's account "42" ("Ann") current.
    void UseAccount(const QString& network);
    // Stores presetId as the account's policy, then gets the settings ready as the run
    // controller does before it opens the editor: stored policy loaded, not new, wanted values
    // = stored values.
    void StorePolicy(int presetId);
    // Writes a restore point holding the document directly (CreateRestorePoint keeps only two).
    void WriteRestorePoint(const QString& name, const QString& document);

    // CreateSettingsSheet with the scripted prompts below.
    Settings::CSettingsPropertySheet& Open(int sheetMode = 1);

    QStringList TabTexts() const;
    // The template ids of the pages now in the sheet, the switch tabs as 164.
    std::vector<int> PageTemplates() const;
    // Selects a tab as a click does, then lets the posted switch request arrive.
    void SelectTab(int index);
    // The switch tab shown now ("Basic Mode" or "Customized Settings").
    void ClickSwitchTab();
    // The network page at index (customized order).
    Settings::CSettingsPropertyPage* NetworkPage(std::size_t index) const;
    // Chooses the item with value data in a property list as the user does.
    static void ChooseValue(QComboBox* combo, int value);

    LumiveilTest::TestEnvironment m_environment;
    Settings::CSettings m_settings;
    CRecordingUrlOpener m_opener;
    std::unique_ptr<Settings::CSettingsPropertySheet> m_sheet;
    int m_sheetMode = 1;

    // Scripted answers and what was asked.
    bool m_updateModeAccepted = true;
    int m_updateModeAnswer = 1;
    int m_updateModeAsked = 0;
    int m_closeFriendsAsked = 0;
    QString m_chosenFile;
    std::vector<Settings::PolicyFileRequest> m_fileRequests;
};
