// The queued e-mails of a shipment's notes: the carrier's notifications (blocks of 10 notes, the located notes'
// XML and DANFE attached, one transaction per address) and the customer's expedition file in each layout kind.
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/edoc/server/servidor_fixture.h"
#include "platform/sys/machine.h"
#include <QDir>
#include <set>

namespace notificacoesromaneiotest {

using edoc::TF_eDoc_Nativo;

// Left-pads the id with zeros to the 44 digits of an access key, so chave(97960) is 39 zeros
// followed by 97960. The same string names the attached files, so a test can work out a note's
// file names from its id alone.
QString chave(int id) { return QStringLiteral("%1").arg(id, 44, 10, QLatin1Char('0')); }
// The stored file of an authorised note, what its DANFE is drawn from.
QString xml(int id)
{
    // The chained arg calls fill every %1 (the Id attribute and chNFe) with the key, then every %2
    // (nNF and the end of nProt) with the plain id. The text must stay free of single quotes,
    // because notas() puts it inside a quoted SQL literal. Here nNF is the id itself, 97960,
    // whereas the e-mail body shows the exit note number, 960.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\"><ide><natOp>VENDA</natOp><serie>1</serie>"
               "<nNF>%2</nNF><dhEmi>2026-12-01T09:30:00-04:00</dhEmi><tpNF>1</tpNF><tpAmb>2</tpAmb></ide><emit>"
               "<CNPJ>11222333000181</CNPJ><xNome>EMPRESA SP</xNome></emit><dest><CNPJ>24567890000186</CNPJ>"
               "<xNome>CLIENTE</xNome></dest><det nItem=\"1\"><prod><cProd>1</cProd><xProd>CARNE</xProd>"
               "<qCom>1.0000</qCom><vProd>1000.00</vProd></prod></det><total><ICMSTot><vNF>1000.00</vNF></ICMSTot></total>"
               "</infNFe></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe><cStat>100</cStat>"
               "<nProt>150260000000%2</nProt></infProt></protNFe></nfeProc>")
        .arg(chave(id))
        .arg(id);
}

// One queued row as the assertions see it. fila() fills it by position in a braced list, so a
// field added or moved here must be added or moved there too.
struct Notificacao {
    qint64 id;
    // Despite its name, chave here is not the 44-digit access key: the tests expect a note id in
    // it, such as "97960".
    QString destinatario, assunto, mensagem, chave, remetente;
    qint64 processo, empresa;
    QStringList anexos;
};

// Reads back company 901's queue for electronic notes in id order, which the tests take as the
// order of queueing. The whole queue is returned, so a test that sends more than once has to
// delete the rows in between or it would count the earlier ones again.
std::vector<Notificacao> fila()
{
    std::vector<Notificacao> out;
    db::Query q;
    // The attachment names come from a scalar subquery and not a join, so a notification without
    // attachments still gives one row, with ANEXOS null. They are joined in attachment id order,
    // which lets a test compare the list position by position. A comma in a file name would split
    // it in two; the names used here have none.
    q.setSql(QStringLiteral("SELECT N.ID_NOTIFICACAO, N.DESTINATARIO, N.ASSUNTO, N.MENSAGEM, N.CHAVE, N.REMETENTE,"
                            " N.ID_PROCESSO_NOTIFICACAO, N.CODIGO_EMPRESA,"
                            " (SELECT STRING_AGG(A.NOME_ARQUIVO, ',' ORDER BY A.ID_NOTIFICACAO_ANEXO) FROM TALMO.NOTIFICACAO_ANEXO A"
                            "   WHERE A.ID_NOTIFICACAO = N.ID_NOTIFICACAO) ANEXOS"
                            " FROM TALMO.NOTIFICACAO N WHERE N.CODIGO_EMPRESA = 901 AND N.TABELA = 'TALMO_NFE.NOTA_FISCAL'"
                            " ORDER BY N.ID_NOTIFICACAO"));
    q.open();
    for (; !q.eof(); q.next()) {
        const auto t = [&q](const char* n) { return q.fieldByName(QLatin1String(n)).asString(); };
        // The order of the values is the order of the struct's fields. An empty ANEXOS is turned
        // into an empty list by hand, because splitting an empty string gives a list with one
        // empty element and anexos.isEmpty() would then be false.
        out.push_back({q.fieldByName(QStringLiteral("ID_NOTIFICACAO")).asInteger(), t("DESTINATARIO"), t("ASSUNTO"),
                       t("MENSAGEM"), t("CHAVE"), t("REMETENTE"), q.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).asInteger(),
                       q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(),
                       t("ANEXOS").isEmpty() ? QStringList{} : t("ANEXOS").split(QLatin1Char(','))});
    }
    return out;
}

// Fetches the stored bytes of one attachment, so that the content is checked as well as the name.
// The name goes into the SQL as a quoted literal and must have no single quote in it.
QByteArray anexo(qint64 notificacao, const QString& nome)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT ANEXO FROM TALMO.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO = %1 AND NOME_ARQUIVO = '%2'")
                 .arg(notificacao)
                 .arg(nome));
    q.open();
    return q.fieldByName(QStringLiteral("ANEXO")).asBytes();
}

