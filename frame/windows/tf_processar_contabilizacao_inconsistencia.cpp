/*
 * Lists the accounting inconsistencies in a read-only grid and prints the same rows as a report.
 * The constructor creates the query, the grid and the report layout, but leaves opening the query
 * to the caller. Grid and report share Q_Inconsistencia, so both follow its order and content.
 * FormCreate later works out the company and period texts, and RelatorioBeforePrint copies them
 * into the header labels when a print starts.
 */
#include "frame/windows/tf_processar_contabilizacao_inconsistencia.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/band.h"
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/report.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include "platform/ui/application.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(ui::Form* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"))
{
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    resize(820, 420);

    Q_Inconsistencia = add(new db::Query(QStringLiteral("Q_Inconsistencia")));
    // The alias descricao holds the first 250 characters of the error text for the grid column.
    // The report reads descricao_erro, which i.* also delivers, and so prints the text in full.
    // Renaming either one breaks the field names used below.
    Q_Inconsistencia->setSql(db::sqlLines(uR"sql(
        select i.*, substr(i.descricao_erro, 1, 250) descricao
          from talmo_fis.inconsistencia_contabilizacao i
         order by i.data, i.especie
        )sql"));
    DS_Inconsistencia = add(new db::DataSource(QStringLiteral("DS_Inconsistencia"), Q_Inconsistencia));

    B_Imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"));
    B_Imprime->setHint(QStringLiteral("Imprimir o relatório"));

    cxGrid1 = new ui::GridView(this, QStringLiteral("cxGrid1"));
    cxGrid1->setAlign(ui::Align::Client);
    cxGrid1->setReadOnly(true);
    cxGrid1->setDataSource(DS_Inconsistencia);
    // The first column also carries the row count in its footer; "Total: 0" is the format in which
    // the count is shown.
    cxGrid1
        ->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"),
                    QStringLiteral("cxGrid1CODIGO_EMPRESA"))
        ->setFooter(ui::FooterKind::Count, QStringLiteral("Total: 0"));
    cxGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), QStringLiteral("cxGrid1DATA"));
    cxGrid1->addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"), QStringLiteral("cxGrid1CHAVE"));
    cxGrid1->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), QStringLiteral("cxGrid1ESPECIE"));
    cxGrid1->addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), QStringLiteral("cxGrid1DOCUMENTO"));
    cxGrid1->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("cxGrid1DESCRICAO"))
        ->setWidth(360);

    // Must come after the query is created, because the report takes its pointer as dataset.
    buildReport();

    B_Imprime->onClick = [this] { B_ImprimeClick(); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    using namespace report;
    Relatorio = std::make_unique<Report>(QStringLiteral("Relatorio"));
    Relatorio->title = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio->page.setPaper(QStringLiteral("A4"));
    Relatorio->page.orientation = PageSetup::Orientation::Portrait;
    Relatorio->dataset = Q_Inconsistencia;
    // The printable width anchors whatever has to reach the right edge: the title, the lines, the
    // last column and the page number. A change of paper or orientation then moves them along,
    // while the other columns keep their fixed places.
    const double largura = Relatorio->bandWidth();

    FontSpec titulo;
    titulo.size = 14;
    titulo.bold = true;
    FontSpec negrito;
    negrito.size = 9;
    negrito.bold = true;
    FontSpec normal;
    normal.size = 8;

    Band& cabecalho = Relatorio->pageHeader();
    cabecalho.height = 32;
    auto& lblTitulo = cabecalho.add<LabelItem>(QStringLiteral("lblTitulo"), Relatorio->title);
    lblTitulo.setGeometry(0, 0, largura, 8);
    lblTitulo.font = titulo;
    lblTitulo.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Adds a header label of height 5 and returns a reference to it, so that the two labels with
    // changing text can be kept as members.
    auto label = [&](const QString& name, const QString& text, double left, double top, double width,
                     const FontSpec& font) -> LabelItem& {
        auto& l = cabecalho.add<LabelItem>(name, text);
        l.setGeometry(left, top, width, 5);
        l.font = font;
        return l;
    };
    label(QStringLiteral("lblEmpresaTitulo"), QStringLiteral("Empresa:"), 0, 11, 20, negrito);
    // Left empty here and filled by RelatorioBeforePrint. The value starts at 21, one unit after
    // its 20 wide caption, and takes the rest of the width.
    lblEmpresa = &label(QStringLiteral("lblEmpresa"), QString(), 21, 11, largura - 21, negrito);
    label(QStringLiteral("lblPeriodoTitulo"), QStringLiteral("Período:"), 0, 17, 20, negrito);
    lblPeriodo = &label(QStringLiteral("lblPeriodo"), QString(), 21, 17, largura - 21, negrito);

    // Columns: Empresa, Espécie, Documento, Descrição, Data, Chave.
    struct Coluna {
        const char* titulo;
        const char* campo;
        double left, width;
    };
    // One table drives both the header captions and the detail fields, which keeps them aligned.
    // Neighbours are one unit apart: Espécie starts at 16 and is 22 wide, so it ends at 38 and
    // Documento starts at 39. When a width changes, the later left values must be moved by hand.
    // The last column takes what remains after 161.
    const Coluna colunas[] = {
        {"Empresa", "CODIGO_EMPRESA", 0, 15},    {"Espécie", "ESPECIE", 16, 22}, {"Documento", "DOCUMENTO", 39, 25},
        {"Descrição", "DESCRICAO_ERRO", 65, 76}, {"Data", "DATA", 142, 18},      {"Chave", "CHAVE", 161, largura - 161},
    };
    // The captions start at 25 and are 5 high, so they end at 30, where the line below begins;
    // that line's height of 2 completes the header's 32. The captions are decoded as UTF-8 because
    // of their accents, while the field names are plain ASCII.
    for (const Coluna& c : colunas)
        label(QStringLiteral("lblColuna") + QLatin1String(c.campo), QString::fromUtf8(c.titulo), c.left, 25, c.width,
              negrito);
    auto& linha = cabecalho.add<ShapeItem>(QStringLiteral("linhaCabecalho"), ShapeItem::Shape::HorizontalLine);
    linha.setGeometry(0, 30, largura, 2);

    Band& detalhe = Relatorio->detail();
    detalhe.height = 5;
    for (const Coluna& c : colunas) {
        const QString campo = QLatin1String(c.campo);
        // The description can be longer than its column, so it gets a memo item that may stretch
        // beyond the height of 5. The other fields use plain text items of fixed height.
        if (campo == QLatin1String("DESCRICAO_ERRO")) {
            auto& memo = detalhe.add<MemoItem>(QStringLiteral("memoDESCRICAO_ERRO"));
            memo.field = campo;
            memo.setGeometry(c.left, 0, c.width, 5);
            memo.font = normal;
            memo.stretch = true;
            continue;
        }
        auto& t = detalhe.add<DataTextItem>(QStringLiteral("txt") + campo, campo);
        t.setGeometry(c.left, 0, c.width, 5);
        t.font = normal;
        t.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (campo == QLatin1String("DATA"))
            t.displayFormat = QStringLiteral("dd/mm/yyyy");
    }

    Band& rodape = Relatorio->pageFooter();
    rodape.height = 8;
    auto& linhaRodape = rodape.add<ShapeItem>(QStringLiteral("linhaRodape"), ShapeItem::Shape::HorizontalLine);
    // The footer places its three texts side by side: the system name from 0 to 90, the issue date
    // from 95 to 145, and the page number in the last 30 units.
    linhaRodape.setGeometry(0, 0, largura, 1);
    lblSistema = &rodape.add<LabelItem>(QStringLiteral("lblSistema"));
    lblSistema->setGeometry(0, 2, 90, 5);
    lblSistema->font = normal;
    auto& emissao = rodape.add<SystemVariableItem>(QStringLiteral("varEmissao"), SystemVariableItem::Kind::Date,
                                                   QStringLiteral("Emissão: "));
    emissao.format = QStringLiteral("dd/mm/yyyy");
    emissao.setGeometry(95, 2, 50, 5);
    emissao.font = normal;
    auto& pagina = rodape.add<SystemVariableItem>(QStringLiteral("varPagina"), SystemVariableItem::Kind::PageNumber,
                                                  QStringLiteral("Pag.: "));
    pagina.setGeometry(largura - 30, 2, 30, 5);
    pagina.font = normal;
    pagina.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The handler captures this form, so the report must not be rendered after the form is gone.
    // Both arguments are ignored.
    Relatorio->beforePrint = [this](Report&, bool&) { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    // The inherited creation step runs first, before this form's own texts are worked out.
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // The date comes from the server, not from the local machine. In Qt's format "MM" is the month
    // and "mm" would be minutes, unlike the report's display formats, which are written
    // "dd/mm/yyyy". The period is this one day used as both start and end.
    const QString hoje = DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // Each click renders the report anew from the query's current rows, then passes the finished
    // document on for printing.
    report::DocumentOutput::print(Relatorio->render(), Impressao);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // These texts are copied at print time because the layout is built in the constructor, before
    // FormCreate has set the company and the period.
    lblEmpresa->text = sEmpresaContabil;
    lblPeriodo->text = sPeriodoContabil;
    lblSistema->text = ui::Application::instance().title();
}

} // namespace frame
