// The cargo-insurance endorsement of one CTe against the fake insurer: which CTe and insurance rows go,
// what the request carries, how each answer reads, and the failures raised to the caller.
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/net/service_error.h"
#include "platform/xml/xml_error.h"
#include "tests/peers/fake_insurer.h"
#include "tests/peers/test_ca.h"
#include "tests/support/test_database.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "tests/integrations/data_base_suite.h"
#include <gtest/gtest.h>

using integrations::AverbarCTe;
using edoc::TTipoRetorno;
using Answer = peers::FakeInsurer::Answer;

namespace {

// SetUpTestSuite writes these three values into the insurer rows, and the fake insurer is built
// with the same three, so a call fits the fake when its credentials come from the row of the CTe's
// insurer. kSenha is also the text looked for in failure messages, where it must not appear.
const QString kUsuario = QStringLiteral("averba.teste");
const QString kSenha = QStringLiteral("S3nh@-do-Segur0");
const QString kCodigo = QStringLiteral("ATM-77");

// A key of its own per CTe id (the number is the id).
QString chaveDe(int id)
{
    // The key has 44 digits: 25 fixed ones, the id padded with zeros to nine, and ten fixed ones.
    // Id 601 puts 000000601 in the middle. An id of more than nine digits would make the key
    // longer, since arg pads but does not cut.
    return QStringLiteral("5026121122233300018157001") + QStringLiteral("%1").arg(id, 9, 10, QChar(u'0'))
           + QStringLiteral("1100000000");
}

// The authorised XML the service reads: a cteProc with the CTe's key, number, series and emitter.
QString cteProc(int id, const QString& extra = {})
{
    // Chained arg calls each fill the lowest marker left, so the free text goes in last and a
    // percent sign in it cannot be taken for a marker. The text replaces the emitter's name, and
    // an empty one gives TRANSPORTES. The id is also the nCT, which is why NumDoc is later
    // compared with it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc versao=\"4.00\" "
                          "xmlns=\"http://www.portalfiscal.inf.br/cte\"><CTe><infCte versao=\"4.00\" Id=\"CTe%1\"><ide>"
                          "<serie>1</serie><nCT>%2</nCT></ide><emit><CNPJ>11222333000181</CNPJ><xNome>%3</xNome></emit>"
                          "</infCte></CTe></cteProc>")
        .arg(chaveDe(id))
        .arg(id)
        .arg(extra.isEmpty() ? QStringLiteral("TRANSPORTES") : extra);
}

QString eventoCancelamento(int id)
{
    // A single arg call fills both places of %1, so the event's Id and its chCTe always carry the
    // same key, the one cteProc builds for that id.
    return QStringLiteral("<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\"><eventoCTe "
                          "versao=\"4.00\"><infEvento Id=\"ID110111%1\"><chCTe>%1</chCTe><tpEvento>110111</tpEvento>"
                          "</infEvento></eventoCTe></procEventoCTe>")
        .arg(chaveDe(id));
}

// GoogleTest builds a new fixture object for each test, so the fake insurer starts with no
// requests and no endorsements each time. The database is shared by the suite and its rows stay,
// so what a test changes there is seen by the next one.
class Averbacao : public integrationstest::DataBaseSuite {
protected:
    static void SetUpTestSuite()
    {
        // This static method hides the one of the base, and GoogleTest calls just the one it finds
        // in the fixture. Without this call there would be no bound database. The base's
        // TearDownTestSuite is inherited as it is.
        DataBaseSuite::SetUpTestSuite();
        // The three insurers differ in utiliza_web_service: 1, null and 2. Rows already there are
        // kept by the conflict clause and not reset, so a test that alters insurer 501 has to put
        // it back itself.
        tests::execSql(QStringLiteral(
            "insert into talmo_fis.empresa (codigo_empresa, razao_social) values (1, 'EMPRESA') on conflict do nothing; "
            "insert into talmo_fis.seguradora (id_seguradora, nome, utiliza_web_service, codigo_atm, usuario_web_service,"
            " senha_web_service) values (501, 'WEB', 1, '%1', '%2', '%3'), (502, 'SEM WEB', null, '%1', '%2', '%3'),"
            " (503, 'OUTRO VALOR', 2, '%1', '%2', '%3') on conflict do nothing")
                           .arg(kCodigo, kUsuario, kSenha));
    }
    // The settings file lies in a temporary folder owned by the fixture, so it has to be written
    // anew for each test, with the address of that test's fake.
    void SetUp() override { configurar(fake_.address()); }

