/*
 * Builds SOAP requests with pugixml for the service's operations and reads their answers. Each
 * CLMVT method makes a CCall, whose CRequestWriter prepares the envelope and the operation
 * element; the method appends its parameters through AddClientData, AddUData, AddString and
 * AddNumber, then Send posts the text through the CSoapClient base and finds the operation's
 * Response and Result elements by local name, so the answer's prefixes do not matter. The method
 * finally reads the result element with ReadNumber and ReadString.
 */
#include "agent/server/ServiceProxy.h"

#include "agent/server/ServerManager.h"

#include <pugixml.hpp>

#include <limits>
#include <sstream>

using Platform::Com::E_FAIL;
using Platform::Com::E_POINTER;
using Platform::Com::FAILED;
using Platform::Com::HRESULT;
using Platform::Com::S_OK;

namespace {

constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kXsdNamespace[] = "http://www.w3.org/2001/XMLSchema";
constexpr char kSoapNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Writes one request: the envelope with the operation element in the service namespace.
class CRequestWriter {
public:
    CRequestWriter(const QString& serviceNamespace, const char* operation)
    {
        // The envelope binds these namespaces to the xsi, xsd and soap prefixes used in every
        // request.
        pugi::xml_node declaration = m_document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "utf-8";
        pugi::xml_node envelope = m_document.append_child("soap:Envelope");
        envelope.append_attribute("xmlns:xsi") = kXsiNamespace;
        envelope.append_attribute("xmlns:xsd") = kXsdNamespace;
        envelope.append_attribute("xmlns:soap") = kSoapNamespace;
        m_operation = envelope.append_child("soap:Body").append_child(operation);
        // A default namespace on the operation element puts all its unprefixed parameter elements
        // in the service namespace.
        m_operation.append_attribute("xmlns") = serviceNamespace.toUtf8().constData();
    }

    pugi::xml_node Operation() const { return m_operation; }

    QByteArray Text() const
    {
        std::ostringstream out;
        m_document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        // A reader turns every raw line end into a line feed; a carriage return in a value (a
        // policy file's CR LF) survives only as a character reference. Raw output has no line
        // ends of its own, so every CR here belongs to a value.
        return QByteArray::fromStdString(out.str()).replace("\r", "&#13;");
    }

private:
    pugi::xml_document m_document;
    pugi::xml_node m_operation;
};

// A null string is sent nil; any other string, the empty one included, as its text.
void AddString(pugi::xml_node parent, const char* name, const QString& value)
{
    pugi::xml_node node = parent.append_child(name);
    // A null QString gives an element with xsi:nil="true"; QString("") gives an empty element.
    if (value.isNull())
        node.append_attribute("xsi:nil") = "true";
    else
        node.text().set(value.toUtf8().constData());
}

void AddNumber(pugi::xml_node parent, const char* name, qint64 value)
{
    // Written as decimal text, so -5 becomes "-5".
    parent.append_child(name).text().set(QByteArray::number(value).constData());
}

void AddClientData(pugi::xml_node parent, const LMV::ClientData& cData)
{
    pugi::xml_node node = parent.append_child("cData");
    AddNumber(node, "ClientID", cData.ClientID);
    AddString(node, "OemID", cData.OemID);
}

void AddUData(pugi::xml_node parent, const char* name, const LMV::UData& user)
{
    pugi::xml_node node = parent.append_child(name);
    AddNumber(node, "Network", user.Network);
    AddString(node, "ID", user.ID);
    AddString(node, "Email", user.Email);
    AddString(node, "Name", user.Name);
    AddString(node, "Loc", user.Loc);
}

QString LocalName(const char* qualified)
{
    const QString name = QString::fromUtf8(qualified);
    const qsizetype colon = name.indexOf(u':');
    // Everything up to the first colon is dropped: "soap:Body" gives "Body", and "Body" stays as
    // it is.
    return colon < 0 ? name : name.mid(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, const QString& localName)
{
    // Returns the first matching element child, or a null node; a null parent has no children, so
    // the chained lookups in Send yield a null node when any level is missing.
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == localName)
            return child;
    }
    return {};
}

