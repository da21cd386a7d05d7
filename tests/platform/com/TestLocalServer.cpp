// A local server program for the activation tests: serves CLSID_TestLocal until idle.
// The idle grace comes from the first argument that is a number (default 300 ms) so that the
// tests see the server end without waiting long.

#include "TestObjects.h"

#include "platform/com/Activation.h"
#include "platform/com/LocalServer.h"

#include <QString>

using namespace Platform::Com;

int main(int argc, char** argv)
{
    LocalServerOptions options;
    options.idleGraceMs = 300;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int ms = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (ok)
            options.idleGraceMs = ms;
    }
    if (const QByteArray grace = qgetenv("COM_TEST_GRACE_MS"); !grace.isEmpty())
        options.idleGraceMs = grace.toInt();
    ComPtr<IClassFactory> factory(new CClassFactory(
        [] { return ComPtr<IUnknown>(static_cast<IDispatch*>(new ComTest::CTestThing(QStringLiteral("local")))); }));
    DWORD cookie = 0;
    CoRegisterClassObject(ComTest::CLSID_TestLocal, factory.Get(), &cookie);
    const int code = RunLocalServer(ComTest::CLSID_TestLocal, options);
    CoRevokeClassObject(cookie);
    return code;
}
