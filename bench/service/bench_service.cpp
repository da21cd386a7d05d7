// The service's costs on the way to an update: the signature check over a whole package
// (Ed25519 reads the message twice; the file is mapped, not copied), and one tick's taking of
// the update notice from a user's hive.

#include "service/PackageSignature.h"
#include "service/UpdateNotice.h"

#include "common/ProfileKeys.h"
#include "common/WriteableHKCU.h"
#include "support/TestEnvironment.h"

#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <crypto++/osrng.h>
#include <crypto++/xed25519.h>

#include <benchmark/benchmark.h>

namespace {

// A package of megabytes MB and its signature by a fresh key.
struct SignedFile {
    // The temporary folder, together with the package inside it, is removed when the SignedFile is
    // destroyed.
    QTemporaryDir dir;
    QString path;
    QByteArray signature;
    QByteArray publicKey;
};

void MakeSignedFile(int megabytes, SignedFile* made)
{
    made->path = made->dir.filePath(QStringLiteral("package.deb"));
    // A non-constant byte pattern fills the package, with each byte taken as the low 8 bits of (i
    // * 131) ^ (i >> 9).
    QByteArray bytes(megabytes * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) ^ (i >> 9));
    QFile file(made->path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    // A fresh key is made for each run. The public key is copied from the private key's bytes, and
    // the signature covers the same bytes written to the file.
    CryptoPP::AutoSeededRandomPool random;
    CryptoPP::ed25519::Signer signer(random);
    const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(signer.GetPrivateKey());
    made->publicKey = QByteArray(reinterpret_cast<const char*>(key.GetPublicKeyBytePtr()), Service::kPublicKeyBytes);
    made->signature = QByteArray(Service::kSignatureBytes, '\0');
    signer.SignMessage(random, reinterpret_cast<const CryptoPP::byte*>(bytes.constData()), size_t(bytes.size()),
        reinterpret_cast<CryptoPP::byte*>(made->signature.data()));
}

void BM_VerifyPackageSignature(benchmark::State& state)
{
    SignedFile made;
    MakeSignedFile(int(state.range(0)), &made);
    for (auto _ : state) {
        if (!Service::VerifyFileSignature(made.path, made.signature, made.publicKey)) {
            state.SkipWithError("the signature does not verify");
            return;
        }
    }
    // The count is iterations × megabytes × 1,048,576; for example, 10 iterations at 4 MB give
    // 41,943,040 bytes. The arithmetic is done in the 64-bit type of range(0).
    state.SetBytesProcessed(state.iterations() * state.range(0) * 1024 * 1024);
}
// The package is measured at 4 MB and at 64 MB.
BENCHMARK(BM_VerifyPackageSignature)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_TakeUpdateNotice(benchmark::State& state)
{
    LumiveilTest::TestEnvironment environment;
    CWriteableHKCU root;
    Platform::CRegKey key;
    // Without the product key there is nothing to hold a notice, so the benchmark is skipped.
    if (key.Create(root.Get(), ProfileKeys::ProductKey()) != Platform::ERROR_SUCCESS) {
        state.SkipWithError("the user's product key cannot be made");
        return;
    }
    const QString sid = Platform::CurrentUserSid();
    for (auto _ : state) {
        state.PauseTiming();
        key.SetStringValue(QStringLiteral("UpdateVersion"), QStringLiteral("1.0.0.187"));
        key.SetStringValue(QStringLiteral("UpdateURL"), QStringLiteral("https://ws.vantorel.localhost/updates/x.deb"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(Service::TakeUpdateNotice(sid, QStringLiteral("1.0.0.186")));
    }
}
BENCHMARK(BM_TakeUpdateNotice)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
