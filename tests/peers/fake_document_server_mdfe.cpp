/*
 * Answers the manifest operations of the fake document server, from sending and querying to
 * cancelling, closing and adding a driver, out of an in-memory store of manifests by access key.
 * The constructor registers one handler per operation, and each handler locks the shared state and
 * runs the matching method of State. A send or a seeded manifest creates an entry; the later
 * operations look it up by key, check its "situacao" and change its fields. Handlers run with the
 * server's lock already held and then take the state's mutex, so code under that mutex must not
 * call server functions that lock again. The public methods let a test choose outcomes beforehand
 * and inspect what was stored afterwards.
 */
#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/peers/fake_document_server.h"
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <mutex>

namespace peers {

namespace {

// Local time in the day-first form used for the stored "dt…" fields; XML uses agoraIso instead.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }
// Converts to a fixed offset of three hours behind UTC, so the text ends in "-03:00" whatever zone
// the test machine runs in.
QString agoraIso() { return QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate); }

// The length is tested as well as the characters, so an empty text fails for every positive
// tamanho.
bool soDigitos(const QString& t, int tamanho)
{
    return t.size() == tamanho && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

QString escapado(QString t)
{
    // The ampersand goes first: replaced last, it would escape the ones the other two replacements
    // add. "a<b&c" becomes "a&lt;b&amp;c".
    return t.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

bool horaDoEvento(const QString& dh)
{
    // The offset is compulsory: "2024-05-10T08:30:00-03:00" matches, while the same time without
    // an offset or with "Z" does not.
    static const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
    // The pattern checks only the shape; the parse then refuses impossible values such as month
    // 13, which the pattern lets through.
    return forma.match(dh).hasMatch() && QDateTime::fromString(dh, Qt::ISODate).isValid();
}

} // namespace

// Everything the handlers and the test-side methods share. Its methods do no locking of their own
// and expect the caller to hold mutex.
struct FakeMDFe::State {
    using Campos = std::map<QString, QString>; // consultation names, lower case
    struct Manifesto {
        // Each stored manifest has at least "chave", "situacao", "cstat" and "motivo"; code that
        // reads "cstat" with at() relies on this. Protocol and XML fields appear only once an
        // outcome or event writes them.
        Campos campos;
        std::vector<Condutor> condutores;
        int tomado = 0;
    };
    // Outcomes chosen by a test for one key: envio is applied when the key is sent, resolve when a
    // pending one is resolved. An empty resolve means authorised.
    struct Resultados {
        Resultado envio = Resultado::Autorizada;
        std::optional<Resultado> resolve;
    };
    FakeDocumentServer* server = nullptr;
    mutable std::mutex mutex;
    std::map<QString, Manifesto> manifestos;
    // Kept apart from manifestos so that an outcome can be set before the manifest is sent and
    // still holds after it is discarded and sent again.
    std::map<QString, Resultados> resultados;
    // descarta erases the manifest but not this count, so a key sent, discarded and sent again
    // reaches 2.
    std::map<QString, int> tomadosAntes; // by key, across discards
    std::vector<Email> emails;
    // One counter numbers authorisations, cancellations, closings and added drivers alike, so no
    // two generated protocols of this state are equal.
    qlonglong protocolos = 0;

    QString d() const { return server->delimitador(); }
    // The error form (the server's lock is held: its own erro would take it again).
    QString erro(const QString& nome, const QString& mensagem) const { return QStringLiteral("EXCEPTION") + d() + nome + d() + mensagem; }
    QString recusa(const QString& mensagem) const { return erro(QStringLiteral("EspdManMDFeEventoException"), mensagem); }
    QString tx2(const QString& mensagem) const { return erro(QStringLiteral("EspdManTx2Exception"), mensagem); }
    // Pads the counter to eight digits after the fixed prefix: the first call gives
    // "950260000000001", fifteen digits in all. Each call uses up a number, so the event methods
    // call it after their last check.
    QString protocolo() { return QStringLiteral("9502600%1").arg(++protocolos, 8, 10, QChar(u'0')); }
    // Returns a pointer into the map, or nullptr when the key is not held. std::map keeps it valid
    // while other keys come and go, but erasing this key ends it.
    Manifesto* manifesto(const QString& chave)
    {
        const auto m = manifestos.find(chave);
        return m == manifestos.end() ? nullptr : &m->second;
    }
    static QString situacao(const Manifesto& m) { return m.campos.count("situacao") ? m.campos.at("situacao") : QString(); }

    // The manifest as the authority left it.
    void aplicar(Manifesto& m, Resultado r)
    {
        auto& c = m.campos;
        // The key is read from the fields, so callers must store "chave" before applying an
        // outcome; otherwise the XML would be built around an empty key.
        const QString chave = c["chave"];
        // Shared by the outcomes that carry a protocol and an XML. "nprotenvio" is assigned before
        // the XML because the XML quotes it.
        const auto autorizar = [&](const QString& cstat, const QString& motivo, const QString& palavra) {
            c["situacao"] = palavra;
            c["cstat"] = cstat;
            c["motivo"] = motivo;
            c["nprotenvio"] = protocolo();
            c["dtautorizacao"] = agora();
            c["xml"] = QStringLiteral("<mdfeProc xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><MDFe><infMDFe "
                                      "Id=\"MDFe%1\" versao=\"3.00\"/></MDFe><protMDFe versao=\"3.00\"><infProt><chMDFe>%1"
                                      "</chMDFe><nProt>%2</nProt><cStat>%3</cStat></infProt></protMDFe></mdfeProc>")
                           .arg(chave, c["nprotenvio"], cstat);
        };
        switch (r) {
        case Resultado::Autorizada: autorizar(QStringLiteral("100"), QStringLiteral("Autorizado o uso do MDF-e"), QStringLiteral("AUTORIZADA")); break;
        case Resultado::Denegada: autorizar(QStringLiteral("301"), QStringLiteral("Uso Denegado"), QStringLiteral("DENEGADA")); break;
        // A closed manifest was authorised first: this writes the authorisation protocol and XML,
        // then replaces status and reason and adds the closing's own protocol. It therefore takes
        // two numbers from the counter.
        case Resultado::Encerrada:
            autorizar(QStringLiteral("100"), QStringLiteral("Autorizado o uso do MDF-e"), QStringLiteral("AUTORIZADA"));
            c["situacao"] = QStringLiteral("ENCERRADA");
            c["cstat"] = QStringLiteral("132");
            c["motivo"] = QStringLiteral("Encerramento de MDF-e homologado");
            c["dtencerramento"] = agora();
            c["nprotenc"] = protocolo();
            break;
        // The status word is the same as for an authorised manifest, but no protocol or XML is
        // written. "cstat" 204 is what tells the two apart, and both resolve and descarta test for
        // it.
        case Resultado::Duplicidade:
            c["situacao"] = QStringLiteral("AUTORIZADA");
            c["cstat"] = QStringLiteral("204");
            c["motivo"] = QStringLiteral("Rejeição: Duplicidade de MDF-e");
            break;
        case Resultado::Rejeitada:
            c["situacao"] = QStringLiteral("REJEITADA");
            c["cstat"] = QStringLiteral("207");
            c["motivo"] = QStringLiteral("Rejeição: CNPJ do emitente inválido");
            break;
        case Resultado::EmProcessamento:
            c["situacao"] = QStringLiteral("ENVIADA");
            c["cstat"] = QStringLiteral("105");
            c["motivo"] = QStringLiteral("Lote em processamento");
            break;
        }
    }

    QString envia(const ManagerRequest& r)
    {
        const QStringList linhas = FakeDocumentServer::linhasDoArquivo(r);
        qsizetype i = 0;
        bool formato = false;
        // Reads the settings before the first batch opening and leaves i on that opening. A format
        // line placed after it is not seen here, and the request is refused.
        for (; i < linhas.size() && linhas.at(i).compare(QLatin1String("incluirenviMDFe"), Qt::CaseInsensitive) != 0; ++i)
            formato = formato || linhas.at(i).compare(QLatin1String("Formato=tx2"), Qt::CaseInsensitive) == 0;
        if (!formato)
            return tx2(QStringLiteral("Formato do arquivo não informado"));
        // What one batch says of its manifest. Each "incluirenviMDFe" starts a new one, so a batch
        // carries one manifest, and a field repeated within it keeps its last value.
        struct Lido {
            QString chave, lote, numero, serie, tpEmis;
        };
        std::vector<Lido> lidos;
        // The loop resumes on the opening line itself, so an entry exists before lidos.back() is
        // used. Without any opening the loop does not run, and the empty list is refused below.
        for (; i < linhas.size(); ++i) {
            if (linhas.at(i).compare(QLatin1String("incluirenviMDFe"), Qt::CaseInsensitive) == 0)
                lidos.emplace_back();
            // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c". Unlike
            // the opening line, field names must match in letter case.
            const QString nome = linhas.at(i).section(u'=', 0, 0), valor = linhas.at(i).section(u'=', 1);
            Lido& l = lidos.back();
            if (nome == QLatin1String("idLote"))
                l.lote = valor;
            else if (nome == QLatin1String("versao") && valor != QLatin1String("3.00"))
                return tx2(QStringLiteral("Versão não suportada: ") + valor);
            else if (nome == QLatin1String("id_3"))
                l.chave = valor.startsWith(QLatin1String("MDFe")) ? valor.mid(4) : QStringLiteral("?");
            else if (nome == QLatin1String("nMDF_10"))
                l.numero = valor;
            else if (nome == QLatin1String("serie_9"))
                l.serie = valor;
            else if (nome == QLatin1String("tpEmis_15"))
                l.tpEmis = valor;
        }
        if (lidos.empty())
            return tx2(QStringLiteral("Nenhum MDFe no arquivo"));
        // Every manifest is checked before any is stored, so a request is taken whole or not at
        // all: with a good first key and a bad second one, neither is kept.
        for (std::size_t k = 0; k < lidos.size(); ++k) {
            const Lido& l = lidos[k];
            if (!soDigitos(l.chave, 44))
                return tx2(QStringLiteral("Chave de acesso inválida no campo id_3: ") + l.chave);
            if (l.lote.isEmpty() || !std::all_of(l.lote.begin(), l.lote.end(), [](QChar c) { return c.isDigit(); }))
                return tx2(QStringLiteral("Lote sem idLote numérico"));
            // Compares with the earlier entries only, which finds each repeated pair once, at its
            // second member.
            for (std::size_t o = 0; o < k; ++o)
                if (lidos[o].chave == l.chave)
                    return erro(QStringLiteral("EspdManMDFeDuplicidadeException"),
                                QStringLiteral("MDFe com a chave %1 repetido no arquivo").arg(l.chave));
            // A held key is refused whatever its situation, a rejected one included; it has to go
            // through descarta before it can be sent again.
            if (const Manifesto* m = manifesto(l.chave))
                return erro(QStringLiteral("EspdManMDFeDuplicidadeException"),
                            QStringLiteral("Já existe um MDFe com a chave %1 (situação %2)").arg(l.chave, situacao(*m)));
        }
        QStringList resposta;
        for (const Lido& l : lidos) {
            Manifesto& m = manifestos[l.chave];
            // Starts from fresh fields, since the checks above made sure the key was not held. The
            // names are in lower case because consulta and campo look them up that way.
            m.campos = {{"chave", l.chave}, {"lote", l.lote}, {"nmdf", l.numero}, {"serie", l.serie}, {"envemail", "0"}};
            m.tomado = ++tomadosAntes[l.chave];
            // The first 43 digits determine the last one. A mismatch is a rejection by the
            // authority, not a refusal by the server, so the manifest is stored and counted with
            // 253 in place of the general 207.
            if (FakeDocumentServer::digitoChave(l.chave.left(43)) != l.chave.mid(43)) {
                aplicar(m, Resultado::Rejeitada);
                m.campos["cstat"] = QStringLiteral("253");
                m.campos["motivo"] = QStringLiteral("Rejeição: Dígito Verificador da chave de acesso composta inválido");
            } else if (l.chave.mid(20, 2) != QLatin1String("58")) {
                aplicar(m, Resultado::Rejeitada);
                m.campos["cstat"] = QStringLiteral("227");
                m.campos["motivo"] = QStringLiteral("Rejeição: Chave de Acesso do Campo Id difere da concatenação dos campos");
            } else if (l.tpEmis == QLatin1String("2")) {
                m.campos["situacao"] = QStringLiteral("REGISTRADA");
                m.campos["cstat"] = QStringLiteral("999");
                m.campos["motivo"] = QStringLiteral("MDF-e registrado em contingência");
                resposta << l.chave + d() + m.campos["situacao"] + d() + m.campos["cstat"] + d() + m.campos["motivo"];
                continue;
            } else {
                // Reached only with a consistent key and outside contingency, so a chosen outcome
                // cannot override the two key rejections above.
                const auto o = resultados.find(l.chave);
                aplicar(m, o == resultados.end() ? Resultado::Autorizada : o->second.envio);
            }
            resposta << l.lote + d() + l.chave + d() + m.campos["situacao"] + d() + m.campos["cstat"] + d() + m.campos["motivo"];
        }
        return resposta.join(QStringLiteral("\r\n"));
    }

    QString consulta(const ManagerRequest& r) const
    {
        const QStringList campos = r.param(QStringLiteral("Campos")).split(u',', Qt::SkipEmptyParts);
        const QString filtro = r.param(QStringLiteral("Filtro"));
        // Only a filter beginning "chave=" selects a manifest; with anything else chave stays
        // empty and the manifests are listed in key order, up to the limit.
        const QString chave = filtro.startsWith(QLatin1String("chave="), Qt::CaseInsensitive) ? filtro.mid(6) : QString();
        const QString limite = r.param(QStringLiteral("limite"));
        QStringList linhas;
        for (const auto& [k, m] : manifestos) {
            // An absent limit means no limit. With "2" and three manifests, the third is skipped
            // here, before the XML check below, so it cannot turn the reply into an error.
            if ((!chave.isEmpty() && k != chave) || (!limite.isEmpty() && linhas.size() >= limite.toInt()))
                continue;
            // the XML alone of a manifest that has none: the server's error, as its "xml" operation answers
            if (campos == QStringList{QStringLiteral("xml")} && (!m.campos.count("xml") || m.campos.at("xml").isEmpty()))
                return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("O documento %1 não possui XML autorizado").arg(k));
            QStringList valores;
            // One value per requested field, in the requested order. An unknown or unset field
            // gives an empty value rather than being left out, so the positions still match the
            // request.
            for (const QString& campo : campos) {
                const auto it = m.campos.find(campo.trimmed().toLower());
                const QString v = it == m.campos.end() ? QString() : it->second;
                // A non-empty field whose name begins with "xml" is framed as CDATA, because its
                // text may hold the line breaks and delimiters that separate fields and rows.
                valores << (campo.trimmed().startsWith(QLatin1String("xml"), Qt::CaseInsensitive) && !v.isEmpty()
                                ? QStringLiteral("<![CDATA[") + v + QStringLiteral("]]>")
                                : v);
            }
            linhas << valores.join(d());
        }
        return linhas.join(QStringLiteral("\r\n"));
    }

    QString resolve(const ManagerRequest& r)
    {
        const QString chave = r.field(QStringLiteral("chaveNota"));
        Manifesto* m = manifesto(chave);
        if (!m)
            return erro(QStringLiteral("EspdManMDFeHandleNotFoundException"),
                        QStringLiteral("Não foi possível localizar o handle do documento ") + chave);
        const QString s = situacao(*m);
        // Pending covers sent, registered in contingency and refused as a duplicate. The last has
        // the word "AUTORIZADA", so only its "cstat" shows that it still lacks a protocol and XML.
        const bool pendente = s == QLatin1String("ENVIADA") || s == QLatin1String("REGISTRADA")
                              || m->campos["cstat"] == QLatin1String("204");
        if (pendente) {
            const auto o = resultados.find(chave);
            // With no outcome for the key, or one without a resolve part, the manifest becomes
            // authorised. One that is not pending skips this, and the reply reports it unchanged.
            aplicar(*m, o == resultados.end() || !o->second.resolve ? Resultado::Autorizada : *o->second.resolve);
        }
        return QStringLiteral("Documento resolvido") + d() + chave + d() + situacao(*m) + d() + m->campos["cstat"] + d()
               + m->campos["motivo"];
    }

    QString descarta(const ManagerRequest& r)
    {
        const QString chave = r.field(QStringLiteral("chaveNota"));
        const Manifesto* m = manifesto(chave);
        if (!m)
            return erro(QStringLiteral("EspdManDescartaException"), QStringLiteral("O documento %1 não foi encontrado").arg(chave));
        const QString s = situacao(*m);
        static const QStringList finais{"AUTORIZADA", "DENEGADA", "CANCELADA", "ENCERRADA"};
        // Manifests in a final situation must stay. The exception is the duplicate with 204, which
        // reads "AUTORIZADA" but may be discarded and sent again.
        if (finais.contains(s) && m->campos.at("cstat") != QLatin1String("204"))
            return erro(QStringLiteral("EspdManDescartaException"),
                        QStringLiteral("Documento %1 com situação %2 não pode ser descartado").arg(chave, s));
        // Drops the manifest with its drivers; its send count, chosen outcomes and recorded
        // e-mails live elsewhere and remain.
        manifestos.erase(chave);
        return QStringLiteral("Documento descartado") + d() + chave;
    }

    QString xml(const ManagerRequest& r)
    {
        const QString chave = r.param(QStringLiteral("ChaveNota"));
        Manifesto* m = manifesto(chave);
        if (!m)
            return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("O documento %1 não foi encontrado").arg(chave));
        // operator[] adds an empty "xml" entry when there is none, which is why consulta tests for
        // an empty value as well as a missing one.
        if (m->campos["xml"].isEmpty())
            return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("O documento %1 não possui XML autorizado").arg(chave));
        return m->campos["xml"];
    }

    QString email(const ManagerRequest& r)
    {
        const QString chave = r.field(QStringLiteral("ChaveNota"));
        Manifesto* m = manifesto(chave);
        if (!m)
            return erro(QStringLiteral("EspdManEmailException"), QStringLiteral("MDFe não encontrado: ") + chave);
        static const QStringList enviaveis{"AUTORIZADA", "CANCELADA", "ENCERRADA"};
        if (!enviaveis.contains(situacao(*m)))
            return erro(QStringLiteral("EspdManEmailException"), QStringLiteral("MDFe não autorizado: ") + situacao(*m));
        const QString para = r.field(QStringLiteral("EmailDestinatario"));
        if (!para.contains(u'@'))
            return erro(QStringLiteral("EspdManEmailException"), QStringLiteral("Destinatário inválido: ") + para);
        // Recorded only after every check has passed, so emails() shows accepted messages and no
        // refused ones.
        emails.push_back({chave, para, r.field(QStringLiteral("Assunto")), r.field(QStringLiteral("Texto")),
                          r.field(QStringLiteral("AnexaPDF"))});
        return QStringLiteral("Email enviado com sucesso");
    }

    // The checks every event makes of its manifest; the problem, or empty.
    QString evento(const ManagerRequest& r, Manifesto*& m, const char* tipo)
    {
        const QString chave = r.field(QStringLiteral("ChaveNota"));
        m = manifesto(chave);
        if (!m)
            return recusa(QStringLiteral("MDFe não encontrado: ") + chave);
        const QString s = situacao(*m);
        // Tested before the general closed and cancelled cases so that repeating an event gives
        // 631. Closing twice is a duplicate, while cancelling a closed manifest goes on to 609 and
        // closing a cancelled one to 218.
        if (s == QLatin1String(tipo))
            return erro(QStringLiteral("EspdManMDFeEventoDuplicado"), QStringLiteral("Rejeição: 631 Duplicidade de evento"));
        if (s == QLatin1String("ENCERRADA"))
            return recusa(QStringLiteral("Rejeição: 609 MDF-e encerrado"));
        if (s == QLatin1String("CANCELADA"))
            return recusa(QStringLiteral("Rejeição: 218 MDF-e já está cancelado"));
        if (s != QLatin1String("AUTORIZADA"))
            return recusa(QStringLiteral("MDFe não autorizado: ") + s);
        if (!horaDoEvento(r.field(QStringLiteral("DHEvento"))))
            return recusa(QStringLiteral("Data e hora do evento inválida: ") + r.field(QStringLiteral("DHEvento")));
        // An empty text is the only result after which the caller may use m: by then it points to
        // an authorised manifest.
        return {};
    }
    QString procEvento(const QString& chave, const QString& tipo, const QString& detalhe, const QString& protocolo) const
    {
        // All placeholders are filled in one call, so a "%1" inside detalhe, which can carry the
        // user's justification, is left as text and not replaced by a later argument.
        return QStringLiteral("<procEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"><eventoMDFe "
                              "versao=\"3.00\"><infEvento Id=\"ID%2%1\"><chMDFe>%1</chMDFe><tpEvento>%2</tpEvento>"
                              "<nSeqEvento>1</nSeqEvento><detEvento versao=\"3.00\">%3</detEvento></infEvento></eventoMDFe>"
                              "<retEventoMDFe versao=\"3.00\"><infEvento><cStat>135</cStat><xMotivo>Evento registrado e "
                              "vinculado a MDF-e</xMotivo><chMDFe>%1</chMDFe><dhRegEvento>%4</dhRegEvento><nProt>%5</nProt>"
                              "</infEvento></retEventoMDFe></procEventoMDFe>")
            .arg(chave, tipo, detalhe, agoraIso(), protocolo);
    }
    QString registrado(const QString& protocolo) const
    {
        return protocolo + d() + QStringLiteral("135") + d() + QStringLiteral("Evento registrado e vinculado a MDF-e");
    }

    QString cancela(const ManagerRequest& r)
    {
        Manifesto* m = nullptr;
        if (const QString problema = evento(r, m, "CANCELADA"); !problema.isEmpty())
            return problema;
        const QString just = r.field(QStringLiteral("Justificativa"));
        // The minimum counts the text without outer blanks, the maximum with them. "erro de
        // emissao" has exactly 15 characters and passes; the same text one letter shorter and
        // padded with spaces does not.
        if (just.trimmed().size() < 15 || just.size() > 255)
            return recusa(QStringLiteral("Rejeição: 215 Falha no schema XML: xJust"));
        const QString p = protocolo();
        auto& c = m->campos;
        c["situacao"] = QStringLiteral("CANCELADA");
        c["cstat"] = QStringLiteral("101");
        c["motivo"] = QStringLiteral("Cancelamento de MDF-e homologado");
        c["nprotcanc"] = p;
        c["dtcancelamento"] = agora();
        c["justificativa"] = just;
        // The justification is escaped only for the XML; the "justificativa" field keeps it as
        // posted. The authorisation XML stays in "xml" beside this one.
        c["xmlcancdestinatario"] = procEvento(c["chave"], QStringLiteral("110111"),
                                              QStringLiteral("<evCancMDFe><nProt>%1</nProt><xJust>%2</xJust></evCancMDFe>")
                                                  .arg(c["nprotenvio"], escapado(just)),
                                              p);
        return registrado(p);
    }

    QString encerra(const ManagerRequest& r)
    {
        Manifesto* m = nullptr;
        if (const QString problema = evento(r, m, "ENCERRADA"); !problema.isEmpty())
            return problema;
        auto& c = m->campos;
        // The closing must quote the authorisation protocol held in "nprotenvio", so a client has
        // to have stored it from the send, resolve or query.
        if (r.field(QStringLiteral("NumProtocolo")) != c["nprotenvio"])
            return recusa(QStringLiteral("Protocolo de autorização não confere"));
        if (r.field(QStringLiteral("SequenciaEvento")) != QLatin1String("1"))
            return recusa(QStringLiteral("Sequência do evento inválida"));
        if (!soDigitos(r.field(QStringLiteral("CodUfEncerramento")), 2)
            || !soDigitos(r.field(QStringLiteral("CodMunicipioEncerramento")), 7))
            return recusa(QStringLiteral("Rejeição: Código de UF ou município de encerramento inválido"));
        const QDate data = QDate::fromString(r.field(QStringLiteral("DataEncerramento")), QStringLiteral("yyyy-MM-dd"));
        // a day ahead allowed: the station's zone may be ahead of the authority's
        if (!data.isValid() || data > QDate::currentDate().addDays(1))
            return recusa(QStringLiteral("Rejeição: Data de encerramento inválida: ") + r.field(QStringLiteral("DataEncerramento")));
        const QString p = protocolo();
        c["situacao"] = QStringLiteral("ENCERRADA");
        c["cstat"] = QStringLiteral("132");
        c["motivo"] = QStringLiteral("Encerramento de MDF-e homologado");
        c["dtencerramento"] = agora();
        c["nprotenc"] = p;
        // The date the client gave is kept apart from "dtencerramento", which is the moment the
        // server took the event.
        c["dataencerramentoinformada"] = r.field(QStringLiteral("DataEncerramento"));
        return registrado(p);
    }

    QString inccond(const ManagerRequest& r)
    {
        const QString chave = r.field(QStringLiteral("ChaveNota"));
        Manifesto* m = manifesto(chave);
        if (!m)
            return recusa(QStringLiteral("MDFe não encontrado: ") + chave);
        // Does not go through evento: adding a driver leaves the situation at "AUTORIZADA", so it
        // can be repeated, and duplicates are found by CPF below instead.
        if (situacao(*m) != QLatin1String("AUTORIZADA"))
            return recusa(QStringLiteral("MDFe não autorizado: ") + situacao(*m));
        if (r.field(QStringLiteral("NumProtocolo")) != m->campos["nprotenvio"])
            return recusa(QStringLiteral("Protocolo de autorização não confere"));
        if (r.field(QStringLiteral("SequenciaEvento")) != QLatin1String("1")
            || r.field(QStringLiteral("Documento")) != QLatin1String("ICO"))
            return recusa(QStringLiteral("Evento não suportado"));
        const QString dh = r.field(QStringLiteral("DHEvento"));
        if (!horaDoEvento(dh))
            return recusa(QStringLiteral("Data e hora do evento inválida: ") + dh);
        const QString nome = r.field(QStringLiteral("NomeCondutor")).trimmed();
        QString cpf = r.field(QStringLiteral("CPFCondutor"));
        // Punctuation is removed before the length check and the comparison, so "123.456.789-09"
        // and "12345678909" count as the same driver.
        cpf.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
        if (nome.isEmpty())
            return recusa(QStringLiteral("Nome do condutor não informado"));
        if (!soDigitos(cpf, 11))
            return recusa(QStringLiteral("CPF do condutor inválido: ") + r.field(QStringLiteral("CPFCondutor")));
        for (const Condutor& c : m->condutores)
            if (c.cpf == cpf)
                return erro(QStringLiteral("EspdManMDFeEventoDuplicado"),
                            QStringLiteral("Condutor já incluído: protocolo ") + c.protocolo);
        const QString p = protocolo();
        m->condutores.push_back({chave, nome, cpf, dh, p});
        // Here the status comes before the protocol, the reverse of what registrado returns for
        // cancelling and closing.
        return QStringLiteral("135") + d() + p + d() + QStringLiteral("Evento registrado e vinculado a MDF-e");
    }
};

