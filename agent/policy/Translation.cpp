/*
 * Keeps one process-wide label translation table that is loaded from the agent's resources at most
 * once. The free Translate returns labels unchanged until a load has succeeded, so callers need no
 * check of their own.
 */
#include "agent/policy/Translation.h"

#include "agent/policy/PolicyFileCodec.h"

#include "agent/resources/AgentResources.h"

#include <atomic>
#include <mutex>

namespace Settings {

namespace {

CTranslationTable g_table;
std::once_flag g_loadOnce;
// Set only after g_table is filled; readers test it before touching the table.
std::atomic<bool> g_loaded { false };

} // namespace

void CTranslationTable::LoadUtf16(const QByteArray& bytes)
{
    // The size in bytes divided by two is the number of characters.
    QString text = DecodeUtf16Le(bytes);
    // Without this, the first line's key would start with the byte-order mark and never match a
    // label.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QStringList lines = text.split(QLatin1String("\r\n"));
    for (const QString& line : lines) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString key = line.left(comma).trimmed();
        const qsizetype nextComma = line.indexOf(QLatin1Char(','), comma + 1);
        const QString value
            = (nextComma < 0 ? line.mid(comma + 1) : line.mid(comma + 1, nextComma - comma - 1)).trimmed();
        // A key that is already present keeps its first value, so later duplicates are ignored.
        if (key.isEmpty() || value.isEmpty() || m_labels.contains(key))
            continue;
        m_labels.insert(key, value);
    }
}

QString CTranslationTable::Translate(const QString& label) const
{
    return m_labels.value(label, label);
}

bool LoadTranslationTable()
{
    // The lambda runs once per process; if the resource is missing it is not retried, and g_loaded
    // stays false.
    std::call_once(g_loadOnce, [] {
        QByteArray bytes;
        if (!AgentResources::Load(AgentResources::TranslationTablePath(kTranslationTableId), &bytes))
            return;
        g_table.LoadUtf16(bytes);
        // The release store pairs with the acquire loads, so a thread that sees true also sees the
        // filled table.
        g_loaded.store(true, std::memory_order_release);
    });
    return g_loaded.load(std::memory_order_acquire);
}

QString Translate(const QString& label)
{
    if (!g_loaded.load(std::memory_order_acquire))
        return label;
    return g_table.Translate(label);
}

} // namespace Settings
