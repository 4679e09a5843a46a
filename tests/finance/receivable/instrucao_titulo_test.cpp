// Batch collection instructions: the title search through the window, adding one, several and by search
// and include, removing, the confirmation's one transaction, the species change with its account, and the
// return mode's presets, links and withdrawal.
#include "finance/receivable/tf_instrucao_titulo.h"
#include "finance/receivable/tf_instrucao_titulo_detalhe.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"

namespace {

using Instrucoes = finance::TF_Instrucao_Titulo;
using Detalhe = finance::TF_Instrucao_Titulo_Detalhe;

// Supplies five titles, 6101 to 6105, and helpers that work the window as a user would. A test
// chooses an instruction, moves titles from the title grid (DBGrid1) to the list (DBGrid2, fed by
// Q_Instrucao) and confirms, after which gravadas reads what reached the table. Answers to dialogs
// must be registered before the action that opens them.
class InstrucaoTituloTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        // Instruction 61 takes no complement, 62 takes a date, 64 a number, 63 changes the
        // species, and 65 is tied to another user. Accounts 611 and 613 belong to company 1 and
        // 612 to company 2, at the same bank. The trigger refuses title 6199 alone, which SetUp
        // does not create, so only a test that adds that title meets the error.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, complemento,
  tipo_complemento) VALUES
  (61, 'BAIXA LOTE', NULL, 0, NULL), (62, 'PRORROGA LOTE', NULL, 1, 'D'), (63, 'ESPECIE LOTE', 'I', 0, NULL),
  (64, 'ABATIMENTO LOTE', NULL, 1, 'N'), (65, 'RESTRITA LOTE', NULL, 0, NULL);
INSERT INTO talmo_fin.instrucao_cobranca_usuario (codigo_instrucao_cobranca, usuario) VALUES (65, 'OUTRO_USUARIO');
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (61, 'BANCO DO LOTE');
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia) VALUES
  (61, 61, '0061', 'AGENCIA LOTE');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta) VALUES
  (611, 1, 61, 61, '611-1', 'CONTA LOTE UM'), (612, 2, 61, 61, '612-2', 'CONTA LOTE DOIS'),
  (613, 1, 61, 61, '613-3', 'OUTRA CONTA LOTE');
INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_banco, percentual_mora_diaria,
  multa, cobranca_eletronica) VALUES
  (61, 'CARTEIRA LOTE', 'CA', NULL, NULL, NULL, 0), (62, 'BANCO LOTE', 'CO', 61, 0.5, 2, 1),
  (63, 'COBRANCA SEM BANCO', 'CO', NULL, NULL, NULL, 0);
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (2161, 2161, 'ACME', 1);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social) VALUES
  (7161, 2161, 'ACME 100% O''BRIEN -- LTDA');
UPDATE talmo_fin.especie_titulo SET remessa_bancaria = 1 WHERE sequencial_especie_titulo = 1;
INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, data_baixa) VALUES (6101, 1, NULL),
  (6103, 1, current_date);
