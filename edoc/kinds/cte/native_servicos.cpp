// The native manager's services after a CTe send: the e-mail of the XML and DACTE to the service taker and
// the XML export.
#include "edoc/native/cte_servicos_comum.h"
#include "edoc/kinds/cte/documento.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include <QScopeGuard>
#include <optional>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using namespace servicos;

using frame::mensagemDe;


// The rows of the selection (from the first) that a service walks: read before the work changes anything.
struct LinhaCTe {
    double id = 0;
    QString situacao;
    QString numero;
    QString chave;
    QString xml;
    // Index into entidade and nome, from 0 to 4; -1 means the row names no role.
    int papel = -1;
    int empresa = 0;
    // The slots follow the order of the entidades table in linhasDe: 0 sender, 1 dispatcher, 2
    // receiver, 3 recipient, 4 taker.
    double entidade[5] = {0, 0, 0, 0, 0};
    QString nome[5];
};

// Copies the whole selection into memory and leaves its cursor at the end. Callers then loop over
// the copy, so reopening or moving the query during the work cannot skip or repeat a row.
QList<LinhaCTe> linhasDe(db::Query& selecao)
{
    // The order is part of the data's meaning, because TOMADOR_PAPEL is used as an index into it.
    // Reordering the names would send a CTe's e-mail to another party.
    static const char* const entidades[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
    // A column the selection does not have reads as empty text instead of failing, so selections
    // with fewer columns can be walked too. ID_CTE is read by fieldByName, outside this tolerance.
    const auto texto = [&selecao](const QString& nome) {
        db::Field* f = selecao.findField(nome);
        return f ? f->asString() : QString();
    };
    QList<LinhaCTe> linhas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        LinhaCTe l;
        l.id = selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        l.situacao = texto(QStringLiteral("SITUACAO"));
        l.numero = texto(QStringLiteral("NUMERO_DOCUMENTO"));
        l.chave = texto(QStringLiteral("CHAVE_ACESSO"));
        l.xml = texto(QStringLiteral("ARQUIVO_CTE"));
        const QString papel = texto(QStringLiteral("TOMADOR_PAPEL"));
        // Empty text would convert to 0, which is the sender's role, so it is turned into -1
        // before the conversion.
        l.papel = papel.isEmpty() ? -1 : papel.toInt();
        l.empresa = texto(QStringLiteral("CODIGO_EMPRESA")).toInt();
        for (int i = 0; i < 5; ++i) {
            // Builds names such as REMETENTE_ID_ENTIDADE; a missing or empty column gives the id
            // 0.
            l.entidade[i] = texto(QLatin1String(entidades[i]) + QStringLiteral("_ID_ENTIDADE")).toDouble();
            l.nome[i] = texto(QLatin1String(entidades[i]) + QStringLiteral("_RAZAO_SOCIAL"));
        }
        linhas << l;
    }
    return linhas;
}

} // namespace

// ---- the queries and buttons of these services

