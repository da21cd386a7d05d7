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
        // Touch everything a caller would read.
        CFileVersion version;
        info.GetFileVersion(&version);
        info.GetProductVersion(&version);
        for (const QString& name : info.GetStringNames())
            (void)info.GetString(name).size();
    }
    return 0;
}
