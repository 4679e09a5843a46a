// The managers as the slip windows see them, and the slip window's creation point.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/native_manager.h"
#include "edoc/api/server_manager.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/ui/tab_sheet.h"

namespace edoc {

bool TF_eDoc_Base::gerenciadorExibido() const { return visible(); }

// The tab pointer is checked first, so a window without this tab reports false rather than
// dereferencing null.
bool TF_eDoc_Base::abaNFeVisivel() const { return TabSheetNFe && TabSheetNFe->tabVisible(); }

bool TF_eDoc_Base::abaNFSeVisivel() const { return TabSheetNFSe && TabSheetNFSe->tabVisible(); }

// Yields null both when no server manager is active and when the active one does not implement
// GerenciadorBoletos, so the result must be tested before use.
GerenciadorBoletos* gerenciadorServidorBoletos() { return dynamic_cast<GerenciadorBoletos*>(activeServerManager()); }

GerenciadorBoletos* gerenciadorNativoBoletos() { return dynamic_cast<GerenciadorBoletos*>(activeNativeManager()); }

// The function-local static is built on the first call and the same object comes back afterwards.
// Whoever fills the point and whoever calls it therefore meet at one instance, whatever order the
// program's translation units are initialised in.
frame::CreationPoint<BoletosFaturamento*, ui::Form*>& boletosFaturamentoCreation()
{
    static frame::CreationPoint<BoletosFaturamento*, ui::Form*> point(QStringLiteral("TF_eDocImpressaoBoleto"));
    return point;
}

frame::CreationPoint<void, db::Dataset&, db::Dataset&, ui::RichLog*>& incluirBoletosPlugBoletoSlot()
{
    static frame::CreationPoint<void, db::Dataset&, db::Dataset&, ui::RichLog*> point(
        QStringLiteral("IncluirBoletosPlugBoleto"));
    return point;
}

frame::CreationPoint<void, db::Dataset&, const QString&, const QString&, const QString&>& consultarBoletoPlugBoletoSlot()
{
    static frame::CreationPoint<void, db::Dataset&, const QString&, const QString&, const QString&> point(
        QStringLiteral("ConsultarBoletoPlugBoleto"));
    return point;
}

} // namespace edoc
