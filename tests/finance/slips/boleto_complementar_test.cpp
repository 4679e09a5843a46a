// The complementary and substitute slip window on the demo database, its source title the register's current row:
// the number proposal, the fields, save and undo (the package's refusals, two stations), details and print.
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_visualiza.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "tests/finance/slips/plugboleto/plugboleto_fixture.h"
#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <thread>

using namespace Qt::StringLiterals;
using finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar;

namespace {

// Fixture for driving the window against the demo database. A test opens the window with abrir,
// fills fields with digitar, calls the click handlers directly and then reads the result back by
// SQL through gerados and value. Dialog answers and modal handlers are queued on session before
// the call that needs them, because that call does not return until they have been used. Generated
// titles are committed to the database, so TearDown has to remove them.
class BoletoComplementarTest : public PlugBoletoTest {
protected:
    // The slip row for demo title 20041 is inserted only if absent, so a second test finds it
    // without a duplicate key. The separator becomes '/', on which proposals such as 123/4 depend;
    // TearDown puts '-' back.
    void SetUp() override
    {
        PlugBoletoTest::SetUp();
        // Keeps the path of the file in which desktop commands are recorded; comandos reads it
        // back, one command to a line.
        registro = gravarComandosDaAreaDeTrabalho();
        exec(u"UPDATE talmo_fin.parametros SET separador_sufixo_parcela = '/' WHERE codigo_empresa = 1;"
             "INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, "
             "  nome_arquivo, boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao) "
             "SELECT 20041, 20041, 'Tit12340001123-2.pdf', 'x', 'M', 640, 'DEMO', localtimestamp(0) "
             "WHERE NOT EXISTS (SELECT 1 FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto = 20041)"_s);
        // The list must exist before the window: abrir positions its query and expects the
        // window's Editor to be the list's F_Detalhe.
        lista.reset(ui::createForm<finance::TF_Titulo_Receber_Novo>());
        frame::F_PesquisaGlobal = ui::createForm<frame::TF_PesquisaGlobal>();
    }
    // The window goes before the list because its Editor points into the list. The global search
    // form is set to null before it is freed, so nothing can reach the freed form through the
    // global.
    void TearDown() override
    {
        janela.reset();
        lista.reset();
        if (frame::F_PesquisaGlobal)
            std::exchange(frame::F_PesquisaGlobal, nullptr)->free();
        // Generated titles get their keys at run time, so they are found through conversion items
        // of origin C or S. Slips go before the titles they belong to, and the conversions last.
        // Rows made by the tests themselves use fixed keys: titles 29200 to 29299, account 29290,
        // approval 29291. A new test must stay within these or its rows survive. The updates at
        // the end undo settings that single tests change.
        exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN "
             "  (SELECT sequencial_titulo_destino FROM talmo_fin.item_conversao_receber WHERE origem IN ('C', 'S'));"
             "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber IN "
             "  (SELECT sequencial_titulo_destino FROM talmo_fin.item_conversao_receber WHERE origem IN ('C', 'S'));"
             "DELETE FROM talmo_fin.conversao_titulo_receber WHERE sequencial_conversao IN "
             "  (SELECT sequencial_conversao FROM talmo_fin.item_conversao_receber WHERE origem IN ('C', 'S'));"
             "DELETE FROM talmo_fin.historico_plugboleto WHERE sequencial_titulo_receber BETWEEN 29200 AND 29299;"
             "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 29200 AND 29299;"
             "DELETE FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 29290;"
             "DELETE FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 29291;"
             "UPDATE talmo_fin.conta_corrente SET tipo_remessa = NULL WHERE sequencial_conta_corrente = 341;"
             "UPDATE talmo.config_talmo SET conta_corrente_titulo_receber = NULL;"
             "UPDATE talmo_fin.parametros SET separador_sufixo_parcela = '-' WHERE codigo_empresa = 1"_s);
        PlugBoletoTest::TearDown();
    }

