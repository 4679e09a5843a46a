// Slips through the outside boleto component (a recording component installed in its creation point) and the
// laser print straight from the engine (prints written as PDF files).
#include "finance/slips/componente_cobrebemx.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/abort.h"
#include "platform/ui/speed_button.h"
#include "tests/finance/slips/impressao_boleto_fixture.h"
#include <QPdfDocument>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace finance::slips;

namespace {

// What the recording component saw: its property writes in order, its state when it printed, its prints.
struct GravacaoCobreBemX {
    // Each entry is the property name, an equals sign and the value, such as CodigoAgencia=0810.
    // Writing one property twice leaves two entries, which the agency digit test counts on. What
    // is changed through PadroesBoleto or DocumentosCobranca is not listed here, because those
    // hand out references.
    QStringList escritas;
    // One entry for each print call, while impressos gets one for each document. The same index in
    // both lists belongs together only while a print holds a single document.
    std::vector<CobreBemXPadroesBoleto> padroes;
    std::vector<CobreBemXDocumento> impressos;
    int criados = 0;
    // Read when the component is asked, so a test may change it after SetUp as long as the run has
    // not started. An own number shorter than this value plus one leaves the check digit to the
    // component: 8 characters against 8 + 1 do, against 7 + 1 they do not.
    int mascara = 8;
};

// The component belongs to whoever asks the creation point for it and may be gone when a test
// makes its checks. All that has to survive is therefore written to the fixture's record, which it
// holds by reference.
class ComponenteGravador : public CobreBemXContaCorrente {
public:
    // Counts each component made, so a test can prove that a run over two titles built just one.
    explicit ComponenteGravador(GravacaoCobreBemX& g)
        : g_(g)
    {
        ++g_.criados;
    }
    // Gives back the last agency written, so a caller that reads it and adds the digit gets 0810-x
    // from 0810.
    QString CodigoAgencia() const override { return agencia_; }
    void setCodigoAgencia(const QString& v) override { agencia_ = v; escrita("CodigoAgencia", v); }
    void setNumeroContaCorrente(const QString& v) override { escrita("NumeroContaCorrente", v); }
    void setCodigoCedente(const QString& v) override { escrita("CodigoCedente", v); }
    void setInicioNossoNumero(const QString& v) override { escrita("InicioNossoNumero", v); }
    void setFimNossoNumero(const QString& v) override { escrita("FimNossoNumero", v); }
    void setProximoNossoNumero(const QString& v) override { escrita("ProximoNossoNumero", v); }
    CobreBemXPadroesBoleto& PadroesBoleto() override { return padroes_; }
    CobreBemXDocumentosCobranca& DocumentosCobranca() override { return documentos_; }
    int MascaraNossoNumero() override { return g_.mascara; }
    void ImprimeBoletosSemPreview() override
    {
        // The state is copied at the moment of printing. A reference would show later changes, or
        // nothing valid once the component is destroyed.
        g_.padroes.push_back(padroes_);
        for (const CobreBemXDocumento& d : documentos_.itens)
            g_.impressos.push_back(d);
    }

private:
    void escrita(const char* membro, const QString& v) { g_.escritas << QString::fromLatin1(membro) + u'=' + v; }
    GravacaoCobreBemX& g_;
    QString agencia_;
    CobreBemXPadroesBoleto padroes_;
    CobreBemXDocumentosCobranca documentos_;
};

// Turns the demo accounts 341 and 104 over to the component road, with settings and an image
// folder of its own. The database outlives each test, so what SetUp or a test changes has to be
// put back in TearDown.
class CobreBemXTest : public ImpressaoBoletoTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the statements below and torn down after those in
        // TearDown, so both run while it is ready.
        ImpressaoBoletoTest::SetUp();
        oldSettings_ = qgetenv("CTE_INSTALLATION_SETTINGS");
        ajustes_ = pasta_.filePath(u"installation.ini"_s);
        QFile f(ajustes_);
        // No port is given and both addresses stop at the host. The port 25, the imagenscbe folder
        // and the banner path that the first test expects are therefore not from this file. The
        // password is an unmistakable marker that tests can search for in messages.
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("[CobreBemX]\nSmtpServidor=smtp.demo\nSmtpUsuario=boletos\nSmtpSenha=") + kSenha
                    + "\nUrlImagensCodigoBarras=https://imagens.demo\nUrlLogotipo=https://logo.demo\n");
        // Closing writes out the buffered text, so the file is complete before its path is
        // published in the environment variable.
        f.close();
        qputenv("CTE_INSTALLATION_SETTINGS", ajustes_.toLocal8Bit());
        imagens_ = pasta_.filePath(u"imagens"_s);
        QDir().mkpath(imagens_);
        // The flag on the account is what sends its titles to the component instead of the engine.
        // The folder goes in as an absolute path, since a relative one is refused.
        exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_cobrebemx = 1 WHERE sequencial_conta_corrente IN (341, 104);"
             "UPDATE talmo_fin.parametros SET caminho_imagens_cobrebemx = '%1' WHERE codigo_empresa = 1"_s.arg(imagens_));
        // The creator captures this fixture and writes to its record, so it must not stay
        // installed longer than the fixture lives.
        cobreBemXCreation().install([this] { return std::make_unique<ComponenteGravador>(gravacao); });
    }
    void TearDown() override
    {
        // Taken out first: a creator left behind would write to the record of a destroyed fixture
        // when the next test creates a component.
        cobreBemXCreation().install({});
        // Undoes the changes of all the tests in this fixture, not just those of SetUp. A failed
        // ASSERT leaves the test body early but TearDown still runs, so the restoring belongs
        // here. The own-number counters go back too, or the expected numbers would drift from test
        // to test.
        exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_cobrebemx = 0 WHERE sequencial_conta_corrente IN (341, 104);"
             "UPDATE talmo_fin.parametros SET caminho_imagens_cobrebemx = NULL WHERE codigo_empresa = 1;"
             "UPDATE talmo_fin.agencia SET digito_agencia = NULL WHERE sequencial_agencia = 341;"
             "UPDATE talmo_fin.banco SET html_boleto_cobrebemx = NULL WHERE codigo_banco = 341;"
             "UPDATE talmo.config_talmo SET calculo_mora = 'METODO_C';"
             "UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, linha_digitavel_boleto = NULL "
             "WHERE sequencial_titulo_receber IN (20002, 20003);"
             "UPDATE talmo_fin.titulo_receber SET linha_digitavel_boleto = NULL WHERE sequencial_titulo_receber = 20001;"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = 12345678 WHERE sequencial_conta_corrente = 341;"
             "UPDATE talmo_fin.banco SET numero_boleto = 100 WHERE codigo_banco = 104;"_s);
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings_);
        ImpressaoBoletoTest::TearDown();
    }
    // A run over the titles (list 10), origin "M"; the component ends it with the silent abort.
    void gerar(TF_eDocImpressaoBoleto& w, std::initializer_list<double> titulos)
    {
        // The list keeps its keys between runs, so without clearing it a second call in one test
        // would also take the titles of the first.
        frame::LimpaClausulaIn(10);
        for (double t : titulos)
            frame::InsereClausulaIn(10, t);
        w.GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
    }
    // Counts the whole table. Tests compare the figure before and after a run, so the rows the
    // demo already holds do not matter.
    int guardados() { return value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto"_s).toInt(); }

    static constexpr const char* kSenha = "SENHA-MARCADA-7731";
    GravacaoCobreBemX gravacao;
    QString imagens_;

private:
    // Removed with the fixture object, which is after TearDown. The settings file and the image
    // folder therefore last as long as the test needs them.
    QTemporaryDir pasta_;
    QString ajustes_;
    QByteArray oldSettings_;
};

} // namespace

