// The save of the imported CTe and the partial import into a trip order. Each is one transaction: the
// duplicate test under a lock on the access key, every row and the file's XML; any error undoes it all.
#include "cte/import/cte_importacao_sql.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/database_routines.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QHash>
#include <optional>
#include <span>

namespace cte {

using namespace importacao;

namespace {

// The columns of the CTe row, in the order they are written.
const char* const kColunasCTe[] = {
    "ID_CTE", "SITUACAO", "CODIGO_EMPRESA", "EMITENTE_ID_ENTIDADE", "CFOP", "FORMA_PAGAMENTO",
    "MODELO_DOCUMENTO_FISCAL", "SERIE", "NUMERO_DOCUMENTO", "DATA_EMISSAO", "TIPO_IMPRESSAO", "FORMA_EMISSAO",
    "CHAVE_ACESSO_DV", "TIPO_AMBIENTE", "TIPO_CTE", "PROCESSO_EMISSAO_CTE", "PROCESSO_EMISSAO_CTE_VERSAO",
    "CHAVE_ACESSO_REFERENCIADO", "CHAVE_ACESSO", "ID_CIDADE_LOCAL_EMISSAO", "TIPO_SERVICO",
    "ID_CIDADE_INICIO_PRESTACAO", "ID_CIDADE_FIM_PRESTACAO", "TOMADOR_PAPEL", "TOMADOR_INSCRICAO_ESTADUAL",
    "TOMADOR_RAZAO_SOCIAL", "TOMADOR_NOME_FANTASIA", "TOMADOR_TELEFONE", "TOMADOR_LOGRADOURO", "TOMADOR_NUMERO",
    "TOMADOR_COMPLEMENTO", "TOMADOR_BAIRRO", "TOMADOR_EMAIL", "TOMADOR_ID_ENTIDADE", "TOMADOR_TIPO_ENDERECO",
    "TOMADOR_CEP", "TOMADOR_CIDADE", "TOMADOR_UF", "TOMADOR_PAIS", "TOMADOR_CIDADE_CODIGO_IBGE",
    "TOMADOR_PAIS_CODIGO_IBGE", "CONTINGENCIA_JUSTIFICATIVA", "OBSERVACOES_GERAIS", "OBSERVACOES_FISCO",
    "EMITENTE_UF_CODIGO_IBGE", "EMITENTE_RAZAO_SOCIAL", "EMITENTE_NOME_FANTASIA", "EMITENTE_CEP",
    "EMITENTE_LOGRADOURO", "EMITENTE_NUMERO", "EMITENTE_COMPLEMENTO", "EMITENTE_BAIRRO", "EMITENTE_FONE",
    "EMITENTE_CIDADE", "EMITENTE_PAIS", "EMITENTE_CIDADE_CODIGO_IBGE", "EMITENTE_PAIS_CODIGO_IBGE",
    "REMETENTE_ID_ENTIDADE", "REMETENTE_TIPO_ENDERECO", "REMETENTE_INSCRICAO_ESTADUAL", "REMETENTE_RAZAO_SOCIAL",
    "REMETENTE_NOME_FANTASIA", "REMETENTE_FONE", "REMETENTE_CEP", "REMETENTE_LOGRADOURO", "REMETENTE_NUMERO",
    "REMETENTE_COMPLEMENTO", "REMETENTE_BAIRRO", "REMETENTE_EMAIL", "REMETENTE_CIDADE", "REMETENTE_UF",
    "REMETENTE_PAIS", "DESTINATARIO_ID_ENTIDADE", "DESTINATARIO_TIPO_ENDERECO", "DESTINATARIO_INSCRI_ESTADUAL",
    "DESTINATARIO_RAZAO_SOCIAL", "DESTINATARIO_FONE", "DESTINATARIO_ISUF", "DESTINATARIO_CEP",
    "DESTINATARIO_LOGRADOURO", "DESTINATARIO_NUMERO", "DESTINATARIO_COMPLEMENTO", "DESTINATARIO_BAIRRO",
    "DESTINATARIO_EMAIL", "DESTINATARIO_CIDADE", "DESTINATARIO_UF", "DESTINATARIO_PAIS",
    "VALOR_PRESTACAO_SERVICO_TOTAL", "ICMS_CST", "ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "ICMS_ALIQUOTA_REDUCAO",
    "ICMS_VALOR", "VALOR_TOTAL_CARGA", "PRODUTO_PREDOMINANTE", "MRODO_RNTRC", "MRODO_DATA_PREVISAO_ENTREGA",
    "MRODO_LOTACAO", "EMITENTE_UF", "NUMERO_PROTOCOLO", "NUMERO_PROTOCOLO_CANCELAMENTO", "REMETENTE_PAIS_CODIGO_IBGE",
    "REMETENTE_CIDADE_CODIGO_IBGE", "DESTINATARIO_CIDADE_COD_IBGE", "DESTINATARIO_PAIS_CODIGO_IBGE",
    "DATA_AUTORIZACAO", "USUARIO_CRIACAO", "VALOR_PRESTACAO_SERV_RECEBER", "ICMS_SIMPLES_NACIONAL",
    "USUARIO_TRANSMISSAO", "EMITENTE_INSCRICAO_ESTADUAL", "TOMADOR_CPF", "REMETENTE_CPF", "DESTINATARIO_CPF",
    "MRODO_CPF", "TOMADOR_CNPJ", "EMITENTE_CNPJ", "REMETENTE_CNPJ", "DESTINATARIO_CNPJ", "CTESUB_CNPJ", "MODAL",
    "VERSAO_MODAL", "ID_CATEGORIA_CTE", "SEQUENCIAL_NOTA_SAIDA", "SEQUENCIAL_NOTA_ENTRADA", "DATA_CRIACAO",
    "SITUACAO_TRIBUTARIA_PIS_COFINS", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ESPECIE", "JUSTIFICATIVA_CANCELAMENTO",
    "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "VALOR_PIS", "VALOR_COFINS", "FECHADO",
    "REMETENTE_ID_PROPRIEDADE_RURAL", "REMETENTE_MODELO_DOCUMENTO", "TOMADOR_ID_PROPRIEDADE_RURAL",
    "TOMADOR_ID_LOCAL_ENTREGA", "REMETENTE_ID_LOCAL_ENTREGA", "DESTINATARIO_ID_PROPRIEDADE",
    "DESTINATARIO_ID_LOCAL_ENTREGA", "RECEBEDOR_ID_ENTIDADE", "RECEBEDOR_CNPJ", "RECEBEDOR_CPF",
    "RECEBEDOR_INSCRICAO_ESTADUAL", "RECEBEDOR_RAZAO_SOCIAL", "RECEBEDOR_FONE", "RECEBEDOR_ENDERECO",
    "RECEBEDOR_NUMERO", "RECEBEDOR_COMPLEMENTO", "RECEBEDOR_CIDADE", "RECEBEDOR_CIDADE_CODIGO_IBGE", "RECEBEDOR_CEP",
    "RECEBEDOR_PAIS", "RECEBEDOR_PAIS_CODIGO_IBGE", "RECEBEDOR_BAIRRO", "RECEBEDOR_UF", "EXPEDIDOR_ID_ENTIDADE",
    "EXPEDIDOR_CNPJ", "EXPEDIDOR_CPF", "EXPEDIDOR_INSCRICAO_ESTADUAL", "EXPEDIDOR_RAZAO_SOCIAL", "EXPEDIDOR_FONE",
    "EXPEDIDOR_ENDERECO", "EXPEDIDOR_NUMERO", "EXPEDIDOR_COMPLEMENTO", "EXPEDIDOR_CIDADE",
    "EXPEDIDOR_CIDADE_CODIGO_IBGE", "EXPEDIDOR_CEP", "EXPEDIDOR_PAIS", "EXPEDIDOR_PAIS_CODIGO_IBGE",
    "EXPEDIDOR_BAIRRO", "EXPEDIDOR_UF", "SUBCONTRATADO_ID_ENTIDADE", "SUBCONTRATADO_ADIANTAMENTO",
    "ID_CTE_VIAGEM_PEDIDO", "ORIGEM", "ID_CTE_VIAGEM", "CHAVE_ACESSO_COMPLEMENTO", "DATA_SAIDA",
    "RECEBEDOR_TIPO_ENDERECO", "RECEBEDOR_ID_LOCAL_ENTREGA", "RECEBEDOR_ID_PROPRIEDADE", "EXPEDIDOR_TIPO_ENDERECO",
    "EXPEDIDOR_ID_LOCAL_ENTREGA", "EXPEDIDOR_ID_PROPRIEDADE", "REGISTRO_CIOT", "REMETENTE_ID_CIDADE_REGIAO",
    "DATA_PRESTACAO_SERVICO", "DESATIVAR_VALIDACAO_CND_REMET", "DESATIVAR_VALIDACAO_CND_DEST",
    "CNPJ_RESPONSAVEL_CIOT", "CTE_OBSERVACAO_PARAMETROS", "CTE_IMPORTADO_TERCEIRO"};

// The columns of a transported document, as staged and as written.
const char* const kColunasDocumento[] = {
    "NFE_CHAVE_ACESSO", "NFE_PIN", "SERIE", "MODELO_DOCUMENTO", "INSCRICAO_ESTADUAL", "NUMERO", "DATA_EMISSAO",
    "CODIGO_NATUREZA_OPERACAO", "BASE_CALCULO_ICMS", "VALOR_ICMS", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST",
    "VALOR_TOTAL_PRODUTOS", "VALOR_TOTAL", "DATA_PREVISAO_ENTREGA"};

// Used for the cargo of the CTe and for the cargo of the trip order, so a column added here must
// exist in both tables and in Q_Carga_TMP_Cte under the same name.
const char* const kColunasCarga[] = {"CODIGO_UNIDADE_MEDIDA", "QUANTIDADE", "TIPO_MEDIDA"};

// Texto stands first on purpose of lookup: a QHash asked for an unknown column without a default
// answers the zero value, which is Texto.
enum class Tipo { Texto, Numero, Data };

// The kind of each column of a table, from the catalogue (read once per table).
const QHash<QString, Tipo>& tiposDe(const QString& tabela)
{
    // The result is kept for the life of the process, so a column altered in the database while
    // the program runs is not noticed. The caller gets a reference into this hash; take it again
    // after asking for another table, since an insertion may move the stored values.
    static QHash<QString, QHash<QString, Tipo>> tipos;
    auto it = tipos.find(tabela);
    if (it != tipos.end())
        return *it;
    db::Query q;
    // The cast to REGCLASS fails when the table does not exist. Names come back in upper case
    // because the column lists above are in upper case, and system and dropped columns are left
    // out.
    q.setSql(db::sqlLines(uR"sql(
        SELECT UPPER(A.ATTNAME) COLUNA, T.TYPCATEGORY CATEGORIA
          FROM PG_CATALOG.PG_ATTRIBUTE A
          JOIN PG_CATALOG.PG_TYPE T ON T.OID = A.ATTTYPID
         WHERE A.ATTRELID = CAST(:TABELA AS REGCLASS)
           AND A.ATTNUM > 0
           AND NOT A.ATTISDROPPED
        )sql"));
    q.paramByName(QStringLiteral("TABELA")).setAsString(tabela);
    q.open();
    QHash<QString, Tipo> t;
    for (q.first(); !q.eof(); q.next()) {
        // PostgreSQL marks numeric types with category N and dates and timestamps with D. Whatever
        // else comes, booleans included, is treated as text.
        const QString c = q.fieldByName(QStringLiteral("CATEGORIA")).asString();
        t.insert(q.fieldByName(QStringLiteral("COLUNA")).asString(),
                 c == QLatin1String("N") ? Tipo::Numero : c == QLatin1String("D") ? Tipo::Data : Tipo::Texto);
    }
    return *tipos.insert(tabela, t);
}

// Tells by the field's own type, not by its content, whether it can be read as a decimal without
// parsing. A text field holding "12" answers false and is parsed by valorPara.
bool numerico(const db::Field& f)
{
    switch (f.dataType()) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Numeric: return true;
    default: return false;
    }
}

// A value of the row for a column of that kind: null stays null, a text gets text (its zeros kept), a
// number a number and a date a date.
QVariant valorPara(Tipo tipo, const db::Field& f)
{
    // Tested before the kind, so an absent value is not turned into an empty text, a 0 or a date.
    if (f.isNull())
        return {};
    switch (tipo) {
    // A text such as "001" is passed on as it is, leading zeros included; only a field that is
    // numeric itself is normalised and then turned into text.
    case Tipo::Texto: return textoOuNulo(numerico(f) ? f.asDecimal().normalized().toString() : f.asString());
    case Tipo::Data: return f.asDateTime();
    case Tipo::Numero: {
        db::Decimal d;
        if (numerico(f))
            return dec(f.asDecimal());
        // A blank text is no number, so it becomes null and not 0.
        if (f.asString().trimmed().isEmpty())
            return {};
        // A text that cannot be read as a number is handed on unchanged, so that the value is not
        // silently replaced by 0 or null.
        return db::toDecimal(QVariant(f.asString().trimmed()), d) ? dec(d) : QVariant(f.asString());
    }
    }
    return {};
}

// Null and 0 both mean "no key" or "no code" to the callers. Null is tested first, so the decimal
// is read only from a field that has a value.
bool zero(const db::Field& f) { return f.isNull() || f.asDecimal() == db::Decimal(); }

// Inserts a row whose columns come from a dataset's row of the same names, each by its kind in the table,
// with the values given first.
void insereDaLinha(const QString& tabela, const Valores& primeiros, db::Dataset& linha,
                   std::span<const char* const> colunas)
{
    // The kind is that of the destination column, while the value comes from the dataset's field
    // of the same name, so the dataset must carry each column listed.
    const QHash<QString, Tipo>& tipos = tiposDe(tabela);
    Valores v = primeiros;
    for (const char* c : colunas) {
        const QString coluna = QLatin1String(c);
        // A column the catalogue does not know is treated as text here; the insert still names it.
        v.emplace_back(coluna, valorPara(tipos.value(coluna, Tipo::Texto), linha.fieldByName(coluna)));
    }
    insere(tabela, v);
}

// Each row of a list as a row of the table (with positivas, those of QUANTIDADE above 0 only): its key
// drawn from the sequence, the parent's key beside it.
void insereDaLista(db::Dataset& lista, const QString& tabela, const QString& sequencia, const char* chave,
                   const char* pai, double idPai, std::span<const char* const> colunas, bool positivas = false)
{
    // Walks the list from its first row whatever its position was, and leaves the cursor at the
    // end.
    for (lista.first(); !lista.eof(); lista.next()) {
        // Tested before the key is drawn, so a skipped row uses no sequence number. With
        // quantities 10, 0 and 3, two rows are written and two keys are drawn.
        if (positivas && !(lista.fieldByName(QStringLiteral("QUANTIDADE")).asDecimal() > db::Decimal()))
            continue;
        // PostgreSQL does not give sequence numbers back on a rollback, so a failed save leaves
        // gaps in the keys. Nothing may count on them being consecutive.
        const double id = frame::ProximoValorSequencia(sequencia);
        insereDaLinha(tabela, {{QLatin1String(chave), qint64(id)}, {QLatin1String(pai), qint64(idPai)}}, lista, colunas);
    }
}

using frame::ConexaoPrincipal;

// Serialises saves of one access key until the transaction ends.
void travaChave(const QString& chave)
{
    // The key's text is hashed to the 64 bits an advisory lock takes. Two different keys with the
    // same hash would merely wait for each other. The lock is bound to the transaction, so this
    // must be called after one is opened and before the duplicate test.
    db::Query q;
    q.setSql(QStringLiteral("SELECT PG_ADVISORY_XACT_LOCK(HASHTEXTEXTENDED(:CHAVE_ACESSO, 0))"));
    q.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(chave);
    q.open();
}

// Runs one statement in the caller's transaction. With linhasEsperadas at its default of -1 the
// count is not checked; with 1, an update that reaches 0 rows raises the text in falta and so
// stops the whole save.
void executa(const QString& sql, const QList<std::pair<QString, QVariant>>& parametros, int linhasEsperadas = -1,
             const QString& falta = {})
{
    db::Query q;
    q.setSql(db::sqlLines(sql));
    for (const auto& [nome, valor] : parametros)
        q.params().setValue(nome, valor);
    q.execSql();
    if (linhasEsperadas >= 0 && q.rowsAffected() != linhasEsperadas)
        throw db::DatabaseError(falta);
}

// A DatabaseError carries its own text as a QString; for other exceptions what() is read as UTF-8.
QString textoDoErro(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

// Called after the try block has ended, so the transaction and its lock on the access key are not
// held while the user reads the message.
void mostraErro(const QString& texto)
{
    ui::messageBox(texto, QStringLiteral(".:: Advertência ::."), ui::mtError, ui::mbOK);
}

} // namespace

// Uses the same numbering as the pages of the sender's documents. Any number other than 0 and 1
// gives the other documents, so the callers' loops run from 0 to 2.
db::Query* TF_CteImportarArquivoXMLDetalhe::documentosDoTipo(int Tipo) const
{
    switch (Tipo) {
    case 0: return Q_CteDocumentosNFe;
    case 1: return Q_CteDocumentosNotaFiscal;
    default: return Q_CteDocumentosOutros;
    }
}

// Company, emitter, number and key must all match: the same key recorded for company 1 does not
// stop an import for company 2. A row without a situation is read as 'D' and therefore counts as
// existing.
bool TF_CteImportarArquivoXMLDetalhe::CTE_Existe(double P_Codigo_Empresa, double P_Emitente_Id_Entidade,
                                                 double P_Numero_Documento, const QString& P_chave_acesso)
{
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT 1
          FROM TALMO_FIS.CTE C
         WHERE C.EMITENTE_ID_ENTIDADE = :EMITENTE_ID_ENTIDADE
           AND NVL(C.SITUACAO, 'D') <> 'C'
           AND C.NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO
           AND C.CHAVE_ACESSO = :CHAVE_ACESSO
           AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    q.paramByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).setAsInteger(qint64(P_Emitente_Id_Entidade));
    q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setAsInteger(qint64(P_Numero_Documento));
    q.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(P_chave_acesso);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(P_Codigo_Empresa));
    q.open();
    // One row is enough; how many match is of no interest.
    return !q.isEmpty();
}

