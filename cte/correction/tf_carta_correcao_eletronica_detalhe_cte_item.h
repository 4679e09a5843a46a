#pragma once
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_registros.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_textos.h"
#include "cte/editor/cep_lookup.h"
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
class StoredProc;
}

namespace ui {
class CalcEdit;
class CheckBox;
class ComboBox;
class DateEdit;
class DBLookupComboBox;
class Edit;
class GroupBox;
class Label;
class Memo;
class PlacedPanel;
class RadioGroup;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_CartaCorrecaoEletronicaCTe;
class TF_CartaCorrecaoEletronicaDetalheCTe;

// The correction item editor: one correction of a letter, composed by group (and, in a simple group, by
// field) with the CTe's current value beside the new one. "&Grava" turns it into item rows of the letter
// editor's cached list; nothing reaches the database here. It edits no dataset.
class TF_CartaCorrecaoEletronicaDetalheCTeItem : public frame::TF_DetailGrid5 {
public:
    explicit TF_CartaCorrecaoEletronicaDetalheCTeItem(TF_CartaCorrecaoEletronicaDetalheCTe& carta);

    TF_CartaCorrecaoEletronicaDetalheCTe& F_CartaCorrecaoEletronicaDetalheCTe;
    TF_CartaCorrecaoEletronicaCTe& F_CartaCorrecaoEletronicaCTe;

    // The correctable groups in ascending order (TIPO_GRUPO 1 simple, 2 compound); an open list keeps its
    // row, so the window comes up on the group it was moved to.
    db::Query* Q_Grupo;
    db::DataSource* DS_Grupo;
    // The fields of the chosen group (with the address fields of "Expedidor" and "Recebedor").
    db::Query* Q_Tags;
    db::DataSource* DS_Tags;

    ui::Panel* pnlGrupo;
    ui::Label* lblGrupo;
    ui::DBLookupComboBox* cbGrupo;
    ui::Panel* pnlCampos;
    ui::Label* lblCampo;
    ui::DBLookupComboBox* cbCampo;

    ui::Panel* pnlCampoSimples;
    ui::GroupBox* grpSimplesAtual;
    ui::GroupBox* grpSimplesNovo;
    ui::Panel* pnlCampoCaracterAtual;
    ui::Edit* edtCampoCaracterAtual;
    ui::Panel* pnlCampoCaracterNovo;
    ui::Edit* edtCampoCaracterNovo;
    ui::Panel* pnlCampoNumericoAtual;
    ui::CalcEdit* edtCampoNumericoAtual;
    ui::Panel* pnlCampoNumericoNovo;
    ui::CalcEdit* edtCampoNumericoNovo;
    ui::Panel* pnlCampoDataAtual;
    ui::DateEdit* edtCampoDataAtual;
    ui::Panel* pnlCampoDataNovo;
    ui::DateEdit* edtCampoDataNovo;
    ui::Panel* pnlCampoTextoAtual;
    ui::Memo* edtCampoTextoAtual;
    ui::Panel* pnlCampoTextoNovo;
    ui::Memo* edtCampoTextoNovo;