TEST_F(CobreBemXTest, TheAccountAndTheDocumentOfAnItauTitle)
{
    // With this method the daily interest reaches the document as an amount, the 0.5 checked
    // below. METODO_C, in a later test, gives zero.
    exec(u"UPDATE talmo.config_talmo SET calculo_mora = 'METODO_B'"_s);
    gravacao.mascara = 7;
    auto w = janela<TF_eDocImpressaoBoleto>();
    const int antes = guardados();
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    // The abort alone proves little, since a refusal shown in a dialog ends in ui::Abort as well.
    // The recorded print is what tells success, and it also makes the index 0 below valid.
    ASSERT_EQ(gravacao.impressos.size(), 1u);
    // The whole list is compared, so order and number of writes count: the agency has no digit
    // here and is written once. The range 1 to 4 with 2 as the next number holds nothing of the
    // title's own number 12345678, which travels on the document.
    EXPECT_EQ(gravacao.escritas,
              (QStringList{u"CodigoAgencia=0810"_s, u"NumeroContaCorrente=53678-9"_s,
                           u"CodigoCedente=536789"_s,
                           u"InicioNossoNumero=1"_s, u"FimNossoNumero=4"_s, u"ProximoNossoNumero=2"_s}));
    const CobreBemXPadroesBoleto& p = gravacao.padroes[0];
    EXPECT_EQ(p.PadroesBoletoEmail.SMTP.Servidor, u"smtp.demo"_s);
    EXPECT_EQ(p.PadroesBoletoEmail.SMTP.Porta, 25);
    EXPECT_EQ(p.PadroesBoletoEmail.SMTP.Senha, QString::fromLatin1(kSenha));
    EXPECT_EQ(p.PadroesBoletoEmail.URLImagensCodigoBarras, u"https://imagens.demo/imagenscbe/"_s);
    EXPECT_EQ(p.PadroesBoletoEmail.URLLogotipo, u"https://logo.demo/banners/BannerCBE.gif"_s);
    EXPECT_EQ(p.PadroesBoletoEmail.PadroesEmail.Assunto, u"Boleto de Cobrança"_s);
    EXPECT_EQ(p.PadroesBoletoEmail.PadroesEmail.EmailFrom.Nome,
              value(u"SELECT razao_social FROM talmo_fis.empresa WHERE codigo_empresa = 1"_s));
    EXPECT_EQ(p.PadroesBoletoImpresso.MargemSuperior, 3);
    // The folder had no separator: it gets one; the banner is in it.
    EXPECT_EQ(p.PadroesBoletoImpresso.CaminhoImagensCodigoBarras, imagens_ + u'/');
    EXPECT_EQ(p.PadroesBoletoImpresso.ArquivoLogotipo, imagens_ + u"/BannerCBX.gif"_s);
    EXPECT_EQ(p.PadroesBoletoImpresso.LayoutBoleto, u"CarnetReciboTopo"_s);
    const CobreBemXDocumento& d = gravacao.impressos[0];
    EXPECT_EQ(d.NossoNumero, u"12345678"_s);
    EXPECT_FALSE(d.CalculaDacNossoNumero); // 8 characters, not fewer than the mask of 7 + 1
    EXPECT_EQ(d.NumeroDocumento.contains(u'/'), false);
    EXPECT_EQ(d.ValorDocumento, 1500.0);
    EXPECT_EQ(d.ValorJurosDiaAtraso, 0.5);
    // The demo's fine method "METODO_A": the species' fine as a percentage.
    EXPECT_EQ(d.PercentualMultaAtraso, 2.0);
    // The fine is given in one form here, 2 percent, so the amount has to stay at zero, or the
    // document would carry two fines.
    EXPECT_EQ(d.valorMultaAtraso, 0.0);
    // Dates are handed over as text with day, month and year, not as date values.
    EXPECT_EQ(d.DataDocumento, QDate::currentDate().toString(u"dd/MM/yyyy"_s));
    // Only the beginning is compared, because the amount of the fine follows it.
    EXPECT_TRUE(d.PadroesBoleto.InstrucoesCaixa.startsWith(u"APÓS O VENCIMENTO COBRAR MULTA DE R$ "_s));
    ASSERT_EQ(d.EnderecosEmailSacado.itens.size(), 1u);
    EXPECT_EQ(d.EnderecosEmailSacado.itens[0].Nome, d.NomeSacado);
    // The component road leaves no row among the stored slips, unlike the engine road.
    EXPECT_EQ(guardados(), antes);
}

