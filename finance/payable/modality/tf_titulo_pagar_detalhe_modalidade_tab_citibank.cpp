// The CitiBank tab (bank 745): launch form and value, the favoured party, the sub-tabs credit (account and
// branch) and slip (slip entry); the branch list, its search and the branch field's exit.
#include "finance/common/campos_editor.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <stdexcept>

namespace finance {

namespace {

// Builds the Citibank page of the payment window and keeps the branch name beside the branch code.
// Two constant tables drive it: the launch forms, handed out through formasCitibank, and the
// branches, used both as SQL for the search window and as a lookup for the name. Typed and
// searched codes end in filialCitibankExit, which reads CODIGO_FILIAL back from the current line.
// Controls are found again by name, so a name given in criaTabCitibank must match the one used in
// the handlers.
const FormaLista240 kFormasCitibank[] = {
    {"DOC COMPE", "071"},
    {"Transf. de fundos de uma conta Citibank para outra conta Citibank", "072"},
    {"Cheque administrativo", "073", false, true},
    {"Pagamento de título bancário (Ficha de Compensação)", "081"},
    {"TED (novo)", "083"},
};

// Codes are three-character text with leading zeros, and nomeFilialCitibank compares them as text.
// Names go unescaped into a quoted SQL literal, so an entry must not contain an apostrophe.
const ValorLista kFiliaisCitibank[] = {
    {"001", "SÃO PAULO"},    {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"},       {"006", "RECIFE"},
    {"007", "SALVADOR"},     {"008", "BRASILIA"},       {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},
    {"011", "PORTO ALEGRE"}, {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"},
};

} // namespace

std::span<const FormaLista240> formasCitibank() { return kFormasCitibank; }

// Turns the table into a query that reads no database table: one constant SELECT per branch,
// joined by UNION ALL. The first row becomes SELECT '001' "Código", 'SÃO PAULO' "Filial". The
// outer SELECT is there to sort the whole union by code.
QString sqlFiliaisCitibank()
{
    QStringList linhas;
    for (const ValorLista& f : kFiliaisCitibank)
        linhas << QStringLiteral("SELECT '%1' \"Código\", '%2' \"Filial\"").arg(QLatin1String(f.valor), QString::fromUtf8(f.legenda));
    return QStringLiteral("SELECT /*PRG #6018 */ * FROM (\n") + linhas.join(QStringLiteral("\nUNION ALL\n"))
           + QStringLiteral("\n) FILIAL ORDER BY \"Código\"");
}

// Exact text match: "001" gives SÃO PAULO, while "1" or an unknown code gives an empty string,
// which blanks the label.
QString nomeFilialCitibank(const QString& codigo)
{
    for (const ValorLista& f : kFiliaisCitibank)
        if (codigo == QLatin1String(f.valor))
            return QString::fromUtf8(f.legenda);
    return {};
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabCitibank()
{
    ui::TabSheet* t = TabCitibank = criaAba("TabCitibank", "CitiBank");
    // formaLancamento240Change and ligaAbas240 look this combo up by the same name for bank 745.
    criaFormaLancamento(t, "cbFormaLancCtb");
    criaBlocosFavorecido(t, QStringLiteral("Ctb"));
    auto* pg = new ui::PageControl(t, QStringLiteral("pgFormaLancCtb"));
    pg->setAlign(ui::Align::Client);
    auto* credito = new ui::TabSheet(pg, QStringLiteral("TabCreditoCCCtb"), QStringLiteral("Crédito em Conta Corrente"));
    auto* boleto = new ui::TabSheet(pg, QStringLiteral("TabDupBancariaCtb"),
                                    QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
    criaContaFavorecido(credito, QStringLiteral("Ctb"), "dbeCodBancoFornCtb", "psqBancoCtb1");
    auto* filial = new ui::Panel(credito, QStringLiteral("pnlFilialCCCtb"));
    filial->setBevelOuter(ui::Bevel::None);
    rotuloCampo(filial, "lblFilialCtb", QStringLiteral("Código Filial"), 130);
    auto* codigo = campoEdit(filial, "dbeFilialCitiBank", "CODIGO_FILIAL", DS_Titulo_Modalidade, 80);
    auto* busca = new ui::SpeedButton(filial, QStringLiteral("psqFilialCitiBank"), QStringLiteral("..."));
    busca->setWidth(24);
    busca->setHint(QStringLiteral("Pesquisa Filial"));
    (new ui::Label(filial, QStringLiteral("lblNomeFilialCitiBank"), QString()))->setWidth(220);
    filial->addSpace();
    busca->onClick = [this] { pesquisaFilialCitibankClick(); };
    codigo->onExit = [this] { filialCitibankExit(); };
    codigo->onKeyDown = [busca](int& key, ui::ShiftState) { frame::runSearchOnF3(key, busca); };
    // Keeps the exit step callable from outside the field, so the name can be refreshed without
    // the focus leaving it.
    saidaFilialCitibank = [this] { filialCitibankExit(); };
    criaBoleto(boleto, "TabCitibank");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaFilialCitibankClick()
{
    if (auto* e = find<ui::DBEdit>(QStringLiteral("dbeFilialCitiBank")); e && e->canFocus())
        e->setFocus();
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    // The search window is a shared global, so its query, result field and search mode are all set
    // again before each Open.
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    p.Query->setSql(SQL_FilialCitiBank);
    p.ResultField = 1;
    p.WordSearch = false;
    const QVariant escolhido = p.Open();
    // A null result means nothing was chosen; the stored branch and its label stay as they were.
    if (db::isNull(escolhido))
        return;
    gravaCampoLinha("CODIGO_FILIAL", escolhido.toString());
    // Writing the field from code does not make the edit lose focus, so the exit step is called by
    // hand to update the name.
    filialCitibankExit();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::filialCitibankExit()
{
    db::Query& q = linha();
    // With the query closed the code counts as empty, so the label is cleared instead of keeping
    // the name of an earlier line.
    const QString codigo = q.active() ? q.fieldByName(QStringLiteral("CODIGO_FILIAL")).asString().trimmed() : QString();
    mostraLegenda(QStringLiteral("lblNomeFilialCitiBank"), codigo.isEmpty() ? QString() : nomeFilialCitibank(codigo));
}

} // namespace finance
