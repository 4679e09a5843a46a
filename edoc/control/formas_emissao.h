#pragma once
// The mode list's captions and the emission forms they stand for.
#include "edoc/control/tf_edoc_base.h"
#include <QString>
#include <cstddef>

namespace edoc::formas {

struct Forma {
    const char* legenda;
    short codigo;
};

// A caption marked as disabled still names its mode.
inline QString semMarca(const QString& legenda)
{
    const QLatin1String marca(" (Desabilitado)");
    return legenda.endsWith(marca) ? legenda.chopped(marca.size()) : legenda;
}

// The form of a caption in a kind's table; Normal when the table has none.
template <std::size_t N>
TFormaEmissao formaDe(const Forma (&tabela)[N], const QString& texto)
{
    const QString legenda = semMarca(texto);
    for (const Forma& f : tabela)
        if (legenda == QLatin1String(f.legenda))
            return {f.codigo, legenda, {}};
    return {1, QStringLiteral("Normal"), {}};
}

} // namespace edoc::formas
