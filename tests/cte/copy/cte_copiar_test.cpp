// The copy dialog as the register opens it on its current CTe: the source by number or key, the check
// boxes, the checks before a copy, the copy itself in one transaction, and a second workstation drawing a
// number while a copy is under way.
#include "cte/api/install_windows.h"
#include "cte/copy/tf_cte_copiar.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

using Dialog = cte::TF_CteCopiar;

// The tests store their CTes with source(), then work in the dialog through copiar(), whose lambda
// runs while the dialog is shown. Results are read back both from the dialog's controls and from
// the database.
class CteCopiarTest : public CteTest {
protected:
    // These must match the ids in the INSERT of SetUp: 951 is a manual category with series 900
    // and species NFST, 952 has neither series nor species.
    static constexpr int kManual = 951, kFrete = 952;

    void SetUp() override
    {
        CteTest::SetUp();
        // another test may have left a stand-in in the slot
        cte::installWindows();
        // Categories left by an earlier test are kept as they are. The counters are emptied, so a
        // number drawn in a test does not depend on draws made before it.
        exec(QStringLiteral(
            "INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, documento_manual, serie, especie) "
            "VALUES (951, 'MANUAL TESTE', 1, 900, 'NFST'), (952, 'FRETE TESTE', 0, NULL, NULL) "
            "ON CONFLICT DO NOTHING;"
            "DELETE FROM talmo_fis.cte_numeracao;"));
    }

    // A CTe of the register's company and emitter with a number, a category and its sender, recipient and
    // taker.
    static void source(int id, int numero, int categoria = kFrete, const QMap<QString, QString>& more = {})
    {
        // The values are written as SQL: numbers stand bare, texts bring their own single quotes.
        // Values passed in more must follow the same form.
        QMap<QString, QString> c{
            {QStringLiteral("numero_documento"), QString::number(numero)},
            {QStringLiteral("id_categoria_cte"), QString::number(categoria)},
            {QStringLiteral("remetente_id_entidade"), QString::number(fx::kRemetente)},
            {QStringLiteral("remetente_razao_social"), QStringLiteral("'REMETENTE ENTIDADE'")},
            {QStringLiteral("destinatario_id_entidade"), QString::number(fx::kDestinatario)},
            {QStringLiteral("destinatario_razao_social"), QStringLiteral("'DESTINATARIO ENTIDADE'")},
            {QStringLiteral("tomador_id_entidade"), QString::number(fx::kTomador)},
            {QStringLiteral("especie"), QStringLiteral("'CTe'")}};
        // An entry of more replaces the default of the same column, as when a test gives another
        // remetente_id_entidade, or adds a column that has no default here.
        for (auto it = more.begin(); it != more.end(); ++it)
            c[it.key()] = it.value();
        addCte(id, c);
    }

    // "&Copiar" on the register's CTe id; act runs in the shown dialog.
    void copiar(qint64 id, const std::function<void(Dialog&)>& act)
    {
        auto w = openRegister();
        gotoCte(*w, id);
        bool shown = false;
        // The handler has to be in place before the click that opens the dialog. An ASSERT that
        // fails inside act returns from that lambda alone, so close() still runs and the test goes
        // on after the click.
        session->modal.once<Dialog>([&](Dialog& d) {
            shown = true;
            act(d);
            d.close();
        });
        w->btnCopiar->click();
        EXPECT_TRUE(shown);
    }

