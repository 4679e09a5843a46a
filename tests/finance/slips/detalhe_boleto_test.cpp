// "Impressão Boleto" on the demo database: the bar and its choices, the input checks and the base-date rule,
// the engine road (generated once, then the stored slip), the web-service road against the fake, and the
// register's batch.
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "tests/finance/slips/plugboleto/plugboleto_fixture.h"
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace Qt::StringLiterals;
using finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto;

namespace {

// Drives the dialog against the shared demo database. Titles made by the tests take keys from
// 29100 to 29199, the range TearDown deletes, so a new test has to stay within it.
class DetalheBoletoTest : public PlugBoletoTest {
protected:
    void SetUp() override
    {
        PlugBoletoTest::SetUp();
        registro = gravarComandosDaAreaDeTrabalho();
        // Emptied so that the e-mail tests can expect exact counts, 1 after the first press and 2
        // after the second.
        exec(u"DELETE FROM talmo.notificacao"_s);
    }
    void TearDown() override
    {
        // The dialog goes first, while the title it shows and the base fixture still exist.
        dialogo.reset();
        // Rows that name a title are deleted before the titles themselves. Of the stored slips
        // only the demo's two remain, so every test starts with none for title 20002. The
        // account's counter returns to 12345678, on which the expected own numbers depend.
        exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto NOT IN (20001, 20002);"
             "DELETE FROM talmo_fin.historico_plugboleto WHERE sequencial_titulo_receber BETWEEN 29100 AND 29199;"
             "DELETE FROM talmo_fin.titulo_receb_inconsistencia WHERE sequencial_titulo_receber BETWEEN 29100 AND 29199 "
             "  OR sequencial_titulo_receber = 20002;"
             "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 29100 AND 29199;"
             "UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, linha_digitavel_boleto = NULL "
             "WHERE sequencial_titulo_receber = 20002;"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = 12345678 WHERE sequencial_conta_corrente = 341;"
             "UPDATE talmo_fin.especie_cobranca SET id_convenio_plugboleto = NULL WHERE id_especie_cobranca = 341;"
             "UPDATE talmo_fin.parametros SET enviar_email_boleto = 1 WHERE codigo_empresa = 1;"
             "DELETE FROM talmo.notificacao;"_s);
        PlugBoletoTest::TearDown();
    }

    // A title of the demo customer on the Itaú account, due in dias days (negative: overdue).
    void titulo(int chave, int dias, const QString& nossoNumero = {}, int banco = 341)
    {
        // Issued 40 days ago, so an overdue title still falls due after its issue. A null own
        // number becomes SQL NULL, while an empty text would be stored as empty. The chained arg
        // calls fill the lowest marker left, so no value may itself contain a percent sign with a
        // digit.
        exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
             "data_emissao, data_vencimento, data_vencimento_original, valor, numero_titulo, id_especie_cobranca, "
             "codigo_banco, sequencial_conta_corrente, sequencial_especie_titulo, situacao_aprovacao, numero_titulo_banco, "
             "multa, mora_diaria, origem, codigo_indice) VALUES (%1, 2, 1, current_date - 40, current_date + %2, "
             "current_date + %2, 250.00, 'T-%1', 341, %4, 341, 1, 'A', %3, 2, 0.5, 'M', 1)"_s
                 .arg(chave)
                 .arg(dias)
                 .arg(nossoNumero.isNull() ? u"NULL"_s : u"'"_s + nossoNumero + u"'"_s)
                 .arg(banco));
    }
    TF_Titulo_Receber_Novo_Detalhe_Boleto& abrir(double chave, bool mostrar = true)
    {
        // Replaces and destroys the dialog before, so a reference from an earlier call must not be
        // used after this one.
        dialogo.reset(ui::createForm<TF_Titulo_Receber_Novo_Detalhe_Boleto>());
        dialogo->setSequencialTitulo(chave);
        // Without showing, a caller can set properties that must be in place before the window
        // opens. When shown, the pending events are handled at once, so that positions on the bar
        // can be compared.
        if (mostrar) {
            dialogo->show();
            QApplication::processEvents();
        }
        return *dialogo;
    }
    int slips(double chave)
    {
        return value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1"_s.arg(chave))
            .toInt();
    }
    QStringList comandos()
    {
        // One line for each command handed to the desktop, oldest first, beginning with open or
        // print. While nothing has been recorded the file may be absent, and the list is empty.
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Counts since the requests were last cleared, so a test that loops over titles has to clear
    // them in each round.
    int chamadas(const char* metodo, const char* caminho) { return fake->count(QLatin1String(metodo), QLatin1String(caminho)); }
    // The server's date and not this machine's, because titulo counts its due dates from the
    // server's current_date.
    static QDate hoje() { return frame::DataHoraServidor().date(); }

    ui::FormPtr<TF_Titulo_Receber_Novo_Detalhe_Boleto> dialogo;
    QString registro;
};

} // namespace

