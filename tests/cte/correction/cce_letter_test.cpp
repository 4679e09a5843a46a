// The letter editor, the letter processing and the CC-e event text.
#include "cte/correction/cce_event_text.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/ui/button.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/xml/schema.h"
#include "tests/cte/correction/cce_fixture.h"
#include "tests/support/reference_files.h"
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

namespace {

using Letters = cte::TF_CartaCorrecaoEletronicaCTe;
using Editor = cte::TF_CartaCorrecaoEletronicaDetalheCTe;

// A fixed event time, so the whole text built by textoEventoCCe(true, kDh) can be compared. Its
// ISO form with an offset is also the one retornaData() must produce.
const QString kDh = QStringLiteral("2026-12-16T10:00:00-03:00");

// Joins the lines with CR LF and ends the last one with CR LF too, so a comparison also fails when
// the final line break is missing.
QString texto(const QStringList& linhas) { return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// One correction as the event text writes it: six lines from INCLUIRINFCORRECAO to
// SALVARINFCORRECAO. The item argument is the number given to the correction, not its position in
// the text, so several blocks may carry the same one.
QStringList bloco(const QString& grupo, const QString& campo, const QString& valor, int item)
{
    return {QStringLiteral("INCLUIRINFCORRECAO"),
            QStringLiteral("grupoAlterado_3=") + grupo,
            QStringLiteral("campoAlterado_4=") + campo,
            QStringLiteral("valorAlterado_5=") + valor,
            QStringLiteral("nroItemAlterado_6=") + QString::number(item),
            QStringLiteral("SALVARINFCORRECAO")};
}

// The opening lines of the text built for textoEventoCCe(true, ...). The form built with false
// keeps only INCLUIR, descEvento_1 and xCondUso_2 of these, so changes to the shared lines must
// also be made where the tests spell out that shorter header.
QStringList cabecalhoServidor(const QString& chave, int evento, const QString& condicao)
{
    return {QStringLiteral("formato=tx2"),
            QStringLiteral("documento=CCE"),
            QStringLiteral("INCLUIR"),
            QStringLiteral("chavenota=") + chave,
            QStringLiteral("DHEVENTO=") + kDh,
            QStringLiteral("SEQEVENTO=") + QString::number(evento),
            QStringLiteral("descEvento_1=Carta de Correcao"),
            QStringLiteral("xCondUso_2=") + condicao};
}

TEST(CceCleaning, KeepsLettersDigitsBlankAndTheSignsOnly)
{
    // Characters outside the accepted set are dropped, not replaced by a blank: "d'Ávila", a tab
    // and "10€" give "dÁvila10". Two cases differ: the pair CR LF becomes two blanks, while an LF
    // alone disappears, and the cedilla becomes a plain c while other accents stay, so "Açúcar"
    // gives "Acúcar". The apostrophe is not among the 32 signs, although the acute accent and the
    // backquote are.
    const struct {
        const char* caso;
        QString entrada;
        QString esperado;
    } casos[] = {
        {"CR LF", QStringLiteral("A\r\nB"), QStringLiteral("A  B")},
        {"cedilla only", QStringLiteral("Açúcar Ç"), QStringLiteral("Acúcar C")},
        {"apostrophe, tab, euro", QStringLiteral("d'Ávila\t10€"), QStringLiteral("dÁvila10")},
        {"the 32 signs", QStringLiteral("<>!@#$%¨&*()_-+={}[]?;:,.|/~^´\"`"),
         QStringLiteral("<>!@#$%¨&*()_-+={}[]?;:,.|/~^´\"`")},
        {"other symbols and LF alone", QStringLiteral("a\nb\\c§d°e'"), QStringLiteral("abcde")},
        {"accented letters and digits", QStringLiteral("ÃÕÉ ñ 0123"), QStringLiteral("ÃÕÉ ñ 0123")},
    };
    // The case name goes into the trace because all cases share one assertion line. Both sides are
    // turned into std::string so that a failure prints readable text.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(cte::cce::removeCaracteresEnter(c.entrada).toStdString(), c.esperado.toStdString());
    }
}

// Adds to the base fixture a set of correction tags with known dependencies and column types, and
// helpers that write letters, vehicles and drivers straight into the tables, without going through
// the forms under test.
class CceLetterTest : public CceTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the UPDATE below needs tag 1 to exist; on a missing
        // row it would change nothing and report no error.
        CceTest::SetUp();
        // Tags 10, 11 and 13 cover a text, a number and a date column. Tag 14 names a column the
        // CTe does not have, which makes applying it fail, and has its dependency flag set without
        // a group name. Tags 12, 15 and 16 depend on a group: 12 on Observação, 15 on Transporte,
        // and 16 on a name one letter short of Observação, to show that a partial match does not
        // count.
        exec(QStringLiteral(
            "UPDATE talmo_fis.tag_cce_cte SET campo_cte = 'OBSERVACOES_GERAIS' WHERE id_tag_cce_cte = 1;"
            "INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, campo_cte, tipo,"
            " descricao, existe_dependecia_grupo_cte, nome_grupo_cte_dependencia) VALUES"
            " (10, 'infCarga', 'Transporte', 'proPred', 'PRODUTO_PREDOMINANTE', 'C', 'Produto Predominante', 0, NULL),"
            " (11, 'infCarga', 'Transporte', 'vCarga', 'VALOR_TOTAL_CARGA', 'N', 'Valor da Carga', NULL, NULL),"
            " (12, 'imp', 'Impostos', 'infAdFisco', 'OBSERVACOES_FISCO', 'C', 'Informações do Fisco', 1, 'Observação'),"
            " (13, 'rodo', 'Rodoviário', 'dPrev', 'MRODO_DATA_PREVISAO_ENTREGA', 'D', 'Previsão de Entrega', 0, NULL),"
            " (14, 'ide', 'Identificação', 'xNada', 'COLUNA_INEXISTENTE', 'C', 'Campo sem coluna', 1, NULL),"
            " (15, 'imp', 'Impostos', 'vTotTrib', 'OBSERVACOES_FISCO', 'C', 'Tributos', 1, 'Transporte'),"
            " (16, 'imp', 'Impostos', 'xImp', 'OBSERVACOES_FISCO', 'C', 'Impostos', 1, 'Observaçã')"));
    }

    void TearDown() override
    {
        // The triggers go before the function, since PostgreSQL refuses to drop a function that a
        // trigger still uses. IF EXISTS is needed because only the tests that call recusa() create
        // them, and then on just one of the two tables.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_recusa ON talmo_fis.cte_cce;"
                            "DROP TRIGGER IF EXISTS tg_teste_recusa ON talmo_fis.cte_cce_item;"
                            "DROP FUNCTION IF EXISTS public.teste_recusa_cce();"));
        CceTest::TearDown();
    }

    // A stored letter (event 0: not registered) with its items: {tag, value, event flag}.
    static void cartaGravada(int id, int idCte, int evento, const QList<std::tuple<int, QString, int>>& itens)
    {
        // An event number above zero also gets a protocol, built from the letter's key padded to
        // ten digits: letter 31 gets '150260000000031'. With event 0 the protocol stays NULL, the
        // state of a letter that was never registered.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_cce (id_cte_cce, id_cte, sequencial_evento, numero_protocolo)"
                            " VALUES (%1, %2, %3, %4)")
                 .arg(id)
                 .arg(idCte)
                 .arg(evento)
                 .arg(evento > 0 ? QStringLiteral("'15026%1'").arg(id, 10, 10, QLatin1Char('0'))
                                 : QStringLiteral("NULL")));
        int n = 0;
        // Item keys derive from the letter's key, so letters 31 and 32 get 3101, 3102 and so on,
        // and 3201. They stay unique as long as a letter has fewer than 100 items.
        for (const auto& [tag, valor, envia] : itens)
            exec(QStringLiteral("INSERT INTO talmo_fis.cte_cce_item (id_cte_cce_item, id_cte_cce, id_tag_cce_cte,"
                                " valor_alterado, envia_tag_sefaz) VALUES (%1, %2, %3, '%4', %5)")
                     .arg(id * 100 + ++n)
                     .arg(id)
                     .arg(tag)
                     .arg(valor)
                     .arg(envia));
    }

    static QString chave(int idCte)
    {
        return value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte WHERE id_cte = %1").arg(idCte));
    }

    // A CTe of a road modal version with vehicles and drivers.
    static void cteComVeiculos(int id, int veiculos, int motoristas, const QString& tipo = QStringLiteral("0"),
                               const QString& versao = QStringLiteral("'4.00'"))
    {
        // Both values are pasted into the SQL as they stand, which is why versao carries its own
        // quotes ('4.00') and tipo, a bare number, has none.
        addAuthorisedCte(id, {{QStringLiteral("tipo_cte"), tipo}, {QStringLiteral("versao_modal"), versao}});
        // written in plate order with keys in the reverse order: the list follows the key
        for (int v = 1; v <= veiculos; ++v)
            exec(
                QStringLiteral(
                    "INSERT INTO talmo_fis.cte_veiculo (id_cte_veiculo, id_cte, placa_veiculo) VALUES (%1, %2, 'PLC%3A00')")
                    .arg(id * 10 + (10 - v))
                    .arg(id)
                    .arg(v));
        // Driver keys rise with the number, unlike the vehicle keys above. For CTe 9102, plates
        // PLC1A00 and PLC2A00 get keys 91029 and 91028, so the second plate is listed first, while
        // MOTORISTA 1 gets 91021. Up to nine of each keep the keys of neighbouring CTes apart.
        for (int m = 1; m <= motoristas; ++m)
            exec(
                QStringLiteral(
                    "INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, nome) VALUES (%1, %2, 'MOTORISTA %3')")
                    .arg(id * 10 + m)
                    .arg(id)
                    .arg(m));
    }
};

