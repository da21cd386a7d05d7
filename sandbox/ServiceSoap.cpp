/*
 * Reads a single SOAP operation element into a Call and writes the service's answers and faults as
 * XML, using pugixml in both directions. parseCall looks the operation up in a static contract
 * table. It then walks that operation's parameters in table order, handing each child element to
 * readValue. readValue checks the element's namespace and nil marking, then dispatches to
 * readNumber, readRecord or the array loop; records recurse back into readValue field by field.
 * Every reader fails by returning false with a message naming the element's path, such as
 * "Validate/input/Users/UData[0]". answerText and faultEnvelope build a pugixml document, fill it
 * from the service configuration through writeResult, and serialise it compactly.
 */
#include "sandbox/ServiceSoap.h"

#include "common/ErrorText.h"

#include "sandbox/ServiceModel.h"

#include <QJsonArray>

#include <pugixml.hpp>

#include <limits>
#include <sstream>
#include <vector>

namespace Sandbox::Service {

namespace {

// Declared on every envelope's root; the xsi one is also declared on a nil ServersList result,
// which may be written with no envelope around it.
constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kXsdNamespace[] = "http://www.w3.org/2001/XMLSchema";
constexpr char kSoapNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// The service contract the agent uses. Texts and arrays may be nil or left out; numbers and
// records must be given.
enum class Type { Long, Int, Short, Text, ClientData, UData, UValidationInput, UDataArray };

// A named slot of the contract, either an operation parameter or a record member, with the type
// its element must parse as.
struct Field {
    const char* name;
    Type type;
};

// Gives the members of each record type in the order their elements must appear; any type that is
// not a record gets the empty list.
const std::vector<Field>& recordFields(Type type)
{
    static const std::vector<Field> kClientData = { { "ClientID", Type::Long }, { "OemID", Type::Text } };
    static const std::vector<Field> kUData = { { "Network", Type::Int }, { "ID", Type::Text }, { "Email", Type::Text },
        { "Name", Type::Text }, { "Loc", Type::Text } };
    static const std::vector<Field> kInput
        = { { "Version", Type::Text }, { "Users", Type::UDataArray }, { "Pass", Type::Text }, { "Email", Type::Text } };
    static const std::vector<Field> kNone;
    switch (type) {
    case Type::ClientData:
        return kClientData;
    case Type::UData:
        return kUData;
    case Type::UValidationInput:
        return kInput;
    default:
        return kNone;
    }
}

// One operation: its element's local name and its parameters in the order the request must give
// them.
struct Operation {
    const char* name;
    std::vector<Field> params;
};

// Lists the five operations the service accepts; parseCall matches a request's local name against
// these names.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> kOperations = {
        { "Validate", { { "cData", Type::ClientData }, { "input", Type::UValidationInput } } },
        { "ServersList", { { "cData", Type::ClientData } } },
        { "SendNotifEmail",
            { { "cData", Type::ClientData }, { "h", Type::Short }, { "e", Type::Text }, { "sub", Type::Text },
                { "bd", Type::Text } } },
        { "SendPolicies", { { "cData", Type::ClientData }, { "user", Type::UData }, { "policies", Type::Text } } },
        { "RemindPass", { { "cData", Type::ClientData } } },
    };
    return kOperations;
}

// Drops any prefix up to the first colon, so "s:Validate" and "Validate" both give "Validate";
// names are matched by local name only, and the namespace is checked separately.
QString localName(const pugi::xml_node& node)
{
    const QString name = QString::fromUtf8(node.name());
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// The namespace an element is in: its prefix's (or the default) declaration on it or the
// nearest ancestor.
QString namespaceOf(const pugi::xml_node& node)
{
    const QString name = QString::fromUtf8(node.name());
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // With a prefix p the declaration sought is xmlns:p, without one the default xmlns; the walk
    // stops at the document node and returns an empty string when no element up the chain declares
    // it.
    const QByteArray attribute = colon < 0 ? QByteArray("xmlns") : "xmlns:" + name.left(colon).toUtf8();
    for (pugi::xml_node at = node; at.type() == pugi::node_element; at = at.parent()) {
        if (const pugi::xml_attribute declared = at.attribute(attribute.constData()))
            return QString::fromUtf8(declared.value());
    }
    return {};
}

// Decided by the first attribute named nil, with or without a prefix, which must say "true" or "1"
// after trimming; the prefix is not resolved, so a nil attribute in any namespace counts.
bool isNil(const pugi::xml_node& node)
{
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        if (name == QLatin1String("nil") || name.endsWith(QLatin1String(":nil"))) {
            const QString value = QString::fromUtf8(attribute.value()).trimmed();
            return value == QLatin1String("true") || value == QLatin1String("1");
        }
    }
    return false;
}

