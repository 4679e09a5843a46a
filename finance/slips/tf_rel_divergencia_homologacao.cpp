/*
 * Prints the list of slip fields whose value differs from the approved one, old value beside new.
 * The constructor creates the query first and then lays out the whole report in code, binding its
 * items to that query. Each call to Pr_ImprimeDivergenciaHomologacao reruns the query, fills in
 * the title and user labels through pointers kept from the layout, and hands the report to the
 * preview. The query is open only while that call runs, and the logo is loaded at the first print
 * and then kept.
 */
#include "finance/slips/tf_rel_divergencia_homologacao.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/image_item.h"
#include "platform/report/label_item.h"
#include "platform/report/memo_item.h"
#include "platform/report/report.h"
#include "platform/report/shape_item.h"
#include "platform/report/system_variable_item.h"
#include <QImage>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

// There is no filter, so the whole divergence table is listed, sorted by field name so that
// changes to the same field come together. The joins are all inner: a divergence whose account,
// title, company, species, agency or bank is missing drops out of the report. Company code 3 is
// shown as "(03)" followed by the company name.
constexpr const char* kSqlDivergenciaHomologacao = R"SQL(
SELECT D.SEQUENCIAL_CONTA_CORRENTE,
       EC.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,
       D.SEQUENCIAL_TITULO_RECEBER,
       '(' || LPAD(T.CODIGO_EMPRESA::varchar, 2, '0') || ')' || E.RAZAO_SOCIAL RAZAO_SOCIAL,
       T.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO,
       A.NUMERO_AGENCIA || ' - ' || A.NOME_AGENCIA AGENCIA_DESCRICAO,
       C.NUMERO_CONTA || '-' || C.DIGITO || ' - ' || C.NOME_CONTA CONTA_DESCRICAO,
       D.CAMPO_ALTERADO,
       D.VALOR_ANTIGO,
       D.VALOR_NOVO
  FROM TALMO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D
  JOIN TALMO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE
  JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER
  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA
  JOIN TALMO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
 ORDER BY D.CAMPO_ALTERADO
)SQL";

// The height follows the font: size 7 gives 7 * 0.45 + 0.8 = 3.95 and size 11 gives 5.75. The
// reference returned belongs to the band; callers use it to align the label or to keep a pointer
// for filling in the text later.
report::LabelItem& rotuloDivergencia(report::Band& b, const QString& nome, const QString& texto, double x, double y,
                                     double w, const report::FontSpec& fonte)
{
    auto& l = b.add<report::LabelItem>(nome, texto);
    l.setGeometry(x, y, w, fonte.size * 0.45 + 0.8);
    l.font = fonte;
    return l;
}

// Draws a thin rule from the left edge of the band, with y measured from the top of that band.
void linhaDivergencia(report::Band& b, const QString& nome, double y, double largura)
{
    b.add<report::ShapeItem>(nome, report::ShapeItem::Shape::HorizontalLine).setGeometry(0, y, largura, 0.2);
}

} // namespace

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(ui::Form* owner)
    : frame::TFilter(owner, u"F_Rel_DivergenciaHomologacao"_s)
{
    setCaption(u"Divergências Homologação Boleto"_s);
    // The query must exist before criarRelatorio runs, because the report and its items take its
    // address.
    Q_DivergenciaHomologacaoBoleto = std::make_unique<db::Query>(u"Q_DivergenciaHomologacaoBoleto"_s);
    Q_DivergenciaHomologacaoBoleto->setSql(QString::fromUtf8(kSqlDivergenciaHomologacao));
    criarRelatorio();
}

// Defined here and not in the header, where Query and Report are only forward-declared: unique_ptr
// needs the complete types to delete them.
TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() = default;