-- a title whose instruction the server refuses
CREATE FUNCTION talmo_fin.recusa_instrucao_lote() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.sequencial_titulo_receber = 6199 THEN
    RAISE EXCEPTION 'instrução recusada pelo servidor';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER tg_recusa_instrucao_lote BEFORE INSERT ON talmo_fin.instrucao_titulo
  FOR EACH ROW EXECUTE FUNCTION talmo_fin.recusa_instrucao_lote();
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Removes the links and shipment items of the earlier test, since the same keys are
        // inserted again below. The two calculation settings are put back because one of the tests
        // changes them.
        exec(QStringLiteral("DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE sequencial_titulo_receber BETWEEN 6100 AND 6199;"
                            "DELETE FROM talmo_ven.item_romaneio WHERE sequencial_romaneio BETWEEN 6100 AND 6199;"
                            "DELETE FROM talmo_ven.devolucao_pedido_instrucao;"
                            "UPDATE talmo.config_talmo SET calculo_mora = 'METODO_C', calculo_multa = 'METODO_A';"
                            "UPDATE talmo_fin.parametros SET codigo_instrucao_cobranca = NULL;"));
        // The map values are pieces of SQL: a text carries its own quotes, as in 'D', while
        // current_date + 40 goes in as an expression. The number is derived from the key, so title
        // 6103 can be searched as LOTE-6103.
        const auto titulo = [](qint64 chave, QMap<QString, QString> c) {
            c.insert(QStringLiteral("numero_titulo"), QStringLiteral("'LOTE-%1'").arg(chave));
            addTitulo(chave, c);
        };
        titulo(6101, {{QStringLiteral("origem"), QStringLiteral("'D'")}, {QStringLiteral("valor"), QStringLiteral("200.00")},
                      {QStringLiteral("numero_titulo_banco"), QStringLiteral("'BCO-6101'")}});
        titulo(6102, {{QStringLiteral("codigo_cliente"), QStringLiteral("7161")},
                      {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 40")},
                      {QStringLiteral("data_emissao"), QStringLiteral("current_date - 5")},
                      {QStringLiteral("origem"), QStringLiteral("'M'")}});
        titulo(6103, {{QStringLiteral("id_especie_cobranca"), QStringLiteral("62")}});
        titulo(6104, {{QStringLiteral("codigo_empresa"), QStringLiteral("2")}, {QStringLiteral("codigo_empresa_local"), QStringLiteral("2")}});
        // 6105 is settled, so it must stay out of the title grid.
        titulo(6105, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")}, {QStringLiteral("valor_recebido"), QStringLiteral("100")}});
        // 6101 and 6103 were shipped; only 6103's shipment is closed
        exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_especie_cobranca = 62 WHERE sequencial_titulo_receber = 6101;"
                            "INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb,"
                            " sequencial_titulo_receber, sequencial_pedido) VALUES (6101, 6101, 6101), (6103, 6103, 6103);"
                            "INSERT INTO talmo_ven.item_romaneio (sequencial_item_romaneio, sequencial_romaneio, sequencial_pedido)"
                            " VALUES (6101, 6101, 6101), (6103, 6103, 6103);"));
    }

    ui::FormPtr<Instrucoes> abreJanela(bool devolucao = false)
    {
        ui::FormPtr<Instrucoes> w(ui::createForm<Instrucoes>());
        // The mode is set between creating and showing the window, so that it is already in place
        // when the window opens.
        w->devolucao = devolucao;
        w->show();
        return w;
    }

    static QList<qint64> titulos(const Instrucoes& w) { return chavesGrade(*w.DBGrid1, QStringLiteral("Chave")); }
    static QList<qint64> listados(const Instrucoes& w) { return chavesGrade(*w.DBGrid2, QStringLiteral("SEQUENCIAL_TITULO_RECEBER")); }

    // For comparisons where the order of the rows is not part of the check.
    static QSet<qint64> conjunto(const QList<qint64>& l) { return QSet<qint64>(l.begin(), l.end()); }

    // Gives the current row of a title, or -1 if it is not listed. Rows shift when a title moves
    // to the list or a search runs again, so call it right before the row is used.
    static int linhaDe(const Instrucoes& w, qint64 chave) { return titulos(w).indexOf(chave); }

    static void pesquisa(Instrucoes& w, const QString& operador, const QString& valor, int caixa = 2)
    {
        // An operator missing from the box gives index -1, that is, no selection, so the texts
        // must match the box's items.
        w.cbOperador->setItemIndex(w.cbOperador->items().indexOf(operador));
        (caixa == 0 ? w.RadioMaiuscula : caixa == 1 ? w.RadioMinuscula : w.RadioIdentico)->setChecked(true);
        w.Word_Search->setText(valor);
        ui::testing::click(w.B_Pesquisa);
    }

    // The detail dialog of the next add answered with a complement (OK) or cancelled.
    void detalhe(const QString& complemento, const QString& observacao = QStringLiteral("obs"), bool ok = true)
    {
        // The dialog opens after this function has returned, so the handler copies its arguments;
        // references would dangle. A null complement leaves the field as the window filled it,
        // while an empty but non-null text would be typed.
        session->modal.once<Detalhe>([=](Detalhe& d) {
            if (!complemento.isNull())
                ui::testing::typeAndLeave(d.edtComplemento, complemento);
            d.memObservacao->setText(observacao);
            ui::testing::click(ok ? d.B_OK : d.B_Cancela);
        });
    }

    // Title 6101 moved to the bank species 62 with account 611 and confirmed.
    void trocaEspecie6101()
    {
        ui::FormPtr<Instrucoes> w = abreJanela();
        // The order matters: instruction 63 enables the species box, the bank species 62 brings up
        // the account panel, and the account is checked against the company typed before it.
        ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("63"));
        ui::testing::typeAndLeave(w->Edit_Especie, QStringLiteral("62"));
        ui::testing::typeAndLeave(w->EdtEmpresaLocal, QStringLiteral("1"));
        ui::testing::typeAndLeave(w->EdtContaCorrente, QStringLiteral("611-1"));
        // Looked up only now, because the local company has narrowed the title grid and moved its
        // rows.
        w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
        ui::testing::click(w->b_adiciona);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Operação confirmada !"));
        ui::testing::click(w->b_confirmar);
    }

    // Writes a row as title:instruction:complement:account with "-" for NULL, for example
    // 6101:64:12,50:-. The comma in 12,50 belongs to the complement although commas also separate
    // rows. With no rows the aggregate is NULL, which the tests compare as an empty text.
    static QString gravadas()
    {
        return value(QStringLiteral(
            "SELECT string_agg(sequencial_titulo_receber || ':' || codigo_instrucao_cobranca || ':' || coalesce(complemento, '-')"
            " || ':' || coalesce(seq_conta_corrente::text, '-'), ',' ORDER BY sequencial_titulo_receber)"
            " FROM talmo_fin.instrucao_titulo WHERE sequencial_titulo_receber BETWEEN 6100 AND 6199"));
    }
};