// Takes the four search values from the staged row and returns the ready message, or nothing when
// the CTe may be saved. It gives no protection by itself against a save running at the same time:
// B_GravaClick takes the lock on the key first.
std::optional<QString> TF_CteImportarArquivoXMLDetalhe::chaveJaCadastrada()
{
    const QString chave = campo("CHAVE_ACESSO").asString();
    if (!CTE_Existe(campo("CODIGO_EMPRESA").asFloat(), campo("EMITENTE_ID_ENTIDADE").asFloat(),
                    campo("NUMERO_DOCUMENTO").asFloat(), chave))
        return std::nullopt;
    return QStringLiteral("Já existe a Chave de Acesso ") + chave + QChar(13) + QStringLiteral("com o Número CTe ")
           + campo("NUMERO_DOCUMENTO").asString() + QChar(13) + QStringLiteral("com a Data de Emissão ")
           + campo("DATA_EMISSAO").asString() + QChar(13) + QStringLiteral("Cadastrado no sistema para o Emitente ")
           + campo("EMITENTE_ID_ENTIDADE").asString() + QStringLiteral(". Por Favor verifique! ");
}

// Saves the reviewed CTe. The transaction block only records its outcome in duplicado or erro;
// messages, the flags for the launcher and the closing come after it. The order inside the block
// follows the keys: the CTe row first, then what refers to it by idCTeGravacao, then the trip link
// and the XML.
void TF_CteImportarArquivoXMLDetalhe::B_GravaClick()
{
    // A value typed and not left is checked first; a refusal ends the click.
    frame::runFocusedExit(*this, true);
    const QString chave = campo("CHAVE_ACESSO").asString();
    // Cleared before anything can fail, so the launcher does not read the key of an earlier
    // attempt.
    id_cte = 0;
    std::optional<QString> duplicado, erro;
    try {
        // Leaving this block without reaching commit, by an exception or because of a duplicate,
        // undoes the transaction.
        db::Transaction t(ConexaoPrincipal());
        travaChave(chave);
        // Must come after the lock: were it run before, two saves of one key could both find
        // nothing and both write.
        duplicado = chaveJaCadastrada();
        if (!duplicado) {
            // The key is kept in a member because the cargo, the documents and the trip link all
            // write it as their ID_CTE.
            idCTeGravacao = frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte"));
            GravaCTe();
            if (Q_Carga_TMP_Cte->active() && !Q_Carga_TMP_Cte->isEmpty())
                GravaCTeCarga();
            // Only a document query that was opened and has rows is written. Normally that is the
            // one of the sender's model.
            for (int tipo = 0; tipo <= 2; ++tipo) {
                db::Query* docs = documentosDoTipo(tipo);
                if (docs->active() && !docs->isEmpty()) {
                    GravaCTeDocumentos(tipo);
                    // The same documents go to the trip order as well; this call writes nothing
                    // when the launcher gave no trip order.
                    GravaDocumentosViagemPedido(tipo);
                }
            }
            // Reset because a former click that failed may have left a key here. A new one is
            // drawn only when the staged row has no trip order, and VinculaCTeViagem then inserts
            // it.
            idViagemPedidoNovo = 0;
            if (zero(campo("ID_CTE_VIAGEM_PEDIDO")))
                idViagemPedidoNovo = frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_viagem_pedido"));
            VinculaCTeViagem(idViagemPedidoNovo);
            // Comes after GravaCTe because it raises when the CTe row is not there.
            GravarXML(idCTeGravacao);
            t.commit();
        }
    } catch (const ui::Abort&) {
        // Caught ahead of std::exception so that an abort goes on silently and is not shown as a
        // database error.
        throw;
    } catch (const std::exception& e) {
        // Only the text is kept here; the message waits until the transaction is over.
        erro = textoDoErro(e);
    }
    if (duplicado) {
        // The message appears after the transaction has ended. The abort then stops the click with
        // the window open and id_cte still 0.
        ui::messageDlg(*duplicado, ui::mtError, ui::mbOK);
        ui::abort();
    }
    if (erro) {
        // The window stays open after an error, so the user can correct the row and save again;
        // each attempt draws a new key.
        id_cte = 0;
        mostraErro(*erro);
        return;
    }
    // Set only after the commit, so the launcher does not receive a key whose row was undone.
    v_ProcessoFinalizado = true;
    id_cte = idCTeGravacao;
    // the clerk learns which CTe the file became before the windows close
    ui::messageDlg(QStringLiteral("CTe %1 série %2 gravado com sucesso (código %3).")
                       .arg(campo("NUMERO_DOCUMENTO").asString(), campo("SERIE").asString())
                       .arg(qint64(idCTeGravacao)),
                   ui::mtInformation, ui::mbOK);
    close();
}

