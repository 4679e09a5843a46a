// The sale-order panel of the "Documento" tab: the title's sale order (ID_ORDEM_VENDA) with its search and
// description, shown only for a title settled by a compensation with receivables.
#include "finance/common/campos_editor.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

// Builds the panel and wires its events, but reads no title data: ExibeOrdemVenda later decides
// whether the panel shows, and edtOrdemExpExit or mostraOrdemVenda fills the description. Registro
// must already exist, because the edit is bound to its data source here.
void TF_Titulo_Pagar_Detalhe::criaOrdemVenda(ui::TabSheet* documento)
{
    pnlOrdemVenda = new ui::Panel(documento, QStringLiteral("pnlOrdemVenda"));
    pnlOrdemVenda->setBevelOuter(ui::Bevel::None);
    pnlOrdemVenda->setHeight(28);
    rotuloCampo(pnlOrdemVenda, "lblOrdemExp", QStringLiteral("Ordem Venda"), 110);
    edtOrdemExp = campoEdit(pnlOrdemVenda, "edtOrdemExp", "ID_ORDEM_VENDA", Registro->DS_TituloPagar, 90);
    btnOrdemVenda = new ui::SpeedButton(pnlOrdemVenda, QStringLiteral("btnOrdemVenda"), QStringLiteral("..."));
    btnOrdemVenda->setWidth(24);
    btnOrdemVenda->setHint(QStringLiteral("Pesquisa as ordens de venda (F3)"));
    btnOrdemVenda->onClick = [this] { btnOrdemVendaClick(); };
    // F3 goes through the button's enabled state, so disabling the button closes the keyboard
    // route to the search as well.
    edtOrdemExp->onKeyDown = [this](int& key, ui::ShiftState) {
        if (btnOrdemVenda->enabled())
            frame::runSearchOnF3(key, btnOrdemVenda);
    };
    edtOrdemExp->onExit = [this] { edtOrdemExpExit(); };
    lblOrdemVenda = new ui::Label(pnlOrdemVenda, QStringLiteral("lblOrdemVenda"), QString());
    lblOrdemVenda->setWidth(360);
    pnlOrdemVenda->addSpace();
    // The panel starts hidden and stays so until ExibeOrdemVenda counts at least one matching
    // settlement.
    pnlOrdemVenda->setVisible(false);
}

// Shows a description the caller already holds, without the lookup that edtOrdemExpExit makes.
void TF_Titulo_Pagar_Detalhe::mostraOrdemVenda(const QString& descricao) { lblOrdemVenda->setCaption(descricao); }

// Refreshes the description from the number in the box. It works on the box's text, not on the
// field, and writes nothing to the title.
void TF_Titulo_Pagar_Detalhe::edtOrdemExpExit()
{
    const QString texto = edtOrdemExp->text().trimmed();
    // A blank box skips the query and gives a null, which the caption line below turns into empty
    // text. That also removes the description of a previously entered order.
    const QVariant descricao = texto.isEmpty() ? QVariant()
                                               : frame::BuscaValorCampo(QStringLiteral("talmo_ven.ordem_venda"),
                                                                        QStringLiteral("Descricao"),
                                                                        QStringLiteral("id_ordem_Venda"), QString(), texto);
    lblOrdemVenda->setCaption(db::isNull(descricao) ? QString() : descricao.toString());
}

void TF_Titulo_Pagar_Detalhe::btnOrdemVendaClick()
{
    if (edtOrdemExp->canFocus())
        edtOrdemExp->setFocus();
    const QVariant escolhida = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT /*PRG #7801*/ OV.DESCRICAO "Descrição", OV.ID_ORDEM_VENDA "Nº Orden de Venda",
       OV.NUMERO_REFERENCIA_FRIGORIFICO "N° Ref. Frigorífico", OV.NUMERO_REFERENCIA_CLIENTE "N° Ref. Cliente"
  FROM TALMO_VEN.ORDEM_VENDA OV
 ORDER BY OV.ID_ORDEM_VENDA
)SQL"),
                                                              2, 1, 3, frame::pgWordSearch, QString());
    // Leaving the search without a choice ends here, before the title is put in edit mode, so a
    // cancelled search does not mark it as changed.
    if (db::isNull(escolhida))
        return;
    db::Query& t = *MainTable;
    // A field can be written only while the dataset is editing or inserting. A title being
    // inserted keeps that state.
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    campoTitulo("ID_ORDEM_VENDA").setValue(escolhida);
    // The exit handler is called directly because the focus is still in the box after the choice,
    // and the description would otherwise wait until the user left it.
    edtOrdemExpExit();
}

// Shows the panel when the count is above zero. The grouping folds the receivable joins: one
// settlement that took three invoice payments yields three joined rows but counts as 1. The joins
// are inner, so a settlement lacking one of the linked rows is not counted. A title without a key
// matches nothing, and COUNT then still returns a row holding 0, which hides the panel.
void TF_Titulo_Pagar_Detalhe::ExibeOrdemVenda()
{
    // one row per paying transaction of a compensation ("CD") that took receivable invoice payments
    const QVariant transacoes = frame::ConexaoPrincipal()
                                    .exec(QStringLiteral(R"SQL(
SELECT /*PRG #4043*/ COUNT(*) FROM (
SELECT TL.ID_TRANSACAO_LIQUIDACAO
  FROM TALMO_FIN.TRANSACAO_TITULO_PAGAR TTP
  JOIN TALMO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = TTP.SEQUENCIAL_TITULO_PAGAR
  JOIN TALMO_FIN.INDICE I ON I.CODIGO_INDICE = TP.CODIGO_INDICE
  JOIN TALMO_FIN.TRANSACAO_LIQUIDACAO TL ON TL.ID_TRANSACAO_LIQUIDACAO = TTP.ID_TRANSACAO_LIQUIDACAO
  JOIN TALMO_FIN.TRANSACAO_TIPO_BAIXA TTB ON TTB.ID_TRANSACAO_TIPO_BAIXA = TL.ID_TRANSACAO_TIPO_BAIXA
  JOIN TALMO_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = TL.CODIGO_TIPO_BAIXA
  JOIN TALMO_FIN.TRANSACAO_RECEBER_PAGAR TRP ON TRP.ID_TRANSACAO_LIQUIDACAO = TL.ID_TRANSACAO_LIQUIDACAO
  JOIN TALMO_FIN.RECEBIMENTO_FATURA RF ON RF.ID_RECEBIMENTO_FATURA = TRP.ID_RECEBIMENTO_FATURA
  JOIN TALMO_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER
  JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = TR.CODIGO_CLIENTE
 WHERE TTP.SEQUENCIAL_TITULO_PAGAR = $1
   AND TB.TIPO = 'CD'
 GROUP BY TL.ID_TRANSACAO_LIQUIDACAO) X
)SQL"),
                                          {campoTitulo("SEQUENCIAL_TITULO_PAGAR").value()})
                                    .value(0, 0);
    pnlOrdemVenda->setVisible(transacoes.toLongLong() > 0);
}

} // namespace finance
