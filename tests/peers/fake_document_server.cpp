#include "tests/peers/fake_document_server.h"
#include "tests/peers/test_ca.h"
#include <cctype>
#include <condition_variable>
#include <deque>
#include <QStringEncoder>
#include "tests/peers/http_peer.h"
#include <httplib.h>
#include <map>
#include <mutex>
#include <QDateTime>
#include <algorithm>
#include <optional>
#include <thread>

namespace peers {
namespace {

using Script = FakeDocumentServer::Script;
using Operation = FakeDocumentServer::Operation;

const char* const kText = "text/plain; charset=utf-8";
const char* const kForm = "application/x-www-form-urlencoded";

// application/x-www-form-urlencoded decoding: "+" a blank, "%" and two hexadecimal digits a byte, the
// bytes UTF-8. nullopt for a broken escape.
std::optional<QString> formDecoded(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= text.size() || !std::isxdigit(uchar(text.at(i + 1))) || !std::isxdigit(uchar(text.at(i + 2))))
                return std::nullopt;
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

QString valueOf(const Pairs& pairs, const QString& name)
{
    for (const auto& [n, v] : pairs)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool has(const Pairs& pairs, const QString& name)
{
    for (const auto& p : pairs)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "a=1&b=2" into its pairs, each part split at its first "="; a part named in flags may come bare (its value
// empty). The problem, or empty.
QString readPairs(const QByteArray& text, Pairs& out, const char* what, const QStringList& flags = {})
{
    if (text.isEmpty())
        return {};
    for (const QByteArray& part : text.split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 && flags.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) {
            out.emplace_back(QString::fromUtf8(part), QString());
            continue;
        }
        if (eq <= 0)
            return QStringLiteral("%1 sem nome=valor: %2").arg(QLatin1String(what), QString::fromUtf8(part));
        const auto name = formDecoded(part.left(eq));
        const auto value = formDecoded(part.mid(eq + 1));
        if (!name || !value)
            return QStringLiteral("%1 com codificação inválida: %2").arg(QLatin1String(what), QString::fromUtf8(part));
        out.emplace_back(*name, *value);
    }
    return {};
}

const QStringList& consultaFields()
{
    static const QStringList all{
        "nprotenvio", "chave",        "cstat",           "xmotivo",   "motivo",
        "situacao",   "envemail",     "email",           "emailtomador", "dtcancelamento",
        "dtautorizacao", "nnf",       "nct",             "nmdf",      "numero",
        "serie",      "nprotcanc",    "xmldestinatario", "xmlcteautorizado", "xmlcancdestinatario",
        "xmlctecancelamento", "xml",  "dtencerramento",  "nprotenc",  "handle",
        "lote",       "idintegracao", "nrps",            "cnpj"};
    return all;
}

QString visaoOf(const QString& kind)
{
    static const std::map<QString, QString> views{{"nfe", "TspdNFe"},
                                                  {"nfce", "TspdNFCe"},
                                                  {"cte", "TspdCTe"},
                                                  {"mdfe", "TspdMDFe"},
                                                  {"nfse", "TspdNFSe"}};
    const auto it = views.find(kind);
    return it == views.end() ? QString() : it->second;
}

} // namespace

QString ManagerAccount::cookie() const
{
    return QStringLiteral("ManagerAPIWeb=cnpj=%1&grupo=%2&usuario=%3&senha=%4;").arg(cnpj, grupo, usuario, senha);
}

QString ManagerRequest::param(const QString& name) const { return valueOf(query, name); }
QString ManagerRequest::field(const QString& name) const { return valueOf(fields, name); }
QString ManagerRequest::header(const QString& name) const { return valueOf(headers, name); }

Script Script::reply(const QString& body, const QByteArray& charset)
{
    Script s;
    s.kind = Kind::Body;
    s.body = body;
    s.charset = charset;
    return s;
}
Script Script::exception(const QString& name, const QString& message)
{
    Script s;
    s.kind = Kind::Exception;
    s.name = name;
    s.message = message;
    return s;
}
Script Script::stallFor(std::chrono::milliseconds duration)
{
    Script s;
    s.kind = Kind::Stall;
    s.stall = duration;
    return s;
}
Script Script::drop()
{
    Script s;
    s.kind = Kind::Drop;
    return s;
}
Script Script::html()
{
    Script s;
    s.kind = Kind::Html;
    return s;
}
Script Script::truncated()
{
    Script s;
    s.kind = Kind::Truncated;
    return s;
}
Script Script::httpStatus(int status, const QString& body)
{
    Script s;
    s.kind = Kind::Status;
    s.status = status;
    s.body = body;
    return s;
}

struct FakeDocumentServer::State : HttpListener {
    ManagerAccount account;
    QString delimitador;
    std::map<QString, Operation> operations; // "kind/operation", "*/operation"
    std::map<QString, std::vector<Pairs>> documents;
    std::map<QString, std::deque<Script>> scripts;
    std::vector<ManagerRequest> requests;

    QString erro(const QString& name, const QString& message) const
    {
        return QStringLiteral("EXCEPTION") + delimitador + name + delimitador + message;
    }
    const Operation* operation(const QString& kind, const QString& name) const
    {
        for (const QString& key : {kind + u'/' + name, QStringLiteral("*/") + name}) {
            const auto it = operations.find(key);
            if (it != operations.end())
                return &it->second;
        }
        return nullptr;
    }
    QString consulta(const ManagerRequest& r) const;
    // Voidings: the ranges voided so far per kind and series, and the last protocol given.
    std::map<QString, std::vector<std::pair<qlonglong, qlonglong>>> inutilizadas;
    qlonglong protocolos = 0;
    QString inutiliza(const ManagerRequest& r);
    // Modes and status: the mode word in force per kind, the environment, the certificate's expiry (none:
    // not registered) and the company's city (NFSe).
    std::map<QString, QString> modos;
    int ambiente = 2;
    std::map<QString, QDateTime> vencimentos; // by CNPJ; a CNPJ without one has no certificate
    std::optional<QDateTime> vencimentoDaConta() const
    {
        const auto it = vencimentos.find(account.cnpj);
        return it == vencimentos.end() ? std::nullopt : std::optional<QDateTime>(it->second);
    }
    QString cidade;
    QString modo(const ManagerRequest& r);
    QString status(const ManagerRequest& r) const;
    void handle(const httplib::Request& req, httplib::Response& res);
};

QString FakeDocumentServer::State::consulta(const ManagerRequest& r) const
{
    const QStringList campos = r.param(QStringLiteral("Campos")).split(u',', Qt::SkipEmptyParts);
    // Conditions "name=value" joined by " and ".
    Pairs condicoes;
    for (const QString& c : r.param(QStringLiteral("Filtro")).split(QStringLiteral(" and "), Qt::SkipEmptyParts))
        condicoes.emplace_back(c.section(u'=', 0, 0).trimmed(), c.section(u'=', 1));
    const QString limiteTexto = r.param(QStringLiteral("limite"));
    const int limite = limiteTexto.isEmpty() ? -1 : limiteTexto.toInt();

    QStringList linhas;
    const auto it = documents.find(r.kind);
    if (it != documents.end()) {
        for (const Pairs& doc : it->second) {
            if (limite >= 0 && linhas.size() >= limite)
                break;
            bool casa = true;
            for (const auto& [nome, valor] : condicoes)
                casa = casa && valueOf(doc, nome) == valor;
            if (!casa)
                continue;
            QStringList valores;
            for (const QString& campo : campos) {
                const QString v = valueOf(doc, campo.trimmed());
                valores << (campo.trimmed().startsWith(QLatin1String("xml"), Qt::CaseInsensitive) && !v.isEmpty()
                                ? QStringLiteral("<![CDATA[") + v + QStringLiteral("]]>")
                                : v);
            }
            linhas << valores.join(delimitador);
        }
    }
    return linhas.join(QStringLiteral("\r\n"));
}

// The voiding request as the server checks it before it asks the authority, and the authority's rules
// for the range and the justification; a refusal comes in the voiding's error form (commas).
QString FakeDocumentServer::State::inutiliza(const ManagerRequest& r)
{
    const bool cte = r.kind == QLatin1String("cte");
    const QStringList ordem = cte ? QStringList{"Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa", "arquivo"}
                                  : QStringList{"Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin", "Justificativa"};
    const auto recusa = [](const QString& texto) { return QStringLiteral("EXCEPTION,EInutilizacao,") + texto; };
    QStringList nomes;
    for (const auto& [nome, valor] : r.fields)
        nomes << nome;
    if (nomes != ordem)
        return recusa(QStringLiteral("Campos fora da ordem: ") + nomes.join(u','));
    if (cte) {
        QStringList linhas;
        for (int i = 0; i < 6; ++i)
            linhas << r.fields.at(std::size_t(i)).first + u'=' + r.fields.at(std::size_t(i)).second;
        if (r.field(QStringLiteral("arquivo")) != linhas.join(QStringLiteral("\r\n")))
            return recusa(QStringLiteral("arquivo diferente dos campos"));
    } else if (r.field(QStringLiteral("Grupo")) != account.grupo) {
        return recusa(QStringLiteral("Grupo diferente da conta"));
    }
    if (r.field(QStringLiteral("cnpj")) != account.cnpj)
        return recusa(QStringLiteral("Rejeicao: 213 - CNPJ do emitente difere do CNPJ do certificado"));
    bool ok1 = false, ok2 = false, ok3 = false;
    const int ano = r.field(QStringLiteral("Ano")).toInt(&ok1);
    const QString serie = r.field(QStringLiteral("Serie"));
    const qlonglong inicial = r.field(cte ? QStringLiteral("CTIni") : QStringLiteral("NFIni")).toLongLong(&ok2);
    const qlonglong final = r.field(cte ? QStringLiteral("CTFin") : QStringLiteral("NFFin")).toLongLong(&ok3);
    const QString just = r.field(QStringLiteral("Justificativa"));
    if (!ok1 || ano < 0 || ano > 99)
        return recusa(QStringLiteral("Rejeicao: 452 - Ano de inutilizacao invalido"));
    if (serie.isEmpty() || (r.kind != QLatin1String("nfse") && (serie.toInt() < 0 || serie.toInt() > 999)))
        return recusa(QStringLiteral("Rejeicao: 244 - Serie invalida"));
    if (!ok2 || !ok3 || inicial < 1 || final < inicial)
        return recusa(QStringLiteral("Rejeicao: 241 - Numero final menor que numero inicial"));
    if (just.size() < 15 || just.size() > 255 || just != just.trimmed() || just.contains(u'\r') || just.contains(u'\n'))
        return recusa(QStringLiteral("Rejeicao: 225 - Falha no Schema XML: xJust invalido"));
    auto& faixas = inutilizadas[r.kind + u'/' + serie];
    for (const auto& [de, ate] : faixas)
        if (inicial <= ate && final >= de)
            return recusa(QStringLiteral("Rejeicao: 256 - Uma das numeracoes informadas ja esta inutilizada"));
    faixas.emplace_back(inicial, final);
    const QString protocolo = QStringLiteral("1352%1%2").arg(ano, 2, 10, QChar(u'0')).arg(++protocolos, 9, 10, QChar(u'0'));
    return protocolo + (cte ? QStringLiteral("|102|Inutilizacao de numero homologado")
                            : QStringLiteral("|102|,Inutilizacao de numero homologado"));
}

namespace {

// The mode words the server takes per kind, as it writes them.
const QStringList& palavrasModo(const QString& kind)
{
    static const std::map<QString, QStringList> palavras{
        {"cte", {"Normal", "FSDA", "SVCRS", "SVCSP"}},
        {"nfe", {"Normal", "FSDA", "SVCAN", "SVCRS", "EPEC", "SCAN", "DPEC"}},
        {"mdfe", {"NORMAL", "CONTINGENCIA"}},
        {"nfce", {"1", "FSDA", "10"}}};
    static const QStringList nenhuma;
    const auto it = palavras.find(kind);
    return it == palavras.end() ? nenhuma : it->second;
}

} // namespace

// "modo": the settings (getconfig, GetConfig=1), a mode change (Modo=word, refused for a word the kind
// does not take), the certificate's expiry (GETVENCIMENTOCERTIFICADO with the account's group and CNPJ,
// NFSe the city first), the taxable-unit printing switch.
QString FakeDocumentServer::State::modo(const ManagerRequest& r)
{
    const QString atual = modos.count(r.kind) ? modos.at(r.kind) : palavrasModo(r.kind).value(0);
    QStringList nomes;
    for (const auto& [nome, valor] : r.query)
        nomes << nome.toLower();
    if (has(r.query, QStringLiteral("GETVENCIMENTOCERTIFICADO"))) {
        const QStringList ordem = r.kind == QLatin1String("nfse")
                                      ? QStringList{"getvencimentocertificado", "nomecidade", "grupo", "cnpj"}
                                      : QStringList{"getvencimentocertificado", "grupo", "cnpj"};
        if (nomes != ordem)
            return erro(QStringLiteral("EParametro"), QStringLiteral("Parâmetros fora da ordem: ") + nomes.join(u','));
        if (r.param(QStringLiteral("Grupo")) != account.grupo)
            return erro(QStringLiteral("ECertificado"), QStringLiteral("Grupo não cadastrado: ") + r.param(QStringLiteral("Grupo")));
        if (r.kind == QLatin1String("nfse") && r.param(QStringLiteral("nomecidade")) != cidade)
            return erro(QStringLiteral("ECertificado"), QStringLiteral("Cidade não configurada: ") + r.param(QStringLiteral("nomecidade")));
        const auto it = vencimentos.find(r.param(QStringLiteral("CNPJ")));
        return it == vencimentos.end() ? QString() : it->second.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (has(r.query, QStringLiteral("getconfig")) || r.param(QStringLiteral("GetConfig")) == QLatin1String("1"))
        return QStringLiteral("ModoOperacao=%1\r\nAmbiente=%2\r\nNumeroAutomatico=0").arg(atual).arg(ambiente);
    if (has(r.query, QStringLiteral("Modo"))) {
        const QString pedido = r.param(QStringLiteral("Modo"));
        const QStringList& aceitas = palavrasModo(r.kind);
        const auto it = std::find_if(aceitas.begin(), aceitas.end(),
                                     [&](const QString& p) { return p.compare(pedido, Qt::CaseInsensitive) == 0; });
        if (pedido.isEmpty() || it == aceitas.end())
            return erro(QStringLiteral("EModoOperacao"), QStringLiteral("Modo de operação inválido: ") + pedido);
        modos[r.kind] = *it;
        return QStringLiteral("OK") + delimitador + QStringLiteral("Modo de operação alterado para ") + *it;
    }
    if (has(r.query, QStringLiteral("ImprimirUnidadeTributada")))
        return QStringLiteral("OK");
    return erro(QStringLiteral("EParametro"), QStringLiteral("Operação de modo não informada"));
}

// "status": the environment, the mode in force and the two services' situations, or the expired
// certificate's text.
QString FakeDocumentServer::State::status(const ManagerRequest& r) const
{
    const auto vencimento = vencimentoDaConta();
    if (vencimento && *vencimento < QDateTime::currentDateTime())
        return erro(QStringLiteral("ECertificado"),
                    QStringLiteral("Certificado vencido em ") + vencimento->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    const QString atual = modos.count(r.kind) ? modos.at(r.kind) : palavrasModo(r.kind).value(0);
    return QStringLiteral("[Status]\r\nAMBIENTE=%1|MODOATUAL=%2|SCAN=107 Servico SVC em operacao|"
                          "NORMAL=107 Servico em Operacao|[Estatística]\r\nEnviados=0")
        .arg(ambiente == 1 ? QStringLiteral("Produção") : QStringLiteral("Homologação"), atual);
}

void FakeDocumentServer::State::handle(const httplib::Request& req, httplib::Response& res)
{
    ManagerRequest r;
    r.method = QString::fromStdString(req.method);
    r.target = QString::fromStdString(req.target);
    r.path = r.target.section(u'?', 0, 0);
    for (const auto& [name, value] : req.headers)
        r.headers.emplace_back(QString::fromStdString(name), QString::fromStdString(value));
    r.body = QByteArray::fromStdString(req.body);

    std::unique_lock lock(mutex);
    const auto refuse = [&](const QString& problem, int status, const QString& name, const QString& message) {
        r.problem = problem;
        requests.push_back(r);
        res.status = status;
        res.set_content(erro(name, message).toStdString(), kText);
    };

    const QString prefix = QStringLiteral("/ManagerAPIWeb/");
    const QStringList parts = r.path.startsWith(prefix) ? r.path.mid(prefix.size()).split(u'/') : QStringList();
    if (parts.size() == 2) {
        r.kind = parts.at(0);
        r.operation = parts.at(1);
    }
    const Operation* op = parts.size() == 2 ? operation(r.kind, r.operation) : nullptr;
    if (!op)
        return refuse(QStringLiteral("operação desconhecida %1").arg(r.path), 404, QStringLiteral("ERotaInvalida"),
                      QStringLiteral("Operação não encontrada: ") + r.path);
    if (r.header(QStringLiteral("Cookie")) != account.cookie())
        return refuse(r.header(QStringLiteral("Cookie")).isEmpty() ? QStringLiteral("sem cookie")
                                                                    : QStringLiteral("cookie diferente da conta"),
                      200, QStringLiteral("EAutenticacao"), QStringLiteral("Acesso negado."));
    if (r.method != op->method)
        return refuse(QStringLiteral("método %1 em vez de %2").arg(r.method, op->method), 405,
                      QStringLiteral("EMetodo"), QStringLiteral("Método não permitido: ") + r.method);

    const qsizetype q = r.target.indexOf(u'?');
    QString problem = readPairs(q < 0 ? QByteArray() : r.target.mid(q + 1).toUtf8(), r.query, "parâmetro", op->flags);
    if (problem.isEmpty() && r.method == QLatin1String("POST")) {
        const QString type = r.header(QStringLiteral("Content-Type"));
        if (type.section(u';', 0, 0).trimmed() != QLatin1String(kForm))
            problem = QStringLiteral("content type %1").arg(type);
        else if (op->form == Operation::Form::Fields)
            problem = readPairs(r.body, r.fields, "campo");
        else if (r.body.contains('&') || r.body.contains('='))
            problem = QStringLiteral("texto codificado com & ou = sem codificação");
        else if (const auto text = formDecoded(r.body); !text)
            problem = QStringLiteral("texto com codificação inválida");
        else
            for (const QString& line : text->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                if (!line.contains(u'=')) {
                    problem = QStringLiteral("linha sem nome=valor: %1").arg(line);
                    break;
                }
                r.fields.emplace_back(line.section(u'=', 0, 0), line.section(u'=', 1));
            }
    }
    const Pairs& given = r.method == QLatin1String("POST") ? r.fields : r.query;
    for (const auto& [name, value] : given)
        if (problem.isEmpty() && !op->fields.contains(name, Qt::CaseInsensitive))
            problem = QStringLiteral("campo desconhecido %1").arg(name);
    if (problem.isEmpty() && r.operation == QLatin1String("consulta")) {
        const QString visao = r.param(QStringLiteral("Visao"));
        if (r.param(QStringLiteral("Campos")).isEmpty())
            problem = QStringLiteral("Campos não informado");
        else if (has(r.query, QStringLiteral("Visao")) && visao != visaoOf(r.kind))
            problem = QStringLiteral("Visao %1 em %2").arg(visao, r.kind);
        for (const QString& c : r.param(QStringLiteral("Campos")).split(u','))
            if (problem.isEmpty() && !consultaFields().contains(c.trimmed(), Qt::CaseInsensitive))
                problem = QStringLiteral("campo de consulta desconhecido %1").arg(c);
    }
    if (!problem.isEmpty())
        return refuse(problem, 200, QStringLiteral("EParametro"), problem);

    const QString filtro = r.param(QStringLiteral("Filtro"));
    r.key = filtro.startsWith(QLatin1String("chave="), Qt::CaseInsensitive) ? filtro.mid(6).section(u' ', 0, 0)
                                                                          : r.field(QStringLiteral("ChaveNota"));
    requests.push_back(r);

    std::optional<Script> script;
    auto& queue = scripts[r.kind + u'/' + r.operation];
    if (!queue.empty()) {
        script = queue.front();
        queue.pop_front();
    }
    using K = Script::Kind;
    if (script && script->kind == K::Stall)
        wake.wait_for(lock, script->stall, [this] { return stopping; });
    res.status = 200;
    if (script && script->kind == K::Body) {
        QStringEncoder encoder(script->charset.constData());
        const QByteArray bytes = encoder(script->body);
        return res.set_content(bytes.toStdString(), "text/plain; charset=" + script->charset.toStdString());
    }
    if (script && script->kind == K::Exception)
        return res.set_content(erro(script->name, script->message).toStdString(), kText);
    if (script && script->kind == K::Html)
        return res.set_content("<!DOCTYPE html><html><head><title>502 Proxy Error</title></head>"
                               "<body><h1>Proxy Error</h1></body></html>",
                               "text/html; charset=utf-8");
    if (script && script->kind == K::Status) {
        res.status = script->status;
        return res.set_content(script->body.toStdString(), kText);
    }
    // The operation takes effect; a drop or a truncation then loses (part of) its reply.
    const std::string body = op->answer ? op->answer(r).toStdString() : std::string();
    if (script && (script->kind == K::Drop || script->kind == K::Truncated)) {
        const std::string sent = script->kind == K::Drop ? std::string() : body.substr(0, body.size() / 2);
        res.set_content_provider(body.size() + 16, kText, [sent](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0 && !sent.empty())
                sink.write(sent.data(), sent.size());
            return false;
        });
        return;
    }
    res.set_content(body, kText);
}

FakeDocumentServer::FakeDocumentServer(const ManagerAccount& account, const QString& delimitador, const TestCa* ca,
                                       int port)
    : d_(std::make_unique<State>())
{
    d_->account = account;
    d_->delimitador = delimitador;
    d_->vencimentos[account.cnpj] = QDateTime::currentDateTime().addDays(365);
    Operation consulta;
    consulta.method = QStringLiteral("GET");
    consulta.fields = {"Campos", "Visao", "Filtro", "limite", "Inicio", "Ordem"};
    consulta.answer = [state = d_.get()](const ManagerRequest& r) { return state->consulta(r); };
    d_->operations[QStringLiteral("*/consulta")] = consulta;
    for (const char* kind : {"cte", "nfe", "nfse"}) {
        Operation inutiliza;
        inutiliza.method = QStringLiteral("POST");
        inutiliza.fields = QLatin1String(kind) == QLatin1String("cte")
                               ? QStringList{"Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa", "arquivo"}
                               : QStringList{"Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin", "Justificativa"};
        inutiliza.answer = [state = d_.get()](const ManagerRequest& r) { return state->inutiliza(r); };
        d_->operations[QLatin1String(kind) + QStringLiteral("/inutiliza")] = inutiliza;
    }
    for (const char* kind : {"cte", "nfe", "nfce", "mdfe", "nfse"}) {
        Operation modo;
        modo.method = QStringLiteral("GET");
        modo.fields = {"getconfig", "GetConfig", "Modo", "GETVENCIMENTOCERTIFICADO", "Grupo", "CNPJ", "nomecidade",
                       "ImprimirUnidadeTributada"};
        modo.flags = {"getconfig", "GETVENCIMENTOCERTIFICADO"};
        modo.answer = [state = d_.get()](const ManagerRequest& r) { return state->modo(r); };
        d_->operations[QLatin1String(kind) + QStringLiteral("/modo")] = modo;
        Operation status;
        status.method = QStringLiteral("GET");
        status.answer = [state = d_.get()](const ManagerRequest& r) { return state->status(r); };
        d_->operations[QLatin1String(kind) + QStringLiteral("/status")] = status;
    }
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); };
    d_->listen(ca, handler, "fake document server", port);
}

FakeDocumentServer::~FakeDocumentServer()
{
    d_->close();
}

QString FakeDocumentServer::address() const { return d_->address(); }

int FakeDocumentServer::port() const { return d_->port; }
const ManagerAccount& FakeDocumentServer::account() const { return d_->account; }
const QString& FakeDocumentServer::delimitador() const { return d_->delimitador; }

void FakeDocumentServer::defineOperation(const QString& kind, const QString& operation, Operation definition)
{
    std::lock_guard lock(d_->mutex);
    d_->operations[kind + u'/' + operation] = std::move(definition);
}

void FakeDocumentServer::setMode(const QString& kind, const QString& word)
{
    std::lock_guard lock(d_->mutex);
    d_->modos[kind] = word;
}

QString FakeDocumentServer::mode(const QString& kind) const
{
    std::lock_guard lock(d_->mutex);
    return d_->modos.count(kind) ? d_->modos.at(kind) : palavrasModo(kind).value(0);
}

void FakeDocumentServer::setEnvironment(int tpAmb)
{
    std::lock_guard lock(d_->mutex);
    d_->ambiente = tpAmb;
}

void FakeDocumentServer::setCertificateExpiry(std::optional<QDateTime> expiry, const QString& cnpj)
{
    std::lock_guard lock(d_->mutex);
    const QString chave = cnpj.isEmpty() ? d_->account.cnpj : cnpj;
    if (expiry)
        d_->vencimentos[chave] = *expiry;
    else
        d_->vencimentos.erase(chave);
}

void FakeDocumentServer::setCity(const QString& city)
{
    std::lock_guard lock(d_->mutex);
    d_->cidade = city;
}

void FakeDocumentServer::addDocument(const QString& kind, const Pairs& fields)
{
    std::lock_guard lock(d_->mutex);
    d_->documents[kind].push_back(fields);
}

void FakeDocumentServer::clearDocuments()
{
    std::lock_guard lock(d_->mutex);
    d_->documents.clear();
}

void FakeDocumentServer::script(const QString& kind, const QString& operation, const Script& script)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[kind + u'/' + operation].push_back(script);
}

std::vector<ManagerRequest> FakeDocumentServer::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

QStringList FakeDocumentServer::problems() const
{
    std::lock_guard lock(d_->mutex);
    QStringList out;
    for (const ManagerRequest& r : d_->requests)
        if (!r.problem.isEmpty())
            out << r.problem;
    return out;
}

int FakeDocumentServer::count(const QString& kind, const QString& operation) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    for (const ManagerRequest& r : d_->requests)
        n += r.problem.isEmpty() && r.kind == kind && r.operation == operation;
    return n;
}

int FakeDocumentServer::count(const QString& kind, const QString& operation, const QString& key) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    for (const ManagerRequest& r : d_->requests)
        n += r.problem.isEmpty() && r.kind == kind && r.operation == operation && r.key == key;
    return n;
}

void FakeDocumentServer::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->requests.clear();
}

QString FakeDocumentServer::erro(const QString& name, const QString& message) const
{
    std::lock_guard lock(d_->mutex);
    return d_->erro(name, message);
}

} // namespace peers
