// Rules of a cost row of the payable title: what a new row proposes, the checks before it is posted (the
// commitment's and object's access, the commitment's group, the minimum term, the purchase invoice's lock) and
// the lock on deleting a row a purchase invoice set.
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/common/conta_contabil.h"
#include "finance/payable/tf_titulo_pagar_detalhe_custo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/messages.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/abort.h"
#include "platform/ui/dialogs.h"
#include <optional>

namespace finance {

namespace {

// The user's objects that the commitment may take in the company (:OBJETO null: any of them).
const char* const kSqlEmpenhoUsuario =
    "SELECT COUNT(*) FROM TALMO_GER.EMPENHO_CONTA EC\n"
    "  JOIN TALMO_GER.OBJETO_CUSTO_FUNCIONARIO OCF ON OCF.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO\n"
    "  JOIN TALMO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n"
    " WHERE UPPER(F.USERNAME) = UPPER(:USUARIO) AND EC.CODIGO_EMPRESA = :EMPRESA\n"
    "   AND EC.CODIGO_EMPENHO = :EMPENHO\n"
    "   AND (CAST(:OBJETO AS BIGINT) IS NULL OR EC.CODIGO_OBJETO_CUSTO = :OBJETO)";

// The pair for an active financial commitment (the object 0 when empty).
const char* const kSqlEmpenhoObjeto =
    "SELECT COUNT(*) FROM TALMO_GER.EMPENHO_CONTA EC\n"
    "  JOIN TALMO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = EC.CODIGO_EMPENHO\n"
    " WHERE EC.CODIGO_EMPENHO = :EMPENHO AND EC.CODIGO_EMPRESA = :EMPRESA\n"
    "   AND EC.CODIGO_OBJETO_CUSTO = COALESCE(CAST(:OBJETO AS BIGINT), 0)\n"
    "   AND EM.ATIVO = 1 AND EM.TIPO_EMPENHO_FINANCEIRO = 1";

// Unified chart: active objects of the user whose account (if any) is numbered with the code (:OBJETO null:
// any of them).
const char* const kSqlObjetoUsuarioConta =
    "SELECT COUNT(*) FROM TALMO_GER.OBJETO_CUSTO OC\n"
    "  JOIN TALMO_GER.OBJETO_CUSTO_FUNCIONARIO OCF ON OCF.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO\n"
    "  JOIN TALMO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n"
    "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO ON CO.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO\n"
    "  LEFT JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = CO.CODIGO_CONTA_CONTABIL\n"
    "  LEFT JOIN TALMO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = CC.CONTA\n"
    " WHERE UPPER(F.USERNAME) = UPPER(:USUARIO) AND OC.ATIVO = 1\n"
    "   AND COALESCE(EM.CODIGO_EMPENHO, :EMPENHO) = :EMPENHO\n"
    "   AND (CAST(:OBJETO AS BIGINT) IS NULL OR OC.CODIGO_OBJETO_CUSTO = :OBJETO)";

// Unified chart: the object (0 when empty) linked to an account numbered with the code.
const char* const kSqlContaObjeto =
    "SELECT COUNT(*) FROM TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
    "  JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = CO.CODIGO_CONTA_CONTABIL\n"
    " WHERE CC.CONTA = :EMPENHO AND CO.CODIGO_OBJETO_CUSTO = COALESCE(CAST(:OBJETO AS BIGINT), 0)";

// An active object the account permits.
const char* const kSqlObjetoDaConta =
    "SELECT COUNT(*) FROM TALMO_GER.OBJETO_CUSTO OC\n"
    "  JOIN TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO ON CO.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO\n"
    " WHERE OC.ATIVO = 1 AND CO.CODIGO_CONTA_CONTABIL = :CONTA AND OC.CODIGO_OBJETO_CUSTO = :OBJETO";

// Both joins are inner, so a commitment without a group counts 0, and so does an empty one, since
// a comparison with NULL matches no row. Check 5 of the post therefore refuses an empty commitment
// even when the unified chart's checks 1 to 4 were passed over.
const char* const kSqlGrupoEmpenho =
    "SELECT COUNT(*) FROM TALMO_GER.EMPENHO EM\n"
    "  JOIN TALMO_GER.GRUPO_EMPENHO GE ON GE.CODIGO_GRUPO_EMPENHO = EM.CODIGO_GRUPO_EMPENHO\n"
    " WHERE EM.CODIGO_EMPENHO = :EMPENHO AND GE.TIPO IN ('D', 'I')";

// The company's minimum and the title's days; the commitment's least minimum (-1: none).
const char* const kSqlPrazoCusto =
    "SELECT COALESCE((SELECT P.DIAS_MINIMO_VENCIMENTO FROM TALMO_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :LOCAL), 0)\n"
    "         DIAS_EMPRESA,\n"
    "       COALESCE((SELECT MIN(PE.DIAS_MINIMO_VENCIMENTO) FROM TALMO_FIN.PARAMETROS_EMPENHO PE\n"
    "                  WHERE PE.CODIGO_EMPRESA = :EMPRESA AND PE.CODIGO_EMPENHO = :EMPENHO), -1) DIAS_EMPENHO";

// Runs one of the COUNT statements above and returns its single figure. The callers only compare
// it with 0, so it answers whether at least one permitted row exists.
qint64 contaCustoPagar(const char* sql, const QMap<QString, QVariant>& parametros)
{
    db::Query q(QStringLiteral("Q_ChecaCusto"));
    q.setSql(QString::fromUtf8(sql));
    // The checks share one parameter map, which may hold more than a statement uses:
    // kSqlContaObjeto takes only EMPENHO and OBJETO, while the map also brings USUARIO and
    // EMPRESA. Names the statement lacks are passed over. The reverse is not covered: a parameter
    // missing from the map stays unset.
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        if (q.params().findParam(it.key()))
            q.paramByName(it.key()).setValue(it.value());
    q.open();
    // A COUNT without GROUP BY returns exactly one row, even when nothing matches, so the first
    // field can be read without testing for an empty result.
    return q.fields().at(0)->asInteger();
}

// Shows the text and then leaves through ui::abort, so a caller needs no return after it and the
// checks that follow do not run. The noreturn mark holds only as long as ui::abort does not come
// back.
[[noreturn]] void recusaCusto(const QString& texto, ui::MsgKind tipo = ui::mtWarning)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    ui::abort();
}

} // namespace