TEST_F(CobreBemXTest, TheAgencyDigitOnlyWhenThereIsOne)
{
    exec(u"UPDATE talmo_fin.agencia SET digito_agencia = 'x' WHERE sequencial_agencia = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    // The digit comes as a second write of the same property, 0810 first and then 0810-x. With a
    // NULL digit, as in the test before, the second write does not happen.
    EXPECT_EQ(gravacao.escritas.mid(0, 2), (QStringList{u"CodigoAgencia=0810"_s, u"CodigoAgencia=0810-x"_s}));
}

TEST_F(CobreBemXTest, TheBanksHtmlLayoutThenTheComponentsOwn)
{
    // One window serves both runs, so the bank's layout must be read anew on each run. A layout
    // kept from the first run would show up as the personalised one in the second entry.
    auto w = janela<TF_eDocImpressaoBoleto>();
    exec(u"UPDATE talmo_fin.banco SET html_boleto_cobrebemx = '<html>recibo</html>' WHERE codigo_banco = 341"_s);
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    exec(u"UPDATE talmo_fin.banco SET html_boleto_cobrebemx = NULL WHERE codigo_banco = 341"_s);
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    // The record belongs to the fixture and not to the component, so the prints of both runs add
    // up in it.
    ASSERT_EQ(gravacao.padroes.size(), 2u);
    EXPECT_EQ(gravacao.padroes[0].PadroesBoletoImpresso.LayoutBoleto, u"PadraoReciboPersonalizado"_s);
    EXPECT_EQ(gravacao.padroes[0].PadroesBoletoImpresso.HTMLReciboPersonalizado, u"<html>recibo</html>"_s);
    EXPECT_EQ(gravacao.padroes[1].PadroesBoletoImpresso.LayoutBoleto, u"CarnetReciboTopo"_s);
}

TEST_F(CobreBemXTest, InterestMethodCGivesNoDailyInterest)
{
    // Set explicitly although TearDown leaves this value too, so the test does not depend on what
    // ran before it.
    exec(u"UPDATE talmo.config_talmo SET calculo_mora = 'METODO_C'"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    ASSERT_EQ(gravacao.impressos.size(), 1u);
    EXPECT_EQ(gravacao.impressos[0].ValorJurosDiaAtraso, 0.0);
    EXPECT_EQ(gravacao.impressos[0].PercentualJurosDiaAtraso, 0.0);
}

TEST_F(CobreBemXTest, CaixasOwnNumberLosesItsFirstCharacter)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_THROW(gerar(*w, {20003}), ui::Abort);
    ASSERT_EQ(gravacao.impressos.size(), 1u);
    // Read after the run, because that is when the title has its number; TearDown sets it back to
    // NULL. The title keeps the number whole, and only the document gets it without the first
    // character.
    const QString numero = value(u"SELECT numero_titulo_banco FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 20003"_s);
    EXPECT_EQ(gravacao.impressos[0].NossoNumero, numero.mid(1));
    EXPECT_TRUE(gravacao.impressos[0].CalculaDacNossoNumero);
}

TEST_F(CobreBemXTest, OfTwoComponentTitlesOnlyTheFirstIsPrinted)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const int antes = guardados();
    EXPECT_THROW(gerar(*w, {20001, 20002}), ui::Abort);
    // The abort after the first print ends the loop over the titles, so no second component is
    // made and title 20002 is not even given a number: its column is still NULL, read here as a
    // dash.
    EXPECT_EQ(gravacao.criados, 1);
    ASSERT_EQ(gravacao.impressos.size(), 1u);
    EXPECT_EQ(gravacao.impressos[0].NossoNumero, u"12345678"_s);
    EXPECT_EQ(value(u"SELECT coalesce(numero_titulo_banco, '-') FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 20002"_s),
              u"-"_s);
    EXPECT_EQ(guardados(), antes);
}

