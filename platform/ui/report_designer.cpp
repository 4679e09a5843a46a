/*
 * Builds the designer window and keeps the report, its tree and the property panel in step. Tree
 * rows hold bare addresses into the report, so a change to its bands or items is followed by
 * montaArvore, which rebuilds the rows and refills the panel. Edits in the panel go through
 * aplicaPropriedades into the selected item or band, then the tree is rebuilt and the preview
 * rendered again. The counter mostrando_ breaks that circle: while it is above zero, signals
 * raised by filling the panel are ignored.
 */
#include "platform/ui/report_designer.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/report/band.h"
#include "platform/report/document.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace ui {

namespace {

// Data roles of a tree row: the address of its band or item as a quintptr, and whether it is an
// item. The flag decides which type the address is cast back to, so both must be set together.
constexpr int kPonteiro = Qt::UserRole;
constexpr int kEhItem = Qt::UserRole + 1;

struct TipoBanda {
    report::BandKind kind;
    const char* nome;
    const char* legenda;
};
// The combo box is filled in this order and its index goes straight into this table, so index 3 is
// the detail band. SubDetail is left out: such a band can be shown and edited but not added here.
const TipoBanda kBandas[] = {
    {report::BandKind::Title, "title", "Título"},
    {report::BandKind::PageHeader, "pageHeader", "Cabeçalho de página"},
    {report::BandKind::ColumnHeader, "columnHeader", "Cabeçalho de coluna"},
    {report::BandKind::Detail, "detail", "Detalhe"},
    {report::BandKind::Summary, "summary", "Sumário"},
    {report::BandKind::PageFooter, "pageFooter", "Rodapé de página"},
};

QString legendaBanda(const report::Band& b)
{
    for (const TipoBanda& t : kBandas)
        if (t.kind == b.kind)
            return QString::fromUtf8(t.legenda);
    return b.kind == report::BandKind::SubDetail ? QStringLiteral("Subdetalhe") : QStringLiteral("Banda");
}

// The item kinds a user adds, by their stored names, with the names the designer shows.
struct TipoItem {
    const char* nome;
    const char* legenda;
};
const TipoItem kItens[] = {
    {"label", "Rótulo"},  {"text", "Texto de dados"},         {"memo", "Memo"},          {"shape", "Forma"},
    {"image", "Imagem"}, {"sysvar", "Variável do sistema"}, {"aggregate", "Totalizador"},
};

// barcode and qrcode are not in kItens, so they have a caption in the tree but cannot be picked
// for a new item. An unlisted kind is shown by its stored name.
QString legendaItem(const QString& tipo)
{
    for (const TipoItem& t : kItens)
        if (tipo == QLatin1String(t.nome))
            return QString::fromUtf8(t.legenda);
    if (tipo == QLatin1String("barcode"))
        return QStringLiteral("Código de barras");
    if (tipo == QLatin1String("qrcode"))
        return QStringLiteral("Código QR");
    return tipo;
}

// The text alignments, stored by name, shown in Portuguese.
const TipoItem kAlinhamentos[] = {
    {"left", "Esquerda"}, {"center", "Centro"}, {"right", "Direita"}, {"justify", "Justificado"}};

// The kinds that carry a dataset and a field. novoItem, mostraPropriedades and aplicaPropriedades
// all go by this test, so a new data kind has to be added here to get its pipeline boxes enabled
// and its keys written.
bool temCampo(const QString& tipo)
{
    return tipo == QLatin1String("text") || tipo == QLatin1String("memo") || tipo == QLatin1String("aggregate")
           || tipo == QLatin1String("image");
}

// The Qt widgets of the designer's body inside a kit control.
class Corpo : public Control {
public:
    Corpo(Control* parent, QWidget* inner)
        : Control(parent, QStringLiteral("pnlDesigner"))
    {
        setInner(inner);
        setAlign(Align::Client);
    }
    ControlKind kind() const override { return ControlKind::Other; }
};

// The box holds 0 to max with one decimal, so a value of 12.34 is kept as 12.3 and a negative one
// becomes 0.
QDoubleSpinBox* milimetros(double max)
{
    auto* s = new QDoubleSpinBox;
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

} // namespace

ReportDesigner::ReportDesigner(Form* owner, std::unique_ptr<report::Report> report, report::DatasetResolver resolve,
                               QStringList pipelines)
    : Form(owner, QStringLiteral("RB_Designer"))
    , report_(std::move(report))
    , resolve_(std::move(resolve))
    , pipelines_(std::move(pipelines))
{
    setCaption(QStringLiteral("Gerador de Relatórios"));
    auto* barra = new Panel(this, QStringLiteral("pnlComandos"));
    barra->setAlign(Align::Top);
    cbxTipoBanda = new ComboBox(barra, QStringLiteral("cbxTipoBanda"));
    for (const TipoBanda& t : kBandas)
        cbxTipoBanda->addItem(QString::fromUtf8(t.legenda));
    cbxTipoBanda->setItemIndex(3);
    btnNovaBanda = new Button(barra, QStringLiteral("btnNovaBanda"), QStringLiteral("Nova &Banda"));
    cbxTipoItem = new ComboBox(barra, QStringLiteral("cbxTipoItem"));
    QStringList tiposItem;
    for (const TipoItem& t : kItens)
        tiposItem << QString::fromUtf8(t.legenda);
    cbxTipoItem->setItems(tiposItem);
    cbxTipoItem->setItemIndex(1);
    btnNovoItem = new Button(barra, QStringLiteral("btnNovoItem"), QStringLiteral("Novo &Item"));
    btnExcluir = new Button(barra, QStringLiteral("btnExcluir"), QStringLiteral("E&xcluir"));
    barra->addSpace();
    btnAbrirArquivo = new Button(barra, QStringLiteral("btnAbrirArquivo"), QStringLiteral("&Abrir arquivo..."));
    btnSalvarArquivo = new Button(barra, QStringLiteral("btnSalvarArquivo"), QStringLiteral("&Salvar arquivo..."));

    auto* splitter = new QSplitter(Qt::Horizontal);
    arvore = new QTreeWidget;
    arvore->setObjectName(QStringLiteral("arvore"));
    arvore->setHeaderLabels({QStringLiteral("Bandas e itens")});
    splitter->addWidget(arvore);
    auto* painel = new QWidget;
    auto* form = new QFormLayout(painel);
    edtNome = new QLineEdit;
    edtEsquerda = milimetros(1000);
    edtTopo = milimetros(1000);
    edtLargura = milimetros(1000);
    edtAltura = milimetros(1000);
    edtTexto = new QPlainTextEdit;
    edtTexto->setMaximumHeight(60);
    cbxPipeline = new QComboBox;
    cbxPipeline->addItem(QString());
    cbxPipeline->addItems(pipelines_);
    cbxCampo = new QComboBox;
    cbxCampo->setEditable(true);
    cbxFonte = new QComboBox;
    cbxFonte->addItem(QString()); // the item's own font stays
    cbxFonte->addItems(QFontDatabase::families());
    edtTamanhoFonte = new QSpinBox;
    edtTamanhoFonte->setRange(4, 72);
    chkNegrito = new QCheckBox(QStringLiteral("Negrito"));
    cbxAlinhamento = new QComboBox;
    for (const TipoItem& a : kAlinhamentos)
        cbxAlinhamento->addItem(QString::fromUtf8(a.legenda), QString::fromLatin1(a.nome));
    edtFormato = new QLineEdit;
    edtAlturaBanda = milimetros(1000);
    cbxPipelineBanda = new QComboBox;
    // Blank stands for no pipeline: aplicaPropriedades turns it into a null dataset without
    // calling resolve_.
    cbxPipelineBanda->addItem(QString());
    cbxPipelineBanda->addItems(pipelines_);
    form->addRow(QStringLiteral("Nome"), edtNome);
    form->addRow(QStringLiteral("Esquerda"), edtEsquerda);
    form->addRow(QStringLiteral("Topo"), edtTopo);
    form->addRow(QStringLiteral("Largura"), edtLargura);
    form->addRow(QStringLiteral("Altura"), edtAltura);
    form->addRow(QStringLiteral("Texto"), edtTexto);
    form->addRow(QStringLiteral("Pipeline"), cbxPipeline);
    form->addRow(QStringLiteral("Campo"), cbxCampo);
    form->addRow(QStringLiteral("Fonte"), cbxFonte);
    form->addRow(QStringLiteral("Tamanho"), edtTamanhoFonte);
    form->addRow(QString(), chkNegrito);
    form->addRow(QStringLiteral("Alinhamento"), cbxAlinhamento);
    form->addRow(QStringLiteral("Formato"), edtFormato);
    form->addRow(QStringLiteral("Altura da banda"), edtAlturaBanda);
    form->addRow(QStringLiteral("Pipeline da banda"), cbxPipelineBanda);
    lblSituacao = new QLabel;
    lblSituacao->setWordWrap(true);
    form->addRow(lblSituacao);
    splitter->addWidget(painel);
    preview = new report::PreviewWidget;
    splitter->addWidget(preview);
    // Widget 2 is the preview, which takes the width gained when the window grows. The sizes below
    // act as proportions rather than fixed widths: they add up to 1360, whatever the splitter
    // really has.
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({280, 380, 700});
    new Corpo(this, splitter);

    btnNovaBanda->onClick = [this] { novaBanda(QString::fromUtf8(kBandas[std::max(0, cbxTipoBanda->itemIndex())].nome)); };
    btnNovoItem->onClick = [this] {
        novoItem(QString::fromLatin1(kItens[std::clamp(cbxTipoItem->itemIndex(), 0, int(std::size(kItens)) - 1)].nome));
    };
    btnExcluir->onClick = [this] { exclui(); };
    btnSalvarArquivo->onClick = [this] {
        const QString arquivo = saveFile(QStringLiteral("Salvar layout"), report_->name + QStringLiteral(".json"),
                                         QStringLiteral("Layout (*.json);;Todos (*)"));
        if (!arquivo.isEmpty())
            salvaArquivo(arquivo);
    };
    btnAbrirArquivo->onClick = [this] {
        const QStringList arquivos = openFiles(QStringLiteral("Abrir layout"), QString(), QStringLiteral("Layout (*.json);;Todos (*)"));
        if (!arquivos.isEmpty())
            abreArquivo(arquivos.first());
    };
    QObject::connect(arvore, &QTreeWidget::currentItemChanged, this, [this] { mostraPropriedades(); });
    // Filling the panel sets texts, indexes and checks, which emit the same signals as the user's
    // edits. Without this test, showing an item would write half-filled values back into it.
    const auto aplica = [this] {
        if (!mostrando_)
            aplicaPropriedades();
    };
    QObject::connect(edtNome, &QLineEdit::editingFinished, this, aplica);
    for (QDoubleSpinBox* s : {edtEsquerda, edtTopo, edtLargura, edtAltura, edtAlturaBanda})
        QObject::connect(s, &QDoubleSpinBox::editingFinished, this, aplica);
    QObject::connect(edtTexto, &QPlainTextEdit::textChanged, this, aplica);
    QObject::connect(cbxPipeline, &QComboBox::currentTextChanged, this, [this, aplica] {
        if (!mostrando_) {
            camposDoPipeline();
            aplica();
        }
    });
    QObject::connect(cbxCampo, &QComboBox::currentTextChanged, this, aplica);
    QObject::connect(cbxFonte, &QComboBox::currentTextChanged, this, aplica);
    QObject::connect(edtTamanhoFonte, &QSpinBox::valueChanged, this, aplica);
    QObject::connect(chkNegrito, &QCheckBox::toggled, this, aplica);
    QObject::connect(cbxAlinhamento, &QComboBox::currentTextChanged, this, aplica);
    QObject::connect(edtFormato, &QLineEdit::editingFinished, this, aplica);
    QObject::connect(cbxPipelineBanda, &QComboBox::currentTextChanged, this, aplica);
    onCloseQuery = [this](bool& canClose) { closeQuery(canClose); };
    setSize(1200, 760);
    maximize();
    montaArvore();
    atualizaPreview();
}

// Defined here because the header only declares Report, and unique_ptr needs the complete type to
// delete it.
ReportDesigner::~ReportDesigner() = default;

// ---- the tree

void ReportDesigner::montaArvore()
{
    // Held above zero during the rebuild, because setCurrentItem emits currentItemChanged and so
    // fills the panel. As it is a counter and not a flag, the nested mostraPropriedades takes it
    // from 1 to 2 and back to 1 without lifting the outer block.
    ++mostrando_;
    // Remembers the selected object by address so that it can be selected again. The address is
    // only compared, never followed, as exclui or abreArquivo may have destroyed the object by
    // now.
    const void* antes = nullptr;
    if (QTreeWidgetItem* c = arvore->currentItem())
        antes = reinterpret_cast<const void*>(c->data(0, kPonteiro).value<quintptr>());
    arvore->clear();
    QTreeWidgetItem* atual = nullptr;
    for (report::Band* b : report_->allBands()) {
        auto* nb = new QTreeWidgetItem(arvore, {legendaBanda(*b) + (b->name.isEmpty() ? QString() : QStringLiteral(" (") + b->name + QLatin1Char(')'))});
        nb->setData(0, kPonteiro, QVariant::fromValue(quintptr(b)));
        nb->setData(0, kEhItem, false);
        if (b == antes)
            atual = nb;
        for (const auto& i : b->items()) {
            auto* ni = new QTreeWidgetItem(nb, {i->name + QStringLiteral(" [") + legendaItem(i->type()) + QLatin1Char(']')});
            ni->setData(0, kPonteiro, QVariant::fromValue(quintptr(i.get())));
            ni->setData(0, kEhItem, true);
            if (i.get() == antes)
                atual = ni;
        }
    }
    arvore->expandAll();
    if (atual)
        arvore->setCurrentItem(atual);
    // With the block lifted, the panel is filled once more by hand: if no row was selected again,
    // no signal has to come and the panel would keep its old values.
    --mostrando_;
    mostraPropriedades();
}

// For an item row this is the band that holds the item, so novoItem adds beside a selected item
// and the band height stays editable. Null means that no row is selected.
report::Band* ReportDesigner::bandaSelecionada() const
{
    QTreeWidgetItem* c = arvore->currentItem();
    if (!c)
        return nullptr;
    if (c->data(0, kEhItem).toBool())
        return itemSelecionado()->band();
    return reinterpret_cast<report::Band*>(c->data(0, kPonteiro).value<quintptr>());
}

// Null for a band row as well as for no selection. The flag is tested before the cast, since the
// address alone does not tell the type.
report::ReportItem* ReportDesigner::itemSelecionado() const
{
    QTreeWidgetItem* c = arvore->currentItem();
    if (!c || !c->data(0, kEhItem).toBool())
        return nullptr;
    return reinterpret_cast<report::ReportItem*>(c->data(0, kPonteiro).value<quintptr>());
}

void ReportDesigner::seleciona(report::Band* band)
{
    for (int i = 0; i < arvore->topLevelItemCount(); ++i)
        if (arvore->topLevelItem(i)->data(0, kPonteiro).value<quintptr>() == quintptr(band))
            arvore->setCurrentItem(arvore->topLevelItem(i));
}

void ReportDesigner::seleciona(report::ReportItem* item)
{
    for (int i = 0; i < arvore->topLevelItemCount(); ++i) {
        QTreeWidgetItem* b = arvore->topLevelItem(i);
        for (int k = 0; k < b->childCount(); ++k)
            if (b->child(k)->data(0, kPonteiro).value<quintptr>() == quintptr(item))
                arvore->setCurrentItem(b->child(k));
    }
}

// ---- commands

report::Band& ReportDesigner::novaBanda(const QString& tipo)
{
    // Any name not tested below, "detail" among them, gives the detail band.
    report::Band* b = nullptr;
    if (tipo == QLatin1String("title"))
        b = &report_->titleBand();
    else if (tipo == QLatin1String("pageHeader"))
        b = &report_->pageHeader();
    else if (tipo == QLatin1String("columnHeader"))
        b = &report_->columnHeader();
    else if (tipo == QLatin1String("summary"))
        b = &report_->summary();
    else if (tipo == QLatin1String("pageFooter"))
        b = &report_->pageFooter();
    else
        b = &report_->detail();
    modified_ = true;
    montaArvore();
    seleciona(b);
    atualizaPreview();
    return *b;
}

// Takes the first free number: with text1 and text3 present it returns text2. The loop has no
// upper bound and ends at the first name findItem does not know.
QString ReportDesigner::nomeNovo(const QString& tipo) const
{
    for (int n = 1;; ++n) {
        const QString nome = tipo + QString::number(n);
        if (!report_->findItem(nome))
            return nome;
    }
}

report::ReportItem& ReportDesigner::novoItem(const QString& tipo)
{
    report::Band* b = bandaSelecionada();
    if (!b)
        b = &report_->detail();
    std::unique_ptr<report::ReportItem> item = report::ReportItem::create(tipo);
    if (!item)
        throw std::runtime_error(QStringLiteral("Tipo de item desconhecido: %1").arg(tipo).toStdString());
    // The kind's own defaults are saved to JSON, the starting values are laid over them and the
    // whole is loaded back. The new item thus starts 30 by 5 mm at the band's top left corner,
    // under a free name.
    QJsonObject o;
    item->save(o);
    o[QStringLiteral("name")] = nomeNovo(tipo);
    o[QStringLiteral("left")] = 0;
    o[QStringLiteral("top")] = 0;
    o[QStringLiteral("width")] = 30;
    o[QStringLiteral("height")] = 5;
    if (tipo == QLatin1String("label"))
        o[QStringLiteral("text")] = QStringLiteral("Rótulo");
    // a data item takes its band's rows
    db::Dataset* ds = b->dataset ? b->dataset : report_->dataset;
    if (temCampo(tipo) && ds)
        o[QStringLiteral("dataset")] = ds->name;
    item->load(o, resolve_);
    report::ReportItem& ref = b->addItem(std::move(item));
    modified_ = true;
    montaArvore();
    seleciona(&ref);
    atualizaPreview();
    return ref;
}

// Deletes items only: with a band row or nothing selected it does nothing, and modified_ stays as
// it was.
void ReportDesigner::exclui()
{
    if (report::ReportItem* item = itemSelecionado()) {
        item->band()->takeItem(item);
        modified_ = true;
        montaArvore();
        atualizaPreview();
    }
}

void ReportDesigner::salvaArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    // Made before the file is opened: if this throws, Truncate has not yet emptied an existing
    // file.
    const QByteArray bytes = report::ReportJson::toBytes(*report_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("O arquivo %1 não pôde ser gravado: %2").arg(arquivo, f.errorString()).toStdString());
}

