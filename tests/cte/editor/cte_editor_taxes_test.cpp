// The editor's taxes on a real database: the server's figures of a typing CTe, the ICMS parameter chosen, the
// CFOP limited to exits, the Simples regime, the saves of the tax and DIFAL exits with the figures re-read,
// the page "Impostos" and the DIFAL destination rate with its transitional year.
#include "frame/routines/control_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QRadioButton>

using namespace ui::testing;

namespace {

// The two font colours of the DIFAL value boxes, looked up by the platform's colour names so the
// sign test compares with the same table the controls can use. Red stands for a negative figure,
// black for the others.
const QColor kRed = ui::colorFromName(QStringLiteral("clRed"));
const QColor kBlack = ui::colorFromName(QStringLiteral("clBlack"));

// Adds the tax tables' rows to the editor fixture and two ways of reading a figure: text() and
// field() show what the open editor holds, stored() asks the database. Comparing the two is how
// the tests tell a figure that was merely shown or typed from one that was saved.
class CteEditorTaxesTest : public CteEditorTest {
public:
    static void SetUpTestSuite()
    {
        // The rows go in only when firstSetUp returns true. The operation natures and the ICMS
        // parameters are inserted without ON CONFLICT, so this block counts on finding none of
        // them there. Parameter 9001 is the general one (6932, "00", 12, 0) and its SP row
        // replaces those figures with 6933, "20", 7, 10; parameter 9002 belongs to category 901.
        // Situation "40" and PIS/COFINS "06" have type 2, which is what makes their taxes come out
        // as zero below. The carrier's "01", 1.65 and 7.60 are what an empty PIS/COFINS situation
        // is filled with.
        if (!firstSetUp<CteEditorTaxesTest>())
            return;
        // Parameters of the first emitter to RJ: a general one with an SP start-state row, one of category
        // 901 without.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
                                           codigo_tipo_reducao)
VALUES ('00', 'TRIBUTADA INTEGRALMENTE', 1, 0), ('20', 'COM REDUCAO DE BASE DE CALCULO', 1, 1), ('40', 'ISENTA', 2, 0)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao,
                                                      operacao)
VALUES ('01', 'TRIBUTAVEL', 1, 'S'), ('06', 'ALIQUOTA ZERO', 2, 'S') ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao, tipo_natureza)
VALUES (6932, 'SAIDA GERAL', 'S', 'FE'), (6933, 'SAIDA DE SP', 'S', 'FE'), (6934, 'SAIDA DA CATEGORIA', 'S', 'FE'),
       (1932, 'ENTRADA DE ANULACAO', 'E', 'FE');
INSERT INTO talmo_fis.cte_parametro_icms (id_cte_parametro_icms, id_entidade, uf_destinatario, id_categoria_cte,
  codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao)
VALUES (9001, 101, 'RJ', NULL, 6932, '00', 12, 0), (9002, 101, 'RJ', 901, 6934, '40', 4, 0);
INSERT INTO talmo_fis.cte_parametro_icms_origem (id_cte_parametro_icms, uf_origem, codigo_natureza_operacao,
  codigo_situacao_tributaria, aliquota, aliquota_reducao)
VALUES (9001, 'SP', 6933, '20', 7, 10);
UPDATE talmo_ven.transportadora SET situacao_tributaria_pis_cofins = '01', aliquota_pis = 1.65, aliquota_cofins = 7.60
 WHERE id_entidade = 101;
)SQL"));
    }

protected:
    // The field as the editor's dataset holds it now, saved or not.
    static QString text(cte::TF_CteDetalhe& ed, const char* column) { return field(ed, column).asString(); }
    // Evaluates an SQL expression over the saved row, past the editor's dataset. The expression
    // goes into the statement as it is, so one call can join several columns with concat_ws and
    // compare them in one go. It is substituted first and the id second, so it must not hold a %1
    // of its own.
    static QString stored(int id, const char* expression)
    {
        return value(
            QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(QLatin1String(expression)).arg(id));
    }
    // Walks to a tax tab from the outside in, as a user would, so that the page-change code runs.
    // The tab has to come last: entering tbsImpostosGeral brings the ICMS tab to the front and
    // would undo an earlier choice. The walk also fills an empty PIS/COFINS situation, a side
    // effect the callers must allow for.
    static void showTaxes(cte::TF_CteDetalhe& ed, ui::TabSheet* tab)
    {
        selectPage(ed.tbsServicosImpostos);
        selectPage(ed.tbsImpostosGeral);
        selectPage(tab);
    }
    // The year by the database's clock, not the test machine's, because the sharing year is chosen
    // against the server's date.
    static int year() { return value(QStringLiteral("SELECT extract(year FROM localtimestamp)::int")).toInt(); }
};

