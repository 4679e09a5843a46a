// The CTe editor's taxes: CFOP, ICMS, PIS/COFINS and DIFAL applied to the edited row, the saves that let the
// server recompute the totals, and the totals re-read from the stored CTe.
#include "cte/editor/cte_taxes.h"
#include "cte/editor/cte_taxes_sql.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;
using db::Decimal;

namespace {

// Opens or closes an input, in the colour of its state.
void setOpen(ui::DBEdit* edit, bool open, const char* closedColour, const char* openColour = "clWindow")
{
    edit->setReadOnly(!open);
    // The colour is set on both paths, so an input that opens again loses its closed colour.
    edit->setColor(colour(open ? openColour : closedColour));
}

// Two nulls are equal, but null and 0 are not, so clearing a column counts as a change. Values
// that both convert are compared as numbers, whatever variant type holds them; anything else is
// compared as trimmed text.
bool sameDecimalValue(const QVariant& a, const QVariant& b)
{
    const bool nullA = db::isNull(a), nullB = db::isNull(b);
    if (nullA || nullB)
        return nullA == nullB;
    Decimal da, dbl;
    if (db::toDecimal(a, da) && db::toDecimal(b, dbl))
        return da == dbl;
    return a.toString().trimmed() == b.toString().trimmed();
}

QVariant decimalValue(const Decimal& d) { return QVariant::fromValue(d); }

// Writes an amount that differs from the column's (null read as 0), so that a row opened and left as it was
// is not taken for a changed one.
void setAmount(db::Field& f, const Decimal& v)
{
    // A null column with a computed 0 stays null, since writing the 0 would make it differ from
    // its stored value.
    if (!(f.asDecimal() == v))
        f.setAsDecimal(v);
}

} // namespace

void TF_CteDetalhe::bindTaxHandlers()
{
    // TIPO_CTE is read when the lookup asks for its parameters, not when the handlers are bound,
    // so it is that of the row being edited at that moment.
    cfopField_->parameters = [this] { return QVariantMap{{QStringLiteral("tipo_cte"), field("TIPO_CTE").value()}}; };
    btnPesquisaCfop->onClick = [this] { btnPesquisaCfopClick(); };
    edtImpCfop->onExit = [this] { edtImpCfopExit(); };
    edtImpCfop->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, btnPesquisaCfop); };
    btnPesquisaSituacaoTributaria->onClick = [this] { btnPesquisaSituacaoTributariaClick(); };
    edtImpSituacaoTributaria->onExit = [this] { edtImpSituacaoTributariaExit(); };
    edtImpSituacaoTributaria->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, btnPesquisaSituacaoTributaria);
    };
    btnPesquisaSituacaoPisCofins->onClick = [this] { btnPesquisaSituacaoPisCofinsClick(); };
    edtCodigoSituacaoPisCofins->onExit = [this] { edtCodigoSituacaoPisCofinsExit(); };
    edtCodigoSituacaoPisCofins->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, btnPesquisaSituacaoPisCofins);
    };
    ckbICMS_BASE_ZERO->onClick = [this] { ckbICMS_BASE_ZEROClick(); };
    rdbImpostosSimplesNacional->onClick = [this] { rdbImpostosSimplesNacionalClick(); };
    edtImpAliquota->onExit = [this] { edtImpAliquotaExit(); };
    edtImpBaseCalculo->onExit = [this] { edtImpBaseCalculoExit(); };
    edtImpAliquotaReducao->onExit = [this] { edtImpAliquotaReducaoExit(); };
    edtAliquotaPis->onExit = [this] { edtAliquotaPisExit(); };
    edtAliquotaCofins->onExit = [this] { edtAliquotaCofinsExit(); };
    edtDifaAliquotaUFDestino->onExit = [this] { edtDifaAliquotaUFDestinoExit(); };
    // These three inputs share one exit method. Each passes its own column, so a change in one
    // does not make leaving another count as a change.
    edtDifaAliquotaInterEstadual->onExit = [this] { edtAliquotaReducaoUfDestExit("DIFA_ALIQUOTA_INTERESTADUAL"); };
    edtDifaPercentualPobreza->onExit = [this] { edtAliquotaReducaoUfDestExit("DIFA_PERCENTUAL_COMBATE_POBRE"); };
    edtAliquotaReducaoUfDest->onExit = [this] { edtAliquotaReducaoUfDestExit("DIFA_ALIQUOTA_REDUCAO_UF_DEST"); };
    grpFormaDifalConsumidor->onClick = [this] { grpFormaDifalConsumidorClick(); };
    pgcServicosImpostos->onChange = [this] { pgcServicosImpostosChange(); };
}

