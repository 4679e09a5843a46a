// The operation table: one line per kind, in look-up order. A kind K defines naAbaK, documentoNativoK and
// documentoServidorK in its room (edoc/kinds/<kind>/documento.cpp); NFe, last, takes every other tab.
#include "edoc/control/documento_gerenciado.h"

#define EDOC_DOCUMENTOS(X)                                                                                            \
    X(MDFe)                                                                                                            \
    X(CTe)                                                                                                             \
    X(NFSe)                                                                                                            \
    X(NFe)

namespace edoc {

EDOC_DOCUMENTOS(EDOC_DOCUMENTO_DECLARA)

const std::vector<LinhaDocumento>& tabelaDocumentos()
{
#define EDOC_DOCUMENTO_LINHA(K) LinhaDocumento{&naAba##K, &documentoNativo##K, &documentoServidor##K},
    static const std::vector<LinhaDocumento> tabela{EDOC_DOCUMENTOS(EDOC_DOCUMENTO_LINHA)};
#undef EDOC_DOCUMENTO_LINHA
    return tabela;
}

} // namespace edoc
