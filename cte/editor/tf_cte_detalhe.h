#pragma once
#include "frame/bases/tf_detail_grid5.h"
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class DataSource;
class Decimal;
class Dataset;
class Field;
class Query;
class UpdateSql;
} // namespace db

namespace frame {
class LookupField;
}

namespace cte::taxes {
struct IcmsParameterValues;
struct PisCofinsValues;
} // namespace cte::taxes

namespace ui {
class Container;
class Control;
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBRadioGroup;
class DBText;
class GridColumn;
class GridView;
class GroupBox;
class PopupMenu;
class Label;
class PageControl;
class Panel;
class PopupMenu;
class RadioButton;
class TabSheet;
} // namespace ui

// Receivable titles
namespace finance {
class TituloReceberNovoWindow;
}
namespace ui {
class DBCheckBox;
class PopupMenu;
} // namespace ui
namespace cte {
class DetailList;
}

namespace cte {

class DetailList;
class TF_Cte;
class TF_CteDetalheMotorista;
class TF_CteDetalheVeiculo;

// The CTe editor: edits the register's current row of MainTable in place (every header control is bound
// to the register's DS_MainTable; no copy of the row), opens the CTe's detail lists and code lists, and
// sets which tabs and inputs are open for the CTe's finality, origin and release state. The register
// creates the one instance, unowned, and frees it with itself. One class over several files: the window
// and its life here, a file per tab (tf_cte_detalhe_<tab>.cpp), the show, the finality and locks, the
// saving, the statements.
class TF_CteDetalhe : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalhe(TF_Cte& registro);

    // The register whose row is edited; it also lends Q_Observacoes, Q_Empresa, edtEmitente and its flags.
    TF_Cte& F_Cte;

    // --- state of the window ---
    QString SQL;                       // the last search opened from a search button
    QVariant old_categoria_transporte; // category on entering the category field
    QVariant new_categoria_transporte; // and on leaving it
    bool ObrigaDadosFiscais = false;   // the company requires the fiscal data of NF-e documents
    QString MASK_CNPJ;
    double codigoRemetenteNew = 0, codigoRemetenteOld = 0;
    double codigoDestinatarioNew = 0, codigoDestinatarioOld = 0;
    double codigoExpedidorNew = 0, codigoExpedidorOld = 0;
    double codigoRecebedorNew = 0, codigoRecebedorOld = 0;
    // city codes of the start and end of the service: last typed (new) and last used for numbering (old)
    double newInicioPrestacaoServico = 0, oldInicioPrestacaoServico = 0;
    double newFinalPrestacaoServico = 0, oldFinalPrestacaoServico = 0;

    // --- detail lists of the CTe (parameter ID_CTE, cached updates) ---
    db::Query* Q_CteCarga;
    db::Query* Q_CteComplemento;
    db::Query* Q_CteDocumentosNFe;
    db::Query* Q_CteDocumentosNotaFiscal;
    db::Query* Q_CteDocumentosOutros;
    db::Query* Q_CteSeguro;
    db::Query* Q_CteServicoComponente;
    db::Query* Q_CteValePedagio;
    db::Query* Q_CteTituloReceber;
    db::Query* Q_SubContratacao;
    db::Query* Q_CteVeiculo;
    db::Query* Q_CteMotorista;
    db::Query* Q_documentoAnterior;
    db::Query* Q_PagamentoFrete; // its parameter is set before each opening
    db::DataSource* DS_CteCarga;
    db::DataSource* DS_CteComplemento;
    db::DataSource* DS_CteDocumentosNFe;
    db::DataSource* DS_CteDocumentosNotaFiscal;
    db::DataSource* DS_CteDocumentosOutros;
    db::DataSource* DS_CteSeguro;
    db::DataSource* DS_CteServicoComponente;
    db::DataSource* DS_CteValePedagio;
    db::DataSource* DS_CteTituloReceber;
    db::DataSource* DS_SubContratacao;
    db::DataSource* DS_CteVeiculo;
    db::DataSource* DS_CteMotorista;
    db::DataSource* DS_documentoAnterior;
    db::DataSource* DS_PagamentoFrete;

    // --- code lists of the combo boxes and the trip of the CTe ---
    db::Query* Q_FormaPagamento;
    db::Query* Q_Modalidade; // parameter ORIGEM
    db::Query* Q_FinalidadeEmissao;
    db::Query* Q_TipoServico;
    db::Query* Q_ModeloDocumento;
    db::Query* Q_ModDocu_Sub;
    db::Query* Q_DetalhesViagem; // parameter ID_CTE
    db::DataSource* DS_FormaPagamento;
    db::DataSource* DS_Modalidade;
    db::DataSource* DS_FinalidadeEmissao;
    db::DataSource* DS_TipoServico;
    db::DataSource* DS_ModeloDocumento;
    db::DataSource* DS_ModDocu_Sub;
    db::DataSource* DS_DetalhesViagem;

    // --- tool bar ---
    ui::SpeedButton* b_Fechar;

    // --- main panel: the header and every tab ---
    ui::Panel* pnlPrincipal;
    ui::Panel* pnlCabecalho;
    ui::Label* lblEmpresa;
    ui::DBLookupComboBox* lcbEmpresa;
    ui::Label* lblEmitente;
    ui::DBEdit* edtEmitente;
    ui::SpeedButton* btnPesquisaEntidade;
    ui::DBText* txtEmitenteRazaoSocial;
    ui::DBText* txtEmitenteCnpj;
    ui::DBText* txtEmitenteInscricaoEstadual;
    ui::DBText* txtEmitenteCep;
    ui::DBText* txtEmitenteLogradouro;
    ui::DBText* txtEmitenteNumero;
    ui::DBText* txtEmitenteBairro;
    ui::DBText* txtEmitenteCidade;
    ui::DBText* txtEmitenteUf;
    ui::DBText* txtEmitentePais;
    ui::Label* lblChaveAcesso;
    ui::DBEdit* edtChaveAcesso;
    ui::Label* lblCategoria;
    ui::DBEdit* edtCodigoCategoria;
    ui::SpeedButton* btnPesquisaCategoria;
    ui::DBText* txtDescCategoria;

    ui::PageControl* pcPrincipal;
    ui::TabSheet* tbsDados;
    ui::TabSheet* tbsRementente;
    ui::TabSheet* tbsDestinatario;
    ui::TabSheet* tbsxpedidor;
    ui::TabSheet* tbsRecebedor;
    ui::TabSheet* tbsTomador;
    ui::TabSheet* tbsServicosImpostos;
    ui::TabSheet* TabSheetCobranca;
    ui::TabSheet* tbsTransporte;
    ui::TabSheet* tbsObservacao;