// ---- shared steps

db::Decimal TF_CteDetalhe::RedondaValores(int Casas, const db::Decimal& Vr) { return taxes::RedondaValores(Casas, Vr); }

// On a new row every column counts as changed, so merely leaving an input there runs the
// recalculation or save behind it. On an existing row the current value is compared with the
// stored one.
bool TF_CteDetalhe::taxColumnChanged(const char* column) const
{
    if (inserting())
        return true;
    const db::Field& f = field(column);
    return !sameDecimalValue(f.value(), f.oldValue());
}

void TF_CteDetalhe::saveAndReadTotals()
{
    // Without a row in edit there is nothing to save, and going on would put a row that is only
    // being viewed into edit.
    if (!frame::isEditing(F_Cte.MainTable))
        return;
    Grava();
    // The row goes back into edit after the save, so the user can keep typing. The totals are read
    // last, because they must come from what was just stored.
    F_Cte.MainTable->edit();
    atualizaTotaisCte();
}

void TF_CteDetalhe::atualizaTotaisCte()
{
    db::Query& row = *F_Cte.MainTable;
    if (!row.active())
        return;
    db::Query q;
    // The statement has two forms, chosen by whether TIPO_CTE is 1.
    q.setSql(taxes_sql::totals(field("TIPO_CTE").asInteger() != 1));
    q.paramByName(QStringLiteral("id_cte")).setValue(field("ID_CTE").value());
    q.open();
    // With no stored CTe under this id the figures on the form stay as they are.
    if (q.isEmpty())
        return;
    // Columns are matched by name, so each column the totals statement returns needs a field of
    // the same name in the main row.
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& value = q.field(i);
        db::Field& column = row.fieldByName(value.fieldName());
        if (sameDecimalValue(column.value(), value.value()))
            continue;
        // what was typed since the last save stays: the save stores it and the server computes from it
        const QString name = column.fieldName().toUpper();
        // A value counts as typed when it differs from the stored one and is not the figure this
        // method last wrote. With 100 stored and 120 typed, the 120 stays. If the 120 came from an
        // earlier read kept in totaisLidos_, a new server figure of 130 replaces it. The names are
        // upper-cased so that the key is the same on each read.
        const bool typed = frame::isEditing(&row) && !sameDecimalValue(column.value(), column.oldValue())
                           && !(totaisLidos_.contains(name) && sameDecimalValue(column.value(), totaisLidos_.value(name)));
        if (typed)
            continue;
        // The server's figure is what is stored: written in place, it leaves nothing changed to ask about.
        frame::writeInPlace(column, value.value());
        totaisLidos_.insert(name, value.value());
    }
}

// ---- ICMS

