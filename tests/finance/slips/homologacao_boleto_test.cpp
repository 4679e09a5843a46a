// The homologation snapshot of the slip set-up: stored while a pair is under approval, compared once it is
// approved, a diverging title refused; the divergence rows per connection and their report.
#include "finance/slips/homologacao_boleto.h"
#include "finance/slips/tf_rel_divergencia_homologacao.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_scrambler.h"
#include "platform/report/document_output.h"
#include "platform/ui/abort.h"
#include "tests/finance/slips/impressao_boleto_fixture.h"

using namespace Qt::StringLiterals;
using namespace finance::slips;

namespace {

// Drives the slip window through real slip runs on the demo database and checks what each run
// leaves behind. A pair under approval has its set-up stored as a scrambled text of 58 parts
// joined by "|"; a later run for an approved pair builds the text again and compares it part by
// part. Tests change the set-up over the fixture's auxiliary connection, while the window and the
// divergence rows use "Data_Base". A refusal arrives as an exception in batch mode, and as a
// dialog, a report and an abort outside it. The database outlives each test, so every change must
// be undone.
const QString kAvisoHomologacao = u"ATENÇÃO! Conta Corrente em Homologação!"_s;
// Expected in two places: as the exception's text in batch mode, and as an error dialog outside
// it.
const QString kChaveInvalida =
    u"Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!"_s;

// Title 20021 goes with pair 342, which starts with no approval flag and no snapshot, and title
// 20022 with pair 343, which starts approved. Title 20023 stands for a pair that is not compared.
// TearDown brings back this starting state, and tests that count slips or read the history rely on
// it.
class HomologacaoBoletoTest : public ImpressaoBoletoTest {
protected:
    void SetUp() override
    {
        ImpressaoBoletoTest::SetUp();
        // Kept because several tests overwrite or clear the snapshot of pair 343, and one test
        // compares the demo's own snapshot with the demo's set-up.
        chaveDemo_ = value(u"SELECT chave_boleto FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 343"_s);
    }
    void TearDown() override
    {
        // Runs for every test, changed snapshot or not, so a test that stops halfway still leaves
        // pair 343 as it was found.
        exec(u"UPDATE talmo_fin.homologacao_boleto SET chave_boleto = '%1' WHERE id_homologacao_boleto = 343"_s.arg(chaveDemo_));
        // A test that changes another column of the set-up needs its reset here; otherwise the
        // next test on pair 343 is refused for a difference it did not make. The flag of pair 342
        // goes back to NULL, not 0, since one test checks that the first slip turns it into 0.
        exec(u"DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber BETWEEN 20021 AND 20023;"
             "UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, linha_digitavel_boleto = NULL "
             "WHERE sequencial_titulo_receber BETWEEN 20021 AND 20023;"
             "DELETE FROM talmo_fin.historico_homologacao;"
             "UPDATE talmo_fin.homologacao_boleto SET homologado = NULL, chave_boleto = NULL, data_chave_boleto = NULL, "
             "usuario_chave_boleto = NULL, versao_chave_boleto = NULL WHERE id_homologacao_boleto = 342;"
             "UPDATE talmo_fin.homologacao_boleto SET homologado = 1, versao_chave_boleto = 1 "
             "WHERE id_homologacao_boleto = 343;"
             "UPDATE talmo_fin.conta_corrente SET nome = 'TRANSPORTES DEMONSTRACAO LTDA' WHERE sequencial_conta_corrente = 341;"
             "UPDATE talmo_fin.banco SET observacao_boleto = 'APÓS O VENCIMENTO COBRAR MULTA DE R$ <valor_multa>' "
             "WHERE codigo_banco = 341;"
             "UPDATE talmo_fin.conta_corrente SET numero_boleto = 12345678 WHERE sequencial_conta_corrente = 341;"_s);
        ImpressaoBoletoTest::TearDown();
    }

