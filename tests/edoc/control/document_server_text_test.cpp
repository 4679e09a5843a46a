// URL encoding, the error convention of the document server's replies and the reader of its consultation
// lines (the situation descriptions from the database).
#include "edoc/api/document_server.h"
#include "edoc/control/linha_consulta_manager.h"
#include "tests/edoc/edoc_fixture.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using edoc::AbaManager;

// A space becomes + and a literal + becomes %2B, so the two stay distinct in the result. Other
// characters are encoded byte by byte from their UTF-8 form: ç is the two bytes C3 A7 and gives
// %C3%A7, the euro sign is three bytes and gives %E2%82%AC. The tilde is encoded too, as %7E,
// while the characters of the third row pass through unchanged.
TEST(CodificarURL, KeepsTheUnreservedSetAndEncodesEveryOtherUtf8Byte)
{
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Ação"), QStringLiteral("A%C3%A7%C3%A3o")},
        {QStringLiteral("a&b=c+d%e~f g"), QStringLiteral("a%26b%3Dc%2Bd%25e%7Ef+g")},
        {QStringLiteral("!$'()*-.@_AZaz09"), QStringLiteral("!$'()*-.@_AZaz09")},
        {QStringLiteral("linha1\r\nlinha2"), QStringLiteral("linha1%0D%0Alinha2")},
        {QStringLiteral("/:?#\"<>;,"), QStringLiteral("%2F%3A%3F%23%22%3C%3E%3B%2C")},
        {QStringLiteral("R$ 1.234,56 €"), QStringLiteral("R$+1.234%2C56+%E2%82%AC")},
        {QString(), QString()},
    };
    for (const auto& [texto, esperado] : cases)
        EXPECT_EQ(edoc::codificarURL(texto), esperado) << texto.toStdString();
}

// Runs each reply through the three functions that share the convention: one builds the message,
// one only detects the exception and one throws it. They have to agree on every row.
TEST(ErrorConvention, MessageIsTheSecondFieldABlankAndTheRest)
{
    // An empty mensagem means that the reply is not an exception; an empty reply counts as such.
    struct Case {
        const char* retorno;
        const char* delimitador;
        std::optional<QString> mensagem;
    };
    // In the first row the text up to the first delimiter is dropped, EConsulta runs to the
    // second, then come a blank and the rest. Without a second delimiter the name is empty and the
    // message starts with the blank.
    const std::vector<Case> cases{
        {"EXCEPTION|EConsulta|Nota não encontrada", "|", QStringLiteral("EConsulta Nota não encontrada")},
        // Anywhere and in any case; later delimiters stay in the message.
        {"Erro: exception|EBanco|falha|linha 2", "|", QStringLiteral("EBanco falha|linha 2")},
        // One delimiter: an empty first field, the blank, the rest.
        {"EXCEPTION|Apenas um campo", "|", QStringLiteral(" Apenas um campo")},
        {"Exception: falha geral", "|", QStringLiteral(" Exception: falha geral")},
        // A delimiter of two characters is removed whole.
        {"EXCEPTION#@ENome#@Mensagem", "#@", QStringLiteral("ENome Mensagem")},
        // No delimiter set up yet: a blank and the reply as it came.
        {"EXCEPTION|A|B", "", QStringLiteral(" EXCEPTION|A|B")},
        {"135240000012345|AUTORIZADA|100", "|", std::nullopt},
        {"", "|", std::nullopt},
    };
    for (const Case& c : cases) {
        // The literals hold UTF-8, so a Latin-1 conversion would break the accents in the replies.
        const QString retorno = QString::fromUtf8(c.retorno);
        const QString d = QString::fromUtf8(c.delimitador);
        EXPECT_EQ(edoc::mensagemExceptionManager(retorno, d), c.mensagem) << c.retorno;
        // Detection takes no delimiter: it goes by the reply's text alone, which is why the row
        // with an empty delimiter is still recognised.
        EXPECT_EQ(edoc::validaExceptionSemRetornarExcecao(retorno), c.mensagem.has_value()) << c.retorno;
        if (c.mensagem) {
            try {
                edoc::validaException(retorno, d);
                ADD_FAILURE() << "no exception for " << c.retorno;
            } catch (const std::runtime_error& e) {
                // The exception carries the message as UTF-8 bytes, the same text that
                // mensagemExceptionManager returned.
                EXPECT_EQ(QString::fromUtf8(e.what()), *c.mensagem);
            }
        } else {
            EXPECT_NO_THROW(edoc::validaException(retorno, d));
        }
    }
}

// An NFe key of company 901 (model 55 at 21-22) with the emission form given at position 35.
QString chaveNFe(char forma)
{
    // The index 34 counts from zero, hence position 35. One character replaces one, so the key
    // keeps its 44 digits, and it ends in 0 whatever form is given.
    return QStringLiteral("35240111222333000181550010000000011234567890").replace(34, 1, QLatin1Char(forma));
}

