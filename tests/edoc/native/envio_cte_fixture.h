// The native manager of the register's press on released copies of the demo CTe, over a demo database
// of the suite's own, against the fake tax authority on 127.0.0.1 (TLS, the test A1): what the CTe send,
// resolve and cancellation tests share.
#pragma once
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/fiscal/tspd_cte.h"
#include "platform/sys/printers.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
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

class EnvioCTeTest : public ::testing::Test {
public:
    static QString& banco()
    {
        static QString nome;
        return nome;
    }
    static void SetUpTestSuite()
    {
        // One demo database per suite (each suite of the executable makes and drops its own).
        static int suite = 0;
        banco() = QStringLiteral("t_edoc_envio_%1_%2").arg(getpid()).arg(++suite);
        ASSERT_EQ(QProcess::execute(QStringLiteral(CTE_SOURCE_DIR "/database/create-db"), {banco(), QStringLiteral("--demo")}),
                  0);
        db::Connection c(QStringLiteral("dbname=") + banco());
        c.execScript(edoctest::funcaoCopiaCTe());
    }
    static void TearDownTestSuite()
    {
        QProcess::execute(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), QStringLiteral("--force"), banco()});
    }

protected:
    void SetUp() override
    {
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + banco());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
        ambiente = std::make_unique<edoctest::AmbienteEnvio>(fake.baseUrl());
        exec(ambiente->sqlEmpresa());
        edoc::setPastaConfiguracaoComponentes(ambiente->pasta());
        edoc::installWindows();
        session = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        sys::setPrinterNamesSource([] { return QStringList(); });
    }
    void TearDown() override
    {
        session.reset();
        ui::testing::processEvents();
        sys::setPrinterNamesSource({});
        qputenv("TMPDIR", oldTmp);
        edoc::setPastaConfiguracaoComponentes({});
        exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_envio ON talmo_fis.cte"));
        database.reset();
        conn.reset();
    }

    void exec(const QString& sql) { conn->execScript(sql); }
    QString value(const QString& sql)
    {
        const db::Result r = conn->exec(sql);
        return r.rowCount() && !r.isNull(0, 0) ? QString::fromUtf8(r.rawValue(0, 0)) : QString();
    }
    QString campo(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString chave(int id) { return campo(id, "chave_acesso"); }
    // A released copy of the demo CTe 1002 (id 2) with an id, number and key of its own.
    int copia(int forma = 1, int numero = 0, int serie = 0)
    {
        static int proximo = 300;
        const int id = ++proximo;
        exec(QStringLiteral("SELECT demonstracao.copiar_cte(2, %1, %2, %3, %4)")
                 .arg(id)
                 .arg(numero ? numero : 5000 + id)
                 .arg(forma)
                 .arg(serie ? QString::number(serie) : QStringLiteral("NULL")));
        return id;
    }
    // The manager of the register's press on these CTe, everything listed ticked; look at it, then Esc.
    void naJanela(std::initializer_list<int> ids, std::function<void(TF_eDoc_Nativo&)> look)
    {
        frame::LimpaClausulaIn(15);
        for (int id : ids)
            frame::InsereClausulaIn(15, id);
        session->modal.once("TF_eDoc_Nativo", [look](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            w.b_SelecionarTodosClick();
            look(w);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
    }
    static void envia(TF_eDoc_Nativo& w) { ui::testing::click(w.btnEnvia); }
    static void resolve(TF_eDoc_Nativo& w) { ui::testing::click(w.btnResolve); }
    static QStringList linhas(TF_eDoc_Nativo& w) { return w.RichProgresso_->lines(); }
    // The first log line holding a text and its colour; an invalid colour when none.
    static std::pair<QString, QColor> linha(TF_eDoc_Nativo& w, const QString& contem)
    {
        const QStringList l = linhas(w);
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(contem))
                return {l[i], w.RichProgresso_->lineColor(i)};
        return {};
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
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<ui::testing::ScriptedSession> session;
    QTemporaryDir tmp;
    QByteArray oldTmp;
};

} // namespace edoctest
