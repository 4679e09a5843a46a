// The review window of an imported CTe, on files staged through the whole import: what its tabs show, what
// the file settles and locks, the checks of the codes, order and trip, the write-back of every change and
// the tax fields.
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/import/cte_xml_fixture.h"
#include <QDir>
#include <QFile>

using importfx::CteXml;
using namespace ui::testing;
using Detalhe = cte::TF_CteImportarArquivoXMLDetalhe;

namespace {

// The review with its rules and buttons left out: counts the runs of the rules after each post.
class Janela : public Detalhe {
public:
    using Detalhe::Detalhe;
    // Tests compare these counters before and after an action, or read the total since the
    // opening. As the overrides do not call the base methods, no list is built and the save and
    // inconsistency buttons stay as the form opens them.
    int regras = 0, habilitacoes = 0;
    void VerificaInconsistencias() override { ++regras; }
    void HabilitaGravacao() override { ++habilitacoes; }
};

// Adds the registers that the code checks look up. The codes are chosen so that each kind of
// situation occurs, and some codes used in the files, such as CST 70 and CFOP 6999, are
// deliberately not among them so that they count as unknown.
class CteImportacaoRevisaoTest : public CteImportTest {
public:
    static void SetUpTestSuite()
    {
        CteImportTest::SetUpTestSuite();
        // The kind beside each code drives the tax tests: ICMS "00" opens the rate, "20" with
        // reduction kind 1 opens the reduction as well, and "40", "51" and "60" open neither. For
        // PIS/COFINS "02" opens the rates, "07" and "49" close them, and "50" belongs to entries
        // and is refused. Rows already present are left as they are, so the insert can be
        // repeated.
        tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
                                           codigo_tipo_reducao)
VALUES ('00', 'TRIBUTADA INTEGRALMENTE', 1, 0), ('20', 'COM REDUCAO DE BASE DE CALCULO', 1, 1),
       ('40', 'ISENTA', 2, 0), ('51', 'DIFERIMENTO', 3, 0), ('60', 'COBRADO ANTERIORMENTE', 9, 0)
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao,
                                                      operacao)
VALUES ('02', 'ALIQUOTA DIFERENCIADA', 1, 'S'), ('07', 'ISENTA DA CONTRIBUICAO', 2, 'S'),
       ('08', 'SEM INCIDENCIA', 3, 'S'), ('49', 'OUTRAS SAIDAS', 9, 'S'), ('50', 'CREDITO VINCULADO', 1, 'E')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao)
VALUES (6352, 'PRESTACAO DE SERVICO DE TRANSPORTE', 'S'), (5352, 'TRANSPORTE DENTRO DO ESTADO', 'S'),
       (1352, 'AQUISICAO DE SERVICO DE TRANSPORTE', 'E')
ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao) VALUES (7001, 'FRETE IMPORTADO'),
       (7002, 'FRETE DE RETORNO IMPORTADO')
ON CONFLICT DO NOTHING;
)SQL"));
    }

protected:
    void SetUp() override
    {
        // After the base set-up all orders are removed, since the order search is compared with an
        // exact list. ICMS parameters are removed just in the range 9600 to 9699, the one the
        // tests use for their own rows.
        CteImportTest::SetUp();
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_pedido;"
                            "DELETE FROM talmo_fis.cte_parametro_icms WHERE id_cte_parametro_icms BETWEEN 9600 AND 9699;"));
    }
    void TearDown() override
    {
        // The parameters go again before the base tear-down; one left behind would change the
        // default taxes of a later import for the same carrier.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_parametro_icms WHERE id_cte_parametro_icms BETWEEN 9600 AND 9699;"));
        CteImportTest::TearDown();
    }

    using Acao = std::function<void(Janela&)>;
    // The file imported for company 1 as the launcher does it (the review shown), the shown review handed
    // to acao; "&Sair" when acao leaves it open. antes runs on the window before the import (the
    // launcher's trip inputs).
    void revisa(const CteXml& c, const Acao& acao, const Acao& antes = {})
    {
        // Does the launcher's work by hand, because the window has to be a Janela with its
        // counters. The form is created here, handed to the import through the global pointer, and
        // caught by its type when it is shown.
        const QByteArray bytes = importfx::cteProc(c);
        Importacao i;
        const QString caminho = escreve(QStringLiteral("revisao.xml"), bytes);
        i.arquivo = cte::leArquivoCTe(caminho);
        // kept with the pictures, for a look by hand
        if (const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES"); !kept.isEmpty() && QDir().mkpath(kept))
            QFile::copy(caminho, QDir(kept).filePath(QStringLiteral("revisao-%1.xml").arg(++arquivos)));
        // The global pointer is set before the import runs, which is how the import comes to fill
        // and show this window instead of a plain review.
        auto janela = ui::makeForm<Janela>();
        cte::F_CteImportarArquivoXMLDetalhe = janela.get();
        janela->v_ArquivoXML = i.arquivo.texto;
        // Trip and order values have to be in the window before the import, because its opening
        // reads them and writes them into the staged row.
        if (antes)
            antes(*janela);
        bool mostrada = false;
        // Registered ahead of the import, which shows the window modally and returns after it has
        // closed. The click on B_Sair is left out when acao has closed the window itself, as the
        // trip test does to look at the window after the exit.
        session->modal.once<Janela>([&](Janela& w) {
            mostrada = true;
            acao(w);
            if (w.modalResult() == ui::mrNone)
                click(w.B_Sair);
        });
        cte::ImportaXMLCTe(i.arquivo.documento, 1, 1);
        // Without this, an import that never showed the review would skip every expectation in
        // acao unnoticed.
        EXPECT_TRUE(mostrada);
        i.janela.reset();
        janela.reset();
    }

    // The value in the window's row, whether or not it has been written back. Read together with
    // gravado it tells a change that stayed in the window from one that reached the database.
    static db::Field& campo(Detalhe& w, const char* nome)
    {
        return w.Q_PrincipalTMP_CTE->fieldByName(QLatin1String(nome));
    }
    // The staged row's column as stored (through the view, on the import's connection); "" for null.
    static QString gravado(const char* coluna)
    {
        // The argument may be an expression as well as a column, hence the parentheses before the
        // cast; the exit date is read as to_char(...). The text keeps the scale of the column, so
        // 1000 in a two-decimal column reads "1000.00", while values taken from the window's row
        // are normalized before comparison.
        return naBase(QStringLiteral("SELECT (%1)::text FROM talmo_fis.temp_cte").arg(QLatin1String(coluna)));
    }
    static QString texto(Detalhe& w, const char* controle)
    {
        // A control that is not found fails the test here by its name. The function has to return
        // a value, so it uses EXPECT and gives back an empty text instead of reading through a
        // null pointer.
        ui::Control* c = w.find<ui::Control>(QLatin1String(controle));
        EXPECT_NE(c, nullptr) << controle;
        return c ? c->text() : QString();
    }
    void retrata(Detalhe& w, const QString& nome)
    {
        // Draws the window as it stands and requires that the picture is not blank. The picture
        // lands in the test's own folder unless CTE_TEST_PICTURES names another one.
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty())
            QDir().mkpath(kept);
        const QString png = QDir(kept.isEmpty() ? pasta.path() : kept).filePath(nome + QStringLiteral(".png"));
        EXPECT_FALSE(isBlank(grab(&w, png))) << nome.toStdString();
    }
    // Numbers the kept files within one test, where revisa can run several times, for example once
    // for each of the five taker roles.
    int arquivos = 0;

    // A file whose cargo has two quantities.
    static CteXml comDuasCargas()
    {
        // Appends a second quantity behind the file's own by replacing the end of the last
        // quantity and of the cargo group. The quantities then add up to 1520.25, of which 20 come
        // from here.
        CteXml c;
        c.antesDeAssinar = {{QStringLiteral("</infQ></infCarga>"),
                             QStringLiteral("</infQ><infQ><cUnid>03</cUnid><tpMed>UNIDADES</tpMed>"
                                            "<qCarga>20.0000</qCarga></infQ></infCarga>")}};
        return c;
    }
};

