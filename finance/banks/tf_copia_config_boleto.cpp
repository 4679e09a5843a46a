/*
 * Asks for a destination bank and has CopiaTipoCodBar copy the bar-code type idTipoCodBarOrigem to
 * it. The bank code is typed or picked in the global search, and both ways end in
 * edtBancoDestinoExit, which shows the bank's name. B_OKClick checks the code against the bank
 * table again before copying. The caller learns the outcome from copiado, since the base's OK
 * handling runs after a failed copy as well as after a good one.
 */
#include "finance/banks/tf_copia_config_boleto.h"
#include "finance/banks/tipo_codbar.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/types.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

namespace {

const QString kAdvertenciaCopia = QStringLiteral(".:: Advertência ::.");

} // namespace

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(ui::Form* owner)
    : frame::TFilter(owner, QStringLiteral("F_Copia_Config_Boleto"))
{
    setCaption(QStringLiteral("Copiar Configuração do Boleto de um Banco para Outro"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    const auto rotulo = [corpo](const char* nome, const QString& texto, int largura) {
        auto* l = new ui::Label(corpo, QLatin1String(nome), texto);
        l->setWidth(largura);
        return l;
    };
    rotulo("lblBancoOrigemTitulo", QStringLiteral("Banco Origem"), 110);
    // Created empty: the caller writes the source bank here, and the source type in lblTipoOrigem
    // below.
    lblBancoOrigem = rotulo("lblBancoOrigem", QString(), 360);
    corpo->addSpace();
    corpo->newRow();
    rotulo("lblTipoOrigemTitulo", QStringLiteral("Tipo CodBar"), 110);
    lblTipoOrigem = rotulo("lblTipoOrigem", QString(), 360);
    corpo->addSpace();
    corpo->newRow();
    ui::Label* titulo = rotulo("lblBancoDestinoTitulo", QStringLiteral("Banco Destino"), 110);
    edtBancoDestino = new ui::Edit(corpo, QStringLiteral("edtBancoDestino"));
    edtBancoDestino->setKeyFilter(ui::KeyFilter::Digits);
    edtBancoDestino->setWidth(70);
    edtBancoDestino->onExit = [this] { edtBancoDestinoExit(); };
    titulo->setFocusControl(edtBancoDestino);
    btnBancoDestino = new ui::SpeedButton(corpo, QStringLiteral("btnBancoDestino"), QStringLiteral("..."));
    btnBancoDestino->setWidth(24);
    btnBancoDestino->onClick = [this] { btnBancoDestinoClick(); };
    edtBancoDestino->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, btnBancoDestino); };
    lblBancoDestino = rotulo("lblBancoDestino", QString(), 280);
    corpo->addSpace();
    setSize(520, 0);
}

void TF_Copia_Config_Boleto::edtBancoDestinoExit()
{
    // toLongLong gives 0 for text that is not a number, so an empty field, bad text and a typed 0
    // all clear the name without a query. " 12 " is trimmed and looked up as 12.
    const qint64 codigo = edtBancoDestino->text().trimmed().toLongLong();
    lblBancoDestino->setCaption(
        codigo == 0 ? QString()
                    : frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("NOME_BANCO"),
                                             QStringLiteral("CODIGO_BANCO"), QString(), codigo)
                          .toString());
}

void TF_Copia_Config_Boleto::btnBancoDestinoClick()
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    // The name is compared in upper case, so the search word has to arrive in upper case to match.
    // The parameter name :WordSearch goes with the WordSearch switch set below.
    p.Query->setSql(QStringLiteral("SELECT B.NOME_BANCO \"Nome\", B.CODIGO_BANCO \"Código\"\n"
                                   "  FROM TALMO_FIN.BANCO B\n"
                                   " WHERE UPPER(B.NOME_BANCO) LIKE :WordSearch\n"
                                   " ORDER BY 1"));
    // Columns count from 1: the list shows the name first, but the result wanted is the second
    // column, the bank code.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    if (edtBancoDestino->canFocus())
        edtBancoDestino->setFocus();
    // Cancelling keeps the bank entered before, with its name.
    if (db::isNull(escolhido))
        return;
    edtBancoDestino->setText(escolhido.toString());
    // Called directly so that the name follows the picked code at once, without waiting for the
    // user to leave the field.
    edtBancoDestinoExit();
}

void TF_Copia_Config_Boleto::B_OKClick()
{
    // Takes the focus off the field being typed in. The lookup is then called explicitly, so the
    // name shown matches the text even if the user pressed OK straight from the field.
    setActiveControl(nullptr);
    edtBancoDestinoExit();
    const QString digitado = edtBancoDestino->text().trimmed();
    bool ok = false;
    const qint64 destino = digitado.toLongLong(&ok);
    // The ok flag separates text that is no number from a real 0, as both convert to 0. Without a
    // number the lookup is skipped; otherwise asking for CODIGO_BANCO by CODIGO_BANCO is a plain
    // test that the bank exists.
    if (!ok || db::isNull(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("CODIGO_BANCO"),
                                                 QStringLiteral("CODIGO_BANCO"), QString(), destino))) {
        ui::messageBox(QStringLiteral("Banco Destino informado (") + digitado + QStringLiteral(") não encontrado !\r")
                           + QStringLiteral("Informe um Banco válido!"),
                       kAdvertenciaCopia, ui::mtWarning, ui::mbOK);
        if (edtBancoDestino->canFocus())
            edtBancoDestino->setFocus();
        // Leaves without the base's OK handling and before the copy, so the user can correct the
        // code.
        return;
    }
    // The copy commits only a transaction of its own: one the caller holds open stays open.
    try {
        CopiaTipoCodBar(idTipoCodBarOrigem, destino);
    } catch (const std::exception& e) {
        ui::messageBox(QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\r\r") + QString::fromUtf8(e.what()),
                       kAdvertenciaCopia, ui::mtWarning, ui::mbOK);
        // A failed copy is reported with the exception's text and then finishes like a good one,
        // but copiado stays false.
        TFilter::B_OKClick();
        return;
    }
    // Set before the base's OK handling, so the flag already holds when the caller gets control
    // back.
    copiado = true;
    TFilter::B_OKClick();
}

} // namespace finance
