#include "edoc/native/cte_impressao.h"
#include "edoc/control/documento_gerenciado.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/printing/relatorios_gerenciador.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/xml/document.h"
#include <QRegularExpression>
#include <QStringList>

namespace edoc {

namespace {

QString campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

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
// go to semTarja, those whose record is missing to naoAutorizados. In the preview a note still pending in normal
// emission (not authorised, form 1) goes to list 5 for its conference copy (conferencia set); the print names it.
TF_eDoc_Base::DocumentosImpressos danfesDaSelecao(TF_eDoc_Nativo& w, db::Query& selecao, bool visualizar, bool& conferencia)
{
    TF_eDoc_Base::DocumentosImpressos d;
    d.documento.title = QStringLiteral("DANFE");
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
        if (situacao != QLatin1String("A") && situacao != QLatin1String("C") && situacao != QLatin1String("G")) {
            if (visualizar && campo(selecao, "FORMA_EMISSAO").trimmed() == QLatin1String("1")) {
                frame::InsereClausulaIn(5, QVariant(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()));
                conferencia = true;
                continue;
            }
            d.naoAutorizados << numero;
            continue;
        }
        if (xml.trimmed().isEmpty()) {
            d.semArquivo << numero;
            continue;
        }
        if (situacao != QLatin1String("C")) {
            w.documentoOuFalha(d, numero, QStringLiteral("DANFE da NF-e %1").arg(numero),
                               [&] { return fiscal::danfeDocument(xml.toUtf8(), w.spdNFe_.DanfeSettings()); });
            continue;
        }
        if (nota.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger() != 1) {
            d.semTarja << numero;
            continue;
        }
        const QString registro = campo(nota, "XML_CANCELAMENTO");
        if (!cancelamentoRegistrado(registro, campo(nota, "CHAVE_ACESSO").trimmed())) {
            d.naoAutorizados << numero;
            continue;
        }
        w.documentoOuFalha(d, numero, QStringLiteral("DANFE da NF-e %1").arg(numero), [&] {
            return fiscal::danfeDocument(comCancelamento(xml, registro), w.spdNFe_.DanfeSettings());
        });
    }
    return d;
}

} // namespace

void imprimirDocumentosSelecionados(TF_eDoc_Nativo& w, bool visualizar)
{
    if (w.FIs_NFCe || !w.abaDeNotas()) {
        DocumentoGerenciado::impressaoIndisponivel(visualizar);
        return;
    }
    frame::LimpaClausulaIn(5);
    bool conferencia = false;
    w.imprimirDocumentosFiscais(visualizar, [&w] { return w.selecionarNFe(); }, [&](db::Query& selecao) {
        return danfesDaSelecao(w, selecao, visualizar, conferencia);
    });
    // the conference copies of the pending notes, after their DANFEs
    if (conferencia)
        w.etapaConferencia([&w] { w.imprimeDanfeConferencia(MarcaConferencia(), false); });
}

} // namespace edoc
