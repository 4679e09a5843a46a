/*
 * Checks which CTe the register lists and how it presents them: the rows and order each filter
 * setting gives, the taker's name, the status colours and the export. Rows go straight into the
 * database, and the window sees them only when it reads its list, at opening or on a click of
 * B_Localiza; tests therefore add rows first or click again. The filter test runs all its cases in
 * one window, with aplica setting every filter anew so that nothing carries over from the case
 * before.
 */
#include "platform/ui/check_box.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/speed_button.h"
#include "tests/cte/cte_fixture.h"
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Filter settings of the register; the defaults are those of its show (company 1 and its emitter, every
// status, today) but without the period.
struct Filtro {
    // The cases fill this struct by position, so a field put in anywhere but at the end shifts the
    // values of existing cases.
    const char* caso;
    QSet<qint64> esperado;
    int empresa = 1;
    // The code typed into the edit, not the entity id that a CTe row stores: addDozen gives 9012
    // the id kEmitente2, and its case filters by kCodEmitente2.
    int emitente = fx::kCodEmitente1;
    bool periodo = false;
    // Counts only with `periodo` set. The last day is today in every case, so 0 covers today alone
    // and -1 yesterday and today.
    int diasInicio = 0; // days from today
    // One flag for each status box, in the order the cases list them: false, true, false, false
    // leaves the authorised CTe alone.
    bool digitacao = true, emitidas = true, denegado = true, cancelado = true;
    // A 0 leaves that filter out. The cases pass them in this order, so 0, 0, 0, 12345 searches by
    // shipped invoice.
    int carta = 0, numero = 0, veiculo = 0, nota = 0;
    // Any key but 0 makes the list show that one CTe, whatever the other settings say.
    double retorno = 0;
};

class CteListTest : public CteTest {
protected:
    // A dozen CTe of the first emitter (and one of the second), each standing for a criterion of the list.
    static void addDozen()
    {
        addCte(9001);
        // A CTe without a status has to be listed with those being typed, under the Digitação box.
        addCte(9002, {{QStringLiteral("situacao"), QStringLiteral("NULL")}});
        // In processing, which has no box of its own: it comes and goes with Digitação.
        addCte(9003, {{QStringLiteral("situacao"), QStringLiteral("'P'")}});
        // Authorised and closed; it is expected wherever the plain authorised 9011 is, so closing
        // a CTe does not take it off the list.
        addCte(9004,
               {{QStringLiteral("situacao"), QStringLiteral("'A'")}, {QStringLiteral("fechado"), QStringLiteral("1")}});
        addCte(9005, {{QStringLiteral("situacao"), QStringLiteral("'C'")}});
        addCte(9006, {{QStringLiteral("situacao"), QStringLiteral("'G'")}});
        // Outside a period of today alone, inside one that starts yesterday.
        addCte(9007, {{QStringLiteral("situacao"), QStringLiteral("'A'")},
                      {QStringLiteral("data_emissao"), QStringLiteral("current_date - 1")}});
        // The period ends at midnight at the start of its last day, so 10:30 today lies beyond it.
        // This CTe is missing from both period cases and shows only when the period is unticked.
        addCte(9008, {{QStringLiteral("data_emissao"), QStringLiteral("current_date + time '10:30'")}});
        // The first emitter's CTe in the other company: it tells "company 1" from "every company".
        addCte(9009, {{QStringLiteral("codigo_empresa"), QStringLiteral("2")}});
        addCte(9010);
        addCte(9011, {{QStringLiteral("situacao"), QStringLiteral("'A'")}});
        addCte(9012, {{QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente2)},
                      {QStringLiteral("codigo_empresa"), QStringLiteral("2")}});
        // Positions 26 to 34 read 000012345 in the key of 9004, which a typed 12345 must match. In
        // the key of 9011 they read ABC012345, and the number of 9001 is S/N: neither is numeric,
        // and the search must pass over both without an error. CTe 9010 carries the paper invoice,
        // the freight letter and vehicle 300; vehicle 301 on 9001 is there to be left out.
        exec(QStringLiteral(
            "INSERT INTO talmo_fis.cte_documento (id_cte_documento, id_cte, nfe_chave_acesso, numero) VALUES"
            // NF-e number 12345 at positions 26 to 34 of the key
            " (1, 9004, '50240111222333000181550010000123451000000017', NULL),"
            " (2, 9010, NULL, '777'),"
            " (3, 9011, '5024011122233300018155001ABC0123451000000017', NULL),"
            " (4, 9001, NULL, 'S/N');"
            "INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte, numero_carta_frete) VALUES (1, 9010, 8801);"
            "INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo) VALUES"
            " (1, 9010, 300, 'AAA1111'), (2, 9001, 301, 'BBB2222');"));
    }

    static void aplica(cte::TF_Cte& w, const Filtro& f)
    {
        // company 0: the user may see no company, so none is chosen
        exec(QStringLiteral(
                 "UPDATE talmo_rh.funcionario SET acesso_todas_empresas = %1 WHERE codigo_funcionario = 990001")
                 .arg(f.empresa == 0 ? 0 : 1));
        // The query still holds the companies read under the earlier right; it has to be opened
        // again before a company is chosen from it.
        w.Q_Empresa->close();
        w.Q_Empresa->open();
        w.dblEmpresa->setKeyValue(f.empresa);
        w.edtEmitente->setText(QString::number(f.emitente));
        w.ckbPeriodo->setChecked(f.periodo);
        // Today by the server's clock, because the rows are dated with current_date; a test
        // machine in another time zone could be a day off.
        const QDate hoje =
            QDate::fromString(value(QStringLiteral("select to_char(current_date, 'YYYY-MM-DD')")), Qt::ISODate);
        w.edtDataInicial->setDate(hoje.addDays(f.diasInicio));
        w.edtDataFinal->setDate(hoje);
        // the boxes re-read the list when clicked; the last read below has every setting
        w.CkbEmEmissao->setChecked(f.digitacao);
        w.CkbEmitidas->setChecked(f.emitidas);
        w.CkbDenegado->setChecked(f.denegado);
        w.CkbCancelado->setChecked(f.cancelado);
        w.edtCarta->setText(QString::number(f.carta));
        w.edtCTe->setText(QString::number(f.numero));
        w.edtVeiculo->setText(QString::number(f.veiculo));
        w.edtNotaEmbarcada->setText(QString::number(f.nota));
        // Set in every case, 0 included: a key left from an earlier case would override all the
        // filters above.
        w.v_id_cte_retorno = f.retorno;
        w.B_Localiza->click();
        // Gives back the right that a company 0 case takes away, after the list has been read with
        // it.
        exec(QStringLiteral(
            "UPDATE talmo_rh.funcionario SET acesso_todas_empresas = 1 WHERE codigo_funcionario = 990001"));
    }
};

