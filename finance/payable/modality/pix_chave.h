#pragma once
// PIX keys by key type: what may be typed, the check when the key field is left, and the longest key.
// One copy for the four places of the modality window (Itaú, Bradesco CNAB 240, Sofisa, Banrisul).
#include <QString>
#include <functional>

namespace ui {
class Control;
}

namespace finance {

struct TipoChavePix {
    const char* valor;   // TIPO_CHAVE
    const char* legenda;
    int tamanho;         // longest key
};
// "01" Telefone 14, "02" E-mail 77, "03" CPF/CNPJ 14, "04" Chave Aleatória 40, "05" Dados Bancários 40.
const TipoChavePix* tiposChavePix();
int quantidadeTiposChavePix();

// The longest key for a key type ("" or unknown: 40).
int tamanhoChavePix(const QString& tipo);

// A character typed into the key: false when it is discarded. For a phone key whose field holds exactly one
// digit, `texto` receives "+55" in front of it (the character then goes after it).
bool teclaChavePix(const QString& tipo, QString& texto, QChar tecla);

// The check when the key field is left: the message (two lines joined by CR LF) or empty.
QString verificaChavePix(const QString& tipo, const QString& chave);

// The key as stored once its field was left: upper case, whatever its type.
QString chavePixGravada(const QString& chave);

// The longest key the field takes for the key type.
void tamanhoCampoChavePix(ui::Control* campoChave, const QString& tipo);

// Attaches the typing filter, the exit check and the longest-key rule to one place's key field; `tipo` answers
// the place's chosen key type. An exit the check refuses shows the message and aborts (the focus stays).
void ligaChavePix(ui::Control* campoChave, std::function<QString()> tipo);

} // namespace finance