    // Writes the whole settings file again, so a CaFile from an earlier call does not survive a
    // call without one. A null address leaves the [InsuranceEndorsement] section out, which is how
    // a test gets an installation without an address; an empty but non-null one would write an
    // empty Address.
    void configurar(const QString& endereco, const QString& caFile = {})
    {
        QByteArray texto;
        // CaFile has to come before the section header: escrever puts this text right after the
        // time-outs of [Integrations], so up to the next header the lines still belong to that
        // section.
        if (!caFile.isEmpty())
            texto += "CaFile=" + caFile.toUtf8() + "\n";
        if (!endereco.isNull())
            texto += "[InsuranceEndorsement]\nAddress=" + endereco.toUtf8() + "\n";
        ajustes_.escrever(texto);
    }

    // A CTe of a type with one insurance row of the responsible, insurer and situation given.
    static int cte(int tipo = 0, int responsavel = 4, int seguradora = 501, const QString& situacao = QStringLiteral("P"),
                   const QString& xml = {}, const QString& xmlCancelamento = {})
    {
        // The counter is static because the rows of earlier tests stay in the database: ids go
        // 601, 602 and so on through the whole run, and the insert below has no conflict clause to
        // absorb a repeated one.
        static int proximo = 600;
        const int id = ++proximo;
        // A null QString becomes SQL null and an empty one becomes '', so a caller can ask for a
        // missing situation or cancellation XML by passing QString(). Quotes are doubled to keep
        // the literal whole.
        const auto texto = [](const QString& t) {
            return t.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(QString(t).replace(u'\'', QLatin1String("''")));
        };
        // The id serves as key of the CTe, as its document number and as key of its insurance row.
        // The later arg calls scan the text already filled in, so an XML handed in must hold no
        // marker such as %5, or the responsible would be written into it.
        tests::execSql(QStringLiteral(
            "insert into talmo_fis.cte (id_cte, codigo_empresa, tipo_cte, situacao, numero_documento, arquivo_cte,"
            " xml_cancelamento) values (%1, 1, %2, 'A', %1, %3, %4);"
            "insert into talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, situacao_averbacao)"
            " values (%1, %1, %5, %6, %7)")
                           .arg(id)
                           .arg(tipo)
                           .arg(texto(xml.isNull() ? cteProc(id) : xml), texto(xmlCancelamento))
                           .arg(responsavel)
                           .arg(seguradora)
                           .arg(texto(situacao)));
        return id;
    }

    integrationstest::AjustesInstalacao ajustes_;
    peers::FakeInsurer fake_{kUsuario, kSenha, kCodigo};
};


} // namespace

