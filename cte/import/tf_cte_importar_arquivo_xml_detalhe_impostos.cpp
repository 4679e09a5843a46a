// The review's tab "Impostos": ICMS situation, base, rate, reduction and value, the CFOP, PIS/COFINS
// situation, base, rates and values; the ICMS default from the carrier's parameters, the PIS/COFINS default
// from the carrier, and what leaving each field does. The rules are the CTe's (cte_taxes); the fields they
// open here are the import's own.
#include "cte/editor/cte_taxes.h"
#include "cte/editor/cte_taxes_sql.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/cte_importacao_revisao_sql.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/group_box.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"
#include <optional>

namespace cte {

using namespace editor_detail;
using db::Decimal;

namespace {

// Read-only state and colour are set together, so a locked edit shows clInactiveBorder. An open
// one gets clWindow unless the caller names another colour, as the ICMS situation does with
// clWhite.
void abre(ui::DBEdit* e, bool aberto, const char* corAberto = "clWindow")
{
    e->setReadOnly(!aberto);
    e->setColor(colour(aberto ? corAberto : "clInactiveBorder"));
}

// Lets the row hold null instead of an empty text. It does not trim, so a text of blanks stays a
// text.
QVariant nuloSeVazio(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The code of a situation field's look-up: its edit, button and description on the row.
frame::LookupField* codigo(ui::Control* pai, const char* edit, const char* botao, const char* rotulo,
                           frame::LookupEntity entidade, db::DataSource* row, const char* campo, const char* descricao)
{
    // The entity was taken by value and is moved on, so whatever a caller wants changed in it
    // (notFound, searchSql) must be set before the call.
    return new frame::LookupField(pai, {QLatin1String(edit), QLatin1String(botao), QLatin1String(rotulo)},
                                  std::move(entidade), {row, QLatin1String(campo), QLatin1String(descricao)});
}

} // namespace

// Builds both groups first and hooks the handlers last, because the handlers and the table of
// saving fields use the edit and button pointers filled on the way. All bound edits share the row
// of DS_PrincipalTMP_CTE.
void TF_CteImportarArquivoXMLDetalhe::montaAbaImpostos()
{
    db::DataSource* row = DS_PrincipalTMP_CTE;
    auto* icms = new ui::GroupBox(tbsImpostos, QStringLiteral("grbICMS"), QStringLiteral("ICMS"));
    label(icms, "lblImpSituacaoTributaria", "Situação Tributária");
    frame::LookupEntity situacao = taxes_sql::icmsSituation();
    situacao.notFound = QStringLiteral("Situação Tributária ICMS não Cadastrado ou Não Encontrado!");
    situacaoTributariaField = codigo(icms, "edtImpSituacaoTributaria", "btnPesquisaSituacaoTributaria",
                                     "txtDescricaoSituacaoTributaria", situacao, row, "ICMS_CST",
                                     "DESCRICAO_SITUACAO_TRIBUTARIA");
    // The cast is unchecked: it holds as long as the look-up field builds its edit as a DBEdit.
    edtImpSituacaoTributaria = static_cast<ui::DBEdit*>(situacaoTributariaField->edit());
    edtImpSituacaoTributaria->setWidth(50);
    btnPesquisaSituacaoTributaria = situacaoTributariaField->button();
    situacaoTributariaField->label()->setWidth(400);
    icms->addSpace();
    icms->newRow();
    label(icms, "lblImpBaseCalculo", "Base Cálculo");
    edtImpBaseCalculo = dbEdit(icms, "edtImpBaseCalculo", row, "ICMS_BASE_CALCULO", 110);
    label(icms, "lblImpAliquota", "Alíquota");
    edtImpAliquota = dbEdit(icms, "edtImpAliquota", row, "ICMS_ALIQUOTA", 70);
    label(icms, "lblImpValorImposto", "Valor ICMS");
    edtImpValorImposto = dbEdit(icms, "edtImpValorImposto", row, "ICMS_VALOR", 110);
    label(icms, "lblImpAliquotaReducao", "Alíquota Redução");
    edtImpAliquotaReducao = dbEdit(icms, "edtImpAliquotaReducao", row, "ICMS_ALIQUOTA_REDUCAO", 70);
    icms->addSpace();
    icms->newRow();
    label(icms, "lblImpCfop", "CFOP");
    frame::LookupEntity cfop = lookups::cfop(true);
    cfop.notFound = QStringLiteral("CFOP não Cadastrado ou Não Encontrado!");
    cfopField = codigo(icms, "edtImpCfop", "btnPesquisaCfop", "txtNomeCfop", cfop, row, "CFOP", "NOME_CFOP");
    edtImpCfop = static_cast<ui::DBEdit*>(cfopField->edit());
    edtImpCfop->setWidth(60);
    btnPesquisaCfop = cfopField->button();
    // the operation-nature names run to some 80 characters
    cfopField->label()->setWidth(590);
    // A lambda, so TIPO_CTE is read when the look-up asks for its parameters, not once when the
    // tab is built.
    cfopField->parameters = [this] { return QVariantMap{{QStringLiteral("tipo_cte"), campo("TIPO_CTE").value()}}; };
    // This is how a CFOP reaches AtualizaCampo: edtImpCfopExit does not call it itself, and the
    // column is absent from the table of saving fields at the end of this method.
    cfopField->found = [this] { AtualizaCampo(QStringLiteral("CFOP")); };
    icms->addSpace();
    icms->setHeight(110);
    tbsImpostos->addSpace();

    tbsImpostos->newRow();
    auto* pis = new ui::GroupBox(tbsImpostos, QStringLiteral("grbPisCofins"), QStringLiteral("PIS/COFINS"));
    label(pis, "lblSituacaoPisCofins", "Situação Tributária");
    frame::LookupEntity situacaoPis = taxes_sql::pisCofinsSituation();
    situacaoPis.notFound = QStringLiteral("Situação Tributária PIS/COFINS não Cadastrado ou Não Encontrado!");
    // The search list is replaced by the review's own query; the rest of the entity stays the one
    // the CTe uses.
    situacaoPis.searchSql = revisao_sql::situacoesPisCofins();
    situacaoPisField = codigo(pis, "edtCodigoSituacaoPisCofins", "btnPesquisaSituacaoPIS", "txtDescSituacaoPisCofins",
                              situacaoPis, row, "SITUACAO_TRIBUTARIA_PIS_COFINS", "DESCSITUACAOPISCOFINS");
    edtCodigoSituacaoPisCofins = static_cast<ui::DBEdit*>(situacaoPisField->edit());
    edtCodigoSituacaoPisCofins->setWidth(50);
    btnPesquisaSituacaoPIS = situacaoPisField->button();
    situacaoPisField->label()->setWidth(400);
    pis->addSpace();
    pis->newRow();
    label(pis, "lblBasePisCofins", "Base Cálculo");
    edtBasePisCofins = dbEdit(pis, "edtBasePisCofins", row, "BASE_CALCULO_PIS", 110);
    label(pis, "lblAliquotaPis", "Alíquota PIS");
    edtAliquotaPis = dbEdit(pis, "edtAliquotaPis", row, "ALIQUOTA_PIS", 70);
    label(pis, "lblAliquotaCofins", "Alíquota COFINS");
    edtAliquotaCofins = dbEdit(pis, "edtAliquotaCofins", row, "ALIQUOTA_COFINS", 70);
    pis->addSpace();
    pis->newRow();
    label(pis, "lblValorPis", "Valor PIS");
    edtValorPis = shownEdit(pis, "edtValorPis", row, "VALOR_PIS", 110);
    label(pis, "lblValorCofins", "Valor COFINS");
    edtValorCofins = shownEdit(pis, "edtValorCofins", row, "VALOR_COFINS", 110);
    pis->addSpace();
    pis->setHeight(110);
    tbsImpostos->addSpace();

    // handlers by their names
    edtImpSituacaoTributaria->onExit = [this] { edtImpSituacaoTributariaExit(); };
    edtImpSituacaoTributaria->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, btnPesquisaSituacaoTributaria);
    };
    btnPesquisaSituacaoTributaria->onClick = [this] { btnPesquisaSituacaoTributariaClick(); };
    edtImpCfop->onExit = [this] { edtImpCfopExit(); };
    edtImpCfop->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, btnPesquisaCfop); };
    btnPesquisaCfop->onClick = [this] { btnPesquisaCfopClick(); };
    edtCodigoSituacaoPisCofins->onExit = [this] { edtCodigoSituacaoPisCofinsExit(); };
    edtCodigoSituacaoPisCofins->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, btnPesquisaSituacaoPIS);
    };
    btnPesquisaSituacaoPIS->onClick = [this] { btnPesquisaSituacaoPISClick(); };
    edtAliquotaPis->onExit = [this] { edtAliquotaPisExit(); };
    edtAliquotaCofins->onExit = [this] { edtAliquotaCofinsExit(); };
    // Edits whose exit does nothing but pass their column to AtualizaCampo. The two situations,
    // the CFOP and the two PIS/COFINS rates are left out, since they have exit methods of their
    // own and an entry here would replace those.
    const std::pair<ui::DBEdit*, const char*> gravam[] = {
        {edtImpBaseCalculo, "ICMS_BASE_CALCULO"}, {edtImpAliquota, "ICMS_ALIQUOTA"},
        {edtImpValorImposto, "ICMS_VALOR"},       {edtImpAliquotaReducao, "ICMS_ALIQUOTA_REDUCAO"},
        {edtBasePisCofins, "BASE_CALCULO_PIS"},   {edtValorPis, "VALOR_PIS"},
        {edtValorCofins, "VALOR_COFINS"}};
    // coluna is a structured binding, which a lambda could not capture by plain name before C++20,
    // hence the init-capture. It copies a pointer to a string literal, so it stays valid after the
    // local table is gone.
    for (const auto& [edit, coluna] : gravam)
        edit->onExit = [this, coluna = coluna] { AtualizaCampo(QLatin1String(coluna)); };
}

