// The service note's text and its queries. The tag queries give one row per group: every column but the last
// is a field line, NULL where the layout leaves it out; the last column is the row's key.
#include "edoc/kinds/nfse/nfse_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <QScopeGuard>
#include <memory>

namespace edoc {

namespace {

// The service items of the note summed up: PIS and COFINS as base times rate, the withheld federal taxes
// as the item's total times its rate, each in percent and rounded to cents.
const char16_t* const kItensSomados = uR"sql(
  LEFT JOIN (SELECT SEQUENCIAL_NOTA_SAIDA,
                    ROUND(SUM(COALESCE(BASE_PIS, 0) * COALESCE(ALIQUOTA_PIS, 0) / 100), 2) VALOR_PIS,
                    ROUND(SUM(COALESCE(BASE_COFINS, 0) * COALESCE(ALIQUOTA_COFINS, 0) / 100), 2) VALOR_COFINS,
                    ROUND(SUM(COALESCE(VALOR_TOTAL, 0) * COALESCE(CSLL, 0) / 100), 2) VALOR_CSLL,
                    ROUND(SUM(COALESCE(VALOR_TOTAL, 0) * COALESCE(IRRF, 0) / 100), 2) VALOR_IR,
                    ROUND(SUM(COALESCE(VALOR_TOTAL, 0) * COALESCE(INSS, 0) / 100), 2) VALOR_INSS,
                    SUM(QUANTIDADE) QUANTIDADE,
                    MAX(DESCRICAO) DESCRICAO,
                    MAX(VALOR_UNITARIO) VALOR_UNITARIO,
                    MAX(ALIQUOTA_ISSQN_NFE) ALIQUOTA_ISSQN_NFE,
                    MAX(CODIGO_NATUREZA_OPERACAO) CODIGO_NATUREZA_OPERACAO
               FROM TALMO_MAT.ITEM_NOTA_SERVICO
              GROUP BY SEQUENCIAL_NOTA_SAIDA) I ON I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
)sql";

// The note with its exit note, company, parameters, the IBGE code of the company's postal code and the
// recipient entity.
const char16_t* const kOrigem = uR"sql(
  FROM TALMO_NFE.NOTA_FISCAL N
  JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN TALMO_FIN.CEP C ON C.CEP = E.CEP
  LEFT JOIN TALMO_FIN.CIDADE CI ON CI.CODIGO = C.CODIGO_CIDADE
  LEFT JOIN TALMO_VEN.ENTIDADE D ON D.ID_ENTIDADE = N.ID_ENTIDADE_DEST
)sql";

// The standard layout's RPS group; no row for a company in Birigui.
const char16_t* const kTagsNFSe = uR"sql(
SELECT N.NUMERO_DOCUMENTO "NumeroRps",
       N.SERIE "SerieRps",
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') "DataEmissao",
       6 "TipoTributacao",
       CI.CODIGO_MUNICIPIO_IBGE "CodigoCidadePrestacao",
       N.NOME_DEST "RazaoSocialTomador",
       N.LOGRADOURO_DEST "EnderecoTomador",
       N.NUMERO_DEST "NumeroTomador",
       N.MUNICIPIO_DEST "DescricaoCidadeTomador",
       N.CODIGO_MUNICIPIO_DEST "CodigoCidadeTomador",
       N.UF_DEST "UfTomador",
       N.PAIS_DEST "PaisTomador",
       N.TELEFONE_DEST "TelefoneTomador",
       N.CEP_DEST "CepTomador",
       N.BAIRRO_DEST "BairroTomador",
       N.CNPJ_CPF_DEST "CpfCnpjTomador",
       N.INSCRICAO_ESTADUAL_DEST "InscricaoEstadualTomador",
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFE = 2 THEN '555555' ELSE E.INSCRICAO_MUNICIPAL END "InscricaoMunicipalPrestador",
       E.RAZAO_SOCIAL "razaoSocialPrestador",
       S.CODIGO_ATIVIDADE_SERVICO "CodigoTributacaoMunicipio",
       D.INSCRICAO_MUNICIPAL "InscricaoMunicipalTomador",
       I.VALOR_PIS "ValorPis",
       I.VALOR_COFINS "ValorCofins",
       I.VALOR_CSLL "ValorCsll",
       I.VALOR_IR "ValorIr",
       I.VALOR_INSS "ValorInss",
       I.QUANTIDADE "QuantidadeServicos",
       I.DESCRICAO "DiscriminacaoServico",
       I.VALOR_UNITARIO "ValorUnitarioServico",
       I.ALIQUOTA_ISSQN_NFE "AliquotaISS",
       2 "IssRetido",
       N.ID_NOTA_FISCAL "idIntegracao",
       TRIM(CAST(:dados_impressao AS VARCHAR) || '|Observacao=' || COALESCE(S.OBSERVACOES_CORPO, '')) "dadosimpressao",
       N.ID_NOTA_FISCAL
)sql";

