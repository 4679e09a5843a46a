// The item editor's insurance, document and place groups: panels and their new-value controls, the
// current and new rows, and their item rows.
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_fichas.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_veiculo_sql.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

namespace {

using cce_item::Tipo;

using cce_item::informa;
using cce_item::numero;
using cce_item::texto;

// The numeric controls hold a double and the records a decimal, so a typed amount passes through
// here before it is stored in a record and compared with the current one.
db::Decimal decimal(const ui::CalcEdit* e)
{
    db::Decimal d;
    db::Decimal::fromDouble(e->value(), d);
    return d;
}

// Editable with the window colour, or read-only with the button face.
void editavel(ui::Control* c, bool sim)
{
    // The read-only state and the colour change together so that the user can see which controls
    // take input. Buttons are not passed here; the callers switch them with setEnabled.
    c->setReadOnly(!sim);
    c->setColor(ui::colorFromName(sim ? QStringLiteral("clWindow") : QStringLiteral("clBtnFace")));
}

// Row step of the new-value panels: the controls are 20 high, so 21 leaves a gap of 1. Row 2
// starts at 3 + 21 * 2 = 45 and ends at 65, and row 3 starts at 66.
constexpr int kPasso = 21;

// An input row of a new-value panel: its caption and the control at the value column.
template <class E>
E* linhaEdicao(ui::PlacedPanel* f, int linha, const QString& rotulo, const QString& nome, int largura)
{
    // The caption takes the control's name plus "Rotulo", so a control name used once keeps both
    // names unique. It sits 3 lower than the control to line up with the text inside it: in row 2
    // the caption is at 48 and the control at 45.
    auto* r = new ui::Label(f, nome + QStringLiteral("Rotulo"), rotulo);
    auto* e = new E(f, nome);
    r->setFocusControl(e);
    ui::place(r, 8, 6 + kPasso * linha, cce_item::kEsquerdaValor - 10, 18);
    ui::place(e, cce_item::kEsquerdaValor, 3 + kPasso * linha, largura, 20);
    return e;
}

// The default format suits codes and document numbers, which have no decimals; the money rows of
// the document panel pass their own format.
ui::CalcEdit* linhaNumero(ui::PlacedPanel* f, int linha, const QString& rotulo, const QString& nome,
                          const QString& formato = QStringLiteral("0"))
{
    auto* e = linhaEdicao<ui::CalcEdit>(f, linha, rotulo, nome, 100);
    e->setDisplayFormat(formato);
    return e;
}

// A code edit's search button and name label after it.
ui::SpeedButton* botaoCodigo(ui::PlacedPanel* f, ui::CalcEdit* e, const QString& nome, ui::Label*& descricao,
                             const QString& nomeDescricao)
{
    // The edit must already be placed, since the button and the label take their position from its
    // right edge. For an edit 100 wide at left L, the button runs from L + 103 to L + 126 and the
    // name starts at L + 130. The label is handed back through the reference, so the caller's
    // member is set by this call.
    auto* b = new ui::SpeedButton(f, nome, QStringLiteral("..."));
    const int direita = ui::leftOf(e) + e->width();
    ui::place(b, direita + 3, e->y(), 23, 20);
    descricao = new ui::Label(f, nomeDescricao);
    // A name from the database may hold an "&", which would otherwise be taken as a shortcut mark
    // and not be shown.
    descricao->showAccelChar = false;
    ui::place(descricao, direita + 30, e->y() + 3, 200, 18);
    return b;
}

} // namespace

