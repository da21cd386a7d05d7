// Arbitrary bytes as the stream one peer of a local server reads: split into frames as the
// server's reader does (CFrameBuffer), each frame decoded as every call (the server's side)
// and every reply (the client's side) the wire declares. A message that decodes must encode
// again, and decoding that encoding must give the same bytes once more.

#include "fuzz/com/WireFuzzObjects.h"

#include "platform/com/Wire.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace Platform::Com;
using WireFuzz::CObjectTable;

template <class Msg> void decodeAs(const QByteArray& payload)
{
    CObjectTable objects;
    Msg message;
    if (!Wire::DecodeFields(payload, &message, objects.Unmarshal()))
        return;
    QByteArray encoded;
    if (!Wire::EncodePayload(std::uint8_t(payload.at(0)), message, &encoded, CObjectTable::Marshal()))
        return; // a decoded string may grow past the limit when its bad UTF-8 is replaced
    Msg again;
    if (!Wire::DecodeFields(encoded, &again, objects.Unmarshal()))
        std::abort(); // the encoder wrote what the decoder refuses
    QByteArray reencoded;
    if (!Wire::EncodePayload(std::uint8_t(payload.at(0)), again, &reencoded, CObjectTable::Marshal())
        || reencoded != encoded)
        std::abort(); // a message does not survive its own round trip
}

void decodeFrame(const QByteArray& payload)
{
    switch (Wire::Op(std::uint8_t(payload.at(0)) & ~Wire::kReplyBit)) {
    case Wire::Op::Hello:
        decodeAs<Wire::HelloCall>(payload);
        decodeAs<Wire::HelloReply>(payload);
        break;
    case Wire::Op::CreateInstance:
        decodeAs<Wire::CreateInstanceCall>(payload);
        decodeAs<Wire::ObjectReply>(payload);
        break;
    case Wire::Op::QueryInterface:
        decodeAs<Wire::QueryInterfaceCall>(payload);
        decodeAs<Wire::ObjectReply>(payload);
        break;
    case Wire::Op::GetIDsOfNames:
        decodeAs<Wire::GetIDsOfNamesCall>(payload);
        decodeAs<Wire::DispIdReply>(payload);
        break;
    case Wire::Op::Invoke:
        decodeAs<Wire::InvokeCall>(payload);
        decodeAs<Wire::InvokeReply>(payload);
        break;
    case Wire::Op::InvokeByName:
        decodeAs<Wire::InvokeByNameCall>(payload);
        decodeAs<Wire::InvokeReply>(payload);
        break;
    case Wire::Op::Release:
        decodeAs<Wire::ReleaseCall>(payload);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Wire::CFrameBuffer input;
    // The stream arrives in two reads, split where the first byte says: a frame cut anywhere
    // must come out whole.
    const std::size_t cut = size ? std::size_t(data[0]) % (size + 1) : 0;
    input.append(reinterpret_cast<const char*>(data), qsizetype(cut));
    QByteArray payload;
    auto drain = [&] {
        for (;;) {
            const auto result = input.next(&payload);
            if (result != Wire::CFrameBuffer::Result::Frame)
                return result;
            decodeFrame(payload);
        }
    };
    if (drain() == Wire::CFrameBuffer::Result::Bad)
        return 0;
    input.append(reinterpret_cast<const char*>(data) + cut, qsizetype(size - cut));
    drain();
    return 0;
}
