// The sanitary certificate and transit guide over the demo invoice 16001 (company 1, one customer, an edible and
// an inedible product): the forms' geometry, the totals blocks read back from the page, the messages, the
// managers' button and the raw job through a print command.
#include "edoc/printing/tf_rel_nota_avulsa_certificado_inspecao.h"
#include "frame/print/tf_preview.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/raw_printer.h"
#include "platform/sys/desktop.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/sys/test_files.h"
#include <QDate>
#include <QScopeGuard>

namespace certificadotest {

using edoc::TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// The tests run the inspection print dialog end to end and read the result back. A database test
// writes a routine name into config_talmo, puts a function under that name in the map returned by
// rotinasImpressaoInspecao(), shows the dialog with noDialogo() and clicks a button. The function
// receives the dialog and leaves what it saw in captured variables or on the RDprint1 page. The
// map, the settings row and the company's parameters are shared between tests, so SetUp and
// TearDown bring them back to a known state. The geometry and text tests need neither database nor
// dialog.
const QString kGuiaAusente = QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!");
const QString kCertificadoAusente = QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!");

class CertificadoTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("certificado"));
        abrirSessao();
        // The company must be set in the session before a dialog is shown, since the parameters
        // the tests change and read belong to codigo_empresa 1.
        executa(QStringLiteral("CALL pkg_talmo.set_empresa(1)"));
        // Both routine names start empty, so a name left in the row by an earlier test cannot be
        // picked up by the next one.
        configura(QString(), QString(), QStringLiteral("METODO_A"));
    }
    void TearDown() override
    {
        // The registered lambdas capture locals or the fixture by reference. They must leave the
        // map before those objects go, or a later print could call into a dead test.
        edoc::rotinasImpressaoInspecao().clear();
        // One test sets informar_numero_sif to 0; the row is put back for the others. This needs
        // the connection, so it comes before the session and the database are closed.
        executa(QStringLiteral("UPDATE talmo_ven.parametros SET informar_numero_sif = 1, imprime_dados_certificado = 0 "
                               "WHERE codigo_empresa = 1"));
        fecharSessao();
        fecharBanco();
    }
    static void executa(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.execSql();
    }
    // Writes all three settings on each call, in every row of config_talmo as there is no WHERE. A
    // test that changes one name must therefore pass the other two values again.
    static void configura(const QString& guia, const QString& certificado, const QString& calculo)
    {
        db::Query q;
        q.setSql(QStringLiteral("UPDATE talmo.config_talmo SET imprime_guia_transito = :g, "
                                "imprime_certificado_inspecao = :c, calculo_faturamento = :m"));
        q.paramByName(QStringLiteral("g")).setAsString(guia);
        q.paramByName(QStringLiteral("c")).setAsString(certificado);
        q.paramByName(QStringLiteral("m")).setAsString(calculo);
        q.execSql();
    }
    static edoc::NotaCertificado nota(double sequencial = 1601, double numero = 16001)
    {
        return {sequencial, numero, 1, QStringLiteral("CAMPO GRANDE - MS"), QStringLiteral("TRANSPORTES DEMONSTRACAO LTDA")};
    }
    // The dialog shown modally for the invoice; `acao` runs while it is shown.
    void noDialogo(const std::function<void(TF_Rel_Nota_Avulsa_Certificado_Inspecao&)>& acao,
                   const edoc::NotaCertificado& n = nota())
    {
        auto* w = ui::createForm<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(nullptr, n);
        // Frees the form on every way out, also when showModal() throws. Nothing may keep a
        // pointer to the dialog or its page after this function returns.
        const auto libera = qScopeGuard([w] { w->free(); });
        // The handler has to be in place before showModal(), which returns only once the form is
        // closed. An ASSERT failing in `acao` leaves only `acao`, so close() still runs and the
        // test does not hang.
        session->modal.once(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"), [&](ui::Form&) {
            acao(*w);
            w->close();
        });
        w->showModal();
    }
    // The list grows with each dialog until session->dialogs.clear(). Tests that compare the whole
    // list for several showings clear it between them.
    QStringList mensagens() const { return session->dialogs.messages(); }
};

