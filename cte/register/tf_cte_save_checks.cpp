// The checks and completions of every post of a CTe row.
#include "cte/editor/cte_numbering.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/record/service_states.h"
#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_support.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/radio_button.h"

namespace cte {

using namespace detail;

namespace {

const QString kCaptionCte = QStringLiteral("Conhecimento de Transporte Eletronico - CT-e");

// Counterpart of the shared refuse with the CTe title and the information icon. ui::abort leaves
// by exception, so nothing after the call runs.
[[noreturn]] void refuseInformation(const QString& text)
{
    ui::messageBox(text, kCaptionCte, ui::mtInformation, ui::mbOK);
    ui::abort();
}

// Ids and numbers of 0 count as missing, just like null.
bool emptyNumber(const db::Field& f) { return f.isNull() || f.asFloat() == 0; }

// Another CTe of the emitter holds the row's number in its series and species (a null species never
// matches).
bool numberTaken(db::Dataset& row)
{
    // The row's own id is excluded, so a saved CTe does not count against its own number. With id
    // 900 holding number 120 in series 1, the count is above 0 only if some other id has the same
    // emitter, series, species and number.
    db::Query dup;
    dup.setSql(db::sqlLines(uR"sql(
        select count(*) qtde
          from talmo_fis.cte c
         where c.id_cte <> :id_cte
           and c.emitente_id_entidade = :emitente_id_entidade
           and c.serie = :serie
           and c.especie = :especie
           and c.numero_documento = :numero_documento
        )sql"));
    // The parameter names are the column names in lower case, so a field added to this list needs
    // a parameter of that name in the statement.
    for (const char* name : {"ID_CTE", "EMITENTE_ID_ENTIDADE", "SERIE", "NUMERO_DOCUMENTO"})
        dup.paramByName(QString::fromLatin1(name).toLower()).setValue(row.fieldByName(QLatin1String(name)).value());
    const db::Field& especie = row.fieldByName(QStringLiteral("ESPECIE"));
    if (especie.isNull())
        dup.paramByName(QStringLiteral("especie")).clear();
    else
        dup.paramByName(QStringLiteral("especie")).setAsString(especie.asString());
    dup.open();
    // count(*) without grouping returns exactly one row, so the field can be read without testing
    // for an empty result.
    return dup.fieldByName(QStringLiteral("qtde")).asInteger() > 0;
}

// The number shown while the CTe was typed is taken now, under the counter's lock: a new CTe, one moved to
// another series, species or emitter, and one whose number another CTe holds keep it when the counter has
// not given it yet and no other CTe holds it, else take the counter's next.
void drawNumber(db::Dataset& row)
{
    const auto col = [&row](const char* name) -> db::Field& { return row.fieldByName(QLatin1String(name)); };
    // The counter is kept per emitter and series; without either there is nothing to draw from.
    if (col("EMITENTE_ID_ENTIDADE").isNull() || col("SERIE").isNull())
        return;
    const auto moved = [&col](const char* name) { return !sameValue(col(name).value(), col(name).oldValue()); };
    // numberTaken stands last, so its query runs only when no other reason to draw holds. An
    // edited CTe that keeps its emitter, series, species and an unshared number leaves below
    // without touching the counter.
    const bool draw = row.state() == db::DatasetState::Insert || emptyNumber(col("NUMERO_DOCUMENTO")) || moved("SERIE")
                      || moved("ESPECIE") || moved("EMITENTE_ID_ENTIDADE") || numberTaken(row);
    if (!draw)
        return;
    // the species the database stores when the row has none
    const QString especie = col("ESPECIE").isNull() ? QStringLiteral("CTe") : col("ESPECIE").asString();
    // An empty number is passed as 0. A new CTe showing 120 keeps 120 while it is still free; if
    // another station saved 120 first, the counter's next comes back, say 121, and replaces it in
    // the row.
    const double numero = manualNumber(
        "reservar_numero_cte_manual", col("EMITENTE_ID_ENTIDADE").asFloat(), col("SERIE").asFloat(), especie,
        col("ID_CTE").asFloat(), emptyNumber(col("NUMERO_DOCUMENTO")) ? QVariant(0) : col("NUMERO_DOCUMENTO").value());
    if (!sameValue(col("NUMERO_DOCUMENTO").value(), numero))
        col("NUMERO_DOCUMENTO").setValue(numero);
}

} // namespace

// Each refusal leaves by exception: the post stops there, later steps do not run, and the values
// earlier steps wrote stay in the row. Refusals can still come after the delivery places of steps
// 9, 11 and 13 were inserted, which is why registerDeliveryPlace looks a stored place up again on
// the next save. A new step that may refuse or ask the user belongs before drawNumber.
void TF_Cte::MainTableBeforePost(db::Dataset& DataSet)
{
    const auto col = [&DataSet](const char* name) -> db::Field& { return DataSet.fieldByName(QLatin1String(name)); };

    // 1
    frame::VerificaPermissaoCTe();
    // 2
    col("CTESUB_TOMADOR_ICMS").setValue(col("CTESUB_CONTRIBUINTE").value());
    // 3
    if (!validaEmpresaEmitente())
        ui::abort();
    // 4
    static const std::pair<const char*, const char*> required[] = {
        {"EMITENTE_ID_ENTIDADE", "Por favor informe a Entidade Emitente do CT-e!"},
        {"EMITENTE_CEP", "Por favor informe o CEP do Emitente!"},
        {"SERIE", "Por favor informe a Série na Aba \"Dados - Geral\"!"},
        {"MODAL", "Por favor informe a Modalidade na Aba \"Dados - Geral\"!"},
        {"FORMA_PAGAMENTO", "Por favor informe a Forma de Pagamento na Aba \"Dados - Geral\"!"},
        {"NUMERO_DOCUMENTO", "Por favor informe o Número na Aba \"Dados - Geral\"!"},
        {"TIPO_SERVICO", "Por favor informe o Tipo do Serviço na Aba \"Dados - Geral\"!"},
        {"DATA_EMISSAO", "Por favor informe a Data de Emissão na Aba \"Dados - Geral\"!"},
        {"TIPO_CTE", "Por favor informe a Finalidade de Emissão na Aba \"Dados - Geral\"!"},
    };
    // Only null is refused. A NUMERO_DOCUMENTO of 0 passes here and is replaced at the end,
    // because drawNumber treats 0 as empty.
    for (const auto& [name, text] : required)
        if (col(name).isNull())
            refuse(QString::fromUtf8(text));
    // 5
    col("BASE_CALCULO_COFINS").setValue(col("BASE_CALCULO_PIS").value());
    // 6: the number is drawn last (below)
    // 7: the row keeps its typed values (the refusal leaves it in edit)
    {
        // The environment is read from the company's parameters on each post and overwrites what
        // the row held. A company without a parameter row and one with a null setting end in the
        // same refusal.
        db::Query amb;
        amb.setSql(db::sqlLines(uR"sql(
            select p.identificacao_ambiente_cte
              from talmo_nfe.parametros p
             where p.codigo_empresa = :codigo_empresa
            )sql"));
        amb.paramByName(QStringLiteral("codigo_empresa")).setValue(company());
        amb.open();
        const QVariant ambiente =
            amb.isEmpty() ? QVariant() : amb.fieldByName(QStringLiteral("identificacao_ambiente_cte")).value();
        if (ambiente.isNull())
            refuse(QStringLiteral("Atenção! Não foi possível obeter a Identificação Ambiente de Transmissão do CTe! "
                                  "Verifique nos parâmetros de NFe/CTe"));
        col("TIPO_AMBIENTE").setValue(ambiente);
    }
    // 8
    if (!col("CFOP").isNull())
        validarCFOP(col("CFOP").asString());
    // 9
    registerDeliveryPlace("REMETENTE_", "LOGRADOURO", QStringLiteral("Remetente"),
                          F_CteDetalhe->rgRementeTipoEndereco->itemIndex());
    // The first three parties keep their street in LOGRADOURO, the receiving party and the
    // dispatcher in ENDERECO; the second argument tells them apart.
    registerDeliveryPlace("DESTINATARIO_", "LOGRADOURO", QStringLiteral("Destinatário"),
                          F_CteDetalhe->rdgDestinatarioEndTipo->itemIndex());
    registerDeliveryPlace("TOMADOR_", "LOGRADOURO", QStringLiteral("Tomador"),
                          F_CteDetalhe->rdgTomadorEndTipo->itemIndex());
    // 10
    if (col("RECEBEDOR_CODIGO_ENTIDADE").isNull() && !col("TOMADOR_PAPEL").isNull()
        && col("TOMADOR_PAPEL").asInteger() == 2) {
        // Role 2 names the receiving party as service taker, so that entity cannot be absent. The
        // check stands before the party's delivery place, so no place is attempted for a taker who
        // is missing.
        ui::messageBox(QStringLiteral("ATENÇÃO! É necessário informar o Recebedor, por favor verifique."), kCaptionCte,
                       ui::mtInformation, ui::mbOK);
        // The focus moves to the box to be filled, unless it is there already or the box cannot
        // take it; then the user gets the message alone.
        if (!F_CteDetalhe->edtRecebedorEntidade->focused() && F_CteDetalhe->edtRecebedorEntidade->canFocus())
            F_CteDetalhe->edtRecebedorEntidade->setFocus();
        ui::abort();
    }
    // 11
    registerDeliveryPlace("RECEBEDOR_", "ENDERECO", QStringLiteral("Recebedor"),
                          F_CteDetalhe->rdgRecebedorEndTipo->itemIndex());
    // 12
    if (col("EXPEDIDOR_CODIGO_ENTIDADE").isNull() && !col("TOMADOR_PAPEL").isNull()
        && col("TOMADOR_PAPEL").asInteger() == 1) {
        // The same rule for role 1, where the dispatcher is the service taker.
        ui::messageBox(QStringLiteral("ATENÇÃO! É necessário informar o Expedidor, por favor verifique."), kCaptionCte,
                       ui::mtInformation, ui::mbOK);
        if (!F_CteDetalhe->edtExpedidorEntidade->focused() && F_CteDetalhe->edtExpedidorEntidade->canFocus())
            F_CteDetalhe->edtExpedidorEntidade->setFocus();
        ui::abort();
    }
    // 13
    registerDeliveryPlace("EXPEDIDOR_", "ENDERECO", QStringLiteral("Expedidor"),
                          F_CteDetalhe->cxDBRadioGroup2->itemIndex());
    // 14
    if (F_CteDetalhe->rdbInfNfeCteTomador->checked())
        col("CTESUB_INF_NFE_CTE_TOMADOR").setValue(1);
    // 15
    if (!col("DATA_EMISSAO").isNull() && !col("DATA_PRESTACAO_SERVICO").isNull()
        && col("DATA_EMISSAO").asDateTime() > col("DATA_PRESTACAO_SERVICO").asDateTime()
        && col("ORIGEM").asString() == QLatin1String("M"))
        refuse(QStringLiteral("O Campo Prestação Serviço não pode ser Menor que a Data Emissão!"));
    // 16
    atualizaSerieNumeroCTeForaEstado();
    // 17
    static const std::pair<const char*, const char*> parties[] = {
        {"EMITENTE_ID_ENTIDADE", "Emitente"},         {"REMETENTE_ID_ENTIDADE", "Remetente"},
        {"DESTINATARIO_ID_ENTIDADE", "Destinatário"}, {"EXPEDIDOR_ID_ENTIDADE", "Expedidor"},
        {"RECEBEDOR_ID_ENTIDADE", "Recebedor"},       {"TOMADOR_ID_ENTIDADE", "Tomador"},
    };
    // Parties that are absent, with a null or 0 id, are skipped. The first inactive one ends the
    // post, so the order of the table decides which role the message names when several are
    // inactive.
    for (const auto& [name, role] : parties) {
        const db::Field& id = col(name);
        if (!emptyNumber(id) && frame::EntidadeAtiva(id.asFloat()) == 0)
            refuse(QStringLiteral("Atenção! Esse ") + QString::fromUtf8(role)
                       + QStringLiteral(" encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
                   ui::mtError);
    }
    // 18: the list's cache is committed with the row (the editor's after-commit)
    db::Query& anteriores = *F_CteDetalhe->Q_documentoAnterior;
    if (anteriores.active()) {
        // A line still being typed has to be posted first: until then it is not among the pending
        // updates, and applyUpdates would leave it out.
        if (anteriores.state() == db::DatasetState::Edit || anteriores.state() == db::DatasetState::Insert)
            anteriores.post();
        if (anteriores.updatesPending())
            anteriores.applyUpdates();
    }
    // 19
    if (DataSet.state() == db::DatasetState::Edit) {
        db::Decimal novo, antigo;
        const bool temNovo = db::toDecimal(col("VALOR_TOTAL_CARGA").value(), novo);
        const bool temAntigo = db::toDecimal(col("VALOR_TOTAL_CARGA").oldValue(), antigo);
        // Whether a value exists is compared as well as the value, so null to 5000 counts as a
        // change and 5000 to 5000 does not. The decimals are compared only when both conversions
        // succeeded; otherwise one of them holds no result.
        if (temNovo != temAntigo || (temNovo && novo != antigo)) {
            // The insurance is looked up only after a change of the cargo value is established, so
            // other saves are neither held up nor refused by it.
            db::Query seguro;
            seguro.setSql(db::sqlLines(uR"sql(
                select count(*) qtde
                  from talmo_fis.cte_seguro s
                 where s.id_cte = :id_cte
                   and s.autorizado = 1
                   and s.responsavel_seguro = 4
                )sql"));
            seguro.paramByName(QStringLiteral("id_cte")).setValue(col("ID_CTE").value());
            seguro.open();
            if (seguro.fieldByName(QStringLiteral("qtde")).asInteger() > 0)
                refuse(QStringLiteral("Atenção! Não é permitido alterar o valor da carga com o seguro autorizado! "),
                       ui::mtError);
        }
    }
    // 6 and 16: the number, after every step that can refuse, ask or call out, since the counter row it
    // locks stays locked until the save's commit
    drawNumber(DataSet);
}

// Registers the party's address as a new delivery place and puts the key into the party's
// ID_LOCAL_ENTREGA. The prefix selects the party's columns and street names the one holding its
// street. A database error is shown but does not stop the save: the row goes on without a place.
void TF_Cte::registerDeliveryPlace(const char* prefix, const char* street, const QString& role, int kind)
{
    // Index 1 of the address-type choice asks for a new place; any other index leaves the column
    // as it is.
    if (kind != 1)
        return;
    const auto col = [this, prefix](const char* name) -> db::Field& {
        return MainTable->fieldByName(QLatin1String(prefix) + QLatin1String(name));
    };
    db::Field& place = col("ID_LOCAL_ENTREGA");
    // a place a failed save registered and rolled back counts as none
    if (!emptyNumber(place)
        && !frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.LOCAL_ENTREGA"),
                                   QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"),
                                   QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), QString(), place.value())
                .isNull())
        return;
    // A failed statement aborts the transaction: the place is undone alone and the save goes on.
    db::Savepoint guard(MainTable->database().connection(), "local_entrega", db::Savepoint::When::InTransaction);
    try {
        QVariant key;
        novoLocalEntrega(place.value(), col("CEP").asString(), key, col("UF").asString(), col("CIDADE").asString(),
                         col("BAIRRO").asString(), col("NUMERO").asString(), col(street).asString(),
                         col("ID_ENTIDADE").asFloat());
        // The key goes into the row only after the insert succeeded. With a blank CEP no insert
        // took place, the key is null and the column is emptied without a message.
        guard.release();
        place.setValue(key);
    } catch (const db::DatabaseError& e) {
        guard.rollback();
        // The column is emptied too, since it may still hold the id of a place that no longer
        // exists.
        place.setValue(QVariant());
        ui::messageBox(QStringLiteral("Não foi possivel cadastrar o novo endereço de entrega do ") + role
                           + QStringLiteral(". Segue abaixo o erro retornado:") + QLatin1Char('\r') + e.message(),
                       kCaptionCte, ui::mtInformation, ui::mbOK);
    }
}

// Inserts the place and hands its key back through result, which stays null when the CEP is blank.
// A missing city or customer is thrown as DatabaseError, so registerDeliveryPlace undoes and
// reports it in the same way as a failed INSERT.
void TF_Cte::novoLocalEntrega(const QVariant& /*idLocalEntrega*/, const QString& cep, QVariant& result,
                              const QString& uf, const QString& cidade, const QString& bairro, const QString& numero,
                              const QString& endereco, double idEntidade)
{
    result = QVariant();
    if (cep.trimmed().isEmpty())
        return;
    // Of the values received from pesquisaCEP only idCidade is read afterwards; the address stored
    // is the one passed in from the row.
    QString cepOut, pais, ufCep, bairroCep, cidadeCep, logradouro;
    double idCidade = 0;
    try {
        F_CteDetalhe->pesquisaCEP(cep, cepOut, idCidade, pais, ufCep, bairroCep, cidadeCep, logradouro);
    } catch (const ui::Abort&) {
        // the postal-code window did not confirm the CEP (its message was shown): no city, and the save goes
        // on without the place
        idCidade = 0;
    }
    // Reached both when the CEP has no city and when the search was aborted, which the handler
    // above turned into 0.
    if (idCidade <= 0)
        throw db::DatabaseError(QStringLiteral("Não foi encontrada nenhuma cidade cadastrada com o cep informado."));
    // the place belongs to the entity's customer row
    const QVariant cliente =
        frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE"),
                               QStringLiteral("ID_ENTIDADE"), QString(), idEntidade);
    if (cliente.isNull())
        throw db::DatabaseError(QStringLiteral("A entidade não está cadastrada como cliente."));
    // Drawn after the city and customer checks, so those failures use up no sequence value.
    const double key = frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_local_entrega"));
    // The query object is shared by all parties; its ten parameters are all set on each call, so
    // nothing of the previous address is carried over.
    db::Query& q = *QryLocalEntrega;
    q.paramByName(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA")).setAsFloat(key);
    q.paramByName(QStringLiteral("CEP")).setAsString(cep);
    q.paramByName(QStringLiteral("ENDERECO")).setAsString(endereco);
    q.paramByName(QStringLiteral("NUMERO")).setAsString(numero);
    q.paramByName(QStringLiteral("BAIRRO")).setAsString(bairro);
    q.paramByName(QStringLiteral("CIDADE")).setAsString(cidade);
    q.paramByName(QStringLiteral("UF")).setAsString(uf);
    q.paramByName(QStringLiteral("CODIGO_CLIENTE")).setValue(cliente);
    q.paramByName(QStringLiteral("CODIGO_LOCAL")).setAsFloat(key);
    q.paramByName(QStringLiteral("CODIGO_CIDADE")).setAsFloat(idCidade);
    q.execSql();
    // Set after execSql, so an exception from the INSERT leaves result null.
    result = qint64(key);
}

// Applies to new rows only; an edited CTe passes untested. On a mismatch it shows the warning and
// returns false, and the caller has to abort the post, as MainTableBeforePost does.
bool TF_Cte::validaEmpresaEmitente()
{
    if (MainTable->state() != db::DatasetState::Insert)
        return true;
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        select e.codigo_empresa
          from talmo_fis.empresa e
         where e.cgc = :emitente_cnpj
        )sql"));
    q.paramByName(QStringLiteral("emitente_cnpj"))
        .setAsString(MainTable->fieldByName(QStringLiteral("EMITENTE_CNPJ")).asString());
    q.open();
    // The matches are counted because only a single one can contradict the selection. If the CNPJ
    // belongs to company 3 alone while company 1 is selected, found is 1 and 3 differs from 1, so
    // the save is refused; with no match or with two, it passes.
    int found = 0;
    qint64 codigo = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++found;
        codigo = q.fieldByName(QStringLiteral("codigo_empresa")).asInteger();
    }
    if (found == 1 && codigo != company().toLongLong()) {
        warn(QStringLiteral(
            "Operação não permitida! Empresa relacionada ao Emitente diferente da empresa selecionada!"));
        return false;
    }
    return true;
}

// Checks that the operation code exists and that its nature type fits the start and end states of
// the service. A row in situation "A" is not checked at all.
void TF_Cte::validarCFOP(const QString& cfop)
{
    if (MainTable->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A"))
        return;
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        select n.tipo_natureza, n.nome
          from talmo_mat.natureza_operacao n
         where n.codigo_natureza_operacao = :cfop
        )sql"));
    bool ok = false;
    // Surrounding blanks are dropped. Text that is not a whole number binds null, which matches no
    // row, and so ends in the same "not found" refusal as an unknown code.
    const qint64 codigo = cfop.trimmed().toLongLong(&ok);
    if (ok)
        q.paramByName(QStringLiteral("cfop")).setAsInteger(codigo);
    else
        q.paramByName(QStringLiteral("cfop")).clear();
    q.open();
    if (q.isEmpty())
        refuse(QStringLiteral("CFOP não encontrado!"));
    const QString tipo = q.fieldByName(QStringLiteral("tipo_natureza")).asString();
    const QString inicio = MainTable->fieldByName(QStringLiteral("CIDADE_INICIO_PRESTACAO_UF")).asString();
    const QString fim = MainTable->fieldByName(QStringLiteral("CIDADE_FINAL_PRESTACAO_UF")).asString();
    // Equal states need type DE, destination EX needs EI, and different states need FE. SP to SP
    // with FE fails the first test; SP to RJ with FE passes all three; SP to EX with EI also
    // passes, because the last test leaves EX out.
    if (inicio == fim && tipo != QLatin1String("DE"))
        refuse(QStringLiteral("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"));
    if (fim == QLatin1String("EX") && tipo != QLatin1String("EI"))
        refuse(QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação!"));
    if (inicio != fim && tipo != QLatin1String("FE") && fim != QLatin1String("EX"))
        refuse(QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!"));
}

// Moves the CTe to the carrier's out-of-state series when the route was changed and lies wholly
// outside the state. It has to run before drawNumber, which then draws for the new series. Closed
// rows are left alone.
void TF_Cte::atualizaSerieNumeroCTeForaEstado()
{
    db::Dataset& row = *MainTable;
    if (row.fieldByName(QStringLiteral("FECHADO")).asInteger() != 0)
        return;
    const TF_CteDetalhe& ed = *F_CteDetalhe;
    // With start and end both unchanged the series is not touched, so a series chosen by hand is
    // not overwritten on every save.
    if (ed.oldInicioPrestacaoServico == ed.newInicioPrestacaoServico
        && ed.oldFinalPrestacaoServico == ed.newFinalPrestacaoServico)
        return;
    db::Query q;
    // The company's own series in transportadora_cte wins over the carrier's general one: 5 there
    // and 9 on the carrier gives 5, and without a row for the company the left join still returns
    // the carrier, with 9.
    q.setSql(db::sqlLines(uR"sql(
        select nvl(t.utiliza_serie_tran_fora_estado, 0) utiliza_serie_tran_fora_estado,
               nvl(tc.serie_transporte_fora_estado, t.serie_transporte_fora_estado) serie_transporte_fora_estado,
               coalesce(t.sequencial_transportadora::text, '') || '-' || e.nome nome
          from talmo_ven.transportadora t
          join talmo_ven.entidade e on e.id_entidade = t.id_entidade
          left join talmo_ven.transportadora_cte tc
            on tc.id_entidade = t.id_entidade and tc.codigo_empresa = :codigo_empresa
         where t.id_entidade = :id_entidade
        )sql"));
    q.paramByName(QStringLiteral("codigo_empresa")).setValue(row.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    q.paramByName(QStringLiteral("id_entidade"))
        .setValue(row.fieldByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).value());
    q.open();
    // A null flag was turned into 0 by the query, so the separate series applies only to carriers
    // that have it set to 1.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("utiliza_serie_tran_fora_estado")).asInteger() != 1)
        return;
    const double serie = q.fieldByName(QStringLiteral("serie_transporte_fora_estado")).asFloat();
    if (!whollyOutOfState(row))
        return;
    // shown now; a save draws it
    const double numero =
        F_CteDetalhe->ProximoNumeroCte(row.fieldByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).asFloat(), serie,
                                       QStringLiteral("CTe"), row.fieldByName(QStringLiteral("ID_CTE")).asFloat());
    if (numero == row.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat()
        && serie == row.fieldByName(QStringLiteral("SERIE")).asFloat())
        return;
    // Fields can be written only while the row is in edit or insert. During a post that holds; a
    // call at another moment leaves the row as it was.
    if (row.state() != db::DatasetState::Edit && row.state() != db::DatasetState::Insert)
        return;
    // The three are written together, since a number has meaning only within its series and
    // species.
    row.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).setValue(numero);
    row.fieldByName(QStringLiteral("SERIE")).setValue(serie);
    row.fieldByName(QStringLiteral("ESPECIE")).setValue(QStringLiteral("CTe"));
}

} // namespace cte
