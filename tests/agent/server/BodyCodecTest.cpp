// The "e1z1" body encoding against fixtures that fixtures/make_body_fixtures.py computed on its
// own (its Salsa20 written from the definition and checked against the eSTREAM vector, zlib
// from Python), with the built-in key and IV of the service settings.

#include "agent/server/BodyCodec.h"
#include "agent/server/ServiceSettings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Reads a fixture from the compile-time fixtures directory; a .hex file is trimmed and turned back
// into bytes, any other file is returned raw. A missing file adds a failure but returns empty, so
// the caller's own checks still run.
QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(LUMIVEIL_SERVER_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name.toStdString();
        return {};
    }
    const QByteArray data = file.readAll();
    return name.endsWith(QStringLiteral(".hex")) ? QByteArray::fromHex(data.trimmed()) : data;
}

class BodyCodecTest : public ::testing::Test {
protected:
    // The default settings supply the bodyKey and bodyIv used by every encode and decode in these
    // tests.
    const CServiceSettings m_settings = DefaultServiceSettings();
};

// Guards the fixtures: if the built-in key or IV changed, every fixture comparison below would
// fail, and this test shows the cause.
TEST_F(BodyCodecTest, TheBuiltInKeyAndIvAreThoseOfTheFixtures)
{
    EXPECT_EQ(m_settings.bodyKey.toHex().toUpper(),
        QByteArray("CDB1442CBB8A18BB4728FA813C27EFFF093C88AF735F0FB9F3A5850204EB1E8A"));
    EXPECT_EQ(m_settings.bodyIv.toHex().toUpper(), QByteArray("79CE3ACB4DC71402"));
}

// Requests: the whole envelope in, the exact bytes on the wire out.
TEST_F(BodyCodecTest, EncodesRequestsAsTheIndependentGeneratorDoes)
{
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        { "request_validate", "the operation element between Body tags written in other cases" },
        { "request_without_body", "no Body element: the whole text" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray text = Fixture(QString::fromLatin1(c.name) + QStringLiteral(".txt"));
        const QByteArray expected = Fixture(QString::fromLatin1(c.name) + QStringLiteral(".hex"));
        ASSERT_FALSE(expected.isEmpty());
        // Compared as hex, so a mismatch prints as readable digits rather than raw bytes.
        EXPECT_EQ(EncodeRequestBody(text, m_settings.bodyKey, m_settings.bodyIv).toHex(), expected.toHex());
    }
}

// Deciphering the validate fixture gives only the operation element that ExtractSoapBody takes
// from the envelope, plus one trailing NUL; chopped(1) drops that NUL before each comparison.
TEST_F(BodyCodecTest, TheServiceSideReadsTheOperationElementWithItsTerminatingNul)
{
    const QByteArray text = Fixture(QStringLiteral("request_validate.txt"));
    const QByteArray inflated
        = DecipherAndInflate(Fixture(QStringLiteral("request_validate.hex")), m_settings.bodyKey, m_settings.bodyIv);
    ASSERT_TRUE(inflated.endsWith('\0'));
    EXPECT_TRUE(inflated.startsWith("<Validate xmlns=\"http://ws.vantorel.com/lumiveil/\">"));
    EXPECT_TRUE(inflated.chopped(1).endsWith("</Validate>"));
    EXPECT_EQ(inflated.chopped(1), ExtractSoapBody(text));
}

// Answers: the encoded bytes in, the envelope for the SOAP reader out.
TEST_F(BodyCodecTest, DecodesAnswersAsTheIndependentGeneratorExpects)
{
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        { "response_bare", "bare element with junk before '<' and after the NUL: declared and wrapped" },
        { "response_envelope", "a whole envelope already: as it stands, no declaration added" },
        { "response_large", "more than 8192 bytes: inflated again into a buffer of the exact size" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray encoded = Fixture(QString::fromLatin1(c.name) + QStringLiteral(".hex"));
        const QByteArray expected = Fixture(QString::fromLatin1(c.name) + QStringLiteral(".txt"));
        ASSERT_FALSE(expected.isEmpty());
        // The result must equal the whole .txt fixture, so any added declaration or wrapping is
        // checked byte for byte.
        EXPECT_EQ(DecodeResponseBody(encoded, m_settings.bodyKey, m_settings.bodyIv), expected);
    }
}

