// The manifest's cancellation and closing frames both managers walk; the road's event is EventosMDFe's.
#include "edoc/api/reply_readers.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/kinds/mdfe/mdfe_eventos.h"
#include "edoc/kinds/mdfe/mdfe_regras.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/event_time.h"
#include "frame/routines/log_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "edoc/api/document_server.h"
#include "platform/net/service_error.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/memo.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/messages.h"
#include <QScopeGuard>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::verde;
using frame::vermelho;

// The event's columns of one manifest (Q_CancelamentoMDFe and Q_EncerramentoMDFe in one reading).
struct LinhaEventoMDFe {
    // lerEventoMDFe fills these by position. All eight are strings, so exchanging two of them here
    // without doing the same there compiles and puts, say, the protocol in the key's place.
    QString situacao, chave, protocolo, fuso, dataEncerramento, codigoUF, codigoMunicipio, justificativa;
    double codigoEmpresa = 0;
};

LinhaEventoMDFe lerEventoMDFe(int id_mdfe)
{
    db::Query q(QStringLiteral("Q_EncerramentoMDFe"));
    // The closing date is the stored one or, failing that, the database's current day, as
    // year-month-day. The state and the view are left-joined, so a gap there leaves the time zone
    // or the municipality empty and still returns the manifest; the company's join is an inner one
    // and drops the row.
    q.setSql(db::sqlLines(uR"sql(
        SELECT M.ID_MDFE,
               M.CODIGO_EMPRESA,
               M.SITUACAO SITUACAO_MDFE,
               M.CHAVE_ACESSO,
               M.JUSTIFICATIVA_CANCELAMENTO,
               M.NUMERO_PROTOCOLO,
               TO_CHAR(COALESCE(M.DATA_ENCERRAMENTO, CAST(SYSDATE() AS TIMESTAMP(0))), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE,
               V.EMITENTE_UF_CODIGO_IBGE,
               V.EMITENTE_MUNICIPIO_CODIGO,
               ES.FUSO_HORARIO
          FROM TALMO_FIS.MDFE M
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA
          LEFT JOIN TALMO_MAT.ESTADO ES ON ES.UF = E.UF
          LEFT JOIN TALMO_FIS.V_MDFE V ON V.ID_MDFE = M.ID_MDFE
         WHERE M.ID_MDFE = :ID_MDFE
        )sql"));
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    q.open();
    const auto c = [&q](const char* n) { return q.fieldByName(QLatin1String(n)).asString(); };
    // An empty line has an empty situation, which is not "A", so cancellation and closing refuse a
    // manifest that was not found by the same test as one in the wrong state.
    if (q.isEmpty())
        return {};
    return {c("SITUACAO_MDFE"),
            c("CHAVE_ACESSO"),
            c("NUMERO_PROTOCOLO"),
            c("FUSO_HORARIO"),
            c("DATA_ENCERRAMENTO_MDFE"),
            c("EMITENTE_UF_CODIGO_IBGE"),
            c("EMITENTE_MUNICIPIO_CODIGO"),
            c("JUSTIFICATIVA_CANCELAMENTO"),
            q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()};
}

// Carries over what both events share. The cancellation adds the justification typed in the
// dialog, not the one stored in the row, and the closing adds its date, state and municipality.
EventoMDFe eventoDaLinha(int id_mdfe, const LinhaEventoMDFe& linha)
{
    EventoMDFe e;
    e.id_mdfe = id_mdfe;
    e.chave = linha.chave;
    e.protocolo = linha.protocolo;
    e.fuso = linha.fuso;
    return e;
}

// One state to another only from that state, committed at once; false when another station moved it.
bool trocarSituacaoMDFe(int id_mdfe, const char* de, const char* para)
{
    db::Query q(QStringLiteral("Q_TrocaSituacaoMDFe"));
    // Test and change are one statement, so two stations cannot both succeed: when both ask for
    // "A" to "P", the first changes one row and the second finds the situation already "P",
    // changes none and gets false. The database user is recorded along with the change.
    q.setSql(QStringLiteral("UPDATE TALMO_FIS.MDFE SET SITUACAO = :PARA, USUARIO_TRANSMISSAO = TRIM(SESSION_USER) "
                            "WHERE ID_MDFE = :ID_MDFE AND SITUACAO = :DE"));
    q.paramByName(QStringLiteral("PARA")).setAsString(QLatin1String(para));
    q.paramByName(QStringLiteral("DE")).setAsString(QLatin1String(de));
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    q.execSql();
    return q.rowsAffected() == 1;
}

// A transaction of the event unless the caller has one open; undone on every way out but its commit.
class TransacaoEventoMDFe {
public:
    // With a transaction already open on the main connection, propria_ stays empty and commit and
    // rollback here do nothing: the outcome is then the outer transaction's to decide.
    TransacaoEventoMDFe()
    {
        if (!frame::ConexaoPrincipal().inTransaction())
            propria_.emplace(frame::ConexaoPrincipal());
    }
    void commit()
    {
        if (propria_)
            propria_->commit();
    }
    void rollback()
    {
        if (propria_)
            propria_->rollback();
    }

private:
    std::optional<db::Transaction> propria_;
};

// A duplicate event (631), or a request whose answer never came: registered or maybe, only a query settles it.
bool talvezRegistrado(const EventoMDFe& e, const std::exception& erro)
{
    // Once an answer came, its code alone decides and the exception is not looked at: 631 gives
    // true, another code false. Without an answer, an event not yet sent gives false; a sent one
    // gives true, unless a FiscalError states that it cannot have arrived.
    if (e.respondido)
        return e.retorno.codigoRetorno.trimmed() == QLatin1String("631");
    const auto* fiscal = dynamic_cast<const fiscal::FiscalError*>(&erro);
    return e.enviado && (!fiscal || fiscal->mayHaveArrived());
}

} // namespace

// ---- cancellation

void cancelarMDFes(TF_eDoc_Base& j, EventosMDFe& eventos)
{
    // The shared cancellation branch receives the question, the check, the work and the re-marking
    // as callbacks. The check and the work open the selection separately, so the work starts from
    // fresh rows after the check has run through its own.
    j.executarRamoCancelamento({QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), true,
                                [&j] { j.verificaSelecaoCancelamentoMDFe(*j.selecionarMDFe()); },
                                [&j, &eventos] { gerenciaCancelamentoMDFe(j, *j.selecionarMDFe(), eventos); }, {},
                                [&j] { j.remarcarSelecaoMDFe(); }});
}

