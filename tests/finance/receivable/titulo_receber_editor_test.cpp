// The receivable-title editor as the register opens it: field states by mode, the show's tabs and focus, the
// leave rules of the header, bank and account, values and currency, approval, and its close.
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"
#include <QApplication>
#include "platform/ui/check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/ui/testing/cut_texts.h"
#include "tests/finance/finance_fixture.h"
#include "tests/support/test_database.h"
#include <QDir>

namespace {

using finance::TF_Titulo_Receber_Novo;
using finance::TF_Titulo_Receber_Novo_Detalhe;
using Editor = TF_Titulo_Receber_Novo_Detalhe;

// Locked means two things at once, read-only and the locked colour, and editavel below asks for
// the opposite pair. A field that is read-only in another colour is neither, so !travado does not
// mean editavel; that is why some tests check both.
bool travado(ui::Control* c) { return c->readOnly() && c->color() == finance::corTravado(); }
// Whether the editor is still open (a save that closes it ends its modal show).
bool editorAberto(const ui::Form& e) { return e.isVisible() && !e.modalEnded() && e.modalResult() == ui::mrNone; }
bool editavel(ui::Control* c) { return !c->readOnly() && c->color() == finance::corEditavel(); }

class TituloEditorTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        TitulosTest::SetUpTestSuite();
        // The rows carry fixed keys, so a second run of the suite in the same process, as with
        // gtest's repeat option, would insert them twice without this flag.
        static bool pronto = false;
        if (pronto)
            return;
        pronto = true;
        // Many rows are near twins that a rule must tell apart. Accounts 12 and 13 share the
        // number 2222-2, 22 belongs to company 2, 31 points to 21 as its correspondent and 32 is
        // inactive. Account 3101 is linked to one cost object, 3201 to two, and 3302 has no cost
        // centre. The default account of bank 1 is set by a later UPDATE because the banks are
        // inserted before their accounts.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco, banco_correspondente) VALUES
  (1, 'BANCO DO BRASIL', 0), (237, 'BRADESCO', 0), (748, 'SICREDI', 1);
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia) VALUES
  (1, 1, '0001', 'CENTRO'), (2, 237, '0237', 'BRADESCO CENTRO'), (3, 748, '0748', 'SICREDI CENTRO');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
                                      numero_conta, nome_conta, seq_conta_correspondente, ativa) VALUES
  (11, 1, 1, 1, '1111-1', 'BB MOVIMENTO', NULL, 'S'),
  (12, 1, 1, 1, '2222-2', 'BB COBRANCA A', NULL, 'S'),
  (13, 1, 1, 1, '2222-2', 'BB COBRANCA B', NULL, 'S'),
  (21, 1, 237, 2, '3333-3', 'BRADESCO COBRANCA', NULL, 'S'),
  (22, 2, 237, 2, '4444-4', 'BRADESCO EMPRESA DOIS', NULL, 'S'),
  (31, 1, 748, 3, '7777-7', 'SICREDI CORRESPONDENTE', 21, 'S'),
  (32, 1, 1, 1, '5555-5', 'BB INATIVA', NULL, 'N');
UPDATE talmo_fin.banco SET sequencial_conta_corrente = 11 WHERE codigo_banco = 1;
INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, codigo_banco, percentual_mora_diaria, multa)
VALUES (2, 'COBRANCA BRADESCO', 'CO', 237, 2, 2), (3, 'CARTEIRA', 'CA', NULL, NULL, NULL);
INSERT INTO talmo_fin.indice (codigo_indice, descricao, mascara, cifra) VALUES (3, 'EURO', ',0.0000', 'EUR');
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao) VALUES
  (1, 'CONCEDER DESCONTO', 'T'), (2, 'ALTERAR LOCAL', 'L');
INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho, ativo, tipo_empenho_financeiro) VALUES
  (3301, 'RECEITA DESATIVADA', 1, 0, 1), (3302, 'RECEITA SEM FINANCEIRO', 1, 1, 0);
INSERT INTO talmo_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (2, 'OBJETO PARADO', 0), (3, 'OFICINA', 1);
INSERT INTO talmo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, possui_centro_custo) VALUES
  (51, 1, 3101, 'FRETES', 1), (52, 1, 3201, 'FINANCEIRAS', 1), (53, 1, 3302, 'SEM CENTRO', 0);
INSERT INTO talmo_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) VALUES
  (51, 1), (52, 1), (52, 3);
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Tests that need another option change it after this point. A test thus starts with the
        // unified chart, approval, replication and profit-or-loss control off, and without the
        // right to change titles, whatever ran before.
        exec(QStringLiteral(
            "UPDATE talmo.config_talmo SET plano_contas_unificado = 0, conta_corrente_titulo_receber = 1,"
            " utiliza_empresa_local = 1, controla_lucro_perda = 0, codigo_cooperativa = 0,"
            " utiliza_replicacao_dados = 0, calculo_mora = 'METODO_C', calculo_multa = 'METODO_A';"
            "UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = 0, codigo_especie_cobranca = NULL;"
            "UPDATE talmo_rh.funcionario SET alterar_titulo = 0 WHERE codigo_funcionario = 990101;"
            "DELETE FROM talmo_fin.instrucao_titulo;"));
    }

    void TearDown() override
    {
        // The options are rows of the database and outlive the fixture. Several go back to NULL,
        // not to the 0 or 1 that SetUp gives them, so that later tests of other fixtures find them
        // unset.
        exec(QStringLiteral(
            "UPDATE talmo.config_talmo SET plano_contas_unificado = 0, conta_corrente_titulo_receber = NULL,"
            " utiliza_empresa_local = NULL, controla_lucro_perda = NULL, codigo_cooperativa = NULL,"
            " utiliza_replicacao_dados = NULL, calculo_mora = 'METODO_C', calculo_multa = 'METODO_A';"
            "UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = 0, codigo_especie_cobranca = NULL;"));
        TitulosTest::TearDown();
    }

    // Opens title chave for a change (or a new title when chave is 0) and runs the handler in the editor; the
    // editor is then closed without saving.
    void abreEditor(TF_Titulo_Receber_Novo& w, qint64 chave, const std::function<void(Editor&)>& handler)
    {
        // Key 0 stands for a new title; the list is then opened with -1, a key no title has,
        // because 0 would list them all.
        abre(w, 1, chave == 0 ? -1 : chave, "S", "S", "S");
        noEditor([this, handler](Editor& e) {
            handler(e);
            // The handler may have saved, and a save that succeeds ends the editor, so closing is
            // skipped in that case. The question about changed data is answered only when
            // RegistroAlterado says there are changes; an answer queued without need would stay
            // pending and fail the tests that check for 0.
            if (editorAberto(e)) {
                if (frame::RegistroAlterado(e.MainTable))
                    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        (chave == 0 ? w.B_Novo : w.B_Altera)->click();
    }

    static QString campo(Editor& e, const char* nome)
    {
        return e.MainTable->fieldByName(QLatin1String(nome)).asString();
    }

    // Runs a leave rule; true when it refused.
    static bool recusou(const std::function<void()>& regra)
    {
        // A rule refuses by throwing ui::Abort, so only that exception is turned into true;
        // anything else goes on up and fails the test.
        try {
            regra();
        } catch (const ui::Abort&) {
            return true;
        }
        return false;
    }
};

} // namespace

TEST_F(TituloEditorTest, FieldStatesFollowTheModeAndTheUsersRight)
{
    struct Caso {
        const char* nome;
        const char* origem; // null: a new title
        bool consulta;
        int alterarTitulo;
        bool clienteAberto, valorAberto, numeroAberto, datasAbertas;
    };
    // Origins F and M stay locked even with the right to change titles, set to 1 on purpose. For T
    // the right decides: 1 opens everything and 0 locks everything. P opens value, number and
    // dates without the right, but not the customer.
    const Caso casos[] = {
        {"novo", nullptr, false, 0, true, true, true, true},
        {"faturamento", "F", false, 1, false, false, false, false},
        {"mensalidade", "M", false, 1, false, false, false, false},
        {"previsao", "P", false, 0, false, true, true, true},
        {"contrato com direito", "T", false, 1, true, true, true, true},
        {"contrato sem direito", "T", false, 0, false, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber; UPDATE talmo_rh.funcionario SET alterar_titulo = %1"
                            " WHERE codigo_funcionario = 990101")
                 .arg(c.alterarTitulo));
        if (c.origem)
            addTitulo(301, {{QStringLiteral("origem"), QStringLiteral("'%1'").arg(QLatin1String(c.origem))}});
        auto w = novoRegistro();
        abreEditor(*w, c.origem ? 301 : 0, [&](Editor& e) {
            // Both pairs are checked since travado and editavel are not each other's opposite; a
            // field in a mixed state would fail one of them. The search button must follow its
            // field.
            EXPECT_EQ(editavel(e.fldCliente->edit()), c.clienteAberto);
            EXPECT_EQ(travado(e.fldCliente->edit()), !c.clienteAberto);
            EXPECT_EQ(e.fldCliente->button()->enabled(), c.clienteAberto);
            EXPECT_EQ(editavel(e.edtValor), c.valorAberto);
            EXPECT_EQ(travado(e.edtValor), !c.valorAberto);
            EXPECT_EQ(editavel(e.edtNumeroTitulo), c.numeroAberto);
            EXPECT_EQ(e.fldRepresentante->button()->enabled(), c.numeroAberto);
            for (ui::Control* d : std::initializer_list<ui::Control*>{e.edtVencimento, e.edtVencimentoOriginal})
                EXPECT_EQ(travado(d), !c.datasAbertas);
            EXPECT_FALSE(e.fldBanco->edit()->readOnly());
        });
    }
    // Consult mode: the field states are not touched.
    addTitulo(302, {{QStringLiteral("origem"), QStringLiteral("'F'")}});
    auto w = novoRegistro();
    // Origin F locks the fields in change mode, as the case above shows. With consulta set before
    // the editor opens they keep their initial state, and an invalid colour means that none was
    // assigned.
    w->consulta = true;
    abreEditor(*w, 302, [&](Editor& e) {
        EXPECT_FALSE(e.edtValor->readOnly());
        EXPECT_FALSE(e.fldCliente->edit()->readOnly());
        EXPECT_FALSE(e.edtValor->color().isValid());
    });
}