TEST_F(BodyCodecTest, TheLargeAnswerReallyExceedsTheFirstBuffer)
{
    const QByteArray inflated
        = DecipherAndInflate(Fixture(QStringLiteral("response_large.hex")), m_settings.bodyKey, m_settings.bodyIv);
    // More than 8192 inflated bytes, ending in the closing element and the NUL, with 400 string
    // entries, so the large-answer case above really takes the second-inflate path.
    EXPECT_GT(inflated.size(), 8192);
    EXPECT_TRUE(inflated.endsWith(QByteArray("</ServersListResponse>") + '\0'));
    EXPECT_EQ(inflated.count("<string>"), 400);
}

TEST_F(BodyCodecTest, RoundTripsTextsAroundTheFirstBufferSize)
{
    // The element is 7 + size bytes, so the sizes put it below, at and just above 8192 (size 8192
    // gives 8199), plus the near-empty and large cases.
    for (const int size : { 0, 1, 8191, 8192, 8193, 20000 }) {
        SCOPED_TRACE(size);
        QByteArray element = "<a>" + QByteArray(size, 'x') + "</a>";
        const QByteArray encoded = EncodeRequestBody(element, m_settings.bodyKey, m_settings.bodyIv);
        // The inflated text carries the encoder's NUL; the decoder cuts there.
        EXPECT_EQ(DecipherAndInflate(encoded, m_settings.bodyKey, m_settings.bodyIv), element + '\0');
        // The decoded answer may be declared and wrapped, so only containment is checked.
        EXPECT_TRUE(DecodeResponseBody(encoded, m_settings.bodyKey, m_settings.bodyIv).contains(element));
    }
}

TEST_F(BodyCodecTest, FindsTheBodyTagsIgnoringCase)
{
    struct Case {
        QByteArray text;
        QByteArray extracted;
    };
    // Both tags must be found, in any case; with only one of them the whole text comes back
    // unchanged, and an empty body gives an empty result.
    const Case cases[] = {
        { "<x><soap:Body><Op/></soap:Body></x>", "<Op/>" },
        { "<x><SOAP:BODY><Op/></Soap:body></x>", "<Op/>" },
        { "<x><soap:Body><Op/></x>", "<x><soap:Body><Op/></x>" },
        { "<x><Op/></soap:Body></x>", "<x><Op/></soap:Body></x>" },
        { "<soap:Body></soap:Body>", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ExtractSoapBody(c.text), c.extracted);
    }
}

TEST_F(BodyCodecTest, AnswersThatDoNotDecodeGiveNothing)
{
    const QByteArray good = Fixture(QStringLiteral("response_bare.hex"));
    QByteArray wrongKey = m_settings.bodyKey;
    // XOR with 1 flips the lowest bit of the first key byte, the smallest possible change to the
    // key.
    wrongKey[0] = static_cast<char>(wrongKey[0] ^ 1);
    QByteArray cut = good.left(good.size() / 2);
    QByteArray noAngle = EncodeRequestBody("no element here", m_settings.bodyKey, m_settings.bodyIv);

    // Each broken input gives empty: no bytes, unencoded text, a one-bit key change, half the
    // bytes, a text without '<', and a 16-byte key.
    EXPECT_TRUE(DecodeResponseBody({}, m_settings.bodyKey, m_settings.bodyIv).isEmpty());
    EXPECT_TRUE(DecodeResponseBody("<plain>not encoded</plain>", m_settings.bodyKey, m_settings.bodyIv).isEmpty());
    EXPECT_TRUE(DecodeResponseBody(good, wrongKey, m_settings.bodyIv).isEmpty());
    EXPECT_TRUE(DecodeResponseBody(cut, m_settings.bodyKey, m_settings.bodyIv).isEmpty());
    EXPECT_TRUE(DecodeResponseBody(noAngle, m_settings.bodyKey, m_settings.bodyIv).isEmpty());
    EXPECT_TRUE(DecodeResponseBody(good, m_settings.bodyKey.left(16), m_settings.bodyIv).isEmpty());
}

} // namespace