TEST_F(Averbacao, OnlyANormalCteWithAPendingRowOfTheEmitterGoes)
{
    // kind is the first argument of AverbarCTe: 0 asks for an endorsement, 1 for a cancellation.
    // enviado tells whether the fake must have seen a call for that CTe.
    struct Caso {
        const char* nome;
        int tipo, responsavel, seguradora;
        QString situacao;
        int kind;
        TTipoRetorno esperado;
        bool enviado;
    };
    // Nearly each row changes one value of "normal P", so a failing name points at the condition
    // that broke. The row with kind 1 and situation C shows that a cancellation already endorsed
    // is not sent again by either kind. Insurer 503 shows that a flag other than 1 counts like a
    // null one.
    const std::vector<Caso> casos{
        {"normal P", 0, 4, 501, QStringLiteral("P"), 0, TTipoRetorno::trAverbado, true},
        {"situação nula", 0, 4, 501, QString(), 0, TTipoRetorno::trAverbado, true},
        {"endossada A", 0, 4, 501, QStringLiteral("A"), 0, TTipoRetorno::trAverbado, true},
        {"complemento", 1, 4, 501, QStringLiteral("P"), 0, TTipoRetorno::trNaoPossuiSeguradora, false},
        {"substituto", 3, 4, 501, QStringLiteral("P"), 0, TTipoRetorno::trNaoPossuiSeguradora, false},
        {"responsável remetente", 0, 0, 501, QStringLiteral("P"), 0, TTipoRetorno::trNaoPossuiSeguradora, false},
        {"cancelamento já averbado", 0, 4, 501, QStringLiteral("C"), 0, TTipoRetorno::trNaoPossuiSeguradora, false},
        {"cancelamento já averbado, tipo 1", 0, 4, 501, QStringLiteral("C"), 1, TTipoRetorno::trNaoPossuiSeguradora, false},
        {"sem web service (nulo)", 0, 4, 502, QStringLiteral("P"), 0, TTipoRetorno::trNaoUtilizaWebService, false},
        {"sem web service (2)", 0, 4, 503, QStringLiteral("P"), 0, TTipoRetorno::trNaoUtilizaWebService, false},
    };
    for (const Caso& c : casos) {
        const int id = cte(c.tipo, c.responsavel, c.seguradora, c.situacao);
        const edoc::TXMLAverbacao r = AverbarCTe(c.kind, id);
        EXPECT_EQ(int(r.tipoRetorno), int(c.esperado)) << c.nome;
        // The return value alone would not show that nothing went out. Each case has a CTe and so
        // a key of its own, which makes the expected count exactly 1 or 0 whatever the earlier
        // cases sent.
        EXPECT_EQ(fake_.callCount(chaveDe(id)), c.enviado ? 1 : 0) << c.nome;
        if (c.esperado == TTipoRetorno::trAverbado) {
            EXPECT_EQ(r.NumDoc, QString::number(id));
            EXPECT_EQ(r.SerieDoc, QStringLiteral("1"));
            EXPECT_EQ(r.CNPJEmissor, QStringLiteral("11222333000181"));
            EXPECT_EQ(r.DataAverbacao, QStringLiteral("15/12/2026"));
            EXPECT_EQ(r.HoraAverbacao, QStringLiteral("10:20:30"));
            EXPECT_FALSE(r.ProtocoloAverbacao.isEmpty());
            // The text kept in XML begins at the answer's own root, so a SOAP envelope or an XML
            // declaration left in front of it would fail here.
            EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<Retorno><AVERBADO>"))) << r.XML.toStdString();
        }
    }
    const auto pedidos = fake_.requests();
    // The loop below would pass without checking anything on an empty list, so the list is checked
    // first. Three of the cases above send.
    ASSERT_FALSE(pedidos.empty());
    for (const peers::InsurerRequest& p : pedidos) {
        EXPECT_EQ(p.problem, QString());
        EXPECT_EQ(p.usuario, kUsuario);
        EXPECT_EQ(p.codatm, kCodigo);
        EXPECT_EQ(p.soapAction, QStringLiteral("\"urn:ATMWebSvr#averbaCTe20\""));
        EXPECT_TRUE(p.contentType.contains(QStringLiteral("ISO-8859-1"))) << p.contentType.toStdString();
    }
}

QString registroAverbacao(int id, const char* tipo)
{
    // The key of a record is the id and the operation, as in "605/averbacao". A null identifier is
    // shown as "-", because joining text with null in SQL would make the whole result null and
    // hide the situation too.
    return tests::queryValue(QStringLiteral("select situacao || ' ' || coalesce(identificador, '-') "
                                            "from talmo_mat.integracao_registro_envio "
                                            "where servico = 'averbaCTe20' and chave = '%1/%2'")
                                 .arg(id)
                                 .arg(QLatin1String(tipo)));
}

