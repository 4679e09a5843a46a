#pragma once
// The rules of the printed slip that depend on the layout, the section, the bank or the collection mode, one
// lookup each.
#include <QString>

namespace finance::slips::layout {

enum class Variante { Geral, Caixa104, Banestes021, SemRegistro };
enum class Secao { Entrega, Recibo, Registro, Compensacao };

// Suffix of the section's item names: "Entrega", "" (payer's receipt), "2", "3".
QString sufixo(Secao secao);

// The bank-code box.
QString caixaCodigoBanco(Variante v, Secao s, const QString& codigo, const QString& digito,
                         const QString& correspondente);

// The place-of-payment caption; the text's type size (0: the layout's own, 8).
QString legendaLocalPagamento(Variante v, Secao s, const QString& codigo, const QString& correspondente,
                              const QString& nomeBanco);
double tamanhoLocalPagamento(Variante v, Secao s, const QString& codigo);

// The beneficiary line.
QString linhaBeneficiario(Variante v, Secao s, const QString& nome, const QString& correspondente, const QString& cnpj);

// Where the beneficiary's name, address and caption go, in the layout's units (pixels at 96 dpi from the
// section's top left).
struct ArranjoBeneficiario {
    int nomeLeft, nomeTop, enderecoTop, legendaTop;
    bool enderecoVisivel;
    bool operator==(const ArranjoBeneficiario&) const = default;
};
ArranjoBeneficiario arranjoBeneficiario(Secao s, bool comEndereco);
// Whether the section follows the arrangement table (else: always the arrangement without address).
bool segueArranjo(Variante v, Secao s);

// The instruction caption by BoletoResponsabilidade.
QString legendaInstrucoes(Variante v, Secao s, const QString& responsabilidade);

// The logo brand of the bank (empty: none), whether the bank's name shows beside it and in what size.
struct LogoBanco {
    QString marca;
    bool nomeVisivel = true;
    double tamanhoNome = 10;
    bool nomeNegrito = false;
    bool operator==(const LogoBanco&) const = default;
};
LogoBanco logoBanco(Variante v, Secao s, const QString& codigo);

// Fields that depend on the bank or the collection mode ("semRegistro": bank 399 with CobrancaRegistrada 0).
QString especieDocumentoImpressa(Variante v, const QString& codigo, bool semRegistro, const QString& especie);
QString especieMoeda(Variante v, const QString& codigo);
QString carteiraImpressa(Variante v, const QString& codigo, int cobrancaRegistrada, const QString& carteira);
// Bank 341 unregistered in the general layout: the discount, additions and charged boxes and two captions blank.
bool valoresEmBranco(Variante v, const QString& codigo, int cobrancaRegistrada);
QString codigoBaixa(Variante v, const QString& codigo, int cobrancaRegistrada, const QString& nossoNumero);

// The digits of numero laid into the pattern, one for each "0" of it; a missing digit leaves a blank. Leading
// zeros beyond the pattern's places are dropped (the payer's CNPJ comes as a 15-digit number).
QString AplicarPadrao(const QString& padrao, const QString& numero);

} // namespace finance::slips::layout
