/*
 * Holds the register's creation point and shows one title read-only on a register made for that
 * call: its list is opened on the title's company and key, and visualiza() then runs on the row
 * found.
 */
#include "finance/api/titulo_receber_novo_window.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"

namespace finance {

frame::CreationPoint<TituloReceberNovoWindow*, ui::Form*>& tituloReceberNovoCreation()
{
    static frame::CreationPoint<TituloReceberNovoWindow*, ui::Form*> point(QStringLiteral("TF_Titulo_Receber_Novo"));
    return point;
}

void VisualizaTituloReceber(ui::Form* owner, qint64 empresa, qint64 chave)
{
    TituloReceberNovoWindow* registro = tituloReceberNovoCreation().create(owner);
    ui::FormPtr<ui::Form> libera(&registro->window());
    db::Query& titulos = registro->tituloReceber();
    titulos.close();
    titulos.paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
    titulos.paramByName(QStringLiteral("CHAVE")).setValue(chave);
    // All three status flags are set so the title is found whatever its state.
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        titulos.paramByName(QLatin1String(p)).setValue(QStringLiteral("S"));
    titulos.open();
    registro->visualiza();
}

} // namespace finance
