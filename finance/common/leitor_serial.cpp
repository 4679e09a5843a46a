/*
 * Turns a station's stored reader settings into the settings of a serial port. LeParametroLeitor
 * fetches the row, CaminhoPortaLeitor turns its port name into a device path, and
 * AplicaParametroLeitor writes the path and the line settings over those the caller passes in. The
 * port name is settled first, because a refused name must leave the settings as they were. A
 * station without a row has an empty port name and is refused in the same way.
 */
#include "finance/common/leitor_serial.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/types.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace finance {

namespace {

// The length test rejects the bare directory "/dev/", which names no device.
bool leitorSobDev(const QString& caminho) { return caminho.startsWith(QLatin1String("/dev/")) && caminho.size() > 5; }

} // namespace

ParametroLeitor LeParametroLeitor(const QVariant& empresa, const QString& estacao)
{
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT /*PRG #6018 */ P.TIPO_LEITOR, P.PORTA_LEITOR, P.BITS_SEGUNDOS_LEITOR,\n"
                                                  "       P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.PARIDADE_LEITOR,\n"
                                                  "       P.CONTROLE_FLUXO_LEITOR\n"
                                                  "  FROM TALMO_PCP.PARAMETRO_BALANCA P\n"
                                                  " WHERE P.CODIGO_EMPRESA = $1\n"
                                                  "   AND P.ESTACAO = $2"),
                                   {empresa, estacao});
    ParametroLeitor p;
    if (r.rowCount() == 0)
        return p;
    // Null text columns become empty strings, while the numeric columns keep their QVariant so
    // that a null can still be told from a number later.
    const auto texto = [&r](int c) { return r.isNull(0, c) ? QString() : r.value(0, c).toString(); };
    p.existe = true;
    p.tipoLeitor = texto(0);
    p.portaLeitor = texto(1);
    p.bitsSegundosLeitor = r.value(0, 2);
    p.bitsDadosLeitor = r.value(0, 3);
    p.bitsParadaLeitor = r.value(0, 4);
    p.paridadeLeitor = texto(5);
    p.controleFluxoLeitor = texto(6);
    return p;
}

QString CaminhoPortaLeitor(const QString& porta)
{
    const QString nome = porta.trimmed();
    // Numbers from 1 to 999 without leading zeros match, in any case: "com3" becomes /dev/ttyS2.
    // "COM0" does not match and is handled as a bare name under /dev.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(nome);
    QString caminho;
    if (m.hasMatch())
        caminho = QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    else if (nome.startsWith(u'/'))
        caminho = QDir::cleanPath(nome);
    else if (!nome.isEmpty() && !nome.contains(u'/') && !nome.contains(u'\\') && nome != QLatin1String(".")
             && nome != QLatin1String(".."))
        caminho = QStringLiteral("/dev/") + nome;
    // The prefix is tested after cleanPath has resolved the dots, so "/dev/../etc/x" has become
    // "/etc/x" and is refused. An empty path from an unusable name also stops here.
    if (!leitorSobDev(caminho))
        return {};
    // a link under /dev must lead to a device under /dev too
    const QFileInfo info(caminho);
    // exists() is false for a link whose target is gone, hence the separate link test; such a link
    // has an empty canonical path and is refused. A plain name with no entry yet is returned
    // unresolved.
    if (info.exists() || info.isSymLink()) {
        const QString real = info.canonicalFilePath();
        if (!leitorSobDev(real))
            return {};
        return real;
    }
    return caminho;
}

bool AplicaParametroLeitor(const ParametroLeitor& p, sys::SerialSettings& s)
{
    const QString caminho = CaminhoPortaLeitor(p.portaLeitor);
    if (caminho.isEmpty())
        return false;
    s.portName = caminho;
    bool ok = false;
    // A null rate leaves ok false, so the port keeps its current rate, as it does for unreadable
    // text or a rate outside the list.
    const int taxa = db::isNull(p.bitsSegundosLeitor) ? 0 : p.bitsSegundosLeitor.toInt(&ok);
    if (ok && (taxa == 2400 || taxa == 4800 || taxa == 9600 || taxa == 14400 || taxa == 19200 || taxa == 38400))
        s.baudRate = taxa;
    // A null here leaves ok as the rate set it, but the 0 that stands for it fails the range test
    // anyway.
    const int dados = db::isNull(p.bitsDadosLeitor) ? 0 : p.bitsDadosLeitor.toInt(&ok);
    if (ok && dados >= 5 && dados <= 8)
        s.dataBits = dados;
    const QString parada = db::isNull(p.bitsParadaLeitor) ? QString() : p.bitsParadaLeitor.toString().trimmed();
    // A decimal comma is accepted, so "1,5" reads as 1.5. The exact comparisons hold because 1.0
    // and 1.5 have exact binary forms. Unlike rate and data bits, the stop bits are always
    // overwritten: null or unreadable text gives two.
    const double paradaNumero = QString(parada).replace(u',', u'.').toDouble(&ok);
    s.stopBits = ok && paradaNumero == 1.0   ? sys::SerialSettings::StopBits::One
        : ok && paradaNumero == 1.5          ? sys::SerialSettings::StopBits::OneAndHalf
                                             : sys::SerialSettings::StopBits::Two;
    // Parity is always overwritten too, and the words must match in case and accent; an empty
    // column ends up as Space.
    const QString& par = p.paridadeLeitor;
    s.parity = par == QLatin1String("Nenhum")    ? sys::SerialSettings::Parity::None
        : par == QLatin1String("Par")            ? sys::SerialSettings::Parity::Even
        : par == QStringLiteral("Ímpar")         ? sys::SerialSettings::Parity::Odd
        : par == QLatin1String("Marca")          ? sys::SerialSettings::Parity::Mark
                                                 : sys::SerialSettings::Parity::Space;
    const QString& fluxo = p.controleFluxoLeitor;
    if (fluxo == QLatin1String("Nenhum"))
        s.flowControl = sys::SerialSettings::FlowControl::None;
    else if (fluxo == QLatin1String("Hardware"))
        s.flowControl = sys::SerialSettings::FlowControl::Hardware;
    else if (fluxo == QLatin1String("Software"))
        s.flowControl = sys::SerialSettings::FlowControl::Software;
    return true;
}

} // namespace finance
