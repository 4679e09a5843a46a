#pragma once
// What the managers' entry points share: their warnings when they find nothing, and the list look-ups.
#include "platform/db/query.h"
#include <QString>

namespace edoc::entrada {

inline const QString kEditorNotaEntrada = QStringLiteral("Ex_F_Nota_Entrada_Novo");
inline const QString kNadaProprio = QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");
inline const QString kNada = QStringLiteral("Nenhum documento eletrônico a ser gerenciado");
inline const QString kNaoEncontrado = QStringLiteral("Não foi encontrado nenhum documento eletrônico a ser gerenciado");

inline bool temLinha(const db::Query* q) { return q->active() && !q->isEmpty(); }

inline void reabrir(db::Query* q)
{
    q->close();
    q->open();
}

} // namespace edoc::entrada