// Names the element type once, so that plain numbers in braces can be added to and taken from a
// set in the cases.
QSet<qint64> set(std::initializer_list<qint64> ids) { return QSet<qint64>(ids); }

} // namespace

TEST_F(CteListTest, FilterSettingsGiveTheirCte)
{
    addDozen();
    // The twelve CTe less 9009, which is in company 2, and 9012, which is the other emitter's too.
    // Cases that only widen or narrow this result are written as a sum or difference of it.
    const QSet<qint64> primeiro = set({9001, 9002, 9003, 9004, 9005, 9006, 9007, 9008, 9010, 9011});
    // The period cases show the bounds: today alone loses 9007 and 9008, while starting yesterday
    // brings 9007 back but not 9008. The last case unticks every status box and keeps company 1
    // and its emitter, yet expects 9012, which only the return key can bring.
    const Filtro casos[] = {
        {"company and emitter, every status, any date", primeiro},
        {"company 0 lists every company", primeiro + set({9009}), 0},
        {"emitter 0 lists nothing", {}, 1, 0},
        {"the other emitter in every company", set({9012}), 0, fx::kCodEmitente2},
        {"Digitação unticked hides typing (null too) and processing", set({9004, 9005, 9006, 9007, 9011}), 1,
         fx::kCodEmitente1, false, 0, false},
        {"Digitação alone shows typing, null and processing", set({9001, 9002, 9003, 9008, 9010}), 1, fx::kCodEmitente1,
         false, 0, true, false, false, false},
        {"authorised alone", set({9004, 9007, 9011}), 1, fx::kCodEmitente1, false, 0, false, true, false, false},
        {"denied alone", set({9006}), 1, fx::kCodEmitente1, false, 0, false, false, true, false},
        {"cancelled alone", set({9005}), 1, fx::kCodEmitente1, false, 0, false, false, false, true},
        {"today: a time after midnight of the last day falls outside", primeiro - set({9007, 9008}), 1,
         fx::kCodEmitente1, true, 0},
        {"from yesterday", primeiro - set({9008}), 1, fx::kCodEmitente1, true, -1},
        {"shipped invoice by its key, leading zeros and all", set({9004}), 1, fx::kCodEmitente1, false, 0, true, true,
         true, true, 0, 0, 0, 12345},
        {"shipped invoice by the paper number", set({9010}), 1, fx::kCodEmitente1, false, 0, true, true, true, true, 0,
         0, 0, 777},
        {"an invoice nobody carries (keys and numbers that are not numbers match nothing)",
         {},
         1,
         fx::kCodEmitente1,
         false,
         0,
         true,
         true,
         true,
         true,
         0,
         0,
         0,
         99999},
        {"vehicle", set({9010}), 1, fx::kCodEmitente1, false, 0, true, true, true, true, 0, 0, fx::kCavalo},
        {"freight letter", set({9010}), 1, fx::kCodEmitente1, false, 0, true, true, true, true, 8801},
        {"CTe number", set({9005}), 1, fx::kCodEmitente1, false, 0, true, true, true, true, 0, 9005},
        {"the return key overrides company, emitter, period and status", set({9012}), 1, fx::kCodEmitente1, true, 0,
         false, false, false, false, 0, 0, 0, 0, 9012},
    };
    auto w = openRegister();
    for (const Filtro& f : casos) {
        SCOPED_TRACE(f.caso);
        aplica(*w, f);
        // Compares sets, so the order of the rows plays no part here; the next test checks it.
        EXPECT_EQ(idSet(*w), f.esperado);
    }
}

