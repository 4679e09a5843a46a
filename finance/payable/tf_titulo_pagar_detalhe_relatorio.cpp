// "Histórico Pagamento": the printed payment history of a title (A4 portrait), its lines from Q_Baixa, its
// summary copied from the screen's currency summary, shown in the preview.
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/report.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QImage>

namespace finance {

namespace {

// Lays out the title's printed payment history once, refills it before each print and hands it to
// a preview or to a caller as a document. criaRelatorioHistorico must run first: it creates the
// report, the button and the item pointers the other methods rely on. preparaRelatorioHistorico
// checks for rows and copies the title's fields, the summary figures and the screen's captions
// into the items; b_imprimirClick and documentoHistorico both start with it and stop when it
// answers false. The report and its items live on between prints, so what one print changes must
// be set again for the next.
const QString kFormatoRelatorio = QStringLiteral("#,0.00;-#,0.00");
// The summary lines' places, from the band's top.
constexpr double kLinha1 = 17.727, kLinha2 = 21.96, kLinha3 = 26.194;

// Adds one text item to a band and returns a reference to it, so a caller can keep its address, as
// the summary lines do. Callers give only the horizontal alignment; the vertical centring is added
// here.
report::LabelItem& rotuloHistorico(report::Band& b, const QString& nome, const QString& texto, double x, double y,
                                   double w, const report::FontSpec& fonte, Qt::Alignment alinhamento = Qt::AlignLeft)
{
    auto& l = b.add<report::LabelItem>(nome, texto);
    // The height follows the font: size 8 gives 4.4 and size 12 gives 6.2.
    l.setGeometry(x, y, w, fonte.size * 0.45 + 0.8);
    l.font = fonte;
    l.setAlignment(alinhamento | Qt::AlignVCenter);
    return l;
}

// A value that yields no decimal prints as blank, not as zero, so a missing figure can be told
// from a real 0.00.
QString valorTexto(const QVariant& v)
{
    db::Decimal d;
    return db::toDecimal(v, d) ? db::formatDecimal(kFormatoRelatorio, d) : QString();
}

} // namespace

// Needs the tab sheet, the grid and both queries to exist already, since it hangs controls and
// handlers on them. Meant to run once per form: a second call would add the button and the menu
// again and wrap the Q_Baixa handler a second time.
void TF_Titulo_Pagar_Detalhe::criaRelatorioHistorico()
{
    // the button and the grid's popup
    auto* barra = new ui::Panel(tsHistoricoPagamento, QStringLiteral("pnlImprimeHistorico"));
    barra->setAlign(ui::Align::Top);
    barra->setFlow(ui::Flow::Horizontal);
    barra->setBevelOuter(ui::Bevel::None);
    b_imprimir = new ui::SpeedButton(barra, QStringLiteral("b_imprimir"), QStringLiteral("Im&prime"));
    b_imprimir->setHint(QStringLiteral("Imprime o histórico de pagamento do título"));
    b_imprimir->onClick = [this] { b_imprimirClick(); };
    barra->addSpace();
    pmBaixa = new ui::PopupMenu(this, QStringLiteral("pmBaixa"));
    Imprime1 = new ui::MenuItem(pmBaixa, QStringLiteral("Imprime1"), QStringLiteral("Imprime"));
    Imprime1->setShortCut("Ctrl+P");
    Imprime1->onClick = [this] {
        // The menu item is not disabled together with the button, so the shortcut asks the
        // button's state; otherwise Ctrl+P on an empty history would go on to the "no data"
        // message.
        if (b_imprimir->enabled())
            b_imprimirClick();
    };
    dbgBaixa->setPopupMenu(pmBaixa);
    // The handler already set on Q_Baixa is copied and called first, so it keeps working. This has
    // to come after that handler is assigned; a later plain assignment to afterOpen would drop the
    // button's update.
    const db::Dataset::Event baixaAberta = Q_Baixa->afterOpen;
    Q_Baixa->afterOpen = [this, baixaAberta](db::Dataset& d) {
        if (baixaAberta)
            baixaAberta(d);
        // Only an open updates the button here, which is why preparaRelatorioHistorico still has
        // to test the query when the print is asked for.
        b_imprimir->setEnabled(!d.isEmpty());
    };
    // Assigned outright, so it replaces any handler Q_Resumo had before, unlike the chained one
    // above. The formats set here serve displays bound to the fields; the report formats the raw
    // values itself through valorTexto.
    Q_Resumo->afterOpen = [](db::Dataset& d) {
        for (const char* c : {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"})
            if (db::Field* f = d.findField(QLatin1String(c)))
                f->displayFormat = QStringLiteral(",0.00");
    };

    // The form owns the report. The item pointers kept further down point into it, so they are
    // good only as long as this object is not replaced.
    RB_Relatorio = std::make_unique<report::Report>(QStringLiteral("RB_Relatorio"));
    report::Report& r = *RB_Relatorio;
    r.title = QStringLiteral("Histórico Pagamento");
    r.page.setPaper(QStringLiteral("A4"));
    r.page.setMargins(6.35, 6.35, 6.35, 6.35);
    r.dataset = Q_Baixa;
    r.printIfEmpty = false;
    // Read after the paper and the margins are set. Right-hand items are placed from it: the title
    // starts at largura - 110 and is 110 wide, so it ends at the band's right edge.
    const double largura = r.bandWidth();
    const report::FontSpec normal = report::FontSpec::of(8), negrito = report::FontSpec::of(8, true);

    // header: logo, title, the title's data, the column captions
    report::Band& h = r.pageHeader();
    h.name = QStringLiteral("ppHeaderBand1");
    h.height = 36;
    // Only the frame is laid out here; the picture arrives in beforePrint, at the first print.
    ppImgLogo = &h.add<report::ImageItem>(QStringLiteral("ppImgLogo"));
    ppImgLogo->setGeometry(0, 0, 40, 15);
    ppImgLogo->mode = report::ImageItem::Mode::Stretch;
    rotuloHistorico(h, QStringLiteral("ppLblTitulo"), QStringLiteral("Histórico Pagamento"), largura - 110, 2, 110,
                    report::FontSpec::of(12, true), Qt::AlignRight);
    h.add<report::ShapeItem>(QStringLiteral("ppLine1"), report::ShapeItem::Shape::HorizontalLine).setGeometry(0, 16, largura, 0.2);
    // The first member becomes part of the item names: "Empresa" gives ppLblEmpresa for the
    // caption and ppTxtEmpresa for the value. preparaRelatorioHistorico finds the values by those
    // names, so both places have to change together.
    const struct {
        const char* nome;
        const char* legenda;
        double x, y, w;
    } cabecalho[] = {{"Empresa", "Empresa:", 0, 17, 120},   {"Fornecedor", "Fornecedor:", 0, 21, 120},
                     {"Vencimento", "Vencimento:", 140, 17, 40}, {"Numero", "N° Título:", 140, 21, 40},
                     {"Valor", "Valor:", 140, 25, 40}};
    for (const auto& c : cabecalho) {
        // Captions hold accents and signs such as "N°", so they are read as UTF-8; the item names
        // are plain ASCII and go through Latin-1.
        rotuloHistorico(h, QStringLiteral("ppLbl") + QLatin1String(c.nome), QString::fromUtf8(c.legenda), c.x, c.y, 20, negrito);
        rotuloHistorico(h, QStringLiteral("ppTxt") + QLatin1String(c.nome), QString(), c.x + 20, c.y, c.w, normal);
    }
    // Each row makes a header caption and a detail item with the same x, width and alignment,
    // which keeps the two in line. The columns stand one unit apart, as 45 + 18 = 63 with the next
    // at 64. The last one takes what is left after 179, so a narrower page would leave it no room.
    const struct {
        const char* campo;
        const char* legenda;
        double x, w;
        bool valor;
    } colunas[] = {{"CONCILIADO", "Conc.", 0, 8, false},        {"DATA", "Data", 9, 16, false},
                   {"CODIGO_TIPO_BAIXA", "Tipo", 26, 8, false},  {"CIFRA", "Moeda", 35, 9, false},
                   {"VALOR_BRUTO", "Bruto", 45, 18, true},       {"ACRESCIMOS", "Acréscimos", 64, 16, true},
                   {"DESCONTOS", "Descontos", 81, 16, true},     {"VALOR_LIQUIDO", "Líquido", 98, 18, true},
                   {"CODIGO_BANCO", "Banco", 117, 9, false},     {"CODIGO_AGENCIA", "Agência", 127, 11, false},
                   {"NUMERO_CONTA", "Conta", 139, 14, false},    {"DOCUMENTO", "Documento", 154, 24, false},
                   {"USUARIO", "Usuário", 179, largura - 179, false}};
    report::Band& d = r.detail();
    d.name = QStringLiteral("ppDetailBand1");
    d.height = 4;
    for (const auto& c : colunas) {
        const Qt::Alignment a = c.valor ? Qt::AlignRight : Qt::AlignLeft;
        rotuloHistorico(h, QStringLiteral("ppCol") + QLatin1String(c.campo), QString::fromUtf8(c.legenda), c.x, 31, c.w,
                        negrito, a);
        auto& t = d.add<report::DataTextItem>(QStringLiteral("ppDb") + QLatin1String(c.campo), QLatin1String(c.campo));
        t.dataset = Q_Baixa;
        t.setGeometry(c.x, 0.3, c.w, 3.4);
        t.font = normal;
        t.setAlignment(a | Qt::AlignVCenter);
        // Only the money columns get the number pattern; text, codes and dates keep their field's
        // own display.
        if (c.valor)
            t.displayFormat = kFormatoRelatorio;
    }
    h.add<report::ShapeItem>(QStringLiteral("ppLine2"), report::ShapeItem::Shape::HorizontalLine).setGeometry(0, 35, largura, 0.2);

    // summary: the title's values, the settled amounts by currency, what is open
    report::Band& s = r.summary();
    s.name = QStringLiteral("ppSummaryBand1");
    s.height = 31;
    s.add<report::ShapeItem>(QStringLiteral("ppLine3"), report::ShapeItem::Shape::HorizontalLine).setGeometry(0, 1, largura, 0.2);
    rotuloHistorico(s, QStringLiteral("ppLblOriginal"), QStringLiteral("Original"), 100, 9.26, 40, negrito);
    rotuloHistorico(s, QStringLiteral("ppTxtOriginal"), QString(), 140, 9.26, 30, normal, Qt::AlignRight);
    rotuloHistorico(s, QStringLiteral("ppLblAtualizado"), QStringLiteral("Atualizado"), 100, 13.494, 40, negrito);
    rotuloHistorico(s, QStringLiteral("ppTxtAtualizado"), QString(), 140, 13.494, 30, normal, Qt::AlignRight);
    // These six items are kept as pointers because each print may move, hide or rename them; the
    // two lines above them stay put and are filled by name.
    ppLblLiquidadoN = &rotuloHistorico(s, QStringLiteral("ppLblLiquidadoN"), QStringLiteral("Liquidado"), 100, kLinha1, 40, negrito);
    ppTxtLiquidadoN = &rotuloHistorico(s, QStringLiteral("ppTxtLiquidadoN"), QString(), 140, kLinha1, 30, normal, Qt::AlignRight);
    ppLblLiquidadoE = &rotuloHistorico(s, QStringLiteral("ppLblLiquidadoE"), QStringLiteral("Liquidado"), 100, kLinha2, 40, negrito);
    ppTxtLiquidadoE = &rotuloHistorico(s, QStringLiteral("ppTxtLiquidadoE"), QString(), 140, kLinha2, 30, normal, Qt::AlignRight);
    ppLblEmAberto = &rotuloHistorico(s, QStringLiteral("ppLblEmAberto"), QStringLiteral("Em Aberto"), 100, kLinha3, 40, negrito);
    ppTxtEmAberto = &rotuloHistorico(s, QStringLiteral("ppTxtEmAberto"), QString(), 140, kLinha3, 30, normal, Qt::AlignRight);

    // footer: the product, the printing moment, the page of pages
    report::Band& f = r.pageFooter();
    f.name = QStringLiteral("ppFooterBand1");
    f.height = 5;
    f.add<report::ShapeItem>(QStringLiteral("ppLine4"), report::ShapeItem::Shape::HorizontalLine).setGeometry(0, 0, largura, 0.2);
    // The product title is read now, while the report is built, not at each print.
    rotuloHistorico(f, QStringLiteral("ppLblProduto"), ui::Application::instance().title(), 0, 0.6, 70, normal);
    rotuloHistorico(f, QStringLiteral("ppLblEmissao"), QStringLiteral("Emissão :"), 80, 0.6, 16, normal);
    auto& emissao = f.add<report::SystemVariableItem>(QStringLiteral("ppSysEmissao"), report::SystemVariableItem::Kind::DateTime);
    // In this pattern "mm" is the month and "nn" the minutes, unlike the Qt pattern used for the
    // due date.
    emissao.format = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    emissao.setGeometry(96, 0.6, 40, 3.6);
    emissao.font = normal;
    auto& pagina = f.add<report::SystemVariableItem>(QStringLiteral("ppSysPagina"), report::SystemVariableItem::Kind::PageOfPages);
    pagina.format = QStringLiteral("Página %1 de %2");
    pagina.setGeometry(largura - 35, 0.6, 35, 3.6);
    pagina.font = normal;
    pagina.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // 5. the company's logo once; a failure leaves the header without it
    r.beforePrint = [this](report::Report&, bool&) {
        // One attempt is enough for later prints, because the picture stays in the item. A hidden
        // logo is not loaded and does not use up the attempt.
        if (!ppImgLogo->visible || ppImgLogoTag != 0)
            return;
        // Marked before the attempt, so a load that throws is not tried again at the next print.
        ppImgLogoTag = 1;
        try {
            // Both no image and a null image leave the item without a picture. The item gets its
            // own QImage, so the loaded one can be released at the end of this block.
            if (const std::unique_ptr<QImage> logo = frame::LogotipoEmpresa(); logo && !logo->isNull())
                ppImgLogo->picture = *logo;
        } catch (...) {
        }
    };
}

// Answers false, after telling the user, when there is nothing to print; otherwise it rewrites the
// texts, places and visibility that depend on the title.
bool TF_Titulo_Pagar_Detalhe::preparaRelatorioHistorico()
{
    // 1.
    if (!Q_Baixa->active() || Q_Baixa->isEmpty()) {
        ui::messageDlg(QStringLiteral("Não há Dados para Imprimir! "), ui::mtInformation, ui::mbOK);
        return false;
    }
    report::Report& r = *RB_Relatorio;
    // The names must be those built in criaRelatorioHistorico, since the item found is written to
    // at once.
    const auto texto = [&r](const char* nome, const QString& t) { r.item<report::LabelItem>(QLatin1String(nome))->text = t; };
    texto("ppTxtEmpresa", campoTitulo("RAZAO_SOCIAL_EMPRESA").asString());
    texto("ppTxtFornecedor", campoTitulo("RAZAO_SOCIAL_FORNECEDOR").asString());
    // Qt's pattern: capital "MM" is the month. An invalid date gives an empty text.
    texto("ppTxtVencimento", campoTitulo("DATA_VENCIMENTO").asDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    texto("ppTxtNumero", campoTitulo("NUMERO_TITULO").asString());
    texto("ppTxtValor", valorTexto(campoTitulo("VALOR").value()));
    texto("ppTxtOriginal", valorTexto(campoTitulo("VALOR").value()));
    // The "Atualizado" line prints VALOR_LIQUIDO, the net value, and not the field
    // VALOR_ATUALIZADO.
    texto("ppTxtAtualizado", valorTexto(campoTitulo("VALOR_LIQUIDO").value()));
    // A closed or empty summary, or one without the column, gives a blank text instead of an
    // error.
    const auto resumo = [this](const char* campo) {
        const db::Field* f = Q_Resumo->active() && !Q_Resumo->isEmpty() ? Q_Resumo->findField(QLatin1String(campo)) : nullptr;
        return f ? valorTexto(f->value()) : QString();
    };
    ppTxtLiquidadoN->text = resumo("VALOR_LIQUIDADO_N");
    // the foreign line prints the first foreign currency's figure, the one the screen shows
    ppTxtLiquidadoE->text = resumo("VALOR_LIQUIDADO1_E");
    // Copied as the text on the screen, already formatted, so it is only as fresh as that label.
    ppTxtEmAberto->text = txtEmAberto->caption();
    // the lines as designed, then moved up by the screen's hidden rows
    for (report::LabelItem* l : {ppLblLiquidadoN, ppTxtLiquidadoN, ppLblLiquidadoE, ppTxtLiquidadoE, ppLblEmAberto, ppTxtEmAberto})
        l->visible = true;
    const auto linha = [](report::LabelItem* a, report::LabelItem* b, double y) { a->top = b->top = y; };
    // Undoes the moves of the previous print. Without it an "Em Aberto" left at 21.96 would fall
    // on the foreign line when both settled lines are shown again.
    linha(ppLblLiquidadoN, ppTxtLiquidadoN, kLinha1);
    linha(ppLblLiquidadoE, ppTxtLiquidadoE, kLinha2);
    linha(ppLblEmAberto, ppTxtEmAberto, kLinha3);
    ppLblLiquidadoN->text = ppLblLiquidadoE->text = QStringLiteral("Liquidado");
    // When both settled lines are hidden on the screen this branch wins, so the national line is
    // the one that stays on paper.
    if (!lblLiquidado1->visible() && !txtLiquidado1->visible()) {
        // 2.
        ppLblLiquidadoE->visible = ppTxtLiquidadoE->visible = false;
        linha(ppLblEmAberto, ppTxtEmAberto, kLinha2);
        // A single settled line takes the screen's caption; with both shown, each one reads
        // "Liquidado".
        ppLblLiquidadoN->text = lblLiquidadoN->caption();
    } else if (!lblLiquidadoN->visible() && !txtLiquidadoN->visible()) {
        // 3.
        ppLblLiquidadoN->visible = ppTxtLiquidadoN->visible = false;
        // The foreign pair moves from 21.96 to 17.727 and "Em Aberto" from 26.194 to 21.96, which
        // closes the gap of the hidden national line.
        linha(ppLblLiquidadoE, ppTxtLiquidadoE, kLinha1);
        linha(ppLblEmAberto, ppTxtEmAberto, kLinha2);
        ppLblLiquidadoE->text = lblLiquidado1->caption();
    }
    return true;
}

// The same report without the preview. With nothing to print the caller gets an empty document,
// and the user has already seen the message.
report::Document TF_Titulo_Pagar_Detalhe::documentoHistorico()
{
    if (!preparaRelatorioHistorico())
        return {};
    return RB_Relatorio->render();
}

void TF_Titulo_Pagar_Detalhe::b_imprimirClick()
{
    // The message has been shown by then, so the click just ends; abort must not return, or the
    // preview would open on a report that was not filled.
    if (!preparaRelatorioHistorico())
        ui::abort();
    // 4. the preview is the editor's, released afterwards also on failure
    const ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>(this));
    preview->Execute(*RB_Relatorio);
}

} // namespace finance