    // "Dados"
    ui::PageControl* pcDados;
    ui::TabSheet* tbsGeral;
    ui::TabSheet* tbsCteNormal;
    ui::TabSheet* tbsCteComplementoValores;
    ui::TabSheet* tbsCteAnulacaoValores;
    ui::TabSheet* tabSheetDocAnterior;
    ui::PageControl* pcCteNormal;
    ui::TabSheet* tbsCarga;
    ui::TabSheet* tbsSeguro;
    ui::TabSheet* tbsCteSubstituicao;
    // "Geral"
    ui::Label* lblSerie;
    ui::DBEdit* dbeSerieNota;
    ui::Label* lblNumero;
    ui::DBEdit* dbeNumeroNota;
    ui::Label* lblDataEmissao;
    ui::DBDateEdit* dbeDataEmissao;
    ui::Label* lblDataSaida;
    ui::DBDateEdit* dbeDataSaida;
    ui::Label* lblModal;
    ui::DBLookupComboBox* dbeModal;
    ui::Label* lblTipoServico;
    ui::DBLookupComboBox* dbeTipoServico; // marked (tag 1): never opened by bloqueiaControles
    ui::Label* lblFinalidadeEmissao;
    ui::DBLookupComboBox* dbeFinalidadeEmissao; // marked (tag 1) as well
    ui::Label* lblFormaPagamento;
    ui::DBLookupComboBox* dbeFormaPagamento;
    ui::Label* lblChaveAcessoReferenciada;
    ui::DBEdit* dbeChaveAcessoReferenciada;
    ui::GroupBox* gbLocalEmissao;
    ui::DBEdit* dbeLocalEmissaoCidade;
    ui::SpeedButton* btnLocalEmissaoCidade;
    ui::DBText* txtLocalEmissaoCidade;
    ui::DBText* txtLocalEmissaoUf;
    ui::GroupBox* gbLocalInicioPrestacao;
    ui::DBEdit* dbeLocalInicioPrestacaoCidade;
    ui::SpeedButton* btnLocalInicioPrestacaoCidade;
    ui::DBText* txtLocalInicioPrestacaoCidade;
    ui::DBText* txtLocalInicioPrestacaoUf;
    ui::GroupBox* gbLocalFinalPrestacao;
    ui::DBEdit* dbeLocalFinalPrestacaoCidade;
    ui::SpeedButton* btnLocalFinalPrestacaoCidade;
    ui::DBText* txtLocalFinalPrestacaoCidade;
    ui::DBText* txtLocalFinalPrestacaoUf;
    ui::GroupBox* gbDetalhesViagem;
    ui::Label* lblNumeroViagem;
    ui::DBEdit* dbeNumeroViagem;
    ui::Label* lblDataViagem;
    ui::DBEdit* dbeDataViagem;
    ui::Label* lblPedidoViagem;
    ui::DBEdit* dbePedidoViagem;
    // "CT-e Substituição": the document issued by the taker
    ui::GroupBox* grpInformacaoSubstuicaoTomador;
    ui::Label* lblCNPJEmitente;
    ui::DBEdit* dbeCNPJEmitente;

    // "Remetente", "Destinatário"
    ui::PageControl* pcRementente;
    ui::TabSheet* tbsDadosRementente;
    ui::TabSheet* tbsDocumentos;
    ui::PageControl* pcDocumentos;
    ui::TabSheet* tbsNfe;
    ui::TabSheet* tbsNotaFiscal;
    ui::TabSheet* tbsOutros;
    ui::PageControl* pcDestinatario;
    ui::TabSheet* tbsDadosDestinatario;
    ui::TabSheet* tbsLocalEntregaDestinatario;
    // address kinds of the parties (0 main address, 1 delivery place, 2 rural property)
    ui::DBRadioGroup* rgRementeTipoEndereco;
    ui::DBRadioGroup* rdgDestinatarioEndTipo;
    ui::DBRadioGroup* cxDBRadioGroup2; // the dispatcher's
    ui::DBRadioGroup* rdgRecebedorEndTipo;
    ui::DBRadioGroup* rdgTomadorEndTipo;
    ui::DBEdit* edtExpedidorEntidade;
    ui::DBEdit* edtRecebedorEntidade;
    // "CT-e Substituição": the taker's document is given by its data
    ui::RadioButton* rdbInfNfeCteTomador;

    // "Recebedor": the carrier route
    ui::Panel* pnlRota;
    ui::Label* lblRota;
    ui::DBEdit* edtRota;
    ui::SpeedButton* btnRota;
    ui::SpeedButton* btnNovaRota;
    ui::DBText* txtRota;
    ui::Label* lblDistanciaRota;
    ui::DBEdit* edtDistanciaRota;

    // "Serviços e Impostos"
    ui::PageControl* pgcServicosImpostos;
    ui::TabSheet* tbsPrestacaoServico;
    ui::TabSheet* tbsImpostosGeral;
    ui::PageControl* pgcImpostos;
    ui::TabSheet* tbsICMS;
    ui::TabSheet* tbsPisCofins;
    ui::TabSheet* tbDifal;
    ui::Label* lblDifaAliquotaUFDestino;
    ui::DBEdit* edtDifaAliquotaUFDestino;
    ui::Label* lblDifaPercentualPobreza;
    ui::DBEdit* edtDifaPercentualPobreza;
    ui::Label* lblAliquotaReducaoUfDest;
    ui::DBEdit* edtAliquotaReducaoUfDest;
    ui::Label* lblDifaValorICMSDestino;
    ui::DBEdit* edtDifaValorICMSDestino;
    ui::Label* lblDifaValorICMSInicio;
    ui::DBEdit* edtDifaValorICMSInicio;

    // "Transporte"
    ui::PageControl* pcTransporte;
    ui::TabSheet* tbsTransporteGeral;
    ui::PageControl* pcTransporteGeral;
    ui::TabSheet* tbsVeiculo;
    ui::TabSheet* tbsMotorista;
    ui::TabSheet* tbsValePedagio;
    ui::TabSheet* tbsDespesaSubContratacao;
    ui::TabSheet* TBS_PagamentoFrete;

    // "Observação"
    ui::GroupBox* gbObservacoesGerais;
    ui::DBMemo* memObservacoesGerais;
    ui::GroupBox* gbObservacoesFisco;
    ui::DBMemo* memObservacoesFisco;

    // --- life ---
    void FormCreate() override;
    // Prepares the window for the row the base has just put into insert or edit; runs again after "&Novo".
    void FormShow() override;
    // "Observações Gerais" takes half the height of its tab.
    void FormResize();
    void FormDestroy();

    // --- saving ---
    // The commit hook: unless deleting, posts the observations (their after-post applies them) in the
    // save's transaction after the row was written; an update a failed save left pending is applied too.
    void gravaObservacoes(bool Excluindo);
    // Saves a CTe being typed (Grava) and puts it back into edit, so that a detail row points at a stored
    // CTe; nothing for a row in browse state.
    void saveCteFirst();

    // --- emitter ---
    // The company's own carrier becomes the emitter of a row without one, then the emitter exit runs.
    void carregaEmitentePadrao();
    // The emitter look-up and numbering, then the company check of a new CTe (a refused emitter is
    // cleared and focused).
    void edtEmitenteExit();
    // Fills the emitter's columns from its carrier (clears them for none; an inactive one is an error
    // and a silent abort), then assigns series and number again when numberingStep says so. Nothing
    // when the column of the edit that was left is empty.
    void OnExitEmitente(ui::DBEdit* edit);
    // The searches do nothing while their edit is read-only.
    void btnPesquisaEntidadeClick();
    void btnPesquisaCategoriaClick();
    void edtEmitenteKeyDown(int& Key);
    void edtCodigoCategoriaKeyDown(int& Key);
    void edtCodigoCategoriaEnter();
    // The description (an unknown code is warned of and focused), then the emitter exit and the finality.
    void edtCodigoCategoriaExit();

