// The shipment tab's commitment term (the template of the sales parameters printed for the ticked notes'
// shipments, through the template window's creation point) and its grid export to a spreadsheet.
#include "edoc/api/impressao_documentos.h"
#include "platform/db/params.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/cut_texts.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/server/servidor_fixture.h"
#include "frame/routines/file_routines.h"
#include "platform/sys/sheet_table.h"
#include "tests/sys/test_files.h"
#include <QTemporaryDir>
#include <optional>

namespace romaneiocomandostest {

using edoc::TF_eDoc_Base;
using edoc::TF_eDoc_Nativo;

const QString kSemTermo = QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos "
                                         "Parâmetros Comerciais aba Faturamento. Verifique!");

// What a print without the window was asked: the template, each parameter as "NAME=value", the sender's name.
struct Impressao {
    double id = 0;
    QStringList parametros;
    QString sender;
};

// The template window's stand-in: records the print and that it was freed.
class ImpressaoFalsa : public ui::Form, public edoc::ImpressaoModeloDocumento {
public:
    ImpressaoFalsa(ui::Form* owner, std::vector<Impressao>* impressoes, int* liberadas)
        : ui::Form(owner, QStringLiteral("F_ImprimeDocumento"))
        , impressoes_(impressoes)
        , liberadas_(liberadas)
    {
        new ui::Button(this, QStringLiteral("B_Visualiza"));
        new ui::Button(this, QStringLiteral("B_Imprime"));
    }
    ~ImpressaoFalsa() override { ++*liberadas_; }
    ui::Form* form() override { return this; }
    void ImprimeDocumentoSemTela(double ID, const db::Params& Params, ui::Component* Sender) override
    {
        Impressao i;
        i.id = ID;
        for (int p = 0; p < Params.count(); ++p)
            i.parametros << Params[p].name + QLatin1Char('=') + Params[p].asString();
        i.sender = Sender ? Sender->name() : QString();
        impressoes_->push_back(i);
    }
    void VisualizaDocumentoSemTela(double, const db::Params&, ui::Component*) override
    {
        ADD_FAILURE() << "the term is printed, not previewed";
    }

private:
    std::vector<Impressao>* impressoes_;
    int* liberadas_;
};

class RomaneioComandosTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        edoc::imprimeDocumentoCreation().install([this](ui::Form* owner) -> edoc::ImpressaoModeloDocumento* {
            ++criadas;
            return ui::createForm<ImpressaoFalsa>(owner, &impressoes, &liberadas);
        });
        // shipment 97950 with notes 97950 and 97951, shipment 97952 with 97952, shipment 97953 with 97953
        for (int n : {97950, 97951, 97952, 97953})
            nota(n, 901);
        for (int r : {97950, 97952, 97953})
            tests::execSql(QStringLiteral(
                               "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (%1, 901);"
                               "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido) VALUES (%1, 901, %1)")
                               .arg(r));
        for (auto [n, r] : {std::pair{97950, 97950}, {97951, 97950}, {97952, 97952}, {97953, 97953}})
            tests::execSql(QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                          " id_nota_fiscal, sequencial_romaneio, sequencial_pedido, peso_bruto)"
                                          " VALUES (%1, 901, %1, %1, %2, %2, 1)")
                               .arg(n)
                               .arg(r));
    }
    void TearDown() override
    {
        edoc::installWindows();
        NativeManagerTest::TearDown();
    }
    // The window on the four shipments' notes; note 97953 unticked. On the document server's when servidor_.
    void naJanela(const std::function<void(TF_eDoc_Base&)>& look)
    {
        lista(14, {97950, 97952, 97953});
        const auto olha = [look](TF_eDoc_Base& w) {
            for (int r = 0; r < w.DBTVRomaneio->rowCount(); ++r)
                if (w.DBTVRomaneio->rowValue(r, QStringLiteral("ID_NOTA_FISCAL")).toInt() == 97953)
                    w.DBTVRomaneio->toggleCheck(r, w.DBTVRomaneio->columnByField(QStringLiteral("SEL")));
            look(w);
        };
        std::optional<edoctest::EstradaDoServidor> estrada;
        if (servidor_) {
            estrada.emplace();
            edoctest::naProximaJanelaServidor(*session, [olha](edoc::TF_eDoc& w) { olha(w); });
        } else {
            whileShown([olha](TF_eDoc_Nativo& w) { olha(w); });
        }
        manager()->gerenciarRomaneio();
    }

    std::vector<Impressao> impressoes;
    int criadas = 0;
    int liberadas = 0;
    bool servidor_ = false;
};

