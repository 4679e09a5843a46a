#include "edoc/api/zona_horaria.h"
#include "edoc/control/entrada_comum.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/finally.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QCursor>
#include <QScopeGuard>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using entrada::kEditorNotaEntrada;
using entrada::reabrir;
using entrada::temLinha;

} // namespace

// ---- the contract

void TF_eDoc_Base::parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento,
                                                    int pCodigoEmpresa)
{
    vParametroDataFaturamento = pParametroDataFaturamento;
    vDataFaturamento = pDataFaturamento;
    vCodigoEmpresa = pCodigoEmpresa;
}

void TF_eDoc_Base::fncSetIdentificador(const QString& pIdentificador) { vIdentificador = pIdentificador; }

void TF_eDoc_Base::fncSetEmitenteCTe(double pEmitente) { FEmitente_CTe = pEmitente; }

void TF_eDoc_Base::parametroControleCTe(double vEmitente_CTe) { FEmitente_CTe = vEmitente_CTe; }

// ---- creation, showing, closing

void TF_eDoc_Base::FormCreate()
{
    TF_Single_Form5::FormCreate();
    FSQLPlugBoleto = Q_ParametrosPlugBoleto->sqlText();
    FSemControle = false;
    vParametroDataFaturamento = 0;
    vDataFaturamento.clear();
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    TabSheetDFe->setTabVisible(false);
}

void TF_eDoc_Base::FormShow()
{
    TF_Single_Form5::FormShow();
    lerZonaHorariaBanco();
    pnlAlerta->setVisible(false);
    pnlAlerta->setEnabled(false);
    abreUsuarioPreferencias();
    carregarPreferenciasImpressao();
    if (imported()) {
        GroupBoxEdoc->setVisible(false);
        return;
    }
    ui::TabSheet* aba = abaAtiva();
    BtnCertificados->setVisible(aba == TabSheetNFe && temLinha(Q_NFe)
                                && Q_NFe->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A")
                                && Q_NFe->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A"));
    btnDocumentos->setVisible(aba == TabSheetNFe || aba == TabSheetRomaneio_ || aba == TabSheetViagem
                              || aba == TabSheetCTe || aba == TabSheetNFSe);
    btnTermoCompromisso->setVisible(aba == TabSheetRomaneio_);
    carregarPreferenciasImpressao();
    btnImprimeNota->setEnabled(true);
    BtnMonitoramento->setVisible(utilizaSistemaMonitoramento);
    HabilitarControleContingenciaEPEC(true);
    TrataIndicadoresContingencia(obterFormaEmissaoNFe());
    vPermiteContigenciaFSDA = permiteContingenciaFSDA();
    configurarDesenhoComboModo(vPermiteContigenciaFSDA);
}

void TF_eDoc_Base::FormClose(ui::CloseAction&)
{
    RichProgresso_->clear();
    consultarStatusDepoisDeMostrar(nullptr);
}

// ---- tab change

void TF_eDoc_Base::PageControl1Change() { configurarAbaAtiva(); }

void TF_eDoc_Base::configurarAbaAtiva()
{
    ui::TabSheet* aba = PageControl1->activePage();
    if (aba == TabSheetViagem) {
        if (v_sequencial_romaneio_viagem != 0) {
            Q_Viagem->close();
            Q_Viagem->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(v_sequencial_romaneio_viagem);
            Q_Viagem->open();
        }
        if (!temLinha(Q_Viagem))
            return;
        btnComprovante->setVisible(false);
        btnDocumentos->setVisible(true);
        btnTermoCompromisso->setVisible(false);
        btnEncerra->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnPreview, btnExporta, btnInutiliza})
            c->setVisible(true);
        BtnCertificados->setVisible(false);
        posicionarImpressao(QStringLiteral("DACTE"), 273);
        carregarParametros(Q_Viagem->fieldByName(QStringLiteral("CNPJ")).value());
        configurarTipo(TipoDocumento::CTe, false);
    } else if (aba == TabSheetRomaneio_) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnComprovante, btnDocumentos, btnTermoCompromisso})
            c->setVisible(true);
        btnEncerra->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnPreview, btnExporta, btnInutiliza})
            c->setVisible(true);
        BtnCertificados->setVisible(false);
        posicionarImpressao(QStringLiteral("DANFE"), 273);
        carregarParametros();
        configurarTipo(TipoDocumento::NFe, false);
    } else if (aba == TabSheetMDFe) {
        reabrir(Q_MDFe);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnInserirCondutor, btnComprovante, btnDocumentos,
                                                                  btnTermoCompromisso})
            c->setVisible(false);
        btnEncerra->setVisible(true);
        btnPreview->setVisible(false);
        btnExporta->setVisible(true);
        btnInutiliza->setVisible(false);
        BtnCertificados->setVisible(false);
        posicionarImpressao(QStringLiteral("DAMDFE"), 350);
        if (temLinha(Q_MDFe)) {
            carregarParametros(Q_MDFe->fieldByName(QStringLiteral("EMITENTE_CNPJ")).value());
            carregarMotivosContingencia();
            configurarTipo(TipoDocumento::MDFe, false);
        }
    }
}

