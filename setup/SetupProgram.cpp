/*
 * Starts the setup program. It parses the command line and applies its registry writes, then
 * either shows the removal wizard or, with "noui", runs the removal at once. Only the wizard path
 * builds a QApplication; the windowless path builds a QCoreApplication and so needs no display.
 */
#include "setup/SetupProgram.h"

#include "setup/PackageRemoval.h"
#include "setup/ProductLayout.h"
#include "setup/Removal.h"
#include "setup/SetupCommandLine.h"
#include "setup/SetupPrompts.h"
#include "setup/SetupTexts.h"
#include "setup/SetupWizard.h"

#include "platform/registry/Registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace Setup {

namespace {

QString MachineLanguage()
{
    Platform::CRegKey key;
    QString language;
    // Empty when the product key or its Language value is missing, which leaves the locale
    // unchanged.
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, ProductKeyPath(), Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
            != Platform::ERROR_SUCCESS
        || key.QueryStringValue(QStringLiteral("Language"), &language) != Platform::ERROR_SUCCESS)
        return QString();
    return language;
}

int RunWizard(int argc, char** argv)
{
    QApplication app(argc, argv);
    ApplyLanguageCode(MachineLanguage());
    CDialogPrompts prompts;
    // The removal is handed over as a callback running RemoveInstallation; its result code and
    // error text are read after exec returns.
    CInstallPropertySheet wizard(prompts, [] { return RemoveInstallation(); });
    wizard.exec();
    if (!wizard.ErrorText().isEmpty())
        prompts.ShowError(nullptr, wizard.ErrorText());
    // A wizard closed before the removal ran exits with 0.
    return wizard.RemovalRan() ? wizard.ResultCode() : 0;
}

} // namespace

int RunSetupProgram(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] is left out.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const SetupSettings settings = ReadCommandLine(arguments);
    if (settings.showUserInterface)
        return RunWizard(argc, argv);

    QCoreApplication app(argc, argv);
    return RunRemoval();
}

} // namespace Setup
