/*
 * Builds the table of names that bracketed placeholders stand for, from a brand read from the
 * machine registry, and substitutes them in one left-to-right scan. Instance caches one table for
 * the whole process under a mutex, and ResetForTesting drops it so that the next Instance reads
 * the registry again.
 */
#include "common/Branding.h"

#include "platform/registry/Registry.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

constexpr QLatin1String kPublisher("Vantorel Ltd.");
constexpr QLatin1String kMaker("Vantorel");
constexpr QLatin1String kProduct("Lumiveil");

QMutex g_instanceMutex;
std::optional<COemString> g_instance;

} // namespace

COemString::COemString(const QString& brand)
    : m_brand(brand)
{
    // An empty brand falls back to the maker's name, so "[BRANDNAME]" always has a value, and the
    // full name is that name, a space and the product name.
    const QString brandName = brand.isEmpty() ? QString(kMaker) : brand;
    const QString fullName = brandName + QLatin1Char(' ') + kProduct;
    m_values = {
        { QStringLiteral("[PUBLISHER]"), QString(kPublisher) },
        { QStringLiteral("[BRANDNAME]"), brandName },
        { QStringLiteral("[PRODUCTNAME]"), QString(kProduct) },
        { QStringLiteral("[FULLPRODUCTNAME]"), fullName },
        { QStringLiteral("[LAPRODUCTNAME]"), QString(kProduct) },
        { QStringLiteral("[LAFULLPRODUCTNAME]"), fullName },
        { QStringLiteral("[TBPRODUCTNAME]"), QString(kProduct) },
        { QStringLiteral("[TBFULLPRODUCTNAME]"), fullName },
    };
}

COemString COemString::FromRegistry()
{
    QString brand;
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel"),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        == Platform::ERROR_SUCCESS) {
        // Clearing on a failed read makes it count as no brand, which gives the product's own
        // names.
        if (key.QueryStringValue(QStringLiteral("Brand"), &brand) != Platform::ERROR_SUCCESS)
            brand.clear();
    }
    return COemString(brand);
}

COemString COemString::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    // The check and the read happen under the lock, so two threads calling at once read the
    // registry only once. Each caller gets its own copy.
    if (!g_instance)
        g_instance = FromRegistry();
    return *g_instance;
}

void COemString::ResetForTesting()
{
    QMutexLocker lock(&g_instanceMutex);
    g_instance.reset();
}

QString COemString::Value(const QString& placeholder) const
{
    for (const auto& [name, value] : m_values) {
        if (name == placeholder)
            return value;
    }
    return {};
}

QString COemString::Replace(const QString& text) const
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        // Only '[' can start a placeholder, and the text before it is copied unchanged.
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        result += QStringView(text).sliced(pos, open - pos);
        pos = open;
        bool replaced = false;
        // For "[X][BRANDNAME]", the '[' at 0 matches nothing, so one '[' is copied and the scan
        // resumes at 1. The next '[' is at 3, where "[BRANDNAME]" matches and is replaced.
        for (const auto& [name, value] : m_values) {
            if (QStringView(text).sliced(open).startsWith(name)) {
                result += value;
                pos = open + name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result += QLatin1Char('[');
            ++pos;
        }
    }
    // This copies what follows the last '[' or the last replacement, or the whole text when it has
    // no '['.
    result += QStringView(text).sliced(pos);
    return result;
}

QString ReplaceBrandPlaceholders(const QString& text)
{
    return COemString::Instance().Replace(text);
}
