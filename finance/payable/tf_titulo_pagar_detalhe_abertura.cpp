// The opening of the payable-title editor: the design state first, then the steps in order; the control
// rule of the change and view modes; the forecast and issue-date rules.
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

QColor branco() { return ui::colorFromName(QStringLiteral("clWindow")); }
QColor cinza() { return ui::colorFromName(QStringLiteral("clBtnFace")); }
QColor corMenu() { return ui::colorFromName(QStringLiteral("clMenu")); }

// A setting counts as on only when its text is exactly "1"; a value such as "S" or "2" reads as
// off.
bool config1(const char* coluna)
{
    return frame::ValorConfiguracao(QLatin1String(coluna)).toString() == QLatin1String("1");
}

} // namespace

// EstadoInicial reopens this list and step 23 of Abertura closes it, so a header field left out of
// it would keep the state of the title shown before. edtDataEmissao is not in it, and both callers
// switch it in a line of their own.
std::vector<ui::Control*> TF_Titulo_Pagar_Detalhe::camposCabecalho() const
{
    return {DBEdit1,       DBEdit2,       DBEdit13,          DBEdit15,      DBEdit18,       DBEdit20,
            edtIndice,     edtValor,      edtJurosMulta,     edtJurosMora,  edtValorJuros,  edtMulta,
            edtMoraDiaria, edtDespesas,   edtNumeroTituloBanco, edtDescontoDiario, edtBanco, edtTaxaBoleto,
            dbdtDocumento, edtVencimentoOriginal, edtVencimento, edtDataDesconto, mObservacao, mObservacaoPagFor,
            cbTipoDesconto, edtDesconto,  RG_Origem};
}

// Keeps the colour in step with the enabled state, for callers that change a field outside the
// recolouring of step 34. The read-only flag is left as it is.
void TF_Titulo_Pagar_Detalhe::habilita(ui::Control* campo, bool on)
{
    campo->setEnabled(on);
    campo->setColor(on ? branco() : cinza());
}

// Writes both flags in both cases, so with the setting off it also reopens a DBEdit20 that an
// earlier step had closed. Whatever must differ from the setting, such as the company of a new
// title in step 19, has to come after this call.
void TF_Titulo_Pagar_Detalhe::replicacao()
{
    const bool travada = config1("UTILIZA_REPLICACAO_DADOS");
    DBEdit20->setEnabled(!travada);
    DBEdit20->setReadOnly(travada);
}

// Takes the form back to one known state before each opening. Many steps of Abertura only close or
// only open something and count on starting from here; a control they change and this method does
// not reset would carry over from one title to the next.
void TF_Titulo_Pagar_Detalhe::EstadoInicial()
{
    desanexaNotas_ = false;
    // a right read for an earlier title is not this title's
    altera_distribuicao = false;
    // The field is cleared before any title data is read, because step 12 reads the right only for
    // approved titles and view mode uses the field for every title.
    habilitaBotoesCusto(true, true, true);
    // What an earlier title may have left: read-only fields, disabled items, the hidden "&Novo".
    for (ui::Control* c : camposCabecalho()) {
        c->setEnabled(true);
        c->setReadOnly(false);
    }
    edtDataEmissao->setEnabled(true);
    edtDataEmissao->setReadOnly(false);
    // Steps 22, 25 and 30 close single items of the group, so enabling the group as a whole is not
    // enough to give them back.
    for (int i = 0; i < RG_Origem->items().size(); ++i)
        RG_Origem->setItemEnabled(i, true);
    B_Novo->setVisible(true);
    B_Novo->setEnabled(true);
    Novo1->setVisible(true);
    Novo1->setEnabled(true);
    // Step 32 takes the shortcut away for contract titles; without this line the Insert key would
    // stay dead for the next title.
    Novo1->setShortCut(ui::shortCut(ui::VK_INSERT));
    b_parcela->setVisible(true);
    // These start hidden, so the origin change that FormShow runs next works from the same state
    // for each title.
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblContrato, DBEdit18, B_Contrato, lblDocumento,
                                                              dbdtDocumento, b_Matricula})
        c->setVisible(false);
    tsNotaEntrada->setTabVisible(true);
    Label32->setVisible(true);
    // Step 8 shows the approval history again and step 31 the conversion tab, each after its own
    // query.
    for (ui::TabSheet* t : {tsHistoricoCancelamentoPagFor, tsConversao, tsTitulosAdiantamento, tsHistoricoAprovacao})
        t->setTabVisible(false);
}