TEST_F(CobreBemXTest, NoImageFolderIsRefusedAndThePasswordNeverShows)
{
    // A relative path counts as no folder and gets the same message as the NULL tried further
    // down.
    exec(u"UPDATE talmo_fin.parametros SET caminho_imagens_cobrebemx = 'relativa/imagens' WHERE codigo_empresa = 1"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    // This flag decides how a refusal arrives: set, as an exception carrying the text; not set, as
    // a dialog followed by ui::Abort. The test goes through both, since either could leak the
    // password.
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
        gerar(*w, {20001});
        // FAIL returns from the test body instead of throwing, so the handler below cannot swallow
        // it.
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), u"É necessário informar o caminho das imagens nos Parâmetros Financeiro!"_s);
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QLatin1String(kSenha)));
    }
    exec(u"UPDATE talmo_fin.parametros SET caminho_imagens_cobrebemx = NULL WHERE codigo_empresa = 1"_s);
    w->ImpressaoBoletoPelaTelaTituloReceber = false;
    // The answer has to be queued before the run that opens the dialog. The dialog's text ends in
    // a blank that the exception's text does not have.
    session->dialogs.answer(ui::mrOk, u"É necessário informar o caminho das imagens nos Parâmetros Financeiro! "_s);
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    EXPECT_EQ(session->dialogs.shown().back().text, u"É necessário informar o caminho das imagens nos Parâmetros Financeiro! "_s);
    EXPECT_TRUE(gravacao.impressos.empty());
    for (const auto& s : session->dialogs.shown())
        EXPECT_FALSE(s.text.contains(QLatin1String(kSenha)));
}

TEST_F(CobreBemXTest, WithoutTheComponentTheRunEndsNamingItAndStoresNothing)
{
    // The fixture's settings list no library, so once the recording creator is removed the run has
    // nowhere to get a component from.
    cobreBemXCreation().install({});
    auto w = janela<TF_eDocImpressaoBoleto>();
    const int antes = guardados();
    // Only the expected type is caught. Another exception, ui::Abort included if it is not of that
    // type, would escape the body and be reported as a failure.
    try {
        gerar(*w, {20001});
        FAIL() << "no error";
    } catch (const frame::WindowNotAvailable& e) {
        EXPECT_EQ(e.windowName(), u"CobreBemX.ContaCorrente"_s);
    }
    EXPECT_EQ(guardados(), antes);
}