TEST(CertificadoGeometria, EachRoutineNameGivesItsPageAndUnnamedSettingsKeepTheirValue)
{
    // The first field is the document type as the dialog's radio group numbers it: 0 the transit
    // guide, 1 the sanitary certificate. The last four are the page expected after the geometry is
    // applied.
    struct Caso {
        int tipo;
        const char* rotina;
        bool comestivel;
        int linhas, colunas, lpp;
        report::TextDocument::Pitch pitch;
    };
    using P = report::TextDocument::Pitch;
    // The starting page 30 x 100 at 6 lpi and 10 cpi shows what a row keeps.
    const Caso casos[] = {
        {0, "ex_impressao_guia_transito_quivel_para", false, 51, 136, 6, P::Cpi10},
        {0, "ex_impressao_guia_transito_menduri", false, 57, 155, 8, P::Cpi20},
        {0, "ex_ImpressaoGuiaTransitoMenduriZidiz", false, 57, 155, 8, P::Cpi20},
        {0, "ex_impressao_guia_transito_menduri_iguatemi", false, 57, 155, 8, P::Cpi20},
        {0, "ex_impressao_guia_transito_zidiz", false, 44, 136, 6, P::Cpi20},
        {0, "ex_impressao_guia_transito_pradomar", false, 64, 160, 8, P::Cpi17},
        {0, "ex_impressao_guia_transito_lantevari", false, 51, 136, 6, P::Cpi17},
        {0, "ex_ImpressaoGuiaTransitoCalvesi", false, 48, 133, 6, P::Cpi17},
        {0, "ex_impressao_guia_transito_vel_durano", false, 64, 133, 8, P::Cpi17},
        {0, "ex_impressao_guia_transito_mivaro_davivevovar", false, 48, 136, 6, P::Cpi10},
        {0, "ex_impressao_guia_transito_zkw_dune", true, 63, 140, 8, P::Cpi17},
        {0, "ex_impressao_guia_transito_zkw_dune", false, 44, 136, 6, P::Cpi17},
        {0, "ex_impressao_guia_transito_wqx_provendas", false, 44, 136, 6, P::Cpi17},
        {0, "outra", false, 44, 136, 6, P::Cpi10},
        {1, "ex_impressao_certificado_sanitario_selbrano", false, 51, 100, 6, P::Cpi10},
        {1, "ex_impressao_certificado_sanitario_quivel_para", false, 51, 100, 6, P::Cpi10},
        {1, "ex_impressao_certificado_sanitario_menduri", false, 57, 155, 8, P::Cpi20},
        {1, "ex_impressao_certificado_sanitario_radizo", false, 57, 155, 8, P::Cpi20},
        {1, "ex_impressao_certificado_sanitario_menduri_iguatemi", false, 57, 155, 8, P::Cpi20},
        {1, "ex_ImpressaoCertificadoSanitarioMenduriZidiz", false, 57, 155, 8, P::Cpi20},
        {1, "ex_impressao_certificado_sanitario_menduri_jiparana", false, 57, 155, 8, P::Cpi20},
        {1, "ex_impressao_certificado_sanitario_pradomar", false, 64, 160, 8, P::Cpi17},
        {1, "ex_ImpressaoCertificadoSanitarioCalvesi", false, 48, 133, 6, P::Cpi17},
        {1, "ex_impressao_certificado_sanitario_vel_durano", false, 64, 133, 8, P::Cpi17},
        {1, "ex_impressao_certificado_sanitario_zkw_dune", false, 44, 136, 6, P::Cpi17},
        {1, "ex_impressao_certificado_sanitario_wqx_provendas", false, 48, 136, 6, P::Cpi17},
        {1, "", false, 44, 100, 6, P::Cpi10},
    };
    // Each row gets a new document, because the geometry only overwrites what it names and one
    // row's page would otherwise leak into the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rotina);
        report::TextDocument d;
        d.lines = 30;
        d.columns = 100;
        d.linesPerInch = 6;
        d.pitch = P::Cpi10;
        // Guides get a base of 44 lines by 136 columns before their own row. The two zeros leave
        // spacing and pitch alone: the unknown name "outra" ends at 44 x 136 with the starting 6
        // lpi and 10 cpi. A certificate has no such base, so the empty name ends at 44 lines but
        // still 100 columns.
        if (c.tipo == 0)
            edoc::aplicaGeometria(d, {44, 136, 0, 0});
        // In this table the edible flag matters for the zkw_dune guide: with it the page is 63 x
        // 140 at 8 lpi, without it 44 x 136 at 6 lpi.
        edoc::aplicaGeometria(d, edoc::geometriaFormularioInspecao(c.tipo, QString::fromLatin1(c.rotina), c.comestivel));
        EXPECT_EQ(d.lines, c.linhas);
        EXPECT_EQ(d.columns, c.colunas);
        EXPECT_EQ(d.linesPerInch, c.lpp);
        EXPECT_EQ(d.pitch, c.pitch);
    }
    // An 8-lpi row keeps its spacing for a later row that names none.
    report::TextDocument d;
    edoc::aplicaGeometria(d, edoc::geometriaFormularioInspecao(0, QStringLiteral("ex_impressao_guia_transito_menduri"), false));
    // The same quivel_para row gave 6 lpi and 10 cpi in the table above, where the document
    // started so. Here it follows menduri and leaves 8 lpi and 20 cpi, so the outcome depends on
    // the order of the calls.
    edoc::aplicaGeometria(d, edoc::geometriaFormularioInspecao(0, QStringLiteral("ex_impressao_guia_transito_quivel_para"), false));
    EXPECT_EQ(d.linesPerInch, 8);
    EXPECT_EQ(d.pitch, P::Cpi20);
}