void TF_eDoc_Base::verificaSelecaoCancelamentoMDFe(db::Query& selecao)
{
    tipoReimpressaoCTe_ = QStringLiteral("0");
    QStringList recusados;
    int linhas = 0;
    for (selecao.first(); selecao.active() && !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        // The prefix lets "A" and "E" pass and refuses an empty situation. It is a first sieve
        // over the grid's data: cancelarMDFeDocumento reads the manifest again and goes on with
        // exactly "A".
        if (!situacao.startsWith(QLatin1Char('A')) && !situacao.startsWith(QLatin1Char('E')))
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    }
    if (!recusados.isEmpty()) {
        frame::aviso(QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) ") + recusados.join(QLatin1Char(','))
                     + QStringLiteral(" pois somente é permitido o cancelamento de MDFe Autorizadas! "));
        ui::abort();
    }
    if (linhas == 0) {
        frame::aviso(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "));
        ui::abort();
    }
}

void gerenciaCancelamentoMDFe(TF_eDoc_Base& j, db::Query& selecao, EventosMDFe& eventos)
{
    // The dialog is created by the caller and must already exist here. The cast gives null both
    // when there is none and when it is of another class, and either is treated as a programming
    // error.
    auto* dialogo = dynamic_cast<TF_eDocCancelamentoBase*>(j.dialogoCancelamentoAberto());
    if (!dialogo)
        throw std::logic_error("O cancelamento do MDFe precisa do diálogo de cancelamento.");
    // Emptied before it is shown, so that the justification of an earlier cancellation is not
    // carried into this one.
    dialogo->MemoJustificativaCancelamento->setText(QString());
    dialogo->validaReimpressao(QStringLiteral("0"));
    dialogo->showModal();
    // The dialog leaves its decision and the justification in j.cancelamento(), which is read once
    // showModal has returned. Without confirmation nothing has been changed yet, and the status
    // step is not run either.
    if (!j.cancelamento().cancelamento_nota)
        return;
    eventos.passoStatus();
    // The ids are taken out first because cancelling writes to the manifests and works with other
    // queries; the loop then needs nothing from the selection.
    QList<int> ids;
    for (selecao.first(); !selecao.eof(); selecao.next())
        ids << int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger());
    // An error thrown for one manifest leaves this loop: with ids 5, 6 and 7 and a failure on 6, 5
    // stays cancelled and 7 is not sent.
    for (const int id : ids)
        cancelarMDFeDocumento(j, id, eventos);
    j.remarcarSelecaoMDFe();
}

