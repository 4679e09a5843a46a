#pragma once
// The integration registry (talmo_mat.integracao_api, integracao_recurso, integracao_log): the operation
// letters and their labels, the status rule of the log, the error document of the REST senders and the
// text form of a call's time.
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace integrations {

// I 0, U 1, G 2, D 3, any other 4; only the first character counts.
int IndiceOperacao(const QString& operacao);
// "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH".
QString RotuloOperacao(int indice);
// The log's identifier: the caller's label, a blank and the operation label; the operation label alone
// when the caller gives none.
QString IdentificadorLog(int indice, const QString& rotuloChamador);
// The webhook body's "operacao": "delete" for D, "insert" for I, "update" otherwise.
QString RetornaOperacao(const QString& operacao);

// Who writes the log: the status 10061 is a refused connection for the webhook and checkout writers, 999 a
// failure of the trip-monitoring writer; each is "ERRO DESCONHECIDO" for the others.
enum class EscritorLog { Webhook, Checkout, MonitoramentoViagens };

struct SituacaoIntegracao {
    QString situacao;       // the log row's
    QString ultimaMensagem; // the resource's
    bool pendente = true;   // resolve_integracao 1
};
SituacaoIntegracao situacaoIntegracao(int status, EscritorLog escritor);

// The resource's pointer ("dd/mm/yyyy hh:nn:ss" text of the call) and last message, on the database named.
void GravarPonteiroRecurso(const QString& banco, qint64 idRecurso, const QString& momento,
                           const QString& ultimaMensagem);

// {"errorCode":"404","status":"Erro","message":mensagem}, compact.
QString MontarJsonErro(const QString& mensagem);

// "dd/mm/yyyy hh:nn:ss", the form of timestamp_log and ponteiro_integracao; read back with the same form
// (an invalid QDateTime for another text).
QString textoPonteiro(const QDateTime& momento);
QDateTime lerPonteiro(const QString& texto);

// A failed integration call, with the text the caller shows.
class FalhaIntegracao : public std::runtime_error {
public:
    explicit FalhaIntegracao(const QString& mensagem);
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

} // namespace integrations
