// Ticks, the selections the workers receive, and the buttons a ticked CTe allows.
#include "edoc/control/documento_gerenciado.h"
#include "edoc/control/entrada_comum.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/marcacao_grade.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include <QScopeGuard>

namespace edoc {

namespace {

// The tick column that the grids with ticks share. The value 1 means ticked; selecionarGrade takes
// 0, null or anything else as not ticked.
const QString kSel = QStringLiteral("SEL");
const QString kIdCteSelecao = QStringLiteral("ID_CTE");
const QString kIdNota = QStringLiteral("ID_NOTA_FISCAL");

using entrada::reabrir;

} // namespace

// ---- bulk ticks

namespace {

// The bulk tick routines of a tab with ticks.
struct MarcasDaAba {
    // Pointers to members, not to objects: each is resolved against the window at the call, so one
    // static table serves every instance.
    ui::TabSheet* TF_eDoc_Base::*aba;
    void (TF_eDoc_Base::*marcar)(int);
    void (TF_eDoc_Base::*inverter)();
};

// Compares the active tab with each row's tab and returns the match. A tab outside the table, such
// as the NFe or NFSe one, gives nullptr, and the three bulk buttons then do nothing. The pointer
// leads into a static table, so the caller must not free it.
const MarcasDaAba* marcasDaAba(const TF_eDoc_Base& w)
{
    using B = TF_eDoc_Base;
    static const MarcasDaAba marcas[] = {
        {&B::TabSheetOrdemCompra, &B::marcarOrdemCompra, &B::inverterOrdemCompra},
        {&B::TabSheetRomaneio_, &B::marcarRomaneio, &B::inverterRomaneio},
        {&B::TabSheetViagem, &B::marcarViagem, &B::inverterViagem},
        {&B::TabSheetCTe, &B::marcarCTe, &B::inverterCTe},
        {&B::TabSheetMDFe, &B::marcarMDFe, &B::inverterMDFe},
    };
    ui::TabSheet* ativa = w.abaAtiva();
    for (const MarcasDaAba& m : marcas)
        if (ativa == w.*m.aba)
            return &m;
    return nullptr;
}

} // namespace

void TF_eDoc_Base::b_SelecionarTodosClick()
{
    if (const MarcasDaAba* m = marcasDaAba(*this))
        (this->*m->marcar)(1);
}

void TF_eDoc_Base::b_DesmarcarTodosClick()
{
    if (const MarcasDaAba* m = marcasDaAba(*this))
        (this->*m->marcar)(0);
}

void TF_eDoc_Base::b_InverterSelecaoClick()
{
    if (const MarcasDaAba* m = marcasDaAba(*this))
        (this->*m->inverter)();
}

// The one route to marcarLinhasDaGrade for all tabs: valor 1 ticks, 0 clears and -1 is what the
// inverting routines pass. chave names the grid's id column, and limite caps the rows, as with the
// 50 of marcarRomaneio.
void TF_eDoc_Base::marcarLinhas(ui::GridView* grid, db::Query* lista, const QString& chave, int valor, int limite)
{
    // A tick here is no user's tick of one CTe: the tick handler stays out.
    const bool antes = marcandoEmMassa_;
    marcandoEmMassa_ = true;
    // Puts back the earlier value instead of false, because marcarRomaneio can call in with the
    // flag already set and still needs it afterwards. The guard also runs when marking throws.
    const auto fim = qScopeGuard([this, antes] { marcandoEmMassa_ = antes; });
    marcarLinhasDaGrade(grid, lista, chave, valor, limite);
}

void TF_eDoc_Base::marcarOrdemCompra(int valor)
{
    reabrir(Q_OrdemCompra);
    marcarLinhas(DBTVOrdemCompra, Q_OrdemCompra, kIdNota, valor);
}

void TF_eDoc_Base::marcarCTe(int valor)
{
    reabrir(Q_Cte);
    marcarLinhas(cxGridDBTCTeAvulso, Q_Cte, kIdCteSelecao, valor);
}

void TF_eDoc_Base::marcarViagem(int valor)
{
    reabrir(Q_Viagem);
    marcarLinhas(cxGridDBTViagem, Q_Viagem, kIdCteSelecao, valor);
}

void TF_eDoc_Base::marcarRomaneio(int valor)
{
    // The question comes only for ticking more than 50 rows. With 120 rows, Yes clears all ticks
    // and then ticks 50, while No falls through and ticks all 120. With exactly 50 rows nothing is
    // asked.
    reabrir(Q_Romaneio);
    Q_Romaneio->disableControls();
    const auto habilita = qScopeGuard([this] { Q_Romaneio->enableControls(); });
    if (valor == 1 && DBTVRomaneio->rowCount() > 50
        && ui::messageBox(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), QStringLiteral("Atenção"),
                          ui::MsgKind::Confirmation, ui::mbYesNo)
               == ui::mrYes) {
        // The rows are cleared first because marking with a limit of 50 would otherwise leave
        // earlier ticks standing beyond it. The flag covers these posts as well as the
        // marcarLinhas call below, since its guard lives until the return.
        marcandoEmMassa_ = true;
        const auto fim = qScopeGuard([this] { marcandoEmMassa_ = false; });
        for (Q_Romaneio->first(); !Q_Romaneio->eof(); Q_Romaneio->next()) {
            Q_Romaneio->edit();
            Q_Romaneio->fieldByName(kSel).setAsInteger(0);
            Q_Romaneio->post();
        }
        marcarLinhas(DBTVRomaneio, Q_Romaneio, kIdNota, 1, 50);
        return;
    }
    marcarLinhas(DBTVRomaneio, Q_Romaneio, kIdNota, valor);
}

