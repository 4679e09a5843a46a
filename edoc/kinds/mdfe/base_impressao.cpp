// The DAMDFE of both managers, drawn by the fiscal print from each manifest's stored arquivo_mdfe: printed on
// the window's printer or previewed as the merged "MDFe…pdf".
#include "edoc/api/component_setup.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/mdfe/tspd_mdfe.h"
#include "platform/fiscal/print/fiscal_print.h"

namespace edoc {

// The settings are read from a component built for this call and set up by
// configurarComponenteMDFe first. They are returned by value, so they outlive the component.
fiscal::PrintSettings TF_eDoc_Base::configuracaoDAMDFE()
{
    fiscal::TspdMDFe componente;
    configurarComponenteMDFe(componente);
    return componente.DAMDFESettings();
}

void TF_eDoc_Base::imprimirDAMDFEs(bool visualizar)
{
    imprimirDocumentosFiscais(visualizar, [this] { return selecionarMDFe(); }, [this, visualizar](db::Query& selecao) {
        DocumentosImpressos d;
        d.documento.title = QStringLiteral("DAMDFE");
        d.nomePdf = QStringLiteral("MDFe");
        // Restarts at the first row because the selection may arrive positioned elsewhere. Each
        // row ends either in naoAutorizados or in imprimirDocumento.
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            const auto texto = [&selecao](const char* nome) { return selecao.fieldByName(QLatin1String(nome)).asString().trimmed(); };
            const QString numero = texto("NUMERO_MDFE");
            const QString situacao = texto("SITUACAO_MDFE");
            const QString forma = texto("FORMA_EMISSAO");
            // Unlike the other fields, the stored XML is handed on untrimmed.
            const QString xml = selecao.fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString();
            // Situations E, A and C print under any emission form; any other situation prints only
            // when the form is filled in and is not 1. So "D" with form "2" prints, while "D" with
            // form "1" or an empty form only adds its number to naoAutorizados.
            const bool imprimivel = situacao == QLatin1String("E") || situacao == QLatin1String("A")
                                    || situacao == QLatin1String("C") || (!forma.isEmpty() && forma != QLatin1String("1"));
            if (!imprimivel)
                d.naoAutorizados << numero;
            else
                imprimirDocumento(d, {QStringLiteral("mdfe"), int(selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger()), numero,
                                      texto("CHAVE_ACESSO"), xml},
                                  visualizar);
        }
        return d;
    });
}

} // namespace edoc
