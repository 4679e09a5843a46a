// The operation buttons, their routing to the workers of the active tab's kind, the documents and observation
// dialogs, the progress log and the small services the workers share.
#include "edoc/api/document_server.h"
#include "edoc/api/impressao_certificado.h"
#include "edoc/api/impressao_documentos.h"
#include "edoc/api/manager_dialogs.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/erro_no_progresso.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/group_box.h"
#include "platform/ui/input_lock.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <QColor>
#include <QScopeGuard>
#include <functional>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using frame::aviso;

bool pergunta(const QString& text) { return ui::messageDlg(text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes; }

using frame::vermelho;
using frame::verde;

using frame::mensagemDe;

// A dialog of the application released however the scope ends.
template <class D>
auto liberar(D* dialogo)
{
    return qScopeGuard([dialogo] {
        if (dialogo)
            dialogo->form()->release();
    });
}

} // namespace

// While an operation runs the window takes no input (it paints, its timers run) and refuses to close;
// the operation buttons are enabled again when it ends, also after an error.
class TF_eDoc_Base::Operacao {
public:
    explicit Operacao(TF_eDoc_Base* w)
        : w_(w)
        , lock_(w)
    {
        ++w_->operacoes_;
    }
    ~Operacao()
    {
        --w_->operacoes_;
        w_->habilitarBotoes(true, true);
    }

private:
    TF_eDoc_Base* w_;
    ui::InputLock lock_;
};

// ---- the buttons

void TF_eDoc_Base::btnEnviaClick()
{
    if (FIs_NFCe) {
        aviso(QStringLiteral("Atenção! Operação não permitida. O envio de documento NFC-e deve ser feito pelo PDV!"));
        return;
    }
    Operacao operacao(this);
    validarDataFaturamento();
    habilitarBotoes(false, false);
    enviarFacade();
    if (TabSheetRomaneio_->tabVisible()) {
        EnviarEmailTransportadora(*selecionarNFe());
        enviarArquivoExpedicaoEmail(*selecionarNFe());
    }
}

void TF_eDoc_Base::btnResolveClick()
{
    if (FIs_NFCe) {
        aviso(QStringLiteral("Atenção! Operação não permitida. Resolver documento NFC-e deve ser feito pelo PDV!"));
        return;
    }
    Operacao operacao(this);
    validarDataFaturamento();
    habilitarBotoes(false, false);
    resolverFacade();
}

void TF_eDoc_Base::btnCancelaClick()
{
    Operacao operacao(this);
    validarDataFaturamento();
    cancelarFacade();
}

void TF_eDoc_Base::btnExportaClick()
{
    Operacao operacao(this);
    exportarXmlFacade();
}

void TF_eDoc_Base::btnReenviaClick()
{
    Operacao operacao(this);
    reenviarEmailFacade();
    if (TabSheetRomaneio_->tabVisible()) {
        EnviarEmailTransportadora(*selecionarNFe());
        enviarArquivoExpedicaoEmail(*selecionarNFe());
    }
}

void TF_eDoc_Base::btnInutilizaClick()
{
    Operacao operacao(this);
    RichProgresso_->clear();
    inutilizarFacade();
}

// ---- routing: the operation table's row of the active tab

std::unique_ptr<DocumentoGerenciado> TF_eDoc_Base::documentoDaAba()
{
    const std::vector<LinhaDocumento>& tabela = tabelaDocumentos();
    for (const LinhaDocumento& linha : tabela)
        if (linha.naAba(*this))
            return (estradaServidor() ? linha.servidor : linha.nativo)(*this);
    const LinhaDocumento& ultima = tabela.back();
    return (estradaServidor() ? ultima.servidor : ultima.nativo)(*this);
}

void TF_eDoc_Base::enviarFacade() { documentoDaAba()->enviar(); }

void TF_eDoc_Base::resolverFacade() { documentoDaAba()->resolver(); }

void TF_eDoc_Base::cancelarFacade() { documentoDaAba()->cancelar(); }

void TF_eDoc_Base::reenviarEmailFacade() { documentoDaAba()->reenviarEmail(); }

void TF_eDoc_Base::inutilizarFacade() { documentoDaAba()->inutilizar(); }

void TF_eDoc_Base::imprimirFacade()
{
    if (imported())
        documentoRecebido(QStringLiteral("Imprimir"));
    else
        documentoDaAba()->imprimir();
}