TEST_F(Averbacao, ALostAnswerIsSettledByTheNextSendWithTheEarlierProtocol)
{
    const struct {
        const char* nome;
        Answer perdida;
    } casos[] = {{"queda", Answer::Drop}, {"parado", Answer::Stall}, {"malformada", Answer::Malformed}};
    // The settings allow one second for a reply, so a stall of 2.5 seconds outlasts it and the
    // caller gives up before the answer comes.
    fake_.setStall(std::chrono::milliseconds(2500));
    for (const auto& c : casos) {
        const int id = cte();
        fake_.setAnswer(chaveDe(id), c.perdida);
        // The three losses need not raise the same type, so just the fact of an exception is
        // checked. The record must then say that the request went out unanswered, which the next
        // send relies on.
        EXPECT_ANY_THROW(AverbarCTe(0, id)) << c.nome;
        EXPECT_TRUE(registroAverbacao(id, "averbacao").startsWith(QLatin1String("enviado, sem resposta"))) << c.nome;
        // The fake did endorse the CTe although the caller never learned it. This protocol is what
        // the second send must bring back, and without it the comparison below would prove
        // nothing.
        const QString tomado = fake_.endorsement(chaveDe(id));
        ASSERT_FALSE(tomado.isEmpty()) << c.nome;

        // The next send is answered "001" with the protocol the service gave the first one.
        fake_.setAnswer(chaveDe(id), Answer::Averbado);
        const edoc::TXMLAverbacao r = AverbarCTe(0, id);
        EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trAverbado)) << c.nome;
        EXPECT_EQ(r.CodigoErro, QStringLiteral("001"));
        EXPECT_EQ(r.ProtocoloAverbacao, tomado) << c.nome;
        EXPECT_EQ(fake_.endorsement(chaveDe(id)), tomado);
        // The open record is closed as "conciliado" with the earlier protocol, not as a fresh
        // endorsement, so the two sends leave one settled state.
        EXPECT_EQ(registroAverbacao(id, "averbacao"), QStringLiteral("conciliado ") + tomado) << c.nome;
    }
}

TEST_F(Averbacao, TheServiceRefusesByWhatItHolds)
{
    // averbado and cancelado are seeded straight into the fake, without a call, so the first
    // request each case makes is the one that is refused.
    const struct {
        const char* nome;
        bool averbado, cancelado; // what it holds before
        int tipo;                 // 0 endorsement, 1 cancellation
        const char* codigo;
        bool comProtocoloAnterior;
    } casos[] = {
        {"averbado de novo", true, false, 0, "001", true},
        {"averbação depois do cancelamento", true, true, 0, "903", false},
        {"cancelamento do que nunca averbou", false, false, 1, "904", false},
        {"cancelamento repetido", true, true, 1, "001", true},
    };
    for (const auto& c : casos) {
        const int id = cte();
        tests::execSql(QStringLiteral("update talmo_fis.cte set xml_cancelamento = '%1' where id_cte = %2")
                           .arg(eventoCancelamento(id))
                           .arg(id));
        if (c.averbado)
            fake_.hold(chaveDe(id), QStringLiteral("0800111"), c.cancelado ? QStringLiteral("0800222") : QString());
        const edoc::TXMLAverbacao r = AverbarCTe(c.tipo, id);
        EXPECT_EQ(r.CodigoErro, QLatin1String(c.codigo)) << c.nome;
        // The protocol that comes back belongs to the operation repeated: with both held, a second
        // cancellation gives 0800222 and a second endorsement 0800111. Codes 903 and 904 bring
        // none.
        EXPECT_EQ(r.ProtocoloAverbacao,
                  c.comProtocoloAnterior ? QString::fromLatin1(c.tipo == 1 ? "0800222" : "0800111") : QString())
            << c.nome;
        // Nothing it holds changes.
        EXPECT_EQ(fake_.endorsement(chaveDe(id)), c.averbado ? QStringLiteral("0800111") : QString()) << c.nome;
        // With true as second argument the fake gives the protocol of the cancellation instead of
        // that of the endorsement.
        EXPECT_EQ(fake_.endorsement(chaveDe(id), true), c.cancelado ? QStringLiteral("0800222") : QString()) << c.nome;
    }
}