// Joining puts a delimiter between fields and none after the last. A closing empty string in the
// list is therefore what places a delimiter behind the field before it, which matters to a reader
// that looks for the end of each field.
QString linha(const QStringList& campos) { return campos.join(u'|'); }

// Built on the database fixture because the reader gets the situation descriptions from the
// function talmo_nfe.descricao_situacao.
class ReplyLines : public edoctest::EdocTest {};

TEST_F(ReplyLines, AnAuthorisedNoteWithNothingAfterItsCancellationProtocol)
{
    // The order of the fields matters: protocol, key, return code, reason, situation word, e-mail
    // flag and recipients come first; number, series and cancellation protocol are the tenth to
    // twelfth.
    const QString l = linha({"135240000012345", chaveNFe('1'), "100", "Autorizado o uso da NF-e", "AUTORIZADA",
                             "S", "fiscal@cliente.com.br", "", "", "1", "1", ""});
    const frame::TRetornoManager r = edoc::lerLinhaConsultaManager(l, 77, QStringLiteral("|"), AbaManager::NFe);
    EXPECT_EQ(r.id_documento, 77);
    EXPECT_EQ(r.protocolo, QStringLiteral("135240000012345"));
    EXPECT_EQ(r.chaveAcesso, chaveNFe('1'));
    // This digit, the emission form and the model have no field of their own in the line. They are
    // cut from the key: its last character, position 35 and positions 21-22.
    EXPECT_EQ(r.digitoChaveAcesso, QStringLiteral("0"));
    EXPECT_EQ(r.formaEmissao, QStringLiteral("1"));
    EXPECT_EQ(r.modeloDocumento, QStringLiteral("55"));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("100"));
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Autorizado o uso da NF-e"));
    // The word AUTORIZADA is reduced to the letter A, and the description below belongs to that
    // letter.
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.descricaoSituacao, QStringLiteral("Autorizada"));
    EXPECT_EQ(r.eMailEnviado, QStringLiteral("S"));
    EXPECT_EQ(r.destinatariosEmail, QStringLiteral("fiscal@cliente.com.br"));
    EXPECT_EQ(r.numero_documento, QStringLiteral("1"));
    EXPECT_EQ(r.serie_documento, QStringLiteral("1"));
    EXPECT_TRUE(r.protocoloCancelamento.isEmpty());
    EXPECT_TRUE(r.xmlDestinatario.isEmpty());
    EXPECT_FALSE(r.EPEC);
}

