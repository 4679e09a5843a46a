// The CTe send road's pieces both managers share: the selection checks, the state setters of a CTe row,
// the reply's store and its progress-log line, and the selection ticked again after a failure.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/cte/cancelamento_cte.h"
#include "edoc/kinds/cte/envio_selecao.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QColor>
#include <QScopeGuard>
#include <functional>
#include <optional>
#include <stdexcept>
#include "frame/routines/log_routines.h"
#include "platform/ui/abort.h"
#include "platform/ui/group_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/label.h"

namespace edoc {

namespace {

using frame::aviso;

QColor cor(const char* nome) { return ui::colorFromName(QLatin1String(nome)); }

using frame::mensagemDe;

// A setter's failure: its text, then the database's message (sep between them).
[[noreturn]] void falhaSetter(const QString& texto, const QString& sep, const std::exception& e)
{
    // Whatever the exception's type was, callers of the setters get a std::runtime_error carrying
    // both texts, so they can show its message directly.
    throw std::runtime_error((texto + sep + mensagemDe(e)).toStdString());
}

// One bound statement on the main connection; the rows it changed.
qint64 executarCte(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    // The row count is how the setters learn whether their WHERE matched: 0 means the CTe does not
    // exist or was not in the required state, which is not an error here.
    db::Query q(QStringLiteral("Q_SetterCTe"));
    q.setSql(sql);
    parametros(q);
    q.execSql();
    return q.rowsAffected();
}

void porId(db::Query& q, int id_cte) { q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(id_cte); }

// The emission form's columns of a send (FS-DA with its date and reason).
const QString kFormaEmissaoCTe = QStringLiteral(
    "FORMA_EMISSAO = :FORMA_EMISSAO, CONTINGENCIA_DATA = CASE WHEN :FSDA = 1 THEN CAST(SYSDATE() AS TIMESTAMP(0)) END, "
    "CONTINGENCIA_JUSTIFICATIVA = :CONTINGENCIA_JUSTIFICATIVA");

// One state to another, only from that state (false when the row was not in it); a failure raises the
// setter's message.
bool trocarSituacaoCTe(int id_cte, char de, char para, const QString& falha)
{
    try {
        // The old state is tested in the WHERE of the update itself, so test and change are one
        // statement. With de 'A' and para 'P', a row standing in 'D' matches nothing and the
        // result is false.
        return executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET SITUACAO = :PARA WHERE ID_CTE = :ID_CTE AND SITUACAO = :DE"),
                        [&](db::Query& q) {
                            porId(q, id_cte);
                            q.paramByName(QStringLiteral("DE")).setAsString(QString(QLatin1Char(de)));
                            q.paramByName(QStringLiteral("PARA")).setAsString(QString(QLatin1Char(para)));
                        })
               > 0;
    } catch (const std::exception& e) {
        falhaSetter(falha, QStringLiteral("\r"), e);
    }
}

// The emission form's parameters of a CTe statement (FS-DA: the reason of the mode list).
void parametrosFormaEmissaoCTe(const TF_eDoc_Base& janela, db::Query& q, const TFormaEmissao& forma)
{
    // FSDA reaches the SQL as 1 or 0. With 0 the CASE yields null and the reason is cleared too,
    // so a send in another form wipes the contingency date and reason that an earlier FS-DA send
    // left on the row.
    const bool fsda = forma.codigo == 5;
    q.paramByName(QStringLiteral("FORMA_EMISSAO")).setAsInteger(forma.codigo);
    q.paramByName(QStringLiteral("FSDA")).setAsInteger(fsda ? 1 : 0);
    if (fsda)
        q.paramByName(QStringLiteral("CONTINGENCIA_JUSTIFICATIVA")).setAsString(janela.obterMotivoContingencia());
    else
        q.paramByName(QStringLiteral("CONTINGENCIA_JUSTIFICATIVA")).clear();
}

} // namespace

// ---- the selection checks

bool TF_eDoc_Base::verificaModoEnvioCTe(const TFormaEmissao&) { return true; }