    // An invalid QVariant stands for "no source", whether the query is closed or open without
    // rows, so the tests can compare both states with QVariant().
    static QVariant sourceKey(Dialog& d)
    {
        return d.Q_DadosCte->active() && !d.Q_DadosCte->isEmpty()
                   ? d.Q_DadosCte->fieldByName(QStringLiteral("CHAVE")).value()
                   : QVariant();
    }
    // Counts the sources as well: with one source stored, 1 means that no copy was made.
    static int ctes() { return value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte")).toInt(); }
    static void tick(ui::CheckBox* box) { box->click(); }
};

TEST_F(CteCopiarTest, TheSourceIsFoundByItsNumberOrChosenAmongTwoOrRefused)
{
    // Number 500 is stored twice and 501 once, both under the register's emitter, while 502
    // belongs to another emitter. 777 is stored nowhere and must be refused just like 502.
    source(9001, 500);
    source(9002, 500);
    source(9003, 501);
    source(9004, 502, kFrete, {{QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente2)}});
    const struct {
        const char* typed;
        int choice; // the key chosen in the search of a number stored twice; 0 cancels
        QVariant key;
        bool refused;
    } cases[] = {
        {"500", 9002, 9002, false}, {"500", 0, 9003, false}, // no choice: the source opened before stays
        {"501", 0, 9003, false},    {"777", 0, QVariant(), true}, {"502", 0, QVariant(), true}, // another emitter's
    };
    copiar(9003, [&](Dialog& d) {
        EXPECT_EQ(sourceKey(d), QVariant(9003LL));
        EXPECT_EQ(d.cteEdit()->text(), QStringLiteral("501"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Every case starts again from source 9003. Otherwise the cancelled search for 500
            // would find 9002 still open from the case before and could not show that the earlier
            // source stays.
            d.Q_DadosCte->close();
            d.Q_DadosCte->params().setValue(QStringLiteral("ID_CTE"), 9003);
            d.Q_DadosCte->open();
            QList<qint64> listed;
            // The search window is expected for 500 alone, the number with two candidates. For the
            // other numbers no handler is set.
            if (QByteArray(c.typed) == "500")
                session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
                    for (s.Query->first(); !s.Query->eof(); s.Query->next())
                        listed << s.Query->field(0).asInteger();
                    if (c.choice) {
                        // The cursor of the search's query marks the choice, so it is placed on
                        // the wanted key before OK. The loop above has left it at the end.
                        s.Query->locate(QStringLiteral("Chave"), c.choice);
                        s.B_OKClick();
                    } else {
                        s.B_CancelaClick();
                    }
                });
            // The answer is laid ready before the number is typed, because the message comes up
            // while the edit is being left. The check of pending() below expects it to have been
            // used.
            if (c.refused)
                session->dialogs.answer(ui::mrOk, QStringLiteral("CTe inválido ou não cadastrado."));
            ui::testing::typeAndLeave(d.cteEdit(), QString::fromLatin1(c.typed));
            if (QByteArray(c.typed) == "500")
                EXPECT_EQ(listed, (QList<qint64>{9001, 9002}));
            EXPECT_EQ(sourceKey(d), c.key);
            EXPECT_EQ(d.modoPesquisa, 0);
            EXPECT_EQ(session->dialogs.pending(), 0);
        }
    });
}

TEST_F(CteCopiarTest, TheSearchByKeyOpensTheChosenCteAndShowsItsNumber)
{
    source(9011, 610);
    source(9012, 611);
    // Same company defaults but another emitter: this CTe must not appear in the list the search
    // shows.
    source(9013, 612, kFrete, {{QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente2)}});
    copiar(9011, [&](Dialog& d) {
        EXPECT_EQ(d.txtEmpresa->caption(), QStringLiteral("1 - EMPRESA TESTE UM"));
        EXPECT_EQ(d.txtEmitente->caption(), QStringLiteral("5001 - TRANSPORTADORA TESTE UM"));
        QList<qint64> listed;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                listed << s.Query->field(0).asInteger();
            s.Query->locate(QStringLiteral("Chave"), 9012);
            s.B_OKClick();
        });
        d.btnCTe->click();
        EXPECT_EQ(listed, (QList<qint64>{9011, 9012})); // the register's company and emitter, by number
        EXPECT_EQ(sourceKey(d), QVariant(9012LL));
        EXPECT_EQ(d.cteEdit()->text(), QStringLiteral("611"));
        EXPECT_EQ(d.modoPesquisa, 0);
        EXPECT_EQ(d.txtDestinatario->caption(), QStringLiteral("DESTINATARIO ENTIDADE"));
        // the dialog with its source, for a look
        EXPECT_TRUE(d.grab().save(QStringLiteral(CTE_BINARY_DIR "/cte_copiar.png")));
    });
}

