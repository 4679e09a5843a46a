// The correction item editor: group and field choice, current values, panels, and the item save.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/correction/cce_fixture.h"
#include <QLocale>
#include <functional>

namespace {

using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;
using Item = cte::TF_CartaCorrecaoEletronicaDetalheCTeItem;
using cte::cce_item::Tipo;
using namespace ui::testing;

// A number is written with a decimal comma, no thousands separator and no trailing zeros, so the
// decimal 1234.50 becomes "1234,5" and 1500.0 becomes "1500". The kind chooses the form as much as
// the value does: under Tipo::Data a date-time loses its hour, and "ação " is upper-cased as
// Tipo::Texto but kept as typed as Tipo::Exato, its trailing blank surviving in both.
TEST(CceItemTexts, ValuesAreWrittenInTheModulesFormWhateverTheHostLocale)
{
    // The default locale belongs to the whole process, so the old one is kept and put back by a
    // scope guard. The guard also covers the early return that a failed ASSERT_TRUE makes; without
    // it later tests would run under US English.
    const QLocale antes;
    // US English writes a decimal point, so a conversion that followed the default locale would
    // give "0.5" where the table asks for "0,5".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto volta = qScopeGuard([&] { QLocale::setDefault(antes); });
    db::Decimal valor;
    ASSERT_TRUE(db::Decimal::parse(u"1234.50", valor));
    const struct {
        const char* caso;
        QVariant valor;
        Tipo tipo;
        // Expected text as UTF-8 bytes, which is why the result goes through toStdString() before
        // it is compared. A null variant, a null string and a null date are all expected as "",
        // while a cleared number, held as -1, is written as "-1".
        const char* texto;
    } casos[] = {
        {"whole number", 1500.0, Tipo::Numero, "1500"},
        {"a half", 0.5, Tipo::Numero, "0,5"},
        {"two places", 12.75, Tipo::Numero, "12,75"},
        {"cleared number", -1.0, Tipo::Numero, "-1"},
        {"amount", QVariant::fromValue(valor), Tipo::Numero, "1234,5"},
        {"text upper-cased", QStringLiteral("ação "), Tipo::Texto, "AÇÃO "},
        {"exact text", QStringLiteral("ação "), Tipo::Exato, "ação "},
        {"empty text", QString(), Tipo::Texto, ""},
        {"date", QDate(2026, 12, 1), Tipo::Data, "2026-12-01"},
        {"date-time", QDateTime(QDate(2026, 12, 2), QTime(13, 5)), Tipo::Data, "2026-12-02"},
        {"empty date", QDate(), Tipo::Data, ""},
        {"null variant", QVariant(), Tipo::Variante, ""},
        {"variant integer", QVariant(12345678), Tipo::Variante, "12345678"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(cte::cce_item::textoValor(c.valor, c.tipo).toStdString(), c.texto);
    }
}

// Equality depends on the kind passed in, not only on the two values. "Rua a" and "RUA A" are
// equal as Tipo::Texto and different as Tipo::Exato, and 08:00 and 09:00 of one day are equal as
// Tipo::Data. Trailing blanks count as a change, and null is not the same as zero.
TEST(CceItemTexts, ComparisonsByKind)
{
    // This amount is compared with the double 10.1 in the table, so a decimal read from the
    // database and a number taken from an edit can be equal although their types and written
    // digits differ.
    db::Decimal d;
    ASSERT_TRUE(db::Decimal::parse(u"10.10", d));
    const struct {
        const char* caso;
        QVariant atual, novo;
        Tipo tipo;
        bool iguais;
    } casos[] = {
        {"letter case alone", QStringLiteral("Rua a"), QStringLiteral("RUA A"), Tipo::Texto, true},
        {"accented case", QStringLiteral("ação"), QStringLiteral("AÇÃO"), Tipo::Texto, true},
        {"trailing blank counts", QStringLiteral("A"), QStringLiteral("A "), Tipo::Texto, false},
        {"exact case", QStringLiteral("Rua a"), QStringLiteral("RUA A"), Tipo::Exato, false},
        {"numbers", 3.0, 3.0, Tipo::Numero, true},
        {"numbers differ", 3.0, 3.5, Tipo::Numero, false},
        {"amount and double", QVariant::fromValue(d), 10.1, Tipo::Numero, true},
        {"same day", QDateTime(QDate(2026, 1, 2), QTime(8, 0)), QDateTime(QDate(2026, 1, 2), QTime(9, 0)), Tipo::Data,
         true},
        {"two nulls", QVariant(), QVariant(), Tipo::Variante, true},
        {"null and zero", QVariant(), QVariant(0), Tipo::Variante, false},
        {"same value", QVariant(7), QVariant(7.0), Tipo::Variante, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(cte::cce_item::iguais(c.atual, c.novo, c.tipo), c.iguais);
    }
}

// A bare LF becomes CR LF, while a pair that is already there must stay a single pair: "B\r\nC"
// may not turn into "B\r\r\nC". The mixed input covers both in one string.
TEST(CceItemTexts, MemoLinesReachTheRowWithCrLf)
{
    EXPECT_EQ(cte::cce_item::quebrasCrLf(QStringLiteral("A\nB\r\nC")).toStdString(), "A\r\nB\r\nC");
}

// Gives each test a tag catalogue with simple, compound, dependent and duplicate entries, and one
// authorised CT-e whose values the editor shows as current. The static helpers drive the item
// editor as a user would and read back the rows it leaves in the detail editor's dataset.
class CceItemTest : public CceTest {
protected:
    // The main CT-e. Tests that need a second one with other column values add it as kCte + 1, so
    // that number has to stay free.
    static constexpr int kCte = 9550;

    void SetUp() override
    {
        // The base set-up comes first because the UPDATE below changes tag 1, a row this class
        // does not insert; if the row were absent the statement would quietly change nothing.
        CceTest::SetUp();
        // Several rows exist for one special case each. Tags 30 and 34 share EXPEDIDOR_CNPJ, to
        // show that the first one is used. Tag 23 makes "Impostos" depend on the group
        // "Observação". Tag 45 has extra blanks inside its group name, and tag 46 belongs to a
        // compound group without panels. Changing a group, description or number here changes the
        // lists that the tests expect.
        exec(QStringLiteral(
            "UPDATE talmo_fis.tag_cce_cte SET campo_cte = 'OBSERVACOES_GERAIS' WHERE id_tag_cce_cte = 1;"
            "INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo,"
            " descricao, data_fim_vigencia, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia) VALUES"
            " (20, 'infCarga', 'Transporte', 'proPred', 'PRODUTO_PREDOMINANTE', 'C', 'Produto Predominante', NULL, 0, NULL),"
            " (21, 'infCarga', 'Transporte', 'vCarga', 'VALOR_TOTAL_CARGA', 'N', 'Valor da Carga', NULL, 0, NULL),"
            " (22, 'rodo', 'Transporte', 'dPrev', 'MRODO_DATA_PREVISAO_ENTREGA', 'D', 'Previsão de Entrega', NULL, 0, NULL),"
            " (23, 'imp', 'Impostos', 'infAdFisco', 'OBSERVACOES_FISCO', 'C', 'Informações do Fisco', NULL, 1, 'Observação'),"
            " (30, 'exped', 'Expedidor', 'CNPJ', 'EXPEDIDOR_CNPJ', 'C', 'CNPJ do Expedidor', NULL, 0, NULL),"
            " (31, 'enderExped', 'Endereço Expedidor', 'xLgr', 'EXPEDIDOR_ENDERECO', 'C', 'Logradouro', NULL, 0, NULL),"
            " (32, 'receb', 'Recebedor', 'CNPJ', 'RECEBEDOR_CNPJ', 'C', 'CNPJ do Recebedor', NULL, 0, NULL),"
            " (33, 'enderReceb', 'Endereço Recebedor', 'xLgr', 'RECEBEDOR_ENDERECO', 'C', 'Logradouro', NULL, 0, NULL),"
            " (34, 'exped', 'Expedidor', 'CPF', 'EXPEDIDOR_CNPJ', 'C', 'Segunda do mesmo campo', NULL, 0, NULL),"
            " (40, 'veicNovos', 'Veículo', 'cInt', 'CODIGO_EQUIPAMENTO', 'N', 'Veículo', NULL, 0, NULL),"
            " (41, 'moto', 'Motorista', 'CPF', 'CPF', 'C', 'CPF', NULL, 0, NULL),"
            " (42, 'seg', 'Seguro', 'nApol', 'NUMERO_APOLICE', 'C', 'Apólice', NULL, 0, NULL),"
            " (43, 'infNFe', 'Documentos', 'chave', 'NFE_CHAVE_ACESSO', 'C', 'Chave', NULL, 0, NULL),"
            " (44, 'ide', 'Local Emissão', 'cMunEnv', 'CODIGO_IBGE', 'N', 'Município', NULL, 0, NULL),"
            " (45, 'ide', 'Tipo  do   Serviço', 'tpServ', 'TIPO_SERVICO', 'N', 'Tipo do Serviço', NULL, 0, NULL),"
            " (46, 'ide', 'Geral', 'xNada', 'NADA', 'C', 'Nada', NULL, 0, NULL),"
            " (47, 'enderReme', 'Endereço Remetente', 'xLgr', 'REMETENTE_LOGRADOURO', 'C', 'Logradouro', NULL, 0, NULL),"
            " (48, 'moto', 'Motorista', 'xNome', 'NOME', 'C', 'Nome', NULL, 0, NULL)"));
        // Each value is a piece of SQL, so text carries its own quotes. In the observation the
        // backslashes are doubled for C++, and PostgreSQL's E'' form then turns them into a real
        // CR LF. The emission date of 10 December 2026 is what the validity cases are measured
        // against, and sender model 55 selects the NFe document panels.
        addAuthorisedCte(
            kCte, {{QStringLiteral("data_emissao"), QStringLiteral("timestamp '2026-12-10 09:00:00'")},
                   {QStringLiteral("produto_predominante"), QStringLiteral("'SOJA'")},
                   {QStringLiteral("valor_total_carga"), QStringLiteral("1234")},
                   {QStringLiteral("mrodo_data_previsao_entrega"), QStringLiteral("timestamp '2026-12-20 00:00:00'")},
                   {QStringLiteral("observacoes_gerais"), QStringLiteral("E'LINHA 1\\r\\nLINHA 2'")},
                   {QStringLiteral("remetente_modelo_documento"), QStringLiteral("55")}});
    }

    // Picks the group in the combo and then checks that the dataset behind it moved too, since the
    // rest of the editor works from that row. A failed ASSERT leaves this helper only; the calling
    // test goes on.
    static void escolheGrupo(Item& i, const QString& grupo)
    {
        pickEntry(i.cbGrupo, grupo);
        ASSERT_EQ(i.Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).asString(), grupo);
    }

    // The field list is that of the current group, so the group has to be picked before this is
    // called. The check goes by description, which is enough only while descriptions are unique
    // within the group.
    static void escolheCampo(Item& i, const QString& campo)
    {
        pickEntry(i.cbCampo, campo);
        ASSERT_EQ(i.Q_Tags->fieldByName(QStringLiteral("DESCRICAO")).asString(), campo);
    }

    // Returns the listed tag numbers in dataset order, so comparisons with the result check the
    // order as well. The walk leaves the Q_Tags cursor at the end; a test that relies on the
    // current field must pick it again afterwards.
    static QList<int> tags(Item& i)
    {
        QList<int> t;
        for (i.Q_Tags->first(); !i.Q_Tags->eof(); i.Q_Tags->next())
            t << i.Q_Tags->fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).asInteger();
        return t;
    }

    // A plain copy of one correction row, which lets a test check the rows after the windows have
    // closed. linhas() fills it by position, so the order of the members here and of the values
    // there must change together.
    struct Linha {
        QString novo, antigo;
        qint64 tag = 0, envia = -1, numero = -1, idItem = -1, idCarta = -1;
        double chave = 0;
        QString campoSefaz, campoAlterado, grupoSefaz, grupo;
    };
    // Reads the detail editor's dataset, not the database table, because a saved item is still
    // only held there. The loop moves that dataset's cursor to the end.
    static QList<Linha> linhas(Editor& e)
    {
        QList<Linha> l;
        db::Query& q = *e.Q_CTeCCeItem;
        // The reference return type is spelled out because a lambda with a deduced type would
        // return the field by value.
        const auto f = [&q](const char* n) -> db::Field& { return q.fieldByName(QLatin1String(n)); };
        for (q.first(); !q.eof(); q.next())
            l << Linha{f("VALOR_ALTERADO").asString(),        f("VALOR_OLD").asString(),
                       f("ID_TAG_CCE_CTE").asInteger(),       f("ENVIA_TAG_SEFAZ").asInteger(),
                       f("NUMERO_ITEM_ALTERADO").asInteger(), f("ID_ITEM_ALTERADO").asInteger(),
                       f("ID_CTE_CCE").asInteger(),           f("ID_CTE_CCE_ITEM").asFloat(),
                       f("CAMPO_SEFAZ").asString(),           f("CAMPO_ALTERADO").asString(),
                       f("GRUPO_SEFAZ").asString(),           f("GRUPO_CTE").asString()};
        return l;
    }

    // The window is activated first so that the key press goes to this editor and its shortcut
    // runs, with the focus where the test left it.
    static void gravaComCtrlS(Item& i)
    {
        activate(i);
        pressKey('S', ui::ssCtrl);
    }
};

// Opening the editor with nothing chosen must leave both combos on a real entry: "Documentos"
// comes before "Endereço Expedidor" and the others, and its one field is tag 43.
TEST_F(CceItemTest, GroupsAreSimpleOrCompoundAndAFreshOpeningShowsTheFirstInAlphabeticalOrder)
{
    noItem(kCte, [&](Editor&, Item& i) {
        // the first group alphabetically, its first field
        EXPECT_EQ(i.cbGrupo->text(), QStringLiteral("Documentos"));
        EXPECT_EQ(i.Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).asString(), QStringLiteral("Documentos"));
        EXPECT_EQ(i.cbCampo->keyValue().toInt(), 43);
        // Here 1 marks a simple group, edited through one control for the chosen field, and 2 a
        // compound group with panels of its own. The same split decides in the panel test below
        // whether pnlCampoSimples or pnlCampoComposto is shown.
        const struct {
            const char* grupo;
            int tipo;
        } casos[] = {{"Transporte", 1}, {"Observação", 1}, {"Impostos", 1},          {"Veículo", 2},
                     {"Geral", 2},      {"Expedidor", 2},  {"Tipo  do   Serviço", 2}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.grupo);
            // locate() moves the dataset directly and leaves the combo out, since only the
            // computed TIPO_GRUPO column is of interest. A group that is not found ends the test
            // rather than checking the wrong row.
            ASSERT_TRUE(i.Q_Grupo->locate(QStringLiteral("GRUPO_CTE"), QString::fromUtf8(c.grupo)));
            EXPECT_EQ(i.Q_Grupo->fieldByName(QStringLiteral("TIPO_GRUPO")).asInteger(), c.tipo);
        }
        EXPECT_EQ(i.caption(), QStringLiteral("Carta de Correcao Eletrônica CTe Item"));
        EXPECT_FALSE(i.B_Novo->visible());
        EXPECT_FALSE(i.Novo1->enabled());
    });
}

