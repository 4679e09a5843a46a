// The record rules of a payable title: defaults of a new one, checks before a post, the steps after a
// post and after entering edit, which titles may be deleted here, and the audit row.
#include "finance/common/versao_linha.h"
#include "finance/common/registro_titulos.h"
#include "finance/payable/favorecido_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/titulo_pagar_editor.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"

namespace finance {

namespace {

// Refusal: the message with an OK button, then the silent abort (the row stays in insert or edit).
[[noreturn]] void recusa(const QString& texto, ui::MsgKind kind)
{
    // The message must come first, because the abort leaves by exception and nothing after it
    // runs. Since this never returns, the callers need no else branch, and the code below a
    // refusal can rely on the refused condition being false.
    ui::messageDlg(texto, kind, ui::mbOK);
    ui::abort();
}

// Null and zero both count as no code. Text that is not a number converts to 0 and so counts as no
// code too.
bool semCodigo(const QVariant& v) { return db::isNull(v) || v.toDouble() == 0; }

// The query comes back with its text set but not opened: the caller binds the parameters first and
// then opens it. It lives as long as the returned pointer, so field values must be read before
// that goes out of scope.
std::unique_ptr<db::Query> consulta(const QStringList& sql)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_RegraTituloPagar"));
    q->setSql(sql);
    return q;
}

// Whether the company is one the user may work with.
bool empresaPermitida(const QVariant& codigo)
{
    auto q = consulta({QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO.EMPRESAS_PERMITIDAS"),
                       QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    // A null company is bound as null rather than as 0. An SQL equality with null matches no row,
    // so a missing company counts as not permitted.
    q->params().setValue(QStringLiteral("CODIGO_EMPRESA"), db::isNull(codigo) ? QVariant() : QVariant(codigo.toLongLong()));
    q->open();
    return !q->isEmpty();
}

// The key of a species the user may use: code "DUP", else "TIT", else any other; null when none.
struct Especie {
    QVariant chave, codigo, descricao;
};
// The ORDER BY ranks the user's species and only the first row is read. A user with "TIT" and
// "XYZ" gets "TIT", and one with neither "DUP" nor "TIT" gets whichever row the database returns
// first.
Especie especiePadrao()
{
    auto q = consulta({
        QStringLiteral("SELECT /*PRG #4043*/ ET.SEQUENCIAL_ESPECIE_TITULO, ET.CODIGO_ESPECIE, ET.DESCRICAO"),
        QStringLiteral("  FROM TALMO_FIN.ESPECIE_TITULO ET"),
        QStringLiteral("  JOIN TALMO_FIN.ESPECIE_TITULO_USUARIO ETU ON ETU.ID_ESPECIE_TITULO = ET.SEQUENCIAL_ESPECIE_TITULO"),
        QStringLiteral(" WHERE ETU.USUARIO = :USUARIO"),
        QStringLiteral(" ORDER BY CASE ET.CODIGO_ESPECIE WHEN 'DUP' THEN 0 WHEN 'TIT' THEN 1 ELSE 2 END"),
    });
    // The user name is trimmed and put in upper case before the comparison, the same way the
    // species check before a post does it. The two must stay alike, or a default offered here
    // could be refused there.
    q->params().setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco().trimmed().toUpper());
    q->open();
    if (q->isEmpty())
        return {};
    return {q->field(0).value(), q->field(1).value(), q->field(2).value()};
}

} // namespace

// The limit in this text is the one ValorCabeNoTitulo reaches with 15 digits of precision. If the
// column's precision changes, the text has to change with it.
const QString kValorTituloGrande = QStringLiteral(
    "Valor maior que o permitido! O valor do título deve ser no máximo 9.999.999.999.999,99.");

// The items in brackets match, one for one, the columns that linhasLidas() compares. Change both
// together.
const QString kTituloAlteradoOutraEstacao = QStringLiteral(
    "O título foi alterado por outra estação depois que foi lido (valor, vencimento, fornecedor, número, "
    "modalidade, baixa ou valor pago). Nada foi gravado: saia sem gravar e abra o título novamente.");

// Tells whether the amount fits the integer digits of its column, two of the column's digits being
// kept for the cents. Null fits, so a caller that requires a value has to test for null itself.
bool ValorCabeNoTitulo(const db::Field& valor)
{
    if (valor.isNull())
        return true;
    // A field with no usable precision is treated as having 15 digits. 15 - 2 leaves 13 integer
    // digits, so the limit becomes 10 to the power 13: 9,999,999,999,999.99 passes and
    // 10,000,000,000,000.00 does not.
    const int digitos = (valor.precision > 2 ? valor.precision : 15) - 2;
    // The limit is built by decimal multiplication, so no floating-point rounding can move the
    // boundary.
    db::Decimal limite = 1;
    for (int i = 0; i < digitos; ++i)
        limite = limite * db::Decimal(10);
    return valor.asDecimal().abs() < limite;
}

// Derives the stored kind from the text shown to the user: "%" gives "P", and anything else, an
// empty field included, gives "V". It overwrites whatever TIPO_DESCONTO held, so the shown text is
// the one that counts.
void TF_Titulo_Pagar::AjustaTipoDesconto()
{
    db::Dataset& t = *Q_TituloPagar;
    t.fieldByName(QStringLiteral("TIPO_DESCONTO"))
        .setValue(t.fieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).asString() == QLatin1String("%")
                      ? QStringLiteral("P")
                      : QStringLiteral("V"));
}

