// The slip's e-mail: one notification queued with the slip attached, for the customer's financial addresses.
#include "edoc/api/gerenciador_boletos.h"
#include "finance/api/notificacao.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <stdexcept>
#include "frame/routines/database_routines.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

// Gate read before anything else is prepared: a row comes back only when the title exists and its
// company has ENVIAR_EMAIL_BOLETO = 1. It takes the positional $1 because it goes straight to
// exec, while the two form queries use named parameters.
constexpr const char* kSqlEnviaEmail = R"SQL(
SELECT 1
  FROM TALMO_FIN.TITULO_RECEBER T
  JOIN TALMO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA
 WHERE T.SEQUENCIAL_TITULO_RECEBER = $1
   AND P.ENVIAR_EMAIL_BOLETO = 1
)SQL";

// CLIENTE and EMPRESA are inner joins, so a title lacking either gives no row at all. The text and
// process are LEFT JOINs: without them the row survives with ASSUNTO, MENSAGEM or
// REMETENTE_DEFAULT null, and an absent sender is caught later. The MIN subquery keeps one row per
// title even when several invoices are linked to it.
constexpr const char* kSqlDadosEmail = R"SQL(
SELECT P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, A.ASSUNTO, A.MENSAGEM, PN.REMETENTE_DEFAULT,
       PN.ID_PROCESSO_NOTIFICACAO, C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ, T.CODIGO_EMPRESA,
       T.SEQUENCIAL_TITULO_RECEBER, T.DATA_VENCIMENTO, E.CGC EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL,
       E.ENDERECO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,
       (SELECT MIN(NS.NOTA_SAIDA)
          FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
          JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) NOTA_SAIDA
  FROM TALMO_FIN.TITULO_RECEBER T
  JOIN TALMO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1
  JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN TALMO.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO
  LEFT JOIN TALMO.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
)SQL";

// Only addresses of type 'FI' count. One row comes back per address, and having none is a normal
// result.
constexpr const char* kSqlEntidade = R"SQL(
SELECT EM.EMAIL
  FROM TALMO_VEN.ENTIDADE_EMAIL EM
 WHERE EM.ID_ENTIDADE = :ID_ENTIDADE
   AND EM.TIPO_MAIL = 'FI'
)SQL";

// The NFe the title's invoice produced.
constexpr const char* kSqlNFe = R"SQL(
SELECT NF.NUMERO_DOCUMENTO, NF.SERIE
  FROM TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R
  JOIN TALMO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'
  JOIN TALMO_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA = NS.SEQUENCIAL_NOTA_SAIDA AND NF.SITUACAO = 'A'
 WHERE R.SEQUENCIAL_TITULO_RECEBER = $1
 ORDER BY NF.ID_NOTA_FISCAL
 LIMIT 1
)SQL";

const QString kSemParametros = u"Esta empresa não está com parâmetros de Notificação configurados."_s;

using frame::ConexaoPrincipal;

// The manager whose log the slips write to: the document-server manager first.
edoc::GerenciadorBoletos* gerenciador()
{
    if (auto* g = edoc::gerenciadorServidorBoletos())
        return g;
    // Can be null when neither manager exists, so callers test the pointer before logging.
    return edoc::gerenciadorNativoBoletos();
}

} // namespace

// Must run before GerarNotificacaoEnvioBoleto, which sets parameters on these two queries and
// opens them but never gives them their SQL.
void TF_eDocImpressaoBoleto::carregarSqlNotificacao()
{
    qryDadosEmail->setSql(QString::fromUtf8(kSqlDadosEmail));
    qryEntidade->setSql(QString::fromUtf8(kSqlEntidade));
}

