#pragma once
// The native manager: converts, signs and transmits the documents through its own fiscal components.
#include "edoc/api/averbacao_seguro.h"
#include "edoc/api/native_manager.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

namespace edoc {

class TF_eDoc_Nativo : public TF_eDoc_Base, public NativeManager {
public:
    explicit TF_eDoc_Nativo(ui::Form* owner = nullptr);
    ~TF_eDoc_Nativo() override;

    // --- only here ---
    ui::Label* lblImpressoras;
    ui::ComboBox* cmbImpressoras;
    fiscal::TspdNFe spdNFe_;
    fiscal::TspdCTe spdCTe_;
    fiscal::TspdMDFe spdMDFe_;
    std::unique_ptr<fiscal::TspdNFCe> spdNFCe; // a model-65 note's

    int FIntervaloConsultaSefaz = 0;
    int FNumeroTentativas = 0;
    QString FNomeImpressora;

    void FormCreate() override;
    void FormClose(ui::CloseAction& Action) override;
    void selecionarImpressoraSalva();
    // The printer picked in the list (the empty entry too) becomes FNomeImpressora and eDOC.ini's
    // [NFe] Printer, whether it changed or not.
    void cmbImpressorasCloseUp();
    void salvaImpressora();

    void configurarTipo(TipoDocumento tipo, bool entrada) override;
    void prepararComponenteNFCe(int codigoEmpresa) override;
    // The kind's emission modes into comboModo (Label22 names the state's contingency server).
    void carregarModosNFe();
    void carregarModosCTe();
    void carregarModosMDFe();
    void carregarModoNormal();
    // The component's mode by the caption's word; the reason box and the messages.
    void alterarModoNFe(const QString& descricao) override;
    void alterarModoCTe(const QString& descricao) override;
    void alterarModoMDFe(const QString& descricao) override;
    // One query per enabled period of btnAtualizaStatus; the timer only with a valid certificate.
    void atualizarStatusNFe() override;
    void atualizarStatusCTe() override;
    void atualizarStatusMDFe() override;
    void atualizarStatusNFCe();
    // The status in normal mode into lblSefaz and of the contingency server into lblScan; the component's
    // mode is the same afterwards, whatever happened.
    void consultarStatusNFeComponente();
    void consultarStatusCTeComponente();
    void consultarStatusMDFeComponente();
    void consultarStatusNFCeComponente();
    void VerificaVencimentoCertificado(const QString& tipo) override;
    fiscal::PrintSettings configuracaoDACTE() override;
    QString impressoraDocumentosFiscais() const override { return FNomeImpressora; }

    // --- CTe transmission through spdCTe ---
    // Checks, the loop, an empty line and the endorsement; an error ticks the selection again and is red.
    void enviarCTeSelecionados(db::Query& selecao) override;
    // Each selected CTe once, in the grid's order (the Viagem grid when that tab is active); the last reply.
    frame::TRetornoManager enviarLoteCTe(db::Query& selecao);
    // FS-DA, EPEC and NFF: the component does not transmit in them.
    bool verificaModoEnvioCTe(const TFormaEmissao& forma) override;
    // Normal mode only; each selected CTe consulted and its state applied, then the endorsement.
    void resolverCTeSelecionados(db::Query& selecao) override;
    frame::TRetornoManager resolverCTe(int id_cte, const QString& chave);
    // The authority's view of one CTe, asked where it was authorised (SVC-RS or SVC-SP for tpEmis 7 or 8).
    frame::TRetornoManager consultarCTe(const QString& chave, double id_cte);

    // --- CTe cancellation and after-send services ---
    // The event 110111 through spdCTe, its answer applied in the open transaction.
    bool enviarEventoCancelamentoCTe(EventoCancelamentoCTe& evento) override;
    // The status code; a code other than 101 and 135 raises the message, the others write the
    // cancellation into the CTe row in the open transaction.
    QString validaRetornoCancelamentoCTe(const QString& p_numero_protocolo, const QString& p_codigo_retorno_sefaz,
                                         const QString& p_mensagem_cancelamento,
                                         const QString& p_justificativa_cancelamento, double id_cte,
                                         const QString& pDataCancelamento);
    // E-mail of the XML and DACTE to the service taker's addresses.
    void gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao) override;
    void enviarEmailCTeTomador(const QString& chave, double id_entidade, const QString& numero, const QString& nome,
                               int codigo_empresa, const QStringList& xml, bool reenviando);
    // The XML export: one file per CTe.
    void exportarXMLCTe(const QString& chave, const QString& pasta, const QString& xml);

    db::Query* Q_email;
    // A component's e-mail settings for the current address of Q_email: its company's SMTP account, no
    // copies, the subject and body given.
    fiscal::TEmailSettings emailDoEndereco(const fiscal::TEmailSettings& componente, const QString& assunto,
                                           const QString& mensagem) const;