bool IsNil(const pugi::xml_node& node)
{
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        // Only the first attribute whose local name is nil decides, whatever its prefix; after
        // trimming, "true" or "1" counts as nil and any other value does not.
        if (LocalName(attribute.name()) == u"nil") {
            const QByteArray value = QByteArray(attribute.value()).trimmed();
            return value == "true" || value == "1";
        }
    }
    return false;
}

QString Text(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.child_value());
}

// A missing or nil number reads as 0; one that does not parse (or does not fit) fails.
template <class Number> bool ReadNumber(const pugi::xml_node& node, Number* value)
{
    if (!node || IsNil(node)) {
        *value = 0;
        return true;
    }
    bool ok = false;
    // Surrounding spaces are trimmed and the range checked against Number: " 7 " reads 7, while
    // "40000" into a short exceeds 32767 and fails.
    const qint64 read = Text(node).trimmed().toLongLong(&ok);
    if (!ok || read < std::numeric_limits<Number>::min() || read > std::numeric_limits<Number>::max())
        return false;
    *value = static_cast<Number>(read);
    return true;
}

template <class Number> bool ReadNumber(const pugi::xml_node& parent, const char* name, Number* value)
{
    return ReadNumber(Child(parent, QString::fromLatin1(name)), value);
}

// A string field: present (possibly empty) unless missing or nil.
bool ReadString(const pugi::xml_node& parent, const char* name, QString* value)
{
    const pugi::xml_node node = Child(parent, QString::fromLatin1(name));
    // The value is reset to a null string before reporting absence, so the caller's field never
    // keeps an earlier value.
    if (!node || IsNil(node)) {
        *value = QString();
        return false;
    }
    *value = Text(node);
    return true;
}

// Sends the request and finds the operation's result element in the answer.
class CCall {
public:
    CCall(CSoapClient* client, const char* operation)
        : m_client(client)
        , m_operation(operation)
        , m_writer(client->Settings().serviceNamespace, operation)
    {
    }

    pugi::xml_node Request() const { return m_writer.Operation(); }

    // The result element, or a failure: transport, fault, unreadable answer, no result.
    HRESULT Send(pugi::xml_node* result)
    {
        QByteArray answer;
        const HRESULT hr = m_client->SendRequest(QString::fromLatin1(m_operation), m_writer.Text(), &answer);
        if (FAILED(hr))
            return hr;
        // m_answer is a member, so the result node handed back stays valid only while this CCall
        // lives.
        if (!m_answer.load_buffer(answer.constData(), static_cast<std::size_t>(answer.size())))
            return E_FAIL;
        const QString operation = QString::fromLatin1(m_operation);
        const pugi::xml_node body = Child(Child(m_answer, QStringLiteral("Envelope")), QStringLiteral("Body"));
        // Any Fault element among the Body's children fails the call, whatever it contains.
        if (Child(body, QStringLiteral("Fault")))
            return E_FAIL;
        *result = Child(Child(body, operation + QStringLiteral("Response")), operation + QStringLiteral("Result"));
        // E_FAIL also when the Response or Result element is missing, so a successful Send always
        // returns a non-null node.
        return *result ? S_OK : E_FAIL;
    }

private:
    CSoapClient* m_client;
    const char* m_operation;
    CRequestWriter m_writer;
    pugi::xml_document m_answer;
};

} // namespace