bool TF_Titulo_Pagar::habilitarDataEmissao(db::Dataset& dataSet) const { return HabilitarDataEmissao(dataSet); }

// The finance:: prefix is needed: without it the name would resolve to this method itself. The
// shared rule gets a callback for locking the issue date, which does nothing when the form has no
// editor. A false result makes the post stop.
bool TF_Titulo_Pagar::ValidaDataEmissao(db::Dataset& DataSet)
{
    return finance::ValidaDataEmissao(DataSet, [this] {
        if (editor_)
            editor_->bloqueiaDataEmissao();
    });
}

// ---- a new title

void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(db::Dataset& DataSet)
{
    // Writes one field of the new row by name. The names are plain ASCII literals, which is what
    // QLatin1String expects.
    const auto grava = [&DataSet](const char* campo, const QVariant& valor) {
        DataSet.fieldByName(QLatin1String(campo)).setValue(valor);
    };
    // 1. the key
    grava("SEQUENCIAL_TITULO_PAGAR", qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_PAGAR"))));
    // 2. the company: the one chosen, else the connection's
    const qint64 atual = frame::EmpresaAtual().toLongLong();
    // Zero stands for no company chosen. The connection's company is kept apart in atual, because
    // the place of payment below is looked up with it and not with the chosen one. With 5 chosen
    // on a connection to 2, the title belongs to 5 while its place comes from the parameters of 2.
    qint64 empresa = empresaEscolhida();
    if (empresa == 0)
        empresa = atual;
    // One lookup serves both the title's company and the place of payment, so the two names shown
    // always come from the same column.
    const auto razaoSocial = [](const QVariant& codigo) {
        return frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                      QStringLiteral("CODIGO_EMPRESA"), QString(), codigo);
    };
    grava("CODIGO_EMPRESA", empresa);
    grava("RAZAO_SOCIAL_EMPRESA", razaoSocial(empresa));
    // 3. the place of payment: the current company's parameter, else the current company
    QVariant local = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.PARAMETROS"),
                                            QStringLiteral("CODIGO_EMPRESA_LOCAL_TIT_PAGAR"),
                                            QStringLiteral("CODIGO_EMPRESA"), QString(), atual);
    // Without a configured place the current company is used, so the conversion below never works
    // on a null.
    if (db::isNull(local))
        local = atual;
    grava("CODIGO_EMPRESA_LOCAL", local.toLongLong());
    grava("RAZAO_SOCIAL_LOCAL", razaoSocial(local));
    // 4. the creator and the origin
    grava("CODIGO_USUARIO", qint64(frame::CodigoUsuarioBanco()));
    // The invoice's list of titles shows origin "D" as "Outras Despesas". It is none of the
    // origins with extra checks before a post ("C" and "T"), nor one of those whose deletion is
    // refused by origin.
    grava("ORIGEM", QStringLiteral("D"));
    grava("USUARIO_CRIACAO", frame::UsuarioBanco());
    // The same default is applied again before a post, in case the field has been emptied
    // meanwhile.
    grava("MODALIDADE_PAGAMENTO", QStringLiteral("00"));
    // 5. the amounts
    for (const char* c : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                          "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA",
                          "TAXA_BOLETO", "VALOR_FECHAMENTO_CAMBIO"})
        grava(c, QVariant::fromValue(db::Decimal()));
    // The stored code and the shown text are set as a matching pair. AjustaTipoDesconto derives
    // the code from the text again before each post.
    grava("TIPO_DESCONTO", QStringLiteral("P"));
    grava("DESC_TIPO_DESCONTO", QStringLiteral("%"));
    // 6. the species
    const Especie especie = especiePadrao();
    // When the user has no species, all three fields become null. The key is only provisional:
    // before a post it is looked up again from CODIGO_ESPECIE, so the code decides.
    grava("SEQUENCIAL_ESPECIE_TITULO", especie.chave);
    grava("CODIGO_ESPECIE", especie.codigo);
    grava("DESCRICAO_ESPECIE_TITULO", especie.descricao);
    // 7. the company's currency
    const QVariant indice = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("CODIGO_INDICE"),
                                                   QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
    // The currency is that of the title's company, which may differ from the connection's company.
    // Its description is looked up only when there is a currency code.
    grava("CODIGO_INDICE", indice);
    grava("DESCRICAO_INDICE", db::isNull(indice) ? QVariant()
                                                 : frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.INDICE"),
                                                                          QStringLiteral("DESCRICAO"),
                                                                          QStringLiteral("CODIGO_INDICE"), QString(),
                                                                          indice));
    // 8. the charges shown as the value
    const QString formato = DataSet.fieldByName(QStringLiteral("VALOR")).displayFormat;
    // The format is copied from VALOR instead of being written out, so these charges follow any
    // change made to the format of the value.
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"})
        DataSet.fieldByName(QLatin1String(c)).displayFormat = formato;
    // 9. issued today
    grava("DATA_EMISSAO", QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// ---- before a post

void TF_Titulo_Pagar::Q_TituloPagarBeforePost(db::Dataset& DataSet)
{
    // The steps run in order and the first failing one ends the post. Values that earlier steps
    // have already written, such as the species key or the description, stay in the row after a
    // refusal and are worked out again at the next attempt. The lambda returns a reference, so
    // setValue changes the row itself.
    const auto campo = [&DataSet](const char* nome) -> db::Field& { return DataSet.fieldByName(QLatin1String(nome)); };
    const QVariant chave = campo("SEQUENCIAL_TITULO_PAGAR").value();
    // 1. no modality
    if (campo("MODALIDADE_PAGAMENTO").asString().isEmpty())
        campo("MODALIDADE_PAGAMENTO").setValue(QStringLiteral("00"));
    // 2. the supplier
    if (campo("RAZAO_SOCIAL_FORNECEDOR").asString().isEmpty())
        recusa(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::mtError);
    // the value and the due dates: a value the column holds and above zero, due on or after the issue
    if (!ValorCabeNoTitulo(campo("VALOR")))
        recusa(kValorTituloGrande, ui::mtError);
    // A null value passes the size check above, so it has to be caught here, and before the
    // comparison reads it as a number.
    if (campo("VALOR").isNull() || campo("VALOR").asDecimal() <= db::Decimal())
        recusa(QStringLiteral("O valor do título deve ser maior que zero!"), ui::mtError);
    {
        // Both due dates are held against the issue date. The same day is accepted: issued on 10
        // March, a due date of 10 March passes and 9 March is refused. A pair with a missing date
        // is not compared.
        const QDate emissao = campo("DATA_EMISSAO").asDate();
        for (const char* c : {"DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO"}) {
            const QDate vencimento = campo(c).asDate();
            if (emissao.isValid() && vencimento.isValid() && vencimento < emissao)
                recusa(QStringLiteral("A data de vencimento não pode ser anterior à data de emissão!"), ui::mtError);
        }
    }
    // 3. the species of the code
    campo("SEQUENCIAL_ESPECIE_TITULO")
        .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.ESPECIE_TITULO"),
                                         QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"), QStringLiteral("CODIGO_ESPECIE"),
                                         QString(), campo("CODIGO_ESPECIE").value()));
    // 4. the description
    {
        // The database function composes the text from the title's key, and SUBSTR keeps its first
        // 40 characters. A SELECT from DUAL gives one row, so the field is read without an empty
        // test. Anything held in FAVORECIDO before is overwritten.
        auto q = consulta({QStringLiteral("SELECT /*PRG #4043*/ SUBSTR(TALMO_FIN.DESCRICAO_TITULO(:CHAVE), 1, 40) FROM DUAL")});
        q->params().setValue(QStringLiteral("CHAVE"), chave.toLongLong());
        q->open();
        campo("FAVORECIDO").setValue(q->field(0).value());
    }
    const QString origem = campo("ORIGEM").asString();
    const QVariant empresa = campo("CODIGO_EMPRESA").value();
    // 5. an academic title's enrolment
    if (origem == QLatin1String("C")) {
        // For origin "C" the document number is the enrolment key. Empty text or something like
        // "12A" does not convert and raises a conversion error instead of the usual refusal
        // message.
        const QString documento = campo("DOCUMENTO").asString().trimmed();
        bool ok = false;
        const qint64 matricula = documento.toLongLong(&ok);
        if (!ok)
            throw frame::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(documento));
        // The company is not read from the enrolment but reached through its grade and course. An
        // enrolment without a contracting person finds no row either, and so ends in the same
        // refusal.
        auto q = consulta({
            QStringLiteral("SELECT /*PRG #4043*/ M.ID_PESSOA_CONTRATANTE"),
            QStringLiteral("  FROM TALMO_ACAD.MATRICULA M"),
            QStringLiteral("  JOIN TALMO_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE"),
            QStringLiteral("  JOIN TALMO_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO"),
            QStringLiteral(" WHERE M.ID_MATRICULA = :ID_MATRICULA"),
            QStringLiteral("   AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            QStringLiteral("   AND M.ID_PESSOA_CONTRATANTE IS NOT NULL"),
        });
        q->params().setValue(QStringLiteral("ID_MATRICULA"), matricula);
        q->params().setValue(QStringLiteral("CODIGO_EMPRESA"), empresa.toLongLong());
        q->open();
        if (q->isEmpty())
            recusa(QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"), ui::mtError);
    }
    // 6. the due-date horizon, when the cost distribution has rows
    if (editor_ && editor_->possuiRateio()) {
        // The limit belongs to the company of the place of payment, not to the title's own
        // company.
        const QVariant dias = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.PARAMETROS"),
                                                     QStringLiteral("DIAS_VENCIMENTO_FUTURO_PAGAR"),
                                                     QStringLiteral("CODIGO_EMPRESA"), QString(),
                                                     campo("CODIGO_EMPRESA_LOCAL").value());
        const QDate emissao = campo("DATA_EMISSAO").asDate();
        const QDate vencimento = campo("DATA_VENCIMENTO").asDate();
        // A null, zero or negative limit switches the check off. The days count from the issue
        // date and the limit itself is still allowed: with 30 days and an issue on 1 March, 31
        // March passes (30 days) and 1 April is refused (31 days).
        if (!db::isNull(dias) && dias.toLongLong() > 0 && emissao.isValid() && vencimento.isValid()
            && emissao.daysTo(vencimento) > dias.toLongLong())
            recusa(QStringLiteral("Data vencimento maior que ") + QString::number(dias.toLongLong())
                       + QStringLiteral(" dias!"),
                   ui::mtInformation);
    }
    // 7. the supplier's state
    {
        // Two states are checked, the supplier's own and that of the entity it is linked to. A
        // supplier code with no row here passes this step, and one without an entity skips the
        // second test.
        auto q = consulta({QStringLiteral("SELECT /*PRG #4043*/ SITUACAO, ID_ENTIDADE FROM TALMO_MAT.FORNECEDOR"),
                           QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")});
        q->params().setValue(QStringLiteral("CODIGO_FORNECEDOR"), campo("CODIGO_FORNECEDOR").value());
        q->open();
        if (!q->isEmpty()) {
            if (q->field(0).asString() == QLatin1String("I"))
                recusa(QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"), ui::mtError);
            if (!q->field(1).isNull() && frame::EntidadeAtiva(q->field(1).asFloat()) == 0)
                recusa(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError);
        }
    }
    // 8. a contract title's contract
    if (origem == QLatin1String("T") && campo("CONTRATO_CAMBIO").asFloat() == 0
        && semCodigo(campo("ID_CONTRATO_CAMBIO").value())) {
        // This point is reached only when both CONTRATO_CAMBIO and ID_CONTRATO_CAMBIO are empty or
        // zero; a title with either of them filled needs no ordinary contract. The presence test
        // comes first, so the ownership test always gets a contract code.
        if (semCodigo(campo("ID_CONTRATO").value()))
            recusa(QStringLiteral("É necessário informar o contrato !"), ui::mtWarning);
        if (!ContratoDoFornecedor(campo("ID_CONTRATO").value(), campo("CODIGO_FORNECEDOR").value()))
            recusa(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning);
    }
    // 9. the abatement of the occurrences
    {
        // COMPLEMENTO is text, so its decimal comma becomes a point before the cast: "12,50"
        // counts as 12.50. The filter on O.TIPO_COMPLEMENTO limits the sum to one kind of
        // complement.
        auto q = consulta({
            QStringLiteral("SELECT /*PRG #4043*/ SUM(CAST(REPLACE(H.COMPLEMENTO, ',', '.') AS NUMERIC))"),
            QStringLiteral("  FROM TALMO_FIN.HISTORICO_OCORRENCIA H"),
            QStringLiteral("  JOIN TALMO_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"),
            QStringLiteral(" WHERE H.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
            QStringLiteral("   AND O.TIPO_COMPLEMENTO = 'N'"),
            QStringLiteral("   AND O.CAMPO_MODIFICACAO = 'A'"),
            QStringLiteral("   AND O.TIPO_MODIFICACAO = 'A'"),
            QStringLiteral("   AND O.ATUALIZA_TITULO = 1"),
        });
        q->params().setValue(QStringLiteral("CHAVE"), chave.toLongLong());
        q->open();
        // A SUM without GROUP BY returns one row even when nothing matches, and its value is then
        // null, taken here as zero.
        const db::Decimal soma = q->field(0).isNull() ? db::Decimal() : q->field(0).asDecimal();
        // The occurrences decide the abatement: an amount typed by hand is replaced by their sum,
        // and by zero when no occurrence qualifies. The field is written only when the two differ,
        // so an equal amount causes no change in the row.
        if (campo("ABATIMENTO").asDecimal() != soma)
            campo("ABATIMENTO").setValue(QVariant::fromValue(soma));
    }
    // 10. the companies the user may use
    if (!empresaPermitida(empresa))
        recusa(QStringLiteral("Empresa não permitida para este usuário! "), ui::mtError);
    // The place of payment is checked apart from the title's company, since the two may differ. A
    // null place is refused.
    if (!empresaPermitida(campo("CODIGO_EMPRESA_LOCAL").value()))
        recusa(QStringLiteral("Local de Cobrança não permitido para este usuário! "), ui::mtError);
    // 11. a discount needs its date
    if (campo("DESCONTO").asDecimal() != db::Decimal() && campo("DATA_DESCONTO").isNull()) {
        // This does not go through recusa, because the focus has to move after the message is
        // closed and before the abort ends the method.
        ui::messageDlg(QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do "
                                      "Desconto. Por favor, verifique!"),
                       ui::mtError, ui::mbOK);
        if (editor_)
            editor_->focaDataDesconto();
        ui::abort();
    }
    // 12. the species must be the user's
    {
        auto q = consulta({QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO_FIN.ESPECIE_TITULO_USUARIO"),
                           QStringLiteral(" WHERE ID_ESPECIE_TITULO = :ID_ESPECIE_TITULO"),
                           QStringLiteral("   AND USUARIO = :USUARIO")});
        // This is the key that step 3 looked up from the code, so that step has to run first. A
        // null key is bound as null, matches no row and is refused.
        const QVariant especie = campo("SEQUENCIAL_ESPECIE_TITULO").value();
        q->params().setValue(QStringLiteral("ID_ESPECIE_TITULO"),
                             db::isNull(especie) ? QVariant() : QVariant(especie.toLongLong()));
        q->params().setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco().trimmed().toUpper());
        q->open();
        if (q->isEmpty()) {
            ui::messageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"),
                           ui::mtError, ui::mbOK);
            // As with the discount date, the focus has to be set before the abort. Without an
            // editor the post is still refused.
            if (editor_)
                editor_->focaEspecie();
            ui::abort();
        }
    }
    // 13. the discount's kind
    AjustaTipoDesconto();
    // 14. the issue-date window
    if (!ValidaDataEmissao(DataSet))
        ui::abort();
    // 15. the favoured party's account, and the approval that locks the party
    const QVariant favorecido = campo("CODIGO_FAVORECIDO").value();
    // A null, zero or negative code means no favoured party, so the account link is cleared and
    // the method ends. A new rule that must hold for titles without a party belongs above this
    // return.
    if (db::isNull(favorecido) || favorecido.toDouble() <= 0) {
        campo("ID_CONTA_CORRENTE_ENTIDADE").clear();
        return;
    }
    // The account is looked up again on every post from the supplier and the party together, so
    // changing either one cannot leave the previous account linked.
    const QVariant conta = ContaCorrenteFavorecido(campo("CODIGO_FORNECEDOR").value(), favorecido);
    if (db::isNull(conta))
        campo("ID_CONTA_CORRENTE_ENTIDADE").clear();
    else
        campo("ID_CONTA_CORRENTE_ENTIDADE").setValue(conta);
    // Only an edited title whose party differs from the one noted in Q_TituloPagarAfterEdit is
    // checked. A null previous party converts to 0, so entering the first party also counts as a
    // change. The cheap comparisons stand first, which keeps the setting and the approval from
    // being read on an ordinary post.
    if (DataSet.state() == db::DatasetState::Edit
        && favorecido.toLongLong() != codigoFavorecidoAnterior_.toLongLong()
        && frame::ValorConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toString() == QLatin1String("1")
        && FavorecidoTravadoPelaAprovacao(chave))
        recusa(QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário "
                              "desfaça o processo de aprovação!"),
               ui::mtError);
}