// Fixture with one shipment, 97960, its carrier 97960, a customer 97961 and the two e-mail
// templates. The tests add notes with notas(), open them with selecao() and run a window's
// operation inside naJanela() or naJanelaServidor(), then compare the returned log and the rows
// from fila().
class NotificacoesRomaneioTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the script below updates company 901 instead of
        // inserting it, and an UPDATE that finds no row passes without an error.
        NativeManagerTest::SetUp();
        // The carrier has an FA and a TR address, and both are expected to receive its e-mails.
        // The customer has two FA addresses and one FI address; the FI one is there to show that
        // the expedition file does not go to it. The template tags mix upper and lower case on
        // purpose, as the expected texts have them replaced either way. Order 97960 carries the
        // number 5544, so a mix-up of the two values shows in the texts.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (97960, 97960, 'TRANSP NOTIFICA'),"
            " (97961, 97961, 'CLIENTE EXPEDICAO');"
            "INSERT INTO talmo_ven.transportadora (id_entidade, sequencial_transportadora, razao_social,"
            " enviar_email_transportadora, id_auto_texto) VALUES (97960, 97960, 'TRANSPORTES NOTIFICA LTDA', 1, 97960);"
            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES (97960, 'FA', 'a@transp.example'),"
            " (97960, 'TR', 'b@transp.example'), (97961, 'FA', 'x@cliente.example'), (97961, 'FA', 'y@cliente.example'),"
            " (97961, 'FI', 'z@cliente.example');"
            "INSERT INTO talmo.processo_notificacao (id_processo_notificacao, descricao, remetente_default)"
            " VALUES (7, 'Expedição', 'exp@empresa.example') ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo.processo_notificacao (id_processo_notificacao, descricao) VALUES (97960, 'Transportadora');"
            "INSERT INTO talmo.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) VALUES"
            " (97960, 'Romaneio <Sequencial_Romaneio> <RAZAO_SOCIAL_EMPRESA>',"
            "  E'Placa <PLACA_VEICULO> de <razao_social_transportadora>:\\r\\n<lista_dados_notas>FIM', 97960),"
            " (97961, 'Expedição <numero_pedido>', 'Pedido <NUMERO_PEDIDO>.', 7);"
            "UPDATE talmo_fis.empresa SET mail_faturamento_saida = 'fat@empresa.example' WHERE codigo_empresa = 901;"
            "INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa) VALUES (97960, 'CAVALO', 'XYZ9A87');"
            "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, id_transportadora, codigo_veiculo)"
            " VALUES (97960, 901, 97960, 97960);"
            "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido) VALUES (97960, 901, 5544);"));
    }
    void TearDown() override
    {
        // Rows that refer to others go before the rows they refer to, such as the client before
        // its layout. The trigger is dropped before its function, since PostgreSQL refuses to drop
        // a function that a trigger still uses. IF EXISTS is needed because just one test creates
        // the pair, and dropping them here works even when that test stops at a failed ASSERT.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo.notificacao WHERE codigo_empresa = 901;"
            "DELETE FROM talmo_ven.expedicao_leitura WHERE id_nota_fiscal BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_fin.cliente WHERE id_entidade = 97961;"
            "DELETE FROM talmo_ven.layout_arquivo_exp_rec WHERE id_layout_arquivo_exp_rec BETWEEN 97960 AND 97999;"
            "DELETE FROM talmo.auto_texto WHERE id_auto_texto IN (97960, 97961);"
            "DELETE FROM talmo.processo_notificacao WHERE id_processo_notificacao = 97960;"
            "DELETE FROM talmo_ven.entidade_email WHERE id_entidade IN (97960, 97961);"
            "DELETE FROM talmo_ven.transportadora WHERE id_entidade = 97960;"
            "DELETE FROM talmo_fro.equipamento WHERE codigo_equipamento = 97960;"
            "DROP TRIGGER IF EXISTS tg_falha_anexo ON talmo.notificacao_anexo;"
            "DROP FUNCTION IF EXISTS talmo.falha_anexo_teste()"));
        NativeManagerTest::TearDown();
        // The entities go last, after the base clean-up, because the notes name 97961 as their
        // recipient and the carrier, client and e-mail rows refer to these two ids.
        tests::execSql(QStringLiteral("DELETE FROM talmo_ven.entidade WHERE id_entidade IN (97960, 97961)"));
    }
    // count authorised notes of the shipment, numbered from 97960 (exit note number = id - 97000)
    static void notas(int count)
    {
        for (int id = 97960; id < 97960 + count; ++id) {
            // The third argument adds columns and the fourth their values, both with a leading
            // comma, so the two lists must keep the same length and order. The two-argument arg
            // fills both places in one pass, so nothing inside the XML can be taken for a
            // placeholder.
            nota(id, 901, QStringLiteral(", chave_acesso, arquivo_nfe, data_emissao, id_entidade_dest"),
                 QStringLiteral(", '%1', '%2', TIMESTAMP '2026-12-01 09:30:00', 97961").arg(chave(id), xml(id)));
            // The note becomes authorised ('A') only here, and the exit note ties it to the
            // shipment and the order. For id 97960 the exit note number is 960. Weight 1250.5 and
            // value 1000 are the figures bloco() expects as "1250,5" and "1000".
            tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = %1;"
                                          "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                          " id_nota_fiscal, sequencial_romaneio, sequencial_pedido, peso_bruto, valor_total)"
                                          " VALUES (%1, 901, %2, %1, 97960, 97960, 1250.5, 1000)")
                               .arg(id)
                               .arg(id - 97000));
        }
    }
    // The selection of the window's NFe operations for the notes given.
    static std::unique_ptr<db::Query> selecao(const QList<int>& ids)
    {
        // The caller owns the query. The tests pass *selecao(ids) straight into the call, so the
        // temporary lives until that call returns and must not be used by the window afterwards.
        auto q = std::make_unique<db::Query>();
        QStringList l;
        for (int id : ids)
            l << QString::number(id);
        // The columns are those the window operations are given for a note. ORDER BY fixes which
        // selected note comes first in a block, and with it the key of the notification. The list
        // of ids must not be empty, since "IN ()" is not valid SQL.
        q->setSql(QStringLiteral("SELECT N.ID_NOTA_FISCAL, N.SITUACAO, N.CODIGO_EMPRESA, N.CHAVE_ACESSO, N.ARQUIVO_NFE,"
                                 " N.ID_ENTIDADE_DEST, N.NUMERO_DOCUMENTO FROM TALMO_NFE.NOTA_FISCAL N"
                                 " WHERE N.ID_NOTA_FISCAL IN (%1) ORDER BY N.ID_NOTA_FISCAL")
                      .arg(l.join(QLatin1Char(','))));
        q->open();
        return q;
    }
    // The window on the shipment tab; the log's lines after look.
    QStringList naJanela(const std::function<void(TF_eDoc_Nativo&)>& look)
    {
        QStringList linhas;
        // The shipment has to be listed and the callback registered before gerenciarRomaneio() is
        // called, since that call is what brings up the window in which look runs.
        lista(14, {97960});
        whileShown([&](TF_eDoc_Nativo& w) {
            look(w);
            // The lines are copied while the window is still shown, because the log belongs to it.
            // The lambda holds linhas by reference, which is valid as it runs before this method
            // returns.
            linhas = w.RichProgresso_->lines();
        });
        manager()->gerenciarRomaneio();
        return linhas;
    }
    // The same on the document server's window.
    QStringList naJanelaServidor(const std::function<void(edoc::TF_eDoc&)>& look)
    {
        QStringList linhas;
        lista(14, {97960});
        // The callers keep an EstradaDoServidor alive around this call. The callback receives the
        // base type edoc::TF_eDoc, so only what both windows share can be tested through it.
        edoctest::naProximaJanelaServidor(*session, [&](edoc::TF_eDoc& w) {
            look(w);
            linhas = w.RichProgresso_->lines();
        });
        manager()->gerenciarRomaneio();
        return linhas;
    }
};