    ui::Panel* pnlCampoComposto;
    ui::GroupBox* grpCompostoAtual;
    ui::GroupBox* grpCompostoNovo;
    ui::PlacedPanel* pnlFiltroCodigoAtual;
    ui::Label* lblValorAtual;
    ui::CalcEdit* edtValorAtual;
    ui::SpeedButton* btnPesquisaValorAtual;
    ui::CheckBox* ckbInserirNovoVeiculo;
    ui::PlacedPanel* pnlFiltroNovoCodigo;
    ui::Label* lblNovoValor;
    ui::CalcEdit* edtNovoValor;
    ui::SpeedButton* btnPesquisaNovoValor;
    // The group panels (their contents come with the groups' own corrections).
    ui::Panel* pnlVeiculoAtual;
    ui::Panel* pnlVeiculoNovo;
    ui::Panel* pnlMotoristaAtual;
    ui::Panel* pnlMotoristaNovo;
    ui::Panel* pnlSeguroAtual;
    ui::Panel* pnlSeguroNovo;
    ui::Panel* pnlDocumentoAtual;
    ui::Panel* pnlDocumentoNovo;
    ui::Panel* pnlDocumentoNFeAtual;
    ui::Panel* pnlDocumentoNFeNovo;
    ui::Panel* pnlLocalAtual;
    ui::Panel* pnlNovoLocal;
    ui::Panel* pnlEnderecoAtual;
    ui::Panel* pnlEnderecoNovo;
    ui::Panel* pnlTipoServicoAtual;
    ui::Panel* pnlTipoServicoNovo;
    // Vehicle, driver, insurance, document and place groups
    // (labels of the current side, then of the new side, in the records' order)
    ui::Label *lblVeiculoAtualPlaca, *lblVeiculoAtualUF, *lblVeiculoAtualRenavam, *lblVeiculoAtualTara,
        *lblVeiculoAtualCapacidadeKg, *lblVeiculoAtualCapacidadeM3, *lblVeiculoAtualTipoVeiculo,
        *lblVeiculoAtualTipoProprietario, *lblVeiculoAtualCNPJ, *lblVeiculoAtualInscricaoEstadual,
        *lblVeiculoAtualRNTRC, *lblVeiculoAtualRazaoSocial, *lblVeiculoAtualUFProprietario;
    ui::Label *lblNovoVeiculoPlaca, *lblNovoVeiculoUF, *lblNovoVeiculoRenavam, *lblNovoVeiculoTara,
        *lblNovoVeiculoCapacidadeKg, *lblNovoVeiculoCapacidadeM3, *lblNovoVeiculoTipoVeiculo,
        *lblNovoVeiculoTipoProprietario, *lblNovoVeiculoCNPJ, *lblNovoVeiculoInscricaoEstadual, *lblNovoVeiculoRNTRC,
        *lblNovoVeiculoRazaoSocial, *lblNovoVeiculoUFProprietario;
    ui::Label *lblMotoristaAtualCPF, *lblMotoristaAtualNome, *lblNovoMotoristaCPF, *lblNovoMotoristaNome;
    ui::Label *lblSeguroAtualResponsavel, *lblSeguroAtualSeguradora, *lblSeguroAtualApolice, *lblSeguroAtualValorCarga;
    // who insures the cargo: 0 "Remetente" … 5 "Tomador de Serviço"
    db::Query* Q_Responsavel;
    db::DataSource* DS_Responsavel;
    ui::DBLookupComboBox* cbNovoSeguroResponsavel;
    ui::CalcEdit* edtNovoSeguroSeguradora;
    ui::SpeedButton* btnNovoSeguro;
    ui::Label* lblNovoSeguroSeguradora;
    ui::Edit* edtNovoSeguroApolice;
    ui::CalcEdit* edtNovoSeguroValorCarga;
    ui::Label *lblDocumentoNFeAtualChave, *lblDocumentoNFeAtualNumero, *lblDocumentoNFeAtualPIN;
    ui::Label *lblDocumentoAtualSerie, *lblDocumentoAtualNumero, *lblDocumentoAtualDataEmissao, *lblDocumentoAtualCFOP,
        *lblDocumentoAtualBCICMS, *lblDocumentoAtualValorICMS, *lblDocumentoAtualBCICMSST,
        *lblDocumentoAtualValorICMSST, *lblDocumentoAtualTotalProdutos, *lblDocumentoAtualTotalNota;
    ui::Edit* edtNovoDocumentoNFeChave;
    ui::Edit* edtNovoDocumentoNFePIN;
    ui::Label* lblNovoDocumentoNFeNumero;
    ui::Edit* edtNovoDocumentoSerie;
    ui::CalcEdit* edtNovoDocumentoNumero;
    ui::DateEdit* edtNovoDocumentoDataEmissao;
    ui::CalcEdit* edtNovoDocumentoCFOP;
    ui::SpeedButton* btnNovoDocumentoCFOP;
    ui::Label* lblNovoDocumentoCFOP;
    ui::CalcEdit *edtNovoDocumentoBCICMS, *edtNovoDocumentoValorICMS, *edtNovoDocumentoBCICMSST,
        *edtNovoDocumentoValorICMSST, *edtNovoDocumentoTotalProdutos, *edtNovoDocumentoTotalNota;
    ui::Label *lblLocalAtualCodigo, *lblLocalAtualCidade, *lblLocalAtualUF;
    ui::Label *lblNovoLocalCodigo, *lblNovoLocalCidade, *lblNovoLocalUF;
    // the new driver's licence and insurance (CODIGO_FUNCIONARIO, ID_CTE)
    db::Query* Q_validamotorista;

