// The native manager's CTe send and resolve, opened as the register's e&Doc press opens it, on a demo
// database, against the fake tax authority on 127.0.0.1 (TLS, the test A1).
#include "tests/edoc/native/envio_cte_fixture.h"
#include "edoc/api/document_manager_factory.h"
#include "platform/sys/desktop.h"
#include "tests/edoc/abastecimento_janela.h"
#include <QScopeGuard>
#include <QTemporaryDir>
#include "platform/db/query.h"
#include "platform/ui/testing/cut_texts.h"
#include "platform/db/traffic.h"

namespace {

using edoc::TF_eDoc_Nativo;
using Fake = peers::FakeTaxAuthority;
using edoctest::EnvioCTeTest;
using edoctest::preto;
using edoctest::verde;
using edoctest::vermelho;

// ---- a send

TEST_F(EnvioCTeTest, TheDemoCteIsSentOnceAndStoredAuthorisedWithItsDocument)
{
    // The key is read before the send, so that the later look into arquivo_tx2 ties the stored
    // request to this CTe and not to whatever the send wrote last.
    const QString k = chave(2);
    // the module's role, as the program sets it: the clerk on record is the login, not the role
    exec(QStringLiteral("SET ROLE talmo_user"));
    naJanela({2}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        // Only the first two lines are held to a fixed place. The result line is searched by its
        // text, so lines written in between do not break the test.
        EXPECT_EQ(linhas(w).mid(0, 2), (QStringList{QStringLiteral("CTe 1002 enviado a SEFAZ."),
                                                    QStringLiteral("CTe 1002 aguardando retorno da SEFAZ")}));
        const auto resultado = linha(w, QStringLiteral("Resultado"));
        EXPECT_EQ(resultado.first, QStringLiteral("CTe: 000001002 : Resultado: 100  Autorizado o uso do CT-e"));
        EXPECT_EQ(resultado.second, verde);
        // Progress lines are black. Green and red are kept for the outcome of a CTe, which is why
        // the tests read the colour together with the text.
        EXPECT_EQ(w.RichProgresso_->lineColor(0), preto);
        // Saves a picture of the window while it is still open; no expectation depends on it.
        ui::testing::grab(&w, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("gerenciador_envio_cte.png")));
    });
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    EXPECT_EQ(campo(2, "situacao"), QStringLiteral("A"));
    // The expected protocol is cut out of the reply itself: a reply "..<nProt>150</nProt>.." gives
    // "150</nProt>.." after the first cut and "150" after the second. The test thus needs no fixed
    // number from the fake.
    EXPECT_EQ(campo(2, "numero_protocolo"),
              QString::fromUtf8(fake.lastReply(QStringLiteral("CTeRecepcaoSincV4")))
                  .section(QStringLiteral("<nProt>"), 1)
                  .section(QStringLiteral("</nProt>"), 0, 0));
    EXPECT_FALSE(campo(2, "data_autorizacao").isEmpty());
    // In PostgreSQL SET ROLE changes CURRENT_USER but leaves SESSION_USER at the login. The
    // expected clerk comes from SESSION_USER, and the next check fails if the role's name is
    // stored instead.
    EXPECT_EQ(campo(2, "usuario_transmissao"), value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
    EXPECT_NE(campo(2, "usuario_transmissao"), QStringLiteral("talmo_user"));
    // The checks above are EXPECTs, which do not leave the test when they fail, so this reset is
    // reached and the connection gives the role back.
    exec(QStringLiteral("RESET ROLE"));
    EXPECT_EQ(campo(2, "forma_emissao"), QStringLiteral("1"));
    EXPECT_TRUE(campo(2, "arquivo_tx2").contains(k));
    expectFileStored(2);
}

