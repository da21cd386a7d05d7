// Arbitrary bytes as the stream a browser host sends the keeper: split into NUL-terminated
// frames as the keeper's reader does, each frame read as a DevTools command and judged
// against a host that holds one tab, one session and one window (the ids the seed corpus
// uses). A refusal must be a reply the host can read, under the command's own id.

#include "browserhost/CdpConnection.h"
#include "browserhost/KeeperProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace BrowserHost;

const HostHoldings& holdings()
{
    static const HostHoldings held { { QStringLiteral("T1") }, { QStringLiteral("S1") }, { 1 } };
    return held;
}

void judge(const QByteArray& frame)
{
    HostCommand command;
    if (!ReadHostCommand(frame, &command))
        return;
    const QString refusal = RefusalReason(command, holdings());
    if (refusal.isEmpty())
        return;
    QByteArray reply = RefusalFrame(command.id, refusal);
    if (!reply.endsWith('\0'))
        std::abort();
    reply.chop(1);
    const QJsonObject read = QJsonDocument::fromJson(reply).object();
    if (read.value(QLatin1String("id")) != command.id || !read.value(QLatin1String("error")).isObject())
        std::abort(); // the host could not match the refusal to its command
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMessageSplitter input;
    // The stream arrives in two reads, split where the first byte says.
    const std::size_t cut = size ? std::size_t(data[0]) % (size + 1) : 0;
    QByteArray frame;
    input.append(reinterpret_cast<const char*>(data), qsizetype(cut));
    while (input.next(&frame))
        judge(frame);
    input.append(reinterpret_cast<const char*>(data) + cut, qsizetype(size - cut));
    while (input.next(&frame))
        judge(frame);
    return 0;
}
