// The notes' print and preview, both windows: the pending notes to list 5 and their conference copy, the others
// printed or previewed by the window's document step (drawn here, the document server's there).
#include "edoc/api/component_setup.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/ui/messages.h"

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString().trimmed(); }

} // namespace

fiscal::PrintSettings TF_eDoc_Base::configuracaoDANFE()
{
    fiscal::TspdNFe componente;
    configurarComponenteNFe(componente);
    return componente.DanfeSettings();
}

void TF_eDoc_Base::imprimirDANFEs(bool visualizar)
{
    frame::LimpaClausulaIn(5);
    bool conferencia = false;       // a note went to list 5
    bool ultimaCancelada = false;   // the last row is cancelled
    bool ultimaComTarja = false;    // and asks for the stamp
    const bool nfse = abaNFSeAtiva();
    imprimirDocumentosFiscais(visualizar, [this] { return selecionarNFe(); }, [&](db::Query& selecao) {
        if (!nfse)
            antesDaImpressaoNFe(selecao);
        DocumentosImpressos d;
        d.documento.title = QStringLiteral("DANFE");
        d.nomePdf = QStringLiteral("Danfe");
        selecao.first();
        d.impressaoPdf = !visualizar && selecao.fieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF")).asInteger() != 0;
        for (; !selecao.eof(); selecao.next()) {
            const QString numero = campo(selecao, "NUMERO_DOCUMENTO");
            const QString situacao = campo(selecao, "SITUACAO");
            const int id = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
            ultimaCancelada = situacao == QLatin1String("C");
            ultimaComTarja = selecao.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() == 1;
            if (situacao != QLatin1String("A") && campo(selecao, "FORMA_EMISSAO") == QLatin1String("1")) {
                if (visualizar || d.impressaoPdf || (ultimaCancelada && ultimaComTarja)) {
                    frame::InsereClausulaIn(5, QVariant(id));
                    conferencia = true;
                    if (!visualizar && !d.impressaoPdf)
                        ++d.impressosFora;
                } else {
                    d.naoAutorizados << numero;
                }
                continue;
            }
            const DocumentoImpresso doc{nfse ? QStringLiteral("nfse") : QStringLiteral("nfe"), id, numero,
                                        campo(selecao, "CHAVE_ACESSO"),
                                        selecao.fieldByName(QStringLiteral("ARQUIVO_NFE")).asString(), campo(selecao, "SERIE")};
            if (nfse)
                imprimirNFSe(d, doc, visualizar);
            else
                imprimirDocumento(d, doc, visualizar);
        }
        // PDF mode names no note: with nothing printed the warning's list is empty
        if (d.impressaoPdf && d.documento.isEmpty() && d.pdfs.isEmpty() && d.comFalha.isEmpty())
            d.naoAutorizados = QStringList{QString()};
        return d;
    });
    if (!conferencia)
        return;
    if (!visualizar) {
        // the stamped copy of a cancelled note, when the last one is such
        if (ultimaCancelada && ultimaComTarja)
            etapaConferencia([this, nfse] {
                nfse ? imprimeNFSeConferencia(true) : imprimeDanfeConferencia(MarcaConferencia::cancelado(), true);
            });
        return;
    }
    if (ultimaCancelada && !ultimaComTarja) {
        ui::messageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    const MarcaConferencia marca = ultimaCancelada ? MarcaConferencia::cancelado() : MarcaConferencia();
    etapaConferencia([this, marca, nfse] { nfse ? imprimeNFSeConferencia(false) : imprimeDanfeConferencia(marca, false); });
}

} // namespace edoc