    // --- parties ---
    enum Parte { Remetente, Destinatario, Expedidor, Recebedor, Tomador };
    // The party's data copy from the party-data procedure, for an id above 0 while the row is edited; an
    // emptied dispatcher or receiver loses name, address and address kind (tax numbers stay).
    void carregaDadosParte(int parte);
    // A party's code exit: the entity by code (a code without one is warned of and goes back to the
    // linked party's code), its activity, its data copy, its address kind, the route and debt checks.
    void parteExit(int parte);
    // The party's delivery-place list closed and opened again.
    void reopenDeliveryPlaces(int parte);
    // The party tabs: each party's code cluster, its data copy (name, tax numbers, contact) and its address
    // (shown only, but the sender's); the taker's panel follows its role.
    ui::DBEdit* edtRemetenteEntidade = nullptr;
    ui::SpeedButton* btnPesquisaRemetenteEntidade = nullptr;
    ui::DBEdit* edtDestinatarioEntidade = nullptr;
    ui::SpeedButton* btnPesquisaDestinatarioEntidade = nullptr;
    ui::SpeedButton* btnPesquisaExpedidor = nullptr;
    ui::SpeedButton* btnPesquisaRecebdor = nullptr;
    ui::DBEdit* edtTomadorEntidade = nullptr;
    ui::SpeedButton* btnPesquisaTomadorEntidade = nullptr;
    ui::DBEdit* edtRemetenteCep = nullptr;
    ui::DBEdit* edtDestinatarioCep = nullptr;
    ui::DBEdit* edtExpedidorCEP = nullptr;
    ui::DBEdit* edtRecebedorCEP = nullptr;
    ui::DBEdit* edtTomadorCep = nullptr;
    ui::DBEdit* edtRemetenteNumero = nullptr;
    ui::DBEdit* edtDestinatarioNumero = nullptr;
    ui::DBEdit* edtExpedidorNumero = nullptr;
    ui::DBEdit* edtRecebedorNumero = nullptr;
    ui::DBEdit* edtTomadorNumero = nullptr;
    ui::DBRadioGroup* rdgPapelTomador = nullptr; // TOMADOR_PAPEL: 0 sender … 4 another party typed here
    ui::Panel* pnlDadosTomador = nullptr;
    // The global search over every entity; the chosen code into the party's code and its exit.
    void btnPesquisaRemetenteEntidadeClick();
    void btnPesquisaDestinatarioEntidadeClick();
    void btnPesquisaExpedidorClick();
    void btnPesquisaRecebdorClick();
    void btnPesquisaTomadorEntidadeClick();
    void edtRemetenteEntidadeKeyDown(int& Key);
    void edtDestinatarioEntidadeKeyDown(int& Key);
    void edtExpedidorEntidadeKeyDown(int& Key);
    void edtRecebedorEntidadeKeyDown(int& Key);
    void edtTomadorEntidadeKeyDown(int& Key);
    // The party's Old code (0 for none), against which its exit decides on the route.
    void edtRemetenteEntidadeEnter();
    void edtDestinatarioEntidadeEnter();
    void edtExpedidorEntidadeEnter();
    void edtRecebedorEntidadeEnter();
    void edtRemetenteEntidadeExit();
    void edtDestinatarioEntidadeExit();
    void edtExpedidorEntidadeExit();
    void edtRecebedorEntidadeExit();
    void edtTomadorEntidadeExit();

    // --- places of the service ---
    void pesquisaCidade(ui::DBEdit* edit);
    void btnLocalEmissaoCidadeClick();
    void btnLocalInicioPrestacaoCidadeClick();
    void btnLocalFinalPrestacaoCidadeClick();
    // Description, UF and (in edit or insert) the id column of kind 0 emission, 1 start, 2 end; a code
    // without a city leaves all three empty.
    void carregaCidade(ui::DBEdit* edit, ui::DBText* descricao, int tipo, ui::DBText* uf);
    void dbeLocalEmissaoCidadeExit();
    void dbeLocalInicioPrestacaoCidadeEnter();
    void dbeLocalInicioPrestacaoCidadeExit();
    void dbeLocalFinalPrestacaoCidadeEnter();
    void dbeLocalFinalPrestacaoCidFINadeExit();
    void dbeLocalEmissaoCidadeKeyDown(int& Key);
    void dbeLocalInicioPrestacaoCidadeKeyDown(int& Key);
    void dbeLocalFinalPrestacaoCidadeKeyDown(int& Key);

    // --- postal codes ---
    // The city and address of a CEP (tf_cte_detalhe_cep.cpp), by the installation's setting from the
    // postal-code tables (an empty CEP: picked in a search; a CEP not there is warned of and leaves every
    // output empty, city 0) or from TF_CEP (an empty CEP: its address search; not found and failures are
    // errors and a silent abort). The country is never filled.
    void pesquisaCEP(const QString& cep, QString& cepOut, double& idCidade, QString& pais, QString& uf, QString& bairro,
                     QString& cidade, QString& logradouro);

    // --- numbering ---
    // The next manual number of the series for the emitter, species and CTe (the CTe's own number while
    // it is stored so and unique), drawn from the counter: only the save draws, and the counter stays
    // locked until its commit.
    double GeraNumeroCte(double vEntidade, double vSerie, const QString& vEspecie, double vIdCTe);
    // The number GeraNumeroCte would give now, drawing nothing: what the editor shows while a CTe is typed.
    double ProximoNumeroCte(double vEntidade, double vSerie, const QString& vEspecie, double vIdCTe);
    // Species, series and number from a manual-document category, else from the emitter's carrier (the
    // company's series over the carrier's). An empty series or species is reported and changes nothing;
    // the same series and species keep the number.
    void buscaSerieEspecie(double idEntidade, double idCategoria, QVariant& especie, QVariant& serie, QVariant& numero);

    // --- finality, tabs and locks ---
    // Tabs of "Dados" by TIPO_CTE, the substitute refused outside the register's substitution process,
    // "Cobrança" by the category, the referenced key.
    void aplicaFinalidadeEmissao();
    void dbeFinalidadeEmissaoCloseUp();
    void dbeFinalidadeEmissaoExit();
    // "Despesas com Sub-Contratação" shown exactly for a sub-contracting category.
    void exibeAbaSubContratacao();
    void exibeChaveAcessoReferenciada(bool visible);
    // Opens or closes every input inside Container, at any depth; a marked control (tag 1) is never
    // opened, nor is anything inside it.
    static void bloqueiaControles(ui::Control* Container, bool open);
    // The release button's caption and the lock of the main panel by FECHADO and ORIGEM (never the tool
    // bar).
    void atualizaEstadoFechado();
    // "Documentos de Transporte Anterior" shown exactly for a service type other than 0.
    void dbeTipoServicoCloseUp();
    // Refuses a CNPJ of the taker's document with fewer than 14 digits.
    void dbeCNPJEmitenteExit();
    void Q_PagamentoFreteBeforeOpen(db::Dataset& DataSet);

    // --- vehicles, drivers and CIOT (tf_cte_detalhe_veiculos.cpp) ---
    ui::Panel* pnlCIOT = nullptr;
    ui::DBEdit* dbeCIOT = nullptr;                // "Registro CIOT"
    ui::DBEdit* dbeCNPJResponsavelCIOT = nullptr; // "CNPJ Responsável CIOT"
    ui::GridView* grdVeiculo = nullptr;
    ui::GridView* grdMotorista = nullptr;
    ui::Label* lblMaximoVeiculos = nullptr;
    db::UpdateSql* UPD_CteVeiculo = nullptr;
    db::UpdateSql* UPD_CteMotorista = nullptr;
    ui::SpeedButton* btnInserirVeiculo = nullptr;
    ui::SpeedButton* btnAlterarVeiculo = nullptr;
    ui::SpeedButton* btnExcluirVeiculo = nullptr;
    ui::SpeedButton* btnInserirMotorista = nullptr;
    ui::SpeedButton* btnAlterarMotorista = nullptr;
    ui::SpeedButton* btnExcluirMotorista = nullptr;
    ui::PopupMenu* ppVeiculo = nullptr;
    ui::PopupMenu* ppMotorista = nullptr;
    DetailList* lstVeiculo = nullptr;
    DetailList* lstMotorista = nullptr;
    // The row dialogs, owned by the editor.
    TF_CteDetalheVeiculo* F_CteDetalheVeiculo = nullptr;
    TF_CteDetalheMotorista* F_CteDetalheMotorista = nullptr;
    // Each saves a CTe being typed first; alter and delete do nothing on an empty list.
    void btnInserirVeiculoClick();
    void btnAlterarVeiculoClick();
    void btnExcluirVeiculoClick();
    void btnInserirMotoristaClick();
    void btnAlterarMotoristaClick();
    void btnExcluirMotoristaClick();
    // At most four vehicles a CTe: a fifth is refused before its dialog opens.
    void Q_CteVeiculoBeforeInsert(db::Dataset& DataSet);
    void Q_CteVeiculoAfterInsert(db::Dataset& DataSet);
    // The vehicle's information, then the category rule of an active tractor with an owner.
    void Q_CteVeiculoBeforePost(db::Dataset& DataSet);
    void Q_CteMotoristaAfterInsert(db::Dataset& DataSet);
    // The driver's CPF and name, blocking, licence, insurance and active entity.
    void Q_CteMotoristaBeforePost(db::Dataset& DataSet);
    // Release checks: a blocked driver; a blocked, else written-off, vehicle. Each shows its message and
    // aborts.
    void validaMotoristasBloqueados();
    void validaVeiculosBloqueados();
    // "Registro CIOT" and "CNPJ Responsável CIOT" take digits, Backspace and Ctrl+C/X/V only (Key 0:
    // discarded).
    static void dbeCIOTKeyPress(QChar& Key);
    // Leaving a filled "Registro CIOT" gives the emitter's CNPJ (digits) as the one responsible.
    void dbeCIOTExit();

