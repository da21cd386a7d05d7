/*
 * Deletes a folder tree below a given root without following a symbolic link anywhere under that
 * root. RemoveTreeBeneath checks the relative path, opens the root, and walks each intermediate
 * component with openat and O_NOFOLLOW. It then hands the last parent descriptor to RemoveEntry.
 * RemoveEntry and EmptyFolder recurse into each other: a folder is opened through its parent's
 * descriptor, its entries are listed and removed one by one, and then the folder itself goes. A
 * failure never stops the walk; it adds a message to the shared result and clears complete.
 */
#include "setup/TreeRemoval.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Setup {

namespace {

// O_NOFOLLOW makes openat fail with ELOOP on a link, and O_DIRECTORY makes it fail with ENOTDIR on
// anything that is not a folder, so neither is ever entered.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Turns an errno value into text; callers pass errno straight away, before another call can change
// it.
QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns one descriptor and closes it on destruction; copying is deleted, so a descriptor is never
// closed twice.
class CFd {
public:
    explicit CFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int get() const { return m_fd; }
    // Closes the held descriptor before taking the new one, which lets the root walk step down a
    // folder while only one descriptor stays open.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Empties the folder open at fd (adopted and closed here); path names it in messages.
void EmptyFolder(int fd, const QString& path, TreeRemovalResult* result);

// Removes the entry name of the folder open at parent, whatever it is; a folder is emptied
// first through a descriptor opened without following links.
void RemoveEntry(int parent, const QByteArray& name, const QString& path, TreeRemovalResult* result)
{
    struct stat info { };
    // With AT_SYMLINK_NOFOLLOW, fstatat reports a link as a link; an entry that is already gone
    // (ENOENT) counts as removed.
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            result->complete = false;
            result->problems << QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        }
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        const int fd = ::openat(parent, name.constData(), kOpenFolder);
        if (fd < 0) {
            // ELOOP: the folder was swapped for a link since it was looked at; it is removed
            // below as what it now is, a link.
            if (errno != ELOOP && errno != ENOTDIR) {
                result->complete = false;
                result->problems << QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
                return;
            }
        } else {
            EmptyFolder(fd, path, result);
            // The folder is emptied before rmdir; ENOENT counts as done, and ENOTDIR means the
            // entry is no longer a folder, so it falls through to a plain unlink below.
            if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
                return;
            if (errno != ENOTDIR) {
                result->complete = false;
                result->problems << QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
                return;
            }
        }
    }
    // Reached for links, files and entries that stopped being folders; without AT_REMOVEDIR,
    // unlinkat removes the name itself and never the target of a link.
    if (::unlinkat(parent, name.constData(), 0) != 0 && errno != ENOENT) {
        result->complete = false;
        result->problems << QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
    }
}

void EmptyFolder(int fd, const QString& path, TreeRemovalResult* result)
{
    // fdopendir takes the descriptor; a second one stays ours for the *at calls.
    CFd own(fd);
    const int listFd = ::dup(own.get());
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    // errno still holds the error from dup or fdopendir here; own closes the original descriptor
    // when the function returns.
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        result->complete = false;
        result->problems << QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
        return;
    }
    // All names are read and the stream is closed before anything is removed, so removals do not
    // disturb readdir, and only own stays open during the recursion.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    // The child path is built only for messages; the removal itself uses the bare name relative to
    // own.
    for (const QByteArray& name : names)
        RemoveEntry(own.get(), name, path + QLatin1Char('/') + QFile::decodeName(name), result);
}

} // namespace

TreeRemovalResult RemoveTreeBeneath(const QString& root, const QString& relative)
{
    TreeRemovalResult result;
    // SkipEmptyParts drops leading, trailing and doubled slashes, so "a//b/" gives [a, b].
    const QStringList components = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty list, ".." or "." is refused, so the target always lies strictly below root.
    if (components.isEmpty() || components.contains(QStringLiteral("..")) || components.contains(QStringLiteral("."))) {
        result.complete = false;
        result.problems << QStringLiteral("%1 is not a folder below %2").arg(relative, root);
        return result;
    }
    // The root is opened without O_NOFOLLOW; a missing root is not reported, since nothing below
    // it can exist.
    CFd parent(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) {
        if (errno != ENOENT) {
            result.complete = false;
            result.problems << QStringLiteral("%1: %2").arg(root, ErrnoText(errno));
        }
        return result;
    }
    QString path = root;
    // Every component except the last must be a real folder: for "a/b/c" the loop opens a and then
    // b, and c goes to RemoveEntry.
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        path += QLatin1Char('/') + components[i];
        const int next = ::openat(parent.get(), QFile::encodeName(components[i]).constData(), kOpenFolder);
        if (next < 0) {
            // A missing intermediate folder leaves nothing to remove, so the result stays
            // complete.
            if (errno == ENOENT)
                return result;
            result.complete = false;
            result.problems << (errno == ELOOP || errno == ENOTDIR
                    ? QStringLiteral("%1 is a link or not a folder; nothing below it was removed").arg(path)
                    : QStringLiteral("%1: %2").arg(path, ErrnoText(errno)));
            return result;
        }
        // reset closes the previous parent, so the walk never holds more than one descriptor.
        parent.reset(next);
    }
    path += QLatin1Char('/') + components.last();
    RemoveEntry(parent.get(), QFile::encodeName(components.last()), path, &result);
    return result;
}

} // namespace Setup
