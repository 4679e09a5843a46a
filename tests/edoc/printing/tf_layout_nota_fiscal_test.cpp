// The pre-printed invoice layouts over the demo database: the register and its editor, the report designer on
// the demo invoice's rows, and the paper forms the managers set before printing.
#include "edoc/printing/tf_layout_nota_fiscal.h"
#include "edoc/printing/tf_layout_nota_fiscal_detalhe.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/band.h"
#include "platform/report/data_text_item.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/sys/printer_forms.h"
#include "platform/ui/button.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/report_designer.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/demo_cte_fixture.h"
#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTreeWidget>

namespace layoutnotatest {

using edoc::TF_LayoutNotaFiscal;

class LayoutNotaFiscalTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("layout_nota"));
        abrirSessao();
        sys::PrinterForms::clear();
    }
    void TearDown() override
    {
        sys::setPrinterNamesSource({});
        sys::PrinterForms::clear();
        fecharSessao();
        fecharBanco();
    }
    // The register shown; `acao` runs while it is shown, then it closes.
    void noRegistro(const std::function<void(TF_LayoutNotaFiscal&)>& acao)
    {
        auto* w = ui::createForm<TF_LayoutNotaFiscal>();
        const auto libera = qScopeGuard([w] { w->free(); });
        session->modal.once(QStringLiteral("F_LayoutNotaFiscal"), [&](ui::Form&) {
            acao(*w);
            w->close();
        });
        w->showModal();
    }
    static QString layoutDe(const QString& descricao)
    {
        db::Query q;
        q.setSql(QStringLiteral("SELECT layout FROM talmo_fis.layout_nota_fiscal WHERE descricao = :d"));
        q.paramByName(QStringLiteral("d")).setAsString(descricao);
        q.open();
        return q.isEmpty() ? QStringLiteral("<nenhum>") : q.field(0).asString();
    }
};

