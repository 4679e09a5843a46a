/*
 * Answers SOAP requests over HTTP that insert, look up and cancel SMPs kept in memory.
 * State::handle takes a request through transport, action, XML, contract and token checks, then
 * applies the scripted answer and the service's own rules; the first step that objects records the
 * request and answers it. The public methods set scripts and held SMPs or copy out what was
 * recorded, under the same mutex that handle holds. A script counts only if it is set before the
 * request it is meant for arrives.
 */
#include "tests/peers/fake_apisul_smp.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "tests/peers/http_peer.h"
#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace peers {

namespace {

const QString kEnvNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kTempuri = QStringLiteral("http://tempuri.org/");
const QString kDc = QStringLiteral("http://schemas.datacontract.org/2004/07/");
// Built from kDc, as are the three below, so they must stay after it: objects at namespace scope
// are initialised in the order they are defined within a file.
const QString kModelo = kDc + QStringLiteral("ApisulLog.Integracao.Modelo");
const QString kChamada = kDc + QStringLiteral("ApisulLog.Integracao.Modelo.Chamada");
const QString kRetorno = kDc + QStringLiteral("ApisulLog.Integracao.Modelo.Retorno");
const QString kRetornoBase = kDc + QStringLiteral("ApisulLog.Modelo.Retorno");

// The service's data contracts as its description publishes them: each member "Name:type", "?" when nillable;
// types s string, i int, h short, b unsignedByte, l long, o boolean, d dateTime, m decimal, [Item] a list.
struct Contrato {
    // Namespace that each member element of this contract must carry.
    QString ns;
    // The order matters: a member's position here is the position desserializar demands in the
    // XML.
    QStringList membros;
};

// Built at the first call and shared afterwards. A name between brackets must have an entry of its
// own here, because desserializar looks it up with at(), which throws for an unknown key. The
// member lists are split at single spaces, so a doubled space would create an empty member.
const std::map<QString, Contrato>& contratos()
{
    static const std::map<QString, Contrato> c{
        {QStringLiteral("SMPModeloIntegracao"),
         {kModelo, QStringLiteral("CNPJEmbarcador:s? CNPJTransportadora:s? DataInicioViagem:d IdTipoOperacao:h "
                                  "Motoristas:[MotoristaModeloIntegracao]? Observacao:s? Pontos:[SMPPontoModeloIntegracao]? "
                                  "Status:s? Veiculos:[VeiculoModeloIntegracao]?")
                       .split(u' ')}},
        {QStringLiteral("VeiculoModeloIntegracao"),
         {kModelo, QStringLiteral("Autonomo:o EmitenteCNPJ:s? IdPerfil:h? IdTipoClassificacao:h IdTipoFaturamento:b? Placa:s? "
                                  "Rastreadores:[RastreadorModeloIntegracao]? TipoVeiculo:s?")
                       .split(u' ')}},
        {QStringLiteral("RastreadorModeloIntegracao"),
         {kModelo, QStringLiteral("EmitenteCNPJ:s? IdFabricante:i IdTipoComunicacao:b Numero:s?").split(u' ')}},
        {QStringLiteral("MotoristaModeloIntegracao"),
         {kModelo, QStringLiteral("IdTipoDocumento:h IdTipoMotorista:h Nome:s? NumeroDocumento:s?").split(u' ')}},
        {QStringLiteral("SMPPontoModeloIntegracao"),
         {kModelo, QStringLiteral("Apelido:s? CEP:s? Cargas:[SMPPontoCargaModeloIntegracao]? Cidade:s? Endereco:s? Estado:s? "
                                  "IdTipoPontoSMP:b Identificador:s? Pais:s? TempoPermanencia:i?")
                       .split(u' ')}},
        {QStringLiteral("SMPPontoCargaModeloIntegracao"),
         {kModelo, QStringLiteral("Projeto:s? TipoCarga:s? ValorCarga:m").split(u' ')}},
        {QStringLiteral("BuscaSMPModeloIntegracao"), {kChamada, QStringLiteral("AnoSMP:h IdSMP:l NumeroSMP:i").split(u' ')}},
        {QStringLiteral("CancelaSMPModeloIntegracao"), {kChamada, QStringLiteral("AnoSMP:h NumeroSMP:i").split(u' ')}}};
    return c;
}

// Tells whether the text can be read as the type letter, ignoring blanks around it. Integer types
// share one pattern and then differ in range: 32768 fails as h but passes as i, and 256 fails as
// b. The letter l has no test of its own and ends at the last return, where only the 64-bit limit
// counts.
bool valorValido(const QString& tipo, const QString& bruto)
{
    const QString t = bruto.trimmed();
    static const QRegularExpression inteiro(QStringLiteral(R"(^[+-]?\d+$)"));
    // Takes "5", "5." and ".5"; refuses a lone point, a decimal comma and an exponent such as
    // "1e3".
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    static const QRegularExpression dataHora(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T([01]\d|2[0-3]):[0-5]\d:[0-5]\d(\.\d+)?(Z|[+-]\d{2}:\d{2})?$)"));
    if (tipo == QLatin1String("s"))
        return true;
    if (tipo == QLatin1String("o"))
        return t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1") || t == QLatin1String("0");
    if (tipo == QLatin1String("m"))
        return decimal.match(t).hasMatch();
    if (tipo == QLatin1String("d")) {
        const QRegularExpressionMatch m = dataHora.match(t);
        // The pattern limits hours, minutes and seconds but not month and day, so the calendar
        // decides those: 2024-02-30T10:00:00 matches the pattern and is refused here.
        return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
    }
    if (!inteiro.match(t).hasMatch())
        return false;
    bool ok = false;
    // The pattern sets no limit on length, so a number of twenty nines gets this far and is caught
    // by ok being false.
    const qint64 v = t.toLongLong(&ok);
    if (tipo == QLatin1String("i"))
        return ok && v >= -2147483648LL && v <= 2147483647LL;
    if (tipo == QLatin1String("h"))
        return ok && v >= -32768 && v <= 32767;
    if (tipo == QLatin1String("b"))
        return ok && v >= 0 && v <= 255;
    return ok;
}

// Empty when the element reads as its contract; else what the formatter says.
QString desserializar(const xml::Node& e, const QString& contrato)
{
    const Contrato& c = contratos().at(contrato);
    // Position of the last member read. Demanding a higher one each time refuses both a step back
    // and a repeated element: in BuscaSMPModeloIntegracao, AnoSMP (0) after NumeroSMP (2) is out
    // of order. Skipped members are not reported, so an absent one passes.
    int ultimo = -1;
    for (xml::Node filho = e.firstChild(); filho; filho = filho.next()) {
        int i = 0;
        // Compares the part before the colon: "IdFabricante:i" gives "IdFabricante". Reaching the
        // end of the list means the contract has no such member.
        while (i < c.membros.size() && c.membros[i].section(u':', 0, 0) != filho.name())
            ++i;
        if (i == c.membros.size())
            return QStringLiteral("Element '%1' from namespace '%2' is not expected in %3.").arg(filho.name(), filho.namespaceUri(), contrato);
        if (filho.namespaceUri() != c.ns)
            return QStringLiteral("Element '%1' from namespace '%2' is not expected. Expecting namespace '%3'.")
                .arg(filho.name(), filho.namespaceUri(), c.ns);
        if (i <= ultimo)
            return QStringLiteral("Element '%1' is out of order in %2.").arg(filho.name(), contrato);
        ultimo = i;
        // For "TempoPermanencia:i?" this gives "i?"; the question mark marks the member as
        // nillable and is cut off, leaving "i".
        QString tipo = c.membros[i].section(u':', 1);
        const bool anulavel = tipo.endsWith(u'?');
        if (anulavel)
            tipo.chop(1);
        const QString nil = filho.attribute(kXsi, QStringLiteral("nil"));
        if (nil == QLatin1String("true")) {
            if (!anulavel)
                return QStringLiteral("Element '%1' of %2 cannot be null.").arg(filho.name(), contrato);
            // The content of a nil element is not looked at, but its position was already stored
            // in ultimo, so it still counts for the order.
            continue;
        }
        if (tipo.startsWith(u'[')) {
            // Strips the brackets: "[RastreadorModeloIntegracao]" names the contract of each item.
            // Items are read by recursion, and the first problem found at any depth comes back
            // unchanged. An empty list passes.
            const QString item = tipo.mid(1, tipo.size() - 2);
            for (xml::Node x = filho.firstChild(); x; x = x.next()) {
                if (x.name() != item || x.namespaceUri() != contratos().at(item).ns)
                    return QStringLiteral("Element '%1' is not expected in list %2; expecting '%3'.").arg(x.name(), filho.name(), item);
                if (const QString p = desserializar(x, item); !p.isEmpty())
                    return p;
            }
        } else if (filho.firstChild() || !valorValido(tipo, filho.text())) {
            return QStringLiteral("The value '%1' cannot be parsed as the type of %2.%3.").arg(filho.text(), contrato, filho.name());
        }
    }
    return {};
}

// Inserts corpo as it is, so callers must have escaped any free text in it.
QByteArray envelope(const QByteArray& corpo)
{
    return QByteArray("<s:Envelope xmlns:s=\"") + kEnvNs.toUtf8() + "\"><s:Body>" + corpo + "</s:Body></s:Envelope>";
}

// The codes passed in start with "a:", a prefix bound on the faultcode element itself. The text is
// escaped here but the code is not, so it must hold no XML special characters.
QByteArray falha(const QString& codigo, const QString& texto)
{
    return envelope("<s:Fault><faultcode xmlns:a=\"http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher\">"
                    + codigo.toUtf8() + "</faultcode><faultstring xml:lang=\"pt-BR\">" + xml::escape(texto)
                    + "</faultstring></s:Fault>");
}

// An empty list becomes a nil element instead of an empty one. The prefixes b and i are not
// declared here; they are bound by the Result element that resposta writes around the content.
QByteArray mensagens(const char* nome, const std::vector<std::pair<int, QString>>& itens)
{
    if (itens.empty())
        return QByteArray("<b:") + nome + " i:nil=\"true\"/>";
    QByteArray x = QByteArray("<b:") + nome + '>';
    for (const auto& [codigo, texto] : itens)
        x += "<b:RetornoMensagem><b:Codigo>" + QByteArray::number(codigo) + "</b:Codigo><b:Mensagem>" + xml::escape(texto)
             + "</b:Mensagem></b:RetornoMensagem>";
    return x + "</b:" + nome + '>';
}

} // namespace

