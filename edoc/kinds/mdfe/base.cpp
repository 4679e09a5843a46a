// What both managers share of the manifest: the selection in grid order and its checks, the state setters, the
// reply stored and shown, the ticks restored, the observations and the XML export's check.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/mdfe/mdfe_regras.h"
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <functional>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

// The column name serves also as the parameter name: the statements below bind :ID_MDFE through
// this same constant, so a new statement must keep that spelling to work with mdfePorId.
const QString kIdMdfe = QStringLiteral("ID_MDFE");

// One bound statement on the main connection; the rows it changed. A failure raises prefixo, a carriage
// return and the database's message (the message alone without a prefix).
qint64 executarMdfe(const QString& prefixo, const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    try {
        db::Query q(QStringLiteral("Q_SetterMDFe"));
        q.setSql(sql);
        parametros(q);
        q.execSql();
        // setarSituacaoMDFeProcessamento reads this count to learn whether its condition still
        // held; the other setters ignore it, so an id with no row passes without an error.
        return q.rowsAffected();
    } catch (const std::exception& e) {
        // The bare rethrow keeps the exception's own type, which matters to callers that add a
        // prefix of their own; with a prefix the type becomes std::runtime_error.
        if (prefixo.isEmpty())
            throw;
        throw std::runtime_error((prefixo + u'\r' + frame::mensagemDe(e)).toStdString());
    }
}

// Binder for the statements whose only parameter is the manifest's id. The id is captured by
// value, so the returned function stays valid after this call ends.
std::function<void(db::Query&)> mdfePorId(int id)
{
    return [id](db::Query& q) { q.paramByName(kIdMdfe).setAsInteger(id); };
}

// An empty text is bound as NULL, not as ''. The XML updates depend on it: their COALESCE keeps
// the stored column when the parameter is NULL, while '' would overwrite it.
void textoOuNulo(db::Query& q, const QString& parametro, const QString& texto)
{
    if (texto.isEmpty())
        q.paramByName(parametro).clear();
    else
        q.paramByName(parametro).setAsString(texto);
}

} // namespace

// Copies the id, number and access key of each row, in the dataset's order. A closed selection
// gives an empty list; an open one is left at its end, so a caller that reads it afterwards must
// call first() again.
QList<MDFeSelecionado> mdfesDaSelecao(db::Query& selecao)
{
    QList<MDFeSelecionado> out;
    if (!selecao.active())
        return out;
    for (selecao.first(); !selecao.eof(); selecao.next())
        out.push_back({int(selecao.fieldByName(kIdMdfe).asInteger()),
                       selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString(),
                       selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()});
    return out;
}

// Puts the selection in the order the user sees: the rows are indexed by id, then the grid is
// walked from top to bottom. With ids 7 and 9 selected and the grid showing 9, 5, 7, the result is
// 9, 7. A selected manifest that has no row in the grid is left out of the result.
QList<MDFeSelecionado> mdfesNaOrdemDaGrade(TF_eDoc_Base& janela, db::Query& selecao)
{
    QHash<qint64, MDFeSelecionado> porId;
    for (const MDFeSelecionado& m : mdfesDaSelecao(selecao))
        porId.insert(m.id_mdfe, m);
    QList<MDFeSelecionado> ordem;
    QSet<qint64> vistos;
    ui::GridView* grade = janela.cxGridDBTVMDFe;
    for (int linha = 0; linha < grade->rowCount(); ++linha) {
        const qint64 id = grade->rowValue(linha, kIdMdfe).toLongLong();
        // The set of seen ids keeps a manifest from entering twice when more than one grid row
        // carries its id, so it would not be processed twice.
        if (porId.contains(id) && !vistos.contains(id)) {
            vistos.insert(id);
            ordem << porId.value(id);
        }
    }
    return ordem;
}

