// The native manager's MDFe tab: the demo manifests sent and resolved through the MDFe component, against the
// fake tax authority on 127.0.0.1 (TLS, the test A1), on a demo database of their own.
#include "tests/edoc/kinds/mdfe/envio_mdfe_fixture.h"
#include "platform/ui/label.h"
#include "edoc/dialogs/tf_edoc_observacao.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/tab_sheet.h"
#include <chrono>
#include <thread>

namespace {

using edoc::TF_eDoc_Nativo;
using edoctest::EnvioMDFeTest;
using edoctest::cnpjDemo;
using Fake = peers::FakeTaxAuthority;
using edoctest::preto;
using edoctest::verde;
using edoctest::vermelho;

// ---- a send

TEST_F(EnvioMDFeTest, TwoTickedManifestsAreSentOnceEachUnderOneBatchAndStoredAuthorised)
{
    // SET ROLE changes current_user and the privileges in force but leaves session_user alone, so
    // the transmitting user checked further down is compared with SESSION_USER.
    exec(QStringLiteral("SET ROLE talmo_user"));
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        // A fatal assertion returns from this lambda only; the test body goes on after it, so the
        // RESET ROLE below is still reached.
        ASSERT_TRUE(w.TabSheetMDFe->visible());
        ui::testing::click(w.btnEnvia);
        const QStringList l = w.RichProgresso_->lines();
        // Only the first three lines are compared, in order. The sending line follows 601
        // directly, with no "adicionado" line for 602 in between, so the manifests go out one at a
        // time although they share a batch number.
        EXPECT_EQ(l.mid(0, 3), (QStringList{QStringLiteral("Montando lote de envio MDFe..."),
                                            QStringLiteral("MDFe 601 adicionado ao lote."),
                                            QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ")}))
            << l.join('\n').toStdString();
        EXPECT_EQ(w.RichProgresso_->lineColor(0), preto);
        // linha finds a progress line by a fragment of its text and gives back the whole text with
        // its colour, so wording and colour are checked on the same line.
        const auto r601 = linha(w, QStringLiteral("MDFe: 000000601 : Resultado: "));
        EXPECT_EQ(r601.first, QStringLiteral("MDFe: 000000601 : Resultado: 100  Autorizado o uso do MDF-e"));
        EXPECT_EQ(r601.second, verde);
        EXPECT_EQ(linha(w, QStringLiteral("MDFe: 000000602 : Resultado: 100")).second, verde);
        EXPECT_EQ(w.Q_MDFeSelecionado->recordCount(), 2) << "the sent manifests stay ticked";
    });
    // The role goes back before the checks, so the queries below run with the login's own rights.
    exec(QStringLiteral("RESET ROLE"));
    // One reception request per manifest: a count of 1 would mean both travelled together, a count
    // of 3 that one was repeated.
    EXPECT_EQ(recepcoesMDFe(), 2);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
    // Each row must hold the complete result of an authorisation, and the fake authority must hold
    // an authorised document under the same key.
    for (int id : {601, 602}) {
        EXPECT_EQ(mdfe(id, "situacao"), QStringLiteral("A"));
        EXPECT_FALSE(mdfe(id, "numero_protocolo").isEmpty());
        EXPECT_FALSE(mdfe(id, "data_autorizacao").isEmpty());
        EXPECT_EQ(mdfe(id, "usuario_transmissao"), value(QStringLiteral("SELECT TRIM(SESSION_USER)")));
        EXPECT_EQ(mdfe(id, "forma_emissao"), QStringLiteral("1"));
        EXPECT_TRUE(mdfe(id, "contingencia_justificativa").isEmpty());
        EXPECT_TRUE(mdfe(id, "arquivo_tx2").contains(chaveMDFe(id)));
        EXPECT_FALSE(fake.authorisedMdfe(chaveMDFe(id)).isEmpty());
        expectMdfeProc(id);
        // The signed copy on disk is only needed while an answer is outstanding; once the
        // authorised file is in the row it must be gone. The lost-reply tests rely on the opposite
        // case, where it stays.
        EXPECT_FALSE(QFileInfo::exists(QDir(ambiente->pastaXml()).filePath(chaveMDFe(id) + "-mdfe-assinado.xml")));
    }
    // Cuts the batch number out of the stored text: everything after the first "idLote=", then up
    // to the first whitespace. "idLote=15 x" gives "15"; a text without the marker gives an empty
    // string.
    const auto lote = [&](int id) {
        return mdfe(id, "arquivo_tx2").section(QStringLiteral("idLote="), 1).section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    };
    // Checked first because two texts without a batch number would both give an empty string and
    // pass the equality below.
    EXPECT_FALSE(lote(601).isEmpty());
    EXPECT_EQ(lote(601), lote(602));
}

// One row of the reception table: the code the fake authority answers with, then the state, the
// line after "Resultado: " and the colour that must follow. The name becomes part of the test's
// name.
struct CasoRecepcaoMDFe {
    const char* nome;
    int cStat;
    const char* situacao;
    const char* linha;
    QColor cor;
};

// Joins the sending fixture with the table's parameter, so each row runs as a test with its own
// set-up.
class CodigosRecepcaoMDFe : public EnvioMDFeTest, public ::testing::WithParamInterface<CasoRecepcaoMDFe> { };

// Sends one manifest per code. The code decides the final state and the colour, while the number
// of requests stays at one whatever the answer.
TEST_P(CodigosRecepcaoMDFe, EachCodeLeavesItsStateAndLine)
{
    const CasoRecepcaoMDFe& c = GetParam();
    // Set before the click, since the answer is given during the send itself.
    fake.setMdfeReceptionStatus(c.cStat);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        // With a single manifest ticked, the short fragment is enough to pick out its result line.
        const auto l = linha(w, QStringLiteral("Resultado: "));
        // The expected texts carry accents ("Rejeição"), so they are read as UTF-8; the one-letter
        // states further down are plain ASCII and Latin-1 is enough.
        EXPECT_EQ(l.first, QStringLiteral("MDFe: 000000601 : Resultado: ") + QString::fromUtf8(c.linha))
            << linhas(w).join('\n').toStdString();
        EXPECT_EQ(l.second, c.cor);
    });
    EXPECT_EQ(mdfe(601, "situacao"), QString::fromLatin1(c.situacao));
    EXPECT_EQ(recepcoesMDFe(), 1);
    // Both sides are booleans: for 100 the file must be there (false equals false), for 215 it
    // must be missing (true equals true). The denied 110 also ends without a file, although its
    // state is final.
    EXPECT_EQ(mdfe(601, "arquivo_mdfe").isEmpty(), c.cStat != 100);
    // The replication flag must read false after the send, whichever code came back; "f" is how
    // PostgreSQL writes false as text.
    EXPECT_EQ(value(QStringLiteral("SELECT pkg_rpl.em_replicacao()")), QStringLiteral("f"));
}

