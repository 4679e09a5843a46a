// The coupon's send through the fake document server on both windows, opened on the demo company: the
// server's outcomes by mode, a reply lost after the post, the checks, the log by origin, the stores, a second
// station that took the coupon meanwhile.
#include "edoc/api/component_setup.h"
#include "edoc/api/install_windows.h"
#include "edoc/control/replace_caracteres.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/server/tf_edoc.h"
#include "platform/db/connection.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/kinds/nfce/pdv_demo_fixture.h"
#include "tests/edoc/kinds/nfce/pdv_na_conexao.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/support/lock_wait.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

using Outcome = peers::FakeDocumentServer::Outcome;
using Script = peers::FakeDocumentServer::Script;

// Read in the NF-e key layout, the 44 digits are 50, 2612, 11222333000181, 65, 001, 000003101, 1,
// 10003101 and 0: model 65, series 1, number 3101, emission type 1, check digit 0. sqlReiniciar
// writes this key to coupon 3101, and the fake server's outcomes and documents are addressed by
// the same key, so the row and the server meet only while both use it.
const QString kChave3101 = QStringLiteral("50261211222333000181650010000031011100031010");
// Colours the progress box is checked against. Green marks an accepted outcome, a registered
// contingency included; red marks refusals and also a batch still in processing, even where the
// send returns true.
const QColor kVerdeCupom = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelhoCupom = ui::colorFromName(QStringLiteral("clRed"));

// A field of a document the server holds (empty when it has none).
QString valueOf(const peers::Pairs& doc, const QString& nome)
{
    // The first pair with the name wins. An absent name gives a null QString, which compares equal
    // to an empty one, so a caller can assert that a field was left out by expecting QString().
    for (const auto& [n, v] : doc)
        if (n == nome)
            return v;
    return {};
}

// GetParam() yields one of these, and naJanela turns it into the flag that picks the window. The
// assertions do not depend on it, so both windows are held to the same behaviour.
enum class Janela { Nativa, Servidor };
// Ends the full name of the test, as in Janelas/EnvioNFCe.TheLogIsStoredByOrigin/Nativa. Gtest
// wants unique names of letters, digits and underscores, and whatever is not Nativa reads
// "Servidor" here, so a third window needs its own word.
std::string nomeJanelaEnvio(const ::testing::TestParamInfo<Janela>& info)
{
    return info.param == Janela::Nativa ? "Nativa" : "Servidor";
}

// Fields not set here keep the defaults of TFormaEmissao. The motive may stay empty for the normal
// form; a contingency form with a blank one is refused by EnviarNFCe, which the checks test relies
// on.
edoc::TFormaEmissao forma(short codigo, const char* descricao, const char* motivo = "")
{
    edoc::TFormaEmissao f;
    f.codigo = codigo;
    f.descricao = QString::fromUtf8(descricao);
    f.MotivoContingencia = QString::fromUtf8(motivo);
    return f;
}

// The tests work on one row, coupon 3101, which the window changes and cupom() reads back. The
// fake server keeps its own state by key, so a case that starts over has to reset both sides:
// reiniciarCupom() for the row, clearDocuments() for what the server holds, and clearRequests()
// where posts are counted afresh.
class EnvioNFCe : public nfcetest::PdvDemoTest, public ::testing::WithParamInterface<Janela> {
protected:
    void SetUp() override
    {
        // With print form 'L' the PDF is fetched and printed by the station, so the print that
        // follows an authorised send shows up in entregue("impressora"). TearDown puts 'E' back.
        abrirPdv(QStringLiteral("nfce_envio"), 1, QStringLiteral("UPDATE talmo_pdv.pdv SET forma_impressao = 'L' WHERE sequencial_pdv = 1"));
    }
    void TearDown() override
    {
        // The trigger exists after one test only, hence IF EXISTS; left behind, it would make
        // later authorisations fail. The voided ranges are emptied because a range recorded as
        // voided is refused when it is voided again, as the other window's run does. sqlReiniciar
        // ends without a semicolon, so the text joined after it has to begin with one.
        fecharPdv(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_nfce ON talmo_pdv.cupom;"
                                 "UPDATE talmo_pdv.pdv SET forma_impressao = 'E', nfce_impressora = 'CAIXA01' WHERE sequencial_pdv = 1;")
                  + sqlReiniciar(kChave3101) + QStringLiteral(";DELETE FROM talmo_pdv.inutilizacao_nfce;"));
    }
    // Gives two statements. The first takes the coupon back to 'D', the state EnviarNFCe accepts,
    // and clears what a send, a cancellation or a resend may have written, the emission type going
    // back to 1. The second removes cash closing 9301, which would otherwise keep the coupon from
    // being cancelled. There is no final semicolon.
    static QString sqlReiniciar(const QString& chave)
    {
        return QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'D', chave_acesso = '%1', numero_protocolo = NULL,"
                              " data_autorizacao = NULL, xml_sefaz = NULL, retorno_sefaz = NULL, txt2 = NULL,"
                              " log_operacao_venda = NULL, log_operacao_envio = NULL, tipo_emissao_nfce = 1,"
                              " id_transmitido = NULL, cancelamento_data = NULL, cancelamento_motivo = NULL,"
                              " cancelamento_user = NULL, cancelamento_protocolo = NULL, situacao_ws_offline = NULL,"
                              " situacao_cupom_ignorado = NULL, resolver_contingencia_offline = 0"
                              " WHERE id_cupom = 3101; DELETE FROM talmo_pdv.fechamento WHERE id_fechamento = 9301")
            .arg(chave);
    }
    // Another key makes the row disagree with the emission form that is sent, as the case with a
    // type 9 key in normal mode needs.
    void reiniciarCupom(const QString& chave = kChave3101) { exec(sqlReiniciar(chave)); }
    // The argument goes into the SQL unquoted, so an expression works as well as a column:
    // "(numero_protocolo IS NOT NULL)" comes back as "true". The coalesce turns NULL into an empty
    // text, so the two cannot be told apart here.
    QString cupom(const char* coluna)
    {
        return value(QStringLiteral("SELECT coalesce(%1::text, '') FROM talmo_pdv.cupom WHERE id_cupom = 3101")
                         .arg(QLatin1String(coluna)));
    }

    // The window of the parameter, opened on the demo company; its connection set up for the point of sale.
    void naJanela(edoc::TOrigemEnvio_Log origem, const std::function<void(edoc::TF_eDoc_Base&)>& look)
    {
        const int id = copia();
        const auto comConexao = [&](edoc::TF_eDoc_Base& w) {
            // Has to run before look(): the origin set here decides how the log of the operations
            // is stored, line by line for oePDV and not at all for oeGerenciadoreDOC.
            w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, origem, 1);
            look(w);
        };
        // The callback captures by reference and runs within this call. A failing ASSERT_ inside
        // look leaves only that lambda, so statements after naJanela in a test still run.
        naJanelaPdv(GetParam() == Janela::Nativa, id, comConexao);
    }
};

