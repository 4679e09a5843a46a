// The rules of an imported CTe, on files imported through the launcher and the whole import, with the
// review's row changed per case: the rows each fault lists, the buttons the list enables, the list of
// each connection and its window.
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe_inconsistencias.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/import/cte_xml_fixture.h"
#include <QDir>
#include <cstdio>
#include <QRegularExpression>

using importfx::CteXml;
using Detalhe = cte::TF_CteImportarArquivoXMLDetalhe;

namespace {

// A taker written out in full, with country 1058, so the unchanged file gives the taker's country
// rule nothing to list. The row seen after a case sets that country to 0 therefore comes from the
// change alone.
const QString kToma4Regras = QStringLiteral(
    "<toma4><toma>4</toma><CNPJ>44555666000177</CNPJ><xNome>TOMADOR DO SERVICO LTDA</xNome><xFant>TOMADOR</xFant>"
    "<enderToma><xLgr>AV DO TOMADOR</xLgr><nro>50</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
    "<xMun>SAO PAULO</xMun><CEP>01001000</CEP><UF>SP</UF><cPais>1058</cPais><xPais>BRASIL</xPais></enderToma>"
    "<email>toma@example.com</email></toma4>");

CteXml comTomador4()
{
    // Each pair holds a text of the file and the text that takes its place, so the first one has
    // to match the file letter by letter. Here the reference to role 3 gives way to a role 4 group
    // with the taker's own data.
    CteXml c;
    c.antesDeAssinar = {{QStringLiteral("<toma3><toma>3</toma></toma3>"), kToma4Regras}};
    return c;
}

CteXml comCargasZeradas()
{
    // The text replaced is the end of the last cargo quantity together with the end of the cargo
    // group, so the file's own quantity stays and two more follow it. Both new ones hold 0.0000
    // under different units, and the rules are expected to write the same warning once for each.
    CteXml c;
    c.antesDeAssinar = {{QStringLiteral("</infQ></infCarga>"),
                         QStringLiteral("</infQ><infQ><cUnid>03</cUnid><tpMed>UNIDADES</tpMed><qCarga>0.0000</qCarga>"
                                        "</infQ><infQ><cUnid>00</cUnid><tpMed>VOLUME</tpMed><qCarga>0.0000</qCarga>"
                                        "</infQ></infCarga>")}};
    return c;
}

// A listed row: "TABELA|CAMPO|shown type|message".
QString linhaDe(const QString& tabela, const QString& campo, const char* tipo, const QString& mensagem)
{
    // The four columns become one string, so a single comparison covers table, column, type and
    // message. The type arrives as UTF-8 bytes and has to be decoded as such, because both shown
    // types carry an accent.
    return tabela + u'|' + campo + u'|' + QString::fromUtf8(tipo) + u'|' + mensagem;
}
// A row of the mandatory type; the column is free because mandatory rows come from several tables.
QString O(const char* tabela, const char* campo, const char* mensagem)
{
    return linhaDe(QString::fromUtf8(tabela), QString::fromUtf8(campo), "Obrigatório", QString::fromUtf8(mensagem));
}
// A warning that the file and the entity register differ. The table is fixed and the message is
// put together from its parts: A("CEP", "CEP", "Emitente") gives
// "TALMO_VEN.ENTIDADE|CEP|Advertência|CEP do Emitente está diferente no cadastro de entidade".
QString A(const char* campo, const char* item, const char* parte)
{
    return linhaDe(QStringLiteral("TALMO_VEN.ENTIDADE"), QString::fromUtf8(campo), "Advertência",
                   QString::fromUtf8(item) + QStringLiteral(" do ") + QString::fromUtf8(parte)
                       + QStringLiteral(" está diferente no cadastro de entidade"));
}

// The list as the review's Q_Inconsistencias shows it, in its order.
QStringList lista(Detalhe& w)
{
    // Reads the rows the open query already holds and does not reopen it, so a row written to the
    // table by hand shows up here after a close and open. The walk moves the window's own cursor
    // and leaves it past the last row.
    QStringList l;
    db::Query& q = *w.Q_Inconsistencias;
    for (q.first(); !q.eof(); q.next())
        l << linhaDe(q.fieldByName(QStringLiteral("TABELA")).asString(), q.fieldByName(QStringLiteral("CAMPO")).asString(),
                     q.fieldByName(QStringLiteral("TIPO_INCONSISTENCIA")).asString().toUtf8().constData(),
                     q.fieldByName(QStringLiteral("INCONSISTENCIA")).asString());
    return l;
}

// One row per line as a std::string, so that a failed comparison prints the two lists readably.
// The order of the rows is part of the comparison.
std::string juntas(const QStringList& l) { return l.join(u'\n').toStdString(); }

// What b holds beyond a, in b's order (a multiset difference).
QStringList alem(const QStringList& b, QStringList a)
{
    // The second list is taken by value because every match is used up: removeOne takes out a
    // single equal row. With b = {x, x, y} and a = {x} the result is {x, y}, so a warning listed
    // twice is not hidden by one earlier copy.
    QStringList r;
    for (const QString& s : b)
        if (!a.removeOne(s))
            r << s;
    return r;
}

// Runs the real rules, in contrast to tests that replace them with counters. The cases start from
// a file whose parties are on the register and then change the review's row, so a difference in
// the list can be put down to the change.
class CteImportacaoRegrasTest : public CteImportTest {
public:
    static void SetUpTestSuite()
    {
        // The base suite is set up first, and the codes are added once for all tests of the class.
        CteImportTest::SetUpTestSuite();
        codigosDoArquivo();
    }

protected:
    void SetUp() override
    {
        // The register entries are switched on after the base set-up and switched off again before
        // the base tear-down, so both calls run while what the base class prepared is still in
        // place.
        CteImportTest::SetUp();
        cadastroDoArquivo(true);
    }
    void TearDown() override
    {
        cadastroDoArquivo(false);
        CteImportTest::TearDown();
    }

