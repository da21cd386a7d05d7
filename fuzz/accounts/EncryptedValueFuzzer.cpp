// Feeds arbitrary bytes to the readers of stored values: as an encrypted value (zlib stream,
// then RC4) under a fixed key, as a protected value, and their text to the record parser,
// both as decoded and as raw UTF-16.

#include "common/CryptKey.h"
#include "common/EncryptedValue.h"
#include "common/UserData.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class FuzzIdentity : public ICryptIdentity {
public:
    QString FixedPassPhrase() const override { return QStringLiteral("fuzz"); }
    bool UserName(QString* name) const override
    {
        *name = QStringLiteral("FUZZER");
        return true;
    }
    QString UserSid() const override { return QStringLiteral("S-1-22-1-1000"); }
};

CSidGlobalCryptKey& fuzzKey()
{
    static FuzzIdentity identity;
    static CSidGlobalCryptKey key(&identity);
    key.EnsureKey();
    return key;
}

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
    CSidGlobalCryptKey& key = fuzzKey();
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

    std::vector<char16_t> buffer(size / 2 + 1, u'\0');
    std::memcpy(buffer.data(), data, size / 2 * 2);
    EncryptedValue::DecodeProtectedInPlace(key, buffer.data(), static_cast<qsizetype>(size / 2 * 2));

    parseBoth(QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