// The Part's outcomes by mode: the coupon's letter, what is stored, the last coloured line, the result.
TEST_P(EnvioNFCe, TheServersOutcomesByEmissionMode)
{
    struct Caso {
        const char* nome;
        edoc::TFormaEmissao forma;
        // Without a value nothing is scripted and the server authorises the coupon by itself.
        std::optional<Outcome> resultado;
        QString chave;
        const char* letra;
        // Covers the protocol, the authorisation date and the nfeProc XML, which are stored
        // together or not at all. A denied coupon has them too, so their presence does not prove
        // an authorisation; the letter does.
        bool protocolo;
        QString linha;
        bool verde;
        // What EnviarNFCe returns, which is not the same as "authorised". Denied returns true, and
        // so does a batch in processing under FSDA, while the same batch in normal mode returns
        // false.
        bool retorno;
    };
    // The same coupon with emission type 9 in place of 1 ahead of 10003101, which changes the
    // check digit from 0 to 6.
    const QString chave9 = QStringLiteral("50261211222333000181650010000031019100031016");
    // The pairs show what each input decides. Outcome processing() gives 'P' in both modes, but
    // form 5 shows the contingency text, built from the form's own description, and returns true.
    // The rejection 539 written in lower case and without accents ends in 'P' rather than back in
    // 'D', so the text has to be recognised whatever its case. Registered contingencies stay in
    // 'D' with a green line.
    const std::vector<Caso> casos{
        {"authorised", forma(1, "Normal"), std::nullopt, kChave3101, "A", true,
         QStringLiteral("      Autorizado o uso da NFCe"), true, true},
        {"denied", forma(1, "Normal"), Outcome::denied(), kChave3101, "G", true,
         QStringLiteral("      Uso Denegado: Irregularidade fiscal do emitente"), false, true},
        {"batch in processing, normal", forma(1, "Normal"), Outcome::processing(), kChave3101, "P", false,
         QStringLiteral("      Lote em processamento"), false, false},
        {"batch in processing, FSDA", forma(5, "FSDA", "Sem SEFAZ"), Outcome::processing(), kChave3101, "P", false,
         QStringLiteral("      NFCe emitida em Contingência FSDA"), false, true},
        {"already authorised, in lower case", forma(1, "Normal"),
         Outcome::rejected(QStringLiteral("539"), QStringLiteral("Rejeição: existe nfe ja autorizado com esse número")),
         kChave3101, "P", false, QStringLiteral("      Rejeição: existe nfe ja autorizado com esse número"), false, false},
        {"FSDA registered", forma(5, "FSDA", "Sem SEFAZ"), Outcome::registered(), kChave3101, "D", false,
         QStringLiteral("      NFCe emitida em Contingência FSDA"), true, true},
        {"FS-DA registered with 999", forma(5, "FS-DA", "Sem SEFAZ"), Outcome::registered(), kChave3101, "D", false,
         QStringLiteral("      NFCe emitida em Contingência FS-DA"), true, true},
        {"OFFLINE registered", forma(9, "OFFLINE", "Sem internet"), Outcome::registered(), kChave3101, "D", false,
         QStringLiteral("      NFCe emitida em Contingência OFFLINE"), true, true},
        {"a key for tpEmis 9 sent in normal mode", forma(1, "Normal"), std::nullopt, chave9, "A", true,
         QStringLiteral("      Autorizado o uso da NFCe"), true, true},
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The window is opened once for all the cases, so the row, the server's documents, its
            // request list and the box start over here. Without clearRequests() the count of one
            // post below would grow with each case.
            reiniciarCupom(c.chave);
            servidorPdv->clearDocuments();
            servidorPdv->clearRequests();
            if (c.resultado)
                servidorPdv->setOutcome(QStringLiteral("nfce"), c.chave, *c.resultado);
            w.RichProgresso_->clear();
            const bool r = w.EnviarNFCe(3101, w.RichProgresso_, c.forma, edoc::teNFCE);
            EXPECT_EQ(r, c.retorno);
            EXPECT_EQ(cupom("situacao"), QString::fromLatin1(c.letra));
            EXPECT_EQ(!cupom("numero_protocolo").isEmpty(), c.protocolo);
            EXPECT_EQ(!cupom("data_autorizacao").isEmpty(), c.protocolo);
            EXPECT_EQ(cupom("xml_sefaz").startsWith(QLatin1String("<nfeProc")), c.protocolo);
            // The server's answer and the text of the document are kept for every outcome, unlike
            // the protocol and the XML. The stored text uses CR LF line ends.
            EXPECT_FALSE(cupom("retorno_sefaz").isEmpty());
            EXPECT_TRUE(cupom("txt2").startsWith(QLatin1String("Formato=tx2\r\nNumLote=")));
            const auto [texto, corLinha] = linha(*w.RichProgresso_, c.linha);
            EXPECT_EQ(texto, c.linha) << w.RichProgresso_->lines().join(u'\n').toStdString();
            // An empty text means that no matching line was found; the comparison above has then
            // already printed the box, and the colour would say nothing.
            if (!texto.isEmpty()) {
                EXPECT_EQ(corLinha, c.verde ? kVerdeCupom : kVermelhoCupom);
            }
            // One post whatever the outcome: a batch in processing or a rejection does not lead to
            // a second send.
            EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("envia")), 1);
            // Expected only when the key carries type 9 and the form is the normal one. Forms 5
            // and 9 sent with a key of type 1 leave the field out, so a difference between key and
            // form is not enough by itself.
            EXPECT_EQ(valueOf(servidorPdv->document(QStringLiteral("nfce"), c.chave), QStringLiteral("ignorarmodo")),
                      c.chave == chave9 ? QStringLiteral("true") : QString());
        }
        // The server's problems are not cleared between cases, so one look at the end covers the
        // whole table; the traced case name is gone by then.
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// A reply lost after the post: the coupon asked by key at once, never posted again.
TEST_P(EnvioNFCe, ALostReplyIsConsultedNeverPostedTwice)
{
    struct Caso {
        const char* nome;
        Script script;
        const char* letra;
    };
    // In the first four cases the server holds the coupon although the answer is unusable, so
    // asking by key finds it authorised. After the 502 it holds nothing, and the coupon stays in
    // 'P' because nobody can say yet what became of it. The 2500 ms stall counts as a lost reply
    // only while the client's time-out is shorter; with a longer one the case would pass as an
    // ordinary send. afterEffect makes the server carry out the request before it returns the
    // page.
    const std::vector<Caso> casos{
        {"stall past the time-out", Script::stallFor(2500ms), "A"},
        {"drop after the request", Script::drop(), "A"},
        {"truncated", Script::truncated(), "A"},
        {"an HTML page", Script::afterEffect(Script::html()), "A"},
        {"the server never took it", Script::httpStatus(502), "P"},
    };
    naJanela(edoc::oePDV, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            reiniciarCupom();
            servidorPdv->clearDocuments();
            servidorPdv->clearRequests();
            servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("envia"), c.script);
            w.RichProgresso_->clear();
            w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
            EXPECT_EQ(cupom("situacao"), QString::fromLatin1(c.letra));
            // Counted over the raw request list by operation alone, so a second send that went out
            // under another kind of document would show here as well; count() would see only
            // "nfce".
            int envios = 0;
            for (const auto& r : servidorPdv->requests())
                envios += r.operation == QLatin1String("envia") ? 1 : 0;
            EXPECT_EQ(envios, 1);
            // At least one: how often the station asks before it gives up is left open, only the
            // number of posts is fixed.
            EXPECT_GE(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("consulta")), 1);
            // With no answer to store, the user has to learn from the box that the coupon is left
            // pending. In the other cases the protocol can only have come from the consultation.
            if (*c.letra == 'P') {
                const auto [texto, corLinha] = linha(*w.RichProgresso_, QStringLiteral("fica Em Processamento"));
                EXPECT_FALSE(texto.isEmpty()) << w.RichProgresso_->lines().join(u'\n').toStdString();
                EXPECT_EQ(corLinha, kVermelhoCupom);
            } else {
                EXPECT_FALSE(cupom("numero_protocolo").isEmpty());
            }
        }
    });
}

