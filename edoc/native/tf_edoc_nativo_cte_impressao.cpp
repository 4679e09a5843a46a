#include "edoc/native/cte_impressao.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/print/tf_preview.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/ui/color_names.h"
#include "platform/ui/messages.h"
#include "platform/ui/tab_sheet.h"
#include "platform/xml/document.h"
#include <QRegularExpression>
#include <QStringList>

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// The DACTE of every selected CTe that has one (authorised or cancelled, with its file); the numbers of
// the others.
report::Document dactesDaSelecao(TF_eDoc_Nativo& w, db::Query& selecao, QStringList& semDacte)
{
    report::Document todos;
    todos.title = QStringLiteral("DACTE");
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString situacao = campo(selecao, "SITUACAO");
        const QString xml = campo(selecao, "ARQUIVO_CTE");
        if ((situacao != QLatin1String("A") && situacao != QLatin1String("C")) || xml.trimmed().isEmpty()) {
            semDacte << campo(selecao, "NUMERO_DOCUMENTO");
            continue;
        }
        todos.append(fiscal::dacteDocument(xml.toUtf8(), w.spdCTe_.DacteSettings()));
    }
    return todos;
}

// Whether a stored cancellation record holds the registered cancellation (110111) of this key: what the DANFE's
// "CANCELADA" stamp is drawn from.
bool cancelamentoRegistrado(const QString& registro, const QString& chave)
{
    if (registro.trimmed().isEmpty())
        return false;
    try {
        const xml::Document doc = xml::Document::parse(registro.toUtf8(), QStringLiteral("procEventoNFe"));
        const xml::Node raiz = doc.root();
        const xml::Node ret = raiz.find(QStringLiteral("retEvento"));
        const QString cStat = ret.findText(QStringLiteral("cStat"));
        return raiz.findText(QStringLiteral("tpEvento")) == QLatin1String("110111")
               && raiz.find(QStringLiteral("evento")).findText(QStringLiteral("chNFe")) == chave
               && ret.findText(QStringLiteral("chNFe")) == chave
               && (cStat == QLatin1String("135") || cStat == QLatin1String("136") || cStat == QLatin1String("134"));
    } catch (const std::exception&) {
        return false;
    }
}

// The note's file with its cancellation record beside it, one document: the DANFE drawn from it is stamped.
QByteArray comCancelamento(const QString& nfeProc, const QString& registro)
{
    static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    QString nota = nfeProc;
    QString evento = registro;
    nota.remove(declaracao);
    evento.remove(declaracao);
    return (QStringLiteral("<nfeCancelada>") + nota + evento + QStringLiteral("</nfeCancelada>")).toUtf8();
}

// The DANFE of every selected NFe that has one (authorised, cancelled or denied, with its stored file, read from
// its row); the numbers of the others. A cancelled note is drawn only stamped, from its stored cancellation record,
// and only where its row asks for the stamp (NFE_TARJA_CANCELADA 1); the numbers of the cancelled notes without it
// go to semTarja, those whose record is missing to semDanfe.
report::Document danfesDaSelecao(TF_eDoc_Nativo& w, db::Query& selecao, QStringList& semDanfe, QStringList& semTarja)
{
    report::Document todos;
    todos.title = QStringLiteral("DANFE");
    db::Query nota(QStringLiteral("Q_ArquivoNFeImpressao"));
    nota.setSql(QStringLiteral("SELECT SITUACAO, ARQUIVO_NFE, XML_CANCELAMENTO, CHAVE_ACESSO,"
                               " COALESCE(NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA"
                               " FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        nota.close();
        nota.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        nota.open();
        const QString numero = campo(selecao, "NUMERO_DOCUMENTO");
        const QString situacao = nota.isEmpty() ? QString() : campo(nota, "SITUACAO").trimmed();
        const QString xml = nota.isEmpty() ? QString() : campo(nota, "ARQUIVO_NFE");
        if ((situacao != QLatin1String("A") && situacao != QLatin1String("C") && situacao != QLatin1String("G"))
            || xml.trimmed().isEmpty()) {
            semDanfe << numero;
            continue;
        }
        if (situacao != QLatin1String("C")) {
            todos.append(fiscal::danfeDocument(xml.toUtf8(), w.spdNFe_.DanfeSettings()));
            continue;
        }
        if (nota.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() != 1) {
            semTarja << numero;
            continue;
        }
        const QString registro = campo(nota, "XML_CANCELAMENTO");
        if (!cancelamentoRegistrado(registro, campo(nota, "CHAVE_ACESSO").trimmed())) {
            semDanfe << numero;
            continue;
        }
        todos.append(fiscal::danfeDocument(comCancelamento(xml, registro), w.spdNFe_.DanfeSettings()));
    }
    return todos;
}

} // namespace

void imprimirDocumentosSelecionados(TF_eDoc_Nativo& w, bool visualizar)
{
    const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
    const bool cte = w.abaCTeAtiva() || w.abaAtiva() == w.TabSheetViagem;
    const bool nfe = !cte && !w.FIs_NFCe
                     && (w.abaAtiva() == w.TabSheetNFe || w.abaAtiva() == w.TabSheetRomaneio_
                         || w.abaAtiva() == w.TabSheetOrdemCompra);
    if (!cte && !nfe) {
        DocumentoGerenciado::impressaoIndisponivel(visualizar);
        return;
    }
    try {
        db::Query* selecao = cte ? w.selecionarCTe() : w.selecionarNFe();
        if (!selecao || !selecao->active() || selecao->isEmpty()) {
            ui::messageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), ui::mtWarning, ui::mbOK);
            return;
        }
        QStringList semDacte, semTarja;
        const report::Document dactes =
            cte ? dactesDaSelecao(w, *selecao, semDacte) : danfesDaSelecao(w, *selecao, semDacte, semTarja);
        // A cancelled note whose company does not print the stamp: refused in the preview, not printed in the print.
        if (visualizar && !semTarja.isEmpty()) {
            ui::messageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"),
                           ui::mtWarning, ui::mbOK);
            if (dactes.isEmpty() && semDacte.isEmpty())
                return;
        }
        if (!visualizar)
            semDacte << semTarja;
        const QString naoImpressos =
            QStringLiteral("Os Documentos %1 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                           "Denegados!")
                .arg(semDacte.join(QLatin1Char(',')));
        if (dactes.isEmpty()) {
            ui::messageDlg(naoImpressos, ui::mtWarning, ui::mbOK);
            return;
        }
        if (visualizar) {
            frame::TF_Preview viewer(&w);
            viewer.Execute(dactes);
        } else {
            sys::PrinterChoice escolha;
            escolha.printer = w.FNomeImpressora;
            if (!ui::choosePrinter(escolha))
                return;
            report::DocumentOutput::print(dactes, report::DocumentOutput::optionsFor(escolha));
        }
        if (!semDacte.isEmpty())
            ui::messageDlg(naoImpressos + QStringLiteral("\rOS outros Documentos Selecionados foram %1!")
                                              .arg(visualizar ? QStringLiteral("visualizados") : QStringLiteral("impressos")),
                           ui::mtWarning, ui::mbOK);
        else if (!visualizar)
            ui::messageDlg(QStringLiteral("Documentos impressos na impressora padrão!"), ui::mtInformation, ui::mbOK);
    } catch (const std::exception& e) {
        w.exibirLog(QString::fromUtf8(e.what()), vermelho);
    }
}

} // namespace edoc
