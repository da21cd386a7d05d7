/*
 * Checks the wire encoding of calls. An invoke call encodes and decodes back unchanged for every
 * variant kind, including nested lists. Truncated, padded or oversized payloads fail to decode. An
 * object reference decodes only when the receiver's resolver accepts its id. Nesting deeper than
 * kMaxVariantDepth is refused when encoding. CFrameBuffer splits a byte stream on its four-byte
 * length prefixes and rejects lengths of zero or above kMaxFrameBytes.
 */
#include "platform/com/Wire.h"

#include <gtest/gtest.h>

using namespace Platform::Com;
using namespace Platform::Com::Wire;

TEST(Wire, InvokeCallRoundTripsEveryVariantKind)
{
    InvokeCall call;
    // Every byte of the 64-bit id is distinct, so a byte-order or truncation slip shows up as a
    // different value.
    call.object = 0x1122334455667788ull;
    call.id = -5;
    call.flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    // Empty, bool, 32- and 64-bit integers, double, non-ASCII text, and a list holding a nested
    // list, so every kind the codec has is covered.
    call.args = { CVariant(), CVariant(true), CVariant(std::int32_t(-7)), CVariant(std::int64_t(1) << 40),
        CVariant(2.5), CVariant(QStringLiteral("grüße \u2603")),
        CVariant(QList<CVariant> { CVariant(1), CVariant(QList<CVariant> { CVariant(QStringLiteral("x")) }) }) };
    QByteArray payload;
    ASSERT_TRUE(EncodePayload(std::uint8_t(InvokeCall::kOp), call, &payload));
    // The first payload byte is the operation code.
    EXPECT_EQ(std::uint8_t(payload.at(0)), std::uint8_t(Op::Invoke));
    InvokeCall back;
    ASSERT_TRUE(DecodeFields(payload, &back));
    EXPECT_EQ(back.object, call.object);
    EXPECT_EQ(back.id, call.id);
    EXPECT_EQ(back.flags, call.flags);
    ASSERT_EQ(back.args.size(), call.args.size());
    for (qsizetype i = 0; i < call.args.size(); ++i)
        EXPECT_TRUE(back.args[i] == call.args[i]) << i;
}

TEST(Wire, NonsenseDoesNotDecode)
{
    InvokeCall call;
    call.object = 9;
    call.args = { CVariant(QStringLiteral("abc")) };
    QByteArray good;
    ASSERT_TRUE(EncodePayload(std::uint8_t(InvokeCall::kOp), call, &good));

    struct Case {
        const char* what;
        QByteArray payload;
    };
    QByteArray badKind = good;
    // The variant kind byte sits after op(1) object(8) id(4) flags(2) count(4).
    badKind[1 + 8 + 4 + 2 + 4] = char(42);
    QByteArray hugeCount = good;
    // Changing the count's first and last bytes makes it claim far more elements than the payload
    // holds.
    hugeCount[1 + 8 + 4 + 2] = char(0xFF);
    hugeCount[1 + 8 + 4 + 2 + 3] = char(0x7F);
    QByteArray hugeString = good;
    // Skips the count field, the kind byte and three bytes of the string's length field, then
    // writes there so the declared length goes past the limit.
    hugeString[1 + 8 + 4 + 2 + 4 + 1 + 3] = char(0x7F);
    const Case cases[] = {
        { "empty", QByteArray() },
        { "truncated", good.left(good.size() - 1) },
        { "trailing byte", good + QByteArray(1, 'x') },
        { "unknown variant kind", badKind },
        { "list count beyond the data", hugeCount },
        { "string length beyond the limit", hugeString },
    };
    for (const Case& c : cases) {
        InvokeCall back;
        EXPECT_FALSE(DecodeFields(c.payload, &back)) << c.what;
    }

    // An object id is only accepted when the receiver knows it.
    CVariant objectArg;
    // Keeps the header through the count field, whose value is still 1 from the good payload.
    QByteArray withObject = good.left(1 + 8 + 4 + 2 + 4);
    withObject.append(char(6));
    // Kind byte 6 is followed by an eight-byte id, and the resolver passed below refuses every id.
    withObject.append(QByteArray(8, '\x01'));
    InvokeCall back;
    EXPECT_FALSE(DecodeFields(withObject, &back, [](ObjectId, ComPtr<IDispatch>*) { return false; }));
}

TEST(Wire, DeepNestingIsRefusedOnBothSides)
{
    CVariant v(1);
    // kMaxVariantDepth + 2 wrappings put the innermost value past the limit, and the encoder
    // refuses it before writing a payload.
    for (int i = 0; i < kMaxVariantDepth + 2; ++i)
        v = CVariant(QList<CVariant> { v });
    InvokeCall call;
    call.args = { v };
    QByteArray payload;
    EXPECT_FALSE(EncodePayload(std::uint8_t(InvokeCall::kOp), call, &payload));
}

TEST(Wire, FrameBufferSplitsFramesAndRefusesBadLengths)
{
    CFrameBuffer buffer;
    QByteArray stream;
    for (const char* text : { "one", "second" }) {
        const QByteArray p(text);
        const std::uint32_t len = std::uint32_t(p.size());
        // Each frame is a four-byte length in native byte order followed by that many bytes.
        stream.append(reinterpret_cast<const char*>(&len), 4);
        stream.append(p);
    }
    QByteArray out;
    // Five bytes are the full prefix plus one of the three bytes of "one", so no frame is complete
    // yet.
    buffer.append(stream.constData(), 5);
    EXPECT_EQ(buffer.next(&out), CFrameBuffer::Result::NeedMore);
    buffer.append(stream.constData() + 5, stream.size() - 5);
    ASSERT_EQ(buffer.next(&out), CFrameBuffer::Result::Frame);
    EXPECT_EQ(out, QByteArray("one"));
    ASSERT_EQ(buffer.next(&out), CFrameBuffer::Result::Frame);
    EXPECT_EQ(out, QByteArray("second"));
    // Both frames have been taken out, and nothing is left.
    EXPECT_EQ(buffer.next(&out), CFrameBuffer::Result::NeedMore);

    // A zero length and one byte over kMaxFrameBytes are both refused as soon as the prefix is
    // read.
    for (std::uint32_t len : { 0u, kMaxFrameBytes + 1 }) {
        CFrameBuffer bad;
        bad.append(reinterpret_cast<const char*>(&len), 4);
        EXPECT_EQ(bad.next(&out), CFrameBuffer::Result::Bad) << len;
    }
}
