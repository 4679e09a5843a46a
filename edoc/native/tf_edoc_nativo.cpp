/*
 * Sets up the native manager's window and routes work by kind of document to the fiscal component
 * that handles it. The constructor adds the printer list to the base's controls; FormCreate then
 * fills it and reads the consultation settings and the saved printer from two ini files. When a
 * kind is chosen, configurarTipo loads its emission modes, resets the mode list and, on entry,
 * asks for the authority's status later on. The cancellation data is one static set shared by the
 * windows, so what one of them leaves there is seen by the next.
 */
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/api/component_setup.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/machine.h"
#include "platform/sys/printers.h"
#include "platform/sys/system_error.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include <QColor>
#include <stdexcept>

namespace edoc {

namespace {

// A key of nfeConfig.ini as an integer; a missing or empty key takes its default and is written back.
int lerInteiro(sys::IniFile& ini, const QString& key, const QString& padrao)
{
    QString value = ini.readString(QStringLiteral("NFe"), key);
    if (value.isEmpty()) {
        value = padrao;
        ini.writeString(QStringLiteral("NFe"), key, padrao);
    }
    // Surrounding blanks are accepted, but text such as 5s raises an error instead of falling back
    // to the default, which is reserved for an empty key.
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(value).toStdString());
    return n;
}

} // namespace

TF_eDoc_Nativo::TF_eDoc_Nativo(ui::Form* owner)
    : TF_eDoc_Base(owner, QStringLiteral("F_eDoc_Nativo"))
{
    // The group box comes from the base, so its constructor must have run before these controls
    // are added.
    GroupBoxEdoc->newRow();
    lblImpressoras = new ui::Label(GroupBoxEdoc, QStringLiteral("lblImpressoras"), QStringLiteral("Impressoras"));
    cmbImpressoras = new ui::ComboBox(GroupBoxEdoc, QStringLiteral("cmbImpressoras"));
    cmbImpressoras->setStyle(ui::ComboStyle::DropDownList);
    cmbImpressoras->setWidth(300);
    cmbImpressoras->onCloseUp = [this] { cmbImpressorasCloseUp(); };
    prepararServicosCTe();
}

TF_eDoc_Nativo::~TF_eDoc_Nativo() = default;

void TF_eDoc_Nativo::FormCreate()
{
    TF_eDoc_Base::FormCreate();

    const QStringList impressoras = sys::printerNames();
    cmbImpressoras->setItems(impressoras);
    // The blank entry goes last and lets the user choose no printer; a machine without printers
    // gets an empty list.
    if (!impressoras.isEmpty())
        cmbImpressoras->addItem(QString());

    // This file is opened for writing because lerInteiro stores missing defaults in it; eDOC.ini
    // below is just read here.
    sys::IniFile config(pastaConfiguracaoComponentes() + QStringLiteral("nfeConfig.ini"));
    FIntervaloConsultaSefaz = lerInteiro(config, QStringLiteral("IntervaloConsulta"), QStringLiteral("5000"));
    FNumeroTentativas = lerInteiro(config, QStringLiteral("NumeroTentativas"), QStringLiteral("2"));

    const sys::IniFile edoc(GetNomeDiretorioTemp() + QStringLiteral("eDOC.ini"));
    // The name has to be loaded before selecionarImpressoraSalva, which compares the list with it.
    FNomeImpressora = edoc.readString(QStringLiteral("NFe"), QStringLiteral("Printer"));
    selecionarImpressoraSalva();
}

void TF_eDoc_Nativo::FormClose(ui::CloseAction& Action)
{
    TF_eDoc_Base::FormClose(Action);
    // Set after the base's handler, so Free holds whatever the base chose.
    Action = ui::CloseAction::Free;
}

void TF_eDoc_Nativo::selecionarImpressoraSalva()
{
    // Starting from -1 leaves nothing selected when the saved printer is no longer installed.
    // FNomeImpressora keeps its value in that case, and an empty name selects the blank entry.
    cmbImpressoras->setItemIndex(-1);
    const QStringList items = cmbImpressoras->items();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i) == FNomeImpressora)
            cmbImpressoras->setItemIndex(i);
}

