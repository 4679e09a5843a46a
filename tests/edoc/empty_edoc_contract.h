#pragma once

#include "edoc/api/implements_edoc.h"
#include "platform/db/query.h"

namespace edoctest {

// The manager contract of the stand-ins: nothing to do, nothing selected unless a stand-in says so.
class ContratoEdocVazio : public edoc::IImplementsEdoc {
public:
    void parametroControleDataFaturamento(int, const QString&, int) override { }
    void gerenciarRomaneio() override { }
    void gerenciarCTe() override { }
    void gerenciarMDFe() override { }
    void gerenciarViagem() override { }
    void gerenciarNFSe(int) override { }
    void gerenciarOrdemCompra(int) override { }
    edoc::TNFe gerenciarNFe(int) override { return {}; }
    void fncSetIdentificador(const QString&) override { }
    void fncSetEmitenteCTe(double) override { }
    db::Query* selecionarNFe() override { return nullptr; }
    db::Query* selecionarCTe() override { return nullptr; }
};

} // namespace edoctest
