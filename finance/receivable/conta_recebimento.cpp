/*
 * Finds deposit accounts in two ways, by an exact number and by a word search in the shared search
 * window, and both put the same FROM and WHERE text behind their own column list. That common text
 * keeps the two in step: an account the search offers also passes the check of a typed number,
 * given the same type and company. The edit field helper runs the search and writes the choice
 * back.
 */
#include "finance/receivable/conta_recebimento.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/edit.h"
#include <stdexcept>

namespace finance {

namespace {

// $3/%2 the local-company setting, $4/%3 the local company, %1 the type.
const QString kContasRecebimento = QStringLiteral(
    "  FROM TALMO_FIN.CONTA_CORRENTE CC\n"
    "  LEFT JOIN TALMO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
    "  LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
    " WHERE CC.ATIVA = 'S'\n"
    "   AND PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(%1, CC.SEQUENCIAL_CONTA_CORRENTE) = 1\n"
    "   AND (%2 <> 1 OR CC.CODIGO_EMPRESA = %3\n"
    "        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = %3))");

// Only the value 1 restricts the accounts to the local company, since the SQL lets a row through
// when this parameter is <> 1.
int somenteEmpresaLocal() { return frame::ValorConfiguracao(QStringLiteral("UTILIZA_EMPRESA_LOCAL")).toInt(); }

} // namespace

ContaRecebimento LeContaRecebimento(const QString& codigoTipo, const QString& numero, qint64 local)
{
    // The shared text receives $2 to $4 here because $1 is the account number, added at the end.
    // The order of the bound list must follow these numbers.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT CC.SEQUENCIAL_CONTA_CORRENTE, COALESCE(CC.NOME_CONTA, CC.NOME), CC.CODIGO_BANCO,\n"
                                                  "       AG.NUMERO_AGENCIA, B.NOME_BANCO, AG.NOME_AGENCIA, CC.CODIGO_EMPRESA\n")
                                       + kContasRecebimento.arg(QStringLiteral("$2"), QStringLiteral("$3"), QStringLiteral("$4"))
                                       + QStringLiteral("\n   AND CC.NUMERO_CONTA = $1"),
                                   {numero.trimmed(), codigoTipo, somenteEmpresaLocal(), local});
    ContaRecebimento c;
    // The default record goes back with achou false, so callers test that flag before they use the
    // keys.
    if (r.rowCount() == 0)
        return c;
    const auto texto = [&r](int col) { return r.isNull(0, col) ? QString() : r.value(0, col).toString(); };
    c.achou = true;
    c.sequencial = r.value(0, 0).toLongLong();
    c.nome = texto(1);
    c.codigoBanco = texto(2);
    c.agencia = texto(3);
    c.nomeBanco = texto(4);
    c.nomeAgencia = texto(5);
    c.empresa = r.value(0, 6).toLongLong();
    return c;
}

QVariant PesquisaContaRecebimento(const QString& codigoTipo, qint64 local, bool colunaBanco)
{
    // The search borrows one application-wide window, which must exist by now; without it the call
    // throws instead of returning a null that would look like a cancelled search.
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    // The same conditions take named parameters here. Of the four names in the text, :WordSearch
    // is not given a value in this function. The ' ' in the COALESCE keeps an account without a
    // name comparable, as LIKE on NULL matches nothing.
    p.Query->setSql(QStringLiteral("SELECT CC.NUMERO_CONTA \"Conta\", COALESCE(CC.NOME_CONTA, CC.NOME) \"Nome\",\n"
                                   "       AG.NUMERO_AGENCIA \"Agência\"")
                    + (colunaBanco ? QStringLiteral(", B.NOME_BANCO \"Banco\"\n") : QStringLiteral("\n"))
                    + kContasRecebimento.arg(QStringLiteral(":TIPO"), QStringLiteral(":SOMENTE_LOCAL"), QStringLiteral(":LOCAL"))
                    + QStringLiteral("\n   AND UPPER(COALESCE(CC.NOME_CONTA, CC.NOME, ' ')) LIKE :WordSearch\n"
                                     " ORDER BY 2"));
    p.Query->params().setValue(QStringLiteral("TIPO"), codigoTipo);
    p.Query->params().setValue(QStringLiteral("SOMENTE_LOCAL"), somenteEmpresaLocal());
    p.Query->params().setValue(QStringLiteral("LOCAL"), local);
    p.ResultField = 1;
    p.WordSearch = true;
    return p.Open();
}

bool EscolheContaRecebimento(ui::Edit& numero, const QString& codigoTipo, qint64 local, bool colunaBanco)
{
    const QVariant escolhido = PesquisaContaRecebimento(codigoTipo, local, colunaBanco);
    // Focus returns to the field before the result is looked at, so a cancelled search also leaves
    // the user there, with the typed text unchanged.
    if (numero.canFocus())
        numero.setFocus();
    if (db::isNull(escolhido))
        return false;
    numero.setText(escolhido.toString());
    return true;
}

} // namespace finance
