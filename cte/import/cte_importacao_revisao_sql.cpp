/*
 * Builds the SQL text for reviewing one staged CTe; nothing here runs a statement. The main query
 * is put together from small helpers that return pieces of a select list, while the others are
 * mostly fixed texts. Its inner select X joins the staged row to the registers and names the
 * formatted columns, and its outer select picks the service taker's values out of X by role, so an
 * alias changed inside must be changed in the outer lists too. The two searches with a `porCodigo`
 * flag end in an open WHERE that takes one more condition.
 */
#include "cte/import/cte_importacao_revisao_sql.h"
#include "platform/db/sql_text.h"

namespace cte::revisao_sql {

namespace {

// The register's values of a party, read through its entity key: the columns of `prefixo` from the
// entity `a` (its formatted document in `documento`, its UF in `uf`).
QString colunasCadastro(const QString& a, const QString& prefixo, const QString& documento, const QString& uf)
{
    // All four texts go in with one arg call, so %4 may stand before %3. For TOMA the last two
    // give the aliases TOMA_CNPJ and TOMA_TOM_UF. The piece ends in a comma, so another column
    // must follow it. A party without a register entry has a null TIPO_PESSOA and takes the CNPJ
    // branch.
    return QStringLiteral(
               "       %1.ID_ENTIDADE %2_ID, %1.NOME %2_RAZAO_SOCIAL, %1.FANTASIA %2_FANTASIA, %1.CEP %2_CEP,\n"
               "       %1.ENDERECO %2_ENDERECO, %1.NUMERO %2_NUMERO, %1.BAIRRO %2_BAIRRO, %1.CIDADE %2_CIDADE,\n"
               "       %1.UF %4,\n"
               "       SUBSTR(TRIM(CASE WHEN %1.TIPO_PESSOA = 'F' THEN TALMO.FORMATA_CPF(%1.CPF_CNPJ)\n"
               "                        ELSE TALMO.FORMATA_CNPJ(%1.CPF_CNPJ) END), 1, 30) %3,\n"
               "       SUBSTR(TALMO.FORMATA_RG_INSCRICAO(%1.RG_INSCRICAO, %1.TIPO_PESSOA, %1.UF), 1, 30)"
               " %2_INSCRICAO_ESTADUAL,\n")
        .arg(a, prefixo, documento, uf);
}

// A party's CPF or CNPJ as the XML gave it, formatted.
QString documentoDaParte(const QString& parte)
{
    // The CPF wins when it is filled; otherwise the CNPJ is used, even when that is null. For
    // REMETENTE the alias is REMETENTE_CPF_CNPJ, the name that porParte("CPF_CNPJ") gives to the
    // outer select.
    return QStringLiteral("       SUBSTR(TRIM(CASE WHEN CTE.%1_CPF IS NOT NULL THEN TALMO.FORMATA_CPF(CTE.%1_CPF)\n"
                          "                        ELSE TALMO.FORMATA_CNPJ(CTE.%1_CNPJ) END), 1, 30) %1_CPF_CNPJ,\n")
        .arg(parte);
}

// A party's state registration as the XML gave it, formatted when the party has a CNPJ.
QString inscricaoDaParte(const QString& parte, const QString& coluna, const QString& nome)
{
    // Without a CNPJ the text is passed on as it came, only cut to 30 characters. Source column
    // and alias are separate arguments because they follow no single pattern:
    // DESTINATARIO_INSCRI_ESTADUAL becomes DEST_INSCRI_ESTADUAL_FORMAT, but
    // REMETENTE_INSCRICAO_ESTADUAL becomes REMETENTE_INSCRICAO_ESTADUAL_F.
    return QStringLiteral("       SUBSTR(CASE WHEN CTE.%1_CNPJ IS NULL THEN CTE.%2\n"
                          "                   ELSE TALMO.FORMATA_RG_INSCRICAO(CTE.%2, 'J', CTE.%1_UF) END, 1, 30) %3,\n")
        .arg(parte, coluna, nome);
}

// The service taker's column by its role (0 remitter, 1 dispatcher, 2 receiver, 3 recipient, 4 the row's
// own taker); an empty column name gives null for that role.
QString doTomador(const QString& nome, const QStringList& colunas, bool ultima = false)
{
    // The position in the list is the role code. For {"REMETENTE_UF", ""} the result is CASE
    // X.TOMADOR_PAPEL WHEN 0 THEN X.REMETENTE_UF WHEN 1 THEN NULL END. There is no ELSE, so a null
    // role or one beyond the list gives null. An empty list would leave a CASE without WHEN, which
    // is not valid SQL.
    QString s = QStringLiteral("       CASE X.TOMADOR_PAPEL");
    for (int papel = 0; papel < colunas.size(); ++papel)
        s += QStringLiteral(" WHEN %1 THEN %2").arg(papel).arg(colunas[papel].isEmpty() ? QStringLiteral("NULL")
                                                                                         : QStringLiteral("X.") + colunas[papel]);
    s += QStringLiteral(" END ") + nome + (ultima ? QStringLiteral("\n") : QStringLiteral(",\n"));
    return s;
}

// The parties stand in role order, so porParte("UF") starts with REMETENTE_UF at 0 and ends with
// TOMADOR_UF at 4. Moving a name here would give the taker another party's data without any SQL
// error.
QStringList porParte(const char* coluna)
{
    QStringList c;
    for (const char* parte : {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"})
        c << QLatin1String(parte) + QLatin1Char('_') + QLatin1String(coluna);
    return c;
}

} // namespace

// Two levels are needed because a select list cannot use an alias defined in the same list: X
// first names columns such as REMETENTE_CPF_CNPJ, then the outer CASE columns choose among them.
QStringList principal()
{
    QString s = QStringLiteral(
        "SELECT X.*,\n");
    s += doTomador(QStringLiteral("ID_ENTIDADETOMA"), porParte("ID_ENTIDADE"));
    s += doTomador(QStringLiteral("TOMADORRAZAOSOCIAL"), porParte("RAZAO_SOCIAL"));
    // Only the remitter and the row's own taker have a trade name here; roles 1 to 3 give null.
    s += doTomador(QStringLiteral("TOMADORNOMEFANTASIA"),
                   {QStringLiteral("REMETENTE_NOME_FANTASIA"), {}, {}, {}, QStringLiteral("TOMADOR_NOME_FANTASIA")});
    s += doTomador(QStringLiteral("TOMADORCPFCNPJ"), porParte("CPF_CNPJ"));
    s += doTomador(QStringLiteral("TOMADORINSCRICAOESTADUAL"),
                   {QStringLiteral("REMETENTE_INSCRICAO_ESTADUAL_F"), QStringLiteral("EXPEDIDOR_INSCRICAO_ESTADUAL_F"),
                    QStringLiteral("RECEBEDOR_INSCRICAO_ESTADUAL_F"), QStringLiteral("DEST_INSCRI_ESTADUAL_FORMAT"),
                    QStringLiteral("TOMAD_INSCRICAO_ESTADUAL_F")});
    s += doTomador(QStringLiteral("TOMADORCEP"), porParte("CEP"));
    // Written out because the column is called LOGRADOURO for some parties and ENDERECO for
    // others.
    s += doTomador(QStringLiteral("TOMADORLOGRADOURO"),
                   {QStringLiteral("REMETENTE_LOGRADOURO"), QStringLiteral("EXPEDIDOR_ENDERECO"),
                    QStringLiteral("RECEBEDOR_ENDERECO"), QStringLiteral("DESTINATARIO_LOGRADOURO"),
                    QStringLiteral("TOMADOR_LOGRADOURO")});
    s += doTomador(QStringLiteral("TOMADORNUMERO"), porParte("NUMERO"));
    s += doTomador(QStringLiteral("TOMADORBAIRRO"), porParte("BAIRRO"));
    s += doTomador(QStringLiteral("TOMADORCIDADE"), porParte("CIDADE"));
    s += doTomador(QStringLiteral("TOMADORUF"), porParte("UF"));
    s += doTomador(QStringLiteral("TOMADORPAIS"), porParte("PAIS"), true);
    // CTE.* brings the three city ids a second time, without the NVL. X.* may carry a repeated
    // name, but naming X.ID_CIDADE_LOCAL_EMISSAO alone in the outer select would be ambiguous.
    s += QStringLiteral(
        "  FROM (SELECT NVL(CTE.ID_CIDADE_LOCAL_EMISSAO, 0) ID_CIDADE_LOCAL_EMISSAO,\n"
        "               NVL(CTE.ID_CIDADE_INICIO_PRESTACAO, 0) ID_CIDADE_INICIO_PRESTACAO,\n"
        "               NVL(CTE.ID_CIDADE_FIM_PRESTACAO, 0) ID_CIDADE_FIM_PRESTACAO,\n"
        "               CTE.*,\n"
        "       '(' || EMP.CODIGO_EMPRESA || ') ' || EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
        "       SUBSTR(PKG_CTE.DESCRICAO_FORMA_EMISSAO(CTE.FORMA_EMISSAO), 1, 30) FORMA_EMISSAO_DESC,\n"
        "       CLE.DESCRICAO CIDADE_LOCAL_EMISSAO_DESC, CLE.UF CIDADE_LOCAL_EMISSAO_UF,\n"
        "       CIP.DESCRICAO CIDADE_INICIO_PRESTACAO_DESC, CIP.UF CIDADE_INICIO_PRESTACAO_UF,\n"
        "       CFP.DESCRICAO CIDADE_FINAL_PRESTACAO_DESC, CFP.UF CIDADE_FINAL_PRESTACAO_UF,\n"
        "       CAT.DESCRICAO DESC_CATEGORIA_CTE,\n"
        "       ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA,\n"
        "       SPC.DESCRICAO DESCSITUACAOPISCOFINS,\n"
        "       NAT.NOME NOME_CFOP,\n");
    // The register's aliases start with short names (EMIT, REM, DEST) and so stay apart from the
    // XML's own columns in CTE.*, such as REMETENTE_UF.
    s += colunasCadastro(QStringLiteral("EMIT"), QStringLiteral("EMIT"), QStringLiteral("EMIT_CNPJ"),
                         QStringLiteral("EMIT_UF"));
    s += QStringLiteral("       PEMIT.DESCRICAO EMIT_PAIS,\n");
    s += colunasCadastro(QStringLiteral("REM"), QStringLiteral("REM"), QStringLiteral("REM_CNPJ"),
                         QStringLiteral("REM_UF"));
    s += colunasCadastro(QStringLiteral("DEST"), QStringLiteral("DEST"), QStringLiteral("DEST_CPF_CNPJ"),
                         QStringLiteral("DEST_UF"));
    s += colunasCadastro(QStringLiteral("EXPED"), QStringLiteral("EXPED"), QStringLiteral("EXPED_CNPJ"),
                         QStringLiteral("EXPED_UF"));
    s += colunasCadastro(QStringLiteral("RECEB"), QStringLiteral("RECEB"), QStringLiteral("RECEB_CNPJ"),
                         QStringLiteral("RECEB_UF"));
    s += colunasCadastro(QStringLiteral("TOMA"), QStringLiteral("TOMA"), QStringLiteral("TOMA_CNPJ"),
                         QStringLiteral("TOMA_TOM_UF"));
    for (const char* parte : {"REMETENTE", "DESTINATARIO", "EXPEDIDOR", "RECEBEDOR", "TOMADOR"})
        s += documentoDaParte(QLatin1String(parte));
    s += QStringLiteral("       SUBSTR(TRIM(TALMO.FORMATA_CNPJ(CTE.EMITENTE_CNPJ)), 1, 30) EMITENTE_CNPJ_F,\n");
    s += inscricaoDaParte(QStringLiteral("EMITENTE"), QStringLiteral("EMITENTE_INSCRICAO_ESTADUAL"),
                          QStringLiteral("EMITENTE_INSCRICAO_ESTADUAL_F"));
    s += inscricaoDaParte(QStringLiteral("REMETENTE"), QStringLiteral("REMETENTE_INSCRICAO_ESTADUAL"),
                          QStringLiteral("REMETENTE_INSCRICAO_ESTADUAL_F"));
    s += inscricaoDaParte(QStringLiteral("DESTINATARIO"), QStringLiteral("DESTINATARIO_INSCRI_ESTADUAL"),
                          QStringLiteral("DEST_INSCRI_ESTADUAL_FORMAT"));
    s += inscricaoDaParte(QStringLiteral("EXPEDIDOR"), QStringLiteral("EXPEDIDOR_INSCRICAO_ESTADUAL"),
                          QStringLiteral("EXPEDIDOR_INSCRICAO_ESTADUAL_F"));
    s += inscricaoDaParte(QStringLiteral("RECEBEDOR"), QStringLiteral("RECEBEDOR_INSCRICAO_ESTADUAL"),
                          QStringLiteral("RECEBEDOR_INSCRICAO_ESTADUAL_F"));
    s += inscricaoDaParte(QStringLiteral("TOMADOR"), QStringLiteral("TOMADOR_INSCRICAO_ESTADUAL"),
                          QStringLiteral("TOMAD_INSCRICAO_ESTADUAL_F"));
    // EMPRESA is the one inner join: a staged row whose company is not registered returns nothing,
    // while another missing reference only leaves its columns null. QUANTIDADE is null, not 0,
    // when the row has no cargo. The remitter's document model is padded before the lookup, so 1
    // finds '01'; a code outside the list finds no model.
    s += QStringLiteral(
        "       SUBSTR(TALMO.FORMATA_CNPJ(CTE.RETIRADA_CNPJ), 1, 30) RETIRADA_CNPJ_F,\n"
        "       SUBSTR(TALMO.FORMATA_CNPJ(CTE.MRODO_CPF), 1, 30) MRODO_CPF_F,\n"
        "       SUBSTR(TALMO.FORMATA_CNPJ(CTE.CTESUB_CNPJ), 1, 30) CTESUB_CNPJ_F,\n"
        "       MD.CODIGO || ' - ' || MD.DESCRICAO DESC_MODELO_DOCUMENTO,\n"
        "       (SELECT SUM(CC.QUANTIDADE) FROM TALMO_FIS.TEMP_CTE_CARGA CC\n"
        "         WHERE CC.ID_TEMP_CTE = CTE.ID_TEMP_CTE) QUANTIDADE\n"
        "  FROM TALMO_FIS.TEMP_CTE CTE\n"
        "  JOIN TALMO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = CTE.CODIGO_EMPRESA\n"
        "  LEFT JOIN TALMO_FIN.CIDADE CLE ON CLE.ID_CIDADE = CTE.ID_CIDADE_LOCAL_EMISSAO\n"
        "  LEFT JOIN TALMO_FIN.CIDADE CIP ON CIP.ID_CIDADE = CTE.ID_CIDADE_INICIO_PRESTACAO\n"
        "  LEFT JOIN TALMO_FIN.CIDADE CFP ON CFP.ID_CIDADE = CTE.ID_CIDADE_FIM_PRESTACAO\n"
        "  LEFT JOIN TALMO_FIS.CATEGORIA_CTE CAT ON CAT.ID_CATEGORIA_CTE = CTE.ID_CATEGORIA_CTE\n"
        "  LEFT JOIN TALMO_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = CTE.ICMS_CST\n"
        "  LEFT JOIN TALMO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPC\n"
        "         ON SPC.CODIGO_SITUACAO_PIS_COFINS = CTE.SITUACAO_TRIBUTARIA_PIS_COFINS\n"
        "  LEFT JOIN TALMO_MAT.NATUREZA_OPERACAO NAT ON NAT.CODIGO_NATUREZA_OPERACAO = CTE.CFOP\n"
        "  LEFT JOIN TALMO_VEN.ENTIDADE EMIT ON EMIT.ID_ENTIDADE = CTE.EMITENTE_ID_ENTIDADE\n"
        "  LEFT JOIN TALMO_FIS.PAIS PEMIT ON PEMIT.ID_PAIS = EMIT.ID_PAIS\n"
        "  LEFT JOIN TALMO_VEN.ENTIDADE REM ON REM.ID_ENTIDADE = CTE.REMETENTE_ID_ENTIDADE\n"
        "  LEFT JOIN TALMO_VEN.ENTIDADE DEST ON DEST.ID_ENTIDADE = CTE.DESTINATARIO_ID_ENTIDADE\n"
        "  LEFT JOIN TALMO_VEN.ENTIDADE EXPED ON EXPED.ID_ENTIDADE = CTE.EXPEDIDOR_ID_ENTIDADE\n"
        "  LEFT JOIN TALMO_VEN.ENTIDADE RECEB ON RECEB.ID_ENTIDADE = CTE.RECEBEDOR_ID_ENTIDADE\n"
        "  LEFT JOIN TALMO_VEN.ENTIDADE TOMA ON TOMA.ID_ENTIDADE = CTE.TOMADOR_ID_ENTIDADE\n"
        "  LEFT JOIN TALMO_FIS.MODELO_DOCUMENTO_EFD MD\n"
        "         ON MD.CODIGO = LPAD(CTE.REMETENTE_MODELO_DOCUMENTO::varchar, 2, '0')\n"
        "        AND MD.CODIGO IN ('99', '55', '10', '04', '01', '00')\n"
        " WHERE CTE.ID_TEMP_CTE = :ID_TEMP_CTE) X\n"
        " ORDER BY X.ID_TEMP_CTE DESC");
    return db::sqlLines(s);
}

QStringList atualizaPrincipal()
{
    // Each parameter bears its column's name; the OLD_ prefix marks the key. The columns are set
    // without condition, so a parameter left null clears what was stored. If the staged row is
    // gone, no row changes and SQL reports no error.
    return db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.TEMP_CTE
           SET ID_CATEGORIA_CTE = :ID_CATEGORIA_CTE,
               ID_CTE_VIAGEM_PEDIDO = :ID_CTE_VIAGEM_PEDIDO,
               ID_CTE_PEDIDO = :ID_CTE_PEDIDO,
               ID_CTE_VIAGEM = :ID_CTE_VIAGEM,
               CFOP = :CFOP,
               ICMS_CST = :ICMS_CST,
               ICMS_BASE_CALCULO = :ICMS_BASE_CALCULO,
               ICMS_ALIQUOTA = :ICMS_ALIQUOTA,
               ICMS_ALIQUOTA_REDUCAO = :ICMS_ALIQUOTA_REDUCAO,
               SITUACAO_TRIBUTARIA_PIS_COFINS = :SITUACAO_TRIBUTARIA_PIS_COFINS,
               BASE_CALCULO_PIS = :BASE_CALCULO_PIS,
               ALIQUOTA_PIS = :ALIQUOTA_PIS,
               VALOR_PIS = :VALOR_PIS,
               ALIQUOTA_COFINS = :ALIQUOTA_COFINS,
               VALOR_COFINS = :VALOR_COFINS,
               FORMA_PAGAMENTO = :FORMA_PAGAMENTO,
               DATA_SAIDA = :DATA_SAIDA,
               OBSERVACOES_GERAIS = :OBSERVACOES_GERAIS,
               OBSERVACOES_FISCO = :OBSERVACOES_FISCO
         WHERE ID_TEMP_CTE = :OLD_ID_TEMP_CTE
        )sql");
}

QStringList formasPagamento()
{
    // The list is made by VALUES and reads no table, so a new payment form has to be added here.
    return db::sqlLines(uR"sql(
        SELECT CODIGO_PAGAMENTO, DESCRICAO_PAGAMENTO
          FROM (VALUES (0, 'Pago'), (1, 'A Pagar'), (2, 'Outros')) F (CODIGO_PAGAMENTO, DESCRICAO_PAGAMENTO)
         ORDER BY CODIGO_PAGAMENTO
        )sql");
}

QStringList cargas()
{
    // The parameter is called ID_CTE but is compared with ID_TEMP_CTE. The unit codes are text
    // with a leading zero, and one outside '00' to '05' keeps its row with a null name.
    return db::sqlLines(uR"sql(
        SELECT CC.*,
               CASE CC.CODIGO_UNIDADE_MEDIDA
                 WHEN '00' THEN 'M3' WHEN '01' THEN 'KG' WHEN '02' THEN 'TON'
                 WHEN '03' THEN 'UNIDADE' WHEN '04' THEN 'LITROS' WHEN '05' THEN 'MMBTU'
               END DESCRICAO_UNIDADE_MEDIDA
          FROM TALMO_FIS.TEMP_CTE_CARGA CC
         WHERE CC.ID_TEMP_CTE = :ID_CTE
         ORDER BY CC.ID_TEMP_CTE_CARGA
        )sql");
}

QStringList documentosNFe()
{
    // An access key has 2 digits of state, 4 of year and month, 14 of CNPJ, 2 of model and 3 of
    // series, 25 in all, so the 9 digits of the number start at position 26. They keep their
    // zeros: note 1234 reads 000001234.
    return db::sqlLines(uR"sql(
        SELECT D.*, SUBSTR(D.NFE_CHAVE_ACESSO, 26, 9) NUMERO_NOTA_NFE
          FROM TALMO_FIS.TEMP_CTE_DOCUMENTO D
         WHERE D.ID_TEMP_CTE = :ID_TEMP_CTE
           AND D.NFE_CHAVE_ACESSO IS NOT NULL
         ORDER BY D.ID_TEMP_CTE_DOCUMENTO
        )sql");
}

QStringList documentosNotaFiscal()
{
    // Takes the rows without an access key, the complement of documentosNFe. The left join keeps a
    // row whose operation code is not registered, with NOME_CFOP null.
    return db::sqlLines(uR"sql(
        SELECT D.*, NAT.NOME NOME_CFOP
          FROM TALMO_FIS.TEMP_CTE_DOCUMENTO D
          LEFT JOIN TALMO_MAT.NATUREZA_OPERACAO NAT ON NAT.CODIGO_NATUREZA_OPERACAO = D.CODIGO_NATUREZA_OPERACAO
         WHERE D.ID_TEMP_CTE = :ID_TEMP_CTE
           AND D.NFE_CHAVE_ACESSO IS NULL
         ORDER BY D.ID_TEMP_CTE_DOCUMENTO
        )sql");
}

QStringList documentosOutros()
{
    return db::sqlLines(uR"sql(
        SELECT D.*
          FROM TALMO_FIS.TEMP_CTE_DOCUMENTO D
         WHERE D.ID_TEMP_CTE = :ID_TEMP_CTE
           AND D.NFE_CHAVE_ACESSO IS NULL
         ORDER BY D.ID_TEMP_CTE_DOCUMENTO
        )sql");
}

QString pedidos(bool porCodigo)
{
    // The text stops inside the WHERE clause, with no ORDER BY, so that the condition below can be
    // appended. A null balance does not pass the > 0 test. The quoted aliases keep their case,
    // spaces and accents and must be read exactly as written.
    QString s = db::sqlText(uR"sql(
        SELECT CP.ID_CTE_PEDIDO "Pedido",
               CP.DATA_EMISSAO "Data Emissão",
               E.NOME "Emitente",
               PKG_CTE_PEDIDO.SALDO_PEDIDO_CTE(CP.ID_CTE_PEDIDO) "Saldo Pedido",
               CP.ID_CATEGORIA_CTE "Categoria"
          FROM TALMO_FIS.CTE_PEDIDO CP
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = CP.ID_REMETENTE
         WHERE CP.SITUACAO IN ('P', 'A')
           AND PKG_CTE_PEDIDO.SALDO_PEDIDO_CTE(CP.ID_CTE_PEDIDO) > 0
        )sql");
    // The parameter exists only in this form; without porCodigo there is no :PEDIDO to fill.
    if (porCodigo)
        s += QStringLiteral("\n           AND CP.ID_CTE_PEDIDO = :PEDIDO");
    return s;
}

QString viagens(bool porCodigo)
{
    QString s = db::sqlText(uR"sql(
        SELECT V.ID_CTE_VIAGEM "Código Viagem",
               V.ID_EMITENTE "Código Emitente",
               E.NOME "Emitente",
               V.DATA_EMISSAO "Data Emissão",
               V.DATA_SAIDA "Data Saída",
               V.DATA_ENTREGA "Data Entrega"
          FROM TALMO_FIS.CTE_VIAGEM V
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = V.ID_EMITENTE
         WHERE V.SITUACAO = 'P'
        )sql");
    if (porCodigo)
        s += QStringLiteral("\n           AND V.ID_CTE_VIAGEM = :VIAGEM");
    return s;
}

QStringList viagemDoPedido()
{
    // An order on several trips returns a row for each; an order on none returns no row.
    return db::sqlLines(uR"sql(
        SELECT VP.ID_CTE_VIAGEM, VP.ID_CTE_VIAGEM_PEDIDO
          FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
         WHERE VP.ID_CTE_PEDIDO = :ID_CTE_PEDIDO
         ORDER BY VP.ID_CTE_VIAGEM_PEDIDO
        )sql");
}

QString situacoesPisCofins()
{
    return db::sqlText(uR"sql(
        SELECT /*PRG# */ SPC.CODIGO_SITUACAO_PIS_COFINS "Situação Tributária",
               SPC.DESCRICAO "Descrição"
          FROM TALMO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPC
         WHERE SPC.OPERACAO = 'S'
        )sql");
}

QStringList valoresImpostos()
{
    // Reads the table itself, without joins: the row is found even when principal() drops it for
    // want of a registered company.
    return db::sqlLines(uR"sql(
        SELECT *
          FROM TALMO_FIS.TEMP_CTE
         WHERE ID_TEMP_CTE = :ID_TEMP_CTE
        )sql");
}

} // namespace cte::revisao_sql