// The state behind the public class. The inherited mutex guards the fields below once the listener
// runs, and the inherited wake and stopping end a stalled answer early.
struct FakeApisulSmp::State : HttpListener {
    // Set by the constructor before listening starts and only read afterwards.
    int token = 0;
    // Scripts for insertion are keyed by plate, those for lookup and cancellation by
    // "number/year". An entry under the empty string serves requests that have none of their own.
    std::map<QString, Answer> scripts, buscas, cancelamentos;
    // SMPs whose cancellation is answered without error but with SMPCancelada false, leaving their
    // status as it was.
    QStringList naoCanceladas;
    std::vector<SmpRequest> requests;
    std::vector<Held> smps;
    // Number the next inserted SMP gets; hold() raises it past the numbers it is given.
    int proximo = 1234;
    std::chrono::milliseconds stall{15000};

    // Matches the text "number/year", such as "1234/2025", and returns the first hit or null. The
    // pointer leads into the vector, so it is good only under the lock and until an element is
    // added.
    Held* achar(const QString& smp)
    {
        for (Held& h : smps)
            if (QStringLiteral("%1/%2").arg(h.numero).arg(h.ano) == smp)
                return &h;
        return nullptr;
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        SmpRequest r;
        r.path = QString::fromStdString(req.path);
        r.soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);
        // Kept to the end of the method, so requests are worked through one at a time; only the
        // wait of a stalled answer lets go of it.
        std::unique_lock lock(mutex);
        // Stores r as filled so far, once on each way out. A request refused before r.operacao is
        // set therefore shows in requests() but not when asking for an operation by name.
        const auto registrar = [&](const QString& problema) {
            r.problem = problema;
            requests.push_back(r);
        };
        // A SOAP 1.1 fault travels with HTTP status 500. The text sent is also what the record
        // keeps as the problem.
        const auto culpa = [&](const QString& codigo, const QString& texto) {
            registrar(texto);
            res.status = 500;
            res.set_content(falha(codigo, texto).toStdString(), "text/xml; charset=utf-8");
        };
        if (req.method != "POST" || r.path != QLatin1String(kPath)) {
            registrar(QStringLiteral("404"));
            res.status = 404;
            res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
            return;
        }
        // Blanks and letter case do not matter, so "text/xml; charset=UTF-8" passes. A missing
        // charset or the SOAP 1.2 type application/soap+xml gets 415.
        if (QString(r.contentType).remove(u' ').toLower() != QLatin1String("text/xml;charset=utf-8")) {
            registrar(QStringLiteral("415"));
            res.status = 415;
            res.set_content("Cannot process the message because the content type was not the expected type "
                            "'text/xml; charset=utf-8'.",
                            "text/plain");
            return;
        }
        // The header is accepted with or without its surrounding quotes.
        QString acao = r.soapAction;
        if (acao.size() >= 2 && acao.startsWith(u'"') && acao.endsWith(u'"'))
            acao = acao.mid(1, acao.size() - 2);
        // Takes the last part of the action, so one ending in ISMP/BuscaSMP gives "BuscaSMP". Any
        // other prefix gives an empty name, which the test below refuses.
        const QString operacao = acao.startsWith(kTempuri + QStringLiteral("ISMP/")) ? acao.section(u'/', -1) : QString();
        if (operacao != QLatin1String("InsereSMP") && operacao != QLatin1String("BuscaSMP")
            && operacao != QLatin1String("CancelaSMP"))
            return culpa(QStringLiteral("a:ActionNotSupported"),
                         QStringLiteral("The message with Action '%1' cannot be processed at the receiver, due to a "
                                        "ContractFilter mismatch at the EndpointDispatcher.")
                             .arg(acao));
        r.operacao = operacao;
        xml::Document doc;
        // Malformed XML makes the parser throw; it is turned into a fault here so that the request
        // is still recorded and answered.
        try {
            doc = xml::Document::parse(r.body, QStringLiteral("requisição"));
        } catch (const std::exception& e) {
            return culpa(QStringLiteral("a:InternalServiceFault"), QString::fromUtf8(e.what()));
        }
        // The last branch can only mean CancelaSMP, as other operations were turned away above.
        // The same holds for the later choices by operation.
        const QString parametro = operacao == QLatin1String("InsereSMP") ? QStringLiteral("smp")
                                  : operacao == QLatin1String("BuscaSMP") ? QStringLiteral("buscaSMPModeloIntegracao")
                                                                          : QStringLiteral("cancelaSMPModeloIntegracao");
        const QString contrato = operacao == QLatin1String("InsereSMP") ? QStringLiteral("SMPModeloIntegracao")
                                 : operacao == QLatin1String("BuscaSMP") ? QStringLiteral("BuscaSMPModeloIntegracao")
                                                                         : QStringLiteral("CancelaSMPModeloIntegracao");
        const xml::Node raiz = doc.root();
        // A wrong root leaves corpo null, which leaves op null in turn, so one test below covers a
        // wrong envelope, a missing body and an empty one.
        const xml::Node corpo = raiz.name() == QLatin1String("Envelope") && raiz.namespaceUri() == kEnvNs
                                    ? raiz.child(kEnvNs, QStringLiteral("Body"))
                                    : xml::Node();
        const xml::Node op = corpo ? corpo.firstChild() : xml::Node();
        const auto desserializacao = [&](const QString& detalhe) {
            culpa(QStringLiteral("a:DeserializationFailed"),
                  QStringLiteral("The formatter threw an exception while trying to deserialize the message: There was an "
                                 "error while trying to deserialize parameter %1:%2. %3")
                      .arg(kTempuri, parametro, detalhe));
        };
        // The body must hold the operation and nothing after it. The order of the tests matters:
        // corpo is used only once op is known to exist.
        if (!op || op.name() != operacao || op.namespaceUri() != kTempuri || corpo.firstChild().next())
            return desserializacao(QStringLiteral("The body does not hold the operation %1.").arg(operacao));
        // The operation holds exactly two elements in fixed order, the token and then the
        // parameter. A token that is no integer is a deserialization fault, while a wrong integer
        // gets as far as the 401 refusal.
        const xml::Node tokenNo = op.firstChild();
        const xml::Node param = tokenNo ? tokenNo.next() : xml::Node();
        if (!tokenNo || tokenNo.name() != QLatin1String("token") || tokenNo.namespaceUri() != kTempuri
            || !valorValido(QStringLiteral("i"), tokenNo.text()))
            return desserializacao(QStringLiteral("Element 'token' is missing or invalid."));
        if (!param || param.name() != parametro || param.namespaceUri() != kTempuri || param.next())
            return desserializacao(QStringLiteral("Element '%1' is missing or misplaced.").arg(parametro));
        if (const QString p = desserializar(param, contrato); !p.isEmpty())
            return desserializacao(p);
        r.token = tokenNo.text().trimmed();

