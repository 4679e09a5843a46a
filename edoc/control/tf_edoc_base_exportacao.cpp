// What both managers share of the XML export: the stored XML of each selected note or MDFe written into
// the chosen folder under its access key.
#include "edoc/control/documento_gerenciado.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/machine.h"
#include "platform/sys/system_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

namespace edoc {

// Returns the key unchanged or throws, so it can wrap a path expression directly. Requiring 44
// digits keeps separators out of the name: a 43-digit key, or one holding a slash, never reaches
// the disk.
QString TF_eDoc_Base::chaveParaArquivo(const QString& chave)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
    if (!digitos.match(chave).hasMatch())
        throw std::runtime_error(
            QStringLiteral("A chave de acesso \"%1\" não é válida para nomear o arquivo.").arg(chave).toStdString());
    return chave;
}

// An empty string stands for "no temp folder available"; callers must test for it before building
// a path.
QString TF_eDoc_Base::GetNomeDiretorioTemp() const
{
    try {
        return sys::Machine::userTempFolder();
    } catch (const sys::SystemError&) {
        return {};
    }
}

void TF_eDoc_Base::gravarArquivo(const QString& caminho, const QByteArray& conteudo)
{
    // QSaveFile writes to a temporary file and replaces the target only at commit(). A failed
    // open, short write or failed commit therefore leaves a file already there as it was.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()).toStdString());
}

void TF_eDoc_Base::salvarXMLExportado(const QString& nome, const QString& diretorio, const QString& xml)
{
    // Capturing by reference is enough because the callback runs before this call returns.
    salvarXMLExportado(nome, diretorio, [&xml] { return xml; });
}

void TF_eDoc_Base::salvarXMLExportado(const QString& nome, const QString& diretorio,
                                      const std::function<QString()>& recuperar)
{
    try {
        exibirLog(QStringLiteral("Recuperando XML"), frame::preto());
        // The name is checked before recuperar() runs, so a bad key costs no retrieval, and its
        // error still ends in the box below.
        const QString arquivo = diretorio + QStringLiteral("/") + chaveParaArquivo(nome) + QStringLiteral(".xml");
        const QString xml = recuperar();
        if (validaExceptionSemRetornarExcecao(xml))
            validaException(xml);
        gravarArquivo(arquivo, xml.toUtf8());
    } catch (const ui::Abort&) {
        // Caught ahead of std::exception so that a cancellation leaves without the error box.
        throw;
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Problemas ao exportar XML!\r") + frame::mensagemDe(e), ui::mtError, ui::mbOK);
        habilitarBotoes(true, true);
        // Rethrown after the box so that a caller's loop stops at the first failure; only the
        // message text survives, not the exception's type.
        throw std::runtime_error(e.what());
    }
}

void TF_eDoc_Base::verificaSelecaoExportaXMLMDFe(db::Query& selecao)
{
    QStringList recusados;
    int linhas = 0;
    // Counting starts at the row the cursor is on, and an inactive query counts as zero rows.
    for (; selecao.active() && !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        // The first letter decides, case-sensitive: "Autorizado" and "Cancelado" pass, while
        // "Rejeitado" or an empty status is refused. Refused numbers 12 and 15 show as "12,15".
        if (!situacao.startsWith(QLatin1Char('A')) && !situacao.startsWith(QLatin1Char('C')))
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    }
    if (!recusados.isEmpty()) {
        ui::messageDlg(QStringLiteral("O(s) MDFe(s) ") + recusados.join(QLatin1Char(','))
                           + QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido exportar XML "
                                            "de MDFes Autorizados ou Cancelados! "),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    if (linhas == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

void TF_eDoc_Base::gerenciaExportacao(const QString& pasta) { documentoDaAba()->exportarArquivos(pasta); }

void TF_eDoc_Base::exportarArquivosDaSelecao(db::Query& selecao, const QString& coluna, const QString& pasta)
{
    // Read whole before the first file: the export's error box may run other work on the shared queries.
    QList<QPair<QString, QString>> documentos;
    for (selecao.first(); !selecao.eof(); selecao.next())
        documentos << qMakePair(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                                selecao.fieldByName(coluna).asString());
    // Files written before a failing document stay in the folder. An empty selection writes
    // nothing and shows no message.
    for (const auto& [chave, xml] : documentos)
        salvarXMLExportado(chave, pasta, xml);
}

} // namespace edoc
