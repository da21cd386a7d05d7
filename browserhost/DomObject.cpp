/*
 * Wraps one remote page object as an automation object. Each named call becomes a function call on
 * that object's reference in its tab. GetIDsOfNames gives fixed ids to the three host members and
 * takes ids for every other name from the shared CDomContext. Invoke maps the id back to a name
 * and runs the in-page accessor with the name, the dispatch flags and the converted arguments.
 * toArgument and fromRemote convert values in each direction. A page object in a result becomes a
 * new CDomObject on the same context, and the reference is released when that object is destroyed.
 */
#include "browserhost/DomObject.h"

#include "browserhost/DomInterface.h"
#include "browserhost/DomShim.h"

#include <QJsonArray>

#include <cmath>

namespace BrowserHost {

using namespace Platform::Com;

namespace {
// Ids of page members start here; lower ids are left to the host's own interface.
constexpr DISPID kFirstMemberId = 1000;
// callInPage's own status for a document without the accessor; never leaves this file.
constexpr HRESULT kNoAccessor = MakeHResult(0x80040201);
} // namespace

// Gives each name one id for the life of the context, so every object of one host agrees on it.
// Ids are never taken back: the first new name gets 1000, the next 1001, and a repeated name gets
// its old id.
DISPID CDomContext::IdOf(const QString& name)
{
    // The hash and the list must change together; the lock keeps a concurrent lookup from seeing
    // one without the other.
    std::lock_guard lock(m_mutex);
    auto it = m_ids.constFind(name);
    if (it != m_ids.constEnd())
        return it.value();
    const DISPID id = kFirstMemberId + DISPID(m_names.size());
    m_ids.insert(name, id);
    m_names.append(name);
    return id;
}

// Reverses IdOf by position: id 1001 gives index 1, the second name handed out. Ids below 1000 or
// past the end return false and leave *name untouched.
bool CDomContext::NameOf(DISPID id, QString* name) const
{
    std::lock_guard lock(m_mutex);
    const qsizetype index = qsizetype(id) - kFirstMemberId;
    if (index < 0 || index >= m_names.size())
        return false;
    *name = m_names.at(index);
    return true;
}

CDomObject::CDomObject(std::shared_ptr<CDomContext> context, QString objectId)
    : m_context(std::move(context))
    , m_objectId(std::move(objectId))
{
}

// Frees the page-side reference this object holds, so each remote object is released once, when
// its last automation reference goes away.
CDomObject::~CDomObject()
{
    m_context->Tab().ReleaseObject(m_objectId);
}

HRESULT CDomObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// Any non-empty name gets an id here, even one the page object lacks. A missing member shows up
// only at Invoke, as DISP_E_MEMBERNOTFOUND.
HRESULT CDomObject::GetIDsOfNames(const QString& name, DISPID* id)
{
    if (!id)
        return E_POINTER;
    if (name.isEmpty()) {
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    if (name == QLatin1String(kCallFunctionName)) {
        *id = DISPID_LV_CALLFUNCTION;
        return S_OK;
    }
    if (name == QLatin1String(kMouseName)) {
        *id = DISPID_LV_MOUSE;
        return S_OK;
    }
    if (name == QLatin1String(kKeyName)) {
        *id = DISPID_LV_KEY;
        return S_OK;
    }
    // Whether the page object has the member is known only when it is used: the page can add
    // and remove members at any time.
    *id = m_context->IdOf(name);
    return S_OK;
}

// The host's own ids are checked first, so a page member with the same name as one of them can
// never be reached.
HRESULT CDomObject::Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result)
{
    if (id == DISPID_LV_MOUSE)
        return mouse(args);
    if (id == DISPID_LV_KEY)
        return key(args);
    QJsonArray jsArgs;
    QString function;
    if (id == DISPID_LV_CALLFUNCTION) {
        // The first argument is the function's source text. The rest are passed through in order,
        // and a returned array comes back expanded into a list.
        if (args.isEmpty() || args[0].type() != CVariant::Type::String)
            return E_INVALIDARG;
        function = args[0].toString();
        for (qsizetype i = 1; i < args.size(); ++i) {
            QJsonObject a;
            if (!toArgument(args[i], &a))
                return DISP_E_TYPEMISMATCH;
            jsArgs.append(a);
        }
        return callInPage(function, jsArgs, true, result);
    }
    QString name;
    if (!m_context->NameOf(id, &name))
        return DISP_E_MEMBERNOTFOUND;
    // A property put must carry exactly the one new value.
    if ((flags & DISPATCH_PROPERTYPUT) && args.size() != 1)
        return DISP_E_BADPARAMCOUNT;
    // Accessor arguments are laid out as name, flags, then the caller's arguments, matching
    // function(name, kind, ...args) in the page.
    jsArgs.append(QJsonObject { { QStringLiteral("value"), name } });
    jsArgs.append(QJsonObject { { QStringLiteral("value"), int(flags) } });
    for (const CVariant& arg : args) {
        QJsonObject a;
        if (!toArgument(arg, &a))
            return DISP_E_TYPEMISMATCH;
        jsArgs.append(a);
    }
    // A put has no result, so any value the accessor returns is dropped.
    CVariant* out = (flags & DISPATCH_PROPERTYPUT) ? nullptr : result;
    const HRESULT hr = callInPage(DomAccessorStub(), jsArgs, false, out);
    // Only the "no accessor yet" status leads to installing. Every other status, success included,
    // is returned as it is.
    if (hr != kNoAccessor)
        return hr;
    // A world this host has not used yet (a new document): install the accessor there, then
    // call again.
    const HRESULT installed = callInPage(DomAccessorInstaller(), {}, false, nullptr);
    if (FAILED(installed))
        return installed;
    const HRESULT again = callInPage(DomAccessorStub(), jsArgs, false, out);
    // The accessor is installed at most once per call. If it is still missing after that, the
    // status becomes DISP_E_EXCEPTION, so kNoAccessor never reaches the caller.
    return again == kNoAccessor ? DISP_E_EXCEPTION : again;
}

HRESULT CDomObject::callInPage(const QString& function, const QJsonArray& args, bool listResult, CVariant* result)
{
    QJsonObject remote;
    QString exception;
    // Runs the function with this bound to this object's remote reference. A false return means
    // the call itself could not be made, not that the script threw.
    if (!m_context->Tab().CallFunctionOn(m_objectId, function, args, &remote, &exception))
        return RPC_E_DISCONNECTED; // the page or its browser is gone
    // Thrown errors are sorted by the marker text in their message. Any other exception from the
    // page becomes DISP_E_EXCEPTION.
    if (!exception.isEmpty())
        return exception.contains(QLatin1String("LV_NOMEMBER"))  ? DISP_E_MEMBERNOTFOUND
            : exception.contains(QLatin1String("LV_NOACCESSOR")) ? kNoAccessor
                                                                 : DISP_E_EXCEPTION;
    CVariant value;
    if (!fromRemote(remote, listResult, &value))
        return E_FAIL;
    // *result is written only on success, and a null result pointer is allowed for calls whose
    // value is dropped.
    if (result)
        *result = std::move(value);
    return S_OK;
}

// Builds a call argument in the shape the tab expects: {"value": ...} for plain data, {"objectId":
// ...} for a page object, and an empty object for undefined.
bool CDomObject::toArgument(const CVariant& value, QJsonObject* argument) const
{
    switch (value.type()) {
    case CVariant::Type::Empty:
        *argument = QJsonObject(); // undefined
        return true;
    case CVariant::Type::Bool:
        *argument = { { QStringLiteral("value"), value.toBool() } };
        return true;
    case CVariant::Type::Int32:
    case CVariant::Type::Int64:
        *argument = { { QStringLiteral("value"), qint64(value.toInt()) } };
        return true;
    case CVariant::Type::Double:
        *argument = { { QStringLiteral("value"), value.toDouble() } };
        return true;
    case CVariant::Type::String:
        *argument = { { QStringLiteral("value"), value.toString() } };
        return true;
    case CVariant::Type::Object: {
        auto* dom = dynamic_cast<CDomObject*>(value.toDispatch().Get());
        // Contexts are compared by pointer, so an object from another host, even on the same page,
        // is refused.
        if (!dom || dom->m_context != m_context)
            return false; // only objects of this page can go into it
        *argument = { { QStringLiteral("objectId"), dom->m_objectId } };
        return true;
    }
    case CVariant::Type::List: {
        // Plain values only: a list of numbers and texts travels as a JSON array.
        QJsonArray array;
        // Items may be nested lists, which become nested arrays, but a page object anywhere inside
        // makes the whole list fail. For example, [1, "a"] becomes {"value": [1, "a"]}.
        for (const CVariant& item : value.toList()) {
            QJsonObject a;
            if (!toArgument(item, &a) || a.contains(QLatin1String("objectId")))
                return false;
            array.append(a.value(QLatin1String("value")));
        }
        *argument = { { QStringLiteral("value"), array } };
        return true;
    }
    }
    return false;
}

// Turns a remote value into a variant. Every objectId it receives is either released here or
// handed to a new CDomObject, which releases it later.
bool CDomObject::fromRemote(const QJsonObject& remote, bool expandArrays, CVariant* value)
{
    const QString type = remote.value(QLatin1String("type")).toString();
    const QString subtype = remote.value(QLatin1String("subtype")).toString();
    const QString objectId = remote.value(QLatin1String("objectId")).toString();
    if (type == QLatin1String("boolean")) {
        *value = CVariant(remote.value(QLatin1String("value")).toBool());
    } else if (type == QLatin1String("number")) {
        const QJsonValue v = remote.value(QLatin1String("value"));
        const double d = v.toDouble();
        // A whole number within ±2147483647 becomes Int32, so 3.0 gives 3. Values such as 2.5 or
        // 3e10 stay Double. A number with no JSON value (NaN, Infinity, -0) arrives only as
        // unserializable text and is returned as that string.
        if (v.isDouble() && std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 2147483647.0)
            *value = CVariant(std::int32_t(d));
        else if (v.isDouble())
            *value = CVariant(d);
        else
            *value = CVariant(remote.value(QLatin1String("unserializableValue")).toString());
    } else if (type == QLatin1String("string")) {
        *value = CVariant(remote.value(QLatin1String("value")).toString());
    } else if (type == QLatin1String("bigint")) {
        *value = CVariant(
            std::int64_t(remote.value(QLatin1String("unserializableValue")).toString().chopped(1).toLongLong()));
    } else if ((type == QLatin1String("object") || type == QLatin1String("function")) && !objectId.isEmpty()
        && subtype != QLatin1String("null")) {
        // Only the top level is expanded. Items are read with expansion off, so an array inside an
        // array stays a page object.
        if (expandArrays && subtype == QLatin1String("array")) {
            QList<QJsonObject> items;
            const bool ok = m_context->Tab().ArrayItems(objectId, &items);
            // Once the items have been read, the array's own reference is no longer needed. It is
            // released whether or not the read worked.
            m_context->Tab().ReleaseObject(objectId);
            if (!ok)
                return false;
            QList<CVariant> list;
            list.reserve(items.size());
            for (const QJsonObject& item : items) {
                CVariant v;
                if (!fromRemote(item, false, &v))
                    return false;
                list.append(std::move(v));
            }
            *value = CVariant(std::move(list));
            return true;
        }
        *value = CVariant(ComPtr<IDispatch>(new CDomObject(m_context, objectId)));
    } else {
        *value = CVariant(); // undefined, null
        // Covers null, undefined and objects given no reference; any reference that did come is
        // released, since no object will own it.
        if (!objectId.isEmpty())
            m_context->Tab().ReleaseObject(objectId);
    }
    return true;
}

// Expects [window handle, "down" | "up" | "move" in any case, x, y]. The handle must equal the
// context's window, and a context with window 0 refuses every call.
HRESULT CDomObject::mouse(const QList<CVariant>& args)
{
    if (args.size() != 4)
        return DISP_E_BADPARAMCOUNT;
    if (args[0].toInt() != m_context->HtmlWindow() || m_context->HtmlWindow() == 0)
        return E_INVALIDARG;
    const QString kind = args[1].toString().toLower();
    QString type;
    if (kind == QLatin1String("down"))
        type = QStringLiteral("mousePressed");
    else if (kind == QLatin1String("up"))
        type = QStringLiteral("mouseReleased");
    else if (kind == QLatin1String("move"))
        type = QStringLiteral("mouseMoved");
    else
        return E_INVALIDARG;
    // The coordinates go to the tab as they are; this code does no scaling or range check.
    return m_context->Tab().DispatchMouse(type, int(args[2].toInt()), int(args[3].toInt())) ? S_OK : E_FAIL;
}

HRESULT CDomObject::key(const QList<CVariant>& args)
{
    if (args.size() != 2)
        return DISP_E_BADPARAMCOUNT;
    if (args[0].toInt() != m_context->HtmlWindow() || m_context->HtmlWindow() == 0)
        return E_INVALIDARG;
    // One character per message, as a window's character message carries one.
    const QString text = args[1].toString();
    // The count is in code points, not UTF-16 units, so a character outside the basic plane (two
    // units) is still accepted.
    if (text.isEmpty() || text.toUcs4().size() != 1)
        return E_INVALIDARG;
    return m_context->Tab().DispatchCharacter(text) ? S_OK : E_FAIL;
}

} // namespace BrowserHost