// Only 100 authorises and is shown in green. 103, 104 and 215 leave the row in 'P' for a later
// resolve, and 110 moves it to 'G'. The last argument names each test from the row, so the names
// must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CodigosRecepcaoMDFe,
    ::testing::Values(CasoRecepcaoMDFe{"autorizado", 100, "A", "100  Autorizado o uso do MDF-e", verde},
                      CasoRecepcaoMDFe{"recebido", 103, "P", "103  Arquivo recebido com sucesso", vermelho},
                      CasoRecepcaoMDFe{"processado", 104, "P", "104  Arquivo processado", vermelho},
                      CasoRecepcaoMDFe{"schema", 215, "P", "215  Rejeição: Falha no schema XML", vermelho},
                      CasoRecepcaoMDFe{"denegado", 110, "G", "110  Uso Denegado", vermelho}),
    [](const auto& info) { return std::string(info.param.nome); });

// Authorises a manifest, takes the result out of its row but leaves its key, and sends it again.
// The duplicate answer must lead to a consultation whose result is written back to the row.
TEST_F(EnvioMDFeTest, AKeyTheAuthorityHoldsIsConsultedAndAppliedNeverSentAgain)
{
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    // Fatal, because the rest of the test means nothing unless the authority already holds this
    // key.
    ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    // Read before the UPDATE below clears it, to be compared with what the consultation brings
    // back.
    const QString protocolo = mdfe(601, "numero_protocolo");
    // back in typing without its XML (a restored row): the authority answers 204
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'D', numero_protocolo = NULL, arquivo_mdfe = NULL"
                        " WHERE id_mdfe = 601"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        EXPECT_FALSE(linha(w, QStringLiteral("Consultando MDFe ...")).first.isEmpty()) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: 100")).second, verde) << linhas(w).join('\n').toStdString();
    });
    // The second request is the one answered as a duplicate; it counts too, but nothing is posted
    // after it. A single consultation settles the row.
    EXPECT_EQ(recepcoesMDFe(), 2);
    EXPECT_EQ(consultasMDFe(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    // The same protocol as the first time shows that the earlier authorisation was recovered and
    // no new one was made.
    EXPECT_EQ(mdfe(601, "numero_protocolo"), protocolo);
    expectMdfeProc(601);
}

// Here the number is taken but the key differs, so a consultation of this manifest's own key could
// not settle it. The progress has to name the key that holds the number, and the row stays in 'P'.
TEST_F(EnvioMDFeTest, ANumberTheAuthorityHoldsUnderAnotherKeyIsNamedAndStaysInProcessing)
{
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    // Kept because the message for 602 must quote this key, not its own.
    const QString primeira = chaveMDFe(601);
    // manifest 602 typed with 601's series and number and a code of its own
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET numero_mdfe = 601, chave_acesso = demonstracao.chave_acesso(50,"
                        " current_date, '%1', 58, 1, 601, 1, 602) WHERE id_mdfe = 602")
             .arg(QLatin1String(cnpjDemo)));
    naJanelaMDFe({602}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        const auto l = linha(w, QStringLiteral("outra chave de acesso"));
        EXPECT_TRUE(l.first.contains(primeira)) << linhas(w).join('\n').toStdString();
        EXPECT_EQ(l.second, vermelho);
    });
    // Confirms that the fake really gave 539 for this key, so the message above comes from that
    // case and not from another refusal.
    EXPECT_EQ(fake.mdfeReceptionAnswer(chaveMDFe(602)), 539);
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(mdfe(602, "numero_protocolo").isEmpty());
}

