// The rules of the editor's fields: the header's references, the bank and account, value and currency.
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/common/bank_lookup.h"
#include "finance/common/conta_contabil.h"
#include "finance/common/currency.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace finance {

namespace {

// Applies the editing rules of a receivable title as the user moves through its fields. A leave
// rule reads the code just entered with valor, writes the values that depend on it with grava, and
// refuses a bad one by a message that aborts the action. Rules call each other: the client fills
// the assignor, the collection type sets the bank, and searches end by running the leave rule of
// their field. The collection type also leaves mora and multa for ValorExit to turn into charges.
// Account checks compare against the old_banco and old_conta values of their last successful run.
[[noreturn]] void recusaDetalhe(const QString& texto, ui::MsgKind kind, ui::Control* foco = nullptr)
{
    ui::messageDlg(texto, kind, ui::mbOK);
    if (foco && foco->canFocus())
        foco->setFocus();
    // Leaves by the ui::Abort exception, so callers may rely on the tested condition afterwards;
    // EmpenhoExit, for instance, reads its record right after refusing a missing one. Anything a
    // rule writes before the refusal stays in the record.
    ui::abort();
}

// A null or blank code gives a null result without a query. Rules that write the result straight
// into a description thereby clear it when the code is erased, and an entity looked up this way is
// null, which skips the active check.
QVariant busca(const char* tabela, const char* campo, const char* chave, const QVariant& valor)
{
    if (db::isNull(valor) || valor.toString().isEmpty())
        return {};
    return frame::BuscaValorCampo(QLatin1String(tabela), QLatin1String(campo), QLatin1String(chave), QString(), valor);
}

// Enabled state and background are set together, so a locked field also looks locked.
// ContaCorrente copies both from the bank field in rgOrigemChange.
void cor(ui::Control* c, bool on)
{
    c->setEnabled(on);
    c->setColor(on ? corEditavel() : corTravado());
}

// The caller owns the query, which is destroyed at the end of the caller's scope; values must be
// copied out before that.
std::unique_ptr<db::Query> consulta(const QStringList& sql)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_RegraEditor"));
    q->setSql(sql);
    return q;
}

// The company filter of the accounts, where the installation keeps accounts by local company.
QStringList filtroEmpresa(const char* alias, const char* parametro)
{
    // The lines start with AND, so they must follow an existing WHERE. The parameter appears twice
    // but has one name and is bound once. For company 7, with a FILIAL row that has CODIGO_EMPRESA
    // 2 and CODIGO_EMPRESA_FILIAL 7, the filter accepts accounts of company 7 and of company 2.
    const QString a = QLatin1String(alias), p = QLatin1String(parametro);
    return {QStringLiteral("   AND (%1.CODIGO_EMPRESA = :%2").arg(a, p),
            QStringLiteral("        OR %1.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F").arg(a),
            QStringLiteral("                                  WHERE F.CODIGO_EMPRESA_FILIAL = :%1))").arg(p)};
}

// A value that cannot be converted, such as text that is no number, yields a default Decimal
// instead of an error, so a leave rule can go on calculating.
db::Decimal decimal(const QVariant& v)
{
    db::Decimal d;
    if (!db::toDecimal(v, d))
        return db::Decimal();
    return d;
}

// Keeps the amount a Decimal on its way into the record, so the rounding done by the caller is not
// disturbed by a trip through double.
QVariant emDecimal(const db::Decimal& d) { return QVariant::fromValue(d); }

} // namespace

// ---- searches

void TF_Titulo_Receber_Novo_Detalhe::PesquisaCampo(frame::LookupField* campo, const QStringList& sql,
                                                   const QVariantMap& parametros, int coluna,
                                                   const std::function<void()>& saida)
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The search window is one shared object, so the query left by an earlier search is closed
    // before its SQL is replaced. The parameters can be bound only after that, since they belong
    // to the new SQL.
    p.Query->close();
    p.Query->setSql(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        p.Query->paramByName(it.key()).setValue(it.value());
    p.ResultField = coluna;
    p.WordSearch = true;
    const QVariant escolhido = p.Open();
    // Focus goes back to the field before the choice is tested, so a cancelled search also leaves
    // the user where the search began.
    if (campo->edit()->canFocus())
        campo->edit()->setFocus();
    if (db::isNull(escolhido))
        return;
    campo->setCode(escolhido);
    // Runs the leave rule of the field at once, so descriptions and checks follow the chosen code
    // without waiting for the user to leave the field.
    saida();
}

// Lists the active cost objects. Under the unified chart of accounts the list is narrowed to those
// tied to the current account, but only when the account has more than one; with 0 or 1 the full
// active list is offered.
void TF_Titulo_Receber_Novo_Detalhe::ObjetoCustoPesquisa()
{
    QString sql = QStringLiteral("SELECT /*PRG #4050*/ OC.DESCRICAO \"Descrição\", OC.CODIGO_OBJETO_CUSTO \"Código\""
                                 " FROM TALMO_GER.OBJETO_CUSTO OC WHERE OC.ATIVO = 1");
    db::Params params;
    if (plano_contas_unificado == 1) {
        // Must run before the test below: it refreshes possui_objeto_custo and
        // codigo_conta_contabil for the entry now in the record, and both would otherwise describe
        // the account checked before.
        verifica_conta_contabil(valor("CODIGO_EMPENHO").toDouble());
        if (possui_objeto_custo > 1) {
            sql += QStringLiteral(" AND OC.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO"
                                  " FROM TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                                  " WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)");
            // The parameter is added only together with the condition that uses it, and the count
            // of parameters then decides whether the search receives a list or a null pointer.
            params.add(db::Param(QStringLiteral("CODIGO_CONTA_CONTABIL")));
            params.setValue(QStringLiteral("CODIGO_CONTA_CONTABIL"), qint64(codigo_conta_contabil));
        }
    }
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(sql, 2, 1, 3, frame::pgWordSearch, QString(),
                                                              params.count() ? &params : nullptr);
    if (db::isNull(escolhido))
        return;
    grava("CODIGO_OBJETO_CUSTO", escolhido);
    // The chosen object goes through the same rule as a typed one, which writes its description
    // and checks that it is active.
    ObjetoCustoExit();
}

// ---- leave rules of the header

void TF_Titulo_Receber_Novo_Detalhe::ClienteExit()
{
    // Tests the text on screen rather than the record, so a client field the user has emptied
    // changes nothing here.
    if (!editando() || fldCliente->edit()->text().trimmed().isEmpty())
        return;
    const QVariant cliente = valor("CODIGO_CLIENTE");
    // The name is written before the active check, so after a refusal the user still sees whose
    // registration has to be looked at.
    grava("RAZAO_SOCIAL_CLIENTE", busca("TALMO_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", cliente));
    const QVariant entidade = busca("TALMO_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", cliente);
    // Without a client row or an entity there is nothing to check.
    if (!db::isNull(entidade) && frame::EntidadeAtiva(entidade.toDouble()) == 0)
        recusaDetalhe(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de "
                              "Entidades! "),
               ui::mtError, fldCliente->edit());
    // Reached only for an accepted client, because the refusal above aborts; the tax number of a
    // refused client is not shown.
    lblCnpj->setCaption(busca("TALMO_FIN.CLIENTE", "CGC", "CODIGO_CLIENTE", cliente).toString());
    // An assignor that is null or 0 defaults to the client, and the call fills in its name. One
    // already entered is left alone when the client changes.
    if (valor("CODIGO_CEDENTE").toDouble() == 0) {
        grava("CODIGO_CEDENTE", cliente);
        CedenteExit();
    }
}