// The Birigui layout's RPS group; no row for a company of another city.
const char16_t* const kTagsNFSeBirigui = uR"sql(
SELECT N.NUMERO_DOCUMENTO "Numerort",
       N.SERIE "codigoseriert",
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') "DataEmissaoRT",
       0 "NumeroNfd",
       N.SERIE "CodSerieDocumento",
       I.CODIGO_NATUREZA_OPERACAO "CodNaturezaOperacao",
       CI.CODIGO_MUNICIPIO_IBGE "CodigoCidade",
       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFE = 2 THEN '555555' ELSE E.INSCRICAO_MUNICIPAL END "InscricaoMunicipalEmissor",
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') "DataEmissao",
       N.NOME_DEST "RazaoTomador",
       N.NOME_DEST "NomeFantasiaTomador",
       N.LOGRADOURO_DEST "EnderecoTomador",
       N.NUMERO_DEST "NumeroEnderecoTomador",
       N.MUNICIPIO_DEST "CidadeTomador",
       N.UF_DEST "EstadoTomador",
       N.PAIS_DEST "PaisTomador",
       N.TELEFONE_DEST "FoneTomador",
       N.TELEFONE_DEST "FaxTomador",
       N.CEP_DEST "CepTomador",
       N.BAIRRO_DEST "BairroTomador",
       E.EMAIL_FINANCEIRO "EmailTomador",
       N.TIPO_DEST "tppessoa",
       N.CNPJ_CPF_DEST "CpfCnpjTomador",
       N.INSCRICAO_ESTADUAL_DEST "InscricaoEstadualTomador",
       D.INSCRICAO_MUNICIPAL "InscricaoMunicipalTomador",
       S.OBSERVACOES_CORPO "Observacao",
       CAST(NULL AS VARCHAR) "RazaoTransportadora",
       CAST(NULL AS VARCHAR) "CpfCnpjTransportadora",
       CAST(NULL AS VARCHAR) "EnderecoTransportadora",
       I.VALOR_PIS "Pis",
       I.VALOR_COFINS "Cofins",
       I.VALOR_CSLL "Csll",
       I.VALOR_IR "Irrf",
       I.VALOR_INSS "Inss",
       CAST(NULL AS VARCHAR) "DescDeducoesConstrucao",
       0 "TotalDeducoesConstrucao",
       'True' "TributadoNoMunicipio",
       NULLIF(CAST(:DADOS_IMPRESSAO AS VARCHAR), '') "DADOSIMPRESSAO",
       N.ID_NOTA_FISCAL "idIntegracao",
       N.ID_NOTA_FISCAL
)sql";

// One SERVICO group per service item; ImpostoRetido is the last column, never written.
const char16_t* const kItensNFSeBirigui = uR"sql(
SELECT I.QUANTIDADE "Quantidade",
       I.DESCRICAO "Descricao",
       S.CODIGO_ATIVIDADE_SERVICO "Codatividade",
       I.VALOR_UNITARIO "ValorUnitario",
       I.ALIQUOTA_ISSQN_NFE "Aliquota",
       'False' "ImpostoRetido"
  FROM TALMO_NFE.NOTA_FISCAL N
  JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN TALMO_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
 WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
 ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO
)sql";

// The receivable titles of the note's exit note.
const char16_t* const kFaturaNFSe = uR"sql(
SELECT T.VALOR,
       T.NUMERO_TITULO,
       T.DATA_VENCIMENTO,
       COUNT(*) OVER () CONT
  FROM TALMO_NFE.NOTA_FISCAL N
  JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
 WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO
)sql";

// The printing data of a note with titles: the greatest title number, their sum, the due date of a single
// title (else "Parcelado"), the total in words and the client's billing address.
const char16_t* const kDadosImpressaoNFSe = uR"sql(
SELECT 'NumeroFatura=' || MAX(T.NUMERO_TITULO)
       || '|ValorTotalLiquido=' || RTRIM(RTRIM(CAST(SUM(T.VALOR) AS VARCHAR), '0'), '.')
       || '|DataVencimentoFatura='
       || CASE WHEN COUNT(*) = 1 THEN TO_CHAR(MAX(T.DATA_VENCIMENTO), 'DD/MM/YYYY') ELSE 'Parcelado' END
       || '|PrestacaoServ=xxxxx'
       || '|ValorExtenso=' || TRIM(TALMO.EXTENSO(SUM(T.VALOR)))
       || '|EndCobranca=' || COALESCE(MAX(CL.ENDERECO_COBRANCA), MAX(CL.ENDERECO), '') DADOSIMPRESSAO
  FROM TALMO_NFE.NOTA_FISCAL N
  JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN TALMO_FIN.CLIENTE CL ON CL.ID_ENTIDADE = N.ID_ENTIDADE_DEST
 WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal
 GROUP BY N.ID_NOTA_FISCAL
)sql";

