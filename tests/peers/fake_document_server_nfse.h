#pragma once
// The document server's service notes (kind "nfse"), as the fake document server answers them: it keeps each
// RPS it took under a handle of its own with the city hall's outcome, and refuses what the server refuses.
//
// "envia" (field "arquivo"): the settings "formato=tx2" (required), "padrao=" (the standard layout; absent for
// the city of Birigui), "nomecidade="; then each RPS from "INCLUIRRPS" to "SALVARRPS" (its integration id, its
// number and series: NumeroRps/SerieRps, or Numerort/codigoseriert in the Birigui layout), the Birigui groups
// after it. A text without its format line, without RPS, or whose RPS lack the number of their layout is
// refused whole. An RPS the server holds already (same CNPJ, number and series, not discarded) answers
// "EXCEPTION|EspdManNFSeJaExiste|… rps(N) … série(S) …"; every other one is taken: "handle|id|situation|reason".
// The outcome at the send: the standard layout authorised, the Birigui one "REGISTRADA" (the city hall gave
// no key) until a resolve; setOutcome changes them.
// "resolve" (NomeCidade "BiriguiSP", Handle): a Birigui RPS of the account; a note of another city, an unknown
// or a final handle refused. "consulta": conditions handle, idintegracao, cnpj, nrps, serie joined by " and "; the
// fields in the reader's order (an empty status code after the integration id, which the service notes have
// not); "NENHUM registro encontrado" when none matches. "descarta" (NomeCidade, handle): an RPS of that city, not
// authorised or cancelled. "email" (the eight fields, one encoded text): an authorised or cancelled RPS of the
// account and city, an address with "@". "exportaxml" (the eight fields): the notes of the account and city
// with numbers and emission dates in the range, Tipo "EMISSAO", URL "1": the address where the server serves
// the first note's XML (UTF-8).
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace peers {

class FakeDocumentServer;

class FakeNFSe {
public:
    enum class Resultado { Autorizada, Rejeitada, Pendente, Registrada, Cancelada };
    struct Nota {
        QString handle, idintegracao, nrps, serie, cnpj, cidade;
        QString situacao, motivo, nprotocolo, dtautorizacao, dtcancelamento, nprotcanc;
        QString envemail = QStringLiteral("0"), email;
        QDate emissao;
        bool birigui = false;
        QStringList texto; // the RPS group as sent
    };
    struct Email {
        QString handle, para, assunto, texto;
    };

    explicit FakeNFSe(FakeDocumentServer& server);
    ~FakeNFSe();
    FakeNFSe(const FakeNFSe&) = delete;
    FakeNFSe& operator=(const FakeNFSe&) = delete;

    // The city hall's outcome for the RPS of an integration id, at the send and (when given) at a resolve.
    void setOutcome(const QString& idintegracao, Resultado noEnvio, std::optional<Resultado> noResolve = {});
    // A note the server holds already (its handle given when empty).
    void addNota(Nota nota);
    std::optional<Nota> nota(const QString& idintegracao) const;
    // The note of an RPS number and series (the latest taken).
    std::optional<Nota> notaRps(const QString& nrps, const QString& serie) const;
    // How many times "envia" took the RPS of an integration id.
    int taken(const QString& idintegracao) const;
    std::vector<Email> emails() const;
    // The XML served for a note's export (UTF-8).
    QByteArray xml(const QString& handle) const;

private:
    struct State;
    std::shared_ptr<State> d_;
};

} // namespace peers
