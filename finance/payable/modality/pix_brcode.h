#pragma once
// PIX QR-code texts as EMV BR Codes: the CRC16 of the payload and the check of its structure.
#include <QByteArray>
#include <QString>

namespace finance {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no final xor.
quint16 Crc16CcittFalse(const QByteArray& dados);

// Empty when the text is a PIX BR Code; else the first reason it is not (Portuguese). The text is not changed.
QString ValidaBrCode(const QString& texto);

// "O Pix QR-CODE informado é inválido: " + the reason + CR LF + "Favor verificar."
QString mensagemBrCodeInvalido(const QString& motivo);

} // namespace finance
