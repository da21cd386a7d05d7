// Writes the seed corpus of fuzz_com_wire: every call and reply the wire declares, framed and
// encoded by the wire's own encoder with values the browser host's traffic carries (names
// of members, strings, numbers, lists, references to objects), one message per file, and
// one file with a whole conversation.
//
// usage: fuzz_com_wire_corpus OUTPUT_FOLDER

#include "fuzz/CorpusWriter.h"
#include "fuzz/com/WireFuzzObjects.h"

#include "platform/com/Guid.h"
#include "platform/com/Wire.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QtEndian>

namespace {

using namespace Platform::Com;

// Prefixes the payload with its byte count as four little-endian bytes; a 10-byte payload becomes
// 0A 00 00 00 followed by those 10 bytes.
QByteArray framed(const QByteArray& payload)
{
    QByteArray bytes;
    const std::uint32_t le = qToLittleEndian(std::uint32_t(payload.size()));
    // Appending the little-endian copy gives the same prefix bytes whatever the host's byte order.
    bytes.append(reinterpret_cast<const char*>(&le), 4);
    bytes.append(payload);
    return bytes;
}

template <class Msg> QByteArray encode(std::uint8_t op, const Msg& msg)
{
    QByteArray payload;
    Wire::EncodePayload(op, msg, &payload, WireFuzz::CObjectTable::Marshal());
    return framed(payload);
}

template <class Call> QByteArray call(const Call& msg)
{
    return encode(std::uint8_t(Call::kOp), msg);
}

// A reply type can answer more than one op (ObjectReply answers CreateInstance and
// QueryInterface), so the op being answered is passed in. The fuzzer clears kReplyBit from the
// first byte and so sorts each reply under that op.
template <class Reply> QByteArray reply(Wire::Op op, const Reply& msg)
{
    return encode(Wire::ReplyOp(op), msg);
}

} // namespace

int main(int argc, char** argv)
{
    const char program[] = "fuzz_com_wire_corpus";
    if (argc != 2)
        return FuzzCorpus::Usage(program);
    const QString folder = FuzzCorpus::OutputFolder(argv[1]);
    if (!QDir().mkpath(folder)) {
        FuzzCorpus::Fail(program, QStringLiteral("cannot make %1").arg(folder));
        return 1;
    }
    // Both ids lie within 1 to kKnownObjects, so the fuzzer's table resolves them when these seeds
    // are decoded.
    ComPtr<IDispatch> element(new WireFuzz::CStandIn(2));
    ComPtr<IDispatch> document(new WireFuzz::CStandIn(1));
    const GUID browserHost = MakeGuid("{6C1E8A52-3F0B-4C7D-9E21-5A4B3C2D1E0F}");

    // List order is both the order in which files are written and the order of frames in the
    // conversation.
    QList<std::pair<const char*, QByteArray>> seeds;
    seeds.append({ "hello-call", call(Wire::HelloCall {}) });
    seeds.append({ "hello-reply", reply(Wire::Op::Hello, Wire::HelloReply {}) });
    seeds.append({ "create-instance-call", call(Wire::CreateInstanceCall { browserHost, IID_IDispatch }) });
    seeds.append({ "object-reply", reply(Wire::Op::CreateInstance, Wire::ObjectReply { S_OK, 1 }) });
    seeds.append({ "object-reply-failed", reply(Wire::Op::QueryInterface, Wire::ObjectReply { E_NOINTERFACE, 0 }) });
    seeds.append({ "query-interface-call", call(Wire::QueryInterfaceCall { 1, IID_IDispatch }) });
    seeds.append({ "get-ids-call", call(Wire::GetIDsOfNamesCall { 1, QStringLiteral("getElementById") }) });
    seeds.append({ "get-ids-reply", reply(Wire::Op::GetIDsOfNames, Wire::DispIdReply { S_OK, 1001 }) });
    seeds.append({ "invoke-call",
        call(Wire::InvokeCall { 1, 7, DISPATCH_METHOD, { CVariant(QStringLiteral("https://www.example.com/")) } }) });
    seeds.append({ "invoke-by-name-call",
        call(Wire::InvokeByNameCall { 1, QStringLiteral("querySelectorAll"), DISPATCH_METHOD,
            { CVariant(QStringLiteral("input[name=\"who\"]")), CVariant(true), CVariant(std::int32_t(-1)),
                CVariant(std::int64_t(1) << 40), CVariant(2.5), CVariant(element), CVariant() } }) });
    // A list holding an object, a string and a nested list, so that nesting is exercised on
    // decode.
    seeds.append({ "invoke-reply-list",
        reply(Wire::Op::Invoke,
            Wire::InvokeReply { S_OK,
                CVariant(QList<CVariant> { CVariant(element), CVariant(QStringLiteral("complete")),
                    CVariant(QList<CVariant> { CVariant(std::int32_t(4)) }) }) }) });
    seeds.append({ "invoke-reply-object", reply(Wire::Op::InvokeByName, Wire::InvokeReply { S_OK, CVariant(document) }) });
    seeds.append({ "invoke-reply-failed", reply(Wire::Op::Invoke, Wire::InvokeReply { DISP_E_EXCEPTION, CVariant() }) });
    seeds.append({ "release-call", call(Wire::ReleaseCall { 2 }) });

    // Built before it is appended, so it holds each message frame exactly once, back to back, and
    // never itself.
    QByteArray conversation;
    for (const auto& [name, bytes] : seeds)
        conversation.append(bytes);
    seeds.append({ "conversation", conversation });

    for (const auto& [name, bytes] : seeds) {
        // Each seed file is named after its entry; the first write that fails stops the program
        // with exit code 1.
        if (!FuzzCorpus::WriteSeed(program, folder + QLatin1Char('/') + QLatin1String(name), bytes))
            return 1;
    }
    return 0;
}