TEST_F(CceLetterTest, EventTextCarriesTheItemsToSendAndTheObservationsOfXObs)
{
    const QString cond = QStringLiteral("CONDICAO DE USO DOS TESTES");
    // Each plate takes two blocks, one for the name PLACA and one for the plate itself, tied
    // together by the same item number. The argument gives the vehicles in the expected order and
    // the numbering starts at 1: plates({2, 1}) expects PLC2A00 as item 1 and PLC1A00 as item 2.
    const auto plates = [](std::initializer_list<int> ns) {
        QStringList l;
        int i = 0;
        for (int n : ns) {
            ++i;
            l += bloco(QStringLiteral("ObsCont"), QStringLiteral("xCampo"), QStringLiteral("PLACA"), i);
            l += bloco(QStringLiteral("ObsCont"), QStringLiteral("xTexto"), QStringLiteral("PLC%1A00").arg(n), i);
        }
        return l;
    };
    // The observation blocks follow only a correction of xObs (tag 1). They appear for CTe types 0
    // and 3 with modal versions 4.00 and 3.00, and are absent for type 1 or version 2.00. Vehicles
    // come first and the driver takes the next number, 3 after two vehicles. No more than four
    // plates are written, so with five vehicles the one with the highest key, PLC1A00, is left
    // out.
    const struct Caso {
        const char* caso;
        int veiculos, motoristas;
        QString tipo, versao;
        std::function<void(Editor&)> itens;
        QStringList blocos; // after the header, before "SALVAR"
    } casos[] = {
        {"one item", 0, 0, "0", "'4.00'", [](Editor& e) { adicionaItem(e, 10, QStringLiteral("CARNE\r\nBOVINA")); },
         bloco("infCarga", "proPred", "CARNE  BOVINA", 1)},
        {"two items, each its own value", 0, 0, "0", "'4.00'",
         [](Editor& e) {
             adicionaItem(e, 10, QStringLiteral("SOJA"));
             // The last two arguments are the flag for sending the item (1) and its item number
             // (2). The number reaches nroItemAlterado_6 unchanged; the call above relies on the
             // default, which gives 1.
             adicionaItem(e, 11, QStringLiteral("1500,50"), 1, 2);
         },
         bloco("infCarga", "proPred", "SOJA", 1) + bloco("infCarga", "vCarga", "1500,50", 2)},
        {"an internal item is left out", 0, 0, "0", "'4.00'",
         [](Editor& e) {
             // Flag 0 marks a correction made only inside the system. It must leave no block
             // behind, and the item that is sent keeps its own number 1 although it is second in
             // the list.
             adicionaItem(e, 10, QStringLiteral("INTERNO"), 0);
             adicionaItem(e, 11, QStringLiteral("10,00"));
         },
         bloco("infCarga", "vCarga", "10,00", 1)},
        {"xObs: two vehicles and a driver", 2, 1, "0", "'4.00'",
         [](Editor& e) { adicionaItem(e, 1, QStringLiteral("Obs 'nova'")); },
         bloco("compl", "xObs", "Obs nova", 1) + plates({2, 1}) + bloco("ObsCont", "xCampo", "MOTORISTA", 3)
             + bloco("ObsCont", "xTexto", "MOTORISTA 1", 3)},
        {"xObs: five vehicles give four plates", 5, 0, "3", "'3.00'",
         [](Editor& e) { adicionaItem(e, 1, QStringLiteral("OBS")); },
         bloco("compl", "xObs", "OBS", 1) + plates({5, 4, 3, 2})},
        {"xObs: CTe type 1 has no observations", 2, 1, "1", "'4.00'",
         [](Editor& e) { adicionaItem(e, 1, QStringLiteral("OBS")); }, bloco("compl", "xObs", "OBS", 1)},
        {"xObs: modal version 2.00 has none", 2, 1, "0", "'2.00'",
         [](Editor& e) { adicionaItem(e, 1, QStringLiteral("OBS")); }, bloco("compl", "xObs", "OBS", 1)},
    };
    // Raised before use, so the cases run on CTes 9101, 9102 and so on, each with its own access
    // key in the expected header.
    int id = 9100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // The first case runs on what SetUp prepared, so only the later ones call restart().
        // Comparing the element's address with the array's start tells them apart without a
        // counter.
        if (&c != casos)
            restart();
        cteComVeiculos(++id, c.veiculos, c.motoristas, c.tipo, c.versao);
        QString servidor, componente;
        // Key 0 opens the editor on a new letter. Both texts are taken inside the callback, while
        // the forms exist and the list still holds the items.
        naCarta(id, 0, [&](Letters& l, Editor& e) {
            c.itens(e);
            servidor = l.textoEventoCCe(true, kDh);
            componente = l.textoEventoCCe(false);
        });
        // Event number 1 is expected because the CTe has no earlier letter. The access key is read
        // back from the table, so the test does not depend on how the helper composes it.
        EXPECT_EQ(servidor.toStdString(),
                  texto(cabecalhoServidor(chave(id), 1, cond) + c.blocos + QStringList{QStringLiteral("SALVAR")})
                      .toStdString());
        // The same corrections under the short header: no format, document, key, time or sequence
        // lines.
        EXPECT_EQ(componente.toStdString(),
                  texto(QStringList{QStringLiteral("INCLUIR"), QStringLiteral("descEvento_1=Carta de Correcao"),
                                    QStringLiteral("xCondUso_2=") + cond}
                        + c.blocos + QStringList{QStringLiteral("SALVAR")})
                      .toStdString());
    }
}