QString bloco(int id)
{
    // The expected paragraph of one note in the carrier's e-mail. For id 97960 it shows "Nota:
    // 960", while "Pedido: 97960" is the order's sequence and not its number 5544. The weight has
    // a decimal comma and the value has no decimal places. The empty line at the end is part of
    // the block, so paragraphs can simply be appended to each other.
    return QStringLiteral("     Pedido: 97960\r\n     Nota: %1\r\n     Data: 01/12/2026\r\n     Chave de Acesso: %2\r\n"
                          "     Peso Bruto: 1250,5 Kg \r\n     Valor Total: R$ 1000\r\n\r\n")
        .arg(id - 97000)
        .arg(chave(id));
}

// The shipment has 25 authorised notes but 24 are selected, which separates the two sources: the
// text lists the shipment's notes, the attachments follow the selection. Blocks of 10, 10 and 5
// notes for two addresses give 3 x 2 = 6 notifications.
TEST_F(NotificacoesRomaneioTest, TwentyFiveNotesGiveThreeNotificationsPerAddressAndOnlySelectedNotesAreAttached)
{
    notas(25);
    QList<int> ids;
    // Leaves out the second note of the first block, so that the gap falls inside a block and not
    // on its edge.
    for (int id = 97960; id < 97985; ++id)
        if (id != 97961)
            ids << id;
    const QStringList linhas = naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao(ids)); });
    const auto n = fila();
    ASSERT_EQ(n.size(), 6u) << linhas.join(QLatin1Char('\n')).toStdString();
    // One queued line is expected per block, not per address: three lines for six notifications.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Enviando e-mail para Transportadora ..."),
                                   QStringLiteral("E-mail do Romaneio (97960) para a Transportadora (97960) posto na fila de envio."),
                                   QStringLiteral("E-mail do Romaneio (97960) para a Transportadora (97960) posto na fila de envio."),
                                   QStringLiteral("E-mail do Romaneio (97960) para a Transportadora (97960) posto na fila de envio."),
                                   QStringLiteral("Envio de email para Transportadora finalizado.")}));
    // per block the addresses in turn; notes by exit-note number
    const int inicio[] = {97960, 97970, 97980};
    const int fim[] = {97970, 97980, 97985};
    for (int b = 0; b < 3; ++b) {
        QString lista;
        for (int id = inicio[b]; id < fim[b]; ++id)
            lista += bloco(id);
        // The first two texts end in "CONTINUE..." as another block follows; the last one does
        // not. The template's own "FIM" comes after it, because the note list stands in the middle
        // of the template.
        if (b < 2)
            lista += QStringLiteral("CONTINUE...");
        for (int e = 0; e < 2; ++e) {
            // The queue runs block by block with both addresses inside each, so b = 1 and e = 0 is
            // row 2: the second block for address a.
            const Notificacao& x = n[b * 2 + e];
            SCOPED_TRACE(b * 2 + e);
            EXPECT_EQ(x.destinatario, e == 0 ? QStringLiteral("a@transp.example") : QStringLiteral("b@transp.example"));
            EXPECT_EQ(x.remetente, QStringLiteral("fat@empresa.example"));
            EXPECT_EQ(x.processo, 97960);
            EXPECT_EQ(x.assunto, QStringLiteral("Romaneio 97960 EMPRESA SP"));
            EXPECT_EQ(x.mensagem, QStringLiteral("Placa XYZ9A87 de TRANSPORTES NOTIFICA LTDA:\r\n") + lista + QStringLiteral("FIM"));
            // the first note of the block in the selection names it (97961 is not selected)
            EXPECT_EQ(x.chave, QString::number(b == 0 ? 97960 : inicio[b]));
            // Each selected note adds its XML and then its PDF, giving 18, 20 and 10 files for the
            // three blocks. Note 97961 is missing here although its paragraph is in the first
            // text.
            QStringList esperados;
            for (int id = inicio[b]; id < fim[b]; ++id)
                if (id != 97961)
                    esperados << chave(id) + QStringLiteral(".xml") << chave(id) + QStringLiteral(".pdf");
            EXPECT_EQ(x.anexos, esperados);
        }
    }
    // The XML must be stored byte for byte. The PDF is drawn from it, so just its leading
    // signature is checked.
    EXPECT_EQ(anexo(n[0].id, chave(97960) + QStringLiteral(".xml")), xml(97960).toUtf8());
    EXPECT_TRUE(anexo(n[0].id, chave(97960) + QStringLiteral(".pdf")).startsWith("%PDF"));
}

// Exactly ten notes: one notification per address, without "CONTINUE..."; no authorised note or a carrier not
// flagged: nothing at all.
TEST_F(NotificacoesRomaneioTest, TenNotesOneNotificationAndNothingWithoutAuthorisedNotesOrFlag)
{
    // Ten is the boundary of a block: a full block must neither announce a continuation nor open
    // an empty second one.
    notas(10);
    QList<int> ids;
    for (int id = 97960; id < 97970; ++id)
        ids << id;
    naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao(ids)); });
    auto n = fila();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_FALSE(n[0].mensagem.contains(QStringLiteral("CONTINUE")));
    EXPECT_TRUE(n[0].mensagem.endsWith(bloco(97969) + QStringLiteral("FIM")));
    // Clears the first run's two rows, so the empty queue asserted at the end speaks for the two
    // runs that follow.
    tests::execSql(QStringLiteral("DELETE FROM talmo.notificacao WHERE codigo_empresa = 901"));

    // With no note in state 'A' not even the opening "Enviando e-mail" line is expected, so the
    // log must be empty too. selecao() is opened again in each run and therefore reads the state
    // just written.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal BETWEEN 97960 AND 97969"));
    EXPECT_EQ(naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao(ids)); }), QStringList{});
    // The notes are authorised again before the carrier's flag is cleared, so the flag is the one
    // thing left that can stop the sending.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal BETWEEN 97960 AND 97969;"
                                  "UPDATE talmo_ven.transportadora SET enviar_email_transportadora = 0 WHERE id_entidade = 97960"));
    EXPECT_EQ(naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao(ids)); }), QStringList{});
    EXPECT_TRUE(fila().empty());
}

