#pragma once
// "Modalidade de Pagamento": one payment modality line of a payable title, the current row of the editor's
// Q_Titulo_Modalidade. One tab per paying bank, of which the line's bank shows one; what the rules set on
// the controls is kept in the state model `estado` and applied to the controls.
#include "finance/payable/modality/listas_abas.h"
#include "finance/payable/modality/modalidade_estado.h"
#include "frame/bases/tf_detail_grid2.h"
#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace db {
class DataSource;
class MemTable;
class Query;
} // namespace db

namespace sys {
class DataPacketSplitter;
class SerialPort;
} // namespace sys

namespace ui {
class Container;
class Control;
class DBComboBox;
class DBEdit;
class DBMemo;
class DBRadioGroup;
class DBText;
class Edit;
class PageControl;
class Panel;
class RadioGroup;
class SpeedButton;
class TabSheet;
} // namespace ui

namespace finance {

class TF_Titulo_Pagar;
struct LinhasModalidadeTitulo;
struct AbaBoletoCampos;
struct RegraSubAba;
struct OpcaoServico;
struct ValorServico;

// A bank tab and the bank (and, for 237, the layout) that shows it.
struct AbaBanco {
    int banco;
    const char* aba;
    const char* legenda;
    int leiaute; // 237 only: 1 "CNAB 240", 0 any other layout; -1 the other banks
};
const std::vector<AbaBanco>& abasBancos();
// The tab name for a bank and layout ("" when the bank has no tab); the layout is compared exactly.
QString abaDoBanco(int banco, const QString& leiaute);

class TF_Titulo_Pagar_Detalhe_Modalidade : public frame::TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Modalidade(ui::Form* owner, TF_Titulo_Pagar* Registro, LinhasModalidadeTitulo& linhas);
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    TF_Titulo_Pagar* Registro;
    LinhasModalidadeTitulo& Linhas;
    db::DataSource* DS_Titulo_Modalidade;
    EstadoModalidade estado;

    // --- window state ---
    QString leiaute_pagfor;
    double NovoCodBanco = 0;

    // --- what later rules add (each runs when set) ---
    // The display rules of the banks other than Banco do Brasil (the dispatcher runs them, then its common tail).
    std::function<void()> despachaFormaLancamento;
    // Show step 8: the PagFor favoured-bank exit; step 10: the PagFor and HSBC sub-tab rules; step 16: the
    // serial reader's set-up.
    std::function<void()> saidaBancoFavorecidoPagFor;
    std::function<void()> regrasSubAbasPagFor;
    std::function<void()> regrasSubAbasHSBC;
    std::function<void()> configuraLeitor;
    // The exit of the Citibank branch field (run by the Citibank rules when the credit sub-tab shows).
    std::function<void()> saidaFilialCitibank;
    // The slip-bank exit by slip tab name ("TabBradesco", "TabHSBC", ...).
    std::function<void(const QString& aba)> saidaBancoBoleto;
    // The key check of the Bradesco CNAB 240 PIX sub-tab; false stops the save.
    std::function<bool()> verificaChavePix;
    int execucoesDespachante = 0;

    // --- toolbar and header ---
    ui::SpeedButton* B_AtualizaCadForn;
    ui::SpeedButton* B_Leitor;
    ui::Panel* pnlCabecalho;
    ui::DBEdit* DBEdit2; // paying bank
    ui::SpeedButton* btnPesquisaBanco;
    ui::SpeedButton* btnCadastrarBancos;
    ui::DBText* txtBancoModalidade;
    ui::PageControl* PageControl1;

    // --- bank tabs ---
    ui::TabSheet* TabBrasil;
    ui::TabSheet* TabSantander;
    ui::TabSheet* tabBanrisul;
    ui::TabSheet* TabBradesco;
    ui::TabSheet* TabBradescoCNAB240;
    ui::TabSheet* TabItau;
    ui::TabSheet* TabReal;
    ui::TabSheet* TabHSBC;
    ui::TabSheet* TabUnibanco;
    ui::TabSheet* tabSafra;
    ui::TabSheet* tabSofisa;
    ui::TabSheet* TabCitibank;
    ui::TabSheet* TbSSicoob;

