#pragma once
// The form both electronic-document managers share: its tabs, lists, grids, buttons, parameter queries,
// entry points and the common steps. TF_eDoc_Nativo (fiscal components) and TF_eDoc (document server)
// derive from it and supply the steps each words its own way.
#include "edoc/api/gerenciador_boletos.h"
#include "edoc/api/implements_edoc.h"
#include "edoc/conexao/conexao_manager.h"
#include "edoc/kinds/nfce/status_nfce.h"
#include "frame/bases/tf_single_form5.h"
#include "frame/routines/retorno_manager.h"
#include "platform/report/document.h"
#include "platform/ui/combo_item_drawing.h"
#include <QDateTime>
#include <QVariant>
#include <QImage>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class QColor;

namespace db {
class DataSource;
class Dataset;
class Query;
} // namespace db

namespace ui {
class Button;
class ComboBox;
class DBText;
class GridView;
class GroupBox;
class Label;
class Memo;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class RichLog;
class SpeedButton;
class TabSheet;
class Timer;
} // namespace ui

namespace fiscal {
struct PrintSettings;
} // namespace fiscal
namespace report {
class Report;
} // namespace report

namespace edoc {

class DocumentoGerenciado;
struct CartaFrete;
class ImpressorViagem;
struct MarcaConferencia;
struct TXMLAverbacao;
struct TCTe;
struct EventoCancelamentoCTe;
enum class CorLog;
using EscreveLog = std::function<void(const QString& linha, CorLog cor)>;

// The kinds whose emission modes and service status a manager sets up.
enum class TipoDocumento { NFe, CTe, MDFe, NFCe };
enum class TOperacaoBoleto;

// The emission form of the mode list's selection, which the send operations read.
struct TFormaEmissao {
    short codigo = 1;
    QString descricao;
    QString MotivoContingencia;
};

// The folder chooser of the XML export: an edit box, rooted at the drives.
struct SelecionaPasta {
    QString caption;
    bool editBox = true;
    QString root = QStringLiteral("drives");
    // The chosen folder; empty when the user gives up.
    QString execute() const;
};

// The save dialog of the imported notes' XML.
struct SalvarArquivo {
    QString caption;
    QString filter;
    QString fileName;
    // The chosen path; empty when the user gives up.
    QString execute() const;
};

class TF_eDoc_Base : public frame::TF_Single_Form5, public IImplementsEdoc, public GerenciadorBoletos {
public:
    explicit TF_eDoc_Base(ui::Form* owner, const QString& name);
    ~TF_eDoc_Base() override;

    // --- IImplementsEdoc, in slot order ---
    void parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento,
                                          int pCodigoEmpresa) override;
    void gerenciarRomaneio() override;
    void gerenciarCTe() override;
    void gerenciarMDFe() override;
    void gerenciarViagem() override;
    void gerenciarNFSe(int id_nota_fiscal) override;
    void gerenciarOrdemCompra(int id_ordem_compra) override;
    TNFe gerenciarNFe(int id_nota_fiscal) override;
    void fncSetIdentificador(const QString& pIdentificador) override;
    void fncSetEmitenteCTe(double pEmitente) override;
    // The selected notes of the active tab into selection list 1 (list 10 the service note's title),
    // then Q_NFeSelecionada reopened.
    db::Query* selecionarNFe() override;
    // The ticked CTe of the CTe tab (else of the Viagem tab) into list 1, then Q_CTeSelecionado reopened.
    db::Query* selecionarCTe() override;

    void parametroControleCTe(double vEmitente_CTe);

    // --- the window ---
    ui::Panel* pnlVerificaCertificado;
    ui::Label* lblInfoCertificado;
    ui::Panel* pnlAlerta;
    ui::Panel* pnlDocumentosPendentes;
    ui::Label* lblTextoDocumentosPendentes;
    ui::SpeedButton* btnContingencia;

    ui::PageControl* PageControl1;
    ui::TabSheet* TabSheetNFe;
    ui::TabSheet* TabSheetCTe;
    ui::TabSheet* TabSheetNFSe;
    ui::TabSheet* TabSheetRomaneio_; // "TabSheetRomaneio" (the managers' contracts hand it on by that name)
    ui::TabSheet* TabSheetOrdemCompra;
    ui::TabSheet* TabSheetViagem;
    ui::TabSheet* TabSheetMDFe;
    ui::TabSheet* TabSheetDFe;

    ui::Panel* Panel4;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::SpeedButton* btnExportaRomaneioExcel;

    ui::Panel* Panel1;
    ui::Label* lblOperacoes;
    ui::Label* LblDanfeDacte;
    ui::Label* lblExtras;
    ui::Button* btnEnvia;
    ui::Button* btnResolve;
    ui::Button* btnCancela;
    ui::Button* btnImprime;
    ui::Button* btnPreview;
    ui::Button* btnReenvia;
    ui::Button* btnExporta;
    ui::Button* btnInutiliza;
    ui::Button* btnDocumentos;
    ui::Button* BtnCertificados;
    ui::Button* btnComprovante;
    ui::Button* btnEncerra;
    ui::Button* BtnMonitoramento;
    ui::Button* btnTermoCompromisso;

    ui::Panel* pnlGerenciador;
    ui::Panel* pnlStatusComunicacaoManager;
    ui::Memo* MemoMensagemFalhaComunicacao;
    ui::GroupBox* GroupBoxProgresso;
    ui::RichLog* RichProgresso_; // "RichProgresso"
    ui::GroupBox* GroupBoxEdoc;
    ui::Label* lblAmbienteTitulo;
    ui::Label* lblAmbiente;
    ui::Label* lblModo;
    ui::ComboBox* comboModo;
    ui::Label* lblSituacaoSefaz;
    ui::Label* lblSefaz;
    ui::Label* lblSituacaoScan;
    ui::Label* lblScan;
    ui::Button* btnAtualizaStatus;
    ui::GroupBox* GroupBoxMotivoContingencia;
    ui::ComboBox* ComboBoxMotivoContingencia;

    ui::Panel* Pnl_Impressao;
    ui::Label* lblOperacoesPy;
    ui::Label* lblCancelamentoPy;
    ui::Label* lblExtrasPy;
    ui::Label* lblInfoDataCertificado;
    ui::Button* btnImprimeNota;
    ui::Button* BtnCancelaIntegral;
    ui::Button* BtnCancelaFormulario;
    ui::Button* btnComprovantePy;
    ui::Button* btnDocumentosPy;

    // --- the grids and their buttons ---
    ui::GridView* cxGridDBTCTeAvulso;
    ui::Button* btnAverbarSeguroManual;
    ui::GridView* cxGridNFSeDBTb;
    ui::GridView* DBTVRomaneio;
    ui::Button* btnObservacoesRomaneio;
    ui::Button* btnDesfazer;
    ui::GridView* DBTVOrdemCompra;
    ui::Button* btnObservacoesCompraGado;
    ui::GridView* cxGridDBTViagem;
    ui::Button* btnDesfazerFaturamentoCTe;
    ui::Button* btnObservacoesViagem;
    ui::Button* btnAverbarSeguro;
    ui::GridView* cxGridDBTVMDFe;
    ui::Button* btnObservacaoMDFe;
    ui::Button* btnInserirCondutor;

    // --- the NFe and DFe tabs' fields ---
    ui::DBText* DBText4;          // the NFe's access key
    ui::DBText* DBTextChaveDFe;   // the imported note's access key
    ui::GroupBox* GroupCancelamento;

    // --- non-visual ---
    ui::Timer* TimerAtualizaStatus;
    ui::Timer* TimerStandBy;
    // Fires once after the window shows: the entry's status query, which may wait on the authority.
    ui::Timer* TimerStatusEntrada;
    ui::PopupMenu* ppChaveAcesso;
    ui::MenuItem* CopiarChaveAcesso1;
    SelecionaPasta siSelecionaPasta;
    SalvarArquivo SalvarXMLDFe;

