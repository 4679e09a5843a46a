// Settlement of receivable titles: the default receipt, the criteria of the pending tab, "Baixar" by kind
// with its refusals, the receipt detail editor, and the work rows kept per connection.
#include "finance/receivable/recebimento_padrao.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_recebimento_titulo_banco.h"
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/receivable/tf_recebimento_titulo_conversao.h"
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/ui/keys.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include <QScopeGuard>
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
#include "platform/ui/db_text.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/db/database.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/support/test_database.h"
#include <chrono>
#include <optional>
#include <thread>

namespace {

using Liquidacao = finance::TF_Recebimento_Titulo;
using DetalheRecebimento = finance::TF_Recebimento_Titulo_Banco_Detalhe;
using RecebimentoBanco = finance::TF_Recebimento_Titulo_Banco;
using Conversao = finance::TF_Recebimento_Titulo_Conversao;

// Another station's receipt, written in its own transaction and held open; commitAfter() commits it from a
// second thread after a while, as this station meanwhile reaches the titles' lock.
class OutraEstacao {
public:
    explicit OutraEstacao(const QString& sql)
        : con_(tests::conninfo())
    {
        con_.execScript(QStringLiteral("BEGIN"));
        con_.execScript(sql);
    }
    ~OutraEstacao()
    {
        if (commit_.joinable())
            commit_.join();
    }
    void commitAfter(int ms)
    {
        commit_ = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            con_.execScript(QStringLiteral("COMMIT"));
        });
    }
    void commit() { con_.execScript(QStringLiteral("COMMIT")); }

private:
    db::Connection con_;
    std::thread commit_;
};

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
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (97, 'BANCO DOS TESTES');
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia, nome_agencia) VALUES
  (97, 97, '0097', 'AGENCIA DOS TESTES');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
  numero_conta, nome_conta, ativa) VALUES
  (971, 1, 97, 97, '971-1', 'CONTA DA EMPRESA UM', 'S'), (972, 2, 97, 97, '972-2', 'CONTA DA EMPRESA DOIS', 'S'),
  (973, 1, 97, 97, '973-3', 'CONTA INATIVA', 'N');
INSERT INTO talmo_fin.especie_movimento (codigo_especie_movimento, descricao, tipo) VALUES (1, 'DEPOSITO', 'C')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.historico_bancario (codigo_historico_bancario, descricao, codigo_especie_movimento,
  permite_alterar_especie) VALUES (97, 'RECEBIMENTO DOS TESTES', 1, 1);
UPDATE talmo_fin.tipo_baixa SET sequencial_conta_corrente = 971, permite_alterar_conta = 1,
  codigo_historico_bancario = 97, permite_alterar_historico = 1 WHERE codigo_tipo_baixa = 'LB';
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, receber, codigo_historico_bancario) VALUES
  ('LS', 'LIQ BANCO SEM CONTA', 'B', 1, 97);
