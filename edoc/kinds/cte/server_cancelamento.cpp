// The document server's side of a CTe's cancellation, of its e-mail to the taker and of its XML export;
// the checks, the dialog and the transaction are the base's.
#include "edoc/api/document_server.h"
#include "platform/ui/application.h"
#include "platform/sys/finally.h"
#include "edoc/dialogs/tf_inutilizacao.h"
#include "edoc/kinds/cte/documento.h"
#include "edoc/server/tf_edoc.h"
#include "edoc/kinds/cte/cancelamento_cte.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QRegularExpression>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using frame::verde;
using frame::vermelho;
using frame::preto;

QString soDigitos(QString texto) { return texto.remove(QRegularExpression(QStringLiteral("[^0-9]"))); }

struct CTeDaSelecao {
    QString numero, chave;
    double entidade = 0;
    QString nome;
};

// The rows of a selection, read before anything changes; the recipient by the taker's role (0 sender,
// 1 dispatcher, 2 receiver, 3 addressee, 4 taker; none for another value).
QList<CTeDaSelecao> linhasDaSelecaoServidor(db::Query& selecao)
{
    static const char* const papeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
    const auto texto = [&selecao](const QString& nome) {
        db::Field* f = selecao.findField(nome);
        return f ? f->asString() : QString();
    };
    QList<CTeDaSelecao> linhas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        CTeDaSelecao l;
        l.numero = texto(QStringLiteral("NUMERO_DOCUMENTO"));
        l.chave = texto(QStringLiteral("CHAVE_ACESSO"));
        bool ok = false;
        const int papel = texto(QStringLiteral("TOMADOR_PAPEL")).toInt(&ok);
        if (ok && papel >= 0 && papel <= 4) {
            l.entidade = texto(QLatin1String(papeis[papel]) + QStringLiteral("_ID_ENTIDADE")).toDouble();
            l.nome = texto(QLatin1String(papeis[papel]) + QStringLiteral("_RAZAO_SOCIAL"));
        }
        linhas << l;
    }
    return linhas;
}

} // namespace

// ---- the cancellation event

bool TF_eDoc::enviarEventoCancelamentoCTe(EventoCancelamentoCTe& evento)
{
    evento.ondeConsultar = QStringLiteral("no Manager eDoc");
    TF_eDoc_Base::carregarParametros();
    const QString grupo = Q_Parametros->isEmpty() ? QString() : Q_Parametros->fieldByName(QStringLiteral("edoc_grupo")).asString();
    exibirLog(QStringLiteral("Carregando dados Cancelamento..."), preto());
    exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
    // Each value encoded: an "&", "=" or line break of the justification would end its field early.
    const QStringList linhas{QStringLiteral("ChaveNota=") + codificarURL(evento.chave) + QStringLiteral("&Justificativa=")
                                 + codificarURL(cancelamento().justificativa) + QStringLiteral("&fuso=")
                                 + codificarURL(evento.fuso),
                             QStringLiteral("CNPJ=") + codificarURL(soDigitos(evento.cnpj)),
                             QStringLiteral("Grupo=") + codificarURL(grupo)};
    evento.enviado = true;
    const QString retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/cte/cancela"), linhas);
    evento.respondido = true;
    validaException(retorno);
    // The authority holds an event for it already (218, 631): only a consultation settles it.
    const QString codigo = retorno.section(conexao_.delimitador(), 1, 1).trimmed();
    evento.registrado = codigo == QLatin1String("218") || codigo == QLatin1String("631");
    validaRetornoCancelamentoCTe(retorno, evento.id_cte);
    // Registered: the date and the event's XML are consulted before the one commit, so that a lost
    // consultation commits nothing (the resolve applies the registered cancellation).
    evento.registrado = true;
    const QString dataCancelamento = consultarCTeManager(evento.chave, evento.id_cte).dataCancelamento;
    const QString xml = lerXMLCancelamentoCTe(evento.chave);
    TF_eDoc_Base::setarSituacaoCTeCancelado(evento.id_cte, evento.chave, QStringLiteral("N"),
                                            xml.trimmed().isEmpty() ? QStringList() : QStringList{xml},
                                            dataCancelamento);
    return true;
}