    // --- lists and parameter queries ---
    db::Query* Q_NFe;
    db::DataSource* DS_NFE;
    db::Query* Q_Cte;
    db::DataSource* DS_CTe;
    db::Query* Q_NFSe;
    db::DataSource* DS_NFSe;
    db::Query* Q_Romaneio;
    db::DataSource* DS_Romaneio;
    db::Query* Q_OrdemCompra;
    db::DataSource* DS_Ordemcompra;
    db::Query* Q_Viagem;
    db::DataSource* DS_Viagem;
    db::Query* Q_MDFe;
    db::DataSource* DS_MDFe;
    db::Query* Q_NotasDestinadas;
    db::DataSource* DS_NotasDestinadas;
    db::Query* Q_Parametros;
    db::Query* Q_ParametrosVendas_;
    // The slip data of an invoicing (the slip window's text, sqlBoletosFaturamentoSlot) and what gathers it.
    db::Query* Q_ParametrosPlugBoleto;
    db::Query* Q_Documentos_Financeiros; // the output notes of the NFe of list 7
    db::Query* Q_NotasPlugBoleto;        // the authorised notes of the selection (list 13)
    db::Query* Q_NotaSaidaPlugBoleto;    // the titles of the current NFe's output note
    db::Query* Q_Obs_Bancos;
    db::Query* Q_SolicitaPlugBoleto;     // the titles of list 12
    // The user's printing preferences (utiliza_impressao_edoc, impressora), opened by abreUsuarioPreferencias.
    db::Query* Q_UsuarioPreferencias;
    // The selections of an operation (list 1).
    db::Query* Q_NFeSelecionada_;
    db::Query* Q_CTeSelecionado;
    // The MDFe selection; its statement comes with the MDFe transmission.
    db::Query* Q_MDFeSelecionado;
    // The links of a shipment, a trip and their MDFe.
    db::Query* Q_VerificaFat_NFe_CTe;
    db::Query* Q_ViagemCteNfe;
    db::Query* Q_VerificaFatVia_MDFe;
    db::Query* Q_MDFeRomaneioViagem;
    db::Query* Q_Observacoes;
    db::DataSource* DS_Observacoes;
    // The freight letters of the selected CTe (list 1) in print list 6 (not yet printed) and 5 (printed).
    db::Query* Q_CartaFrete;
    db::Query* Q_CartaFreteImpressa;
    db::Query* Q_CtePendenteAverbacaoSeguro;
    db::Query* Q_insereAverbacao;
    db::Query* Q_ExcluiAverbacao;

    // --- window state ---
    QString vIdentificador;
    QString vTipo;
    double FEmitente_CTe = 0;
    int vParametroDataFaturamento = 0;
    QString vDataFaturamento;
    int vCodigoEmpresa = 0;
    bool FIs_NFCe = false;
    bool FSemControle = false;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    int v_id_viagem_romaneio = 0;
    int v_sequencial_romaneio_viagem = 0;
    int v_sequencial_romaneio_selecionado = 0;
    int v_sequencial_viagem_selecionada = 0;
    int V_QtdeReentradaSelecionado = 0;
    QString FSQLPlugBoleto;
    bool vPermiteContigenciaFSDA = false;

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    // Clears the progress log; how the window goes is the descendant's (the native one is freed).
    virtual void FormClose(ui::CloseAction& Action);
    void PageControl1Change();
    void configurarAbaAtiva();
    void Q_NFeAfterOpen(db::Dataset& DataSet); // Q_NFe and Q_OrdemCompra
    void Q_CteAfterOpen(db::Dataset& DataSet);
    void Q_RomaneioAfterOpen(db::Dataset& DataSet);
    void CopiarChaveAcesso1Click();
    // A click on an access-key label: the menu at the mouse, copying the key that label shows.
    void DBText4Click(ui::DBText* label);
    // A tick of the CTe or Viagem list (posted at once): list 1 from that grid, the buttons by the
    // species of the last selected CTe.
    void cxGridDBTCTeAvulsoSELPropertiesEditValueChanged();
    void cxGridDBTViagemSelPropertiesEditValueChanged();
    void Q_RomaneioAfterScroll(db::Dataset& DataSet);
    void Q_ViagemAfterScroll(db::Dataset& DataSet);

    // --- bulk ticks (by the active tab) ---
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // Reopen the list and set SEL of every row the grid shows; the shipment list asks above 50 rows.
    void marcarOrdemCompra(int valor);
    void marcarCTe(int valor);
    void marcarRomaneio(int valor);
    void marcarViagem(int valor);
    // Toggle SEL of every row the grid shows, the list kept.
    void inverterOrdemCompra();
    void inverterCTe();
    void inverterRomaneio();
    void inverterViagem();
    // The MDFe list's.
    virtual void marcarMDFe(int valor);
    virtual void inverterMDFe();

    // --- selection ---
    void selecionarNotasRomaneio();
    void selecionarNotasOrdemCompra();
    void selecionarCTeAvulso();
    void selecionarCTeViagem();
    // The ticked MDFe of their grid into list 1, Q_MDFeSelecionado reopened; the service-note selection comes
    // with its worker (the query unopened until then).
    virtual db::Query* selecionarMDFe();
    virtual db::Query* selecionarNFSe();
    // Enabled of the operation buttons; extras enables the five extra buttons afterwards.
    void habilitarBotoes(bool habilitar, bool extras);
    bool abaCTeAtiva() const;
    bool abaNFSeAtiva() const;
    bool abaMDFeAtiva() const;
    // The notes', shipments' and purchase orders' tabs (the notes' ticks).
    bool abaDeNotas() const;
    // The CTe grid the user sees: the trip tab's own, else the CTe tab's.
    ui::GridView* gradeCTeDaAba() const;

    // --- operations ---
    void btnEnviaClick();
    void btnResolveClick();
    void btnCancelaClick();
    void btnExportaClick();
    void btnReenviaClick();
    void btnInutilizaClick();
    virtual void enviarFacade();
    virtual void resolverFacade();
    virtual void cancelarFacade();
    virtual void exportarXmlFacade();
    virtual void reenviarEmailFacade();
    virtual void inutilizarFacade();
    void imprimirFacade();
    void visualizarFacade();
    void encerrarFacade();
    // What the print routine draws of a selection: one document of every row it can print, and the numbers of
    // the rows it cannot (not authorised, cancelled or denied; or without their stored file).
    struct DocumentosImpressos {
        report::Document documento;
        QStringList naoAutorizados;
        QStringList semArquivo;
        QStringList semTarja; // cancelled notes drawn only stamped, whose row does not ask for the stamp
        QStringList comFalha; // drawing failed (its cause a red line in the log)
    };
    // "Imprime" / "Preview" of the fiscal documents this window draws itself (DACTE, DANFE): the selection
    // drawn, then shown in the report viewer or sent to the printer the print dialog gives (offered first:
    // impressoraDocumentosFiscais), with the closing messages; an empty selection warns, nothing drawn says
    // why. Failures go to the log in red.
    void imprimirDocumentosFiscais(bool visualizar, const std::function<db::Query*()>& selecionar,
                                   const std::function<DocumentosImpressos(db::Query&)>& desenhar);
    // The DACTE of each selected CTe, from its stored arquivo_cte (kinds/cte): printed when authorised or
    // cancelled or in contingency, previewed when authorised, cancelled or in FS-DA; the preview's others go
    // to list 5 (list 25 when issued by hand) and their conference copies (receipts) are shown after it.
    void imprimirDACTEs(bool visualizar);
    // The conference stage after a preview: the copies shown with the action buttons off, enabled again after
    // them; a failure goes to the log in red.
    void etapaConferencia(const std::function<void()>& mostrar);
    // One document of a print loop drawn and joined to d; a failure is a red line in the log ("<o que> não
    // gerado: <cause>"), its number joins d.comFalha and the loop goes on with the next one.
    void documentoOuFalha(DocumentosImpressos& d, const QString& numero, const QString& oQue,
                          const std::function<report::Document()>& desenhar);
    // The DACTE's print settings (its logo): the CTe component's, set up from cteConfig.ini and the company's
    // parameters; the native window has that component already.
    virtual fiscal::PrintSettings configuracaoDACTE();
    // The printer the print dialog offers first; empty: the default.
    virtual QString impressoraDocumentosFiscais() const { return {}; }
    // Pre-printed invoices (a company without NFe; kinds/nfe/notas_pre_impressas.cpp). "Imprime": the checks, the
    // paper form, the first number confirmed, then each note on its category's stored layout, printed and
    // marked "A" in its own commit; a failure stops at that note with its number and cause in red; the list
    // is reopened and re-ticked however it ends.
    void btnImprimeNotaClick();
    void imprimeNotasPreImpressas(db::Query& notas);
    bool validaImpressaoNotas(db::Query& notas);
    void AtribuiPropriedadesImpressora();
    // CurrentReport from the layout row of ppQ_Reports, on the user's preferred printer when one is set.
    void CriaNovoReport();
    void criaPipelinesNotaFiscal(qint64 id_nota_fiscal);
    void removePipelinesNotaFiscal();
    // "D" to "A" for the note, its own commit; false when another station had moved it from "D" first.
    bool marcaNotaImpressa(qint64 id_nota_fiscal);
    // The words of a failure to mark a note printed (the server window puts its own before the cause).
    virtual QString falhaMarcaNotaImpressa(const QString& causa) const { return causa; }
    // "Integral" (0) / "Formulário" (1): the ticked notes cancelled through the cancellation dialog.
    void BtnCancelaIntegralClick() { cancelarImpressao(0); }
    void BtnCancelaFormularioClick() { cancelarImpressao(1); }
    void cancelarImpressao(int pImprime);
    // "Integral", "Formulário" (on the shipment page only), "Documentos" and "Comprovante" (these two always
    // when habilitarCasoException).
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
    db::Query& notaFiscalPreImpressa();
    db::Query& itensNotaPreImpressa();
    std::unique_ptr<report::Report> CurrentReport;
    // The printer CurrentReport prints on (empty: the system's default).
    QString impressoraNotaPreImpressa;
private:
    std::unique_ptr<db::Query> Q_NotaFiscal_, Q_ItemNota_, ppQ_Reports_;
    // The note's data sources, under the names the layouts give them; dropped before the next note's.
    std::vector<std::unique_ptr<db::DataSource>> pipelinesNotaFiscal_;
public:
    // The operation table's document of the active tab on this window's road (documento_gerenciado.h).
    std::unique_ptr<DocumentoGerenciado> documentoDaAba();
    // The document server's window answers true: its row cells are the server's.
    virtual bool estradaServidor() const { return false; }

