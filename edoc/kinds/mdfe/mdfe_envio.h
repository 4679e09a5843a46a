#pragma once
// The manifest's send and resolve as both managers walk them: the checks, the status step, the batch of the road,
// the re-tick and the error trap; per manifest the consultation, the resolve of a pending one and the answer
// stored with its XML in one locked transaction. A road supplies only its steps (the virtual members).
#include "edoc/kinds/mdfe/mdfe_regras.h"
#include "frame/api/retorno_manager.h"
#include <QList>
#include <QStringList>
#include <functional>

namespace db {
class Query;
}

namespace edoc {

class TF_eDoc_Base;

class EnvioMDFe {
public:
    explicit EnvioMDFe(TF_eDoc_Base& janela)
        : j(janela)
    {
    }
    virtual ~EnvioMDFe() = default;
    EnvioMDFe(const EnvioMDFe&) = delete;
    EnvioMDFe& operator=(const EnvioMDFe&) = delete;

    // "Envia": the shipment's notes, the operation check, the keys' form, the status step, the log cleared, the
    // road's batch, an empty line, the re-tick; an error re-ticks and goes in red.
    void enviarMDFe(db::Query& selecao);
    // "Resolve": Normal mode only; the check, the status step, each manifest resolved, the re-tick.
    void resolverMDFe(db::Query& selecao);
    // One manifest: consulted; a pending one resolved by the road; the answer applied and shown. Errors in red,
    // swallowed; the answer read.
    frame::TRetornoManager resolverMDFeDocumento(const MDFeSelecionado& m);
    // The answer of this manifest stored (the road's XML, then the state, the row locked and still "P") and
    // shown; false (with a red line) when it is another key's or the row is no longer in processing.
    bool aplicarResultadoMDFe(frame::TRetornoManager& r, const MDFeSelecionado& m, bool digitacao);

    // The manifest's state at the road's end, in the managers' convention.
    virtual frame::TRetornoManager consultarMDFe(const QString& chave, int id_mdfe) = 0;

protected:
    // The service status before a send or resolve (nothing by default).
    virtual void passoStatus() { }
    virtual void enviarLoteMDFe(const QList<MDFeSelecionado>& mdfes) = 0;
    // A manifest the consultation finds pending ("P", empty, REGISTRADA, ENVIADA, REJEITADA): what to apply.
    virtual frame::TRetornoManager resolverPendente(const MDFeSelecionado& m, const frame::TRetornoManager& consultado)
    {
        (void)m;
        return consultado;
    }
    // The XML to store with the answer (empty: none); the road may change the answer (its event file, its state).
    virtual QStringList xmlDoRetorno(frame::TRetornoManager& r, const MDFeSelecionado& m) = 0;
    // Inside the answer's transaction, before the state is written (the server discards a rejected one there).
    virtual void antesDeGravar(const frame::TRetornoManager& r, bool digitacao)
    {
        (void)r;
        (void)digitacao;
    }
    // After the answer's line.
    virtual void depoisDeExibir(const frame::TRetornoManager& r, const MDFeSelecionado& m)
    {
        (void)r;
        (void)m;
    }

    // The manifest taken from typing ("P", committed with its emission form) before anything is posted; false
    // (with a red line) when another station took it first.
    bool tomarMDFeParaEnvio(const MDFeSelecionado& m, TMDFe& mdfe, const TFormaEmissao& forma, const QString& motivo);

    TF_eDoc_Base& j;

private:
    // The operation, then the re-tick when it says so; an error re-ticks and goes in red.
    void comArmadilha(const std::function<bool()>& operacao);
};

} // namespace edoc
