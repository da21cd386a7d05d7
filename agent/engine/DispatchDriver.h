#pragma once

// The DOM as the engine sees it: elements, collections and documents are dispatch drivers,
// each holding one counted reference to an automation object (in practice a proxy of an
// object in the browser host). An empty driver stands for "not found".

#include "platform/com/Dispatch.h"

#include <QList>
#include <QString>

#include <vector>

namespace Mshtml {

using Platform::Com::ComPtr;
using Platform::Com::CVariant;
using Platform::Com::HRESULT;
using Platform::Com::IDispatch;

class CDispatchDriver {
public:
    CDispatchDriver() = default;
    CDispatchDriver(ComPtr<IDispatch> object)
        : m_object(std::move(object))
    {
    }
    CDispatchDriver(IDispatch* object)
        : m_object(object)
    {
    }

    explicit operator bool() const { return bool(m_object); }
    IDispatch* Get() const { return m_object.Get(); }
    const ComPtr<IDispatch>& Ptr() const { return m_object; }
    void Release() { m_object.Reset(); }

    // Each is one call on the object; a failed call gives an empty value (and *hr the code).
    CVariant GetProperty(const QString& name, HRESULT* hr = nullptr) const;
    bool PutProperty(const QString& name, const CVariant& value) const;
    CVariant Invoke(const QString& name, const QList<CVariant>& args = {}, HRESULT* hr = nullptr) const;

    QString GetString(const QString& name) const { return GetProperty(name).toString(); }
    CDispatchDriver GetObject(const QString& name) const { return GetProperty(name).toDispatch(); }

    friend bool operator==(const CDispatchDriver& a, const CDispatchDriver& b) { return a.m_object == b.m_object; }

private:
    ComPtr<IDispatch> m_object;
};

// Elements in document order.
using CElementList = std::vector<CDispatchDriver>;

} // namespace Mshtml
