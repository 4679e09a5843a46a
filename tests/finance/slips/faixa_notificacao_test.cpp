// The own-number range warning and the slip's e-mail notification, on the demo database.
#include "edoc/api/document_manager_factory.h"
#include "edoc/control/tf_edoc_base.h"
#include "finance/slips/faixa_nosso_numero.h"
#include "finance/slips/tf_mensagem_nosso_numero.h"
#include "frame/routines/database_routines.h"
#include "platform/sys/machine.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/rich_log.h"
#include "tests/finance/slips/impressao_boleto_fixture.h"
#include "tests/support/test_database.h"
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using finance::slips::TF_eDocImpressaoBoleto;
using finance::slips::TF_MensagemNossoNumero;
using finance::slips::VerificarFaixaNossoNumero;

namespace {

// Adds to the slip-printing fixture a recorder for the range warning and a cleanup of the rows
// these tests change, so that each test meets the same demo data.
class FaixaNotificacaoTest : public ImpressaoBoletoTest {
protected:
    void TearDown() override
    {
        // The tests write straight to the demo rows, so the values are put back by hand, and a
        // change to the demo data in these columns has to be repeated here. Titles 29000 to 29999
        // are deleted, so a test that inserts a title should take its number from that range. All
        // this comes before the base class's TearDown, while what that class set up is still in
        // place.
        exec(u"DELETE FROM talmo.notificacao; "
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = 90, nosso_numero_fim = 100, "
             "quantidade_resta_msg = 10, flag_mensagem = 1 WHERE sequencial_conta_corrente = 237; "
             "UPDATE talmo_fin.banco SET tipo_numeracao_boleto = 'C' WHERE codigo_banco = 237; "
             "UPDATE talmo_fin.parametros SET enviar_email_boleto = 1 WHERE codigo_empresa = 1; "
             "UPDATE talmo.processo_notificacao SET remetente_default = 'cobranca@transportesdemo.com.br' "
             "WHERE id_processo_notificacao = 1; "
             "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 29000 AND 29999;"_s);
        ImpressaoBoletoTest::TearDown();
    }
    // The messages the warning shows from now on (the window's text), each answered by "&Ok".
    void registrarAvisos()
    {
        // Registered with "on" so that it answers every warning of the test, not just the first.
        // The text is read before the click that closes the window.
        session->modal.on(u"TF_MensagemNossoNumero"_s, [this](ui::Form& f) {
            auto& w = static_cast<TF_MensagemNossoNumero&>(f);
            mostradas_ << w.lblMensagem->caption();
            w.B_SairClick();
        });
    }
    QStringList mostradas_;
};

// Must match the number, digit and description of account 237 in the demo data character for
// character, as whole lines are compared with it.
const QString kConta237 = u"0012345-6 (COBRANCA BRADESCO)"_s;

} // namespace