TEST_F(TituloEditorTest, HabilitaCamposLocksAndOpensTheMainFields)
{
    exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_replicacao_dados = 1"));
    addTitulo(310);
    auto w = novoRegistro();
    abreEditor(*w, 310, [&](Editor& e) {
        // Locks and then opens in one editor, so the second call must undo what the first did to
        // fields and buttons alike. The bank is left out of the locking, and the index is disabled
        // and not just made read-only.
        e.HabilitaCampos(false);
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{e.edtNumeroTitulo, e.fldRepresentante->edit(), e.fldCliente->edit(),
                                                 e.edtValor, e.edtVencimento, e.edtDataEmissao, e.fldEmpresa->edit()})
            EXPECT_TRUE(travado(c)) << c->name().toStdString();
        EXPECT_TRUE(editavel(e.fldBanco->edit()));
        EXPECT_FALSE(e.fldIndice->edit()->enabled());
        EXPECT_FALSE(e.fldIndice->button()->enabled());
        EXPECT_FALSE(e.fldCliente->button()->enabled());
        // "Diversos" without compulsory approval keeps the commitment open.
        EXPECT_TRUE(editavel(e.fldEmpenho->edit()));
        EXPECT_TRUE(e.fldEmpenho->button()->enabled());
        e.HabilitaCampos(true);
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 e.edtNumeroTitulo, e.fldRepresentante->edit(), e.fldCliente->edit(), e.edtValor, e.edtVencimento,
                 e.edtDataEmissao, e.fldEmpresa->edit(), e.fldIndice->edit(), e.edtMulta, e.edtDesconto})
            EXPECT_TRUE(editavel(c)) << c->name().toStdString();
        EXPECT_TRUE(e.fldIndice->edit()->enabled());
        EXPECT_TRUE(e.fldCliente->button()->enabled());
    });
    // With compulsory approval the commitment is locked too.
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = 1 WHERE codigo_empresa = 1"));
    // The parameter is changed between two openings of the same title, so the difference comes
    // from it alone: the commitment, open in the first half, now follows the other fields.
    abreEditor(*w, 310, [&](Editor& e) {
        e.HabilitaCampos(false);
        EXPECT_TRUE(travado(e.fldEmpenho->edit()));
        EXPECT_FALSE(e.fldObjetoCusto->button()->enabled());
    });
}

TEST_F(TituloEditorTest, ADiscountInstructionDisablesTheDiscountInEveryMode)
{
    for (const char* origem : {"D", "F", "P"}) {
        SCOPED_TRACE(origem);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber"));
        addTitulo(320, {{QStringLiteral("origem"), QStringLiteral("'%1'").arg(QLatin1String(origem))}});
        // Instruction 1 was seeded with the mark T and instruction 2 with L; it is this mark that
        // decides what is closed. T takes the discount and its date, L the local company.
        exec(QStringLiteral("INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, sequencial_titulo_receber,"
                            " codigo_instrucao_cobranca) VALUES (1, 320, 1)"));
        auto w = novoRegistro();
        abreEditor(*w, 320, [&](Editor& e) {
            EXPECT_FALSE(e.edtDesconto->enabled());
            EXPECT_FALSE(e.edtDataDesconto->enabled());
            EXPECT_EQ(e.edtDesconto->color(), finance::corMenu());
            EXPECT_TRUE(e.fldEmpresaLocal->edit()->enabled()); // no "L" instruction
        });
    }
    // An "L" instruction locks the local company in the menu colour; the discount stays.
    exec(QStringLiteral("UPDATE talmo_fin.instrucao_titulo SET codigo_instrucao_cobranca = 2"));
    auto w = novoRegistro();
    abreEditor(*w, 320, [&](Editor& e) {
        EXPECT_TRUE(e.edtDesconto->enabled());
        EXPECT_FALSE(e.fldEmpresaLocal->edit()->enabled());
        EXPECT_EQ(e.fldEmpresaLocal->edit()->color(), finance::corMenu());
        EXPECT_FALSE(e.fldEmpresaLocal->button()->enabled());
    });
}