// The tabs show the staged CTe, its register values and the file's values formatted; a picture of each.
TEST_F(CteImportacaoRevisaoTest, TheTabsShowTheStagedCteFormattedAndTheirPictures)
{
    revisa(comDuasCargas(), [&](Janela& w) {
        EXPECT_EQ(w.caption(), QStringLiteral("Importação de XML CTe 4.00"));
        // Both buttons are still disabled because the method that would enable them is replaced by
        // a counter in this window.
        EXPECT_FALSE(w.B_Grava->enabled());
        EXPECT_FALSE(w.B_Incosistencias->enabled());
        EXPECT_EQ(w.pgcPrincipal->activePage(), w.tbsDados);
        EXPECT_EQ(w.pgcDados->activePage(), w.tbsGeral);
        // header
        EXPECT_EQ(texto(w, "txtRazaoSocialEmpresa"), QStringLiteral("(1) EMPRESA TESTE UM"));
        EXPECT_EQ(texto(w, "edtEmitId"), QStringLiteral("101"));
        EXPECT_EQ(texto(w, "edtEmitCnpj"), QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(texto(w, "edtEmitenteRazaoSocial"), QStringLiteral("TRANSPORTADORA EMITENTE LTDA"));
        EXPECT_EQ(texto(w, "edtEmitEndereco"), QStringLiteral("RUA UM"));
        EXPECT_EQ(texto(w, "edtChaveAcesso"), importfx::chave(CteXml{}));
        // The formatted CNPJ is a field of the row beside the edit that shows it, so both the data
        // and the display are checked.
        EXPECT_EQ(campo(w, "EMITENTE_CNPJ_F").asString(), QStringLiteral("11.222.333/0001-81"));
        // "Geral"
        EXPECT_EQ(texto(w, "edtModoEmissao"), QStringLiteral("Normal"));
        EXPECT_EQ(texto(w, "edtLocalEmissaoCidade"), QStringLiteral("CAMPO GRANDE"));
        EXPECT_EQ(texto(w, "edtFimPrestacaoUf"), QStringLiteral("SP"));
        // The file names the city by its public code; the row must also hold the key of the city
        // found for it, and for the final city its state.
        EXPECT_EQ(campo(w, "ID_CIDADE_LOCAL_EMISSAO").asInteger(), 1);
        EXPECT_EQ(campo(w, "CIDADE_FINAL_PRESTACAO_UF").asString(), QStringLiteral("SP"));
        retrata(w, QStringLiteral("revisao_dados_geral"));
        // "Carga": the ",0.00" formats, the units by name, the quantities summed
        selectPage(w.tbsCarga);
        EXPECT_EQ(texto(w, "edtValorTotalCarga"), QStringLiteral("50.000,00"));
        EXPECT_EQ(campo(w, "VALOR_PRESTACAO_SERVICO_TOTAL").displayText(), QStringLiteral("1.234,56"));
        EXPECT_EQ(campo(w, "ICMS_ALIQUOTA").displayText(), QStringLiteral("12,00"));
        // Normalizing drops trailing zeros, so the comparison does not depend on how many decimals
        // the sum carries. It shows the two quantities of different units added together: 1500.25
        // + 20 = 1520.25.
        EXPECT_EQ(campo(w, "QUANTIDADE").asDecimal().normalized().toString(), QStringLiteral("1520.25"));
        ASSERT_EQ(w.grdCarga->rowCount(), 2);
        EXPECT_EQ(w.grdCarga->rowText(0, w.grdCarga->columnByField(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA"))),
                  QStringLiteral("KG"));
        // The file calls this measure "UNIDADES" but gives the unit code 03. The grid shows
        // "UNIDADE", so the text comes from the code and not from the file's wording.
        EXPECT_EQ(w.grdCarga->rowText(1, w.grdCarga->columnByField(QStringLiteral("DESCRICAO_UNIDADE_MEDIDA"))),
                  QStringLiteral("UNIDADE"));
        retrata(w, QStringLiteral("revisao_dados_carga"));
        // the sender as the file gave it, with the register's fantasy name
        selectPage(w.tbsRemetente);
        EXPECT_EQ(texto(w, "edtRemetenteCpfCnpj"), QStringLiteral("06.539.526/0003-92"));
        EXPECT_EQ(texto(w, "edtRemetenteInscricao"), QStringLiteral("9057800426"));
        EXPECT_EQ(texto(w, "edtRemetenteFantasia"), QStringLiteral("REMETENTE"));
        EXPECT_EQ(texto(w, "edtRemetenteComplemento"), QStringLiteral("SALA 04"));
        retrata(w, QStringLiteral("revisao_remetente"));
        selectPage(w.tbsDocumentos);
        EXPECT_EQ(texto(w, "edtModeloDocumento"), QStringLiteral("55 - NOTA FISCAL ELETRÔNICA"));
        ASSERT_EQ(w.grdNFe->rowCount(), 1);
        // The file gives just the access key of the invoice. The number shown is the nine-digit
        // number inside that key, with its leading zeros.
        EXPECT_EQ(w.grdNFe->rowText(0, w.grdNFe->columnByField(QStringLiteral("NUMERO_NOTA_NFE"))),
                  QStringLiteral("000000001"));
        retrata(w, QStringLiteral("revisao_remetente_documentos"));
        selectPage(w.tbsDestinatario);
        EXPECT_EQ(texto(w, "edtDestinatarioCpfCnpj"), QStringLiteral("06.539.526/0001-20"));
        EXPECT_EQ(texto(w, "edtDestinatarioInscricao"), QStringLiteral("387171890111"));
        EXPECT_EQ(texto(w, "edtDestinatarioLogradouro"), QStringLiteral("RODOVIA DO DESTINATARIO"));
        retrata(w, QStringLiteral("revisao_destinatario"));
        // The file names neither dispatcher nor receiver; their pages must still draw without
        // data.
        selectPage(w.tbsExpedidor);
        retrata(w, QStringLiteral("revisao_expedidor"));
        selectPage(w.tbsRecebedor);
        retrata(w, QStringLiteral("revisao_recebedor"));
        selectPage(w.tbsTomador); // toma3 3: the recipient
        EXPECT_EQ(texto(w, "edtTomadorRazaoSocial"), QStringLiteral("DESTINATARIO DA CARGA LTDA"));
        EXPECT_EQ(texto(w, "edtTomadorCpfCnpj"), QStringLiteral("06.539.526/0001-20"));
        retrata(w, QStringLiteral("revisao_tomador"));
        selectPage(w.tbsImpostos);
        EXPECT_EQ(texto(w, "edtImpSituacaoTributaria"), QStringLiteral("00"));
        EXPECT_EQ(texto(w, "txtDescricaoSituacaoTributaria"), QStringLiteral("TRIBUTADA INTEGRALMENTE"));
        // The file's tax value of 148.15 is 12 percent of 1234.56, which is 148.1472 rounded to
        // the cent.
        EXPECT_EQ(texto(w, "edtImpValorImposto"), QStringLiteral("148,15"));
        EXPECT_EQ(texto(w, "txtNomeCfop"), QStringLiteral("PRESTACAO DE SERVICO DE TRANSPORTE"));
        retrata(w, QStringLiteral("revisao_impostos"));
        selectPage(w.tbsObservacao);
        EXPECT_EQ(w.mmoObservacoesGerais->text(), QStringLiteral("OBSERVACAO GERAL DO CTE"));
        retrata(w, QStringLiteral("revisao_observacao"));
    });
    CteXml v3;
    v3.versao = QStringLiteral("3.00");
    // The version in the caption follows the file and is not a fixed text.
    revisa(v3, [](Janela& w) { EXPECT_EQ(w.caption(), QStringLiteral("Importação de XML CTe 3.00")); });
}

// The Tomador tab follows the taker's role; only the sender (0) and the row's own taker (4) have a fantasy
// name.
TEST_F(CteImportacaoRevisaoTest, TheTakerTabFollowsTheRole)
{
    // Dispatcher and receiver are added so that each of the roles 0 to 3 has a party to point at.
    // The receiver is a person with a CPF, which makes one case cover the shorter document format.
    const QString exped = QStringLiteral(
        "<exped><CNPJ>55666777000188</CNPJ><IE>111222333</IE><xNome>EXPEDIDOR DA CARGA SA</xNome>"
        "<enderExped><xLgr>RUA DO EXPEDIDOR</xLgr><nro>10</nro><xBairro>INDUSTRIAL</xBairro><cMun>5002704</cMun>"
        "<xMun>CAMPO GRANDE</xMun><CEP>79000000</CEP><UF>MS</UF><cPais>1058</cPais><xPais>BRASIL</xPais></enderExped>"
        "</exped><receb><CPF>52998224725</CPF><xNome>RECEBEDOR PESSOA FISICA</xNome><enderReceb><xLgr>RUA DO RECEBEDOR"
        "</xLgr><nro>S/N</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>01002000</CEP>"
        "<UF>SP</UF></enderReceb></receb>");
    // The group that replaces the role reference when the taker is none of the four parties. It
    // brings a fantasy name of its own.
    const QString toma4 = QStringLiteral(
        "<toma4><toma>4</toma><CNPJ>44555666000177</CNPJ><xNome>TOMADOR DO SERVICO LTDA</xNome><xFant>TOMADOR</xFant>"
        "<enderToma><xLgr>AV DO TOMADOR</xLgr><nro>50</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
        "<xMun>SAO PAULO</xMun><CEP>01001000</CEP><UF>SP</UF></enderToma></toma4>");
    struct Caso {
        int papel;
        const char* nome;
        const char* fantasia;
        const char* documento;
        const char* logradouro;
        const char* cep;
    };
    // One row for each role. The raw digits in the file must come out formatted: 14 digits as
    // "55.666.777/0001-88", 11 digits as "529.982.247-25", and the CEP 79000000 as "79000-000".
    const Caso casos[] = {
        {0, "REMETENTE DA CARGA LTDA", "REMETENTE", "06.539.526/0003-92", "RUA DO REMETENTE", "79002-100"},
        {1, "EXPEDIDOR DA CARGA SA", "", "55.666.777/0001-88", "RUA DO EXPEDIDOR", "79000-000"},
        {2, "RECEBEDOR PESSOA FISICA", "", "529.982.247-25", "RUA DO RECEBEDOR", "01002-000"},
        {3, "DESTINATARIO DA CARGA LTDA", "", "06.539.526/0001-20", "RODOVIA DO DESTINATARIO", "13308-200"},
        {4, "TOMADOR DO SERVICO LTDA", "TOMADOR", "44.555.666/0001-77", "AV DO TOMADOR", "01001-000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "papel " << c.papel);
        CteXml x;
        // The two parties go in behind the recipient in every case, even where the role does not
        // use them, so a tab that took the wrong party would show a wrong name. Role 4 swaps the
        // whole reference for the taker's group; the others change just its number.
        x.antesDeAssinar = {{QStringLiteral("</dest>"), QStringLiteral("</dest>") + exped},
                            {QStringLiteral("<toma3><toma>3</toma></toma3>"),
                             c.papel == 4 ? toma4 : QStringLiteral("<toma3><toma>%1</toma></toma3>").arg(c.papel)}};
        revisa(x, [&](Janela& w) {
            selectPage(w.tbsTomador);
            EXPECT_EQ(texto(w, "edtTomadorRazaoSocial"), QLatin1String(c.nome));
            EXPECT_EQ(texto(w, "edtTomadorFantasia"), QLatin1String(c.fantasia));
            EXPECT_EQ(texto(w, "edtTomadorCpfCnpj"), QLatin1String(c.documento));
            EXPECT_EQ(texto(w, "edtTomadorLogradouro"), QLatin1String(c.logradouro));
            EXPECT_EQ(texto(w, "edtTomadorCep"), QLatin1String(c.cep));
            // The key differs from party to party, so it is enough here that the taker was matched
            // to an entity for every role.
            EXPECT_FALSE(texto(w, "edtTomadorEntidade").isEmpty());
        });
    }
}

// The documents' page shows only the grid of the sender's model, and re-reads it when it becomes active.
TEST_F(CteImportacaoRevisaoTest, TheDocumentGridFollowsTheSendersModel)
{
    // This is the same document the base file carries. It serves both as the text to find when the
    // documents are exchanged and as the content of the first case, which therefore leaves the
    // file unchanged.
    const QString nfe = QStringLiteral("<infNFe><chave>50190311222333000181550010000000011000000015</chave></infNFe>");
    // The model is filled in for each case, since 01 and 04 share the same layout and the same
    // grid but have different descriptions.
    const QString nf = QStringLiteral(
        "<infNF><mod>%1</mod><serie>1</serie><nDoc>4521</nDoc><dEmi>2019-03-01</dEmi><vBC>100.50</vBC>"
        "<vICMS>12.06</vICMS><vBCST>0.00</vBCST><vST>0.00</vST><vProd>100.50</vProd><vNF>1110.25</vNF>"
        "<nCFOP>5352</nCFOP></infNF>");
    const QString outros = QStringLiteral(
        "<infOutros><tpDoc>99</tpDoc><descOutros>DECLARACAO</descOutros><nDoc>88</nDoc><dEmi>2019-03-02</dEmi>"
        "<vDocFisc>2500.00</vDocFisc></infOutros>");
    struct Caso {
        const char* nome;
        QString documentos;
        const char* pagina;
        const char* modelo;
        const char* valor; // the grid's first "Valor" column
    };
    // The last case has no documents at all. The window then falls back to the page and the
    // description of model 55, with an empty grid.
    const Caso casos[] = {
        {"55", nfe, "tbsNFe", "55 - NOTA FISCAL ELETRÔNICA", nullptr},
        {"1", nf.arg(QStringLiteral("01")), "tbsNotaFiscal", "01 - NOTA FISCAL", "1.110,25"},
        {"4", nf.arg(QStringLiteral("04")), "tbsNotaFiscal", "04 - NOTA FISCAL DE PRODUTOR", "1.110,25"},
        {"99", outros, "tbsOutros", "99 - OUTROS", "2.500,00"},
        {"none", QString(), "tbsNFe", "55 - NOTA FISCAL ELETRÔNICA", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CteXml x;
        // For the case without documents the whole group is taken out, tags included, not just its
        // content.
        x.antesDeAssinar = {{QStringLiteral("<infDoc>") + nfe + QStringLiteral("</infDoc>"),
                             c.documentos.isEmpty() ? QString()
                                                    : QStringLiteral("<infDoc>") + c.documentos + QStringLiteral("</infDoc>")}};
        revisa(x, [&](Janela& w) {
            // Exactly one of the three inner pages may be visible, the one named in the case.
            for (ui::TabSheet* t : {w.tbsNFe, w.tbsNotaFiscal, w.tbsOutros})
                EXPECT_EQ(t->tabVisible(), t->name() == QLatin1String(c.pagina)) << t->name().toStdString();
            EXPECT_EQ(w.pgcDocumentos->activePage()->name(), QLatin1String(c.pagina));
            EXPECT_EQ(campo(w, "DESC_MODELO_DOCUMENTO").asString(), QString::fromUtf8(c.modelo));
            db::Query* abertas[] = {w.Q_CteDocumentosNFe, w.Q_CteDocumentosNotaFiscal, w.Q_CteDocumentosOutros};
            // The index follows the order of the array above: 0 for electronic invoices, 1 for
            // paper invoices, 2 for other documents. It picks the query that belongs to the
            // expected page.
            const int tipo = QLatin1String(c.pagina) == QLatin1String("tbsNFe")          ? 0
                             : QLatin1String(c.pagina) == QLatin1String("tbsNotaFiscal") ? 1
                                                                                          : 2;
            // The two queries of the hidden pages must stay closed, so a document cannot turn up
            // in a grid that does not fit the model.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(abertas[i]->active(), i == tipo) << i;
            const int linhas = c.documentos.isEmpty() ? 0 : 1;
            EXPECT_EQ(abertas[tipo]->recordCount(), linhas);
            // The value goes through the display format, so 1110.25 in the file reads "1.110,25".
            // The cases of model 55 give no value to compare.
            if (c.valor)
                EXPECT_EQ(abertas[tipo]->fieldByName(QStringLiteral("VALOR_TOTAL")).displayText(),
                          QLatin1String(c.valor));
            // a document added to the staging while the window is open shows when the page is shown
            exec(QStringLiteral("INSERT INTO talmo_fis.temp_cte_documento_conexao (pid, conexao, id_temp_cte,"
                                " id_temp_cte_documento, nfe_chave_acesso, numero, modelo_documento)"
                                " SELECT pid, conexao, id_temp_cte, 90, %1, 9, 55 FROM talmo_fis.temp_cte_conexao")
                     .arg(tipo == 0 ? QStringLiteral("'50190311222333000181550010000000091000000090'")
                                    : QStringLiteral("NULL")));
            // The row inserted above carries the process and connection of the staged CTe, so it
            // counts as part of this import. The open query does not know it yet. Moving to
            // another page and back makes the documents' page active again, and that has to bring
            // one more row than before.
            selectPage(w.tbsRemetente);
            selectPage(w.tbsDocumentos);
            EXPECT_EQ(abertas[tipo]->recordCount(), linhas + 1);
            for (ui::TabSheet* t : {w.tbsNFe, w.tbsNotaFiscal, w.tbsOutros})
                EXPECT_EQ(t->tabVisible(), t->name() == QLatin1String(c.pagina));
        });
    }
}

// What the file settled is read-only, in the inactive colour; the rest stays open.
TEST_F(CteImportacaoRevisaoTest, WhatTheFileSettledIsReadOnly)
{
    const QColor inativa = ui::colorFromName(QStringLiteral("clInactiveBorder"));
    const QColor janela = ui::colorFromName(QStringLiteral("clWindow"));
    // True in a flag means that the file settled the value and the control is closed.
    struct Caso {
        const char* nome;
        QList<std::pair<QString, QString>> trocas;
        bool impostos, cfop, obsGerais, obsFisco;
    };
    // In the second case the codes are present in the file but not in the registers, which leaves
    // situation and CFOP for the user to correct. In the third the observations are missing
    // altogether. Each case keeps the other group closed, so the groups are shown to be
    // independent.
    const Caso casos[] = {
        {"everything in the file", {}, true, true, true, true},
        {"an unknown situation and CFOP",
         {{QStringLiteral("<CST>00</CST>"), QStringLiteral("<CST>70</CST>")},
          {QStringLiteral("<CFOP>6352</CFOP>"), QStringLiteral("<CFOP>6999</CFOP>")}},
         false, false, true, true},
        {"no observations",
         {{QStringLiteral("<compl><xObs>OBSERVACAO GERAL DO CTE</xObs></compl>"), QString()},
          {QStringLiteral("<infAdFisco>INFORMACAO AO FISCO</infAdFisco>"), QString()}},
         true, true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CteXml x;
        x.antesDeAssinar = c.trocas;
        revisa(x, [&](Janela& w) {
            // These flags read against their names: V_HabilitaCFOP and the two for the
            // observations are true when the field is closed to the user, just as
            // V_Controla_Impostos is.
            EXPECT_EQ(w.V_Controla_Impostos, c.impostos);
            EXPECT_EQ(w.V_HabilitaCFOP, c.cfop);
            EXPECT_EQ(w.V_HabilitaObsGerais, c.obsGerais);
            EXPECT_EQ(w.V_HabilitaInfAdicionais, c.obsFisco);
            // A closed control is read-only and has the inactive colour, an open one has the
            // window colour. For the base and the value of the ICMS the colour is not compared,
            // just whether they can be edited.
            const auto confere = [&](ui::Control* e, bool fechado, bool colorido = true) {
                EXPECT_EQ(e->readOnly(), fechado) << e->name().toStdString();
                if (colorido)
                    EXPECT_EQ(e->color(), fechado ? inativa : janela) << e->name().toStdString();
            };
            confere(w.edtImpSituacaoTributaria, c.impostos);
            // The search button has to follow its edit; left enabled it would be a way to change a
            // code the file has settled.
            EXPECT_EQ(w.btnPesquisaSituacaoTributaria->enabled(), !c.impostos);
            confere(w.edtImpAliquota, c.impostos);
            confere(w.edtImpAliquotaReducao, c.impostos);
            confere(w.edtImpBaseCalculo, c.impostos, false);
            confere(w.edtImpValorImposto, c.impostos, false);
            confere(w.edtImpCfop, c.cfop);
            EXPECT_EQ(w.btnPesquisaCfop->enabled(), !c.cfop);
            confere(w.mmoObservacoesGerais, c.obsGerais);
            confere(w.mmoInformacoesAdicionais, c.obsFisco);
            // The base for PIS is the service value, 1234.56, in each of the cases, since none of
            // them changes that part of the file.
            EXPECT_EQ(w.V_Base_Calculo_PIS.toString(), QStringLiteral("1234.56"));
        });
    }
}

// The category's and CFOP's checks: the text, the focus back in the edit, and whether the row is written.
TEST_F(CteImportacaoRevisaoTest, CategoryAndCfopAreCheckedOnLeaving)
{
    CteXml x; // an unknown CFOP in the file leaves the CFOP open
    x.antesDeAssinar = {{QStringLiteral("<CFOP>6352</CFOP>"), QStringLiteral("<CFOP>6999</CFOP>")},
                        {QStringLiteral("<tpCTe>0</tpCTe>"), QStringLiteral("<tpCTe>0</tpCTe>")}};
    revisa(x, [&](Janela& w) {
        // One step of a sequence in the same window: what is typed, the message expected, the
        // description shown afterwards and the value then stored.
        struct Caso {
            const char* nome;
            ui::DBEdit* edit;
            int tipoCte;
            const char* digitado;
            const char* mensagem; // nullptr: none
            const char* coluna;
            const char* descricao;
            const char* descricaoEsperada;
            const char* gravadoEsperado;
        };
        // The steps build on each other, so the stored value expected is often that of an earlier
        // step. The refused CFOP 1352 leaves the file's 6999, 5352 replaces it, 1352 is taken once
        // the finality is 2, and the final 0 is not written, so 1352 stays.
        const Caso casos[] = {
            {"category 0", w.edtCodigoCategoria, 0, "0", nullptr, "id_categoria_cte", "DESC_CATEGORIA_CTE", "", ""},
            {"category empty", w.edtCodigoCategoria, 0, "", nullptr, "id_categoria_cte", "DESC_CATEGORIA_CTE", "", ""},
            {"category unknown", w.edtCodigoCategoria, 0, "7999", "Categoria não Cadastrada ou Não Encontrada!",
             "id_categoria_cte", "DESC_CATEGORIA_CTE", "", ""},
            {"category known", w.edtCodigoCategoria, 0, "7001", nullptr, "id_categoria_cte", "DESC_CATEGORIA_CTE",
             "FRETE IMPORTADO", "7001"},
            {"CFOP of an entry, normal CTe", w.edtImpCfop, 0, "1352", "CFOP não Cadastrado ou Não Encontrado!", "cfop",
             "NOME_CFOP", "", "6999"},
            {"CFOP of an exit", w.edtImpCfop, 0, "5352", nullptr, "cfop", "NOME_CFOP", "TRANSPORTE DENTRO DO ESTADO",
             "5352"},
            {"CFOP of an entry, finality 2", w.edtImpCfop, 2, "1352", nullptr, "cfop", "NOME_CFOP",
             "AQUISICAO DE SERVICO DE TRANSPORTE", "1352"},
            {"CFOP 0", w.edtImpCfop, 0, "0", nullptr, "cfop", "NOME_CFOP", "", "1352"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The CFOP check reads the finality from the row, so it is set before anything is
            // typed. The same code 1352, an entry, is refused with 0 and taken with 2.
            campo(w, "TIPO_CTE").setValue(c.tipoCte);
            if (c.edit == w.edtImpCfop)
                selectPage(w.tbsImpostos);
            const int posts = w.regras;
            // The answer is queued before the edit is left, because the message appears while the
            // focus is moving. An empty queue afterwards proves that the message with this text
            // was shown.
            if (c.mensagem)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
            typeAndLeave(c.edit, QLatin1String(c.digitado));
            if (c.mensagem) {
                EXPECT_EQ(session->dialogs.pending(), 0);
                // After a refusal the focus must be back in the same edit, so that the user cannot
                // go on with a wrong code.
                EXPECT_EQ(w.activeControl(), c.edit);
            }
            EXPECT_EQ(campo(w, c.descricao).asString(), QString::fromUtf8(c.descricaoEsperada));
            EXPECT_EQ(gravado(c.coluna), QLatin1String(c.gravadoEsperado));
            // The rules run once after a code that was found and written. A refused code, an empty
            // one and 0 post nothing, so the counter stays.
            EXPECT_EQ(w.regras - posts, c.mensagem || !*c.descricaoEsperada ? 0 : 1);
            // A refused edit holds the focus until its content is acceptable. Emptying it lets the
            // next step reach its own control.
            if (c.mensagem) // leave the edit with a code it takes
                typeAndLeave(c.edit, QString());
        }
        // the CFOP search lists exits only, unless the finality is 2
        for (int tipo : {0, 2}) {
            SCOPED_TRACE(tipo);
            campo(w, "TIPO_CTE").setValue(tipo);
            QList<qint64> codigos;
            // The handler collects the codes the search lists and then cancels, so the row is the
            // same for the next round. The exit 6352 must be listed both times, the entry 1352
            // just for finality 2.
            session->modal.once<frame::TF_PesquisaGlobal5>([&codigos](frame::TF_PesquisaGlobal5& s) {
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    codigos << s.Query->field(0).asInteger();
                s.B_CancelaClick();
            });
            focus(w.edtImpCfop);
            pressKey(ui::VK_F3);
            EXPECT_TRUE(codigos.contains(6352));
            EXPECT_EQ(codigos.contains(1352), tipo == 2);
        }
    });
}

// The order and trip: an order with a trip order sets both keys and locks the trip, one without clears the
// trip and sets the trip order 0, an unknown one clears the trip and opens it; a trip must be open.
TEST_F(CteImportacaoRevisaoTest, OrderAndTripAreCheckedAndTheOrderGivesItsTrip)
{
    // The data covers every way an order can be judged. Order 501 has used 100 + 100 of its 1000
    // and is on two trips, with the higher trip order inserted first, so taking the lowest cannot
    // succeed by insertion order. Order 504 has used its full 1000. Trips 801 and 802 can be
    // taken; 803, with the other situation code, cannot.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, situacao, id_emitente, data_emissao)
VALUES (801, 1, 'P', 101, current_date), (802, 1, 'P', 101, current_date), (803, 1, 'F', 101, current_date);
INSERT INTO talmo_fis.cte_pedido (id_cte_pedido, situacao, data_emissao, id_remetente, valor_pedido)
VALUES (501, 'P', current_date, 111, 1000), (502, 'A', current_date, 111, 1000), (503, 'C', current_date, 111, 1000),
       (504, 'P', current_date, 111, 1000);
INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte_pedido, valor_cte_utilizado)
VALUES (8012, 802, 501, 100), (8011, 801, 501, 100), (8040, 801, 504, 1000);
)SQL"));
    revisa(CteXml{}, [&](Janela& w) {
        // The trip expected after each order, in the row and in the database, and whether the user
        // may still choose one.
        struct Caso {
            const char* nome;
            const char* pedido;
            const char* mensagem;
            const char* viagem;       // in the row afterwards ("" none)
            const char* viagemPedido; // in the row afterwards
            bool viagemAberta;
        };
        campo(w, "ID_CTE_VIAGEM").setValue(803); // typed before, to see it cleared
        const Caso casos[] = {
            {"with trip orders: the lowest", "501", nullptr, "801", "8011", false},
            {"without a trip order", "502", nullptr, "", "0", true},
            {"unknown", "599", "Pedido Não Localizado, ou não Cadastrado, Verifique!", "", "0", true},
            {"cancelled", "503", "Pedido Não Localizado, ou não Cadastrado, Verifique!", "", "0", true},
            {"no balance left", "504", "Pedido Não Localizado, ou não Cadastrado, Verifique!", "", "0", true},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The order before this one has already cleared the trip, so without a new trip the
            // clearing by an unknown order would prove nothing. Typing 802 is possible because
            // that earlier order left the trip open.
            if (QLatin1String(c.nome) == QLatin1String("unknown")) {
                typeAndLeave(w.edtViagem, QStringLiteral("802"));
                ASSERT_EQ(gravado("id_cte_viagem"), QStringLiteral("802"));
            }
            if (c.mensagem)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
            typeAndLeave(w.edtPedido, QLatin1String(c.pedido));
            EXPECT_EQ(session->dialogs.pending(), 0);
            // The trip is compared in the window and in the database, because clearing it has to
            // be written back even when the order itself is refused.
            EXPECT_EQ(campo(w, "ID_CTE_VIAGEM").asString(), QLatin1String(c.viagem));
            EXPECT_EQ(gravado("id_cte_viagem"), QLatin1String(c.viagem));
            if (!c.mensagem) {
                EXPECT_EQ(gravado("id_cte_pedido"), QLatin1String(c.pedido));
                EXPECT_EQ(gravado("id_cte_viagem_pedido"), QLatin1String(c.viagemPedido));
            } else {
                EXPECT_EQ(w.activeControl(), w.edtPedido);
                EXPECT_TRUE(w.edtViagem->text().isEmpty());
            }
            // The edit and its search button open and close together. An order that brings its
            // trip locks both, so that the two cannot be made to disagree.
            EXPECT_EQ(w.edtViagem->readOnly(), !c.viagemAberta);
            EXPECT_EQ(w.B_Viagem->enabled(), c.viagemAberta);
            // Empties the refused order so that the edit lets the focus go.
            if (c.mensagem)
                typeAndLeave(w.edtPedido, QString());
        }
        // a chosen order, then a cancelled search: the trip follows the order still in the row
        session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
            QList<qint64> pedidos;
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                pedidos << s.Query->field(0).asInteger();
            // The search applies the same conditions as the typed check: 503, which is cancelled,
            // and 504, which has no balance left, are missing from the list.
            EXPECT_EQ(pedidos, (QList<qint64>{501, 502}));
            s.Query->locate(s.Query->field(0).fieldName(), 501);
            s.B_OKClick();
        });
        click(w.B_Pedido);
        EXPECT_EQ(gravado("id_cte_pedido"), QStringLiteral("501"));
        EXPECT_EQ(gravado("id_cte_viagem"), QStringLiteral("801"));
        // The trip orders of 501 are removed behind the window's back. If cancelling the search
        // left everything alone, the row would keep trip 801; the cleared trip shows that the
        // order still in the row is looked up again.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_pedido = 501"));
        session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) { s.B_CancelaClick(); });
        click(w.B_Pedido);
        EXPECT_EQ(gravado("id_cte_pedido"), QStringLiteral("501"));
        EXPECT_EQ(gravado("id_cte_viagem"), QString());
        EXPECT_EQ(gravado("id_cte_viagem_pedido"), QStringLiteral("0"));
        EXPECT_FALSE(w.edtViagem->readOnly());
        // trips: an open one is taken, another is refused
        typeAndLeave(w.edtViagem, QStringLiteral("802"));
        EXPECT_EQ(gravado("id_cte_viagem"), QStringLiteral("802"));
        // Trip 803 exists but is not open, so it gets the same message as an unknown one. The
        // stored trip stays 802 until 801 is typed and taken.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Viagem Não Encontrada, ou Não Cadastrada, Verifique!"));
        typeAndLeave(w.edtViagem, QStringLiteral("803"));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(w.activeControl(), w.edtViagem);
        EXPECT_EQ(gravado("id_cte_viagem"), QStringLiteral("802"));
        typeAndLeave(w.edtViagem, QStringLiteral("801"));
        EXPECT_EQ(gravado("id_cte_viagem"), QStringLiteral("801"));
    });
}

// F3 in each of the code edits, the order and the trip opens its search; a pick goes into the row.
TEST_F(CteImportacaoRevisaoTest, F3InTheCodeEditsSearchesAndAPickIsWrittenBack)
{
    // Order 502 is on no trip, so picking it leaves the trip edit open for the search that
    // follows.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, situacao, id_emitente, data_emissao)
VALUES (801, 1, 'P', 101, current_date);
INSERT INTO talmo_fis.cte_pedido (id_cte_pedido, situacao, data_emissao, id_remetente, valor_pedido)
VALUES (502, 'A', current_date, 111, 1000);
)SQL"));
    CteXml x; // nothing of the taxes settled by the file
    x.antesDeAssinar = {{QStringLiteral("<CST>00</CST>"), QStringLiteral("<CST>70</CST>")},
                        {QStringLiteral("<CFOP>6352</CFOP>"), QStringLiteral("<CFOP>6999</CFOP>")}};
    revisa(x, [&](Janela& w) {
        // A pick is a number where the search has a numeric key. 0 stands for a text key, and the
        // row is then located by the expected text, because a code such as "02" would lose its
        // leading zero as a number.
        struct Caso {
            ui::DBEdit* edit;
            qint64 escolha;
            const char* coluna;
            const char* gravadoEsperado;
        };
        // The order comes before the trip on purpose: taking an order without a trip clears the
        // trip, which would wipe out a trip picked earlier.
        const Caso casos[] = {
            {w.edtCodigoCategoria, 7002, "id_categoria_cte", "7002"},
            {w.edtImpCfop, 5352, "cfop", "5352"},
            {w.edtImpSituacaoTributaria, 0, "icms_cst", "40"},
            {w.edtCodigoSituacaoPisCofins, 0, "situacao_tributaria_pis_cofins", "02"},
            {w.edtPedido, 502, "id_cte_pedido", "502"}, // an order without a trip leaves the trip open
            {w.edtViagem, 801, "id_cte_viagem", "801"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.coluna);
            // Category, order and trip can be reached from any page. The other edits lie on the
            // tax page, which has to be shown before they can take the focus.
            const bool cabecalho = c.edit == w.edtCodigoCategoria || c.edit == w.edtPedido || c.edit == w.edtViagem;
            if (!cabecalho)
                selectPage(w.tbsImpostos);
            bool aberta = false;
            QStringList descricoes; // as listed
            // Reads the list first, because locating moves the cursor, then picks the row and
            // confirms. The locate is itself checked, so a code missing from the search fails here
            // and not as a wrong value later.
            session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
                aberta = true;
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    descricoes << s.Query->field(1).asString();
                const QString chave = s.Query->field(0).fieldName();
                if (c.escolha)
                    EXPECT_TRUE(s.Query->locate(chave, c.escolha));
                else
                    EXPECT_TRUE(s.Query->locate(chave, QLatin1String(c.gravadoEsperado)));
                s.B_OKClick();
            });
            focus(c.edit);
            pressKey(ui::VK_F3);
            EXPECT_TRUE(aberta);
            // The pick has to be stored as soon as the search closes, without leaving the edit
            // first.
            EXPECT_EQ(gravado(c.coluna), QLatin1String(c.gravadoEsperado));
            // Code 7002 has the description that comes first in the alphabet, so its place ahead
            // of 7001 shows the sorting by description.
            if (c.edit == w.edtCodigoCategoria) { // by description, not by code
                EXPECT_LT(descricoes.indexOf(QStringLiteral("FRETE DE RETORNO IMPORTADO")),
                          descricoes.indexOf(QStringLiteral("FRETE IMPORTADO")));
            }
        }
        // A pick also refreshes the description beside the code, not just the code.
        EXPECT_EQ(campo(w, "DESC_CATEGORIA_CTE").asString(), QStringLiteral("FRETE DE RETORNO IMPORTADO"));
        EXPECT_EQ(campo(w, "DESCRICAO_SITUACAO_TRIBUTARIA").asString(), QStringLiteral("ISENTA"));
    });
}