// ---- searches

void TF_CteImportarArquivoXMLDetalhe::btnPesquisaCfopClick() { cfopField->search(); }

void TF_CteImportarArquivoXMLDetalhe::btnPesquisaSituacaoTributariaClick() { situacaoTributariaField->search(); }

void TF_CteImportarArquivoXMLDetalhe::btnPesquisaSituacaoPISClick() { situacaoPisField->search(); }

// ---- CFOP

void TF_CteImportarArquivoXMLDetalhe::edtImpCfopExit()
{
    // Null, blank and zero all count as no CFOP: the description is emptied and no look-up runs,
    // so leaving an empty field raises no "not found" message.
    const db::Field& f = campo("CFOP");
    if (f.isNull() || f.asString().trimmed().isEmpty() || f.asFloat() == 0) {
        cfopField->clearDescription();
        return;
    }
    // A CFOP that is found goes on through the found callback set in montaAbaImpostos.
    cfopField->lookUp();
}

// ---- ICMS

void TF_CteImportarArquivoXMLDetalhe::SetICMS(int vAtualizar)
{
    // Fills the defaults when the row has no ICMS situation, or whenever vAtualizar is 1, which
    // replaces a situation already there. In both cases the dataset must be in edit mode;
    // otherwise nothing is read or written.
    if (!(campo("ICMS_CST").asString().trimmed().isEmpty() || vAtualizar == 1)
        || !frame::isEditing(Q_PrincipalTMP_CTE))
        return;
    // Copies of the six values that BuscaDadosICMS takes by reference. The row itself changes in
    // the block after the call, once all of them are settled.
    double cfop = campo("CFOP").asFloat();
    QString cst = campo("ICMS_CST").asString();
    Decimal aliquota = campo("ICMS_ALIQUOTA").asDecimal();
    Decimal reducao = campo("ICMS_ALIQUOTA_REDUCAO").asDecimal();
    QString nomeCfop = campo("NOME_CFOP").asString();
    QString descricao = campo("DESCRICAO_SITUACAO_TRIBUTARIA").asString();
    BuscaDadosICMS(double(campo("ICMS_SIMPLES_NACIONAL").asInteger()), campo("EMITENTE_ID_ENTIDADE").value(),
                   campo("ID_CATEGORIA_CTE").value(), campo("CIDADE_INICIO_PRESTACAO_UF").asString(),
                   campo("CIDADE_FINAL_PRESTACAO_UF").asString(), cfop, cst, aliquota, reducao, nomeCfop, descricao);
    campo("ICMS_CST").setValue(nuloSeVazio(cst));
    // Zero stands for "no CFOP" in the double and goes back as null: 5353.0 is written as the
    // integer 5353, 0.0 as null. edtImpCfopExit treats both null and zero as empty.
    campo("CFOP").setValue(cfop != 0 ? QVariant(qint64(cfop)) : QVariant());
    campo("ICMS_ALIQUOTA").setAsDecimal(aliquota);
    campo("ICMS_ALIQUOTA_REDUCAO").setAsDecimal(reducao);
    campo("NOME_CFOP").setValue(nuloSeVazio(nomeCfop));
    campo("DESCRICAO_SITUACAO_TRIBUTARIA").setValue(nuloSeVazio(descricao));
}