namespace {

// Works with list 9, which holds invoice keys, where the component tests fill list 10 with title
// keys. Prints go to a folder as PDF files, so that pages and text can be read back.
class ImpressaoLaserTest : public ImpressaoBoletoTest {
protected:
    void SetUp() override
    {
        ImpressaoBoletoTest::SetUp();
        // account 341's next own number as the demo has it, whatever an earlier test of the run took
        exec(u"UPDATE talmo_fin.conta_corrente SET numero_boleto = 12345678 WHERE sequencial_conta_corrente = 341"_s);
        // A setting of the class and not of one object, so it affects the prints of later tests
        // until TearDown clears it. Left in place it would point to a folder that is removed with
        // the fixture.
        TgbTitulo::DefinirSaidaImpressao(saida_.path());
    }
    void TearDown() override
    {
        TgbTitulo::DefinirSaidaImpressao({});
        exec(u"UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, linha_digitavel_boleto = NULL "
             "WHERE sequencial_titulo_receber IN (20002, 20003);"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = 12345678 WHERE sequencial_conta_corrente = 341;"_s);
        frame::LimpaClausulaIn(9);
        ImpressaoBoletoTest::TearDown();
    }
    // Sorted by file name, which the caller takes as the order of printing.
    QStringList impressos() { return QDir(saida_.path()).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name); }
    // Reads the first page only. A file that does not load has no pages and gives an empty text,
    // so the caller's check fails with a message instead of asking for a page that is not there.
    QString textoImpresso(const QString& nome)
    {
        QPdfDocument pdf;
        pdf.load(QDir(saida_.path()).filePath(nome));
        return pdf.pageCount() ? pdf.getAllText(0).text() : QString();
    }
    QTemporaryDir saida_;
};

} // namespace

TEST_F(ImpressaoLaserTest, TheInvoicesSlipsPrintedOnePerPageStoringNothing)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->Imprimir = 1;
    frame::LimpaClausulaIn(9);
    // One invoice is selected, yet two files are expected: the slips come from the titles of the
    // invoice and not from the list itself.
    frame::InsereClausulaIn(9, 5001.0);
    const QString guardadosAntes = value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto"_s);
    w->B_ImpressaoLaser->click();
    const QStringList arquivos = impressos();
    // Stops the test unless there are two files, since both are read by index below.
    ASSERT_EQ(arquivos.size(), 2);
    for (const QString& a : arquivos) {
        QPdfDocument pdf;
        pdf.load(QDir(saida_.path()).filePath(a));
        EXPECT_EQ(pdf.pageCount(), 1) << a.toStdString();
    }
    // Invoice order, then the titles of the invoice: each slip its own own number.
    EXPECT_TRUE(textoImpresso(arquivos[0]).contains(u"12345678"_s)) << textoImpresso(arquivos[0]).toStdString();
    // The account's counter stands at 12345678, so the title without a number takes 12345678 + 1 =
    // 12345679.
    EXPECT_TRUE(textoImpresso(arquivos[1]).contains(u"12345679"_s)) << textoImpresso(arquivos[1]).toStdString();
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto"_s), guardadosAntes);
    // The number taken stays on the title, or the next print would give it another. The typed line
    // stays NULL and no slip row is added.
    EXPECT_EQ(value(u"SELECT coalesce(linha_digitavel_boleto, '-') || '|' || coalesce(numero_titulo_banco, '-') "
                    "FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 20002"_s),
              u"-|12345679"_s);
    EXPECT_FALSE(w->B_ImpressaoLaser->visible());
}

TEST_F(ImpressaoLaserTest, NothingSelected)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    frame::LimpaClausulaIn(9);
    // As with the component, the flag turns the refusal into an exception, and without it the same
    // text comes in a dialog that ends in ui::Abort.
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
        w->B_ImpressaoLaserClick();
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), u"Não há boletos a serem impressos!"_s);
    }
    w->ImpressaoBoletoPelaTelaTituloReceber = false;
    session->dialogs.answer(ui::mrOk, u"Não há boletos a serem impressos!"_s);
    EXPECT_THROW(w->B_ImpressaoLaserClick(), ui::Abort);
    EXPECT_TRUE(impressos().isEmpty());
}

