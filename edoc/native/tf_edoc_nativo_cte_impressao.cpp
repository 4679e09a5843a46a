#include "edoc/native/cte_impressao.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include <QDir>
#include <QFile>
#include <QStringList>

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString().trimmed(); }

// The note's XML: its stored file, else (preview) key + "-nfe.xml" of the NFe component's XML folder, then
// stored on the note.
QString xmlDaNota(TF_eDoc_Nativo& w, db::Query& selecao, bool buscarArquivo)
{
    const QString xml = selecao.fieldByName(QStringLiteral("ARQUIVO_NFE")).asString();
    if (!xml.trimmed().isEmpty() || !buscarArquivo)
        return xml;
    QFile f(QDir(w.spdNFe_.DiretorioXmlDestinatario()).filePath(campo(selecao, "CHAVE_ACESSO") + QStringLiteral("-nfe.xml")));
    if (campo(selecao, "CHAVE_ACESSO").isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QString lido = QString::fromUtf8(f.readAll());
    setarXMLNFe(int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()), QStringList{lido});
    return lido;
}

// The notes' print and preview. A note is pending when not authorised in normal emission (form 1): it goes
// to list 5 for its conference copy; the print names it instead, unless it is cancelled and its row asks for
// the stamp (then it counts as printed: the stamped copy follows). The others get their DANFE, printed on the
// window's printer or, in PDF mode (the first row's IMPRIME_DOCUMENTO_PDF), merged into "Danfe…pdf" for the
// print command; previewed as that merged file. The last row decides the stamped copy.
struct NotasImpressas {
    TF_eDoc_Base::DocumentosImpressos d;
    bool conferencia = false;       // a note went to list 5
    bool ultimaCancelada = false;   // the last row is cancelled
    bool ultimaComTarja = false;    // and asks for the stamp
};

NotasImpressas danfesDaSelecao(TF_eDoc_Nativo& w, db::Query& selecao, bool visualizar)
{
    NotasImpressas n;
    TF_eDoc_Base::DocumentosImpressos& d = n.d;
    d.documento.title = QStringLiteral("DANFE");
    d.nomePdf = QStringLiteral("Danfe");
    selecao.first();
    d.impressaoPdf = !visualizar && selecao.fieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF")).asInteger() != 0;
    for (; !selecao.eof(); selecao.next()) {
        const QString numero = campo(selecao, "NUMERO_DOCUMENTO");
        const QString situacao = campo(selecao, "SITUACAO");
        const bool tarja = selecao.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() == 1;
        n.ultimaCancelada = situacao == QLatin1String("C");
        n.ultimaComTarja = tarja;
        if (situacao != QLatin1String("A") && campo(selecao, "FORMA_EMISSAO") == QLatin1String("1")) {
            if (visualizar || d.impressaoPdf || (n.ultimaCancelada && tarja)) {
                frame::InsereClausulaIn(5, QVariant(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
                n.conferencia = true;
                if (!visualizar && !d.impressaoPdf)
                    ++d.impressosFora;
            } else {
                d.naoAutorizados << numero;
            }
            continue;
        }
        const QString xml = xmlDaNota(w, selecao, visualizar);
        if (xml.trimmed().isEmpty()) {
            w.exibirLog(QStringLiteral("XML do documento %1 não encontrado").arg(numero), ui::colorFromName(QStringLiteral("clRed")));
            d.comFalha << numero;
            continue;
        }
        w.documentoOuFalha(d, numero, QStringLiteral("DANFE da NF-e %1").arg(numero),
                           [&] { return fiscal::danfeDocument(xml.toUtf8(), w.spdNFe_.DanfeSettings()); });
    }
    // PDF mode names no note: with nothing printed the warning's list is empty
    if (d.impressaoPdf && d.documento.isEmpty() && d.comFalha.isEmpty())
        d.naoAutorizados = QStringList{QString()};
    return n;
}

} // namespace

void imprimirDocumentosSelecionados(TF_eDoc_Nativo& w, bool visualizar)
{
    if (w.FIs_NFCe || !w.abaDeNotas()) {
        DocumentoGerenciado::impressaoIndisponivel(visualizar);
        return;
    }
    frame::LimpaClausulaIn(5);
    NotasImpressas n;
    w.imprimirDocumentosFiscais(visualizar, [&w] { return w.selecionarNFe(); }, [&](db::Query& selecao) {
        n = danfesDaSelecao(w, selecao, visualizar);
        return n.d;
    });
    if (!n.conferencia)
        return;
    if (!visualizar) {
        // the stamped copy of a cancelled note, when the last one is such
        if (n.ultimaCancelada && n.ultimaComTarja)
            w.etapaConferencia([&w] { w.imprimeDanfeConferencia(MarcaConferencia::cancelado(), true); });
        return;
    }
    if (n.ultimaCancelada && !n.ultimaComTarja) {
        ui::messageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    const MarcaConferencia marca = n.ultimaCancelada ? MarcaConferencia::cancelado() : MarcaConferencia();
    w.etapaConferencia([&w, marca] { w.imprimeDanfeConferencia(marca, false); });
}

} // namespace edoc
