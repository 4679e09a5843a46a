// The launch-form display dispatcher: the frame, the Banco do Brasil launch-form step and rules, and the
// common tail that fills the favoured party of a new line from the title.
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/formas_lancamento.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/tab_sheet.h"

namespace finance {

namespace {

// Banco do Brasil's launch-form items: caption and code.
const std::pair<const char*, const char*> kFormasBrasil[] = {
    {"Crédito em Conta Corrente", "01"},
    {"Crédito Administrativo", "02"},
    {"DOC/TED - Documento de Crédito", "03"},
    {"Cartão Salário", "04"},
    {"Crédito em Conta Poupança", "05"},
    {"OP à disposição", "10"},
    {"Liquidação de Títulos do próprio Banco", "30"},
    {"Pagamento de Títulos de outros Bancos", "31"},
    {"Pagamento de Contas e Tributos com Código de Barras", "11"},
    {"Tributo - DARF Normal", "16"},
    {"Tributo - GPS (Guia da Previdência Social)", "17"},
    {"Tributo - DARF Simples", "18"},
    {"Tributo - DARJ", "21"},
    {"Tributo - GARE-SP ICMS", "22"},
    {"Tributo - GARE-SP DR", "23"},
    {"Tributo - GARE-SP ITCMD", "24"},
};

// Goes by the text rather than by null, so a column holding an empty string also counts as not
// filled.
bool vazioDespacho(const db::Field& f) { return f.asString().isEmpty(); }

} // namespace

// Fills the combo with the captions only. AplicaFormaLancamentoBB later finds the code by
// comparing the stored description with the same captions, so both must keep using this one table.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaFormaLancamentoBB()
{
    auto* cb = find<ui::DBComboBox>(QStringLiteral("dbFormaLancamento"));
    QStringList itens;
    for (const auto& [legenda, codigo] : kFormasBrasil)
        itens << QString::fromUtf8(legenda);
    cb->setItems(itens);
    cb->onChange = [this] { dbFormaLancamentoChange(); };
}

// A name the state does not know counts as not visible. finalComumFormaLancamento relies on this
// when it fills fields, and reverses it for unknown names when it clears them.
bool TF_Titulo_Pagar_Detalhe_Modalidade::visivelNoModelo(const char* nome) const
{
    const QString n = QLatin1String(nome);
    return estado.conhece(n) && estado.visivel(n);
}

// Runs the rules of the line's bank, then the common tail, and applies the collected state once at
// the end, even when there is no active table. The rules mostly write to estado, so their order
// matters but the controls need not change step by step.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraFormaLancamento()
{
    ++execucoesDespachante;
    // Both are hidden at the start of every run, so a rule that needs one has to show it again, as
    // regrasSantander does with pnlObservacao.
    estado.setVisivel(QStringLiteral("TabPix"), false);
    estado.setVisivel(QStringLiteral("pnlObservacao"), false);
    if (MainTable && MainTable->active()) {
        const qint64 banco = linha().fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
        if (banco == 1)
            regrasBrasil();
        else if (banco == 33)
            regrasSantander();
        else if (banco == 341)
            regrasItau();
        else if (banco == 356)
            regrasReal();
        else if (banco == 409)
            regrasUnibanco();
        else if (banco == 237 && leiaute_pagfor != QLatin1String("CNAB 240"))
            regrasPagForDespacho();
        else if (banco == 237)
            regrasBradescoCnab240();
        else if (banco == 745)
            regrasCitibank();
        else if (despachaFormaLancamento)
            despachaFormaLancamento();
        // Has to follow the bank's rules, because it decides what to fill and what to clear by the
        // panels they have just shown or hidden.
        finalComumFormaLancamento();
    }
    aplicaEstado();
}

// Writes the data that goes with the chosen form, while regrasBrasil only arranges the display
// around it. It works for bank 1 alone and only on a line already in insert or edit; it does not
// start an edit itself.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaFormaLancamentoBB()
{
    db::Query& q = linha();
    if (!q.active() || q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() != 1)
        return;
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        return;
    const auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
    const bool nova = q.state() == db::DatasetState::Insert;
    // Cleared before the description is looked up, so these two are emptied even when the form is
    // not recognised.
    campo("CODIGO_PARAMETRO_PAG_INSS").clear();
    campo("ID_PARAMETRO_PAGAMENTO_INSS").clear();
    if (nova) {
        // only an empty person type (the old step made a company chosen before a person at every run)
        pessoaFisicaSeVazia(q);
        // Starting value for a new line; the cases below replace it with "30" or "98" where the
        // form needs another.
        campo("FINALIDADE_DOC").setAsString(QStringLiteral("20"));
    }
    const QString descricao = campo("DESCRICAO_MODALIDADE").asString();
    int item = -1;
    // Compares the whole caption. "Tributo - DARF Simples" is found at position 11, which gives
    // the code "18".
    for (int i = 0; i < int(std::size(kFormasBrasil)); ++i)
        if (descricao == QString::fromUtf8(kFormasBrasil[i].first))
            item = i;
    // An empty or unknown description leaves the stored code and the remaining fields untouched.
    if (item < 0)
        return;
    campo("MODALIDADE_PAGAMENTO").setAsString(QLatin1String(kFormasBrasil[item].second));
    const auto limpaContribuinte = [&] {
        campo("TIPO_CONTRIBUINTE").clear();
        campo("ID_CONTRIBUINTE").clear();
    };
    // The cases are positions in kFormasBrasil, not form codes: case 4 is code "05" and case 5 is
    // code "10". Inserting or moving a row in the table shifts every case after it.
    switch (item) {
    case 0:
        // A credit in account stays within Banco do Brasil, so the supplier's bank is set to the
        // same number as the paying bank.
        campo("CODIGO_BANCO_FORNECEDOR").setValue(1);
        limpaContribuinte();
        break;
    case 1:
        // Only the account goes; bank and agency columns keep their values. regrasBrasil disables
        // the account controls for this form, code "02".
        campo("CONTA_CORRENTE_FORNECEDOR").clear();
        campo("DIGITO_CONTA_FORNECEDOR").clear();
        limpaContribuinte();
        break;
    case 2:
        limpaContribuinte();
        break;
    case 3:
        // Set on existing lines as well, unlike the other finality values in this method, which
        // are given to new lines only.
        campo("FINALIDADE_DOC").setAsString(QStringLiteral("30"));
        limpaContribuinte();
        break;
    case 4:
        if (nova)
            campo("FINALIDADE_DOC").setAsString(QStringLiteral("20"));
        break;
    case 5:
        // A payment order held for collection names no account, so bank, agency and account are
        // all dropped. regrasBrasil disables their controls for the same form, code "10".
        for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                              "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            campo(c).clear();
        break;
    default:
        // Reached by positions 6 to 15: bank bills, bills with a bar code and the taxes. A new
        // line changes from the "20" set above to "98".
        if (nova)
            campo("FINALIDADE_DOC").setAsString(QStringLiteral("98"));
        // Position 11 is DARF Simples. Its revenue code and zero accumulated revenue are defaults,
        // so an existing line keeps its own.
        if (item == 11 && nova) {
            campo("CODIGO_RECEITA_TRIBUTO").setAsString(QStringLiteral("6106"));
            campo("VALOR_RECEITA_BRUTA_ACUMULADA").setValue(0);
        }
        break;
    }
}

// Picks the sub-tab and panels from the form code. A branch sets only the panels it names and the
// others keep their earlier state; a code in none of the lists leaves the sub-tab alone but still
// goes through the settings at the end.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasBrasil()
{
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const bool fgts = q.fieldByName(QStringLiteral("PAGAMENTO_FGTS")).asInteger() == 1;
    // With tributoTambem the tax tab stays visible next to the active one, which the FGTS bill
    // needs.
    const auto subAba = [this](const char* ativa, bool tributoTambem) {
        mostraSubAba(QStringLiteral("pgFormaLancBB"), {"TabCreditoCCBB", "TabDupBancariaBB", "TabTributoBB"}, ativa,
                     tributoTambem ? "TabTributoBB" : nullptr);
    };
    const auto blocos = [this](bool favorecido, bool identificacao) {
        mostraBlocosFavorecido(QStringLiteral("BB"), favorecido, identificacao);
    };
    // The order of the six flags is the one mostraPaineisTributo expects.
    const auto paineis = [this](bool periodo, bool parcela, bool receita, bool outras, bool ie, bool divida) {
        mostraPaineisTributo(QStringLiteral("BB"), QStringLiteral("pnlDataExercicioBB"),
                             {periodo, parcela, receita, outras, ie, divida});
    };
    if (pertenceListaFormas(QStringLiteral("01, 02, 03, 04, 05, 10"), mp)) {
        subAba("TabCreditoCCBB", false);
        blocos(true, true);
    } else if (mp == QLatin1String("30") || mp == QLatin1String("31")) {
        subAba("TabDupBancariaBB", false);
        blocos(true, true);
        MontaGridCamposBoleto();
    } else if (mp == QLatin1String("11")) {
        // A bill marked as FGTS keeps the bill tab active and also shows the tax tab, where the
        // FGTS panel is on and the six tax panels are off. Without the mark the tax tab is hidden.
        subAba("TabDupBancariaBB", fgts);
        blocos(true, false);
        estado.setVisivel(QStringLiteral("pnlFGTSBB"), fgts);
        paineis(false, false, false, false, false, false);
        estado.setVisivel(QStringLiteral("pnlTipoServicoTributoBB"), false);
        // This display rule also writes data: a bill that is not FGTS gets finality "98" each time
        // it is shown.
        if (!fgts)
            gravaCampoLinha("FINALIDADE_DOC", QStringLiteral("98"));
        MontaGridCamposBoleto();
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18, 21, 22, 23, 24"), mp)) {
        subAba("TabTributoBB", false);
        blocos(false, false);
        estado.setVisivel(QStringLiteral("pnlFGTSBB"), false);
        estado.setVisivel(QStringLiteral("pnlTipoServicoTributoBB"), false);
        // Default for the period label. Forms 16 and 21 replace it; the rest keep month and year.
        QString rotulo = QStringLiteral("Exercício (MMAAAA)");
        if (mp == QLatin1String("16")) {
            paineis(true, false, false, true, false, false);
            rotulo = QStringLiteral("Exercício (DDMMAAAA)");
        } else if (mp == QLatin1String("17")) {
            paineis(true, false, false, true, false, false);
        } else if (mp == QLatin1String("18")) {
            paineis(true, false, true, true, false, false);
        } else if (mp == QLatin1String("21")) {
            paineis(true, false, false, false, true, false);
            rotulo = QStringLiteral("Exercício (MMAAAA) / N° Parcela");
        } else {
            // Left for the GARE forms 22, 23 and 24: every tax panel except the revenue one.
            paineis(true, true, false, true, true, true);
        }
        estado.setLegenda(QStringLiteral("lblExercicioBB"), rotulo);
    }
    // From here on the settings are computed for every form, so a control disabled by one form is
    // enabled again when another is chosen.
    estado.setHabilitado(QStringLiteral("dbeCodBancoForn"), mp != QLatin1String("10"));
    // Forms 02 and 10 have no account to type; AplicaFormaLancamentoBB clears the account columns
    // for both.
    const bool conta = mp != QLatin1String("02") && mp != QLatin1String("10");
    for (const char* c : {"dbAgFornBB", "dbDigAgFornBB", "dbCcFornBB", "dbDigCcFornBB"})
        estado.setHabilitado(QLatin1String(c), conta);
    estado.setItemHabilitado(QStringLiteral("rgTipoServicoBB"), 0, mp != QLatin1String("05"));
    estado.setHabilitado(QStringLiteral("rgTipoServicoDupBB"), mp != QLatin1String("30") && mp != QLatin1String("31"));
    estado.setVisivel(QStringLiteral("pnlTipoServPagBB"), mp != QLatin1String("04"));
    estado.setVisivel(QStringLiteral("ckPagFGTSBB"), mp == QLatin1String("11"));
}

// Control names are built from the bank's suffix: "BB" gives pnlFavorecidoBB and
// pnlDadosFavorecidoBB. finalComumFormaLancamento looks up the same names to decide whether name
// and identification are filled or cleared.
void TF_Titulo_Pagar_Detalhe_Modalidade::mostraBlocosFavorecido(const QString& sufixo, bool favorecido, bool identificacao)
{
    estado.setVisivel(QStringLiteral("pnlFavorecido") + sufixo, favorecido);
    estado.setVisivel(QStringLiteral("pnlDadosFavorecido") + sufixo, identificacao);
}

// The flags are positional: period, instalment, revenue, other entities, IE, active debt. There
// must be no more than six, as each one indexes the array below; a shorter list leaves the last
// panels as they were. The period panel comes by its full name because not every bank's carries
// the suffix.
void TF_Titulo_Pagar_Detalhe_Modalidade::mostraPaineisTributo(const QString& sufixo, const QString& periodo,
                                                              std::initializer_list<bool> visiveis)
{
    const QString paineis[] = {periodo, QStringLiteral("pnlParcelaTributo") + sufixo,
                               QStringLiteral("pnlReceitaTributo") + sufixo, QStringLiteral("pnlValorOutrasEntidades") + sufixo,
                               QStringLiteral("pnlIeTributo") + sufixo, QStringLiteral("pnlDividaAtivaTributo") + sufixo};
    int i = 0;
    for (bool v : visiveis)
        estado.setVisivel(paineis[i++], v);
}

// Starts an edit if the line is not in one, so a display rule that calls this can put a line that
// was only being viewed into edit.
void TF_Titulo_Pagar_Detalhe_Modalidade::gravaCampoLinha(const char* campo, const QString& valor)
{
    db::Query& q = linha();
    if (q.state() != db::DatasetState::Insert && q.state() != db::DatasetState::Edit)
        q.edit();
    q.fieldByName(QLatin1String(campo)).setAsString(valor);
}

// Sets every tab in the list, so the one left by the previous form is hidden. "abas" must
// therefore name all the sub-tabs of the page control, not just the ones wanted. "tambem" may be
// null; otherwise that tab stays visible without becoming the active page.
void TF_Titulo_Pagar_Detalhe_Modalidade::mostraSubAba(const QString& pageControl, std::initializer_list<const char*> abas,
                                                      const char* ativa, const char* tambem)
{
    for (const char* a : abas) {
        const QLatin1String nome(a);
        estado.setVisivel(nome, nome == QLatin1String(ativa) || (tambem && nome == QLatin1String(tambem)));
    }
    estado.setPaginaAtiva(pageControl, QLatin1String(ativa));
}

// Works like regrasBrasil, but also writes the form's name into the caption of the sub-tab it
// shows.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasSantander()
{
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const QString combo = find<ui::DBComboBox>(QStringLiteral("dbFormaLancamentoSantander"))->text();
    // The combo's current text comes first; the stored description serves only while the combo is
    // empty.
    const QString legenda = combo.isEmpty() ? campoLinha("DESCRICAO_MODALIDADE") : combo;
    estado.setPaginaAtiva(QStringLiteral("PageControl1"), QStringLiteral("TabSantander"));
    const std::initializer_list<const char*> abas = {"TabCreditoCCSantander", "TabDupBancariaSantander",
                                                     "TabTributoSantander", "TabIpvaSantander",
                                                     "TabContasTributosComCodigoBarrasSantander"};
    // Shows one sub-tab, hides the other four and sets its caption. Tax forms get the "SEM código
    // de barras" prefix to tell them from form 11, which has a bar code tab of its own.
    const auto aba = [&](const char* nome, bool tributo) {
        mostraSubAba(QStringLiteral("pgFormaLancSantander"), abas, nome);
        estado.setLegenda(QLatin1String(nome),
                          tributo ? QStringLiteral("Tributos e Impostos SEM código de barras - ") + legenda : legenda);
    };
    // Account type and clearing house are needed only by form 03; the service type is shown by all
    // the credit forms.
    const auto paineisCredito = [this](bool conta, bool camara, bool servico) {
        estado.setVisivel(QStringLiteral("pnlTipoContaSantander"), conta);
        estado.setVisivel(QStringLiteral("pnlCamaraCompensacaoSantander"), camara);
        estado.setVisivel(QStringLiteral("pnlTipoServicoSantander"), servico);
    };
    // Only forms 16 and 17 call this, to enable and to disable the reference; the other tax forms
    // keep whatever was set before.
    const auto referencia = [this](bool on) {
        for (const char* r : {"dbeReferenciaTributoSantander", "lblReferenciaTributoSantander"})
            estado.setHabilitado(QLatin1String(r), on);
    };
    const auto blocos = [this](bool sim) { mostraBlocosFavorecido(QStringLiteral("Santander"), sim, sim); };
    if (pertenceListaFormas(QStringLiteral("01, 05, 10"), mp)) {
        aba("TabCreditoCCSantander", false);
        blocos(true);
        estado.setVisivel(QStringLiteral("pnlFGTSSantander"), false);
        paineisCredito(false, false, true);
    } else if (mp == QLatin1String("03")) {
        aba("TabCreditoCCSantander", false);
        blocos(true);
        estado.setVisivel(QStringLiteral("pnlFGTSSantander"), false);
        paineisCredito(true, true, true);
    } else if (mp == QLatin1String("20") || mp == QLatin1String("35")) {
        aba("TabCreditoCCSantander", false);
        blocos(true);
        paineisCredito(false, false, true);
    } else if (mp == QLatin1String("11")) {
        aba("TabContasTributosComCodigoBarrasSantander", false);
        blocos(true);
        // Each run for this form opens the bar code and locks the typed-line blocks. The finality
        // "98" that follows is written without looking at the FGTS mark, unlike in the rules of
        // Banco do Brasil and Real.
        AlternaLayoutCodBar(QStringLiteral("B"));
        gravaCampoLinha("FINALIDADE_DOC", QStringLiteral("98"));
        MontaGridCamposBoleto();
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18, 22, 23, 24"), mp)) {
        aba("TabTributoSantander", true);
        blocos(false);
        estado.setVisivel(QStringLiteral("pnlFGTSSantander"), false);
        estado.setVisivel(QStringLiteral("pnlTipoServicoTributoSantander"), true);
        const QString p = QStringLiteral("pnlDataExercicioSantander");
        if (mp == QLatin1String("16")) {
            mostraPaineisTributo(QStringLiteral("Santander"), p, {true, false, false, true, false, false});
            estado.setLegenda(QStringLiteral("lblExercicioSantander"), QStringLiteral("Exercício (\"DDMMAAAA\")"));
            referencia(true);
        } else if (mp == QLatin1String("17")) {
            mostraPaineisTributo(QStringLiteral("Santander"), p, {true, false, false, true, false, false});
            estado.setLegenda(QStringLiteral("lblExercicioSantander"), QStringLiteral("Exercício (\"MMAAAA\")"));
            referencia(false);
        } else if (mp == QLatin1String("18")) {
            mostraPaineisTributo(QStringLiteral("Santander"), p, {true, false, true, true, false, false});
            estado.setLegenda(QStringLiteral("lblExercicioSantander"), QStringLiteral("Exercício (\"DDMMAAAA\")"));
        } else {
            mostraPaineisTributo(QStringLiteral("Santander"), p, {true, true, false, false, true, true});
            estado.setLegenda(QStringLiteral("lblExercicioSantander"), QStringLiteral("Exercício (\"MMAAAA\")"));
        }
    } else if (pertenceListaFormas(QStringLiteral("25, 26, 27"), mp)) {
        aba("TabIpvaSantander", true);
        blocos(false);
    } else if (mp == QLatin1String("30") || mp == QLatin1String("31")) {
        aba("TabDupBancariaSantander", false);
        blocos(true);
        MontaGridCamposBoleto();
    }
    // The supplier's bank can be chosen only if the form is not 01 and the title names no favoured
    // party of its own. When it does, finalComumFormaLancamento takes the bank of a new line from
    // the title.
    const bool banco = mp != QLatin1String("01")
                       && Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).asInteger() == 0;
    for (const char* c : {"dbeCodBancoFornSantander", "psqBancoSantander1"})
        estado.setHabilitado(QLatin1String(c), banco);
    // Shows the panel again for these credit forms, after MostraFormaLancamento has hidden it for
    // all.
    estado.setVisivel(QStringLiteral("pnlObservacao"), pertenceListaFormas(QStringLiteral("01, 03, 05, 10, 20"), mp));
}