TEST_F(TituloEditorTest, TheShowPicksTabsFocusAndTheBankOfACollectionSpecies)
{
    struct Caso {
        int lucroPerda, cooperativa;
    };
    // A value of 0 hides the tab, and 1 or a cooperative code above 0, such as 3, shows it. The
    // page count is 12 in both rounds, so a hidden tab is still one of the pages.
    for (const Caso c : {Caso{0, 0}, Caso{1, 3}}) {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET controla_lucro_perda = %1, codigo_cooperativa = %2")
                 .arg(c.lucroPerda)
                 .arg(c.cooperativa));
        auto w = novoRegistro();
        abreEditor(*w, 0, [&](Editor& e) {
            EXPECT_EQ(e.tsLucrosPerdas->tabVisible(), c.lucroPerda == 1);
            EXPECT_EQ(e.tsObservacoes->tabVisible(), c.cooperativa > 0);
            EXPECT_EQ(e.PageControl1->activePage(), e.tsDocumento);
            EXPECT_EQ(e.PageControl1->pageCount(), 12);
            EXPECT_TRUE(e.fldEmpresaLocal->edit()->focused());
        });
    }
    // A "CO" species with its bank: bank field and button locked; another species leaves them.
    addTitulo(330, {{QStringLiteral("id_especie_cobranca"), QStringLiteral("2")},
                    {QStringLiteral("codigo_banco"), QStringLiteral("237")}});
    addTitulo(331, {{QStringLiteral("id_especie_cobranca"), QStringLiteral("3")}});
    auto w = novoRegistro();
    // Species 2 is seeded as CO with bank 237, so the bank comes from the species and the user may
    // not change it. Species 3 is of type CA without a bank, and the field stays free.
    abreEditor(*w, 330, [&](Editor& e) {
        EXPECT_FALSE(e.fldBanco->edit()->enabled());
        EXPECT_FALSE(e.fldBanco->button()->enabled());
        EXPECT_EQ(e.fldBanco->edit()->color(), finance::corTravado());
    });
    abreEditor(*w, 331, [&](Editor& e) {
        EXPECT_TRUE(e.fldBanco->edit()->enabled());
        EXPECT_TRUE(e.fldBanco->button()->enabled());
    });
}

