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

} // namespace cte::cce_sql