// Same scheme as regrasBrasil, with a fourth sub-tab for IPVA. The period label and the reference
// controls have no bank suffix here, so they can't be addressed by the usual pattern.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasReal()
{
    db::Query& q = linha();
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const bool fgts = q.fieldByName(QStringLiteral("PAGAMENTO_FGTS")).asInteger() == 1;
    const std::initializer_list<const char*> abas = {"TabCreditoCCReal", "TabDupBancariaReal", "TabTributoReal",
                                                     "TabIpvaReal"};
    const auto blocos = [this](bool favorecido, bool identificacao) {
        mostraBlocosFavorecido(QStringLiteral("Real"), favorecido, identificacao);
    };
    // Real's period panel carries no suffix.
    const auto paineis = [this](bool periodo, bool parcela, bool receita, bool outras, bool ie, bool divida, bool servico) {
        // The service type panel is not among the six that mostraPaineisTributo handles, so the
        // seventh flag is applied separately.
        mostraPaineisTributo(QStringLiteral("Real"), QStringLiteral("pnlDataExercicio"),
                             {periodo, parcela, receita, outras, ie, divida});
        estado.setVisivel(QStringLiteral("pnlTipoServicoTributoReal"), servico);
    };
    const auto referencia = [this](bool on) {
        for (const char* r : {"dbeReferenciaTributo", "lblReferenciaTributo"})
            estado.setHabilitado(QLatin1String(r), on);
    };
    if (pertenceListaFormas(QStringLiteral("01, 02, 03, 10"), mp)) {
        mostraSubAba(QStringLiteral("pgFormaLancReal"), abas, "TabCreditoCCReal");
        blocos(true, true);
        estado.setVisivel(QStringLiteral("pnlDataExercicio"), false);
        estado.setVisivel(QStringLiteral("pnlFGTSReal"), false);
    } else if (pertenceListaFormas(QStringLiteral("20, 41, 43"), mp)) {
        mostraSubAba(QStringLiteral("pgFormaLancReal"), abas, "TabCreditoCCReal");
        blocos(true, true);
    } else if (mp == QLatin1String("11")) {
        // The null clears the tax tab when the FGTS mark is off; with the mark it stays visible
        // beside the active bill tab.
        mostraSubAba(QStringLiteral("pgFormaLancReal"), abas, "TabDupBancariaReal", fgts ? "TabTributoReal" : nullptr);
        blocos(true, false);
        estado.setVisivel(QStringLiteral("pnlFGTSReal"), fgts);
        paineis(false, false, false, false, false, false, false);
        if (!fgts)
            gravaCampoLinha("FINALIDADE_DOC", QStringLiteral("98"));
        MontaGridCamposBoleto();
    } else if (pertenceListaFormas(QStringLiteral("16, 17, 18, 19, 22, 23, 24"), mp)) {
        mostraSubAba(QStringLiteral("pgFormaLancReal"), abas, "TabTributoReal");
        blocos(false, false);
        estado.setVisivel(QStringLiteral("pnlFGTSReal"), false);
        const QString ddmmaaaa = QStringLiteral("Exercício (\"DDMMAAAA\")");
        const QString mmaaaa = QStringLiteral("Exercício (\"MMAAAA\")");
        if (mp == QLatin1String("16")) {
            paineis(true, false, false, true, false, false, true);
            estado.setLegenda(QStringLiteral("lblExercicio"), ddmmaaaa);
            referencia(true);
        } else if (mp == QLatin1String("17")) {
            paineis(true, false, false, true, false, false, true);
            estado.setLegenda(QStringLiteral("lblExercicio"), mmaaaa);
            referencia(false);
        } else if (mp == QLatin1String("18")) {
            paineis(true, false, true, true, false, false, true);
            estado.setLegenda(QStringLiteral("lblExercicio"), ddmmaaaa);
        } else if (mp == QLatin1String("19")) {
            // Form 19 shows just the service type, so the period label is left unchanged behind
            // its hidden panel.
            paineis(false, false, false, false, false, false, true);
        } else {
            paineis(true, true, false, false, true, true, true);
            estado.setLegenda(QStringLiteral("lblExercicio"), mmaaaa);
        }
    } else if (pertenceListaFormas(QStringLiteral("25, 26, 27"), mp)) {
        mostraSubAba(QStringLiteral("pgFormaLancReal"), abas, "TabIpvaReal");
        blocos(false, false);
    } else if (mp == QLatin1String("30") || mp == QLatin1String("31")) {
        mostraSubAba(QStringLiteral("pgFormaLancReal"), abas, "TabDupBancariaReal");
        blocos(true, true);
        MontaGridCamposBoleto();
    }
    // Computed for every form, so the IPVA instalment panel comes back after form 27 has hidden
    // it.
    estado.setVisivel(QStringLiteral("pnlParcelaIpvaReal"), mp != QLatin1String("27"));
    for (const char* c : {"dbeCodBancoFornReal", "psqBancoReal1"})
        estado.setHabilitado(QLatin1String(c), mp != QLatin1String("01"));
    // Only the account is disabled for forms 02 and 10; the agency stays open, whereas Banco do
    // Brasil's rules disable both.
    for (const char* c : {"dbCcFornReal", "dbDigCcFornReal"})
        estado.setHabilitado(QLatin1String(c), mp != QLatin1String("02") && mp != QLatin1String("10"));
    estado.setHabilitado(QStringLiteral("rgTipoServicoDupReal"), mp != QLatin1String("30") && mp != QLatin1String("31"));
    estado.setVisivel(QStringLiteral("ckPagFGTSReal"), mp == QLatin1String("11"));
}

