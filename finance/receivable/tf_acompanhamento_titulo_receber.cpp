/*
 * Edits the comment and next follow-up date of the row the given data source stands on. The memo
 * and the date field are bound to that source, so typing goes to the caller's dataset and the
 * window keeps no copy. The check box is not bound to a column: it is set from the date on show,
 * and from then on only switches the date field between editable and locked.
 */
#include "finance/receivable/tf_acompanhamento_titulo_receber.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace finance {

TF_Acompanhamento_Titulo_Receber* F_Acompanhamento_Titulo_Receber = nullptr;

TF_Acompanhamento_Titulo_Receber::TF_Acompanhamento_Titulo_Receber(ui::Form* owner, db::DataSource* comentarios)
    : frame::TF_DetailGrid5(owner, QStringLiteral("F_Acompanhamento_Titulo_Receber"))
    , comentarios_(comentarios)
{
    // The data source belongs to the caller and is kept as a plain pointer, so it must outlive the
    // window.
    setCaption(QStringLiteral("Acompanhamento de Cobrança"));
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    auto* lblComentarios = new ui::Label(corpo, QStringLiteral("lblComentarios"), QStringLiteral("Comentários"));
    corpo->addSpace();
    corpo->newRow();
    DBRichEditComentario = new ui::DBMemo(corpo, QStringLiteral("DBRichEditComentario"));
    DBRichEditComentario->setDataSource(comentarios);
    DBRichEditComentario->setDataField(QStringLiteral("COMENTARIO"));
    DBRichEditComentario->setWordWrap(true);
    DBRichEditComentario->setWidth(520);
    DBRichEditComentario->setHeight(200);
    lblComentarios->setFocusControl(DBRichEditComentario);
    corpo->newRow();
    cbProxAcompanhamento =
        new ui::CheckBox(corpo, QStringLiteral("cbProxAcompanhamento"), QStringLiteral("Próximo Acompanhamento em"));
    cbProxAcompanhamento->onClick = [this] { cbProxAcompanhamentoClick(); };
    DBEDATA_PROX_OCORRENCIA = new ui::DBDateEdit(corpo, QStringLiteral("DBEDATA_PROX_OCORRENCIA"));
    DBEDATA_PROX_OCORRENCIA->setDataSource(comentarios);
    DBEDATA_PROX_OCORRENCIA->setDataField(QStringLiteral("DATA_PROX_OCORRENCIA"));
    DBEDATA_PROX_OCORRENCIA->setWidth(110);
    corpo->addSpace();
    setActiveControl(DBRichEditComentario);
    setSize(560, 0);
}

void TF_Acompanhamento_Titulo_Receber::FormShow()
{
    TF_DetailGrid5::FormShow();
    db::Dataset* ds = comentarios_->dataSet();
    // With no dataset, a closed one or a null date, the box starts unticked. The order of the
    // tests matters, since the field is looked up only on an open dataset.
    const bool tem = ds && ds->active() && !ds->fieldByName(QStringLiteral("DATA_PROX_OCORRENCIA")).isNull();
    cbProxAcompanhamento->setChecked(tem);
    // Called directly so that the date field matches the box even if setting it raised no click;
    // running it twice does no harm.
    cbProxAcompanhamentoClick();
}

void TF_Acompanhamento_Titulo_Receber::cbProxAcompanhamentoClick()
{
    // the date stays in the row when the box is unticked
    const bool ligado = cbProxAcompanhamento->checked();
    DBEDATA_PROX_OCORRENCIA->setEnabled(ligado);
    DBEDATA_PROX_OCORRENCIA->setColor(ligado ? corEditavel() : corTravado());
}

} // namespace finance
