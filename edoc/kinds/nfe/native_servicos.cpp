// The native manager's services of an authorised NFe: the e-mail of its XML and DANFE to the recipient's
// addresses, after a send or asked again.
#include "edoc/native/cte_servicos_comum.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/rich_log.h"
#include <stdexcept>

namespace edoc {

// The base handler runs first, then the row's ARQUIVO_RTM, when there is one, decides the DANFE
// layout, and the default fills a path that is still blank.
void TF_eDoc_Nativo::Q_ParametrosAfterOpen(db::Dataset& DataSet)
{
    TF_eDoc_Base::Q_ParametrosAfterOpen(DataSet);
    // findField gives null for a result without this column, so both that and an empty result
    // leave Caminho_RTM as it was. A blank column value does overwrite it, which the next call
    // then repairs.
    if (db::Field* rtm = Q_Parametros->findField(QStringLiteral("ARQUIVO_RTM")); rtm && !Q_Parametros->isEmpty())
        Caminho_RTM = rtm->asString();
    completarCaminhoRTM();
}

// The result is true whenever the export returns; an exception from it passes straight to the
// caller.
bool TF_eDoc_Nativo::exportarDanfeAnexo(const QString& xml, const QString& arquivoPdf)
{
    completarCaminhoRTM();
    spdNFe_.ExportarDanfe(QStringLiteral("1"), xml, Caminho_RTM, 1, arquivoPdf, false);
    return true;
}

// Keeps the rule that Caminho_RTM is not blank when a DANFE is exported. Calling it again costs
// nothing, because the filled path makes the first test return.
void TF_eDoc_Nativo::completarCaminhoRTM()
{
    if (!Caminho_RTM.trimmed().isEmpty())
        return;
    QString pasta = spdNFe_.DiretorioTemplates();
    // Adds a slash only where the folder has none: "x/t" gives "x/t/Danfe/retrato.rtm". An empty
    // folder gets no slash, so the path stays relative instead of starting at the root.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    Caminho_RTM = pasta + QStringLiteral("Danfe/retrato.rtm");
}

void TF_eDoc_Nativo::gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    struct Nota {
        QString situacao, chave, xml, nome, numero;
        int empresa = 0;
        double entidade = 0;
    };
    // The rows are copied before the first send, so the second loop no longer depends on the
    // cursor of selecao.
    QList<Nota> notas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const auto texto = [&selecao](const char* n) { return selecao.fieldByName(QLatin1String(n)).asString(); };
        notas << Nota{texto("SITUACAO"),
                      texto("CHAVE_ACESSO"),
                      texto("ARQUIVO_NFE"),
                      texto("NOME_DEST"),
                      texto("NUMERO_DOCUMENTO"),
                      int(selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()),
                      selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat()};
    }
    for (const Nota& n : notas) {
        // Right after a send, only notes in "A" are mailed; a resend asked for by the user takes
        // every selected note.
        if (pEnviandoAposAutorizacao && n.situacao != QLatin1String("A"))
            continue;
        // The same flag, inverted, is comLog: progress lines appear only for a resend.
        enviarEmailNFe(n.chave, !pEnviandoAposAutorizacao, QStringList{n.xml}, n.empresa, n.nome, n.numero,
                       n.entidade);
    }
}

void TF_eDoc_Nativo::enviarEmailNFe(const QString& chave, bool comLog, const QStringList& xml, int empresa,
                                    const QString& nome, const QString& numero, double entidade)
{
    using servicos::preto;
    using servicos::verde;
    using servicos::vermelho;
    // 1, 2: the attachments; a failure here goes to the caller.
    const QString pasta = GetNomeDiretorioTemp();
    // With an empty folder the two paths below would be bare file names, written to the working
    // directory.
    if (pasta.isEmpty())
        throw std::runtime_error("A pasta temporária do usuário não está disponível para os anexos do e-mail.");
    const QString arquivoPdf = pasta + chaveParaArquivo(chave) + QStringLiteral(".pdf");
    const QString arquivoXml = pasta + chave + QStringLiteral(".xml");
    completarCaminhoRTM();
    const QString texto = xml.join(QLatin1Char('\n'));
    gravarArquivo(arquivoXml, texto.toUtf8());
    spdNFe_.ExportarDanfe(QStringLiteral("1"), texto, Caminho_RTM, 1, arquivoPdf, false);

    // An error is red after a send too: an e-mail that did not go never passes for sent.
    const auto falhou = [&](const std::exception& e) {
        habilitarBotoes(true, true);
        exibirLog(frame::mensagemDe(e), vermelho());
    };
    // Filled completely before the first message, because the send loop overwrites the component's
    // EmailSettings, which serve here as the base for each address.
    QList<fiscal::TEmailSettings> enderecos;
    try {
        const QString assunto = QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + numero;
        const QString mensagem = QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica");
        if (comLog) {
            exibirLog(QStringLiteral("Configurando envio de email..."), preto());
            exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
        }
        Q_email->close();
        Q_email->paramByName(QStringLiteral("ID_ENTIDADE")).setAsInteger(qint64(entidade));
        Q_email->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
        Q_email->open();
        // Without addresses both loops simply do nothing; only a resend tells the user so.
        if (Q_email->isEmpty() && comLog)
            exibirLog(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome
                          + QStringLiteral(", nota :") + numero,
                      vermelho());
        for (Q_email->first(); !Q_email->eof(); Q_email->next())
            enderecos << emailDoEndereco(spdNFe_.EmailSettings(), assunto, mensagem);
    } catch (const ui::Abort&) {
        // An abort is passed on before the general handler can log it as an error.
        throw;
    } catch (const std::exception& e) {
        falhou(e);
        return;
    }
    // One message per address, each with its own trap: a refused address leaves the others theirs.
    for (const fiscal::TEmailSettings& e : enderecos) {
        try {
            if (comLog)
                exibirLog(QStringLiteral("Enviando email..."), preto());
            // The send call takes no address, so the settings must be in the component before it
            // runs.
            spdNFe_.EmailSettings() = e;
            spdNFe_.EnviarNotaDestinatarioAnexos(arquivoPdf, arquivoXml);
            if (comLog) {
                exibirLog(QStringLiteral("Recuperando retorno..."), preto());
                exibirLog(QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :") + nome, verde());
            }
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& falha) {
            falhou(falha);
        }
    }
}

} // namespace edoc
