/*
 * Holds the SQL by which CTe rows are listed, inserted, changed and deleted, and by which their
 * two observation texts are read and stored. The statements are constant raw texts, and each
 * public function hands one out as a list of lines, split afresh by the same helper. Nothing is
 * run here: the caller binds the named parameters, where those beginning with OLD_ carry values as
 * they were read and the others the values to store or to filter by. The functions share no
 * changing state, but the statements have an order: a CTe must be inserted before its observations
 * can be stored.
 */
#include "cte/record/cte_record.h"

namespace cte {

namespace {

// The lines of a raw SQL text, without the line break that opens it.
QStringList linhas(const char* sql)
{
    // The bytes are read as UTF-8 because the list's text holds accented letters inside a literal:
    // origin 'I' is shown as 'Importação'. Read as Latin-1, each of its two accented letters would
    // turn into two wrong characters in the column desc_origem, while the statement itself would
    // still run. The source therefore has to reach the compiler so that its narrow strings come
    // out as UTF-8. The other statements are plain ASCII and would read the same either way.
    QString texto = QString::fromUtf8(sql);
    // Each raw text begins on the line after its opening delimiter, so its first character is a
    // line break. Left in place, it would make element 0 an empty string and push every SQL line
    // down by one: in the list, "SELECT *" would be element 1 instead of 0. One break at most is
    // taken off, so a text that starts straight with SQL passes unchanged, and a blank line put on
    // purpose after the opening one would stay.
    if (texto.startsWith(QLatin1Char('\n')))
        texto.remove(0, 1);
    // The split drops the breaks but keeps empty lines and leading spaces, so element n is line n
    // of the text as written. The delete gives two elements, "DELETE FROM TALMO_FIS.CTE" and "
    // WHERE ID_CTE = :OLD_ID_CTE". Whoever joins the list must put a break or a space between the
    // elements: in the observations query " UNION ALL" is followed by a line that starts with
    // SELECT in the first column, and glued together they would read "ALLSELECT". The texts close
    // right after their last word, so no empty element ends the list.
    return texto.split(QLatin1Char('\n'));
}

// The list: the CTe of the filtered branch, then the return-CTe branch, each in the list's order, so that the
// server merges two index scans and joins and computes the looked-up columns only for the rows fetched.
// Every column is selected once over both branches: the tick, every stored column (three of them with null
// read as a value of their own) and the looked-up columns. The look-ups sit in one lateral select kept
// apart by OFFSET 0: planned for the first rows, sixteen joins beside the ordered branches cost the planner
// 100 ms and more for each open, where one select of look-ups per row costs it a few. The emitter is compared by its entity id (the
// code is unique), so the index on emitter and order serves. The shipped invoice is the NF-e number inside
// the access key (positions 26 to 34), else the paper invoice's number; a text that is not a number matches
// nothing.
const char* const kMainTable = R"sql(
SELECT *
  FROM (
SELECT 0 sel,
       c.id_cte, c.codigo_empresa, c.emitente_id_entidade, c.situacao, c.fechado, c.origem,
       c.modelo_documento_fiscal, c.especie, c.serie, c.numero_documento, c.data_emissao, c.data_saida,
       c.data_prestacao_servico, c.data_criacao, c.usuario_criacao, c.tipo_cte, c.tipo_servico, c.forma_pagamento,
       c.modal, c.versao_modal, c.tipo_impressao, c.forma_emissao, c.tipo_ambiente, c.processo_emissao_cte,
       c.processo_emissao_cte_versao, c.contingencia_data, c.chave_acesso, c.chave_acesso_dv,
       c.chave_acesso_referenciado, c.chave_acesso_complemento, c.id_cte_substituido, c.numero_protocolo,
       c.numero_protocolo_cancelamento, c.data_autorizacao, c.data_cancelamento, c.usuario_cancelamento,
       c.usuario_transmissao, c.justificativa_cancelamento, c.id_categoria_cte, c.id_cte_viagem,
       c.sequencial_nota_saida, c.sequencial_nota_entrada, c.id_rota_transportadora, c.cfop,
       c.id_cidade_local_emissao, c.id_cidade_inicio_prestacao, c.id_cidade_fim_prestacao,
       c.valor_prestacao_servico_total, c.valor_prestacao_serv_receber, c.valor_total_carga,
       c.produto_predominante, c.registro_ciot, c.cnpj_responsavel_ciot,
       NVL(c.desativar_validacao_cnd_remet, 0) desativar_validacao_cnd_remet,
       NVL(c.desativar_validacao_cnd_dest, 0) desativar_validacao_cnd_dest, c.emissor_doc_anterior_papel,
       c.observacoes_gerais, c.observacoes_fisco,
       c.icms_cst, c.icms_base_calculo, c.icms_aliquota, c.icms_aliquota_reducao, c.icms_valor,
       c.icms_simples_nacional, c.icms_base_zero, c.situacao_tributaria_pis_cofins, c.aliquota_pis,
       c.aliquota_cofins, c.base_calculo_pis, c.base_calculo_cofins, c.valor_pis, c.valor_cofins,
       c.difa_base_calc_uf_destino, c.difa_aliquota_uf_destino, c.difa_aliquota_interestadual,
       c.difa_percentual_partilha, c.difa_valor_icms_uf_destino, c.difa_valor_icms_uf_inicio,
       c.difa_percentual_combate_pobre, c.difa_valor_combate_pobreza, c.difa_aliquota_reducao_uf_dest,
       NVL(c.forma_calculo_difal, 'U') forma_calculo_difal,
       c.emitente_cnpj, c.emitente_inscricao_estadual, c.emitente_razao_social, c.emitente_nome_fantasia,
       c.emitente_fone, c.emitente_logradouro, c.emitente_numero, c.emitente_complemento, c.emitente_bairro,
       c.emitente_cep, c.emitente_cidade, c.emitente_uf, c.emitente_cidade_codigo_ibge, c.emitente_pais,
       c.emitente_pais_codigo_ibge, c.emitente_uf_codigo_ibge,
       c.remetente_id_entidade, c.remetente_cnpj, c.remetente_cpf, c.remetente_inscricao_estadual,
       c.remetente_razao_social, c.remetente_nome_fantasia, c.remetente_fone, c.remetente_logradouro,
       c.remetente_numero, c.remetente_complemento, c.remetente_bairro, c.remetente_email, c.remetente_cep,
       c.remetente_cidade, c.remetente_uf, c.remetente_cidade_codigo_ibge, c.remetente_pais,
       c.remetente_pais_codigo_ibge, c.remetente_tipo_endereco, c.remetente_id_local_entrega,
       c.remetente_id_propriedade_rural, c.remetente_id_cidade_regiao, c.remetente_modelo_documento,
       c.destinatario_id_entidade, c.destinatario_cnpj, c.destinatario_cpf, c.destinatario_inscri_estadual,
       c.destinatario_razao_social, c.destinatario_fone, c.destinatario_logradouro, c.destinatario_numero,
       c.destinatario_complemento, c.destinatario_bairro, c.destinatario_email, c.destinatario_cep,
       c.destinatario_cidade, c.destinatario_uf, c.destinatario_cidade_cod_ibge, c.destinatario_pais,
       c.destinatario_pais_codigo_ibge, c.destinatario_tipo_endereco, c.destinatario_id_local_entrega,
       c.destinatario_id_propriedade, c.destinatario_isuf,
       c.tomador_papel, c.tomador_id_entidade, c.tomador_cnpj, c.tomador_cpf, c.tomador_inscricao_estadual,
       c.tomador_razao_social, c.tomador_nome_fantasia, c.tomador_telefone, c.tomador_logradouro, c.tomador_numero,
       c.tomador_complemento, c.tomador_bairro, c.tomador_email, c.tomador_cep, c.tomador_cidade, c.tomador_uf,
       c.tomador_cidade_codigo_ibge, c.tomador_pais, c.tomador_pais_codigo_ibge, c.tomador_tipo_endereco,
       c.tomador_id_local_entrega, c.tomador_id_propriedade_rural,
       c.expedidor_id_entidade, c.expedidor_cnpj, c.expedidor_cpf, c.expedidor_inscricao_estadual,
       c.expedidor_razao_social, c.expedidor_fone, c.expedidor_endereco, c.expedidor_numero,
       c.expedidor_complemento, c.expedidor_bairro, c.expedidor_cep, c.expedidor_cidade, c.expedidor_uf,
       c.expedidor_cidade_codigo_ibge, c.expedidor_pais, c.expedidor_pais_codigo_ibge, c.expedidor_tipo_endereco,
       c.expedidor_id_local_entrega, c.expedidor_id_propriedade,
       c.recebedor_id_entidade, c.recebedor_cnpj, c.recebedor_cpf, c.recebedor_inscricao_estadual,
       c.recebedor_razao_social, c.recebedor_fone, c.recebedor_endereco, c.recebedor_numero,
       c.recebedor_complemento, c.recebedor_bairro, c.recebedor_cep, c.recebedor_cidade, c.recebedor_uf,
       c.recebedor_cidade_codigo_ibge, c.recebedor_pais, c.recebedor_pais_codigo_ibge, c.recebedor_tipo_endereco,
       c.recebedor_id_local_entrega, c.recebedor_id_propriedade,
       c.retirada_diferente, c.retirada_cnpj, c.retirada_razao_social, c.retirada_endereco, c.retirada_numero,
       c.retirada_bairro, c.retirada_cep, c.retirada_cidade, c.retirada_uf, c.retirada_cidade_cod_ibge,
       c.ctesub_ch_acesso_cte_original, c.ctesub_contribuinte, c.ctesub_nao_contribuinte, c.ctesub_tomador_icms,
       c.ctesub_chv_cte_emitido_tomador, c.ctesub_chv_nfe_emitido_tomador, c.ctesub_inf_nfe_cte_tomador,
       c.ctesub_ch_acesso_cte, c.ctesub_ch_acesso_nfe, c.ctesub_cnpj, c.ctesub_valor_documento,
       c.ctesub_modelo_documento, c.ctesub_serie, c.ctesub_subserie, c.ctesub_numero_documento,
       c.ctesub_data_emissao, c.ctesub_ch_acesso_anulacao, c.cteanu_ch_acesso_anulada,
       c.cteanu_data_declara_nao_icms,
       c.mrodo_rntrc, c.mrodo_codigo_veiculo, c.mrodo_data_previsao_entrega, c.mrodo_lotacao,
       c.mrodo_motorista_id_entidade, c.mrodo_motorista_nome, c.mrodo_cpf,
       TRIM(SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(c.situacao), 1, 100)) situacao_descricao,
       lk.emitente_codigo_entidade,
       lk.rem_codigo_entidade,
       lk.dest_codigo_entidade,
       lk.tomador_codigo_entidade,
       lk.recebedor_codigo_entidade,
       lk.expedidor_codigo_entidade,
       lk.nome_remetente_ent,
       lk.nome_destinatario_ent,
       lk.nome_tomador_ent,
       lk.nome_recebedor_ent,
       lk.nome_expedidor_ent,
       lk.cidade_local_emissao_codigo,
       lk.cidade_local_emissao_uf,
       lk.cidade_local_emissao_desc,
       lk.cidade_inicio_prestacao_codigo,
       lk.cidade_inicio_prestacao_uf,
       lk.cidade_inicio_prestacao_desc,
       lk.cidade_final_prestacao_codigo,
       lk.cidade_final_prestacao_uf,
       lk.cidade_final_prestacao_desc,
       lk.nome_cfop,
       SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(c.mrodo_codigo_veiculo), 1, 30) veiculo_nome,
       lk.descricao_situacao_tributaria,
       lk.descsituacaopiscofins,
       lk.desc_categoria_cte,
       lk.gerar_contas_receber,
       lk.empresa_local_receber,
       SUBSTR(PKG_CTE.DESCRICAO_FORMA_EMISSAO(c.forma_emissao), 1, 100) forma_emissao_desc,
       lk.descricao_cidade_regiao,
       lk.distancia_rota,
       lk.descricao_rota,
       (SELECT m.nome FROM TALMO_FIS.CTE_MOTORISTA m
         WHERE m.id_cte = c.id_cte ORDER BY m.id_cte_motorista LIMIT 1) nome_motorista,
       (SELECT v.placa_veiculo FROM TALMO_FIS.CTE_VEICULO v
          LEFT JOIN TALMO_FRO.EQUIPAMENTO eq ON eq.codigo_equipamento = v.codigo_equipamento
         WHERE v.id_cte = c.id_cte
         ORDER BY CASE WHEN eq.tipo_rodado = 3 THEN 0 ELSE 1 END, v.id_cte_veiculo LIMIT 1) placa_veiculo,
       CASE c.tomador_papel WHEN 0 THEN lk.nome_remetente_ent
                            WHEN 1 THEN c.expedidor_razao_social
                            WHEN 2 THEN c.recebedor_razao_social
                            WHEN 3 THEN lk.nome_destinatario_ent
                            WHEN 4 THEN lk.nome_tomador_ent END tomador_grid,
       DECODE(c.origem, 'M', 'Manual', 'V', 'Viagem', 'I', 'Importação') desc_origem
  FROM ((SELECT c.*
           FROM TALMO_FIS.CTE c
          WHERE :ID_CTE = 0
            AND (COALESCE(:CODIGO_EMPRESA, 0) = 0 OR c.codigo_empresa = :CODIGO_EMPRESA)
            AND c.emitente_id_entidade = (SELECT e.id_entidade FROM TALMO_VEN.ENTIDADE e
                                           WHERE e.codigo_entidade = :CODIGO_ENTIDADE)
            AND (COALESCE(:PERIODO, 0) = 0 OR c.data_emissao BETWEEN :DATA_INICIAL AND :DATA_FINAL)
            AND (   (:DIGITACAO = 1 AND NVL(c.situacao, 'D') = 'D')
                 OR (:PROCESSAMENTO = 1 AND c.situacao = 'P')
                 OR (:DENEGADA = 1 AND c.situacao = 'G')
                 OR (:CANCELADA = 1 AND c.situacao = 'C')
                 OR (:TRANSMITIDA = 1 AND c.situacao = 'A'))
            AND (COALESCE(:NUMERO_CARTA_FRETE, 0) = 0
                 OR EXISTS (SELECT 1 FROM talmo_fis.cte_carta_frete cf
                             WHERE cf.numero_carta_frete = :NUMERO_CARTA_FRETE AND cf.id_cte = c.id_cte))
            AND (COALESCE(:NUMERO_DOCUMENTO, 0) = 0 OR c.numero_documento = :NUMERO_DOCUMENTO)
            AND (COALESCE(:NOTA_EMBARCADA, 0) = 0
                 OR EXISTS (SELECT 1 FROM TALMO_FIS.CTE_DOCUMENTO doc
                             WHERE doc.id_cte = c.id_cte
                               AND CASE WHEN doc.nfe_chave_acesso IS NOT NULL
                                        THEN CASE WHEN SUBSTR(doc.nfe_chave_acesso, 26, 9) ~ '^[0-9]+$'
                                                  THEN CAST(SUBSTR(doc.nfe_chave_acesso, 26, 9) AS numeric) END
                                        ELSE CASE WHEN TRIM(doc.numero) ~ '^[0-9]{1,18}$'
                                                  THEN CAST(TRIM(doc.numero) AS numeric) END
                                   END = :NOTA_EMBARCADA))
            AND (COALESCE(:VEICULO, 0) = 0
                 OR EXISTS (SELECT 1 FROM talmo_fis.cte_veiculo vf
                             WHERE vf.codigo_equipamento = :VEICULO AND vf.id_cte = c.id_cte))
          ORDER BY c.especie, c.serie, c.numero_documento)
        UNION ALL
        (SELECT c.*
           FROM TALMO_FIS.CTE c
          WHERE c.id_cte = :ID_CTE
          ORDER BY c.especie, c.serie, c.numero_documento)) c
  CROSS JOIN LATERAL (
SELECT emi.codigo_entidade emitente_codigo_entidade,
       rem.codigo_entidade rem_codigo_entidade,
       dest.codigo_entidade dest_codigo_entidade,
       tom.codigo_entidade tomador_codigo_entidade,
       rec.codigo_entidade recebedor_codigo_entidade,
       exped.codigo_entidade expedidor_codigo_entidade,
       rem.nome nome_remetente_ent,
       dest.nome nome_destinatario_ent,
       tom.nome nome_tomador_ent,
       rec.nome nome_recebedor_ent,
       exped.nome nome_expedidor_ent,
       cle.codigo cidade_local_emissao_codigo,
       cle.uf cidade_local_emissao_uf,
       cle.descricao cidade_local_emissao_desc,
       cip.codigo cidade_inicio_prestacao_codigo,
       cip.uf cidade_inicio_prestacao_uf,
       cip.descricao cidade_inicio_prestacao_desc,
       cfp.codigo cidade_final_prestacao_codigo,
       cfp.uf cidade_final_prestacao_uf,
       cfp.descricao cidade_final_prestacao_desc,
       nat.nome nome_cfop,
       st.descricao descricao_situacao_tributaria,
       stpc.descricao descsituacaopiscofins,
       cat.descricao desc_categoria_cte,
       cat.gerar_contas_receber,
       cat.empresa_local_receber,
       CASE WHEN crc.descricao IS NULL THEN NULL
            ELSE crc.descricao || ' - ' || crc.uf || ' - ' || 'Km Rota ' || cr.km_rota
       END descricao_cidade_regiao,
       rot.km distancia_rota,
       rot.descricao descricao_rota
  FROM (SELECT 1) um
  LEFT JOIN TALMO_VEN.ENTIDADE emi ON emi.id_entidade = c.emitente_id_entidade
  LEFT JOIN TALMO_VEN.ENTIDADE rem ON rem.id_entidade = c.remetente_id_entidade
  LEFT JOIN TALMO_VEN.ENTIDADE dest ON dest.id_entidade = c.destinatario_id_entidade
  LEFT JOIN TALMO_VEN.ENTIDADE tom ON tom.id_entidade = c.tomador_id_entidade
  LEFT JOIN TALMO_VEN.ENTIDADE rec ON rec.id_entidade = c.recebedor_id_entidade
  LEFT JOIN TALMO_VEN.ENTIDADE exped ON exped.id_entidade = c.expedidor_id_entidade
  LEFT JOIN TALMO_FIN.CIDADE cle ON cle.id_cidade = c.id_cidade_local_emissao
  LEFT JOIN TALMO_FIN.CIDADE cip ON cip.id_cidade = c.id_cidade_inicio_prestacao
  LEFT JOIN TALMO_FIN.CIDADE cfp ON cfp.id_cidade = c.id_cidade_fim_prestacao
  LEFT JOIN TALMO_MAT.NATUREZA_OPERACAO nat ON nat.codigo_natureza_operacao = c.cfop
  LEFT JOIN TALMO_FIS.SITUACAO_TRIBUTARIA st ON st.codigo_situacao_tributaria = c.icms_cst
  LEFT JOIN TALMO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS stpc
         ON stpc.codigo_situacao_pis_cofins = c.situacao_tributaria_pis_cofins
  LEFT JOIN TALMO_FIS.CATEGORIA_CTE cat ON cat.id_categoria_cte = c.id_categoria_cte
  LEFT JOIN TALMO_FIN.CIDADE_REGIAO cr ON cr.id_cidade_regiao = c.remetente_id_cidade_regiao
  LEFT JOIN TALMO_FIN.CIDADE crc ON crc.id_cidade = cr.id_cidade
  LEFT JOIN TALMO_FIS.ROTA_TRANSPORTADORA rot ON rot.id_rota_transportadora = c.id_rota_transportadora
 OFFSET 0) lk
       ) cte_lista