// Tag 23 requires that a row of "Observação" accompany "Impostos". The test saves only the
// "Impostos" row, then runs the check and expects the item editor to open by itself on the group
// that is lacking.
TEST_F(CceItemTest, TheDependencyCheckOpensTheEditorOnTheMissingGroup)
{
    session->dialogs.answer(ui::mrOk);
    QString grupo, campoTexto;
    bool memo = false;
    naCarta(kCte, 0, [&](cte::TF_CartaCorrecaoEletronicaCTe&, Editor& e) {
        // A modal window blocks the call that opens it, so what happens inside has to be
        // registered before the click. Nothing is typed for the new value; the save still gives
        // the row that the dependency needs, because a simple field accepts an empty new value.
        session->modal.once<Item>([&](Item& i) {
            escolheGrupo(i, QStringLiteral("Impostos"));
            gravaComCtrlS(i);
        });
        e.B_IncluirAlteracao->click();
        // The second script copies what the editor shows into the outer variables, as the editor
        // is gone when they are checked, and closes without saving. The required group is
        // therefore still absent when the check returns false.
        session->modal.once<Item>([&](Item& i) {
            grupo = i.cbGrupo->text();
            memo = i.pnlCampoTextoAtual->visible() && i.pnlCampoTextoNovo->visible();
            campoTexto = i.edtCampoTextoAtual->text();
            i.close();
        });
        EXPECT_FALSE(e.verificaTagDependencia());
    });
    EXPECT_EQ(grupo, QStringLiteral("Observação"));
    EXPECT_TRUE(memo);
    // The column holds CR LF, but the memo gives its text with LF alone. The save turns the breaks
    // back into CR LF.
    EXPECT_EQ(campoTexto, QStringLiteral("LINHA 1\nLINHA 2"));
}

