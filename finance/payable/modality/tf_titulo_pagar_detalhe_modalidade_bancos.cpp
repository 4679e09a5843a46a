// The modality window's paying bank (its exit and search), the favoured-bank fields of the credit sub-tabs (name
// on leaving, search) and "&Atualizar Fornecedor", which writes the line's PIX key or favoured account into the
// supplier of the title.
#include "finance/common/bank_lookup.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

namespace {

// The favoured bank a line starts from: the line's stored one, else the supplier's, else the bank of the
// supplier entity's first active account.
const char16_t kSqlBancoFavorecidoPadrao[] = uR"SQL(
SELECT /*PRG #6018 */
       COALESCE((SELECT M.CODIGO_BANCO_FORNECEDOR
                   FROM TALMO_FIN.TITULO_PAGAR_MODALIDADE M
                  WHERE M.ID_TITULO_PAGAR_MODALIDADE = :ID_TITULO_PAGAR_MODALIDADE
                  LIMIT 1),
                F.CODIGO_BANCO,
                (SELECT C.CODIGO_BANCO
                   FROM TALMO_FIN.CONTA_CORRENTE_ENTIDADE C
                  WHERE C.ID_ENTIDADE = F.ID_ENTIDADE
                    AND C.ATIVA = 1
                  ORDER BY C.ID_CONTA_CORRENTE_ENTIDADE
                  LIMIT 1)) CODIGO_BANCO_FORNECEDOR
  FROM TALMO_FIN.TITULO_PAGAR TP
  JOIN TALMO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
)SQL";

// Extra condition for the BuscaValorCampo look-ups of DBEdit2Exit. COALESCE turns a null into ''
// and TRIM empties a value of blanks, so null, '' and '  ' all count as no electronic remittance.
// The search in btnPesquisaBancoClick repeats this test in its own SQL; the two must stay equal,
// or a bank picked there would be refused by DBEdit2Exit.
const QString kRemessaPreenchida = QStringLiteral("TRIM(COALESCE(REMESSA_PAGAMENTO_ELETRONICO, '')) <> ''");

// Shown for every failure inside the update of the supplier, be it a value that is not a number or
// a database error.
const QString kFalhaAtualizaFornecedor = QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!");


// The code of a bank field as a number; false when empty, 0 or not a number.
bool bancoInformado(const QString& texto, qint64& banco)
{
    // toLongLong gives 0 when the text is not a number, so banco is overwritten in each case: "
    // 001 " gives 1 and true, "0" gives 0 and false, "12a" gives 0 and false. Callers may
    // therefore use banco even when they ignore the result, as B_AtualizaCadFornClick does.
    bool ok = false;
    banco = texto.trimmed().toLongLong(&ok);
    return ok && banco != 0;
}

// How leaving a favoured-bank field names the bank.
enum class RegraBancoFavorecido {
    Sempre,           // always; lookup errors ignored
    PagForDDA,        // as Sempre, then the PagFor other-bank slip panel shown for a bank other than 237
    PreenchidoNaoZero, // only a bank filled and not 0; errors ignored
    Brasil,           // a filled bank; bank 1 empties the clearing code
    RealUnibanco,     // a filled bank; an empty one clears the name
    Sicoob,           // a bank not found is refused
    Bradesco240,      // as RealUnibanco; a bank not found is reported and the focus goes back to the field
};

// Ties one favoured-bank edit to its search button and to the rule applied on leaving it. The
// names are the keys given to find, so they must match the window's control names exactly.
struct CampoBancoFavorecido {
    const char* campo;
    const char* botao;
    RegraBancoFavorecido regra;
};