namespace {

// The component's stand-in (tests/peers/cobrebemx), loaded as an installation's plug-in library; its prints
// written as PDF files into a folder of the test's.
class CobreBemXDemo {
public:
    // The settings file and both environment variables have to be in place before the library is
    // loaded, because the loader finds the library's path through them.
    CobreBemXDemo()
    {
        oldSettings_ = qgetenv("CTE_INSTALLATION_SETTINGS");
        oldSaida_ = qgetenv("COBREBEMX_DEMO_SAIDA");
        ajustes = pasta_.filePath(u"installation.ini"_s);
        escreveAjustes(u"Libraries=%1\n"_s.arg(QStringLiteral(CTE_COBREBEMX_DEMO)));
        qputenv("CTE_INSTALLATION_SETTINGS", ajustes.toLocal8Bit());
        qputenv("COBREBEMX_DEMO_SAIDA", saida().toLocal8Bit());
        imagens = pasta_.filePath(u"imagens"_s);
        QDir().mkpath(imagens);
        // Loaded once for the process: its creator is kept for the tests after the first.
        static frame::CreationPoint<std::unique_ptr<CobreBemXContaCorrente>>::Creator demo;
        // Emptied first, so that the check after loading tells whether this very load installed a
        // creator and not whether an old one was still there.
        cobreBemXCreation().install({});
        // Fills the creation point when the library is first loaded. If it leaves the point empty
        // for a later object, the creator kept from the first is installed again.
        carregaComponenteCobreBemX();
        if (cobreBemXCreation().installed())
            demo = cobreBemXCreation().creator();
        else
            cobreBemXCreation().install(demo);
    }
    // Puts back the values found at construction. Inside a CobreBemXTest those are the fixture's
    // own, and the object is destroyed before TearDown runs, so the two layers unwind in reverse
    // order.
    ~CobreBemXDemo()
    {
        cobreBemXCreation().install({});
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings_);
        qputenv("COBREBEMX_DEMO_SAIDA", oldSaida_);
    }
    // Opening for writing empties the file, so a second call replaces the library line and keeps
    // the password. The argument is the complete line with key and line end. The file is closed on
    // return, so the next reader sees all of it.
    void escreveAjustes(const QString& bibliotecas)
    {
        QFile f(ajustes);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("[CobreBemX]\nSmtpSenha=") + kSenhaDemo + "\n" + bibliotecas.toUtf8());
    }
    QString saida() const { return pasta_.filePath(u"saida"_s); }
    // The output folder is not created here. While it does not exist the list is simply empty.
    QStringList impressos() const { return QDir(saida()).entryList({u"*.pdf"_s}, QDir::Files, QDir::Name); }
    // One text for each page, so the size of the result is the page count; a file that does not
    // load gives an empty list.
    QStringList paginas(const QString& nome) const
    {
        QPdfDocument pdf;
        pdf.load(QDir(saida()).filePath(nome));
        QStringList textos;
        for (int i = 0; i < pdf.pageCount(); ++i)
            textos << pdf.getAllText(i).text();
        return textos;
    }

    static constexpr const char* kSenhaDemo = "SENHA-DEMO-4410";
    QString ajustes, imagens;

private:
    QTemporaryDir pasta_;
    QByteArray oldSettings_, oldSaida_;
};

// A complete account and document, as the slip window fills them.
void preenche(CobreBemXContaCorrente& c, const QString& imagens)
{
    // Everything set here is accepted by the component, so a case that breaks one property can
    // only be refused for that one. The next number 2 has to lie within 1 to 4.
    c.setCodigoAgencia(u"0810"_s);
    c.setNumeroContaCorrente(u"53678-9"_s);
    c.setCodigoCedente(u"536789"_s);
    c.setInicioNossoNumero(u"1"_s);
    c.setFimNossoNumero(u"4"_s);
    c.setProximoNossoNumero(u"2"_s);
    c.PadroesBoleto().PadroesBoletoEmail.SMTP.Senha = QString::fromLatin1(CobreBemXDemo::kSenhaDemo);
    c.PadroesBoleto().PadroesBoletoImpresso.LayoutBoleto = u"CarnetReciboTopo"_s;
    c.PadroesBoleto().PadroesBoletoImpresso.CaminhoImagensCodigoBarras = imagens + u'/';
    c.PadroesBoleto().PadroesBoletoImpresso.ArquivoLogotipo = imagens + u"/BannerCBX.gif"_s;
    c.PadroesBoleto().PadroesBoletoImpresso.MargemSuperior = 3;
    // Cleared before adding, so there is exactly one document: the print then has one page, and
    // the cases can reach the document as the first item.
    c.DocumentosCobranca().Clear();
    CobreBemXDocumento& d = c.DocumentosCobranca().Add();
    d.NumeroDocumento = u"NF-5001-1"_s;
    d.NomeSacado = u"CLIENTE DEMONSTRACAO"_s;
    d.CNPJSacado = u"11222333000181"_s;
    d.DataDocumento = d.DataProcessamento = u"14/02/2025"_s;
    d.DataVencimento = u"14/03/2025"_s;
    d.ValorDocumento = 1500;
    d.PercentualMultaAtraso = 2;
    d.PadroesBoleto.InstrucoesCaixa = u"NÃO RECEBER APÓS 30 DIAS"_s;
    d.NossoNumero = u"12345678"_s;
    // Leaves the check digit to the component. Weights 2 to 9 from the right give 156 for
    // 12345678, the remainder by 11 is 2 and 11 - 2 = 9, so the page shows 12345678-9.
    d.CalculaDacNossoNumero = true;
}

} // namespace

