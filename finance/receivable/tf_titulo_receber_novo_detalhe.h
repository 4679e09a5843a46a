#pragma once
#include "frame/bases/tf_detail_grid2.h"
#include <QVariant>

namespace db {
class DataSource;
class Dataset;
class Decimal;
class Query;
class UpdateSql;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class MenuItem;
class PopupMenu;
} // namespace ui

namespace ui {
class CheckBox;
class Control;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class DBRadioGroup;
class DBText;
class GridView;
class GroupBox;
class Label;
class PageControl;
class Panel;
class RadioButton;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class TF_Titulo_Receber_Novo;

// Where the rows of the received-totals panel go: the "Em Aberto" row's top, its values' top and the
// panel's height, and which foreign "Liquidado" rows show.
struct LayoutTotais {
    int topoEmAberto = 0;
    int topoValoresEmAberto = 0;
    int altura = 0;
    bool liquidado1 = false;
    bool liquidado2 = false;
};

// Where the groups of the totals panel go (horizontal positions and the national group's width).
struct PosicaoGrupos {
    int cambio = 0, estrangeiro = 0, nacional = 0, larguraNacional = 0;
};

// The editor of one receivable title: the current row of its register's list Q_Titulo_Receber, saved
// through the register's record rules. The header holds the coded references, each with its search and
// leave rule; the "Documento" tab the dates, value, charges and currency; the toolbar the instalments and
// the approval command.
class TF_Titulo_Receber_Novo_Detalhe : public frame::TF_DetailGrid2 {
public:
    // Owned by its register, which it reads.
    explicit TF_Titulo_Receber_Novo_Detalhe(TF_Titulo_Receber_Novo* Registro);
    ~TF_Titulo_Receber_Novo_Detalhe() override;

    TF_Titulo_Receber_Novo* Registro;

    // --- window state ---
    bool PesquisarConta = false;
    double NewCodBanco = 0, OldCodBanco = 0;
    int gerou_parcela = 0;
    int gerou_abatimento_integral = 0;
    double mora = 0, multa = 0;
    double old_banco = 0, new_banco = 0, old_conta = 0, new_conta = 0;
    int plano_contas_unificado = 0;
    int nUtilizaEmpresaLocal = 0;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    bool vErroHomologacao = false;
    bool vMostrouTelaImpressaoBoleto = false;
    // What verifica_conta_contabil found for the commitment's account.
    int possui_objeto_custo = 0;
    int possui_centro_custo = 0;
    double codigo_conta_contabil = 0;
    // The installation setting utiliza_academico when the origin choice was filled.
    int utiliza_academico = 0;
    // Where the totals panel was last laid out.
    LayoutTotais layoutTotais;
    PosicaoGrupos posicaoGrupos;

    // --- data ---
    db::Query* Q_Parametros;       // TALMO_FIN.PARAMETROS of the row's company
    db::Query* Q_ParametrosVendas; // TALMO_VEN.PARAMETROS of the row's company
    db::Query* Q_DocumentoOrigem;  // the origin document of the title
    db::Query* Q_Cotacao;          // the title's quotation
    db::Query* Q_Indice;           // the indexes of the profit-or-loss list
    db::DataSource* DS_Indice;

    // --- header ---
    ui::DBEdit* edtNumeroTitulo;
    ui::DBText* txtChave;
    frame::LookupField* fldCliente;
    ui::Label* lblCnpj; // the customer's CGC
    frame::LookupField* fldCedente;
    frame::LookupField* fldEmitente;
    frame::LookupField* fldRepresentante;
    frame::LookupField* fldEmpresa;
    frame::LookupField* fldEmpresaLocal;
    frame::LookupField* fldEspecie;
    frame::LookupField* fldEspecieCobranca;
    frame::LookupField* fldEmpenho;
    ui::Label* lblEmpenho; // "Empenho" or "Conta Contábil"
    frame::LookupField* fldObjetoCusto;
    ui::Label* lblObjetoCusto;
    frame::LookupField* fldBanco;
    frame::LookupField* fldContaCorrente;
    ui::Label* lblContaCorrente;
    ui::Label* lblDocumentoOrigem;
    ui::Label* txtDocumentoOrigem;
    ui::DBRadioGroup* rgOrigem; // the origin choice, bound to ORIGEM
    ui::DBText* txtUsuarioCriacao;
    ui::DBText* txtUsuarioAprovacao;
    ui::Label* lblAprovacao; // "Aprovação" or "Reprovação"

