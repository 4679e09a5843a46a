// The "Documento" tab's money and dates: the charges and discounts that exclude each other, the due dates, the
// discount date, and the net value they give.
#include "finance/common/currency.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/valor_liquido_titulo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/messages.h"

namespace finance {

namespace {

// Keeps the title's charges, discounts, dates and currency figures consistent as the user leaves
// each control. ligaValores ties the exits to handlers that read and write the current row of
// MainTable through campoTitulo. A handler first settles which of two exclusive values survives,
// then calls Calcula_Valor_Liquido, so the net value is worked out from fields that already agree.
// Some handlers run others: a changed title value runs both percentage handlers again. The
// function below reads an empty field as zero, so sums and comparisons need no null case of their
// own.
db::Decimal decimal(const db::Field& f) { return f.isNull() ? db::Decimal() : f.asDecimal(); }

// One unit at two decimal places, 0.01: it turns a percentage into a fraction without leaving
// decimal arithmetic.
const db::Decimal kCentesimo = db::Decimal::fromUnits(1, 2);

// Asks first, so a control that cannot take the focus, such as a disabled one, is left alone.
void foca(ui::Control* c)
{
    if (c->canFocus())
        c->setFocus();
}

} // namespace

// The const covers the form only: the reference it returns lets callers write to the row, so a
// const method can still change the title through it.
db::Field& TF_Titulo_Pagar_Detalhe::campoTitulo(const char* nome) const { return MainTable->fieldByName(QLatin1String(nome)); }

// Takes a snapshot of the row, unsaved edits included, so the calculation itself needs neither
// form nor dataset.
ValoresTitulo TF_Titulo_Pagar_Detalhe::valoresTitulo() const
{
    ValoresTitulo v;
    // A title counts as settled as soon as it has a settlement date, whatever amount was paid.
    v.liquidado = !campoTitulo("DATA_BAIXA").isNull();
    v.valor = decimal(campoTitulo("VALOR"));
    v.abatimento = decimal(campoTitulo("ABATIMENTO"));
    v.multa = decimal(campoTitulo("MULTA"));
    v.moraDiaria = decimal(campoTitulo("MORA_DIARIA"));
    v.valorJuros = decimal(campoTitulo("VALOR_JUROS"));
    v.desconto = decimal(campoTitulo("DESCONTO"));
    v.descontoDiario = decimal(campoTitulo("DESCONTO_DIARIO"));
    v.taxaBoleto = decimal(campoTitulo("TAXA_BOLETO"));
    v.tipoDesconto = campoTitulo("DESC_TIPO_DESCONTO").asString();
    // The calculation gets the original due date; a changed DATA_VENCIMENTO does not enter it.
    v.vencimentoOriginal = campoTitulo("DATA_VENCIMENTO_ORIGINAL").asDate();
    v.dataDesconto = campoTitulo("DATA_DESCONTO").asDate();
    return v;
}

db::Decimal TF_Titulo_Pagar_Detalhe::CalculaValorLiquidoTitulo() const
{
    // The qualifier is needed: inside the class the bare name finds this member, which takes no
    // arguments. The net value depends on today's date, so the same title can give another figure
    // tomorrow.
    return finance::CalculaValorLiquidoTitulo(valoresTitulo(), QDate::currentDate());
}

// Writes two figures from two sources. The database works out VALOR_ATUALIZADO from the title's
// key and the current date alone, so edits not yet saved are not passed to it; VALOR_LIQUIDO comes
// from the fields as they stand now.
void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido()
{
    db::Query q(QStringLiteral("Q_ValorAtualizado"));
    q.setSql(QStringList{QStringLiteral("SELECT /*PRG #4043*/ PKG_TITULO_PAGAR.VALOR_ATUALIZADO("
                                        ":SEQUENCIAL_TITULO_PAGAR, CAST(CURRENT_DATE AS TIMESTAMP)) VALOR_ATUALIZADO")});
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    q.open();
    // A title only being viewed is not written to.
    if (!editandoTitulo())
        return;
    // No row stores null, so an old figure does not stay behind.
    campoTitulo("VALOR_ATUALIZADO").setValue(q.isEmpty() ? QVariant() : q.field(0).value());
    campoTitulo("VALOR_LIQUIDO").setValue(QVariant::fromValue(CalculaValorLiquidoTitulo()));
}

// Has to run after the controls exist. The title value and the exchange closing value share one
// handler, so leaving either of them refreshes the charges and, on a new title, the currency
// figures.
void TF_Titulo_Pagar_Detalhe::ligaValores()
{
    edtJurosMulta->onExit = [this] { dbMultaPercExit(); };
    edtMulta->onExit = [this] { DBEdit8Exit(); };
    edtJurosMora->onExit = [this] { dbMoraPercExit(); };
    edtMoraDiaria->onExit = [this] { Calcula_Valor_Liquido(); };
    edtValorJuros->onExit = [this] { DBEdit12Exit(); };
    edtTaxaBoleto->onExit = [this] { dbEdtTaxaBoletoExit(); };
    edtDesconto->onExit = [this] { AdrockDBCalcEdit4Exit(); };
    cbTipoDesconto->onExit = [this] { DBComboBox1Exit(); };
    edtDescontoDiario->onExit = [this] { DBEdit16Exit(); };
    edtVencimentoOriginal->onExit = [this] { DBDateEdit2Exit(); };
    edtVencimento->onExit = [this] { DBDateEdit3Exit(); };
    edtDataDesconto->onExit = [this] { DBDateEdit4Exit(); };
    edtValor->onExit = [this] { DBEdit7Exit(); };
    edtValorFechamentoCambio->onExit = [this] { DBEdit7Exit(); };
    edtIndice->onExit = [this] { DBEdit4Exit(); };
}

// ---- charges

void TF_Titulo_Pagar_Detalhe::dbMultaPercExit()
{
    // A percentage of zero or none leaves a fine typed by hand as it is. Otherwise the fine is
    // derived: 2 percent of 1500 is 2 * 1500 * 0.01 = 30.
    const db::Decimal percentual = decimal(campoTitulo("JUROS_MULTA"));
    if (percentual > db::Decimal() && editandoTitulo())
        campoTitulo("MULTA").setValue(QVariant::fromValue(percentual * decimal(campoTitulo("VALOR")) * kCentesimo));
    Calcula_Valor_Liquido();
}

// The date check comes first because it may clear DATA_DESCONTO, which the net value depends on.
void TF_Titulo_Pagar_Detalhe::DBEdit8Exit()
{
    VerificaDataDesconto();
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbMoraPercExit()
{
    if (!editandoTitulo())
        return;
    // The percentage gives an amount per day: 0.1 percent of 2000 is 2.00 a day. Zero or none
    // leaves a daily amount typed by hand.
    const db::Decimal percentual = decimal(campoTitulo("JUROS_MORA"));
    if (percentual > db::Decimal())
        campoTitulo("MORA_DIARIA").setValue(QVariant::fromValue(percentual * decimal(campoTitulo("VALOR")) * kCentesimo));
    // Tested after the percentage has been applied, so a daily charge just derived also displaces
    // the fixed interest. Leaving the title value comes through here too.
    if (!decimal(campoTitulo("MORA_DIARIA")).isZero() && !decimal(campoTitulo("VALOR_JUROS")).isZero())
        campoTitulo("VALOR_JUROS").setValue(QVariant::fromValue(db::Decimal()));
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit12Exit()
{
    if (!editandoTitulo())
        return;
    // a late charge per day and a fixed interest value exclude each other: the one left last wins
    if (!decimal(campoTitulo("VALOR_JUROS")).isZero() && !decimal(campoTitulo("MORA_DIARIA")).isZero()) {
        campoTitulo("MORA_DIARIA").setValue(QVariant::fromValue(db::Decimal()));
        // The percentage has to go with the daily amount. If it stayed, the next run of
        // dbMoraPercExit, which a changed title value also starts, would derive the daily charge
        // again and wipe the fixed interest.
        campoTitulo("JUROS_MORA").setValue(QVariant::fromValue(db::Decimal()));
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit()
{
    if (editandoTitulo() && !decimal(campoTitulo("TAXA_BOLETO")).isZero())
        Calcula_Valor_Liquido();
}

// ---- discounts

void TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit()
{
    if (!editandoTitulo())
        return;
    // A fixed discount opens its date and type; without one they are closed. The state is set
    // before the focus moves, because a disabled control would refuse it.
    const bool desconto = !decimal(campoTitulo("DESCONTO")).isZero();
    edtDataDesconto->setEnabled(desconto);
    cbTipoDesconto->setEnabled(desconto);
    // The colour is set by hand next to the enabled state, so the two have to change together.
    cbTipoDesconto->setColor(ui::colorFromName(desconto ? QStringLiteral("clWindow") : QStringLiteral("clMenu")));
    if (desconto) {
        foca(cbTipoDesconto);
        // A fixed discount entered here displaces the daily one.
        if (!decimal(campoTitulo("DESCONTO_DIARIO")).isZero())
            campoTitulo("DESCONTO_DIARIO").setValue(QVariant::fromValue(db::Decimal()));
    } else {
        // The limit date belongs to the fixed discount and goes with it; the focus is then offered
        // to the daily discount, the other way to grant one.
        campoTitulo("DATA_DESCONTO").clear();
        foca(edtDescontoDiario);
    }
    Calcula_Valor_Liquido();
}

// Applies the same fixed-or-daily rule when the discount type is left. The chosen type is not
// looked at here; it reaches the net value through DESC_TIPO_DESCONTO.
void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit()
{
    if (!editandoTitulo())
        return;
    if (!decimal(campoTitulo("DESCONTO")).isZero()) {
        edtDataDesconto->setEnabled(true);
        foca(edtDataDesconto);
        if (!decimal(campoTitulo("DESCONTO_DIARIO")).isZero())
            campoTitulo("DESCONTO_DIARIO").setValue(QVariant::fromValue(db::Decimal()));
    } else {
        campoTitulo("DATA_DESCONTO").clear();
        edtDataDesconto->setEnabled(false);
        foca(edtDescontoDiario);
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit16Exit()
{
    if (!editandoTitulo())
        return;
    // the fixed and the daily discount exclude each other
    if (decimal(campoTitulo("DESCONTO_DIARIO")) > db::Decimal() && decimal(campoTitulo("DESCONTO")) > db::Decimal()) {
        // Reached only when both are above zero: the daily discount just left wins, and the fixed
        // one goes together with its limit date.
        campoTitulo("DESCONTO").setValue(QVariant::fromValue(db::Decimal()));
        campoTitulo("DATA_DESCONTO").clear();
    }
    Calcula_Valor_Liquido();
}

// ---- dates

void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit()
{
    // "can take the focus": a date edit's canFocus() answers false (its frame, not its line, is asked)
    if (edtVencimento->enabled() && edtVencimento->visible() && campoTitulo("DATA_VENCIMENTO").isNull()
        && !campoTitulo("DATA_VENCIMENTO_ORIGINAL").isNull())
        campoTitulo("DATA_VENCIMENTO").setValue(campoTitulo("DATA_VENCIMENTO_ORIGINAL").value());
}

// The due date is mandatory: an empty one ends the exit with abort, so the date check below runs
// only with a due date present.
void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit()
{
    if (campoTitulo("DATA_VENCIMENTO").isNull()) {
        ui::messageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, ui::mbOK);
        foca(edtVencimento);
        ui::abort();
    }
    if (!campoTitulo("DATA_DESCONTO").isNull())
        VerificaDataDesconto();
}

// Checked before calculating, so a refused discount date no longer counts in the net value.
void TF_Titulo_Pagar_Detalhe::DBDateEdit4Exit()
{
    VerificaDataDesconto();
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::VerificaDataDesconto()
{
    // an empty due date counts as earlier than every date
    const QDate vencimento = campoTitulo("DATA_VENCIMENTO").asDate();
    const QDate desconto = campoTitulo("DATA_DESCONTO").asDate();
    // Nothing to check without a discount date. The due date itself is allowed: with the due date
    // on the 10th, the 10th passes and the 11th brings the message.
    if (!desconto.isValid() || (vencimento.isValid() && vencimento >= desconto))
        return;
    ui::messageDlg(
        QStringLiteral(
            "ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"),
        ui::mtInformation, ui::mbOK);
    // On a viewed title only the message appears and the date stays.
    if (editandoTitulo())
        campoTitulo("DATA_DESCONTO").clear();
    // No abort here: the method returns normally, and a caller that recalculates goes on without
    // the cleared date.
    foca(edtDataDesconto);
}

// ---- value and currency

void TF_Titulo_Pagar_Detalhe::DBEdit7Exit()
{
    GeraCustoTituloPagar();
    // Fine and daily charge are percentages of the title value, so both are derived again; each
    // handler also renews the net value.
    dbMultaPercExit();
    dbMoraPercExit();
    // The currency figures below are set only while the title is being inserted; changing the
    // value of an existing title leaves them alone.
    if (MainTable->state() != db::DatasetState::Insert)
        return;
    const QVariant indice = campoTitulo("CODIGO_INDICE").value();
    db::Query cotacao(QStringLiteral("Q_Cotacao"));
    // With origin 'T' the exchange value passed in comes back unchanged; for other origins it is
    // replaced by the currency's quotation.
    cotacao.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ CASE WHEN :ORIGEM = 'T' THEN CAST(:VALOR AS NUMERIC)"),
        QStringLiteral("            ELSE TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,"),
        QStringLiteral("       TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) COTACAO_HOJE"),
    });
    // The radio group's choice goes first; with nothing chosen (index below zero) the field's
    // value is used.
    const int item = RG_Origem->itemIndex();
    cotacao.paramByName(QStringLiteral("ORIGEM")).setValue(item >= 0 ? RG_Origem->values.value(item)
                                                                      : campoTitulo("ORIGEM").asString());
    cotacao.paramByName(QStringLiteral("VALOR")).setValue(campoTitulo("VALOR_CAMBIO").value());
    // Despite its name, HOJE carries the issue date at midnight, so COTACAO_HOJE holds the
    // quotation of that day and not of today.
    cotacao.paramByName(QStringLiteral("HOJE")).setValue(QDateTime(campoTitulo("DATA_EMISSAO").asDate(), QTime(0, 0)));
    cotacao.paramByName(QStringLiteral("CODIGO_INDICE")).setValue(db::isNull(indice) ? QVariant() : QVariant(indice.toLongLong()));
    cotacao.open();
    for (const char* c : {"VALOR_CAMBIO", "COTACAO_HOJE"})
        cotacao.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
    const db::Decimal valor = decimal(campoTitulo("VALOR"));
    const db::Decimal doTitulo = ValorIndiceHoje(indice);
    const auto grava = [this](const char* c, const db::Decimal& v) { campoTitulo(c).setValue(QVariant::fromValue(v)); };
    // Currency 1 keeps the value as VALOR_TITULO and multiplies it for VALOR_TOTAL; others do it
    // the other way round. In another currency quoted at 5.20, a value of 100 gives VALOR_TOTAL
    // 100 and VALOR_TITULO 520.
    if (!db::isNull(indice) && indice.toLongLong() == 1) {
        grava("VALOR_TOTAL", valor * ValorIndiceHoje(qint64(1)));
        grava("VALOR_TITULO", valor);
    } else {
        grava("VALOR_TOTAL", valor);
        grava("VALOR_TITULO", valor * doTitulo);
    }
    // Same rule for every currency: in that example VALOR_ATUALIZADO becomes 520 and VALOR_ABERTO
    // stays 100.
    grava("VALOR_ATUALIZADO", valor * doTitulo);
    grava("VALOR_ABERTO", valor);
    // The query took its VALOR parameter from this same field, so the field may be overwritten
    // only after the query has been opened.
    campoTitulo("VALOR_CAMBIO").setValue(cotacao.isEmpty() ? QVariant() : cotacao.fieldByName(QStringLiteral("VALOR_CAMBIO")).value());
    campoTitulo("COTACAO_HOJE").setValue(cotacao.isEmpty() ? QVariant() : cotacao.fieldByName(QStringLiteral("COTACAO_HOJE")).value());
}

// True only for a filled currency that equals neither configured one. A configuration value that
// is not set matches nothing, so it does not hide the quotation.
bool TF_Titulo_Pagar_Detalhe::mostraCotacaoDia() const
{
    const QVariant indice = campoTitulo("CODIGO_INDICE").value();
    // An empty text is tested apart, since it would turn into currency code 0 and pass for a real
    // one.
    if (db::isNull(indice) || indice.toString().isEmpty())
        return false;
    const qint64 codigo = indice.toLongLong();
    for (const char* c : {"MOEDA_NACIONAL", "MOEDA_ESTRANGEIRA1"}) {
        const QVariant moeda = frame::ValorConfiguracao(QLatin1String(c));
        if (!db::isNull(moeda) && moeda.toLongLong() == codigo)
            return false;
    }
    return true;
}

void TF_Titulo_Pagar_Detalhe::DBEdit4Exit()
{
    // 1. the description, or the warning for an empty field (the exit goes on)
    if (editandoTitulo()) {
        // The text in the edit decides, not the field, so blanks alone count as empty.
        if (!edtIndice->text().trimmed().isEmpty()) {
            const QVariant descricao = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.indice"), QStringLiteral("Descricao"),
                                                              QStringLiteral("Codigo_indice"), QString(),
                                                              campoTitulo("CODIGO_INDICE").value());
            // A code without a description stores an empty text, which replaces the one of the
            // currency before.
            campoTitulo("DESCRICAO_INDICE").setValue(db::isNull(descricao) ? QVariant(QString()) : descricao);
        } else {
            ui::messageDlg(QStringLiteral("Moeda Inválida"), ui::mtWarning, ui::mbOK);
            foca(edtIndice);
        }
        // The other amounts take over the title value's display format, so they all show the same
        // decimals.
        const QString formato = campoTitulo("VALOR").displayFormat;
        for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
            campoTitulo(c).displayFormat = formato;
    }
    // 2. the day's quotation of a currency that is neither the national nor the first foreign one; the list's
    // text stays on a row that is not being changed
    const bool cotacaoDia = mostraCotacaoDia();
    if (cotacaoDia && editandoTitulo()) {
        db::Query q(QStringLiteral("Q_CotacaoDia"));
        // Date and quotation are joined into one text, the quotation with three decimals: 5.2
        // shows as 5, the decimal sign and 200. A SELECT without FROM gives one row, so the field
        // is read without an empty test.
        q.setSql(QStringList{QStringLiteral(
            "SELECT /*PRG #4043*/ TO_CHAR(CURRENT_DATE, 'DD/MM/YYYY') || ' - ' || "
            "TO_CHAR(TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(CURRENT_DATE AS TIMESTAMP)), 'FM9990D000') COTACAO_DIA")});
        q.paramByName(QStringLiteral("CODIGO_INDICE")).setValue(campoTitulo("CODIGO_INDICE").value().toLongLong());
        q.open();
        campoTitulo("COTACAO_DIA").setValue(q.field(0).value());
    }
    lblCotacaoDiaDoc->setVisible(cotacaoDia);
    txtCotacaoDiaDoc->setVisible(cotacaoDia);
    // 3. and 4. the exchange closing and the summary's panels
    AjustaPainelFechamentoCambio();
    const QVariant indice = campoTitulo("CODIGO_INDICE").value();
    const QVariant nacional = frame::ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
    // An empty code counts as 0 on both sides: a title without currency is foreign when a national
    // one is configured, and not foreign when neither is set.
    const bool estrangeira = (db::isNull(indice) ? 0 : indice.toLongLong()) != (db::isNull(nacional) ? 0 : nacional.toLongLong());
    ArrumaPainelMoedas(estrangeira);
    if (estrangeira)
        lblCifraEstrangeira->setCaption(CifraIndice(indice));
}

void TF_Titulo_Pagar_Detalhe::AjustaPainelFechamentoCambio()
{
    // A failing read reaches the error window and leaves the row as it is.
    db::Query q(QStringLiteral("Q_MoedaNacional"));
    q.setSql(QStringList{QStringLiteral("SELECT /*PRG #4043*/ MOEDA_NACIONAL FROM TALMO.CONFIG_TALMO")});
    q.open();
    // Without a configuration row the panel keeps the visibility it had.
    if (!q.isEmpty()) {
        const db::Field& indice = campoTitulo("CODIGO_INDICE");
        const qint64 codigo = indice.isNull() ? 0 : indice.asInteger();
        pnlFechamentoCambio->setVisible(codigo != (q.field(0).isNull() ? 0 : q.field(0).asInteger()));
    }
    if (pnlFechamentoCambio->visible())
        return;
    // hidden: no closing data on a row being changed; a title only viewed stays as it is
    if (!editandoTitulo())
        return;
    // Each field is written only when it holds something, so a row with nothing to drop is not
    // touched.
    if (!campoTitulo("DATA_FECHAMENTO_CAMBIO").isNull())
        campoTitulo("DATA_FECHAMENTO_CAMBIO").clear();
    if (!decimal(campoTitulo("VALOR_FECHAMENTO_CAMBIO")).isZero())
        campoTitulo("VALOR_FECHAMENTO_CAMBIO").setValue(QVariant::fromValue(db::Decimal()));
}

} // namespace finance
