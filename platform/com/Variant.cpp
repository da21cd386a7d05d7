/*
 * Converts a CVariant's held value to bool, integer, double, string, object or list, with an
 * optional ok flag that tells whether the value had a meaningful conversion. It also routes
 * property gets, property puts and method calls by name through IDispatch. The converters visit
 * the variant with one lambda per alternative and set ok to true first, so only the failing cases
 * have to clear it. InvokeByName turns a name into a DISPID with GetIDsOfNames and then calls
 * Invoke; the three free helpers choose the dispatch flag and the shape of the arguments.
 */
#include "platform/com/Dispatch.h"

#include <cmath>

namespace Platform::Com {

namespace {
// Merges several lambdas into one overload set, so a single std::visit can pick the lambda that
// matches the held alternative.
template <class... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}
} // namespace

bool CVariant::toBool(bool* ok) const
{
    setOk(ok, true);
    return std::visit(Overloaded {
                          [&](std::monostate) {
                              setOk(ok, false);
                              return false;
                          },
                          [](bool v) { return v; },
                          [](std::int32_t v) { return v != 0; },
                          [](std::int64_t v) { return v != 0; },
                          [](double v) { return v != 0.0; },
                          [&](const QString& v) {
                              // Strings are trimmed and lowercased first. " True " gives true with
                              // ok set, "0" or "false" give false with ok set, and any other text
                              // such as "yes" gives false with ok cleared.
                              const QString t = v.trimmed().toLower();
                              if (t == u"true" || t == u"-1" || t == u"1")
                                  return true;
                              setOk(ok, t == u"false" || t == u"0");
                              return false;
                          },
                          [](const ComPtr<IDispatch>& v) { return bool(v); },
                          [&](const QList<CVariant>& v) {
                              // A list has no truth value, so ok is cleared, but the result still
                              // tells whether the list has items: an empty list gives false and a
                              // one-item list gives true.
                              setOk(ok, false);
                              return !v.isEmpty();
                          },
                      },
        m_value);
}

std::int64_t CVariant::toInt(bool* ok) const
{
    setOk(ok, true);
    return std::visit(Overloaded {
                          [&](std::monostate) -> std::int64_t {
                              setOk(ok, false);
                              return 0;
                          },
                          [](bool v) -> std::int64_t { return v ? -1 : 0; },
                          [](std::int32_t v) -> std::int64_t { return v; },
                          [](std::int64_t v) -> std::int64_t { return v; },
                          [&](double v) -> std::int64_t {
                              // NaN, infinities and magnitudes beyond about 9.2e18 are refused
                              // because int64 cannot hold their rounded value. Inside that range
                              // llround rounds halves away from zero, so 2.5 gives 3 and -2.5
                              // gives -3.
                              if (!std::isfinite(v) || std::fabs(v) > 9.2e18) {
                                  setOk(ok, false);
                                  return 0;
                              }
                              return std::int64_t(std::llround(v));
                          },
                          [&](const QString& v) -> std::int64_t {
                              bool good = false;
                              // The whole trimmed text must parse: " 42 " gives 42 with ok set,
                              // while "42x" or "4.5" give 0 with ok cleared.
                              const qlonglong n = v.trimmed().toLongLong(&good);
                              setOk(ok, good);
                              return good ? n : 0;
                          },
                          [&](const ComPtr<IDispatch>&) -> std::int64_t {
                              setOk(ok, false);
                              return 0;
                          },
                          [&](const QList<CVariant>&) -> std::int64_t {
                              setOk(ok, false);
                              return 0;
                          },
                      },
        m_value);
}

double CVariant::toDouble(bool* ok) const
{
    // Only Double and String are read as doubles directly. Every other type goes through toInt, so
    // true gives -1.0, and Empty gives 0.0 with ok cleared.
    switch (type()) {
    case Type::Double:
        setOk(ok, true);
        return std::get<double>(m_value);
    case Type::String: {
        bool good = false;
        const double d = std::get<QString>(m_value).trimmed().toDouble(&good);
        setOk(ok, good);
        return good ? d : 0.0;
    }
    default:
        return double(toInt(ok));
    }
}

QString CVariant::toString(bool* ok) const
{
    setOk(ok, true);
    // Empty becomes an empty string with ok left true. Doubles use 17 significant digits so the
    // text reads back to the same value; for example, 0.1 becomes "0.10000000000000001".
    return std::visit(Overloaded {
                          [](std::monostate) { return QString(); },
                          [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
                          [](std::int32_t v) { return QString::number(v); },
                          [](std::int64_t v) { return QString::number(v); },
                          [](double v) { return QString::number(v, 'g', 17); },
                          [](const QString& v) { return v; },
                          [&](const ComPtr<IDispatch>&) {
                              setOk(ok, false);
                              return QString();
                          },
                          [&](const QList<CVariant>&) {
                              setOk(ok, false);
                              return QString();
                          },
                      },
        m_value);
}

ComPtr<IDispatch> CVariant::toDispatch() const
{
    // Copying the held ComPtr adds a reference for the caller. Any other type gives a null
    // pointer, with no conversion tried.
    if (const auto* p = std::get_if<ComPtr<IDispatch>>(&m_value))
        return *p;
    return {};
}

QList<CVariant> CVariant::toList() const
{
    if (const auto* p = std::get_if<QList<CVariant>>(&m_value))
        return *p;
    return {};
}

HRESULT IDispatch::InvokeByName(const QString& name, WORD flags, const QList<CVariant>& args, CVariant* result)
{
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = GetIDsOfNames(name, &id);
    if (FAILED(hr))
        return hr;
    return Invoke(id, flags, args, result);
}

HRESULT GetProperty(IDispatch* object, const QString& name, CVariant* result)
{
    // A property get needs somewhere to store the value, so a null result is refused here.
    // CallMethod, by contrast, passes a null result on to Invoke.
    if (!object || !result)
        return E_POINTER;
    return object->InvokeByName(name, DISPATCH_PROPERTYGET, {}, result);
}

HRESULT PutProperty(IDispatch* object, const QString& name, const CVariant& value)
{
    if (!object)
        return E_POINTER;
    // The new value travels as the only argument, and no result is asked for.
    return object->InvokeByName(name, DISPATCH_PROPERTYPUT, { value }, nullptr);
}

HRESULT CallMethod(IDispatch* object, const QString& name, const QList<CVariant>& args, CVariant* result)
{
    if (!object)
        return E_POINTER;
    return object->InvokeByName(name, DISPATCH_METHOD, args, result);
}

} // namespace Platform::Com
