// Loading a source CTe by its access key: its header, parties, places, taxes and detail rows copied into the
// edited CTe, which is numbered in its own series, saved, and shown again.
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"

namespace cte {

using detail_lists::reopenOn;

using namespace editor_detail;

namespace {

// The authorised CTe of a key, with the register's joined codes and names the exit handlers read.
QStringList sourceCteSql()
{
    // The column aliases are a contract: dados_cte_origem copies each value into the edited CTe's
    // field of the same name, so rem.codigo_entidade must come out as rem_codigo_entidade. Left
    // joins keep the CTe when a party or city is not filled. The filter on situacao 'A' makes a
    // key of any other state return no row.
    return db::sqlLines(uR"sql(
        SELECT c.id_cte, c.id_categoria_cte, c.serie, c.emitente_id_entidade, c.especie, c.registro_ciot,
               rem.codigo_entidade rem_codigo_entidade, c.remetente_tipo_endereco, c.remetente_id_local_entrega,
               c.remetente_id_propriedade_rural, c.remetente_email,
               dest.codigo_entidade dest_codigo_entidade, c.destinatario_tipo_endereco,
               c.destinatario_id_local_entrega, c.destinatario_id_propriedade,
               c.retirada_diferente, c.retirada_cnpj, c.retirada_razao_social, c.retirada_cep, c.retirada_endereco,
               c.retirada_numero, c.retirada_bairro, c.retirada_cidade, c.retirada_uf,
               rec.codigo_entidade recebedor_codigo_entidade, c.recebedor_tipo_endereco,
               c.recebedor_id_local_entrega, c.recebedor_id_propriedade,
               exped.codigo_entidade expedidor_codigo_entidade, c.expedidor_tipo_endereco,
               c.expedidor_id_local_entrega, c.expedidor_id_propriedade,
               c.tomador_papel, tom.codigo_entidade tomador_codigo_entidade, tom.nome nome_tomador_ent,
               c.tomador_tipo_endereco, c.tomador_id_local_entrega, c.tomador_id_propriedade_rural, c.tomador_cep,
               c.tomador_logradouro, c.tomador_numero, c.tomador_bairro, c.tomador_cidade, c.tomador_uf,
               c.tomador_pais,
               c.mrodo_rntrc, c.mrodo_data_previsao_entrega, c.mrodo_lotacao,
               cle.codigo cidade_local_emissao_codigo, cip.codigo cidade_inicio_prestacao_codigo,
               cfp.codigo cidade_final_prestacao_codigo,
               c.cfop, c.icms_simples_nacional, c.icms_cst, c.icms_base_calculo, c.icms_aliquota,
               c.icms_aliquota_reducao, c.icms_valor, c.situacao_tributaria_pis_cofins, c.base_calculo_pis,
               c.aliquota_pis, c.valor_pis, c.aliquota_cofins, c.valor_cofins,
               c.valor_prestacao_servico_total, c.valor_prestacao_serv_receber,
               c.valor_total_carga, c.produto_predominante, c.remetente_modelo_documento, c.id_rota_transportadora,
               c.ctesub_contribuinte, c.ctesub_nao_contribuinte, c.ctesub_chv_cte_emitido_tomador,
               c.ctesub_chv_nfe_emitido_tomador, c.ctesub_inf_nfe_cte_tomador
          FROM TALMO_FIS.CTE c
          LEFT JOIN TALMO_VEN.ENTIDADE rem ON rem.id_entidade = c.remetente_id_entidade
          LEFT JOIN TALMO_VEN.ENTIDADE dest ON dest.id_entidade = c.destinatario_id_entidade
          LEFT JOIN TALMO_VEN.ENTIDADE tom ON tom.id_entidade = c.tomador_id_entidade
          LEFT JOIN TALMO_VEN.ENTIDADE rec ON rec.id_entidade = c.recebedor_id_entidade
          LEFT JOIN TALMO_VEN.ENTIDADE exped ON exped.id_entidade = c.expedidor_id_entidade
          LEFT JOIN TALMO_FIN.CIDADE cle ON cle.id_cidade = c.id_cidade_local_emissao
          LEFT JOIN TALMO_FIN.CIDADE cip ON cip.id_cidade = c.id_cidade_inicio_prestacao
          LEFT JOIN TALMO_FIN.CIDADE cfp ON cfp.id_cidade = c.id_cidade_fim_prestacao
         WHERE c.situacao = 'A'
           AND c.chave_acesso = :CHAVE_ACESSO
        )sql");
}

using frame::ConexaoPrincipal;

// One statement on its own, committed by itself.
void runAlone(db::Query& statement)
{
    // If execSql throws, commit is not reached for this statement, but the statements run before
    // it stay committed. A copy that stops halfway therefore leaves the rows it had already
    // written.
    db::Transaction t(ConexaoPrincipal());
    statement.execSql();
    t.commit();
}

// How a list's rows are copied: the table, its key and sequence, the columns taken from the source row.
struct DetailCopy {
    const char* table;
    // One name with three uses: it collects the rows of the list, finds a row in the DELETE and
    // the INSERT, and receives the new sequence value. It must therefore be a column of both the
    // list and the table.
    const char* key;
    const char* sequence;
    // Each name is both read from the source row and written in the new one. The key and id_cte
    // must not be listed here, because insertRows adds them to the statement itself.
    QStringList columns;
    // insert only when the CTe holds no row equal to the source's in these columns
    bool skipEqual = false;
};

// The guard of every delete: nothing of an authorised or cancelled CTe goes.
const char* const kNotIssued = "NOT EXISTS (SELECT 1 FROM talmo_fis.cte c WHERE c.id_cte = d.id_cte "
                               "AND c.situacao IN ('A', 'C'))";

// The list decides which rows go: its keys are read first and then deleted one by one. Rows of the
// same table that the list does not return are left alone.
void deleteRows(db::Query* list, const DetailCopy& copy, const QVariant& idCte)
{
    reopenOn(list, idCte);
    // The keys are gathered before the first delete, so the walk over the list has ended when its
    // rows begin to disappear.
    QList<QVariant> keys;
    for (list->first(); !list->eof(); list->next())
        keys << list->fieldByName(QLatin1String(copy.key)).value();
    for (const QVariant& key : keys) {
        db::Query del;
        // The alias d is needed by kNotIssued, which refers to d.id_cte. For an authorised or
        // cancelled CTe the statement matches no row and raises no error, so its rows simply stay.
        del.setSql(QStringLiteral("DELETE FROM %1 d WHERE d.%2 = :p_chave AND %3")
                       .arg(QLatin1String(copy.table), QLatin1String(copy.key), QLatin1String(kNotIssued)));
        del.paramByName(QStringLiteral("p_chave")).setValue(key);
        runAlone(del);
    }
}

// The database copies each row with INSERT ... SELECT, so the list supplies only the keys. The
// list is left open on the source CTe; copyDetailRows brings it back to the edited one.
void insertRows(db::Query* list, const DetailCopy& copy, const QVariant& sourceId, const QVariant& idCte)
{
    reopenOn(list, sourceId);
    QList<QVariant> keys;
    for (list->first(); !list->eof(); list->next())
        keys << list->fieldByName(QLatin1String(copy.key)).value();
    const QString columns = copy.columns.join(QStringLiteral(", "));
    QStringList taken;
    // An insurer id of 0 or less is written as null and a positive one is kept: 0 becomes null, 12
    // stays 12. A null id gives null too, because the comparison is not true.
    for (const QString& c : copy.columns)
        taken << (c == QLatin1String("id_seguradora") ? QStringLiteral("CASE WHEN s.id_seguradora > 0 "
                                                                       "THEN s.id_seguradora END")
                                                      : QStringLiteral("s.") + c);
    // For kMotorista this gives INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte,
    // codigo_motorista, cpf, nome) SELECT :p_novo, :p_id_cte, s.codigo_motorista, s.cpf, s.nome,
    // taken from the row whose id_cte_motorista is :p_chave. The column list and the taken list
    // must keep the same order.
    QString sql =
        QStringLiteral("INSERT INTO %1 (%2, id_cte, %3) SELECT :p_novo, :p_id_cte, %4 FROM %1 s "
                       "WHERE s.%2 = :p_chave")
            .arg(QLatin1String(copy.table), QLatin1String(copy.key), columns, taken.join(QStringLiteral(", ")));
    // The equality test runs in the database for each insert. As every insert is committed before
    // the next, two equal rows in the source also end up as one.
    if (copy.skipEqual) {
        QStringList same;
        // IS NOT DISTINCT FROM treats two nulls as equal; with a plain = one null column would
        // hide the match and the row would be inserted again. The comparison uses the taken
        // expression, so a source insurer id of 0 matches the null stored for it earlier.
        for (int i = 0; i < copy.columns.size(); ++i)
            same << QStringLiteral("t.%1 IS NOT DISTINCT FROM %2").arg(copy.columns.at(i), taken.at(i));
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 t WHERE t.id_cte = :p_id_cte AND %2)")
                   .arg(QLatin1String(copy.table), same.join(QStringLiteral(" AND ")));
    }
    for (const QVariant& key : keys) {
        db::Query ins;
        ins.setSql(sql);
        // The new key is drawn before the statement runs, so a row skipped as equal still uses up
        // a sequence value.
        ins.paramByName(QStringLiteral("p_novo"))
            .setValue(qint64(frame::ProximoValorSequencia(QLatin1String(copy.sequence))));
        ins.paramByName(QStringLiteral("p_id_cte")).setValue(idCte);
        ins.paramByName(QStringLiteral("p_chave")).setValue(key);
        runAlone(ins);
    }
}

// Used only when the CTe is not a complement, as dados_cte_origem leaves the service components of
// a complement untouched.
const DetailCopy kServicos{"talmo_fis.cte_servico_componente",
                           "id_cte_servico",
                           "talmo_fis.sq_cte_servico_componente",
                           {QStringLiteral("id_componente_transporte"), QStringLiteral("valor")}};
const DetailCopy kCarga{
    "talmo_fis.cte_carga",
    "id_cte_carga",
    "talmo_fis.sq_cte_carga",
    {QStringLiteral("codigo_unidade_medida"), QStringLiteral("quantidade"), QStringLiteral("tipo_medida")}};
// Shares table, key and sequence with kNotaFiscal. What separates the two is the list they are
// used with: Q_CteDocumentosNFe here, Q_CteDocumentosNotaFiscal there. Series, number, dates and
// values are not carried over for these rows.
const DetailCopy kNFe{"talmo_fis.cte_documento",
                      "id_cte_documento",
                      "talmo_fis.sq_cte_documento",
                      {QStringLiteral("nfe_chave_acesso"), QStringLiteral("nfe_pin"),
                       QStringLiteral("modelo_documento"), QStringLiteral("inscricao_estadual"),
                       QStringLiteral("cnpj")}};
// a document without key with every column it stores
const DetailCopy kNotaFiscal{"talmo_fis.cte_documento",
                             "id_cte_documento",
                             "talmo_fis.sq_cte_documento",
                             {QStringLiteral("nfe_chave_acesso"),
                              QStringLiteral("nfe_pin"),
                              QStringLiteral("modelo_documento"),
                              QStringLiteral("serie"),
                              QStringLiteral("numero"),
                              QStringLiteral("data_emissao"),
                              QStringLiteral("codigo_natureza_operacao"),
                              QStringLiteral("base_calculo_icms"),
                              QStringLiteral("aliquota_icms"),
                              QStringLiteral("valor_icms"),
                              QStringLiteral("base_calculo_icms_st"),
                              QStringLiteral("aliquota_icms_st"),
                              QStringLiteral("valor_icms_st"),
                              QStringLiteral("valor_total_produtos"),
                              QStringLiteral("valor_total"),
                              QStringLiteral("retirada_diferente"),
                              QStringLiteral("retirada_cnpj"),
                              QStringLiteral("retirada_razao_social"),
                              QStringLiteral("retirada_endereco"),
                              QStringLiteral("retirada_numero"),
                              QStringLiteral("retirada_bairro"),
                              QStringLiteral("retirada_cidade"),
                              QStringLiteral("retirada_uf"),
                              QStringLiteral("retirada_cidade_cod_ibge"),
                              QStringLiteral("retirada_cep"),
                              QStringLiteral("inscricao_estadual"),
                              QStringLiteral("cnpj"),
                              QStringLiteral("data_previsao_entrega")}};
// The one copy with skipEqual set, and the one run without deleting first. The CTe keeps the
// insurance rows it has, and loading the same source twice does not double them: the second time
// each source row finds its equal.
const DetailCopy kSeguro{"talmo_fis.cte_seguro",
                         "id_cte_seguro",
                         "talmo_fis.SQ_CTE_SEGURO",
                         {QStringLiteral("responsavel_seguro"), QStringLiteral("nome_seguradora"),
                          QStringLiteral("numero_apolice"), QStringLiteral("numero_averbacao"),
                          QStringLiteral("valor_carga"), QStringLiteral("id_seguradora")},
                         true};
// The owner's data are copied as stored in the source row, not looked up again, so the new CTe
// shows the vehicle as it stood on the source.
const DetailCopy kVeiculo{"talmo_fis.cte_veiculo",
                          "id_cte_veiculo",
                          "talmo_fis.sq_cte_veiculo",
                          {QStringLiteral("codigo_equipamento"), QStringLiteral("placa_veiculo"), QStringLiteral("uf"),
                           QStringLiteral("renavam"), QStringLiteral("tara_kg"), QStringLiteral("capacidade_kg"),
                           QStringLiteral("capacidade_m3"), QStringLiteral("tipo_propriedade_veiculo"),
                           QStringLiteral("tipo_proprietario"), QStringLiteral("cnpj_cpf_proprietario"),
                           QStringLiteral("rntrc_proprietario"), QStringLiteral("razao_social_proprietario"),
                           QStringLiteral("inscricao_proprietario"), QStringLiteral("uf_proprietario")}};
const DetailCopy kMotorista{"talmo_fis.cte_motorista",
                            "id_cte_motorista",
                            "talmo_fis.sq_cte_motorista",
                            {QStringLiteral("codigo_motorista"), QStringLiteral("cpf"), QStringLiteral("nome")}};

// Null, 0 and negative ids all mean that nothing is chosen.
bool numberAbove0(const db::Field& f) { return !f.isNull() && f.asFloat() > 0; }

// The detail pattern: the CTe's rows deleted (unless issued), the source's inserted, the list reopened on
// the CTe.
void copyDetailRows(db::Query* list, const DetailCopy& copy, const QVariant& sourceId, const QVariant& idCte,
                    bool deleteFirst)
{
    // Deleting comes before inserting because deleteRows takes whatever rows the CTe holds at that
    // moment; in the other order it would remove the copies just made.
    if (deleteFirst)
        deleteRows(list, copy, idCte);
    // Source rows are added even when the delete was held back by the guard, so the callers rely
    // on sourceLoadAllowed having refused an issued CTe beforehand.
    insertRows(list, copy, sourceId, idCte);
    reopenOn(list, idCte);
}

} // namespace

