// The selection check an invoicing undo shares (the shipment's notes and the trip's CTe).
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"

namespace edoc {

void TF_eDoc_Base::verificaSelecaoFaturamento(db::Query& selecao)
{
    const auto campo = [&selecao](const char* nome) {
        db::Field* f = selecao.findField(QLatin1String(nome));
        return f ? f->asString() : QString();
    };
    int linhas = 0;
    bool bloqueia = false;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        ++linhas;
        if (campo("situacao") == QLatin1String("D"))
            continue;
        // An invoice whose order was invoiced may be undone (an empty value or a failed read: not invoiced).
        double pedidoFaturado = 0;
        const QString idNota = campo("ID_NOTA_FISCAL");
        if (!idNota.isEmpty()) {
            try {
                pedidoFaturado = frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.NOTA_SAIDA"),
                                                        QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                                                        QStringLiteral("ID_NOTA_FISCAL"), QString(), idNota)
                                     .toDouble();
            } catch (const std::exception&) {
                pedidoFaturado = 0;
            }
        }
        if (pedidoFaturado > 0 || campo("cte_importado_terceiro") == QLatin1String("1")
            || campo("REENTREGA") == QLatin1String("Sim"))
            continue;
        bloqueia = true;
    }
    const bool mdfe = abaMDFeAtiva(), cte = abaCTeAtiva();
    if (linhas == 0) {
        ui::messageDlg(mdfe  ? QStringLiteral("Selecione um MDFe para processeguir!")
                       : cte ? QStringLiteral("Selecione um CTe para prosseguir!")
                             : QStringLiteral("Selecione uma nota para prosseguir!"),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    if (bloqueia) {
        ui::messageDlg(mdfe  ? QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")
                       : cte ? QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")
                             : QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

} // namespace edoc