TEST_F(Averbacao, TheCancellationSendsTheCancellationXmlEvenWhenItIsEmpty)
{
    const int id = cte(0, 4, 501, QStringLiteral("A"));
    fake_.clearRequests();
    tests::execSql(QStringLiteral("update talmo_fis.cte set xml_cancelamento = '%1' where id_cte = %2")
                       .arg(eventoCancelamento(id))
                       .arg(id));
    // The service cancels only what it endorsed.
    fake_.hold(chaveDe(id), QStringLiteral("0800000001"));
    // An accepted cancellation is reported as trAverbado too; no separate value stands for it.
    // Callers have to tell the two apart by the kind they asked for.
    EXPECT_EQ(int(AverbarCTe(1, id).tipoRetorno), int(TTipoRetorno::trAverbado));
    ASSERT_EQ(fake_.requests().size(), 1u);
    EXPECT_TRUE(fake_.requests()[0].cancelamento);

    // kind 1 with a null cancellation XML: the service is called with an empty xmlCTe and refuses it.
    const int semXml = cte();
    // Without this the call above would still be in the list and the size would be 2.
    fake_.clearRequests();
    const edoc::TXMLAverbacao r = AverbarCTe(1, semXml);
    ASSERT_EQ(fake_.requests().size(), 1u);
    // Qt compares a null QString as equal to an empty one, so this holds for an xmlCTe that came
    // empty as well as for one that did not come.
    EXPECT_EQ(fake_.requests()[0].xmlCTe, QString());
    EXPECT_EQ(int(r.tipoRetorno), int(TTipoRetorno::trErroAverbacao));
    EXPECT_EQ(r.CodigoErro, QStringLiteral("902"));
}

TEST_F(Averbacao, EachAnswerReadsAsTheServiceMeantIt)
{
    // Answers are set by key, so four CTes can each have their own in one test without regard to
    // the order of the calls.
    const int teste = cte(), erro = cte(), erro001 = cte(), semProtocolo = cte();
    fake_.setAnswer(chaveDe(teste), Answer::Teste);
    fake_.setAnswer(chaveDe(erro), Answer::Erro);
    fake_.setAnswer(chaveDe(erro001), Answer::Erro001);
    fake_.setAnswer(chaveDe(semProtocolo), Answer::AverbadoSemProtocolo);
    fake_.setProtocolo(QStringLiteral("08001234567"));

    const edoc::TXMLAverbacao t = AverbarCTe(0, teste);
    EXPECT_EQ(int(t.tipoRetorno), int(TTipoRetorno::trTeste));
    EXPECT_EQ(t.ProtocoloAverbacao, QStringLiteral("08001234567"));

    const edoc::TXMLAverbacao e = AverbarCTe(0, erro);
    EXPECT_EQ(int(e.tipoRetorno), int(TTipoRetorno::trErroAverbacao));
    EXPECT_EQ(e.CodigoErro, QStringLiteral("702"));
    EXPECT_EQ(e.DescCompletaErro, QStringLiteral("Valor da mercadoria acima do limite da apólice"));
    // The value is kept as the text the service sent, decimal comma included; nothing turns it
    // into a number.
    EXPECT_EQ(e.ValorEnviado, QStringLiteral("0,00"));
    EXPECT_EQ(e.ProtocoloAverbacao, QString());

    // An error answer with code 001 means the document was endorsed before. It is therefore
    // reported as trAverbado with the protocol and date, while the code and description stay
    // filled in.
    const edoc::TXMLAverbacao u = AverbarCTe(0, erro001);
    EXPECT_EQ(int(u.tipoRetorno), int(TTipoRetorno::trAverbado));
    EXPECT_EQ(u.CodigoErro, QStringLiteral("001"));
    EXPECT_EQ(u.DescCompletaErro, QStringLiteral("Documento já averbado"));
    EXPECT_EQ(u.ProtocoloAverbacao, QStringLiteral("08001234567"));
    EXPECT_EQ(u.DataAverbacao, QStringLiteral("15/12/2026"));

    // A missing protocol does not turn an endorsement into an error: protocol, date and time are
    // simply empty, so a caller cannot take trAverbado as proof of a protocol.
    const edoc::TXMLAverbacao s = AverbarCTe(0, semProtocolo);
    EXPECT_EQ(int(s.tipoRetorno), int(TTipoRetorno::trAverbado));
    EXPECT_EQ(s.ProtocoloAverbacao, QString());
    EXPECT_EQ(s.DataAverbacao, QString());
    EXPECT_EQ(s.HoraAverbacao, QString());

    // Wrong credentials of the insurer: the service's own error answer.
    tests::execSql(QStringLiteral("update talmo_fis.seguradora set codigo_atm = 'OUTRO' where id_seguradora = 501"));
    const edoc::TXMLAverbacao c = AverbarCTe(0, cte());
    // The row is shared by the suite, so it is put back before the checks on the answer; later
    // tests would otherwise be refused with 901.
    tests::execSql(QStringLiteral("update talmo_fis.seguradora set codigo_atm = '%1' where id_seguradora = 501").arg(kCodigo));
    EXPECT_EQ(int(c.tipoRetorno), int(TTipoRetorno::trErroAverbacao));
    EXPECT_EQ(c.CodigoErro, QStringLiteral("901"));
}