void TF_eDoc_Nativo::prepararServicosCTe()
{
    // The company's SMTP account beside each address of the entity.
    Q_email = consulta("Q_email", db::sqlLines(uR"sql(
        SELECT EE.ID_ENTIDADE,
               EE.EMAIL,
               EE.TIPO_MAIL,
               EE.ID_CLIENTE_MAIL,
               P.SERVIDOR_SMTP,
               P.EMAIL_REMETENTE,
               P.PORTA_SMTP,
               P.USUARIO_AUT_SMTP,
               P.SENHA_EMAIL
          FROM TALMO_VEN.ENTIDADE_EMAIL EE
          JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA
         WHERE EE.ID_ENTIDADE = :ID_ENTIDADE
           AND EE.TIPO_MAIL = 'FA'
         GROUP BY EE.ID_ENTIDADE, EE.EMAIL, EE.TIPO_MAIL, EE.ID_CLIENTE_MAIL, P.SERVIDOR_SMTP, P.EMAIL_REMETENTE,
                  P.PORTA_SMTP, P.USUARIO_AUT_SMTP, P.SENHA_EMAIL
         ORDER BY EE.EMAIL
        )sql"));
}

// ---- e-mail to the service taker

fiscal::TEmailSettings TF_eDoc_Nativo::emailDoEndereco(const fiscal::TEmailSettings& componente, const QString& assunto,
                                                       const QString& mensagem) const
{
    // Starts from the component's own settings so whatever is not overwritten here is kept. The
    // rest comes from the current row of Q_email, which must be open and positioned on the address
    // wanted.
    fiscal::TEmailSettings e = componente;
    const auto campo = [this](const char* n) { return Q_email->fieldByName(QLatin1String(n)).asString(); };
    e.ServidorSmtp = campo("SERVIDOR_SMTP");
    e.Porta = int(Q_email->fieldByName(QStringLiteral("PORTA_SMTP")).asInteger());
    e.EmailRemetente = campo("EMAIL_REMETENTE");
    e.Usuario = campo("USUARIO_AUT_SMTP");
    e.Senha = campo("SENHA_EMAIL");
    e.EmailDestinatario = campo("EMAIL");
    // Copy recipients already held by the component are dropped, so the message goes to the row's
    // address alone.
    e.CC.clear();
    e.CCo.clear();
    e.Assunto = assunto;
    e.Mensagem = mensagem;
    return e;
}

// Sends each selected CTe to the party its role points at. After an authorisation it works quietly
// and only on authorised rows; as a manual resend it takes the rows in whatever state they are and
// logs its progress.
void TF_eDoc_Nativo::gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    for (const LinhaCTe& l : linhasDe(selecao)) {
        if (pEnviandoAposAutorizacao && l.situacao != QLatin1String("A"))
            continue;
        // Role 2, for instance, picks entidade[2] and nome[2], the receiver. A role outside 0 to 4
        // passes the id 0 and an empty name, so the arrays are never read out of bounds.
        const bool papelValido = l.papel >= 0 && l.papel <= 4;
        // The last argument is the inverse of the flag received: a send that does not follow an
        // authorisation is a resend, and so writes to the log.
        enviarEmailCTeTomador(l.chave, papelValido ? l.entidade[l.papel] : 0, l.numero,
                              papelValido ? l.nome[l.papel] : QString(), l.empresa, QStringList{l.xml},
                              !pEnviandoAposAutorizacao);
    }
}

