// The title editor's settlement history: the rows of each receipt source and what was received.
#include "frame/routines/control_routines.h"
#include "platform/db/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"

namespace {

using Editor = finance::TF_Titulo_Receber_Novo_Detalhe;

// Tells whether the editor is still waiting for the user. A window that is hidden, has ended its
// modal loop or already holds a modal result is not to be closed a second time.
bool recebimentosAberto(const ui::Form& e) { return e.isVisible() && !e.modalEnded() && e.modalResult() == ui::mrNone; }

// Bank data is seeded for the suite and receipts are wiped before each test. The helpers reach the
// editor as a user does, through B_Altera on the list form. Insert receipts with exec() before
// calling resumo or linhas: each call opens a new list and editor, so it shows what the tables
// hold at that moment.
class RecebimentosTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        // Being static, the flag outlives the call; it is handed to the base together with the
        // SQL. Only the tipo_baixa and banco inserts tolerate an existing row, keys 91 to 96 are
        // inserted plainly. The rows form chains that the expected texts depend on: movement 93
        // belongs to account 92 of agency 91, so a bank receipt shows 0651 and 12345-6, and row 96
        // ties cheque 94 to transaction type 95, hence CHQ-95.
        static bool pronto = false;
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) VALUES
  ('BC', 'BAIXA BANCO', 'B'), ('DV', 'DEVOLUCAO', 'D'), ('AC', 'ACORDO', 'A')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (341, 'BANCO ITAU') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia) VALUES (91, 341, '0651');
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia,
                                      numero_conta) VALUES (92, 1, 341, 91, '12345-6');
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento,
                                          data_movimento) VALUES (93, 92, 'DEP', 'DOC-77', '2026-03-11');