// Works on the ticks as they stand, so unlike marcarOrdemCompra it does not call reabrir first.
// The other inverting routines follow the same rule.
void TF_eDoc_Base::inverterOrdemCompra() { marcarLinhas(DBTVOrdemCompra, Q_OrdemCompra, kIdNota, -1); }

void TF_eDoc_Base::inverterCTe() { marcarLinhas(cxGridDBTCTeAvulso, Q_Cte, kIdCteSelecao, -1); }

void TF_eDoc_Base::inverterViagem() { marcarLinhas(cxGridDBTViagem, Q_Viagem, kIdCteSelecao, -1); }

void TF_eDoc_Base::inverterRomaneio()
{
    Q_Romaneio->disableControls();
    const auto habilita = qScopeGuard([this] { Q_Romaneio->enableControls(); });
    marcarLinhas(DBTVRomaneio, Q_Romaneio, kIdNota, -1);
}

void TF_eDoc_Base::marcarMDFe(int valor)
{
    reabrir(Q_MDFe);
    marcarLinhas(cxGridDBTVMDFe, Q_MDFe, QStringLiteral("ID_MDFE"), valor);
}

void TF_eDoc_Base::inverterMDFe() { marcarLinhas(cxGridDBTVMDFe, Q_MDFe, QStringLiteral("ID_MDFE"), -1); }

// ---- selections

void TF_eDoc_Base::selecionarGrade(ui::GridView* grid, const QString& chave, const QString& reentrega, int lista)
{
    // The rows as the grid shows them: a row a filter hides is never selected.
    QList<qint64> ids;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->rowValue(r, kSel).toInt() != 1)
            continue;
        ids << grid->rowValue(r, chave).toLongLong();
        // An empty reentrega means the grid has no such column and skips the count. The counter is
        // only added to here, so successive calls accumulate.
        if (!reentrega.isEmpty() && grid->rowValue(r, reentrega).toString() == QLatin1String("Sim"))
            ++V_QtdeReentradaSelecionado;
    }
    frame::InsereClausulaIn(lista, ids);
}

// ---- one CTe ticked

void TF_eDoc_Base::cxGridDBTCTeAvulsoSELPropertiesEditValueChanged() { aoMarcarCTe(cxGridDBTCTeAvulso); }

