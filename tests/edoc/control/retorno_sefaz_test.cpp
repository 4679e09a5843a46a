// The reader's record into the managers' convention, the contingency rules and the document's log line.
#include "edoc/control/retorno_sefaz.h"
#include "tests/edoc/edoc_fixture.h"
#include <QColor>

namespace {

using edoctest::EdocTest;
using RetornoSefaz = EdocTest;

// model, series 1, number 123, emission form, check digit 7
QString chave(const char* modelo, const char* forma)
{
    // The pieces add up to 44 characters: 6, 14, 2 for the model, 3 and 9 for series and number, 1
    // for the form, 8, and 1 for the digit. The model must have two characters and the form one,
    // or the pieces after them shift. The final 7 is the same for every model and form, so the
    // conversion has to read it, not verify it.
    return QStringLiteral("352601") + QStringLiteral("11222333000181") + QLatin1String(modelo) + QStringLiteral("001000000123")
           + QLatin1String(forma) + QStringLiteral("00000001") + QStringLiteral("7");
}

// A record as a reader leaves it: the raw code in situacao and SEFAZ's message in
// descricaoSituacao. The conversion moves them to codigoRetorno and descricaoRetorno and puts the
// letter and its description in their place.
frame::TRetornoManager leitor(const QString& key, const QString& cStat, const QString& xMotivo)
{
    frame::TRetornoManager r;
    r.chaveAcesso = key;
    r.situacao = cStat;
    r.descricaoSituacao = xMotivo;
    r.protocolo = QStringLiteral("135260000000001");
    r.dataAutorizacao = QStringLiteral("05/01/2026 10:00:00");
    r.XML = QStringList{QStringLiteral("<retCTe/>")};
    return r;
}

// The key's pieces are cut by position, the code 100 becomes the letter A, and the reply's XML is
// copied to xmlDestinatario. The document's id comes from the caller, since the reader doesn't
// know it.
TEST_F(RetornoSefaz, TheKeyPiecesCodeLetterAndDescription)
{
    const QString key = chave("57", "1");
    // Checks the helper first: with another length the pieces compared below would be wrong for a
    // reason outside the conversion.
    ASSERT_EQ(key.size(), 44);
    const frame::TRetornoManager r = edoc::converterRetornoSefaz(leitor(key, QStringLiteral("100"), QStringLiteral("Autorizado o uso do CT-e")), 42);
    EXPECT_EQ(r.id_documento, 42);
    EXPECT_EQ(r.modeloDocumento, QStringLiteral("57"));
    EXPECT_EQ(r.serie_documento, QStringLiteral("001"));
    EXPECT_EQ(r.numero_documento, QStringLiteral("000000123"));
    EXPECT_EQ(r.formaEmissao, QStringLiteral("1"));
    EXPECT_EQ(r.digitoChaveAcesso, QStringLiteral("7"));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("100"));
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Autorizado o uso do CT-e"));
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.descricaoSituacao, QStringLiteral("Autorizada"));
    EXPECT_EQ(r.protocolo, QStringLiteral("135260000000001"));
    EXPECT_EQ(r.xmlDestinatario, QStringLiteral("<retCTe/>"));
    EXPECT_FALSE(r.EPEC);
}