// The same codes mean other things at this bank: 05, 06 and 07 are taxes here, while 05 is a
// savings credit at Banco do Brasil. Lists of codes must not be copied from one bank's rules to
// another's.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasUnibanco()
{
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const auto blocos = [this](bool favorecido, bool identificacao) {
        mostraBlocosFavorecido(QStringLiteral("Unb"), favorecido, identificacao);
    };
    const std::initializer_list<const char*> abas = {"TabCreditoCCUnb", "TabDupBancariaUnb", "TabTributoUnb"};
    if (pertenceListaFormas(QStringLiteral("01, 02, 03, 04"), mp)) {
        mostraSubAba(QStringLiteral("pgFormaLancUnb"), abas, "TabCreditoCCUnb");
        blocos(true, true);
    } else if (mp == QLatin1String("30") || mp == QLatin1String("31")) {
        mostraSubAba(QStringLiteral("pgFormaLancUnb"), abas, "TabDupBancariaUnb");
        blocos(true, true);
        MontaGridCamposBoleto();
    } else if (mp == QLatin1String("05") || mp == QLatin1String("06") || mp == QLatin1String("07")) {
        mostraSubAba(QStringLiteral("pgFormaLancUnb"), abas, "TabTributoUnb");
        blocos(true, false);
        // The panels common to the three tax forms are set by name here; those that depend on the
        // form follow, partly outside this branch.
        for (const char* p : {"pnlFGTSUnb", "pnlParcelaTributoUnb", "pnlIeTributoUnb", "pnlDividaAtivaTributoUnb"})
            estado.setVisivel(QLatin1String(p), false);
        for (const char* p : {"pnlDataExercicioUnb", "pnlValorOutrasEntidadesUnb", "pnlTipoServicoTributoUnb"})
            estado.setVisivel(QLatin1String(p), true);
        // Form 07 alone shows the document type and takes the period as year and month; 05 and 06
        // take a full date.
        estado.setVisivel(QStringLiteral("pnlTipoDocumentoTribUnb"), mp == QLatin1String("07"));
        estado.setLegenda(QStringLiteral("lblExercicioUnb"), mp == QLatin1String("07") ? QStringLiteral("Exercício (AAAAMM)")
                                                                                      : QStringLiteral("Exercício (AAAAMMDD)"));
        for (const char* r : {"dbeReferenciaTributoUnb", "lblReferenciaTributoUnb"})
            estado.setHabilitado(QLatin1String(r), mp != QLatin1String("05"));
    }
    // Kept outside the branches so that leaving form 05 or 07 for any other form hides these
    // again.
    estado.setVisivel(QStringLiteral("pnlReceitaTributoUnb"), mp == QLatin1String("05"));
    estado.setVisivel(QStringLiteral("psqCodPagGPSUnb"), mp == QLatin1String("07"));
    estado.setItemHabilitado(QStringLiteral("rgCamaraCompensacaoUnb"), 2, mp == QLatin1String("01"));
    // Service types 0 to 3 belong to forms 01 and 02, types 4 and 5 to form 04 or to a line with
    // no form yet. Form 03, for instance, has all six disabled.
    for (int i = 0; i < 4; ++i)
        estado.setItemHabilitado(QStringLiteral("rgTipoServicoUnb"), i, mp == QLatin1String("01") || mp == QLatin1String("02"));
    for (int i = 4; i < 6; ++i)
        estado.setItemHabilitado(QStringLiteral("rgTipoServicoUnb"), i, mp == QLatin1String("04") || mp.isEmpty());
}