// True means the notification was queued or none was wanted; false means it could not be sent.
// GerarBoleto turns that false into its own false result for reused slips and invoicing runs. The
// steps go from the two gates to the data row, the recipients, the tags, the attachment and the
// queue. An empty Caminho asks for the stored slip.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar)
{
    // Not sending is a success here, so a title excluded from e-mail doesn't mark the whole run as
    // failed.
    if (!Enviar)
        return true;
    const qint64 titulo = qint64(SequencialTitulo);
    if (ConexaoPrincipal().exec(QString::fromUtf8(kSqlEnviaEmail), {titulo}).rowCount() == 0)
        return true;

    qryDadosEmail->close();
    qryDadosEmail->params().setValue(u"SEQUENCIAL_TITULO_RECEBER"_s, titulo);
    qryDadosEmail->open();
    // The row is read through d and campo until the tags are filled, so the query stays open until
    // exit and closes on early returns and exceptions too.
    auto fechaDados = qScopeGuard([this] { qryDadosEmail->close(); });

    QStringList destinatarios;
    if (!qryDadosEmail->isEmpty()) {
        qryEntidade->close();
        qryEntidade->params().setValue(u"ID_ENTIDADE"_s, qryDadosEmail->fieldByName(u"ID_ENTIDADE"_s).value());
        qryEntidade->open();
        for (qryEntidade->first(); !qryEntidade->eof(); qryEntidade->next())
            destinatarios << qryEntidade->fieldByName(u"EMAIL"_s).asString();
        qryEntidade->close();
    }
    // Two addresses a and b become the single text "a;b"; no rows give an empty text, which is
    // refused before queueing.
    const QString destinatario = destinatarios.join(u';');

    if (qryDadosEmail->isEmpty()) {
        // A manager's log takes precedence, even when the receivables screen started the print.
        // Without a manager, that screen gets an exception to handle itself, and only the
        // remaining case opens a dialog.
        if (edoc::GerenciadorBoletos* g = gerenciador())
            g->exibirLogBoleto(kSemParametros, Qt::red);
        else if (ImpressaoBoletoPelaTelaTituloReceber)
            throw std::runtime_error((u"ATENÇÃO! "_s + kSemParametros).toStdString());
        else
            ui::messageDlg(u"ATENÇÃO! "_s + kSemParametros, ui::mtWarning, ui::mbOK);
        return false;
    }

    const db::Dataset& d = *qryDadosEmail;
    auto campo = [&d](const char* nome) { return d.fieldByName(QString::fromLatin1(nome)).value(); };
    auto notificacao = std::make_unique<TNotificacoes>();
    notificacao->chave = titulo;
    notificacao->tabela = u"TALMO_FIN.TITULO_RECEBER"_s;
    notificacao->remetente = campo("REMETENTE_DEFAULT");
    notificacao->destinatario = destinatario;
    notificacao->assunto = campo("ASSUNTO");
    notificacao->mensagem = campo("MENSAGEM");
    notificacao->nome = campo("RAZAO_SOCIAL");
    notificacao->codigoEmpresa = campo("CODIGO_EMPRESA");
    notificacao->idProcesso = campo("ID_PROCESSO_NOTIFICACAO");
    // This reference points into the object notificacao owns, so every tag has to be added before
    // the move into the list.
    TEntidade& entidade = *notificacao->Entidade();
    entidade.idEntidade = campo("ID_ENTIDADE");
    const std::pair<const char*, const char*> tags[] = {
        {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},
        {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
        {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"},
        {"<EMPRESA_CEP>", "EMPRESA_CEP"},
        {"<EMPRESA_UF>", "EMPRESA_UF"},
        {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
        {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},
        {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"},
    };
    for (const auto& [variavel, coluna] : tags)
        entidade.adicionarTag(QString::fromLatin1(variavel), campo(coluna));
    // This method has no values for the overdue, falling due, open and credit limit tags, but
    // still registers their names with empty text.
    for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                              "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                              "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        entidade.adicionarTag(QString::fromLatin1(vazia), QString());
    entidade.adicionarTag(u"<TITULO_DATA_VENCIMENTO>"_s,
                          d.fieldByName(u"DATA_VENCIMENTO"_s).asDate().toString(u"dd/MM/yyyy"_s));
    entidade.adicionarTag(u"<TITULO_NUMERO_NOTA>"_s, d.fieldByName(u"NOTA_SAIDA"_s).asString());

    // The composer is created hidden, owned here, freed on every path.
    ui::FormPtr<ui::Form> composer;
    NotifyWindow* notify = notifyCreation().create(this);
    composer.reset(&notify->window());

    // A stored slip written out for the attachment is removed once the queue has read it.
    QString arquivo = Caminho;
    QString temporario;
    // Only a file fetched here goes into temporario. A path passed by the caller leaves it empty,
    // so that file is not deleted and GerarBoleto can still put it in the print list.
    if (arquivo.isEmpty())
        arquivo = temporario = carregarBoleto(SequencialTitulo);
    auto apagaTemporario = qScopeGuard([&temporario] {
        if (!temporario.isEmpty())
            QFile::remove(temporario);
    });
    // Without a slip file the notification goes on, with no attachment and no <LISTA_ANEXO> tag.
    if (!arquivo.isEmpty()) {
        TAnexo anexo;
        anexo.nomeArquivo = QFileInfo(arquivo).fileName();
        anexo.caminhoArquivo = arquivo;
        anexo.tamanhoArquivo = notify->getTamanhoArquivoFormatado(arquivo);
        notificacao->ListaAnexos.append(anexo);
        entidade.adicionarTag(u"<LISTA_ANEXO>"_s, anexo.nomeArquivo);
    }

    // Copied out before the notification is moved; the check below and the warnings both use this
    // trimmed text.
    const QString remetente = notificacao->remetente.toString().trimmed();
    if (!destinatario.trimmed().isEmpty() && !remetente.isEmpty()) {
        ListaNotificacoes lista;
        lista.push_back(std::move(notificacao));
        // The return value is computed before the guards run, so the temporary file still exists
        // while notificar works.
        return notify->notificar(lista);
    }

    edoc::GerenciadorBoletos* g = gerenciador();
    // The flag is shared by all calls: with ten titles in a row lacking an address, only the first
    // is logged while nothing resets it. With no manager the flag stays untouched and the false
    // result is the only signal.
    if (g && !avisoSemDestinatarioDado()) {
        QString numero, serie;
        const db::Result nfe = ConexaoPrincipal().exec(QString::fromUtf8(kSqlNFe), {titulo});
        // A title with no matching NFe leaves both texts empty, and the warning is logged without
        // a number or series.
        if (nfe.rowCount() > 0) {
            numero = nfe.value(0, 0).toString();
            serie = nfe.value(0, 1).toString();
        }
        if (remetente.isEmpty())
            g->exibirLogBoleto(u"É necessário informar o email do remetente(Processo Notificação 1) para a NFe "_s
                                   + numero + u" série "_s + serie,
                               Qt::red);
        // Tested separately from the sender, so one title can log both warnings before the flag is
        // set.
        if (destinatario.trimmed().isEmpty())
            g->exibirLogBoleto(
                u"É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe "_s
                    + numero + u" série "_s + serie,
                Qt::red);
        avisoSemDestinatarioDado() = true;
    }
    return false;
}

} // namespace finance::slips
