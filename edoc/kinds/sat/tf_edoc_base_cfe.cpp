// The CF-e SAT coupon's resend and cancellation, the same in both windows; the native window sends none.
#include "edoc/api/cfe_sat.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/kinds/nfce/nfce_servicos.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/net/service_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

const QString kTracosCFe(40, u'-');

// A line of the box only (the coupon's row is held: its log is not written meanwhile).
void linhaCaixaCFe(ui::RichLog* mmFita, const QString& texto, const char* cor, bool negrito)
{
    if (mmFita)
        mmFita->addLine(texto, ui::colorFromName(QString::fromLatin1(cor)), negrito);
}

// The cancellation posted once; without an answer the SAT's query decides (cancelled there: its answer),
// otherwise the transport's failure is raised. Never a second cancel request.
frame::TRetornoManager cancelarNoSat(TSAT& sender, const QString& chave, ui::RichLog* mmFita)
{
    try {
        return sender.CancelarCFESAT(chave, QStringLiteral("Cancelamento da CFe."));
    } catch (const net::ServiceError& e) {
        linhaCaixaCFe(mmFita, QStringLiteral("   ") + QString::fromUtf8(e.what()), "clRed", true);
        linhaCaixaCFe(mmFita, QStringLiteral("   Sem a resposta do cancelamento: consultando o CFe no SAT..."),
                      "clBlack", false);
        frame::TRetornoManager consulta;
        try {
            consulta = sender.ConsultarCFeSAT();
        } catch (const std::exception&) {
            throw e;
        }
        if (consulta.situacao != QLatin1String("C"))
            throw e;
        return consulta;
    }
}

QString situacaoCupomPDV(double idCupom)
{
    conexaoPDV();
    db::Query q(QStringLiteral("Q_NFCe"), kConexaoPDV);
    q.setSql(QStringLiteral("SELECT SITUACAO FROM TALMO_PDV.CUPOM WHERE ID_CUPOM = :ID_CUPOM"));
    q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SITUACAO")).asString();
}

} // namespace

frame::TRetornoManager TF_eDoc_Base::EnviarCFeSAT(double, ui::RichLog*, const TFormaEmissao&, TTipoEnvioNFCe)
{
    return {};
}

bool TF_eDoc_Base::ReenviarCFe(double idCupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                               const QString&, TTipoEnvioNFCe)
{
    const QString situacao = situacaoCupomPDV(idCupom);
    frame::TRetornoManager sat;
    bool encontrado = true;
    try {
        TSAT sender(idCupom, conexao_.FtipoConexao());
        sat = sender.ConsultarCFeSAT();
    } catch (const TRegistroNaoEncontrado&) {
        encontrado = false;
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
    if (sat.situacao == QLatin1String("A") || sat.situacao == QLatin1String("C")) {
        RegistrarLogNFCe(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
        RegistrarLogNFCe(sat.descricaoRetorno, mmFita, idCupom);
        return true;
    }
    if (encontrado) {
        // the SAT holds the coupon in another state: sending it again would make a second one
        RegistrarLogNFCe(QStringLiteral("O CFe consta no SAT em outra situação; não será enviado novamente."), mmFita, idCupom);
        return false;
    }
    if (situacao == QLatin1String("P"))
        setarSituacaoNFCeDigitacao(idCupom);
    return EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TeCFE).situacao == QLatin1String("A");
}

void TF_eDoc_Base::CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                               ui::RichLog* mmFita, const QString& UserName, TTipoEnvioNFCe)
{
    TSAT sender(id_Cupom, conexao_.FtipoConexao());
    const auto log = [&](const QString& texto, const char* cor = "clBlack", bool negrito = false) {
        registrarLogNFCe(*this, texto, mmFita, id_Cupom, ui::colorFromName(QString::fromLatin1(cor)), negrito);
    };
    log(kTracosCFe);
    log(QStringLiteral("Cancelando CFe..."));
    const QString data = fDataServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));

    // The row locked and read again: a second station waits here, then finds the coupon no longer "A". The
    // "C" and the SAT's answer in one transaction on "Data_Base", where the sender writes meanwhile.
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    std::optional<db::NestedTransaction> bloco(std::in_place, base.connection(), "cancelamento_cfe");
    if (travarSituacaoCupom(id_Cupom) != QLatin1String("A")) {
        bloco->rollback();
        ui::messageDlg(QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"),
                       ui::mtWarning, ui::mbOK);
        log(kTracosCFe);
        return;
    }
    try {
        if (existeFechamentoCaixa(id_Cupom))
            throw std::runtime_error("Fechamento de caixa já realizado.");
        sender.gravarEm(QStringLiteral("Data_Base"));
        // An earlier call whose answer was lost (or whose station stopped) may have cancelled it at the SAT:
        // asked first, so a cancellation is never posted twice.
        frame::TRetornoManager antes;
        try {
            antes = sender.ConsultarCFeSAT();
        } catch (const TRegistroNaoEncontrado&) {
        }
        setarCupomCancelado(data, Justificativa, UserName, id_Cupom);
        frame::TRetornoManager r;
        if (antes.situacao == QLatin1String("C")) {
            linhaCaixaCFe(mmFita, QStringLiteral("   O CFe já consta cancelado no SAT."), "clBlack", false);
            r = antes;
        } else {
            r = cancelarNoSat(sender, chave_Acesso, mmFita);
        }
        if (r.situacao != QLatin1String("C")) {
            linhaCaixaCFe(mmFita, QStringLiteral("   ") + r.descricaoRetorno, "clRed", true);
            bloco->rollback();
        } else {
            bloco->commit();
            bloco.reset();
            log(QStringLiteral("   Evento Registrado e Vinculado a CFe!"), "clGreen", true);
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        if (bloco)
            bloco->rollback();
        bloco.reset();
        ui::messageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + mensagem, ui::mtError, ui::mbOK);
        log(QStringLiteral("   ") + mensagem, "clRed", true);
        ui::abort();
    }
    bloco.reset();
    log(kTracosCFe);
}

} // namespace edoc