// The server window queues the same notifications without any attachment: no note's file written, no attachment row.
TEST_F(NotificacoesRomaneioTest, TheServerWindowQueuesTheCarrierNotificationWithoutAttachments)
{
    notas(3);
    const QList<int> ids{97960, 97961, 97962};
    // The native run comes first and serves as the reference: the server's log, addresses,
    // subjects and texts are compared with it rather than with fixed strings.
    const QStringList nativas = naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao(ids)); });
    const auto comAnexos = fila();
    ASSERT_EQ(comAnexos.size(), 2u);
    // Three notes with an XML and a PDF each.
    EXPECT_EQ(comAnexos[0].anexos.size(), 6);
    tests::execSql(QStringLiteral("DELETE FROM talmo.notificacao WHERE codigo_empresa = 901"));
    const QDir temporaria(sys::Machine::userTempFolder());
    // the native window writes the notes' files there
    EXPECT_FALSE(temporaria.entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
    // Empties the folder after the native run, so files found there at the end can only come from
    // the server run. The check just before shows that this is the folder where such files appear,
    // without which finding none would prove nothing.
    for (const QString& f : temporaria.entryList(QDir::Files))
        QFile::remove(temporaria.filePath(f));

    QStringList linhas;
    {
        // Lives in its own block, so it is gone again before the queue and the folder are
        // examined.
        edoctest::EstradaDoServidor servidor;
        linhas = naJanelaServidor([&](edoc::TF_eDoc& w) { w.EnviarEmailTransportadora(*selecao(ids)); });
    }
    EXPECT_EQ(linhas, nativas);
    const auto n = fila();
    ASSERT_EQ(n.size(), 2u) << linhas.join(u'\n').toStdString();
    for (std::size_t i = 0; i < n.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n[i].destinatario, comAnexos[i].destinatario);
        EXPECT_EQ(n[i].assunto, comAnexos[i].assunto);
        EXPECT_EQ(n[i].mensagem, comAnexos[i].mensagem);
        EXPECT_TRUE(n[i].anexos.isEmpty());
    }
    // Counts the attachment rows directly. fila() builds its list from the names, so a row with a
    // null or empty name could pass for no attachment there.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo.notificacao_anexo A JOIN talmo.notificacao N"
                                               " ON N.id_notificacao = A.id_notificacao WHERE N.codigo_empresa = 901")),
              QStringLiteral("0"));
    EXPECT_TRUE(temporaria.entryList({QStringLiteral("*.xml"), QStringLiteral("*.pdf")}, QDir::Files).isEmpty())
        << temporaria.entryList(QDir::Files).join(u' ').toStdString();
}

// A refused attachment leaves no notification for that address (and its line); the next address is queued.
TEST_F(NotificacoesRomaneioTest, AFailingAttachmentLeavesNoNotificationAndTheNextAddressIsQueued)
{
    notas(2);
    tests::execSql(QStringLiteral(
        "CREATE FUNCTION talmo.falha_anexo_teste() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " IF (SELECT destinatario FROM talmo.notificacao WHERE id_notificacao = NEW.id_notificacao) = 'a@transp.example'"
        " THEN RAISE EXCEPTION 'anexo recusado'; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER tg_falha_anexo BEFORE INSERT ON talmo.notificacao_anexo FOR EACH ROW EXECUTE FUNCTION"
        " talmo.falha_anexo_teste()"));
    const QStringList linhas = naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao({97960, 97961})); });
    const auto n = fila();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].destinatario, QStringLiteral("b@transp.example"));
    // Two notes with two files each: the second address gets its full set, untouched by the
    // failure before it.
    EXPECT_EQ(n[0].anexos.size(), 4);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("E-mail do Romaneio (97960) para a Transportadora (97960) posto na fila de envio.")));
}

// ---- the expedition file

struct Caso {
    const char* tipo;
    const char* nome;
    QByteArray bytes;
};

// Adds what the expedition file needs: one note, two scanner readings, the field descriptions, the
// client's preference and the template. The client already points to layout 97960, but the row
// itself is left to each test, since the layout is what varies.
class ExpedicaoTest : public NotificacoesRomaneioTest {
protected:
    void SetUp() override
    {
        NotificacoesRomaneioTest::SetUp();
        notas(1);
        // The readings are chosen for their edges. 'CARNE, BOVINA' has a comma and 13 characters
        // against a mask of ten, the second weight is null, and the reading times have seconds
        // that the HH24:MI mask drops. The descriptions matter as well: they become the header of
        // the CSV file and the keys of the JSON.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.exp_expedicao_campos (campo, descricao) VALUES ('NUMERO_NOTA', 'Nota'),"
            " ('DESCRICAO_MATERIAL', 'Descrição'), ('PESO_LIQUIDO', 'Peso Líquido'), ('DATA_PRODUCAO', 'Data Produção'),"
            " ('HORA_LEITURA', 'Hora Leitura') ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (901) ON CONFLICT DO NOTHING;"
            "UPDATE talmo_ven.parametros SET id_auto_texto_exped_fat_email = 97961 WHERE codigo_empresa = 901;"
            "INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, enviar_arquivo_expedicao_email,"
            " id_layout_arquivo_exp_rec) VALUES (97961, 97961, 901, 1, 97960);"
            "INSERT INTO talmo_ven.expedicao_leitura (id_expedicao_leitura, id_nota_fiscal, descricao_material,"
            " peso_liquido, data_producao, data_leitura) VALUES"
            " (97960, 97960, 'CARNE, BOVINA', 25.35, DATE '2025-05-10', TIMESTAMP '2025-05-10 07:41:10'),"
            " (97961, 97960, 'COSTELA', NULL, DATE '2025-05-10', TIMESTAMP '2025-05-10 07:42:55')"));
    }
    // Puts a fresh layout 97960 with five fields in place of the last one. tipo is the kind
    // letter; setting ativo or expedicao to 0 yields the inactive or the reception layout of the
    // refusal test.
    static void layout(const QString& tipo, int ativo = 1, int expedicao = 1)
    {
        // The same field ids are inserted on each call, so deleting the layout has to remove its
        // fields as well. ordem sets the order of the columns in the file.
        tests::execSql(QStringLiteral(
                           "DELETE FROM talmo_ven.layout_arquivo_exp_rec WHERE id_layout_arquivo_exp_rec = 97960;"
                           "INSERT INTO talmo_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, formato, ativo, expedicao)"
                           " VALUES (97960, '%1', %2, %3);"
                           "INSERT INTO talmo_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec,"
                           " campo, formato, ordem) VALUES (97960, 97960, 'NUMERO_NOTA', '000000', 1),"
                           " (97961, 97960, 'DESCRICAO_MATERIAL', 'XXXXXXXXXX', 2), (97962, 97960, 'PESO_LIQUIDO', '99999,99', 3),"
                           " (97963, 97960, 'DATA_PRODUCAO', 'YYYYMMDD', 4), (97964, 97960, 'HORA_LEITURA', 'HH24:MI', 5)")
                           .arg(tipo)
                           .arg(ativo)
                           .arg(expedicao));
    }
    // On the native window, or on the document server's (the same routine, the same file and queue).
    QStringList expedir(bool servidor = false)
    {
        if (!servidor)
            return naJanela([&](TF_eDoc_Nativo& w) { w.enviarArquivoExpedicaoEmail(*selecao({97960})); });
        // Must stay alive until the server window has finished, so it is a local variable of this
        // method and not of the lambda.
        edoctest::EstradaDoServidor estrada;
        return naJanelaServidor([&](edoc::TF_eDoc& w) { w.enviarArquivoExpedicaoEmail(*selecao({97960})); });
    }
};