void TF_eDoc_Base::visualizarFacade()
{
    if (imported())
        documentoRecebido(QStringLiteral("Visualizar"));
    else
        documentoDaAba()->visualizar();
}

void TF_eDoc_Base::documentoRecebido(const QString& tipo)
{
    vTipo = tipo;
    try {
        imprimeDocumentoDFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(mensagemDe(e), vermelho());
    }
}

void TF_eDoc_Base::encerrarFacade() { documentoDaAba()->encerrar(); }

bool TF_eDoc_Base::executarRamoCancelamento(const RamoCancelamento& r)
{
    // The kind's check, its question, then the dialog (released however the cancellation ends), the log
    // cleared, the pending data reset and the cancellation; `aposDialogo` runs once the dialog went, also
    // before an error is handled; on an error the selection is ticked again (`restaurar`) and the log gets a
    // red empty line and the message.
    r.verificar();
    if (!pergunta(r.pergunta))
        return false;
    if (r.reabrirVendas)
        abrirParametrosVendas(codigoEmpresaAtiva());
    ui::Form* dialogo = criarDialogoCancelamento();
    dialogoCancelamento_ = dialogo;
    auto libera = qScopeGuard([this, dialogo] {
        dialogoCancelamento_ = nullptr;
        dialogo->release();
    });
    const auto fimDoDialogo = [&] {
        libera.dismiss();
        dialogoCancelamento_ = nullptr;
        dialogo->release();
        if (r.aposDialogo)
            r.aposDialogo();
    };
    RichProgresso_->clear();
    cancelamento().justificativa.clear();
    cancelamento().cancelamento_nota = false;
    habilitarBotoes(false, false);
    try {
        r.cancelar();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        fimDoDialogo();
        r.restaurar();
        exibirLog(QString(), vermelho());
        exibirLog(mensagemDe(e), vermelho());
        // the box that points at the red line comes once the line is there
        if (const auto* noProgresso = dynamic_cast<const edoc::ErroNoProgresso*>(&e))
            ui::messageDlg(noProgresso->caixa(), ui::mtError, ui::mbOK);
        return false;
    }
    fimDoDialogo();
    return true;
}

void TF_eDoc_Base::exportarXmlFacade()
{
    if (imported()) {
        documentoRecebido(QStringLiteral("Exportar"));
        return;
    }
    documentoDaAba()->exportarXml();
}

void TF_eDoc_Base::exportarSelecao(const std::function<void()>& verificar)
{
    try {
        verificar();
        if (!pergunta(QStringLiteral("Deseja realmente Exportar o XML?")))
            return;
        habilitarBotoes(false, false);
        const QString pasta = siSelecionaPasta.execute();
        if (pasta.isEmpty())
            return;
        RichProgresso_->clear();
        gerenciaExportacao(pasta);
        exibirLog(QString(), verde());
        exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, verde());
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral(" "), vermelho());
        exibirLog(mensagemDe(e), vermelho());
    }
}

void TF_eDoc_Base::reenviarSelecao(const QString& texto, const std::function<void()>& reenviar)
{
    if (!pergunta(texto))
        return;
    RichProgresso_->clear();
    habilitarBotoes(false, false);
    reenviar();
}

void TF_eDoc_Base::inutilizarNumeracao(int tipo)
{
    DialogoInutilizacao* dialogo = inutilizacaoEDocCreation().create(this);
    const auto libera = liberar(dialogo);
    dialogo->setarTipoInutilizacao(tipo);
    dialogo->form()->showModal();
}

// ---- documents

void TF_eDoc_Base::btnDocumentosClick() { documentoDaAba()->documentos(); }

void TF_eDoc_Base::imprimirDocumentosTransporte()
{
    Operacao operacao(this);
    habilitarBotoes(false, false);
    try {
        frame::LimpaClausulaIn(16);
        selecionarGrade(gradeCTeDaAba(), QStringLiteral("ID_CTE"), {}, 16);
    } catch (const std::exception&) {
        // the dialog then lists what it finds
    }
    {
        DialogoImpressaoDocumentos* dialogo = eDocImpressaoDocumentosCreation().create(this, &impressorViagem());
        F_eDocImpressaoDocumentos() = dialogo;
        const auto libera = qScopeGuard([dialogo] {
            F_eDocImpressaoDocumentos() = nullptr;
            dialogo->form()->release();
        });
        dialogo->form()->showModal();
    }
    geraNotaEntradaCartaFrete();
}