// The element children of node; false when it holds text beside them.
bool elementChildren(
    const pugi::xml_node& node, std::vector<pugi::xml_node>* children, const QString& where, QString* error)
{
    // Comments and other node kinds are skipped, and whitespace-only text is ignored so
    // indentation between elements passes; only non-blank text or CDATA fails.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element)
            children->push_back(child);
        else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            && !QString::fromUtf8(child.value()).trimmed().isEmpty())
            return Common::Fail(error, where + QStringLiteral(" holds text beside its elements"));
    }
    return true;
}

bool readValue(const pugi::xml_node& node, Type type, const QString& where, QJsonValue* out, QString* error);

// Walks the record's fields in contract order with one cursor over the child elements. A field
// whose element is next is read and the cursor advances; an optional field that does not match is
// skipped; a missing number or record fails. For UData children Network, Email, ID: Network
// matches, ID is skipped against Email, and Email matches. Name and Loc are then skipped against
// ID, and the leftover ID fails as having no place.
bool readRecord(const pugi::xml_node& node, Type type, const QString& where, QJsonValue* out, QString* error)
{
    std::vector<pugi::xml_node> children;
    if (!elementChildren(node, &children, where, error))
        return false;
    QJsonObject record;
    size_t next = 0;
    for (const Field& field : recordFields(type)) {
        const QString name = QLatin1String(field.name);
        // Records allow the same absent texts as parseCall's parameters, plus arrays, which appear
        // only inside records.
        const bool optional = field.type == Type::Text || field.type == Type::UDataArray;
        if (next >= children.size() || localName(children[next]) != name) {
            if (!optional)
                return Common::Fail(error, where + QStringLiteral(" lacks <%1> (or has it out of order)").arg(name));
            continue;
        }
        QJsonValue value;
        if (!readValue(children[next], field.type, where + QLatin1Char('/') + name, &value, error))
            return false;
        // An absent optional field gets no key at all while a nil one gets null, so callers can
        // tell the two apart.
        record[name] = value;
        ++next;
    }
    if (next < children.size())
        return Common::Fail(error,
            where
                + QStringLiteral(" holds <%1>, which it has no place for")
                      .arg(QString::fromUtf8(children[next].name())));
    *out = record;
    return true;
}

// Parses the trimmed text as a 64-bit integer, then narrows the allowed range by type. For Short,
// "40000" parses but exceeds 32767, so it fails with the range -32768 to 32767 in the message.
// Decimals, empty text and values beyond 64 bits fail the parse itself. The result is stored as a
// JSON number.
bool readNumber(const pugi::xml_node& node, Type type, const QString& where, QJsonValue* out, QString* error)
{
    bool ok = false;
    const qint64 number = QString::fromUtf8(node.child_value()).trimmed().toLongLong(&ok);
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
    if (type == Type::Int) {
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
    } else if (type == Type::Short) {
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
    }
    if (!ok || number < low || number > high)
        return Common::Fail(error,
            where
                + QStringLiteral(" must be a whole number from %1 to %2, not \"%3\"")
                      .arg(low)
                      .arg(high)
                      .arg(QString::fromUtf8(node.child_value())));
    *out = double(number);
    return true;
}

// Every element read, from parameters down to array items and record fields, must resolve to the
// service's namespace through its own or an ancestor's declaration. Nil is checked next and turns
// a text, record or array into null, while numbers reject it.
bool readValue(const pugi::xml_node& node, Type type, const QString& where, QJsonValue* out, QString* error)
{
    if (namespaceOf(node) != QLatin1String(kNamespace))
        return Common::Fail(error, where + QStringLiteral(" is not in the service's namespace %1").arg(kNamespace));
    if (isNil(node)) {
        if (type == Type::Long || type == Type::Int || type == Type::Short)
            return Common::Fail(error, where + QStringLiteral(" is a number and cannot be nil"));
        *out = QJsonValue::Null;
        return true;
    }
    switch (type) {
    case Type::Long:
    case Type::Int:
    case Type::Short:
        // Child elements are refused outright, since the number would otherwise be read from the
        // text alone and the elements dropped unnoticed.
        if (node.find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; }))
            return Common::Fail(error, where + QStringLiteral(" must hold a number, not elements"));
        return readNumber(node, type, where, out, error);
    // A text may be empty; whitespace-only content is kept as given because the parser keeps a
    // lone whitespace run.
    case Type::Text:
        // child_value reads only the first text run, so elements mixed in would otherwise be
        // silently ignored.
        if (node.find_child([](const pugi::xml_node& child) { return child.type() == pugi::node_element; }))
            return Common::Fail(error, where + QStringLiteral(" must hold a text, not elements"));
        *out = QString::fromUtf8(node.child_value());
        return true;
    // Each child must be a UData element and is read as a UData record with its index in the error
    // path, e.g. "Validate/input/Users/UData[1]" for the second item; an element with no children
    // gives an empty array.
    case Type::UDataArray: {
        std::vector<pugi::xml_node> children;
        if (!elementChildren(node, &children, where, error))
            return false;
        QJsonArray items;
        for (size_t i = 0; i < children.size(); ++i) {
            const QString itemWhere = where + QStringLiteral("/UData[%1]").arg(i);
            if (localName(children[i]) != QLatin1String("UData"))
                return Common::Fail(error,
                    where
                        + QStringLiteral(" holds <%1>; its items are <UData>")
                              .arg(QString::fromUtf8(children[i].name())));
            QJsonValue item;
            if (!readValue(children[i], Type::UData, itemWhere, &item, error))
                return false;
            items.append(item);
        }
        *out = items;
        return true;
    }
    case Type::ClientData:
    case Type::UData:
    case Type::UValidationInput:
        return readRecord(node, type, where, out, error);
    }
    // Reached only by a value outside the enumeration, since every case above returns.
    return Common::Fail(error, where + QStringLiteral(" has a type the service does not know"));
}

