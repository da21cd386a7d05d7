/*
 * Implements the test automation object. Each instance keeps a process-wide live count up to date.
 * QueryInterface hands out a single IDispatch pointer for three interface ids. GetIDsOfNames and
 * Invoke both defer to one static dispatch table that maps member names to ids and handler
 * lambdas.
 */
#include "TestObjects.h"

#include <atomic>
#include <unistd.h>

namespace ComTest {

namespace {
// Counts CTestThing instances alive in this process. It is atomic, and the LiveObjects member
// reports it so that a caller can see objects being released.
std::atomic<int> g_live { 0 };
}

CTestThing::CTestThing(QString name)
    : m_name(std::move(name))
{
    ++g_live;
}

CTestThing::~CTestThing()
{
    --g_live;
}

int CTestThing::LiveObjects()
{
    return g_live;
}

HRESULT CTestThing::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITestThing) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

const CDispatchTable<CTestThing>& CTestThing::table()
{
    // The table is a function-local static, built once on first use and shared by every instance.
    static const CDispatchTable<CTestThing> t({
        { "Name", kName,
            [](CTestThing& self, WORD flags, const QList<CVariant>& args, CVariant* result) {
                // A put needs exactly one argument; any call without the put flag is treated as a
                // get.
                if (flags & DISPATCH_PROPERTYPUT) {
                    if (args.size() != 1)
                        return DISP_E_BADPARAMCOUNT;
                    self.m_name = args[0].toString();
                    return S_OK;
                }
                if (result)
                    *result = self.m_name;
                return S_OK;
            } },
        { "Add", kAdd,
            [](CTestThing& self, WORD, const QList<CVariant>& args, CVariant* result) {
                // The total persists across calls, so Add(2, 40) gives 42, and a later Add(1) on
                // the same object gives 43.
                for (const CVariant& a : args)
                    self.m_total += a.toInt();
                if (result)
                    *result = CVariant(self.m_total);
                return S_OK;
            } },
        { "Child", kChild,
            [](CTestThing& self, WORD, const QList<CVariant>& args, CVariant* result) {
                // With no argument the child takes the parent's name plus ".child", so a parent
                // named "local" gives "local.child".
                const QString name = args.isEmpty() ? self.m_name + QStringLiteral(".child") : args[0].toString();
                if (result)
                    *result = CVariant(ComPtr<IDispatch>(new CTestThing(name)));
                return S_OK;
            } },
        { "Pid", kPid,
            [](CTestThing&, WORD, const QList<CVariant>&, CVariant* result) {
                if (result)
                    *result = CVariant(std::int32_t(::getpid()));
                return S_OK;
            } },
        { "LiveObjects", kLiveObjects,
            [](CTestThing&, WORD, const QList<CVariant>&, CVariant* result) {
                if (result)
                    *result = CVariant(std::int32_t(g_live.load()));
                return S_OK;
            } },
    });
    return t;
}

HRESULT CTestThing::GetIDsOfNames(const QString& name, DISPID* id)
{
    return table().GetIDsOfNames(name, id);
}

HRESULT CTestThing::Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result)
{
    return table().Invoke(*this, id, flags, args, result);
}

} // namespace ComTest