void TF_CteDetalhe::configuraCamposICMS(const QString& situacao)
{
    // The base can be typed just for TIPO_CTE 1. This is settled here from the row, apart from the
    // outcome that governs the other inputs below.
    setOpen(edtImpBaseCalculo, field("TIPO_CTE").asInteger() == 1, "clMenu", "clWhite");

    taxes::IcmsInput in;
    db::Query types;
    types.setSql(taxes_sql::icmsSituationTypes());
    types.paramByName(QStringLiteral("codigo")).setValue(situacao.trimmed());
    types.open();
    // A situation that is not found leaves both types at the defaults of IcmsInput, and the
    // calculation still runs.
    if (!types.isEmpty()) {
        in.tipoTributacao = int(types.fieldByName(QStringLiteral("codigo_tipo_tributacao")).asInteger());
        in.tipoReducao = int(types.fieldByName(QStringLiteral("codigo_tipo_reducao")).asInteger());
    }
    in.tipoCte = int(field("TIPO_CTE").asInteger());
    in.origem = field("ORIGEM").asString();
    in.fechado = int(field("FECHADO").asInteger());
    in.simples = rdbImpostosSimplesNacional->checked();
    // The active test comes first, so the edit state is asked of an open dataset. The calculation
    // receives this as a flag, because the method is also reached when the row is not in edit.
    in.editing = F_Cte.MainTable->active() && frame::isEditing(F_Cte.MainTable);
    in.base = field("ICMS_BASE_CALCULO").asDecimal();
    in.aliquota = field("ICMS_ALIQUOTA").asDecimal();
    in.reducao = field("ICMS_ALIQUOTA_REDUCAO").asDecimal();
    // The row and the form are read in full before this call and changed after it, so the rules
    // work on one consistent set of values and need no access to the form.
    const taxes::IcmsOutcome out = taxes::configuraCamposICMS(in);

    ckbICMS_BASE_ZERO->setEnabled(out.baseZeroEnabled);
    setOpen(edtImpAliquota, out.aliquotaEditable, "clInactiveBorder");
    setOpen(edtImpAliquotaReducao, out.reducaoEditable, "clInactiveBorder");
    setOpen(edtImpSituacaoTributaria, out.situacaoEditable, "clInactiveBorder", "clWhite");
    // An amount the outcome leaves empty keeps its column untouched, which is different from an
    // outcome of 0.
    const auto write = [this](const char* column, const std::optional<Decimal>& v) {
        if (v)
            setAmount(field(column), *v);
    };
    write("ICMS_BASE_CALCULO", out.base);
    write("ICMS_ALIQUOTA", out.aliquota);
    write("ICMS_ALIQUOTA_REDUCAO", out.reducao);
    write("ICMS_VALOR", out.valor);
    // As with the amounts, the flag is written just when it differs, so that an unchanged row is
    // not marked as edited.
    if (out.baseZero && field("ICMS_BASE_ZERO").asInteger() != *out.baseZero)
        field("ICMS_BASE_ZERO").setValue(*out.baseZero);
}

// Gives the base that a reduction starts from. For types other than 1 it is the service total,
// which the reduction does not overwrite: with a total of 1000, a second pass starts from 1000
// again and not from the reduced figure. For type 1 the base column itself is overwritten, so the
// typed base is remembered apart.
db::Decimal TF_CteDetalhe::unreducedBase() const
{
    if (field("TIPO_CTE").asInteger() != 1)
        return field("VALOR_PRESTACAO_SERVICO_TOTAL").asDecimal();
    const db::Field& base = field("ICMS_BASE_CALCULO");
    Decimal d;
    // The remembered base holds only for the CTe it was typed in and while the stored base is
    // still the one seen then. Otherwise the stored base is used.
    if (sameDecimalValue(typedBaseCte_, field("ID_CTE").value()) && sameDecimalValue(typedBaseStored_, base.oldValue())
        && db::toDecimal(typedBase_, d))
        return d;
    db::toDecimal(base.oldValue(), d);
    return d;
}

void TF_CteDetalhe::atualizaICMSReducao()
{
    const Decimal base = taxes::reducedBase(unreducedBase(), field("ICMS_ALIQUOTA_REDUCAO").asDecimal());
    field("ICMS_BASE_CALCULO").setAsDecimal(base);
    // The result is remembered so that edtImpBaseCalculoExit can tell this figure from one the
    // user typed.
    lastReducedBase_ = decimalValue(base);
}

void TF_CteDetalhe::SetICMS(int vAtualizar)
{
    if (!F_Cte.MainTable->active() || !frame::isEditing(F_Cte.MainTable))
        return;
    // A situation already filled in is kept unless vAtualizar is 1. Opening the tax page passes 0,
    // so it fills gaps; choosing Simples Nacional passes 1 and looks the parameters up again.
    if (!field("ICMS_CST").asString().trimmed().isEmpty() && vAtualizar != 1)
        return;
    // The structure carries values in and out: it starts with what the row holds, so whatever the
    // parameter lookup leaves alone is written back as it was.
    taxes::IcmsParameterValues v;
    v.cfop = int(field("CFOP").asInteger());
    v.situacao = field("ICMS_CST").asString();
    v.aliquota = field("ICMS_ALIQUOTA").asDecimal();
    v.reducao = field("ICMS_ALIQUOTA_REDUCAO").asDecimal();
    v.nomeCfop = field("NOME_CFOP").asString();
    v.descricaoSituacao = field("DESCRICAO_SITUACAO_TRIBUTARIA").asString();
    buscaParametroICMS(field("CIDADE_INICIO_PRESTACAO_UF").asString(), field("CIDADE_FINAL_PRESTACAO_UF").asString(),
                       rdbImpostosSimplesNacional->checked() ? 1 : 0, field("EMITENTE_ID_ENTIDADE").value(),
                       field("ID_CATEGORIA_CTE").value(), v);
    // Empty text becomes null, as does a CFOP of 0 below, so the row does not store an empty
    // string or a zero as if it were a code.
    const auto text = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    field("ICMS_CST").setValue(text(v.situacao));
    field("CFOP").setValue(v.cfop == 0 ? QVariant() : QVariant(v.cfop));
    field("ICMS_ALIQUOTA").setAsDecimal(v.aliquota);
    field("ICMS_ALIQUOTA_REDUCAO").setAsDecimal(v.reducao);
    field("NOME_CFOP").setValue(text(v.nomeCfop));
    field("DESCRICAO_SITUACAO_TRIBUTARIA").setValue(text(v.descricaoSituacao));
}

