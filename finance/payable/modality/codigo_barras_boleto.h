#pragma once
// A bank slip's bar code or typed line cut by the slices of its bar-code type into columns of the modality
// row: the pure cut, the messages of its checks, and the write of the pieces into the row (all or none).
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Dataset;
class Field;
} // namespace db

namespace finance {

struct FatiaCodBar {
    int ordem = 0;
    QString descricao;
    QString nomeCampo;
    int posicao = 0; // 1-based
    int tamanho = 0;
};

struct PedacoCodBar {
    QString nomeCampo;
    QString pedaco;
};

struct DivisaoCodBar {
    // The greatest end position of the slices; the text was shorter when insuficiente.
    int maiorFim = 0;
    bool insuficiente = false;
    std::vector<PedacoCodBar> pedacos; // in the slices' order
};

// The slices of a bar-code type for the layout (0 bar code, 1 typed line), in ORDEM order; none for a null type.
std::vector<FatiaCodBar> fatiasTipoCodBar(const QVariant& idTipoCodBar, int tipo);

// The text cut by the slices (taken in the order given). A text shorter than a slice's end cuts nothing.
DivisaoCodBar divideCodBar(const std::vector<FatiaCodBar>& fatias, const QString& texto);

// A slip's code as one set of slices. A text that checks as a bank slip (44 digits of a bar code or 47 of a
// typed line) is cut as its 44-digit bar code by the bar code's slices, and the typed line's slices add the
// columns the bar code's have none for; both the bar code and the typed line are kept. Any other text is cut by
// the slices of its own layout and keeps no bar code.
struct CodigoBoletoLido {
    DivisaoCodBar divisao;
    QString codigoBarras;   // 44 digits, or empty
    QString linhaDigitavel; // 47 digits, or empty
};
CodigoBoletoLido leCodigoBoleto(const std::vector<FatiaCodBar>& fatiasBarra,
                                const std::vector<FatiaCodBar>& fatiasLinha, const QString& texto, bool linhaDigitavel);

// The slices to show: those of the layout, and with a slip's bar code kept, the other layout's slices of columns
// the first has none for (a typed line has no slice for the general digit or the free field).
std::vector<FatiaCodBar> fatiasVisiveis(const std::vector<FatiaCodBar>& doLeiaute,
                                        const std::vector<FatiaCodBar>& doOutro, bool comCodigoBarras);

// "…é insuficiente…" with the greatest end position and the text's length (two lines joined by CR).
QString mensagemCodBarInsuficiente(int maiorFim, int tamanho);

// The check of an entered slip text on a checked launch form: the message (lines joined by CR) or empty.
// Bar code: exactly 44 digits and its general digit; typed line: exactly 47 digits, its three field digits and
// the general digit of the bar code it stands for.
QString verificaCodigoBoleto(const QString& texto, bool linhaDigitavel);

// The modality row's field a slice names, found without regard to case; the key columns and names outside
// the row are refused with "Nome de Campo Inválido!" (a ui::Abort after the message).
db::Field& campoFatiaCodBar(db::Dataset& linha, const QString& nomeCampo);

// Writes the pieces into the row: every column named is emptied and receives its pieces joined ("0.##" for
// floating columns, VALOR_DOCUMENTO the number ÷ 100). Every value is worked out and checked first; a piece a
// column cannot take shows its error and leaves the row unchanged (false).
bool gravaPedacosCodBar(db::Dataset& linha, const std::vector<PedacoCodBar>& pedacos);

// The text a grid row shows for a column: "0.##" for floating columns ("0" when empty), the text otherwise
// (" " when empty).
QString textoCampoCodBar(const db::Field& campo);

} // namespace finance