FakeMDFe::FakeMDFe(FakeDocumentServer& server)
    : d_(std::make_shared<State>())
{
    d_->server = &server;
    // The handlers live in the server and hold the state weakly, so they do not prolong its life.
    // If it is gone when a request arrives, lock() gives null and the answer is empty.
    const std::weak_ptr<State> w = d_;
    using Op = FakeDocumentServer::Operation;
    // Binds an operation name to a method of State. The pointer type is that of a non-const
    // method, so the const consulta does not fit and is registered by hand below.
    const auto definir = [&](const char* nome, const char* metodo, QStringList campos,
                             QString (State::*resposta)(const ManagerRequest&), Op::Form forma = Op::Form::Fields) {
        Op op;
        op.method = QLatin1String(metodo);
        op.form = forma;
        op.fields = std::move(campos);
        op.answer = [w, resposta](const ManagerRequest& r) {
            const auto s = w.lock();
            if (!s)
                return QString();
            // The strong reference s is taken before the mutex and released after it, so the state
            // cannot be destroyed while its mutex is held.
            const std::lock_guard vez(s->mutex);
            return ((*s).*resposta)(r);
        };
        // Lets the server count sends by document, as an "envia" names its keys only inside the
        // text.
        if (QLatin1String(nome) == QLatin1String("envia"))
            op.keys = [](const ManagerRequest& r) {
                QStringList out;
                for (const QString& linha : r.field(QStringLiteral("arquivo")).split(u'\n'))
                    if (linha.startsWith(QLatin1String("id_3=MDFe")))
                        out << linha.mid(9).trimmed();
                return out;
            };
        server.defineOperation(QStringLiteral("mdfe"), QLatin1String(nome), op);
    };
    definir("envia", "POST", {"arquivo"}, &State::envia);
    definir("resolve", "POST", {"chaveNota"}, &State::resolve);
    definir("descarta", "POST", {"chaveNota"}, &State::descarta);
    definir("xml", "GET", {"ChaveNota"}, &State::xml);
    definir("email", "POST", {"EmailDestinatario", "ChaveNota", "EmailCCo", "EmailCC", "Assunto", "Texto", "AnexaPDF"},
            &State::email, Op::Form::EncodedText);
    definir("cancela", "POST", {"ChaveNota", "Justificativa", "DHEvento"}, &State::cancela);
    definir("encerra", "POST",
            {"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento", "DataEncerramento", "CodUfEncerramento",
             "CodMunicipioEncerramento"},
            &State::encerra);
    definir("inccond", "POST",
            {"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento", "Documento", "NomeCondutor", "CPFCondutor"},
            &State::inccond);
    Op consulta;
    consulta.method = QStringLiteral("GET");
    consulta.fields = {"Campos", "Visao", "Filtro", "limite"};
    consulta.answer = [w](const ManagerRequest& r) {
        const auto s = w.lock();
        if (!s)
            return QString();
        const std::lock_guard vez(s->mutex);
        return s->consulta(r);
    };
    server.defineOperation(QStringLiteral("mdfe"), QStringLiteral("consulta"), consulta);
}

