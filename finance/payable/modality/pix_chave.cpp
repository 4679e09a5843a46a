/*
 * Keeps the PIX key rules by key type and joins them to a key field. The plain-text functions give
 * the length limit, the typing filter, the exit check and the stored form of a key. ligaChavePix()
 * hangs the filter and the check on a control and asks `tipo` for the key type at each event, so a
 * new choice counts from the next key typed. The length limit is not set there:
 * tamanhoCampoChavePix() has to be called when the type changes.
 */
#include "finance/payable/modality/pix_chave.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/abort.h"
#include "platform/ui/data_aware.h"
#include "platform/ui/custom_memo.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/messages.h"

namespace finance {

namespace {

// The phone limit of 14 is "+55" plus 11 digits; the CPF/CNPJ limit of 14 is the longer of the two
// lengths verificaChavePix() accepts.
const TipoChavePix kTiposChavePixComTamanho[] = {
    {"01", "Telefone", 14}, {"02", "E-mail", 77}, {"03", "CPF/CNPJ", 14}, {"04", "Chave Aleatória", 40},
    {"05", "Dados Bancários", 40},
};

bool digitoChavePix(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

const TipoChavePix* tiposChavePix() { return kTiposChavePixComTamanho; }
int quantidadeTiposChavePix() { return int(std::size(kTiposChavePixComTamanho)); }

int tamanhoChavePix(const QString& tipo)
{
    for (const TipoChavePix& t : kTiposChavePixComTamanho)
        if (tipo == QLatin1String(t.valor))
            return t.tamanho;
    return 40;
}

bool teclaChavePix(const QString& tipo, QString& texto, QChar tecla)
{
    const bool telefone = tipo == QLatin1String("01");
    if (!telefone && tipo != QLatin1String("03"))
        return true;
    const bool apaga = tecla == QChar(8);
    if (!apaga && !digitoChavePix(tecla))
        return false;
    // With "5" in the field and "1" typed, the text becomes "+555" and the key lands after it:
    // "+5551". From two characters on nothing is added, so the prefix is not repeated.
    if (telefone && texto.size() == 1 && digitoChavePix(texto.at(0)))
        texto = QStringLiteral("+55") + texto;
    return true;
}

QString verificaChavePix(const QString& tipo, const QString& chave)
{
    const QString t = chave.trimmed();
    if (tipo == QLatin1String("02") && !t.isEmpty() && !chave.contains(QLatin1Char('@')))
        return QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar.");
    // The trimmed text is measured: 11 characters with blanks around them pass, 12 do not, and an
    // empty key is accepted.
    if (tipo == QLatin1String("03") && !t.isEmpty() && t.size() != 11 && t.size() != 14)
        return QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    return {};
}

QString chavePixGravada(const QString& chave) { return chave.toUpper(); }

void tamanhoCampoChavePix(ui::Control* campoChave, const QString& tipo)
{
    // A null control, or one of neither kind, is left as it is.
    if (auto* edit = dynamic_cast<ui::MaskEdit*>(campoChave))
        edit->setMaxLength(tamanhoChavePix(tipo));
    else if (auto* memo = dynamic_cast<ui::CustomMemo*>(campoChave))
        memo->setMaxLength(tamanhoChavePix(tipo));
}

void ligaChavePix(ui::Control* campoChave, std::function<QString()> tipo)
{
    campoChave->onKeyPress = [campoChave, tipo](QChar& tecla) {
        QString texto = campoChave->text();
        const QString antes = texto;
        if (!teclaChavePix(tipo(), texto, tecla)) {
            tecla = QChar();
            return;
        }
        if (texto != antes)
            campoChave->setText(texto);
    };
    campoChave->onExit = [campoChave, tipo] {
        const QString erro = verificaChavePix(tipo(), campoChave->text());
        if (!erro.isEmpty()) {
            ui::messageDlg(erro, ui::mtError, ui::mbOK);
            campoChave->setFocus();
            ui::abort();
        }
        const QString gravada = chavePixGravada(campoChave->text());
        // Compared first so that leaving a key already in upper case does not put the dataset into
        // edit.
        if (gravada == campoChave->text())
            return;
        // A bound field stores the upper-case key; an unbound one shows it.
        auto* dados = dynamic_cast<ui::DataAware*>(campoChave);
        db::Field* f = dados ? dados->field() : nullptr;
        if (f) {
            db::Dataset* ds = dados->dataSet();
            if (ds->state() != db::DatasetState::Insert && ds->state() != db::DatasetState::Edit)
                ds->edit();
            f->setAsString(gravada);
        } else {
            campoChave->setText(gravada);
        }
    };
}

} // namespace finance