TEST_F(CceLetterTest, ComponentTextConvertsToAnEventDetailThatPassesItsSchema)
{
    // the demo's condition of use, the text the schema fixes
    QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/055_cte_cce.sql"));
    // The condition used by the other tests would not match the text fixed by the schema, so the
    // real one is taken from the demo script. Without the file there is nothing to check, hence
    // ASSERT and not EXPECT.
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(demo.readAll());
    const qsizetype inicio = sql.indexOf(QStringLiteral("UPDATE talmo_ven.parametros"));
    ASSERT_GE(inicio, 0);
    const QString fim = QStringLiteral("WHERE codigo_empresa = 1;");
    // Runs only the one UPDATE cut out of the script. The length is the end of the WHERE clause
    // minus the start: with a start at 100 and the 25-character clause found at 400, mid() takes
    // 400 + 25 - 100 = 325 characters, semicolon included.
    exec(sql.mid(inicio, sql.indexOf(fim, inicio) + fim.size() - inicio));
    // One vehicle and one driver make the xObs correction add its ObsCont blocks, so these are
    // checked against the schema as well.
    cteComVeiculos(9120, 1, 1);
    QString componente;
    naCarta(9120, 0, [&](Letters& l, Editor& e) {
        adicionaItem(e, 10, QStringLiteral("AÇÚCAR\r\nCRISTAL"));
        adicionaItem(e, 1, QStringLiteral("Entrega agendada"));
        componente = l.textoEventoCCe(false);
    });
    fiscal::TspdCTe cte;
    const QByteArray detalhe = cte.GerarXMLCCeporTX2(componente).toUtf8();
    // The validator reports a violation by throwing, so the absence of an exception is the result
    // being tested.
    EXPECT_NO_THROW(xml::Schemas::validate(detalhe, tests::cteSchemaDir() + QStringLiteral("/evCCeCTe_v4.00.xsd"),
                                           QStringLiteral("CC-e")));
    // Shows that the cleaning has taken place before the conversion: Ç became C, Ú stayed, and the
    // CR LF became two blanks.
    EXPECT_TRUE(detalhe.contains(QStringLiteral("<valorAlterado>ACÚCAR  CRISTAL</valorAlterado>").toUtf8()))
        << detalhe.toStdString();
    EXPECT_TRUE(detalhe.contains("<valorAlterado>PLC1A00</valorAlterado>")) << detalhe.toStdString();
}