TEST_F(DetalheBoletoTest, TheBarFollowsTheCompanysEmailSetting)
{
    // Title 29106 belongs to company 2, which has no financial parameters.
    titulo(29106, 10);
    // titulo always writes company 1, so the company is changed afterwards.
    exec(u"UPDATE talmo_fin.titulo_receber SET codigo_empresa = 2 WHERE sequencial_titulo_receber = 29106"_s);
    struct Caso {
        int envia;
        double chave;
        bool mostra;
    } casos[] = {{1, 20002, true}, {0, 20002, false}, {1, 29106, false}};
    // The last case has company 1's setting at 1 and still expects no button, which shows that the
    // title's company decides and that missing parameters count as no.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.envia);
        SCOPED_TRACE(c.chave);
        exec(u"UPDATE talmo_fin.parametros SET enviar_email_boleto = %1 WHERE codigo_empresa = 1"_s.arg(c.envia));
        auto& w = abrir(c.chave);
        EXPECT_EQ(w.caption(), u"Impressão Boleto"_s);
        EXPECT_EQ(w.B_Envia->visible(), c.mostra);
        EXPECT_EQ(w.B_Envia->enabled(), c.mostra);
        EXPECT_FALSE(w.B_Exportar->visible());
        EXPECT_LT(w.B_Visualiza->x(), w.B_Imprime->x());
        // The divider is compared with the last button shown before it. A hidden e-mail button is
        // left out, as its position says nothing about the order seen.
        const ui::Control* antesDoDivisor = c.mostra ? static_cast<ui::Control*>(w.B_Envia) : w.B_Imprime;
        if (c.mostra)
            EXPECT_LT(w.B_Imprime->x(), w.B_Envia->x());
        EXPECT_LT(antesDoDivisor->x(), w.ToolButton1->x());
        EXPECT_LT(w.ToolButton1->x(), w.B_Sair->x());
        EXPECT_EQ(w.edtDataBase->date(), hoje());
        EXPECT_EQ(w.rdgValorDocumento->itemIndex(), 0);
        EXPECT_EQ(w.rdgValorDocumento->items(),
                  (QStringList{u"Valor Original"_s, u"Valor Em Aberto"_s, u"Valor Atualizado"_s}));
    }
}

