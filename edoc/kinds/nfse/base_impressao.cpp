// The service notes' print and preview, both windows: the document server prints each note (on the window's
// server printer) or answers the address of its PDF, fetched into the merged "Danfe…pdf"; a note not yet
// authorised in normal emission goes to its conference copy.
#include "edoc/api/document_server.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QRegularExpression>

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString().trimmed(); }

// The request's fields of a note: city, RPS number and series, key.
QString pedidoNFSe(const TF_eDoc_Base& j, db::Query& nota)
{
    const QString cidade = j.Q_Parametros->active() ? campo(*j.Q_Parametros, "CIDADE") : QString();
    return QStringLiteral("/ManagerAPIWeb/nfse/imprime?NomeCidade=") + codificarURL(cidade) + QStringLiteral("&NumRPS=")
           + codificarURL(campo(nota, "NUMERO_DOCUMENTO")) + QStringLiteral("&SerieRPS=") + codificarURL(campo(nota, "SERIE"))
           + QStringLiteral("&ChaveNota=") + codificarURL(campo(nota, "CHAVE_ACESSO"));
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

void TF_eDoc_Base::imprimirNFSe(bool visualizar)
{
    frame::LimpaClausulaIn(5);
    bool conferencia = false;
    bool ultimaCancelada = false, ultimaComTarja = false;
    imprimirDocumentosFiscais(visualizar, [this] { return selecionarNFe(); }, [&](db::Query& selecao) {
        DocumentosImpressos d;
        d.nomePdf = QStringLiteral("Danfe");
        selecao.first();
        const bool modoPdf = !visualizar && selecao.fieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF")).asInteger() != 0;
        d.impressaoPdf = modoPdf;
        for (; !selecao.eof(); selecao.next()) {
            const QString numero = campo(selecao, "NUMERO_DOCUMENTO");
            const QString situacao = campo(selecao, "SITUACAO");
            ultimaCancelada = situacao == QLatin1String("C");
            ultimaComTarja = selecao.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() == 1;
            if (situacao != QLatin1String("A") && campo(selecao, "FORMA_EMISSAO") == QLatin1String("1")) {
                if (visualizar || modoPdf || (ultimaCancelada && ultimaComTarja)) {
                    frame::InsereClausulaIn(5, QVariant(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
                    conferencia = true;
                    if (!visualizar && !modoPdf)
                        ++d.impressosFora;
                } else {
                    d.naoAutorizados << numero;
                }
                continue;
            }
            try {
                if (visualizar || modoPdf) {
                    const QString arquivo = arquivoNFSe(*this, numero);
                    conexao().baixarPdf(requisitarServidor(pedidoNFSe(*this, selecao) + QStringLiteral("&url=1")), arquivo);
                    d.pdfs << arquivo;
                } else {
                    validaException(requisitarServidor(pedidoNFSe(*this, selecao) + QStringLiteral("&Impressora=")
                                                       + codificarURL(GetImpressoraEdoc())
                                                       + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0")));
                    ++d.impressosFora;
                }
            } catch (const std::exception& e) {
                exibirLog(QStringLiteral("NFS-e %1 não impressa: %2").arg(numero, QString::fromUtf8(e.what()).trimmed()),
                          ui::colorFromName(QStringLiteral("clRed")));
                d.comFalha << numero;
            }
        }
        if (modoPdf && d.pdfs.isEmpty() && d.comFalha.isEmpty())
            d.naoAutorizados = QStringList{QString()};
        return d;
    });
    if (!conferencia)
        return;
    if (!visualizar) {
        if (ultimaCancelada && ultimaComTarja)
            etapaConferencia([this] { imprimeNFSeConferencia(true); });
        return;
    }
    if (ultimaCancelada && !ultimaComTarja) {
        ui::messageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    etapaConferencia([this] { imprimeNFSeConferencia(false); });
}

} // namespace edoc