// The server's figures of a typing CTe: each save recomputes them, halves of a cent to even.
TEST_F(CteEditorTaxesTest, TheServerComputesTheTotalsOfATypingCte)
{
    // One row to insert and the figures expected back. The column values are SQL text, so strings
    // bring their own quotes ("'20'") and numbers have none.
    struct Case {
        const char* name;
        QMap<QString, QString> columns;
        const char* expression;
        const char* expected;
    };
    // concat_ws leaves NULLs out, so a figure that was not computed shortens the joined text and
    // fails the comparison instead of passing for zero.
    const char* const icms = "concat_ws('/', icms_base_calculo, icms_valor)";
    const char* const pis = "concat_ws('/', base_calculo_pis, base_calculo_cofins, valor_pis, valor_cofins)";
    const char* const difal = "concat_ws('/', difa_base_calc_uf_destino, difa_valor_icms_uf_destino, "
                              "difa_valor_icms_uf_inicio, difa_valor_combate_pobreza)";
    // Columns of a DIFAL case over a fixed total of 1000 and an interstate rate of 12. The
    // arguments are the form of the base, the destination rate, the destination's share in percent
    // and the poverty percentage.
    const auto difa = [](const char* forma, const char* dest, const char* partilha, const char* pobreza) {
        return QMap<QString, QString>{{QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
                                      {QStringLiteral("difa_aliquota_interestadual"), QStringLiteral("12")},
                                      {QStringLiteral("forma_calculo_difal"), QStringLiteral("'%1'").arg(forma)},
                                      {QStringLiteral("difa_aliquota_uf_destino"), QLatin1String(dest)},
                                      {QStringLiteral("difa_percentual_partilha"), QLatin1String(partilha)},
                                      {QStringLiteral("difa_percentual_combate_pobre"), QLatin1String(pobreza)}};
    };
    // The first case gives a base of 5 that must be overwritten: 1000 less 10 % is 900, and 12 %
    // of it 108. The tie is 7 % of 17.50, 1.225, which goes to the even 1.22. For DIFAL "U", 18
    // less 12 is 6 % of 1000, 60, split 48 and 12 at a share of 80. For "D" the base is 880 / 0.82
    // = 1073.17; 18 % of it, 193.17, less the interstate 120 leaves 73.17. With 7 at the
    // destination the 5 % shortfall is -50, split -40 and -10.
    const Case cases[] = {
        {"taxed, reduced",
         {{"valor_prestacao_servico_total", "1000"},
          {"icms_cst", "'20'"},
          {"icms_aliquota", "12"},
          {"icms_aliquota_reducao", "10"},
          {"icms_base_calculo", "5"}},
         icms,
         "900.00/108.00"},
        {"tie",
         {{"valor_prestacao_servico_total", "17.50"}, {"icms_cst", "'00'"}, {"icms_aliquota", "7"}},
         icms,
         "17.50/1.22"},
        {"complement keeps its base",
         {{"tipo_cte", "1"},
          {"valor_prestacao_servico_total", "1000"},
          {"icms_cst", "'00'"},
          {"icms_aliquota", "12"},
          {"icms_base_calculo", "250"}},
         icms,
         "250.00/30.00"},
        {"base zero",
         {{"valor_prestacao_servico_total", "1000"},
          {"icms_cst", "'00'"},
          {"icms_aliquota", "12"},
          {"icms_base_zero", "1"}},
         icms,
         "0.00/0.00"},
        {"no rate type",
         {{"valor_prestacao_servico_total", "1000"}, {"icms_cst", "'40'"}, {"icms_aliquota", "12"}},
         icms,
         "0.00/0.00"},
        {"released: kept",
         {{"fechado", "1"},
          {"valor_prestacao_servico_total", "1000"},
          {"icms_cst", "'00'"},
          {"icms_aliquota", "12"},
          {"icms_base_calculo", "1"},
          {"icms_valor", "2"}},
         icms,
         "1.00/2.00"},
        {"imported: kept",
         {{"origem", "'I'"},
          {"valor_prestacao_servico_total", "1000"},
          {"icms_cst", "'00'"},
          {"icms_aliquota", "12"},
          {"icms_base_calculo", "1"},
          {"icms_valor", "2"}},
         icms,
         "1.00/2.00"},
        {"PIS taxed",
         {{"valor_prestacao_servico_total", "1234.56"},
          {"situacao_tributaria_pis_cofins", "'01'"},
          {"aliquota_pis", "1.65"},
          {"aliquota_cofins", "7.60"}},
         pis,
         "1234.56/1234.56/20.37/93.83"},
        {"PIS rate zero",
         {{"valor_prestacao_servico_total", "1234.56"},
          {"situacao_tributaria_pis_cofins", "'06'"},
          {"aliquota_pis", "1.65"},
          {"aliquota_cofins", "7.60"}},
         pis,
         "1234.56/1234.56/0.00/0.00"},
        {"PIS none",
         {{"valor_prestacao_servico_total", "1234.56"},
          {"aliquota_pis", "1.65"},
          {"base_calculo_pis", "9"},
          {"valor_pis", "9"}},
         pis,
         "0.00/0.00/0.00/0.00"},
        {"DIFAL U", difa("U", "18", "100", "2"), difal, "1000.00/60.00/0.00/20.00"},
        {"DIFAL D", difa("D", "18", "100", "2"), difal, "1073.17/73.17/0.00/21.46"},
        {"DIFAL shared", difa("U", "18", "80", "2"), difal, "1000.00/48.00/12.00/20.00"},
        {"DIFAL negative", difa("U", "7", "80", "0"), difal, "1000.00/-40.00/-10.00/0.00"},
        {"DIFAL no destination", difa("D", "0", "80", "2"), difal, "0.00/0.00/0.00/0.00"},
    };
    // Each case gets a row of its own, from 9701 on in the order of the table.
    int id = 9700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The figures are read straight after the insert, with no editor and no update between, so
        // they can come from nothing but the database.
        addCte(++id, c.columns);
        EXPECT_EQ(stored(id, c.expression), QLatin1String(c.expected));
    }
    // an update recomputes: the interstate rate of the shared case raised
    exec(QStringLiteral("UPDATE talmo_fis.cte SET difa_aliquota_interestadual = 7 WHERE id_cte = %1").arg(id - 2));
    // The last id is 9715, so id - 2 is the shared case, third from the end; cases added or moved
    // at the end of the table need this offset changed. 18 less 7 is 11 % of 1000, 110, split 88
    // and 22, while the poverty value stays at 2 % of 1000.
    EXPECT_EQ(stored(id - 2, difal), QStringLiteral("1000.00/88.00/22.00/20.00"));
}

