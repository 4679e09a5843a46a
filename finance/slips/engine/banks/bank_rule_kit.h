#pragma once
// What the banks' rule classes share: the fitting notation of their tables and the rules more than one bank
// uses.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"

namespace finance::slips::kit {

// A field fitted to the width, filled left with "0" (a longer one keeps its rightmost characters).
inline QString N(const QString& valor, int tamanho) { return AjustarCampo(valor, tamanho, false, u'0'); }
// A text fitted to the width, filled right with blanks.
inline QString T(const QString& valor, int tamanho) { return AjustarCampo(valor, tamanho, true, u' '); }

inline const TgbContaBancaria& conta(const TgbTitulo& t) { return t.Cedente().ContaBancaria(); }

// Modulo 11 with weights 2 to 7 over the text: "P" for remainder 1, "0" for 0, else 11 - remainder.
QString digitoBradesco(const QString& texto);

// The two-digit year of the engine's clock.
QString anoCorrente2();

// W: 7, or the length of the beneficiary code when it is longer.
int larguraCedente(const TgbTitulo& t);

// "UsoBanco"[largura] when it is not blank, else the caller's text.
void usoBancoSePreenchido(const TgbTitulo& t, int largura, QString& AUsoBanco);

// Agency part, "/", portfolio[3], "/", own number[10], the separator and the digit (the own-number box of banks
// 212, 224, 246, 604, 643 and 707).
QString nossoNumeroAgenciaCarteira(const QString& agencia, const TgbTitulo& t, const QString& separador,
                                   const QString& dv);

// The correspondent bank of the account without leading zeros (empty for none).
QString correspondente(const TgbTitulo& t);

// Banks 275 and 356: modulo 10 over own number[15], agency and account.
QString digitoNossoNumeroAgenciaConta(const TgbTitulo& t);

} // namespace finance::slips::kit