// ---- after a post, after entering edit

void TF_Titulo_Pagar::Q_TituloPagarAfterPost(db::Dataset& DataSet)
{
    // All the steps below act through the editor, so without one there is nothing to do after a
    // post.
    if (!editor_)
        return;
    // 1. the title's cost rows
    editor_->GeraCustoTituloPagar();
    // 2. the company of a saved title, when companies are replicated
    if (frame::ValorConfiguracao(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toString() == QLatin1String("1")
        && !DataSet.fieldByName(QStringLiteral("CODIGO_EMPRESA")).isNull())
        editor_->bloqueiaEmpresa();
    // 3. the origin choices
    ajustaOrigens(DataSet);
}

// Sets which origins can be chosen, after a post and on entering edit. It uses editor_ without
// testing it, so a caller must have made sure that there is one. The group as a whole is set
// before the single choices, and the editor's own rule runs last, so that it has the final word.
void TF_Titulo_Pagar::ajustaOrigens(db::Dataset& DataSet)
{
    // With the academic setting on, the choices switched off are "O" and "L"; with it off, they
    // are "C" and "O". A title whose origin is already "O" has the whole group switched off
    // instead of the first of these.
    const bool academico = frame::ValorConfiguracao(QStringLiteral("UTILIZA_ACADEMICO")).toString() == QLatin1String("1");
    if (DataSet.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("O"))
        editor_->habilitaOrigens(false);
    else
        editor_->habilitaOrigem(academico ? QStringLiteral("O") : QStringLiteral("C"), false);
    editor_->habilitaOrigem(academico ? QStringLiteral("L") : QStringLiteral("O"), false);
    // Unlike the other choices here, this one is set both ways: it is open only while the title is
    // being entered from a supplier advance.
    editor_->habilitaOrigem(QStringLiteral("A"), editor_->AdiantamentoFornecedorDetalhe());
    editor_->desabilita_origem_avulso();
}

void TF_Titulo_Pagar::Q_TituloPagarAfterEdit(db::Dataset& DataSet)
{
    // Noted here because the check before a post needs the party as it was when editing began.
    // Without it, every post of a title with a party would be compared with a stale or empty code.
    codigoFavorecidoAnterior_ = DataSet.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).oldValue();
    // 1. the updated value's format
    DataSet.fieldByName(QStringLiteral("VALOR_LIQUIDO")).displayFormat = QStringLiteral("##,###,##0.00");
    // 2. to 4. the origin choices
    if (editor_)
        ajustaOrigens(DataSet);
    // 5. the stored approval state and due date
    auto q = consulta({QStringLiteral("SELECT /*PRG #4043*/ SITUACAO_APROVACAO, DATA_VENCIMENTO"),
                       QStringLiteral("  FROM TALMO_FIN.TITULO_PAGAR"),
                       QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")});
    q->params().setValue(QStringLiteral("CHAVE"),
                         DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value().toLongLong());
    q->open();
    // With no stored row there is nothing to refresh, and the fields keep what they hold.
    if (q->isEmpty())
        return;
    const QString situacao = q->field(0).asString();
    // The stored state replaces the one in the row, which may date from before someone else
    // approved or rejected the title.
    DataSet.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).setValue(q->field(0).value());
    const QString texto = situacao == QLatin1String("N")   ? QStringLiteral("Pendente")
                          : situacao == QLatin1String("V") ? QStringLiteral("Vistado")
                          : situacao == QLatin1String("A") ? QStringLiteral("Aprovado")
                          : situacao == QLatin1String("R") ? QStringLiteral("Não Aprovado")
                                                           : QString();
    // A code outside the four known ones gives an empty text, which is stored as null rather than
    // as an empty string.
    DataSet.fieldByName(QStringLiteral("SITUACAO")).setValue(texto.isEmpty() ? QVariant() : QVariant(texto));
    db::Field& vencimento = DataSet.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    // The stored due date is copied only when the day differs, so opening a title for edit does
    // not by itself write this field. The comparison leaves out the time of day.
    if (vencimento.asDate() != q->field(1).asDate())
        vencimento.setValue(q->field(1).value());
}

// ---- deletion

void TF_Titulo_Pagar::Q_TituloPagarBeforeDelete(db::Dataset& DataSet)
{
    // Titles of origin "M", "T", "A" and "O" are refused unless v_origem is "O", which lifts this
    // check only. The approval check below still applies to them, as it does to the other origins.
    const QString origem = DataSet.fieldByName(QStringLiteral("ORIGEM")).asString();
    if (v_origem != QLatin1String("O")
        && (origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A")
            || origem == QLatin1String("O")))
        recusa(QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                              "Adiantamentos e Conversão por suas respectivas Telas!"),
               ui::mtInformation);
    // Without the approval process no approval rows are consulted, and the deletion goes ahead.
    if (frame::ValorConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toString() != QLatin1String("1"))
        return;
    // One read gives the three counts. An aggregate without GROUP BY returns a row even for a
    // title with no approvals, so the counts are then 0 and no empty test is needed.
    auto q = consulta({
        QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FILTER (WHERE TIPO = 'A'), COUNT(*) FILTER (WHERE TIPO = 'V'),"),
        QStringLiteral("       COUNT(*) FILTER (WHERE TIPO = 'R')"),
        QStringLiteral("  FROM TALMO_FIN.TITULO_PAGAR_APROVACAO"),
        QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
    });
    q->params().setValue(QStringLiteral("CHAVE"),
                         DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value().toLongLong());
    q->open();
    // A single row of a kind is enough to refuse. When a title has several kinds, the order of the
    // tests picks the message: approved first, then "vistado", then rejected.
    if (q->field(0).asInteger() > 0)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"), ui::mtInformation);
    if (q->field(1).asInteger() > 0)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"), ui::mtInformation);
    if (q->field(2).asInteger() > 0)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título reprovado!"), ui::mtInformation);
}

