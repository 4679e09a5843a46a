/*
 * Plays the server side of service notes in memory: requests arrive through operations registered
 * on the fake document server, and tests set outcomes and read results through FakeNFSe. Both
 * sides work on one State under its mutex. A send creates notes with the outcome set for their
 * idIntegracao, and a resolve may later move a note that is not final. The other operations look a
 * stored note up by handle, by filter or by number and date range. The export answers with an
 * address whose file is served from the same notes.
 */
#include "tests/peers/fake_document_server_nfse.h"
#include "tests/peers/fake_document_server.h"
#include <QDateTime>
#include <map>
#include <mutex>

namespace peers {

namespace {

// Takes the first line whose name matches, whatever its case, and cuts at the first "=" only:
// "Texto=a=b" gives "a=b". A missing name and an empty value both give an empty string, so callers
// cannot tell them apart.
QString valor(const QStringList& linhas, const QString& nome)
{
    for (const QString& l : linhas)
        if (l.section(u'=', 0, 0).compare(nome, Qt::CaseInsensitive) == 0)
            return l.section(u'=', 1);
    return {};
}

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

} // namespace

// The functions here do not lock: the caller must hold mutex. It is not recursive, so they must
// not call the public methods of FakeNFSe, which lock it again.
struct FakeNFSe::State {
    FakeDocumentServer* server = nullptr;
    mutable std::mutex mutex;
    // Kept in order of arrival. Pointers from porHandle point into this vector, so a push_back or
    // an erase can make them invalid.
    std::vector<Nota> notas;
    // By idIntegracao: the outcome at "envia", then the one at "resolve" if it was given.
    std::map<QString, std::pair<Resultado, std::optional<Resultado>>> resultados;
    // Counts notes taken by "envia", by idIntegracao. Discarding a note does not lower it, so a
    // note sent, discarded and sent again counts 2.
    std::map<QString, int> tomadas;
    std::vector<Email> emails;
    qlonglong handles = 0, protocolos = 0;

    QString d() const { return server->delimitador(); }
    // The error form of a reply (the server's lock is held: its own erro would take it again).
    QString erro(const QString& nome, const QString& mensagem) const
    {
        return QStringLiteral("EXCEPTION") + d() + nome + d() + mensagem;
    }
    Nota* porHandle(const QString& handle)
    {
        for (Nota& n : notas)
            if (n.handle == handle)
                return &n;
        return nullptr;
    }
    // A final note keeps its situation at "resolve" and cannot be discarded, and only a final note
    // can be e-mailed.
    static bool final(const Nota& n)
    {
        return n.situacao == QLatin1String("AUTORIZADA") || n.situacao == QLatin1String("CANCELADA");
    }
    // Sets only what belongs to the outcome: the rejected, pending and registered cases leave
    // protocols and dates as they were.
    void aplicar(Nota& n, Resultado r)
    {
        switch (r) {
        case Resultado::Autorizada:
        // A cancelled note passes through authorisation first, so it ends with both protocols and
        // both dates. On a new State those protocols are 202600000001 and 202600000002.
        case Resultado::Cancelada:
            n.situacao = QStringLiteral("AUTORIZADA");
            n.motivo = QStringLiteral("NFSe autorizada pela prefeitura");
            // The counter is padded with zeros to 8 digits in base 10, and it is shared by
            // authorisations and cancellations, so the numbers do not repeat.
            n.nprotocolo = QStringLiteral("2026%1").arg(++protocolos, 8, 10, QChar(u'0'));
            n.dtautorizacao = agora();
            if (r == Resultado::Cancelada) {
                n.situacao = QStringLiteral("CANCELADA");
                n.motivo = QStringLiteral("NFSe cancelada");
                n.nprotcanc = QStringLiteral("2026%1").arg(++protocolos, 8, 10, QChar(u'0'));
                n.dtcancelamento = agora();
            }
            break;
        case Resultado::Rejeitada:
            n.situacao = QStringLiteral("REJEITADA");
            n.motivo = QStringLiteral("RPS rejeitado pela prefeitura: inscrição municipal do tomador inválida");
            break;
        case Resultado::Pendente:
            n.situacao = QStringLiteral("PENDENTE");
            n.motivo = QStringLiteral("RPS pendente na prefeitura");
            break;
        case Resultado::Registrada:
            n.situacao = QStringLiteral("REGISTRADA");
            n.motivo = QStringLiteral("RPS registrado, aguardando a chave da prefeitura");
            break;
        }
    }

