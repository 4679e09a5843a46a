// The postal-code look-up of the parties' addresses: the local tables or the postal-code window, by the
// installation's setting.
#include "cte/editor/cep_lookup.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/types.h"

namespace cte {

// Fills an address from a postal code, or from a choice made by the user when no code is given.
// The outputs are emptied first, so a cancelled or failed search leaves no part of an earlier
// address. Both sources fill one EnderecoCep, which is copied out only on success.
void TF_CteDetalhe::pesquisaCEP(const QString& cep, QString& cepOut, double& idCidade, QString& pais, QString& uf,
                                QString& bairro, QString& cidade, QString& logradouro)
{
    // cep and cepOut must be different strings, because this clears cepOut before cep is read.
    cepOut.clear();
    idCidade = 0;
    pais.clear();
    uf.clear();
    bairro.clear();
    cidade.clear();
    logradouro.clear();
    const bool semCep = cep.trimmed().isEmpty();

    EnderecoCep e;
    if (usaWebserviceCep()) {
        if (!cepNoServico(cep, e))
            return;
    } else {
        QString procurado = cep;
        if (semCep) {
            const QVariant escolhido = frame::F_PesquisaGlobal2->Open(sqlPesquisaCep(), 1, 2, 3, frame::pgWordSearch);
            // Closing the search without a choice ends quietly, with no warning.
            if (db::isNull(escolhido))
                return;
            procurado = escolhido.toString();
        }
        if (!cepNasTabelas(procurado, e)) {
            editor_detail::warn(QStringLiteral("CEP Inválido!!"));
            return;
        }
    }
    logradouro = e.logradouro;
    bairro = e.bairro;
    cidade = e.cidade;
    uf = e.uf;
    idCidade = e.idCidade;
    cepOut = e.cep;
}

} // namespace cte