// Does not stop at the first failed check: each one shows its own warning and clears the result,
// so the user sees every problem in one go. "E" means send; any other operation is checked as a
// resolve. The caller must have put the selected ids in list 1 of CLAUSULA_IN beforehand, because
// the state check reads that list and not Q_CTeSelecionado.
bool TF_eDoc_Base::verificaSelecaoEnvioCTe(const QString& operacao)
{
    const bool envio = operacao == QLatin1String("E");
    bool ok = true;
    // 1. an empty selection
    if (!Q_CTeSelecionado->active() || Q_CTeSelecionado->isEmpty()) {
        aviso(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "));
        ok = false;
    }
    // 2. a CTe of list 1 that is not in the operation's state, or not released
    db::Query estado(QStringLiteral("Q_VerificaSituacaoCTe"));
    // An authorised CTe still without its file is resolved too: the query gives its file.
    estado.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*)
          FROM TALMO_FIS.CTE C
         WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
           AND ((COALESCE(C.SITUACAO, ' ') <> :SITUACAO
                 AND NOT (:SITUACAO = 'P' AND C.SITUACAO = 'A' AND C.ARQUIVO_CTE IS NULL))
                OR COALESCE(C.FECHADO, 0) = 0)
        )sql"));
    // The query counts the offenders, so 0 is a pass. For a send the expected state is 'D', and a
    // row in 'P' counts. For a resolve it is 'P': a row in 'D' counts, while one in 'A' with a
    // null ARQUIVO_CTE does not. In both cases a null or zero FECHADO counts as not released.
    estado.paramByName(QStringLiteral("SITUACAO")).setAsString(envio ? QStringLiteral("D") : QStringLiteral("P"));
    estado.open();
    if (estado.field(0).asInteger() > 0) {
        aviso(envio ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\r"
                                     "Utilize o botão resolver caso tenha CTe em Processamento.")
                    : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\r"
                                     "Utilize o botão enviar caso tenha CTe em Digitação."));
        ok = false;
    }
    // 3. the trip CTe of the shipment in view whose invoice is not authorised yet
    if (Q_VerificaFat_NFe_CTe->active() && !Q_VerificaFat_NFe_CTe->isEmpty() && Q_CTeSelecionado->active()
        && !Q_CTeSelecionado->isEmpty()) {
        // Moves the selection's cursor to its first row and leaves it there; the warning below
        // takes the CTe number from that same row.
        Q_CTeSelecionado->first();
        db::Query nota(QStringLiteral("Q_buscaNotaporCte"));
        nota.setSql(db::sqlLines(uR"sql(
            SELECT NF.NUMERO_DOCUMENTO, NF.SITUACAO
              FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
              JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = VP.SEQUENCIAL_NOTA_SAIDA
              JOIN TALMO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL
             WHERE VP.ID_CTE = :ID_CTE
             ORDER BY VP.ID_CTE_VIAGEM_PEDIDO
            )sql"));
        porId(nota, int(Q_CTeSelecionado->fieldByName(QStringLiteral("ID_CTE")).asInteger()));
        nota.open();
        // A CTe with no linked invoice passes. When there are several, the one with the lowest
        // ID_CTE_VIAGEM_PEDIDO is the one compared.
        if (!nota.isEmpty() && nota.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A") && envio) {
            aviso(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r"
                                 "CTe ")
                  + Q_CTeSelecionado->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                  + QStringLiteral(" - NFe ") + nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString());
            ok = false;
        }
    }
    // 4. FS-DA without its reason
    const TFormaEmissao forma = obterFormaEmissaoCTe();
    // The reason is trimmed first, so one made only of spaces counts as missing.
    if (envio && exigeMotivoContingenciaCTe(forma) && obterMotivoContingencia().trimmed().isEmpty()) {
        aviso(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    // the window's own refusal of a mode
    if (envio && !verificaModoEnvioCTe(forma))
        ok = false;
    // True only when no check refused; the rows themselves have not been changed at this point.
    return ok;
}

// ---- the outcome's line

void TF_eDoc_Base::exibirRetornoCTe(const frame::TRetornoManager& r)
{
    // Green is for 'A', for 'C' and for 'P' under FS-DA; red for any other 'P' and for 'D' and
    // 'G'; black for a state outside these. The 'C' and FS-DA lines leave out the return code, so
    // the FS-DA test must come before the general 'P' one.
    const QString s = r.situacao;
    const QString inicio = QStringLiteral("CTe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    const QString comCodigo = inicio + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    if (s == QLatin1String("C") || (s == QLatin1String("P") && r.descricaoFormaEmissao == QLatin1String("FS-DA")))
        exibirLog(inicio + r.descricaoRetorno, cor("clGreen"));
    else if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        exibirLog(comCodigo, cor("clRed"));
    else if (s != QLatin1String("A"))
        exibirLog(comCodigo, cor("clBlack"));
    else
        exibirLog(comCodigo, cor("clGreen"));
}

// ---- the selection ticked again

void TF_eDoc_Base::restaurarSelecaoCTe() { restaurarSelecaoCTe(*Q_CTeSelecionado); }

void TF_eDoc_Base::restaurarSelecaoCTe(db::Query& selecao) { remarcarSelecao(selecao, QStringLiteral("ID_CTE")); }

// Reads the keys in row order and leaves the cursor at the end. An inactive query gives an empty
// list instead of an error.
QVariantList TF_eDoc_Base::chavesDaSelecao(db::Query& selecao, const QString& chave)
{
    QVariantList ids;
    if (selecao.active())
        for (selecao.first(); !selecao.eof(); selecao.next())
            ids << selecao.fieldByName(chave).value();
    return ids;
}

void TF_eDoc_Base::remarcarSelecao(db::Query& selecao, const QString& chave)
{
    // The keys are copied out before the other overload closes and reopens the list. If reading
    // them fails, the error goes to the log and nothing is ticked or reopened.
    QVariantList ids;
    try {
        ids = chavesDaSelecao(selecao, chave);
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), cor("clBlack"));
        return;
    }
    remarcarSelecao(ids, chave);
}