// "Expedidor" lists its own tags 30 and 34 together with tag 31 of "Endereço Expedidor", and
// "Recebedor" does the same with tag 33. The address groups chosen by themselves list only their
// own tag.
TEST_F(CceItemTest, TheShipperAndReceiverListTheirAddressFields)
{
    noItem(kCte, [&](Editor&, Item& i) {
        const struct {
            const char* grupo;
            QList<int> tags;
        } casos[] = {
            {"Expedidor", {30, 31, 34}},
            {"Endereço Expedidor", {31}},
            {"Recebedor", {32, 33}},
            {"Endereço Recebedor", {33}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.grupo);
            escolheGrupo(i, QString::fromUtf8(c.grupo));
            EXPECT_EQ(tags(i), c.tags);
        }
    });
}

// Each case checks every panel in the list, both those that must show and those that must not, so
// a panel left over from another group makes the case fail. The two "Documentos" cases differ only
// in the CT-e: sender model 55 or 57 decides which pair of panels appears and whether the height
// is 250 or 335.
TEST_F(CceItemTest, EachGroupShowsItsPanelsAndSizesTheWindow)
{
    addAuthorisedCte(kCte + 1, {{QStringLiteral("remetente_modelo_documento"), QStringLiteral("57")}});
    const int kSem = 123; // a height no group gives: "unchanged" keeps it
    const struct {
        const char* caso;
        int cte;
        const char* grupo;
        // Pointers to members let the table name panels before any editor exists; each is applied
        // to the editor that the case opens.
        std::vector<ui::Panel * Item::*> paineis; // shown besides pnlFiltroCodigoAtual
        bool filtroAtual, filtroNovo;
        int altura;
    } casos[] = {
        {"vehicle", kCte, "Veículo", {&Item::pnlVeiculoAtual, &Item::pnlVeiculoNovo}, true, true, 395},
        {"driver", kCte, "Motorista", {&Item::pnlMotoristaAtual, &Item::pnlMotoristaNovo}, true, true, 225},
        {"insurance", kCte, "Seguro", {&Item::pnlSeguroAtual, &Item::pnlSeguroNovo}, true, false, 250},
        {"documents, NFe sender",
         kCte,
         "Documentos",
         {&Item::pnlDocumentoNFeAtual, &Item::pnlDocumentoNFeNovo},
         true,
         false,
         250},
        {"documents, other sender",
         kCte + 1,
         "Documentos",
         {&Item::pnlDocumentoAtual, &Item::pnlDocumentoNovo},
         true,
         false,
         335},
        {"place of issue", kCte, "Local Emissão", {&Item::pnlLocalAtual, &Item::pnlNovoLocal}, true, true, 250},
        {"sender address",
         kCte,
         "Endereço Remetente",
         {&Item::pnlEnderecoAtual, &Item::pnlEnderecoNovo},
         false,
         false,
         330},
        {"shipper keeps the height",
         kCte,
         "Expedidor",
         {&Item::pnlEnderecoAtual, &Item::pnlEnderecoNovo},
         false,
         false,
         kSem},
        {"service type with extra blanks",
         kCte,
         "Tipo  do   Serviço",
         {&Item::pnlTipoServicoAtual, &Item::pnlTipoServicoNovo},
         false,
         false,
         kSem},
        {"a group without panels", kCte, "Geral", {}, true, false, 200},
        {"simple group",
         kCte,
         "Transporte",
         {&Item::pnlCampoCaracterAtual, &Item::pnlCampoCaracterNovo},
         false,
         false,
         200},
    };
    // Panels are looked up only through this list. One that is added to the form but not here
    // could show in the wrong group without any case failing.
    const std::vector<ui::Panel* Item::*> todos = {
        &Item::pnlVeiculoAtual,       &Item::pnlVeiculoNovo,        &Item::pnlMotoristaAtual,
        &Item::pnlMotoristaNovo,      &Item::pnlSeguroAtual,        &Item::pnlSeguroNovo,
        &Item::pnlDocumentoAtual,     &Item::pnlDocumentoNovo,      &Item::pnlDocumentoNFeAtual,
        &Item::pnlDocumentoNFeNovo,   &Item::pnlLocalAtual,         &Item::pnlNovoLocal,
        &Item::pnlEnderecoAtual,      &Item::pnlEnderecoNovo,       &Item::pnlTipoServicoAtual,
        &Item::pnlTipoServicoNovo,    &Item::pnlCampoCaracterAtual, &Item::pnlCampoCaracterNovo,
        &Item::pnlCampoNumericoAtual, &Item::pnlCampoNumericoNovo,  &Item::pnlCampoDataAtual,
        &Item::pnlCampoDataNovo,      &Item::pnlCampoTextoAtual,    &Item::pnlCampoTextoNovo};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Comparing the element's address with the start of the array tells the first case from
        // the rest. The comma keeps both calls under the one condition: every later case restarts
        // and adds the second CT-e again, as the top of the test did for the first.
        if (&c != casos)
            restart(),
                addAuthorisedCte(kCte + 1, {{QStringLiteral("remetente_modelo_documento"), QStringLiteral("57")}});
        noItem(c.cte, [&](Editor&, Item& i) {
            // The height is set after opening and before the group is picked, because the group
            // shown on opening may already have sized the window. "Expedidor" must leave it at
            // 123, while "Documentos", which is already the current group, must still set its own
            // height when picked again.
            i.setHeight(kSem);
            const QString grupo = QString::fromUtf8(c.grupo);
            escolheGrupo(i, grupo);
            activate(i);
            for (ui::Panel* Item::*p : todos) {
                const bool esperado = std::find(c.paineis.begin(), c.paineis.end(), p) != c.paineis.end();
                EXPECT_EQ((i.*p)->visible(), esperado) << (i.*p)->name().toStdString();
            }
            // Converted to std::string so that the characters are compared; two char pointers
            // would be compared by address.
            const bool simples = std::string(c.caso) == "simple group";
            EXPECT_EQ(i.pnlCampoSimples->visible(), simples);
            EXPECT_EQ(i.pnlCampos->visible(), simples);
            EXPECT_EQ(i.pnlCampoComposto->visible(), !simples);
            // The filter panels are checked for compound groups only. For the simple group the two
            // flags in the table are not used.
            if (!simples) {
                EXPECT_EQ(i.pnlFiltroCodigoAtual->visible(), c.filtroAtual);
                EXPECT_EQ(i.pnlFiltroNovoCodigo->visible(), c.filtroNovo);
            }
            EXPECT_EQ(i.ckbInserirNovoVeiculo->visible(), grupo == QStringLiteral("Veículo"));
            EXPECT_EQ(i.height(), c.altura);
            // what the group shows lies inside its box: no row cut at its foot
            ui::testing::processEvents();
            for (ui::Panel* Item::*p : c.paineis) {
                QWidget* caixa = (i.*p)->parentWidget();
                // The lower edge of each visible named child is mapped into the box that holds the
                // panel. QRect::bottom() is the last row inside, hence the + 1: a box with rows 0
                // to 99 gives 100, and a child at 80 with height 20 ends at 100 and just fits.
                // Cases at the artificial height of 123 are left out, since that height was not
                // chosen for their content.
                for (QWidget* w : (i.*p)->findChildren<QWidget*>())
                    if (w->isVisibleTo(&i) && c.altura != kSem && !w->objectName().isEmpty())
                        EXPECT_LE(w->mapTo(caixa, QPoint(0, w->height())).y(), caixa->contentsRect().bottom() + 1)
                            << (i.*p)->name().toStdString() << " " << w->objectName().toStdString();
            }
            if (grupo == QStringLiteral("Veículo")) {
                EXPECT_EQ(i.lblValorAtual->caption(), grupo);
                EXPECT_EQ(i.lblNovoValor->caption(), grupo);
                EXPECT_FALSE(i.ckbInserirNovoVeiculo->checked());
                // each code edit and its button after its label's new width
                for (auto [rotulo, edit, botao] :
                     {std::tuple{i.lblValorAtual, i.edtValorAtual, i.btnPesquisaValorAtual},
                      std::tuple{i.lblNovoValor, i.edtNovoValor, i.btnPesquisaNovoValor}}) {
                    // The edit starts 3 pixels after the label and the button 3 pixels after the
                    // edit. With a label ending at 100 and an edit 60 wide, the edit is at 103 and
                    // the button at 166. The width check makes sure that the longer caption is not
                    // cut.
                    const int direita = ui::leftOf(rotulo) + rotulo->width();
                    EXPECT_GE(rotulo->width(), rotulo->sizeHint().width());
                    EXPECT_EQ(ui::leftOf(edit), direita + 3);
                    EXPECT_EQ(ui::leftOf(botao), direita + 6 + edit->width());
                }
            }
        });
    }
}