// Gives the cost query its write statements and its events. A new row gets its key, title and
// value in AfterInsert, passes the checks in BeforePost, and after the post GeraCustoTituloPagar
// decides whether the server must distribute the title again. The handlers capture this, so they
// must not fire once the form is gone.
void TF_Titulo_Pagar_Detalhe::criaRegrasCusto()
{
    db::Query& q = *Q_Custo_Titulo_Pagar;
    // With cached updates a post changes only the dataset, and the three statements below write
    // the rows when the updates are applied. An accepted post is therefore not yet a saved row.
    q.setCachedUpdates(true);
    Upd_Custo_Titulo_Pagar = add(new db::UpdateSql(QStringLiteral("Upd_Custo_Titulo_Pagar")));
    // An empty VALOR is inserted as 0. The key must already be in the row, because the statement
    // does not draw it from the sequence; AfterInsert does that.
    Upd_Custo_Titulo_Pagar->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"),
        QStringLiteral("       CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, OBSERVACAO, ID_HISTORICO)"),
        QStringLiteral("VALUES (:ID_CUSTO_TITULO_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO,"),
        QStringLiteral("        COALESCE(:VALOR, 0), :OBSERVACAO, :ID_HISTORICO)")};
    // The row is found by the key it had when read, through the OLD_ parameter. Only ID_HISTORICO
    // is written for the history, not the code in CODIGO_HISTORICO, so BeforePost has to resolve
    // the one from the other first.
    Upd_Custo_Titulo_Pagar->modifySql = {
        QStringLiteral("UPDATE TALMO_FIN.CUSTO_TITULO_PAGAR"),
        QStringLiteral("   SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("       CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = :VALOR, OBSERVACAO = :OBSERVACAO,"),
        QStringLiteral("       ID_HISTORICO = :ID_HISTORICO"),
        QStringLiteral(" WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR")};
    Upd_Custo_Titulo_Pagar->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIN.CUSTO_TITULO_PAGAR"),
                                         QStringLiteral(" WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR")};
    q.updateObject = Upd_Custo_Titulo_Pagar;
    q.afterInsert = [this](db::Dataset&) { Q_Custo_Titulo_PagarAfterInsert(); };
    q.beforePost = [this](db::Dataset&) { Q_Custo_Titulo_PagarBeforePost(); };
    q.afterPost = [this](db::Dataset&) { GeraCustoTituloPagar(); };
    // recusaCusto does not return, so a refused delete is broken off before the row leaves the
    // dataset.
    q.beforeDelete = [this](db::Dataset&) {
        if (custoBloqueadoPelaNota())
            recusaCusto(kBloqueioNotaCusto, ui::mtError);
    };
}