    // A title of customer 3 like the demo's 123/2, with the columns given.
    void titulo(int chave, const QString& numero, const QString& extra = {}, const QString& valores = {})
    {
        // The two optional arguments are pasted in as they stand after the last column and the
        // last value, so each must start with a comma and both must list the same number of items:
        // ", banco_correspondente, seq_conta_correspondente" goes with ", 237, 237". Left empty,
        // they add nothing. The due date lies five days ahead, so the title is not overdue, unlike
        // demo title 20041.
        exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
             "codigo_empresa_local, data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, "
             "mora_diaria, origem, codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, "
             "situacao_aprovacao, codigo_indice, codigo_empenho%3) VALUES (%1, 3, 1, 1, current_date - 40, "
             "current_date + 5, current_date + 5, 300.00, '%2', 2, 0.20, 'M', 341, 341, 341, 1, 'A', 1, 3101%4)"_s
                 .arg(chave)
                 .arg(numero, extra, valores));
    }
    // The register on the title, as the editor shows it, and the window shown for it.
    TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar& abrir(double chave, const char* processo = "C")
    {
        // The query is closed first so that it runs again with the new parameters and sees titles
        // just inserted by the test. Open, settled and overdue titles are all asked for, and
        // locate then makes the wanted one current, which is the row the window takes as its
        // source.
        db::Query& q = *lista->Q_Titulo_Receber;
        q.close();
        q.paramByName(u"EMPRESA"_s).setValue(1);
        q.paramByName(u"CHAVE"_s).setValue(0);
        q.paramByName(u"ABERTO"_s).setValue(u"S"_s);
        q.paramByName(u"LIQUIDADO"_s).setValue(u"S"_s);
        q.paramByName(u"VENCIDO"_s).setValue(u"S"_s);
        q.open();
        EXPECT_TRUE(q.locate(u"CHAVE"_s, chave));
        // Replaces the window of an earlier call, so a reference returned by that call must not be
        // used afterwards.
        janela.reset(ui::createForm<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>());
        EXPECT_EQ(janela->Editor, lista->F_Detalhe);
        // The origin, "C" for complementary or "S" for substitute, has to be set between creation
        // and show, because showing the window sets its caption and fields. The events are then
        // processed so that checks see the finished window.
        janela->v_origem_processo = QString::fromLatin1(processo);
        janela->show();
        QApplication::processEvents();
        return *janela;
    }
    // A file that cannot be opened counts as no commands, so a test fails on the list size and not
    // here. Skipping empty parts drops the piece after the last line break.
    QStringList comandos()
    {
        QFile f(registro);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Lists the titles generated from one source as number|origin, in key order and joined by
    // commas, for example "123/4|C". Without any conversion string_agg yields NULL, which the
    // tests compare with an empty QString; that is how they show that nothing was saved or that an
    // undo was complete.
    QString gerados(int origem)
    {
        return value(u"SELECT string_agg(t.numero_titulo || '|' || i.origem, ',' ORDER BY t.sequencial_titulo_receber) "
                     "FROM talmo_fin.item_conversao_receber i JOIN talmo_fin.titulo_receber t "
                     "ON t.sequencial_titulo_receber = i.sequencial_titulo_destino WHERE i.sequencial_titulo_origem = %1"_s
                         .arg(origem));
    }
    // Setting the text does not run the lookup, so the exit handler is called by hand. The entry
    // handler is not called; a test that depends on it must do so itself.
    static void digitar(frame::LookupField* f, const QString& texto)
    {
        f->edit()->setText(texto);
        f->edit()->onExit();
    }

    // Declared before janela, so that members destroyed in reverse order also end the window
    // before the list.
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> lista;
    ui::FormPtr<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar> janela;
    QString registro;
};

} // namespace

// Three number shapes are covered. With a numeric suffix the next unused one is proposed: 123/2
// gives 123/4, as 123/3 is already taken. Without a suffix the number itself goes up, 5001 to
// 5002. With several parts the instalment goes up and the last part stays while the middle one is
// dropped: ABCDEF/1/X/S gives ABCDEF/2/S.
TEST_F(BoletoComplementarTest, TheProposalTakesTheNextFreeInstalment)
{
    titulo(29201, u"5001"_s);
    titulo(29202, u"ABCDEF/1/X/S"_s);
    struct Caso {
        int chave;
        const char* proposta;
    } casos[] = {{20041, "123/4"}, {29201, "5002"}, {29202, "ABCDEF/2/S"}};
    for (const Caso& c : casos) {
        // Names the source key in a failure message, since the three cases share the same two
        // checks.
        SCOPED_TRACE(c.chave);
        auto& w = abrir(c.chave);
        EXPECT_EQ(w.edtTitulo->text(), QString::fromLatin1(c.proposta));
        EXPECT_EQ(w.v_numero_titulo, QString::fromLatin1(c.proposta));
    }
}