INSERT INTO talmo_fin.cheque_pre (sequencial_cheque_pre, numero_cheque, codigo_banco, sequencial_agencia, conta)
VALUES (94, '000123', 341, 91, '555-1');
INSERT INTO talmo_fin.transacao_tipo_baixa (id_transacao_tipo_baixa, codigo_transacao) VALUES (95, 'CHQ-95');
INSERT INTO talmo_fin.transacao_baixas_efetuadas (id_transacao_baixas_efetuadas, id_transacao_tipo_baixa,
                                                  sequencial_cheque_pre) VALUES (96, 95, 94);
)SQL"));
    }
    void SetUp() override
    {
        TitulosTest::SetUp();
        // A receipt left over for title 700 would add rows and amounts to the next test, so all
        // four source tables are emptied. The setting goes back to 0 because one case below turns
        // it on.
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.recebimento_fatura;"
                            "DELETE FROM talmo_fin.recebimento_titulo_cheque; DELETE FROM talmo_ger.recebimento_fatura_wf;"
                            "UPDATE talmo.config_talmo SET controla_lucro_perda = 0;"));
        // Field values are SQL text, so a string brings its own quotes. T-700 is the number that
        // the FAT and BAI rows show as DOCUMENTO.
        addTitulo(700, {{QStringLiteral("numero_titulo"), QStringLiteral("'T-700'")}});
    }
    // The received summary of a title as the editor opens it: N|E1|E2|DOLAR, and the national total shown.
    QString resumo(qint64 chave, QString* mostrado = nullptr)
    {
        QString saida;
        auto registro = novoRegistro();
        abre(*registro, 1, chave, "S", "S", "S");
        // The steps are handed over first and run when the click on B_Altera below opens the
        // editor. That is why saida is filled only after click() has returned, and why the click
        // must stay last.
        noEditor([&](Editor& e) {
            QStringList l;
            for (const char* f : {"VALOR_LIQUIDO_N", "VALOR_LIQUIDO_E1", "VALOR_LIQUIDO_E2", "VALOR_LIQUIDO_DOLAR"})
                l << e.Q_Resumo->fieldByName(QLatin1String(f)).displayText();
            saida = l.join(QLatin1Char('|'));
            if (mostrado)
                *mostrado = e.txtLiquidadoN->caption();
            // The answer must be queued before close() can ask. It is queued only for a changed
            // record, since otherwise no question would use it up and it would stay pending.
            if (frame::RegistroAlterado(e.MainTable))
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        });
        registro->B_Altera->click();
        return saida;
    }
    // The rows of the settlements grid, one text per row: the columns named, "|" between them.
    QStringList linhas(const QStringList& campos, double* recebido = nullptr)
    {
        QStringList saida;
        auto registro = novoRegistro();
        abre(*registro, 1, 700, "S", "S", "S");
        noEditor([&](Editor& e) {
            e.PageControl1->setActivePage(e.tsHistoricoRecebimento);
            db::Query& q = *e.Q_Recebimentos;
            // The texts below are read from the query and not from the grid's cells, so this check
            // is what ties them to the number of rows on screen.
            EXPECT_EQ(e.dbgRecebimentos->rowCount(), q.recordCount());
            for (q.first(); !q.eof(); q.next()) {
                QStringList l;
                for (const QString& c : campos)
                    l << q.fieldByName(c).displayText();
                saida << l.join(QLatin1Char('|'));
                // Overwritten on each pass, so the caller gets the figure of the last row. With no
                // rows the caller's variable keeps its old value.
                if (recebido)
                    *recebido = q.fieldByName(QStringLiteral("VALOR_RECEBIDO")).asFloat();
            }
            if (recebimentosAberto(e)) {
                if (frame::RegistroAlterado(e.MainTable))
                    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        registro->B_Altera->click();
        return saida;
    }
};

// The order here is the order of the texts between the bars in the expected rows. Moving or adding
// a field means rewriting each expected row that is compared with it.
const QStringList kCampos{QStringLiteral("ESPECIE"),    QStringLiteral("DOCUMENTO"),     QStringLiteral("BANCO"),
                          QStringLiteral("AGENCIA"),    QStringLiteral("CONTA"),         QStringLiteral("VALOR"),
                          QStringLiteral("ACRESCIMOS"), QStringLiteral("DESCONTOS"),     QStringLiteral("VALOR_LIQUIDO"),
                          QStringLiteral("SITUACAO"),   QStringLiteral("DESCRICAO_ORIGEM_LANCAMENTO"),
                          QStringLiteral("ID_TRANSACAO_LIQUIDACAO")};

TEST_F(RecebimentosTest, EachSourceGivesItsRowAndTheReceivedSum)
{
    // The row shows each pair of surcharges and discounts added up: 1 + 2 gives 3,00 and 3 + 2
    // gives 5,00, and 60 + 3 - 5 is the net 58. Type BC has tipo B, which ends the id 00000700-B
    // after the title's key padded to eight digits.
    const QString banco = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber,"
        " moeda_recebimento, sequencial_movimento_bancario, data_recebimento, codigo_tipo_baixa, valor_bruto,"
        " valor_liquido, acrescimo1, acrescimo2, desconto1, desconto2) VALUES"
        " (1, 700, 1, 93, '2026-03-10', 'BC', 60, 58, 1, 2, 3, 2);");
    // The NULL surcharge must show as 0,00 and not blank the sum. The net is shown as stored,
    // 20,00, although a discount of 1 stands beside it. Origin PAG is what turns the last but one
    // text into Pagar.
    const QString faturaD = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,"
        " codigo_tipo_baixa, valor_bruto, valor_liquido, acrescimo1, desconto2, origem_lancamento) VALUES"
        " (2, 700, '2026-03-12', 'DV', 20, 20, NULL, 1, 'PAG');");
    // No origin is given here, and the expected text is then Receber. Type AC has tipo A, the kind
    // whose amount depends on the profit-or-loss setting.
    const QString faturaA = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,"
        " codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES (3, 700, '2026-03-13', 'AC', 5, 5);");
    // Dated one day before the bank receipt but inserted after it, so the combined case can only
    // pass when the rows are ordered by date. The link to cheque 94 supplies number 000123 and
    // account 555-1.
    const QString cheque = QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_titulo_cheque (sequencial_recebimento_cheque, sequencial_titulo_receber,"
        " data_recebimento, codigo_tipo_baixa, moeda_recebimento, valor_bruto, valor_liquido) VALUES"
        " (4, 700, '2026-03-09', 'BC', 1, 15, 15);"
        "INSERT INTO talmo_fin.link_recebimento_cheque VALUES (4, 94);");
    // Two workflow rows that differ in situacao: P must be listed as waiting for approval, A must
    // not appear at all. Different amounts, 7 and 8, show which one was picked.
    const QString pendente = QStringLiteral(
        "INSERT INTO talmo_ger.recebimento_fatura_wf (id_recebimento_fatura_wf, sequencial_titulo_receber, situacao,"
        " data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES"
        " (5, 700, 'P', '2026-03-14', 'DV', 7, 7), (6, 700, 'A', '2026-03-14', 'DV', 8, 8);");
    // One run of the loop: the receipts to insert, the setting to use, the rows expected in order,
    // and the received sum expected on the last of them.
    struct Caso {
        const char* nome;
        QString sql;
        int controlaLucroPerda;
        QStringList esperadas;
        double recebido;
    };
    const QString bancoLinha = QStringLiteral("DEP|DOC-77|341|0651|12345-6|60,00|3,00|5,00|58,00|Aprovação|Receber|"
                                              "00000700-B");
    // The setting changes the sum but not the rows. With 0 the AC receipt of 5 is still listed yet
    // the sum stays 20; with 1 it is 20 + 5 = 25. Cheque and bank together give 15 + 58 = 73, and
    // a pending receipt adds nothing, so its sum is 0.
    const QList<Caso> casos{
        {"bank receipt only", banco, 0, {bancoLinha}, 58},
        {"invoice receipts, profit-or-loss off: only D and F count", faturaD + faturaA, 0,
         {QStringLiteral("FAT|T-700|0||0|20,00|0,00|1,00|20,00|Aprovação|Pagar|00000700-D"),
          QStringLiteral("FAT|T-700|0||0|5,00|0,00|0,00|5,00|Aprovação|Receber|00000700-A")},
         20},
        {"invoice receipts, profit-or-loss on: every one counts", faturaD + faturaA, 1,
         {QStringLiteral("FAT|T-700|0||0|20,00|0,00|1,00|20,00|Aprovação|Pagar|00000700-D"),
          QStringLiteral("FAT|T-700|0||0|5,00|0,00|0,00|5,00|Aprovação|Receber|00000700-A")},
         25},
        {"cheque receipt, then the bank's by date", banco + cheque, 0,
         {QStringLiteral("PRE|000123|341|0651|555-1|15,00|0,00|0,00|15,00|Aprovação|Receber|CHQ-95"), bancoLinha}, 73},
        {"pending invoice receipt, the approved one left out", pendente, 0,
         {QStringLiteral("FAT|T-700|0||0|7,00|0,00|0,00|7,00|Aguardando Aprovação|Receber|00000700-D")}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // SetUp runs once for the whole test, so each case has to clear the receipts of the one
        // before. The arg() call binds to the literal alone and the case's SQL is appended
        // afterwards, so a percent sign in it would not be taken for a placeholder.
        exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_titulo; DELETE FROM talmo_fin.recebimento_fatura;"
                            "DELETE FROM talmo_fin.recebimento_titulo_cheque; DELETE FROM talmo_ger.recebimento_fatura_wf;"
                            "UPDATE talmo.config_talmo SET controla_lucro_perda = %1;")
                 .arg(c.controlaLucroPerda)
             + c.sql);
        // No case expects -1, so a grid without rows, which leaves the variable untouched, cannot
        // pass for a sum of 0.
        double recebido = -1;
        EXPECT_EQ(linhas(kCampos, &recebido), c.esperadas);
        EXPECT_DOUBLE_EQ(recebido, c.recebido);
    }
}