TEST_F(Averbacao, AnAnswerWithoutItsElementIsRaised)
{
    const int minusculo = cte(), semElemento = cte();
    fake_.setAnswer(chaveDe(minusculo), Answer::Minusculo);
    fake_.setAnswer(chaveDe(semElemento), Answer::SemElemento);
    for (const int id : {minusculo, semElemento}) {
        // EXPECT_THROW would check the type alone; the message is needed here, as it must name the
        // element that was looked for. XML names are case-sensitive, so a lower-case element
        // counts as missing.
        try {
            AverbarCTe(0, id);
            ADD_FAILURE() << "no failure for " << id;
        } catch (const integrations::FalhaIntegracao& e) {
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("AVERBADO"))) << e.mensagem().toStdString();
        }
    }
    EXPECT_THROW(integrations::InterpretarRetornoAverbacao(QStringLiteral("<AVERBADO> sem fim")), xml::XmlError);
    // "<AVERBADO>" wins over "<TESTE>"; a code with a blank is an ordinary error.
    EXPECT_EQ(int(integrations::InterpretarRetornoAverbacao(
                      QStringLiteral("<R><TESTE/><AVERBADO><NUMDOC>5</NUMDOC></AVERBADO></R>"))
                      .tipoRetorno),
              int(TTipoRetorno::trAverbado));
    // The code is " 001" with a leading blank and is compared untrimmed, so it is not the special
    // 001. The answer stays an error and protocol 9 is left out of the result, while the
    // description is still read.
    const edoc::TXMLAverbacao branco = integrations::InterpretarRetornoAverbacao(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><ERRO><ERRODETALHE><CODIGO> 001</CODIGO><PROTOCOLO>"
        "<PROTOCOLONUMERO>9</PROTOCOLONUMERO></PROTOCOLO><DESCCOMPLETA>Já averbado</DESCCOMPLETA></ERRODETALHE></ERRO></R>"));
    EXPECT_EQ(int(branco.tipoRetorno), int(TTipoRetorno::trErroAverbacao));
    EXPECT_EQ(branco.ProtocoloAverbacao, QString());
    EXPECT_EQ(branco.DescCompletaErro, QStringLiteral("Já averbado"));
}

TEST_F(Averbacao, ACharacterOutsideLatin1ReachesTheServiceAsAReference)
{
    // The id is not known until cte has chosen it, so the XML is built with the key of id 0 and
    // the key is then replaced in the stored row. Its nCT stays 0, which does not matter to the
    // checks here.
    const int id = cte(0, 4, 501, QStringLiteral("P"), cteProc(0, QStringLiteral("TRANSPORTES € Ω LTDA")));
    tests::execSql(QStringLiteral("update talmo_fis.cte set arquivo_cte = replace(arquivo_cte, '%1', '%2') where id_cte = %3")
                       .arg(chaveDe(0), chaveDe(id))
                       .arg(id));
    EXPECT_EQ(int(AverbarCTe(0, id).tipoRetorno), int(TTipoRetorno::trAverbado));
    const auto pedidos = fake_.requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_TRUE(pedidos[0].xmlCTe.contains(QStringLiteral("TRANSPORTES € Ω LTDA"))) << pedidos[0].xmlCTe.toStdString();
    // The euro sign is U+20AC, 8364 in decimal, and the omega is U+03A9, 937. Neither exists in
    // ISO-8859-1, so the body must carry references, while the decoded xmlCTe above has the
    // characters back.
    EXPECT_TRUE(pedidos[0].body.contains("&#8364;")) << pedidos[0].body.constData();
    EXPECT_TRUE(pedidos[0].body.contains("&#937;"));
    EXPECT_FALSE(pedidos[0].body.contains("\xE2\x82\xAC")); // no UTF-8 bytes in a Latin-1 request
}

