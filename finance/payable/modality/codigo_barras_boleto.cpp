/*
 * Cuts a bank slip's code into pieces by configured slices and stores them in the columns of a
 * modality row. The slices are loaded per bar-code type, leCodigoBoleto picks the text and layout
 * to cut, and gravaPedacosCodBar joins pieces of the same column and writes them. Cutting and
 * checking work on plain values; only loading the slices touches the database, and only the write
 * changes the row. The caller should look at insuficiente before using the pieces.
 */
#include "finance/payable/modality/codigo_barras_boleto.h"
#include "finance/slips/engine/codigo_barras.h"
#include "frame/routines/check_digits.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QLocale>
#include <map>

namespace finance {

namespace {

const QString kCampoInvalidoCodBar = QStringLiteral("Nome de Campo Inválido!");

// isDigit also accepts digits of other scripts, so the limit of 127 narrows it to 0-9. An empty
// text is refused.
bool soDigitosCodBar(const QString& t)
{
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return !t.isEmpty();
}

bool campoFlutuanteCodBar(const db::Field& f) { return f.dataType() == db::FieldType::Float; }

bool campoNumericoCodBar(const db::Field& f)
{
    switch (f.dataType()) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Numeric:
        return true;
    default:
        return false;
    }
}

QString formataFlutuanteCodBar(double v)
{
    // "0.##": at most two decimals, none when whole, the user's decimal separator.
    QString t = QLocale().toString(v, 'f', 2);
    // Zeros are trimmed only behind a decimal separator, so those of a whole number survive. With
    // a point as separator, 12.50 becomes "12.5" and 12.00 becomes "12"; group separators go last,
    // so 1,234.50 ends as "1234.5".
    const QChar sep = QLocale().decimalPoint().at(0);
    if (t.contains(sep)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(sep))
            t.chop(1);
    }
    t.remove(QLocale().groupSeparator());
    return t;
}

} // namespace

std::vector<FatiaCodBar> fatiasTipoCodBar(const QVariant& idTipoCodBar, int tipo)
{
    std::vector<FatiaCodBar> fatias;
    // A null type and type 0 both mean no layout, and no query is run.
    const qint64 id = db::isNull(idTipoCodBar) ? 0 : idTipoCodBar.toLongLong();
    if (id == 0)
        return fatias;
    // ORDER BY matters beyond display: pieces that name the same column are later joined in this
    // order.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral(R"SQL(
SELECT /*PRG #6018 */ CB.ORDEM, CB.DESCRICAO, CB.NOME_CAMPO, CB.POSICAO, CB.TAMANHO
  FROM TALMO_FIN.V_CONFIG_BOLETO CB
 WHERE CB.ID_TIPO_CODBAR = $1
   AND CB.TIPO = $2
 ORDER BY CB.ORDEM
)SQL"),
                                   {id, tipo});
    for (int i = 0; i < r.rowCount(); ++i)
        fatias.push_back({r.value(i, 0).toInt(), r.value(i, 1).toString(), r.value(i, 2).toString(),
                          r.value(i, 3).toInt(), r.value(i, 4).toInt()});
    return fatias;
}

DivisaoCodBar divideCodBar(const std::vector<FatiaCodBar>& fatias, const QString& texto)
{
    DivisaoCodBar d;
    // Positions start at 1, so a slice at 10 with size 5 ends at 14 and needs a text of at least
    // 14 characters.
    for (const FatiaCodBar& f : fatias)
        d.maiorFim = std::max(d.maiorFim, f.posicao + f.tamanho - 1);
    // One slice that does not fit rejects the whole cut, so no partial set of pieces is returned.
    // Without slices nothing is insufficient.
    if (!fatias.empty() && d.maiorFim > texto.size()) {
        d.insuficiente = true;
        return d;
    }
    // Each slice is cut from the full text on its own, so slices may overlap or leave gaps;
    // posicao - 1 turns the position into an index.
    for (const FatiaCodBar& f : fatias)
        d.pedacos.push_back({f.nomeCampo, texto.mid(f.posicao - 1, f.tamanho)});
    return d;
}