TEST_F(CteCopiarTest, UntickingAPartyShowsTheSourcesAgainAndFinalityTwoAsksForTheDate)
{
    source(9021, 700);
    copiar(9021, [&](Dialog& d) {
        EXPECT_EQ(d.txtRemetente->caption(), QStringLiteral("REMETENTE ENTIDADE"));
        EXPECT_TRUE(d.edtRemetente->readOnly());
        EXPECT_FALSE(d.btnRemetente->enabled());
        // Ticking opens the edit and its button for a replacement; until then both are closed and
        // show the source's party.
        tick(d.chkRemetente);
        EXPECT_FALSE(d.edtRemetente->readOnly());
        EXPECT_TRUE(d.btnRemetente->enabled());
        ui::testing::typeAndLeave(d.edtRemetente, QStringLiteral("6002"));
        EXPECT_EQ(d.txtRemetente->caption(), QStringLiteral("DESTINATARIO ENTIDADE"));
        // Unticking throws the typed 6002 away and brings back code 6001 and the name of the
        // source's sender.
        tick(d.chkRemetente);
        EXPECT_EQ(d.edtRemetente->text(), QStringLiteral("6001"));
        EXPECT_EQ(d.txtRemetente->caption(), QStringLiteral("REMETENTE ENTIDADE"));

        // The order matters: the list ends on finality 2, so that the unticking after the loop
        // meets a visible date. 0 and 3 in between prove that the date is hidden again.
        const struct {
            int finality;
            bool shown;
        } cases[] = {{2, true}, {0, false}, {3, false}, {2, true}};
        tick(d.chkFinalidadeEmissao);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.finality);
            // The second argument is the position in the list, one above the key: finality 2 is
            // entry 3, 0 is entry 1 and 3 is entry 4. Entry 0 is the one the checks below use as
            // "nothing chosen".
            ui::testing::pickEntry(d.dbeFinalidadeEmissao, c.finality == 2 ? 3 : c.finality == 0 ? 1 : 4);
            EXPECT_EQ(d.dbeFinalidadeEmissao->keyValue().toInt(), c.finality);
            EXPECT_EQ(d.edtDataDeclaracao->visible(), c.shown);
            EXPECT_EQ(d.lblDataDeclaracao->visible(), c.shown);
            EXPECT_EQ(d.edtDataDeclaracao->enabled(), c.shown);
        }
        tick(d.chkFinalidadeEmissao); // unticked: shown with finality 2, closed
        EXPECT_TRUE(d.edtDataDeclaracao->visible());
        EXPECT_FALSE(d.edtDataDeclaracao->enabled());
    });
}