// The consultation's text of an authorised document by route and code: 150 (authorised out of time) has its
// own words on the NFCe route; the NFe route has one text for both. A coupon the authority authorises with 150
// is sent and stored as any authorised one.
TEST_P(EnvioNFCe, TheConsultationNamesAnAuthorisationOutOfTime)
{
    // A key of model 55, series 2 and number 3102. ConsultarNFCe still gets coupon 3101 with it:
    // the type picks the route and the key picks the document.
    const QString chaveNFe = QStringLiteral("50261211222333000181550020000031021100031020");
    const struct {
        edoc::TTipoEnvioNFCe tipo;
        const char* kind;
        QString chave;
        const char* cstat;
        const char* texto;
    } casos[] = {
        {edoc::teNFCE, "nfce", kChave3101, "150", "Autorizado o uso da NFCe, Autorização Fora Do Prazo"},
        {edoc::teNFCE, "nfce", kChave3101, "100", "Autorizado o uso da NFCe"},
        {edoc::TeNFE, "nfe", chaveNFe, "150", "Autorizado o uso da NFe"},
        {edoc::TeNFE, "nfe", chaveNFe, "100", "Autorizado o uso da NFe"},
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.kind) + " " + c.cstat);
            servidorPdv->clearDocuments();
            // The server's own reason is the same in the four cases, so the differing texts
            // expected below must come from the route and the code, not from this field.
            servidorPdv->addDocument(QString::fromLatin1(c.kind),
                                     {{"chave", c.chave}, {"situacao", "AUTORIZADA"}, {"cstat", QString::fromLatin1(c.cstat)},
                                      {"xmotivo", "Autorizado o uso da NF-e"}, {"nprotenvio", "150260000099999"},
                                      {"dtautorizacao", "01/12/2026 10:15:03"}});
            w.RichProgresso_->clear();
            const frame::TRetornoManager r = w.ConsultarNFCe(3101, c.chave, w.RichProgresso_, c.tipo);
            EXPECT_EQ(r.situacao, "A");
            EXPECT_EQ(r.codigoRetorno, QString::fromLatin1(c.cstat));
            EXPECT_EQ(r.descricaoRetorno, QString::fromUtf8(c.texto));
            EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      ") + QString::fromUtf8(c.texto)))
                << w.RichProgresso_->lines().join(u'\n').toStdString();
            EXPECT_EQ(cupom("situacao"), "D"); // a consultation changes nothing
        }

        // The consultations left the coupon in 'D', so it can be sent now without a reset. Only
        // the server is cleared, for it still holds the document of the last case.
        servidorPdv->clearDocuments();
        servidorPdv->setOutcome(QStringLiteral("nfce"), kChave3101,
                                Outcome{Outcome::Kind::Authorised, QStringLiteral("150"),
                                        QStringLiteral("Autorizado o uso da NF-e, autorizacao concedida fora de prazo")});
        w.RichProgresso_->clear();
        EXPECT_TRUE(w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE));
        EXPECT_EQ(cupom("situacao"), "A");
        EXPECT_FALSE(cupom("numero_protocolo").isEmpty());
        EXPECT_TRUE(cupom("xml_sefaz").contains(QLatin1String("<cStat>150</cStat>"))) << cupom("xml_sefaz").toStdString();
        // Exactly the plain text is expected, even for 150: the words about the term belong to the
        // consultation, and the send shows the same line as for 100.
        const auto [texto, corLinha] = linha(*w.RichProgresso_, QStringLiteral("Autorizado o uso da NFCe"));
        EXPECT_EQ(texto, QStringLiteral("      Autorizado o uso da NFCe"));
        EXPECT_EQ(corLinha, kVerdeCupom);
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// The checks before anything is sent, and the automatic numbering of the server.
TEST_P(EnvioNFCe, ChecksAndAutomaticNumberingSendNothing)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        // 'P' is a coupon already on its way. EnviarNFCe must refuse it from its state alone,
        // before the server hears of it.
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'P' WHERE id_cupom = 3101"));
        // Answers are queued ahead of the call that shows the box. The pending() of 0 at the end
        // proves that both boxes did appear, and the queued text tells which one is meant.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido enviar NFCe em Digitação"));
        EXPECT_FALSE(w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE));
        reiniciarCupom();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Informe o motivo da Contingência"));
        // A motive of two blanks counts as none. The emission type is stored before the motive is
        // looked at, so the row reads 9 afterwards although the send was refused.
        EXPECT_FALSE(w.EnviarNFCe(3101, w.RichProgresso_, forma(9, "OFFLINE", "  "), edoc::teNFCE));
        EXPECT_EQ(cupom("situacao"), "D");
        EXPECT_EQ(cupom("tipo_emissao_nfce"), "9"); // the chosen form, the coupon never transmitted

        reiniciarCupom();
        // With the numbering done by the server the send is turned down. This refusal goes to the
        // progress box in red and not to a dialog, so no answer is queued for it.
        servidorPdv->setAutomaticNumbering(QStringLiteral("nfce"), QStringLiteral("1"));
        w.RichProgresso_->clear();
        EXPECT_FALSE(w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE));
        const auto [texto, corLinha] = linha(*w.RichProgresso_, QStringLiteral("numeração"));
        // the box breaks the message at its carriage returns
        EXPECT_EQ(texto, QStringLiteral("    O ducumento NFC-e está com numeração"));
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      Atenção! Operação não permitida!")))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
        EXPECT_EQ(corLinha, kVermelhoCupom);
        EXPECT_EQ(cupom("situacao"), "D");
        // Covers the three attempts above together, since the request list is not cleared between
        // them.
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("envia")), 0);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

// The log by origin: the manager stores nothing per line; a point of sale stores the box as it was before
// each line; "Gravar" appends the box to what the manager stored.
TEST_P(EnvioNFCe, TheLogIsStoredByOrigin)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        EXPECT_EQ(cupom("situacao"), "A");
        // The send wrote lines to the box, yet none of them reached the row: with this origin,
        // storing is left to an explicit "Gravar".
        EXPECT_EQ(cupom("log_operacao_venda"), QString());
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET log_operacao_venda = 'DO CAIXA' WHERE id_cupom = 3101"));
        w.RichProgresso_->clear();
        w.RichProgresso_->addStep(QStringLiteral("linha do gerenciador"));
        // "Gravar" is a command here and not a line of the log: the box still has one line
        // afterwards. The box is joined to the stored text with CR LF, so 'DO CAIXA' is kept in
        // front.
        w.RegistrarLogNFCe(QStringLiteral("Gravar"), w.RichProgresso_, 3101);
        EXPECT_EQ(cupom("log_operacao_venda"), QStringLiteral("DO CAIXA\r\nlinha do gerenciador"));
        EXPECT_EQ(w.RichProgresso_->lines().size(), 1);
    });
    // The coupon is authorised by now and would be refused as not in typing, so the second origin
    // needs a fresh row and a server without the document.
    reiniciarCupom();
    servidorPdv->clearDocuments();
    naJanela(edoc::oePDV, [&](edoc::TF_eDoc_Base& w) {
        w.RichProgresso_->clear();
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        QStringList antes = w.RichProgresso_->lines();
        // The store happens before the new line is added. If the send ends with the lines L1, L2
        // and L3, the last store was made while adding L3 and holds L1 and L2, so the newest line
        // has to be taken off before comparing.
        antes.removeLast();
        EXPECT_EQ(cupom("log_operacao_venda"), antes.join(QStringLiteral("\r\n")));
        // Without a box there is nothing to gather: the text itself is stored, and in
        // log_operacao_envio instead of log_operacao_venda.
        w.RegistrarLogNFCe(QStringLiteral("sem caixa"), nullptr, 3101);
        EXPECT_EQ(cupom("log_operacao_envio"), "sem caixa");
    });
}

// A store that fails between the XML and the state leaves the coupon in processing without either.
TEST_P(EnvioNFCe, AFailingStoreLeavesTheCouponInProcessing)
{
    // Raises only when the new state is 'A', so the earlier update to 'P' passes and the failure
    // strikes exactly when the authorisation is recorded. CREATE OR REPLACE is needed because
    // TearDown drops the trigger but leaves the function.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION talmo_pdv.tg_teste_nfce() RETURNS trigger LANGUAGE plpgsql AS $$"
                        " BEGIN IF NEW.situacao = 'A' THEN RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$;"
                        "CREATE TRIGGER tg_teste_nfce BEFORE UPDATE ON talmo_pdv.cupom FOR EACH ROW"
                        " EXECUTE FUNCTION talmo_pdv.tg_teste_nfce()"));
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        EXPECT_FALSE(w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE));
        EXPECT_EQ(cupom("situacao"), "P");
        // The server did authorise the coupon, yet neither the XML nor the protocol may be left
        // behind: a failure on the state undoes what was written with it. The row in 'P' can then
        // still be resolved or resent.
        EXPECT_EQ(cupom("xml_sefaz"), QString());
        EXPECT_EQ(cupom("numero_protocolo"), QString());
        const auto [texto, corLinha] = linha(*w.RichProgresso_, QStringLiteral("falha de teste"));
        // The database's own message is appended to the fixed beginning on one line, which is why
        // the line is searched by the trigger's text and then checked by its start.
        EXPECT_TRUE(texto.startsWith(QLatin1String("      Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ")))
            << texto.toStdString();
        EXPECT_EQ(corLinha, kVermelhoCupom);
    });
}

