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

// The DANFE of every selected NFe that has one (authorised, cancelled or denied, with its stored file, read from
// its row); the numbers of the others.
report::Document danfesDaSelecao(TF_eDoc_Nativo& w, db::Query& selecao, QStringList& semDanfe)
{
    report::Document todos;
    todos.title = QStringLiteral("DANFE");
    db::Query nota(QStringLiteral("Q_ArquivoNFeImpressao"));
    nota.setSql(QStringLiteral("SELECT SITUACAO, ARQUIVO_NFE FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        nota.close();
        nota.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        nota.open();
        const QString situacao = nota.isEmpty() ? QString() : campo(nota, "SITUACAO").trimmed();
        const QString xml = nota.isEmpty() ? QString() : campo(nota, "ARQUIVO_NFE");
        if ((situacao != QLatin1String("A") && situacao != QLatin1String("C") && situacao != QLatin1String("G"))
            || xml.trimmed().isEmpty()) {
            semDanfe << campo(selecao, "NUMERO_DOCUMENTO");
            continue;
        }
        todos.append(fiscal::danfeDocument(xml.toUtf8(), w.spdNFe_.DanfeSettings()));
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
        QStringList semDacte;
        const report::Document dactes =
            cte ? dactesDaSelecao(w, *selecao, semDacte) : danfesDaSelecao(w, *selecao, semDacte);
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
