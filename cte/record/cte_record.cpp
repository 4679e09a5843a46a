#include "cte/record/cte_record.h"
#include <QSet>

namespace cte {

namespace {

// Columns the list reads with null given a value of their own.
struct ColunaComPadrao {
    const char* coluna;
    const char* padrao;
};
const ColunaComPadrao kPadroesLista[] = {
    {"desativar_validacao_cnd_remet", "0"},
    {"desativar_validacao_cnd_dest", "0"},
    {"forma_calculo_difal", "'U'"},
};

const char* padraoLista(const QString& coluna)
{
    for (const auto& p : kPadroesLista)
        if (coluna == QLatin1String(p.coluna))
            return p.padrao;
    return nullptr;
}

// Columns never written by the register's statements.
const QSet<QString>& naoGravadas()
{
    static const QSet<QString> s{
        QStringLiteral("fechado"), QStringLiteral("especie"), QStringLiteral("data_criacao"),
        QStringLiteral("id_cte_viagem"), QStringLiteral("sequencial_nota_saida"),
        QStringLiteral("sequencial_nota_entrada"), QStringLiteral("numero_protocolo"),
        QStringLiteral("numero_protocolo_cancelamento"), QStringLiteral("data_autorizacao"),
        QStringLiteral("data_cancelamento"), QStringLiteral("usuario_cancelamento"),
        QStringLiteral("usuario_transmissao"), QStringLiteral("justificativa_cancelamento"),
        QStringLiteral("base_calculo_pis"), QStringLiteral("base_calculo_cofins"), QStringLiteral("valor_pis"),
        QStringLiteral("valor_cofins"), QStringLiteral("observacoes_gerais"), QStringLiteral("observacoes_fisco"),
    };
    return s;
}

// How a written column is bound: the nvl forms keep a null out of the two flag-like columns.
QString valorGravado(const QString& coluna)
{
    if (coluna == QLatin1String("forma_calculo_difal"))
        return QStringLiteral("nvl(CAST(:FORMA_CALCULO_DIFAL AS varchar),'U')");
    if (coluna == QLatin1String("icms_base_zero"))
        return QStringLiteral("nvl(CAST(:ICMS_BASE_ZERO AS numeric),0)");
    return QLatin1Char(':') + coluna.toUpper();
}

// One branch of the list: the stored columns, the looked-up ones and the branch's criteria.
QStringList ramoLista(const QStringList& criterios)
{
    QStringList sql;
    sql << QStringLiteral("SELECT 0 sel,");
    for (const QString& c : colunasCte()) {
        if (const char* padrao = padraoLista(c))
            sql << QStringLiteral("       NVL(c.%1, %2) %1,").arg(c, QLatin1String(padrao));
        else
            sql << QStringLiteral("       c.%1,").arg(c);
    }
    sql << QStringList{
        QStringLiteral("       TRIM(SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(c.situacao), 1, 100)) situacao_descricao,"),
        QStringLiteral("       emi.codigo_entidade emitente_codigo_entidade,"),
        QStringLiteral("       rem.codigo_entidade rem_codigo_entidade,"),
        QStringLiteral("       dest.codigo_entidade dest_codigo_entidade,"),
        QStringLiteral("       tom.codigo_entidade tomador_codigo_entidade,"),
        QStringLiteral("       rec.codigo_entidade recebedor_codigo_entidade,"),
        QStringLiteral("       exped.codigo_entidade expedidor_codigo_entidade,"),
        QStringLiteral("       rem.nome nome_remetente_ent,"),
        QStringLiteral("       dest.nome nome_destinatario_ent,"),
        QStringLiteral("       tom.nome nome_tomador_ent,"),
        QStringLiteral("       rec.nome nome_recebedor_ent,"),
        QStringLiteral("       exped.nome nome_expedidor_ent,"),
        QStringLiteral("       cle.codigo cidade_local_emissao_codigo,"),
        QStringLiteral("       cle.uf cidade_local_emissao_uf,"),
        QStringLiteral("       cle.descricao cidade_local_emissao_desc,"),
        QStringLiteral("       cip.codigo cidade_inicio_prestacao_codigo,"),
        QStringLiteral("       cip.uf cidade_inicio_prestacao_uf,"),
        QStringLiteral("       cip.descricao cidade_inicio_prestacao_desc,"),
        QStringLiteral("       cfp.codigo cidade_final_prestacao_codigo,"),
        QStringLiteral("       cfp.uf cidade_final_prestacao_uf,"),
        QStringLiteral("       cfp.descricao cidade_final_prestacao_desc,"),
        QStringLiteral("       nat.nome nome_cfop,"),
        QStringLiteral("       SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(c.mrodo_codigo_veiculo), 1, 30) veiculo_nome,"),
        QStringLiteral("       st.descricao descricao_situacao_tributaria,"),
        QStringLiteral("       stpc.descricao descsituacaopiscofins,"),
        QStringLiteral("       cat.descricao desc_categoria_cte,"),
        QStringLiteral("       cat.gerar_contas_receber,"),
        QStringLiteral("       cat.empresa_local_receber,"),
        QStringLiteral("       SUBSTR(PKG_CTE.DESCRICAO_FORMA_EMISSAO(c.forma_emissao), 1, 100) forma_emissao_desc,"),
        QStringLiteral("       CASE WHEN crc.descricao IS NULL THEN NULL"),
        QStringLiteral("            ELSE crc.descricao || ' - ' || crc.uf || ' - ' || 'Km Rota ' || cr.km_rota"),
        QStringLiteral("       END descricao_cidade_regiao,"),
        QStringLiteral("       rot.km distancia_rota,"),
        QStringLiteral("       rot.descricao descricao_rota,"),
        QStringLiteral("       (SELECT m.nome FROM TALMO_FIS.CTE_MOTORISTA m"),
        QStringLiteral("         WHERE m.id_cte = c.id_cte ORDER BY m.id_cte_motorista LIMIT 1) nome_motorista,"),
        QStringLiteral("       (SELECT v.placa_veiculo FROM TALMO_FIS.CTE_VEICULO v"),
        QStringLiteral("          LEFT JOIN TALMO_FRO.EQUIPAMENTO eq ON eq.codigo_equipamento = v.codigo_equipamento"),
        QStringLiteral("         WHERE v.id_cte = c.id_cte"),
        QStringLiteral("         ORDER BY CASE WHEN eq.tipo_rodado = 3 THEN 0 ELSE 1 END, v.id_cte_veiculo LIMIT 1) placa_veiculo,"),
        QStringLiteral("       CASE c.tomador_papel WHEN 0 THEN rem.nome"),
        QStringLiteral("                            WHEN 1 THEN c.expedidor_razao_social"),
        QStringLiteral("                            WHEN 2 THEN c.recebedor_razao_social"),
        QStringLiteral("                            WHEN 3 THEN dest.nome"),
        QStringLiteral("                            WHEN 4 THEN tom.nome END tomador_grid,"),
        QStringLiteral("       DECODE(c.origem, 'M', 'Manual', 'V', 'Viagem', 'I', 'Importação') desc_origem"),
        QStringLiteral("  FROM TALMO_FIS.CTE c"),
        QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE emi ON emi.id_entidade = c.emitente_id_entidade"),
        QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE rem ON rem.id_entidade = c.remetente_id_entidade"),
        QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE dest ON dest.id_entidade = c.destinatario_id_entidade"),
        QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE tom ON tom.id_entidade = c.tomador_id_entidade"),
        QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE rec ON rec.id_entidade = c.recebedor_id_entidade"),
        QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE exped ON exped.id_entidade = c.expedidor_id_entidade"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.CIDADE cle ON cle.id_cidade = c.id_cidade_local_emissao"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.CIDADE cip ON cip.id_cidade = c.id_cidade_inicio_prestacao"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.CIDADE cfp ON cfp.id_cidade = c.id_cidade_fim_prestacao"),
        QStringLiteral("  LEFT JOIN TALMO_MAT.NATUREZA_OPERACAO nat ON nat.codigo_natureza_operacao = c.cfop"),
        QStringLiteral("  LEFT JOIN TALMO_FIS.SITUACAO_TRIBUTARIA st ON st.codigo_situacao_tributaria = c.icms_cst"),
        QStringLiteral("  LEFT JOIN TALMO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS stpc"),
        QStringLiteral("         ON stpc.codigo_situacao_pis_cofins = c.situacao_tributaria_pis_cofins"),
        QStringLiteral("  LEFT JOIN TALMO_FIS.CATEGORIA_CTE cat ON cat.id_categoria_cte = c.id_categoria_cte"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.CIDADE_REGIAO cr ON cr.id_cidade_regiao = c.remetente_id_cidade_regiao"),
        QStringLiteral("  LEFT JOIN TALMO_FIN.CIDADE crc ON crc.id_cidade = cr.id_cidade"),
        QStringLiteral("  LEFT JOIN TALMO_FIS.ROTA_TRANSPORTADORA rot ON rot.id_rota_transportadora = c.id_rota_transportadora"),
    };
    sql << criterios;
    return sql;
}

} // namespace

const QStringList& colunasCte()
{
    static const QStringList colunas = [] {
        const char* const nomes[] = {
            // identification, state and numbering
            "id_cte", "codigo_empresa", "emitente_id_entidade", "situacao", "fechado", "origem",
            "modelo_documento_fiscal", "especie", "serie", "numero_documento", "data_emissao", "data_saida",
            "data_prestacao_servico", "data_criacao", "usuario_criacao", "tipo_cte", "tipo_servico",
            "forma_pagamento", "modal", "versao_modal", "tipo_impressao", "forma_emissao", "tipo_ambiente",
            "processo_emissao_cte", "processo_emissao_cte_versao", "contingencia_data", "chave_acesso",
            "chave_acesso_dv", "chave_acesso_referenciado", "chave_acesso_complemento", "id_cte_substituido",
            "numero_protocolo", "numero_protocolo_cancelamento", "data_autorizacao", "data_cancelamento",
            "usuario_cancelamento", "usuario_transmissao", "justificativa_cancelamento", "id_categoria_cte",
            "id_cte_viagem", "sequencial_nota_saida", "sequencial_nota_entrada", "id_rota_transportadora", "cfop",
            "id_cidade_local_emissao", "id_cidade_inicio_prestacao", "id_cidade_fim_prestacao",
            "valor_prestacao_servico_total", "valor_prestacao_serv_receber", "valor_total_carga",
            "produto_predominante", "registro_ciot", "cnpj_responsavel_ciot", "desativar_validacao_cnd_remet",
            "desativar_validacao_cnd_dest", "emissor_doc_anterior_papel", "observacoes_gerais", "observacoes_fisco",
            // taxes
            "icms_cst", "icms_base_calculo", "icms_aliquota", "icms_aliquota_reducao", "icms_valor",
            "icms_simples_nacional", "icms_base_zero", "situacao_tributaria_pis_cofins", "aliquota_pis",
            "aliquota_cofins", "base_calculo_pis", "base_calculo_cofins", "valor_pis", "valor_cofins",
            "difa_base_calc_uf_destino", "difa_aliquota_uf_destino", "difa_aliquota_interestadual",
            "difa_percentual_partilha", "difa_valor_icms_uf_destino", "difa_valor_icms_uf_inicio",
            "difa_percentual_combate_pobre", "difa_valor_combate_pobreza", "difa_aliquota_reducao_uf_dest",
            "forma_calculo_difal",
            // emitter
            "emitente_cnpj", "emitente_inscricao_estadual", "emitente_razao_social", "emitente_nome_fantasia",
            "emitente_fone", "emitente_logradouro", "emitente_numero", "emitente_complemento", "emitente_bairro",
            "emitente_cep", "emitente_cidade", "emitente_uf", "emitente_cidade_codigo_ibge", "emitente_pais",
            "emitente_pais_codigo_ibge", "emitente_uf_codigo_ibge",
            // sender
            "remetente_id_entidade", "remetente_cnpj", "remetente_cpf", "remetente_inscricao_estadual",
            "remetente_razao_social", "remetente_nome_fantasia", "remetente_fone", "remetente_logradouro",
            "remetente_numero", "remetente_complemento", "remetente_bairro", "remetente_email", "remetente_cep",
            "remetente_cidade", "remetente_uf", "remetente_cidade_codigo_ibge", "remetente_pais",
            "remetente_pais_codigo_ibge", "remetente_tipo_endereco", "remetente_id_local_entrega",
            "remetente_id_propriedade_rural", "remetente_id_cidade_regiao", "remetente_modelo_documento",
            // receiver
            "destinatario_id_entidade", "destinatario_cnpj", "destinatario_cpf", "destinatario_inscri_estadual",
            "destinatario_razao_social", "destinatario_fone", "destinatario_logradouro", "destinatario_numero",
            "destinatario_complemento", "destinatario_bairro", "destinatario_email", "destinatario_cep",
            "destinatario_cidade", "destinatario_uf", "destinatario_cidade_cod_ibge", "destinatario_pais",
            "destinatario_pais_codigo_ibge", "destinatario_tipo_endereco", "destinatario_id_local_entrega",
            "destinatario_id_propriedade", "destinatario_isuf",
            // service taker
            "tomador_papel", "tomador_id_entidade", "tomador_cnpj", "tomador_cpf", "tomador_inscricao_estadual",
            "tomador_razao_social", "tomador_nome_fantasia", "tomador_telefone", "tomador_logradouro",
            "tomador_numero", "tomador_complemento", "tomador_bairro", "tomador_email", "tomador_cep",
            "tomador_cidade", "tomador_uf", "tomador_cidade_codigo_ibge", "tomador_pais", "tomador_pais_codigo_ibge",
            "tomador_tipo_endereco", "tomador_id_local_entrega", "tomador_id_propriedade_rural",
            // dispatcher
            "expedidor_id_entidade", "expedidor_cnpj", "expedidor_cpf", "expedidor_inscricao_estadual",
            "expedidor_razao_social", "expedidor_fone", "expedidor_endereco", "expedidor_numero",
            "expedidor_complemento", "expedidor_bairro", "expedidor_cep", "expedidor_cidade", "expedidor_uf",
            "expedidor_cidade_codigo_ibge", "expedidor_pais", "expedidor_pais_codigo_ibge", "expedidor_tipo_endereco",
            "expedidor_id_local_entrega", "expedidor_id_propriedade",
            // receiving party
            "recebedor_id_entidade", "recebedor_cnpj", "recebedor_cpf", "recebedor_inscricao_estadual",
            "recebedor_razao_social", "recebedor_fone", "recebedor_endereco", "recebedor_numero",
            "recebedor_complemento", "recebedor_bairro", "recebedor_cep", "recebedor_cidade", "recebedor_uf",
            "recebedor_cidade_codigo_ibge", "recebedor_pais", "recebedor_pais_codigo_ibge", "recebedor_tipo_endereco",
            "recebedor_id_local_entrega", "recebedor_id_propriedade",
            // pickup place
            "retirada_diferente", "retirada_cnpj", "retirada_razao_social", "retirada_endereco", "retirada_numero",
            "retirada_bairro", "retirada_cep", "retirada_cidade", "retirada_uf", "retirada_cidade_cod_ibge",
            // substitution and annulment
            "ctesub_ch_acesso_cte_original", "ctesub_contribuinte", "ctesub_nao_contribuinte", "ctesub_tomador_icms",
            "ctesub_chv_cte_emitido_tomador", "ctesub_chv_nfe_emitido_tomador", "ctesub_inf_nfe_cte_tomador",
            "ctesub_ch_acesso_cte", "ctesub_ch_acesso_nfe", "ctesub_cnpj", "ctesub_valor_documento",
            "ctesub_modelo_documento", "ctesub_serie", "ctesub_subserie", "ctesub_numero_documento",
            "ctesub_data_emissao", "ctesub_ch_acesso_anulacao", "cteanu_ch_acesso_anulada",
            "cteanu_data_declara_nao_icms",
            // road modal
            "mrodo_rntrc", "mrodo_codigo_veiculo", "mrodo_data_previsao_entrega", "mrodo_lotacao",
            "mrodo_motorista_id_entidade", "mrodo_motorista_nome", "mrodo_cpf",
        };
        QStringList l;
        for (const char* n : nomes)
            l << QLatin1String(n);
        return l;
    }();
    return colunas;
}

QStringList colunasInsertCte()
{
    QStringList l;
    for (const QString& c : colunasCte())
        if (!naoGravadas().contains(c))
            l << c;
    return l;
}

QStringList colunasModifyCte()
{
    QStringList l = colunasInsertCte();
    l.removeAll(QStringLiteral("origem"));
    return l;
}

QStringList sqlMainTable()
{
    QStringList sql;
    sql << QStringLiteral("SELECT *") << QStringLiteral("  FROM (");
    sql << ramoLista({
        QStringLiteral(" WHERE :ID_CTE = 0"),
        QStringLiteral("   AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR c.codigo_empresa = :CODIGO_EMPRESA)"),
        QStringLiteral("   AND emi.codigo_entidade = :CODIGO_ENTIDADE"),
        QStringLiteral("   AND (COALESCE(:PERIODO, 0) = 0 OR c.data_emissao BETWEEN :DATA_INICIAL AND :DATA_FINAL)"),
        QStringLiteral("   AND (   (:DIGITACAO = 1 AND NVL(c.situacao, 'D') = 'D')"),
        QStringLiteral("        OR (:PROCESSAMENTO = 1 AND c.situacao = 'P')"),
        QStringLiteral("        OR (:DENEGADA = 1 AND c.situacao = 'G')"),
        QStringLiteral("        OR (:CANCELADA = 1 AND c.situacao = 'C')"),
        QStringLiteral("        OR (:TRANSMITIDA = 1 AND c.situacao = 'A'))"),
        QStringLiteral("   AND (COALESCE(:NUMERO_CARTA_FRETE, 0) = 0"),
        QStringLiteral("        OR EXISTS (SELECT 1 FROM talmo_fis.cte_carta_frete cf"),
        QStringLiteral("                    WHERE cf.numero_carta_frete = :NUMERO_CARTA_FRETE AND cf.id_cte = c.id_cte))"),
        QStringLiteral("   AND (COALESCE(:NUMERO_DOCUMENTO, 0) = 0 OR c.numero_documento = :NUMERO_DOCUMENTO)"),
        // the NF-e number inside the access key (positions 26 to 34), else the paper invoice's number;
        // a text that is not a number matches nothing
        QStringLiteral("   AND (COALESCE(:NOTA_EMBARCADA, 0) = 0"),
        QStringLiteral("        OR EXISTS (SELECT 1 FROM TALMO_FIS.CTE_DOCUMENTO doc"),
        QStringLiteral("                    WHERE doc.id_cte = c.id_cte"),
        QStringLiteral("                      AND CASE WHEN doc.nfe_chave_acesso IS NOT NULL"),
        QStringLiteral("                               THEN CASE WHEN SUBSTR(doc.nfe_chave_acesso, 26, 9) ~ '^[0-9]+$'"),
        QStringLiteral("                                         THEN CAST(SUBSTR(doc.nfe_chave_acesso, 26, 9) AS numeric) END"),
        QStringLiteral("                               ELSE CASE WHEN TRIM(doc.numero) ~ '^[0-9]{1,18}$'"),
        QStringLiteral("                                         THEN CAST(TRIM(doc.numero) AS numeric) END"),
        QStringLiteral("                          END = :NOTA_EMBARCADA))"),
        QStringLiteral("   AND (COALESCE(:VEICULO, 0) = 0"),
        QStringLiteral("        OR EXISTS (SELECT 1 FROM talmo_fis.cte_veiculo vf"),
        QStringLiteral("                    WHERE vf.codigo_equipamento = :VEICULO AND vf.id_cte = c.id_cte))"),
    });
    sql << QStringLiteral(" UNION ALL");
    sql << ramoLista({QStringLiteral(" WHERE c.id_cte = :ID_CTE")});
    sql << QStringLiteral("       ) cte_lista")
        << QStringLiteral("/* Clausula WHERE */")
        << QStringLiteral("/* Clausula ORDER BY */")
        << QStringLiteral(" ORDER BY especie, serie, numero_documento");
    return sql;
}

QStringList sqlInsertCte()
{
    const QStringList colunas = colunasInsertCte();
    QStringList valores;
    for (const QString& c : colunas)
        valores << valorGravado(c);
    return {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE"),
        QStringLiteral("  (") + colunas.join(QStringLiteral(",\n   ")) + QLatin1Char(')'),
        QStringLiteral("VALUES"),
        QStringLiteral("  (") + valores.join(QStringLiteral(",\n   ")) + QLatin1Char(')'),
    };
}

QStringList sqlModifyCte()
{
    QStringList atribuicoes;
    for (const QString& c : colunasModifyCte())
        atribuicoes << c + QStringLiteral(" = ") + valorGravado(c);
    return {
        QStringLiteral("UPDATE TALMO_FIS.CTE"),
        QStringLiteral("   SET ") + atribuicoes.join(QStringLiteral(",\n       ")),
        QStringLiteral(" where id_cte = :id_cte"),
    };
}

QStringList sqlDeleteCte()
{
    return {QStringLiteral("DELETE FROM TALMO_FIS.CTE"), QStringLiteral(" WHERE ID_CTE = :OLD_ID_CTE")};
}

QStringList sqlObservacoes()
{
    return {
        QStringLiteral("SELECT c.observacoes_gerais, c.observacoes_fisco, c.id_cte"),
        QStringLiteral("  FROM TALMO_FIS.CTE c"),
        QStringLiteral(" WHERE c.id_cte = :ID_CTE"),
        QStringLiteral(" UNION ALL"),
        QStringLiteral("SELECT ' ', ' ', CAST(:ID_CTE AS numeric)"),
        QStringLiteral("  FROM DUAL"),
        QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM TALMO_FIS.CTE c WHERE c.id_cte = :ID_CTE)"),
    };
}

QStringList sqlUpdateObservacoes()
{
    return {
        QStringLiteral("UPDATE TALMO_FIS.CTE"),
        QStringLiteral("   SET OBSERVACOES_GERAIS = :OBSERVACOES_GERAIS,"),
        QStringLiteral("       OBSERVACOES_FISCO = :OBSERVACOES_FISCO"),
        QStringLiteral(" WHERE ID_CTE = :OLD_ID_CTE"),
    };
}

} // namespace cte
