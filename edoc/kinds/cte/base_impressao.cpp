// The DACTE of both managers, drawn by the fiscal print from each CTe's stored arquivo_cte.
#include "edoc/api/component_setup.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/fiscal/print/fiscal_print.h"

namespace edoc {

fiscal::PrintSettings TF_eDoc_Base::configuracaoDACTE()
{
    fiscal::TspdCTe componente;
    configurarComponenteCTe(componente);
    return componente.DacteSettings();
}

void TF_eDoc_Base::imprimirDACTEs(bool visualizar)
{
    imprimirDocumentosFiscais(visualizar, [this] { return selecionarCTe(); }, [this](db::Query& selecao) {
        const fiscal::PrintSettings configuracao = configuracaoDACTE();
        DocumentosImpressos d;
        d.documento.title = QStringLiteral("DACTE");
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            const QString numero = selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
            const QString xml = selecao.fieldByName(QStringLiteral("ARQUIVO_CTE")).asString();
            if (situacao != QLatin1String("A") && situacao != QLatin1String("C"))
                d.naoAutorizados << numero;
            else if (xml.trimmed().isEmpty())
                d.semArquivo << numero;
            else
                d.documento.append(fiscal::dacteDocument(xml.toUtf8(), configuracao));
        }
        return d;
    });
}

} // namespace edoc