// The edits of the various sub-tabs all stand for the same line field, CODIGO_BANCO_FORNECEDOR;
// only the exit rule differs. ligaBancos uses both controls of a row without a null test, so a row
// may be added only for controls the window has.
const CampoBancoFavorecido kBancosFavorecido[] = {
    {"DBEdit19", "SpeedButton29", RegraBancoFavorecido::Sempre},
    {"edtBancoDDAPagFor", "btnBancoDDAPagFor", RegraBancoFavorecido::PagForDDA},
    {"dbtCodBancoFornHSBC", "SpeedButton2", RegraBancoFavorecido::PreenchidoNaoZero},
    {"dbeCodBancoForn", "psqBancoBB1", RegraBancoFavorecido::Brasil},
    {"dbeCodBancoFornReal", "psqBancoReal1", RegraBancoFavorecido::RealUnibanco},
    {"dbeCodBancoFornUnb", "psqBancoUnb1", RegraBancoFavorecido::RealUnibanco},
    {"DBEdit156", "btnSicoobBancoFornecedor", RegraBancoFavorecido::Sicoob},
    {"edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", RegraBancoFavorecido::Sicoob},
    {"edtSafraBancoFornecedor", "btnSafraBancoFornecedor", RegraBancoFavorecido::Sicoob},
    {"edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", RegraBancoFavorecido::Sicoob},
    {"dbeCodBancoFornCtb", "psqBancoCtb1", RegraBancoFavorecido::RealUnibanco},
    {"dbeCodBancoFornItau", "psqBancoItau1", RegraBancoFavorecido::RealUnibanco},
    {"dbeCodBancoFornSantander", "psqBancoSantander1", RegraBancoFavorecido::RealUnibanco},
    {"dbeCodBancoFornBradesco", "psqBancoBradesco", RegraBancoFavorecido::Bradesco240},
};

// Returns a pointer into the static table, so it stays valid and must not be freed. The first
// match wins, hence an edit name should appear once; an unknown name gives nullptr, which
// bancoFavorecidoExit takes as nothing to do.
const CampoBancoFavorecido* campoBancoFavorecido(const QString& campo)
{
    for (const CampoBancoFavorecido& c : kBancosFavorecido)
        if (campo == QLatin1String(c.campo))
            return &c;
    return nullptr;
}

// Looks among all banks, with no remittance condition, since a favoured bank only receives the
// payment. A bank not found is seen by the callers as a null or empty name, and a database error
// passes through to them as an exception.
QVariant nomeBanco(const QVariant& banco)
{
    return frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"),
                                  QString(), banco);
}

} // namespace