TEST_F(RecebimentosTest, AClickOnAColumnTitleSortsTheSettlementsByIt)
{
    // The two orders must differ for the test to prove anything: by date T-700 of February
    // precedes DOC-77 of March, by document DOC-77 comes first.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber,"
        " moeda_recebimento, sequencial_movimento_bancario, data_recebimento, valor_bruto, valor_liquido) VALUES"
        " (21, 700, 1, 93, '2026-03-01', 50, 50);"
        "INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,"
        " codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES (22, 700, '2026-02-01', 'DV', 20, 20);"));
    auto registro = novoRegistro();
    abre(*registro, 1, 700, "S", "S", "S");
    QStringList documentos;
    noEditor([&](Editor& e) {
        // Looked up by field name, so the test does not depend on the column's position. The
        // ASSERT leaves only this lambda, but it does so before the pointer is dereferenced.
        ui::GridColumn* coluna = nullptr;
        for (int i = 0; i < e.dbgRecebimentos->columnCount(); ++i)
            if (e.dbgRecebimentos->column(i)->fieldName() == QLatin1String("DOCUMENTO"))
                coluna = e.dbgRecebimentos->column(i);
        ASSERT_NE(coluna, nullptr);
        e.dbgRecebimentos->onTitleClick(*coluna);
        db::Query& q = *e.Q_Recebimentos;
        for (q.first(); !q.eof(); q.next())
            documentos << q.fieldByName(QStringLiteral("DOCUMENTO")).asString();
        e.close();
    });
    registro->B_Altera->click();
    EXPECT_EQ(documentos, QStringList({QStringLiteral("DOC-77"), QStringLiteral("T-700")}))
        << "by date the invoice's comes first";
}

