#pragma once
#include <QString>
#include <QVariant>

class QDateTime;
class QLocale;

// Number conversion, rounding and variant helpers shared by the windows. None keeps state.
namespace frame {

// The digits of the text read as a whole number and written with (at least) 15 digits, zero-padded;
// "000000000000000" when there are none.
QString NumeroQuinzeDigitos(const QString& Texto);
// The same with at least 14 digits; "000000000000000" (15) when there are none.
QString NumeroQuatorzeDigitos(const QString& Texto);

// A number written with "." thousands and "," decimals. Only when the decimal separator of the number
// settings is ",": every "." is removed and the rest converted with those settings. Padrao when the
// separator is another one or the text does not convert. The first form uses the process's settings
// (the default QLocale).
double TextoParaValor(const QString& Texto, double Padrao);
double TextoParaValor(const QString& Texto, double Padrao, const QLocale& Configuracao);

// Valor rounded to Casas decimal places, halves to the even neighbour. The rounding works on the decimal
// value the user sees (the shortest text that reads back as Valor), so 2.675 is a half and gives 2.68,
// and 0.125 gives 0.12.
double Arredonda(double Valor, int Casas);

// The parts of a date and time, in the order year, month, day, hour, minute, second, millisecond.
struct DataHoraDecomposta {
    quint16 Ano = 0;
    quint16 Mes = 0;
    quint16 Dia = 0;
    quint16 Hora = 0;
    quint16 Minuto = 0;
    quint16 Segundo = 0;
    quint16 Milissegundo = 0;
};
// All zero for an invalid date and time.
DataHoraDecomposta DecompoeDataHora(const QDateTime& DataHora);

// Valor unless it is null (an invalid or null variant, or an empty text), else Substituto.
QVariant NvlVariant(const QVariant& Valor, const QVariant& Substituto);

// SeVerdadeiro when Condicao converts to true, else SeFalso. A Boolean, a number (non-zero is true) or a
// text "true"/"false" (any case) or a number converts; anything else, null included, raises ConversionError.
QVariant IifVariant(const QVariant& Condicao, const QVariant& SeVerdadeiro, const QVariant& SeFalso);

} // namespace frame