TEST_F(InstrucaoTituloTest, TheTitleSearchThroughTheWindow)
{
    ui::FormPtr<Instrucoes> w = abreJanela();
    // open titles of every company; the settled one is not listed
    EXPECT_EQ(conjunto(titulos(*w)).intersect({6101, 6102, 6103, 6104, 6105}),
              (QSet<qint64>{6101, 6102, 6103, 6104}));
    EXPECT_EQ(w->cbCampo->text(), QStringLiteral("Favorecido"));
    EXPECT_EQ(w->cbOperador->text(), QStringLiteral("Contendo"));
    EXPECT_FALSE(w->b_remove->enabled());
    EXPECT_FALSE(w->b_confirmar->enabled());

    struct Caso {
        const char* operador;
        const char* valor;
        QList<qint64> chaves; // among 6101-6104
    };
    // 6102 is the title of the customer whose name holds a percent sign, a quote and dashes; the
    // other three belong to the customer ending in "BOA CARNE S/A". The last value must be
    // compared as a plain name and finds nothing.
    const Caso casos[] = {
        {"Contendo", "O'BRIEN", {6102}},
        {"Contendo", "--", {6102}},
        {"Iniciado", "ACME 100%", {6102}},
        {"Finalizado", "BOA CARNE S/A", {6101, 6103, 6104}},
        {"=", "ACME 100% O'BRIEN -- LTDA", {6102}},
        {"<>", "ACME 100% O'BRIEN -- LTDA", {6101, 6103, 6104}},
        {"=", "x' OR '1'='1", {}},
    };
    for (const Caso& c : casos) {
        pesquisa(*w, QLatin1String(c.operador), QString::fromUtf8(c.valor));
        QList<qint64> achados;
        for (qint64 k : titulos(*w))
            if (k >= 6101 && k <= 6104)
                achados << k;
        // Sorted because these cases check which titles are found and not the grid's order.
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.chaves) << c.operador << " " << c.valor;
    }
    // "&Maiúsculas" upper-cases the typed text
    pesquisa(*w, QStringLiteral("Contendo"), QStringLiteral("o'brien"), 0);
    EXPECT_EQ(titulos(*w), QList<qint64>{6102});

    // the company box limits the list
    w->cbEmpresa->setKeyValue(qint64(2));
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>{6104});
    w->cbEmpresa->setKeyValue(qint64(0));

    // period by due date, then by issue date
    ui::testing::click(w->CheckBox1);
    ASSERT_TRUE(w->DataInicial->visible());
    // 6102 falls due in 40 days, inside the window of 30 to 50. It was issued 5 days ago, inside
    // the second window of 6 to 4 days ago.
    w->DataInicial->setDate(QDate::currentDate().addDays(30));
    w->DataFinal->setDate(QDate::currentDate().addDays(50));
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>{6102});
    w->rbEmissao->setChecked(true);
    w->DataInicial->setDate(QDate::currentDate().addDays(-6));
    w->DataFinal->setDate(QDate::currentDate().addDays(-4));
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>{6102});

    // closed folders: only 6103's shipment is closed; the species box narrows by the title species
    ui::testing::click(w->CheckBox2);
    EXPECT_FALSE(w->CheckBox1->checked());
    EXPECT_FALSE(w->DataInicial->visible());
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>{6103});
    ui::testing::click(w->cbEspecie);
    // 6103 is not of title species 9 but is of 10, so the first search is empty and the second
    // finds it.
    ui::testing::typeAndLeave(w->edEspecie, QStringLiteral("9"));
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>());
    ui::testing::typeAndLeave(w->edEspecie, QStringLiteral("10"));
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>{6103});
    // a title with an instruction that went to the bank leaves the closed folders
    exec(QStringLiteral("UPDATE talmo_fin.instrucao_cobranca SET gera_remessa = 1 WHERE codigo_instrucao_cobranca = 61;"
                        "INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, sequencial_titulo_receber,"
                        " codigo_instrucao_cobranca) VALUES (nextval('talmo_fin.sq_instrucao_titulo'), 6103, 61)"));
    pesquisa(*w, QStringLiteral("Contendo"), QString());
    EXPECT_EQ(titulos(*w), QList<qint64>());
    // SetUp does not reset this flag of a seeded row, so it is put back here for the tests that
    // follow.
    exec(QStringLiteral("UPDATE talmo_fin.instrucao_cobranca SET gera_remessa = 0 WHERE codigo_instrucao_cobranca = 61"));
}

