#pragma once
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/titulo_pagar_editor.h"
#include "frame/bases/tf_detail_grid2.h"
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Dataset;
class Decimal;
class Field;
class Query;
class UpdateSql;
} // namespace db

namespace frame {
class LookupField;
struct LookupEntity;
} // namespace frame

namespace report {
class ImageItem;
class LabelItem;
class Report;
struct Document;
} // namespace report

namespace ui {
class Control;
class DBComboBox;
class DBDateEdit;
class DBGrid;
class DBEdit;
class Edit;
class DBMemo;
class DBRadioGroup;
class DBText;
class GroupBox;
class Label;
class MenuItem;
class PageControl;
class Panel;
class PopupMenu;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class TF_GerarParcelasContasPagar;
class TF_Titulo_Pagar;
class TF_Titulo_Pagar_Detalhe_Custo;
class TF_Titulo_Pagar_Detalhe_Ocorrencia;
class TF_Titulo_Pagar_Detalhe_Anexos;

// An occurrence type as the occurrences' rules read it.
struct TipoOcorrenciaPagar {
    bool existe = false;
    QString descricao;
    QString tipoComplemento;  // "D" a date, "C" a text, "V" none, other: free
    QString campoModificacao; // "U" the title number, "R" the bank number, "G" none
    bool temComplemento = false;
    bool permitido = false;   // the user may use the type
};
struct ValoresTitulo;

// The editor of one payable title: the register's current row of Q_TituloPagar (its MainTable), its header
// and, on tabs, the other views of the title. One instance per register, created by the register's create
// step; every opening first returns the controls it touches to their design state, then applies its steps.
class TF_Titulo_Pagar_Detalhe : public frame::TF_DetailGrid2, public EditorTituloPagar {
public:
    explicit TF_Titulo_Pagar_Detalhe(TF_Titulo_Pagar* Registro);
    ~TF_Titulo_Pagar_Detalhe() override;

    TF_Titulo_Pagar* Registro;

    // --- state ---
    bool AtivaOuDesativa = false;
    int gerou_parcela = 0;
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    bool adiantamentoFornecedorDetalhe = false;

    // --- what the tabs built elsewhere add to the opening and the closing (each runs when set) ---
    // Opening step 7: the payment summary's currency rows and the day's quotation.
    std::function<void()> arranjaResumoMoedas;
    // Opening step 8: the tabs' lists, reopened in the order they were added.
    std::vector<std::function<void()>> listasAbertura;
    // Opening step 21: the distribution tab's template strip and account column.
    std::function<void()> ajustaAbaDistribuicao;
    // Opening step 24: the exchange-closing panel.
    std::function<void()> ajustaPainelFechamentoCambio;
    // Closing step 3: the distribution check.
    std::function<void()> verificaRateio;
    // Closing step 4: the payment summary's captions back to their base texts.
    std::function<void()> restauraLegendasResumo;

    // --- "Modalidade Pagamento": the title's lines and their window, created once with the editor ---
    std::unique_ptr<LinhasModalidadeTitulo> linhasModalidade;
    void criaModalidade();

    // --- tool bar ---
    ui::SpeedButton* b_parcela;
    TF_GerarParcelasContasPagar* F_GerarParcelas = nullptr; // the instalment dialog, created on first use
    // The title saved before instalments are made from it (being typed, not settled, opened to change).
    void salvaAntesDasParcelas();

    // --- header ---
    frame::LookupField* fldEmpresa;
    frame::LookupField* fldLocal;
    frame::LookupField* fldEspecie;
    frame::LookupField* fldFornecedor;
    frame::LookupField* fldBanco;
    frame::LookupField* fldIndice;
    ui::Panel* pnlCabecalho;
    ui::DBRadioGroup* RG_Origem;
    ui::DBEdit* DBEdit13; // local of payment
    ui::SpeedButton* B_Local;
    ui::DBEdit* DBEdit20; // company
    ui::SpeedButton* b_Empresa;
    ui::DBEdit* DBEdit15; // species
    ui::SpeedButton* B_Especie;
    ui::DBEdit* DBEdit1; // number
    ui::DBEdit* DBEdit2; // supplier
    ui::SpeedButton* b_Fornecedor;
    ui::Label* lblContrato;
    ui::DBEdit* DBEdit18; // contract
    ui::SpeedButton* B_Contrato;
    ui::Label* lblDocumento;
    ui::DBEdit* dbdtDocumento;
    ui::SpeedButton* b_Matricula;
    ui::Label* Label32; // "Emissão", with the purchase-invoice tab
    ui::DBText* txtCotacaoDia;

