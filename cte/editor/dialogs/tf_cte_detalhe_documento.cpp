/*
 * Edits one paper invoice of the CTe on the current row of the editor's Q_CteDocumentosNotaFiscal.
 * The inputs are bound to that row, so the form holds no copy of the data. The constructor builds
 * and binds the controls, and FormShow then applies what depends on the row and on the company.
 * The pickup address follows RETIRADA_DIFERENTE: the box opens or locks its inputs, and a CEP goes
 * through F_CEP to takeAddress, which writes the address into the row. Both ways into takeAddress
 * make sure first that the row is in edit or insert.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_documento.h"
#include "cte/editor/dialogs/tf_cep.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

using namespace editor_detail;

// Starts null and is not assigned by the constructor, so code that goes through it depends on the
// assignment made elsewhere.
TF_CteDetalheDocumento* F_CteDetalheDocumento = nullptr;

namespace {

// True only while fields of the dataset may be written. A null dataset counts as not editing, so
// callers need no check of their own.
bool editing(const db::Dataset* ds)
{
    return ds && (ds->state() == db::DatasetState::Edit || ds->state() == db::DatasetState::Insert);
}

} // namespace

// Controls are created row by row, in the order in which they are read on screen. The member
// pointers have no value before their line here, so a handler or label must not use one earlier.
TF_CteDetalheDocumento::TF_CteDetalheDocumento(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheDocumento"))
    , F_CteDetalhe(editor)
{
    setCaption(QStringLiteral("Detalhes CT-e Documentos"));
    // One data source serves all the inputs; moving the editor's list to another row changes what
    // the form shows.
    db::DataSource* row = editor.DS_CteDocumentosNotaFiscal;
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    // The label and edit parameters are references to the member pointers, so a call both creates
    // the two controls and fills the members.
    const auto pair = [&](ui::Label*& l, const char* labelName, const char* caption, ui::DBEdit*& e,
                          const char* editName, const char* fieldName, int width) {
        l = label(pnlDados, labelName, caption);
        e = dbEdit(pnlDados, editName, row, fieldName, width);
        l->setFocusControl(e);
    };
    pair(lblSerie, "lblSerie", "Série", edtSerie, "edtSerie", "SERIE", 50);
    pair(lblNumero, "lblNumero", "Número", edtNumero, "edtNumero", "NUMERO", 110);
    lblDataEmissao = label(pnlDados, "lblDataEmissao", "Data Emissão");
    edtDataEmissao = dbDate(pnlDados, "edtDataEmissao", row, "DATA_EMISSAO");
    lblDataEmissao->setFocusControl(edtDataEmissao);
    pnlDados->addSpace();

    pnlDados->newRow();
    lblCFOP = label(pnlDados, "lblCFOP", "CFOP");
    // The lookup field builds edit, button and text itself; the members below only point at its
    // parts. The row keeps the code in CODIGO_NATUREZA_OPERACAO and shows the name from NOME_CFOP.
    cfopField_ = new frame::LookupField(
        pnlDados, {QStringLiteral("edtCFOP"), QStringLiteral("btnCFOP"), QStringLiteral("txtNomeCFOP")}, lookups::cfop(false),
        {row, QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("NOME_CFOP")});
    // An unchecked cast, as is the one for the text below: both hold only while a LookupField
    // bound to a data source builds ui::DBEdit and ui::DBText.
    edtCFOP = static_cast<ui::DBEdit*>(cfopField_->edit());
    edtCFOP->setWidth(70);
    btnCFOP = cfopField_->button();
    txtNomeCFOP = static_cast<ui::DBText*>(cfopField_->label());
    txtNomeCFOP->setWidth(380);
    lblCFOP->setFocusControl(edtCFOP);
    pnlDados->addSpace();

    pnlDados->newRow();
    pair(lblBaseCalculoICMS, "lblBaseCalculoICMS", "Base de Cálculo ICMS", edtBaseCalculoICMS, "edtBaseCalculoICMS",
         "BASE_CALCULO_ICMS", 110);
    pair(lblValorICMS, "lblValorICMS", "Valor ICMS", edtValorICMS, "edtValorICMS", "VALOR_ICMS", 110);
    pnlDados->addSpace();
    pnlDados->newRow();
    pair(lblBaseCalculoICMSST, "lblBaseCalculoICMSST", "Base de Cálculo ICMS ST", edtBaseCalculoICMSST,
         "edtBaseCalculoICMSST", "BASE_CALCULO_ICMS_ST", 110);
    pair(lblValorICMSST, "lblValorICMSST", "Valor ICMS ST", edtValorICMSST, "edtValorICMSST", "VALOR_ICMS_ST", 110);
    pnlDados->addSpace();
    pnlDados->newRow();
    pair(lblTotalProdutos, "lblTotalProdutos", "Total Produtos", edtTotalProdutos, "edtTotalProdutos",
         "VALOR_TOTAL_PRODUTOS", 110);
    pair(lblTotalNota, "lblTotalNota", "Total Nota", edtTotalNota, "edtTotalNota", "VALOR_TOTAL", 110);
    pnlDados->addSpace();
    pnlDados->newRow();
    pair(lblInscricaoEstadual, "lblInscricaoEstadual", "Inscrição Estadual", edtInscricaoEstadual,
         "edtInscricaoEstadual", "INSCRICAO_ESTADUAL", 150);
    edtInscricaoEstadual->setCharCase(ui::CharCase::Upper);
    pair(lblCNPJ, "lblCNPJ", "CNPJ", edtCNPJ, "edtCNPJ", "CNPJ", 150);
    pnlDados->addSpace();

    pnlDados->newRow();
    chkRetiradaDiferente = new ui::DBCheckBox(pnlDados, QStringLiteral("chkRetiradaDiferente"),
                                              QStringLiteral("Local Retirada Diferente Endereço Remetente"));
    chkRetiradaDiferente->setDataSource(row);
    chkRetiradaDiferente->setDataField(QStringLiteral("RETIRADA_DIFERENTE"));
    chkRetiradaDiferente->valueChecked = QStringLiteral("1");
    chkRetiradaDiferente->valueUnchecked = QStringLiteral("0");
    chkRetiradaDiferente->onClick = [this] { chkRetiradaDiferenteClick(); };
    // Leaving the box runs the same handler as a click. A second run gives the same result, since
    // it sets states from the box and clears fields that are already clear.
    chkRetiradaDiferente->onExit = [this] { chkRetiradaDiferenteClick(); };
    pnlDados->addSpace();

    gbRetirada = new ui::GroupBox(pnlDados, QStringLiteral("gbRetirada"), QStringLiteral("Local Retirada"));
    gbRetirada->setAlign(ui::Align::Top);
    // Differs from pair in that the controls go into the group box and the text is forced to upper
    // case.
    const auto pickup = [&](ui::Label*& l, const char* labelName, const char* caption, ui::DBEdit*& e,
                            const char* editName, const char* fieldName, int width) {
        l = label(gbRetirada, labelName, caption);
        e = dbEdit(gbRetirada, editName, row, fieldName, width);
        e->setCharCase(ui::CharCase::Upper);
        l->setFocusControl(e);
    };
    pickup(lblRetiradaCNPJ, "lblRetiradaCNPJ", "CNPJ", edtRetiradaCNPJ, "edtRetiradaCNPJ", "RETIRADA_CNPJ", 150);
    pickup(lblRetiradaRazaoSocial, "lblRetiradaRazaoSocial", "Razão Social", edtRetiradaRazaoSocial,
           "edtRetiradaRazaoSocial", "RETIRADA_RAZAO_SOCIAL", 300);
    gbRetirada->addSpace();
    gbRetirada->newRow();
    pickup(lblRetiradaCEP, "lblRetiradaCEP", "CEP", edtRetiradaCEP, "edtRetiradaCEP", "RETIRADA_CEP", 90);
    btnRetiradaCEP = new ui::SpeedButton(gbRetirada, QStringLiteral("btnRetiradaCEP"), QStringLiteral("..."));
    btnRetiradaCEP->onClick = [this] { btnRetiradaCEPClick(); };
    edtRetiradaCEP->onExit = [this] { edtRetiradaCEPExit(); };
    pickup(lblRetiradaEndereco, "lblRetiradaEndereco", "Endereço", edtRetiradaEndereco, "edtRetiradaEndereco",
           "RETIRADA_ENDERECO", 260);
    pickup(lblRetiradaNumero, "lblRetiradaNumero", "Número", edtRetiradaNumero, "edtRetiradaNumero", "RETIRADA_NUMERO",
           70);
    gbRetirada->addSpace();
    gbRetirada->newRow();
    pickup(lblRetiradaBairro, "lblRetiradaBairro", "Bairro", edtRetiradaBairro, "edtRetiradaBairro", "RETIRADA_BAIRRO",
           180);
    pickup(lblRetiradaCidade, "lblRetiradaCidade", "Cidade", edtRetiradaCidade, "edtRetiradaCidade", "RETIRADA_CIDADE",
           180);
    lblRetiradaUF = label(gbRetirada, "lblRetiradaUF", "UF");
    cbxRetiradaUF = new ui::DBComboBox(gbRetirada, QStringLiteral("cbxRetiradaUF"));
    cbxRetiradaUF->setStyle(ui::ComboStyle::DropDownList);
    // The codes are ordered by the name of the state, not by the code, which is why AP stands
    // before AM and SP before SE. The style allows a choice from the list only.
    cbxRetiradaUF->setItems({QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
                             QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                             QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
                             QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
                             QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
                             QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
                             QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")});
    cbxRetiradaUF->setDataSource(row);
    cbxRetiradaUF->setDataField(QStringLiteral("RETIRADA_UF"));
    cbxRetiradaUF->setWidth(60);
    lblRetiradaUF->setFocusControl(cbxRetiradaUF);
    gbRetirada->addSpace();
    // City and state are written by takeAddress from the CEP, so typing is blocked to keep them in
    // step with it. chkRetiradaDiferenteClick leaves these two out of its loop, which makes this
    // the one place that locks them.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtRetiradaCidade, cbxRetiradaUF}) {
        c->setReadOnly(true);
        c->setColor(colour("clMenu"));
    }

    setActiveControl(edtSerie);
    setSize(640, 440);
}

void TF_CteDetalheDocumento::FormShow()
{
    TF_DetailGrid5::FormShow();
    if (edtSerie->canFocus())
        edtSerie->setFocus();
    // Showing a row clicks nothing, so the handler is called by hand to bring locks and colours in
    // line with the box. For an unticked row already in edit or insert it also clears the pickup
    // columns.
    chkRetiradaDiferenteClick();

    // Read again at each show, because the answer depends on the company now chosen in the
    // editor's lcbEmpresa.
    db::Query parametros;
    parametros.setSql(db::sqlLines(uR"sql(
        SELECT p.codigo_empresa, p.valida_dados_doc_fiscal, p.obrigatorio_dados_doc_fiscal
          FROM talmo_ven.parametros p
         WHERE p.codigo_empresa = :codigo_empresa
        )sql"));
    parametros.paramByName(QStringLiteral("codigo_empresa")).setValue(F_CteDetalhe.lcbEmpresa->keyValue());
    parametros.open();
    // The empty test comes first, so a company without a row in parametros gives false and no
    // field of an empty result is read.
    const auto is1 = [&parametros](const char* name) {
        return !parametros.isEmpty() && parametros.fieldByName(QLatin1String(name)).asInteger() == 1;
    };
    // Both flags must be 1. With valida 1 and obrigatorio 0 the four controls stay hidden,
    // although their columns remain bound.
    const bool visivel = is1("valida_dados_doc_fiscal") && is1("obrigatorio_dados_doc_fiscal");
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{lblCNPJ, edtCNPJ, lblInscricaoEstadual, edtInscricaoEstadual})
        c->setVisible(visivel);
}

void TF_CteDetalheDocumento::chkRetiradaDiferenteClick()
{
    db::Dataset* nota = F_CteDetalhe.Q_CteDocumentosNotaFiscal;
    const bool diferente = chkRetiradaDiferente->checked();
    // Outside edit and insert no field is written, so looking at a row in browse state changes
    // only the locks, not the data.
    if (!diferente && editing(nota))
        for (const char* f : {"RETIRADA_CNPJ", "RETIRADA_RAZAO_SOCIAL", "RETIRADA_ENDERECO", "RETIRADA_NUMERO",
                              "RETIRADA_BAIRRO", "RETIRADA_CIDADE", "RETIRADA_UF", "RETIRADA_CEP"})
            nota->fieldByName(QLatin1String(f)).clear();
    // These six inputs follow the box. City and state are missing on purpose: they stay locked
    // even when it is ticked.
    for (ui::DBEdit* e : {edtRetiradaCNPJ, edtRetiradaRazaoSocial, edtRetiradaEndereco, edtRetiradaNumero,
                          edtRetiradaBairro, edtRetiradaCEP}) {
        e->setReadOnly(!diferente);
        e->setColor(colour(diferente ? "clWindow" : "clMenu"));
    }
    btnRetiradaCEP->setEnabled(diferente);
}

// Turns an answer of F_CEP into row values or a message. The result tells the caller whether an
// address was taken; edtRetiradaCEPExit needs it, btnRetiradaCEPClick ignores it.
bool TF_CteDetalheDocumento::takeAddress(int answer)
{
    if (answer == 0) {
        // The row must already be in edit or insert here, which both callers see to. Dados is read
        // only for answer 0.
        db::Dataset& nota = *F_CteDetalhe.Q_CteDocumentosNotaFiscal;
        const TDadosCEP& d = F_CEP->Dados;
        nota.fieldByName(QStringLiteral("RETIRADA_CEP")).setAsString(d.CEP);
        nota.fieldByName(QStringLiteral("RETIRADA_ENDERECO")).setAsString(d.Endereco);
        nota.fieldByName(QStringLiteral("RETIRADA_BAIRRO")).setAsString(d.Bairro);
        nota.fieldByName(QStringLiteral("RETIRADA_CIDADE")).setAsString(d.Municipio);
        nota.fieldByName(QStringLiteral("RETIRADA_UF")).setAsString(d.UF);
        // The municipality code has no input on this form, so it is written together with the city
        // name to keep the pair matching.
        nota.fieldByName(QStringLiteral("RETIRADA_CIDADE_COD_IBGE")).setAsString(d.CodigoMunicipio);
        // The looked-up address brings no house number, so the focus moves to where the user has
        // to go on typing.
        if (edtRetiradaNumero->canFocus())
            edtRetiradaNumero->setFocus();
        return true;
    }
    ui::messageDlg(answer == -1 ? QStringLiteral("CEP não encontrado!") : QStringLiteral("Falha na Comunicação!"),
                   ui::mtError, ui::mbOK);
    if (edtRetiradaCEP->canFocus())
        edtRetiradaCEP->setFocus();
    return false;
}

void TF_CteDetalheDocumento::btnRetiradaCEPClick()
{
    // The handler can also be called directly, without a click, so the lock set by
    // chkRetiradaDiferenteClick is tested again.
    if (!btnRetiradaCEP->enabled())
        return;
    db::Dataset& nota = *F_CteDetalhe.Q_CteDocumentosNotaFiscal;
    // Edit comes before the search because takeAddress writes fields at once. A search that finds
    // nothing leaves the row in edit.
    if (!editing(&nota))
        nota.edit();
    takeAddress(F_CEP->Pesquisa());
}

void TF_CteDetalheDocumento::edtRetiradaCEPExit()
{
    db::Dataset& nota = *F_CteDetalhe.Q_CteDocumentosNotaFiscal;
    // Unlike the button, leaving the input never starts an edit: passing through the field of a
    // row in browse state does no lookup.
    if (!editing(&nota))
        return;
    const QString cep = nota.fieldByName(QStringLiteral("RETIRADA_CEP")).asString().trimmed();
    // A lone hyphen is what an empty CEP with its separator leaves, so it counts as empty;
    // "01001-000" goes on to the lookup.
    if (cep.isEmpty() || cep == QLatin1String("-"))
        return;
    // By now takeAddress has shown its message and put the focus back on the CEP; the abort stops
    // whatever was to follow the exit.
    if (!takeAddress(F_CEP->Consulta(cep)))
        ui::abort();
}

} // namespace cte