// The parameter of the CTe's own category wins over the general one's start-state row; the general one's
// start-state row over the general one; no parameter keeps what was typed; Simples gives "090".
TEST_F(CteEditorTaxesTest, TheIcmsParameterIsChosenByCategoryStartStateAndSimples)
{
    // What is put in the editor before SetICMS and what it must hold afterwards. An invalid
    // QVariant as the category stands for a CTe without one. The rates are text but compared as
    // numbers.
    struct Case {
        const char* name;
        const char *inicio, *fim;
        QVariant categoria;
        int simples;
        const char *cfop, *nome, *cst, *descricao, *aliquota, *reducao;
    };
    // From SP with its own category, row 9002 wins although 9001 has a row for SP. Another
    // category or none never reaches 9002, so the start state decides between 6933 and 6932. The
    // two cases without a match expect exactly the values typed before the call: 1932, "00", 3 and
    // 1. Simples still takes the CFOP of the matched parameter and replaces just the situation and
    // the rates.
    const Case cases[] = {
        {"own category from SP", "SP", "RJ", kCategoriaReceber, 0, "6934", "SAIDA DA CATEGORIA", "40", "ISENTA", "4",
         "0"},
        {"other category from SP", "SP", "RJ", kCategoriaSubcontratacao, 0, "6933", "SAIDA DE SP", "20",
         "COM REDUCAO DE BASE DE CALCULO", "7", "10"},
        {"from MG", "MG", "RJ", kCategoriaSubcontratacao, 0, "6932", "SAIDA GERAL", "00", "TRIBUTADA INTEGRALMENTE",
         "12", "0"},
        {"no category from MG", "MG", "RJ", QVariant(), 0, "6932", "SAIDA GERAL", "00", "TRIBUTADA INTEGRALMENTE", "12",
         "0"},
        {"no end state", "SP", "", kCategoriaReceber, 0, "1932", "TYPED", "00", "TYPED", "3", "1"},
        {"unmatched end state", "SP", "BA", kCategoriaReceber, 0, "1932", "TYPED", "00", "TYPED", "3", "1"},
        {"Simples", "SP", "RJ", kCategoriaSubcontratacao, 1, "6933", "SAIDA DE SP", "090", "SIMPLES NACIONAL", "0",
         "0"},
    };
    // All the cases share one new CTe, so each must set every field it depends on again.
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            field(ed, "CIDADE_INICIO_PRESTACAO_UF").setValue(QLatin1String(c.inicio));
            field(ed, "CIDADE_FINAL_PRESTACAO_UF").setValue(QLatin1String(c.fim));
            field(ed, "ID_CATEGORIA_CTE").setValue(c.categoria);
            field(ed, "ICMS_SIMPLES_NACIONAL").setValue(c.simples);
            // The result fields are put back to recognisable values before each call. Without
            // this, the cases that expect no change would find the figures of the case before
            // them. Setting the fields instead of typing in the controls also keeps the controls'
            // exits out of the result.
            field(ed, "CFOP").setValue(1932);
            field(ed, "NOME_CFOP").setValue(QStringLiteral("TYPED"));
            field(ed, "ICMS_CST").setValue(QStringLiteral("00"));
            field(ed, "DESCRICAO_SITUACAO_TRIBUTARIA").setValue(QStringLiteral("TYPED"));
            field(ed, "ICMS_ALIQUOTA").setValue(3);
            field(ed, "ICMS_ALIQUOTA_REDUCAO").setValue(1);
            // With 1 the situation already in the field may be replaced, which each case needs
            // because "00" has just been put there.
            ed.SetICMS(1);
            EXPECT_EQ(text(ed, "CFOP"), QLatin1String(c.cfop));
            EXPECT_EQ(text(ed, "NOME_CFOP"), QLatin1String(c.nome));
            EXPECT_EQ(text(ed, "ICMS_CST"), QLatin1String(c.cst));
            EXPECT_EQ(text(ed, "DESCRICAO_SITUACAO_TRIBUTARIA"), QLatin1String(c.descricao));
            EXPECT_EQ(field(ed, "ICMS_ALIQUOTA").asFloat(), QString::fromLatin1(c.aliquota).toDouble());
            EXPECT_EQ(field(ed, "ICMS_ALIQUOTA_REDUCAO").asFloat(), QString::fromLatin1(c.reducao).toDouble());
        }
        // with vAtualizar 0 a situation already there stays
        field(ed, "ICMS_CST").setValue(QStringLiteral("40"));
        // The last case left SP, RJ and Simples set, so a refill here would turn the "40" into
        // "090".
        ed.SetICMS(0);
        EXPECT_EQ(text(ed, "ICMS_CST"), QStringLiteral("40"));
        closeEditor(ed);
    });
}

// The CFOP's exit and search offer exits only, unless the CTe annuls values.
TEST_F(CteEditorTaxesTest, TheCfopIsAnExitUnlessTheCteAnnulsValues)
{
    // An empty name means the exit refused the code and cleared the name. 1932 is an entry ('E')
    // and 6932 an exit ('S') in the rows of SetUpTestSuite, and of the finalities tried here just
    // 2 accepts the entry.
    const struct {
        int tipoCte;
        const char* code;
        const char* name;
        bool entriesListed;
    } cases[] = {
        {0, "1932", "", false},
        {0, "6932", "SAIDA GERAL", false},
        {2, "1932", "ENTRADA DE ANULACAO", true},
        {3, "1932", "", false},
    };
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsServicosImpostos);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "tipo_cte " << c.tipoCte << " cfop " << c.code);
            field(ed, "TIPO_CTE").setValue(c.tipoCte);
            // A name left over from before, so that an empty name afterwards proves the exit
            // cleared it and a filled one that the exit looked it up.
            field(ed, "NOME_CFOP").setValue(QStringLiteral("ANTERIOR"));
            typeAndLeave(ed.edtImpCfop, QLatin1String(c.code));
            EXPECT_EQ(text(ed, "NOME_CFOP"), QLatin1String(c.name));

            QList<qint64> codes;
            // The handler is set before the click because the search window is modal: it is read
            // and dismissed while click() is still running. Cancelling leaves the CFOP as typed,
            // so the search has no effect on the next case.
            session->modal.once<frame::TF_PesquisaGlobal5>([&codes](frame::TF_PesquisaGlobal5& s) {
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    codes << s.Query->field(0).asInteger();
                s.B_CancelaClick();
            });
            ed.btnPesquisaCfop->click();
            // The exit is listed in each case, the annulling one included: there the entries are
            // added to the exits and do not take their place.
            EXPECT_TRUE(codes.contains(6932));
            EXPECT_EQ(codes.contains(1932), c.entriesListed);
        }
        closeEditor(ed);
    });
}