// Assignors live in the same CLIENTE table as clients, so the lookups use CODIGO_CLIENTE as key. A
// blank code returns early and leaves the name field as it was, whereas the issuer's rule writes a
// null name in that case.
void TF_Titulo_Receber_Novo_Detalhe::CedenteExit()
{
    if (!editando() || db::isNull(valor("CODIGO_CEDENTE")) || valor("CODIGO_CEDENTE").toString().isEmpty())
        return;
    const QVariant cedente = valor("CODIGO_CEDENTE");
    grava("RAZAO_SOCIAL_CEDENTE", busca("TALMO_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", cedente));
    const QVariant entidade = busca("TALMO_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", cedente);
    if (!db::isNull(entidade) && frame::EntidadeAtiva(entidade.toDouble()) == 0)
        recusaDetalhe(QStringLiteral("Atenção! Esse Cedente encontra-se inativado no Sistema. Verificar o Cadastro de "
                              "Entidades! "),
               ui::mtError, fldCedente->edit());
}

// There is no test for a blank code because busca covers it: the issuer is optional, so an erased
// code clears EMITENTE and gives a null entity, which passes the active check.
void TF_Titulo_Receber_Novo_Detalhe::EmitenteExit()
{
    if (!editando())
        return;
    const QVariant emitente = valor("CODIGO_CLIENTE_EMITENTE");
    grava("EMITENTE", busca("TALMO_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", emitente));
    const QVariant entidade = busca("TALMO_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", emitente);
    if (!db::isNull(entidade) && frame::EntidadeAtiva(entidade.toDouble()) == 0)
        recusaDetalhe(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de "
                              "Entidades! "),
               ui::mtError, fldEmitente->edit());
}

// Follows the issuer's rule with the REPRESENTANTE table, down to clearing the name when the code
// is erased.
void TF_Titulo_Receber_Novo_Detalhe::RepresentanteExit()
{
    if (!editando())
        return;
    const QVariant agente = valor("CODIGO_REPRESENTANTE");
    grava("RAZAO_SOCIAL_REPRESENTANTE",
          busca("TALMO_FIN.REPRESENTANTE", "RAZAO_SOCIAL", "CODIGO_REPRESENTANTE", agente));
    const QVariant entidade = busca("TALMO_FIN.REPRESENTANTE", "ID_ENTIDADE", "CODIGO_REPRESENTANTE", agente);
    if (!db::isNull(entidade) && frame::EntidadeAtiva(entidade.toDouble()) == 0)
        recusaDetalhe(QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de "
                              "Entidades! "),
               ui::mtError, fldRepresentante->edit());
}

void TF_Titulo_Receber_Novo_Detalhe::EmpresaExit()
{
    if (editando())
        grava("RAZAO_SOCIAL_EMPRESA",
              busca("TALMO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", valor("CODIGO_EMPRESA")));
    // Runs outside the editing test on purpose of order: the parameters are reopened even when the
    // title is only being viewed, and the flag below is read from the result of this call.
    AbreParametros();
    const bool objeto = !Q_Parametros->isEmpty()
                        && Q_Parametros->fieldByName(QStringLiteral("OBRIGATORIO_OBJETO_CUSTO")).asInteger() == 1;
    // Only turns the cost object's controls on; a company without the flag leaves their visibility
    // unchanged.
    if (objeto) {
        lblObjetoCusto->setVisible(true);
        fldObjetoCusto->edit()->setVisible(true);
        fldObjetoCusto->button()->setVisible(true);
        fldObjetoCusto->label()->setVisible(true);
    }
}

void TF_Titulo_Receber_Novo_Detalhe::EmpresaLocalExit()
{
    if (!editando())
        return;
    grava("RAZAO_SOCIAL_EMPRESA_ORIGEM",
          busca("TALMO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", valor("CODIGO_EMPRESA_LOCAL")));
}

void TF_Titulo_Receber_Novo_Detalhe::EspecieExit()
{
    if (!editando())
        return;
    grava("DESCRICAO_ESPECIE_TITULO",
          busca("TALMO_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", valor("CODIGO_ESPECIE")));
}

// Sets what the collection type dictates. For origin index 0 a type CO brings its own bank, which
// is then locked, plus the interest and fine rates; another type or a blank code frees the bank
// and zeroes both rates. For the other origins the fields are simply unlocked and mora and multa
// keep their values.
void TF_Titulo_Receber_Novo_Detalhe::EspecieCobrancaExit()
{
    if (!editando())
        return;
    const QVariant especie = valor("ID_ESPECIE_COBRANCA");
    const bool vazio = db::isNull(especie) || especie.toString().isEmpty();
    grava("DESCRICAO_ESPECIE_COBRANCA",
          vazio ? QVariant(QStringLiteral("< Todos >"))
                : busca("TALMO_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", especie));
    if (rgOrigem->itemIndex() != 0) {
        cor(fldBanco->edit(), true);
        fldBanco->button()->setEnabled(true);
        cor(edtMora, true);
        cor(edtMulta, true);
    } else {
        auto q = consulta({
            QStringLiteral("SELECT /*PRG #4050*/ EC.TIPO, EC.CODIGO_BANCO, EC.PERCENTUAL_MORA_DIARIA, EC.MULTA"),
            QStringLiteral("  FROM TALMO_FIN.ESPECIE_COBRANCA EC"),
            QStringLiteral(" WHERE EC.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA"),
        });
        // A blank code is bound as null, which equals no row, so the query comes back empty and
        // the unlocking branch is taken.
        q->paramByName(QStringLiteral("ID_ESPECIE_COBRANCA"))
            .setValue(vazio ? QVariant() : QVariant(especie.toLongLong()));
        q->open();
        // The account belongs to the bank held so far, so it is cleared before the bank may
        // change. Later, BancoExit would have its proposed account wiped out.
        LimpaContaCorrente();
        if (q->isEmpty() || q->fieldByName(QStringLiteral("TIPO")).asString() != QLatin1String("CO")) {
            cor(fldBanco->edit(), true);
            fldBanco->button()->setEnabled(true);
            mora = 0;
            multa = 0;
            cor(edtMora, true);
            cor(edtMulta, true);
        } else {
            grava("CODIGO_BANCO", q->fieldByName(QStringLiteral("CODIGO_BANCO")).value());
            // BancoExit runs first because it compares the new bank with OldCodBanco to decide on
            // proposing an account. BancoEnter then makes the new bank the old one: going from 10
            // to 20 proposes the account of bank 20 once, and a later leave with 20 sees no
            // change.
            BancoExit();
            BancoEnter();
            cor(fldBanco->edit(), false);
            fldBanco->button()->setEnabled(false);
            // The rates are only stored here. ValorExit turns them into MORA_DIARIA and MULTA and
            // locks the two edits, since the amounts may depend on the title's value.
            mora = q->fieldByName(QStringLiteral("PERCENTUAL_MORA_DIARIA")).asFloat();
            multa = q->fieldByName(QStringLiteral("MULTA")).asFloat();
        }
    }
    PageControl1Change();
}