// Called once, from the constructor. Sizes and positions are fixed here, and only the rules, the
// title and the page number depend on the band width.
void TF_Rel_DivergenciaHomologacao::criarRelatorio()
{
    ppR_DivergenciaHomologacao = std::make_unique<report::Report>(u"ppR_DivergenciaHomologacao"_s);
    report::Report& r = *ppR_DivergenciaHomologacao;
    r.title = u"Divergências Homologação Boleto"_s;
    r.page.setPaper(u"Letter"_s);
    r.page.setMargins(6.35, 6.35, 6.35, 6.35);
    // The report only borrows the query. The query is declared before the report in the class, so
    // it is destroyed after it; keep that order.
    r.dataset = Q_DivergenciaHomologacaoBoleto.get();
    // With no divergences the user still gets a report to look at, not a print that yields
    // nothing.
    r.printIfEmpty = true;
    db::Dataset& ds = *Q_DivergenciaHomologacaoBoleto;
    const double largura = r.bandWidth();

    // Header: logo, title, the account's five lines, the column heads.
    report::Band& h = r.pageHeader();
    h.name = u"ppHeaderBand"_s;
    h.height = 38.6;
    ppImgLogo = &h.add<report::ImageItem>(u"ppImgLogo"_s);
    ppImgLogo->setGeometry(0, 0, 40.7, 16.1);
    ppImgLogo->mode = report::ImageItem::Mode::Stretch;
    // Starts 120 short of the right edge and is 120 wide, so the right-aligned title ends flush
    // with the rules. The text is left empty here and set at each print.
    ppLblTitulo = &rotuloDivergencia(h, u"ppLblTitulo"_s, QString(), largura - 120, 1, 120, report::FontSpec::of(11, true));
    ppLblTitulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    linhaDivergencia(h, u"ppLine1"_s, 17, largura);
    // Each pair is a caption and the query column shown beside it. The column name must match an
    // alias in the SQL above, and it also forms the item name, as in ppDbtRAZAO_SOCIAL.
    const std::pair<const char*, const char*> linhas[] = {{"Empresa:", "RAZAO_SOCIAL"},
                                                          {"Banco:", "BANCO_DESCRICAO"},
                                                          {"Agência:", "AGENCIA_DESCRICAO"},
                                                          {"Conta Corrente:", "CONTA_DESCRICAO"},
                                                          {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO"}};
    double y = 17.6;
    int n = 0;
    for (const auto& [legenda, coluna] : linhas) {
        // Numbers the captions from 1, giving ppLblLegenda1 to ppLblLegenda5, so the names within
        // the band stay distinct.
        const QString sufixo = QString::number(++n);
        rotuloDivergencia(h, u"ppLblLegenda"_s + sufixo, QString::fromUtf8(legenda), 1.6, y, 22, report::FontSpec::of(7, false, true));
        auto& t = h.add<report::DataTextItem>(u"ppDbt"_s + QString::fromLatin1(coluna), QString::fromLatin1(coluna));
        t.dataset = &ds;
        t.setGeometry(24.2, y, 152.4, 3.1);
        t.font = report::FontSpec::of(7, false, true);
        // Five lines from 17.6 in steps of 3.15 put the last one at 30.2, its value ending at
        // 33.3, just above the rule at 33.6. A sixth line would need that rule, the column heads
        // and the band height moved down.
        y += 3.15;
    }
    linhaDivergencia(h, u"ppLine2"_s, 33.6, largura);
    rotuloDivergencia(h, u"ppLblCampo"_s, u"Campo Alterado"_s, 0, 34.2, 70, report::FontSpec::of(7, true));
    rotuloDivergencia(h, u"ppLblAntigo"_s, u"Valor Antigo"_s, 73.2, 34.2, 60, report::FontSpec::of(7, true));
    rotuloDivergencia(h, u"ppLblNovo"_s, u"Valor Novo"_s, 138.2, 34.2, 60, report::FontSpec::of(7, true));
    linhaDivergencia(h, u"ppLine3"_s, 38.2, largura);

    // Detail: the field and its two values, the values wrapping and the line growing with them.
    report::Band& d = r.detail();
    d.name = u"ppDetailBand"_s;
    d.height = 4.5;
    auto& campo = d.add<report::DataTextItem>(u"ppDbtCampo"_s, u"CAMPO_ALTERADO"_s);
    campo.dataset = &ds;
    campo.setGeometry(0, 0.5, 71.8, 3.6);
    campo.font = report::FontSpec::of(7);
    // Both value columns share this set-up, so a long old or new value wraps inside its own column
    // and is not cut at one line.
    const auto memo = [&](const QString& nome, const QString& coluna, double x, double w) {
        auto& m = d.add<report::MemoItem>(nome);
        m.field = coluna;
        m.dataset = &ds;
        m.setGeometry(x, 0.5, w, 3.6);
        m.font = report::FontSpec::of(7);
        m.wordWrap = true;
        m.stretch = true;
    };
    // The left positions repeat those of the column heads, 73.2 and 138.2. The old value ends at
    // 137.6, which leaves a narrow gap before the new one.
    memo(u"ppMemoAntigo"_s, u"VALOR_ANTIGO"_s, 73.2, 64.4);
    memo(u"ppMemoNovo"_s, u"VALOR_NOVO"_s, 138.2, 65.5);

    // Footer: the rule, the software's name, user, issue time and page of pages.
    report::Band& f = r.pageFooter();
    f.name = u"ppFooterBand"_s;
    f.height = 4;
    linhaDivergencia(f, u"ppLineRodape"_s, 0, largura);
    rotuloDivergencia(f, u"ppLblSoftware"_s, u"BREVANTO Software"_s, 0, 0.4, 40, report::FontSpec::of(8));
    rotuloDivergencia(f, u"ppLblUsuarioLegenda"_s, u"Usuário:"_s, 50, 0.4, 14, report::FontSpec::of(8));
    // Kept as a pointer because the user name is read at print time, not when the layout is built.
    ppLblUsuario = &rotuloDivergencia(f, u"ppLblUsuario"_s, QString(), 64, 0.4, 40, report::FontSpec::of(8));
    rotuloDivergencia(f, u"ppLblEmissaoLegenda"_s, u"Emissão:"_s, 110, 0.4, 14, report::FontSpec::of(8));
    auto& emissao = f.add<report::SystemVariableItem>(u"ppSysEmissao"_s, report::SystemVariableItem::Kind::DateTime);
    // In this pattern "mm" is the month and "nn" the minutes.
    emissao.format = u"dd/mm/yyyy hh:nn:ss"_s;
    emissao.setGeometry(124, 0.4, 40, 3.6);
    emissao.font = report::FontSpec::of(8);
    auto& pagina = f.add<report::SystemVariableItem>(u"ppSysPagina"_s, report::SystemVariableItem::Kind::PageOfPages);
    pagina.format = u"Página %1 de %2"_s;
    pagina.setGeometry(largura - 35, 0.4, 35, 3.6);
    pagina.font = report::FontSpec::of(8);
    pagina.setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The company's logo, once per window; without one the header prints without it.
    r.beforePrint = [this](report::Report&, bool&) {
        if (!ppImgLogo || logoCarregado_)
            return;
        // Set before the attempt, so a failed or empty load is not tried again on later prints
        // from the same window.
        logoCarregado_ = true;
        try {
            if (const std::unique_ptr<QImage> logo = frame::LogotipoEmpresa(); logo && !logo->isNull())
                ppImgLogo->picture = *logo;
        } catch (const std::exception&) {
        }
    };
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao()
{
    // Closes the query on each way out, including an exception from the opening or the preview.
    // The guard is declared before the preview window, so that window is destroyed first and the
    // rows outlast it.
    auto fecha = qScopeGuard([this] { Q_DivergenciaHomologacaoBoleto->close(); });
    // Closing first forces the SQL to run again, so a second print from the same window shows the
    // current divergences.
    Q_DivergenciaHomologacaoBoleto->close();
    Q_DivergenciaHomologacaoBoleto->open();
    ppLblUsuario->text = frame::UsuarioBanco();
    ppLblTitulo->text = u"Divergências Homologação Boleto"_s;
    ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>(this));
    preview->Execute(*ppR_DivergenciaHomologacao);
}

} // namespace finance::slips