// Ticking "Regime Simples Nacional" locks the situation and rates and refills them; unticking opens and
// refills them from the parameter.
TEST_F(CteEditorTaxesTest, TheSimplesRegimeLocksAndRefills)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        field(ed, "CIDADE_INICIO_PRESTACAO_UF").setValue(QStringLiteral("SP"));
        field(ed, "CIDADE_FINAL_PRESTACAO_UF").setValue(QStringLiteral("RJ"));
        // A category other than that of parameter 9002, so the general parameter's SP row supplies
        // the figures: 6933, "20", 7 and 10.
        field(ed, "ID_CATEGORIA_CTE").setValue(kCategoriaSubcontratacao);
        showTaxes(ed, ed.tbsICMS);
        click(ed.rdbImpostosSimplesNacional);
        EXPECT_EQ(text(ed, "ICMS_SIMPLES_NACIONAL"), QStringLiteral("1"));
        EXPECT_EQ(text(ed, "ICMS_CST"), QStringLiteral("090"));
        // The CFOP still comes from the parameter; the regime touches the situation and the rates.
        EXPECT_EQ(text(ed, "CFOP"), QStringLiteral("6933"));
        EXPECT_EQ(field(ed, "ICMS_ALIQUOTA").asFloat(), 0.0);
        for (ui::DBEdit* e : {ed.edtImpSituacaoTributaria, ed.edtImpAliquota, ed.edtImpAliquotaReducao})
            EXPECT_TRUE(e->readOnly()) << e->name().toStdString();
        // the situation's search does nothing while the field is read-only (a search window would fail here)
        ed.btnPesquisaSituacaoTributaria->click();
        // F3 in the field is the second way to the search and must respect the lock just as the
        // button does.
        focus(ed.edtImpSituacaoTributaria);
        pressKey(ui::VK_F3);
        EXPECT_FALSE(session->modal.shown().contains(QStringLiteral("TF_PesquisaGlobal5")));
        // A second click on the same button unticks it. The figures that return are those of the
        // SP row, not whatever was there before the tick.
        click(ed.rdbImpostosSimplesNacional);
        EXPECT_EQ(text(ed, "ICMS_CST"), QStringLiteral("20"));
        EXPECT_EQ(field(ed, "ICMS_ALIQUOTA").asFloat(), 7.0);
        EXPECT_EQ(field(ed, "ICMS_ALIQUOTA_REDUCAO").asFloat(), 10.0);
        for (ui::DBEdit* e : {ed.edtImpSituacaoTributaria, ed.edtImpAliquota, ed.edtImpAliquotaReducao})
            EXPECT_FALSE(e->readOnly()) << e->name().toStdString();
        // The focus moves to the situation, the first of the fields just opened.
        EXPECT_EQ(ed.activeControl(), ed.edtImpSituacaoTributaria);
        closeEditor(ed);
    });
}

// A new situation saves the CTe and shows the server's figures; a reduction left unchanged saves nothing, a
// changed one reduces the service total (not the base shown) and saves.
TEST_F(CteEditorTaxesTest, TaxExitsSaveOnAChangeAndShowTheServersFigures)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The id is already known while the row is still being inserted, so stored() can look for
        // it once an exit has saved.
        const int id = int(field(ed, "ID_CTE").asInteger());
        field(ed, "VALOR_PRESTACAO_SERVICO_TOTAL").setValue(1000);
        showTaxes(ed, ed.tbsICMS);
        // The rates go straight into the fields so that their own exits do not run; the save
        // checked below is the situation's alone.
        field(ed, "ICMS_ALIQUOTA").setValue(12);
        field(ed, "ICMS_ALIQUOTA_REDUCAO").setValue(10);
        typeAndLeave(ed.edtImpSituacaoTributaria, QStringLiteral("20"));
        // 1000 less 10 % is 900, and 12 % of that is 108. Finding the row at all shows the exit
        // inserted it, as the CTe was new until then.
        EXPECT_EQ(stored(id, "concat_ws('/', icms_cst, icms_base_calculo, icms_valor)"),
                  QStringLiteral("20/900.00/108.00"));
        // After the save the row is open for typing again, so the user can go on without reopening
        // the CTe.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(text(ed, "DESCRICAO_SITUACAO_TRIBUTARIA"), QStringLiteral("COM REDUCAO DE BASE DE CALCULO"));
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 900.0);
        EXPECT_EQ(field(ed, "ICMS_VALOR").asFloat(), 108.0);

        // A marker: it changes the row in the editor but has nothing to do with taxes. Whether it
        // turns up in the database tells if an exit saved, even where the tax figures would be the
        // same either way.
        field(ed, "PRODUTO_PREDOMINANTE").setValue(QStringLiteral("MARCA"));
        focus(ed.edtImpAliquotaReducao);
        leave();
        EXPECT_EQ(stored(id, "produto_predominante"), QString());
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 900.0);

        // 20 % off the total of 1000 gives 800, and 12 % of it 96. Taken off the 900 shown, the
        // base would be 720. The marker set before is now stored, which shows the save took the
        // whole row.
        typeAndLeave(ed.edtImpAliquotaReducao, QStringLiteral("20"));
        EXPECT_EQ(stored(id, "concat_ws('/', produto_predominante, icms_base_calculo, icms_valor)"),
                  QStringLiteral("MARCA/800.00/96.00"));
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 800.0);
        EXPECT_EQ(field(ed, "ICMS_VALOR").asFloat(), 96.0);
        // the server's figures written back leave nothing to ask about on closing
        EXPECT_FALSE(ed.MainTable->updatesPending());
        // Both checks are needed: the first looks at the dataset's pending updates, the second
        // asks the frame's own routine for changed rows.
        EXPECT_FALSE(frame::RegistroAlterado(ed.MainTable));

        // a rate left changed gives the interstate rate and the value on the reduced total
        typeAndLeave(ed.edtImpAliquota, QStringLiteral("7"));
        EXPECT_EQ(field(ed, "DIFA_ALIQUOTA_INTERESTADUAL").asFloat(), 7.0);
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 800.0);
        // 7 % of the 800 left by the 20 % reduction; on the full total it would be 70.
        EXPECT_EQ(field(ed, "ICMS_VALOR").asFloat(), 56.0);
        closeEditor(ed);
    });
}