/* Clausula WHERE */
/* Clausula ORDER BY */
 ORDER BY especie, serie, numero_documento)sql";

// Every column of the list but FECHADO, ESPECIE, DATA_CRIACAO, the trip and invoice links, the protocol,
// authorisation and cancellation data, the PIS/COFINS bases and values and the observations.
const char* const kInsertCte = R"sql(
INSERT INTO TALMO_FIS.CTE
  (id_cte, codigo_empresa, emitente_id_entidade, situacao, origem, modelo_documento_fiscal, serie,
   numero_documento, data_emissao, data_saida, data_prestacao_servico, usuario_criacao, tipo_cte, tipo_servico,
   forma_pagamento, modal, versao_modal, tipo_impressao, forma_emissao, tipo_ambiente, processo_emissao_cte,
   processo_emissao_cte_versao, contingencia_data, chave_acesso, chave_acesso_dv, chave_acesso_referenciado,
   chave_acesso_complemento, id_cte_substituido, id_categoria_cte, id_rota_transportadora, cfop,
   id_cidade_local_emissao, id_cidade_inicio_prestacao, id_cidade_fim_prestacao, valor_prestacao_servico_total,
   valor_prestacao_serv_receber, valor_total_carga, produto_predominante, registro_ciot, cnpj_responsavel_ciot,
   desativar_validacao_cnd_remet, desativar_validacao_cnd_dest, emissor_doc_anterior_papel,
   icms_cst, icms_base_calculo, icms_aliquota, icms_aliquota_reducao, icms_valor, icms_simples_nacional,
   icms_base_zero, situacao_tributaria_pis_cofins, aliquota_pis, aliquota_cofins, difa_base_calc_uf_destino,
   difa_aliquota_uf_destino, difa_aliquota_interestadual, difa_percentual_partilha, difa_valor_icms_uf_destino,
   difa_valor_icms_uf_inicio, difa_percentual_combate_pobre, difa_valor_combate_pobreza,
   difa_aliquota_reducao_uf_dest, forma_calculo_difal,
   emitente_cnpj, emitente_inscricao_estadual, emitente_razao_social, emitente_nome_fantasia, emitente_fone,
   emitente_logradouro, emitente_numero, emitente_complemento, emitente_bairro, emitente_cep, emitente_cidade,
   emitente_uf, emitente_cidade_codigo_ibge, emitente_pais, emitente_pais_codigo_ibge, emitente_uf_codigo_ibge,
   remetente_id_entidade, remetente_cnpj, remetente_cpf, remetente_inscricao_estadual, remetente_razao_social,
   remetente_nome_fantasia, remetente_fone, remetente_logradouro, remetente_numero, remetente_complemento,
   remetente_bairro, remetente_email, remetente_cep, remetente_cidade, remetente_uf, remetente_cidade_codigo_ibge,
   remetente_pais, remetente_pais_codigo_ibge, remetente_tipo_endereco, remetente_id_local_entrega,
   remetente_id_propriedade_rural, remetente_id_cidade_regiao, remetente_modelo_documento,
   destinatario_id_entidade, destinatario_cnpj, destinatario_cpf, destinatario_inscri_estadual,
   destinatario_razao_social, destinatario_fone, destinatario_logradouro, destinatario_numero,
   destinatario_complemento, destinatario_bairro, destinatario_email, destinatario_cep, destinatario_cidade,
   destinatario_uf, destinatario_cidade_cod_ibge, destinatario_pais, destinatario_pais_codigo_ibge,
   destinatario_tipo_endereco, destinatario_id_local_entrega, destinatario_id_propriedade, destinatario_isuf,
   tomador_papel, tomador_id_entidade, tomador_cnpj, tomador_cpf, tomador_inscricao_estadual, tomador_razao_social,
   tomador_nome_fantasia, tomador_telefone, tomador_logradouro, tomador_numero, tomador_complemento,
   tomador_bairro, tomador_email, tomador_cep, tomador_cidade, tomador_uf, tomador_cidade_codigo_ibge,
   tomador_pais, tomador_pais_codigo_ibge, tomador_tipo_endereco, tomador_id_local_entrega,
   tomador_id_propriedade_rural,
   expedidor_id_entidade, expedidor_cnpj, expedidor_cpf, expedidor_inscricao_estadual, expedidor_razao_social,
   expedidor_fone, expedidor_endereco, expedidor_numero, expedidor_complemento, expedidor_bairro, expedidor_cep,
   expedidor_cidade, expedidor_uf, expedidor_cidade_codigo_ibge, expedidor_pais, expedidor_pais_codigo_ibge,
   expedidor_tipo_endereco, expedidor_id_local_entrega, expedidor_id_propriedade,
   recebedor_id_entidade, recebedor_cnpj, recebedor_cpf, recebedor_inscricao_estadual, recebedor_razao_social,
   recebedor_fone, recebedor_endereco, recebedor_numero, recebedor_complemento, recebedor_bairro, recebedor_cep,
   recebedor_cidade, recebedor_uf, recebedor_cidade_codigo_ibge, recebedor_pais, recebedor_pais_codigo_ibge,
   recebedor_tipo_endereco, recebedor_id_local_entrega, recebedor_id_propriedade,
   retirada_diferente, retirada_cnpj, retirada_razao_social, retirada_endereco, retirada_numero, retirada_bairro,
   retirada_cep, retirada_cidade, retirada_uf, retirada_cidade_cod_ibge,
   ctesub_ch_acesso_cte_original, ctesub_contribuinte, ctesub_nao_contribuinte, ctesub_tomador_icms,
   ctesub_chv_cte_emitido_tomador, ctesub_chv_nfe_emitido_tomador, ctesub_inf_nfe_cte_tomador,
   ctesub_ch_acesso_cte, ctesub_ch_acesso_nfe, ctesub_cnpj, ctesub_valor_documento, ctesub_modelo_documento,
   ctesub_serie, ctesub_subserie, ctesub_numero_documento, ctesub_data_emissao, ctesub_ch_acesso_anulacao,
   cteanu_ch_acesso_anulada, cteanu_data_declara_nao_icms,
   mrodo_rntrc, mrodo_codigo_veiculo, mrodo_data_previsao_entrega, mrodo_lotacao, mrodo_motorista_id_entidade,
   mrodo_motorista_nome, mrodo_cpf)