void cancelarMDFeDocumento(TF_eDoc_Base& j, int id_mdfe, EventosMDFe& eventos)
{
    const LinhaEventoMDFe linha = lerEventoMDFe(id_mdfe);
    const QString aviso = QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!");
    // The situation is read from the database, not from the grid, and the change to "P" is tried
    // only when it is "A". That change claims the manifest before the request goes, so a station
    // that arrives later fails the same test and sends no second event.
    if (linha.situacao != QLatin1String("A") || !trocarSituacaoMDFe(id_mdfe, "A", "P")) {
        frame::aviso(aviso);
        return;
    }
    EventoMDFe e = eventoDaLinha(id_mdfe, linha);
    e.justificativa = j.cancelamento().justificativa;
    j.exibirLog(QStringLiteral("Configurando Cancelamento..."), preto());
    // Opened after the claim on purpose: undoing this transaction does not undo the "P", which has
    // to survive a failure for the resolve to find the manifest.
    TransacaoEventoMDFe transacao;
    try {
        j.exibirLog(QStringLiteral("Carregando dados Cancelamento..."), preto());
        j.exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
        // The event's time is taken in the time zone of the company's state, at the moment of
        // sending.
        e.dataHoraEvento = frame::DataHoraEvento(e.fuso);
        // The road fills the event it receives by reference: the answer and XML read by the
        // validation, and the sent and answered marks read by talvezRegistrado in the handler.
        eventos.cancelar(e);
        validaRetornoCancelamentoMDFe(j, e);
        transacao.commit();
    } catch (const ui::Abort&) {
        transacao.rollback();
        throw;
    } catch (const std::exception& erro) {
        transacao.rollback();
        // Registered or maybe: never a second event, only "Resolver"; a definite refusal stays in
        // processing too, which the resolve settles from what the authority holds.
        j.exibirLog(QStringLiteral("O MDFe ficou em Processamento: utilize o botão Resolver para consultar a situação "
                                   "do cancelamento%1.")
                        .arg(talvezRegistrado(e, erro) ? QStringLiteral("; não o cancele novamente") : QString()),
                    vermelho());
        // Passed on as plain text, which loses the original type, so talvezRegistrado has to be
        // asked before this point. Throwing also keeps gerenciaCancelamentoMDFe from going on to
        // the next manifest.
        throw std::runtime_error(erro.what());
    }
}

QString validaRetornoCancelamentoMDFe(TF_eDoc_Base& j, const EventoMDFe& e)
{
    const frame::TRetornoManager& r = e.retorno;
    const QString codigo = r.codigoRetorno.trimmed();
    // 135 is the one code that lets the cancellation be stored. Others, the duplicate's 631
    // included, become an exception with the authority's description, and the caller decides what
    // to tell the user.
    if (codigo != QLatin1String("135"))
        throw std::runtime_error(r.descricaoRetorno.toStdString());
    db::Query q(QStringLiteral("Q_CancelamentoMDFe"));
    // The update requires "P", the state cancelarMDFeDocumento put the manifest in, so a row that
    // a resolve or another station has settled meanwhile is not overwritten. The date arrives as
    // text, day first, and is converted by the database.
    q.setSql(QStringLiteral("UPDATE TALMO_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO, "
                            "JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = TRIM(SESSION_USER), "
                            "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS'), "
                            "XML_CANCELAMENTO = COALESCE(CAST(:XML AS TEXT), XML_CANCELAMENTO), SITUACAO = 'C' "
                            "WHERE ID_MDFE = :ID_MDFE AND SITUACAO = 'P'"));
    q.paramByName(QStringLiteral("PROTOCOLO")).setAsString(r.protocoloCancelamento);
    q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(e.justificativa);
    q.paramByName(QStringLiteral("DATA_CANCELAMENTO")).setAsString(r.dataCancelamento);
    const QString xml = e.xml.join(QLatin1Char('\n'));
    // Without XML the parameter is NULL, not an empty string: NULL is what makes COALESCE keep the
    // XML already stored.
    if (xml.isEmpty())
        q.paramByName(QStringLiteral("XML")).clear();
    else
        q.paramByName(QStringLiteral("XML")).setAsString(xml);
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(e.id_mdfe);
    q.execSql();
    // No row changed means the manifest had left processing. The exception makes the caller undo
    // its transaction instead of reporting a cancellation it did not store.
    if (q.rowsAffected() != 1)
        throw std::runtime_error("O MDFe não está mais em Processamento: outra estação gravou o seu cancelamento.");
    j.exibirLog(QString(), verde());
    j.exibirLog(r.descricaoRetorno, verde());
    return codigo;
}