void TF_eDoc_Nativo::cmbImpressorasCloseUp() { salvaImpressora(); }

void TF_eDoc_Nativo::salvaImpressora()
{
    FNomeImpressora = cmbImpressoras->text();
    sys::IniFile edoc(GetNomeDiretorioTemp() + QStringLiteral("eDOC.ini"));
    edoc.writeString(QStringLiteral("NFe"), QStringLiteral("Printer"), FNomeImpressora);
}

// An NFCe asked for while spdNFCe is still empty gets the NFe component, so callers receive a
// usable reference for any kind.
fiscal::FiscalComponent& TF_eDoc_Nativo::componente(TipoDocumento tipo)
{
    switch (tipo) {
    case TipoDocumento::CTe: return spdCTe_;
    case TipoDocumento::MDFe: return spdMDFe_;
    case TipoDocumento::NFCe:
        if (spdNFCe)
            return *spdNFCe;
        break;
    case TipoDocumento::NFe: break;
    }
    return spdNFe_;
}

// The kind's modes are loaded first because the selection of row 0 below needs a filled list. With
// entrada false the status query and the environment caption are skipped.
void TF_eDoc_Nativo::configurarTipo(TipoDocumento tipo, bool entrada)
{
    switch (tipo) {
    case TipoDocumento::NFe: carregarModosNFe(); break;
    case TipoDocumento::CTe: carregarModosCTe(); break;
    case TipoDocumento::MDFe: carregarModosMDFe(); break;
    case TipoDocumento::NFCe: carregarModoNormal(); break;
    }
    if (entrada) {
        // Asked once the window shows (the authority may not answer for a while); a failure is a red line.
        consultarStatusDepoisDeMostrar([this, tipo] {
            // The kind is captured by value, since this runs after configurarTipo has returned.
            switch (tipo) {
            case TipoDocumento::NFe: atualizarStatusNFe(); break;
            case TipoDocumento::CTe: atualizarStatusCTe(); break;
            case TipoDocumento::MDFe: atualizarStatusMDFe(); break;
            case TipoDocumento::NFCe: atualizarStatusNFCe(); break;
            }
        });
    }
    comboModo->setItemIndex(0);
    comboModo->tag = 0;
    fiscal::FiscalComponent& c = componente(tipo);
    // A consumer note has no contingency reason.
    GroupBoxMotivoContingencia->setVisible(tipo != TipoDocumento::NFCe && c.ModoOperacao() != fiscal::moNormal);
    // Zero reads as production and any other value as homologation.
    if (entrada)
        lblAmbiente->setCaption(c.Ambiente() == 0 ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
}

// The assignment destroys the previous NFCe component, so a reference taken from componente must
// not be kept across this call.
void TF_eDoc_Nativo::prepararComponenteNFCe(int codigoEmpresa) { spdNFCe = criarComponenteNFCe(codigoEmpresa); }

void TF_eDoc_Nativo::InformacoesDoCancelamento(ui::Component* sender) { informarCancelamento(sender); }

TF_eDoc_Base::DadosCancelamento& TF_eDoc_Nativo::cancelamento()
{
    // One set for every native manager.
    static DadosCancelamento dados;
    // Values of an earlier cancellation stay in the set until something overwrites them.
    return dados;
}


void TF_eDoc_Nativo::imprimeCartaFrete(bool p_imprimir) { imprimirCartasFrete(p_imprimir); }

// The window's CTe component, set up when the manager was made.
fiscal::PrintSettings TF_eDoc_Nativo::configuracaoDACTE() { return spdCTe_.DacteSettings(); }
fiscal::PrintSettings TF_eDoc_Nativo::configuracaoDAMDFE() { return spdMDFe_.DAMDFESettings(); }

void TF_eDoc_Nativo::previewAbastecimentoViagem(bool p_imprimir) { imprimirAbastecimentoViagem(p_imprimir); }

void TF_eDoc_Nativo::releaseWindow() { release(); }

} // namespace edoc