UPDATE talmo.config_talmo SET utiliza_empresa_local = 1;
UPDATE talmo_rh.funcionario SET cancelar_liquidacao = 1 WHERE codigo_funcionario = 990101;
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        exec(QStringLiteral(
            "DELETE FROM talmo_fin.recebimento_fatura; DELETE FROM talmo_fin.work_recebimento_conexao;"
            "DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.movimento_bancario;"
            "DELETE FROM talmo_fin.link_recebimento_cheque; DELETE FROM talmo_fin.recebimento_titulo_cheque;"
            "DELETE FROM talmo_fin.cheque_pre; DELETE FROM talmo_fin.conversao_titulo_receber;"
            "UPDATE talmo.config_talmo SET gera_doc_sequencial_bancario = 0;"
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
    for (const auto& [campo, titulo] : {std::pair{"VALOR", "Valor"}, std::pair{"VALOR_ABERTO", "Valor Aberto"},
                                        std::pair{"VALOR_ATUALIZADO", "Valor Atualizado"}}) {
        const ui::GridColumn* c = w->DBGrid1->columnByField(QLatin1String(campo));
        ASSERT_TRUE(c) << campo;
        EXPECT_EQ(c->caption(), QString::fromUtf8(titulo)) << campo;
    }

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
    {
        // another suite of the executable may have installed the real dialog: count creations instead
        const auto instalado = finance::conversaoCreation().creator();
        int criados = 0;
        finance::conversaoCreation().install([&](finance::TF_Recebimento_Titulo*) -> ui::Form* {
            ++criados;
            throw std::runtime_error("conversão criada");
        });
        ui::testing::click(w->b_baixar);
        finance::conversaoCreation().install(instalado);
        EXPECT_EQ(criados, 0);
    }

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

    // an integral return receives nothing and names no account (the title, settled by the receipt, is open
    // again once it is gone)
    exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_fatura"));
    w->devolucao = false;
    adicionaChave(*w, 101);
    w->devolucao = true;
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
        return c.exec(QStringLiteral("SELECT string_agg(sequencial_titulo_receber::text, ',' ORDER BY sequencial_titulo_receber)"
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


// ---- bank receipt

class RecebimentoBancoTest : public LiquidacaoTest {
protected:
    void SetUp() override
    {
        LiquidacaoTest::SetUp();
        finance::bancoCreation().install([](Liquidacao* l, const finance::PreparoRecebimentoBanco& p) -> ui::Form* {
            return ui::createForm<RecebimentoBanco>(l, p);
        });
        finance::conversaoCreation().install([](Liquidacao* l) -> ui::Form* { return ui::createForm<Conversao>(l); });
        // 111, 112, 113: due in ten days, 100.00, 250.50 and 0.00
        addTitulo(111, {{QStringLiteral("numero_titulo"), QStringLiteral("'BCO-111'")}});
        addTitulo(112, {{QStringLiteral("valor"), QStringLiteral("250.50")}});
        addTitulo(113, {{QStringLiteral("valor"), QStringLiteral("0")}});
    }
    void TearDown() override
    {
        finance::bancoCreation().install({});
        finance::conversaoCreation().install({});
        LiquidacaoTest::TearDown();
    }

    // The chosen titles listed by key and all marked, the type given.
    void marca(Liquidacao& w, const QList<qint64>& chaves, const QString& codigoTipo)
    {
        for (qint64 c : chaves)
            adicionaChave(w, c);
        tipo(w, codigoTipo);
        for (int r = 0; r < w.DBGrid1->rowCount(); ++r)
            w.DBGrid1->selectRow(r);
    }

    QString movimentos() const
    {
        return value(QStringLiteral(
            "SELECT string_agg(valor || ':' || documento || ':' || origem || ':' || codigo_empresa || ':'"
            " || sequencial_conta_corrente || ':' || codigo_historico || ':' || codigo_especie_movimento || ':'"
            " || (data::date - current_date), ',' ORDER BY sequencial_movimento) FROM talmo_fin.movimento_bancario"));
    }

    // One destination title for all of the origin (the value the dialog proposes), then "&OK".
    static void converte(Conversao& c)
    {
        db::Query& d = *c.Q_Titulo_Destino;
        d.append();
        set(d, "CODIGO_ESPECIE", QStringLiteral("10"));
        const QDateTime vencimento(QDate::currentDate().addDays(30), QTime(0, 0));
        set(d, "DATA_VENCIMENTO_ORIGINAL", vencimento);
        set(d, "DATA_VENCIMENTO", vencimento);
        d.post();
        ui::testing::click(c.B_OK);
    }

    // title:movement is the first movement:days from today:net, by title
    QString recebimentos() const
    {
        return value(QStringLiteral(
            "SELECT string_agg(r.sequencial_titulo_receber || ':'"
            " || (r.sequencial_movimento_bancario = (SELECT min(sequencial_movimento) FROM talmo_fin.movimento_bancario))"
            " || ':' || (r.data::date - current_date) || ':' || r.valor_liquido, ',' ORDER BY r.sequencial_titulo_receber)"
            " FROM talmo_fin.recebimento_titulo r"));
    }
};

TEST_F(RecebimentoBancoTest, OneMovementForTheNetTotalOfTheTitles)
{
    ui::FormPtr<Liquidacao> w = abreJanela();
    marca(*w, {111, 112, 113}, QStringLiteral("LB"));
    session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
        EXPECT_EQ(d.caption(), QStringLiteral("Recebimento Título"));
        EXPECT_EQ(d.Edit3->text(), QStringLiteral("971-1")) << "the type's default account";
        EXPECT_EQ(d.Edit5->text(), QStringLiteral("97"));
        EXPECT_EQ(d.lblHistorico->caption(), QStringLiteral("RECEBIMENTO DOS TESTES"));
        EXPECT_EQ(d.Edit6->text(), QStringLiteral("1")) << "the history's species";
        EXPECT_EQ(d.Edit7->text(), QStringLiteral("DIVERSOS"));
        EXPECT_EQ(d.lblTotal->caption(), QStringLiteral("350,50"));
        EXPECT_TRUE(d.b_conta->enabled());
        d.Data->setDate(tests::serverToday().addDays(-1));
        ui::testing::click(d.B_OK);
        EXPECT_TRUE(d.confirmado);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(movimentos(), QStringLiteral("350.50:DIVERSOS:R:1:971:97:1:-1"));
    EXPECT_EQ(recebimentos(), QStringLiteral("111:true:-1:100.00,112:true:-1:250.50,113:true:-1:0.00"));
    // the titles follow their receipts and leave the open list
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(sequencial_titulo_receber || ':' || valor_recebido || ':'"
                                   " || codigo_tipo_baixa || ':' || (data_baixa::date - current_date), ','"
                                   " ORDER BY sequencial_titulo_receber) FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber > 110")),
              QStringLiteral("111:100.00:LB:-1,112:250.50:LB:-1,113:0.00:LB:-1"));
    EXPECT_EQ(listados(*w), QList<qint64>{});
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.work_recebimento_conexao")), QStringLiteral("3"))
        << "the work rows stay until the next settlement";
}

TEST_F(RecebimentoBancoTest, DrawnDocumentNumberAndATitleTakenOut)
{
    exec(QStringLiteral("UPDATE talmo.config_talmo SET gera_doc_sequencial_bancario = 1"));
    ui::FormPtr<Liquidacao> w = abreJanela();
    marca(*w, {111, 112}, QStringLiteral("LB"));
    QString documento;
    session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
        documento = d.Edit7->text();
        EXPECT_EQ(documento, QString::number(qint64(d.seq_movimento_bancario)));
        ASSERT_TRUE(w->Q_Recebimento_Titulo->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 112));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        ui::testing::click(d.b_exclui);
        EXPECT_EQ(d.lblTotal->caption(), QStringLiteral("100,00"));
        ui::testing::click(d.B_OK);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(value(QStringLiteral("SELECT sequencial_movimento || ':' || documento FROM talmo_fin.movimento_bancario")),
              documento + QLatin1Char(':') + documento);
    EXPECT_EQ(movimentos(), QStringLiteral("100.00:") + documento + QStringLiteral(":R:1:971:97:1:0"));
    EXPECT_EQ(recebimentos(), QStringLiteral("111:true:0:100.00"));
    EXPECT_EQ(listados(*w), QList<qint64>{112}) << "the title taken out stays open";

    // the same document for the account and species is refused on leaving the field
    session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !"));
        ui::testing::typeAndLeave(d.Edit3, QStringLiteral("971-1"));
        ui::testing::typeAndLeave(d.Edit7, documento);
        EXPECT_EQ(session->dialogs.messages().last(),
                  QStringLiteral("ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !"));
        ui::testing::click(d.B_Cancela);
    });
    marca(*w, {}, QStringLiteral("LB"));
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.movimento_bancario")), QStringLiteral("1"));
}

