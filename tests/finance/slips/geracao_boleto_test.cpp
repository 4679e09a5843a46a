// The generation run on the demo database, with the engine's PDF real and the desktop's opener and print command
// recorded; and the engine title's set-up rules on rows of their own.
#include "edoc/api/document_manager_factory.h"
#include "edoc/control/tf_edoc_base.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "frame/routines/check_digits.h"
#include "finance/slips/faixa_nosso_numero.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/tab_sheet.h"
#include "tests/finance/slips/impressao_boleto_fixture.h"
#include <QFile>
#include <QRegularExpression>
#include <QPdfDocument>
#include <QMap>
#include <thread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using finance::slips::ConteudoBoleto;
using finance::slips::TF_eDocImpressaoBoleto;

namespace {

// Runs slip generation for titles named in numbered key lists and checks what it leaves in the
// database, the slip window and a record of desktop commands. A test fills a list, calls
// GerarBoleto or the manager's entry point, then counts stored slips and reads back numbers,
// notifications and commands. The second fixture skips the run: it feeds one made-up row straight
// to PreencherTituloBoleto and inspects the filled title. The tests share one demo database and
// expect exact numbers, such as a next own number of 12345679, so what a test changes must be put
// back before the next one starts.
class GeracaoBoletoTest : public ImpressaoBoletoTest {
protected:
    void SetUp() override
    {
        ImpressaoBoletoTest::SetUp();
        // Notifications are later counted and joined without filtering by title, so a row left
        // over from elsewhere would change those results.
        exec(u"DELETE FROM talmo.notificacao"_s);
        registro = gravarComandosDaAreaDeTrabalho();
    }
    // Titles 29000 to 29999 are the range for test rows, and slips go before the titles they point
    // to. Slip ids 20001 and 20002 both belong to title 20001, so it starts with two slips while
    // 20002 and 20003 start with none. Account 341's counter returns to 12345678, which the exact
    // numbers in the tests rely on. A test that changes something not listed here has to restore
    // it itself.
    void TearDown() override
    {
        // The demo's slips and numbers as they were.
        exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto NOT IN (20001, 20002);"
             "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 29000 AND 29999;"
             "UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, linha_digitavel_boleto = NULL, "
             "supplier_codigo_autorizacao = NULL WHERE sequencial_titulo_receber IN (20002, 20003);"
             "UPDATE talmo_fin.titulo_receber SET supplier_codigo_autorizacao = NULL, linha_digitavel_boleto = NULL "
             "WHERE sequencial_titulo_receber = 20001;"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = 12345678 WHERE sequencial_conta_corrente = 341;"
             "UPDATE talmo_fin.banco SET numero_boleto = 100 WHERE codigo_banco = 104;"
             "UPDATE talmo_fin.especie_cobranca SET nao_emite_boleto_faturamento = 0 WHERE id_especie_cobranca = 341;"
             "UPDATE talmo_fin.banco SET sequencial_conta_corrente = 341 WHERE codigo_banco = 341;"
             "DELETE FROM talmo.notificacao;"_s);
        // The base is torn down last, so the restoring SQL above still runs inside the set-up it
        // provides.
        ImpressaoBoletoTest::TearDown();
    }
    // Replaces the key list stored under chave, so nothing from an earlier call stays in it. The
    // tests use 10 for titles and 9 for invoices. An empty list of values just clears the key,
    // which is how the case with nothing selected is made.
    static void lista(int chave, std::initializer_list<double> valores)
    {
        frame::LimpaClausulaIn(chave);
        for (double v : valores)
            frame::InsereClausulaIn(chave, v);
    }
    // Counts stored slips, old and new together. Expected values therefore include the demo's own:
    // title 20001 begins at 2, so 3 means one was made and 2 means none was.
    int slips(int titulo)
    {
        return value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1"_s
                         .arg(titulo))
            .toInt();
    }
    // One entry for each recorded command, starting with "open " or "print ". A record file that
    // can't be opened gives an empty list, so a run that launched nothing reads as no commands.
    QStringList comandos()
    {
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Path of the file that receives the desktop commands; set in SetUp and read by comandos().
    QString registro;
};

} // namespace

TEST_F(GeracaoBoletoTest, TwoItauTitlesByHand)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->Imprimir = 0;
    lista(10, {20001, 20002});
    // The first argument and the justification text end up in the stored row, checked further down
    // as "Nova via|M|1500.00". The "V" leads to the finished file being opened. The assertion
    // stops the test here because the checks below depend on the run.
    ASSERT_TRUE(w->GerarBoleto(u"M"_s, u"V"_s, 0, QDate::currentDate(), u"Nova via"_s, true, false, false));
    EXPECT_EQ(slips(20001), 3);
    EXPECT_EQ(slips(20002), 1);
    // Own numbers: the first title keeps its number, the second takes the account's next one.
    EXPECT_EQ(value(u"SELECT string_agg(numero_titulo_banco, ',' ORDER BY sequencial_titulo_receber) "
                    "FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber IN (20001, 20002)"_s),
              u"12345678,12345679"_s);
    for (int titulo : {20001, 20002}) {
        const QString linha = value(
            u"SELECT linha_digitavel_boleto FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1"_s.arg(
                titulo));
        // The validator is given bare digits, so dots and spaces are taken out of a copy; remove()
        // edits in place and the formatted line is still needed below.
        EXPECT_TRUE(frame::ValidaLinhaDigitavel(QString(linha).remove(u'.').remove(u' '))) << linha.toStdString();
        // Bank 341, currency digit 9, then the start of the bank's free field, which for Itaú
        // opens with the wallet: 341, 9 and 175 are written 34191.75.
        EXPECT_TRUE(linha.startsWith(u"34191.75"_s)) << linha.toStdString();
        // The last ten digits of a typed line are the amount in cents: 1500.00 becomes 0000150000.
        EXPECT_TRUE(linha.endsWith(u"0000150000"_s)) << linha.toStdString();
        // The newest stored slip is the one just made, its file a PDF.
        const QString pdf = w->carregarBoleto(titulo);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The five bytes that open a PDF file; the check looks at the stored content and not at
        // the file name.
        EXPECT_TRUE(f.read(5) == "%PDF-");
        QPdfDocument documento;
        documento.load(pdf);
        // Reads the text of the first page, which proves that the payer's data was really drawn
        // and not just that some PDF came out.
        EXPECT_TRUE(documento.getAllText(0).text().contains(u"CNPJ: 24.567.890/0001-86"_s));
        // Sorted by creation date and then by id, so two slips with the same timestamp still give
        // a definite newest one. Title 20001 has older slips that must not be picked.
        EXPECT_EQ(value(u"SELECT justificativa || '|' || origem || '|' || valor_boleto FROM "
                        "talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1 "
                        "ORDER BY data_criacao DESC, id_titulo_receber_boleto DESC LIMIT 1"_s.arg(titulo)),
                  u"Nova via|M|1500.00"_s);
    }
    // One merged file, opened.
    ASSERT_EQ(comandos().size(), 1);
    // The name may carry a number, so both Merge.pdf and Merge-2.pdf match. Two titles gave a
    // single command, which shows that their slips were joined before opening.
    EXPECT_TRUE(comandos()[0].startsWith(u"open "_s) && comandos()[0].contains(QRegularExpression(u"/Merge(-\\d+)?\\.pdf$"_s)));
    // The window keeps the number of the last title handled, here 20002 with 12345679.
    EXPECT_EQ(w->NumeroBoletoTitulo, u"12345679"_s);
}