    // --- tabs ---
    ui::PageControl* PageControl1;
    ui::TabSheet* tsDocumento;
    ui::TabSheet* tsDistribuicao;
    ui::TabSheet* tsFavorecido;
    ui::TabSheet* tsModalidade;
    ui::TabSheet* tsHistoricoPagamento;
    ui::TabSheet* tsOcorrencias;
    ui::TabSheet* tsAnexos;
    ui::TabSheet* tsNotaEntrada;
    ui::TabSheet* tsHistoricoCancelamentoPagFor;
    ui::TabSheet* tsConversao;
    ui::TabSheet* tsTitulosAdiantamento;
    ui::TabSheet* tsHistCancelamentoBaixa;
    ui::TabSheet* tsHistoricoAprovacao;

    // --- "Documento" ---
    ui::Label* lblEmissao;
    ui::DBDateEdit* edtDataEmissao;
    ui::DBDateEdit* edtVencimentoOriginal;
    ui::DBDateEdit* edtVencimento;
    ui::DBEdit* edtIndice; // currency
    ui::SpeedButton* b_Indice;
    ui::DBEdit* edtValor;
    ui::DBEdit* edtJurosMulta;
    ui::DBEdit* edtMulta;
    ui::DBEdit* edtJurosMora;
    ui::DBEdit* edtMoraDiaria;
    ui::DBEdit* edtValorJuros;
    ui::DBEdit* edtTaxaBoleto;
    ui::DBEdit* edtDesconto;
    ui::DBComboBox* cbTipoDesconto;
    ui::DBDateEdit* edtDataDesconto;
    ui::DBEdit* edtDescontoDiario;
    ui::DBEdit* edtBanco;
    ui::SpeedButton* b_Banco;
    ui::DBEdit* edtNumeroTituloBanco;
    ui::DBEdit* edtDespesas;
    ui::TabSheet* tsObservacao;
    ui::TabSheet* tsObservacaoPagFor;
    ui::PageControl* pcObservacoes;
    ui::DBMemo* mObservacao;
    ui::DBMemo* mObservacaoPagFor;
    ui::Label* lblCotacaoDiaDoc; // "Cotação Dia" of the tab
    ui::DBText* txtCotacaoDiaDoc;
    ui::Panel* pnlFechamentoCambio; // "Fechamento Câmbio"
    ui::DBDateEdit* edtDataFechamentoCambio;
    ui::DBEdit* edtValorFechamentoCambio;

    // --- "Histórico Pagamento" ---
    db::Query* Q_Baixa;
    db::DataSource* DS_Baixa;
    db::Query* Q_ConfigTalmo;
    db::Query* Q_Resumo;
    db::DataSource* DS_Resumo;
    QString sql_baixa; // Q_Baixa's text as first opened
    ui::DBGrid* dbgBaixa;
    ui::Panel* pnlResumo;
    ui::GroupBox* pLegenda;
    ui::GroupBox* pMoedaNacional;
    ui::GroupBox* pCotacao;
    ui::GroupBox* pMoedaEstrangeira;
    ui::Label* lblCifraEstrangeira;
    ui::Label* lblLiquidadoN;
    ui::Label* txtLiquidadoN;
    ui::Label* lblLiquidado1;
    ui::Label* txtLiquidado1;
    ui::Label* lblLiquidado2;
    ui::Label* txtLiquidado2;
    ui::Label* lblEmAberto;
    ui::Label* txtEmAberto;
    // The old screen's height of the summary for the rows it shows, and the national panel's width.
    int alturaResumo() const { return alturaResumo_; }
    int larguraMoedaNacional() const { return larguraMoedaNacional_; }