TEST_F(RecebimentoBancoTest, AccountCheckedBeforeTheRequiredFields)
{
    ui::FormPtr<Liquidacao> w = abreJanela();
    marca(*w, {111}, QStringLiteral("LS"));
    session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
        EXPECT_EQ(d.Edit3->text(), QString()) << "a type without default account";
        EXPECT_EQ(d.Edit7->text(), QStringLiteral("BCO-111"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Número de Conta Corrente Inválido !"));
        ui::testing::click(d.B_OK);
        // inactive, of another company: refused the same way
        for (const char* conta : {"973-3", "972-2"}) {
            session->dialogs.answer(ui::mrOk, QStringLiteral("Número de Conta Corrente Inválido !"));
            ui::testing::typeAndLeave(d.Edit3, QLatin1String(conta));
            EXPECT_EQ(d.seq_conta, 0) << conta;
        }
        ui::testing::typeAndLeave(d.Edit3, QStringLiteral("971-1"));
        EXPECT_EQ(d.lblNomeConta->caption(), QStringLiteral("CONTA DA EMPRESA UM"));
        EXPECT_EQ(d.lblBanco->caption(), QStringLiteral("97 - BANCO DOS TESTES"));
        ui::testing::typeAndLeave(d.Edit6, QString());
        session->dialogs.answer(ui::mrOk, QStringLiteral("Falta Dados !"));
        ui::testing::click(d.B_OK);
        EXPECT_FALSE(d.modalEnded());
        ui::testing::click(d.B_Cancela);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(session->dialogs.messages().filter(QStringLiteral("Número de Conta")).size(), 3);
    EXPECT_EQ(movimentos(), QString());
}

TEST_F(RecebimentoBancoTest, AFailingReceiptLeavesNoMovement)
{
    exec(QStringLiteral("ALTER TABLE talmo_fin.recebimento_titulo ADD CONSTRAINT ck_recebimento_teste CHECK (valor_liquido < 200)"));
    ui::FormPtr<Liquidacao> w = abreJanela();
    marca(*w, {111, 112}, QStringLiteral("LB"));
    session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
        EXPECT_ANY_THROW(d.B_OKClick());
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
        EXPECT_FALSE(d.confirmado);
        ui::testing::click(d.B_Cancela);
    });
    ui::testing::click(w->b_baixar);
    exec(QStringLiteral("ALTER TABLE talmo_fin.recebimento_titulo DROP CONSTRAINT ck_recebimento_teste"));
    EXPECT_EQ(movimentos(), QString());
    EXPECT_EQ(recebimentos(), QString());
    EXPECT_EQ(listados(*w).size(), 2);
}

TEST_F(RecebimentoBancoTest, InsideTheCallersTransactionTheReceiptIsOnlyAPartOfIt)
{
    // the merchandise return keeps one transaction open over everything it hands over
    struct Caso {
        bool falha;
        const char* movimentos;
    };
    for (const Caso& c : {Caso{false, "350.50:DIVERSOS:R:1:971:97:1:0"}, Caso{true, ""}}) {
        SCOPED_TRACE(c.falha ? "failing receipt" : "receipt");
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.movimento_bancario;"
                            "UPDATE talmo_fin.titulo_receber SET numero_titulo = 'T-113' WHERE sequencial_titulo_receber = 113"));
        if (c.falha)
            exec(QStringLiteral("ALTER TABLE talmo_fin.recebimento_titulo ADD CONSTRAINT ck_recebimento_teste CHECK (valor_liquido < 200)"));
        ui::FormPtr<Liquidacao> w = abreJanela();
        marca(*w, {111, 112}, QStringLiteral("LB"));
        db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
        base.startTransaction();
        conn->exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET numero_titulo = 'DEV-113' WHERE sequencial_titulo_receber = 113"));
        session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
            if (c.falha) {
                EXPECT_ANY_THROW(d.B_OKClick());
                ui::testing::click(d.B_Cancela);
            } else {
                ui::testing::click(d.B_OK);
            }
            EXPECT_EQ(d.confirmado, !c.falha);
        });
        ui::testing::click(w->b_baixar);
        ASSERT_TRUE(base.inTransaction()) << "the caller's transaction is not ended by the receipt or its window";
        EXPECT_EQ(movimentos(), QString()) << "nothing committed before the caller commits";
        base.commit();
        if (c.falha)
            exec(QStringLiteral("ALTER TABLE talmo_fin.recebimento_titulo DROP CONSTRAINT ck_recebimento_teste"));
        EXPECT_EQ(movimentos(), QLatin1String(c.movimentos));
        EXPECT_EQ(value(QStringLiteral("SELECT numero_titulo FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 113")),
                  QStringLiteral("DEV-113"))
            << "the caller's own work before the receipt is kept";
        exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET data_baixa = NULL, valor_recebido = 0"
                            " WHERE sequencial_titulo_receber IN (111, 112)"));
    }
}

// ---- two stations

