#pragma once
// What every operation of the trip-monitoring window shares: the member search its replies are read with
// and the writer of its integration-log rows.
#include <QDateTime>
#include <QString>
#include <optional>

namespace integrations {

// The text of the first member of that name (trimmed, without regard to case) anywhere in a JSON object, in
// document order: objects are searched into, arrays through their first element; an empty array or one whose
// first element is not an object, met before the match, ends the search empty. Empty for a text that is not
// a JSON object. The literal true reads "true", numbers as written.
QString getCamposJsonString(const QString& json, const QString& value);

// The route planner's success: status 200 and "success", found anywhere, "true".
bool sucessoRavex(int status, const QString& resposta);
// The route planner's dates: ISO 8601 with milliseconds, the date and time taken as UTC; empty for none.
QString dataRavex(const QDateTime& t);

// The providers' client errors as the user reads them: raises integrations::FalhaIntegracao for 400 to 499
// ("Falha de Comunicação, verifique a URL no Cadastro de API" for 400 and 404, the credentials for 401, the
// internet access rules for 403, "Falha de Comunicação" for the others); returns for every other status.
void ValidaStatusRetorno(int status);

// One row of the window's log. operacao 0 to 4 (the registry's labels); mensagemTrafegus, when given, is the
// row's message instead of the reply (the risk-management provider's "Sucesso"/"Falha").
struct LinhaLogMonitoramento {
    QString recurso;
    int operacao = 0;
    QString identificador;
    QString retorno;
    QString envio;
    QString chave;
    int status = 0;
    double idApi = 0;
    std::optional<QString> mensagemTrafegus;
    // The resource's pointer moves with the row (never for "obterRotas", exactly so written); the login
    // resource's only when the row stores a token, since its pointer dates the token.
    bool moverPonteiro = true;
};

// Writes the row for the API's resource of that name (upper case compared) on the module's database; a
// resource the API does not have gets none. Reply and message are cut to 2000 characters. Returns whether a
// row was written. Failures of the database are raised.
bool GravarLogIntegracaoMonitoramento(const LinhaLogMonitoramento& linha);

} // namespace integrations