    // controls the frame's own rules address
    ui::DBEdit* DBEdit19;             // Bradesco PagFor favoured bank
    ui::Panel* pnlPagadorItau;
    ui::PageControl* pgFormaLancBradesco;
    ui::TabSheet* TabPix;
    ui::DBEdit* DBM_chave_pix; // an edit: the phone prefix needs the caret at the end
    ui::DBRadioGroup* rgpBanrisulCamaraCompensacao;
    ui::DBRadioGroup* ckb_Banrisul_tipo_chave_pix;
    ui::DBEdit* edt_Banrisul_chave_pix;

    // --- lookups and texts ---
    db::Query* Q_EmpresaLocal;
    db::Query* Q_ModalidadePagFor;
    db::Query* Q_FinalidadeDocPagto;
    db::Query* Q_CompTipoServicoPagto;
    db::Query* Q_FinalidadeTedPagto;
    db::MemTable* Q_Grid = nullptr;
    db::DataSource* DS_Grid = nullptr;
    QString SQL_TipoDocUnb;
    QString SQL_FilialCitiBank;
    QString SQL_Boleto;
    QString V_ModalidadePagamento;

    // --- operations ---
    void FormCreate() override;
    void FormShow() override;
    void Grava() override;
    void B_GravaClick() override;
    void MostraTabBanco();
    void MostraFormaLancamento();
    void AplicaFormaLancamentoBB();
    void AbreListasBanco();
    void dbFormaLancamentoChange();
    void PageControl1Change();
    // --- bank slips ---
    // Cuts the slip text of the current tab into the row by the type's slices, then rebuilds the grid.
    void SetarCodBarraBoleto();
    void MontaGridCamposBoleto();
    // The grid's value of the current row (false) or of every row (true) into the modality row.
    void SetaValorCampoBoleto(bool todosCampos);
    // Handlers of the slip tab (the tab's own controls from the table).
    void codigoBoletoExit(const QString& aba);
    void codigoBoletoKeyDown(const QString& aba, int& key);
    void tipoCodBarExit(const QString& aba);
    // The bank's types for the row's favoured bank; a choice runs the type field's exit.
    void pesquisaTipoCodBarClick(const QString& aba);
    void leiauteBoletoClick(const QString& aba);
    void limpaCodigoBoletoClick(const QString& aba);
    // The caption above each slip code box follows its layout choice (kept in the state model).
    void legendasLeiauteBoleto();
    // The slip bank of the PagFor, HSBC, Banco do Brasil, Real and Unibanco slip sub-tabs: its name, and the
    // bank's default bar-code type when the bank changed or the line has none.
    void bancoBoletoExit(const QString& aba);
    void pesquisaBancoBoletoClick(const QString& aba);
    // The slip bank of a tab in field `campo`: its name into `rotulo`, then the bank's default bar-code type when
    // the bank changed or the line has none (every slip tab's bank exit; Bradesco CNAB 240 refuses an unknown bank).
    void saiBancoBoleto(const QString& aba, const QString& campo, const QString& rotulo);
    // The bank search of a field: focus to it, a chosen code into CODIGO_BANCO_FORNECEDOR; false when cancelled.
    bool escolheBancoFornecedor(const QString& campo);
    // The INSS payment code of the HSBC credit sub-tab: its description and id; the search over the codes.
    void codigoInssExit();
    void pesquisaCodigoInssClick();
    // The Unibanco tax sub-tab's searches over the GPS codes: the document type, the revenue code.
    void pesquisaTipoDocumentoUnbClick();
    void pesquisaCodigoReceitaUnbClick();
    // A PIX place's key type changed (by its choice's name): the longest key; on Itaú a change the user made
    // also empties the key.
    void tipoChavePixMudou(const QString& tipo, bool doUsuario);
    // Banrisul's key type: items 1-4 lock the favoured bank fields, "Dados Bancários" or none opens them.
    void chavePixBanrisulClick();
    // --- the serial bar-code reader (leitor_codbar.cpp) ---
    sys::SerialPort* ComPortLeitor = nullptr;
    sys::DataPacketSplitter* ComDataPacketLeitor = nullptr;
    // Closes the port, reads the station's settings row, applies it and opens the port; no row leaves it closed.
    void ConfiguraLeitorCodBar();
    // A line read: into the bar-code field of the line's paying bank (nothing else runs).
    void ComDataPacketLeitorPacket(const QString& Str);
    // "&Leitor": the port's setup dialog, the port reopened; failures ignored.
    void B_LeitorClick();
    // --- utility and tax bills (banks 33, 237 CNAB 240, 41, 637, 756) ---
    // "B": entry by bar code; any other mode: by the four typed-line blocks.
    void AlternaLayoutCodBar(const QString& Modo);
    void codigoContasExit(int banco);
    void blocoContasExit(int banco, int bloco);
    void limpaCodigoContasClick(int banco);
    void limpaBlocosContasClick(int banco);
    QDate emissaoTitulo() const;
    // The slip tab of the line's paying bank ("" when none).
    QString abaBoletoAtual() const;