TEST_F(InstrucaoTituloTest, AddOneSeveralOrBySearchAndRemoveExactlyTheRow)
{
    ui::FormPtr<Instrucoes> w = abreJanela();
    // a restricted instruction and an unknown one are refused on leaving the field
    session->dialogs.answer(ui::mrOk, QStringLiteral("não tem permissão na instrução de cobrança: \"RESTRITA LOTE\""));
    ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("65"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Instrução cobrança inválida !"));
    ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("6999"));
    EXPECT_EQ(w->lblInstrucao->caption(), QStringLiteral("< Nenhum >"));

    // picked with F3 among the instructions the user may use
    QStringList oferecidas;
    // The instruction code is the second column of this search, hence field 1. The handler notes
    // what is offered and focuses the row of 62 by its position.
    session->modal.once<frame::TF_PesquisaGlobal2>([&](frame::TF_PesquisaGlobal2& f) {
        int linha = 0, escolhida = -1;
        for (f.Query->first(); !f.Query->eof(); f.Query->next(), ++linha) {
            oferecidas << f.Query->fields().at(1)->asString();
            if (f.Query->fields().at(1)->asString() == QLatin1String("62"))
                escolhida = linha;
        }
        f.DBGrid1->setFocusedRow(escolhida);
        f.B_OK->click();
    });
    // The key goes to the focused control, and it is this field that opens the search on F3.
    ui::testing::focus(w->Edit_Instrucao);
    ui::testing::pressKey(ui::VK_F3);
    EXPECT_TRUE(oferecidas.contains(QStringLiteral("61")));
    EXPECT_FALSE(oferecidas.contains(QStringLiteral("65")));
    EXPECT_EQ(w->Edit_Instrucao->text(), QStringLiteral("62"));
    EXPECT_EQ(w->lblInstrucao->caption(), QStringLiteral("PRORROGA LOTE"));
    // Instruction 62 does not change the species, so the species box stays closed.
    EXPECT_FALSE(w->Edit_Especie->enabled());

    // one title: the dialog takes a date complement; a wrong date keeps the dialog and nothing is run on the server
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
    session->modal.once<Detalhe>([&](Detalhe& d) {
        EXPECT_EQ(d.edtComplemento->editMask(), QStringLiteral("99/99/0000"));
        EXPECT_FALSE(d.edtData->enabled());
        // 31/02/2030 fits the mask but is no calendar date, so it gets through typing and is
        // stopped only by OK. The dialog must stay open for the correction.
        ui::testing::typeAndLeave(d.edtComplemento, QStringLiteral("31/02/2030"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Data inválida. Por favor, verifique!"));
        ui::testing::click(d.B_OK);
        EXPECT_FALSE(d.modalEnded());
        ui::testing::typeAndLeave(d.edtComplemento, QStringLiteral("15/03/2030"));
        ui::testing::click(d.B_OK);
    });
    ui::testing::click(w->b_adiciona);
    EXPECT_EQ(listados(*w), QList<qint64>{6101});
    EXPECT_FALSE(titulos(*w).contains(6101)) << "a listed title leaves the title grid";
    EXPECT_EQ(w->lblTotal->caption(), QStringLiteral("200,00"));
    EXPECT_TRUE(w->b_remove->enabled());
    EXPECT_TRUE(w->b_confirmar->enabled());

    // cancel in the dialog adds nothing
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6102));
    detalhe(QStringLiteral("01/04/2030"), QStringLiteral("x"), false);
    ui::testing::click(w->b_adiciona);
    EXPECT_EQ(listados(*w), QList<qint64>{6101});

    // several selected: one dialog, its complement and observation copied to each, in grid order
    w->DBGrid1->clearSelection();
    w->DBGrid1->selectRow(linhaDe(*w, 6102));
    w->DBGrid1->selectRow(linhaDe(*w, 6103));
    w->DBGrid1->selectRow(linhaDe(*w, 6104));
    detalhe(QStringLiteral("20/05/2030"), QStringLiteral("lote"));
    ui::testing::click(w->b_adiciona);
    EXPECT_EQ(conjunto(listados(*w)), (QSet<qint64>{6101, 6102, 6103, 6104}));
    for (qint64 k : {6102, 6103, 6104})
        EXPECT_FALSE(titulos(*w).contains(k));
    db::MemTable& lista = *w->Q_Instrucao;
    // Each of the three added titles must carry the complement and observation typed once. 6101
    // has its own date and is not counted.
    int comLote = 0;
    for (lista.first(); !lista.eof(); lista.next())
        if (lista.fieldByName(QStringLiteral("COMPLEMENTO")).asString() == QLatin1String("20/05/2030")
            && lista.fieldByName(QStringLiteral("OBSERVACAO")).asString() == QLatin1String("lote"))
            ++comLote;
    EXPECT_EQ(comLote, 3);
    // 200 for 6101 plus 100 for each of the other three.
    EXPECT_EQ(w->lblTotal->caption(), QStringLiteral("500,00"));

    // remove takes exactly the current row back to the title grid
    ASSERT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), qint64(6103)));
    ui::testing::click(w->b_remove);
    EXPECT_EQ(conjunto(listados(*w)), (QSet<qint64>{6101, 6102, 6104}));
    EXPECT_TRUE(titulos(*w).contains(6103));
    EXPECT_EQ(w->lblTotal->caption(), QStringLiteral("400,00"));

    // search and include an exact number: added at once, the dialog asked once
    w->cbCampo->setItemIndex(w->cbCampo->items().indexOf(QStringLiteral("Numero")));
    w->cbOperador->setItemIndex(w->cbOperador->items().indexOf(QStringLiteral("=")));
    w->RadioIdentico->setChecked(true);
    w->Word_Search->setText(QStringLiteral("LOTE-6103"));
    detalhe(QStringLiteral("21/05/2030"));
    ui::testing::click(w->SpeedButton2);
    EXPECT_TRUE(listados(*w).contains(6103));
    EXPECT_EQ(titulos(*w), QList<qint64>()) << "the found title is listed now";
    EXPECT_EQ(gravadas(), QString()) << "nothing is written before the confirmation";
}

