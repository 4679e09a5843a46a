// The invoicing hooks of the shipments both managers share: the XML trip at the SOAP monitoring provider and its
// cancellation, the trip through the trip-monitoring window, the traceability export and the "Monitoramento"
// button. Their lines go through frame::exibirLogProgresso into the progress log.
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/button.h"
#include "platform/ui/messages.h"
#include <exception>

namespace edoc {

namespace {

using frame::preto;
using frame::verde;
using frame::vermelho;

// The shipments of the notes of list 1 (the transshipment's master when the shipment carries a transshipment),
// with the carrier's flag or the company's trip monitoring, their pending and issued notes and their progress.
const char16_t* const kRomaneiosDaLista = uR"sql(
    SELECT %1,
           CASE WHEN COALESCE(R.TRANSBORDO_CARGA, 0) = 1 THEN R.SEQUENCIAL_ROMANEIO_MESTRE
                ELSE R.SEQUENCIAL_ROMANEIO END SEQUENCIAL_ROMANEIO,
           COALESCE(R.TRANSBORDO_CARGA, 0) POSSUI_ROMANEIO_TRANSBORDO,
           (SELECT COUNT(*) FROM TALMO_MAT.NOTA_SAIDA S
             WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
               AND COALESCE(NULLIF(TRIM(S.SITUACAO), ''), 'G') = 'G') POSSUI_NOTA_PENDENTES,
           (SELECT COUNT(*) FROM TALMO_MAT.NOTA_SAIDA S
             WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND S.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,
           COALESCE(NULLIF(TRIM(R.STATUS_MONITORAMENTO), ''), 'P') STATUS_MONITORAMENTO%2
      FROM TALMO_VEN.ROMANEIO R
      %3
     WHERE %4
    )sql";

// The four texts fill the numbered places in a single pass. flag is the first selected column.
// protocolo goes straight after the last column, so it is either empty or starts with a comma.
// juncao and filtro may use the alias R. For a shipment with transshipment, SEQUENCIAL_ROMANEIO is
// the master's number, while both note counts are still those of the shipment itself.
QString romaneiosSql(const QString& flag, const QString& protocolo, const QString& juncao, const QString& filtro)
{
    return db::sqlLines(kRomaneiosDaLista).join(QLatin1Char('\n')).arg(flag, protocolo, juncao, filtro);
}

QString textoDoErro(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace

void TF_eDoc_Base::logIntegracao(const QString& texto, const QColor& cor)
{
    frame::exibirLogProgresso(RichProgresso_, texto, cor);
}

// Created at the first call and kept. The SQL never changes, but closing and reopening makes each
// call read list 1 as it stands at that moment. Sending and cancelling share this one object, so a
// new call restarts the rows for whoever still holds the reference.
db::Query& TF_eDoc_Base::consultaRomaneiosMonitoramento()
{
    if (!Q_RomaneioEnvioXMLMonitoramento) {
        Q_RomaneioEnvioXMLMonitoramento = add(new db::Query(QStringLiteral("Q_RomaneioEnvioXMLMonitoramento")));
        // The LEFT JOIN keeps shipments without a carrier record; their flag becomes 0 and the
        // callers skip them. EXISTS gives one row per shipment however many of its notes are in
        // the list.
        Q_RomaneioEnvioXMLMonitoramento->setSql(romaneiosSql(
            QStringLiteral("COALESCE(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO"),
            QStringLiteral(",\n           R.PROTOCOLO_ENVIO_MONI"),
            QStringLiteral("LEFT JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = R.ID_TRANSPORTADORA"),
            QStringLiteral("EXISTS (SELECT 1 FROM TALMO_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
                           " AND S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1))")));
    }
    Q_RomaneioEnvioXMLMonitoramento->close();
    Q_RomaneioEnvioXMLMonitoramento->open();
    return *Q_RomaneioEnvioXMLMonitoramento;
}

// Depends on list 1 being filled beforehand. Each shipment is handled on its own: a refusal or an
// exception is logged and the loop moves on to the next.
void TF_eDoc_Base::enviarXMLViagemMonitoramento()
{
    db::Query& q = consultaRomaneiosMonitoramento();
    for (q.first(); !q.eof(); q.next()) {
        // A shipment goes out only when its carrier uses monitoring, none of its notes is still
        // pending and its status is "P". The query turns a blank status into "P", so a shipment
        // never sent qualifies, while one with two issued notes and one pending waits.
        if (q.fieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO")).asInteger() != 1
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES")).asInteger() > 0
            || q.fieldByName(QStringLiteral("STATUS_MONITORAMENTO")).asString() != QLatin1String("P"))
            continue;
        const QString romaneio = q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString();
        try {
            logIntegracao(QStringLiteral(" "), preto());
            logIntegracao(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: ") + romaneio, preto());
            const EnvioViagemRavex envio = EnviarViagemRavex(true, romaneio.toDouble(), codigoEmpresaAtiva().toDouble());
            // A code of zero or less is a refusal, and the message then holds its reason; above
            // zero the same field holds the answer logged in green.
            if (envio.codigo <= 0) {
                logIntegracao(QStringLiteral("Erro: ") + envio.mensagem, vermelho());
            } else {
                logIntegracao(QStringLiteral("Envio do XML Concluído!"), verde());
                logIntegracao(envio.mensagem, verde());
            }
        } catch (const std::exception& e) {
            logIntegracao(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio
                              + QStringLiteral(". Erro: ") + textoDoErro(e),
                          vermelho());
        }
    }
}

// The counterpart of the sending, over the same query and the same list 1, with the status test
// turned round.
void TF_eDoc_Base::cancelarIntegracaoViagem()
{
    db::Query& q = consultaRomaneiosMonitoramento();
    for (q.first(); !q.eof(); q.next()) {
        const QString status = q.fieldByName(QStringLiteral("STATUS_MONITORAMENTO")).asString();
        // Requires status "A" or "M" and a shipment with no pending and no issued note left. With
        // three notes, two cancelled and one still issued, the trip is kept; once the third is
        // cancelled too, it qualifies.
        if (q.fieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO")).asInteger() != 1
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES")).asInteger() > 0
            || (status != QLatin1String("A") && status != QLatin1String("M"))
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_APROVADAS")).asInteger() > 0)
            continue;
        const QString romaneio = q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString();
        try {
            logIntegracao(QString(), preto());
            logIntegracao(QStringLiteral("Iniciando o cancelamento da Integração da Viagem..."), preto());
            // The protocol comes from the extra column that consultaRomaneiosMonitoramento adds to
            // the shared SELECT, so removing it there breaks this call.
            const CancelamentoViagemRavex c =
                CancelarViagemRavex(int(q.fieldByName(QStringLiteral("PROTOCOLO_ENVIO_MONI")).asInteger()), romaneio,
                                    QString(), true, codigoEmpresaAtiva().toDouble());
            if (c.codigo <= 0) {
                logIntegracao(QStringLiteral("Erro: ") + c.mensagem, vermelho());
            } else {
                logIntegracao(QStringLiteral("Integração Viagem Cancelada! ") + c.mensagem, verde());
                logIntegracao(c.mensagem, verde());
            }
        } catch (const std::exception& e) {
            logIntegracao(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio
                              + QStringLiteral(". Erro: ") + textoDoErro(e),
                          vermelho());
        }
    }
}

void TF_eDoc_Base::BtnMonitoramentoClick()
{
    // Tested here as well, so calling the handler directly while the button is disabled does
    // nothing.
    if (!BtnMonitoramento->enabled())
        return;
    if (ui::messageDlg(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"), ui::mtConfirmation,
                       ui::mbYesNo)
        != ui::mrYes)
        return;
    // On the notes' tabs the shipments are those of the tab's selection, taken now (not a list an earlier action
    // left behind).
    if (abaDeNotas()) {
        db::Query* selecao = selecionarNFe();
        // A missing, closed or empty selection ends the action before anything is sent. On the
        // other tabs this block is skipped and the sending works with list 1 as it is.
        if (!selecao || !selecao->active() || selecao->isEmpty()) {
            ui::messageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir!"), ui::mtWarning, ui::mbOK);
            return;
        }
    }
    enviarXMLViagemMonitoramento();
}

// Sends trips through the monitoring window, driven from code. Unlike the XML sending it reads
// list 14, which holds shipment numbers and not note ids, and the switch is the company's
// parameter, not the carrier's.
void TF_eDoc_Base::enviarIntegracaoViagem()
{
    if (!Q_RomaneioEnvioMonitoramentoViagem) {
        Q_RomaneioEnvioMonitoramentoViagem = add(new db::Query(QStringLiteral("Q_RomaneioEnvioMonitoramentoViagem")));
        // The inner JOIN and the filter leave only companies with trip monitoring on and layout
        // "T" or "A"; for the others the query is empty and not even the opening line is logged.
        Q_RomaneioEnvioMonitoramentoViagem->setSql(romaneiosSql(
            QStringLiteral("COALESCE(P.UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM"), QString(),
            QStringLiteral("JOIN TALMO_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA"),
            QStringLiteral("R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 14)"
                           " AND P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO IN ('T', 'A')")));
    }
    db::Query& q = *Q_RomaneioEnvioMonitoramentoViagem;
    q.close();
    q.open();
    if (!q.isEmpty())
        logIntegracao(QStringLiteral("Iniciando Integração"), preto());
    for (q.first(); !q.eof(); q.next()) {
        // Pending: "P" or the provider's step 0; any other text is not pending (the pass goes on).
        const QString status = q.fieldByName(QStringLiteral("STATUS_MONITORAMENTO")).asString().trimmed();
        // toInt returns 0 for a text that is not a number, so the value alone cannot tell "A" from
        // "0". With the flag, "0" counts as pending, while "A" gives 0 with the flag false and is
        // skipped.
        bool numero = false;
        const int passo = status.toInt(&numero);
        if (q.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() != 1
            || q.fieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES")).asInteger() > 0
            || !(status == QLatin1String("P") || (numero && passo == 0)))
            continue;
        const QString romaneio = q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString();
        try {
            logIntegracao(QStringLiteral(" "), preto());
            IMonitoramentoViagens* janela = criarMonitoramentoViagens(this);
            // Company and shipment are set before FormShow and the click, and the outcome is read
            // only after it, so this order has to stay. vViagemFaturada decides between success
            // and error; the memo's text is logged either way.
            janela->vCodigoEmpresa = codigoEmpresaAtiva().toInt();
            janela->vSequencialRomaneio = romaneio.toDouble();
            janela->FormShow();
            janela->btn_EnviaClick();
            const QString retorno = janela->memoRetorno();
            if (janela->vViagemFaturada) {
                logIntegracao(QStringLiteral("Envio da Integração Concluída!"), verde());
                logIntegracao(retorno, verde());
            } else {
                logIntegracao(QStringLiteral("Erro: ") + retorno, vermelho());
            }
        } catch (const std::exception& e) {
            logIntegracao(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: ") + romaneio
                              + QStringLiteral(". Erro: ") + textoDoErro(e),
                          vermelho());
        }
    }
}

void TF_eDoc_Base::enviarXMLSafeTrace()
{
    db::Query q(QStringLiteral("Q_RomaneioXMLSafeTrace"));
    // DISTINCT is needed because the rows are notes: three issued notes of one shipment would
    // otherwise send it three times. One issued note in list 1 whose customer has the flag is
    // enough to include the shipment.
    q.setSql(db::sqlLines(uR"sql(
        SELECT DISTINCT S.SEQUENCIAL_ROMANEIO
          FROM TALMO_MAT.NOTA_SAIDA S
          JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = S.ID_ENTIDADE
         WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
           AND S.SITUACAO = 'I'
           AND COALESCE(C.ATIVO_SAFE_TRACE, 0) = 1
        )sql"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString romaneio = q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString();
        try {
            logIntegracao(QStringLiteral(" "), preto());
            logIntegracao(QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") + romaneio, preto());
            QString xml;
            // Success here means that the call returned without throwing; the text it receives in
            // xml is not used afterwards.
            EnviarSafeTrace(xml, true, romaneio.toDouble(), codigoEmpresaAtiva().toDouble());
            logIntegracao(QStringLiteral("Envio do XML Concluído!"), verde());
        } catch (const std::exception& e) {
            // A failed shipment says so (the next one follows).
            logIntegracao(QStringLiteral("Falha ao enviar o XML da Safe Trace do Romaneio: ") + romaneio
                              + QStringLiteral(". Erro: ") + textoDoErro(e),
                          vermelho());
        }
    }
}

} // namespace edoc
