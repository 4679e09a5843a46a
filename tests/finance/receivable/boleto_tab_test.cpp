// The title editor's "Boleto" and "Serasa/PEFIN" tabs on the demo database: which command applies by the title's
// state, the invoice check, the register's slip batch, "Envia" with the newest slip, the PEFIN slip.
#include "finance/api/notificacao.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/sys/machine.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/abort.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "tests/finance/slips/impressao_boleto_fixture.h"
#include "tests/support/test_database.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

using Editor = finance::TF_Titulo_Receber_Novo_Detalhe;

// The composer as the send command drives it: what it was given, never shown on screen.
class NotifyGravado : public ui::Form, public finance::NotifyWindow {
public:
    // The recorded values are static and outlive the window, so a new composer first clears what
    // the last one left. The process, table, company and attachment flag are not cleared here;
    // gerenciarNotificacoes overwrites them.
    explicit NotifyGravado(ui::Form* owner)
        : ui::Form(owner, u"F_Notify"_s)
    {
        tags.clear();
        bytes.clear();
        anexo = {};
        assunto.clear();
        mensagem.clear();
    }
    // The tags of all the entities are flattened into one map by variable name; if two entities
    // carry the same variable, the later one in the list wins.
    void gerenciarNotificacoes(double processo, const QString& t, const finance::EntidadesNotificacao& lista,
                               double empresa, bool anexos) override
    {
        idProcesso = processo;
        tabela = t;
        codigoEmpresa = empresa;
        exibeAnexos = anexos;
        for (finance::TEntidade* e : lista)
            for (const finance::TTag& tag : e->ListaTags)
                tags[tag.variavel.toString()] = tag.valor.toString();
    }
    // Reports success without sending anything.
    bool notificar(const finance::ListaNotificacoes&) override { return true; }
    // The file is read at once, so a test can compare the contents whatever later becomes of the
    // file on disk. If it cannot be opened, bytes stays as it was, empty after construction, and
    // the content check then fails.
    bool adicionarAnexo(const finance::TAnexo& a, double) override
    {
        anexo = a;
        QFile f(a.caminhoArquivo);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        return true;
    }
    QString getTamanhoArquivoFormatado(const QString&) const override { return u"1 KB"_s; }
    void setAssunto(const QString& a) override { assunto = a; }
    void setMensagem(const QString& m) override { mensagem = m; }
    // The recorder is both the form and the notify interface, so it hands itself out as its own
    // window. That is how a handler registered for "F_Notify" gets to close it.
    ui::Form& window() override { return *this; }

    // What the last composer was given (kept after it is freed).
    static inline double idProcesso = 0, codigoEmpresa = 0;
    static inline bool exibeAnexos = false;
    static inline QString tabela, assunto, mensagem;
    static inline QMap<QString, QString> tags;
    static inline finance::TAnexo anexo;
    static inline QByteArray bytes;
};