    // Refuses the whole text for a fault of form before storing anything, then takes the RPS one
    // by one. From there on, a duplicate costs only its own line of the reply.
    QString envia(const ManagerRequest& r)
    {
        QStringList linhas;
        // Splitting at the line feed and dropping a final carriage return accepts both line
        // endings. Blank lines go, but the spaces within a kept line stay.
        for (QString l : r.field(QStringLiteral("arquivo")).split(u'\n')) {
            if (l.endsWith(u'\r'))
                l.chop(1);
            if (!l.trimmed().isEmpty())
                linhas << l;
        }
        // The settings are the leading lines that contain "="; the first line without one,
        // normally INCLUIRRPS, ends them. A text that opens with INCLUIRRPS has no settings and is
        // refused for its format.
        qsizetype i = 0;
        QStringList ajustes;
        for (; i < linhas.size() && linhas.at(i).contains(u'='); ++i)
            ajustes << linhas.at(i);
        if (valor(ajustes, QStringLiteral("formato")).compare(QLatin1String("tx2"), Qt::CaseInsensitive) != 0)
            return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Formato do arquivo não informado"));
        const QString cidade = valor(ajustes, QStringLiteral("nomecidade"));
        // A filled "padrao" decides three things below: the field names read from the groups, the
        // birigui mark and the default outcome.
        const bool padrao = !valor(ajustes, QStringLiteral("padrao")).isEmpty();
        // The RPS groups; the Birigui groups after each one belong to it.
        std::vector<QStringList> rps;
        // False between SALVARRPS and the next INCLUIRRPS: lines there are skipped without an
        // error. Only a line ahead of the first group is refused.
        bool dentro = false;
        for (; i < linhas.size(); ++i) {
            const QString& l = linhas.at(i);
            if (l.compare(QLatin1String("INCLUIRRPS"), Qt::CaseInsensitive) == 0) {
                rps.emplace_back();
                dentro = true;
            } else if (l.compare(QLatin1String("SALVARRPS"), Qt::CaseInsensitive) == 0) {
                dentro = false;
            } else if (rps.empty()) {
                return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Linha fora de um RPS: ") + l);
            } else if (dentro) {
                rps.back() << l;
            }
        }
        if (rps.empty())
            return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Nenhum RPS no arquivo"));
        const QString numeroCampo = padrao ? QStringLiteral("NumeroRps") : QStringLiteral("Numerort");
        const QString serieCampo = padrao ? QStringLiteral("SerieRps") : QStringLiteral("codigoseriert");
        // Runs over the groups before the loop that stores them, so a second RPS without
        // idIntegracao also keeps the first from being taken.
        for (const QStringList& g : rps)
            if (valor(g, numeroCampo).isEmpty() || valor(g, QStringLiteral("idIntegracao")).isEmpty())
                return erro(QStringLiteral("EspdManTx2Exception"),
                            QStringLiteral("RPS sem %1 ou idIntegracao no padrão %2")
                                .arg(numeroCampo, padrao ? valor(ajustes, QStringLiteral("padrao")) : cidade));
        QStringList resposta;
        for (const QStringList& g : rps) {
            const QString numero = valor(g, numeroCampo), serie = valor(g, serieCampo);
            const QString id = valor(g, QStringLiteral("idIntegracao"));
            // The CNPJ, number and series identify an RPS, whatever its situation: a rejected one
            // must be discarded before it is sent again. As notas grows within this loop, an RPS
            // repeated in the same text is caught too.
            const auto existente = std::find_if(notas.begin(), notas.end(), [&](const Nota& n) {
                return n.cnpj == server->account().cnpj && n.nrps == numero && n.serie == serie;
            });
            if (existente != notas.end()) {
                resposta << erro(QStringLiteral("EspdManNFSeJaExiste"),
                                 QStringLiteral("Já existe a NFSe rps(%1) série(%2) no handle %3")
                                     .arg(numero, serie, existente->handle));
                continue;
            }
            Nota n;
            // The counter is raised before the sum, so the first handle is 7001. addNota draws on
            // the same counter.
            n.handle = QString::number(++handles + 7000);
            n.idintegracao = id;
            n.nrps = numero;
            n.serie = serie;
            n.cnpj = server->account().cnpj;
            n.cidade = cidade;
            // Comes from the missing "padrao", not from the city's name; "resolve" later requires
            // both this mark and the city "BiriguiSP".
            n.birigui = !padrao;
            n.emissao = QDate::fromString(valor(g, padrao ? QStringLiteral("DataEmissao") : QStringLiteral("DataEmissaoRT")),
                                          QStringLiteral("dd/MM/yyyy"));
            n.email = valor(g, QStringLiteral("EmailDestinatario"));
            n.texto = g;
            const auto it = resultados.find(id);
            // Without an outcome set for the id, a note with "padrao" is authorised at once and
            // one without it stays "REGISTRADA" until a resolve.
            aplicar(n, it != resultados.end() ? it->second.first : padrao ? Resultado::Autorizada : Resultado::Registrada);
            ++tomadas[id];
            notas.push_back(n);
            resposta << n.handle + d() + n.idintegracao + d() + n.situacao + d() + n.motivo;
        }
        return resposta.join(QStringLiteral("\r\n"));
    }