    // One slip of the title through the run, origin "M", batch mode as the register's dialog sets it.
    bool gerar(ui::FormPtr<TF_eDocImpressaoBoleto>& w, double titulo, bool lote = true)
    {
        // Clause list 10 carries the titles of an "M" run. It is emptied first, because a test may
        // call this more than once and each run must hold one title only.
        frame::LimpaClausulaIn(10);
        frame::InsereClausulaIn(10, titulo);
        // Decides how a refusal comes out: true gives a std::runtime_error with the message, false
        // shows the dialog and the report and ends in ui::Abort.
        w->ImpressaoBoletoPelaTelaTituloReceber = lote;
        return w->GerarBoleto(u"M"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
    }
    // Counts on the auxiliary connection, so it sees only slips the window's connection has
    // committed.
    int slips(int titulo)
    {
        return value(u"SELECT count(*) FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = %1"_s
                         .arg(titulo))
            .toInt();
    }
    QString chaveDemo_;
    // The approved pair 343 with the snapshot of the set-up as it is now (stored under approval, then approved).
    void aprovarComChaveAtual(ui::FormPtr<TF_eDocImpressaoBoleto>& w, const char* flag = "1")
    {
        // The flag must be 0 before the run, since only a pair under approval has its snapshot
        // stored; approving first would compare with the old one instead.
        exec(u"UPDATE talmo_fin.homologacao_boleto SET homologado = 0 WHERE id_homologacao_boleto = 343"_s);
        session->dialogs.answer(ui::mrOk, kAvisoHomologacao);
        // This run makes a slip of title 20022 of its own, so a test that counts slips must take
        // its starting count after this call.
        ASSERT_TRUE(gerar(w, 20022));
        // The flag goes into the statement as a bare number, which lets a test pass a value such
        // as "7".
        exec(u"UPDATE talmo_fin.homologacao_boleto SET homologado = %1 WHERE id_homologacao_boleto = 343"_s.arg(
            QLatin1String(flag)));
    }
    // The divergence rows the window's connection sees: label, old and new value.
    QStringList divergencias()
    {
        QStringList linhas;
        // Read on conn and not through value(), because each connection sees only its own
        // divergence rows and the auxiliary one would find none. NULL values become empty text, so
        // a row without an old value reads "Label||104".
        const db::Result r = conn->exec(u"SELECT campo_alterado || '|' || coalesce(valor_antigo, '') || '|' || "
                                        "coalesce(valor_novo, '') FROM talmo_fin.divergencia_homologacao_boleto "
                                        "ORDER BY campo_alterado"_s);
        for (int i = 0; i < r.rowCount(); ++i)
            linhas << r.value(i, 0).toString();
        return linhas;
    }
};

} // namespace

TEST_F(HomologacaoBoletoTest, UnderApprovalEverySlipStoresTheSnapshot)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    QStringList chaves;
    for (int i = 0; i < 3; ++i) {
        // cleared before each slip: the snapshot found after it was stored by that slip (the scrambler's random
        // start makes two stored copies of one text differ only most of the time)
        if (i > 0)
            exec(u"UPDATE talmo_fin.homologacao_boleto SET chave_boleto = NULL WHERE id_homologacao_boleto = 342"_s);
        // Scripted before the run, since the warning opens inside GerarBoleto. It is due for each
        // slip, in batch mode too.
        session->dialogs.answer(ui::mrOk, kAvisoHomologacao);
        ASSERT_TRUE(gerar(w, 20021));
        chaves << value(u"SELECT chave_boleto FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 342"_s);
        // Checked in the first round only: the flag was NULL before it, and the run itself set it
        // to 0.
        if (i == 0)
            EXPECT_EQ(value(u"SELECT homologado FROM talmo_fin.homologacao_boleto WHERE id_homologacao_boleto = 342"_s), u"0"_s);
    }
    // Three answers were scripted, so none left over means the warning came up three times.
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(session->dialogs.shown().back().caption, u".:: Advertência ::."_s);
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
    // One history row per slip gives the 3; the other parts are type, title, pair and account.
    EXPECT_EQ(value(u"SELECT count(*) || '|' || min(tipo) || '|' || min(sequencial_titulo_receber) || '|' || "
                    "min(id_especie_cobranca) || '|' || min(sequencial_conta_corrente) FROM talmo_fin.historico_homologacao"_s),
              u"3|B|20021|342|341"_s);
    EXPECT_EQ(slips(20021), 3);
    EXPECT_FALSE(chaves[1].isEmpty());
    EXPECT_FALSE(chaves[2].isEmpty());
    // The stored texts may differ from one another, so the comparison is made on the plain text
    // that "D" gives back.
    const QString texto = frame::CriptografaTexto(u"D"_s, chaves[0], QString());
    EXPECT_EQ(frame::CriptografaTexto(u"D"_s, chaves[1], QString()), texto);
    EXPECT_EQ(frame::CriptografaTexto(u"D"_s, chaves[2], QString()), texto);
    const QStringList partes = texto.split(u'|');
    // 58 parts mean 57 separators. It is an ASSERT because the lines below index into the list, up
    // to part 46.
    ASSERT_EQ(partes.size(), 58);
    // The list counts from 0 while the snapshot's positions count from 1, so partes[11] is
    // position 12.
    EXPECT_EQ(partes[11], u"TRANSPORTES DEMONSTRACAO LTDA"_s); // "Nome Cedente"
    EXPECT_EQ(partes[6], u"0,0333"_s);                        // decimal comma whatever the station
    EXPECT_EQ(partes[46], u"0810"_s);                          // the agency
    // SET ROLE changes current_user but not session_user, so the user stored by the window's
    // connection equals the one read on the auxiliary connection, which never sets the role.
    EXPECT_EQ(value(u"SELECT versao_chave_boleto || '|' || usuario_chave_boleto FROM talmo_fin.homologacao_boleto "
                    "WHERE id_homologacao_boleto = 342"_s),
              u"1|"_s + value(u"SELECT session_user"_s));
}