    // --- cargo, service components, toll vouchers and complements of values (the lists in
    // tf_cte_detalhe_cargas.cpp, tf_cte_detalhe_servicos.cpp, tf_cte_detalhe_vales_pedagio.cpp and
    // tf_cte_detalhe_complementos.cpp; their dialogs in files of their own) ---
    ui::Panel* pnlBotoesCarga = nullptr;
    ui::SpeedButton* btnInserirCarga = nullptr;
    ui::SpeedButton* btnAlterarCarga = nullptr;
    ui::SpeedButton* btnExcluirCarga = nullptr;
    ui::GridView* grdCarga = nullptr;
    ui::PopupMenu* ppCarga = nullptr;
    DetailList* cargas = nullptr;
    db::UpdateSql* UPD_CteCarga = nullptr;
    ui::Panel* pnlBotoesServicos = nullptr;
    ui::SpeedButton* btnInserirServicos = nullptr;
    ui::SpeedButton* btnAlterarServicos = nullptr;
    ui::SpeedButton* btnExcluirServicos = nullptr;
    ui::GridView* grdServicos = nullptr; // "Valor" summed in the footer
    ui::PopupMenu* ppComponentesPrestacao = nullptr;
    DetailList* servicos = nullptr;
    db::UpdateSql* UPD_CteServicoComponente = nullptr;
    ui::Panel* pnlBotoesValePedagio = nullptr;
    ui::SpeedButton* btnInserirValePedagio = nullptr;
    ui::SpeedButton* btnAlterarValePedagio = nullptr;
    ui::SpeedButton* btnExcluirValePedagio = nullptr;
    ui::GridView* grdValePedagio = nullptr;
    ui::PopupMenu* ppValePedagio = nullptr;
    DetailList* valesPedagio = nullptr;
    db::UpdateSql* UPD_CteValePedagio = nullptr;
    db::UpdateSql* UPD_CteComplemento = nullptr;
    // Each does nothing while its button is disabled; alter and delete nothing on an empty list.
    void btnInserirCargaClick();
    void btnAlterarCargaClick();
    void btnExcluirCargaClick();
    // The CTe's totals are read again after each of the three.
    void btnInserirServicosClick();
    void btnAlterarServicosClick();
    void btnExcluirServicosClick();
    void btnInserirValePedagioClick();
    void btnAlterarValePedagioClick();
    void btnExcluirValePedagioClick();
    void ppValePedagioInserirClick();
    void ppValePedagioAlterarClick();
    void ppValePedagioExcluirClick();
    void Q_CteCargaAfterInsert(db::Dataset& DataSet);
    // The unit and a quantity above 0 are required; TIPO_MEDIDA follows a known unit code.
    void Q_CteCargaBeforePost(db::Dataset& DataSet);
    void Q_CteServicoComponenteAfterInsert(db::Dataset& DataSet);
    // The transport component of the typed material; a material that is none is refused.
    void Q_CteServicoComponenteBeforePost(db::Dataset& DataSet);
    void Q_CteValePedagioAfterInsert(db::Dataset& DataSet);
    // Supplier, voucher number, payer and value are required.
    void Q_CteValePedagioBeforePost(db::Dataset& DataSet);
    void Q_CteComplementoAfterInsert(db::Dataset& DataSet);
    // A complement's emptied total, or amount to receive, becomes 0.
    void edtValorPrestacaoServicoExit();
    void dbeValorServicoReceberExit();
    // The unit name of a cargo unit code ("00" M3 … "05" MMBTU); empty for any other code.
    static QString nomeUnidadeMedida(const QString& codigo);

private:
    void setUpCargoList();
    void setUpServiceList();
    void setUpTollList();
    void setUpComplementList();
    void createCargoDialogs();
    void createServiceAndTollDialogs();

public:
    // --- insurance ---
    ui::Panel* pnlBotoesSeguro = nullptr;
    ui::SpeedButton* btnInserirSeguro = nullptr;
    ui::SpeedButton* btnAlterarSeguro = nullptr;
    ui::SpeedButton* btnExcluirSeguro = nullptr;
    ui::SpeedButton* btnAutorizarSeguro = nullptr; // "Autorizar Seguro"
    ui::GridView* grdSeguro = nullptr;
    ui::PopupMenu* ppSeguro = nullptr;
    DetailList* seguros = nullptr;
    db::UpdateSql* UPD_CteSeguro = nullptr;
    void Q_CteSeguroAfterInsert(db::Dataset& DataSet);
    // Names the holder, asks for the insurer, and for the carrier as holder checks its valid contract
    // (over the limit: warned, left unauthorised).
    void Q_CteSeguroBeforePost(db::Dataset& DataSet);
    // The row is stored at once; the authorisation columns follow its holder.
    void Q_CteSeguroAfterPost(db::Dataset& DataSet);
    // Authorises the current insurance row by a second, entitled user confirmed in TF_Login.
    void btnAutorizarSeguroClick();
    // The authorisation columns and button are shown for the carrier as holder only.
    void Q_CteSeguroAfterScroll(db::Dataset& DataSet);

    // --- sub-contracting expenses ---
    ui::Panel* pnlBotoesSubContratacao = nullptr;
    ui::SpeedButton* btnInserirSubContratacao = nullptr;
    ui::SpeedButton* btnAlterarSubContratacao = nullptr;
    ui::SpeedButton* btnExcluirSubContratacao = nullptr;
    ui::GridView* grdSubContratacao = nullptr;
    ui::PopupMenu* ppSubContratacao = nullptr;
    DetailList* subContratacoes = nullptr;
    db::UpdateSql* UPD_SubContratacao = nullptr;
    // The CTe's company, date and number, the category's commission species and expense type.
    void Q_SubContratcaoAfterInsert(db::Dataset& DataSet);
    // The entity type of the entity's highest carrier relation (else 7); an inactive entity is refused.
    void Q_SubContratacaoBeforePost(db::Dataset& DataSet);

    // --- previous documents (edited in the grid) ---
    ui::Panel* pnlBotoesDocAnterior = nullptr;
    ui::SpeedButton* btinseredoc = nullptr; // "Inclui Nf-e"
    ui::SpeedButton* btdeletedoc = nullptr; // "Exclui NF-e"
    ui::GridView* grdDocAnterior = nullptr;
    ui::DBRadioGroup* rgEmissorDocAnterior = nullptr; // "Emissor Documento Anterior", EMISSOR_DOC_ANTERIOR_PAPEL
    db::UpdateSql* UPD_documentoAnterior = nullptr;
    void Q_documentoAnteriorAfterInsert(db::Dataset& DataSet);
    // The row is stored at once and the list reopened.
    void Q_documentoAnteriorAfterPost(db::Dataset& DataSet);
    // Both save a CTe being typed first and leave the CTe in edit; the delete asks nothing.
    void btinseredocClick();
    void btdeletedocClick();