    // --- the pieces the kinds' cells share ---
    // The warning that an operation is not available yet for a kind, then the silent abort.
    [[noreturn]] static void operacaoIndisponivel(ui::Button* botao, const QString& tipo);
    // Raised by the contract operations not built yet.
    [[noreturn]] static void indisponivel(const QString& operacao);
    // One kind's cancellation: its check, its question, the dialog, the log cleared, the pending data reset and
    // the cancellation; aposDialogo once the dialog went; on an error restaurar, a red empty line and the
    // message (false). True when the cancellation ran to its end.
    struct RamoCancelamento {
        QString pergunta;
        bool reabrirVendas = false;
        std::function<void()> verificar, cancelar, aposDialogo, restaurar;
    };
    bool executarRamoCancelamento(const RamoCancelamento& ramo);
    // The XML export of the active selection after the kind's check: the question, the folder, the files
    // (gerenciaExportacao) and the green lines; an error is a blank red line and the message.
    void exportarSelecao(const std::function<void()>& verificar);
    // A resend of the e-mails once the question is answered Yes: the log cleared, the buttons off.
    void reenviarSelecao(const QString& pergunta, const std::function<void()>& reenviar);
    // The number-voiding dialog of the notes (tipo 0) or the service notes (1), shown and released.
    void inutilizarNumeracao(int tipo);
    void observacoes();
    // The MDFe tab's "Observações" (edoc/kinds/mdfe).
    void btnObservacaoMDFeClick();
    // The MDFe tab's "Inserir Condutor": a further driver through the document server (edoc/kinds/mdfe).
    void btnInserirCondutorClick();
    void btnObservacoesRomaneioClick();
    void btnObservacoesCompraGadoClick();
    void btnObservacoesViagemClick();
    void verificaSelecaoObservacoes(db::Query& query);
    // Refuses (warning, silent abort) an empty selection or one with a note neither authorised nor issued in
    // contingency.
    void verificaSelecaoAutorizada(db::Query& query);
    // "Certificados": the certificate and transit-guide dialog for each selected note.
    void BtnCertificadosClick();
    void verificaSelecaoObservacoesCTe(db::Query& query);
    // Whether an operation runs (the window then takes no input and refuses to close).
    bool emOperacao() const { return operacoes_ > 0; }

    // --- documents ---
    // "Documentos" (btnDocumentos, btnDocumentosPy): on the CTe, trip and MDFe tabs the CTe ticked in the
    // CTe grid into list 16, the transport-document printing dialog (owned by this window, in its global
    // while shown, released however it ends), then the freight letters' entry notes.
    void btnDocumentosClick();
    // The CTe, trip and MDFe tabs' cell of it.
    void imprimirDocumentosTransporte();
    // The notes' tabs' cell (edoc/kinds/nfe/documentos_notas.cpp): with the default account's remittance
    // service only its inclusion; otherwise, the selection accepted first, the duplicates (standard or the
    // customer routine IMPRIME_DUPLICATA names), the bank slips, the return voucher, the pending stubs and
    // the pallet voucher, each previewed; lists 7, 8 and 9 emptied before and after.
    void imprimirDocumentosNotas();
    // The duplicate SQL for the first row of Q_Documentos_Financeiros (kept in sql_impressao_duplicata).
    QString escolheSqlDuplicata(db::Dataset& documentos);
    // No open receivable title linked to the exit notes of list 9.
    bool titulosBaixados();
    QString sql_impressao_duplicata;
    // "Termo Compromisso" (shipment tab): the commitment-term template of the sales parameters printed without
    // the template window for the shipments of the ticked notes (one "SEQUENCIAL_ROMANEIO" parameter, the
    // numbers one per line); without a template the warning and a silent abort.
    void btnTermoCompromissoClick();
    // "Exportar para Excel" (shipment tab): the shipments grid to a spreadsheet when it has rows.
    void btnExportaRomaneioExcelClick();
    // The entry notes of the freight letters of Q_CartaFrete, and of those of Q_CartaFreteImpressa that
    // have none yet.
    virtual void geraNotaEntradaCartaFrete();
    // The freight letters of the selected CTe (the manager's imprimeCartaFrete): the not-authorised ones
    // announced and skipped, the first prints recorded (one emission row each, committed with the print or
    // preview, undone when it fails), then the reprint of those already printed.
    void imprimirCartasFrete(bool p_imprimir);
    // One emission row of a letter, its row locked; a first print (reimpressao false) of a letter another
    // station has printed meanwhile is refused.
    void registraEmissaoCartaFrete(double sequencial_carta_frete, const QString& numero, bool reimpressao);
    // Users of parametros_usuario_2via are asked ("Modo Rascunho." ticked: drafts; unticked: valid, recorded);
    // the others get drafts without asking.
    void reimprimeCartaFrete(bool p_imprimir);
    void imprimeRelatorioCartaFrete(const std::vector<CartaFrete>& cartas, bool semValor, bool p_imprimir);
    // The company logo of one of the window's reports (named by its layout), asked once per window life when
    // the report first prints; a failure leaves that report without it for good.
    QImage logotipoRelatorio(const QString& relatorio);
    // A report of the window to the printer of the fiscal documents, no dialog (through the print command);
    // or the report viewer.
    void saidaRelatorio(const report::Document& documento, bool p_imprimir);

    // --- the window's own reports (edoc/printing/relatorios_gerenciador.h) ---
    // The fuel orders of the trips of the selected CTe (list 5, a failing selection ignored): printed or
    // previewed with the buttons disabled meanwhile; none: "Não foi Encontrado Dados para a Impressão!".
    void imprimirAbastecimentoViagem(bool p_imprimir);
    // Each prints or previews its report and answers whether it had rows: the conference copies of list 5
    // (the receipt of the CTe issued by hand over list 25), the pending stubs of list 14's clients, a note's
    // return and pallet vouchers. The DACTE's running page counter starts again at 0 with each call.
    bool imprimeDanfeConferencia(const MarcaConferencia& marca, bool p_imprimir);
    bool imprimeNFSeConferencia(bool p_imprimir);
    bool imprimeDacteConferencia(bool manual, bool p_imprimir);
    bool imprimeCanhotosPendentes(bool p_imprimir);
    bool imprimeVoucher(double id_nota_fiscal, bool p_imprimir);
    bool imprimeValePallet(double id_nota_fiscal, bool p_imprimir);
    int FContadorDacte = 0;
    std::map<QString, QImage> FLogotiposRelatorio;
    // Where the printing dialog prints this window's freight letters and fuel report: the window itself.
    virtual ImpressorViagem& impressorViagem() = 0;