TEST_F(FaixaNotificacaoTest, TheRangeWarningTable)
{
    // The window shows the next number, ultimo + 1. With last number 99 of 100 the range is
    // announced as ended but the result is false, because 100 can still be used; only at 101 is it
    // true. These two warnings come even with aviso 0. The early warning needs aviso 1 and no more
    // than resta numbers left: 100 - 90 = 10 warns with resta 10 but not with 9. Type "C" names
    // the account in the text, type "B" does not, and a NULL limit gives no warning at all.
    struct Caso {
        const char* tipo;
        const char* ultimo;
        const char* fim;
        int resta, aviso;
        QString primeira; // empty: no window
        QString atual;
        bool esgotada;
    } casos[] = {
        {"C", "99", "100", 0, 0, u"A faixa de nosso-número da conta corrente "_s + kConta237 + u" acabou!"_s,
         u" Atual  -> 100"_s, false},
        {"C", "100", "100", 0, 0, u"A faixa de nosso-número da conta corrente "_s + kConta237 + u" acabou!"_s,
         u" Atual  -> 101"_s, true},
        {"C", "90", "100", 10, 1,
         u"A faixa de nosso-número atual da conta corrente "_s + kConta237 + u" está acabando!!"_s,
         u" Atual  -> 91"_s, false},
        {"C", "90", "100", 10, 0, {}, {}, false},
        {"C", "90", "100", 9, 1, {}, {}, false},
        {"B", "100", "100", 0, 0, u"A faixa de nosso-número acabou!"_s, u" Atual  -> 101"_s, true},
        {"B", "95", "100", 10, 1, u"A faixa de nosso-número atual está acabando!!"_s, u" Atual  -> 96"_s, false},
        {"C", "99", "NULL", 10, 1, {}, {}, false},
    };
    registrarAvisos();
    for (const Caso& c : casos) {
        const QString numero = QString::fromLatin1(c.ultimo);
        // The bank and the account get the same last number, so a case need not say which counter
        // its type uses. The first arg call fills %1 to %3 in one go, with %2 in both places, and
        // the chained ones fill %4 and %5. The limit is inserted without quotes so that "NULL"
        // becomes a real SQL null.
        exec(u"UPDATE talmo_fin.banco SET tipo_numeracao_boleto = '%1', numero_boleto = %2 WHERE codigo_banco = 237;"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = %2, nosso_numero_fim = %3, quantidade_resta_msg = "
             "%4, flag_mensagem = %5 WHERE sequencial_conta_corrente = 237"_s.arg(QString::fromLatin1(c.tipo), numero,
                                                                                 QString::fromLatin1(c.fim))
                 .arg(c.resta)
                 .arg(c.aviso));
        // Emptied for each case, or the texts of earlier cases would count towards the size
        // checked below.
        mostradas_.clear();
        const bool esgotada = VerificarFaixaNossoNumero(237, 237);
        const QStringList mostradas = mostradas_;
        const std::string caso = std::string(c.tipo) + "/" + c.ultimo + "/" + c.fim;
        EXPECT_EQ(esgotada, c.esgotada) << caso;
        // With no window there is no text to take apart, so the case ends once the list is seen to
        // be empty.
        if (c.primeira.isEmpty()) {
            EXPECT_TRUE(mostradas.isEmpty()) << caso;
            continue;
        }
        // ASSERT here and at the line count, since the code that follows indexes into both lists.
        ASSERT_EQ(mostradas.size(), 1) << caso;
        const QStringList linhas = mostradas[0].split(u'\n');
        ASSERT_EQ(linhas.size(), 6) << caso;
        EXPECT_EQ(linhas[0], c.primeira) << caso;
        EXPECT_EQ(linhas[1], u"Nosso-Número: "_s);
        EXPECT_EQ(linhas[2], c.atual) << caso;
        // Fixed at 100, because the one case with another limit is the NULL one, which shows no
        // window.
        EXPECT_EQ(linhas[3], u" Limite -> 100"_s);
        EXPECT_EQ(linhas[4], QString());
        EXPECT_EQ(linhas[5], u"Entre em contato com o Banco BANCO BRADESCO S.A., para obter uma nova faixa."_s);
    }
}

TEST_F(FaixaNotificacaoTest, NoAccountNoWarning)
{
    // An account of another bank and one that does not exist: no row, no window, false.
    EXPECT_FALSE(VerificarFaixaNossoNumero(237, 341));
    EXPECT_FALSE(VerificarFaixaNossoNumero(237, 999999));
    // Null keys must also pass quietly, with no window and no exception.
    EXPECT_FALSE(VerificarFaixaNossoNumero(QVariant(), QVariant()));
}