// Needs the group panels to exist, because each form is built inside one of them. It must run
// before the other methods here, which reach the controls through the pointers set below.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::construirGruposSeguroDocumento()
{
    using cce_item::linhaFicha;
    // insurance
    ui::PlacedPanel* f = cce_item::ficha(pnlSeguroAtual, QStringLiteral("fchSeguroAtual"), 4, 16);
    lblSeguroAtualResponsavel = linhaFicha(f, 0, QStringLiteral("Responsável"), QStringLiteral("lblSeguroAtualResponsavel"), 16);
    lblSeguroAtualSeguradora = linhaFicha(f, 1, QStringLiteral("Seguradora"), QStringLiteral("lblSeguroAtualSeguradora"), 16);
    lblSeguroAtualApolice = linhaFicha(f, 2, QStringLiteral("Número Apólice"), QStringLiteral("lblSeguroAtualApolice"), 16);
    lblSeguroAtualValorCarga = linhaFicha(f, 3, QStringLiteral("Valor Carga"), QStringLiteral("lblSeguroAtualValorCarga"), 16);
    // The query gets its SQL here but is not opened; limpaNovoSeguro opens it when the new
    // insurance becomes editable, so the choice list has no rows before that.
    Q_Responsavel = add(new db::Query(QStringLiteral("Q_Responsavel")));
    Q_Responsavel->setSql(cce_item_sql::responsavel());
    DS_Responsavel = add(new db::DataSource(QStringLiteral("DS_Responsavel"), Q_Responsavel));
    f = cce_item::ficha(pnlSeguroNovo, QStringLiteral("fchNovoSeguro"), 4, kPasso);
    cbNovoSeguroResponsavel = linhaEdicao<ui::DBLookupComboBox>(f, 0, QStringLiteral("Responsável Seguro"),
                                                                QStringLiteral("cbNovoSeguroResponsavel"), 200);
    cbNovoSeguroResponsavel->setListSource(DS_Responsavel);
    // CODIGO is the value that carregaNovoSeguro reads back as a number for the responsible party,
    // and DESCRICAO is what the user sees in the list.
    cbNovoSeguroResponsavel->setKeyField(QStringLiteral("CODIGO"));
    cbNovoSeguroResponsavel->setListField(QStringLiteral("DESCRICAO"));
    edtNovoSeguroSeguradora = linhaNumero(f, 1, QStringLiteral("Seguradora"), QStringLiteral("edtNovoSeguroSeguradora"));
    btnNovoSeguro = botaoCodigo(f, edtNovoSeguroSeguradora, QStringLiteral("btnNovoSeguro"), lblNovoSeguroSeguradora,
                                QStringLiteral("lblNovoSeguroSeguradora"));
    edtNovoSeguroApolice = linhaEdicao<ui::Edit>(f, 2, QStringLiteral("Número Apólice"),
                                                 QStringLiteral("edtNovoSeguroApolice"), 200);
    edtNovoSeguroValorCarga = linhaNumero(f, 3, QStringLiteral("Valor Carga"), QStringLiteral("edtNovoSeguroValorCarga"));
    // The button and F3 in the code edit lead to the same search, and leaving the edit looks up
    // the insurer's name. The name matters beyond display: carregaNovoSeguro treats a code without
    // a name as no insurer.
    btnNovoSeguro->onClick = [this] { btnNovoSeguroClick(); };
    edtNovoSeguroSeguradora->onExit = [this] { edtNovoSeguroSeguradoraExit(); };
    edtNovoSeguroSeguradora->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            btnNovoSeguroClick();
    };

    // NF-e documents
    f = cce_item::ficha(pnlDocumentoNFeAtual, QStringLiteral("fchDocumentoNFeAtual"), 3, 16);
    lblDocumentoNFeAtualChave =
        linhaFicha(f, 0, QStringLiteral("Chave Acesso"), QStringLiteral("lblDocumentoNFeAtualChave"), 16);
    lblDocumentoNFeAtualNumero =
        linhaFicha(f, 1, QStringLiteral("Número NFe"), QStringLiteral("lblDocumentoNFeAtualNumero"), 16);
    lblDocumentoNFeAtualPIN = linhaFicha(f, 2, QStringLiteral("PIN"), QStringLiteral("lblDocumentoNFeAtualPIN"), 16);
    // the 44 digits of a key in the width of the box
    constexpr int kEsquerdaChave = 96;
    lblDocumentoNFeAtualChave->setFontSize(7);
    // Placed a second time because linhaFicha has put the label at the usual value column, where
    // the key would not fit. The left edge of 96 is shared with the new key, PIN and number below,
    // so that they line up.
    ui::place(lblDocumentoNFeAtualChave, kEsquerdaChave, 4, 270, 16);
    f = cce_item::ficha(pnlDocumentoNFeNovo, QStringLiteral("fchNovoDocumentoNFe"), 3, kPasso);
    edtNovoDocumentoNFeChave =
        linhaEdicao<ui::Edit>(f, 0, QStringLiteral("Chave Acesso"), QStringLiteral("edtNovoDocumentoNFeChave"), 265);
    // Moves the edit from the value column to the key's left edge; the top of 3 is the one
    // linhaEdicao gives to row 0.
    ui::place(edtNovoDocumentoNFeChave, kEsquerdaChave, 3, 265, 20);
    edtNovoDocumentoNFePIN = linhaEdicao<ui::Edit>(f, 1, QStringLiteral("PIN"), QStringLiteral("edtNovoDocumentoNFePIN"), 100);
    lblNovoDocumentoNFeNumero = linhaFicha(f, 2, QStringLiteral("Número NFe"), QStringLiteral("lblNovoDocumentoNFeNumero"));
    // the PIN and the key's NFe number under the key
    ui::place(edtNovoDocumentoNFePIN, kEsquerdaChave, edtNovoDocumentoNFePIN->y(), 100, 20);
    ui::place(lblNovoDocumentoNFeNumero, kEsquerdaChave, lblNovoDocumentoNFeNumero->y(), 230,
              lblNovoDocumentoNFeNumero->height());
    edtNovoDocumentoNFeChave->onExit = [this] { edtNovoDocumentoNFeChaveExit(); };

    // other documents
    f = cce_item::ficha(pnlDocumentoAtual, QStringLiteral("fchDocumentoAtual"), 10, 15);
    // The labels don't exist yet, so the table holds the addresses of the member pointers and the
    // loop fills them in. The order of the entries is the order of the rows on the panel, and each
    // name is the end of the label's object name, as in "lblDocumentoAtual" + "Serie".
    const struct {
        ui::Label** rotulo;
        const char* nome;
        const char* caption;
    } atuais[] = {
        {&lblDocumentoAtualSerie, "Serie", "Série"},
        {&lblDocumentoAtualNumero, "Numero", "Número"},
        {&lblDocumentoAtualDataEmissao, "DataEmissao", "Data Emissão"},
        {&lblDocumentoAtualCFOP, "CFOP", "CFOP"},
        {&lblDocumentoAtualBCICMS, "BCICMS", "BC ICMS"},
        {&lblDocumentoAtualValorICMS, "ValorICMS", "Valor ICMS"},
        {&lblDocumentoAtualBCICMSST, "BCICMSST", "BC ICMS ST"},
        {&lblDocumentoAtualValorICMSST, "ValorICMSST", "Valor ICMS ST"},
        {&lblDocumentoAtualTotalProdutos, "TotalProdutos", "Total Produtos"},
        {&lblDocumentoAtualTotalNota, "TotalNota", "Total Nota"},
    };
    int i = 0;
    for (const auto& a : atuais)
        *a.rotulo = linhaFicha(f, i++, QString::fromUtf8(a.caption),
                               QStringLiteral("lblDocumentoAtual") + QLatin1String(a.nome), 15);
    f = cce_item::ficha(pnlDocumentoNovo, QStringLiteral("fchNovoDocumento"), 10, kPasso);
    edtNovoDocumentoSerie = linhaEdicao<ui::Edit>(f, 0, QStringLiteral("Série"), QStringLiteral("edtNovoDocumentoSerie"), 60);
    edtNovoDocumentoNumero = linhaNumero(f, 1, QStringLiteral("Número"), QStringLiteral("edtNovoDocumentoNumero"));
    edtNovoDocumentoDataEmissao = linhaEdicao<ui::DateEdit>(f, 2, QStringLiteral("Data Emissão"),
                                                            QStringLiteral("edtNovoDocumentoDataEmissao"), 100);
    edtNovoDocumentoCFOP = linhaNumero(f, 3, QStringLiteral("CFOP"), QStringLiteral("edtNovoDocumentoCFOP"));
    btnNovoDocumentoCFOP = botaoCodigo(f, edtNovoDocumentoCFOP, QStringLiteral("btnNovoDocumentoCFOP"),
                                       lblNovoDocumentoCFOP, QStringLiteral("lblNovoDocumentoCFOP"));
    // Same scheme as the labels above, for the six amounts that differ only in name and caption.
    // An amount added here also needs a place in the lists of limpaNovoDocumento and
    // documentoAtualExit, and a line in carregaNovoDocumento and gravaDocumento.
    const struct {
        ui::CalcEdit** edit;
        const char* nome;
        const char* caption;
    } valores[] = {
        {&edtNovoDocumentoBCICMS, "BCICMS", "BC ICMS"},
        {&edtNovoDocumentoValorICMS, "ValorICMS", "Valor ICMS"},
        {&edtNovoDocumentoBCICMSST, "BCICMSST", "BC ICMS ST"},
        {&edtNovoDocumentoValorICMSST, "ValorICMSST", "Valor ICMS ST"},
        {&edtNovoDocumentoTotalProdutos, "TotalProdutos", "Total Produtos"},
        {&edtNovoDocumentoTotalNota, "TotalNota", "Total Nota"},
    };
    // Rows 0 to 3 are taken by series, number, date and CFOP, so the six amounts fill rows 4 to 9
    // of the ten-row form.
    i = 4;
    for (const auto& v : valores)
        *v.edit = linhaNumero(f, i++, QString::fromUtf8(v.caption), QStringLiteral("edtNovoDocumento") + QLatin1String(v.nome),
                              QStringLiteral(",0.00"));
    btnNovoDocumentoCFOP->onClick = [this] { btnNovoDocumentoCFOPClick(); };
    edtNovoDocumentoCFOP->onExit = [this] { edtNovoDocumentoCFOPExit(); };

    // places
    f = cce_item::ficha(pnlLocalAtual, QStringLiteral("fchLocalAtual"), 3);
    lblLocalAtualCodigo = linhaFicha(f, 0, QStringLiteral("Código IBGE"), QStringLiteral("lblLocalAtualCodigo"));
    lblLocalAtualCidade = linhaFicha(f, 1, QStringLiteral("Cidade"), QStringLiteral("lblLocalAtualCidade"));
    lblLocalAtualUF = linhaFicha(f, 2, QStringLiteral("UF"), QStringLiteral("lblLocalAtualUF"));
    // The new place has labels but no edits: the user types the city's code in edtNovoValor, and
    // localExit fills these from the city's row.
    f = cce_item::ficha(pnlNovoLocal, QStringLiteral("fchNovoLocal"), 3);
    lblNovoLocalCodigo = linhaFicha(f, 0, QStringLiteral("Código IBGE"), QStringLiteral("lblNovoLocalCodigo"));
    lblNovoLocalCidade = linhaFicha(f, 1, QStringLiteral("Cidade"), QStringLiteral("lblNovoLocalCidade"));
    lblNovoLocalUF = linhaFicha(f, 2, QStringLiteral("UF"), QStringLiteral("lblNovoLocalUF"));
}

