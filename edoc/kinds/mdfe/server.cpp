// The manifests' road of the document-server manager (TF_eDoc): the service status.
#include "edoc/server/tf_edoc.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"

namespace edoc {

namespace {

// The part before a marker, its separators as blanks, trimmed.
QString rotulo(const QString& texto, const QString& ate)
{
    QString t = texto.left(int(texto.indexOf(ate)) < 0 ? int(texto.size()) : int(texto.indexOf(ate)));
    return t.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
}

} // namespace

void TF_eDoc::atualizarStatusMDFe() { consultarStatusServico(QStringLiteral("mdfe"), &TF_eDoc::exibirStatusServicoMDFe); }

void TF_eDoc::exibirStatusServicoMDFe(const QString& retorno)
{
    QString t = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    lblAmbiente->setCaption(rotulo(t, QStringLiteral("MODOATUAL")));
    t = depoisDe(t, QStringLiteral("MODOATUAL="));
    const QString modo = (t.left(10).toUpper().contains(QLatin1String("NORMAL")) ? t.left(6) : t.left(12)).trimmed();
    // The server writes the word in upper case: compared without regard to it.
    comboModo->setItemIndex(modo.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    comboModo->tag = comboModo->itemIndex();
    GroupBoxMotivoContingencia->setVisible(comboModo->itemIndex() == 1);
    const int normal = int(t.indexOf(QLatin1String("NORMAL=")));
    t = normal < 0 ? QString() : t.mid(normal + 10);
    lblSefaz->setCaption(rotulo(t, QStringLiteral("[Estatística]")));
}

} // namespace edoc