// Checks that the entry may receive postings, by one of two routes. With the unified chart the
// accounting account of the company must be a last-level one, active and enabled for finance;
// otherwise only the EMPENHO record's own two flags are checked. The description is written in
// both cases before any refusal.
void TF_Titulo_Receber_Novo_Detalhe::EmpenhoExit()
{
    if (!editando() || db::isNull(valor("CODIGO_EMPENHO")) || valor("CODIGO_EMPENHO").toString().isEmpty())
        return;
    const QVariant empenho = valor("CODIGO_EMPENHO");
    grava("DESCRICAO_EMPENHO", busca("TALMO_GER.EMPENHO", "DESCRICAO", "CODIGO_EMPENHO", empenho));
    ui::Control* foco = fldEmpenho->edit();
    if (plano_contas_unificado == 1) {
        // Updates the cost object fields for the new account before the checks, so a refusal below
        // leaves those fields already adjusted.
        verifica_conta_contabil(empenho.toDouble());
        auto q = consulta({
            QStringLiteral(
                "SELECT /*PRG #4050*/ PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) POSSUI_FILHOS,"),
            QStringLiteral("       E.ATIVO, E.TIPO_EMPENHO_FINANCEIRO"),
            QStringLiteral("  FROM TALMO_GER.EMPENHO E"),
            QStringLiteral("  JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO"),
            QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
        });
        for (const QString& l : filtroEmpresa("CC", "CODIGO_EMPRESA"))
            q->addSql(l);
        q->paramByName(QStringLiteral("CODIGO_EMPENHO")).setValue(empenho.toLongLong());
        q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valor("CODIGO_EMPRESA").toLongLong());
        q->open();
        // Results are read by position: 0 tells whether the account has child accounts, 1 whether
        // the entry is active, 2 whether it is enabled for finance. The SELECT list and these
        // indexes must change together.
        if (!q->isEmpty() && q->field(0).asInteger() == 1)
            recusaDetalhe(QStringLiteral("Não pode haver lançamentos para conta ") + empenho.toString()
                       + QStringLiteral(" porque ela não é do Ultimo Nível"),
                   ui::mtWarning, foco);
        // An entry with no matching account for the company is refused with the same message as a
        // deactivated one. Past this test a row is known to exist, which the next check needs.
        if (q->isEmpty() || q->field(1).asInteger() == 0)
            recusaDetalhe(QStringLiteral("Conta Contábil Desativada!!"), ui::mtWarning, foco);
        if (q->field(2).asInteger() == 0)
            recusaDetalhe(QStringLiteral("Conta Contábil não ativada para Financeiro!!"), ui::mtWarning, foco);
        return;
    }
    auto r = frame::BuscaRegistro(QStringLiteral("TALMO_GER.EMPENHO"), QStringLiteral("ATIVO, TIPO_EMPENHO_FINANCEIRO"),
                                  QStringLiteral("CODIGO_EMPENHO"), QString(), empenho.toLongLong());
    // A missing record, a 0 and a blank flag all count as deactivated. The finance flag is
    // stricter and must be exactly 1.
    if (!r || r->paramByName(QStringLiteral("ATIVO")).value().toString() == QLatin1String("0")
        || r->paramByName(QStringLiteral("ATIVO")).value().toString().isEmpty())
        recusaDetalhe(QStringLiteral("Empenho Desativado!!"), ui::mtWarning, foco);
    if (r->paramByName(QStringLiteral("TIPO_EMPENHO_FINANCEIRO")).value().toString() != QLatin1String("1"))
        recusaDetalhe(QStringLiteral("Empenho não ativado para Financeiro!!"), ui::mtWarning, foco);
}

void TF_Titulo_Receber_Novo_Detalhe::ObjetoCustoExit()
{
    if (!editando() || db::isNull(valor("CODIGO_OBJETO_CUSTO")) || valor("CODIGO_OBJETO_CUSTO").toString().isEmpty())
        return;
    auto r = frame::BuscaRegistro(QStringLiteral("TALMO_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO, ATIVO"),
                                  QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(),
                                  valor("CODIGO_OBJETO_CUSTO").toLongLong());
    // A code without a record gets a null description, which removes the name of the previously
    // chosen object before the refusal below.
    grava("DESCRICAO_OBJETO_CUSTO", r ? r->paramByName(QStringLiteral("DESCRICAO")).value() : QVariant());
    if (!r || r->paramByName(QStringLiteral("ATIVO")).value().toString() != QLatin1String("1"))
        recusaDetalhe(QStringLiteral("Objeto de Custo Desativado!!"), ui::mtWarning, fldObjetoCusto->edit());
}

// Reads how many cost centres and cost objects the account has and fits the cost object field to
// them. One of each: the object is filled in and locked. Any other case with a cost centre, such
// as 1 and 3: the user chooses. No cost centre: the field is cleared and locked. The counts stay
// in members, which ObjetoCustoPesquisa uses.
void TF_Titulo_Receber_Novo_Detalhe::verifica_conta_contabil(double codigo_empenho)
{
    db::Query& t = *Registro->Q_Titulo_Receber;
    const FatosContaContabil conta = LeFatosContaContabil(qint64(codigo_empenho), valor("CODIGO_EMPRESA"), "/*PRG #4050*/");
    // A record in browse state is put into edit first, so the editing tests further down see it as
    // being edited.
    if (t.active() && t.state() == db::DatasetState::Browse)
        t.edit();
    possui_centro_custo = conta.possui_centro_custo;
    possui_objeto_custo = conta.possui_objeto_custo;
    // Kept as a double in the member; users of the value convert it back to a whole number before
    // binding it.
    codigo_conta_contabil = double(conta.codigo_conta_contabil);
    if (possui_centro_custo == 1 && possui_objeto_custo == 1) {
        if (editando()) {
            grava("CODIGO_OBJETO_CUSTO", conta.codigo_objeto_custo);
            grava("DESCRICAO_OBJETO_CUSTO", conta.descricao);
        }
        // Button and edit are switched as a pair, so the fixed object can be changed neither by
        // search nor by typing.
        fldObjetoCusto->button()->setEnabled(false);
        fldObjetoCusto->edit()->setReadOnly(true);
    } else if (possui_centro_custo != 0) {
        fldObjetoCusto->button()->setEnabled(true);
        fldObjetoCusto->edit()->setReadOnly(false);
    } else {
        if (editando()) {
            grava("CODIGO_OBJETO_CUSTO", QVariant());
            grava("DESCRICAO_OBJETO_CUSTO", QVariant());
        }
        fldObjetoCusto->button()->setEnabled(false);
        fldObjetoCusto->edit()->setReadOnly(true);
    }
}