// "Base de Cálculo Zero" opens for a situation without rate and saves when ticked.
TEST_F(CteEditorTaxesTest, TheBaseZeroBoxSavesWhenTicked)
{
    // One situation without a rate and one with, so the box is seen both open and locked.
    addCte(9605, {{QStringLiteral("icms_cst"), QStringLiteral("'40'")}});
    addCte(9606, {{QStringLiteral("icms_cst"), QStringLiteral("'00'")}});
    auto w = openRegister();
    altera(*w, 9606, [&](cte::TF_CteDetalhe& ed) {
        // Checked as soon as the editor is open, before any tax page is selected: the state of the
        // box does not depend on visiting its page.
        EXPECT_FALSE(ed.ckbICMS_BASE_ZERO->enabled());
        closeEditor(ed);
    });
    altera(*w, 9605, [&](cte::TF_CteDetalhe& ed) {
        showTaxes(ed, ed.tbsICMS);
        // The box must be open before the click, or the save checked next would fail for the wrong
        // reason.
        ASSERT_TRUE(ed.ckbICMS_BASE_ZERO->enabled());
        click(ed.ckbICMS_BASE_ZERO);
        // Ticking alone stores the value; the save button is not pressed.
        EXPECT_EQ(stored(9605, "icms_base_zero"), QStringLiteral("1"));
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        closeEditor(ed);
    });
}

// A complement's typed base is reduced once however often its fields are left.
TEST_F(CteEditorTaxesTest, AComplementsTypedBaseIsReducedOnce)
{
    // A complement, whose base is typed by the user instead of derived from the total. It starts
    // at 50 so that the 200 typed below counts as a change.
    addCte(9601, {{QStringLiteral("tipo_cte"), QStringLiteral("1")},
                  {QStringLiteral("icms_cst"), QStringLiteral("'20'")},
                  {QStringLiteral("icms_aliquota"), QStringLiteral("12")},
                  {QStringLiteral("icms_base_calculo"), QStringLiteral("50")}});
    auto w = openRegister();
    altera(*w, 9601, [&](cte::TF_CteDetalhe& ed) {
        showTaxes(ed, ed.tbsICMS);
        EXPECT_FALSE(ed.edtImpBaseCalculo->readOnly());
        // Set in the field and not typed, so the reduction's exit does not act on the old base of
        // 50 first.
        field(ed, "ICMS_ALIQUOTA_REDUCAO").setValue(10);
        typeAndLeave(ed.edtImpBaseCalculo, QStringLiteral("200"));
        // 200 less 10 %. The reduced figure replaces the typed one in the same field, so a later
        // exit cannot tell from the value alone that it has been reduced already.
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 180.0);
        typeAndLeave(ed.edtImpAliquota, QStringLiteral("12,5"));
        // Leaving the base again without typing must not reduce it again; a second 10 % would give
        // 162. The value below is 12.5 % of 180, 22.5.
        focus(ed.edtImpBaseCalculo);
        leave();
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 180.0);
        EXPECT_EQ(field(ed, "ICMS_VALOR").asFloat(), 22.5);
        closeEditor(ed);
    });
}

// Changing tab re-reads the server's totals but never over what was typed since the last save.
TEST_F(CteEditorTaxesTest, ATabChangeKeepsWhatWasTypedAndTheSaveStoresIt)
{
    // The stored interstate rate is 12, so a re-read that overwrote the typed figures would bring
    // the 12 back and be noticed.
    addCte(9611, {{QStringLiteral("icms_cst"), QStringLiteral("'00'")},
                  {QStringLiteral("icms_aliquota"), QStringLiteral("12")},
                  {QStringLiteral("difa_aliquota_interestadual"), QStringLiteral("12")},
                  {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")}});
    addCte(9612, {{QStringLiteral("tipo_cte"), QStringLiteral("1")},
                  {QStringLiteral("icms_cst"), QStringLiteral("'00'")},
                  {QStringLiteral("icms_aliquota"), QStringLiteral("12")},
                  {QStringLiteral("icms_base_calculo"), QStringLiteral("50")}});
    auto w = openRegister();
    altera(*w, 9611, [&](cte::TF_CteDetalhe& ed) {
        showTaxes(ed, ed.tbsICMS);
        // The typed rate carries over to the interstate rate. That second field was not typed by
        // the user, yet it is unsaved too and must survive the tab change.
        typeAndLeave(ed.edtImpAliquota, QStringLiteral("7"));
        ASSERT_EQ(field(ed, "DIFA_ALIQUOTA_INTERESTADUAL").asFloat(), 7.0);
        selectPage(ed.tbsObservacao);
        EXPECT_EQ(field(ed, "DIFA_ALIQUOTA_INTERESTADUAL").asFloat(), 7.0);
        EXPECT_EQ(field(ed, "ICMS_ALIQUOTA").asFloat(), 7.0);
        // This visit ends with the save button instead of closeEditor, because the stored row is
        // what is checked next.
        click(ed.B_Grava);
    });
    EXPECT_EQ(stored(9611, "concat_ws('/', icms_aliquota, difa_aliquota_interestadual)"), QStringLiteral("7.00/7.00"));
    // The same for a complement's base: the database still holds 50 when the tab changes, and the
    // 300 typed must be the figure that is kept and then stored.
    altera(*w, 9612, [&](cte::TF_CteDetalhe& ed) {
        showTaxes(ed, ed.tbsICMS);
        typeAndLeave(ed.edtImpBaseCalculo, QStringLiteral("300"));
        selectPage(ed.tbsDados);
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 300.0);
        click(ed.B_Grava);
    });
    EXPECT_EQ(stored(9612, "icms_base_calculo"), QStringLiteral("300.00"));
}

// A save the save checks refuse leaves the row in edit and stores nothing.
TEST_F(CteEditorTaxesTest, ASaveRefusedByTheSaveChecksLeavesTheRowBeingTyped)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        const int id = int(field(ed, "ID_CTE").asInteger());
        // An empty series is what the save checks will refuse. It is cleared before the tax page
        // is shown, so the exit of the situation is the first to attempt a save.
        field(ed, "SERIE").clear();
        showTaxes(ed, ed.tbsICMS);
        // The answer is queued beforehand because the message box opens inside the exit that
        // typeAndLeave triggers.
        session->dialogs.answer(ui::mrOk);
        typeAndLeave(ed.edtImpSituacaoTributaria, QStringLiteral("00"));
        // Stops here when no message came, since back() on an empty list is undefined.
        ASSERT_FALSE(session->dialogs.shown().empty());
        EXPECT_EQ(session->dialogs.shown().back().text,
                  QStringLiteral("Por favor informe a Série na Aba \"Dados - Geral\"!"));
        // Still Insert and not Edit: the row never reached the database, and what was typed is
        // still in the editor to be corrected.
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Insert);
        EXPECT_EQ(text(ed, "ICMS_CST"), QStringLiteral("00"));
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = %1").arg(id)), 0);
        closeEditor(ed);
    });
}

