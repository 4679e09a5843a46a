#pragma once
// A filled title and a fixed engine clock for the bank-slip engine tests.
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_relogio.h"
#include <memory>

namespace slipstest {

// Agency 1234-5 post 07, account 0012345-6, beneficiary 7654321-8, agreement 123456, company code 00112233,
// own number 12345678, portfolio 109, contract 02 1234567-3, account type 01, instalment "1", due 2025-03-15,
// Julian date 0745, a trade duplicate; the bank code is the caller's.
inline std::unique_ptr<finance::slips::TgbTitulo> tituloFixture(const QString& banco)
{
    using namespace finance::slips;
    auto t = std::make_unique<TgbTitulo>();
    TgbContaBancaria& c = t->Cedente().ContaBancaria();
    c.Banco().setCodigo(banco);
    c.CodigoAgencia = "1234";
    c.DigitoAgencia = "5";
    c.PostoAgencia = "07";
    c.NumeroConta = "0012345";
    c.DigitoConta = "6";
    c.TipoConta = "01";
    c.TipoContrato = "02";
    c.NumeroContrato = "1234567";
    c.DigitoContrato = "3";
    t->Cedente().CodigoCedente = "7654321";
    t->Cedente().DigitoCodigoCedente = "8";
    t->Cedente().CodigoConvenio = "123456";
    t->Cedente().CodigoEmpresaBanco = "00112233";
    t->NossoNumero = "12345678";
    t->Carteira = "109";
    t->Parcela = "1";
    t->DataVencimento = QDate(2025, 3, 15);
    t->DataJuliana = "0745";
    t->EspecieDocumento = edDuplicataMercantil;
    return t;
}

// The engine's clock fixed for the test's life.
class RelogioFixo {
public:
    explicit RelogioFixo(const QDateTime& agora)
    {
        finance::slips::definirRelogioBoleto([agora] { return agora; });
    }
    ~RelogioFixo() { finance::slips::definirRelogioBoleto({}); }
};

} // namespace slipstest