TEST_F(InstrucaoTituloTest, ConfirmWritesOneRowPerTitleInOneTransaction)
{
    // This is the title that the seeded trigger refuses on insert, so the failure comes from the
    // server in the middle of the confirmation.
    addTitulo(6199, {{QStringLiteral("numero_titulo"), QStringLiteral("'LOTE-6199'")}});
    ui::FormPtr<Instrucoes> w = abreJanela();
    ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("64"));
    w->DBGrid1->clearSelection();
    w->DBGrid1->selectRow(linhaDe(*w, 6101));
    w->DBGrid1->selectRow(linhaDe(*w, 6199));
    // a negative number is refused in the dialog
    session->modal.once<Detalhe>([&](Detalhe& d) {
        ui::testing::typeAndLeave(d.edtComplemento, QStringLiteral("-5"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não são permitidos valores negativos!"));
        ui::testing::click(d.B_OK);
        EXPECT_FALSE(d.modalEnded());
        ui::testing::typeAndLeave(d.edtComplemento, QStringLiteral("12,50"));
        ui::testing::click(d.B_OK);
    });
    ui::testing::click(w->b_adiciona);
    ASSERT_EQ(listados(*w).size(), 2);

    // the server refuses 6199: nothing of the confirmation stays, the list is kept
    const QString antes = value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_instrucao_titulo"));
    // The flag covers only this click, which must end in exactly one error; it is cleared
    // afterwards.
    session->errorsExpected = true;
    ui::testing::click(w->b_confirmar);
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.first().contains(QStringLiteral("instrução recusada pelo servidor"))) << session->errors.first().toStdString();
    session->errorsExpected = false;
    // 6101 is accepted by the trigger, yet it must not remain either: the titles of one
    // confirmation are written together or not at all. The list and the button stay as they were,
    // so the user can correct and try again.
    EXPECT_EQ(gravadas(), QString());
    EXPECT_EQ(listados(*w).size(), 2);
    EXPECT_TRUE(w->b_confirmar->enabled());

    // without it, a second confirmation writes the other title, with the user's id and the date
    ASSERT_TRUE(w->Q_Instrucao->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), qint64(6199)));
    ui::testing::click(w->b_remove);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Operação confirmada !"));
    ui::testing::click(w->b_confirmar);
    EXPECT_EQ(gravadas(), QStringLiteral("6101:64:12,50:-"));
    // In PostgreSQL "=" binds tighter than IS, so the condition reads (observacao = 'obs') IS NOT
    // TRUE: the row must not hold the text that detalhe would type, which this dialog did not use.
    // The user is stored as the role's oid and not as a name.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.instrucao_titulo WHERE sequencial_titulo_receber = 6101"
                                   " AND data = current_date AND observacao = 'obs' IS NOT TRUE"
                                   " AND usuario = (SELECT oid FROM pg_roles WHERE rolname = session_user)")),
              QStringLiteral("1"));
    // The sequence has moved since the first reading. A rollback does not give sequence numbers
    // back, so the refused confirmation may have used some too.
    EXPECT_NE(antes, value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_instrucao_titulo")));
    // A confirmation that succeeds empties the list, disables both buttons and clears the
    // instruction for the next batch.
    EXPECT_EQ(listados(*w), QList<qint64>());
    EXPECT_FALSE(w->b_confirmar->enabled());
    EXPECT_FALSE(w->b_remove->enabled());
    EXPECT_EQ(w->Edit_Instrucao->text(), QString());
}

TEST_F(InstrucaoTituloTest, TwoStationsInstructTheSameTitleAtOnce)
{
    // station B holds an instruction of 6101 uncommitted while this window confirms one of its own
    db::Connection b(tests::conninfo());
    b.execScript(QStringLiteral("BEGIN"));
    b.exec(QStringLiteral("INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, sequencial_titulo_receber,"
                          " codigo_instrucao_cobranca, complemento) VALUES (nextval('talmo_fin.sq_instrucao_titulo'), 6101, 61, 'B')"));
    ui::FormPtr<Instrucoes> w = abreJanela();
    ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("61"));
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
    // Instruction 61 takes no complement, so the null text leaves the field alone. The row is
    // stored with ".", as the result below shows.
    detalhe(QString());
    ui::testing::click(w->b_adiciona);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Operação confirmada !"));
    ui::testing::click(w->b_confirmar);
    // The commit comes after the confirmation in the same thread, so the window must finish
    // without waiting for station B; a wait on B's open transaction would never end.
    b.execScript(QStringLiteral("COMMIT"));
    // Two different keys show that the stations did not draw the same number. The complements are
    // "." from the window and "B" from the other station.
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT sequencial_instrucao_receber) || '/' || string_agg(complemento, ',' ORDER BY complemento)"
                                   " FROM talmo_fin.instrucao_titulo WHERE sequencial_titulo_receber = 6101")),
              QStringLiteral("2/.,B"));
}