// Record and captions are cleared together, so that a later save can't compare against a row that
// is no longer shown.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaSeguroAtual()
{
    rSeguroAtual = seguroLimpo();
    for (ui::Label* l : {lblSeguroAtualResponsavel, lblSeguroAtualSeguradora, lblSeguroAtualApolice,
                         lblSeguroAtualValorCarga})
        l->setCaption(QString());
}

// Empties the new insurance and sets whether it can be typed. Callers pass true once a current
// insurance has been found and false when there is none, because a correction needs a current row
// to refer to.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovoSeguro(bool Editavel)
{
    edtNovoSeguroSeguradora->clear();
    edtNovoSeguroApolice->setText(QString());
    edtNovoSeguroValorCarga->clear();
    lblNovoSeguroSeguradora->setCaption(QString());
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtNovoSeguroSeguradora, edtNovoSeguroApolice,
                                                               edtNovoSeguroValorCarga, cbNovoSeguroResponsavel})
        editavel(c, Editavel);
    btnNovoSeguro->setEnabled(Editavel);
    // Closed in both cases, so that an editable panel reads the list again and a read-only one is
    // left with no choices.
    Q_Responsavel->close();
    if (Editavel)
        Q_Responsavel->open();
    // A null key means that no party is chosen, which carregaNovoSeguro turns into the current
    // row's party.
    cbNovoSeguroResponsavel->setKeyValue(QVariant());
}

