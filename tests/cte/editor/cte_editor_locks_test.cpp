// Which tabs and inputs of the editor are open: by finality and category, service type, origin and release
// state, for new, existing and substitute CTe; the lock routine itself; the taker document's CNPJ.
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QRegularExpression>

using namespace ui::testing;

namespace {

// Faces the lock routine gives to plain edits: clMenu when it closes them, clWhite when it opens
// them. They serve the test of the routine itself; the window test resolves its colour names where
// it needs them.
const QColor kMenu = ui::colorFromName(QStringLiteral("clMenu"));
const QColor kWhite = ui::colorFromName(QStringLiteral("clWhite"));

class CteEditorLocksTest : public CteEditorTest {
protected:
    // Seven visibility flags read from the open editor. The case table fills them by position, so
    // a new or moved member means reordering each row there. The last one, chave, belongs to a
    // database edit, not to a tab.
    struct Tabs {
        bool normal, substituicao, complemento, anulacao, subcontratacao, cobranca, chave;
        // Comparing all members at once lets one EXPECT_EQ cover the whole set, so a tab that
        // stays open by mistake fails as surely as one that is missing.
        bool operator==(const Tabs&) const = default;
    };
    static Tabs tabs(cte::TF_CteDetalhe& ed)
    {
        // The order follows the members of Tabs. The key edit is asked with isVisibleTo, which
        // tells whether it would show inside the editor, whether or not the window itself is on
        // screen.
        return {ed.tbsCteNormal->tabVisible(),
                ed.tbsCteSubstituicao->tabVisible(),
                ed.tbsCteComplementoValores->tabVisible(),
                ed.tbsCteAnulacaoValores->tabVisible(),
                ed.tbsDespesaSubContratacao->tabVisible(),
                ed.TabSheetCobranca->tabVisible(),
                ed.dbeChaveAcessoReferenciada->isVisibleTo(&ed)};
    }
    static std::string describe(const Tabs& t)
    {
        // Flags print as 1 or 0. Finality 0 with the receivable category gives "normal 1 subst 0
        // compl 0 anul 0 subcontr 0 cobranca 1 chave 1", which names the wrong tab when the
        // comparison fails.
        return QStringLiteral("normal %1 subst %2 compl %3 anul %4 subcontr %5 cobranca %6 chave %7")
            .arg(t.normal)
            .arg(t.substituicao)
            .arg(t.complemento)
            .arg(t.anulacao)
            .arg(t.subcontratacao)
            .arg(t.cobranca)
            .arg(t.chave)
            .toStdString();
    }
    // The inputs of the main panel that the release state opens and closes.
    static std::vector<ui::Control*> panelInputs(cte::TF_CteDetalhe& ed)
    {
        // One input of each sort is listed: database edits, a plain edit, buttons, a memo. Only
        // their enabled state is compared, which they share through ui::Control.
        return {ed.dbeNumeroNota,   ed.dbeDataSaida,
                ed.dbeModal,        ed.dbeFormaPagamento,
                ed.edtRota,         ed.btnRota,
                ed.btnNovaRota,     ed.memObservacoesGerais,
                ed.dbeCNPJEmitente, ed.edtDifaAliquotaUFDestino};
    }
};

// Held as UTF-8 bytes because of the accents, so each use converts it with fromUtf8; QLatin1String
// would garble the text and the expected message would no longer match.
const char* kSubstituteRefused = "Atenção! Esta operação é Permitida Somente no Cadastro de Viagem.";

// Finality and category decide the tabs of "Dados", "Cobrança", the sub-contracting expenses and the
// referenced key, whether the CTe is new, stored, or a substitute of the register's substitution process.
TEST_F(CteEditorLocksTest, FinalityAndCategoryChooseTheTabsAndOnlyTheSubstitutionProcessMakesASubstitute)
{
    // Finality picks the page: 0 normal, 1 complement, 2 annulment, 3 normal plus substitution.
    // Category adds billing (receivable or both) and expenses (sub-contracting or both), but
    // finalities 2 and 3 hide the expenses even for both. Only finality 2 hides the key.
    const struct {
        int finalidade;
        int categoria;
        Tabs esperado;
    } cases[] = {
        {0, kCategoriaReceber, {true, false, false, false, false, true, true}},
        {0, kCategoriaSubcontratacao, {true, false, false, false, true, false, true}},
        {1, kCategoriaAmbas, {false, false, true, false, true, true, true}},
        {1, kCategoriaNenhuma, {false, false, true, false, false, false, true}},
        {2, kCategoriaAmbas, {false, false, false, true, false, true, false}},
        {3, kCategoriaAmbas, {true, true, false, false, false, true, true}},
        {3, kCategoriaNenhuma, {true, true, false, false, false, false, true}},
    };
    // Raised before each use, so the seven rows become CTe 9201 to 9207 and no case meets the row
    // of another.
    int id = 9200;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("finality %1 category %2").arg(c.finalidade).arg(c.categoria).toStdString());
        // stored: the show applies it, a stored substitute without a message
        addCte(++id, {{QStringLiteral("tipo_cte"), QString::number(c.finalidade)},
                      {QStringLiteral("id_categoria_cte"), QString::number(c.categoria)}});
        auto w = openRegister();
        // The checks run in the callback while the editor is open, and the callback ends by
        // closing it. That pattern holds for the other editor callbacks here too.
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            EXPECT_EQ(tabs(ed), c.esperado) << describe(tabs(ed));
            closeEditor(ed);
        });
        // picked for a new CTe: allowed for a substitute only inside the substitution process
        for (const QString& origem : {QStringLiteral("N"), QStringLiteral("S")}) {
            SCOPED_TRACE(origem.toStdString());
            w->v_origem = origem;
            // Of the fourteen picks only two are refused: the two rows of finality 3 with origin
            // N. With S the same rows must show their full set of tabs.
            const bool refused = c.finalidade == 3 && origem == QLatin1String("N");
            // Queued before the editor opens, because the message comes up during the pick and
            // needs its answer by then.
            if (refused)
                session->dialogs.answer(ui::mrOk, QString::fromUtf8(kSubstituteRefused));
            novo(*w, [&](cte::TF_CteDetalhe& ed) {
                // The category goes in before the finality is picked, since the tabs compared
                // right after the pick depend on both values.
                field(ed, "ID_CATEGORIA_CTE").setAsInteger(c.categoria);
                pickEntry(ed.dbeFinalidadeEmissao, c.finalidade);
                if (refused) {
                    // Looks at the last message only: the dialogs are not cleared between cases,
                    // so the second refused row finds the first one's message still in the list.
                    EXPECT_EQ(session->dialogs.messages().back(), QString::fromUtf8(kSubstituteRefused));
                    EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
                    // The refusal puts the finality back to 0 in the record itself, not just in
                    // the box.
                    EXPECT_EQ(field(ed, "TIPO_CTE").asInteger(), 0);
                    // leaving the box applies the finality it holds now
                    focus(ed.dbeFinalidadeEmissao);
                    // With the finality back at 0, the exit must show the normal page and hide the
                    // substitution page.
                    leave();
                    EXPECT_FALSE(tabs(ed).substituicao);
                    EXPECT_TRUE(tabs(ed).normal);
                } else {
                    EXPECT_EQ(field(ed, "TIPO_CTE").asInteger(), c.finalidade);
                    EXPECT_EQ(tabs(ed), c.esperado) << describe(tabs(ed));
                }
                closeEditor(ed);
            });
        }
        w->v_origem = QStringLiteral("N");
    }
    // a stored CTe whose finality becomes a substitute in the editor is refused as a new one is
    addCte(9299);
    auto w = openRegister();
    altera(*w, 9299, [&](cte::TF_CteDetalhe& ed) {
        // Written straight to the field, so the box has seen no pick and its exit handler is the
        // one that has to notice the 3.
        field(ed, "TIPO_CTE").setAsInteger(3);
        session->dialogs.answer(ui::mrOk, QString::fromUtf8(kSubstituteRefused));
        // Called directly, the handler lets its Abort reach the test. In the refused pick above
        // the handling stays inside the user interface and no exception comes out.
        EXPECT_THROW(ed.dbeFinalidadeEmissaoExit(), ui::Abort);
        EXPECT_EQ(field(ed, "TIPO_CTE").asInteger(), 0);
        closeEditor(ed);
    });
}