// Walks one pending state through four outcomes: refused because of the exit note, refused for the
// title's own approval, the same refusal as an exception for a title window, and allowed when the
// last argument is true.
TEST_F(GeracaoBoletoTest, AnUnapprovedTitle)
{
    // The two titles differ in their keys and in the relation row that ties 29012 to exit note
    // 2251. That row is what decides which of the two messages appears.
    exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
         "data_emissao, data_vencimento, data_vencimento_original, valor, numero_titulo, id_especie_cobranca, "
         "codigo_banco, sequencial_conta_corrente, situacao_aprovacao) VALUES (29011, 2, 1, current_date, "
         "current_date + 5, current_date + 5, 99.90, '29011', 341, 341, 341, 'P'), (29012, 2, 1, current_date, "
         "current_date + 5, current_date + 5, 99.90, '29012', 341, 341, 341, 'P');"
         "INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, "
         "sequencial_titulo_receber, sequencial_pedido, sequencial_nota_saida) VALUES (29012, 29012, 2251, 2251)"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    // A title of an exit note: the note is what is not authorised.
    lista(10, {29012});
    const QString daNota =
        u"Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"_s;
    // The answer is queued before the call because the dialog comes up inside it.
    session->dialogs.answer(ui::mrOk, daNota);
    EXPECT_THROW(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false), ui::Abort);
    EXPECT_EQ(slips(29012), 0);
    // TearDown deletes the test titles but not their relations, so this row is removed here.
    exec(u"DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE id_relacionamento_titulo_receb = 29012"_s);
    // A title typed by hand: its own approval is what it lacks.
    lista(10, {29011});
    const QString texto = u"Atenção! O título 29011 ainda não foi aprovado (situação de aprovação \"P\"): envie-o para "
                          "aprovação e gere o boleto depois de aprovado."_s;
    session->dialogs.answer(ui::mrOk, texto);
    EXPECT_THROW(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false), ui::Abort);
    // The messages add up over both calls. Comparing the whole list shows that each refusal gave
    // one dialog, in this order, and that nothing else was asked.
    EXPECT_EQ(session->dialogs.messages(), (QStringList{daNota, texto}));
    EXPECT_EQ(slips(29011), 0);
    // Driven by a title window: raised.
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    // No dialog answer is queued here: with the flag set, the same text arrives as the exception's
    // message. ADD_FAILURE catches a run that returns normally, which would otherwise pass
    // unnoticed.
    try {
        w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), texto);
    }
    // Only the typed line wanted: made.
    w->ImpressaoBoletoPelaTelaTituloReceber = false;
    // The last argument alone differs from the refused calls. The title is still in state "P", yet
    // the run succeeds and its slip is stored.
    EXPECT_TRUE(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, true));
    EXPECT_EQ(slips(29011), 1);
}

// An empty selection is not a quiet false: the run shows one message and leaves through Abort, so
// callers must expect the exception.
TEST_F(GeracaoBoletoTest, NothingSelected)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    lista(10, {});
    session->dialogs.answer(ui::mrOk, u"Não há boletos a serem impressos!"_s);
    EXPECT_THROW(w->GerarBoleto(u"M"_s, u"V"_s, 0, QDate::currentDate(), {}, true, false, false), ui::Abort);
    EXPECT_EQ(session->dialogs.messages(), QStringList{u"Não há boletos a serem impressos!"_s});
}