// The last six parameters are both input and output. They are packed into one structure, handed to
// the CTe's parameter rule and unpacked again, so a value the rule does not touch returns as it
// came, apart from the CFOP losing any fraction.
void TF_CteImportarArquivoXMLDetalhe::BuscaDadosICMS(double vSimplesNacional, const QVariant& vIdEntidade,
                                                    const QVariant& vIdCategoria, const QString& vUFInicial,
                                                    const QString& vUFFinal, double& vCfop, QString& vCSTICMS,
                                                    Decimal& vAliquota, Decimal& vReducao, QString& vDescNatureza,
                                                    QString& vDescSituacao)
{
    // Filled by position: CFOP, its name, situation, its description, rate, reduction. The three
    // texts share one type, as do the two decimals, so a swap would compile; the order differs
    // from that of the parameters above.
    taxes::IcmsParameterValues v{int(vCfop), vDescNatureza, vCSTICMS, vDescSituacao, vAliquota, vReducao};
    taxes_sql::applyIcmsParameters(v, vUFInicial, vUFFinal, vSimplesNacional == 1, vIdEntidade, vIdCategoria);
    vCfop = v.cfop;
    vDescNatureza = v.nomeCfop;
    vCSTICMS = v.situacao;
    vDescSituacao = v.descricaoSituacao;
    vAliquota = v.aliquota;
    vReducao = v.reducao;
}