// Entering "Impostos" fills only an empty PIS/COFINS situation from the carrier, opens the service total only
// for an open complement and shows "ICMS".
TEST_F(CteEditorTaxesTest, EnteringTheTaxesFillsAnEmptyPisCofinsSituationAndLocksTheTotalByFinality)
{
    auto w = openRegister();
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // An amount whose taxes need rounding: 1.65 % of 1234.56 is 20.37024 and 7.60 % is
        // 93.82656, shown as 20.37 and 93.83.
        field(ed, "VALOR_PRESTACAO_SERVICO_TOTAL").setValue(1234.56);
        selectPage(ed.tbsServicosImpostos);
        selectPage(ed.tbsImpostosGeral);
        EXPECT_EQ(text(ed, "SITUACAO_TRIBUTARIA_PIS_COFINS"), QStringLiteral("01"));
        // with its description, as on a stored CTe
        EXPECT_EQ(ed.txtDescSituacaoPisCofins->caption(), QStringLiteral("TRIBUTAVEL"));
        EXPECT_EQ(field(ed, "BASE_CALCULO_PIS").asFloat(), 1234.56);
        EXPECT_EQ(field(ed, "VALOR_PIS").asFloat(), 20.37);
        EXPECT_EQ(field(ed, "VALOR_COFINS").asFloat(), 93.83);
        // A new CTe is no complement, so its total cannot be typed here.
        EXPECT_TRUE(ed.edtValorPrestacaoServico->readOnly());
        EXPECT_EQ(ed.pgcImpostos->activePage(), ed.tbsICMS);
        closeEditor(ed);
    });

    // Its rates, 0.65 and 3, differ from the carrier's 1.65 and 7.60, so an unwanted refill would
    // show. The situation alone would not tell, as both have "01".
    addCte(9611, {{QStringLiteral("tipo_cte"), QStringLiteral("1")},
                  {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("500")},
                  {QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("'01'")},
                  {QStringLiteral("aliquota_pis"), QStringLiteral("0.65")},
                  {QStringLiteral("aliquota_cofins"), QStringLiteral("3")}});
    // A complement as well, but released: the finality alone does not open the total.
    addCte(9612, {{QStringLiteral("tipo_cte"), QStringLiteral("1")}, {QStringLiteral("fechado"), QStringLiteral("1")}});
    const struct {
        int id;
        bool totalOpen;
    } cases[] = {{9611, true}, {9612, false}};
    // The register is opened again because the first one was opened before these two rows existed.
    w = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        altera(*w, c.id, [&](cte::TF_CteDetalhe& ed) {
            selectPage(ed.tbsServicosImpostos);
            selectPage(ed.tbsImpostosGeral);
            // Leaves the inner control on another tab and goes out to a neighbouring page, so that
            // coming back has something to reset. The lock of the total is checked in between,
            // after the taxes have been entered once.
            selectPage(ed.tbsPisCofins);
            selectPage(ed.tbsPrestacaoServico);
            EXPECT_EQ(!ed.edtValorPrestacaoServico->readOnly(), c.totalOpen);
            selectPage(ed.tbsImpostosGeral);
            EXPECT_EQ(ed.pgcImpostos->activePage(), ed.tbsICMS);
            if (c.id == 9611) {
                // its own situation and rates, not the carrier's; bases and values as the server stored them
                EXPECT_EQ(text(ed, "SITUACAO_TRIBUTARIA_PIS_COFINS"), QStringLiteral("01"));
                EXPECT_EQ(ed.txtDescSituacaoPisCofins->caption(), QStringLiteral("TRIBUTAVEL"));
                EXPECT_EQ(field(ed, "ALIQUOTA_PIS").asFloat(), 0.65);
                EXPECT_EQ(field(ed, "ALIQUOTA_COFINS").asFloat(), 3.0);
                EXPECT_EQ(field(ed, "BASE_CALCULO_PIS").asFloat(), 500.0);
                // 0.65 % of 500 is 3.25.
                EXPECT_EQ(field(ed, "VALOR_PIS").asFloat(), 3.25);
            }
            closeEditor(ed);
        });
    }
}

// The PIS and COFINS rate exits compute on the PIS base, only for a changed rate over a base above 0.
TEST_F(CteEditorTaxesTest, ARateExitComputesOnThePisBase)
{
    // 9621 has a base of 1000, the service total. 9622 has the same situation and rates but no
    // total, and so no base above 0.
    addCte(9621, {{QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
                  {QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("'01'")},
                  {QStringLiteral("aliquota_pis"), QStringLiteral("1.65")},
                  {QStringLiteral("aliquota_cofins"), QStringLiteral("7.60")}});
    addCte(9622, {{QStringLiteral("situacao_tributaria_pis_cofins"), QStringLiteral("'01'")},
                  {QStringLiteral("aliquota_pis"), QStringLiteral("1.65")},
                  {QStringLiteral("aliquota_cofins"), QStringLiteral("7.60")}});
    const struct {
        int id;
        const char* valorPis;
        const char* valorCofins;
    } cases[] = {{9621, "6.50", "30.00"}, {9622, "9", "9"}};
    auto w = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        altera(*w, c.id, [&](cte::TF_CteDetalhe& ed) {
            showTaxes(ed, ed.tbsPisCofins);
            // 9 is a value neither rate could give, so it tells a computed figure from an
            // untouched one. Over 1000, 0.65 % gives 6.50 and 3 % gives 30; without a base both
            // stay at 9.
            field(ed, "VALOR_PIS").setValue(9);
            field(ed, "VALOR_COFINS").setValue(9);
            typeAndLeave(ed.edtAliquotaPis, QStringLiteral("0,65"));
            typeAndLeave(ed.edtAliquotaCofins, QStringLiteral("3"));
            EXPECT_EQ(field(ed, "VALOR_PIS").asFloat(), QString::fromLatin1(c.valorPis).toDouble());
            EXPECT_EQ(field(ed, "VALOR_COFINS").asFloat(), QString::fromLatin1(c.valorCofins).toDouble());
            closeEditor(ed);
        });
    }
}