VALUES
  (:ID_CTE, :CODIGO_EMPRESA, :EMITENTE_ID_ENTIDADE, :SITUACAO, :ORIGEM, :MODELO_DOCUMENTO_FISCAL, :SERIE,
   :NUMERO_DOCUMENTO, :DATA_EMISSAO, :DATA_SAIDA, :DATA_PRESTACAO_SERVICO, :USUARIO_CRIACAO, :TIPO_CTE,
   :TIPO_SERVICO, :FORMA_PAGAMENTO, :MODAL, :VERSAO_MODAL, :TIPO_IMPRESSAO, :FORMA_EMISSAO, :TIPO_AMBIENTE,
   :PROCESSO_EMISSAO_CTE, :PROCESSO_EMISSAO_CTE_VERSAO, :CONTINGENCIA_DATA, :CHAVE_ACESSO, :CHAVE_ACESSO_DV,
   :CHAVE_ACESSO_REFERENCIADO, :CHAVE_ACESSO_COMPLEMENTO, :ID_CTE_SUBSTITUIDO, :ID_CATEGORIA_CTE,
   :ID_ROTA_TRANSPORTADORA, :CFOP, :ID_CIDADE_LOCAL_EMISSAO, :ID_CIDADE_INICIO_PRESTACAO, :ID_CIDADE_FIM_PRESTACAO,
   :VALOR_PRESTACAO_SERVICO_TOTAL, :VALOR_PRESTACAO_SERV_RECEBER, :VALOR_TOTAL_CARGA, :PRODUTO_PREDOMINANTE,
   :REGISTRO_CIOT, :CNPJ_RESPONSAVEL_CIOT, :DESATIVAR_VALIDACAO_CND_REMET, :DESATIVAR_VALIDACAO_CND_DEST,
   :EMISSOR_DOC_ANTERIOR_PAPEL,
   :ICMS_CST, :ICMS_BASE_CALCULO, :ICMS_ALIQUOTA, :ICMS_ALIQUOTA_REDUCAO, :ICMS_VALOR, :ICMS_SIMPLES_NACIONAL,
   nvl(CAST(:ICMS_BASE_ZERO AS numeric),0), :SITUACAO_TRIBUTARIA_PIS_COFINS, :ALIQUOTA_PIS, :ALIQUOTA_COFINS,
   :DIFA_BASE_CALC_UF_DESTINO, :DIFA_ALIQUOTA_UF_DESTINO, :DIFA_ALIQUOTA_INTERESTADUAL, :DIFA_PERCENTUAL_PARTILHA,
   :DIFA_VALOR_ICMS_UF_DESTINO, :DIFA_VALOR_ICMS_UF_INICIO, :DIFA_PERCENTUAL_COMBATE_POBRE,
   :DIFA_VALOR_COMBATE_POBREZA, :DIFA_ALIQUOTA_REDUCAO_UF_DEST, nvl(CAST(:FORMA_CALCULO_DIFAL AS varchar),'U'),
   :EMITENTE_CNPJ, :EMITENTE_INSCRICAO_ESTADUAL, :EMITENTE_RAZAO_SOCIAL, :EMITENTE_NOME_FANTASIA, :EMITENTE_FONE,
   :EMITENTE_LOGRADOURO, :EMITENTE_NUMERO, :EMITENTE_COMPLEMENTO, :EMITENTE_BAIRRO, :EMITENTE_CEP,
   :EMITENTE_CIDADE, :EMITENTE_UF, :EMITENTE_CIDADE_CODIGO_IBGE, :EMITENTE_PAIS, :EMITENTE_PAIS_CODIGO_IBGE,
   :EMITENTE_UF_CODIGO_IBGE,
   :REMETENTE_ID_ENTIDADE, :REMETENTE_CNPJ, :REMETENTE_CPF, :REMETENTE_INSCRICAO_ESTADUAL, :REMETENTE_RAZAO_SOCIAL,
   :REMETENTE_NOME_FANTASIA, :REMETENTE_FONE, :REMETENTE_LOGRADOURO, :REMETENTE_NUMERO, :REMETENTE_COMPLEMENTO,
   :REMETENTE_BAIRRO, :REMETENTE_EMAIL, :REMETENTE_CEP, :REMETENTE_CIDADE, :REMETENTE_UF,
   :REMETENTE_CIDADE_CODIGO_IBGE, :REMETENTE_PAIS, :REMETENTE_PAIS_CODIGO_IBGE, :REMETENTE_TIPO_ENDERECO,
   :REMETENTE_ID_LOCAL_ENTREGA, :REMETENTE_ID_PROPRIEDADE_RURAL, :REMETENTE_ID_CIDADE_REGIAO,
   :REMETENTE_MODELO_DOCUMENTO,
   :DESTINATARIO_ID_ENTIDADE, :DESTINATARIO_CNPJ, :DESTINATARIO_CPF, :DESTINATARIO_INSCRI_ESTADUAL,
   :DESTINATARIO_RAZAO_SOCIAL, :DESTINATARIO_FONE, :DESTINATARIO_LOGRADOURO, :DESTINATARIO_NUMERO,
   :DESTINATARIO_COMPLEMENTO, :DESTINATARIO_BAIRRO, :DESTINATARIO_EMAIL, :DESTINATARIO_CEP, :DESTINATARIO_CIDADE,
   :DESTINATARIO_UF, :DESTINATARIO_CIDADE_COD_IBGE, :DESTINATARIO_PAIS, :DESTINATARIO_PAIS_CODIGO_IBGE,
   :DESTINATARIO_TIPO_ENDERECO, :DESTINATARIO_ID_LOCAL_ENTREGA, :DESTINATARIO_ID_PROPRIEDADE, :DESTINATARIO_ISUF,
   :TOMADOR_PAPEL, :TOMADOR_ID_ENTIDADE, :TOMADOR_CNPJ, :TOMADOR_CPF, :TOMADOR_INSCRICAO_ESTADUAL,
   :TOMADOR_RAZAO_SOCIAL, :TOMADOR_NOME_FANTASIA, :TOMADOR_TELEFONE, :TOMADOR_LOGRADOURO, :TOMADOR_NUMERO,
   :TOMADOR_COMPLEMENTO, :TOMADOR_BAIRRO, :TOMADOR_EMAIL, :TOMADOR_CEP, :TOMADOR_CIDADE, :TOMADOR_UF,
   :TOMADOR_CIDADE_CODIGO_IBGE, :TOMADOR_PAIS, :TOMADOR_PAIS_CODIGO_IBGE, :TOMADOR_TIPO_ENDERECO,
   :TOMADOR_ID_LOCAL_ENTREGA, :TOMADOR_ID_PROPRIEDADE_RURAL,
   :EXPEDIDOR_ID_ENTIDADE, :EXPEDIDOR_CNPJ, :EXPEDIDOR_CPF, :EXPEDIDOR_INSCRICAO_ESTADUAL, :EXPEDIDOR_RAZAO_SOCIAL,
   :EXPEDIDOR_FONE, :EXPEDIDOR_ENDERECO, :EXPEDIDOR_NUMERO, :EXPEDIDOR_COMPLEMENTO, :EXPEDIDOR_BAIRRO,
   :EXPEDIDOR_CEP, :EXPEDIDOR_CIDADE, :EXPEDIDOR_UF, :EXPEDIDOR_CIDADE_CODIGO_IBGE, :EXPEDIDOR_PAIS,
   :EXPEDIDOR_PAIS_CODIGO_IBGE, :EXPEDIDOR_TIPO_ENDERECO, :EXPEDIDOR_ID_LOCAL_ENTREGA, :EXPEDIDOR_ID_PROPRIEDADE,
   :RECEBEDOR_ID_ENTIDADE, :RECEBEDOR_CNPJ, :RECEBEDOR_CPF, :RECEBEDOR_INSCRICAO_ESTADUAL, :RECEBEDOR_RAZAO_SOCIAL,
   :RECEBEDOR_FONE, :RECEBEDOR_ENDERECO, :RECEBEDOR_NUMERO, :RECEBEDOR_COMPLEMENTO, :RECEBEDOR_BAIRRO,
   :RECEBEDOR_CEP, :RECEBEDOR_CIDADE, :RECEBEDOR_UF, :RECEBEDOR_CIDADE_CODIGO_IBGE, :RECEBEDOR_PAIS,
   :RECEBEDOR_PAIS_CODIGO_IBGE, :RECEBEDOR_TIPO_ENDERECO, :RECEBEDOR_ID_LOCAL_ENTREGA, :RECEBEDOR_ID_PROPRIEDADE,
   :RETIRADA_DIFERENTE, :RETIRADA_CNPJ, :RETIRADA_RAZAO_SOCIAL, :RETIRADA_ENDERECO, :RETIRADA_NUMERO,
   :RETIRADA_BAIRRO, :RETIRADA_CEP, :RETIRADA_CIDADE, :RETIRADA_UF, :RETIRADA_CIDADE_COD_IBGE,
   :CTESUB_CH_ACESSO_CTE_ORIGINAL, :CTESUB_CONTRIBUINTE, :CTESUB_NAO_CONTRIBUINTE, :CTESUB_TOMADOR_ICMS,
   :CTESUB_CHV_CTE_EMITIDO_TOMADOR, :CTESUB_CHV_NFE_EMITIDO_TOMADOR, :CTESUB_INF_NFE_CTE_TOMADOR,
   :CTESUB_CH_ACESSO_CTE, :CTESUB_CH_ACESSO_NFE, :CTESUB_CNPJ, :CTESUB_VALOR_DOCUMENTO, :CTESUB_MODELO_DOCUMENTO,
   :CTESUB_SERIE, :CTESUB_SUBSERIE, :CTESUB_NUMERO_DOCUMENTO, :CTESUB_DATA_EMISSAO, :CTESUB_CH_ACESSO_ANULACAO,
   :CTEANU_CH_ACESSO_ANULADA, :CTEANU_DATA_DECLARA_NAO_ICMS,
   :MRODO_RNTRC, :MRODO_CODIGO_VEICULO, :MRODO_DATA_PREVISAO_ENTREGA, :MRODO_LOTACAO, :MRODO_MOTORISTA_ID_ENTIDADE,
   :MRODO_MOTORISTA_NOME, :MRODO_CPF))sql";

