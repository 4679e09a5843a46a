// The slip window on the demo database: stored slips, recording, the merged print, the managers' entry and
// the duplicates.
#include "tests/finance/slips/impressao_boleto_fixture.h"
#include "edoc/api/document_manager_factory.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "platform/db/query.h"
#include "platform/ui/speed_button.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/report/document_output.h"
#include "platform/sys/desktop.h"
#include "platform/sys/machine.h"
#include "platform/ui/tab_sheet.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using finance::slips::TF_eDocImpressaoBoleto;

namespace {

// GerarBoleto recorded, not run: what the managers' entry hands on.
class JanelaGravadora : public TF_eDocImpressaoBoleto {
public:
    // GerarBoleto fills this with a positional list, so the order of the members matters: the
    // three texts come first, then the value option, the date and the flags. Two flags swapped
    // here would still compile and would record the wrong answers.
    struct Chamada {
        QString origem, operacao, justificativa;
        int opcaoValor;
        QDate dataBase;
        bool regerar, enviar, somenteLinha;
    };
    QList<Chamada> chamadas;
    // What the recorded call gives back. A test sets it to see that the managers' entry returns
    // GerarBoleto's own result.
    bool resposta = true;
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                     const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel) override
    {
        // The order is that of Chamada, not of the parameters: the justification moves ahead of
        // the value option and the date.
        chamadas.append({Origem, Operacao, Justificativa, OpcaoValor, DataBase, regerar, Enviar, SomenteLinhaDigitavel});
        return resposta;
    }
};

// A file that cannot be opened reads as empty text, so a desktop record that was never written
// looks like one without commands. NoSlipsToPrint relies on this.
QString lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The result of load is not looked at: a document that did not load has 0 pages, which fails the
// expected count in the caller.
int paginasPdf(const QString& caminho)
{
    QPdfDocument pdf;
    pdf.load(caminho);
    return pdf.pageCount();
}

// Pages count from 0, so the second page of a merged print is page 1.
QString textoPdf(const QString& caminho, int pagina)
{
    QPdfDocument pdf;
    pdf.load(caminho);
    return pdf.getAllText(pagina).text();
}

} // namespace

// Nothing is set between making the window and the checks, so these are the values a caller finds
// if it changes nothing. Imprimir 1 means print; the merged print test sets it to 0 to view
// instead.
TEST_F(ImpressaoBoletoTest, FormCreateReadsTheSettings)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_EQ(w->caption(), u"Detalhe Nota Faturada"_s);
    EXPECT_FALSE(w->B_OK->visible());
    EXPECT_FALSE(w->B_OK->enabled());
    EXPECT_FALSE(w->B_Cancela->visible());
    EXPECT_FALSE(w->B_ImpressaoLaser->visible());
    EXPECT_EQ(w->Imprimir, 1);
    EXPECT_EQ(w->Empresa, 0);
    EXPECT_EQ(w->Calculo_Mora, u"METODO_C"_s);
    EXPECT_EQ(w->Calculo_Multa, u"METODO_A"_s);
    EXPECT_EQ(w->gbBoleto->LocalPagamento, u"PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"_s);
    EXPECT_EQ(w->gbBoleto->EspecieDocumento, finance::slips::edRecibo);
    EXPECT_EQ(w->gbBoleto->CobrancaRegistrada, 1);
}

// Two numberings meet here: carregarBoleto takes the number of a title, while the query looks up a
// slip row by its own id. The 20002 in the query is the slip of title 20001; the 20002 given to
// carregarBoleto further down is another title, one without a slip.
TEST_F(ImpressaoBoletoTest, TheNewestStoredSlipIsWrittenToTheTemporaryFolder)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString caminho = w->carregarBoleto(20001);
    ASSERT_FALSE(caminho.isEmpty());
    // Compared as QDir and not as text, so a closing slash on either side makes no difference.
    EXPECT_EQ(QDir(QFileInfo(caminho).absolutePath()), QDir(sys::Machine::userTempFolder()));
    EXPECT_EQ(QFileInfo(caminho).fileName(),
              value(u"SELECT nome_arquivo FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto = 20002"_s));
    EXPECT_TRUE(textoPdf(caminho, 0).contains(u"Boleto atual do titulo 20001"_s));
    // No slip: an empty path.
    EXPECT_TRUE(w->carregarBoleto(20002).isEmpty());
    // Must agree with carregarBoleto: false for the title that gave an empty path, true for the
    // one that gave a file.
    EXPECT_FALSE(w->ExisteBoletoGerado(20002));
    EXPECT_TRUE(w->ExisteBoletoGerado(20001));
}

