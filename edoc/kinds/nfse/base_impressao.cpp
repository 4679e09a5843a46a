// A service note of the notes' print and preview, both windows: the document server prints it (on the window's
// server printer) or answers the address of its PDF, fetched for the merged "Danfe…pdf".
#include "edoc/api/document_server.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include <QRegularExpression>

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString().trimmed(); }

// The request's fields of a note: city, RPS number and series, key.
QString pedidoNFSe(const TF_eDoc_Base& j, const TF_eDoc_Base::DocumentoImpresso& nota)
{
    const QString cidade = j.Q_Parametros->active() ? campo(*j.Q_Parametros, "CIDADE") : QString();
    return QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=") + codificarURL(cidade) + QStringLiteral("&NumRPS=")
           + codificarURL(nota.numero) + QStringLiteral("&SerieRPS=") + codificarURL(nota.serie) + QStringLiteral("&ChaveNota=")
           + codificarURL(nota.chave);
}

// The PDF's file in the user's temporary folder, named by the note's number (its digits only).
QString arquivoNFSe(const TF_eDoc_Base& j, const QString& numero)
{
    static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
    if (!digitos.match(numero).hasMatch())
        throw std::runtime_error(QStringLiteral("número da nota inválido para o nome do arquivo: \"%1\"").arg(numero).toStdString());
    return j.GetNomeDiretorioTemp() + numero + QStringLiteral(".pdf");
}

} // namespace

void TF_eDoc_Base::imprimirNFSe(DocumentosImpressos& d, const DocumentoImpresso& doc, bool visualizar)
{
    try {
        if (visualizar || d.impressaoPdf) {
            const QString arquivo = arquivoNFSe(*this, doc.numero);
            conexao().baixarPdf(requisitarServidor(pedidoNFSe(*this, doc) + QStringLiteral("&url=1")), arquivo);
            d.pdfs << arquivo;
        } else {
            validaException(requisitarServidor(pedidoNFSe(*this, doc) + QStringLiteral("&Impressora=")
                                               + codificarURL(GetImpressoraEdoc())
                                               + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0")));
            ++d.impressosFora;
        }
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral("NFS-e %1 não impressa: %2").arg(doc.numero, QString::fromUtf8(e.what()).trimmed()),
                  ui::colorFromName(QStringLiteral("clRed")));
        d.comFalha << doc.numero;
    }
}

} // namespace edoc
