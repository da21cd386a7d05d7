/*
 * Downloads one file with libcurl, after checking that the address is https, or plain http only to
 * a loopback host. The body goes through Transfer into the path plus .part, and progress and stop
 * requests flow through the hooks on each progress callback. Only a transfer that ends with curl
 * success, no write failure and HTTP 200 is renamed onto the path. Anything else removes the
 * partial file and reports why through error.
 */
#include "service/PackageDownload.h"

#include "common/ErrorText.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace Service {

namespace {

struct Transfer {
    QFile* file = nullptr;
    const DownloadHooks* hooks = nullptr;
    bool writeFailed = false;

    // Returning 0 instead of the byte count makes curl end the transfer with a write error;
    // writeFailed lets DownloadFile report that as a write failure rather than a network one.
    static size_t OnData(char* data, size_t size, size_t count, void* user)
    {
        auto* transfer = static_cast<Transfer*>(user);
        const qint64 bytes = qint64(size * count);
        if (transfer->file->write(data, bytes) != bytes) {
            transfer->writeFailed = true;
            return 0;
        }
        return size_t(bytes);
    }

    // A nonzero return aborts the transfer, which curl reports as CURLE_ABORTED_BY_CALLBACK; total
    // is 0 while the size is unknown.
    static int OnProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
    {
        auto* transfer = static_cast<Transfer*>(user);
        if (transfer->hooks->progress)
            transfer->hooks->progress(qint64(received), qint64(total));
        return transfer->hooks->stopRequested && transfer->hooks->stopRequested() ? 1 : 0;
    }
};

} // namespace

bool IsAcceptedDownloadUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // An address without a host fails, as does any scheme other than https and http.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = parsed.host().toLower();
    static const QRegularExpression loopbackV4(QStringLiteral("^127(\\.\\d{1,3}){3}$"));
    return host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))
        || host == QLatin1String("::1") || loopbackV4.match(host).hasMatch();
}

bool DownloadFile(const QString& url, const QString& path, const DownloadHooks& hooks, QString* error, long* httpStatus)
{
    // The status starts at 0, so failures before the transfer never look like a 404 or 410 to the
    // caller.
    if (httpStatus)
        *httpStatus = 0;
    if (!IsAcceptedDownloadUrl(url))
        return Common::Fail(error, QStringLiteral("%1 is not an https address (or http on this machine)").arg(url));
    // Writing into .part keeps an incomplete download from ever standing at the path.
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Common::Fail(error, QStringLiteral("cannot write %1: %2").arg(partial, file.errorString()));
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) {
        file.remove();
        return Common::Fail(error, QStringLiteral("the download could not be set up"));
    }
    Transfer transfer { &file, &hooks };
    const QByteArray address = url.toUtf8();
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    // Both the first request and every redirect are limited to http and https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    // NOSIGNAL keeps curl from using signals for its timeouts, since it runs on a worker thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "LumiveilService");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is ended (and tried again by the job).
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Progress callbacks are off by default in curl; this turns them on so OnProgress runs.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    // With no response the code stays 0, which the status check below reports as a failure.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (httpStatus)
        *httpStatus = status;
    const bool flushed = file.flush();
    file.close();
    QString failure;
    // The checks run in order: a stop outranks a write failure, which outranks a curl error, which
    // outranks a non-200 status. A complete 404 body gives CURLE_OK and so the HTTP 404 message.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        failure = QStringLiteral("the download of %1 was stopped").arg(url);
    else if (transfer.writeFailed || !flushed)
        failure = QStringLiteral("cannot write %1: %2").arg(partial, file.errorString());
    else if (code != CURLE_OK)
        failure = QStringLiteral("the download of %1 failed: %2").arg(url, QString::fromUtf8(curl_easy_strerror(code)));
    else if (status != 200)
        failure = QStringLiteral("the download of %1 was answered with HTTP %2").arg(url).arg(status);
    if (failure.isEmpty()) {
        // The old file is removed first because QFile::rename does not overwrite an existing
        // target.
        QFile::remove(path);
        if (QFile::rename(partial, path))
            return true;
        failure = QStringLiteral("cannot move the download into %1").arg(path);
    }
    QFile::remove(partial);
    return Common::Fail(error, failure);
}

} // namespace Service
