// The DACTE of both managers, drawn by the fiscal print from each CTe's stored arquivo_cte; the preview shows
// the CTe not yet authorised as their conference copies (or the receipt of one issued by hand).
#include "edoc/api/component_setup.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "frame/routines/database_routines.h"

namespace edoc {

fiscal::PrintSettings TF_eDoc_Base::configuracaoDACTE()
{
    fiscal::TspdCTe componente;
    configurarComponenteCTe(componente);
    return componente.DacteSettings();
}

void TF_eDoc_Base::imprimirDACTEs(bool visualizar)
{
    frame::LimpaClausulaIn(5);
    frame::LimpaClausulaIn(25);
    bool conferencia = false;
    imprimirDocumentosFiscais(visualizar, [this] { return selecionarCTe(); }, [this, visualizar, &conferencia](db::Query& selecao) {
        DocumentosImpressos d;
        d.documento.title = QStringLiteral("DACTE");
        d.nomePdf = QStringLiteral("Dactes");
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            const auto texto = [&selecao](const char* nome) { return selecao.fieldByName(QLatin1String(nome)).asString().trimmed(); };
            const QString numero = texto("NUMERO_DOCUMENTO");
            const QString situacao = texto("SITUACAO");
            const QString forma = texto("FORMA_EMISSAO");
            const QString xml = selecao.fieldByName(QStringLiteral("ARQUIVO_CTE")).asString();
            const bool autorizado = situacao == QLatin1String("A") || situacao == QLatin1String("C");
            // in contingency a CTe prints before it is authorised; the preview shows only FS-DA's as a DACTE
            const bool imprimivel = autorizado || (visualizar ? forma == QLatin1String("5") : !forma.isEmpty() && forma != QLatin1String("1"));
            if (!imprimivel && visualizar) {
                // its conference copy follows, or the receipt of one issued by hand
                const bool manual = selecao.fieldByName(QStringLiteral("DOCUMENTO_MANUAL")).asInteger() != 0;
                frame::InsereClausulaIn(manual ? 25 : 5, QVariant(selecao.fieldByName(QStringLiteral("ID_CTE")).asInteger()));
                conferencia = true;
            } else if (!imprimivel) {
                d.naoAutorizados << numero;
            } else {
                imprimirDocumento(d, {QStringLiteral("cte"), int(selecao.fieldByName(QStringLiteral("ID_CTE")).asInteger()), numero,
                                      texto("CHAVE_ACESSO"), xml},
                                  visualizar);
            }
        }
        return d;
    });
    if (conferencia)
        etapaConferencia([this] {
            imprimeDacteConferencia(false, false);
            imprimeDacteConferencia(true, false);
        });
}

} // namespace edoc