// The rules are called straight from the test and no focus moves between the fields. That is why
// each value is set on the dataset first, and for the customer also as the text of the control.
TEST_F(TituloEditorTest, HeaderLeaveRules)
{
    auto w = novoRegistro();
    abreEditor(*w, 0, [&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        // customer: inactive refused with its message; a valid one becomes the beneficiary too
        set(t, "CODIGO_CLIENTE", fin::kClienteInativo);
        e.fldCliente->edit()->setText(QString::number(fin::kClienteInativo));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Esse Cliente encontra-se inativado"));
        EXPECT_TRUE(recusou([&] { e.ClienteExit(); }));
        set(t, "CODIGO_CLIENTE", fin::kCliente);
        set(t, "CODIGO_CEDENTE", 0);
        // The beneficiary was set to 0 just above, so finding the customer's code there proves
        // that the rule filled it in. The names and the CNPJ must appear without any further call.
        e.fldCliente->edit()->setText(QString::number(fin::kCliente));
        EXPECT_FALSE(recusou([&] { e.ClienteExit(); }));
        EXPECT_EQ(campo(e, "RAZAO_SOCIAL_CLIENTE"), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        EXPECT_EQ(campo(e, "CODIGO_CEDENTE"), QString::number(fin::kCliente));
        EXPECT_EQ(campo(e, "RAZAO_SOCIAL_CEDENTE"), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        EXPECT_EQ(e.lblCnpj->caption(), QStringLiteral("24.567.890/0001-86"));
        // a customer without a client row: name null, no check
        set(t, "CODIGO_CLIENTE", 99999);
        e.fldCliente->edit()->setText(QStringLiteral("99999"));
        EXPECT_FALSE(recusou([&] { e.ClienteExit(); }));
        EXPECT_TRUE(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).isNull());
        // agent
        set(t, "CODIGO_REPRESENTANTE", fin::kAgenteInativo);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Esse Agente encontra-se inativado"));
        EXPECT_TRUE(recusou([&] { e.RepresentanteExit(); }));
        set(t, "CODIGO_REPRESENTANTE", fin::kAgente);

        // collection species "CO" under "Diversos": bank filled and locked, account cleared, charges taken
        set(t, "CODIGO_BANCO", 1);
        set(t, "SEQUENCIAL_CONTA_CORRENTE", 11);
        set(t, "NUMERO_CONTA", QStringLiteral("1111-1"));
        set(t, "ID_ESPECIE_COBRANCA", 2);
        // The account was one of bank 1, and the species moves the title to bank 237, so account
        // and number are emptied rather than left pointing to the wrong bank. The species' 2 and 2
        // go into mora and multa, the members that the test of ValorExit sets by hand.
        e.EspecieCobrancaExit();
        EXPECT_EQ(campo(e, "DESCRICAO_ESPECIE_COBRANCA"), QStringLiteral("COBRANCA BRADESCO"));
        EXPECT_EQ(campo(e, "CODIGO_BANCO"), QStringLiteral("237"));
        EXPECT_EQ(campo(e, "NOME_BANCO"), QStringLiteral("BRADESCO"));
        EXPECT_TRUE(t.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).isNull());
        EXPECT_TRUE(t.fieldByName(QStringLiteral("NUMERO_CONTA")).isNull());
        EXPECT_FALSE(e.fldBanco->edit()->enabled());
        EXPECT_FALSE(e.fldBanco->button()->enabled());
        EXPECT_EQ(e.mora, 2);
        EXPECT_EQ(e.multa, 2);
        // empty species: "< Todos >", bank open again, no charges
        set(t, "ID_ESPECIE_COBRANCA", QVariant());
        // Emptying the species must undo what it did: the bank opens again and the daily charge
        // falls back to 0, so that no rate of the earlier species is worked into a value.
        e.EspecieCobrancaExit();
        EXPECT_EQ(campo(e, "DESCRICAO_ESPECIE_COBRANCA"), QStringLiteral("< Todos >"));
        EXPECT_TRUE(e.fldBanco->edit()->enabled());
        EXPECT_EQ(e.mora, 0);

        // commitment, not unified
        struct Empenho {
            int codigo;
            const char* mensagem; // null: accepted
        };
        // Code 3301 is inactive and 3302 is active but not meant for finance, which gives two
        // different messages. Code 9999 is not among the seeded ones and is answered like an
        // inactive one.
        for (const Empenho& c :
             {Empenho{fin::kEmpenhoReceita, nullptr}, Empenho{3301, "Empenho Desativado!!"},
              Empenho{3302, "Empenho não ativado para Financeiro!!"}, Empenho{9999, "Empenho Desativado!!"}}) {
            SCOPED_TRACE(c.codigo);
            set(t, "CODIGO_EMPENHO", c.codigo);
            if (c.mensagem)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(recusou([&] { e.EmpenhoExit(); }), c.mensagem != nullptr);
        }
        // cost object
        set(t, "CODIGO_OBJETO_CUSTO", 2);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Objeto de Custo Desativado!!"));
        EXPECT_TRUE(recusou([&] { e.ObjetoCustoExit(); }));
        set(t, "CODIGO_OBJETO_CUSTO", 3);
        EXPECT_FALSE(recusou([&] { e.ObjetoCustoExit(); }));
        EXPECT_EQ(campo(e, "DESCRICAO_OBJETO_CUSTO"), QStringLiteral("OFICINA"));

        // "Previsões" empties the customer
        e.rgOrigem->setItemIndex(1);
        e.rgOrigemChange();
        EXPECT_TRUE(t.fieldByName(QStringLiteral("CODIGO_CLIENTE")).isNull());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// With the unified chart the commitment code is looked up as an account of the company, and the
// account's links decide about the cost object. verifica_conta_contabil is tried by itself first,
// and then the leave rule with its refusals.
TEST_F(TituloEditorTest, UnifiedChartCommitmentsAndTheirCostObjects)
{
    exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 1"));
    auto w = novoRegistro();
    abreEditor(*w, 0, [&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        // one cost object: filled and locked
        e.verifica_conta_contabil(3101);
        EXPECT_EQ(campo(e, "CODIGO_OBJETO_CUSTO"), QStringLiteral("1"));
        EXPECT_EQ(campo(e, "DESCRICAO_OBJETO_CUSTO"), QStringLiteral("FROTA"));
        EXPECT_FALSE(e.fldObjetoCusto->button()->enabled());
        EXPECT_TRUE(e.fldObjetoCusto->edit()->readOnly());
        // two: left to the user
        e.verifica_conta_contabil(3201);
        // Account 3201 is linked to objects 1 and 3, so there is no single one to take; the count
        // of 2 is kept in possui_objeto_custo and the lock left by 3101 is lifted.
        EXPECT_TRUE(e.fldObjetoCusto->button()->enabled());
        EXPECT_FALSE(e.fldObjetoCusto->edit()->readOnly());
        EXPECT_EQ(e.possui_objeto_custo, 2);
        // no cost centre: cleared
        e.verifica_conta_contabil(3302);
        // Account 3302 is seeded with possui_centro_custo 0. The object must be emptied and its
        // button closed, or the title could keep an object its account does not take.
        EXPECT_TRUE(t.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull());
        EXPECT_FALSE(e.fldObjetoCusto->button()->enabled());
        // the leave rule's messages
        set(t, "CODIGO_EMPENHO", 3302);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Conta Contábil não ativada para Financeiro!!"));
        EXPECT_TRUE(recusou([&] { e.EmpenhoExit(); }));
        set(t, "CODIGO_EMPENHO", fin::kEmpenhoDespesa); // no account of the company
        session->dialogs.answer(ui::mrOk, QStringLiteral("Conta Contábil Desativada!!"));
        EXPECT_TRUE(recusou([&] { e.EmpenhoExit(); }));
        set(t, "CODIGO_EMPENHO", fin::kEmpenhoReceita);
        EXPECT_FALSE(recusou([&] { e.EmpenhoExit(); }));
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloEditorTest, TheUnifiedChartChecksBeforeAPost)
{
    exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 1"));
    struct Caso {
        int empenho;
        QVariant objeto;
        const char* recusa; // null: saved
        const char* objetoGravado;
    };
    // The first and the fourth case are saved with something else than what was entered: an empty
    // object becomes 1, the only one linked to 3101, and 1 is emptied because 3302 has no cost
    // centre. Object 2 is refused since 3201 is linked to 1 and 3.
    const Caso casos[] = {
        {3101, QVariant(), nullptr, "1"},               // the single cost object is taken
        {3201, 3, nullptr, "3"},                        // one of the account's objects
        {3201, 2, "Objeto de Custo não permitido", ""}, // not linked to the account
        {3302, 1, nullptr, ""},                         // no cost centre: cleared
        {4101, QVariant(), "A Conta Contábil deve pertencer", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empenho);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber"));
        // Seeded with 0, commitment 3302 is turned down by the leave rule as not financial; with 1
        // the save can get as far as the cost-object rule the fourth case is about. The value is
        // put back after the editor closes because the seed is loaded once for the whole suite.
        exec(QStringLiteral("UPDATE talmo_ger.empenho SET tipo_empenho_financeiro = 1 WHERE codigo_empenho = 3302"));
        auto w = novoRegistro();
        abre(*w, 1, -1, "N", "N", "N");
        noEditor([&](Editor& e) {
            db::Dataset& t = *e.MainTable;
            set(t, "CODIGO_CLIENTE", fin::kCliente);
            set(t, "CODIGO_EMPENHO", c.empenho);
            set(t, "CODIGO_OBJETO_CUSTO", c.objeto);
            set(t, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(10000, 2)));
            set(t, "DATA_VENCIMENTO", QDateTime(QDate::currentDate().addDays(20), QTime(0, 0)));
            set(t, "DATA_VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(20), QTime(0, 0)));
            if (c.recusa)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.recusa));
            grava(e);
            // A refused save leaves the editor open with changed data, so it has to be closed here
            // and its question answered; otherwise the modal call started by B_Novo would not
            // return.
            if (editorAberto(e)) {
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        w->B_Novo->click();
        exec(QStringLiteral("UPDATE talmo_ger.empenho SET tipo_empenho_financeiro = 0 WHERE codigo_empenho = 3302"));
        // A round starts with no titles, so the count tells by itself whether the save wrote: 0
        // after a refusal, 1 otherwise. The stored object is read for saved titles alone, with
        // null turned into an empty text to compare with the table.
        const QString gravados = value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber"));
        EXPECT_EQ(gravados, c.recusa ? QStringLiteral("0") : QStringLiteral("1"));
        if (!c.recusa)
            EXPECT_EQ(
                value(QStringLiteral("SELECT coalesce(codigo_objeto_custo::text, '') FROM talmo_fin.titulo_receber")),
                QString::fromLatin1(c.objetoGravado));
    }
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloEditorTest, BankAndAccount)
{
    auto w = novoRegistro();
    abreEditor(*w, 0, [&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        // a new bank proposes its default account
        e.BancoEnter();
        set(t, "CODIGO_BANCO", 1);
        // BancoEnter came before the change and BancoExit comes after it, the order in which a
        // user passes the field. Account 11 is proposed because the seed made it the default of
        // bank 1.
        e.BancoExit();
        EXPECT_EQ(campo(e, "NOME_BANCO"), QStringLiteral("BANCO DO BRASIL"));
        EXPECT_EQ(campo(e, "SEQUENCIAL_CONTA_CORRENTE"), QStringLiteral("11"));
        EXPECT_EQ(campo(e, "NUMERO_CONTA"), QStringLiteral("1111-1"));
        // a number shared by two accounts of the bank: warning, then the search by column 5
        e.PesquisarConta = true;
        set(t, "NUMERO_CONTA", QStringLiteral("2222-2"));
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("Existem várias contas correntes com o número informado..\r Informe"));
        int coluna = 0;
        // Accounts 12 and 13 both match 2222-2 in bank 1, so the number cannot decide and the user
        // picks one in the search. The handler counts the rows before account 13, because the grid
        // takes a row index and not a key, and accepts that row.
        session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
            coluna = f.ResultField;
            int linha = 0;
            for (f.Query->first(); !f.Query->eof() && f.Query->fieldByName(QStringLiteral("ID")).asInteger() != 13;
                 f.Query->next())
                ++linha;
            f.DBGrid1->setFocusedRow(linha);
            f.B_OK->click();
        });
        e.ContaCorrenteExit();
        EXPECT_EQ(coluna, 5);
        EXPECT_EQ(campo(e, "SEQUENCIAL_CONTA_CORRENTE"), QStringLiteral("13"));
        EXPECT_FALSE(e.PesquisarConta);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloEditorTest, TheSaveChecksTheAccount)
{
    struct Caso {
        const char* nome;
        int banco;
        qint64 conta;
        const char* numero;
        const char* recusa;
        const char* bancoGravado;
        const char* contaGravada;
    };
    // Account 11 belongs to bank 1, so 237 with 11 is refused, and 22 fits its bank but belongs to
    // company 2. In the last case account 31 of bank 748 leads to account 21 of bank 237: the
    // title is stored with 237 and 21, and the pair that was entered, 748 and 31, goes into the
    // correspondent columns.
    const Caso casos[] = {
        {"conta do banco", 1, 11, "1111-1", nullptr, "1", "11"},
        {"banco errado", 237, 11, "1111-1", "Conta corrente inválida ou não pertence ao banco informado!", "", ""},
        {"outra empresa", 237, 22, "4444-4", "A Conta Corrente informada pertence a outra empresa", "", ""},
        {"correspondente", 748, 31, "7777-7", nullptr, "237", "21"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber"));
        addTitulo(401);
        auto w = novoRegistro();
        abreEditor(*w, 401, [&](Editor& e) {
            db::Dataset& t = *e.MainTable;
            set(t, "CODIGO_BANCO", c.banco);
            set(t, "SEQUENCIAL_CONTA_CORRENTE", c.conta);
            set(t, "NUMERO_CONTA", QString::fromLatin1(c.numero));
            if (c.recusa)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.recusa));
            grava(e);
            // A refused save must keep the editor open, empty the account and raise
            // PesquisarConta, so that the user is led to choose another one. These checks run
            // inside the handler, since abreEditor closes the window right after it.
            if (c.recusa) {
                EXPECT_TRUE(editorAberto(e));
                EXPECT_TRUE(t.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).isNull());
                EXPECT_TRUE(e.PesquisarConta);
            }
        });
        const QString banco =
            value(QStringLiteral("SELECT coalesce(codigo_banco::text, '') FROM talmo_fin.titulo_receber"));
        const QString conta =
            value(QStringLiteral("SELECT coalesce(sequencial_conta_corrente::text, '') FROM talmo_fin.titulo_receber"));
        EXPECT_EQ(banco, QString::fromLatin1(c.bancoGravado));
        EXPECT_EQ(conta, QString::fromLatin1(c.contaGravada));
        if (QLatin1String(c.nome) == QLatin1String("correspondente")) {
            EXPECT_EQ(
                value(QStringLiteral(
                    "SELECT banco_correspondente || '/' || seq_conta_correspondente FROM talmo_fin.titulo_receber")),
                QStringLiteral("748/31"));
        }
    }
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloEditorTest, TheAccountCheckSkipsSettledAndUnchangedPairsAndRefusesInactiveAccounts)
{
    addTitulo(410, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")}});
    auto w = novoRegistro();
    abreEditor(*w, 410, [&](Editor& e) {
        // settled: a wrong pair goes through unchecked
        set(*e.MainTable, "CODIGO_BANCO", 237);
        set(*e.MainTable, "SEQUENCIAL_CONTA_CORRENTE", 11);
        set(*e.MainTable, "NUMERO_CONTA", QStringLiteral("1111-1"));
        // Account 11 is one of bank 1, and the same pair with 237 is refused for an open title in
        // the test above. Here the settlement date spares it the check, yet the pair is still
        // remembered in old_banco and old_conta.
        EXPECT_NO_THROW(e.ValidaContaCorrente());
        EXPECT_EQ(e.old_banco, 237);
        EXPECT_EQ(e.old_conta, 11);
    });
    addTitulo(411);
    abreEditor(*w, 411, [&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        set(t, "CODIGO_BANCO", 1);
        set(t, "SEQUENCIAL_CONTA_CORRENTE", 11);
        set(t, "NUMERO_CONTA", QStringLiteral("1111-1"));
        e.ValidaContaCorrente();
        EXPECT_EQ(campo(e, "NOME_CONTA_CORRENTE"), QStringLiteral("BB MOVIMENTO"));
        // the same pair again is not read: a name put by hand stays
        set(t, "NOME_CONTA_CORRENTE", QStringLiteral("MANUAL"));
        // MANUAL serves as a marker: a second read of the account would overwrite it with BB
        // MOVIMENTO. It survives because bank and account equal the pair kept from the last check.
        e.ValidaContaCorrente();
        EXPECT_EQ(campo(e, "NOME_CONTA_CORRENTE"), QStringLiteral("MANUAL"));
        // a correspondent title moving to another account: "S" passes, "N" is refused
        set(t, "BANCO_CORRESPONDENTE", 748);
        set(t, "NUMERO_CONTA", QVariant());
        // Accounts 12 and 32 both belong to bank 1 and company 1 and differ in ativa, S and N.
        // Each is another account than the one checked before, so the shortcut for an unchanged
        // pair does not apply.
        for (const auto& [conta, recusa] : {std::pair<qint64, bool>{12, false}, std::pair<qint64, bool>{32, true}}) {
            SCOPED_TRACE(conta);
            set(t, "BANCO_CORRESPONDENTE", 748);
            set(t, "SEQUENCIAL_CONTA_CORRENTE", conta);
            if (recusa)
                session->dialogs.answer(ui::mrOk, QStringLiteral("Número da conta inválido! Verifique!"));
            bool parou = false;
            try {
                e.ValidaContaCorrente();
            } catch (const ui::Abort&) {
                parou = true;
            }
            EXPECT_EQ(parou, recusa);
            if (recusa)
                EXPECT_TRUE(t.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).isNull());
        }
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloEditorTest, ValuesChargesAndCurrency)
{
    struct Caso {
        int indice;
        const char* metodoMora;
        const char* metodoMulta;
        const char* mora;
        const char* multa;
        const char* convertido;
        const char* aberto; // empty: untouched by the rule
    };
    // All cases start from value 1000 and rates of 2. For the daily charge METODO_A gives 2 % of
    // 1000 = 20 and METODO_C keeps the 2; for the fine it is the other way round, METODO_C gives
    // 20 and METODO_A 2. With the dollar at 5, 1000 becomes 5000 in the converted, updated and
    // open amounts.
    const Caso casos[] = {
        {fin::kIndiceReal, "METODO_C", "METODO_C", "2", "20", "1000", ""},
        {fin::kIndiceReal, "METODO_A", "METODO_A", "20", "2", "1000", ""},
        {fin::kIndiceDolar, "METODO_C", "METODO_A", "2", "2", "5000", "5000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.indice);
        exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_mora = '%1', calculo_multa = '%2'")
                 .arg(QLatin1String(c.metodoMora), QLatin1String(c.metodoMulta)));
        auto w = novoRegistro();
        abreEditor(*w, 0, [&](Editor& e) {
            db::Dataset& t = *e.MainTable;
            set(t, "CODIGO_INDICE", c.indice);
            set(t, "VALOR", QVariant::fromValue(db::Decimal(1000)));
            const QString abertoAntes = campo(e, "VALOR_ABERTO");
            // No collection species is chosen in this test, so the rates it would bring are put in
            // by hand before ValorExit uses them.
            e.mora = 2;
            e.multa = 2;
            e.ValorExit();
            EXPECT_EQ(t.fieldByName(QStringLiteral("MORA_DIARIA")).asDecimal(),
                      db::Decimal(QString::fromLatin1(c.mora).toInt()));
            EXPECT_EQ(t.fieldByName(QStringLiteral("MULTA")).asDecimal(),
                      db::Decimal(QString::fromLatin1(c.multa).toInt()));
            EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_CONVERTIDO")).asDecimal(),
                      db::Decimal(QString::fromLatin1(c.convertido).toInt()));
            EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asDecimal(),
                      db::Decimal(QString::fromLatin1(c.convertido).toInt()));
            if (*c.aberto)
                EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ABERTO")).asDecimal(),
                          db::Decimal(QString::fromLatin1(c.aberto).toInt()));
            else
                EXPECT_EQ(campo(e, "VALOR_ABERTO"), abertoAntes);
            EXPECT_TRUE(e.edtMora->readOnly() || !e.edtMora->enabled());
            // panels: a foreign index shows the exchange and foreign groups
            const bool estrangeira = c.indice != fin::kIndiceReal;
            EXPECT_EQ(e.gbCambio->visible(), estrangeira);
            // The national group gives up width, 409 in place of 608, when the exchange group is
            // shown.
            EXPECT_EQ(e.posicaoGrupos.larguraNacional, estrangeira ? 409 : 608);
            if (estrangeira) {
                EXPECT_EQ(e.lblCifraEstrangeira->caption(), QStringLiteral("US$"));
                e.IndiceExit();
                // The text joins the server's date with the rate, printed with a comma and five
                // decimals: 5 becomes 5,00000.
                EXPECT_EQ(campo(e, "COTACAO_DIA"), tests::serverToday().toString(QStringLiteral("dd/MM/yyyy"))
                                                       + QStringLiteral(" - R$ 5,00000"));
                EXPECT_EQ(campo(e, "DESCRICAO_INDICE"), QStringLiteral("DOLAR"));
            }
            // a zero discount clears its date and makes it read-only
            set(t, "DATA_DESCONTO", QDateTime(QDate::currentDate(), QTime(0, 0)));
            set(t, "DESCONTO", 0);
            // The date is filled in first so that its clearing can be seen; a discount date means
            // nothing without a discount, so the rule closes the field as well.
            e.DescontoExit();
            EXPECT_TRUE(t.fieldByName(QStringLiteral("DATA_DESCONTO")).isNull());
            EXPECT_TRUE(e.edtDataDesconto->readOnly());
            EXPECT_EQ(e.edtDataDesconto->color(), finance::corMenu());
            // the first due date goes to the due date on insert
            set(t, "DATA_VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)));
            // On insert the first due date decides: the rule copies it to the due date and
            // disables that field, so the user cannot make the two differ there.
            e.VencimentoOriginalExit();
            EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate(), QDate::currentDate().addDays(30));
            EXPECT_FALSE(e.edtVencimento->enabled());
        });
    }
}

TEST_F(TituloEditorTest, TheFirstDueDateOfAStoredTitleMovesOnlyAfterInstalments)
{
    addTitulo(420);
    auto w = novoRegistro();
    abreEditor(*w, 420, [&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        const QDate antes = t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate();
        set(t, "DATA_VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(45), QTime(0, 0)));
        // For a stored title the two dates are separate, and a changed first due date leaves the
        // due date as it was read. The same call copies it once gerou_parcela is 1, so the flag
        // alone makes the difference.
        e.VencimentoOriginalExit();
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate(), antes);
        e.gerou_parcela = 1;
        e.VencimentoOriginalExit();
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate(), QDate::currentDate().addDays(45));
        // Put back because closing the editor with the flag at 1 resets the register's search, as
        // the test on closing after instalments shows.
        e.gerou_parcela = 0;
    });
}

TEST_F(TituloEditorTest, ProfitOrLossValueAndIndexRates)
{
    addTitulo(430, {{QStringLiteral("valor"), QStringLiteral("200.00")}});
    auto w = novoRegistro();
    abreEditor(*w, 430, [&](Editor& e) {
        set(*e.MainTable, "CODIGO_INDICE_LUCRO_PERDA", fin::kIndiceIgpm);
        e.IndiceLucroPerdaExit();
        // The stored value 200.00 gives 500, two and a half times as much, by way of the index
        // chosen just before.
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("VALOR_LUCRO_PERDA")).asDecimal(), db::Decimal(500));
    });
    EXPECT_EQ(Editor::CotacaoIndiceHoje(fin::kIndiceDolar), db::Decimal(5));
    EXPECT_EQ(Editor::CotacaoIndiceHoje(fin::kIndiceReal), db::Decimal(1));
    EXPECT_EQ(Editor::CotacaoIndiceHoje(77), db::Decimal(0)); // no rate: the function gives null
    EXPECT_EQ(Editor::CifraIndice(fin::kIndiceDolar), QStringLiteral("US$"));
}