        // Uses the contract's own namespace, since an insertion's members live in kModelo and
        // those of the other two operations in kChamada.
        const auto texto = [&](const char* nome) { return param.child(contratos().at(contrato).ns, QLatin1String(nome)).text().trimmed(); };
        if (operacao == QLatin1String("InsereSMP")) {
            // The plate is that of the vehicle classified as 1; if several are, the last one
            // counts, and with none r.placa stays empty.
            for (const xml::Node& v : param.child(kModelo, QStringLiteral("Veiculos")).children())
                if (v.child(kModelo, QStringLiteral("IdTipoClassificacao")).text().trimmed() == QLatin1String("1"))
                    r.placa = v.child(kModelo, QStringLiteral("Placa")).text();
        } else {
            // Same form as achar builds and the script maps use, for example "1234/2025".
            r.smp = texto("NumeroSMP") + u'/' + texto("AnoSMP");
        }
        // Declares the prefixes a, b and i that conteudo relies on, so content written for this
        // answer cannot be sent without it.
        const auto resposta = [&](const QByteArray& conteudo) {
            const QByteArray o = operacao.toUtf8();
            res.set_content(envelope("<" + o + "Response xmlns=\"" + kTempuri.toUtf8() + "\"><" + o + "Result xmlns:a=\""
                                     + kRetorno.toUtf8() + "\" xmlns:b=\"" + kRetornoBase.toUtf8() + "\" xmlns:i=\"" + kXsi.toUtf8()
                                     + "\">" + conteudo + "</" + o + "Result></" + o + "Response>")
                                .toStdString(),
                            "text/xml; charset=utf-8");
        };
        // A refusal is a normal response with TransacaoOk false and a list of messages, unlike the
        // fault sent by culpa. The record keeps the message texts joined by "; ".
        const auto recusa = [&](const std::vector<std::pair<int, QString>>& erros, const QByteArray& resto) {
            QStringList l;
            for (const auto& e : erros)
                l << e.second;
            registrar(l.join(QStringLiteral("; ")));
            resposta(mensagens("MensagensErro", erros) + "<b:TransacaoOk>false</b:TransacaoOk>" + resto);
        };
        // Members the answer of each operation still carries when refused: zero numbers, a nil SMP
        // or a cancellation marked false.
        const QByteArray restoVazio = operacao == QLatin1String("InsereSMP")
                                          ? QByteArray("<b:MensagensAviso i:nil=\"true\"/><b:MensagensSucesso i:nil=\"true\"/>"
                                                       "<a:AnoSMP>0</a:AnoSMP><a:IdSMP>0</a:IdSMP><a:NumeroSMP>0</a:NumeroSMP>")
                                      : operacao == QLatin1String("BuscaSMP") ? QByteArray("<a:SMP i:nil=\"true\"/>")
                                                                              : QByteArray("<a:SMPCancelada>false</a:SMPCancelada>");
        // Checked before the scripts, so a request with a wrong token does not use up an answer
        // meant for one time.
        if (r.token != QString::number(token))
            return recusa({{401, QStringLiteral("Token inválido ou expirado")}}, restoVazio);

