#pragma once
#include "frame/bases/tf_entry_grid5.h"
#include <QVariant>

namespace db {
class DatabaseError;
class Query;
class StoredProc;
class UpdateSql;
enum class UpdateKind;
} // namespace db

namespace frame {
class LookupField;
}

namespace ui {
struct CellDraw;
class CheckBox;
class Control;
class DateEdit;
class DBEdit;
class DBLookupComboBox;
class DBText;
class Edit;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// The CTe register: the CTe of one company and emitter, filtered by period, status, freight letter,
// number, shipped invoice and vehicle. Its MainTable is the one dataset through which a CTe row is
// inserted, changed and deleted; the editor TF_CteDetalhe (owned here) edits its current row.
class TF_Cte : public frame::TF_EntryGrid5 {
public:
    explicit TF_Cte(ui::Form* owner = nullptr);

    // --- members read by the editor and the public operations ---
    double v_id_cte_retorno = 0; // a CTe to open directly; also the key of a new CTe
    double v_id_emitente_cte_retorno = 0;
    double v_codigo_empresa_cte_retorno = 0;
    double v_codigo_emitente_cte_retorno = 0;
    QString MASK_CPF;
    QString MASK_CNPJ;
    QString chaveAcessoReferenciada;
    bool emProcessoSubstituicao = false;
    double idCteSubstituido = 0;
    QString v_origem = QStringLiteral("N");

    TF_CteDetalhe* F_CteDetalhe = nullptr;
    // After a save: the current row read again through the list's statement and written in place, so it
    // shows its looked-up columns while the editor stays open.
    void refreshSavedRow();

    // --- data ---
    db::Query* Q_Empresa;
    db::DataSource* DS_Empresa;
    db::Query* Q_Parametros;
    db::StoredProc* SP_DESCRICAO_SITUACAO_TELAS;
    db::StoredProc* SPDadosEntidade;
    db::Query* Q_Observacoes;
    db::UpdateSql* UPD_Observacoes;
    db::DataSource* DS_Observacoes;
    db::Query* QryLocalEntrega;

    // --- filter panel ---
    ui::Panel* pnlPesquisa;
    ui::Label* lblEmpresa;
    ui::DBLookupComboBox* dblEmpresa;
    ui::Label* lblEmitente;
    ui::Edit* edtEmitente;
    ui::SpeedButton* b_emitente;
    ui::Label* lblEmitenteNome;
    ui::Label* lblCarta;
    ui::Edit* edtCarta;
    ui::SpeedButton* btnCarta;
    ui::Label* lbnCarta;
    ui::Label* lblCTe;
    ui::Edit* edtCTe;
    ui::SpeedButton* btnCTe;
    ui::Label* lbnCTe;
    ui::Label* lblVeiculo;
    ui::Edit* edtVeiculo;
    ui::SpeedButton* btnVeiculo;
    ui::Label* lbnVeiculo;
    ui::Label* lblNotaEmbarcada;
    ui::Edit* edtNotaEmbarcada;
    ui::CheckBox* ckbPeriodo;
    ui::DateEdit* edtDataInicial;
    ui::DateEdit* edtDataFinal;
    ui::Label* lblSituacao;
    ui::CheckBox* CkbEmEmissao;
    ui::CheckBox* CkbEmitidas;
    ui::CheckBox* CkbDenegado;
    ui::CheckBox* CkbCancelado;

    // --- list ---
    ui::Panel* cxgCTe;                // the grid's frame
    ui::GridView* cxgCTeDBTableView1; // its table view
    ui::Panel* pnlBotoesSelecao;
    ui::SpeedButton* b_InverterSelecao;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* btnExportaExcel;

    // --- tool bar ---
    ui::SpeedButton* B_eDoc;
    ui::SpeedButton* btnCopiar;
    ui::SpeedButton* btnCartaCorrecaoCTe;

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    void FormClose(ui::CloseAction& Action) override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    // "e&Doc": hands the ticked CTe to the electronic-document manager.
    void B_PrintClick() override;
    void CkbEmEmissaoClick();
    void CkbEmitidasClick();
    void CkbDenegadoClick();
    void CkbCanceladoClick();
    void CkbTransmitidoClick();
    void ckbPeriodoClick();
    void dblEmpresaCloseUp();
    void b_emitenteClick();
    void edtEmitenteExit();
    void btnCartaClick();
    void edtCartaExit();
    void btnCTeClick();
    void edtCTeExit();
    void btnVeiculoClick();
    void edtVeiculoExit();
    void edtEmitenteKeyDown(int& Key, ui::ShiftState Shift);
    void edtCartaKeyDown(int& Key, ui::ShiftState Shift);
    void edtCTeKeyDown(int& Key, ui::ShiftState Shift);
    void edtVeiculoKeyDown(int& Key, ui::ShiftState Shift);
    void cxgCTeDBTableView1CellDblClick();
    void cxgCTeDBTableView1CustomDrawCell(ui::CellDraw& Cell);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void btnExportaExcelClick();
    void btnCopiarClick();
    void btnCartaCorrecaoCTeClick();
    void btnImportarXMLClick();
    void MainTableBeforeOpen(db::Dataset& DataSet);
    void MainTableAfterOpen(db::Dataset& DataSet) override;
    void MainTableAfterInsert(db::Dataset& DataSet);
    // A modify statement that found its row changed since the list was read fails with a message that
    // says so.
    void MainTableUpdateError(const db::DatabaseError& e, db::UpdateKind kind);
    // Before a complement CTe is deleted: the current row of the editor's cargo list goes from that
    // list's cache (never applied; the database removes the stored cargo with the CTe).
    void MainTableBeforeDelete(db::Dataset& DataSet);
    void Q_ObservacoesAfterPost(db::Dataset& DataSet);
    // The checks and completions of every post of a CTe row; a refusal is its message and a silent abort.
    void MainTableBeforePost(db::Dataset& DataSet);

