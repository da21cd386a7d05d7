// Feeds arbitrary bytes to the readers of stored values: as an encrypted value (zlib stream,
// then RC4) under the SID-bound key, as a protected value under the user key (the keys
// CEncryptedRegKey and CProtectedRegKey use), and their text to the record parser, both as
// decoded and as raw UTF-16 (a protected key's plain REG_SZ value).

#include "fuzz/accounts/FuzzCryptIdentity.h"

#include "common/EncryptedValue.h"
#include "common/UserData.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void parseBoth(const QString& text)
{
    CUserData data;
    UserRecord::Parse(text, true, &data);
    UserRecord::Parse(text, false, &data);
    // A parsed record builds again into text that parses to the same fields, unless a value
    // held a line feed (which Save refuses).
    if (UserRecord::IsStorable(data.m_id) && UserRecord::IsStorable(data.m_userName)
        && UserRecord::IsStorable(data.m_email) && UserRecord::IsStorable(data.m_password)
        && UserRecord::IsStorable(data.m_orgName)) {
        CUserData again;
        UserRecord::Parse(UserRecord::Build(data, true), true, &again);
        if (again.m_id != data.m_id || again.m_userName != data.m_userName || again.m_email != data.m_email
            || again.m_password != data.m_password || again.m_orgName != data.m_orgName)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSidGlobalCryptKey& key = FuzzSidKey();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QString text;
    if (EncryptedValue::Decode(key, bytes, &text)) {
        parseBoth(text);
        // What decodes must encode back to a stream that decodes to the same text.
        QByteArray stored;
        if (EncryptedValue::Encode(key, text, &stored) && stored.size() <= EncryptedValue::kMaxStoredBytes) {
            QString again;
            if (!EncryptedValue::Decode(key, stored, &again) || again != text)
                __builtin_trap();
        }
    }

    // A protected value is read into a buffer of whole characters; what decrypts to a text
    // with its terminator is a record (the check-in record is one).
    const qsizetype chars = static_cast<qsizetype>(size / 2);
    std::vector<char16_t> buffer(static_cast<std::size_t>(chars) + 1, u'\0');
    std::memcpy(buffer.data(), data, static_cast<std::size_t>(chars) * 2);
    if (EncryptedValue::DecodeProtectedInPlace(FuzzUserKey(), buffer.data(), chars * 2))
        parseBoth(QString(reinterpret_cast<const QChar*>(buffer.data()), chars - 1));

    parseBoth(QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