// The kind of the tag selects one pair of panels: C the character edit, N the numeric edit, D the
// date edit, while observations use the memos. Each case checks that the current value appears
// there and that the other three current-value panels are hidden.
TEST_F(CceItemTest, ASimpleFieldShowsTheCtesCurrentValueInTheControlOfItsKind)
{
    // The second CT-e has an empty product and is given no cargo value, to show that a null number
    // leaves the edit empty instead of showing 0.
    addAuthorisedCte(kCte + 1, {{QStringLiteral("produto_predominante"), QStringLiteral("''")}});
    const struct {
        const char* caso;
        int cte;
        const char* grupo;
        const char* campo;
        ui::Panel* Item::*atual;
        ui::Panel* Item::*novo;
        // Reads the control that belongs to the case's kind. It gives the text as displayed, so
        // 1234 is expected as "1.234" here, while the saved row has it as "1234".
        std::function<QString(Item&)> mostrado;
        const char* esperado;
    } casos[] = {
        {"character", kCte, "Transporte", "Produto Predominante", &Item::pnlCampoCaracterAtual,
         &Item::pnlCampoCaracterNovo, [](Item& i) { return i.edtCampoCaracterAtual->text(); }, "SOJA"},
        {"numeric, thousands shown", kCte, "Transporte", "Valor da Carga", &Item::pnlCampoNumericoAtual,
         &Item::pnlCampoNumericoNovo, [](Item& i) { return i.edtCampoNumericoAtual->text(); }, "1.234"},
        {"date", kCte, "Transporte", "Previsão de Entrega", &Item::pnlCampoDataAtual, &Item::pnlCampoDataNovo,
         [](Item& i) { return i.edtCampoDataAtual->date().toString(QStringLiteral("yyyy-MM-dd")); }, "2026-12-20"},
        {"observation in the memos", kCte, "Observação", "Observações Gerais", &Item::pnlCampoTextoAtual,
         &Item::pnlCampoTextoNovo, [](Item& i) { return i.edtCampoTextoAtual->text(); }, "LINHA 1\nLINHA 2"},
        {"empty text", kCte + 1, "Transporte", "Produto Predominante", &Item::pnlCampoCaracterAtual,
         &Item::pnlCampoCaracterNovo, [](Item& i) { return i.edtCampoCaracterAtual->text(); }, ""},
        {"null number", kCte + 1, "Transporte", "Valor da Carga", &Item::pnlCampoNumericoAtual,
         &Item::pnlCampoNumericoNovo,
         [](Item& i) { return i.edtCampoNumericoAtual->isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("?"); },
         "(empty)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        noItem(c.cte, [&](Editor&, Item& i) {
            escolheGrupo(i, QString::fromUtf8(c.grupo));
            escolheCampo(i, QString::fromUtf8(c.campo));
            EXPECT_TRUE((i.*c.atual)->visible());
            EXPECT_TRUE((i.*c.novo)->visible());
            for (ui::Panel* p :
                 {i.pnlCampoCaracterAtual, i.pnlCampoNumericoAtual, i.pnlCampoDataAtual, i.pnlCampoTextoAtual}) {
                if (p != i.*c.atual)
                    EXPECT_FALSE(p->visible()) << p->name().toStdString();
            }
            EXPECT_EQ(c.mostrado(i).toStdString(), c.esperado);
        });
    }

    // "xObs" takes the memos whatever its kind; another field clears what was typed for the previous one
    exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET tipo = 'N' WHERE id_tag_cce_cte = 1"));
    noItem(kCte, [&](Editor&, Item& i) {
        escolheGrupo(i, QStringLiteral("Observação"));
        EXPECT_TRUE(i.pnlCampoTextoAtual->visible());
        EXPECT_FALSE(i.pnlCampoNumericoAtual->visible());
        EXPECT_EQ(i.edtCampoTextoAtual->text(), QStringLiteral("LINHA 1\nLINHA 2"));

        // Types into the numeric field, moves to the character field, types there and comes back.
        // Both new-value edits must then be empty, so an entry made for one field cannot be saved
        // for another, and the current value must have been loaded again as 1234.
        escolheGrupo(i, QStringLiteral("Transporte"));
        escolheCampo(i, QStringLiteral("Valor da Carga"));
        typeAndLeave(i.edtCampoNumericoNovo, QStringLiteral("999"));
        escolheCampo(i, QStringLiteral("Produto Predominante"));
        typeText(i.edtCampoCaracterNovo, QStringLiteral("MILHO"));
        escolheCampo(i, QStringLiteral("Valor da Carga"));
        EXPECT_TRUE(i.edtCampoNumericoNovo->isEmpty());
        EXPECT_EQ(i.edtCampoCaracterNovo->text(), QString());
        EXPECT_EQ(i.edtCampoNumericoAtual->value(), 1234);
    });
}