    // --- "Distribuição Financeira" ---
    db::Query* Q_Custo_Titulo_Pagar;
    db::DataSource* DS_Custo_Titulo_Pagar;
    db::Query* Q_Total_Custo;
    ui::DBGrid* dbgCusto;
    ui::Panel* pnlTotalCusto;
    ui::Label* txtDistribuido;
    ui::Label* txtADistribuir;
    db::UpdateSql* Upd_Custo_Titulo_Pagar;
    void criaDistribuicao();
    // The row dialog, created with the editor.
    TF_Titulo_Pagar_Detalhe_Custo* F_Custo = nullptr;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::PopupMenu* pmCusto;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void habilitaBotoesCusto(bool adiciona, bool modifica, bool exclui);
    // The title's row saved (post, apply, commit) before a cost row is written, in a transaction of its own
    // when none is open.
    void gravaTituloAntesDoCusto();
    // The template strip "Tabela" (unified mode): search, apply.
    ui::Panel* pnlTabela;
    ui::Edit* edtTabela;
    ui::SpeedButton* b_tabela;
    ui::SpeedButton* b_aplicaTabela;
    ui::Label* lblDescricaoTabela;
    void b_tabelaClick();
    void edtTabelaExit();
    void b_aplicaTabelaClick();
    void criaRegrasCusto();
    void Q_Custo_Titulo_PagarAfterInsert();
    // The checks of a cost row, in order; a refusal aborts after its message.
    void Q_Custo_Titulo_PagarBeforePost();
    // A purchase invoice entered on or after the configuration's date keeps its rows' commitments and objects.
    bool custoBloqueadoPelaNota() const;
    static const QString kBloqueioNotaCusto;
    void AbreDistribuicao();
    void Q_Total_CustoAfterOpen();
    // What is still to distribute: the stored totals' rest, the title's value when nothing is stored.
    db::Decimal aDistribuir() const;
    // Aborts, after its message, while the stored distribution differs from the title's value (species that
    // require it).
    void Verifica_Rateio();
    // 0 add, 1 alter, 2 delete: true, or aborts after its message.
    bool VerificaPermissaoDistribuicao(int operacao);

    // --- "Ocorrências" and the cancellation histories ---
    db::Query* Q_HistoricoOcorrencia;
    db::DataSource* DS_HistoricoOcorrencia;
    db::UpdateSql* Upd_HistoricoOcorrencia;
    ui::DBGrid* dbgOcorrencia;
    ui::SpeedButton* b_add_ocorrencia;
    ui::SpeedButton* b_del_ocorrencia;
    ui::PopupMenu* pmOcorrencia;
    ui::MenuItem* AdicionaOcorrencia1;
    ui::MenuItem* ExcluiOcorrencia1;
    TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Ocorrencia = nullptr; // the occurrence dialog, created with the editor
    db::Query* Q_HistoricoCancelamento;
    db::DataSource* DS_HistoricoCancelamento;
    ui::DBGrid* dbgHistCancelamento;
    db::Query* Q_HistoricoCancelamentoPagFor;
    db::DataSource* DS_HistoricoCancelamentoPagFor;
    ui::DBGrid* dbgHistCancelamentoPagFor;
    void criaOcorrencias();
    void AbreOcorrencias();
    void AbreHistoricosCancelamento();
    void b_add_ocorrenciaClick();
    void b_del_ocorrenciaClick();
    void Q_HistoricoOcorrenciaAfterInsert();
    void Q_HistoricoOcorrenciaBeforePost();
    void Q_HistoricoOcorrenciaBeforeDelete();
    // The title read again after an occurrence changed it, without writing it back; the cost rows reopened
    // and the header locked (also when the reading fails).
    void AtualizaTituloOcorrencia();
    // A click in the list's description column shows the occurrence's observation.
    void dbgOcorrenciaClick();
    TipoOcorrenciaPagar tipoOcorrencia(const QVariant& id) const;
    QString textoPermissaoOcorrencia(const QString& descricao) const;
    void gravaTituloAntesDaOcorrencia(bool mesmoBaixado);
    // The title saved (in refund mode without the register's checks) and left in edit.
    void gravaTituloEMantemEdicao();
    // Runs work in a transaction of its own, committed when work returns, or in the one already open.
    static void emTransacao(const std::function<void()>& work);
    // Refund mode: the current row deleted and applied at once, so the deletion cannot be lost with the cache.
    static void excluiJa(db::Query& q);