    using Acao = std::function<void(Detalhe&)>;
    // The file imported for company 1 through the launcher, the review handed to acao, then "&Sair".
    void revisa(const CteXml& c, const Acao& acao)
    {
        // The callback runs while the review is shown. It clicks B_Sair when acao has left the
        // window without a modal result; a window acao has already closed is not clicked again.
        // Without that click a review left open would have nothing to end it.
        const Resultado r =
            importa(escreve(QStringLiteral("regras.xml"), importfx::cteProc(c)), 1,
                    [&](Detalhe& w, cte::TF_CteImportarArquivoXML&) {
                        acao(w);
                        if (w.modalResult() == ui::mrNone)
                            ui::testing::click(w.B_Sair);
                    });
        // The expectations of a test sit inside the callback. If the review were never shown they
        // would not run at all and the test would pass empty, so the showing itself is checked.
        EXPECT_TRUE(r.revisaoMostrada);
    }
    static db::Field& campo(Detalhe& w, const QString& nome) { return w.Q_PrincipalTMP_CTE->fieldByName(nome); }
};

// Each fault of the row lists its rows (exact table, column, type and message), and only those.
TEST_F(CteImportacaoRegrasTest, EachFaultListsItsRowsAndOnlyThose)
{
    using Mudancas = QList<std::pair<QString, QVariant>>;
    // Both lists are differences against the list of the same file before the change. Rows the
    // file raises by itself, such as the missing trip, need no mention in a case.
    struct Caso {
        const char* nome;
        Mudancas mudancas;
        QStringList listadas;  // rows the change adds, in the list's order
        QStringList retiradas; // rows of the file's own list the change removes
    };
    // An invalid QVariant, used to empty a column; this is not the same as 0, and several rules
    // tell the two apart.
    const QVariant nulo;
    // A registered party read as not registered: its key 0 and the register's values empty.
    const auto semCadastro = [&](const char* chave, const char* prefixo) {
        // Nine changes in all: the key set to 0 and eight register columns emptied. With the
        // prefix "REM" the columns are REM_RAZAO_SOCIAL, REM_CEP and so on. The file's values live
        // in the REMETENTE_ columns and stay filled, which is why each of the eight comparisons
        // then reports a difference.
        Mudancas m{{QLatin1String(chave), 0}};
        for (const char* c : {"_RAZAO_SOCIAL", "_FANTASIA", "_CEP", "_ENDERECO", "_NUMERO", "_BAIRRO", "_CIDADE", "_UF"})
            m.append({QLatin1String(prefixo) + QLatin1String(c), nulo});
        return m;
    };
    // The order matters: the warnings are compared as one joined text and must stand here as the
    // list shows them.
    const QStringList comparacoesRemetente = {A("NOME", "Nome Razão Social", "Remetente"),
                                              A("FANTASIA", "Nome Fantasia", "Remetente"),
                                              A("CEP", "CEP", "Remetente"),
                                              A("ENDERECO", "Endereço", "Remetente"),
                                              A("NUMERO", "Número", "Remetente"),
                                              A("BAIRRO", "Bairro", "Remetente"),
                                              A("CIDADE", "Cidade", "Remetente"),
                                              A("UF", "UF", "Remetente")};
    // One emptied column can raise several rows. An empty EMITENTE_CEP gives two mandatory rows,
    // for a code not informed and one not registered, plus the warning of the comparison. The
    // sender pair shows the effect of the country: with 639 just the warning remains, while with
    // the file's own country all three appear. A vector is used because more cases are appended
    // below.
    std::vector<std::pair<CteXml, Caso>> casos = {
        {CteXml{},
         {"empty emitter CEP",
          {{"EMITENTE_CEP", nulo}},
          {O("TALMO_FIS.CTE", "EMITENTE_CEP", "CEP do Emitente não informado"),
           O("TALMO_FIN.CEP", "CEP", "CEP do Emitente não cadastrado"), A("CEP", "CEP", "Emitente")},
          {}}},
        {CteXml{},
         {"no CFOP",
          {{"CFOP", nulo}, {"NOME_CFOP", nulo}},
          {O("TALMO_FIS.CTE", "CFOP", "CFOP não informado"),
           O("TALMO_MAT.NATUREZA_OPERACAO", "NOME_CFOP", "CFOP Inválido")},
          {}}},
        {CteXml{},
         {"foreign sender without CEP",
          {{"REMETENTE_CEP", nulo}, {"REMETENTE_PAIS_CODIGO_IBGE", QStringLiteral("639")}},
          {A("CEP", "CEP", "Remetente")},
          {}}},
        {CteXml{},
         {"Brazilian sender without CEP",
          {{"REMETENTE_CEP", nulo}},
          {O("TALMO_VEN.ENTIDADE", "REMETENTE_CEP", "CEP do Remetente não informado"),
           O("TALMO_FIN.CEP", "CEP", "CEP do Remetente não cadastrado"), A("CEP", "CEP", "Remetente")},
          {}}},
        {CteXml{},
         {"unregistered sender",
          semCadastro("REMETENTE_ID_ENTIDADE", "REM"),
          QStringList{O("TALMO_VEN.ENTIDADE", "REMETENTE_ID_ENTIDADE", "Remetente não cadastrado")}
              + comparacoesRemetente,
          {}}},
        {CteXml{},
         {"emitter country 0",
          {{"EMITENTE_PAIS_CODIGO_IBGE", QStringLiteral("0")}},
          {O("TALMO_FIS.PAIS", "EMITENTE_PAIS_CODIGO_IBGE", "Código do Pais IBGE do Emitente não localizado")},
          {}}},
        // A dispatcher the file names, not registered: country 0 passes, an empty one fails.
        {CteXml{},
         {"dispatcher country 0",
          {{"EXPEDIDOR_CNPJ", QStringLiteral("55666777000188")}, {"EXPEDIDOR_PAIS_CODIGO_IBGE", QStringLiteral("0")}},
          {O("TALMO_VEN.ENTIDADE", "EXPEDIDOR_ID_ENTIDADE", "Expedidor da Carga não cadastrado"),
           O("TALMO_MAT.ESTADO", "EXPEDIDOR_UF", "Sigla da UF do Expedidor não localizado")},
          {}}},
        {CteXml{},
         {"dispatcher without country",
          {{"EXPEDIDOR_CNPJ", QStringLiteral("55666777000188")}, {"EXPEDIDOR_PAIS_CODIGO_IBGE", nulo}},
          {O("TALMO_VEN.ENTIDADE", "EXPEDIDOR_ID_ENTIDADE", "Expedidor da Carga não cadastrado"),
           O("TALMO_MAT.ESTADO", "EXPEDIDOR_UF", "Sigla da UF do Expedidor não localizado"),
           O("TALMO_FIS.PAIS", "EXPEDIDOR_PAIS_CODIGO_IBGE", "Código do Pais IBGE do Expedidor não localizado")},
          {}}},
        // The file gives no category: 0 passes the rule, only empty fails.
        {CteXml{},
         {"category 0",
          {{"ID_CATEGORIA_CTE", 0}},
          {},
          {O("TALMO_FIS.CTE", "ID_CATEGORIA_CTE", "Categoria não informada")}}},
        // Neither sender nor recipient named: none of their rows, whatever their columns hold.
        {CteXml{},
         {"no sender, no recipient",
          {{"REMETENTE_CNPJ", nulo},
           {"REMETENTE_CPF", nulo},
           {"REMETENTE_ID_ENTIDADE", 0},
           {"REMETENTE_UF", nulo},
           {"REMETENTE_RAZAO_SOCIAL", nulo},
           {"DESTINATARIO_CNPJ", nulo},
           {"DESTINATARIO_CPF", nulo},
           {"DESTINATARIO_ID_ENTIDADE", 0},
           {"DESTINATARIO_PAIS", nulo}},
          {},
          {}}},
        {comCargasZeradas(),
         {"two cargo rows of 0", {}, {}, {}}},
        // The taker's own group: its rules run for role 4 only.
        {comTomador4(),
         {"taker country 0",
          {{"TOMADOR_PAIS_CODIGO_IBGE", QStringLiteral("0")}},
          {O("TALMO_FIS.PAIS", "TOMADOR_PAIS_CODIGO_IBGE",
             "Código do Pais IBGE do Tomador do Serviço não localizado")},
          {}}},
        {comTomador4(),
         {"unregistered taker",
          {{"TOMADOR_ID_ENTIDADE", 0}, {"TOMA_RAZAO_SOCIAL", nulo}},
          {O("TALMO_VEN.ENTIDADE", "TOMADOR_ID_ENTIDADE", "Tomador do serviço no CT-e não cadastrado"),
           A("NOME", "Nome Razão Social", "Tomador do Serviço")},
          {}}},
    };
    // The file carries a taker of its own, but the role in the row is overwritten with 0 to 3
    // while the taker's key, CEP, country and name are all made wrong. Neither new nor vanished
    // rows are expected, which shows that the rules go by the role and not by what the taker
    // columns hold.
    for (int papel = 0; papel <= 3; ++papel)
        casos.push_back({comTomador4(),
                         {"taker roles 0-3",
                          {{"TOMADOR_PAPEL", papel},
                           {"TOMADOR_ID_ENTIDADE", 0},
                           {"TOMADOR_CEP", nulo},
                           {"TOMADOR_PAIS_CODIGO_IBGE", QStringLiteral("0")},
                           {"TOMADOR_RAZAO_SOCIAL", QStringLiteral("OUTRO NOME")}},
                          {},
                          {}}});

    // Every case imports its file anew, so changes made to the row of one case cannot reach the
    // next.
    for (const auto& [arquivo, c] : casos) {
        SCOPED_TRACE(c.nome);
        revisa(arquivo, [&](Detalhe& w) {
            // The base line, taken before any change. It is what the rules made of the file at the
            // opening, and both differences below are measured from it.
            const QStringList doArquivo = lista(w);
            if (qEnvironmentVariableIsSet("CTE_TEST_LISTA"))
                std::fprintf(stderr, "%s\n--\n", juntas(doArquivo).c_str());
            // The file's own list: a trip, payment form and exit date are the user's to give.
            EXPECT_TRUE(doArquivo.contains(O("TALMO_FIS.CTE", "ID_CTE_VIAGEM", "Código da Viagem não informado")))
                << doArquivo.join(u'\n').toStdString();
            for (const QString& l : doArquivo)
                EXPECT_FALSE(l.contains(QStringLiteral("Expedidor")) || l.contains(QStringLiteral("Recebedor")))
                    << l.toStdString(); // the file names neither
            // This case changes nothing in the row, so its proof lies in the base line. The two
            // warnings are equal strings and are counted. The column name is expected with a space
            // at its end, as the comparison is exact.
            if (QLatin1String(c.nome) == QLatin1String("two cargo rows of 0")) {
                const QString aviso = linhaDe(QStringLiteral("TALMO_FIS.CTE_CARGA"), QStringLiteral("QUANTIDADE "),
                                              "Advertência",
                                              QStringLiteral("A Quantidade Carga não pode ser menor ou igual a zero. "
                                                             "Não Será importada"));
                EXPECT_EQ(doArquivo.count(aviso), 2);
                EXPECT_EQ(doArquivo.last(), aviso);
            }
            // All changes of a case go into the row first and the rules run once afterwards, so
            // the list reflects the combination and not the steps in between.
            for (const auto& [coluna, valor] : c.mudancas)
                campo(w, coluna).setValue(valor);
            w.VerificaInconsistencias();
            const QStringList depois = lista(w);
            EXPECT_EQ(juntas(alem(depois, doArquivo)), juntas(c.listadas));
            // What disappears here depends on what the file's list held about the two parties, so
            // the expected rows are filtered out of the base line by name instead of being written
            // down. A row of either party that survived would make the two sides differ.
            if (QLatin1String(c.nome) == QLatin1String("no sender, no recipient")) {
                // every row of theirs the file's list held goes
                EXPECT_EQ(juntas(alem(doArquivo, depois)),
                          juntas(doArquivo.filter(
                              QRegularExpression(QStringLiteral("Remetente|Destinatário|REMETENTE|DESTINATARIO")))));
            } else {
                EXPECT_EQ(juntas(alem(doArquivo, depois)), juntas(c.retiradas));
            }
            // Mandatory rows first.
            const qsizetype primeiraAdvertencia = depois.indexOf(QRegularExpression(QStringLiteral("\\|Advertência\\|")));
            for (qsizetype i = primeiraAdvertencia; primeiraAdvertencia >= 0 && i < depois.size(); ++i)
                EXPECT_TRUE(depois[i].contains(QStringLiteral("|Advertência|"))) << depois[i].toStdString();
        });
    }
}

// "&Grava" while no mandatory row is listed; "&Inconsistências" while any row is; QTDE_OBRIGATORIA counts the
// mandatory rows of the whole list.
TEST_F(CteImportacaoRegrasTest, TheListEnablesTheButtons)
{
    // Rows are written with the short type codes "A" and "O", while the query shows them as
    // "Advertência" and "Obrigatório".
    revisa(CteXml{}, [&](Detalhe& w) {
        struct Caso {
            const char* lista;
            QStringList tipos;
            bool grava, inconsistencias;
        };
        const Caso casos[] = {
            {"empty", {}, true, false},
            {"only warnings", {QStringLiteral("A"), QStringLiteral("A")}, true, true},
            {"one mandatory row", {QStringLiteral("A"), QStringLiteral("O")}, false, true},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.lista);
            // The file's own list holds mandatory rows that would decide the buttons in every
            // case, so it is emptied first. The statement returns a value because naBase is a
            // helper that reads one.
            naBase(QStringLiteral("DELETE FROM talmo_fin.inconsistencia_importacao_cte RETURNING 1"));
            for (const QString& t : c.tipos)
                w.GravaInconsistencia(QStringLiteral("T"), QStringLiteral("C"), t, QStringLiteral("M"));
            // The open query still holds the rows of the earlier list. It is reopened before
            // HabilitaGravacao, so the buttons are judged on the rows just written.
            w.Q_Inconsistencias->close();
            w.Q_Inconsistencias->open();
            w.HabilitaGravacao();
            EXPECT_EQ(w.B_Grava->enabled(), c.grava);
            EXPECT_EQ(w.B_Incosistencias->enabled(), c.inconsistencias);
            if (!c.tipos.isEmpty()) {
                // The freshly opened query stands on its first row. In the last case "A" is
                // written before "O", yet the first row must be the mandatory one, so this also
                // checks the sorting. The count is 1 there and 0 for the two warnings.
                EXPECT_EQ(w.Q_Inconsistencias->fieldByName(QStringLiteral("QTDE_OBRIGATORIA")).asInteger(),
                          c.tipos.count(QStringLiteral("O")));
                EXPECT_EQ(w.Q_Inconsistencias->fieldByName(QStringLiteral("TIPO_INCONSISTENCIA")).asString(),
                          c.tipos.contains(QStringLiteral("O")) ? QStringLiteral("Obrigatório")
                                                                : QStringLiteral("Advertência"));
            }
        }
        // A message keeps its first 250 characters.
        w.GravaInconsistencia(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("A"),
                              QString(240, u'x') + QStringLiteral("0123456789ABCDEF"));
        // The message has 240 + 16 = 256 characters, so the last six, "ABCDEF", are cut. The
        // length condition leaves out the one-letter messages still there from the last case.
        EXPECT_EQ(naBase(QStringLiteral("SELECT max(inconsistencia) FROM talmo_fin.inconsistencia_importacao_cte"
                                        " WHERE length(inconsistencia) > 1")),
                  QString(240, u'x') + QStringLiteral("0123456789"));
        // The rules run after every change the window accepts: the user's trip, payment form and exit date
        // leave the file's list without mandatory rows here, and "&Grava" follows.
        w.VerificaInconsistencias();
        // Running the rules has replaced the rows written by hand with the file's own list, whose
        // missing trip is mandatory. That is why the buttons end as in the case with one mandatory
        // row.
        w.HabilitaGravacao();
        EXPECT_FALSE(w.B_Grava->enabled());
        EXPECT_TRUE(w.B_Incosistencias->enabled());
    });
}

