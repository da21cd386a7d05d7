/*
 * Exercises class activation through the registry emulation, with both test classes registered by
 * the fixture before each test. A registered in-process class is created by loading the test
 * library and asking its exported class factory. Unknown classes, the wrong server context, a
 * missing module and a library that does not serve the class each fail with their own code. A
 * class object registered inside the process is used before the registry entry. Apartment
 * initialisation nests per thread, and a test hook can make it fail.
 */
#include "ComTestSupport.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"

#include <thread>

using namespace Platform::Com;
using namespace ComTest;

namespace {

class ActivationTest : public ComFixture { };

TEST_F(ActivationTest, InprocServerIsLoadedAndAskedThroughItsExport)
{
    ComPtr<IDispatch> thing;
    // CLSCTX_ALL finds the InProc entry, and the object's name "inproc" is the one the library's
    // factory gives it.
    ASSERT_EQ(CoCreateInstance(CLSID_TestInproc, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    ASSERT_TRUE(thing);
    CVariant name;
    // The member is declared as "Name" in the dispatch table, so this lowercase lookup shows that
    // names match regardless of case.
    ASSERT_EQ(GetProperty(thing.Get(), QStringLiteral("name"), &name), S_OK);
    EXPECT_EQ(name.toString(), QStringLiteral("inproc"));
    CVariant total;
    // Add adds each argument's toInt to a running total that starts at 0, so 2 + 40 gives 42 even
    // though the two arguments are different integer kinds.
    ASSERT_EQ(
        CallMethod(thing.Get(), QStringLiteral("Add"), { CVariant(2), CVariant(std::int64_t(40)) }, &total), S_OK);
    EXPECT_EQ(total.toInt(), 42);
    CVariant unused;
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("NoSuchMember"), &unused), DISP_E_UNKNOWNNAME);
    // An unknown id gives DISP_E_MEMBERNOTFOUND, while the unknown name above gave
    // DISP_E_UNKNOWNNAME.
    EXPECT_EQ(thing->Invoke(999, DISPATCH_PROPERTYGET, {}, &unused), DISP_E_MEMBERNOTFOUND);

    ComPtr<IClassFactory> factory;
    EXPECT_EQ(CoGetClassObject(CLSID_TestInproc, CLSCTX_INPROC_SERVER, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    ComPtr<IUnknown> aggregated;
    IUnknown* outer = thing.Get();
    // A non-null outer unknown asks for aggregation, and the factory refuses it.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, aggregated.ReceiveVoid()), CLASS_E_NOAGGREGATION);
}

TEST_F(ActivationTest, UnknownOrBrokenRegistrationsFail)
{
    ComPtr<IDispatch> thing;
    EXPECT_EQ(CoCreateInstance(MakeGuid("{12345678-1234-1234-1234-123456789ABC}"), CLSCTX_ALL, IID_IDispatch, &thing),
        REGDB_E_CLASSNOTREG);
    // This class is registered only as InProc, so asking for a local server alone finds no usable
    // entry.
    EXPECT_EQ(CoCreateInstance(CLSID_TestInproc, CLSCTX_LOCAL_SERVER, IID_IDispatch, &thing), REGDB_E_CLASSNOTREG);

    ClassRegistration missing;
    missing.clsid = MakeGuid("{12345678-1234-1234-1234-123456789ABD}");
    missing.server = ServerKind::InProc;
    missing.modulePath = m_env.root() + QStringLiteral("/missing.so");
    ASSERT_EQ(RegisterClassEntries(missing), S_OK);
    // Registration does not check that the module exists, so the failure only shows when
    // activation tries to load it.
    EXPECT_EQ(CoCreateInstance(missing.clsid, CLSCTX_ALL, IID_IDispatch, &thing), CO_E_DLLNOTFOUND);
    EXPECT_FALSE(thing);

    // The test library exports the entry but does not serve this class.
    ClassRegistration wrongClass = missing;
    wrongClass.modulePath = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/libcom_test_inproc.so");
    ASSERT_EQ(RegisterClassEntries(wrongClass), S_OK);
    // The library's DllGetClassObject answers CLASS_E_CLASSNOTAVAILABLE for any class other than
    // CLSID_TestInproc.
    EXPECT_EQ(CoCreateInstance(wrongClass.clsid, CLSCTX_ALL, IID_IDispatch, &thing), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ActivationTest, ClassRegisteredInProcessComesFirst)
{
    ComPtr<IClassFactory> factory(
        new CClassFactory([] { return ComPtr<IUnknown>(static_cast<IDispatch*>(new CTestThing("here"))); }));
    DWORD cookie = 0;
    // CLSID_TestLocal is registered as a local server program, so the name "here" proves the
    // in-process factory was used and no server was started.
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestLocal, factory.Get(), &cookie), S_OK);
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    CVariant name;
    ASSERT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), S_OK);
    EXPECT_EQ(name.toString(), QStringLiteral("here"));
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // The first revoke removed the cookie, so the second finds nothing and returns E_INVALIDARG.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
}

TEST(Apartment, InitialisationNestsAndTheHookCanFailIt)
{
    // A fresh thread starts uninitialised, which the first check relies on.
    std::thread([] {
        EXPECT_FALSE(IsThreadInitialized());
        EXPECT_EQ(CoInitialize(), S_OK);
        // A second initialisation on the same thread returns S_FALSE, and one CoUninitialize
        // leaves the thread initialised until the count reaches zero.
        EXPECT_EQ(CoInitialize(), S_FALSE);
        CoUninitialize();
        EXPECT_TRUE(IsThreadInitialized());
        CoUninitialize();
        EXPECT_FALSE(IsThreadInitialized());
        SetCoInitializeHookForTesting([] { return E_OUTOFMEMORY; });
        // The hook's result is returned as is, and the thread stays uninitialised.
        EXPECT_EQ(CoInitialize(), E_OUTOFMEMORY);
        EXPECT_FALSE(IsThreadInitialized());
        // An empty function clears the hook, so normal initialisation works again.
        SetCoInitializeHookForTesting({});
        EXPECT_EQ(CoInitialize(), S_OK);
        CoUninitialize();
    }).join();
}

} // namespace