TEST(CertificadoTexto, RemoveCharBlanksLineBreaksWithinTheTrimmedLength)
{
    // The trimmed text is four characters long, so both the carriage return and the line feed fall
    // inside it and each becomes one blank; the length does not change.
    EXPECT_EQ(TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(QStringLiteral("A\r\nB")), QStringLiteral("A  B"));
    // Trimming leaves a length of 2, and the line feed is the third character, so it lies beyond
    // the range and stays.
    EXPECT_EQ(TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(QStringLiteral("AB\n")), QStringLiteral("AB\n"));
    EXPECT_EQ(TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(QString()), QString());
}

// The zkw_dune guide reads the products of the invoice: the demo invoice's first flag is inedible (0), an invoice
// of edible products only gets the 63-line page.
TEST_F(CertificadoTest, TheZkwDuneGuideTakesItsPageFromTheProductsBeingEdible)
{
    configura(QStringLiteral("ex_impressao_guia_transito_zkw_dune"), QString(), QStringLiteral("METODO_A"));
    int linhas = 0, colunas = 0, lpp = 0;
    // The routine copies the page settings at the moment it is called, which shows that the
    // geometry is already applied by then. The zeros the variables start with would fail the
    // checks if it were not called.
    edoc::rotinasImpressaoInspecao()[QStringLiteral("ex_impressao_guia_transito_zkw_dune")] =
        [&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& d) {
            linhas = d.RDprint1.lines;
            colunas = d.RDprint1.columns;
            lpp = d.RDprint1.linesPerInch;
        };
    // Registered with `on`, not `once`, because the preview opens in both showings below.
    session->modal.on(QStringLiteral("F_Preview"), [](ui::Form& f) { f.close(); });
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
        w.rgTipoDocumento->setItemIndex(0);
        ui::testing::click(w.B_Visualiza);
        EXPECT_EQ(w.layout_comestivel, 0);
        EXPECT_EQ(linhas, 44);
        EXPECT_EQ(colunas, 136);
        EXPECT_EQ(lpp, 6);
    });
    // Product 1602 is the inedible one. With it switched, all products of the invoice are edible
    // and layout_comestivel turns from 0 to 1.
    executa(QStringLiteral("UPDATE talmo_ven.produto SET comestivel = 1 WHERE codigo_produto = 1602"));
    // Puts the product back even if a check fails. The guard runs at the end of the test body,
    // before TearDown closes the connection it needs.
    const auto volta = qScopeGuard([] { executa(QStringLiteral("UPDATE talmo_ven.produto SET comestivel = 0 WHERE codigo_produto = 1602")); });
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
        w.rgTipoDocumento->setItemIndex(0);
        ui::testing::click(w.B_Visualiza);
        EXPECT_EQ(w.layout_comestivel, 1);
        EXPECT_EQ(linhas, 63);
        EXPECT_EQ(colunas, 140);
        EXPECT_EQ(lpp, 8);
    });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
}