// The insert's columns without ORIGEM. A row whose status, access key, protocol, emission form or close
// flag was stored by someone else since it was read is not touched (the managers own those columns). A null
// close flag is 0: a new row leaves it to the column's default.
const char* const kModifyCte = R"sql(
UPDATE TALMO_FIS.CTE
   SET id_cte = :ID_CTE, codigo_empresa = :CODIGO_EMPRESA, emitente_id_entidade = :EMITENTE_ID_ENTIDADE,
       situacao = :SITUACAO, modelo_documento_fiscal = :MODELO_DOCUMENTO_FISCAL, serie = :SERIE,
       numero_documento = :NUMERO_DOCUMENTO, data_emissao = :DATA_EMISSAO, data_saida = :DATA_SAIDA,
       data_prestacao_servico = :DATA_PRESTACAO_SERVICO, usuario_criacao = :USUARIO_CRIACAO, tipo_cte = :TIPO_CTE,
       tipo_servico = :TIPO_SERVICO, forma_pagamento = :FORMA_PAGAMENTO, modal = :MODAL,
       versao_modal = :VERSAO_MODAL, tipo_impressao = :TIPO_IMPRESSAO, forma_emissao = :FORMA_EMISSAO,
       tipo_ambiente = :TIPO_AMBIENTE, processo_emissao_cte = :PROCESSO_EMISSAO_CTE,
       processo_emissao_cte_versao = :PROCESSO_EMISSAO_CTE_VERSAO, contingencia_data = :CONTINGENCIA_DATA,
       chave_acesso = :CHAVE_ACESSO, chave_acesso_dv = :CHAVE_ACESSO_DV,
       chave_acesso_referenciado = :CHAVE_ACESSO_REFERENCIADO,
       chave_acesso_complemento = :CHAVE_ACESSO_COMPLEMENTO, id_cte_substituido = :ID_CTE_SUBSTITUIDO,
       id_categoria_cte = :ID_CATEGORIA_CTE, id_rota_transportadora = :ID_ROTA_TRANSPORTADORA, cfop = :CFOP,
       id_cidade_local_emissao = :ID_CIDADE_LOCAL_EMISSAO,
       id_cidade_inicio_prestacao = :ID_CIDADE_INICIO_PRESTACAO,
       id_cidade_fim_prestacao = :ID_CIDADE_FIM_PRESTACAO,
       valor_prestacao_servico_total = :VALOR_PRESTACAO_SERVICO_TOTAL,
       valor_prestacao_serv_receber = :VALOR_PRESTACAO_SERV_RECEBER, valor_total_carga = :VALOR_TOTAL_CARGA,
       produto_predominante = :PRODUTO_PREDOMINANTE, registro_ciot = :REGISTRO_CIOT,
       cnpj_responsavel_ciot = :CNPJ_RESPONSAVEL_CIOT,
       desativar_validacao_cnd_remet = :DESATIVAR_VALIDACAO_CND_REMET,
       desativar_validacao_cnd_dest = :DESATIVAR_VALIDACAO_CND_DEST,
       emissor_doc_anterior_papel = :EMISSOR_DOC_ANTERIOR_PAPEL,
       icms_cst = :ICMS_CST, icms_base_calculo = :ICMS_BASE_CALCULO, icms_aliquota = :ICMS_ALIQUOTA,
       icms_aliquota_reducao = :ICMS_ALIQUOTA_REDUCAO, icms_valor = :ICMS_VALOR,
       icms_simples_nacional = :ICMS_SIMPLES_NACIONAL, icms_base_zero = nvl(CAST(:ICMS_BASE_ZERO AS numeric),0),
       situacao_tributaria_pis_cofins = :SITUACAO_TRIBUTARIA_PIS_COFINS, aliquota_pis = :ALIQUOTA_PIS,
       aliquota_cofins = :ALIQUOTA_COFINS, difa_base_calc_uf_destino = :DIFA_BASE_CALC_UF_DESTINO,
       difa_aliquota_uf_destino = :DIFA_ALIQUOTA_UF_DESTINO,
       difa_aliquota_interestadual = :DIFA_ALIQUOTA_INTERESTADUAL,
       difa_percentual_partilha = :DIFA_PERCENTUAL_PARTILHA,
       difa_valor_icms_uf_destino = :DIFA_VALOR_ICMS_UF_DESTINO,
       difa_valor_icms_uf_inicio = :DIFA_VALOR_ICMS_UF_INICIO,
       difa_percentual_combate_pobre = :DIFA_PERCENTUAL_COMBATE_POBRE,
       difa_valor_combate_pobreza = :DIFA_VALOR_COMBATE_POBREZA,
       difa_aliquota_reducao_uf_dest = :DIFA_ALIQUOTA_REDUCAO_UF_DEST,
       forma_calculo_difal = nvl(CAST(:FORMA_CALCULO_DIFAL AS varchar),'U'),
       emitente_cnpj = :EMITENTE_CNPJ, emitente_inscricao_estadual = :EMITENTE_INSCRICAO_ESTADUAL,
       emitente_razao_social = :EMITENTE_RAZAO_SOCIAL, emitente_nome_fantasia = :EMITENTE_NOME_FANTASIA,
       emitente_fone = :EMITENTE_FONE, emitente_logradouro = :EMITENTE_LOGRADOURO,
       emitente_numero = :EMITENTE_NUMERO, emitente_complemento = :EMITENTE_COMPLEMENTO,
       emitente_bairro = :EMITENTE_BAIRRO, emitente_cep = :EMITENTE_CEP, emitente_cidade = :EMITENTE_CIDADE,
       emitente_uf = :EMITENTE_UF, emitente_cidade_codigo_ibge = :EMITENTE_CIDADE_CODIGO_IBGE,
       emitente_pais = :EMITENTE_PAIS, emitente_pais_codigo_ibge = :EMITENTE_PAIS_CODIGO_IBGE,
       emitente_uf_codigo_ibge = :EMITENTE_UF_CODIGO_IBGE,
       remetente_id_entidade = :REMETENTE_ID_ENTIDADE, remetente_cnpj = :REMETENTE_CNPJ,
       remetente_cpf = :REMETENTE_CPF, remetente_inscricao_estadual = :REMETENTE_INSCRICAO_ESTADUAL,
       remetente_razao_social = :REMETENTE_RAZAO_SOCIAL, remetente_nome_fantasia = :REMETENTE_NOME_FANTASIA,
       remetente_fone = :REMETENTE_FONE, remetente_logradouro = :REMETENTE_LOGRADOURO,
       remetente_numero = :REMETENTE_NUMERO, remetente_complemento = :REMETENTE_COMPLEMENTO,
       remetente_bairro = :REMETENTE_BAIRRO, remetente_email = :REMETENTE_EMAIL, remetente_cep = :REMETENTE_CEP,
       remetente_cidade = :REMETENTE_CIDADE, remetente_uf = :REMETENTE_UF,
       remetente_cidade_codigo_ibge = :REMETENTE_CIDADE_CODIGO_IBGE, remetente_pais = :REMETENTE_PAIS,
       remetente_pais_codigo_ibge = :REMETENTE_PAIS_CODIGO_IBGE,
       remetente_tipo_endereco = :REMETENTE_TIPO_ENDERECO,
       remetente_id_local_entrega = :REMETENTE_ID_LOCAL_ENTREGA,
       remetente_id_propriedade_rural = :REMETENTE_ID_PROPRIEDADE_RURAL,
       remetente_id_cidade_regiao = :REMETENTE_ID_CIDADE_REGIAO,
       remetente_modelo_documento = :REMETENTE_MODELO_DOCUMENTO,
       destinatario_id_entidade = :DESTINATARIO_ID_ENTIDADE, destinatario_cnpj = :DESTINATARIO_CNPJ,
       destinatario_cpf = :DESTINATARIO_CPF, destinatario_inscri_estadual = :DESTINATARIO_INSCRI_ESTADUAL,
       destinatario_razao_social = :DESTINATARIO_RAZAO_SOCIAL, destinatario_fone = :DESTINATARIO_FONE,
       destinatario_logradouro = :DESTINATARIO_LOGRADOURO, destinatario_numero = :DESTINATARIO_NUMERO,
       destinatario_complemento = :DESTINATARIO_COMPLEMENTO, destinatario_bairro = :DESTINATARIO_BAIRRO,
       destinatario_email = :DESTINATARIO_EMAIL, destinatario_cep = :DESTINATARIO_CEP,
       destinatario_cidade = :DESTINATARIO_CIDADE, destinatario_uf = :DESTINATARIO_UF,
       destinatario_cidade_cod_ibge = :DESTINATARIO_CIDADE_COD_IBGE, destinatario_pais = :DESTINATARIO_PAIS,
       destinatario_pais_codigo_ibge = :DESTINATARIO_PAIS_CODIGO_IBGE,
       destinatario_tipo_endereco = :DESTINATARIO_TIPO_ENDERECO,
       destinatario_id_local_entrega = :DESTINATARIO_ID_LOCAL_ENTREGA,
       destinatario_id_propriedade = :DESTINATARIO_ID_PROPRIEDADE, destinatario_isuf = :DESTINATARIO_ISUF,
       tomador_papel = :TOMADOR_PAPEL, tomador_id_entidade = :TOMADOR_ID_ENTIDADE, tomador_cnpj = :TOMADOR_CNPJ,
       tomador_cpf = :TOMADOR_CPF, tomador_inscricao_estadual = :TOMADOR_INSCRICAO_ESTADUAL,
       tomador_razao_social = :TOMADOR_RAZAO_SOCIAL, tomador_nome_fantasia = :TOMADOR_NOME_FANTASIA,
       tomador_telefone = :TOMADOR_TELEFONE, tomador_logradouro = :TOMADOR_LOGRADOURO,
       tomador_numero = :TOMADOR_NUMERO, tomador_complemento = :TOMADOR_COMPLEMENTO,
       tomador_bairro = :TOMADOR_BAIRRO, tomador_email = :TOMADOR_EMAIL, tomador_cep = :TOMADOR_CEP,
       tomador_cidade = :TOMADOR_CIDADE, tomador_uf = :TOMADOR_UF,
       tomador_cidade_codigo_ibge = :TOMADOR_CIDADE_CODIGO_IBGE, tomador_pais = :TOMADOR_PAIS,
       tomador_pais_codigo_ibge = :TOMADOR_PAIS_CODIGO_IBGE, tomador_tipo_endereco = :TOMADOR_TIPO_ENDERECO,
       tomador_id_local_entrega = :TOMADOR_ID_LOCAL_ENTREGA,
       tomador_id_propriedade_rural = :TOMADOR_ID_PROPRIEDADE_RURAL,
       expedidor_id_entidade = :EXPEDIDOR_ID_ENTIDADE, expedidor_cnpj = :EXPEDIDOR_CNPJ,
       expedidor_cpf = :EXPEDIDOR_CPF, expedidor_inscricao_estadual = :EXPEDIDOR_INSCRICAO_ESTADUAL,
       expedidor_razao_social = :EXPEDIDOR_RAZAO_SOCIAL, expedidor_fone = :EXPEDIDOR_FONE,
       expedidor_endereco = :EXPEDIDOR_ENDERECO, expedidor_numero = :EXPEDIDOR_NUMERO,
       expedidor_complemento = :EXPEDIDOR_COMPLEMENTO, expedidor_bairro = :EXPEDIDOR_BAIRRO,
       expedidor_cep = :EXPEDIDOR_CEP, expedidor_cidade = :EXPEDIDOR_CIDADE, expedidor_uf = :EXPEDIDOR_UF,
       expedidor_cidade_codigo_ibge = :EXPEDIDOR_CIDADE_CODIGO_IBGE, expedidor_pais = :EXPEDIDOR_PAIS,
       expedidor_pais_codigo_ibge = :EXPEDIDOR_PAIS_CODIGO_IBGE,
       expedidor_tipo_endereco = :EXPEDIDOR_TIPO_ENDERECO,
       expedidor_id_local_entrega = :EXPEDIDOR_ID_LOCAL_ENTREGA,
       expedidor_id_propriedade = :EXPEDIDOR_ID_PROPRIEDADE,
       recebedor_id_entidade = :RECEBEDOR_ID_ENTIDADE, recebedor_cnpj = :RECEBEDOR_CNPJ,
       recebedor_cpf = :RECEBEDOR_CPF, recebedor_inscricao_estadual = :RECEBEDOR_INSCRICAO_ESTADUAL,
       recebedor_razao_social = :RECEBEDOR_RAZAO_SOCIAL, recebedor_fone = :RECEBEDOR_FONE,
       recebedor_endereco = :RECEBEDOR_ENDERECO, recebedor_numero = :RECEBEDOR_NUMERO,
       recebedor_complemento = :RECEBEDOR_COMPLEMENTO, recebedor_bairro = :RECEBEDOR_BAIRRO,
       recebedor_cep = :RECEBEDOR_CEP, recebedor_cidade = :RECEBEDOR_CIDADE, recebedor_uf = :RECEBEDOR_UF,
       recebedor_cidade_codigo_ibge = :RECEBEDOR_CIDADE_CODIGO_IBGE, recebedor_pais = :RECEBEDOR_PAIS,
       recebedor_pais_codigo_ibge = :RECEBEDOR_PAIS_CODIGO_IBGE,
       recebedor_tipo_endereco = :RECEBEDOR_TIPO_ENDERECO,
       recebedor_id_local_entrega = :RECEBEDOR_ID_LOCAL_ENTREGA,
       recebedor_id_propriedade = :RECEBEDOR_ID_PROPRIEDADE,
       retirada_diferente = :RETIRADA_DIFERENTE, retirada_cnpj = :RETIRADA_CNPJ,
       retirada_razao_social = :RETIRADA_RAZAO_SOCIAL, retirada_endereco = :RETIRADA_ENDERECO,
       retirada_numero = :RETIRADA_NUMERO, retirada_bairro = :RETIRADA_BAIRRO, retirada_cep = :RETIRADA_CEP,
       retirada_cidade = :RETIRADA_CIDADE, retirada_uf = :RETIRADA_UF,
       retirada_cidade_cod_ibge = :RETIRADA_CIDADE_COD_IBGE,
       ctesub_ch_acesso_cte_original = :CTESUB_CH_ACESSO_CTE_ORIGINAL, ctesub_contribuinte = :CTESUB_CONTRIBUINTE,
       ctesub_nao_contribuinte = :CTESUB_NAO_CONTRIBUINTE, ctesub_tomador_icms = :CTESUB_TOMADOR_ICMS,
       ctesub_chv_cte_emitido_tomador = :CTESUB_CHV_CTE_EMITIDO_TOMADOR,
       ctesub_chv_nfe_emitido_tomador = :CTESUB_CHV_NFE_EMITIDO_TOMADOR,
       ctesub_inf_nfe_cte_tomador = :CTESUB_INF_NFE_CTE_TOMADOR, ctesub_ch_acesso_cte = :CTESUB_CH_ACESSO_CTE,
       ctesub_ch_acesso_nfe = :CTESUB_CH_ACESSO_NFE, ctesub_cnpj = :CTESUB_CNPJ,
       ctesub_valor_documento = :CTESUB_VALOR_DOCUMENTO, ctesub_modelo_documento = :CTESUB_MODELO_DOCUMENTO,
       ctesub_serie = :CTESUB_SERIE, ctesub_subserie = :CTESUB_SUBSERIE,
       ctesub_numero_documento = :CTESUB_NUMERO_DOCUMENTO, ctesub_data_emissao = :CTESUB_DATA_EMISSAO,
       ctesub_ch_acesso_anulacao = :CTESUB_CH_ACESSO_ANULACAO,
       cteanu_ch_acesso_anulada = :CTEANU_CH_ACESSO_ANULADA,
       cteanu_data_declara_nao_icms = :CTEANU_DATA_DECLARA_NAO_ICMS,
       mrodo_rntrc = :MRODO_RNTRC, mrodo_codigo_veiculo = :MRODO_CODIGO_VEICULO,
       mrodo_data_previsao_entrega = :MRODO_DATA_PREVISAO_ENTREGA, mrodo_lotacao = :MRODO_LOTACAO,
       mrodo_motorista_id_entidade = :MRODO_MOTORISTA_ID_ENTIDADE, mrodo_motorista_nome = :MRODO_MOTORISTA_NOME,
       mrodo_cpf = :MRODO_CPF
 where id_cte = :id_cte
   and situacao IS NOT DISTINCT FROM :OLD_SITUACAO
   and chave_acesso IS NOT DISTINCT FROM :OLD_CHAVE_ACESSO
   and numero_protocolo IS NOT DISTINCT FROM :OLD_NUMERO_PROTOCOLO
   and forma_emissao IS NOT DISTINCT FROM :OLD_FORMA_EMISSAO
   and coalesce(fechado, 0) = coalesce(CAST(:OLD_FECHADO AS numeric), 0))sql";

