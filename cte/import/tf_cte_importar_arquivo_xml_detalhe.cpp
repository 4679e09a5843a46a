/*
 * Holds the review window's staging tables, the lookups that turn XML values into database ids,
 * and the writes that store the file's text. The lookups go through primeiroValor, and the numeric
 * ones return 0 when nothing matches, so callers must treat 0 as "not found". The importing window
 * sets the codes, text and key after FormCreate; the two Gravar methods depend on them. Both raise
 * a DatabaseError when their update finds no row, so a missing target does not pass as a
 * successful save. v_ProcessoFinalizado tells the importing window how the review ended.
 */
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "cte/import/cte_xml_checks.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace cte {

// The importing window sets this for the length of one import and clears it just before freeing
// the window.
TF_CteImportarArquivoXMLDetalhe* F_CteImportarArquivoXMLDetalhe = nullptr;

namespace {

// The first column of the first row of a statement with its parameters; null when there is none.
QVariant primeiroValor(QStringView sql, const QList<std::pair<QString, QVariant>>& parametros)
{
    // Values are bound as parameters, not spliced into the SQL, so quotes in an XML text cannot
    // change the statement. Names are given without the colon: "UF" fills :UF.
    db::Query q;
    q.setSql(db::sqlLines(sql));
    for (const auto& [nome, valor] : parametros)
        q.params().setValue(nome, valor);
    q.open();
    return q.isEmpty() ? QVariant() : q.fields().at(0)->value();
}

} // namespace

TF_CteImportarArquivoXMLDetalhe::TF_CteImportarArquivoXMLDetalhe(ui::Form* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_CteImportarArquivoXMLDetalhe"))
{
    setCaption(QStringLiteral("Importação de XML CTe 3.00"));
    resize(900, 640);

    RxM_InfoCarga = add(new db::MemTable(QStringLiteral("RxM_InfoCarga")));
    RxM_InfoCarga->addField(QStringLiteral("ID_ITEM"), db::FieldType::Integer);
    RxM_InfoCarga->addField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), db::FieldType::String, 2);
    RxM_InfoCarga->addField(QStringLiteral("QUANTIDADE"), db::FieldType::Numeric);
    RxM_InfoCarga->addField(QStringLiteral("TIPO_MEDIDA"), db::FieldType::String, 20);

    RxM_Documentos = add(new db::MemTable(QStringLiteral("RxM_Documentos")));
    RxM_Documentos->addField(QStringLiteral("ID_TEMP_CTE_DOCUMENTO"), db::FieldType::Integer);
    RxM_Documentos->addField(QStringLiteral("MODELO_DOCUMENTO"), db::FieldType::Integer);
    // Wide enough for the 44 digits of an access key.
    RxM_Documentos->addField(QStringLiteral("NFE_CHAVE_ACESSO"), db::FieldType::String, 44);
    RxM_Documentos->addField(QStringLiteral("NFE_PIN"), db::FieldType::String, 9);
    RxM_Documentos->addField(QStringLiteral("SERIE"), db::FieldType::String, 20);
    RxM_Documentos->addField(QStringLiteral("NUMERO"), db::FieldType::Numeric);
    RxM_Documentos->addField(QStringLiteral("DATA_EMISSAO"), db::FieldType::Date);
    RxM_Documentos->addField(QStringLiteral("DATA_PREVISAO_ENTREGA"), db::FieldType::Date);
    // These six amounts share one type, so a single loop adds them, in the order listed.
    for (const char* valor : {"BASE_CALCULO_ICMS", "VALOR_ICMS", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_TOTAL",
                              "VALOR_TOTAL_PRODUTOS"})
        RxM_Documentos->addField(QString::fromLatin1(valor), db::FieldType::Numeric);
    RxM_Documentos->addField(QStringLiteral("CODIGO_NATUREZA_OPERACAO"), db::FieldType::Integer);
    // The columns are all declared before createDataSet builds each table; a new one belongs above
    // this point.
    RxM_InfoCarga->createDataSet();
    RxM_Documentos->createDataSet();

    criaConsultas();
    criaInconsistencias();
    montaCabecalho();
    montaAbas();
}

TF_CteImportarArquivoXMLDetalhe::~TF_CteImportarArquivoXMLDetalhe() = default;

// Clears the codes and both completion flags but leaves v_importadoViagem and v_importadoPedido
// alone; the importing window assigns those two itself, along with the codes.
void TF_CteImportarArquivoXMLDetalhe::FormCreate()
{
    TF_Single_Form5::FormCreate();
    v_codigoViagemCTE = 0;
    v_codigoPedidoCTE = 0;
    v_codigoPedidoViagemCTE = 0;
    v_ImportacaoParcialFinalizada = false;
    v_ProcessoFinalizado = false;
}

// The flag is cleared before the base handles the exit, so the importing window reads "not
// finished" and stays open.
void TF_CteImportarArquivoXMLDetalhe::B_SairClick()
{
    v_ProcessoFinalizado = false;
    TF_Single_Form5::B_SairClick();
}

// Both sides pass through SO_NUMERO, so the stored and the given number are compared in the same
// form. When several entities share the number, the lowest ID_ENTIDADE wins, which keeps repeated
// imports on the same one.
double TF_CteImportarArquivoXMLDetalhe::BuscaEntidade(const QString& P_CNPJ_CPF)
{
    return primeiroValor(uR"sql(
        SELECT E.ID_ENTIDADE
          FROM TALMO_VEN.ENTIDADE  E
         WHERE TALMO.SO_NUMERO(E.CPF_CNPJ) = TALMO.SO_NUMERO(:CPF_CNPJ)
         ORDER BY E.ID_ENTIDADE
         LIMIT 1
        )sql",
                         {{QStringLiteral("CPF_CNPJ"), P_CNPJ_CPF}})
        .toDouble();
}

