#pragma once
// The reply record every subsystem passes (TRetornoManager, TArrayRetornoSefaz, TRetornoRecibo).
#include "frame/routines/retorno_manager.h"