TEST_F(DetalheBoletoTest, TheInputIsCheckedBeforeAnythingIsMade)
{
    const QString curta = u"ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique."_s;
    const QString semData = u"ATENÇÃO: É necessário informar a Data Base. Por favor verifique."_s;
    // Each press breaks one rule: the first has a long enough justification and no date, the
    // second a date and nine characters. The answers are queued before the presses because the
    // dialogs wait for them.
    auto& w = abrir(20002);
    w.edtDataBase->setDate(QDate());
    w.mmJustificativa->setText(u"Nova via do boleto"_s);
    session->dialogs.answer(ui::mrOk, semData);
    EXPECT_THROW(w.B_VisualizaClick(w.B_Visualiza), ui::Abort);
    w.edtDataBase->setDate(hoje());
    w.mmJustificativa->setText(u"123456789"_s);
    session->dialogs.answer(ui::mrOk, curta);
    EXPECT_THROW(w.B_VisualizaClick(w.B_Visualiza), ui::Abort);
    EXPECT_EQ(slips(20002), 0);
    // The choice of value stays open while nothing has been made, so the user can correct the
    // entry. Once the slip exists it is locked, as checked below.
    EXPECT_TRUE(w.rdgValorDocumento->enabled());

    // Ten characters: made.
    w.mmJustificativa->setText(u"1234567890"_s);
    w.B_VisualizaClick(w.B_Visualiza);
    EXPECT_EQ(slips(20002), 1);
    EXPECT_FALSE(w.rdgValorDocumento->enabled());
    // Exactly the two refusals were shown, so the accepted press gave no message of its own.
    EXPECT_EQ(session->dialogs.messages(), (QStringList{semData, curta}));
}

TEST_F(DetalheBoletoTest, AFixedValueNeedsNoJustificationButTheEmailDoes)
{
    auto& w = abrir(20002);
    // Fixing the value clears the date and locks both date and choice. Passing false later gives
    // them back with today's date, even though a slip has been made in between.
    w.habilitaOpcaoValorDocumento(true);
    EXPECT_TRUE(w.edtDataBase->readOnly());
    EXPECT_FALSE(w.edtDataBase->tabStop());
    EXPECT_FALSE(w.rdgValorDocumento->enabled());
    EXPECT_TRUE(w.edtDataBase->isEmpty());

    const QString curta = u"ATENÇÃO: Ajustificativa deverá conter ao menos dez (10) caracteres. Por favor verifique."_s;
    // Read-only holds for typing, not for code, so the date can still be set here. That leaves the
    // missing justification as the only reason for the refusal.
    w.edtDataBase->setDate(hoje());
    // The e-mail button has a message of its own, worded differently from that of preview, so the
    // text cannot be shared with the test above.
    session->dialogs.answer(ui::mrOk, curta);
    EXPECT_THROW(w.B_EnviaClick(), ui::Abort);
    EXPECT_EQ(slips(20002), 0);

    // The justification is still empty: with a fixed value the preview accepts that, and only the
    // e-mail insisted on it.
    w.B_VisualizaClick(w.B_Visualiza);
    EXPECT_EQ(slips(20002), 1);
    EXPECT_TRUE(w.getNovoBoletoGerado());

    w.habilitaOpcaoValorDocumento(false);
    EXPECT_FALSE(w.edtDataBase->readOnly());
    EXPECT_TRUE(w.edtDataBase->tabStop());
    EXPECT_EQ(w.edtDataBase->date(), hoje());
    EXPECT_TRUE(w.rdgValorDocumento->enabled());
}

TEST_F(DetalheBoletoTest, TheUpdatedValueReadsTheTitlesOwnDueDate)
{
    // The proposed date is the later of today and the due date: overdue by 10 days gives today,
    // due in 20 days gives the due date.
    titulo(29101, -10);
    titulo(29102, 20);
    struct Caso {
        int chave;
        QDate proposta;
        QString recusa;
    } casos[] = {
        {29101, hoje(), u"A Data Base não pode ser menor que a data corrente!"_s},
        {29102, hoje().addDays(20), u"A Data Base não pode ser menor que a data de vencimento!"_s},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        auto& w = abrir(c.chave);
        w.mmJustificativa->setText(u"Valor atualizado pedido"_s);
        // Choosing the updated value puts the proposal into the date field, so the date may only
        // be changed after this line.
        w.rdgValorDocumento->setItemIndex(2);
        EXPECT_EQ(w.edtDataBase->date(), c.proposta);
        // One day before the proposal is the nearest date that is refused. The message names the
        // bound that was missed, today for the overdue title and the due date for the other.
        w.edtDataBase->setDate(c.proposta.addDays(-1));
        session->dialogs.answer(ui::mrOk, c.recusa);
        EXPECT_THROW(w.B_VisualizaClick(w.B_Visualiza), ui::Abort);
        EXPECT_EQ(slips(c.chave), 0);
        // The option chosen again on the proposal: accepted.
        w.edtDataBase->setDate(c.proposta);
        w.B_VisualizaClick(w.B_Visualiza);
        EXPECT_EQ(slips(c.chave), 1);
    }
}