// Loads the insurance whose code was typed as the current value, into both the labels and
// rSeguroAtual. The new values are emptied when the code differs from ValorAtualOLD: with 7 there,
// leaving the field with 7 again refreshes the current row and keeps what was typed, while 8
// starts afresh.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::seguroAtualExit()
{
    const double codigo = edtValorAtual->value();
    if (codigo <= 0) {
        limpaSeguroAtual();
        limpaNovoSeguro(false);
        return;
    }
    // The CTe's id goes with the typed code, so the row is looked for within the CTe being
    // corrected.
    auto q = cce_item::consulta(cce_item_sql::seguroAtual(), {{"ID_CTE", vIdCTe}, {"ID_CTE_SEGURO", codigo}});
    if (q->isEmpty()) {
        informa(QStringLiteral("ATENÇÃO: Seguro não cadastrado!"));
        // The clearing comes before the abort because nothing after the abort is meant to run: the
        // lines below read the row and count on there being one.
        limpaSeguroAtual();
        limpaNovoSeguro(false);
        ui::abort();
    }
    lblSeguroAtualApolice->setCaption(texto(*q, "NUMERO_APOLICE"));
    lblSeguroAtualResponsavel->setCaption(texto(*q, "DESCRICAO_RESPONSAVEL"));
    lblSeguroAtualSeguradora->setCaption(texto(*q, "NOME_SEGURADORA"));
    // The caption shows two decimals, while the record further down takes the column's decimal
    // value, so the comparison on saving doesn't depend on the displayed text.
    lblSeguroAtualValorCarga->setCaption(cce_item::doisDecimais(q->fieldByName(QStringLiteral("VALOR_CARGA")).value()));
    rSeguroAtual.idCTeSeguro = numero(*q, "ID_CTE_SEGURO");
    rSeguroAtual.responsavelSeguro = numero(*q, "RESPONSAVEL_SEGURO");
    rSeguroAtual.nomeSeguradora = texto(*q, "NOME_SEGURADORA");
    rSeguroAtual.numeroApolice = texto(*q, "NUMERO_APOLICE");
    rSeguroAtual.valorCarga = q->fieldByName(QStringLiteral("VALOR_CARGA")).asDecimal();
    rSeguroAtual.idSeguradora = numero(*q, "ID_SEGURADORA");
    // The row's sequence becomes the item number under which gravaSeguro saves each corrected
    // field.
    rSeguroAtual.numeroItemAlterado = int(numero(*q, "SEQUENCIA"));
    // the new insurance is typed afresh for a newly chosen row
    if (codigo != ValorAtualOLD)
        limpaNovoSeguro(true);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtNovoSeguroSeguradoraExit()
{
    // Zero or a negative number counts as no insurer: the name is emptied and the user may leave
    // the field without a message.
    const double codigo = edtNovoSeguroSeguradora->value();
    if (codigo <= 0) {
        lblNovoSeguroSeguradora->setCaption(QString());
        return;
    }
    // The control's double is cut to a whole number for the key, so 12 is looked up as 12 and not
    // as 12.0.
    const QVariant nome = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.SEGURADORA"), QStringLiteral("NOME"),
                                                 QStringLiteral("ID_SEGURADORA"), QString(), qint64(codigo));
    if (nome.isNull()) {
        // no other insurer's name stays beside this code
        informa(QStringLiteral("ATENÇÃO: Seguradora não cadastrada!"));
        lblNovoSeguroSeguradora->setCaption(QString());
        // Sends the user back to the wrong code, but asks first whether the edit can take the
        // focus, as it may be hidden or disabled by the time this runs.
        if (edtNovoSeguroSeguradora->canFocus())
            edtNovoSeguroSeguradora->setFocus();
        ui::abort();
    }
    lblNovoSeguroSeguradora->setCaption(nome.toString());
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnNovoSeguroClick()
{
    // The search is given the code edit, not the name label; the name is looked up by
    // edtNovoSeguroSeguradoraExit.
    btnPesquisa(cce_item_sql::pesquisaSeguradora(), edtNovoSeguroSeguradora, true);
}

// No party chosen keeps the current row's.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaNovoSeguro()
{
    // A correction changes fields of the same insurance row, so the id and, below, the item number
    // are carried over from the current one.
    rNovoSeguro.idCTeSeguro = rSeguroAtual.idCTeSeguro;
    const QVariant responsavel = cbNovoSeguroResponsavel->keyValue();
    rNovoSeguro.responsavelSeguro =
        responsavel.isNull() || !responsavel.isValid() ? rSeguroAtual.responsavelSeguro : responsavel.toDouble();
    // what the user left empty is not corrected: it keeps the current value (an empty insurer or a zero cargo
    // value would be sent as the correction and written to the CTe)
    const bool semSeguradora = edtNovoSeguroSeguradora->value() <= 0 || lblNovoSeguroSeguradora->caption().isEmpty();
    // Name and id hang on the same flag, so that one insurer's id is not paired with another's
    // name. With current insurer 3, typing 5 and getting its name gives 5 and that name; an empty
    // code gives 3 and its name. The call to text() makes both arms a QString, since TextoN
    // converts both ways and a mixed conditional would be ambiguous.
    rNovoSeguro.nomeSeguradora = semSeguradora ? rSeguroAtual.nomeSeguradora.text() : lblNovoSeguroSeguradora->caption();
    rNovoSeguro.idSeguradora = semSeguradora ? rSeguroAtual.idSeguradora : edtNovoSeguroSeguradora->value();
    // Spaces alone count as empty, but a filled number is stored as typed, without trimming, and
    // cut at 20 characters by the record.
    rNovoSeguro.numeroApolice =
        edtNovoSeguroApolice->text().trimmed().isEmpty() ? rSeguroAtual.numeroApolice.text() : edtNovoSeguroApolice->text();
    // Tests for an empty control and not for zero, so a typed 0 is a real correction of the cargo
    // value to zero.
    rNovoSeguro.valorCarga = edtNovoSeguroValorCarga->isEmpty() ? rSeguroAtual.valorCarga : decimal(edtNovoSeguroValorCarga);
    rNovoSeguro.numeroItemAlterado = rSeguroAtual.numeroItemAlterado;
}

// Compares the current insurance with the new one field by field and passes each pair to
// gravaSubCampo. The current side comes from the last seguroAtualExit and is not read again here.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaSeguro()
{
    if (edtValorAtual->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO! É necessário informar o Seguro Atual. Por favor verifique."));
    // Loads the controls into rNovoSeguro now, since no exit handler keeps that record up to date
    // while the user types. It comes after the refusal above because it borrows values from the
    // current row.
    carregaNovoSeguro();
    const TSeguro& a = rSeguroAtual;
    const TSeguro& n = rNovoSeguro;
    const double item = a.numeroItemAlterado, id = a.idCTeSeguro;
    gravaSubCampo(QStringLiteral("NOME_SEGURADORA"), Tipo::Texto, a.nomeSeguradora.text(), n.nomeSeguradora.text(),
                  item, id);
    gravaSubCampo(QStringLiteral("RESPONSAVEL_SEGURO"), Tipo::Numero, a.responsavelSeguro, n.responsavelSeguro, item,
                  id);
    gravaSubCampo(QStringLiteral("NUMERO_APOLICE"), Tipo::Texto, a.numeroApolice.text(), n.numeroApolice.text(), item,
                  id);
    // The decimal is not a built-in QVariant type, so it has to be wrapped with fromValue.
    gravaSubCampo(QStringLiteral("VALOR_CARGA"), Tipo::Numero, QVariant::fromValue(a.valorCarga),
                  QVariant::fromValue(n.valorCarga), item, id);
}

// One record serves both the NF-e panel and the panel of other documents, so the captions of both
// are emptied whichever one is in use.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaDocumentoAtual()
{
    rDocumentoAtual = documentoLimpo();
    for (ui::Label* l :
         {lblDocumentoNFeAtualChave, lblDocumentoNFeAtualNumero, lblDocumentoNFeAtualPIN, lblDocumentoAtualSerie,
          lblDocumentoAtualNumero, lblDocumentoAtualDataEmissao, lblDocumentoAtualCFOP, lblDocumentoAtualBCICMS,
          lblDocumentoAtualValorICMS, lblDocumentoAtualBCICMSST, lblDocumentoAtualValorICMSST,
          lblDocumentoAtualTotalProdutos, lblDocumentoAtualTotalNota})
        l->setCaption(QString());
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovoDocumento(bool Editavel)
{
    // Listed once because the amounts are gone through twice, first to empty them and then to set
    // whether they can be edited.
    const std::initializer_list<ui::CalcEdit*> valores{edtNovoDocumentoBCICMS,      edtNovoDocumentoValorICMS,
                                                       edtNovoDocumentoBCICMSST,    edtNovoDocumentoValorICMSST,
                                                       edtNovoDocumentoTotalProdutos, edtNovoDocumentoTotalNota};
    edtNovoDocumentoNFeChave->setText(QString());
    edtNovoDocumentoNFePIN->setText(QString());
    lblNovoDocumentoNFeNumero->setCaption(QString());
    edtNovoDocumentoSerie->setText(QString());
    edtNovoDocumentoNumero->clear();
    // A null date empties the control, and carregaNovoDocumento then gets an invalid date-time
    // from it.
    edtNovoDocumentoDataEmissao->setDate(QDate());
    edtNovoDocumentoCFOP->clear();
    lblNovoDocumentoCFOP->setCaption(QString());
    for (ui::CalcEdit* e : valores)
        e->clear();
    // Must follow the clearing above, so that rNovoDocumento matches the emptied controls. It also
    // copies the id and item number from rDocumentoAtual, which is why documentoAtualExit fills or
    // clears the current record before it calls this method.
    carregaNovoDocumento();
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtNovoDocumentoNFeChave, edtNovoDocumentoNFePIN,
                                                               edtNovoDocumentoSerie, edtNovoDocumentoNumero,
                                                               edtNovoDocumentoDataEmissao, edtNovoDocumentoCFOP})
        editavel(c, Editavel);
    for (ui::CalcEdit* e : valores)
        editavel(e, Editavel);
    btnNovoDocumentoCFOP->setEnabled(Editavel);
}

// Loads the document whose code was typed into the labels and rDocumentoAtual. For a newly chosen
// code it also copies the values into the new controls, so the user changes just what is wrong and
// the rest compares as equal on saving.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::documentoAtualExit()
{
    const double codigo = edtValorAtual->value();
    if (codigo <= 0) {
        limpaDocumentoAtual();
        limpaNovoDocumento(false);
        return;
    }
    auto q = cce_item::consulta(cce_item_sql::documentoAtual(), {{"ID_CTE", vIdCTe}, {"ID_CTE_DOCUMENTO", codigo}});
    if (q->isEmpty()) {
        informa(QStringLiteral("ATENÇÃO: Documento não cadastrado!"));
        // The current record is cleared first, so that the new record, reloaded by
        // limpaNovoDocumento, takes the cleared id of -1 and not that of the document shown
        // before.
        limpaDocumentoAtual();
        limpaNovoDocumento(false);
        ui::abort();
    }
    const auto campo = [&q](const char* nome) -> const db::Field& { return q->fieldByName(QLatin1String(nome)); };
    // Both panels are filled from the one row, without asking which kind of document is being
    // corrected; gravaDocumento makes that choice.
    lblDocumentoNFeAtualChave->setCaption(texto(*q, "NFE_CHAVE_ACESSO"));
    lblDocumentoNFeAtualNumero->setCaption(texto(*q, "NUMERO_NFE"));
    lblDocumentoNFeAtualPIN->setCaption(texto(*q, "NFE_PIN"));
    lblDocumentoAtualSerie->setCaption(texto(*q, "SERIE"));
    lblDocumentoAtualNumero->setCaption(texto(*q, "NUMERO"));
    lblDocumentoAtualDataEmissao->setCaption(
        campo("DATA_EMISSAO").isNull() ? QString() : campo("DATA_EMISSAO").asDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Without the test a document with no CFOP would show a lone " - ". With code 5102 and the
    // name X the label reads "5102 - X".
    lblDocumentoAtualCFOP->setCaption(campo("CODIGO_NATUREZA_OPERACAO").isNull()
                                          ? QString()
                                          : texto(*q, "CODIGO_NATUREZA_OPERACAO") + QStringLiteral(" - ")
                                                + texto(*q, "DESCRICAO_CFOP"));
    // Ties each amount's label, column, record field and new control together, so the two loops
    // below can't mix them up. The record field is a pointer to member, applied to rDocumentoAtual
    // as d.*v.valor.
    const struct {
        ui::Label* rotulo;
        const char* coluna;
        db::Decimal TDocumento::*valor;
        ui::CalcEdit* novo;
    } valores[] = {
        {lblDocumentoAtualBCICMS, "BASE_CALCULO_ICMS", &TDocumento::baseCalculoIcms, edtNovoDocumentoBCICMS},
        {lblDocumentoAtualValorICMS, "VALOR_ICMS", &TDocumento::valorIcms, edtNovoDocumentoValorICMS},
        {lblDocumentoAtualBCICMSST, "BASE_CALCULO_ICMS_ST", &TDocumento::baseCalculoIcmsSt, edtNovoDocumentoBCICMSST},
        {lblDocumentoAtualValorICMSST, "VALOR_ICMS_ST", &TDocumento::valorIcmsSt, edtNovoDocumentoValorICMSST},
        {lblDocumentoAtualTotalProdutos, "VALOR_TOTAL_PRODUTOS", &TDocumento::valorTotalProdutos,
         edtNovoDocumentoTotalProdutos},
        {lblDocumentoAtualTotalNota, "VALOR_TOTAL", &TDocumento::valorTotal, edtNovoDocumentoTotalNota},
    };
    TDocumento& d = rDocumentoAtual;
    for (const auto& v : valores) {
        // The label gets the amount with two decimals, and the record gets the decimal itself for
        // the comparison on saving.
        v.rotulo->setCaption(cce_item::doisDecimais(campo(v.coluna).value()));
        d.*v.valor = campo(v.coluna).asDecimal();
    }
    d.idCteDocumento = numero(*q, "ID_CTE_DOCUMENTO");
    d.serie = texto(*q, "SERIE");
    d.numero = texto(*q, "NUMERO").trimmed().toDouble();
    d.dataEmissao = campo("DATA_EMISSAO").asDateTime();
    d.codigoNaturezaOperacao = numero(*q, "CODIGO_NATUREZA_OPERACAO");
    d.cnpj = texto(*q, "CNPJ");
    d.inscricaoEstadual = texto(*q, "INSCRICAO_ESTADUAL");
    d.nfeChaveAcesso = texto(*q, "NFE_CHAVE_ACESSO");
    d.nfePin = texto(*q, "NFE_PIN");
    d.numeroItemAlterado = int(numero(*q, "SEQUENCIA"));
    // Skipped when the code is the one already loaded, so that going through the field again
    // doesn't overwrite corrections already typed. The copies made below reach the controls and
    // not rNovoDocumento, which is loaded again in gravaDocumento.
    if (codigo != ValorAtualOLD) {
        // the current document copied into the new controls, but for its key and PIN
        limpaNovoDocumento(true);
        edtNovoDocumentoSerie->setText(d.serie);
        // A null column leaves the control as limpaNovoDocumento emptied it, instead of showing a
        // 0 that the document doesn't have. The date, the CFOP and the amounts below follow the
        // same rule.
        if (!campo("NUMERO").isNull())
            edtNovoDocumentoNumero->setValue(d.numero);
        if (!campo("DATA_EMISSAO").isNull())
            edtNovoDocumentoDataEmissao->setDate(d.dataEmissao.date());
        if (!campo("CODIGO_NATUREZA_OPERACAO").isNull()) {
            edtNovoDocumentoCFOP->setValue(d.codigoNaturezaOperacao);
            // Set from the row already read, because the lookup in edtNovoDocumentoCFOPExit is
            // tied to the user leaving the edit.
            lblNovoDocumentoCFOP->setCaption(texto(*q, "DESCRICAO_CFOP"));
        }
        for (const auto& v : valores)
            if (!campo(v.coluna).isNull())
                v.novo->setValue(campo(v.coluna).asFloat());
    }
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtNovoDocumentoCFOPExit()
{
    const double codigo = edtNovoDocumentoCFOP->value();
    // An unknown CFOP is not refused here, unlike an unknown insurer: both a missing code and a
    // failed lookup give a null variant, whose text is empty, so the label goes blank and the user
    // can move on.
    const QVariant nome = codigo <= 0 ? QVariant()
                                      : frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.NATUREZA_OPERACAO"),
                                                               QStringLiteral("NOME"),
                                                               QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QString(),
                                                               qint64(codigo));
    lblNovoDocumentoCFOP->setCaption(nome.toString());
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnNovoDocumentoCFOPClick()
{
    // Checks the button's state so that a call from elsewhere can't open the search and fill the
    // CFOP while the panel is read-only.
    if (btnNovoDocumentoCFOP->enabled())
        btnPesquisa(cce_item_sql::pesquisaNaturezaOperacao(), edtNovoDocumentoCFOP, true);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtNovoDocumentoNFeChaveExit()
{
    const QString chave = edtNovoDocumentoNFeChave->text();
    // In an NF-e access key the state, year and month, CNPJ, model and series take 2 + 4 + 14 + 2
    // + 3 = 25 digits, so the nine digits of the number start at index 25. Leading zeros stay, as
    // in 000001234. A shorter key does no harm: mid returns what there is, so 30 characters give
    // 5, and 25 or fewer give none.
    if (!chave.isEmpty())
        lblNovoDocumentoNFeNumero->setCaption(chave.mid(25, 9));
}

// Takes the values as they stand in the controls, with no fallback to the current document as the
// insurance has. This works because documentoAtualExit has copied the current values there, so a
// field the user empties counts as changed.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaNovoDocumento()
{
    TDocumento& n = rNovoDocumento;
    n.idCteDocumento = rDocumentoAtual.idCteDocumento;
    n.serie = edtNovoDocumentoSerie->text();
    n.numero = edtNovoDocumentoNumero->value();
    // The control holds a date without a time, so the new value is midnight of that day; with no
    // date the result is an invalid date-time.
    n.dataEmissao = edtNovoDocumentoDataEmissao->date().startOfDay();
    n.baseCalculoIcms = decimal(edtNovoDocumentoBCICMS);
    n.valorIcms = decimal(edtNovoDocumentoValorICMS);
    n.baseCalculoIcmsSt = decimal(edtNovoDocumentoBCICMSST);
    n.valorIcmsSt = decimal(edtNovoDocumentoValorICMSST);
    n.valorTotalProdutos = decimal(edtNovoDocumentoTotalProdutos);
    n.valorTotal = decimal(edtNovoDocumentoTotalNota);
    n.codigoNaturezaOperacao = edtNovoDocumentoCFOP->value();
    // The record cuts the key at 44 characters and the PIN at 9, so longer input is shortened here
    // without a message.
    n.nfeChaveAcesso = edtNovoDocumentoNFeChave->text();
    n.nfePin = edtNovoDocumentoNFePIN->text();
    n.numeroItemAlterado = rDocumentoAtual.numeroItemAlterado;
}

// Saves the corrected fields of either an NF-e or another kind of document. As with the insurance,
// the current side is the row last loaded by the exit handler and the new side is read from the
// controls now.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaDocumento()
{
    if (edtValorAtual->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO! É necessário informar o Documento Atual. Por favor verifique."));
    carregaNovoDocumento();
    const TDocumento& a = rDocumentoAtual;
    const TDocumento& n = rNovoDocumento;
    const double item = a.numeroItemAlterado, id = a.idCteDocumento;
    // Each field is saved under the current document's item number and id, so the lambda fixes
    // these two and leaves the key, the type and the two values to the calls.
    const auto campo = [&](const char* chave, Tipo tipo, const QVariant& atual, const QVariant& novo) {
        gravaSubCampo(QLatin1String(chave), tipo, atual, novo, item, id);
    };
    // An NF-e is corrected by its key and PIN alone. The return matters because the other controls
    // also hold values copied from the current document, which belong to the other panel.
    if (documentoNFe()) {
        campo("NFE_CHAVE_ACESSO", Tipo::Exato, a.nfeChaveAcesso.text(), n.nfeChaveAcesso.text());
        campo("NFE_PIN", Tipo::Exato, a.nfePin.text(), n.nfePin.text());
        return;
    }
    // Wraps a decimal for the QVariant parameters, which have no conversion of their own for it.
    const auto valor = [](const db::Decimal& d) { return QVariant::fromValue(d); };
    campo("SERIE", Tipo::Texto, a.serie.text(), n.serie.text());
    campo("NUMERO", Tipo::Numero, a.numero, n.numero);
    campo("DATA_EMISSAO", Tipo::Data, a.dataEmissao, n.dataEmissao);
    campo("BASE_CALCULO_ICMS", Tipo::Numero, valor(a.baseCalculoIcms), valor(n.baseCalculoIcms));
    campo("VALOR_ICMS", Tipo::Numero, valor(a.valorIcms), valor(n.valorIcms));
    campo("BASE_CALCULO_ICMS_ST", Tipo::Numero, valor(a.baseCalculoIcmsSt), valor(n.baseCalculoIcmsSt));
    campo("VALOR_ICMS_ST", Tipo::Numero, valor(a.valorIcmsSt), valor(n.valorIcmsSt));
    campo("VALOR_TOTAL_PRODUTOS", Tipo::Numero, valor(a.valorTotalProdutos), valor(n.valorTotalProdutos));
    campo("VALOR_TOTAL", Tipo::Numero, valor(a.valorTotal), valor(n.valorTotal));
    campo("CODIGO_NATUREZA_OPERACAO", Tipo::Numero, a.codigoNaturezaOperacao, n.codigoNaturezaOperacao);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaLocalAtual()
{
    rLocalAtual = localLimpo();
    for (ui::Label* l : {lblLocalAtualCodigo, lblLocalAtualCidade, lblLocalAtualUF})
        l->setCaption(QString());
}

// Leaves edtNovoValor as it is; localExit sets that to zero itself when a different current city
// makes the new one obsolete.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovoLocal()
{
    rNovoLocal = localLimpo();
    for (ui::Label* l : {lblNovoLocalCodigo, lblNovoLocalCidade, lblNovoLocalUF})
        l->setCaption(QString());
}

// Serves both code edits: Atual chooses the edit to read and the labels and record to fill. Losing
// the current city also clears the new one, while an empty new code leaves the current city alone.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::localExit(bool Atual)
{
    ui::CalcEdit* edit = Atual ? edtValorAtual : edtNovoValor;
    const double codigo = edit->value();
    if (codigo <= 0) {
        if (Atual)
            limpaLocalAtual();
        limpaNovoLocal();
        return;
    }
    auto q = cce_item::consulta(cce_item_sql::cidade(), {{"CODIGO", codigo}});
    if (q->isEmpty()) {
        // the current place keeps what it held
        informa(QStringLiteral("ATENÇÃO: Cidade não cadastrado!"));
        // Clears the new place even when the failed code was the current one, so no new city stays
        // beside a current code that was not found.
        limpaNovoLocal();
        ui::abort();
    }
    (Atual ? lblLocalAtualCodigo : lblNovoLocalCodigo)->setCaption(texto(*q, "CODIGO_MUNICIPIO_IBGE"));
    (Atual ? lblLocalAtualCidade : lblNovoLocalCidade)->setCaption(texto(*q, "DESCRICAO"));
    (Atual ? lblLocalAtualUF : lblNovoLocalUF)->setCaption(texto(*q, "UF"));
    TLocal& l = Atual ? rLocalAtual : rNovoLocal;
    l.idCidade = numero(*q, "ID_CIDADE");
    // This is the code as typed, kept beside the id and the IBGE code, which come from the city's
    // row.
    l.codigoCidade = codigo;
    l.descricaoCidade = texto(*q, "DESCRICAO");
    l.codigoIBGE = numero(*q, "CODIGO_MUNICIPIO_IBGE");
    l.uf = texto(*q, "UF");
    // A place is a single entry of the CTe and has no sequence of its own, unlike insurances and
    // documents, so its item number is fixed at 1.
    l.numeroItemAlterado = 1;
    // Another current city makes the new one chosen for it obsolete. If the current code goes from
    // 10 to 20, the new code goes back to 0 and its labels empty; leaving the field with 10 again
    // keeps the new city.
    if (Atual && codigo != ValorAtualOLD) {
        edtNovoValor->setValue(0);
        limpaNovoLocal();
    }
}

// Saves a place as three fields: IBGE code, city name and state. The edits are only tested for
// being filled; the values come from the two records, so localExit must have run for both edits
// first.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaLocal(const QString& Grupo)
{
    if (edtValorAtual->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO!. É necessário informar o Código da Cidade Atual. Por favor verifique."));
    if (edtNovoValor->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO!. É necessário informar o Código da Cidade Veículo. Por favor verifique."));
    // One row for each place group, with the columns in the order IBGE code, name, state; the
    // three calls below rely on that order.
    const char* const chaves[3][3] = {
        {"EMITENTE_CIDADE_CODIGO_IBGE", "EMITENTE_CIDADE", "EMITENTE_UF"},
        {"CIDADE_INI_CMUN", "CIDADE_INI_XMUN", "CIDADE_INI_UF"},
        {"CIDADE_FIM_CMUN", "CIDADE_FIM_XMUN", "CIDADE_FIM_UF"},
    };
    // A group other than the first two named falls to row 2, the end of the service, so a new
    // place group needs its own test here as well as a row. "Local Início da Prestação" gives 1
    // and so saves under CIDADE_INI_CMUN, CIDADE_INI_XMUN and CIDADE_INI_UF.
    const int g = Grupo == QStringLiteral("Local Emissão") ? 0 : Grupo == QStringLiteral("Local Início da Prestação") ? 1 : 2;
    // The id saved is that of the new city, whereas insurances and documents are saved with the id
    // of the current row.
    const double id = rNovoLocal.idCidade;
    // The item number comes from the current record here and from the new one below; localExit
    // sets both to 1, so the three fields stay under the same item.
    gravaSubCampo(QLatin1String(chaves[g][0]), Tipo::Numero, rLocalAtual.codigoIBGE, rNovoLocal.codigoIBGE,
                  rLocalAtual.numeroItemAlterado, id);
    gravaSubCampo(QLatin1String(chaves[g][1]), Tipo::Texto, rLocalAtual.descricaoCidade.text(),
                  rNovoLocal.descricaoCidade.text(), rNovoLocal.numeroItemAlterado, id);
    gravaSubCampo(QLatin1String(chaves[g][2]), Tipo::Texto, rLocalAtual.uf.text(), rNovoLocal.uf.text(),
                  rNovoLocal.numeroItemAlterado, id);
}

} // namespace cte