    // --- delivery receipts and the stub list ---
    // "Comprovantes" / "Comprovante": the refused notes named (neither authorised nor cancelled, normal form,
    // a category with fiscal value), the others go on to the receipt dialog; failures reach the error window.
    void btnComprovanteClick();
    // The receipts of the notes of list 1, `linhas` item lines a block; their orders into list 13.
    void imprimeComprovante(int linhas, bool Visualiza);
    // The stub list of the notes of Q_NFeSelecionada (through list 13); nothing without rows.
    void imprimeRelacaoCanhotos(bool Visualiza);
    // gera_doc_sem_validade_fiscal of the note's order category; 0 without one.
    static int geraDocSemValidadeFiscal(double id_nota_fiscal);

    // --- progress log and shared services ---
    // One line in the colour given (bold unless black); abroad (5860) a non-empty line is also shown in a box.
    void exibirLog(const QString& texto, const QColor& cor);
    // What the slip windows see of the manager (GerenciadorBoletos).
    bool gerenciadorExibido() const override;
    bool abaNFeVisivel() const override;
    bool abaNFSeVisivel() const override;
    void exibirLogBoleto(const QString& texto, const QColor& cor) override { exibirLog(texto, cor); }
    // Raises the document server's error of a reply (the window's delimiter).
    void validaException(const QString& retorno);
    bool validaExceptionSemRetornarExcecao(const QString& retorno);
    // The document server's reply delimiter; empty until a server set-up.
    QString delimitador;
protected:
    ConexaoManager conexao_;
public:
    // One row of talmo.log_talmo; inside an open transaction under a savepoint, never committed here.
    void Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs);
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota);
    frame::TRetornoManager validaRetornoCancelamento(const frame::TRetornoManager& retorno, double id_nota,
                                                     const QString& chave_acesso);

    // The pending cancellation data of a window class (one set per class).
    struct DadosCancelamento {
        QString justificativa;
        QString motivo;
        int reimprime = 0;
        int id_recepcao_produto = 0;
        int sequencial_pedido_destino = 0;
        bool cancelamento_nota = false;
        QString ultimaMensagem; // the last cancellation message
    };
    virtual DadosCancelamento& cancelamento() = 0;

    // --- the workers, by kind; each one until it lands warns that the operation is not available yet
    // and ends it silently ---
    virtual void enviarCTeSelecionados(db::Query& selecao);
    virtual void resolverCTeSelecionados(db::Query& selecao);
    virtual void orquestrarEnvioNFe(db::Query& selecao);
    virtual void resolverNFeFacade(db::Query& selecao);
    // After an NFe resolve on either window: the selection ticked again, the Supplier Pay invoicing, the slip
    // request, the card capture and each row's Supplier Pay cancellation (a failure in red), ticked again.
    void depoisDoResolveNFe(db::Query& Q_Notas);
    virtual void enviarMDFe(db::Query& selecao);
    virtual void resolverMDFe(db::Query& selecao);
    virtual void enviarNFSe(db::Query& selecao);
    virtual void resolverNFSe(db::Query& selecao);
    virtual void EnviarEmailTransportadora(db::Query& selecao);
    virtual void enviarArquivoExpedicaoEmail(db::Query& selecao);
    virtual void verificaSelecaoCancelamentoMDFe(db::Query& selecao);
    virtual void gerenciaCancelamentoMDFe(db::Query& selecao);
    virtual void remarcarSelecaoMDFe();
    virtual void verificaSelecaoCancelamentoCTe(db::Query& selecao);
    virtual void gerenciaCancelamentoCTe(db::Query& selecao);
    virtual void restaurarSelecaoCTe();
    virtual void verificaSelecaoCancelamento(db::Query& selecao);
    // The dialog, then each selected note not held by a return occurrence: cancelarNFeEletronica when the
    // company uses NFe (UTILIZA_NFE), the printed note's cancellation otherwise; the selection ticked again.
    virtual void gerenciaCancelamento(db::Query& selecao);
    virtual void cancelarIntegracaoViagem();
    virtual void remarcarSelecaoNFe();
    virtual void exportarDFe(); // the imported note's XML
    virtual void verificaSelecaoExportaXMLMDFe(db::Query& selecao);
    virtual void verificaSelecaoExportaXMLCTe(db::Query& selecao);
    virtual void verificaSelecaoExportaXml(db::Query& selecao);
    // Writes the XML files of the kind's fresh selection into the folder.
    virtual void gerenciaExportacao(const QString& pasta);
    // The stored XML of each row of a selection (column coluna) into the folder by its access key.
    void exportarArquivosDaSelecao(db::Query& selecao, const QString& coluna, const QString& pasta);
    virtual void verificaSelecaoReenviarEmailMDFe(db::Query& selecao, bool pEnviandoAposAutorizacao);
    virtual void gerenciaReenvioEmailsMDFe(db::Query& selecao, bool pEnviandoAposAutorizacao);
    virtual void verificaSelecaoReenviarEmailCTe(db::Query& selecao, bool pEnviandoAposAutorizacao);
    virtual void gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao);
    virtual void gerenciaReenvioemailsNFSe(db::Query& selecao);
    virtual void verificaSelecaoReenviarEmail(db::Query& selecao, bool pEnviandoAposAutorizacao);
    virtual void gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao);
    // One stored XML into the export folder as nome + ".xml" (nome an access key): "Recuperando XML", the
    // document server's "EXCEPTION" raised; an error gets its box, the buttons back, and goes on up.
    void salvarXMLExportado(const QString& nome, const QString& diretorio, const QString& xml);
    // The same with the XML fetched once the key was found fit to name the file.
    void salvarXMLExportado(const QString& nome, const QString& diretorio, const std::function<QString()>& recuperar);
    // An access key names files: 44 digits, else refused before anything is written.
    static QString chaveParaArquivo(const QString& chave);
    // A file written whole or not at all.
    static void gravarArquivo(const QString& caminho, const QByteArray& conteudo);
    // The user's temporary folder (ending with a separator); empty when it cannot be had.
    QString GetNomeDiretorioTemp() const;
    virtual void gerarEnviarBoletos(db::Query& selecao, bool reenviar);

    // --- bank slips of an invoicing (edoc/kinds/nfe/base_boletos.cpp) ---
    // The slips of the invoicing of selecao (SITUACAO, id_nota_fiscal, linha_digitavel) by the engine of the
    // titles' account: the slip window ("SM") or the bank-slip web service ("PM", "PA", "PG"). The send calls
    // it after the invoicing; the slip window's errors are red lines, the web service's reach the caller.
    void gerarBoletosFaturamento(db::Query& selecao);
    // True when every species and account pair of the titles of list 7 may issue slips (false without one).
    bool validarHomologacaoBoletos();
    // "PG" for an account of the web service, else its TIPO_REMESSA; "SM" when empty.
    QString tipoRemessaContaBoleto();
    void enviarBoletosPlugBoleto();
    // A title's own number in a transaction of its own; a failure is rolled back and written in red.
    void gerarNossoNumero(double sequencialTituloReceber);
    void abrirNotasPlugBoleto();
    void reabrirParametrosPlugBoleto();
    void imprimirBoletosPlugBoleto();
    void fecharConsultasPlugBoleto();

    // The selection the slips of an invoicing are read from (Q_NFeSelecionada_ when none was handed over).
    db::Query* selecaoBoletos_ = nullptr;
    void gerarEnviarBoletosOperacao(db::Query& selecao, TOperacaoBoleto operacao);
    // The window's rule for return invoices (ORIGEM "DE") in the slips of an invoicing and of "Documentos":
    // none natively (every authorised note takes its slips, nothing marks the slip window); the server window's
    // is the company's utilizaDevolucaoEntradaBoleto, read on the row the selection stands on (CODIGO_EMPRESA). Without slips a return invoice gets none; with them, a
    // return invoice last makes the slip window show them as return slips (NotaDevolucao 1, opVisualizar).
    enum class RegraDevolucao { nenhuma, semBoletos, comBoletos };
    virtual RegraDevolucao regraDevolucaoBoletos(db::Dataset& selecao);
    // Whether a row goes to list 7 by the rule, and whether its being last marks the slip window.
    static bool entraNaLista7(db::Dataset& linha, RegraDevolucao regra);
    static bool marcaDevolucao(db::Dataset& linha, RegraDevolucao regra);
    // DEVOLUCAO_ENTRADA_BOLETO of the company's material parameters is 1 (no row, or null: 0).
    static bool utilizaDevolucaoEntradaBoleto(const QVariant& codigo_empresa);
    // The row's ORIGEM is "DE" (a return invoice); false without the column.
    static bool notaDeDevolucao(db::Dataset& linha);
    void Q_ParametrosPlugBoletoBeforeOpen(db::Dataset& ds); // Visi
    void criarConsultasBoletos();

    // --- common steps ---
    // The first list with a current row (then the imported note of the entry-note editor); none otherwise.
    db::Query* consultaAtiva() const;
    // The company of the active list's current row.
    QVariant codigoEmpresaAtiva() const;
    // Q_Parametros for that company; cnpj is the emitter's CNPJ (CTe, Viagem, MDFe), which the native
    // lookup does not use; the server window sets its connection from it.
    virtual void carregarParametros(const QVariant& cnpj = {});
    void carregarMotivosContingencia();
    QString obterMotivoContingencia() const;
    // UTILIZA_NFE of the company is 1: Panel1 (the kind's set-up follows); otherwise the pre-printed
    // invoices' panel. NFSe leaves pnlVerificaCertificado alone.
    bool chaveEmissao(bool nfse = false);
    // The kind's modes into comboModo, its service status (entry points only), the first mode, the
    // contingency-reason group and (entry points only) the environment label.
    virtual void configurarTipo(TipoDocumento tipo, bool entrada) = 0;
    // The consumer note's component for the company (a model-65 note); the server window has none.
    virtual void prepararComponenteNFCe(int codigoEmpresa);
    // The tab that shows (the visible page); null when none.
    ui::TabSheet* abaAtiva() const;
    bool imported() const; // the imported-note view of the entry-note editor

    // --- steps of other issues, called where they run ---
    // The certificate's expiry warning for a kind ("cte", "nfe", "nfse", "mdfe"); the native window reads
    // its components' certificates.
    virtual void VerificaVencimentoCertificado(const QString& tipo);
    // The user's printing preferences; comes with the documents dialog and printer choice.
    virtual void carregarPreferenciasImpressao();
    // Opens the database user's preferences row; without one a new row is started (its key drawn at once),
    // which this window never posts.
    void abreUsuarioPreferencias();
    // The printer the NFe text names (impressora_edoc) by the window's rule.
    virtual QString impressoraEdocNFe() const;

    // --- emission modes, service status, certificate and EPEC watch ---
    // The pick of a mode: FS-DA refused when not permitted; otherwise asked, changed on Yes and put back
    // to the item shown before on No (the combo's tag keeps that index).
    void comboModoCloseUp();
    void comboModoChange();
    // The colours of a mode item: FS-DA grey (on white when selected) while not permitted.
    ui::ComboItemColors comboModoDrawItem(int index, bool selected) const;
    // A plain list when FS-DA is permitted, the drawn one otherwise.
    void configurarDesenhoComboModo(bool permitido);
    // The emission form of the selected caption, by kind.
    virtual TFormaEmissao obterFormaEmissaoNFe() const;
    TFormaEmissao obterFormaEmissaoCTe() const;
    TFormaEmissao obterFormaEmissaoMDFe() const;
    // The mode change of the visible tab's kind.
    void alterarModoEmissao();
    virtual void alterarModoNFe(const QString& descricao);
    virtual void alterarModoCTe(const QString& descricao);
    virtual void alterarModoMDFe(const QString& descricao);
    // The service status of the visible tab's kind (nothing for a company abroad); failures in red.
    void btnAtualizaStatusClick();
    void atualizarStatusServico();
    virtual void atualizarStatusNFe();
    virtual void atualizarStatusCTe();
    virtual void atualizarStatusMDFe();
    void atualizarStatusNFSe();
    // The document server's status text into the labels and the list; returns the mode word.
    QString validarStatus(const QString& retorno);
    // A mode-change reply, after its first delimiter, in black.
    void validarModo(const QString& retorno);
    // Shows the communication panel for a reply telling an expired certificate (true); hides it otherwise.
    bool verificarCertificadoVencido(const QString& retorno);
    // The EPEC alert: the count of NFe sent in EPEC that await authorisation (normal form only).
    void TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao);
    void HabilitarControleContingenciaEPEC(bool Habilitar);
    void TimerStandByTimer();
    void TimerAtualizaStatusTimer();
    // A status query takes "Atualiza" until TimerAtualizaStatus gives it back (one query per enabled period).
    void tomarBotaoStatus();
    bool botaoStatusLiberado() const;
    // The status query of an entry runs once the window is on screen, under a wait cursor; its failure
    // is a red line.
    void consultarStatusDepoisDeMostrar(std::function<void()> consulta);
    bool statusDaEntradaPendente() const { return bool(statusEntrada_); }
    void TimerStatusEntradaTimer();
    void btnContingenciaClick();
    // The company allows FS-DA (null as 1).
    bool permiteContingenciaFSDA();
    // The outcome of one document in the progress log (tipo "NFe", "NFS-e").
    void exibirRetornoDocumento(const frame::TRetornoManager& retorno, const QString& tipo);
    // The mode the server window's CTe uses; needs the document server (not available here yet).
    QString retornaModoCTe();

    // Q_Parametros' after-open step; comes with the document printing.
    virtual void Q_ParametrosAfterOpen(db::Dataset& DataSet);
    // The service notes' step once the window closes; comes with the NFSe through the document server.
    virtual void aposGerenciarNFSe();
    // The shipment's trip and MDFe links, the trip's MDFe link and the purchase-order facts; come with
    // the links and billing-date checks.
    void verificarViagemRomaneio(int sequencial_romaneio);
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    void verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
    bool existeGuiaRecolhimento(int id_ordem_compra_gado, int codigo_empresa);
    bool existeApuracaoAbateFechada(int id_ordem_compra_gado);
    // The billing-date control over the shipment list (when switched on); aborts the operation.
    void validarDataFaturamento();
    void verificarDataFaturamento(const QString& dataFaturamento, const QString& dataMovimento, int codigoEmpresa);