// Form codes have three digits at this bank, so "071" must keep its leading zero to match. There
// are two sub-tabs and no tax tab.
void TF_Titulo_Pagar_Detalhe_Modalidade::regrasCitibank()
{
    const QString mp = campoLinha("MODALIDADE_PAGAMENTO");
    const std::initializer_list<const char*> abas = {"TabCreditoCCCtb", "TabDupBancariaCtb"};
    if (pertenceListaFormas(QStringLiteral("071, 072, 073, 083"), mp)) {
        mostraSubAba(QStringLiteral("pgFormaLancCtb"), abas, "TabCreditoCCCtb");
        mostraBlocosFavorecido(QStringLiteral("Ctb"), true, true);
    } else if (mp == QLatin1String("081")) {
        mostraSubAba(QStringLiteral("pgFormaLancCtb"), abas, "TabDupBancariaCtb");
        mostraBlocosFavorecido(QStringLiteral("Ctb"), true, true);
        MontaGridCamposBoleto();
    }
    estado.setVisivel(QStringLiteral("pnlFilialCCCtb"), mp == QLatin1String("073"));
    // Asked after the sub-tab has been chosen, so the branch step runs only while the credit tab
    // is showing, and only if a handler was set.
    if (estado.visivel(QStringLiteral("TabCreditoCCCtb")) && saidaFilialCitibank)
        saidaFilialCitibank();
}