// ---- list formats

void TF_eDoc_Base::Q_NFeAfterOpen(db::Dataset& DataSet)
{
    if (db::Field* f = DataSet.findField(QStringLiteral("VALOR_TOTAL")))
        f->displayFormat = QStringLiteral("#,0.00");
}

void TF_eDoc_Base::Q_CteAfterOpen(db::Dataset& DataSet)
{
    for (const char* name : {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
        if (db::Field* f = DataSet.findField(QLatin1String(name)))
            f->displayFormat = QStringLiteral("#,0.00");
}

void TF_eDoc_Base::Q_RomaneioAfterOpen(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    DataSet.fieldByName(QStringLiteral("PESO_BRUTO")).displayFormat = QStringLiteral("#,0.000");
    v_sequencial_romaneio_selecionado =
        DataSet.isEmpty() ? 0 : int(DataSet.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
}

// ---- the access key

void TF_eDoc_Base::DBText4Click(ui::DBText* label)
{
    // The key the clicked label shows: the imported note's is not in Q_NFe.
    chaveClicada_ = label->caption();
    ppChaveAcesso->popup(QCursor::pos());
}

void TF_eDoc_Base::CopiarChaveAcesso1Click() { ui::Clipboard::setText(chaveClicada_); }

// ---- common steps

db::Query* TF_eDoc_Base::consultaAtiva() const
{
    for (db::Query* q : {Q_NFe, Q_Romaneio, Q_OrdemCompra, Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe})
        if (temLinha(q))
            return q;
    if (imported())
        return Q_NotasDestinadas;
    return nullptr;
}

QVariant TF_eDoc_Base::codigoEmpresaAtiva() const
{
    db::Query* q = consultaAtiva();
    return q ? q->fieldByName(QStringLiteral("codigo_empresa")).value() : QVariant();
}

void TF_eDoc_Base::carregarParametros(const QVariant&)
{
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresaAtiva());
    Q_Parametros->open();
}

void TF_eDoc_Base::carregarMotivosContingencia()
{
    ComboBoxMotivoContingencia->clearItems();
    QString resto = Q_Parametros->active()
                        ? Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString()
                        : QString();
    while (!resto.trimmed().isEmpty()) {
        const int fim = resto.indexOf(QLatin1Char(';'));
        const QString item = (fim < 0 ? resto : resto.left(fim)).trimmed();
        if (!item.isEmpty())
            ComboBoxMotivoContingencia->addItem(item);
        resto = fim < 0 ? QString() : resto.mid(fim + 1);
    }
    ComboBoxMotivoContingencia->setItemIndex(-1);
}

QString TF_eDoc_Base::obterMotivoContingencia() const { return ComboBoxMotivoContingencia->text(); }

bool TF_eDoc_Base::chaveEmissao(bool nfse)
{
    db::Query q;
    q.setSql(manager_sql::utilizaNFe());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresaAtiva());
    q.open();
    if (q.isEmpty() || q.field(0).asInteger() != 1) {
        Panel1->setVisible(false);
        if (!nfse)
            pnlVerificaCertificado->setVisible(false);
        Pnl_Impressao->setVisible(true);
        setHeight(607 - Panel1->height());
        BtnCancelaFormulario->setEnabled(false);
        return false;
    }
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    return true;
}

void TF_eDoc_Base::prepararComponenteNFCe(int) { }

ui::TabSheet* TF_eDoc_Base::abaAtiva() const { return PageControl1->activePage(); }

bool TF_eDoc_Base::imported() const
{
    return vIdentificador == kEditorNotaEntrada && temLinha(Q_NotasDestinadas)
           && Q_NotasDestinadas->fieldByName(QStringLiteral("importada")).asInteger() == 1;
}

void TF_eDoc_Base::mostrarSomente(ui::TabSheet* aba)
{
    for (int i = 0; i < PageControl1->pageCount(); ++i)
        PageControl1->page(i)->setTabVisible(PageControl1->page(i) == aba);
    PageControl1->setActivePage(aba);
}

void TF_eDoc_Base::posicionarImpressao(const QString& legenda, int left)
{
    LblDanfeDacte->setCaption(legenda);
    ui::setLeftOf(LblDanfeDacte, left);
    ui::setLeftOf(btnPreview, left);
    ui::setLeftOf(btnImprime, btnPreview->isVisibleTo(Panel1) ? ui::leftOf(btnPreview) + btnPreview->width() + 5 : left);
}

void TF_eDoc_Base::abrirParametrosVendas(const QVariant& codigoEmpresa)
{
    Q_ParametrosVendas_->close();
    Q_ParametrosVendas_->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    Q_ParametrosVendas_->open();
}

void TF_eDoc_Base::mostrar() { showModal(); }

void TF_eDoc_Base::liberarSemMostrar() { release(); }

void TF_eDoc_Base::indisponivel(const QString& operacao)
{
    throw std::runtime_error(
        QStringLiteral("Operação ainda não disponível no gerenciador: %1").arg(operacao).toStdString());
}

// ---- steps other issues fill

void TF_eDoc_Base::VerificaVencimentoCertificado(const QString&)
{
    // The server window asks the document server for it.
}

void TF_eDoc_Base::carregarPreferenciasImpressao()
{
    // Reads the user's printing preferences (eDOC.ini and talmo.usuario_preferencias).
}

void TF_eDoc_Base::abreUsuarioPreferencias()
{
    db::Query funcionario(QStringLiteral("Q_FuncionarioPreferencias"));
    funcionario.setSql(QStringLiteral("SELECT max(id_entidade) AS id_entidade FROM talmo_rh.funcionario "
                                      "WHERE upper(username) = upper(trim(session_user))"));
    funcionario.open();
    const QVariant entidade = funcionario.fieldByName(QStringLiteral("id_entidade")).value();
    funcionario.close();
    Q_UsuarioPreferencias->close();
    Q_UsuarioPreferencias->paramByName(QStringLiteral("id_entidade")).setValue(entidade);
    Q_UsuarioPreferencias->open();
    if (!Q_UsuarioPreferencias->isEmpty())
        return;
    db::Query chave(QStringLiteral("Q_UsuarioPreferenciasAfterInsert"));
    chave.setSql(QStringLiteral("SELECT nextval('talmo.sq_usuario_preferencias') AS sq_usuario_preferencias"));
    chave.open();
    Q_UsuarioPreferencias->append();
    Q_UsuarioPreferencias->fieldByName(QStringLiteral("id_entidade")).setValue(entidade);
    Q_UsuarioPreferencias->fieldByName(QStringLiteral("sq_usuario_preferencias"))
        .setValue(chave.fieldByName(QStringLiteral("sq_usuario_preferencias")).value());
}

QString TF_eDoc_Base::impressoraEdocNFe() const { return impressoraEdoc(Q_UsuarioPreferencias, false); }

void TF_eDoc_Base::Q_ParametrosAfterOpen(db::Dataset&)
{
    // Takes the logo and DANFE template paths of the parameters for the printing.
}

} // namespace edoc