// Checks a send ("E") or, for any other value, a resolve. No failed check returns early, so the
// user may see several warnings in one call, and one failure is enough for false.
bool validarOperacaoMDFe(TF_eDoc_Base& janela, const QString& operacao)
{
    bool ok = true;
    db::Query* selecao = janela.Q_MDFeSelecionado;
    if (!selecao->active() || selecao->isEmpty()) {
        frame::aviso(QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "));
        ok = false;
    }
    const bool envio = operacao == QLatin1String("E");
    db::Query fora(QStringLiteral("Q_MDFeForaDaOperacao"));
    // The ids come from TALMO.CLAUSULA_IN under CHAVE 1, not from the dataset tested above, so
    // that table must already hold the selection. A null or blank SITUACAO counts as 'D': '  ' is
    // trimmed to '', NULLIF makes it NULL and COALESCE makes it 'D'. Such a manifest may be sent
    // but not resolved.
    fora.setSql(QStringLiteral("SELECT M.ID_MDFE FROM TALMO_FIS.MDFE M WHERE M.ID_MDFE IN (SELECT NUMERO FROM "
                               "TALMO.CLAUSULA_IN WHERE CHAVE = 1) AND COALESCE(NULLIF(TRIM(M.SITUACAO), ''), 'D') <> :SITUACAO"));
    fora.paramByName(QStringLiteral("SITUACAO")).setAsString(envio ? QStringLiteral("D") : QStringLiteral("P"));
    fora.open();
    // A single row in the wrong situation refuses the whole operation; the warning names the rule,
    // not the manifest.
    if (!fora.isEmpty()) {
        frame::aviso(envio ? QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\r"
                                            "Utilize o botão resolver caso tenha MDFe em Processamento.")
                           : QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!\r"
                                            "Utilize o botão enviar caso tenha MDFe em Digitação."));
        ok = false;
    }
    // Form 2 is contingency. Its reason is demanded before the send because setarFormaEmissaoMDFe
    // stores it with the manifest, and a reason of blanks only would be stored there as NULL.
    if (envio && janela.obterFormaEmissaoMDFe().codigo == 2 && janela.obterMotivoContingencia().trimmed().isEmpty()) {
        frame::aviso(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    return ok;
}

// Looks for an invoice of the manifest's packing list that blocks the transmission, and returns
// true when there is none. It checks the row that first() reaches. An empty or closed selection
// passes, since validarOperacaoMDFe is the one that warns about it.
bool verificarNotasRomaneioMDFe(db::Query& selecao)
{
    if (!selecao.active() || selecao.isEmpty())
        return true;
    selecao.first();
    db::Query q(QStringLiteral("Q_NotasRomaneioMDFe"));
    // An invoice passes with situation A, T or C, or with D when its emission form is 2. The
    // COALESCE to ' ' is needed because NULL NOT IN (...) is not true in SQL, so an invoice with
    // no situation would slip through. One offending row is enough, hence the LIMIT.
    q.setSql(QStringLiteral(
        "SELECT NF.ID_NOTA_FISCAL FROM TALMO_FIS.MDFE M "
        "JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO "
        "JOIN TALMO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL "
        "WHERE M.ID_MDFE = :ID_MDFE AND COALESCE(NF.SITUACAO, ' ') NOT IN ('A', 'T', 'C') "
        "AND NOT (COALESCE(NF.SITUACAO, ' ') = 'D' AND COALESCE(NF.FORMA_EMISSAO, 0) = 2) LIMIT 1"));
    q.paramByName(kIdMdfe).setValue(selecao.fieldByName(kIdMdfe).value());
    q.open();
    if (q.isEmpty())
        return true;
    frame::aviso(QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento ")
                 + selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString()
                 + QStringLiteral("\rPossui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência."));
    return false;
}

// The emission form is part of the access key, so a key made in one mode cannot be sent in the
// other. The first mismatch stops the whole list, which is why this must run before anything is
// sent.
bool verificarFormaChavesMDFe(const QList<MDFeSelecionado>& mdfes, const TFormaEmissao& forma)
{
    for (const MDFeSelecionado& m : mdfes) {
        // The form is the 35th digit of the 44-digit key, index 34 counting from zero. A key with
        // '1' there is refused when forma.codigo is 2. A missing or short key gives an empty text,
        // which matches no form and is shown as "(sem chave)".
        const QString digito = m.chave.mid(34, 1);
        if (digito == QString::number(forma.codigo))
            continue;
        frame::aviso(QStringLiteral("Atenção! A chave de acesso do MDFe %1 é da forma de emissão %2 e o modo "
                                    "selecionado é %3 (forma %4): troque o modo para prosseguir. Nenhum MDFe foi enviado.")
                         .arg(m.numero, digito.isEmpty() ? QStringLiteral("(sem chave)") : digito,
                              forma.codigo == 2 ? QStringLiteral("Contingência") : QStringLiteral("Normal"))
                         .arg(forma.codigo));
        return false;
    }
    return true;
}

// Stores the form in the row and its description in the object. The object is changed first, so it
// keeps the new description even when the update fails and this throws.
void setarFormaEmissaoMDFe(TMDFe& mdfe, const TFormaEmissao& forma, const QString& motivo)
{
    mdfe.descricaoFormaEmissao = forma.descricao;
    try {
        // The empty prefix lets the database error through unchanged, so that the catch below adds
        // the only prefix. The CASE has no ELSE: outside contingency the date becomes NULL, which
        // clears what an earlier contingency left.
        executarMdfe(QString(),
                     QStringLiteral("UPDATE TALMO_FIS.MDFE SET FORMA_EMISSAO = :FORMA_EMISSAO, CONTINGENCIA_DATA = "
                                    "CASE WHEN :CONTINGENCIA = 1 THEN CAST(SYSDATE() AS TIMESTAMP(0)) END, "
                                    "CONTINGENCIA_JUSTIFICATIVA = :CONTINGENCIA_JUSTIFICATIVA WHERE ID_MDFE = :ID_MDFE"),
                     [&](db::Query& q) {
                         const bool contingencia = forma.codigo == 2;
                         q.paramByName(QStringLiteral("FORMA_EMISSAO")).setAsInteger(forma.codigo);
                         q.paramByName(QStringLiteral("CONTINGENCIA")).setAsInteger(contingencia ? 1 : 0);
                         // Outside contingency the reason is bound as NULL even if motivo has
                         // text, so that reason and date are filled or cleared together.
                         textoOuNulo(q, QStringLiteral("CONTINGENCIA_JUSTIFICATIVA"),
                                     contingencia ? motivo.trimmed() : QString());
                         q.paramByName(kIdMdfe).setAsInteger(mdfe.id_mdfe);
                     });
    } catch (const std::exception& e) {
        throw std::runtime_error(
            (QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! ") + frame::mensagemDe(e)).toStdString());
    }
}

// True when exactly one row changed. With soDeDigitacao the test and the change are one statement,
// so it works as a claim: if two stations try the same manifest, the first changes 'D' to 'P' and
// gets true, the second matches no row and gets false. Without it, any situation is overwritten.
bool setarSituacaoMDFeProcessamento(int id_mdfe, bool soDeDigitacao)
{
    return executarMdfe(QStringLiteral("Problemas ao setar a MDFe em processamento"),
                        QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(SESSION_USER) "
                                       "WHERE ID_MDFE = :ID_MDFE")
                            + (soDeDigitacao ? QStringLiteral(" AND COALESCE(NULLIF(TRIM(SITUACAO), ''), 'D') = 'D'")
                                             : QString()),
                        mdfePorId(id_mdfe))
           == 1;
}

// A reply with another situation is ignored without an error. The date arrives as text in
// day/month/year order with a 24-hour clock; text that does not fit this mask makes the update
// fail.
void setarSituacaoMDFeAutorizado(const frame::TRetornoManager& r)
{
    if (r.situacao != QLatin1String("A"))
        return;
    executarMdfe(QStringLiteral("Problemas ao setar a MDFe para Autorizada"),
                 QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = 'A', DATA_AUTORIZACAO = "
                                "TO_TIMESTAMP(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = "
                                ":NUMERO_PROTOCOLO WHERE ID_MDFE = :ID_MDFE"),
                 [&](db::Query& q) {
                     q.paramByName(QStringLiteral("DATA_AUTORIZACAO")).setAsString(r.dataAutorizacao);
                     q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(r.protocolo);
                     q.paramByName(kIdMdfe).setAsInteger(int(r.id_documento));
                 });
}

// Marks the manifest cancelled and stores the event's XML and date. The protocol is not among its
// columns: aplicarRetornoMDFe writes it with a separate statement.
void setarSituacaoMDFeCancelado(int id_mdfe, const QString&, const QStringList& xml, const QString& dataCancelamento)
{
    try {
        emReplicacao([&] {
            executarMdfe(QString(),
                         QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = 'C', USUARIO_CANCELAMENTO = TRIM(SESSION_USER), "
                                        "XML_CANCELAMENTO = COALESCE(CAST(:XML_CANCELAMENTO AS TEXT), XML_CANCELAMENTO), "
                                        "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS') "
                                        "WHERE ID_MDFE = :ID_MDFE"),
                         [&](db::Query& q) {
                             // An empty list joins to an empty text and is bound as NULL, so a
                             // cancellation that came without its XML keeps the one already
                             // stored.
                             textoOuNulo(q, QStringLiteral("XML_CANCELAMENTO"), xml.join(QLatin1Char('\n')));
                             q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(dataCancelamento);
                             q.paramByName(kIdMdfe).setAsInteger(id_mdfe);
                         });
        });
    } catch (const std::exception& e) {
        throw std::runtime_error((QStringLiteral("Problemas ao setar a MDFe Cancelado\r") + frame::mensagemDe(e)).toStdString());
    }
}

