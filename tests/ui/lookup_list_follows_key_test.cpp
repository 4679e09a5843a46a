// A bound look-up box keeps its list dataset on the row of the key it shows, however the key came: a pick,
// from code, a change of the bound field, another bound row, or the list read again.
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/testing/user_actions.h"
#include "ui_session.h"

using namespace ui::testing;

namespace {

class LookupListFollowsKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Lista"));
        lista = form->add(new db::MemTable(QStringLiteral("T_Finalidade")));
        fillList();
        linhas = form->add(new db::MemTable(QStringLiteral("T_Cte")));
        linhas->addField(QStringLiteral("TIPO_CTE"), db::FieldType::Integer);
        linhas->open();
        for (const QVariant& tipo : {QVariant(1), QVariant(3), QVariant()}) {
            linhas->append();
            linhas->fieldByName(QStringLiteral("TIPO_CTE")).setValue(tipo);
            linhas->post();
        }
        linhas->first();
        box = new ui::DBLookupComboBox(form.get(), QStringLiteral("dbeFinalidade"));
        box->setDataSource(form->add(new db::DataSource(QStringLiteral("DS_Cte"), linhas)));
        box->setDataField(QStringLiteral("TIPO_CTE"));
        box->setListSource(form->add(new db::DataSource(QStringLiteral("DS_Finalidade"), lista)));
        box->setKeyField(QStringLiteral("CODIGO"));
        box->setListField(QStringLiteral("DESCRICAO"));
        activate(*form);
    }
    // The list read again with the same rows: it starts on its first one.
    void fillList()
    {
        db::MemTable fonte;
        fonte.addField(QStringLiteral("CODIGO"), db::FieldType::Integer);
        fonte.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 40);
        fonte.open();
        int codigo = 0;
        for (const char* nome :
             {"CT-e Normal", "CT-e de Complemento de Valores", "CT-e de Anulação de Valores", "CT-e Substituto"}) {
            fonte.append();
            fonte.fieldByName(QStringLiteral("CODIGO")).setAsInteger(codigo++);
            fonte.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QString::fromUtf8(nome));
            fonte.post();
        }
        lista->loadFrom(fonte);
    }
    qint64 current() const { return lista->fieldByName(QStringLiteral("CODIGO")).asInteger(); }

    UiSession session;
    ui::FormPtr<ui::Form> form;
    db::MemTable* lista = nullptr;
    db::MemTable* linhas = nullptr;
    ui::DBLookupComboBox* box = nullptr;
};

TEST_F(LookupListFollowsKey, TheListIsOnTheRowOfTheKeyShown)
{
    // bound when the row already held its key
    EXPECT_EQ(box->text(), QStringLiteral("CT-e de Complemento de Valores"));
    EXPECT_EQ(current(), 1);
    // the bound field changed from code
    linhas->edit();
    linhas->fieldByName(QStringLiteral("TIPO_CTE")).setAsInteger(0);
    EXPECT_EQ(current(), 0);
    linhas->post();
    // another row of the bound dataset
    linhas->next();
    EXPECT_EQ(box->text(), QStringLiteral("CT-e Substituto"));
    EXPECT_EQ(current(), 3);
    // the list read again starts on its first row; the box puts it back
    fillList();
    EXPECT_EQ(current(), 3);
    // a key from code and a pick, as before
    linhas->first();
    box->setKeyValue(2);
    EXPECT_EQ(current(), 2);
    pickEntry(box, QStringLiteral("CT-e de Complemento de Valores"));
    EXPECT_EQ(current(), 1);
    linhas->post();
    // a row without a key, or a key the list lacks, leaves the list where it was
    linhas->last();
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(current(), 1);
    linhas->edit();
    linhas->fieldByName(QStringLiteral("TIPO_CTE")).setAsInteger(9);
    EXPECT_EQ(current(), 1);
    linhas->cancel();
}

} // namespace