TEST_F(Averbacao, FailuresOfTheCallAreRaisedWithoutThePassword)
{
    const int eco = cte();
    // This answer is a fault that repeats the password. The error passed on must still be
    // readable, with *** where the password stood.
    fake_.setAnswer(chaveDe(eco), Answer::FaultEcoSenha);
    try {
        AverbarCTe(0, eco);
        ADD_FAILURE() << "no failure";
    } catch (const net::ServiceError& e) {
        EXPECT_EQ(e.kind(), net::ServiceError::Kind::Fault);
        EXPECT_FALSE(e.message().contains(kSenha)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("***"))) << e.message().toStdString();
    }

    const int parado = cte();
    fake_.setAnswer(chaveDe(parado), Answer::Stall);
    fake_.setStall(std::chrono::milliseconds(3000));
    QElapsedTimer relogio;
    relogio.start();
    try {
        AverbarCTe(0, parado);
        ADD_FAILURE() << "no time-out";
    } catch (const net::ServiceError& e) {
        EXPECT_EQ(e.kind(), net::ServiceError::Kind::Timeout);
        EXPECT_TRUE(e.message().contains(QStringLiteral("1 s"))) << e.message().toStdString();
    }
    // The fake stalls for 3 seconds and the reply time-out is 1, so staying under 2.5 shows that
    // the call gave up by itself and did not wait for the answer.
    EXPECT_LT(relogio.elapsed(), 2500);

    // The null address drops the whole section, and the failure must name the section and key, so
    // that the reader of the message knows what to fill in.
    configurar(QString());
    try {
        AverbarCTe(0, cte());
        ADD_FAILURE() << "no configuration failure";
    } catch (const net::ServiceError& e) {
        EXPECT_EQ(e.kind(), net::ServiceError::Kind::Configuration);
        EXPECT_TRUE(e.message().contains(QStringLiteral("[InsuranceEndorsement] Address"))) << e.message().toStdString();
    }
}

TEST_F(Averbacao, OverTlsWithTheIntegrationsCaFile)
{
    peers::TestCa ca;
    const QString caFile = ajustes_.caminho(QStringLiteral("ca.pem"));
    ca.writeCertificate(caFile);
    // A second fake, whose certificate comes from this CA, takes the place of the fixture's plain
    // one once the settings point to it.
    peers::FakeInsurer tls(kUsuario, kSenha, kCodigo, &ca);
    configurar(tls.address(), caFile);
    const int id = cte();
    EXPECT_EQ(int(AverbarCTe(0, id).tipoRetorno), int(TTipoRetorno::trAverbado));
    EXPECT_EQ(tls.callCount(chaveDe(id)), 1);
    // Without the CA the server is not trusted.
    configurar(tls.address());
    EXPECT_THROW(AverbarCTe(0, id), net::ServiceError);
}

// A restarted service on the file it kept: an endorsed CTe is answered "001" with the protocol it was given,
// and the next endorsement is numbered after it instead of taking that number again.
TEST_F(Averbacao, ARestartedServiceOnItsFileKnowsItsEndorsementsAndNumbersOn)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("seguradora.dat"));
    const int primeiro = cte();
    QString dado;
    {
        // The block ends the first service before the second opens the same file, as a restart
        // would.
        peers::FakeInsurer antes(kUsuario, kSenha, kCodigo);
        antes.keepStateIn(arquivo);
        configurar(antes.address());
        dado = AverbarCTe(0, primeiro).ProtocoloAverbacao;
        ASSERT_FALSE(dado.isEmpty());
    }
    peers::FakeInsurer depois(kUsuario, kSenha, kCodigo);
    depois.keepStateIn(arquivo);
    configurar(depois.address());
    EXPECT_EQ(depois.endorsement(chaveDe(primeiro)), dado);
    const int segundo = cte();
    const QString outro = AverbarCTe(0, segundo).ProtocoloAverbacao;
    EXPECT_FALSE(outro.isEmpty());
    EXPECT_NE(outro, dado);
    // QString compares as text, not as numbers. This gives the order of the protocols as long as
    // both have the same number of digits.
    EXPECT_GT(outro, dado);
}