    // --- transported documents (tf_cte_detalhe_documentos.cpp; the model and key rules in
    // tf_cte_detalhe_modelo_documento.cpp) ---
    ui::Panel* pnlModeloDocumento = nullptr;
    ui::Label* lblModeloDocumento = nullptr;
    ui::DBLookupComboBox* lcbModeloDocumento = nullptr; // marked (tag 1) while the CTe has documents
    ui::SpeedButton* btnInserirNfe = nullptr;
    ui::SpeedButton* btnAlterarNfe = nullptr;
    ui::SpeedButton* btnExcluirNfe = nullptr;
    ui::SpeedButton* btnImportarXML = nullptr; // the NF-e key import of a folder of XML files
    ui::GridView* grdDocumentosNFe = nullptr;
    ui::GridColumn* colNfeInscricaoEstadual = nullptr;
    ui::SpeedButton* btnInserirNotaFiscal = nullptr;
    ui::SpeedButton* btnAlterarNotaFiscal = nullptr;
    ui::SpeedButton* btnExcluirNotaFiscal = nullptr;
    ui::GridView* grdDocumentosNotaFiscal = nullptr;
    ui::SpeedButton* btnInserirOutros = nullptr;
    ui::SpeedButton* btnEditarOutros = nullptr;
    ui::SpeedButton* btnExcluirOutros = nullptr;
    ui::GridView* grdDocumentosOutros = nullptr;
    ui::PopupMenu* ppDocumentosNFe = nullptr;
    ui::PopupMenu* ppDocumentosNotaFiscal = nullptr;
    ui::PopupMenu* ppDocumentosDeclaracao = nullptr;
    DetailList* documentosNFe = nullptr;
    DetailList* documentosNotaFiscal = nullptr;
    DetailList* documentosOutros = nullptr;
    db::UpdateSql* UPD_CteDocumentosNFe = nullptr;
    db::UpdateSql* UPD_CteDocumentosNotaFiscal = nullptr;
    db::UpdateSql* UPD_CteDocumentosOutros = nullptr;
    void Q_CteDocumentosNFeAfterInsert(db::Dataset& DataSet);
    void Q_CteDocumentosNotaFiscalAfterInsert(db::Dataset& DataSet);
    void Q_CteDocumentosOutrosAfterInsert(db::Dataset& DataSet);
    // The key (trimmed, 44 digits) stored once in the CTe, the sender checks, the model from the key.
    void Q_CteDocumentosNFeBeforePost(db::Dataset& DataSet);
    // The sender checks of a paper invoice.
    void Q_CteDocumentosNotaFiscalBeforePost(db::Dataset& DataSet);
    // Number, issue date and total of an other document.
    void Q_CteDocumentosOutrosBeforePost(db::Dataset& DataSet);
    // The NF-e number shown beside its key.
    void DS_CteDocumentosNFeUpdateData(db::DataSource& Sender);
    // The document tab of the sender's model (55 NF-e, 4 or 1 paper invoices, else other documents) and
    // the model box locked (marked, disabled, menu colour) while any document list has a row.
    void aplicaModeloDocumento();
    void lcbModeloDocumentoCloseUp();
    void lcbModeloDocumentoExit();
    // The sender checks of the current NF-e row (model 55) or, with ObrigaDadosFiscais, of the current
    // paper invoice; a refusal shows its warning and aborts.
    void validaChaveAcessoRemetente();
    // The issuer of an NF-e key (14 characters) by the key's series (3): a CPF for series 920 to 969, else
    // a CNPJ; false after the warnings.
    bool validaCnpjCpfChaveAcesso(const QString& emitente, const QString& serie);
    // Characters 21 and 22 of an access key; empty for an empty or blank key.
    static QString modeloDocumentoChaveAcesso(const QString& chaveAcesso);
    // Building: the model box above the document tabs; the lists' update objects, events, grids and
    // actions.
    void buildDocumentModelBox();
    void setUpDocuments();
    // ID_CTE, the key from its sequence and the CTe's model.
    void documentDefaults(db::Dataset& DataSet);

    // --- taxes: CFOP, ICMS, PIS/COFINS, DIFAL and the totals (tf_cte_detalhe_impostos.cpp) ---
    ui::Panel* pnlImpCfop = nullptr; // above the pages of "Serviços e Impostos"
    ui::DBEdit* edtImpCfop = nullptr;
    ui::SpeedButton* btnPesquisaCfop = nullptr;
    ui::DBText* txtImpNomeCfop = nullptr;
    ui::DBEdit* edtImpSituacaoTributaria = nullptr;
    ui::SpeedButton* btnPesquisaSituacaoTributaria = nullptr;
    ui::DBText* txtImpSituacaoTributaria = nullptr;
    ui::DBEdit* edtImpBaseCalculo = nullptr;
    ui::DBEdit* edtImpAliquota = nullptr;
    ui::DBEdit* edtImpAliquotaReducao = nullptr;
    ui::DBEdit* edtImpValorImposto = nullptr;
    ui::DBCheckBox* rdbImpostosSimplesNacional = nullptr;
    ui::DBCheckBox* ckbICMS_BASE_ZERO = nullptr;
    ui::DBEdit* edtCodigoSituacaoPisCofins = nullptr;
    ui::SpeedButton* btnPesquisaSituacaoPisCofins = nullptr;
    ui::DBText* txtDescSituacaoPisCofins = nullptr;
    ui::DBEdit* edtBasePisCofins = nullptr;
    ui::DBEdit* edtAliquotaPis = nullptr;
    ui::DBEdit* edtAliquotaCofins = nullptr;
    ui::DBEdit* edtValorPis = nullptr;
    ui::DBEdit* edtValorCofins = nullptr;
    ui::DBEdit* edtDifaBaseCalcUFTermino = nullptr;
    ui::DBEdit* edtDifaAliquotaInterEstadual = nullptr;
    ui::DBEdit* edtDifaPercentualPartilha = nullptr;
    ui::DBEdit* edtDifaValorCombatePobreza = nullptr;
    ui::DBRadioGroup* grpFormaDifalConsumidor = nullptr;
    // "Serviços": the two totals
    ui::DBEdit* edtValorPrestacaoServico = nullptr;
    ui::DBEdit* dbeValorServicoReceber = nullptr;
    // CFOP, situation and rates from the emitter's parameters: with vAtualizar 1, or for an empty situation;
    // only while the row is edited or inserted. ICMS_VALOR is left as it is.
    void SetICMS(int vAtualizar);
    // The parameter look-up: the Simples regime's "090", then the first candidate of one query (own category
    // first, the start-state row before the parameter's own). No candidate: the values stay.
    void buscaParametroICMS(const QString& ufInicio, const QString& ufFim, int simples, const QVariant& idEntidade,
                            const QVariant& idCategoria, taxes::IcmsParameterValues& values);
    // The base reduced by ICMS_ALIQUOTA_REDUCAO, always from the unreduced base (the service total; for a
    // complement the base last typed, else the stored one).
    void atualizaICMSReducao();
    static db::Decimal RedondaValores(int Casas, const db::Decimal& Vr);
    // The carrier's PIS/COFINS situation, rates, bases and values for an empty situation.
    void SetPisCofins();
    void buscaPisCofinsTransportadora(QString& situacao, taxes::PisCofinsValues& values,
                                      const db::Decimal& valorServico, const QVariant& idEntidade);
    // The server's totals of the stored CTe into the row (the service totals not for a complement).
    void atualizaTotaisCte();
    // "Serviços" / "Impostos": the total open only for an open complement; "Impostos" fills the taxes.
    void pgcServicosImpostosChange();
    void btnPesquisaCfopClick();
    void edtImpCfopExit();
    void btnPesquisaSituacaoTributariaClick();
    void edtImpSituacaoTributariaExit();
    void ckbICMS_BASE_ZEROClick();
    void rdbImpostosSimplesNacionalClick();
    void edtImpAliquotaExit();
    void edtImpBaseCalculoExit();
    void edtImpAliquotaReducaoExit();
    void btnPesquisaSituacaoPisCofinsClick();
    void edtCodigoSituacaoPisCofinsExit();
    void edtAliquotaPisExit();
    void edtAliquotaCofinsExit();
    void edtDifaAliquotaUFDestinoExit();
    // Exits of the interstate rate, the poverty percentage and the destination reduction (column: the
    // exited field's).
    void edtAliquotaReducaoUfDestExit(const char* column);
    void grpFormaDifalConsumidorClick();

private:
    void bindTaxHandlers();
    bool taxColumnChanged(const char* column) const;
    // Grava, the row back into edit, the totals re-read.
    void saveAndReadTotals();
    db::Decimal unreducedBase() const;
    frame::LookupField* cfopField_ = nullptr;
    frame::LookupField* icmsSituationField_ = nullptr;
    frame::LookupField* pisCofinsSituationField_ = nullptr;
    // a complement's base as last typed, with the CTe and the stored base it was typed over
    QVariant typedBaseCte_, typedBaseStored_, typedBase_, lastReducedBase_;

public:
    // --- receivable titles, credit limit and the debt-certificate switches (tf_cte_detalhe_cobranca.cpp) ---
    ui::Panel* pnlBotoesCobranca = nullptr; // the buttons beside the grid
    ui::SpeedButton* btInsereCobranca = nullptr;
    ui::SpeedButton* btAlteraCobranca = nullptr;
    ui::SpeedButton* btExcluiCobranca = nullptr;
    ui::Panel* grdCobranca = nullptr;
    ui::GridView* grdCobrancaDBTV = nullptr; // read-only, "Valor" summed in the footer
    ui::PopupMenu* ppCobranca = nullptr;
    db::UpdateSql* UPD_CteTituloReceber = nullptr;
    db::Query* Q_LimiteCliente = nullptr; // parameter ID_ENTIDADE
    ui::DBCheckBox* chkDesativaCNDRemetente = nullptr;
    ui::DBCheckBox* chkDesativaCNDDestinatario = nullptr;
    // Each does nothing while its button is disabled.
    void btInsereCobrancaClick();
    void btAlteraCobrancaClick();
    void btExcluiCobrancaClick();
    void grdCobrancaDBTVCellDblClick();
    // A new title of the CTe through the receivable-title register (the CTe saved first); the list reopened.
    void incluiTituloReceber();
    // Deletes the current title and its link after confirmation, in a transaction of its own.
    void excluiTituloReceber();
    // The register's after-insert hook: its own defaults, then the CTe's company, payer and number.
    void preencheTituloReceber(db::Dataset& DataSet);
    // The database's titles of a typed CTe with a positive service total (the CTe saved first).
    void gerarTitulosCte();
    // Release check: the paying party must be a client whose available credit covers the service total
    // (the open value of the CTe's own titles counts as available: the total stands for it).
    void validaLimiteCredito();
    // Release check: a CTe with titles is billed for its amount to receive (VALOR_PRESTACAO_SERV_RECEBER,
    // else the service total, as the database generates them).
    void validaValorTitulos();
    void Q_CteTituloReceberAfterOpen(db::Dataset& DataSet);
    void Q_CteTituloReceberAfterInsert(db::Dataset& DataSet);
    // The main page control's change ("Cobrança" generates the titles).
    void pcPrincipalChange();
    DetailList* listaCobranca = nullptr;
    finance::TituloReceberNovoWindow* tituloReceber = nullptr; // the register of the add or change under way

