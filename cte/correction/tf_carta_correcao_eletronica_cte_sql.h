#pragma once
// The statements of the correction-letter register (tf_carta_correcao_eletronica_cte_sql.cpp).
#include <QStringList>

namespace cte::cce_sql {

QStringList cte();               // Q_CTe: the authorised, released CTe (:ID_CTE)
QStringList letters();           // MainTable: the CTe's letters (:ID_CTE)
QStringList letterEmailUpdate(); // UPD_MainTable: the last e-mail's columns only
QStringList parameters();        // Q_Parametros (:CODIGO_EMPRESA)
QStringList nextEvent();         // Q_buscaEvento (:ID_CTE)
QStringList userPreferences();   // Q_UsuarioPreferencias
QStringList edocParameters();    // q_parametros_nfe (:CODIGO_EMPRESA)
QStringList closedPeriod();      // ConsultaFechamentoFiscalContabil (:P_ID_CTE)

// the letter processing and its event text
QStringList eventDate();             // retornaData
QStringList letterExists();          // existeCCe (:ID_CTE, :ID_CTE_CCE)
QStringList itemExists();            // existeItemCCe (:ID_CTE_CCE, :ID_CTE_CCE_ITEM)
QStringList itemToSendExists();      // possuiItemEnviaSefaz (:ID_CTE_CCE)
QStringList insertLetter();          // the letter's row
QStringList insertItem();            // one item's row
QStringList storedItems();           // the letter's stored item keys (:ID_CTE_CCE)
QStringList deleteItem();            // one stored item (:ID_CTE_CCE_ITEM)
QStringList correctionStep();        // PKG_CTE.GERAR_CORRECAO_CTE (:P_ID_CTE_CCE)
QStringList registeredCorrections(); // the CTe's registered corrections to send (:ID_CTE, :ID_CTE_CCE)
QStringList letterItems();           // Q_CTeCCeItem (:ID_CTE_CCE)
QStringList observations();          // Q_ObsCont (:ID_CTE)

// The transmissions and e-mails.
QStringList edocServerSetup();
QStringList emailRecipients();
QStringList registerLetter();
QStringList storePending();
QStringList releasePending();
QStringList letterState();
QStringList lockCte();            // the CTe's row locked for its letters' numbering and sending (:ID_CTE)
QStringList otherPendingLetter(); // a pending letter of the CTe other than one (:ID_CTE, :ID_CTE_CCE)
QStringList markApplied();        // an internal letter applied (:ID_CTE_CCE)

} // namespace cte::cce_sql
