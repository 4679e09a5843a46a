#pragma once
// The document-server manager: the shared manager form, every document going to the document server over
// HTTP. The emission mode and the service status live in the server; the window reads and changes them there.
#include "edoc/api/server_manager.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/server/conexao_manager.h"
#include <QDateTime>

namespace ui {
class CheckBox;
}

namespace edoc {

// The server's NFe status text, read by ValidarStatusNFeParametros.
struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0; // 0 Normal, 1 FS-DA, 2 DPEC, 3 SCAN, 4 SVC-AN or EPEC, 5 SVC-RS
};

// The base's consultaAtiva is this window's listaDocumentosAtual, verificarCertificadoVencido its
// alertaCertificadoVencido.
class TF_eDoc : public TF_eDoc_Base, public ServerManager {
public:
    explicit TF_eDoc(ui::Form* owner = nullptr);
    ~TF_eDoc() override;

    // --- only here (their behaviour comes with the server printing) ---
    ui::Label* LBLSituacao;
    ui::Label* Label16;
    ui::CheckBox* CheckUtilizaImpressaoEdoc;
    ui::ComboBox* ComboBoxImpressoras;

    // The connection set by configurarConexaoManager.
    ConexaoManager& conexao() { return conexao_; }
    const QString& ServerURL() const { return conexao_.ServerURL(); }

    // --- creation, showing, closing ---
    void FormShow() override;
    // Clears the log; the window is hidden, never freed.
    void FormClose(ui::CloseAction& Action) override;
    void fncSetEmitenteCTe(double pEmitente) override;
    void gerenciarRomaneio() override;
    // The tab change of the base, then the print button's place of this window.
    void PageControl1ChangeServidor();

    // --- the steps this window words its own way ---
    // Q_Parametros for the company of consultaAtiva, then the server's address, cookie and delimiter from
    // them; cnpj, when given, is the account's (a refusal is shown in its box, the caller goes on).
    void carregarParametros(const QVariant& cnpj = {}) override;
    void configurarConexaoManager(const QVariant& cnpj);
    void configurarTipo(TipoDocumento tipo, bool entrada) override;
    QString requisitarServidor(const QString& caminho) override;
    void carregarPreferenciasImpressao() override;

    // --- guards and routes ---
    void enviarFacade() override;
    void resolverFacade() override;
    void cancelarFacade() override;
    void inutilizarFacade() override;
    ui::Form* criarDialogoCancelamento() override;
    db::Query* selecionarNFSe() override;

    // --- emission modes and status through the server ---
    // The mode in force read from the server at show; a failure arms FSemControle and shows the panel.
    void consultarModoAtual();
    void carregarModosNFe();
    void carregarModosCTe();
    void carregarModosMDFeServidor();
    void alterarModoNFe(const QString& descricao) override;
    void alterarModoCTe(const QString& descricao) override;
    void atualizarStatusNFe() override;
    void atualizarStatusCTe() override; // consultarStatusServicoCTe
    void validarStatusCTe(const QString& retorno);
    // " (Desabilitado)" once on the item, marked; does nothing while FS-DA is permitted.
    void desabilitarItemModo(ui::ComboBox* combo, int indice, bool desabilitar);
    bool itemModoDesabilitado(int indice) const;
    void VerificaVencimentoCertificado(const QString& tipo) override;

    // --- point-of-sale modes (no caller in this library) ---
    QString ConsultaFormaEmissaoNFCE();
    QString ConsultaFormaEmissaoNFE();
    void SetarModoManagerNFCe(const QString& modo);
    void AlterarModoNFeParametros(const QString& modo);
    QString ConsultarStatusNFeParametros(QString retornoAnterior = {});
    TStatusNFCe ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe status = {}) const;
    void AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                               const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                               TTipoConexao TipoConexao);

    // The server NFe cancellation's reply; comes with the NFe through the document server.
    frame::TRetornoManager validaRetornoCancelamento(const frame::TRetornoManager& retorno, double id_nota,
                                                     const QString& chave_acesso);

    // --- ServerManager ---
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota) override;
    db::Query& Q_NFeSelecionada() override { return *Q_NFeSelecionada_; }
    db::Query& Q_ParametrosVendas() override { return *Q_ParametrosVendas_; }
    ui::TabSheet* TabSheetRomaneio() override { return TabSheetRomaneio_; }
    void resolverNFeFacade(db::Query& Q_Notas) override;
    ui::RichLog* RichProgresso() override { return RichProgresso_; }
    db::Query& Q_NotaFiscal() override;
    db::Query& Q_ItemNota() override;
    DadosCancelamento& cancelamento() override;

private:
    void guardaSemControle(const QString& operacao);
    // The communication failure into the panel.
    void mostrarFalhaComunicacao(const QString& mensagem);
    // The mode list of a kind, FS-DA marked when the company does not permit it (read first).
    void preencherModos(const QStringList& modos);

    ConexaoManager conexao_;
    bool primeiraCargaPreferencias_ = false;
};

} // namespace edoc
