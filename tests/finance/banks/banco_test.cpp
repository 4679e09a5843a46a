// The bank register through its windows, offscreen: a new bank's defaults and stored values, the identity lock,
// statement histories, financial products, bar-code types with their slices and copy, and the cheque positions.
#include "finance/banks/tf_banco.h"
#include "finance/banks/tf_banco_detalhe.h"
#include "finance/banks/tf_banco_detalhe_extrato_bancario.h"
#include "finance/banks/tf_config_boleto.h"
#include "finance/banks/tf_copia_config_boleto.h"
#include "finance/banks/tf_detalhe_banco_cheque.h"
#include "finance/banks/tf_tipocodbar.h"
#include "finance/banks/tipo_codbar.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/mem_table.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/support/lock_wait.h"
#include <QDir>
#include <QScopeGuard>
#include <thread>

namespace {

using finance::TF_Banco;
using finance::TF_Banco_Detalhe;

// Drives the bank register and its dialogs the way a user would and then checks the database rows.
// A test first queues a handler for the window it expects, then clicks the button that opens it;
// the handler runs while that window is open, and nested windows queue theirs from inside the
// outer handler. altera() wraps this for an existing bank, and noDetalhe() followed by a click on
// B_Novo does it for a new one. The tests share the seeded rows numbered 99xx, the register held
// in w and the scripted answers in session. A handler or answer queued after the click would come
// too late.
class BancoTest : public TitulosTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the rows below live entirely
        // within it.
        TitulosTest::SetUp();
        // Type 9901 is the default of bank 9901 and has two slices of tipo 0 (orders 1 and 2) and
        // one of tipo 1 (order 7); type 9902 has none. Several tests count on exactly this. The
        // movement kinds, histories and products are not removed in TearDown, so ON CONFLICT DO
        // NOTHING lets the next test find them already there.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco, home_page) VALUES
  (9901, 'BANCO TESTE UM', 'www.um.com.br'), (9902, 'BANCO TESTE DOIS', NULL), (9903, 'BANCO TESTE TRES', NULL);
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia) VALUES (99011, 9901, '1'), (99021, 9902, '2');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
                                      numero_conta) VALUES (99011, 1, 9901, 99011, '9901-1'), (99021, 1, 9902, 99021, '9902-1');
INSERT INTO talmo_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES
  (9901, 'CREDITO TESTE', 'C'), (9902, 'DEBITO TESTE', 'D') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento) VALUES
  (9901, 'DEPOSITO TESTE', 9901), (9902, 'TARIFA TESTE', 9902) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.produto_financeiro (id_produto_financeiro, descricao) VALUES
  (9901, 'PRODUTO TESTE A'), (9902, 'PRODUTO TESTE B'), (9903, 'PRODUTO TESTE C') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.banco_produto_financeiro (id_banco_produto_financeiro, id_produto_financeiro, codigo_banco)
VALUES (9901, 9901, 9901);
INSERT INTO talmo_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao, codigo_barra_padrao) VALUES
  (9901, 9901, 'PADRAO UM', 1), (9902, 9901, 'OUTRO UM', 0);
INSERT INTO talmo_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, ordem, descricao, nome_campo, posicao,
                                     tamanho, tipo) VALUES
  (990101, 9901, 1, 'Banco', 'CODIGO_BANCO', 1, 3, 0), (990102, 9901, 2, 'Valor', 'VALOR_DOCUMENTO', 10, 10, 0),
  (990103, 9901, 7, 'Valor', 'VALOR_DOCUMENTO', 38, 10, 1);
)SQL"));
    }
    void TearDown() override
    {
        // The windows go before the rows they show are deleted, and the global pointer is cleared
        // because it referred to the register just destroyed.
        w.reset();
        finance::F_Banco = nullptr;
        // Rows go from the most dependent to the bank itself. Slices are found through their type,
        // as their own codigo_banco may be null, so they must go while the types still exist.
        // Homologations carry no bank code here and are found by their own id, hence test ids of
        // 9900 and above.
        exec(QStringLiteral(R"SQL(
DELETE FROM talmo_fin.config_boleto WHERE id_tipo_codbar IN (SELECT id_tipo_codbar FROM talmo_fin.tipo_codbar WHERE codigo_banco >= 9900);
DELETE FROM talmo_fin.tipo_codbar WHERE codigo_banco >= 9900;
DELETE FROM talmo_fin.banco_produto_financeiro WHERE codigo_banco >= 9900;
DELETE FROM talmo_fin.historico_conciliacao_extrato WHERE codigo_banco >= 9900;
DELETE FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto >= 9900;
DELETE FROM talmo_fin.conta_corrente WHERE codigo_banco >= 9900;
DELETE FROM talmo_fin.agencia WHERE codigo_banco >= 9900;
DELETE FROM talmo_fin.banco WHERE codigo_banco >= 9900;
)SQL"));
        TitulosTest::TearDown();
    }

    // The register as "Cadastrar Bancos" makes it (the shared instance), shown offscreen.
    TF_Banco& registro()
    {
        // w owns the window; F_Banco is just a second pointer to it and must not outlive it.
        w = ui::FormPtr<TF_Banco>(ui::createForm<TF_Banco>());
        finance::F_Banco = w.get();
        w->show();
        return *w;
    }
    TF_Banco_Detalhe& detalhe() { return *w->F_Banco_Detalhe; }
    void noDetalhe(const std::function<void(TF_Banco_Detalhe&)>& handler)
    {
        // The handler is used for one opening. The cast is to a reference, so a window of another
        // class throws std::bad_cast instead of handing the test a null pointer.
        session->modal.once(QStringLiteral("TF_Banco_Detalhe"), [handler](ui::Form& f) { handler(dynamic_cast<TF_Banco_Detalhe&>(f)); });
    }
    // The key is usually the class name, but the two cheque dialogs share one class and are told
    // apart by keys such as F_Detalhe_Banco_Cheque_Nominal, so the caller passes the string and
    // does its own cast.
    void naJanela(const QString& classe, const std::function<void(ui::Form&)>& handler) { session->modal.once(classe, handler); }
    // The bank of that code opened for a change.
    void altera(int codigo, const std::function<void(TF_Banco_Detalhe&)>& handler)
    {
        // An open register is used again, so a test may call this repeatedly or after registro();
        // otherwise one is opened here, which means SQL run before the first call is already in
        // the rows it loads.
        TF_Banco& r = w ? *w : registro();
        // A failed ASSERT returns from this helper alone, before a handler is queued; the test
        // body goes on after the call.
        ASSERT_TRUE(r.Q_Banco->locate(QStringLiteral("CODIGO_BANCO"), codigo));
        noDetalhe(handler);
        // The call comes back once the detail window has closed, so the caller may read the stored
        // row straight after altera(). The pending count of 0 proves that the window did open and
        // the handler ran.
        r.B_AlteraClick();
        EXPECT_EQ(session->modal.pending(), 0);
    }
    // Takes the common base class, so the same helper saves the bank, a statement history, a
    // bar-code type or a slice.
    static void grava(frame::TF_DetailGrid2& e) { ui::testing::click(e.B_Grava); }

    // Empty until registro() runs, which is what altera() tests to decide whether to open the
    // register.
    ui::FormPtr<TF_Banco> w;
};

