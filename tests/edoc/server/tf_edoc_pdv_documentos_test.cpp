// The point-of-sale documents in the server manager, on the demo company's coupons 3301–3307: the reading of a
// send's reply under the contingency modes, the cancellation and voiding replies, the emission date before a
// send, the reply's store, the resend's edge cases and the server window's CF-e send through the fake SAT front.
#include "edoc/api/cfe_sat.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/kinds/nfce/nfce_servicos.h"
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/server/tf_edoc.h"
#include "platform/db/query.h"
#include "platform/sys/desktop.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/kinds/nfce/pdv_demo_fixture.h"
#include "tests/peers/fake_sat_server.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kDelim = QStringLiteral("|");

class PdvDocumentos : public nfcetest::PdvDemoTest {
protected:
    void SetUp() override { abrirPdv(QStringLiteral("pdv_documentos"), 1); }
    void TearDown() override { fecharPdv(); }
    QString cupom(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT coalesce(%1::text, '') FROM talmo_pdv.cupom WHERE id_cupom = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
};

// A send's reply read under each emission mode: only a contingency registration of that mode changes it.
TEST_F(PdvDocumentos, ASendsReplyUnderTheContingencyModes)
{
    const QString chave = QStringLiteral("50261211222333000181650010000033011100033014");
    const auto linha = [&](const char* codigo, const char* motivo, const char* situacao) {
        return QStringList{"135260000000001", chave, codigo, motivo, situacao, "Nao", "", "", "", "3301", "1", ""}.join(kDelim);
    };
    struct Caso {
        const char* nome;
        QString retorno;
        const char* modo;
        edoc::TTipoEnvioNFCe tipo;
        const char* codigo, *situacao, *motivo;
    };
    const QString registrada = linha("999", "Registrada em contingência", "REGISTRADA");
    const std::vector<Caso> casos{
        {"FS-DA registered with 999", registrada, "FS-DA", edoc::teNFCE, "999", "REGISTRADA", "NFCe emitida em Contingência FS-DA"},
        {"FS-DA in lower case", linha("999", "x", "registrada"), "FS-DA", edoc::teNFCE, "999", "registrada",
         "NFCe emitida em Contingência FS-DA"},
        {"FS-DA without 999", linha("100", "Autorizado", "REGISTRADA"), "FS-DA", edoc::teNFCE, "100", "REGISTRADA", "Autorizado"},
        {"FS-DA not registered", linha("999", "Rejeitado", "ENVIADA"), "FS-DA", edoc::teNFCE, "999", "ENVIADA", "Rejeitado"},
        {"DPEC received", linha("124", "DPEC recebido", "ENVIADA"), "DPEC", edoc::teNFCE, "124", "ENVIADA",
         "NFCe emitida em Contingência DPEC"},
        {"OFFLINE not registered", linha("100", "Autorizado o uso", "AUTORIZADA"), "OFFLINE", edoc::teNFCE, "100", "A",
         "Autorizado o uso"},
        {"OFFLINE registered", registrada, "OFFLINE", edoc::teNFCE, "999", "R", "NFCe emitida em Contingência OFFLINE"},
        {"FSDA always", linha("100", "Autorizado o uso", "AUTORIZADA"), "FSDA", edoc::teNFCE, "100", "P",
         "NFCe emitida em Contingência FSDA"},
        {"FSDA registered keeps its word", registrada, "FSDA", edoc::teNFCE, "999", "REGISTRADA", "NFCe emitida em Contingência FSDA"},
        {"Contingencia Offline as an NFe", linha("100", "Autorizado o uso", "AUTORIZADA"), "Contingencia Offline", edoc::TeNFE,
         "100", "P", "NFe emitida em Contingência Contingencia Offline"},
        {"another mode", registrada, "SVC-AN", edoc::teNFCE, "999", "REGISTRADA", "Registrada em contingência"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const frame::TRetornoManager r =
            edoc::interpretarRetornoNFCe(c.retorno, QString::fromUtf8(c.modo), c.tipo, 3301, kDelim);
        EXPECT_EQ(r.codigoRetorno, QString::fromUtf8(c.codigo));
        EXPECT_EQ(r.situacao, QString::fromUtf8(c.situacao));
        EXPECT_EQ(r.descricaoRetorno, QString::fromUtf8(c.motivo));
        EXPECT_EQ(r.chaveAcesso, chave);
        EXPECT_EQ(r.id_documento, 3301);
    }
}

// The cancellation reply's fields; without a delimiter the whole answer is the reason. A voiding reply that
// reports a failure raises its text after the second delimiter; "|102|" is the success.
TEST_F(PdvDocumentos, TheCancellationAndVoidingReplies)
{
    frame::TRetornoManager r = edoc::lerRetornoCancelamentoNFCe(QStringLiteral("1352|135|Evento registrado|x"), kDelim);
    EXPECT_EQ(r.protocoloCancelamento, QStringLiteral("1352"));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("135"));
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Evento registrado|x"));
    r = edoc::lerRetornoCancelamentoNFCe(QStringLiteral("Servidor indisponível"), kDelim);
    EXPECT_EQ(r.protocoloCancelamento, QString());
    EXPECT_EQ(r.codigoRetorno, QString());
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Servidor indisponível"));

    struct Caso {
        QString retorno;
        const char* erro; // nullptr: no failure
    };
    const std::vector<Caso> casos{
        {QStringLiteral("135260000009|102|Inutilizacao de numero homologado"), nullptr},
        {QStringLiteral("EXCEPTION|EInutilizacao|Faixa ja inutilizada|256"), "Faixa ja inutilizada|256"},
        {QStringLiteral("1|563|REJEIÇÃO: faixa sobreposta"), "REJEIÇÃO: faixa sobreposta"},
        {QStringLiteral("1|563|rejeição: faixa sobreposta"), "rejeição: faixa sobreposta"},
        {QStringLiteral("1|241|Rejeicao: numero fora da faixa"), "Rejeicao: numero fora da faixa"},
        {QStringLiteral("1|999|processado sem marcadores"), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.retorno.toStdString());
        try {
            edoc::validarRejeicaoInutilizacao(c.retorno, kDelim);
            EXPECT_EQ(c.erro, nullptr);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.erro ? c.erro : "(none)"));
        }
    }
}

