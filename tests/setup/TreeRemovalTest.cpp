/*
 * Checks RemoveTreeBeneath, which deletes a folder given relative to a base folder and reports
 * whether it finished, along with a list of problems. Each test builds a home with the product
 * data under .local/share/Lumiveil and an outside folder beside it, then places links to outside
 * in different spots. Links inside the tree are removed as links, and a link on the path down to
 * the tree stops the removal. Relative paths that are empty, absolute or use . or .. are refused.
 */
#include "setup/TreeRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A user's folder with the product's data in it, and beside it, "outside", what the removal
// must never touch. Links inside the data point outside.
class TreeRemovalTest : public testing::Test {
protected:
    // QTemporaryDir deletes all of this when the fixture ends.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_outside = m_dir.filePath(QStringLiteral("outside"));
        MakeFile(m_outside + QStringLiteral("/keep.txt"));
        MakeFile(m_outside + QStringLiteral("/inner/keep.txt"));
        MakeFile(Data(QStringLiteral("Reports/report 1.html")));
        MakeFile(Data(QStringLiteral("Reports/deep/a/b/c.txt")));
        MakeFile(Data(QStringLiteral(".hidden")));
    }

    // With no argument it returns the data folder itself.
    QString Data(const QString& relative = {}) const
    {
        const QString data = m_home + QStringLiteral("/.local/share/Lumiveil");
        return relative.isEmpty() ? data : data + QLatin1Char('/') + relative;
    }

    static void MakeFile(const QString& path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    static void Link(const QString& target, const QString& link)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    }

    void ExpectOutsideUntouched() const
    {
        EXPECT_TRUE(QFile::exists(m_outside + QStringLiteral("/keep.txt")));
        EXPECT_TRUE(QFile::exists(m_outside + QStringLiteral("/inner/keep.txt")));
    }

    // QFileInfo::exists follows links and is false for a dangling one, so isSymLink is checked
    // too. A leftover link then counts as existing.
    static bool Exists(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_outside;
};

TEST_F(TreeRemovalTest, RemovesTheWholeTreeAndLinksAsLinks)
{
    // Links to a folder, to a file, to a nested folder and to a missing target. None of their
    // targets may be touched.
    Link(m_outside, Data(QStringLiteral("to-outside")));
    Link(m_outside + QStringLiteral("/keep.txt"), Data(QStringLiteral("Reports/to-file")));
    Link(m_outside + QStringLiteral("/inner"), Data(QStringLiteral("Reports/deep/to-inner")));
    Link(QStringLiteral("/nonexistent/target"), Data(QStringLiteral("dangling")));

    const Setup::TreeRemovalResult result = Setup::RemoveTreeBeneath(m_home, QStringLiteral(".local/share/Lumiveil"));

    EXPECT_TRUE(result.complete) << result.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Exists(Data()));
    // Only the named folder goes; its parent stays.
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("/.local/share")));
    ExpectOutsideUntouched();
}

TEST_F(TreeRemovalTest, TheDataFolderItselfALinkIsRemovedAsALink)
{
    QDir(Data()).removeRecursively();
    // The data folder itself is a link to outside. The link goes, and outside keeps its files.
    Link(m_outside, Data());

    const Setup::TreeRemovalResult result = Setup::RemoveTreeBeneath(m_home, QStringLiteral(".local/share/Lumiveil"));

    EXPECT_TRUE(result.complete);
    EXPECT_FALSE(Exists(Data()));
    ExpectOutsideUntouched();
}

TEST_F(TreeRemovalTest, ALinkOnTheWayDownIsNotFollowed)
{
    // ~/.local/share is a link to a folder outside that holds a "Lumiveil" of its own.
    QDir(m_home + QStringLiteral("/.local/share")).removeRecursively();
    MakeFile(m_outside + QStringLiteral("/Lumiveil/keep.txt"));
    // The removal must stop with exactly one problem naming the link, and the outside Lumiveil
    // folder keeps its file.
    Link(m_outside, m_home + QStringLiteral("/.local/share"));

    const Setup::TreeRemovalResult result = Setup::RemoveTreeBeneath(m_home, QStringLiteral(".local/share/Lumiveil"));

    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.problems.size(), 1);
    EXPECT_TRUE(result.problems.first().contains(QStringLiteral("is a link"))) << result.problems.first().toStdString();
    EXPECT_TRUE(QFile::exists(m_outside + QStringLiteral("/Lumiveil/keep.txt")));
    ExpectOutsideUntouched();
}

TEST_F(TreeRemovalTest, NothingThereIsNotAProblemAndBadPathsAreRefused)
{
    // A missing folder and a missing base folder both count as complete.
    EXPECT_TRUE(Setup::RemoveTreeBeneath(m_home, QStringLiteral(".config/Lumiveil")).complete);
    EXPECT_TRUE(Setup::RemoveTreeBeneath(m_dir.filePath(QStringLiteral("nobody")), QStringLiteral("x")).complete);
    // Each of these relative paths is refused with complete false, and afterwards the data and
    // outside files are still checked to be in place.
    for (const char* relative : { "", "/", "../outside", ".local/../../outside", "./x" }) {
        const Setup::TreeRemovalResult result = Setup::RemoveTreeBeneath(m_home, QString::fromUtf8(relative));
        EXPECT_FALSE(result.complete) << relative;
    }
    ExpectOutsideUntouched();
    EXPECT_TRUE(QFileInfo::exists(Data(QStringLiteral(".hidden"))));
}

} // namespace
