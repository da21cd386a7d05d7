#pragma once

// The string-table texts the run controller shows or sends, with the product's names filled
// in. "[ORGNAME]" is replaced by the caller.

#include <QString>

namespace App::Strings {

// 152: an interactive run failed.
QString ScanFailed(const QString& network);
// 158 (applied) or 160 (saved, applied within a few minutes), formatted with the user name
// and the network.
QString Completion(bool deferred, const QString& userName, const QString& network);
// 170 and 173: the mail subjects.
QString ViolationReportSubject();
QString LoginFailedSubject();

// A job of a network this version cannot log into yet: it fails without running.
QString NoLoginFor(const QString& network);
// The site's session belongs to another account than the job's.
QString WrongAccount(const QString& network, const QString& expectedId, const QString& loggedInId);
// Another run holds the run lock (holder: "process 1234 (lumiveilctl)").
QString RunInProgress(const QString& holder);

} // namespace App::Strings