// Gives up this object's hold on the state; operations still registered on the server then answer
// with an empty text.
FakeMDFe::~FakeMDFe() = default;

void FakeMDFe::addManifesto(const QString& chave, const QString& protocolo, const QString& situacao,
                            const std::vector<std::pair<QString, QString>>& campos)
{
    const std::lock_guard vez(d_->mutex);
    // A key already held is an error in the test's setup and throws, instead of silently replacing
    // a manifest.
    if (d_->manifestos.count(chave))
        throw std::logic_error("FakeMDFe: manifesto já cadastrado");
    State::Manifesto& m = d_->manifestos[chave];
    m.campos["chave"] = chave;
    if (situacao == QLatin1String("ENVIADA")) {
        d_->aplicar(m, Resultado::EmProcessamento);
    } else {
        // Any situation but "ENVIADA" starts as authorised to obtain an XML. Its "cstat" therefore
        // stays 100 unless campos gives another.
        d_->aplicar(m, Resultado::Autorizada);
        // The generated protocol is the text to search for, so this must run before "nprotenvio"
        // is overwritten with the given one; otherwise the XML would keep the generated number.
        m.campos["xml"].replace(QStringLiteral("<nProt>%1</nProt>").arg(m.campos["nprotenvio"]),
                                QStringLiteral("<nProt>%1</nProt>").arg(protocolo));
    }
    m.campos["nprotenvio"] = protocolo;
    m.campos["situacao"] = situacao;
    // Applied last, so the caller's fields win over those set above.
    for (const auto& [nome, valor] : campos)
        m.campos[nome.toLower()] = valor;
}

