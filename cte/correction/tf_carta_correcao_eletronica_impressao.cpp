/*
 * Prints the register's current letter by one of two routes, chosen with a check box. Showing the
 * window sets the box from the user's preferences, and checking it fills the printer list from the
 * parameters. The print button then either sends a request naming the chosen printer or downloads
 * the PDF and prints it from this station. The queries, the server calls and the letter's key all
 * belong to the register, held by reference, so the register must outlive the window.
 */
#include "cte/correction/tf_carta_correcao_eletronica_impressao.h"
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "edoc/api/document_server.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/desktop.h"
#include "platform/sys/machine.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <stdexcept>

namespace cte {

TF_CartaCorrecaoEletronicaImpressao* F_CartaCorrecaoEletronicaImpressao = nullptr;

TF_CartaCorrecaoEletronicaImpressao::TF_CartaCorrecaoEletronicaImpressao(TF_CartaCorrecaoEletronicaCTe& registro)
    : frame::TF_Single_Form5(nullptr, QStringLiteral("F_CartaCorrecaoEletronicaImpressao"))
    , F_CartaCorrecaoEletronicaCTe(registro)
{
    setCaption(QStringLiteral("Carta de Correção Eletrônica - Impressão"));
    B_Imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    B_Imprime->setHint(QStringLiteral("Imprimir CCe"));
    B_Imprime->onClick = [this] { B_ImprimeClick(); };
    // "&Imprime" stands before "&Sair"
    B_Sair->setParent(nullptr);
    B_Sair->setParent(ToolBar1);
    ToolBar1->childAdded(B_Sair);
    // Qt hides a widget when its parent changes, so the moved button has to be shown again.
    B_Sair->show();

    GroupBoxEdoc = new ui::GroupBox(this, QStringLiteral("GroupBoxEdoc"), QStringLiteral("Gerenciador e-Doc"));
    GroupBoxEdoc->setAlign(ui::Align::Client);
    GroupBoxEdoc->setMargins(10);
    lblImpressao = new ui::Label(GroupBoxEdoc, QStringLiteral("lblImpressao"), QStringLiteral("Impressão"));
    GroupBoxEdoc->newRow();
    CheckUtilizaImpressaoEdoc =
        new ui::CheckBox(GroupBoxEdoc, QStringLiteral("CheckUtilizaImpressaoEdoc"), QStringLiteral("Utilizar Gerenciador eDoc"));
    GroupBoxEdoc->addSpace();
    GroupBoxEdoc->newRow();
    ComboBoxImpressoras = new ui::ComboBox(GroupBoxEdoc, QStringLiteral("ComboBoxImpressoras"));
    ComboBoxImpressoras->setStyle(ui::ComboStyle::DropDownList);
    ComboBoxImpressoras->setWidth(300);
    GroupBoxEdoc->addSpace();
    lblImpressao->setFocusControl(ComboBoxImpressoras);
    // Attached once the combo box exists, because the handler clears, fills and shows it.
    CheckUtilizaImpressaoEdoc->onClick = [this] { CheckUtilizaImpressaoEdocClick(); };

    setSize(380, 190);
}

void TF_CartaCorrecaoEletronicaImpressao::FormShow()
{
    TF_Single_Form5::FormShow();
    db::Query& preferencias = *F_CartaCorrecaoEletronicaCTe.Q_UsuarioPreferencias;
    // A closed or empty preferences query counts as "do not use"; the field is read only after
    // both tests pass.
    const bool usa = preferencias.active() && !preferencias.isEmpty()
                     && preferencias.fieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC")).asInteger() != 0;
    // With the box already checked nothing is done, so the printer list and the choice made in it
    // stay.
    if (usa && !CheckUtilizaImpressaoEdoc->checked()) {
        CheckUtilizaImpressaoEdoc->setChecked(true); // runs the click handler
    } else if (!usa) {
        // The list is cleared and hidden here as well, so the result does not depend on the click
        // handler running when the box was already unchecked, as on a first showing.
        CheckUtilizaImpressaoEdoc->setChecked(false);
        ComboBoxImpressoras->clearItems();
        ComboBoxImpressoras->setVisible(false);
    }
}

void TF_CartaCorrecaoEletronicaImpressao::CheckUtilizaImpressaoEdocClick()
{
    if (!CheckUtilizaImpressaoEdoc->checked()) {
        ComboBoxImpressoras->clearItems();
        ComboBoxImpressoras->setVisible(false);
        return;
    }
    ComboBoxImpressoras->setVisible(true);
    db::Query& preferencias = *F_CartaCorrecaoEletronicaCTe.Q_UsuarioPreferencias;
    const QString preferida = preferencias.active() && !preferencias.isEmpty()
                                  ? preferencias.fieldByName(QStringLiteral("IMPRESSORA")).asString()
                                  : QString();
    // Without an open parameter row the list text is empty, yet the combo box stays visible.
    db::Query& parametros = *F_CartaCorrecaoEletronicaCTe.q_parametros_nfe;
    carregarImpressoras(parametros.active() && !parametros.isEmpty()
                            ? parametros.fieldByName(QStringLiteral("IMPRESSORAS_EDOC")).asString()
                            : QString(),
                        preferida);
}

void TF_CartaCorrecaoEletronicaImpressao::carregarImpressoras(const QString& impressoras, const QString& preferida)
{
    ComboBoxImpressoras->clearItems();
    for (const QString& nome : edoc::impressorasEdoc(impressoras))
        ComboBoxImpressoras->addItem(nome);
    // indexOf gives -1 for a preferred printer that is not in the list, and no entry is then
    // selected here. With entries A and B and B preferred, index 1 is chosen.
    const int i = int(ComboBoxImpressoras->items().indexOf(preferida));
    if (i >= 0)
        ComboBoxImpressoras->setItemIndex(i);
}

QString TF_CartaCorrecaoEletronicaImpressao::retornaImpressoraSelecionada() const
{
    // the first entry is a printer like the others: it goes by name too
    if (!CheckUtilizaImpressaoEdoc->checked() || ComboBoxImpressoras->itemIndex() < 0)
        return {};
    return ComboBoxImpressoras->items().value(ComboBoxImpressoras->itemIndex());
}

// B_ImprimeClick joins the file name directly to this text, so the folder has to end with a
// separator.
QString TF_CartaCorrecaoEletronicaImpressao::retornaDiretorioTemp() const { return sys::Machine::userTempFolder(); }

void TF_CartaCorrecaoEletronicaImpressao::B_ImprimeClick()
{
    // failures reach the application's error window with their own text
    TF_CartaCorrecaoEletronicaCTe& registro = F_CartaCorrecaoEletronicaCTe;
    {
        const QString chave = registro.MainTable->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        if (CheckUtilizaImpressaoEdoc->checked()) {
            // The cookie parameters are set before the request that follows, and its answer goes
            // through validaException before the closing message can appear.
            registro.setarParametrosCookie();
            // The printer name is encoded because a space or & in it would break the query string:
            // in "Sala 1 & 2" the & would start a new parameter. With nothing chosen, Impressora
            // is sent empty.
            registro.validaException(registro.requisicaoManager(
                QStringLiteral("/ManagerAPIWeb/cte/imprime?DOCUMENTO=CCE&ChaveNota=") + chave
                + QStringLiteral("&Impressora=") + edoc::codificarURL(retornaImpressoraSelecionada())
                + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0")));
        } else {
            // The file is named after the access key, so printing the same letter again uses the
            // same path.
            const QString pdf = retornaDiretorioTemp() + chave + QStringLiteral(".pdf");
            registro.baixarPdfManager(chave, pdf);
            // A failed print throws, which skips the success message and carries the path and the
            // reason in the text.
            const sys::ProcessResult impressao = sys::Desktop::printFile(pdf);
            if (!impressao.succeeded())
                throw std::runtime_error(
                    QStringLiteral("O arquivo %1 não foi impresso: %2").arg(pdf, impressao.describe()).toStdString());
        }
        ui::messageDlg(QStringLiteral("Documento impresso na impressora padrão!"), ui::mtInformation, ui::mbOK);
    }
}

} // namespace cte
