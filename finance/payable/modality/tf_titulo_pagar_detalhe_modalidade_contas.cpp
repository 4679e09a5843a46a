// The bills sub-tabs ("Contas e Tributos com Código de Barras") of Santander, Bradesco CNAB 240, Banrisul,
// Sofisa and Sicoob: the bill's bar code or its four typed-line blocks, the value and the due date they carry.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/codigo_barras_arrecadacao.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// One row per bank that has this sub-tab, holding the names by which the shared handlers find that
// bank's controls. The bank number is the key, so a new bank needs a row here rather than handlers
// of its own.
struct AbaContas {
    int banco;
    const char* leiaute;
    const char* codigo;
    const char* blocos[4];
    const char* vencimento;
    const char* pagamento;
    const char* valor;
    const char* limpaCodigo;
    const char* limpaBlocos;
    bool focoNoCodigo; // Banrisul, Sofisa: the block-1 warning sends the focus to the bar code, the DV error to block 1
};

// The names follow no common pattern and can't be built from the bank's name: Bradesco's date
// controls carry no bank at all and Sofisa's payment date is "cxDBDateEdit2". Each string has to
// match the control's name as it stands.
const AbaContas kAbasContas[] = {
    {33, "rgTipoLayoutSantanderCtaTriComCodigoBarra", "edtCodBarraSantanderCtaTriComCodigoBarra",
     {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
      "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
     "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtDataPagamentoSantanderCtaTriComCodigoBarra",
     "edtValorSantanderCtaTriComCodigoBarra", "SpeedButton24", "SpeedButton28", false},
    {237, "rgTipoLayoutBradescoCtaTriComCodigoBarra", "edtCodBarraBradescoCtaTriComCodigoBarra",
     {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
      "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
     "edtDataVencimentoCtaTriComCodigoBarra", "edtDataPagamentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra",
     "SpeedButton27", "SpeedButton13", false},
    {41, "RdGTipoLayoutTributosBanrisul", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
     {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
      "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
     "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtDatapagamentoBanrisulCtaTriComCodigoBarra",
     "edtValorBanrisulCtaTriComCodigoBarra", "SpeedButton39", "btnBanrisulCodBrrasLimpaLinhaDigitavel", true},
    {637, "RdGTipoLayoutTributosSofisa", "EdtCodBarraSofisaCtaTriComCodigoBarra",
     {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
      "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
     "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "cxDBDateEdit2", "edtValorSofisaCtaTriComCodigoBarra",
     "btnCodBarraSofisaCtaTriComCodigoBarra", "btnSofisaCodBrrasLimpaLinhaDigitavel", true},
    {756, "RdGTipoLayoutTributosSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
     {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
      "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
     "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "EdtDataPagamentoSicoobCtaTriComCodigoBarra",
     "edtValorSicoobCtaTriComCodigoBarra", "SpeedButton30", "SpeedButton32", false},
};

// Returns null for a bank without a row. Only AlternaLayoutCodBar tests for that;
// criaContasTributos and the handlers it connects use the result at once, so they must be called
// with a bank from the table.
const AbaContas* abaContas(int banco)
{
    for (const AbaContas& a : kAbasContas)
        if (a.banco == banco)
            return &a;
    return nullptr;
}

// Same order as AbaContas::blocos: index i is both the edit and the column of typed-line block i +
// 1.
const char* const kColunasBlocos[4] = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                                       "LINHA_DIGITAVEL_BLOCO4"};

} // namespace

// Builds the sub-tab row by row from the bank's table entry. The handlers capture the bank number,
// which is how one set of methods serves all the tabs.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaContasTributos(ui::Container* pai, int banco)
{
    const AbaContas* a = abaContas(banco);
    auto* leiaute = find<ui::RadioGroup>(QLatin1String(a->leiaute));
    // The group may already exist. Only a new one gets its columns and a row of its own; caption,
    // items and handler are set in both cases.
    if (!leiaute) {
        leiaute = new ui::RadioGroup(pai, QLatin1String(a->leiaute), QStringLiteral(" Tipo Lay-Out "));
        leiaute->setColumns(2);
        pai->addSpace();
        pai->newRow();
    }
    leiaute->setCaption(QStringLiteral(" Tipo Lay-Out "));
    leiaute->setItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    // Selected before this onClick is attached, so the initial choice does not run
    // AlternaLayoutCodBar. Index 0 is the bar code, index 1 the typed line, which blocoContasExit
    // also tests.
    leiaute->setItemIndex(0);
    leiaute->onClick = [this, leiaute] {
        AlternaLayoutCodBar(leiaute->itemIndex() == 1 ? QStringLiteral("L") : QStringLiteral("B"));
    };
    rotuloCampo(pai, (QByteArray("lblCodBarContas") + a->codigo).constData(), QStringLiteral("Código de Barra"), 130);
    auto* codigo = campoEdit(pai, a->codigo, "CODIGO_BARRA_BOLETO", DS_Titulo_Modalidade, 360);
    codigo->onExit = [this, banco] { codigoContasExit(banco); };
    auto* limpa = new ui::SpeedButton(pai, QLatin1String(a->limpaCodigo), QStringLiteral("X"));
    limpa->setWidth(24);
    limpa->onClick = [this, banco] { limpaCodigoContasClick(banco); };
    criaIndicadorLeitor(pai, QString(), banco);
    pai->addSpace();
    pai->newRow();
    rotuloCampo(pai, (QByteArray("lblLinDigContas") + a->codigo).constData(), QStringLiteral("Linha Digitável"), 130);
    for (int i = 0; i < 4; ++i) {
        auto* b = campoEdit(pai, a->blocos[i], kColunasBlocos[i], DS_Titulo_Modalidade, 110);
        // Twelve characters are eleven digits of the code plus the block's check digit; four full
        // blocks give the 48 that blocoContasExit waits for.
        b->setMaxLength(12);
        b->onExit = [this, banco, i] { blocoContasExit(banco, i); };
    }
    auto* limpaBlocos = new ui::SpeedButton(pai, QLatin1String(a->limpaBlocos), QStringLiteral("X"));
    limpaBlocos->setWidth(24);
    limpaBlocos->onClick = [this, banco] { limpaBlocosContasClick(banco); };
    pai->addSpace();
    pai->newRow();
    rotuloCampo(pai, (QByteArray("lblVencContas") + a->codigo).constData(), QStringLiteral("Vencimento"), 130);
    campoData(pai, a->vencimento, "DATA_VENCIMENTO_BOLETO", DS_Titulo_Modalidade);
    rotuloCampo(pai, (QByteArray("lblPagtoContas") + a->codigo).constData(), QStringLiteral("Pagamento"), 80);
    campoData(pai, a->pagamento, "DATA_PAGAMENTO_BOLETO", DS_Titulo_Modalidade);
    rotuloCampo(pai, (QByteArray("lblValorContas") + a->codigo).constData(), QStringLiteral("Valor"), 50);
    campoEdit(pai, a->valor, "VALOR", DS_Titulo_Modalidade, 110);
    pai->addSpace();
    pai->newRow();
}

// The issue date is handed to the bar code routines together with the code. A title without one
// gives an invalid QDate.
QDate TF_Titulo_Pagar_Detalhe_Modalidade::emissaoTitulo() const
{
    return Registro->Q_TituloPagar->fieldByName(QStringLiteral("DATA_EMISSAO")).value().toDate();
}

// Decodes the bar code and derives the due date, the blocks, the typed line and the value from it.
// It reads the edit, not the column, so blocoContasExit, which ends here too, relies on the bound
// edit showing the code it has just stored. An empty code leaves the other fields as they are.
void TF_Titulo_Pagar_Detalhe_Modalidade::codigoContasExit(int banco)
{
    const AbaContas* a = abaContas(banco);
    db::Query& q = linha();
    const QString codigo = find<ui::DBEdit>(QLatin1String(a->codigo))->text();
    if (codigo.isEmpty())
        return;
    TCodBarFEBRABAN r;
    // Decoding comes before the line is put into edit, so a rejected code stops here with no
    // column changed.
    const QString erro = LerCodBarFEBRABAN(codigo, emissaoTitulo(), r);
    if (!erro.isEmpty()) {
        ui::messageDlg(erro, ui::mtError, ui::mbOK);
        ui::abort();
    }
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    // Without a valid date in the code the column keeps what it had, and the date control is left
    // open below for typing.
    if (r.DataVencimento.isValid())
        q.fieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).setValue(r.DataVencimento.startOfDay());
    const QString blocos[4] = {r.linhaDigitavelBloco1, r.linhaDigitavelBloco2, r.linhaDigitavelBloco3,
                               r.linhaDigitavelBloco4};
    for (int i = 0; i < 4; ++i)
        q.fieldByName(QLatin1String(kColunasBlocos[i])).setAsString(blocos[i]);
    q.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).setAsString(r.linhaDigitavel());
    // Two decimals with a point whatever the locale: 1234.5 becomes "1234.50".
    const QString valor = QString::number(r.Valor, 'f', 2);
    q.fieldByName(QStringLiteral("VALOR")).setValue(valor);
    // Santander lines also carry the amount in VALOR_DOCUMENTO, so both columns must change
    // together.
    if (banco == 33)
        q.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).setValue(valor);
    // The due date is locked only when it came from the code.
    estado.setSomenteLeitura(QLatin1String(a->vencimento), r.DataVencimento.isValid());
    aplicaEstado();
}