TEST_F(BoletoComplementarTest, TheShowFillsTheFieldsFromTheSourceTitle)
{
    // the installation does not propose a bank's account (the demo does)
    exec(u"UPDATE talmo.config_talmo SET conta_corrente_titulo_receber = 0"_s);
    // Opened as a substitute, which shows in the caption; the hint of the save button checked
    // below still reads complementary.
    auto& w = abrir(20041, "S");
    EXPECT_EQ(w.caption(), u"Título a Receber Detalhe - Boleto Substituto"_s);
    EXPECT_EQ(w.txtCliente->caption(), u"3 - "_s + value(u"SELECT razao_social FROM talmo_fin.cliente WHERE codigo_cliente = 3"_s));
    EXPECT_EQ(w.fldBanco->edit()->text(), u"341"_s);
    EXPECT_EQ(w.fldContaCorrente->edit()->text(), u"53678"_s);
    EXPECT_EQ(w.v_sequencial_conta_corrente, 341);
    EXPECT_EQ(w.fldContaContabil->edit()->text(), u"3101"_s);
    // Overdue: today's date; the updated value.
    EXPECT_EQ(w.edtDataVencimento->date(), frame::DataHoraServidor().date());
    EXPECT_EQ(w.cxRadioGroupValor->itemIndex(), 1);
    EXPECT_EQ(w.txtValor->caption(),
              db::formatFloat(u"###,###,##0.00"_s,
                              value(u"SELECT pkg_titulo_receber.valor_atualizado(20041)"_s).toDouble()));
    // Index 1 is the updated value and index 0 the nominal one. Switching must refresh the caption
    // at once, here to the 640 of the source title.
    w.cxRadioGroupValor->setItemIndex(0);
    EXPECT_EQ(w.txtValor->caption(), u"640,00"_s);
    EXPECT_FALSE(w.b_detalhe->enabled());
    EXPECT_FALSE(w.b_imprime->enabled());
    EXPECT_FALSE(w.B_Localiza->visible());
    EXPECT_LT(w.B_Gravar->x(), w.B_Sair->x());
    EXPECT_EQ(w.B_Gravar->hint(), u"Gravar boleto complementar"_s);

    // A "CO" species without correspondent: the bank follows the species and is locked.
    digitar(w.fldEspecieCobranca, u"104"_s);
    EXPECT_EQ(w.fldBanco->edit()->text(), u"104"_s);
    EXPECT_FALSE(w.fldBanco->edit()->enabled());
    EXPECT_FALSE(w.fldBanco->button()->enabled());
    EXPECT_EQ(w.fldBanco->edit()->color(), ui::colorFromName(u"clBtnFace"_s));
    EXPECT_EQ(w.v_sequencial_conta_corrente, 0) << "the account is emptied";
    // Leaving the species that locked the bank must unlock it again, otherwise the user could not
    // choose another bank.
    digitar(w.fldEspecieCobranca, u"2"_s);
    EXPECT_TRUE(w.fldBanco->edit()->enabled());
}

TEST_F(BoletoComplementarTest, ACorrespondentSourceProposesTheCorrespondentAndKeepsTheBankFree)
{
    // The title's own bank and account are 341, its correspondent's are 237. The checks therefore
    // tell which pair was proposed.
    titulo(29203, u"77/1"_s, u", banco_correspondente, seq_conta_correspondente"_s, u", 237, 237"_s);
    auto& w = abrir(29203);
    EXPECT_EQ(w.fldBanco->edit()->text(), u"237"_s);
    EXPECT_EQ(w.fldContaCorrente->edit()->text(), u"0012345"_s);
    EXPECT_EQ(w.v_sequencial_conta_corrente, 237);
    EXPECT_EQ(w.fldBanco->label()->caption(), u"BANCO BRADESCO S.A."_s);
    // A species chosen for a source with a correspondent must leave both the edit and its button
    // enabled, in contrast to the lock in the test before.
    digitar(w.fldEspecieCobranca, u"341"_s);
    EXPECT_TRUE(w.fldBanco->edit()->enabled());
    EXPECT_TRUE(w.fldBanco->button()->enabled());
}

