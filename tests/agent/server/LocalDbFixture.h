#pragma once

// A private registry and data folder per case, a clock the case moves, and a look into the
// database file that goes around the code under test (SQLCipher opened directly).

#include "agent/server/LocalDb.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace LocalDbTest {

inline constexpr char kBuiltInKey[] = "3E0FA91C47D2B86E5A3C90F17BD24E65";

struct ServerRow {
    qint64 id;
    QString host;
    QString changed; // null when NULL

    bool operator==(const ServerRow& other) const
    {
        return id == other.id && host == other.host && changed == other.changed;
    }
};

// Reads the Servers rows in ID order with the key; nullopt when the file does not open with it.
std::optional<std::vector<ServerRow>> ReadServers(const QString& path, const QByteArray& key);
// The Checked text of a Times row; nullopt when the file does not open, null text when no row.
std::optional<QString> ReadChecked(const QString& path, const QByteArray& key, const QString& name);
// Runs one statement with the key; true when it succeeded.
bool RunSql(const QString& path, const QByteArray& key, const QString& sql);
// Sets a REG_SZ value under HKLM.
void SetMachineString(const QString& key, const QString& name, const QString& value);

class LocalDbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString DatabasePath() const { return LocalDatabasePath(kServerDatabase); }
    void Advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

    LumiveilTest::TestEnvironment m_env;
    QDateTime m_now;
};

} // namespace LocalDbTest

std::ostream& operator<<(std::ostream& out, const LocalDbTest::ServerRow& row);