// Only the last part of a stored name may reach the disk: a/b/../../../etc/y.pdf becomes y.pdf,
// and backslashes count as separators too, so ..\..\z.pdf becomes z.pdf. Where nothing usable is
// left, as with blanks or two dots, the name is built from Tit, the title's number and fourteen
// digits.
TEST_F(ImpressaoBoletoTest, StoredFileNamesStayInTheFolder)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    struct Caso {
        QString nome;
        // The optional hyphen and number leave room for a file of the same name already in the
        // folder, since a slip written out gets a file of its own.
        QRegularExpression esperado;
    } casos[] = {
        {u"   "_s, QRegularExpression(u"^Tit20002\\d{14}(-\\d+)?\\.pdf$"_s)},
        {u"../x.pdf"_s, QRegularExpression(u"^x(-\\d+)?\\.pdf$"_s)},
        {u"a/b/../../../etc/y.pdf"_s, QRegularExpression(u"^y(-\\d+)?\\.pdf$"_s)},
        {u"..\\..\\z.pdf"_s, QRegularExpression(u"^z(-\\d+)?\\.pdf$"_s)},
        {u".."_s, QRegularExpression(u"^Tit20002\\d{14}(-\\d+)?\\.pdf$"_s)},
    };
    for (const Caso& c : casos) {
        // The row of the previous case goes first: the id 29001 is used again, and a second slip
        // would leave open which one is read. Doubling the quotes keeps a name with an apostrophe
        // a valid SQL text.
        exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002;"
             "INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, "
             "nome_arquivo, boleto_impresso) VALUES (29001, 20002, '%1', '\\x255044462d')"_s.arg(
                 QString(c.nome).replace(u"'"_s, u"''"_s)));
        const QString caminho = w->carregarBoleto(20002);
        ASSERT_FALSE(caminho.isEmpty()) << c.nome.toStdString();
        EXPECT_EQ(QDir(QFileInfo(caminho).absolutePath()), QDir(sys::Machine::userTempFolder()))
            << c.nome.toStdString();
        EXPECT_TRUE(c.esperado.match(QFileInfo(caminho).fileName()).hasMatch())
            << c.nome.toStdString() << " -> " << caminho.toStdString();
        // The content has to come back unchanged whatever became of the name.
        EXPECT_EQ(lerArquivo(caminho), u"%PDF-"_s);
    }
    // Other tests count on title 20002 having no slip when they start.
    exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002"_s);
}