// Runs six layout kinds on both windows over the same two readings, so the differences between the
// files come from the kind alone.
TEST_F(ExpedicaoTest, EachKindWritesItsFileAndQueuesItPerFaAddress)
{
    const Caso casos[] = {
        {"F", "EXPEDICAO_NF960.txt", "000960CARNE, BOV25,352025051007:41\r\n000960COSTELA    2025051007:42\r\n"},
        {"P", "EXPEDICAO_NF960.txt", "000960;CARNE. BOVINA;25,35;20250510;07:41\r\n000960;COSTELA;;20250510;07:42\r\n"},
        {"I", "EXPEDICAO_NF960.txt", "000960|CARNE. BOVINA|25,35|20250510|07:41\r\n000960|COSTELA||20250510|07:42\r\n"},
        {"T", "EXPEDICAO_NF960.txt", "000960,CARNE. BOVINA,25.35,20250510,07:41\r\n000960,COSTELA,,20250510,07:42\r\n"},
        {"E", "EXPEDICAO_NF960.csv",
         "Nota;Descrição;Peso Líquido;Data Produção;Hora Leitura\r\n000960;CARNE, BOV;25,35;20250510;07:41\r\n"
         "000960;COSTELA;;20250510;07:42\r\n"},
        {"J", "EXPEDICAO_NF960.json",
         "[{\"Nota\":960,\"Descrição\":\"CARNE, BOVINA\",\"Peso Líquido\":25.35,\"Data Produção\":\"20250510\","
         "\"Hora Leitura\":\"10/05/2025 07:41:10\"},{\"Nota\":960,\"Descrição\":\"COSTELA\",\"Peso Líquido\":0,"
         "\"Data Produção\":\"20250510\",\"Hora Leitura\":\"10/05/2025 07:42:55\"}]"},
    };
    // The document number gives both the file name and the NUMERO_NOTA column, so 960 shows as
    // NF960 and, under the mask 000000, as 000960. Tests that leave the number alone get NF97960.
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET numero_documento = 960 WHERE id_nota_fiscal = 97960;"
                                  "UPDATE talmo_ven.expedicao_leitura SET id_nota_fiscal = 97960"));
    for (const bool servidor : {false, true})
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        SCOPED_TRACE(servidor ? "servidor" : "nativa");
        layout(QString::fromLatin1(c.tipo));
        const QStringList linhas = expedir(servidor);
        const auto n = fila();
        // One notification for each of the two FA addresses; a third would mean that the FI
        // address was used.
        ASSERT_EQ(n.size(), 2u) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(n[0].destinatario, QStringLiteral("x@cliente.example"));
        EXPECT_EQ(n[1].destinatario, QStringLiteral("y@cliente.example"));
        for (const Notificacao& x : n) {
            EXPECT_EQ(x.processo, 7);
            EXPECT_EQ(x.chave, QStringLiteral("97960"));
            // The subject and text come from template 97961 and show the order's number, 5544, not
            // its sequence 97960.
            EXPECT_EQ(x.assunto, QStringLiteral("Expedição 5544"));
            EXPECT_EQ(x.mensagem, QStringLiteral("Pedido 5544."));
            EXPECT_EQ(x.anexos, QStringList{QString::fromLatin1(c.nome)});
            EXPECT_EQ(QString::fromUtf8(anexo(x.id, QString::fromLatin1(c.nome))), QString::fromUtf8(c.bytes));
        }
        EXPECT_EQ(linhas.last(), QStringLiteral("Envio de email com o Layout da Expedição finalizado."));
        // The file on disk is just a step on the way: once its content is queued it must be gone
        // from the working folder.
        EXPECT_FALSE(QFile::exists(QDir(tmp.path()).filePath(QString::fromLatin1(c.nome))));
        // Without this the next round would find four rows instead of two.
        tests::execSql(QStringLiteral("DELETE FROM talmo.notificacao WHERE codigo_empresa = 901"));
    }
}