TEST_F(GeracaoBoletoTest, AManagerRunOverStoredSlipsOnlyMailsThemAgain)
{
    // Both titles of invoice 5001 have a stored slip.
    exec(u"INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, "
         "nome_arquivo, boleto_impresso) SELECT 29001, 20002, 'Tit20002.pdf', boleto_impresso "
         "FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto = 20002"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    // With this switch on, a title that already has a slip gets no new one. In the run by hand
    // above, without it, 20001 goes from 2 slips to 3; here the counts stay at 2 and 1.
    w->SetEnviaBoletoApenasSeNaoExistir(1);
    lista(9, {5001});
    EXPECT_TRUE(w->GerenciarGeracaoBoleto(edoc::TOperacaoBoleto::opEnviar, true, false));
    EXPECT_EQ(slips(20001), 2);
    EXPECT_EQ(slips(20002), 1);
    // One notification for each title, keyed by the title number, with one attachment each.
    // Sorting by chave keeps the joined text independent of the order they were sent in.
    EXPECT_EQ(value(u"SELECT string_agg(chave, ',' ORDER BY chave) FROM talmo.notificacao"_s), u"20001,20002"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao_anexo"_s), u"2"_s);
    // Mailing stored slips must neither open nor print anything on the desktop.
    EXPECT_TRUE(comandos().isEmpty());
}

TEST_F(GeracaoBoletoTest, ASpeciesThatDoesNotIssueWhileInvoicing)
{
    // With this set on the species, a slip is still made where one is missing, but the run queues
    // no mail and sends nothing to the desktop. TearDown clears it again.
    exec(u"UPDATE talmo_fin.especie_cobranca SET nao_emite_boleto_faturamento = 1 WHERE id_especie_cobranca = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->SetEnviaBoletoApenasSeNaoExistir(1);
    lista(9, {5001});
    EXPECT_TRUE(w->GerarBoleto(u"A"_s, u"N"_s, 0, QDate::currentDate(), {}, false, true, false));
    // 20002 had no slip: made and stored, but neither mailed nor printed.
    EXPECT_EQ(slips(20002), 1);
    // 20001 already had two slips and the switch above holds back a third, so the species rule is
    // tested on 20002 alone.
    EXPECT_EQ(slips(20001), 2);
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"0"_s);
    EXPECT_TRUE(comandos().isEmpty());
}

TEST_F(GeracaoBoletoTest, ASupplierCodeReusesTheStoredSlip)
{
    // Both titles get the code but only 20001 has a stored slip, so one run covers reusing a slip
    // as well as making a missing one.
    exec(u"UPDATE talmo_fin.titulo_receber SET supplier_codigo_autorizacao = 'AUT-1' "
         "WHERE sequencial_titulo_receber IN (20001, 20002)"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    lista(10, {20001, 20002});
    // "I" sends the result to the print command, where "V" in the first test had it opened.
    EXPECT_TRUE(w->GerarBoleto(u"M"_s, u"I"_s, 0, QDate::currentDate(), {}, true, false, false));
    EXPECT_EQ(slips(20001), 2); // reused although asked to make a new one
    EXPECT_EQ(slips(20002), 1); // none stored: made
    // The reused slip and the new one go to the printer together, as one command.
    ASSERT_EQ(comandos().size(), 1);
    EXPECT_TRUE(comandos()[0].startsWith(u"print "_s));
}

// Runs the same title twice from inside the document manager's modal window. With the NFe tab
// shown the title is left out and the list counts as empty; with the NFe and NFSe tabs hidden the
// slip is made.
TEST_F(GeracaoBoletoTest, TheInvoiceVariantLeavesOutOrderOnlyTitles)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    lista(10, {20003});
    frame::LimpaClausulaIn(15);
    // Takes the lowest closed CT-e of company 1 rather than a fixed id. The list is filled before
    // the manager is opened below.
    frame::InsereClausulaIn(15, value(u"SELECT min(id_cte) FROM talmo_fis.cte WHERE codigo_empresa = 1 AND fechado = 1"_s).toDouble());
    // Both results live outside the handler, because it runs while gerenciarCTe() is still busy
    // and they are checked after that returns.
    bool porNota = false;
    bool porTitulo = false;
    // Registered before the window exists: the handler is called once, when TF_eDoc_Nativo opens
    // within gerenciarCTe().
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& gerenciador = dynamic_cast<edoc::TF_eDoc_Base&>(f);
        gerenciador.TabSheetNFe->setTabVisible(true);
        session->dialogs.answer(ui::mrOk, u"Não há boletos a serem impressos!"_s);
        // The refusal must be caught here. If Abort left the handler, the second run and the
        // closing click would be skipped. porNota is set after the call, so it stays false when
        // the call throws.
        try {
            w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
            porNota = true;
        } catch (const ui::Abort&) {
        }
        gerenciador.TabSheetNFe->setTabVisible(false);
        gerenciador.TabSheetNFSe->setTabVisible(false);
        porTitulo = w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
        gerenciador.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
    EXPECT_FALSE(porNota);
    EXPECT_TRUE(porTitulo);
    // Exactly one slip: the refused first run stored nothing and the second run made it.
    EXPECT_EQ(slips(20003), 1);
}

TEST_F(GeracaoBoletoTest, TheUpdatedValueOption)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    lista(10, {20002});
    // 31 March of next year exists in any year and lies after today, so the test doesn't depend on
    // the day it runs.
    const QDate base(QDate::currentDate().year() + 1, 3, 31);
    // Option 2 asks for the updated value at the given date, and that date replaces the title's
    // own due date on the slip.
    ASSERT_TRUE(w->GerarBoleto(u"M"_s, u"N"_s, 2, base, {}, true, false, false));
    EXPECT_EQ(w->gbBoleto->DataVencimento, base);
    const QStringList& instrucoes = w->gbBoleto->Instrucoes;
    ASSERT_GE(instrucoes.size(), 2);
    // Only the last two lines are compared, since the account's or bank's own text may come before
    // them. The size check above keeps the start position from going negative.
    EXPECT_EQ(instrucoes.mid(instrucoes.size() - 2),
              (QStringList{u"ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO."_s,
                           u"VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."_s}));
    // No discount or interest on an updated value.
    EXPECT_TRUE(w->gbBoleto->ValorMoraJuros.isZero());
    EXPECT_TRUE(w->gbBoleto->ValorDesconto.isZero());
}

// Each title's work is kept on its own: a failure on the second title must not undo the slip
// already stored for the first.
TEST_F(GeracaoBoletoTest, AFailingOwnNumberKeepsTheEarlierTitles)
{
    // 29012 names a bank without a row: the package refuses it after 20001's slip was stored.
    exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
         "data_emissao, data_vencimento, data_vencimento_original, valor, numero_titulo, id_especie_cobranca, "
         "codigo_banco, sequencial_conta_corrente, situacao_aprovacao) VALUES (29012, 2, 1, current_date, "
         "current_date + 5, current_date + 5, 10, '29012', 341, 341, 341, 'A')"_s);
    // Both places an account could come from are emptied, the title's own and the bank's default.
    // 20001 is not affected because it names its account itself.
    exec(u"UPDATE talmo_fin.titulo_receber SET codigo_banco = 341, sequencial_conta_corrente = NULL "
         "WHERE sequencial_titulo_receber = 29012;"
         "UPDATE talmo_fin.banco SET sequencial_conta_corrente = NULL WHERE codigo_banco = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    lista(10, {20001, 29012});
    // The first title has its account; the second has neither its own nor the bank's: the package raises.
    EXPECT_ANY_THROW(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false));
    // The bank's account is put back as soon as the run is over, before the checks.
    exec(u"UPDATE talmo_fin.banco SET sequencial_conta_corrente = 341 WHERE codigo_banco = 341"_s);
    // The two demo slips plus the one made before the failure.
    EXPECT_EQ(slips(20001), 3);
    EXPECT_EQ(slips(29012), 0);
    // The dash stands for NULL: the failed title was left without a number, not with a
    // half-finished one.
    EXPECT_EQ(value(u"SELECT coalesce(numero_titulo_banco, '-') FROM talmo_fin.titulo_receber "
                    "WHERE sequencial_titulo_receber = 29012"_s),
              u"-"_s);
    EXPECT_TRUE(comandos().isEmpty());
}

// The run reads an account's agency and bank text once; titles of two banks in one run still get their own.
TEST_F(GeracaoBoletoTest, TitlesOfTwoAccountsInOneRunKeepTheirOwnAgency)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const auto linha = [this](int titulo) {
        return value(u"SELECT linha_digitavel_boleto FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1"_s
                         .arg(titulo));
    };
    // Reference results from running each title alone, stored as "typed line|agency text". Index 0
    // is 20003 and index 1 is 20001, following the loop below. These runs also draw the own
    // numbers, which the joint run then keeps, so the typed lines can be compared.
    QStringList sozinhos;
    for (double titulo : {20003.0, 20001.0}) {
        lista(10, {titulo});
        ASSERT_TRUE(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false));
        sozinhos << linha(int(titulo)) + u'|' + w->V_DadosAgenciaBoleto;
    }
    // Now both titles in one run. If the agency data read for one account were used for the other,
    // one of the typed lines would differ from its reference.
    lista(10, {20001, 20003});
    ASSERT_TRUE(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false));
    EXPECT_EQ(linha(20003), sozinhos[0].section(u'|', 0, 0));
    EXPECT_EQ(linha(20001), sozinhos[1].section(u'|', 0, 0));
    // Makes sure the two agency texts really differ; with equal ones the comparisons above would
    // prove nothing.
    EXPECT_NE(sozinhos[0].section(u'|', 1), sozinhos[1].section(u'|', 1));
}

