#pragma once
// Utility and tax bills (FEBRABAN collection bar codes): the 44-digit code, its 48-digit typed line in four
// blocks of 12, the value and the due date the code carries.
#include <QDate>
#include <QString>

namespace finance {

struct TCodBarFEBRABAN {
    QString codigoBarra;
    QString linhaDigitavelBloco1, linhaDigitavelBloco2, linhaDigitavelBloco3, linhaDigitavelBloco4;
    QDate DataVencimento; // null when the code carries none (or one before the emission date)
    double Valor = 0;
    QString linhaDigitavel() const
    {
        return linhaDigitavelBloco1 + linhaDigitavelBloco2 + linhaDigitavelBloco3 + linhaDigitavelBloco4;
    }
};

// Modulo 10 for the value identifiers 6 and 7 (third character), else 11.
int moduloCodBarArrecadacao(const QString& codigoOuBloco1);

// Reads a bill code: exactly 44 digits with its general check digit (position 4). Empty answer when accepted
// (the record filled); else the message to show (the record then holds nothing).
QString LerCodBarFEBRABAN(const QString& CodigoBarra, const QDate& emissaoTitulo, TCodBarFEBRABAN& Resultado);

// The code has 44 characters and carries a valid due date not before the title's emission date.
bool DataCodBarValida(const QString& CodigoBarra, const QDate& emissaoTitulo);

// The check of a typed-line block as it is left (bloco1: the first block as typed so far). Empty when accepted;
// else the message, with `aviso` true for the two warnings (length, block 1 first) and false for the check digit.
QString verificaBlocoArrecadacao(const QString& bloco, const QString& bloco1, bool& aviso, bool& primeiroBloco);

} // namespace finance