void appendText(pugi::xml_node parent, const char* name, const QString& text)
{
    // The text is set as UTF-8, and pugixml escapes markup characters in it when saving.
    parent.append_child(name).text().set(text.toUtf8().constData());
}

QString numberText(const QJsonValue& value)
{
    return QString::number(qint64(value.toDouble()));
}

// ValidateResult's children in the contract's order; null texts are left out.
void writeValidationOutput(pugi::xml_node result, const QJsonObject& answer)
{
    // Numbers are written as whole numbers and strings as they are; null, booleans, objects and
    // missing keys leave the element out entirely.
    static const char* const kFields[]
        = { "ID", "Version", "DownloadLink", "Valid", "Register", "MsgID", "MsgTitle", "MsgUrl", "NotifUrl" };
    for (const char* field : kFields) {
        const QJsonValue value = answer.value(QLatin1String(field));
        if (value.isDouble())
            appendText(result, field, numberText(value));
        else if (value.isString())
            appendText(result, field, value.toString());
    }
}

// Fills the OpResult element from the service configuration: Validate from the "validate" object,
// ServersList from the "servers" array, and the other three from a number each. An operation not
// listed leaves the result empty.
void writeResult(pugi::xml_node result, const QString& operation, const QJsonObject& service)
{
    if (operation == QLatin1String("Validate")) {
        writeValidationOutput(result, service.value("validate").toObject());
    } else if (operation == QLatin1String("ServersList")) {
        const QJsonValue servers = service.value("servers");
        // A missing or non-array list becomes an explicit nil result. xsi is declared on the
        // element itself because a bare answer has no envelope to inherit the declaration from.
        if (!servers.isArray()) {
            result.append_attribute("xmlns:xsi") = kXsiNamespace;
            result.append_attribute("xsi:nil") = "true";
            return;
        }
        // Each server becomes a <string> child; a non-string entry gives an empty one.
        for (const QJsonValue& server : servers.toArray())
            appendText(result, "string", server.toString());
    } else if (operation == QLatin1String("SendNotifEmail")) {
        // A missing count is written as "0" through numberText.
        result.text().set(numberText(service.value("sendNotifEmailResult")).toUtf8().constData());
    } else if (operation == QLatin1String("SendPolicies")) {
        result.text().set(numberText(service.value("sendPoliciesResult")).toUtf8().constData());
    } else if (operation == QLatin1String("RemindPass")) {
        result.text().set(numberText(service.value("remindPassResult")).toUtf8().constData());
    }
}

// Writes with no indentation and no XML declaration; envelope puts its own declaration in front,
// while a bare answer goes out without one.
QByteArray serialise(const pugi::xml_document& document)
{
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// An envelope (with its XML declaration) whose body is filled by fill.
template <typename Fill> QByteArray envelope(Fill fill)
{
    // fill receives the empty soap:Body and appends the payload under it; the soap, xsi and xsd
    // prefixes are declared on the root so the payload can use them.
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("soap:Envelope");
    root.append_attribute("xmlns:xsi") = kXsiNamespace;
    root.append_attribute("xmlns:xsd") = kXsdNamespace;
    root.append_attribute("xmlns:soap") = kSoapNamespace;
    fill(root.append_child("soap:Body"));
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + serialise(document);
}

} // namespace