// ---- the bank row

TEST_F(BancoTest, ANewBankShowsItsDefaultsAndStoresThemWithTheTypedCodeAndName)
{
    registro();
    noDetalhe([&](TF_Banco_Detalhe& e) {
        EXPECT_EQ(e.cbLeiaute->text(), QStringLiteral("CNAB 240"));
        EXPECT_TRUE(e.edtIspb->text().isEmpty());
        EXPECT_EQ(e.edtNumeroInicial->text(), QStringLiteral("1"));
        // The register's query is the dataset the detail window edits, so defaults without a
        // control of their own can be read from it while the window is open.
        db::Query& b = *w->Q_Banco;
        EXPECT_EQ(b.fieldByName(QStringLiteral("DESCRICAO_VENCIMENTO")).asString(), QStringLiteral("BOM PARA "));
        EXPECT_EQ(b.fieldByName(QStringLiteral("ANO_QUANTIDADE_CASAS")).asInteger(), 4);
        // The line and column of the due date start as null while other positions start as 0; the
        // two are kept apart here and again in the stored row.
        EXPECT_TRUE(b.fieldByName(QStringLiteral("LINHA_VENCIMENTO")).isNull());
        EXPECT_TRUE(b.fieldByName(QStringLiteral("COLUNA_VENCIMENTO")).isNull());
        EXPECT_EQ(b.fieldByName(QStringLiteral("COLUNA_ANO_CHEQUE3")).value(), QVariant(0));
        EXPECT_FALSE(e.edtCodigo->readOnly()) << "a new bank is never locked";
        // Only the code and the name are typed; the other values in the final check must come from
        // the defaults.
        ui::testing::typeAndLeave(e.edtCodigo, QStringLiteral("9909"));
        ui::testing::typeAndLeave(e.edtNome, QStringLiteral("BANCO NOVO"));
        grava(e);
    });
    ui::testing::click(w->B_Novo);
    EXPECT_EQ(session->modal.pending(), 0);
    // concat_ws skips nulls, so coalesce writes 'nulo' to keep the missing line visible in its
    // place. The brackets make the trailing blank of 'BOM PARA ' part of the comparison. The typed
    // name is expected in both nome_banco and nome.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', nome_banco, nome, leiaute_pagfor, numero_inicial_remessa_pagfor, "
                                   "'[' || descricao_vencimento || ']', ano_quantidade_casas, coalesce(linha_vencimento::text, 'nulo'), "
                                   "linha_valor, coluna_data_cheque2, tipo_numeracao_boleto, numero_documento_boleto, "
                                   "banco_correspondente) FROM talmo_fin.banco WHERE codigo_banco = 9909")),
              QStringLiteral("BANCO NOVO|BANCO NOVO|CNAB 240|1|[BOM PARA ]|4|nulo|0|0|B|T|0"));
}

TEST_F(BancoTest, ARemittanceStartBelowOneOrEmptyIsStoredAsOne)
{
    // 0, -3 and an empty field must all be stored as 1, while 7 must come through untouched, which
    // shows that the rule replaces low values and does not simply write 1. The passes open the
    // same bank again, one after the other.
    for (const QString& digitado : {QStringLiteral("0"), QStringLiteral("-3"), QString(), QStringLiteral("7")}) {
        SCOPED_TRACE(digitado.toStdString());
        altera(9902, [&](TF_Banco_Detalhe& e) {
            ui::testing::selectPage(e.tsPagamento);
            ui::testing::typeAndLeave(e.edtNumeroInicial, digitado);
            grava(e);
        });
        EXPECT_EQ(value(QStringLiteral("SELECT numero_inicial_remessa_pagfor FROM talmo_fin.banco WHERE codigo_banco = 9902")),
                  digitado == QLatin1String("7") ? QStringLiteral("7") : QStringLiteral("1"));
    }
}