// A received CTe whose stored XML is empty: its DACTE is drawn from the CTe component's own file of the key
// (key + "-cte.xml"), which is stored on the CTe's row, and shown in the merged "Dactes…pdf".
TEST_F(EnvioCTeTest, AReceivedCteIsFoundByItsOwnFileStoredOnItsRowAndPreviewed)
{
    const int id = copia();
    naJanela({id}, [&](TF_eDoc_Nativo& w) { envia(w); });
    ASSERT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    const QString k = chave(id);
    // The authorised file is kept in memory before the row loses its arquivo_cte; the final
    // comparison needs it to prove that the preview put the same text back.
    const QString arquivo = QString::fromUtf8(tests::readFile(ambiente->arquivoAutorizado(k)));
    ASSERT_FALSE(arquivo.isEmpty());
    exec(QStringLiteral("UPDATE talmo_fis.cte SET arquivo_cte = NULL WHERE id_cte = %1;"
                        "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie,"
                        " id_nota_fiscal, importada, situacao, chave_acesso_nfe) VALUES (98301, 1, 301, 'CTe', %1, 1, 'F', '%2');"
                        "INSERT INTO talmo_fis.mde_xmlnfe (chave, arquivo_zip_nome, arquivo_xml) VALUES ('%2', 'CTe%2', '')")
             .arg(id)
             .arg(k));
    // Runs at every exit, a failed ASSERT included, so the entry and the stored XML row do not
    // stay behind for a later test.
    const auto semRecebida = qScopeGuard([this] {
        exec(QStringLiteral("DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 98301;"
                            "DELETE FROM talmo_fis.mde_xmlnfe"));
    });
    // Locals are destroyed in reverse order: the open command is put back first, then this folder
    // is deleted, so the test's opener is never left pointing at a folder that is gone.
    QTemporaryDir pasta;
    edoctest::abastecimento::abridorDeTeste(pasta.path());
    const auto limpa = qScopeGuard([] { sys::Desktop::setOpenCommand({}); });
    QStringList vistas;
    // The handler has to be registered before gerenciarNFe, which opens the window. The log is
    // copied to `vistas` inside it, as the window is closed by the time the lines are compared.
    session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<TF_eDoc_Nativo&>(f);
        edoctest::esperaStatusDaEntrada(w);
        ui::testing::click(w.btnPreview);
        vistas = linhas(w);
        w.B_SairClick();
    });
    // gerenciarNFe gets the id of the CTe, not the entry's 98301; the entry points to it through
    // id_nota_fiscal. The 301 in the expected lines is the entry's own number.
    edoc::IImplementsEdocRef m = edoc::criarGerenciadorEdoc(1);
    m->fncSetIdentificador(QStringLiteral("Ex_F_Nota_Entrada_Novo"));
    m->gerenciarNFe(id);
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("Buscando documento eletrônico..."),
                                   QStringLiteral("Realizando download da CT-e 301 ..."),
                                   QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ...")}));
    // The column was set to NULL above, so a full match can come only from the preview having
    // stored the component's file on the row.
    EXPECT_EQ(campo(id, "arquivo_cte"), arquivo);
    EXPECT_TRUE(tests::readFile(QDir(pasta.path()).filePath(QStringLiteral("abertos"))).contains("/Dactes"));
    // The protocol is looked for in the text of the PDF that was opened, which shows that the
    // DACTE was drawn from this CTe's authorised XML and is not a blank page.
    const QString texto = edoctest::abastecimento::textoPdf(QDir(pasta.path()).filePath(QStringLiteral("aberto.pdf")));
    EXPECT_TRUE(texto.contains(campo(id, "numero_protocolo"))) << texto.toStdString();
}

// Each CTe more in a send costs the same statements: the selection ticked again after the send, the lists and
// the services of the batch do not grow with every CTe sent before.
TEST_F(EnvioCTeTest, EachCteMoreInASendCostsTheSameStatements)
{
    // One entry per batch: the database round trips that its send took.
    QList<quint64> idas;
    // The sizes grow in equal steps so that the differences can be compared. With a fixed cost F
    // and c per CTe the batches take F+2c, F+4c and F+6c, and both differences are 2c. A cost that
    // grew with the CTe already sent would make the second one larger.
    for (int n : {2, 4, 6}) {
        QList<int> ids;
        for (int i = 0; i < n; ++i)
            ids << copia();
        // The list of ids behind clause 15 outlives the round, so it is emptied first; otherwise
        // the CTe of the earlier batches would be selected again and the count would no longer be
        // n.
        frame::LimpaClausulaIn(15);
        for (int id : ids)
            frame::InsereClausulaIn(15, id);
        session->modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            edoctest::esperaStatusDaEntrada(w);
            w.b_SelecionarTodosClick();
            // The counter is read after the opening status query and the ticking, so neither is
            // charged to the send.
            const db::Traffic antes = db::traffic(*conn);
            envia(w);
            idas << db::traffic(*conn).roundTrips() - antes.roundTrips();
            EXPECT_EQ(w.Q_CTeSelecionado->recordCount(), n) << "the sent CTe stay ticked";
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
        for (int id : ids)
            EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A")) << id;
    }
    // An ASSERT, because the next line indexes the list: a round whose window did not open would
    // have added nothing to it.
    ASSERT_EQ(idas.size(), 3);
    EXPECT_EQ(idas[2] - idas[1], idas[1] - idas[0]) << idas[0] << " " << idas[1] << " " << idas[2];
}

// One row of the reception table: the code the fake is told to give and what must be left of it in
// the database and in the log. `nome` also ends the name of the test.
struct CasoRecepcao {
    const char* nome;
    int cStat;
    const char* situacao;
    const char* linha; // the result line's text after "Resultado: "
    QColor cor;
};

