#pragma once
// The outside boleto component "CobreBemX.ContaCorrente" as the slip window uses it: one object per account,
// its defaults, one collection document per slip and the print without preview. On the original platform it
// is a COM automation class; here it is this contract, created through the creation point below, which no
// code of the module fills (an installation's plug-in may). Until then creating it raises the creation
// point's error naming "CobreBemX.ContaCorrente". tests/peers/cobrebemx is a stand-in built that way.
#include "frame/api/creation_point.h"
#include <QString>
#include <deque>
#include <memory>
#include <vector>

namespace finance::slips {

struct CobreBemXSmtp {
    QString Servidor;
    int Porta = 0;
    QString Usuario;
    QString Senha; // a secret: never logged, shown or put in a message
};

struct CobreBemXEmailFrom {
    QString Endereco;
    QString Nome;
};

struct CobreBemXPadroesEmail {
    QString Assunto;
    CobreBemXEmailFrom EmailFrom;
    int FormaEnvio = 0;
};

struct CobreBemXPadroesBoletoEmail {
    CobreBemXSmtp SMTP;
    QString URLImagensCodigoBarras;
    QString URLLogotipo;
    CobreBemXPadroesEmail PadroesEmail;
};

struct CobreBemXPadroesBoletoImpresso {
    QString LayoutBoleto;
    QString HTMLReciboPersonalizado;
    QString CaminhoImagensCodigoBarras;
    QString ArquivoLogotipo;
    int MargemSuperior = 0;
};

struct CobreBemXPadroesBoleto {
    CobreBemXPadroesBoletoEmail PadroesBoletoEmail;
    CobreBemXPadroesBoletoImpresso PadroesBoletoImpresso;
};

struct CobreBemXEnderecoEmail {
    QString Nome;
    QString Endereco;
};

struct CobreBemXEnderecosEmail {
    std::vector<CobreBemXEnderecoEmail> itens;
    CobreBemXEnderecoEmail& Add() { return itens.emplace_back(); }
};

struct CobreBemXControleProcessamento {
    int Imprime = 0;
    int EnviaEmail = 0;
    int GravaRemessa = 0;
};

struct CobreBemXPadroesDocumento {
    QString Demonstrativo;
    QString InstrucoesCaixa;
};

// One collection document (a slip) of the component.
struct CobreBemXDocumento {
    QString NumeroDocumento;
    QString NomeSacado;
    QString CPFSacado, CNPJSacado;
    QString EnderecoSacado, BairroSacado, CidadeSacado, EstadoSacado, CepSacado;
    QString DataDocumento, DataVencimento, DataProcessamento; // "dd/mm/yyyy"
    double ValorDocumento = 0;
    double ValorJurosDiaAtraso = 0;
    double PercentualJurosDiaAtraso = 0;
    double valorMultaAtraso = 0;
    double PercentualMultaAtraso = 0;
    double ValorDesconto = 0;
    double ValorOutrosAcrescimos = 0;
    CobreBemXPadroesDocumento PadroesBoleto;
    CobreBemXEnderecosEmail EnderecosEmailSacado;
    CobreBemXControleProcessamento ControleProcessamentoDocumento;
    QString NossoNumero;
    bool CalculaDacNossoNumero = false;
};

struct CobreBemXDocumentosCobranca {
    std::deque<CobreBemXDocumento> itens;
    void Clear() { itens.clear(); }
    CobreBemXDocumento& Add() { return itens.emplace_back(); }
};

// The account object. Properties are written in the order the slip window sets them.
class CobreBemXContaCorrente {
public:
    virtual ~CobreBemXContaCorrente() = default;

    virtual QString CodigoAgencia() const = 0;
    virtual void setCodigoAgencia(const QString& valor) = 0;
    virtual void setNumeroContaCorrente(const QString& valor) = 0;
    virtual void setCodigoCedente(const QString& valor) = 0;
    virtual void setInicioNossoNumero(const QString& valor) = 0;
    virtual void setFimNossoNumero(const QString& valor) = 0;
    virtual void setProximoNossoNumero(const QString& valor) = 0;
    virtual CobreBemXPadroesBoleto& PadroesBoleto() = 0;
    virtual CobreBemXDocumentosCobranca& DocumentosCobranca() = 0;
    // The own number's mask length, as the component reads it.
    virtual int MascaraNossoNumero() = 0;
    // Prints the documents without preview.
    virtual void ImprimeBoletosSemPreview() = 0;
};

frame::CreationPoint<std::unique_ptr<CobreBemXContaCorrente>>& cobreBemXCreation();

// An installation provides the component as a plug-in library listed under Libraries in the [CobreBemX]
// section of its settings file; the library exports
//   extern "C" void cte_instala_cobrebemx(void* ponto); // the creation point above
// and installs its creator there.
inline constexpr const char* kEntradaCobreBemX = "cte_instala_cobrebemx";
// Loads the listed libraries not loaded yet; raises std::runtime_error naming one that cannot be loaded.
void carregaComponenteCobreBemX();

} // namespace finance::slips