// The order matters: the reset first, then the origin's own changes, then the steps. A reset after
// RG_OrigemChange would wipe out what the origin had just shown.
void TF_Titulo_Pagar_Detalhe::FormShow()
{
    // Stays true through the reset, the origin change and all the steps, so that code testing it
    // can tell the opening from a change made by the user.
    abrindo_ = true;
    EstadoInicial();
    // what the title's origin shows (the group's change ran while the list moved, before the reset)
    MainTable = Registro->Q_TituloPagar;
    RG_OrigemChange();
    Abertura();
    abrindo_ = false;
}

// The steps write the same controls several times and the last write wins, so a step cannot be
// moved without checking the ones after it. For an invoice title being changed, step 15 may leave
// DBEdit20 open, step 33 closes it, and step 34 then paints it grey.
void TF_Titulo_Pagar_Detalhe::Abertura()
{
    MainTable = Registro->Q_TituloPagar;
    db::Query& t = *MainTable;
    const auto campo = [&t](const char* nome) -> db::Field& { return t.fieldByName(QLatin1String(nome)); };
    // The state is read once, before the base's opening, and the steps below test these copies
    // rather than the dataset.
    const db::DatasetState estado = t.state();
    const bool inserindo = estado == db::DatasetState::Insert;
    const bool editando = estado == db::DatasetState::Edit;
    // A copy taken before step 9 writes "M" into an empty origin. The later tests still see the
    // empty text, so a new title without an origin does not meet the "M" test of step 33 and its
    // company and supplier are not closed there.
    const QString origem = [&] { return campo("ORIGEM").asString(); }();
    // Three origins show the invoice tab: with "A" the tab stays but carries the caption
    // "Compensação", and with "P" or "L" steps 11 and 12 hide it for new or unapproved titles.
    const bool origemNota = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    // 1. the first observation
    pcObservacoes->setActivePage(tsObservacao);
    // 2. the invoice tab's caption by origin
    tsNotaEntrada->setCaption(origem == QLatin1String("A") ? QStringLiteral("Compensação")
                                                           : QStringLiteral("Nota Entrada"));
    // 4. the issue date's caption
    lblEmissao->setCaption(frame::ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString()
                                   == QLatin1String("METODO_C")
                               ? QStringLiteral("Movimento")
                               : QStringLiteral("Emissão"));
    // 5. the first field, then the base's opening
    FirstTabField = RG_Origem->enabled() ? static_cast<ui::Control*>(RG_Origem)
                    : DBEdit13->enabled() ? static_cast<ui::Control*>(DBEdit13)
                    : DBEdit20->enabled() ? static_cast<ui::Control*>(DBEdit20)
                                          : static_cast<ui::Control*>(DBEdit15);
    // FirstTabField is chosen before this call from the enabled states at that moment, that is,
    // after the reset and the origin change but before steps 11 to 33 open or close anything.
    TF_DetailGrid2::FormShow();
    // 6. settings, the "Documento" tab, the amounts' format
    plano_contas_unificado = frame::ValorConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    PageControl1->setActivePage(tsDocumento);
    // The format of VALOR is the model for the other amounts, so a change there reaches them all.
    // The daily charge adds two optional digits: if the format were 0.00 it would get 0.00##,
    // showing 1.5 as 1.50 and 1.2345 in full.
    const QString formato = campo("VALOR").displayFormat;
    for (const char* c : {"MULTA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO",
                          "DESCONTO_DIARIO"})
        campo(c).displayFormat = formato;
    // the daily charge with its kept decimals beyond the amounts' own
    campo("MORA_DIARIA").displayFormat = formato + QStringLiteral("##");
    // 7. the payment summary
    if (arranjaResumoMoedas)
        arranjaResumoMoedas();
    // 8. the tabs' lists, then the approval history by the company's approval count
    for (const auto& abre : listasAbertura)
        abre();
    {
        // A title with no company, or company 0, takes the highest count of all companies. With
        // counts of 1 and 3, such a title gets 3 and shows the history, while a title of the first
        // company gets 1 and does not. A row with no count is taken as 1.
        db::Query q(QStringLiteral("Q_Parametros"));
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG #4043*/ MAX(COALESCE(QTDE_APROVACAO_FINANCEIRA, 1)) QTDE_APROVACAO_FINANCEIRA"),
            QStringLiteral("  FROM TALMO_FIN.PARAMETROS"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA OR COALESCE(:CODIGO_EMPRESA, 0) = 0"),
        });
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(campo("CODIGO_EMPRESA").value());
        q.open();
        tsHistoricoAprovacao->setTabVisible(!q.isEmpty() && q.field(0).asInteger() > 1);
    }
    // 9. an empty origin while typing
    if ((inserindo || editando) && origem.isEmpty())
        campo("ORIGEM").setValue(QStringLiteral("M"));
    // 10. a cheque already asked for
    if (frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.TITULO_PAGAR"), QStringLiteral("PEDIDO_CHEQUE"),
                               QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(),
                               campo("SEQUENCIAL_TITULO_PAGAR").value())
            .toString()
        == QLatin1String("1"))
        ui::messageDlg(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"),
                       ui::mtInformation, ui::mbOK);
    // 11. a new title
    if (inserindo) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{RG_Origem, DBEdit20, DBEdit15, DBEdit1,
                                                                  edtVencimentoOriginal, edtVencimento, edtIndice,
                                                                  edtValor, DBEdit2})
            c->setEnabled(true);
        // The label and the tab go together here: shown for origins M, T and A, hidden for the
        // others and for an origin still empty.
        Label32->setVisible(origemNota);
        tsNotaEntrada->setTabVisible(origemNota);
    }
    // 12. approval in use: an approved or endorsed title keeps its header
    if (!inserindo && config1("APROVACAO_PAGAMENTO")) {
        const QString situacao = campo("SITUACAO_APROVACAO").asString();
        // "A" and "V" are treated alike in this step; any other situation, an empty one included,
        // goes to the unapproved branch.
        const bool aprovado = situacao == QLatin1String("A") || situacao == QLatin1String("V");
        if (!aprovado) {
            for (ui::Control* c : std::initializer_list<ui::Control*>{RG_Origem, DBEdit15, DBEdit1,
                                                                      edtVencimentoOriginal, edtVencimento, edtIndice,
                                                                      edtValor, DBEdit2, edtDesconto, cbTipoDesconto,
                                                                      edtDataDesconto})
                c->setEnabled(true);
            // The colour is set by hand because cbTipoDesconto is not among the controls that step
            // 34 recolours.
            cbTipoDesconto->setColor(branco());
            Label32->setVisible(origemNota);
            tsNotaEntrada->setTabVisible(origemNota);
        } else if (origem != QLatin1String("P")) {
            // An approved title that is not a forecast. AtivaDesativaControle runs later and sets
            // DBEdit13, edtIndice, DBEdit1 and the notes again by mode, so what is set here lasts
            // for the dates, the amount, the supplier field and the discount.
            for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit13, RG_Origem, DBEdit15, edtDataEmissao,
                                                                      edtVencimentoOriginal, edtVencimento, edtIndice,
                                                                      edtValor, DBEdit2, edtDesconto, cbTipoDesconto,
                                                                      edtDataDesconto})
                c->setEnabled(false);
            cbTipoDesconto->setColor(corMenu());
            DBEdit1->setEnabled(true);
            tsNotaEntrada->setTabVisible(true);
            mObservacao->setReadOnly(false);
            mObservacaoPagFor->setReadOnly(false);
        } else {
            // An approved forecast keeps its dates and amount open, unlike the branch above, but
            // has no invoice tab.
            for (ui::Control* c : std::initializer_list<ui::Control*>{RG_Origem, DBEdit15, DBEdit1,
                                                                      edtVencimentoOriginal, edtVencimento, edtIndice,
                                                                      edtValor})
                c->setEnabled(true);
            tsNotaEntrada->setTabVisible(false);
        }
        // Runs after all three branches, so DBEdit20 follows the replication setting whatever the
        // approval.
        replicacao();
        if (aprovado) {
            // Only approved titles ask for the user's right to change the distribution. The name
            // is compared without regard to case, and with no matching employee the right stays
            // false. This must come before step 15, which reads altera_distribuicao in view mode.
            db::Query q(QStringLiteral("Q_AlterarDistribuicao"));
            q.setSql(QStringList{QStringLiteral("SELECT /*PRG #4043*/ ALTERAR_DISTRIBUICAO FROM TALMO_RH.FUNCIONARIO"),
                                 QStringLiteral(" WHERE UPPER(USERNAME) = UPPER(:USUARIO)")});
            q.paramByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco());
            q.open();
            if (!q.isEmpty()) {
                altera_distribuicao = q.field(0).asInteger() != 0;
                habilitaBotoesCusto(altera_distribuicao, altera_distribuicao, altera_distribuicao);
            }
        }
    }
    // 13. a title integrated from the old system
    if (!campo("DATA_INTEGRACAO").isNull() && campo("NUMERO_RECNO_DATAFLEX").asInteger() != 0)
        RG_Origem->setEnabled(true);
    // 14. and 15.
    gerou_parcela = 0;
    // This switches whole groups of controls by mode, so it stands between the general rules above
    // and the exceptions below; called later, it would undo the openings and closings of steps 16
    // to 33.
    AtivaDesativaControle();
    // 16. the invoicing method "C": titles integrated from the old system keep their place of payment open;
    // a change with more than a day to its first due date too
    if (frame::ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C")) {
        // The integration number and the approval come from the stored row, but the due date is
        // the one in the dataset, so an edited date not yet saved already counts. A title not yet
        // stored returns no row and is treated as not integrated.
        db::Query q(QStringLiteral("Q_Integracao"));
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG #4043*/ NUMERO_RECNO_DATAFLEX, SITUACAO_APROVACAO,"),
            QStringLiteral("       CAST(:VENCIMENTO AS DATE) - CURRENT_DATE DIAS"),
            QStringLiteral("  FROM TALMO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        });
        q.paramByName(QStringLiteral("VENCIMENTO")).setValue(campo("DATA_VENCIMENTO_ORIGINAL").value());
        q.paramByName(QStringLiteral("CHAVE")).setValue(campo("SEQUENCIAL_TITULO_PAGAR").value());
        q.open();
        const bool integrado = !q.isEmpty() && !q.field(0).isNull();
        // There is no test of the state here, so an integrated title gets both fields open even
        // when it is only being viewed.
        if (integrado) {
            DBEdit13->setEnabled(true);
            DBEdit2->setEnabled(true);
            DBEdit2->setColor(branco());
        }
        // For a title being changed, the days decide unless it is integrated. With today the 8th,
        // a due date on the 10th gives 2 and opens DBEdit13, while the 9th gives 1 and closes it.
        if (inserindo || editando) {
            if (integrado)
                DBEdit13->setEnabled(true);
            else if (editando)
                DBEdit13->setEnabled(!q.isEmpty() && q.field(2).asInteger() > 1);
            // Comes after the test of the days and only ever opens: a title in situation "N" has
            // the field open even when it is due today.
            if (editando && !q.isEmpty() && q.field(1).asString() == QLatin1String("N"))
                DBEdit13->setEnabled(true);
        }
    }
    // 17. refund mode
    if (refundMode()) {
        campo("CODIGO_EMPRESA").setValue(qint64(Registro->v_EmpresaDevolucao));
        campo("CODIGO_FORNECEDOR").setValue(qint64(Registro->v_ClienteDevolucao));
        // The name is a field of its own in the row, so it is looked up by the same code that was
        // just written as the supplier.
        campo("RAZAO_SOCIAL_FORNECEDOR")
            .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                                             QStringLiteral("Codigo_Fornecedor"), QString(),
                                             qint64(Registro->v_ClienteDevolucao)));
        campo("VALOR").setValue(Registro->v_ValorDevolucao);
        campo("DATA_EMISSAO").setValue(frame::DataHoraServidor());
        B_Novo->setEnabled(false);
        Novo1->setEnabled(false);
        // Step 15 may have closed this field, hence the test before the focus.
        if (DBEdit1->canFocus())
            DBEdit1->setFocus();
    }
    // 18. a title with payments keeps its currency
    if (edtIndice->enabled())
        habilita(edtIndice, !Q_Baixa->active() || Q_Baixa->isEmpty());
    // 19. a new title's company
    if (inserindo) {
        // Undoes the lock that replicacao may have set in step 15, since a new title still has to
        // be given its company. It must follow that call; step 33 can close the field again.
        DBEdit20->setEnabled(true);
        DBEdit20->setReadOnly(false);
    }
    // 20. the local of payment of an invoice title
    SugereLocalCobranca();
    // 21. the distribution tab
    if (ajustaAbaDistribuicao)
        ajustaAbaDistribuicao();
    // 22. origin items
    if (origem != QLatin1String("O"))
        habilitaOrigem(QStringLiteral("O"), false);
    else
        RG_Origem->setEnabled(false);
    // While a title is being typed or changed, origin "L" cannot be picked by hand, just as "O" is
    // closed above for titles of other origins.
    if (inserindo || editando)
        habilitaOrigem(QStringLiteral("L"), false);
    // 23. payroll titles keep everything but the electronic-payment note
    if (origem == QLatin1String("L")) {
        // The electronic-payment note is itself in this list, so it can be reopened only after the
        // loop. Its read-only flag is cleared too, because view mode sets it in step 15.
        for (ui::Control* c : camposCabecalho())
            c->setEnabled(false);
        edtDataEmissao->setEnabled(false);
        mObservacaoPagFor->setEnabled(true);
        mObservacaoPagFor->setReadOnly(false);
    }
    // 24. the exchange-closing panel
    if (ajustaPainelFechamentoCambio)
        ajustaPainelFechamentoCambio();
    // 25. and 26. advances
    habilitaOrigem(QStringLiteral("A"), false);
    // Item "A" is closed for every title, so no title can be turned into an advance here; one that
    // already is loses the whole group, its supplier field and the instalment button.
    if (origem == QLatin1String("A")) {
        RG_Origem->setEnabled(false);
        DBEdit2->setEnabled(false);
        b_parcela->setEnabled(false);
    }
    // 27.
    desabilita_origem_avulso();
    // 28. a change from the register on screen keeps the header
    if (editando && registroVisivel())
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit20, DBEdit15, DBEdit1, DBEdit2,
                                                                  edtVencimentoOriginal, edtVencimento, edtIndice,
                                                                  edtValor, edtNumeroTituloBanco, RG_Origem,
                                                                  edtDesconto, edtDataDesconto})
            c->setEnabled(false);
    // 29. a title of an entry tax record is read-only but its notes and occurrences
    if (!campo("SEQUENCIAL_TRIBUTACAO_ENTRADA").isNull()) {
        // The two containers are closed first and the exceptions opened afterwards; in the other
        // order the notes and the occurrence buttons would be closed again with everything else.
        frame::HabilitaControles(pnlCabecalho, false);
        frame::HabilitaControles(PageControl1, false);
        b_parcela->setEnabled(false);
        habilitaBotoesCusto(false, true, false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{mObservacao, mObservacaoPagFor}) {
            c->setEnabled(true);
            c->setReadOnly(false);
        }
        tsOcorrencias->setEnabled(true);
        b_add_ocorrencia->setEnabled(true);
        b_del_ocorrencia->setEnabled(true);
    }
    // 30.
    habilita_origem_previsao();
    // 31. the conversion the title belongs to
    {
        // Only the lowest-numbered conversion that has the title as source or destination is
        // looked at: for a title in 12 and 15, that is 12. The tab shows if any item of it has a
        // destination title. A title in no conversion gives a null minimum, which matches no row
        // and hides the tab.
        db::Query q(QStringLiteral("Q_ConversaoDestino"));
        q.setSql(QStringList{
            QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO_FIN.ITEM_CONVERSAO_PAGAR I"),
            QStringLiteral(" WHERE I.SEQUENCIAL_CONVERSAO = (SELECT MIN(C.SEQUENCIAL_CONVERSAO)"),
            QStringLiteral("                                   FROM TALMO_FIN.ITEM_CONVERSAO_PAGAR C"),
            QStringLiteral("                                  WHERE C.SEQUENCIAL_TITULO_ORIGEM = :CHAVE"),
            QStringLiteral("                                     OR C.SEQUENCIAL_TITULO_DESTINO = :CHAVE)"),
            QStringLiteral("   AND I.SEQUENCIAL_TITULO_DESTINO IS NOT NULL"),
        });
        q.paramByName(QStringLiteral("CHAVE")).setValue(campo("SEQUENCIAL_TITULO_PAGAR").value());
        q.open();
        tsConversao->setTabVisible(!q.isEmpty());
    }
    // 32. a contract title has no "&Novo"
    if (origem == QLatin1String("T")) {
        // Hiding the button is not enough, as the menu item and its Insert shortcut would still
        // start a new title.
        B_Novo->setVisible(false);
        B_Novo->setEnabled(false);
        Novo1->setVisible(false);
        Novo1->setEnabled(false);
        Novo1->setShortCut(0);
    }
    // 33. an invoice title keeps its company and supplier
    if (origem == QLatin1String("M")) {
        // Placed after step 19, so even a new title of origin "M" ends with its company closed,
        // and before step 34, so both fields turn grey.
        DBEdit20->setEnabled(false);
        DBEdit2->setEnabled(false);
    }
    // 34. white when enabled, grey when not
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit20, DBEdit15, DBEdit1, edtDataEmissao,
                                                              edtVencimentoOriginal, edtVencimento, edtValor, DBEdit2,
                                                              edtIndice})
        c->setColor(c->enabled() ? branco() : cinza());
    // 35.
    AjustaDataEmissao();
    ExibeOrdemVenda();
}

