/*
 * Finds the agent's in-process library by following the registry from the version-independent
 * ProgID to its class id and then to that class's InprocServer32 path, creates the agent through
 * CoCreateInstance, and runs the Qt event loop while the agent is alive. RunHostProgram hardens
 * the process before the QApplication exists, starts the agent inside it, and releases the agent
 * before the application object goes away.
 */
#include "host/HostProgram.h"

#include "agent/app/AgentIds.h"
#include "agent/app/AppInterfaces.h"

#include "common/ProcessHardening.h"
#include "platform/com/Activation.h"
#include "platform/registry/Registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

using namespace Platform;

namespace Host {

namespace {

// Reads the unnamed default value of an HKEY_CLASSES_ROOT key, up to 1024 characters; an empty
// value counts as missing, so every link of the chain must name something.
bool ReadDefault(const QString& keyPath, QString* value)
{
    CRegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, keyPath, KEY_READ) != ERROR_SUCCESS)
        return false;
    return key.QueryStringValue(QString(), value, 1024) == ERROR_SUCCESS && !value->isEmpty();
}

} // namespace

bool FindAgent(QString* clsid, QString* libraryPath, QString* error)
{
    const QString progId = App::VersionIndependentProgId();
    if (!ReadDefault(progId + QStringLiteral("\\CLSID"), clsid)) {
        if (error)
            *error = QStringLiteral("the agent is not registered (no %1)").arg(progId);
        return false;
    }
    // The class id read in the previous step becomes part of the next key path, so the lookups
    // must run in this order.
    if (!ReadDefault(QStringLiteral("CLSID\\%1\\InprocServer32").arg(*clsid), libraryPath)) {
        if (error)
            *error = QStringLiteral("class %1 has no InprocServer32").arg(*clsid);
        return false;
    }
    if (!QFileInfo::exists(*libraryPath)) {
        if (error)
            *error = QStringLiteral("the registered agent library %1 does not exist").arg(*libraryPath);
        return false;
    }
    return true;
}

bool StartAgent(Com::ComPtr<App::IVTRSocialPrivacyApp>* agent, QString* error)
{
    // The agent's windows come and go (a dialog closes, the progress window hides) while the
    // icon stays: only the agent's "Exit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QString clsidText;
    QString library;
    Com::CLSID clsid;
    if (!FindAgent(&clsidText, &library, error))
        return false;
    if (!Com::GUIDFromString(clsidText, &clsid)) {
        *error = QStringLiteral("bad class id ") + clsidText;
        return false;
    }
    const Com::HRESULT hr
        = Com::CoCreateInstance(clsid, Com::CLSCTX_INPROC_SERVER, App::IID_IVTRSocialPrivacyApp, agent);
    // A success code that still leaves no object is treated as a failure; the code is shown as
    // unsigned hexadecimal, so 0x80040154 prints as 80040154.
    if (Com::FAILED(hr) || !*agent) {
        *error
            = QStringLiteral("cannot create the agent from %1 (0x%2)").arg(library, QString::number(quint32(hr), 16));
        return false;
    }
    (*agent)->EnableTrayIcon(Com::VARIANT_TRUE);
    (*agent)->EnableTrayMenu(Com::VARIANT_TRUE);
    return true;
}

int RunHostProgram(int argc, char** argv)
{
    // The agent in this process holds the accounts' passwords.
    if (!Hardening::HardenProgram("Lumiveil"))
        return 1;
    QApplication application(argc, argv);
    Com::ComPtr<App::IVTRSocialPrivacyApp> agent;
    QString error;
    if (!StartAgent(&agent, &error)) {
        QTextStream(stderr) << "Lumiveil: " << error << '\n';
        return 1;
    }
    const int code = application.exec();
    // Releasing here, before the QApplication is destroyed at return, lets the agent's teardown
    // run while its windows and event loop still exist.
    agent.Reset();
    return code;
}

} // namespace Host