TEST_F(BancoTest, TheIspbTakesDigitsOnlyAndAtMostEight)
{
    altera(9902, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsPagamento);
        // The text is checked before the field is left, so the limits must act on the keystrokes:
        // the letter is dropped, 1 to 8 fill the eight places, and the 9 and 0 that follow are
        // refused. leave() then ends the edit before the save.
        ui::testing::typeText(e.edtIspb, QStringLiteral("12a34567890"));
        EXPECT_EQ(e.edtIspb->text(), QStringLiteral("12345678"));
        ui::testing::leave();
        grava(e);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_ispb FROM talmo_fin.banco WHERE codigo_banco = 9902")), QStringLiteral("12345678"));
}

TEST_F(BancoTest, TheRemittanceFoldersAreTypedInLowerCaseAndColumnsWithoutControlAreWrittenBackAsLoaded)
{
    // These columns are set by SQL before the register opens, so that they are part of the loaded
    // row. A save that wrote blanks or defaults for columns it has no control for would lose them.
    exec(QStringLiteral("UPDATE talmo_fin.banco SET taxa = 1.2345, endereco = 'RUA A', procedure_imprime_boleto = 'P_X', "
                        "sequencial_conta_cobranca = 77 WHERE codigo_banco = 9902"));
    altera(9902, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsPagamento);
        ui::testing::typeAndLeave(e.edtRemessa, QStringLiteral("Remessa/PAG"));
        ui::testing::pickEntry(e.cbLeiaute, QStringLiteral("CNAB 400"));
        grava(e);
    });
    // A column that came back null would vanish from the concat_ws text and fail the comparison.
    // The rate 1.2345 also shows that four decimals survive the round trip.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', remessa_pagamento_eletronico, leiaute_pagfor, taxa, endereco, "
                                   "procedure_imprime_boleto, sequencial_conta_cobranca) FROM talmo_fin.banco WHERE codigo_banco = 9902")),
              QStringLiteral("remessa/pag|CNAB 400|1.2345|RUA A|P_X|77"));
}

TEST_F(BancoTest, LeavingTheCodeFillsNameAndPageOfThatBankAndANewRowRefusesACodeThatExists)
{
    registro();
    noDetalhe([&](TF_Banco_Detalhe& e) {
        // The answer is queued before the typing because the message comes up as the code field is
        // left, while typeAndLeave is still running.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Banco já cadastrado."));
        ui::testing::typeAndLeave(e.edtCodigo, QStringLiteral("9901"));
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The refused code must not bring in the other bank's name on the new row.
        EXPECT_TRUE(w->Q_Banco->fieldByName(QStringLiteral("NOME")).isNull());
        // The insert is cancelled before the window closes, so nothing typed here reaches the
        // table.
        e.MainTable->cancel();
        e.close();
    });
    ui::testing::click(w->B_Novo);
    // On an existing row the same code is not refused: leaving the field copies name and page from
    // bank 9901 into the row of 9902. The change is cancelled at the end, so it stays in the
    // dataset.
    altera(9902, [&](TF_Banco_Detalhe& e) {
        ui::testing::typeAndLeave(e.edtCodigo, QStringLiteral("9901"));
        EXPECT_EQ(w->Q_Banco->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("BANCO TESTE UM"));
        EXPECT_EQ(w->Q_Banco->fieldByName(QStringLiteral("HOME_PAGE")).asString(), QStringLiteral("www.um.com.br"));
        // No bank has code 9988, so the name filled in a moment ago must be emptied again and not
        // left over from the previous code.
        ui::testing::typeAndLeave(e.edtCodigo, QStringLiteral("9988"));
        EXPECT_TRUE(w->Q_Banco->fieldByName(QStringLiteral("NOME")).isNull());
        e.MainTable->cancel();
        e.close();
    });
}

TEST_F(BancoTest, ABankWithAnAccountUnderSlipHomologationKeepsItsIdentity)
{
    // One step of the lock test: SQL to run first (empty for none), the bank to open and whether
    // its identity must be locked.
    struct Caso {
        const char* nome;
        const char* sql;
        int banco;
        bool travado;
    };
    // The steps build on one another and must keep this order, as their rows are not undone in
    // between. The last one runs no SQL: bank 9902 is locked because the step before it put
    // homologation 9902 on account 99021, which belongs to that bank.
    const Caso casos[] = {
        {"none", "", 9901, false},
        {"direct account", "INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, "
                           "id_especie_cobranca) VALUES (9901, 99011, 1)", 9901, true},
        {"correspondent account", "UPDATE talmo_fin.conta_corrente SET seq_conta_correspondente = 99011 WHERE "
                                  "sequencial_conta_corrente = 99021; INSERT INTO talmo_fin.homologacao_boleto "
                                  "(id_homologacao_boleto, sequencial_conta_corrente, id_especie_cobranca) VALUES (9902, 99021, 1)",
         9901, true},
        {"the account's own correspondent does not lock the other bank", "", 9902, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql)
            exec(QString::fromUtf8(c.sql));
        // The rule is asked directly first and then through the window, so a failure shows whether
        // the query or the controls are at fault.
        EXPECT_EQ(finance::BancoPossuiHomologacaoBoleto(c.banco), c.travado);
        altera(c.banco, [&](TF_Banco_Detalhe& e) {
            // A lock covers code, name and the correspondent flag; the home page stays open to
            // changes either way.
            EXPECT_EQ(e.edtCodigo->readOnly(), c.travado);
            EXPECT_EQ(e.edtNome->readOnly(), c.travado);
            EXPECT_EQ(e.ckbCorrespondente->enabled(), !c.travado);
            EXPECT_FALSE(e.edtHomePage->readOnly());
            e.MainTable->cancel();
            e.close();
        });
    }
    // a new bank is never locked, also after a locked one
    noDetalhe([&](TF_Banco_Detalhe& e) {
        EXPECT_FALSE(e.edtCodigo->readOnly());
        EXPECT_TRUE(e.ckbCorrespondente->enabled());
        e.MainTable->cancel();
        e.close();
    });
    ui::testing::click(w->B_Novo);
}