TEST_F(CceLetterTest, ANewLetterRepeatsTheRegisteredCorrectionsStillInForce)
{
    // A new letter must repeat what earlier registered letters corrected, with the latest value
    // per field. A2 of letter 2 replaces A1 of letter 1, and B1 is carried on because nothing
    // later changed it. When the new letter corrects that same field, its own B3 stands in place
    // of B1, so the field appears once.
    const struct {
        const char* caso;
        int tagPropria;
        QString valorProprio;
        QStringList blocos;
    } casos[] = {
        {"letter 3 corrects another field", 11, QStringLiteral("99,90"),
         bloco("infCarga", "proPred", "A2", 1) + bloco("imp", "infAdFisco", "B1", 1)
             + bloco("infCarga", "vCarga", "99,90", 1)},
        {"letter 3 corrects B itself", 12, QStringLiteral("B3"),
         bloco("infCarga", "proPred", "A2", 1) + bloco("imp", "infAdFisco", "B3", 1)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        addAuthorisedCte(9130);
        // The third item has flag 0 and was never sent, so its value INTERNO must not turn up in
        // the new text even though letter 1 itself is registered.
        cartaGravada(
            31, 9130, 1,
            {{10, QStringLiteral("A1"), 1}, {12, QStringLiteral("B1"), 1}, {11, QStringLiteral("INTERNO"), 0}});
        cartaGravada(32, 9130, 2, {{10, QStringLiteral("A2"), 1}});
        cartaGravada(33, 9130, 0, {{11, QStringLiteral("FALHOU"), 1}}); // never registered: never carried
        QString componente;
        naCarta(9130, 0, [&](Letters& l, Editor& e) {
            adicionaItem(e, c.tagPropria, c.valorProprio);
            componente = l.textoEventoCCe(false);
        });
        EXPECT_EQ(componente.toStdString(),
                  texto(QStringList{QStringLiteral("INCLUIR"), QStringLiteral("descEvento_1=Carta de Correcao"),
                                    QStringLiteral("xCondUso_2=CONDICAO DE USO DOS TESTES")}
                        + c.blocos + QStringList{QStringLiteral("SALVAR")})
                      .toStdString());
    }
}

// The event's time: the database's instant in the zone of the CTe's company state, whatever the session's.
TEST_F(CceLetterTest, RetornaDataGivesTheServerClockInTheStatesZone)
{
    addAuthorisedCte(9140);
    // The expected offset comes from the state of company 1 and not from a constant, so the test
    // follows whatever the table holds. An empty value would make the endsWith check below pass
    // for any text, which the next assertion prevents.
    const QString fuso = value(QStringLiteral("SELECT es.fuso_horario FROM talmo_fis.empresa e JOIN talmo_mat.estado es"
                                              " ON es.uf = e.uf WHERE e.codigo_empresa = 1"));
    ASSERT_FALSE(fuso.isEmpty());
    for (const auto& zona : {"America/Sao_Paulo", "UTC", "Asia/Tokyo"}) {
        const QString offset = fuso;
        SCOPED_TRACE(zona);
        // Changes the zone of the database session only. The instant and the offset in the result
        // must stay the same for all three zones; a time formatted in the session's zone would end
        // in another offset under Asia/Tokyo.
        conn->exec(QStringLiteral("SET TIME ZONE '%1'").arg(QLatin1String(zona)));
        QString data;
        double agora = 0;
        naCarta(9140, 0, [&](Letters& l, Editor&) {
            data = l.retornaData();
            // The reference clock is read from the same server right after retornaData(), inside
            // the callback, so the two readings are close together and the clock of the test
            // machine plays no part.
            db::Query q;
            q.setSql(QStringLiteral("SELECT extract(epoch FROM clock_timestamp()) AGORA"));
            q.open();
            agora = q.fieldByName(QStringLiteral("AGORA")).asFloat();
        });
        // Checks the shape down to the colon in the offset, as in 2026-12-16T10:00:00-03:00. The
        // anchors also rule out fractions of a second.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"))
                        .match(data)
                        .hasMatch())
            << data.toStdString();
        EXPECT_TRUE(data.endsWith(offset)) << data.toStdString();
        // ISODate takes the offset into account, so toSecsSinceEpoch() gives an absolute instant
        // that can be compared with the server's epoch.
        const QDateTime lido = QDateTime::fromString(data, Qt::ISODate);
        ASSERT_TRUE(lido.isValid()) << data.toStdString();
        // The text has whole seconds and the reference has fractions: a text for second 12 read
        // against 12.95 is already 0.95 apart. This is why a full second is allowed.
        EXPECT_LE(std::abs(double(lido.toSecsSinceEpoch()) - agora), 1.0) << data.toStdString();
    }
}