TEST_F(CertificadoTest, TheShowFillsTheCompanysParametersAndTheSifByTheSetting)
{
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
        EXPECT_EQ(w.edSerie->text(), QStringLiteral("A"));
        EXPECT_EQ(w.edGrau1->text(), QStringLiteral("-18"));
        EXPECT_EQ(w.edGrau2->text(), QStringLiteral("GRAUS"));
        EXPECT_EQ(w.edVias->text(), QStringLiteral("2"));
        EXPECT_TRUE(w.EdtSif->isVisible());
        EXPECT_TRUE(w.LblSIF->isVisible());
        EXPECT_EQ(w.EdtSif->text(), QStringLiteral("4567"));
        // No document type is chosen on show, so every test that wants to print has to set the
        // item index first.
        EXPECT_EQ(w.rgTipoDocumento->itemIndex(), -1);
    });
    executa(QStringLiteral("UPDATE talmo_ven.parametros SET informar_numero_sif = 0 WHERE codigo_empresa = 1"));
    // noDialogo() builds a new form, so the changed parameter is read again on this show. With 0
    // the field is not just hidden but also left empty.
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
        EXPECT_FALSE(w.EdtSif->isVisible());
        EXPECT_FALSE(w.LblSIF->isVisible());
        EXPECT_TRUE(w.EdtSif->text().isEmpty());
    });
}

TEST_F(CertificadoTest, MessagesForNoTypeNoLinesAndMissingRoutinesWithTheJobStillOpenedAndClosed)
{
    // no document type
    session->dialogs.answer(ui::mrOk);
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) { ui::testing::click(w.B_Visualiza); });
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Informe o tipo de Documento para imprimir!")});
    // A forgotten choice is reported as information, while a missing routine further down is an
    // error.
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Information);

    // an invoice without printable lines (not issued)
    session->dialogs.clear();
    session->dialogs.answer(ui::mrOk);
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
        w.rgTipoDocumento->setItemIndex(1);
        // The type is chosen here, so the only thing stopping the job is that the query for
        // invoice 5001 gives no lines.
        ui::testing::click(w.B_Imprime);
    }, nota(5001, 5001));
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não há produtos para imprimir!")});

    // empty and unknown names: the job is opened (a fresh page) and closed, nothing printed
    struct Caso {
        int tipo;
        QString guia, certificado, mensagem;
    };
    bool chamada = false;
    // This routine must not run in the cases below. It is named only in the setting of the
    // document that is not being printed, and `chamada` would reveal a mix-up of the two settings.
    edoc::rotinasImpressaoInspecao()[QStringLiteral("registrada")] = [&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& d) {
        chamada = true;
        EXPECT_TRUE(d.impressaoAberta());
        d.RDprint1.print(1, 1, QStringLiteral("X"));
    };
    // A name the geometry knows is not enough: menduri has a page size but no function in the map,
    // and ends in the same message as an empty name. The name "system" is likewise only looked up
    // in the map and not found.
    for (const Caso& c : {Caso{0, QString(), QStringLiteral("registrada"), kGuiaAusente},
                          Caso{0, QStringLiteral("ex_impressao_guia_transito_menduri"), QString(), kGuiaAusente},
                          Caso{1, QStringLiteral("registrada"), QString(), kCertificadoAusente},
                          Caso{1, QString(), QStringLiteral("system"), kCertificadoAusente}}) {
        SCOPED_TRACE(c.mensagem.toStdString() + " " + c.guia.toStdString() + "/" + c.certificado.toStdString());
        configura(c.guia, c.certificado, QStringLiteral("METODO_A"));
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        chamada = false;
        noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
            // Leaves text on the page before the click. The blank single page checked afterwards
            // shows that opening the job discarded it, even though no routine followed.
            w.RDprint1.print(2, 1, QStringLiteral("RESTO"));
            w.rgTipoDocumento->setItemIndex(c.tipo);
            ui::testing::click(w.B_Imprime);
            EXPECT_FALSE(w.impressaoAberta());
            EXPECT_EQ(w.RDprint1.pageCount(), 1);
            EXPECT_TRUE(w.RDprint1.toPlainText().trimmed().isEmpty());
        });
        EXPECT_FALSE(chamada);
        EXPECT_EQ(mensagens(), QStringList{c.mensagem});
        EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Error);
    }
}