TEST_F(LayoutNotaFiscalTest, ANewLayoutTakesItsKeyFromTheSequenceAndAnEmptyDescriptionIsRefused)
{
    noRegistro([&](TF_LayoutNotaFiscal& r) {
        session->modal.once(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](ui::Form& f) {
            auto& e = static_cast<edoc::TF_LayoutNotaFiscalDetalhe&>(f);
            EXPECT_EQ(e.caption(), QStringLiteral("Detalhes Layout Nota Fiscal"));
            EXPECT_EQ(r.MainTable->fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asInteger(), 2);
            session->dialogs.answer(ui::mrOk, QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"));
            ui::testing::click(e.B_AbrirArquivo);
            ui::testing::typeAndLeave(e.DBEditDescricao, QStringLiteral("formulario novo"));
            ui::testing::click(e.B_Grava);
        });
        ui::testing::click(r.B_Novo);
        // the demo's two layouts and the new one
        EXPECT_EQ(r.MainTable->recordCount(), 3);
    });
    EXPECT_EQ(layoutDe(QStringLiteral("FORMULARIO NOVO")), QString());
    // a second layout of the same description is refused before it is saved
    noRegistro([&](TF_LayoutNotaFiscal& r) {
        session->modal.once(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](ui::Form& f) {
            auto& e = static_cast<edoc::TF_LayoutNotaFiscalDetalhe&>(f);
            ui::testing::typeAndLeave(e.DBEditDescricao, QStringLiteral("FORMULARIO NOVO"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Já existe um layout com a descrição FORMULARIO NOVO"));
            ui::testing::click(e.B_Grava);
            // the row stays typed; closing gives it up
            session->dialogs.answer(ui::mrNo);
            e.close();
        });
        ui::testing::click(r.B_Novo);
        EXPECT_EQ(r.MainTable->recordCount(), 3);
    });
}

TEST_F(LayoutNotaFiscalTest, TheDesignerBindsAnItemToTheInvoiceAndSavesWhatItShows)
{
    QString antes;
    noRegistro([&](TF_LayoutNotaFiscal& r) {
        session->modal.once(QStringLiteral("F_LayoutNotaFiscalDetalhe"), [&](ui::Form& f) {
            auto& e = static_cast<edoc::TF_LayoutNotaFiscalDetalhe&>(f);
            e.notaExemplo = 2001; // the demo invoice
            // a new description: the row is saved first and the same layout found under it
            ui::testing::typeAndLeave(e.DBEditDescricao, QStringLiteral("NOTA FISCAL 18X18"));
            session->modal.once(QStringLiteral("RB_Designer"), [&](ui::Form& d) {
                auto& g = static_cast<ui::ReportDesigner&>(d);
                EXPECT_EQ(g.caption(), QStringLiteral("Gerador de Relatórios"));
                EXPECT_EQ(g.report().name, QStringLiteral("NOTA FISCAL 18X18"));
                ASSERT_NE(g.report().findItem(QStringLiteral("txtDescricao")), nullptr);
                // a data text on the item band, bound to a field of the items, moved by typing its position
                g.seleciona(&g.report().detail());
                report::ReportItem& item = g.novoItem(QStringLiteral("text"));
                g.cbxPipeline->setCurrentText(QStringLiteral("RBpp_ItemNota"));
                g.cbxCampo->setCurrentText(QStringLiteral("CLASSIFICACAO_FISCAL"));
                g.edtEsquerda->setValue(140);
                g.edtTopo->setValue(0.5);
                g.edtLargura->setValue(22);
                g.aplicaPropriedades();
                EXPECT_EQ(item.left, 140);
                const report::Document& doc = g.preview->document();
                ASSERT_EQ(doc.pageCount(), 1);
                const auto ncm = doc.pages[0].findText(QStringLiteral("02023000"));
                ASSERT_FALSE(ncm.empty()) << doc.pages[0].texts().join(QLatin1Char('|')).toStdString() << " / "
                                          << g.lblSituacao->text().toStdString();
                // at the typed place: the page's margin plus the item's left
                EXPECT_NEAR(ncm[0]->rect.left(), 8 + 140, 0.01);
                // the demo layout's amounts in the country's format
                EXPECT_FALSE(doc.pages[0].findText(QStringLiteral("15.250,00")).empty())
                    << doc.pages[0].texts().join(QLatin1Char('|')).toStdString();
                // with the item selected, the band's height typed beside it is the band's; kinds and alignments
                // are shown in Portuguese
                g.edtAlturaBanda->setValue(12);
                g.aplicaPropriedades();
                EXPECT_EQ(g.report().detail().height, 12);
                EXPECT_EQ(g.edtAlturaBanda->value(), 12);
                ASSERT_NE(g.arvore->currentItem(), nullptr);
                EXPECT_EQ(g.arvore->currentItem()->text(0), QStringLiteral("text1 [Texto de dados]"));
                EXPECT_EQ(g.cbxAlinhamento->currentText(), QStringLiteral("Esquerda"));
                g.cbxAlinhamento->setCurrentText(QStringLiteral("Direita"));
                QJsonObject gravado;
                g.itemSelecionado()->save(gravado);
                EXPECT_EQ(gravado.value(QStringLiteral("align")).toString(), QStringLiteral("right"));
                ui::testing::processEvents();
                ui::testing::grab(&g, QStringLiteral(CTE_BINARY_DIR "/layout_nota_fiscal_designer.png"));
                // closing with changes: Cancel keeps it open, Yes saves
                session->dialogs.answer(ui::mrCancel, QStringLiteral("Deseja salvar as alterações?"));
                bool fecha = true;
                g.onCloseQuery(fecha);
                EXPECT_FALSE(fecha);
                EXPECT_TRUE(g.modified());
                session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja salvar as alterações?"));
                antes = QString::fromUtf8(report::ReportJson::toBytes(g.report()));
                g.close();
            });
            ui::testing::click(e.B_AbrirArquivo);
            // opened again: the same definition; a change closed with No leaves the row as it was
            session->modal.once(QStringLiteral("RB_Designer"), [&](ui::Form& d) {
                auto& g = static_cast<ui::ReportDesigner&>(d);
                EXPECT_EQ(QString::fromUtf8(report::ReportJson::toBytes(g.report())), antes);
                g.seleciona(g.report().findItem(QStringLiteral("text1")));
                g.exclui();
                session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja salvar as alterações?"));
                g.close();
            });
            ui::testing::click(e.B_AbrirArquivo);
            e.close();
        });
        ui::testing::click(r.B_Altera);
    });
    const QString gravado = layoutDe(QStringLiteral("NOTA FISCAL 18X18"));
    EXPECT_EQ(report::ReportJson::fromBytes(gravado.toUtf8())->findItem(QStringLiteral("text1")) != nullptr, true);
    EXPECT_EQ(layoutDe(QStringLiteral("NOTA FISCAL FORMULARIO 18X18")), QStringLiteral("<nenhum>"));
}

TEST_F(LayoutNotaFiscalTest, TheManagersFormIsDefinedOnceAndSelectedByName)
{
    TF_LayoutNotaFiscal r;
    // no printer: nothing happens
    sys::setPrinterNamesSource([] { return QStringList(); });
    r.SetCustomForm(QStringLiteral("Custom"), 18, 18);
    EXPECT_EQ(sys::PrinterForms::count(), 0);
    sys::setPrinterNamesSource([] { return QStringList{QStringLiteral("Matricial")}; });
    r.SetCustomForm(QStringLiteral("Outro"), 21, 30);
    r.SetCustomForm(QStringLiteral("Custom"), 20, 20);
    r.SetCustomForm(QStringLiteral("Custom"), 18, 18);
    EXPECT_EQ(sys::PrinterForms::count(), 2);
    ASSERT_TRUE(sys::PrinterForms::selected());
    EXPECT_EQ(sys::PrinterForms::selected()->name, QStringLiteral("Custom"));
    EXPECT_EQ(sys::PrinterForms::selected()->media(), QStringLiteral("Custom.180x180mm"));
    EXPECT_EQ(sys::PrinterForms::mediaArguments(QStringLiteral("Matricial")),
              (QStringList{QStringLiteral("-o"), QStringLiteral("media=Custom.180x180mm")}));
    EXPECT_THROW(r.SetFormToPrinter(QStringLiteral("Inexistente")), std::runtime_error);
}

} // namespace layoutnotatest
