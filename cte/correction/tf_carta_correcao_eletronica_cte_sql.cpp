// The statements of the correction-letter register.
#include "cte/correction/tf_carta_correcao_eletronica_cte_sql.h"
#include "platform/db/sql_text.h"

namespace cte::cce_sql {

// The trip's departure date comes first, so that DATA_SAIDA is the trip's; the CTe's own column follows
// as DATA_SAIDA_1.
QStringList cte()
{
    // Returns no row unless the CTe is closed and has situation 'A', so an empty result also means
    // that it cannot be corrected here. The trip is a left join: a CTe without one still appears,
    // with a null departure date. TOMADOR_PAPEL picks the service taker's entity and name
    // together: 3 gives the DESTINATARIO columns, 4 the TOMADOR ones, and a value outside 0 to 4
    // gives null. Both CASEs must keep the same mapping, or the name shown and the entity e-mailed
    // would differ.
    return db::sqlLines(uR"sql(
        SELECT V.DATA_SAIDA,
               C.*,
               CASE C.TIPO_SERVICO
                 WHEN 0 THEN 'Normal'
                 WHEN 1 THEN 'Subcontratação'
                 WHEN 2 THEN 'Redespacho'
                 WHEN 3 THEN 'Redespacho Intermediário'
                 WHEN 4 THEN 'Vinculado a Multimodal'
               END DESCRICAO_TIPO_SERVICO,
               CASE C.TIPO_CTE
                 WHEN 0 THEN 'Normal'
                 WHEN 1 THEN 'Complemento de Valores'
                 WHEN 2 THEN 'Anulação de Valores'
                 WHEN 3 THEN 'Substitutivo'
               END DESCRICAO_TIPO_CTE,
               SUBSTR(PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_NOTA,
               SUBSTR(PKG_CTE.DESCRICAO_FORMA_EMISSAO(C.FORMA_EMISSAO), 1, 100) MODO,
               NVL(C.NUMERO_PROTOCOLO, '') || ' - ' ||
                 NVL(TO_CHAR(C.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS'), '') PROTOCOLO,
               NVL(C.NUMERO_PROTOCOLO_CANCELAMENTO, '') || ' - ' ||
                 NVL(TO_CHAR(C.DATA_CANCELAMENTO, 'dd/mm/yyyy HH24:MI:SS'), '') PROTOCOLO_CANCELAMENTO,
               E.CPF_CNPJ CNPJ,
               E.NOME,
               NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) VALOR_PREST_SERVICO_TOTAL,
               CASE C.TOMADOR_PAPEL
                 WHEN 0 THEN C.REMETENTE_ID_ENTIDADE
                 WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE
                 WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE
                 WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE
                 WHEN 4 THEN C.TOMADOR_ID_ENTIDADE
               END ID_ENTIDADE_EMAIL,
               CASE C.TOMADOR_PAPEL
                 WHEN 0 THEN C.REMETENTE_RAZAO_SOCIAL
                 WHEN 1 THEN C.EXPEDIDOR_RAZAO_SOCIAL
                 WHEN 2 THEN C.RECEBEDOR_RAZAO_SOCIAL
                 WHEN 3 THEN C.DESTINATARIO_RAZAO_SOCIAL
                 WHEN 4 THEN C.TOMADOR_RAZAO_SOCIAL
               END TMP_RAZAO_SOCIAL_TOMADOR
          FROM TALMO_FIS.CTE C
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
          LEFT JOIN TALMO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = C.ID_CTE_VIAGEM
         WHERE C.ID_CTE = :ID_CTE
           AND C.FECHADO = 1
           AND C.SITUACAO = 'A'
        )sql");
}

// EMAIL: the last e-mail's date, two blanks and its user; the two blanks alone when never e-mailed.
QStringList letters()
{
    // The items are counted in a subquery, so each letter stays one row and one without items
    // shows 0. Letters with event 0 come first, then the numbered ones in order; the key separates
    // equal numbers.
    return db::sqlLines(uR"sql(
        SELECT CCE.*,
               C.CHAVE_ACESSO,
               NVL(TO_CHAR(CCE.DATA_ULTIMO_EMAIL, 'dd/mm/yyyy HH24:MI:SS'), '') || '  ' ||
                 NVL(CCE.USUARIO_ULTIMO_EMAIL, '') EMAIL,
               (SELECT COUNT(*)
                  FROM TALMO_FIS.CTE_CCE_ITEM I
                 WHERE I.ID_CTE_CCE = CCE.ID_CTE_CCE) QTDE_CAMPOS_ALTERADOS
          FROM TALMO_FIS.CTE_CCE CCE
          JOIN TALMO_FIS.CTE C ON C.ID_CTE = CCE.ID_CTE
         WHERE CCE.ID_CTE = :ID_CTE
         ORDER BY CCE.SEQUENCIAL_EVENTO, CCE.ID_CTE_CCE
        )sql");
}

// Writes the two columns that the letters' EMAIL text is built from, so the list has to be read
// again to show them.
QStringList letterEmailUpdate()
{
    // The key comes in as OLD_ID_CTE_CCE, the name the caller has to bind. Each run overwrites the
    // previous date and user, so only the last e-mail is kept.
    return db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.CTE_CCE
           SET DATA_ULTIMO_EMAIL = :DATA_ULTIMO_EMAIL,
               USUARIO_ULTIMO_EMAIL = :USUARIO_ULTIMO_EMAIL
         WHERE ID_CTE_CCE = :OLD_ID_CTE_CCE
        )sql");
}

QStringList parameters()
{
    // EXISTS gives the permission as 1 or 0 and keeps one row per company, however often the user
    // is listed. User names are compared without case or outer blanks. A company without
    // parameters gives no row at all, which is different from a permission of 0.
    return db::sqlLines(uR"sql(
        SELECT P.CTE_CCE_CONDICAO_USO,
               P.VALIDA_SEGURO_MOTORISTA,
               P.DIAS_ALERTA_VECTO_SEGURO,
               CASE WHEN EXISTS (SELECT 1
                                   FROM TALMO_VEN.PARAMETROS_USUARIO_CCE_CTE U
                                  WHERE U.CODIGO_EMPRESA = P.CODIGO_EMPRESA
                                    AND UPPER(TRIM(U.USUARIO)) = UPPER(TRIM(SESSION_USER)))
                    THEN 1 ELSE 0 END POSSUI_PERMISSAO_CCE
          FROM TALMO_VEN.PARAMETROS P
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql");
}

// Letters never registered carry 0 and do not raise the number.
QStringList nextEvent()
{
    // The aggregate gives one row even for a CTe without letters, and NVL then makes the number 1.
    // Events 0, 1 and 2 give 3. A pending letter counts too: with one held under 3 the next number
    // is 4, so a number that may be in use is not drawn twice.
    return db::sqlLines(uR"sql(
        SELECT NVL(MAX(CCE.SEQUENCIAL_EVENTO), 0) + 1 ID_EVENTO
          FROM TALMO_FIS.CTE_CCE CCE
         WHERE CCE.ID_CTE = :ID_CTE
        )sql");
}

QStringList userPreferences()
{
    // The session's user is matched to an employee by user name and the preferences are found by
    // that employee's entity. A user without an employee record or without preferences gets no
    // row, so the caller needs a default.
    return db::sqlLines(uR"sql(
        SELECT UP.UTILIZA_IMPRESSAO_EDOC,
               UP.IMPRESSORA
          FROM TALMO.USUARIO_PREFERENCIAS UP
          JOIN TALMO_RH.FUNCIONARIO F ON F.ID_ENTIDADE = UP.ID_ENTIDADE
         WHERE UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(SESSION_USER))
        )sql");
}

QStringList edocParameters()
{
    // Takes every column of the company's row, so a reader finds by name whatever the table holds;
    // a company without a row gives an empty result.
    return db::sqlLines(uR"sql(
        SELECT P.*
          FROM TALMO_NFE.PARAMETROS P
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql");
}

// The book: fiscal books when the order category writes them, else the accounts when it books them.
QStringList closedPeriod()
{
    // The first true condition wins: a category with both flags is checked only against the fiscal
    // books ('I'), and the accounts ('C') are asked only without LIVRO_FISCAL. With neither flag
    // no book can be closed, hence 'N'. The inner joins leave no row for a CTe whose category is
    // not found, so an empty result is not the same as 'N'.
    return db::sqlLines(uR"sql(
        SELECT CASE
                 WHEN NVL(CP.LIVRO_FISCAL, 0) = 1 THEN
                   PKG_FECHAMENTO.CONSULTA_FECHAMENTO(C.CODIGO_EMPRESA, C.DATA_EMISSAO, 'CTE', C.ID_CTE, 'I')
                 WHEN NVL(CP.CONTABILIZAR, 0) = 1 THEN
                   PKG_FECHAMENTO.CONSULTA_FECHAMENTO(C.CODIGO_EMPRESA, C.DATA_EMISSAO, 'CTE', C.ID_CTE, 'C')
                 ELSE 'N'
               END FECHADO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.CATEGORIA_CTE CC ON CC.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
          JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = CC.SEQUENCIAL_CATEGORIA_PEDIDO
         WHERE C.ID_CTE = :P_ID_CTE
        )sql");
}

// The zone of the CTe's company state, for the event's date and time.
QStringList eventDate()
{
    // A left join, so a company whose state is not registered still gives a row, with a null zone
    // that the reader has to handle.
    return db::sqlLines(uR"sql(
        SELECT ES.FUSO_HORARIO FUSO
          FROM TALMO_FIS.CTE C
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
          LEFT JOIN TALMO_MAT.ESTADO ES ON ES.UF = E.UF
         WHERE C.ID_CTE = :ID_CTE
        )sql");
}

QStringList letterExists()
{
    // Both keys must match: a letter that exists but belongs to another CTe counts as absent. The
    // result is one row or none.
    return db::sqlLines(uR"sql(
        SELECT 1 EXISTE
          FROM TALMO_FIS.CTE_CCE
         WHERE ID_CTE_CCE = :ID_CTE_CCE
           AND ID_CTE = :ID_CTE
        )sql");
}

QStringList itemExists()
{
    // As with the letters, the item must belong to the letter given; the item's key alone is not
    // enough.
    return db::sqlLines(uR"sql(
        SELECT 1 EXISTE
          FROM TALMO_FIS.CTE_CCE_ITEM
         WHERE ID_CTE_CCE = :ID_CTE_CCE
           AND ID_CTE_CCE_ITEM = :ID_CTE_CCE_ITEM
        )sql");
}

QStringList itemToSendExists()
{
    // Tells whether the letter has anything for the authority: one marked item is enough, hence
    // the LIMIT. A null mark counts as not to be sent, as it does in the other statements that
    // read it.
    return db::sqlLines(uR"sql(
        SELECT 1 EXISTE
          FROM TALMO_FIS.CTE_CCE_ITEM
         WHERE ID_CTE_CCE = :ID_CTE_CCE
           AND NVL(ENVIA_TAG_SEFAZ, 0) = 1
         LIMIT 1
        )sql");
}

QStringList insertLetter()
{
    // A letter starts with event 0, the sign of never sent: nextEvent is not raised by it and
    // otherPendingLetter passes over it. The real number arrives with registerLetter or
    // storePending. Date and user come from the database session, so the station's clock has no
    // part in it.
    return db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIS.CTE_CCE (ID_CTE_CCE, ID_CTE, DATA_CRIACAO, USUARIO_CRIACAO, SEQUENCIAL_EVENTO, CONDICAO_USO)
        VALUES (:ID_CTE_CCE, :ID_CTE, LOCALTIMESTAMP(0), SESSION_USER, 0, :CONDICAO_USO)
        )sql");
}

QStringList insertItem()
{
    // Keeps the corrected value and the old one side by side. ENVIA_TAG_SEFAZ decides whether the
    // item is among those to send: without a 1 it is stored, but itemToSendExists and
    // registeredCorrections leave it out.
    return db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIS.CTE_CCE_ITEM (ID_CTE_CCE_ITEM, ID_CTE_CCE, DATA_CRIACAO, USUARIO_CRIACAO, ID_TAG_CCE_CTE,
                                            VALOR_ALTERADO, NUMERO_ITEM_ALTERADO, ID_ITEM_ALTERADO, VALOR_OLD,
                                            ENVIA_TAG_SEFAZ)
        VALUES (:ID_CTE_CCE_ITEM, :ID_CTE_CCE, LOCALTIMESTAMP(0), SESSION_USER, :ID_TAG_CCE_CTE,
                :VALOR_ALTERADO, :NUMERO_ITEM_ALTERADO, :ID_ITEM_ALTERADO, :VALOR_OLD,
                :ENVIA_TAG_SEFAZ)
        )sql");
}

QStringList storedItems()
{
    // Returns only the keys, which can be compared with the items being saved; deleteItem then
    // takes such a key.
    return db::sqlLines(uR"sql(
        SELECT ID_CTE_CCE_ITEM
          FROM TALMO_FIS.CTE_CCE_ITEM
         WHERE ID_CTE_CCE = :ID_CTE_CCE
        )sql");
}

QStringList deleteItem()
{
    // Removes a single item by its own key and does not check the letter, so the key should come
    // from that letter's stored items.
    return db::sqlLines(uR"sql(
        DELETE FROM TALMO_FIS.CTE_CCE_ITEM
         WHERE ID_CTE_CCE_ITEM = :ID_CTE_CCE_ITEM
        )sql");
}

QStringList correctionStep()
{
    // The argument is passed by name, so the call depends on the procedure's parameter name and
    // not on its position. The statement returns no rows.
    return db::sqlLines(uR"sql(
        CALL PKG_CTE.GERAR_CORRECAO_CTE(p_id_cte_cce => :P_ID_CTE_CCE)
        )sql");
}

// Corrections sent by the CTe's registered letters other than this one, by event number.
QStringList registeredCorrections()
{
    // The order matters to a reader that applies the rows in turn: when events 1 and 2 change the
    // same field, the value of event 2 comes last. The protocol test leaves out pending letters,
    // which have a number but no confirmed registration. An item without a number counts as item
    // 1, so that it meets the same key as one stored with 1.
    return db::sqlLines(uR"sql(
        SELECT T.GRUPO_SEFAZ,
               T.CAMPO_SEFAZ,
               I.VALOR_ALTERADO,
               NVL(I.NUMERO_ITEM_ALTERADO, 1) NUMERO_ITEM_ALTERADO
          FROM TALMO_FIS.CTE_CCE CCE
          JOIN TALMO_FIS.CTE_CCE_ITEM I ON I.ID_CTE_CCE = CCE.ID_CTE_CCE
          JOIN TALMO_FIS.TAG_CCE_CTE T ON T.ID_TAG_CCE_CTE = I.ID_TAG_CCE_CTE
         WHERE CCE.ID_CTE = :ID_CTE
           AND CCE.ID_CTE_CCE <> :ID_CTE_CCE
           AND CCE.NUMERO_PROTOCOLO IS NOT NULL
           AND NVL(I.ENVIA_TAG_SEFAZ, 0) = 1
         ORDER BY CCE.SEQUENCIAL_EVENTO, CCE.ID_CTE_CCE, I.ID_CTE_CCE_ITEM
        )sql");
}

QStringList letterItems()
{
    // Joins each item to its tag for the caption and the authority's group and field names; an
    // item whose tag is missing would drop out of the list. The two flags turn null into 0, so
    // readers need no null test. Ordering by key keeps the sequence the same at each reading.
    return db::sqlLines(uR"sql(
        SELECT I.ID_CTE_CCE_ITEM,
               I.ID_CTE_CCE,
               I.DATA_CRIACAO,
               I.USUARIO_CRIACAO,
               I.ID_TAG_CCE_CTE,
               I.VALOR_ALTERADO,
               I.NUMERO_ITEM_ALTERADO,
               I.VALOR_OLD,
               I.ID_ITEM_ALTERADO,
               T.DESCRICAO CAMPO_ALTERADO,
               T.GRUPO_SEFAZ,
               T.CAMPO_SEFAZ,
               T.GRUPO_CTE,
               NVL(I.ENVIA_TAG_SEFAZ, 0) ENVIA_TAG_SEFAZ,
               NVL(T.EXISTE_DEPENDECIA_GRUPO_CTE, 0) EXISTE_DEPENDECIA_GRUPO_CTE,
               T.NOME_GRUPO_CTE_DEPENDENCIA
          FROM TALMO_FIS.CTE_CCE_ITEM I
          JOIN TALMO_FIS.TAG_CCE_CTE T ON T.ID_TAG_CCE_CTE = I.ID_TAG_CCE_CTE
         WHERE I.ID_CTE_CCE = :ID_CTE_CCE
         ORDER BY I.ID_CTE_CCE_ITEM
        )sql");
}

// At most four plates (by vehicle key), then every driver; indice counts the whole list. Only a normal
// or substitute CTe of modal version 3.00 or 4.00 has any.
QStringList observations()
{
    // The LIMIT stands inside the plates' own subquery, so it does not cut the drivers. ORDEM puts
    // plates before drivers, as UNION ALL promises no order. With six vehicles and two drivers,
    // the plates get INDICE 1 to 4 and the drivers 5 and 6. When the CTe fails the tests in C,
    // both joins are empty and there are no rows.
    return db::sqlLines(uR"sql(
        WITH C AS (SELECT C.ID_CTE
                     FROM TALMO_FIS.CTE C
                    WHERE C.ID_CTE = :ID_CTE
                      AND C.TIPO_CTE IN (0, 3)
                      AND C.VERSAO_MODAL IN ('3.00', '4.00')),
             O AS (SELECT * FROM (SELECT 'PLACA' XCAMPO, V.PLACA_VEICULO XTEXTO, 1 ORDEM, V.ID_CTE_VEICULO CHAVE
                                    FROM TALMO_FIS.CTE_VEICULO V
                                    JOIN C ON C.ID_CTE = V.ID_CTE
                                   ORDER BY V.ID_CTE_VEICULO
                                   LIMIT 4) P
                   UNION ALL
                   SELECT 'MOTORISTA', M.NOME, 2, M.ID_CTE_MOTORISTA
                     FROM TALMO_FIS.CTE_MOTORISTA M
                     JOIN C ON C.ID_CTE = M.ID_CTE)
        SELECT O.XCAMPO, O.XTEXTO, ROW_NUMBER() OVER (ORDER BY O.ORDEM, O.CHAVE) INDICE
          FROM O
         ORDER BY INDICE
        )sql");
}

// The company's document-server set-up; cnpj: the company's CGC as its digits.
QStringList edocServerSetup()
{
    // The column names, CNPJ included, are the ones that setarParametrosCookie looks up, so
    // renaming one here breaks the lookup there. If either the parameters or the company is
    // missing there is no row, and that method then works with empty texts.
    return db::sqlLines(uR"sql(
        SELECT P.EDOC_HOST,
               P.EDOC_PORTA,
               P.EDOC_USUARIO,
               P.EDOC_GRUPO,
               P.EDOC_SENHA,
               P.EDOC_DELIMITADOR,
               TALMO.SO_NUMERO(E.CGC) CNPJ
          FROM TALMO_NFE.PARAMETROS P
          JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql");
}

// The service taker's "FA" addresses, each with the company's mail settings.
QStringList emailRecipients()
{
    // The company's settings are joined by the bound code alone, so they repeat on each address.
    // Without a parameters row for the company the inner join removes the addresses too. An
    // address stored twice comes back twice and EnviarXMLCCeDestinatario then mails it twice,
    // since it sends one request per row.
    return db::sqlLines(uR"sql(
        SELECT EE.EMAIL,
               P.SERVIDOR_SMTP,
               P.PORTA_SMTP,
               P.EMAIL_REMETENTE,
               P.USUARIO_AUT_SMTP,
               P.SENHA_EMAIL
          FROM TALMO_VEN.ENTIDADE_EMAIL EE
          JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA
         WHERE EE.ID_ENTIDADE = :ID_ENTIDADE
           AND EE.TIPO_MAIL = 'FA'
         ORDER BY EE.EMAIL
        )sql");
}

// DATA_REGISTRO_EVENTO: the authority's registration time (component) or the database clock (server).
QStringList registerLetter()
{
    // Setting the protocol is what settles a letter: otherPendingLetter stops finding it and its
    // marked items start to appear in registeredCorrections. Number, protocol and text are written
    // in one statement, so a letter is not left half registered.
    return db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.CTE_CCE
           SET SEQUENCIAL_EVENTO = :SEQUENCIAL_EVENTO,
               NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO,
               DATA_REGISTRO_EVENTO = :DATA_REGISTRO_EVENTO,
               XML = :XML,
               TX2 = :TX2
         WHERE ID_CTE_CCE = :ID_CTE_CCE
        )sql");
}

// A letter the authority may hold: its number and the text sent, no protocol.
QStringList storePending()
{
    // These three values together are the mark of a pending letter that otherPendingLetter looks
    // for. The text has to be kept exactly as sent, because enviarCCE posts it again unchanged
    // under the same number.
    return db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.CTE_CCE
           SET SEQUENCIAL_EVENTO = :SEQUENCIAL_EVENTO,
               TX2 = :TX2,
               NUMERO_PROTOCOLO = NULL
         WHERE ID_CTE_CCE = :ID_CTE_CCE
        )sql");
}

