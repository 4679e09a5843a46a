#pragma once
// The bank-rule registry: one rule class per bank, registered under "TgbBanco" + its three-digit code, created
// afresh for every call.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace finance::slips {

class TgbTitulo;
class TgbCobranca;

enum class OperacaoBanco {
    GetNomeBanco,
    GetCampoLivreCodigoBarra,
    CalcularDigitoNossoNumero,
    FormatarBoleto,
    LerRetorno,
    GerarRemessa,
};

// The rules of one bank. A rule object holds no state; an operation it does not offer (Oferece false) is never
// called.
class RegraBanco {
public:
    virtual ~RegraBanco();
    virtual bool Oferece(OperacaoBanco operacao) const;
    // The three-digit code the rule object was created for.
    const QString& Codigo() const { return codigo_; }
    void setCodigo(const QString& codigo) { codigo_ = codigo; }

    virtual QString GetNomeBanco() const = 0;
    // The 25 characters of the bar code's free field.
    virtual QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const = 0;
    virtual QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const = 0;
    // The slip's five bank-prescribed texts; a text the bank does not prescribe keeps the caller's value.
    virtual void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const;
    virtual bool LerRetorno(TgbCobranca& ACobranca, const QStringList& Retorno) const;
    // Fills Remessa with the file's lines; true when the file is to be written. A bank without files of its
    // own refuses both with its code and name.
    virtual bool GerarRemessa(TgbCobranca& ACobranca, QStringList& Remessa) const;

private:
    QString codigo_;
};

using CriadorRegraBanco = std::function<std::unique_ptr<RegraBanco>()>;

// Registers (or replaces) the class under its name.
void registrarRegraBanco(const QString& nomeClasse, CriadorRegraBanco criador);
// Takes a class out of the registry (tests that register a class of their own).
void removerRegraBanco(const QString& nomeClasse);
// The registered class names in their registration order.
QStringList regrasBancoRegistradas();

// The 29 banks' rule classes; a second call changes nothing.
void registrarRegrasBanco();

// A fresh rule object of the bank (code fitted to three digits) that offers the operation. No class: ErroBoleto
// with semClasse; the operation not offered: semOperacao. %s is codigoMensagem, or the fitted code when empty.
std::unique_ptr<RegraBanco> regraBanco(const QString& codigoBanco, OperacaoBanco operacao, const QString& semClasse,
                                       const QString& semOperacao, const QString& codigoMensagem = {});

// The same without messages: null when there is no class or it does not offer the operation.
std::unique_ptr<RegraBanco> regraBancoSeHouver(const QString& codigoBanco, OperacaoBanco operacao);

} // namespace finance::slips
