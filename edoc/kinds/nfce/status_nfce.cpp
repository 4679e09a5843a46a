#include "edoc/kinds/nfce/status_nfce.h"

namespace edoc {
namespace {

// The text from `extra` characters past the end of the marker's first occurrence; null when it is missing.
QString aposMarcador(const QString& texto, const QString& marcador, int extra = 0)
{
    const qsizetype p = texto.indexOf(marcador);
    if (p < 0)
        return {};
    return texto.mid(p + marcador.size() + extra);
}

// The text up to the first of the markers found; all of it when none is.
QString ateMarcador(const QString& texto, std::initializer_list<QString> marcadores)
{
    qsizetype fim = texto.size();
    for (const QString& m : marcadores) {
        const qsizetype p = texto.indexOf(m);
        if (p >= 0 && p < fim)
            fim = p;
    }
    QString valor = texto.left(fim);
    valor.replace(u'|', u' ');
    valor.replace(u';', u' ');
    return valor.trimmed();
}

} // namespace

int modoDoStatus(const QString& palavra, int modo, bool nfe)
{
    if (palavra == QLatin1String("Normal"))
        return 0;
    if (palavra == QLatin1String("FSDA") || palavra == QLatin1String("FS"))
        return 1;
    if (palavra == QLatin1String("DPEC"))
        return 2;
    if (palavra == QLatin1String("SCAN"))
        return 3;
    if (nfe && (palavra == QLatin1String("SVCAN") || palavra == QLatin1String("EPEC")))
        return 4;
    if (nfe && palavra == QLatin1String("SVCRS"))
        return 5;
    return modo;
}

TStatusNFCe ValidarStatusNFCe(const QString& retorno, TStatusNFCe status)
{
    QString s = retorno;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s = s.trimmed();

    const QString ambiente = aposMarcador(s, QStringLiteral("AMBIENTE="));
    status.Ambiente = ambiente.isNull() ? QString() : ateMarcador(ambiente, {QStringLiteral("MODOATUAL")});

    // the mode word ends where the next section starts (SCAN before NORMAL)
    const QString modo = aposMarcador(s, QStringLiteral("MODOATUAL="));
    if (!modo.isNull()) {
        const QString palavra = ateMarcador(modo, {QStringLiteral("SCAN="), QStringLiteral("NORMAL=")});
        status.Modo = modoDoStatus(palavra, status.Modo, false);
    }

    // the situations follow their three-digit code and a blank
    const QString scan = aposMarcador(s, QStringLiteral("SCAN="), 4);
    status.SitScan = scan.isNull() ? QString() : ateMarcador(scan, {QStringLiteral("NORMAL=")});
    const QString normal = aposMarcador(s, QStringLiteral("NORMAL="), 4);
    status.SitSefaz = normal.isNull() ? QString() : ateMarcador(normal, {QStringLiteral("[Estatística]")});
    return status;
}

} // namespace edoc