    // --- save checks ---
    // False (after its warning) for a new CTe whose emitter's CNPJ is that of exactly one company other
    // than the chosen one.
    bool validaEmpresaEmitente();
    // Refuses a CFOP whose kind does not fit the start and end states of the service (not for an
    // authorised CTe).
    void validarCFOP(const QString& cfop);
    // Registers a delivery place of the customer of the entity idEntidade from the given address, in the
    // save's transaction, and gives its key in result (null with an empty CEP). Raises when the CEP's
    // city is unknown or the entity is no customer.
    void novoLocalEntrega(const QVariant& idLocalEntrega, const QString& cep, QVariant& result, const QString& uf,
                          const QString& cidade, const QString& bairro, const QString& numero, const QString& endereco,
                          double idEntidade);
    // A CTe served wholly outside the emitter's state takes the carrier's out-of-state series and a new
    // number, when the editor changed its start or end city and the carrier uses that series.
    void atualizaSerieNumeroCTeForaEstado();

    // --- public operations ---
    // F3 (key 114) runs the search button's click handler.
    void ApertaF3(int Key, ui::SpeedButton* btnPesquisa);
    // The global search over SQL (result column 1, default column 2, "Contendo", word search); a chosen
    // value goes into the edit's field and, with ExecOnExit, the edit's exit handler runs.
    void btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit);
    // The description of a code into the label's field: by the query vSQL (parameter named chave) when
    // given, else by the one-column lookup of tabela.campo by chave with criterio.
    void DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL, ui::DBText* DBText,
                      const QVariant& valor, const QString& criterio, const QString& chave);
    // Closes ("F") a CTe whose stored FECHADO is 0, or reopens ("R") one whose FECHADO is 1, through the
    // server; any other case does nothing. Errors come back as "Problemas ao Fechar CTe!" CR message.
    void fecharReabrirCTe(const QString& Operacao, int id_cte);
    // Ticks (1) or unticks (0) every row shown, in grid order, after reading the list again.
    void SelecionarCTes(int selecao);
    // Inverts every tick, in grid order.
    void InverterSelecaoRomaneios();

    // --- return-CTe operations, for callers outside this module ---
    double gerarIdCTeRetorno();
    double getIdCTeRetorno() const { return v_id_cte_retorno; }
    void setIdCTeRetorno(double id_cte) { v_id_cte_retorno = id_cte; }
    double getIdEmitenteCTeRetorno() const { return v_id_emitente_cte_retorno; }
    void setIdEmitenteCTeRetorno(double id_emitente) { v_id_emitente_cte_retorno = id_emitente; }
    double getCodigoEmitenteCteRetorno() const { return v_codigo_emitente_cte_retorno; }
    void setCodigoEmitenteCteRetorno(double p_codigo_entidade) { v_codigo_emitente_cte_retorno = p_codigo_entidade; }
    double getCodigoEmpresa() const { return v_codigo_empresa_cte_retorno; }
    void setCodigoEmpresa(double p_codigo_empresa);
    void abrirCTeRetorno(double p_codigo_empresa, double p_id_emitente, double p_id_cte);
    void setarSubstituto(const QString& chaveAcesso, double p_idCteSubstituido, double p_codigo_empresa,
                         double p_id_emitente, double p_id_cte);
    void setarDadosRecebedor(int p_codigo_entidade);
    void setarDadosExpedidor(int p_codigo_entidade);

private:
    // The chosen company (CODIGO_EMPRESA of Q_Empresa's current row), null when none.
    QVariant company() const;
    // The number in an integer edit (0 when empty).
    static qint64 number(const ui::Edit* edit);
    // ID_CTE of the list's current row, null when the list is closed or empty.
    QVariant currentIdCte() const;
    // Reads the list again and goes back to the CTe.
    void reopenList(const QVariant& idCte);
    // Refuses an action while the emitter filter is 0.
    void requireEmitter();
    // The company's default emitter into the emitter filter (0 and no name when it has none).
    void loadDefaultEmitter();
    // Caption and font colour of a status box, as the database names the status.
    void applyStatusCaption(ui::CheckBox* box, const QString& status);
    // Sets SEL of every row shown, in grid order, to mark(its current SEL); the current row stays.
    void markRows(const std::function<QVariant(const QVariant&)>& mark);
    // The receiving party's or dispatcher's columns (prefix "RECEBEDOR_" or "EXPEDIDOR_") from the
    // entity of that code; 0 clears them. role names the party in the refusal of an unknown code.
    void fillPartyData(int p_codigo_entidade, const QString& prefix, const QString& role);
    // The freight-letter and vehicle searches: only while the button is enabled; the edit takes the
    // focus, a chosen value goes into it (an empty edit is cleared) and its exit runs.
    void searchFilter(frame::LookupField& field, void (TF_Cte::*exit)());
    // Step of the save checks: the party's delivery place (prefix "REMETENTE_" …, street column, role in
    // the message) when its address kind is a delivery place and it has none.
    void registerDeliveryPlace(const char* prefix, const char* street, const QString& role, int kind);
    // Refuses a known emitter that is inactive.
    void refuseInactiveEmitter();

    // the filter rows of emitter, freight letter, CTe number and vehicle (owned by their edits)
    frame::LookupField* emitterField_ = nullptr;
    frame::LookupField* freightLetterField_ = nullptr;
    frame::LookupField* cteField_ = nullptr;
    frame::LookupField* vehicleField_ = nullptr;
};

} // namespace cte