// The two branches are not mirror images. Change mode opens the charges and bank fields but leaves
// the dates, amount, supplier and discount as step 12 set them, so an approved title's header is
// not reopened here; view mode closes both groups.
void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle()
{
    const std::initializer_list<ui::Control*> valores{edtIndice,     edtJurosMulta,    edtJurosMora, edtValorJuros,
                                                      edtMulta,      edtMoraDiaria,    edtDescontoDiario, edtBanco,
                                                      edtNumeroTituloBanco, edtDespesas, edtTaxaBoleto};
    replicacao();
    if (AtivaOuDesativa) {
        DBEdit13->setEnabled(true);
        RG_Origem->setReadOnly(false);
        B_Novo->setVisible(true);
        Novo1->setEnabled(true);
        b_parcela->setEnabled(true);
        habilitaBotoesCusto(true, true, true);
        b_add_ocorrencia->setEnabled(true);
        b_del_ocorrencia->setEnabled(true);
        for (ui::Control* c : valores)
            c->setEnabled(true);
        DBEdit1->setEnabled(true);
        mObservacao->setReadOnly(false);
        mObservacaoPagFor->setReadOnly(false);
        return;
    }
    DBEdit13->setEnabled(false);
    RG_Origem->setReadOnly(true);
    b_parcela->setEnabled(true);
    Novo1->setEnabled(false);
    B_Novo->setEnabled(false);
    // Even in view mode a user with the right read in step 12 keeps the cost buttons; for titles
    // that are not approved the field is still false and all three close.
    habilitaBotoesCusto(altera_distribuicao, altera_distribuicao, altera_distribuicao);
    for (ui::Control* c : valores)
        c->setEnabled(false);
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit15, DBEdit2, edtDataEmissao, edtVencimentoOriginal,
                                                              edtVencimento, edtValor, edtDesconto, cbTipoDesconto,
                                                              edtDataDesconto, DBEdit1})
        c->setEnabled(false);
    cbTipoDesconto->setColor(corMenu());
    // The notes are made read-only instead of disabled, so long texts can still be scrolled and
    // copied.
    mObservacao->setReadOnly(true);
    mObservacaoPagFor->setReadOnly(true);
}