TEST_F(CteCopiarTest, TheChecksBeforeACopyStopItWithTheirTextAndFocus)
{
    source(9031, 800);
    // Each case spoils one thing in an otherwise complete dialog and names the warning expected,
    // with the control that should hold the focus. A null focus skips that comparison.
    const struct {
        const char* text;
        std::function<void(Dialog&)> prepare;
        std::function<ui::Control*(Dialog&)> focus;
    } cases[] = {
        {"Informe o CTe de Origem!",
         [](Dialog& d) {
             // Setting the text from code does not count on the edit being left, so its exit
             // handler is called by hand to drop the source.
             d.cteEdit()->setText(QStringLiteral("0"));
             d.edtCTeExit();
         },
         [](Dialog& d) -> ui::Control* { return d.cteEdit(); }},
        // a refused number leaves no source, whatever the edit holds
        {"Informe o CTe de Origem!",
         [this](Dialog& d) {
             // This refusal belongs to the preparation. Its message is cleared before the save, so
             // it does not mix with the warning under test.
             session->dialogs.answer(ui::mrOk, QStringLiteral("CTe inválido"));
             ui::testing::typeAndLeave(d.cteEdit(), QStringLiteral("777"));
         },
         [](Dialog& d) -> ui::Control* { return d.cteEdit(); }},
        {"Informe a Categoria!",
         [](Dialog& d) {
             tick(d.chkCategoria);
             d.edtCategoria->setText(QStringLiteral("0"));
         },
         [](Dialog& d) -> ui::Control* { return d.edtCategoria; }},
        {"Informe o Tipo de Serviço!",
         [](Dialog& d) {
             tick(d.chkTipoServico);
             ui::testing::pickEntry(d.dbeTipoServico, 0);
         },
         [](Dialog& d) -> ui::Control* { return d.dbeTipoServico; }},
        {"Informe a Finalidade de Emissão!",
         [](Dialog& d) {
             tick(d.chkFinalidadeEmissao);
             ui::testing::pickEntry(d.dbeFinalidadeEmissao, 0);
         },
         [](Dialog& d) -> ui::Control* { return d.dbeFinalidadeEmissao; }},
        {"Informe o Destinatário!",
         [](Dialog& d) {
             tick(d.chkDestinatario);
             d.edtDestinatario->setText(QStringLiteral("0"));
         },
         [](Dialog& d) -> ui::Control* { return d.edtDestinatario; }},
        {"Informe o Tomador!",
         [](Dialog& d) {
             tick(d.chkTomador);
             // An empty code must count as missing just as "0" does in the cases for category and
             // recipient.
             d.edtTomador->setText(QString());
         },
         [](Dialog& d) -> ui::Control* { return d.edtTomador; }},
        {"Informe a Data Emissão de Declaração ! Corresponde a \"Data Emissão Declaração do Tomador Não "
         "Contribuinte  ICMS\"",
         [](Dialog& d) {
             tick(d.chkFinalidadeEmissao);
             // Entry 3 is finality 2, the one that asks for the declaration date; the invalid
             // QDate leaves that date empty.
             ui::testing::pickEntry(d.dbeFinalidadeEmissao, 3);
             d.edtDataDeclaracao->setDate(QDate());
         },
         [](Dialog&) -> ui::Control* { return nullptr; }}, // a date edit's focus is not told apart here
    };
    copiar(9031, [&](Dialog& d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            // The cases share one dialog, so source 800 is loaded again and the boxes are unticked
            // before each. Without this the fault of one case would still be there in the next and
            // could raise the wrong warning.
            d.cteEdit()->setText(QStringLiteral("800"));
            d.edtCTeExit();
            d.desmarcaOpcoes(false);
            c.prepare(d);
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk);
            // A refused check leaves the click as ui::Abort after its message, so both the
            // exception and the text are examined.
            EXPECT_THROW(d.B_Grava->click(), ui::Abort);
            // An ASSERT here, since back() below needs a message to exist. Its failure returns
            // from the lambda and skips the remaining cases.
            ASSERT_EQ(session->dialogs.messages(), QStringList{QString::fromUtf8(c.text)});
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
            if (ui::Control* focus = c.focus(d))
                EXPECT_EQ(d.activeControl(), focus);
            EXPECT_EQ(ctes(), 1);
        }
    });
}

TEST_F(CteCopiarTest, AnInactivePartyStopsTheCopyBeforeTheChecks)
{
    // the source's sender is the inactive carrier (id 103, code 5003)
    source(9041, 900, kFrete, {{QStringLiteral("remetente_id_entidade"), QStringLiteral("103")}});
    copiar(9041, [&](Dialog& d) {
        // The dialog now holds two faults, the inactive sender and a category of 0. The message
        // that appears tells which check runs first.
        tick(d.chkCategoria);
        d.edtCategoria->setText(QStringLiteral("0")); // would be "Informe a Categoria!"
        session->dialogs.answer(ui::mrOk);
        EXPECT_THROW(d.B_Grava->click(), ui::Abort);
        ASSERT_EQ(session->dialogs.messages(),
                  QStringList{QStringLiteral("Atenção! Esse Remetente encontra-se inativado no Sistema. Verificar o "
                                             "Cadastro de Entidades! ")});
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
        // The refused sender's name gives way to the placeholder caption.
        EXPECT_EQ(d.txtRemetente->caption(), QStringLiteral("<Razão Social>"));
        EXPECT_EQ(ctes(), 1);
    });
}