// ---- lost replies

struct CasoPerdaMDFe {
    // One way of losing an answer: perda cuts or delays the reply, falha replaces its content, and
    // resolvido is the state the row must have after the resolve.
    const char* nome;
    Fake::ReplyLoss perda;
    Fake::Misbehaviour falha;
    const char* resolvido;
};

class RespostasPerdidasMDFe : public EnvioMDFeTest, public ::testing::WithParamInterface<CasoPerdaMDFe> { };

// Sends, tries to send again while in processing, then lets the peer answer normally and resolves.
// Only the resolve may move the row out of 'P', and the manifest is posted once in the whole run.
TEST_P(RespostasPerdidasMDFe, TheManifestStaysInProcessingAndOnlyAResolveSettlesIt)
{
    const CasoPerdaMDFe& c = GetParam();
    if (c.perda == Fake::ReplyLoss::Stall)
        configurarMDFe(1);
    fake.setReplyLoss(c.perda);
    fake.setMisbehaviour(c.falha);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        EXPECT_EQ(linha(w, QStringLiteral("Utilize o botão Resolver")).second, vermelho) << linhas(w).join('\n').toStdString();
        // The rest depends on this state: in 'D' the second click would be a real send and the
        // expected warning would not come.
        ASSERT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
        // Box answers are queued before the click that opens the box. The check for zero pending
        // answers after the window shows that this one was really used.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido enviar MDFe em Digitação!"));
        ui::testing::click(w.btnEnvia);
        // Both faults are lifted before the resolve, otherwise its consultation would be lost in
        // the same way.
        fake.setReplyLoss(Fake::ReplyLoss::None);
        fake.setMisbehaviour(Fake::Misbehaviour::None);
        ui::testing::click(w.btnResolve);
        EXPECT_FALSE(linha(w, QStringLiteral("Processando retorno...")).first.isEmpty()) << linhas(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The refused second click posted nothing, so the lost send remains the only reception; the
    // one consultation belongs to the resolve.
    EXPECT_EQ(recepcoesMDFe(), 1);
    EXPECT_EQ(consultasMDFe(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QString::fromLatin1(c.resolvido));
    // Where the authority had authorised, the complete file must be in the row. Otherwise the
    // manifest is back in typing, with the normal form and no file, ready for a new send.
    if (QLatin1String(c.resolvido) == QLatin1String("A")) {
        expectMdfeProc(601);
    } else {
        EXPECT_EQ(mdfe(601, "forma_emissao"), QStringLiteral("1"));
        EXPECT_TRUE(mdfe(601, "arquivo_mdfe").isEmpty());
    }
}

// In the first three rows the authority has processed the manifest and only the reply fails, so
// the resolve finds an authorisation. In the HTML row it holds nothing for the key, and the
// resolve returns the manifest to 'D'.
INSTANTIATE_TEST_SUITE_P(
    Table, RespostasPerdidasMDFe,
    ::testing::Values(CasoPerdaMDFe{"espera", Fake::ReplyLoss::Stall, Fake::Misbehaviour::None, "A"},
                      CasoPerdaMDFe{"queda", Fake::ReplyLoss::Drop, Fake::Misbehaviour::None, "A"},
                      CasoPerdaMDFe{"truncada", Fake::ReplyLoss::Truncate, Fake::Misbehaviour::None, "A"},
                      CasoPerdaMDFe{"html", Fake::ReplyLoss::None, Fake::Misbehaviour::Html, "D"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(EnvioMDFeTest, AnAuthorisationWhoseFileIsMissingStaysInProcessingUntilAResolvePairsTheKeptCopy)
{
    // the reply lost after the authorisation; the kept signed copy is what a resolve pairs
    fake.setReplyLoss(Fake::ReplyLoss::Drop);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    fake.setReplyLoss(Fake::ReplyLoss::None);
    // The signed copy is found by name: the manifest's key plus a fixed suffix, in the component's
    // XML folder.
    const QString guardado = QDir(ambiente->pastaXml()).filePath(chaveMDFe(601) + QStringLiteral("-mdfe-assinado.xml"));
    ASSERT_TRUE(QFileInfo::exists(guardado));
    // the kept copy set aside: the consult finds 100 but nothing to pair
    const QString aparte = guardado + QStringLiteral(".aparte");
    // Renaming hides the copy from a lookup by name but keeps its content, so it can be put back
    // unchanged for the second resolve.
    ASSERT_TRUE(QFile::rename(guardado, aparte));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnResolve);
        EXPECT_EQ(linha(w, QStringLiteral("não está na pasta do componente")).second, vermelho)
            << linhas(w).join('\n').toStdString();
    });
    // The authority's 100 is not enough by itself: without the signed document there is no
    // complete file to store, so the row must not become 'A'.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(mdfe(601, "arquivo_mdfe").isEmpty());
    ASSERT_TRUE(QFile::rename(aparte, guardado));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnResolve); });
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    expectMdfeProc(601);
    // Two resolves ran, yet the only reception is still the first send.
    EXPECT_EQ(recepcoesMDFe(), 1);
}