// Fixture for the tab tests. SetUp seeds the approval and instruction rows, creates the register's
// list with its editor (F_Detalhe) and swaps the composer for NotifyGravado; TearDown undoes this.
// The helpers insert titles 29200 to 29299 with their slips, receipts and instructions, editor()
// shows one of them, and resultado() turns a command's outcome into a string to compare.
class BoletoTabTest : public ImpressaoBoletoTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first: the lines below already use the session and the database
        // helpers.
        ImpressaoBoletoTest::SetUp();
        registroDesktop = gravarComandosDaAreaDeTrabalho();
        // A null is read as the word NULL because TearDown pastes this text back unquoted into its
        // UPDATE.
        cancelamentoAntes = value(u"SELECT coalesce(codigo_instrucao_cancelamento::text, 'NULL') FROM "
                                  "talmo_ven.parametros WHERE codigo_empresa = 1"_s);
        // The NOT EXISTS and ON CONFLICT clauses let the seed run again when the rows are still
        // there. 29290 becomes company 1's withdrawal instruction, the number the refusal texts
        // quote; 29291 changes the value (field 'V') and starts with atualiza_titulo at 0.
        exec(u"INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, "
             "id_especie_cobranca, homologado) SELECT 29290, 341, 341, 1 WHERE NOT EXISTS (SELECT 1 FROM "
             "talmo_fin.homologacao_boleto WHERE sequencial_conta_corrente = 341 AND id_especie_cobranca = 341);"
             "INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, "
             "  tipo_complemento, atualiza_titulo) VALUES (29290, 'RETIRAR DO BANCO', NULL, NULL, 0), "
             "  (29291, 'ALTERAR VALOR', 'V', 'N', 0) ON CONFLICT DO NOTHING;"
             "UPDATE talmo_ven.parametros SET codigo_instrucao_cancelamento = 29290 WHERE codigo_empresa = 1"_s);
        lista.reset(ui::createForm<finance::TF_Titulo_Receber_Novo>());
        registraJanelas();
        // The creator in place is kept so that TearDown can install it again; otherwise later
        // suites would get the recorder.
        antigoNotify = finance::notifyCreation().creator();
        finance::notifyCreation().install([](ui::Form* owner) -> finance::NotifyWindow* {
            return new NotifyGravado(owner);
        });
    }
    void TearDown() override
    {
        finance::notifyCreation().install(antigoNotify);
        // The forms go before the rows they have read are deleted, and the base tear-down comes
        // last because exec is still needed in between.
        lista.reset();
        // The deletes go by key range, so a title or slip inserted by a test must stay within
        // 29200 to 29299 to be removed here. The two instruction types are kept, with 29291 set
        // back to 0.
        exec(u"DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 29200 AND 29299;"
             "DELETE FROM talmo_fin.titulo_receber_boleto WHERE id_titulo_receber_boleto BETWEEN 29200 AND 29299;"
             "DELETE FROM talmo_fin.instrucao_titulo WHERE codigo_instrucao_cobranca IN (29290, 29291);"
             "UPDATE talmo_fin.instrucao_cobranca SET atualiza_titulo = 0 WHERE codigo_instrucao_cobranca = 29291;"
             "DELETE FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 29290;"
             "UPDATE talmo_fin.parametros SET enviar_email_boleto = 1 WHERE codigo_empresa = 1;"
             "UPDATE talmo_ven.parametros SET codigo_instrucao_cancelamento = "_s
             + cancelamentoAntes + u" WHERE codigo_empresa = 1"_s);
        ImpressaoBoletoTest::TearDown();
    }

    // A title of customer 3 on the Itaú account, with the columns given.
    void titulo(int chave, const QString& extra = {}, const QString& valores = {})
    {
        // %2 and %3 extend the column and value lists together, so both must hold the same number
        // of entries and begin with a comma, as in ", data_baixa" with ", current_date". Without
        // them the title is approved ('A'), open and due in five days.
        exec(u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
             "codigo_empresa_local, data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, "
             "mora_diaria, origem, codigo_banco, id_especie_cobranca, sequencial_conta_corrente, sequencial_especie_titulo, "
             "situacao_aprovacao, codigo_indice, codigo_empenho%2) VALUES (%1, 3, 1, 1, current_date - 10, "
             "current_date + 5, current_date + 5, 300.00, 'T-%1', 2, 0.20, 'M', 341, 341, 341, 1, 'A', 1, 3101%3)"_s
                 .arg(chave)
                 .arg(extra, valores));
    }
    void boletoGuardado(int chave, int id, const QString& quando = u"localtimestamp(0)"_s, const QString& bytes = u"x"_s)
    {
        // quando goes in as an SQL expression and bytes as quoted text. The stored name carries a
        // "../" on purpose: the send test checks that only the last component is used.
        exec(u"INSERT INTO talmo_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, "
             "nome_arquivo, boleto_impresso, origem, valor_boleto, usuario_criacao, data_criacao) VALUES (%1, %2, "
             "'../b%1.pdf', '%4', 'M', 300, 'DEMO', %3)"_s
                 .arg(id)
                 .arg(chave)
                 .arg(quando, bytes));
    }
    void recebimento(int chave)
    {
        exec(u"INSERT INTO talmo_fin.recebimento_titulo (sequencial_recebimento_titulo, sequencial_titulo_receber, "
             "valor_recebido) VALUES (%1, %1, 10)"_s
                 .arg(chave));
    }
    void instrucao(int chave, int tipo)
    {
        // The key leaves ten places for each title: for title 29205, instruction 29290 gets 292050
        // and 29291 gets 292051, so one title can hold both.
        exec(u"INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, codigo_instrucao_cobranca, "
             "sequencial_titulo_receber, data, complemento) VALUES (%1, %2, %3, current_date, '.')"_s
                 .arg(chave * 10 + tipo - 29290)
                 .arg(tipo)
                 .arg(chave));
    }
    // The register's list with every title of company 1, on the title; the editor shown for it (hidden window).
    Editor& editor(double chave)
    {
        // The query is closed and opened again on each call, so rows that a test has just changed
        // in SQL are read afresh. With the three flags at "S", open, settled and overdue titles
        // are all listed.
        db::Query& q = *lista->Q_Titulo_Receber;
        q.close();
        q.paramByName(u"EMPRESA"_s).setValue(1);
        q.paramByName(u"CHAVE"_s).setValue(0);
        q.paramByName(u"ABERTO"_s).setValue(u"S"_s);
        q.paramByName(u"LIQUIDADO"_s).setValue(u"S"_s);
        q.paramByName(u"VENCIDO"_s).setValue(u"S"_s);
        q.open();
        // A title that is not found is reported here, but the editor is still shown, on whatever
        // row the query stands.
        EXPECT_TRUE(q.locate(u"CHAVE"_s, chave));
        Editor& e = *lista->F_Detalhe;
        e.FormShow();
        // The buttons are enabled whatever state FormShow left them in, because the tests call the
        // click handlers to reach the checks inside the commands.
        for (ui::SpeedButton* b : {e.btnVisualiza, e.btnEnvia, e.btnAtualizar, e.btnSubstituir, e.btnComplementar})
            b->setEnabled(true);
        return e;
    }
    // What a command did: the dialog or window it opened (its class; the window's caption after a "|"), else the
    // message it showed.
    QString resultado(const std::function<void()>& comando)
    {
        // Messages and window names left by an earlier command are dropped, or they would be taken
        // for the result of this one.
        session->dialogs.clear();
        aberta.clear();
        session->dialogs.answer(ui::mrOk);
        // A refusal may end in Abort, which is expected and swallowed; what counts is the message
        // shown before it. An exception of another type passes through and fails the test.
        try {
            comando();
        } catch (const ui::Abort&) {
        }
        const QStringList mensagens = session->dialogs.messages();
        session->dialogs.clear();
        // An opened window takes precedence over a message. A command that did neither gives an
        // empty string, which matches no expected text in the tables.
        return aberta.isEmpty() ? mensagens.value(0) : aberta;
    }
    void registraJanelas()
    {
        // These handlers serve the whole test: they note which window came up and close it at
        // once, so the command under test returns.
        session->modal.on(u"TF_Titulo_Receber_Novo_Detalhe_Boleto"_s, [this](ui::Form& f) {
            aberta = u"TF_Titulo_Receber_Novo_Detalhe_Boleto"_s;
            f.close();
        });
        session->modal.on(u"TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar"_s, [this](ui::Form& f) {
            // The same class serves the complementary and the substitute slip, so the class name
            // is not enough: the origin letter (C or S) and the caption are recorded too. A form
            // of another class under this name makes the cast throw.
            auto& j = dynamic_cast<finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar&>(f);
            aberta = u"TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar|"_s + j.v_origem_processo + u"|"_s
                     + j.caption();
            f.close();
        });
    }

    // Filled by the modal handlers and cleared by resultado before each command.
    QString aberta;
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> lista;
    // Path of the file that records the desktop commands; the tests read its "open ..." lines to
    // see which document was opened.
    QString registroDesktop;
    QString cancelamentoAntes; // company 1's withdrawal instruction before the run (the demo names one)
    std::function<finance::NotifyWindow*(ui::Form*)> antigoNotify;
};

} // namespace

