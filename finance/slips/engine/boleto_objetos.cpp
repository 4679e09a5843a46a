/*
 * Copies and owns the objects of a slip, and asks the bank's rule for what depends on the bank. A
 * title owns its parties, a party its address and account, and an account its bank; the
 * constructors create these parts, and Assign copies values into them without replacing them. The
 * bank code stored at the end of that chain selects the rule through regraBanco. TgbTituloList
 * owns its titles through pointers, so a title keeps its address while others are added or
 * removed.
 */
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_texto.h"
#include "finance/slips/engine/titulo_regra.h"
#include "frame/routines/conversion_error.h"
#include <stdexcept>

namespace finance::slips {

// Copies field by field, so a field added to the class has to be added here too.
void TgbEndereco::Assign(const TgbEndereco& AEndereco)
{
    Rua = AEndereco.Rua;
    Numero = AEndereco.Numero;
    Complemento = AEndereco.Complemento;
    Bairro = AEndereco.Bairro;
    Cidade = AEndereco.Cidade;
    Estado = AEndereco.Estado;
    CEP = AEndereco.CEP;
    EMail = AEndereco.EMail;
}

// Goes through setCodigo, so the copy keeps the same normal form as a code set directly.
void TgbBanco::Assign(const TgbBanco& ABanco) { setCodigo(ABanco.Codigo()); }

// Keeps codigo_ either empty or fitted to three digits, never "000": "33" is stored as "033",
// while "0" clears it. Digito relies on this when it takes an empty code to mean no bank.
void TgbBanco::setCodigo(const QString& codigo)
{
    const QString ajustado = AjustarCampo(codigo, 3, false, u'0');
    if (ajustado == QStringLiteral("000"))
        codigo_.clear();
    else if (ajustado != codigo_)
        codigo_ = ajustado;
}

QString TgbBanco::Digito() const
{
    if (codigo_.isEmpty())
        return {};
    return DigitoModulo11(codigo_, 9, false);
}

QString TgbBanco::Nome() const
{
    // The result is dereferenced at once, so this relies on regraBanco raising an error, with one
    // of the two messages, when the bank or the operation is not available.
    return regraBanco(codigo_, OperacaoBanco::GetNomeBanco, QStringLiteral("O banco %s não está disponível"),
                      QStringLiteral("O nome do banco %s não está disponível"))
        ->GetNomeBanco();
}

TgbContaBancaria::TgbContaBancaria()
    : banco_(std::make_unique<TgbBanco>())
{
}

TgbContaBancaria::~TgbContaBancaria() = default;

void TgbContaBancaria::Assign(const TgbContaBancaria& AContaBancaria)
{
    // Copies into the existing bank object, so references obtained from Banco() stay valid.
    banco_->Assign(*AContaBancaria.banco_);
    CodigoAgencia = AContaBancaria.CodigoAgencia;
    DigitoAgencia = AContaBancaria.DigitoAgencia;
    PostoAgencia = AContaBancaria.PostoAgencia;
    NumeroConta = AContaBancaria.NumeroConta;
    DigitoConta = AContaBancaria.DigitoConta;
    NomeCliente = AContaBancaria.NomeCliente;
    TipoConta = AContaBancaria.TipoConta;
    UsoBanco = AContaBancaria.UsoBanco;
    TipoContrato = AContaBancaria.TipoContrato;
    NumeroContrato = AContaBancaria.NumeroContrato;
    DigitoContrato = AContaBancaria.DigitoContrato;
}

TgbPessoa::TgbPessoa()
    : endereco_(std::make_unique<TgbEndereco>())
    , conta_(std::make_unique<TgbContaBancaria>())
{
}

TgbPessoa::~TgbPessoa() = default;

// It is not virtual: called through a TgbPessoa reference to a TgbCedente, it copies the party
// part and leaves the agreement and beneficiary codes untouched.
void TgbPessoa::Assign(const TgbPessoa& APessoa)
{
    TipoInscricao = APessoa.TipoInscricao;
    NumeroCPFCGC = APessoa.NumeroCPFCGC;
    Nome = APessoa.Nome;
    EnderecoCedente = APessoa.EnderecoCedente;
    RazaoSocial = APessoa.RazaoSocial;
    endereco_->Assign(*APessoa.endereco_);
    conta_->Assign(*APessoa.conta_);
}

void TgbCedente::Assign(const TgbCedente& ACedente)
{
    TgbPessoa::Assign(ACedente);
    CodigoConvenio = ACedente.CodigoConvenio;
    CodigoCedente = ACedente.CodigoCedente;
    DigitoCodigoCedente = ACedente.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = ACedente.LinhaDigitavelRecibPagador;
    Cedente7posicoes = ACedente.Cedente7posicoes;
}

TgbTitulo::TgbTitulo()
    : cedente_(std::make_unique<TgbCedente>())
    , sacado_(std::make_unique<TgbPessoa>())
    , avalista_(std::make_unique<TgbPessoa>())
{
}

TgbTitulo::~TgbTitulo() = default;

// Copying is deleted for titles, so this is how their values are duplicated, and
// TgbTituloList::Add depends on it. A new field has to be added here or list copies will lack it.
// The fields left out keep the target's former values.
void TgbTitulo::Assign(const TgbTitulo& ATitulo)
{
    if (&ATitulo == this)
        return;
    OcorrenciaOriginal = ATitulo.OcorrenciaOriginal;
    TipoOcorrencia = ATitulo.TipoOcorrencia;
    MotivoRejeicaoComando = ATitulo.MotivoRejeicaoComando;
    cedente_->Assign(*ATitulo.cedente_);
    sacado_->Assign(*ATitulo.sacado_);
    avalista_->Assign(*ATitulo.avalista_);
    LocalPagamento = ATitulo.LocalPagamento;
    SeuNumero = ATitulo.SeuNumero;
    NossoNumero = ATitulo.NossoNumero;
    NumeroDocumento = ATitulo.NumeroDocumento;
    Carteira = ATitulo.Carteira;
    AceiteDocumento = ATitulo.AceiteDocumento;
    ImprimeComprovanteEntrega = ATitulo.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = ATitulo.ImprimeFichaRegistro;
    EspecieDocumento = ATitulo.EspecieDocumento;
    DataProcessamento = ATitulo.DataProcessamento;
    DataDocumento = ATitulo.DataDocumento;
    DataVencimento = ATitulo.DataVencimento;
    DataOcorrencia = ATitulo.DataOcorrencia;
    DataCredito = ATitulo.DataCredito;
    DataAbatimento = ATitulo.DataAbatimento;
    DataDesconto = ATitulo.DataDesconto;
    DataMoraJuros = ATitulo.DataMoraJuros;
    DataProtesto = ATitulo.DataProtesto;
    DataBaixa = ATitulo.DataBaixa;
    ValorDocumento = ATitulo.ValorDocumento;
    DescontoAbatimento = ATitulo.DescontoAbatimento;
    ValorCobrado = ATitulo.ValorCobrado;
    ValorDespesaCobranca = ATitulo.ValorDespesaCobranca;
    ValorAbatimento = ATitulo.ValorAbatimento;
    ValorDesconto = ATitulo.ValorDesconto;
    ValorMoraJuros = ATitulo.ValorMoraJuros;
    ValorIOF = ATitulo.ValorIOF;
    ValorOutrasDespesas = ATitulo.ValorOutrasDespesas;
    ValorOutrosCreditos = ATitulo.ValorOutrosCreditos;
    Instrucoes = ATitulo.Instrucoes;
    EmissaoBoleto = ATitulo.EmissaoBoleto;
    Parcela = ATitulo.Parcela;
    TipoIdentificadorBoleto = ATitulo.TipoIdentificadorBoleto;
    CobrancaRegistrada = ATitulo.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = ATitulo.GeraObsevacaoPadraoVariaveis;
}

// Gives the bank code shown in error messages, where 229 appears as 237. A title without a bank
// code shows "000", because the empty code is fitted to three digits again.
QString codigoBancoNaMensagem(const TgbTitulo& titulo)
{
    const QString codigo = AjustarCampo(titulo.Cedente().ContaBancaria().Banco().Codigo(), 3, false, u'0');
    return codigo == QStringLiteral("229") ? QStringLiteral("237") : codigo;
}

QString TgbTitulo::DigitoNossoNumero() const
{
    // The rule is looked up by the stored code; the substituted code from codigoBancoNaMensagem
    // serves the messages alone.
    return regraBanco(cedente_->ContaBancaria().Banco().Codigo(), OperacaoBanco::CalcularDigitoNossoNumero,
                      QStringLiteral("Os boletos para o banco %s não estão disponíveis"),
                      QStringLiteral("O cálculo do dígito do nosso número para o banco %s não está disponível"),
                      codigoBancoNaMensagem(*this))
        ->CalcularDigitoNossoNumero(*this);
}

// Adds the three values as decimals and takes no remainder: "10", "20" and "5" add up to 35. The
// first text that does not parse stops the sum with a ConversionError quoting it.
QString TgbTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const
{
    db::Decimal soma;
    for (const QString& valor : {Valor1, Valor2, Valor3}) {
        db::Decimal d;
        if (!db::Decimal::parse(valor, d))
            throw frame::ConversionError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(valor));
        soma += d;
    }
    return soma.toDisplayString();
}