// ---- checks

TEST_F(EnvioMDFeTest, TheChecksShowTheirWarningsAndSendNothing)
{
    // All the refusals run in one window and build on each other: every step removes the cause of
    // the one before, so that the next check is the one that stops the click.
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        // none ticked
        w.b_DesmarcarTodosClick();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "));
        ui::testing::click(w.btnEnvia);
        // one not in typing
        w.b_SelecionarTodosClick();
        // Changed behind the open window, so the check must notice a state that was different when
        // the window loaded. One such row stops the whole selection, 601 included.
        exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'P' WHERE id_mdfe = 602"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido enviar MDFe em Digitação!\r"
                                                         "Utilize o botão resolver caso tenha MDFe em Processamento."));
        ui::testing::click(w.btnEnvia);
        // Put back to 'D', or the state check would keep stopping the clicks before the
        // contingency checks are reached.
        exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'D' WHERE id_mdfe = 602"));
        // contingency without a reason
        contingencia(w, QString());
        session->dialogs.answer(ui::mrOk, QStringLiteral("Informe o motivo da Contingência"));
        ui::testing::click(w.btnEnvia);
        // a reason, but keys of the normal form: refused before any row changes, naming the manifest
        w.ComboBoxMotivoContingencia->setText(QStringLiteral("Sistema da SEFAZ fora do ar"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("MDFe 601"));
        ui::testing::click(w.btnEnvia);
        // resolve in contingency: refused before any query
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é possível utilizar o Resolve no modo Normal!"));
        ui::testing::click(w.btnResolve);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    // Adds receptions and consultations, so one comparison shows that neither a send nor the
    // resolve reached the authority.
    EXPECT_EQ(fake.requests(QStringLiteral("MDFeRecepcaoSinc")) + consultasMDFe(), 0);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D"));
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("D"));
    // The contingency attempts must leave no trace in the row: its form of emission is still the
    // normal one.
    EXPECT_EQ(mdfe(601, "forma_emissao"), QStringLiteral("1"));
}