TEST_F(TituloEditorTest, TheTotalsPanelLayouts)
{
    struct Caso {
        const char* nome;
        QString config;
        QString recebimentos;
        int topo, altura;
        bool r1, r2;
    };
    // With conta_moeda_internacional at 0 the rows follow the configured currencies; with 1 they
    // follow the currencies received. So moeda_estrangeira1 = 2 shows a row in the first setting,
    // and none in the second until a receipt is entered. Receipts in one and then two currencies
    // move the open amount down, from 60 to 73 and 87.
    const Caso casos[] = {
        {"sem estrangeira",
         QStringLiteral("moeda_estrangeira1 = NULL, conta_moeda_internacional = 0"),
         {},
         58,
         74,
         false,
         false},
        // a second foreign currency the installation lacks gets no row
        {"estrangeira sem conta",
         QStringLiteral("moeda_estrangeira1 = 2, moeda_estrangeira2 = NULL, conta_moeda_internacional = 0"),
         {},
         76,
         93,
         true,
         false},
        {"duas estrangeiras sem conta",
         QStringLiteral("moeda_estrangeira1 = 2, moeda_estrangeira2 = 5, conta_moeda_internacional = 0"),
         {},
         76,
         93,
         true,
         true},
        {"conta internacional",
         QStringLiteral("moeda_estrangeira1 = 2, moeda_estrangeira2 = NULL, conta_moeda_internacional = 1"),
         {},
         60,
         80,
         false,
         false},
        {"uma recebida", QStringLiteral("moeda_estrangeira1 = 2, conta_moeda_internacional = 1"),
         QStringLiteral("(1, 440, 2, 10, 5)"), 73, 87, true, false},
        {"duas recebidas", QStringLiteral("moeda_estrangeira1 = 2, conta_moeda_internacional = 1"),
         QStringLiteral("(1, 440, 2, 10, 5), (2, 440, 3, 11, 5)"), 87, 104, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The totals are laid out as the editor opens, so options, title and receipts are all in
        // place before that. The last two cases leave moeda_estrangeira2 out, and it then keeps
        // the NULL set by the round before.
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber; UPDATE talmo.config_talmo SET ") + c.config);
        addTitulo(440);
        if (!c.recebimentos.isEmpty())
            exec(QStringLiteral("INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo,"
                                " sequencial_titulo_receber, moeda_recebimento, sequencial_movimento_bancario,"
                                " valor_recebido) VALUES ")
                 + c.recebimentos);
        auto w = novoRegistro();
        abreEditor(*w, 440, [&](Editor& e) {
            EXPECT_EQ(e.layoutTotais.topoEmAberto, c.topo);
            EXPECT_EQ(e.layoutTotais.altura, c.altura);
            EXPECT_EQ(e.layoutTotais.liquidado1, c.r1);
            EXPECT_EQ(e.layoutTotais.liquidado2, c.r2);
            if (c.r1 && !c.recebimentos.isEmpty())
                EXPECT_EQ(e.lblLiquidadoE1->caption(), QStringLiteral("Liquidado (US$) "));
        });
    }
    // TearDown does not cover the currency options, so this test puts them back itself.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, moeda_estrangeira2 = NULL,"
                        " conta_moeda_internacional = NULL"));
}