TEST(CobreBemXDemoTest, PrintsOnePagePerDocumentAndRefusesWhatTheComponentRefuses)
{
    // Needs no database, so it runs without the slip fixtures; the object alone supplies settings,
    // library and folders.
    CobreBemXDemo demo;
    ASSERT_TRUE(cobreBemXCreation().installed());
    {
        auto c = cobreBemXCreation().create();
        preenche(*c, demo.imagens);
        // The limit behind a later case: an own number of 18 digits is one too long for this mask.
        EXPECT_EQ(c->MascaraNossoNumero(), 17);
        c->ImprimeBoletosSemPreview();
        ASSERT_EQ(demo.impressos(), QStringList{u"cobrebemx-1.pdf"_s});
        const QStringList paginas = demo.paginas(u"cobrebemx-1.pdf"_s);
        ASSERT_EQ(paginas.size(), 1);
        // The check digit the component computes: modulo 11 of 12345678 is 9.
        for (const QString& texto : {u"Nosso Número: 12345678-9"_s, u"Vencimento: 14/03/2025"_s, u"1.500,00"_s,
                                     u"CLIENTE DEMONSTRACAO"_s, u"Multa: 2,00%"_s, u"NÃO RECEBER APÓS 30 DIAS"_s,
                                     u"0810 / 53678-9"_s})
            EXPECT_TRUE(paginas[0].contains(texto)) << texto.toStdString() << "\n" << paginas[0].toStdString();
        // The password was set on the component by preenche, so it had the chance to reach the
        // page.
        EXPECT_FALSE(paginas[0].contains(QLatin1String(CobreBemXDemo::kSenhaDemo)));
    }
    // The label names the case in failure output, the function breaks one property of a complete
    // account, and the text is a fragment that the error must contain.
    struct Caso {
        const char* quebra;
        std::function<void(CobreBemXContaCorrente&)> altera;
        QString erro;
    };
    // The return type is spelled out because a lambda would otherwise return a copy, and the cases
    // would change that copy instead of the component's document.
    const auto doc = [](CobreBemXContaCorrente& c) -> CobreBemXDocumento& { return c.DocumentosCobranca().itens.front(); };
    // Each case departs from the accepted state in one point: the next number 5 lies outside 1 to
    // 4, a beneficiary code of one blank counts as missing, and 18 digits exceed the mask of 17.
    const Caso casos[] = {
        {"no agency", [](CobreBemXContaCorrente& c) { c.setCodigoAgencia({}); }, u"agência, conta corrente"_s},
        {"no beneficiary code", [](CobreBemXContaCorrente& c) { c.setCodigoCedente(u" "_s); }, u"código do cedente"_s},
        {"next outside the range", [](CobreBemXContaCorrente& c) { c.setProximoNossoNumero(u"5"_s); }, u"faixa de Nosso Número"_s},
        {"unknown layout", [](CobreBemXContaCorrente& c) { c.PadroesBoleto().PadroesBoletoImpresso.LayoutBoleto = u"Outro"_s; },
         u"layout de boleto desconhecido (\"Outro\")"_s},
        {"personalised without HTML",
         [](CobreBemXContaCorrente& c) { c.PadroesBoleto().PadroesBoletoImpresso.LayoutBoleto = u"PadraoReciboPersonalizado"_s; },
         u"exige o HTML"_s},
        {"missing image folder",
         [](CobreBemXContaCorrente& c) { c.PadroesBoleto().PadroesBoletoImpresso.CaminhoImagensCodigoBarras = u"/no/such/dir/"_s; },
         u"pasta de imagens inexistente"_s},
        {"no documents", [](CobreBemXContaCorrente& c) { c.DocumentosCobranca().Clear(); }, u"nenhum documento"_s},
        {"own number with letters", [&](CobreBemXContaCorrente& c) { doc(c).NossoNumero = u"12A4"_s; }, u"Nosso Número inválido (\"12A4\")"_s},
        {"own number above the mask", [&](CobreBemXContaCorrente& c) { doc(c).NossoNumero = QString(18, u'1'); },
         u"maior que a máscara"_s},
        {"zero value", [&](CobreBemXContaCorrente& c) { doc(c).ValorDocumento = 0; }, u"maior que zero"_s},
        {"no due date", [&](CobreBemXContaCorrente& c) { doc(c).DataVencimento.clear(); }, u"Data de vencimento inválida"_s},
        {"payer without CPF or CNPJ", [&](CobreBemXContaCorrente& c) { doc(c).CNPJSacado.clear(); }, u"sem CPF ou CNPJ"_s},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.quebra);
        // A new component for each case, so that what one case broke cannot cause the refusal of
        // the next.
        auto c = cobreBemXCreation().create();
        preenche(*c, demo.imagens);
        caso.altera(*c);
        try {
            c->ImprimeBoletosSemPreview();
            // Records the failure and goes on, so one case that prints does not hide the results
            // of the others.
            ADD_FAILURE() << "printed";
        } catch (const std::runtime_error& e) {
            const QString texto = QString::fromStdString(e.what());
            EXPECT_TRUE(texto.startsWith(u"CobreBemX: "_s)) << e.what();
            EXPECT_TRUE(texto.contains(caso.erro)) << e.what();
            EXPECT_FALSE(texto.contains(QLatin1String(CobreBemXDemo::kSenhaDemo)));
        }
    }
    // Only the file of the complete document at the top is there: a refused print leaves none
    // behind.
    EXPECT_EQ(demo.impressos().size(), 1);
}

