/*
 * Checks the encoding behind the cross-process calls: requests and replies must survive a round
 * trip, incomplete input must ask for more and malformed input must be refused. It also covers the
 * names of socket files, the file-name stem made from a class name and the rule for which user may
 * call whom. The layout is only touched through named constants and the field offsets the tests
 * patch: magic in bytes 0 to 3, version from byte 4, name length as a little-endian 16-bit value
 * at byte 6.
 */
#include "platform/messages/WindowWire.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace Platform;
using namespace Platform::WindowWire;

TEST(WindowWire, RequestRoundTripsAndEveryPrefixAsksForMore)
{
    // The wParam value fills all 64 bits and lParam is negative, so a truncated or sign-mangled
    // field would show.
    const Request sent { QStringLiteral("F757128AF4318B487EAEA09920393A6B"), WPARAM(0x1122334455667788ull),
        LPARAM(-5) };
    const QByteArray bytes = EncodeRequest(sent);
    // The name is 32 ASCII characters, so it takes 32 bytes after the fixed header.
    ASSERT_EQ(bytes.size(), kRequestHeaderBytes + 32);
    // Every proper prefix, the empty one included, must give NeedMore, never Invalid or Complete.
    for (int size = 0; size < bytes.size(); ++size) {
        Request partial;
        EXPECT_EQ(DecodeRequest(bytes.left(size), &partial), Parse::NeedMore) << size;
    }
    Request received;
    ASSERT_EQ(DecodeRequest(bytes, &received), Parse::Complete);
    EXPECT_EQ(received.messageName, sent.messageName);
    EXPECT_EQ(received.wParam, sent.wParam);
    EXPECT_EQ(received.lParam, sent.lParam);
}

TEST(WindowWire, NonsenseRequestsAreInvalid)
{
    const QByteArray good = EncodeRequest({ QStringLiteral("UM_THREADEXIT"), 1, 2 });
    // Builds a valid request with some bytes overwritten at the given offset.
    const auto patched = [&](int offset, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    // Keeps only the header of a valid request, writes a new name length at byte 6 and appends the
    // given name bytes.
    const auto withLength = [&](quint16 length, const QByteArray& name) {
        QByteArray copy = good.left(kRequestHeaderBytes);
        qToLittleEndian<quint16>(length, copy.data() + 6);
        return copy + name;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "wrong magic", patched(0, "XXXX") },
        { "wrong magic, first byte only", QByteArray("X") + QByteArray(3, '\0') },
        { "unknown version", patched(4, QByteArray("\x02\x00", 2)) },
        { "zero-length name", withLength(0, {}) },
        { "name longer than allowed", withLength(kMaxNameBytes + 1, QByteArray(kMaxNameBytes + 1, 'a')) },
        { "bytes after the request", good + "x" },
        { "invalid UTF-8 in the name", withLength(2, QByteArray("\xC3\x28", 2)) },
        { "NUL in the name", withLength(2, QByteArray("a\0", 2)) },
    };
    for (const auto& c : cases) {
        Request request;
        EXPECT_EQ(DecodeRequest(c.bytes, &request), Parse::Invalid) << c.what;
    }
}

TEST(WindowWire, UnsendableNamesGiveNoRequest)
{
    EXPECT_TRUE(EncodeRequest({ QString(), 0, 0 }).isEmpty());
    // The name limit is counted in bytes; a name of exactly kMaxNameBytes ASCII characters is
    // still sent, one more is not.
    EXPECT_TRUE(EncodeRequest({ QString(kMaxNameBytes + 1, QLatin1Char('a')), 0, 0 }).isEmpty());
    EXPECT_FALSE(EncodeRequest({ QString(kMaxNameBytes, QLatin1Char('a')), 0, 0 }).isEmpty());
}

TEST(WindowWire, RepliesRoundTripAndBadOnesAreRefused)
{
    for (const Status status : { Status::Answered, Status::NoWindow, Status::Hung }) {
        Reply reply;
        ASSERT_TRUE(DecodeReply(EncodeReply({ status, -1234 }), &reply));
        EXPECT_EQ(reply.status, status);
        EXPECT_EQ(reply.result, -1234);
    }
    Reply reply;
    QByteArray badStatus = EncodeReply({ Status::Answered, 0 });
    // Writes an unknown status value at byte 4; the three known statuses all round-trip above.
    qToLittleEndian<quint32>(3, badStatus.data() + 4);
    EXPECT_FALSE(DecodeReply(badStatus, &reply));
    EXPECT_FALSE(DecodeReply(EncodeReply({ Status::Answered, 0 }).left(kReplyBytes - 1), &reply));
    // The start of a request, cut to the size of a reply, must not be taken for a reply.
    EXPECT_FALSE(DecodeReply(EncodeRequest({ QStringLiteral("x"), 0, 0 }).left(kReplyBytes), &reply));
}

TEST(WindowWire, SocketNamesMatchTheClassWithoutRegardToCase)
{
    const QString file = SocketFileName(QStringLiteral("LumiveilTray"), 4242, 7);
    // The class is lower-cased, then followed by process id, serial number and ".sock".
    EXPECT_EQ(file, QStringLiteral("lumiveiltray.4242.7.sock"));
    const struct {
        const char* className;
        bool matches;
    } cases[] = {
        { "LumiveilTray", true },
        { "LUMIVEILTRAY", true },
        { "lumiveiltray", true },
        { "Lumiveil", false },
        { "LumiveilTray2", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSocketOfClass(file, QString::fromLatin1(c.className)), c.matches) << c.className;
    // A process id that is not a number, or an extra field, makes the name belong to no class.
    EXPECT_FALSE(IsSocketOfClass(QStringLiteral("lumiveiltray.x.7.sock"), QStringLiteral("LumiveilTray")));
    EXPECT_FALSE(IsSocketOfClass(QStringLiteral("lumiveiltray.1.2.3.sock"), QStringLiteral("LumiveilTray")));
}

TEST(WindowWire, ClassStemsAreSafeFileNames)
{
    // Covers folder escapes, slashes, dots that would clash with the field separators, non-ASCII
    // text and a 200-character name.
    for (const QString& name : { QStringLiteral("../../etc/x"), QStringLiteral("a/b"), QStringLiteral("tray.1.2"),
             QStringLiteral("Ünïcode Tray"), QString(200, QLatin1Char('z')) }) {
        const QString stem = ClassStem(name);
        EXPECT_FALSE(stem.contains(QLatin1Char('/'))) << stem.toStdString();
        EXPECT_FALSE(stem.contains(QLatin1Char('.'))) << stem.toStdString();
        EXPECT_LE(stem.size(), 40) << stem.toStdString();
        EXPECT_EQ(ClassStem(name.toUpper()), stem) << "case must not matter";
        EXPECT_TRUE(IsSocketOfClass(SocketFileName(name, 1, 1), name));
    }
    // Escaping must not let a name that contains a slash match a name that already spells out its
    // escape.
    EXPECT_NE(ClassStem(QStringLiteral("a/b")), ClassStem(QStringLiteral("a%2Fb")));
}

TEST(WindowWire, PeersOfTheSameUserOrRootOnly)
{
    const struct {
        uid_t peer;
        uid_t self;
        bool allowed;
    } cases[] = {
        { 1000, 1000, true },
        { 0, 1000, true },
        { 1001, 1000, false },
        { 65534, 1000, false },
        { 0, 0, true },
        { 1000, 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerAllowed(c.peer, c.self), c.allowed) << c.peer << " -> " << c.self;
}