TEST_F(CteEditorLocksTest, TheServiceTypeShowsThePreviousDocumentsOnOpeningAndAfterAPick)
{
    // The two rows differ only in service type: 0 must hide the previous documents and 2 must show
    // them.
    addCte(9301, {{QStringLiteral("tipo_servico"), QStringLiteral("0")}});
    addCte(9302, {{QStringLiteral("tipo_servico"), QStringLiteral("2")}});
    auto w = openRegister();
    for (const auto& [id, visivel] : {std::pair{9301, false}, std::pair{9302, true}}) {
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            EXPECT_EQ(ed.tabSheetDocAnterior->tabVisible(), visivel) << id;
            closeEditor(ed);
        });
    }
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        // The CTe opened just before, 9302, had the page visible, so a new one in the same
        // register has to hide it rather than inherit it.
        EXPECT_FALSE(ed.tabSheetDocAnterior->tabVisible());
        // Picked by its text; the record receives the code 2, the same value that opens the page
        // for the stored CTe. Going back to Normal must hide it again, so the rule works in both
        // directions.
        pickEntry(ed.dbeTipoServico, QStringLiteral("Redespacho"));
        EXPECT_EQ(field(ed, "TIPO_SERVICO").asInteger(), 2);
        EXPECT_TRUE(ed.tabSheetDocAnterior->tabVisible());
        pickEntry(ed.dbeTipoServico, QStringLiteral("Normal"));
        EXPECT_FALSE(ed.tabSheetDocAnterior->tabVisible());
        closeEditor(ed);
    });
}

