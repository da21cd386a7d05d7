#pragma once

// Implements IDispatch for a fixed set of members from a table, so that a class lists its
// members once (name, dispatch id, handler) instead of writing a chain of comparisons.

#include "platform/com/Dispatch.h"

#include <functional>
#include <vector>

namespace Platform::Com {

template <class T> class CDispatchTable {
public:
    using Handler = std::function<HRESULT(T& self, WORD flags, const QList<CVariant>& args, CVariant* result)>;
    struct Member {
        const char* name;
        DISPID id;
        Handler handler;
    };

    explicit CDispatchTable(std::vector<Member> members)
        : m_members(std::move(members))
    {
    }

    // Names compare without regard to case, as automation clients expect.
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) const
    {
        if (!id)
            return E_POINTER;
        for (const Member& m : m_members) {
            if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
                *id = m.id;
                return S_OK;
            }
        }
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(T& self, DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result) const
    {
        for (const Member& m : m_members) {
            if (m.id == id)
                return m.handler(self, flags, args, result);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    std::vector<Member> m_members;
};

} // namespace Platform::Com