// Each input of the handler table writes its column back and runs the rules; a column the write-back does
// not carry stays in the window's row.
TEST_F(CteImportacaoRevisaoTest, EveryExitWritesItsColumnBackAndRunsTheRules)
{
    // The file leaves the situation empty and has no observations, which opens the inputs this
    // test types into. With these values in the file they would be read-only.
    CteXml x; // open taxes and observations
    x.antesDeAssinar = {{QStringLiteral("<CST>00</CST>"), QStringLiteral("<CST></CST>")},
                        {QStringLiteral("<compl><xObs>OBSERVACAO GERAL DO CTE</xObs></compl>"), QString()},
                        {QStringLiteral("<infAdFisco>INFORMACAO AO FISCO</infAdFisco>"), QString()}};
    revisa(x, [&](Janela& w) {
        struct Caso {
            ui::Control* controle;
            ui::TabSheet* pagina;
            const char* digitado;
            const char* coluna;
            const char* gravadoEsperado;
        };
        // Each row pairs an input with its column. Numbers are typed with a decimal comma and come
        // back with the column's two decimals; the date is turned back into the typed form by the
        // expression that reads it.
        const Caso casos[] = {
            {w.edtDataSaida, w.tbsGeral, "06/03/2019", "to_char(data_saida, 'DD/MM/YYYY')", "06/03/2019"},
            {w.edtImpBaseCalculo, w.tbsImpostos, "1000,00", "icms_base_calculo", "1000.00"},
            {w.edtImpAliquota, w.tbsImpostos, "7", "icms_aliquota", "7.00"},
            {w.edtImpAliquotaReducao, w.tbsImpostos, "10", "icms_aliquota_reducao", "10.00"},
            {w.edtBasePisCofins, w.tbsImpostos, "500", "base_calculo_pis", "500.00"},
            {w.mmoObservacoesGerais, w.tbsObservacao, "OBS DIGITADA", "observacoes_gerais", "OBS DIGITADA"},
            {w.mmoInformacoesAdicionais, w.tbsObservacao, "FISCO DIGITADO", "observacoes_fisco", "FISCO DIGITADO"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.coluna);
            // The general page lies inside the data page, so the outer page has to be selected
            // before the inner one.
            if (c.pagina == w.tbsGeral)
                selectPage(w.tbsDados);
            selectPage(c.pagina);
            const int regras = w.regras, habilitacoes = w.habilitacoes;
            typeAndLeave(c.controle, QString::fromUtf8(c.digitado));
            EXPECT_EQ(gravado(c.coluna), QString::fromUtf8(c.gravadoEsperado));
            // At least one run is required and not exactly one, as the point is that a change
            // cannot be stored without the rules and the buttons following.
            EXPECT_GT(w.regras, regras);
            EXPECT_GT(w.habilitacoes, habilitacoes);
            // The write-back posts the row. It has to be in edit state again afterwards, ready for
            // the next input.
            EXPECT_EQ(w.Q_PrincipalTMP_CTE->state(), db::DatasetState::Edit);
        }
        // the payment form by its list
        selectPage(w.tbsDados);
        selectPage(w.tbsGeral);
        // The list shows the name of the payment form, while the row stores its code, here 1.
        pickEntry(w.dbeFormaPagamento, QStringLiteral("A Pagar"));
        EXPECT_EQ(gravado("forma_pagamento"), QStringLiteral("1"));
        // the ICMS value is not carried back: it stays in the window's row
        selectPage(w.tbsImpostos);
        // The typed value is kept in the window's row as 77.77 while the database still has 0.00.
        // Anything that reloads this column from the stored row therefore loses what was typed,
        // and the test of the ICMS situation relies on that.
        typeAndLeave(w.edtImpValorImposto, QStringLiteral("77,77"));
        EXPECT_EQ(campo(w, "ICMS_VALOR").asDecimal().toString(), QStringLiteral("77.77"));
        EXPECT_EQ(gravado("icms_valor"), QStringLiteral("0.00"));
        // leaving without a change writes nothing
        const int regras = w.regras;
        // Entering and leaving without typing must not post, or just moving through the window
        // would run the rules each time.
        focus(w.edtImpAliquota);
        leave();
        EXPECT_EQ(w.regras, regras);
    });
}

