// The cargo-insurance endorsement pass of both managers: the CTe of a selection, then the cancellations
// whose endorsement is still pending, each answer stored on the CTe's, the trip orders' and the MDFe's
// insurance rows and reported in the progress log.
#include "edoc/api/averbacao_seguro.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <optional>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using frame::vermelho;
using frame::verde;
using frame::preto;

struct CTeAverbacao {
    double id = 0;
    QString situacao;
    QString numero;
};

// The rows of a selection, read before the pass changes anything.
QList<CTeAverbacao> linhasAverbacao(db::Query& query)
{
    QList<CTeAverbacao> linhas;
    if (!query.active())
        return linhas;
    for (query.first(); !query.eof(); query.next())
        linhas << CTeAverbacao{query.fieldByName(QStringLiteral("ID_CTE")).asFloat(),
                               query.fieldByName(QStringLiteral("SITUACAO")).asString(),
                               query.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()};
    return linhas;
}

struct LinhaLog {
    QString texto;
    QColor cor;
    bool negrito = false;
};

QList<LinhaLog> linhasLog(const ui::RichLog& log)
{
    QList<LinhaLog> linhas;
    const QStringList textos = log.lines();
    for (int i = 0; i < textos.size(); ++i)
        linhas << LinhaLog{textos[i], log.lineColor(i), log.lineBold(i)};
    return linhas;
}

void executarAverbacao(const QString& sql, double id_cte, const std::function<void(db::Query&)>& parametros = {})
{
    db::Query q(QStringLiteral("Q_GravaAverbacao"));
    q.setSql(sql);
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    if (parametros)
        parametros(q);
    q.execSql();
}

} // namespace