        const std::map<QString, Answer>& roteiro = operacao == QLatin1String("InsereSMP") ? scripts
                                                   : operacao == QLatin1String("BuscaSMP") ? buscas
                                                                                           : cancelamentos;
        const QString chaveRoteiro = operacao == QLatin1String("InsereSMP") ? r.placa : r.smp;
        // The exact key comes first, then the entry under the empty string, and without either the
        // request is accepted.
        auto s = roteiro.find(chaveRoteiro);
        if (s == roteiro.end())
            s = roteiro.find(QString());
        // A copy, because the entry it comes from may be erased on the next step while a is still
        // needed.
        const Answer a = s == roteiro.end() ? Answer::accept() : s->second;
        // Removes the entry that matched, be it the specific one or the general one. It is used up
        // even if the rules below go on to refuse the request.
        if (a.once)
            (operacao == QLatin1String("InsereSMP") ? scripts : operacao == QLatin1String("BuscaSMP") ? buscas : cancelamentos)
                .erase(s->first);
        // Scripted refusals and faults return before the list of SMPs is touched, so they leave
        // nothing inserted or cancelled.
        if (a.kind == Answer::Kind::Refuse)
            return recusa({{1010, QStringLiteral("Veículo sem rastreador homologado")},
                           {1020, QStringLiteral("Motorista sem cadastro no gerenciamento de risco")}},
                          restoVazio);
        if (a.kind == Answer::Kind::Fault)
            return culpa(QStringLiteral("a:InternalServiceFault"), a.texto);