// The TX2 lines of a row: a two-line value on one line, the row's key (last column) not written.
TEST_F(PdvDocumentos, ATwoLineValueIsOneTX2Line)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT E'PRIMEIRA LINHA\\r\\n  SEGUNDA LINHA ' AS \"xObs_Z03\", NULL::varchar AS \"vazio\","
                            " 3301 AS \"ID_CUPOM\""));
    q.open();
    QStringList linhas;
    edoc::gerarLinhasTX2(linhas, q);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("xObs_Z03=PRIMEIRA LINHA SEGUNDA LINHA")});
}

// Before a send: a coupon emitted this month and not authorised gets the server's date; one emitted last month
// and an authorised one keep theirs.
TEST_F(PdvDocumentos, TheEmissionDateMovesToTodayOnlyThisMonthAndNotAuthorised)
{
    const QString antes3307 = cupom(3307, "data_emissao"), antes3302 = cupom(3302, "data_emissao");
    exec(QStringLiteral("UPDATE talmo_pdv.cupom SET data_emissao = date_trunc('month', localtimestamp(0))"
                        " WHERE id_cupom = 3305"));
    for (int id : {3305, 3307, 3302})
        edoc::gravarDataEmissaoCupom(id);
    EXPECT_EQ(value(QStringLiteral("SELECT (data_emissao::date = current_date)::text FROM talmo_pdv.cupom WHERE id_cupom = 3305")),
              QStringLiteral("true"));
    EXPECT_EQ(cupom(3307, "data_emissao"), antes3307);
    EXPECT_EQ(cupom(3302, "data_emissao"), antes3302);
}

