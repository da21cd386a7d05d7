#pragma once

// What the progress window says: the run's text chosen by phase and kind of run, and the
// promotional texts it rotates through while the run goes on.

#include <QList>
#include <QPixmap>
#include <QString>

namespace Desktop {

// The kind of run the window shows, as the run controller knows it.
struct ProgressRunMode {
    // The front job of the queue is a scheduled or "Scan Now" job.
    bool unattended = false;
    // The front job is a follow-up update of an interactive session.
    bool followUp = false;
    // 1 review, 0 update.
    bool review = true;
};

// The window's text: during the login phase "Logging into [ORGNAME] as %s..."; otherwise, for
// a run that is not unattended or is a follow-up, "Reviewing ..." or "Updating ..." by mode;
// else "Performing scheduled scan for %s...". %s is userName, or email when userName is empty;
// "[ORGNAME]" is network. Brand placeholders are filled in.
QString ProgressText(bool loginPhase, const ProgressRunMode& mode, const QString& network, const QString& userName,
    const QString& email);

// Whether the window opens normally: only the login phase of a run that is not unattended. The
// settings phase and unattended jobs open it minimised.
bool ShowsNormally(bool loginPhase, const ProgressRunMode& mode);

// One promotional text: the text, an optional second line, and its picture.
struct PromoText {
    QString text;
    QString detail;
    QPixmap picture;
};
// The three promotional texts, in the order they are shown, with placeholders filled in.
QList<PromoText> PromoTexts(const QString& network);

} // namespace Desktop
