// The steps of the base that the document-server manager supplies or reads through the server.
#include "edoc/api/manager_dialogs.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"

namespace edoc {

QString TF_eDoc_Base::requisitarServidor(const QString& caminho)
{
    // The native window asks the server only once a request of its own set the connection up.
    if (!estradaServidor() && conexao_.ServerURL().isEmpty())
        indisponivel(QStringLiteral("requisição ao Manager eDoc"));
    return conexao_.get(caminho);
}

bool TF_eDoc_Base::conectarServidorEmpresa(double codigoEmpresa)
{
    if (!conexao_.configurarConexaoManager(codigoEmpresa, QVariant(), caption()))
        return false;
    delimitador = conexao_.delimitador();
    return true;
}

ui::Form* TF_eDoc_Base::criarDialogoCancelamento()
{
    return eDocNFeCancelamentoCreation()
        .create(nullptr, Q_NFeSelecionada_, Q_ParametrosVendas_, abaAtiva() == TabSheetRomaneio_,
                [this](ui::Component* sender) { informarCancelamento(sender); })
        ->form();
}

void TF_eDoc_Base::avisarVencimentoCertificado(qint64 dias, qint64 aviso)
{
    QString texto;
    if (dias > 0 && dias < aviso)
        texto = QStringLiteral("Faltam %1 Dia(s) para vencer o Certificado Digital!").arg(dias);
    else if (dias == 0)
        texto = QStringLiteral("O Certificado Digital Vence Hoje!");
    else if (dias < 0)
        texto = QStringLiteral("O Certificado Digital expirou!");
    lblInfoCertificado->setCaption(texto);
    lblInfoDataCertificado->setFontColor(ui::colorFromName(texto.isEmpty() ? QStringLiteral("clBlack")
                                                                           : QStringLiteral("clRed")));
}

void TF_eDoc_Base::selecionarItemModo(const QString& modo)
{
    if (modo == QLatin1String("Normal"))
        comboModo->setItemIndex(0);
    else if (modo == QLatin1String("FSDA") || modo == QLatin1String("FS"))
        comboModo->setItemIndex(1);
    else if (modo == QLatin1String("SVCAN") || modo == QLatin1String("SVCRS"))
        comboModo->setItemIndex(2);
    else if (modo == QLatin1String("EPEC"))
        comboModo->setItemIndex(3);
    comboModo->tag = comboModo->itemIndex();
    GroupBoxMotivoContingencia->setVisible(comboModo->itemIndex() != 0);
}

} // namespace edoc
