#pragma once

// Objects for the wire fuzzer and its corpus writer: a stand-in automation object per
// reference id, so that variants holding objects decode and encode as between real peers.

#include "platform/com/Dispatch.h"
#include "platform/com/Unknown.h"
#include "platform/com/Wire.h"

#include <map>

namespace WireFuzz {

using namespace Platform::Com;

// The references a peer may name: ids 1 to kKnownObjects.
inline constexpr Wire::ObjectId kKnownObjects = 16;

class CStandIn final : public IDispatch, public CRefCounted {
public:
    explicit CStandIn(Wire::ObjectId id)
        : m_id(id)
    {
    }
    LUMIVEIL_COM_REFCOUNT
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetIDsOfNames(const QString&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, WORD, const QList<CVariant>&, CVariant*) override { return DISP_E_MEMBERNOTFOUND; }
    Wire::ObjectId Id() const { return m_id; }

private:
    Wire::ObjectId m_id;
};

// The objects of one peer, by id.
class CObjectTable {
public:
    Wire::UnmarshalFn Unmarshal()
    {
        return [this](Wire::ObjectId id, ComPtr<IDispatch>* object) {
            if (id == 0 || id > kKnownObjects)
                return false;
            auto& slot = m_objects[id];
            if (!slot)
                slot = ComPtr<IDispatch>(new CStandIn(id));
            *object = slot;
            return true;
        };
    }
    static Wire::MarshalFn Marshal()
    {
        return [](IDispatch* object, Wire::ObjectId* id) {
            auto* standIn = dynamic_cast<CStandIn*>(object);
            if (!standIn)
                return false;
            *id = standIn->Id();
            return true;
        };
    }

private:
    std::map<Wire::ObjectId, ComPtr<IDispatch>> m_objects;
};

} // namespace WireFuzz