TEST_F(BoletoComplementarTest, TheBankAndTheAccount)
{
    // Turns on the proposal of a bank's default account, which the first steps below rely on.
    exec(u"UPDATE talmo.config_talmo SET conta_corrente_titulo_receber = 1"_s);
    auto& w = abrir(20041);
    // A new bank proposes its default account; the same bank keeps the typed one.
    w.edtBancoEnter();
    digitar(w.fldBanco, u"104"_s);
    EXPECT_EQ(w.v_sequencial_conta_corrente, 104);
    EXPECT_EQ(w.fldContaCorrente->edit()->text(), u"0012345"_s);
    w.edtBancoEnter();
    w.fldContaCorrente->edit()->setText(u"9999"_s);
    digitar(w.fldBanco, u"104"_s);
    EXPECT_EQ(w.fldContaCorrente->edit()->text(), u"9999"_s);
    session->dialogs.answer(ui::mrOk, u"Banco inválido! Verifique!"_s);
    // The text is set without digitar and the form's own exit handler is called, so that the Abort
    // following the message is caught by the check.
    w.fldBanco->edit()->setText(u"998"_s);
    EXPECT_THROW(w.edtBancoExit(), ui::Abort);

    // An account number only under another bank is not taken.
    w.fldBanco->edit()->setText(u"341"_s);
    digitar(w.fldContaCorrente, u"0012345"_s);
    EXPECT_EQ(w.v_sequencial_conta_corrente, 0);

    // Held twice in the bank: the search; cancelled, the account is emptied and the save refuses.
    exec(u"INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_banco, numero_conta, nome_conta, "
         "sequencial_agencia, codigo_empresa) VALUES (29290, 341, '53678', 'ITAU SEGUNDA', 341, 1)"_s);
    session->dialogs.answer(ui::mrOk, u"Existem várias contas correntes com o número informado..\r Informe a conta "
                                      "corrente desejada na pesquisa a seguir!"_s);
    // Registered before the number is typed, because the search opens inside the exit handler and
    // would otherwise find nobody to close it.
    session->modal.once(u"TF_PesquisaGlobal"_s, [](ui::Form& f) { f.setModalResult(ui::mrCancel); });
    digitar(w.fldContaCorrente, u"53678"_s);
    EXPECT_EQ(w.v_sequencial_conta_corrente, 0);
    EXPECT_EQ(w.fldContaCorrente->edit()->text(), QString());
    session->dialogs.answer(ui::mrOk, u"Número da conta inválido ou não pertence ao Banco! Verifique!"_s);
    // With the account key at 0 the save must stop before it writes, which the empty result of
    // gerados confirms.
    EXPECT_THROW(w.B_GravarClick(), ui::Abort);
    EXPECT_EQ(gerados(20041), QString());
}