TEST_F(FaixaNotificacaoTest, TheWarningWindow)
{
    // One number is left before the limit of 100, which opens the window whatever the account's
    // flag says.
    exec(u"UPDATE talmo_fin.conta_corrente SET numero_boleto = 99 WHERE sequencial_conta_corrente = 237"_s);
    // Copied out of the window while it is open, and compared after the call. Had no window
    // appeared, these would still be empty and the comparisons would fail.
    QString caption;
    QStringList observacoes;
    QColor cor;
    session->modal.once<TF_MensagemNossoNumero>([&](TF_MensagemNossoNumero& w) {
        caption = w.caption();
        observacoes = {w.lblObservacao1->caption(), w.lblObservacao2->caption(), w.lblObservacao3->caption()};
        cor = w.lblMensagem->fontColor();
        EXPECT_EQ(w.B_Sair->caption(), u"&Ok"_s);
        EXPECT_EQ(w.SeqNumeroConta.toInt(), 237);
        // The picture has to be taken before the click below closes the window.
        ASSERT_TRUE(w.grab().save(saidaDeTeste(u"mensagem_nosso_numero.png"_s)));
        w.B_SairClick();
    });
    VerificarFaixaNossoNumero(237, 237);
    EXPECT_EQ(caption, u"Limite da Faixa de Nosso Número atingido ..."_s);
    EXPECT_EQ(observacoes,
              (QStringList{u"Observação: Caso não deseje visualizar esta mensagem até que se atualize"_s,
                           u"a Faixa de números válidos, acesse o cadastro de Contas Correntes"_s,
                           u"e desmarque a opção de \"Exibir aviso de término da faixa\"."_s}));
    EXPECT_EQ(cor, QColor(Qt::red));
}

TEST_F(FaixaNotificacaoTest, TheSlipsNotificationIsQueuedWithTheStoredSlip)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    ASSERT_TRUE(w->GerarNotificacaoEnvioBoleto(20001, true));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"1"_s);
    // One joined text checks four columns at once. A null in any of them would make the whole
    // result null, so it also shows that all four are filled.
    EXPECT_EQ(value(u"SELECT remetente || '|' || tabela || '|' || chave || '|' || tipo FROM talmo.notificacao"_s),
              u"cobranca@transportesdemo.com.br|TALMO_FIN.TITULO_RECEBER|20001|E"_s);
    // Both financial addresses, in the database's order, the purchases one left out.
    QStringList para = value(u"SELECT destinatario FROM talmo.notificacao"_s).split(u';');
    // The order of the addresses is the database's own affair, so both sides are compared sorted.
    para.sort();
    EXPECT_EQ(para, (QStringList{u"contasapagar@boacarne.com.br"_s, u"financeiro@boacarne.com.br"_s}));
    EXPECT_EQ(value(u"SELECT assunto FROM talmo.notificacao"_s), u"Boleto da nota 5001 - FRIGORIFICO BOA CARNE S/A"_s);
    const QString mensagem = value(u"SELECT mensagem FROM talmo.notificacao"_s);
    EXPECT_TRUE(mensagem.contains(u"Títulos em atraso:  \n"_s)) << mensagem.toStdString();
    // The due date is counted from the server's date, not this machine's, because the two can
    // differ around midnight or between time zones.
    EXPECT_TRUE(mensagem.contains(u"vencimento "_s + tests::serverToday().addDays(30).toString(u"dd/MM/yyyy"_s)))
        << mensagem.toStdString();
    // The newest stored slip is attached as it is stored, and no copy of it stays behind.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao_anexo a JOIN talmo_fin.titulo_receber_boleto b "
                    "ON b.boleto_impresso = a.anexo AND b.nome_arquivo = a.nome_arquivo "
                    "WHERE b.id_titulo_receber_boleto = 20002"_s),
              u"1"_s);
    // The message must name the same file that is attached, the one stored under 20002.
    EXPECT_TRUE(mensagem.contains(value(u"SELECT nome_arquivo FROM talmo_fin.titulo_receber_boleto "
                                        "WHERE id_titulo_receber_boleto = 20002"_s)));
    // Looks for any PDF in the user's temporary folder, so one left there by something else would
    // fail this check too.
    EXPECT_TRUE(QDir(sys::Machine::userTempFolder()).entryList({u"*.pdf"_s}, QDir::Files).isEmpty());
}

// True means that nothing went wrong, not that something was queued: neither the false argument
// nor the switched-off company parameter leaves a notification. The single count at the end covers
// both calls.
TEST_F(FaixaNotificacaoTest, NothingDueIsTrue)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_TRUE(w->GerarNotificacaoEnvioBoleto(20001, false));
    exec(u"UPDATE talmo_fin.parametros SET enviar_email_boleto = 0 WHERE codigo_empresa = 1"_s);
    EXPECT_TRUE(w->GerarNotificacaoEnvioBoleto(20001, true));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"0"_s);
}