TEST_F(RetornoSefaz, InterpretationByMode)
{
    // Follows the message when code 468 meets the EPEC mark. The comparison is exact, so this
    // text, its leading carriage return included, must stay letter for letter what the
    // interpretation appends.
    const QString aguarde = QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e "
                                           "Realize a Trasmissão da NFe Novamente.");
    // In these rows the EPEC mark needs model 55 together with form 4 or EPEC in the message; the
    // CTe row has both signs and stays unmarked. A contingency mode rewrites the result when the
    // message carries that mode's own words: FS-DA with 999 turns 204 into 999, P and a fixed
    // description, while without 999 the 225 stays. Upper and lower case both count. Under SVC-AN
    // the same words change nothing.
    struct Caso {
        const char* nome;
        const char* modelo;
        const char* forma;
        const char* cStat;
        const char* xMotivo;
        const char* modo;
        bool epec;
        const char* codigo;
        const char* situacao;
        QString descricao;
        const char* formaDescrita;
    } casos[] = {
        {"CTe nunca EPEC", "57", "4", "468", "Rejeição EPEC pendente", "Normal", false, "468", "D", "Rejeição EPEC pendente", ""},
        {"NFe forma 4 sem texto", "55", "4", "100", "Autorizado", "Normal", true, "100", "A", "Autorizado", ""},
        {"468 com EPEC", "55", "1", "468", "Rejeição: uso de EPEC pendente", "Normal", true, "468", "D",
         QStringLiteral("Rejeição: uso de EPEC pendente") + aguarde, ""},
        {"468 sem EPEC", "55", "1", "468", "Rejeição: pendente", "Normal", false, "468", "D", "Rejeição: pendente", ""},
        {"FS-DA sem 999", "55", "1", "225", "Nota registrada", "FS-DA", false, "225", "D", "Nota registrada", ""},
        {"FS-DA com 999", "55", "1", "204", "Nota registrada 999", "FS-DA", false, "999", "P",
         "NFe emitida em Contingência FS-DA", "FS-DA"},
        {"EPEC 124 enviado", "55", "1", "136", "Evento EPEC 124 enviado", "EPEC", true, "124", "P",
         "NFe emitida em Contingência EPEC", "EPEC"},
        {"EPEC do componente da NFe", "55", "4", "124",
         "124 - EPEC RECEBIDO PELO SISTEMA DE EVENTOS (136 Evento registrado, mas não vinculado a NF-e)", "EPEC", true,
         "124", "P", "NFe emitida em Contingência EPEC", "EPEC"},
        {"MDFe contingência", "58", "2", "204", "REGISTRADA", "CONTINGENCIA", false, "999", "P",
         "MDFe emitido em Contingência", "CONTINGENCIA"},
        {"DPEC", "55", "1", "204", "dpec 124 recebido", "DPEC", false, "124", "P", "NFe emitida em Contingência DPEC", "DPEC"},
        {"outro modo", "55", "1", "225", "REGISTRADA 999 DPEC 124 RECEBIDO", "SVC-AN", false, "225", "D",
         "REGISTRADA 999 DPEC 124 RECEBIDO", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new record for each row, because the function writes into the one it is given and
        // leftovers could hide a field it failed to set.
        frame::TRetornoManager r;
        edoc::interpretarRetornoManager(7, leitor(chave(c.modelo, c.forma), QLatin1String(c.cStat), QString::fromUtf8(c.xMotivo)),
                                        QLatin1String(c.modo), true, r);
        EXPECT_EQ(r.id_documento, 7);
        EXPECT_EQ(r.codigoRetorno, QLatin1String(c.codigo));
        EXPECT_EQ(r.situacao, QLatin1String(c.situacao));
        EXPECT_EQ(r.descricaoRetorno, c.descricao);
        EXPECT_EQ(r.descricaoFormaEmissao, QLatin1String(c.formaDescrita));
        // the interpretation hands the EPEC mark on: the send resends by it
        EXPECT_EQ(r.EPEC, c.epec);
        // The conversion alone must give the same mark, which shows that the mark arises there and
        // is not added by the mode.
        EXPECT_EQ(edoc::converterRetornoSefaz(leitor(chave(c.modelo, c.forma), QLatin1String(c.cStat),
                                                     QString::fromUtf8(c.xMotivo)), 7).EPEC, c.epec);
    }
}