// A trip (and order) given by the launcher are set at the opening, locked and written back at once, so the
// rules see them; "&Sair" saves nothing.
TEST_F(CteImportacaoRevisaoTest, ATripGivenByTheLauncherIsWrittenBackAtTheOpening)
{
    // One trip, one order and the trip order that links them, with the keys the launcher would
    // hand over.
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, situacao) VALUES (811, 1, 'P');"
        "INSERT INTO talmo_fis.cte_pedido (id_cte_pedido, situacao, valor_pedido) VALUES (511, 'P', 10);"
        "INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte_pedido) VALUES (8111, 811, 511);"));
    // The first round gives a trip alone, the second an order together with its trip.
    for (bool pedido : {false, true}) {
        SCOPED_TRACE(pedido);
        // The starting values are the opposite of what is expected, so a handler that never ran
        // could not leave a passing result behind.
        double idCte = -1;
        bool finalizado = true;
        Janela* janela = nullptr;
        revisa(
            CteXml{},
            [&](Janela& w) {
                // The address is kept to show that the window was there. It is compared with null
                // afterwards and not followed, since the window has been destroyed by then.
                janela = &w;
                EXPECT_EQ(gravado("id_cte_viagem"), QStringLiteral("811"));
                EXPECT_EQ(gravado("id_cte_pedido"), pedido ? QStringLiteral("511") : QString());
                EXPECT_EQ(gravado("id_cte_viagem_pedido"), pedido ? QStringLiteral("8111") : QString());
                // The write-back at the opening runs the rules a second time, which is needed
                // because the first run saw a row still without the trip.
                EXPECT_EQ(w.regras, 2); // the entry's run, and the one after the opening's write-back
                for (ui::DBEdit* e : {w.edtPedido, w.edtViagem}) {
                    EXPECT_FALSE(e->enabled());
                    EXPECT_EQ(e->color(), ui::colorFromName(QStringLiteral("clBtnFace")));
                }
                EXPECT_FALSE(w.B_Pedido->enabled());
                EXPECT_FALSE(w.B_Viagem->enabled());
                // The mark is set to finished by hand so that the exit has something to undo. Key
                // and mark are read inside the handler, while the window still exists, and
                // compared after it.
                w.v_ProcessoFinalizado = true;
                click(w.B_Sair);
                idCte = w.id_cte;
                finalizado = w.v_ProcessoFinalizado;
            },
            [&](Janela& w) {
                // Just one of the two marks is set in a round, while the trip's code is given in
                // both. With an order the trip therefore arrives as part of the order.
                w.v_importadoViagem = !pedido;
                w.v_importadoPedido = pedido;
                w.v_codigoViagemCTE = 811;
                w.v_codigoPedidoCTE = pedido ? 511 : 0;
                w.v_codigoPedidoViagemCTE = pedido ? 8111 : 0;
            });
        EXPECT_NE(janela, nullptr);
        EXPECT_EQ(idCte, 0);
        EXPECT_FALSE(finalizado);
    }
    // without a trip given, the opening writes nothing
    revisa(CteXml{}, [&](Janela& w) {
        // The counterpart of the two runs above: with nothing to write back just the first run
        // remains, and the trip stays open to the user.
        EXPECT_EQ(w.regras, 1);
        EXPECT_EQ(gravado("id_cte_viagem"), QString());
        EXPECT_TRUE(w.edtViagem->enabled());
    });
}