// Each connection keeps its own list: a second station's run neither sees nor replaces the first's.
TEST_F(CteImportacaoRegrasTest, EachConnectionKeepsItsOwnList)
{
    QStringList primeira, segundaLista;
    // The list is kept as text because the window is gone when it is compared; its rows stay in
    // the database under the first connection.
    revisa(CteXml{}, [&](Detalhe& w) { primeira = lista(w); });
    ASSERT_FALSE(primeira.isEmpty());
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    {
        // The named database is pointed at a second connection, so the next import works as
        // another station would. The connection lives until the end of this block, and the
        // database has to be bound back before then or it would keep the address of a destroyed
        // object.
        db::Connection segunda(tests::conninfo());
        base.bindHandle(&segunda);
        revisa(comCargasZeradas(), [&](Detalhe& w) {
            campo(w, QStringLiteral("ID_CATEGORIA_CTE")).setValue(QVariant());
            w.VerificaInconsistencias();
            segundaLista = lista(w);
        });
        // Datasets opened over the second connection are closed before the handle changes.
        base.closeDatasets();
        base.bindHandle(conn.get());
        EXPECT_NE(segundaLista, primeira);
        // The table behind the view holds the rows of both stations, so its count is the sum of
        // the two lists. This is checked while the second connection is still open.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.inconsistencia_importacao_cte_conexao")),
                  QString::number(primeira.size() + segundaLista.size()));
    }
    // The first station's list as its rules left it.
    db::Query q;
    // Read through the view after the first connection is back. The view shows the rows of the
    // connection that asks, so had the second run replaced the first list, this count or the total
    // below would be off.
    q.setSql(QStringLiteral("SELECT count(*) FROM talmo_fin.inconsistencia_importacao_cte"
                            " WHERE inconsistencia = 'Categoria não informada'"));
    q.open();
    EXPECT_EQ(q.fields().at(0)->asInteger(), primeira.count(O("TALMO_FIS.CTE", "ID_CATEGORIA_CTE",
                                                               "Categoria não informada")));
    EXPECT_EQ(naBase(QStringLiteral("SELECT count(*) FROM talmo_fin.inconsistencia_importacao_cte")),
              QString::number(primeira.size()));
}

