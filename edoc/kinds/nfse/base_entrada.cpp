// The service notes' entry point of both managers and the selection its workers receive.
#include "edoc/control/entrada_comum.h"
#include "edoc/control/tf_edoc_base.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/page_control.h"
#include "platform/db/field.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {
using entrada::kNadaProprio;
using frame::aviso;

} // namespace

void TF_eDoc_Base::gerenciarNFSe(int id_nota_fiscal)
{
    mostrarSomente(TabSheetNFSe);
    Panel4->setVisible(true);
    btnExportaRomaneioExcel->setVisible(false);
    btnComprovante->setVisible(false);
    Q_NFSe->close();
    Q_NFSe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    Q_NFSe->open();
    if (Q_NFSe->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    carregarParametros();
    // The native window's service notes go to the document server too: its connection from the notes' company.
    if (!estradaServidor())
        conectarServidorEmpresa(codigoEmpresaAtiva().toDouble());
    VerificaVencimentoCertificado(QStringLiteral("nfse"));
    carregarMotivosContingencia();
    if (chaveEmissao(true))
        setHeight(600);
    mostrar();
    aposGerenciarNFSe();
}


// ---- the selection the workers receive

void TF_eDoc_Base::selecionarNotasNFSe() { selecionarGrade(cxGridNFSeDBTb, QStringLiteral("ID_NOTA_FISCAL")); }

db::Query* TF_eDoc_Base::selecionarNFSe()
{
    frame::LimpaClausulaIn(1);
    selecionarNotasNFSe();
    Q_NFeSelecionada_->close();
    Q_NFeSelecionada_->open();
    return Q_NFeSelecionada_;
}

} // namespace edoc