protected:
    // A query of this window, named and with its statement.
    db::Query* consulta(const char* nome, const QStringList& sql);
    // The window of an entry point that found nothing is let go as a closed one is.
    void liberarSemMostrar();
    // Shows the window modally; the lists were filled by the entry point.
    void mostrar();
    // The one visible tab, made the active page.
    void mostrarSomente(ui::TabSheet* aba);
    // The buttons and print label of the CTe and Viagem entries.
    void prepararBotoesCTe();
    // LblDanfeDacte's caption at a left, btnPreview at the label's left and btnImprime 5 pixels right
    // of it (at the label's left when btnPreview is hidden).
    void posicionarImpressao(const QString& legenda, int left);
    void abrirParametrosVendas(const QVariant& codigoEmpresa);
    // The kind of the active tab ("CTe", "MDFe", "NFSe", "NFe").
    QString tipoAbaAtiva();
    // An operation runs while one lives: no input to the window, no close.
    class Operacao;
    // The cancellation dialog's data into the pending cancellation (its callback).
    void informarCancelamento(ui::Component* sender);
    // The reason box by the mode's contingency and the success message of a mode change.
    void concluirAlteracaoModo(bool contingencia, bool motivo, const QString& descricao);
    // The failure message of a mode change.
    void falhaAlteracaoModo(const std::exception& e);
    // One status reply into a label: "Serviço em operação" for 107, else its reason; a failure's text.
    // Returns the reply's code (empty after a failure).
    QString statusNoRotulo(ui::Label* rotulo, const std::function<QString()>& consulta);
    // Runs a wait on the network on a worker thread while the window paints and keeps its way out: "Sair",
    // Esc or the close box hide the window at once, abandon the wait (its connection closed) and close the
    // window once the handler that waited has ended; nothing else of the window takes input meanwhile. The
    // work touches no window. Rethrows the work's error; after the way out was taken every later wait
    // throws at once.
    void esperarRede(const std::function<void()>& trabalho);
    // A status text into its label and the label's hint.
    void mostrarStatus(ui::Label* rotulo, const QString& texto);

