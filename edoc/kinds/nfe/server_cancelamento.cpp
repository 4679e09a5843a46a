// The document server's side of a note's cancellation, of its e-mail to the recipient and of the e-mail
// request both kinds post; the checks, the dialog and the loop are the base's.
#include "edoc/api/document_server.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/erro_no_progresso.h"
#include "edoc/control/linha_consulta_manager.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/net/service_error.h"
#include "platform/ui/abort.h"
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::verde;
using frame::vermelho;

// Reads from whatever row the parameters query holds at the time of the call, and gives an empty
// text when it is closed or has no row. The cancellation reloads the parameters before using it.
QString parametro(const TF_eDoc& w, const char* nome)
{
    return w.Q_Parametros->active() && !w.Q_Parametros->isEmpty() ? w.Q_Parametros->fieldByName(QLatin1String(nome)).asString()
                                                                   : QString();
}

// The post surely never reached the server (no address, no connection).
bool naoChegou(const net::ServiceError& e)
{
    // Every other kind counts as possibly delivered; cancelarNFeManager then keeps the note in
    // processing instead of reopening it.
    return e.kind() == net::ServiceError::Kind::Configuration || e.kind() == net::ServiceError::Kind::ConnectFailed;
}

} // namespace

// ---- the cancellation

void TF_eDoc::cancelarNFeEletronica(int id, const QString& chave) { cancelarNFeManager(chave, id); }

// Keeps the answer from its third field on as the message: "a|b|c|d" split at "|" would give
// "c|d". The answer itself does not decide the status; a fresh consultation of the note does.
frame::TRetornoManager TF_eDoc::validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave)
{
    cancelamento().ultimaMensagem = retorno.section(delimitador, 2);
    return consultarNFeManager(chave, id_nota);
}

// Any failure other than an Abort gives an empty result. By the time this is called the server has
// already confirmed the cancellation, so a missing XML must not undo it.
QString TF_eDoc::buscarXMLCancelamentoNFeManager(const QString& chave)
{
    try {
        const QString retorno = requisitarServidor(
            QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=")
            + codificarURL(chave));
        validaException(retorno);
        // the frame's "<![CDATA[" off, then up to the event's end
        const QString xml = retorno.mid(9);
        // The closing tag is kept and what follows it is dropped. From
        // "<![CDATA[<a></procCancNFe>]]>" the first nine characters go, the tag is then found at
        // position 3, and with its 14 characters the result is the 17 of "<a></procCancNFe>".
        const QString fim = QStringLiteral("</procCancNFe>");
        const qsizetype i = xml.indexOf(fim);
        return i < 0 ? xml.left(13) : xml.left(i + fim.size());
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception&) {
        return QString();
    }
}

