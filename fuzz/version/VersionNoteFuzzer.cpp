// Feeds arbitrary bytes to the version reader as if they were a module file: the reader must
// reject or parse them without reading outside the input.

#include "common/VersionInfo.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CVersionInfoEx info;
    if (info.LoadFromImage(QByteArrayView(data, static_cast<qsizetype>(size)))) {
        // Touch everything a caller would read, the way the callers read it: the fixed
        // versions as text, and the version strings of the table as versions.
        CFileVersion version;
        quint32 translation = 0;
        if (!info.GetFileVersion(&version) || !info.GetProductVersion(&version) || !info.GetTranslation(&translation))
            __builtin_trap();
        CFileVersion again;
        if (!CFileVersion::Parse(version.ToString(), &again) || again != version)
            __builtin_trap();
        for (const QString& name : info.GetStringNames()) {
            int order = 0;
            CompareVersionStrings(info.GetString(name), version.ToString(), &order);
        }
    }
    return 0;
}
