// An installation's plug-in library of certificate print routines, as the tests load it: one routine that
// prints the invoice's number and how many times the library was registered.
#include "edoc/printing/tf_rel_nota_avulsa_certificado_inspecao.h"

namespace {
int registros = 0;
}

extern "C" __attribute__((visibility("default"))) void cte_registra_rotinas_inspecao(void* contexto)
{
    ++registros;
    auto& registro = *static_cast<edoc::RegistroRotinasInspecao*>(contexto);
    registro.registra(QStringLiteral("plugin_certificado"), [](edoc::TF_Rel_Nota_Avulsa_Certificado_Inspecao& d) {
        d.RDprint1.print(3, 5, QStringLiteral("NOTA %1 CARGA %2").arg(qint64(d.Nota.NotaSaida)).arg(registros));
    });
}