    void ckbInserirNovoVeiculoClick();
    void btnNovoSeguroClick();
    void btnNovoDocumentoCFOPClick();
    void edtNovoSeguroSeguradoraExit();
    void edtNovoDocumentoCFOPExit();
    void edtNovoDocumentoNFeChaveExit();
    // The new insurance and document from their controls (run by the item save).
    void carregaNovoSeguro();
    void carregaNovoDocumento();
    // The exits of the code edits, per group.
    void veiculoAtualExit();
    void novoVeiculoExit();
    void motoristaAtualExit();
    void novoMotoristaExit();
    void seguroAtualExit();
    void documentoAtualExit();
    void localExit(bool Atual);
    // The controls of these groups' panels.
    void construirGruposVeiculo();
    void construirGruposSeguroDocumento();

    // Address, party and service-type groups
    // The current party address (read-only) and the new one: party code (shipper and receiver only),
    // address type, rural property, CEP and number; street, district, city, state and country follow
    // the CEP or the party.
    ui::Label* lblEntidadeEnderecoAtual;
    ui::RadioGroup* rdgEnderecoAtual;
    ui::Label* lblCEPAtual;
    ui::Label* lblEnderecoAtual;
    ui::Label* lblNumeroAtual;
    ui::Label* lblBairroAtual;
    ui::Label* lblCidadeAtual;
    ui::Label* UFAtual;
    ui::Label* lblPaisAtual;
    ui::CalcEdit* edtEntidadeEnderecoNovo;
    ui::SpeedButton* btnEntidadeEnderecoNovo;
    ui::Label* lblEntidadeEnderecoNovo;
    ui::RadioGroup* rdgTipoEnderecoNovo;
    ui::PlacedPanel* pnlPropriedadeRural;
    ui::CalcEdit* edtPropriedade;
    ui::SpeedButton* btnPropriedade;
    ui::Label* lblPropriedade;
    ui::Edit* edtCepNovo;
    ui::SpeedButton* btnCepNovo;
    ui::Edit* edtNumeroNovo;
    ui::Edit* edtEnderecoNovo;
    ui::Edit* edtBairroNovo;
    ui::Edit* edtCidadeNovo;
    ui::Edit* edtUFNovo;
    ui::Edit* edtPaisNovo;
    // The service type: the CTe's (grey) and the new one from the fixed list.
    ui::ComboBox* cbb_tiposervicoatual;
    ui::DBLookupComboBox* dblkcbb_tiposerviconovo;
    db::Query* Q_TipoServicoNovo;
    db::DataSource* DS_TipoServicoNovo;

    void carregaEnderecoAtual();
    void carregaNovoEndereco();
    // A type chosen: the property panel; once the set-up finished, the new address reloaded for it.
    void rdgTipoEnderecoNovoClick();
    void atualizaEnderecoPorTipo();
    void btnEntidadeEnderecoNovoClick();
    void edtEntidadeEnderecoNovoExit();
    void carregaNovaEntidade();
    void btnPropriedadeClick();
    void edtPropriedadeExit();
    void btnCepNovoClick();
    void edtCepNovoExit();
    void edtNumeroNovoExit();
    // The address of a CEP (none: the search) from the own tables or the postal-code window, by the
    // installation's setting (all empty, city 0, when nothing was found or chosen); the window's refusals
    // show their message and abort.
    EnderecoCep consultaCEPEndereco(const QString& cep);
    void carregaTipoServicoAtual();
    void carregaNovoTipoServico();
    void dblkcbb_tiposerviconovoExit();
    void construirEnderecoTipoServico();
    void construirTipoServico();
    // The row of the first tag whose CAMPO_CTE is the key, without a comparison (the postal-code block).
    bool gravaTag(const QString& Chave, cce_item::Tipo Tipo, const QVariant& Atual, const QVariant& Novo,
                  double NumeroItemAlterado);
    // The new address (and its edits) from the party's data the stored procedure answered.
    void enderecoNovoDaEntidade(db::StoredProc& sp);

    void FormShow() override;
    // The focused control's exit first (an abort there saves nothing), then gravaItemCCe, then "&Sair".
    void B_GravaClick() override;
    void B_NovoClick() override;

    void selecionaGrupoCCe();
    void configuraCampoCCe();
    void limpaCamposCCe();
    void ajustaTelaCCe();