// The result comes back through values. Any simples other than 1 is treated as false.
void TF_CteDetalhe::buscaParametroICMS(const QString& ufInicio, const QString& ufFim, int simples,
                                       const QVariant& idEntidade, const QVariant& idCategoria,
                                       taxes::IcmsParameterValues& values)
{
    taxes_sql::applyIcmsParameters(values, ufInicio, ufFim, simples == 1, idEntidade, idCategoria);
}

void TF_CteDetalhe::btnPesquisaCfopClick()
{
    if (!btnPesquisaCfop->enabled())
        return;
    cfopField_->search();
}

void TF_CteDetalhe::edtImpCfopExit() { cfopField_->lookUp(); }

void TF_CteDetalhe::btnPesquisaSituacaoTributariaClick()
{
    // Closing the input does not disable its button, so the search has to check the read-only
    // state itself.
    if (edtImpSituacaoTributaria->readOnly())
        return;
    icmsSituationField_->search();
}

void TF_CteDetalhe::edtImpSituacaoTributariaExit()
{
    // The lookup runs first so that the typed code is settled, then the inputs and amounts are
    // adapted to it. The save comes last and so carries the new amounts.
    icmsSituationField_->lookUp();
    configuraCamposICMS(edtImpSituacaoTributaria->text());
    if (taxColumnChanged("ICMS_CST"))
        saveAndReadTotals();
}

void TF_CteDetalhe::ckbICMS_BASE_ZEROClick()
{
    // The amounts are worked out before the save, which would otherwise store the ticked flag
    // beside figures from its previous state.
    configuraCamposICMS(field("ICMS_CST").asString());
    if (taxColumnChanged("ICMS_BASE_ZERO"))
        saveAndReadTotals();
}

void TF_CteDetalhe::rdbImpostosSimplesNacionalClick()
{
    const bool simples = rdbImpostosSimplesNacional->checked();
    for (ui::DBEdit* e : {edtImpSituacaoTributaria, edtImpAliquota, edtImpAliquotaReducao})
        setOpen(e, !simples, "clMenu", "clWhite");
    // The parameter lookup reads the button's state, and the 1 makes it replace a situation that
    // is already filled in. When the row is not in edit it returns at once, so just the inputs
    // above change.
    SetICMS(1);
    // Focus moves only when the input can take it and both its pages are in front, so a click
    // handled while another page shows does not pull the user away.
    if (edtImpSituacaoTributaria->canFocus() && pcPrincipal->activePage() == tbsServicosImpostos
        && pgcServicosImpostos->activePage() == tbsImpostosGeral)
        edtImpSituacaoTributaria->setFocus();
}

void TF_CteDetalhe::edtImpAliquotaExit()
{
    if (!taxColumnChanged("ICMS_ALIQUOTA"))
        return;
    // The interstate rate follows the ICMS rate: typing 12 here sets it to 12 as well, over any
    // value entered there before.
    field("DIFA_ALIQUOTA_INTERESTADUAL").setValue(field("ICMS_ALIQUOTA").value());
    // A read-only reduction input means the reduction does not apply, so the base is left alone.
    // When it does apply, the base must be reduced before configuraCamposICMS reads it. Nothing is
    // saved here; the figures stay in the edited row.
    if (!edtImpAliquotaReducao->readOnly())
        atualizaICMSReducao();
    configuraCamposICMS(field("ICMS_CST").asString());
}

