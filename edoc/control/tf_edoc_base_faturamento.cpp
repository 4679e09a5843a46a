// The selection check an invoicing undo shares (the shipment's notes and the trip's CTe), and the undo of
// the shipment tab with its reclassification webhook and the retained ICMS-ST units given back.
#include "edoc/api/reclassificacao.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/number_routines.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <optional>
#include <set>
#include <stdexcept>

namespace edoc {

// Returns normally only when the selection has rows and each one may be undone; otherwise it warns
// and aborts. One blocked row refuses the whole selection.
void TF_eDoc_Base::verificaSelecaoFaturamento(db::Query& selecao)
{
    // A column the query lacks reads as empty text, which lets selections with different columns
    // share this check.
    const auto campo = [&selecao](const char* nome) {
        db::Field* f = selecao.findField(QLatin1String(nome));
        return f ? f->asString() : QString();
    };
    int linhas = 0;
    bool bloqueia = false;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ++linhas;
        // Rows in situation "D" pass at once, without the database lookup below.
        if (campo("situacao") == QLatin1String("D"))
            continue;
        // An invoice whose order was invoiced may be undone (an empty value or a failed read: not invoiced).
        double pedidoFaturado = 0;
        const QString idNota = campo("ID_NOTA_FISCAL");
        if (!idNota.isEmpty()) {
            try {
                pedidoFaturado = frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.NOTA_SAIDA"),
                                                        QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                                                        QStringLiteral("ID_NOTA_FISCAL"), QString(), idNota)
                                     .toDouble();
            } catch (const std::exception&) {
                pedidoFaturado = 0;
            }
        }
        // Any one of the three exceptions is enough. A row in situation "A" with no invoiced
        // order, no third-party CTe mark and REENTREGA "Não" falls through and blocks.
        if (pedidoFaturado > 0 || campo("cte_importado_terceiro") == QLatin1String("1")
            || campo("REENTREGA") == QLatin1String("Sim"))
            continue;
        bloqueia = true;
    }
    // The words are those of the active tab's kind.
    if (linhas == 0 || bloqueia) {
        const DocumentoGerenciado::PalavrasFaturamento palavras = documentoDaAba()->palavrasDesfazerFaturamento();
        // The empty selection takes precedence in choosing the text; bloqueia can only be true
        // when rows were read.
        ui::messageDlg(linhas == 0 ? palavras.semSelecao : palavras.foraDeDigitacao, ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

// ---- the shipment tab's invoicing undone

void TF_eDoc_Base::criarConsultasFaturamento()
{
    Q_VerificaControle = add(new db::Query(QStringLiteral("Q_VerificaControle")));
    Q_VerificaControle->setSql(db::sqlLines(uR"sql(
        SELECT C.ID_CONTROLE_ICMSST_RETIDO,
               C.SEQUENCIAL_NOTA_ENTRADA,
               C.CODIGO_MATERIAL
          FROM TALMO_VEN.CONTROLE_ICMSST_RETIDO C
         WHERE C.SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA
        )sql"));
    // The note number is bound at each opening, so whoever opens this query must first have
    // Q_Romaneio on the intended row.
    Q_VerificaControle->beforeOpen = [this](db::Dataset& d) { Q_VerificaControleBeforeOpen(d); };
}

void TF_eDoc_Base::Q_VerificaControleBeforeOpen(db::Dataset&)
{
    Q_VerificaControle->paramByName(QStringLiteral("P_NOTA_SAIDA"))
        .setAsInteger(Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asInteger());
}

// Closing and opening runs the query again, so the grid shows what the database holds after an
// undo or a rollback.
void TF_eDoc_Base::reabrirRomaneio()
{
    Q_Romaneio->close();
    Q_Romaneio->open();
}

// Undoes the selected rows of Q_Romaneio one at a time. The checks and questions come first,
// before the buttons are disabled, so answering no changes nothing. Then each row runs the
// database procedure, gives back its retained units and notifies the webhook before committing.
void TF_eDoc_Base::btnDesfazerClick()
{
    verificaSelecaoFaturamento(*selecionarNFe());
    if (ui::messageDlg(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"), ui::mtConfirmation,
                       ui::mbYesNo)
        != ui::mrYes)
        ui::abort();
    // The count comes from the current row. With 3 redeliveries and 2 selected the user is asked;
    // with 3 of 3, or none in the shipment, the question is skipped.
    const qint64 reentregas = Q_Romaneio->fieldByName(QStringLiteral("QTDE_REENTREGA")).asInteger();
    if (reentregas > 0 && reentregas != V_QtdeReentradaSelecionado
        && ui::messageDlg(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. "
                                         "Deseja continuar?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        ui::abort();
    habilitarBotoes(false, false);
    db::Connection& conexao = frame::ConexaoPrincipal();
    // A shipment's reclassification goes out once per run, only once its undo has run in the database.
    std::set<qint64> publicados;
    const auto campo = [this](const char* nome) { return Q_Romaneio->fieldByName(QLatin1String(nome)); };
    for (Q_Romaneio->first(); !Q_Romaneio->eof(); Q_Romaneio->next()) {
        // Q_Romaneio holds unselected rows too, so the loop filters on SEL itself.
        if (campo("SEL").asInteger() != 1)
            continue;
        std::optional<db::Transaction> transacao;
        try {
            // A transaction is opened only when none is running; otherwise transacao stays empty
            // and commit and rollback are left to whoever opened the outer one. When opened here
            // it covers a single row: if the third row fails, the first two remain undone.
            if (!conexao.inTransaction())
                transacao.emplace(conexao);
            // All four conditions must hold for the closed remittance to stop the undo. The abort
            // passes through the catch below, which restores the buttons and the grid.
            if (verificaRemessaFechadaAoDesfazer() && campo("EXIGIR_CHAVE_ADIQUIRENTE_ROMAN").asInteger() == 1
                && !campo("DATA_FECHAMENTO_REMESSA").isNull() && campo("NOTA_REMESSA_REFERENCIADA").asInteger() > 0) {
                ui::messageDlg(QStringLiteral("Atenção! Este Romaneio possui Remessa por Conta e Ordem fechada.\r"
                                              "É necessário \"desfazer o fechamento\" da Remessa por Conta e Ordem desse "
                                              "romaneio para cancelar o faturamento."),
                               ui::mtWarning, ui::mbOK);
                ui::abort();
            }
            const qint64 romaneio = campo("SEQUENCIAL_ROMANEIO").asInteger();
            db::Query desfazer(QStringLiteral("Q_DesfazerFaturamento"));
            desfazer.setSql(QStringLiteral("CALL PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido)"));
            desfazer.paramByName(QStringLiteral("seq_romaneio")).setAsFloat(campo("SEQUENCIAL_ROMANEIO").asFloat());
            desfazer.paramByName(QStringLiteral("sequencial_pedido")).setAsFloat(campo("SEQUENCIAL_PEDIDO").asFloat());
            desfazer.execSql();
            // Units are given back only for rows marked exactly "Não"; a redelivery row skips this
            // step.
            if (campo("REENTREGA").asString() == QStringLiteral("Não")) {
                // Closed first so that the new opening goes through beforeOpen and binds this
                // row's note instead of keeping the previous row's result.
                Q_VerificaControle->close();
                Q_VerificaControle->open();
                if (!Q_VerificaControle->isEmpty()) {
                    // The restore must precede the delete: it finds the affected entry items
                    // through the very control rows that the delete removes.
                    restaurarUnidadesICMSSTRetido(campo("SEQUENCIAL_NOTA_SAIDA").asString());
                    excluirControleICMSSTRetido(campo("SEQUENCIAL_NOTA_SAIDA").asFloat());
                }
            }
            // The service hears of the undo last, when nothing of it can fail any more but the commit.
            if (publicados.insert(romaneio).second)
                enviarWebhookReclassificacao(QString::number(romaneio), QStringLiteral("D"));
            if (transacao)
                transacao->commit();
        } catch (...) {
            // Aborts and errors both arrive here. The rollback comes before the grid is reopened,
            // so the reread does not show the discarded changes, and the rethrow ends the loop
            // with the remaining rows untouched.
            if (transacao)
                transacao->rollback();
            habilitarBotoes(true, true);
            reabrirRomaneio();
            throw;
        }
    }
    ui::messageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, ui::mbOK);
    reabrirRomaneio();
    habilitarBotoes(true, false);
}

// Returns silently when the shipment has no reclassification or the integration resource is not
// registered. A failure throws, which makes btnDesfazerClick roll back the row's undo if it opened
// the transaction. For selected rows of shipments 10, 10 and 11 it is called twice.
void TF_eDoc_Base::enviarWebhookReclassificacao(const QString& id_romaneio, const QString& operacao)
{
    if (!romaneioPossuiReclassificacao(frame::TextoParaValor(id_romaneio, 0))
        || !frame::RecursoIntegracaoExiste(QStringLiteral("BrevantoWebhooks"), QStringLiteral("Reclassificacao")))
        return;
    try {
        const QString resultado =
            Post_Reclassificacao(id_romaneio, operacao, QStringLiteral("FAT"), QStringLiteral("N"));
        // Any reply other than "OK" is treated as the error text. It is thrown inside the try on
        // purpose of reaching the same catch, so it gets the same prefix as a communication error.
        if (resultado != QLatin1String("OK"))
            throw std::runtime_error(resultado.toStdString());
    } catch (const std::exception& e) {
        throw std::runtime_error((QStringLiteral("Erro ao comunicar com o WebHooks \r") + QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

// True when at least one order item of the shipment survives all the inner joins and has a lot
// with a product set. An item missing any link in the chain, such as a material without an item
// type, does not count.
bool TF_eDoc_Base::romaneioPossuiReclassificacao(double sequencial_romaneio)
{
    db::Query q(QStringLiteral("Q_PossuiReclassificacao"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*) QTDE
          FROM TALMO_VEN.PEDIDO P
          JOIN TALMO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
          JOIN TALMO_VEN.CONTA_CORRENTE_PRODUTO CCP ON CCP.SEQUENCIAL_CONTA_CORRENTE = IP.SEQ_CONTA_CORRENTE_ENTRADA
          JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = CCP.SEQUENCIAL_PRODUTO
          JOIN TALMO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL
          JOIN TALMO_FIS.TIPO_ITEM_EFD TIE ON TIE.ID_TIPO_ITEM_EFD = M.ID_TIPO_ITEM_EFD
         WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
           AND EXISTS (SELECT 1
                         FROM TALMO_VEN.ITEM_PEDIDO_LOTE IPL
                        WHERE IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO
                          AND IPL.SEQUENCIAL_PRODUTO IS NOT NULL)
        )sql"));
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(sequencial_romaneio));
    q.open();
    // COUNT(*) without grouping yields one row even when nothing matches, so the first field can
    // be read without an empty test.
    return q.field(0).asInteger() > 0;
}

// Recomputes the available units of each entry item this note consumed, as if the note's own use
// did not exist. It should run inside a transaction, since the row lock taken below lasts only
// until that transaction ends, and before excluirControleICMSSTRetido.
void TF_eDoc_Base::restaurarUnidadesICMSSTRetido(const QString& sequencial_nota_saida)
{
    // Normalises the text to a plain integer, so " 123 " becomes "123"; text that is not a whole
    // number becomes "0".
    const QString saida = QString::number(sequencial_nota_saida.trimmed().toLongLong());
    db::Query usados(QStringLiteral("Q_ControleICMSSTNota"));
    usados.setSql(db::sqlLines(uR"sql(
        SELECT C.ID_CONTROLE_ICMSST_RETIDO, C.SEQUENCIAL_NOTA_ENTRADA, C.CODIGO_MATERIAL
          FROM TALMO_VEN.CONTROLE_ICMSST_RETIDO C
          JOIN TALMO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA
                                       AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL
         WHERE C.SEQUENCIAL_NOTA_SAIDA = CAST(:SEQUENCIAL_NOTA_SAIDA AS NUMERIC)
         ORDER BY C.ID_CONTROLE_ICMSST_RETIDO
        )sql"));
    usados.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setAsString(saida);
    usados.open();
    // Only the first row, the one with the lowest control id, is tested for a zero entry note; a
    // zero there ends the whole restore.
    if (usados.isEmpty() || usados.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger() == 0)
        return;
    for (usados.first(); !usados.eof(); usados.next()) {
        // The entry item locked: a station giving back another note's units of it waits, then counts what
        // this one left (each statement below reads what was committed before it).
        db::Query trava(QStringLiteral("Q_TravaItemEntrada"));
        trava.setSql(db::sqlLines(uR"sql(
            SELECT 1
              FROM TALMO_MAT.ITEM_ENTRADA I
             WHERE I.SEQUENCIAL_NOTA_ENTRADA = CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC)
               AND I.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC)
               FOR UPDATE
            )sql"));
        trava.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
            .setAsString(usados.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asString());
        trava.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsString(usados.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asString());
        trava.open();
        db::Query outros(QStringLiteral("Q_ControleICMSSTOutras"));
        // The join repeats the item's quantity on each control row, hence MAX rather than SUM.
        // With a quantity of 100 and other notes using 30 and 20, DISPONIVEIS is 50, and MIN picks
        // the oldest id to receive it. HAVING turns "no other notes" into an empty result instead
        // of a row of nulls.
        outros.setSql(db::sqlLines(uR"sql(
            SELECT MIN(C.ID_CONTROLE_ICMSST_RETIDO) ID_CONTROLE_ICMSST_RETIDO,
                   MAX(I.QUANTIDADE) - SUM(COALESCE(C.UNIDADES_UTILIZADAS, 0)) DISPONIVEIS
              FROM TALMO_VEN.CONTROLE_ICMSST_RETIDO C
              JOIN TALMO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA
                                           AND I.CODIGO_MATERIAL = C.CODIGO_MATERIAL
             WHERE C.SEQUENCIAL_NOTA_ENTRADA = CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC)
               AND C.CODIGO_MATERIAL = CAST(:CODIGO_MATERIAL AS NUMERIC)
               AND C.SEQUENCIAL_NOTA_SAIDA <> CAST(:SEQUENCIAL_NOTA_SAIDA AS NUMERIC)
            HAVING COUNT(*) > 0
            )sql"));
        outros.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
            .setAsString(usados.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asString());
        outros.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsString(usados.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asString());
        outros.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setAsString(saida);
        outros.open();
        // With no other note on the item there is no control row left to update, and a balance of
        // zero or less is not written.
        if (outros.isEmpty() || outros.fieldByName(QStringLiteral("DISPONIVEIS")).asFloat() <= 0)
            continue;
        db::Query grava(QStringLiteral("Q_RestauraICMSST"));
        grava.setSql(db::sqlLines(uR"sql(
            UPDATE TALMO_VEN.CONTROLE_ICMSST_RETIDO
               SET UNIDADES_DISPONIVEIS = CAST(:DISPONIVEIS AS NUMERIC)
             WHERE ID_CONTROLE_ICMSST_RETIDO = CAST(:ID_CONTROLE_ICMSST_RETIDO AS NUMERIC)
            )sql"));
        // The balance replaces the stored value rather than being added to it, so repeating the
        // update gives the same result.
        grava.paramByName(QStringLiteral("DISPONIVEIS")).setAsString(outros.fieldByName(QStringLiteral("DISPONIVEIS")).asString());
        grava.paramByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"))
            .setAsString(outros.fieldByName(QStringLiteral("ID_CONTROLE_ICMSST_RETIDO")).asString());
        grava.execSql();
    }
}

// Removes all control rows of the outgoing note, whatever their entry note or material. It opens
// no transaction of its own, so the caller's rollback also brings them back.
void TF_eDoc_Base::excluirControleICMSSTRetido(double sequencial_nota_saida)
{
    db::Query q(QStringLiteral("Q_ExcluiControleICMSST"));
    q.setSql(QStringLiteral("DELETE FROM TALMO_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"));
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).setAsInteger(qint64(sequencial_nota_saida));
    q.execSql();
}

// True keeps the closed-remittance check in btnDesfazerClick active; false would skip it without
// reading the remittance columns.
bool TF_eDoc_Base::verificaRemessaFechadaAoDesfazer() const { return true; }

} // namespace edoc
