#pragma once
// The address of a CEP as the parties' address edits look it up: the installation's own postal-code tables
// or the postal-code window TF_CEP, by the setting UTILIZA_WEBSERVICE_CEP.
#include <QString>

namespace cte {

struct EnderecoCep {
    QString cep;
    double idCidade = 0; // key of talmo_fin.cidade
    QString uf, bairro, cidade, logradouro;
};

// UTILIZA_WEBSERVICE_CEP of TALMO.CONFIG_TALMO is "1".
bool usaWebserviceCep();
// The search over the own tables (CEP, street, city, state; the result is the CEP).
QString sqlPesquisaCep();
// The CEP's address in the own tables, its city by the city's id; false when the table has no such CEP.
bool cepNasTabelas(const QString& cep, EnderecoCep& endereco);
// Through TF_CEP: a CEP looked up, or (blank) the address search. False when the search was cancelled;
// "CEP não encontrado!" and any other failure "Falha na Comunicação!" (also without the window) are
// error boxes and a silent abort.
bool cepNoServico(const QString& cep, EnderecoCep& endereco);

} // namespace cte
