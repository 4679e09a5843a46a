/*
 * Finds the address of a postal code (CEP), either in the local tables or through the F_CEP
 * window, and fills the same EnderecoCep from both. Each lookup returns true once the address is
 * filled; the local one reports a missing code with false, while the service one shows a message
 * and aborts. The caller picks the route, for which usaWebserviceCep() reads the setting.
 */
#include "cte/editor/cep_lookup.h"
#include "cte/editor/dialogs/tf_cep.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"

namespace cte {

bool usaWebserviceCep()
{
    // The setting is compared as text, so a value other than "1" means off.
    return frame::BuscaValorCampo(QStringLiteral("TALMO.CONFIG_TALMO"), QStringLiteral("UTILIZA_WEBSERVICE_CEP"),
                                  QStringLiteral("1"), QString(), QStringLiteral("1"))
               .toString()
           == QLatin1String("1");
}

QString sqlPesquisaCep()
{
    return db::sqlText(uR"sql(
        SELECT /*PRG#4358*/ CEP.CEP "CEP",
               CEP.LOGRADOURO "Logradouro",
               C.DESCRICAO "Cidade",
               C.UF "Estado"
          FROM TALMO_FIN.CEP CEP, TALMO_FIN.CIDADE C
         WHERE CEP.CODIGO_CIDADE = C.ID_CIDADE
        )sql");
}

bool cepNasTabelas(const QString& cep, EnderecoCep& endereco)
{
    // the CEP's city is held by the city's id, as the search, the routes and the postal-code window write it
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT C.DESCRICAO, C.ID_CIDADE, CEP.LOGRADOURO, CEP.BAIRRO, C.UF
          FROM TALMO_FIN.CIDADE C, TALMO_FIN.CEP CEP
         WHERE C.ID_CIDADE = CEP.CODIGO_CIDADE
           AND CEP.CEP = :CEP
        )sql"));
    q.paramByName(QStringLiteral("CEP")).setAsString(cep);
    q.open();
    if (q.isEmpty())
        return false;
    // The address is touched only once a row is found, and with several rows for one CEP the first
    // is taken.
    endereco.logradouro = q.fieldByName(QStringLiteral("LOGRADOURO")).asString();
    endereco.bairro = q.fieldByName(QStringLiteral("BAIRRO")).asString();
    endereco.cidade = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    endereco.uf = q.fieldByName(QStringLiteral("UF")).asString();
    endereco.idCidade = q.fieldByName(QStringLiteral("ID_CIDADE")).asFloat();
    endereco.cep = cep;
    return true;
}

bool cepNoServico(const QString& cep, EnderecoCep& endereco)
{
    // A missing F_CEP window gives 9, which ends in the communication failure message below. A
    // blank CEP goes to Pesquisa() instead of Consulta().
    const int resposta = !F_CEP                   ? 9
                         : cep.trimmed().isEmpty() ? F_CEP->Pesquisa()
                                                   : F_CEP->Consulta(cep);
    // Only -2 returns false, with no message and the address left as it was.
    if (resposta == -2)
        return false;
    if (resposta != 0) {
        ui::messageDlg(resposta == -1 ? QStringLiteral("CEP não encontrado!") : QStringLiteral("Falha na Comunicação!"),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    const TDadosCEP& d = F_CEP->Dados;
    endereco.logradouro = d.Endereco;
    endereco.bairro = d.Bairro;
    endereco.cidade = d.Municipio;
    endereco.uf = d.UF;
    endereco.idCidade = d.IDCidade;
    // The code is taken from the answer, not the argument, which may have been blank.
    endereco.cep = d.CEP;
    return true;
}

} // namespace cte
