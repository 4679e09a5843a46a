/*
 * Checks the text of a Pix QR code (BR Code) and says in Portuguese what is wrong with it.
 * ValidaBrCode splits the text into ID-length-value fields, checks the required ones, and last
 * recomputes the checksum over the text; an empty result means that it passed. The same splitter
 * serves the nested fields inside field 26.
 */
#include "finance/payable/modality/pix_brcode.h"
#include <vector>

namespace finance {

namespace {

struct CampoTlv {
    QString id;
    QString valor;
    int inicio = 0; // offset of the ID in the text
};

// isDigit also accepts digits of other scripts, so the limit of 128 narrows it to 0-9.
bool doisDigitosBrCode(const QString& t)
{
    return t.size() == 2 && t.at(0).isDigit() && t.at(1).isDigit() && t.at(0).unicode() < 128 && t.at(1).unicode() < 128;
}

// The text as ID (2 digits) + length (2 digits) + value fields; false when it is not.
bool leTlvBrCode(const QString& t, std::vector<CampoTlv>& campos)
{
    // In "000201" the ID is "00", the length 2 and the value "01"; i then moves by 4 + 2 to the
    // next field at 6. An empty text gives true with no fields, so callers that need one must test
    // for it.
    int i = 0;
    while (i < t.size()) {
        if (i + 4 > t.size())
            return false;
        const QString id = t.mid(i, 2), tamanho = t.mid(i + 2, 2);
        if (!doisDigitosBrCode(id) || !doisDigitosBrCode(tamanho))
            return false;
        const int n = tamanho.toInt();
        // A length may run from 0 to 99; one that reaches past the end makes the whole text
        // invalid instead of being cut short.
        if (i + 4 + n > t.size())
            return false;
        campos.push_back({id, t.mid(i + 4, n), i});
        i += 4 + n;
    }
    return true;
}

} // namespace

// Bitwise, highest bit first, starting from 0xFFFF with polynomial 0x1021 and no final inversion;
// "123456789" gives 0x29B1.
quint16 Crc16CcittFalse(const QByteArray& dados)
{
    quint16 crc = 0xFFFF;
    for (const char c : dados) {
        // The cast to quint8 keeps bytes from 0x80 up from being sign-extended into the upper
        // bits.
        crc ^= quint16(quint8(c)) << 8;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Reports the first failure only, in the order of the tests below.
QString ValidaBrCode(const QString& texto)
{
    std::vector<CampoTlv> campos;
    if (texto.isEmpty() || !leTlvBrCode(texto, campos))
        return QStringLiteral("o texto não está no formato ID-tamanho-valor do BR Code");
    // front() is valid here: a non-empty text that was split successfully has at least one field.
    if (campos.front().id != QLatin1String("00") || campos.front().valor != QLatin1String("01"))
        return QStringLiteral("o campo 00 (versão do payload \"01\") deve ser o primeiro");
    bool pix = false;
    QString moeda, pais;
    for (const CampoTlv& c : campos) {
        if (c.id == QLatin1String("26")) {
            std::vector<CampoTlv> sub;
            if (!leTlvBrCode(c.valor, sub))
                return QStringLiteral("o campo 26 não está no formato ID-tamanho-valor");
            bool gui = false, chave = false;
            for (const CampoTlv& s : sub) {
                if (s.id == QLatin1String("00") && s.valor.compare(QLatin1String("br.gov.bcb.pix"), Qt::CaseInsensitive) == 0)
                    gui = true;
                if ((s.id == QLatin1String("01") || s.id == QLatin1String("25")) && !s.valor.isEmpty())
                    chave = true;
            }
            // Only a field 26 with the Pix identifier must bring a key or URL; one with another
            // identifier is passed over and does not count as Pix.
            if (gui && !chave)
                return QStringLiteral("o campo 26 não traz a chave (01) nem a URL (25)");
            pix = pix || gui;
        } else if (c.id == QLatin1String("53")) {
            moeda = c.valor;
        } else if (c.id == QLatin1String("58")) {
            pais = c.valor;
        }
    }
    if (!pix)
        return QStringLiteral("campo 26 sem o identificador br.gov.bcb.pix");
    if (moeda != QLatin1String("986"))
        return QStringLiteral("a moeda (campo 53) deve ser 986");
    if (pais != QLatin1String("BR"))
        return QStringLiteral("o país (campo 58) deve ser BR");
    const CampoTlv& ultimo = campos.back();
    bool temCrc = false;
    for (const CampoTlv& c : campos)
        temCrc = temCrc || c.id == QLatin1String("63");
    if (!temCrc)
        return QStringLiteral("o campo 63 (CRC) está ausente");
    if (ultimo.id != QLatin1String("63"))
        return QStringLiteral("o campo 63 (CRC) deve ser o último");
    bool hex = ultimo.valor.size() == 4;
    for (QChar ch : ultimo.valor)
        hex = hex && ch.unicode() < 128 && QByteArray("0123456789abcdefABCDEF").contains(char(ch.unicode()));
    if (!hex)
        return QStringLiteral("o CRC (campo 63) deve ter 4 dígitos hexadecimais");
    // The checksum covers everything up to and including the ID and length of field 63, but not
    // its value: if that field starts at 100, the first 104 characters are used.
    const quint16 crc = Crc16CcittFalse(texto.left(ultimo.inicio + 4).toUtf8());
    // Compared as numbers, so "1d3d" and "1D3D" are equal.
    if (ultimo.valor.toUShort(nullptr, 16) != crc)
        return QStringLiteral("CRC não confere");
    return {};
}

QString mensagemBrCodeInvalido(const QString& motivo)
{
    return QStringLiteral("O Pix QR-CODE informado é inválido: ") + motivo + QStringLiteral("\r\nFavor verificar.");
}

} // namespace finance