// Creates the object on first use and returns the same one afterwards, so whatever it remembers
// about the rows read is still there when aplicaTitulo writes. The columns named are those whose
// change by another station stops the write; they must agree with the message passed along.
LinhasLidas& TF_Titulo_Pagar::linhasLidas()
{
    if (!linhasLidas_)
        linhasLidas_ = std::make_unique<LinhasLidas>(
            VersaoLinha{QStringLiteral("TALMO_FIN.TITULO_PAGAR"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR"),
                        {QStringLiteral("VALOR"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("CODIGO_FORNECEDOR"),
                         QStringLiteral("NUMERO_TITULO"), QStringLiteral("MODALIDADE_PAGAMENTO"),
                         QStringLiteral("DATA_BAIXA"), QStringLiteral("VALOR_PAGO")}},
            kTituloAlteradoOutraEstacao);
    return *linhasLidas_;
}

// Writes one title through linhasLidas(), which receives the actual statement as a callback.
// Calling UpdateSQL1 directly would bypass the comparison with what another station has stored.
void TF_Titulo_Pagar::aplicaTitulo(db::Dataset& DataSet, db::UpdateKind kind)
{
    const db::Field& chave = DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
    // An inserted row has no old value, so its key is the current one. For an update or a deletion
    // the old value is used, since that is the key the stored row still has.
    const qint64 titulo = (kind == db::UpdateKind::Insert ? chave.value() : chave.oldValue()).toLongLong();
    linhasLidas().aplica(Q_TituloPagar->database().connection(), kind, titulo,
                         [&] { UpdateSQL1->apply(kind, DataSet); });
}

// ---- audit

void TF_Titulo_Pagar::Registra_Log_Talmo(QString& Log, const QString& Action, const QString& Form)
{
    if (frame::ValorConfiguracao(QStringLiteral("ATIVA_LOG_AUDITORIA")).toString() != QLatin1String("0"))
        return;
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    try {
        // The savepoint confines a failing insert: rolling back to it undoes the audit row alone
        // and leaves the caller's transaction usable for the real work.
        db::Savepoint guarda(base.connection(), "registra_log_talmo", db::Savepoint::When::InTransaction);
        db::Query q(QStringLiteral("Q_LogTalmo"));
        q.setSql(QStringList{
            QStringLiteral("INSERT /*PRG #4043*/ INTO TALMO.LOG_TALMO (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"),
            QStringLiteral("VALUES (:USUARIO, LOCALTIMESTAMP(0), :FORM, :ACTION, :OBSERVACAO)"),
        });
        q.params().setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco());
        q.params().setValue(QStringLiteral("FORM"), Form);
        q.params().setValue(QStringLiteral("ACTION"), Action);
        q.params().setValue(QStringLiteral("OBSERVACAO"), Log);
        // The inner handler deals with a failed insert or release by going back to the savepoint.
        // The outer one catches errors from creating the savepoint or from that rollback, so no
        // database error of the audit reaches the caller.
        try {
            q.execSql();
            guarda.release();
        } catch (const db::DatabaseError&) {
            guarda.rollback();
        }
    } catch (const db::DatabaseError&) {
        // A failed audit row stops nothing.
    }
    // The text is emptied whether or not the row was written, so the next entry does not start
    // with this one's text.
    Log.clear();
}

} // namespace finance
