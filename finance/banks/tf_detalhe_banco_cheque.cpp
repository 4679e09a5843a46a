/*
 * One form class serves all the cheque-position dialogs, and an ItemCheque entry tells it which
 * columns of the bank row to edit. The caller takes the entry from ItemChequeBanco and passes it
 * to the constructor, which binds the edits to F_Banco's data source and adds one more control for
 * the year and for the due date. FormShow then fills the list of year widths, where there is one,
 * and sets the focus. The bank editor must be open before a dialog is created.
 */
#include "finance/banks/tf_detalhe_banco_cheque.h"
#include "finance/banks/tf_banco.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include <array>
#include <stdexcept>

namespace finance {

namespace {

// The position in the table is the item number ItemChequeBanco takes, so entries can't be
// reordered without changing the callers' numbers. Item 5, for example, edits LINHA_ANO and
// COLUNA_ANO and has the extra Ano.
const std::array<ItemCheque, 7> kItensCheque{{
    {"TF_Detalhe_Banco_Cheque_Valores", "Detalhes do Valor...", "LINHA_VALOR", "COLUNA_VALOR", ItemCheque::Nenhum},
    {"TF_Detalhe_Banco_Cheque_Extenso", "Detalhes do Extenso 1...", "LINHA_EXTENSO1", "COLUNA_EXTENSO1", ItemCheque::Nenhum},
    {"TF_Detalhe_Banco_Cheque_Extenso2", "Detalhes do Extenso 2...", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", ItemCheque::Nenhum},
    {"TF_Detalhe_Banco_Cheque_Nominal", "Detalhes do Nominal...", "LINHA_NOMINAL", "COLUNA_NOMINAL", ItemCheque::Nenhum},
    {"TF_Detalhe_Banco_Cheque_Data", "Detalhes da Cidade e Data...", "LINHA_DATA", "COLUNA_DATA", ItemCheque::Nenhum},
    {"TF_Detalhe_Banco_Cheque_Ano", "Detalhes do Ano...", "LINHA_ANO", "COLUNA_ANO", ItemCheque::Ano},
    {"TF_Detalhe_Banco_Cheque_Vencimento", "Detalhes Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO",
     ItemCheque::Vencimento},
}};

// Throws instead of returning null, so a dialog is not built without a bank row behind it.
db::DataSource* fonteBanco()
{
    if (!F_Banco)
        throw std::runtime_error("O cadastro de bancos não está aberto.");
    return F_Banco->DS_Banco;
}

} // namespace

// at() checks the range: 7 throws std::out_of_range, and so does -1, which becomes a huge value as
// size_t. The reference returned stays valid for the whole run because the table is static.
const ItemCheque& ItemChequeBanco(int Item) { return kItensCheque.at(std::size_t(Item)); }

// The form name is the class name without its leading T: "TF_Detalhe_Banco_Cheque_Ano" gives
// "F_Detalhe_Banco_Cheque_Ano". Item is kept as a reference, so the entry passed in must outlive
// the form, as the table's entries do.
TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(ui::Form* owner, const ItemCheque& item)
    : frame::TF_Single_Form(owner, QLatin1String(item.classe + 1))
    , Item(item)
{
    setCaption(QString::fromUtf8(item.caption));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);
    db::DataSource* ds = fonteBanco();
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    // Builds a label and an edit bound to one column of the bank row, then ends the row, so the
    // next call starts below.
    const auto campo = [corpo, ds](const char* nome, const char* rotulo, const char* coluna, int largura) {
        auto* l = new ui::Label(corpo, QStringLiteral("lbl") + QLatin1String(nome), QString::fromUtf8(rotulo));
        l->setWidth(110);
        auto* e = new ui::DBEdit(corpo, QStringLiteral("edt") + QLatin1String(nome));
        e->setDataSource(ds);
        e->setDataField(QLatin1String(coluna));
        e->setWidth(largura);
        l->setFocusControl(e);
        corpo->addSpace();
        corpo->newRow();
        return e;
    };
    edtLinha = campo("Linha", "Linha", item.linha, 70);
    edtColuna = campo("Coluna", "Coluna", item.coluna, 70);
    // The combo shows DESCRICAO but stores CODIGO in ANO_QUANTIDADE_CASAS. Only the structure of
    // its list is set up here; the rows come in FormShow.
    if (item.extra == ItemCheque::Ano) {
        Q_QtdCaracteres = add(new db::MemTable(QStringLiteral("Q_QtdCaracteres")));
        Q_QtdCaracteres->addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
        Q_QtdCaracteres->addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 20);
        DS_QtdCaracteres = add(new db::DataSource(QStringLiteral("DS_QtdCaracteres"), Q_QtdCaracteres));
        auto* l = new ui::Label(corpo, QStringLiteral("lblQtdCaracteres"), QStringLiteral("Qtd. Caracteres"));
        l->setWidth(110);
        cbQtdCaracteres = new ui::DBLookupComboBox(corpo, QStringLiteral("cbQtdCaracteres"));
        cbQtdCaracteres->setListSource(DS_QtdCaracteres);
        cbQtdCaracteres->setKeyField(QStringLiteral("CODIGO"));
        cbQtdCaracteres->setListField(QStringLiteral("DESCRICAO"));
        cbQtdCaracteres->setDataSource(ds);
        cbQtdCaracteres->setDataField(QStringLiteral("ANO_QUANTIDADE_CASAS"));
        cbQtdCaracteres->setWidth(140);
        l->setFocusControl(cbQtdCaracteres);
        corpo->addSpace();
    } else if (item.extra == ItemCheque::Vencimento) {
        edtDescricao = campo("Descricao", "Descrição", "DESCRICAO_VENCIMENTO", 200);
    }
    setSize(320, 0);
}

TF_Detalhe_Banco_Cheque::~TF_Detalhe_Banco_Cheque() = default;

void TF_Detalhe_Banco_Cheque::FormShow()
{
    // the due-date dialog keeps the base's focus
    if (Item.extra == ItemCheque::Vencimento)
        return;
    // The table exists only in the year dialog; for the other items the pointer is still null.
    if (Q_QtdCaracteres) {
        // The list is rebuilt at each show, so showing the same form again does not add the two
        // widths a second time.
        Q_QtdCaracteres->close();
        Q_QtdCaracteres->createDataSet();
        // Choosing "2 - AA" stores 2, the number of year digits. The first element spells out
        // std::pair to give the list its type; the second converts to it.
        for (auto [codigo, texto] : {std::pair{4, "4 - AAAA"}, {2, "2 - AA"}}) {
            Q_QtdCaracteres->append();
            Q_QtdCaracteres->fieldByName(QStringLiteral("CODIGO")).setValue(codigo);
            Q_QtdCaracteres->fieldByName(QStringLiteral("DESCRICAO")).setValue(QLatin1String(texto));
            Q_QtdCaracteres->post();
        }
        // Appending leaves the cursor on the last row, so it is moved back to the first, "4 -
        // AAAA".
        Q_QtdCaracteres->first();
    }
    if (edtLinha->canFocus())
        edtLinha->setFocus();
}

} // namespace finance