    // --- tabs ---
    ui::PageControl* PageControl1;
    ui::TabSheet* tsDocumento;
    ui::TabSheet* tsInstrucoes;
    ui::TabSheet* tsBoleto;
    ui::TabSheet* tsNegociacao;
    ui::TabSheet* tsHistoricoRecebimento;
    ui::TabSheet* tsConversao;
    ui::TabSheet* tsSerasa;
    ui::TabSheet* tsLucrosPerdas;
    ui::TabSheet* tsObservacoes;
    ui::TabSheet* tsComentarios;
    ui::TabSheet* tsComissao;
    ui::TabSheet* tsHistCancelamentoBaixa;

    // "Documento"
    ui::Label* lblEmissao; // "Emissão" or "Movimento"
    ui::DBDateEdit* edtDataEmissao;
    ui::DBDateEdit* edtVencimentoOriginal;
    ui::DBDateEdit* edtVencimento;
    ui::DBEdit* edtValor;
    ui::DBText* txtCifraValor;
    ui::DBEdit* edtMulta;
    ui::DBEdit* edtMora;
    ui::DBEdit* edtDesconto;
    ui::DBDateEdit* edtDataDesconto;
    ui::DBEdit* edtAbatimento;
    ui::DBEdit* edtDespesas;
    ui::DBEdit* edtNumeroTituloBanco;
    ui::DBEdit* edtNossoNumeroCorrespondente;
    frame::LookupField* fldIndice;
    ui::DBEdit* edtValorAtualizado;
    ui::DBText* txtCifraAtualizado;
    ui::DBMemo* memObservacao;
    ui::DBEdit* edtNotaSaida;
    ui::DBEdit* edtEspecieNota;
    ui::DBEdit* edtSerieNota;
    ui::Panel* pnlNotaEntrada;
    ui::DBEdit* edtDataBaixaPerda;
    ui::DBDateEdit* edtDataFechamentoCambio;
    ui::DBEdit* edtValorFechamentoCambio;
    ui::Label* lblCotacaoDia;
    ui::DBText* txtCotacaoDia;
    ui::DBText* txtCotacaoEmissao;

    // "Lucros e Perdas"
    ui::DBDateEdit* edtDataLucroPerda;
    ui::DBLookupComboBox* cbIndiceLucroPerda;
    ui::DBEdit* edtValorLucroPerda;

    // "Histórico Recebimento": the totals panel
    ui::Panel* pnlTotais;
    ui::GroupBox* gbCambio;
    ui::GroupBox* gbEstrangeiro;
    ui::Label* lblCifraEstrangeira;
    ui::GroupBox* gbNacional;
    ui::Label* lblLiquidado;
    ui::Label* lblLiquidadoE1;
    ui::Label* lblLiquidadoE2;
    ui::Label* lblEmAberto;
    // values of the received summary
    ui::Label* txtLiquidadoN = nullptr;
    ui::Label* txtLiquidadoE1 = nullptr;
    ui::Label* txtLiquidadoE2 = nullptr;
    ui::Label* txtLiquidadoDolar = nullptr;

    // "Boleto"
    ui::SpeedButton* btnVisualiza;
    ui::SpeedButton* btnEnvia;
    ui::SpeedButton* btnAtualizar;
    ui::SpeedButton* btnSubstituir;
    ui::SpeedButton* btnComplementar;
    // the title's stored slips, newest first (read-only) and the checks' queries
    db::Query* qryTituloReceberBoleto = nullptr;
    db::DataSource* DS_TituloReceberBoleto = nullptr;
    ui::GridView* dbgBoleto = nullptr;
    db::Query* Q_InstrucaoValor = nullptr;   // instructions that changed the value (with a stored slip)
    db::Query* Q_VerficaConversao = nullptr; // conversions with this title as destination, origin 'B'
    db::Query* Q_RetiradaBanco = nullptr;    // POSSUI_RETIRADA_BANCO
    // "Serasa/PEFIN": the titles of the title's PEFIN item and the item's slip
    db::Query* Q_OrigemSerasa = nullptr;
    db::DataSource* DS_OrigemSerasa = nullptr;
    ui::GridView* dbgOrigemSerasa = nullptr;
    db::Query* Q_BoletoSerasa = nullptr;
    db::DataSource* DS_BoletoSerasa = nullptr;
    ui::GridView* dbgBoletoSerasa = nullptr;
    ui::SpeedButton* btnVisualizaBoletoSerasa = nullptr;