// The key is built with 2 as its form of emission, matching the contingency mode; with a key built
// with 1 the send is refused, as the checks above show.
TEST_F(EnvioMDFeTest, AContingencyManifestKeepsItsDateAndReason)
{
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET chave_acesso = demonstracao.chave_acesso(50, current_date, '%1', 58,"
                        " 1, 601, 2, 601) WHERE id_mdfe = 601")
             .arg(QLatin1String(cnpjDemo)));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        contingencia(w, QStringLiteral("Sistema da SEFAZ fora do ar"));
        ui::testing::click(w.btnEnvia);
        EXPECT_EQ(linha(w, QStringLiteral("Resultado: ")).second, verde) << linhas(w).join('\n').toStdString();
    });
    // The form, reason and date must all be in the row, and the document the authority received
    // must carry the same form in its tpEmis.
    EXPECT_EQ(mdfe(601, "forma_emissao"), QStringLiteral("2"));
    EXPECT_EQ(mdfe(601, "contingencia_justificativa"), QStringLiteral("Sistema da SEFAZ fora do ar"));
    // The database does the comparison, on the date alone, so the time of day plays no part.
    EXPECT_EQ(value(QStringLiteral("SELECT contingencia_data::date = current_date FROM talmo_fis.mdfe WHERE id_mdfe = 601")),
              QStringLiteral("t"));
    EXPECT_TRUE(QString::fromUtf8(fake.authorisedMdfe(chaveMDFe(601))).contains(QStringLiteral("<tpEmis>2</tpEmis>")));
}

