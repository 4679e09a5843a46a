/*
 * Keeps a list of class names with their creators and turns a bank code into a rule object. A
 * lookup fits the code to three digits, builds the class name from it, runs the matching creator,
 * gives the object its code and then asks whether it offers the operation. Registration has to
 * come before the first lookup. The base class supplies the answers for operations a bank does not
 * override.
 */
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_texto.h"
#include <QList>
#include <QPair>
#include <stdexcept>

namespace finance::slips {
namespace {

// Registration order is kept: the registry is small and read by name.
QList<QPair<QString, CriadorRegraBanco>>& registro()
{
    // A static inside the function is built on first use, so a registration made during static
    // initialisation would already find the list.
    static QList<QPair<QString, CriadorRegraBanco>> r;
    return r;
}

} // namespace

RegraBanco::~RegraBanco() = default;

// A class offers everything unless it overrides this, so one that leaves FormatarBoleto to the
// base must answer false for it here; otherwise the lookup hands it out and the call ends in
// logic_error, not ErroBoleto.
bool RegraBanco::Oferece(OperacaoBanco) const { return true; }

void RegraBanco::FormatarBoleto(const TgbTitulo&, QString&, QString&, QString&, QString&, QString&) const
{
    throw std::logic_error("FormatarBoleto not offered");
}

bool RegraBanco::LerRetorno(TgbCobranca&, const QStringList&) const
{
    throw ErroBoleto(QStringLiteral("Processamento de arquivo retorno não está disponível para o banco %1 - %2")
                         .arg(Codigo(), GetNomeBanco()));
}

bool RegraBanco::GerarRemessa(TgbCobranca&, QStringList&) const
{
    throw ErroBoleto(QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                         .arg(Codigo(), GetNomeBanco()));
}

void registrarRegraBanco(const QString& nomeClasse, CriadorRegraBanco criador)
{
    // Replacing in place keeps each name unique and in its old position, which is why the lookups
    // can stop at the first match.
    for (auto& entrada : registro()) {
        if (entrada.first == nomeClasse) {
            entrada.second = std::move(criador);
            return;
        }
    }
    registro().append({nomeClasse, std::move(criador)});
}

void removerRegraBanco(const QString& nomeClasse)
{
    registro().removeIf([&](const auto& entrada) { return entrada.first == nomeClasse; });
}

QStringList regrasBancoRegistradas()
{
    QStringList nomes;
    for (const auto& entrada : registro())
        nomes.append(entrada.first);
    return nomes;
}

std::unique_ptr<RegraBanco> regraBanco(const QString& codigoBanco, OperacaoBanco operacao, const QString& semClasse,
                                       const QString& semOperacao, const QString& codigoMensagem)
{
    // "1" becomes "001" and finds "TgbBanco001"; a longer code keeps its rightmost three
    // characters.
    const QString codigo = AjustarCampo(codigoBanco, 3, false, u'0');
    const QString nome = QStringLiteral("TgbBanco") + codigo;
    const QString naMensagem = codigoMensagem.isEmpty() ? codigo : codigoMensagem;
    for (const auto& entrada : registro()) {
        if (entrada.first != nome)
            continue;
        std::unique_ptr<RegraBanco> regra = entrada.second();
        // The code is set before Oferece is asked, so an override may read Codigo(), and the
        // refusal texts of the base class can name the bank.
        regra->setCodigo(codigo);
        if (!regra->Oferece(operacao))
            throw ErroBoleto(QString(semOperacao).replace(QStringLiteral("%s"), naMensagem));
        return regra;
    }
    throw ErroBoleto(QString(semClasse).replace(QStringLiteral("%s"), naMensagem));
}

std::unique_ptr<RegraBanco> regraBancoSeHouver(const QString& codigoBanco, OperacaoBanco operacao)
{
    const QString codigo = AjustarCampo(codigoBanco, 3, false, u'0');
    const QString nome = QStringLiteral("TgbBanco") + codigo;
    for (const auto& entrada : registro()) {
        if (entrada.first != nome)
            continue;
        std::unique_ptr<RegraBanco> regra = entrada.second();
        regra->setCodigo(codigo);
        // Without std::move the conditional would have to copy the unique_ptr, which does not
        // compile.
        return regra->Oferece(operacao) ? std::move(regra) : nullptr;
    }
    return nullptr;
}

} // namespace finance::slips