QStringList releasePending()
{
    // The test for a null protocol keeps a registered letter from losing its number. Back at 0,
    // the letter no longer raises nextEvent: with events 1 and 2 registered and 3 released, the
    // next number is 3 again instead of 4.
    return db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.CTE_CCE
           SET SEQUENCIAL_EVENTO = 0,
               TX2 = NULL
         WHERE ID_CTE_CCE = :ID_CTE_CCE
           AND NUMERO_PROTOCOLO IS NULL
        )sql");
}

QStringList letterState()
{
    // A letter never sent reads as 0 with null protocol and null text. A number above 0 with text
    // but no protocol is a pending one, and a protocol means registered.
    return db::sqlLines(uR"sql(
        SELECT NVL(SEQUENCIAL_EVENTO, 0) SEQUENCIAL_EVENTO,
               NUMERO_PROTOCOLO,
               TX2
          FROM TALMO_FIS.CTE_CCE
         WHERE ID_CTE_CCE = :ID_CTE_CCE
        )sql");
}

// Held from the number's draw to the registration: a second station's letter of the CTe waits for it.
QStringList lockCte()
{
    // The lock lasts until the transaction ends, so a commit between drawing the number and
    // storing it would let the other station in. Without the lock, two stations that both find
    // event 2 as the highest would both draw 3.
    return db::sqlLines(uR"sql(
        SELECT C.ID_CTE
          FROM TALMO_FIS.CTE C
         WHERE C.ID_CTE = :ID_CTE
           FOR UPDATE
        )sql");
}

