// The native window's document step of the print loops: the DANFE, DACTE and DAMDFE drawn by its components'
// layouts; a note previewed without its stored XML is read from the NFe component's file of its key and stored.
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/native/tf_edoc_nativo.h"
#include <QDir>
#include <QFile>

namespace edoc {

fiscal::PrintSettings TF_eDoc_Nativo::configuracaoDANFE() { return spdNFe_.DanfeSettings(); }

void TF_eDoc_Nativo::imprimirDocumento(DocumentosImpressos& d, const DocumentoImpresso& doc, bool visualizar)
{
    if (doc.tipo != QLatin1String("nfe") || !visualizar || !doc.xml.trimmed().isEmpty() || doc.chave.isEmpty()) {
        TF_eDoc_Base::imprimirDocumento(d, doc, visualizar);
        return;
    }
    DocumentoImpresso doArquivo = doc;
    QFile f(QDir(spdNFe_.DiretorioXmlDestinatario()).filePath(doc.chave + QStringLiteral("-nfe.xml")));
    if (f.open(QIODevice::ReadOnly)) {
        doArquivo.xml = QString::fromUtf8(f.readAll());
        setarXMLNFe(doc.id, QStringList{doArquivo.xml});
    }
    TF_eDoc_Base::imprimirDocumento(d, doArquivo, visualizar);
}

} // namespace edoc