TEST_F(InstrucaoTituloTest, SpeciesChangeWithAndWithoutAccount)
{
    ui::FormPtr<Instrucoes> w = abreJanela();
    ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("63"));
    ASSERT_TRUE(w->Edit_Especie->enabled());

    // a portfolio species: no account panel, a row without account and without dialog
    ui::testing::typeAndLeave(w->Edit_Especie, QStringLiteral("61"));
    EXPECT_EQ(w->lblEspecie->caption(), QStringLiteral("CARTEIRA LOTE"));
    EXPECT_FALSE(w->pnlContaCorrente->visible());
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6102));
    ui::testing::click(w->b_adiciona);
    ASSERT_EQ(listados(*w), QList<qint64>{6102});
    // A species of type CA needs no account, so the field stays null, and the observation is
    // filled with "." because no dialog asked for one.
    EXPECT_TRUE(w->Q_Instrucao->fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).isNull());
    EXPECT_EQ(w->Q_Instrucao->fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("."));

    // a bank species: the panel, its interest and fine, and no row before company and account
    ui::testing::typeAndLeave(w->Edit_Especie, QStringLiteral("62"));
    EXPECT_TRUE(w->pnlContaCorrente->visible());
    EXPECT_TRUE(w->pnlMoraMulta->visible());
    // These are the species' own percentages, 0.5 and 2, not yet applied to a title.
    EXPECT_EQ(w->lblMoraDiaria->caption(), QStringLiteral("0,50"));
    EXPECT_EQ(w->lblMulta->caption(), QStringLiteral("2,00"));
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Informe a Empresa Local!"));
    ui::testing::click(w->b_adiciona);
    ui::testing::typeAndLeave(w->EdtEmpresaLocal, QStringLiteral("1"));
    EXPECT_FALSE(w->lblEmpresaLocal->caption().isEmpty());
    // the local company narrows the title list to its titles
    EXPECT_FALSE(titulos(*w).contains(6104));
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Conta Corrente não Informada!\rPreenchimento obrigatório"));
    ui::testing::click(w->b_adiciona);
    // Account 612-2 is at the right bank, 61, but belongs to company 2, so it is refused for local
    // company 1.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!"));
    ui::testing::typeAndLeave(w->EdtContaCorrente, QStringLiteral("612-2"));
    // None of the refused attempts may leave a row behind: only 6102 is listed.
    EXPECT_EQ(listados(*w), QList<qint64>{6102});
    EXPECT_EQ(session->dialogs.messages().last().left(3), QStringLiteral("Con"));
    ui::testing::typeAndLeave(w->EdtContaCorrente, QStringLiteral("611-1"));
    EXPECT_EQ(w->lblContaCorrente->caption(), QStringLiteral("CONTA LOTE UM"));
    EXPECT_EQ(w->lblBanco->caption(), QStringLiteral("61 - BANCO DO LOTE"));
    EXPECT_EQ(w->lblAgencia->caption(), QStringLiteral("0061 - AGENCIA LOTE"));
    w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
    ui::testing::click(w->b_adiciona);
    ASSERT_EQ(listados(*w).size(), 2);

    // confirm: the species in the complement, the account stored; 6101 (ORIGEM D, another bank) takes the
    // species' interest as it is (METODO_C) and the fine as it is (not METODO_C); 6102 (ORIGEM M) is untouched
    session->dialogs.answer(ui::mrOk, QStringLiteral("Operação confirmada !"));
    ui::testing::click(w->b_confirmar);
    // The complement holds the new species, 62 or 61, and the last part the account, which the
    // portfolio species leaves empty.
    EXPECT_EQ(gravadas(), QStringLiteral("6101:63:62:611,6102:63:61:-"));
    EXPECT_EQ(value(QStringLiteral("SELECT mora_diaria || '/' || multa FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 6101")),
              QStringLiteral("0.5000/2.00"));
    // 6104 took no part in the confirmation, so its interest and fine serve as the expected value
    // for 6102, whatever the fixture's defaults are.
    EXPECT_EQ(value(QStringLiteral("SELECT coalesce(mora_diaria::text, '-') || '/' || coalesce(multa::text, '-')"
                                   " FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 6102")),
              value(QStringLiteral("SELECT coalesce(mora_diaria::text, '-') || '/' || coalesce(multa::text, '-')"
                                   " FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 6104")));
    EXPECT_FALSE(w->pnlContaCorrente->visible());
    EXPECT_EQ(w->Edit_Especie->text(), QString());

    // a bank species without its bank refuses the add
    ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("63"));
    ui::testing::typeAndLeave(w->Edit_Especie, QStringLiteral("63"));
    ui::testing::typeAndLeave(w->EdtEmpresaLocal, QStringLiteral("1"));
    // The title does not matter here, since the species alone causes the refusal, so the first row
    // will do.
    w->DBGrid1->setFocusedRow(0);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Banco não informado na Epécie de Cobrança!"));
    ui::testing::click(w->b_adiciona);
    EXPECT_EQ(listados(*w), QList<qint64>());
}

