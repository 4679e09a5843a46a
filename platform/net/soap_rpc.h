#pragma once
// RPC style with SOAP encoding (SOAP 1.1 section 5/7): the request element and the reading of the return
// value, inside the Body that soap_envelope.h builds and reads.
#include "platform/xml/document.h"
#include <QByteArray>
#include <QString>
#include <vector>

namespace net::soap {

struct RpcParam {
    enum class Type { String, Int };
    QString name;
    Type type = Type::String;
    QString value;
    bool secret = false; // never shown in an error

    static RpcParam string(const QString& name, const QString& value) { return {name, Type::String, value, false}; }
    static RpcParam secretString(const QString& name, const QString& value)
    {
        return {name, Type::String, value, true};
    }
    static RpcParam integer(const QString& name, qint64 value)
    {
        return {name, Type::Int, QString::number(value), false};
    }
};

struct RpcCall {
    QString interfaceNamespace;
    QString operation;
    std::vector<RpcParam> params;
};

// The operation element in the interface namespace with the SOAP encodingStyle, one unqualified element per
// parameter in order, each typed xsd:string or xsd:int.
QByteArray encodeRpcRequest(const RpcCall& call);

// A value read from an encoded reply: a simple value (text), or a struct or array (items, in order).
// Multi-referenced values (href="#id") are read from the element they point at; xsi:nil is empty text.
struct RpcValue {
    QString name; // the accessor's local name
    QString text;
    bool nil = false;
    std::vector<RpcValue> items;

    const RpcValue* member(const QString& memberName) const;
    // Text of a member; empty when it is missing or nil.
    QString memberText(const QString& memberName) const;
};

// The return value of an RPC response: the first child of the response element (the Body's first element
// that is not a multi-ref target), whatever its name. Throws MalformedReply (soap_envelope.h) when the Body
// holds no response or a reference has no target.
RpcValue decodeRpcResult(const xml::Node& body);

} // namespace net::soap