// The resolve of a coupon left in processing: the server's resolve and then the consultation's outcome applied;
// a coupon no longer in processing is not resolved; a failure of the resolve discards it at the server (not a
// stand-by) and puts it back to typing. The consultation changes nothing.
TEST_P(EnvioNFCe, AResolveAppliesTheOutcomeAndAFailurePutsTheCouponBackToTyping)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        // The first outcome answers the send and the second one applies once the document is
        // resolved, so a single key goes from processing to authorised without further scripting.
        servidorPdv->setOutcome(QStringLiteral("nfce"), kChave3101, Outcome::processing(), Outcome::authorised());
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        ASSERT_EQ(cupom("situacao"), "P");

        // Shows the difference from the resolve: the consultation reports 'P' in its result and
        // leaves the row alone, though it uses the same key and box.
        const frame::TRetornoManager consultado = w.ConsultarNFCe(3101, kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_EQ(consultado.situacao, "P");
        EXPECT_EQ(cupom("situacao"), "P");
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("   Término da Consulta.")));

        w.RichProgresso_->clear();
        const QString resposta = w.ResolverNFCe(3101, kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_TRUE(resposta.startsWith(QLatin1String("Documento resolvido|"))) << resposta.toStdString();
        EXPECT_EQ(cupom("situacao"), "A");
        EXPECT_FALSE(cupom("numero_protocolo").isEmpty());
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      Autorizado o uso da NFCe")))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("resolve")), 1);

        w.RichProgresso_->clear();
        // The coupon is in 'A' now. The refusal is an empty result and a line in the box, without
        // an exception, and the count of resolves stays at 1 because the state is checked before
        // the server is called.
        EXPECT_EQ(w.ResolverNFCe(3101, kChave3101, w.RichProgresso_, edoc::teNFCE), QString());
        EXPECT_TRUE(w.RichProgresso_->lines().contains(
            QStringLiteral("   Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser "
                           "resolvidos!")));
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("resolve")), 1);

        // a failing resolve: discarded at the server, back to typing, red
        reiniciarCupom();
        servidorPdv->clearDocuments();
        // With one outcome only, the send ends in 'P' again; what the resolve answers is scripted
        // further down.
        servidorPdv->setOutcome(QStringLiteral("nfce"), kChave3101, Outcome::processing());
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        ASSERT_EQ(cupom("situacao"), "P");
        servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("resolve"),
                            Script::exception(QStringLiteral("EspdManNFCeException"), QStringLiteral("Falha do resolve")));
        w.RichProgresso_->clear();
        w.ResolverNFCe(3101, kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_EQ(cupom("situacao"), "D");
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("descarta")), 1);
        const auto [texto, corLinha] = linha(*w.RichProgresso_, QStringLiteral("Falha do resolve"));
        EXPECT_FALSE(texto.isEmpty()) << w.RichProgresso_->lines().join(u'\n').toStdString();
        EXPECT_EQ(corLinha, kVermelhoCupom);
        // The flag belongs to the window and tells a waiting server from a real failure. It must
        // be false here, since the next block expects it to turn true.
        EXPECT_FALSE(w.exceptionStandBy);

        // a stand-by: not discarded
        reiniciarCupom();
        servidorPdv->clearDocuments();
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        // The class of the exception makes the difference: the stand-by one sets exceptionStandBy
        // and spares the document at the server. The coupon returns to 'D' in both cases.
        servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("resolve"),
                            Script::exception(QStringLiteral("EspdManNFCeStandByException"), QStringLiteral("Em espera")));
        w.ResolverNFCe(3101, kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_TRUE(w.exceptionStandBy);
        EXPECT_EQ(cupom("situacao"), "D");
        // Still the single discard of the failure above, for the request list was not cleared; a
        // count of 2 would mean that the stand-by discarded the document too.
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("descarta")), 1);
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// After an authorised send: the coupon mailed by the server (a refused address logged, then raised) and its XML
// fetched into the temporary folder, not opened on a No.
TEST_P(EnvioNFCe, TheAuthorisedCouponIsMailedAndItsXmlFetched)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        ASSERT_EQ(cupom("situacao"), "A");
        w.RichProgresso_->clear();
        w.EnviarEmailNFCe(3101, QStringLiteral("cliente@exemplo.com.br"), kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      Email enviado para cliente@exemplo.com.br")))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      E-mail enviado para: cliente@exemplo.com.br")));
        // The line naming the recipient is written before the error is raised, so it tells which
        // address was tried, not that the mail went out.
        EXPECT_THROW(w.EnviarEmailNFCe(3101, QStringLiteral("sem-arroba"), kChave3101, w.RichProgresso_, edoc::teNFCE),
                     std::exception);
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      E-mail enviado para: sem-arroba")));
        // An empty address is passed over without an error. The two requests counted next are the
        // accepted address and the refused one.
        w.EnviarEmailNFCe(3101, QString(), kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("email")), 2);

        // No keeps the file from being opened, but it has been written by then, so it is checked
        // on disk and removed here.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº 3101?"));
        w.RichProgresso_->clear();
        w.RecuperarXMLNFCe(kChave3101, w.RichProgresso_, 3101, edoc::teNFCE);
        const QString caminho = w.GetNomeDiretorioTemp() + kChave3101 + QStringLiteral(".xml");
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      Arquivo xml gerado em: ") + caminho))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
        QFile xml(caminho);
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        EXPECT_TRUE(xml.readAll().startsWith("<nfeProc"));
        // Closed before it is removed, because Windows does not delete a file that is still open.
        xml.close();
        QFile::remove(caminho);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// Two stations: the one that marks the coupon first sends it; the other is refused and posts nothing.
TEST_P(EnvioNFCe, ASecondStationDoesNotSendTheCouponAgain)
{
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("nfce_envio"));
    db::Connection outra(banco);
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        // The open transaction holds the lock on the coupon's row, so the window's own update has
        // to wait, while its plain reads still see the committed 'D'. The first look at the state
        // therefore passes and the conflict shows only when the row is marked.
        outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_pdv.cupom SET situacao = 'P' WHERE id_cupom = 3101"));
        // The commit has to come from another thread, since EnviarNFCe blocks this one. Waiting
        // for a blocked session first matters: an earlier commit would let the window read 'P' at
        // once and take the ordinary refusal with its dialog.
        std::thread liberar([&] {
            tests::esperaUmaSessaoBloqueada(banco);
            outra.execScript(QStringLiteral("COMMIT"));
        });
        const bool r = w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        // Joined before the checks and before the scope ends: destroying a joinable std::thread
        // ends the program. Until then the second connection is used by the helper thread alone.
        liberar.join();
        EXPECT_FALSE(r);
        EXPECT_EQ(cupom("situacao"), "P");
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("envia")), 0);
        // The loser is told in the box; no dialog answer was queued, unlike in the plain check of
        // the state.
        const auto [texto, corLinha] = linha(*w.RichProgresso_, QStringLiteral("outra estação"));
        EXPECT_FALSE(texto.isEmpty()) << w.RichProgresso_->lines().join(u'\n').toStdString();
        EXPECT_EQ(corLinha, kVermelhoCupom);
    });
}

// The cancellation of the authorised coupon by the server's answer: recorded before the post, the protocol only
// when the server cancelled, a lost reply consulted and never posted again, nothing posted for a coupon that
// is not authorised or whose cash was closed.
TEST_P(EnvioNFCe, TheCancellationFollowsTheServersAnswerAndIsPostedOnce)
{
    // letra and protocolo are separate on purpose: 'C' says that the station recorded the
    // cancellation, the protocol that the server confirmed it, and the refused case has the first
    // without the second.
    struct Caso {
        const char* nome;
        const char* antes; // SQL after the authorised send
        QString justificativa;
        std::optional<Script> script;
        const char* letra;
        bool protocolo;
        int posts;
        QString linha; // the last line of note and its colour
        QColor cor;
        const char* caixa; // the box answered, when one shows
        bool aborta;
    };
    const QString motivo = QStringLiteral("Cliente desistiu & pediu o estorno = total");
    // The & and = of the first case would split the fields of a form post if they went out
    // unencoded. "curta" has 5 characters, under the 15 the refusal speaks of. In the last case
    // the closing is stamped 18:15 on 2026-12-01 (10:15 plus 8 hours); it is found before any
    // post, so the coupon stays in 'A'.
    const std::vector<Caso> casos{
        {"cancelled by the server, a justification with & and =", "", motivo, std::nullopt, "C", true, 1,
         QStringLiteral("Evento Registrado e Vinculado a NFCe!"), kVerdeCupom, nullptr, false},
        {"refused by the server: C kept without a protocol", "", QStringLiteral("curta"), std::nullopt, "C", false, 1,
         QStringLiteral("xJust com menos de 15 caracteres"), kVermelhoCupom, nullptr, false},
        {"the reply lost after the server cancelled", "", motivo, Script::afterEffect(Script::drop()), "C", true, 1,
         QStringLiteral("Evento Registrado e Vinculado a NFCe!"), kVerdeCupom, nullptr, false},
        {"not authorised", "UPDATE talmo_pdv.cupom SET situacao = 'P' WHERE id_cupom = 3101", motivo, std::nullopt, "P",
         false, 0, QString(), QColor(), "Somente é permitido cancelar uma nota fiscal de consumidor", false},
        {"the cash closed after the sale",
         "INSERT INTO talmo_pdv.fechamento VALUES (9301, 1, TIMESTAMP '2026-12-01 10:15:00' + INTERVAL '8 hours')", motivo,
         std::nullopt, "A", false, 0, QStringLiteral("Fechamento de caixa já realizado."), kVermelhoCupom,
         "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.", true},
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            reiniciarCupom();
            servidorPdv->clearDocuments();
            w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
            ASSERT_EQ(cupom("situacao"), "A");
            // Cleared after the send, so the counts below belong to the cancellation alone.
            servidorPdv->clearRequests();
            // Runs after the send on purpose: with the coupon already in 'P' the send itself would
            // have been refused.
            if (*c.antes)
                exec(QString::fromUtf8(c.antes));
            if (c.script)
                servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("cancela"), *c.script);
            if (c.caixa)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.caixa));
            w.RichProgresso_->clear();
            const auto cancelar = [&] {
                w.CancelarNFCe(3101, kChave3101, c.justificativa, w.RichProgresso_, QStringLiteral("CAIXA01"), edoc::teNFCE);
            };
            // The closed cash ends in Abort after its message box was answered; the other refusals
            // return normally, so a caller cannot take a normal return as proof of a cancellation.
            if (c.aborta)
                EXPECT_THROW(cancelar(), ui::Abort);
            else
                EXPECT_NO_THROW(cancelar());
            EXPECT_EQ(session->dialogs.pending(), 0);
            EXPECT_EQ(cupom("situacao"), QString::fromLatin1(c.letra));
            // The expected protocol is read from the document the server holds, not written here,
            // so the row is compared with what the server really gave.
            const QString protocolo = valueOf(servidorPdv->document(QStringLiteral("nfce"), kChave3101), QStringLiteral("nprotcanc"));
            EXPECT_EQ(cupom("cancelamento_protocolo"), c.protocolo ? protocolo : QString());
            if (c.protocolo)
                EXPECT_FALSE(protocolo.isEmpty());
            // The motive, the user and the flag are written along with 'C' before the post, so
            // they are expected even when the server refuses. situacao_ws_offline is 'P' in the
            // confirmed cases as well and does not tell the two apart.
            const bool gravado = QLatin1String(c.letra) == QLatin1String("C");
            EXPECT_EQ(cupom("cancelamento_motivo"), gravado ? c.justificativa : QString());
            EXPECT_EQ(cupom("cancelamento_user"), gravado ? QStringLiteral("CAIXA01") : QString());
            EXPECT_EQ(cupom("situacao_ws_offline"), gravado ? QStringLiteral("P") : QString());
            EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("cancela")), c.posts);
            // Read only where the server accepted the cancellation: the & and = must have arrived
            // unchanged.
            if (c.posts && c.protocolo)
                EXPECT_EQ(valueOf(servidorPdv->document(QStringLiteral("nfce"), kChave3101),
                                  QStringLiteral("justificativacancelamento")),
                          c.justificativa);
            if (!c.linha.isEmpty()) {
                const auto [texto, corLinha] = linha(*w.RichProgresso_, c.linha);
                EXPECT_FALSE(texto.isEmpty()) << w.RichProgresso_->lines().join(u'\n').toStdString();
                EXPECT_EQ(corLinha, c.cor);
            }
            // a second call finds the coupon no longer authorised: a warning, nothing posted again
            if (gravado) {
                session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido cancelar"));
                w.CancelarNFCe(3101, kChave3101, motivo, w.RichProgresso_, QStringLiteral("CAIXA01"), edoc::teNFCE);
                EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("cancela")), c.posts);
                EXPECT_EQ(session->dialogs.pending(), 0);
            }
            EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
        }
    });
}

