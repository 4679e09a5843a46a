#pragma once
// The objects of the bank-slip engine: a title with its beneficiary, payer and guarantor, their addresses and
// bank accounts, the bar code read from a title, a list of titles and the remittance/return driver.
#include "finance/slips/engine/boleto_tipos.h"
#include "platform/db/decimal.h"
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <memory>
#include <typeinfo>
#include <vector>

class QImage;

namespace finance::slips {

class TBoletoLayout;
class TBoleto;
class TBoleto104;
class TBoleto021;
class TBoletoSemRegistro;

class TgbEndereco {
public:
    void Assign(const TgbEndereco& AEndereco);

    QString Rua, Numero, Complemento, Bairro, Cidade;
    TEstado Estado;
    TCEP CEP;
    QString EMail;
};

// Holds a bank code only; the bank's rules are reached through the rule registry.
class TgbBanco {
public:
    void Assign(const TgbBanco& ABanco);

    const QString& Codigo() const { return codigo_; }
    // Fitted to three digits filled left with "0"; "000" (an empty value too) clears the code.
    void setCodigo(const QString& codigo);
    // The code's modulo-11 digit; empty for no code.
    QString Digito() const;
    // The name of the bank's rule class.
    QString Nome() const;

private:
    QString codigo_;
};

class TgbContaBancaria {
public:
    TgbContaBancaria();
    ~TgbContaBancaria();
    // The bank and the account's own fields; not the correspondent fields, CIP, BoletoResponsabilidade,
    // ImprimirDigitoBoleto nor NossoNumeroRegraPadrao.
    void Assign(const TgbContaBancaria& AContaBancaria);

    TgbBanco& Banco() { return *banco_; }
    const TgbBanco& Banco() const { return *banco_; }

    QString CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    QString BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente, NumeroContaCorrespondente,
        DigitoContaCorrespondente;
    QString CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
    QString BoletoResponsabilidade;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;

private:
    std::unique_ptr<TgbBanco> banco_;
};

class TgbPessoa {
public:
    TgbPessoa();
    virtual ~TgbPessoa();
    void Assign(const TgbPessoa& APessoa);

    TgbEndereco& Endereco() { return *endereco_; }
    const TgbEndereco& Endereco() const { return *endereco_; }
    TgbContaBancaria& ContaBancaria() { return *conta_; }
    const TgbContaBancaria& ContaBancaria() const { return *conta_; }

    TTipoInscricao TipoInscricao = tiPessoaFisica;
    QString NumeroCPFCGC, Nome, EnderecoCedente, RazaoSocial;

private:
    std::unique_ptr<TgbEndereco> endereco_;
    std::unique_ptr<TgbContaBancaria> conta_;
};

class TgbCedente : public TgbPessoa {
public:
    // The party, then the agreement and beneficiary codes (not IdentificacaoEmpresa nor CodigoEmpresaBanco).
    void Assign(const TgbCedente& ACedente);

    QString CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente;
    QString LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;
};

// The 44-digit bar code of a slip.
class TgbCobCodBar {
public:
    QString Codigo;
    // The typed line: five fields, 47 digits in 54 characters.
    QString LinhaDigitavel() const;
    // Interleaved 2 of 5 narrow/wide pattern of the code, or "Erro".
    QString PadraoBarras() const;
    // The bars 50 pixels high, a pixel per narrow and three per wide element.
    QImage Imagem() const;
};

class TgbTitulo {
public:
    TgbTitulo();
    virtual ~TgbTitulo();
    TgbTitulo(const TgbTitulo&) = delete;
    TgbTitulo& operator=(const TgbTitulo&) = delete;
    // Every field but DataJuliana and ChaveASBACE.
    void Assign(const TgbTitulo& ATitulo);

    TgbCedente& Cedente() { return *cedente_; }
    const TgbCedente& Cedente() const { return *cedente_; }
    TgbPessoa& Sacado() { return *sacado_; }
    const TgbPessoa& Sacado() const { return *sacado_; }
    TgbPessoa& SacadoAvalista() { return *avalista_; }
    const TgbPessoa& SacadoAvalista() const { return *avalista_; }

    // The bar code of the title (the caller's); sets ChaveASBACE.
    std::unique_ptr<TgbCobCodBar> CodigoBarra();
    // The own number's check digit by the bank's rule.
    QString DigitoNossoNumero() const;
    // The three texts read as numbers and added; nothing calls it.
    QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;