namespace LMV {

CLMVT::CLMVT(const QString& serviceHost)
    : CLMVT(serviceHost, LoadServiceSettings())
{
}

// Only the host of the configured endpoint changes; an empty serviceHost keeps the endpoint
// unchanged.
CLMVT::CLMVT(const QString& serviceHost, const CServiceSettings& settings)
    : CSoapClient(WithHost(settings.endpoint, serviceHost), settings)
{
}

HRESULT CLMVT::Validate(const ClientData& cData, const UValidationInput& input, ValidationOutput* result)
{
    // Checked before any request is built, so a null output pointer sends nothing.
    if (!result)
        return E_POINTER;
    CCall call(this, "Validate");
    AddClientData(call.Request(), cData);
    pugi::xml_node node = call.Request().append_child("input");
    AddString(node, "Version", input.Version);
    pugi::xml_node users = node.append_child("Users");
    for (const UData& user : input.Users)
        AddUData(users, "UData", user);
    AddString(node, "Pass", input.Pass);
    AddString(node, "Email", input.Email);

    pugi::xml_node answer;
    const HRESULT hr = call.Send(&answer);
    if (FAILED(hr))
        return hr;
    ValidationOutput output;
    // The && chain stops at the first number that fails; every one of the four must read, and a
    // missing or nil one counts as 0.
    const bool numbersRead = ReadNumber(answer, "ID", &output.ID) && ReadNumber(answer, "Valid", &output.Valid)
        && ReadNumber(answer, "Register", &output.Register) && ReadNumber(answer, "MsgID", &output.MsgID);
    if (!numbersRead)
        return E_FAIL;
    // The has flags separate a missing or nil field from an empty string; the three fields below
    // keep no such flag.
    output.hasVersion = ReadString(answer, "Version", &output.Version);
    output.hasDownloadLink = ReadString(answer, "DownloadLink", &output.DownloadLink);
    ReadString(answer, "MsgTitle", &output.MsgTitle);
    ReadString(answer, "MsgUrl", &output.MsgUrl);
    ReadString(answer, "NotifUrl", &output.NotifUrl);
    *result = output;
    return S_OK;
}

HRESULT CLMVT::ServersList(const ClientData& cData, QStringList* hosts, bool* isArray)
{
    if (!hosts || !isArray)
        return E_POINTER;
    CCall call(this, "ServersList");
    AddClientData(call.Request(), cData);
    pugi::xml_node answer;
    const HRESULT hr = call.Send(&answer);
    if (FAILED(hr))
        return hr;
    // The list is cleared only after a successful Send; a nil result then reports isArray false
    // with an empty list.
    hosts->clear();
    *isArray = !IsNil(answer);
    if (!*isArray)
        return S_OK;
    for (const pugi::xml_node& child : answer.children()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == u"string")
            hosts->append(IsNil(child) ? QString() : Text(child));
    }
    return S_OK;
}

HRESULT CLMVT::SendNotifEmail(
    const ClientData& cData, short h, const QString& e, const QString& sub, const QString& bd, short* result)
{
    if (!result)
        return E_POINTER;
    CCall call(this, "SendNotifEmail");
    AddClientData(call.Request(), cData);
    AddNumber(call.Request(), "h", h);
    AddString(call.Request(), "e", e);
    AddString(call.Request(), "sub", sub);
    AddString(call.Request(), "bd", bd);
    pugi::xml_node answer;
    HRESULT hr = call.Send(&answer);
    if (FAILED(hr))
        return hr;
    // The number is the Result element's own text; a nil result reads 0 and succeeds.
    return ReadNumber(answer, result) ? S_OK : E_FAIL;
}

HRESULT CLMVT::SendPolicies(const ClientData& cData, const UData& user, const QString& policies, qint64* result)
{
    if (!result)
        return E_POINTER;
    CCall call(this, "SendPolicies");
    AddClientData(call.Request(), cData);
    AddUData(call.Request(), "user", user);
    AddString(call.Request(), "policies", policies);
    pugi::xml_node answer;
    HRESULT hr = call.Send(&answer);
    if (FAILED(hr))
        return hr;
    return ReadNumber(answer, result) ? S_OK : E_FAIL;
}

HRESULT CLMVT::RemindPass(const ClientData& cData, short* result)
{
    if (!result)
        return E_POINTER;
    CCall call(this, "RemindPass");
    AddClientData(call.Request(), cData);
    pugi::xml_node answer;
    HRESULT hr = call.Send(&answer);
    if (FAILED(hr))
        return hr;
    return ReadNumber(answer, result) ? S_OK : E_FAIL;
}

} // namespace LMV

int NetworkCode(const QString& orgName)
{
    struct Code {
        const char* orgName;
        int code;
    };
    // Exact, case-sensitive matches against four fixed names; any other name, the empty one
    // included, gives 0.
    static constexpr Code kCodes[] = { { "Facebook", 10 }, { "LinkedIn", 20 }, { "Twitter", 30 }, { "Google+", 40 } };
    for (const Code& entry : kCodes) {
        if (orgName == QLatin1StringView(entry.orgName))
            return entry.code;
    }
    return 0;
}