void ReportDesigner::abreArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(arquivo, f.errorString()).toStdString());
    // Read into a separate object, so if fromBytes throws the current report stays in place. The
    // current name is carried over: the layout read replaces this report's content and does not
    // rename it.
    std::unique_ptr<report::Report> lido = report::ReportJson::fromBytes(f.readAll(), resolve_);
    lido->name = report_->name;
    report_ = std::move(lido);
    modified_ = true;
    // The old bands and items went with the old report, so the rows holding their addresses must
    // be replaced before anything follows the selection.
    montaArvore();
    atualizaPreview();
}

// ---- properties

void ReportDesigner::camposDoPipeline()
{
    // Clearing the list and adding entries changes the shown text, so it is kept aside and set
    // again at the end. As the box is editable, a field name that the new dataset lacks can still
    // be shown.
    const QString atual = cbxCampo->currentText();
    cbxCampo->clear();
    if (db::Dataset* ds = resolve_ ? resolve_(cbxPipeline->currentText()) : nullptr) {
        for (const db::Field* f : ds->fields())
            cbxCampo->addItem(f->fieldName());
    }
    cbxCampo->setCurrentText(atual);
}

// Fills the panel from the selected item and its band and disables the boxes that do not apply.
// With no item the JSON object stays empty, so its lookups yield blanks and defaults.
void ReportDesigner::mostraPropriedades()
{
    ++mostrando_;
    report::ReportItem* item = itemSelecionado();
    report::Band* band = bandaSelecionada();
    QJsonObject o;
    if (item)
        item->save(o);
    const QString tipo = item ? item->type() : QString();
    for (QWidget* w : std::initializer_list<QWidget*>{edtNome, edtEsquerda, edtTopo, edtLargura, edtAltura})
        w->setEnabled(item != nullptr);
    edtNome->setText(item ? item->name : QString());
    edtEsquerda->setValue(item ? item->left : 0);
    edtTopo->setValue(item ? item->top : 0);
    edtLargura->setValue(item ? item->width : 0);
    edtAltura->setValue(item ? item->height : 0);
    const bool texto = tipo == QLatin1String("label") || tipo == QLatin1String("memo") || tipo == QLatin1String("sysvar");
    edtTexto->setEnabled(texto);
    QStringList linhas;
    for (const auto& v : o.value(QStringLiteral("lines")).toArray())
        linhas << v.toString();
    // An item with the lines A and B is shown as one text with a line break between them, and
    // aplicaPropriedades splits a memo at the same character. Without a lines key the text key is
    // shown.
    edtTexto->setPlainText(o.contains(QStringLiteral("lines")) ? linhas.join(QLatin1Char('\n')) : o.value(QStringLiteral("text")).toString());
    cbxPipeline->setEnabled(temCampo(tipo));
    cbxCampo->setEnabled(temCampo(tipo));
    cbxPipeline->setCurrentText(o.value(QStringLiteral("dataset")).toString());
    camposDoPipeline();
    cbxCampo->setCurrentText(o.value(QStringLiteral("field")).toString());
    const bool fonte = o.contains(QStringLiteral("font"));
    for (QWidget* w : std::initializer_list<QWidget*>{cbxFonte, edtTamanhoFonte, chkNegrito, cbxAlinhamento})
        w->setEnabled(fonte);
    const QJsonObject f = o.value(QStringLiteral("font")).toObject();
    cbxFonte->setCurrentText(f.value(QStringLiteral("family")).toString());
    edtTamanhoFonte->setValue(int(f.value(QStringLiteral("size")).toDouble(10)));
    chkNegrito->setChecked(f.value(QStringLiteral("bold")).toBool());
    // A missing alignment counts as left. For an unknown one findData returns -1, which is raised
    // to index 0, also left.
    cbxAlinhamento->setCurrentIndex(std::max(0, cbxAlinhamento->findData(o.value(QStringLiteral("align")).toString(QStringLiteral("left")))));
    edtFormato->setEnabled(tipo == QLatin1String("text") || tipo == QLatin1String("aggregate"));
    edtFormato->setText(o.value(QStringLiteral("displayFormat")).toString());
    edtAlturaBanda->setEnabled(band != nullptr);
    edtAlturaBanda->setValue(band ? band->height : 0);
    // Only detail and subdetail bands take a pipeline here, and only while the band itself is
    // selected, because aplicaPropriedades writes it in the band branch alone.
    const bool dados = band && (band->kind == report::BandKind::Detail || band->kind == report::BandKind::SubDetail);
    cbxPipelineBanda->setEnabled(dados && !item);
    // The detail band's dataset is the report's, so it is read there; other bands have their own.
    db::Dataset* ds = band && band->kind == report::BandKind::Detail ? report_->dataset : band ? band->dataset : nullptr;
    cbxPipelineBanda->setCurrentText(ds ? ds->name : QString());
    --mostrando_;
}