    // Applies the resolve outcome to a note that is not final, a rejected one included. Calling it
    // again on a final note changes nothing, so no new protocol is drawn, and the answer repeats
    // the situation.
    QString resolve(const ManagerRequest& r)
    {
        Nota* n = porHandle(r.field(QStringLiteral("Handle")));
        if (!n)
            return erro(QStringLiteral("EspdManNFSeHandleNotFoundException"),
                        QStringLiteral("Handle não encontrado: ") + r.field(QStringLiteral("Handle")));
        if (r.field(QStringLiteral("NomeCidade")) != QLatin1String("BiriguiSP") || !n->birigui)
            return erro(QStringLiteral("EspdManNFSeResolveException"),
                        QStringLiteral("Resolve não disponível para a cidade ") + r.field(QStringLiteral("NomeCidade"))
                            + QStringLiteral(" da NFSe ") + n->nrps);
        if (!final(*n)) {
            const auto it = resultados.find(n->idintegracao);
            // The send outcome is not used again: after setOutcome(id, Registrada) with no resolve
            // outcome, the note becomes authorised here.
            aplicar(*n, it != resultados.end() && it->second.second ? *it->second.second : Resultado::Autorizada);
        }
        return QStringLiteral("NFSe resolvida") + d() + n->handle + d() + n->situacao;
    }

    // Splits the filter into name and value pairs that must match exactly: "nrps=12 and serie=1"
    // wants both. An empty filter matches every note. A name unknown to campo reads as empty, so
    // it matches only an empty value.
    QString consulta(const ManagerRequest& r) const
    {
        const QStringList campos = r.param(QStringLiteral("Campos")).split(u',', Qt::SkipEmptyParts);
        std::vector<std::pair<QString, QString>> condicoes;
        for (const QString& c : r.param(QStringLiteral("Filtro")).split(QStringLiteral(" and "), Qt::SkipEmptyParts))
            condicoes.emplace_back(c.section(u'=', 0, 0).trimmed().toLower(), c.section(u'=', 1).trimmed());
        // A missing limit becomes -1, meaning none. A limit of 0 gives no lines, and so the
        // "NENHUM" answer.
        const int limite = r.param(QStringLiteral("limite")).isEmpty() ? -1 : r.param(QStringLiteral("limite")).toInt();
        QStringList linhas;
        for (const Nota& n : notas) {
            if (limite >= 0 && linhas.size() >= limite)
                break;
            bool casa = true;
            for (const auto& [nome, v] : condicoes)
                casa = casa && campo(n, nome) == v;
            if (!casa)
                continue;
            QStringList valores;
            for (qsizetype i = 0; i < campos.size(); ++i) {
                const QString c = campos.at(i).trimmed().toLower();
                // With "handle,idintegracao,motivo" the line holds handle, id, an empty place and
                // the reason. The place is added only when "motivo" comes directly after
                // "idintegracao"; value(i + 1) is empty past the end, so the last field needs no
                // check.
                valores << campo(n, c);
                // The reader's third field is a status code, which a service note has not.
                if (c == QLatin1String("idintegracao") && campos.value(i + 1).trimmed().toLower() == QLatin1String("motivo"))
                    valores << QString();
            }
            linhas << valores.join(d());
        }
        return linhas.isEmpty() ? QStringLiteral("NENHUM registro encontrado") : linhas.join(QStringLiteral("\r\n"));
    }