// The second argument of ImprimeBoletoGerado chooses between opening (true) and printing (false).
// The record holds one line for a command, the word open or print followed by the file, so the
// order of the lines is the order of the calls.
TEST_F(ImpressaoBoletoTest, AStoredSlipIsOpenedOrPrintedByTheDesktop)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString registro = gravarComandosDaAreaDeTrabalho();
    EXPECT_TRUE(w->ImprimeBoletoGerado(20001, true));
    // Printing asks for the printer and confirms.
    session->dialogs.answerPrinter(u"Laser-Expedicao"_s).answer(ui::mrOk, u"Boleto enviado para a impressora Laser-Expedicao."_s);
    // The printer and the confirmation were queued beforehand because the call shows both boxes
    // before it returns.
    EXPECT_TRUE(w->ImprimeBoletoGerado(20001, false));
    const QStringList linhas = lerArquivo(registro).split(u'\n', Qt::SkipEmptyParts);
    // An assertion that stops the test, as the next lines index both entries.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith(u"open "_s));
    EXPECT_TRUE(linhas[0].endsWith(u".pdf"_s));
    EXPECT_TRUE(linhas[1].startsWith(u"print "_s));
    // No slip: false, and nothing shown (the session fails on an unexpected box).
    EXPECT_FALSE(w->ImprimeBoletoGerado(20003, true));
    // Still two line ends: the title without a slip started no command.
    EXPECT_EQ(lerArquivo(registro).count(u'\n'), 2);
    // An answer left in the queue would mean that a box the test expected was never shown.
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// The failures come from shell commands that write to the error output and end with a code other
// than 0. EntregaBoleto opens the file when its second argument is true and goes through the
// printer dialog when it is false; its result says whether the slip was delivered.
TEST_F(ImpressaoBoletoTest, PrintingOrViewingThatCannotHappenIsToldInPortugueseWithTheFilesPlace)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString pdf = pdfDeTeste(u"avulso.pdf"_s);
    // The message shows the path the way the platform writes it, so the expected text needs the
    // same separators.
    const QString local = QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath());
    // No viewer: the opener's own output stays out of the message.
    sys::Desktop::setOpenCommand({u"/bin/sh"_s, u"-c"_s, u"echo 'xdg-open: no method available' >&2; exit 3"_s});
    session->dialogs.answer(ui::mrOk, u"Não há programa nesta estação que abra o boleto em PDF.\rO arquivo está em: "_s + local);
    EXPECT_FALSE(EntregaBoleto(pdf, true));
    // No print system.
    sys::Desktop::setPrintCommand({u"/bin/sh"_s, u"-c"_s, u"echo 'lp: Error - no default destination' >&2; exit 1"_s});
    // An empty printer name with the dialog accepted, unlike the cancelled dialog below, which
    // passes false as second argument. The print command is therefore reached, and its exit code 1
    // leads to the message.
    session->dialogs.answerPrinter(QString())
        .answer(ui::mrOk, u"O boleto não pôde ser impresso: não há sistema de impressão que o aceite nesta estação."_s);
    EXPECT_FALSE(EntregaBoleto(pdf, false));
    // The dialog's PDF-file choice writes the file even so, and says where.
    const QString destino = QFileInfo(pdf).absolutePath() + u"/copia.pdf"_s;
    // The failing print command is still set, so success here shows that writing to a file does
    // not go through it.
    session->dialogs.answerPrintToFile(destino).answer(ui::mrOk, u"Boleto gravado em "_s + QDir::toNativeSeparators(destino));
    EXPECT_TRUE(EntregaBoleto(pdf, false));
    EXPECT_EQ(lerArquivo(destino), lerArquivo(pdf));
    // A cancelled dialog prints nothing and says nothing.
    session->dialogs.answerPrinter(QString(), false);
    EXPECT_FALSE(EntregaBoleto(pdf, false));
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Looks at the texts shown during the whole test: what the commands wrote to their error
    // output must not have reached the user.
    for (const auto& m : session->dialogs.messages())
        EXPECT_FALSE(m.contains(u"xdg-open"_s) || m.contains(u"lp:"_s)) << m.toStdString();
}

// Writes the same name for the same title three times with different contents, %PDF-0 to %PDF-2. A
// later slip must neither take the path of an earlier one nor overwrite it.
TEST_F(ImpressaoBoletoTest, EverySlipWrittenOutHasAFileOfItsOwn)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    QStringList caminhos;
    for (int i = 0; i < 3; ++i)
        caminhos << GravaBoletoTemporario(20002, u"mesmo.pdf"_s, QByteArray("%PDF-") + QByteArray::number(i));
    // Equal paths collapse into one here, so a name used twice makes the list shorter than 3.
    caminhos.removeDuplicates();
    ASSERT_EQ(caminhos.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QDir(QFileInfo(caminhos[i]).absolutePath()), QDir(sys::Machine::userTempFolder()));
        // Read after the three writes, so an overwritten first file would show the content of a
        // later one.
        EXPECT_EQ(lerArquivo(caminhos[i]), u"%PDF-"_s + QString::number(i));
        QFile::remove(caminhos[i]);
    }
}