// Unlike the cancellation, no prefix is added here: a failure reaches the caller with the
// database's own message.
void setarSituacaoMDFeDenegado(int id_mdfe)
{
    emReplicacao([id_mdfe] {
        executarMdfe(QString(), QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = 'G' WHERE ID_MDFE = :ID_MDFE"),
                     mdfePorId(id_mdfe));
    });
}

// Besides reopening the manifest for editing, this puts the form back to 1, so a manifest that was
// in contingency does not keep form 2. The contingency date and reason are not touched.
void setarSituacaoMDFeDigitacao(int id_mdfe)
{
    executarMdfe(QStringLiteral("Problemas ao setar a MDFe em digitação"),
                 QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :ID_MDFE"),
                 mdfePorId(id_mdfe));
}

// Acts on a reply with situation E alone. The XML is passed apart from the reply, and an empty
// list keeps the stored closing XML, as in the cancellation.
void setarSituacaoMDFeEncerrado(const frame::TRetornoManager& r, const QStringList& xml)
{
    if (r.situacao != QLatin1String("E"))
        return;
    executarMdfe(QStringLiteral("Problemas ao setar a MDFe para Encerrada"),
                 QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = 'E', DATA_ENCERRAMENTO = "
                                "TO_TIMESTAMP(:DATA_ENCERRAMENTO, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO_ENCERRAMENTO = "
                                ":NUMERO_PROTOCOLO_ENCERRAMENTO, USUARIO_ENCERRAMENTO = TRIM(SESSION_USER), "
                                "XML_ENCERRAMENTO = COALESCE(CAST(:XML_ENCERRAMENTO AS TEXT), XML_ENCERRAMENTO) "
                                "WHERE ID_MDFE = :ID_MDFE"),
                 [&](db::Query& q) {
                     textoOuNulo(q, QStringLiteral("XML_ENCERRAMENTO"), xml.join(QLatin1Char('\n')));
                     q.paramByName(QStringLiteral("DATA_ENCERRAMENTO")).setAsString(r.dataEncerramento);
                     q.paramByName(QStringLiteral("NUMERO_PROTOCOLO_ENCERRAMENTO")).setAsString(r.protocoloEncerramento);
                     q.paramByName(kIdMdfe).setAsInteger(int(r.id_documento));
                 });
}

