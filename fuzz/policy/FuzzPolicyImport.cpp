// Feeds arbitrary bytes to the decoding and parsing that an imported policy file goes
// through, for each network in turn (Facebook with app entries, so the app sections are read
// too). Whatever an import applied must build a document that reads back to itself.

#include "fuzz/policy/PolicyFuzzApps.h"

#include "agent/accounts/Networks.h"
#include "agent/policy/Settings.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Built once (building the property tables costs more than most inputs) and reset before
    // each import, so that a finding never depends on earlier inputs.
    static Settings::CSettings settings;
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        settings.ResetAll();
        settings.m_orgName = Networks::Name(i);
        PolicyFuzz::AddApps(settings.m_facebook);
        // Whether the bytes are a policy document does not depend on the network.
        if (!settings.ImportPolicyBytes(bytes))
            return 0;
        const QString built = settings.BuildPolicyDocument();
        if (!settings.ApplyPolicyDocument(built) || settings.BuildPolicyDocument() != built)
            __builtin_trap();
    }
    return 0;
}