    // The global search over SQL for a code edit: the chosen code goes into the edit and, with
    // executaSaida, the edit's exit handler runs.
    void btnPesquisa(const QString& SQL, ui::CalcEdit* edit, bool executaSaida);
    // The searches and exits of the code edits, per group (filled by the groups' own corrections).
    void btnPesquisaValorAtualClick();
    void btnPesquisaNovoValorClick();
    void edtValorAtualEnter();
    void edtValorAtualExit();
    void edtNovoValorExit();

    void limpaVeiculoAtual();
    void limpaNovoVeiculo();
    void limpaMotoristaAtual();
    void limpaNovoMotorista();
    void limpaSeguroAtual();
    void limpaNovoSeguro(bool Editavel = false);
    void limpaDocumentoAtual();
    void limpaNovoDocumento(bool Editavel = false);
    void limpaLocalAtual();
    void limpaNovoLocal();
    void limpaEnderecoAtual();
    void limpaNovoEndereco();
    void limpaEntidadeAtual();
    void limpaNovaEntidade();

    // One item row appended and posted into the letter editor's list (nothing to the database).
    void adicionaItemCCe(const QString& ValorNovo, const QString& ValorAntigo, const QString& GrupoSefaz,
                         double IdTagCCeCTe, const QString& CampoSefaz, const QString& CampoAlterado,
                         const QString& GrupoCTe, const QString& NomeGrupoCTeDependencia,
                         double ExisteDependenciaGrupoCTe, double NumeroItemAlterado, double IdItemAlterado,
                         int EnviaTagSefaz);
    // The item save: the state of the window as item rows of the letter; a refused check shows its
    // message and aborts with nothing appended.
    void gravaItemCCe();

    // A refusal of the save: the message with one "OK" (warning icon, or error), then the silent abort.
    [[noreturn]] void recusa(const QString& Mensagem, bool Erro = false);
    // ENVIA_TAG_SEFAZ of Q_Tags' current row by its validity against the CTe's emission date.
    int validadeTag() const;
    enum class Envio { Validade, Nunca };
    // One sub-field of a compound group: equal values give no row; otherwise the first tag whose
    // CAMPO_CTE is the key (Q_Tags moves to it) gives the row, none gives nothing. True when appended.
    bool gravaSubCampo(const QString& Chave, cce_item::Tipo Tipo, const QVariant& Atual, const QVariant& Novo,
                       double NumeroItemAlterado, double IdItemAlterado, Envio Envia = Envio::Validade);

protected:
    // Window state, in this order.
    double vIdCTe = 0;
    QDate vDataEmissaoCTe;
    TVeiculo rVeiculoAtual, rNovoVeiculo;
    TMotorista rMotoristaAtual, rNovoMotorista;
    TSeguro rSeguroAtual, rNovoSeguro;
    TDocumento rDocumentoAtual, rNovoDocumento;
    TLocal rLocalAtual, rNovoLocal;
    double ValorAtualOLD = 0;
    TEndereco rEnderecoAtual, rEnderecoNovo;
    TEntidade rEntidadeAtual, rEntidadeNova;
    bool ativaEventoTipoEndereco = false;
    TTipoServico rTipoServicoAtual, rTipoServicoNovo;

private:
    void construirCampoSimples();
    void construirCampoComposto();
    QString grupoAtual() const;
    bool grupoSimples() const;
    bool documentoNFe() const;
    void gravaCampoSimples();
    // One row from Q_Tags' current row with these texts, item number, row key and flag.
    void adicionaItemDaTag(const QString& Novo, const QString& Antigo, double NumeroItemAlterado, double IdItemAlterado,
                           int EnviaTagSefaz);
    // Group set-ups and rule lists of the compound groups, called by the dispatch; they come with the
    // groups' own corrections.
    void preparaEnderecoCCe();
    void preparaTipoServicoCCe();
    void carregaEntidadeAtual();
    void limpaEntidadeEnderecoNovo();
    void gravaVeiculo();
    void gravaMotorista();
    void gravaSeguro();
    void gravaDocumento();
    void gravaLocal(const QString& Grupo);
    void gravaEndereco(const QString& Grupo);
    void gravaTipoServico();
    void gravaEntidade(const QString& Prefixo);
};

// The item editor while the letter editor shows it (a global of the application's; null otherwise).
extern TF_CartaCorrecaoEletronicaDetalheCTeItem* F_CartaCorrecaoEletronicaDetalheCTeItem;

} // namespace cte
