/*
 * Implements the shared dialog-test helpers. The fixture starts and ends every test with a reset
 * registry and no scripted message-box answers. Registry reads and writes under HKEY_CURRENT_USER
 * go straight to the platform layer rather than through the dialogs, OnNextModal runs an action
 * inside the next modal window's exec(), and ClickControl presses a button by control id. The
 * account key is built from kNetwork and kId, and the product key is fixed.
 */
#include "DialogTestSupport.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/MessageBox.h"
#include "common/Branding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

using namespace Platform;

namespace DialogTest {

namespace {

QString AccountKey()
{
    // With the shared constants, the path ends in Facebook\Users\100042.
    return QStringLiteral("Software\\Vantorel\\Lumiveil\\%1\\Users\\%2").arg(kNetwork, kId);
}

QString ProductKey()
{
    return QStringLiteral("Software\\Vantorel\\Lumiveil");
}

void WriteDword(const QString& keyPath, const QString& name, DWORD value)
{
    CRegKey key;
    // Create opens the key or makes it; a failed ASSERT returns only from this helper, and the
    // test goes on with the failure recorded.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, keyPath), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
}

} // namespace

void CDialogTest::SetUp()
{
    RegistryResetForTesting();
    // Resets cached OEM strings too, so text filled in one test does not carry into the next.
    COemString::ResetForTesting();
    Look::ClearScriptedAnswers();
}

void CDialogTest::TearDown()
{
    // Runs any OnNextModal action still queued (with null, since no window is open) before answers
    // and registry are cleared.
    FlushEvents();
    Look::ClearScriptedAnswers();
    RegistryResetForTesting();
}

void OnNextModal(std::function<void(QWidget* modal)> action)
{
    // A zero-delay timer fires only when an event loop runs; if the code under test opens a modal
    // window, that window's exec() is the loop, so activeModalWidget is that window.
    QTimer::singleShot(0, qApp, [action = std::move(action)] { action(QApplication::activeModalWidget()); });
}

void FlushEvents()
{
    // Delivers posted events first, then lets ready timers and other pending events run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::optional<DWORD> ReadUserDword(const QString& keyPath, const QString& name)
{
    CRegKey key;
    // Open, not Create, so a missing key gives nullopt and is not made by reading.
    if (key.Open(HKEY_CURRENT_USER, keyPath, KEY_READ) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0;
    if (key.QueryDWORDValue(name, &value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<DWORD> ReadAccountDword(const QString& name)
{
    return ReadUserDword(AccountKey(), name);
}

std::optional<DWORD> ReadProductDword(const QString& name)
{
    return ReadUserDword(ProductKey(), name);
}

void WriteAccountDword(const QString& name, DWORD value)
{
    WriteDword(AccountKey(), name, value);
}

void WriteProductDword(const QString& name, DWORD value)
{
    WriteDword(ProductKey(), name, value);
}

void ClickControl(QWidget* root, int id)
{
    auto* button = Look::FindControl<QAbstractButton>(root, id);
    ASSERT_NE(button, nullptr) << "no button with control id " << id;
    // Clicking a disabled button does nothing, so the helper fails here instead of letting the
    // test go on silently.
    ASSERT_TRUE(button->isEnabled()) << "button " << id << " is disabled";
    button->click();
}

} // namespace DialogTest
