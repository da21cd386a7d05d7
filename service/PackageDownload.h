#pragma once

// Downloading an update package (and its signature) into a local file with libcurl. Only
// https addresses, or http on this machine's loopback (the sandbox), are fetched; redirects
// between http and https are followed. What is fetched is not trusted: the package is checked
// against its signature afterwards.

#include <QString>

#include <functional>

namespace Service {

struct DownloadHooks {
    // Every progress report of the transfer (bytes so far, total or 0 when unknown).
    std::function<void(qint64 received, qint64 total)> progress;
    // Asked during the transfer; true ends it at once as failed.
    std::function<bool()> stopRequested;
};

// Whether url may be fetched at all: https, or http to a loopback host.
bool IsAcceptedDownloadUrl(const QString& url);

// Downloads url into path (written beside it and renamed when complete, so path never holds
// half a file). False with a sentence on any failure (refused address, network, an HTTP
// status other than 200, stopped, the file not writable). *httpStatus (when given) is the
// server's last answer, 0 when there was none.
bool DownloadFile(const QString& url, const QString& path, const DownloadHooks& hooks, QString* error = nullptr,
    long* httpStatus = nullptr);

} // namespace Service