TEST_F(CceLetterTest, RetornaIdEventoDrawsTheNextNumberOnlyForALetterWithoutOne)
{
    addAuthorisedCte(9150);
    cartaGravada(51, 9150, 1, {{10, QStringLiteral("A"), 1}});
    // Letter 52 has no number yet, while letter 51 of the same CTe already holds event 1, so the
    // next one to draw is 2.
    cartaGravada(52, 9150, 0, {{10, QStringLiteral("B"), 1}});
    QStringList numeros;
    naCarta(9150, 52, [&](Letters& l, Editor&) {
        numeros << QString::number(l.eventoAtual()) << l.retornaIdEvento();
        // Once the letter has a number, retornaIdEvento() must hand back that 5 and not draw
        // another.
        l.setEventoAtual(5);
        numeros << l.retornaIdEvento();
    });
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("5")}));
}

// The trailing blank is part of the message and has to stay for the comparison with the dialog's
// text.
const QString kSucessoCarta = QStringLiteral("Carta de Correção enviada com sucesso! ");
// The log line expected when none of the letter's items is to be sent, which is the case when
// every item is added with flag 0.
const QString kInterno =
    QStringLiteral("Corrigido o CTe internamente, campo corrigido não necessita ser enviado para Sefaz");

// A trigger that refuses rows of a table (the letter, or the item whose value is "RECUSAR").
void recusa(const QString& tabela)
{
    // One function serves both tables. The table name is tested first because a letter row has no
    // valor_alterado column; that branch raises before the column is looked at. Being a BEFORE
    // INSERT trigger, it stops the row from being written, and the exception text is what the log
    // line must end with.
    tests::execSql(
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION public.teste_recusa_cce() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
            "  IF TG_TABLE_NAME = 'cte_cce' THEN RAISE EXCEPTION 'recusado pelo teste em %', TG_TABLE_NAME;"
            "  ELSIF NEW.valor_alterado = 'RECUSAR' THEN RAISE EXCEPTION 'recusado pelo teste em %', TG_TABLE_NAME;"
            "  END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER tg_teste_recusa BEFORE INSERT ON talmo_fis.%1"
            " FOR EACH ROW EXECUTE FUNCTION public.teste_recusa_cce()")
            .arg(tabela));
}

