/*
 * Checks the title objects of the slip engine before any bank rule comes in: the values a new
 * title and driver start with, the capacity of short texts, what Assign copies and who owns the
 * titles in a list. The Assign and list tests start from the fixture title, whose filled fields
 * tell a copied value from a default. Every test builds its own objects, so the tests can run in
 * any order.
 */
#include "finance/slips/engine/boleto_objetos.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;

namespace {
// Adds nothing but a type of its own, so that an exact match and an is-a match in FindInstanceOf
// give different answers on the same list.
class TituloDerivado : public TgbTitulo { };
} // namespace

TEST(BoletoObjetos, DefaultsOfANewTitleAndDriver)
{
    TgbTitulo t;
    EXPECT_EQ(t.LocalPagamento, u"PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"_s);
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_TRUE(t.OcorrenciaOriginal.isEmpty());
    EXPECT_TRUE(t.ValorDocumento.isZero());
    EXPECT_FALSE(t.DataVencimento.isValid());
    EXPECT_TRUE(t.Instrucoes.isEmpty());
    EXPECT_TRUE(t.Cedente().ContaBancaria().Banco().Codigo().isEmpty());
    // Pinning the numbers catches an enumerator inserted or dropped in a way that shifts these
    // values.
    EXPECT_EQ(int(toRetornoOutrasOcorrencias), 70);
    EXPECT_EQ(int(edWarrant), 30);

    TgbCobranca c;
    EXPECT_EQ(c.LayoutArquivo, laCNAB400);
    EXPECT_EQ(c.TipoMovimento, tmRetorno);
    EXPECT_EQ(c.Titulos().Count(), 0);
}

TEST(BoletoObjetos, ShortTextsKeepTheirCapacity)
{
    TgbEndereco e;
    // Three characters go into two places and nine into eight; the excess falls off the right end
    // and nothing is thrown.
    e.Estado = u"SPX"_s;
    e.CEP = u"013101001"_s;
    EXPECT_EQ(QString(e.Estado), u"SP"_s);
    EXPECT_EQ(QString(e.CEP), u"01310100"_s);
}

TEST(BoletoObjetos, AssignCopiesTheListedFieldsOnly)
{
    auto origem = slipstest::tituloFixture(u"237"_s);
    TgbContaBancaria& co = origem->Cedente().ContaBancaria();
    co.BancoCorrespondente = u"422"_s;
    co.CodigoAgenciaCorrespondente = u"11"_s;
    co.CIP = u"130"_s;
    co.BoletoResponsabilidade = u"S"_s;
    co.ImprimirDigitoBoleto = 1;
    co.NossoNumeroRegraPadrao = 1;
    co.UsoBanco = u"USO"_s;
    origem->Cedente().IdentificacaoEmpresa = u"EMP"_s;
    origem->ChaveASBACE = u"origem"_s;
    origem->ValorDocumento = db::Decimal::fromUnits(1050, 2);
    origem->Instrucoes = QStringList{u"linha 1"_s, u"linha 2"_s};
    origem->Sacado().Nome = u"Pagador"_s;
    origem->Sacado().Endereco().Cidade = u"Campinas"_s;
    origem->SacadoAvalista().NumeroCPFCGC = u"123"_s;
    origem->GeraObsevacaoPadraoVariaveis = 1;

    // The destination gets values of its own first, because a field left empty on both sides could
    // not show whether Assign had touched it.
    TgbTitulo destino;
    TgbContaBancaria& cd = destino.Cedente().ContaBancaria();
    destino.DataJuliana = u"0999"_s;
    destino.ChaveASBACE = u"destino"_s;
    cd.BancoCorrespondente = u"320"_s;
    cd.CIP = u"999"_s;
    cd.NossoNumeroRegraPadrao = 2;
    destino.Cedente().IdentificacaoEmpresa = u"MINHA"_s;
    destino.Cedente().CodigoEmpresaBanco = u"77"_s;

    // Assign reaches into the nested objects too: payer, payer's address, guarantor, beneficiary
    // and bank account.
    destino.Assign(*origem);
    EXPECT_EQ(destino.NossoNumero, u"12345678"_s);
    EXPECT_EQ(destino.ValorDocumento, db::Decimal::fromUnits(1050, 2));
    EXPECT_EQ(destino.Instrucoes, origem->Instrucoes);
    EXPECT_EQ(destino.Sacado().Endereco().Cidade, u"Campinas"_s);
    EXPECT_EQ(destino.SacadoAvalista().NumeroCPFCGC, u"123"_s);
    EXPECT_EQ(destino.GeraObsevacaoPadraoVariaveis, 1);
    EXPECT_EQ(cd.Banco().Codigo(), u"237"_s);
    EXPECT_EQ(cd.CodigoAgencia, u"1234"_s);
    EXPECT_EQ(cd.UsoBanco, u"USO"_s);
    EXPECT_EQ(destino.Cedente().CodigoCedente, u"7654321"_s);
    // Kept from before.
    EXPECT_EQ(destino.DataJuliana, u"0999"_s);
    EXPECT_EQ(destino.ChaveASBACE, u"destino"_s);
    EXPECT_EQ(cd.BancoCorrespondente, u"320"_s);
    // Never set on the destination, so an empty text proves that the source's "11" stayed behind;
    // the two defaults further down work the same way.
    EXPECT_TRUE(cd.CodigoAgenciaCorrespondente.isEmpty());
    EXPECT_EQ(cd.CIP, u"999"_s);
    EXPECT_TRUE(cd.BoletoResponsabilidade.isEmpty());
    EXPECT_EQ(cd.ImprimirDigitoBoleto, 0);
    EXPECT_EQ(cd.NossoNumeroRegraPadrao, 2);
    EXPECT_EQ(destino.Cedente().IdentificacaoEmpresa, u"MINHA"_s);
    EXPECT_EQ(destino.Cedente().CodigoEmpresaBanco, u"77"_s);
}