// Refusals: each red line, and no notification, on both windows.
TEST_F(ExpedicaoTest, RefusalsWriteTheirLineAndQueueNothing)
{
    // preparar breaks one thing in the good state from SetUp and linha is the log line that must
    // follow. An empty linha means that no particular text is expected, just that the closing
    // "finalizado" line is absent.
    struct Recusa {
        const char* nome;
        std::function<void()> preparar;
        QString linha;
    };
    // Common start of the message about a badly configured field. "1 - Nota" is the field's
    // position and description, and the specific reason is appended after the final blank.
    const QString campoErrado = QStringLiteral(
        "Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o campo 1 - "
        "Nota com problema de formato. Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ");
    // The second case shows the order of the checks: an inactive layout is reported even when the
    // client does not want the file. In the case of the field missing from the view, the name is
    // added to the list of known fields first, so it is the lookup in the expedition data that
    // refuses it. The last two show that the kind letter is case-sensitive and that an unknown one
    // queues nothing.
    const std::vector<Recusa> recusas = {
        {"inactive", [] { layout(QStringLiteral("P"), 0); },
         QStringLiteral("Arquivo Expedição não enviado porque o Layout 97960 parametrizado nas Preferências do Cliente 97961 não está Ativo.")},
        {"inactive, file not wanted",
         [] {
             layout(QStringLiteral("P"), 0);
             tests::execSql(QStringLiteral("UPDATE talmo_fin.cliente SET enviar_arquivo_expedicao_email = 0 WHERE id_entidade = 97961"));
         },
         QStringLiteral("Arquivo Expedição não enviado porque o Layout 97960 parametrizado nas Preferências do Cliente 97961 não está Ativo.")},
        {"reception layout", [] { layout(QStringLiteral("P"), 1, 0); },
         QStringLiteral("Arquivo Expedição não enviado porque o Layout 97960 parametrizado nas Preferências do Cliente 97961 não é do tipo Expedição.")},
        {"no data",
         [] {
             layout(QStringLiteral("P"));
             tests::execSql(QStringLiteral("DELETE FROM talmo_ven.expedicao_leitura WHERE id_nota_fiscal = 97960"));
         },
         QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para envio do "
                        "Arquivo por E-mail!")},
        {"no FA address",
         [] {
             layout(QStringLiteral("P"));
             tests::execSql(QStringLiteral("DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 97961 AND tipo_mail = 'FA'"));
         },
         QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento 97960!")},
        {"no template",
         [] {
             layout(QStringLiteral("P"));
             tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET id_auto_texto_exped_fat_email = NULL WHERE codigo_empresa = 901"));
         },
         QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! Por "
                        "favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!")},
        {"field not in the view",
         [] {
             layout(QStringLiteral("P"));
             tests::execSql(QStringLiteral("INSERT INTO talmo_ven.exp_expedicao_campos (campo, descricao) VALUES ('1; DROP', 'Nota')"
                                           " ON CONFLICT DO NOTHING;"
                                           "UPDATE talmo_ven.layout_exp_rec_campos SET campo = '1; DROP' WHERE id_layout_exp_rec_campos = 97960"));
         },
         campoErrado + QStringLiteral("O campo 1; DROP não existe nos dados da Expedição.")},
        {"lower-case kind", [] { layout(QStringLiteral("p")); }, QString()},
        {"unknown kind", [] { layout(QStringLiteral("X")); }, QString()},
    };
    for (const bool servidor : {false, true})
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.nome);
        SCOPED_TRACE(servidor ? "servidor" : "nativa");
        r.preparar();
        const QStringList linhas = expedir(servidor);
        if (r.linha.isEmpty())
            EXPECT_FALSE(linhas.join(QString()).contains(QStringLiteral("finalizado"))) << linhas.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(linhas.contains(r.linha)) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(fila().empty());
        // SetUp runs once for the whole test, so each round must undo what preparar may have
        // changed: the extra field, the client's flag, the template, the addresses and the
        // readings. The layout needs no reset because each preparar writes it anew. A single
        // reading with just a description is enough here, since no file content is compared.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_ven.exp_expedicao_campos WHERE campo = '1; DROP';"
            "UPDATE talmo_fin.cliente SET enviar_arquivo_expedicao_email = 1 WHERE id_entidade = 97961;"
            "UPDATE talmo_ven.parametros SET id_auto_texto_exped_fat_email = 97961 WHERE codigo_empresa = 901;"
            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) VALUES (97961, 'FA', 'x@cliente.example'),"
            " (97961, 'FA', 'y@cliente.example') ON CONFLICT DO NOTHING;"
            "DELETE FROM talmo_ven.expedicao_leitura WHERE id_nota_fiscal = 97960;"
            "INSERT INTO talmo_ven.expedicao_leitura (id_expedicao_leitura, id_nota_fiscal, descricao_material) VALUES"
            " (97960, 97960, 'CARNE')"));
    }
}

// The field rules on the database, one value at a time.
TEST_F(ExpedicaoTest, FormattingRulesOnTheDatabase)
{
    naJanela([&](TF_eDoc_Nativo& w) {
        QString r;
        // In a number mask 0 forces a digit and 9 leaves it out when it is not needed: 1234.5
        // becomes "1234,50" under 99999,00 but "1234,5" under 99999,99. The result comes back
        // through r, which each call overwrites.
        w.aplicarMascaraNumero(QStringLiteral("99999,00"), r, 1234.5);
        EXPECT_EQ(r, QStringLiteral("1234,50"));
        w.aplicarMascaraNumero(QStringLiteral("99999,99"), r, 1234.5);
        EXPECT_EQ(r, QStringLiteral("1234,5"));
        w.aplicarMascaraNumero(QStringLiteral("000000"), r, 42);
        EXPECT_EQ(r, QStringLiteral("000042"));
        // The length of the mask is the width of the column: shorter text is filled with blanks on
        // the right, longer text is cut, and a null value gives blanks alone, so later columns of
        // a fixed-width file keep their place.
        w.completarADireita(QStringLiteral("XXXXX"), QStringLiteral("AB"), r);
        EXPECT_EQ(r, QStringLiteral("AB   "));
        w.completarADireita(QStringLiteral("XXX"), QStringLiteral("ABCDEF"), r);
        EXPECT_EQ(r, QStringLiteral("ABC"));
        w.completarADireita(QStringLiteral("XXX"), QVariant(), r);
        EXPECT_EQ(r, QStringLiteral("   "));
        // The date arrives as text, with or without a time, and the mask picks the parts to write.
        // In the last call the mask's commas come out as points, giving 10.05.2025.
        w.aplicarMascaraData(QStringLiteral("10/05/2025 07:41:10"), QStringLiteral("HH24:MI"), r);
        EXPECT_EQ(r, QStringLiteral("07:41"));
        w.aplicarMascaraData(QStringLiteral("10/05/2025"), QStringLiteral("DD,MM,YYYY"), r);
        EXPECT_EQ(r, QStringLiteral("10.05.2025"));
    });
}

} // namespace notificacoesromaneiotest