// Two stations cancel the coupon: the one that holds its row first records the cancellation; the other waits,
// finds it no longer authorised and posts nothing.
TEST_P(EnvioNFCe, ASecondStationDoesNotCancelTheCouponAgain)
{
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("nfce_envio"));
    db::Connection outra(banco);
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        ASSERT_EQ(cupom("situacao"), "A");
        // Holds the row locked with the other station's cancellation, not yet committed. The
        // window still reads 'A' as committed and must wait at the row, then look at the state
        // again.
        outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_pdv.cupom SET situacao = 'C', cancelamento_user = 'CAIXA02'"
                                        " WHERE id_cupom = 3101"));
        // Commits only when the window is seen waiting; otherwise the test would cover a coupon
        // already cancelled and not the race.
        std::thread liberar([&] {
            tests::esperaUmaSessaoBloqueada(banco);
            outra.execScript(QStringLiteral("COMMIT"));
        });
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido cancelar"));
        w.CancelarNFCe(3101, kChave3101, QStringLiteral("Cliente desistiu da compra"), w.RichProgresso_,
                       QStringLiteral("CAIXA01"), edoc::teNFCE);
        liberar.join();
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The other station's name surviving proves that the window overwrote nothing after its
        // wait.
        EXPECT_EQ(cupom("cancelamento_user"), "CAIXA02");
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("cancela")), 0);
    });
}

// Voiding a range on the point of sale's CNPJ and the database's year: the homologated "|102|" is no error;
// a refusal raises its text only when asked to show it.
TEST_P(EnvioNFCe, AVoidingIsASuccessOnItsCode102AndARefusalRaisesItsText)
{
    struct Caso {
        const char* nome;
        edoc::TTipoEnvioNFCe tipo;
        const char* inicial;
        std::optional<Script> script;
        bool mostrar;
        // Three meanings: nullptr expects a normal return, a text expects exactly that message,
        // and an empty text stands for the refusal made here, whose message holds a protocol that
        // varies and is checked by its beginning.
        const char* erro; // the raised text, or none
        const char* codigo;
    };
    const QString motivo = QStringLiteral("Falha na impressora do caixa 01");
    // The order of the cases matters, for each builds on the ranges voided before it. The range 20
    // to 25 goes through on the NFCe route and again on the NFe route, so the two are kept apart.
    // 21 to 25 overlaps it but is not the same range, so it is posted and the server refuses it.
    // Repeating 20 to 25 is stopped by the station's own record.
    const std::vector<Caso> casos{
        {"NFCe voided", edoc::teNFCE, "20", std::nullopt, true, nullptr, "102"},
        {"NFe route voided", edoc::TeNFE, "20", std::nullopt, true, nullptr, "102"},
        {"a range voided already at the server", edoc::teNFCE, "21", std::nullopt, true,
         "EXCEPTION,EInutilizacao,Rejeicao: 256 - Uma das numeracoes informadas ja esta inutilizada", nullptr},
        // the range this station voided: refused here, not posted again
        {"the same range again", edoc::teNFCE, "20", std::nullopt, true, "", nullptr},
        {"a rejection in lower case", edoc::teNFCE, "30",
         Script::reply(QStringLiteral("135260000009|563|rejeição: já existe pedido de inutilização com a mesma faixa")), true,
         "rejeição: já existe pedido de inutilização com a mesma faixa", "563"},
        {"a rejection not shown", edoc::teNFCE, "30",
         Script::reply(QStringLiteral("135260000009|563|rejeição: já existe pedido de inutilização com a mesma faixa")), false,
         nullptr, "563"},
    };
    const QString ano = value(QStringLiteral("SELECT to_char(current_date, 'YY')"));
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            servidorPdv->clearRequests();
            if (c.script)
                servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("inutiliza"), *c.script);
            frame::TRetornoManager r;
            try {
                r = w.InutilizarNFCe(QStringLiteral("1"), QString::fromLatin1(c.inicial), QStringLiteral("25"), motivo, c.mostrar,
                                     c.tipo);
                // Reaching this line means that nothing was raised, so a case expecting an error
                // fails here; the handler below makes the opposite check.
                EXPECT_EQ(c.erro, nullptr) << "nothing raised";
                EXPECT_EQ(r.codigoRetorno, QString::fromLatin1(c.codigo));
                EXPECT_FALSE(r.protocolo.isEmpty());
                // The whole reply starts with the protocol and the code follows the first bar:
                // "135260000009|563|..." gives protocol 135260000009 and code 563, also when the
                // refusal is not shown.
                EXPECT_TRUE(r.retorno_completo.startsWith(r.protocolo + u'|')) << r.retorno_completo.toStdString();
            } catch (const std::exception& e) {
                ASSERT_NE(c.erro, nullptr) << e.what();
                if (*c.erro)
                    EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.erro));
                else
                    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Rejeição: 256 - A faixa 20 a 25 da série 1 já foi "
                                                                                      "inutilizada (protocolo 1352")))
                        << e.what();
            }
            const auto pedidos = servidorPdv->requests();
            // A range refused from the station's record must cause no traffic at all, not even a
            // consultation, and there is no request left to examine.
            if (c.erro && !*c.erro) {
                EXPECT_TRUE(pedidos.empty());
                continue;
            }
            // One request in total, so neither an accepted voiding nor a plain refusal is followed
            // by a look-up.
            ASSERT_EQ(pedidos.size(), 1u);
            EXPECT_EQ(pedidos[0].kind, c.tipo == edoc::teNFCE ? "nfce" : "nfe");
            EXPECT_EQ(pedidos[0].field(QStringLiteral("Ano")), ano);
            EXPECT_EQ(pedidos[0].field(QStringLiteral("Justificativa")), motivo);
        }
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// A voiding whose reply is lost: the range was recorded before the post and is looked up at the server, at
// once and on the next voiding of the same range, never posted blind again.
TEST_P(EnvioNFCe, AVoidingWhoseReplyIsLostIsLookedUpNotPostedAgain)
{
    struct Caso {
        const char* nome;
        const char* inicial;
        Script inutiliza;
        std::optional<Script> consulta; // the look-up right after the lost reply
        bool primeiraFalha;             // the first call raises: the range left pending
        int posts;                      // voidings posted by both calls
    };
    // Each case has its own range, because one that ended as voided would be refused in the next.
    // With "40" the look-up inside the first call settles it. With "50" that look-up fails too,
    // and the second call finds the voiding at the server: still one post. With "60" the server
    // never got it, so the second call finds nothing and posts again: two.
    const std::vector<Caso> casos{
        {"voided, the reply dropped", "40", Script::drop(), std::nullopt, false, 1},
        {"voided, the reply and the first look-up lost", "50", Script::drop(), Script::httpStatus(502), true, 1},
        {"never reached the server", "60", Script::httpStatus(502), std::nullopt, true, 2},
    };
    const QString motivo = QStringLiteral("Falha na impressora do caixa 01");
    const QString ano = value(QStringLiteral("SELECT to_char(current_date, 'YY')"));
    // string_agg joins the values of every matching row, so a duplicate record would read "E,E"
    // and fail the comparison: one row per range is checked along with its value.
    const auto linha = [&](const char* inicial, const char* coluna) {
        return value(QStringLiteral("SELECT string_agg(%1, ',') FROM talmo_pdv.inutilizacao_nfce WHERE serie = '1'"
                                    " AND numero_inicial = %2 AND ano = '%3'")
                         .arg(QLatin1String(coluna), QLatin1String(inicial), ano));
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            servidorPdv->clearRequests();
            servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("inutiliza"), c.inutiliza);
            if (c.consulta)
                servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("consulta"), *c.consulta);
            const auto inutilizar = [&] {
                // The range ends 5 above its start, as in 40 to 45.
                return w.InutilizarNFCe(QStringLiteral("1"), QString::fromLatin1(c.inicial), QString::number(QString::fromLatin1(c.inicial).toInt() + 5),
                                        motivo, true, edoc::teNFCE);
            };
            frame::TRetornoManager r;
            if (c.primeiraFalha) {
                try {
                    inutilizar();
                    ADD_FAILURE() << "nothing raised";
                } catch (const std::exception& e) {
                    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Sem a resposta da inutilização da faixa ")))
                        << e.what();
                }
                // 'E' marks a range whose fate is unknown. The record is there because it was
                // written before the post, and it makes the next call ask the server first.
                EXPECT_EQ(linha(c.inicial, "situacao"), "E");
            }
            // The first call where the look-up succeeds at once, otherwise the second one on the
            // pending range. Both must end alike: code 102, state 'I' and the protocol in the
            // single row.
            r = inutilizar();
            EXPECT_EQ(r.codigoRetorno, "102");
            EXPECT_FALSE(r.protocolo.isEmpty());
            EXPECT_EQ(linha(c.inicial, "situacao"), "I");
            EXPECT_EQ(linha(c.inicial, "protocolo"), r.protocolo);
            EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("inutiliza")), c.posts);
            // voided once at the server: a later voiding of the range is refused here
            EXPECT_THROW(inutilizar(), std::exception);
            EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("inutiliza")), c.posts);
        }
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// Two stations voiding one range: while one holds it, the other posts nothing.
TEST_P(EnvioNFCe, ASecondStationDoesNotVoidTheRangeMeanwhile)
{
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("nfce_envio"));
    db::Connection outra(banco);
    const QString ano = value(QStringLiteral("SELECT to_char(current_date, 'YY')"));
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        // The hashed text is CNPJ, route, two-digit year, series, first and last number joined by
        // slashes. It must match what InutilizarNFCe builds, character by character, or the two
        // sessions would not compete. The lock belongs to the session, not to a transaction, so it
        // lasts until it is released below.
        outra.execScript(QStringLiteral("SELECT pg_advisory_lock(hashtext('%1/NFCE/%2/1/70/75'))").arg(nfcetest::kCnpjPdv, ano));
        try {
            // No helper thread is needed here: the window does not wait for the advisory lock but
            // gives up at once with a message naming the range.
            w.InutilizarNFCe(QStringLiteral("1"), QStringLiteral("70"), QStringLiteral("75"), QStringLiteral("Falha na impressora do caixa 01"),
                             true, edoc::teNFCE);
            ADD_FAILURE() << "nothing raised";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("A faixa 70 a 75 da série 1 está sendo inutilizada por outra estação."));
        }
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("inutiliza")), 0);
        // The refused call leaves no record, so the range does not look pending afterwards. The
        // same call succeeding once the lock is released confirms it.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_pdv.inutilizacao_nfce WHERE numero_inicial = 70")), "0");
        outra.execScript(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        EXPECT_EQ(w.InutilizarNFCe(QStringLiteral("1"), QStringLiteral("70"), QStringLiteral("75"),
                                   QStringLiteral("Falha na impressora do caixa 01"), true, edoc::teNFCE)
                      .codigoRetorno,
                  "102");
    });
}

