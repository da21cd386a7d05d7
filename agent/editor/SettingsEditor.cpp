/*
 * Opens the network's sheet modally, giving opened the window before exec and null once exec has
 * returned.
 */
#include "agent/editor/SettingsEditor.h"

#include "agent/editor/SettingsPropertySheet.h"

namespace Settings {

int OpenSettingsEditor(CSettings& settings, int* sheetMode, QWidget* parent,
    const std::function<void(QWidget*)>& opened, IUrlOpener* urlOpener, IAdminPrompts* adminPrompts)
{
    std::unique_ptr<CSettingsPropertySheet> sheet
        = CreateSettingsSheet(settings, sheetMode, parent, urlOpener, adminPrompts);
    if (!sheet)
        return 0;
    if (opened)
        opened(sheet.get());
    // Accepted maps to 1; any other result, such as a window closed by its frame, maps to 2.
    const int result = sheet->exec() == QDialog::Accepted ? 1 : 2;
    if (opened)
        opened(nullptr);
    return result;
}

} // namespace Settings