    // --- "Anexos": the title's files, and the attachments of a purchase invoice ---
    db::Query* Q_TituloPagarAnexos;
    db::DataSource* DS_TituloPagarAnexos;
    db::UpdateSql* Upd_TituloPagarAnexos;
    ui::DBGrid* dbgAnexos;
    ui::SpeedButton* B_AdicionaAnexos;
    ui::SpeedButton* B_ModificaAnexos;
    ui::SpeedButton* B_ExcluiAnexos;
    ui::PopupMenu* pmAnexos;
    ui::MenuItem* AdicionaAnexos1;
    ui::MenuItem* ModificaAnexos1;
    ui::MenuItem* ExcluiAnexos1;
    TF_Titulo_Pagar_Detalhe_Anexos* F_Anexos = nullptr; // the attachment dialog, created with the editor
    void criaAnexos();
    void AbreAnexos();
    void tabAnexosShow();
    void B_AdicionaAnexosClick();
    void B_ModificaAnexosClick();
    void B_ExcluiAnexosClick();
    void Q_TituloPagarAnexosAfterOpen();
    void Q_TituloPagarAnexosAfterInsert();
    void Q_TituloPagarAnexosBeforePost();
    // The current attachment's stored file written to the temporary folder and opened.
    void dbgAnexosArquivoClick();
    // The invoice's attachment window for the invoice key; the warning when it has none.
    void AbreAnexosNotaEntrada(const QVariant& sequencialNotaEntrada);

    // --- "Nota Entrada" / "Compensação" and "Títulos de Adiantamento" ---
    db::Query* Q_NotaEntrada;
    db::DataSource* DS_NotaEntrada;
    ui::Panel* pnlNotaEntrada;
    ui::DBGrid* dbgNotaEntrada;
    ui::SpeedButton* B_Vencimentos;
    ui::SpeedButton* B_AnexosNotaEntrada;
    ui::PopupMenu* pmNotaEntrada;
    ui::MenuItem* Vencimentos1;
    ui::Panel* pnlCompensacao;
    db::Query* Q_Total;
    db::DataSource* DS_Total;
    ui::DBGrid* dbgTotal;
    db::Query* Q_TipoBaixa;
    db::DataSource* DS_TipoBaixa;
    ui::DBGrid* dbgTipoBaixa;
    db::Query* Q_TitulosAdiantamento;
    db::DataSource* DS_TitulosAdiantamento;
    ui::DBGrid* dbgTitulosAdiantamento;
    ui::Label* txtTotalPago;
    void criaVinculos();
    // Opening step 2 (the tab's caption and layout by origin) and the invoice and advance lists.
    void AbreVinculos();
    void Q_NotaEntradaAfterOpen();
    void B_VencimentosClick();
    void B_AnexosNotaEntradaClick();

    // --- "Favorecido", the contract box, the enrolment search, "Conversão", "Histórico Aprovação" ---
    ui::DBEdit* edtFavorecido;
    ui::SpeedButton* btnFavorecido;
    ui::Label* lblCgcFavorecido;
    ui::DBEdit* edtCgcFavorecido;
    void criaOutrosVinculos();
    void edtFavorecidoExit();
    void btnFavorecidoClick();
    // The CNPJ/CPF caption and mask of the favoured party by its account's person type.
    void ajustaDocumentoFavorecido(const QString& tipoPessoa);

