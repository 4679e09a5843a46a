/*
 * Takes one import from the choice of a file to a staged CTe. B_ArquivoClick only fills the path
 * box; B_ImportarClick reads that path, runs the checks in order, creates the review window, hands
 * it the codes, text and key, and starts ImportaXMLCTe. A refused file ends in a warning with this
 * window still open for another choice. An exception while staging frees the review window and
 * goes on to the caller. The outcome comes back through v_Finalizado, copied from the review
 * window.
 */
#include "cte/import/tf_cte_importar_arquivo_xml.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/zona_horaria.h"
#include "frame/routines/database_routines.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/ui/color_names.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QFileInfo>

namespace cte {

TF_CteImportarArquivoXML::TF_CteImportarArquivoXML(ui::Form* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_CteImportarArquivoXML"))
{
    setCaption(QStringLiteral("Importar XML"));

    B_Importar = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Importar"), QStringLiteral("&Importar"));
    B_Importar->setHint(QStringLiteral("Importar"));
    B_Importar->setFontBold(true);
    B_Importar->setFontColor(ui::colorFromName(QStringLiteral("clNavy")));
    B_Importar->onClick = [this] { B_ImportarClick(); };

    auto* painel = new ui::Panel(this, QStringLiteral("Panel1"));
    painel->setAlign(ui::Align::Client);
    painel->setBevelOuter(ui::Bevel::None);
    Label1 = new ui::Label(painel, QStringLiteral("Label1"), QStringLiteral("Arquivo XML"));
    painel->newRow();
    edtArquivoImportado = new ui::Edit(painel, QStringLiteral("edtArquivoImportado"));
    edtArquivoImportado->setWidth(460);
    B_Arquivo = new ui::SpeedButton(painel, QStringLiteral("B_Arquivo"), QStringLiteral("..."));
    B_Arquivo->setFlat(true);
    B_Arquivo->setHint(QStringLiteral("Escolher o arquivo XML"));
    B_Arquivo->onClick = [this] { B_ArquivoClick(); };
    painel->addSpace();

    setActiveControl(edtArquivoImportado);
    setSize(540, 150);
}

// Resets the trip and order codes and their flags, so whoever opens the window for a trip or an
// order must set them after this has run, or they are lost.
void TF_CteImportarArquivoXML::FormCreate()
{
    TF_Single_Form5::FormCreate();
    v_FormaEmissaoCTe = 1;
    v_codigoViagemCTE = 0;
    v_codigoPedidoCTE = 0;
    v_codigoPedidoViagemCTE = 0;
    v_ImportadoViagem = false;
    v_importadoPedido = false;
    v_Finalizado = false;
}

// Leaving by this button counts as not finished, whatever an earlier import left in v_Finalizado.
void TF_CteImportarArquivoXML::B_SairClick()
{
    v_Finalizado = false;
    TF_Single_Form5::B_SairClick();
}

void TF_CteImportarArquivoXML::B_ArquivoClick()
{
    // "description|pattern" as the desktop's "description (pattern)".
    const QStringList partes = OpenDialogXMLFilter.split(u'|');
    // "xml|*.xml" becomes "xml (*.xml)"; a filter that does not split into exactly two parts is
    // passed on unchanged.
    const QString filtro =
        partes.size() == 2 ? QStringLiteral("%1 (%2)").arg(partes[0], partes[1]) : OpenDialogXMLFilter;
    QString arquivo = ui::openFile(QStringLiteral("Arquivo XML"), edtArquivoImportado->text().trimmed(), filtro);
    if (arquivo.isEmpty())
        return;
    // A typed name without an extension gets one: "carga" becomes "carga.xml", while "carga.txt"
    // stays as it is.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".xml");
    edtArquivoImportado->setText(arquivo);
}

QString TF_CteImportarArquivoXML::LeVersaoXML(const ArquivoCTe& arquivo)
{
    // The node belongs to the document given here, so it must be bound again whenever XMLDocument
    // is replaced; otherwise it would still stand for the previous file.
    DocXMLCTe = arquivo.documento.root();
    return DocXMLCTe.attribute(QStringLiteral("versao"));
}

int TF_CteImportarArquivoXML::ambienteEmpresa() const
{
    return frame::BuscaValorCampo(QStringLiteral("talmo_nfe.parametros"), QStringLiteral("identificacao_ambiente_cte"),
                                  QStringLiteral("codigo_empresa"), QString(), qint64(v_codigo_empresa))
        .toInt();
}

QString TF_CteImportarArquivoXML::pastaEsquemas() const
{
    // Each call creates a component for the company just to read its configured folder.
    return edoc::criarComponenteCTe(int(v_codigo_empresa))->config().diretorioEsquemas;
}

void TF_CteImportarArquivoXML::B_ImportarClick()
{
    edoc::lerZonaHorariaBanco();
    v_Finalizado = false;
    const QString caminho = edtArquivoImportado->text().trimmed();
    if (caminho.isEmpty()) {
        ui::messageDlg(QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!"),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    // The file's checks, before anything is staged or registered.
    try {
        XMLDocument = leArquivoCTe(caminho);
        v_XML = XMLDocument.texto.split(u'\n');
        // Called for the binding of DocXMLCTe; the returned versao is not used here, since the
        // next check takes the whole ArquivoCTe.
        LeVersaoXML(XMLDocument);
        verificaVersaoCTe(XMLDocument);
        // Takes XMLDocument by non-const reference because it fills in chave, which the review
        // window receives below. It must therefore run before the hand-over.
        verificaConteudoCTe(XMLDocument, pastaEsquemas(), ambienteEmpresa(), pastaCertificadosConfiaveis());
    } catch (const RecusaArquivoCTe& recusa) {
        // The node is dropped before the document it was taken from, so nothing of a refused file
        // stays bound.
        DocXMLCTe = {};
        XMLDocument = {};
        ui::messageDlg(recusa.message(), ui::mtWarning, ui::mbOK);
        return;
    }

    F_CteImportarArquivoXMLDetalhe = ui::createForm<TF_CteImportarArquivoXMLDetalhe>();
    TF_CteImportarArquivoXMLDetalhe* detalhe = F_CteImportarArquivoXMLDetalhe;
    // Runs on both the normal and the exception path. The global pointer is cleared before the
    // window is freed, so it does not point at a window already gone.
    const auto libera = [this, detalhe] {
        B_Importar->setEnabled(true);
        F_CteImportarArquivoXMLDetalhe = nullptr;
        detalhe->free();
    };
    try {
        // Assigned after creation because the review window's FormCreate zeroes the three codes;
        // set earlier, they would be wiped.
        detalhe->v_importadoViagem = v_ImportadoViagem;
        detalhe->v_importadoPedido = v_importadoPedido;
        detalhe->v_codigoPedidoViagemCTE = v_codigoPedidoViagemCTE;
        detalhe->v_codigoPedidoCTE = v_codigoPedidoCTE;
        detalhe->v_codigoViagemCTE = v_codigoViagemCTE;
        // The file's whole text travels with the import, as GravarXML and GravarXMLEmissaoPropria
        // store it from this member.
        detalhe->v_ArquivoXML = XMLDocument.texto;
        detalhe->v_ChaveAcesso = XMLDocument.chave;
        // Stays disabled until libera, so the button cannot start a second import that would
        // replace F_CteImportarArquivoXMLDetalhe while this one is in use.
        B_Importar->setEnabled(false);
        ImportaXMLCTe(XMLDocument.documento, v_FormaEmissaoCTe, v_codigo_empresa);
        // The save of the review (or of the partial import) has written the file's text with the CTe.
        v_Finalizado = detalhe->v_ProcessoFinalizado;
    } catch (...) {
        libera();
        throw;
    }
    // Only after v_ProcessoFinalizado has been copied, since libera frees the window that holds
    // it.
    libera();
    if (v_Finalizado && F_CteImportarArquivoXML)
        close();
}

} // namespace cte