// A title of 1 500,00 settled here by bank, by an invoice receipt or by conversion while another station
// settles it, or a part of it: the other station commits while this one waits on the lock; this one is
// refused, names the title and writes nothing.
TEST_F(RecebimentoBancoTest, TwoStationsSettlingOneTitleOnlyOneWins)
{
    const QString banco = QStringLiteral(
        "INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, data, codigo_historico,"
        " codigo_especie_movimento, documento, valor, origem, codigo_empresa) VALUES"
        " (9801, 971, current_date, 97, 1, 'OUTRA', %1, 'R', 1);"
        "INSERT INTO talmo_fin.recebimento_titulo (sequencial_movimento_bancario, sequencial_titulo_receber,"
        " codigo_tipo_baixa, valor_bruto, valor_liquido, data) VALUES (9801, 116, 'LB', %1, %1, current_date)");
    const QString fatura = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto,"
        " valor_liquido, data_recebimento) VALUES (116, 'LD', 1500, 1500, current_date)");
    enum class Aqui { Banco, Fatura, Conversao };
    struct Caso {
        const char* nome;
        Aqui aqui;
        QString outra;
        const char* recusa;
        const char* depois; // received of 116 : movements : invoice receipts : conversions : titles
    };
    const QList<Caso> casos{
        {"bank + bank", Aqui::Banco, banco.arg(1500), "Título(s) já liquidado(s): DUO-116 !", "1500.00:1:0:0:4"},
        {"bank + invoice receipt", Aqui::Banco, fatura, "Título(s) já liquidado(s): DUO-116 !", "1500.00:0:1:0:4"},
        {"invoice receipt + bank", Aqui::Fatura, banco.arg(1500), "Título(s) já liquidado(s): DUO-116 !", "1500.00:1:0:0:4"},
        {"bank + a part by bank", Aqui::Banco, banco.arg(500), "é menor que o da baixa: DUO-116 !", "500.00:1:0:0:4"},
        {"conversion + bank", Aqui::Conversao, banco.arg(1500), "Título(s) já liquidado(s): DUO-116 !", "1500.00:1:0:0:4"},
        {"conversion + a part by bank", Aqui::Conversao, banco.arg(500), "mudou desde a seleção: DUO-116 !", "500.00:1:0:0:4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        addTitulo(116, {{QStringLiteral("valor"), QStringLiteral("1500.00")},
                        {QStringLiteral("numero_titulo"), QStringLiteral("'DUO-116'")}});
        ui::FormPtr<Liquidacao> w = abreJanela();
        std::optional<OutraEstacao> outra;
        const auto outraBaixa = [&] {
            outra.emplace(c.outra);
            outra->commitAfter(400);
            session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.recusa));
        };
        switch (c.aqui) {
        case Aqui::Banco:
            marca(*w, {116}, QStringLiteral("LB"));
            session->modal.once<RecebimentoBanco>([&](RecebimentoBanco& d) {
                outraBaixa();
                ui::testing::click(d.B_OK);
                EXPECT_FALSE(d.confirmado);
                EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
                ui::testing::click(d.B_Cancela);
            });
            break;
        case Aqui::Fatura:
            adicionaChave(*w, 116);
            tipo(*w, QStringLiteral("LD"));
            session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
                outraBaixa();
                ui::testing::click(d.B_Grava);
            });
            break;
        case Aqui::Conversao:
            marca(*w, {116}, QStringLiteral("LV"));
            session->modal.once<Conversao>([&](Conversao& d) {
                outraBaixa();
                converte(d);
                EXPECT_FALSE(d.confirmado);
                ui::testing::click(d.B_Cancela);
            });
            break;
        }
        ui::testing::click(w->b_baixar);
        outra.reset();
        EXPECT_TRUE(session->dialogs.messages().last().endsWith(QStringLiteral("!\rProcessamento Cancelado.")))
            << session->dialogs.messages().last().toStdString();
        EXPECT_EQ(value(QStringLiteral(
                      "SELECT (SELECT valor_recebido FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 116)"
                      " || ':' || (SELECT count(*) FROM talmo_fin.movimento_bancario)"
                      " || ':' || (SELECT count(*) FROM talmo_fin.recebimento_fatura)"
                      " || ':' || (SELECT count(*) FROM talmo_fin.conversao_titulo_receber)"
                      " || ':' || (SELECT count(*) FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber > 110)")),
                  QLatin1String(c.depois))
            << "only the other station's receipt";
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.movimento_bancario;"
                            "DELETE FROM talmo_fin.recebimento_fatura; DELETE FROM talmo_fin.titulo_receber"
                            " WHERE sequencial_titulo_receber = 116"));
    }
}

// Two part receipts of one title written at once by two stations: the title keeps both.
TEST_F(RecebimentoBancoTest, TwoPartReceiptsAtOnceAreBothReceived)
{
    const QString banco = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_titulo (sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto,"
        " valor_liquido, data) VALUES (117, 'LB', 500, 500, current_date)");
    const QString fatura = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto,"
        " valor_liquido, data_recebimento) VALUES (117, 'LD', 500, 500, current_date)");
    const QString cheque = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_titulo_cheque (sequencial_recebimento_cheque, sequencial_titulo_receber,"
        " codigo_tipo_baixa, valor_bruto, valor_liquido, data_recebimento)"
        " VALUES (nextval('talmo_fin.sq_recebimento_titulo_cheque'), 117, 'LC', 500, 500, current_date)");
    struct Caso {
        const char* nome;
        QString primeira, segunda;
    };
    for (const Caso& c : {Caso{"bank + bank", banco, banco}, Caso{"invoice + cheque", fatura, cheque}}) {
        SCOPED_TRACE(c.nome);
        addTitulo(117, {{QStringLiteral("valor"), QStringLiteral("2000.00")}, {QStringLiteral("abatimento"), QStringLiteral("50")}});
        {
            OutraEstacao primeira(c.primeira);
            primeira.commitAfter(300);
            OutraEstacao segunda(c.segunda); // its receipt waits for the first to commit
            segunda.commit();
        }
        EXPECT_EQ(value(QStringLiteral("SELECT valor_recebido || ':' || pkg_titulo_receber.valor_aberto(117) || ':'"
                                       " || (data_baixa IS NULL) FROM talmo_fin.titulo_receber"
                                       " WHERE sequencial_titulo_receber = 117")),
                  QStringLiteral("1000.00:950.00:true"));
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.recebimento_fatura;"
                            "DELETE FROM talmo_fin.recebimento_titulo_cheque;"
                            "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 117"));
    }
}