TgbTituloList::TgbTituloList() = default;
TgbTituloList::~TgbTituloList() = default;

// Returns the copy's index, 0 for the first title. The copy is a plain TgbTitulo even when the
// argument is a descendant, so FindInstanceOf will not find it by the descendant's type; Insert
// keeps the type.
int TgbTituloList::Add(const TgbTitulo& ATitulo)
{
    auto copia = std::make_unique<TgbTitulo>();
    copia->Assign(ATitulo);
    itens_.push_back(std::move(copia));
    return Count() - 1;
}

// Index may equal Count(), which appends: with three titles, 3 is accepted and 4 throws. The
// pointer is taken by value, so a refused title is freed as well. It must not be null, since
// GetItem dereferences what is stored.
void TgbTituloList::Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo)
{
    if (Index < 0 || Index > Count())
        throw std::out_of_range("TgbTituloList::Insert: index out of bounds");
    itens_.insert(itens_.begin() + Index, std::move(ATitulo));
}

void TgbTituloList::SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo)
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("TgbTituloList::SetItem: index out of bounds");
    // The title stored here before is freed, which ends any reference GetItem gave to it.
    itens_[size_t(Index)] = std::move(ATitulo);
}

// The list keeps ownership; the reference holds until that title is removed, replaced or cleared.
// A const list still gives a title that can be changed.
TgbTitulo& TgbTituloList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("TgbTituloList::GetItem: index out of bounds");
    return *itens_[size_t(Index)];
}

int TgbTituloList::Remove(const TgbTitulo* ATitulo)
{
    const int i = IndexOf(ATitulo);
    // Erasing frees the title, so ATitulo must not be used afterwards, and later titles move down
    // by one index.
    if (i >= 0)
        itens_.erase(itens_.begin() + i);
    return i;
}

// Compares addresses, not contents: the title a caller passed to Add is not found, because the
// list holds a copy of it.
int TgbTituloList::IndexOf(const TgbTitulo* ATitulo) const
{
    for (int i = 0; i < Count(); ++i)
        if (itens_[size_t(i)].get() == ATitulo)
            return i;
    return -1;
}

void TgbTituloList::Clear() { itens_.clear(); }

// Creates the list at once, so Titulos() can be used on a new object.
TgbCobranca::TgbCobranca()
    : titulos_(std::make_unique<TgbTituloList>())
{
}

TgbCobranca::~TgbCobranca() = default;

} // namespace finance::slips