// ---- statement histories

TEST_F(BancoTest, AStatementHistoryNeedsItsTextAndHistoriesOfTheRightKind)
{
    altera(9902, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsExtrato);
        // Queued from inside the bank window's handler, since the history editor opens on top of
        // it with the click on btnAdicionaHistorico further down.
        naJanela(QStringLiteral("TF_Banco_Detalhe_Extrato_Bancario"), [&](ui::Form& f) {
            auto& h = dynamic_cast<finance::TF_Banco_Detalhe_Extrato_Bancario&>(f);
            // The editor works on the bank window's own history query, which is already in insert
            // with its defaults and the bank's code filled in.
            db::Query& q = *e.Q_Historico;
            EXPECT_EQ(q.fieldByName(QStringLiteral("ATUALIZA_EXTRATO")).asInteger(), 1);
            EXPECT_EQ(q.fieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).asInteger(), 0);
            EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_BANCO")).asInteger(), 9902);
            // unknown code, and each code on the other side
            struct Caso {
                ui::DBEdit* edit;
                const char* codigo;
                const char* mensagem;
            };
            // History 9901 is seeded with a kind of type 'C' and 9902 with one of type 'D', so
            // each is refused in the opposite field. Code 9999 stands for one that does not exist.
            const Caso casos[] = {{h.edtHistoricoCredito, "9999", "Histórico Bancário Inexistente."},
                                  {h.edtHistoricoCredito, "9902", "Histórico Bancário não é do tipo 'Crédito'."},
                                  {h.edtHistoricoDebito, "9901", "Histórico Bancário não é do tipo 'Débito'."}};
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.codigo);
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
                ui::testing::typeAndLeave(c.edit, QLatin1String(c.codigo));
                EXPECT_EQ(session->dialogs.pending(), 0);
                // Both descriptions must stay empty after a refusal, not just the one beside the
                // field that was typed in.
                EXPECT_TRUE(q.fieldByName(QStringLiteral("DESC_HIST_CRE")).isNull());
                EXPECT_TRUE(q.fieldByName(QStringLiteral("DESC_HIST_DEB")).isNull());
                // The refused code is taken out through the dataset, so that the next case, and
                // the valid entries after the loop, start with empty code fields.
                q.fieldByName(c.edit == h.edtHistoricoCredito ? QStringLiteral("CODIGO_HISTORICO_BANCARIO")
                                                              : QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"))
                    .clear();
            }
            ui::testing::typeAndLeave(h.edtHistoricoCredito, QStringLiteral("9901"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESC_HIST_CRE")).asString(), QStringLiteral("DEPOSITO TESTE"));
            ui::testing::typeAndLeave(h.edtHistoricoDebito, QStringLiteral("9902"));
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESC_HIST_DEB")).asString(), QStringLiteral("TARIFA TESTE"));
            // no text: refused, the row stays in insert with what was typed
            session->dialogs.answer(ui::mrOk, QStringLiteral("Campo descrição precisa ser preenchido."));
            // The refused save must leave the editor open in insert and the table without a row,
            // so that the second save can complete the same record once the text is there.
            grava(h);
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.historico_conciliacao_extrato WHERE codigo_banco = 9902")),
                      QStringLiteral("0"));
            // Typed in lower case on purpose; the stored text is expected as TAR DOC.
            ui::testing::typeAndLeave(h.edtDescricao, QStringLiteral("tar doc"));
            grava(h);
        });
        ui::testing::click(e.btnAdicionaHistorico);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit) << "the bank row stays in edit";
        e.MainTable->cancel();
        e.close();
    });
    // The bank's edit was cancelled, yet the history is there: it is stored by its own save and
    // does not depend on the bank row being saved.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', historico_correspondente, codigo_historico_bancario, "
                                   "codigo_historico_bancario_deb, atualiza_extrato, forma_busca_hist_bancario) "
                                   "FROM talmo_fin.historico_conciliacao_extrato WHERE codigo_banco = 9902")),
              QStringLiteral("TAR DOC|9901|9902|1|0"));
}

// ---- financial products

TEST_F(BancoTest, AProductIsOfferedOnlyWhenNotLinkedAndAddAndDeleteReachTheDatabaseAtOnce)
{
    altera(9901, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsProdutos);
        // Collects the offered ids from 9900 up, so products that the database holds besides the
        // seeded ones do not disturb the comparison.
        QList<qint64> oferecidos;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                if (s.Query->field(0).asInteger() >= 9900)
                    oferecidos << s.Query->field(0).asInteger();
            // The loop above ran to the end of the query, so the wanted product has to be made
            // current before OK takes it.
            ASSERT_TRUE(s.Query->locate(s.Query->field(0).fieldName(), 9903));
            s.B_OKClick();
        });
        ui::testing::click(e.btnAdicionaProduto);
        EXPECT_EQ(session->modal.pending(), 0);
        // Product 9901 is already linked to this bank by the seed and must therefore be missing
        // from the offer.
        EXPECT_EQ(oferecidos, QList<qint64>({9902, 9903}));
        // Read while the bank is still in edit: the link is in the table before any save of the
        // bank row.
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(id_produto_financeiro::text, ',' ORDER BY 1) "
                                       "FROM talmo_fin.banco_produto_financeiro WHERE codigo_banco = 9901")),
                  QStringLiteral("9901,9903"));
        EXPECT_EQ(e.gridProdutos->rowValue(1, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("PRODUTO TESTE C"));
        // Deleting acts on the current row, so the product is picked explicitly and not left to
        // wherever the add put the cursor.
        ASSERT_TRUE(e.Q_Produto->locate(QStringLiteral("ID_PRODUTO_FINANCEIRO"), 9901));
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir o registro ?"));
        ui::testing::click(e.btnExcluiProduto);
        // Answering No keeps both links; the same click answered Yes then removes product 9901
        // alone.
        EXPECT_EQ(e.Q_Produto->recordCount(), 2);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir o registro ?"));
        ui::testing::click(e.btnExcluiProduto);
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(id_produto_financeiro::text, ',' ORDER BY 1) "
                                       "FROM talmo_fin.banco_produto_financeiro WHERE codigo_banco = 9901")),
                  QStringLiteral("9903"));
        e.MainTable->cancel();
        e.close();
    });
}