// A simple field gives a row on every save, even when the new value is empty or equal to the
// current one. Compound sub-fields differ: there an unchanged value gives no row.
TEST_F(CceItemTest, ASimpleFieldGivesOneRowWithItsTextsAndValidity)
{
    const struct {
        const char* caso;
        const char* grupo;
        const char* campo;
        std::function<void(Item&)> digita;
        const char* novo;
        const char* antigo;
        // Validity is compared by day, not by time. With emission on 10 December at 09:00, an end
        // of 9 December 23:59:59 gives ENVIA_TAG_SEFAZ 0, but an end of 10 December 00:00:00 still
        // gives 1 although it is nine hours earlier. NULL means no end.
        const char* vigencia; // the tag's end of validity (SQL)
        int envia;
    } casos[] = {
        {"observation of two lines", "Observação", "Observações Gerais",
         [](Item& i) { i.edtCampoTextoNovo->setText(QStringLiteral("LINHA A\nLINHA B")); }, "LINHA A\r\nLINHA B",
         "LINHA 1\r\nLINHA 2", "NULL", 1},
        {"number in plain digits", "Transporte", "Valor da Carga",
         [](Item& i) { typeAndLeave(i.edtCampoNumericoNovo, QStringLiteral("1250")); }, "1250", "1234", "NULL", 1},
        {"dates yyyy-mm-dd", "Transporte", "Previsão de Entrega",
         [](Item& i) { typeAndLeave(i.edtCampoDataNovo, QStringLiteral("24/12/2026")); }, "2026-12-24", "2026-12-20",
         "NULL", 1},
        {"empty new value", "Transporte", "Produto Predominante", [](Item&) {}, "", "SOJA", "NULL", 1},
        {"unchanged value", "Transporte", "Produto Predominante",
         [](Item& i) { typeText(i.edtCampoCaracterNovo, QStringLiteral("SOJA")); }, "SOJA", "SOJA", "NULL", 1},
        {"validity ended the day before emission", "Transporte", "Produto Predominante",
         [](Item& i) { typeText(i.edtCampoCaracterNovo, QStringLiteral("MILHO")); }, "MILHO", "SOJA",
         "timestamp '2026-12-09 23:59:59'", 0},
        {"validity ends on the emission date", "Transporte", "Produto Predominante",
         [](Item& i) { typeText(i.edtCampoCaracterNovo, QStringLiteral("MILHO")); }, "MILHO", "SOJA",
         "timestamp '2026-12-10 00:00:00'", 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Sets every tag in the catalogue, so each case starts from its own validity and nothing
        // remains from the case before.
        exec(QStringLiteral("UPDATE talmo_fis.tag_cce_cte SET data_fim_vigencia = %1").arg(QLatin1String(c.vigencia)));
        // the key the sequence gives next (a sequence never drawn from gives its start value first)
        const double proxima = value(QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END "
                                                    "FROM talmo_fis.sq_cte_cce_item")).toDouble();
        QList<Linha> l;
        // Starts with the opposite of the expected result, so the check fails if the fixture does
        // not write to it. Tests that expect the window to stay open start from false for the same
        // reason.
        bool aberto = true;
        // The first function works inside the item editor; the second reads the rows from the
        // detail editor, whose dataset received them.
        noItem(
            kCte,
            [&](Editor&, Item& i) {
                escolheGrupo(i, QString::fromUtf8(c.grupo));
                escolheCampo(i, QString::fromUtf8(c.campo));
                c.digita(i);
                gravaComCtrlS(i);
            },
            [&](Editor& e) { l = linhas(e); }, &aberto);
        EXPECT_FALSE(aberto);
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].novo.toStdString(), c.novo);
        EXPECT_EQ(l[0].antigo.toStdString(), c.antigo);
        EXPECT_EQ(l[0].envia, c.envia);
        // A row from a simple field has item number 1 and item key 0. Compound sub-fields pass
        // their own numbers through gravaSubCampo instead.
        EXPECT_EQ(l[0].numero, 1);
        EXPECT_EQ(l[0].idItem, 0);
        EXPECT_EQ(l[0].idCarta, 0);
        // The expected key was read from the sequence's state before the save, because calling
        // nextval would have used it up. With last_value 9 and is_called true the row must get 10;
        // with is_called false it must get 9 itself.
        EXPECT_EQ(l[0].chave, proxima);
        EXPECT_EQ(l[0].campoAlterado.toStdString(), c.campo);
        EXPECT_EQ(l[0].grupo.toStdString(), c.grupo);
    }
    // Saving an item only appends to the dataset of the detail editor; after all the cases the
    // table itself still has no such rows.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_cce_item WHERE id_cte_cce_item > 9000")),
              QStringLiteral("0"));
}