// Joins the send fixture with the table, so each code runs as a test of its own with a fresh
// set-up.
class CodigosRecepcao : public EnvioCTeTest, public ::testing::WithParamInterface<CasoRecepcao> { };

TEST_P(CodigosRecepcao, EachCodeLeavesItsStateAndLine)
{
    const CasoRecepcao& c = GetParam();
    const int id = copia();
    // Set before the window opens, since the code has to be in place when the send reaches the
    // fake.
    fake.setReceptionStatus(c.cStat);
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        const auto l = linha(w, QStringLiteral("Resultado: "));
        // The start of the line carries the number of the copy, which differs from run to run, so
        // only its end is compared. The table's texts are narrow literals with accents, hence
        // fromUtf8.
        EXPECT_TRUE(l.first.endsWith(QString::fromUtf8(c.linha))) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(l.second, c.cor);
    });
    EXPECT_EQ(campo(id, "situacao"), QString::fromLatin1(c.situacao));
    // One reception for every code: not even 103 or 104, which leave the CTe without a final
    // answer, may lead to a second post.
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    // A denial is final and stores its date in data_cancelamento. The replication flag must read
    // "f" afterwards, so that later statements on this connection are not taken for replicated
    // ones.
    if (c.cStat == 110) {
        EXPECT_FALSE(campo(id, "data_cancelamento").isEmpty());
        EXPECT_EQ(value(QStringLiteral("SELECT pkg_rpl.em_replicacao()")), QStringLiteral("f"));
    } else {
        EXPECT_TRUE(campo(id, "data_cancelamento").isEmpty());
    }
    // Both sides are booleans, so this checks two rules at once: the XML is stored on a 100, and
    // it is absent on any other code of the table.
    EXPECT_EQ(campo(id, "arquivo_cte").isEmpty(), c.cStat != 100);
}

// Only 100 authorises and only 110 denies. The other four leave "P", rejections 215 and 678
// included, so a later resolve has to settle them. The lambda turns `nome` into the test's suffix,
// which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CodigosRecepcao,
    ::testing::Values(CasoRecepcao{"autorizado", 100, "A", "100  Autorizado o uso do CT-e", verde},
                      CasoRecepcao{"recebido", 103, "P", "103  Arquivo recebido com sucesso", vermelho},
                      CasoRecepcao{"processado", 104, "P", "104  Arquivo processado", vermelho},
                      CasoRecepcao{"schema", 215, "P", "215  Rejeição: Falha no schema XML", vermelho},
                      CasoRecepcao{"consumo", 678, "P", "678  Rejeição: Consumo Indevido", vermelho},
                      CasoRecepcao{"denegado", 110, "G", "110  Uso Denegado", vermelho}),
    [](const auto& info) { return std::string(info.param.nome); });

// A 204 says that the authority already has this key. The same press must then go on to consult it
// and apply the answer, with no need for the clerk to press resolve.
TEST_F(EnvioCTeTest, AKeyTheAuthorityHoldsIsConsultedAndAppliedNeverSentAgain)
{
    const int id = copia();
    naJanela({id}, [&](TF_eDoc_Nativo& w) { envia(w); });
    ASSERT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    // Kept for the end: the row must get back the protocol of the first authorisation, not a new
    // one.
    const QString protocolo = campo(id, "numero_protocolo");
    // the row back in typing (a restored copy): the authority answers 204
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D', numero_protocolo = NULL, arquivo_cte = NULL"
                        " WHERE id_cte = %1")
             .arg(id));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        // The log has to show the whole path: the duplicate in red, the query that follows it,
        // then the 100 in green.
        const auto duplicidade = linha(w, QStringLiteral("Resultado: 204"));
        EXPECT_EQ(duplicidade.second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_FALSE(linha(w, QStringLiteral("Consultando CTe ...")).first.isEmpty());
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 100")).second, verde);
    });
    EXPECT_EQ(recepcoes(), 2); // the first send and the one that got 204
    // The single query is the one that the 204 set off; no resolve is pressed in this test.
    EXPECT_EQ(consultas(), 1);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(campo(id, "numero_protocolo"), protocolo);
    expectFileStored(id);
}