// The row is found by the key as it was read, not by the key now in the edited row, so a changed
// key cannot lead to another CTe. No other column takes part in the condition. A key that is no
// longer stored, or a null one, deletes nothing and raises no error; only the number of affected
// rows tells the difference. The statement names the CTe table alone: what becomes of the rows
// that point to the CTe, such as its documents and vehicles, is up to the constraints of the
// database.
const char* const kDeleteCte = R"sql(
DELETE FROM TALMO_FIS.CTE
 WHERE ID_CTE = :OLD_ID_CTE)sql";

// Gives one row for any key, stored or not, so that there is something to edit before the CTe
// exists. The two halves exclude each other: with 10 stored, the first returns its texts and the
// second is empty; with 11 not stored, the first is empty and the second returns ' ', ' ' and 11.
// UNION ALL is enough, as no duplicate can arise. The key is cast because a bare parameter in a
// select list has no column beside it to take its type from. It is returned in both cases so that
// the later update knows its row.
const char* const kObservacoes = R"sql(
SELECT c.observacoes_gerais, c.observacoes_fisco, c.id_cte
  FROM TALMO_FIS.CTE c
 WHERE c.id_cte = :ID_CTE
 UNION ALL
SELECT ' ', ' ', CAST(:ID_CTE AS numeric)
  FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM TALMO_FIS.CTE c WHERE c.id_cte = :ID_CTE))sql";