// Gathers the situation's types and the row's amounts, lets the CTe's rule decide, then applies
// the answer in two parts: which edits are open, and which values change. The method shares its
// name with the rule, so the call needs the taxes:: prefix.
void TF_CteImportarArquivoXMLDetalhe::configuraCamposICMS(const QString& CST)
{
    taxes::IcmsInput in;
    db::Query tipos;
    tipos.setSql(taxes_sql::icmsSituationTypes());
    tipos.paramByName(QStringLiteral("codigo")).setValue(CST.trimmed());
    tipos.open();
    // A code without a row leaves both types at the defaults of IcmsInput, and the rule still runs
    // with them.
    if (!tipos.isEmpty()) {
        in.tipoTributacao = int(tipos.field(0).asInteger());
        in.tipoReducao = int(tipos.field(1).asInteger());
    }
    in.simples = campo("ICMS_SIMPLES_NACIONAL").asInteger() == 1;
    // The edit state is handed to the rule with the amounts; this method does not test it before
    // writing what comes back.
    in.editing = frame::isEditing(Q_PrincipalTMP_CTE);
    in.base = campo("ICMS_BASE_CALCULO").asDecimal();
    in.aliquota = campo("ICMS_ALIQUOTA").asDecimal();
    in.reducao = campo("ICMS_ALIQUOTA_REDUCAO").asDecimal();
    // The base keeps its lock of the opening; the CTe's rule gives the rest.
    const taxes::IcmsOutcome out = taxes::configuraCamposICMS(in);
    abre(edtImpAliquota, out.aliquotaEditable);
    abre(edtImpAliquotaReducao, out.reducaoEditable);
    abre(edtImpSituacaoTributaria, out.situacaoEditable, "clWhite");
    // An absent value means "leave the field alone", which is different from a value of zero: zero
    // is written, absence is not.
    const auto grava = [this](const char* coluna, const std::optional<Decimal>& v) {
        if (v)
            campo(coluna).setAsDecimal(*v);
    };
    grava("ICMS_BASE_CALCULO", out.base);
    grava("ICMS_ALIQUOTA", out.aliquota);
    grava("ICMS_ALIQUOTA_REDUCAO", out.reducao);
    grava("ICMS_VALOR", out.valor);
}