    // --- Party addresses, delivery places and postal codes (tf_cte_detalhe_enderecos.cpp) ---
    // Each party's delivery places of its customer, the first row "NOVO LOCAL ..." (CODIGO 0).
    db::Query* Q_LocalEntregaREM = nullptr;
    db::Query* Q_LocalEntregaDEST = nullptr;
    db::Query* Q_LocalEntregaEXP = nullptr;
    db::Query* Q_LocalEntregaREC = nullptr;
    db::Query* Q_LocalEntregaTOM = nullptr;
    db::DataSource* DS_LocalEntregaREM = nullptr;
    db::DataSource* DS_LocalEntregaDEST = nullptr;
    db::DataSource* DS_LocalEntregaEXP = nullptr;
    db::DataSource* DS_LocalEntregaREC = nullptr;
    db::DataSource* DS_LocalEntregaTOM = nullptr;
    ui::Panel* pnlLocalEntregaREM = nullptr;
    ui::Panel* pnlLocalEntregaDEST = nullptr;
    ui::Panel* pnlLocalEntregaEXP = nullptr;
    ui::Panel* pnlLocalEntregaRecebedor = nullptr;
    ui::Panel* pnlLocalEntregaTOM = nullptr;
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr; // remetente
    ui::DBLookupComboBox* DBLookupComboBox2 = nullptr; // destinatário
    ui::DBLookupComboBox* DBLookupComboBox3 = nullptr; // tomador
    ui::DBLookupComboBox* DBLookupComboBox4 = nullptr; // recebedor
    ui::DBLookupComboBox* DBLookupComboBox5 = nullptr; // expedidor
    // the place-or-property panel, label, edit (rebound by the address kind) and search button
    ui::Panel* pnlRemetenteLocalPropriedade = nullptr;
    ui::Panel* pnlDestinatarioLocalPropriedade = nullptr;
    ui::Panel* Panel10 = nullptr; // expedidor
    ui::Panel* pnlRecebedorLocalPropriedade = nullptr;
    ui::Panel* pnlTomadorEndLocal = nullptr;
    ui::Label* lblRemetenteLocalPropriedade = nullptr;
    ui::Label* lblDestinatarioLocalPropriedade = nullptr;
    ui::Label* Label12 = nullptr;
    ui::Label* lblRecebedorLocalPropriedade = nullptr;
    ui::Label* lblTomadorLocalPropriedade = nullptr;
    ui::DBEdit* edtRemetenteLocalPropriedade = nullptr;
    ui::DBEdit* edtDestinatarioLocalPropriedade = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;
    ui::DBEdit* edtRecebedorLocalPropriedade = nullptr;
    ui::DBEdit* edtTomadorLocalPropriedade = nullptr;
    ui::SpeedButton* btnPesquisaRemetenteLocalPropriedade = nullptr;
    ui::SpeedButton* btnPesquisaDestinatarioLocalPropriedade = nullptr;
    ui::SpeedButton* SpeedButton2 = nullptr; // expedidor
    ui::SpeedButton* SpeedButton1 = nullptr; // recebedor
    ui::SpeedButton* btnPesquisaTomadorLocalPropriedade = nullptr;
    // the CEP search of a new place
    ui::SpeedButton* btnCEP = nullptr;
    ui::SpeedButton* btnCepDest = nullptr;
    ui::SpeedButton* btnCepExp = nullptr;
    ui::SpeedButton* btnCepRec = nullptr;
    ui::SpeedButton* btnCepTom = nullptr;
    // The kind handler of one party (the five rdg…PropertiesChange call it): only while the window is shown
    // and the row is edited; the kind column, the place or property column, the edit's binding, the panels,
    // the data copy of a CTe being typed, then configEditsEndereco.
    void tipoEnderecoChange(int parte);
    // Set while the show runs the kind handlers: an opened CTe keeps its stored party data (the data copy
    // is refreshed by the user's changes of code, kind and place).
    bool showingAddressKinds = false;
    // The totals atualizaTotaisCte last wrote into the row, by column: a column holding another value
    // than the stored one and than this was typed, and the next re-read leaves it.
    QVariantMap totaisLidos_;
    // The taker's group clicked: item 1 shows its place list, any other the place-or-property panel.
    void rdgTomadorEndTipoClick();
    // Opens CEP and number for a new place ("NOVO LOCAL ..." of kind 1 for a party related as type 1,
    // the seven address columns emptied), or locks them; a kind other than 1 drops the place.
    void configEditsEndereco(ui::TabSheet* tab);
    void DBLookupComboBox1CloseUp();
    void DBLookupComboBox2CloseUp();
    void DBLookupComboBox3CloseUp();
    void DBLookupComboBox4CloseUp();
    void DBLookupComboBox5CloseUp();
    // The place picked on the active party tab: a place reloads the party's address, 0 a new place.
    void loockupClose(double codigo);
    void Q_LocalEntregaREMBeforeOpen(db::Dataset& DataSet);
    void Q_LocalEntregaDESTBeforeOpen(db::Dataset& DataSet);
    void Q_LocalEntregaTOMBeforeOpen(db::Dataset& DataSet);
    void Q_LocalEntregaRECBeforeOpen(db::Dataset& DataSet);
    void Q_LocalEntregaEXPBeforeOpen(db::Dataset& DataSet);
    // After-open of all five lists: every row fetched.
    void Q_LocalEntregaTOMAfterOpen(db::Dataset& DataSet);
    // Place or property searches over the party's id (refused without a party); the choice is loaded.
    void btnPesquisaRemetenteLocalPropriedadeClick();
    void btnPesquisaDestinatarioLocalPropriedadeClick();
    void btnPesquisaTomadorLocalPropriedadeClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void edtRemetenteLocalPropriedadeExit();
    void edtDestinatarioLocalPropriedadeExit();
    void edtTomadorLocalPropriedadeExit();
    void edtRecebedorLocalPropriedadeExit();
    void DBEdit2Exit();
    // A new place's CEP looked up as it is left, or searched by its button: CEP, street, city, district
    // and UF from the look-up, the focus to the number.
    void edtRemetenteCepExit();
    void edtDestinatarioCepExit();
    void edtTomadorCepExit();
    void edtRecebedorCEPExit();
    void edtExpedidorCEPExit();
    void btnCEPClick();
    void btnCepDestClick();
    void btnCepTomClick();
    void btnCepRecClick();
    void btnCepExpClick();
    // The recipient's different delivery location (tab "Local Entrega Diferente Endereço Destinatário").
    ui::DBCheckBox* chkRetiradaDiferente = nullptr;
    ui::DBEdit* edtRetiradaCnpj = nullptr;
    ui::DBEdit* edtRetiradaRazaoSocial = nullptr;
    ui::DBEdit* edtRetiradaEndereco = nullptr;
    ui::DBEdit* edtRetiradaNumero = nullptr;
    ui::DBEdit* edtRetiradaBairro = nullptr;
    ui::DBEdit* edtRetiradaCidade = nullptr;
    ui::DBEdit* edtRetiradaUf = nullptr;
    ui::DBEdit* EdtRetiradaCEP = nullptr;
    ui::SpeedButton* sbPesquisaCEP = nullptr;
    // Ticked: its inputs open (city and UF stay shown only); unticked: its name and address cleared (CEP
    // and IBGE code kept) and every input locked. Only while the window is shown.
    void chkRetiradaDiferenteClick();
    void pcDestinatarioChange();
    void sbPesquisaCEPClick();
    // Always through TF_CEP, whatever the installation's setting; an empty CEP asks nothing.
    void EdtRetiradaCEPExit();