// Takes the note from 'A' to 'P', writes the cancellation locally in a transaction, posts it, and
// commits only when the result is 'C'. On a failure the flag postado decides what follows: a
// request that cannot have taken effect returns the note to 'A', and one that may have leaves it
// in 'P' for the resolve.
void TF_eDoc::cancelarNFeManager(const QString& chave, int id)
{
    db::Query& nota = consultaCancelamentoNFe(id);
    const auto coluna = [&nota](const char* nome) { return nota.fieldByName(QLatin1String(nome)).asString(); };
    const QString naSituacao = avisoNFeNaoAutorizada();
    if (!nfeCancelavel(nota, id))
        return;
    DadosCancelamento& dados = cancelamento();
    dados.ultimaMensagem.clear();
    // Without this flag the method ends before the note is taken, so its status does not change.
    if (!dados.cancelamento_nota)
        return;
    const QString numero = coluna("NUMERO_DOCUMENTO");
    const QString serie = coluna("SERIE");
    const QString dataCancelamento = coluna("DATA_CANCELAMENTO_NFE");
    const bool servico = abaNFSeAtiva();
    // "P" while the request is out, taken only from "A": a cancellation another station made meanwhile
    // refuses this one before anything is posted.
    if (!trocarSituacaoNFe(id, QStringLiteral("A"), QStringLiteral("P"))) {
        // The swap failed because the note was no longer in 'A', so there is nothing to give back
        // before leaving.
        frame::aviso(naSituacao);
        return;
    }

    exibirLog(QStringLiteral("Configurando Cancelamento..."), preto());
    // its own transaction, or a block of the caller's that this cancellation alone ends
    db::NestedTransaction transacao(frame::ConexaoPrincipal(), "cancelamento_nfe");
    const auto desfazer = [&] { transacao.rollback(); };
    // True from just before the post until it is known that the server registered nothing. It must
    // be right on every path, because it alone separates a note that may be cancelled again from
    // one that may not.
    bool postado = false;
    bool cancelada = false;
    try {
        // The local writing comes before the post: if the database refuses it, nothing has been
        // sent and the note can simply go back to 'A'.
        cancelarNotaFiscalBanco(id, dataCancelamento);
        // Reloaded here so that the city, CNPJ and group read through parametro below come from a
        // current row.
        TF_eDoc_Base::carregarParametros();
        frame::TRetornoManager D;
        // A service note is identified to the server by series, number and id, an ordinary one by
        // its access key. Only the latter carries the justification.
        if (servico) {
            const QStringList linhas{QStringLiteral("NomeCidade=") + codificarURL(parametro(*this, "CIDADE")),
                                     QStringLiteral("SerieRPS=") + codificarURL(serie),
                                     QStringLiteral("NumRPS=") + codificarURL(numero),
                                     QStringLiteral("IDIntegracao=") + QString::number(id),
                                     QStringLiteral("CNPJ=") + codificarURL(parametro(*this, "CNPJ")),
                                     QStringLiteral("Grupo=") + codificarURL(parametro(*this, "edoc_grupo"))};
            exibirLog(QStringLiteral("Carregando dados Cancelamento..."), preto());
            exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
            // Set before the call and not after it, since the call may throw when the server has
            // already taken the request.
            postado = true;
            const QString retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/nfse/cancela"), linhas);
            validaException(retorno);
            cancelamento().ultimaMensagem = retorno.section(delimitador, 2);
            // the city hall's answer is not read: the note is taken as cancelled
            D.situacao = QStringLiteral("C");
            D.dataCancelamento = frame::DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            dados.ultimaMensagem = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
        } else {
            // Each value encoded: an "&", "=" or line break of the justification would end its field early.
            const QStringList linhas{QStringLiteral("ChaveNota=") + codificarURL(chave) + QStringLiteral("&Justificativa=")
                                         + codificarURL(dados.justificativa),
                                     QStringLiteral("CNPJ=") + codificarURL(parametro(*this, "CNPJ")),
                                     QStringLiteral("Grupo=") + codificarURL(parametro(*this, "edoc_grupo"))};
            exibirLog(QStringLiteral("Carregando dados Cancelamento..."), preto());
            exibirLog(QStringLiteral("Recebendo Retorno..."), preto());
            postado = true;
            QString retorno;
            try {
                retorno = conexao_.post(QStringLiteral("/ManagerAPIWeb/nfe/cancela"), linhas);
            } catch (const net::ServiceError& e) {
                // With no connection the request cannot have been registered, so the flag is taken
                // back and the note becomes cancellable again.
                if (naoChegou(e)) {
                    postado = false;
                    throw;
                }
                // No answer is no refusal: what the server holds now settles it, never a second post.
                bool consultada = false;
                try {
                    D = consultarNFeManager(chave, id);
                    consultada = true;
                } catch (const ui::Abort&) {
                    throw;
                } catch (const std::exception&) {
                }
                // Only a consultation that finds 'C' lets the method go on. In any other case the
                // post's own error is rethrown, not the consultation's, and postado stays true.
                if (!consultada || D.situacao != QLatin1String("C"))
                    throw;
            }
            // Empty after a lost reply that the consultation settled; D is then already filled and
            // must not be asked for again.
            if (!retorno.isEmpty()) {
                // the server's refusal: nothing was registered
                if (validaExceptionSemRetornarExcecao(retorno))
                    postado = false;
                // Throws for the refusal noticed just above; an accepted answer passes and is
                // confirmed by consulting the note.
                validaException(retorno);
                D = validaRetornoCancelamento(retorno, id, chave);
            }
        }
        // Without a confirmed 'C' the local cancellation is rolled back. No swap to 'A' is made in
        // this branch, because the request did reach the server.
        if (D.situacao != QLatin1String("C")) {
            desfazer();
            exibirLog(QString(), verde());
        } else {
            // Protocol, date, XML and justification are stored before the commit, so they are
            // saved together with the local cancellation or not at all. A service note has none of
            // these to store.
            if (!servico)
                gravarCancelamentoNFe(D.protocoloCancelamento, D.dataCancelamento, buscarXMLCancelamentoNFeManager(chave),
                                      dados.justificativa, id);
            transacao.commit();
            // Once committed, a later failure must neither roll back nor change the status, so the
            // handler below rethrows it untouched.
            cancelada = true;
            if (!servico)
                cancelarFaturamentoSupplierPay(id);
            exibirLog(QString(), verde());
        }
        exibirLog(dados.ultimaMensagem, verde());
        dados.ultimaMensagem.clear();
    } catch (const ui::Abort&) {
        desfazer();
        // An Abort follows the same rule as an error: the note returns to 'A' only if the server
        // cannot have registered the request.
        if (!postado)
            trocarSituacaoNFe(id, QStringLiteral("P"), QStringLiteral("A"));
        throw;
    } catch (const std::exception& e) {
        // cancelled here and at the server; only its Supplier Pay cancellation failed
        if (cancelada)
            throw;
        // The rollback precedes the swap back to 'A'; in the opposite order the rollback could
        // undo the swap and leave the note in 'P'.
        desfazer();
        exibirLog(mensagemDe(e), vermelho());
        if (postado)
            exibirLog((servico ? QStringLiteral("A NFSe ") : QStringLiteral("A NFe ")) + numero
                          + QStringLiteral(" ficou em Processamento: utilize o botão Resolver para consultar a situação do "
                                           "cancelamento; não a cancele novamente."),
                      vermelho());
        else
            trocarSituacaoNFe(id, QStringLiteral("P"), QStringLiteral("A"));
        // The cause is already in the log, so the exception carries it along with a general text
        // that sends the user to the progress field.
        throw edoc::ErroNoProgresso(e.what(), QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique "
                                                              "a mensagem destacada em vermelho no campo \"Progresso\" !"));
    }
}