TEST_F(GeracaoBoletoTest, AnOwnNumberBelongsToTheAccountItWasDrawnFor)
{
    // 29201 has an account but no number. 29202 has number 777 but no record of the account it was
    // drawn for.
    exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, valor, "
         "numero_titulo, id_especie_cobranca, codigo_banco, sequencial_conta_corrente, numero_titulo_banco) VALUES "
         "(29201, 2, 1, 10, 'N1', 341, 341, 2251, NULL), (29202, 2, 1, 10, 'N2', 341, 341, 341, '777')"_s);
    // Gives "number@account it was drawn for", with a dash for a missing account. A NULL number
    // would make the whole text NULL, which is why the check after the rollback uses its own
    // query.
    const auto numero = [this](int titulo) {
        return value(u"SELECT numero_titulo_banco || '@' || coalesce(sequencial_conta_nosso_numero::text, '-') "
                     "FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1"_s.arg(titulo));
    };
    // Both expected numbers are worked out before anything is drawn. With account 341's counter at
    // 12345678, for example, 29201 must later read 12345679@341.
    const QString proximo2251 =
        value(u"SELECT numero_boleto + 1 FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 2251"_s);
    const QString proximo341 =
        value(u"SELECT numero_boleto + 1 FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 341"_s);
    // Inside a caller's transaction the routine leaves it open; rolled back, nothing was drawn.
    {
        db::Transaction chamador(frame::ConexaoPrincipal());
        finance::slips::GerarNossoNumeroTitulo(29201);
        // The routine must not commit when a transaction is already open; otherwise the rollback
        // below could undo nothing.
        EXPECT_TRUE(frame::ConexaoPrincipal().inTransaction());
        chamador.rollback();
    }
    EXPECT_EQ(value(u"SELECT coalesce(numero_titulo_banco, '-') FROM talmo_fin.titulo_receber "
                    "WHERE sequencial_titulo_receber = 29201"_s),
              u"-"_s);
    finance::slips::GerarNossoNumeroTitulo(29201);
    // Also proves that the rollback gave the counter back: the number is still the one worked out
    // at the start, not one higher.
    EXPECT_EQ(numero(29201), proximo2251 + u"@2251"_s);
    // Drawn again for the same account: the same number.
    finance::slips::GerarNossoNumeroTitulo(29201);
    // A repeated call must not use up another number while the account is unchanged.
    EXPECT_EQ(numero(29201), proximo2251 + u"@2251"_s);
    // The title moved to another account: its number is drawn from that account.
    exec(u"UPDATE talmo_fin.titulo_receber SET sequencial_conta_corrente = 341 WHERE sequencial_titulo_receber = 29201"_s);
    finance::slips::GerarNossoNumeroTitulo(29201);
    // The recorded account 2251 no longer matches the title's 341, and that difference is what
    // triggers a new draw.
    EXPECT_EQ(numero(29201), proximo341 + u"@341"_s);
    // A number set without its account stays.
    finance::slips::GerarNossoNumeroTitulo(29202);
    // A missing account record is not taken as a change of account, so numbers entered without one
    // are not overwritten.
    EXPECT_EQ(numero(29202), u"777@-"_s);
    // TearDown resets account 341 but not 2251, so the counter goes back to its earlier value
    // here: the expected next number less one.
    exec(u"UPDATE talmo_fin.conta_corrente SET numero_boleto = %1 - 1 WHERE sequencial_conta_corrente = 2251"_s.arg(
        proximo2251));
}

TEST_F(GeracaoBoletoTest, TwoStationsNeverShareAnOwnNumber)
{
    exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, valor, "
         "numero_titulo, id_especie_cobranca, codigo_banco, sequencial_conta_corrente) "
         "SELECT 29100 + g, 2, 1, 10, 'N' || g, 341, 341, 341 FROM generate_series(1, 40) g"_s);
    // Two connections of their own stand for the two stations. A row lock holds back other
    // sessions only, so a single connection could not show the wait.
    db::Connection a(u"dbname="_s + bancoDemo());
    db::Connection b(u"dbname="_s + bancoDemo());
    // Takes the titles in pairs, 29101 with 29102 up to 29139 with 29140: twenty rounds for forty
    // titles.
    for (int i = 1; i <= 40; i += 2) {
        a.exec(u"BEGIN"_s);
        b.exec(u"BEGIN"_s);
        a.exec(u"CALL pkg_titulo_receber.geranossonumero($1)"_s, {qint64(29100 + i)});
        // The second station waits for the first one's counter row, then takes the next number.
        std::thread outra([&b, i] { b.exec(u"CALL pkg_titulo_receber.geranossonumero($1)"_s, {qint64(29100 + i + 1)}); });
        a.exec(u"COMMIT"_s);
        // The join has to come before the commit on b, so that two threads don't use that
        // connection at once.
        outra.join();
        b.exec(u"COMMIT"_s);
    }
    // count(DISTINCT) skips NULL, so 40 means that no number is shared and also that no title was
    // left without one.
    EXPECT_EQ(value(u"SELECT count(DISTINCT numero_titulo_banco) FROM talmo_fin.titulo_receber "
                    "WHERE sequencial_titulo_receber BETWEEN 29101 AND 29140"_s),
              u"40"_s);
    // 12345678 plus 40 draws: the counter moved once for each title and left no gaps.
    EXPECT_EQ(value(u"SELECT numero_boleto FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 341"_s),
              u"12345718"_s);
}

