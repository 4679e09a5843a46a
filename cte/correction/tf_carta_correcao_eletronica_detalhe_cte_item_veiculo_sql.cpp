/*
 * Builds the SQL text for the vehicles, drivers, insurance, documents and cities of a CTe; nothing
 * is executed here. The searches return one string with quoted column headings, and those limited
 * to a CTe have its key already written in. The row statements return lists of lines whose named
 * parameters the caller has to bind. The two sides meet in the "Código" column: its value in a
 * search is what the matching row statement filters on, so the two have to change together.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_veiculo_sql.h"
#include "platform/db/sql_text.h"
#include "cte/lookups/cte_lookups.h"

namespace cte::cce_item_sql {

namespace {

// No newline follows the last line, so a piece appended to the result has to bring its own, as
// kTipos does.
QString texto(const QStringList& linhas) { return linhas.join(QLatin1Char('\n')); }

// The axle and body types' descriptions of a two-digit code.
constexpr char16_t kTipos[] = uR"sql(
       COALESCE((SELECT TR.DESCRICAO FROM TALMO_FIS.V_CTE_TIPO_RODADO TR
                  WHERE TR.CODIGO_TIPO = LPAD(CAST(%1 AS VARCHAR), 2, '0')), 'Não Aplicável') "Tipo Rodado",
       COALESCE((SELECT TC.DESCRICAO FROM TALMO_FIS.V_CTE_TIPO_CARROCERIA TC
                  WHERE TC.CODIGO_TIPO = LPAD(CAST(%2 AS VARCHAR), 2, '0')), 'Não Aplicável') "Tipo Carroceria")sql";

} // namespace

// The axle type comes from the CTe's own row but the body type from the equipment register. The
// left join keeps a vehicle without a register row, and its body type then reads 'Não Aplicável'.
QString pesquisaVeiculoAtual(qint64 idCte)
{
    // Each arg() works on its own literal only, because a member call binds tighter than +. That
    // keeps the %1 of kTipos, a column name, apart from the %1 of the WHERE clause, the CTe's key.
    // With TIPO_RODADO 1 the inner select looks for '01'.
    return texto(db::sqlLines(uR"sql(
SELECT DISTINCT CV.CODIGO_EQUIPAMENTO "Código",
       SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(CV.CODIGO_EQUIPAMENTO), 1, 30) "Descrição",
       E.NUMERO_PLACA "Placa",)sql"))
           + QString::fromUtf16(kTipos).arg(QStringLiteral("CV.TIPO_RODADO"), QStringLiteral("E.TIPO_CARROCERIA"))
           + QStringLiteral("\n  FROM TALMO_FIS.CTE_VEICULO CV\n"
                            "  LEFT JOIN TALMO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = CV.CODIGO_EQUIPAMENTO\n"
                            " WHERE CV.ID_CTE = %1")
                 .arg(idCte);
}

QString pesquisaMotoristaAtual(qint64 idCte)
{
    return QStringLiteral("SELECT M.CODIGO_MOTORISTA \"Código\", M.CPF \"CPF\", M.NOME \"Nome\"\n"
                          "  FROM TALMO_FIS.CTE_MOTORISTA M\n"
                          " WHERE M.ID_CTE = %1")
        .arg(idCte);
}

QString pesquisaNovoVeiculo()
{
    // DISTINCT folds the repeats the joins give when a vehicle has several parameter rows. Blocked
    // vehicles are listed too: only 'D' reads 'Desbloqueado', and a null falls to 'Bloqueado'.
    return texto(db::sqlLines(uR"sql(
SELECT DISTINCT E.CODIGO_EQUIPAMENTO "Código",
       SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) "Descrição",
       REPLACE(E.NUMERO_PLACA, '-', ' ') "Placa",)sql"))
           + QString::fromUtf16(kTipos).arg(QStringLiteral("E.TIPO_RODADO"), QStringLiteral("E.TIPO_CARROCERIA"))
           + QStringLiteral(
               ",\n       CASE WHEN E.SITUACAO_BLOQUEIO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END \"Situação\"\n"
               "  FROM TALMO_FRO.EQUIPAMENTO E\n"
               "  LEFT JOIN TALMO_VEN.PARAMETRO_EQUIPAMENTO PE ON PE.CODIGO_EQUIPAMENTO = E.CODIGO_EQUIPAMENTO\n"
               "  LEFT JOIN TALMO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = PE.CODIGO_MOTORISTA");
}

QString pesquisaNovoMotorista()
{
    // The subquery must yield a single function code: several would make the statement fail, and
    // none would leave the list empty. The inner join drops an employee without an entity row,
    // whom novoMotorista() would still return with a null CPF.
    return texto(db::sqlLines(uR"sql(
SELECT F.CODIGO_FUNCIONARIO "Código",
       E.CPF_CNPJ "CPF",
       F.NOME "Nome",
       CASE WHEN F.SITUACAO_BLOQUEIO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END "Situação"
  FROM TALMO_RH.FUNCIONARIO F
  JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
 WHERE F.CODIGO_FUNCAO = (SELECT C.CODIGO_FUNCAO_MOTORISTA FROM TALMO.CONFIG_TALMO C)
 ORDER BY F.CODIGO_FUNCIONARIO
        )sql"));
}

QString pesquisaSeguroAtual(qint64 idCte)
{
    // The rows of responsavel() fill the bracketed inner table, which turns code 3 into
    // 'Destinatário', for example. The left join keeps an insurance whose code is null or outside
    // 0 to 5, with no description.
    return texto(db::sqlLines(uR"sql(
SELECT S.ID_CTE_SEGURO "Código",
       R.DESCRICAO "Responsável",
       S.NOME_SEGURADORA "Seguradora",
       S.NUMERO_APOLICE "Apólice",
       S.VALOR_CARGA "Valor Carga"
  FROM TALMO_FIS.CTE_SEGURO S
  LEFT JOIN ()sql")) + texto(responsavel())
           + QStringLiteral(") R ON R.CODIGO = S.RESPONSAVEL_SEGURO\n WHERE S.ID_CTE = %1").arg(idCte);
}

// The access key decides the list: documents that have one appear with nfe set, the others without
// it, so each document of the CTe is in exactly one of the two.
QString pesquisaDocumentoAtual(qint64 idCte, bool nfe)
{
    // In the 44-digit access key of an NF-e the document number takes positions 26 to 34, hence
    // SUBSTR from 26 for 9. It stays text and keeps its zeros: number 1234 shows as '000001234'.
    if (nfe)
        return QStringLiteral("SELECT D.ID_CTE_DOCUMENTO \"Código\", D.NFE_CHAVE_ACESSO \"Chave Acesso\",\n"
                              "       SUBSTR(D.NFE_CHAVE_ACESSO, 26, 9) \"Número NFe\", D.NFE_PIN \"PIN\"\n"
                              "  FROM TALMO_FIS.CTE_DOCUMENTO D\n"
                              " WHERE D.ID_CTE = %1 AND D.NFE_CHAVE_ACESSO IS NOT NULL")
            .arg(idCte);
    return QStringLiteral("SELECT D.ID_CTE_DOCUMENTO \"Código\", D.SERIE \"Série\", D.NUMERO \"Número\",\n"
                          "       D.DATA_EMISSAO \"Data Emissão\", D.VALOR_ICMS \"Valor ICMS\",\n"
                          "       D.VALOR_ICMS_ST \"Valor ICMS ST\", D.VALOR_TOTAL \"Valor Nota\"\n"
                          "  FROM TALMO_FIS.CTE_DOCUMENTO D\n"
                          " WHERE D.ID_CTE = %1 AND D.NFE_CHAVE_ACESSO IS NULL")
        .arg(idCte);
}

QString pesquisaCidade()
{
    // "Código" is CODIGO, the value cidade() filters on, and not ID_CIDADE, a separate column that
    // cidade() returns.
    return QStringLiteral("SELECT C.CODIGO \"Código\", C.DESCRICAO \"Descrição\", C.UF \"UF\",\n"
                          "       C.CODIGO_MUNICIPIO_IBGE \"Código IBGE\"\n"
                          "  FROM TALMO_FIN.CIDADE C\n"
                          " ORDER BY C.DESCRICAO");
}

QString pesquisaSeguradora() { return lookups::insurer().searchSql; }

QString pesquisaNaturezaOperacao() { return lookups::cfop(false).searchSql; }

// A RENAVAM shorter than nine digits is padded; a longer one is kept whole.
QStringList veiculoAtual()
{
    // ROW_NUMBER runs before the outer filter, so SEQUENCIAL is the position among all vehicles of
    // the CTe: with row ids 10, 11 and 12, the vehicle of row 12 gets 3. Filtering inside would
    // start the count again at 1. CNPJ_CPF and the other third-party data are null unless the
    // ownership is 'T'. CNPJ_CPF is padded to 11 digits for type 'F' and 14 for 'J', a null type
    // counting as 'J'; another type gives a null length and so a null number.
    return db::sqlLines(uR"sql(
SELECT V.*
  FROM (SELECT CV.CODIGO_EQUIPAMENTO,
               E.NUMERO_PLACA,
               CV.UF UF_PLACA,
               CASE WHEN LENGTH(CV.RENAVAM) < 9 THEN LPAD(CV.RENAVAM, 9, '0') ELSE CV.RENAVAM END RENAVAM,
               COALESCE(CV.TARA_KG, 0) TARA_KG,
               COALESCE(CV.CAPACIDADE_KG, 0) CAPACIDADE_CARGA,
               COALESCE(CV.CAPACIDADE_M3, 0) CAPACIDADE_M3,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'P' THEN 'Próprio' ELSE 'Terceiro' END DESCRICAO_TIPO_PROPRIETARIO,
               COALESCE(LPAD(CAST(CV.TIPO_RODADO AS VARCHAR), 2, '0'), '00') TIPO_RODADO,
               COALESCE(LPAD(CAST(E.TIPO_CARROCERIA AS VARCHAR), 2, '0'), '00') TIPO_CARROCERIA,
               COALESCE(CV.TIPO_PROPRIETARIO, 'J') TIPO_PROPRIETARIO,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'T' THEN
                 LPAD(TALMO.SO_NUMERO(CV.CNPJ_CPF_PROPRIETARIO),
                      CASE COALESCE(CV.TIPO_PROPRIETARIO, 'J') WHEN 'F' THEN 11 WHEN 'J' THEN 14 END, '0')
               END CNPJ_CPF,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'T' THEN
                 CASE WHEN UPPER(CV.INSCRICAO_PROPRIETARIO) = 'ISENTO' THEN 'ISENTO'
                      ELSE TALMO.SO_NUMERO(CV.INSCRICAO_PROPRIETARIO) END
               END INSCRICAO_ESTADUAL,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'T' THEN LPAD(CV.RNTRC_PROPRIETARIO, 8, '0') END RNTRC,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'T' THEN CV.RAZAO_SOCIAL_PROPRIETARIO END DESCRICAO,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'T' THEN CV.UF_PROPRIETARIO END UF,
               CASE WHEN CV.TIPO_PROPRIEDADE_VEICULO = 'T' THEN 2 ELSE 1 END TIPO_PROPRIETARIO_VEICULO,
               ROW_NUMBER() OVER (ORDER BY CV.ID_CTE_VEICULO) SEQUENCIAL,
               CV.ID_CTE_VEICULO
          FROM TALMO_FIS.CTE_VEICULO CV
          LEFT JOIN TALMO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = CV.CODIGO_EQUIPAMENTO
         WHERE CV.ID_CTE = :ID_CTE) V
 WHERE V.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO
 ORDER BY V.SEQUENCIAL
        )sql");
}

// Gives the shared columns the same names as veiculoAtual(), read from the equipment and owner
// registers instead of the CTe, so a rename has to be made in both.
QStringList novoVeiculo()
{
    // RNTRC comes from the vehicle, not its owner, and is padded to 8 digits, 1234567 becoming
    // 01234567. 'ISENTO' is tested first so that the word is kept and not passed to SO_NUMERO.
    return db::sqlLines(uR"sql(
SELECT E.CODIGO_EQUIPAMENTO,
       REPLACE(E.NUMERO_PLACA, '-', ' ') NUMERO_PLACA,
       E.UF_PLACA,
       CASE WHEN LENGTH(E.RENAVAM) < 9 THEN LPAD(E.RENAVAM, 9, '0') ELSE E.RENAVAM END RENAVAM,
       COALESCE(E.TARA_KG, 0) TARA_KG,
       COALESCE(E.CAPACIDADE_CARGA, 0) CAPACIDADE_CARGA,
       COALESCE(E.CAPACIDADE_M3, 0) CAPACIDADE_M3,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'P' THEN 'Próprio' ELSE 'Terceiro' END DESCRICAO_TIPO_PROPRIETARIO,
       COALESCE(LPAD(CAST(E.TIPO_RODADO AS VARCHAR), 2, '0'), '00') TIPO_RODADO,
       COALESCE(LPAD(CAST(E.TIPO_CARROCERIA AS VARCHAR), 2, '0'), '00') TIPO_CARROCERIA,
       COALESCE(P.TIPO_PROPRIETARIO, 'J') TIPO_PROPRIETARIO,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'T' THEN
         LPAD(TALMO.SO_NUMERO(P.CNPJ_CPF), CASE COALESCE(P.TIPO_PROPRIETARIO, 'J') WHEN 'F' THEN 11 WHEN 'J' THEN 14 END, '0')
       END CNPJ_CPF,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'T' THEN
         CASE WHEN UPPER(P.INSCRICAO_ESTADUAL) = 'ISENTO' THEN 'ISENTO' ELSE TALMO.SO_NUMERO(P.INSCRICAO_ESTADUAL) END
       END INSCRICAO_ESTADUAL,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'T' THEN LPAD(E.RNTRC, 8, '0') END RNTRC,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'T' THEN P.DESCRICAO END DESCRICAO,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'T' THEN P.UF END UF,
       CASE WHEN E.CONDICAO_EQUIPAMENTO = 'T' THEN 2 ELSE 1 END TIPO_PROPRIETARIO_VEICULO,
       SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO_EQUIPAMENTO,
       E.SITUACAO_BLOQUEIO
  FROM TALMO_FRO.EQUIPAMENTO E
  LEFT JOIN TALMO_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO
 WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO
        )sql");
}

QStringList motoristaAtual()
{
    // Numbered before the filter, as in veiculoAtual(); a driver entered twice on the CTe gives
    // two rows, the lower ID_CTE_MOTORISTA first.
    return db::sqlLines(uR"sql(
SELECT M.*
  FROM (SELECT CM.ID_CTE_MOTORISTA, CM.CODIGO_MOTORISTA, CM.CPF, CM.NOME,
               ROW_NUMBER() OVER (ORDER BY CM.ID_CTE_MOTORISTA) SEQUENCIAL
          FROM TALMO_FIS.CTE_MOTORISTA CM
         WHERE CM.ID_CTE = :ID_CTE) M
 WHERE M.CODIGO_MOTORISTA = :CODIGO_MOTORISTA
 ORDER BY M.SEQUENCIAL
        )sql");
}

QStringList novoMotorista()
{
    return db::sqlLines(uR"sql(
SELECT F.CODIGO_FUNCIONARIO, E.CPF_CNPJ, F.NOME, F.SITUACAO_BLOQUEIO
  FROM TALMO_RH.FUNCIONARIO F
  LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
 WHERE F.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO
        )sql");
}

QStringList validaMotorista()
{
    // TRUNC drops the time of issue, so a date that ends on the day of issue still counts: day 10
    // at 00:00 against an issue on day 10 at 15:30 gives 1. A null end date gives 0. The cross
    // join is narrowed by both keys, and no row comes back if either is not found.
    return db::sqlLines(uR"sql(
SELECT CASE WHEN F.DATA_VALIDADE_CNH >= TRUNC(C.DATA_EMISSAO) THEN 1 ELSE 0 END DATA_CHN_VALIDA,
       CASE WHEN F.DATA_VIGENCIA_SEGURO >= TRUNC(C.DATA_EMISSAO) THEN 1 ELSE 0 END DATA_SEGURO_VALIDA,
       F.DATA_VIGENCIA_SEGURO,
       F.ID_SEGURADORA,
       F.CODIGO_SEGURO,
       F.SITUACAO_BLOQUEIO,
       S.NOME NOME_SEGURADORA,
       C.DATA_EMISSAO
  FROM TALMO_RH.FUNCIONARIO F
  LEFT JOIN TALMO_FIS.SEGURADORA S ON S.ID_SEGURADORA = F.ID_SEGURADORA
  CROSS JOIN TALMO_FIS.CTE C
 WHERE F.CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO
   AND C.ID_CTE = :ID_CTE
        )sql");
}

QStringList seguroAtual()
{
    return db::sqlLines(uR"sql(
SELECT S.*
  FROM (SELECT CS.ID_CTE_SEGURO, CS.RESPONSAVEL_SEGURO, CS.NOME_SEGURADORA, CS.ID_SEGURADORA, CS.NUMERO_APOLICE,
               R.DESCRICAO DESCRICAO_RESPONSAVEL, CS.VALOR_CARGA, CS.NUMERO_AVERBACAO,
               ROW_NUMBER() OVER (ORDER BY CS.ID_CTE_SEGURO) SEQUENCIA
          FROM TALMO_FIS.CTE_SEGURO CS
          LEFT JOIN ()sql")
           + responsavel()
           + db::sqlLines(uR"sql(
               ) R ON R.CODIGO = CS.RESPONSAVEL_SEGURO
         WHERE CS.ID_CTE = :ID_CTE) S
 WHERE S.ID_CTE_SEGURO = :ID_CTE_SEGURO
        )sql");
}

QStringList documentoAtual()
{
    // SEQUENCIA counts documents with and without an access key together, so it can differ from
    // the place in either list of pesquisaDocumentoAtual(). NUMERO_NFE is null without a key.
    return db::sqlLines(uR"sql(
SELECT D.*
  FROM (SELECT CD.ID_CTE_DOCUMENTO, CD.SERIE, CD.NUMERO, CD.DATA_EMISSAO, CD.BASE_CALCULO_ICMS, CD.VALOR_ICMS,
               CD.BASE_CALCULO_ICMS_ST, CD.VALOR_ICMS_ST, CD.VALOR_TOTAL_PRODUTOS, CD.VALOR_TOTAL,
               CD.NFE_CHAVE_ACESSO, CD.NFE_PIN, CD.CODIGO_NATUREZA_OPERACAO, CD.CNPJ, CD.INSCRICAO_ESTADUAL,
               SUBSTR(CD.NFE_CHAVE_ACESSO, 26, 9) NUMERO_NFE,
               N.NOME DESCRICAO_CFOP,
               ROW_NUMBER() OVER (ORDER BY CD.ID_CTE_DOCUMENTO) SEQUENCIA
          FROM TALMO_FIS.CTE_DOCUMENTO CD
          LEFT JOIN TALMO_MAT.NATUREZA_OPERACAO N ON N.CODIGO_NATUREZA_OPERACAO = CD.CODIGO_NATUREZA_OPERACAO
         WHERE CD.ID_CTE = :ID_CTE) D
 WHERE D.ID_CTE_DOCUMENTO = :ID_CTE_DOCUMENTO
        )sql");
}

QStringList cidade()
{
    return db::sqlLines(uR"sql(
SELECT C.DESCRICAO, C.UF, C.CODIGO_MUNICIPIO_IBGE, C.ID_CIDADE
  FROM TALMO_FIN.CIDADE C
 WHERE C.CODIGO = :CODIGO
        )sql");
}

QStringList responsavel()
{
    // The first SELECT names the columns of the whole union; both insurance statements join on its
    // CODIGO and read its DESCRICAO.
    return db::sqlLines(uR"sql(
SELECT 0 CODIGO, 'Remetente' DESCRICAO UNION ALL
SELECT 1, 'Expedidor' UNION ALL
SELECT 2, 'Recebedor' UNION ALL
SELECT 3, 'Destinatário' UNION ALL
SELECT 4, 'Emitente do CT-e' UNION ALL
SELECT 5, 'Tomador de Serviço'
 ORDER BY 1
        )sql");
}

QStringList quantidadeVeiculos()
{
    // COUNT without GROUP BY gives one row even for a CTe with no vehicles, with QUANTIDADE 0.
    return db::sqlLines(uR"sql(
SELECT COUNT(*) QUANTIDADE FROM TALMO_FIS.CTE_VEICULO CV WHERE CV.ID_CTE = :ID_CTE
        )sql");
}

} // namespace cte::cce_item_sql