// Each of the three DIFAL rate exits saves only when its own column changed; the form of the base saves.
TEST_F(CteEditorTaxesTest, DifalExitsSaveOnlyOnAChangeAndTheFormSaves)
{
    // The edits are pointers to members because the table is built before any editor exists; each
    // is applied to the open editor inside the loop.
    const struct {
        const char* name;
        ui::DBEdit* cte::TF_CteDetalhe::*edit;
        const char* column;
    } cases[] = {
        {"interstate", &cte::TF_CteDetalhe::edtDifaAliquotaInterEstadual, "difa_aliquota_interestadual"},
        {"poverty", &cte::TF_CteDetalhe::edtDifaPercentualPobreza, "difa_percentual_combate_pobre"},
        {"reduction", &cte::TF_CteDetalhe::edtAliquotaReducaoUfDest, "difa_aliquota_reducao_uf_dest"},
    };
    // None of the three rates under test starts at 3, so typing 3 is a change for each of them.
    addCte(9631, {{QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
                  {QStringLiteral("difa_aliquota_interestadual"), QStringLiteral("12")},
                  {QStringLiteral("difa_aliquota_uf_destino"), QStringLiteral("18")},
                  {QStringLiteral("difa_percentual_partilha"), QStringLiteral("100")},
                  {QStringLiteral("difa_percentual_combate_pobre"), QStringLiteral("2")},
                  {QStringLiteral("difa_aliquota_reducao_uf_dest"), QStringLiteral("1")}});
    auto w = openRegister();
    altera(*w, 9631, [&](cte::TF_CteDetalhe& ed) {
        showTaxes(ed, ed.tbDifal);
        // Numbers the marker written before each exit, so the database shows which save was the
        // last one.
        int mark = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            field(ed, "PRODUTO_PREDOMINANTE").setValue(QStringLiteral("MARCA %1").arg(++mark));
            focus(ed.*c.edit);
            leave();
            // Leaving without typing must not save: the database still has the marker of the round
            // before, or nothing in the first round. Typing 3 then saves and brings the current
            // marker with it.
            EXPECT_EQ(stored(9631, "produto_predominante"),
                      mark == 1 ? QString() : QStringLiteral("MARCA %1").arg(mark - 1));
            typeAndLeave(ed.*c.edit, QStringLiteral("3"));
            EXPECT_EQ(stored(9631, "produto_predominante"), QStringLiteral("MARCA %1").arg(mark));
            EXPECT_EQ(stored(9631, c.column), QStringLiteral("3.00"));
        }
        // interstate 3, poverty 3: the server's single base
        EXPECT_EQ(field(ed, "DIFA_VALOR_ICMS_UF_DESTINO").asFloat(), 150.0);
        // 3 % of 1000 is 30, and the 150 above is 18 less 3, 15 % of 1000, kept whole because the
        // destination's share is 100.
        EXPECT_EQ(field(ed, "DIFA_VALOR_COMBATE_POBREZA").asFloat(), 30.0);
        QList<QRadioButton*> forms = ed.grpFormaDifalConsumidor->findChildren<QRadioButton*>();
        // The buttons are taken by position below, so their number is confirmed first; the second
        // is the one that stores "D".
        ASSERT_EQ(forms.size(), 2);
        forms[1]->click();
        processEvents();
        // 1000 less 3 % is 970, and 970 / 0.82 gives the base 1182.93. 18 % of it is 212.93, less
        // the interstate 30 is 182.93; 3 % of it is 35.49. Only the click caused the save.
        EXPECT_EQ(stored(9631, "concat_ws('/', forma_calculo_difal, difa_base_calc_uf_destino, "
                               "difa_valor_icms_uf_destino, difa_valor_combate_pobreza)"),
                  QStringLiteral("D/1182.93/182.93/35.49"));
        EXPECT_EQ(field(ed, "DIFA_BASE_CALC_UF_DESTINO").asFloat(), 1182.93);
        closeEditor(ed);
    });
}

