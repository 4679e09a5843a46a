// Numbering on leaving the series, the party locks of a complement CTe, the release for emission and the
// return to typing, and the small page rules of the editor's page controls.
#include "cte/editor/cte_numbering.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace cte {

using namespace editor_detail;

namespace {

// A field holding only blanks counts as empty, just like null, so a city or route code typed as
// spaces doesn't get past the release checks.
bool empty(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

// The focus to a control that is not focused yet and can take it.
void focusWhenAble(ui::Control* control)
{
    // A null control is tolerated. The canFocus test comes before setFocus, so a control that
    // can't take the focus at that moment is simply left alone.
    if (control && !control->focused() && control->canFocus())
        control->setFocus();
}

} // namespace

// The three handlers are bound to this form and the control pointers are used without a null test,
// so the controls must exist before this runs. The handlers capture the bare this pointer and must
// not fire once the form is gone.
void TF_CteDetalhe::setupRelease()
{
    dbeSerieNota->onExit = [this] { dbeSerieNotaExit(); };
    b_Fechar->onClick = [this] { B_FecharClick(); };
    pcDados->onChange = [this] { pcDadosChange(); };
}

// ---- numbering

void TF_CteDetalhe::dbeSerieNotaExit()
{
    const db::Field& serie = field("SERIE");
    // Numbering needs both the series and the issuer; with either one missing the method ends
    // before any lock is applied, so the issuer can still be chosen.
    if (empty(serie) || empty(field("EMITENTE_ID_ENTIDADE")))
        return;
    const QVariant novaSerie = serie.value();
    // The stored series exists only for a row in edit. For a row being inserted the old value is
    // set equal to the new one, so the comparison below finds no change and only a missing number
    // leads to numbering.
    const QVariant antigaSerie = F_Cte.MainTable->state() == db::DatasetState::Edit ? serie.oldValue() : novaSerie;
    const db::Field& numero = field("NUMERO_DOCUMENTO");
    // Zero counts as no number. With number 57 and series 1 left unchanged nothing is drawn; if
    // series 1 becomes 2 on a row in edit, 57 is replaced by the next number of series 2.
    const bool semNumero = empty(numero) || numero.asFloat() == 0;
    if (semNumero || !sameValue(antigaSerie, novaSerie))
        field("NUMERO_DOCUMENTO")
            .setAsFloat(ProximoNumeroCte(field("EMITENTE_ID_ENTIDADE").asFloat(), serie.asFloat(),
                                         field("ESPECIE").asString(), field("ID_CTE").asFloat()));
    // The number now belongs to this issuer and series. An issuer changed afterwards would leave a
    // number drawn from another sequence, hence the lock.
    edtEmitente->setReadOnly(true);
    edtEmitente->setColor(colour("clMenu"));
    // A category already chosen is locked together with its search button; without one the user is
    // sent to fill it in, and the box stays open for that.
    if (field("ID_CATEGORIA_CTE").asFloat() > 0) {
        btnPesquisaEntidade->setEnabled(false);
        edtCodigoCategoria->setReadOnly(true);
        edtCodigoCategoria->setColor(colour("clMenu"));
        btnPesquisaCategoria->setEnabled(false);
    } else if (edtCodigoCategoria->canFocus()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: Informe a Categoria!"), ui::mtInformation, ui::mbOK);
        edtCodigoCategoria->setFocus();
    }
}

// ---- the parties of a complement CTe

int TF_CteDetalhe::finalidadeDaLista() const
{
    // With the list closed or empty there is no current row to read. The value -1 stands for "no
    // finality" and differs from 1, so the party inputs stay open in that case.
    if (!Q_FinalidadeEmissao->active() || Q_FinalidadeEmissao->isEmpty())
        return -1;
    return int(Q_FinalidadeEmissao->fieldByName(QStringLiteral("CODIGO_FINALIDADE")).asInteger());
}

// Gathers the controls that are locked and opened together for the parties. Fixed members come
// first, then controls looked up by name; names that find nothing are left out, so the result may
// be shorter than the lists.
std::vector<ui::Control*> TF_CteDetalhe::partyInputs() const
{
    std::vector<ui::Control*> inputs{edtRemetenteEntidade,
                                     btnPesquisaRemetenteEntidade,
                                     rgRementeTipoEndereco,
                                     edtDestinatarioEntidade,
                                     btnPesquisaDestinatarioEntidade,
                                     rdgDestinatarioEndTipo,
                                     edtRecebedorEntidade,
                                     btnPesquisaRecebdor,
                                     rdgRecebedorEndTipo,
                                     edtExpedidorEntidade,
                                     btnPesquisaExpedidor,
                                     cxDBRadioGroup2,
                                     rdgPapelTomador,
                                     btnPesquisaTomadorEntidade,
                                     pnlDadosTomador};
    // the address groups and panels of the parties, and the parties' address edits
    const char* const named[] = {"gbRemetenteEndereco",
                                 "pnlLocalEntregaREM",
                                 "pnlRemetenteLocalPropriedade",
                                 "btnPesquisaRemetenteLocalPropriedade",
                                 "gbDestinatarioEndereco",
                                 "pnlLocalEntregaDEST",
                                 "pnlDestinatarioLocalPropriedade",
                                 "btnPesquisaDestinatarioLocalPropriedade",
                                 "gbExpedidorEndereco",
                                 "pnlLocalEntregaEXP",
                                 "pnlRecebedorEndereco",
                                 "pnlRecebedorTipoEndereco",
                                 "pnlLocalEntregaRecebedor",
                                 "pnlRecebedorLocalPropriedade",
                                 "btnPesquisaTomadorLocalPropriedade"};
    for (const char* name : named)
        if (auto* c = find<ui::Control>(QLatin1String(name)))
            inputs.push_back(c);
    // Builds names such as edtRemetenteCep or edtRecebedorUf, 4 parties by 9 suffixes, 36 lookups
    // in all. Both spellings Cep and CEP are tried because the names on the form have to match as
    // text.
    for (const char* parte : {"Remetente", "Destinatario", "Expedidor", "Recebedor"})
        for (const char* campo :
             {"Cep", "CEP", "Logradouro", "Numero", "Complemento", "Bairro", "Cidade", "Uf", "Pais"})
            if (auto* c = find<ui::Control>(QStringLiteral("edt") + QLatin1String(parte) + QLatin1String(campo)))
                inputs.push_back(c);
    // The members listed at the start were added without a test. Dropping the nulls here lets
    // callers use every pointer directly.
    std::erase(inputs, nullptr);
    return inputs;
}

// Finality 1 closes the party inputs and any other value, including -1, opens them. It sets both
// states, so it can be run again whenever the finality changes.
void TF_CteDetalhe::habilitaPartesComplemento()
{
    const bool aberto = finalidadeDaLista() != 1;
    for (ui::Control* c : partyInputs())
        c->setEnabled(aberto);
    // The route stays usable even while the parties are locked, since a release is refused as long
    // as ID_ROTA_TRANSPORTADORA is empty.
    pnlRota->setEnabled(true);
    btnRota->setEnabled(true);
}

// ---- release for emission and return to typing

void TF_CteDetalhe::B_FecharClick()
{
    // 1. what is stored decides first: a CTe sent and closed goes no further (a new one has no row yet)
    {
        // Reads the stored row instead of the form's fields, which may hold unsaved or outdated
        // values. The block ends the query's life before the save below starts.
        db::Query stored;
        stored.setSql(db::sqlLines(uR"sql(
            select situacao, fechado
              from talmo_fis.cte
             where id_cte = :id_cte
            )sql"));
        stored.paramByName(QStringLiteral("id_cte")).setValue(field("ID_CTE").value());
        stored.open();
        // A closed CTe still in situation D passes, because that is the one to be returned to
        // typing. Closed with any other situation is refused before anything is saved.
        if (!stored.isEmpty() && stored.fieldByName(QStringLiteral("fechado")).asInteger() == 1
            && stored.fieldByName(QStringLiteral("situacao")).asString() != QLatin1String("D"))
            refuse(QStringLiteral("Atenção! Operação não permitida, o CTe já foi transmitido!"));
    }
    // 2. the typed data is saved and committed before the checks, so that a refusal keeps it
    saveCteFirst();

    // Read after the save, so it reflects the row as saved. D is the typing situation; the checks
    // of places, route and substitution apply only to it.
    const bool digitacao = field("SITUACAO").asString() == QLatin1String("D");
    // 3 to 5. the places of the service
    const struct {
        const char* coluna;
        const char* local;
        ui::DBEdit* edit;
    } locais[] = {
        {"CIDADE_LOCAL_EMISSAO_CODIGO", "Local de Emissão", dbeLocalEmissaoCidade},
        {"CIDADE_INICIO_PRESTACAO_CODIGO", "Local Início da Prestação", dbeLocalInicioPrestacaoCidade},
        {"CIDADE_FINAL_PRESTACAO_CODIGO", "Local Final da Prestação", dbeLocalFinalPrestacaoCidade},
    };
    // The places are tested in the order of the table and the first empty one ends the action, so
    // the user sees one message at a time with the focus on the matching box.
    for (const auto& l : locais) {
        if (digitacao && empty(field(l.coluna))) {
            warn(QStringLiteral("ATENÇÃO! É necessário informar o \"") + QString::fromUtf8(l.local)
                 + QStringLiteral("\" na aba Dados -> Geral, por favor verifique."));
            focusWhenAble(l.edit);
            ui::abort();
        }
    }
    // 6. the route, for a release only
    if (empty(field("ID_ROTA_TRANSPORTADORA")) && digitacao && field("FECHADO").asInteger() == 0) {
        warn(QStringLiteral("ATENÇÃO! É necessário informar a Rota, por favor verifique."));
        focusWhenAble(edtRota);
        ui::abort();
    }
    // 7, 8. the checks of the tabs shown
    if (tbsCteSubstituicao->tabVisible() && digitacao)
        validaCTeSubstituto();
    // Unlike the substitution check this one doesn't depend on the situation, so it also runs when
    // a closed CTe is being returned to typing.
    if (tbsDespesaSubContratacao->tabVisible())
        validaDespesaSubContratacao();
    // 9 to 11. states that neither release nor return: the action just ends
    if (field("SITUACAO").asString() == QLatin1String("C")) {
        warn(QStringLiteral("Atenção! Operação não permitida, o CTe está cancelado!"));
        return;
    }
    // A CTe with origin V is turned away unless its type is 3, the trip's substitute, which step
    // 16 treats apart again.
    if (field("ORIGEM").asString() == QLatin1String("V") && field("TIPO_CTE").asInteger() != 3) {
        warn(QStringLiteral("Atenção! Operação não permitida, CTe gerado automaticamente através de uma viagem!"));
        return;
    }
    // Comes after the cancelled test so that C gets its own message. It also catches a situation
    // other than D whose FECHADO isn't 1, which the first check lets through.
    if (!digitacao) {
        warn(QStringLiteral("Atenção! Operação não permitida, o CTe já foi transmitido!"));
        return;
    }
    // 12. drivers, vehicles, credit; a release also the titles' amount
    validaMotoristasBloqueados();
    // These checks run for release and return alike; only the titles' amount is tied to FECHADO
    // being 0, that is, to a release.
    validaVeiculosBloqueados();
    validaLimiteCredito();
    if (field("FECHADO").asInteger() == 0)
        validaValorTitulos();

    // 13. the database switches FECHADO in autocommit: nothing above may have left a transaction open
    if (db::Database::byName(QStringLiteral("Data_Base")).inTransaction())
        throw std::logic_error("A liberação do CTe encontrou uma transação aberta em \"Data_Base\"; o CTe não foi "
                               "fechado nem reaberto.");
    // Copied before the register is closed: the id is needed afterwards to find the row again,
    // when the field no longer stands on it.
    const QVariant idCte = field("ID_CTE").value();
    // The direction follows from the current state: FECHADO 0 sends F to close, anything else
    // sends R to reopen. One button therefore serves both ways.
    F_Cte.fecharReabrirCTe(field("FECHADO").asInteger() == 0 ? QStringLiteral("F") : QStringLiteral("R"),
                           int(idCte.toLongLong()));

    // 14. the row as stored now; a CTe the register's filters no longer list is done with here
    db::Query& registro = *F_Cte.MainTable;
    // Closing and opening reads the row again, because FECHADO was changed in the database and not
    // through this dataset. Everything below that reads FECHADO depends on this step.
    registro.close();
    registro.open();
    if (!registro.locate(QStringLiteral("ID_CTE"), idCte)) {
        close();
        return;
    }
    // The reopened dataset is only browsing; edit puts the located row back into the state in
    // which the form can change it.
    registro.edit();
    // 15. caption and locks of the new state
    atualizaEstadoFechado();
    // 16. a trip's substitute keeps its finality and key; any other CTe in typing opens them
    const bool substitutoViagem =
        field("ORIGEM").asString() == QLatin1String("V") && field("TIPO_CTE").asInteger() == 3;
    // For a closed CTe that isn't a trip's substitute, neither box is touched here and both keep
    // what atualizaEstadoFechado gave them. A substitute has them disabled whether open or closed.
    if (substitutoViagem || field("FECHADO").asInteger() == 0) {
        dbeFinalidadeEmissao->setEnabled(!substitutoViagem);
        dbeChaveAcessoReferenciada->setEnabled(!substitutoViagem);
    }
    // 17. the observations as stored
    db::Query& obs = *F_Cte.Q_Observacoes;
    // Also reopened, so the observations shown come from the database after the switch, then put
    // back into edit like the main row.
    obs.close();
    obs.open();
    obs.edit();
}

// Demands at least one subcontracting expense when the CTe's category carries the flag 1. It ends
// the running action through abort, so callers need no result to test.
void TF_CteDetalhe::validaDespesaSubContratacao()
{
    const int subContratacao =
        frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CATEGORIA_CTE"),
                               QStringLiteral("GERAR_CONTA_CORRENTE_ENTIDADE"), QStringLiteral("ID_CATEGORIA_CTE"),
                               QString(), field("ID_CATEGORIA_CTE").value())
            .toInt();
    // A category that isn't found or has no flag turns into 0 through toInt and is treated as not
    // being subcontracting.
    if (subContratacao != 1 || !Q_SubContratacao->isEmpty())
        return;
    warn(QStringLiteral("Atenção! A Categoria é de Sub-Contratação e não foram informadas Despesas com "
                        "Sub-Contratação! Por favor, verifique."));
    // The tab is brought forward before the abort, outer page first and inner page second, so the
    // user lands on the empty list.
    if (tbsDespesaSubContratacao->tabVisible()) {
        pcPrincipal->setActivePage(tbsTransporte);
        pcTransporte->setActivePage(tbsDespesaSubContratacao);
    }
    ui::abort();
}

// ---- page navigation

void TF_CteDetalhe::pcPrincipalChange()
{
    // Each main page listed here opens on its first inner page, whatever inner page was left
    // active before.
    ui::TabSheet* pagina = pcPrincipal->activePage();
    if (pagina == tbsDados)
        pcDados->setActivePage(tbsGeral);
    else if (pagina == tbsRementente)
        pcRementente->setActivePage(tbsDadosRementente);
    else if (pagina == tbsDestinatario)
        pcDestinatario->setActivePage(tbsDadosDestinatario);
    else if (pagina == tbsServicosImpostos)
        pgcServicosImpostos->setActivePage(tbsPrestacaoServico);
    if (pgcServicosImpostos->activePage() == tbsImpostosGeral)
        pgcImpostos->setActivePage(tbsICMS);
    if (pagina == tbsTransporte)
        pcTransporte->setActivePage(tbsTransporteGeral);
    if (pagina == TabSheetCobranca)
        gerarTitulosCte();
    // These three run on every change of the main page, so taxes and totals are refreshed
    // whichever page was opened.
    SetPisCofins();
    SetICMS(0);
    atualizaTotaisCte();
}

void TF_CteDetalhe::pcDadosChange()
{
    // Only the normal CTe page has inner pages to reset here; other pages of pcDados are left as
    // they are.
    if (pcDados->activePage() == tbsCteNormal)
        pcCteNormal->setActivePage(tbsCarga);
}

} // namespace cte