TEST_F(InstrucaoTituloTest, InterestAndFineOfTheTwoSettingsOnConfirm)
{
    struct Caso {
        const char* mora;
        const char* multa;
        const char* origem;
        const char* esperado; // mora_diaria/multa after the change
    };
    // With a title of 200, METODO_A for interest gives 200 x 0.5% = 1.0000 and METODO_C for the
    // fine gives 200 x 2% = 4.00. With the settings of the first row the percentages 0.5 and 2 are
    // stored as they are. Origin M is not touched and stays NULL.
    const Caso casos[] = {
        {"METODO_C", "METODO_A", "D", "0.5000/2.00"},
        {"METODO_A", "METODO_C", "D", "1.0000/4.00"},
        {"METODO_A", "METODO_C", "M", "-/-"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mora + std::string("/") + c.multa + "/" + c.origem);
        // Interest and fine go back to NULL because the case before may have written them. The
        // bank is NULL too, which counts as different from the species' bank 61.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_mora = '%1', calculo_multa = '%2';"
                            "UPDATE talmo_fin.titulo_receber SET origem = '%3', mora_diaria = NULL, multa = NULL, codigo_banco = NULL"
                            " WHERE sequencial_titulo_receber = 6101")
                 .arg(QLatin1String(c.mora), QLatin1String(c.multa), QLatin1String(c.origem)));
        trocaEspecie6101();
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(mora_diaria::text, '-') || '/' || coalesce(multa::text, '-')"
                                       " FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 6101")),
                  QLatin1String(c.esperado));
    }
    // the same bank as the species: untouched
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET origem = 'D', mora_diaria = NULL, multa = NULL, codigo_banco = 61"
                        " WHERE sequencial_titulo_receber = 6101"));
    trocaEspecie6101();
    EXPECT_EQ(value(QStringLiteral("SELECT coalesce(mora_diaria::text, '-') FROM talmo_fin.titulo_receber"
                                   " WHERE sequencial_titulo_receber = 6101")),
              QStringLiteral("-"));
}

// Return mode: the title query and the return's state come from the wizard, which holds the transaction.
class InstrucaoDevolucaoTest : public InstrucaoTituloTest {
protected:
    void SetUp() override
    {
        InstrucaoTituloTest::SetUp();
        // Sets the return codes of company 1. The first test below relies on two of them: 64 for
        // an integral return with electronic collection and 61 for one without.
        exec(QStringLiteral("UPDATE talmo_fin.parametros SET codigo_instrucao_parcial = 61, codigo_instrucao_integral = 64,"
                            " instrucao_parcial_deposito = 62, instrucao_integral_deposito = 61, classificacao_sem_envio = 62,"
                            " classificacao_com_envio = 61, devolucao_outra_venda_c_envio = 64, devolucao_outra_venda_s_envio = 62"
                            " WHERE codigo_empresa = 1"));
    }

    // Does what the wizard does before it shows the window: sets the mode, hands over the return's
    // state and opens the title query for the returned order. This must be done before show,
    // because the window works on the query it is given and its own search is disabled.
    ui::FormPtr<Instrucoes> abreDevolucao(const finance::DevolucaoEstado& d)
    {
        ui::FormPtr<Instrucoes> w(ui::createForm<Instrucoes>());
        w->devolucao = true;
        w->devolucaoEstado = d;
        w->Q_Titulo->close();
        // Besides the columns of the title grid, the query brings the abatement and the open
        // value, the amounts that complementoDaDevolucao takes along with the title's value.
        w->Q_Titulo->setSql(QStringLiteral(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\", T.CODIGO_EMPRESA \"Codigo Empresa\",\n"
            "       '10' \"Especie\", 'X' \"Favorecido\", T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\",\n"
            "       T.ABATIMENTO, T.NUMERO_TITULO_BANCO, PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO\n"
            "  FROM TALMO_FIN.TITULO_RECEBER T\n"
            "  JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
            " WHERE R.SEQUENCIAL_PEDIDO = :PEDIDO AND T.DATA_BAIXA IS NULL"));
        w->Q_Titulo->paramByName(QStringLiteral("PEDIDO")).setValue(d.sequencialPedidoDevolvido);
        w->Q_Titulo->open();
        w->show();
        return w;
    }
};