// A complementary or a substitute slip's title settles its source for what was open; undoing it opens the
// source again. A source settled meanwhile by another station is refused.
TEST_F(RecebimentoBancoTest, ComplementaryAndSubstituteSlipsSettleTheirSource)
{
    const QString gera = QStringLiteral(
        "CALL pkg_titulo_receber.gera_titulo_complementar(118, '%1', %2, NULL, 97, 971,"
        " localtimestamp(0) + interval '5 day', '%3', 'VA')");
    const auto origem = [this] {
        return value(QStringLiteral("SELECT valor_recebido || ':' || (data_baixa IS NOT NULL) || ':'"
                                    " || coalesce((SELECT string_agg(codigo_tipo_baixa || '/' || valor_bruto, ',')"
                                    "   FROM talmo_fin.recebimento_fatura WHERE sequencial_titulo_receber = 118), '-')"
                                    "  FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 118"));
    };
    for (const char* processo : {"C", "S"}) {
        SCOPED_TRACE(processo);
        addTitulo(118, {{QStringLiteral("valor"), QStringLiteral("333.33")}, {QStringLiteral("numero_titulo"), QStringLiteral("'118/1'")}});
        exec(QStringLiteral("INSERT INTO talmo_fin.recebimento_titulo (sequencial_titulo_receber, codigo_tipo_baixa,"
                            " valor_bruto, valor_liquido, data) VALUES (118, 'LB', 33.33, 33.33, current_date)"));
        exec(gera.arg(QStringLiteral("118/2")).arg(fin::kEmpenhoReceita).arg(QLatin1String(processo)));
        EXPECT_EQ(origem(), QStringLiteral("333.33:true:LV/300.00")) << "the part received by bank and the rest by the new title";
        EXPECT_EQ(value(QStringLiteral("SELECT valor || ':' || pkg_titulo_receber.valor_aberto(sequencial_titulo_receber)"
                                       " FROM talmo_fin.titulo_receber WHERE numero_titulo = '118/2'")),
                  QStringLiteral("300.00:300.00"));
        exec(QStringLiteral("CALL pkg_titulo_receber.exclui_titulo_complementar(118)"));
        EXPECT_EQ(origem(), QStringLiteral("33.33:false:-"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE numero_titulo = '118/2'")),
                  QStringLiteral("0"));

        // the rest received by another station while this one makes the new title
        {
            OutraEstacao outra(QStringLiteral("INSERT INTO talmo_fin.recebimento_fatura (sequencial_titulo_receber,"
                                              " codigo_tipo_baixa, valor_bruto, valor_liquido, data_recebimento)"
                                              " VALUES (118, 'LD', 300, 300, current_date)"));
            outra.commitAfter(300);
            db::Connection estaEstacao(tests::conninfo());
            try {
                estaEstacao.exec(gera.arg(QStringLiteral("118/3")).arg(fin::kEmpenhoReceita).arg(QLatin1String(processo)));
                ADD_FAILURE() << "a settled source took a new title";
            } catch (const db::DatabaseError& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Título(s) já liquidado(s): 118/1"))) << e.what();
            }
        }
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE numero_titulo = '118/3'")),
                  QStringLiteral("0"));
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.recebimento_fatura;"
                            "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 118"));
    }
}

// ---- settled tab