// Adapts the header to the chosen origin. It first re-enables the client and entry fields, then
// applies the differences: index 1 drops the client, index 2 shows the source document, and the
// issuer opens for indexes 1 and 2 or by configuration.
void TF_Titulo_Receber_Novo_Detalhe::rgOrigemChange()
{
    AjustaAprovacao();
    const int i = rgOrigem->itemIndex();
    for (frame::LookupField* f : {fldCliente, fldEmpenho}) {
        f->edit()->setEnabled(true);
        f->button()->setEnabled(true);
    }
    // The client is removed only while the record is being edited, so viewing a title of this
    // origin does not alter it.
    if (i == 1 && editando()) {
        grava("CODIGO_CLIENTE", QVariant());
        grava("RAZAO_SOCIAL_CLIENTE", QVariant());
    }
    lblDocumentoOrigem->setVisible(i == 2);
    txtDocumentoOrigem->setVisible(i == 2);
    // The configuration is asked only for the other indexes, because the || stops at the first
    // true test.
    const bool emitente =
        i == 1 || i == 2 || frame::ValorConfiguracao(QStringLiteral("UTILIZA_EMITENTE_TITULO")).toDouble() != 0;
    cor(fldEmitente->edit(), emitente);
    fldEmitente->button()->setEnabled(emitente);
    cor(fldBanco->edit(), true);
    fldBanco->button()->setVisible(true);
    // The account copies state and colour from the bank, so these lines must stay after the bank
    // has been set.
    fldContaCorrente->edit()->setEnabled(fldBanco->edit()->enabled());
    fldContaCorrente->edit()->setColor(fldBanco->edit()->color());
    fldContaCorrente->button()->setEnabled(fldContaCorrente->edit()->enabled());
}

// ---- bank and account

void TF_Titulo_Receber_Novo_Detalhe::BancoEnter() { OldCodBanco = valor("CODIGO_BANCO").toDouble(); }

// Writes the bank's name and, where the installation asks for it, proposes the bank's default
// account. The proposal is made only if the bank differs from the one noted by BancoEnter, so
// passing through the field does not overwrite an account the user picked.
void TF_Titulo_Receber_Novo_Detalhe::BancoExit()
{
    NewCodBanco = valor("CODIGO_BANCO").toDouble();
    if (!editando() || db::isNull(valor("CODIGO_BANCO")))
        return;
    grava("NOME_BANCO", NomeBanco(valor("CODIGO_BANCO")));
    if (frame::ValorConfiguracao(QStringLiteral("CONTA_CORRENTE_TITULO_RECEBER")).toDouble() != 1
        || NewCodBanco == OldCodBanco)
        return;
    auto q = consulta({
        QStringLiteral("SELECT /*PRG #4050*/ CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA"),
        QStringLiteral("  FROM TALMO_FIN.BANCO B"),
        QStringLiteral(
            "  JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE"),
        QStringLiteral(" WHERE B.CODIGO_BANCO = :CODIGO_BANCO"),
    });
    // The company condition and its parameter go together: binding CODIGO_EMPRESA without the
    // added lines would address a parameter the SQL does not have.
    if (nUtilizaEmpresaLocal == 1) {
        for (const QString& l : filtroEmpresa("CC", "CODIGO_EMPRESA"))
            q->addSql(l);
        q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valor("CODIGO_EMPRESA").toLongLong());
    }
    q->paramByName(QStringLiteral("CODIGO_BANCO")).setValue(valor("CODIGO_BANCO").toLongLong());
    q->open();
    // A bank without a default account, or whose account has no number, leaves the account fields
    // as they are.
    if (!q->isEmpty() && !q->field(1).asString().isEmpty()) {
        grava("SEQUENCIAL_CONTA_CORRENTE", q->field(0).value());
        grava("NUMERO_CONTA", q->field(1).value());
    }
}

void TF_Titulo_Receber_Novo_Detalhe::BancoPesquisa()
{
    // The 2 selects the code column of the result, not the name, because setCode needs the bank
    // code.
    PesquisaCampo(fldBanco, SqlPesquisaBanco(QStringLiteral("/*PRG #4050*/"), QStringLiteral("Nome"), QStringLiteral("Código")),
                  {}, 2, [this] { BancoExit(); });
}

// Marks the account as changed by hand. ContaCorrenteExit does its lookup only when this mark is
// set, so tabbing through an untouched field costs no query.
void TF_Titulo_Receber_Novo_Detalhe::ContaCorrenteChange()
{
    if (editando())
        PesquisarConta = true;
}

// Resolves a typed account number to its internal id. With fewer than two matches in the bank it
// takes the id by number alone; with several it warns and opens the search for the user to decide.
void TF_Titulo_Receber_Novo_Detalhe::ContaCorrenteExit()
{
    if (!PesquisarConta)
        return;
    // Cleared before the work starts, so another leave event arriving while the message or the
    // search window is open finds nothing left to do.
    PesquisarConta = false;
    try {
        const QString numero = valor("NUMERO_CONTA").toString();
        // An erased number also drops the id and the name, so the title does not keep pointing to
        // an account that is no longer shown.
        if (numero.isEmpty()) {
            grava("SEQUENCIAL_CONTA_CORRENTE", QVariant());
            grava("NOME_CONTA_CORRENTE", QVariant());
            return;
        }
        auto q = consulta({
            QStringLiteral("SELECT /*PRG #4050*/ COUNT(*)"),
            QStringLiteral("  FROM TALMO_FIN.CONTA_CORRENTE CC"),
            QStringLiteral("  LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"),
            QStringLiteral(" WHERE CC.CODIGO_BANCO = :CODIGO_BANCO"),
            QStringLiteral("   AND CC.NUMERO_CONTA = :NUMERO_CONTA"),
        });
        if (nUtilizaEmpresaLocal == 1) {
            for (const QString& l : filtroEmpresa("CC", "CODIGO_EMPRESA"))
                q->addSql(l);
            q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valor("CODIGO_EMPRESA_LOCAL").toLongLong());
        }
        q->paramByName(QStringLiteral("CODIGO_BANCO")).setValue(valor("CODIGO_BANCO").toLongLong());
        q->paramByName(QStringLiteral("NUMERO_CONTA")).setValue(numero);
        q->open();
        // COUNT(*) returns one row in every case, so the field can be read without testing for an
        // empty result.
        if (q->field(0).asInteger() < 2) {
            // the first account with that number, whatever its bank: the save's check refuses a wrong bank
            grava("SEQUENCIAL_CONTA_CORRENTE",
                  busca("TALMO_FIN.CONTA_CORRENTE", "SEQUENCIAL_CONTA_CORRENTE", "NUMERO_CONTA", numero));
            grava("NOME_CONTA_CORRENTE", busca("TALMO_FIN.CONTA_CORRENTE", "NOME_CONTA", "NUMERO_CONTA", numero));
            return;
        }
        ui::messageDlg(QStringLiteral("Existem várias contas correntes com o número informado..\r Informe a conta "
                                      "corrente desejada na pesquisa a seguir!"),
                       ui::mtWarning, ui::mbOK);
        // Column 5 of the account search is the id, the one value that tells accounts with the
        // same number apart.
        const QVariant escolhida = pesquisaContaCorrente(5);
        if (db::isNull(escolhida)) {
            grava("NUMERO_CONTA", QVariant());
            grava("NOME_CONTA_CORRENTE", QVariant());
        } else {
            grava("SEQUENCIAL_CONTA_CORRENTE", escolhida);
        }
    } catch (const ui::Abort&) {
        // An abort is passed on so that it still cancels the user's action; the clause below would
        // otherwise take it for a failed lookup if Abort derives from std::exception.
        throw;
    } catch (const std::exception&) {
        // Any other failure empties the id, number and name together and shows no message, so no
        // half-resolved account stays in the record.
        LimpaContaCorrente();
    }
}

