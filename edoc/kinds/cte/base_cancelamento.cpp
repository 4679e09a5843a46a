// What both managers share of a CTe's cancellation and the services after it: the selection's checks, the
// dialog, and per CTe the checks, the "P" state, the database's cancellation and the window's event in one
// transaction; the e-mail and export checks; the undo of a trip CTe's invoicing.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/erro_no_progresso.h"
#include "edoc/kinds/cte/cancelamento_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/form.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include <algorithm>
#include <optional>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using frame::vermelho;
using frame::verde;
using frame::preto;
using frame::aviso;

using frame::ConexaoPrincipal;

// Runs one statement whose parameters the callback binds. The callback is called unconditionally,
// so a statement without parameters still needs an empty lambda; an empty std::function would
// throw std::bad_function_call.
void executarCancelamento(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    db::Query q(QStringLiteral("Q_CancelamentoCTe"));
    q.setSql(sql);
    parametros(q);
    q.execSql();
}

// The numbers of the rows whose situation begins with none of the letters given; aborts with the warnings
// of a refused or an empty selection.
void verificarSituacoes(db::Query& selecao, const QStringList& permitidas, const QString& inicio, const QString& fim,
                        const QString& vazia = QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "))
{
    // The whole selection is walked before anything is refused, so a single warning names every
    // offending number, for example "101,105".
    QStringList recusadas;
    int linhas = 0;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO")).asString();
        // This is a prefix test, not an equality: with "A" and "C" permitted, any situation
        // starting with one of them passes, while "P" or an empty situation is refused.
        if (std::none_of(permitidas.begin(), permitidas.end(),
                         [&](const QString& p) { return situacao.startsWith(p); }))
            recusadas << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    if (!recusadas.isEmpty()) {
        aviso(inicio + recusadas.join(QLatin1Char(',')) + fim);
        ui::abort();
    }
    // An empty refusal list means either that all rows passed or that there were none. The row
    // counter tells the two apart.
    if (linhas == 0) {
        aviso(vazia);
        ui::abort();
    }
}

// One CTe of a cancellation's selection: its refusals, its "P", then the database's cancellation and the
// window's event in one transaction (the base header tells the whole walk).
void cancelarCTeSelecionado(TF_eDoc_Base& janela, double id_cte)
{
    const int id = int(id_cte);
    // Closed and reopened for each CTe so that the checks use the stored row, not the list's copy.
    // It must stay open on this CTe: cancelarCTeBanco reads the stored justification from it
    // later.
    janela.Q_cancelamentoCTe->close();
    janela.Q_cancelamentoCTe->paramByName(QStringLiteral("ID_CTE")).setAsInteger(id);
    janela.Q_cancelamentoCTe->open();
    const auto coluna = [&janela](const char* nome) {
        return janela.Q_cancelamentoCTe->fieldByName(QLatin1String(nome)).asString();
    };
    // A refused CTe returns instead of aborting, so the loop in gerenciaCancelamentoCTe goes on
    // with the next one. The same holds for the refusals below.
    if (coluna("SITUACAO") != QLatin1String("A")) {
        aviso(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"));
        return;
    }
    // Passing 0 as the invoice switches off that half of the query's filter. The warning then
    // reads the description from Q_MDFeDocumentos, which the check leaves open on the row it
    // judged.
    if (janela.existeMDFeVinculado(id_cte, 0)) {
        aviso(QStringLiteral(
                  "Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"")
              + janela.Q_MDFeDocumentos->fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString()
              + QStringLiteral("\"!"));
        return;
    }
    if (janela.existeTituloRecebidoCTe(id_cte)) {
        aviso(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois possui Título a Receber recebido. Estorne o "
                             "recebimento antes de cancelar o CTe!"));
        return;
    }
    // The event's data is copied out of the query while the row is known to be in "A", before the
    // state changes and the transaction starts.
    EventoCancelamentoCTe evento;
    evento.id_cte = id;
    evento.chave = coluna("CHAVE_ACESSO");
    evento.protocolo = coluna("PROTOCOLO");
    evento.fuso = coluna("FUSO");
    evento.cnpj = coluna("CNPJ");
    // Text in the mask DD/MM/YYYY HH24:MI:SS, the one cancelarCTeBanco parses it back with. It
    // holds the stored cancellation date, or the database's current time if there is none.
    const QString dataCancelamento = coluna("DATA_CANCELAMENTO_CTE");
    // Another station may have cancelled it since the list was read: "P" only from "A".
    if (!setarSituacaoCTeCancelamentoProcessamento(id)) {
        aviso(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"));
        return;
    }
    janela.cancelamento().ultimaMensagem.clear();
    // gerenciaCancelamentoCTe saw this flag set before its loop. If it has been dropped since, the
    // "P" just stored is taken back so that the CTe does not stay in processing.
    if (!janela.cancelamento().cancelamento_nota) {
        setarSituacaoCTeVoltaAutorizado(id);
        return;
    }

    janela.exibirLog(QStringLiteral("Configurando Cancelamento..."), preto());
    // The "P" is stored before this transaction begins, so rolling back a transaction opened here
    // does not bring "A" back. The failure paths that want "A" have to set it themselves.
    std::optional<db::Transaction> transacao;
    // A transaction is opened only when the connection has none. Otherwise the optional stays
    // empty and the two lambdas below end the one already open, including whatever was done in it
    // earlier.
    if (!ConexaoPrincipal().inTransaction())
        transacao.emplace(ConexaoPrincipal());
    // Without a transaction of its own it rolls back by script, and only if one is still open,
    // since a failure may already have ended it.
    const auto desfazer = [&transacao] {
        if (transacao)
            transacao->rollback();
        else if (ConexaoPrincipal().inTransaction())
            ConexaoPrincipal().execScript(QStringLiteral("ROLLBACK"));
    };
    const auto confirmar = [&transacao] {
        if (transacao)
            transacao->commit();
        else
            ConexaoPrincipal().commit();
    };
    try {
        // The database goes first because its work can still be rolled back: if the package
        // refuses the cancellation, the exception leaves before any event is sent.
        janela.cancelarCTeBanco(id, dataCancelamento);
        if (janela.documentoEmitidoForaSistemaCTe(id_cte) != 0) {
            // Issued outside the system: the authority knows nothing of it, so no event.
            confirmar();
            janela.exibirLog(QString(), verde());
            janela.exibirLog(QStringLiteral("CTe emitido fora do sistema cancelado sem evento na SEFAZ."), verde());
            return;
        }
        // On a false return the order matters: roll back first, then store "A". Done the other way
        // round, the rollback could undo the return to "A" as well.
        if (!janela.enviarEventoCancelamentoCTe(evento)) {
            desfazer();
            setarSituacaoCTeVoltaAutorizado(id);
            for (const QString& l : evento.linhasFalha)
                janela.exibirLog(l, vermelho());
            return;
        }
        // The commit waits for the event's success, so the database does not hold a cancellation
        // whose event was refused.
        confirmar();
    } catch (const ui::Abort&) {
        desfazer();
        throw;
    } catch (const std::exception& e) {
        // Rolled back before the state is decided, so that a later return to "A" is not written
        // inside the transaction being discarded.
        desfazer();
        for (const QString& l : evento.linhasFalha)
            janela.exibirLog(l, vermelho());
        // Whether the event was registered is not known, or it is: only a consultation settles it, never a
        // second event. Any other failure leaves the CTe authorised.
        const auto* falhaFiscal = dynamic_cast<const fiscal::FiscalError*>(&e);
        // A sent event without an answer is in doubt unless a FiscalError says it cannot have
        // arrived; any other exception type gives a null cast and counts as doubt. For example,
        // sent, unanswered and a plain runtime error gives true, while an error before sending
        // gives false.
        const bool talvezChegou =
            evento.enviado && !evento.respondido && (!falhaFiscal || falhaFiscal->mayHaveArrived());
        // The second condition covers failures after the registration, such as one in the commit:
        // the event exists although the database was rolled back, so the CTe keeps its "P" instead
        // of returning to "A".
        if (talvezChegou || evento.registrado)
            janela.exibirLog(QStringLiteral("O CTe ficou em Processamento: utilize o botão Resolver para consultar ")
                                 + evento.ondeConsultar
                                 + QStringLiteral(" a situação do cancelamento; não o cancele novamente."),
                             vermelho());
        else
            setarSituacaoCTeVoltaAutorizado(id);
        // the box comes after the cancellation's lines and the error's own red line
        throw edoc::ErroNoProgresso(e.what(), QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique "
                                                              "a mensagem destacada em vermelho no campo \"Progresso\" !"));
    }
}

} // namespace

// Both queries are members because their rows are read after the method that opened them has
// returned: the justification from the first, the MDFe's situation text from the second.
void TF_eDoc_Base::criarConsultasCancelamentoCTe()
{
    // The state and the issuer are left-joined, so a CTe lacking either still gives its row, with
    // a null FUSO or CNPJ. The company is an inner join: without it there is no row.
    Q_cancelamentoCTe = consulta("Q_cancelamentoCTe", db::sqlLines(uR"sql(
        SELECT C.ID_CTE,
               C.JUSTIFICATIVA_CANCELAMENTO,
               C.DATA_CANCELAMENTO,
               C.SITUACAO,
               C.CHAVE_ACESSO,
               EN.CPF_CNPJ CNPJ,
               TO_CHAR(COALESCE(C.DATA_CANCELAMENTO, CAST(SYSDATE() AS TIMESTAMP(0))), 'DD/MM/YYYY HH24:MI:SS') DATA_CANCELAMENTO_CTE,
               ES.FUSO_HORARIO FUSO,
               C.NUMERO_PROTOCOLO PROTOCOLO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
          LEFT JOIN TALMO_MAT.ESTADO ES ON ES.UF = E.UF
          LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
         WHERE C.ID_CTE = :ID_CTE
        )sql"));
    // Each half of the filter is off when its parameter is 0: with ID_CTE 10 and ID_NOTA_FISCAL 0
    // only the CTe's documents match. The descending order puts the highest ID_MDFE first, the row
    // existeMDFeVinculado judges.
    Q_MDFeDocumentos = consulta("Q_MDFeDocumentos", db::sqlLines(uR"sql(
        SELECT M.ID_MDFE,
               M.SITUACAO SITUACAO_MDFE,
               PKG_MDFE.DESCRICAO_SITUACAO(M.SITUACAO) DESCRICAO_SITUACAO
          FROM TALMO_FIS.MDFE M
          JOIN TALMO_FIS.MDFE_DOCUMENTO D ON D.ID_MDFE = M.ID_MDFE
         WHERE (D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND :ID_NOTA_FISCAL <> 0)
            OR (D.ID_CTE = :ID_CTE AND :ID_CTE <> 0)
         ORDER BY M.ID_MDFE DESC
        )sql"));
}

// ---- the checks

void TF_eDoc_Base::verificaSelecaoCancelamentoCTe(db::Query& selecao)
{
    // Reset at each check so that a value left from an earlier selection does not reach the
    // dialog, which gerenciaCancelamentoCTe hands it to.
    tipoReimpressaoCTe_ = QStringLiteral("0");
    QStringList naoAutorizadas;
    int linhas = 0;
    bool formularioSeguranca = false;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ++linhas;
        if (selecao.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
            naoAutorizadas << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        // One such row is enough to require the mode for the whole selection, because the
        // selection is cancelled in a single run.
        if (selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 3)
            formularioSeguranca = true;
    }
    if (!naoAutorizadas.isEmpty()) {
        aviso(QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) ") + naoAutorizadas.join(QLatin1Char(','))
              + QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "));
        ui::abort();
    }
    if (linhas == 0) {
        aviso(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
        ui::abort();
    }
    // A CTe sent in form 3 is cancelled in that mode of the window's CTe list.
    if (formularioSeguranca && obterFormaEmissaoCTe().codigo != 3) {
        aviso(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada "
                             "transmitida em Contigência SCAN "));
        ui::abort();
    }
}

// Judges only the first row, the MDFe with the highest id: "D" or "C" there means not linked,
// whatever older MDFe say. No row also gives false. The query stays open for the caller's message.
bool TF_eDoc_Base::existeMDFeVinculado(double id_cte, double id_nota_fiscal)
{
    Q_MDFeDocumentos->close();
    Q_MDFeDocumentos->paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    Q_MDFeDocumentos->paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(qint64(id_nota_fiscal));
    Q_MDFeDocumentos->open();
    if (Q_MDFeDocumentos->isEmpty())
        return false;
    Q_MDFeDocumentos->first();
    const QString situacao = Q_MDFeDocumentos->fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
    return situacao != QLatin1String("D") && situacao != QLatin1String("C");
}

bool TF_eDoc_Base::existeTituloRecebidoCTe(double id_cte)
{
    db::Query q(QStringLiteral("Q_TituloRecebidoCTe"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*)
          FROM TALMO_FIS.CTE_TITULO_RECEBER CT
         WHERE CT.ID_CTE = :ID_CTE
           AND PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(CT.SEQUENCIAL_TITULO_RECEBER) > 0
        )sql"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    q.open();
    // COUNT(*) without grouping gives exactly one row even when the CTe has no titles, so the
    // field can be read without testing for an empty result.
    return q.field(0).asInteger() > 0;
}

int TF_eDoc_Base::documentoEmitidoForaSistemaCTe(double id_cte)
{
    db::Query q(QStringLiteral("Q_DocumentoForaSistema"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT NVL(CAT.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0)
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
         WHERE C.ID_CTE = :ID_CTE
        )sql"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    q.open();
    // A CTe without a matching category gives no row, and a null flag becomes 0 in the SQL. Both
    // count as issued by the system, so the cancellation goes on to send the event.
    return q.isEmpty() ? 0 : int(q.field(0).asInteger());
}

// ---- the cancellation

void TF_eDoc_Base::gerenciaCancelamentoCTe(db::Query& selecao)
{
    // Either window's dialog: its answers reach the window's cancellation data before it closes.
    auto* dialogo = dynamic_cast<TF_eDocCancelamentoBase*>(dialogoCancelamentoAberto());
    // The cast gives null both when no dialog is open and when the open one is of another class.
    // Either is a programming error, hence the logic_error instead of a warning to the user.
    if (!dialogo)
        throw std::logic_error("O cancelamento do CTe precisa do diálogo de cancelamento.");
    // Emptied before showing so that the justification typed for an earlier cancellation is not
    // offered again.
    dialogo->MemoJustificativaCancelamento->setText(QString());
    dialogo->validaReimpressao(tipoReimpressaoCTe_);
    dialogo->showModal();
    if (!cancelamento().cancelamento_nota)
        return;
    QList<double> ids;
    // The ids are copied first, so the loop below does not depend on the selection's cursor while
    // the cancellations run their own queries and messages.
    for (selecao.first(); !selecao.eof(); selecao.next())
        ids << selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat();
    // A refusal moves on to the next id, but an exception ends the loop: if the second of three
    // fails, the first stays cancelled, the third is not tried and the selection is not restored
    // here.
    for (const double id : ids)
        cancelarCTeSelecionado(*this, id);
    restaurarSelecaoCTe(selecao);
}

// Commits nothing itself. Both calls belong to the transaction of cancelarCTeSelecionado, which
// keeps or discards them according to the event's outcome.
void TF_eDoc_Base::cancelarCTeBanco(int id_cte, const QString& data_cancelamento)
{
    // A reference, so a text filled in below is written to the window's cancellation data and
    // remains there after this method returns.
    QString& justificativa = cancelamento().justificativa;
    if (justificativa.trimmed().isEmpty()) {
        // Needs Q_cancelamentoCTe open on this CTe. The fixed text is used only when the stored
        // column is null.
        const db::Field& guardada = Q_cancelamentoCTe->fieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO"));
        justificativa = guardada.isNull() ? QStringLiteral("Erro na Digitação da Nota Fiscal") : guardada.asString();
    }
    executarCancelamento(QStringLiteral("CALL PKG_TALMO.SET_USUARIO(SESSION_USER)"), [](db::Query&) {});
    executarCancelamento(QStringLiteral("CALL PKG_CTE.CANCELAR_CTE(:ID_CTE, CAST(TO_TIMESTAMP(:DATA_CANCELAMENTO, "
                            "'DD/MM/YYYY HH24:MI:SS') AS TIMESTAMP(0)), 'C')"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(id_cte);
                 q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(data_cancelamento);
             });
}

bool TF_eDoc_Base::enviarEventoCancelamentoCTe(EventoCancelamentoCTe&)
{
    // Thrown inside the try of cancelarCTeSelecionado, so a window without an event of its own
    // gets its database cancellation rolled back, not committed without an event.
    throw std::logic_error("Este gerenciador não envia o evento de cancelamento do CTe.");
}

// ---- e-mail and export checks

void TF_eDoc_Base::verificaSelecaoReenviarEmailCTe(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    // Skips the check for an empty selection as well as the one on situations, so a send right
    // after authorisation raises no warning here.
    if (pEnviandoAposAutorizacao)
        return;
    verificarSituacoes(selecao, {QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("Para a(s) cte(s) "),
                       QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail "
                                      "de CTes Autorizadas ou Canceladas! "));
}

void TF_eDoc_Base::verificaSelecaoExportaXMLCTe(db::Query& selecao)
{
    verificarSituacoes(selecao, {QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("A(s) CTe(s) "),
                       QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes "
                                      "Autorizadas ou Canceladas! "));
}

void TF_eDoc_Base::verificaSelecaoReenviarEmail(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    if (pEnviandoAposAutorizacao)
        return;
    // The last argument replaces the default text for an empty selection, which speaks of a CTe;
    // the invoice checks need their own wording.
    verificarSituacoes(selecao, {QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("Para a(s) nota(s) "),
                       QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail "
                                      "de notas fiscais Autorizadas ou Canceladas! "),
                       QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
}

void TF_eDoc_Base::verificaSelecaoExportaXml(db::Query& selecao)
{
    verificarSituacoes(selecao, {QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("A(s) nota(s) "),
                       QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de "
                                      "notas fiscais Autorizadas ou Canceladas! "),
                       QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
}

// ---- the trip CTe's invoicing undone

void TF_eDoc_Base::btnDesfazerFaturamentoCTeClick()
{
    frame::VerificaPermissaoCTe();
    verificaSelecaoFaturamento(*selecionarCTe());
    if (ui::messageDlg(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), ui::mtConfirmation,
                       ui::mbYesNo)
        != ui::mrYes)
        ui::abort();
    // Tested before the buttons are disabled, so this early return has nothing to enable again.
    db::Query* lista = consultaAtiva();
    if (!lista)
        return;
    habilitarBotoes(false, false);
    // Collected before the first call, so that the undoing does not run while the list's cursor is
    // being walked. Only rows with SEL equal to 1 are taken, each as trip and CTe.
    QList<QPair<int, int>> marcados;
    for (lista->first(); !lista->eof(); lista->next())
        if (lista->fieldByName(QStringLiteral("SEL")).asInteger() == 1)
            marcados << qMakePair(int(lista->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger()),
                                  int(lista->fieldByName(QStringLiteral("ID_CTE")).asInteger()));
    // No transaction is opened around the loop here. A failure stops at that CTe and leaves the
    // later ones untouched; both handlers enable the buttons again before passing the exception
    // on.
    try {
        for (const auto& [viagem, cte] : marcados)
            desfazerFaturamentoCTe(viagem, cte);
    } catch (const ui::Abort&) {
        habilitarBotoes(true, true);
        throw;
    } catch (const std::exception&) {
        habilitarBotoes(true, true);
        // An error also restores the user's selection, which the abort handler above does not do.
        restaurarSelecaoCTe();
        throw;
    }
    ui::messageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, ui::mbOK);
    // Reopened so that the list shows the situation after the undoing; the buttons come back only
    // once it is loaded.
    lista->close();
    lista->open();
    habilitarBotoes(true, true);
}

void TF_eDoc_Base::desfazerFaturamentoCTe(int id_viagem, int id_cte)
{
    // The choice rests on the rows Q_VerificaFat_NFe_CTe holds at this moment. It is not reopened
    // here, so its content must already fit the CTe being undone.
    const bool romaneio = Q_VerificaFat_NFe_CTe->active() && !Q_VerificaFat_NFe_CTe->isEmpty();
    executarCancelamento(romaneio ? QStringLiteral("CALL PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, :ID_CTE)")
                      : QStringLiteral("CALL PKG_CTE.DESFATURAR_CTE(:ID_VIAGEM, :ID_CTE)"),
             [&](db::Query& q) {
                 q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(id_cte);
                 // The other statement has no :ID_VIAGEM, since it passes a literal 0 in that
                 // place, so the trip is bound only for the call that names it.
                 if (!romaneio)
                     q.paramByName(QStringLiteral("ID_VIAGEM")).setAsInteger(id_viagem);
             });
}

} // namespace edoc
