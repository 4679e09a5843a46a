// The window's own reports (both managers): where they print, their logo, and the fuel orders of the
// transport-document dialog.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/document_output.h"
#include "platform/sys/desktop.h"
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QDir>
#include <stdexcept>

namespace edoc {

namespace {

// The report when it has pages; whether it had.
bool saidaComDados(TF_eDoc_Base& janela, const report::Document& d, bool p_imprimir)
{
    if (!d.isEmpty())
        janela.saidaRelatorio(d, p_imprimir);
    return !d.isEmpty();
}

} // namespace

QImage TF_eDoc_Base::logotipoRelatorio(const QString& relatorio)
{
    const auto achado = FLogotiposRelatorio.find(relatorio);
    if (achado != FLogotiposRelatorio.end())
        return achado->second;
    // marked filled before it is asked: a logo that fails stays empty for the window's life
    QImage& imagem = FLogotiposRelatorio[relatorio];
    if (const std::unique_ptr<QImage> logo = frame::LogotipoEmpresa())
        imagem = *logo;
    return imagem;
}

void TF_eDoc_Base::saidaRelatorio(const report::Document& documento, bool p_imprimir)
{
    if (!p_imprimir) {
        frame::TF_Preview viewer(this);
        viewer.Execute(documento);
        return;
    }
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/relatorio-XXXXXX.pdf"));
    if (!pdf.open())
        throw std::runtime_error("Não foi possível criar o arquivo de impressão do relatório.");
    pdf.write(report::DocumentOutput::pdfBytes(documento));
    pdf.flush();
    const sys::ProcessResult r = sys::Desktop::printFile(pdf.fileName(), impressoraDocumentosFiscais());
    if (!r.succeeded())
        throw std::runtime_error(QStringLiteral("%1 não impresso: %2").arg(documento.title, r.describe()).toStdString());
}

void TF_eDoc_Base::imprimirAbastecimentoViagem(bool p_imprimir)
{
    frame::LimpaClausulaIn(5);
    try {
        db::Query& selecao = *selecionarCTe();
        for (selecao.first(); !selecao.eof(); selecao.next())
            frame::InsereClausulaIn(5, QVariant(selecao.fieldByName(QStringLiteral("ID_CTE")).asInteger()));
    } catch (const std::exception&) {
        // as the selection left it: the orders of what reached the list
    }
    const report::Document ordens = relatorioAbastecimento(logotipoRelatorio(QStringLiteral("ppRViagemAbastecimento")));
    if (ordens.isEmpty()) {
        frame::aviso(QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
        return;
    }
    if (!p_imprimir)
        habilitarBotoes(false, false);
    const auto religa = qScopeGuard([this, p_imprimir] {
        if (!p_imprimir)
            habilitarBotoes(true, true);
    });
    saidaRelatorio(ordens, p_imprimir);
}

bool TF_eDoc_Base::imprimeDanfeConferencia(const MarcaConferencia& marca, bool p_imprimir)
{
    return saidaComDados(*this, relatorioDanfeConferencia(marca, logotipoRelatorio(QStringLiteral("Relatorio"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeNFSeConferencia(bool p_imprimir)
{
    return saidaComDados(*this, relatorioNFSeConferencia(logotipoRelatorio(QStringLiteral("RelatorioNFSe"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeDacteConferencia(bool manual, bool p_imprimir)
{
    FContadorDacte = 0;
    // both layouts' page headers fill the conference's header image
    return saidaComDados(*this, relatorioDacteConferencia(manual, logotipoRelatorio(QStringLiteral("DacteConferencia")), FContadorDacte), p_imprimir);
}

bool TF_eDoc_Base::imprimeCanhotosPendentes(bool p_imprimir)
{
    return saidaComDados(*this, relatorioCanhotosPendentes(logotipoRelatorio(QStringLiteral("ppRelatorio"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeVoucher(double id_nota_fiscal, bool p_imprimir)
{
    return saidaComDados(*this, relatorioVoucher(id_nota_fiscal, logotipoRelatorio(QStringLiteral("ppVoucher"))), p_imprimir);
}

bool TF_eDoc_Base::imprimeValePallet(double id_nota_fiscal, bool p_imprimir)
{
    return saidaComDados(*this, relatorioValePallet(id_nota_fiscal, logotipoRelatorio(QStringLiteral("ValePallet"))), p_imprimir);
}

} // namespace edoc