// Must run before dados_cte_origem, which dereferences Q_ChaveAcesso without testing it. The query
// is only prepared here; its key is set and it is opened at each load.
void TF_CteDetalhe::setUpSourceLoad()
{
    Q_ChaveAcesso = add(new db::Query(QStringLiteral("Q_ChaveAcesso")));
    Q_ChaveAcesso->setSql(sourceCteSql());
}

// Asks the database and not the edited field, so what counts is the state last stored. No row, a
// null state and "D" allow the load; "A" or "C" refuse it.
bool TF_CteDetalhe::sourceLoadAllowed() const
{
    // an issued CTe (authorised, cancelled, any letter but "D") is never overwritten
    db::Query stored;
    stored.setSql(QStringLiteral("SELECT situacao FROM talmo_fis.cte WHERE id_cte = :p_id_cte"));
    stored.paramByName(QStringLiteral("p_id_cte")).setValue(field("ID_CTE").value());
    stored.open();
    // A new CTe has no row in the table yet, so there is nothing to protect.
    if (stored.isEmpty())
        return true;
    const db::Field& situacao = stored.fieldByName(QStringLiteral("SITUACAO"));
    return situacao.isNull() || situacao.asString() == QLatin1String("D");
}

// The place rule of a party: the source's delivery place (kind 1) or rural property (kind 2) into the
// party's place edit, then the edit's exit for either kind.
void TF_CteDetalhe::copyPlace(const char* kindColumn, const char* placeColumn, const char* propertyColumn, int parte)
{
    // The same column names serve the source and the edited CTe, which is why each caller passes
    // just one name for kind, place and property.
    const db::Field& kind = Q_ChaveAcesso->fieldByName(QLatin1String(kindColumn));
    const db::Field& place = Q_ChaveAcesso->fieldByName(QLatin1String(placeColumn));
    const db::Field& property = Q_ChaveAcesso->fieldByName(QLatin1String(propertyColumn));
    // A party without a place kind keeps whatever place the edited CTe has, and its exit handler
    // is not run.
    if (kind.isNull() || kind.asInteger() == 0)
        return;
    // Any parte other than the four tested falls to the taker's edit; the switch below ends in the
    // same default, and the two must stay in step.
    ui::DBEdit* edit = parte == Remetente      ? edtRemetenteLocalPropriedade
                       : parte == Destinatario ? edtDestinatarioLocalPropriedade
                       : parte == Expedidor    ? DBEdit2
                       : parte == Recebedor    ? edtRecebedorLocalPropriedade
                                               : edtTomadorLocalPropriedade;
    // One edit serves both the delivery place and the rural property, so it is bound to the column
    // just written; otherwise it could go on showing the other one.
    const auto put = [&](const char* column, const db::Field& from) {
        field(column).setValue(from.value());
        edit->setDataField(QLatin1String(column));
    };
    // The value is copied only if the column of its kind is filled and the other is null. Kind 1
    // with place 15 and no property writes 15; kind 1 with both filled writes nothing, yet the
    // exit below still runs.
    if (kind.asInteger() == 1 && !place.isNull() && property.isNull())
        put(placeColumn, place);
    else if (kind.asInteger() == 2 && place.isNull() && !property.isNull())
        put(propertyColumn, property);
    // Any further kind, such as 3, ends here with neither a copy nor an exit.
    if (kind.asInteger() != 1 && kind.asInteger() != 2)
        return;
    // The handlers are called by hand because the value was set by code and no user leaves the
    // edit.
    switch (parte) {
    case Remetente: edtRemetenteLocalPropriedadeExit(); break;
    case Destinatario: edtDestinatarioLocalPropriedadeExit(); break;
    case Expedidor: DBEdit2Exit(); break;
    case Recebedor: edtRecebedorLocalPropriedadeExit(); break;
    default: edtTomadorLocalPropriedadeExit(); break;
    }
}