// ---- closing

void encerrarFacadeMDFe(TF_eDoc_Base& j, EventosMDFe& eventos)
{
    if (!j.abaMDFeAtiva())
        return;
    if (ui::messageDlg(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"), ui::mtConfirmation, ui::mbYesNo)
        != ui::mrYes)
        return;
    j.RichProgresso_->clear();
    j.habilitarBotoes(false, false);
    // Gives the buttons back on each way out from here on, the rethrown abort included, so no path
    // below has to do it itself.
    const auto habilita = qScopeGuard([&j] { j.habilitarBotoes(true, true); });
    try {
        gerenciaEncerramentoMDFe(j, *j.selecionarMDFe(), eventos);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // An error ends gerenciaEncerramentoMDFe before its own re-marking, so the selection is
        // marked again here, ahead of the red lines.
        j.remarcarSelecaoMDFe();
        j.exibirLog(QString(), vermelho());
        j.exibirLog(mensagemDe(e), vermelho());
    }
}

void gerenciaEncerramentoMDFe(TF_eDoc_Base& j, db::Query& selecao, EventosMDFe& eventos)
{
    eventos.passoStatus();
    QList<int> ids;
    for (selecao.first(); selecao.active() && !selecao.eof(); selecao.next())
        ids << int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger());
    // As with the cancellation, the ids are already copied and an exception stops the loop. A
    // manifest that is merely in the wrong state only warns, and the next one follows.
    for (const int id : ids)
        encerrarMDFeDocumento(j, id, eventos);
    j.remarcarSelecaoMDFe();
}

