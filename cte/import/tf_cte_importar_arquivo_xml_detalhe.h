#pragma once
// TF_CteImportarArquivoXMLDetalhe: the review window of one imported CTe. It holds what the reading of the
// file fills (cargo and document lists, ICMS texts, the layout values, the last document model), the
// finders the staging uses, the writers of the staging rows and of the file's text, and the import entry
// ImportaXMLCTe that stages the CTe and shows the window. The launcher creates it for one import.
#include "frame/bases/tf_single_form5.h"
#include "platform/db/decimal.h"
#include "platform/xml/document.h"
#include <QString>
#include <optional>
#include <QVariant>
#include <vector>

namespace db {
class DataSource;
class Dataset;
class Field;
class MemTable;
class Query;
class UpdateSql;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBText;
class GridView;
class GroupBox;
class PageControl;
class Panel;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace cte {

// Values of the CTe that the document binding does not reach (toma3/toma, rodo/RNTRC, infCteComp/chCTe).
struct TInfCTeNorm {
    QString ide_cCT;
    QString RNTRC;
    QString toma;
    QString chCTe;
};

class TF_CteImportarArquivoXMLDetalhe : public frame::TF_Single_Form5 {
public:
    explicit TF_CteImportarArquivoXMLDetalhe(ui::Form* owner = nullptr);
    ~TF_CteImportarArquivoXMLDetalhe() override;

    void FormCreate() override;
    // The staged row opened in edit state, the lists, the read-only set-up, the ICMS default, the
    // sender's documents and the trip given by the launcher (written back at once).
    void FormShow() override;
    // Clears v_ProcessoFinalizado, then closes as the base window does.
    void B_SairClick() override;

    // --- what the launcher passes and reads ---
    double id_cte = 0; // the CTe the save created; 0 when nothing was saved
    bool v_importadoViagem = false;
    bool v_importadoPedido = false;
    double v_codigoViagemCTE = 0;
    double v_codigoPedidoCTE = 0;
    double v_codigoPedidoViagemCTE = 0;
    bool v_ProcessoFinalizado = false;
    bool v_ImportacaoParcialFinalizada = false;
    // The file's text as read, and its access key (the launcher gives them before the import).
    QString v_ArquivoXML;
    QString v_ChaveAcesso;

    // --- what the import entry sets for the review ---
    bool V_Controla_Impostos = false;
    bool V_HabilitaCFOP = false;
    bool V_HabilitaObsGerais = false;
    bool V_HabilitaInfAdicionais = false;
    db::Decimal V_Icms_Base_Calculo;
    db::Decimal V_Icms_Valor;
    db::Decimal V_Base_Calculo_PIS;

    // --- what the reading of the file fills ---
    xml::Node DocXMLCTe; // the bound cteProc element, while the import runs
    db::MemTable* RxM_InfoCarga;
    db::MemTable* RxM_Documentos;
    TInfCTeNorm InfCTeNorm;
    QString ICMS_CST, ICMS_Aliquota, ICMS_BaseCalculo, ICMS_Valor;
    int UltimoModeloDocumento = 55;
    double IdTempCTe = 0;     // the staged row's ID_TEMP_CTE
    double UltimoIdCarga = 0; // the last cargo row written

    // Readers of the bound document, in the order the import entry calls them. The parties' readers
    // register each party whose key (CNPJ, else CPF) no entity carries; the taker only when toma4 has a
    // name.
    void LeEmitente();
    void LeRemetente();
    void LeExpedidor();
    void LeRecebedor();
    void LeDestinatario();
    void LeTomador();
    // The cargo list from infCarga/infQ.
    void LeCarga();
    // The ICMS texts from the first ICMS group whose CST is not empty (ICMSSN is not read here).
    void LeICMS();
    // RNTRC, the complemented CTe's key and the toma3 code (emptied first).
    void LeInfCTeNorm();
    // The document list from infNFe, infNF and infOutros, numbered 1, 2, 3 ... across the three.
    void LeDocumentos();