TEST_F(TituloEditorTest, Approval)
{
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = 1 WHERE codigo_empresa = 1"));
    // Follows the state letter through its changes: P is being edited, N waits for approval, A is
    // approved and R rejected. The button sends P to N and takes A back to P, while N with
    // requests pending and a settled title are refused.
    addTitulo(500, {{QStringLiteral("situacao_aprovacao"), QStringLiteral("'P'")}});
    auto w = novoRegistro();
    abreEditor(*w, 500, [&](Editor& e) {
        EXPECT_TRUE(e.btnAprovacao->visible());
        EXPECT_EQ(e.btnAprovacao->caption(), QStringLiteral("Enviar Aprovação"));
        EXPECT_EQ(e.pnlAprovacao->color(), QColor(43, 120, 228));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Enviar para Aprovação o Título à Receber?"));
        // The button stores the new state by itself: the test cancels the dataset afterwards and
        // still finds N in the table, so the change does not wait for a save. The fields lock at
        // once, because a title waiting for approval must not change under the approver.
        e.btnAprovacaoClick();
        EXPECT_EQ(e.btnAprovacao->caption(), QStringLiteral("Retornar Edição"));
        EXPECT_EQ(e.btnAprovacao->hint(), QStringLiteral("Retornar Enviar Título Edição"));
        EXPECT_EQ(campo(e, "DESCRICAO_SITUACAO_APROVACAO"), QStringLiteral("Aguardando Aprovação"));
        EXPECT_EQ(e.pnlAprovacao->color(), QColor(Qt::yellow));
        EXPECT_EQ(e.pnlAprovacao->fontColor(), QColor(Qt::black));
        EXPECT_TRUE(travado(e.edtValor));
        EXPECT_TRUE(travado(e.fldCliente->edit()));
        // "N" refuses before any question
        session->dialogs.answer(ui::mrOk, QStringLiteral("Existem Solicitações Pendentes de Aprovação"));
        // The caption offers the way back, but with requests still pending the rule stops with
        // ui::Abort. One answer is queued, for the refusal; a question coming first would not fit
        // it.
        EXPECT_THROW(e.btnAprovacaoClick(), ui::Abort);
        // cancelled afterwards: the stored state stays
        e.MainTable->cancel();
    });
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT situacao_aprovacao FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 500")),
              QStringLiteral("N"));

    // "A": its own question (as written), returning gives "P"; the colours
    exec(QStringLiteral(
        "UPDATE talmo_fin.titulo_receber SET situacao_aprovacao = 'A' WHERE sequencial_titulo_receber = 500"));
    abreEditor(*w, 500, [&](Editor& e) {
        EXPECT_EQ(e.pnlAprovacao->color(), QColor(0, 158, 15));
        EXPECT_EQ(e.pnlAprovacao->fontColor(), QColor(Qt::white));
        // Answering no must leave state and caption as they are. The wording is matched as the
        // window shows it, doubled word included, and the shorter text queued for the second click
        // shows that a part of the message is enough.
        session->dialogs.answer(ui::mrNo,
                                QStringLiteral("Título a Receber já Aprovado! Deseja Deseja remover a aprovação?"));
        e.btnAprovacaoClick();
        EXPECT_EQ(e.btnAprovacao->caption(), QStringLiteral("Retornar Edição"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Deseja remover"));
        e.btnAprovacaoClick();
        EXPECT_EQ(e.btnAprovacao->caption(), QStringLiteral("Enviar Aprovação"));
        EXPECT_TRUE(editavel(e.edtValor));
    });
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT situacao_aprovacao FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 500")),
              QStringLiteral("P"));
    exec(QStringLiteral(
        "UPDATE talmo_fin.titulo_receber SET situacao_aprovacao = 'R' WHERE sequencial_titulo_receber = 500"));
    abreEditor(*w, 500, [&](Editor& e) {
        EXPECT_EQ(e.pnlAprovacao->color(), QColor(Qt::red));
        EXPECT_EQ(e.lblAprovacao->caption(), QStringLiteral("Reprovação"));
    });

    // a settled title is refused before any question
    addTitulo(501, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")}});
    abreEditor(*w, 501, [&](Editor& e) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Operação não permitida! O Título já foi baixado."));
        EXPECT_THROW(e.btnAprovacaoClick(), ui::Abort);
    });
    // hidden without compulsory approval
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = 0 WHERE codigo_empresa = 1"));
    abreEditor(*w, 501, [&](Editor& e) {
        EXPECT_FALSE(e.btnAprovacao->visible());
        EXPECT_FALSE(e.pnlAprovacao->visible());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloEditorTest, ClosingAfterInstalmentsResetsTheRegistersSearch)
{
    addTitulo(600);
    auto w = novoRegistro();
    // The three boxes and the search text are set to the opposite of what is expected afterwards,
    // so each check can fail by itself if the reset leaves one out.
    w->CheckBox1->setChecked(false);
    w->CheckBox2->setChecked(true);
    w->CheckBox3->setChecked(true);
    w->Word_Search->setText(QStringLiteral("ALGO"));
    abreEditor(*w, 600, [&](Editor& e) { e.gerou_parcela = 1; });
    EXPECT_TRUE(w->CheckBox1->checked());
    EXPECT_FALSE(w->CheckBox2->checked());
    EXPECT_FALSE(w->CheckBox3->checked());
    EXPECT_TRUE(w->Word_Search->text().isEmpty());
    // abreEditor had narrowed the list to title 600; key 0 lists all again, so that new
    // instalments would be among them, and the query must be left open for the user to see them.
    EXPECT_EQ(w->Q_Titulo_Receber->paramByName(QStringLiteral("CHAVE")).value().toLongLong(), 0);
    EXPECT_TRUE(w->Q_Titulo_Receber->active());
}

TEST_F(TituloEditorTest, PicturesOfANewAndAForeignTitle)
{
    // The pictures go to a fixed folder under the system's temporary directory, where the next run
    // overwrites them; the test itself asks no more than that they are not blank.
    const QString pasta = QDir::temp().filePath(QStringLiteral("titulo_receber_editor"));
    QDir().mkpath(pasta);
    auto w = novoRegistro();
    abreEditor(*w, 0, [&](Editor& e) {
        ui::testing::processEvents();
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, pasta + QStringLiteral("/novo.png"))));
    });
    addTitulo(700, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)},
                    {QStringLiteral("codigo_banco"), QStringLiteral("1")}});
    abreEditor(*w, 700, [&](Editor& e) {
        e.ValorExit();
        e.PageControl1->setActivePage(e.tsHistoricoRecebimento);
        ui::testing::processEvents();
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, pasta + QStringLiteral("/estrangeiro.png"))));
    });
}