// The editor does not look for an equal row before appending, so the same correction entered twice
// gives two rows that differ in their key. The modal script is registered again on each pass
// because once() serves a single opening.
TEST_F(CceItemTest, TheSameSaveTwiceAppendsTwoRows)
{
    QList<Linha> l;
    naCarta(kCte, 0, [&](cte::TF_CartaCorrecaoEletronicaCTe&, Editor& e) {
        for (int vez = 0; vez < 2; ++vez) {
            session->modal.once<Item>([&](Item& i) {
                escolheGrupo(i, QStringLiteral("Transporte"));
                escolheCampo(i, QStringLiteral("Produto Predominante"));
                typeText(i.edtCampoCaracterNovo, QStringLiteral("MILHO"));
                gravaComCtrlS(i);
            });
            e.B_IncluirAlteracao->click();
        }
        l = linhas(e);
    });
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].novo, l[1].novo);
    EXPECT_NE(l[0].chave, l[1].chave);
}

// gravaSubCampo is called directly with a current and a new value. It appends a row and returns
// true only if the two differ under the given kind and the key is among the tags listed for the
// current group; RECEBEDOR_CNPJ is in the catalogue but not in this group, so it gives nothing.
TEST_F(CceItemTest, ACompoundSubFieldGivesARowOnlyWhenChangedAndListed)
{
    noItem(kCte, [&](Editor& e, Item& i) {
        escolheGrupo(i, QStringLiteral("Expedidor"));
        const struct {
            const char* caso;
            const char* chave;
            Tipo tipo;
            QVariant atual, novo;
            Item::Envio envio;
            bool linha;
            const char* textoNovo;
            const char* textoAntigo;
            int envia;
        } casos[] = {
            {"case alone is no change", "EXPEDIDOR_CNPJ", Tipo::Texto, QStringLiteral("abc"), QStringLiteral("ABC"),
             Item::Envio::Validade, false, "", "", 0},
            {"changed text, the first tag of the key", "EXPEDIDOR_CNPJ", Tipo::Texto, QStringLiteral("um"),
             QStringLiteral("dois"), Item::Envio::Validade, true, "DOIS", "UM", 1},
            {"exact text keeps its case", "EXPEDIDOR_CNPJ", Tipo::Exato, QStringLiteral("a"), QStringLiteral("b"),
             Item::Envio::Validade, true, "b", "a", 1},
            {"a number, never sent", "EXPEDIDOR_CNPJ", Tipo::Numero, 1.0, 2.5, Item::Envio::Nunca, true, "2,5", "1", 0},
            {"a key the catalogue does not list", "EXPEDIDOR_FONE", Tipo::Texto, QStringLiteral("1"),
             QStringLiteral("2"), Item::Envio::Validade, false, "", "", 0},
            {"a key of another group", "RECEBEDOR_CNPJ", Tipo::Texto, QStringLiteral("1"), QStringLiteral("2"),
             Item::Envio::Validade, false, "", "", 0},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.caso);
            // Puts the cursor on tag 34, which has the same key as tag 30. The method must
            // therefore find the first match itself and not rely on the row it happens to start
            // from.
            i.Q_Tags->last();
            const int antes = e.Q_CTeCCeItem->recordCount();
            // 3 and 77 are the item number and item key that must reach the row unchanged. The
            // last argument decides the sending flag: Envio::Nunca gives 0, while Envio::Validade
            // follows the tag's validity, which has no end here and so gives 1.
            EXPECT_EQ(i.gravaSubCampo(QLatin1String(c.chave), c.tipo, c.atual, c.novo, 3, 77, c.envio), c.linha);
            ASSERT_EQ(e.Q_CTeCCeItem->recordCount(), antes + (c.linha ? 1 : 0));
            if (!c.linha)
                continue;
            // The tag found stays current after the call, and the row takes its CAMPO_SEFAZ and
            // GRUPO_SEFAZ from it.
            EXPECT_EQ(i.Q_Tags->fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).asInteger(), 30);
            const Linha l = linhas(e).last();
            EXPECT_EQ(l.tag, 30);
            EXPECT_EQ(l.novo.toStdString(), c.textoNovo);
            EXPECT_EQ(l.antigo.toStdString(), c.textoAntigo);
            EXPECT_EQ(l.numero, 3);
            EXPECT_EQ(l.idItem, 77);
            EXPECT_EQ(l.envia, c.envia);
            EXPECT_EQ(l.campoSefaz, QStringLiteral("CNPJ"));
            EXPECT_EQ(l.grupoSefaz, QStringLiteral("exped"));
        }
    });
}