// A routine registered here prints the certificate's totals as an installation's would: the first line opens the
// consignee and destination, VerificaDiversos closes them.
class TotaisTest : public CertificadoTest {
protected:
    // Filled by the routine during the click and read after the dialog is gone, hence a copy held
    // by the fixture.
    QStringList pagina;
    // Set by a test before imprime(); the routine reads it when it runs.
    bool diversos = false;
    int paginasPrevia = 0;
    void registra()
    {
        // Registered again on each imprime(), replacing the entry under the same name.
        edoc::rotinasImpressaoInspecao()[QStringLiteral("teste_certificado")] = [this](TF_Rel_Nota_Avulsa_Certificado_Inspecao& d) {
            d.Q_Relatorio->first();
            d.Consignatario_Ini = d.Q_Relatorio->fieldByName(QStringLiteral("CONSIGNATARIO_INI")).asString();
            d.Destino_Ini = d.Q_Relatorio->fieldByName(QStringLiteral("DESTINO_INI")).asString();
            // Adds the lines into the dialog's own total fields, from which the totals block is
            // printed. Each imprime() uses a new dialog and one click, so the sums are not carried
            // over from an earlier run.
            for (; !d.Q_Relatorio->eof(); d.Q_Relatorio->next()) {
                d.Total_Peso += d.Q_Relatorio->fieldByName(QStringLiteral("PESO")).asFloat();
                d.Total_Quantidade += d.Q_Relatorio->fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
            }
            // The loop has run past the end of the query; this puts it back on a real line, the
            // last one, before VerificaDiversos() is called.
            d.Q_Relatorio->last();
            d.VerificaDiversos();
            // The demo invoice has a single consignee, so the flag is forced. It must come after
            // VerificaDiversos(), which sets the flag itself, and before the totals are printed
            // from it.
            if (diversos)
                d.ImprimeDiversos = true;
            d.ImprimeTotaisCertificadoSanitario();
            pagina = d.RDprint1.pageLines(1);
        };
    }
    void imprime(const QString& calculo)
    {
        // The setting, the routine and the preview handler must all be ready before the dialog is
        // shown, as the click inside it runs the whole job.
        configura(QString(), QStringLiteral("teste_certificado"), calculo);
        registra();
        paginasPrevia = 0;
        session->modal.on(QStringLiteral("F_Preview"), [this](ui::Form& f) {
            // The cast to a reference throws if another form shows up under this name. The count
            // was reset to 0 above, so a preview that never opens also fails the check.
            paginasPrevia = dynamic_cast<frame::TF_Preview&>(f).document().pageCount();
            ui::testing::grab(&f, QStringLiteral(CTE_BINARY_DIR "/certificado_inspecao_previa.png"));
            f.close();
        });
        noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
            w.rgTipoDocumento->setItemIndex(1);
            w.edNumeroLacre->setText(QStringLiteral("LACRE 77"));
            w.AdrockDateTimeEdit3->setText(QStringLiteral("09:30"));
            w.edMeioTransporte->setText(QStringLiteral("CAMINHAO"));
            ui::testing::grab(&w, QStringLiteral(CTE_BINARY_DIR "/certificado_inspecao.png"));
            ui::testing::click(w.B_Visualiza);
        });
    }
    // The text at a line (1-based) and column (1-based) of the page, `n` characters.
    QString em(int linha, int coluna, int n) const { return pagina.value(linha - 1).mid(coluna - 1, n); }
};