void TF_eDoc_Base::cxGridDBTViagemSelPropertiesEditValueChanged() { aoMarcarCTe(cxGridDBTViagem); }

// Rebuilds the whole selection from the grid at each tick instead of adding or removing one id,
// then lets the last row of the reopened selection decide the buttons.
void TF_eDoc_Base::aoMarcarCTe(ui::GridView* grid)
{
    // Emptied first so that a CTe just unticked does not linger in list 1.
    frame::LimpaClausulaIn(1);
    grid == cxGridDBTCTeAvulso ? selecionarCTeAvulso() : selecionarCTeViagem();
    reabrir(Q_CTeSelecionado);
    Q_CTeSelecionado->last();
    // Guards both field reads: an empty selection yields an empty especie, which lands in the last
    // branch and disables the operations.
    const bool vazio = Q_CTeSelecionado->isEmpty();
    const QString especie = vazio ? QString() : Q_CTeSelecionado->fieldByName(QStringLiteral("especie")).asString();
    if (especie == QLatin1String("CTe")) {
        habilitarBotoes(true, true);
    } else if (especie == QLatin1String("CT")) {
        // A paper CTe is only printed.
        btnImprime->setEnabled(true);
        btnPreview->setEnabled(true);
        for (ui::Button* b : {btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza,
                              btnDocumentos, BtnCertificados})
            b->setEnabled(false);
        btnTermoCompromisso->setVisible(false);
    } else {
        habilitarBotoes(false, false);
    }
    // Must stay after the branches, because it overrides them: a paper CT issued outside the
    // system had btnCancela disabled just above and gets it back here.
    if (!vazio && Q_CTeSelecionado->fieldByName(QStringLiteral("documento_emitido_fora_sistema")).asInteger() == 1)
        btnCancela->setEnabled(true);
}

// The buttons of extras are a subset of the first loop, so extras matters only when habilitar is
// false: (false, true) leaves just those five enabled. Only the enabled state changes, not
// visibility.
void TF_eDoc_Base::habilitarBotoes(bool habilitar, bool extras)
{
    for (ui::Button* b : {btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta,
                          btnInutiliza, btnEncerra, btnAtualizaStatus, btnObservacoesRomaneio, btnDocumentos,
                          btnTermoCompromisso, btnObservacoesCompraGado, btnComprovante})
        b->setEnabled(habilitar);
    // A status query's button waits for its timer: enabling the operations does not give it back.
    if (habilitar && !botaoStatusLiberado())
        btnAtualizaStatus->setEnabled(false);
    if (extras)
        for (ui::Button* b :
             {btnObservacoesRomaneio, btnDocumentos, btnTermoCompromisso, btnObservacoesCompraGado, btnComprovante})
            b->setEnabled(true);
}

// The trip tab counts only while the window is visible; the CTe tab counts either way.
bool TF_eDoc_Base::abaCTeAtiva() const
{
    ui::TabSheet* aba = abaAtiva();
    return aba == TabSheetCTe || (aba == TabSheetViagem && isVisible());
}

bool TF_eDoc_Base::abaDeNotas() const
{
    ui::TabSheet* aba = abaAtiva();
    return aba == TabSheetNFe || aba == TabSheetRomaneio_ || aba == TabSheetOrdemCompra;
}

// Any tab other than the trip one falls back to the CTe grid, so check abaCTeAtiva first where the
// tab matters.
ui::GridView* TF_eDoc_Base::gradeCTeDaAba() const
{
    return abaAtiva() == TabSheetViagem ? cxGridDBTViagem : cxGridDBTCTeAvulso;
}

bool TF_eDoc_Base::abaNFSeAtiva() const { return abaAtiva() == TabSheetNFSe && isVisible(); }

bool TF_eDoc_Base::abaMDFeAtiva() const { return abaAtiva() == TabSheetMDFe && isVisible(); }

QString TF_eDoc_Base::tipoAbaAtiva() { return documentoDaAba()->tipo(); }

} // namespace edoc