// Origin and release state decide the modal list, the DIFAL inputs, the main panel and the release button;
// the tool bar stays open.
TEST_F(CteEditorLocksTest, OriginAndReleaseStateOpenOrCloseTheWindow)
{
    int id = 9400;
    for (const char* origem : {"M", "V", "I"}) {
        for (const int fechado : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("origin %1 closed %2").arg(QLatin1String(origem)).arg(fechado).toStdString());
            // The values handed to addCte are SQL text: strings bring their own quotes, as in 'M',
            // while numbers go bare.
            addCte(++id, {{QStringLiteral("origem"), QStringLiteral("'%1'").arg(QLatin1String(origem))},
                          {QStringLiteral("fechado"), QString::number(fechado)}});
            auto w = openRegister();
            const bool importado = QLatin1String(origem) == QLatin1String("I");
            const bool manual = QLatin1String(origem) == QLatin1String("M");
            const bool aberto = fechado == 0 && !importado;
            altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
                // An imported CTe is offered six modals, the others just one, whatever the release
                // state.
                EXPECT_EQ(ed.Q_Modalidade->recordCount(), importado ? 6 : 1);
                // Read-only and colour follow the origin alone. A released CTe of origin M
                // therefore keeps these edits writable and white, although
                // edtDifaAliquotaUFDestino, which is also a panel input, is disabled by its
                // release state.
                for (ui::DBEdit* e :
                     {ed.edtDifaAliquotaUFDestino, ed.edtDifaPercentualPobreza, ed.edtAliquotaReducaoUfDest}) {
                    EXPECT_EQ(e->readOnly(), !manual) << e->name().toStdString();
                    const QString face = manual ? QStringLiteral("clWhite") : QStringLiteral("clBtnFace");
                    EXPECT_EQ(e->color(), ui::colorFromName(face)) << e->name().toStdString();
                }
                for (ui::Control* c : panelInputs(ed))
                    EXPECT_EQ(c->enabled(), aberto) << c->name().toStdString();
                for (ui::SpeedButton* b : {ed.B_Novo, ed.B_Grava, ed.B_Sair})
                    EXPECT_TRUE(b->enabled()) << b->name().toStdString();
                // The caption names the next step, not the present state: a released CTe offers
                // the return to typing. It is set for imported ones as well, where the button is
                // hidden.
                EXPECT_EQ(ed.b_Fechar->caption(),
                          fechado ? QStringLiteral("Retornar Digitação") : QStringLiteral("Liberar Emissão"));
                EXPECT_EQ(ed.b_Fechar->isVisibleTo(&ed), !importado);
                // a released or imported CTe takes no finality nor referenced key
                EXPECT_EQ(ed.dbeChaveAcessoReferenciada->enabled(), aberto);
                EXPECT_EQ(ed.dbeFinalidadeEmissao->enabled(), aberto);
                closeEditor(ed);
            });
        }
    }
}

