// The pre-printed notes in the document-server window: the base's printing and cancellation, with this
// window's words where they differ.
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/messages.h"

namespace edoc {

QString TF_eDoc::falhaMarcaNotaImpressa(const QString& causa) const
{
    return QStringLiteral("Problemas ao setar a situação da Nota para Impressa! \r") + causa;
}

void TF_eDoc::avisaFalhaCancelamentoNotaImpressa()
{
    if (frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        ui::messageDlg(
            QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.\rVerifique a mensagem destacada em "
                           "vermelho no campo \"Progresso\" !"),
            ui::mtError, ui::mbOK);
}

} // namespace edoc
