#pragma once
// The current account a species-change instruction of the batch instructions (TF_Instrucao_Titulo) carries.
#include <QString>

namespace finance {

class TContaCorrente {
public:
    double sequencialContaCorrente = 0;
    QString numeroConta;
    double codigoBanco = 0;
    QString descricaoConta;
    QString nomeBanco;
    QString codigoAgencia;
    QString nomeAgencia;

    // The account of that key with its bank and agency; every field cleared when there is none.
    void carregaDados(double sequencial);
    void limpaDados();
    double getSequencialContaCorrente() const { return sequencialContaCorrente; }
};

} // namespace finance