TEST_F(ImpressaoBoletoTest, TheManagersEntryWithoutAManager)
{
    auto w = janela<JanelaGravadora>();
    using edoc::TOperacaoBoleto;
    struct Caso {
        TOperacaoBoleto op;
        bool enviar, somente;
        const char *origem, *operacao;
    } casos[] = {
        {TOperacaoBoleto::opVisualizar, true, false, "A", "I"},
        {TOperacaoBoleto::opEnviar, true, false, "A", "N"},
        {TOperacaoBoleto::opReenviar, true, true, "A", "N"},
        {TOperacaoBoleto::opEnviar, false, false, "A", "N"},
    };
    for (const Caso& c : casos) {
        // Emptied for each case so that the count of 1 below speaks of this call alone.
        w->chamadas.clear();
        // The case's own flag serves as the answer too, so the last case, with false, shows that a
        // refusal is passed back and not turned into true.
        w->resposta = c.enviar;
        EXPECT_EQ(w->GerenciarGeracaoBoleto(c.op, c.enviar, c.somente), c.enviar);
        ASSERT_EQ(w->chamadas.size(), 1);
        const auto& ch = w->chamadas[0];
        EXPECT_EQ(ch.origem, QString::fromLatin1(c.origem));
        EXPECT_EQ(ch.operacao, QString::fromLatin1(c.operacao));
        // From here on, the values that the entry supplies itself: value option 0, today's date,
        // no justification and no regeneration.
        EXPECT_EQ(ch.opcaoValor, 0);
        EXPECT_EQ(ch.dataBase, QDate::currentDate());
        EXPECT_TRUE(ch.justificativa.isEmpty());
        EXPECT_FALSE(ch.regerar);
        EXPECT_EQ(ch.enviar, c.enviar);
        EXPECT_EQ(ch.somenteLinha, c.somente);
    }
}

// The origin is M only when viewing while the service tab is visible. Sending gives A even with
// the tab visible, and viewing falls back to A once the tab is hidden, hence MI, AN, AI.
TEST_F(ImpressaoBoletoTest, TheManagersEntryLooksAtTheShowingManagersServiceTab)
{
    auto w = janela<JanelaGravadora>();
    QStringList origens;
    // The manager opens on one of the demo's CTe.
    frame::LimpaClausulaIn(15);
    // The list has to be filled before gerenciarCTe opens the manager on it. It takes numbers as
    // double, so the text from the query is converted.
    frame::InsereClausulaIn(15, value(u"SELECT min(id_cte) FROM talmo_fis.cte WHERE codigo_empresa = 1 AND fechado = 1"_s).toDouble());
    // Registered before the manager is opened, because the calls must run while it is showing; the
    // opening call further down returns only after this has closed it.
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        // The cast to a reference throws if the form is not a manager, so a wrong window cannot
        // pass unnoticed.
        auto& gerenciador = dynamic_cast<edoc::TF_eDoc_Base&>(f);
        gerenciador.TabSheetNFSe->setTabVisible(true);
        w->GerenciarGeracaoBoleto(edoc::TOperacaoBoleto::opVisualizar, true, false);
        w->GerenciarGeracaoBoleto(edoc::TOperacaoBoleto::opEnviar, true, false);
        gerenciador.TabSheetNFSe->setTabVisible(false);
        w->GerenciarGeracaoBoleto(edoc::TOperacaoBoleto::opVisualizar, true, false);
        gerenciador.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
    for (const auto& c : w->chamadas)
        origens << c.origem + c.operacao;
    EXPECT_EQ(origens, (QStringList{u"MI"_s, u"AN"_s, u"AI"_s}));
}