TEST_F(BoletoComplementarTest, SaveAndUndoChangeTheModeInOneTransactionEach)
{
    auto& w = abrir(20041);
    // An empty due date reaches nobody.
    w.edtDataVencimento->setDate(QDate());
    session->dialogs.answer(ui::mrOk, u"Data de vencimento inválida! Verifique!"_s);
    EXPECT_THROW(w.B_GravarClick(), ui::Abort);
    EXPECT_EQ(gerados(20041), QString());

    w.edtDataVencimento->setDate(QDate::currentDate().addDays(7));
    // the new title takes what the source owes now; the source is then settled
    const QString atualizado =
        value(u"SELECT round(pkg_titulo_receber.valor_atualizado(20041, localtimestamp(0)), 2)::numeric(15, 2)::text"_s);
    session->dialogs.answer(ui::mrOk, u"Conversão realizada com sucesso! Gerado a Chave "_s);
    w.B_GravarClick();
    EXPECT_EQ(gerados(20041), u"123/4|C"_s);
    const double novo = w.TituloGerado();
    // The message ends with the new key. The cast to qint64 matters because QString::number prints
    // a double with six significant digits: 1234567 would become 1.23457e+06.
    EXPECT_TRUE(session->dialogs.messages().last().endsWith(QString::number(qint64(novo))));
    EXPECT_EQ(w.B_Gravar->caption(), u"&Desfazer"_s);
    EXPECT_TRUE(w.b_detalhe->enabled());
    EXPECT_TRUE(w.b_imprime->enabled());
    // Joins amount, due date, bank and account in one string, so a single comparison shows that
    // the new title took the window's values and not the source's due date.
    EXPECT_EQ(value(u"SELECT valor || '|' || to_char(data_vencimento, 'YYYY-MM-DD') || '|' || codigo_banco || '|' || "
                    "sequencial_conta_corrente FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %1"_s
                        .arg(novo)),
              atualizado + u"|"_s + QDate::currentDate().addDays(7).toString(u"yyyy-MM-dd"_s) + u"|341|341"_s);

    // Undo refused while the new title has a stored slip.
    exec(u"INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo, "
         "boleto_impresso) VALUES (nextval('talmo_fin.sq_titulo_receber_boleto'), %1, 'n.pdf', 'x')"_s.arg(novo));
    // The answers are queued in the order in which the dialogs appear: first the question, then
    // the refusal. Although the user said yes, title and button must stay as they were.
    session->dialogs.answer(ui::mrYes, u"Deseja realmente desfazer a Conversão do Título?"_s)
        .answer(ui::mrOk, u"Operação não permitida o boleto já foi impresso!"_s);
    // The same handler saves or undoes depending on the current mode; after a save it undoes.
    w.B_GravarClick();
    EXPECT_EQ(gerados(20041), u"123/4|C"_s);
    EXPECT_EQ(w.B_Gravar->caption(), u"&Desfazer"_s);

    // No: nothing; yes without the slip: undone.
    exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1"_s.arg(novo));
    // Just one answer is queued, since a No must end the undo without a second message.
    session->dialogs.answer(ui::mrNo, u"Deseja realmente desfazer"_s);
    w.B_GravarClick();
    EXPECT_EQ(gerados(20041), u"123/4|C"_s);
    session->dialogs.answer(ui::mrYes, u"Deseja realmente desfazer"_s)
        .answer(ui::mrOk, u"Conversão desfeita com sucesso!"_s);
    w.B_GravarClick();
    EXPECT_EQ(gerados(20041), QString());
    EXPECT_EQ(w.B_Gravar->caption(), u"&Gravar"_s);
    EXPECT_FALSE(w.b_imprime->enabled());

    // The package's refusal (a number taken meanwhile): the error reaches the caller, the mode stays, nothing kept.
    w.edtTitulo->setText(u"123/3"_s);
    // No dialog answer is queued: the database error must come through the handler itself. Because
    // it is thrown before the mode changes, the button still offers the save.
    EXPECT_THROW(w.B_GravarClick(), db::DatabaseError);
    EXPECT_EQ(w.B_Gravar->caption(), u"&Gravar"_s);
    EXPECT_EQ(gerados(20041), QString());
    // gerados goes through the conversion items and would miss a conversion left without any.
    // Counting the conversions themselves shows that neither the undo nor the failed save left one
    // behind.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.conversao_titulo_receber WHERE observacao LIKE 'Boleto%'"_s), u"0"_s);
}

