#pragma once
// The deposit account of a bank or cheque receipt: an active account the settlement type may move and,
// with the installation's local-company setting, of the local company or of a company that has it as
// branch. The check of a typed number and the search over the same accounts.
#include <QString>
#include <QVariant>

namespace ui {
class Edit;
}

namespace finance {

// The refusal of an account that is not one of these.
inline const QString kContaRecebimentoInvalida = QStringLiteral("Número de Conta Corrente Inválido !");

struct ContaRecebimento {
    bool achou = false;
    qint64 sequencial = 0;
    qint64 empresa = 0;
    QString nome;
    QString codigoBanco;
    QString nomeBanco;
    QString agencia;
    QString nomeAgencia;
};

ContaRecebimento LeContaRecebimento(const QString& codigoTipo, const QString& numero, qint64 local);
// The global word search over the accounts by name ("Conta", "Nome", "Agência", and "Banco" with
// colunaBanco); the chosen number, null when cancelled.
QVariant PesquisaContaRecebimento(const QString& codigoTipo, qint64 local, bool colunaBanco);
// The search from the account field's button: the field takes the focus back and, when one was chosen,
// its number; true then.
bool EscolheContaRecebimento(ui::Edit& numero, const QString& codigoTipo, qint64 local, bool colunaBanco);

} // namespace finance