TEST_F(TituloEditorTest, TheAgentSearchKeepsTheClientsAgentsAndF3WorksOnlyWithTheButton)
{
    // The client keeps a single agent, 8001, so a list of one row shows that the filter is at
    // work. The link rows are rewritten because the test needs a known state, whatever earlier
    // tests left.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET filtra_agente_titulo_receber = 1;"
                        "DELETE FROM talmo_fin.cliente_representante WHERE codigo_cliente = 7001;"
                        "INSERT INTO talmo_fin.cliente_representante VALUES (7001, 8001)"));
    auto w = novoRegistro();
    abreEditor(*w, 0, [&](Editor& e) {
        set(*e.MainTable, "CODIGO_CLIENTE", fin::kCliente);
        QVariant cliente;
        int linhas = -1;
        // The search must be opened by F3 on the field and ask for the agents of the customer in
        // the dataset, here 7001. B_OK accepts the row found, and its code and name land in the
        // title.
        session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
            cliente = f.Query->paramByName(QStringLiteral("CLIENTE")).value();
            linhas = f.Query->recordCount();
            f.B_OK->click();
        });
        ui::testing::focus(e.fldRepresentante->edit());
        ui::testing::pressKey(ui::VK_F3);
        EXPECT_EQ(cliente.toLongLong(), fin::kCliente);
        EXPECT_EQ(linhas, 1); // the inactive agent is not the client's
        EXPECT_EQ(campo(e, "CODIGO_REPRESENTANTE"), QString::number(fin::kAgente));
        EXPECT_EQ(campo(e, "RAZAO_SOCIAL_REPRESENTANTE"), QStringLiteral("AGENTE ATIVO"));
        // with the button disabled F3 opens nothing (an unexpected window would fail the test)
        e.fldRepresentante->button()->setEnabled(false);
        ui::testing::focus(e.fldRepresentante->edit());
        ui::testing::pressKey(ui::VK_F3);
    });
    // Neither SetUp nor TearDown of this fixture touches the option, so it is switched off here.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET filtra_agente_titulo_receber = 0"));
}