void encerrarMDFeDocumento(TF_eDoc_Base& j, int id_mdfe, EventosMDFe& eventos)
{
    const LinhaEventoMDFe linha = lerEventoMDFe(id_mdfe);
    // Closing does not claim the manifest beforehand: it stays "A" during the request and moves to
    // "P" only if the outcome is in doubt. A definite refusal thus needs nothing restored.
    if (linha.situacao != QLatin1String("A")) {
        frame::aviso(QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    EventoMDFe e = eventoDaLinha(id_mdfe, linha);
    e.dataEncerramento = linha.dataEncerramento;
    e.codigoUF = linha.codigoUF;
    e.codigoMunicipio = linha.codigoMunicipio;
    j.exibirLog(QStringLiteral("Configurando Encerramento..."), preto());
    TransacaoEventoMDFe transacao;
    try {
        j.exibirLog(QStringLiteral("Carregando dados Encerramento..."), preto());
        j.exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
        e.dataHoraEvento = frame::DataHoraEvento(e.fuso);
        eventos.encerrar(e);
        j.exibirLog(QStringLiteral("Processando retorno..."), preto());
        // Thrown inside the try, so a refusal takes the same path as a lost connection: the
        // handler below undoes the transaction and looks at the code. A 631 moves the manifest to
        // "P"; another refusal leaves it "A".
        if (e.retorno.codigoRetorno.trimmed() != QLatin1String("135"))
            throw std::runtime_error(e.retorno.descricaoRetorno.toStdString());
        // The event's own answer: closed with its protocol and registration time, whatever the query says next.
        frame::TRetornoManager r;
        r.id_documento = id_mdfe;
        r.situacao = QStringLiteral("E");
        // The answer may carry its date and protocol in the closing fields or in those shared with
        // the cancellation. The closing ones win when filled; an empty one falls back, separately
        // for date and for protocol.
        r.dataEncerramento = e.retorno.dataEncerramento.isEmpty() ? e.retorno.dataCancelamento : e.retorno.dataEncerramento;
        r.protocoloEncerramento =
            e.retorno.protocoloEncerramento.isEmpty() ? e.retorno.protocoloCancelamento : e.retorno.protocoloEncerramento;
        // Situation, date, protocol and XML are stored and committed before the query further
        // down, so a failure of that query cannot take the closing back.
        setarSituacaoMDFeEncerrado(r, e.xml);
        transacao.commit();
    } catch (const ui::Abort&) {
        transacao.rollback();
        throw;
    } catch (const std::exception& erro) {
        ui::messageDlg(QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada "
                                      "em vermelho no campo \"Progresso\" !"),
                       ui::mtError, ui::mbOK);
        // Must come before the change to "P": done inside the same transaction, that change would
        // be undone together with the rest.
        transacao.rollback();
        // Registered or maybe: in processing until a resolve applies what the authority holds (132 "E", 100
        // "A"), so no second closing goes; a definite refusal leaves it authorised.
        if (talvezRegistrado(e, erro) && trocarSituacaoMDFe(id_mdfe, "A", "P"))
            j.exibirLog(QStringLiteral("O encerramento do MDFe pode ter sido registrado: o MDFe ficou em Processamento, "
                                       "utilize o botão Resolver para consultar a sua situação."),
                        vermelho());
        throw std::runtime_error(erro.what());
    }
    // The query confirms what was stored.
    try {
        frame::TRetornoManager consulta = eventos.consultar(e.chave, id_mdfe);
        exibirRetornoMDFe(j, consulta);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& erro) {
        // The closing is already committed, so the failure is reported and not rethrown; the loop
        // goes on with the next manifest.
        j.exibirLog(QStringLiteral("MDFe encerrado; a consulta que o confirma falhou: ") + mensagemDe(erro), vermelho());
    }
}


// ---- driver inclusion (through the document server on both windows)

namespace {

// Both joins are inner, so the result is empty when the employee does not exist and also when no
// entity, and therefore no CPF, is linked to it. The caller reports both as a driver not found.
std::optional<CondutorMDFe> lerCondutorMDFe(const QVariant& codigo)
{
    db::Query q(QStringLiteral("Q_DadosCondutorMDFe"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT E.ID_ENTIDADE,
               E.CPF_CNPJ,
               F.NOME
          FROM TALMO_RH.FUNCIONARIO F
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
         WHERE F.CODIGO_FUNCIONARIO = :CODIGO
        )sql"));
    q.paramByName(QStringLiteral("CODIGO")).setValue(codigo);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return CondutorMDFe{codigo.toLongLong(), q.fieldByName(QStringLiteral("ID_ENTIDADE")).value(),
                        q.fieldByName(QStringLiteral("NOME")).asString(),
                        q.fieldByName(QStringLiteral("CPF_CNPJ")).asString()};
}

// A request that may have reached the server: only a connection never made or a configuration refused is
// known not to have.
bool podeTerChegado(const std::exception& erro)
{
    const auto* servico = dynamic_cast<const net::ServiceError*>(&erro);
    // Doubt counts as arrived: an exception of another type says nothing about the request, and a
    // row kept pending can still be checked, whereas a second post could include the driver twice.
    if (!servico)
        return true;
    using K = net::ServiceError::Kind;
    return servico->kind() != K::Configuration && servico->kind() != K::ConnectFailed && servico->kind() != K::Untrusted;
}

// The driver's row, kept in processing ('P') and committed before the post: locks the manifest, refuses it when
// no longer authorised, the driver already in it, or an earlier post of the same driver still unanswered.
qint64 reservarCondutorMDFe(int id_mdfe, const CondutorMDFe& c, const QString& numero)
{
    // A transaction of its own, separate from the one that records the answer, because this row
    // has to be committed before the request leaves.
    db::Transaction t(frame::ConexaoPrincipal());
    db::Query m(QStringLiteral("Q_TravaMDFeCondutor"));
    // The lock lasts until the commit. Two stations adding the same driver to one manifest
    // therefore pass one after the other, and the second already finds the first one's row in the
    // query below.
    m.setSql(QStringLiteral("SELECT SITUACAO FROM TALMO_FIS.MDFE WHERE ID_MDFE = :ID_MDFE FOR UPDATE"));
    m.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    m.open();
    if (m.isEmpty() || m.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A"))
        throw std::runtime_error(QStringLiteral("O MDFe %1 não está mais Autorizado.").arg(numero).toStdString());
    db::Query j(QStringLiteral("Q_CondutorDoMDFe"));
    // Compared by digits alone, so "111.222.333-44" and "11122233344" are the same driver
    // whichever way each was stored.
    j.setSql(QStringLiteral("SELECT SITUACAO_INCLUSAO FROM TALMO_FIS.MDFE_MOTORISTA WHERE ID_MDFE = :ID_MDFE "
                            "AND REGEXP_REPLACE(CPF, '[^0-9]', '', 'g') = REGEXP_REPLACE(:CPF, '[^0-9]', '', 'g')"));
    j.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    j.paramByName(QStringLiteral("CPF")).setAsString(c.cpf);
    j.open();
    if (!j.isEmpty()) {
        // Two meanings of an existing row: "P" is a post whose answer is still missing, while a
        // confirmed driver has the column back at NULL. Both refuse the inclusion, with different
        // advice to the user.
        if (j.fieldByName(QStringLiteral("SITUACAO_INCLUSAO")).asString() == QLatin1String("P"))
            throw std::runtime_error(QStringLiteral("A inclusão do condutor %1 no MDFe %2 foi enviada e a resposta do "
                                                    "servidor não chegou: confira no servidor antes de incluí-lo de novo.")
                                         .arg(c.nome, numero)
                                         .toStdString());
        throw std::runtime_error(
            QStringLiteral("O condutor %1 já está incluído no MDFe %2.").arg(c.nome, numero).toStdString());
    }
    // Drawn before the insert because the id is returned: condutorResolvido needs it to confirm or
    // remove exactly this row.
    const auto id = qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_MDFE_MOTORISTA")));
    db::Query q(QStringLiteral("Q_InsereCondutorMDFe"));
    q.setSql(QStringLiteral("INSERT INTO TALMO_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF, "
                            "SITUACAO_INCLUSAO) VALUES (:ID, :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF, 'P')"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(id);
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    q.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(c.id_entidade);
    q.paramByName(QStringLiteral("NOME")).setAsString(c.nome);
    q.paramByName(QStringLiteral("CPF")).setAsString(c.cpf);
    q.execSql();
    // From here the row outlives the program: if it stops during the post, the "P" remains and
    // blocks a repeated inclusion.
    t.commit();
    return id;
}

// Settles a reserved row: registered clears the mark and makes the driver definitive, otherwise
// the row is deleted and the driver can be tried again. Both statements require "P", so a row
// already settled is left alone, and finding none is not an error.
void condutorResolvido(qint64 id, bool registrado)
{
    db::Query q(QStringLiteral("Q_CondutorResolvido"));
    q.setSql(registrado ? QStringLiteral("UPDATE TALMO_FIS.MDFE_MOTORISTA SET SITUACAO_INCLUSAO = NULL "
                                         "WHERE ID_MDFE_MOTORISTA = :ID AND SITUACAO_INCLUSAO = 'P'")
                        : QStringLiteral("DELETE FROM TALMO_FIS.MDFE_MOTORISTA WHERE ID_MDFE_MOTORISTA = :ID "
                                         "AND SITUACAO_INCLUSAO = 'P'"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(id);
    q.execSql();
}

} // namespace

QVariant pesquisarCondutor()
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    // The list is limited to employees whose job is the one set as driver in CONFIG_TALMO. It uses
    // the same join to the entity as lerCondutorMDFe, so an employee without one is not offered.
    const QString sql = db::sqlText(uR"sql(
        SELECT F.CODIGO_FUNCIONARIO "Código",
               E.CPF_CNPJ "CPF",
               F.NOME "Nome"
          FROM TALMO_RH.FUNCIONARIO F
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
         WHERE F.CODIGO_FUNCAO = (SELECT C.CODIGO_FUNCAO_MOTORISTA FROM TALMO.CONFIG_TALMO C)
         ORDER BY F.CODIGO_FUNCIONARIO
        )sql");
    return frame::F_PesquisaGlobal5->Open(sql, 1, 2, 3, frame::pgWordSearch, QString());
}

// The selection is opened while the arguments are evaluated, that is, before the driver search
// appears; the manifests are those marked when the button was pressed.
void TF_eDoc_Base::btnInserirCondutorClick() { inserirCondutorMDFe(*this, *selecionarMDFe()); }

void inserirCondutorMDFe(TF_eDoc_Base& j, db::Query& selecao)
{
    const QVariant codigo = pesquisarCondutor();
    // A null value means no driver was chosen, and nothing has been logged or written at that
    // point.
    if (db::isNull(codigo))
        return;
    const std::optional<CondutorMDFe> condutor = lerCondutorMDFe(codigo);
    j.exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), preto());
    if (!condutor) {
        j.exibirLog(QStringLiteral("Condutor ") + QString::number(codigo.toLongLong())
                        + QStringLiteral("não localizado..."),
                    vermelho());
        return;
    }
    struct Marcado {
        int id;
        QString situacao, numero;
    };
    // Copied before the first inclusion, since the loop below writes, posts and may show windows.
    // The situation kept here is the one from the selection; reservarCondutorMDFe tests it again
    // under lock.
    QList<Marcado> marcados;
    for (selecao.first(); selecao.active() && !selecao.eof(); selecao.next())
        marcados.push_back({int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger()),
                            selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString(),
                            selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString()});
    for (const Marcado& m : marcados) {
        // The first manifest that is not "A" ends the run. With 10 "A", 11 "C" and 12 "A", 10 has
        // the driver included, 11 gives the warning and 12 is not tried.
        if (m.situacao != QLatin1String("A")) {
            frame::aviso(QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação "
                                        "\"Autorizada\"!"));
            j.RichProgresso_->clear();
            return;
        }
        j.exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), preto());
        try {
            gravarCondutorMDFe(j, m.id, m.numero, *condutor);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            j.exibirLog(QString(), vermelho());
            j.exibirLog(mensagemDe(e), vermelho());
            // Logged here and still passed on, so the remaining manifests are not tried and the
            // caller learns of the failure.
            throw;
        }
    }
}

