// What both managers share of the manifest: the XML export's check, and the workers not built yet (each warns
// that it is not available yet and ends the operation silently).
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"

namespace edoc {

void TF_eDoc_Base::verificaSelecaoExportaXMLMDFe(db::Query& selecao)
{
    QStringList recusados;
    int linhas = 0;
    for (; selecao.active() && !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        if (!situacao.startsWith(QLatin1Char('A')) && !situacao.startsWith(QLatin1Char('C')))
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    }
    if (!recusados.isEmpty()) {
        ui::messageDlg(QStringLiteral("O(s) MDFe(s) ") + recusados.join(QLatin1Char(','))
                           + QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido exportar XML "
                                            "de MDFes Autorizados ou Cancelados! "),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    if (linhas == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
}

void TF_eDoc_Base::enviarMDFe(db::Query&) { operacaoIndisponivel(btnEnvia, QStringLiteral("MDFe")); }
void TF_eDoc_Base::resolverMDFe(db::Query&) { operacaoIndisponivel(btnResolve, QStringLiteral("MDFe")); }
void TF_eDoc_Base::verificaSelecaoCancelamentoMDFe(db::Query&) { operacaoIndisponivel(btnCancela, QStringLiteral("MDFe")); }
void TF_eDoc_Base::gerenciaCancelamentoMDFe(db::Query&) { operacaoIndisponivel(btnCancela, QStringLiteral("MDFe")); }
void TF_eDoc_Base::remarcarSelecaoMDFe() { operacaoIndisponivel(btnCancela, QStringLiteral("MDFe")); }
void TF_eDoc_Base::verificaSelecaoReenviarEmailMDFe(db::Query&, bool)
{
    operacaoIndisponivel(btnReenvia, QStringLiteral("MDFe"));
}
void TF_eDoc_Base::gerenciaReenvioEmailsMDFe(db::Query&, bool) { operacaoIndisponivel(btnReenvia, QStringLiteral("MDFe")); }

// The mode change and the service status a window words its own way (nothing here).
void TF_eDoc_Base::alterarModoMDFe(const QString&) { }
void TF_eDoc_Base::atualizarStatusMDFe() { }

} // namespace edoc
