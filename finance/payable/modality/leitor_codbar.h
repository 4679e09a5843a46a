#pragma once
// The serial bar-code reader of the modality window: which field a line read goes into, by the line's paying
// bank and launch form, and the indicators that show the port's state.
#include <QString>
#include <vector>

namespace finance {

// The name of the field a line read goes into ("" when the bank has no bar-code tab). `leiaute` is the
// bank's layout ("CNAB 240" puts 237 on the Bradesco CNAB 240 tab), compared exactly, as the launch form "11".
QString campoLeitorCodBar(int banco, const QString& formaLancamento, const QString& leiaute);

// A line read, trimmed of blanks and control characters at both ends.
QString textoLeitorCodBar(const QString& pacote);

// The indicators and the labels beside them, by the slip tab or bills bank they stand on.
struct IndicadorLeitor {
    const char* lampada;
    const char* rotulo;
    const char* aba; // slip tab name, or nullptr for a bills tab
    int bancoContas; // bills tab's bank, or 0
};
const std::vector<IndicadorLeitor>& indicadoresLeitor();

extern const QString kLeitorAtivado;
extern const QString kLeitorDesativado;
extern const QString kErroAbrirLeitorCodBar;

} // namespace finance