// The ICMS default of the opening: the Simples regime's "090", the parameter of the CTe's own category
// before one for any category, the start state's row before its parameter, a parameter without CFOP, an
// end city not on file.
TEST_F(CteImportacaoRevisaoTest, TheIcmsDefaultTakesTheParametersInTheirOrder)
{
    // The tax block of the file with an empty situation. The rate and value are still in it, but
    // the default is expected to start from 0 when the situation is missing.
    const QString semCst =
        QStringLiteral("<ICMS00><CST></CST><vBC>1234.56</vBC><pICMS>12.00</pICMS><vICMS>148.15</vICMS></ICMS00>");
    const QString simples = QStringLiteral("<ICMSSN><CST>90</CST><indSN>1</indSN></ICMSSN>");
    // Must equal the block in the base file, as it is the text looked for when a case puts its own
    // block in place.
    const QString icms00 =
        QStringLiteral("<ICMS00><CST>00</CST><vBC>1234.56</vBC><pICMS>12.00</pICMS><vICMS>148.15</vICMS></ICMS00>");
    // A parameter for carrier 101 and end state SP. The NULL is the category and makes the row
    // valid for any; the CFOP is filled in by each case.
    const QString parametro = QStringLiteral(
        "INSERT INTO talmo_fis.cte_parametro_icms VALUES (9601, 101, 'SP', NULL, %1, '00', 12.00, 0);");
    // A row for one start state under the same parameter. Situation, CFOP, rate and reduction all
    // differ from the parameter's, so the result tells which of the two was used.
    const QString origem = QStringLiteral(
        "INSERT INTO talmo_fis.cte_parametro_icms_origem VALUES (9601, '%1', 6352, '20', 7.00, 10.00);");
    struct Caso {
        const char* nome;
        QString icms;
        QString sql;
        bool fimNaoCadastrado;
        const char *cst, *cfop, *aliquota, *reducao, *nomeCfop, *descricao;
    };
    // The file starts in MS and ends in SP. With a row for MS the result is "20", 6352, 7 and 10;
    // with one for PR the parameter itself applies, "00", 5352 and 12. A parameter whose CFOP is 0
    // empties the file's CFOP. In the Simples regime nothing but the CFOP is taken, and "90" in
    // the file becomes "090". A file that brings its situation keeps everything.
    const Caso casos[] = {
        {"no parameter", semCst, QString(), false, "", "6352", "0", "0", "PRESTACAO DE SERVICO DE TRANSPORTE", ""},
        {"the parameter", semCst, parametro.arg(5352), false, "00", "5352", "12", "0", "TRANSPORTE DENTRO DO ESTADO",
         "TRIBUTADA INTEGRALMENTE"},
        {"its start state's row first", semCst, parametro.arg(5352) + origem.arg(QStringLiteral("MS")), false, "20",
         "6352", "7", "10", "PRESTACAO DE SERVICO DE TRANSPORTE", "COM REDUCAO DE BASE DE CALCULO"},
        {"another start state's row", semCst, parametro.arg(5352) + origem.arg(QStringLiteral("PR")), false, "00",
         "5352", "12", "0", "TRANSPORTE DENTRO DO ESTADO", "TRIBUTADA INTEGRALMENTE"},
        {"a parameter without CFOP", semCst, parametro.arg(0), false, "00", "", "12", "0", "",
         "TRIBUTADA INTEGRALMENTE"},
        {"an end city not on file", semCst, parametro.arg(5352), true, "", "6352", "0", "0",
         "PRESTACAO DE SERVICO DE TRANSPORTE", ""},
        {"Simples: only the CFOP of the parameter", simples, parametro.arg(5352), false, "090", "5352", "0", "0",
         "TRANSPORTE DENTRO DO ESTADO", "SIMPLES NACIONAL"},
        {"Simples without parameter", simples, QString(), false, "090", "6352", "0", "0",
         "PRESTACAO DE SERVICO DE TRANSPORTE", "SIMPLES NACIONAL"},
        {"a situation in the file is kept", icms00, parametro.arg(5352), false, "00", "6352", "12", "0",
         "PRESTACAO DE SERVICO DE TRANSPORTE", "TRIBUTADA INTEGRALMENTE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The parameter of the previous case is removed first, since the cases insert the same key
        // 9601.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_parametro_icms WHERE id_cte_parametro_icms BETWEEN 9600 AND 9699;")
             + c.sql);
        CteXml x;
        x.antesDeAssinar = {{icms00, c.icms}};
        // A city code one higher is not in the register. Without the city there is no end state to
        // look the parameter up by, so the result is that of a file without parameter although one
        // exists.
        if (c.fimNaoCadastrado)
            x.antesDeAssinar.append({QStringLiteral("<cMunFim>3550308</cMunFim>"), QStringLiteral("<cMunFim>3550309</cMunFim>")});
        revisa(x, [&](Janela& w) {
            // Null and zero are told apart: null gives an empty text and 0 gives "0". This matters
            // for the CFOP, which a parameter without one leaves null.
            const auto numero = [&](const char* n) {
                const db::Field& f = campo(w, n);
                return f.isNull() ? QString() : f.asDecimal().normalized().toString();
            };
            EXPECT_EQ(campo(w, "ICMS_CST").asString(), QLatin1String(c.cst));
            EXPECT_EQ(numero("CFOP"), QLatin1String(c.cfop));
            EXPECT_EQ(numero("ICMS_ALIQUOTA"), QLatin1String(c.aliquota));
            EXPECT_EQ(numero("ICMS_ALIQUOTA_REDUCAO"), QLatin1String(c.reducao));
            EXPECT_EQ(campo(w, "NOME_CFOP").asString(), QLatin1String(c.nomeCfop));
            EXPECT_EQ(campo(w, "DESCRICAO_SITUACAO_TRIBUTARIA").asString(), QLatin1String(c.descricao));
            // SetICMS is called again on a row that now has another situation and a rate of 12. In
            // this regime it must still come back to "090" and clear the rate, unlike the opening,
            // which keeps a situation given by the file.
            if (c.icms == simples) {
                // a situation in the row gives way to "090" in the Simples regime
                campo(w, "ICMS_CST").setValue(QStringLiteral("00"));
                campo(w, "ICMS_ALIQUOTA").setValue(12);
                w.SetICMS(1);
                EXPECT_EQ(campo(w, "ICMS_CST").asString(), QStringLiteral("090"));
                EXPECT_EQ(numero("ICMS_ALIQUOTA"), QStringLiteral("0"));
            }
        });
    }
    // the CTe's own category before any category
    exec(QStringLiteral("DELETE FROM talmo_fis.cte_parametro_icms WHERE id_cte_parametro_icms BETWEEN 9600 AND 9699;")
         + parametro.arg(5352)
         + QStringLiteral("INSERT INTO talmo_fis.cte_parametro_icms VALUES (9602, 101, 'SP', 7001, 6352, '40', 0, 0);"));
    // Two parameters now fit the carrier and the end state: 9601 for any category and 9602 for
    // category 7001. The higher number belongs to the more specific one, so the choice cannot come
    // from the order of the keys.
    revisa(CteXml{}, [&](Janela& w) {
        for (const char* categoria : {"7001", "7002"}) {
            SCOPED_TRACE(categoria);
            // The category has to be in the row before SetICMS looks for a parameter. 7001 finds
            // its own, "40" with 6352. 7002 has none and falls back to the general one, "00" with
            // 5352. The call also replaces the situation "00" that the file brought.
            typeAndLeave(w.edtCodigoCategoria, QLatin1String(categoria));
            w.SetICMS(1);
            const bool propria = QLatin1String(categoria) == QLatin1String("7001");
            EXPECT_EQ(campo(w, "ICMS_CST").asString(), propria ? QStringLiteral("40") : QStringLiteral("00"));
            EXPECT_EQ(campo(w, "CFOP").asInteger(), propria ? 6352 : 5352);
        }
    });
}

