#include "agent/engine/PageScript.h"

namespace Mshtml {

bool RunInPage(const CDispatchDriver& node, const char* script, const QList<CVariant>& args, CVariant* result)
{
    *result = CVariant();
    if (!node)
        return false;
    QList<CVariant> callArgs;
    callArgs.reserve(args.size() + 1);
    callArgs.append(CVariant(QString::fromUtf8(script)));
    callArgs.append(args);
    HRESULT hr = Platform::Com::S_OK;
    *result = node.Invoke(QString::fromLatin1(kRunInPageMethod), callArgs, &hr);
    return Platform::Com::SUCCEEDED(hr);
}

CElementList ToElementList(const CVariant& value)
{
    CElementList list;
    for (const CVariant& entry : value.toList()) {
        if (auto object = entry.toDispatch())
            list.emplace_back(std::move(object));
    }
    return list;
}

} // namespace Mshtml