TEST_F(DetalheBoletoTest, TheEngineMakesTheSlipOnceThenOpensTheStoredOne)
{
    auto& w = abrir(20002);
    w.mmJustificativa->setText(u"Primeira via do boleto"_s);
    w.B_VisualizaClick(w.B_Visualiza);
    EXPECT_TRUE(w.getNovoBoletoGerado());
    EXPECT_EQ(slips(20002), 1);
    ASSERT_EQ(comandos().size(), 1);
    // A slip just generated is opened as the merged file, whose name may carry a number. The
    // stored slip opened by the second press need only end in .pdf.
    EXPECT_TRUE(comandos()[0].startsWith(u"open "_s) && comandos()[0].contains(QRegularExpression(u"/Merge(-\\d+)?\\.pdf$"_s)));
    EXPECT_EQ(value(u"SELECT justificativa || '|' || origem FROM talmo_fin.titulo_receber_boleto "
                    "WHERE sequencial_titulo_receber = 20002"_s),
              u"Primeira via do boleto|M"_s);

    // The second press: the stored slip, nothing new.
    w.B_VisualizaClick(w.B_Visualiza);
    EXPECT_EQ(slips(20002), 1);
    ASSERT_EQ(comandos().size(), 2);
    EXPECT_TRUE(comandos()[1].startsWith(u"open "_s) && comandos()[1].endsWith(u".pdf"_s));
    // The stored slip's print asks for the printer and confirms.
    session->dialogs.answerPrinter(QString()).answer(ui::mrOk, u"Boleto enviado para a impressora padrão."_s);
    w.B_ImprimeClick(w.B_Imprime);
    EXPECT_EQ(slips(20002), 1);
    ASSERT_EQ(comandos().size(), 3);
    EXPECT_TRUE(comandos()[2].startsWith(u"print "_s));

    // A new dialog prints: generated again and the merged file printed.
    auto& outro = abrir(20002);
    // Whether a slip was generated is remembered by the dialog and not read from the title. A new
    // dialog therefore makes a second slip although one is stored.
    outro.mmJustificativa->setText(u"Segunda via do boleto"_s);
    outro.B_ImprimeClick(outro.B_Imprime);
    EXPECT_EQ(slips(20002), 2);
    ASSERT_EQ(comandos().size(), 4);
    EXPECT_TRUE(comandos()[3].startsWith(u"print "_s) && comandos()[3].contains(QRegularExpression(u"/Merge(-\\d+)?\\.pdf$"_s)));
}

