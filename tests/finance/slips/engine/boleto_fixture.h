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

// The first published Itaú slip, with a payer, guarantor and a few instructions.
inline std::unique_ptr<finance::slips::TgbTitulo> tituloItauComPagador()
{
    using namespace finance::slips;
    using namespace Qt::StringLiterals;
    auto t = tituloFixture(u"341"_s);
    t->Cedente().ContaBancaria().CodigoAgencia = u"0810"_s;
    t->Cedente().ContaBancaria().NumeroConta = u"53678"_s;
    t->Cedente().CodigoCedente = u"53678"_s;
    t->Cedente().DigitoCodigoCedente = u"9"_s;
    t->Cedente().Nome = u"Transportes Ação Ltda"_s;
    t->Cedente().NumeroCPFCGC = u"12345678000190"_s;
    t->Carteira = u"175"_s;
    t->NossoNumero = u"12345678"_s;
    t->NumeroDocumento = u"CTE-1001"_s;
    t->DataVencimento = QDate(2009, 8, 14);
    t->DataDocumento = QDate(2009, 8, 1);
    t->ValorDocumento = db::Decimal();
    t->Sacado().Nome = u"Cliente São João"_s;
    t->Sacado().TipoInscricao = tiPessoaFisica;
    t->Sacado().NumeroCPFCGC = u"12345678901"_s;
    t->Sacado().Endereco().Rua = u"Rua das Flores"_s;
    t->Sacado().Endereco().Numero = u"12"_s;
    t->Sacado().Endereco().Complemento = u"sala 3"_s;
    t->Sacado().Endereco().CEP = u"01310100"_s;
    t->Sacado().Endereco().Bairro = u"Centro"_s;
    t->Sacado().Endereco().Cidade = u"São Paulo"_s;
    t->Sacado().Endereco().Estado = u"SP"_s;
    t->Instrucoes = QStringList{u"Não receber após 30 dias"_s};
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