void TF_CteDetalhe::edtImpBaseCalculoExit()
{
    if (!taxColumnChanged("ICMS_BASE_CALCULO"))
        return;
    // A base the user typed (not the one the last reduction left) is the complement's unreduced base.
    const db::Field& base = field("ICMS_BASE_CALCULO");
    // If the last reduction left 800, leaving the input at 800 records nothing, while typing 900
    // makes 900 the new starting point. The CTe and its stored base are kept beside it, as
    // unreducedBase checks both before using the value. This has to happen before the reduction
    // below overwrites the column.
    if (!sameDecimalValue(base.value(), lastReducedBase_)) {
        typedBaseCte_ = field("ID_CTE").value();
        typedBaseStored_ = base.oldValue();
        typedBase_ = base.value();
    }
    field("DIFA_ALIQUOTA_INTERESTADUAL").setValue(field("ICMS_ALIQUOTA").value());
    if (!edtImpAliquotaReducao->readOnly())
        atualizaICMSReducao();
    configuraCamposICMS(field("ICMS_CST").asString());
}

void TF_CteDetalhe::edtImpAliquotaReducaoExit()
{
    if (!taxColumnChanged("ICMS_ALIQUOTA_REDUCAO"))
        return;
    // The reduced base is written first, so that the save stores it together with the new
    // percentage and the totals read back rest on both.
    atualizaICMSReducao();
    saveAndReadTotals();
}

// ---- PIS/COFINS

void TF_CteDetalhe::calculaPisCofins(const QString& situacao)
{
    // Type 0 stands for a code that is empty or not found, and the calculation still runs with it.
    int tipo = 0;
    db::Query q;
    q.setSql(taxes_sql::pisCofinsSituationType());
    q.paramByName(QStringLiteral("codigo")).setValue(situacao.trimmed());
    q.open();
    if (!q.isEmpty())
        tipo = int(q.field(0).asInteger());

    taxes::PisCofinsValues v;
    v.aliquotaPis = field("ALIQUOTA_PIS").asDecimal();
    v.aliquotaCofins = field("ALIQUOTA_COFINS").asDecimal();
    v.basePis = field("BASE_CALCULO_PIS").asDecimal();
    v.baseCofins = field("BASE_CALCULO_COFINS").asDecimal();
    v.valorPis = field("VALOR_PIS").asDecimal();
    v.valorCofins = field("VALOR_COFINS").asDecimal();
    const taxes::PisCofinsOutcome out = taxes::calculaPisCofins(tipo, v);
    // An outcome without a value here leaves the situation input as it is, open or closed.
    if (out.situacaoEditable)
        setOpen(edtCodigoSituacaoPisCofins, *out.situacaoEditable, "clInactiveBorder");
    setOpen(edtAliquotaPis, out.ratesEditable, "clInactiveBorder");
    setOpen(edtAliquotaCofins, out.ratesEditable, "clInactiveBorder");
    // The inputs take their state on a row that is merely viewed too, but amounts are written only
    // while it is in edit.
    if (!F_Cte.MainTable->active() || !frame::isEditing(F_Cte.MainTable))
        return;
    setAmount(field("ALIQUOTA_PIS"), out.values.aliquotaPis);
    setAmount(field("ALIQUOTA_COFINS"), out.values.aliquotaCofins);
    setAmount(field("BASE_CALCULO_PIS"), out.values.basePis);
    setAmount(field("BASE_CALCULO_COFINS"), out.values.baseCofins);
    setAmount(field("VALOR_PIS"), out.values.valorPis);
    setAmount(field("VALOR_COFINS"), out.values.valorCofins);
}

// Both situacao and values are in and out parameters. A situation already present ends the method
// with both untouched, so a choice made by the user is not replaced.
void TF_CteDetalhe::buscaPisCofinsTransportadora(QString& situacao, taxes::PisCofinsValues& values,
                                                 const db::Decimal& valorServico, const QVariant& idEntidade)
{
    if (!situacao.trimmed().isEmpty())
        return;
    db::Query q;
    q.setSql(taxes_sql::carrierPisCofins());
    q.paramByName(QStringLiteral("id_entidade")).setValue(idEntidade);
    q.open();
    std::optional<taxes::CarrierPisCofins> carrier;
    // The columns are read by position, so the statement must return them in the order of the
    // members of CarrierPisCofins. When no row is found, carrier stays empty and the rule called
    // below decides what follows.
    if (!q.isEmpty())
        carrier = taxes::CarrierPisCofins{q.field(0).asString(), q.field(1).asDecimal(), q.field(2).asDecimal()};
    taxes::buscaPisCofinsTransportadora(situacao, values, valorServico, carrier);
}