// ---- bar-code types

TEST_F(BancoTest, OnlyOneDefaultTypePerBankAndTheDefaultMayBeSavedAgain)
{
    EXPECT_EQ(finance::TipoCodBarPadraoBanco(9901), 9901);
    // The second argument is the type to leave out of the search. Without 9902 the default 9901 is
    // still found, so the answer is true; without 9901 no other default remains, so it is false.
    // That exclusion is what lets the default type be saved again.
    EXPECT_TRUE(finance::ExisteOutroTipoCodBarPadrao(9901, 9902));
    EXPECT_FALSE(finance::ExisteOutroTipoCodBarPadrao(9901, 9901));
    altera(9901, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsTipos);
        // Row 0 is the default type and is selected as the page opens, which gives white text; the
        // ordinary type in row 1 has no colour of its own set.
        EXPECT_EQ(e.gridTipos->cellStyle(0, e.gridTipos->column(0)).textColor.name(), QStringLiteral("#ffffff"))
            << "the default row, selected";
        EXPECT_EQ(e.gridTipos->cellStyle(1, e.gridTipos->column(0)).textColor.isValid(), false);
        ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9902));
        naJanela(QStringLiteral("TF_TipoCodBar"), [&](ui::Form& f) {
            auto& t = dynamic_cast<finance::TF_TipoCodBar&>(f);
            // Type 9902 starts with the flag at 0, so one click sets it. The value is asserted
            // before saving, as the refusal below would mean nothing if the flag had not reached
            // the row.
            ui::testing::click(t.ckbPadrao);
            ASSERT_EQ(e.Q_TipoCodBar->fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).asInteger(), 1);
            session->dialogs.answer(ui::mrOk, QStringLiteral("Já existe um Tipo de Codigo de Barras Padrão para este Banco."));
            grava(t);
            ASSERT_EQ(session->dialogs.pending(), 0);
            EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral(".:: Informação ::."));
            EXPECT_TRUE(t.isVisible()) << "the refused post keeps the editor open";
            t.MainTable->cancel();
            t.close();
        });
        ui::testing::click(e.btnModificaTipo);
        // Now the default type itself: it saves with its flag still set, because no other type of
        // the bank has one.
        ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9901));
        naJanela(QStringLiteral("TF_TipoCodBar"), [&](ui::Form& f) {
            auto& t = dynamic_cast<finance::TF_TipoCodBar&>(f);
            EXPECT_EQ(t.Q_ConfigBoleto->recordCount(), 3);
            // Row 2 is the seeded slice with tipo 1, which the grid shows in words.
            EXPECT_EQ(t.gridCampos->rowValue(2, QStringLiteral("DESCRICAO_TIPO")).toString(), QStringLiteral("Linha Digitável"));
            ui::testing::typeAndLeave(t.edtDescricao, QStringLiteral("PADRAO RENOMEADO"));
            grava(t);
        });
        ui::testing::click(e.btnModificaTipo);
        EXPECT_EQ(session->modal.pending(), 0);
        e.MainTable->cancel();
        e.close();
    });
    // Name and flag are joined into one text, so the trailing 1 is the default flag that must
    // survive the renaming.
    EXPECT_EQ(value(QStringLiteral("SELECT descricao || codigo_barra_padrao FROM talmo_fin.tipo_codbar WHERE id_tipo_codbar = 9901")),
              QStringLiteral("PADRAO RENOMEADO1"));
    EXPECT_EQ(value(QStringLiteral("SELECT codigo_barra_padrao FROM talmo_fin.tipo_codbar WHERE id_tipo_codbar = 9902")),
              QStringLiteral("0"));
}

