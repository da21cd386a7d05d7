#pragma once

// One hive: a SQLCipher database of keys and values, reached through one connection per
// process. Keys are rows with a parent id; the hive's root key has id kRootKeyId. Ids are
// never reused, so a handle whose key was deleted is recognised as such.
//
// Every member except open() expects the caller to hold mutex().

#include "platform/registry/HiveFiles.h"
#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace Platform::Detail {

inline constexpr qint64 kRootKeyId = 1;

struct ValueRecord {
    QString name;
    DWORD type = REG_NONE;
    QByteArray data;
};

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyChars = 0;
    DWORD values = 0;
    DWORD maxValueNameChars = 0;
    DWORD maxValueBytes = 0;
};

class Hive {
public:
    static std::shared_ptr<Hive> open(const HiveLocation& location, LSTATUS* status);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    std::mutex& mutex() { return m_mutex; }
    bool writable() const { return m_writable; }

    // Walks `parts` down from `start`. ERROR_FILE_NOT_FOUND when a part is missing,
    // ERROR_KEY_DELETED when start itself is gone.
    LSTATUS findKey(qint64 start, const QStringList& parts, qint64* id);
    // Like findKey but creates the missing parts (one transaction). *created tells whether
    // the last part was new.
    LSTATUS createKey(qint64 start, const QStringList& parts, qint64* id, bool* created);
    LSTATUS checkKey(qint64 id);

    LSTATUS queryValue(qint64 key, const QString& name, ValueRecord* value);
    LSTATUS setValue(qint64 key, const QString& name, DWORD type, const QByteArray& data);
    LSTATUS deleteValue(qint64 key, const QString& name);
    LSTATUS enumKey(qint64 key, DWORD index, QString* name);
    LSTATUS enumValue(qint64 key, DWORD index, ValueRecord* value);
    LSTATUS queryInfo(qint64 key, KeyInfo* info);

    // Deletes `key`, which must have no sub-keys (ERROR_ACCESS_DENIED otherwise, and for
    // the hive's root).
    LSTATUS deleteKey(qint64 key);
    // Deletes everything below `key` and its values; the key itself too unless keepKey.
    LSTATUS deleteTree(qint64 key, bool keepKey);

private:
    class Statement;
    explicit Hive(sqlite3* db, bool writable);
    LSTATUS initialise();
    sqlite3_stmt* statement(const char* sql);
    LSTATUS exec(const char* sql);
    LSTATUS begin();
    LSTATUS commit();
    void rollback();
    // Drops the cached paths when another process has committed since we last looked.
    void noticeForeignWrites();
    LSTATUS lookupChild(qint64 parent, const QString& folded, qint64* id);
    LSTATUS keyExists(qint64 id);
    // What a lookup below `key` that found nothing means: `missing` while the key exists,
    // else why it does not (a deleted key, a database error).
    LSTATUS missIn(qint64 key, LSTATUS missing);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_writable = false;
    std::map<const char*, sqlite3_stmt*> m_statements;
    qint64 m_dataVersion = -1;
    QHash<QString, qint64> m_pathCache;
};

// Maps an SQLite result code to a Win32 status.
LSTATUS StatusFromSqlite(int rc);

} // namespace Platform::Detail