TEST_F(CteEditorLocksTest, ANegativeDifalValueIsRed)
{
    // the server's DIFAL of a typed CTe: 7 % at the end less 12 % interstate on 1000.00, all of it the end's
    addCte(9451, {{QStringLiteral("valor_prestacao_servico_total"), QStringLiteral("1000")},
                  {QStringLiteral("difa_aliquota_interestadual"), QStringLiteral("12")},
                  {QStringLiteral("difa_aliquota_uf_destino"), QStringLiteral("7")},
                  {QStringLiteral("difa_percentual_partilha"), QStringLiteral("100")}});
    // Pins the premise in the database before any colour is looked at: 1000.00 x (7 - 12) % =
    // -50.00, and a share of 100 % leaves 0.00 for the start. If this fails, the colours below
    // would prove nothing.
    ASSERT_EQ(value(QStringLiteral("SELECT concat_ws('/', difa_valor_icms_uf_destino, difa_valor_icms_uf_inicio) "
                                   "FROM talmo_fis.cte WHERE id_cte = 9451")),
              QStringLiteral("-50.00/0.00"));
    auto w = openRegister();
    altera(*w, 9451, [&](cte::TF_CteDetalhe& ed) {
        // The sign alone makes the difference: -50.00 is red, while the zero beside it stays
        // black.
        EXPECT_EQ(ed.edtDifaValorICMSDestino->fontColor(), ui::colorFromName(QStringLiteral("clRed")));
        EXPECT_EQ(ed.edtDifaValorICMSInicio->fontColor(), ui::colorFromName(QStringLiteral("clBlack")));
        // The edit shows a decimal comma, whereas the same value read as SQL text above has a
        // point.
        EXPECT_EQ(ed.edtDifaValorICMSDestino->text(), QStringLiteral("-50,00"));
        closeEditor(ed);
    });
}