    // The model applied to the controls.
    void aplicaEstado();
    bool refundMode() const;

    // Names of the unbound bar-code boxes, the layout groups, the favoured-bank search buttons (show steps 9
    // and 17).
    static const QStringList& caixasCodigoBarra();
    static const QStringList& gruposLeiaute();
    static const QStringList& pesquisasBancoFavorecido();
    // The columns of the favoured party locked for a title with a favoured party.
    static const QStringList& colunasFavorecido();

private:
    // --- building ---
    ui::TabSheet* criaAba(const char* nome, const char* legenda);
    ui::DBComboBox* criaFormaLancamento(ui::Container* pai, const char* nome);
    // The favoured party's fields of one tab: bank (with its search button), agency and digit, account and
    // digit, name, CNPJ/CPF and person type.
    ui::DBEdit* criaFavorecido(ui::Container* pai, const QString& sufixo, const char* editBanco, const char* botaoBanco);
    // A tax sub-tab's panels (FGTS, period, instalment, gross revenue, other entities, state registration, active
    // debt, service type), named with the bank's suffix.
    void criaPaineisTributo(ui::Container* tributo, const QString& sufixo, std::span<const ValorLista> contribuintes = {},
                            std::span<const ValorLista> servicos = {});
    // Every data edit inside a control in upper case.
    static void maiusculas(ui::Control* pai);
    // pnlFavorecido<sufixo> (name) holding pnlDadosFavorecido<sufixo> (CNPJ/CPF and person type).
    void criaBlocosFavorecido(ui::Container* pai, const QString& sufixo);
    // The agency and its digit, and (when `conta` is named) the account and its digit, of the favoured party on
    // one row; the captions' labels take the suffix.
    struct NomesConta {
        const char* agencia;
        const char* digitoAgencia;
        const char* conta = nullptr;
        const char* digitoConta = nullptr;
    };
    void criaLinhaConta(ui::Container* pai, const QString& sufixo, const NomesConta& nomes, const QString& agencia,
                        const QString& conta);
    // The favoured bank (with its search) and account of a credit sub-tab.
    void criaContaFavorecido(ui::Container* pai, const QString& sufixo, const char* banco, const char* pesquisa);
    // The FGTS check box of a tab (PAGAMENTO_FGTS 1/0; a click runs the dispatcher).
    void criaPagamentoFgts(ui::Container* pai, const char* nome);
    // The service type of a slip sub-tab ("20" supplier, "98" other).
    void criaServicoBoleto(ui::Container* boleto, const char* nome);
    // The favoured block and identification block of a tab shown or hidden.
    void mostraBlocosFavorecido(const QString& sufixo, bool favorecido, bool identificacao);
    // The tax panels period, instalment, gross revenue, other entities, state registration, active debt.
    void mostraPaineisTributo(const QString& sufixo, const QString& periodo, std::initializer_list<bool> visiveis);
    // A column of the line written, the line put in edit first.
    void gravaCampoLinha(const char* campo, const QString& valor);
    // The favoured party's person type ("F"/"J").
    ui::DBRadioGroup* grupoPessoaFavorecido(ui::Control* pai, const QString& nome);
    // A slip entry of a tab (names from the slip-tab table): code box, layout choice, caption, bar-code type with
    // its search and description, clear button, favoured bank, the field grid and its value edit.
    void criaBoleto(ui::Container* pai, const char* aba);
    void legendaLeiauteBoleto(const AbaBoletoCampos& aba);
    // The reader's indicator and label of a slip tab (by name) or of a bills tab (by bank).
    void criaIndicadorLeitor(ui::Container* pai, const QString& aba, int bancoContas);
    void criaLeitorCodBar();
    void indicadoresLeitorMudaram(bool aberta);
    // A caption written into the model and the control, so that applying the model keeps it.
    void mostraLegenda(const QString& nome, const QString& texto);
    bool montandoGrade_ = false; // the grid is being rebuilt or copied: its moves copy nothing
    // The bills entry of a bank's tab.
    void criaContasTributos(ui::Container* pai, int banco);
    void criaTabBrasil();
    void criaTabSantander();
    void criaTabBanrisul();
    void criaTabBradesco();
    void criaTabBradescoCnab240();
    void criaTabItau();
    void criaTabReal();
    void criaTabHsbc();
    void criaTabUnibanco();
    void criaTabSafra();
    void criaTabSofisa();
    void criaTabCitibank();
    void criaTabSicoob();
    void criaConsultas();
    // The PIX places: key typing and exit checks, longest key by type, the QR-code check, Banrisul's bank lock.
    void ligaPix();
    void ligaFormaLancamentoBB();
    // Display rules of Banco do Brasil and the dispatcher's common tail.
    void regrasBrasil();
    void regrasSantander();
    void regrasReal();
    void regrasUnibanco();
    // A rule's sub-tab: shown and active, the others of the list hidden (`tambem` also shown).
    void mostraSubAba(const QString& pageControl, std::initializer_list<const char*> abas, const char* ativa,
                      const char* tambem = nullptr);
    void regrasCitibank();
    // Itaú, Bradesco CNAB 240 and the dispatcher's Bradesco PagFor rules.
    void regrasItau();
    void regrasBradescoCnab240();
    void regrasPagForDespacho();
    // A class of launch forms: its sub-tab, the favoured blocks, the slip grid, the bills layout or the tax panels.
    void regrasSubAba(const char* pageControl, const QString& sufixo, std::span<const RegraSubAba> regras,
                      const QString& mp);
    // Whatever the launch form: the favoured account's fields and the options of the two service-type groups.
    void regrasContaServico(const QString& sufixo, const QString& mp, std::span<const OpcaoServico> opcoes,
                            std::span<const ValorServico> dup);
    // A purpose group put on an item: the item's value into the group's column.
    void escolheItemGrupo(const char* grupo, int item);
    void finalComumFormaLancamento();
    // A control's own visible flag in the model (false for a name the window does not have).
    bool visivelNoModelo(const char* nome) const;
    // Show steps, in order.
    void travaFavorecido();
    // --- the paying bank and the supplier update (tf_titulo_pagar_detalhe_modalidade_bancos.cpp) ---
public:
    // Leaving the paying bank: the default favoured bank, the bank's name and layout, the tab.
    void DBEdit2Exit();
    void btnPesquisaBancoClick();
    // "&Atualizar Fornecedor": the line's PIX key or favoured account into the title's supplier.
    void B_AtualizaCadFornClick();
    // The favoured-bank fields of the PagFor, HSBC, Banco do Brasil, Real, Unibanco and SICOOB credit sub-tabs
    // (by the field's name): the bank's name on leaving, the search over every bank.
    void bancoFavorecidoExit(const QString& campo);
    void pesquisaBancoFavorecidoClick(const QString& campo);

