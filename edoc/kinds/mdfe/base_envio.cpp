// The manifest's send and resolve frames both managers walk; the road's steps are EnvioMDFe's virtual members.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/mdfe/mdfe_envio.h"
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/rich_log.h"
#include <functional>
#include <stdexcept>

namespace edoc {

using frame::mensagemDe;
using frame::preto;
using frame::vermelho;

// The operation's result says whether the grid's selection is to be marked again: true after work
// done, false when a check refused it. An error also marks it again, then goes to the log and
// stops here; an abort passes through untouched.
void EnvioMDFe::comArmadilha(const std::function<bool()>& operacao)
{
    try {
        if (operacao())
            j.remarcarSelecaoMDFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        j.remarcarSelecaoMDFe();
        j.exibirLog(mensagemDe(e), vermelho());
    }
}

void EnvioMDFe::enviarMDFe(db::Query& selecao)
{
    // Runs outside the trap, so an exception raised here goes to the caller and is not logged by
    // comArmadilha.
    if (!verificarNotasRomaneioMDFe(selecao))
        return;
    comArmadilha([&] {
        if (!validarOperacaoMDFe(j, QStringLiteral("E")))
            return false;
        // The batch follows the grid's order, and the form and keys are checked over the whole
        // list before the first manifest goes.
        const QList<MDFeSelecionado> mdfes = mdfesNaOrdemDaGrade(j, selecao);
        if (!verificarFormaChavesMDFe(mdfes, j.obterFormaEmissaoMDFe()))
            return false;
        if (!mdfes.isEmpty())
            passoStatus();
        // Cleared after the checks, so a refused operation leaves the earlier log on screen.
        j.RichProgresso_->clear();
        enviarLoteMDFe(mdfes);
        j.exibirLog(QString(), preto());
        return true;
    });
}

void EnvioMDFe::resolverMDFe(db::Query& selecao)
{
    j.RichProgresso_->clear();
    if (j.obterFormaEmissaoMDFe().codigo != 1) {
        frame::aviso(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    comArmadilha([&] {
        // Unlike the send, a refusal here returns true, so the selection is marked again.
        if (!validarOperacaoMDFe(j, QStringLiteral("R")))
            return true;
        const QList<MDFeSelecionado> mdfes = mdfesDaSelecao(selecao);
        if (!mdfes.isEmpty())
            passoStatus();
        // resolverMDFeDocumento keeps its own errors in the log, so one manifest that fails does
        // not hold back the next; an abort does end the loop.
        for (const MDFeSelecionado& m : mdfes) {
            resolverMDFeDocumento(m);
            j.exibirLog(QString(), preto());
        }
        return true;
    });
}

frame::TRetornoManager EnvioMDFe::resolverMDFeDocumento(const MDFeSelecionado& m)
{
    frame::TRetornoManager R;
    try {
        j.exibirLog(QStringLiteral("Consultando MDFe ..."), preto());
        R = consultarMDFe(m.chave, m.id_mdfe);
        // An empty situation, null or not, counts as pending, since Qt compares both as equal.
        // "REJEITADA" thus goes through resolverPendente, whose result replaces the query's, while
        // "A" keeps the query's answer and at most gains a description.
        static const QStringList pendentes = {QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                              QStringLiteral("ENVIADA"), QStringLiteral("REJEITADA")};
        if (pendentes.contains(R.situacao)) {
            j.exibirLog(QStringLiteral("Setando parâmetros ..."), preto());
            j.exibirLog(QStringLiteral("Resolvendo MDFe..."), preto());
            R = resolverPendente(m, R);
        } else if (R.descricaoRetorno.isEmpty()) {
            R.descricaoRetorno = QStringLiteral("MDFe Resolvido, faça as correções e transmita novamente");
        }
        j.exibirLog(QStringLiteral("Processando retorno..."), preto());
        aplicarResultadoMDFe(R, m, true);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        j.exibirLog(mensagemDe(e), vermelho());
    }
    // After an error this is whatever had been obtained by then, possibly an empty result; the
    // caller cannot tell from it whether anything was stored.
    return R;
}

bool EnvioMDFe::aplicarResultadoMDFe(frame::TRetornoManager& r, const MDFeSelecionado& m, bool digitacao)
{
    // Compared before anything is written, so that another manifest's answer, or one without a
    // key, cannot be stored in this row.
    if (r.chaveAcesso != m.chave) {
        j.exibirLog(QStringLiteral("MDFe %1: a resposta é da chave %2, não da chave %3 deste MDFe; nada foi gravado.")
                        .arg(m.numero, r.chaveAcesso, m.chave),
                    vermelho());
        return false;
    }
    const QStringList xml = xmlDoRetorno(r, m);
    // antesDeGravar is handed over as a callback for the saving to run. A false result means the
    // row had left processing, and then neither the display nor depoisDeExibir happens.
    if (!gravarRetornoMDFe(r, digitacao, xml, [&] { antesDeGravar(r, digitacao); })) {
        j.exibirLog(QStringLiteral("MDFe %1 não está mais em Processamento (outra estação já gravou o seu retorno); "
                                   "nada foi gravado.")
                        .arg(m.numero),
                    vermelho());
        return false;
    }
    // The number is filled in after the saving, for the display; the caller sees it too, as r is a
    // reference.
    if (r.numero_documento.isEmpty())
        r.numero_documento = m.numero;
    exibirRetornoMDFe(j, r);
    depoisDeExibir(r, m);
    return true;
}

bool EnvioMDFe::tomarMDFeParaEnvio(const MDFeSelecionado& m, TMDFe& mdfe, const TFormaEmissao& forma,
                                   const QString& motivo)
{
    mdfe.id_mdfe = m.id_mdfe;
    mdfe.chave_acesso = m.chave;
    // The change to processing and the emission form share one transaction, so no station sees one
    // without the other. Of two stations sending the same manifest, the second gets false and
    // leaves without a commit.
    db::Transaction tomada(db::Database::byName(QStringLiteral("Data_Base")).connection());
    if (!setarSituacaoMDFeProcessamento(m.id_mdfe, true)) {
        j.exibirLog(QStringLiteral("MDFe %1 não foi enviado: ele não está mais em Digitação (outra estação o enviou).")
                        .arg(m.numero),
                    vermelho());
        return false;
    }
    setarFormaEmissaoMDFe(mdfe, forma, motivo);
    tomada.commit();
    return true;
}

} // namespace edoc