// Copies the stored amounts of this CTe over those in the row, so anything typed in these columns
// is replaced. The ICMS rate and reduction are not among them and keep what the row holds. When
// the query finds no record the row stays unchanged.
void TF_CteImportarArquivoXMLDetalhe::RecarregaValoresImpostos()
{
    db::Query q;
    q.setSql(revisao_sql::valoresImpostos());
    q.paramByName(QStringLiteral("ID_TEMP_CTE")).setValue(campo("ID_TEMP_CTE").value());
    q.open();
    if (q.isEmpty())
        return;
    std::vector<const char*> colunas{"ICMS_BASE_CALCULO", "ICMS_VALOR", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS",
                                     "VALOR_PIS", "VALOR_COFINS"};
    // For TIPO_CTE 1 the two service totals are left out and keep the row's values: 14 columns are
    // copied then, 16 for the other types. The query has to return each name listed.
    if (campo("TIPO_CTE").asInteger() != 1)
        colunas.insert(colunas.end(), {"VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_PRESTACAO_SERV_RECEBER"});
    colunas.insert(colunas.end(),
                   {"DIFA_BASE_CALC_UF_DESTINO", "DIFA_VALOR_ICMS_UF_DESTINO", "DIFA_VALOR_ICMS_UF_INICIO",
                    "DIFA_VALOR_COMBATE_POBREZA", "DIFA_PERCENTUAL_COMBATE_POBRE", "DIFA_PERCENTUAL_PARTILHA",
                    "DIFA_ALIQUOTA_REDUCAO_UF_DEST", "DIFA_ALIQUOTA_INTERESTADUAL"});
    for (const char* c : colunas)
        campo(c).setAsDecimal(q.fieldByName(QLatin1String(c)).asDecimal());
}

// With a situation typed in an open edit, the steps are look-up, ICMS rule, reload of stored
// amounts, then AtualizaCampo. An empty situation or a locked edit goes to the lower part, which
// clears values and looks nothing up.
void TF_CteImportarArquivoXMLDetalhe::edtImpSituacaoTributariaExit()
{
    db::Field& cst = campo("ICMS_CST");
    if (!cst.isNull() && !cst.asString().isEmpty() && !edtImpSituacaoTributaria->readOnly()) {
        // an unknown situation leaves the row as it was
        db::Field& descricao = campo("DESCRICAO_SITUACAO_TRIBUTARIA");
        // Taken before the look-up so that the old description can be put back when it aborts. The
        // Abort is thrown again, so the ICMS rule, the reload and AtualizaCampo are all skipped
        // for an unknown code.
        const QVariant antes = descricao.value();
        try {
            situacaoTributariaField->lookUp();
        } catch (const ui::Abort&) {
            descricao.setValue(antes);
            throw;
        }
        // The rule runs before the reload. When the code has changed, the stored base and value
        // therefore overwrite the ones the rule has just written, while its rate and reduction
        // remain. The change test also has to come before AtualizaCampo is called for the same
        // column.
        configuraCamposICMS(cst.asString());
        if (frame::isEditing(Q_PrincipalTMP_CTE) && alteradoDesdeGravacao("ICMS_CST"))
            RecarregaValoresImpostos();
        AtualizaCampo(QStringLiteral("ICMS_CST"));
        return;
    }
    // Without a usable situation, a changed code takes the rate, the reduction and the value with
    // it; the base is kept. An unchanged one in an open edit merely loses its description.
    if (alteradoDesdeGravacao("ICMS_CST")) {
        campo("ICMS_ALIQUOTA").clear();
        campo("ICMS_ALIQUOTA_REDUCAO").clear();
        campo("ICMS_VALOR").clear();
    } else if (!edtImpSituacaoTributaria->readOnly()) {
        campo("DESCRICAO_SITUACAO_TRIBUTARIA").clear();
    }
}