class LiquidadosTest : public RecebimentoBancoTest {
protected:
    void SetUp() override
    {
        RecebimentoBancoTest::SetUp();
        addTitulo(114, {{QStringLiteral("valor"), QStringLiteral("60")}});
        addTitulo(115, {{QStringLiteral("valor"), QStringLiteral("40")}});
        // an invoice receipt of 101, a bank movement of 111-113, a cheque for 102 (and part of 111), the
        // conversion of 103 into 114 and 115
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,
  codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES (9401, 101, current_date, 'LD', 100, 100);
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, data, codigo_historico,
  codigo_especie_movimento, documento, valor, origem, codigo_empresa) VALUES
  (9501, 971, current_date, 97, 1, 'DIVERSOS', 320.50, 'R', 1);
INSERT INTO talmo_fin.recebimento_titulo (sequencial_movimento_bancario, sequencial_titulo_receber, codigo_tipo_baixa,
  valor_bruto, valor_liquido, acrescimo1, data) VALUES
  (9501, 111, 'LB', 70, 70, 0, current_date), (9501, 112, 'LB', 250.50, 250.50, 0, current_date),
  (9501, 113, 'LB', 0, 0, 0, current_date);
INSERT INTO talmo_fin.cheque_pre (sequencial_cheque_pre, numero_cheque, valor, data) VALUES (9601, '123456', 130, current_date);
INSERT INTO talmo_fin.recebimento_titulo_cheque (sequencial_recebimento_cheque, sequencial_titulo_receber,
  data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES
  (9602, 102, current_date, 'LC', 100, 100), (9603, 111, current_date, 'LC', 30, 30);
INSERT INTO talmo_fin.link_recebimento_cheque (sequencial_recebimento_cheque, sequencial_cheque_pre) VALUES
  (9602, 9601), (9603, 9601);
INSERT INTO talmo_fin.conversao_titulo_receber (sequencial_conversao, codigo_empresa, data_conversao) VALUES
  (9701, 1, current_date);
INSERT INTO talmo_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao, sequencial_titulo_origem,
  sequencial_titulo_destino) VALUES (9702, 9701, 103, 114), (9703, 9701, 103, 115);
INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,
  codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES (9704, 103, current_date, 'LV', 100, 100);
)SQL"));
    }

    // The window on the settled tab, today's period, as the user enters it.
    ui::FormPtr<Liquidacao> abreLiquidados()
    {
        ui::FormPtr<Liquidacao> w = abreJanela();
        w->DataInicialLiquidados->setDate(tests::serverToday());
        w->DataFinalLiquidados->setDate(tests::serverToday());
        ui::testing::selectPage(w->tsLiquidados);
        return w;
    }

    static QStringList linhas(Liquidacao& w)
    {
        QStringList l;
        db::Query& q = *w.Q_Baixa;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(QStringLiteral("ESPECIE")).asString() + QLatin1Char(':')
                    + q.fieldByName(QStringLiteral("DOCUMENTO")).asString() + QLatin1Char(':')
                    + q.fieldByName(QStringLiteral("VALOR")).asDecimal().toString() + QLatin1Char(':')
                    + q.fieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).asString();
        l.sort();
        return l;
    }

    static void linha(Liquidacao& w, const QString& especie)
    {
        ASSERT_TRUE(w.Q_Baixa->locate(QStringLiteral("ESPECIE"), especie)) << especie.toStdString();
    }

    static QList<qint64> titulosDaLinha(Liquidacao& w)
    {
        return chavesGrade(*w.dbgDetalheMovimento, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    }

    QString titulo(qint64 chave) const
    {
        return value(QStringLiteral("SELECT valor_recebido || ':' || coalesce(codigo_tipo_baixa, '-') || ':'"
                                    " || (data_baixa IS NOT NULL) FROM talmo_fin.titulo_receber"
                                    " WHERE sequencial_titulo_receber = %1")
                         .arg(chave));
    }
};

TEST_F(LiquidadosTest, FourKindsOfLinesAndWhatEachOffers)
{
    ui::FormPtr<Liquidacao> w = abreLiquidados();
    EXPECT_EQ(w->permite_cancelar, 1);
    ASSERT_TRUE(w->Q_Baixa->active()) << "both dates filled: the search ran on entering";
    EXPECT_EQ(w->DBLookupComboBox3->keyValue().toString(), QStringLiteral("0"));
    EXPECT_EQ(linhas(*w), (QStringList{QStringLiteral("1:DIVERSOS:320.50:LB"), QStringLiteral("CONV.:9701:100.00:LV"),
                                       QStringLiteral("P R E:123456:130.00:LC"), QStringLiteral("T I T:LIQ-101:100.00:LD")}));
    EXPECT_EQ(w->lblQuantidade->caption(), QStringLiteral("4"));
    EXPECT_EQ(w->lblValorTotal->caption(), QStringLiteral("650,50"));

    struct Caso {
        const char* especie;
        QList<qint64> titulos;
        bool modifica, cancelaTitulo, imprime;
    };
    const QList<Caso> casos{
        {"1", {111, 112, 113}, true, true, false},
        {"P R E", {111, 102}, true, false, false},
        {"T I T", {101}, true, false, false},
        {"CONV.", {103}, false, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.especie);
        linha(*w, QLatin1String(c.especie));
        EXPECT_EQ(titulosDaLinha(*w), c.titulos);
        EXPECT_EQ(w->b_modifica->enabled(), c.modifica);
        EXPECT_EQ(w->SpeedButton2->enabled(), c.cancelaTitulo);
        EXPECT_EQ(w->b_imprime_liquidados->visible(), c.imprime);
        EXPECT_TRUE(w->b_cancelar->enabled());
    }

    // one type: only its lines; the notes of a conversion are not built here yet
    w->DBLookupComboBox3->setKeyValue(QStringLiteral("LB"));
    ui::testing::click(w->SpeedButton1);
    EXPECT_EQ(linhas(*w), QStringList{QStringLiteral("1:DIVERSOS:320.50:LB")});
    EXPECT_EQ(w->lblValorTotal->caption(), QStringLiteral("320,50"));

    // a period without its first date is said, the list stays
    w->DataInicialLiquidados->setText(QString());
    session->dialogs.answer(ui::mrOk, QStringLiteral("Informe as duas datas do período !"));
    ui::testing::click(w->SpeedButton1);
    EXPECT_EQ(linhas(*w).size(), 1);
    w->DataInicialLiquidados->setDate(tests::serverToday());

    // without the right to cancel: both cancels off, the accounts still change
    w->permite_cancelar = 0;
    ui::testing::click(w->SpeedButton1);
    EXPECT_FALSE(w->b_cancelar->enabled());
    EXPECT_FALSE(w->SpeedButton2->enabled());
    EXPECT_TRUE(w->b_modifica->enabled());
}