TEST_F(EnvioCTeTest, ANumberAuthorisedUnderAnotherKeyNamesThatKeyAndItsState)
{
    const int primeiro = copia();
    naJanela({primeiro}, [&](TF_eDoc_Nativo& w) { envia(w); });
    ASSERT_EQ(campo(primeiro, "situacao"), QStringLiteral("A"));
    // The second copy takes the document number of the first. The ASSERT makes sure that the keys
    // still differ, as equal keys would end in the 204 case above instead.
    const int segundo = copia(1, campo(primeiro, "numero_documento").toInt());
    ASSERT_NE(chave(segundo), chave(primeiro));
    naJanela({segundo}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        // The line has to name the key that holds the number and the state of that key, because
        // nothing stored on the second row leads to it.
        const auto l = linha(w, QStringLiteral("a SEFAZ já tem este número com a chave"));
        EXPECT_TRUE(l.first.contains(chave(primeiro))) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(l.first.contains(QStringLiteral("100 Autorizado o uso do CT-e"))) << l.first.toStdString();
        EXPECT_EQ(l.second, vermelho);
    });
    // The authorisation belongs to the other key, so neither its state nor its protocol may be
    // copied to this row.
    EXPECT_EQ(campo(segundo, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(campo(segundo, "numero_protocolo").isEmpty());
    // Confirms the premise: the fake answered 539, the rejection for a number already used under
    // another key, and not the 204 for the same key.
    EXPECT_EQ(fake.receptionAnswer(chave(segundo)), 539);
}

// ---- lost replies

struct CasoPerda {
    // `perda` and `falha` go to the fake as they are, and each row sets exactly one of them: three
    // lose the reply on its way, the last answers with a page that is no CTe reply.
    const char* nome;
    Fake::ReplyLoss perda;
    Fake::Misbehaviour falha;
    const char* resolvido; // the state a resolve finds
};

class RespostasPerdidas : public EnvioCTeTest, public ::testing::WithParamInterface<CasoPerda> { };

// After a lost reply nobody can tell whether the CTe was authorised. It must therefore stay "P",
// be refused by a second send, and change only through a query.
TEST_P(RespostasPerdidas, TheCteStaysInProcessingAndOnlyAResolveSettlesIt)
{
    const CasoPerda& c = GetParam();
    if (c.perda == Fake::ReplyLoss::Stall)
        ambiente->configurar(1);
    const int id = copia();
    fake.setReplyLoss(c.perda);
    fake.setMisbehaviour(c.falha);
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        // The red line must tell the clerk which button to use next, since the send itself can no
        // longer settle the CTe.
        EXPECT_EQ(linha(w, QStringLiteral("Utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
        // Inside a lambda a failed ASSERT leaves only the lambda; the checks after naJanela still
        // run.
        ASSERT_EQ(campo(id, "situacao"), QStringLiteral("P"));
        // a second press refuses it
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido enviar CTe fechado e em Digitação!"));
        envia(w);
        // The fake is put right only after the second press. That press is refused by the state of
        // the row, so it never gets as far as the network.
        fake.setReplyLoss(Fake::ReplyLoss::None);
        fake.setMisbehaviour(Fake::Misbehaviour::None);
        resolve(w);
    });
    // Nothing pending means that the scripted refusal really was shown; a second send that went
    // through in silence would leave its answer in the queue.
    EXPECT_EQ(session->dialogs.pending(), 0);
    // One reception and one query in all four cases, the HTML page included: the second press
    // posted nothing.
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(consultas(), 1);
    EXPECT_EQ(campo(id, "situacao"), QString::fromLatin1(c.resolvido));
    if (QLatin1String(c.resolvido) == QLatin1String("A")) {
        EXPECT_EQ(campo(id, "numero_protocolo").isEmpty(), false);
        expectFileStored(id);
    } else {
        // A CTe that the authority does not hold goes back to typing with normal emission and no
        // file, ready to be sent again.
        EXPECT_EQ(campo(id, "forma_emissao"), QStringLiteral("1"));
        EXPECT_TRUE(campo(id, "arquivo_cte").isEmpty());
    }
}

// In the first three rows the fake has already authorised the CTe and only the answer is lost, so
// the resolve finds "A". In the "html" row the authority ends up with nothing under the key, and
// the resolve finds "D".
INSTANTIATE_TEST_SUITE_P(
    Table, RespostasPerdidas,
    ::testing::Values(CasoPerda{"espera", Fake::ReplyLoss::Stall, Fake::Misbehaviour::None, "A"},
                      CasoPerda{"queda", Fake::ReplyLoss::Drop, Fake::Misbehaviour::None, "A"},
                      CasoPerda{"truncada", Fake::ReplyLoss::Truncate, Fake::Misbehaviour::None, "A"},
                      CasoPerda{"html", Fake::ReplyLoss::None, Fake::Misbehaviour::Html, "D"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- resolve

TEST_F(EnvioCTeTest, ResolveAppliesWhatTheAuthorityHolds)
{
    // authorised, then cancelled at the authority; one it never got; two unreadable replies
    const int autorizado = copia(), cancelado = copia(), ausente = copia(), comCodigo = copia(), semCodigo = copia(),
              outraChave = copia();
    // Only two of the six copies are sent. The others are never received, so their answers come
    // from the fake's lack of a record or from a scripted reply.
    naJanela({autorizado, cancelado}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        // the cancellation event registered at the authority (as the cancellation sends it)
        const QString r = w.spdCTe_.CancelarCTEvento(chave(cancelado), campo(cancelado, "numero_protocolo"), QStringLiteral("1"),
                                                     QDateTime::currentDateTime().toOffsetFromUtc(-4 * 3600).toString(Qt::ISODate),
                                                     QStringLiteral("Erro na digitação do valor do frete"));
        // 135 is the code of an event registered and linked to its CTe. The event went straight
        // through the component, past the manager, so the row is still "A" just below.
        EXPECT_TRUE(r.contains(QStringLiteral("<cStat>135</cStat>"))) << r.toStdString();
    });
    ASSERT_EQ(campo(cancelado, "situacao"), QStringLiteral("A"));
    // State, protocol and file are wiped on all six rows, so that whatever is found on them later
    // was written by the resolve.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'P', numero_protocolo = NULL, arquivo_cte = NULL"
                        " WHERE id_cte IN (%1, %2, %3, %4, %5, %6)")
             .arg(outraChave)
             .arg(autorizado)
             .arg(cancelado)
             .arg(ausente)
             .arg(comCodigo)
             .arg(semCodigo));
    // `linha` is a piece of text that must appear somewhere in the log, and `situacao` the state
    // that the resolve must leave.
    struct Caso {
        int id;
        QByteArray resposta; // scripted query reply; empty: from the fake's memory
        const char* situacao;
        const char* linha;
    };
    // The root element is left open here; each scripted reply adds its own content and the closing
    // tag.
    const QByteArray cabeca = "<retConsSitCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><tpAmb>2</tpAmb>"
                              "<verAplic>MS</verAplic>";
    // This event carries a 135 but does not say which kind of event it is. It must not be read as
    // a cancellation: the CTe that gets it ends in "P", not in "C".
    const QByteArray eventoSemTipo = "<procEventoCTe versao=\"4.00\"><eventoCTe/><retEventoCTe versao=\"4.00\"><infEvento>"
                                     "<cStat>135</cStat></infEvento></retEventoCTe></procEventoCTe>";
    // The first three are answered from the fake's memory and end as authorised, cancelled and
    // unknown. The other three stay in "P": one has a 100 but no authorised XML, one a protocol of
    // another key, and one no code that can be read as a number.
    const std::vector<Caso> casos = {
        {autorizado, {}, "A", "100  Autorizado o uso do CT-e"},
        {cancelado, {}, "C", "Cancelamento de CT-e homologado"},
        {ausente, {}, "D", "217  Rejeição: CT-e não consta na base de dados da SEFAZ"},
        {comCodigo,
         cabeca + "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>50</cUF>" + eventoSemTipo
             + "</retConsSitCTe>",
         "P", "ficou em Processamento sem o seu XML"},
        // an authorisation of another key is not applied
        {outraChave,
         cabeca + "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>50</cUF><protCTe versao=\"4.00\">"
                  "<infProt><tpAmb>2</tpAmb><verAplic>MS</verAplic><chCTe>"
             + chave(autorizado).toUtf8()
             + "</chCTe><dhRecbto>2026-12-16T10:00:00-04:00</dhRecbto><nProt>150260000000001</nProt><digVal>AAAA</digVal>"
               "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></retConsSitCTe>",
         "P", "a resposta da SEFAZ é da chave"},
        {semCodigo,
         cabeca + "<xMotivo>Sem código</xMotivo><procEventoCTe versao=\"4.00\"><eventoCTe/><retEventoCTe versao=\"4.00\">"
                  "<infEvento><xMotivo>Evento</xMotivo></infEvento></retEventoCTe></procEventoCTe></retConsSitCTe>",
         "P",
         "não é um valor inteiro válido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        // Set anew for each case: an empty reply also withdraws the script of the case before it.
        fake.setQueryReply(c.resposta);
        naJanela({c.id}, [&](TF_eDoc_Nativo& w) {
            resolve(w);
            EXPECT_FALSE(linha(w, QString::fromUtf8(c.linha)).first.isEmpty()) << linhas(w).join('\n').toStdString();
            EXPECT_EQ(linhas(w).value(0), QStringLiteral("Consultando CTe ..."));
        });
        EXPECT_EQ(campo(c.id, "situacao"), QString::fromLatin1(c.situacao));
    }
    EXPECT_EQ(campo(ausente, "forma_emissao"), QStringLiteral("1"));
    EXPECT_FALSE(campo(cancelado, "data_cancelamento").isEmpty());
    EXPECT_TRUE(campo(outraChave, "numero_protocolo").isEmpty());
    // 110111 is the CT-e event type for a cancellation, so the stored XML is that of the event and
    // not that of the CTe.
    EXPECT_TRUE(campo(cancelado, "xml_cancelamento").contains(QStringLiteral("110111")));
    expectFileStored(autorizado);
    // an authorisation without the authorised file (the copy's key was never sent) is not stored as authorised
    EXPECT_TRUE(campo(comCodigo, "arquivo_cte").isEmpty());
    // Still the two receptions of the first window: six resolves have sent nothing.
    EXPECT_EQ(recepcoes(), 2);
}

TEST_F(EnvioCTeTest, ResolveIsRefusedOutsideNormal)
{
    const int id = copia();
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(id));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        // The text is set directly, so no confirmation is scripted for it; picking the entry as a
        // user does would ask first, as in the SVC-RS test.
        w.comboModo->setText(QStringLiteral("SVC-RS"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        resolve(w);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The refusal comes before any request, and the row keeps its "P" for a later resolve in
    // Normal.
    EXPECT_EQ(consultas(), 0);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("P"));
}

TEST_F(EnvioCTeTest, ACteSentThroughSvcRsIsConsultedThere)
{
    // The copy is made with emission 7, the value that the row must still hold after a send
    // through SVC-RS. The dropped reply then leaves it in "P", to be resolved.
    const int id = copia(7);
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        // The answers are used up in the order given: first the question, then the notice that
        // names the new mode. Both must be queued before the entry is picked, as the boxes open
        // during that call.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente mudar")).answer(ui::mrOk, QStringLiteral("SVC-RS"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("SVC-RS"));
        envia(w);
        ASSERT_EQ(campo(id, "situacao"), QStringLiteral("P"));
        EXPECT_EQ(campo(id, "forma_emissao"), QStringLiteral("7"));
        fake.setReplyLoss(Fake::ReplyLoss::None);
        // The window has to return to Normal because the resolve is refused in any other mode. The
        // service to consult must therefore come from the row's emission and not from the window.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja realmente mudar")).answer(ui::mrOk, QStringLiteral("Normal"));
        ui::testing::pickEntry(w.comboModo, QStringLiteral("Normal"));
        resolve(w);
        // The query used the SVC-RS service, yet the component is back in Normal afterwards, so
        // the next CTe is not sent through the wrong service.
        EXPECT_EQ(w.spdCTe_.ModoOperacao(), fiscal::moNormal);
    });
    // The path of the last request proves where the query went; the state alone would not tell the
    // two services apart.
    EXPECT_TRUE(fake.lastPath().contains(QStringLiteral("/SVC-RS-2/CTeConsultaV4"))) << fake.lastPath().toStdString();
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    expectFileStored(id);
}

// ---- the selection

TEST_F(EnvioCTeTest, TheSelectionChecksRefuseBeforeAnyRowChanges)
{
    // One refusal: the row's state and closed flag, the mode of the window, the button pressed and
    // the notices expected, in their order.
    struct Caso {
        const char* nome;
        const char* situacao;
        int fechado;
        const char* modo;
        const char* botao; // "E" or "R"
        QStringList avisos;
    } casos[] = {
        {"autorizado", "A", 1, "Normal", "E",
         {"Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso tenha CTe em "
          "Processamento."}},
        {"reaberto", "D", 0, "Normal", "E", {"Atenção! Somente é permitido enviar CTe fechado e em Digitação!"}},
        {"resolver digitação", "D", 1, "Normal", "R",
         {"Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão enviar caso tenha CTe em "
          "Digitação."}},
        {"FS-DA sem motivo", "D", 1, "FS-DA", "E",
         {"Atenção! Informe o motivo da Contingência para prosseguir! ", "não transmite no modo FS-DA"}},
        {"EPEC", "D", 1, "EPEC", "E", {"não transmite no modo EPEC"}},
        {"NFF", "D", 1, "NFF", "E", {"não transmite no modo NFF"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = copia();
        naJanela({id}, [&](TF_eDoc_Nativo& w) {
            // The row is changed with the window already open, so the refusal has to rest on the
            // row as it stands at the press.
            exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = '%1', fechado = %2 WHERE id_cte = %3")
                     .arg(QLatin1String(c.situacao))
                     .arg(c.fechado)
                     .arg(id));
            w.comboModo->setText(QLatin1String(c.modo));
            // All notices are queued before the press, because they open inside it. FS-DA without
            // a reason shows two: the missing reason first, then that this mode does not transmit.
            for (const QString& aviso : c.avisos)
                session->dialogs.answer(ui::mrOk, aviso);
            QLatin1String(c.botao) == QLatin1String("E") ? envia(w) : resolve(w);
            EXPECT_EQ(session->dialogs.pending(), 0);
        });
        EXPECT_EQ(campo(id, "situacao"), QLatin1String(c.situacao));
        // The clerk of the transmission is written by a send, so an empty column shows that the
        // refusal came before the first update.
        EXPECT_TRUE(campo(id, "usuario_transmissao").isEmpty());
    }
    // nothing ticked
    const int id = copia();
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        // The window opens with its CTe ticked, so the empty selection has to be made by hand.
        w.b_DesmarcarTodosClick();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Selecione um CTe para prosseguir! "));
        envia(w);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Counted over all the cases above and the empty selection: none of them reached the
    // authority.
    EXPECT_EQ(recepcoes(), 0);
    EXPECT_EQ(consultas(), 0);
}

TEST_F(EnvioCTeTest, TwoCteOfOneNumberAreEachSentOnce)
{
    // Both copies have the number 7001 and differ only in the third argument. A batch that told
    // its CTe apart by number would send one of them twice or miss the other.
    const int a = copia(1, 7001, 1), b = copia(1, 7001, 2);
    naJanela({a, b}, [&](TF_eDoc_Nativo& w) { envia(w); });
    EXPECT_EQ(recepcoes(), 2);
    for (int id : {a, b}) {
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A")) << id;
        EXPECT_EQ(fake.receptionAnswer(chave(id)), 100) << id;
    }
}

TEST_F(EnvioCTeTest, ACteChangedAfterTheCheckIsSkippedAndAFailingStoreLeavesProcessing)
{
    // The order counts: `primeiro` has to go to processing before `mudado` is reached, and
    // `ultimo` shows that the batch goes on after both failures.
    const int primeiro = copia(), mudado = copia(), recusa = copia(), ultimo = copia();
    // while the first goes to processing, another station authorises `mudado`; the row of `recusa`
    // refuses its authorisation
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.teste_envio() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN"
                        "   IF NEW.id_cte = %1 AND NEW.situacao = 'P' THEN"
                        "     UPDATE talmo_fis.cte SET situacao = 'A', numero_protocolo = '999' WHERE id_cte = %2;"
                        "   END IF;"
                        "   IF NEW.id_cte = %3 AND NEW.situacao = 'A' THEN RAISE EXCEPTION 'gravação recusada'; END IF;"
                        "   RETURN NEW;"
                        " END $$;"
                        "CREATE TRIGGER tg_teste_envio BEFORE UPDATE ON talmo_fis.cte FOR EACH ROW"
                        " WHEN (pg_trigger_depth() = 0) EXECUTE FUNCTION pg_temp.teste_envio()")
             .arg(primeiro)
             .arg(mudado)
             .arg(recusa));
    // The trigger's own UPDATE runs at trigger depth 1, and the WHEN clause lets it pass without
    // calling the function again. Only the statements of the program set it off.
    naJanela({primeiro, mudado, recusa, ultimo}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        EXPECT_EQ(linha(w, QStringLiteral("não foi enviado")).second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("gravação recusada")).second, vermelho);
    });
    // Three of four: the CTe that the other station authorised is left out, while the one whose
    // store fails had already been posted.
    EXPECT_EQ(recepcoes(), 3);
    // 0 means that the fake never received this key. The "999" checked next is the other station's
    // protocol, which the batch must not overwrite.
    EXPECT_EQ(fake.receptionAnswer(chave(mudado)), 0);
    EXPECT_EQ(campo(mudado, "numero_protocolo"), QStringLiteral("999"));
    // The failed store is undone as a whole. The authority has authorised this CTe, so the row
    // stays in "P" for a resolve, without half of the result.
    EXPECT_EQ(campo(recusa, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(campo(recusa, "numero_protocolo").isEmpty());
    EXPECT_TRUE(campo(recusa, "arquivo_cte").isEmpty());
    for (int id : {primeiro, ultimo})
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A")) << id;
}

TEST_F(EnvioCTeTest, ACteFailingItsTagChecksIsSkippedWithItsLines)
{
    const int ruim = copia(), bom = copia();
    // Without the ICMS rate the CTe fails the tag checks, which come before the row is touched;
    // hence it keeps "D" and has no transmission clerk.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET icms_aliquota = NULL WHERE id_cte = %1").arg(ruim));
    naJanela({ruim, bom}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        EXPECT_EQ(linha(w, QStringLiteral("O campo Alíquota ICMS deverá ser preenchido.")).second, vermelho)
            << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(linha(w, QStringLiteral("CTe %1 enviado").arg(campo(ruim, "numero_documento"))).first.isEmpty());
    });
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(campo(ruim, "situacao"), QStringLiteral("D"));
    EXPECT_TRUE(campo(ruim, "usuario_transmissao").isEmpty());
    EXPECT_EQ(campo(bom, "situacao"), QStringLiteral("A"));
}