    // Registers a party: its entity and, for role 0 (the emitter), its carrier row, in one transaction
    // (a savepoint of the caller's when one is open). P_Cpf_cnpj is stored formatted as the register
    // keeps it (a CPF for type "F").
    void GravaEntidade(const QString& P_Nome, const QString& P_Fantasia, const QString& P_Endereco,
                       const QString& P_Bairro, const QString& P_Cidade, const QString& P_CEP, const QString& P_UF,
                       const QString& P_E_mail, const QString& P_Fone, const QString& P_Tipo_entidade,
                       const QString& P_Cpf_cnpj, const QString& P_rg_inscricao, const QString& P_Complemento,
                       const QString& P_numero, double P_id_pais, int P_Transportadora);
    // --- the rules ---
    // Replaces this connection's list by the rules' outcome on the window's row (one transaction), then
    // reopens Q_Inconsistencias. Virtual so that a test of the review can leave the rules out.
    virtual void VerificaInconsistencias();
    // "&Grava" enabled while no mandatory row is listed; "&Inconsistências" while any row is.
    virtual void HabilitaGravacao();
    // Shows the list in TF_CteImportarArquivoXMLDetalheInconsistencias.
    virtual void B_IncosistenciasClick();
    // One row of the list (the message cut to its first 250 characters).
    void GravaInconsistencia(const QString& P_Tabela, const QString& P_campo, const QString& P_Tipo,
                             const QString& P_Inconsistencia);
    db::Query* Q_Inconsistencias;
    db::DataSource* DS_Inconsistencias;

    // --- the save ---
    // The focused control's exit, then the duplicate test and every write of the CTe, its cargo, documents,
    // trip link, trip mark and XML in one transaction; closes the window with id_cte on success.
    virtual void B_GravaClick();
    // Whether a CTe of that company, emitter, number and key exists in a situation other than "C".
    // The duplicate's text when the staged CTe is on file already (a cancelled one does not count).
    std::optional<QString> chaveJaCadastrada();
    bool CTE_Existe(double P_Codigo_Empresa, double P_Emitente_Id_Entidade, double P_Numero_Documento,
                    const QString& P_chave_acesso);
    // The staged CTe recorded under the trip order v_codigoPedidoViagemCTE without review (its cargo, its
    // documents and its key as a previous document with the file's XML), in one transaction.
    void GravaCTeViagemImportacaoParcial();

    // --- the review ---
    // The staged row (this connection's ID_TEMP_CTE) with its register columns; cached updates through
    // UPD_CTE, which writes its 19 columns back by :OLD_ID_TEMP_CTE.
    db::Query* Q_PrincipalTMP_CTE;
    db::UpdateSql* UPD_CTE;
    db::Query* Q_FormaPagamento;
    db::Query* Q_Carga_TMP_Cte;
    db::Query* Q_CteDocumentosNFe;
    db::Query* Q_CteDocumentosNotaFiscal;
    db::Query* Q_CteDocumentosOutros;
    db::DataSource* DS_PrincipalTMP_CTE;
    db::DataSource* DS_FormaPagamento;
    db::DataSource* DS_Carga_TMP_Cte;
    db::DataSource* DS_CteDocumentosNFe;
    db::DataSource* DS_CteDocumentosNotaFiscal;
    db::DataSource* DS_CteDocumentosOutros;

    // Import entry, steps 8 and 9: the staged row opened (the rules run on it) and the review's flags.
    void AbreTemporario();

    // Writes the row back when it holds changes (the field only says which control was left).
    void AtualizaCampo(const QString& FieldName);
    // Posts the row (the rules run after the post), writes it through UPD_CTE and edits it again.
    void AtualizaTemporario();
    void Q_PrincipalTMP_CTEAfterPost();
    void ExibeDocumentosRemetente();
    void PgC_RemetenteChange();
    // The trip of the order's trip order (the lowest key), or none.
    void BuscaViagemPedido(const QVariant& IdPedido);
    // Whether the postal code is in TALMO_FIN.CEP.
    bool CEP_Existe(const QString& P_CEP);

