#include "edoc/native/cte_impressao.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/ui/tab_sheet.h"

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// The DANFE of every selected NFe that has one (authorised, cancelled or denied, with its stored file, read from
// its row); the numbers of the others.
TF_eDoc_Base::DocumentosImpressos danfesDaSelecao(TF_eDoc_Nativo& w, db::Query& selecao)
{
    TF_eDoc_Base::DocumentosImpressos d;
    d.documento.title = QStringLiteral("DANFE");
    db::Query nota(QStringLiteral("Q_ArquivoNFeImpressao"));
    nota.setSql(QStringLiteral("SELECT SITUACAO, ARQUIVO_NFE FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        nota.close();
        nota.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        nota.open();
        const QString situacao = nota.isEmpty() ? QString() : campo(nota, "SITUACAO").trimmed();
        const QString xml = nota.isEmpty() ? QString() : campo(nota, "ARQUIVO_NFE");
        if (situacao != QLatin1String("A") && situacao != QLatin1String("C") && situacao != QLatin1String("G"))
            d.naoAutorizados << campo(selecao, "NUMERO_DOCUMENTO");
        else if (xml.trimmed().isEmpty())
            d.semArquivo << campo(selecao, "NUMERO_DOCUMENTO");
        else
            d.documento.append(fiscal::danfeDocument(xml.toUtf8(), w.spdNFe_.DanfeSettings()));
    }
    return d;
}

} // namespace

void imprimirDocumentosSelecionados(TF_eDoc_Nativo& w, bool visualizar)
{
    if (w.abaCTeAtiva() || w.abaAtiva() == w.TabSheetViagem) {
        w.imprimirDACTEs(visualizar);
        return;
    }
    const bool nfe = !w.FIs_NFCe
                     && (w.abaAtiva() == w.TabSheetNFe || w.abaAtiva() == w.TabSheetRomaneio_
                         || w.abaAtiva() == w.TabSheetOrdemCompra);
    if (!nfe) {
        DocumentoGerenciado::impressaoIndisponivel(visualizar);
        return;
    }
    w.imprimirDocumentosFiscais(visualizar, [&w] { return w.selecionarNFe(); },
                                [&w](db::Query& selecao) { return danfesDaSelecao(w, selecao); });
}

} // namespace edoc
