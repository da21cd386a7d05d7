// An in-process server library for the activation tests: exports DllGetClassObject.

#include "TestObjects.h"

#include "platform/com/Activation.h"
#include "platform/com/ClassFactory.h"

using namespace Platform::Com;

// Exported with default visibility so the loader can find it by name. It clears the output first,
// serves only CLSID_TestInproc, and leaves the choice of interface to the factory's
// QueryInterface.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != ComTest::CLSID_TestInproc)
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory(new CClassFactory(
        [] { return ComPtr<IUnknown>(static_cast<IDispatch*>(new ComTest::CTestThing(QStringLiteral("inproc")))); }));
    return factory->QueryInterface(iid, object);
}