    // Searches and validations of the header and of the Impostos tab.
    void btnPesquisaCategoriaClick();
    void btnPesquisaCfopClick();
    void btnPesquisaSituacaoTributariaClick();
    void btnPesquisaSituacaoPISClick();
    void B_PedidoClick();
    void B_ViagemClick();
    void edtCodigoCategoriaExit();
    void edtImpCfopExit();
    void edtPedidoExit();
    void edtViagemExit();
    // Taxes.
    void SetICMS(int vAtualizar);
    void BuscaDadosICMS(double vSimplesNacional, const QVariant& vIdEntidade, const QVariant& vIdCategoria,
                        const QString& vUFInicial, const QString& vUFFinal, double& vCfop, QString& vCSTICMS,
                        db::Decimal& vAliquota, db::Decimal& vReducao, QString& vDescNatureza,
                        QString& vDescSituacao);
    void SetPisCofins();
    void edtImpSituacaoTributariaExit();
    void edtCodigoSituacaoPisCofinsExit();
    void edtAliquotaPisExit();
    void edtAliquotaCofinsExit();

    // --- controls ---
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Incosistencias;
    ui::Panel* pnlCabecalho;
    ui::DBText* txtRazaoSocialEmpresa;
    frame::LookupField* categoriaField;
    ui::DBEdit* edtCodigoCategoria;
    ui::SpeedButton* btnPesquisaCategoria;
    ui::DBText* txtDescCategoria;
    ui::DBEdit* edtChaveAcesso;
    ui::GroupBox* grbViagem;
    ui::DBEdit* edtPedido;
    ui::SpeedButton* B_Pedido;
    ui::DBEdit* edtViagem;
    ui::SpeedButton* B_Viagem;
    ui::PageControl* pgcPrincipal;
    ui::TabSheet* tbsDados;
    ui::PageControl* pgcDados;
    ui::TabSheet* tbsGeral;
    ui::TabSheet* tbsCarga;
    ui::TabSheet* tbsRemetente;
    ui::PageControl* PgC_Remetente;
    ui::TabSheet* tbsRemetenteDados;
    ui::TabSheet* tbsDocumentos;
    ui::PageControl* pgcDocumentos;
    ui::TabSheet* tbsNFe;
    ui::TabSheet* tbsNotaFiscal;
    ui::TabSheet* tbsOutros;
    ui::GridView* grdNFe;
    ui::GridView* grdNotaFiscal;
    ui::GridView* grdOutros;
    ui::TabSheet* tbsDestinatario;
    ui::TabSheet* tbsExpedidor;
    ui::TabSheet* tbsRecebedor;
    ui::TabSheet* tbsTomador;
    ui::TabSheet* tbsImpostos;
    ui::TabSheet* tbsObservacao;
    ui::DBLookupComboBox* dbeFormaPagamento;
    ui::DBDateEdit* edtDataSaida;
    ui::GridView* grdCarga;
    frame::LookupField* situacaoTributariaField;
    ui::DBEdit* edtImpSituacaoTributaria;
    ui::SpeedButton* btnPesquisaSituacaoTributaria;
    ui::DBEdit* edtImpBaseCalculo;
    ui::DBEdit* edtImpAliquota;
    ui::DBEdit* edtImpValorImposto;
    ui::DBEdit* edtImpAliquotaReducao;
    frame::LookupField* cfopField;
    ui::DBEdit* edtImpCfop;
    ui::SpeedButton* btnPesquisaCfop;
    frame::LookupField* situacaoPisField;
    ui::DBEdit* edtCodigoSituacaoPisCofins;
    ui::SpeedButton* btnPesquisaSituacaoPIS;
    ui::DBEdit* edtBasePisCofins;
    ui::DBEdit* edtAliquotaPis;
    ui::DBEdit* edtAliquotaCofins;
    ui::DBEdit* edtValorPis;
    ui::DBEdit* edtValorCofins;
    ui::DBMemo* mmoObservacoesGerais;
    ui::DBMemo* mmoInformacoesAdicionais;