// Every query of the note goes through here: the SQL must contain :id_nota_fiscal, and the result
// comes back already open and owned by the caller. The second parameter is bound only when its
// name is given; with a null parametro, valor is ignored. A query that fails to open raises out of
// here, and the unique_ptr frees it.
std::unique_ptr<db::Query> abrir(const char* nome, const QStringList& sql, int id_nota,
                                 const char* parametro = nullptr, const QVariant& valor = {})
{
    auto q = std::make_unique<db::Query>(QLatin1String(nome));
    q->setSql(sql);
    q->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota);
    if (parametro)
        q->paramByName(QLatin1String(parametro)).setValue(valor);
    q->open();
    return q;
}

// Joins the pieces of an RPS query in the one order that parses: the select list, kOrigem with its
// FROM, then kItensSomados, whose join refers to the alias S that kOrigem introduces. The WHERE
// comes last, so neither constant may carry one of its own.
QStringList tags(const char16_t* select, bool birigui)
{
    QStringList sql = db::sqlLines(select);
    sql += db::sqlLines(kOrigem);
    sql += db::sqlLines(kItensSomados);
    // The city test repeats in SQL the trimming and upper-casing of layoutBirigui, but on the
    // note's own company instead of the window's city. When the two disagree the query gives no
    // row and the group gets no field lines. A NULL city meets neither condition, so it gives no
    // row in both layouts.
    sql << QStringLiteral(" WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal")
        << (birigui ? QStringLiteral("   AND UPPER(TRIM(E.CIDADE)) = 'BIRIGUI'")
                    : QStringLiteral("   AND UPPER(TRIM(E.CIDADE)) <> 'BIRIGUI'"));
    return sql;
}

// A number as the text writes it: its digits, a decimal point only when it has cents.
QString numeroTexto(const db::Field& f)
{
    QString t = f.asDecimal().toString();
    // Zeros are cut only behind a decimal point; without this test a whole "100" would shrink to
    // "1".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        // Once the zeros are gone a bare point may be left over: "1500.00" becomes "1500." and
        // then "1500", while "1234.50" stops at "1234.5" and keeps its point.
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

} // namespace

// The comparison ignores case and outer blanks, so " Birigui " matches. An empty city does not and
// takes the standard layout. A change to this rule has to be made in the WHERE of tags as well, or
// the chosen layout would find no row.
bool layoutBirigui(const QString& cidade) { return cidade.trimmed().toUpper() == QLatin1String("BIRIGUI"); }

void gerarImpressoraNFSe(TNFe& nfse, const QString& impressora)
{
    // Trimming serves the test alone; the name is written exactly as it came, outer blanks
    // included.
    if (!impressora.trimmed().isEmpty())
        nfse.NFe << QStringLiteral("IMPRESSORA=") + impressora;
}

void gerarEmailNFSe(TNFe& nfse)
{
    // Both address lists come from the lookup shared with the NFe builder, keyed by the note's id,
    // together with the number used in the subject.
    const EmailsNFe e = buscarEmailsNFe(nfse.id_nota);
    // The replacement works on copies, so the lists in e stay as they were read: "a,b" is written
    // as "a;b".
    const QString destinatarios = QString(e.destinatarios).replace(u',', u';');
    const QString transportadora = QString(e.transportadora).replace(u',', u';');
    const bool dest = !destinatarios.trimmed().isEmpty();
    const bool transp = !transportadora.trimmed().isEmpty();
    if (dest && transp) {
        nfse.NFe << QStringLiteral("EmailDestinatario=") + destinatarios << QStringLiteral("EmailCCo=") + transportadora;
    } else if (dest || transp) {
        // With one list only, whichever exists takes the recipient's line, so a note that has just
        // a carrier address is still mailed, to the carrier.
        nfse.NFe << QStringLiteral("EmailDestinatario=") + (dest ? destinatarios : transportadora);
    } else {
        // Leaving here keeps the subject and the text from being written without an address line
        // before them.
        return;
    }
    nfse.NFe << QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : ") + e.numero
             << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
}