TEST_F(CteListTest, AtShowTheListHoldsTodaysCteOfTheDefaultEmitterInEveryStatus)
{
    addDozen();
    auto w = openRegister();
    EXPECT_EQ(w->edtEmitente->text(), QString::number(fx::kCodEmitente1));
    EXPECT_EQ(w->lblEmitenteNome->caption(), QStringLiteral("TRANSPORTADORA TESTE UM"));
    // The ten CTe of company 1 and its emitter, less yesterday's 9007 and the 9008 issued at
    // 10:30.
    EXPECT_EQ(idSet(*w), set({9001, 9002, 9003, 9004, 9005, 9006, 9010, 9011}));
    // ordered by species, series and number
    EXPECT_EQ(ids(*w), (QList<qint64>{9001, 9002, 9003, 9004, 9005, 9006, 9010, 9011}));
    // a company without a default emitter: 0 and no name, and the list is not read again
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET emitente_id_entidade = NULL WHERE codigo_empresa = 2"));
    w->dblEmpresa->setKeyValue(2);
    // Setting the key alone stands for a choice in the open list; the close-up is the step at
    // which the register looks up the company's emitter.
    w->dblEmpresaCloseUp();
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET emitente_id_entidade = 102 WHERE codigo_empresa = 2"));
    EXPECT_EQ(w->edtEmitente->text(), QStringLiteral("0"));
    EXPECT_EQ(w->lblEmitenteNome->caption(), QString());
    // Emitter 0 lists nothing, so a fresh read would have left no rows; the eight are still those
    // of the opening.
    EXPECT_EQ(w->MainTable->recordCount(), 8);
}

TEST_F(CteListTest, TakerColumnUsesEntityNamesForRoles034AndTheRowsCopiesFor12)
{
    // Each copied name differs from the name of the entity its id points to, so the text in the
    // column tells its source. Role 1 points to entity 111 and must give "COPIA EXPEDIDOR",
    // whereas role 0 points to the same entity and must give "REMETENTE ENTIDADE".
    const QString copias =
        QStringLiteral("remetente_id_entidade = 111, remetente_razao_social = 'COPIA REMETENTE',"
                       " destinatario_id_entidade = 112, destinatario_razao_social = 'COPIA DESTINATARIO',"
                       " tomador_id_entidade = 113, tomador_razao_social = 'COPIA TOMADOR',"
                       " expedidor_id_entidade = 111, expedidor_razao_social = 'COPIA EXPEDIDOR',"
                       " recebedor_id_entidade = 112, recebedor_razao_social = 'COPIA RECEBEDOR'");
    for (int papel = 0; papel <= 4; ++papel) {
        // The role is the last digit of the key: 9103 has role 3, the recipient.
        addCte(9100 + papel, {{QStringLiteral("tomador_papel"), QString::number(papel)}});
        exec(QStringLiteral("UPDATE talmo_fis.cte SET %1 WHERE id_cte = %2").arg(copias).arg(9100 + papel));
    }
    auto w = openRegister();
    // Indexed by role: 0 sender, 1 dispatcher, 2 receiver, 3 recipient, 4 another taker.
    const QStringList esperado{QStringLiteral("REMETENTE ENTIDADE"), QStringLiteral("COPIA EXPEDIDOR"),
                               QStringLiteral("COPIA RECEBEDOR"), QStringLiteral("DESTINATARIO ENTIDADE"),
                               QStringLiteral("TOMADOR ENTIDADE")};
    for (int papel = 0; papel <= 4; ++papel) {
        SCOPED_TRACE(papel);
        gotoCte(*w, 9100 + papel);
        EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("TOMADOR_GRID")).asString(), esperado[papel]);
    }
}

