/*
 * Builds an edit form bound to one receipt row and keeps gross and net consistent with the
 * additions and discounts typed there. The row belongs to the data source kept in fonte_, so the
 * handlers read and write it directly instead of holding their own copy. FormShow decides which
 * fields are open, from the company's parameters and from the two flags set beforehand, and
 * Verifica_Opcao then switches between gross and net. Leaving an amount field calls
 * Atualiza_Valor, which recomputes the side that is not chosen. B_GravaClick repeats that
 * calculation, fills the two totals and checks the accounts before it saves or, in return mode,
 * just closes.
 */
#include "finance/receivable/tf_recebimento_titulo_banco_detalhe.h"
#include "finance/common/campos_editor.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/custom_label.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// The four amount rows: amount, account, search button, permission flags, missing-account message.
struct LinhaReciboDetalhe {
    const char* valor;
    const char* conta;
    const char* descricao;
    const char* botao;
    const char* permiteValor;
    const char* permiteConta;
    const char* falta;
};
// The order of these rows is shared with the pointer arrays in the constructor and in FormShow and
// with the column pairs of the parameter query, so a row moved here must move in all of them.
const LinhaReciboDetalhe kLinhasReciboDetalhe[] = {
    {"ACRESCIMO1", "CONTA_CA1", "DESCRICAO_CA1", "b_ca1", "REC_ACRESCIMO1_PERMITE_VALOR", "REC_ACRESCIMO1_PERMITE_CONTA",
     "Falta Conta Acréscimo 1 !"},
    {"ACRESCIMO2", "CONTA_CA2", "DESCRICAO_CA2", "b_ca2", "REC_ACRESCIMO2_PERMITE_VALOR", "REC_ACRESCIMO2_PERMITE_CONTA",
     "Falta Conta Acréscimo 2 !"},
    {"DESCONTO1", "CONTA_CD1", "DESCRICAO_CD1", "b_cd1", "REC_DESCONTO1_PERMITE_VALOR", "REC_DESCONTO1_PERMITE_CONTA",
     "Falta Conta Desconto 1 !"},
    {"DESCONTO2", "CONTA_CD2", "DESCRICAO_CD2", "b_cd2", "REC_DESCONTO2_PERMITE_VALOR", "REC_DESCONTO2_PERMITE_CONTA",
     "Falta Conta Desconto 2 !"},
};

// Accounts of the local company or of a company that has it as branch.
const QString kCondicaoContaReciboDetalhe = QStringLiteral(
    "CODIGO_EMPRESA = :LOCAL OR CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F"
    " WHERE F.CODIGO_EMPRESA_FILIAL = :LOCAL)");

// Reads a null amount as zero, so an addition or discount left blank drops out of the sums.
db::Decimal valorReciboDetalhe(const db::Dataset& ds, const char* campo)
{
    const db::Field& f = ds.fieldByName(QLatin1String(campo));
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

// The colour follows the enabled state, so a locked field can be told from an open one.
// Verifica_Opcao paints the unused gross or net field with a third colour instead.
void habilitaReciboDetalhe(ui::Control* c, bool on)
{
    c->setEnabled(on);
    c->setColor(on ? corEditavel() : corTravado());
}

} // namespace

