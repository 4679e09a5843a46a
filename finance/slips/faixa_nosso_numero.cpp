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

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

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
 WHERE B.CODIGO_BANCO = :CODIGO_BANCO
   AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA
)SQL";

QString texto(const db::Decimal& d) { return d.toString(); }

} // namespace

void GerarNossoNumeroTitulo(double SequencialTitulo)
{
    db::NestedTransaction bloco(frame::ConexaoPrincipal(), "gera_nosso_numero");
    frame::ConexaoPrincipal().exec(u"CALL PKG_TITULO_RECEBER.GERANOSSONUMERO(P_SEQUENCIAL_TITULO_RECEBER => $1)"_s,
                                   {qint64(SequencialTitulo)});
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
        db::Query q;
        q.setSql(QString::fromUtf8(kSqlFaixa));
        q.params().setValue(u"CODIGO_BANCO"_s, CodigoBanco);
        q.params().setValue(u"SEQ_NUMERO_CONTA"_s, ContaCorrente);
        q.open();
        // No range end, or a numbering kind that keeps no last number: nothing to check.
        if (q.isEmpty() || q.fieldByName(u"NOSSO_NUMERO_FIM"_s).isNull() || q.fieldByName(u"NUMERO_BOLETO"_s).isNull())
            return false;
        const QString tipo = q.fieldByName(u"TIPO_NUMERACAO_BOLETO"_s).asString();
        const db::Decimal ultimo = q.fieldByName(u"NUMERO_BOLETO"_s).asDecimal();
        const db::Decimal fim = q.fieldByName(u"NOSSO_NUMERO_FIM"_s).asDecimal();
        const db::Decimal resta = q.fieldByName(u"QUANTIDADE_RESTA_MSG"_s).asDecimal();
        const bool avisaAntes = q.fieldByName(u"FLAG_MENSAGEM"_s).asInteger() == 1;
        const QString conta = q.fieldByName(u"NOME_CONTA"_s).asString();
        const QString banco = q.fieldByName(u"NOME_BANCO"_s).asString();
        const db::Decimal proximo = ultimo + db::Decimal(1);
        auto mensagem = [&](const QString& primeira) {
            return QStringList{primeira, u"Nosso-Número: "_s, u" Atual  -> "_s + texto(proximo),
                               u" Limite -> "_s + texto(fim), QString(),
                               u"Entre em contato com o Banco "_s + banco + u", para obter uma nova faixa."_s}
                .join(u'\r');
        };
        if (fim <= proximo) {
            MostrarMensagemNossoNumero(
                mensagem(tipo == u"B"_s ? u"A faixa de nosso-número acabou!"_s
                                        : u"A faixa de nosso-número da conta corrente "_s + conta + u" acabou!"_s),
                ContaCorrente);
            return fim < proximo;
        }
        if (fim <= ultimo + resta && avisaAntes)
            MostrarMensagemNossoNumero(
                mensagem(tipo == u"B"_s ? u"A faixa de nosso-número atual está acabando!!"_s
                                        : u"A faixa de nosso-número atual da conta corrente "_s + conta
                                              + u" está acabando!!"_s),
                ContaCorrente);
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace finance::slips