// Connects the exits, searches and F3 keys of the window's bank fields. The controls must exist
// before it runs, because the handlers keep pointers to them; the table's fields are required,
// while the INSS and Unibanco ones are skipped when their edit or button is missing.
void TF_Titulo_Pagar_Detalhe_Modalidade::ligaBancos()
{
    for (const CampoBancoFavorecido& c : kBancosFavorecido) {
        auto* campo = find<ui::DBEdit>(QLatin1String(c.campo));
        auto* botao = find<ui::SpeedButton>(QLatin1String(c.botao));
        // Captured by value in the handlers, so each one keeps its own field name after the loop
        // has moved on, and bancoFavorecidoExit can find the row again by that name.
        const QString nome = QLatin1String(c.campo);
        campo->onExit = [this, nome] { bancoFavorecidoExit(nome); };
        botao->setHint(QStringLiteral("Pesquisa Banco"));
        botao->onClick = [this, nome] { pesquisaBancoFavorecidoClick(nome); };
        // F3 on the Real, Banrisul, Safra, Sofisa and SICOOB banks only while the search button is enabled (a
        // Banrisul PIX key type locks both)
        const bool soHabilitado = c.regra == RegraBancoFavorecido::Sicoob || nome == QLatin1String("dbeCodBancoFornReal");
        // The button's state is read at the key press and not here, so a later lock or unlock of
        // the button takes effect on F3 without wiring again.
        campo->onKeyDown = [botao, soHabilitado](int& key, ui::ShiftState) {
            if (!soHabilitado || botao->enabled())
                frame::runSearchOnF3(key, botao);
        };
    }
    // Hooks through which other code can run these exits without reaching the handlers themselves.
    // The first one acts as if DBEdit19 had been left, thus with the rule Sempre.
    saidaBancoFavorecidoPagFor = [this] { bancoFavorecidoExit(QStringLiteral("DBEdit19")); };
    saidaBancoBoleto = [this](const QString& aba) { bancoBoletoExit(aba); };
    // The HSBC credit sub-tab's INSS payment code, when its tab has the controls.
    if (auto* inss = find<ui::DBEdit>(QStringLiteral("DBEdit11"))) {
        inss->onExit = [this] { codigoInssExit(); };
        if (auto* botao = find<ui::SpeedButton>(QStringLiteral("SpeedButton9"))) {
            botao->onClick = [this] { pesquisaCodigoInssClick(); };
            inss->onKeyDown = [botao](int& key, ui::ShiftState) { frame::runSearchOnF3(key, botao); };
        }
    }
    // The Unibanco tax sub-tab: F3 on the document type only while its search button shows.
    if (auto* botao = find<ui::SpeedButton>(QStringLiteral("psqTipoDocumentoTribUnb"))) {
        botao->setHint(QStringLiteral("Pesquisa Tipo Documento"));
        botao->onClick = [this] { pesquisaTipoDocumentoUnbClick(); };
        // The edit is used without a null test: where the button exists, its edit must exist too.
        // The same holds for the revenue code below.
        find<ui::DBEdit>(QStringLiteral("dbeTipoDocumentoTribUnb"))->onKeyDown = [botao](int& key, ui::ShiftState) {
            if (botao->visible())
                frame::runSearchOnF3(key, botao);
        };
    }
    if (auto* botao = find<ui::SpeedButton>(QStringLiteral("psqCodPagGPSUnb"))) {
        botao->setHint(QStringLiteral("Pesquisa Código Receita"));
        botao->onClick = [this] { pesquisaCodigoReceitaUnbClick(); };
        // F3 on the revenue code only while its GPS search shows
        find<ui::DBEdit>(QStringLiteral("dbeCodPagGPSUnb"))->onKeyDown = [botao](int& key, ui::ShiftState) {
            if (botao->visible())
                frame::runSearchOnF3(key, botao);
        };
    }
    DBEdit2->onExit = [this] { DBEdit2Exit(); };
    DBEdit2->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, btnPesquisaBanco); };
    btnPesquisaBanco->onClick = [this] { btnPesquisaBancoClick(); };
    B_AtualizaCadForn->onClick = [this] { B_AtualizaCadFornClick(); };
}

// Leaving the paying bank. With a bank filled it completes the favoured bank, names the paying
// bank and reads its layout, then shows the tabs; a bank without a layout hides them all and
// stops. btnPesquisaBancoClick calls it too, so a searched bank and a typed one take the same
// path.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit()
{
    db::Query& q = linha();
    qint64 banco = 0;
    // active() is tested first so that no field is read from a closed query. With an empty or 0
    // bank the whole block is passed over: name and leiaute_pagfor keep their values and only
    // MostraTabBanco runs.
    if (q.active() && bancoInformado(campoLinha("CODIGO_BANCO_MODALIDADE"), banco)) {
        // a. the default favoured bank, only into an empty field (the old window replaced a favoured bank the
        // user had just changed on a line being edited by the stored one)
        if (q.editing())
            preencheBancoFavorecidoPadrao();
        // b. the paying bank's name and layout, among the banks with an electronic remittance
        const QVariant nome = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("NOME"),
                                                     QStringLiteral("CODIGO_BANCO"), kRemessaPreenchida, banco);
        // Fields are written only on a line in edit. The layout below is read in any state, as the
        // tabs depend on it even when the line is just being viewed.
        if (q.editing())
            q.fieldByName(QStringLiteral("BANCO_MODALIDADE")).setValue(nome);
        // Kept in the window and not on the line. The remittance condition applies here too, so a
        // bank that exists but has no electronic remittance yields an empty layout and is reported
        // as not found.
        leiaute_pagfor = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.BANCO"), QStringLiteral("LEIAUTE_PAGFOR"),
                                                QStringLiteral("CODIGO_BANCO"), kRemessaPreenchida, banco)
                             .toString();
        // c.
        if (leiaute_pagfor.trimmed().isEmpty()) {
            ui::messageDlg(QStringLiteral("Banco não Localizado! Por favor, verifique!"), ui::mtError, ui::mbOK);
            // Visibility is first changed in estado for every bank tab and then put on screen by
            // aplicaEstado. Both must come before the abort, or the tabs of the former bank would
            // stay visible beside a refused one.
            for (const AbaBanco& a : abasBancos())
                estado.setVisivel(QLatin1String(a.aba), false);
            aplicaEstado();
            ui::abort();
        }
    }
    MostraTabBanco();
}