    // --- freight payment (tf_cte_detalhe_pagamento_frete.cpp; the payment window in
    // dialogs/tf_pagamento_frete_cte_detalhe.cpp) and the NF-e key import (dialogs/tf_cte_detalhe_importar_doc.cpp) ---
    ui::SpeedButton* B_AddPagFrete = nullptr;
    ui::SpeedButton* B_ModPagFrete = nullptr; // enabled exactly while the list has a row
    ui::SpeedButton* B_ExcluiPagFrete = nullptr;
    ui::GridView* grdPagamentoFrete = nullptr;
    ui::PopupMenu* ppPagamentoFrete = nullptr;
    DetailList* pagamentosFrete = nullptr;
    db::UpdateSql* UPD_PagamentoFrete = nullptr;
    // Adding saves the CTe first; each opens a payment window for the one operation.
    void B_AddPagFreteClick();
    void B_ModPagFreteClick();
    void B_ExcluiPagFreteClick();
    void Q_PagamentoFreteAfterInsert(db::Dataset& DataSet);
    // Party, type, total, the account or IPEF rules, the IPEF CNPJ and the contract value.
    void Q_PagamentoFreteBeforePost(db::Dataset& DataSet);
    // The payment's components and instalments go in the delete's transaction.
    void Q_PagamentoFreteBeforeDelete(db::Dataset& DataSet);
    void excluiDetalhesPagamentoFrete(const QVariant& idPagamento);
    void setUpFreightPayments();
    // Saves a CTe being typed, then the import window; the NF-e list is read again however it ends.
    void btnImportarXMLClick();

    // --- members filled by later work (empty here) ---
    // The delivery-place lists of the parties, each with its party parameter.
    void openDeliveryPlaces();
    // The document of the taker selected by the stored keys of the substitution tab.
    void selectSubstitutionDocument();
    // The address-kind handlers of the parties and the taker's role handler.
    void rdgDestinatarioEndTipoPropertiesChange();
    void rdgRemetenteEndTipoPropertiesChange();
    void rdgTomadorEndTipoPropertiesChange();
    void rdgPapelTomadorPropertiesChange();
    void rdgRecebedorEndTipoPropertiesChange();
    void rdgExpedidorEndTipoPropertiesChange();
    // The substitution radio buttons from their stored flags, then the contributor's click handler.
    void takeSubstitutionFlags();
    // Opens the PIS/COFINS inputs for a tax situation and computes the values.
    void calculaPisCofins(const QString& situacao);
    // Opens the ICMS inputs for a tax situation.
    void configuraCamposICMS(const QString& situacao);
    // Loads the source CTe of a substitute from its access key.
    void dados_cte_origem(const QString& chaveAcesso);
    // Shows the debt-certificate switches of sender and recipient.
    void Desabilita_Validacao_CND();
    // Locks the party inputs of a complement CTe.
    void habilitaPartesComplemento();
    // The default route from the parties' postal codes.
    void localizaRotaDefault();
    // Accepts a typed route that joins the parties' cities.
    void edtRotaExit();
    // The release checks of the substitution tab.
    void validaCTeSubstituto();