std::optional<Call> parseCall(const QByteArray& text, QString* error)
{
    pugi::xml_document document;
    // Declarations are parsed only so one can be reported and refused. A lone whitespace run
    // inside an element is kept, so a text parameter of spaces reads as spaces rather than as
    // empty.
    const pugi::xml_parse_result parsed = document.load_buffer(text.constData(), size_t(text.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed) {
        Common::Fail(error,
            QStringLiteral("the body is no well-formed XML (%1 at offset %2)")
                .arg(QString::fromUtf8(parsed.description()))
                .arg(qint64(parsed.offset)));
        return std::nullopt;
    }
    std::vector<pugi::xml_node> elements;
    // Comments around the operation are tolerated; a declaration or any other top-level node kind
    // is refused.
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_element) {
            elements.push_back(node);
        } else if (node.type() == pugi::node_declaration) {
            Common::Fail(
                error, QStringLiteral("the body carries an XML declaration; it must be the operation element alone"));
            return std::nullopt;
        } else if (node.type() != pugi::node_comment) {
            Common::Fail(error, QStringLiteral("the body holds more than the operation element"));
            return std::nullopt;
        }
    }
    if (elements.size() != 1) {
        Common::Fail(error,
            QStringLiteral("the body must hold exactly one element, the operation; it holds %1").arg(elements.size()));
        return std::nullopt;
    }
    const pugi::xml_node root = elements.front();
    const QString name = localName(root);
    // Looked up by local name first, so an unknown element reports "unknown operation" whatever
    // its namespace; the namespace is checked only once the name is known.
    const Operation* operation = nullptr;
    for (const Operation& candidate : operations()) {
        if (name == QLatin1String(candidate.name))
            operation = &candidate;
    }
    if (!operation) {
        Common::Fail(error, QStringLiteral("unknown operation <%1>").arg(QString::fromUtf8(root.name())));
        return std::nullopt;
    }
    if (namespaceOf(root) != QLatin1String(kNamespace)) {
        Common::Fail(error,
            QStringLiteral("<%1> is in namespace \"%2\", not the service's %3")
                .arg(name, namespaceOf(root), kNamespace));
        return std::nullopt;
    }
    std::vector<pugi::xml_node> children;
    if (!elementChildren(root, &children, name, error))
        return std::nullopt;
    Call call { name, {} };
    size_t next = 0;
    // Uses the same cursor walk as readRecord, except that only texts may be absent. For
    // SendNotifEmail with children cData, e, h, the walk reaches h while the cursor is on e and
    // fails there, since h is a number and cannot be skipped.
    for (const Field& param : operation->params) {
        const QString paramName = QLatin1String(param.name);
        const bool optional = param.type == Type::Text;
        if (next >= children.size() || localName(children[next]) != paramName) {
            if (optional)
                continue;
            Common::Fail(
                error, QStringLiteral("%1 lacks its parameter <%2> (or has it out of order)").arg(name, paramName));
            return std::nullopt;
        }
        QJsonValue value;
        if (!readValue(children[next], param.type, name + QLatin1Char('/') + paramName, &value, error))
            return std::nullopt;
        call.params[paramName] = value;
        ++next;
    }
    if (next < children.size()) {
        Common::Fail(error,
            QStringLiteral("%1 holds <%2>, which is none of its parameters")
                .arg(name, QString::fromUtf8(children[next].name())));
        return std::nullopt;
    }
    return call;
}

QByteArray answerText(const Call& call, const QJsonObject& service)
{
    // Builds <OpResponse> in the service's default namespace with one <OpResult> inside it, placed
    // under the body when enveloped or straight under the document otherwise.
    const auto fillResponse = [&](pugi::xml_node parent) {
        pugi::xml_node response
            = parent.append_child((call.operation + QStringLiteral("Response")).toUtf8().constData());
        response.append_attribute("xmlns") = kNamespace;
        writeResult(response.append_child((call.operation + QStringLiteral("Result")).toUtf8().constData()),
            call.operation, service);
    };
    // The configuration's "envelope" flag picks the form; an absent or non-boolean value counts as
    // false.
    if (service.value("envelope").toBool())
        return envelope(fillResponse);
    pugi::xml_document document;
    fillResponse(document);
    return serialise(document);
}

QByteArray faultEnvelope(const QString& code, const QString& text)
{
    return envelope([&](pugi::xml_node body) {
        // Writes faultcode and faultstring in that order, followed by an empty detail element.
        pugi::xml_node fault = body.append_child("soap:Fault");
        appendText(fault, "faultcode", code);
        appendText(fault, "faultstring", text);
        fault.append_child("detail");
    });
}

} // namespace Sandbox::Service