        // What the service refuses, then what it takes (a lost answer's too).
        QByteArray conteudo;
        if (operacao == QLatin1String("InsereSMP")) {
            const QString inicio = texto("DataInicioViagem"), embarcador = texto("CNPJEmbarcador");
            // The contract lets members be absent or blank, so obligatory ones have to be tested
            // here: a request without DataInicioViagem reads well and is then refused with 1001.
            if (inicio.isEmpty())
                return recusa({{1001, QStringLiteral("Data de início da viagem obrigatória")}}, restoVazio);
            if (embarcador.isEmpty())
                return recusa({{1002, QStringLiteral("CNPJ do embarcador obrigatório")}}, restoVazio);
            // The same plate, start and shipper may be held only once unless the earlier SMP was
            // cancelled. A client that repeats an insertion after losing the answer therefore gets
            // 1409 with the number already given. The start is compared as text, so one instant
            // written in two ways counts as two.
            for (const Held& h : smps)
                if (h.status != QLatin1String("Cancelada") && h.placa == r.placa && h.inicio == inicio
                    && h.embarcador == embarcador)
                    return recusa({{1409, QStringLiteral("SMP %1/%2 já cadastrada para o veículo %3 com início em %4")
                                              .arg(h.numero)
                                              .arg(h.ano)
                                              .arg(r.placa, inicio)}},
                                  restoVazio);
            // The first insertion gets 1234 and the next 1235, unless hold() has moved the
            // counter; the year is that of the machine's current date.
            Held novo{proximo++, QDate::currentDate().year(), QStringLiteral("Em viagem"), r.placa, inicio, embarcador};
            smps.push_back(novo);
            const bool sucesso = a.kind != Answer::Kind::AcceptNoSuccess;
            const bool aviso = a.kind == Answer::Kind::AcceptWarning;
            // Warning and success lists depend on the scripted kind, while TransacaoOk is true in
            // either case. IdSMP is derived from the number so that the two differ: 1234 gives
            // 12341.
            conteudo = "<b:MensagensErro i:nil=\"true\"/><b:TransacaoOk>true</b:TransacaoOk>"
                       + mensagens("MensagensAviso", aviso ? std::vector<std::pair<int, QString>>{{301, QStringLiteral("Ponto sem coordenadas: localizado pelo CEP")}}
                                                           : std::vector<std::pair<int, QString>>{})
                       + mensagens("MensagensSucesso", sucesso ? std::vector<std::pair<int, QString>>{{200, QStringLiteral("SMP cadastrada com sucesso")}}
                                                               : std::vector<std::pair<int, QString>>{})
                       + "<a:AnoSMP>" + QByteArray::number(novo.ano) + "</a:AnoSMP><a:IdSMP>" + QByteArray::number(novo.numero * 10 + 1)
                       + "</a:IdSMP><a:NumeroSMP>" + QByteArray::number(novo.numero) + "</a:NumeroSMP>";
        } else {
            // The pointer stays good through both branches, as the lock is held and neither of
            // them adds to the list.
            Held* h = achar(r.smp);
            if (!h)
                return recusa({{1404, QStringLiteral("SMP %1 não encontrada").arg(r.smp)}}, restoVazio);
            if (operacao == QLatin1String("BuscaSMP")) {
                // An SMP put in through hold() may have no start; a fixed date stands in so that
                // the element still reads as a dateTime.
                conteudo = "<b:MensagensErro i:nil=\"true\"/><b:TransacaoOk>true</b:TransacaoOk><a:SMP xmlns:c=\"" + kModelo.toUtf8()
                           + "\"><c:CNPJEmbarcador>" + xml::escape(h->embarcador) + "</c:CNPJEmbarcador><c:DataInicioViagem>"
                           + xml::escape(h->inicio.isEmpty() ? QStringLiteral("2024-01-01T00:00:00") : h->inicio)
                           + "</c:DataInicioViagem><c:Status>" + xml::escape(h->status) + "</c:Status></a:SMP>";
            } else {
                if (h->status == QLatin1String("Cancelada"))
                    return recusa({{1410, QStringLiteral("SMP %1 já cancelada").arg(r.smp)}}, restoVazio);
                // For an SMP in naoCanceladas the answer says TransacaoOk true but SMPCancelada
                // false, and the status does not change. A repeated cancellation then gets the
                // same answer instead of 1410.
                const bool feito = !naoCanceladas.contains(r.smp);
                if (feito)
                    h->status = QStringLiteral("Cancelada");
                conteudo = QByteArray("<b:MensagensErro i:nil=\"true\"/><b:TransacaoOk>true</b:TransacaoOk><a:SMPCancelada>")
                           + (feito ? "true" : "false") + "</a:SMPCancelada>";
            }
        }
        // Recorded before the answer goes out, so requests() already shows a request whose answer
        // is stalled or dropped.
        registrar({});
        switch (a.kind) {
        // Waiting releases the lock, so other requests and the public methods go on meanwhile. It
        // ends when the time is up or the listener is stopping, and returns without having set any
        // content.
        case Answer::Kind::Stall: wake.wait_for(lock, stall, [this] { return stopping; }); return;
        case Answer::Kind::Drop:
            // Announces 4096 bytes and then has the provider fail at once, so the client sees an
            // answer begin and the connection break before the body is complete.
            res.set_content_provider(4096, "text/xml", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        case Answer::Kind::Malformed:
            // The flag the reader must not take: no answer is handed out.
            conteudo.replace("<b:TransacaoOk>true</b:TransacaoOk>", "<b:TransacaoOk>sim</b:TransacaoOk>");
            return resposta(conteudo);
        // Left for the accepting kinds; Refuse and Fault have already returned above.
        default: return resposta(conteudo);
        }
    }
};