// ---- e-mail to the recipient

QStringList TF_eDoc::emailsFaturamento(double id_entidade)
{
    // Collects the entity's addresses of type 'FA', each once however often it is registered, in
    // alphabetical order. With none registered the list is empty, and the caller reports that.
    db::Query q(QStringLiteral("Q_email"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT DISTINCT EE.EMAIL
          FROM TALMO_VEN.ENTIDADE_EMAIL EE
         WHERE EE.ID_ENTIDADE = :ID_ENTIDADE
           AND EE.TIPO_MAIL = 'FA'
         ORDER BY EE.EMAIL
        )sql"));
    q.paramByName(QStringLiteral("ID_ENTIDADE")).setAsInteger(qint64(id_entidade));
    q.open();
    QStringList emails;
    for (q.first(); !q.eof(); q.next())
        emails << q.fieldByName(QStringLiteral("EMAIL")).asString();
    return emails;
}

QString TF_eDoc::postarEmailManager(const QString& tipo, const QString& email, const QString& chave, const QString& assunto,
                                    const QString& texto)
{
    // The body is built as name=value lines. Each value is encoded by itself, so a line break or
    // "&" in the text cannot end its field, and the finished body is encoded once more as a whole
    // when posted.
    const std::pair<const char*, QString> campos[] = {
        {"EmailDestinatario", email}, {"ChaveNota", chave}, {"EmailCCo", QString()}, {"EmailCC", QString()},
        {"Assunto", assunto},         {"Texto", texto},     {"AnexaPDF", QStringLiteral("1")},
    };
    QString corpo;
    for (const auto& [nome, valor] : campos)
        corpo += QLatin1String(nome) + u'=' + codificarURL(valor) + QStringLiteral("\r\n");
    // The kind of document is part of the path: "nfe" posts to /ManagerAPIWeb/nfe/email.
    return conexao_.post(QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/email"), {codificarURL(corpo)});
}

// Does nothing when called right after an authorisation. Otherwise it copies what each e-mail
// needs out of the selection first and sends afterwards, so the cursor is not in use while the
// server is being called.
void TF_eDoc::gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    if (pEnviandoAposAutorizacao)
        return;
    struct Nota {
        QString chave, nome, numero;
        double entidade = 0;
    };
    QList<Nota> notas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const auto texto = [&selecao](const char* n) { return selecao.fieldByName(QLatin1String(n)).asString(); };
        notas << Nota{texto("CHAVE_ACESSO"), texto("NOME_DEST"), texto("NUMERO_DOCUMENTO"),
                      selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat()};
    }
    for (const Nota& n : notas)
        enviarEmailNFeManager(n.chave, n.nome, n.numero, n.entidade);
}

// Sends one note's e-mails and keeps failures to itself: they are logged, and the loop in
// gerenciaReenvioemails moves on to the next note. Only an Abort is passed on.
void TF_eDoc::enviarEmailNFeManager(const QString& chave, const QString& nome, const QString& numero, double entidade)
{
    // Shared by both handlers below, so that a failed address lookup and a refused message alike
    // give the buttons back and show the error in red.
    const auto falhou = [&](const std::exception& e) {
        habilitarBotoes(true, true);
        exibirLog(mensagemDe(e), vermelho());
    };
    const QString assunto = QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero;
    const QString corpo = QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
    QStringList para;
    try {
        exibirLog(QStringLiteral("Configurando envio de email..."), preto());
        exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
        para = emailsFaturamento(entidade);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        falhou(e);
        return;
    }
    // An empty list is reported in the log, and the loop below then has nothing to run over.
    if (para.isEmpty())
        exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :")
                      + numero,
                  vermelho());
    // One message per address: a refused address leaves the others theirs.
    for (const QString& email : para) {
        try {
            exibirLog(QStringLiteral("Enviando email..."), preto());
            const QString retorno = postarEmailManager(QStringLiteral("nfe"), email, chave, assunto, corpo);
            exibirLog(QStringLiteral("Recuperando retorno..."), preto());
            // The answer is checked before the green line is written; a refusal jumps to this
            // address's handler and no success is shown for it.
            validaException(retorno);
            exibirLog(retorno + QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :") + nome, verde());
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            falhou(e);
        }
    }
}

} // namespace edoc
