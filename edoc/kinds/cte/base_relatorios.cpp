// The CTe's own reports of both managers: the fuel orders of the ticked trip CTe and the DACTE conference copy.
#include "edoc/control/saida_relatorio.h"
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {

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

bool TF_eDoc_Base::imprimeDacteConferencia(bool manual, bool p_imprimir)
{
    FContadorDacte = 0;
    // both layouts' page headers fill the conference's header image
    return saidaComDados(*this, relatorioDacteConferencia(manual, logotipoRelatorio(QStringLiteral("DacteConferencia")), FContadorDacte), p_imprimir);
}

} // namespace edoc