// The token is stored before listen, since requests may arrive as soon as the port is open. The
// handler captures this and reaches the state through d_.
FakeApisulSmp::FakeApisulSmp(int token, const TestCa* ca, int port) : d_(std::make_unique<State>())
{
    d_->token = token;
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); }, "fake_apisul_smp",
               port);
}

// Closing comes before d_ is released, because the handler uses the maps and the mutex that live
// in it.
FakeApisulSmp::~FakeApisulSmp() { d_->close(); }

QString FakeApisulSmp::address() const { return d_->address(); }

// A second call for the same plate replaces the earlier answer; answers do not queue up. The two
// methods below work alike on their own maps.
void FakeApisulSmp::script(const QString& placa, Answer answer)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[placa] = answer;
}

void FakeApisulSmp::scriptLookup(const QString& smp, Answer answer)
{
    std::lock_guard lock(d_->mutex);
    d_->buscas[smp] = answer;
}

void FakeApisulSmp::scriptCancellation(const QString& smp, Answer answer)
{
    std::lock_guard lock(d_->mutex);
    d_->cancelamentos[smp] = answer;
}

void FakeApisulSmp::cancellationNotDone(const QString& smp)
{
    std::lock_guard lock(d_->mutex);
    d_->naoCanceladas << smp;
}