TEST_F(CteCopiarTest, ACopyTakesTheSeriesOfTheCategoryReadLastAndTheReplacements)
{
    // Numbers run by emitter, series and species. Series 900 holds nothing yet and starts at 1; a
    // CTe of series 1 follows the source's 50 with 51; in the last case the source counts as NFST,
    // so the CTe of series 1 starts at 1.
    const struct {
        const char* name;
        int sourceCategory;
        int chosenCategory; // 0: the box stays unticked
        int serie;
        const char* especie;
        int numero; // the next of that series for the emitter (the source is number 50 of series 1, of its
                    // category's species: "NFST" for the manual one, else "CTe")
    } cases[] = {
        {"the source's manual category", kManual, 0, 900, "NFST", 1},
        {"a chosen manual category", kFrete, kManual, 900, "NFST", 1},
        {"a category without a series: the carrier's", kFrete, 0, 1, "CTe", 51},
        {"a chosen one without a series over a manual source", kManual, kFrete, 1, "CTe", 1},
    };
    int id = 9100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must find its own source alone. A copy or a counter left from the case before
        // would shift the expected number, and the copy is later found as the one row with another
        // id.
        exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte;"
                            "DELETE FROM talmo_fis.cte_numeracao;"));
        ++id;
        // The source carries a state, an access key of 44 characters, a protocol and the closed
        // mark, none of which the copy may take over. produto_predominante is there to show that
        // ordinary data does go along.
        source(id, 50, c.sourceCategory,
               {{QStringLiteral("situacao"), QStringLiteral("'A'")},
                {QStringLiteral("chave_acesso"), QStringLiteral("'5%1'").arg(QString(43, u'1'))},
                {QStringLiteral("numero_protocolo"), QStringLiteral("'150000000000001'")},
                {QStringLiteral("fechado"), QStringLiteral("1")},
                {QStringLiteral("produto_predominante"), QStringLiteral("'SOJA'")}});
        // The id fills each %1, serving both as the child row's own key and as its link to the
        // CTe. One load and one document are enough to see that the child tables are copied.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, "
                            "quantidade) VALUES (%1, %1, '01', 1000);"
                            "INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, "
                            "modelo_documento, valor_total) VALUES (%1, %1, '%2', '55', 123.45)")
                 .arg(id)
                 .arg(QString(44, u'3')));
        // Kept outside the lambda because the text can be compared only after the copy's key has
        // been read from the database.
        QString message;
        session->dialogs.clear();
        copiar(id, [&](Dialog& d) {
            // With 0 the box stays unticked and the category comes from the source, which is what
            // the first and third cases are about.
            if (c.chosenCategory) {
                tick(d.chkCategoria);
                ui::testing::typeAndLeave(d.edtCategoria, QString::number(c.chosenCategory));
            }
            tick(d.chkRemetente);
            // Code 6004 is the entity with id 114, which is how the replacement shows up in the
            // stored row below.
            ui::testing::typeAndLeave(d.edtRemetente, QStringLiteral("6004"));
            tick(d.chkFinalidadeEmissao);
            // Entry 3 is finality 2, so the date set next is required. They come back as tipo_cte
            // 2 and 04/03/2026.
            ui::testing::pickEntry(d.dbeFinalidadeEmissao, 3);
            d.edtDataDeclaracao->setDate(QDate(2026, 3, 4));
            session->dialogs.answer(ui::mrOk, QStringLiteral("CTe Copiado com Sucesso!"));
            d.B_Grava->click();
            message = session->dialogs.messages().value(0);
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Information);
            // reset for another copy, the dialog still open
            EXPECT_EQ(d.cteEdit()->text(), QStringLiteral("0"));
            EXPECT_FALSE(d.Q_DadosCte->active());
            for (ui::CheckBox* b : {d.chkCategoria, d.chkTipoServico, d.chkFinalidadeEmissao, d.chkRemetente,
                                    d.chkDestinatario, d.chkExpedidor, d.chkRecebedor, d.chkTomador, d.chkVeiculo})
                EXPECT_FALSE(b->checked()) << b->name().toStdString();
            EXPECT_EQ(d.txtRemetente->caption(), QStringLiteral("<Razão Social>"));
        });
        const QString copy = QStringLiteral("FROM talmo_fis.cte WHERE id_cte <> %1").arg(id);
        ASSERT_EQ(value(QStringLiteral("SELECT count(*) ") + copy), QStringLiteral("1"));
        // In SQL a null in a || chain makes the whole result null. The two columns expected to be
        // null therefore get '-'; a null in another column would lose the row and fail the count
        // of 16 fields below.
        const QStringList row =
            value(QStringLiteral("SELECT id_cte || '|' || numero_documento || '|' || serie || '|' || "
                                 "especie || '|' || situacao || '|' || fechado || '|' || origem || "
                                 "'|' || coalesce(chave_acesso, '-') || '|' || "
                                 "coalesce(numero_protocolo, '-') || '|' || "
                                 "remetente_id_entidade || '|' || remetente_razao_social || '|' || "
                                 "tomador_id_entidade || '|' || tipo_cte || '|' || "
                                 "to_char(cteanu_data_declara_nao_icms, 'DD/MM/YYYY') || '|' || "
                                 "produto_predominante || '|' || (data_emissao = current_date) ")
                  + copy)
                .split(u'|');
        ASSERT_EQ(row.size(), 16) << row.join(u'|').toStdString();
        EXPECT_EQ(message, QStringLiteral("CTe Copiado com Sucesso! Foi Criado um novo documento com a Chave:%1, "
                                          "Série:%2, Número Documento:%3.")
                               .arg(row[0], row[2], row[1]));
        EXPECT_EQ(row[1], QString::number(c.numero));
        EXPECT_EQ(row[2], QString::number(c.serie));
        EXPECT_EQ(row[3], QString::fromLatin1(c.especie));
        // Fields 4 to 8: the copy is in state D, open, of origin M, and has neither access key nor
        // protocol.
        EXPECT_EQ(row.mid(4, 5), (QStringList{"D", "0", "M", "-", "-"}));
        EXPECT_EQ(row.mid(9, 2), (QStringList{"114", "SUBCONTRATADO ENTIDADE"}));
        EXPECT_EQ(row[11], QString::number(fx::kTomador)); // unticked: the source's
        EXPECT_EQ(row.mid(12, 4), (QStringList{"2", "04/03/2026", "SOJA", "true"}));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_carga WHERE id_cte = %1").arg(row[0])),
                  QStringLiteral("1"));
        // The document's key and value are joined into one text, so a single comparison covers
        // both: 44 threes followed by 123.45.
        EXPECT_EQ(value(QStringLiteral("SELECT nfe_chave_acesso || valor_total FROM talmo_fis.cte_documento "
                                       "WHERE id_cte = %1")
                            .arg(row[0])),
                  QString(44, u'3') + QStringLiteral("123.45"));
    }
}