// Shared by the delete's refusal and by check 8 of the post, so both tell the user the same thing:
// change the invoice's distribution, not the title's.
const QString TF_Titulo_Pagar_Detalhe::kBloqueioNotaCusto = QStringLiteral(
    "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, "
    "é necessário ajustar a Distribuição Financeira da Nota!");

// Prepares a new row so that it can be posted with the key and the title already set. The key
// comes from the sequence at once, so a row that is later cancelled leaves a gap in the numbering.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert()
{
    db::Query& q = *Q_Custo_Titulo_Pagar;
    q.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_CUSTO_TITULO_PAGAR"))));
    const QVariant chave = campoTitulo("SEQUENCIAL_TITULO_PAGAR").value();
    q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(chave);
    // The title's total is reopened before aDistribuir is asked for the remainder, so the proposed
    // value rests on the rows of this title. Keep this order.
    reabreTotal(chave);
    // the amount still undistributed: the last row takes the rest
    q.fieldByName(QStringLiteral("VALOR")).setValue(QVariant::fromValue(aDistribuir()));
}

// Tells whether a purchase invoice fixed the title's cost rows. Every condition must hold: the
// title points to an invoice and has origin M, the invoice exists with origin M, and its entry
// date is not before the configured date. A missing invoice, setting or entry date means no lock.
bool TF_Titulo_Pagar_Detalhe::custoBloqueadoPelaNota() const
{
    // The title's own fields are tested first, so a title without an invoice costs no query on
    // each post or delete.
    if (campoTitulo("SEQUENCIAL_NOTA_ENTRADA").isNull() || campoTitulo("ORIGEM").asString() != QLatin1String("M"))
        return false;
    db::Query nota(QStringLiteral("Q_NotaEntradaCusto"));
    nota.setSql(QStringLiteral("SELECT /*PRG #1754*/ ORIGEM, DATA_ENTRADA FROM TALMO_MAT.NOTA_ENTRADA"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    nota.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(campoTitulo("SEQUENCIAL_NOTA_ENTRADA").value());
    nota.open();
    if (nota.isEmpty() || nota.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("M"))
        return false;
    // The lock compares this setting with the invoice's entry date, whereas GeraCustoTituloPagar
    // compares the same setting with the title's issue date. The two can therefore answer
    // differently for one title.
    const QVariant desde = frame::ValorConfiguracao(QStringLiteral("Data_Sistema_Custo_NE"));
    const db::Field& entrada = nota.fieldByName(QStringLiteral("DATA_ENTRADA"));
    if (desde.isNull() || !desde.toDateTime().isValid() || entrada.isNull())
        return false;
    // The configured moment itself is included: with the setting at the 10th, an entry on the 10th
    // is locked and one on the 9th is not.
    return desde.toDateTime() <= entrada.asDateTime();
}

// Runs the numbered checks in order and stops at the first refusal, which leaves the row unposted.
// The row itself is changed only in step 7, which may clear the object, and in step 9, which fills
// ID_HISTORICO.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost()
{
    db::Query& q = *Q_Custo_Titulo_Pagar;
    const db::Field& empenho = q.fieldByName(QStringLiteral("CODIGO_EMPENHO"));
    const db::Field& objeto = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    // A null that still carries the 64-bit integer type, so that an empty object is bound as a
    // number. The statements read it either as any object or, through COALESCE, as object 0.
    const QVariant semObjeto{QMetaType(QMetaType::LongLong)};
    // The values are copied here, once. When step 7 clears the object later, this map still holds
    // the one the row came with.
    const QMap<QString, QVariant> p{
        {QStringLiteral("USUARIO"), frame::UsuarioBanco()},
        {QStringLiteral("EMPRESA"), campoTitulo("CODIGO_EMPRESA").value()},
        {QStringLiteral("EMPENHO"), empenho.value()},
        {QStringLiteral("OBJETO"), objeto.isNull() ? semObjeto : objeto.value()},
    };
    // METODO_C lifts only checks 1 and 2. The pair in check 3 and the object in check 4 are tested
    // under it as well.
    const bool metodoC = frame::ValorConfiguracao(QStringLiteral("calculo_faturamento")).toString()
                         == QLatin1String("METODO_C");
    // The same parameters without an object. Check 1 uses them to ask whether the user has any
    // object at all for the commitment, check 2 uses p to ask about the row's own object.
    QMap<QString, QVariant> qualquer = p;
    qualquer[QStringLiteral("OBJETO")] = semObjeto;
    if (plano_contas_unificado == 1) {
        // the account's permitted objects decide: with one or none, checks 1 to 4 never refuse
        const bool varios = LeFatosContaContabil(empenho.value(), campoTitulo("CODIGO_EMPRESA").value(), "/*PRG #4044*/").possui_objeto_custo > 1;
        if (!metodoC && varios && contaCustoPagar(kSqlObjetoUsuarioConta, qualquer) == 0)
            recusaCusto(QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"));
        if (!metodoC && varios && !objeto.isNull() && contaCustoPagar(kSqlObjetoUsuarioConta, p) == 0)
            recusaCusto(QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para "
                                       "a conta, verifique no Plano de Contas Unificado, aba Objeto Custo!"));
        // An empty object is looked up as 0 here. When the account permits several objects, a row
        // without one passes only if the account is linked to object 0.
        if (varios && contaCustoPagar(kSqlContaObjeto, p) == 0)
            recusaCusto(QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"));
        // The same query and parameters as check 2, so it can refuse only under METODO_C, where
        // check 2 was skipped.
        if (varios && !objeto.isNull() && contaCustoPagar(kSqlObjetoUsuarioConta, p) == 0)
            recusaCusto(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
    } else {
        // 1 and 2: the commitment and the object among the user's
        if (!metodoC) {
            // Counts over all the user's objects. If the user holds objects 10 and 20 and the
            // commitment takes only 20 in this company, the count is 1 and the check passes,
            // whatever object the row has; the next check then refuses object 10.
            if (contaCustoPagar(kSqlEmpenhoUsuario, qualquer) == 0)
                recusaCusto(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"));
            if (!objeto.isNull() && contaCustoPagar(kSqlEmpenhoUsuario, p) == 0)
                recusaCusto(QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"));
        }
        // 3: the pair
        if (contaCustoPagar(kSqlEmpenhoObjeto, p) == 0)
            recusaCusto(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"));
        // 4: the object once more, also under METODO_C
        if (!objeto.isNull() && contaCustoPagar(kSqlEmpenhoUsuario, p) == 0)
            recusaCusto(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
    }
    // 5
    if (contaCustoPagar(kSqlGrupoEmpenho, p) == 0)
        recusaCusto(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"),
                    ui::mtError);
    // 6: the minimum term, the commitment's before the company's
    {
        db::Query prazo(QStringLiteral("Q_PrazoCusto"));
        prazo.setSql(QString::fromUtf8(kSqlPrazoCusto));
        prazo.paramByName(QStringLiteral("LOCAL")).setValue(campoTitulo("CODIGO_EMPRESA_LOCAL").value());
        prazo.paramByName(QStringLiteral("EMPRESA")).setValue(campoTitulo("CODIGO_EMPRESA").oldValue());
        prazo.paramByName(QStringLiteral("EMPENHO")).setValue(empenho.value());
        prazo.open();
        const qint64 diasEmpenho = prazo.fieldByName(QStringLiteral("DIAS_EMPENHO")).asInteger();
        // The commitment's figure wins even when it is 0. With 10 days for the company, a
        // commitment with 5 gives 5 and one with 0 gives 0, which waives the term. One without a
        // figure (-1) gives 10 while DATA_BAIXA is empty, and 0 once it is filled.
        const qint64 minimo = diasEmpenho >= 0                       ? diasEmpenho
                              : campoTitulo("DATA_BAIXA").isNull() ? prazo.fieldByName(QStringLiteral("DIAS_EMPRESA")).asInteger()
                                                                     : 0;
        const QDate vencimento = campoTitulo("DATA_VENCIMENTO").asDateTime().date();
        const QDate emissao = campoTitulo("DATA_EMISSAO").asDateTime().date();
        // Without a valid issue or due date the term counts as 0 days, which is below any positive
        // minimum.
        const qint64 dias = vencimento.isValid() && emissao.isValid() ? emissao.daysTo(vencimento) : 0;
        // A term equal to the minimum passes: with a minimum of 10, 10 days are accepted and 9 are
        // not. The release is looked up only when the term is too short, and a result other than 0
        // lets the row through.
        if (minimo > 0 && dias < minimo
            && frame::VerificaLiberacaoVencimento(campoTitulo("NUMERO_TITULO").asString(),
                                                  frame::UsuarioBanco().trimmed().toUpper(),
                                                  campoTitulo("CODIGO_EMPRESA").asFloat(),
                                                  campoTitulo("CODIGO_FORNECEDOR").asFloat(),
                                                  campoTitulo("DATA_VENCIMENTO").asDateTime())
                   == 0)
            recusaCusto(QStringLiteral("O prazo de vencimento deve ser maior que %1 dias!").arg(minimo),
                        ui::mtInformation);
    }
    // 7: the unified chart's account of the row, which may force or clear its object
    if (F_Custo && F_Custo->plano_contas_unificado == 1) {
        // Must come before the tests below, which read what F_Custo holds on the account: its code
        // and whether it has objects or a cost centre.
        F_Custo->verifica_conta_contabil(empenho.asFloat());
        // One permitted object is enough to make the object compulsory here, while checks 1 to 4
        // start at two. The empty object is tested first, so the query runs only with a real one.
        if (F_Custo->possui_objeto_custo >= 1
            && (objeto.isNull()
                || contaCustoPagar(kSqlObjetoDaConta, {{QStringLiteral("CONTA"), F_Custo->codigo_conta_contabil},
                                                       {QStringLiteral("OBJETO"), objeto.value()}})
                       == 0))
            recusaCusto(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
                        ui::mtError);
        // objeto refers to this same field, so check 8 sees the cleared value. On a title locked
        // by its invoice, clearing an object that was there before counts as a change and is
        // refused.
        if (F_Custo->possui_centro_custo == 0 && !objeto.isNull())
            q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
        if (!empenho.isNull() && !ContaContabilFinanceira(empenho.value(), campoTitulo("CODIGO_EMPRESA").value(), "/*PRG #4044*/"))
            recusaCusto(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário "
                                       "configurá-la no cadastro de Plano de Contas! "),
                        ui::mtError);
    }
    // 8: a purchase invoice's commitments and objects stay as the invoice set them
    if (custoBloqueadoPelaNota()
        && (q.state() == db::DatasetState::Insert || empenho.value() != empenho.oldValue()
            || objeto.value() != objeto.oldValue()))
        recusaCusto(kBloqueioNotaCusto, ui::mtError);
    // 9
    const db::Field& historico = q.fieldByName(QStringLiteral("CODIGO_HISTORICO"));
    // Comes last, so a refused row keeps the ID_HISTORICO it had. An empty code is looked up as 0.
    q.fieldByName(QStringLiteral("ID_HISTORICO"))
        .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"),
                                         QStringLiteral("Codigo_Historico"), QString(),
                                         QString::number(historico.isNull() ? 0 : historico.asInteger())));
}

} // namespace finance

namespace finance {

namespace {

// Compares two field values as decimal amounts. Two values that do not convert count as equal,
// while one that converts and one that does not count as different, so filling in an empty value
// is seen as a change.
bool mesmoValorCusto(const QVariant& a, const QVariant& b)
{
    // x and y mean something only when their conversion succeeded, hence the test of temX before
    // they are compared.
    db::Decimal x, y;
    const bool temX = db::toDecimal(a, x), temY = db::toDecimal(b, y);
    return temX == temY && (!temX || x == y);
}

} // namespace

// Has the server distribute the cost of an invoice's title again when its value changed or it has
// no rows yet. If VALOR goes from 1000 to 1200 while the title is being edited, the title is saved
// through Gravar, the procedure runs in the same transaction, and the distribution is opened
// again. With rows present and VALOR unchanged it returns without calling the server.
void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar()
{
    // 1. a typed value reaches the row
    if (edtValor->focused() && edtJurosMulta->canFocus())
        edtJurosMulta->setFocus();
    // 2. (the title's own save below posts it again: not twice)
    if (geraCustoEmCurso_ || !MainTable || !MainTable->active() || campoTitulo("SEQUENCIAL_NOTA_ENTRADA").isNull())
        return;
    // a posted title not yet applied: the server would read the value before the change
    if (MainTable->state() == db::DatasetState::Browse && MainTable->updatesPending())
        return;
    // 3. the value changed, or no rows yet
    const db::Field& valor = campoTitulo("VALOR");
    // A closed query counts as having no rows, and testing that first keeps isEmpty from being
    // asked of a closed dataset. Without rows the distribution goes on even when VALOR is
    // unchanged.
    const bool semLinhas = !Q_Custo_Titulo_Pagar->active() || Q_Custo_Titulo_Pagar->isEmpty();
    if (!semLinhas && mesmoValorCusto(valor.value(), valor.oldValue()))
        return;
    // 4. titles issued from the configured date on
    const QVariant desde = frame::ValorConfiguracao(QStringLiteral("Data_Sistema_Custo_NE"));
    // Without a usable setting nothing is generated. A title issued exactly at the configured
    // moment is included.
    if (desde.isNull() || !desde.toDateTime().isValid()
        || desde.toDateTime() > campoTitulo("DATA_EMISSAO").asDateTime())
        return;
    const QVariant nota = campoTitulo("SEQUENCIAL_NOTA_ENTRADA").value();
    const QVariant chave = campoTitulo("SEQUENCIAL_TITULO_PAGAR").value();
    // Captures by reference, so it may run only within this call. The invoice and title keys were
    // read beforehand, but the due date is read when the procedure is called, which may be during
    // the title's save.
    const auto distribui = [&] {
        db::Query p(QStringLiteral("Q_GeraCustoTituloPagar"));
        p.setSql(QStringLiteral("CALL pkg_nota_entrada_custo.gera_custo_titulo_pagar(:SEQUENCIAL_NOTA_ENTRADA,"
                                " :SEQUENCIAL_TITULO_PAGAR, :DATA_VENCIMENTO)"));
        p.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(nota);
        p.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(chave);
        p.paramByName(QStringLiteral("DATA_VENCIMENTO")).setValue(campoTitulo("DATA_VENCIMENTO").asDateTime());
        p.execSql();
    };
    // the value only through the title's checked save, in one transaction with the rows (the caller's, when
    // one is open)
    geraCustoEmCurso_ = true;
    // The flag must fall on failure too. If it stayed set, each later call would return at step 2
    // and this form would not generate the rows again. The exception goes on to the caller, and
    // the distribution is not reopened.
    try {
        // A title in edit hands the procedure to Gravar, so that the new value and the rows are
        // written together or not at all. In any other state there is no edit to save and the
        // procedure is called directly.
        emTransacao([&] {
            if (MainTable->state() == db::DatasetState::Edit)
                Gravar(*MainTable, distribui);
            else
                distribui();
        });
    } catch (...) {
        geraCustoEmCurso_ = false;
        throw;
    }
    geraCustoEmCurso_ = false;
    // The procedure writes its rows on the server, behind the dataset's back, so the distribution
    // is opened again once the transaction block has ended without an error.
    AbreDistribuicao();
}

} // namespace finance