// Each row of the table is one title in a given state, with the outcome of the three commands. The
// titles are all inserted first, then each command runs on a freshly shown editor and resultado
// gives a window or a message to compare.
TEST_F(BoletoTabTest, TheStateTableDecidesEachCommand)
{
    // These strings have the form resultado returns: a class name, for the complementary window
    // also its origin and caption, or the text of the refusal.
    const QString dialogo = u"TF_Titulo_Receber_Novo_Detalhe_Boleto"_s;
    const QString complementar = u"TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar|C|Título a Receber Detalhe - "
                                 "Boleto Complementar"_s;
    const QString substituto = u"TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar|S|Título a Receber Detalhe - "
                               "Boleto Substituto"_s;
    const QString semBoleto = u"Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!"_s;
    const QString recebimentos = u"Operação não permitida porque o título já possui histórico de recebimento. Por "
                                 "favor utilize a opção Complementar!"_s;
    const QString valorMudou = u"Operação não permitida porque o valor original do título já foi modificado. Por "
                               "favor utilize a opção Substituir ou Complementar!"_s;
    const QString semRetirada = u"Operação não permitida! O título não possui a instrução (29290) de retirada do "
                                "banco. Por favor verifique!"_s;
    const QString semRecebimento = u"Operação não permitida porque o título não possui histórico de recebimento! Por "
                                   "favor utilize a opção Substituir!"_s;
    const QString semRetiradaOuBaixado = u"Operação não permitida! O título não possui a instrução (29290) de "
                                         "retirada do banco, ou já está baixado. Por favor verifique!"_s;
    // The rows also fix which check comes first. Title 29202 has a receipt but no slip: Atualizar
    // is refused for the receipt, the other two for the missing slip. Title 29206 has slip,
    // receipt and withdrawal, and only Complementar opens. Title 29205 shows that a changed value
    // blocks Atualizar but not Substituir.
    struct Caso {
        int chave;
        bool boleto, recebido, valorMudou, retirada;
        // Outcome expected of btnNovoBoletoClick, btnSubstituirBoletoClick and
        // btnComplementarClick, in this order.
        QString atualizar, substituir, complementar;
    } casos[] = {
        {29201, false, false, false, false, dialogo, semBoleto, semBoleto},
        {29202, false, true, false, false, recebimentos, semBoleto, semBoleto},
        {29203, true, false, false, false, dialogo, semRetirada, semRecebimento},
        {29204, true, false, false, true, dialogo, substituto, semRecebimento},
        {29205, true, false, true, true, valorMudou, substituto, semRecebimento},
        {29206, true, true, false, true, recebimentos, recebimentos, complementar},
        {29207, true, true, false, false, recebimentos, recebimentos, semRetiradaOuBaixado},
    };
    for (const Caso& c : casos) {
        titulo(c.chave);
        if (c.boleto)
            boletoGuardado(c.chave, c.chave);
        if (c.recebido)
            recebimento(c.chave);
        if (c.retirada)
            instrucao(c.chave, 29290);
        // The instruction is inserted while its type has atualiza_titulo at 0, and the flag is
        // raised only afterwards. The row thus goes in under one setting and the editor reads it
        // under the other, as an instruction that updates the title. The flag stays at 1 until
        // TearDown.
        if (c.valorMudou) {
            exec(u"UPDATE talmo_fin.instrucao_cobranca SET atualiza_titulo = 0 WHERE codigo_instrucao_cobranca = 29291"_s);
            instrucao(c.chave, 29291);
            exec(u"UPDATE talmo_fin.instrucao_cobranca SET atualiza_titulo = 1 WHERE codigo_instrucao_cobranca = 29291"_s);
        }
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        Editor& e = editor(c.chave);
        EXPECT_EQ(resultado([&] { e.btnNovoBoletoClick(); }), c.atualizar);
        // The title is read and shown again before each command, so that what the previous one
        // left in the editor cannot affect the next. The reference e stays good because editor
        // returns the list's one F_Detalhe each time.
        editor(c.chave);
        EXPECT_EQ(resultado([&] { e.btnSubstituirBoletoClick(); }), c.substituir);
        editor(c.chave);
        EXPECT_EQ(resultado([&] { e.btnComplementarClick(); }), c.complementar);
    }
}

