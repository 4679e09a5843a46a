#pragma once
// The serial reader of a station: its row of peripheral settings (talmo_pcp.parametro_balanca, per company
// and station) and how that row sets a serial port. The cheque reader and the payment modality window's
// bar-code reader both configure their port through here.
#include "platform/sys/serial_port.h"
#include <QString>
#include <QVariant>

namespace finance {

struct ParametroLeitor {
    bool existe = false;          // the station has a row
    QString tipoLeitor;           // TIPO_LEITOR: "S" serial, "L" a reader that types, other: none
    QString portaLeitor;          // "COM1", a name under /dev or a device path
    QVariant bitsSegundosLeitor;  // 2400 … 38400; another rate keeps the port's
    QVariant bitsDadosLeitor;     // 5 … 8; another value keeps the port's
    QVariant bitsParadaLeitor;    // 1, 1.5; any other value: two
    QString paridadeLeitor;       // "Nenhum", "Par", "Ímpar", "Marca"; any other text: space
    QString controleFluxoLeitor;  // "Nenhum", "Hardware", "Software"; any other text keeps the port's
};

// The row of the company and station (both bound); existe false without one.
ParametroLeitor LeParametroLeitor(const QVariant& empresa, const QString& estacao);

// The device a port name opens: "COMn" is /dev/ttyS(n-1); a bare name is that entry under /dev; an absolute
// path is taken only when it lies under /dev/ (links resolved). Empty for any other text.
QString CaminhoPortaLeitor(const QString& porta);

// The row over the port's current settings. False (settings untouched) when the port name is refused.
bool AplicaParametroLeitor(const ParametroLeitor& parametro, sys::SerialSettings& settings);

} // namespace finance