void gravarCondutorMDFe(TF_eDoc_Base& j, int id_mdfe, const QString& numero, const CondutorMDFe& c)
{
    const LinhaEventoMDFe linha = lerEventoMDFe(id_mdfe);
    // The native window posts over the same connection, set from the manifest's company (a refusal is shown).
    if (!j.estradaServidor() && !j.conectarServidorEmpresa(linha.codigoEmpresa))
        ui::abort();
    // Throws when the manifest or the driver does not allow the inclusion, and then no request is
    // made. From here on, each way out has to confirm the row, delete it or leave it pending
    // knowingly.
    const qint64 id = reservarCondutorMDFe(id_mdfe, c, numero);
    const QStringList campos{
        QStringLiteral("ChaveNota=") + codificarURL(linha.chave),
        QStringLiteral("DHEvento=") + codificarURL(frame::DataHoraEvento(linha.fuso)),
        QStringLiteral("NumProtocolo=") + codificarURL(linha.protocolo),
        QStringLiteral("SequenciaEvento=1"),
        QStringLiteral("Documento=ICO"),
        QStringLiteral("NomeCondutor=") + codificarURL(c.nome),
        QStringLiteral("CPFCondutor=") + codificarURL(c.cpf),
    };
    j.exibirLog(QStringLiteral("Carregando dados Condutor..."), preto());
    j.exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
    QString retorno;
    try {
        // Three outcomes: an answer, judged further down; a failure known not to have reached the
        // server, which removes the reservation; and a failure in doubt, which keeps the row at
        // "P".
        retorno = j.conexao().post(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), campos);
    } catch (const std::exception& erro) {
        if (!podeTerChegado(erro)) {
            // The server cannot have received the request, so the reservation goes and the same
            // driver may be included again at once.
            condutorResolvido(id, false);
            throw;
        }
        // Kept in processing: never posted again blind.
        throw std::runtime_error((mensagemDe(erro)
                                  + QStringLiteral("\rA inclusão do condutor pode ter sido registrada: ela ficou "
                                                   "pendente e não será enviada de novo sem conferência no servidor."))
                                     .toStdString());
    }
    TransacaoEventoMDFe transacao;
    try {
        // Whatever this throws about the answer's text is taken as the server's refusal, and the
        // handler below deletes the reserved row.
        j.validaException(retorno);
        condutorResolvido(id, true);
        transacao.commit();
    } catch (...) {
        // Undone before the deletion, which must stand outside that transaction or it would be
        // undone with it. The rollback also brings back the "P" that the deletion requires.
        transacao.rollback();
        condutorResolvido(id, false);
        throw;
    }
    j.exibirLog(QStringLiteral("Condutor %1 incluído no MDFe %2.").arg(c.nome, numero), verde());
}

} // namespace edoc