TEST_F(BoletoTabTest, AnInvoiceNotAuthorisedBlocksAllButSend)
{
    titulo(29211);
    boletoGuardado(29211, 29211);
    // The check follows a chain: title, relation, outgoing note, electronic invoice. All three
    // rows are needed for the title to reach invoice 7788, whose situation 'E' is the one refused.
    exec(u"INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao) "
         "VALUES (29211, 1, 7788, 'E');"
         "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal) "
         "VALUES (29211, 1, 7788, 29211);"
         "INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, "
         "sequencial_titulo_receber, sequencial_nota_saida) VALUES (29211, 29211, 29211)"_s);
    // TearDown does not delete invoices, so the guard does, also when the test is left early. The
    // outgoing note goes first because it points to the invoice.
    const auto limpa = qScopeGuard([this] {
        exec(u"DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida = 29211;"
             "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 29211"_s);
    });
    const QString recusa = u"Só é possível visualizar o boleto se a Nota Fiscal 7788 estiver Autorizada! Por favor, "
                           "verifique!"_s;
    Editor& e = editor(29211);
    // The four commands are called through member pointers on the same editor and must all give
    // the same text, which shows that the invoice is checked before their own conditions.
    for (auto comando : {&Editor::btnVisualizaBoletoClick, &Editor::btnNovoBoletoClick,
                         &Editor::btnSubstituirBoletoClick, &Editor::btnComplementarClick}) {
        editor(29211);
        EXPECT_EQ(resultado([&] { (e.*comando)(); }), recusa);
    }
    // "Envia" does not check the invoice.
    session->modal.once(u"F_Notify"_s, [](ui::Form& f) { f.close(); });
    // Part of the question is enough to match this answer; the send test below gives the full
    // sentence.
    session->dialogs.answer(ui::mrYes, u"Deseja Gerar Notificação"_s);
    e.btnEnviaClick();
    EXPECT_EQ(NotifyGravado::anexo.nomeArquivo, u"b29211.pdf"_s);
    // Authorised, or no relation at all: the check passes.
    exec(u"UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 29211"_s);
    // The editor is shown again so that the check runs on the title as it stands after the update.
    editor(29211);
    EXPECT_NO_THROW(e.VerificaSituacaoNota(29211));
    // The invoice goes back to 'E' while the relation is removed, so the check can pass only
    // because the title no longer has an invoice.
    exec(u"DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE sequencial_titulo_receber = 29211;"
         "UPDATE talmo_nfe.nota_fiscal SET situacao = 'E' WHERE id_nota_fiscal = 29211"_s);
    EXPECT_NO_THROW(e.VerificaSituacaoNota(29211));
    // In a batch the refusal is raised with the short text.
    exec(u"INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, "
         "sequencial_titulo_receber, sequencial_nota_saida) VALUES (29211, 29211, 29211)"_s);
    // With this flag set the refusal comes as an exception carrying the text, without the closing
    // "Por favor, verifique!", which lets the batch record it against the title.
    e.ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
        e.VerificaSituacaoNota(29211);
        // Reached only if nothing was thrown; without it a check that passed by mistake would
        // leave the test green.
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& x) {
        EXPECT_EQ(QString::fromUtf8(x.what()), u"Só é possível visualizar o boleto se a Nota Fiscal 7788 estiver "
                                               "Autorizada!"_s);
    }
    // The editor is shared with the ordinary commands, which show their refusals on screen, so the
    // flag is put back.
    e.ImpressaoBoletoPelaTelaTituloReceber = false;
}

