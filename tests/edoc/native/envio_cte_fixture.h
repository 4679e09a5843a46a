// The native manager of the register's press on released copies of the demo CTe, over a demo database
// shared by the suites of a name, against the fake tax authority on 127.0.0.1 (TLS, the test A1): what the CTe send,
// resolve and cancellation tests share.
#pragma once
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/fiscal/cte/tspd_cte.h"
#include "platform/sys/printers.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/support/reference_files.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace edoctest {

using edoc::TF_eDoc_Nativo;
using Fake = peers::FakeTaxAuthority;

inline const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
inline const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
inline const QColor preto = ui::colorFromName(QStringLiteral("clBlack"));

class EnvioCTeTest : public DemoCTeTest {
protected:
    // The demo database the suite's tests share (one per name and executable).
    virtual QString nomeBanco() const { return QStringLiteral("edoc_envio"); }
    void SetUp() override
    {
        abrirBanco(nomeBanco());
        ambiente = std::make_unique<edoctest::AmbienteEnvio>(fake.baseUrl());
        exec(ambiente->sqlEmpresa());
        edoc::setPastaConfiguracaoComponentes(ambiente->pasta());
        edoc::installWindows();
        abrirSessao();
    }
    void TearDown() override
    {
        fecharSessao();
        edoc::setPastaConfiguracaoComponentes({});
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_envio ON talmo_fis.cte"));
        fecharBanco();
    }

    // The manager of the register's press on these CTe, everything listed ticked; look at it, then Esc.
    void naJanela(std::initializer_list<int> ids, std::function<void(TF_eDoc_Nativo&)> look)
    {
        DemoCTeTest::naJanela<TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", ids, std::move(look));
    }
    static void envia(TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); }
    static void resolve(TF_eDoc_Nativo& w) { ui::testing::click(w.btnResolve); }
    static QStringList linhas(TF_eDoc_Nativo& w) { return w.RichProgresso_->lines(); }
    // The first log line holding a text and its colour; an invalid colour when none.
    static std::pair<QString, QColor> linha(TF_eDoc_Nativo& w, const QString& contem)
    {
        return DemoCTeTest::linha(*w.RichProgresso_, contem);
    }
    void expectFileStored(int id)
    {
        const QString arquivo = ambiente->arquivoAutorizado(chave(id));
        const QByteArray gravado = campo(id, "arquivo_cte").toUtf8();
        ASSERT_FALSE(gravado.isEmpty());
        EXPECT_EQ(gravado, tests::readFile(arquivo));
        xml::Schemas::validate(gravado, tests::cteSchemaDir() + QStringLiteral("/procCTe_v4.00.xsd"),
                               QStringLiteral("cteProc"));
        QString why;
        EXPECT_TRUE(xml::verifySignatures(gravado, &why)) << why.toStdString();
    }
    int recepcoes() const { return fake.requests(QStringLiteral("CTeRecepcaoSincV4")); }
    int consultas() const { return fake.requests(QStringLiteral("CTeConsultaV4")); }

    Fake fake;
    std::unique_ptr<edoctest::AmbienteEnvio> ambiente;
};

} // namespace edoctest