TEST_F(LiquidadosTest, UndoingOneTitleOfAMovementAndWholeSettlements)
{
    ui::FormPtr<Liquidacao> w = abreLiquidados();
    EXPECT_EQ(titulo(111), QStringLiteral("100.00:LB:true")) << "70 by bank and 30 by cheque";

    // one title of three: the movement keeps the other two; the title keeps its cheque part
    linha(*w, QStringLiteral("1"));
    ASSERT_TRUE(w->Q_Recebimento->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 111));
    ui::testing::click(w->SpeedButton2);
    EXPECT_EQ(value(QStringLiteral("SELECT valor FROM talmo_fin.movimento_bancario WHERE sequencial_movimento = 9501")),
              QStringLiteral("250.50"));
    EXPECT_EQ(titulo(111), QStringLiteral("30.00:LC:false"));
    EXPECT_EQ(titulosDaLinha(*w), (QList<qint64>{112, 113}));
    EXPECT_TRUE(linhas(*w).contains(QStringLiteral("1:DIVERSOS:250.50:LB"))) << "the line shows the new value";

    // the whole movement: its receipts and the movement go, the titles reopen
    linha(*w, QStringLiteral("1"));
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
    ui::testing::click(w->b_cancelar);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.movimento_bancario")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.recebimento_titulo")), QStringLiteral("0"));
    EXPECT_EQ(titulo(112), QStringLiteral("0.00:-:false"));
    EXPECT_EQ(linhas(*w).size(), 3);

    // "No": nothing
    linha(*w, QStringLiteral("T I T"));
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
    ui::testing::click(w->b_cancelar);
    EXPECT_EQ(linhas(*w).size(), 3);

    // an invoice receipt, the cheque with its receipts, the conversion
    for (const char* especie : {"T I T", "P R E", "CONV."}) {
        SCOPED_TRACE(especie);
        linha(*w, QLatin1String(especie));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
        ui::testing::click(w->b_cancelar);
    }
    EXPECT_EQ(linhas(*w), QStringList{});
    EXPECT_FALSE(w->b_cancelar->enabled());
    EXPECT_EQ(value(QStringLiteral("SELECT (SELECT count(*) FROM talmo_fin.cheque_pre) || ':'"
                                   " || (SELECT count(*) FROM talmo_fin.recebimento_titulo_cheque) || ':'"
                                   " || (SELECT count(*) FROM talmo_fin.item_conversao_receber) || ':'"
                                   " || (SELECT count(*) FROM talmo_fin.conversao_titulo_receber) || ':'"
                                   " || (SELECT count(*) FROM talmo_fin.recebimento_fatura WHERE id_recebimento_fatura = 9401)")),
              QStringLiteral("0:0:0:0:0"));
    EXPECT_EQ(titulo(101), QStringLiteral("0.00:-:false"));
    EXPECT_EQ(titulo(111), QStringLiteral("0.00:-:false"));
}

TEST_F(LiquidadosTest, AConversionSettlesItsOriginAndItsUndoOpensIt)
{
    addTitulo(116, {{QStringLiteral("valor"), QStringLiteral("820.50")}});
    exec(QStringLiteral("INSERT INTO talmo_fin.recebimento_fatura (sequencial_titulo_receber, codigo_tipo_baixa,"
                        " valor_bruto, valor_liquido, data_recebimento) VALUES (116, 'LD', 20.50, 20.50, current_date - 1)"));
    ui::FormPtr<Liquidacao> w = abreJanela();
    marca(*w, {116}, QStringLiteral("LV"));
    session->modal.once<Conversao>([&](Conversao& c) {
        converte(c);
        EXPECT_TRUE(c.confirmado);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(titulo(116), QStringLiteral("820.50:LV:true"));
    const QString conversao = value(QStringLiteral("SELECT sequencial_conversao FROM talmo_fin.recebimento_fatura"
                                                   " WHERE sequencial_titulo_receber = 116 AND codigo_tipo_baixa = 'LV'"));
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(t.valor || ':' || (t.data_baixa IS NULL), ',')"
                                   "  FROM talmo_fin.item_conversao_receber i"
                                   "  JOIN talmo_fin.titulo_receber t ON t.sequencial_titulo_receber = i.sequencial_titulo_destino"
                                   " WHERE i.sequencial_conversao = %1")
                        .arg(conversao)),
              QStringLiteral("800.00:true"))
        << "the new title owes what the origin did";
    EXPECT_EQ(listados(*w), QList<qint64>{});

    ui::testing::selectPage(w->tsLiquidados);
    w->DataInicialLiquidados->setDate(tests::serverToday());
    w->DataFinalLiquidados->setDate(tests::serverToday());
    ui::testing::click(w->SpeedButton1);
    ASSERT_TRUE(w->Q_Baixa->locate(QStringLiteral("DOCUMENTO"), conversao));
    EXPECT_EQ(titulosDaLinha(*w), QList<qint64>{116});
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
    ui::testing::click(w->b_cancelar);
    EXPECT_EQ(titulo(116), QStringLiteral("20.50:LD:false")) << "open again, with its earlier part";
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.recebimento_fatura WHERE sequencial_titulo_receber = 116")),
              QStringLiteral("1"));
}