// Two stations saving the same proposal: the second waits for the first and is refused.
TEST_F(BoletoComplementarTest, TwoStationsCannotSaveOneNumberTwice)
{
    titulo(29204, u"88/1"_s);
    // Each station needs its own connection, since two calls on one connection would share a
    // transaction and could not block each other.
    db::Connection a(u"dbname="_s + bancoDemo());
    db::Connection b(u"dbname="_s + bancoDemo());
    const QString chamada = u"CALL pkg_titulo_receber.gera_titulo_complementar(%1, '88/2', 3101, 341, 341, 341, "
                            "localtimestamp(0) + interval '5 day', 'C', 'VA')"_s;
    // The transaction stays open after the call, so title 88/2 exists but b cannot see it yet.
    a.execScript(u"BEGIN"_s);
    a.execScript(chamada.arg(29204));
    QString erro;
    // The second call runs in a thread because it can block until a commits, and the commit comes
    // from this one. The exception is caught inside the thread, as one that left it would end the
    // whole program.
    std::thread outra([&] {
        try {
            b.execScript(chamada.arg(29204));
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    });
    // Gives b time to enter its call while a is still uncommitted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a.execScript(u"COMMIT"_s);
    // erro is written by the other thread, so it may be read only after the join.
    outra.join();
    EXPECT_TRUE(erro.contains(u"Já existe o título 88/2"_s)) << erro.toStdString();
    EXPECT_EQ(gerados(29204), u"88/2|C"_s);
}

TEST_F(BoletoComplementarTest, TheDetailViewerShowsTheNewTitle)
{
    auto& w = abrir(20041);
    session->dialogs.answer(ui::mrOk, u"Conversão realizada com sucesso!"_s);
    w.B_GravarClick();
    QStringList rotulos;
    QString numero;
    // The handler must be in place before the click, because the viewer is modal and the click
    // returns only once it is closed. Captions are copied out here and checked afterwards, when
    // the viewer may be gone.
    session->modal.once<finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza>(
        [&](finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza& v) {
            EXPECT_EQ(v.caption(), u"Detalhes Título Receber"_s);
            EXPECT_FALSE(v.b_imprime->visible());
            // Counts the labels that the viewer would show, skipping hidden ones such as "Objeto
            // Custo". A label added to the viewer or hidden there changes the expected 24.
            for (ui::Control* c : v.controls())
                if (c->name().startsWith(u"lbl"_s) && c->isVisibleTo(&v))
                    rotulos << c->caption();
            numero = v.findChild<ui::Control*>(u"txtNumero"_s)->caption();
            v.close();
        });
    w.b_detalheClick();
    EXPECT_EQ(rotulos.size(), 24);
    EXPECT_FALSE(rotulos.contains(u"Objeto Custo"_s));
    EXPECT_TRUE(rotulos.contains(u"Nº Título Banco"_s));
    EXPECT_EQ(numero, u"123/4"_s);
}

// One title passes through four states, each built on the one before: not approved, approved, with
// a stored slip, and on a "PM" account. The order matters, since the slip and the approval are not
// removed in between.
TEST_F(BoletoComplementarTest, PrintByWhatTheNewTitleHas)
{
    auto& w = abrir(20041);
    session->dialogs.answer(ui::mrOk, u"Conversão realizada com sucesso!"_s);
    w.B_GravarClick();
    const double novo = w.TituloGerado();

    // No stored slip and not approved: the warning, no dialog.
    session->dialogs.answer(ui::mrOk, u"ATENÇÃO: Não está homologada a impressão de boleto para a conta 53678, espécie "
                                      "de cobrança 00341"_s);
    w.b_imprimeClick();
    // The warning must be all that happens; no modal form has been shown up to this point.
    EXPECT_TRUE(session->modal.shown().isEmpty());

    // Approved: the print dialog for the new title.
    exec(u"INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, "
         "id_especie_cobranca, homologado) VALUES (29291, 341, 341, 1)"_s);
    // Both start with values that the checks reject, so the test fails if the print dialog never
    // opens.
    double aberto = 0;
    bool fixo = true;
    session->modal.once<finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto>(
        [&](finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto& d) {
            aberto = d.SequencialTitulo;
            fixo = d.edtDataBase->readOnly();
            d.close();
        });
    w.b_imprimeClick();
    EXPECT_EQ(aberto, novo);
    EXPECT_FALSE(fixo) << "the demo company does not fix the value";

    // A stored slip (the slip gave the title its number): shown through the slip window.
    exec(u"UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = '12340077' WHERE sequencial_titulo_receber = %1"_s
             .arg(novo));
    exec(u"INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, nome_arquivo, "
         "boleto_impresso) VALUES (nextval('talmo_fin.sq_titulo_receber_boleto'), %1, 'novo.pdf', 'x')"_s.arg(novo));
    w.b_imprimeClick();
    // An assertion that stops the test, because the next line indexes the list. It also shows that
    // the earlier states sent no command.
    ASSERT_EQ(comandos().size(), 1);
    EXPECT_TRUE(comandos()[0].startsWith(u"open "_s) && comandos()[0].endsWith(u"novo.pdf"_s));

    // "PM": the service's inclusion and PDF, printed.
    exec(u"UPDATE talmo_fin.conta_corrente SET tipo_remessa = 'PM' WHERE sequencial_conta_corrente = 341"_s);
    w.b_imprimeClick();
    // One request registers the title and one fetches the PDF; a second click would raise both
    // counts.
    EXPECT_EQ(fake->count(u"POST"_s, u"/api/v1/boletos/lote"_s), 1);
    EXPECT_EQ(fake->count(u"POST"_s, u"/api/v1/boletos/impressao/lote"_s), 1);
    ASSERT_EQ(comandos().size(), 2);
    EXPECT_TRUE(comandos()[1].startsWith(u"print "_s) && comandos()[1].endsWith(u"BREVANTOPlugBoleto.pdf"_s));
}