    // "Instruções"
    db::Query* Q_Instrucao;        // the title's instructions (cached)
    db::UpdateSql* UPD_Instrucao;
    db::DataSource* DS_Instrucao;
    ui::DBGrid* dbgInstrucao;
    ui::SpeedButton* b_add_instrucao;
    ui::SpeedButton* b_mod_instrucao;
    ui::SpeedButton* b_del_instrucao;
    ui::PopupMenu* pmInstrucao;
    ui::MenuItem* AdicionaInstrucao1; // Insert
    ui::MenuItem* ExcluiInstrucao1;   // Ctrl+Delete
    // "Observações" (cooperatives) and "Comentários"
    // settlements ("Histórico Recebimento")
    ui::Panel* pnlRecebimentos = nullptr;
    db::Query* Q_Recebimentos = nullptr;
    // the first and second receipt currencies other than the national one, and the received summary
    db::Query* Q_MoedasRecebidas = nullptr;
    db::Query* Q_Resumo = nullptr;
    db::DataSource* DS_Recebimentos = nullptr;
    ui::DBGrid* dbgRecebimentos = nullptr;
    // "Negociação": the bordereau
    db::Query* Q_Bordero = nullptr;
    db::DataSource* DS_Bordero = nullptr;
    ui::RadioButton* rbBanco = nullptr;
    ui::RadioButton* rbFactoring = nullptr;
    ui::CheckBox* cbRetornadoCarteira = nullptr;
    // "Conversão": the conversions (listed under key 50), their origins and the last one's destinations
    db::Query* Q_Conversao = nullptr;
    db::DataSource* DS_Conversao = nullptr;
    ui::DBGrid* dbgConversao = nullptr;
    db::Query* Q_ConversaoOrigem = nullptr;
    db::DataSource* DS_ConversaoOrigem = nullptr;
    ui::DBGrid* dbgConversaoOrigem = nullptr;
    db::Query* Q_ConversaoDestino = nullptr;
    db::DataSource* DS_ConversaoDestino = nullptr;
    ui::DBGrid* dbgConversaoDestino = nullptr;
    // "Comissão" and "Hist. Cancelamento Baixa": detail lists of the register's current title
    db::Query* Q_Comissao = nullptr;
    db::DataSource* DS_Comissao = nullptr;
    ui::DBGrid* dbgComissao = nullptr;
    db::Query* Q_ComissaoTransferida = nullptr;
    ui::Panel* pnlComissaoTransferida = nullptr;
    ui::Label* lblTitulosComissao = nullptr;
    db::Query* Q_HistCancelamentoBaixa = nullptr;
    db::DataSource* DS_HistCancelamentoBaixa = nullptr;
    ui::DBGrid* dbgHistCancelamentoBaixa = nullptr;
    db::Query* Q_Observacao;
    db::UpdateSql* UPD_Observacao;
    db::DataSource* DS_Observacao;
    ui::DBGrid* dbgObservacao;
    ui::SpeedButton* b_add_observacao;
    ui::SpeedButton* b_mod_observacao;
    ui::SpeedButton* b_del_observacao;
    db::Query* Q_Comentario;
    db::UpdateSql* UPD_Comentario;
    db::DataSource* DS_Comentario;
    db::Query* Q_ParametrosVendaCobranca; // who may delete comments, for the title's company and the user
    ui::DBGrid* dbgComentario;
    ui::SpeedButton* b_add_comentario;
    ui::SpeedButton* b_mod_comentario;
    ui::SpeedButton* b_del_comentario;
    // --- toolbar and panels ---
    ui::SpeedButton* b_parcela;    // "G&erar Parcelas"
    ui::SpeedButton* btnAprovacao; // "Enviar Aprovação"
    ui::Panel* pnlCorrespondente;  // correspondent bank and account
    ui::Panel* pnlAprovacao;       // DESCRICAO_SITUACAO_APROVACAO