void TF_Titulo_Receber_Novo_Detalhe::ContaCorrentePesquisa()
{
    if (fldContaCorrente->edit()->canFocus())
        fldContaCorrente->edit()->setFocus();
    const QVariant escolhida = pesquisaContaCorrente(5);
    if (db::isNull(escolhida))
        return;
    // Number and name are both looked up by the chosen id, because the same number can exist more
    // than once.
    grava("SEQUENCIAL_CONTA_CORRENTE", escolhida);
    grava("NUMERO_CONTA", busca("TALMO_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", escolhida));
    grava("NOME_CONTA_CORRENTE",
          busca("TALMO_FIN.CONTA_CORRENTE", "NOME_CONTA", "SEQUENCIAL_CONTA_CORRENTE", escolhida));
    // Comes after the writes, in case filling NUMERO_CONTA has marked the field as changed. Left
    // set, the mark would make the leave rule search by number for an account already chosen by
    // id.
    PesquisarConta = false;
}

// Opens the shared search window on the accounts of the title's bank and returns the chosen row's
// value from column colunaRetorno, counted from 1: number, name, bank, agency, id. A null result
// means nothing was chosen. Nothing is written to the record here; that is up to the caller.
QVariant TF_Titulo_Receber_Novo_Detalhe::pesquisaContaCorrente(int colunaRetorno)
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    p.Query->close();
    QStringList sql{
        QStringLiteral(
            "SELECT /*PRG #6025*/ CC.NUMERO_CONTA \"Conta\", CC.NOME_CONTA \"Nome\", B.NOME_BANCO \"Banco\","),
        QStringLiteral("       A.NOME_AGENCIA \"Agência\", CC.SEQUENCIAL_CONTA_CORRENTE \"ID\""),
        QStringLiteral("  FROM TALMO_FIN.CONTA_CORRENTE CC"),
        QStringLiteral("  JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"),
        QStringLiteral(" WHERE CC.CODIGO_BANCO = :CODIGO_BANCO"),
        QStringLiteral("   AND UPPER(CC.NOME_CONTA) LIKE :WORDSEARCH"),
    };
    // The filter can be appended at the end because the SQL already closes with its WHERE
    // conditions. The same test guards the binding below, since the parameter exists only when
    // these lines were added.
    if (nUtilizaEmpresaLocal == 1)
        sql << filtroEmpresa("CC", "CODIGO_EMPRESA");
    p.Query->setSql(sql);
    p.Query->paramByName(QStringLiteral("CODIGO_BANCO")).setValue(valor("CODIGO_BANCO").toLongLong());
    if (nUtilizaEmpresaLocal == 1)
        p.Query->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valor("CODIGO_EMPRESA_LOCAL").toLongLong());
    p.ResultField = colunaRetorno;
    p.WordSearch = true;
    return p.Open();
}

// The three fields describe one account and are emptied together; clearing only the number would
// leave an id that still counts as the title's account.
void TF_Titulo_Receber_Novo_Detalhe::LimpaContaCorrente()
{
    if (!editando())
        return;
    grava("SEQUENCIAL_CONTA_CORRENTE", QVariant());
    grava("NUMERO_CONTA", QVariant());
    grava("NOME_CONTA_CORRENTE", QVariant());
}

// Writes the name of the given account and tells whether it was found. The inner join means an
// account without its bank row also counts as not found, while a missing agency does no harm. On
// false the record is untouched.
bool TF_Titulo_Receber_Novo_Detalhe::BuscarDadosConta(double sequencial_conta_corrente)
{
    auto q = consulta({
        QStringLiteral("SELECT /*PRG #4050*/ CC.NOME_CONTA NOME_CONTA, B.CODIGO_BANCO, B.NOME_BANCO,"),
        QStringLiteral("       A.NUMERO_AGENCIA CODIGO_AGENCIA, A.NOME_AGENCIA"),
        QStringLiteral("  FROM TALMO_FIN.CONTA_CORRENTE CC"),
        QStringLiteral("  JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"),
        QStringLiteral(" WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"),
    });
    q->paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(qint64(sequencial_conta_corrente));
    q->open();
    if (q->isEmpty())
        return false;
    grava("NOME_CONTA_CORRENTE", q->fieldByName(QStringLiteral("NOME_CONTA")).value());
    return true;
}

