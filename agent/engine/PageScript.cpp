/*
 * Runs a search script inside the page with one host call and turns its results into drivers.
 * RunInPage wraps the script so that the node the call is made on arrives as the script's first
 * parameter, followed by the caller's arguments. ToElementList converts a returned list into
 * element drivers.
 */
#include "agent/engine/PageScript.h"

namespace Mshtml {

bool RunInPage(const CDispatchDriver& node, const char* script, const QList<CVariant>& args, CVariant* result)
{
    *result = CVariant();
    if (!node)
        return false;
    // The host calls the function with `this` = the node; the scripts take it as their first
    // parameter.
    static const QString prefix = QStringLiteral("function(){var f=");
    static const QString suffix
        = QStringLiteral(";return f.apply(null,[this].concat(Array.prototype.slice.call(arguments)));}");
    QList<CVariant> callArgs;
    callArgs.reserve(args.size() + 1);
    // The host's first argument is the function source, and the caller's values follow. For
    // example, "function(e){...}" becomes "function(){var f=function(e){...};return
    // f.apply(null,[this].concat(...arguments))}", so `this` (the node) lands in e.
    callArgs.append(CVariant(prefix + QString::fromUtf8(script) + suffix));
    callArgs.append(args);
    const HRESULT hr
        = node.Get()->Invoke(BrowserHost::DISPID_LV_CALLFUNCTION, Platform::Com::DISPATCH_METHOD, callArgs, result);
    // A failed call clears the result again, so false always comes with an empty result.
    if (Platform::Com::FAILED(hr)) {
        *result = CVariant();
        return false;
    }
    return true;
}

CElementList ToElementList(const CVariant& value)
{
    CElementList list;
    for (const CVariant& entry : value.toList()) {
        // Entries that do not convert to an object, such as null or primitives, are dropped. The
        // list can therefore be shorter than the script's array.
        if (auto object = entry.toDispatch())
            list.emplace_back(std::move(object));
    }
    return list;
}

} // namespace Mshtml