namespace {

// The engine title's set-up on one row of the columns the slip data query gives, with the defaults below (an
// Itaú title of the demo) and the case's own values (SQL expressions).
class ConteudoBoletoTest : public ImpressaoBoletoTest {
protected:
    // Builds a one-row SELECT without a table, puts it in place of the window's slip query, opens
    // the parameter queries and calls PreencherTituloBoleto. The outcome is in two places: the
    // title in w.gbBoleto and the returned content. With laser true the laser print's rules apply.
    ConteudoBoleto montar(TF_eDocImpressaoBoleto& w, const QMap<QString, QString>& valores, int opcaoValor = 0,
                          bool laser = false)
    {
        // Values are SQL expressions, so text carries its own quotes and a NULL its type. The
        // amounts belong together: a MULTA of 2 percent on 1500.00 is the VALOR_MULTA of 30, seen
        // later as "2,00%" and "30,00". A case that changes VALOR alone keeps the 30.
        QMap<QString, QString> c{
            {u"SEQUENCIAL_TITULO_RECEBER"_s, u"20001"_s}, {u"CODIGO_BANCO"_s, u"341"_s},
            {u"LOCAL_PAGAMENTO"_s, u"'PAGÁVEL EM QUALQUER BANCO'"_s}, {u"CIDADE"_s, u"'CAMPO GRANDE'"_s},
            {u"UF"_s, u"'MS'"_s}, {u"LINHA_DIGITAVEL_RECIB_PAGADOR"_s, u"0"_s},
            {u"DATA_VENCIMENTO"_s, u"DATE '2026-12-31'"_s}, {u"VENCIMENTO_JULIANO"_s, u"'3656'"_s},
            {u"PARCELA"_s, u"'001'"_s}, {u"TIPO_IDENTIFICADOR_BOLETO"_s, u"4"_s}, {u"COBRANCA_REGISTRADA"_s, u"1"_s},
            {u"NOME_CEDENTE"_s, u"'TRANSPORTES DEMONSTRACAO LTDA'"_s}, {u"NOME_BENEFICIARIO"_s, u"'BENEFICIARIO'"_s},
            {u"IMPRIME_ENDERECO_CEDENTE"_s, u"0"_s}, {u"ENDERECO_CEDENTE"_s, u"'AV AFONSO PENA, 1500 CENTRO'"_s},
            {u"COMPLEMENTO_CEDENTE"_s, u"'79002-000 CAMPO GRANDE MS'"_s},
            {u"IDENTIFICACAO_EMPRESA_COBRANCA"_s, u"NULL::varchar"_s}, {u"CODIGO_EMPRESA_BANCO"_s, u"'123456'"_s},
            {u"CODIGO_CEDENTE"_s, u"'53678'"_s}, {u"DIGITO_CEDENTE"_s, u"'9'"_s},
            {u"CODIGO_CEDENTE_DAYCOVAL"_s, u"'777'"_s}, {u"DIGITO_CEDENTE_DAYCOVAL"_s, u"'1'"_s},
            {u"OPERACAO_DAYCOVAL"_s, u"'OP1'"_s}, {u"CODIGO_CONVENIO_PAGAMENTO"_s, u"'CONV'"_s},
            {u"CONTA_CORRENTE_DEFAULT"_s, u"'53678'"_s}, {u"DIGITO_CONTA_CORRENTE_DEFAULT"_s, u"'9'"_s},
            {u"TIPO_CONTA"_s, u"'01'"_s}, {u"USO_BANCO_COBRANCA"_s, u"NULL::varchar"_s},
            {u"IMPRIME_DIGITO_VERIFICADOR"_s, u"0"_s}, {u"CIP"_s, u"'000'"_s}, {u"NOSSO_NUMERO_REGRA_PADRAO"_s, u"0"_s},
            {u"BOLETO_RESPONSABILIDADE"_s, u"'B'"_s}, {u"ACEITE_COBRANCA"_s, u"'N'"_s},
            {u"DATA_EMISSAO"_s, u"DATE '2026-12-01'"_s}, {u"NUMERO_TITULO"_s, u"'5001/1'"_s},
            {u"TIPO_COBRANCA_CARTEIRA"_s, u"0"_s}, {u"CARTEIRA_IMPRESSAO"_s, u"'175'"_s}, {u"CARTEIRA"_s, u"'175'"_s},
            {u"VALOR"_s, u"1500.00"_s}, {u"VALOR_DESCONTO"_s, u"0"_s}, {u"DATA_DESCONTO"_s, u"NULL::date"_s},
            {u"DESCONTO"_s, u"0"_s}, {u"MORA_DIARIA"_s, u"1.5"_s}, {u"SEQ_CONTA_CORRENTE_DEFAULT"_s, u"341"_s},
            {u"ESPECIE_BOLETO"_s, u"'DM'"_s}, {u"MULTA"_s, u"2"_s}, {u"VALOR_MULTA"_s, u"30"_s},
            {u"EMPRESA_LOCAL"_s, u"1"_s}, {u"CODIGO_CLIENTE_REPRESENTANTE"_s, u"'2/'"_s}, {u"NOTA_SAIDA"_s, u"5001"_s},
            {u"NOME_CLIENTE"_s, u"'FRIGORIFICO BOA CARNE S/A'"_s}, {u"TIPO_INSCRICAO"_s, u"'J'"_s},
            {u"CNPJ_CLIENTE"_s, u"'24567890000186'"_s}, {u"ENDERECO"_s, u"'AVENIDA AFONSO PENA, 2200'"_s},
            {u"BAIRRO"_s, u"'CENTRO'"_s}, {u"CEP"_s, u"'79002000'"_s}, {u"DESCONTO_ABATIMENTO"_s, u"0"_s},
            {u"IMPRIME_SACADOR_AVALISTA"_s, u"0"_s}, {u"SACADOR_AVALISTA"_s, u"NULL::varchar"_s},
            {u"SACADOR_AVALISTA_CNPJ"_s, u"NULL::varchar"_s}, {u"DIAS_PROTESTO"_s, u"0"_s},
            {u"PERCENTUAL_MORA_DIARIA"_s, u"0.0333"_s}, {u"DATA_PROTESTO"_s, u"NULL::varchar"_s},
        };
        // The case's values replace the defaults by name. Keys are case-sensitive, so a name
        // written differently would add a second column and leave the default in place.
        for (auto it = valores.begin(); it != valores.end(); ++it)
            c[it.key()] = it.value();
        QStringList colunas;
        // Each entry becomes "expression NAME", for example "341 CODIGO_BANCO", where the name
        // serves as the column alias.
        for (auto it = c.begin(); it != c.end(); ++it)
            colunas << it.value() + u" "_s + it.key();
        w.Q_Impressao_Boleto_Laser->close();
        w.Q_Impressao_Boleto_Laser->setSql(u"SELECT "_s + colunas.join(u", "_s));
        w.Q_Impressao_Boleto_Laser->open();
        // Closes the query, sets one or two parameters and opens it again. Several tests call
        // montar twice and update rows in between, so the second call must read afresh.
        auto abre = [](db::Query& q, const QString& p1, const QVariant& v1, const QString& p2 = {},
                       const QVariant& v2 = {}) {
            q.close();
            q.params().setValue(p1, v1);
            if (!p2.isEmpty())
                q.params().setValue(p2, v2);
            q.open();
        };
        abre(*w.Q_ParametrosFinanceiro, u"CODIGO_EMPRESA"_s, 1);
        abre(*w.Q_Parametros, u"codigo_empresa"_s, 1);
        abre(*w.Q_DadosCedente, u"EMPRESA"_s, 1);
        // The account is 341 whatever CODIGO_BANCO a case sets. Tests for other banks therefore
        // still work with this account's agency data.
        abre(*w.Q_AgenciaBoleto, u"SEQUENCIAL_CONTA_CORRENTE"_s, 341, u"SEQ_CONTA_CORRESPONDENTE"_s, QVariant());
        // Taken from the expression's text, so CODIGO_BANCO has to be a plain number; anything
        // else would convert to 0.
        w.Codigo_Banco = c[u"CODIGO_BANCO"_s].toDouble();
        w.Banco_Correspondente = QVariant();
        // Filled only when empty, so a test can set its own number first. The number then stays on
        // the window for later calls.
        if (w.NumeroBoletoTitulo.isEmpty())
            w.NumeroBoletoTitulo = u"12345678"_s;
        ConteudoBoleto conteudo;
        w.PreencherTituloBoleto(opcaoValor, conteudo, laser);
        return conteudo;
    }
    void TearDown() override
    {
        // Clears the instruction text settings that the tests put on account 341. The bank's own
        // text is not covered, so a test that changes it restores it itself.
        exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 0, observacao_boleto = NULL, "
             "gerar_obs_padrao_variaveis = 0 WHERE sequencial_conta_corrente = 341"_s);
        ImpressaoBoletoTest::TearDown();
    }
};

} // namespace