// "Geral" is compound but has no save of its own. Ctrl+S then closes the window in the same way as
// a successful save, and the only difference is that no row was added.
TEST_F(CceItemTest, ACompoundGroupTheDispatchDoesNotKnowAppendsNothingAndCloses)
{
    QList<Linha> l;
    bool aberto = true;
    noItem(
        kCte,
        [&](Editor&, Item& i) {
            escolheGrupo(i, QStringLiteral("Geral"));
            gravaComCtrlS(i);
        },
        [&](Editor& e) { l = linhas(e); }, &aberto);
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(l.isEmpty());
}

// A shortcut does not move the focus, so the exit handler of the edit being typed in would not run
// by itself before the save. The test requires that the save run it once, and that an abort inside
// it stop everything after it.
TEST_F(CceItemTest, TheFocusedCodesExitRunsBeforeTheSaveAndItsRefusalSavesNothing)
{
    // a fixture binding: the new code's exit refuses 77 and accepts anything else
    const auto verifica = [](Item& i, int& vezes) {
        // The handler holds references to the editor and to the counter of the calling pass, so
        // both have to live until the window has closed.
        i.edtNovoValor->onExit = [&i, &vezes] {
            ++vezes;
            if (i.edtNovoValor->value() == 77) {
                ui::messageDlg(QStringLiteral("Código recusado"), ui::mtWarning, ui::mbOK);
                // Leaves the handler by way of the abort, after the message has been shown. The
                // save is given up with it: the window stays open and no row is added.
                ui::abort();
            }
        };
    };
    for (const int codigo : {77, 78}) {
        SCOPED_TRACE(codigo);
        // Clears what the pass before left, so that the count of one dialog below refers to this
        // code alone, and queues a single answer for it.
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        int vezes = 0;
        bool aberto = false;
        QList<Linha> l;
        noItem(
            kCte,
            [&](Editor&, Item& i) {
                escolheGrupo(i, QStringLiteral("Veículo"));
                verifica(i, vezes);
                activate(i);
                // The text is typed but the edit is not left, so the one exit counted later can
                // only come from Ctrl+S.
                typeText(i.edtNovoValor, QString::number(codigo));
                pressKey('S', ui::ssCtrl);
            },
            [&](Editor& e) { l = linhas(e); }, &aberto);
        EXPECT_TRUE(l.isEmpty());
        // Both codes end with an open window, one exit, one dialog and no rows. Only the dialog's
        // text shows whether the save was refused by the exit (77) or got past it and stopped at
        // the vehicle group's check (78).
        if (codigo == 77) {
            EXPECT_TRUE(aberto);
            EXPECT_EQ(vezes, 1);
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().back().text, QStringLiteral("Código recusado"));
        } else {
            // accepted: the save itself runs, here the vehicle group's own first check
            EXPECT_TRUE(aberto);
            EXPECT_EQ(vezes, 1);
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().back().text,
                      QStringLiteral("ATENÇÃO! É necessário informar o Código do Veículo Atual. Por favor verifique."));
        }
    }
}