namespace notificacoesromaneiotest {

// Without a template or without an address the notification is skipped with its black line.
TEST_F(NotificacoesRomaneioTest, MissingTemplateOrAddressSkipsTheNotification)
{
    notas(1);
    tests::execSql(QStringLiteral("UPDATE talmo_ven.transportadora SET id_auto_texto = NULL WHERE id_entidade = 97960"));
    // The opening and closing lines are written even though nothing is queued; the reason stands
    // between them.
    EXPECT_EQ(naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao({97960})); }),
              (QStringList{QStringLiteral("Enviando e-mail para Transportadora ..."),
                           QStringLiteral("Texto de E-mail da Transportadora (97960) não configurado!"),
                           QStringLiteral("Envio de email para Transportadora finalizado.")}));
    // The template is put back before the addresses are removed, so the second run can only fail
    // for want of an address.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.transportadora SET id_auto_texto = 97960 WHERE id_entidade = 97960;"
                                  "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 97960"));
    EXPECT_EQ(naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao({97960})); }),
              (QStringList{QStringLiteral("Enviando e-mail para Transportadora ..."),
                           QStringLiteral("Nenhum e-mail da Transportadora (97960) configurado!"),
                           QStringLiteral("Envio de email para Transportadora finalizado.")}));
    EXPECT_TRUE(fila().empty());
}

// Fixed texts, cut values and a column name with a double quote and accents, by kind, on both windows.
TEST_F(ExpedicaoTest, FixedTextsCutValuesAndQuotedNames)
{
    // The description starting with "Texto Fixo" makes LOTE a fixed text: its formato is written
    // out as it stands instead of a value from the reading. The semicolon in the material name
    // tests what happens when data contains the separator.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_ven.exp_expedicao_campos (campo, descricao) VALUES ('LOTE', 'Texto Fixo; \"Ação\"')"
        " ON CONFLICT (campo) DO UPDATE SET descricao = EXCLUDED.descricao;"
        "UPDATE talmo_ven.expedicao_leitura SET descricao_material = 'CARNE;BOVINA' WHERE id_expedicao_leitura = 97960"));
    struct Linha {
        const char* tipo;
        QByteArray bytes;
    };
    // The material is cut to ten characters, "CARNE;BOVI". F then adds "A;B" directly, which
    // explains "CARNE;BOVIA;B". In P the first field keeps its semicolon while the one in the
    // later fixed text turns into a blank. E keeps both and writes the description, quotes
    // included, unchanged as the column name.
    const Linha casos[] = {
        {"F", "CARNE;BOVIA;B\r\nCOSTELA   A;B\r\n"},
        {"P", "CARNE;BOVI;A B\r\nCOSTELA;A B\r\n"},
        {"E", "Descrição;Texto Fixo; \"Ação\"\r\nCARNE;BOVI;A;B\r\nCOSTELA;A;B\r\n"},
    };
    for (const bool servidor : {false, true})
    for (const Linha& c : casos) {
        SCOPED_TRACE(c.tipo);
        SCOPED_TRACE(servidor ? "servidor" : "nativa");
        // ativo and expedicao are not given, so this relies on the column defaults describing an
        // active expedition layout; otherwise the file would be refused.
        tests::execSql(QStringLiteral(
                           "DELETE FROM talmo_ven.layout_arquivo_exp_rec WHERE id_layout_arquivo_exp_rec = 97960;"
                           "INSERT INTO talmo_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, formato) VALUES (97960, '%1');"
                           "INSERT INTO talmo_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec,"
                           " campo, formato, ordem) VALUES (97960, 97960, 'DESCRICAO_MATERIAL', 'XXXXXXXXXX', 1),"
                           " (97961, 97960, 'LOTE', 'A;B', 2)")
                           .arg(QString::fromLatin1(c.tipo)));
        const QStringList linhas = expedir(servidor);
        const auto n = fila();
        ASSERT_EQ(n.size(), 2u) << linhas.join(QLatin1Char('\n')).toStdString();
        // The document number is not changed in this test, so the name has 97960; only kind E
        // among these three gives a .csv file.
        const QString nome = QStringLiteral("EXPEDICAO_NF97960") + (c.tipo[0] == 'E' ? QStringLiteral(".csv") : QStringLiteral(".txt"));
        EXPECT_EQ(anexo(n[0].id, nome), c.bytes);
        tests::execSql(QStringLiteral("DELETE FROM talmo.notificacao WHERE codigo_empresa = 901"));
    }
    // This fixture's TearDown does not touch the field descriptions, and a remaining "Texto Fixo"
    // would make LOTE a fixed text for later tests.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.exp_expedicao_campos SET descricao = 'Lote' WHERE campo = 'LOTE'"));
}