// Stores the two columns that the insert and the general update leave out, so those statements can
// neither set nor clear them. The CTe must be stored already: for a new CTe 11 the insert comes
// first and this follows, since run the other way round it would find no row, change nothing and
// report no error. That is easy to miss, because the reading query returns a row for 11 even while
// the table has none. The key bound here is the one which that query returned.
const char* const kUpdateObservacoes = R"sql(
UPDATE TALMO_FIS.CTE
   SET OBSERVACOES_GERAIS = :OBSERVACOES_GERAIS,
       OBSERVACOES_FISCO = :OBSERVACOES_FISCO
 WHERE ID_CTE = :OLD_ID_CTE)sql";

} // namespace

// :ID_CTE chooses the branch. At 0 the filters apply; at 57 the first branch is off and CTe 57
// comes back whatever the filters say; a null gives no rows at all. Company, period, freight
// letter, document number, shipped invoice and vehicle are skipped when null or 0. The emitter and
// the status are not optional: an unknown emitter code, or all five status flags off, empties the
// list. A null status counts as 'D'. The period includes both of its ends, so a final date without
// a time leaves out later hours of that day if the column stores them.
QStringList sqlMainTable() { return linhas(kMainTable); }

// Columns and values pair by position, so a new column goes into the same place in both lists, and
// into the update too if it can be edited later. The key is bound by the caller and so must be
// known before the insert. A named column bound to null stores null, not the table's default; just
// two have a fallback, ICMS_BASE_ZERO with 0 and FORMA_CALCULO_DIFAL with 'U', and their casts
// give the type that a bare null lacks. Columns left out take their defaults. ORIGEM is written
// here and in no other statement, so it keeps its first value.
QStringList sqlInsertCte() { return linhas(kInsertCte); }