// An NFe's codes by the NFe manual (150 authorised out of time, 110 and 301 to 303 denied); the CTe's stay
// as its table reads them.
TEST_F(RetornoSefaz, NfeCodesAuthorisedLateAndDeniedByTheirModel)
{
    // Same code, different key: 150 is A for model 55 but D for model 57. The rows with equal
    // letters guard the codes that the NFe rules must leave alone.
    const struct {
        const char* cStat;
        const char* nfe;
        const char* cte;
    } casos[] = {{"100", "A", "A"}, {"150", "A", "D"}, {"110", "G", "G"}, {"301", "G", "D"}, {"302", "G", "D"},
                 {"303", "G", "D"}, {"204", "P", "P"}, {"225", "D", "D"}, {"217", "D", "D"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cStat);
        // The message is empty, so the letter can depend on nothing but the code and the model in
        // the key.
        EXPECT_EQ(edoc::converterRetornoSefaz(leitor(chave("55", "1"), QLatin1String(c.cStat), QString()), 1).situacao,
                  QLatin1String(c.nfe));
        EXPECT_EQ(edoc::converterRetornoSefaz(leitor(chave("57", "1"), QLatin1String(c.cStat), QString()), 1).situacao,
                  QLatin1String(c.cte));
    }
}

TEST_F(RetornoSefaz, ACodeThatIsNoNumberFailsWithBothPrefixes)
{
    // The middle character is the letter O, not a zero, so the code looks right but can't be
    // converted to a number.
    const frame::TRetornoManager entrada = leitor(chave("55", "1"), QStringLiteral("1O0"), QStringLiteral("x"));
    try {
        edoc::converterRetornoSefaz(entrada, 1);
        // Reached only if nothing was thrown. EXPECT_THROW would not do here, because the message
        // itself is compared.
        ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! "
                                                              "Verifique! \r'1O0' não é um valor inteiro válido"));
    }
    frame::TRetornoManager r;
    // Filled beforehand so that the check at the end can tell a cleared field from one that was
    // not touched.
    r.codigoRetorno = QStringLiteral("antes");
    try {
        edoc::interpretarRetornoManager(9, entrada, QStringLiteral("Normal"), false, r);
        ADD_FAILURE() << "interpreted";
    } catch (const std::runtime_error& e) {
        // The interpretation puts its own sentence in front of the conversion's, so the user sees
        // both; startsWith leaves the rest of the text open.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \rAtenção! O Manager eDoc "
                           "encontrou problemas com este documento!")));
    }
    // written also when it fails
    EXPECT_EQ(r.id_documento, 9);
    EXPECT_TRUE(r.codigoRetorno.isEmpty());
}

// The colour follows the letter, except that P also looks at the emission form: with EPEC or SCAN
// the line is green and shows no code, with SVC-AN it is red and shows it. X shows the code as
// well, but in black.
TEST(RetornoDocumento, LineAndColourByTheTableInOrder)
{
    // The green is given by its components because Qt::green is the brighter 0, 255, 0 and would
    // not compare equal.
    const QColor verde(0, 128, 0), vermelho(Qt::red), preto(Qt::black);
    struct Caso {
        const char* situacao;
        const char* forma;
        const char* linha;
        QColor cor;
    } casos[] = {
        {"P", "EPEC", "NFe: 000000123 : Motivo", verde},
        {"P", "SCAN", "NFe: 000000123 : Motivo", verde},
        {"C", "", "NFe: 000000123 : Motivo", verde},
        {"P", "SVC-AN", "NFe: 000000123 : Código 204  Motivo", vermelho},
        {"D", "", "NFe: 000000123 : Código 204  Motivo", vermelho},
        {"G", "", "NFe: 000000123 : Código 204  Motivo", vermelho},
        {"X", "", "NFe: 000000123 : Código 204  Motivo", preto},
        {"A", "", "NFe: 000000123 : Motivo", verde},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        frame::TRetornoManager r;
        r.situacao = QLatin1String(c.situacao);
        r.descricaoFormaEmissao = QLatin1String(c.forma);
        r.numero_documento = QStringLiteral("000000123");
        // The blanks around the number are deliberate: the expected lines have one blank before
        // 204 and two after it, and the comparison is exact.
        r.codigoRetorno = QStringLiteral(" 204 ");
        r.descricaoRetorno = QStringLiteral("Motivo");
        const edoc::LinhaRetorno l = edoc::linhaRetornoDocumento(r, QStringLiteral("NFe"));
        EXPECT_EQ(l.texto, QString::fromUtf8(c.linha));
        EXPECT_EQ(l.cor, c.cor);
    }
}

} // namespace