// Builds the CTe row by walking kColunasCTe and choosing one value per column. The first branch
// that fits wins, so the fixed values come before the suffix rules, and those before the plain
// copy from the staged row. Branches that also test the content fall through when it is present: a
// city code of 0 becomes null, whereas 3550308 reaches the last branch and is copied as a number.
void TF_CteImportarArquivoXMLDetalhe::GravaCTe()
{
    const QString tabela = QStringLiteral("talmo_fis.cte");
    // This reference is used throughout the loop, during which no other table is looked up.
    const QHash<QString, Tipo>& tipos = tiposDe(tabela);
    Valores v;
    for (const char* c : kColunasCTe) {
        const QString coluna = QLatin1String(c);
        QVariant valor;
        if (coluna == QLatin1String("ID_CTE"))
            valor = qint64(idCTeGravacao);
        else if (coluna == QLatin1String("SITUACAO"))
            valor = QStringLiteral("A");
        else if (coluna == QLatin1String("CTE_IMPORTADO_TERCEIRO"))
            valor = 1;
        else if (coluna.startsWith(QLatin1String("SEQUENCIAL_NOTA_")))
            valor = QVariant();
        // Authorised elsewhere and closed, as a CTe the editor released and sent; created now.
        else if (coluna == QLatin1String("FECHADO"))
            valor = 1;
        else if (coluna == QLatin1String("DATA_CRIACAO") && campo(c).isNull())
            valor = frame::DataHoraServidor();
        // A party the file does not name has no city or country code (not 0).
        else if ((coluna.endsWith(QLatin1String("_CODIGO_IBGE")) || coluna.endsWith(QLatin1String("_COD_IBGE")))
                 && zero(campo(c)))
            valor = QVariant();
        // No party, category or trip order is a key of 0: it is none.
        else if ((coluna.endsWith(QLatin1String("_ID_ENTIDADE")) || coluna == QLatin1String("ID_CATEGORIA_CTE")
                  || coluna == QLatin1String("ID_CTE_VIAGEM_PEDIDO"))
                 && zero(campo(c)))
            valor = QVariant();
        else
            valor = valorPara(tipos.value(coluna, Tipo::Texto), campo(c));
        v.emplace_back(coluna, valor);
    }
    // CNPJ and CPF punctuated, as the register keeps them.
    insere(tabela, v, [](const QString& coluna) {
        // Gives the SQL expression for a column instead of its bare parameter: TOMADOR_CNPJ is
        // written as TALMO.FORMATA_CNPJ(:TOMADOR_CNPJ).
        if (coluna.endsWith(QLatin1String("_CNPJ")) && coluna != QLatin1String("CNPJ_RESPONSAVEL_CIOT"))
            return QStringLiteral("TALMO.FORMATA_CNPJ(:%1)").arg(coluna);
        if (coluna.endsWith(QLatin1String("_CPF")))
            return QStringLiteral("TALMO.FORMATA_CPF(:%1)").arg(coluna);
        return QString();
    });
}