    // --- the sale-order panel of "Documento"
    ui::Panel* pnlOrdemVenda;
    ui::DBEdit* edtOrdemExp;
    ui::SpeedButton* btnOrdemVenda;
    ui::Label* lblOrdemVenda;
    void criaOrdemVenda(ui::TabSheet* documento);
    void btnOrdemVendaClick();
    void edtOrdemExpExit();
    // Opening step 35: the panel shown only for a title settled by a compensation ("CD") with receivables.
    void ExibeOrdemVenda();
    void B_ContratoClick();
    void DBEdit18Exit();
    void b_MatriculaClick();
    db::Query* Q_ConversaoOrigem;
    db::DataSource* DS_ConversaoOrigem;
    ui::DBGrid* dbgConversaoOrigem;
    db::Query* Q_ConversaoDestino;
    db::DataSource* DS_ConversaoDestino;
    ui::DBGrid* dbgConversaoDestino;
    ui::Label* txtConversao;
    ui::Label* txtDataConversao;
    ui::Label* txtValorConversao;
    db::Query* Q_HistoricoAprovacao;
    db::DataSource* DS_HistoricoAprovacao;
    ui::DBGrid* dbgHistoricoAprovacao;
    // Opening step 31: the conversion views (the tab shown with destination rows) and the approval history.
    void AbreConversao();
    void AbreHistoricoAprovacao();

    // --- the payment-history print "Histórico Pagamento" ---
    ui::SpeedButton* b_imprimir;
    ui::PopupMenu* pmBaixa;
    ui::MenuItem* Imprime1;
    std::unique_ptr<report::Report> RB_Relatorio;
    report::ImageItem* ppImgLogo = nullptr;
    int ppImgLogoTag = 0; // 1 once the company logo was loaded (or failed)
    report::LabelItem* ppLblLiquidadoN = nullptr;
    report::LabelItem* ppTxtLiquidadoN = nullptr;
    report::LabelItem* ppLblLiquidadoE = nullptr;
    report::LabelItem* ppTxtLiquidadoE = nullptr;
    report::LabelItem* ppLblEmAberto = nullptr;
    report::LabelItem* ppTxtEmAberto = nullptr;
    void criaRelatorioHistorico();
    // Steps 1 to 3 of the print: false (after the message) without payments; the summary lines hidden and moved
    // as the screen's captions are; the header, lines and figures of this title.
    bool preparaRelatorioHistorico();
    // The report laid out for this title (what the preview shows).
    report::Document documentoHistorico();
    void b_imprimirClick();

    // --- what the register asks of its editor ---
    void setAtivaOuDesativa(bool ativa) override { AtivaOuDesativa = ativa; }
    void habilitaParcela(bool habilita) override;
    void NovoRegistro(db::Query& tabela) override;
    void AlteraRegistro(db::Query& tabela) override;
    void MostraRegistro(db::Query& tabela) override;
    void mostraModal() override;
    void ExcluiRegistro(db::Query& tabela) override;
    void reabreTotal(const QVariant& chave) override;
    bool possuiRateio() const override { return false; }
    // A purchase invoice's title takes the invoice's distribution when its value changed or it has no rows.
    void GeraCustoTituloPagar() override;
    bool geraCustoEmCurso_ = false;
    void mostraOrdemVenda(const QString& descricao) override;
    void focaDataDesconto() override;
    void focaEspecie() override;
    void bloqueiaDataEmissao() override;
    void bloqueiaEmpresa() override;
    void habilitaOrigens(bool habilita) override;
    void habilitaOrigem(const QString& codigo, bool habilita) override;
    void desabilita_origem_avulso() override;
    bool AdiantamentoFornecedorDetalhe() const override { return adiantamentoFornecedorDetalhe; }