// Needs a line in edit, which DBEdit2Exit tests before the call, because it writes two fields. The
// default comes from one query whose COALESCE takes the first bank that is not null: with none
// stored on the line and 237 on the supplier, 237 is the result and the accounts are not used.
void TF_Titulo_Pagar_Detalhe_Modalidade::preencheBancoFavorecidoPadrao()
{
    db::Query& q = linha();
    db::Query d(QStringLiteral("Q_BancoFavorecidoPadrao"));
    d.setSql(db::sqlLines(kSqlBancoFavorecidoPadrao));
    // On a line not yet stored the id is null or matches no row; the first subquery then gives
    // null and the supplier's bank is taken next.
    d.paramByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"))
        .setValue(q.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).value());
    d.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    d.open();
    // No row means the title or its supplier was not found, and then code and name both stay. A
    // supplier without any bank is another case: one row comes back, holding null.
    if (d.isEmpty())
        return;
    db::Field& favorecido = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    // A bank already on the line wins over the default, and a read-only field is left alone.
    if (!favorecido.readOnly && favorecido.asString().trimmed().isEmpty())
        favorecido.setValue(d.field(0).value());
    // The name is read again from what the field now holds, not from the default: with 41 on the
    // line and 237 as default, the code stays 41 and the name is that of 41.
    q.fieldByName(QStringLiteral("BANCO_CREDITO")).setValue(nomeBanco(favorecido.value()));
}

// Search of the paying bank. The search window is a shared one, so query, result column and word
// search are all set anew before Open.
void TF_Titulo_Pagar_Detalhe_Modalidade::btnPesquisaBancoClick()
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    p.Query->setSql(QStringLiteral(R"SQL(
SELECT /*PRG #6018 */ B.NOME "Nome", B.CODIGO_BANCO "Código"
  FROM TALMO_FIN.BANCO B
 WHERE TRIM(COALESCE(B.REMESSA_PAGAMENTO_ELETRONICO, '')) <> ''
   AND UPPER(B.NOME) LIKE :WordSearch
 ORDER BY 1
)SQL"));
    // Columns count from 1: the second is the code, the first only the name shown to the user.
    p.ResultField = 2;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    // Null means cancelled; returning before edit() keeps the line out of edit state when nothing
    // was chosen.
    if (db::isNull(escolhido))
        return;
    db::Query& q = linha();
    if (!q.editing())
        q.edit();
    q.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).setValue(escolhido.toLongLong());
    if (DBEdit2->canFocus())
        DBEdit2->setFocus();
    // The focus has just gone into the field, so its onExit has not yet run for the new code. The
    // direct call brings name, layout and tabs in step with the chosen bank at once.
    DBEdit2Exit();
}

