/*
 * Builds the dialog that edits one statement-history row of the bank editor, and checks the credit
 * and debit history codes typed or picked in it. Its controls are bound to the editor's
 * DS_Historico, so the dialog keeps no copy of the row and works on the editor's own Q_Historico.
 * Both sides share one set of code, steered by a small constant record that names their columns
 * and movement type. A code reaches the row by typing or through the global search window, and
 * both paths end in HistoricoExit, which looks it up, refuses a wrong one and fills in the
 * description.
 */
#include "finance/banks/tf_banco_detalhe_extrato_bancario.h"
#include "finance/banks/tf_banco_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

namespace {

// One side of the history row: the column holding the code, the column showing its description,
// the ESPECIE_MOVIMENTO.TIPO the code must have, and the word for that type in the refusal
// message.
struct LadoHistorico {
    const char* campo;
    const char* descricao;
    const char* tipo;
    const char* nomeTipo;
};
constexpr LadoHistorico kCredito{"CODIGO_HISTORICO_BANCARIO", "DESC_HIST_CRE", "C", "Crédito"};
constexpr LadoHistorico kDebito{"CODIGO_HISTORICO_BANCARIO_DEB", "DESC_HIST_DEB", "D", "Débito"};

} // namespace

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(TF_Banco_Detalhe* editor)
    : frame::TF_DetailGrid2(editor, QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"))
    , F_Detalhe(editor)
{
    setCaption(QStringLiteral("Banco Extrato Bancário"));
    // The data source belongs to the editor, so its DS_Historico must exist before this dialog is
    // constructed.
    db::DataSource* ds = editor->DS_Historico;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    rgFormaBusca = new ui::DBRadioGroup(corpo, QStringLiteral("rgFormaBusca"), QStringLiteral("Forma Busca"));
    rgFormaBusca->setItems({QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")});
    // Matched to the items by position: "Texto Iniciado Por" is the second item, so choosing it
    // stores "1".
    rgFormaBusca->values = {QStringLiteral("0"), QStringLiteral("1")};
    rgFormaBusca->setColumns(2);
    rgFormaBusca->setDataSource(ds);
    rgFormaBusca->setDataField(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"));
    rgFormaBusca->setWidth(320);
    corpo->addSpace();
    corpo->newRow();
    auto* lblDescricao = new ui::Label(corpo, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"));
    lblDescricao->setWidth(190);
    edtDescricao = new ui::DBEdit(corpo, QStringLiteral("edtDescricao"));
    edtDescricao->setDataSource(ds);
    edtDescricao->setDataField(QStringLiteral("HISTORICO_CORRESPONDENTE"));
    edtDescricao->setCharCase(ui::CharCase::Upper);
    edtDescricao->setWidth(330);
    lblDescricao->setFocusControl(edtDescricao);
    corpo->addSpace();
    // Builds the label, code edit, search button and description text of one side. The last three
    // parameters are references to the members, which are assigned here for later use by
    // HistoricoExit and HistoricoPesquisa.
    const auto historico = [this, corpo, ds](const LadoHistorico& lado, const char* rotulo, const char* nome,
                                             ui::DBEdit*& edit, ui::SpeedButton*& botao, ui::DBText*& texto) {
        corpo->newRow();
        auto* l = new ui::Label(corpo, QStringLiteral("lbl") + QLatin1String(nome), QString::fromUtf8(rotulo));
        l->setWidth(190);
        edit = new ui::DBEdit(corpo, QStringLiteral("edt") + QLatin1String(nome));
        edit->setDataSource(ds);
        edit->setDataField(QLatin1String(lado.campo));
        edit->setWidth(70);
        l->setFocusControl(edit);
        botao = new ui::SpeedButton(corpo, QStringLiteral("btn") + QLatin1String(nome), QStringLiteral("..."));
        botao->setWidth(24);
        texto = new ui::DBText(corpo, QStringLiteral("txt") + QLatin1String(nome));
        texto->setDataSource(ds);
        texto->setDataField(QLatin1String(lado.descricao));
        texto->setWidth(230);
        // The side is recognised by address, so callers must pass kCredito itself; a copy with the
        // same contents would be wired as debit.
        const bool credito = &lado == &kCredito;
        edit->onExit = [this, credito] { HistoricoExit(credito); };
        // The handler outlives this call, so it captures the button's pointer by value rather than
        // the reference parameter.
        ui::SpeedButton* b = botao;
        edit->onKeyDown = [b](int& key, ui::ShiftState) { frame::runSearchOnF3(key, b); };
        botao->onClick = [this, credito] { HistoricoPesquisa(credito); };
        corpo->addSpace();
    };
    historico(kCredito, "Histórico Bancário Crédito", "HistoricoCredito", edtHistoricoCredito, btnHistoricoCredito,
              txtHistoricoCredito);
    historico(kDebito, "Histórico Bancário Débito", "HistoricoDebito", edtHistoricoDebito, btnHistoricoDebito,
              txtHistoricoDebito);
    corpo->newRow();
    ckbAtualizaExtrato = new ui::DBCheckBox(corpo, QStringLiteral("ckbAtualizaExtrato"), QStringLiteral("Atualiza Extrato"));
    ckbAtualizaExtrato->setDataSource(ds);
    ckbAtualizaExtrato->setDataField(QStringLiteral("ATUALIZA_EXTRATO"));
    ckbAtualizaExtrato->valueChecked = QStringLiteral("1");
    ckbAtualizaExtrato->valueUnchecked = QStringLiteral("0");
    ckbAtualizaExtrato->setWidth(120);
    corpo->addSpace();
    setSize(560, 0);
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShow()
{
    // Set ahead of the base FormShow so that it is already in place when that runs.
    FirstTabField = edtDescricao;
    TF_DetailGrid2::FormShow();
}

void TF_Banco_Detalhe_Extrato_Bancario::B_NovoClick()
{
    TF_DetailGrid2::B_NovoClick();
    if (edtDescricao->canFocus())
        edtDescricao->setFocus();
}

// Checks the code of one side against HISTORICO_BANCARIO and copies its description into the row.
// Runs when the edit loses focus and again after a search pick.
void TF_Banco_Detalhe_Extrato_Bancario::HistoricoExit(bool Credito)
{
    const LadoHistorico& lado = Credito ? kCredito : kDebito;
    ui::DBEdit* edit = Credito ? edtHistoricoCredito : edtHistoricoDebito;
    db::Query& q = *F_Detalhe->Q_Historico;
    // Leaving the edit while the row is merely being viewed must neither query nor write fields.
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        return;
    db::Field& codigo = q.fieldByName(QLatin1String(lado.campo));
    // An empty code is accepted; the description is cleared so that the old one does not linger
    // beside it.
    if (codigo.isNull()) {
        q.fieldByName(QLatin1String(lado.descricao)).clear();
        return;
    }
    // The LEFT JOIN keeps a history whose movement kind is not found, so it is refused for its
    // type rather than reported as nonexistent.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ HB.DESCRICAO, EM.TIPO
  FROM TALMO_FIN.HISTORICO_BANCARIO HB
  LEFT JOIN TALMO_FIN.ESPECIE_MOVIMENTO EM ON EM.CODIGO_ESPECIE_MOVIMENTO = HB.CODIGO_ESPECIE_MOVIMENTO
 WHERE HB.CODIGO_HISTORICO_BANCARIO = $1
)SQL"),
                                   {codigo.asInteger()});
    // Shows the message, returns focus to the offending edit and aborts. The code below counts on
    // abort() not returning, since row 0 is read right after the empty-result check.
    const auto recusa = [edit](const QString& texto) {
        ui::messageDlg(texto, ui::mtInformation, ui::mbOK);
        if (edit->canFocus())
            edit->setFocus();
        ui::abort();
    };
    if (r.rowCount() == 0)
        recusa(QStringLiteral("Histórico Bancário Inexistente."));
    // For example, a code whose TIPO is "D" typed on the credit side gives "Histórico Bancário não
    // é do tipo 'Crédito'."
    if (r.value(0, 1).toString() != QLatin1String(lado.tipo))
        recusa(QStringLiteral("Histórico Bancário não é do tipo '%1'.").arg(QString::fromUtf8(lado.nomeTipo)));
    q.fieldByName(QLatin1String(lado.descricao)).setValue(r.value(0, 0));
}

// Lets the user pick a code for one side from the shared search window, listing just the histories
// of that side's type, then passes the choice through HistoricoExit.
void TF_Banco_Detalhe_Extrato_Bancario::HistoricoPesquisa(bool Credito)
{
    const LadoHistorico& lado = Credito ? kCredito : kDebito;
    ui::DBEdit* edit = Credito ? edtHistoricoCredito : edtHistoricoDebito;
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window's query is shared, so it is closed before its SQL is replaced.
    p.Query->close();
    p.Query->setSql(QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ HB.DESCRICAO "Descrição", HB.CODIGO_HISTORICO_BANCARIO "Código"
  FROM TALMO_FIN.HISTORICO_BANCARIO HB
  JOIN TALMO_FIN.ESPECIE_MOVIMENTO EM ON EM.CODIGO_ESPECIE_MOVIMENTO = HB.CODIGO_ESPECIE_MOVIMENTO
 WHERE EM.TIPO = :TIPO
   AND UPPER(HB.DESCRICAO) LIKE :WordSearch
 ORDER BY 1
)SQL"));
    p.Query->params().setValue(QStringLiteral("TIPO"), QLatin1String(lado.tipo));
    // The second selected column, "Código", is the value wanted back; the description comes first
    // for display and ordering.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    // Done before the result is tested, so focus returns to the edit even when nothing was chosen.
    if (edit->canFocus())
        edit->setFocus();
    if (db::isNull(escolhido))
        return;
    db::Query& q = *F_Detalhe->Q_Historico;
    // A row already in edit or insert keeps its state; one in browse must enter edit, or
    // HistoricoExit would return without filling the description.
    if (q.state() == db::DatasetState::Browse)
        q.edit();
    q.fieldByName(QLatin1String(lado.campo)).setValue(escolhido.toLongLong());
    // Called directly because the field was set from code, not by leaving the edit.
    HistoricoExit(Credito);
}

} // namespace finance
