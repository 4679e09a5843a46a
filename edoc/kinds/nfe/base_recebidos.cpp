// The received document of the purchase-note entry (the DFe tab), both windows: its XML as the authority handed it
// out exported to a chosen file; its DANFE or DACTE by the window.
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/rich_log.h"
#include <QFile>

namespace edoc {

// Answers the export, print and view commands for a received document. imprimeDocumentoDFe chooses
// by vTipo: printing and viewing go to visualizarDocumentoDFe, while an export asks xmlRecebido
// for the stored XML of the current row of Q_NotasDestinadas and writes it to the file the user
// picks. xmlRecebido returns false when no row holds an XML for that key and then leaves both
// output strings untouched, so they may be read only after true.
bool TF_eDoc_Base::xmlRecebido(QString& arquivoZip, QString& xml) const
{
    db::Query q(QStringLiteral("Q_XMLMDeExportados"));
    q.setSql(QStringLiteral("SELECT CHAVE, ARQUIVO_ZIP_NOME, ARQUIVO_XML FROM TALMO_FIS.MDE_XMLNFE"
                            " WHERE ARQUIVO_XML IS NOT NULL AND CHAVE = :CHAVE"));
    q.paramByName(QStringLiteral("CHAVE")).setAsString(Q_NotasDestinadas->fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).asString().trimmed());
    q.open();
    if (q.isEmpty())
        return false;
    arquivoZip = q.fieldByName(QStringLiteral("ARQUIVO_ZIP_NOME")).asString().trimmed();
    xml = q.fieldByName(QStringLiteral("ARQUIVO_XML")).asString();
    return true;
}

void TF_eDoc_Base::imprimeDocumentoDFe()
{
    RichProgresso_->clear();
    if (vTipo != QLatin1String("Exportar")) {
        if (vTipo == QLatin1String("Imprimir") || vTipo == QLatin1String("Visualizar"))
            visualizarDocumentoDFe();
        // Any other vTipo ends here too, with the progress log cleared and nothing else done.
        return;
    }
    QString arquivoZip, xml;
    if (!xmlRecebido(arquivoZip, xml)) {
        exibirLog(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz..."), frame::vermelho());
        return;
    }
    SalvarXMLDFe.filter = QStringLiteral("Xml Files (.xml)|.xml");
    SalvarXMLDFe.fileName = arquivoZip + QStringLiteral(".xml");
    const QString destino = SalvarXMLDFe.execute();
    // No destination was given, so nothing is written or logged.
    if (destino.isEmpty())
        return;
    gravarArquivo(destino, xml.toUtf8());
    exibirLog(QStringLiteral("Documento eletrônico salvo na pasta selecionada..."), frame::verde());
}

} // namespace edoc
