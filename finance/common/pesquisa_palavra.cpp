/*
 * Runs a word search in the application's shared search window with the caller's statement and
 * parameters, and returns what the window's Open gives back.
 */
#include "finance/common/pesquisa_palavra.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/query.h"
#include <stdexcept>

namespace finance {

QVariant PesquisaPalavra(const QStringList& sql, const QVariantMap& parametros, int coluna)
{
    if (!frame::F_PesquisaGlobal)
        throw std::runtime_error("A janela TF_PesquisaGlobal não está disponível.");
    frame::TF_PesquisaGlobal& p = *frame::F_PesquisaGlobal;
    // The query may still be open from an earlier search, so it is closed before its statement is
    // replaced; parameters are set only once the new statement is in place.
    p.Query->close();
    p.Query->setSql(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        p.Query->paramByName(it.key()).setValue(it.value());
    p.ResultField = coluna;
    p.WordSearch = true;
    return p.Open();
}

} // namespace finance