namespace {

bool temCampo(const std::vector<FatiaCodBar>& fatias, const QString& nomeCampo)
{
    for (const FatiaCodBar& f : fatias)
        if (f.nomeCampo.compare(nomeCampo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The other layout's slices of columns the first has none for, after the first's.
std::vector<FatiaCodBar> completa(const std::vector<FatiaCodBar>& primeiro, const std::vector<FatiaCodBar>& outro)
{
    // The test looks at the first layout, not at the growing list, so several slices of the other
    // layout for one missing column are all added.
    std::vector<FatiaCodBar> todas = primeiro;
    for (const FatiaCodBar& f : outro)
        if (!temCampo(primeiro, f.nomeCampo))
            todas.push_back(f);
    return todas;
}

} // namespace

CodigoBoletoLido leCodigoBoleto(const std::vector<FatiaCodBar>& fatiasBarra,
                                const std::vector<FatiaCodBar>& fatiasLinha, const QString& texto, bool linhaDigitavel)
{
    CodigoBoletoLido lido;
    QString barra;
    // barra stays empty unless the text yields a bar code; a typed line is converted, while a bar
    // code must have 44 digits and a matching check digit.
    if (linhaDigitavel)
        barra = slips::CodigoBarrasLinhaDigitavel(texto);
    else if (texto.size() == 44 && soDigitosCodBar(texto) && frame::ValidaCodigoBarras(texto))
        barra = texto;
    // Without a bar code the raw text is cut by its own layout, and both kept codes stay empty.
    if (barra.isEmpty()) {
        lido.divisao = divideCodBar(linhaDigitavel ? fatiasLinha : fatiasBarra, texto);
        return lido;
    }
    lido.codigoBarras = barra;
    // Dots and spaces are removed because the typed line's slices count digits only.
    lido.linhaDigitavel = slips::LinhaDigitavelCodigoBarras(barra).remove(u'.').remove(u' ');
    lido.divisao = divideCodBar(fatiasBarra, barra);
    // The typed line's remaining slices are cut separately, since their positions refer to the
    // line and not to the bar code.
    std::vector<FatiaCodBar> resto;
    for (const FatiaCodBar& f : fatiasLinha)
        if (!temCampo(fatiasBarra, f.nomeCampo))
            resto.push_back(f);
    const DivisaoCodBar daLinha = divideCodBar(resto, lido.linhaDigitavel);
    // The two cuts merge into one result: the greater end, insufficient if either was, and the
    // line's pieces last. Pieces of one layout can therefore be present while insuficiente is
    // true.
    lido.divisao.maiorFim = std::max(lido.divisao.maiorFim, daLinha.maiorFim);
    lido.divisao.insuficiente = lido.divisao.insuficiente || daLinha.insuficiente;
    lido.divisao.pedacos.insert(lido.divisao.pedacos.end(), daLinha.pedacos.begin(), daLinha.pedacos.end());
    return lido;
}

std::vector<FatiaCodBar> fatiasVisiveis(const std::vector<FatiaCodBar>& doLeiaute,
                                        const std::vector<FatiaCodBar>& doOutro, bool comCodigoBarras)
{
    return comCodigoBarras ? completa(doLeiaute, doOutro) : doLeiaute;
}

QString mensagemCodBarInsuficiente(int maiorFim, int tamanho)
{
    return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse "
                          "banco!\rExistem campos parametrizados que vão até a posição %1 e o código de barras "
                          "informado possui apenas %2 posições.")
        .arg(maiorFim)
        .arg(tamanho);
}

QString verificaCodigoBoleto(const QString& texto, bool linhaDigitavel)
{
    if (linhaDigitavel) {
        // Length and digits are tested before the check digits, so each failure gets its own
        // message.
        if (texto.size() != 47 || !soDigitosCodBar(texto))
            return QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
        if (!frame::ValidaLinhaDigitavel(texto))
            return QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!");
        return {};
    }
    if (texto.size() != 44 || !soDigitosCodBar(texto))
        return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    if (!frame::ValidaCodigoBarras(texto))
        return QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!");
    return {};
}

db::Field& campoFatiaCodBar(db::Dataset& linha, const QString& nomeCampo)
{
    static const QStringList chaves = {QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"),
                                       QStringLiteral("SEQUENCIAL_TITULO_PAGAR")};
    // The key columns are refused so that a configured slice cannot change which title or modality
    // the row belongs to. An empty name is refused as well.
    db::Field* f = nomeCampo.trimmed().isEmpty() || chaves.contains(nomeCampo.trimmed(), Qt::CaseInsensitive)
                       ? nullptr
                       : linha.findField(nomeCampo.trimmed().toUpper());
    if (!f) {
        ui::messageDlg(kCampoInvalidoCodBar, ui::mtError, ui::mbOK);
        // The dereference below relies on abort leaving the function, as f is null here.
        ui::abort();
    }
    return *f;
}

// Works in three passes: gather the text of each column, check that every numeric column can take
// it, then clear and write. A return of false comes before the first write.
bool gravaPedacosCodBar(db::Dataset& linha, const std::vector<PedacoCodBar>& pedacos)
{
    // Column → (field, text so far, first piece seen); worked out before anything is written.
    struct Valor {
        db::Field* campo = nullptr;
        QString texto;
        bool decimal = false;
        db::Decimal valor;
    };
    // The map finds a column's entry again, while ordem keeps the order of first appearance for
    // checking and writing.
    std::map<QString, Valor> valores;
    std::vector<QString> ordem;
    for (const PedacoCodBar& p : pedacos) {
        db::Field& campo = campoFatiaCodBar(linha, p.nomeCampo);
        // The key comes from the field found, not from the piece, so spellings that differ in case
        // share one entry.
        const QString chave = campo.fieldName().toUpper();
        auto it = valores.find(chave);
        if (it == valores.end()) {
            Valor v;
            v.campo = &campo;
            if (p.nomeCampo == QLatin1String("VALOR_DOCUMENTO")) {
                if (!soDigitosCodBar(p.pedaco)) {
                    ui::messageDlg(QStringLiteral("'%1' não é um valor válido para o campo %2.").arg(p.pedaco, p.nomeCampo),
                                   ui::mtError, ui::mbOK);
                    return false;
                }
                v.decimal = true;
                // The digits are units of a hundredth, kept as a decimal without passing through
                // double: "0000012345" becomes 123.45.
                v.valor = db::Decimal::fromUnits(p.pedaco.toLongLong(), 2);
            } else {
                v.texto = p.pedaco;
            }
            valores.emplace(chave, v);
            ordem.push_back(chave);
            continue;
        }
        Valor& v = it->second;
        if (v.decimal) {
            v.decimal = false;
            v.texto = v.valor.toString();
        }
        // A floating column reformats what it has before the next piece is appended, which drops
        // leading zeros: "0012" followed by "34" gives "1234". Other columns keep the digits as
        // they are.
        if (campoFlutuanteCodBar(campo))
            v.texto = formataFlutuanteCodBar(QLocale().toDouble(v.texto)) + p.pedaco;
        else
            v.texto += p.pedaco;
    }
    // Every numeric column must take its text.
    for (const QString& c : ordem) {
        const Valor& v = valores.at(c);
        // Decimals were checked while gathering, and text columns take any piece.
        if (v.decimal || !campoNumericoCodBar(*v.campo))
            continue;
        bool ok = false;
        // Floating text is parsed in the user's locale, the one it was formatted in. The other
        // numeric columns need at least one digit and nothing else, so an empty piece is an error.
        if (campoFlutuanteCodBar(*v.campo))
            QLocale().toDouble(v.texto, &ok);
        else
            ok = soDigitosCodBar(v.texto);
        if (!ok) {
            ui::messageDlg(QStringLiteral("'%1' não é um valor válido para o campo %2.").arg(v.texto, c), ui::mtError,
                           ui::mbOK);
            return false;
        }
    }
    // Reached only when every value has passed.
    for (const QString& c : ordem)
        valores.at(c).campo->clear();
    for (const QString& c : ordem) {
        const Valor& v = valores.at(c);
        if (v.decimal)
            v.campo->setValue(QVariant::fromValue(v.valor));
        else if (campoFlutuanteCodBar(*v.campo))
            v.campo->setValue(QLocale().toDouble(v.texto));
        else
            v.campo->setAsString(v.texto);
    }
    return true;
}

QString textoCampoCodBar(const db::Field& campo)
{
    // A null floating column shows "0"; a value goes through the same formatting as joined pieces,
    // so 12.50 loses its last zero.
    if (campoFlutuanteCodBar(campo))
        return campo.isNull() ? QStringLiteral("0") : formataFlutuanteCodBar(campo.asFloat());
    const QString t = campo.asString();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

} // namespace finance