void TF_eDoc_Base::remarcarSelecao(const QVariantList& ids, const QString& chave)
{
    try {
        // Without an active list there is nothing to tick, and the ids are dropped silently.
        db::Query* lista = consultaAtiva();
        if (!lista)
            return;
        // Reopening reads the rows afresh, with their current states, so the ids are located in
        // new data. One that is no longer listed is skipped below.
        lista->close();
        lista->open();
        // Ticked together, then the tick's handler once (the selection and the buttons of the last tick), not a
        // selection rebuilt at every row.
        bool marcou = false;
        {
            // The previous value is kept instead of assuming false, because a caller may already
            // be ticking in bulk. The guard puts it back even when an edit or post throws.
            const bool antes = marcandoEmMassa_;
            marcandoEmMassa_ = true;
            const auto fim = qScopeGuard([this, antes] { marcandoEmMassa_ = antes; });
            for (const QVariant& id : ids) {
                if (!lista->locate(chave, id))
                    continue;
                lista->edit();
                lista->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
                lista->post();
                marcou = true;
            }
        }
        // The flag has been restored by the end of the block above, so it is true here only if an
        // outer bulk tick is running; the handler is then left to that caller. It is also skipped
        // when no id was found.
        if (marcou && !marcandoEmMassa_ && lista == Q_Viagem)
            cxGridDBTViagemSelPropertiesEditValueChanged();
        else if (marcou && !marcandoEmMassa_ && lista == Q_Cte)
            cxGridDBTCTeAvulsoSELPropertiesEditValueChanged();
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), cor("clBlack"));
    }
}

// ---- setters

bool TF_eDoc_Base::setarSituacaoCTeProcessamento(int id_cte, bool somenteLiberado, TCTe* comForma)
{
    // Marks the CTe as being transmitted, by the current database user, and tells whether a row
    // changed. With somenteLiberado the row must still be in 'D' and closed: if two users send the
    // same CTe, the second update finds it in 'P' and returns false. Without it the row is marked
    // whatever its state. A null comForma leaves the emission columns alone.
    QString sql = QStringLiteral("UPDATE TALMO_FIS.CTE SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(SESSION_USER)");
    // the send's emission form in the same statement
    const std::optional<TFormaEmissao> forma = comForma ? std::optional(obterFormaEmissaoCTe()) : std::nullopt;
    // The added columns carry placeholders of their own, so their parameters are bound below under
    // this same condition.
    if (forma)
        sql += QStringLiteral(", ") + kFormaEmissaoCTe;
    sql += somenteLiberado ? QStringLiteral(" WHERE ID_CTE = :ID_CTE AND SITUACAO = 'D' AND FECHADO = 1")
                           : QStringLiteral(" WHERE ID_CTE = :ID_CTE");
    bool marcado = false;
    try {
        marcado = executarCte(sql,
                              [&](db::Query& q) {
                                  porId(q, id_cte);
                                  if (forma)
                                      parametrosFormaEmissaoCTe(*this, q, *forma);
                              })
                  > 0;
    } catch (const std::exception& e) {
        falhaSetter(QStringLiteral("Problemas ao setar a CTe em processamento"), QStringLiteral("\r"), e);
    }
    // The object takes the form's description only after the row has changed, so a refused or
    // failed update leaves it as it was.
    if (marcado && forma)
        comForma->descricaoFormaEmissao = forma->descricao;
    return marcado;
}

