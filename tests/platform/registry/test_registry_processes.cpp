// Several processes on one hive: nothing lost, nothing torn, even when one is killed.
#include "RegistryTestSupport.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Platform;

namespace {

// One key path shared by every case in this file, under HKEY_CURRENT_USER, for both children and
// parent.
const QString kShared = QStringLiteral("Software\\Vantorel\\Shared");

// A value whose every byte depends on its generation, so a torn write cannot pass as whole.
QByteArray payload(int slot, int generation)
{
    // There are 3000 bytes, each equal to (slot*31 + generation*7 + i) mod 256. For slot 1 and
    // generation 2, byte 0 is 45 and byte 1 is 46.
    QByteArray data(3000, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((slot * 31 + generation * 7 + i) & 0xFF);
    return data;
}

} // namespace

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    // Four children each write 200 distinct values and one subkey, so 800 values and 4 subkeys are
    // expected.
    constexpr int kProcesses = 4;
    constexpr int kValues = 200;
    // Connections are dropped before forking, so the children do not share the parent's open ones.
    RegistryResetForTesting();
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Every child also races to create the same key path.
            CRegKey key;
            if (const LSTATUS status = key.Create(HKEY_CURRENT_USER, kShared); status != ERROR_SUCCESS) {
                fprintf(stderr, "child %d: create failed with %d\n", p, int(status));
                ::_exit(10);
            }
            for (int i = 0; i < kValues; ++i) {
                // Names are unique per child, e.g. P2_V17 holds 2017, so children race only on the
                // key itself and never on a value.
                if (key.SetDWORDValue(QStringLiteral("P%1_V%2").arg(p).arg(i), DWORD(p * 1000 + i)) != ERROR_SUCCESS)
                    ::_exit(11);
            }
            CRegKey own;
            if (own.Create(key, QStringLiteral("Child%1").arg(p)) != ERROR_SUCCESS)
                ::_exit(12);
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Any child that failed shows its _exit code here: 10 for create, 11 for a value, 12 for
        // the subkey.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child exit " << status;
    }

    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kShared, KEY_READ), ERROR_SUCCESS);
    DWORD subKeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, &subKeys, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, DWORD(kProcesses));
    EXPECT_EQ(values, DWORD(kProcesses * kValues));
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValues; ++i) {
            DWORD value = 0;
            // The query uses the lower-case p%1_v%2, so it also checks that value names match
            // without regard to case.
            ASSERT_EQ(key.QueryDWORDValue(QStringLiteral("p%1_v%2").arg(p).arg(i), &value), ERROR_SUCCESS);
            ASSERT_EQ(value, DWORD(p * 1000 + i));
        }
    }
}

TEST_F(RegistryTest, WriterKilledMidWriteLeavesEachValueOldOrNew)
{
    constexpr int kSlots = 40;
    {
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kShared), ERROR_SUCCESS);
        for (int slot = 0; slot < kSlots; ++slot)
            ASSERT_EQ(key.SetBinaryValue(QStringLiteral("Slot%1").arg(slot), payload(slot, 0)), ERROR_SUCCESS);
    }
    RegistryResetForTesting();

    // The child writes one byte after each full round over the slots. The parent waits for three
    // of them before killing it.
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(progress[0]);
        CRegKey key;
        if (key.Open(HKEY_CURRENT_USER, kShared) != ERROR_SUCCESS)
            ::_exit(10);
        for (int generation = 1;; ++generation) {
            for (int slot = 0; slot < kSlots; ++slot) {
                key.SetBinaryValue(QStringLiteral("Slot%1").arg(slot), payload(slot, generation));
                // Churn keys too, so structural writes are cut as well.
                CRegKey child;
                child.Create(key, QStringLiteral("Churn%1").arg(slot));
                // Each step deletes the churn key seven slots ahead, e.g. slot 35 deletes Churn2,
                // so keys are both made and removed all the time.
                RegDeleteTree(key, QStringLiteral("Churn%1").arg((slot + 7) % kSlots));
            }
            const char tick = 1;
            (void)::write(progress[1], &tick, 1);
        }
    }
    ::close(progress[1]);
    // Let it run a few rounds, then kill it wherever it is.
    char tick;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::read(progress[0], &tick, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(progress[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kShared, KEY_READ), ERROR_SUCCESS);
    int updated = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        QByteArray data;
        ASSERT_EQ(key.QueryBinaryValue(QStringLiteral("Slot%1").arg(slot), &data), ERROR_SUCCESS);
        bool whole = false;
        // A slot passes if it equals the whole payload of any generation from 0 to 399.
        for (int generation = 0; generation < 400 && !whole; ++generation)
            whole = data == payload(slot, generation);
        EXPECT_TRUE(whole) << "slot " << slot << " holds a torn value";
        updated += data != payload(slot, 0);
    }
    // At least one slot must differ from generation 0, since the child finished three rounds
    // before it was killed.
    EXPECT_GT(updated, 0);
    // The hive still takes writes.
    CRegKey writer;
    ASSERT_EQ(writer.Open(HKEY_CURRENT_USER, kShared), ERROR_SUCCESS);
    // A successful write shows that the killed writer left no lock or damage that blocks later
    // writers.
    EXPECT_EQ(writer.SetDWORDValue(QStringLiteral("After"), 1), ERROR_SUCCESS);
}
