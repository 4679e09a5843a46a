#pragma once
// The document server's manifests (kind "mdfe"), as the fake document server answers them: the manifests it
// knows (key, authorisation protocol, state) and the further drivers it registered.
//
// "inccond" (fields ChaveNota, DHEvento, NumProtocolo, SequenciaEvento, Documento, NomeCondutor, CPFCondutor,
// each form-decoded): a key it holds, authorised, with its protocol; sequence "1", document "ICO", the event
// time as yyyy-MM-ddTHH:mm:ss with its offset, a name, a CPF of 11 digits (punctuation aside). A driver the
// manifest has already (same CPF) is refused with "EspdManMDFeEventoDuplicado" naming its registration;
// other refusals "EspdManMDFeEventoException". Taken: "135" + d + protocol + d + "Evento registrado e
// vinculado a MDF-e".
#include <QString>
#include <memory>
#include <vector>

namespace peers {

class FakeDocumentServer;

class FakeMDFe {
public:
    struct Condutor {
        QString chave, nome, cpf, dhEvento, protocolo;
    };

    explicit FakeMDFe(FakeDocumentServer& server);
    ~FakeMDFe();
    FakeMDFe(const FakeMDFe&) = delete;
    FakeMDFe& operator=(const FakeMDFe&) = delete;

    // A manifest the server holds; situacao "AUTORIZADA", "CANCELADA", "ENCERRADA".
    void addManifesto(const QString& chave, const QString& protocolo,
                      const QString& situacao = QStringLiteral("AUTORIZADA"));
    // The situation of a manifest the server holds; empty when none.
    QString situacao(const QString& chave) const;
    // The drivers registered for a key, in order.
    std::vector<Condutor> condutores(const QString& chave) const;

private:
    struct State;
    std::shared_ptr<State> d_;
};

} // namespace peers