bool setarSituacaoCTeCancelamentoProcessamento(int id_cte)
{
    // Only an authorised CTe can enter cancellation. False tells the caller that the row was not
    // in 'A' and that nothing was written; setarSituacaoCTeVoltaAutorizado is the way back.
    return trocarSituacaoCTe(id_cte, 'A', 'P', QStringLiteral("Problemas ao setar a CTe em processamento"));
}

void setarSituacaoCTeVoltaAutorizado(int id_cte)
{
    // The result is dropped on purpose of the state test: a row that has already left 'P', for
    // example to 'C', is not pulled back to 'A', and no error is raised.
    trocarSituacaoCTe(id_cte, 'P', 'A', QStringLiteral("Problemas ao setar a CTe para Autorizada"));
}

void TF_eDoc_Base::setarSituacaoCTeAutorizado(const frame::TRetornoManager& r, const QStringList& xml)
{
    // A reply in another state is ignored without an error, so calling this with one writes
    // nothing.
    if (r.situacao != QLatin1String("A"))
        return;
    // An empty file keeps the one stored.
    const QString texto = xml.join(QLatin1Char('\n'));
    try {
        executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET SITUACAO = 'A', DATA_AUTORIZACAO = "
                                "TO_TIMESTAMP(:DATA_AUTORIZACAO, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = "
                                ":NUMERO_PROTOCOLO, ARQUIVO_CTE = COALESCE(CAST(:ARQUIVO_CTE AS TEXT), ARQUIVO_CTE) "
                                "WHERE ID_CTE = :ID_CTE"),
                 [&](db::Query& q) {
                     q.paramByName(QStringLiteral("DATA_AUTORIZACAO")).setAsString(r.dataAutorizacao);
                     q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(r.protocolo);
                     // An empty text is bound as null, which makes the COALESCE fall back to the
                     // stored column; a non-empty one replaces it.
                     if (texto.isEmpty())
                         q.paramByName(QStringLiteral("ARQUIVO_CTE")).clear();
                     else
                         q.paramByName(QStringLiteral("ARQUIVO_CTE")).setAsString(texto);
                     porId(q, int(r.id_documento));
                 });
    } catch (const std::exception& e) {
        falhaSetter(QStringLiteral("Problemas ao setar a CTe para Autorizada"), QStringLiteral("\r"), e);
    }
}

void TF_eDoc_Base::setarSituacaoCTeDigitacao(int id_cte)
{
    try {
        // Besides the state, the emission form returns to 1, so the next send does not start from
        // the form of the last one. The current state is not tested here; the choice is the
        // caller's.
        executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_CTE = :ID_CTE"),
                 [id_cte](db::Query& q) { porId(q, id_cte); });
    } catch (const std::exception& e) {
        falhaSetter(QStringLiteral("Problemas ao setar a CTe em digitação"), QStringLiteral("\r"), e);
    }
}

void TF_eDoc_Base::setarSituacaoCTeDenegado(int id_cte)
{
    // Two writes that belong together: the row's state and the package's own cancellation, told
    // apart by the 'G'. No transaction is opened here, unlike in setarSituacaoCTeCancelado;
    // gravarRetornoCTe supplies one when the denial comes from a reply.
    emReplicacao([id_cte] {
        executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :ID_CTE"),
                 [id_cte](db::Query& q) { porId(q, id_cte); });
        executarCte(QStringLiteral("CALL PKG_CTE.CANCELAR_CTE(:ID_CTE, CAST(SYSDATE() AS TIMESTAMP(0)), 'G')"),
                 [id_cte](db::Query& q) { porId(q, id_cte); });
    });
}