private:
    void buildLayout();
    void buildGrids();
    void buildNoteTabs();
    void buildQueries();
    void ligarEventos();
    // The endorsement's queries.
    void criarConsultasAverbacao();
    // The CTe cancellation's queries.
    void criarConsultasCancelamentoCTe();
    // The invoicing undo's queries.
    void criarConsultasFaturamento();
    void reabrirRomaneio();
    void ligarEventosModos();
    // Each grid row the user sees, by its id in the list: SEL set to valor, or toggled (valor < 0).
    void marcarLinhas(ui::GridView* grid, db::Query* lista, const QString& chave, int valor, int limite = -1);
    // The ticked rows as the grid shows them into a selection list (1 unless told).
    void selecionarGrade(ui::GridView* grid, const QString& chave, const QString& reentrega = {}, int lista = 1);
    // The observation dialog over Q_Observacoes, given its five values, shown and released.
    void mostrarObservacao(const QString& situacao);
    bool marcandoEmMassa_ = false;
    bool statusConsultado_ = false;
    void aoMarcarCTe(ui::GridView* grid);
    QString chaveClicada_;
    int operacoes_ = 0;
    std::function<void()> statusEntrada_;
    bool fecharDepoisDaEspera_ = false;
    bool esperandoRede_ = false;
    bool sqlViagemTrocada_ = false;
    bool sqlMDFeTrocada_ = false;

public:
    // Cargo-insurance endorsement (both windows): the buttons' pass over the ticked CTe; the pass over a
    // selection (the service status first when AtualizarStatus and it has rows), then the pending
    // cancellations, the list reopened with them ticked; a failure stops it as a red line. A CTe "C" goes
    // as the cancellation of its endorsement. Each answer is stored in one transaction (the caller's when
    // one is open).
    void btnAverbarSeguroClick();
    virtual void processarAverbacaoSeguro(db::Query& Query, bool AtualizarStatus);
    void averbarSeguroCTe(db::Query& Query);
    void gravarRetornoAverbacao(const TXMLAverbacao& Retorno, bool Cancelamento, double IdCTe);
    // The pending cancellations into list 1; Q_CTeSelecionado reopened on them.
    db::Query* selecionarCTeAverbacaoPendente();

    // CTe cancellation (both windows): verificaSelecaoCancelamentoCTe (three refusals) and
    // gerenciaCancelamentoCTe (the dialog, then each CTe) above. Per CTe: its situation, MDFe in force and
    // received title refuse it; it becomes "P" (committed); then in one transaction the database's
    // cancellation and the window's event; an event refused rolls back with its red lines, a failure shows
    // the error box, rolls back and is raised again (a lost answer, or one registered but not applied,
    // adds the line that sends the user to "Resolver"). A CTe issued outside the system sends no event
    // (the event: kinds/cte/cancelamento_cte.h).
    // The database's cancellation of the CTe (inside the open transaction); the justification defaults
    // to the stored one, else "Erro na Digitação da Nota Fiscal".
    void cancelarCTeBanco(int id_cte, const QString& data_cancelamento);
    bool existeTituloRecebidoCTe(double id_cte);
    static int documentoEmitidoForaSistemaCTe(double id_cte);
    // The MDFe carrying the CTe (or the note) that is neither in typing nor cancelled; Q_MDFeDocumentos
    // keeps it.
    bool existeMDFeVinculado(double id_cte, double id_nota_fiscal);
    // The window's event and, when accepted, its effect on the row inside the open transaction (true);
    // false for a refusal that only rolls back; raises on failure.
    virtual bool enviarEventoCancelamentoCTe(EventoCancelamentoCTe& evento);
    // The trip CTe's invoicing undone ("Desfazer Manifestação").
    void btnDesfazerFaturamentoCTeClick();
    void desfazerFaturamentoCTe(int id_viagem, int id_cte);
    // The shipment tab's invoicing undone ("Desfazer Faturamento"): each ticked invoice in a transaction of
    // its own; the shipment's reclassification posted once, after its first undo and before its commit.
    void btnDesfazerClick();
    // Whether the undo stops at a shipment's closed consignment remittance (the server window: no).
    virtual bool verificaRemessaFechadaAoDesfazer() const;
    // Raises "Erro ao comunicar com o WebHooks " + CR + the cause; nothing without reclassified items or
    // without the integration resource.
    void enviarWebhookReclassificacao(const QString& id_romaneio, const QString& operacao);
    static bool romaneioPossuiReclassificacao(double sequencial_romaneio);
    // For each entry note and material the output note used: the entry quantity less the units the other
    // output notes used becomes the available units of the first of their rows, when above 0. Part of the
    // caller's transaction; each change committed alone without one.
    static void restaurarUnidadesICMSSTRetido(const QString& sequencial_nota_saida);
    static void excluirControleICMSSTRetido(double sequencial_nota_saida);
    // P_NOTA_SAIDA from the shipment row Q_Romaneio stands on.
    void Q_VerificaControleBeforeOpen(db::Dataset& DataSet);
    db::Query* Q_VerificaControle;
    db::Query* Q_cancelamentoCTe;
    db::Query* Q_MDFeDocumentos;
    // The reprint type the cancellation dialog gets ("0" for CTe).
    QString tipoReimpressaoCTe_ = QStringLiteral("0");

    // CTe send road (shared with the server manager)
    // The send's ("E") and the resolve's ("R") checks of the selection in list 1: every check runs, each
    // failure warns; true when none failed.
    bool verificaSelecaoEnvioCTe(const QString& operacao);
    // A mode the window does not transmit in: its warning naming the mode, and false (the base: none).
    virtual bool verificaModoEnvioCTe(const TFormaEmissao& forma);
    // The progress-log line of one CTe's outcome.
    void exibirRetornoCTe(const frame::TRetornoManager& retorno);
    // The active list reopened and each CTe of the selection ticked again; a failure is a black line.
    void restaurarSelecaoCTe(db::Query& selecao);
    // Setters of one CTe row: bound statements on "Data_Base", each committed alone outside a transaction
    // and part of the caller's inside one; a failure raises the setter's message.
    // "P" and the transmitting user; with somenteLiberado only a released "D" row (false when it was not).
    // With a CTe, its emission form is set in the same statement.
    bool setarSituacaoCTeProcessamento(int id_cte, bool somenteLiberado = false, TCTe* comForma = nullptr);
    void setarSituacaoCTeAutorizado(const frame::TRetornoManager& retorno, const QStringList& xml = {});
    void setarSituacaoCTeDigitacao(int id_cte);
    // "G", then the database's cancellation as denied, in replication mode (switched off also on error).
    void setarSituacaoCTeDenegado(int id_cte);
    // "C" with the cancellation's date and XML (origem "R": from a resolve).
    virtual void setarSituacaoCTeCancelado(int id_cte, const QString& chave, const QString& origem,
                                           const QStringList& xml, const QString& dataCancelamento);
    // The list's emission form (FS-DA: the date and the reason box), into cte.descricaoFormaEmissao too.
    void setarFormaEmissaoCTe(TCTe& cte);
    void setarXMLCTe(const QStringList& xml, int id_cte);
    // One interpreted reply by its letter; "D" only when resolving, other letters change nothing.
    void aplicarRetornoCTe(const frame::TRetornoManager& retorno, bool resolvendo);
    // Server manager hooks
public:
    // The document-server connection of both windows: every request of the server window; the native
    // window's NFSe, point-of-sale and driver requests, once conectarServidorEmpresa set it up.
    ConexaoManager& conexao() { return conexao_; }
    const QString& ServerURL() const { return conexao_.ServerURL(); }
    // The connection from a company's parameters (the native window's set-up before its first server
    // request): a refusal is shown in its box and changes nothing; true when set. The delimiter follows.
    bool conectarServidorEmpresa(double codigoEmpresa);
    // GET of the document server (ServerURL + path and query) over the window's connection.
    virtual QString requisitarServidor(const QString& caminho);
    // The cancellation dialog of the window, not shown; the manager releases it.
    virtual ui::Form* criarDialogoCancelamento();
    // The ticked rows of the NFSe grid, as it shows them, into selection list 1.
    void selecionarNotasNFSe();
    // The certificate warning for the days left before the expiry and the notice threshold; the date red
    // with a warning.
    void avisarVencimentoCertificado(qint64 dias, qint64 aviso);
    // The list's item of a server mode word ("Normal", "FSDA" or "FS", "SVCAN" or "SVCRS", "EPEC"; exact);
    // another word leaves the selection. The tag keeps the item, and the reason box shows for any but Normal.
    void selecionarItemModo(const QString& modo);

    // Server CTe road hooks
public:
    // The CTe builder's and the tag checks' log callback: its lines into the progress log, black or red.
    EscreveLog escreveLog();
    // Whether the send check asks the contingency reason for the chosen mode (the base: FS-DA by its
    // description).
    virtual bool exigeMotivoContingenciaCTe(const TFormaEmissao& forma) const;

    // CTe cancellation and after-send services