// Leaving the ICMS situation opens or closes the rate and reduction by the situation's kind and computes
// the value to the cent (halves to even); a changed situation reloads base and value from the stored row.
TEST_F(CteImportacaoRevisaoTest, TheIcmsSituationOpensItsFieldsAndComputesTheValue)
{
    CteXml x; // no situation in the file: the ICMS fields open, nothing staged of them
    x.antesDeAssinar = {{QStringLiteral("<CST>00</CST>"), QStringLiteral("<CST></CST>")}};
    revisa(x, [&](Janela& w) {
        selectPage(w.tbsImpostos);
        ASSERT_FALSE(w.edtImpSituacaoTributaria->readOnly());
        // These three are written back before any situation is chosen, so the stored row holds
        // base 1234.50 when a changed situation reloads it. The base and rate are picked so that
        // the value is exactly half a cent: 1234.50 x 1 / 100 = 12.345.
        typeAndLeave(w.edtImpBaseCalculo, QStringLiteral("1234,50"));
        typeAndLeave(w.edtImpAliquota, QStringLiteral("1"));
        typeAndLeave(w.edtImpAliquotaReducao, QStringLiteral("5"));
        struct Passo {
            const char* digitado; // nullptr: the situation left as it is
            bool aliquotaAberta, reducaoAberta;
            const char *base, *aliquota, *reducao, *valor;
        };
        // The steps run in one window, each from the state the last one left. The first "00"
        // closes the reduction and sets its 5 to 0, so "20" later reopens it at 0. "40" takes the
        // rate away and the later situations do not bring it back. Leaving "60" unchanged sets the
        // base to 0 as well.
        const Passo passos[] = {
            // a new situation: the stored base and value come back (the value is never written back)
            {"00", true, false, "1234.5", "1", "0", "0"},
            // the same one again: the value on the rate, 12.345 to the even cent
            {nullptr, true, false, "1234.5", "1", "0", "12.34"},
            {"20", true, true, "1234.5", "1", "0", "0"},
            {"40", false, false, "1234.5", "0", "0", "0"},
            {"51", false, false, "1234.5", "0", "0", "0"},
            {"60", false, false, "1234.5", "0", "0", "0"},
            {nullptr, false, false, "0", "0", "0", "0"},
        };
        const QColor inativa = ui::colorFromName(QStringLiteral("clInactiveBorder"));
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.digitado ? p.digitado : "unchanged");
            // The two ways of leaving take different paths: a new code reloads base and value from
            // the stored row, while an unchanged one computes the value from what the window
            // holds. That is why the value is 0 right after "00" and 12.34 one step later.
            if (p.digitado) {
                typeAndLeave(w.edtImpSituacaoTributaria, QLatin1String(p.digitado));
            } else {
                focus(w.edtImpSituacaoTributaria);
                leave();
            }
            // The situation is stored at every step, while the situation edit itself stays open so
            // that the choice can be changed again.
            EXPECT_EQ(gravado("icms_cst"), campo(w, "ICMS_CST").asString());
            EXPECT_EQ(w.edtImpAliquota->readOnly(), !p.aliquotaAberta);
            EXPECT_EQ(w.edtImpAliquota->color() == inativa, !p.aliquotaAberta);
            EXPECT_EQ(w.edtImpAliquotaReducao->readOnly(), !p.reducaoAberta);
            EXPECT_FALSE(w.edtImpSituacaoTributaria->readOnly());
            EXPECT_EQ(campo(w, "ICMS_BASE_CALCULO").asDecimal().normalized().toString(), QLatin1String(p.base));
            EXPECT_EQ(campo(w, "ICMS_ALIQUOTA").asDecimal().normalized().toString(), QLatin1String(p.aliquota));
            EXPECT_EQ(campo(w, "ICMS_ALIQUOTA_REDUCAO").asDecimal().normalized().toString(), QLatin1String(p.reducao));
            EXPECT_EQ(campo(w, "ICMS_VALOR").asDecimal().normalized().toString(), QLatin1String(p.valor));
        }
        // an unknown situation: the text, the focus back, the row as it was
        session->dialogs.answer(ui::mrOk, QStringLiteral("Situação Tributária ICMS não Cadastrado ou Não Encontrado!"));
        typeAndLeave(w.edtImpSituacaoTributaria, QStringLiteral("077"));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(w.activeControl(), w.edtImpSituacaoTributaria);
        EXPECT_EQ(campo(w, "DESCRICAO_SITUACAO_TRIBUTARIA").asString(), QStringLiteral("COBRADO ANTERIORMENTE"));
        EXPECT_EQ(gravado("icms_cst"), QStringLiteral("60"));
        // emptied: the rates and value go, nothing is written
        typeAndLeave(w.edtImpSituacaoTributaria, QString());
        EXPECT_TRUE(campo(w, "ICMS_ALIQUOTA").isNull());
        EXPECT_TRUE(campo(w, "ICMS_VALOR").isNull());
        EXPECT_EQ(gravado("icms_cst"), QStringLiteral("60"));
    });
}