    // --- the bank tabs' own handlers (the tab files) ---
    // Leaving a favoured name (PagFor, HSBC, Sofisa, Banrisul, Safra): an empty person type becomes "F".
    void nomeFavorecidoExit();
    // Bradesco PagFor: the modality chosen; the table of a modality (also the opening's rules).
    void formaLancamentoPagForChange();
    void regrasPagFor(const QString& mp);
    void tipoDocTedPagForClick();
    void tipoDocTedPagForExit();
    void finalidadePagForExit();
    void horaSaldoTransferenciaPagForExit();
    void tipoContaDdaPagForExit();
    // The DDA page's other-bank panel: shown for a favoured bank filled and not 237.
    void mostraOutroBancoDdaPagFor();
    // The focus to a control of the window when it shows and is enabled (also inside an exit).
    void focaControle(const QString& nome);
    // A line column in edit or insert that is empty (or holds one of `vazios`) takes the value; true when written.
    bool preencheVazio(const char* campo, std::initializer_list<const char*> vazios, const QString& valor);
    // HSBC: the launch form chosen; the table of a form (`escolha` false: the opening's rules, nothing written).
    void formaLancamentoHsbcChange();
    void regrasHsbc(const QString& mp, bool escolha);
    void finalidadeVaziaHsbcExit();
    // Real and Unibanco: the launch form chosen (its defaults, then the dispatcher).
    void formaLancamentoRealChange();
    void formaLancamentoUnibancoChange();
    // The FGTS boxes: on a new line a checked box makes the contributor a CPF (2); then the dispatcher.
    void pagamentoFgtsClick();

