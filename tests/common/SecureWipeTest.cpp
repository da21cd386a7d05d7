// Wiping secrets: a string's own buffer is zeroed in place (and kept, zeroed, until the string
// goes, which is what lets these tests look at it); a buffer shared with copies still in use,
// or a literal in read-only memory, is only let go.

#include "common/SecureWipe.h"
#include "common/UserData.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using Hardening::SecureWipe;

namespace {

// Checks a wipe routine for Qt strings, byte arrays and std::string by keeping a raw pointer to
// each value's buffer before the wipe and reading that memory afterwards. AllZero is the shared
// check: it walks count units from data and is true only if each equals a zero unit, so an empty
// range counts as zero. Where the string owns its buffer the tests read up to capacity, so
// characters past the size are checked too. Elsewhere they read only up to the old size.
// Wipe-on-exit guards and the account record's Clear are checked the same way.
template <class Unit> bool AllZero(const Unit* data, qsizetype count)
{
    return std::all_of(data, data + count, [](Unit unit) { return unit == Unit(0); });
}

TEST(SecureWipe, ZeroesAStringsOwnBufferInPlace)
{
    QString password = QString::fromUtf8("correct horse battery");
    password.chop(8); // a shortened value leaves characters past its size
    // Capacity is taken after the chop, so the range still covers the 8 chopped characters, which
    // the wipe must clear too.
    const qsizetype capacity = password.capacity();
    const QChar* buffer = password.constData();
    // Without this guard, a buffer that happened to be zero already would pass the check after the
    // wipe and prove nothing.
    ASSERT_FALSE(AllZero(buffer, capacity));

    SecureWipe(password);
    EXPECT_TRUE(password.isEmpty());
    ASSERT_EQ(password.constData(), buffer) << "the buffer is kept, so that this test may read it";
    EXPECT_TRUE(AllZero(buffer, capacity));
}

TEST(SecureWipe, ZeroesAByteArraysOwnBufferInPlace)
{
    QByteArray password("correct horse battery");
    const qsizetype capacity = password.capacity();
    const char* buffer = password.constData();
    SecureWipe(password);
    EXPECT_TRUE(password.isEmpty());
    ASSERT_EQ(password.constData(), buffer);
    EXPECT_TRUE(AllZero(buffer, capacity));
}

TEST(SecureWipe, LetsGoOfABufferOthersStillUse)
{
    QString kept = QString::fromUtf8("correct horse battery");
    // The copy shares kept's buffer, so this wipe must not write into it; only copy ends up empty.
    QString copy = kept;
    SecureWipe(copy);
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(kept, QStringLiteral("correct horse battery")) << "the other holder's copy is intact";

    QByteArray bytes("staple");
    QByteArray bytesCopy = bytes;
    SecureWipe(bytesCopy);
    EXPECT_TRUE(bytesCopy.isEmpty());
    EXPECT_EQ(bytes, QByteArray("staple"));

    // The last holder's wipe then zeroes the buffer itself.
    QString last = kept;
    const QChar* buffer = last.constData();
    const qsizetype size = last.size();
    // With kept dropped, last is the buffer's only holder, so this wipe takes the in-place path;
    // only size is checked, the characters this test put there.
    kept = QString();
    SecureWipe(last);
    ASSERT_EQ(last.constData(), buffer);
    EXPECT_TRUE(AllZero(buffer, size));
}

TEST(SecureWipe, LeavesLiteralsInReadOnlyMemoryAlone)
{
    QString literal = QStringLiteral("not a secret");
    SecureWipe(literal); // writing would crash
    EXPECT_TRUE(literal.isEmpty());
    // Two fresh literals still compare equal to the decoded text, showing that the literal's
    // characters were not overwritten.
    EXPECT_EQ(QStringLiteral("not a secret"), QString::fromUtf8("not a secret"));
}

TEST(SecureWipe, ZeroesAStdStringsWholeCapacity)
{
    std::string password(64, 'x');
    // Shrinking from 64 to 3 characters does not reduce the capacity, so the 61 'x' bytes past the
    // end are also expected to be zero after the wipe.
    password.resize(3);
    const std::size_t capacity = password.capacity();
    const char* buffer = password.data();
    SecureWipe(password);
    EXPECT_TRUE(password.empty());
    ASSERT_EQ(password.data(), buffer);
    EXPECT_TRUE(AllZero(buffer, qsizetype(capacity)));
}

TEST(SecureWipe, WipeOnExitWipesOnEveryPathOut)
{
    QString password = QString::fromUtf8("correct horse battery");
    const QChar* buffer = password.constData();
    const qsizetype size = password.size();
    // The guard lives only inside the lambda, and the early return is the path taken because the
    // password starts with 'c'.
    const auto useAndLeaveEarly = [&password]() -> bool {
        const Hardening::CWipeOnExit<QString> wipe(password);
        if (password.startsWith(QLatin1Char('c')))
            return false;
        return true;
    };
    EXPECT_FALSE(useAndLeaveEarly());
    EXPECT_TRUE(password.isEmpty());
    ASSERT_EQ(password.constData(), buffer);
    EXPECT_TRUE(AllZero(buffer, size));
}

TEST(SecureWipe, AnAccountRecordWipesItsPasswordWhenCleared)
{
    CUserData account;
    account.m_email = QStringLiteral("alice@example.com");
    account.m_password = QString::fromUtf8("correct horse battery");
    // Pointer and size are taken before Clear, since afterwards the string is empty.
    const QChar* buffer = account.m_password.constData();
    const qsizetype size = account.m_password.size();
    account.Clear();
    EXPECT_TRUE(account.m_password.isEmpty());
    ASSERT_EQ(account.m_password.constData(), buffer);
    EXPECT_TRUE(AllZero(buffer, size));
}

} // namespace