TEST_F(EnvioMDFeTest, TheShipmentsNotesOfTheFirstManifestAreChecked)
{
    // manifest 601 carries shipment 96001 with one note of its own
    exec(QStringLiteral("DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida = 96001;"
                        "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = 96001;"
                        "INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, situacao, forma_emissao)"
                        " VALUES (96001, 1, 'P', 1);"
                        "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida, id_nota_fiscal, sequencial_romaneio)"
                        " VALUES (96001, 96001, 96001, 96001);"
                        "UPDATE talmo_fis.mdfe SET sequencial_romaneio = 96001 WHERE id_mdfe = 601"));
    // Only 601 has the shipment with the bad note, but both are ticked: the check stops the whole
    // selection, so 602 is not sent either.
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento 601\r"
                                                         "Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência."));
        ui::testing::click(w.btnEnvia);
    });
    EXPECT_EQ(recepcoesMDFe(), 0);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("D"));
    // typed in contingency: passes
    exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'D', forma_emissao = 2 WHERE id_nota_fiscal = 96001"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(recepcoesMDFe(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
}

// ---- two stations, two series

TEST_F(EnvioMDFeTest, TwoManifestsOfOneNumberInTwoSeriesAreEachSentOnce)
{
    // Same number as 601, but series 2 in both the row and the key. The authority treats number
    // and series together, so this is no duplicate, unlike the 539 case where the series was the
    // same too.
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET serie = 2, numero_mdfe = 601, chave_acesso = demonstracao.chave_acesso("
                        "50, current_date, '%1', 58, 2, 601, 1, 602) WHERE id_mdfe = 602")
             .arg(QLatin1String(cnpjDemo)));
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); });
    EXPECT_EQ(recepcoesMDFe(), 2);
    // Asks the fake by key, to be sure that each manifest got its own 100.
    EXPECT_EQ(fake.mdfeReceptionAnswer(chaveMDFe(601)), 100);
    EXPECT_EQ(fake.mdfeReceptionAnswer(chaveMDFe(602)), 100);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("A"));
}

TEST_F(EnvioMDFeTest, AManifestAnotherStationTakesAfterTheCheckIsSkippedAndNothingWritten)
{
    // the other station takes 602 (uncommitted when this one checks; committed while this one sends)
    db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(nomeBanco()));
    outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_fis.mdfe SET situacao = 'P', usuario_transmissao = 'OUTRA'"
                                    " WHERE id_mdfe = 602 AND situacao = 'D'"));
    naJanelaMDFe({601, 602}, [&](TF_eDoc_Nativo& w) {
        // The commit has to come from another thread because the click keeps this one busy. The
        // 1.5 seconds let the window pass its check on the old state first; its own update of 602
        // then waits for the lock and finds 'P' once the commit is through.
        std::thread estacao([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            outra.execScript(QStringLiteral("COMMIT"));
        });
        ui::testing::click(w.btnEnvia);
        // Joined inside the lambda: the thread uses outra by reference, and destroying a
        // std::thread that is still joinable ends the program.
        estacao.join();
        const auto l = linha(w, QStringLiteral("MDFe 602 não foi enviado"));
        EXPECT_EQ(l.second, vermelho) << linhas(w).join('\n').toStdString();
    });
    // Losing 602 does not stop the batch: 601 is still sent and authorised.
    EXPECT_EQ(recepcoesMDFe(), 1);
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(mdfe(602, "situacao"), QStringLiteral("P"));
    EXPECT_EQ(mdfe(602, "usuario_transmissao"), QStringLiteral("OUTRA"));
    // An empty batch text shows that this station wrote nothing to the row, not even before it
    // noticed the other one.
    EXPECT_TRUE(mdfe(602, "arquivo_tx2").isEmpty());
}

