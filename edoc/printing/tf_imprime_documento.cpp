/*
 * Lets the user pick a document template by number, fill in its parameters and preview or print
 * it. Leaving the number field drives the set-up: edtDocumentoExit discards the former template's
 * data and files and rebuilds the parameter rows in linhas_. The buttons meet in executa, which
 * reads the template row and sends it to a report-layout or a text-document route. The two SemTela
 * methods take the same path without the window, so they too set the number and rebuild the rows
 * before filling in values.
 */
#include "edoc/printing/tf_imprime_documento.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/document_output.h"
#include "platform/report/report.h"
#include "platform/ui/abort.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/timer.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include "frame/routines/log_routines.h"

namespace edoc {

frame::CreationPoint<ImpressaoModeloDocumento*, ui::Form*>& imprimeDocumentoCreation()
{
    static frame::CreationPoint<ImpressaoModeloDocumento*, ui::Form*> point(QStringLiteral("TF_ImprimeDocumento"));
    return point;
}

void MostraImprimeDocumento()
{
    ImpressaoModeloDocumento* janela = imprimeDocumentoCreation().create(nullptr);
    // The dialog is created without an owner to free it, so the guard does, also when showModal
    // throws.
    const auto libera = qScopeGuard([janela] { janela->form()->free(); });
    janela->form()->showModal();
}

namespace {

using frame::kAdvertencia;

// A template the user may use: a group of its folder has the user.
const QString kPermitido = QStringLiteral(R"sql(EXISTS (SELECT 1
                 FROM TALMO.GRUPO_DOCUMENTO_PASTA GP
                 JOIN TALMO.GRUPO_DOCUMENTO_USUARIO GU ON GU.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO
                WHERE GP.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA
                  AND UPPER(GU.USUARIO) LIKE UPPER(TRIM(SESSION_USER))))sql");

} // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(ui::Form* owner)
    : frame::TF_Print_Form5(owner, QStringLiteral("F_ImprimeDocumento"))
    , modelo_(std::make_unique<ModeloDocumento>(QStringLiteral("RBqry_")))
{
    setCaption(QStringLiteral("Impressão de Documentos"));
    setMargins(8);
    auto* rotulo = new ui::Label(this, QStringLiteral("lblModelo"), QStringLiteral("Documento:"));
    rotulo->setWidth(80);
    frame::LookupEntity entidade;
    entidade.entity = QStringLiteral("TALMO.MODELO_DOCUMENTO M");
    entidade.codeColumn = QStringLiteral("M.ID_MODELO_DOCUMENTO");
    entidade.descriptionColumn = QStringLiteral("M.DESCRICAO");
    // The same condition limits the typed number and the search list. It names the alias M, which
    // entity and searchSql must therefore keep.
    entidade.condition = kPermitido;
    entidade.searchSql = QStringLiteral("SELECT M.ID_MODELO_DOCUMENTO \"Código\", M.DESCRICAO \"Descrição\"\n"
                                        "  FROM TALMO.MODELO_DOCUMENTO M\n WHERE ")
                         + kPermitido + QStringLiteral("\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
    entidade.searchField = 1;
    entidade.searchOperator = 2;
    entidade.notFound = QStringLiteral("Atenção! Documento não localizado. Por favor verifique.");
    documento_ = new frame::LookupField(this, {QStringLiteral("edtDocumento"), QStringLiteral("btnDocumento"),
                                               QStringLiteral("lblDocumento")},
                                        entidade);
    documento_->emptyText = QStringLiteral("<Nenhum>");
    edtDocumento = documento_->edit();
    edtDocumento->setKeyFilter(ui::KeyFilter::Integer);
    edtDocumento->setWidth(80);
    btnDocumento = documento_->button();
    lblDocumento = static_cast<ui::Label*>(documento_->label());
    lblDocumento->setCaption(documento_->emptyText);
    lblDocumento->setWidth(330);
    rotulo->setFocusControl(edtDocumento);
    edtDocumento->onExit = [this] { edtDocumentoExit(); };
    // Tab or Enter takes the number also when no control follows it yet; F3 searches
    edtDocumento->onKeyDown = [this](int& key, ui::ShiftState shift) {
        if (key == ui::VK_F3)
            btnDocumentoClick();
        else if ((key == ui::VK_RETURN || key == ui::VK_TAB) && shift == 0) {
            // a new template's panel takes the focus; otherwise the focus moves on
            key = 0;
            // The old number tells three outcomes apart. If it is unchanged, the focus moves on;
            // if it changed and the template has parameters, tmrFoco will focus the first one; if
            // it changed but linhas_ is empty, the focus moves on as well. Shift+Tab does not get
            // here, because shift must be 0.
            const QString antes = AntigoDocumento;
            edtDocumentoExit();
            if (AntigoDocumento == antes || linhas_.empty())
                selectNext(edtDocumento);
        }
    };
    btnDocumento->onClick = [this] { btnDocumentoClick(); };
    newRow();
    gbParametros = new ui::GroupBox(this, QStringLiteral("gbParametros"), QStringLiteral("Parâmetros"));
    gbParametros->setAlign(ui::Align::Top);
    gbParametros->setHeight(25);
    gbParametros->setMargins(0);
    // the group box itself hands the focus on
    gbParametros->onEnter = [this] { selectNext(gbParametros); };

    tmrFoco = new ui::Timer(this, QStringLiteral("tmrFoco"), 0);
    // Switching itself off first makes each enabling a single shot. The rows are tested again
    // because they may have been cleared before the tick.
    tmrFoco->onTimer = [this] {
        tmrFoco->setEnabled(false);
        if (!linhas_.empty() && linhas_.front().controle && linhas_.front().controle->canFocus())
            linhas_.front().controle->setFocus();
    };

    Q_Reports = add(new db::Query(QStringLiteral("Q_Reports")));
    Q_Reports->setSql(db::sqlLines(uR"sql(
        SELECT *
          FROM TALMO.MODELO_DOCUMENTO
         WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
        )sql"));
    DS_Reports = add(new db::DataSource(QStringLiteral("DS_Reports"), Q_Reports));
    qryParametros = add(new db::Query(QStringLiteral("qryParametros")));
    // A null PARAMETRO_INTERNO counts as 0, so such a parameter is asked for, while one with 1 is
    // left out of the panel.
    qryParametros->setSql(db::sqlLines(uR"sql(
        SELECT M.TIPO TIPO_MODELO,
               P.*
          FROM TALMO.MODELO_DOCUMENTO M,
               TALMO.MODELO_DOCUMENTO_PARAMETRO P
         WHERE M.ID_MODELO_DOCUMENTO = P.ID_MODELO_DOCUMENTO
           AND M.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
           AND NVL(P.PARAMETRO_INTERNO, 0) = 0
         ORDER BY P.ORDEM
        )sql"));

    B_Imprime->onClick = [this] { B_VisualizaClick(B_Imprime); };
    onClose = [this](ui::CloseAction&) { FormClose(); };
    // the height the controls need with an empty panel
    setSize(520, 0);
    // The larger height wins: a measured 130 keeps the initial 145, a measured 170 raises the base
    // to 170.
    alturaBase_ = std::max(alturaBase_, height());
    setSize(520, alturaBase_);
}

// Repeats the clean-up of FormClose, because a dialog used through the SemTela methods need not be
// shown or closed.
TF_ImprimeDocumento::~TF_ImprimeDocumento()
{
    modelo_->DestroiFonteDados();
    FechaEditores();
}

void TF_ImprimeDocumento::FormCreate()
{
    TF_Print_Form5::FormCreate();
    DiretorioTemp = pastaTemporariaUsuario();
}

void TF_ImprimeDocumento::FormClose()
{
    modelo_->DestroiFonteDados();
    FechaEditores();
}

// ---- choosing the template

void TF_ImprimeDocumento::btnDocumentoClick()
{
    edtDocumento->setFocus();
    documento_->search();
}

void TF_ImprimeDocumento::edtDocumentoExit()
{
    NovoDocumento = edtDocumento->text().trimmed();
    // Trimmed texts are compared, not numbers: after 12, the same 12 with blanks does nothing,
    // while 012 rebuilds the panel. AntigoDocumento is set before the look-up, so a refused number
    // does not warn again each time the field is left. The old parameters are cleared before it
    // too, so none stay beside a refused number.
    if (NovoDocumento != AntigoDocumento) {
        modelo_->DestroiFonteDados();
        FechaEditores();
        AntigoDocumento = NovoDocumento;
        LimpaParametros();
        if (NovoDocumento.isEmpty()) {
            documento_->clearDescription();
            return;
        }
        // an unknown template (or one the user may not use) warns and ends here
        documento_->lookUp();
        MontaParametros();
        // once the key or click that left the number is done with
        if (!linhas_.empty())
            tmrFoco->setEnabled(true);
    }
}

// ---- preview and print

void TF_ImprimeDocumento::B_VisualizaClick(ui::Component* Sender) { executa(Sender == B_Imprime, Sender); }

void TF_ImprimeDocumento::executa(bool imprimir, ui::Component* Sender)
{
    const QString numero = edtDocumento->text().trimmed();
    if (numero.isEmpty()) {
        ui::messageBox(QStringLiteral("Informe um modelo antes !!!"), kAdvertencia, ui::mtWarning, ui::mbOK);
        return;
    }
    const double ID = numero.toDouble();
    // A failed query and an empty result both leave this false and end in the same message.
    bool lido = false;
    try {
        Q_Reports->close();
        Q_Reports->paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsInteger(qint64(ID));
        Q_Reports->open();
        lido = !Q_Reports->isEmpty();
    } catch (const std::exception&) {
        lido = false;
    }
    if (!lido) {
        ui::messageBox(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), kAdvertencia,
                       ui::mtError, ui::mbOK);
        return;
    }
    // Covers all four routes, also when one throws. Q_Reports stays open, because the layout
    // routes read MODELO and DESCRICAO from its current row.
    const auto destroi = qScopeGuard([this] { modelo_->DestroiFonteDados(); });
    const bool relatorio = Q_Reports->fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("R");
    if (!imprimir)
        relatorio ? VisualizaRelatorio(ID) : VisualizaDocumentoTexto(Sender, ID);
    else
        relatorio ? ImprimeRelatorio(ID) : ImprimeDocumentoTexto(Sender, ID);
}

void TF_ImprimeDocumento::preparaFonteDados(const QString& tipo, double ID)
{
    // The order is fixed: the old queries go, this template's are created, and then values can be
    // assigned to them. The lambda finds each value in the panel by parameter name; lists of
    // values go separately.
    modelo_->DestroiFonteDados();
    modelo_->CriaFonteDados(tipo, ID);
    modelo_->AtribuiParametros([this](const QString& nome) { return valorParametro(nome); }, listasValores());
}

void TF_ImprimeDocumento::VisualizaRelatorio(double ID)
{
    preparaFonteDados(QStringLiteral("R"), ID);
    // Constructed before destroi and so destroyed after it: the template's queries are released
    // while leitura still exists.
    SomenteLeitura leitura;
    report::Report& r = modelo_->carregaLayout(Q_Reports->fieldByName(QStringLiteral("MODELO")).asBytes(),
                                               Q_Reports->fieldByName(QStringLiteral("DESCRICAO")).asString());
    const auto destroi = qScopeGuard([this] { modelo_->DestroiFonteDados(); });
    Preview(B_Visualiza, r);
}

void TF_ImprimeDocumento::ImprimeRelatorio(double ID)
{
    preparaFonteDados(QStringLiteral("R"), ID);
    SomenteLeitura leitura;
    report::Report& r = modelo_->carregaLayout(Q_Reports->fieldByName(QStringLiteral("MODELO")).asBytes(),
                                               Q_Reports->fieldByName(QStringLiteral("DESCRICAO")).asString());
    const auto destroi = qScopeGuard([this] { modelo_->DestroiFonteDados(); });
    // the report is printed as the report engine does: its print dialog first (printer, copies or a PDF file)
    const report::Document documento = r.render();
    // The report was already rendered from the queries, so cancelling just drops documento and
    // nothing is printed.
    if (!PrintDialog1.Execute())
        return;
    report::DocumentOutput::print(documento, report::DocumentOutput::optionsFor(PrintDialog1.Escolha()));
}

// ---- without the window

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender)
{
    // The cast keeps the text a plain integer: QString::number on the double 1234567 would give
    // 1.23457e+06, with the cast it gives 1234567. A fraction is cut off, so 12.7 becomes 12.
    edtDocumento->setText(QString::number(qint64(ID)));
    // Setting the text does not leave the field, so the exit handler is called by hand. It must
    // precede preenche, because it clears the parameter rows and builds the new template's.
    edtDocumentoExit();
    preenche(Params);
    executa(true, Sender ? Sender : B_Imprime);
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender)
{
    edtDocumento->setText(QString::number(qint64(ID)));
    edtDocumentoExit();
    preenche(Params);
    // The flag, not Sender, makes this a preview; Sender is just passed on, with B_Visualiza in
    // place of null.
    executa(false, Sender ? Sender : B_Visualiza);
}

} // namespace edoc