TEST_F(CteCopiarTest, AFailingCopyCreatesNothingAndLeavesTheDialogAsItWas)
{
    source(9201, 60);
    copiar(9201, [&](Dialog& d) {
        tick(d.chkTomador);
        ui::testing::typeAndLeave(d.edtTomador, QStringLiteral("6002"));
        // This draw leaves a committed counter row to compare with. If the failed copy's own draw
        // survived, ultimo_numero would be higher than next.
        const QString next = value(QStringLiteral("SELECT talmo_fis.gerar_numero_cte(%1, 1, 'CTe')")
                                       .arg(fx::kEmitente1)); // drawn and kept by this connection
        // The row vanishes behind the open dialog, which still holds its source. The failure thus
        // comes from the copy itself and not from the checks before it.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte WHERE id_cte = 9201"));
        try {
            d.B_Grava->click();
            ADD_FAILURE() << "the copy went through";
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Problemas ao Copiar CTe!\r")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("não foi encontrado"))) << e.message().toStdString();
        }
        // The failure travels as an exception alone; no message is shown on the way.
        EXPECT_EQ(session->dialogs.messages(), QStringList{});
        EXPECT_EQ(ctes(), 0);
        // the number the failed copy drew went back with its transaction
        EXPECT_EQ(value(QStringLiteral("SELECT ultimo_numero FROM talmo_fis.cte_numeracao")), next);
        // The source, the tick and the replacement are still there, in contrast to a successful
        // copy, which resets the dialog.
        EXPECT_EQ(d.cteEdit()->text(), QStringLiteral("60"));
        EXPECT_TRUE(d.chkTomador->checked());
        EXPECT_EQ(d.edtTomador->text(), QStringLiteral("6002"));
        EXPECT_FALSE(d.Q_Copiar->active());
    });
}