TEST_F(InstrucaoDevolucaoTest, PresetsLinksAndTheWithdrawalOfAnIntegralReturn)
{
    // Links both titles to one order, so that the return's query lists the two of them.
    exec(QStringLiteral("UPDATE talmo_fin.relacionamento_titulo_receber SET sequencial_pedido = 6150"
                        " WHERE sequencial_titulo_receber IN (6101, 6103)"));
    // an older instruction of the order stays whatever the answer
    exec(QStringLiteral("INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, sequencial_titulo_receber,"
                        " codigo_instrucao_cobranca, complemento) VALUES (nextval('talmo_fin.sq_instrucao_titulo'), 6103, 64, '1')"));
    // An integral return whose complement is discount 2 plus ICMS ST, 30 + 20 = 50. The discount
    // total is also 50, the figure compared with the instructions on closing.
    finance::DevolucaoEstado d;
    d.tipo = 0;
    d.extensao = 1;
    d.sequencialPedidoDevolvido = 6150;
    d.idDevolucaoPedido = 615;
    db::Decimal::parse(u"30", d.totalDesconto2);
    db::Decimal::parse(u"20", d.totalValorIcmsSt);
    db::Decimal::parse(u"50", d.totalDesconto);
    d.codigoInstrucaoIntegral = 64;

    // the return's transaction, held by the wizard
    conn->execScript(QStringLiteral("BEGIN"));
    {
        // The inner block destroys the window before the transaction is rolled back.
        ui::FormPtr<Instrucoes> w = abreDevolucao(d);
        EXPECT_FALSE(w->B_Pesquisa->enabled());
        EXPECT_EQ(conjunto(titulos(*w)), (QSet<qint64>{6101, 6103}));
        // an instruction that changes species is not preset: the species exit presets the integral code by
        // the species' electronic collection
        ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("63"));
        // Species 62 has electronic collection, so the integral code 64 replaces the 63 just
        // typed. Species 61 has none and gives 61, a code this test sets only in the parameters of
        // SetUp and not in d.
        ui::testing::typeAndLeave(w->Edit_Especie, QStringLiteral("62"));
        EXPECT_EQ(w->Edit_Instrucao->text(), QStringLiteral("64"));
        EXPECT_EQ(w->lblInstrucao->caption(), QStringLiteral("ABATIMENTO LOTE"));
        ui::testing::typeAndLeave(w->Edit_Especie, QStringLiteral("61"));
        EXPECT_EQ(w->Edit_Instrucao->text(), QStringLiteral("61"));
        ui::testing::typeAndLeave(w->Edit_Instrucao, QStringLiteral("64"));
        // the complement is preset from the return: the discount and ICMS ST, 50,00
        w->DBGrid1->setFocusedRow(linhaDe(*w, 6101));
        // The preset is read from the list's current row while the dialog is open, before OK. The
        // open value of 6101 is above 50, so the amount is not cut.
        session->modal.once<Detalhe>([&](Detalhe& dlg) {
            EXPECT_EQ(w->Q_Instrucao->fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QStringLiteral("50,00"));
            ui::testing::click(dlg.B_OK);
        });
        ui::testing::click(w->b_adiciona);
        EXPECT_EQ(listados(*w), QList<qint64>{6101});
        // remove in return mode takes the removed row only
        w->DBGrid1->setFocusedRow(linhaDe(*w, 6103));
        session->modal.once<Detalhe>([&](Detalhe& dlg) {
            ui::testing::typeAndLeave(dlg.edtComplemento, QStringLiteral("5"));
            ui::testing::click(dlg.B_OK);
        });
        ui::testing::click(w->b_adiciona);
        ASSERT_EQ(listados(*w).size(), 2);
        // 6103 is removed again, so the confirmation covers 6101 alone and the only instruction
        // left on 6103 is the older one.
        ASSERT_TRUE(w->Q_Instrucao->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), qint64(6103)));
        ui::testing::click(w->b_remove);
        EXPECT_EQ(listados(*w), QList<qint64>{6101});

        session->dialogs.answer(ui::mrOk, QStringLiteral("Operação confirmada !"));
        ui::testing::click(w->b_confirmar);
        EXPECT_EQ(titulos(*w), QList<qint64>{6103}) << "the confirmed title leaves the list";
        // value reads outside the transaction and finds nothing, whereas conn, which holds it,
        // finds the row and its link to return 615 just below.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.instrucao_titulo WHERE sequencial_titulo_receber = 6101")),
                  QStringLiteral("0")) << "not committed: the wizard's transaction";
        const db::Result link = conn->exec(QStringLiteral(
            "SELECT count(*) FROM talmo_ven.devolucao_pedido_instrucao l JOIN talmo_fin.instrucao_titulo i"
            " ON i.sequencial_instrucao_receber = l.sequencial_instrucao_receber"
            " WHERE l.id_devolucao_pedido = 615 AND i.sequencial_titulo_receber = 6101 AND i.complemento = '50,00'"));
        EXPECT_EQ(link.value(0, 0).toInt(), 1);

        // closing: 50 + the older 1 differ from the total 50; "No" withdraws this return's instructions only
        session->dialogs.answer(ui::mrNo, QStringLiteral("Valor da Instrução (R$ 51,00) não confere com o Valor Total da Devolução (R$ 50,00). Deseja Continuar!"));
        w->close();
        EXPECT_TRUE(w->visible()) << "No keeps the window open";
        EXPECT_EQ(conn->exec(QStringLiteral("SELECT string_agg(sequencial_titulo_receber || ':' || complemento, ',')"
                                            " FROM talmo_fin.instrucao_titulo WHERE sequencial_titulo_receber IN (6101, 6103)"))
                      .value(0, 0)
                      .toString(),
                  QStringLiteral("6103:1"));
        // 6101 had left the grid when it was confirmed. With its instruction withdrawn it can be
        // chosen again.
        EXPECT_EQ(titulos(*w).size(), 2) << "the withdrawn title is listed again";
        // matching totals close without a question
        d.totalDesconto = db::Decimal(1);
        w->devolucaoEstado = d;
        w->close();
        EXPECT_FALSE(w->visible());
    }
    // Undoes what the window wrote inside the return. The links to order 6150 and the older
    // instruction were committed before it and are not undone here.
    conn->execScript(QStringLiteral("ROLLBACK"));
}

} // namespace