// Works in a fixed order: find the source, copy the header field by field with the matching
// handlers, take a number, save, then copy the detail rows and rebuild the window. Every refusal
// happens before the first field is written, so a refused load leaves the edited CTe as it was.
void TF_CteDetalhe::dados_cte_origem(const QString& p_chave_acesso)
{
    // The refusal is silent here; only a key that finds nothing gives a message.
    if (!sourceLoadAllowed())
        return;
    db::Query& src = *Q_ChaveAcesso;
    // Returns a reference into the query's current row, so src must stay open on that row until
    // the last use, near the end of the method.
    const auto source = [&src](const char* column) -> const db::Field& {
        return src.fieldByName(QLatin1String(column));
    };
    // The value is copied as it is, so a null in the source also empties the field of the edited
    // CTe.
    const auto copyColumns = [this, &source](std::initializer_list<const char*> columns) {
        for (const char* column : columns)
            field(column).setValue(source(column).value());
    };
    // 1-3 finding the source
    src.close();
    // The query is closed before the key changes, so that open runs it anew and does not leave the
    // row of an earlier load in place.
    src.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(p_chave_acesso);
    src.open();
    if (src.isEmpty()) {
        warn(QStringLiteral("ATENÇÃO. Chave de Acesso não encontrada ou o CTe não esta autorizado"));
        return;
    }
    // For type 3 the load goes on only if the edited CTe has no category and the source has one.
    // With category 5 already chosen it stops; with none chosen it stops when the source has null
    // or 0, and continues when the source has 8.
    if (field("TIPO_CTE").asInteger() == 3
        && (numberAbove0(field("ID_CATEGORIA_CTE")) || !numberAbove0(source("ID_CATEGORIA_CTE"))))
        return;

    // 4-12 header, parties and places
    copyColumns({"ID_CATEGORIA_CTE", "SERIE", "EMITENTE_ID_ENTIDADE", "ESPECIE", "REGISTRO_CIOT"});
    // The handler takes no argument, so the code has to be in the field before it is called. Each
    // party follows this sequence: code, exit, place kind, place.
    copyColumns({"REM_CODIGO_ENTIDADE"});
    edtRemetenteEntidadeExit();
    copyColumns({"REMETENTE_TIPO_ENDERECO"});
    copyPlace("REMETENTE_TIPO_ENDERECO", "REMETENTE_ID_LOCAL_ENTREGA", "REMETENTE_ID_PROPRIEDADE_RURAL", Remetente);
    copyColumns({"REMETENTE_EMAIL"});
    copyColumns({"DEST_CODIGO_ENTIDADE"});
    edtDestinatarioEntidadeExit();
    copyColumns({"DESTINATARIO_TIPO_ENDERECO"});
    copyPlace("DESTINATARIO_TIPO_ENDERECO", "DESTINATARIO_ID_LOCAL_ENTREGA", "DESTINATARIO_ID_PROPRIEDADE",
              Destinatario);
    // The flag and its click come before the pickup address, so the address from the source is
    // written last and is what remains.
    copyColumns({"RETIRADA_DIFERENTE"});
    chkRetiradaDiferenteClick();
    copyColumns({"RETIRADA_CNPJ", "RETIRADA_RAZAO_SOCIAL", "RETIRADA_CEP", "RETIRADA_ENDERECO", "RETIRADA_NUMERO",
                 "RETIRADA_BAIRRO", "RETIRADA_CIDADE", "RETIRADA_UF"});
    copyColumns({"RECEBEDOR_CODIGO_ENTIDADE"});
    edtRecebedorEntidadeExit();
    copyColumns({"RECEBEDOR_TIPO_ENDERECO"});
    copyPlace("RECEBEDOR_TIPO_ENDERECO", "RECEBEDOR_ID_LOCAL_ENTREGA", "RECEBEDOR_ID_PROPRIEDADE", Recebedor);
    copyColumns({"EXPEDIDOR_CODIGO_ENTIDADE"});
    edtExpedidorEntidadeExit();
    copyColumns({"EXPEDIDOR_TIPO_ENDERECO"});
    copyPlace("EXPEDIDOR_TIPO_ENDERECO", "EXPEDIDOR_ID_LOCAL_ENTREGA", "EXPEDIDOR_ID_PROPRIEDADE", Expedidor);
    copyColumns({"TOMADOR_PAPEL", "TOMADOR_CODIGO_ENTIDADE"});
    edtTomadorEntidadeExit();
    rdgPapelTomadorPropertiesChange();
    // The place rule applies to the taker only in role 4; for the other roles no place edit is
    // rebound and no place exit is run.
    if (field("TOMADOR_PAPEL").asInteger() == 4) {
        copyColumns({"TOMADOR_TIPO_ENDERECO"});
        copyPlace("TOMADOR_TIPO_ENDERECO", "TOMADOR_ID_LOCAL_ENTREGA", "TOMADOR_ID_PROPRIEDADE_RURAL", Tomador);
    }
    // Copied for every role, and after the handlers above, so the source's name and address
    // replace anything those calls may have put into these fields.
    copyColumns({"NOME_TOMADOR_ENT", "TOMADOR_TIPO_ENDERECO", "TOMADOR_ID_LOCAL_ENTREGA", "TOMADOR_CEP",
                 "TOMADOR_LOGRADOURO", "TOMADOR_NUMERO", "TOMADOR_BAIRRO", "TOMADOR_CIDADE", "TOMADOR_UF",
                 "TOMADOR_PAIS"});
    copyColumns({"MRODO_RNTRC", "MRODO_DATA_PREVISAO_ENTREGA", "MRODO_LOTACAO"});
    copyColumns({"CIDADE_LOCAL_EMISSAO_CODIGO"});
    dbeLocalEmissaoCidadeExit();
    copyColumns({"CIDADE_INICIO_PRESTACAO_CODIGO"});
    dbeLocalInicioPrestacaoCidadeExit();
    copyColumns({"CIDADE_FINAL_PRESTACAO_CODIGO"});
    dbeLocalFinalPrestacaoCidFINadeExit();

    // 13 the CTe's own number in its series, never the source's
    field("NUMERO_DOCUMENTO")
        .setValue(ProximoNumeroCte(field("EMITENTE_ID_ENTIDADE").asFloat(), field("SERIE").asFloat(),
                                   field("ESPECIE").asString(), field("ID_CTE").asFloat()));

    // 14 taxes
    copyColumns({"CFOP"});
    // The tax fields follow the same pattern: a code is written, its handler runs, and the next
    // value is written after it. Moving a copy ahead of the handler could let the handler
    // overwrite it.
    edtImpCfopExit();
    copyColumns({"ICMS_SIMPLES_NACIONAL"});
    rdbImpostosSimplesNacionalClick();
    copyColumns({"ICMS_CST"});
    edtImpSituacaoTributariaExit();
    // Written after the CST's exit, so the amounts of the source are the ones that stand.
    copyColumns({"ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR"});
    copyColumns({"SITUACAO_TRIBUTARIA_PIS_COFINS"});
    edtCodigoSituacaoPisCofinsExit();
    copyColumns({"BASE_CALCULO_PIS", "ALIQUOTA_PIS", "VALOR_PIS", "ALIQUOTA_COFINS", "VALOR_COFINS"});

    // 15 values by finality; the service components follow the save (a new CTe is not stored yet)
    const bool complemento = field("TIPO_CTE").asInteger() == 1;
    // For a complement the base and value copied above are set back to 0 while the rates stay: a
    // source with base 1000, rate 12 and value 120 leaves 0, 12 and 0. The service totals are not
    // copied and keep the edited CTe's values.
    if (complemento) {
        field("ICMS_BASE_CALCULO").setValue(0);
        field("ICMS_VALOR").setValue(0);
    } else {
        copyColumns({"VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_PRESTACAO_SERV_RECEBER"});
    }

    // 16-18
    copyColumns({"VALOR_TOTAL_CARGA", "PRODUTO_PREDOMINANTE", "REMETENTE_MODELO_DOCUMENTO"});
    aplicaModeloDocumento();
    // Null or 0 in the source clears the route instead of leaving an old one. The exit runs in
    // both branches, since what depends on the route has to follow a cleared one as well.
    if (numberAbove0(source("ID_ROTA_TRANSPORTADORA"))) {
        copyColumns({"ID_ROTA_TRANSPORTADORA"});
        edtRotaExit();
    } else {
        field("ID_ROTA_TRANSPORTADORA").clear();
        edtRotaExit();
    }
    takeRegisterEmitter();

    // 19-20 the CTe stored before its detail rows
    saveCteFirst();
    showFirstPages();

    // 15, 21-27 detail rows, each statement on its own
    const QVariant idCte = field("ID_CTE").value();
    // Taken from the source query, which the save has not closed. Together with idCte it tells
    // every copy below where to read and where to write.
    const QVariant sourceId = source("ID_CTE").value();
    // For a complement the service rows are neither deleted nor replaced, in line with the totals
    // left alone above.
    if (!complemento)
        copyDetailRows(Q_CteServicoComponente, kServicos, sourceId, idCte, true);
    copyDetailRows(Q_CteCarga, kCarga, sourceId, idCte, true);
    // Reopened without copying: complements, other documents, toll vouchers and subcontracting
    // keep the CTe's own rows and are only shown again.
    reopenOn(Q_CteComplemento, idCte);
    copyDetailRows(Q_CteDocumentosNFe, kNFe, sourceId, idCte, true);
    // Second pass over the same table as the line above. Each pass deletes by the keys of its own
    // list, so it depends on the two lists returning different rows.
    copyDetailRows(Q_CteDocumentosNotaFiscal, kNotaFiscal, sourceId, idCte, true);
    reopenOn(Q_CteDocumentosOutros, idCte);
    // The last argument is false, so existing insurance rows stay and kSeguro's skipEqual prevents
    // repeats.
    copyDetailRows(Q_CteSeguro, kSeguro, sourceId, idCte, false);
    reopenOn(Q_CteValePedagio, idCte);
    reopenOn(Q_SubContratacao, idCte);
    copyDetailRows(Q_CteVeiculo, kVeiculo, sourceId, idCte, true);
    copyDetailRows(Q_CteMotorista, kMotorista, sourceId, idCte, true);

    // 28-36 the window again
    openCodeLists();
    openDeliveryPlaces();
    selectSubstitutionDocument();
    runAddressKindHandlers();
    // Receives the source query itself, which is one more reason why src must still be open here.
    applySubstitutionFlags(src);
    aplicaFinalidadeEmissao();
    atualizaEstadoFechado();
    // This call and configuraCamposICMS take the code from the source row, not from the edited
    // field, so a change the handlers made to the field does not reach them.
    calculaPisCofins(source("SITUACAO_TRIBUTARIA_PIS_COFINS").asString());
    configuraCamposICMS(source("ICMS_CST").asString());
    focusCategory();
    carregaEmitentePadrao();
    readFiscalDataRules();
    // Comes last so that no earlier step that selects a page, such as showFirstPages, takes the
    // user away from the annulment tab.
    if (field("TIPO_CTE").asInteger() == 2)
        pcDados->setActivePage(tbsCteAnulacaoValores);
}

} // namespace cte