// Looks up the addresses, writes the XML and PDF to the user's temporary folder and sends one
// message per address. Ordinary failures are caught here, so the caller's loop goes on to the next
// CTe; only an abort is passed on. With reenviando false those failures leave no line in the log.
void TF_eDoc_Nativo::enviarEmailCTeTomador(const QString& chave, double id_entidade, const QString& numero,
                                           const QString& nome, int codigo_empresa, const QStringList& xml,
                                           bool reenviando)
{
    try {
        const QString pasta = GetNomeDiretorioTemp();
        if (pasta.isEmpty())
            throw std::runtime_error("A pasta temporária do usuário não está disponível para os anexos do e-mail.");
        const QString arquivoXml = pasta + chaveParaArquivo(chave) + QStringLiteral(".xml");
        const QString arquivoPdf = pasta + chave + QStringLiteral(".pdf");
        const QString assunto = QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero;
        const QString mensagem = QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
        if (reenviando) {
            exibirLog(QStringLiteral("Configurando envio de email..."), preto());
            exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
        }
        // Closed first so that opening it again runs the query with this CTe's entity and company,
        // not the previous one's.
        Q_email->close();
        Q_email->paramByName(QStringLiteral("ID_ENTIDADE")).setAsInteger(qint64(id_entidade));
        Q_email->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(codigo_empresa);
        Q_email->open();
        // Empty also when the company has no row in PARAMETROS, since the query joins it to the
        // addresses; the message logged is the same in both cases.
        if (Q_email->isEmpty()) {
            if (reenviando)
                exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome
                              + QStringLiteral(", cte :") + numero,
                          vermelho());
            return; // no address: no attachments to make
        }
        // the attachments once the addresses are known
        const QString texto = xml.join(QLatin1Char('\n'));
        // File and PDF come from the same joined text, so the two attachments describe the same
        // stored document.
        gravarArquivo(arquivoXml, texto.toUtf8());
        spdCTe_.ExportarDACTEParaPDF(texto, QString(), 1, arquivoPdf);
        // The settings for all the rows are gathered before the first send, so the sending loop
        // does not depend on the query's cursor. Three addresses give three entries, each with the
        // same subject and body.
        QList<fiscal::TEmailSettings> enderecos;
        for (Q_email->first(); !Q_email->eof(); Q_email->next())
            enderecos << emailDoEndereco(spdCTe_.EmailSettings(), assunto, mensagem);
        // One message per address: a refused address leaves the others theirs.
        for (const fiscal::TEmailSettings& e : enderecos) {
            try {
                if (reenviando)
                    exibirLog(QStringLiteral("Enviando email..."), preto());
                // Replaces the component's settings, and they stay there after the loop. The next
                // CTe starts from them, which is why emailDoEndereco resets the account, the
                // recipient and the copies for every row.
                spdCTe_.EmailSettings() = e;
                spdCTe_.EnviarConhecimentoTomadorAnexos(arquivoXml, arquivoPdf);
                if (reenviando) {
                    exibirLog(QStringLiteral("Recuperando retorno..."), preto());
                    exibirLog(QStringLiteral("! CTe: ") + numero + QStringLiteral(" ! Destinatário :") + nome, verde());
                } else {
                    exibirLog(QString(), preto());
                }
            } catch (const ui::Abort&) {
                throw;
            } catch (const std::exception& falha) {
                // The buttons are given back even when nothing is logged, and the loop moves on to
                // the next address.
                habilitarBotoes(true, true);
                if (reenviando)
                    exibirLog(mensagemDe(falha), vermelho());
            }
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Reached by failures outside the sending of one address: the temporary folder, the query,
        // the XML file or the PDF. No message goes out for this CTe in those cases.
        habilitarBotoes(true, true);
        if (reenviando)
            exibirLog(mensagemDe(e), vermelho());
    }
}

// ---- XML export

void TF_eDoc_Nativo::exportarXMLCTe(const QString& chave, const QString& pasta, const QString& xml)
{
    salvarXMLExportado(chave, pasta, xml);
}

// ---- the CTe's cells on the component road

namespace {

// The CTe operations that differ on the native manager; what is not overridden here stays as
// DocumentoCTe does it.
class DocumentoCTeNativo : public DocumentoCTe {
public:
    explicit DocumentoCTeNativo(TF_eDoc_Base& j)
        : DocumentoCTe(j)
    {
    }
    // The authority no longer voids CTe numbers.
    void inutilizar() override
    {
        // Shows the notice and ends: no request is sent and no row is changed.
        ui::messageDlg(QStringLiteral("A partir de 24/04/2023 para ambientes de homologação e 26/06/2023 para ambientes de "
                                      "produção o serviço de Inutilização de CT-e será desativado pela SEFAZ conforme "
                                      "Norma Técnica 2023.001"),
                       ui::mtError, ui::mbOK);
    }
    // One file per CTe, its stored XML.
    void exportarArquivos(const QString& pasta) override
    {
        // An unchecked cast: the window given to the constructor must really be a TF_eDoc_Nativo,
        // or the calls below are undefined.
        auto& nativo = static_cast<TF_eDoc_Nativo&>(janela);
        // linhasDe has copied the rows before the first file is written, so the export does not
        // hold the selection's cursor.
        for (const LinhaCTe& l : linhasDe(*nativo.selecionarCTe()))
            nativo.exportarXMLCTe(l.chave, pasta, l.xml);
    }
};

} // namespace

// Takes the base type but must be given the native manager's window, because exportarArquivos
// casts it without a check. The caller owns the object returned.
std::unique_ptr<DocumentoGerenciado> documentoNativoCTe(TF_eDoc_Base& janela)
{
    return std::make_unique<DocumentoCTeNativo>(janela);
}

} // namespace edoc