    // Serves both the filter and the chosen columns of "consulta". A new field of Nota must be
    // listed here before either can use it; until then it reads as empty.
    static QString campo(const Nota& n, const QString& nome)
    {
        const std::pair<const char*, QString> campos[] = {
            {"handle", n.handle},           {"idintegracao", n.idintegracao}, {"nrps", n.nrps},
            {"serie", n.serie},             {"cnpj", n.cnpj},                 {"nprotocolo", n.nprotocolo},
            {"motivo", n.motivo},           {"situacao", n.situacao},         {"envemail", n.envemail},
            {"email", n.email},             {"dtcancelamento", n.dtcancelamento},
            {"dtautorizacao", n.dtautorizacao}, {"nprotcanc", n.nprotcanc}};
        for (const auto& [c, v] : campos)
            if (nome.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }

    // Removes a note that is not final, which frees its number and series for another send. The
    // city must be the one given at the send.
    QString descarta(const ManagerRequest& r)
    {
        Nota* n = porHandle(r.field(QStringLiteral("handle")));
        if (!n)
            return erro(QStringLiteral("EspdManNFSeHandleNotFoundException"),
                        QStringLiteral("Handle não encontrado: ") + r.field(QStringLiteral("handle")));
        if (r.field(QStringLiteral("NomeCidade")) != n->cidade)
            return erro(QStringLiteral("EspdManDescartaException"),
                        QStringLiteral("A NFSe %1 não é da cidade %2").arg(n->nrps, r.field(QStringLiteral("NomeCidade"))));
        if (final(*n))
            return erro(QStringLiteral("EspdManDescartaException"),
                        QStringLiteral("NFSe %1 com situação %2 não pode ser descartada").arg(n->nrps, n->situacao));
        // The distance from the start of the vector turns the pointer into an iterator. After the
        // erase n must not be used.
        notas.erase(notas.begin() + (n - notas.data()));
        return QStringLiteral("NFSe descartada");
    }

    // Records the e-mail and marks the note only once the checks have passed, so a refused request
    // leaves no trace in emails or in "envemail".
    QString email(const ManagerRequest& r)
    {
        Nota* n = porHandle(r.field(QStringLiteral("Handle")));
        if (!n)
            return erro(QStringLiteral("EspdManNFSeHandleNotFoundException"),
                        QStringLiteral("Handle não encontrado: ") + r.field(QStringLiteral("Handle")));
        if (r.field(QStringLiteral("CNPJ")) != n->cnpj || r.field(QStringLiteral("NomeCidade")) != n->cidade)
            return erro(QStringLiteral("EspdManEmailException"), QStringLiteral("CNPJ ou cidade de outra NFSe"));
        if (!final(*n))
            return erro(QStringLiteral("EspdManEmailException"),
                        QStringLiteral("NFSe %1 com situação %2 não pode ser enviada por email").arg(n->nrps, n->situacao));
        const QString para = r.field(QStringLiteral("EmailTomador"));
        if (!para.contains(u'@'))
            return erro(QStringLiteral("EspdManEmailException"), QStringLiteral("Email inválido: ") + para);
        emails.push_back({n->handle, para, r.field(QStringLiteral("Assunto")), r.field(QStringLiteral("Texto"))});
        n->envemail = QStringLiteral("1");
        return QStringLiteral("Email enviado com sucesso");
    }

    // Answers with the address of the first matching note only, even if several match. The number
    // and date ranges include both ends.
    QString exportaxml(const ManagerRequest& r) const
    {
        if (r.field(QStringLiteral("Tipo")) != QLatin1String("EMISSAO") || r.field(QStringLiteral("URL")) != QLatin1String("1"))
            return erro(QStringLiteral("EspdManExportaException"), QStringLiteral("Tipo ou URL não suportados"));
        // Only the date part is read: "01/03/2026 00:00:00" is cut to "01/03/2026".
        const QDate de = QDate::fromString(r.field(QStringLiteral("DtInicial")).left(10), QStringLiteral("dd/MM/yyyy"));
        const QDate ate = QDate::fromString(r.field(QStringLiteral("DtFinal")).left(10), QStringLiteral("dd/MM/yyyy"));
        const qlonglong ni = r.field(QStringLiteral("NInicial")).toLongLong(), nf = r.field(QStringLiteral("NFinal")).toLongLong();
        if (!de.isValid() || !ate.isValid())
            return erro(QStringLiteral("EspdManExportaException"), QStringLiteral("Período inválido"));
        for (const Nota& n : notas)
            if (n.cnpj == r.field(QStringLiteral("CNPJ")) && n.cidade == r.field(QStringLiteral("NomeCidade"))
                && n.nrps.toLongLong() >= ni && n.nrps.toLongLong() <= nf && n.emissao >= de && n.emissao <= ate)
                return server->address() + QStringLiteral("/arquivos/nfse/") + n.handle + QStringLiteral(".xml");
        return erro(QStringLiteral("EspdManExportaException"), QStringLiteral("Nenhuma NFSe no período"));
    }

    // The verification code is the authorisation protocol, so it is empty for a note that has
    // none.
    QByteArray xmlDe(const Nota& n) const
    {
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse><Nfse><InfNfse><Numero>") + n.nrps
                + QStringLiteral("</Numero><CodigoVerificacao>") + n.nprotocolo
                + QStringLiteral("</CodigoVerificacao><Discriminacao>Serviço de transporte — São Paulo, açúcar"
                                 "</Discriminacao></InfNfse></Nfse></CompNfse>"))
            .toUtf8();
    }
};

FakeNFSe::FakeNFSe(FakeDocumentServer& server)
    : d_(std::make_shared<State>())
{
    d_->server = &server;
    // The handlers stay registered with the server and may outlive this object. A weak pointer
    // lets them answer with an empty string then, and a successful lock keeps State alive until
    // the call ends.
    const std::weak_ptr<State> w = d_;
    // Wraps a State function so that it runs with the mutex held. It takes only pointers to
    // non-const members, which is why the const consulta and exportaxml have lambdas of their own
    // below.
    const auto com = [w](QString (State::*f)(const ManagerRequest&)) {
        return [w, f](const ManagerRequest& r) {
            const auto s = w.lock();
            if (!s)
                return QString();
            const std::lock_guard vez(s->mutex);
            return ((*s).*f)(r);
        };
    };
    using Operation = FakeDocumentServer::Operation;
    Operation envia;
    envia.method = QStringLiteral("POST");
    envia.fields = {"arquivo"};
    envia.answer = com(&State::envia);
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("envia"), envia);
    Operation resolve;
    resolve.method = QStringLiteral("POST");
    resolve.fields = {"NomeCidade", "Handle"};
    resolve.answer = com(&State::resolve);
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("resolve"), resolve);
    Operation consulta;
    consulta.method = QStringLiteral("GET");
    consulta.fields = {"Campos", "Visao", "Filtro", "limite"};
    consulta.answer = [w](const ManagerRequest& r) {
        const auto s = w.lock();
        if (!s)
            return QString();
        const std::lock_guard vez(s->mutex);
        return s->consulta(r);
    };
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("consulta"), consulta);
    Operation descarta;
    descarta.method = QStringLiteral("POST");
    descarta.fields = {"NomeCidade", "handle"};
    descarta.answer = com(&State::descarta);
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("descarta"), descarta);
    Operation email;
    email.method = QStringLiteral("POST");
    email.form = Operation::Form::EncodedText;
    email.fields = {"EmailTomador", "Handle", "CNPJ", "NomeCidade", "EmailCCo", "EmailCC", "Assunto", "Texto"};
    email.answer = com(&State::email);
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("email"), email);
    Operation exporta;
    exporta.method = QStringLiteral("POST");
    exporta.form = Operation::Form::EncodedText;
    exporta.fields = {"DtInicial", "DtFinal", "NInicial", "NFinal", "Tipo", "NomeCidade", "URL", "CNPJ"};
    exporta.answer = [w](const ManagerRequest& r) {
        const auto s = w.lock();
        if (!s)
            return QString();
        const std::lock_guard vez(s->mutex);
        return s->exportaxml(r);
    };
    server.defineOperation(QStringLiteral("nfse"), QStringLiteral("exportaxml"), exporta);
    server.serveFiles([w](const QString& nome) -> std::optional<QByteArray> {
        const auto s = w.lock();
        if (!s || !nome.startsWith(QLatin1String("nfse/")) || !nome.endsWith(QLatin1String(".xml")))
            return std::nullopt;
        const std::lock_guard vez(s->mutex);
        // Cuts the 5 characters of "nfse/" and the 4 of ".xml": "nfse/7001.xml" has 13, so 4 are
        // kept from position 5, giving "7001". The two checks above ensure at least 9 characters,
        // so the length is not negative.
        const Nota* n = s->porHandle(nome.mid(5, nome.size() - 9));
        if (!n)
            return std::nullopt;
        return s->xmlDe(*n);
    });
}