void ReportDesigner::aplicaPropriedades()
{
    if (report::ReportItem* item = itemSelecionado()) {
        // Starts from the item's saved state and overwrites only what the panel edits, so keys the
        // panel does not show go back to load unchanged.
        QJsonObject o;
        item->save(o);
        const QString tipo = item->type();
        const QString nome = edtNome->text().trimmed();
        // A blank name, or one that another item already has, is passed over without a message;
        // the rebuild below puts the old name back in the box.
        if (!nome.isEmpty() && nome != item->name && !report_->findItem(nome))
            o[QStringLiteral("name")] = nome;
        o[QStringLiteral("left")] = edtEsquerda->value();
        o[QStringLiteral("top")] = edtTopo->value();
        o[QStringLiteral("width")] = edtLargura->value();
        o[QStringLiteral("height")] = edtAltura->value();
        if (tipo == QLatin1String("memo"))
            o[QStringLiteral("lines")] = QJsonArray::fromStringList(edtTexto->toPlainText().split(QLatin1Char('\n')));
        else if (tipo == QLatin1String("label") || tipo == QLatin1String("sysvar"))
            o[QStringLiteral("text")] = edtTexto->toPlainText();
        if (temCampo(tipo)) {
            o[QStringLiteral("dataset")] = cbxPipeline->currentText();
            o[QStringLiteral("field")] = cbxCampo->currentText();
        }
        // Only an item that saved a font gets one back. A blank family keeps the stored one, and
        // the alignment is written along with the font.
        if (o.contains(QStringLiteral("font"))) {
            QJsonObject f = o.value(QStringLiteral("font")).toObject();
            if (!cbxFonte->currentText().isEmpty())
                f[QStringLiteral("family")] = cbxFonte->currentText();
            f[QStringLiteral("size")] = edtTamanhoFonte->value();
            f[QStringLiteral("bold")] = chkNegrito->isChecked();
            o[QStringLiteral("font")] = f;
            o[QStringLiteral("align")] = cbxAlinhamento->currentData().toString();
        }
        if (tipo == QLatin1String("text") || tipo == QLatin1String("aggregate"))
            o[QStringLiteral("displayFormat")] = edtFormato->text();
        item->load(o, resolve_);
        // the item's band shows its height beside the item's properties: a typed height is the band's
        if (report::Band* band = item->band())
            band->height = edtAlturaBanda->value();
    } else if (report::Band* band = bandaSelecionada()) {
        band->height = edtAlturaBanda->value();
        if (band->kind == report::BandKind::Detail || band->kind == report::BandKind::SubDetail) {
            // A blank choice or a missing resolver gives null, which clears the dataset. For a
            // detail band it is set on the report, the same place mostraPropriedades reads it
            // from.
            db::Dataset* ds = resolve_ && !cbxPipelineBanda->currentText().isEmpty() ? resolve_(cbxPipelineBanda->currentText()) : nullptr;
            if (band->kind == report::BandKind::Detail)
                report_->dataset = ds;
            else
                band->dataset = ds;
        }
    } else {
        return;
    }
    modified_ = true;
    montaArvore();
    atualizaPreview();
}

void ReportDesigner::atualizaPreview()
{
    try {
        // The whole report is rendered before the other pages are dropped, so an exception on a
        // later page is reported too.
        report::Document doc = report_->render();
        if (doc.pages.size() > 1)
            doc.pages.resize(1);
        preview->setDocument(doc);
        lblSituacao->clear();
    } catch (const std::exception& e) {
        preview->setDocument(report::Document());
        lblSituacao->setText(QStringLiteral("A pré-visualização falhou: ") + QString::fromUtf8(e.what()));
    }
}

// canClose is left as given unless the user cancels or saving fails. Answering No lets the close
// go on with modified_ still true.
void ReportDesigner::closeQuery(bool& canClose)
{
    if (!modified_)
        return;
    const int r = messageDlg(QStringLiteral("Deseja salvar as alterações?"), mtConfirmation, mbYesNoCancel);
    if (r == mrCancel) {
        canClose = false;
        return;
    }
    if (r == mrYes && onSave) {
        try {
            // modified_ is cleared only after onSave returns, so if it throws the changes still
            // count as unsaved and the next close asks again.
            onSave(*report_);
            modified_ = false;
        } catch (const std::exception& e) {
            canClose = false;
            messageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        }
    }
}

} // namespace ui