TEST_F(ConteudoBoletoTest, TheBanksOwnRules)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    // Bank 741 with no printed wallet: shown as 237, wallet 19.
    w->NumeroBoletoTitulo = u"00000000001"_s;
    // The row's CARTEIRA is still 175; leaving CARTEIRA_IMPRESSAO empty is enough for wallet 19 to
    // be used.
    montar(*w, {{u"CODIGO_BANCO"_s, u"741"_s}, {u"CARTEIRA_IMPRESSAO"_s, u"NULL::varchar"_s}});
    EXPECT_EQ(w->gbBoleto->Cedente().ContaBancaria().Banco().Codigo(), u"237"_s);
    EXPECT_EQ(w->gbBoleto->Carteira, u"19"_s);
    // Bank 33: a code of up to 7 characters keeps 7 digits, a longer one is written with 9.
    w->NumeroBoletoTitulo = u"1234567"_s;
    montar(*w, {{u"CODIGO_BANCO"_s, u"33"_s}, {u"CODIGO_CEDENTE"_s, u"'1234567'"_s}});
    EXPECT_EQ(w->gbBoleto->Cedente().CodigoCedente, u"1234567"_s);
    montar(*w, {{u"CODIGO_BANCO"_s, u"33"_s}, {u"CODIGO_CEDENTE"_s, u"'12345678'"_s}});
    // Eight characters get one leading zero to reach nine.
    EXPECT_EQ(w->gbBoleto->Cedente().CodigoCedente, u"012345678"_s);
    // Bank 104: seven characters set the 7-place code.
    w->NumeroBoletoTitulo = u"12345678901234567"_s;
    montar(*w, {{u"CODIGO_BANCO"_s, u"104"_s}, {u"CODIGO_CEDENTE"_s, u"'1234567'"_s}});
    EXPECT_TRUE(w->gbBoleto->Cedente().Cedente7posicoes);
    montar(*w, {{u"CODIGO_BANCO"_s, u"104"_s}, {u"CODIGO_CEDENTE"_s, u"'123456'"_s}});
    // The same title object had the flag set a moment ago, so this also shows that a shorter code
    // clears it.
    EXPECT_FALSE(w->gbBoleto->Cedente().Cedente7posicoes);
    // Bank 453: the contract from the company identification.
    w->NumeroBoletoTitulo = u"1234567"_s;
    // The identification is cut by position: after the four letters come 12 for the type, 3456789
    // for the number and 0 for the digit. The final 1 belongs to none of the three.
    montar(*w, {{u"CODIGO_BANCO"_s, u"453"_s}, {u"IDENTIFICACAO_EMPRESA_COBRANCA"_s, u"'ABCD12345678901'"_s},
                {u"CARTEIRA_IMPRESSAO"_s, u"NULL::varchar"_s}});
    const auto& conta = w->gbBoleto->Cedente().ContaBancaria();
    EXPECT_EQ(conta.TipoContrato, u"12"_s);
    EXPECT_EQ(conta.NumeroContrato, u"3456789"_s);
    EXPECT_EQ(conta.DigitoContrato, u"0"_s);
    EXPECT_EQ(w->gbBoleto->Carteira, u"CS-46"_s);
}

TEST_F(ConteudoBoletoTest, TheDailyInterestIsWorkedOutExactlyInCents)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    // METODO_C takes MORA_DIARIA as a percentage of VALOR: 1500.00 at 1.5 gives 22.50, or 2250
    // cents, and 0.10 at 1.5 gives 0.0015, which rounds to 0. The expected result is in whole
    // cents, so the comparison needs no tolerance.
    const struct {
        const char* metodo;
        const char* valor;
        const char* mora;
        qint64 centavos;
    } casos[] = {
        {"METODO_C", "223.00", "1.5", 335}, // 3,345: half a cent up (a double gives 3,34)
        {"METODO_C", "1500.00", "1.5", 2250},
        {"METODO_C", "0.10", "1.5", 0},
        {"METODO_C", "333.33", "0.0333", 11},
        {"METODO_C", "1000.10", "0.05", 50}, // 0,50005
        {"METODO_A", "223.00", "1.5", 150},  // other methods: the daily amount itself
    };
    for (const auto& caso : casos) {
        w->Calculo_Mora = QString::fromLatin1(caso.metodo);
        // The amounts reach the SELECT as written, so the database reads them as exact decimals
        // and no double is involved on the way in.
        montar(*w, {{u"VALOR"_s, QString::fromLatin1(caso.valor)}, {u"MORA_DIARIA"_s, QString::fromLatin1(caso.mora)}});
        EXPECT_EQ(w->gbBoleto->ValorMoraJuros, db::Decimal::fromUnits(caso.centavos, 2))
            << caso.metodo << " " << caso.valor << " " << caso.mora << ": " << w->gbBoleto->ValorMoraJuros.toString().toStdString();
    }
}

TEST_F(ConteudoBoletoTest, TheInstructionTextAndItsStoredLines)
{
    // With gerar_obs_padrao_variaveis at 0, a variable is replaced by its bare value: 1,50 and 5.
    // With 1, as in later tests, it becomes a whole sentence.
    exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 1, gerar_obs_padrao_variaveis = 0, "
         "observacao_boleto = 'Nao receber apos 30 dias. Juros de R$ <valor mora diaria> ao dia. "
         "<dias protesto> dias para protesto' WHERE sequencial_conta_corrente = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    const ConteudoBoleto c = montar(*w, {{u"DIAS_PROTESTO"_s, u"5"_s}});
    // The first entry is a line of two spaces and the text follows at index 1, which is why other
    // tests read value(1).
    EXPECT_EQ(w->gbBoleto->Instrucoes,
              (QStringList{u"  "_s, u"Nao receber apos 30 dias. Juros de R$ 1,50 ao dia. 5 dias para protesto"_s}));
    // The text is cut into sentences at the periods and filled up to eight lines. "5 dias para
    // protesto" has no closing period, so it is on the slip but not among the stored lines.
    EXPECT_EQ(c.linhas, (QStringList{u"Nao receber apos 30 dias."_s, u"Juros de R$ 1,50 ao dia."_s, {}, {}, {}, {}, {},
                                     {}}));
    // Records that the text used the protest variable.
    EXPECT_EQ(w->ObservacaoDiasProtesto, 1);
    EXPECT_TRUE(frame::ValidaLinhaDigitavel(QString(c.linhaDigitavel).remove(u'.').remove(u' ')))
        << c.linhaDigitavel.toStdString();
    EXPECT_EQ(c.localPagamento, u"PAGÁVEL EM QUALQUER BANCO"_s);
}