void TF_CteDetalhe::SetPisCofins()
{
    if (!F_Cte.MainTable->active() || !frame::isEditing(F_Cte.MainTable))
        return;
    // The situation's description follows its code, on a new row too.
    const auto describe = [this] {
        // The lookup runs only for a filled code whose description is missing, which spares a
        // query each time the page is opened.
        if (!field("SITUACAO_TRIBUTARIA_PIS_COFINS").asString().trimmed().isEmpty()
            && field("DESCSITUACAOPISCOFINS").asString().isEmpty())
            pisCofinsSituationField_->lookUp();
    };
    QString situacao = field("SITUACAO_TRIBUTARIA_PIS_COFINS").asString();
    // An existing situation keeps its rates, bases and values; at most its description is filled
    // in.
    if (!situacao.trimmed().isEmpty()) {
        describe();
        return;
    }
    taxes::PisCofinsValues v;
    v.aliquotaPis = field("ALIQUOTA_PIS").asDecimal();
    v.aliquotaCofins = field("ALIQUOTA_COFINS").asDecimal();
    v.basePis = field("BASE_CALCULO_PIS").asDecimal();
    v.baseCofins = field("BASE_CALCULO_COFINS").asDecimal();
    v.valorPis = field("VALOR_PIS").asDecimal();
    v.valorCofins = field("VALOR_COFINS").asDecimal();
    // This copy shows afterwards whether the lookup changed any amount. The row is left alone only
    // if the situation is still empty and the amounts are equal too, so opening the page does not
    // by itself mark the row as changed.
    const taxes::PisCofinsValues before = v;
    buscaPisCofinsTransportadora(situacao, v, field("VALOR_PRESTACAO_SERVICO_TOTAL").asDecimal(),
                                 field("EMITENTE_ID_ENTIDADE").value());
    if (situacao.trimmed().isEmpty() && v == before)
        return; // no carrier: nothing changes
    field("SITUACAO_TRIBUTARIA_PIS_COFINS").setValue(situacao.isEmpty() ? QVariant() : QVariant(situacao));
    field("ALIQUOTA_PIS").setAsDecimal(v.aliquotaPis);
    field("ALIQUOTA_COFINS").setAsDecimal(v.aliquotaCofins);
    field("BASE_CALCULO_PIS").setAsDecimal(v.basePis);
    field("BASE_CALCULO_COFINS").setAsDecimal(v.baseCofins);
    field("VALOR_PIS").setAsDecimal(v.valorPis);
    field("VALOR_COFINS").setAsDecimal(v.valorCofins);
    // The description is looked up last, because it is found from the code just written to the
    // row.
    describe();
}

void TF_CteDetalhe::btnPesquisaSituacaoPisCofinsClick()
{
    if (edtCodigoSituacaoPisCofins->readOnly())
        return;
    pisCofinsSituationField_->search();
}

void TF_CteDetalhe::edtCodigoSituacaoPisCofinsExit()
{
    // The calculation takes the code from the row, not from the input's text, so the lookup has to
    // run before it.
    pisCofinsSituationField_->lookUp();
    calculaPisCofins(field("SITUACAO_TRIBUTARIA_PIS_COFINS").asString());
}

namespace {

// A rate exit: the tax on the PIS base for a rate that is set and changed, over a base above 0.
void rateExit(db::Field& rate, db::Field& basePis, db::Field& valor)
{
    // A cleared rate leaves the former tax standing, while a rate changed to 0 is still
    // calculated. A new row gets no special treatment here, unlike in taxColumnChanged: the rate
    // must differ from its old value.
    if (rate.isNull() || sameDecimalValue(rate.value(), rate.oldValue()) || basePis.asDecimal().sign() <= 0)
        return;
    // A base of 1000 with a rate of 3 gives 30.
    valor.setAsDecimal(taxes::percentOf(basePis.asDecimal(), rate.asDecimal()));
}

} // namespace

void TF_CteDetalhe::edtAliquotaPisExit()
{
    rateExit(field("ALIQUOTA_PIS"), field("BASE_CALCULO_PIS"), field("VALOR_PIS"));
}

void TF_CteDetalhe::edtAliquotaCofinsExit()
{
    rateExit(field("ALIQUOTA_COFINS"), field("BASE_CALCULO_PIS"), field("VALOR_COFINS"));
}