TEST_F(TotaisTest, TheCertificateTotalsGoToTheirLinesAndColumnsInBothBillingModes)
{
    // One row per billing mode: the columns where each value starts, and for the consignee also
    // the line, which is 26 in METODO_A and 27 in METODO_C.
    struct Caso {
        const char* calculo;
        int notas, serie, peso, qtde, graus, consignatarioLinha, consignatarioColuna, destino, lacre, vias, dia;
    };
    // Padded to two digits, as the seventh would be searched as "07".
    const QString dia = QStringLiteral("%1").arg(QDate::currentDate().day(), 2, 10, QLatin1Char('0'));
    for (const Caso& c : {Caso{"METODO_A", 32, 60, 76, 97, 113, 26, 95, 96, 100, 87, 94},
                          Caso{"METODO_C", 24, 44, 66, 87, 103, 27, 99, 92, 89, 79, 87}}) {
        SCOPED_TRACE(c.calculo);
        // Emptied so that the second mode cannot pass on the page left by the first if its routine
        // is not called.
        pagina.clear();
        imprime(QString::fromLatin1(c.calculo));
        ASSERT_FALSE(pagina.isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(paginasPrevia, 1) << "the preview shows the form's page";
        EXPECT_EQ(em(23, c.notas, 5), QStringLiteral("16001"));
        EXPECT_EQ(em(23, c.serie, 1), QStringLiteral("A"));
        // Numbers are right-aligned in their field: nine characters of weight after six blanks
        // fill 15 columns, and the quantity fills 10 in the same way.
        EXPECT_EQ(em(23, c.peso, 15), QStringLiteral("      1.735,750"));
        EXPECT_EQ(em(23, c.qtde, 10), QStringLiteral("     54,00"));
        // Joins the two temperature fields the dialog loaded on show, "-18" and "GRAUS", with a
        // blank between them.
        EXPECT_EQ(em(23, c.graus, 9), QStringLiteral("-18 GRAUS"));
        EXPECT_EQ(em(c.consignatarioLinha, c.consignatarioColuna, 25), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        EXPECT_EQ(em(29, c.destino, 17), QStringLiteral("CAMPO GRANDE - MS")) << "one destination";
        EXPECT_EQ(em(30, c.lacre, 8), QStringLiteral("LACRE 77"));
        // The dialog holds "2" copies; the form prints them with two digits.
        EXPECT_EQ(em(31, c.vias, 2), QStringLiteral("02"));
        EXPECT_FALSE(pagina.join(QLatin1Char('\n')).contains(QStringLiteral("DIVERSOS")));
        // the date is "normal" (10 cpi): its columns are physical positions of a 17 cpi page, so the day is read
        // at its text, not at the column
        EXPECT_TRUE(pagina.value(33).contains(dia)) << pagina.value(33).toStdString();
    }
}

// Lines of several consignees and destinations (ImprimeDiversos, as VerificaDiversos sets it for them).
TEST_F(TotaisTest, DiversosReplacesTheConsigneeAndTheDestination)
{
    diversos = true;
    imprime(QStringLiteral("METODO_A"));
    EXPECT_EQ(em(27, 103, 8), QStringLiteral("DIVERSOS"));
    EXPECT_EQ(em(29, 96, 8), QStringLiteral("DIVERSOS"));
    EXPECT_FALSE(pagina.join(QLatin1Char('\n')).contains(QStringLiteral("FRIGORIFICO BOA CARNE")));
}

TEST_F(CertificadoTest, PrintingSendsTheRawFormWithTheDialogsCopiesThroughThePrintCommand)
{
    QTemporaryDir dir;
    // Stands in for the print command. The script writes its arguments to `args`, each followed by
    // a bar, then takes the last one as the file to print and copies it to `job`. Copying while
    // the command runs means the test need not rely on that file still existing afterwards.
    const QString lp = tests::writeFile(
        dir.filePath(QStringLiteral("lp")),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '%1'\nfor a in \"$@\"; do f=\"$a\"; done\ncp \"$f\" '%2'\n")
            .arg(dir.filePath(QStringLiteral("args")), dir.filePath(QStringLiteral("job")))
            .toUtf8(),
        true);
    qputenv("CTE_PRINT_COMMAND", lp.toLocal8Bit());
    const auto volta = qScopeGuard([] { qunsetenv("CTE_PRINT_COMMAND"); });
    configura(QString(), QStringLiteral("teste_raw"), QStringLiteral("METODO_A"));
    edoc::rotinasImpressaoInspecao()[QStringLiteral("teste_raw")] = [](TF_Rel_Nota_Avulsa_Certificado_Inspecao& d) {
        d.RDprint1.print(3, 5, QStringLiteral("CERTIFICADO SANITÁRIO"));
    };
    noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
        // Printer and copies are set straight on the dialog's PrintDialog1, as a user's choice
        // would leave them.
        w.PrintDialog1.Impressora = QStringLiteral("Matricial");
        w.PrintDialog1.Copias = 3;
        w.rgTipoDocumento->setItemIndex(1);
        ui::testing::click(w.B_Imprime);
        // Compared while the dialog is still shown, because RDprint1 goes with the form.
        EXPECT_EQ(tests::readFile(dir.filePath(QStringLiteral("job"))), w.RDprint1.toEscP());
    });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
    // Only the first six arguments are compared. The path of the spooled file comes later and
    // differs from run to run.
    EXPECT_EQ(QString::fromUtf8(tests::readFile(dir.filePath(QStringLiteral("args")))).section(QLatin1Char('|'), 0, 5),
              QStringLiteral("-d|Matricial|-o|raw|-n|3"));
    const QByteArray job = tests::readFile(dir.filePath(QStringLiteral("job")));
    // The routine printed "SANITÁRIO"; the raw job carries the plain letter A in place of the
    // accented one.
    EXPECT_TRUE(job.contains("CERTIFICADO SANITARIO"));
    // ESC @ is the ESC/P command that initialises the printer, so the job does not inherit
    // settings from the one before it.
    EXPECT_TRUE(job.startsWith("\x1b@"));
}