TEST_F(ConteudoBoletoTest, TheAbatementVariable)
{
    exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 1, gerar_obs_padrao_variaveis = 1, "
         "observacao_boleto = 'Atenção:<valor abatimento>.' WHERE sequencial_conta_corrente = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    montar(*w, {{u"DESCONTO_ABATIMENTO"_s, u"120.50"_s}}, 0);
    // The variable brings its own leading space, while the final period comes from the template.
    // The abatement is told in words, so the amount field on the title stays zero.
    EXPECT_EQ(w->gbBoleto->Instrucoes.value(1), u"Atenção: Conceder Abatimento de R$120,50 sobre o Valor do Título."_s);
    EXPECT_TRUE(w->gbBoleto->DescontoAbatimento.isZero());
    EXPECT_EQ(w->ObservacaoValorAbatimento, 1);
    montar(*w, {{u"DESCONTO_ABATIMENTO"_s, u"120.50"_s}}, 1);
    // With value option 1 the variable is replaced by nothing, and what remains is the template
    // around it, "Atenção:.".
    EXPECT_EQ(w->gbBoleto->Instrucoes.value(1), u"Atenção:."_s);
    EXPECT_TRUE(w->gbBoleto->DescontoAbatimento.isZero());
}

TEST_F(ConteudoBoletoTest, EachTitleStartsFromTheDesignValues)
{
    exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 1, "
         "observacao_boleto = 'Primeira frase. Segunda frase.' WHERE sequencial_conta_corrente = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    montar(*w, {{u"IMPRIME_SACADOR_AVALISTA"_s, u"1"_s}, {u"SACADOR_AVALISTA"_s, u"'AVALISTA UM'"_s},
                {u"SACADOR_AVALISTA_CNPJ"_s, u"'12.345.678/0001-90'"_s}});
    EXPECT_EQ(w->gbBoleto->SacadoAvalista().Nome, u"AVALISTA UM"_s);
    // The punctuation is stripped, leaving the fourteen digits.
    EXPECT_EQ(w->gbBoleto->SacadoAvalista().NumeroCPFCGC, u"12345678000190"_s);
    // The second title: no text, no guarantor of its own.
    exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 0 WHERE sequencial_conta_corrente = 341"_s);
    const ConteudoBoleto c = montar(*w, {{u"SEQUENCIAL_TITULO_RECEBER"_s, u"20002"_s}});
    // The title object is used again for the next slip, so a guarantor that was not cleared would
    // be printed on someone else's slip.
    EXPECT_TRUE(w->gbBoleto->SacadoAvalista().Nome.isEmpty());
    // The bank's own text (demo: "APÓS O VENCIMENTO COBRAR MULTA DE R$ <valor_multa>", no period): no stored line.
    EXPECT_EQ(w->gbBoleto->Instrucoes.value(1), u"APÓS O VENCIMENTO COBRAR MULTA DE R$ 30,00"_s);
    // Eight empty lines and not an empty list: the run's content keeps its fixed length even when
    // no sentence was found.
    EXPECT_EQ(c.linhas, QStringList(8, QString()));
}