void TF_eDoc_Base::setarSituacaoCTeCancelado(int id_cte, const QString&, const QString& origem, const QStringList& xml,
                                             const QString& dataCancelamento)
{
    // Inside the caller's transaction (the cancellation's, or a reply's store) the writes are part of it;
    // alone they are committed together: never a "C" row without its XML.
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::optional<db::Transaction> propria;
    // A transaction of its own is started only when none is running, and only that one is
    // committed below. Committing the caller's would split its work in two. On an exception the
    // commit is skipped.
    if (!conexao.inTransaction())
        propria.emplace(conexao);
    try {
        emReplicacao([&] {
            const QString texto = xml.join(QLatin1Char('\n'));
            executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = "
                                    "COALESCE(CAST(:XML_CANCELAMENTO AS TEXT), XML_CANCELAMENTO), DATA_CANCELAMENTO = "
                                    "TO_TIMESTAMP(:DATA_CANCELAMENTO, 'dd/MM/YYYY HH24:MI:ss') WHERE ID_CTE = :ID_CTE"),
                     [&](db::Query& q) {
                         // Null keeps a cancellation XML already stored, so a reply that brings no
                         // file does not erase it.
                         if (texto.isEmpty())
                             q.paramByName(QStringLiteral("XML_CANCELAMENTO")).clear();
                         else
                             q.paramByName(QStringLiteral("XML_CANCELAMENTO")).setAsString(texto);
                         q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(dataCancelamento);
                         porId(q, id_cte);
                     });
            // "R" is the origin aplicarRetornoCTe passes for a reply. With another origin just the
            // row is updated and the package procedure is not called.
            if (origem == QLatin1String("R"))
                executarCte(QStringLiteral("CALL PKG_CTE.CANCELAR_CTE(:ID_CTE, CAST(SYSDATE() AS TIMESTAMP(0)), 'C')"),
                         [id_cte](db::Query& q) { porId(q, id_cte); });
        });
        if (propria)
            propria->commit();
    } catch (const std::exception& e) {
        falhaSetter(QStringLiteral("Problemas ao setar a CTe Cancelado"), QStringLiteral("\r"), e);
    }
}

void TF_eDoc_Base::setarFormaEmissaoCTe(TCTe& cte)
{
    // Read once, so the columns written and the description put in the object come from the same
    // choice even though the window's controls supply it. The state of the CTe is not touched.
    const TFormaEmissao forma = obterFormaEmissaoCTe();
    try {
        executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET ") + kFormaEmissaoCTe + QStringLiteral(" WHERE ID_CTE = :ID_CTE"),
                    [&](db::Query& q) {
                        parametrosFormaEmissaoCTe(*this, q, forma);
                        porId(q, cte.id_cte);
                    });
    } catch (const std::exception& e) {
        falhaSetter(QStringLiteral("Problemas ao setar a forma de Emissão do CTe! "), QString(), e);
    }
    cte.descricaoFormaEmissao = forma.descricao;
}

void TF_eDoc_Base::setarXMLCTe(const QStringList& xml, int id_cte)
{
    // An empty file returns before any statement runs, so the stored XML is never overwritten with
    // nothing.
    const QString texto = xml.join(QLatin1Char('\n'));
    if (texto.isEmpty())
        return;
    try {
        executarCte(QStringLiteral("UPDATE TALMO_FIS.CTE SET ARQUIVO_CTE = :ARQUIVO_CTE WHERE ID_CTE = :ID_CTE"),
                 [&](db::Query& q) {
                     q.paramByName(QStringLiteral("ARQUIVO_CTE")).setAsString(texto);
                     porId(q, id_cte);
                 });
    } catch (const std::exception& e) {
        falhaSetter(QStringLiteral("Problemas ao setar o XML no CTe!"), QStringLiteral("\r"), e);
    }
}

// ---- the reply applied

void TF_eDoc_Base::aplicarRetornoCTe(const frame::TRetornoManager& r, bool resolvendo)
{
    // Sends each returned state to its setter. 'D' is written only while resolving; on a send it
    // changes nothing here, and neither does a state outside the five tested.
    const int id = int(r.id_documento);
    if (r.situacao == QLatin1String("A"))
        setarSituacaoCTeAutorizado(r);
    else if (r.situacao == QLatin1String("G"))
        setarSituacaoCTeDenegado(id);
    else if (r.situacao == QLatin1String("C"))
        setarSituacaoCTeCancelado(id, r.chaveAcesso, QStringLiteral("R"), r.XML, r.dataCancelamento);
    else if (r.situacao == QLatin1String("P"))
        setarSituacaoCTeProcessamento(id);
    else if (r.situacao == QLatin1String("D") && resolvendo)
        setarSituacaoCTeDigitacao(id);
}