void setarXMLMDFe(int id_mdfe, const QStringList& xml)
{
    const QString texto = xml.join(QLatin1Char('\n'));
    // An answer without XML runs no statement at all, so ARQUIVO_MDFE keeps its value.
    if (texto.isEmpty())
        return;
    // The blanks of an error answer never take the place of a stored XML.
    executarMdfe(QStringLiteral("Problemas ao setar o XML no MDFe!"),
                 QStringLiteral("UPDATE TALMO_FIS.MDFE SET ARQUIVO_MDFE = :ARQUIVO_MDFE WHERE ID_MDFE = :ID_MDFE"
                                " AND (TRIM(CAST(:ARQUIVO_MDFE AS TEXT)) <> '' OR COALESCE(TRIM(ARQUIVO_MDFE), '') = '')"),
                 [&](db::Query& q) {
                     // Text made of blanks is written just where the column is null or blank: over
                     // a stored XML the WHERE matches no row and the call ends without an error.
                     q.paramByName(QStringLiteral("ARQUIVO_MDFE")).setAsString(texto);
                     q.paramByName(kIdMdfe).setAsInteger(id_mdfe);
                 });
}

// Turns the reply's situation into the matching setter. D is applied only when digitacao is true,
// so a caller can refuse to have the manifest reopened; an unknown situation changes nothing. It
// opens no transaction of its own: gravarRetornoMDFe supplies one, so that the two statements of a
// cancellation are committed together.
void aplicarRetornoMDFe(const frame::TRetornoManager& r, bool digitacao)
{
    const int id = int(r.id_documento);
    if (r.situacao == QLatin1String("E"))
        setarSituacaoMDFeEncerrado(r, r.XML);
    else if (r.situacao == QLatin1String("A"))
        setarSituacaoMDFeAutorizado(r);
    else if (r.situacao == QLatin1String("G"))
        setarSituacaoMDFeDenegado(id);
    else if (r.situacao == QLatin1String("C")) {
        setarSituacaoMDFeCancelado(id, r.chaveAcesso, r.XML, r.dataCancelamento);
        // the registered cancellation's protocol, as the query lists it
        if (!r.protocoloCancelamento.trimmed().isEmpty())
            executarMdfe(QStringLiteral("Problemas ao setar a MDFe Cancelado"),
                         QStringLiteral("UPDATE TALMO_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO "
                                        "WHERE ID_MDFE = :ID_MDFE"),
                         [&](db::Query& q) {
                             q.paramByName(QStringLiteral("PROTOCOLO")).setAsString(r.protocoloCancelamento.trimmed());
                             q.paramByName(kIdMdfe).setAsInteger(id);
                         });
    }
    else if (r.situacao == QLatin1String("P"))
        setarSituacaoMDFeProcessamento(id);
    else if (r.situacao == QLatin1String("D") && digitacao)
        setarSituacaoMDFeDigitacao(id);
}