// Copies the cargo lines under the new CTe. Lines whose quantity is not above 0 are dropped, so
// the table may receive fewer lines than the grid shows.
void TF_CteImportarArquivoXMLDetalhe::GravaCTeCarga()
{
    insereDaLista(*Q_Carga_TMP_Cte, QStringLiteral("talmo_fis.cte_carga"), QStringLiteral("talmo_fis.sq_cte_carga"),
                  "ID_CTE_CARGA", "ID_CTE", idCTeGravacao, kColunasCarga, true);
}

// Copies every document of one kind under the new CTe. Unlike the cargo, no row is filtered out by
// quantity.
void TF_CteImportarArquivoXMLDetalhe::GravaCTeDocumentos(int Tipo)
{
    insereDaLista(*documentosDoTipo(Tipo), QStringLiteral("talmo_fis.cte_documento"),
                  QStringLiteral("talmo_fis.sq_cte_documento"), "ID_CTE_DOCUMENTO", "ID_CTE", idCTeGravacao,
                  kColunasDocumento);
}

// Serves both the full save and the partial import. The parent is the trip order given by the
// launcher, and without one the method returns without an error.
void TF_CteImportarArquivoXMLDetalhe::GravaDocumentosViagemPedido(int Tipo)
{
    if (!(v_codigoPedidoViagemCTE > 0))
        return;
    insereDaLista(*documentosDoTipo(Tipo), QStringLiteral("talmo_fis.cte_viagem_pedido_documento"),
                  QStringLiteral("talmo_fis.SQ_CTE_VIAGEM_PEDIDO_DOCUMENTO"), "ID_CTE_VIAGEM_PEDIDO_DOC",
                  "ID_CTE_VIAGEM_PEDIDO", v_codigoPedidoViagemCTE, kColunasDocumento);
}

