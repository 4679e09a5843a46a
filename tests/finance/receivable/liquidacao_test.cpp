// Settlement of receivable titles: the default receipt, the criteria of the pending tab, "Baixar" by kind
// with its refusals, the receipt detail editor, and the work rows kept per connection.
#include "finance/receivable/recebimento_padrao.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/ui/keys.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/custom_label.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/label.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"

namespace {

using Liquidacao = finance::TF_Recebimento_Titulo;
using DetalheRecebimento = finance::TF_Recebimento_Titulo_Banco_Detalhe;

db::Decimal decLiquidacao(const char* texto)
{
    db::Decimal d;
    EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(texto), d)) << texto;
    return d;
}

TEST(RecebimentoPadraoTest, AmountsOfTheDefaultReceipt)
{
    const QDate base(2026, 5, 10);
    struct Caso {
        const char* nome;
        int diasAtraso;
        QDate dataDesconto;
        const char* desconto; // percentage
        const char* abatimento;
        finance::RegrasRecebimento regras;
        bool integral;
        const char* a1;
        const char* a2;
        const char* d1;
        const char* d2;
    };
    finance::RegrasRecebimento multaMora1;
    multaMora1.acrescimo1Multa = multaMora1.acrescimo1Mora = true;
    finance::RegrasRecebimento separados;
    separados.acrescimo1Multa = separados.acrescimo2Mora = true;
    finance::RegrasRecebimento descontos;
    descontos.desconto1DescontoAte = true;
    descontos.desconto2Abatimento = true;
    finance::RegrasRecebimento todos = multaMora1;
    todos.desconto1DescontoAte = todos.desconto1Abatimento = true;
    const QList<Caso> casos{
        {"10 days late, fine and interest in addition 1", 10, {}, "0", "0", multaMora1, false, "37.50", "0", "0", "0"},
        {"fine in 1, interest in 2", 10, {}, "0", "0", separados, false, "20.00", "17.50", "0", "0"},
        {"not late: no addition with the flags on", 0, {}, "0", "0", multaMora1, false, "0", "0", "0", "0"},
        {"base date = discount date earns the percentage", 0, base, "2", "0", descontos, false, "0", "0", "20.00", "0"},
        {"one day after the discount date: none", 0, base.addDays(-1), "2", "0", descontos, false, "0", "0", "0", "0"},
        {"no discount date counts as past", 0, {}, "2", "0", descontos, false, "0", "0", "0", "0"},
        {"abatement before the discount date", 0, base, "0", "15.00", descontos, false, "0", "0", "0", "15.00"},
        {"abatement after the discount date", 0, base.addDays(-3), "0", "15.00", descontos, false, "0", "0", "0", "15.00"},
        {"discount and abatement in discount 1", 0, base, "2", "15.00", todos, false, "0", "0", "35.00", "0"},
        {"integral return: all zero", 10, base, "2", "15.00", todos, true, "0", "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        finance::TituloRecebimento t;
        t.valorAberto = decLiquidacao("1000.00");
        t.valorAtualizado = decLiquidacao("1037.50");
        t.valorMulta = decLiquidacao("20.00");
        t.valorMora = decLiquidacao("17.50");
        t.diasAtraso = c.diasAtraso;
        t.dataDesconto = c.dataDesconto;
        t.desconto = decLiquidacao(c.desconto);
        t.abatimento = decLiquidacao(c.abatimento);
        const finance::ValoresRecebimento v = finance::RecebimentoPadrao(t, c.regras, base, c.integral);
        EXPECT_EQ(v.bruto, c.integral ? db::Decimal() : decLiquidacao("1000.00"));
        EXPECT_EQ(v.liquido, c.integral ? db::Decimal() : decLiquidacao("1037.50"));
        EXPECT_EQ(v.acrescimo1, decLiquidacao(c.a1)) << v.acrescimo1.toString().toStdString();
        EXPECT_EQ(v.acrescimo2, decLiquidacao(c.a2)) << v.acrescimo2.toString().toStdString();
        EXPECT_EQ(v.desconto1, decLiquidacao(c.d1)) << v.desconto1.toString().toStdString();
        EXPECT_EQ(v.desconto2, decLiquidacao(c.d2)) << v.desconto2.toString().toStdString();
    }
}

class LiquidacaoTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, receber) VALUES
  ('LD', 'LIQ A VISTA', 'D', 1), ('LF', 'LIQ FOLHA', 'F', 1), ('LN', 'LIQ CANCELAMENTO', 'N', 1),
  ('LB', 'LIQ BANCO', 'B', 1), ('LC', 'LIQ CHEQUE', 'C', 1), ('LV', 'LIQ CONVERSAO', 'V', 1),
  ('LX', 'LIQ TIPO LONGO', 'DX', 1), ('LP', 'LIQ DE PAGAR', 'D', 0)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (97, 'CARTEIRA PROIBIDA', 'CA');