// The settlement window is used even when another owner or data source is given: the company and
// the return mode are read from it. It must therefore be non-null and outlive this form. Without
// fonte, the form edits the window's current work row.
TF_Recebimento_Titulo_Banco_Detalhe::TF_Recebimento_Titulo_Banco_Detalhe(TF_Recebimento_Titulo* liquidacao, ui::Form* owner,
                                                                         db::DataSource* fonte)
    : frame::TF_DetailGrid2(owner ? owner : liquidacao, QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"))
    , F_Liquidacao(liquidacao)
    , fonte_(fonte ? fonte : liquidacao->DS_Recebimento_Titulo)
{
    setCaption(QStringLiteral("Detalhes Recebimento Título"));
    db::DataSource* ds = fonte_;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);

    rotuloCampo(corpo, "lblTitulo", QStringLiteral("Título"), 110);
    txtEspecie = campoTexto(corpo, "txtEspecie", "CODIGO_ESPECIE", ds, 50);
    txtNumero = campoTexto(corpo, "txtNumero", "NUMERO_TITULO", ds, 160);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblVencimento", QStringLiteral("Vencimento"), 110);
    txtVencimento = campoTexto(corpo, "txtVencimento", "DATA_VENCIMENTO", ds, 100);
    rotuloCampo(corpo, "lblValor", QStringLiteral("Valor"));
    txtValor = campoTexto(corpo, "txtValor", "VALOR", ds, 100);
    rotuloCampo(corpo, "lblValorAberto", QStringLiteral("Valor em Aberto"));
    txtValorAberto = campoTexto(corpo, "txtValorAberto", "VALOR_ABERTO", ds, 100);
    corpo->addSpace();
    corpo->newRow();
    rotuloCampo(corpo, "lblData", QStringLiteral("Data"), 110);
    DBEditData = campoData(corpo, "DBEditData", "DATA", ds);
    corpo->addSpace();
    corpo->newRow();
    rbBruto = new ui::RadioButton(corpo, QStringLiteral("rbBruto"), QStringLiteral("Bruto"));
    rbBruto->setWidth(110);
    DBEdit1 = campoEdit(corpo, "DBEdit1", "VALOR_BRUTO", ds, 110);
    rbLiquido = new ui::RadioButton(corpo, QStringLiteral("rbLiquido"), QStringLiteral("Líquido"));
    DBEdit6 = campoEdit(corpo, "DBEdit6", "VALOR_LIQUIDO", ds, 110);
    // The choice is set before the click handlers are attached, so Verifica_Opcao cannot run while
    // the account and amount fields are still unbuilt.
    rbBruto->setChecked(true);
    rbBruto->onClick = [this] { Verifica_Opcao(); };
    rbLiquido->onClick = [this] { Verifica_Opcao(); };
    corpo->addSpace();

    // These arrays hold the addresses of the members, so the loop can fill them by index. For i =
    // 2 it takes the DESCONTO1 row of the table, names the amount field DBEdit9 and the account
    // field DBEdit13, and stores them in the members DBEdit9 and fldCD1.
    ui::DBEdit** valores[] = {&DBEdit7, &DBEdit8, &DBEdit9, &DBEdit10};
    frame::LookupField** contas[] = {&fldCA1, &fldCA2, &fldCD1, &fldCD2};
    const char* rotulos[] = {"Acréscimo", "Acréscimo", "Desconto", "Desconto"};
    for (int i = 0; i < 4; ++i) {
        const LinhaReciboDetalhe& l = kLinhasReciboDetalhe[i];
        corpo->newRow();
        rotuloCampo(corpo, QString::asprintf("lblLinha%d", i + 1).toLatin1().constData(), QString::fromUtf8(rotulos[i]), 110);
        // The name is kept in a variable because campoEdit receives a bare pointer into it, which
        // must stay valid during the call.
        const QByteArray nomeValor = "DBEdit" + QByteArray::number(7 + i);
        *valores[i] = campoEdit(corpo, nomeValor.constData(), l.valor, ds, 110);
        (*valores[i])->onExit = [this] { Atualiza_Valor(); };
        frame::LookupEntity conta;
        conta.entity = QStringLiteral("TALMO_FIS.CONTA_CONTABIL");
        conta.codeColumn = QStringLiteral("CONTA");
        conta.descriptionColumn = QStringLiteral("DESCRICAO");
        // The condition contains the parameter :LOCAL, which the lookup gets from the parameters
        // callback set below; one does not work without the other.
        conta.condition = kCondicaoContaReciboDetalhe;
        conta.order = QStringLiteral("CODIGO_CONTA_CONTABIL");
        auto* campo = new frame::LookupField(
            corpo,
            {QStringLiteral("DBEdit") + QString::number(11 + i), QLatin1String(l.botao),
             QStringLiteral("lblDescricao") + QLatin1String(l.conta)},
            conta, frame::LookupData{ds, QLatin1String(l.conta), QLatin1String(l.descricao)});
        campo->edit()->setWidth(110);
        campo->label()->setWidth(260);
        // The company is asked for each time the callback runs, not fixed when the form is built.
        campo->parameters = [this] { return QVariantMap{{QStringLiteral("LOCAL"), F_Liquidacao->empresaLocal()}}; };
        // campo is captured by value because the variable ends with each pass of the loop; every
        // button thus keeps its own lookup field.
        campo->button()->onClick = [this, campo] { PesquisaConta(campo); };
        *contas[i] = campo;
        corpo->addSpace();
    }
    DBEdit1->onExit = [this] { Atualiza_Valor(); };
    DBEdit6->onExit = [this] { Atualiza_Valor(); };

    corpo->newRow();
    rotuloCampo(corpo, "lblObservacao", QStringLiteral("Observações"));
    corpo->addSpace();
    corpo->newRow();
    DBMemo1 = new ui::DBMemo(corpo, QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(ds);
    DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    DBMemo1->setMaxLength(512);
    DBMemo1->setWordWrap(true);
    DBMemo1->setWidth(560);
    DBMemo1->setHeight(80);
    setSize(620, 0);
}

bool TF_Recebimento_Titulo_Banco_Detalhe::devolucao() const { return F_Liquidacao->devolucao; }

// habilitaData and somenteContas must be called before the form is shown, since their flags are
// read here. The first field is picked before the base FormShow runs, and the locks are applied
// after it.
void TF_Recebimento_Titulo_Banco_Detalhe::FormShow()
{
    habilitaReciboDetalhe(DBEditData, dataHabilitada_);
    DBEdit6->setEnabled(true);
    // The date comes first when it may be changed, otherwise the amount on the side chosen by the
    // radio buttons, so the cursor starts where typing is possible.
    FirstTabField = dataHabilitada_ ? static_cast<ui::Control*>(DBEditData)
        : rbBruto->checked()        ? static_cast<ui::Control*>(DBEdit1)
                                    : static_cast<ui::Control*>(DBEdit6);
    TF_DetailGrid2::FormShow();
    B_Novo->setEnabled(false);
    if (Novo1)
        Novo1->setEnabled(false);
    Verifica_Opcao();
    // The columns come in pairs, amount permission then account permission, in the order of the
    // four rows. Row i reads columns 2*i and 2*i + 1: for DESCONTO1, i = 2, these are columns 4
    // and 5.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT REC_ACRESCIMO1_PERMITE_VALOR, REC_ACRESCIMO1_PERMITE_CONTA,\n"
                                                  "       REC_ACRESCIMO2_PERMITE_VALOR, REC_ACRESCIMO2_PERMITE_CONTA,\n"
                                                  "       REC_DESCONTO1_PERMITE_VALOR, REC_DESCONTO1_PERMITE_CONTA,\n"
                                                  "       REC_DESCONTO2_PERMITE_VALOR, REC_DESCONTO2_PERMITE_CONTA\n"
                                                  "  FROM TALMO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = $1"),
                                   {F_Liquidacao->empresaLocal()});
    ui::DBEdit* valores[] = {DBEdit7, DBEdit8, DBEdit9, DBEdit10};
    frame::LookupField* contas[] = {fldCA1, fldCA2, fldCD1, fldCD2};
    for (int i = 0; i < 4; ++i) {
        // A company with no parameter row gets no permission at all, and a flag counts only when
        // it equals 1. The row count is tested first, so no value is read from an empty result.
        const bool valor = r.rowCount() && r.value(0, 2 * i).toInt() == 1;
        const bool conta = r.rowCount() && r.value(0, 2 * i + 1).toInt() == 1;
        // An amount needs both the company's permission and a receipt that is not limited to its
        // accounts. The account field below depends on the permission alone, which is what keeps
        // it usable for settled movements.
        habilitaReciboDetalhe(valores[i], valor && !somenteContas_);
        habilitaReciboDetalhe(contas[i]->edit(), conta);
        contas[i]->button()->setEnabled(conta);
    }
    habilitaReciboDetalhe(DBMemo1, !somenteContas_);
    // Verifica_Opcao returns early in this mode, so gross, net and the two radio buttons have to
    // be locked here.
    if (somenteContas_) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit1, DBEdit6, rbBruto, rbLiquido})
            habilitaReciboDetalhe(c, false);
    }
    // the descriptions come with the work row (its accounts joined)
    if (FirstTabField && FirstTabField->canFocus())
        FirstTabField->setFocus();
}