// The OLD_ parameters need the values as read, even where the same column is being changed: going
// from 'D' to 'P' binds 'P' to SITUACAO and 'D' to OLD_SITUACAO. If the row has become 'A'
// meanwhile, no row matches and nothing is stored, without an SQL error, so the caller has to look
// at the affected row count. IS NOT DISTINCT FROM takes two nulls as equal; with a plain = a CTe
// that has no access key yet could never be saved. Every listed column is overwritten, so a
// parameter left null clears its column, USUARIO_CRIACAO included.
QStringList sqlModifyCte() { return linhas(kModifyCte); }

// The statement needs one parameter, :OLD_ID_CTE, the same name that the observations' update uses
// for its key, while the reading queries and the insert take theirs as :ID_CTE. A caller that
// fills parameters by name must supply the key as it was read under the OLD_ name; bound only as
// :ID_CTE, it would leave this statement without a value.
QStringList sqlDeleteCte() { return linhas(kDeleteCte); }

// One key serves the whole query, but :ID_CTE stands in it three times: to find the stored row, as
// the returned key of the blank row, and in the test that no stored row exists. All three must get
// the same value, or the halves would no longer exclude each other and could give two rows or
// none. The list selects the same two texts, so a list row read earlier keeps the former ones
// after an observations update until it is read again.
QStringList sqlObservacoes() { return linhas(kObservacoes); }