TEST_F(HomologacaoBoletoTest, AnApprovedPairWhoseBeneficiaryNameChangedIsRefused)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    aprovarComChaveAtual(w);
    // Taken after the approval, which has already made one slip, so that only the refused run is
    // measured.
    const int antes = slips(20022);
    exec(u"UPDATE talmo_fin.conta_corrente SET nome = 'OUTRO NOME LTDA' WHERE sequencial_conta_corrente = 341"_s);
    try {
        gerar(w, 20022);
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), kChaveInvalida);
    }
    EXPECT_TRUE(w->VDivergenciaHomologacao);
    // One changed column gives one row, with its label, the approved value and the present one;
    // equal parts leave no row.
    EXPECT_EQ(divergencias(), QStringList{u"Nome Cedente|TRANSPORTES DEMONSTRACAO LTDA|OUTRO NOME LTDA"_s});
    EXPECT_EQ(slips(20022), antes);
    // The set-up as approved again: the slip is made.
    exec(u"UPDATE talmo_fin.conta_corrente SET nome = 'TRANSPORTES DEMONSTRACAO LTDA' WHERE sequencial_conta_corrente = 341"_s);
    // The same window is used again on purpose: a new run must clear both the flag and the rows
    // left by the refusal.
    EXPECT_TRUE(gerar(w, 20022));
    EXPECT_FALSE(w->VDivergenciaHomologacao);
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_EQ(slips(20022), antes + 1);
}

TEST_F(HomologacaoBoletoTest, AnyFlagOtherThanZeroIsApproved)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    // Were 7 taken as under approval, the run would store the changed name as a new snapshot
    // instead of refusing it.
    aprovarComChaveAtual(w, "7");
    exec(u"UPDATE talmo_fin.conta_corrente SET nome = 'OUTRO NOME LTDA' WHERE sequencial_conta_corrente = 341"_s);
    EXPECT_THROW(gerar(w, 20022), std::runtime_error);
    EXPECT_EQ(divergencias().size(), 1);
}

TEST_F(HomologacaoBoletoTest, ASeparatorGainedChangesThePartCount)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    aprovarComChaveAtual(w);
    // The "|" inside the bank's note is also the snapshot's separator, so the text built now
    // splits into 58 + 1 = 59 parts.
    exec(u"UPDATE talmo_fin.banco SET observacao_boleto = 'NÃO RECEBER | APÓS O VENCIMENTO.' WHERE codigo_banco = 341"_s);
    // Unlike a changed value, a changed part count opens its own error dialog even in batch mode,
    // before the exception.
    session->dialogs.answer(ui::mrOk, u"Houve Alteração na quantidade de registro que compõem a chave de homologação!"_s);
    EXPECT_THROW(gerar(w, 20022), std::runtime_error);
    EXPECT_EQ(session->dialogs.shown().back().caption, u".:: Erro ::."_s);
    // With the counts unequal, positions no longer line up, so a single row holds the two counts
    // in place of one row per part.
    EXPECT_EQ(divergencias(), QStringList{u"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE|58|59"_s});
}