// The slip window with the stand-in listed in the installation's settings: the title's slip printed by it, the
// run ended silently, nothing stored; an error of the component ends the run with it.
TEST_F(CobreBemXTest, TheStandInListedInTheSettingsPrintsTheTitlesSlip)
{
    cobreBemXCreation().install({});
    CobreBemXDemo demo;
    exec(u"UPDATE talmo_fin.parametros SET caminho_imagens_cobrebemx = '%1' WHERE codigo_empresa = 1"_s.arg(demo.imagens));
    auto w = janela<TF_eDocImpressaoBoleto>();
    const int antes = guardados();
    EXPECT_THROW(gerar(*w, {20001}), ui::Abort);
    ASSERT_EQ(demo.impressos().size(), 1);
    const QStringList paginas = demo.paginas(demo.impressos()[0]);
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(u"Nosso Número: 12345678-9"_s)) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[0].contains(u"Agência/Conta: 0810 / 53678-9"_s)) << paginas[0].toStdString();
    EXPECT_FALSE(paginas[0].contains(QLatin1String(CobreBemXDemo::kSenhaDemo)));
    EXPECT_EQ(guardados(), antes);

    // A bank layout of blanks: the window hands it over, the component refuses it.
    exec(u"UPDATE talmo_fin.banco SET html_boleto_cobrebemx = '   ' WHERE codigo_banco = 341"_s);
    try {
        // The component's error leaves the run as it is, with its text, and does not become a
        // dialog with ui::Abort.
        gerar(*w, {20001});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(u"exige o HTML"_s)) << e.what();
    }
    EXPECT_EQ(demo.impressos().size(), 1);
    EXPECT_EQ(guardados(), antes);
}

TEST_F(CobreBemXTest, AListedLibraryThatCannotBeLoadedEndsTheRunNamingIt)
{
    cobreBemXCreation().install({});
    CobreBemXDemo demo;
    // Building the object installed the working creator. It is removed again so that the run has
    // to load what the settings list.
    cobreBemXCreation().install({});
    // The path is relative on purpose of the check below: it must be resolved against the folder
    // of the settings file, and the error must name the full path.
    demo.escreveAjustes(u"Libraries=componentes/ausente.so\n"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    const int antes = guardados();
    try {
        gerar(*w, {20001});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QFileInfo(demo.ajustes).absolutePath() + u"/componentes/ausente.so"_s))
            << e.what();
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QLatin1String(CobreBemXDemo::kSenhaDemo)));
    }
    EXPECT_EQ(guardados(), antes);
}