TEST_F(BoletoTabTest, SendAttachesTheNewestSlipWhateverRowIsSelected)
{
    titulo(29221);
    // The two slips differ in date and in contents, so the bytes received tell which one was
    // attached.
    boletoGuardado(29221, 29221, u"localtimestamp(0) - interval '1 day'"_s, u"antigo"_s);
    boletoGuardado(29221, 29222, u"localtimestamp(0)"_s, u"novo-pdf"_s);
    // The setting is turned off for this test only; TearDown puts it back to 1.
    exec(u"UPDATE talmo_fin.parametros SET enviar_email_boleto = 0 WHERE codigo_empresa = 1"_s);
    Editor& e = editor(29221);
    // Two rows must be there before the order is checked: the newest slip, 29222, comes first.
    ASSERT_EQ(e.qryTituloReceberBoleto->recordCount(), 2);
    EXPECT_EQ(e.qryTituloReceberBoleto->fieldByName(u"ID_TITULO_RECEBER_BOLETO"_s).asFloat(), 29222);
    EXPECT_EQ(e.qryTituloReceberBoleto->fieldByName(u"DESCRICAO_ORIGEM"_s).asString(), u"Manual"_s);
    // With the cursor on the older slip, a send that used the selected row would attach "antigo"
    // and fail the comparison below.
    e.qryTituloReceberBoleto->last(); // the older row selected
    session->modal.once(u"F_Notify"_s, [](ui::Form& f) { f.close(); });
    session->dialogs.answer(ui::mrYes, u"Deseja Gerar Notificação para o Título Selecionado?"_s);
    e.btnEnviaClick();
    EXPECT_EQ(NotifyGravado::bytes, QByteArray("novo-pdf"));
    // The stored "../b29222.pdf" is reduced to its last component, inside the private temporary folder.
    EXPECT_EQ(NotifyGravado::anexo.nomeArquivo, u"b29222.pdf"_s);
    // The "/x" is a dummy file name: absolutePath drops the last component, so both sides come
    // down to a folder written in the same way.
    EXPECT_EQ(QFileInfo(NotifyGravado::anexo.caminhoArquivo).absolutePath(),
              QFileInfo(sys::Machine::userTempFolder() + u"/x"_s).absolutePath());
    EXPECT_EQ(NotifyGravado::tabela, u"TALMO_VEN.ENTIDADE"_s);
    // The process is the key 1 in the entity table named above, not the customer code 3 that the
    // title carries.
    EXPECT_EQ(NotifyGravado::idProcesso, 1);
    EXPECT_TRUE(NotifyGravado::exibeAnexos);
    EXPECT_EQ(NotifyGravado::tags.value(u"<LISTA_ANEXO>"_s), u"b29222.pdf"_s);
    EXPECT_TRUE(NotifyGravado::tags.contains(u"<CLIENTE_TITULOS_VENCIMENTO_DIA>"_s));
    // The due date was inserted as current_date + 5, so the expected text starts from the server's
    // day and not from that of the machine running the test.
    EXPECT_EQ(NotifyGravado::tags.value(u"<TITULO_DATA_VENCIMENTO>"_s),
              tests::serverToday().addDays(5).toString(u"dd/MM/yyyy"_s));
    // The composer clears its subject when created, so an empty one here means that the command
    // supplied none.
    EXPECT_TRUE(NotifyGravado::assunto.isEmpty());
}