INSERT INTO talmo_fin.tipo_baixa_especie_cobranca (codigo_tipo_baixa, id_especie_cobranca) VALUES
  ('LD', 97), ('LB', 97);
INSERT INTO talmo_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao) VALUES
  (97101, 1, 97101, 'MULTAS RECEBIDAS'), (97102, 1, 97102, 'JUROS RECEBIDOS'),
  (97103, 1, 97103, 'DESCONTOS CONCEDIDOS'), (97104, 1, 97104, 'ABATIMENTOS'),
  (97201, 2, 97201, 'CONTA DA EMPRESA DOIS');
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (297, 297, 'SEGUNDO CLIENTE', 1);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social) VALUES (7101, 297, 'SEGUNDO CLIENTE');
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        exec(QStringLiteral(
            "DELETE FROM talmo_fin.recebimento_fatura; DELETE FROM talmo_fin.work_recebimento_conexao;"
            "UPDATE talmo_fin.parametros SET rec_acrescimo1 = 97101, rec_acrescimo2 = 97102, rec_desconto1 = 97103,"
            " rec_desconto2 = 97104, rec_acrescimo1_multa = 1, rec_acrescimo1_mora = 1, rec_acrescimo2_multa = 0,"
            " rec_acrescimo2_mora = 0, rec_desconto1_desconto_ate = 1, rec_desconto1_abatimento = 0,"
            " rec_desconto2_desconto_ate = 0, rec_desconto2_abatimento = 1,"
            " rec_acrescimo1_permite_valor = 1, rec_acrescimo1_permite_conta = 1, rec_acrescimo2_permite_valor = 1,"
            " rec_acrescimo2_permite_conta = 1, rec_desconto1_permite_valor = 1, rec_desconto1_permite_conta = 1,"
            " rec_desconto2_permite_valor = 1, rec_desconto2_permite_conta = 1 WHERE codigo_empresa = 1;"));
        // 101: 10 days late (fine 2 % = 2.00, interest 0.0333 % a day = 0.33); 102: due in March, with discount
        // date today; 103: another customer; 104: another company; 105: settled, with a bank number
        addTitulo(101, {{QStringLiteral("data_vencimento"), QStringLiteral("current_date - 10")},
                        {QStringLiteral("multa"), QStringLiteral("2")},
                        {QStringLiteral("mora_diaria"), QStringLiteral("0.0333")},
                        {QStringLiteral("numero_titulo"), QStringLiteral("'LIQ-101'")}});
        addTitulo(102, {{QStringLiteral("data_vencimento"),
                         QStringLiteral("make_date(extract(year from current_date)::int + 1, %1, 15)").arg(mesLiquidacao())},
                        {QStringLiteral("valor"), QStringLiteral("1000.00")},
                        {QStringLiteral("desconto"), QStringLiteral("2")},
                        {QStringLiteral("data_desconto"), QStringLiteral("current_date")}});
        addTitulo(103, {{QStringLiteral("codigo_cliente"), QStringLiteral("7101")},
                        {QStringLiteral("data_vencimento"), QStringLiteral("make_date(extract(year from current_date)::int + 1, 4, 15)")}});
        addTitulo(104, {{QStringLiteral("codigo_empresa"), QStringLiteral("2")},
                        {QStringLiteral("codigo_empresa_local"), QStringLiteral("2")}});
        addTitulo(105, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")},
                        {QStringLiteral("valor_recebido"), QStringLiteral("100")},
                        {QStringLiteral("numero_titulo_banco"), QStringLiteral("'BCO-105'")}});
    }

    // March, unless today or ten days ago falls in March (title 101 is due then): September.
    static int mesLiquidacao()
    {
        const QDate hoje = QDate::currentDate();
        return hoje.month() == 3 || hoje.addDays(-10).month() == 3 ? 9 : 3;
    }

    // The window shown as in normal mode, on local company 1, "<Todas>" companies.
    ui::FormPtr<Liquidacao> abreJanela()
    {
        ui::FormPtr<Liquidacao> w(ui::createForm<Liquidacao>());
        w->show();
        w->DBLookupComboBox1->setKeyValue(qint64(1));
        w->DBLookupComboBox2->setKeyValue(qint64(0));
        return w;
    }

    static void criterio(Liquidacao& w, const QString& nome)
    {
        ui::testing::pickEntry(w.ComboBox1, nome);
        ASSERT_EQ(w.ComboBox1->text(), nome);
    }

    static void adicionaChave(Liquidacao& w, qint64 chave)
    {
        ui::testing::typeAndLeave(w.Edit1, QString::number(chave));
    }

    static QList<qint64> listados(const Liquidacao& w) { return chavesGrade(*w.DBGrid1, QStringLiteral("SEQUENCIAL_TITULO_RECEBER")); }

    static void tipo(Liquidacao& w, const QString& codigo) { ui::testing::typeAndLeave(w.Edit3, codigo); }

    QString faturas() const
    {
        return value(QStringLiteral(
            "SELECT string_agg(sequencial_titulo_receber || ':' || codigo_tipo_baixa || ':' || valor_bruto || ':'"
            " || valor_liquido || ':' || acrescimo1 || ':' || acrescimo2 || ':' || desconto1 || ':' || desconto2 || ':'"
            " || conta_acrescimo1 || ':' || conta_acrescimo2 || ':' || conta_desconto1 || ':' || conta_desconto2,"
            " ',' ORDER BY id_recebimento_fatura) FROM talmo_fin.recebimento_fatura"));
    }
};

