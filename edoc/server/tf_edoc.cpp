/*
 * Adapts the shared manager form to a document server: most overrides run the base's step and add
 * the server's part before or after it. Showing the window loads the printing preferences, and the
 * first load triggers the reading of the server's mode. Choosing a document kind loads its modes
 * and, for CTe and MDFe, its status. Sending, resolving and cancelling first pass a guard that
 * stops them while FSemControle is set. A file-level pointer lets the trip-monitoring window log
 * into the last manager made.
 */
#include "edoc/server/tf_edoc.h"
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/sys/finally.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/memo_alignment.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/tab_sheet.h"

namespace edoc {

namespace {
// The server manager the trip-monitoring window writes into (the last one made).
TF_eDoc* gerenciadorAtual = nullptr;
} // namespace

TF_eDoc::TF_eDoc(ui::Form* owner)
    : TF_eDoc_Base(owner, QStringLiteral("F_eDoc"))
{
    GroupBoxEdoc->newRow();
    LBLSituacao = new ui::Label(GroupBoxEdoc, QStringLiteral("LBLSituacao"));
    Label16 = new ui::Label(GroupBoxEdoc, QStringLiteral("Label16"), QStringLiteral("Impressão"));
    CheckUtilizaImpressaoEdoc =
        new ui::CheckBox(GroupBoxEdoc, QStringLiteral("CheckUtilizaImpressaoEdoc"), QStringLiteral("Utilizar Gerenciador eDoc"));
    ComboBoxImpressoras = new ui::ComboBox(GroupBoxEdoc, QStringLiteral("ComboBoxImpressoras"));
    ComboBoxImpressoras->setStyle(ui::ComboStyle::DropDownList);
    // Index 0 is this fixed entry; impressoraEdocNFe() tests for it by position, so it has to stay
    // first.
    ComboBoxImpressoras->setItems({QStringLiteral("Impressora Padrão eDoc")});
    ComboBoxImpressoras->setWidth(220);
    // The handler set here calls the base's tab change itself, so assigning it does not lose that
    // step.
    PageControl1->onChange = [this] { PageControl1ChangeServidor(); };
    // The trip-monitoring window writes its progress here while this window shows.
    gerenciadorAtual = this;
    // Captures nothing and looks the pointer up at each call. The false result tells the caller
    // that no visible window took the text.
    logGerenciadorServidor() = [](const QString& texto, const QColor& cor) {
        if (!gerenciadorAtual || !gerenciadorAtual->isVisible())
            return false;
        gerenciadorAtual->exibirLog(texto, cor);
        return true;
    };
}

TF_eDoc::~TF_eDoc()
{
    // Compared first because a newer window may have taken over; destroying the older one must not
    // cut the newer one's log.
    if (gerenciadorAtual == this) {
        gerenciadorAtual = nullptr;
        logGerenciadorServidor() = {};
    }
}

// ---- showing, closing

QString TF_eDoc::impressoraEdocNFe() const
{
    return impressoraEdoc(Q_UsuarioPreferencias, true, ComboBoxImpressoras->itemIndex() == 0);
}

void TF_eDoc::FormShow()
{
    // The server's mode is read right after the first load of the printing preferences.
    primeiraCargaPreferencias_ = true;
    // Clears the flag even when the base's show throws, so a later reload of the preferences is
    // not taken for the first.
    const auto fim = sys::finally([this] { primeiraCargaPreferencias_ = false; });
    TF_eDoc_Base::FormShow();
}

void TF_eDoc::carregarPreferenciasImpressao()
{
    TF_eDoc_Base::carregarPreferenciasImpressao();
    if (primeiraCargaPreferencias_) {
        // Lowered before the query, so a reload of the preferences in the course of it does not
        // ask the server again. The mode is thus read at most once per show.
        primeiraCargaPreferencias_ = false;
        consultarModoAtual();
    }
}

void TF_eDoc::FormClose(ui::CloseAction& Action)
{
    TF_eDoc_Base::FormClose(Action);
    // Set after the base has run, so this value is the one that stands. A hidden window keeps its
    // log registration, which is why the log hook also tests visibility.
    Action = ui::CloseAction::Hide;
}

void TF_eDoc::fncSetEmitenteCTe(double) { }

void TF_eDoc::gerenciarRomaneio()
{
    // Every query of the window is closed however the entry ends (list 14 is the base's).
    const auto fecha = sys::finally([this] { frame::FechaConsultas(this); });
    TF_eDoc_Base::gerenciarRomaneio();
}

void TF_eDoc::PageControl1ChangeServidor()
{
    // The base's change runs first, then the button is placed. Tabs not named here keep whatever
    // position it already has.
    PageControl1Change();
    ui::TabSheet* aba = abaAtiva();
    if (aba == TabSheetViagem || aba == TabSheetRomaneio_)
        ui::setLeftOf(btnImprime, 274);
    else if (aba == TabSheetMDFe)
        ui::setLeftOf(btnImprime, 351);
}

// ---- the connection

void TF_eDoc::carregarParametros(const QVariant& cnpj)
{
    // The base loads the parameters before the connection is set up for the same account.
    TF_eDoc_Base::carregarParametros(cnpj);
    configurarConexaoManager(cnpj);
}

void TF_eDoc::configurarConexaoManager(const QVariant& cnpj)
{
    // A refusal is shown in its box and keeps what an earlier set-up gave.
    conexao_.configurarConexaoManager(codigoEmpresaAtiva().toDouble(), cnpj, caption());
    delimitador = conexao_.delimitador();
}


void TF_eDoc::configurarTipo(TipoDocumento tipo, bool entrada)
{
    // No consumer-note component here: a model-65 note is handled as any note.
    FIs_NFCe = false;
    // An NFe only loads its modes, and only on a tab change; CTe and MDFe load theirs in both
    // cases and then ask for the status.
    switch (tipo) {
    case TipoDocumento::CTe:
        carregarModosCTe();
        consultarStatusDoTipo(entrada, &TF_eDoc::atualizarStatusCTe);
        break;
    case TipoDocumento::NFe:
        if (!entrada)
            carregarModosNFe();
        break;
    case TipoDocumento::MDFe:
        carregarModosMDFeServidor();
        consultarStatusDoTipo(entrada, &TF_eDoc::atualizarStatusMDFe);
        break;
    case TipoDocumento::NFCe: break;
    }
}

void TF_eDoc::consultarStatusDoTipo(bool entrada, void (TF_eDoc::*atualizar)())
{
    if (entrada) {
        // The environment and status labels read once the window shows; not against a server found down.
        consultarStatusDepoisDeMostrar([this, atualizar] {
            // Tested when the postponed call runs, not when it is queued, because the mode query
            // made during the show may set FSemControle in between.
            if (!FSemControle)
                (this->*atualizar)();
        });
        return;
    }
    // On a tab change a failed status query ends as a red log line, so the change itself goes
    // through.
    try {
        (this->*atualizar)();
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

// ---- guards and routes

void TF_eDoc::guardaSemControle(const QString& operacao)
{
    if (!FSemControle)
        return;
    ui::messageDlg(QStringLiteral("Atenção! \"Não poder ser efetuado o %1\"! Processo sem Controle.").arg(operacao),
                   ui::mtWarning, ui::mbOK);
    // The callers go straight on to the base's step, so the guard works only because this call
    // does not return normally.
    ui::abort();
}

void TF_eDoc::enviarFacade()
{
    guardaSemControle(QStringLiteral("Envio do Documento Fiscal"));
    TF_eDoc_Base::enviarFacade();
}

void TF_eDoc::resolverFacade()
{
    guardaSemControle(QStringLiteral("Evento de Resolver"));
    TF_eDoc_Base::resolverFacade();
}

void TF_eDoc::cancelarFacade()
{
    guardaSemControle(QStringLiteral("Cancelamento do Documento Fiscal"));
    TF_eDoc_Base::cancelarFacade();
}

ui::Form* TF_eDoc::criarDialogoCancelamento() { return ui::createForm<TF_eDocCancelamento>(this); }

frame::TRetornoManager TF_eDoc::consultarDocumentoManager(const QString& chave, double id_documento)
{
    // Goes through the active tab's document, so the key must be of that tab's kind.
    return documentoDaAba()->consultarNoServidor(chave, id_documento);
}

// ---- ServerManager

void TF_eDoc::dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime,
                                int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota)
{
    TF_eDoc_Base::dadosCancelamento(justificativa, motivo, reimprime, id_recepcao_produto, sequencial_pedido_destino,
                                    cancelamento_nota);
}

TF_eDoc_Base::DadosCancelamento& TF_eDoc::cancelamento()
{
    // One set for every server manager, apart from the native one's.
    static DadosCancelamento dados;
    // Being static, the set outlives each window, and values left by one manager are seen by the
    // next.
    return dados;
}

// Hands out the base's own query by reference, as Q_ItemNota() does, so what a caller does to it
// shows in this window too.
db::Query& TF_eDoc::Q_NotaFiscal() { return notaFiscalPreImpressa(); }

db::Query& TF_eDoc::Q_ItemNota() { return itensNotaPreImpressa(); }

void TF_eDoc::imprimeCartaFrete(bool p_imprimir) { imprimirCartasFrete(p_imprimir); }

void TF_eDoc::previewAbastecimentoViagem(bool p_imprimir) { imprimirAbastecimentoViagem(p_imprimir); }

// ---- the communication failure

void TF_eDoc::mostrarFalhaComunicacao(const QString& mensagem)
{
    // Font and alignment are set on each call, so the message looks the same whatever the memo
    // showed before.
    MemoMensagemFalhaComunicacao->setFontSize(8);
    MemoMensagemFalhaComunicacao->setFontBold(false);
    ui::setMemoAlignment(MemoMensagemFalhaComunicacao, ui::TextAlign::Left);
    MemoMensagemFalhaComunicacao->setLines(
        {QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [") + mensagem
         + QLatin1Char(']')});
    // The panel takes the place of the progress and eDoc boxes; this method does not bring them
    // back.
    pnlStatusComunicacaoManager->setVisible(true);
    GroupBoxProgresso->setVisible(false);
    GroupBoxEdoc->setVisible(false);
}

} // namespace edoc
