/*
 * Edits the current row of the insurance data source given to the constructor, through controls
 * bound to it. FormShow reads the row's holder and authorisation to decide which controls are
 * open, and remembers the holder; the combo's close-up compares against that value and withdraws
 * the authorisation when it changes. The insurer code is resolved by the lookup field, on leaving
 * the edit or by a search. The data source must therefore stand on the wanted row before the
 * dialog is shown.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_seguro.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

using namespace editor_detail;

// The constructor does not set this pointer; it stays null until other code assigns it.
TF_CteDetalheSeguro* F_CteDetalheSeguro = nullptr;

// The data source is kept as a plain pointer and used by each field access, so it must outlive the
// dialog's use.
TF_CteDetalheSeguro::TF_CteDetalheSeguro(ui::Form* owner, db::DataSource* seguro)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_CteDetalheSeguro"))
    , seguro_(seguro)
{
    setCaption(QStringLiteral("Detalhes CT-e Seguro"));

    Q_Responsavel = add(new db::Query(QStringLiteral("Q_Responsavel")));
    // The choices are constants selected from DUAL, so the combo can list codes and texts like any
    // lookup without a table behind them.
    Q_Responsavel->setSql(db::sqlLines(uR"sql(
        SELECT 4 CODIGO, 'Emitente do CT-e' DESCRICAO FROM DUAL
        UNION ALL
        SELECT 5 CODIGO, 'Tomador de Serviço' DESCRICAO FROM DUAL
        )sql"));
    DS_Responsavel = add(new db::DataSource(QStringLiteral("DS_Responsavel"), Q_Responsavel));

    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    ui::Panel* p = pnlDados;
    lblResponsavel = label(p, "lblResponsavel", "Responsável Seguro");
    lcbResponsavel =
        codeBox(p, "lcbResponsavel", seguro, "RESPONSAVEL_SEGURO", DS_Responsavel, "CODIGO", "DESCRICAO", 200);
    lcbResponsavel->onCloseUp = [this] { lcbResponsavelCloseUp(); };
    p->addSpace();

    p->newRow();
    lblSeguradora = label(p, "lblSeguradora", "Seguradora");
    seguradora_ = new frame::LookupField(
        p,
        {QStringLiteral("edtSeguradora"), QStringLiteral("btnPesquisaSeguradora"), QStringLiteral("txtNomeSeguradora")},
        lookups::insurer(), {seguro, QStringLiteral("ID_SEGURADORA"), QStringLiteral("NOME_SEGURADORA")});
    edtSeguradora = static_cast<ui::DBEdit*>(seguradora_->edit());
    edtSeguradora->setWidth(70);
    btnPesquisaSeguradora = seguradora_->button();
    txtNomeSeguradora = static_cast<ui::DBText*>(seguradora_->label());
    txtNomeSeguradora->setWidth(300);
    edtSeguradora->onExit = [this] { edtSeguradoraExit(); };
    edtSeguradora->onKeyDown = [this](int& key, ui::ShiftState) { edtSeguradoraKeyDown(key); };
    btnPesquisaSeguradora->onClick = [this] { btnPesquisaSeguradoraClick(); };
    lblSeguradora->setFocusControl(edtSeguradora);
    p->addSpace();

    p->newRow();
    lblNumeroApolice = label(p, "lblNumeroApolice", "Número Apólice");
    edtNumeroApolice = dbEdit(p, "edtNumeroApolice", seguro, "NUMERO_APOLICE", 200);
    p->addSpace();
    p->newRow();
    lblNumeroAverbacao = label(p, "lblNumeroAverbacao", "Número Averbação");
    edtNumeroAverbacao = dbEdit(p, "edtNumeroAverbacao", seguro, "NUMERO_AVERBACAO", 200);
    edtNumeroAverbacao->setCharCase(ui::CharCase::Upper);
    p->addSpace();

    setActiveControl(edtSeguradora);
    setSize(520, 200);
}

db::Field& TF_CteDetalheSeguro::field(const char* name) const
{
    return seguro_->dataSet()->fieldByName(QLatin1String(name));
}

void TF_CteDetalheSeguro::FormShow()
{
    TF_DetailGrid5::FormShow();
    Q_Responsavel->close();
    Q_Responsavel->open();
    if (lcbResponsavel->canFocus())
        lcbResponsavel->setFocus();
    // Taken again at each show, because the close-up compares with it: a value left from another
    // row would withdraw an authorisation wrongly or keep one.
    vOldResponsavel = field("RESPONSAVEL_SEGURO").asFloat();

    // Both conditions are needed: an authorised row held by 5 stays open, and so does a row of
    // holder 4 not yet authorised. The controls are set either way, so an open row shown after a
    // locked one is enabled again.
    const bool locked = field("AUTORIZADO").asInteger() == 1 && field("RESPONSAVEL_SEGURO").asInteger() == 4;
    lcbResponsavel->setEnabled(!locked);
    edtSeguradora->setEnabled(!locked);
    edtSeguradora->setColor(colour(locked ? "clBtnFace" : "clWhite"));
    btnPesquisaSeguradora->setEnabled(!locked);
    edtNumeroApolice->setEnabled(!locked);
}

void TF_CteDetalheSeguro::lcbResponsavelCloseUp()
{
    const QVariant chosen = lcbResponsavel->keyValue();
    // Closing the list with no choice or with the same holder leaves the authorisation alone.
    if (db::isNull(chosen) || chosen.toDouble() == vOldResponsavel)
        return;
    // The new holder becomes the one compared with next. Going from 4 to 5 resets the
    // authorisation, and going back to 4 resets it again rather than restoring it.
    vOldResponsavel = chosen.toDouble();
    field("AUTORIZADO").setValue(0);
    field("DATA_AUTORIZACAO").clear();
    field("USUARIO_AUTORIZACAO").clear();
}

void TF_CteDetalheSeguro::btnPesquisaSeguradoraClick()
{
    // A call made from code does not depend on the button being clickable, so the lock set by
    // FormShow is tested here as well.
    if (!btnPesquisaSeguradora->enabled())
        return;
    if (edtSeguradora->canFocus())
        edtSeguradora->setFocus();
    seguradora_->search();
}

void TF_CteDetalheSeguro::edtSeguradoraKeyDown(int& Key) { frame::runSearchOnF3(Key, btnPesquisaSeguradora); }

void TF_CteDetalheSeguro::edtSeguradoraExit()
{
    const db::Field& id = field("ID_SEGURADORA");
    // No insurer, or 0, is accepted without a look-up or a message.
    if (id.isNull() || id.asFloat() == 0)
        return;
    try {
        seguradora_->lookUp();
    } catch (const ui::Abort&) {
        // The refused code is emptied and the abort passed on, so whatever called the exit still
        // stops. Other exceptions are not caught here and leave the code in place.
        seguradora_->setCode(QVariant()); // the name went with the look-up
        throw;
    }
}

} // namespace cte