// Builds a small form with the kinds of control the routine must tell apart, closes it, then opens
// it. The routine is static and takes any container, so neither an editor nor a stored CTe is
// needed.
TEST(CteEditorLockRoutine, ClosesEveryInputByItsKindAndNeverOpensAMarkedOne)
{
    UiSession session;
    auto form = ui::makeForm<ui::Form>(nullptr, QStringLiteral("F_Bloqueio"));
    auto* painel = new ui::Panel(form.get(), QStringLiteral("pnlPrincipal"));
    auto* edit = new ui::Edit(painel, QStringLiteral("edtTexto"));
    auto* dbEdit = new ui::DBEdit(painel, QStringLiteral("dbeTexto"));
    // Stands for an edit that was read-only beforehand: it is enabled and disabled like the rest,
    // but must keep its own clBtnFace through both passes.
    auto* leitura = new ui::DBEdit(painel, QStringLiteral("dbeLeitura"));
    leitura->setReadOnly(true);
    leitura->setColor(ui::colorFromName(QStringLiteral("clBtnFace")));
    auto* data = new ui::DateEdit(painel, QStringLiteral("edtData"));
    auto* memo = new ui::Memo(painel, QStringLiteral("memTexto"));
    auto* botao = new ui::Button(painel, QStringLiteral("btnAcao"), QStringLiteral("Ação"));
    auto* radio = new ui::RadioButton(painel, QStringLiteral("rdbOpcao"), QStringLiteral("Opção"));
    auto* rotulo = new ui::Label(painel, QStringLiteral("lblRotulo"), QStringLiteral("Rótulo"));
    // A panel inside the panel, whose check box shows that the routine goes down through nested
    // containers.
    auto* interno = new ui::Panel(painel, QStringLiteral("pnlInterno"));
    auto* marca = new ui::CheckBox(interno, QStringLiteral("chkInterna"), QStringLiteral("Interna"));
    auto* marcado = new ui::Panel(painel, QStringLiteral("pnlMarcado"));
    // A tag of 1 is the mark. Here it sits on the container, and the button inside gets none of
    // its own, so the test shows that the mark covers what the panel holds.
    marcado->tag = 1;
    auto* dentroDoMarcado = new ui::SpeedButton(marcado, QStringLiteral("btnDentro"), QStringLiteral("..."));
    auto* editMarcado = new ui::Edit(painel, QStringLiteral("edtMarcado"));
    editMarcado->tag = 1;

    // Holds the inputs that must follow both passes. The two marked ones are left out because they
    // close with the rest but do not open again.
    const std::vector<ui::Control*> inputs{edit, dbEdit, leitura, data, memo, botao, radio, marca};
    cte::TF_CteDetalhe::bloqueiaControles(painel, false);
    for (ui::Control* c : inputs)
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();
    // The mark has no effect on closing: marked controls are disabled like the others.
    EXPECT_FALSE(dentroDoMarcado->enabled());
    EXPECT_FALSE(editMarcado->enabled());
    for (ui::Control* c : std::vector<ui::Control*>{edit, dbEdit, data})
        EXPECT_EQ(c->color(), kMenu) << c->name().toStdString();
    EXPECT_EQ(leitura->color(), ui::colorFromName(QStringLiteral("clBtnFace")));
    // labels and panels are not inputs
    EXPECT_TRUE(rotulo->enabled());
    // The nested panel stays enabled although its check box was closed, so each input is switched
    // by itself and not through its container.
    EXPECT_TRUE(interno->enabled());

    cte::TF_CteDetalhe::bloqueiaControles(painel, true);
    for (ui::Control* c : inputs)
        EXPECT_TRUE(c->enabled()) << c->name().toStdString();
    for (ui::Control* c : std::vector<ui::Control*>{edit, dbEdit, data})
        EXPECT_EQ(c->color(), kWhite) << c->name().toStdString();
    EXPECT_EQ(leitura->color(), ui::colorFromName(QStringLiteral("clBtnFace")));
    // The second half of the rule: a pass that opens everything else leaves these two closed,
    // which is what keeps an identity lock in place when a window is opened again.
    EXPECT_FALSE(dentroDoMarcado->enabled());
    EXPECT_FALSE(editMarcado->enabled());
}