// Builds the text in memory from start to end and stores it once, in the last step, so a query
// that raises on the way leaves nothing stored by this call. The layout follows contexto.cidade,
// and the order in which lines are appended is the order of the groups in the text.
void gerarNFSe(TNFe& nfse, const ContextoTX2NFSe& contexto)
{
    // Assigning a new list drops whatever an earlier build left in nfse.NFe, so building the same
    // note twice does not double its lines.
    nfse.NFe = QStringList{QStringLiteral("INCLUIRRPS")};
    const int id = nfse.id_nota;
    // The printing data is read first because both RPS queries take it as a parameter. Its GROUP
    // BY yields no row for a note without titles, which is why an empty result is a normal case
    // here and becomes a null value.
    auto dados = abrir("Q_DadosImpressaoNFSe", db::sqlLines(kDadosImpressaoNFSe), id);
    // The value is copied into a QVariant before the query closes, since the field belongs to the
    // open row.
    const QVariant dadosImpressao = dados->isEmpty() ? QVariant() : dados->fieldByName(QStringLiteral("DADOSIMPRESSAO")).value();
    dados->close();
    std::unique_ptr<db::Query> tagsNFSe;
    // The guard is declared after tagsNFSe and therefore runs before the pointer is destroyed. It
    // closes the standard query on a normal return and when something later raises; in the Birigui
    // branch the pointer stays null and there is nothing to close.
    const auto fechar = qScopeGuard([&] {
        if (tagsNFSe)
            tagsNFSe->close();
    });
    if (!layoutBirigui(contexto.cidade)) {
        // A note without titles passes one blank instead of NULL: in standard SQL a NULL operand
        // makes the whole concatenation NULL, and the note's remarks would be lost with it. The
        // TRIM in the select removes the blank again, leaving "|Observacao=" and the remarks.
        tagsNFSe = abrir("Q_TagsNFSe", tags(kTagsNFSe, false), id, "dados_impressao",
                         dadosImpressao.isNull() ? QVariant(QStringLiteral(" ")) : dadosImpressao);
        // No row means no field lines, yet the group is still opened and closed around the printer
        // and e-mail lines.
        if (!tagsNFSe->isEmpty())
            gerarLinhasTX2(nfse.NFe, *tagsNFSe);
        gerarImpressoraNFSe(nfse, contexto.impressora);
        gerarEmailNFSe(nfse);
        // In this layout the printer and e-mail lines belong to the RPS group, so they have to be
        // appended before it is closed.
        nfse.NFe << QStringLiteral("SALVARRPS");
    } else {
        auto birigui = abrir("Q_TagsNFSeBirigui", tags(kTagsNFSeBirigui, true), id, "DADOS_IMPRESSAO",
                             dadosImpressao.isNull() ? QVariant(QString()) : dadosImpressao);
        if (!birigui->isEmpty())
            gerarLinhasTX2(nfse.NFe, *birigui);
        birigui->close();
        // The printer line still goes inside the RPS group here, while invoices, services and
        // e-mail follow after SALVARRPS.
        gerarImpressoraNFSe(nfse, contexto.impressora);
        nfse.NFe << QStringLiteral("SALVARRPS");
        auto faturas = abrir("Q_FaturaNFSe", db::sqlLines(kFaturaNFSe), id);
        // CONT is a window count that repeats the total on each row, so the first row is enough to
        // decide. A single title writes no invoice group; its number and due date are already in
        // the printing data. With three titles, three groups follow in order of due date, then
        // title number.
        if (!faturas->isEmpty() && faturas->fieldByName(QStringLiteral("CONT")).asInteger() > 1) {
            for (faturas->first(); !faturas->eof(); faturas->next()) {
                nfse.NFe << QStringLiteral("INCLUIRFATURA")
                         << QStringLiteral("NumFatura=") + faturas->fieldByName(QStringLiteral("NUMERO_TITULO")).asString()
                         << QStringLiteral("VencimentoFatura=")
                                + faturas->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                         << QStringLiteral("ValorFatura=") + numeroTexto(faturas->fieldByName(QStringLiteral("VALOR")))
                         << QStringLiteral("SALVARFATURA");
            }
        }
        faturas->close();
        auto itens = abrir("Q_ItensNFSeBirigui", db::sqlLines(kItensNFSeBirigui), id);
        // Each item becomes a group of its own, in item sequence. gerarLinhasTX2 writes the
        // current row, so next() must come after the closing line; a note without items writes no
        // group.
        for (itens->first(); !itens->eof(); itens->next()) {
            nfse.NFe << QStringLiteral("INCLUIRSERVICO");
            gerarLinhasTX2(nfse.NFe, *itens);
            nfse.NFe << QStringLiteral("SALVARSERVICO");
        }
        itens->close();
        // The e-mail lines come last in this layout, outside any group, unlike the standard one.
        gerarEmailNFSe(nfse);
    }
    // Both layouts meet here, so the text is stored only when it is complete.
    gravarTX2NFe(nfse);
}

} // namespace edoc