// The plain-text writer's edge cases, one layout per case, on both windows: fields as (campo, formato) in order,
// the two readings' values, the file.
TEST_F(ExpedicaoTest, PlainTextEdgeCasesOnBothWindows)
{
    tests::execSql(QStringLiteral("INSERT INTO talmo_ven.exp_expedicao_campos (campo, descricao) VALUES ('LOTE', 'Texto Fixo')"
                                  " ON CONFLICT (campo) DO UPDATE SET descricao = EXCLUDED.descricao"));
    // Within this test it hides the Caso declared above. The fields are listed in column order, as
    // their position in the list becomes ordem.
    struct Caso {
        const char* nome;
        const char* tipo;
        QList<QPair<const char*, const char*>> campos;
        QByteArray bytes;
    };
    // Reading 97960 gets the first text and the other one the second. The weight has no quotes
    // around it, so NULL or a number such as 1.5 can be passed.
    const char* const textos = "UPDATE talmo_ven.expedicao_leitura SET descricao_material = CASE id_expedicao_leitura"
                               " WHEN 97960 THEN '%1' ELSE '%2' END, peso_liquido = %3";
    const auto dados = [textos](const char* a, const char* b, const char* peso) {
        return QString::fromLatin1(textos).arg(QLatin1String(a), QLatin1String(b), QLatin1String(peso));
    };
    // A null number gives one blank under 999 but "000" under 000, as zeros are forced. In the P
    // and T kinds the first field follows other rules than the later ones: a first date in T stays
    // 10/05/2025 while a later one becomes 20250510, and a first "REG;01" in P keeps its semicolon
    // while a later one becomes "REG 01". A comma in a later P text changes to a point, so "1,5"
    // gives "1.5".
    const std::vector<std::pair<Caso, QString>> casos = {
        {{"F ten X letters: padded, cut", "F", {{"DESCRICAO_MATERIAL", "XXXXXXXXXX"}}, "ABC       \r\nABCDEFGHIJ\r\n"},
         dados("ABC", "ABCDEFGHIJKL", "NULL")},
        {{"F null numeric under 999", "F", {{"PESO_LIQUIDO", "999"}}, " \r\n \r\n"}, dados("A", "B", "NULL")},
        {{"F null numeric under 000", "F", {{"PESO_LIQUIDO", "000"}}, "000\r\n000\r\n"}, dados("A", "B", "NULL")},
        {{"P later text 1,5", "P", {{"DATA_PRODUCAO", "YYYYMMDD"}, {"DESCRICAO_MATERIAL", "XXXXXXXXXX"}},
          "20250510;1.5\r\n20250510;1.5\r\n"},
         dados("1,5", "1,5", "NULL")},
        {{"T later numeric with a point", "T", {{"DESCRICAO_MATERIAL", "XXXXXXXXXX"}, {"PESO_LIQUIDO", "99999,99"}},
          "A,1.5\r\nB,1.5\r\n"},
         dados("A", "B", "1.5")},
        {{"T date first kept, later reformatted", "T", {{"DATA_PRODUCAO", "YYYYMMDD"}, {"DESCRICAO_MATERIAL", "XXXXXXXXXX"}},
          "10/05/2025,A\r\n10/05/2025,B\r\n"},
         dados("A", "B", "NULL")},
        {{"T date later", "T", {{"DESCRICAO_MATERIAL", "XXXXXXXXXX"}, {"DATA_PRODUCAO", "YYYYMMDD"}},
          "A,20250510\r\nB,20250510\r\n"},
         dados("A", "B", "NULL")},
        {{"P fixed text REG;01 later", "P", {{"DESCRICAO_MATERIAL", "XXXXXXXXXX"}, {"LOTE", "REG;01"}},
          "A;REG 01\r\nB;REG 01\r\n"},
         dados("A", "B", "NULL")},
        {{"P fixed text REG;01 first", "P", {{"LOTE", "REG;01"}, {"DESCRICAO_MATERIAL", "XXXXXXXXXX"}},
          "REG;01;A\r\nREG;01;B\r\n"},
         dados("A", "B", "NULL")},
    };
    for (const bool servidor : {false, true})
    for (const auto& [c, sql] : casos) {
        SCOPED_TRACE(c.nome);
        SCOPED_TRACE(servidor ? "servidor" : "nativa");
        QString campos;
        int n = 0;
        for (const auto& [campo, formato] : c.campos) {
            // Builds one VALUES tuple per field, with a comma before each but the first. The
            // second field of a case becomes ", (97961, 97960, campo, formato, 2)": ids count from
            // 97960 and ordem from 1.
            campos += QStringLiteral("%1(%2, 97960, '%3', '%4', %5)")
                          .arg(n ? QStringLiteral(", ") : QString())
                          .arg(97960 + n)
                          .arg(QLatin1String(campo), QLatin1String(formato))
                          .arg(n + 1);
            ++n;
        }
        // Both readings are overwritten in each round, so no values carry over from the case
        // before.
        tests::execSql(sql);
        tests::execSql(QStringLiteral(
                           "DELETE FROM talmo_ven.layout_arquivo_exp_rec WHERE id_layout_arquivo_exp_rec = 97960;"
                           "INSERT INTO talmo_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, formato) VALUES (97960, '%1');"
                           "INSERT INTO talmo_ven.layout_exp_rec_campos (id_layout_exp_rec_campos, id_layout_arquivo_exp_rec,"
                           " campo, formato, ordem) VALUES %2")
                           .arg(QLatin1String(c.tipo), campos));
        const QStringList linhas = expedir(servidor);
        // The underscore is needed: a variable called fila would hide the function within its own
        // initialiser.
        const auto fila_ = fila();
        ASSERT_EQ(fila_.size(), 2u) << linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(anexo(fila_[0].id, QStringLiteral("EXPEDICAO_NF97960.txt")), c.bytes);
        tests::execSql(QStringLiteral("DELETE FROM talmo.notificacao WHERE codigo_empresa = 901"));
    }
    tests::execSql(QStringLiteral("UPDATE talmo_ven.exp_expedicao_campos SET descricao = 'Lote' WHERE campo = 'LOTE'"));
}

} // namespace notificacoesromaneiotest

namespace notificacoesromaneiotest {

// Another station queues at the same time, its transaction still open: both keep their own ids and rows, and
// the other connection sees the window's notifications only whole (each with its four files).
TEST_F(NotificacoesRomaneioTest, TwoStationsQueueAtOnceEachWithItsOwnRows)
{
    notas(2);
    // A second connection is needed because uncommitted rows are visible only to the transaction
    // that wrote them. Its id comes from the sequence, and nextval neither waits for other
    // transactions nor hands out a number twice.
    db::Connection outra(tests::conninfo());
    outra.execScript(QStringLiteral(
        "BEGIN;"
        "INSERT INTO talmo.notificacao (id_notificacao, data_criacao, destinatario, tabela, chave, codigo_empresa)"
        " VALUES (nextval('talmo.sq_notificacao'), localtimestamp(0), 'outra@estacao.example', 'TALMO_NFE.NOTA_FISCAL',"
        " '1', 901)"));
    // Runs while the other transaction is still open, so the window must be able to queue without
    // waiting for it.
    naJanela([&](TF_eDoc_Nativo& w) { w.EnviarEmailTransportadora(*selecao({97960, 97961})); });
    // Read from inside the open transaction, which sees the window's rows only once they are
    // committed, and does so under PostgreSQL's default isolation level. Counting just the
    // notifications with exactly four files (two notes, XML and PDF each) shows that they arrived
    // complete. The LIKE leaves out this connection's own row.
    const auto vistas = outra.exec(QStringLiteral(
        "SELECT COUNT(*) FROM talmo.notificacao N WHERE N.codigo_empresa = 901 AND N.destinatario LIKE '%@transp.example'"
        " AND (SELECT COUNT(*) FROM talmo.notificacao_anexo A WHERE A.id_notificacao = N.id_notificacao) = 4"));
    EXPECT_EQ(vistas.value(0, 0).toInt(), 2);
    // Only now can fila(), which reads on the test's own connection, see the third row. It has
    // company 901 and the same table name, so it passes the filter and TearDown removes it too.
    outra.execScript(QStringLiteral("COMMIT"));
    const auto n = fila();
    ASSERT_EQ(n.size(), 3u);
    // A set drops duplicates, so a size of three proves that the stations never shared an id.
    EXPECT_EQ(std::set<qint64>({n[0].id, n[1].id, n[2].id}).size(), 3u);
}

} // namespace notificacoesromaneiotest