// The PIS/COFINS situation takes the service value as the common base and opens the rates by its kind; a
// rate computes its value on that base to the cent, only when it changed; an empty rate gives 0; an unknown
// or entry situation is refused, the base written back as 0 when a description was shown.
TEST_F(CteImportacaoRevisaoTest, ThePisCofinsFieldsFollowTheirSituationAndRates)
{
    revisa(CteXml{}, [&](Janela& w) {
        selectPage(w.tbsImpostos);
        const auto numero = [&](const char* n) { return campo(w, n).asDecimal().normalized().toString(); };
        // Choosing the situation fills the base with the service value of 1234.56 and stores it
        // together with the code.
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QStringLiteral("02"));
        EXPECT_EQ(campo(w, "DESCSITUACAOPISCOFINS").asString(), QStringLiteral("ALIQUOTA DIFERENCIADA"));
        EXPECT_EQ(gravado("situacao_tributaria_pis_cofins"), QStringLiteral("02"));
        EXPECT_EQ(gravado("base_calculo_pis"), QStringLiteral("1234.56"));
        EXPECT_FALSE(w.edtAliquotaPis->readOnly());
        EXPECT_FALSE(w.edtAliquotaCofins->readOnly());
        // 12.345 and 37.035 to the even cent, on the common base
        typeAndLeave(w.edtBasePisCofins, QStringLiteral("1234,50"));
        typeAndLeave(w.edtAliquotaPis, QStringLiteral("1"));
        typeAndLeave(w.edtAliquotaCofins, QStringLiteral("3"));
        EXPECT_EQ(gravado("valor_pis"), QStringLiteral("12.34"));
        EXPECT_EQ(gravado("valor_cofins"), QStringLiteral("37.04"));
        // an unchanged rate does not compute again
        typeAndLeave(w.edtBasePisCofins, QStringLiteral("2000"));
        focus(w.edtAliquotaPis);
        leave();
        EXPECT_EQ(numero("VALOR_PIS"), QStringLiteral("12.34"));
        // an empty rate gives 0
        typeAndLeave(w.edtAliquotaCofins, QString());
        EXPECT_EQ(gravado("valor_cofins"), QStringLiteral("0.00"));
        // rate-less kinds: rates and values 0, rates closed; the base is the service value again
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QStringLiteral("07"));
        EXPECT_EQ(numero("ALIQUOTA_PIS"), QStringLiteral("0"));
        EXPECT_EQ(numero("VALOR_PIS"), QStringLiteral("0"));
        EXPECT_EQ(numero("BASE_CALCULO_PIS"), QStringLiteral("1234.56"));
        // The rates close, but the situation edit stays open, as closing it would leave the user
        // no way back.
        EXPECT_TRUE(w.edtAliquotaPis->readOnly());
        EXPECT_FALSE(w.edtCodigoSituacaoPisCofins->readOnly());
        // any other kind: the bases too
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QStringLiteral("49"));
        EXPECT_EQ(numero("BASE_CALCULO_PIS"), QStringLiteral("0"));
        EXPECT_EQ(numero("BASE_CALCULO_COFINS"), QStringLiteral("0"));
        EXPECT_TRUE(w.edtAliquotaCofins->readOnly());
        EXPECT_FALSE(w.edtCodigoSituacaoPisCofins->readOnly());
        // a situation of entries, with a description shown: the base written back as 0
        typeAndLeave(w.edtBasePisCofins, QStringLiteral("300"));
        ASSERT_EQ(gravado("base_calculo_pis"), QStringLiteral("300.00"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Situação Tributária PIS/COFINS não Cadastrado ou Não Encontrado!"));
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QStringLiteral("50"));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(w.activeControl(), w.edtCodigoSituacaoPisCofins);
        EXPECT_EQ(gravado("base_calculo_pis"), QStringLiteral("0.00"));
        EXPECT_TRUE(campo(w, "DESCSITUACAOPISCOFINS").isNull());
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QString()); // the edit keeps the focus until it holds one it takes
        // an unknown one without a description shown: nothing written
        typeAndLeave(w.edtBasePisCofins, QStringLiteral("300"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Situação Tributária PIS/COFINS não Cadastrado ou Não Encontrado!"));
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QStringLiteral("66"));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(gravado("base_calculo_pis"), QStringLiteral("300.00"));
        EXPECT_EQ(w.activeControl(), w.edtCodigoSituacaoPisCofins);
        // "00" reads as no situation
        typeAndLeave(w.edtCodigoSituacaoPisCofins, QStringLiteral("00"));
        EXPECT_TRUE(campo(w, "DESCSITUACAOPISCOFINS").isNull());
    });
}