// ---- local refusals, a file that failed, a changed CTe under an unanswered key

TEST_F(EnvioCTeTest, ACteRefusedBeforeThePostGoesBackToTypingAndTheBatchGoesOn)
{
    const int ruim = copia(), bom = copia();
    // passes the tag checks; the component refuses it before the post (a production CTe: no production
    // server in the list)
    exec(QStringLiteral("UPDATE talmo_fis.cte SET tipo_ambiente = 1 WHERE id_cte = %1").arg(ruim));
    const QString numero = campo(ruim, "numero_documento");
    naJanela({ruim, bom}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        // The refusal must name the CTe and its cause, and no line may say that it was sent or is
        // in processing, as that would send the clerk to the resolve for nothing.
        const auto recusa = linha(w, QStringLiteral("CTe %1 não foi enviado").arg(numero));
        EXPECT_EQ(recusa.second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(recusa.first.contains(QStringLiteral("ambiente 1"))) << recusa.first.toStdString();
        EXPECT_TRUE(linha(w, QStringLiteral("CTe %1 enviado a SEFAZ").arg(numero)).first.isEmpty());
        EXPECT_TRUE(linha(w, QStringLiteral("ficou em Processamento")).first.isEmpty());
        EXPECT_FALSE(linha(w, QStringLiteral("CTe %1 enviado a SEFAZ").arg(campo(bom, "numero_documento"))).first.isEmpty());
    });
    EXPECT_EQ(recepcoes(), 1);
    // Nothing left the machine, so it is certain that the authority does not hold the CTe and it
    // can go back to "D". After a lost reply that certainty is missing and "P" is kept.
    EXPECT_EQ(campo(ruim, "situacao"), QStringLiteral("D"));
    EXPECT_EQ(campo(bom, "situacao"), QStringLiteral("A"));
}