// Checks the account of an unsettled title and replaces it by its linked account where the bank
// works through a correspondent. It does its query only when a number is present and the bank or
// account differs from the last accepted pair, so repeated calls on an unchanged title pass
// quickly.
void TF_Titulo_Receber_Novo_Detalhe::ValidaContaCorrente()
{
    db::Query& t = *Registro->Q_Titulo_Receber;
    new_banco = valor("CODIGO_BANCO").toDouble();
    new_conta = valor("SEQUENCIAL_CONTA_CORRENTE").toDouble();
    const auto recusaConta = [&](const QString& texto, ui::MsgKind kind, bool limpaNome) {
        // Marking the account as changed makes the next leave look the number up again, since the
        // id is about to be cleared.
        PesquisarConta = true;
        ui::messageDlg(texto, kind, ui::mbOK);
        // A field can be cleared only in an edit state, and the check may be called on a record
        // that is merely being browsed.
        if (t.state() == db::DatasetState::Browse)
            t.edit();
        t.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).clear();
        if (limpaNome)
            t.fieldByName(QStringLiteral("NOME_CONTA_CORRENTE")).clear();
        if (fldContaCorrente->edit()->canFocus())
            fldContaCorrente->edit()->setFocus();
        // The abort means this helper does not come back, so the code after each refusal can
        // assume that the check passed. It also skips the update of old_banco and old_conta, and
        // the pair is checked again next time.
        ui::abort();
    };
    if (db::isNull(valor("DATA_BAIXA"))) {
        const bool temNumero = !valor("NUMERO_CONTA").toString().isEmpty();
        if (temNumero && (new_conta != old_conta || new_banco != old_banco)) {
            auto q = consulta({
                QStringLiteral(
                    "SELECT /*PRG #4049*/ CC.NOME_CONTA NOME, CC.SEQUENCIAL_CONTA_CORRENTE, CC.NUMERO_CONTA,"),
                QStringLiteral("       CC.CODIGO_EMPRESA, CC.CODIGO_BANCO, B.BANCO_CORRESPONDENTE CORRESPONDENTE,"),
                QStringLiteral("       CC.SEQ_CONTA_CORRESPONDENTE, CR.NUMERO_CONTA NRO_CORRESPONDENTE,"),
                QStringLiteral("       CR.CODIGO_BANCO BANCO_CORRESPONDENTE"),
                QStringLiteral("  FROM TALMO_FIN.CONTA_CORRENTE CC"),
                QStringLiteral("  JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO"),
                QStringLiteral(
                    "  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CR ON CR.SEQUENCIAL_CONTA_CORRENTE = CC.SEQ_CONTA_CORRESPONDENTE"),
                QStringLiteral(" WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"),
                QStringLiteral("   AND CC.CODIGO_BANCO = :CODIGO_BANCO"),
            });
            q->paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(qint64(new_conta));
            q->paramByName(QStringLiteral("CODIGO_BANCO")).setValue(qint64(new_banco));
            q->open();
            // The query asks for the id and the bank at once, so no row means either an unknown
            // account or one of another bank. Column reads below rely on the row being there.
            if (q->isEmpty())
                recusaConta(QStringLiteral("Conta corrente inválida ou não pertence ao banco informado!"), ui::mtError,
                            true);
            const auto c = [&](const char* n) { return q->fieldByName(QLatin1String(n)).value(); };
            if (nUtilizaEmpresaLocal == 1
                && c("CODIGO_EMPRESA").toLongLong() != valor("CODIGO_EMPRESA_LOCAL").toLongLong())
                recusaConta(QStringLiteral("A Conta Corrente informada pertence a outra empresa. Por favor verifique!"),
                            ui::mtError, true);
            grava("NOME_CONTA_CORRENTE", c("NOME"));
            const double ligada = c("SEQ_CONTA_CORRESPONDENTE").toDouble();
            // Two conditions are needed for the exchange: the bank is flagged as correspondent and
            // the account has a linked account. If either fails, the typed account stays and the
            // remains of an earlier exchange are cleared.
            if (c("CORRESPONDENTE").toInt() != 1 || ligada == 0) {
                grava("SEQUENCIAL_CONTA_CORRENTE", c("SEQUENCIAL_CONTA_CORRENTE"));
                grava("SEQ_CONTA_CORRESPONDENTE", QVariant());
                grava("BANCO_CORRESPONDENTE", QVariant());
            } else {
                // The typed account moves to the correspondent fields and the linked one takes its
                // place. Typing account 12 of bank 10, linked to account 40 of bank 20, leaves the
                // title with account 40 and bank 20, and 12 and 10 in SEQ_CONTA_CORRESPONDENTE and
                // BANCO_CORRESPONDENTE.
                const QVariant digitadaSeq = c("SEQUENCIAL_CONTA_CORRENTE");
                const QVariant digitadaBanco = c("CODIGO_BANCO");
                const QVariant digitadaNumero = c("NUMERO_CONTA");
                grava("SEQUENCIAL_CONTA_CORRENTE", c("SEQ_CONTA_CORRESPONDENTE"));
                grava("CODIGO_BANCO", c("BANCO_CORRESPONDENTE"));
                grava("NUMERO_CONTA", c("NRO_CORRESPONDENTE"));
                grava("NOME_CONTA_CORRENTE",
                      busca("TALMO_FIN.CONTA_CORRENTE", "NOME_CONTA", "NUMERO_CONTA", c("NRO_CORRESPONDENTE")));
                grava("NOME_BANCO_CORRESPONDENTE",
                      busca("TALMO_FIN.BANCO", "NOME_BANCO", "CODIGO_BANCO", digitadaBanco));
                grava("NOME_CONTA_CORRES",
                      busca("TALMO_FIN.CONTA_CORRENTE", "NOME_CONTA", "NUMERO_CONTA", digitadaNumero));
                grava("SEQ_CONTA_CORRESPONDENTE", digitadaSeq);
                grava("BANCO_CORRESPONDENTE", digitadaBanco);
                grava("NUMERO_CONTA_CORRES", digitadaNumero);
            }
        } else if (new_conta != old_conta && !db::isNull(valor("BANCO_CORRESPONDENTE"))) {
            // an account that is not active is refused
            const QString ativa = busca("TALMO_FIN.CONTA_CORRENTE", "ATIVA", "SEQUENCIAL_CONTA_CORRENTE",
                                        valor("SEQUENCIAL_CONTA_CORRENTE"))
                                      .toString();
            if (ativa != QLatin1String("S"))
                recusaConta(QStringLiteral("Número da conta inválido! Verifique!"), ui::mtWarning, false);
        }
        // Without a number, everything derived from an account goes as well. Fields that are
        // already null are skipped, which avoids writing to the record for nothing.
        if (!temNumero) {
            for (const char* c :
                 {"SEQUENCIAL_CONTA_CORRENTE", "NOME_CONTA_CORRENTE", "NOME_BANCO_CORRESPONDENTE", "NOME_CONTA_CORRES",
                  "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE", "NUMERO_CONTA_CORRES"})
                if (!db::isNull(valor(c)))
                    grava(c, QVariant());
        }
    }
    // Read again from the record instead of copied from new_banco and new_conta, because an
    // exchange may have changed both. After the exchange of 12 for 40 the stored account is 40, so
    // the next call sees no change and does not process it again.
    old_banco = valor("CODIGO_BANCO").toDouble();
    old_conta = valor("SEQUENCIAL_CONTA_CORRENTE").toDouble();
}

// ---- value, currency and charges

db::Decimal TF_Titulo_Receber_Novo_Detalhe::CotacaoIndiceHoje(const QVariant& indice) { return ValorIndiceHoje(indice); }

// The finance:: prefix is required: without it the name would find this method itself, and the
// call would recurse without end.
QString TF_Titulo_Receber_Novo_Detalhe::CifraIndice(const QVariant& indice) { return finance::CifraIndice(indice); }

// Reopens the quotation query with the values now in the record, for ValorExit to read the
// exchange value and today's rate. A null index or key is bound as 0.
void TF_Titulo_Receber_Novo_Detalhe::AbreCotacao()
{
    db::Query& q = *Q_Cotacao;
    q.close();
    const auto p = [&](const char* n, const QVariant& v) { q.paramByName(QLatin1String(n)).setValue(v); };
    p("HOJE", valor("DATA_EMISSAO").toDateTime());
    // The radio group wins over the record while an option is selected, so a choice not yet
    // written to the record already counts; with none selected, the record's ORIGEM is used.
    p("ORIGEM",
      rgOrigem->itemIndex() >= 0 ? rgOrigem->values.value(rgOrigem->itemIndex()) : valor("ORIGEM").toString());
    p("VALOR", valor("VALOR"));
    p("CODIGO_INDICE", valor("CODIGO_INDICE").toLongLong());
    p("COTACAO_HOJE", valor("COTACAO_HOJE"));
    p("SEQUENCIAL_TITULO_RECEBER", valor("CHAVE").toLongLong());
    // These two are 0 as long as the receipts summary has not been opened, as for a new title.
    p("VALOR_LIQUIDO_E1", resumo("VALOR_LIQUIDO_E1"));
    p("VALOR_LIQUIDO_E2", resumo("VALOR_LIQUIDO_E2"));
    p("VALOR_TOTAL", valor("VALOR_TOTAL_CONVERTIDO"));
    q.open();
}