TEST_F(BancoTest, TwoStationsFlaggingADefaultTypeForOneBankLeaveOneDefault)
{
    // Two separate connections play the two stations. The first keeps its insert uncommitted, so
    // the second, flagging another type for the same bank, has to wait in the unique index for the
    // outcome.
    db::Connection a(tests::conninfo()), b(tests::conninfo());
    a.exec(QStringLiteral("BEGIN"));
    a.exec(QStringLiteral("INSERT INTO talmo_fin.tipo_codbar VALUES (9911, 9902, 'A', 1)"));
    QString erro;
    // The second insert blocks until the first transaction ends, so it needs its own thread. The
    // exception is caught inside it, because one that leaves a thread function ends the whole
    // program.
    std::thread outra([&] {
        try {
            b.exec(QStringLiteral("INSERT INTO talmo_fin.tipo_codbar VALUES (9912, 9902, 'B', 1)"));
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    // Commits only after the other session is seen waiting. Without this the commit could come
    // first and the test would pass without the two inserts ever overlapping.
    tests::esperaUmaSessaoBloqueada(tests::conninfo());
    a.exec(QStringLiteral("COMMIT"));
    // The join comes before erro is read, as the other thread writes it.
    outra.join();
    EXPECT_TRUE(erro.contains(QStringLiteral("ux_tipo_codbar_padrao"))) << erro.toStdString();
    EXPECT_EQ(finance::TipoCodBarPadraoBanco(9902), 9911);
}

TEST_F(BancoTest, DeletingATypeWithSlicesAsksOnceAndNoKeepsTypeAndSlices)
{
    altera(9901, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsTipos);
        ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9901));
        // This text and the one used for Yes further down are two parts of the same question; the
        // test matches a different part on each click.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Existem registros de campos para esse tipo de CodBar."));
        ui::testing::click(e.btnExcluiTipo);
        EXPECT_EQ(session->dialogs.pending(), 0);
        // No must keep everything: the three slices and both types of the bank.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.config_boleto WHERE id_tipo_codbar = 9901")), QStringLiteral("3"));
        EXPECT_EQ(e.Q_TipoCodBar->recordCount(), 2);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir eles para poder continuar?"));
        ui::testing::click(e.btnExcluiTipo);
        // Two clicks have been made, so two dialogs in total means that slices and type go with a
        // single question.
        EXPECT_EQ(session->dialogs.shown().size(), 2u) << "one question each time";
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.config_boleto WHERE id_tipo_codbar = 9901")), QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.tipo_codbar WHERE id_tipo_codbar = 9901")), QStringLiteral("0"));
        EXPECT_EQ(e.Q_TipoCodBar->recordCount(), 1);
        // a type without slices: the base question alone
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        ui::testing::click(e.btnExcluiTipo);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.tipo_codbar WHERE codigo_banco = 9901")), QStringLiteral("0"));
        // The last type is gone by now, so the button has nothing to delete and answers with a
        // message in place of a question. The bank row stays in edit throughout.
        session->dialogs.answer(ui::mrOk, QStringLiteral("para ser excluído!"));
        ui::testing::click(e.btnExcluiTipo);
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        e.MainTable->cancel();
        e.close();
    });
}

TEST_F(BancoTest, ANewSliceTakesTheNextBarCodeOrderAndOnlyColumnsOfTheLine)
{
    EXPECT_EQ(finance::ProximaOrdemConfigBoleto(9902), 1);
    // The next order is counted over slices of tipo 0: orders 1 and 2 give 3. A type without
    // slices starts at 1.
    EXPECT_EQ(finance::ProximaOrdemConfigBoleto(9901), 3) << "the typed-line slice of order 7 does not count";
    struct Nome {
        const char* nome;
        bool valido;
    };
    // Upper or lower case makes no difference. An unknown name, an empty one and the two
    // identifier columns are refused.
    for (const Nome& n : {Nome{"nosso_numero", true}, Nome{"Valor_Documento", true}, Nome{"XYZ", false},
                          Nome{"ID_TITULO_PAGAR_MODALIDADE", false}, Nome{"sequencial_titulo_pagar", false}, Nome{"", false}}) {
        SCOPED_TRACE(n.nome);
        EXPECT_EQ(finance::NomeCampoConfigBoletoValido(QString::fromUtf8(n.nome)), n.valido);
    }
    const QStringList campos = finance::CamposConfigBoleto();
    EXPECT_TRUE(campos.contains(QStringLiteral("NOSSO_NUMERO")));
    EXPECT_FALSE(campos.contains(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")));

    altera(9901, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsTipos);
        ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9901));
        naJanela(QStringLiteral("TF_TipoCodBar"), [&](ui::Form& f) {
            auto& t = dynamic_cast<finance::TF_TipoCodBar&>(f);
            // Third level of windows: bank, type, slice. The handler is queued here because
            // btnAdiciona of the type window opens the slice editor.
            naJanela(QStringLiteral("TF_Config_Boleto"), [&](ui::Form& g) {
                auto& c = dynamic_cast<finance::TF_Config_Boleto&>(g);
                db::Query& q = *t.Q_ConfigBoleto;
                EXPECT_EQ(q.fieldByName(QStringLiteral("ORDEM")).asInteger(), 3);
                EXPECT_EQ(q.fieldByName(QStringLiteral("TIPO")).asInteger(), 0);
                session->dialogs.answer(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"));
                ui::testing::typeAndLeave(c.edtCampo, QStringLiteral("id_titulo_pagar_modalidade"));
                EXPECT_EQ(session->dialogs.pending(), 0);
                ui::testing::typeAndLeave(c.edtCampo, QStringLiteral("nosso_numero"));
                // The description was left empty and is filled from the column name, in upper
                // case, although the name was typed in lower case.
                EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("NOSSO_NUMERO"));
                ui::testing::typeAndLeave(c.edtPosicao, QStringLiteral("26"));
                ui::testing::typeAndLeave(c.edtTamanho, QStringLiteral("8"));
                grava(c);
            });
            ui::testing::click(t.btnAdiciona);
            EXPECT_EQ(t.Q_ConfigBoleto->fieldByName(QStringLiteral("NOME_CAMPO")).asString(), QStringLiteral("NOSSO_NUMERO"))
                << "the new slice current after the list is read again";
            // a slice whose column is refused at the post is not stored
            naJanela(QStringLiteral("TF_Config_Boleto"), [&](ui::Form& g) {
                auto& c = dynamic_cast<finance::TF_Config_Boleto&>(g);
                // Values are put straight into the dataset, so the bad name gets into the row
                // without being typed and the save has to face it.
                t.Q_ConfigBoleto->fieldByName(QStringLiteral("NOME_CAMPO")).setValue(QStringLiteral("XYZ"));
                t.Q_ConfigBoleto->fieldByName(QStringLiteral("POSICAO")).setValue(1);
                t.Q_ConfigBoleto->fieldByName(QStringLiteral("TAMANHO")).setValue(1);
                // the focused field's exit says it, then the post refuses it
                session->dialogs.answer(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"))
                    .answer(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"));
                grava(c);
                EXPECT_EQ(session->dialogs.pending(), 0);
                EXPECT_TRUE(c.isVisible());
                // The slice is still in insert after the refusal and must be given up before its
                // window closes.
                t.Q_ConfigBoleto->cancel();
                c.close();
            });
            ui::testing::click(t.btnAdiciona);
            t.MainTable->cancel();
            t.close();
        });
        ui::testing::click(e.btnModificaTipo);
        e.MainTable->cancel();
        e.close();
    });
    // Type and bank edits were cancelled, yet slice 3 is stored, as it was saved on its own. The
    // '-' marks an empty codigo_banco, which concat_ws would otherwise leave out, and XYZ does not
    // appear.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws(':', ordem, nome_campo, posicao, tamanho, tipo, "
                                   "coalesce(codigo_banco::text, '-')), ',' ORDER BY tipo, ordem) FROM talmo_fin.config_boleto "
                                   "WHERE id_tipo_codbar = 9901")),
              QStringLiteral("1:CODIGO_BANCO:1:3:0:-,2:VALOR_DOCUMENTO:10:10:0:-,3:NOSSO_NUMERO:26:8:0:-,7:VALOR_DOCUMENTO:38:10:1:-"));
}