TEST_F(BoletoTabTest, TheBatchRecordsEachRefusalAndLeavesStoredSlipsToTheRegister)
{
    // One title for each reason to refuse, and one that already has a slip. The UPDATEs below take
    // away what the helper filled in, so that each title fails for a single reason.
    titulo(29231);                                         // not a collection species
    titulo(29232, u", data_baixa"_s, u", current_date"_s); // settled
    titulo(29233);                                         // without account (below)
    titulo(29234);                                         // not homologated (below)
    titulo(29235);                                         // has a slip: untouched
    boletoGuardado(29235, 29235);
    // The old message on 29231 must be gone after the batch: if it were kept, the joined text
    // checked below would begin with "antiga / ".
    exec(u"UPDATE talmo_fin.titulo_receber SET id_especie_cobranca = NULL WHERE sequencial_titulo_receber = 29231;"
         "UPDATE talmo_fin.titulo_receber SET sequencial_conta_corrente = NULL WHERE sequencial_titulo_receber = 29233;"
         "UPDATE talmo_fin.titulo_receber SET id_especie_cobranca = 104 WHERE sequencial_titulo_receber = 29234;"
         "INSERT INTO talmo_fin.titulo_receb_inconsistencia (id_titulo_receb_inconsistencia, sequencial_titulo_receber,"
         " mensagem) VALUES (29231, 29231, 'antiga')"_s);
    // Called only to open the list with all the titles; the editor it returns is not used here.
    editor(29231);
    db::Query& q = *lista->Q_Titulo_Receber;
    ui::GridView& g = *lista->view_TituloReceber;
    // The list also holds the demo's own titles, so rows are ticked by key and not by position.
    for (int r = 0; r < g.rowCount(); ++r) {
        const qint64 k = g.rowValue(r, u"CHAVE"_s).toLongLong();
        if (k >= 29231 && k <= 29235)
            g.toggleCheck(r, lista->view_TituloReceberCheck);
    }
    // The run stops here if the count is not five, since the batch would then work on the wrong
    // titles.
    ASSERT_EQ(lista->QuantidadeTitulosMarcados(), 5);
    session->dialogs.answer(ui::mrYes, u"Confirma a geração dos boletos dos Títulos selecionados?"_s);
    // One title was refused for lack of homologation: the divergence report is shown at the end.
    session->modal.once(u"TF_Preview"_s, [](ui::Form& f) { f.close(); });
    lista->b_BoletoClick();
    // Nothing pending means that the preview handler was used, so the report did appear.
    EXPECT_EQ(session->modal.pending(), 0);
    // Joins all the messages of a title in order of insertion, so a duplicate or a leftover would
    // show up as an extra " / " part.
    const auto inconsistencia = [this](int k) {
        return value(u"SELECT string_agg(mensagem, ' / ' ORDER BY id_titulo_receb_inconsistencia) FROM "
                     "talmo_fin.titulo_receb_inconsistencia WHERE sequencial_titulo_receber = %1"_s
                         .arg(k));
    };
    EXPECT_EQ(inconsistencia(29231), u"Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo "
                                     "Cobrança!"_s);
    EXPECT_EQ(inconsistencia(29232), u"Não é permitido gerar boleto de títulos liquidados!"_s);
    EXPECT_EQ(inconsistencia(29233), u"Não foi informado a Conta Corrente no Título a Receber!"_s);
    EXPECT_EQ(inconsistencia(29234), u"ATENÇÃO: Não está homologada a impressão de boleto para a conta \" 53678 \", "
                                     "espécie de cobrança 00104 e não será possível a emissão do boleto, por favor, "
                                     "contacte o administrador do sistema!"_s);
    // Still the one slip inserted above: the batch neither added nor removed any for this title.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 29235"_s),
              u"1"_s);
    // The homologation error of 29234 stays noted after the batch, while the batch flag is
    // cleared; left set, it would make the editor's next invoice refusal an exception instead of a
    // message.
    EXPECT_TRUE(lista->F_Detalhe->vErroHomologacao);
    EXPECT_FALSE(lista->F_Detalhe->ImpressaoBoletoPelaTelaTituloReceber);
    // The list read again: the refused titles show "Não" with the cell button.
    ASSERT_TRUE(q.locate(u"CHAVE"_s, 29233));
    EXPECT_EQ(q.fieldByName(u"GERADO"_s).asString(), u"Não"_s);
}

