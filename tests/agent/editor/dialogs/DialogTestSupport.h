#pragma once

// What the dialog tests share: a fixture with its own registry and no scripted answers left
// over, a way to act on the next modal window from inside its exec(), raw registry reads
// that do not go through the code under test, and a browser that records what it was asked
// to open.

#include "common/HelpLinks.h"
#include "platform/registry/Registry.h"
#include "support/RecordingUrlOpener.h"
#include "support/TestEnvironment.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

class QWidget;

namespace DialogTest {

inline const QString kNetwork = QStringLiteral("Facebook");
inline const QString kId = QStringLiteral("100042");

class CDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    LumiveilTest::TestEnvironment m_env;
};

// Runs action with the active modal window as soon as the event loop runs again: inside the
// exec() of a window opened next, or after the call when none was opened (then with null).
void OnNextModal(std::function<void(QWidget* modal)> action);
// Lets queued timers run (the OnNextModal actions of windows that never opened).
void FlushEvents();

// A DWORD of the current user's hive; nullopt when missing or of another type.
std::optional<Platform::DWORD> ReadUserDword(const QString& keyPath, const QString& name);
std::optional<Platform::DWORD> ReadAccountDword(const QString& name);
std::optional<Platform::DWORD> ReadProductDword(const QString& name);
void WriteAccountDword(const QString& name, Platform::DWORD value);
void WriteProductDword(const QString& name, Platform::DWORD value);

// Clicks the push button, check box or radio button with that control id below root.
void ClickControl(QWidget* root, int id);

using CRecordingOpener = LumiveilTest::CRecordingUrlOpener;

} // namespace DialogTest
