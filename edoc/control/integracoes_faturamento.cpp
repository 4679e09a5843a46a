#include "edoc/api/integracoes_faturamento.h"

namespace edoc {

CriarMonitoramentoViagens& criacaoMonitoramentoViagens()
{
    static CriarMonitoramentoViagens criar;
    return criar;
}

LogGerenciador& logGerenciadorServidor()
{
    static LogGerenciador log;
    return log;
}

} // namespace edoc
