// The NFe send both managers share: the selection's checks, the chain of the send command around the batch, the
// outcome writer, the note's emission form and numbering, the remittance on account and order check and the
// invoicing hooks' places.
#include "edoc/control/nfe_setters.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/group_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <stdexcept>

namespace edoc {

namespace {

using frame::preto;
using frame::vermelho;

// How many notes of list 1 are not in the situation a command takes.
int notasForaDaSituacao(const QString& situacao)
{
    db::Query q(QStringLiteral("Q_NFeForaSituacao"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM TALMO_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL IN "
                            "(SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1) "
                            "AND COALESCE(NULLIF(TRIM(N.SITUACAO), ''), 'D') <> :SITUACAO"));
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    q.open();
    return int(q.field(0).asInteger());
}

void avisoOk(const QString& texto) { ui::messageDlg(texto, ui::mtWarning, ui::mbOK); }

} // namespace

bool TF_eDoc_Base::validarOperacaoNFe(const QString& operacao)
{
    bool resultado = true;
    db::Query& selecao = *Q_NFeSelecionada_;
    const bool envio = operacao == QLatin1String("E");
    if (!selecao.active() || selecao.isEmpty()) {
        avisoOk(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        resultado = false;
    }
    if (envio && selecao.active() && selecao.recordCount() > 50) {
        avisoOk(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"));
        return false;
    }
    if (notasForaDaSituacao(envio ? QStringLiteral("D") : QStringLiteral("P")) > 0) {
        avisoOk(envio ? QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\r"
                                       "Utilize o botão resolver caso tenha NFe em Processamento.")
                      : QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\r"
                                       "Utilize o botão enviar caso tenha NFe em Digitação."));
        resultado = false;
    }
    if (envio) {
        const TFormaEmissao forma = obterFormaEmissaoNFe();
        if (forma.codigo != 1 && obterMotivoContingencia().trimmed().isEmpty()) {
            avisoOk(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
            resultado = false;
        }
    }
    return resultado;
}

void TF_eDoc_Base::orquestrarEnvioNFe(db::Query& selecao)
{
    if (!validarOperacaoNFe(QStringLiteral("E")))
        return;
    const bool romaneio = TabSheetRomaneio_->tabVisible();
    try {
        RichProgresso_->clear();
        if (romaneio) {
            verificarPreAutorizacaoSupplierPay(selecao);
            verificarPreAutorizacaoCartao(selecao);
        }
        enviarLoteNFe(selecao);
        if (romaneio) {
            faturarSupplierPay(selecao);
            solicitarBoletoSupplierPay(selecao);
            capturarCartao(selecao);
        }
        exibirLog(QString(), preto());
        gerarBoletosFaturamento(selecao);
        try {
            gerarValePallet(selecao);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
            // the voucher never stops the send
        }
        remarcarSelecaoNFe();
        if (utilizaSistemaMonitoramento)
            enviarXMLViagemMonitoramento();
        if (utilizaIntegracaoSafeTrace)
            enviarXMLSafeTrace();
        enviarMonitoramentoViagemNFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoNFe();
        exibirLog(QString(), vermelho());
        exibirLog(frame::mensagemDe(e), vermelho());
    }
}

frame::TRetornoManager TF_eDoc_Base::enviarLoteNFe(db::Query&) { operacaoIndisponivel(btnEnvia, QStringLiteral("NFe")); }

frame::TRetornoManager TF_eDoc_Base::enviarNFeUnica(const QString&, const QString&)
{
    operacaoIndisponivel(btnEnvia, QStringLiteral("NFe"));
}

void TF_eDoc_Base::aplicarRetornoNFe(const frame::TRetornoManager& r, bool reenvio)
{
    const int id = int(r.id_documento);
    if (r.situacao == QLatin1String("A")) {
        setarSituacaoNFeAutorizada(r.protocolo, r.dataAutorizacao, r.situacao, id);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        setarSituacaoNFeCancelada(r.protocoloCancelamento, r.dataCancelamento, r.xmlDestinatario, id);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        validarRegraTransportadora(id);
        if (r.EPEC && reenvio)
            enviarNFeUnica(QString::number(id), r.chaveAcesso);
    } else if (r.situacao == QLatin1String("D")) {
        setarSituacaoNFeDigitacao(id);
        setarFormaEmissaoNFe(id, 1, obterMotivoContingencia());
    }
}

void TF_eDoc_Base::aplicarFormaEmissaoAtualNFe(TNFe& nfe)
{
    const TFormaEmissao forma = obterFormaEmissaoNFe();
    nfe.descricaoFormaEmissao = forma.descricao;
    setarFormaEmissaoNFe(nfe.id_nota, forma.codigo, obterMotivoContingencia());
}

void TF_eDoc_Base::atualizarNumeracaoNFe(db::Query& selecao)
{
    const QVariant id = selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
    db::Query q(QStringLiteral("Q_NumeracaoNFe"));
    q.setSql(QStringLiteral("SELECT NUMERO_DOCUMENTO, SERIE, CHAVE_ACESSO FROM TALMO_NFE.NOTA_FISCAL "
                            "WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id.toLongLong());
    q.open();
    if (q.isEmpty())
        return;
    const auto copiar = [&q](db::Query& destino) {
        destino.edit();
        for (const char* coluna : {"NUMERO_DOCUMENTO", "SERIE", "CHAVE_ACESSO"})
            if (db::Field* f = destino.findField(QLatin1String(coluna)))
                f->setValue(q.fieldByName(QLatin1String(coluna)).value());
        destino.post();
    };
    if (db::Query* lista = consultaAtiva(); lista && lista != &selecao && lista->active()) {
        const QVariant atual = lista->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
        if (lista->locate(QStringLiteral("ID_NOTA_FISCAL"), id)) {
            copiar(*lista);
            lista->locate(QStringLiteral("ID_NOTA_FISCAL"), atual);
        }
    }
    copiar(selecao);
    ui::Application::instance().processMessages();
}

bool TF_eDoc_Base::remessaContaOrdemPendente(int sequencial_romaneio)
{
    try {
        db::Query q(QStringLiteral("Q_RemessaContaOrdem"));
        q.setSql(QStringLiteral(
            "SELECT COUNT(*) FROM TALMO_VEN.PEDIDO P "
            "JOIN TALMO_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA "
            "JOIN TALMO_VEN.NOTA_VENDA_ADQUIRENTE A ON A.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
            "JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO "
            "WHERE (P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO "
            "       OR P.SEQUENCIAL_PEDIDO IN (SELECT S.SEQUENCIAL_PEDIDO FROM TALMO_MAT.NOTA_SAIDA S "
            "                                   WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)) "
            "AND COALESCE(P.SITUACAO, ' ') NOT IN ('C', 'R') "
            "AND COALESCE(C.EXIGIR_CHAVE_ADIQUIRENTE_ROMAN, 0) = 1 "
            "AND (NULLIF(TRIM(A.CHAVE_ACESSO_NOTA_VENDA), '') IS NULL OR R.DATA_FECHAMENTO_REMESSA IS NULL)"));
        q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(sequencial_romaneio);
        q.open();
        return q.field(0).asInteger() > 0;
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(frame::TraduzMensagemPkg(frame::mensagemDe(e)), vermelho());
        return false;
    }
}

void TF_eDoc_Base::verificarPreAutorizacaoSupplierPay(db::Query&) {}
void TF_eDoc_Base::verificarPreAutorizacaoCartao(db::Query&) {}
void TF_eDoc_Base::faturarSupplierPay(db::Query&) {}
void TF_eDoc_Base::solicitarBoletoSupplierPay(db::Query&) {}
void TF_eDoc_Base::capturarCartao(db::Query&) {}
void TF_eDoc_Base::gerarValePallet(db::Query&) {}

void TF_eDoc_Base::enviarMonitoramentoViagemNFe()
{
    const QVariant empresa = codigoEmpresaAtiva();
    if (empresa.isNull())
        return;
    db::Query q(QStringLiteral("Q_ValidaMonitoramentoInegracao"));
    q.setSql(QStringLiteral("SELECT COALESCE(UTILIZA_MONITORAMENTO_VIAGEM, 0) UTILIZA_MONITORAMENTO_VIAGEM, "
                            "LAYOUT_INTEGRACAO FROM TALMO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa.toLongLong());
    q.open();
    if (!q.isEmpty() && q.fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1
        && q.fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString() == QLatin1String("T"))
        enviarIntegracaoViagem();
}

} // namespace edoc