// Text is typed first, so the test shows that Esc discards a pending entry instead of saving it on
// the way out.
TEST_F(CceItemTest, EscClosesWithoutSaving)
{
    QList<Linha> l;
    bool aberto = true;
    noItem(
        kCte,
        [&](Editor&, Item& i) {
            escolheGrupo(i, QStringLiteral("Transporte"));
            escolheCampo(i, QStringLiteral("Produto Predominante"));
            typeText(i.edtCampoCaracterNovo, QStringLiteral("MILHO"));
            pressKey(ui::VK_ESCAPE);
        },
        [&](Editor& e) { l = linhas(e); }, &aberto);
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(l.isEmpty());
}

// A code chosen in the search has to behave like one typed by hand: the edit takes the value, its
// exit handler runs once so that dependent data can follow, and the edit has the focus.
TEST_F(CceItemTest, TheCodeSearchSetsTheEditAndRunsItsExit)
{
    noItem(kCte, [&](Editor&, Item& i) {
        escolheGrupo(i, QStringLiteral("Veículo"));
        activate(i);
        int saidas = 0;
        i.edtNovoValor->onExit = [&] { ++saidas; };
        // The row is made of constants, so the search finds one result without needing any table.
        // The first column supplies the 4321 that the edit receives.
        const QString sql = QStringLiteral("SELECT 4321 AS \"Código\", 'CAVALO' AS \"Descrição\"");
        session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) { s.B_OKClick(); });
        i.btnPesquisa(sql, i.edtNovoValor, true);
        EXPECT_EQ(i.edtNovoValor->value(), 4321);
        EXPECT_EQ(saidas, 1);
        EXPECT_EQ(i.activeControl(), i.edtNovoValor);
        // cancelled: nothing changes
        session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) { s.close(); });
        i.btnPesquisa(sql, i.edtNovoValor, true);
        EXPECT_EQ(i.edtNovoValor->value(), 4321);
        // Still 1 from the first search: closing the window without choosing must not run the exit
        // handler again, nor touch the value.
        EXPECT_EQ(saidas, 1);
    });
}

// Writes one picture for each kind of simple field into the build directory. They are not compared
// with stored images; the test only asks that the picture is not blank and is as high as the
// window.
TEST_F(CceItemTest, PicturesOfTheSimpleKinds)
{
    const struct {
        const char* grupo;
        const char* campo;
        const char* arquivo;
    } casos[] = {
        {"Transporte", "Produto Predominante", "cce_item_caracter.png"},
        {"Transporte", "Valor da Carga", "cce_item_numerico.png"},
        {"Transporte", "Previsão de Entrega", "cce_item_data.png"},
        {"Observação", "Observações Gerais", "cce_item_texto.png"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        noItem(kCte, [&](Editor&, Item& i) {
            escolheGrupo(i, QString::fromUtf8(c.grupo));
            escolheCampo(i, QString::fromUtf8(c.campo));
            activate(i);
            const QImage png = grab(&i, QStringLiteral(CTE_BINARY_DIR "/") + QLatin1String(c.arquivo));
            EXPECT_FALSE(isBlank(png));
            EXPECT_EQ(png.height(), i.height());
        });
    }
}

} // namespace