TEST_F(CteListTest, StatusBoxesTakeTheDatabasesCaptionsAndRowsAreColouredByTheirSituationText)
{
    addCte(9201);
    addCte(9202, {{QStringLiteral("situacao"), QStringLiteral("'P'")}});
    addCte(9203, {{QStringLiteral("situacao"), QStringLiteral("'A'")}});
    addCte(9204, {{QStringLiteral("situacao"), QStringLiteral("'C'")}});
    addCte(9205, {{QStringLiteral("situacao"), QStringLiteral("'G'")}});
    auto w = openRegister();
    EXPECT_EQ(w->CkbEmEmissao->caption(), QStringLiteral("Digitação"));
    EXPECT_EQ(w->CkbEmitidas->caption(), QStringLiteral("Autorizado"));
    EXPECT_EQ(w->CkbCancelado->caption(), QStringLiteral("Cancelado"));
    EXPECT_EQ(w->CkbDenegado->caption(), QStringLiteral("Denegado"));
    EXPECT_EQ(w->CkbEmitidas->fontColor(), QColor(0, 0, 255));
    EXPECT_EQ(w->CkbCancelado->fontColor(), QColor(255, 0, 0));
    EXPECT_EQ(w->CkbDenegado->fontColor(), QColor(128, 0, 128));

    ui::GridView* grid = w->cxgCTeDBTableView1;
    ui::GridColumn* numero = grid->columnByField(QStringLiteral("NUMERO_DOCUMENTO"));
    gotoCte(*w, 9201); // the focused row keeps the selection's colours
    // The row in processing is compared with the colour of the Digitação box itself, which no
    // check above pins to a value; the other three must have the very colours of their boxes.
    const QHash<qint64, QColor> cor{{9202, w->CkbEmEmissao->fontColor()},
                                    {9203, QColor(0, 0, 255)},
                                    {9204, QColor(255, 0, 0)},
                                    {9205, QColor(128, 0, 128)}};
    for (int r = 0; r < grid->rowCount(); ++r) {
        // The CTe is identified by the row's own key, so the check does not depend on the order of
        // the grid.
        const qint64 id = grid->rowValue(r, QStringLiteral("ID_CTE")).toLongLong();
        const ui::CellDraw cell = grid->cellStyle(r, numero);
        if (id == 9201)
            EXPECT_TRUE(cell.selected);
        else
            EXPECT_EQ(cell.textColor, cor.value(id)) << id;
    }
}

TEST_F(CteListTest, ExportWritesTheListOnlyWhenItHasRows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto w = openRegister();
    // No answer is queued yet, so a file or message dialog at this point would be noticed.
    w->btnExportaExcel->click(); // empty list: no file is asked for
    EXPECT_TRUE(session->dialogs.shown().empty());
    addCte(9301);
    // The new CTe is only in the database until the list is read again; without this click the
    // export would still find no rows.
    w->B_Localiza->click();
    const QString arquivo = dir.filePath(QStringLiteral("cte.xlsx"));
    // Queued in the order the export asks: first the file name, then the message that it has
    // finished.
    session->dialogs.answerSaveFile(arquivo).answer(ui::mrOk, QStringLiteral("Exportação do grid concluída."));
    w->btnExportaExcel->click();
    // The size of a file that does not exist is 0, so this proves both that the file was written
    // and that it has content.
    EXPECT_TRUE(QFileInfo(arquivo).size() > 0);
}