public:
    // The selection of an invoicing undo (notes, CTe or MDFe by the active tab): returns when every row may
    // be undone; otherwise the tab's warning and a silent abort.
    void verificaSelecaoFaturamento(db::Query& selecao);
    // The cancellation dialog while the cancellation command runs; null otherwise.
    ui::Form* dialogoCancelamentoAberto() const { return dialogoCancelamento_; }

    // NFe cancellation (both windows). verificaSelecaoCancelamento and gerenciaCancelamento are above; the
    // note's cancellation query (Q_cancelamento) reopened for a note.
    db::Query& consultaCancelamentoNFe(int id_nota_fiscal);
    db::Query* Q_cancelamento = nullptr;
    // The reprint type the cancellation dialog gets ("1" when an exit note is selected).
    QString tipoReimpressaoNFe_ = QStringLiteral("0");
    // The note's order has a return-occurrence item.
    static bool VerificaBO(int AID_NFe);
    // The database's cancellation package of the note (no commit: the caller's transaction decides); the
    // justification defaults to the stored one, else "Erro na Digitação da Nota Fiscal"; an error translated.
    void cancelarNotaFiscalBanco(int id_nota_fiscal, const QString& data_cancelamento);
    // The resolve's road: the package and the cancelled row in one transaction (the caller's when one is open).
    void setarSituacaoNFeCancelada(const QString& protocoloCancelamento, const QString& dataCancelamento,
                                   const QString& xmlDestinatario, int id_nota_fiscal);
    // A printed note of a company without electronic invoices: the database's cancellation alone.
    void cancelarNotaImpressa(int id_nota_fiscal);
    // The note of the cancellation query may be cancelled electronically: authorised and in no MDFe in force;
    // otherwise the warning and false.
    bool nfeCancelavel(db::Query& nota, int id_nota_fiscal);
    static QString avisoNFeNaoAutorizada();
    // One note of gerenciaCancelamento when the company uses electronic notes (the window's road); the base
    // has none (not available).
    virtual void cancelarNFeEletronica(int id_nota_fiscal, const QString& chave_acesso);
    // The box of a failed cancellation of a printed note: here unless the installation is abroad (5860).
    virtual void avisaFalhaCancelamentoNotaImpressa();
    // The Supplier Pay cancellation of a cancelled note (its order's transaction, not cancelled there yet, a
    // Supplier Pay client), in the open transaction or one of its own; a failure marks the note "P" and raises
    // the package's translated message.
    virtual void cancelarFaturamentoSupplierPay(int id_nota_fiscal);
    // The active list reopened with the rows of a selection (by a key column) ticked again; a failure is a black
    // line.
    void remarcarSelecao(db::Query& selecao, const QString& chave);
    void remarcarSelecao(const QVariantList& ids, const QString& chave);
    static QVariantList chavesDaSelecao(db::Query& selecao, const QString& chave);

    // NFe send and resolve (both windows). The send command's NFe work: the checks, the hooks around the batch,
    // the bank slips, the pallet voucher, the selection ticked again and the trip integrations; an error ends it
    // as an empty red line and its message (orquestrarEnvioNFe, above).
    // The send's ("E") or the resolve's ("R") checks of list 1: each failure warns; true when none failed.
    bool validarOperacaoNFe(const QString& operacao);
    // The batch of the selection and its answers; the last outcome. The base has none (not available).
    virtual frame::TRetornoManager enviarLoteNFe(db::Query& selecao);
    // One outcome written by its letter: "C" the cancelled row with its cancellation XML; "D" discarded at
    // the server first; "A" (with its XML, when the window fetches one), "G", "D" and "P" in one transaction
    // (the caller's when open); a "P" answer to an EPEC discarded and sent once more when reenvio allows it.
    void aplicarRetornoNFe(const frame::TRetornoManager& retorno, bool reenvio);
    // The table's window steps. The authorised XML to store with "A" (none here: the native road stores its
    // file itself); a note the server must forget (none here); the cancellation XML of a "C" (the answer's).
    virtual QStringList xmlAutorizadoNFe(const frame::TRetornoManager& retorno);
    virtual void descartarNFeNoServidor(const QString& chave);
    virtual QString xmlCancelamentoNFe(const frame::TRetornoManager& retorno);
    // The single resend of a note after an EPEC answer; the base has none (not available).
    virtual frame::TRetornoManager enviarNFeUnica(const QString& id_nota, const QString& chave);
    // A note of normal emission takes the window's mode and contingency reason.
    void aplicarFormaEmissaoAtualNFe(TNFe& nfe);
    // Number, series and key of the selection's current note from its row into the active list and the selection.
    void atualizarNumeracaoNFe(db::Query& selecao);
    // A shipment of remittance on account and order without the acquirer's sale key or its remittance closing;
    // a database error is a red line and false.
    bool remessaContaOrdemPendente(int sequencial_romaneio);
    // The Supplier Pay and card hooks around an NFe send and after a resolve, over the notes of list 1 (the
    // selection passed is not read). The pre-authorisation raises the package's translated message at the first
    // failing note (the send stops before its batch); invoicing and the card check mark a failing note "P" and
    // write its error in red; the capture and the slip request only write it (the note keeps the state the
    // authority gave it). The card module (its slot) is made per pass.
    void validarPreAutorizacoesSupplierPay(db::Query& selecao);
    void consultarPreAutorizacaoCartao(db::Query& selecao);
    void enviarFaturamentoSupplierPay(db::Query& selecao);
    void solicitarBoletosSupplierPay(db::Query& selecao);
    void capturarTransacaoCartao(db::Query& selecao);
    // The pallet voucher of the selection's current note, shown when it has one; its failures are ignored.
    virtual void gerarValePallet(db::Query& selecao);
    // Trip monitoring of the shipments when the active list's company uses it with one of the layouts of
    // layoutsMonitoramentoAposEnvio ("T"; the server window "T" or "A").
    void enviarMonitoramentoViagemNFe();
    virtual QStringList layoutsMonitoramentoAposEnvio() const;

    // The invoicing hooks of the shipments (both windows), their lines through frame::exibirLogProgresso into
    // RichProgresso; a failing shipment is its own red line and the next one follows. enviarXMLViagemMonitoramento
    // sends the pending XML trips of list 1's shipments to the SOAP provider (the carrier's flag, no pending note,
    // progress "P"); cancelarIntegracaoViagem (above) cancels the sent ones ("A" or "M") without an issued note;
    // enviarIntegracaoViagem sends list 14's shipments through one unshown trip-monitoring window each (owned by
    // the window; progress "P" or 0, any other text is not pending); enviarXMLSafeTrace exports the shipments of
    // list 1's issued notes whose client is traced; BtnMonitoramentoClick asks and sends the XML trips.
    void enviarXMLViagemMonitoramento();
    void enviarIntegracaoViagem();
    void enviarXMLSafeTrace();
    void BtnMonitoramentoClick();
    db::Query& consultaRomaneiosMonitoramento();
    void logIntegracao(const QString& texto, const QColor& cor);
    db::Query* Q_RomaneioEnvioXMLMonitoramento = nullptr;
    db::Query* Q_RomaneioEnvioMonitoramentoViagem = nullptr;

    // The point-of-sale coupon's cancellation (both windows' NFCe roads, the native consumer-note
    // cancellation). setarCupomCancelado: on "Data_Base" (inside the caller's transaction when one is open,
    // else in one of its own) the coupon "C" with the date text read as 'DD/MM/YYYY HH24:MI:ss', the reason,
    // the user and SITUACAO_WS_OFFLINE 'P', and its receipts' RECEBIMENTO_ENVIADO 0 when an active payment
    // form of code 05 exists; a failure raises the database's message.
    static void setarCupomCancelado(const QString& data, const QString& justificativa, const QString& usuario,
                                    double id_cupom);
    // The database's date and time as setarCupomCancelado reads it, whatever the desktop's locale.
    static QString dataHoraCancelamentoCupom();
    // A cash closing of the coupon's point of sale on or after the coupon's creation.
    static bool existeFechamentoCaixa(double id_cupom, const QString& conexao = QStringLiteral("Data_Base"));

    // --- the point of sale's sends through the document server, both windows (edoc/kinds/nfce); the caller
    // first sets the window's connection with conexao().setarParametrosEDocNFCe ---
    // One coupon: refused (warning box, false) unless in "D" and, in contingency, with a reason; true when it
    // ends authorised or denied, or when it went in a contingency mode.
    bool EnviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                    TTipoEnvioNFCe TipoEnvio);
    // The next batch number of the kind.
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    // One line of the send's log: the coupon stores the box as it was before it (a point of sale or the
    // sending thread; "Gravar" stores without a line, and appends to the stored log for the manager).
    void RegistrarLogNFCe(const QString& Ocorrencia, ui::RichLog* mmFita, double idCupom);
    // XML_SEFAZ := the XML of the consultation's field, RETORNO_SEFAZ := the whole reply.
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom);
    // The database's date and time on the point-of-sale connection; fDataServidor words a failure
    // "Erro ao buscar a Data Servidor".
    QDateTime fDataServidor();
    QDateTime ServerDate();
    // After a failed NFCe send or resolve: its message named "EspdManNFCeStandByException".
    bool exceptionStandBy = false;
    // NumeroAutomatico of the server's settings for "NFCE", "NFE", "MDFE" or "CTE" (another kind asks
    // nothing and gives empty); consultarNumeroAutomaticoManager is the sends' name of it.
    void retornaNumeracaoAutomatica(const QString& tipo, QString& valor);
    void consultarNumeroAutomaticoManager(const QString& tipo, QString& valor);
    // The consultation by key of the kind's route, its reply line read; "100"/"150" worded.
    frame::TRetornoManager consultarNFCeManager(const QString& chave, TTipoEnvioNFCe TipoEnvio, double idCupom);
    // The coupon consulted at the server by its key, logged in the box; the coupon is not changed.
    frame::TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, ui::RichLog* mmFita,
                                         TTipoEnvioNFCe TipoEnvio);
    // A coupon in processing (or registered, sent, received at the server) resolved at the server and the
    // consultation's outcome applied; a failure is logged, may discard it at the server and puts it back to
    // typing. The result: the server's reply with its accented letters plain.
    QString ResolverNFCe(double id_cupom, const QString& chave_Acesso, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio);
    // The coupon's XML and DANFE mailed by the server to Emails (nothing for none); the reply and the
    // addresses are logged also when the server refused, which then raises.
    void EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, ui::RichLog* mmFita,
                         TTipoEnvioNFCe TipoEnvio);
    // The authorised coupon's XML from the server into the temporary folder as KEY.xml, opened on a Yes.
    void RecuperarXMLNFCe(const QString& chave_acesso, ui::RichLog* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
    // The coupon forgotten by the server; a failure raises "Problemas ao descartar no Manager e-Doc! " + message.
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio);
    // An authorised coupon cancelled at the server. Its row is locked and read again, the cash closing checked
    // and the coupon recorded "C" before the post (a second station, or a second call, finds it no longer
    // "A" and posts nothing); the server's consultation decides: "C" stores the protocol (green), another
    // answer is a red line and the coupon stays "C" without one. A lost reply is consulted, never posted
    // again. A failure: the error box, a red line, a silent abort.
    void CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::RichLog* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    // A number range voided at the server on the point of sale's CNPJ (the database's year); with
    // MostrarExcecao a refusal raises its text.
    frame::TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin,
                                          const QString& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    // The coupon sent again with its state reconciled against the server's consultation: authorised or
    // cancelled there is written here (true / false); in flight there is resolved; unknown there goes back
    // to typing and is sent again, or becomes "B" when the coupon was annulled ("I", ignored "N").
    bool ReenviarNFCe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente);
    // A late emission or a stand-by in the reply clears the coupon's offline-contingency flag.
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    // The coupon's print after a send (kind "I") or a second copy ("R"): the NFe route's PDF fetched and
    // opened; an NFCe by the point of sale's print form ("E" at its printer, "P" the print manager, kind "R";
    // "L" the PDF fetched and printed here). The server's reply for "E" and "P", else empty; failures raise.
    QString ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                        const QString& TipoImpressao);
    // The coupon's second copy by the point of sale's print form.
    void ImprimirNFCe(const QString& chave_acesso, ui::RichLog* mmFita);
    // The document's PDF from the server (the route of the key's model) opened.
    void PreviewNFCe(const QString& chave_acesso, ui::RichLog* mmFita);

    // --- the point of sale's emission modes and service status, both windows (edoc/kinds/nfce; no caller in
    // this library) ---
    // The status texts read (a failure raised plain); the NFe's left empty when its certificate expired (the
    // panel shows it). The box gets the reply.
    TStatusNFCe ConsultarStatusNFCe(ui::RichLog* mmFita);
    TStatusNFCe ConsultarStatusNFe(ui::RichLog* mmFita);
    // The server answers the NFCe mode request without an error.
    bool verificarManagerAtivoNFCe();
    QString ConsultaFormaEmissaoNFCE();
    QString ConsultaFormaEmissaoNFE();
    // Mode changes at the server ("1", "5" FSDA, "9" 10; "FS-DA" as "FSDA"); a failure is an error box, never
    // raised.
    void SetarModoManagerNFCe(const QString& modo);
    void AlterarModoNFeParametros(const QString& modo);
    QString ConsultarStatusNFeParametros(QString retornoAnterior = {});
    TStatusNFCe ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe status = {}) const;
    // The active terminals of the company in the emission type (no contingency date for none) and one log row
    // per active online terminal, on "conexaoPDV" (tcDBE) or "Data_Base".
    void AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                               const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                               TTipoConexao TipoConexao);
    // The configured reasons (";"-separated, blank pieces dropped) added to the combo, none selected.
    void CarregarMotivosContingenciaNFCe(ui::ComboBox* Combo);

    // --- CF-e SAT, both windows (edoc/kinds/sat) ---
    // The native window sends nothing (an empty answer); the server window sends through TSAT.
    virtual frame::TRetornoManager EnviarCFeSAT(double id_Cupom, ui::RichLog* mmFita,
                                                const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    // The SAT asked first: authorised or cancelled there is written here (true); unknown there goes back to
    // typing and is sent again (true when that send is authorised); held there in another state is logged,
    // never sent again (false).
    bool ReenviarCFe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    // An authorised coupon cancelled at the SAT: its row locked and read again, the cash closing checked and
    // the coupon "C" in a transaction the SAT's answer commits ("C") or rolls back. The SAT is asked first (a
    // coupon an earlier call cancelled there is not posted again) and a lost answer is asked by query.
    void CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::RichLog* mmFita,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);

    // --- queued e-mails of a shipment's notes (another process sends the queue) ---
    // The carrier's notification per address for every 10 notes of each shipment of the selection's
    // authorised notes, with the located notes' XML and DANFE attached.
    // (EnviarEmailTransportadora and enviarArquivoExpedicaoEmail are declared with the workers.)
    // The DANFE PDF of an authorised XML into arquivoPdf for an attachment; false: this window attaches none.
    virtual bool exportarDanfeAnexo(const QString& xml, const QString& arquivoPdf);
    // Whether the carrier's notification carries the notes' files (the server window attaches none: no XML file
    // written, no notificacao_anexo row).
    virtual bool anexaNotasEmailTransportadora() const;
    // The expedition file of one invoice in its customer's layout, queued once per "FA" address.
    void gerarArquivoExpedicao(db::Dataset& campos, const QString& numero_documento, double codigo_empresa,
                               double id_layout, double id_nota_fiscal, double id_entidade_dest);
    // Kinds "F", "P", "I" and "T" of the rows of dados into arquivo.
    void gravarArquivoLayoutTexto(db::Query& dados, const QString& tipo, double id_layout, const QString& arquivo);
    void formatoLayoutExpedicao(QString& formato, double id_layout);
    // The formatting of one value, each on the database.
    void aplicarMascaraData(const QString& valor, const QString& mascara, QString& resultado);
    void aplicarMascaraNumero(const QString& mascara, QString& resultado, double valor);
    void completarADireita(const QString& formato, const QVariant& valor, QString& resultado);
    // One notification of process 7 with the file attached (its bytes and its name without folder).
    void notificarArquivoExpedicao(const QString& arquivo, const QString& destinatario, double codigo_empresa,
                                   const QString& chave);
    int FcontrolaExibicaoMSGExpedicao = 0;
    bool vExisteAutoTexto = false;

private:
    // One column of a data row of the expedition file by the full or the separated rules of its kind.
    QString formatarColunaExpedicao(db::Query& dados, int coluna, double id_layout, const QString& tipo, bool completa);
    QString colunaExpedicao_; // "position - name" of the column being formatted, for the error line
    ui::Form* dialogoCancelamento_ = nullptr;
};

} // namespace edoc