// Fills the line from the title and then removes what the form does not show. The steps build on
// each other: name, Itaú's drawer and payer, identification, the title's own favoured party over
// all of these, and last the clearing. The order can't be changed without changing the result.
void TF_Titulo_Pagar_Detalhe_Modalidade::finalComumFormaLancamento()
{
    db::Query& q = linha();
    // A line closed without saving is not filled any more (the focus leaves the bank field only after the
    // window closed).
    if (!q.editing())
        return;
    db::Query& t = *Registro->Q_TituloPagar;
    const bool nova = q.state() == db::DatasetState::Insert;
    const auto campo = [&q](const char* nome) -> db::Field& { return q.fieldByName(QLatin1String(nome)); };
    const auto titulo = [&t](const char* nome) { return t.fieldByName(QLatin1String(nome)).value(); };
    // True if at least one of the controls is known and visible.
    const auto algum = [this](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            if (visivelNoModelo(n))
                return true;
        return false;
    };
    // Fills only an empty name on a new line, so a name already typed survives later runs of the
    // dispatcher.
    if (nova && vazioDespacho(campo("RAZAO_SOCIAL_FAVORECIDO"))
        && algum({"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander",
                  "pnlFavorecidoUnb", "pnlFavorecidoCtb", "PnlFavorecidoSicoob", "TabBradesco", "TabBradescoCNAB240",
                  "TabHSBC"}))
        campo("RAZAO_SOCIAL_FAVORECIDO").setValue(titulo("RAZAO_SOCIAL_FORNECEDOR"));
    const bool itau = visivelNoModelo("pnlFavorecidoItau");
    // This step does not ask for a new line: an existing Itaú line being edited also gets its
    // empty drawer and payer filled.
    if (itau) {
        // Closed first so that the query runs again with the company of the current title.
        Q_EmpresaLocal->close();
        Q_EmpresaLocal->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(titulo("CODIGO_EMPRESA_LOCAL"));
        Q_EmpresaLocal->open();
        if (vazioDespacho(campo("RAZAO_SOCIAL_SACADOR")))
            campo("RAZAO_SOCIAL_SACADOR").setValue(campo("RAZAO_SOCIAL_FAVORECIDO").value());
        // The payer's name decides for all three columns; if it is filled, type and number are
        // left alone. They also stay as they are when the company is not found.
        if (!Q_EmpresaLocal->eof() && vazioDespacho(campo("RAZAO_SOCIAL_PAGADOR"))) {
            campo("RAZAO_SOCIAL_PAGADOR").setValue(Q_EmpresaLocal->fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
            campo("TIPO_PESSOA_PAGADOR").setValue(Q_EmpresaLocal->fieldByName(QStringLiteral("TIPO_PESSOA")).value());
            campo("CNPJ_CPF_PAGADOR").setValue(Q_EmpresaLocal->fieldByName(QStringLiteral("CGC")).value());
        }
    }
    // The list differs from the one for the name because some forms show the name without the
    // identification. Person type and number are written as a pair, even if a type was already
    // there.
    if (nova && vazioDespacho(campo("CNPJ_CPF_FAVORECIDO"))
        && algum({"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal", "pnlDadosFavorecidoUnb",
                  "pnlDadosFavorecidoCtb", "pnlFavorecidoSantander", "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
        campo("TIPO_PESSOA_FAVORECIDO").setValue(titulo("TIPO_PESSOA_FORNECEDOR"));
        campo("CNPJ_CPF_FAVORECIDO").setValue(titulo("CGC_FORNECEDOR"));
    }
    // Placed after the step above so that the drawer copies the identification that step has left
    // in the line.
    if (itau && vazioDespacho(campo("CNPJ_CPF_SACADOR"))) {
        campo("TIPO_PESSOA_SACADOR").setValue(campo("TIPO_PESSOA_FAVORECIDO").value());
        campo("CNPJ_CPF_SACADOR").setValue(campo("CNPJ_CPF_FAVORECIDO").value());
    }
    // A favoured party named in the title wins over the supplier. On a new line this replaces
    // name, number, bank, agency and account at every run, including values already filled in.
    if (nova && t.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).asInteger() != 0) {
        campo("TIPO_PESSOA_FAVORECIDO").setValue(titulo("TIPO_PESSOA_FORNECEDOR"));
        campo("CNPJ_CPF_FAVORECIDO").setAsString(t.fieldByName(QStringLiteral("CGC_FAVORECIDO")).asString());
        campo("CODIGO_BANCO_FORNECEDOR").setValue(titulo("CODIGO_BANCO_FAVORECIDO_CCE"));
        campo("CODIGO_AGENCIA_FORNECEDOR").setValue(titulo("AGENCIA_FAVORECIDO_CCE"));
        campo("CONTA_CORRENTE_FORNECEDOR").setValue(titulo("CONTA_FAVORECIDO_CCE"));
        campo("DIGITO_AGENCIA_FORNECEDOR").setValue(titulo("DIGITO_AGENCIA_CCE"));
        campo("DIGITO_CONTA_FORNECEDOR").setValue(titulo("DIGITO_CONTA_FAVORECIDO_CCE"));
        campo("RAZAO_SOCIAL_FAVORECIDO").setValue(titulo("RAZAO_FAVORECIDO"));
    }
    // The clearing below is for new lines only; an existing line keeps its stored favoured party
    // even if its panel is hidden.
    if (!nova)
        return;
    // The controls that show the favoured party's name and identification, by paying bank.
    struct Mostra {
        int banco;
        int leiaute; // 237: 1 "CNAB 240", 0 other; -1 the rest
        const char* nome;
        const char* identificacao;
    };
    // Banks that show both in one control repeat its name. A bank with no row here is never
    // cleared.
    const Mostra mostras[] = {
        {1, -1, "pnlFavorecidoBB", "pnlDadosFavorecidoBB"},
        {33, -1, "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander"},
        {41, -1, "PnlBanrisulFavorecido", "PnlBanrisulFavorecido"},
        {237, 0, "TabBradesco", "TabBradesco"},
        {237, 1, "pnlDadosFavorecidoBradesco", "pnlDadosFavorecidoBradesco"},
        {341, -1, "pnlFavorecidoItau", "pnlDadosFavorecidoItau"},
        {356, -1, "pnlFavorecidoReal", "pnlDadosFavorecidoReal"},
        {399, -1, "TabHSBC", "TabHSBC"},
        {409, -1, "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"},
        {422, -1, "PnlSafraFavorecido", "PnlSafraFavorecido"},
        {637, -1, "pnlSofisaFavorecido", "pnlSofisaFavorecido"},
        {745, -1, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb"},
        {756, -1, "PnlFavorecidoCPF_CNPJSicoob", "PnlFavorecidoCPF_CNPJSicoob"},
    };
    const int banco = int(campo("CODIGO_BANCO_MODALIDADE").asInteger());
    // Turns the layout into the value used in the table. For bank 237 with "CNAB 240" this is 1,
    // so the "TabBradesco" row is skipped and the pnlDadosFavorecidoBradesco row applies.
    const int cnab240 = leiaute_pagfor == QLatin1String("CNAB 240") ? 1 : 0;
    for (const Mostra& m : mostras) {
        if (m.banco != banco || (m.leiaute >= 0 && m.leiaute != cnab240))
            continue;
        // A control the window does not have yet counts as showing (its tab's rules come later).
        const auto mostra = [this](const char* n) { return !estado.conhece(QLatin1String(n)) || visivelNoModelo(n); };
        // Drops a name that the form does not show, even if it was filled a moment ago. With Banco
        // do Brasil's panels in the window, form 16 hides both and loses name and identification;
        // form 11 hides only the second and keeps the name.
        if (!campo("RAZAO_SOCIAL_FAVORECIDO").isNull() && !mostra(m.nome))
            campo("RAZAO_SOCIAL_FAVORECIDO").clear();
        // The number alone is tested, and the person type is cleared along with it so that no type
        // remains without a number.
        if (!campo("CNPJ_CPF_FAVORECIDO").isNull() && !mostra(m.identificacao)) {
            campo("TIPO_PESSOA_FAVORECIDO").clear();
            campo("CNPJ_CPF_FAVORECIDO").clear();
        }
    }
}

} // namespace finance