// A resolve whose reply is lost after the server authorised the coupon: its consultation is applied, nothing
// is discarded and the coupon is not put back to typing.
TEST_P(EnvioNFCe, ALostResolveReplyIsConsultedAndNotDiscarded)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        servidorPdv->setOutcome(QStringLiteral("nfce"), kChave3101, Outcome::processing(), Outcome::authorised());
        w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
        ASSERT_EQ(cupom("situacao"), "P");
        // afterEffect lets the server resolve the document before the connection drops, so the
        // second outcome is already in force when the station asks.
        servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("resolve"), Script::afterEffect(Script::drop()));
        w.RichProgresso_->clear();
        w.ResolverNFCe(3101, kChave3101, w.RichProgresso_, edoc::teNFCE);
        EXPECT_EQ(cupom("situacao"), "A");
        EXPECT_FALSE(cupom("numero_protocolo").isEmpty());
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("resolve")), 1);
        // A missing reply is no proof of failure. Discarding here would throw away a coupon the
        // authority has authorised, unlike the server's explicit exception in the resolve test
        // above.
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("descarta")), 0);
        EXPECT_TRUE(w.RichProgresso_->lines().contains(QStringLiteral("      Autorizado o uso da NFCe")))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
    });
}

// The resend reconciles the coupon with the server's consultation before anything is sent.
TEST_P(EnvioNFCe, TheResendFollowsTheServersState)
{
    struct Caso {
        const char* nome;
        std::optional<Outcome> envio; // the first send's outcome; none: the server never took the coupon
        const char* antes;            // SQL on the coupon afterwards
        std::optional<Script> resolve;
        // Decides whether the flag is taken off after a late emission: with 1
        // resolver_contingencia_offline goes from 1 to 0, with 0 it stays at 1. The last two cases
        // differ in nothing else.
        int pendente;
        bool retorno;
        const char* letra;
        int envios; // sends of the resend
        const char* depois; // SQL read afterwards and its value
        const char* valor;
    };
    // The server's state decides ahead of the local one. A coupon it has authorised only gets its
    // missing data filled in; a cancelled one becomes 'C' with a fixed motive and the user passed
    // in. Only a coupon it does not know, in 'P' here, is really sent. Unknown there but annulled
    // here it ends in 'B', unsent.
    const std::vector<Caso> casos{
        {"authorised there, in processing here", Outcome::authorised(),
         "UPDATE talmo_pdv.cupom SET situacao = 'P', numero_protocolo = NULL, data_autorizacao = NULL", std::nullopt, 0,
         true, "A", 0, "(numero_protocolo IS NOT NULL AND data_autorizacao IS NOT NULL)", "true"},
        {"cancelled there, authorised here", Outcome::cancelled(), "UPDATE talmo_pdv.cupom SET situacao = 'A'",
         std::nullopt, 0, false, "C", 0, "(cancelamento_motivo || '/' || cancelamento_user)", "Cancelamento da NFCe/CAIXA01"},
        {"unknown there, in processing here", std::nullopt, "UPDATE talmo_pdv.cupom SET situacao = 'P'", std::nullopt, 0,
         true, "A", 1, "(numero_protocolo IS NOT NULL)", "true"},
        {"unknown there, annulled here", std::nullopt,
         "UPDATE talmo_pdv.cupom SET situacao = 'I', situacao_cupom_ignorado = 'N'", std::nullopt, 0, false, "B", 0,
         "(numero_protocolo IS NULL)", "true"},
        {"in flight, a late emission while pending", Outcome::processing(),
         "UPDATE talmo_pdv.cupom SET resolver_contingencia_offline = 1",
         Script::reply(QStringLiteral("Documento resolvido|Rejeição: DATA-HORA DE EMISSAO ATRASADA")), 1, false, "P", 0,
         "resolver_contingencia_offline", "0"},
        {"in flight, a late emission not pending", Outcome::processing(),
         "UPDATE talmo_pdv.cupom SET resolver_contingencia_offline = 1",
         Script::reply(QStringLiteral("Documento resolvido|Rejeição: DATA-HORA DE EMISSAO ATRASADA")), 0, false, "P", 0,
         "resolver_contingencia_offline", "1"},
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            reiniciarCupom();
            servidorPdv->clearDocuments();
            if (c.envio) {
                // Where there is no first outcome, no first send is made either, which is how the
                // server comes not to know the coupon.
                servidorPdv->setOutcome(QStringLiteral("nfce"), kChave3101, *c.envio);
                w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE);
            }
            // The WHERE is added here, so the SQL in the table must be a single UPDATE that ends
            // before it.
            exec(QString::fromUtf8(c.antes) + QStringLiteral(" WHERE id_cupom = 3101"));
            if (c.resolve)
                servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("resolve"), *c.resolve);
            // Set after the first send, so it does not alter that send's outcome, and ready for
            // the case in which the resend really posts.
            servidorPdv->setOutcome(QStringLiteral("nfce"), kChave3101, Outcome::authorised());
            // The first send must not be counted among those of the resend.
            servidorPdv->clearRequests();
            EXPECT_EQ(w.ReenviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), QStringLiteral("CAIXA01"), edoc::teNFCE,
                                     c.pendente),
                      c.retorno);
            EXPECT_EQ(cupom("situacao"), QString::fromLatin1(c.letra));
            EXPECT_EQ(servidorPdv->count(QStringLiteral("nfce"), QStringLiteral("envia")), c.envios);
            EXPECT_EQ(cupom(c.depois), QString::fromLatin1(c.valor));
            EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
        }
    });
}