TEST_F(ReplyLines, SituationWordsAndReasonOverrides)
{
    // The first five members describe the line and the tab it is read for; letra and epec are the
    // expected result.
    struct Case {
        const char* palavra;
        const char* motivo;
        char forma;
        const char* extra; // appended to the reason, to put " EPEC " in the line
        AbaManager aba;
        // Not necessarily a letter: a word without a mapping, such as RECEBIDA or DIGITACAO, is
        // expected back unchanged.
        const char* letra;
        // True for emission form 4 in the key, or for " EPEC " in the line even when the form is
        // 1.
        bool epec;
    };
    // The reason can overrule the word. REJEITADA gives D for an invalid CNPJ but P for a
    // duplicate, and AUTORIZADA with "Uso indevido" gives P. The tab counts as well: the reason
    // about an emission time later than the reception gives P for MDFe and D for NFe.
    const std::vector<Case> cases{
        {"AUTORIZADA", "Autorizado o uso da NF-e", '4', "", AbaManager::NFe, "A", true},
        {"autorizada", "Autorizado o uso", '1', "", AbaManager::NFe, "A", false},
        {"CANCELADA", "Cancelamento homologado", '1', "", AbaManager::NFe, "C", false},
        {"DENEGADA", "Uso denegado", '1', "", AbaManager::NFe, "G", false},
        {"ENCERRADA", "Encerramento homologado", '1', "", AbaManager::MDFe, "E", false},
        {"REJEITADA", "Rejeicao: Duplicidade de NF-e", '1', "", AbaManager::NFe, "P", false},
        {"REJEITADA", "Rejeicao: CNPJ do emitente invalido", '1', "", AbaManager::NFe, "D", false},
        {"REJEITADA", "Rejeicao: NF-e ja esta autorizado", '1', "", AbaManager::NFe, "P", false},
        {"INUTILIZADA", "Inutilizacao de numero homologado", '1', "", AbaManager::NFe, "D", false},
        // An EPEC note keeps the word INUTILIZADA (and its description the function's).
        {"INUTILIZADA", "Inutilizacao de numero homologado", '4', "", AbaManager::NFe, "INUTILIZADA", true},
        {"RECEBIDA", "Lote recebido com sucesso", '1', "", AbaManager::NFe, "RECEBIDA", false},
        {"RECEBIDA", "Lote recebido", '1', " EPEC registrado", AbaManager::NFe, "P", true},
        {"AUTORIZADA", "Uso indevido", '1', "", AbaManager::NFe, "P", false},
        {"REJEITADA", "Rejeicao: Existe CT-e ja autorizado com esta numeracao", '1', "", AbaManager::CTe, "P", false},
        {"REJEITADA", "Lote em processamento", '1', "", AbaManager::NFe, "P", false},
        {"REJEITADA", "Data/hora de emissao posterior a data/hora de recebimento", '1', "", AbaManager::MDFe, "P",
         false},
        {"REJEITADA", "Data/hora de emissao posterior a data/hora de recebimento", '1', "", AbaManager::NFe, "D",
         false},
        {"DIGITACAO", "Documento em digitacao", '1', "", AbaManager::NFe, "DIGITACAO", false},
        {"AUTORIZADA", "Autorizado", '1', "", AbaManager::NFSe, "A", false},
    };
    for (const Case& c : cases) {
        const QString motivo = QString::fromUtf8(c.motivo) + QString::fromUtf8(c.extra);
        const QString l = linha({"1", chaveNFe(c.forma), "100", motivo, c.palavra, "N", "", "", "", "10", "1", ""});
        const frame::TRetornoManager r = edoc::lerLinhaConsultaManager(l, 1, QStringLiteral("|"), c.aba);
        // Names the failing row in the output, since many rows share the same word.
        const std::string what = std::string(c.palavra) + " / " + c.motivo;
        EXPECT_EQ(r.situacao, QString::fromUtf8(c.letra)) << what;
        EXPECT_EQ(r.EPEC, c.epec) << what;
        // The expected description is asked of the same database function, so the test doesn't
        // depend on its wording. On the NFSe tab the situation itself serves as the description.
        const QString descricao =
            c.aba == AbaManager::NFSe
                ? r.situacao
                : tests::queryValue(
                      QStringLiteral("SELECT substr(talmo_nfe.descricao_situacao('%1'), 1, 100)").arg(r.situacao));
        EXPECT_EQ(r.descricaoSituacao, descricao) << what;
    }
}

TEST_F(ReplyLines, XmlOfTheLastFieldByTab)
{
    const QString cte = QStringLiteral("<cteProc versao=\"4.00\"><CTe/><protCTe/></cteProc>");
    const QString nfe = QStringLiteral("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>");
    // Builds a line whose thirteenth field is the XML wrapped in CDATA and returns only what the
    // reader took out of it.
    const auto ler = [](const QString& xml, AbaManager aba) {
        const QString l = linha({"1", chaveNFe('1'), "100", "Autorizado", "AUTORIZADA", "N", "", "", "", "5", "1", "",
                                 QStringLiteral("<![CDATA[") + xml + QStringLiteral("]]>")});
        return edoc::lerLinhaConsultaManager(l, 1, QStringLiteral("|"), aba).xmlDestinatario;
    };
    // The result equals the bare document, so the CDATA wrapper is removed along with the
    // delimiters.
    EXPECT_EQ(ler(cte, AbaManager::CTe), cte);
    EXPECT_EQ(ler(nfe, AbaManager::NFe), nfe);
    // A field without the tab's closing tag gives no XML (not nine stray characters): the caller fetches it.
    EXPECT_TRUE(ler(cte, AbaManager::NFe).isEmpty());
    // The opening tag alone is not enough: without the closing one the result is empty, not a
    // fragment.
    EXPECT_TRUE(ler(QStringLiteral("<nfeProc><NFe/>"), AbaManager::NFe).isEmpty());
    // Calls the cutting function directly, with the wrapper and a trailing delimiter still around
    // the document.
    EXPECT_EQ(edoc::recortarXmlRetorno(QStringLiteral("<![CDATA[") + cte + QStringLiteral("]]>|"), AbaManager::CTe),
              cte);
}