// The register's list was read before another station changed the title: the editor shows the stored row and
// saves over it; a change by another station after the editor read the title refuses the save, which writes
// nothing and keeps what was typed.
TEST_F(TituloEditorTest, TheEditorReadsItsTitleAgainAndRefusesAStaleSave)
{
    addTitulo(401);
    auto w = novoRegistro();
    // The list is read here, with the value still at 100.00. The other connection changes the row
    // after that, so the register now holds old data and the editor can show 150 only by reading
    // the title again.
    abre(*w, 1, 401, "S", "S", "S");
    db::Connection outra(tests::conninfo());
    outra.exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET valor = 150, sequencial_especie_titulo = %1"
                              " WHERE sequencial_titulo_receber = 401")
                   .arg(fin::kEspecie9));
    const auto gravado = [this] {
        return value(QStringLiteral("SELECT valor || ':' || sequencial_especie_titulo || ':' || coalesce(sequencial_conta_corrente, 0)"
                                    " FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 401"));
    };
    noEditor([&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR")).value().toDouble(), 150.0) << "not the list's 100.00";
        EXPECT_EQ(campo(e, "CODIGO_ESPECIE"), QStringLiteral("9"));
        set(t, "VALOR", 160);
        grava(e);
        EXPECT_FALSE(editorAberto(e));
    });
    w->B_Altera->click();
    EXPECT_EQ(gravado(), QStringLiteral("160.00:%1:0").arg(fin::kEspecie9)) << "the title as read here is saved";

    noEditor([&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        // another window gives the title its account meanwhile; this one changes the value
        outra.exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET sequencial_conta_corrente = 11"
                                  " WHERE sequencial_titulo_receber = 401"));
        set(t, "VALOR", 170);
        // Set before the save because the refusal arrives as an error and not as a dialog to
        // answer; the message is then read from session->errors.
        session->errorsExpected = true;
        grava(e);
        ASSERT_EQ(session->errors.size(), 1);
        EXPECT_TRUE(session->errors.first().contains(QStringLiteral("O título foi alterado por outra estação")))
            << session->errors.first().toStdString();
        EXPECT_TRUE(editorAberto(e));
        EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR")).value().toDouble(), 170.0) << "what was typed stays on screen";
        // Value 160.00 is this station's first save and account 11 the other's change, so the
        // refused save neither wrote 170 nor took the account away. The next check makes sure the
        // failed attempt left no transaction open.
        EXPECT_EQ(gravado(), QStringLiteral("160.00:%1:11").arg(fin::kEspecie9)) << "nothing written";
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        e.close();
    });
    w->B_Altera->click();
}

namespace {

// A new title's first due date typed after a click in the empty field, then Tab: the due date takes it, the focus
// goes to the currency and Tab walks on through the value and the charges as they are read.
TEST_F(TituloEditorTest, TheFirstDueDateTypedAfterAClickThenTabWalksCurrencyValueAndCharges)
{
    auto w = novoRegistro();
    QStringList vistos;
    QString vencimento;
    abreEditor(*w, 0, [&](Editor& e) {
        // The click lands part of the way across the empty field and the digits are typed without
        // separators, yet 20012027 has to be read as 20/01/2027. Typing must therefore start at
        // the beginning of the field, wherever the click fell.
        ui::testing::clickAcross(e.edtVencimentoOriginal, 0.6);
        ui::testing::typeKeys(QStringLiteral("20012027"));
        for (int i = 0; i < 8; ++i) {
            ui::testing::pressKey(ui::VK_TAB);
            ui::Control* c = ui::Application::controlOf(QApplication::focusWidget());
            vistos << (c ? c->name() : QStringLiteral("?"));
        }
        vencimento = e.MainTable->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime().date().toString(Qt::ISODate);
    });
    EXPECT_EQ(vencimento, QStringLiteral("2027-01-20"));
    // The due date is missing from the walk because the rule disables it for a new title. The
    // updated value comes before the value itself, and the eight names match the eight presses of
    // Tab.
    const QStringList esperados{"edtIndice", "edtValorAtualizado", "edtValor", "edtMulta", "edtMora", "edtDesconto",
                                "edtDataDesconto", "edtAbatimento"};
    EXPECT_EQ(vistos, esperados) << vistos.join(QLatin1Char(' ')).toStdString();
}

} // namespace

namespace {

// A new title's row in the list shows its names and states as soon as it is saved, as a new search would.
TEST_F(TituloEditorTest, ASavedNewTitleShowsItsNamesOnItsRowWithoutANewSearch)
{
    auto w = novoRegistro();
    abre(*w, 1, -1, "N", "N", "N");
    noEditor([&](Editor& e) {
        db::Dataset& t = *e.MainTable;
        set(t, "CODIGO_CLIENTE", fin::kCliente);
        set(t, "CODIGO_EMPENHO", 3101);
        set(t, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(10000, 2)));
        set(t, "DATA_VENCIMENTO", QDateTime(QDate::currentDate().addDays(20), QTime(0, 0)));
        set(t, "DATA_VENCIMENTO_ORIGINAL", QDateTime(QDate::currentDate().addDays(20), QTime(0, 0)));
        grava(e);
        if (editorAberto(e)) {
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        }
    });
    w->B_Novo->click();
    // With one title stored, the queries below can read the table without a condition. If the save
    // failed there would be no row to compare, so the test stops here.
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber")), QStringLiteral("1"));
    db::Dataset& linha = *w->Q_Titulo_Receber;
    const QString chave = value(QStringLiteral("SELECT sequencial_titulo_receber FROM talmo_fin.titulo_receber"));
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CHAVE")).asString(), chave);
    // The expected names are read from the tables, so the row in memory must equal what is stored,
    // although no new search has run since the save. FAVORECIDO is compared with the first 40
    // characters of the client's name.
    const struct {
        const char* coluna;
        QString esperado;
    } casos[] = {
        {"FAVORECIDO", value(QStringLiteral("SELECT substr(razao_social, 1, 40) FROM talmo_fin.cliente WHERE codigo_cliente = %1")
                                 .arg(fin::kCliente))},
        {"GERADO", QStringLiteral("Não")},
        {"USUARIO_CRIACAO", value(QStringLiteral("SELECT usuario_criacao FROM talmo_fin.titulo_receber"))},
        {"DESCRICAO_ESPECIE_TITULO", value(QStringLiteral("SELECT et.descricao FROM talmo_fin.titulo_receber tr JOIN"
                                                          " talmo_fin.especie_titulo et USING (sequencial_especie_titulo)"))},
    };
    for (const auto& c : casos) {
        // Two empty texts would count as equal, so an expected value that is empty is a failure of
        // its own.
        EXPECT_FALSE(c.esperado.isEmpty()) << c.coluna;
        EXPECT_EQ(linha.fieldByName(QLatin1String(c.coluna)).asString(), c.esperado) << c.coluna;
    }
}

} // namespace

namespace {

// At its size, on every page, the editor shows each caption whole, its header's names and times too.
TEST_F(TituloEditorTest, EveryPageShowsItsCaptionsWhole)
{
    auto w = novoRegistro();
    QStringList cortados;
    abreEditor(*w, 0, [&](Editor& e) {
        // Company, user and creation time are filled in by hand, since a caption without text
        // cannot be cut off. The long name and the time with its seconds give the header texts a
        // realistic width.
        db::Dataset& t = *e.MainTable;
        set(t, "RAZAO_SOCIAL_EMPRESA_ORIGEM", QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA"));
        set(t, "USUARIO_CRIACAO", QStringLiteral("postgres"));
        set(t, "DATA_CRIACAO", QDateTime(QDate(2026, 12, 17), QTime(21, 0, 59)));
        // Collects the texts that do not fit, over all pages, so the failure message can name each
        // of them; an empty list is the pass.
        cortados = ui::testing::cutTextsOnEveryPage(&e);
    });
    EXPECT_EQ(cortados, QStringList()) << cortados.join(QLatin1Char('|')).toStdString();
}

} // namespace