void TF_eDoc_Base::criarConsultasAverbacao()
{
    // Cancelled CTe whose endorsement's cancellation is still pending at an insurer that takes it again
    // within its days.
    Q_CtePendenteAverbacaoSeguro = consulta("Q_CtePendenteAverbacaoSeguro", db::sqlLines(uR"sql(
        SELECT DISTINCT C.ID_CTE
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE
          JOIN TALMO_FIS.SEGURADORA SG ON SG.ID_SEGURADORA = S.ID_SEGURADORA
         WHERE C.SITUACAO = 'C'
           AND S.RESPONSAVEL_SEGURO = 4
           AND S.SITUACAO_AVERBACAO = 'P'
           AND S.XML_RETORNO_AVERBACAO IS NOT NULL
           AND SG.BO_ENVIAR_AVERBACAO_PENDENTE = 1
           AND ABS(CAST(SYSDATE() AS DATE) - CAST(C.DATA_EMISSAO AS DATE)) <= SG.NUMERO_DIA_ENVIO
         ORDER BY C.ID_CTE
        )sql"));
    // The MDFe carrying the CTe gets the endorsement on its first insurance that lacks it.
    Q_insereAverbacao = consulta("Q_insereAverbacao", db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)
        SELECT NEXTVAL('TALMO_FIS.SQ_MDFE_SEGURO_AVERBACAO'), X.ID_MDFE_SEGURO, :NUMERO_AVERBACAO
          FROM (SELECT MIN(MS.ID_MDFE_SEGURO) ID_MDFE_SEGURO
                  FROM TALMO_FIS.MDFE_SEGURO MS
                  JOIN TALMO_FIS.MDFE_DOCUMENTO MD ON MD.ID_MDFE = MS.ID_MDFE
                 WHERE MD.ID_CTE = :ID_CTE
                   AND NOT EXISTS (SELECT 1
                                     FROM TALMO_FIS.MDFE_SEGURO_AVERBACAO A
                                    WHERE A.ID_MDFE_SEGURO = MS.ID_MDFE_SEGURO
                                      AND A.NUMERO_AVERBACAO = :NUMERO_AVERBACAO)) X
         WHERE X.ID_MDFE_SEGURO IS NOT NULL
        )sql"));
    // The MDFe's endorsement of that number goes (its first row).
    Q_ExcluiAverbacao = consulta("Q_ExcluiAverbacao", db::sqlLines(uR"sql(
        DELETE FROM TALMO_FIS.MDFE_SEGURO_AVERBACAO
         WHERE ID_MDFE_SEGURO_AVERBACAO =
               (SELECT MIN(A.ID_MDFE_SEGURO_AVERBACAO)
                  FROM TALMO_FIS.MDFE_SEGURO_AVERBACAO A
                  JOIN TALMO_FIS.MDFE_SEGURO MS ON MS.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO
                  JOIN TALMO_FIS.MDFE_DOCUMENTO MD ON MD.ID_MDFE = MS.ID_MDFE
                 WHERE MD.ID_CTE = :ID_CTE
                   AND A.NUMERO_AVERBACAO = :NUMERO_AVERBACAO)
        )sql"));
}

void TF_eDoc_Base::btnAverbarSeguroClick()
{
    if (FSemControle) {
        ui::messageDlg(
            QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle."),
            ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    RichProgresso_->clear();
    exibirLog(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."), preto());
    try {
        processarAverbacaoSeguro(*selecionarCTe(), false);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
    }
    // the pass writes a line for each CTe it endorsed or failed: none says why nothing happened
    if (RichProgresso_->lines().size() <= 1)
        exibirLog(QStringLiteral("Nenhum CTe a averbar: os CTe selecionados e os cancelamentos pendentes já foram "
                                 "averbados ou não estão autorizados."),
                  preto());
}

void TF_eDoc_Base::processarAverbacaoSeguro(db::Query& Query, bool AtualizarStatus)
{
    // The CTe to tick again, read before the pending endorsements' pass reopens the selection with its own.
    QVariantList selecionados;
    try {
        selecionados = chavesDaSelecao(Query, QStringLiteral("ID_CTE"));
    } catch (const std::exception&) {
    }
    try {
        if (AtualizarStatus && Query.active() && !Query.isEmpty()) {
            // The server window's status query clears the log: the lines of the send, resolve or
            // cancellation before the pass stay in it.
            const QList<LinhaLog> antes = linhasLog(*RichProgresso_);
            atualizarStatusCTe();
            if (RichProgresso_->lines().isEmpty())
                for (const LinhaLog& l : antes)
                    RichProgresso_->addLine(l.texto, l.cor, l.negrito);
        }
        averbarSeguroCTe(Query);
        db::Query& pendentes = *selecionarCTeAverbacaoPendente();
        averbarSeguroCTe(pendentes);
        // ticked afterwards: the pending cancellations the pass took, and the CTe the user had ticked
        selecionados += chavesDaSelecao(pendentes, QStringLiteral("ID_CTE"));
        remarcarSelecao(selecionados, QStringLiteral("ID_CTE"));
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecao(selecionados, QStringLiteral("ID_CTE"));
        exibirLog(QString::fromUtf8(e.what()), vermelho());
    }
}

db::Query* TF_eDoc_Base::selecionarCTeAverbacaoPendente()
{
    frame::LimpaClausulaIn(1);
    Q_CtePendenteAverbacaoSeguro->close();
    Q_CtePendenteAverbacaoSeguro->open();
    for (Q_CtePendenteAverbacaoSeguro->first(); !Q_CtePendenteAverbacaoSeguro->eof(); Q_CtePendenteAverbacaoSeguro->next())
        frame::InsereClausulaIn(1, Q_CtePendenteAverbacaoSeguro->fieldByName(QStringLiteral("ID_CTE")).value());
    Q_CTeSelecionado->close();
    Q_CTeSelecionado->open();
    return Q_CTeSelecionado;
}

void TF_eDoc_Base::averbarSeguroCTe(db::Query& Query)
{
    // The situation as stored now: the selection may have been read before the send that changed it.
    db::Query situacaoAtual(QStringLiteral("Q_SituacaoCTeAverbacao"));
    situacaoAtual.setSql(QStringLiteral("SELECT SITUACAO FROM TALMO_FIS.CTE WHERE ID_CTE = :ID_CTE"));
    for (CTeAverbacao l : linhasAverbacao(Query)) {
        situacaoAtual.close();
        situacaoAtual.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(l.id));
        situacaoAtual.open();
        if (!situacaoAtual.isEmpty())
            l.situacao = situacaoAtual.fieldByName(QStringLiteral("SITUACAO")).asString();
        // Only an authorised or a cancelled CTe has a document to endorse: one whose send failed is not
        // sent with an empty XML.
        if (l.situacao != QLatin1String("A") && l.situacao != QLatin1String("C"))
            continue;
        const bool cancelamento = l.situacao == QLatin1String("C");
        const QString tipo = cancelamento ? QStringLiteral("Cancelamento Averbação") : QStringLiteral("Averbado");
        TXMLAverbacao R;
        AverbarCTe(cancelamento, R, l.id);
        switch (R.tipoRetorno) {
        case TTipoRetorno::trAverbado:
            exibirLog(QString(), verde());
            gravarRetornoAverbacao(R, cancelamento, l.id);
            exibirLog(QStringLiteral("Averbação Seguro. CTe ") + R.NumDoc + QStringLiteral(" ") + tipo
                          + QStringLiteral(" com Sucesso! Protocolo Averbação: ") + R.ProtocoloAverbacao,
                      verde());
            break;
        case TTipoRetorno::trErroAverbacao:
            exibirLog(QString(), vermelho());
            gravarRetornoAverbacao(R, cancelamento, l.id);
            exibirLog(QStringLiteral("Averbação Seguro. CTe ") + l.numero + QStringLiteral(". Erro: ") + R.CodigoErro
                          + QStringLiteral(" | ") + R.DescCompletaErro,
                      vermelho());
            break;
        case TTipoRetorno::trTeste:
            exibirLog(QString(), verde());
            gravarRetornoAverbacao(R, cancelamento, l.id);
            exibirLog(QStringLiteral("Averbação Seguro. CTe ") + R.NumDoc
                          + QStringLiteral(" Averbado com Sucesso! Protocolo Averbação: ") + R.ProtocoloAverbacao,
                      verde());
            break;
        case TTipoRetorno::trNaoUtilizaWebService:
        case TTipoRetorno::trNaoPossuiSeguradora: break;
        }
    }
}

void TF_eDoc_Base::gravarRetornoAverbacao(const TXMLAverbacao& Retorno, bool Cancelamento, double IdCTe)
{
    const bool aceita = Retorno.tipoRetorno == TTipoRetorno::trAverbado || Retorno.tipoRetorno == TTipoRetorno::trTeste;
    const QString data = !Retorno.DataAverbacao.trimmed().isEmpty()
                             ? Retorno.DataAverbacao + QStringLiteral(" ") + Retorno.HoraAverbacao
                             : frame::DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QString numero = Retorno.ProtocoloAverbacao;
    const auto resposta = [&](db::Query& q) {
        q.paramByName(QStringLiteral("XML")).setAsString(Retorno.XML);
        q.paramByName(QStringLiteral("NUMERO_AVERBACAO")).setAsString(numero);
        q.paramByName(QStringLiteral("DATA")).setAsString(data);
    };
    const auto soNumero = [&](db::Query& q) { q.paramByName(QStringLiteral("NUMERO_AVERBACAO")).setAsString(numero); };

    // One answer, one transaction (the caller's when it has one): the CTe's rows never say "A" while the
    // trip order or the MDFe lack the number.
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::optional<db::Transaction> transacao;
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    if (!aceita) {
        executarAverbacao(QStringLiteral("UPDATE TALMO_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :ID_CTE"), IdCTe);
    } else if (!Cancelamento) {
        executarAverbacao(QStringLiteral("UPDATE TALMO_FIS.CTE_SEGURO SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :XML, "
                                "NUMERO_AVERBACAO = :NUMERO_AVERBACAO, USUARIO_AVERBACAO = TRIM(SESSION_USER), DATA_AVERBACAO = "
                                "TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS'), SITUACAO_AVERBACAO = 'A' "
                                "WHERE ID_CTE = :ID_CTE"),
                 IdCTe, resposta);
        executarAverbacao(QStringLiteral("UPDATE TALMO_FIS.CTE_VIAGEM_PEDIDO_SEGURO PS SET NUMERO_AVERBACAO = :NUMERO_AVERBACAO "
                                "WHERE PS.ID_CTE_VIAGEM_PEDIDO IN (SELECT VP.ID_CTE_VIAGEM_PEDIDO FROM "
                                "TALMO_FIS.CTE_VIAGEM_PEDIDO VP WHERE VP.ID_CTE = :ID_CTE) AND PS.ID_SEGURADORA IN "
                                "(SELECT S.ID_SEGURADORA FROM TALMO_FIS.CTE_SEGURO S WHERE S.ID_CTE = :ID_CTE)"),
                 IdCTe, soNumero);
        // An endorsement without a protocol gives the MDFe no number to declare.
        if (!numero.trimmed().isEmpty()) {
            Q_insereAverbacao->paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(IdCTe));
            soNumero(*Q_insereAverbacao);
            Q_insereAverbacao->execSql();
        }
    } else {
        executarAverbacao(QStringLiteral("UPDATE TALMO_FIS.CTE_SEGURO SET XML_RETORNO_CANCELAMENTO = :XML, NUMERO_AVERBACAO = "
                                ":NUMERO_AVERBACAO, USUARIO_CANCELAMENTO = TRIM(SESSION_USER), DATA_CANCELAMENTO = "
                                "TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS'), SITUACAO_AVERBACAO = 'C' "
                                "WHERE ID_CTE = :ID_CTE"),
                 IdCTe, resposta);
        Q_ExcluiAverbacao->paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(IdCTe));
        soNumero(*Q_ExcluiAverbacao);
        Q_ExcluiAverbacao->execSql();
    }
    if (transacao)
        transacao->commit();
}

} // namespace edoc