// Uses the snapshot that came with the demo data, without storing a new one first. A change to the
// demo's set-up or to the way the text is built makes this test fail until the demo's snapshot is
// made again.
TEST_F(HomologacaoBoletoTest, TheDemosApprovedSnapshotIsTheDemosSetUp)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_TRUE(gerar(w, 20022));
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_EQ(slips(20022), 1);
}

TEST_F(HomologacaoBoletoTest, AnEmptyStoredSnapshotCountsNoParts)
{
    exec(u"UPDATE talmo_fin.homologacao_boleto SET chave_boleto = NULL WHERE id_homologacao_boleto = 343"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    session->dialogs.answer(ui::mrOk, u"Houve Alteração na quantidade de registro que compõem a chave de homologação!"_s);
    EXPECT_THROW(gerar(w, 20022), std::runtime_error);
    // A missing snapshot counts as 0 parts, although splitting an empty QString would give one
    // empty part.
    EXPECT_EQ(divergencias(), QStringList{u"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE|0|58"_s});
}

TEST_F(HomologacaoBoletoTest, AnotherLayoutVersionIsNotCompared)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    EXPECT_TRUE(gerar(w, 20023));
    EXPECT_TRUE(divergencias().isEmpty());
    EXPECT_EQ(slips(20023), 1);
    // An empty history shows that the pair was not handled as one under approval either; such a
    // run would have added a row.
    EXPECT_EQ(value(u"SELECT count(*) FROM talmo_fin.historico_homologacao"_s), u"0"_s);
}

TEST_F(HomologacaoBoletoTest, AnUnreadableSnapshotRaisesWithoutShowingIt)
{
    // The text is not hexadecimal, so it cannot be unscrambled, and the run must fail rather than
    // treat it as a difference.
    exec(u"UPDATE talmo_fin.homologacao_boleto SET chave_boleto = 'ZZ-NAO-HEXA' WHERE id_homologacao_boleto = 343"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    try {
        gerar(w, 20022);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const QString m = QString::fromStdString(e.what());
        // The message has to name the account and the pair, so that the user can find the record
        // without seeing its stored text.
        EXPECT_TRUE(m.contains(u"conta 341"_s) && m.contains(u"343"_s)) << m.toStdString();
        EXPECT_FALSE(m.contains(u"ZZ-NAO-HEXA"_s));
    }
    // The current pair is shared state outside the window. It must be cleared when the run throws
    // as well, or later code would read the values of the failed title.
    EXPECT_EQ(HomologacaoBoletoAtual().Id_homologacao_boleto, 0);
}

TEST_F(HomologacaoBoletoTest, OutsideTheBatchTheRefusalShowsTheReportAndAbortsSilently)
{
    auto w = janela<TF_eDocImpressaoBoleto>();
    aprovarComChaveAtual(w);
    exec(u"UPDATE talmo_fin.conta_corrente SET nome = 'OUTRO NOME LTDA' WHERE sequencial_conta_corrente = 341"_s);
    session->dialogs.answer(ui::mrOk, kChaveInvalida);
    report::Document doc;
    // Registered before the run because the preview opens modally inside it. The document is
    // copied out while the preview still exists, and the click on the exit button lets the run go
    // on.
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        doc = p.document();
        p.B_SairClick();
    });
    // The user has already seen the dialog and the report, so the run ends with ui::Abort and not
    // with an error carrying a message.
    EXPECT_THROW(gerar(w, 20022, false), ui::Abort);
    EXPECT_TRUE(w->VDivergenciaHomologacao);
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pages[0].texts();
    EXPECT_TRUE(t.contains(u"Nome Cedente"_s));
    EXPECT_TRUE(t.contains(u"OUTRO NOME LTDA"_s));
    EXPECT_TRUE(t.contains(u"Divergências Homologação Boleto"_s));
    // Accepts the account line as one text or spread over several, so a change in how the line is
    // split does not break the test.
    EXPECT_TRUE(t.contains(u"341 - 53678-9 - COBRANCA ITAU"_s) || t.join(u' ').contains(u"53678-9"_s));
}

