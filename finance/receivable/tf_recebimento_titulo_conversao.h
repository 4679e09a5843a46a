#pragma once
// "Detalhes Recebimento" of a conversion: the settlement window's work rows (the origin titles, of one client)
// are replaced by new receivable titles of the same total (the destination titles, species "NPR" by default).
// The destination titles stay in the dialog's list until "&OK", which writes them, the conversion and its
// items in one transaction; "&Cancela" or closing writes nothing.
#include "frame/bases/tfilter.h"
#include "platform/db/decimal.h"
#include <memory>

namespace db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
enum class CloseAction;
class DBGrid;
class Label;
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Recebimento_Titulo;
class TF_Recebimento_Titulo_Conversao_Detalhe;

class TF_Recebimento_Titulo_Conversao : public frame::TFilter {
public:
    explicit TF_Recebimento_Titulo_Conversao(TF_Recebimento_Titulo* liquidacao);
    ~TF_Recebimento_Titulo_Conversao() override;

    TF_Recebimento_Titulo* F_Liquidacao;
    TF_Recebimento_Titulo_Conversao_Detalhe* F_Detalhe = nullptr;
    db::Decimal valor_novo_titulo; // still to be covered, computed before each new destination title
    bool confirmado = false;

    db::Query* Q_Total;          // VALOR: the gross of the work rows
    db::Query* Q_Titulo_Destino; // the destination titles of this dialog (cached until "&OK")
    db::UpdateSql* UPD_Titulo_Destino;
    db::DataSource* DS_Total;
    db::DataSource* DS_Titulo_Destino;
    ui::Label* lblCliente;
    ui::DBGrid* DBGrid1; // "Origem"
    ui::Label* lbTotalOrigem;
    ui::SpeedButton* b_exclui_origem;
    ui::DBGrid* DBGrid2; // "Destino"
    ui::Label* lbTotalTitulo;
    ui::SpeedButton* b_adiciona;
    ui::SpeedButton* b_modifica;
    ui::SpeedButton* b_exclui;
    ui::SpeedButton* B_Imprime;
    ui::PopupMenu* PopupOrigem;
    ui::PopupMenu* PopupDestino;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    void FormClose(ui::CloseAction& Action);
    void b_exclui_origemClick();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void B_ImprimeClick();
    void B_OKClick() override;
    void B_CancelaClick() override;
    void Q_Titulo_DestinoBeforeInsert(db::Dataset& DataSet);
    void Q_Titulo_DestinoAfterInsert(db::Dataset& DataSet);
    void Q_Titulo_DestinoBeforePost(db::Dataset& DataSet);
    // The sum of VALOR over the destination titles, exact.
    db::Decimal Total_Titulo();

private:
    void mostraTotais();
    void Cancelar_Operacao();
    std::unique_ptr<db::UpdateSql> updDestino_;
};

} // namespace finance