TEST_F(LiquidadosTest, TheOnlyTitleOfAMovementTakesTheMovement)
{
    exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo WHERE sequencial_titulo_receber IN (111, 113)"));
    ui::FormPtr<Liquidacao> w = abreLiquidados();
    linha(*w, QStringLiteral("1"));
    ui::testing::click(w->SpeedButton2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.movimento_bancario")), QStringLiteral("0"));
    EXPECT_EQ(linhas(*w).filter(QStringLiteral("DIVERSOS")), QStringList{});
}

TEST_F(LiquidadosTest, ReturnModeLeavesTheTransactionToTheReturn)
{
    ui::FormPtr<Liquidacao> w = abreLiquidados();
    w->devolucao = true;
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    linha(*w, QStringLiteral("1"));
    ui::testing::click(w->SpeedButton2);
    linha(*w, QStringLiteral("T I T"));
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
    ui::testing::click(w->b_cancelar);
    ASSERT_TRUE(base.inTransaction());
    base.rollback();
    EXPECT_EQ(value(QStringLiteral("SELECT (SELECT count(*) FROM talmo_fin.recebimento_titulo) || ':'"
                                   " || (SELECT count(*) FROM talmo_fin.recebimento_fatura)")),
              QStringLiteral("3:2"));
}

TEST_F(LiquidadosTest, OutsideReturnModeACancellationCommitsOnlyWhatItBegan)
{
    ui::FormPtr<Liquidacao> w = abreLiquidados();
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    base.startTransaction();
    linha(*w, QStringLiteral("T I T"));
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
    ui::testing::click(w->b_cancelar);
    ASSERT_TRUE(base.inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.recebimento_fatura")), QStringLiteral("2"))
        << "the caller's transaction holds the cancellation";
    base.rollback();
    w->Q_Baixa->close();
    w->Q_Baixa->open();
    linha(*w, QStringLiteral("T I T"));
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
    ui::testing::click(w->b_cancelar);
    EXPECT_FALSE(base.inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.recebimento_fatura")), QStringLiteral("1"));
}

TEST_F(LiquidadosTest, AccountsOfAStoredReceiptChangeAlone)
{
    exec(QStringLiteral("UPDATE talmo_fin.recebimento_titulo SET acrescimo1 = 5, valor_liquido = 255.50"
                        " WHERE sequencial_titulo_receber = 112"));
    ui::FormPtr<Liquidacao> w = abreLiquidados();
    const QString textoTrabalho = w->Q_Recebimento_Titulo->sqlText();
    linha(*w, QStringLiteral("1"));
    ASSERT_TRUE(w->Q_Recebimento->locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 112));
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{d.DBEdit1, d.DBEdit6, d.DBEdit7, d.DBEdit9, d.DBMemo1})
            EXPECT_FALSE(c->enabled()) << c->name().toStdString();
        EXPECT_EQ(d.txtNumero->caption(), QStringLiteral("T-112"));
        ui::testing::typeAndLeave(d.fldCA1->edit(), QStringLiteral("97102"));
        ui::testing::click(d.B_Grava);
    });
    ui::testing::click(w->b_modifica);
    EXPECT_EQ(value(QStringLiteral("SELECT conta_acrescimo1 || ':' || valor_liquido FROM talmo_fin.recebimento_titulo"
                                   " WHERE sequencial_titulo_receber = 112")),
              QStringLiteral("97102:255.50"));
    EXPECT_EQ(w->Q_Recebimento_Titulo->sqlText(), textoTrabalho) << "the work query is not pointed elsewhere";

    // an invoice receipt by its own key
    exec(QStringLiteral("UPDATE talmo_fin.recebimento_fatura SET desconto1 = 3 WHERE id_recebimento_fatura = 9401"));
    linha(*w, QStringLiteral("T I T"));
    session->modal.once<DetalheRecebimento>([&](DetalheRecebimento& d) {
        ui::testing::typeAndLeave(d.fldCD1->edit(), QStringLiteral("97103"));
        ui::testing::click(d.B_Grava);
    });
    ui::testing::click(w->b_modifica);
    EXPECT_EQ(value(QStringLiteral("SELECT conta_desconto1 FROM talmo_fin.recebimento_fatura WHERE id_recebimento_fatura = 9401")),
              QStringLiteral("97103"));
}

} // namespace

namespace {

// "Imprime" before "&OK": the note reads the destination title that is still only in the dialog's list, and once
// it was shown nothing of it stays written; "&OK" then writes it once.
TEST_F(LiquidadosTest, ThePromissoryNoteOfADestinationTitleNotYetConfirmedReadsItAndLeavesNothingWritten)
{
    addTitulo(117, {{QStringLiteral("valor"), QStringLiteral("300.00")}});
    ui::FormPtr<Liquidacao> w = abreJanela();
    marca(*w, {117}, QStringLiteral("LV"));
    const auto instalado = finance::notaPromissoriaCreation().creator();
    const auto repoe = qScopeGuard([&] { finance::notaPromissoriaCreation().install(instalado); });
    QStringList lidos;
    finance::notaPromissoriaCreation().install([&](const QList<qint64>& titulos) {
        for (qint64 t : titulos) {
            db::Query q;
            q.setSql(QStringLiteral("SELECT numero_titulo || ':' || valor FROM talmo_fin.titulo_receber"
                                    " WHERE sequencial_titulo_receber = %1")
                         .arg(t));
            q.open();
            lidos << (q.isEmpty() ? QStringLiteral("nada") : q.field(0).asString());
        }
    });
    qint64 destino = 0;
    session->modal.once<Conversao>([&](Conversao& c) {
        db::Query& d = *c.Q_Titulo_Destino;
        d.append();
        set(d, "CODIGO_ESPECIE", QStringLiteral("10"));
        set(d, "NUMERO_TITULO", QStringLiteral("NP-117"));
        const QDateTime vencimento(QDate::currentDate().addDays(30), QTime(0, 0));
        set(d, "DATA_VENCIMENTO_ORIGINAL", vencimento);
        set(d, "DATA_VENCIMENTO", vencimento);
        d.post();
        destino = d.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value().toLongLong();
        ui::testing::click(c.B_Imprime);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1")
                            .arg(destino)),
                  QStringLiteral("0"));
        ui::testing::click(c.B_OK);
        EXPECT_TRUE(c.confirmado);
    });
    ui::testing::click(w->b_baixar);
    EXPECT_EQ(lidos, QStringList{QStringLiteral("NP-117:300.00")});
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1")
                        .arg(destino)),
              QStringLiteral("1"));
}

} // namespace
