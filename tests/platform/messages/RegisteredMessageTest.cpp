/*
 * Checks that registered window message numbers are shared by all threads of a process, lie in the
 * range kFirstRegisteredMessage to kLastRegisteredMessage, differ from name to name, and ignore
 * the case of the name. FindRegisteredWindowMessage only looks a name up, and an empty name
 * registers nothing.
 */
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <set>
#include <thread>
#include <vector>

using namespace Platform;

TEST(RegisterWindowMessage, SameNameSameNumberInEveryThread)
{
    const QStringList names = { QStringLiteral("UM_THREADEXIT"), QStringLiteral("266642C2AC314F8784C113A748C1783F"),
        QStringLiteral("F757128AF4318B487EAEA09920393A6B"), QStringLiteral("Test.Registered.A") };
    constexpr int kThreads = 4;
    std::vector<std::vector<UINT>> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the names in another order, so first registrations race.
            for (int i = 0; i < names.size(); ++i)
                numbers[t].push_back(RegisterWindowMessage(names[(i + t) % names.size()]));
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::set<UINT> distinct;
    for (int i = 0; i < names.size(); ++i) {
        const UINT expected = RegisterWindowMessage(names[i]);
        EXPECT_GE(expected, kFirstRegisteredMessage);
        EXPECT_LE(expected, kLastRegisteredMessage);
        distinct.insert(expected);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(numbers[t][(i - t + names.size() * kThreads) % names.size()], expected) << names[i].toStdString();
    }
    // Four names must give four different numbers.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(names.size()));
}

TEST(RegisterWindowMessage, NamesCompareWithoutCase)
{
    const UINT number = RegisterWindowMessage(QStringLiteral("Test.CaseFold"));
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("TEST.casefold")), number);
    EXPECT_EQ(FindRegisteredWindowMessage(QStringLiteral("test.CASEFOLD")), number);
}

TEST(RegisterWindowMessage, EmptyAndUnknownNames)
{
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);
    // Looking up a name does not register it; only after RegisterWindowMessage does the lookup
    // give the same nonzero number.
    EXPECT_EQ(FindRegisteredWindowMessage(QStringLiteral("Test.NeverRegistered")), 0u);
    EXPECT_NE(RegisterWindowMessage(QStringLiteral("Test.NowRegistered")), 0u);
    EXPECT_EQ(FindRegisteredWindowMessage(QStringLiteral("Test.NowRegistered")),
        RegisterWindowMessage(QStringLiteral("Test.NowRegistered")));
}