class RomaneioJanelasTest : public edoctest::NasDuasJanelas<RomaneioComandosTest> {};
INSTANTIATE_TEST_SUITE_P(Janelas, RomaneioJanelasTest, ::testing::Values(false, true), edoctest::nomeDaJanela);

TEST_P(RomaneioJanelasTest, TheTermGoesOutForTheTickedNotesShipmentsOncePerShipment)
{
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET id_documento_termo_compromisso = 97950 WHERE codigo_empresa = 901"));
    naJanela([&](TF_eDoc_Base& w) {
        ASSERT_TRUE(w.btnTermoCompromisso->isVisibleTo(&w));
        // the shipment tab's buttons show their captions whole
        EXPECT_EQ(ui::testing::cutTexts(&w), QStringList()) << ui::testing::cutTexts(&w).join(u'|').toStdString();
        ui::testing::click(w.btnTermoCompromisso);
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
    ASSERT_EQ(impressoes.size(), 1u);
    EXPECT_EQ(impressoes[0].id, 97950);
    EXPECT_EQ(impressoes[0].parametros, QStringList{QStringLiteral("SEQUENCIAL_ROMANEIO=97950\r\n97952")});
    EXPECT_EQ(impressoes[0].sender, QStringLiteral("B_Visualiza"));
    EXPECT_EQ(liberadas, 1);
}

// Without a template: the warning, nothing printed; with every note unticked nothing either, and no window made.
TEST_F(RomaneioComandosTest, WithoutATemplateOrATickedNoteNothingIsPrinted)
{
    naJanela([&](TF_eDoc_Base& w) {
        session->dialogs.answer(ui::mrOk, kSemTermo);
        ui::testing::click(w.btnTermoCompromisso);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(criadas, 0);

        // the parameters read again: the term's click opens them for the window's company when closed
        tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET id_documento_termo_compromisso = 97950 WHERE codigo_empresa = 901"));
        w.Q_ParametrosVendas_->close();
        w.b_DesmarcarTodosClick();
        ui::testing::click(w.btnTermoCompromisso);
        EXPECT_EQ(criadas, 0);
        EXPECT_TRUE(w.Q_ParametrosVendas_->active());
    });
    EXPECT_TRUE(impressoes.empty());
}

// The grid's cells are the spreadsheet writer's own tests; here: the shipments grid, every row of it, goes to the
// file asked for, and an empty list asks nothing.
TEST_F(RomaneioComandosTest, TheShipmentGridIsExportedOnlyWhenItHasRows)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("romaneios.xlsx"));
    QStringList linhas;
    naJanela([&](TF_eDoc_Base& w) {
        ASSERT_TRUE(w.btnExportaRomaneioExcel->isVisibleTo(&w));
        session->dialogs.answerSaveFile(arquivo).answer(ui::mrOk, QStringLiteral("Exportação do grid concluída."));
        ui::testing::click(w.btnExportaRomaneioExcel);
        EXPECT_EQ(session->dialogs.pending(), 0);
        ASSERT_EQ(session->dialogs.shown().size(), 2u);
        EXPECT_EQ(session->dialogs.shown()[0].caption, QStringLiteral("Exportar dados do grid"));

        const sys::SheetTable tabela = frame::gridSheetTable(*w.DBTVRomaneio);
        int documento = -1, romaneio = -1;
        for (int c = 0; c < int(tabela.columns.size()); ++c) {
            if (tabela.columns[c].caption == QLatin1String("Documento"))
                documento = c;
            if (tabela.columns[c].caption == QLatin1String("Romaneio"))
                romaneio = c;
        }
        ASSERT_GE(documento, 0);
        ASSERT_GE(romaneio, 0);
        for (const QVariantList& r : tabela.rows)
            linhas << r.value(documento).toString() + QLatin1Char('/') + r.value(romaneio).toString();

        // the shipments' notes gone, the list read again is empty: no dialog at all
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 97950 AND 97953"));
        w.Q_Romaneio->close();
        w.Q_Romaneio->open();
        ui::testing::click(w.btnExportaRomaneioExcel);
    });
    EXPECT_EQ(session->dialogs.shown().size(), 2u);
    // a spreadsheet file (a zip package)
    EXPECT_TRUE(tests::readFile(arquivo).startsWith("PK"));
    linhas.sort();
    // every row of the grid, the unticked one too
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("97950/97950"), QStringLiteral("97951/97950"), QStringLiteral("97952/97952"),
                                   QStringLiteral("97953/97953")}));
}

} // namespace romaneiocomandostest