TEST(BoletoObjetos, TitleListOwnsItsTitles)
{
    TgbTituloList lista;
    {
        auto t = slipstest::tituloFixture(u"341"_s);
        EXPECT_EQ(lista.Add(*t), 0);
        // Changed after Add, yet the list still holds 12345678, so the list has its own copy and
        // not a reference to the caller's title.
        t->NossoNumero = u"outro"_s;
    } // the caller's title is gone
    EXPECT_EQ(lista[0].NossoNumero, u"12345678"_s);
    EXPECT_EQ(lista[0].Cedente().ContaBancaria().Banco().Codigo(), u"341"_s);

    auto proprio = std::make_unique<TituloDerivado>();
    // Taken before the move, since the unique_ptr is null afterwards and the address is needed to
    // find the title again.
    TgbTitulo* p = proprio.get();
    lista.Insert(0, std::move(proprio));
    EXPECT_EQ(lista.IndexOf(p), 0);
    // With true only the exact type counts, so the derived title at 0 is passed over and TgbTitulo
    // is found at 1. With false a derived title also counts as its base, which gives 0. The second
    // argument is the index to start from: from 1 there is no derived title left, and a start past
    // the end gives -1 as well.
    EXPECT_EQ(lista.FindInstanceOf<TituloDerivado>(true), 0);
    EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(true), 1);
    EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(false), 0);
    EXPECT_EQ(lista.FindInstanceOf<TituloDerivado>(false, 1), -1);
    EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(false, 5), -1);

    lista.SetItem(1, std::make_unique<TgbTitulo>());
    EXPECT_TRUE(lista[1].NossoNumero.isEmpty());
    EXPECT_EQ(lista.Remove(p), 0);
    EXPECT_EQ(lista.Count(), 1);
    // Removing a title that is no longer in the list reports -1, whereas an index past the end
    // throws.
    EXPECT_EQ(lista.Remove(p), -1);
    EXPECT_THROW(lista.GetItem(3), std::out_of_range);
}

TEST(BoletoObjetos, ModuloHsbcAddsTheThreeNumbers)
{
    TgbTitulo t;
    // The numbers come in and go out as text with a decimal comma: 1,5 + 2 + 0,25 = 3,75.
    EXPECT_EQ(t.ModuloHsbc(u"1,5"_s, u"2"_s, u"0,25"_s), u"3,75"_s);
}
