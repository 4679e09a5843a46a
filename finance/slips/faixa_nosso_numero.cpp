/*
 * Draws a title's own number through a database procedure and tells the user when the numbers of a
 * bank account run out. The range check reads the last number and the range's end in one query,
 * compares them as decimals and opens a modal window when a limit is reached. The check reads the
 * last number already stored, so it belongs after the draw, and its failures end as false, while
 * failures of the draw reach the caller.
 */
#include "finance/slips/faixa_nosso_numero.h"
#include "finance/slips/tf_mensagem_nosso_numero.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

// The last number comes from the bank (kind 'B', also the default) or from the account (kind 'C'),
// with null read as 0. The CASE has no ELSE, so another kind gives a null number, which the check
// takes as nothing to do.
constexpr const char* kSqlFaixa = R"SQL(
/*PRG# 4405*/
SELECT COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,
       CASE COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B')
            WHEN 'B' THEN COALESCE(B.NUMERO_BOLETO, 0)
            WHEN 'C' THEN COALESCE(C.NUMERO_BOLETO, 0) END NUMERO_BOLETO,
       B.NOME NOME_BANCO,
       C.NUMERO_CONTA || '-' || C.DIGITO || ' (' || C.NOME_CONTA || ')' NOME_CONTA,
       C.NOSSO_NUMERO_INI, C.NOSSO_NUMERO_FIM, C.FLAG_MENSAGEM, C.QUANTIDADE_RESTA_MSG
  FROM TALMO_FIN.BANCO B
  JOIN TALMO_FIN.AGENCIA A ON A.CODIGO_BANCO = B.CODIGO_BANCO
  JOIN TALMO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA
 WHERE B.CODIGO_BANCO = $1
   AND C.SEQUENCIAL_CONTA_CORRENTE = $2
)SQL";

QString texto(const db::Decimal& d) { return d.toString(); }

} // namespace

void GerarNossoNumeroTitulo(double SequencialTitulo)
{
    // The number is passed as a whole 64-bit integer, so a fraction in the double would be
    // dropped.
    db::Connection& c = frame::ConexaoPrincipal();
    const QString chamada = u"CALL PKG_TITULO_RECEBER.GERANOSSONUMERO(P_SEQUENCIAL_TITULO_RECEBER => $1)"_s;
    // Alone the call is one atomic statement; inside a caller's transaction a savepoint keeps that open.
    if (!c.inTransaction()) {
        c.exec(chamada, {qint64(SequencialTitulo)});
        return;
    }
    // PostgreSQL refuses further statements in a transaction after one fails, until a rollback to
    // a savepoint, hence the block around this one call. When exec throws, the commit is not
    // reached and the error goes on to the caller.
    db::NestedTransaction bloco(c, "gera_nosso_numero");
    c.exec(chamada, {qint64(SequencialTitulo)});
    bloco.commit();
}

void MostrarMensagemNossoNumero(const QString& Mensagem, const QVariant& ContaCorrente)
{
    ui::FormPtr<TF_MensagemNossoNumero> janela(ui::createForm<TF_MensagemNossoNumero>());
    // The message's lines are separated by carriage returns; the label breaks its lines at line feeds.
    janela->lblMensagem->setCaption(QString(Mensagem).replace(u'\r', u'\n'));
    janela->SeqNumeroConta = ContaCorrente;
    janela->showModal();
}

bool VerificarFaixaNossoNumero(const QVariant& CodigoBanco, const QVariant& ContaCorrente)
{
    try {
        // One statement (no cursor): the check runs once per slip of a run.
        const db::Result q = frame::ConexaoPrincipal().exec(QString::fromUtf8(kSqlFaixa), {CodigoBanco, ContaCorrente});
        // Finds columns by name regardless of case; an absent one throws, which the catch below
        // turns into false.
        auto coluna = [&](const char* nome) {
            for (int c = 0; c < q.columnCount(); ++c)
                if (q.columnName(c).compare(QLatin1StringView(nome), Qt::CaseInsensitive) == 0)
                    return c;
            throw std::runtime_error(nome);
        };
        auto nulo = [&](const char* nome) { return q.isNull(0, coluna(nome)); };
        auto decimal = [&](const char* nome) {
            db::Decimal d;
            q.decimalValue(0, coluna(nome), d);
            return d;
        };
        auto textoDe = [&](const char* nome) { return q.isNull(0, coluna(nome)) ? QString() : q.value(0, coluna(nome)).toString(); };
        // No range end, or a numbering kind that keeps no last number: nothing to check.
        if (q.rowCount() == 0 || nulo("NOSSO_NUMERO_FIM") || nulo("NUMERO_BOLETO"))
            return false;
        const QString tipo = textoDe("TIPO_NUMERACAO_BOLETO");
        const db::Decimal ultimo = decimal("NUMERO_BOLETO");
        const db::Decimal fim = decimal("NOSSO_NUMERO_FIM");
        const db::Decimal resta = decimal("QUANTIDADE_RESTA_MSG");
        const bool avisaAntes = !nulo("FLAG_MENSAGEM") && q.value(0, coluna("FLAG_MENSAGEM")).toLongLong() == 1;
        const QString conta = textoDe("NOME_CONTA");
        const QString banco = textoDe("NOME_BANCO");
        const db::Decimal proximo = ultimo + db::Decimal(1);
        // Shows the next number as the current one, and joins the lines with the carriage returns
        // that MostrarMensagemNossoNumero converts.
        auto mensagem = [&](const QString& primeira) {
            return QStringList{primeira, u"Nosso-Número: "_s, u" Atual  -> "_s + texto(proximo),
                               u" Limite -> "_s + texto(fim), QString(),
                               u"Entre em contato com o Banco "_s + banco + u", para obter uma nova faixa."_s}
                .join(u'\r');
        };
        // With an end of 1000 and a last number of 999, the next is 1000: the message appears but
        // the result is false. With a last number of 1000 the next is 1001 and the result is true.
        if (fim <= proximo) {
            MostrarMensagemNossoNumero(
                mensagem(tipo == u"B"_s ? u"A faixa de nosso-número acabou!"_s
                                        : u"A faixa de nosso-número da conta corrente "_s + conta + u" acabou!"_s),
                ContaCorrente);
            return fim < proximo;
        }
        // With an end of 1000 and a margin of 50, the early warning starts at last number 950, and
        // only if the account's flag is 1. The result stays false.
        if (fim <= ultimo + resta && avisaAntes)
            MostrarMensagemNossoNumero(
                mensagem(tipo == u"B"_s ? u"A faixa de nosso-número atual está acabando!!"_s
                                        : u"A faixa de nosso-número atual da conta corrente "_s + conta
                                              + u" está acabando!!"_s),
                ContaCorrente);
        return false;
    } catch (const std::exception&) {
        // The try block also covers the message window, so a failure to show it ends here too.
        return false;
    }
}

} // namespace finance::slips