// ---- DIFAL

void TF_CteDetalhe::edtDifaAliquotaUFDestinoExit()
{
    // The calculation applies to rows whose ORIGEM is exactly "M"; for others the exit does
    // nothing, not even a save.
    if (!frame::isEditing(F_Cte.MainTable) || field("ORIGEM").asString() != QLatin1String("M"))
        return;
    // A destination rate that is empty, 0 or negative clears the figures that depend on it,
    // without asking for the year's share.
    if (field("DIFA_ALIQUOTA_UF_DESTINO").asDecimal().sign() <= 0) {
        for (const char* column :
             {"DIFA_PERCENTUAL_PARTILHA", "DIFA_PERCENTUAL_COMBATE_POBRE", "DIFA_ALIQUOTA_REDUCAO_UF_DEST"})
            field(column).setValue(0);
    } else {
        QList<taxes::TransitionalYear> years;
        db::Query q;
        q.setSql(taxes_sql::transitionalYears());
        q.open();
        for (q.first(); !q.eof(); q.next())
            years.append({int(q.field(0).asInteger()), q.field(1).asDecimal()});
        // The year is that of the server's date, so a wrong clock on the workstation does not
        // select another year's share.
        const std::optional<Decimal> share = taxes::transitionalShare(years, frame::DataHoraServidor().date().year());
        if (share) {
            field("DIFA_PERCENTUAL_PARTILHA").setAsDecimal(*share);
        } else {
            ui::messageBox(QStringLiteral("Não estão parametrizadas as alíquotas transitórias de ICMS para operações "
                                          "Interestaduais."),
                           caption(), ui::mtError);
            // With no share set up for the year the user is told and 0 is stored, so a share from
            // an earlier calculation does not remain.
            field("DIFA_PERCENTUAL_PARTILHA").setValue(0);
        }
    }
    // The save comes after the share is set, so that it is stored with the rate, and before the
    // check below, which needs the recomputed values.
    edtAliquotaReducaoUfDestExit("DIFA_ALIQUOTA_UF_DESTINO");

    // One negative value is enough to turn both inputs red. They are coloured on each pass, so
    // they go back to black once the rates are corrected. The message does not depend on a change:
    // it returns whenever the input is left with a value still negative.
    const bool negative = field("DIFA_VALOR_ICMS_UF_DESTINO").asDecimal().sign() < 0
                          || field("DIFA_VALOR_ICMS_UF_INICIO").asDecimal().sign() < 0;
    for (ui::DBEdit* e : {edtDifaValorICMSDestino, edtDifaValorICMSInicio})
        e->setFontColor(colour(negative ? "clRed" : "clBlack"));
    if (negative)
        ui::messageBox(
            QStringLiteral("O valores de diferencial de alíquota calculados para os campos Valor ICMS Início "
                           "e Valor ICMS Término não podem ser negativos. Por favor verifique as alíquotas "
                           "informadas para o cálculo."),
            caption(), ui::mtError);
}

void TF_CteDetalhe::edtAliquotaReducaoUfDestExit(const char* column)
{
    // The column named by the caller alone decides. On a new row this is true each time, so each
    // exit saves.
    if (taxColumnChanged(column))
        saveAndReadTotals();
}

// There is no test for a change here: any click while the row is in edit saves it and reads the
// totals again.
void TF_CteDetalhe::grpFormaDifalConsumidorClick() { saveAndReadTotals(); }

// ---- the pages

void TF_CteDetalhe::pgcServicosImpostosChange()
{
    // The service value can be typed only on an open CTe of type 1. This is set on each page
    // change, before the early return, so it holds whichever page comes to the front.
    const bool open = field("TIPO_CTE").asInteger() == 1 && field("FECHADO").asInteger() == 0;
    setOpen(edtValorPrestacaoServico, open, "clBtnFace");
    if (pgcServicosImpostos->activePage() != tbsImpostosGeral)
        return;
    // Missing situations are filled in before the totals are read. The 0 keeps an ICMS situation
    // that is already there. Neither call saves, so the totals read next are those of the CTe as
    // last stored, and values still unsaved are left in place by atualizaTotaisCte.
    SetPisCofins();
    SetICMS(0);
    atualizaTotaisCte();
    pgcImpostos->setActivePage(tbsICMS);
}

} // namespace cte