void TF_eDoc_Base::geraNotaEntradaCartaFrete()
{
    const auto gerar = [](const db::Field& id_cte) {
        db::Query q(QStringLiteral("Q_NotaEntradaCartaFrete"));
        q.setSql(QStringLiteral("CALL PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE(:ID_CTE)"));
        q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte.asFloat()));
        q.execSql();
    };
    Q_CartaFrete->close();
    Q_CartaFrete->open();
    for (Q_CartaFrete->first(); !Q_CartaFrete->eof(); Q_CartaFrete->next())
        gerar(Q_CartaFrete->fieldByName(QStringLiteral("ID_CTE")));
    Q_CartaFreteImpressa->close();
    Q_CartaFreteImpressa->open();
    for (Q_CartaFreteImpressa->first(); !Q_CartaFreteImpressa->eof(); Q_CartaFreteImpressa->next()) {
        const QVariant carta = Q_CartaFreteImpressa->fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).value();
        if (frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.NOTA_ENTRADA"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
                                   QStringLiteral("SEQUENCIAL_CARTA_FRETE"), QString(), carta)
                .isNull())
            gerar(Q_CartaFreteImpressa->fieldByName(QStringLiteral("ID_CTE")));
    }
}

// ---- observations

void TF_eDoc_Base::btnObservacoesRomaneioClick() { observacoes(); }

void TF_eDoc_Base::btnObservacoesCompraGadoClick() { observacoes(); }

void TF_eDoc_Base::observacoes()
{
    db::Query& selecao = *selecionarNFe();
    verificaSelecaoObservacoes(selecao);
    selecao.first();
    Q_Observacoes->close();
    Q_Observacoes->params().setValue(QStringLiteral("ID_NOTA_FISCAL"), selecao.fieldByName(QStringLiteral("id_nota_fiscal")).value());
    Q_Observacoes->params().setValue(QStringLiteral("ID_CTE"), QVariant());
    Q_Observacoes->params().setValue(QStringLiteral("ID_MDFE"), QVariant());
    Q_Observacoes->open();
    mostrarObservacao(selecao.fieldByName(QStringLiteral("situacao")).asString());
}

void TF_eDoc_Base::btnObservacoesViagemClick()
{
    db::Query& selecao = *selecionarCTe();
    verificaSelecaoObservacoesCTe(selecao);
    selecao.first();
    Q_Observacoes->close();
    Q_Observacoes->params().setValue(QStringLiteral("ID_NOTA_FISCAL"), QVariant());
    Q_Observacoes->params().setValue(QStringLiteral("ID_CTE"), selecao.fieldByName(QStringLiteral("id_cte")).value());
    Q_Observacoes->params().setValue(QStringLiteral("ID_MDFE"), QVariant());
    Q_Observacoes->open();
    // The memo stays editable.
    mostrarObservacao(QString());
}

void TF_eDoc_Base::mostrarObservacao(const QString& situacao)
{
    DialogoObservacao* dialogo = eDocObservacaoCreation().create(this);
    const auto libera = liberar(dialogo);
    dialogo->prc_set_situacaoDocumento(situacao);
    dialogo->prc_set_tipoObservacao(Q_Observacoes->isEmpty() ? QString()
                                                             : Q_Observacoes->fieldByName(QStringLiteral("tipo")).asString());
    dialogo->prc_set_database(Q_Observacoes->databaseName);
    dialogo->prc_set_dsObservacoes(DS_Observacoes);
    dialogo->prc_set_telaEdoc(this);
    dialogo->form()->showModal();
}