// Recalculates what follows from the title's value. Converted amounts are written only while
// inserting, so changing an existing title does not reconvert it. The currency panels are adjusted
// in every case, and interest and fine only for origin index 0.
void TF_Titulo_Receber_Novo_Detalhe::ValorExit()
{
    const db::Decimal valorTitulo = decimal(valor("VALOR"));
    if (inserindo()) {
        // Must precede the reads of VALOR_CAMBIO and COTACAO_HOJE below, which come from the row
        // this call fetches.
        AbreCotacao();
        const db::Decimal cotacao = CotacaoIndiceHoje(valor("CODIGO_INDICE"));
        // The product is rounded once, to two decimals: 1000 at 5.1234 gives 5123.40, and that one
        // figure goes into all the converted fields, so they cannot differ by a cent.
        const db::Decimal convertido = (valorTitulo * cotacao).rounded(2);
        // For an index other than 1 the open amount is held converted, while
        // VALOR_TOTAL_CONVERTIDO receives the amount as typed.
        if (valor("CODIGO_INDICE").toInt() != 1) {
            grava("VALOR_ABERTO", emDecimal(convertido));
            grava("VALOR_TOTAL_CONVERTIDO", emDecimal(valorTitulo));
        }
        grava("VALOR_CONVERTIDO", emDecimal(convertido));
        grava("VALOR_ATUALIZADO", emDecimal(convertido));
        grava("VALOR_CAMBIO", Q_Cotacao->fieldByName(QStringLiteral("VALOR_CAMBIO")).value());
        grava("COTACAO_HOJE", Q_Cotacao->fieldByName(QStringLiteral("COTACAO_HOJE")).value());
    }
    const bool estrangeira = valor("CODIGO_INDICE").toString() != moedaNacional().toString();
    ExibePaineisMoeda(estrangeira);
    if (estrangeira)
        lblCifraEstrangeira->setCaption(CifraIndice(valor("CODIGO_INDICE")));
    if (rgOrigem->itemIndex() != 0)
        return;
    db::Decimal taxa;
    if (mora != 0) {
        db::Decimal::fromDouble(mora, taxa);
        const QString metodo = frame::ValorConfiguracao(QStringLiteral("CALCULO_MORA")).toString().toUpper();
        // Unless the setting is METODO_C, mora is a percentage per day: 1500 at 0.2 gives 1500 *
        // 0.2 * 0.01 = 3.0000. Under METODO_C mora is itself the daily amount. Four decimals are
        // kept because a day's interest on a small title can be below one cent.
        if (metodo != QLatin1String("METODO_C"))
            grava("MORA_DIARIA", emDecimal((valorTitulo * taxa * db::Decimal::fromUnits(1, 2)).rounded(4)));
        else
            grava("MORA_DIARIA", emDecimal(taxa.rounded(4)));
        // An amount that comes from the collection type is not open to typing; with a rate of 0
        // the edit is unlocked for a manual amount.
        cor(edtMora, false);
    } else {
        cor(edtMora, true);
    }
    if (multa != 0) {
        db::Decimal::fromDouble(multa, taxa);
        const QString metodo = frame::ValorConfiguracao(QStringLiteral("CALCULO_MULTA")).toString().toUpper();
        // For the fine it is METODO_C that selects the percentage: 1500 at 2 gives 30.00, and any
        // other setting writes the plain 2.00. The test is thus the reverse of the one for
        // interest, so the two blocks cannot be merged as they stand.
        if (metodo == QLatin1String("METODO_C"))
            grava("MULTA", emDecimal((valorTitulo * taxa * db::Decimal::fromUnits(1, 2)).rounded(2)));
        else
            grava("MULTA", emDecimal(taxa.rounded(2)));
        cor(edtMulta, false);
    } else {
        cor(edtMulta, true);
    }
}

// Adapts the screen to the chosen currency: symbols and the day's rate appear for a foreign one. A
// null index counts as national here.
void TF_Titulo_Receber_Novo_Detalhe::IndiceExit()
{
    const QVariant indice = valor("CODIGO_INDICE");
    const bool estrangeira = !db::isNull(indice) && indice.toString() != moedaNacional().toString();
    txtCifraValor->setVisible(estrangeira);
    txtCifraAtualizado->setVisible(estrangeira);
    if (editando()) {
        grava("DESCRICAO_INDICE", busca("TALMO_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", indice));
        if (estrangeira) {
            // The database builds the whole text, so the date and the rate belong to the same
            // moment. A rate of 5.1234 comes out with five decimals and a decimal comma, as
            // 5,12340, after the date and "R$".
            auto q = consulta({
                QStringLiteral("SELECT /*PRG #4050*/ TO_CHAR(CURRENT_DATE, 'DD/MM/YYYY') || ' - R$ ' ||"),
                QStringLiteral(
                    "       REPLACE(TO_CHAR(TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(CURRENT_DATE AS TIMESTAMP)),"),
                QStringLiteral("                       'FM9999D00000'), '.', ',') COTACAO_DIA"),
                QStringLiteral("  FROM DUAL"),
            });
            q->paramByName(QStringLiteral("CODIGO_INDICE")).setValue(indice.toLongLong());
            q->open();
            grava("COTACAO_DIA", q->field(0).value());
        }
        lblCotacaoDia->setVisible(estrangeira);
        txtCotacaoDia->setVisible(estrangeira);
    }
    db::Query& t = *Registro->Q_Titulo_Receber;
    // The other amounts take over the format of VALOR, whatever it is at that time. A field the
    // query does not have is skipped through the null test of findField.
    const QString formato = t.fieldByName(QStringLiteral("VALOR")).displayFormat;
    for (const char* c : {"MULTA", "VALOR_ATUALIZADO", "VALOR_CONVERTIDO", "VALOR_ABERTO", "DESPESAS", "ABATIMENTO"})
        if (db::Field* f = t.findField(QLatin1String(c)))
            f->displayFormat = formato;
}

// Opens the discount date as soon as the discount is entered, before its amount is known;
// DescontoExit closes it again if the amount stays 0.
void TF_Titulo_Receber_Novo_Detalhe::DescontoEnter()
{
    edtDataDesconto->setReadOnly(false);
    edtDataDesconto->setColor(corEditavel());
}

void TF_Titulo_Receber_Novo_Detalhe::DescontoExit()
{
    // A discount left blank is stored as 0 rather than null.
    if (editando() && db::isNull(valor("DESCONTO")))
        grava("DESCONTO", qint64(0));
    AjustaDataDesconto();
}

void TF_Titulo_Receber_Novo_Detalhe::AjustaDataDesconto()
{
    const bool habilitado = edtDesconto->enabled();
    // With a discount present the date stays as it is and remains open for typing.
    if (habilitado && !db::isNull(valor("DESCONTO")) && valor("DESCONTO").toDouble() != 0)
        return;
    // A date without a discount is removed. When the discount edit is disabled the date is kept
    // and merely locked, so a title that may not be changed keeps its stored date.
    if (habilitado && editando() && !db::isNull(valor("DATA_DESCONTO")))
        grava("DATA_DESCONTO", QVariant());
    edtDataDesconto->setReadOnly(true);
    edtDataDesconto->setColor(corMenu());
}

void TF_Titulo_Receber_Novo_Detalhe::HabilitaDesconto(bool Habilitar)
{
    // The element type is spelled out so that edits of different control classes can share one
    // list as ui::Control pointers.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtDesconto, edtDataDesconto}) {
        c->setEnabled(Habilitar);
        c->setColor(Habilitar ? corEditavel() : corMenu());
    }
}

