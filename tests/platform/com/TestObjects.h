#pragma once

// A small automation object for the activation tests: a counter with a name, a method that
// adds, and a method that hands out a child object (to test object references across calls).

#include "platform/com/ClassFactory.h"
#include "platform/com/DispatchTable.h"

namespace ComTest {

using namespace Platform::Com;

inline const CLSID CLSID_TestInproc = MakeGuid("{0E1D7B61-6A55-4F36-9B3A-3D1B4C9A0001}");
inline const CLSID CLSID_TestLocal = MakeGuid("{0E1D7B61-6A55-4F36-9B3A-3D1B4C9A0002}");
inline const IID IID_ITestThing = MakeGuid("{0E1D7B61-6A55-4F36-9B3A-3D1B4C9A0003}");

enum : DISPID { kName = 1, kAdd = 2, kChild = 3, kPid = 4, kLiveObjects = 5 };

class CTestThing final : public IDispatch, public CRefCounted {
public:
    explicit CTestThing(QString name);
    ~CTestThing() override;
    LUMIVEIL_COM_REFCOUNT
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result) override;

    static int LiveObjects();

private:
    static const CDispatchTable<CTestThing>& table();
    QString m_name;
    std::int64_t m_total = 0;
    CModuleLock m_lock;
};

} // namespace ComTest
