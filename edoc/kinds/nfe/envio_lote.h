#pragma once
// What the NFe batch of both managers checks before it takes a note.
#include <QStringList>
#include <functional>
#include <vector>

namespace db {
class Query;
}

namespace edoc {

class TF_eDoc_Base;

// On the purchase-order tab a selection holding entry and exit notes together: the error box asking for the
// entry note first, and true (nothing is sent).
bool notasDeEntradaESaidaJuntas(TF_eDoc_Base& janela, db::Query& selecao);

struct ContextoTX2NFe;

// A note of the selection taken for a batch, with its TX2 text.
struct NotaTomadaNFe {
    int id = 0;
    QString numero, chave;
    QStringList texto;
};
// Each note of the selection from the first: taken only from typing (one another station took meanwhile is a
// red line and stays out), the window's mode for a note of normal emission, the carrier rule, the numbering
// refreshed, its text built (a failure sends it back to typing, named), "NFe N adicionado ao lote.".
std::vector<NotaTomadaNFe> tomarNotasDoLote(TF_eDoc_Base& janela, db::Query& selecao, const ContextoTX2NFe& contexto);
// A note taken for the batch and refused before the post: back to typing, named with why in red.
void devolverNFeDoLote(TF_eDoc_Base& janela, int id, const QString& numero, const QString& motivo);

// The resolve's rows from the current one: a note with a key (chaveDe) goes to resolver, one without back to
// typing ("Resolvendo NFe...", "NFe Resolvida!!"), an empty line after each. An error ticks the selection
// again and ends the rows with its message in red.
void resolverNotasDaSelecao(TF_eDoc_Base& janela, db::Query& Q_Notas,
                            const std::function<QString(int id, db::Query& Q_Notas)>& chaveDe,
                            const std::function<void(int id, const QString& chave)>& resolver);

} // namespace edoc