// Stores a reply if the manifest is still in processing. False means it was no longer 'P', or no
// longer exists, and nothing was written; true means the commit was done. The list xml goes to
// ARQUIVO_MDFE, while r.XML goes to the cancellation or closing column, so the two must not be
// swapped.
bool gravarRetornoMDFe(const frame::TRetornoManager& r, bool digitacao, const QStringList& xml,
                       const std::function<void()>& antes)
{
    db::NestedTransaction transacao(db::Database::byName(QStringLiteral("Data_Base")).connection(), "retorno_mdfe");
    db::Query linha(QStringLiteral("Q_MDFeEmProcessamento"));
    // FOR UPDATE holds the row until the transaction ends. Another station storing a reply for the
    // same manifest waits here and then reads the situation this one left, so one that has left
    // 'P' is not applied twice.
    linha.setSql(QStringLiteral("SELECT SITUACAO FROM TALMO_FIS.MDFE WHERE ID_MDFE = :ID_MDFE FOR UPDATE"));
    linha.paramByName(kIdMdfe).setAsInteger(int(r.id_documento));
    linha.open();
    if (linha.isEmpty() || linha.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("P"))
        return false;
    // The caller's step runs after the lock and the test, and before the writes: it is skipped
    // when the reply is not to be stored, and an exception from it leaves before the commit.
    if (antes)
        antes();
    setarXMLMDFe(int(r.id_documento), xml);
    aplicarRetornoMDFe(r, digitacao);
    // Reached only when the step, the XML and the situation all succeeded; an exception from any
    // of them skips it.
    transacao.commit();
    return true;
}