TEST_F(BancoTest, CopyingATypeMakesANewTypeWithItsSlicesAtTheDestinationWithoutTheDefaultFlag)
{
    struct Caso {
        const char* destino;
        bool copia;
    };
    altera(9901, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsTipos);
        // The copy is made once into the source's own bank and once into another, both from type
        // 9901.
        for (const Caso& c : {Caso{"9901", true}, Caso{"9903", true}}) {
            SCOPED_TRACE(c.destino);
            ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9902));
            ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9901));
            naJanela(QStringLiteral("TF_Copia_Config_Boleto"), [&](ui::Form& f) {
                auto& d = dynamic_cast<finance::TF_Copia_Config_Boleto&>(f);
                EXPECT_EQ(d.lblBancoOrigem->caption(), QStringLiteral("9901 - BANCO TESTE UM"));
                EXPECT_EQ(d.lblTipoOrigem->caption(), QStringLiteral("9901 - PADRAO UM"));
                // an unknown destination keeps the dialog open
                ui::testing::typeText(d.edtBancoDestino, QStringLiteral("9977"));
                // Bank 9977 does not exist. The message names the typed code, and the dialog must
                // remain usable so that a valid bank can be entered next.
                session->dialogs.answer(ui::mrOk, QStringLiteral("Banco Destino informado (9977) não encontrado !\rInforme um Banco válido!"));
                ui::testing::click(d.B_OK);
                EXPECT_TRUE(d.isVisible());
                ui::testing::typeText(d.edtBancoDestino, QLatin1String(c.destino));
                ui::testing::click(d.B_OK);
                EXPECT_TRUE(d.copiado);
            });
            ui::testing::click(e.btnCopiaTipo);
            EXPECT_EQ(session->modal.pending(), 0);
            // Copying reads the type list again, and with a copy in the same bank the list also
            // grows, so the position has to be restored by id.
            EXPECT_EQ(e.Q_TipoCodBar->fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asInteger(), 9901)
                << "the source type current again";
        }
        e.MainTable->cancel();
        e.close();
    });
    for (const char* banco : {"9901", "9903"}) {
        SCOPED_TRACE(banco);
        // The seeded types are left out by id, which leaves the copy. Its flag is 0 although the
        // source has 1, and its slices carry the destination's code where the source has none: for
        // 9903 the first reads 1:CODIGO_BANCO:1:3:0:9903. The order 7 slice keeps its number.
        EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', t.descricao, t.codigo_barra_padrao, string_agg(concat_ws(':', c.ordem, "
                                       "c.nome_campo, c.posicao, c.tamanho, c.tipo, c.codigo_banco), ',' ORDER BY c.tipo, c.ordem)) "
                                       "FROM talmo_fin.tipo_codbar t JOIN talmo_fin.config_boleto c ON c.id_tipo_codbar = t.id_tipo_codbar "
                                       "WHERE t.codigo_banco = %1 AND t.id_tipo_codbar NOT IN (9901, 9902) GROUP BY t.id_tipo_codbar, t.descricao, "
                                       "t.codigo_barra_padrao")
                            .arg(QLatin1String(banco))),
                  QStringLiteral("PADRAO UM|0|1:CODIGO_BANCO:1:3:0:%1,2:VALOR_DOCUMENTO:10:10:0:%1,7:VALOR_DOCUMENTO:38:10:1:%1")
                      .arg(QLatin1String(banco)));
    }
    // Even with a copy in the same bank, the original is still the bank's default.
    EXPECT_EQ(finance::TipoCodBarPadraoBanco(9901), 9901);
}