TEST_F(CceLetterTest, ProcessingStoresAppliesAndCommitsOrKeepsNothingOnAFailedInsert)
{
    // Two blanks and 700 letters: 702 characters in all. The stored old value is expected to be
    // 600 letters, which proves that trimming comes before the cut; cutting first would leave 598.
    const QString longo = QStringLiteral("  ") + QString(700, QLatin1Char('x'));
    const struct {
        const char* caso;
        const char* tabelaRecusada; // nullptr: none
        const char* valor;          // the second item's value
        QString linha;              // the log line (red on failure)
        bool sucesso;
    } casos[] = {
        {"success", nullptr, "1.234,50", kInterno, true},
        {"the letter refused", "cte_cce", "1.234,50",
         QStringLiteral("Erro ao Inserir o Evento de Correção.: recusado pelo teste em cte_cce"), false},
        {"an item refused", "cte_cce_item", "RECUSAR",
         QStringLiteral("Erro ao Inserir o Item do Evento de Correção.: recusado pelo teste em cte_cce_item"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        // Known starting values, so that a failed run can be shown to have left the CTe untouched.
        addAuthorisedCte(9200, {{QStringLiteral("produto_predominante"), QStringLiteral("'CARNE'")},
                                {QStringLiteral("valor_total_carga"), QStringLiteral("10")}});
        if (c.tabelaRecusada)
            recusa(QLatin1String(c.tabelaRecusada));
        // An answer is queued only where a dialog is expected. The failure cases report through
        // the log alone, and their last check is that no dialog was shown.
        if (c.sucesso)
            session->dialogs.answer(ui::mrOk, kSucessoCarta);
        bool aberto = false;
        double chaveCarta = 0;
        QStringList log;
        QList<std::pair<QColor, bool>> estilo;
        QList<bool> botoesDurante;
        naCarta(
            9200, 0,
            [&](Letters&, Editor& e) {
                // The letter's key is known before anything is stored. It is copied out here
                // because the editor is not available after the callback, and the failure cases
                // need it to look for leftover items.
                chaveCarta = e.idCTeCCe;
                adicionaItem(e, 10, QStringLiteral("SOJA EM GRAOS"), 0, 1, longo);
                adicionaItem(e, 11, QLatin1String(c.valor), 0);
                adicionaItem(e, 13, QStringLiteral("2026-12-24"), 0);
                // runs at the first line the processing writes
                QTimer::singleShot(0, &e, [&] {
                    // Records the buttons while the click below is still being processed. If the
                    // processing never let events through, the list would stay empty and the later
                    // comparison with three false values would fail.
                    botoesDurante = {e.B_Grava->enabled(), e.B_Sair->enabled(), e.Grava1->enabled()};
                });
                e.B_Grava->click();
                log = e.logProgresso->lines();
                for (int i = 0; i < log.size(); ++i)
                    estilo += std::pair{e.logProgresso->lineColor(i), e.logProgresso->lineBold(i)};
                // Has to hold after a failure as well as after success, otherwise the user could
                // neither try again nor leave.
                EXPECT_TRUE(e.B_Grava->enabled() && e.B_Sair->enabled() && e.Grava1->enabled() && e.Sair1->enabled());
            },
            &aberto);
        EXPECT_EQ(botoesDurante, (QList<bool>{false, false, false}));
        EXPECT_EQ(log.join(QLatin1Char('|')).toStdString(), c.linha.toStdString());
        // Stops here when the number of lines is wrong, since estilo[0] is read next.
        ASSERT_EQ(estilo.size(), 1);
        EXPECT_EQ(estilo[0].first, c.sucesso ? QColor(Qt::darkGreen) : QColor(Qt::red));
        EXPECT_EQ(estilo[0].second, !c.sucesso);
        // Success closes the editor; a failure leaves it open so that the user can correct the
        // items and press the button again.
        EXPECT_EQ(aberto, !c.sucesso);
        // The key is a double, and QString::number() writes a double with six significant digits:
        // 1234567 would become 1.23457e+06 and break the SQL. The cast to a whole number avoids
        // that.
        const QString carta = QString::number(qint64(chaveCarta));
        if (c.sucesso) {
            // read through another connection: committed
            EXPECT_EQ(
                value(
                    "SELECT id_cte || ' ' || sequencial_evento || ' ' || condicao_uso || ' ' || (numero_protocolo IS NULL)"
                    " FROM talmo_fis.cte_cce WHERE id_cte_cce = "
                    + carta),
                QStringLiteral("9200 0 CONDICAO DE USO DOS TESTES true"));
            EXPECT_EQ(value("SELECT count(*) FROM talmo_fis.cte_cce_item WHERE id_cte_cce = " + carta),
                      QStringLiteral("3"));
            EXPECT_EQ(value("SELECT valor_old FROM talmo_fis.cte_cce_item WHERE id_cte_cce = " + carta
                            + " AND id_tag_cce_cte = 10"),
                      QString(600, QLatin1Char('x')));
            // The typed text is converted to the column's type: "1.234,50", with a point for
            // thousands and a comma for decimals, is stored as 1234.50, and the date text as a
            // date.
            EXPECT_EQ(
                value(
                    "SELECT produto_predominante || ' ' || valor_total_carga || ' ' || mrodo_data_previsao_entrega::date"
                    " FROM talmo_fis.cte WHERE id_cte = 9200"),
                QStringLiteral("SOJA EM GRAOS 1234.50 2026-12-24"));
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Information);
        } else {
            // Also holds when only an item was refused: the letter row inserted before it must be
            // rolled back too.
            EXPECT_EQ(value("SELECT count(*) FROM talmo_fis.cte_cce WHERE id_cte = 9200"), QStringLiteral("0"));
            EXPECT_EQ(value("SELECT count(*) FROM talmo_fis.cte_cce_item WHERE id_cte_cce = " + carta),
                      QStringLiteral("0"));
            EXPECT_EQ(
                value("SELECT produto_predominante || ' ' || valor_total_carga FROM talmo_fis.cte WHERE id_cte = 9200"),
                QStringLiteral("CARNE 10.00"));
            EXPECT_TRUE(session->dialogs.shown().empty());
        }
    }
}

// An internal letter is applied once: stored as applied, closed, and its "&OK" afterwards only closes.
TEST_F(CceLetterTest, AnAppliedInternalLetterIsClosedAndItsOkAppliesNothingAgain)
{
    addAuthorisedCte(9215, {{QStringLiteral("produto_predominante"), QStringLiteral("'CARNE'")}});
    session->dialogs.answer(ui::mrOk, kSucessoCarta);
    double chaveCarta = 0;
    naCarta(9215, 0, [&](Letters&, Editor& e) {
        chaveCarta = e.idCTeCCe;
        adicionaItem(e, 10, QStringLiteral("SOJA"), 0);
        e.B_Grava->click();
    });
    const QString carta = QString::number(qint64(chaveCarta));
    EXPECT_EQ(value(QStringLiteral("SELECT produto_predominante FROM talmo_fis.cte WHERE id_cte = 9215")),
              QStringLiteral("SOJA"));
    EXPECT_FALSE(value("SELECT data_aplicacao FROM talmo_fis.cte_cce WHERE id_cte_cce = " + carta).isEmpty());
    // Makes a second application visible. If "&OK" applied the letter again, the value would go
    // back to SOJA.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET produto_predominante = 'MUDADO' WHERE id_cte = 9215"));
    // Both start as true, the opposite of what is expected, so the test fails if the callback
    // never runs.
    bool itens = true, aberto = true;
    naCarta(
        9215, int(chaveCarta),
        [&](Letters&, Editor& e) {
            itens = e.B_IncluirAlteracao->enabled();
            e.B_Grava->click();
        },
        &aberto);
    EXPECT_FALSE(itens);
    EXPECT_FALSE(aberto);
    // The first "&OK" used up the only queued answer.
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT produto_predominante FROM talmo_fis.cte WHERE id_cte = 9215")),
              QStringLiteral("MUDADO"));
}