// Stores a reply so that its writes stand or fall together. 'A' needs a single statement, which
// also takes the file from xml; the other states go through aplicarRetornoCTe, where 'G' and 'C'
// write more than once.
void gravarRetornoCTe(TF_eDoc_Base& janela, const frame::TRetornoManager& r, bool resolvendo, const QStringList& xml)
{
    if (r.situacao == QLatin1String("A")) {
        // the state, the protocol and the authorised file in one statement
        janela.setarSituacaoCTeAutorizado(r, xml);
        return;
    }
    // Opened before the setters run, so setarSituacaoCTeCancelado finds a transaction in progress
    // and leaves the commit to this function. If a setter throws, the commit below is not reached.
    db::Transaction transacao(db::Database::byName(QStringLiteral("Data_Base")).connection());
    janela.aplicarRetornoCTe(r, resolvendo);
    transacao.commit();
}

// ---- the workers a window has not built: the warning that the operation is not available yet

void TF_eDoc_Base::enviarCTeSelecionados(db::Query&) { operacaoIndisponivel(btnEnvia, QStringLiteral("CTe")); }
void TF_eDoc_Base::resolverCTeSelecionados(db::Query&) { operacaoIndisponivel(btnResolve, QStringLiteral("CTe")); }
void TF_eDoc_Base::gerenciaReenvioEmailsCte(db::Query&, bool pEnviandoAposAutorizacao)
{
    // With true the call follows an authorisation and stays silent; only a re-send asked for by
    // itself shows the warning.
    if (!pEnviandoAposAutorizacao)
        operacaoIndisponivel(btnReenvia, QStringLiteral("CTe"));
}

// The mode change and the service status a window words its own way (nothing here); the server's CTe mode;
// the observations' check of a CTe selection.
void TF_eDoc_Base::alterarModoCTe(const QString&) { }
void TF_eDoc_Base::atualizarStatusCTe() { }

// Asks the server for its CTe mode and returns "CONTINGENCIA" or "NORMAL". The window's controls
// are changed only in contingency; a normal answer leaves the environment label, the mode list and
// the reason box as they were.
QString TF_eDoc_Base::retornaModoCTe()
{
    const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/modo?getconfig"));
    // The reply is checked for a server error before it is searched, since an error text would
    // lack the FSDA mark and read as "NORMAL".
    validaException(retorno);
    const QString maiusculo = retorno.toUpper();
    if (!maiusculo.contains(QLatin1String("MODOOPERACAO=FSDA")))
        return QStringLiteral("NORMAL");
    // The search is made on the upper-case copy, so the key matches in any case. "AMBIENTE=" has 9
    // characters: found at position 20, its value is the character at 29. A missing key, or a text
    // that ends right after it, gives a null character.
    const int p = int(maiusculo.indexOf(QLatin1String("AMBIENTE=")));
    const QChar ambiente = p < 0 || p + 9 >= retorno.size() ? QChar() : retorno.at(p + 9);
    // Only '2' shows "Homologação"; any other value, the null character included, shows
    // "Produção".
    lblAmbiente->setCaption(ambiente == u'2' ? QStringLiteral("Homologação") : QStringLiteral("Produção"));
    // Must come before the next line, which reads the index back to decide whether the reason box
    // is visible.
    comboModo->setItemIndex(1);
    GroupBoxMotivoContingencia->setVisible(comboModo->itemIndex() == 1);
    return QStringLiteral("CONTINGENCIA");
}

// There is no result to test: a refusal reaches the caller only through ui::abort, after the
// warning. An empty selection is refused, and so is one in which a single row is not in 'D'.
void TF_eDoc_Base::verificaSelecaoObservacoesCTe(db::Query& query)
{
    if (query.isEmpty()) {
        aviso(QStringLiteral("Selecione um conhecimento para prosseguir!"));
        ui::abort();
    }
    // Walks the query itself, so its cursor has moved when the check ends: past the last row if
    // all were in 'D'.
    for (query.first(); !query.eof(); query.next())
        if (query.fieldByName(QStringLiteral("Situacao")).asString() != QLatin1String("D")) {
            aviso(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"));
            ui::abort();
        }
}

} // namespace edoc