// "&Inconsistências" shows the list, read only, mandatory rows first, each row as tall as its text.
TEST_F(CteImportacaoRegrasTest, TheInconsistenciesWindowShowsTheList)
{
    revisa(CteXml{}, [&](Detalhe& w) {
        campo(w, QStringLiteral("EMITENTE_CEP")).setValue(QVariant());
        // The added row is a warning, so it sorts behind the mandatory ones, and the height check
        // further down expects it as the last row. Its text is long enough to need more than one
        // line in the column.
        w.GravaInconsistencia(QStringLiteral("TALMO_FIS.CTE"), QStringLiteral("OBSERVACOES_GERAIS"), QStringLiteral("A"),
                              QStringLiteral("Uma advertência longa o bastante para ocupar mais de uma linha da coluna"
                                             " de inconsistência quando a janela mostra o texto inteiro de cada linha"));
        w.Q_Inconsistencias->close();
        w.Q_Inconsistencias->open();
        w.HabilitaGravacao();
        ASSERT_TRUE(w.B_Incosistencias->enabled());
        bool mostrada = false;
        // The handler is registered before the click, since the click does not return until the
        // modal window has closed. The flag set here shows afterwards that the window really
        // opened.
        session->modal.once(QStringLiteral("TF_CteImportarArquivoXMLDetalheInconsistencias"), [&](ui::Form& f) {
            mostrada = true;
            EXPECT_EQ(f.caption(), QStringLiteral("Inconsistências"));
            auto* grade = f.find<ui::GridView>(QStringLiteral("grdInconsistencias"));
            ASSERT_NE(grade, nullptr);
            EXPECT_TRUE(grade->readOnly());
            EXPECT_FALSE(grade->editing());
            QStringList titulos;
            for (int i = 0; i < grade->columnCount(); ++i)
                titulos << grade->column(i)->caption();
            EXPECT_EQ(titulos, (QStringList{QStringLiteral("Tabela"), QStringLiteral("Campo"), QStringLiteral("Tipo"),
                                            QStringLiteral("Inconsistência")}));
            ASSERT_EQ(grade->rowCount(), w.Q_Inconsistencias->recordCount());
            ui::GridColumn* tipo = grade->columnByField(QStringLiteral("TIPO_INCONSISTENCIA"));
            EXPECT_EQ(grade->rowText(0, tipo), QStringLiteral("Obrigatório"));
            EXPECT_EQ(grade->rowText(grade->rowCount() - 1, tipo), QStringLiteral("Advertência"));
            // The long row is taller than a one-line row.
            ui::GridColumn* texto = grade->columnByField(QStringLiteral("INCONSISTENCIA"));
            EXPECT_GT(grade->cellRect(grade->rowCount() - 1, texto).height(), grade->cellRect(0, texto).height());
            // With CTE_TEST_PICTURES set, the picture is kept in that folder, which is created if
            // needed; otherwise it goes to the test's own folder. In both cases it must not be
            // blank.
            const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
            if (!kept.isEmpty())
                QDir().mkpath(kept);
            EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(
                &f, QDir(kept.isEmpty() ? pasta.path() : kept).filePath(QStringLiteral("inconsistencias.png")))));
            // Closes the modal window, which lets the click that opened it return.
            ui::testing::click(f.find<ui::SpeedButton>(QStringLiteral("B_Sair")));
        });
        ui::testing::click(w.B_Incosistencias);
        EXPECT_TRUE(mostrada);
    });
}

} // namespace