QString TF_eDoc::validaRetornoCancelamentoCTe(const QString& retorno, double id_cte)
{
    const QString d = conexao_.delimitador();
    const QString protocolo = retorno.section(d, 0, 0);
    const QString codigo = retorno.section(d, 1, 1).trimmed();
    const QString mensagem = retorno.section(d, 2);
    cancelamento().ultimaMensagem = mensagem;
    if (codigo != QLatin1String("101") && codigo != QLatin1String("135"))
        throw std::runtime_error(mensagem.toStdString());
    db::Query q(QStringLiteral("Q_CancelamentoServidor"));
    q.setSql(db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.CTE
           SET NUMERO_PROTOCOLO_CANCELAMENTO = :NUMERO_PROTOCOLO,
               JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA,
               USUARIO_CANCELAMENTO = TRIM(SESSION_USER),
               SITUACAO = 'C'
         WHERE ID_CTE = :ID_CTE
        )sql"));
    q.paramByName(QStringLiteral("NUMERO_PROTOCOLO")).setAsString(protocolo);
    q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(cancelamento().justificativa);
    q.paramByName(QStringLiteral("ID_CTE")).setAsInteger(qint64(id_cte));
    q.execSql();
    exibirLog(QString(), verde());
    exibirLog(mensagem, verde());
    return codigo;
}

// ---- e-mail to the taker

void TF_eDoc::gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    if (pEnviandoAposAutorizacao)
        return;
    for (const CTeDaSelecao& l : linhasDaSelecaoServidor(selecao)) {
        exibirLog(QStringLiteral("Configurando envio de email..."), preto());
        exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
        const QStringList para = emailsFaturamento(l.entidade);
        if (para.isEmpty())
            exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + l.nome + QStringLiteral(", cte :")
                          + l.numero,
                      vermelho());
        // One message per address: a refused address leaves the others theirs.
        for (const QString& email : para) {
            try {
                exibirLog(QStringLiteral("Enviando email..."), preto());
                const QString retorno =
                    postarEmailManager(QStringLiteral("cte"), email, l.chave,
                                       QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + l.numero,
                                       QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico"));
                validaException(retorno);
                exibirLog(QStringLiteral("Recuperando retorno..."), preto());
                exibirLog(retorno + QStringLiteral("! CTe: ") + l.numero + QStringLiteral(" ! Destinatário :") + l.nome,
                          verde());
            } catch (const ui::Abort&) {
                throw;
            } catch (const std::exception& e) {
                habilitarBotoes(true, true);
                exibirLog(QString::fromUtf8(e.what()), vermelho());
            }
        }
    }
}

// ---- XML export

// ---- the CTe's cells on the document server's road

namespace {

class DocumentoCTeServidor : public DocumentoCTe {
public:
    explicit DocumentoCTeServidor(TF_eDoc_Base& j)
        : DocumentoCTe(j)
    {
    }
    bool statusNaAverbacaoDoCancelamento() const override { return true; }
    // The server's own CTe voiding dialog.
    void inutilizar() override
    {
        auto* dialogo = ui::createForm<TF_Inutilizacao_CTe>(&janela);
        const auto libera = sys::finally([dialogo] { dialogo->release(); });
        dialogo->showModal();
    }
    frame::TRetornoManager consultarNoServidor(const QString& chave, double id_documento) override
    {
        return static_cast<TF_eDoc&>(janela).consultarCTeManager(chave, id_documento);
    }
    // The XML of each CTe of the selection (CTe and trip tabs) from GET cte/xml into folder/key.xml.
    void exportarArquivos(const QString& pasta) override
    {
        auto& w = static_cast<TF_eDoc&>(janela);
        w.TF_eDoc_Base::carregarParametros();
        const auto parametro = [&w](const char* nome) {
            return w.Q_Parametros->isEmpty() ? QString() : w.Q_Parametros->fieldByName(QLatin1String(nome)).asString();
        };
        // The server files a CTe under its emitter's account (the CNPJ in its key), which the connection names too;
        // a company issuing for another emitter would be refused under its own CNPJ.
        for (const CTeDaSelecao& l : linhasDaSelecaoServidor(*w.selecionarCTe()))
            w.salvarXMLExportado(l.chave, pasta, [&] {
                return w.requisitarServidor(QStringLiteral("/ManagerAPIWeb/cte/xml?Grupo=") + codificarURL(parametro("edoc_grupo"))
                                          + QStringLiteral("&CNPJ=") + codificarURL(l.chave.mid(6, 14))
                                          + QStringLiteral("&chavenota=") + codificarURL(l.chave));
            });
    }
};

} // namespace

std::unique_ptr<DocumentoGerenciado> documentoServidorCTe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoCTeServidor>(janela);
}

} // namespace edoc