TEST_F(CteCopiarTest, AnotherWorkstationDrawsTheNextNumberOnceTheCopyCommitted)
{
    source(9301, 70);
    // the copy waits inside its transaction, after its number was drawn, until the test lets it go
    exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION public.copia_espera() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_advisory_lock_shared(4711);
  PERFORM pg_advisory_unlock_shared(4711);
  RETURN NEW;
END $$;
CREATE TRIGGER tg_copia_espera AFTER INSERT ON talmo_fis.cte FOR EACH ROW EXECUTE FUNCTION public.copia_espera();
)SQL"));
    // The trigger would hold up later inserts into the table, so it is dropped however the test
    // ends.
    const auto dropTrigger =
        qScopeGuard([] { tests::execSql(QStringLiteral("DROP TRIGGER IF EXISTS tg_copia_espera ON talmo_fis.cte")); });
    // A session's advisory lock can be released only by the connection that took it, so the unlock
    // further down goes through control too. It is taken before the copy starts; otherwise the
    // trigger would pass straight through.
    db::Connection control(tests::conninfo());
    control.exec(QStringLiteral("SELECT pg_advisory_lock(4711)"));

    // Written by the helper threads and read here after the join. copiesSeen starts at -1, so a
    // count that was never made cannot be taken for a result.
    std::atomic<qint64> drawn{0};
    std::atomic<int> copiesSeen{-1};
    std::atomic<bool> timedOut{false};
    // Asks every 20 ms until the count is above zero and gives up after 20 seconds, leaving the
    // mark in timedOut for the test to fail on.
    const auto waitFor = [&](db::Connection& c, const QString& sql) {
        QElapsedTimer t;
        t.start();
        while (c.exec(sql).value(0, 0).toInt() == 0) {
            if (t.elapsed() > 20000) {
                timedOut = true;
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    };
    std::thread other([&] {
        db::Connection second(tests::conninfo());
        // Asked for now, because this connection can run no other query once its draw is blocked;
        // the watching connection finds it in pg_locks by this pid.
        const qint64 pid = second.exec(QStringLiteral("SELECT pg_backend_pid()")).value(0, 0).toLongLong();
        // the copy's backend is held at the lock
        if (!waitFor(second, QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT "
                                            "granted AND objid = 4711")))
            return;
        // The draw below blocks this thread until the copy commits, so a third thread has to let
        // the copy go. It unlocks even if its wait timed out, so that the copy and the draw can
        // still finish.
        std::thread release([&] {
            db::Connection watch(tests::conninfo());
            // this draw waits for the copy's counter lock; then the copy may go on and commit
            waitFor(watch, QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = %1 AND NOT granted").arg(pid));
            control.exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
        });
        drawn = second.exec(QStringLiteral("SELECT talmo_fis.gerar_numero_cte(%1, 1, 'CTe')").arg(fx::kEmitente1))
                    .value(0, 0)
                    .toLongLong();
        // Runs on the same connection after the draw has returned, so a count of 1 shows that the
        // copy was already committed by then.
        copiesSeen =
            second.exec(QStringLiteral("SELECT count(*) FROM talmo_fis.cte WHERE id_cte <> 9301")).value(0, 0).toInt();
        release.join();
    });
    // Destroying a joinable std::thread ends the program. Declared after other, this guard runs
    // before that thread's destructor if the test leaves early.
    const auto joinOther = qScopeGuard([&] {
        if (other.joinable())
            other.join();
    });
    copiar(9301, [&](Dialog& d) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("CTe Copiado com Sucesso!"));
        // This click stays inside the insert trigger until the release thread unlocks 4711, while
        // the two helper connections do their part.
        d.B_Grava->click();
    });
    other.join();
    ASSERT_FALSE(timedOut);
    const qint64 copied =
        value(QStringLiteral("SELECT numero_documento FROM talmo_fis.cte WHERE id_cte <> 9301")).toLongLong();
    // The source is number 70, so the copy takes 71 and the waiting workstation 72: no number is
    // given twice and none is skipped.
    EXPECT_EQ(copied, 71);
    EXPECT_EQ(drawn, copied + 1);
    EXPECT_EQ(copiesSeen, 1); // the draw came back after the copy had committed
}

} // namespace