// The coupon's prints by the point of sale's print form and kind: the PDF fetched from the server's address
// and printed here ("L"), or printed by the server on the point of sale's printer ("E") or its print manager
// ("P"); the NFe route's PDF fetched and opened. Each job as the server recorded it.
TEST_P(EnvioNFCe, TheCouponIsPrintedByItsPrintForm)
{
    using Impressao = peers::FakeDocumentServer::Impressao;
    struct Caso {
        const char* nome;
        const char* forma;
        const char* impressora; // NFCE_IMPRESSORA (nullptr: NULL)
        edoc::TTipoEnvioNFCe tipo;
        const char* tipoImpressao;
        std::optional<Impressao> trabalho; // the server's job, if any
        const char* comando;               // the desktop command handed the PDF, if any
        bool segundaVia;                   // "SEGUNDA VIA" on the PDF
        const char* resposta;              // the call's result
    };
    const QString chaveNFe = QStringLiteral("50261211222333000181550020000031021100031020");
    // Builds the job expected in the server's record. The last value only completes the structure;
    // the checks below compare the other five fields.
    const auto job = [](const char* kind, const QString& chave, const char* modo, const char* impressora, const char* texto) {
        return Impressao{QString::fromLatin1(kind), chave, QString::fromLatin1(modo), QString::fromUtf8(impressora),
                         QString::fromLatin1(texto), 1};
    };
    // "R" asks for a second copy and "I" is the print after the send. Forms "E" and "P" do nothing
    // for "I", because the server prints by itself then; "L" has to print in both. The NFe route
    // ignores the print form: it has "E" here and still fetches the PDF and opens it. A missing
    // printer reaches the server as an empty name.
    const std::vector<Caso> casos{
        {"L, second copy", "L", "CAIXA01", edoc::teNFCE, "R", job("nfce", kChave3101, "PDF", "", "SEGUNDA VIA"), "impressora",
         true, ""},
        {"L, after the send", "L", "CAIXA01", edoc::teNFCE, "I", job("nfce", kChave3101, "PDF", "", ""), "impressora", false, ""},
        {"E, second copy on the point of sale's printer", "E", "CAIXA 01 & FRENTE", edoc::teNFCE, "R",
         job("nfce", kChave3101, "Impressora", "CAIXA 01 & FRENTE", "SEGUNDA VIA"), nullptr, false, "OK"},
        {"E, second copy without a printer", "E", nullptr, edoc::teNFCE, "R",
         job("nfce", kChave3101, "Impressora", "", "SEGUNDA VIA"), nullptr, false, "OK"},
        {"E after the send: the server's own", "E", "CAIXA01", edoc::teNFCE, "I", std::nullopt, nullptr, false, ""},
        {"P, second copy by the print manager", "P", "CAIXA01", edoc::teNFCE, "R",
         job("nfce", kChave3101, "PrintManager", "", ""), nullptr, false,
         "Documento enviado ao PrintManager|50261211222333000181650010000031011100031010"},
        {"P after the send", "P", "CAIXA01", edoc::teNFCE, "I", std::nullopt, nullptr, false, ""},
        {"the NFe route", "E", "CAIXA01", edoc::TeNFE, "I", job("nfe", chaveNFe, "PDF", "", ""), "abridor", false, ""},
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            const QString chave = c.tipo == edoc::teNFCE ? kChave3101 : chaveNFe;
            // The quotes belong to the value and not to the statement, so that a missing printer
            // becomes a real NULL and not the text 'NULL'.
            exec(QStringLiteral("UPDATE talmo_pdv.pdv SET forma_impressao = '%1', nfce_impressora = %2 WHERE sequencial_pdv = 1")
                     .arg(QLatin1String(c.forma), c.impressora ? u'\'' + QString::fromUtf8(c.impressora) + u'\'' : QStringLiteral("NULL")));
            // Repeated for each case so that the open window takes up the print form and the
            // printer just written.
            w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oeGerenciadoreDOC, 1);
            servidorPdv->clearDocuments();
            servidorPdv->addDocument(c.tipo == edoc::teNFCE ? QStringLiteral("nfce") : QStringLiteral("nfe"),
                                     {{"chave", chave}, {"situacao", "AUTORIZADA"}, {"nprotenvio", "150260000012345"}});
            // The server's list of jobs only grows during the test, so a new job is told by the
            // size before the call.
            const auto antes = servidorPdv->impressoes().size();
            const QString pdf = w.GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
            // The cases share the file name of their key. Without this, the PDF of an earlier case
            // would pass for a new one, or break the check that no file was made.
            QFile::remove(pdf);
            EXPECT_EQ(w.ImprimirNFe_NFCeManagerEdoc(QStringLiteral("3101"), chave, c.tipo, QString::fromLatin1(c.tipoImpressao)),
                      QString::fromLatin1(c.resposta));
            const auto impressoes = servidorPdv->impressoes();
            ASSERT_EQ(impressoes.size(), antes + (c.trabalho ? 1 : 0));
            if (c.trabalho) {
                const Impressao& j = impressoes.back();
                EXPECT_EQ(j.kind, c.trabalho->kind);
                EXPECT_EQ(j.chave, c.trabalho->chave);
                EXPECT_EQ(j.modo, c.trabalho->modo);
                EXPECT_EQ(j.impressora, c.trabalho->impressora);
                EXPECT_EQ(j.textoLivre, c.trabalho->textoLivre);
            }
            if (c.comando) {
                EXPECT_EQ(entregue(c.comando), pdf);
                const QByteArray bytes = tests::readFile(pdf);
                EXPECT_TRUE(bytes.startsWith("%PDF-")) << bytes.left(40).toStdString();
                EXPECT_EQ(bytes.contains("SEGUNDA VIA"), c.segundaVia);
                EXPECT_TRUE(bytes.contains(chave.toLatin1()));
            } else {
                EXPECT_FALSE(QFile::exists(pdf));
            }
            // The expected hand-over was taken above, so anything still found on either command
            // would be a second print or an opening nobody asked for.
            EXPECT_EQ(entregue("impressora", 0), QString());
            EXPECT_EQ(entregue("abridor", 0), QString());
        }
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// The send's own print, and the second copy and preview through the operations the point of sale calls.
TEST_P(EnvioNFCe, AnAuthorisedSendPrintsItsCouponAndThePreviewOpensIt)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        const QString pdf = w.GetNomeDiretorioTemp() + kChave3101 + QStringLiteral(".pdf");
        ASSERT_TRUE(w.EnviarNFCe(3101, w.RichProgresso_, forma(1, "Normal"), edoc::teNFCE));
        // The send printed by itself: no print call was made here, only the 'L' set in SetUp.
        EXPECT_EQ(entregue("impressora"), pdf);
        EXPECT_FALSE(tests::readFile(pdf).contains("SEGUNDA VIA"));

        // The second copy replaces the file of the first print under the same name, so the content
        // and not the path tells them apart.
        w.ImprimirNFCe(kChave3101, w.RichProgresso_);
        EXPECT_EQ(entregue("impressora"), pdf);
        EXPECT_TRUE(tests::readFile(pdf).contains("SEGUNDA VIA"));

        // a consumer note's preview comes from its own route
        w.RichProgresso_->clear();
        w.PreviewNFCe(kChave3101, w.RichProgresso_);
        EXPECT_EQ(entregue("abridor"), pdf);
        // The parentheses keep the commas inside the braces from being read as further arguments
        // of the macro. The whole box is compared, so an extra line would fail too.
        EXPECT_EQ(w.RichProgresso_->lines(), (QStringList{QStringLiteral("   ") + QString(40, u'-'), QStringLiteral("     Gerando PDF..."),
                                                          QStringLiteral("   ") + QString(40, u'-')}));
        const auto impressoes = servidorPdv->impressoes();
        // In order: the print of the send, the second copy and the preview.
        ASSERT_EQ(impressoes.size(), 3u);
        EXPECT_EQ(impressoes[0].textoLivre, QString());
        EXPECT_EQ(impressoes[1].textoLivre, "SEGUNDA VIA");
        EXPECT_EQ(impressoes[2].kind, "nfce");
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// What the server answers in place of a PDF's address, or a coupon it cannot print: a plain error naming the
// request, no file, nothing printed or opened.
TEST_P(EnvioNFCe, APrintWithoutAUsablePdfMakesNoFile)
{
    struct Caso {
        const char* nome;
        const char* situacao; // the coupon at the server (nullptr: not held)
        std::optional<Script> script;
        // Part of the message, searched for in the text. An empty one matches everything, leaving
        // the checks of the beginning and of the length.
        const char* erro;
    };
    // the fetch's own words are the shared routine's: only the request is named here
    const std::vector<Caso> casos{
        {"not an address", "AUTORIZADA", Script::reply(QStringLiteral("Documento impresso")), ""},
        {"another scheme", "AUTORIZADA", Script::reply(QStringLiteral("file:///etc/passwd")), ""},
        {"another host", "AUTORIZADA", Script::reply(QStringLiteral("http://192.0.2.7/danfce.pdf")), ""},
        {"not a PDF", "AUTORIZADA", std::nullopt, ""},
        {"an error reply", "AUTORIZADA", Script::exception(QStringLiteral("EspdManImpressaoException"), QStringLiteral("Impressora offline")),
         "EspdManImpressaoException Impressora offline"},
        {"a coupon the server refused", "REJEITADA", std::nullopt, "não pode ser impressa: situação REJEITADA"},
        {"a coupon the server does not hold", nullptr, std::nullopt, "EspdManNFCeHandleNotFoundException"},
    };
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        // The file has a PDF's name but holds a page, so only a look at its content can reveal it.
        // Other names are not served.
        servidorPdv->serveFiles([](const QString& nome) -> std::optional<QByteArray> {
            if (nome == QLatin1String("pagina.pdf"))
                return QByteArray("<html><body>Sessão expirada</body></html>");
            return std::nullopt;
        });
        const QString pdf = w.GetNomeDiretorioTemp() + kChave3101 + QStringLiteral(".pdf");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            servidorPdv->clearDocuments();
            if (c.situacao)
                servidorPdv->addDocument(QStringLiteral("nfce"), {{"chave", kChave3101}, {"situacao", QString::fromLatin1(c.situacao)}});
            if (c.script)
                servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("imprime"), *c.script);
            else if (QLatin1String(c.nome) == QLatin1String("not a PDF"))
                servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("imprime"),
                                    Script::reply(servidorPdv->address() + QStringLiteral("/arquivos/pagina.pdf")));
            // A good file from an earlier print lies at the same path. It must be gone after the
            // failure, or an old PDF could be taken for the result of this request.
            tests::writeFile(pdf, "%PDF-1.4 de uma impressão anterior");
            try {
                w.ImprimirNFCe(kChave3101, w.RichProgresso_);
                ADD_FAILURE() << "nothing raised";
            } catch (const ui::Abort&) {
                ADD_FAILURE() << "aborted";
            } catch (const std::exception& e) {
                const QString m = QString::fromUtf8(e.what());
                EXPECT_TRUE(m.startsWith(QStringLiteral("Impressão da NFCe ") + kChave3101 + QStringLiteral(": "))) << e.what();
                // The beginning alone is 64 characters long (18 for the words and the blank, 44
                // for the key, 2 for the colon and blank), so a longer text means that a reason
                // follows it.
                EXPECT_GT(m.size(), 64) << e.what();
                EXPECT_TRUE(m.contains(QString::fromUtf8(c.erro))) << e.what();
            }
            EXPECT_FALSE(QFile::exists(pdf));
            EXPECT_EQ(entregue("impressora", 0), QString());
        }
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// The plain letters of the resolve's reply.
TEST(ReplaceCaracteres, AccentedLettersBecomePlainAndOrdinalsPoints)
{
    // The table also fixes what stays as it is: capital Ü and Ë lose their marks, small ü and ë
    // keep them, so "lingüiça ë" changes only its ç. The ordinals º and ª both become a point.
    const struct {
        const char* de;
        const char* para;
    } casos[] = {
        {"JOÃO DA CONCEIÇÃO Nº 5", "JOAO DA CONCEICAO N. 5"},
        {"Rejeição: 1ª via não autorizada", "Rejeicao: 1. via nao autorizada"},
        {"àèìòù âêîôû ÀÈÌÒÙ ÂÊÎÔÛ õ Õ é É", "aeiou aeiou AEIOU AEIOU o O e E"},
        {"LINGÜIÇA ÜBER Ë", "LINGUICA UBER E"},
        {"lingüiça ë", "lingüica ë"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(edoc::ReplaceCaracteres(QString::fromUtf8(c.de)), QString::fromUtf8(c.para)) << c.de;
}


// Gives each TEST_P above one run per window. The ReplaceCaracteres test and the fixture below are
// not parameterised and run once.
INSTANTIATE_TEST_SUITE_P(Janelas, EnvioNFCe, ::testing::Values(Janela::Nativa, Janela::Servidor), nomeJanelaEnvio);

// The consultation's line: the whole delimiter separates, the key read whole; the words and overrides.
// The situation's words are read through the point-of-sale connection.
class LerRetornoConsultaNFCe : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("nfce_leitura"));
        // Built only once the database is open, since it works on that connection; this is why it
        // is held by pointer and not as a plain member.
        pdv = std::make_unique<nfcetest::PdvNaConexao>(*conn);
    }
    void TearDown() override
    {
        // Released while the connection it refers to still exists; fecharBanco comes after it.
        pdv.reset();
        fecharBanco();
    }
    std::unique_ptr<nfcetest::PdvNaConexao> pdv;
};