// An installation's plug-in library listed in the settings file registers its routine when first needed, once;
// a listed file that cannot be loaded is named in an error and does not keep the others from loading.
TEST_F(CertificadoTest, RoutinesOfTheInstallationsPlugInLibrariesAreLoadedOnceByTheSettingsFile)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("plugins"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CTE_ROTINAS_INSPECAO_TESTE), dir.filePath(QStringLiteral("plugins/rotinas.so"))));
    // The missing library is listed first on purpose, to show that the next one is still loaded.
    // Both paths are relative to the folder of the settings file, as the full path expected in the
    // message below shows.
    tests::writeFile(dir.filePath(QStringLiteral("installation.ini")),
                     "[InspectionPrintRoutines]\nLibraries=ausente.so; plugins/rotinas.so\n");
    const QByteArray antes = qgetenv("CTE_INSTALLATION_SETTINGS");
    qputenv("CTE_INSTALLATION_SETTINGS", dir.filePath(QStringLiteral("installation.ini")).toLocal8Bit());
    const auto volta = qScopeGuard([antes] { qputenv("CTE_INSTALLATION_SETTINGS", antes); });
    configura(QString(), QStringLiteral("plugin_certificado"), QStringLiteral("METODO_A"));
    session->modal.on(QStringLiteral("F_Preview"), [](ui::Form& f) { f.close(); });
    // The second showing prints again from the same installation. The missing file is reported
    // once in each pass, and the routine of the library that did load is still found.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        QStringList pagina;
        noDialogo([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& w) {
            w.rgTipoDocumento->setItemIndex(1);
            ui::testing::click(w.B_Visualiza);
            // Read before the dialog closes, since the page is freed with it.
            pagina = w.RDprint1.pageLines(1);
        });
        ASSERT_EQ(mensagens().size(), 1) << mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(mensagens()[0].startsWith(QStringLiteral("Não foi possível carregar as rotinas de impressão da instalação: ")));
        EXPECT_TRUE(mensagens()[0].contains(dir.filePath(QStringLiteral("ausente.so")))) << mensagens()[0].toStdString();
        ASSERT_GE(pagina.size(), 3);
        EXPECT_EQ(pagina[2].mid(4, 18), QStringLiteral("NOTA 16001 CARGA 1"));
    }
}

} // namespace certificadotest