// The laser print's set-up: the content rules with its differences, one table of cases.
TEST_F(ConteudoBoletoTest, TheLaserPrintsOwnRules)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    const QString protestoB = u"PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"_s;
    // A case gives the values that differ from montar's defaults, the invoicing method and a
    // check. The check receives the title as well as the returned content, because the rules show
    // up in both.
    struct Caso {
        const char* nome;
        QMap<QString, QString> valores;
        const char* metodo;
        std::function<void(finance::slips::TgbTitulo&, const ConteudoBoleto&)> confere;
    };
    const std::vector<Caso> casos{
        {"604 keeps the beneficiary's name", {{u"CODIGO_BANCO"_s, u"604"_s}}, "",
         [](finance::slips::TgbTitulo& t, const ConteudoBoleto&) { EXPECT_EQ(t.Cedente().Nome, u"TRANSPORTES DEMONSTRACAO LTDA"_s); }},
        {"707: nine-digit code and the company's agreement", {{u"CODIGO_BANCO"_s, u"707"_s}}, "",
         [](finance::slips::TgbTitulo& t, const ConteudoBoleto&) {
             // 53678 is padded with zeros to nine digits. The agreement comes from
             // CODIGO_EMPRESA_BANCO, 123456, and not from the row's CODIGO_CONVENIO_PAGAMENTO.
             EXPECT_EQ(t.Cedente().CodigoCedente, u"000053678"_s);
             EXPECT_EQ(t.Cedente().CodigoConvenio, u"123456"_s);
         }},
        {"104: no seven-digit code", {{u"CODIGO_BANCO"_s, u"104"_s}, {u"CODIGO_CEDENTE"_s, u"'1234567'"_s}}, "",
         [](finance::slips::TgbTitulo& t, const ConteudoBoleto&) { EXPECT_FALSE(t.Cedente().Cedente7posicoes); }},
        {"METODO_B local company above 300: no protest line", {{u"VALOR"_s, u"500"_s}}, "METODO_B",
         [&](finance::slips::TgbTitulo& t, const ConteudoBoleto&) {
             // The row has EMPRESA_LOCAL 1 and a value of 500, over the limit of 300. The last
             // line joins the client and representative code "2/" with the invoice number 5001.
             EXPECT_FALSE(t.Instrucoes.contains(protestoB));
             EXPECT_TRUE(t.Instrucoes.join(u'|').contains(u"C.N.P.J./CEDENTE - "_s));
             EXPECT_EQ(t.Instrucoes.last(), u"(2/) (NF: 5001)"_s);
         }},
        {"METODO_E bank 1: the three lines in order", {{u"CODIGO_BANCO"_s, u"1"_s}}, "METODO_E",
         [](finance::slips::TgbTitulo& t, const ConteudoBoleto&) {
             // The method decides the document kind here, although the row says DM.
             EXPECT_EQ(t.EspecieDocumento, finance::slips::edFatura);
             // 2,00% is the row's MULTA. The 03 days come with the method, as DIAS_PROTESTO is 0
             // in this row.
             const QStringList esperado{u"Apos o vencimento cobrar 2,00%"_s,
                                        u"Sujeito a protesto apos 03 dias do vencimento"_s,
                                        u"***Ordem de pagamento nao quita o boleto***"_s};
             EXPECT_EQ(t.Instrucoes.mid(t.Instrucoes.size() - 3), esperado);
         }},
        {"741 prints as 237 with wallet 19", {{u"CODIGO_BANCO"_s, u"741"_s}}, "",
         [](finance::slips::TgbTitulo& t, const ConteudoBoleto&) {
             EXPECT_EQ(t.Cedente().ContaBancaria().Banco().Codigo(), u"237"_s);
             // The laser print uses wallet 19 even with CARTEIRA_IMPRESSAO at 175; the run's test
             // above got there with that column empty.
             EXPECT_EQ(t.Carteira, u"19"_s);
         }},
        {"107 prints as 237", {{u"CODIGO_BANCO"_s, u"107"_s}}, "",
         [](finance::slips::TgbTitulo& t, const ConteudoBoleto&) { EXPECT_EQ(t.Cedente().ContaBancaria().Banco().Codigo(), u"237"_s); }},
        {"no typed line or stored lines", {}, "",
         [](finance::slips::TgbTitulo&, const ConteudoBoleto& c) {
             // The laser print hands its content back untouched: no typed line, and a list with no
             // entries instead of the run's eight.
             EXPECT_TRUE(c.linhaDigitavel.isEmpty());
             EXPECT_TRUE(c.linhas.isEmpty());
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        w->Metodo_Faturamento = QString::fromLatin1(c.metodo);
        // A marker value: the laser set-up must leave this field alone, and the check after the
        // call would notice any write to it.
        w->V_PostoAgencia = u"ANTES"_s;
        const ConteudoBoleto conteudo = montar(*w, c.valores, 0, true);
        c.confere(*w->gbBoleto, conteudo);
        EXPECT_EQ(w->V_PostoAgencia, u"ANTES"_s);
    }
    // The run's own rules for the same rows: 604's name and the stored lines.
    w->Metodo_Faturamento.clear();
    const ConteudoBoleto doRun = montar(*w, {{u"CODIGO_BANCO"_s, u"604"_s}});
    // Same row, other rules: the run prints NOME_BENEFICIARIO for bank 604, where the laser print
    // kept NOME_CEDENTE.
    EXPECT_EQ(w->gbBoleto->Cedente().Nome, u"BENEFICIARIO"_s);
    EXPECT_EQ(doRun.linhas.size(), 8);
}

// Two laser slips: the first's text with "<dias protesto>", the second without text under "METODO_E" still gets
// its protest line (nothing of the first carries over).
TEST_F(ConteudoBoletoTest, TheSecondLaserSlipGetsItsOwnProtestLine)
{
    exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 1, gerar_obs_padrao_variaveis = 1, "
         "observacao_boleto = 'Pagar até o vencimento. <dias protesto>.' WHERE sequencial_conta_corrente = 341"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->Metodo_Faturamento = u"METODO_E"_s;
    montar(*w, {{u"DIAS_PROTESTO"_s, u"5"_s}}, 0, true);
    // Here the variable settings are at 1, so "<dias protesto>" turns into a full sentence with
    // the 5 days of this row.
    EXPECT_TRUE(w->gbBoleto->Instrucoes.join(u'|').contains(u"Sujeito a Protesto após 5 dias do Vencimento"_s));
    exec(u"UPDATE talmo_fin.conta_corrente SET utiliza_observacao_boleto = 0 WHERE sequencial_conta_corrente = 341"_s);
    // Switching off the account's text is not enough, because the bank's own text would take its
    // place. Both must be gone for the slip to have no text.
    exec(u"UPDATE talmo_fin.banco SET observacao_boleto = NULL WHERE codigo_banco = 341"_s);
    montar(*w, {{u"SEQUENCIAL_TITULO_RECEBER"_s, u"20002"_s}}, 0, true);
    // TearDown doesn't restore the bank's text, so it is put back before the checks.
    exec(u"UPDATE talmo_fin.banco SET observacao_boleto = 'APÓS O VENCIMENTO COBRAR MULTA DE R$ <valor_multa>' "
         "WHERE codigo_banco = 341"_s);
    // The line that METODO_E adds. It would be missing if the first slip's use of the protest
    // variable were still remembered.
    EXPECT_TRUE(w->gbBoleto->Instrucoes.contains(u"Sujeito a protesto apos 03 dias do vencimento"_s))
        << w->gbBoleto->Instrucoes.join(u" / ").toStdString();
    EXPECT_FALSE(w->gbBoleto->Instrucoes.join(u'|').contains(u"5 dias"_s));
}

// A title typed by hand and still pending is held back only where its company's parameters ask typed titles to
// be approved; any other state but approved is always held back.
TEST_F(GeracaoBoletoTest, ATypedPendingTitleNeedsApprovalOnlyWhereTheParametersAskForIt)
{
    const QString recusa = u"Atenção! O título %1 ainda não foi aprovado (situação de aprovação \"%2\"): envie-o para "
                           "aprovação e gere o boleto depois de aprovado."_s;
    // 29021 and 29022 differ only in the company parameter, so that pair isolates the rule. 29023
    // and 29024 keep the parameter off and change the state, and 29025 is pending but not typed by
    // hand. feito tells whether a slip is expected.
    struct Caso {
        int chave;
        const char *situacao, *origem;
        int manual, exigeAprovacao;
        bool feito;
    } casos[] = {
        {29021, "P", "D", 1, 0, true},
        {29022, "P", "D", 1, 1, false},
        {29023, "N", "D", 1, 0, false},
        {29024, "R", "D", 1, 0, false},
        {29025, "P", "P", 0, 0, false}, // a forecast is not a typed title
    };
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->Imprimir = 0;
    // Makes a refusal arrive as an exception carrying its text, so no dialog answers are needed in
    // the loop.
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    // TearDown doesn't reset this parameter. The guard does so when the test body ends, even if it
    // ends early.
    const auto exigencia = qScopeGuard(
        [this] { exec(u"UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = 0 WHERE codigo_empresa = 1"_s); });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        // One SQL text sets the parameter and adds the title. %2 appears twice, and a single arg()
        // fills both the key and the title number.
        exec(u"UPDATE talmo_fin.parametros SET obrig_aprov_receber_manuais = %1 WHERE codigo_empresa = 1;"
             "INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
             "codigo_empresa_local, data_emissao, data_vencimento, data_vencimento_original, valor, numero_titulo, "
             "id_especie_cobranca, codigo_banco, origem, manual, situacao_aprovacao) VALUES (%2, 2, 1, 1, "
             "current_date, current_date + 5, current_date + 5, 99.90, '%2', 341, 341, '%3', %4, '%5')"_s
                 .arg(c.exigeAprovacao)
                 .arg(c.chave)
                 .arg(QLatin1String(c.origem))
                 .arg(c.manual)
                 .arg(QLatin1String(c.situacao)));
        lista(10, {double(c.chave)});
        if (c.feito) {
            EXPECT_TRUE(w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false));
        } else {
            try {
                w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
                ADD_FAILURE() << "no refusal";
            } catch (const std::exception& e) {
                // Both placeholders are filled in one call, giving for 29023 a message that names
                // that title and state "N".
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          recusa.arg(QString::number(c.chave), QLatin1String(c.situacao)));
            }
        }
        // A refusal must leave no slip behind, so the count is checked in both outcomes.
        EXPECT_EQ(slips(c.chave), c.feito ? 1 : 0);
    }
}