// Exactly one of gross and net is open at a time; the other is calculated by Atualiza_Valor. With
// accounts only, it leaves both as they are, so the locks set by FormShow are not undone.
void TF_Recebimento_Titulo_Banco_Detalhe::Verifica_Opcao()
{
    if (somenteContas_)
        return;
    const bool bruto = rbBruto->checked();
    DBEdit1->setEnabled(bruto);
    DBEdit1->setColor(bruto ? corEditavel() : corMenu());
    DBEdit6->setEnabled(!bruto);
    DBEdit6->setColor(bruto ? corMenu() : corEditavel());
}

// Does nothing when only the accounts may change, so the amounts of a settled movement stay as
// stored, and nothing when there is no row to calculate.
void TF_Recebimento_Titulo_Banco_Detalhe::Atualiza_Valor()
{
    if (somenteContas_)
        return;
    db::Dataset& w = *fonte_->dataSet();
    if (!w.active() || w.isEmpty())
        return;
    const db::Decimal acrescimos = valorReciboDetalhe(w, "ACRESCIMO1") + valorReciboDetalhe(w, "ACRESCIMO2");
    const db::Decimal descontos = valorReciboDetalhe(w, "DESCONTO1") + valorReciboDetalhe(w, "DESCONTO2");
    // Writes only when the value differs, so just passing through a field does not put the row
    // into edit mode. A null field is always written, even when the result is zero.
    const auto grava = [&w](const char* campo, const db::Decimal& v) {
        db::Field& f = w.fieldByName(QLatin1String(campo));
        if (!f.isNull() && f.asDecimal() == v)
            return;
        if (w.state() == db::DatasetState::Browse)
            w.edit();
        f.setAsDecimal(v);
    };
    // With gross 100.00, additions 5.00 and discounts 3.00, net becomes 102.00. With net chosen
    // the signs are reversed: 102.00 - 5.00 + 3.00 gives gross 100.00 again.
    if (rbBruto->checked())
        grava("VALOR_LIQUIDO", valorReciboDetalhe(w, "VALOR_BRUTO") + acrescimos - descontos);
    else
        grava("VALOR_BRUTO", valorReciboDetalhe(w, "VALOR_LIQUIDO") - acrescimos + descontos);
}