// The PIS/COFINS default for a row without a situation: the carrier's situation and rates, the service
// total as both bases and the values to the cent; a row with a situation is left alone.
TEST_F(CteImportacaoRevisaoTest, ThePisCofinsDefaultComesFromTheCarrier)
{
    // The carrier's three values are kept as one text of ready SQL literals, with the code quoted
    // and missing values as the word NULL, so they can be put back into an UPDATE unchanged. The
    // carrier is shared with other tests, which would otherwise get this default too.
    const QString antes = value(QStringLiteral(
        "SELECT coalesce(quote_literal(situacao_tributaria_pis_cofins), 'NULL') || ',' || coalesce(aliquota_pis::text, 'NULL')"
        " || ',' || coalesce(aliquota_cofins::text, 'NULL') FROM talmo_ven.transportadora WHERE id_entidade = 101"));
    exec(QStringLiteral("UPDATE talmo_ven.transportadora SET situacao_tributaria_pis_cofins = '02', aliquota_pis = 1.65,"
                        " aliquota_cofins = 7.60 WHERE id_entidade = 101"));
    revisa(CteXml{}, [&](Janela& w) {
        const auto numero = [&](const char* n) { return campo(w, n).asDecimal().normalized().toString(); };
        // The values are rounded to the cent from the service value: 1234.56 x 1.65 percent =
        // 20.37024 gives 20.37, and x 7.60 percent = 93.82656 gives 93.83.
        w.SetPisCofins();
        EXPECT_EQ(campo(w, "SITUACAO_TRIBUTARIA_PIS_COFINS").asString(), QStringLiteral("02"));
        EXPECT_EQ(numero("BASE_CALCULO_PIS"), QStringLiteral("1234.56"));
        EXPECT_EQ(numero("BASE_CALCULO_COFINS"), QStringLiteral("1234.56"));
        EXPECT_EQ(numero("VALOR_PIS"), QStringLiteral("20.37"));
        EXPECT_EQ(numero("VALOR_COFINS"), QStringLiteral("93.83"));
        // The row now has a situation, so the second call must not touch it. A rate of 3,
        // different from the carrier's 1.65, shows whether it was overwritten.
        campo(w, "ALIQUOTA_PIS").setValue(3);
        w.SetPisCofins();
        EXPECT_EQ(numero("ALIQUOTA_PIS"), QStringLiteral("3"));
    });
    // Splitting at the comma is possible because none of the three literals contains one: the code
    // is short and the rates are cast to text with a decimal point. The order of the parts is that
    // of the columns in the query above.
    const QStringList v = antes.split(u',');
    exec(QStringLiteral("UPDATE talmo_ven.transportadora SET situacao_tributaria_pis_cofins = %1, aliquota_pis = %2,"
                        " aliquota_cofins = %3 WHERE id_entidade = 101")
             .arg(v.value(0), v.value(1), v.value(2)));
}

} // namespace
