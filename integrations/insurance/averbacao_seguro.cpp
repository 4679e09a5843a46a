/*
 * Endorses a CT-e, or its cancellation, with the cargo insurer and turns the answer into a typed
 * result. AverbarCTe drives the flow: it loads the insurer's settings and both XML texts, reserves
 * a send record, calls the service, interprets the answer and closes the record with the outcome.
 * The record must be reserved before the call, so that a send whose answer is lost still leaves a
 * trace. The install function at the end puts this flow in the slot that other subsystems call.
 */
#include "integrations/insurance/averbacao_seguro.h"
#include "integrations/registry/registro_envio.h"
#include "integrations/insurance/atm_web_svr.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/query.h"
#include "platform/net/service_error.h"
#include "platform/db/sql_text.h"
#include "platform/xml/document.h"
#include <QRegularExpression>

namespace integrations {

// Reads the CT-e together with its insurer's web service settings. The result's retorno becomes 1
// when the insurer uses the web service and 0 when it does not; without a matching row the
// structure goes back as constructed, which lets the caller tell a missing insurer from one
// without the service.
TEnvioAverbacao CarregarDadosAverbacao(double id_cte)
{
    db::Query q;
    // NVL makes a null endorsement status count as 'P'. Without it, comparing null with 'C' would
    // yield unknown and the row would drop out.
    q.setSql(db::sqlLines(uR"sql(
        SELECT C.ARQUIVO_CTE,
               C.XML_CANCELAMENTO,
               SG.UTILIZA_WEB_SERVICE,
               SG.CODIGO_ATM,
               SG.USUARIO_WEB_SERVICE,
               SG.SENHA_WEB_SERVICE
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE
          JOIN TALMO_FIS.SEGURADORA SG ON SG.ID_SEGURADORA = S.ID_SEGURADORA
         WHERE C.ID_CTE = :ID_CTE
           AND C.TIPO_CTE = 0
           AND S.RESPONSAVEL_SEGURO = 4
           AND NVL(S.SITUACAO_AVERBACAO, 'P') <> 'C'
        )sql"));
    q.paramByName(QStringLiteral("ID_CTE")).setAsFloat(id_cte);
    q.open();
    TEnvioAverbacao envio;
    // No row means that the CT-e does not exist, has no insurer, or failed one of the filters on
    // type, insurance responsibility or status.
    if (q.isEmpty())
        return envio;
    envio.utilizaWebService = !q.fieldByName(QStringLiteral("UTILIZA_WEB_SERVICE")).isNull()
                              && q.fieldByName(QStringLiteral("UTILIZA_WEB_SERVICE")).asFloat() == 1;
    envio.codAtm = q.fieldByName(QStringLiteral("CODIGO_ATM")).asString();
    envio.usuario = q.fieldByName(QStringLiteral("USUARIO_WEB_SERVICE")).asString();
    envio.senha = q.fieldByName(QStringLiteral("SENHA_WEB_SERVICE")).asString();
    envio.xmlCte = q.fieldByName(QStringLiteral("ARQUIVO_CTE")).asString();
    envio.xmlCteCancel = q.fieldByName(QStringLiteral("XML_CANCELAMENTO")).asString();
    envio.retorno = envio.utilizaWebService ? 1 : 0;
    return envio;
}

// Classifies the answer by searching its text for a tag, then reads the fields from the parsed
// XML. It raises FalhaIntegracao when the expected element is not under the root.
edoc::TXMLAverbacao InterpretarRetornoAverbacao(const QString& answer)
{
    using edoc::TTipoRetorno;
    edoc::TXMLAverbacao r;
    // Upper-casing makes the tag search ignore case. AVERBADO is tested before TESTE, and a text
    // with neither, even an empty one, is treated as an error answer.
    const QString maiusculas = answer.toUpper();
    r.tipoRetorno = maiusculas.contains(QLatin1String("<AVERBADO>")) ? TTipoRetorno::trAverbado
                    : maiusculas.contains(QLatin1String("<TESTE>"))  ? TTipoRetorno::trTeste
                                                                     : TTipoRetorno::trErroAverbacao;
    r.XML = answer;

    // The text is already decoded: a declaration naming another encoding must not make the parser read
    // its UTF-8 bytes as that encoding.
    QString texto = answer;
    texto.remove(QRegularExpression(QStringLiteral("^\\s*<\\?xml[^>]*\\?>")));
    const xml::Document documento = xml::Document::parse(texto.toUtf8(), QStringLiteral("resposta da averbação"));
    const QString nome = r.tipoRetorno == TTipoRetorno::trAverbado ? QStringLiteral("AVERBADO")
                         : r.tipoRetorno == TTipoRetorno::trTeste  ? QStringLiteral("TESTE")
                                                                   : QStringLiteral("ERRO");
    const xml::Node elemento = documento.root().child(nome);
    if (!elemento)
        throw FalhaIntegracao(QStringLiteral("A resposta da averbação do seguro não tem o elemento %1 sob %2.")
                                  .arg(nome, documento.root().name()));
    // Walks down from the chosen element one child at a time. A missing step gives an empty
    // string, so an absent field looks the same as an empty one.
    const auto caminho = [&elemento](std::initializer_list<const char*> nomes) {
        xml::Node n = elemento;
        for (const char* parte : nomes) {
            n = n.child(QString::fromLatin1(parte));
            if (!n)
                return QString();
        }
        return n.text();
    };
    r.NumDoc = caminho({"NUMDOC"});
    r.SerieDoc = caminho({"SERIEDOC"});
    r.FilialDoc = caminho({"FILIALDOC"});
    r.CNPJEmissor = caminho({"CNPJEMISSOR"});
    if (r.tipoRetorno != TTipoRetorno::trErroAverbacao) {
        r.DataAverbacao = caminho({"PROTOCOLO", "DATA"});
        r.HoraAverbacao = caminho({"PROTOCOLO", "HORA"});
        r.ProtocoloAverbacao = caminho({"PROTOCOLO", "PROTOCOLONUMERO"});
        return r;
    }
    // Just the error branch gets here, where the details sit one level deeper, under ERRODETALHE.
    r.CodigoErro = caminho({"ERRODETALHE", "CODIGO"});
    r.ValorEnviado = caminho({"ERRODETALHE", "VALORENVIADO"});
    r.ValorEsperado = caminho({"ERRODETALHE", "VALORESPERADO"});
    r.Limite = caminho({"ERRODETALHE", "LIMITE"});
    r.DescCompletaErro = caminho({"ERRODETALHE", "DESCCOMPLETA"});
    // Code "001" carries the protocol of an endorsement already held, so the result is turned into
    // a success. CodigoErro keeps "001", and AverbarCTe relies on that to tell this case from a
    // fresh endorsement.
    if (r.CodigoErro == QLatin1String("001")) {
        r.DataAverbacao = caminho({"ERRODETALHE", "PROTOCOLO", "DATA"});
        r.HoraAverbacao = caminho({"ERRODETALHE", "PROTOCOLO", "HORA"});
        r.ProtocoloAverbacao = caminho({"ERRODETALHE", "PROTOCOLO", "PROTOCOLONUMERO"});
        r.tipoRetorno = TTipoRetorno::trAverbado;
    }
    return r;
}

// A kind of 1 sends the cancellation XML; any other value sends the CT-e itself. Failures of the
// service or of the reading reach the caller as exceptions.
edoc::TXMLAverbacao AverbarCTe(int kind, double id_cte, std::shared_ptr<net::HttpTransport> transporte)
{
    const TEnvioAverbacao envio = CarregarDadosAverbacao(id_cte);
    // A loaded row sets retorno to 0 or 1, so -1 here can come only from a load that found no row.
    // Nothing is recorded or sent on this path.
    if (!envio.utilizaWebService) {
        edoc::TXMLAverbacao r;
        r.tipoRetorno = envio.retorno == -1 ? edoc::TTipoRetorno::trNaoPossuiSeguradora
                                            : edoc::TTipoRetorno::trNaoUtilizaWebService;
        return r;
    }
    const std::unique_ptr<ATMWebSvrPortType> servico = GetATMWebSvrPortType(std::move(transporte));
    // Recorded before it goes. One sent before whose answer was lost goes again: the service answers a
    // document it holds with "001" and the earlier protocol, so this send is the question.
    RegistroEnvio registro(QStringLiteral("averbaCTe20"),
                           QStringLiteral("%1/%2").arg(qint64(id_cte)).arg(kind == 1 ? QStringLiteral("cancelamento")
                                                                                     : QStringLiteral("averbacao")));
    // For CT-e 1234 the record's key is "1234/averbacao" or "1234/cancelamento", which keeps the
    // two sends apart. The cast to qint64 avoids a large id being written in exponent form.
    registro.reservar();
    QString resposta;
    try {
        resposta =
            servico->averbaCTe20(envio.usuario, envio.senha, envio.codAtm, kind == 1 ? envio.xmlCteCancel : envio.xmlCte);
    } catch (const net::ServiceError& e) {
        // Nothing reached the service: a later send is a new one.
        if (e.kind() == net::ServiceError::Kind::ConnectFailed || e.kind() == net::ServiceError::Kind::Untrusted
            || e.kind() == net::ServiceError::Kind::Configuration)
            registro.responder(SituacaoEnvio::Recusado, {}, e.message());
        // Any other kind of failure leaves the record reserved, since the document may have
        // reached the service.
        throw;
    }
    // An answer that cannot be read leaves the record as sent.
    const edoc::TXMLAverbacao r = InterpretarRetornoAverbacao(resposta);
    // The order of the tests matters: a "001" answer is no longer an error type by now, so it
    // falls to the second test and is recorded as reconciled. A test answer counts as answered.
    const SituacaoEnvio situacao = r.tipoRetorno == edoc::TTipoRetorno::trErroAverbacao ? SituacaoEnvio::Recusado
                                   : r.CodigoErro == QLatin1String("001")               ? SituacaoEnvio::Conciliado
                                                                                         : SituacaoEnvio::Respondido;
    registro.responder(situacao, r.ProtocoloAverbacao, r.CodigoErro);
    return r;
}

// Must run before the slot is used. The caller's retorno is assigned only when AverbarCTe returns;
// if it raises, the earlier contents stay.
void instalarAverbacaoSeguro()
{
    edoc::averbacaoCTe() = [](bool cancelamento, edoc::TXMLAverbacao& retorno, double id_cte) {
        retorno = AverbarCTe(cancelamento ? 1 : 0, id_cte);
    };
}

} // namespace integrations
