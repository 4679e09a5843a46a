#pragma once
// The document server's manifests (kind "mdfe"), as the fake document server answers them: every manifest it took
// or was given (its consultation fields), the authority's outcome per key, the e-mails, the events and the further
// drivers it registered. Refusals come in the error form "EXCEPTION" + d + name + d + message.
//
// "envia" (field "arquivo", the TX2 text): "Formato=tx2" before the first "incluirenviMDFe", then one group per
// manifest ("idLote=" numeric, "versao=3.00", "id_3=MDFe" + 44 digits, nMDF_10, serie_9, tpEmis_15). The whole text
// is refused for a missing format line, no manifest, a key given twice or a key it holds. Each manifest is then
// taken with its outcome: a wrong check digit or a model other than 58 rejected (253, 227), a contingency text
// (tpEmis 2) "REGISTRADA" 999, else the outcome set for its key (authorised when none). The answer: one line per
// manifest, lote + d + key + d + situation + d + code + d + reason; a contingency one key + d + "REGISTRADA" + d +
// "999" + d + reason.
// "consulta" (Campos in any order of the server's names, Filtro chave=, limite, Visao TspdMDFe): the fields of each
// held manifest, an XML field framed "<![CDATA[" + xml + "]]>"; an unknown key answers nothing.
// "resolve" (chaveNota): an unknown key EspdManMDFeHandleNotFoundException; a pending manifest (ENVIADA, REGISTRADA,
// a duplicity) takes its resolve outcome (authorised when none); the answer "Documento resolvido" + d + key + d +
// situation + d + code + d + reason. "descarta" (chaveNota): forgets a manifest not authorised, denied, cancelled or
// closed (so that it may be sent again); an unknown key "não foi encontrado". "xml" (ChaveNota): the authorised XML.
// "email" (the encoded text of EmailDestinatario, ChaveNota, EmailCCo, EmailCC, Assunto, Texto, AnexaPDF): a held
// manifest authorised, cancelled or closed, an address with "@"; kept; answered "Email enviado com sucesso".
// "cancela" (ChaveNota, Justificativa, DHEvento): an authorised manifest, 15 to 255 characters, the event time as
// yyyy-MM-ddTHH:mm:ss with its offset; a closed one refused (609), a cancelled one a duplicate event (631); taken:
// "CANCELADA" with its date, protocol and procEventoMDFe, answered protocol + d + "135" + d + "Evento registrado e
// vinculado a MDF-e". "encerra" (ChaveNota, DHEvento, NumProtocolo, SequenciaEvento, DataEncerramento,
// CodUfEncerramento, CodMunicipioEncerramento): an authorised manifest, its own protocol, sequence 1, codes of 2
// and 7 digits, a closing date not after today; a closed one a duplicate event (631), a cancelled one 218; taken:
// "ENCERRADA" with dtencerramento and nprotenc, answered as the cancellation.
// "inccond" (ChaveNota, DHEvento, NumProtocolo, SequenciaEvento, Documento, NomeCondutor, CPFCondutor): an authorised
// manifest with its protocol, sequence "1", document "ICO", the event time with its offset, a name, a CPF of 11
// digits; a driver the manifest has already (same CPF) "EspdManMDFeEventoDuplicado" naming its registration.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace peers {

class FakeDocumentServer;

class FakeMDFe {
public:
    struct Condutor {
        QString chave, nome, cpf, dhEvento, protocolo;
    };
    struct Email {
        QString chave, destinatario, assunto, texto, anexaPdf;
    };
    // What the authority makes of a manifest the server sent.
    enum class Resultado { Autorizada, Denegada, Duplicidade, Rejeitada, EmProcessamento, Encerrada };

    explicit FakeMDFe(FakeDocumentServer& server);
    ~FakeMDFe();
    FakeMDFe(const FakeMDFe&) = delete;
    FakeMDFe& operator=(const FakeMDFe&) = delete;

    // A manifest the server holds; situacao "AUTORIZADA", "CANCELADA", "ENCERRADA", or "ENVIADA" (sent, the
    // authority's answer pending: a resolve applies its outcome). campos: further consultation fields by name
    // ("dtautorizacao", "xml", "dtencerramento", "nprotenc", …), over those it makes. A key it holds is refused.
    void addManifesto(const QString& chave, const QString& protocolo,
                      const QString& situacao = QStringLiteral("AUTORIZADA"),
                      const std::vector<std::pair<QString, QString>>& campos = {});
    // The outcome of the key at "envia" and (when given) at "resolve".
    void setResultado(const QString& chave, Resultado envio, std::optional<Resultado> resolve = {});
    // A field of the manifest of key by its consultation name ("situacao", "nprotenvio", …; "justificativa" and
    // "dataencerramentoinformada" of its events); empty when not held.
    QString campo(const QString& chave, const QString& nome) const;
    bool tem(const QString& chave) const;
    // How many times "envia" took the key.
    int tomados(const QString& chave) const;
    // The situation of a manifest the server holds; empty when none.
    QString situacao(const QString& chave) const;
    // The drivers registered for a key, in order.
    std::vector<Condutor> condutores(const QString& chave) const;
    std::vector<Email> emails() const;

private:
    struct State;
    std::shared_ptr<State> d_;
};

} // namespace peers