// An existing CTe keeps emitter, category, emission date, service type and finality locked, also when its
// release state opens the window again; its searches do nothing, from the button or from F3.
TEST_F(CteEditorLocksTest, AnExistingCteKeepsItsIdentityLockedWhenTheWindowOpensAgain)
{
    addCte(9501, {{QStringLiteral("fechado"), QStringLiteral("1")},
                  {QStringLiteral("id_categoria_cte"), QString::number(kCategoriaReceber)}});
    auto w = openRegister();
    altera(*w, 9501, [&](cte::TF_CteDetalhe& ed) {
        // Run twice, once on the released CTe and once after it returns to typing, so the same
        // locks must survive the opening pass.
        const auto locked = [&] {
            EXPECT_TRUE(ed.edtEmitente->readOnly());
            EXPECT_TRUE(ed.edtCodigoCategoria->readOnly());
            EXPECT_TRUE(ed.dbeDataEmissao->readOnly());
            for (ui::DBLookupComboBox* box : {ed.dbeTipoServico, ed.dbeFinalidadeEmissao}) {
                EXPECT_TRUE(box->readOnly()) << box->name().toStdString();
                EXPECT_FALSE(box->enabled()) << box->name().toStdString();
            }
            // The tag of 1 is the mark that the lock routine respects when it opens controls;
            // being disabled alone would not outlast that pass.
            for (ui::SpeedButton* b : {ed.btnPesquisaEntidade, ed.btnPesquisaCategoria}) {
                EXPECT_FALSE(b->enabled()) << b->name().toStdString();
                EXPECT_EQ(b->tag, 1) << b->name().toStdString();
            }
        };
        locked();
        EXPECT_FALSE(ed.dbeNumeroNota->enabled());
        // back to typing: the rest opens, the identity does not
        field(ed, "FECHADO").setAsInteger(0);
        // Applies the value now held in FECHADO to the window, which is the moment the identity
        // locks could be lost.
        ed.atualizaEstadoFechado();
        EXPECT_TRUE(ed.dbeNumeroNota->enabled());
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Liberar Emissão"));
        locked();
        // F3 and the search buttons open no search on a read-only code
        for (ui::DBEdit* code : {ed.edtEmitente, ed.edtCodigoCategoria}) {
            focus(code);
            pressKey(ui::VK_F3);
        }
        // The handlers are called directly because a disabled button takes no click; they must
        // refuse by themselves.
        ed.btnPesquisaEntidadeClick();
        ed.btnPesquisaCategoriaClick();
        // Only the editor itself may be in the list of modal windows. A search opened by F3 or by
        // either handler would add a second name.
        EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_CteDetalhe")});
        closeEditor(ed);
    });
    // a new CTe opens them
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_FALSE(ed.edtCodigoCategoria->readOnly());
        EXPECT_FALSE(ed.dbeDataEmissao->readOnly());
        for (ui::Control* c : std::vector<ui::Control*>{ed.dbeTipoServico, ed.dbeFinalidadeEmissao,
                                                        ed.btnPesquisaEntidade, ed.btnPesquisaCategoria})
            EXPECT_TRUE(c->enabled()) << c->name().toStdString();
        // The mark has to be taken off as well. Left at 1 from the existing CTe shown before, it
        // would keep the button closed at the next opening pass.
        EXPECT_EQ(ed.btnPesquisaCategoria->tag, 0);
        EXPECT_TRUE(ed.edtCodigoCategoria->focused());
        closeEditor(ed);
    });
}

TEST_F(CteEditorLocksTest, ASubstituteCannotStartAnotherCteNorChangeItsFinalityOrKey)
{
    const QString chave = QStringLiteral("50240111222333000181570010000000011000000019");
    // 9601 is the CTe being replaced; 9602 points at it, and the substitution process below names
    // it again.
    addCte(9601);
    addCte(9602, {{QStringLiteral("tipo_cte"), QStringLiteral("3")},
                  {QStringLiteral("id_cte_substituido"), QStringLiteral("9601")},
                  {QStringLiteral("chave_acesso_referenciado"), QStringLiteral("'%1'").arg(chave)}});
    auto w = openRegister();
    // These four controls are locked and opened together: both ways to start a new CTe, the
    // finality and the referenced key.
    const auto substituteLocks = [](cte::TF_CteDetalhe& ed, bool locked) {
        EXPECT_EQ(ed.B_Novo->enabled(), !locked);
        EXPECT_EQ(ed.Novo1->enabled(), !locked);
        EXPECT_EQ(ed.dbeFinalidadeEmissao->enabled(), !locked);
        EXPECT_EQ(ed.dbeChaveAcessoReferenciada->enabled(), !locked);
    };
    // the show loads the source of the referenced key, which no authorised CTe has here
    const QString naoEncontrada =
        QStringLiteral("ATENÇÃO. Chave de Acesso não encontrada ou o CTe não esta autorizado");
    // Must be queued before the editor opens, since the warning appears during the show, ahead of
    // the callback.
    session->dialogs.answer(ui::mrOk, naoEncontrada);
    altera(*w, 9602, [&](cte::TF_CteDetalhe& ed) {
        substituteLocks(ed, true);
        EXPECT_EQ(session->dialogs.messages(), QStringList{naoEncontrada});
        closeEditor(ed);
    });
    // the register's substitution process
    session->dialogs.answer(ui::mrOk, naoEncontrada);
    // Registered for the next editor shown, because setarSubstituto opens the window on its own
    // and returns only after these checks have run and closed it.
    session->modal.once<cte::TF_CteDetalhe>([&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(field(ed, "TIPO_CTE").asInteger(), 3);
        EXPECT_TRUE(ed.tbsCteSubstituicao->tabVisible());
        substituteLocks(ed, true);
        closeEditor(ed);
    });
    w->setarSubstituto(chave, 9601, 1, fx::kEmitente1, 9603);
    // the window is the register's one: a normal CTe finds it open again
    w->v_origem = QStringLiteral("N");
    // Both marks of the substitution process are taken back by hand, so that the next CTe counts
    // as a normal one.
    w->emProcessoSubstituicao = false;
    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        substituteLocks(ed, false);
        closeEditor(ed);
    });
}