void TF_eDoc_Base::verificaSelecaoObservacoes(db::Query& query)
{
    int linhas = 0, naoDigitacao = 0, canceladas = 0;
    for (query.first(); !query.eof(); query.next()) {
        ++linhas;
        const QString situacao = query.fieldByName(QStringLiteral("Situacao")).asString();
        if (situacao != QLatin1String("D"))
            ++naoDigitacao;
        if (situacao == QLatin1String("C"))
            ++canceladas;
    }
    if (linhas == 0) {
        aviso(QStringLiteral("Selecione uma nota para prosseguir!"));
        ui::abort();
    }
    if (naoDigitacao > 0 && canceladas == 0) {
        aviso(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
        ui::abort();
    }
}

void TF_eDoc_Base::verificaSelecaoAutorizada(db::Query& query)
{
    QStringList recusadas;
    int linhas = 0;
    for (query.first(); !query.eof(); query.next()) {
        ++linhas;
        const QString situacao = query.fieldByName(QStringLiteral("SITUACAO")).asString();
        const bool digitacaoOuPendente = situacao == QLatin1String("D") || situacao == QLatin1String("P");
        if (situacao != QLatin1String("A")
            && (!digitacaoOuPendente || query.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1))
            recusadas << query.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    if (linhas == 0) {
        aviso(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        ui::abort();
    }
    if (!recusadas.isEmpty()) {
        aviso(QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) ") + recusadas.join(QLatin1Char(','))
              + QStringLiteral(" pois somente é permitido a impressão de Documentos de notas fiscais Autorizadas ou "
                               "Emitidas em Contingência! "));
        ui::abort();
    }
}

void TF_eDoc_Base::BtnCertificadosClick()
{
    db::Query& selecao = *selecionarNFe();
    verificaSelecaoAutorizada(selecao);
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ui::Form* dialogo = certificadoInspecaoCreation().create(this, notaCertificado(selecao));
        const auto libera = qScopeGuard([dialogo] { dialogo->release(); });
        dialogo->showModal();
    }
}

// ---- progress log and shared services

void TF_eDoc_Base::exibirLog(const QString& texto, const QColor& cor)
{
    const bool preto = cor == QColor(Qt::black);
    RichProgresso_->addLine(texto, cor, !preto);
    if (RichProgresso_->canFocus())
        RichProgresso_->setFocus();
    // Abroad an error line is also shown in a box (a success or a step is no error).
    if (!texto.isEmpty() && cor == vermelho()
        && frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        ui::messageDlg(QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                                      "retornado.\r")
                           + texto,
                       ui::mtWarning, ui::mbOK);
}

void TF_eDoc_Base::validaException(const QString& retorno) { edoc::validaException(retorno, delimitador); }

bool TF_eDoc_Base::validaExceptionSemRetornarExcecao(const QString& retorno)
{
    return edoc::validaExceptionSemRetornarExcecao(retorno);
}

void TF_eDoc_Base::Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs)
{
    // In autocommit the insert stands alone; inside the caller's transaction it is undone alone when it
    // fails and is committed with the caller's work, never before it.
    try {
        db::Database& database = db::Database::byName(QStringLiteral("Data_Base"));
        db::Savepoint savepoint(database.connection(), "registra_log_retorno", db::Savepoint::When::InTransaction);
        db::Query q(QStringLiteral("Q_RegistraLog"));
        q.setSql(manager_sql::registraLog());
        q.paramByName(QStringLiteral("form")).setAsString(form);
        q.paramByName(QStringLiteral("action")).setAsString(action);
        q.paramByName(QStringLiteral("obs")).setAsString(obs);
        q.execSql();
        savepoint.release();
    } catch (const db::DatabaseError&) {
        // the log never stops the caller
    }
}

void TF_eDoc_Base::dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime,
                                     int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota)
{
    DadosCancelamento& d = cancelamento();
    d.justificativa = justificativa;
    d.motivo = motivo;
    d.reimprime = reimprime;
    d.id_recepcao_produto = id_recepcao_produto;
    d.sequencial_pedido_destino = sequencial_pedido_destino;
    d.cancelamento_nota = cancelamento_nota;
}

void TF_eDoc_Base::informarCancelamento(ui::Component* sender)
{
    auto* dialogo = dynamic_cast<DialogoCancelamentoNFe*>(sender);
    if (!dialogo)
        return;
    dadosCancelamento(dialogo->justificativa(), dialogo->vMotivoCancelamento(), dialogo->vReimprime(),
                      dialogo->vRecepcaoFisica(), dialogo->vPedidoDestino(), dialogo->vCancelar());
}

frame::TRetornoManager TF_eDoc_Base::validaRetornoCancelamento(const frame::TRetornoManager& retorno, double,
                                                               const QString&)
{
    cancelamento().ultimaMensagem = retorno.descricaoSituacao;
    return {};
}

// ---- the warning of a worker not built yet (the kinds' rooms hold their stubs)

void TF_eDoc_Base::operacaoIndisponivel(ui::Button* botao, const QString& tipo)
{
    aviso(QStringLiteral("Operação ainda não disponível: %1 (%2).").arg(botao->caption(), tipo));
    ui::abort();
}

void TF_eDoc_Base::visualizarDocumentoDFe() { operacaoIndisponivel(btnPreview, QStringLiteral("DFe")); }

} // namespace edoc
