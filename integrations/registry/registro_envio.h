#pragma once
// The record of an outside operation (talmo_mat.integracao_registro_envio), one row per service and the
// request's identity, written before the request is posted and committed at once on a connection of its
// own, so that neither a lost answer nor the caller's rollback loses the fact that it went out.
//   reservar()   "enviado, sem resposta"; false when the row already is so (an earlier send whose answer
//                never came, or another station's send still under way): the caller must not post blind.
//   responder()  what came back: "respondido" (taken), "recusado" (refused: a later send may go), or
//                "conciliado" (the service, asked, said it holds it).
#include <QString>
#include <memory>

namespace integrations {

class ConexaoIntegracao;

enum class SituacaoEnvio { Nenhum, SemResposta, Respondido, Conciliado, Recusado };

// "enviado, sem resposta", "respondido", "conciliado", "recusado" (empty for Nenhum).
QString textoSituacaoEnvio(SituacaoEnvio situacao);

class RegistroEnvio {
public:
    RegistroEnvio(const QString& servico, const QString& chave);
    ~RegistroEnvio();
    RegistroEnvio(const RegistroEnvio&) = delete;
    RegistroEnvio& operator=(const RegistroEnvio&) = delete;

    // Read afresh from the table.
    SituacaoEnvio situacao();
    // The service's id or protocol, as the last answer gave it.
    QString identificador();

    bool reservar();
    void responder(SituacaoEnvio situacao, const QString& identificador = {}, const QString& mensagem = {});

    // The line a pass writes when it leaves a send without answer alone.
    QString linhaSemResposta() const;

    const QString& servico() const { return servico_; }
    const QString& chave() const { return chave_; }

private:
    void ler();
    QString servico_, chave_;
    std::unique_ptr<ConexaoIntegracao> conexao_;
    SituacaoEnvio situacao_ = SituacaoEnvio::Nenhum;
    QString identificador_;
};

} // namespace integrations
