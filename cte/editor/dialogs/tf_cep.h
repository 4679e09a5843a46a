#pragma once
#include "platform/ui/form.h"

namespace db {
class DataSource;
class MemTable;
class Query;
} // namespace db

namespace ui {
class Button;
class DBGrid;
class Edit;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class SpinEdit;
} // namespace ui

namespace cte {

// The result of the last look-up.
struct TDadosCEP {
    double IDCidade = 0;     // id_cidade in talmo_fin.cidade
    QString CodigoMunicipio; // IBGE code as the service gives it
    QString CEP;             // "99999-999"
    QString Endereco;
    QString UF;
    QString Municipio;
    QString Bairro;
};

// Postal-code look-up through the postal-code service: one CEP (Consulta) or an address search the user
// picks from (Pesquisa). Every CEP the service confirms is written into talmo_fin.cidade and
// talmo_fin.cep. The window keeps its criteria and rows between uses.
class TF_CEP : public ui::Form {
public:
    explicit TF_CEP(ui::Form* owner = nullptr);
    ~TF_CEP() override;

    TDadosCEP Dados;

    db::MemTable* CDS;
    db::DataSource* DS;
    db::Query* Q_Cidade;
    db::Query* Q_CEP;

    ui::Panel* pnlCriterios;
    ui::Label* lblUf;
    ui::Edit* edtUf;
    ui::Label* lblMunic;
    ui::Edit* edtMunic;
    ui::Label* lblEnd;
    ui::Edit* edtEnd;
    ui::Label* lblBairro;
    ui::Edit* edtBairro;
    ui::Label* lblLimite;
    ui::SpinEdit* spnLimite;
    ui::Label* lblResultados;
    ui::Button* B_Localiza;
    ui::DBGrid* grdCEP;
    ui::Panel* pnlBotoes;
    ui::Button* B_OK;
    ui::Button* B_Cancela;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Localizar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;

    // 0 found (Dados holds it), -1 not found (also a CEP not written "99999-999"), 9 any failure.
    int Consulta(const QString& pCEP);
    // The search window, modally: -2 unless closed with OK, else Consulta of the current row's CEP.
    int Pesquisa();
    void Inicializa();
    // Writes Dados into the city and CEP tables; inside a transaction each statement runs under a
    // savepoint, so a failing one leaves the caller's transaction usable and what was written before.
    void SincronizaTabelas();

    void B_LocalizaClick();
    void grdCEPDblClick();

private:
    void criaResultado();
};

// The one instance the CTe editor creates; other windows (the correction item editor) borrow it.
extern TF_CEP* F_CEP;

} // namespace cte
