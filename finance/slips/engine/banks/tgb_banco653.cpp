/*
 * Builds Banco Indusval slips and exchanges collection files for that bank. The slip texts are put
 * together here, while remittance and return files go to the shared Itaú CNAB 400 routines, which
 * get this rule's code and name.
 */
#include "finance/slips/engine/banks/tgb_banco653.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"
#include "finance/slips/engine/cnab/cnab400_itau.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco653::GetNomeBanco() const { return u"Banco Indusval S. A. - Voiter"_s; }

QString TgbBanco653::CalcularDigitoNossoNumero(const TgbTitulo& t) const { return DigitoModulo10(N(t.NossoNumero, 8)); }

QString TgbBanco653::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // 5 + 8 + 8 + 4 makes the 25 positions. CodigoEmpresaBanco has to be set on the title itself,
    // because TgbCedente::Assign does not carry it over.
    return u"30000"_s + N(t.NossoNumero, 8) + N(t.Cedente().CodigoEmpresaBanco, 8) + u"0000"_s;
}

void TgbBanco653::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoCedente, 9) + u"-"_s
                            + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = N(t.NossoNumero, 8);
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

bool TgbBanco653::LerRetorno(TgbCobranca& ACobranca, const QStringList& Retorno) const
{
    // The shared routine's bool result is handed back unchanged.
    return cnab::lerRetornoCnab400Itau(ACobranca, Retorno, Codigo(), GetNomeBanco());
}

bool TgbBanco653::GerarRemessa(TgbCobranca& ACobranca, QStringList& Remessa) const
{
    return cnab::gerarRemessaCnab400Itau(ACobranca, Remessa, Codigo(), GetNomeBanco());
}

} // namespace finance::slips
