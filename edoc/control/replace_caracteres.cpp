#include "edoc/control/replace_caracteres.h"

namespace edoc {

QString ReplaceCaracteres(const QString& valor)
{
    // each letter of the first row becomes the one at its place in the second
    static const QString de = QStringLiteral("áçéíóúàèìòùâêîôûãõËÜÁÇÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕºª");
    static const QString para = QStringLiteral("aceiouaeiouaeiouaoEUACEIOUAEIOUAEIOUAO..");
    QString saida = valor;
    for (QChar& c : saida) {
        const qsizetype i = de.indexOf(c);
        if (i >= 0)
            c = para.at(i);
    }
    return saida;
}

} // namespace edoc
