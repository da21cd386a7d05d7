#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace LumiveilTest {

// Points every root the product reads (system registry root, XDG folders, runtime folder)
// at a private temporary folder for the lifetime of the object, and restores the previous
// environment afterwards. Tests create one per case so that no state leaks between them.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const { return m_dir.path(); }
    QString systemRoot() const;
    QString runtimeDir() const;

    // Folder that holds the built programs (set by CTest; falls back to the test's own folder).
    static QString buildBinDir();

private:
    QTemporaryDir m_dir;
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

} // namespace LumiveilTest