// The authority's XML and the server's reply stored as they came: letters outside any single-byte code page
// survive, and the CDATA frame is taken off the XML.
TEST_F(PdvDocumentos, TheRepliesXmlIsStoredAsReceived)
{
    const QString xml = QStringLiteral("<nfeProc><xNome>AÇOUGUE SÃO JOÃO – 東京 €</xNome></nfeProc>");
    const QString retorno = QStringLiteral("1|chave|100|Autorizado o uso – ção|AUTORIZADA|") + xml;
    naJanelaPdv(false, copia(), [&](edoc::TF_eDoc_Base& w) {
        w.GravarXMLRetornoSefaz(QStringLiteral("<![CDATA[") + xml + QStringLiteral("]]>"), retorno, 3302);
    });
    EXPECT_EQ(cupom(3302, "xml_sefaz"), xml);
    EXPECT_EQ(cupom(3302, "retorno_sefaz"), retorno);
    EXPECT_EQ(value(QStringLiteral("SELECT octet_length(xml_sefaz)::text FROM talmo_pdv.cupom WHERE id_cupom = 3302")),
              QString::number(xml.toUtf8().size()));
    exec(QStringLiteral("UPDATE talmo_pdv.cupom SET xml_sefaz = NULL, retorno_sefaz = NULL WHERE id_cupom = 3302"));
}

// The resend's edges in the server window: a coupon without key asks nothing; one cancelled at the server and
// here already writes the first line only and returns false.
TEST_F(PdvDocumentos, TheResendWithoutKeyAndOfACancelledCoupon)
{
    naJanelaPdv(false, copia(), [&](edoc::TF_eDoc_Base& w) {
        w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oeGerenciadoreDOC, 1);
        edoc::TFormaEmissao normal;
        normal.codigo = 1;
        normal.descricao = QStringLiteral("Normal");
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET chave_acesso = NULL WHERE id_cupom = 3301"));
        servidorPdv->clearRequests();
        EXPECT_FALSE(w.ReenviarNFCe(3301, w.RichProgresso_, normal, QStringLiteral("CAIXA01"), edoc::teNFCE, 0));
        EXPECT_TRUE(servidorPdv->requests().empty());
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET chave_acesso = '50261211222333000181650010000033011100033014'"
                            " WHERE id_cupom = 3301"));

        // 3303: cancelled at the server and here
        const QString chave = cupom(3303, "chave_acesso");
        servidorPdv->setOutcome(QStringLiteral("nfce"), chave, peers::FakeDocumentServer::Outcome::cancelled());
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'D' WHERE id_cupom = 3303"));
        w.EnviarNFCe(3303, w.RichProgresso_, normal, edoc::teNFCE);
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'C', cancelamento_motivo = 'Desistencia',"
                            " cancelamento_user = 'CAIXA09' WHERE id_cupom = 3303"));
        const QString motivo = QStringLiteral("Desistencia");
        w.RichProgresso_->clear();
        EXPECT_FALSE(w.ReenviarNFCe(3303, w.RichProgresso_, normal, QStringLiteral("CAIXA01"), edoc::teNFCE, 0));
        EXPECT_EQ(w.RichProgresso_->lines(),
                  QStringList{QStringLiteral("   O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização "
                                             "da situação no sistema.")});
        EXPECT_EQ(cupom(3303, "cancelamento_motivo"), motivo);
        EXPECT_EQ(cupom(3303, "situacao"), "C");
    });
}

