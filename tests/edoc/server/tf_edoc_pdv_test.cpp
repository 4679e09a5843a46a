/*
 * Checks how the manager window sends, reads and stores emission modes for the point of sale and
 * the NFe. One test shows the window and compares the exact request targets with what the fake
 * server received; another feeds status texts directly to the parser; the last writes the
 * terminals' emission type and its log over both connection kinds and reads the tables back. In
 * that last test the terminals are updated before the log is written, because the log call takes
 * no moment of its own and its rows still carry the one given to the update.
 */
#include "edoc/conexao/conexao_pdv.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "tests/edoc/server/servidor_fixture.h"

namespace {

using edoc::TF_eDoc;
using edoctest::ServerManagerTest;

TEST_F(ServerManagerTest, PointOfSaleModesGoToTheServerInItsWords)
{
    cteDaFilial(97301);
    lista(15, {97301});
    whileServerShown([&](TF_eDoc& w) {
        fake->clearRequests();
        // Codes 1, 5, 9 and 7 should go out as 1, FSDA, 10 and an empty value. The unmapped "7"
        // comes last, so the mode check below can show that the server stayed at 10.
        for (const char* tipo : {"1", "5", "9", "7"})
            w.SetarModoManagerNFCe(QLatin1String(tipo));
        QStringList enviados;
        for (const peers::ManagerRequest& r : fake->requests())
            enviados << r.target;
        EXPECT_EQ(enviados, (QStringList{"/ManagerAPIWeb/nfce/modo?modo=1", "/ManagerAPIWeb/nfce/modo?modo=FSDA",
                                         "/ManagerAPIWeb/nfce/modo?modo=10", "/ManagerAPIWeb/nfce/modo?modo="}));
        EXPECT_EQ(fake->mode(QStringLiteral("nfce")), QStringLiteral("10")); // the empty value is refused

        fake->clearRequests();
        // The answers are queued before the calls because the dialogs open inside them. They are
        // used in order, first the FS-DA text and then the normal one.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\r"))
            .answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para normal"));
        w.AlterarModoNFeParametros(QStringLiteral("FS-DA"));
        w.AlterarModoNFeParametros(QStringLiteral("normal"));
        w.AlterarModoNFeParametros(QString()); // nothing sent, nothing shown
        // Three calls but two requests: "FS-DA" loses its hyphen, "normal" goes unchanged and the
        // empty mode sends nothing.
        EXPECT_EQ(targets(QStringLiteral("nfe"), QStringLiteral("modo")),
                  (QStringList{"/ManagerAPIWeb/nfe/modo?Modo=FSDA", "/ManagerAPIWeb/nfe/modo?Modo=normal"}));
        const auto& shown = session->dialogs.shown();
        // Stops the test before size() - 2 is used as an index; with fewer than two dialogs that
        // unsigned subtraction would wrap round to a huge number.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.at(shown.size() - 2).text, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\r"));

        // The settings come back as the server wrote them; the status passes the error check.
        fake->setMode(QStringLiteral("nfe"), QStringLiteral("EPEC"));
        // The whole text is compared, line breaks included, so any trimming or reordering of the
        // server's settings would show here.
        EXPECT_EQ(w.ConsultaFormaEmissaoNFE(), QStringLiteral("ModoOperacao=EPEC\r\nAmbiente=2\r\nNumeroAutomatico=0"));
        EXPECT_TRUE(w.ConsultaFormaEmissaoNFCE().startsWith(QLatin1String("ModoOperacao=10")));
        EXPECT_TRUE(w.ConsultarStatusNFeParametros().contains(QLatin1String("MODOATUAL=EPEC")));
        // Scripted only after the good status reply has been read, so the failure is met by the
        // next status request, which must throw instead of returning the text.
        fake->script(QStringLiteral("nfe"), QStringLiteral("status"),
                     peers::FakeDocumentServer::Script::exception(QStringLiteral("EStatus"), QStringLiteral("sem serviço")));
        EXPECT_THROW(w.ConsultarStatusNFeParametros(), std::runtime_error);
    });
    manager()->gerenciarCTe();
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(ServerManagerTest, TheNFeStatusTextIntoItsRecord)
{
    // The window is made without a manager entry: the parser gets its text and its starting record
    // as arguments, so neither a document list nor a server reply is needed.
    const auto janela = ui::makeForm<TF_eDoc>();
    TF_eDoc& w = *janela;
    // In the first row the SCAN value "[123456789] contingência ok;" must come out as
    // "contingência ok", without the bracketed group and the semicolon, while the NORMAL value
    // stops before "|[Estatística]". The last row shows that line breaks inside a value are
    // dropped.
    const struct {
        const char* texto;
        int modo; // the record comes in with 9
        const char* ambiente;
        const char* scan;
        const char* sefaz;
    } casos[] = {
        {"AMBIENTE=Homologação|MODOATUAL=Normal|SCAN=[123456789] contingência ok;|NORMAL=[123456789] 107 em operação|[Estatística]x",
         0, "Homologação", "contingência ok", "107 em operação"},
        {"AMBIENTE=1|MODOATUAL=FSDA|SCAN=", 1, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=FS|SCAN=", 1, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=DPEC|SCAN=", 2, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=SCAN|SCAN=", 3, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=SVCAN|SCAN=", 4, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=EPEC|SCAN=", 4, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=SVCRS|SCAN=", 5, "1", "", ""},
        {"AMBIENTE=1|MODOATUAL=normal|SCAN=", 9, "1", "", ""}, // exact case only
        {"sem marcadores", 9, "", "", ""},
        {"AMBIENTE=2\r\n|MODOATUAL=Normal\r\n|SCAN=", 0, "2", "", ""},
    };
    for (const auto& c : casos) {
        // A fresh record for each row, with Modo at 9, a value that no recognised word in the
        // table produces. A result of 9 therefore means the parser left the mode as it came in.
        edoc::TStatusNFCe antes;
        antes.Modo = 9;
        const edoc::TStatusNFCe s = w.ValidarStatusNFeParametros(QString::fromUtf8(c.texto), antes);
        EXPECT_EQ(s.Modo, c.modo) << c.texto;
        EXPECT_EQ(s.Ambiente, QString::fromUtf8(c.ambiente)) << c.texto;
        EXPECT_EQ(s.SitScan, QString::fromUtf8(c.scan)) << c.texto;
        EXPECT_EQ(s.SitSefaz, QString::fromUtf8(c.sefaz)) << c.texto;
    }
}

TEST_F(ServerManagerTest, ATerminalsEmissionTypeAndItsLogOnEitherConnection)
{
    // Five terminals that differ in one respect each: 3 is inactive, 4 is OFFLINE and 5 belongs to
    // company 902. An update for company 901 should reach 1, 2 and 4 only.
    tests::execSql(QStringLiteral(
        "DELETE FROM talmo_pdv.pdv_log_tipo_emissao; DELETE FROM talmo_pdv.pdv;"
        "INSERT INTO talmo_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, tipo_emissao) VALUES"
        " (1, 901, 1, 'ONLINE', '1'), (2, 901, 1, 'ONLINE', '1'), (3, 901, 0, 'ONLINE', '1'),"
        " (4, 901, 1, 'OFFLINE', '1'), (5, 902, 1, 'ONLINE', '1')"));
    const auto janela = ui::makeForm<TF_eDoc>();
    TF_eDoc& w = *janela;
    // Longer than the 256 characters checked further down, so the test can tell a reason kept
    // whole from one that was cut.
    const QString motivo = QString(300, u'x');
    // The same steps run over each connection kind. The reset at the top of the loop makes the
    // second pass prove its own writes and not those of the first.
    for (edoc::TTipoConexao conexao : {edoc::tcBDE, edoc::tcDBE}) {
        tests::execSql(QStringLiteral("DELETE FROM talmo_pdv.pdv_log_tipo_emissao; UPDATE talmo_pdv.pdv SET tipo_emissao = '1',"
                                      " contingencia_data = NULL, contingencia_motivo = NULL"));
        // No moment: no contingency date, the log at the current time.
        w.AtualizarTipoEmissaoPDVs(QStringLiteral("9"), conexao, 901, motivo, QDateTime());
        w.InserirLogTipoEmissao(1, 9, 77, 901, motivo, QStringLiteral("CAIXA1"), QStringLiteral("OFFLINE"), conexao);
        db::Query pdv;
        // The CASE turns the date into N or S, so the comparison needs no actual moment. The
        // length of a NULL reason reads as empty text, which is why untouched terminals end in a
        // blank below.
        pdv.setSql(QStringLiteral("SELECT sequencial_pdv, tipo_emissao, CASE WHEN contingencia_data IS NULL THEN 'N' ELSE 'S' END,"
                                  " length(contingencia_motivo)"
                                  "  FROM talmo_pdv.pdv ORDER BY sequencial_pdv"));
        pdv.open();
        QStringList linhas;
        for (; !pdv.eof(); pdv.next())
            linhas << QStringLiteral("%1 %2 %3 %4").arg(pdv.field(0).asString(), pdv.field(1).asString(),
                                                         pdv.field(2).asString(), pdv.field(3).asString());
        // Terminals 3 and 5 keep type 1 and have no reason. The three updated ones hold all 300
        // characters, and no date since none was given.
        EXPECT_EQ(linhas, (QStringList{"1 9 N 300", "2 9 N 300", "3 1 N ", "4 9 N 300", "5 1 N "}));
        db::Query log;
        // The log's moment is compared with the database clock and allowed 60 seconds of
        // difference, because the exact second of the insert cannot be known here.
        log.setSql(QStringLiteral("SELECT sequencial_pdv, motivo, tipo_emissao, usuario, id_usuario, contingencia_forma,"
                                  "       CASE WHEN abs(extract(epoch from (data - localtimestamp))) < 60 THEN 1 ELSE 0 END"
                                  "  FROM talmo_pdv.pdv_log_tipo_emissao ORDER BY sequencial_pdv"));
        log.open();
        // Two rows although three terminals changed type: the log does not simply mirror the
        // update. The ASSERT also protects the field reads that follow.
        ASSERT_EQ(log.recordCount(), 2);
        EXPECT_EQ(log.field(1).asString(), motivo); // the triggering terminal's reason whole
        EXPECT_EQ(log.field(2).asInteger(), 9);
        EXPECT_EQ(log.field(3).asString(), QStringLiteral("CAIXA1"));
        EXPECT_EQ(log.field(4).asInteger(), 77);
        EXPECT_EQ(log.field(5).asString(), QStringLiteral("OFFLINE"));
        EXPECT_EQ(log.field(6).asInteger(), 1);
        log.next();
        // The other terminal's row names the terminal that caused the change and then its reason.
        // Prefix and 300 characters together pass the limit, so the stored text is the first 256
        // characters.
        const QString outro = QStringLiteral("Tipo Emissão Alterado pelo PDV:  1 Motivo: ") + motivo;
        EXPECT_EQ(log.field(1).asString(), outro.left(256));
    }
    // After both passes the point-of-sale connection must be registered under its own name, which
    // shows that one of them really went through it.
    EXPECT_NE(db::Database::find(edoc::kConexaoPDV), nullptr);

    // A moment: the terminals keep it and the log rows take it.
    tests::execSql(QStringLiteral("DELETE FROM talmo_pdv.pdv_log_tipo_emissao"));
    // A fixed moment well away from the clock, so a row stamped with the current time cannot match
    // it by chance.
    const QDateTime quando(QDate(2026, 3, 4), QTime(5, 6, 7));
    w.AtualizarTipoEmissaoPDVs(QStringLiteral("5"), edoc::tcBDE, 901, QStringLiteral("Sem rede"), quando);
    w.InserirLogTipoEmissao(2, 5, 77, 901, QStringLiteral("Sem rede"), QStringLiteral("CAIXA2"), QStringLiteral("FSDA"), edoc::tcBDE);
    db::Query q;
    // Exact equality this time, with no tolerance. Both log rows must carry the moment, though
    // InserirLogTipoEmissao was not given it.
    q.setSql(QStringLiteral("SELECT count(*) FROM talmo_pdv.pdv_log_tipo_emissao WHERE data = TIMESTAMP '2026-03-04 05:06:07'"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    tests::execSql(QStringLiteral("DELETE FROM talmo_pdv.pdv_log_tipo_emissao; DELETE FROM talmo_pdv.pdv"));
}

} // namespace