// Works on one demo batch, 29001, in three steps: open and refused, closed but failing to
// generate, then generating under another species. Each step changes the rows in SQL and calls
// AbreSerasa to read them again. After the last two, the number of titles must be the same as at
// the start.
TEST_F(BoletoTabTest, ThePefinSlipNeedsAClosedBatchAndLeavesNoTemporaryTitle)
{
    Editor& e = editor(29001);
    e.PageControl1->setActivePage(e.tsSerasa);
    // The change handler is called by the test itself after the page is set, so that the tab's
    // data is loaded before the checks below.
    e.PageControl1Change();
    ASSERT_TRUE(e.btnVisualizaBoletoSerasa->enabled());
    EXPECT_EQ(e.Q_OrigemSerasa->recordCount(), 1);
    EXPECT_EQ(e.dbgOrigemSerasa->footerText(e.dbgOrigemSerasa->columnByField(u"VALOR"_s)), u"290,00"_s);
    // Taken before any attempt: a temporary title left behind would raise this count.
    const QString antes = value(u"SELECT count(*) FROM talmo_fin.titulo_receber"_s);
    // Open batch: refused with the remittance number.
    exec(u"UPDATE talmo_fin.serasa_pefin SET data_fechamento = NULL, usuario_fechamento = NULL WHERE id_serasa_pefin = 29001"_s);
    e.AbreSerasa();
    session->dialogs.answer(ui::mrOk);
    // The command must both show the message and abort; the text is compared afterwards from the
    // recorded dialogs.
    EXPECT_THROW(e.btnVisualizaBoletoSerasaClick(), ui::Abort);
    EXPECT_EQ(session->dialogs.messages().value(0), u"Atenção! Não é possivel visualizar o boleto pois a remessa "
                                                    "REM-29001 ainda não foi fechada. Por favor, verifique!"_s);
    // Closing user without date proceeds; a failing generation (the approved set-up of species 341 without its
    // snapshot: the divergence refusal and report) leaves no temporary title behind.
    exec(u"UPDATE talmo_fin.serasa_pefin SET usuario_fechamento = 'DEMO' WHERE id_serasa_pefin = 29001"_s);
    // Without this the tab would still hold the batch as read before the update, with no closing
    // user.
    e.AbreSerasa();
    session->dialogs.clear();
    // Two dialogs are expected on this road, each answered by a part of its text.
    session->dialogs.answer(ui::mrOk, u"Houve Alteração na quantidade de registro"_s)
        .answer(ui::mrOk, u"Chave inválida!"_s);
    session->modal.once(u"TF_Preview"_s, [](ui::Form& f) { f.close(); });
    EXPECT_THROW(e.btnVisualizaBoletoSerasaClick(), ui::Abort);
    // Used after the failing and the successful run: the item must not keep the key of a title
    // that has been removed. An empty column is read as the word null to give a definite text.
    const QString gerado = u"SELECT coalesce(sequencial_titulo_gerado::text, 'null') FROM talmo_fin.serasa_pefin_item "
                           "WHERE id_serasa_pefin_item = 29001"_s;
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber"_s), antes);
    EXPECT_EQ(value(gerado), u"null"_s);
    // Counted over the whole table, so the failed run may not have stored a slip on any item.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.serasa_pefin_item WHERE boleto_impresso IS NOT NULL"_s), u"0"_s);
    // A species under approval (warned): the slip is stored on the item and opened; the temporary title is gone.
    // Its set-up snapshot and history rows are put back afterwards (the demo database is shared by the suites).
    exec(u"CREATE TEMP TABLE IF NOT EXISTS h342 AS SELECT * FROM talmo_fin.homologacao_boleto WHERE "
         "id_homologacao_boleto = 342;"
         "CREATE TEMP TABLE IF NOT EXISTS hh342 AS SELECT id_historico_homologacao FROM talmo_fin.historico_homologacao"_s);
    // Saved before the slip is generated, so that the guard can set the account's counter back to
    // the same number.
    const QString numeroBoleto =
        value(u"SELECT numero_boleto FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 341"_s);
    // The guard is set before the first change it undoes, and so also covers a failed ASSERT
    // further down.
    const auto restaura = qScopeGuard([this, numeroBoleto] {
        // An empty text stands for an empty column and has to be written as NULL, or the statement
        // would have no value after the equals sign.
        exec(u"UPDATE talmo_fin.conta_corrente SET numero_boleto = %1 WHERE sequencial_conta_corrente = 341"_s.arg(
            numeroBoleto.isEmpty() ? u"NULL"_s : numeroBoleto));
        // History rows not in the saved list were added by this test and are deleted; row 342 is
        // then replaced by its copy. The temporary tables are dropped last because the statements
        // before them read from them.
        exec(u"DELETE FROM talmo_fin.historico_homologacao WHERE id_historico_homologacao NOT IN "
             "(SELECT id_historico_homologacao FROM hh342);"
             "DELETE FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 342;"
             "INSERT INTO talmo_fin.homologacao_boleto SELECT * FROM h342;"
             "DROP TABLE h342; DROP TABLE hh342"_s);
    });
    exec(u"UPDATE talmo_fin.serasa_pefin_item SET id_especie_cobranca = 342 WHERE id_serasa_pefin_item = 29001"_s);
    e.AbreSerasa();
    session->dialogs.clear();
    session->dialogs.answer(ui::mrOk, u"Conta Corrente em Homologação"_s);
    e.btnVisualizaBoletoSerasaClick();
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber"_s), antes);
    EXPECT_EQ(value(gerado), u"null"_s);
    // The first five bytes are the signature of a PDF, which shows that a real document was
    // stored; the column is binary, hence the conversion to text.
    EXPECT_EQ(value(u"SELECT convert_from(substr(boleto_impresso, 1, 5), 'LATIN1') FROM "
                    "talmo_fin.serasa_pefin_item WHERE id_serasa_pefin_item = 29001"_s),
              u"%PDF-"_s);
    QFile f(registroDesktop);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("open "));
    // Closes the batch again and returns the item to species 341 without a slip. The count of zero
    // stored slips checked above depends on that at the next run.
    exec(u"UPDATE talmo_fin.serasa_pefin SET data_fechamento = localtimestamp(0) WHERE id_serasa_pefin = 29001;"
         "UPDATE talmo_fin.serasa_pefin_item SET boleto_impresso = NULL, id_especie_cobranca = 341 "
         "WHERE id_serasa_pefin_item = 29001"_s);
}

