/*
 * Checks the folder functions of Platform against a fresh test environment per case. The data,
 * report and log folders are made on first request with mode 0700, along with any missing parents,
 * while folders that already exist keep their mode, and a folder that cannot be made yields an
 * empty string. The runtime folder follows XDG_RUNTIME_DIR or else falls back to a per-uid folder
 * under TMPDIR, which is refused when others can enter it or when it is a link. ScopedEnv changes
 * one environment variable for a scope and restores it afterwards, so no case leaks settings into
 * the next.
 */
#include "platform/paths/Paths.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or clears one variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : m_name(name)
    {
        // std::getenv returns a pointer that the setenv below may invalidate, so the old value is
        // copied into a std::string first.
        if (const char* old = std::getenv(name))
            m_old = old;
        // An empty optional unsets the variable; it does not set it to an empty string.
        if (value)
            ::setenv(name, value->toLocal8Bit().constData(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back exactly the state found at construction: the old text if there was one, otherwise
    // no variable at all.
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Returns the permission bits including setuid, setgid and sticky (mask 07777). It returns ~0u
// when stat fails, so a missing path never equals an expected mode such as 0700.
unsigned modeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return ~0u;
    return st.st_mode & 07777;
}

// One row per folder function: a label for the trace, the function to call, and the path it must
// return relative to env.root().
struct FolderCase {
    const char* name;
    std::function<QString()> get;
    // Expected path below the test root.
    const char* below;
};

TEST(Paths, FoldersAreCreatedOnDemandWithPrivateMode)
{
    const FolderCase cases[] = {
        { "VantorelData", Platform::VantorelDataFolder, "data/Vantorel" },
        { "Data", Platform::DataFolder, "data/Vantorel/Lumiveil" },
        { "Reports", Platform::ReportsFolder, "data/Vantorel/Lumiveil/Reports" },
        { "CsvLog", Platform::CsvLogFolder, "state/LumiveilLog" },
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each row, so the ASSERT_FALSE below can prove the folder is absent
        // before the first call.
        LumiveilTest::TestEnvironment env;
        const QString expected = env.root() + QLatin1Char('/') + QLatin1String(c.below);
        ASSERT_FALSE(QFileInfo::exists(expected));

        const QString path = c.get();

        EXPECT_EQ(path, expected);
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(modeOf(path), 0700u);
        // Asking again finds the existing folder.
        EXPECT_EQ(c.get(), expected);
    }
}

TEST(Paths, MissingParentsAreCreatedPrivate)
{
    LumiveilTest::TestEnvironment env;
    // None of deep, deep/er or share exists yet, so ReportsFolder must create all of them along
    // with its own folders.
    const QString root = env.root() + QStringLiteral("/deep/er/share");
    ScopedEnv data("XDG_DATA_HOME", root);

    EXPECT_EQ(Platform::ReportsFolder(), root + QStringLiteral("/Vantorel/Lumiveil/Reports"));
    // Every ancestor it created, not only the final folder, must end up with mode 0700.
    for (const QString& folder : { env.root() + QStringLiteral("/deep"), env.root() + QStringLiteral("/deep/er"), root,
             root + QStringLiteral("/Vantorel"), root + QStringLiteral("/Vantorel/Lumiveil") })
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
}

TEST(Paths, ExistingFolderModeIsLeftAlone)
{
    LumiveilTest::TestEnvironment env;
    const QString maker = env.root() + QStringLiteral("/data/Vantorel");
    ASSERT_TRUE(QDir().mkpath(maker));
    // 0750 differs from the 0700 a new folder gets, so finding 0750 afterwards shows that the
    // existing folder was not chmodded.
    ASSERT_EQ(::chmod(QFile::encodeName(maker).constData(), 0750), 0);

    EXPECT_EQ(Platform::VantorelDataFolder(), maker);
    EXPECT_EQ(modeOf(maker), 0750u);
}

TEST(Paths, DefaultsBelowHomeWhenXdgUnsetOrRelative)
{
    LumiveilTest::TestEnvironment env;
    const QString home = env.root() + QStringLiteral("/home");
    ScopedEnv homeVar("HOME", home);
    // An unset XDG_DATA_HOME and a relative XDG_STATE_HOME both lead to the HOME defaults,
    // .local/share and .local/state.
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    // The XDG rules ignore a relative value.
    ScopedEnv state("XDG_STATE_HOME", QStringLiteral("relative/state"));

    EXPECT_EQ(Platform::DataFolder(), home + QStringLiteral("/.local/share/Vantorel/Lumiveil"));
    EXPECT_EQ(Platform::CsvLogFolder(), home + QStringLiteral("/.local/state/LumiveilLog"));
}

TEST(Paths, EmptyWhenFolderCannotBeCreated)
{
    LumiveilTest::TestEnvironment env;
    // A file where a parent folder should be.
    const QString blocker = env.root() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Folders would have to be made inside a regular file, so every mkdir fails. The data home is
    // below the file, and the state home is the file itself.
    ScopedEnv data("XDG_DATA_HOME", blocker + QStringLiteral("/share"));
    ScopedEnv state("XDG_STATE_HOME", blocker);

    EXPECT_TRUE(Platform::VantorelDataFolder().isEmpty());
    EXPECT_TRUE(Platform::DataFolder().isEmpty());
    EXPECT_TRUE(Platform::ReportsFolder().isEmpty());
    EXPECT_TRUE(Platform::CsvLogFolder().isEmpty());
}

TEST(Paths, RuntimeFolderFollowsXdgRuntimeDir)
{
    LumiveilTest::TestEnvironment env;
    EXPECT_EQ(Platform::RuntimeFolder(), env.runtimeDir());

    const QString moved = env.root() + QStringLiteral("/other-run");
    ScopedEnv runtime("XDG_RUNTIME_DIR", moved);
    EXPECT_EQ(Platform::RuntimeFolder(), moved);
    // moved does not exist beforehand, so RuntimeFolder creates it, with mode 0700.
    EXPECT_EQ(modeOf(moved), 0700u);
}

TEST(Paths, RuntimeFallbackIsPrivateToUser)
{
    LumiveilTest::TestEnvironment env;
    const QString tmp = env.root() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    ScopedEnv tmpdir("TMPDIR", tmp);
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);

    // The fallback name ends in the numeric uid, e.g. lumiveil-runtime-1000 for uid 1000.
    const QString expected = tmp + QStringLiteral("/lumiveil-runtime-%1").arg(::getuid());
    EXPECT_EQ(Platform::RuntimeFolder(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // A fallback folder that others can enter (planted before us) is refused.
    ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0777), 0);
    // Once the folder is opened up to 0777, the same call that created it now refuses it and
    // returns empty.
    EXPECT_TRUE(Platform::RuntimeFolder().isEmpty());

    // So is a symbolic link in its place.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    // The link points at a real folder owned by the user, yet it is still refused.
    ASSERT_TRUE(QFile::link(env.root(), expected));
    EXPECT_TRUE(Platform::RuntimeFolder().isEmpty());
}

TEST(Paths, InstallFolderIsProgramFolderUnlessOverridden)
{
    LumiveilTest::TestEnvironment env;
    {
        // An inner scope, so the variable is unset only for these checks and the override below
        // starts clean.
        ScopedEnv install("LUMIVEIL_INSTALL_DIR", std::nullopt);
        const QString program = Platform::ExecutablePath();
        ASSERT_FALSE(program.isEmpty());
        EXPECT_TRUE(QFileInfo(program).isFile());
        EXPECT_EQ(QFileInfo(program).fileName(), QStringLiteral("test_platform_paths"));
        EXPECT_EQ(Platform::InstallFolder(), QFileInfo(program).absolutePath());
    }
    // The trailing slash is dropped: .../opt/lumiveil/ comes back as .../opt/lumiveil.
    ScopedEnv install("LUMIVEIL_INSTALL_DIR", env.root() + QStringLiteral("/opt/lumiveil/"));
    EXPECT_EQ(Platform::InstallFolder(), env.root() + QStringLiteral("/opt/lumiveil"));
}

// Defined in the test program itself, so its address lies in the executable's own image rather
// than in a shared library.
int localFunction()
{
    return 42;
}

TEST(Paths, ModulePathOfFindsProgramAndLibraries)
{
    EXPECT_EQ(Platform::ModulePathOf(reinterpret_cast<const void*>(&localFunction)), Platform::ExecutablePath());
    // A function of the C library lives in a shared library, not in the program.
    const QString libc = Platform::ModulePathOf(reinterpret_cast<const void*>(&::getuid));
    EXPECT_TRUE(QFileInfo(libc).fileName().startsWith(QStringLiteral("libc"))) << libc.toStdString();
    // A null address belongs to no module and gives an empty path.
    EXPECT_TRUE(Platform::ModulePathOf(nullptr).isEmpty());
}

} // namespace