// The destination rate: the sharing of the latest year not after the server's, an error box without one,
// zeros for no rate, nothing for CTe of trips and imports; a negative figure turns both values red.
TEST_F(CteEditorTaxesTest, TheDestinationRateTakesTheTransitionalYear)
{
    const int y = year();
    // The years are SQL rows of year, origin share and destination share. A null message means
    // that no box may appear.
    struct Case {
        const char* name;
        QString years; // rows of icms_transitorio
        const char* origem;
        const char* rate;
        const char* partilha;
        const char* message;
    };
    const char* const missing =
        "Não estão parametrizadas as alíquotas transitórias de ICMS para operações Interestaduais.";
    // In the first case the current year has no row, so the year before it applies: 80, not the 60
    // further back nor the 100 still to come. With just a future year the share becomes 0 and the
    // error is shown. A rate of 0 clears the share without a message, and the origins "V" and "I"
    // keep the 55 they were inserted with.
    const Case cases[] = {
        {"two back, one back, one ahead",
         QStringLiteral("(%1, 40, 60), (%2, 20, 80), (%3, 0, 100)").arg(y - 2).arg(y - 1).arg(y + 1), "M", "18", "80",
         nullptr},
        {"only a future year", QStringLiteral("(%1, 0, 100)").arg(y + 1), "M", "18", "0", missing},
        {"no rate", QStringLiteral("(%1, 20, 80)").arg(y - 1), "M", "0", "0", nullptr},
        {"trip", QStringLiteral("(%1, 20, 80)").arg(y - 1), "V", "18", "55", nullptr},
        {"import", QStringLiteral("(%1, 20, 80)").arg(y - 1), "I", "18", "55", nullptr},
    };
    int id = 9640;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied for each case, since a year left from the case before could be the
        // one chosen.
        exec(QStringLiteral("DELETE FROM talmo_fis.icms_transitorio; INSERT INTO talmo_fis.icms_transitorio "
                            "(ano_base, perc_aliquota_origem, perc_aliquota_destino) VALUES ")
             + c.years);
        addCte(++id, {{QStringLiteral("origem"), QStringLiteral("'%1'").arg(QLatin1String(c.origem))},
                      {QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
                      {QStringLiteral("difa_aliquota_interestadual"), QStringLiteral("12")},
                      {QStringLiteral("difa_percentual_partilha"), QStringLiteral("55")},
                      {QStringLiteral("difa_percentual_combate_pobre"), QStringLiteral("2")},
                      {QStringLiteral("difa_aliquota_reducao_uf_dest"), QStringLiteral("1")}});
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            // Drops the messages of the case before, so the count below is of this exit alone. An
            // answer is queued just where a box is expected.
            session->dialogs.clear();
            if (c.message)
                session->dialogs.answer(ui::mrOk);
            field(ed, "DIFA_ALIQUOTA_UF_DESTINO").setValue(QString::fromLatin1(c.rate).toDouble());
            // The exit is called directly on a value set in the field, so the rule is tested apart
            // from focus and from the tax pages.
            ed.edtDifaAliquotaUFDestinoExit();
            EXPECT_EQ(field(ed, "DIFA_PERCENTUAL_PARTILHA").asFloat(), QString::fromLatin1(c.partilha).toDouble());
            if (c.message) {
                ASSERT_EQ(session->dialogs.shown().size(), 1u);
                EXPECT_EQ(session->dialogs.shown().back().text, QString::fromUtf8(c.message));
                EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
            } else {
                EXPECT_TRUE(session->dialogs.shown().empty());
            }
            // Of the origins used here only "M" runs the rule. The poverty and reduction
            // percentages, stored as 2 and 1, are zeroed just where such a CTe also has a rate of
            // 0.
            const bool manual = QLatin1String(c.origem) == QLatin1String("M");
            const bool zero = QLatin1String(c.rate) == QLatin1String("0");
            EXPECT_EQ(field(ed, "DIFA_PERCENTUAL_COMBATE_POBRE").asFloat(), manual && zero ? 0.0 : 2.0);
            EXPECT_EQ(field(ed, "DIFA_ALIQUOTA_REDUCAO_UF_DEST").asFloat(), manual && zero ? 0.0 : 1.0);
            // saved by a typed CTe only
            EXPECT_EQ(stored(id, "difa_aliquota_uf_destino"), manual ? QString::fromLatin1(c.rate) + ".00" : QString());
            closeEditor(ed);
        });
    }

    // 7 % at the end against 12 % interstate: both values negative, red, and an error box
    exec(QStringLiteral("UPDATE talmo_fis.cte SET difa_aliquota_uf_destino = 18 WHERE id_cte = 9641"));
    auto w = openRegister();
    altera(*w, 9641, [&](cte::TF_CteDetalhe& ed) {
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        showTaxes(ed, ed.tbDifal);
        typeAndLeave(ed.edtDifaAliquotaUFDestino, QStringLiteral("7"));
        // 7 less 12 is -5 % of 1000, -50, of which 80 % goes to the destination and 20 % to the
        // start.
        EXPECT_EQ(field(ed, "DIFA_VALOR_ICMS_UF_DESTINO").asFloat(), -40.0);
        EXPECT_EQ(field(ed, "DIFA_VALOR_ICMS_UF_INICIO").asFloat(), -10.0);
        EXPECT_EQ(ed.edtDifaValorICMSDestino->fontColor(), kRed);
        EXPECT_EQ(ed.edtDifaValorICMSInicio->fontColor(), kRed);
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_TRUE(session->dialogs.shown().back().text.startsWith(
            QStringLiteral("O valores de diferencial de alíquota calculados para os campos Valor ICMS Início")));
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
        // Clears the error just checked, so that the return to 18 can be shown to raise none. 18
        // less 12 is positive again, and both boxes must go back to black and not stay red from
        // before.
        session->dialogs.clear();
        typeAndLeave(ed.edtDifaAliquotaUFDestino, QStringLiteral("18"));
        EXPECT_EQ(ed.edtDifaValorICMSDestino->fontColor(), kBlack);
        EXPECT_EQ(ed.edtDifaValorICMSInicio->fontColor(), kBlack);
        EXPECT_TRUE(session->dialogs.shown().empty());
        closeEditor(ed);
    });
}

// Where the pictures go: $CTE_TEST_PICTURES when set (to look at them), else the temporary folder.
QString picture(const QString& name)
{
    // A variable set to an empty text counts as not set, and the temporary folder is used.
    const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
    const QString dir = kept.isEmpty() ? QDir::tempPath() : kept;
    // Creates the missing folders of the path as well, and does nothing when it already exists.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// Draws the ICMS page of a stored CTe to a picture that can be looked at. The check itself is
// modest: the figures are right and the picture is not blank; the layout is left to the eye.
TEST_F(CteEditorTaxesTest, TheIcmsPagePicture)
{
    // Base and value are not given here: the insert computes them, 1000 less 10 % for the base and
    // 12 % of 900 for the value.
    addCte(9651, {{QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
                  {QStringLiteral("cfop"), QStringLiteral("6932")},
                  {QStringLiteral("icms_cst"), QStringLiteral("'20'")},
                  {QStringLiteral("icms_aliquota"), QStringLiteral("12")},
                  {QStringLiteral("icms_aliquota_reducao"), QStringLiteral("10")}});
    auto w = openRegister();
    altera(*w, 9651, [&](cte::TF_CteDetalhe& ed) {
        showTaxes(ed, ed.tbsICMS);
        // The row stores just the code, so the name shown has been looked up from the operation
        // natures.
        EXPECT_EQ(ed.txtImpNomeCfop->caption(), QStringLiteral("SAIDA GERAL"));
        EXPECT_EQ(field(ed, "ICMS_BASE_CALCULO").asFloat(), 900.0);
        EXPECT_EQ(field(ed, "ICMS_VALOR").asFloat(), 108.0);
        EXPECT_FALSE(isBlank(grab(&ed, picture(QStringLiteral("cte_editor_icms.png")))));
        closeEditor(ed);
    });
}

} // namespace