    // The slip in its layout (chosen by bank and collection mode): shown in the preview until it is closed,
    // printed on the layout's printer, or written as an A4 PDF in the user's temporary folder (then printed for
    // an Operacao starting "I", shown for "V"); MensagemInstrucao gets the printed instruction lines. The
    // path of the PDF is returned; a failure raises and writes no file.
    void Visualizar();
    void Imprimir();
    // Where Imprimir sends the slips: empty (the default) the layout's printer; a folder, one PDF file per slip
    // there ("boleto-0001.pdf" and on), as a print to file.
    static void DefinirSaidaImpressao(const QString& pasta);
    QString GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao);
    // The general layout's first page, monochrome, at 96 dpi; and its compensation slip cut out of it.
    QImage ImagemBoleto();
    QImage ImagemFichaCompensacao();

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    QString OcorrenciaOriginal, MotivoRejeicaoComando;
    QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    QString SeuNumero, NossoNumero, NumeroDocumento, Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    // A null date is no date.
    QDate DataProcessamento, DataDocumento, DataVencimento, DataOcorrencia, DataCredito, DataAbatimento, DataDesconto,
        DataMoraJuros, DataProtesto, DataBaixa;
    db::Decimal ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorMoraJuros, ValorIOF,
        ValorOutrasDespesas, ValorOutrosCreditos;
    QStringList Instrucoes;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    db::Decimal DescontoAbatimento, ValorCobrado;
    QString Parcela;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    QString DataJuliana;
    QString ChaveASBACE;
    int GeraObsevacaoPadraoVariaveis = 0;

private:
    friend class TBoletoLayout;
    // The layout fillers; a title without own number raises before anything is written.
    void PreencherBoleto(TBoleto& layout);
    void PreencherBoleto104(TBoleto104& layout);
    void PreencherBoleto021(TBoleto021& layout);
    void PreencherBoletoSemRegistro(TBoletoSemRegistro& layout);
    // The layout of the title's bank and collection mode, filled.
    std::unique_ptr<TBoletoLayout> LayoutPreenchido();

    std::unique_ptr<TgbCedente> cedente_;
    std::unique_ptr<TgbPessoa> sacado_;
    std::unique_ptr<TgbPessoa> avalista_;
};

// An owning list of titles.
class TgbTituloList {
public:
    TgbTituloList();
    ~TgbTituloList();
    TgbTituloList(const TgbTituloList&) = delete;
    TgbTituloList& operator=(const TgbTituloList&) = delete;

    int Count() const { return int(itens_.size()); }
    // A copy of the title appended; the caller keeps its own.
    int Add(const TgbTitulo& ATitulo);
    // The title itself goes into the list, which owns it from then on.
    void Insert(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    void SetItem(int Index, std::unique_ptr<TgbTitulo> ATitulo);
    TgbTitulo& GetItem(int Index) const;
    TgbTitulo& operator[](int Index) const { return GetItem(Index); }
    // Removes and frees the title; its former index, or -1 when it is not in the list.
    int Remove(const TgbTitulo* ATitulo);
    int IndexOf(const TgbTitulo* ATitulo) const;
    void Clear();
    // The first index from AStartAt on whose title is exactly a T (AExact) or a T or descendant; -1 if none.
    template <class T>
    int FindInstanceOf(bool AExact, int AStartAt = 0) const
    {
        for (int i = qMax(0, AStartAt); i < Count(); ++i) {
            const TgbTitulo* t = itens_[size_t(i)].get();
            if (AExact ? typeid(*t) == typeid(T) : dynamic_cast<const T*>(t) != nullptr)
                return i;
        }
        return -1;
    }

private:
    std::vector<std::unique_ptr<TgbTitulo>> itens_;
};

// The remittance and return driver: a list of titles written to or read from a bank's collection file.
class TgbCobranca {
public:
    TgbCobranca();
    ~TgbCobranca();
    TgbCobranca(const TgbCobranca&) = delete;
    TgbCobranca& operator=(const TgbCobranca&) = delete;

    TgbTituloList& Titulos() { return *titulos_; }
    const TgbTituloList& Titulos() const { return *titulos_; }

    // Writes NomeArquivo from the titles by the first title's bank.
    bool GerarRemessa();
    // Reads NomeArquivo into the titles.
    bool LerRetorno();
    // The text report of the file and its titles (the caller's).
    std::unique_ptr<QStringList> Relatorio() const;

    QString NomeArquivo;
    int NumeroArquivo = 0;
    QDateTime DataArquivo;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;

private:
    std::unique_ptr<TgbTituloList> titulos_;
};

} // namespace finance::slips