// Ties the CTe to its trip in one of two ways: a trip order already in the staged row is updated
// with the new CTe, otherwise a trip order is inserted with the key in IdViagemPedido. That
// argument is 0 in the first case and is not used there. Both ways end by marking the trip itself.
void TF_CteImportarArquivoXMLDetalhe::VinculaCTeViagem(double IdViagemPedido)
{
    const db::Field& viagemPedido = campo("ID_CTE_VIAGEM_PEDIDO");
    if (!zero(viagemPedido)) {
        QString sql = QStringLiteral("UPDATE TALMO_FIS.CTE_VIAGEM_PEDIDO\n   SET ID_CTE = :ID_CTE");
        QList<std::pair<QString, QVariant>> p{{QStringLiteral("ID_CTE"), qint64(idCTeGravacao)},
                                              {QStringLiteral("ID_CTE_VIAGEM_PEDIDO"), viagemPedido.asLargeInt()}};
        // The order is changed only when the launcher said one was imported; otherwise the column
        // stays out of the statement and keeps its present value.
        if (v_importadoPedido) {
            sql += QStringLiteral(",\n       ID_CTE_PEDIDO = :ID_CTE_PEDIDO");
            p.append({QStringLiteral("ID_CTE_PEDIDO"), qint64(v_codigoPedidoCTE)});
        }
        sql += QStringLiteral("\n WHERE ID_CTE_VIAGEM_PEDIDO = :ID_CTE_VIAGEM_PEDIDO");
        // The key comes from the staged row and may no longer exist. An update of 0 rows would
        // pass unnoticed, so anything but exactly one row raises and undoes the CTe as well.
        executa(sql, p, 1,
                QStringLiteral("O pedido da viagem %1 não existe. Nada foi gravado.").arg(viagemPedido.asLargeInt()));
    } else {
        const QHash<QString, Tipo>& tipos = tiposDe(QStringLiteral("talmo_fis.cte_viagem_pedido"));
        // Here the names differ between destination and source, for instance QUANTIDADE_CARGA from
        // QUANTIDADE; the kind is that of the destination column.
        const auto daLinha = [&](const char* coluna, const char* origem) {
            return std::pair{QString::fromLatin1(coluna), valorPara(tipos.value(QLatin1String(coluna)), campo(origem))};
        };
        const db::Field& prestacao = campo("DATA_PRESTACAO_SERVICO");
        // The whole trip order is assigned to this one CTe, with 100 as the percentage used and
        // the same service value as both load value and used value. The service date falls back to
        // DATA_SAIDA when the row has none.
        insere(QStringLiteral("talmo_fis.cte_viagem_pedido"),
               {{QStringLiteral("ID_CTE_VIAGEM_PEDIDO"), qint64(IdViagemPedido)},
                daLinha("ID_CTE_VIAGEM", "ID_CTE_VIAGEM"),
                daLinha("QUANTIDADE_CARGA", "QUANTIDADE"),
                daLinha("ID_MODELO_DOCUMENTO", "REMETENTE_MODELO_DOCUMENTO"),
                daLinha("VALOR_CARGA", "VALOR_PRESTACAO_SERVICO_TOTAL"),
                {QStringLiteral("PERCENTUAL_UTILIZADO"), 100},
                daLinha("VALOR_CTE_UTILIZADO", "VALOR_PRESTACAO_SERVICO_TOTAL"),
                {QStringLiteral("ID_CTE"), qint64(idCTeGravacao)},
                {QStringLiteral("ID_CATEGORIA_CTE"),
                 zero(campo("ID_CATEGORIA_CTE")) ? QVariant() : QVariant(campo("ID_CATEGORIA_CTE").asLargeInt())},
                daLinha("DATA_PRESTACAO_SERVICO", prestacao.isNull() ? "DATA_SAIDA" : "DATA_PRESTACAO_SERVICO")});
    }
    // Runs for an updated and for an inserted link alike. Since exactly one trip must be found, a
    // CTe whose staged row names no existing trip cannot be saved.
    executa(QStringLiteral("UPDATE TALMO_FIS.CTE_VIAGEM SET EXISTE_CTE_IMPORTACAO = 1 WHERE ID_CTE_VIAGEM = :ID_CTE_VIAGEM"),
            {{QStringLiteral("ID_CTE_VIAGEM"), campo("ID_CTE_VIAGEM").asLargeInt()}}, 1,
            QStringLiteral("A viagem %1 não existe. Nada foi gravado.").arg(campo("ID_CTE_VIAGEM").asLargeInt()));
}

