// Entry points of the module, exported by name for the host (dlsym), and the start-up on load.
#include "cte/api/importar_xml.h"
#include "finance/api/titulos_receber.h"
#include "edoc/api/impressao_certificado.h"
#include "edoc/api/impressao_documentos.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/integracoes_faturamento.h"
#include "edoc/api/transferencia_expedicao.h"
#include "frame/routines/database_routines.h"
#include "frame/startup/entry_points.h"
#include "module/windows.h"
#include "platform/ui/form.h"
#include <QScopeGuard>
#include <stdexcept>
#include <type_traits>

extern "C" {

__attribute__((visibility("default"))) void DBSync(void*, db::Connection* Handle, void*)
{
    module::installWindows();
    frame::DBSync(Handle);
}

__attribute__((visibility("default"))) void Ex_F_Cte(void*, int Modal)
{
    module::installWindows();
    frame::Ex_F_Cte((Modal & 0xFF) != 0);
}

// The register's XML import launcher for a company, shown modally (the host's --importar-xml).
__attribute__((visibility("default"))) void Ex_F_CteImportarXML(void*, int Empresa)
{
    module::installWindows();
    cte::MostraImportarXML(Empresa);
}

// The receivable-title register, modeless (the host's --titulos-receber).
__attribute__((visibility("default"))) void Ex_F_TitulosReceber(void*)
{
    module::installWindows();
    finance::MostraTitulosReceber();
}

// The document templates' window "Impressão de Documentos", shown modally (the host's --imprime-documento).
__attribute__((visibility("default"))) void Ex_F_ImprimeDocumento(void*)
{
    module::installWindows();
    edoc::MostraImprimeDocumento();
}

// The register of pre-printed invoice layouts, shown modally (the host's --layout-nota-fiscal).
__attribute__((visibility("default"))) void Ex_F_LayoutNotaFiscal(void*)
{
    module::installWindows();
    edoc::MostraLayoutNotaFiscal();
}

// The sanitary certificate and transit guide of an outgoing invoice (the host's --certificado-inspecao).
__attribute__((visibility("default"))) void Ex_F_CertificadoInspecao(void*, double SequencialNotaSaida)
{
    module::installWindows();
    edoc::MostraCertificadoInspecao(SequencialNotaSaida);
}
// The shipped-box transfer between orders, shown modally (the host's --exportacao-expedicao).
__attribute__((visibility("default"))) void Ex_F_ExportacaoProdutosExpedidos(void*)
{
    module::installWindows();
    edoc::MostraExportacaoProdutosExpedidos();
}

// The e-document manager of a company on the trip tab of one CTe trip (the host's --gerenciar-viagem).
__attribute__((visibility("default"))) void Ex_F_eDocViagem(void*, int Empresa, int IdViagem)
{
    module::installWindows();
    frame::LimpaClausulaIn(14);
    frame::InsereClausulaIn(14, IdViagem);
    edoc::criarGerenciadorEdoc(Empresa)->gerenciarViagem();
}

// The e-document manager of a company on the shipment tab of one shipment (the host's --gerenciar-romaneio).
__attribute__((visibility("default"))) void Ex_F_eDocRomaneio(void*, int Empresa, int Romaneio)
{
    module::installWindows();
    frame::LimpaClausulaIn(14);
    frame::InsereClausulaIn(14, Romaneio);
    edoc::criarGerenciadorEdoc(Empresa)->gerenciarRomaneio();
}

// The e-document manager of a company on one NFe (the host's --gerenciar-nfe).
__attribute__((visibility("default"))) void Ex_F_eDocNFe(void*, int Empresa, int IdNota)
{
    module::installWindows();
    edoc::criarGerenciadorEdoc(Empresa)->gerenciarNFe(IdNota);
}

// The e-document manager of a company on one service note (the host's --gerenciar-nfse).
__attribute__((visibility("default"))) void Ex_F_eDocNFSe(void*, int Empresa, int IdNota)
{
    module::installWindows();
    frame::LimpaClausulaIn(71);
    frame::InsereClausulaIn(71, IdNota);
    edoc::criarGerenciadorEdoc(Empresa)->gerenciarNFSe(71);
}

// The trip-monitoring window of one shipment of a company, shown modally (the host's --monitoramento-viagem).
__attribute__((visibility("default"))) void Ex_F_MonitoramentoViagem(void*, int Empresa, int Romaneio)
{
    module::installWindows();
    const edoc::CriarMonitoramentoViagens& criar = edoc::criacaoMonitoramentoViagens();
    if (!criar)
        throw std::runtime_error("A janela de monitoramento de viagens não está disponível.");
    edoc::IMonitoramentoViagens* janela = criar(nullptr);
    janela->vCodigoEmpresa = Empresa;
    janela->vSequencialRomaneio = Romaneio;
    const auto libera = qScopeGuard([janela] { janela->janela().free(); });
    janela->janela().showModal();
}

__attribute__((visibility("default"))) void LibExit() { frame::LibExit(); }

} // extern "C"

static_assert(std::is_same_v<decltype(&DBSync), frame::DBSyncProc>);
static_assert(std::is_same_v<decltype(&Ex_F_Cte), frame::Ex_F_CteProc>);
static_assert(std::is_same_v<decltype(&LibExit), frame::LibExitProc>);

namespace {

// Runs while the library loads (dlopen, or the start of a program linked with it): the windows' creators,
// then the start-up block. Both work on function-local objects only, so the order in which the library's
// units initialise does not matter. The global windows need a QApplication: the host makes one before
// dlopen; a program that makes it later gets the start-up at its first entry point. A failure here cannot
// reach anyone: the first entry point runs the start-up again and raises it.
struct StartUpOnLoad {
    StartUpOnLoad()
    {
        try {
            module::installWindows();
            frame::StartUpOnLoad();
        } catch (...) {
        }
    }
} startUpOnLoad;

} // namespace
