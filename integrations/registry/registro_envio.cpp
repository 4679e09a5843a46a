/*
 * Keeps the state of a send to an outside service in one table row per service and key. A caller
 * claims the row with reservar() before posting and stores the outcome with responder().
 * situacao() and identificador() go back to the table through ler(), so they also see what another
 * station wrote. All statements run on the connection the object owns.
 */
#include "integrations/registry/registro_envio.h"
#include "integrations/registry/conexao_integracao.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <array>

namespace integrations {

namespace {

// These texts are the stored values of the situacao column. The SQL in reservar() repeats the
// first one literally, so the two must change together. Nenhum has no entry because it stands for
// the lack of a row.
constexpr std::array<std::pair<SituacaoEnvio, const char*>, 4> kTextos{{
    {SituacaoEnvio::SemResposta, "enviado, sem resposta"},
    {SituacaoEnvio::Respondido, "respondido"},
    {SituacaoEnvio::Conciliado, "conciliado"},
    {SituacaoEnvio::Recusado, "recusado"},
}};

// A text outside the table gives Nenhum, the same result as having no row.
SituacaoEnvio situacaoDoTexto(const QString& texto)
{
    for (const auto& [situacao, t] : kTextos)
        if (texto == QLatin1String(t))
            return situacao;
    return SituacaoEnvio::Nenhum;
}

} // namespace

QString textoSituacaoEnvio(SituacaoEnvio situacao)
{
    for (const auto& [s, t] : kTextos)
        if (s == situacao)
            return QString::fromUtf8(t);
    return {};
}

// Creating the object already opens its connection, so a failure to connect is raised here; the
// session's company is not set.
RegistroEnvio::RegistroEnvio(const QString& servico, const QString& chave)
    : servico_(servico), chave_(chave), conexao_(std::make_unique<ConexaoIntegracao>(false))
{
}

RegistroEnvio::~RegistroEnvio() = default;

void RegistroEnvio::ler()
{
    db::Query q(QString(), conexao_->nome());
    q.setSql(db::sqlLines(uR"sql(
        select situacao, identificador
          from talmo_mat.integracao_registro_envio
         where servico = :servico
           and chave = :chave
        )sql"));
    q.paramByName(QStringLiteral("servico")).setAsString(servico_);
    q.paramByName(QStringLiteral("chave")).setAsString(chave_);
    q.open();
    // With no row both members are reset, so nothing remains from an earlier read.
    situacao_ = q.isEmpty() ? SituacaoEnvio::Nenhum : situacaoDoTexto(q.fieldByName(QStringLiteral("situacao")).asString());
    identificador_ = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("identificador")).asString();
}

SituacaoEnvio RegistroEnvio::situacao()
{
    ler();
    return situacao_;
}

QString RegistroEnvio::identificador()
{
    ler();
    return identificador_;
}

bool RegistroEnvio::reservar()
{
    // One statement: of two stations, one takes the row; a row already waiting for its answer is not taken.
    db::Query q(QString(), conexao_->nome());
    // The insert serves the first send and the conflict branch a repeated one; this needs a unique
    // key on (servico, chave). A row in "recusado" is set back to waiting and returned, while a
    // row already waiting fails the where clause and returns nothing. A row in "respondido" or
    // "conciliado" is taken again too, so a caller that must not repeat a completed send checks
    // situacao() first.
    q.setSql(db::sqlLines(uR"sql(
        insert into talmo_mat.integracao_registro_envio
          (id_registro_envio, servico, chave, situacao)
        values
          (nextval('talmo_mat.sq_integracao_registro_envio'), :servico, :chave, 'enviado, sem resposta')
        on conflict (servico, chave) do update
           set situacao = 'enviado, sem resposta',
               identificador = null,
               mensagem = null,
               data_envio = clock_timestamp(),
               data_resposta = null,
               usuario = session_user
         where talmo_mat.integracao_registro_envio.situacao <> 'enviado, sem resposta'
        returning id_registro_envio
        )sql"));
    q.paramByName(QStringLiteral("servico")).setAsString(servico_);
    q.paramByName(QStringLiteral("chave")).setAsString(chave_);
    // Opened as a query because the returned row is the answer: one row means the claim succeeded,
    // none means it did not.
    q.open();
    const bool reservado = !q.isEmpty();
    if (reservado)
        situacao_ = SituacaoEnvio::SemResposta;
    return reservado;
}

void RegistroEnvio::responder(SituacaoEnvio situacao, const QString& identificador, const QString& mensagem)
{
    db::Query q(QString(), conexao_->nome());
    // Works without an earlier reservar(), since the insert then creates the row. An empty
    // identifier or message is stored as null and replaces what the row held; on an existing row
    // data_envio and usuario stay as the claim left them.
    q.setSql(db::sqlLines(uR"sql(
        insert into talmo_mat.integracao_registro_envio
          (id_registro_envio, servico, chave, situacao, identificador, mensagem, data_resposta)
        values
          (nextval('talmo_mat.sq_integracao_registro_envio'), :servico, :chave, :situacao,
           nullif(cast(:identificador as varchar), ''), nullif(cast(:mensagem as varchar), ''), clock_timestamp())
        on conflict (servico, chave) do update
           set situacao = excluded.situacao,
               identificador = excluded.identificador,
               mensagem = excluded.mensagem,
               data_resposta = excluded.data_resposta
        )sql"));
    q.paramByName(QStringLiteral("servico")).setAsString(servico_);
    q.paramByName(QStringLiteral("chave")).setAsString(chave_);
    q.paramByName(QStringLiteral("situacao")).setAsString(textoSituacaoEnvio(situacao));
    q.paramByName(QStringLiteral("identificador")).setAsString(identificador);
    // Only the first 4000 UTF-16 units are stored; the rest of a longer message is dropped.
    q.paramByName(QStringLiteral("mensagem")).setAsString(mensagem.left(4000));
    q.execSql();
    // Updated after the statement, so a failure raised by it leaves the members unchanged.
    situacao_ = situacao;
    identificador_ = identificador;
}

QString RegistroEnvio::linhaSemResposta() const
{
    // Both values go into one arg() call, so a "%1" or "%2" inside the key is not taken for a
    // placeholder.
    return QStringLiteral("%1 %2: enviado, sem resposta do serviço; deixado como está até a próxima consulta.")
        .arg(servico_, chave_);
}

} // namespace integrations