TEST_F(CteCopiarTest, ACarrierWithoutASeriesIsRefusedBeforeAnythingIsDrawn)
{
    // The two columns are saved as SQL text, with the word NULL for a null, so that they can go
    // back into an UPDATE unquoted. concat_ws would drop a real null and shift the second value
    // into the first place.
    const QString antes = value(QStringLiteral("SELECT concat_ws(',', coalesce(serie_transporte::text, 'NULL'), "
                                               "coalesce(sequencial_transportadora::text, 'NULL')) "
                                               "FROM talmo_ven.transportadora WHERE id_entidade = %1")
                                    .arg(fx::kEmitente1));
    // Restores the shared carrier row even when an expectation throws; otherwise later tests would
    // meet a carrier without a series.
    const auto volta = qScopeGuard([&] {
        const QStringList v = antes.split(u',');
        exec(QStringLiteral("UPDATE talmo_ven.transportadora SET serie_transporte = %1, sequencial_transportadora = %2 "
                            "WHERE id_entidade = %3")
                 .arg(v.value(0), v.value(1))
                 .arg(fx::kEmitente1));
    });
    exec(QStringLiteral("UPDATE talmo_ven.transportadora SET serie_transporte = NULL, sequencial_transportadora = 55 "
                        "WHERE id_entidade = %1")
             .arg(fx::kEmitente1));
    source(9220, 80);
    copiar(9220, [&](Dialog& d) {
        const QString texto =
            QStringLiteral("A Transportadora (55-%1), esta parametrizada que Gera CT-e, mas o campo Serie esta vazio. "
                           "Por favor Verique no Cadastro de Transportadora")
                .arg(value(
                    QStringLiteral("SELECT nome FROM talmo_ven.entidade WHERE id_entidade = %1").arg(fx::kEmitente1)));
        // The answer names a part of the message; the whole text, with the carrier's name filled
        // in, is compared below.
        session->dialogs.answer(ui::mrOk, QStringLiteral("esta parametrizada que Gera CT-e"));
        ui::testing::click(d.B_Grava);
        // Stops here if no message came, since back() on an empty list is undefined.
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        EXPECT_EQ(session->dialogs.shown().back().text, texto);
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Confirmation);
        // The one CTe left is the source, and the empty counter table shows that the refusal came
        // before a number was drawn.
        EXPECT_EQ(ctes(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_numeracao")), QStringLiteral("0"));
        EXPECT_EQ(d.cteEdit()->text(), QStringLiteral("80"));
    });
}