TEST_F(EnvioMDFeTest, AFailingStoreLeavesTheManifestInProcessingWithoutProtocol)
{
    // The trigger refuses only a change to 'A'. The step to 'P' before the send goes through, so
    // the failure falls exactly after the authority has authorised.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION talmo_fis.teste_falha_mdfe() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN IF NEW.situacao = 'A' THEN RAISE EXCEPTION 'gravação recusada pelo teste'; END IF;"
                        " RETURN NEW; END $$;"
                        "CREATE TRIGGER tg_teste_mdfe BEFORE UPDATE ON talmo_fis.mdfe FOR EACH ROW"
                        " EXECUTE FUNCTION talmo_fis.teste_falha_mdfe()"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        ui::testing::click(w.btnEnvia);
        // The database's own message has to reach the user in the progress, in red.
        EXPECT_EQ(linha(w, QStringLiteral("gravação recusada pelo teste")).second, vermelho) << linhas(w).join('\n').toStdString();
    });
    // The refused update takes the protocol and the file with it, so the row shows no half-stored
    // authorisation.
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("P"));
    EXPECT_TRUE(mdfe(601, "numero_protocolo").isEmpty());
    EXPECT_TRUE(mdfe(601, "arquivo_mdfe").isEmpty());
    // Dropped before the resolve, which writes the same 'A' and would otherwise fail as well.
    exec(QStringLiteral("DROP TRIGGER tg_teste_mdfe ON talmo_fis.mdfe"));
    // the resolve stores what the authority holds
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnResolve); });
    EXPECT_EQ(mdfe(601, "situacao"), QStringLiteral("A"));
    expectMdfeProc(601);
    EXPECT_EQ(recepcoesMDFe(), 1);
}

// ---- status and observations

TEST_F(EnvioMDFeTest, TheStatusLabelsShowTheAuthoritysAnswerInBothModes)
{
    // Set before the window opens, since the first label is checked without any click: opening the
    // window already asks for the status.
    fake.setStatusService(QStringLiteral("SVRS"), 108);
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        EXPECT_TRUE(w.lblSefaz->caption().contains(QStringLiteral("Paralisado Momentaneamente")))
            << w.lblSefaz->caption().toStdString();
        // A different answer from the one at opening, so the texts below can only come from the
        // new consultation.
        fake.setStatusService(QStringLiteral("SVRS"), 107);
        w.spdMDFe_.setModoOperacao(fiscal::moContingencia);
        w.consultarStatusMDFeComponente();
        EXPECT_EQ(w.lblSefaz->caption(), QStringLiteral("Serviço em operação"));
        EXPECT_EQ(w.lblScan->caption(), QStringLiteral("Serviço em operação"));
        // Both labels are filled, one per mode, and afterwards the component must still be in the
        // mode it was in before; otherwise the next send would go out in the wrong form.
        EXPECT_EQ(w.spdMDFe_.ModoOperacao(), fiscal::moContingencia);
    });
    // A lower bound, so the test does not fix how often opening the window asks.
    EXPECT_GE(fake.requests(QStringLiteral("MDFeStatusServico")), 3);
    EXPECT_TRUE(fake.faults().isEmpty()) << fake.faults().join('\n').toStdString();
}

TEST_F(EnvioMDFeTest, ObservationsOfAManifestInTypingAreSavedAndRefusedOnceAuthorised)
{
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        // Registered before the click, because the dialog is modal and the click does not return
        // until it is closed.
        session->modal.once("F_eDocObservacao", [](ui::Form& f) {
            auto& dialogo = static_cast<edoc::TF_eDocObservacao&>(f);
            EXPECT_EQ(dialogo.memObservacoes->text(), QStringLiteral("MANIFESTO DE DEMONSTRACAO"));
            dialogo.memObservacoes->setText(QStringLiteral("CARGA REFRIGERADA"));
            dialogo.B_GravaClick();
        });
        ui::testing::click(w.btnObservacaoMDFe);
    });
    EXPECT_EQ(mdfe(601, "informacao_complementar"), QStringLiteral("CARGA REFRIGERADA"));
    // Only the state is changed, so the refusal below depends on 'A' alone and not on any result
    // of a send.
    exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'A' WHERE id_mdfe = 601"));
    naJanelaMDFe({601}, [&](TF_eDoc_Nativo& w) {
        // No handler is registered for the dialog this time: the click must end at the warning
        // without opening it.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"));
        ui::testing::click(w.btnObservacaoMDFe);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

} // namespace
