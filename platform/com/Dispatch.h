#pragma once

// Late-bound automation in the manner of IDispatch: members are found by name
// (GetIDsOfNames) and called by dispatch id (Invoke) as a property get, a property put or a
// method, with arguments and results carried in a small variant.

#include "platform/com/Unknown.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

namespace Platform::Com {

using DISPID = std::int32_t;
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;

inline const IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");

class CVariant;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetIDsOfNames(const QString& name, DISPID* id) = 0;
    // args are in call order (not reversed as DISPPARAMS has them). result may be null.
    virtual HRESULT Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result) = 0;
    // Finds the member by name and invokes it. A proxy of an object in another process does
    // both in one round trip instead of two.
    virtual HRESULT InvokeByName(const QString& name, WORD flags, const QList<CVariant>& args, CVariant* result);

protected:
    ~IDispatch() = default;
};

// The value of a property or argument. The list kind is this platform's addition: an in-page
// function can hand back many elements in one call instead of a collection read item by item.
class CVariant {
public:
    enum class Type { Empty, Bool, Int32, Int64, Double, String, Object, List };

    CVariant() = default;
    CVariant(bool v)
        : m_value(v)
    {
    }
    CVariant(std::int32_t v)
        : m_value(v)
    {
    }
    CVariant(std::int64_t v)
        : m_value(v)
    {
    }
    CVariant(double v)
        : m_value(v)
    {
    }
    CVariant(const QString& v)
        : m_value(v)
    {
    }
    CVariant(const char* v)
        : m_value(QString::fromUtf8(v))
    {
    }
    CVariant(IDispatch* v)
        : m_value(ComPtr<IDispatch>(v))
    {
    }
    CVariant(ComPtr<IDispatch> v)
        : m_value(std::move(v))
    {
    }
    CVariant(QList<CVariant> v)
        : m_value(std::move(v))
    {
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return type() == Type::Empty; }

    // Conversions in the manner of VariantChangeType; ok (when given) says whether the
    // value had a sensible reading of that kind.
    bool toBool(bool* ok = nullptr) const;
    std::int64_t toInt(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    QString toString(bool* ok = nullptr) const;
    ComPtr<IDispatch> toDispatch() const;
    QList<CVariant> toList() const;

    friend bool operator==(const CVariant& a, const CVariant& b) { return a.m_value == b.m_value; }

private:
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString, ComPtr<IDispatch>, QList<CVariant>>
        m_value;
};

// Client helpers in the manner of CComDispatchDriver: find the member by name and invoke it.
HRESULT GetProperty(IDispatch* object, const QString& name, CVariant* result);
HRESULT PutProperty(IDispatch* object, const QString& name, const CVariant& value);
HRESULT CallMethod(
    IDispatch* object, const QString& name, const QList<CVariant>& args = {}, CVariant* result = nullptr);

} // namespace Platform::Com