    // --- complement, annulment and substitute keys (tf_cte_detalhe_substituicao.cpp; the source load in
    // tf_cte_detalhe_origem.cpp) ---
    ui::DBEdit* DBEdit100 = nullptr;                 // CHAVE_ACESSO_COMPLEMENTO on "Ct-e Complemento Valores"
    ui::DBEdit* dbeChaveAcessoAnulado = nullptr;     // CTEANU_CH_ACESSO_ANULADA on "Ct-e Anulação Valores"
    ui::DBDateEdit* dbeDataDeclaraNaoICMS = nullptr; // CTEANU_DATA_DECLARA_NAO_ICMS
    ui::DBEdit* dbeChaveAcessoSubstituido = nullptr; // CTESUB_CH_ACESSO_CTE_ORIGINAL
    // The taker's options, not bound to the row: the two taker buttons exclude each other, and so do the
    // three options inside grpTomadorContribuinte (rdbInfNfeCteTomador is the third).
    ui::RadioButton* rdbTomadorContribuinte = nullptr;
    ui::GroupBox* grpTomadorContribuinte = nullptr;
    ui::RadioButton* rdbChaveAcessoCteTomador = nullptr;
    ui::DBEdit* dbeChaveAcessoCteEmitidoTomador = nullptr;
    ui::RadioButton* rdbChaveAcessoNfeTomador = nullptr;
    ui::DBEdit* dbeChaveAcessoNfeEmitidoTomador = nullptr;
    ui::DBLookupComboBox* dbeModeloSubstiuicao = nullptr; // over Q_ModDocu_Sub
    ui::DBEdit* dbeSerieTomador = nullptr;
    ui::DBEdit* dbeSubSerieTomador = nullptr;
    ui::DBEdit* dbeNumeroTomador = nullptr;
    ui::DBEdit* dbeValorTomador = nullptr;
    ui::DBDateEdit* dbeDataEmissaoTomador = nullptr;
    ui::RadioButton* rdbTomadorNaoContribuinte = nullptr;
    ui::GroupBox* grpTomadorNaoContribuinte = nullptr;
    ui::DBEdit* dbeChaveAcessoCteAnulacao = nullptr;
    // One pair for the four key fields, for the window's life: the value on entering ("0" for none) and on
    // leaving.
    QString chaveAcessoEntrada, chaveAcessoSaida;
    void dbeChaveAcessoReferenciadaEnter();
    void DBEdit100Enter();
    void dbeChaveAcessoAnuladoEnter();
    void dbeChaveAcessoSubstituidoEnter();
    // A changed key goes into its mirror column and loads the source; a key that had a value asks first
    // (the annulled key never asks). The finality is the box's.
    void dbeChaveAcessoReferenciadaExit();
    void DBEdit100Exit();
    void dbeChaveAcessoAnuladoExit();
    void dbeChaveAcessoSubstituidoExit();
    void rdbTomadorContribuinteClick();
    void rdbTomadorNaoContribuinteClick();
    void rdbChaveAcessoCteTomadorClick();
    void rdbChaveAcessoNfeTomadorClick();
    void rdbInfNfeCteTomadorClick();
    // Each stores its option while the row is in insert or edit (clearing what belongs to an option turned
    // off) and opens or closes the option's inputs; in browse only the inputs change.
    void aplicaTomadorContribuinte();
    void aplicaTomadorNaoContribuinte();
    void habilitaChaveCteTomador(bool on);
    void habilitaChaveNfeTomador(bool on);
    void habilitaInfDocumentoTomador(bool on);
    // Builds the key fields on "Geral"'s neighbours and the page "CT-e Substituição".
    void buildSubstitutionPage();
    db::Query* Q_ChaveAcesso = nullptr; // the source CTe: parameter CHAVE_ACESSO, authorised only

private:
    void setUpSourceLoad();
    // The load goes only into a CTe stored as typed ("D") or not stored yet.
    bool sourceLoadAllowed() const;
    void copyPlace(const char* kindColumn, const char* placeColumn, const char* propertyColumn, int parte);
    // The five taker options from the flags of a row (the edited one, or the source of a load).
    void applySubstitutionFlags(const db::Dataset& flags);
    void rememberKey(const char* column);
    void mirrorKey(const char* column, const char* target, bool ask);
    bool rowEditing() const;
    void setFlag(const char* column, bool on);
    void clearOptionColumn(const char* column);

public:
    // --- carrier route (tf_cte_detalhe_rota.cpp); localizaRotaDefault and edtRotaExit above ---
    // The route exit runs after "Incluir Nova Rota": a refusal names the parties' cities.
    bool rotaAposNovaRota = false;
    void edtRotaKeyDown(int& Key);
    // Lists the routes the route exit accepts for the CTe's postal codes.
    void btnRotaClick();
    // Registers a route in a route register driven without showing it; a saved one becomes the CTe's.
    void btnNovaRotaClick();
    // The handlers' bindings; the postal codes the route exit and search compare (the dispatcher's over the
    // sender's, the receiving party's over the recipient's).
    void setupRoute();
    void routePostalCodes(QVariant& origem, QVariant& destino) const;

    // --- numbering, release for emission and page navigation (tf_cte_detalhe_liberacao.cpp) ---
    // Leaving the series: a number for a CTe without one or whose series changed; the emitter locked, and
    // the category's searches too when it has one (else the category is asked for).
    void dbeSerieNotaExit();
    // "Liberar Emissão" / "Retornar Digitação": the stored state, the save, the checks in their order, the
    // register's close or reopen, the row read again and the window locked by its new state.
    void B_FecharClick();
    // Release check: a sub-contracting category needs its expenses.
    void validaDespesaSubContratacao();
    // "Ct-e Normal" shows "Carga".
    void pcDadosChange();

private:
    void setupRelease();
    // CODIGO_FINALIDADE of the finality list's current entry (-1 for none).
    int finalidadeDaLista() const;
    // The party inputs that a complement CTe locks (those the window holds).
    std::vector<ui::Control*> partyInputs() const;

private:
    // one tab each, in tf_cte_detalhe_<tab>.cpp
    void buildHeader();
    void buildTabs();
    void buildTabDados();
    void buildPlaces();
    void buildTabRemetente();
    void buildTabDestinatario();
    void buildTabExpedidor();
    void buildTabRecebedor();
    void buildTabTomador();
    void buildTabServicosImpostos();
    void buildTabCobranca();
    void buildTabTransporte();
    void buildTabObservacao();
    void setupVehiclesAndDrivers();
    void createDatasets();

    // the show, one call a step
    void hookObservations();
    void openObservations();
    void takeRegisterEmitter();
    void showFirstPages();
    void showPreviousDocumentsTab();
    void openDetailLists();
    void openCodeLists();
    void readCnpjMask();
    void openFreightPayments();
    void openTripDetails();
    void runAddressKindHandlers();
    void lockForInsertOrEdit();
    void markSearchButtons();
    void applyFinalityStateAndTaxes();
    void focusCategory();
    void readFiscalDataRules();
    void applySubstitutionLocks();
    void applyDifal();
    void takeServiceCities();
    void lockAccessKey();
    void showReleaseButton();

    // The edited row's field.
    db::Field& field(const char* name) const;
    bool inserting() const;
    // Whether atualizaEstadoFechado leaves the inputs open (FECHADO 0, not imported).
    bool openForInput() const;

    // Insurance, sub-contracting and previous documents (tf_cte_detalhe_seguros.cpp): the lists' statements
    // and handlers, their pages, and their dialogs (created in FormCreate, freed in FormDestroy).
    void setUpInsuranceList();
    void buildInsurancePages();
    void createInsuranceDialogs();
    void freeInsuranceDialogs();

    frame::LookupField* emitterField_ = nullptr;
    frame::LookupField* categoryField_ = nullptr;
    frame::LookupField* cityEmissaoField_ = nullptr;
    frame::LookupField* cityInicioField_ = nullptr;
    frame::LookupField* cityFinalField_ = nullptr;
    frame::LookupField* partyField_[5] = {};
    // A party's code cluster, data copy and address kind on its tab.
    void buildParty(ui::Container* parent, int parte);
    // Party addresses: the kind's panels (with the party's list) and the CEP button, built into the
    // party's tab; the pickup tab; a party's CEP exit and CEP button.
    void buildAddressKindPanels(ui::Container* parent, int parte, ui::DBRadioGroup* kind);
    void buildCepButton(ui::Container* parent, int parte, ui::DBEdit* cep);
    void buildPickupPlace();
    void cepExit(int parte);
    void cepButton(int parte);
    void pesquisaLocalPropriedade(int parte);
    void localPropriedadeExit(int parte);
    // The party's code as a number, 0 when empty.
    double partyCode(int parte) const;
    // The series rule into the row, the city trackers following the current codes.
    void runSeriesRule();
    void followServiceCities();
    void buildPlace(ui::GroupBox*& group, const char* groupName, const char* caption, const char* prefix,
                    frame::LookupField*& lookup, ui::DBEdit*& edit, ui::SpeedButton*& button, ui::DBText*& text,
                    ui::DBText*& uf, const char* codeColumn, const char* descColumn, const char* ufColumn);
};

} // namespace cte