// Both texts are written together, so a caller that changes one must bind the other with its
// present value; a null there would wipe it. The parameters bear the names of the columns that the
// reading query returns, which lets a row read there supply them directly, with its id_cte as
// :OLD_ID_CTE. The blank row's single spaces are ordinary values: stored untouched, they leave ' '
// in the columns, not null.
QStringList sqlUpdateObservacoes() { return linhas(kUpdateObservacoes); }

// The list's own text inside: the row has the columns, looked-up ones included, that a re-read gives it.
QStringList sqlMainTableRow()
{
    // The list is wrapped instead of extended because it ends with ORDER BY, after which no WHERE
    // may follow; inside a derived table that ending is allowed. The same :ID_CTE works twice.
    // With 57, the inner text turns its filtered branch off and fetches CTe 57 alone, and the
    // outer condition then confirms it. A CTe just saved is thus found even if it no longer fits
    // the filters on screen. With 0, the filtered branch would run in full and the outer condition
    // would then discard its rows, so a real key is needed here.
    QStringList sql{QStringLiteral("SELECT * FROM (")};
    // The whole list is appended element by element, so its lines stay separate and its two clause
    // markers still stand alone on theirs, now inside the parentheses and one place further down:
    // element n of the list is element n + 1 here. Every parameter of the list is still in the
    // text and needs a binding, even though the key makes the filters idle. A CTe without a
    // carrier, city or category is not lost, since the look-ups are left joins from a one-row
    // select and leave nulls for what they do not find.
    sql << sqlMainTable() << QStringLiteral(") linha") << QStringLiteral(" WHERE linha.id_cte = :ID_CTE");
    // The result has three elements more than the list: the opening select, the closing
    // parenthesis with its alias, and the condition. Since its columns come from SELECT * over the
    // list, a column added to the list appears here as well, with no second place to keep in step.
    // The key leaves a single CTe, so no order is set outside. The text is built anew at each call
    // and returned by value, so a caller may put conditions into its own copy without changing
    // what the next call gets.
    return sql;
}

} // namespace cte