    // --- NFe transmission through spdNFe ---
    // The wait before the first receipt consultation (tests shorten it).
    int FEsperaPrimeiraConsultaNFe = 5000;
    // Each ticked note still in typing taken for the batch ("P"; a note another station took meanwhile is left
    // out with a red line), its TX2 text, one conversion, signature and reception, the receipt consulted, then
    // per note its receipt, XML and outcome in one transaction; the e-mail of the notes now authorised.
    frame::TRetornoManager enviarLoteNFe(db::Query& selecao) override;
    // One note again with "ignorarmodo=true" (after an EPEC answer); its answer never sends it again.
    frame::TRetornoManager enviarNFeUnica(const QString& id_nota, const QString& chave) override;
    // The stored signed notes of the query, from its current row, in one batch, unchanged.
    void enviar_nfeEpec_completo(db::Query& notas);
    // One consultation's outcome applied (a still pending one as processing), with the key's file; errors red.
    frame::TRetornoManager resolverNFeDocumento(int id_nota, const QString& chave, const frame::TRetornoManager& C);
    // The authority's view of one note, asked where it was sent (SVC-AN or SVC-RS for tpEmis 6 or 7).
    frame::TRetornoManager consultarNFe(const QString& chave, int id_nota);

    // --- NFe after-send services ---
    // The DANFE template: the parameters' arquivo_rtm, else the component's template folder +
    // "Danfe/retrato.rtm" (completarCaminhoRTM, whenever it is still empty).
    QString Caminho_RTM;
    void Q_ParametrosAfterOpen(db::Dataset& DataSet) override;
    void completarCaminhoRTM();
    // The component's DANFE (format 1, the window's template) of a note's XML into the attachment file.
    bool exportarDanfeAnexo(const QString& xml, const QString& arquivoPdf) override;
    // E-mail of the XML and DANFE to the recipient's "FA" addresses; after a send only the notes now "A",
    // without log lines (a failure still red).
    void gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao) override;
    void enviarEmailNFe(const QString& chave, bool comLog, const QStringList& xml, int empresa, const QString& nome,
                        const QString& numero, double entidade);

    // --- NFe cancellation through spdNFe (the consumer note's through spdNFCe) ---
    // The per-note step of the base's gerenciaCancelamento: cancelarNFeNativo.
    void cancelarNFeEletronica(int id_nota_fiscal, const QString& chave_acesso) override;
    // One note: authorised and not in a valid MDFe, "P" while its event is out, the package, the event and the
    // cancelled row in one transaction; a lost answer leaves it "P" for the resolve.
    void cancelarNFeNativo(int id_nota_fiscal);

    // --- NativeManager ---
    fiscal::TspdNFe& spdNFe() override { return spdNFe_; }
    fiscal::TspdCTe& spdCTe() override { return spdCTe_; }
    fiscal::TspdMDFe& spdMDFe() override { return spdMDFe_; }
    void InformacoesDoCancelamento(ui::Component* sender) override;
    DadosCancelamento& cancelamento() override;
    db::Query& Q_NFeSelecionada() override { return *Q_NFeSelecionada_; }
    db::Query& Q_ParametrosVendas() override { return *Q_ParametrosVendas_; }
    ui::TabSheet* TabSheetRomaneio() override { return TabSheetRomaneio_; }
    // The NFe resolve of the active selection (the EPEC dialog calls it too).
    void resolverNFeFacade(db::Query& Q_Notas) override;
    ui::RichLog* RichProgresso() override { return RichProgresso_; }
    frame::TRetornoManager InutilizarNFe(const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                         const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                         const QString& aJustificativa) override;
    void imprimeCartaFrete(bool p_imprimir) override;
    void previewAbastecimentoViagem(bool p_imprimir) override;
    void releaseWindow() override;
    ImpressorViagem& impressorViagem() override { return *this; }

private:
    fiscal::FiscalComponent& componente(TipoDocumento tipo);
    // The authorised document of a key written by spdCTe ("-cte.xml"), when it holds the protocol given.
    QStringList arquivoAutorizadoCTe(const QString& chave, const QString& protocolo) const;
    // A reply's outcome stored and shown; false (a red line, nothing stored) when it names another key.
    bool aplicarResultadoCTe(frame::TRetornoManager& r, const QString& chave, bool resolvendo);
    // The number the authority holds under another key (539): that key (after "marcador:" in the reason) and its
    // state from consultar, in red, then complemento.
    void informarDuplicidade(const QString& tipo, const QString& numero, const QString& motivo, const QString& marcador,
                             const std::function<frame::TRetornoManager(const QString&)>& consultar,
                             const QString& complemento = {});
    // The component's mode by the description's word (NORMAL clears the reason), then the messages.
    void alterarModo(fiscal::FiscalComponent& componente, const QString& descricao,
                     std::initializer_list<std::pair<const char*, fiscal::TModoOperacao>> modos);
    // The queries and buttons of the CTe cancellation and after-send services.
    void prepararServicosCTe();
    // What the NFe TX2 builder gets from this window.
    ContextoTX2NFe contextoTX2NFe();
    // The key's "-nfe.xml" of the component's folder (UTF-8); empty when there is none.
    QStringList arquivoNFeDaPasta(const QString& chave) const;
    // One note's answer stored as a whole (receipt, XML of the folder, outcome) and shown; a "P" answer to an
    // EPEC then goes once more when reenvio allows it.
    void gravarRespostaNFe(frame::TRetornoManager& R, const QString& recibo, bool reenvio);
    // The whole receipt of the current note, when it carried several: true when it was resolved (or failed
    // while applying), false to go note by note.
    bool resolverReciboNFe(db::Query& Q_Notas);
};

} // namespace edoc