TEST_F(ReplyLines, ManifestClosingFields)
{
    // Twelve fields in the usual order, with the authorisation date as the ninth. On the MDFe tab
    // the closing date and the closing protocol follow them.
    const QStringList campos{"941240000000001", chaveNFe('1'), "132", "Encerramento homologado", "ENCERRADA",
                             "N", "", "", "02/01/2024 08:00:00", "15", "1", ""};
    // The empty string at the end puts a delimiter after the closing protocol; the second reading
    // below leaves it out.
    const frame::TRetornoManager r = edoc::lerLinhaConsultaManager(
        linha(campos + QStringList{"03/01/2024 17:30:00", "941240000000777", ""}), 3, QStringLiteral("|"),
        AbaManager::MDFe);
    EXPECT_EQ(r.situacao, QStringLiteral("E"));
    EXPECT_EQ(r.dataAutorizacao, QStringLiteral("02/01/2024 08:00:00"));
    EXPECT_EQ(r.dataEncerramento, QStringLiteral("03/01/2024 17:30:00"));
    EXPECT_EQ(r.protocoloEncerramento, QStringLiteral("941240000000777"));
    EXPECT_TRUE(r.xmlDestinatario.isEmpty());
    // Without a delimiter after it the closing protocol, the line's last field, is read to the end of the line.
    const frame::TRetornoManager semFim = edoc::lerLinhaConsultaManager(
        linha(campos + QStringList{"03/01/2024 17:30:00", "941240000000777"}), 3, QStringLiteral("|"),
        AbaManager::MDFe);
    EXPECT_EQ(semFim.dataEncerramento, QStringLiteral("03/01/2024 17:30:00"));
    EXPECT_EQ(semFim.protocoloEncerramento, QStringLiteral("941240000000777"));
}

TEST_F(ReplyLines, ATwoCharacterDelimiterIsRemovedWhole)
{
    // If only one character of the delimiter were skipped, the next field would begin with the
    // other: the key would read "@3524..." instead of "3524...". The cancellation protocol ends
    // this line without a delimiter and is still expected whole.
    const QString l = QStringList{"135240000012345", chaveNFe('1'), "100", "Autorizado o uso", "AUTORIZADA", "S",
                                  "a@b.com", "", "", "42", "3", "135240000099999"}
                          .join(QStringLiteral("#@"));
    const frame::TRetornoManager r = edoc::lerLinhaConsultaManager(l, 1, QStringLiteral("#@"), AbaManager::NFe);
    EXPECT_EQ(r.chaveAcesso, chaveNFe('1'));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("100"));
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.numero_documento, QStringLiteral("42"));
    EXPECT_EQ(r.serie_documento, QStringLiteral("3"));
    EXPECT_EQ(r.protocoloCancelamento, QStringLiteral("135240000099999"));
}

TEST_F(ReplyLines, AShortLineLeavesTheMissingFieldsEmpty)
{
    // Only the first two fields are followed by a delimiter, so they alone are read in their
    // places.
    const frame::TRetornoManager r =
        edoc::lerLinhaConsultaManager(QStringLiteral("123|") + chaveNFe('1') + QStringLiteral("|100"), 1,
                                      QStringLiteral("|"), AbaManager::NFe);
    EXPECT_EQ(r.protocolo, QStringLiteral("123"));
    EXPECT_EQ(r.chaveAcesso, chaveNFe('1'));
    // Field 3 has no delimiter after it: empty, and the rest stays for the series.
    EXPECT_TRUE(r.codigoRetorno.isEmpty());
    EXPECT_EQ(r.serie_documento, QStringLiteral("100"));
    // With no situation word there is nothing to describe, so the description stays empty too.
    EXPECT_TRUE(r.situacao.isEmpty());
    EXPECT_TRUE(r.descricaoSituacao.isEmpty());
}

TEST_F(ReplyLines, AFailureKeepsTheFieldsReadAndNamesTheDocument)
{
    // The description cannot be read: the function is gone for the length of the test.
    tests::execSql(QStringLiteral("ALTER FUNCTION talmo_nfe.descricao_situacao(varchar) RENAME TO descricao_situacao_x"));
    // Declared outside the try because this overload fills the caller's object: the fields read
    // before the failure survive the exception.
    frame::TRetornoManager r;
    const QString l = linha({"135240000012345", chaveNFe('1'), "100", "Autorizado", "AUTORIZADA", "N", "", "", "",
                             "8", "1", ""});
    try {
        edoc::lerLinhaConsultaManager(l, r, 9, QStringLiteral("|"), AbaManager::CTe);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        const QString m = QString::fromUtf8(e.what());
        // The fixed warning comes first and the cause follows it, which is how the name of the
        // absent function gets into the message.
        EXPECT_TRUE(m.startsWith(
            QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r")))
            << e.what();
        EXPECT_TRUE(m.contains(QLatin1String("descricao_situacao"))) << e.what();
    }
    // Puts the function back before the remaining checks. The checks above are EXPECT and not
    // ASSERT, since a fatal one would return from the test and leave the function renamed.
    tests::execSql(QStringLiteral("ALTER FUNCTION talmo_nfe.descricao_situacao_x(varchar) RENAME TO descricao_situacao"));
    EXPECT_EQ(r.id_documento, 9);
    EXPECT_EQ(r.chaveAcesso, chaveNFe('1'));
    EXPECT_EQ(r.numero_documento, QStringLiteral("8"));
    // The letter is already set when the description is looked up, so only the description is
    // missing.
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_TRUE(r.descricaoSituacao.isEmpty());
}

} // namespace