TEST_F(DetalheBoletoTest, AWebServiceSpeciesGoesToTheServiceOnPreviewAndPrint)
{
    // The agreement on the species is what turns the title's kind into PB and sends it to the
    // service.
    exec(u"UPDATE talmo_fin.especie_cobranca SET id_convenio_plugboleto = 'CONV-341' WHERE id_especie_cobranca = 341"_s);
    titulo(29103, 15, u"."_s);
    titulo(29104, 15, u"55500001"_s);
    for (int chave : {29103, 29104}) {
        SCOPED_TRACE(chave);
        // The counts below are for one title each, so the requests of the title before have to go.
        fake->clearRequests();
        auto& w = abrir(chave);
        EXPECT_EQ(w.TipoRemessaTitulo(), u"PB"_s);
        w.mmJustificativa->setText(u"Boleto pelo servico"_s);
        const bool visualiza = chave == 29103;
        if (visualiza)
            w.B_VisualizaClick(w.B_Visualiza);
        else
            w.B_ImprimeClick(w.B_Imprime);
        // The batch is posted exactly once, as a second post would register the slip twice. The
        // queries after it may be repeated, so they only have a lower limit.
        EXPECT_EQ(chamadas("POST", "/api/v1/boletos/lote"), 1);
        EXPECT_GE(chamadas("GET", "/api/v1/boletos"), 1);
        EXPECT_GE(chamadas("POST", "/api/v1/boletos/impressao/lote"), 1);
        EXPECT_FALSE(w.getNovoBoletoGerado()) << "never the engine";
        // Stored as the title's slip in both cases, with the justification.
        EXPECT_EQ(slips(chave), 1);
        EXPECT_EQ(value(u"SELECT justificativa FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1"_s
                            .arg(chave)),
                  u"Boleto pelo servico"_s);
        // With an empty list value gives an empty text instead of reading out of bounds, so a
        // missing command fails the checks below.
        const QString ultimo = comandos().value(comandos().size() - 1);
        if (visualiza)
            EXPECT_TRUE(ultimo.startsWith(u"open "_s) && !ultimo.contains(QRegularExpression(u"/Merge(-\\d+)?\\.pdf$"_s))) << ultimo.toStdString();
        else
            EXPECT_TRUE(ultimo.startsWith(u"print "_s) && ultimo.endsWith(u"BREVANTOPlugBoleto.pdf"_s))
                << ultimo.toStdString();
    }
    // "." got a number before it was posted; a number there stays.
    const QString numero = value(u"SELECT numero_titulo_banco FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 29103"_s);
    // The account's counter was at 12345678, so the title marked with a dot took 12345678 + 1 =
    // 12345679.
    EXPECT_EQ(numero, u"12345679"_s);
    EXPECT_EQ(value(u"SELECT numero_titulo_banco FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 29104"_s),
              u"55500001"_s);
}

TEST_F(DetalheBoletoTest, AFailingNumberingPostsNothing)
{
    exec(u"UPDATE talmo_fin.especie_cobranca SET id_convenio_plugboleto = 'CONV-341' WHERE id_especie_cobranca = 341"_s);
    // The dot asks for a number and bank 999 cannot supply one, so the run fails in the numbering
    // step. That step comes before the post, which is why the service is not called at all.
    titulo(29105, 15, u"."_s, 999);
    auto& w = abrir(29105);
    w.mmJustificativa->setText(u"Boleto pelo servico"_s);
    session->dialogs.answer(ui::mrOk, u"não tem banco"_s);
    EXPECT_THROW(w.B_VisualizaClick(w.B_Visualiza), ui::Abort);
    EXPECT_EQ(chamadas("POST", "/api/v1/boletos/lote"), 0);
    EXPECT_EQ(slips(29105), 0);
}

// One press, one e-mail: the run makes the slip without queueing it and the dialog queues it once.
TEST_F(DetalheBoletoTest, EmailGoesThroughTheEngineAlsoForAWebServiceSpecies)
{
    // The agreement would send a preview or a print to the service. The e-mail does not follow it,
    // which the zero posts below confirm.
    exec(u"UPDATE talmo_fin.especie_cobranca SET id_convenio_plugboleto = 'CONV-341' WHERE id_especie_cobranca = 341"_s);
    auto& w = abrir(20002);
    w.mmJustificativa->setText(u"Boleto por e-mail"_s);
    session->dialogs.answer(ui::mrOk, u"Notificação de Envio de E-mail gerado com sucesso!"_s);
    w.B_EnviaClick();
    EXPECT_EQ(chamadas("POST", "/api/v1/boletos/lote"), 0);
    EXPECT_EQ(slips(20002), 1);
    EXPECT_TRUE(w.getNovoBoletoGerado());
    // Exactly one: a second row would mean that the run had queued the e-mail as well as the
    // dialog.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"1"_s);
    // Generated already: the stored slip is sent again.
    session->dialogs.answer(ui::mrOk, u"Notificação de Envio de E-mail gerado com sucesso!"_s);
    w.B_EnviaClick();
    EXPECT_EQ(slips(20002), 1);
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo.notificacao"_s), u"2"_s);
}