    // --- window ---
    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    void B_GravaClick() override;
    void B_NovoClick() override;
    void b_parcelaClick();
    void PageControl1Change();
    void DBEdit1Exit();
    void DBEdit20Exit(); // company
    void DBEdit13Exit(); // local of payment
    void DBEdit15Exit(); // species
    void DBEdit2Exit();  // supplier
    void DBEdit10Exit();
    void b_BancoClick(); // bank search
    // --- the "Documento" tab's money and dates ---
    // The server's updated value read again; in edit or insert it and the net value go into the row.
    void Calcula_Valor_Liquido();
    db::Decimal CalculaValorLiquidoTitulo() const;
    void dbMultaPercExit();       // fine %
    void DBEdit8Exit();           // fine
    void dbMoraPercExit();        // late %
    void DBEdit12Exit();          // interest value
    void dbEdtTaxaBoletoExit();   // slip fee
    void AdrockDBCalcEdit4Exit(); // discount
    void DBComboBox1Exit();       // discount type
    void DBEdit16Exit();          // daily discount
    void DBDateEdit2Exit();       // first due date
    void DBDateEdit3Exit();       // due date
    void DBDateEdit4Exit();       // discount date
    // A discount date after the due date is cleared, with its message.
    void VerificaDataDesconto();
    void DBEdit7Exit(); // value, and the exchange-closing value
    void DBEdit4Exit(); // currency
    // The exchange-closing panel shown for a title not in the national currency; hidden, its fields cleared
    // (only when the row may be changed).
    void AjustaPainelFechamentoCambio();
    // --- "Histórico Pagamento" ---
    void AbreHistoricoPagamento();
    void Q_BaixaAfterOpen();
    // Legend and national panels; the quotation and foreign ones only for a foreign title.
    void ArrumaPainelMoedas(bool Estrangeira);
    // The summary's captions and rows by the configuration's currencies and the title's payments.
    void ArrumaResumoMoedas();
    void RestauraLegendasResumo();
    // The gross of the direct payments not made through a modality line, reversals subtracted.
    db::Decimal SomaPagamentosTitulo();
    void RG_OrigemEnter();
    void RG_OrigemChange();
    void RG_OrigemClick();
    void RG_OrigemExit();
    // Refuses a company the user may not use: the field gets the focus back and the error is raised.
    void VerificaEmpresaPermitida(const QVariant& codigo, ui::Control* campo);
    void SugereLocalCobranca();

    // --- operations ---
    // Posts the row, applies and commits the cache, back to edit; no transaction of its own. On any error
    // the row goes back to edit and the error is raised again.
    // juntoAoSalvamento runs after the title's apply, before its cache is cleared: in the caller's transaction
    // both stand or fall together, and a failure leaves the title's change pending.
    void Gravar(db::Query& Titulo, const std::function<void()>& juntoAoSalvamento = {});
    void AtivaDesativaControle();
    void habilita_origem_previsao();
    void AjustaDataEmissao();
    // The opening's steps, in order, after the design state.
    void Abertura();
    // Every control an opening touches back to its design state.
    void EstadoInicial();

    // Position of an origin code in the group (-1 when the list has none).
    int posicaoOrigem(const QString& codigo) const;

private:
    frame::LookupField* campoPesquisa(ui::Control* parent, const char* edit, const char* botao, const char* rotulo,
                                      const char* codigo, const char* nome, const frame::LookupEntity& entidade);
    static frame::LookupEntity entidadeEmpresa();
    static frame::LookupEntity entidadeEspecie();
    static frame::LookupEntity entidadeFornecedor();
    static frame::LookupEntity entidadeBanco();
    static frame::LookupEntity entidadeIndice();
    void ligaCabecalho();
    // Whether the stored title has purchase invoices (its own or through instalments).
    bool possuiNotas() const;
    // The detach the origin switch asked for, run with the title's save.
    void desanexaNotas(const QVariant& chave);
    bool desanexaNotas_ = false;
    bool editandoTitulo() const;
    db::Field& campoTitulo(const char* nome) const;
    ValoresTitulo valoresTitulo() const;
    void ligaValores();
    // Whether the day's quotation shows: a currency neither national nor the first foreign one.
    bool mostraCotacaoDia() const;
    void criaHistoricoPagamento();
    void alturaResumo(int altura);
    int alturaResumo_ = 83;
    int larguraMoedaNacional_ = 608;
    QVariant moedaInternacional1_, moedaInternacional2_;
    int oldOrigem = -1;
    bool refundMode() const;
    bool registroVisivel() const;
    void replicacao();
    bool pendente() const;
    // The minimum due term of the place of payment; false when it refused (message shown, focus moved).
    bool prazoVencimentoAceito();
    // Fields enabled together with their search button, painted white or grey.
    void habilita(ui::Control* campo, bool on);
    std::vector<ui::Control*> camposCabecalho() const;
    bool abrindo_ = false;
};

extern TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe;

} // namespace finance