// Sent under a number and not settled: no protocol yet, its text kept.
QStringList otherPendingLetter()
{
    // Leaves out the letter in hand, which may be pending itself and is then sent again under its
    // own number. If several others are pending, the one with the lowest event is returned, the
    // one to settle first.
    return db::sqlLines(uR"sql(
        SELECT CCE.ID_CTE_CCE,
               CCE.SEQUENCIAL_EVENTO
          FROM TALMO_FIS.CTE_CCE CCE
         WHERE CCE.ID_CTE = :ID_CTE
           AND CCE.ID_CTE_CCE <> :ID_CTE_CCE
           AND NVL(CCE.SEQUENCIAL_EVENTO, 0) > 0
           AND CCE.NUMERO_PROTOCOLO IS NULL
           AND CCE.TX2 IS NOT NULL
         ORDER BY CCE.SEQUENCIAL_EVENTO
         LIMIT 1
        )sql");
}

// Records that the letter's corrections were applied, apart from its registration: number,
// protocol and text stay as they are.
QStringList markApplied()
{
    // The time is the database's, to the second; a second run replaces the earlier date.
    return db::sqlLines(uR"sql(
        UPDATE TALMO_FIS.CTE_CCE
           SET DATA_APLICACAO = LOCALTIMESTAMP(0)
         WHERE ID_CTE_CCE = :ID_CTE_CCE
        )sql");
}

} // namespace cte::cce_sql