TEST_F(RecebimentosTest, ATitleSettledOnlyByItsOwnDateShowsOneBaiRow)
{
    // SetUp left no receipts, so the title's own settlement fields are the only source. The gross
    // 100,00 is the title's value and the net 98,00 its valor_recebido.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET data_baixa = '2026-03-20', valor_recebido = 98,"
                        " usuario_baixa = 'MARIA', codigo_tipo_baixa = 'BC' WHERE sequencial_titulo_receber = 700"));
    EXPECT_EQ(linhas({QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"), QStringLiteral("VALOR"),
                      QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("USUARIO"), QStringLiteral("DATA")}),
              QStringList{QStringLiteral("BAI|T-700|100,00|98,00|MARIA|20/03/2026")});
    // a receipt row takes its place
    exec(QStringLiteral("INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber,"
                        " data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES"
                        " (7, 700, '2026-03-20', 'DV', 98, 98)"));
    // The title still has its data_baixa here, so it is the receipt's presence that removes the
    // BAI row. Both together would count the same 98 twice.
    EXPECT_EQ(linhas({QStringLiteral("ESPECIE")}), QStringList{QStringLiteral("FAT")});
}

TEST_F(RecebimentosTest, TheReceivedSummaryPerCurrencyAndForeignAccountSetting)
{
    // national 50 by the bank; foreign 1 (index 2) 10 and index 5 4 by the bank, index 5 received first;
    // national 20 by invoice and 5 by cheque
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber,"
        " moeda_recebimento, sequencial_movimento_bancario, data_recebimento, valor_bruto, valor_liquido) VALUES"
        " (11, 700, 1, 30, '2026-03-01', 50, 50), (12, 700, 2, 20, '2026-03-02', 10, 10),"
        " (13, 700, 5, 10, '2026-03-03', 4, 4);"
        "INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber, data_recebimento,"
        " codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES (14, 700, '2026-03-04', 'DV', 20, 20);"
        "INSERT INTO talmo_fin.recebimento_titulo_cheque (sequencial_recebimento_cheque, sequencial_titulo_receber,"
        " data_recebimento, moeda_recebimento, valor_bruto, valor_liquido) VALUES (15, 700, '2026-03-05', 1, 5, 5);"));
    struct Caso {
        int contaMoedaInternacional;
        const char* esperado;
    } casos[] = {
        // 0: foreign 1 is its own sum; foreign 2 has none and takes the second currency received (index 2)
        {0, "75,00|10,00|10,00|75,00"},
        // 1: the first and second currencies received, in the order of their bank movements
        {1, "75,00|4,00|10,00|75,00"},
    };
    // The receipts stay the same and only the setting changes. National is 50 + 20 + 5 = 75 in
    // both runs. Movements 10, 20 and 30 run against the receipt dates, so with 1 index 5 comes
    // first with 4,00 and index 2 second with 10,00; ordering by date would swap them.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.contaMoedaInternacional);
        exec(QStringLiteral("UPDATE talmo.config_talmo SET conta_moeda_internacional = %1").arg(c.contaMoedaInternacional));
        QString mostrado;
        EXPECT_EQ(resumo(700, &mostrado), QLatin1String(c.esperado));
        EXPECT_EQ(mostrado, QStringLiteral("75,00"));
    }
    // SetUp in this class resets only controla_lucro_perda, so this setting is put back here for
    // the title below and for later tests.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET conta_moeda_internacional = NULL"));

    // a dollar title settled by an invoice through an exchange movement: national at the movement's rate
    addTitulo(701, {{QStringLiteral("codigo_indice"), QStringLiteral("2")}});
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.contrato_cambio (id_contrato_cambio, numero_contrato) VALUES (16, 'CC-16');"
        "INSERT INTO talmo_fin.movimento_contrato_cambio (id_movimento_contrato_cambio, id_contrato_cambio, valor,"
        " taxa_conversao) VALUES (17, 16, 30, 5.123);"
        "INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber,"
        " id_movimento_contrato_cambio, data_recebimento, codigo_tipo_baixa, valor_bruto, valor_liquido) VALUES"
        " (18, 701, 17, '2026-03-06', 'DV', 30, 30);"));
    // 30 at the movement's rate of 5.123 gives 153,69 national, while the 30,00 itself stays in
    // the first foreign sum.
    EXPECT_EQ(resumo(701), QStringLiteral("153,69|30,00|0,00|0,00"));
    // Rows that refer to others go first: the receipt names movement 17, which names contract 16.
    // SetUp does not empty the two exchange tables.
    exec(QStringLiteral("DELETE FROM talmo_fin.recebimento_fatura; DELETE FROM talmo_fin.movimento_contrato_cambio;"
                        "DELETE FROM talmo_fin.contrato_cambio;"));
}

} // namespace