// Reopens a forecast for changing, but only in edit state and in situation "N" or "V"; one in
// situation "A" keeps what the earlier steps left. It runs after step 28, so for these titles its
// openings win over the closing done there.
void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao()
{
    db::Query& t = *Registro->Q_TituloPagar;
    if (t.state() != db::DatasetState::Edit || t.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("P"))
        return;
    const QString situacao = t.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString();
    if (situacao != QLatin1String("N") && situacao != QLatin1String("V"))
        return;
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtVencimentoOriginal, edtVencimento, edtValor, DBEdit1,
                                                              DBEdit15})
        habilita(c, true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{mObservacao, mObservacaoPagFor, RG_Origem})
        c->setEnabled(true);
    // The group is open but position 3 is the only one that can be chosen. The numbers are
    // positions in the list, so adding or moving an item means changing them here; EstadoInicial
    // frees them all for the next title.
    for (int i : {0, 1, 2, 4, 5, 6})
        RG_Origem->setItemEnabled(i, false);
    RG_Origem->setItemEnabled(3, true);
}

void TF_Titulo_Pagar_Detalhe::PageControl1Change()
{
    // The tabs' own lists come with their tabs.
    if (PageControl1->activePage() == tsDistribuicao)
        GeraCustoTituloPagar();
    // Runs on every change of tab, whichever one becomes active.
    desabilita_origem_avulso();
    if (PageControl1->activePage() == tsAnexos)
        tabAnexosShow();
    if (PageControl1->activePage() == tsFavorecido)
        ajustaDocumentoFavorecido(campoTitulo("TIPO_PESSOA_FAVORECIDO_CCE").asString());
    if (PageControl1->activePage() == tsHistoricoPagamento) {
        // A missing currency counts as 0 on both sides. A title in currency 2 with national
        // currency 1 passes true to the panel; two missing values are equal and pass false.
        const QVariant indice = campoTitulo("CODIGO_INDICE").value();
        const QVariant nacional = frame::ValorConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
        ArrumaPainelMoedas((db::isNull(indice) ? 0 : indice.toLongLong()) != (db::isNull(nacional) ? 0 : nacional.toLongLong()));
        // nothing open: no quotation (written only on a row being changed)
        const db::Field& aberto = campoTitulo("VALOR_ABERTO");
        // A null open amount is not taken as zero, so the quotation stays in that case.
        if (editandoTitulo() && !aberto.isNull() && aberto.asDecimal().isZero())
            campoTitulo("COTACAO_HOJE").setValue(QVariant::fromValue(db::Decimal()));
    }
}

// Called last in the opening, so this rule has the final word on the issue date over steps 12, 15,
// 23 and 29. It sets its own colour, which is why it can run after step 34.
void TF_Titulo_Pagar_Detalhe::AjustaDataEmissao() { habilita(edtDataEmissao, Registro->habilitarDataEmissao(*MainTable)); }

} // namespace finance