// The duration is read when a stall begins, so a change does not affect a request already waiting.
void FakeApisulSmp::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

// An SMP that is not held is ignored without notice. The status is free text, but "Cancelada" has
// an effect in handle: it refuses a further cancellation and lets the same trip be inserted again.
void FakeApisulSmp::setStatus(const QString& smp, const QString& status)
{
    std::lock_guard lock(d_->mutex);
    if (Held* h = d_->achar(smp))
        h->status = status;
}

// Keeps later insertions from reusing the number: holding 2000 makes the next one 2001, while
// holding 10 leaves the counter at 1234. Duplicates are not checked, and achar finds the one added
// first.
void FakeApisulSmp::hold(const Held& smp)
{
    std::lock_guard lock(d_->mutex);
    d_->smps.push_back(smp);
    d_->proximo = std::max(d_->proximo, smp.numero + 1);
}

// Returns a copy made under the lock, so the caller can read it while requests go on; later
// changes do not show in it.
std::vector<FakeApisulSmp::Held> FakeApisulSmp::held() const
{
    std::lock_guard lock(d_->mutex);
    return d_->smps;
}

std::vector<SmpRequest> FakeApisulSmp::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

// Takes no lock itself: requests() locks while it copies, and the filter then runs on that copy.
// The order of recording is kept.
std::vector<SmpRequest> FakeApisulSmp::requests(const QString& operacao) const
{
    std::vector<SmpRequest> r;
    for (const SmpRequest& p : requests())
        if (p.operacao == operacao)
            r.push_back(p);
    return r;
}

} // namespace peers