// The coupon sent as an NFe from the server window: refused in red with nothing posted or printed while the
// server numbers NFe itself; authorised in green and printed (its PDF fetched from the NFe route and opened),
// its consultation asking the fields in the order the reader reads them; registered in contingency: green and
// printed.
TEST_F(PdvDocumentos, TheCouponSentAsAnNFe)
{
    naJanelaPdv(false, copia(), [&](edoc::TF_eDoc_Base& w) {
        w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oeGerenciadoreDOC, 1);
        edoc::TFormaEmissao normal;
        normal.codigo = 1;
        normal.descricao = QStringLiteral("Normal");
        const QString chave = cupom(3102, "chave_acesso");
        const QString pdf = w.GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
        const auto impressoNFe = [&](const char* situacao, std::size_t trabalhos) {
            SCOPED_TRACE(situacao);
            EXPECT_EQ(entregue("abridor"), pdf);
            EXPECT_TRUE(tests::readFile(pdf).startsWith("%PDF-"));
            const auto impressoes = servidorPdv->impressoes();
            ASSERT_EQ(impressoes.size(), trabalhos);
            EXPECT_EQ(impressoes.back().kind, QStringLiteral("nfe"));
            EXPECT_EQ(impressoes.back().chave, chave);
            EXPECT_EQ(impressoes.back().modo, QStringLiteral("PDF"));
            EXPECT_EQ(entregue("impressora", 0), QString());
        };

        servidorPdv->setAutomaticNumbering(QStringLiteral("nfe"), QStringLiteral("1"));
        servidorPdv->clearRequests();
        frame::TRetornoManager r = edoc::enviarNFePDVManager(w, w.RichProgresso_, normal, 3102);
        const QString recusa = QStringLiteral("Atenção! Operação não permitida!\r    O ducumento NF-e está com numeração\r"
                                              "      automática ativa no ManagerEdoc.");
        EXPECT_EQ(r.descricaoRetorno, recusa);
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfe"), QStringLiteral("envia")), 0);
        EXPECT_EQ(cupom(3102, "situacao"), "D");
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("Operação não permitida")).second,
                  ui::colorFromName(QStringLiteral("clRed")));
        EXPECT_TRUE(servidorPdv->impressoes().empty());
        EXPECT_EQ(entregue("abridor", 0), QString());

        servidorPdv->setAutomaticNumbering(QStringLiteral("nfe"), QStringLiteral("0"));
        servidorPdv->clearRequests();
        r = edoc::enviarNFePDVManager(w, w.RichProgresso_, normal, 3102);
        EXPECT_EQ(r.situacao, QStringLiteral("A"));
        EXPECT_EQ(cupom(3102, "situacao"), "A");
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("   Autorizado o uso da NFe")).second,
                  ui::colorFromName(QStringLiteral("clGreen")));
        EXPECT_EQ(servidorPdv->count(QStringLiteral("nfe"), QStringLiteral("envia")), 1);
        QString campos;
        for (const peers::ManagerRequest& q : servidorPdv->requests())
            if (q.kind == QLatin1String("nfe") && q.operation == QLatin1String("consulta") && q.key == chave)
                campos = q.param(QStringLiteral("Campos"));
        EXPECT_EQ(campos, QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
                                         "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario"));
        EXPECT_TRUE(cupom(3102, "xml_sefaz").startsWith(QLatin1String("<nfeProc")));
        impressoNFe("AUTORIZADA", 1);
        const QString reiniciar = QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'D', numero_protocolo = NULL,"
                                                 " data_autorizacao = NULL, xml_sefaz = NULL, retorno_sefaz = NULL,"
                                                 " txt2 = NULL WHERE id_cupom = 3102");
        exec(reiniciar);

        // registered in contingency: green
        edoc::TFormaEmissao fsda;
        fsda.codigo = 5;
        fsda.descricao = QStringLiteral("FSDA");
        fsda.MotivoContingencia = QStringLiteral("Sem SEFAZ");
        servidorPdv->clearDocuments();
        servidorPdv->setOutcome(QStringLiteral("nfe"), chave, peers::FakeDocumentServer::Outcome::registered());
        w.RichProgresso_->clear();
        r = edoc::enviarNFePDVManager(w, w.RichProgresso_, fsda, 3102);
        EXPECT_EQ(r.situacao, QStringLiteral("REGISTRADA"));
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("   NFe emitida em Contingência FSDA")).second,
                  ui::colorFromName(QStringLiteral("clGreen")))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
        impressoNFe("REGISTRADA", 2);
        exec(reiniciar);
        EXPECT_TRUE(servidorPdv->problems().isEmpty()) << servidorPdv->problems().join(u';').toStdString();
    });
}

// The coupon with an item of CST 900 is the one the flag names.
TEST_F(PdvDocumentos, TheCst900FlagOfACoupon)
{
    EXPECT_TRUE(edoc::existeCST900NFCe(3305));
    EXPECT_FALSE(edoc::existeCST900NFCe(3301));
    EXPECT_EQ(edoc::buscarEmpresaCupom(3305), 1);
}

} // namespace