// The search window is shared, so its query, result column and word search are set anew on every
// call. Focus goes to the account field before and after the search, and a cancelled search leaves
// the account as it was.
void TF_Recebimento_Titulo_Banco_Detalhe::PesquisaConta(frame::LookupField* campo)
{
    if (campo->edit()->canFocus())
        campo->edit()->setFocus();
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    // The parentheses around the shared condition are needed because it contains an OR: without
    // them the text filter would apply only to its first half, and accounts of the parent
    // companies would appear whatever was typed.
    p.Query->setSql(QStringLiteral("SELECT DESCRICAO \"Descrição\", CONTA \"Conta Contábil\"\n"
                                   "  FROM TALMO_FIS.CONTA_CONTABIL\n"
                                   " WHERE UPPER(DESCRICAO) LIKE :WordSearch\n"
                                   "   AND (")
                    + kCondicaoContaReciboDetalhe + QStringLiteral(")\n ORDER BY DESCRICAO"));
    p.Query->params().setValue(QStringLiteral("LOCAL"), F_Liquidacao->empresaLocal());
    // Column 2 is CONTA, the code that setCode expects; the description in column 1 is there for
    // the person searching.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    if (campo->edit()->canFocus())
        campo->edit()->setFocus();
    if (db::isNull(escolhido))
        return;
    campo->setCode(escolhido);
    campo->lookUp();
}

// Typed text has to reach the row before anything is calculated, so the focus is released and the
// record updated first. The totals and the account check then work on the same values that are
// saved.
void TF_Recebimento_Titulo_Banco_Detalhe::B_GravaClick()
{
    setActiveControl(nullptr);
    db::Dataset& w = *fonte_->dataSet();
    w.updateRecord();
    Atualiza_Valor();
    if (w.state() == db::DatasetState::Browse)
        w.edit();
    w.fieldByName(QStringLiteral("ACRESCIMOS"))
        .setAsDecimal(valorReciboDetalhe(w, "ACRESCIMO1") + valorReciboDetalhe(w, "ACRESCIMO2"));
    w.fieldByName(QStringLiteral("DESCONTOS"))
        .setAsDecimal(valorReciboDetalhe(w, "DESCONTO1") + valorReciboDetalhe(w, "DESCONTO2"));
    // An account is required only for an amount above zero. ACRESCIMO1 = 5.00 with a blank
    // CONTA_CA1 shows that row's message and aborts before the save, while a zero or null amount
    // passes without an account.
    for (const LinhaReciboDetalhe& l : kLinhasReciboDetalhe) {
        const db::Field& conta = w.fieldByName(QLatin1String(l.conta));
        if (valorReciboDetalhe(w, l.valor).sign() > 0 && (conta.isNull() || conta.asString().trimmed().isEmpty())) {
            ui::messageDlg(QString::fromUtf8(l.falta), ui::mtError, ui::mbOK);
            ui::abort();
        }
    }
    // The tag is set after the base save returns, so a save that ends in an exception does not
    // report success. In return mode the base save is skipped, and the tag alone tells the caller
    // that the row was confirmed.
    if (!devolucao()) {
        TF_DetailGrid2::B_GravaClick();
        tag = 1;
        return;
    }
    tag = 1;
    close();
}

// Tag 0 tells the caller that nothing was confirmed. The amounts are brought into line before the
// base handler gets the row; return mode closes without calling that handler.
void TF_Recebimento_Titulo_Banco_Detalhe::B_SairClick()
{
    setActiveControl(nullptr);
    Atualiza_Valor();
    tag = 0;
    if (!devolucao()) {
        TF_DetailGrid2::B_SairClick();
        return;
    }
    close();
}

// In return mode the base close handling is left out, as the base save and exit are, so the row
// stays in the caller's hands.
void TF_Recebimento_Titulo_Banco_Detalhe::FormClose(ui::CloseAction& Action)
{
    if (!devolucao())
        TF_DetailGrid2::FormClose(Action);
}

} // namespace finance
