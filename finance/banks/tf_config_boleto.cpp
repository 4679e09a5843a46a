/*
 * Drives the entry window for one slice of a bar-code type. Its controls are bound to the type
 * editor's DS_ConfigBoleto, so they write straight into the current row of Q_ConfigBoleto and the
 * form keeps no copy of the values. A column name reaches that row by typing or from the global
 * search. It is checked twice: mildly when the user leaves the field, and strictly before the row
 * is posted. The editor must have its query and data source built before this form is created.
 */
#include "finance/banks/tf_config_boleto.h"
#include "finance/banks/tf_tipocodbar.h"
#include "finance/banks/tipo_codbar.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

namespace {

const QString kNomeCampoInvalido = QStringLiteral("Nome de Campo Inválido!");

} // namespace

TF_Config_Boleto::TF_Config_Boleto(TF_TipoCodBar* editor)
    : frame::TF_DetailGrid2(editor, QStringLiteral("F_Config_Boleto"))
    , F_TipoCodBar(editor)
{
    setCaption(QStringLiteral("Detalhes Pagamento Eletrônico"));
    db::DataSource* ds = editor->DS_ConfigBoleto;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    const auto campo = [corpo, ds](const char* nome, const char* rotulo, const char* coluna, int largura) {
        corpo->newRow();
        auto* l = new ui::Label(corpo, QStringLiteral("lbl") + QLatin1String(nome), QString::fromUtf8(rotulo));
        l->setWidth(80);
        auto* e = new ui::DBEdit(corpo, QStringLiteral("edt") + QLatin1String(nome));
        e->setDataSource(ds);
        e->setDataField(QLatin1String(coluna));
        e->setWidth(largura);
        l->setFocusControl(e);
        return e;
    };
    edtOrdem = campo("Ordem", "Ordem", "ORDEM", 60);
    corpo->addSpace();
    edtCampo = campo("Campo", "Campo", "NOME_CAMPO", 260);
    edtCampo->setCharCase(ui::CharCase::Upper);
    edtCampo->onExit = [this] { edtCampoExit(); };
    btnCampo = new ui::SpeedButton(corpo, QStringLiteral("btnCampo"), QStringLiteral("..."));
    btnCampo->setHint(QStringLiteral("Pesquisa Proprietário"));
    btnCampo->setWidth(24);
    btnCampo->onClick = [this] { btnCampoClick(); };
    edtCampo->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, btnCampo); };
    corpo->addSpace();
    edtDescricao = campo("Descricao", "Descrição", "DESCRICAO", 300);
    corpo->addSpace();
    edtPosicao = campo("Posicao", "Posição", "POSICAO", 60);
    corpo->addSpace();
    edtTamanho = campo("Tamanho", "Tamanho", "TAMANHO", 60);
    corpo->addSpace();
    corpo->newRow();
    rgTipo = new ui::DBRadioGroup(corpo, QStringLiteral("rgTipo"), QStringLiteral(" Tipo "));
    rgTipo->setItems({QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")});
    // The values pair with the items by position: "Código Barra" stores 0 in TIPO and "Linha
    // Digitável" stores 1.
    rgTipo->values = {QStringLiteral("0"), QStringLiteral("1")};
    rgTipo->setColumns(2);
    rgTipo->setDataSource(ds);
    rgTipo->setDataField(QStringLiteral("TIPO"));
    rgTipo->setWidth(300);
    corpo->addSpace();
    // The handler sits on the editor's query, not on a button here, so a post of a slice meets the
    // check whichever code starts it.
    editor->Q_ConfigBoleto->beforePost = [this](db::Dataset& d) { Q_ConfigBoletoBeforePost(d); };
    setSize(480, 0);
}

void TF_Config_Boleto::FormShow()
{
    FirstTabField = edtCampo;
    TF_DetailGrid2::FormShow();
}

// Reads the name from the row, not from the edit's text, and does nothing unless the row is being
// edited or inserted. An empty name passes without a message.
void TF_Config_Boleto::edtCampoExit()
{
    db::Query& q = *F_TipoCodBar->Q_ConfigBoleto;
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        return;
    const QString nome = q.fieldByName(QStringLiteral("NOME_CAMPO")).asString().trimmed();
    if (nome.isEmpty())
        return;
    // Returning here keeps a rejected name from being copied into the description. The row itself
    // is stopped later, by Q_ConfigBoletoBeforePost.
    if (!NomeCampoConfigBoletoValido(nome)) {
        ui::messageDlg(kNomeCampoInvalido, ui::mtError, ui::mbOK);
        return;
    }
    db::Field& descricao = q.fieldByName(QStringLiteral("DESCRICAO"));
    // With an accepted name typed as "valor", a new slice without description gets "VALOR". A
    // description already typed stays, and an existing slice is not filled even when its
    // description is empty.
    if (q.state() == db::DatasetState::Insert && descricao.asString().trimmed().isEmpty())
        descricao.setValue(nome.toUpper());
}

void TF_Config_Boleto::btnCampoClick()
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window is shared between forms, so SQL, ResultField and WordSearch are all set
    // before Open; the bank search of the copy window, for one, leaves other values in them.
    p.Query->close();
    p.Query->setSql(SqlCamposConfigBoleto());
    p.ResultField = 1;
    p.WordSearch = false;
    const QVariant escolhido = p.Open();
    // Focus goes back before the result is tested, so a cancelled search also returns the user to
    // the field.
    if (edtCampo->canFocus())
        edtCampo->setFocus();
    if (db::isNull(escolhido))
        return;
    db::Query& q = *F_TipoCodBar->Q_ConfigBoleto;
    // A row in browse state has to enter edit before its field is written; one already in edit or
    // insert is left as it is.
    if (q.state() == db::DatasetState::Browse)
        q.edit();
    q.fieldByName(QStringLiteral("NOME_CAMPO")).setValue(escolhido.toString());
}

// An empty name, which edtCampoExit lets pass, is put to the check here too. The abort has to end
// the post, or the refused name would go on to be normalised and stored.
void TF_Config_Boleto::Q_ConfigBoletoBeforePost(db::Dataset& d)
{
    db::Field& nome = d.fieldByName(QStringLiteral("NOME_CAMPO"));
    if (!NomeCampoConfigBoletoValido(nome.asString())) {
        ui::messageDlg(kNomeCampoInvalido, ui::mtError, ui::mbOK);
        ui::abort();
    }
    nome.setValue(nome.asString().trimmed().toUpper());
}

} // namespace finance