// Shows the reply in the log and changes no data. The colour follows the situation: green for
// done, red for pending or refused, black for a situation not listed.
void exibirRetornoMDFe(TF_eDoc_Base& janela, const frame::TRetornoManager& r)
{
    const QString inicio = QStringLiteral("MDFe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    const QString s = r.situacao;
    // A manifest in processing is normally shown in red, but in contingency that is the expected
    // state, so it is green like a cancellation. Both lines leave out the return code.
    if (s == QLatin1String("C") || (s == QLatin1String("P") && r.descricaoFormaEmissao == QLatin1String("CONTINGENCIA"))) {
        janela.exibirLog(inicio + r.descricaoRetorno, frame::verde());
        return;
    }
    const QString linha = inicio + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        janela.exibirLog(linha, frame::vermelho());
    else if (s == QLatin1String("A") || s == QLatin1String("E"))
        janela.exibirLog(linha, frame::verde());
    else
        janela.exibirLog(linha, frame::preto());
}

// Observations may change only while every selected manifest is in 'D'; a single other one ends
// the operation through ui::abort. When the check passes, the dataset is left at its end.
void verificaSelecaoObservacaoMDFe(db::Query& selecao)
{
    if (!selecao.active() || selecao.isEmpty()) {
        frame::aviso(QStringLiteral("Selecione um mdfe para prosseguir!"));
        ui::abort();
    }
    for (selecao.first(); !selecao.eof(); selecao.next())
        if (selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("D")) {
            frame::aviso(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"));
            ui::abort();
        }
}

void TF_eDoc_Base::btnObservacaoMDFeClick()
{
    db::Query& selecao = *selecionarMDFe();
    verificaSelecaoObservacaoMDFe(selecao);
    // The check above ran to the end of the selection, so the cursor must go back before the id is
    // read below; the dialog works with this first manifest.
    selecao.first();
    Q_Observacoes->close();
    // The query is shared with invoices and CTes. Their two ids are set to null so that a value
    // from an earlier use does not bring another document's observations, and it is closed first
    // so that open() runs with the new parameters.
    Q_Observacoes->params().setValue(QStringLiteral("ID_NOTA_FISCAL"), QVariant());
    Q_Observacoes->params().setValue(QStringLiteral("ID_CTE"), QVariant());
    Q_Observacoes->params().setValue(kIdMdfe, selecao.fieldByName(kIdMdfe).value());
    Q_Observacoes->open();
    mostrarObservacao(QString());
}

// Gathers the number of every refused manifest before warning, so the user gets one message with
// all of them. Reading starts at the row where the cursor stands, and the rows are counted on the
// way to tell an empty selection from an accepted one.
void TF_eDoc_Base::verificaSelecaoExportaXMLMDFe(db::Query& selecao)
{
    QStringList recusados;
    int linhas = 0;
    for (; selecao.active() && !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        // Only the first letter counts, so both a bare code and a longer text starting with A or C
        // are accepted.
        if (!situacao.startsWith(QLatin1Char('A')) && !situacao.startsWith(QLatin1Char('C')))
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    }
    if (!recusados.isEmpty()) {
        ui::messageDlg(QStringLiteral("O(s) MDFe(s) ") + recusados.join(QLatin1Char(','))
                           + QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido exportar XML "
                                            "de MDFes Autorizados ou Cancelados! "),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    if (linhas == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

void TF_eDoc_Base::remarcarSelecaoMDFe()
{
    // The list reopens with every manifest ticked: the ones the operation did not take are unticked again, so
    // that the next operation takes the same manifests.
    const bool conhecida = Q_MDFeSelecionado->active();
    // The ids must be collected before remarcarSelecao runs, while the dataset still holds what
    // the operation took.
    QSet<qint64> ids;
    if (conhecida)
        for (Q_MDFeSelecionado->first(); !Q_MDFeSelecionado->eof(); Q_MDFeSelecionado->next())
            ids.insert(Q_MDFeSelecionado->fieldByName(kIdMdfe).asInteger());
    remarcarSelecao(*Q_MDFeSelecionado, kIdMdfe);
    // If the selection was not open, the empty set would untick everything, so the ticks are left
    // as they are. The same holds when the manifest list is closed or is not the current query.
    if (!conhecida || consultaAtiva() != Q_MDFe || !Q_MDFe->active())
        return;
    const bool antes = marcandoEmMassa_;
    marcandoEmMassa_ = true;
    // The guard puts back the earlier value rather than false, so a call made while the flag is
    // already raised does not lower it; it also runs when an edit or post throws.
    const auto fim = qScopeGuard([this, antes] { marcandoEmMassa_ = antes; });
    // Only ticked rows outside the set are edited. With ids 4 and 6 taken and rows 4, 5 and 6
    // ticked, row 5 alone gets SEL 0.
    for (Q_MDFe->first(); !Q_MDFe->eof(); Q_MDFe->next())
        if (Q_MDFe->fieldByName(QStringLiteral("SEL")).asInteger() == 1
            && !ids.contains(Q_MDFe->fieldByName(kIdMdfe).asInteger())) {
            Q_MDFe->edit();
            Q_MDFe->fieldByName(QStringLiteral("SEL")).setAsInteger(0);
            Q_MDFe->post();
        }
}

// The workers a road has not built yet say so and end the operation silently; the e-mail after a send waits
// for its road without a word.
void TF_eDoc_Base::enviarMDFe(db::Query&) { operacaoIndisponivel(btnEnvia, QStringLiteral("MDFe")); }
void TF_eDoc_Base::resolverMDFe(db::Query&) { operacaoIndisponivel(btnResolve, QStringLiteral("MDFe")); }
void TF_eDoc_Base::gerenciaCancelamentoMDFe(db::Query&) { operacaoIndisponivel(btnCancela, QStringLiteral("MDFe")); }
void TF_eDoc_Base::gerenciaReenvioEmailsMDFe(db::Query&, bool pEnviandoAposAutorizacao)
{
    // With the flag true the call returns normally, so the send that has just finished is not
    // ended by this step.
    if (!pEnviandoAposAutorizacao)
        operacaoIndisponivel(btnReenvia, QStringLiteral("MDFe"));
}

// The mode change and the service status a window words its own way (nothing here).
void TF_eDoc_Base::alterarModoMDFe(const QString&) { }
void TF_eDoc_Base::atualizarStatusMDFe() { }

} // namespace edoc