// One call writes to two tables: the slip row with its file, origin, value and lines, and the
// typed line on the title itself. Three instructions are given, so the later instruction columns
// stay empty.
TEST_F(ImpressaoBoletoTest, ARecordedSlipKeepsItsLinesAndTheTitlesTypedLine)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString pdf = pdfDeTeste(u"Tit0001.pdf"_s);
    ASSERT_TRUE(w->GravarBoletoImpresso(pdf, u"M"_s, {u"Linha um"_s, u"Linha dois"_s}, u"PAGÁVEL EM QUALQUER BANCO"_s,
                                        {u"Instrução 1"_s, u"Instrução 2"_s, u"Instrução 3"_s},
                                        u"34191.75124 34567.840813 05367.890000 1 43290000000000"_s,
                                        u"Pedido do cliente"_s, 1234.56, 20002));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002"_s),
              u"1"_s);
    // In SQL a null in a concatenation makes the whole result null, so the unused instruction
    // columns go through coalesce. They give the run of three bars before the user's name. The
    // length of the stored file is compared with the size on disk.
    EXPECT_EQ(value(u"SELECT nome_arquivo || '|' || origem || '|' || valor_boleto || '|' || justificativa || '|' || "
                    "linha_instrucao_1 || '|' || linha_instrucao_3 || '|' || coalesce(linha_instrucao_4, '') || '|' || "
                    "coalesce(linha_instrucao_8, '') || '|' || usuario_criacao || '|' || length(boleto_impresso) "
                    "FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002"_s),
              u"Tit0001.pdf|M|1234.56|Pedido do cliente|Instrução 1|Instrução 3|||%1|%2"_s.arg(
                  value(u"SELECT session_user"_s), QString::number(QFileInfo(pdf).size())));
    // Every line ends in a carriage return and line feed, the last one included.
    EXPECT_EQ(value(u"SELECT mensagem_completa FROM talmo_fin.titulo_receber_boleto "
                    "WHERE sequencial_titulo_receber = 20002"_s),
              u"Linha um\r\nLinha dois\r\n"_s);
    EXPECT_EQ(value(u"SELECT linha_digitavel_boleto FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = "
                    "20002"_s),
              u"34191.75124 34567.840813 05367.890000 1 43290000000000"_s);
    // Both tables are put back: the credit bureau test expects this same title without a slip and
    // without a typed line.
    exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002;"
         "UPDATE talmo_fin.titulo_receber SET linha_digitavel_boleto = NULL WHERE sequencial_titulo_receber = 20002"_s);
}

// The slip row and the title's typed line have to be written together or not at all.
TEST_F(ImpressaoBoletoTest, AFailingTypedLineLeavesNoSlip)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString pdf = pdfDeTeste(u"Tit0002.pdf"_s);
    // A typed line longer than its column fails the title's update after the slip row was written.
    EXPECT_ANY_THROW(w->GravarBoletoImpresso(pdf, u"M"_s, {}, {}, {}, QString(61, u'9'), {}, 10, 20002));
    // A count of 0 means that the row already inserted was undone together with the failed update.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002"_s),
              u"0"_s);
    // An unreadable file: nothing written either.
    EXPECT_ANY_THROW(w->GravarBoletoImpresso(pdf + u".nao-existe"_s, u"M"_s, {}, {}, {}, u"1"_s, {}, 10, 20002));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002"_s),
              u"0"_s);
}

// With ID_SERASA_PEFIN_ITEM set, the same recording call writes to the item instead: no slip row
// appears and the title's typed line stays null.
TEST_F(ImpressaoBoletoTest, ACreditBureauSlipGoesToItsItemOnly)
{
    // The row has to exist beforehand, since the recording fills in an item and the checks read it
    // back by this id.
    exec(u"INSERT INTO talmo_fin.serasa_pefin_item (id_serasa_pefin_item, sequencial_titulo_receber, codigo_empresa) "
         "VALUES (29001, 20002, 1)"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->ID_SERASA_PEFIN_ITEM = 29001;
    const QString pdf = pdfDeTeste(u"TitPefin.pdf"_s);
    // The place of payment is 80 characters long on purpose: the item keeps 70, as the length in
    // the query below shows, and the longer text is no error.
    ASSERT_TRUE(w->GravarBoletoImpresso(pdf, u"M"_s, {u"Mensagem"_s}, QString(80, u'L'), {u"Instrução 1"_s},
                                        u"23790.00000 00000.000000 00000.000000 1 00000000000000"_s, u"J"_s, 50,
                                        20002));
    EXPECT_EQ(value(u"SELECT nome_arquivo || '|' || linha_digitavel || '|' || linha_instrucao_1 || '|' || "
                    "length(local_pagamento) || '|' || length(boleto_impresso) FROM talmo_fin.serasa_pefin_item "
                    "WHERE id_serasa_pefin_item = 29001"_s),
              u"TitPefin.pdf|23790.00000 00000.000000 00000.000000 1 00000000000000|Instrução 1|70|%1"_s.arg(
                  QFileInfo(pdf).size()));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 20002"_s),
              u"0"_s);
    EXPECT_EQ(value(u"SELECT coalesce(linha_digitavel_boleto, '-') FROM talmo_fin.titulo_receber "
                    "WHERE sequencial_titulo_receber = 20002"_s),
              u"-"_s);
    exec(u"DELETE FROM talmo_fin.serasa_pefin_item WHERE id_serasa_pefin_item = 29001"_s);
}