// ---- PIS/COFINS

void TF_CteImportarArquivoXMLDetalhe::calculaPisCofins(const QString& CST)
{
    // Type 0 is what the rule receives when the code is not on file.
    int tipo = 0;
    db::Query q;
    q.setSql(taxes_sql::pisCofinsSituationType());
    q.paramByName(QStringLiteral("codigo")).setValue(CST.trimmed());
    q.open();
    if (!q.isEmpty())
        tipo = int(q.field(0).asInteger());
    // Filled by position in pairs, PIS before COFINS: rates, bases, values. All six are decimals,
    // so a wrong order would compile. SetPisCofins builds the same structure.
    taxes::PisCofinsValues v{campo("ALIQUOTA_PIS").asDecimal(),      campo("ALIQUOTA_COFINS").asDecimal(),
                             campo("BASE_CALCULO_PIS").asDecimal(),  campo("BASE_CALCULO_COFINS").asDecimal(),
                             campo("VALOR_PIS").asDecimal(),         campo("VALOR_COFINS").asDecimal()};
    const taxes::PisCofinsOutcome out = taxes::calculaPisCofins(tipo, v);
    // situacaoEditable is optional: the test asks whether the rule decided anything, and the
    // dereferenced value is the decision itself. Without a decision the edit keeps its present
    // lock.
    if (out.situacaoEditable)
        abre(edtCodigoSituacaoPisCofins, *out.situacaoEditable);
    abre(edtAliquotaPis, out.ratesEditable);
    abre(edtAliquotaCofins, out.ratesEditable);
    // Unlike the ICMS rule, this one returns a full set, and all six fields are written even where
    // nothing changed.
    campo("ALIQUOTA_PIS").setAsDecimal(out.values.aliquotaPis);
    campo("ALIQUOTA_COFINS").setAsDecimal(out.values.aliquotaCofins);
    campo("BASE_CALCULO_PIS").setAsDecimal(out.values.basePis);
    campo("BASE_CALCULO_COFINS").setAsDecimal(out.values.baseCofins);
    campo("VALOR_PIS").setAsDecimal(out.values.valorPis);
    campo("VALOR_COFINS").setAsDecimal(out.values.valorCofins);
}

// Applies the carrier's default where the row has no PIS/COFINS situation. Any text already there,
// even blanks, ends the method, so a situation that was read or typed is not replaced.
void TF_CteImportarArquivoXMLDetalhe::SetPisCofins()
{
    QString situacao = campo("SITUACAO_TRIBUTARIA_PIS_COFINS").asString();
    if (!situacao.isEmpty())
        return;
    taxes::PisCofinsValues v{campo("ALIQUOTA_PIS").asDecimal(),      campo("ALIQUOTA_COFINS").asDecimal(),
                             campo("BASE_CALCULO_PIS").asDecimal(),  campo("BASE_CALCULO_COFINS").asDecimal(),
                             campo("VALOR_PIS").asDecimal(),         campo("VALOR_COFINS").asDecimal()};
    // BuscaDadosPISCOFINS: the carrier's settings when it issues CTe.
    db::Query q;
    q.setSql(taxes_sql::carrierPisCofins());
    q.paramByName(QStringLiteral("id_entidade")).setValue(campo("EMITENTE_ID_ENTIDADE").value());
    q.open();
    // Stays empty when the emitter has no row in the query. The rule is called all the same and
    // has to cope with an absent carrier.
    std::optional<taxes::CarrierPisCofins> transportadora;
    if (!q.isEmpty())
        transportadora = taxes::CarrierPisCofins{q.field(0).asString(), q.field(1).asDecimal(), q.field(2).asDecimal()};
    // situacao and v go in with the row's values and are written back to the row afterwards, so
    // what the rule leaves alone is rewritten unchanged. The service total is passed along as the
    // amount to work from.
    taxes::buscaPisCofinsTransportadora(situacao, v, campo("VALOR_PRESTACAO_SERVICO_TOTAL").asDecimal(),
                                        transportadora);
    campo("SITUACAO_TRIBUTARIA_PIS_COFINS").setValue(nuloSeVazio(situacao));
    campo("ALIQUOTA_PIS").setAsDecimal(v.aliquotaPis);
    campo("ALIQUOTA_COFINS").setAsDecimal(v.aliquotaCofins);
    campo("BASE_CALCULO_PIS").setAsDecimal(v.basePis);
    campo("BASE_CALCULO_COFINS").setAsDecimal(v.baseCofins);
    campo("VALOR_PIS").setAsDecimal(v.valorPis);
    campo("VALOR_COFINS").setAsDecimal(v.valorCofins);
}