TEST_F(DetalheBoletoTest, TheRegistersBatchKeepsTheChoicesAndRecordsFailures)
{
    // Created before the dialogs, which find the register by themselves: nothing here hands it
    // over, yet Registro points to it.
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> lista(ui::createForm<finance::TF_Titulo_Receber_Novo>());
    auto inconsistencias = [this](int chave) {
        // Without rows the aggregate is NULL and the result an empty text, and several messages
        // would come joined by a bar. An equality check thus also proves that there is just one.
        return value(u"SELECT string_agg(mensagem, '|') FROM talmo_fin.titulo_receb_inconsistencia "
                     "WHERE sequencial_titulo_receber = %1"_s.arg(chave));
    };
    auto emLote = [&](double chave) -> TF_Titulo_Receber_Novo_Detalhe_Boleto& {
        auto& w = abrir(chave, false);
        EXPECT_EQ(w.Registro, lista.get());
        EXPECT_FALSE(lista->F_Detalhe->vMostrouTelaImpressaoBoleto);
        // The batch flag is set before the window is shown, and the fields are enabled after it.
        // With the flag on, the refusals below return normally instead of throwing ui::Abort, so a
        // batch can go on to its next title.
        w.ImpressaoBoletoPelaTelaTituloReceber = true;
        w.show();
        w.HabilitaDesabilitaComponentes(true);
        return w;
    };

    // A validation message: the press ends, the dialog stays for a corrected entry.
    auto& w = emLote(20002);
    EXPECT_TRUE(w.mmJustificativa->enabled());
    w.mmJustificativa->setText(u"curta"_s);
    session->dialogs.answer(ui::mrOk, u"ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres."_s);
    w.B_ImprimeClick(w.B_Imprime);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(slips(20002), 0);
    // A short justification is an entry to correct and not a fault of the title, so it is not
    // recorded as an inconsistency.
    EXPECT_EQ(inconsistencias(20002), QString());

    // Corrected: made, the choices on the register, the dialog closed.
    w.mmJustificativa->setText(u"Boletos do lote de hoje"_s);
    w.rdgValorDocumento->setItemIndex(1);
    w.B_ImprimeClick(w.B_Imprime);
    EXPECT_EQ(slips(20002), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(lista->ImprimeVisualiza, u"I"_s);
    EXPECT_EQ(lista->ImpressaoBoletoDataBase, hoje());
    EXPECT_EQ(lista->ImpressaoBoletoJustificativa, u"Boletos do lote de hoje"_s);
    EXPECT_EQ(lista->ImpressaoBoletoValorDocumento, 1);
    EXPECT_FALSE(lista->F_Detalhe->vErroHomologacao);

    // A changed approved set-up: raised inside the run, the title's inconsistency, the flag copied, closed.
    exec(u"UPDATE talmo_fin.conta_corrente SET nome = 'OUTRO NOME LTDA' WHERE sequencial_conta_corrente = 341"_s);
    // Runs when the test ends, even by a failed ASSERT. Title 20022 lies outside the keys that
    // TearDown cleans and the account name is not restored there either, so both are handled here.
    auto restaura = qScopeGuard([this] {
        exec(u"UPDATE talmo_fin.conta_corrente SET nome = 'TRANSPORTES DEMONSTRACAO LTDA' WHERE sequencial_conta_corrente = 341;"
             "DELETE FROM talmo_fin.titulo_receb_inconsistencia WHERE sequencial_titulo_receber = 20022;"_s);
    });
    auto& h = emLote(20022);
    h.mmJustificativa->setText(u"Boletos do lote de hoje"_s);
    h.B_VisualizaClick(h.B_Visualiza);
    EXPECT_FALSE(h.isVisible());
    EXPECT_EQ(inconsistencias(20022),
              u"Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"_s);
    EXPECT_TRUE(lista->F_Detalhe->vErroHomologacao);
    EXPECT_EQ(lista->ImprimeVisualiza, u"V"_s);

    // The base-date refusal: its message shown and kept as the title's inconsistency.
    titulo(29107, -5);
    auto& d = emLote(29107);
    d.mmJustificativa->setText(u"Boletos do lote de hoje"_s);
    d.rdgValorDocumento->setItemIndex(2);
    // Set after the choice of value, because that choice overwrites the date with its proposal.
    // Today less one day then misses the bound for an overdue title.
    d.edtDataBase->setDate(hoje().addDays(-1));
    session->dialogs.answer(ui::mrOk, u"A Data Base não pode ser menor que a data corrente!"_s);
    d.B_VisualizaClick(d.B_Visualiza);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(inconsistencias(29107), u"A Data Base não pode ser menor que a data corrente!"_s);
    // Still set by 20022's refusal earlier in the batch: a later title never clears it.
    EXPECT_TRUE(lista->F_Detalhe->vErroHomologacao);
    EXPECT_EQ(slips(29107), 0);
}

TEST_F(DetalheBoletoTest, TheRemittanceKindOfTheSpeciesOrOfTheAccount)
{
    // TearDown clears the agreement of the species but not the kind on the account, so the latter
    // is restored here.
    auto restaura = qScopeGuard(
        [this] { exec(u"UPDATE talmo_fin.conta_corrente SET tipo_remessa = NULL WHERE sequencial_conta_corrente = 341"_s); });
    struct Caso {
        const char* convenio;
        const char* conta;
        const char* tipo;
    } casos[] = {{"NULL", "NULL", ""}, {"'CONV-341'", "NULL", "PB"}, {"' '", "'PM'", "PM"}, {"NULL", "'PA'", "PA"},
                 {"'CONV-341'", "'PA'", "PB"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // The values carry their own SQL quotes, so that NULL can be passed as well as a text.
        // Both are filled in by one call.
        exec(u"UPDATE talmo_fin.especie_cobranca SET id_convenio_plugboleto = %1 WHERE id_especie_cobranca = 341;"
             "UPDATE talmo_fin.conta_corrente SET tipo_remessa = %2 WHERE sequencial_conta_corrente = 341"_s
                 .arg(QLatin1String(c.convenio), QLatin1String(c.conta)));
        EXPECT_EQ(abrir(20002, false).TipoRemessaTitulo(), QString::fromLatin1(c.tipo));
    }
    // A "PM" account's title goes to the service.
    exec(u"UPDATE talmo_fin.especie_cobranca SET id_convenio_plugboleto = NULL WHERE id_especie_cobranca = 341;"
         "UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PM' WHERE sequencial_conta_corrente = 341"_s);
    // The title already has an own number, so the account's counter is not involved in this run.
    titulo(29108, 15, u"55500002"_s);
    auto& w = abrir(29108);
    w.mmJustificativa->setText(u"Boleto pelo servico"_s);
    w.B_VisualizaClick(w.B_Visualiza);
    EXPECT_EQ(chamadas("POST", "/api/v1/boletos/lote"), 1);
    EXPECT_EQ(slips(29108), 1);
    // The kind was taken from the account, and after the run it is also written on the title.
    EXPECT_EQ(value(u"SELECT tipo_remessa FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 29108"_s),
              u"PM"_s);
}