// Follows one window through four runs: two slips merged and printed, one viewed on request, one
// viewed because of the user's own setting, and one that cannot be printed.
TEST_F(ImpressaoBoletoTest, TheRunsSlipsAreMergedAndPrintedOrOpened)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString registro = gravarComandosDaAreaDeTrabalho();
    const QString a = w->carregarBoleto(20001);
    const QString b = pdfDeTeste(u"Tit0003.pdf"_s);
    // The command recorded and the merged file it was given.
    const auto comando = [&] { return lerArquivo(registro).trimmed().section(u' ', 0, 0); };
    // Takes all that follows the first space, so a path containing spaces stays whole. Both
    // helpers read the record anew and expect a single command in it, which is why the record is
    // removed before the next run.
    const auto arquivo = [&] { return lerArquivo(registro).trimmed().section(u' ', 1); };
    ASSERT_TRUE(w->ImprimeBoletosGerados({a, b}));
    // Kept now, because arquivo() will name another file after the next run.
    const QString unido = arquivo();
    EXPECT_EQ(comando(), u"print"_s);
    EXPECT_EQ(QDir(QFileInfo(unido).absolutePath()), QDir(sys::Machine::userTempFolder()));
    // One page from each slip, in the order of the list passed in.
    ASSERT_EQ(paginasPdf(unido), 2);
    EXPECT_TRUE(textoPdf(unido, 0).contains(u"Boleto atual do titulo 20001"_s));
    EXPECT_TRUE(textoPdf(unido, 1).contains(u"Boleto de teste"_s));

    // Asked to view: opened, in a file of its own (the first run's file is left as it was).
    QFile::remove(registro);
    w->Imprimir = 0;
    ASSERT_TRUE(w->ImprimeBoletosGerados({b}));
    EXPECT_EQ(comando(), u"open"_s);
    EXPECT_NE(arquivo(), unido);
    EXPECT_EQ(paginasPdf(arquivo()), 1);
    // The first merged file still has two pages, so the second run did not write over it.
    EXPECT_EQ(paginasPdf(unido), 2);

    // A user who always views documents gets it opened even when asked to print.
    QFile::remove(registro);
    w->Imprimir = 1;
    // The window reads this setting when it delivers the file: V wins over Imprimir 1.
    exec(u"UPDATE talmo_rh.funcionario SET modo_emissao_documento_edoc = 'V' WHERE codigo_funcionario = 1"_s);
    const bool ok = w->ImprimeBoletosGerados({b});
    // Put back before the result is asserted, so that a failure does not leave the employee with
    // the setting.
    exec(u"UPDATE talmo_rh.funcionario SET modo_emissao_documento_edoc = NULL WHERE codigo_funcionario = 1"_s);
    ASSERT_TRUE(ok);
    EXPECT_EQ(comando(), u"open"_s);

    // A run's print that no print system takes is told, with the file's place.
    QFile::remove(registro);
    sys::Desktop::setPrintCommand({u"/bin/sh"_s, u"-c"_s, u"exit 1"_s});
    session->dialogs.answer(ui::mrOk, u"O boleto não pôde ser impresso"_s);
    // True although nothing was printed: the merge succeeded and the user was told. EntregaBoleto,
    // by contrast, gives false for a failed print.
    EXPECT_TRUE(w->ImprimeBoletosGerados({b}));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