TEST_F(LiquidacaoTest, CriteriaOfThePendingTab)
{
    ui::FormPtr<Liquidacao> w = abreJanela();

    // customer 7001 (titles 101, 102 of company 1): month 0 lists every month, month 3 only March
    criterio(*w, QStringLiteral("Cliente"));
    ui::testing::typeAndLeave(w->Edit2, QString::number(fin::kCliente));
    EXPECT_EQ(w->lblNomeCliente->caption(), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
    ui::testing::typeAndLeave(w->Edit_Mes, QStringLiteral("0"));
    const QList<qint64> todos = listados(*w);
    EXPECT_EQ(QSet<qint64>(todos.begin(), todos.end()), (QSet<qint64>{101, 102}));
    ui::testing::typeAndLeave(w->Edit_Mes, QString::number(mesLiquidacao()));
    EXPECT_EQ(listados(*w), QList<qint64>{102});

    // a reversed period is refused and the initial date cleared
    criterio(*w, QStringLiteral("Período"));
    w->DataInicial->setDate(QDate::currentDate().addDays(5));
    w->DataFinal->setDate(QDate::currentDate());
    session->dialogs.answer(ui::mrOk, QStringLiteral("Data Inicial não pode ser maior que Data Final !"));
    ui::testing::click(w->b_executa);
    EXPECT_TRUE(w->DataInicial->isEmpty());
    EXPECT_FALSE(w->Q_Titulo_Aberto->active());
    w->DataInicial->setDate(QDate::currentDate().addDays(-30));
    ui::testing::click(w->b_executa);
    EXPECT_EQ(listados(*w), QList<qint64>{101});

    // by key: another company's title refused with the exact text, the field keeps its text and focus
    criterio(*w, QStringLiteral("Chave"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !"));
    adicionaChave(*w, 104);
    EXPECT_EQ(session->dialogs.messages().last(), QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !"));
    EXPECT_EQ(w->clausula_in_titulo, QString());
    w->Edit1->setText(QString());
    adicionaChave(*w, 101);
    adicionaChave(*w, 102);
    EXPECT_EQ(w->clausula_in_titulo, QStringLiteral("101,102"));
    EXPECT_EQ(listados(*w).size(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM talmo.clausula_in WHERE chave = %1")
                         .arg(Liquidacao::kListaTitulos)),
              QString()) << "the test's own connection sees none of the window's keys";

    // by bar code: the number of a settled title is still found (the list shows open titles only)
    criterio(*w, QStringLiteral("Código Barras"));
    EXPECT_EQ(w->clausula_in_titulo, QString());
    ui::testing::typeAndLeave(w->Edit4, QStringLiteral("BCO-105"));
    EXPECT_EQ(w->clausula_in_titulo, QStringLiteral("105"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Título receber inexistente nesta empresa!"));
    ui::testing::typeAndLeave(w->Edit4, QStringLiteral("NAO-EXISTE"));
    w->Edit4->setText(QString());
    // by number: a settled title is refused
    criterio(*w, QStringLiteral("Número Título"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Título receber inexistente nesta empresa ou já liquidado!"));
    ui::testing::typeAndLeave(w->Edit4, QStringLiteral("T-105"));
    ui::testing::typeAndLeave(w->Edit4, QStringLiteral("LIQ-101"));
    EXPECT_EQ(listados(*w), QList<qint64>{101});
}

TEST_F(LiquidacaoTest, PerTitleSettlementWritesOneInvoiceReceipt)
{
    ui::FormPtr<Liquidacao> w = abreJanela();
    adicionaChave(*w, 101);
    tipo(*w, QStringLiteral("LD"));
    EXPECT_EQ(w->v_tipo_baixa, QStringLiteral("D"));
    ASSERT_TRUE(w->b_baixar->enabled());
    QString visto;
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        db::Query& q = *w->Q_Recebimento_Titulo;
        EXPECT_TRUE(d.DBEditData->enabled());
        visto = q.fieldByName(QStringLiteral("ACRESCIMO1")).asDecimal().toString() + QLatin1Char('/')
            + q.fieldByName(QStringLiteral("CONTA_CA1")).value().toString() + QLatin1Char('/')
            + q.fieldByName(QStringLiteral("CONTA_CA2")).value().toString();
        // an amount of addition 2 needs its account again (none is kept for a zero amount)
        ui::testing::typeAndLeave(d.DBEdit8, QStringLiteral("1,00"));
        ui::testing::typeAndLeave(d.fldCA2->edit(), QStringLiteral("97102"));
        ui::testing::click(d.B_Grava);
    });
    ui::testing::click(w->b_baixar);
    // fine 2.00 + interest 10 × 0.0333 % of 100.00 = 0.33
    EXPECT_EQ(visto, QStringLiteral("2.33/97101/"));
    EXPECT_EQ(faturas(), QStringLiteral("101:LD:100.00:103.33:2.33:1.00:0.00:0.00:97101:97102:0:0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.recebimento_fatura WHERE data_recebimento = current_date")),
              QStringLiteral("1"));
}

TEST_F(LiquidacaoTest, TypeAndAccountSearches)
{
    ui::FormPtr<Liquidacao> w = abreJanela();
    adicionaChave(*w, 101);
    QStringList tipos;
    session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
        int linha = 0, escolhida = -1;
        for (f.Query->first(); !f.Query->eof(); f.Query->next(), ++linha) {
            tipos << f.Query->fields().at(1)->asString() + QLatin1Char('=') + f.Query->fields().at(2)->asString();
            if (f.Query->fields().at(1)->asString() == QLatin1String("LF"))
                escolhida = linha;
        }
        f.DBGrid1->setFocusedRow(escolhida);
        f.B_OK->click();
    });
    ui::testing::focus(w->Edit3);
    ui::testing::pressKey(ui::VK_F3);
    // the six letters offered for receivables; the longer letter and the payable type are not
    EXPECT_TRUE(tipos.contains(QStringLiteral("LF=Desconto Folha")));
    EXPECT_TRUE(tipos.contains(QStringLiteral("LV=Conversão")));
    EXPECT_FALSE(tipos.contains(QStringLiteral("LX=")));
    EXPECT_EQ(tipos.filter(QStringLiteral("LP=")).size(), 0);
    EXPECT_EQ(w->Edit3->text(), QStringLiteral("LF"));
    EXPECT_EQ(w->lblDescricaoTipo->caption(), QStringLiteral("LIQ FOLHA"));
    ASSERT_TRUE(w->b_baixar->enabled());

    // the receipt editor's account search lists the local company's accounts and writes the number
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        QStringList contas;
        session->modal.once<frame::TF_PesquisaGlobal>([&](frame::TF_PesquisaGlobal& f) {
            int linha = 0, escolhida = -1;
            for (f.Query->first(); !f.Query->eof(); f.Query->next(), ++linha) {
                contas << f.Query->fields().at(1)->asString();
                if (f.Query->fields().at(1)->asString() == QLatin1String("97104"))
                    escolhida = linha;
            }
            f.DBGrid1->setFocusedRow(escolhida);
            f.B_OK->click();
        });
        ui::testing::focus(d.fldCD1->edit());
        ui::testing::pressKey(ui::VK_F3);
        EXPECT_TRUE(contas.contains(QStringLiteral("97101")));
        EXPECT_FALSE(contas.contains(QStringLiteral("97201"))) << "an account of company 2";
        EXPECT_EQ(d.fldCD1->edit()->text(), QStringLiteral("97104"));
        EXPECT_EQ(d.fldCD1->label()->caption(), QStringLiteral("ABATIMENTOS"));
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        ui::testing::click(d.B_Sair);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(faturas(), QString());
}

TEST_F(LiquidacaoTest, RefusalsBeforeAnythingIsWritten)
{
    ui::FormPtr<Liquidacao> w = abreJanela();

    // a TIPO of two letters: refused on leaving the field, "Baixar" stays off
    adicionaChave(*w, 101);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Tipo de baixa inválida !\rSó serão permitidas"));
    tipo(*w, QStringLiteral("LX"));
    EXPECT_FALSE(w->b_baixar->enabled());
    // a type not offered for receivables is not found: nothing said, "Baixar" off
    tipo(*w, QStringLiteral("LP"));
    EXPECT_FALSE(w->b_baixar->enabled());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.work_recebimento_conexao")), QStringLiteral("0"));

    // the current (unmarked) title of a D settlement is checked against the forbidden species
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_especie_cobranca = 97 WHERE sequencial_titulo_receber = 101"));
    tipo(*w, QStringLiteral("LD"));
    session->dialogs.answer(ui::mrOk, QStringLiteral(
        "O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): LIQ-101!"));
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(faturas(), QString());

    // B with three marked titles, one of them forbidden: named, nothing written
    adicionaChave(*w, 102);
    tipo(*w, QStringLiteral("LB"));
    for (int r = 0; r < w->DBGrid1->rowCount(); ++r)
        w->DBGrid1->selectRow(r);
    session->dialogs.answer(ui::mrOk, QStringLiteral("título(s): LIQ-101!"));
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.work_recebimento_conexao")), QStringLiteral("0"));

    // V with titles of two customers: refused before the conversion dialog is created
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET id_especie_cobranca = NULL WHERE sequencial_titulo_receber = 101"));
    adicionaChave(*w, 103);
    tipo(*w, QStringLiteral("LV"));
    for (int r = 0; r < w->DBGrid1->rowCount(); ++r)
        w->DBGrid1->selectRow(r);
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO: Os titulos devem ser do mesmo cliente !"));
    ui::testing::click(w->b_baixar);
    EXPECT_FALSE(finance::conversaoCreation().installed());

    // without financial parameters of the local company
    exec(QStringLiteral("DELETE FROM talmo_fin.parametros WHERE codigo_empresa = 2"));
    w->DBLookupComboBox1->setKeyValue(qint64(2));
    w->DBLookupComboBox2->setKeyValue(qint64(2));
    criterio(*w, QStringLiteral("Chave"));
    adicionaChave(*w, 104);
    tipo(*w, QStringLiteral("LD"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!"));
    ui::testing::click(w->b_baixar);
    exec(QStringLiteral("INSERT INTO talmo_fin.parametros (codigo_empresa, obrigatorio_objeto_custo,"
                        " prorroga_vencimento_fim_semana) VALUES (2, 1, 0)"));
    EXPECT_EQ(faturas(), QString());
}

TEST_F(LiquidacaoTest, ReceiptDetailEditor)
{
    ui::FormPtr<Liquidacao> w = abreJanela();
    adicionaChave(*w, 102); // not late; 2 % discount today
    tipo(*w, QStringLiteral("LD"));

    // gross 1 000.00 + 10.00 − 20.00 → 990.00; net 1 000.00 → gross 1 010.00; 0.01 without account refused
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        db::Query& q = *w->Q_Recebimento_Titulo;
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCONTO1")).asDecimal(), decLiquidacao("20.00"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCONTO2")).asDecimal(), db::Decimal());
        ui::testing::typeAndLeave(d.DBEdit10, QStringLiteral("0"));
        ui::testing::typeAndLeave(d.DBEdit7, QStringLiteral("10,00"));
        ui::testing::typeAndLeave(d.DBEdit1, QStringLiteral("1000,00"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asDecimal(), decLiquidacao("990.00"));
        ui::testing::click(d.rbLiquido);
        EXPECT_TRUE(d.DBEdit6->enabled());
        EXPECT_FALSE(d.DBEdit1->enabled());
        ui::testing::typeAndLeave(d.DBEdit6, QStringLiteral("1000,00"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR_BRUTO")).asDecimal(), decLiquidacao("1010.00"));
        // a negative amount needs no account; 0.01 does
        ui::testing::typeAndLeave(d.fldCA2->edit(), QString());
        ui::testing::typeAndLeave(d.DBEdit8, QStringLiteral("-1,00"));
        ui::testing::typeAndLeave(d.fldCA1->edit(), QString());
        ui::testing::typeAndLeave(d.DBEdit7, QStringLiteral("0,01"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Falta Conta Acréscimo 1 !"));
        ui::testing::click(d.B_Grava);
        EXPECT_EQ(d.tag, 0);
        ui::testing::typeAndLeave(d.fldCA1->edit(), QStringLiteral("97101"));
        EXPECT_EQ(d.fldCA1->label()->caption(), QStringLiteral("MULTAS RECEBIDAS"));
        ui::testing::click(d.B_Grava);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(faturas(), QStringLiteral("102:LD:1020.99:1000.00:0.01:-1.00:20.00:0.00:97101:0:97103:0"));
}

TEST_F(LiquidacaoTest, FlagsOffLeaveOnlyGrossNetDateAndObservation)
{
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET rec_acrescimo1_permite_valor = 0, rec_acrescimo1_permite_conta = 0,"
                        " rec_acrescimo2_permite_valor = 0, rec_acrescimo2_permite_conta = 0,"
                        " rec_desconto1_permite_valor = 0, rec_desconto1_permite_conta = 0,"
                        " rec_desconto2_permite_valor = 0, rec_desconto2_permite_conta = 0 WHERE codigo_empresa = 1"));
    ui::FormPtr<Liquidacao> w = abreJanela();
    adicionaChave(*w, 103);
    tipo(*w, QStringLiteral("LF"));
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{d.DBEdit7, d.DBEdit8, d.DBEdit9, d.DBEdit10,
                                                                  d.fldCA1->edit(), d.fldCA2->edit(), d.fldCD1->edit(),
                                                                  d.fldCD2->edit(), d.fldCA1->button(), d.fldCD2->button()})
            EXPECT_FALSE(c->enabled()) << c->name().toStdString();
        for (ui::Control* c : std::initializer_list<ui::Control*>{d.DBEdit1, d.DBEditData, d.DBMemo1, d.rbLiquido})
            EXPECT_TRUE(c->enabled()) << c->name().toStdString();
        ui::testing::click(d.B_Sair);
        if (!d.modalEnded()) {
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            d.close();
        }
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(faturas(), QString()) << "left without confirming: no receipt";
}

TEST_F(LiquidacaoTest, ReturnModeKeepsTheComputedReceipt)
{
    ui::FormPtr<Liquidacao> w = abreJanela();
    adicionaChave(*w, 101);
    w->devolucao = true;
    tipo(*w, QStringLiteral("LN"));
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        ui::testing::typeAndLeave(d.DBEdit7, QStringLiteral("50,00"));
        ui::testing::click(d.B_Grava);
        EXPECT_EQ(d.tag, 1);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(faturas(), QStringLiteral("101:LN:100.00:102.33:2.33:0.00:0.00:0.00:97101:0:0:0"));

    // an integral return receives nothing and names no account
    exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_fatura"));
    w->devolucao_integral = true;
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) { ui::testing::click(d.B_Grava); });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(faturas(), QStringLiteral("101:LN:0.00:0.00:0.00:0.00:0.00:0.00:0:0:0:0"));
}

TEST_F(LiquidacaoTest, EachConnectionSeesOnlyItsOwnWorkRows)
{
    db::Connection a(tests::conninfo());
    db::Connection b(tests::conninfo());
    const auto insere = [](db::Connection& c, int titulo) {
        c.exec(QStringLiteral("INSERT INTO talmo_fin.work_recebimento (sequencial_movimento_bancario, sequencial_cheque_pre,"
                              " sequencial_titulo_receber, valor_bruto) VALUES (1, 1, $1, 10)"),
               {titulo});
    };
    const auto titulos = [](db::Connection& c) {
        return c.exec(QStringLiteral("SELECT string_agg(sequencial_titulo_receber::text, ',' ORDER BY 1)"
                                     " FROM talmo_fin.work_recebimento"))
            .value(0, 0)
            .toString();
    };
    insere(a, 101);
    insere(b, 102);
    insere(a, 103);
    EXPECT_EQ(titulos(a), QStringLiteral("101,103"));
    EXPECT_EQ(titulos(b), QStringLiteral("102"));
    // emptying one settlement leaves the other station's rows alone
    a.exec(QStringLiteral("DELETE FROM talmo_fin.work_recebimento"));
    EXPECT_EQ(titulos(a), QString());
    EXPECT_EQ(titulos(b), QStringLiteral("102"));
    b.exec(QStringLiteral("UPDATE talmo_fin.work_recebimento SET valor_liquido = 5"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.work_recebimento_conexao WHERE valor_liquido = 5")),
              QStringLiteral("1"));
}

} // namespace
