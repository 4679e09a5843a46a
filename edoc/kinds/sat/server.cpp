// The server window's CF-e SAT send: the coupon through the SAT sender, its progress into the box and the
// coupon's log.
#include "edoc/api/cfe_sat.h"
#include "edoc/kinds/nfce/nfce_envio.h"
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/server/tf_edoc.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/rich_log.h"
#include <optional>

namespace edoc {

// Runs one coupon through the SAT sender and returns its reply. Failures are not raised to the
// caller: they are logged in red and put into descricaoRetorno. Only ui::Abort passes through, and
// then the closing log lines are not written either.
frame::TRetornoManager TF_eDoc::EnviarCFeSAT(double id_Cupom, ui::RichLog* mmFita,
                                             const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    const QString tracos(40, u'-');
    // colours only with a box; the lines always
    const auto log = [&](const QString& texto, const char* cor = "clBlack", bool negrito = false) {
        registrarLogNFCe(*this, texto, mmFita, id_Cupom, ui::colorFromName(QString::fromLatin1(cor)), negrito);
    };
    frame::TRetornoManager resposta;
    // The optional lets the sender be built inside the first try, so a failing constructor can be
    // logged, and still live on for the send in the second.
    std::optional<TSAT> sender;
    try {
        sender.emplace(id_Cupom, conexao_.FtipoConexao());
    } catch (const ui::Abort&) {
        // Handlers are tried in order, so Abort has to stand before std::exception to leave
        // untouched.
        throw;
    } catch (const std::exception& e) {
        log(QStringLiteral("   ") + QString::fromUtf8(e.what()), "clRed", true);
        resposta.descricaoRetorno = QString::fromUtf8(e.what());
        // Returning here happens before the coupon is marked, so a sender that cannot be built
        // leaves its situation as it was.
        return resposta;
    }
    TNFCe cfe;
    cfe.id_NFCe = id_Cupom;
    cfe.TipoEnvio = TipoEnvio;
    log(QString());
    log(tracos);
    log(QStringLiteral("Início do Envio da CFe ao SAT"));
    log(QStringLiteral(" "));
    try {
        // only from typing: of two stations the one that marks it sends it
        if (!marcarNFCeEmProcessamento(id_Cupom))
            throw std::runtime_error("Atenção! O CFe não foi enviado: ele não está mais em Digitação (outra estação o "
                                     "transmitiu).");
        const int cst900 = existeCST900NFCe(id_Cupom) ? 1 : 0;
        log(QStringLiteral("   Enviando arquivo..."));
        // The reply replaces resposta as a whole; until then it holds only its defaults.
        resposta = sender->enviarCFESat(cst900, cfe, conexao_.Q_Parametros_NFCe_DBE(), mmFita);
        log(QStringLiteral("   Aguardando retorno do SAT..."));
        log(QStringLiteral("   Processando retorno do SAT..."));
        const QString& s = resposta.situacao;
        // "A" is green in every case. With emission code 1 everything else is red; with another
        // code "R" and "C" are green and the rest stays red. So "R" shows red under code 1 and
        // green under code 2.
        if (s == QLatin1String("A"))
            log(QStringLiteral("   Autorizado o uso da CFe"), "clGreen", true);
        else if (FormaEmissaoSelecionada.codigo == 1 || (s != QLatin1String("R") && s != QLatin1String("C")))
            log(QStringLiteral("   ") + resposta.descricaoRetorno, "clRed", true);
        else
            log(QStringLiteral("   ") + resposta.descricaoRetorno, "clGreen", true);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(QStringLiteral("   ") + QString::fromUtf8(e.what()), "clRed", true);
        // Only the description is overwritten, and there is no return, so the closing lines are
        // logged after an error too.
        resposta.descricaoRetorno = QString::fromUtf8(e.what());
    }
    log(QStringLiteral(" "));
    log(QStringLiteral("Término do Envio da CFe ao SAT"));
    log(tracos);
    return resposta;
}

} // namespace edoc