// An empty list gives true after a message in the window, but false without one when
// ImpressaoBoletoPelaTelaTituloReceber is set. A failed merge is false as well, so false alone
// does not tell the two apart.
TEST_F(ImpressaoBoletoTest, NoSlipsToPrint)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString registro = gravarComandosDaAreaDeTrabalho();
    session->dialogs.answer(ui::mrOk, u"Nenhum Boleto a Ser Impresso!"_s);
    EXPECT_TRUE(w->ImprimeBoletosGerados({}));
    EXPECT_EQ(session->dialogs.messages(), QStringList{u"Nenhum Boleto a Ser Impresso!"_s});
    // In a batch: silent false.
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_FALSE(w->ImprimeBoletosGerados({}));
    // A merge that fails (a file that is not there) gives false, nothing shown.
    w->ImpressaoBoletoPelaTelaTituloReceber = false;
    EXPECT_FALSE(w->ImprimeBoletosGerados({pdfDeTeste(u"Tit0004.pdf"_s) + u".nao-existe"_s}));
    // None of the three calls reached the desktop.
    EXPECT_TRUE(lerArquivo(registro).isEmpty());
}

// The selection goes in through list 8 and the pages come out through the preview. Two invoices
// with three titles between them give three pages, one for a title, each holding both copies.
TEST_F(ImpressaoBoletoTest, TheDuplicatesOfTwoInvoices)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    frame::LimpaClausulaIn(8);
    frame::InsereClausulaIn(8, 5001.0);
    frame::InsereClausulaIn(8, 5002.0);
    report::Document doc;
    // Set up before the print because the preview is modal. The document is copied out before the
    // window closes, so that it can be examined afterwards.
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        doc = p.document();
        p.B_SairClick();
    });
    w->imprimirDuplicatas();
    frame::LimpaClausulaIn(8);
    // Must stop the test on failure, as the pages are indexed from here on.
    ASSERT_EQ(doc.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QStringList t = doc.pages[i].texts();
        EXPECT_TRUE(t.contains(u"1ª Via"_s)) << i;
        EXPECT_TRUE(t.contains(u"2ª Via"_s)) << i;
        EXPECT_EQ(t.count(u"F A T U R A"_s), 2) << i;
    }
    // Invoice 5001's two titles first (customer order), their own values.
    EXPECT_TRUE(doc.pages[0].texts().contains(u"5001-1"_s));
    EXPECT_TRUE(doc.pages[0].texts().contains(u"1.500,00"_s));
    EXPECT_TRUE(doc.pages[1].texts().contains(u"5001-2"_s));
    // The texts are joined because contains on a list matches whole entries only, and the amount
    // in words is just a part of the printed text.
    EXPECT_TRUE(doc.pages[0].texts().join(u' ').contains(u"**um mil e quinhentos reais**"_s));
    // Invoice 5002's title, linked through the order only: the invoice's total in figures and words.
    const QStringList ultima = doc.pages[2].texts();
    EXPECT_TRUE(ultima.contains(u"5002-1"_s));
    EXPECT_EQ(ultima.count(u"SP"_s), 2); // the payer's state, in both copies
    EXPECT_EQ(ultima.count(u"2.750,40"_s), 4); // invoice and duplicate, in both copies
    EXPECT_FALSE(ultima.contains(u"1.000,00"_s));
    EXPECT_TRUE(ultima.join(u' ').contains(u"**dois mil, setecentos e cinquenta reais e quarenta centavos**"_s));
    EXPECT_TRUE(ultima.join(u' ').contains(u"na importância acima que pagarei à TRANSPORTES DEMONSTRACAO LTDA., ou à "
                                           "sua ordem"_s));
    const QString png = saidaDeTeste(u"duplicata_pagina1.png"_s);
    // The page is also saved as a picture, so that the arrangement can be looked at; only the
    // saving itself is checked.
    ASSERT_TRUE(report::DocumentOutput::pageImage(doc.pages[0], 100, false).save(png));
}

// With list 8 empty the print returns without opening the viewer and leaves its query closed.
TEST_F(ImpressaoBoletoTest, NoDuplicatesNoViewer)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    frame::LimpaClausulaIn(8);
    w->imprimirDuplicatas(); // an unexpected viewer fails the session
    EXPECT_FALSE(w->Q_Duplicata->active());
}
