#pragma once

// Deleting the product's folders without ever following a symbolic link. The removal runs as
// root over folders that users can write to; a link placed there (to /etc, to another user's
// home) must be removed as a link, never used as a way in. Every folder is opened relative to
// its parent's descriptor with O_NOFOLLOW, so a link swapped in after a check is refused by
// the open itself instead of being followed.

#include <QString>
#include <QStringList>

namespace Setup {

struct TreeRemovalResult {
    bool complete = true; // nothing that was to be removed is left
    QStringList problems; // one sentence for each thing that could not be removed
};

// Removes root/relative and everything below it. root is trusted and opened as it stands;
// every component of relative is walked without following links: when one of them is a link
// or not a folder, nothing is removed there and the result says so. The last component, when
// it is a link or a file, is removed itself. A missing folder is not a problem.
TreeRemovalResult RemoveTreeBeneath(const QString& root, const QString& relative);

} // namespace Setup
