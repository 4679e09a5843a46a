// "&Impressão" (hidden): the slips of the selected invoices (list 9) printed or previewed straight from the
// engine, one call per slip. No PDF, no stored slip, no typed line; only the titles' own numbers are written.
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace finance::slips {

void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick()
{
    db::Query& q = *Q_Impressao_Boleto_Laser;
    iniciarLeituraBoletos();
    auto fecha = qScopeGuard([this] { encerrarLeituraBoletos(); });

    // 1-4. The invoices of list 9 in invoice order, at the server's date, with the original value.
    abrirSelecaoBoletos(true, u" ORDER BY t.nota_saida "_s, frame::DataHoraServidor(), 0, false);

    // 5-10. Each slip.
    for (; !q.eof(); q.next()) {
        const double titulo = q.fieldByName(u"SEQUENCIAL_TITULO_RECEBER"_s).asFloat();
        // 6, 7. Title data, own number, range warning; an outside component's account ends the print.
        prepararTituloBoleto(titulo);

        // 8-10. The engine title with the laser print's rules, printed or previewed.
        ConteudoBoleto conteudo;
        PreencherTituloBoleto(0, conteudo, true);
        if (Imprimir != 0)
            gbBoleto->Imprimir();
        else
            gbBoleto->Visualizar();
    }
}

} // namespace finance::slips
