/*
 * Cuts values, lines, keys and an event's XML out of reply text by plain string searches, without
 * shared state; a piece that is not found comes back empty instead of raising.
 */
#include "edoc/conexao/respostas_servidor.h"
#include "frame/routines/text_routines.h"
#include <QStringList>

namespace edoc {

QString valorDaLinha(const QString& retorno, const QString& nome)
{
    for (const QString& linha : retorno.split(QLatin1Char('\n'))) {
        // Only the first "=" separates, so "Chave=a=b" gives "a=b". A line that begins with "=" is
        // passed over, and the first line with the name wins.
        const int igual = int(linha.indexOf(QLatin1Char('=')));
        if (igual > 0 && linha.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1).trimmed();
    }
    return {};
}

QStringList linhasDaResposta(const QString& retorno)
{
    QStringList out;
    for (QString linha : retorno.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (!linha.trimmed().isEmpty())
            out << linha;
    }
    return out;
}

QString chaveDaLinhaConsulta(const QString& linha, const QString& delimitador)
{
    if (delimitador.isEmpty())
        return {};
    const qsizetype primeiro = linha.indexOf(delimitador);
    if (primeiro < 0)
        return {};
    // With "|" and "1|3524|ok", inicio is 2 and segundo is 6, which gives "3524".
    const qsizetype inicio = primeiro + delimitador.size();
    const qsizetype segundo = linha.indexOf(delimitador, inicio);
    return segundo < 0 ? QString() : linha.mid(inicio, segundo - inicio);
}

void extrairXMLCancelamentoCTe(const QString& retorno, QString& xml)
{
    static const QString fim = QStringLiteral("</procEventoCTe>");
    const QString texto = retorno.mid(9);
    const qsizetype p = texto.indexOf(fim);
    // xml is overwritten in both cases, so a value the caller had there does not survive a failed
    // search.
    xml = p < 0 ? QString() : texto.left(p + fim.size());
}

bool acrescentarEmailDestinatario(QString& lista, const QString& email)
{
    const QString endereco = frame::JuntaLinhas(email).trimmed();
    if (endereco.isEmpty())
        return false;
    lista = lista.trimmed();
    lista += (lista.isEmpty() ? QString() : QStringLiteral(",")) + endereco;
    return true;
}

} // namespace edoc