TEST_F(HomologacaoBoletoTest, TheSharedLabelOfTheCorrespondentAccount)
{
    // The insert routine takes only label, old and new value; account, charge kind and title are
    // set beforehand in the shared current record.
    HomologacaoBoletoAtual().sequencial_conta_corrente = 341;
    HomologacaoBoletoAtual().Id_especie_cobranca = 343;
    HomologacaoBoletoAtual().Sequencial_titulo_receber = 20022;
    ApagarDivergenciasHomologacao();
    // Both lists hold 58 empty parts, and 56 pairs stay equal and give no row. Only the two
    // positions filled below differ, and they share one label, so two rows must come out and not
    // one merged row.
    QStringList antes(58), depois(58);
    depois[44] = u"104"_s;   // position 45
    depois[50] = u"99887"_s; // position 51
    RegistrarDivergenciasHomologacao(antes, depois);
    // Clears the shared record only; the rows stay and are read next.
    LimparHomologacaoBoleto();
    EXPECT_EQ(divergencias(), (QStringList{u"Conta Correspondente||104"_s, u"Conta Correspondente||99887"_s}));
    EXPECT_EQ(PosicoesChaveHomologacao().size(), 58u);
}

TEST_F(HomologacaoBoletoTest, EachConnectionSeesOnlyItsOwnDivergences)
{
    db::Connection outra(u"dbname="_s + bancoDemo());
    // Takes the module's role, so the insert and the refused read of the underlying table at the
    // end are tried with its rights and not with those of the login.
    outra.execScript(u"SET ROLE talmo_user"_s);
    outra.exec(u"INSERT INTO talmo_fin.divergencia_homologacao_boleto (sequencial_conta_corrente, id_especie_cobranca, "
               "sequencial_titulo_receber, campo_alterado, valor_antigo, valor_novo) VALUES (341, 343, 20022, 'Multa', '2', '3')"_s);
    HomologacaoBoletoAtual().sequencial_conta_corrente = 341;
    InserirDivergenciaHomologacao(u"Carteira"_s, u"175"_s, u"109"_s);
    LimparHomologacaoBoleto();
    EXPECT_EQ(divergencias().size(), 1);
    // Must delete the rows of the window's connection alone: the "Multa" row of the other one is
    // still expected afterwards.
    ApagarDivergenciasHomologacao();
    EXPECT_FALSE(ExisteDivergenciaHomologacao());
    EXPECT_EQ(outra.exec(u"SELECT campo_alterado FROM talmo_fin.divergencia_homologacao_boleto"_s).value(0, 0).toString(),
              u"Multa"_s);
    // The table itself is not the role's.
    EXPECT_ANY_THROW(outra.exec(u"SELECT 1 FROM talmo_fin.divergencia_homologacao_boleto_conexao"_s));
}