// Empty and zero codes stop early with a cleared description. Any other code is looked up, and the
// PIS base is then restored before the rule computes from it.
void TF_CteImportarArquivoXMLDetalhe::edtCodigoSituacaoPisCofinsExit()
{
    const QString codigo = campo("SITUACAO_TRIBUTARIA_PIS_COFINS").asString().trimmed();
    db::Field& descricao = campo("DESCSITUACAOPISCOFINS");
    if (codigo.isEmpty()) {
        // The field is cleared when it holds something, so leaving an empty code does not touch
        // the row needlessly.
        if (!descricao.asString().isEmpty())
            descricao.clear();
        return;
    }
    // toInt gives 0 for "00" and also for a text that is not a number, such as "AB"; neither is
    // looked up.
    if (campo("SITUACAO_TRIBUTARIA_PIS_COFINS").asString().trimmed().toInt() == 0) {
        descricao.clear();
        return;
    }
    // Read before the look-up, which works on this same description field. It tells whether a
    // known situation was on display until now.
    const bool mostrava = !descricao.asString().isEmpty();
    try {
        situacaoPisField->lookUp();
    } catch (const ui::Abort&) {
        if (mostrava) {
            // A failed code that follows a known situation sets the PIS base to zero and passes it
            // to AtualizaCampo. If no description was shown, the base is left alone. The Abort
            // goes on in both cases.
            campo("BASE_CALCULO_PIS").setAsDecimal(Decimal());
            AtualizaCampo(QStringLiteral("BASE_CALCULO_PIS"));
        }
        throw;
    }
    // Puts back the base kept in V_Base_Calculo_PIS, which an earlier failed look-up may have set
    // to zero. It has to come before calculaPisCofins, which reads the base from the row.
    campo("BASE_CALCULO_PIS").setAsDecimal(V_Base_Calculo_PIS);
    AtualizaCampo(QStringLiteral("SITUACAO_TRIBUTARIA_PIS_COFINS"));
    calculaPisCofins(campo("SITUACAO_TRIBUTARIA_PIS_COFINS").asString());
    SetPisCofins();
}

// Shared by both rates. A null rate makes the value zero. A changed rate with a base above zero
// recomputes it; an unchanged rate, or a base of zero or less, leaves the value as it is, so one
// typed by hand survives a mere pass through the field.
void TF_CteImportarArquivoXMLDetalhe::saiAliquota(const char* aliquota, const char* valor)
{
    const db::Field& taxa = campo(aliquota);
    if (taxa.isNull()) {
        campo(valor).setAsDecimal(Decimal());
    } else if (alteradoDesdeGravacao(aliquota) && campo("BASE_CALCULO_PIS").asDecimal().sign() > 0) {
        // The base is BASE_CALCULO_PIS for COFINS as well: with a base of 1000, a PIS rate of 0.65
        // and a COFINS rate of 3 are both applied to that same 1000.
        campo(valor).setAsDecimal(taxes::percentOf(campo("BASE_CALCULO_PIS").asDecimal(), taxa.asDecimal()));
    }
    AtualizaCampo(QLatin1String(aliquota));
}

void TF_CteImportarArquivoXMLDetalhe::edtAliquotaPisExit() { saiAliquota("ALIQUOTA_PIS", "VALOR_PIS"); }

void TF_CteImportarArquivoXMLDetalhe::edtAliquotaCofinsExit() { saiAliquota("ALIQUOTA_COFINS", "VALOR_COFINS"); }

} // namespace cte