    // --- window ---
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose(ui::CloseAction& Action) override;
    void B_NovoClick() override;
    void Grava() override;
    void B_SairClick() override;
    void PageControl1Change();

    // Reopens Q_Parametros for the row's company.
    void AbreParametros();
    // Fills the origin choice: D P F T A (M when utiliza_academico is 1) O.
    void PreencheOrigem();

    // --- show steps kept as members ---
    void AbreDocumentoOrigem();
    void AbreRecebimentos();   // settlements and bordereaux
    void AbreObservacoes();    // instructions and observation rows
    void AbreResumoRecebido(); // foreign-receipt currencies and the received summary
    void AbreBoletos();        // the slip list
    void CriaAcompanhamento(); // the follow-up window of the comments tab
    void EscondeComissaoTransferida();
    void RestringeBotoesBoletoSupplier();
    // --- slips ("Boleto", "Serasa/PEFIN") ---
    // The invoice behind the title must be authorised: raised in a batch, shown and aborted otherwise.
    void VerificaSituacaoNota(double p_sequencial_titulo_receber);
    void btnVisualizaBoletoClick();
    // "Atualizar": one title through the slip dialog, or the register's ticked titles in a batch.
    void btnNovoBoletoClick();
    void btnEnviaClick();
    void btnComplementarClick();
    void btnSubstituirBoletoClick();
    // The PEFIN item's slip: a temporary title made on the server, its slip stored on the item, the title removed.
    void btnVisualizaBoletoSerasaClick();
    // The Serasa/PEFIN tab's lists of the title (by the tab change); the PEFIN button by the item's row.
    void AbreSerasa();
    // Whether a title has receipt history (Q_Recebimentos, reopened for another title).
    bool PossuiHistoricoRecebimento(const QVariant& chave);
    // Whether an instruction has changed the value of a title that has a stored slip.
    bool ValorModificadoPorInstrucao(const QVariant& chave);
    void AjustaEdicaoDataEmissao();
    void BloqueiaComponentes();
    // Field states by mode (show step 17).
    void EstadoCampos();
    // Discount enabled unless an instruction "T" is there; local company unless one "L" is there.
    void AjustaDescontoEEmpresaLocal();
    bool TemInstrucao(const QString& campoModificacao) const;
    // The approval command and panel.
    void AjustaAprovacao();
    void PintaSituacaoAprovacao();
    void btnAprovacaoClick();
    // --- observation rows and comments ---
    void AbreComentarios();
    void b_add_observacaoClick();
    void b_mod_observacaoClick();
    void b_del_observacaoClick();
    void Q_ObservacaoAfterInsert(db::Dataset& DataSet);
    void Q_ObservacaoAfterPost(db::Dataset& DataSet);
    // The save's step: a row being edited posted and every row applied inside the title's transaction.
    void GravaObservacoes();
    void b_add_comentarioClick();
    void b_mod_comentarioClick();
    void b_del_comentarioClick();
    void Q_ComentarioAfterInsert(db::Dataset& DataSet);
    // --- collection instructions ---
    void AbreInstrucoes();
    void b_add_instrucaoClick();
    void b_mod_instrucaoClick();
    void b_del_instrucaoClick();
    void dbgInstrucaoDblClick();
    // "Exclui" and "Modifica" by the current instruction.
    void EstadoBotoesInstrucao();
    void Q_InstrucaoAfterInsert(db::Dataset& DataSet);
    void Q_InstrucaoBeforePost(db::Dataset& DataSet);
    void Q_InstrucaoBeforeDelete(db::Dataset& DataSet);
    // The instruction dialog's commit hook: the title read again inside its transaction and written into the
    // register's row in place, with the marker row of list 43.
    void RecarregaTituloReceber(bool Excluindo);
    void AtualizaTituloReceber();
    // "Operação não permitida! Usuário: "…"…" for a kind the user may not use.
    QString mensagemPermissaoInstrucao(const QString& descricao) const;
    // "G&erar Parcelas": the instalments window on the saved title, then the register on the last one.
    void b_parcelaClick();