// Names the favoured bank on the line by the rule of the field left. An unknown field or a line
// not in edit changes nothing. Also called after a search and through saidaBancoFavorecidoPagFor,
// so it must not assume that the field has the focus.
void TF_Titulo_Pagar_Detalhe_Modalidade::bancoFavorecidoExit(const QString& campo)
{
    const CampoBancoFavorecido* c = campoBancoFavorecido(campo);
    db::Query& q = linha();
    if (!c || !q.editing())
        return;
    // The text on screen serves the tests for empty, 0 and 1; the look-up takes the value of the
    // line's field.
    const QString texto = find<ui::DBEdit>(campo)->text().trimmed();
    const QVariant banco = q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).value();
    db::Field& nome = q.fieldByName(QStringLiteral("BANCO_CREDITO"));
    qint64 numero = 0;
    switch (c->regra) {
    case RegraBancoFavorecido::Sempre:
    case RegraBancoFavorecido::PagForDDA:
    case RegraBancoFavorecido::PreenchidoNaoZero:
        // For this rule "", "0" and "abc" all leave before the look-up and keep the name as it is;
        // the two other rules look up whatever the field holds.
        if (c->regra == RegraBancoFavorecido::PreenchidoNaoZero && !bancoInformado(texto, numero))
            return;
        try {
            nome.setValue(nomeBanco(banco));
        } catch (const std::exception&) {
            // the name stays as it was
        }
        // Placed after the catch, so the panel is brought up to date even when the name could not
        // be read.
        if (c->regra == RegraBancoFavorecido::PagForDDA)
            mostraOutroBancoDdaPagFor();
        return;
    case RegraBancoFavorecido::Brasil:
        if (texto.isEmpty())
            return;
        nome.setValue(nomeBanco(banco));
        // The comparison is by number, so "1" and "001" both empty the clearing code while "237"
        // keeps it. A look-up error above is not caught here and leaves the clearing code
        // untouched.
        if (bancoInformado(texto, numero) && numero == 1)
            q.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).clear();
        return;
    case RegraBancoFavorecido::RealUnibanco:
    case RegraBancoFavorecido::Bradesco240:
        // Unlike the Brasil and Sicoob rules, an emptied field also clears the name, so no name
        // remains without its code.
        if (texto.isEmpty()) {
            nome.clear();
            return;
        }
        nome.setValue(nomeBanco(banco));
        // asString is empty for a null name as well as for a blank one. The code stays on the
        // line, and there is no abort here: the user is warned and sent back to the field.
        if (c->regra == RegraBancoFavorecido::Bradesco240 && nome.asString().isEmpty()) {
            ui::messageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, ui::mbOK);
            focaControle(campo);
        }
        return;
    case RegraBancoFavorecido::Sicoob: {
        if (texto.isEmpty())
            return;
        // Held in a local first, so that a null can be told apart before BANCO_CREDITO is written.
        const QVariant encontrado = nomeBanco(banco);
        if (db::isNull(encontrado)) {
            ui::messageDlg(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"), ui::mtError, ui::mbOK);
            nome.clear();
            // the focus stays in the field
            if (auto* e = find<ui::DBEdit>(campo); e && e->canFocus())
                e->setFocus();
            // Comes last because the name has to be cleared and the focus put back before the exit
            // is cut short.
            ui::abort();
        }
        nome.setValue(encontrado);
        return;
    }
    }
}

// The exit rule runs only when escolheBancoFornecedor returns true, so a searched bank is named,
// checked or refused exactly as a typed one.
void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaBancoFavorecidoClick(const QString& campo)
{
    if (escolheBancoFornecedor(campo))
        bancoFavorecidoExit(campo);
}

// Fills the description and the parameter id from the INSS payment code. bancoInformado serves
// here as a plain number test: an empty, 0 or non-numeric code leaves both fields as they were.
void TF_Titulo_Pagar_Detalhe_Modalidade::codigoInssExit()
{
    db::Query& q = linha();
    qint64 codigo = 0;
    if (!q.editing() || !bancoInformado(campoLinha("CODIGO_PARAMETRO_PAG_INSS"), codigo))
        return;
    try {
        db::Query p(QStringLiteral("Q_ParametroInss"));
        p.setSql(QStringLiteral("SELECT /*PRG #6018 */ P.ID_PARAMETRO_PAGAMENTO_INSS, P.DESCRICAO "
                                "FROM TALMO_RH.PARAMETRO_PAGAMENTO_INSS P WHERE P.CODIGO = :CODIGO"));
        // Sent as text built from the parsed number, so blanks and leading zeros are gone: " 0012"
        // searches for "12".
        p.paramByName(QStringLiteral("CODIGO")).setValue(QString::number(codigo));
        p.open();
        // A code not found empties both fields, so the line cannot keep the id or description of
        // the code it had before.
        const bool achou = !p.isEmpty();
        q.fieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"))
            .setValue(achou ? p.fieldByName(QStringLiteral("DESCRICAO")).value() : QVariant());
        q.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"))
            .setValue(achou ? p.fieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).value() : QVariant());
    } catch (const std::exception&) {
        // look-up errors leave the line as it was
    }
}