void FakeMDFe::setResultado(const QString& chave, Resultado envio, std::optional<Resultado> resolve)
{
    // Replaces both outcomes of the key at once and does not touch a manifest already stored. They
    // are not used up, so they apply to each later send or resolve.
    const std::lock_guard vez(d_->mutex);
    d_->resultados[chave] = {envio, resolve};
}

QString FakeMDFe::campo(const QString& chave, const QString& nome) const
{
    const std::lock_guard vez(d_->mutex);
    const auto m = d_->manifestos.find(chave);
    if (m == d_->manifestos.end())
        return {};
    // Searches without operator[], so asking for a field does not create it. Empty means either no
    // such manifest or no such value; tem tells the two apart.
    const auto c = m->second.campos.find(nome.toLower());
    return c == m->second.campos.end() ? QString() : c->second;
}

bool FakeMDFe::tem(const QString& chave) const
{
    const std::lock_guard vez(d_->mutex);
    return d_->manifestos.count(chave) > 0;
}

int FakeMDFe::tomados(const QString& chave) const
{
    // Counts accepted sends only: a refused request leaves it alone, and a manifest placed by
    // addManifesto stays at 0.
    const std::lock_guard vez(d_->mutex);
    const auto t = d_->tomadosAntes.find(chave);
    return t == d_->tomadosAntes.end() ? 0 : t->second;
}

QString FakeMDFe::situacao(const QString& chave) const
{
    const std::lock_guard vez(d_->mutex);
    const auto m = d_->manifestos.find(chave);
    if (m == d_->manifestos.end())
        return {};
    const auto c = m->second.campos.find(QStringLiteral("situacao"));
    return c == m->second.campos.end() ? QString() : c->second;
}

std::vector<FakeMDFe::Condutor> FakeMDFe::condutores(const QString& chave) const
{
    const std::lock_guard vez(d_->mutex);
    const auto m = d_->manifestos.find(chave);
    // Returns a copy, so a test can go through the list after the lock is released while requests
    // go on adding drivers.
    return m == d_->manifestos.end() ? std::vector<Condutor>{} : m->second.condutores;
}

std::vector<FakeMDFe::Email> FakeMDFe::emails() const
{
    const std::lock_guard vez(d_->mutex);
    return d_->emails;
}

} // namespace peers
