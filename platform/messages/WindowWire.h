#pragma once

// The one declaration of what crosses between processes when a message is sent to a window
// class: socket naming, the request and reply frames, and who may connect. Sender and
// receiver both compile this file, so they agree by construction.
//
// One connection carries one request and one reply:
//   request: u32 magic, u16 version, u16 name length (bytes), u64 wParam, i64 lParam,
//            then the registered message's name in UTF-8 (1..255 bytes)
//   reply:   u32 magic, u32 status, i64 the window procedure's result
// All integers little-endian. Anything else makes the receiver hang up.

#include "platform/messages/Types.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Platform::WindowWire {

inline constexpr quint32 kRequestMagic = 0x574D564C; // "LVMW"
inline constexpr quint32 kReplyMagic = 0x524D564C; // "LVMR"
inline constexpr quint16 kVersion = 1;
inline constexpr int kMaxNameBytes = 255;
inline constexpr int kRequestHeaderBytes = 24;
inline constexpr int kMaxRequestBytes = kRequestHeaderBytes + kMaxNameBytes;
inline constexpr int kReplyBytes = 16;

// Folder below a user's runtime folder that holds the sockets of that user's windows.
inline constexpr char kFolderName[] = "vantorel-windows";
inline constexpr char kSocketSuffix[] = ".sock";

enum class Status : quint32 {
    Answered = 0, // the window procedure ran; result is its answer
    NoWindow = 1, // the window has gone
    Hung = 2, // the window's thread is hung; nothing was delivered
};

struct Request {
    QString messageName;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct Reply {
    Status status = Status::Answered;
    LRESULT result = 0;
};

enum class Parse { Complete, NeedMore, Invalid };

// Empty when the name cannot be sent (empty or longer than kMaxNameBytes in UTF-8).
QByteArray EncodeRequest(const Request& request);
// Complete when buffer holds exactly one whole request; NeedMore while it is a prefix of one.
Parse DecodeRequest(const QByteArray& buffer, Request* request);
QByteArray EncodeReply(const Reply& reply);
bool DecodeReply(const QByteArray& buffer, Reply* reply);

// Class names match without regard to case. The stem is the lower-cased name with every
// byte outside [a-z0-9_-] written as %XX (long names are hashed), so it is a safe file name.
QString ClassStem(const QString& className);
// "<stem>.<pid>.<serial>.sock"
QString SocketFileName(const QString& className, qint64 pid, quint64 serial);
bool IsSocketOfClass(const QString& fileName, const QString& className);

// The receiver takes requests from its own user and from root, from nobody else.
bool PeerAllowed(uid_t peer, uid_t self);

} // namespace Platform::WindowWire