void TF_Titulo_Receber_Novo_Detalhe::VencimentoOriginalExit()
{
    // Applies to a new title, or when gerou_parcela is 1; otherwise an existing due date is not
    // overwritten by the original one.
    if (!inserindo() && gerou_parcela != 1)
        return;
    grava("DATA_VENCIMENTO", valor("DATA_VENCIMENTO_ORIGINAL"));
    // The due date now follows the original date, so its edit is closed and the focus jumps on to
    // the currency.
    edtVencimento->setEnabled(false);
    if (fldIndice->edit()->canFocus())
        fldIndice->edit()->setFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::VencimentoExit()
{
    // Works in the opposite direction of the rule above: a due date typed first also becomes the
    // original one, but an original date already entered is kept.
    if (inserindo() && valor("DATA_VENCIMENTO_ORIGINAL").isNull() && !valor("DATA_VENCIMENTO").isNull())
        grava("DATA_VENCIMENTO_ORIGINAL", valor("DATA_VENCIMENTO"));
}

// Values the open amount in the chosen index at the rate of the title's due date, not today's: an
// open 200.00 at 5.1234 gives 1024.68. The result is rounded after the multiplication.
void TF_Titulo_Receber_Novo_Detalhe::IndiceLucroPerdaExit()
{
    auto q = consulta({
        QStringLiteral("SELECT /*PRG #4050*/ PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER) *"),
        QStringLiteral("       TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE_LUCRO_PERDA, TR.DATA_VENCIMENTO) VALOR"),
        QStringLiteral("  FROM TALMO_FIN.TITULO_RECEBER TR"),
        QStringLiteral(" WHERE TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"),
    });
    q->paramByName(QStringLiteral("CODIGO_INDICE_LUCRO_PERDA"))
        .setValue(valor("CODIGO_INDICE_LUCRO_PERDA").toLongLong());
    q->paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE").toLongLong());
    q->open();
    // Without a stored title row there is nothing to value, and VALOR_LUCRO_PERDA keeps its
    // content.
    if (q->isEmpty())
        return;
    grava("VALOR_LUCRO_PERDA", emDecimal(q->field(0).asDecimal().rounded(2)));
}

void TF_Titulo_Receber_Novo_Detalhe::ExibePaineisMoeda(bool Exibir)
{
    gbNacional->setVisible(true);
    gbCambio->setVisible(Exibir);
    gbEstrangeiro->setVisible(Exibir);
    if (Exibir) {
        // The last figure repeats the width given to gbNacional on the next line, here 409 and 608
        // in the other branch, so the two must be changed together. With the foreign panels hidden
        // the national one takes the wider size.
        posicaoGrupos = {602, 680, 185, 409};
        gbNacional->setWidth(409);
    } else {
        posicaoGrupos = {0, 0, 0, 608};
        gbNacional->setWidth(608);
    }
}

// Decides which received-in-foreign-currency rows the totals panel shows and how they are
// captioned. Currencies really received take precedence over the configured ones, and with neither
// there are no such rows.
void TF_Titulo_Receber_Novo_Detalhe::ApresentaMoedas()
{
    auto q = consulta({
        QStringLiteral(
            "SELECT /*PRG #4050*/ (SELECT I.CIFRA FROM TALMO_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_NACIONAL) NACIONAL,"),
        QStringLiteral(
            "       (SELECT I.CIFRA FROM TALMO_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1) ESTRANGEIRA1,"),
        QStringLiteral(
            "       (SELECT I.CIFRA FROM TALMO_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2) ESTRANGEIRA2,"),
        QStringLiteral("       COALESCE(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL, C.MOEDA_ESTRANGEIRA2"),
        QStringLiteral("  FROM TALMO.CONFIG_TALMO C"),
    });
    q->open();
    // Opened afresh here because CIFRA1 and CIFRA2 are read below, and this method may run before
    // the summary has been opened.
    abreMoedasRecebidas();
    // Stores the chosen layout and switches each label together with its amount, so every case
    // below ends in one call and a caption cannot show without its value.
    const auto aplica = [this](LayoutTotais l) {
        layoutTotais = l;
        lblLiquidadoE1->setVisible(l.liquidado1);
        lblLiquidadoE2->setVisible(l.liquidado2);
        txtLiquidadoE1->setVisible(l.liquidado1);
        txtLiquidadoE2->setVisible(l.liquidado2);
    };
    // Without a configuration row there is neither a currency name nor a setting to read, so the
    // method ends with the plain layout and leaves the captions alone.
    if (q->isEmpty()) {
        aplica({58, 58, 74, false, false});
        return;
    }
    const auto c = [&](const char* n) { return q->fieldByName(QLatin1String(n)).asString(); };
    gbNacional->setCaption(QStringLiteral("Moeda Nacional (") + c("NACIONAL") + QStringLiteral(") "));
    lblCifraEstrangeira->setCaption(valor("CIFRA").toString());
    ExibePaineisMoeda(valor("CODIGO_INDICE").toString() != moedaNacional().toString());
    const int internacional = int(q->fieldByName(QStringLiteral("CONTA_MOEDA_INTERNACIONAL")).asInteger());
    const QString r1 = Q_MoedasRecebidas->fieldByName(QStringLiteral("CIFRA1")).asString();
    const QString r2 = Q_MoedasRecebidas->fieldByName(QStringLiteral("CIFRA2")).asString();
    const bool nenhumaRecebida = r1.isEmpty() && r2.isEmpty();
    // The plain layout needs all three: no first foreign currency, the international setting at 0
    // and no foreign receipt.
    if (c("ESTRANGEIRA1").isEmpty() && internacional == 0 && nenhumaRecebida) {
        aplica({58, 58, 74, false, false});
    } else if (internacional != 1 && nenhumaRecebida) {
        // No foreign receipt yet and the setting is not 1: the rows are named after the configured
        // currencies, ready for receipts to come.
        lblLiquidadoE1->setCaption(QStringLiteral("Liquidado (") + c("ESTRANGEIRA1") + QStringLiteral(") "));
        lblLiquidadoE2->setCaption(QStringLiteral("Liquidado (") + c("ESTRANGEIRA2") + QStringLiteral(") "));
        // a second foreign currency the installation does not have gets no row
        aplica({76, 78, 93, true, !c("MOEDA_ESTRANGEIRA2").isEmpty()});
    } else {
        if (!r1.isEmpty())
            lblLiquidadoE1->setCaption(QStringLiteral("Liquidado (") + r1 + QStringLiteral(") "));
        if (!r2.isEmpty())
            lblLiquidadoE2->setCaption(QStringLiteral("Liquidado (") + r2 + QStringLiteral(") "));
        // Reached with foreign receipts, or with the international setting at 1 and none. The
        // number of symbols found sets the positions: two give 87, 87 and 104, one gives 73, 73
        // and 87, and none gives 60, 60 and 80 with both rows hidden.
        const int n = int(!r1.isEmpty()) + int(!r2.isEmpty());
        const int topo = n == 2 ? 87 : n == 1 ? 73 : 60;
        aplica({topo, topo, n == 2 ? 104 : n == 1 ? 87 : 80, !r1.isEmpty(), !r2.isEmpty()});
    }
}

} // namespace finance