// The CNPJ of the document the taker issued needs 14 digits; an empty field passes whatever the mask keeps.
TEST_F(CteEditorLocksTest, TheTakerDocumentsCnpjNeedsFourteenDigits)
{
    const char* aviso = "É necessário informar um CNPJ válido com 14 digitos! Por favor verifique!";
    // Removes the configured mask when the test ends, also when it ends early. Declared ahead of
    // the loop, it outlives the registers opened inside.
    struct Clean {
        ~Clean() { exec(QStringLiteral("DELETE FROM talmo.config_talmo")); }
    } clean;
    // The masks differ only in their middle part, 0 or 1. Both runs must give the same verdicts,
    // whether or not the punctuation is kept in the text.
    for (const char* mascara : {"99.999.999/9999-99;0;_", "99.999.999/9999-99;1;_"}) {
        SCOPED_TRACE(mascara);
        // Delete and insert in one go leave exactly one configuration row, in place before the
        // register opens.
        exec(QStringLiteral("DELETE FROM talmo.config_talmo;"
                            "INSERT INTO talmo.config_talmo (mascara_cnpj) VALUES ('%1')")
                 .arg(QLatin1String(mascara)));
        addCte(9701, {{QStringLiteral("tipo_cte"), QStringLiteral("3")}});
        auto w = openRegister();
        altera(*w, 9701, [&](cte::TF_CteDetalhe& ed) {
            selectPage(ed.tbsCteNormal);
            selectPage(ed.tbsCteSubstituicao);
            // the document's fields open with the taker's information option
            click(ed.rdbTomadorContribuinte);
            click(ed.rdbInfNfeCteTomador);
            session->dialogs.answer(ui::mrOk, QString::fromUtf8(aviso));
            // Thirteen digits, one short of the needed fourteen: the warning comes up on leaving
            // the edit and the field ends up null instead of keeping the partial number.
            typeAndLeave(ed.dbeCNPJEmitente, QStringLiteral("1122233300018"));
            EXPECT_EQ(session->dialogs.messages(), QStringList{QString::fromUtf8(aviso)});
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning);
            EXPECT_TRUE(field(ed, "CTESUB_CNPJ").isNull());

            typeAndLeave(ed.dbeCNPJEmitente, QStringLiteral("11222333000181"));
            // Anything but digits is taken out before comparing, because the stored text may carry
            // the punctuation of the mask.
            EXPECT_EQ(field(ed, "CTESUB_CNPJ").asString().remove(QRegularExpression(QStringLiteral("[^0-9]"))),
                      QStringLiteral("11222333000181"));
            typeAndLeave(ed.dbeCNPJEmitente, QString());
            // Still the one warning from the short number: neither the full CNPJ nor the emptied
            // field has added another.
            EXPECT_EQ(session->dialogs.shown().size(), 1u);
            closeEditor(ed);
        });
        // Frees id 9701 for the second mask, and the cleared dialogs let the exact message list
        // start again from nothing.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte"));
        session->dialogs.clear();
    }
}

} // namespace