// The UF is compared exactly as given, with no change of case or trimming; an unknown one gives 0.
double TF_CteImportarArquivoXMLDetalhe::Busca_UF_IBGE(const QString& P_UF)
{
    return primeiroValor(uR"sql(
        SELECT E.CODIGO_ORGAO_SEFAZ UF_CODIGO_IBGE
          FROM TALMO_MAT.ESTADO E
         WHERE E.UF = :UF
        )sql",
                         {{QStringLiteral("UF"), P_UF}})
        .toDouble();
}

double TF_CteImportarArquivoXMLDetalhe::BuscaCidade(double P_MunicipioOrigem)
{
    // The code arrives as a double and is bound as an integer: 3550308.0 is looked up as 3550308,
    // and any fraction would be cut off. The lowest ID_CIDADE wins among duplicates.
    return primeiroValor(uR"sql(
        SELECT C.ID_CIDADE
          FROM TALMO_FIN.CIDADE C
         WHERE C.CODIGO_MUNICIPIO_IBGE = :CODIGO_MUNICIPIO_IBGE
         ORDER BY C.ID_CIDADE
         LIMIT 1
        )sql",
                         {{QStringLiteral("CODIGO_MUNICIPIO_IBGE"), qint64(P_MunicipioOrigem)}})
        .toDouble();
}

// P_TIPO 'C' returns the country's CODIGO_BACEN as text; any other value returns its description
// in upper case. The cast gives both branches of the CASE a text type. The inner join skips
// entities without a country, so the entity used can differ from BuscaEntidade's: if 10 has no
// country and 12 shares its number and has one, BuscaEntidade returns 10 but the country comes
// from 12.
QString TF_CteImportarArquivoXMLDetalhe::BuscaPaisEmitente(const QString& P_CNPJ_CPF, const QString& P_TIPO)
{
    const QVariant v = primeiroValor(uR"sql(
        SELECT CASE WHEN :TIPO = 'C' THEN P.CODIGO_BACEN::varchar ELSE UPPER(P.DESCRICAO) END PAIS
          FROM TALMO_FIS.PAIS P
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_PAIS = P.ID_PAIS
         WHERE TALMO.SO_NUMERO(E.CPF_CNPJ) = TALMO.SO_NUMERO(:CPF_CNPJ)
         ORDER BY E.ID_ENTIDADE
         LIMIT 1
        )sql",
                                     {{QStringLiteral("TIPO"), P_TIPO}, {QStringLiteral("CPF_CNPJ"), P_CNPJ_CPF}});
    // No matching entity, no country and a NULL column all end as an empty text.
    return v.isNull() ? QString() : v.toString();
}

// Paths are resolved from DocXMLCTe, which must already be bound to the cteProc element.
// "infProt/nProt" is read at "protCTe/infProt/nProt", and "infCte/ide/serie" at
// "CTe/infCte/ide/serie". An absent element and an empty one both give an empty text.
QString TF_CteImportarArquivoXMLDetalhe::texto(const QString& caminho) const
{
    // "infCte" stands for cteProc/CTe/infCte and "infProt" for cteProc/protCTe/infProt.
    if (caminho.startsWith(QLatin1String("infProt")))
        return textoEm(DocXMLCTe, QStringLiteral("protCTe/") + caminho);
    return textoEm(DocXMLCTe, QStringLiteral("CTe/") + caminho);
}

// Updates an existing row and does not insert one, so the CTe must already be saved under id_cte
// when this is called.
void TF_CteImportarArquivoXMLDetalhe::GravarXML(double id_cte)
{
    db::Query q(QStringLiteral("Q_GravaXML"));
    q.setSql(db::sqlLines(uR"sql(
        update talmo_fis.cte
           set arquivo_cte = :arquivo_xml
         where id_cte = :id_cte
        )sql"));
    q.paramByName(QStringLiteral("arquivo_xml")).setAsString(v_ArquivoXML);
    q.paramByName(QStringLiteral("id_cte")).setAsInteger(qint64(id_cte));
    q.execSql();
    // An UPDATE that matches nothing is no SQL error, so the row count is what reveals a missing
    // CTe.
    if (q.rowsAffected() != 1)
        throw db::DatabaseError(
            QStringLiteral("O XML importado não pôde ser gravado: o CTe %1 não existe").arg(qint64(id_cte)));
}

// Stores the text on the trip order's previous document instead of on a CTe row. The row is found
// by the order code and access key together, so both members must be set first.
void TF_CteImportarArquivoXMLDetalhe::GravarXMLEmissaoPropria()
{
    db::Query q(QStringLiteral("Q_GravaXMLDocumentoRef"));
    q.setSql(db::sqlLines(uR"sql(
        update talmo_fis.viagem_pedido_docanterior
           set arquivo_xml = :arquivo_xml
         where id_cte_viagem_pedido = :id_cte_viagem_pedido
           and chave_acesso = :chave_acesso
        )sql"));
    q.paramByName(QStringLiteral("arquivo_xml")).setAsString(v_ArquivoXML);
    q.paramByName(QStringLiteral("id_cte_viagem_pedido")).setAsInteger(qint64(v_codigoPedidoViagemCTE));
    q.paramByName(QStringLiteral("chave_acesso")).setAsString(v_ChaveAcesso);
    q.execSql();
    // Only zero rows is refused here: unlike GravarXML, several rows with the same order and key
    // are all given the text.
    if (q.rowsAffected() == 0)
        throw db::DatabaseError(
            QStringLiteral(
                "O XML importado não pôde ser gravado: o pedido da viagem %1 não tem o documento anterior %2")
                .arg(qint64(v_codigoPedidoViagemCTE))
                .arg(v_ChaveAcesso));
}

} // namespace cte