// The demo's road for a title typed by hand: pending (company 1 asks no approval of typed titles), no account of
// its own (the bank's default is the slip's), the approved Itaú pair 343 with a local company; "Atualizar", the
// dialog's "Visualiza", the PDF opened.
TEST_F(BoletoTabTest, ATypedTitleReachesItsSlipPdf)
{
    // A template for three keys: %1 the title, %2 the bank, %3 the collection species. The account
    // and the approval are left out on purpose, so the title gets what the database gives it.
    const QString digitado =
        u"INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
        "codigo_empresa_local, data_emissao, data_vencimento_original, data_vencimento, valor, numero_titulo, multa, "
        "mora_diaria, origem, manual, codigo_banco, id_especie_cobranca, sequencial_especie_titulo, codigo_indice, "
        "codigo_empenho) VALUES (%1, 3, 1, 1, current_date, current_date + 20, current_date + 20, 432.10, 'D-%1', "
        "2, 0.20, 'D', 1, %2, %3, 1, 1, 3101)"_s;
    const QString numeroAntes =
        value(u"SELECT numero_boleto FROM talmo_fin.conta_corrente WHERE sequencial_conta_corrente = 341"_s);
    // These slips are created by the program, which picks their ids, so TearDown's id range may
    // miss them; they are deleted by title instead. The account's slip number is put back as well.
    const auto volta = qScopeGuard([&] {
        exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber BETWEEN 29240 AND 29249;"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = "_s
             + numeroAntes + u" WHERE sequencial_conta_corrente = 341"_s);
    });
    exec(digitado.arg(29240).arg(341).arg(343));
    // Confirms the starting point, pending and without an account. If the database filled in
    // either, the test would take an easier road than the one it is meant to cover.
    ASSERT_EQ(value(u"SELECT situacao_aprovacao || '|' || coalesce(sequencial_conta_corrente::text, '-') FROM "
                    "talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 29240"_s),
              u"P|-"_s);
    Editor& e = editor(29240);
    // Plays the user's part in the dialog: gives the reason, presses the view button and closes.
    // The reason must then turn up in the stored slip.
    session->modal.once(u"TF_Titulo_Receber_Novo_Detalhe_Boleto"_s, [](ui::Form& f) {
        auto& d = dynamic_cast<finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f);
        d.mmJustificativa->setText(u"Boleto do título digitado"_s);
        d.B_VisualizaClick(d.B_Visualiza);
        f.close();
    });
    e.btnNovoBoletoClick();
    // No message at all is accepted: even a warning would mean that the title did not go straight
    // through.
    EXPECT_EQ(session->dialogs.messages(), QStringList{});
    // Count and reason are read as one text, so a second slip fails the check just as a wrong
    // reason does.
    EXPECT_EQ(value(u"SELECT count(*) || '|' || min(justificativa) FROM talmo_fin.titulo_receber_boleto "
                    "WHERE sequencial_titulo_receber = 29240"_s),
              u"1|Boleto do título digitado"_s);
    const QString linha = value(
        u"SELECT linha_digitavel_boleto FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 29240"_s);
    // The line begins with the bank, 341, and ends with the value in cents padded to ten digits:
    // 432.10 becomes 0000043210.
    EXPECT_TRUE(linha.startsWith(u"34191"_s) && linha.endsWith(u"0000043210"_s)) << linha.toStdString();
    // The merged PDF opened, the title's slip in it.
    QFile registro(registroDesktop);
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    const QStringList comandos = QString::fromUtf8(registro.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Exactly one document may be opened; the path is then taken from that line.
    ASSERT_EQ(comandos.size(), 1);
    ASSERT_TRUE(comandos[0].startsWith(u"open "_s));
    QPdfDocument pdf;
    // mid(5) skips the five characters of "open " and leaves the path.
    ASSERT_EQ(pdf.load(comandos[0].mid(5)), QPdfDocument::Error::None);
    const QString texto = pdf.getAllText(0).text();
    EXPECT_TRUE(texto.contains(u"432,10"_s)) << texto.toStdString();
    // The line stored on the title must be the one printed, so database and paper agree.
    EXPECT_TRUE(texto.contains(linha)) << texto.toStdString();

    // A typed title the demo cannot serve is refused naming what it lacks.
    const QString semHomologacao = u"ATENÇÃO: Não está homologada a impressão de boleto para a conta 0012345, "
                                   "espécie de cobrança 00104  e não será possível a emissão do boleto, por favor, "
                                   "contacte o administrador do sistema!"_s;
    // Both titles lack an account of their own, so each depends on the default account of its
    // bank: 748 has none, while 104 has one that is not approved for species 104.
    struct Caso {
        int chave, banco, especie;
        QString recusa;
    } casos[] = {
        // bank 748 has no default account
        {29241, 748, 1, u"Não foi informado a Conta Corrente no Título a Receber e o seu banco não tem conta padrão!"_s},
        // the Caixa's default account, named although the title has none of its own
        {29242, 104, 104, semHomologacao},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        exec(digitado.arg(c.chave).arg(c.banco).arg(c.especie));
        Editor& outro = editor(c.chave);
        EXPECT_EQ(resultado([&] { outro.btnNovoBoletoClick(); }), c.recusa);
        // A refused title must not leave a slip row behind.
        EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1"_s
                            .arg(c.chave)),
                  u"0"_s);
    }
}