// Checks the block just left and, once all four are full, rebuilds the bar code and passes it to
// codigoContasExit. It does nothing in bar code mode, where the blocks are only filled from the
// code.
void TF_Titulo_Pagar_Detalhe_Modalidade::blocoContasExit(int banco, int bloco)
{
    const AbaContas* a = abaContas(banco);
    if (find<ui::RadioGroup>(QLatin1String(a->leiaute))->itemIndex() != 1)
        return;
    auto* edit = find<ui::DBEdit>(QLatin1String(a->blocos[bloco]));
    const QString b = edit->text();
    if (b.isEmpty())
        return;
    const QString bloco1 = find<ui::DBEdit>(QLatin1String(a->blocos[0]))->text();
    bool aviso = false, primeiro = false;
    const QString erro = verificaBlocoArrecadacao(b, bloco1, aviso, primeiro);
    if (!erro.isEmpty()) {
        ui::messageDlg(erro, aviso ? ui::mtWarning : ui::mtError, ui::mbOK);
        // The focus normally goes back to the block just left. For the banks with focoNoCodigo,
        // "primeiro" sends it to the bar code and any other real error to block 1, while a plain
        // warning stays on the block.
        ui::Control* foco = edit;
        if (a->focoNoCodigo && primeiro)
            foco = find<ui::DBEdit>(QLatin1String(a->codigo));
        else if (a->focoNoCodigo && !aviso)
            foco = find<ui::DBEdit>(QLatin1String(a->blocos[0]));
        if (foco->canFocus())
            foco->setFocus();
        ui::abort();
    }
    QString todos;
    for (const char* nome : a->blocos)
        todos += find<ui::DBEdit>(QLatin1String(nome))->text();
    // The blocks may be filled in any order. As each holds at most 12 characters, a total of 48
    // means that all four are complete; until then the code can't be built.
    if (todos.size() != 48)
        return;
    QString codigo;
    // Takes 11 of every 12 characters and drops the check digit: positions 0-10, 12-22, 24-34 and
    // 36-46 are kept, 11, 23, 35 and 47 are left out, giving the 44 digits of the bar code.
    for (int i = 0; i < 4; ++i)
        codigo += todos.mid(12 * i, 11);
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).setAsString(codigo);
    codigoContasExit(banco);
}

