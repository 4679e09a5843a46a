// The manifest's e-mail both managers walk: the selection's check, the loop, the addresses of Q_MDFeEmail and the
// log lines; the road supplies the attachments and the message (CorreioMDFe).
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/mdfe/mdfe_eventos.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/abort.h"
#include <QRegularExpression>
#include <stdexcept>

namespace edoc {

namespace {

using frame::preto;
using frame::verde;
using frame::vermelho;

// The distinct "FA" addresses of the manifest's recipients (its CTe's, its NFe's, a document row's own) and of
// its emitter, each with the company's SMTP settings.
QList<fiscal::TEmailSettings> enderecosMDFe(int codigo_empresa, int id_mdfe)
{
    // The four UNION branches collect entity ids, and the outer select turns them into "FA"
    // addresses. A document row that carries both a CTe and a NF-e feeds the first two branches.
    // The third takes the row's own recipient when it has neither. PARAMETROS is joined on the
    // company alone, so a company without a row there yields no address and no error.
    db::Query q(QStringLiteral("Q_MDFeEmail"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT DISTINCT EE.EMAIL, P.SERVIDOR_SMTP, P.EMAIL_REMETENTE, P.PORTA_SMTP, P.USUARIO_AUT_SMTP, P.SENHA_EMAIL
          FROM TALMO_VEN.ENTIDADE_EMAIL EE
          JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA
         WHERE EE.TIPO_MAIL = 'FA'
           AND EE.ID_ENTIDADE IN (SELECT C.DESTINATARIO_ID_ENTIDADE
                                    FROM TALMO_FIS.MDFE_DOCUMENTO D
                                    JOIN TALMO_FIS.CTE C ON C.ID_CTE = D.ID_CTE
                                   WHERE D.ID_MDFE = :ID_MDFE
                                  UNION
                                  SELECT N.ID_ENTIDADE_DEST
                                    FROM TALMO_FIS.MDFE_DOCUMENTO D
                                    JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL
                                   WHERE D.ID_MDFE = :ID_MDFE
                                  UNION
                                  SELECT D.DESTINATARIO_ID_ENTIDADE
                                    FROM TALMO_FIS.MDFE_DOCUMENTO D
                                   WHERE D.ID_MDFE = :ID_MDFE
                                     AND D.ID_CTE IS NULL
                                     AND D.ID_NOTA_FISCAL IS NULL
                                     AND D.DESTINATARIO_ID_ENTIDADE IS NOT NULL
                                  UNION
                                  SELECT M.EMITENTE_ID_ENTIDADE FROM TALMO_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE)
         ORDER BY EE.EMAIL
        )sql"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigo_empresa);
    q.paramByName(QStringLiteral("ID_MDFE")).setAsInteger(id_mdfe);
    q.open();
    QList<fiscal::TEmailSettings> out;
    // The SMTP fields come from the company's PARAMETROS row and repeat from address to address;
    // what differs between two entries of the list is EmailDestinatario.
    for (q.first(); !q.eof(); q.next()) {
        const auto campo = [&q](const char* n) { return q.fieldByName(QLatin1String(n)).asString(); };
        fiscal::TEmailSettings e;
        e.ServidorSmtp = campo("SERVIDOR_SMTP");
        e.Porta = int(q.fieldByName(QStringLiteral("PORTA_SMTP")).asInteger());
        e.EmailRemetente = campo("EMAIL_REMETENTE");
        e.Usuario = campo("USUARIO_AUT_SMTP");
        e.Senha = campo("SENHA_EMAIL");
        e.EmailDestinatario = campo("EMAIL").trimmed();
        e.Assunto = QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais");
        e.Mensagem = QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
        out << e;
    }
    return out;
}

} // namespace

// The walk starts at the row the cursor is on, with no first(), so the selection must come freshly
// opened, as selecionarMDFe() leaves it. Afterwards the cursor stands at the end, and a later
// reader has to go back to the first row.
void TF_eDoc_Base::verificaSelecaoReenviarEmailMDFe(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    if (pEnviandoAposAutorizacao)
        return;
    QStringList recusados;
    int linhas = 0;
    for (; selecao.active() && !selecao.eof(); selecao.next()) {
        ++linhas;
        // Cancelled manifests too, as the refusal's text says.
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        // With manifests 10 "A", 11 "C" and 12 "E" marked, the list ends up holding "12", and that
        // one number stops the whole selection: 10 and 11 are not mailed either.
        if (situacao != QLatin1String("A") && situacao != QLatin1String("C"))
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    }
    if (!recusados.isEmpty()) {
        frame::aviso(QStringLiteral("Para a(s) mdfe(s) ") + recusados.join(QLatin1Char(','))
                     + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                                      "e-mail de MDFes Autorizadas ou Canceladas! "));
        ui::abort();
    }
    if (linhas == 0) {
        frame::aviso(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "));
        ui::abort();
    }
}

void reenviarEmailsMDFe(TF_eDoc_Base& j, CorreioMDFe& correio)
{
    // The check runs before the question is handed over. The callback opens the selection again
    // when it runs, so the sending reads fresh rows and not the exhausted cursor the check left
    // behind.
    j.verificaSelecaoReenviarEmailMDFe(*j.selecionarMDFe(), false);
    j.reenviarSelecao(QStringLiteral("Deseja reenviar o email da MDFe?"),
                      [&j, &correio] { gerenciaReenvioEmailsMDFe(j, *j.selecionarMDFe(), false, correio); });
}

void gerenciaReenvioEmailsMDFe(TF_eDoc_Base& j, db::Query& selecao, bool aposEnvio, CorreioMDFe& correio)
{
    // The rows are copied out before the first message, so the sending loop does not depend on the
    // query's cursor or on what the road does meanwhile.
    struct Linha {
        QString chave, numero;
        int id = 0, empresa = 0;
        QStringList xml;
    };
    QList<Linha> linhas;
    for (selecao.first(); selecao.active() && !selecao.eof(); selecao.next()) {
        // A batch just sent may hold manifests the authority did not authorise; these are passed
        // over without a word. A resend asked for by the user does not filter here, since its
        // check has already let "A" and "C" through.
        if (aposEnvio && selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("A"))
            continue;
        linhas << Linha{selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                        selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString(),
                        int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger()),
                        int(selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()),
                        {selecao.fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString()}};
    }
    // The negated aposEnvio becomes comLog: a resend tells its steps in the log, while the mail
    // that follows an authorisation runs silently, failures included. An invalid key or a failure
    // to prepare attachments leaves this loop and stops the manifests after it.
    for (const Linha& l : linhas)
        enviarEmailMDFe(j, l.chave, l.id, !aposEnvio, l.xml, l.empresa, l.numero, correio);
}

void enviarEmailMDFe(TF_eDoc_Base& j, const QString& chave, int id_mdfe, bool comLog, const QStringList& xml,
                     int codigo_empresa, const QString& numero, CorreioMDFe& correio)
{
    // The files are named by the key: anything but 44 digits is refused before a file is written.
    static const QRegularExpression chave44(QStringLiteral("^[0-9]{44}$"));
    // The trimmed key is tested and the same trimmed key goes to the attachments and the message,
    // so 44 digits with a trailing blank pass, and 43 digits or a mask with dots throw. The error
    // quotes the key as stored.
    if (!chave44.match(chave.trimmed()).hasMatch())
        throw std::runtime_error(QStringLiteral("MDFe %1: a chave de acesso \"%2\" não tem 44 dígitos; o e-mail não "
                                                "foi enviado.")
                                     .arg(numero, chave)
                                     .toStdString());
    // Prepared once per manifest and outside the try below: the messages to its addresses share
    // these files, and an error here reaches the caller instead of the log.
    correio.prepararAnexos(j, chave.trimmed(), numero, xml);
    if (comLog) {
        j.exibirLog(QStringLiteral("Configurando envio de email..."), preto());
        j.exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
    }
    // The address query runs inside the try too, so a database error is handled like a failed
    // sending. With no address found the loop does nothing and no error is shown.
    try {
        for (const fiscal::TEmailSettings& e : enderecosMDFe(codigo_empresa, id_mdfe)) {
            if (comLog)
                j.exibirLog(QStringLiteral("Enviando email..."), preto());
            // Messages go one at a time. If the second of three addresses fails, the first has
            // already received its mail and the third gets none.
            const QString resposta = correio.enviar(e, chave.trimmed());
            if (comLog) {
                j.exibirLog(QStringLiteral("Recuperando retorno..."), preto());
                j.exibirLog(resposta + QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + e.EmailDestinatario,
                            verde());
            }
        }
    } catch (const ui::Abort&) {
        // Caught ahead of the general handler so that an abort ends the whole run instead of being
        // logged as this manifest's error.
        throw;
    } catch (const std::exception& erro) {
        // This manifest's other addresses are skipped; the caller goes on with the next manifest.
        j.habilitarBotoes(true, true);
        if (comLog)
            j.exibirLog(frame::mensagemDe(erro), vermelho());
    }
}

} // namespace edoc
