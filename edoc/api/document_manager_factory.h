#pragma once
// The factory of electronic-document managers: callers ask for a manager of a company and talk to it
// through IImplementsEdoc, never naming the window. The messenger kind of the company (MENSAGEIRO of
// talmo_nfe.parametros) chooses it: "M" the document-server manager TF_eDoc, anything else the native
// manager TF_eDoc_Nativo.
#include "edoc/api/implements_edoc.h"
#include "frame/api/creation_point.h"
#include <QString>

namespace edoc {

// The company's electronic-document settings of the latest carregarParametrosEdoc (empty before the
// first one), read by the fiscal component set-up.
struct ParametrosEdoc {
    QString mensageiro;
    QString cnpj; // digits only
    QString uf;
    QString caminhoCertificado;
    QString senhaCertificado;
    QString arquivoLogo;
};
const ParametrosEdoc& parametrosEdoc();

// Runs the parameter query for the company and overwrites the six settings (empty texts when the
// company has no row).
void carregarParametrosEdoc(double CodigoEmpresa);
// MENSAGEIRO of the company by the same query, leaving the settings alone; empty without a row.
QString lerMensageiro(int CodigoEmpresa);
// Loads the company's settings and returns a new manager of its messenger kind. The windows are
// created through their creation points below, which their homes fill (the window belongs to the
// application object and implements NativeManager or ServerManager beside IImplementsEdoc). The factory
// keeps the new manager in its class's global (activeNativeManager, activeServerManager) and configures
// a native manager's NFe, CTe and MDFe components, in that order; when that set-up fails the window is
// released, the global cleared and the error passed on.
IImplementsEdocRef criarGerenciadorEdoc(double CodigoEmpresa);

frame::CreationPoint<IImplementsEdocRef>& eDocCreation();       // TF_eDoc
frame::CreationPoint<IImplementsEdocRef>& eDocNativoCreation(); // TF_eDoc_Nativo

} // namespace edoc