TEST_F(CceLetterTest, AFailedCorrectionKeepsTheLetterAndARemovedStoredItemIsDeletedAndNotApplied)
{
    addAuthorisedCte(9210, {{QStringLiteral("produto_predominante"), QStringLiteral("'CARNE'")}});
    // The answers are queued in the order the dialogs appear: first the question on removing the
    // item, then the message after the second attempt succeeds.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?")).answer(ui::mrOk, kSucessoCarta);
    QStringList primeiro, segundo;
    double chaveCarta = 0;
    bool aberto = true;
    naCarta(
        9210, 0,
        [&](Letters&, Editor& e) {
            chaveCarta = e.idCTeCCe;
            adicionaItem(e, 10, QStringLiteral("SOJA"), 0);
            // Tag 14 has no matching column. That is noticed only when the corrections are
            // applied, after the letter and its items have been committed, so this failure takes a
            // different path from a refused insert.
            adicionaItem(e, 14, QStringLiteral("QUALQUER"), 0);
            e.B_Grava->click();
            primeiro = e.logProgresso->lines();
            const QString carta = QString::number(qint64(chaveCarta));
            // letter and items stored and committed, the correction undone
            EXPECT_EQ(value("SELECT count(*) FROM talmo_fis.cte_cce WHERE id_cte_cce = " + carta), QStringLiteral("1"));
            EXPECT_EQ(value("SELECT count(*) FROM talmo_fis.cte_cce_item WHERE id_cte_cce = " + carta),
                      QStringLiteral("2"));
            // Tag 10 alone could have been applied, but the corrections stand or fall together, so
            // its change is undone with the failed one.
            EXPECT_EQ(value("SELECT produto_predominante FROM talmo_fis.cte WHERE id_cte = 9210"),
                      QStringLiteral("CARNE"));
            // the field that made it fail goes; "&OK" again
            ASSERT_TRUE(e.Q_CTeCCeItem->locate(QStringLiteral("ID_TAG_CCE_CTE"), 14));
            e.B_ExcluiAlteracao->click();
            // The same editor and the same letter are used again; the failed attempt left the
            // buttons enabled.
            e.B_Grava->click();
            segundo = e.logProgresso->lines();
        },
        &aberto);
    EXPECT_EQ(primeiro, QStringList{QStringLiteral(
                            "Erro ao Processar as Correção. Erro: O campo \"Campo sem coluna\" (xNada) da "
                            "Carta de Correção não corresponde a uma coluna do CTe: \"COLUNA_INEXISTENTE\".")});
    EXPECT_EQ(segundo, QStringList{kInterno});
    EXPECT_FALSE(aberto);
    const QString carta = QString::number(qint64(chaveCarta));
    // The second attempt goes on with the letter already stored. A second row here would mean that
    // it was inserted again.
    EXPECT_EQ(value("SELECT count(*) FROM talmo_fis.cte_cce WHERE id_cte = 9210"), QStringLiteral("1"));
    EXPECT_EQ(
        value("SELECT string_agg(id_tag_cce_cte::text, ',') FROM talmo_fis.cte_cce_item WHERE id_cte_cce = " + carta),
        QStringLiteral("10"));
    EXPECT_EQ(value("SELECT produto_predominante FROM talmo_fis.cte WHERE id_cte = 9210"), QStringLiteral("SOJA"));
}

TEST_F(CceLetterTest, OkClosesARegisteredLetterAndRefusesAnEmptyList)
{
    addAuthorisedCte(9220);
    // Event 1 makes this a registered letter, which can be read but no longer changed.
    cartaGravada(21, 9220, 1, {{10, QStringLiteral("A"), 1}});
    bool aberto = true;
    bool incluir = true, excluir = true, adiciona = true, exclui = true;
    naCarta(
        9220, 21,
        [&](Letters&, Editor& e) {
            incluir = e.B_IncluirAlteracao->enabled();
            excluir = e.B_ExcluiAlteracao->enabled();
            adiciona = e.Adiciona1->enabled();
            exclui = e.Exclui1->enabled();
            e.B_IncluirAlteracao->click(); // disabled: nothing opens
            e.B_Grava->click();
        },
        &aberto);
    EXPECT_FALSE(aberto);
    EXPECT_FALSE(incluir || excluir || adiciona || exclui);
    EXPECT_TRUE(session->dialogs.shown().empty());

    // The second half uses a new letter with no items, where "&OK" must answer with the error
    // message and keep the editor open.
    session->dialogs.answer(ui::mrOk);
    naCarta(
        9220, 0,
        [&](Letters&, Editor& e) {
            EXPECT_TRUE(e.B_IncluirAlteracao->enabled() && e.B_ExcluiAlteracao->enabled());
            e.B_Grava->click();
        },
        &aberto);
    EXPECT_TRUE(aberto);
    ASSERT_EQ(session->dialogs.shown().size(), 1u);
    EXPECT_EQ(session->dialogs.shown().at(0).text, QStringLiteral("Não possui alterações a serem enviadas! "));
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Error);
    // The one row is letter 21, written at the start; the refused empty letter stored nothing.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_cce WHERE id_cte = 9220")), QStringLiteral("1"));
}

TEST_F(CceLetterTest, DependencyCheckReportsTheFirstMissingGroupAndOpensTheItemEditorOnIt)
{
    const QString impostosObs = QStringLiteral(
        "Quando alterar o Grupo Impostos é necessário alterar também o Grupo Observação! Por favor, verifique!");
    // A tag's group must be accompanied by an item of the group it depends on. Tag 12 passes
    // together with tag 1. Tag 14 passes alone, since a flag without a group name demands nothing.
    // With 12 and 15 both unmet, only the first is reported. Tag 16 fails even with tag 1 present,
    // because Observaçã is not equal to Observação; no such group exists to open on, so the
    // expected group is left null and not checked.
    const struct {
        const char* caso;
        QList<int> tags;
        bool passa;
        QString mensagem;
        QString grupo; // where the item editor opens
    } casos[] = {
        {"missing group", {12}, false, impostosObs, QStringLiteral("Observação")},
        {"present", {12, 1}, true, {}, {}},
        {"flag without a group name", {14}, true, {}, {}},
        {"two missing: the first only", {12, 15}, false, impostosObs, QStringLiteral("Observação")},
        {"the name must match exactly",
         {16, 1},
         false,
         QStringLiteral(
             "Quando alterar o Grupo Impostos é necessário alterar também o Grupo Observaçã! Por favor, verifique!"),
         QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (&c != casos)
            restart();
        addAuthorisedCte(9230);
        if (!c.passa)
            session->dialogs.answer(ui::mrOk);
        // A value no group has, so a run in which the item editor never opens is not mistaken for
        // a match.
        QString grupoAberto = QStringLiteral("(none)");
        bool passou = false;
        QStringList logDepois;
        naCarta(9230, 0, [&](Letters&, Editor& e) {
            for (int tag : c.tags)
                adicionaItem(e, tag, QStringLiteral("V"), 0);
            // The item editor opens only when the check fails, so its handler is registered only
            // then.
            if (!c.passa)
                session->modal.once<cte::TF_CartaCorrecaoEletronicaDetalheCTeItem>(
                    [&](cte::TF_CartaCorrecaoEletronicaDetalheCTeItem& item) {
                        grupoAberto = item.Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).asString();
                        // The global pointer refers to the editor while it is open and must be
                        // null again once it has closed, which is checked after the callback.
                        EXPECT_EQ(cte::F_CartaCorrecaoEletronicaDetalheCTeItem, &item);
                        // Leaves a line in the log so that the later check for an empty log shows
                        // it being cleared after the item editor closes.
                        e.logProgresso->addStep(QStringLiteral("linha"));
                        item.close();
                    });
            passou = e.verificaTagDependencia();
            logDepois = e.logProgresso->lines();
        });
        EXPECT_EQ(passou, c.passa);
        EXPECT_EQ(cte::F_CartaCorrecaoEletronicaDetalheCTeItem, nullptr);
        EXPECT_TRUE(logDepois.isEmpty());
        if (c.passa) {
            EXPECT_TRUE(session->dialogs.shown().empty());
        } else {
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().at(0).text, c.mensagem);
            EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Error);
            if (!c.grupo.isNull()) {
                EXPECT_EQ(grupoAberto, c.grupo);
            }
        }
    }
}

