/*
 * Forwards each property read, property write and method call to the platform's dispatch helpers;
 * an empty driver yields E_POINTER without any call being made.
 */
#include "agent/engine/DispatchDriver.h"

namespace Mshtml {

using namespace Platform::Com;

CVariant CDispatchDriver::GetProperty(const QString& name, HRESULT* hr) const
{
    CVariant result;
    const HRESULT status = m_object ? Platform::Com::GetProperty(m_object.Get(), name, &result) : E_POINTER;
    if (hr)
        *hr = status;
    // On failure the result is discarded, so callers get an empty variant, while hr still receives
    // the code when asked for.
    return SUCCEEDED(status) ? result : CVariant();
}

bool CDispatchDriver::PutProperty(const QString& name, const CVariant& value) const
{
    // Only success or failure is reported; the HRESULT itself is dropped.
    return m_object && SUCCEEDED(Platform::Com::PutProperty(m_object.Get(), name, value));
}

CVariant CDispatchDriver::Invoke(const QString& name, const QList<CVariant>& args, HRESULT* hr) const
{
    CVariant result;
    const HRESULT status = m_object ? CallMethod(m_object.Get(), name, args, &result) : E_POINTER;
    if (hr)
        *hr = status;
    return SUCCEEDED(status) ? result : CVariant();
}

} // namespace Mshtml