    // --- the header's rules ---
    void ClienteExit();
    void CedenteExit();
    void EmitenteExit();
    void RepresentanteExit();
    void EmpresaExit();
    void EmpresaLocalExit();
    void EspecieExit();
    void EspecieCobrancaExit();
    void EmpenhoExit();
    void ObjetoCustoExit();
    void rgOrigemChange();
    // The searches: the chosen code goes into the field and its leave rule runs.
    void PesquisaCampo(frame::LookupField* campo, const QStringList& sql, const QVariantMap& parametros, int coluna,
                       const std::function<void()>& saida);
    void ObjetoCustoPesquisa();
    void verifica_conta_contabil(double codigo_empenho);
    void HabilitaCampos(bool Habilitar);
    // The company field read-only and its search button disabled (after a replicated post).
    void BloqueiaEmpresa();
    // The emission date read-only, in the button-face colour.
    void BloqueiaDataEmissao();

    // --- bank and account ---
    void BancoEnter();
    void BancoExit();
    void BancoPesquisa();
    void ContaCorrenteChange();
    void ContaCorrenteExit();
    void ContaCorrentePesquisa();
    QVariant pesquisaContaCorrente(int colunaRetorno);
    void LimpaContaCorrente();
    bool BuscarDadosConta(double sequencial_conta_corrente);
    // The bank account of the row checked against its bank and company.
    void ValidaContaCorrente();

    // --- value, currency and charges ---
    void ValorExit();
    void IndiceExit();
    void DescontoEnter();
    void DescontoExit();
    void VencimentoOriginalExit();
    // A new title's due date typed first is its first due date too.
    void VencimentoExit();
    void IndiceLucroPerdaExit();
    void AjustaDataDesconto();
    void HabilitaDesconto(bool Habilitar);
    void ExibePaineisMoeda(bool Exibir);
    void ApresentaMoedas();
    void AbreCotacao();
    static db::Decimal CotacaoIndiceHoje(const QVariant& indice);
    static QString CifraIndice(const QVariant& indice);

private:
    void criaAbaInstrucoes();
    void criaAbasRelacionadas();
    void criaAbaRecebimentos();
    void criaAbasNegociacao();
    void criaAbasBoleto();
    void AbreConversoes();
    void MostraComissaoTransferida();
    void abreMoedasRecebidas();
    // A sum of the received summary (VALOR_LIQUIDO_N, _E1, _E2, _DOLAR); 0 while it is not open.
    double resumo(const char* campo) const;
    // The title's row saved when it has changes and put back in edit state (before an instruction).
    void gravaTituloAntesDaInstrucao();
    frame::LookupField* campo(ui::Control* parent, const char* edit, const char* button, const char* label,
                              const char* codigo, const char* nome);
    bool editando() const;
    bool inserindo() const;
    QVariant valor(const char* coluna) const;
    void grava(const char* coluna, const QVariant& v);
    QVariant moedaNacional() const;
    // The batch of btnNovoBoletoClick over the register's ticked rows without a slip.
    void loteNovosBoletos();
    // The complementary ('C') or substitute ('S') window, then the refresh of the title.
    void abreBoletoComplementar(const QString& origem);
    void recarregaAposComplementar();
    // Steps 1-4 shared by "Complementar" and "Substituir" (tipoBoleto names the slip in the conversion refusal);
    // false when refused by a message.
    bool verificaConversao(const QString& tipoBoleto);
    // CODIGO_INSTRUCAO_CANCELAMENTO of the company's sales parameters.
    QString instrucaoCancelamento() const;
    // The slip account of a title row: the correspondent's when set.
    static double contaBoleto(db::Dataset& linha);
};

// The editor's one instance, created by its register.
extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;

// The colours of an editable, a locked and a menu-coloured field.
QColor corEditavel();
QColor corTravado();
QColor corMenu();

} // namespace finance