TEST_F(LerRetornoConsultaNFCe, ReadsTheFieldsInOrderOnTheWholeDelimiter)
{
    // The delimiter contains a bar itself. Splitting on the bar, or on a single one of its
    // characters, would shift the fields and leave stray marks in them.
    const QString d = QStringLiteral("#|#");
    // The empty fields must keep their places, or the date and what follows it would move up. The
    // last field wraps the XML in CDATA and ends in a line marker; extrairXMLRetorno must strip
    // both and leave "<nfeProc/>".
    const QStringList campos{"135260000000001", kChave3101, "100", "Autorizado o uso da NF-e", "AUTORIZADA", "1",
                             "a@b.example", "", "01/12/2026 10:15:03", "3101", "1", "", "<![CDATA[<nfeProc/>\\\\linedelimiter]]>"};
    const frame::TRetornoManager r = edoc::lerRetornoConsultaNFCe(campos.join(d), 3101, d);
    EXPECT_EQ(r.protocolo, "135260000000001");
    EXPECT_EQ(r.chaveAcesso, kChave3101);
    // Not a field of the line: it is the last digit of the key.
    EXPECT_EQ(r.digitoChaveAcesso, "0");
    EXPECT_EQ(r.codigoRetorno, "100");
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.dataAutorizacao, "01/12/2026 10:15:03");
    EXPECT_EQ(r.numero_documento, "3101");
    EXPECT_EQ(r.serie_documento, "1");
    EXPECT_EQ(edoc::extrairXMLRetorno(r.xmlDestinatario), "<nfeProc/>");
    // Comes from the second argument and not from the line, so the caller ties the answer to its
    // coupon.
    EXPECT_EQ(r.id_documento, 3101);

    // The reason can override the situation, but only for a rejected document: a duplicate, an
    // existing authorisation or NULL turns the rejection into 'P', since the document may well be
    // at the authority, while NULL with AUTORIZADA stays 'A'. Other rejections give 'D'. A
    // situation without a letter, REGISTRADA, comes back as the word itself.
    const struct {
        const char* motivo;
        const char* situacao;
        const char* letra;
    } casos[] = {
        {"Lote em processamento", "ENVIADA", "P"},      {"Rejeição: Duplicidade de NF-e", "REJEITADA", "P"},
        {"existe nfe ja autorizado", "REJEITADA", "P"}, {"Rejeição: NULL", "REJEITADA", "P"},
        {"NULL", "AUTORIZADA", "A"},                    {"Rejeição: CNPJ inválido", "REJEITADA", "D"},
        {"Cancelamento homologado", "CANCELADA", "C"},  {"Uso Denegado", "DENEGADA", "G"},
        {"Inutilizada", "INUTILIZADA", "D"},            {"Registrada", "REGISTRADA", "REGISTRADA"},
    };
    for (const auto& c : casos) {
        // The leading bar makes the protocol empty, which keeps the key, code, reason and
        // situation in the second to fifth places, as in the long line above.
        const QString linha = QStringLiteral("|%1|1|%2|%3|").arg(kChave3101, QString::fromUtf8(c.motivo), QLatin1String(c.situacao));
        EXPECT_EQ(edoc::lerRetornoConsultaNFCe(linha, 1, QStringLiteral("|")).situacao, QString::fromLatin1(c.letra)) << c.motivo;
    }
}

} // namespace
