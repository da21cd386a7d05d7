#pragma once

// A machine made up inside a temporary folder for the removal: an install folder, users'
// homes with the product's files, the system's desktop entries, and beside them, "outside",
// files the removal must never touch, with links that point there from everywhere the removal
// deletes. The registry is the test environment's.

#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>

namespace SetupTest {

class FakeInstallTree {
public:
    // Makes the tree and records the install folder as InstallPath (and as the uninstall
    // entry's InstallLocation). While it lives, HOME and the runtime roots that root searches
    // for windows (LUMIVEIL_RUNTIME_ROOTS) point into it too, so that nothing of the real
    // machine is reached.
    explicit FakeInstallTree(const LumiveilTest::TestEnvironment& environment);
    ~FakeInstallTree();
    FakeInstallTree(const FakeInstallTree&) = delete;
    FakeInstallTree& operator=(const FakeInstallTree&) = delete;

    QString Root() const { return m_root; }
    QString InstallFolder() const { return m_root + QStringLiteral("/opt/Lumiveil"); }
    QString Outside() const { return m_root + QStringLiteral("/outside"); }
    QStringList Homes() const { return { m_root + QStringLiteral("/home/ann"), m_root + QStringLiteral("/home/bob") }; }
    QString SystemData() const { return m_root + QStringLiteral("/usr/share"); }
    QString SystemConfig() const { return m_root + QStringLiteral("/etc/xdg"); }
    // A passwd-format file listing the homes (and one account without a home).
    QString PasswdFile() const { return m_root + QStringLiteral("/passwd"); }

    // What the product left, relative to Root(): every one must be gone after the removal.
    QStringList ProductFiles() const;
    // What belongs to others, relative to Root(): every one must still be there.
    QStringList OtherFiles() const;

    // Writes a small shell script under name into the install folder that appends its
    // arguments to the file record.
    void AddRecordingProgram(const QString& name, const QString& record) const;

    static void MakeFile(const QString& path, const QByteArray& content = "x");
    static void MakeLink(const QString& target, const QString& link);
    static bool Exists(const QString& path);

private:
    QString m_root;
    QByteArray m_savedHome;
    QByteArray m_savedRuntimeRoots;
    bool m_hadRuntimeRoots = false;
};

} // namespace SetupTest