TEST_F(FaixaNotificacaoTest, AMissingRecipientIsLoggedOncePerSlipWindow)
{
    // A second title that ends without a recipient, beside 20003, so that one slip window can meet
    // the problem twice.
    exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, valor, "
         "numero_titulo, id_especie_cobranca, codigo_banco) VALUES (29001, 3, 1, 10, '29001', 104, 104)"_s);
    QStringList linhas;
    QList<bool> resultados;
    // List 15 is cleared first, so that the document put in is the only one in it.
    frame::LimpaClausulaIn(15);
    frame::InsereClausulaIn(15, value(u"SELECT min(id_cte) FROM talmo_fis.cte WHERE codigo_empresa = 1 AND fechado = 1"_s).toDouble());
    // The handler runs while the manager is open, since the slip window writes its complaint into
    // the manager's progress log. That is why the slip windows are created in here and not before
    // the manager is called.
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& gerenciador = dynamic_cast<edoc::TF_eDoc_Base&>(f);
        // What the log already holds is counted, so that only lines added from here on are looked
        // at.
        const int antes = gerenciador.RichProgresso_->lines().size();
        {
            // The braces decide the result: the first slip window fails for two titles but logs
            // one line, and it is gone before the second one is made. The new window logs again,
            // so three failures leave two lines.
            auto w = janela<TF_eDocImpressaoBoleto>();
            resultados << w->GerarNotificacaoEnvioBoleto(20003, true) << w->GerarNotificacaoEnvioBoleto(29001, true);
        }
        {
            auto w = janela<TF_eDocImpressaoBoleto>();
            resultados << w->GerarNotificacaoEnvioBoleto(29001, true);
        }
        // the manager's own lines (its service status, asked once it shows) are not the slip window's
        for (const QString& l : gerenciador.RichProgresso_->lines().mid(antes))
            if (!l.startsWith(u"Consultando Status"_s) && !l.contains(u"Status do Servi"_s))
                linhas << l;
        gerenciador.B_SairClick();
    });
    // Opens the manager and with it runs the handler above; the results are compared once this
    // returns.
    edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
    EXPECT_EQ(resultados, (QList<bool>{false, false, false}));
    // The double blank after "NFe" and the blank at the end belong to the text: number and series
    // are empty for these titles.
    const QString esperada =
        u"É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe  série "_s;
    EXPECT_EQ(linhas, (QStringList{esperada, esperada}));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"0"_s);
}

TEST_F(FaixaNotificacaoTest, ABlankSenderRefusesTheNotification)
{
    // Blanks instead of NULL, to show that a sender made of spaces counts as missing.
    exec(u"UPDATE talmo.processo_notificacao SET remetente_default = '  ' WHERE id_processo_notificacao = 1"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    // No manager: false, nothing queued, nothing shown.
    EXPECT_FALSE(w->GerarNotificacaoEnvioBoleto(20001, true));
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"0"_s);
}

// The same failure is reported in two ways. By default it is a dialog and a false result; with
// ImpressaoBoletoPelaTelaTituloReceber set, the same text arrives as an exception and the caller
// has to show it.
TEST_F(FaixaNotificacaoTest, AMissingCustomer)
{
    exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, valor, "
         "numero_titulo) VALUES (29002, 999999, 1, 10, '29002')"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    // The answer is queued before the call, because the dialog opens inside it.
    session->dialogs.answer(ui::mrOk, u"ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."_s);
    EXPECT_FALSE(w->GerarNotificacaoEnvioBoleto(29002, true));
    // Counted before the second call, so exactly one dialog belongs to the first.
    EXPECT_EQ(session->dialogs.messages().size(), 1);
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
        w->GerarNotificacaoEnvioBoleto(29002, true);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        // The text has accents and what() returns plain bytes, so it is decoded as UTF-8 before
        // comparing.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  u"ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."_s);
    }
}
