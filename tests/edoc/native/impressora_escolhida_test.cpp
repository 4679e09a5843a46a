// The printer picked in the native manager's list: kept in eDOC.ini, chosen again at the next opening, and
// named by the window's report prints.
#include "edoc/printing/relatorios_gerenciador.h"
#include "platform/sys/desktop.h"
#include "platform/ui/combo_box.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include <QFile>
#include <unistd.h>

namespace impressoraescolhidatest {

using edoc::TF_eDoc_Nativo;

class ImpressoraEscolhidaTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        printers = {QStringLiteral("HP"), QStringLiteral("Epson")};
        registro = QDir(tmp.path()).filePath(QStringLiteral("registro"));
        const QString script = QDir(tmp.path()).filePath(QStringLiteral("imprime"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> '%1'\necho >> '%1'\n").arg(registro).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        sys::Desktop::setPrintCommand({script});
        cte(97971, QStringLiteral("D"), 1);
        lista(15, {97971});
    }
    void TearDown() override
    {
        sys::Desktop::setPrintCommand({});
        frame::LimpaClausulaIn(5);
        NativeManagerTest::TearDown();
    }
    QString ini() const
    {
        QFile f(QDir(tmp.path()).filePath(QStringLiteral("cte-%1/eDOC.ini").arg(getuid())));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The list as the window opens: its entry and the printer it names.
    std::pair<int, QString> aoAbrir()
    {
        std::pair<int, QString> visto;
        whileShown([&](TF_eDoc_Nativo& w) { visto = {w.cmbImpressoras->itemIndex(), w.FNomeImpressora}; });
        manager()->gerenciarCTe();
        return visto;
    }
    QString registro;
};

TEST_F(ImpressoraEscolhidaTest, ThePickedPrinterIsKeptChosenAgainAndNamedByThePrint)
{
    whileShown([&](TF_eDoc_Nativo& w) {
        ui::testing::pickEntry(w.cmbImpressoras, QStringLiteral("Epson"));
        EXPECT_EQ(w.FNomeImpressora, QStringLiteral("Epson"));
        frame::InsereClausulaIn(5, 97971);
        EXPECT_TRUE(w.imprimeDacteConferencia(false, true));
    });
    manager()->gerenciarCTe();
    EXPECT_TRUE(ini().contains(QStringLiteral("Printer=Epson"))) << ini().toStdString();
    QFile r(registro);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(r.readAll()).startsWith(QStringLiteral("-d|Epson|")));
    EXPECT_EQ(aoAbrir(), std::make_pair(1, QStringLiteral("Epson")));

    // the empty entry is a choice too: kept, and chosen again
    whileShown([&](TF_eDoc_Nativo& w) { ui::testing::pickEntry(w.cmbImpressoras, 2); });
    manager()->gerenciarCTe();
    EXPECT_TRUE(ini().contains(QStringLiteral("Printer=\r\n")) || ini().contains(QStringLiteral("Printer=\n"))) << ini().toStdString();
    EXPECT_EQ(aoAbrir(), std::make_pair(2, QString()));

    // a printer no longer installed: no entry chosen, still the one named
    whileShown([&](TF_eDoc_Nativo& w) { ui::testing::pickEntry(w.cmbImpressoras, QStringLiteral("HP")); });
    manager()->gerenciarCTe();
    printers = {QStringLiteral("Epson")};
    EXPECT_EQ(aoAbrir(), std::make_pair(-1, QStringLiteral("HP")));
}

} // namespace impressoraescolhidatest