FakeNFSe::~FakeNFSe() = default;

// Replaces both outcomes of the id: leaving out noResolve drops one set before. Notes already
// stored change only at their next resolve.
void FakeNFSe::setOutcome(const QString& idintegracao, Resultado noEnvio, std::optional<Resultado> noResolve)
{
    const std::lock_guard vez(d_->mutex);
    d_->resultados[idintegracao] = {noEnvio, noResolve};
}

// Stores the note as given: no outcome is applied, no duplicate is looked for and taken does not
// count it. Only an empty handle is filled in.
void FakeNFSe::addNota(Nota nota)
{
    const std::lock_guard vez(d_->mutex);
    if (nota.handle.isEmpty())
        nota.handle = QString::number(++d_->handles + 7000);
    d_->notas.push_back(nota);
}

// Searches from the newest note back, while nota below returns the oldest match. Both return a
// copy, which later requests do not change.
std::optional<FakeNFSe::Nota> FakeNFSe::notaRps(const QString& nrps, const QString& serie) const
{
    const std::lock_guard vez(d_->mutex);
    for (auto n = d_->notas.rbegin(); n != d_->notas.rend(); ++n)
        if (n->nrps == nrps && n->serie == serie)
            return *n;
    return std::nullopt;
}

std::optional<FakeNFSe::Nota> FakeNFSe::nota(const QString& idintegracao) const
{
    const std::lock_guard vez(d_->mutex);
    for (const Nota& n : d_->notas)
        if (n.idintegracao == idintegracao)
            return n;
    return std::nullopt;
}

int FakeNFSe::taken(const QString& idintegracao) const
{
    const std::lock_guard vez(d_->mutex);
    // Uses find so that asking about an unknown id adds no entry.
    const auto it = d_->tomadas.find(idintegracao);
    return it == d_->tomadas.end() ? 0 : it->second;
}

std::vector<FakeNFSe::Email> FakeNFSe::emails() const
{
    const std::lock_guard vez(d_->mutex);
    return d_->emails;
}

// Gives the same bytes as the served file, whatever the note's situation, and an empty array for
// an unknown handle.
QByteArray FakeNFSe::xml(const QString& handle) const
{
    const std::lock_guard vez(d_->mutex);
    const Nota* n = d_->porHandle(handle);
    return n ? d_->xmlDe(*n) : QByteArray();
}

} // namespace peers
