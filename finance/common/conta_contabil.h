#pragma once
// The unified chart of accounts as the finance editors read it: what an account code says of cost objects
// for a company, and whether a code may take a financial cost.
#include <QVariant>

namespace finance {

// The accounts of one code that belong to the company or to a company of which it is a branch.
struct FatosContaContabil {
    bool achou = false;
    int possui_centro_custo = 0;  // 1: the account takes cost objects
    int possui_objeto_custo = 0;  // how many objects the account permits
    QVariant codigo_objeto_custo; // the single permitted object, when exactly one
    QVariant descricao;           // its description
    qint64 codigo_conta_contabil = 0;
};
// marcador: the calling program's comment ("/*PRG #…*/") the statement carries.
FatosContaContabil LeFatosContaContabil(const QVariant& codigo_empenho, const QVariant& codigo_empresa,
                                        const char* marcador);
// The code is a financial commitment (active, for finance, of an expense or non-operating group) and the
// number of a leaf account of the company or of a company of which it is a branch.
bool ContaContabilFinanceira(const QVariant& codigo_empenho, const QVariant& codigo_empresa, const char* marcador);
// The select list over those commitments and accounts (aliases EM and CC; parameter :CODIGO_EMPRESA).
QString sqlContasFinanceiras(const char* marcador, const QString& colunas);

} // namespace finance