// ---- partial import

void TF_CteImportarArquivoXMLDetalhe::GravaCTeViagemImportacaoParcial()
{
    // Cleared first so that a failure does not leave the success of an earlier run. This path
    // creates no CTe: it attaches cargo, documents, key and XML to an existing trip order, and
    // id_cte therefore stays 0 even when it succeeds.
    v_ImportacaoParcialFinalizada = false;
    id_cte = 0;
    std::optional<QString> erro;
    try {
        // 1. The row in edit state, the lists.
        abreLinhaEListas();
        Q_Inconsistencias->close();
        Q_Inconsistencias->open();
        // 2. and 3.
        SetICMS(int(campo("ICMS_SIMPLES_NACIONAL").asInteger()));
        // Opens the query of the sender's model, on which the document loop further down depends,
        // since it passes over queries that are not open.
        ExibeDocumentosRemetente();
        // 4. The trip given, in the window's row only.
        if (v_codigoViagemCTE > 0) {
            campo("ID_CTE_VIAGEM").setValue(qint64(v_codigoViagemCTE));
            campo("ID_CTE_VIAGEM_PEDIDO").setValue(qint64(v_codigoPedidoViagemCTE));
            campo("ID_CTE_PEDIDO").setValue(qint64(v_codigoPedidoCTE));
        }
        // Raised before the transaction starts. Without this test the methods that write the
        // documents and the key would return quietly, having recorded nothing.
        if (!(v_codigoPedidoViagemCTE > 0))
            throw db::DatabaseError(QStringLiteral("Importação parcial sem pedido da viagem. Nada foi gravado."));
        const QString chave = campo("CHAVE_ACESSO").asString();
        db::Transaction t(ConexaoPrincipal());
        // Taken before the search for the same key, so that two imports of one file into a trip
        // order run one after the other and the second finds the row of the first.
        travaChave(chave);
        // The refusal concerns this pair of trip order and key only; the same key may be recorded
        // under another trip order.
        db::Query anterior;
        anterior.setSql(db::sqlLines(uR"sql(
            SELECT 1
              FROM TALMO_FIS.VIAGEM_PEDIDO_DOCANTERIOR D
             WHERE D.ID_CTE_VIAGEM_PEDIDO = :ID_CTE_VIAGEM_PEDIDO
               AND D.CHAVE_ACESSO = :CHAVE_ACESSO
            )sql"));
        anterior.paramByName(QStringLiteral("ID_CTE_VIAGEM_PEDIDO")).setAsInteger(qint64(v_codigoPedidoViagemCTE));
        anterior.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(chave);
        anterior.open();
        if (!anterior.isEmpty())
            throw db::DatabaseError(
                QStringLiteral("A Chave de Acesso %1 já foi importada para este pedido da viagem. Nada foi gravado.")
                    .arg(chave));
        // 5. to 7.
        if (!Q_Carga_TMP_Cte->isEmpty())
            GravaCargaViagemPedido();
        // The kinds are tried in turn, and those not opened or without rows are left out.
        for (int tipo = 0; tipo <= 2; ++tipo) {
            db::Query* docs = documentosDoTipo(tipo);
            if (docs->active() && !docs->isEmpty())
                GravaDocumentosViagemPedido(tipo);
        }
        // Must precede GravarXMLEmissaoPropria, which looks for this very row by trip order and
        // key and raises when it is not there.
        GravaDocumentoAnteriorViagemPedido();
        GravarXMLEmissaoPropria();
        t.commit();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Failures of the steps before the transaction arrive here too, such as a missing trip
        // order, so all of them are reported in the same way.
        erro = textoDoErro(e);
    }
    if (erro) {
        // Shown with the flags still false and the window not closed.
        mostraErro(*erro);
        return;
    }
    // 8.
    id_cte = 0;
    // Reached only after the commit; the launcher tells a partial import from a full save by this
    // flag, as id_cte is 0.
    v_ImportacaoParcialFinalizada = true;
    v_ProcessoFinalizado = true;
    close();
}

// The same lines and the same quantity filter as for a CTe, but with the trip order as parent. It
// does not test that key itself and relies on the caller having done so.
void TF_CteImportarArquivoXMLDetalhe::GravaCargaViagemPedido()
{
    insereDaLista(*Q_Carga_TMP_Cte, QStringLiteral("talmo_fis.cte_viagem_pedido_carga"),
                  QStringLiteral("talmo_fis.SQ_CTE_VIAGEM_PEDIDO_CARGA"), "ID_CTE_VIAGEM_PEDIDO_CARGA",
                  "ID_CTE_VIAGEM_PEDIDO", v_codigoPedidoViagemCTE, kColunasCarga, true);
}

// Records the imported key as a previous document of the trip order. The row is inserted without
// its XML, which the next step of the partial import adds.
void TF_CteImportarArquivoXMLDetalhe::GravaDocumentoAnteriorViagemPedido()
{
    if (!(v_codigoPedidoViagemCTE > 0))
        return;
    // Drawn inside the transaction, yet the number is not returned if the import is undone.
    const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_VIAGEM_PEDIDO_DOCANTERIOR"));
    insere(QStringLiteral("TALMO_FIS.VIAGEM_PEDIDO_DOCANTERIOR"),
           {{QStringLiteral("ID_VIAGEM_PEDIDO_DOCANTERIOR"), qint64(id)},
            {QStringLiteral("ID_CTE_VIAGEM_PEDIDO"), qint64(v_codigoPedidoViagemCTE)},
            {QStringLiteral("CHAVE_ACESSO"), textoOuNulo(campo("CHAVE_ACESSO").asString())},
            {QStringLiteral("ORIGEM"), QStringLiteral("A")}});
}

} // namespace cte