TEST_F(CceLetterTest, RemoveAsksAndTakesOnlyTheCurrentRowAndCancelaReadsTheListAgain)
{
    addAuthorisedCte(9240);
    session->dialogs.answer(ui::mrNo).answer(ui::mrYes);
    QList<int> antes, depoisNao, depoisSim;
    int listaDepois = -1;
    // Reads the tags by walking the whole list, which leaves the cursor at the end. A caller that
    // needs a certain row afterwards has to locate it again.
    const auto tags = [](Editor& e) {
        QList<int> t;
        for (e.Q_CTeCCeItem->first(); !e.Q_CTeCCeItem->eof(); e.Q_CTeCCeItem->next())
            t << e.Q_CTeCCeItem->fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).asInteger();
        return t;
    };
    auto w = letters();
    // The handlers are nested because the list opens first: its handler registers the one for the
    // editor and then clicks B_Novo, which opens it. This replaces naCarta(), since the test must
    // look at the list after the editor has closed.
    session->modal.once<Letters>([&](Letters& l) {
        session->modal.once<Editor>([&](Editor& e) {
            adicionaItem(e, 10, QStringLiteral("A"), 0);
            adicionaItem(e, 11, QStringLiteral("1,00"), 0);
            adicionaItem(e, 13, QStringLiteral("2026-12-01"), 0);
            antes = tags(e);
            e.Q_CTeCCeItem->locate(QStringLiteral("ID_TAG_CCE_CTE"), 11);
            e.B_ExcluiAlteracao->click();
            depoisNao = tags(e);
            // Needed again because tags() moved the cursor; removal works on the current row. This
            // time the menu entry is used, so both ways of removing are covered.
            e.Q_CTeCCeItem->locate(QStringLiteral("ID_TAG_CCE_CTE"), 11);
            e.Exclui1->click();
            depoisSim = tags(e);
            // Written directly to the table while the editor is open. The list can count this row
            // only if it is read again after B_Sair.
            cartaGravada(41, 9240, 0, {}); // stored meanwhile (as by a failed attempt)
            e.B_Sair->click();
        });
        l.B_Novo->click();
        // Runs after the click returns, when the editor has closed. A count of 1 can come only
        // from the row stored meanwhile, since the edited letter was left without being saved.
        listaDepois = l.MainTable->recordCount();
        l.close();
    });
    short qtde = 0;
    w->gerenciarCCE(9240, qtde);
    EXPECT_EQ(antes, (QList<int>{10, 11, 13}));
    EXPECT_EQ(depoisNao, antes);
    EXPECT_EQ(depoisSim, (QList<int>{10, 13}));
    EXPECT_EQ(listaDepois, 1);
    ASSERT_EQ(session->dialogs.shown().size(), 2u);
    EXPECT_EQ(session->dialogs.shown().at(0).text, QStringLiteral("Deseja excluir registro?"));
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Confirmation);
}

TEST_F(CceLetterTest, LogLinesAreBoldOnlyWhenRed)
{
    addAuthorisedCte(9250);
    QStringList linhas;
    QList<std::pair<QColor, bool>> estilo;
    naCarta(9250, 0, [&](Letters& l, Editor& e) {
        adicionaItem(e, 10, QStringLiteral("CARNE BOVINA\r\nRESFRIADA"), 1, 1, QStringLiteral("CARNE"));
        adicionaItem(e, 1, QStringLiteral("Entrega agendada"), 1, 1);
        // The lines are written through the letter form but read from the open editor's log, so
        // the call depends on the editor being open.
        l.exibirLog(QStringLiteral("Montando Carta de Correção do CTe..."), Qt::black);
        l.exibirLog(QStringLiteral("Corrigido"), Qt::darkGreen);
        l.exibirLog(QStringLiteral("Erro ao Processar"), Qt::red);
        linhas = e.logProgresso->lines();
        for (int i = 0; i < linhas.size(); ++i)
            estilo += std::pair{e.logProgresso->lineColor(i), e.logProgresso->lineBold(i)};
        // Saves a picture of the filled editor to the build directory for viewing. The grab has to
        // happen inside the callback, while the form exists, and a picture that cannot be written
        // fails the test.
        EXPECT_TRUE(e.grab().save(QStringLiteral(CTE_BINARY_DIR "/cce_letter_editor.png")));
    });
    EXPECT_EQ(linhas.size(), 3);
    // The caller passes only a colour; the bold type follows from it, for red and for neither
    // black nor dark green.
    EXPECT_EQ(estilo, (QList<std::pair<QColor, bool>>{
                          {QColor(Qt::black), false}, {QColor(Qt::darkGreen), false}, {QColor(Qt::red), true}}));
}

} // namespace