TEST_F(BancoTest, AFailingCopyLeavesNothingAndAnOpenTransactionOfTheCallerStaysOpen)
{
    // a slice the destination cannot take: the server refuses the second insert of the routine
    exec(QStringLiteral("INSERT INTO talmo_fin.config_boleto VALUES (990104, 9901, NULL, 8, 'X', 'MOEDA', 4, 1, 0)"));
    // The source slice of order 8 passes because its codigo_banco is null. Its copy gets the
    // destination's code and breaks the check, so the failure comes after the new type has already
    // been inserted.
    exec(QStringLiteral("ALTER TABLE talmo_fin.config_boleto ADD CONSTRAINT ck_teste_copia CHECK (codigo_banco IS NULL OR ordem < 8)"));
    // The constraint would outlive the test in the shared schema, so the guard drops it however
    // the body ends, by a failed ASSERT or an exception as well.
    const auto desfaz = qScopeGuard([] { tests::execSql(QStringLiteral("ALTER TABLE talmo_fin.config_boleto DROP CONSTRAINT ck_teste_copia")); });
    // Called directly the routine throws, and the type it had already inserted must be gone again,
    // not left behind without its slices.
    EXPECT_ANY_THROW(finance::CopiaTipoCodBar(9901, 9903));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.tipo_codbar WHERE codigo_banco = 9903")), QStringLiteral("0"));

    altera(9901, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsTipos);
        ASSERT_TRUE(e.Q_TipoCodBar->locate(QStringLiteral("ID_TIPO_CODBAR"), 9901));
        naJanela(QStringLiteral("TF_Copia_Config_Boleto"), [&](ui::Form& f) {
            auto& d = dynamic_cast<finance::TF_Copia_Config_Boleto&>(f);
            ui::testing::typeText(d.edtBancoDestino, QStringLiteral("9903"));
            // Through the dialog the same failure arrives as a message, not as an exception.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\r\r"));
            ui::testing::click(d.B_OK);
            // The destination's name is shown, so the bank was found and it is the copy itself
            // that failed.
            EXPECT_EQ(d.lblBancoDestino->caption(), QStringLiteral("BANCO TESTE TRES"));
            EXPECT_FALSE(d.copiado);
        });
        ui::testing::click(e.btnCopiaTipo);
        e.MainTable->cancel();
        e.close();
    });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.tipo_codbar WHERE codigo_banco = 9903")), QStringLiteral("0"));

    // inside the caller's transaction: a good copy is kept under it and the transaction is still the caller's
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    base.startTransaction();
    // Type 9902 has no slices, so the temporary constraint, still in force here, does not get in
    // the way.
    finance::CopiaTipoCodBar(9902, 9903);
    // The routine may neither commit nor roll back a transaction it did not start. The rollback
    // that follows then removes the copy, which proves that it had not been committed.
    EXPECT_TRUE(base.inTransaction());
    base.rollback();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.tipo_codbar WHERE codigo_banco = 9903")), QStringLiteral("0"));
}

// ---- cheque positions

TEST_F(BancoTest, ALineTypedAndSairWithoutTabReachesTheBankRow)
{
    altera(9902, [&](TF_Banco_Detalhe& e) {
        ui::testing::selectPage(e.tsCheque);
        // The two dialogs are instances of one class, so the handler is queued under the window's
        // own key and the caption confirms which of them opened.
        naJanela(QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"), [&](ui::Form& f) {
            auto& c = dynamic_cast<finance::TF_Detalhe_Banco_Cheque&>(f);
            EXPECT_EQ(c.caption(), QStringLiteral("Detalhes do Nominal..."));
            // typeText does not leave the field, so the value is still being edited when Sair is
            // clicked; the close itself has to carry the 12 into the row.
            ui::testing::typeText(c.edtLinha, QStringLiteral("12"));
            ui::testing::click(c.B_Sair);
        });
        ui::testing::click(e.btnChequeNominal);
        EXPECT_EQ(session->modal.pending(), 0);
        // Checked before the bank is saved: the cheque dialog writes into the register's dataset,
        // and the number is not lost when the dialog closes.
        EXPECT_EQ(w->Q_Banco->fieldByName(QStringLiteral("LINHA_NOMINAL")).asInteger(), 12);
        naJanela(QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), [&](ui::Form& f) {
            auto& c = dynamic_cast<finance::TF_Detalhe_Banco_Cheque&>(f);
            EXPECT_EQ(c.Q_QtdCaracteres->recordCount(), 2);
            // Picking the entry must store its number, 2, and not its text.
            ui::testing::pickEntry(c.cbQtdCaracteres, QStringLiteral("2 - AA"));
            ui::testing::click(c.B_Sair);
        });
        ui::testing::click(e.btnChequeAno);
        // Unlike histories, products and types, cheque positions are columns of the bank row, so
        // they reach the table with this save.
        grava(e);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT linha_nominal || '|' || ano_quantidade_casas FROM talmo_fin.banco WHERE codigo_banco = 9902")),
              QStringLiteral("12|2"));
}

TEST_F(BancoTest, TheFivePagesAndTheChequePageOffscreen)
{
    // The macro must expand to a string literal, because it is joined to the folder name at
    // compile time.
    const QString pasta = QStringLiteral(CTE_BINARY_DIR "/screenshots/banks");
    QDir().mkpath(pasta);
    altera(9901, [&](TF_Banco_Detalhe& e) {
        // Each page is brought to the front and drawn to a PNG named after it. The check is just
        // that something was painted; the images are not compared with a reference and stay in the
        // folder for a person to look at.
        for (ui::TabSheet* p : {e.tsPagamento, e.tsCheque, e.tsTipos, e.tsExtrato, e.tsProdutos}) {
            ui::testing::selectPage(p);
            const QImage img = ui::testing::grab(&e, pasta + QStringLiteral("/") + p->name() + QStringLiteral(".png"));
            EXPECT_FALSE(ui::testing::isBlank(img));
        }
        e.MainTable->cancel();
        e.close();
    });
}

} // namespace