TEST_F(EnvioCTeTest, AnAuthorisedCteWhoseFileFailedIsResolvedIntoItsFile)
{
    const int id = copia();
    // a folder where the authorised file goes: its write fails after the 100
    const QString bloqueio = ambiente->arquivoAutorizado(chave(id));
    // A folder at the very path of the file makes the write fail, while the exchange with the
    // authority works as usual.
    ASSERT_TRUE(QDir().mkpath(bloqueio));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        envia(w);
        const auto l = linha(w, QStringLiteral("o CTe ficou em Processamento sem o seu XML"));
        EXPECT_EQ(l.second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_TRUE(l.first.contains(QStringLiteral("não foi gravado"))) << l.first.toStdString();
        // never authorised here without its file
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("P"));
        // The way has to be clear before the resolve, which writes the file to the same path.
        // rmdir removes only an empty folder, so it also confirms that nothing was put inside.
        ASSERT_TRUE(QDir().rmdir(bloqueio));
        resolve(w);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // One reception and one query: the missing file is fetched by consulting, never by sending the
    // CTe again.
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(consultas(), 1);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    expectFileStored(id);
}

TEST_F(EnvioCTeTest, AChangedCteUnderAnUnansweredKeyIsNotSentAndTheResolveKeepsWhatTheAuthorityHolds)
{
    const int id = copia();
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    naJanela({id}, [&](TF_eDoc_Nativo& w) { envia(w); });
    fake.setReplyLoss(Fake::ReplyLoss::None);
    ASSERT_EQ(campo(id, "situacao"), QStringLiteral("P"));
    // the row put back in typing elsewhere and changed
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D', observacoes_gerais = 'OUTRA OBSERVACAO' WHERE id_cte = %1")
             .arg(id));
    naJanela({id}, [&](TF_eDoc_Nativo& w) {
        // The key already went out with other content and its answer is unknown. The send must not
        // post the changed version; it puts the row back to "P" and points to the resolve.
        envia(w);
        EXPECT_EQ(linha(w, QStringLiteral("resolva o CTe")).second, vermelho) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(campo(id, "situacao"), QStringLiteral("P"));
        resolve(w);
    });
    EXPECT_EQ(recepcoes(), 1);
    EXPECT_EQ(campo(id, "situacao"), QStringLiteral("A"));
    expectFileStored(id);
    // What is stored is the document that the authority authorised. The remark typed later is not
    // in it, although it is still on the row's own change.
    EXPECT_FALSE(campo(id, "arquivo_cte").contains(QStringLiteral("OUTRA OBSERVACAO")));
}

} // namespace

namespace {

// The manager on the CTe tab, at its size, shows each caption whole on every page, its buttons' too.
TEST_F(EnvioCTeTest, TheCteTabShowsItsCaptionsWhole)
{
    QStringList cortados;
    // The list is filled while the window is open and compared afterwards; joined with "|" it
    // names each cut caption in the failure message.
    naJanela({2}, [&](TF_eDoc_Nativo& w) { cortados = ui::testing::cutTextsOnEveryPage(&w); });
    EXPECT_EQ(cortados, QStringList()) << cortados.join(u'|').toStdString();
}

} // namespace