    // --- finders (one row each; 0 or empty when none) ---
    // The entity whose CPF_CNPJ has the same digits as the text (the lowest id when several).
    double BuscaEntidade(const QString& P_CNPJ_CPF);
    double Busca_UF_IBGE(const QString& P_UF);
    // The country: P_Tipo not 0, by its name in upper case (P_PAIS as given); P_Tipo 0, by its central
    // bank code (P_PAIS read by TextoParaValor, 0 when not a number). 1 when none.
    double Busca_ID_Pais(const QString& P_PAIS, double P_Tipo);
    double BuscaCidade(double P_MunicipioOrigem);
    // The country of the entity with those CNPJ digits: P_TIPO "C" its CODIGO_BACEN, otherwise its name
    // in upper case.
    QString BuscaPaisEmitente(const QString& P_CNPJ_CPF, const QString& P_TIPO);

    // --- staging ---
    // Replaces this connection's staging by the CTe of DocXMLCTe and the two lists, in one transaction.
    void GravaTempCTe(double empresa);
    void GravaTempCTeCarga(double id_temp_cte);
    void GravaTempCTeDocumento(double id_temp_cte);

    // --- the file's text, written in the caller's transaction by the save ---
    // On the CTe id_cte (talmo_fis.cte.arquivo_cte); raises when there is no such CTe.
    void GravarXML(double id_cte);
    // On the previous-document row of the trip order v_codigoPedidoViagemCTE whose key is the file's;
    // raises when there is none.
    void GravarXMLEmissaoPropria();

private:
    struct Parte;
    double idCTeGravacao = 0;       // the key the running save drew for the CTe
    double idViagemPedidoNovo = 0;  // the trip order the running save drew for a new link
    void criaInconsistencias();
    // The staged row open in edit state, the payment forms and the cargo read again.
    void abreLinhaEListas();
    // The rows of the rules, in their order: table, column, type, message.
    struct Inconsistencia {
        QString tabela, campo, tipo, mensagem;
    };
    std::vector<Inconsistencia> avaliaRegras();
    void GravaCTe();
    void GravaCTeCarga();
    void GravaCTeDocumentos(int Tipo);
    void GravaDocumentosViagemPedido(int Tipo);
    void VinculaCTeViagem(double IdViagemPedido);
    void GravaCargaViagemPedido();
    void GravaDocumentoAnteriorViagemPedido();
    // The document query of a kind (0 NF-e, 1 paper invoices, 2 other documents).
    db::Query* documentosDoTipo(int Tipo) const;
    db::Field& campo(const char* nome) const;
    bool alteradoDesdeGravacao(const char* nome) const;
    void criaConsultas();
    void montaCabecalho();
    void montaAbas();
    void montaAbaDados();
    void montaAbasPartes();
    void montaAbaDocumentos();
    void montaAbaImpostos();
    void montaAbaObservacao();
    void ligaViagem();
    void configuraSomenteLeitura();
    void liberaViagem(bool livre);
    void configuraCamposICMS(const QString& CST);
    void calculaPisCofins(const QString& CST);
    void RecarregaValoresImpostos();
    void saiAliquota(const char* aliquota, const char* valor);
    QString texto(const QString& caminho) const;
    // A party's key: the CNPJ of the group, or its CPF when it has none.
    QString chaveParte(const QString& grupo) const;
    void leParte(const Parte& parte);
    void insereTempCTe(double empresa);
};

// The review window while an import runs (the import entry and the readers reach it through here).
extern TF_CteImportarArquivoXMLDetalhe* F_CteImportarArquivoXMLDetalhe;

// The import entry: stages the CTe of the document (a checked cteProc) for the company and shows the
// review window modally (forma 1) or saves it without review (any other forma).
void ImportaXMLCTe(const xml::Document& documento, int forma, double empresa);

} // namespace cte
