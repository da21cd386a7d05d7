#pragma once

// The fixture of the desktop program's end-to-end tests: a private X display with a
// notification area, the sandbox seeded with the demo account (its service is where the agent's
// calls to the maker's service go), the agent registered for it, and the real Lumiveil program
// on the display with its UI driver on a private socket. The macros below are the tests'
// steps: one driver request that must succeed, a picture of a window for the record.

#include "SessionIds.h"
#include "UiClient.h"
#include "XSession.h"

#include "../sandbox/SandboxProcess.h"

#include "support/TestEnvironment.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace DesktopTest {

// Logins and whole runs in Chromium under the sanitizers take their time.
inline constexpr int kWindowMs = 60000;
inline constexpr int kRunMs = 600000;

// The last chars characters of a text file (a program's log); empty when it cannot be read.
QString ReadTail(const QString& path, int chars = 3000);

class DesktopEndToEnd : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The sandbox's seed: the demo account, wide open. A test's fixture adds what it needs.
    virtual QJsonObject SandboxSeed() const;

    // Runs one of the built programs to its end; its exit code, with both outputs in *out.
    static int Run(const QString& program, const QStringList& args, const QByteArray& input, QString* out);
    // Stores the sandbox's demo account with lumiveilctl add and the level preset; its exit
    // code, with its output in *out.
    static int AddDemoAccount(const QString& preset, QString* out);

    // The desktop program on the private display, its UI driver on a socket in a private
    // folder. It runs in a session of its own so that its browser goes with it. adjust changes
    // the program's environment last (a test's proxy settings).
    bool StartProgram(QString* error, const std::function<void(QProcessEnvironment&)>& adjust = {});
    void StopProgram();

    // What the program shows and said, for a failure's message.
    QString ProgramLog();

    // "<leg>-<name>" becomes <shots>/<leg>-NN-<name>.png, in the order taken.
    QString ShotPath(const QString& name);
    // A picture of a window (its objectName or class, or the active one) for the record.
    bool Shot(const QString& name, const QString& window, QString* failure);
    bool ScreenShot(const QString& name, QString* failure);

    QString m_bin;
    QString m_logs;
    QString m_shots;
    int m_shotCount = 0;
    std::unique_ptr<LumiveilTest::TestEnvironment> m_env;
    std::unique_ptr<CXSession> m_x;
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    QProcess m_program;
    CUiClient m_ui;
};

} // namespace DesktopTest

// One driver request that must succeed; the program's log comes with a failure.
#define UI(...)                                                                                                        \
    do {                                                                                                               \
        QString failure_;                                                                                              \
        ASSERT_TRUE(m_ui.Do(QJsonObject __VA_ARGS__, &failure_, nullptr, DesktopTest::kRunMs))                         \
            << failure_.toStdString() << ProgramLog().toStdString();                                                   \
    } while (0)
#define UI_ANSWER(answer, ...)                                                                                         \
    do {                                                                                                               \
        QString failure_;                                                                                              \
        ASSERT_TRUE(m_ui.Do(QJsonObject __VA_ARGS__, &failure_, &(answer), DesktopTest::kRunMs))                       \
            << failure_.toStdString() << ProgramLog().toStdString();                                                   \
    } while (0)
#define SHOT(name, window)                                                                                             \
    do {                                                                                                               \
        QString failure_;                                                                                              \
        ASSERT_TRUE(Shot(QStringLiteral(name), QString::fromLatin1(window), &failure_)) << failure_.toStdString();     \
    } while (0)
#define SCREEN_SHOT(name)                                                                                              \
    do {                                                                                                               \
        QString failure_;                                                                                              \
        ASSERT_TRUE(ScreenShot(QStringLiteral(name), &failure_)) << failure_.toStdString();                            \
    } while (0)
