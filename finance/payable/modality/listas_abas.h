#pragma once
// The value lists of the bank tabs: a radio group bound to a line column over a list of (value, caption), and
// a launch-form item (caption and code) of a tab's drop-down.
#include <QString>
#include <span>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class Container;
class DBComboBox;
class DBRadioGroup;
} // namespace ui

namespace finance {

struct ValorLista {
    const char* valor;
    const char* legenda;
};

// The PagFor sub-tabs of PageControl2 in page order (0-4).
inline constexpr const char* kPaginasPagFor[] = {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp",
                                                 "TabDDA"};

// Lists several tabs share: DOC 700 / TED 018; the slip and tax service types of Banco do Brasil and Real; the
// contributor types numbered 1 CNPJ / 2 CPF and 1 CPF / 2 CNPJ.
extern const ValorLista kCamaraDocTed[2];
extern const ValorLista kServicosBoleto[4];
extern const ValorLista kContribuintesCnpj1[8];
extern const ValorLista kContribuintesCpf1[8];

// The service types of the Itaú credit and PIX pages and of the Bradesco CNAB 240 (and Sofisa) credit and PIX
// pages.
extern const ValorLista kServicosItau[11];
extern const ValorLista kServicosBradesco[17];
// The slip and tax service types of Itaú and Bradesco CNAB 240; the PIX key and account types.
extern const ValorLista kServicosBoletoItauBradesco[3];
extern const ValorLista kServicosTributoItauBradesco[3];
extern const ValorLista kTiposChavePix[4];
extern const ValorLista kTiposContaPix[3];

// A launch form of the CitiBank, Itaú, Santander and Bradesco CNAB 240 lists: the item text (stored as is, TAB
// endings included), its code, the favoured agency and account with their digits emptied, the CitiBank branch
// kept, the clearing code written (nullptr: left).
struct FormaLista240 {
    const char* item;
    const char* codigo;
    bool limpaConta = false;
    bool mantemFilial = false;
    const char* compensacao = nullptr;
};
std::span<const FormaLista240> formasCitibank();
std::span<const FormaLista240> formasItau();
std::span<const FormaLista240> formasSantander();
std::span<const FormaLista240> formasBradescoCnab240();
// The list of a bank (745, 341, 33, 237); empty for another.
std::span<const FormaLista240> formasLista240(int banco);
// The CitiBank branches ("Código", "Filial") as the global search reads them; a branch's name ("" none).
QString sqlFiliaisCitibank();
QString nomeFilialCitibank(const QString& codigo);

// The group named `nome`, captioned, bound to `campo`, one button per item (value and caption as given).
ui::DBRadioGroup* grupoValores(ui::Container* pai, const char* nome, const char* legenda, std::span<const ValorLista> itens,
                               db::DataSource* ds, const char* campo, int colunas);
// The items' captions into a drop-down.
void itensCombo(ui::DBComboBox* combo, std::span<const ValorLista> itens);
// The item whose caption equals a text (-1 none).
int itemDaLegenda(std::span<const ValorLista> itens, const QString& legenda);

// Says that a search the tab shows is still to come (".:: Opção Não Disponível ::.").
void opcaoNaoDisponivel();

// A launch form of a tab whose choice writes fixed defaults: the drop-down item and its code, the favoured bank
// set (0 none), the account and its digit emptied, the contributor type and id cleared, the purpose written ("":
// emptied; nullptr: left) on any line or only on a new one, the favoured name and person type emptied, the
// contributor type written (nullptr: left).
struct FormaAba {
    const char* item;
    const char* codigo;
    int banco;
    bool limpaConta;
    bool limpaContribuinte;
    const char* finalidade;
    bool finalidadeSoNova;
    bool limpaFavorecido;
    const char* contribuinte;
};

void itensFormas(ui::DBComboBox* combo, std::span<const FormaAba> formas);
// The form's defaults into the line (in edit or insert).
void aplicaFormaAba(db::Query& linha, const FormaAba& forma);
// The favoured party's person type "F" when it is empty (a chosen "Jurídica" stays).
void pessoaFisicaSeVazia(db::Query& linha);

} // namespace finance