TEST_F(HomologacaoBoletoTest, TheReport)
{
    auto r = janela<TF_Rel_DivergenciaHomologacao>();
    // Prints the report and returns its document. The preview handler serves one opening, so it is
    // registered again on each call.
    const auto documento = [&] {
        report::Document doc;
        session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
            doc = p.document();
            p.B_SairClick();
        });
        r->Pr_ImprimeDivergenciaHomologacao();
        return doc;
    };
    // Empty: the header only.
    ApagarDivergenciasHomologacao();
    report::Document vazio = documento();
    // No rows still give one page, with the column titles and nothing below them.
    ASSERT_EQ(vazio.pageCount(), 1);
    EXPECT_TRUE(vazio.pages[0].texts().contains(u"Campo Alterado"_s));
    EXPECT_FALSE(vazio.pages[0].texts().contains(u"Conta Correspondente"_s));

    HomologacaoBoletoAtual().sequencial_conta_corrente = 341;
    HomologacaoBoletoAtual().Id_especie_cobranca = 343;
    HomologacaoBoletoAtual().Sequencial_titulo_receber = 20022;
    // 55 characters six times make 330, or 329 once the last space is trimmed, far more than one
    // line of the column holds.
    const QString longo = QString(u"TEXTO DE OBSERVAÇÃO MUITO LONGO QUE NÃO CABE NA COLUNA "_s).repeated(6);
    // The rows go in out of order, "Observação" first and "Aceite" third, so the order checked
    // below can come only from the report's sorting by label.
    InserirDivergenciaHomologacao(u"Observação"_s, longo, u"CURTO"_s);
    InserirDivergenciaHomologacao(u"Conta Correspondente"_s, u""_s, u"104"_s);
    InserirDivergenciaHomologacao(u"Aceite"_s, u"N"_s, u"S"_s);
    InserirDivergenciaHomologacao(u"Conta Correspondente"_s, u""_s, u"99887"_s);
    LimparHomologacaoBoleto();
    report::Document doc = documento();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pages[0].texts();
    const qsizetype aceite = t.indexOf(u"Aceite"_s);
    const qsizetype conta1 = t.indexOf(u"Conta Correspondente"_s);
    // The last index differs from the first only if the label is printed twice, so conta1 < conta2
    // also proves that equal labels keep a row each.
    const qsizetype conta2 = t.lastIndexOf(u"Conta Correspondente"_s);
    const qsizetype obs = t.indexOf(u"Observação"_s);
    EXPECT_TRUE(aceite >= 0 && aceite < conta1 && conta1 < conta2 && conta2 < obs) << t.join(u" / ").toStdString();
    EXPECT_TRUE(t.join(u' ').contains(u"(01)"_s));
    // The long value wraps in its column: no single line holds it.
    EXPECT_FALSE(t.contains(longo.trimmed()));
    // A word of the long value still has to appear, which shows that the text was wrapped and not
    // dropped.
    EXPECT_TRUE(t.join(u' ').contains(u"NÃO"_s));
    EXPECT_TRUE(t.contains(u"BREVANTO Software"_s));
    // Written under the build folder for looking at, since the test's own temporary folder is
    // removed with the fixture.
    const QString png = saidaDeTeste(u"divergencia_homologacao_pagina1.png"_s);
    ASSERT_TRUE(report::DocumentOutput::pageImage(doc.pages[0], 100, false).save(png));
    ApagarDivergenciasHomologacao();
}

// The managers' invoicing runs (origin "A") are not checked: the title of a diverging pair gets its slip.
TEST_F(HomologacaoBoletoTest, TheInvoicingRunIsNotChecked)
{
    // Links title 20022 to order 5001, so the invoicing run picks it up, and changes the
    // beneficiary's name, so a checked run would refuse it. TearDown restores the name but neither
    // the link nor the e-mail parameter.
    exec(u"INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber, "
         "sequencial_pedido, sequencial_nota_saida) VALUES (29031, 20022, 5001, 5001);"
         "UPDATE talmo_fin.conta_corrente SET nome = 'OUTRO NOME LTDA' WHERE sequencial_conta_corrente = 341;"
         "UPDATE talmo_fin.parametros SET enviar_email_boleto = 0"_s);
    auto w = janela<TF_eDocImpressaoBoleto>();
    w->ImpressaoBoletoPelaTelaTituloReceber = true;
    // An "A" run takes order numbers from clause list 9, not titles from list 10.
    frame::LimpaClausulaIn(9);
    frame::InsereClausulaIn(9, 5001.0);
    // The result is kept and checked only after the clean-up below.
    const bool ok = w->GerarBoleto(u"A"_s, u"N"_s, 0, QDate::currentDate(), {}, true, false, false);
    // The run also touches titles 20001 and 20002, which TearDown does not cover. The slips with
    // ids 20001 and 20002 belong to the demo and must stay, and title 20001 keeps its bank number,
    // so only its typeable line is cleared.
    exec(u"DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE id_relacionamento_titulo_receb = 29031;"
         "DELETE FROM talmo_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (20001, 20002) "
         "AND id_titulo_receber_boleto NOT IN (20001, 20002);"
         "UPDATE talmo_fin.titulo_receber SET numero_titulo_banco = NULL, linha_digitavel_boleto = NULL "
         "WHERE sequencial_titulo_receber = 20002;"
         "UPDATE talmo_fin.titulo_receber SET linha_digitavel_boleto = NULL WHERE sequencial_titulo_receber = 20001;"
         "UPDATE talmo_fin.parametros SET enviar_email_boleto = 1"_s);
    frame::LimpaClausulaIn(9);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(w->VDivergenciaHomologacao);
    EXPECT_TRUE(divergencias().isEmpty());
    // The clean-up above leaves the slips of title 20022 alone, so this count still shows the one
    // made by the run.
    EXPECT_EQ(slips(20022), 1);
}