// Takes the bank from the current line, because its callers pass only the mode, and ignores banks
// without this sub-tab. "B" opens the bar code and locks the blocks; any other mode does the
// reverse.
void TF_Titulo_Pagar_Detalhe_Modalidade::AlternaLayoutCodBar(const QString& Modo)
{
    const AbaContas* a = abaContas(int(linha().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger()));
    if (!a)
        return;
    const bool codigo = Modo == QLatin1String("B");
    estado.setSomenteLeitura(QLatin1String(a->codigo), !codigo);
    for (const char* b : a->blocos)
        estado.setSomenteLeitura(QLatin1String(b), codigo);
    // Repeats the rule of codigoContasExit for a code already stored in the line, so the due date
    // stays locked when the line is shown again.
    estado.setSomenteLeitura(QLatin1String(a->vencimento),
                             DataCodBarValida(campoLinha("CODIGO_BARRA_BOLETO"), emissaoTitulo()));
    // Locked in both modes, since the value is taken from the decoded bar code.
    estado.setSomenteLeitura(QLatin1String(a->valor), true);
    aplicaEstado();
}

// Empties the bar code only; blocks, due date and value stay. The column is cleared only if the
// line is already being edited, but the edit is emptied in either case, so the button never starts
// an edit.
void TF_Titulo_Pagar_Detalhe_Modalidade::limpaCodigoContasClick(int banco)
{
    const AbaContas* a = abaContas(banco);
    auto* codigo = find<ui::DBEdit>(QLatin1String(a->codigo));
    db::Query& q = linha();
    if (q.state() == db::DatasetState::Insert || q.state() == db::DatasetState::Edit)
        q.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).clear();
    codigo->setText(QString());
    if (codigo->canFocus())
        codigo->setFocus();
}

// Counterpart of limpaCodigoContasClick for the typed line: the four blocks and the joined
// LINHA_DIGITAVEL_BOLETO go together, the bar code stays.
void TF_Titulo_Pagar_Detalhe_Modalidade::limpaBlocosContasClick(int banco)
{
    const AbaContas* a = abaContas(banco);
    db::Query& q = linha();
    const bool editando = q.state() == db::DatasetState::Insert || q.state() == db::DatasetState::Edit;
    for (int i = 0; i < 4; ++i) {
        if (editando)
            q.fieldByName(QLatin1String(kColunasBlocos[i])).clear();
        find<ui::DBEdit>(QLatin1String(a->blocos[i]))->setText(QString());
    }
    if (editando)
        q.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).clear();
}

} // namespace finance