namespace {

// The global search over a list; the chosen row's column, null when cancelled.
QVariant pesquisaLista(const QString& sql, int coluna, bool palavra)
{
    // The window is a global pointer that may be unset; the test gives a readable error in place
    // of a null access.
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    p.Query->setSql(sql);
    p.ResultField = coluna;
    // The INSS list, searched with true, has a :WordSearch parameter in its SQL; a new list passed
    // with true needs the same.
    p.WordSearch = palavra;
    return p.Open();
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaCodigoInssClick()
{
    if (auto* e = find<ui::DBEdit>(QStringLiteral("DBEdit11")); e && e->canFocus())
        e->setFocus();
    const QVariant escolhido = pesquisaLista(QStringLiteral(R"SQL(
SELECT /*PRG #6018 */ P.CODIGO "Código", SUBSTR(P.DESCRICAO, 1, 250) "Descrição"
  FROM TALMO_RH.PARAMETRO_PAGAMENTO_INSS P
 WHERE UPPER(P.DESCRICAO) LIKE :WordSearch
 ORDER BY 2
)SQL"),
                                             1, true);
    if (db::isNull(escolhido))
        return;
    db::Query& q = linha();
    if (!q.editing())
        q.edit();
    // Must precede codigoInssExit, which reads the code back from the line and would otherwise
    // look up the old one.
    q.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setValue(escolhido);
    codigoInssExit();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaTipoDocumentoUnbClick()
{
    // The document type and the revenue code come from the same list, SQL_TipoDocUnb: column 3
    // here, column 1 for the revenue code. Changing the column order of that SQL would change what
    // both searches write.
    pesquisaGpsUnb("dbeTipoDocumentoTribUnb", 3, "TIPO_DOCUMENTO");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaCodigoReceitaUnbClick()
{
    pesquisaGpsUnb("dbeCodPagGPSUnb", 1, "CODIGO_RECEITA_TRIBUTO");
}

void TF_Titulo_Pagar_Detalhe_Modalidade::pesquisaGpsUnb(const char* edit, int coluna, const char* campo)
{
    if (auto* e = find<ui::DBEdit>(QLatin1String(edit)); e && e->canFocus())
        e->setFocus();
    const QVariant escolhido = pesquisaLista(SQL_TipoDocUnb, coluna, false);
    if (db::isNull(escolhido))
        return;
    db::Query& q = linha();
    if (!q.editing())
        q.edit();
    // Only the one field is written, as text; the other value of the chosen row is not carried
    // over to the line.
    q.fieldByName(QLatin1String(campo)).setAsString(escolhido.toString());
}

// Writes either the PIX key or the account of the line to the supplier, never both. It reads the
// line's current field values, including edits not yet posted, and updates the supplier in a
// transaction of its own.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick()
{
    // 1.
    if (ui::messageDlg(QStringLiteral("Confirma a atualização dos dados referente \n a banco, agência e "
                                      "conta-corrente no cadastro do fornecedor?"),
                       ui::mtInformation, ui::mbYesNo)
        != ui::mrYes)
        return;
    // 4. the supplier of the title the register shows
    const QVariant fornecedor = Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value();
    qint64 banco = 0;
    // The result is ignored on purpose of the next test: an empty or non-numeric bank leaves 0,
    // which is none of the PIX banks, so the account branch is taken.
    bancoInformado(campoLinha("CODIGO_BANCO_MODALIDADE"), banco);
    const QString forma = campoLinha("MODALIDADE_PAGAMENTO").trimmed();
    // Both conditions must hold: bank 341 with form "45" writes the key, while 341 with "01" or
    // bank 104 with "45" writes the account. The form is compared as text after trimming.
    const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637)
                     && (forma == QLatin1String("45") || forma == QLatin1String("47"));
    // 2. the key checked as leaving the Bradesco CNAB 240 key field checks it
    if (pix && verificaChavePix && !verificaChavePix())
        return;
    db::Query u(QStringLiteral("Q_AtualizaFornecedor"));
    try {
        db::Transaction transacao(frame::ConexaoPrincipal());
        if (pix) {
            u.setSql(QStringLiteral("UPDATE TALMO_MAT.FORNECEDOR /*PRG #6018 */ SET TIPO_CHAVE = :tipo_chave, "
                                    "CHAVE_PIX = :chave_pix WHERE CODIGO_FORNECEDOR = :fornecedor"));
            // Type and key go together in one statement, so the supplier does not end up with a
            // new key under its old type.
            u.paramByName(QStringLiteral("tipo_chave")).setValue(linha().fieldByName(QStringLiteral("TIPO_CHAVE")).value());
            u.paramByName(QStringLiteral("chave_pix")).setValue(linha().fieldByName(QStringLiteral("CHAVE_PIX")).value());
        } else {
            // 3. bank, agency and account must be numbers; the agency and account keep the digits as typed (their
            // columns are text, so leading zeros stay)
            const auto numero = [this](const char* campo) {
                // An empty text passes and is returned empty; "00123" passes and keeps its zeros;
                // "12-3" throws. The throw happens before execSql, so a bad value in any of the
                // three fields leaves the supplier unchanged.
                const QString t = campoLinha(campo).trimmed();
                bool ok = false;
                t.toLongLong(&ok);
                if (!t.isEmpty() && !ok)
                    throw std::runtime_error("not a number");
                return t;
            };
            const QString bancoFavorecido = numero("CODIGO_BANCO_FORNECEDOR");
            const QString agencia = numero("CODIGO_AGENCIA_FORNECEDOR");
            const QString conta = numero("CONTA_CORRENTE_FORNECEDOR");
            u.setSql(QStringLiteral("UPDATE TALMO_MAT.FORNECEDOR /*PRG #6018 */ SET CODIGO_BANCO = :banco, "
                                    "CODIGO_AGENCIA = :agencia, DIGITO_AGENCIA = :digito_agencia, CONTA_CORRENTE = :conta, "
                                    "DIGITO_CONTA = :digito_conta WHERE CODIGO_FORNECEDOR = :fornecedor"));
            // The bank goes as a number, so "001" is sent as 1, unlike agency and account. An
            // empty value is sent as null and thus erases what the supplier had.
            u.paramByName(QStringLiteral("banco")).setValue(bancoFavorecido.isEmpty() ? QVariant() : QVariant(bancoFavorecido.toLongLong()));
            u.paramByName(QStringLiteral("agencia")).setValue(agencia.isEmpty() ? QVariant() : QVariant(agencia));
            u.paramByName(QStringLiteral("digito_agencia"))
                .setValue(linha().fieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).value());
            u.paramByName(QStringLiteral("conta")).setValue(conta.isEmpty() ? QVariant() : QVariant(conta));
            u.paramByName(QStringLiteral("digito_conta"))
                .setValue(linha().fieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).value());
        }
        // Both statements use the same :fornecedor parameter, so it is set once, after the SQL has
        // been chosen.
        u.paramByName(QStringLiteral("fornecedor")).setValue(fornecedor);
        u.execSql();
        // Reached only when the update raised no error; an exception earlier in the block skips it
        // and goes to the warning below.
        transacao.commit();
    } catch (const std::exception&) {
        ui::messageDlg(kFalhaAtualizaFornecedor, ui::mtWarning, ui::mbOK);
        return;
    }
    if (!pix)
        ui::messageDlg(QStringLiteral("Dados atualizados!"), ui::mtWarning, ui::mbOK);
}

} // namespace finance