    // Banrisul, Safra, Sofisa and SICOOB: the display routine and the new-line routine the dispatcher runs for
    // a line of the bank, in this order; the new-line routine acts only on a line being inserted.
    void MostraFormaLancamentoBanrisul();
    void MostraFormaLancamentoSafra();
    void MostraFormaLancamentoSofisa();
    void MostraFormaLancamentoSicoob();
    void AjustaCamposBanrisul();
    void AjustaCamposSafra();
    void AjustaCamposSofisa();
    void AjustaCamposSicoob();
    // Their handlers: a launch form picked (the caption into DESCRICAO_MODALIDADE, then the dispatcher); the
    // bank of the title to settle (its name, the bank's default bar-code type once per bank) and its search (by
    // the tab's name); the tribute payment code (by its field's name) and its search; the clearing house.
    void formaLancamentoListaChange(const QString& combo);
    void bancoTituloExit(const QString& aba);
    void pesquisaBancoTituloClick(const QString& aba);
    void codigoPagamentoExit(const QString& campo);
    void pesquisaCodigoPagamentoClick(const QString& campo);
    void rgpBanrisulCamaraCompensacaoClick();

    // CitiBank, Itaú, Santander and Bradesco CNAB 240 (745, 341, 33, 237): a launch form picked (its code and
    // the table's extras, the bank's steps before and after, then the dispatcher); the PIX transfer (key from
    // the supplier into empty fields) and QR-code steps; Santander's steps; the CitiBank branch search and exit.
    void formaLancamento240Change(int banco);
    void formaPix240(int banco, bool transferencia);
    void antesFormaSantander(int item);
    void depoisFormaSantander(int item, const QString& mp);
    void pesquisaFilialCitibankClick();
    void filialCitibankExit();
    // The line's favoured bank when empty: the stored line's, the supplier's or its entity account's; its name.
    void preencheBancoFavorecidoPadrao();

private:
    ui::TabSheet* criaAbaLista(int banco);
    void ligaAbasLista();
    void escondeSubAbasLista(int banco);
    void mostraSubAbaLista(int banco, const char* sub);
    // An edit opened or locked in the model; a favoured column stays locked on a title with a favoured party.
    void editavelLista(const QString& controle, bool editavel, bool favorecido = true);
    void bancoFavorecidoLista(int banco);
    void tituloLista(int banco);
    void contasLista(int banco);
    void tributoLista(int banco, const QString& mp);
    void creditoFixoLista(int banco, const QString& mp, const QString& fixas);
    bool inicioAjustaCampos(int banco);
    void limpaTipoTituloLista(int banco);
    void creditoAjustaCampos(int banco, const QString& mp, const QString& anteriores, const QString& fixas,
                             bool soVazios);
    void tituloAjustaCampos(const QString& mp);
    void tributoAjustaCampos(int banco, const QString& mp);
    // The header of a tab whose drop-down ignores the keyboard: caption, drop-down, value, favoured name (upper
    // case), CNPJ/CPF and person type, named with the suffix.
    void criaCabecalhoSemTeclado(ui::Container* t, const char* sufixo, const QString& rotulo, const char* combo,
                                 const char* valor, int largura);
    // The launch form picked in a tab's drop-down: its code written, the INSS payment code cleared and a new
    // line's empty person type "F"; nullptr when no item is picked.
    const FormaAba* escolheFormaAba(const char* combo, std::span<const FormaAba> formas);
    void ligaAbasBancos();
    void ligaAbas240();
    // A tax page's reference, fees and payment code (with its search and description) panels.
    void criaExtrasTributo(ui::Container* tributo, const QString& sufixo, const char* painelPagamento, const char* codigo,
                           const char* pesquisa);
    // The credit, slip, tax and vehicle-levy pages of Itaú and Bradesco CNAB 240, named with the suffix.
    struct PaginasItauBradesco {
        const char* sufixo;
        const char* aba;  // the slip table's tab
        const char* ipva; // the vehicle-levy page
        const char* bancoCredito;
        const char* pesquisaCredito;
        std::span<const ValorLista> servicos; // the credit page's service types
        int colunasServicos;
        std::span<const ValorLista> contribuintes; // the tax page's contributor types
        const char* painelPagamento;
        const char* codigoPagamento;
        const char* pesquisaPagamento;
    };
    void criaPaginasItauBradesco(ui::PageControl* pg, const PaginasItauBradesco& paginas);
    // A PIX page: key type, key (returned), account type, service type (its list from the PIX binder), QR code.
    struct NomesPix {
        const char* tipo;
        const char* chave;
        const char* conta;
        const char* finalidade;
        const char* qr;
    };
    ui::DBEdit* criaPaginaPix(ui::Container* pix, const char* sufixo, const NomesPix& nomes);
    // A vehicle-levy page: contributor type, codes, year, vehicle, instalment and new Renavam as asked.
    void criaPaginaIpva(ui::Container* ipva, const QString& sufixo, bool parcela, bool novoRenavam);
    void ligaAbaBradesco();
    void ligaAbaHsbc();
    void ligaAbaReal();
    void ligaAbaUnibanco();
    void ligaBancos();
    void preencheContaFornecedor();
    void limpaContaPix();
    // A GPS list's column (chosen in the global search) into a column of the line, as text.
    void pesquisaGpsUnb(const char* edit, int coluna, const char* campo);
    // Banrisul's PIX checks of the save; false when one refused (message shown).
    bool verificaPixBanrisul();
    // A "47" line's QR-code text must be a PIX BR Code; false when refused (message shown). The text is kept.
    bool verificaQrCodePix();
    db::Query& linha() const;
    QString campoLinha(const char* nome) const;
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;

// The GPS payment codes listed by the window: code, description, document type.
struct CodigoGps {
    int codigo;
    const char* descricao;
    const char* tipoDocumento;
};
const std::vector<CodigoGps>& codigosGps();

} // namespace finance
