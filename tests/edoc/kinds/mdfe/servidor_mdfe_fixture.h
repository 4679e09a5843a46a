// The document-server manager's MDFe tab on a demo database of its own: company 1 on the server's road, the demo
// manifests 601 and 602 in typing with their own keys, against the fake document server on 127.0.0.1.
#pragma once
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/kinds/mdfe/mdfe_demo.h"
#include "tests/edoc/status_entrada.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/sys/test_files.h"
#include <gtest/gtest.h>

namespace edoctest {

using peers::FakeDocumentServer;
using peers::FakeMDFe;
using Script = FakeDocumentServer::Script;

class ServidorMDFeTest : public DemoCTeTest {
protected:
    void SetUp() override
    {
        oldSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        qputenv("CTE_INSTALLATION_SETTINGS",
                tests::writeFile(tmp.filePath(QStringLiteral("installation.ini")),
                                 "[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n")
                    .toLocal8Bit());
        abrirBanco(QStringLiteral("edoc_mdfe_servidor"));
        edoc::installWindows();
        abrirSessao();
        fake = std::make_unique<FakeDocumentServer>(
            peers::ManagerAccount{QStringLiteral("11222333000181"), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QStringLiteral("s3nh@-mdfe")},
            QStringLiteral("|"));
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = 's3nh@-mdfe',"
                            " edoc_delimitador = '|' WHERE codigo_empresa = 1")
                 .arg(fake->port()));
        exec(sqlMDFesDemoEmDigitacao());
    }
    void TearDown() override
    {
        fecharSessao();
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings);
        EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
        fake.reset();
        fecharBanco();
    }

    // A fresh server (nothing held) for the next case, company 1 pointed at it.
    void novoServidor()
    {
        EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(u'\n').toStdString();
        fake = std::make_unique<FakeDocumentServer>(peers::ManagerAccount(fake->account()), QStringLiteral("|"));
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET edoc_porta = %1 WHERE codigo_empresa = 1").arg(fake->port()));
    }
    QString mdfe(int id, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.mdfe WHERE id_mdfe = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString chave(int id) { return mdfe(id, "chave_acesso"); }
    // The manifest authorised on both sides (the server holds it with its protocol and XML).
    void autorizado(int id)
    {
        fake->mdfe().addManifesto(chave(id), QStringLiteral("95026%1").arg(id, 10, 10, QChar(u'0')));
        exec(QStringLiteral("UPDATE talmo_fis.mdfe SET situacao = 'A', numero_protocolo = '%1',"
                            " data_autorizacao = localtimestamp(0), arquivo_mdfe = '<mdfeProc/>' WHERE id_mdfe = %2")
                 .arg(fake->mdfe().campo(chave(id), QStringLiteral("nprotenvio")))
                 .arg(id));
    }

    // The server window on these manifests (list 16), everything ticked, its entry status read; look, then leave.
    // The log and its colours after the look are kept.
    void naJanela(std::initializer_list<int> ids, const std::function<void(edoc::TF_eDoc&)>& look)
    {
        frame::LimpaClausulaIn(16);
        for (int id : ids)
            frame::InsereClausulaIn(16, id);
        session->modal.once("TF_eDoc", [&](ui::Form& f) {
            auto& w = static_cast<edoc::TF_eDoc&>(f);
            esperaStatusDaEntrada(w);
            w.btnAtualizaStatus->setEnabled(true);
            w.b_SelecionarTodosClick();
            look(w);
            log = w.RichProgresso_->lines();
            cores.clear();
            for (int i = 0; i < log.size(); ++i)
                cores.emplace_back(log[i], w.RichProgresso_->lineColor(i));
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarMDFe();
    }
    // The colour of the first line holding a text (invalid when none).
    QColor cor(const QString& contem) const
    {
        for (const auto& [linha, c] : cores)
            if (linha.contains(contem))
                return c;
        return {};
    }
    QString textoLog() const { return log.join(u'\n'); }
    int pedidos(const char* operacao) const { return fake->count(QStringLiteral("mdfe"), QLatin1String(operacao)); }
    int pedidos(const char* operacao, const QString& chave) const
    {
        return fake->count(QStringLiteral("mdfe"), QLatin1String(operacao), chave);
    }

    const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
    const QColor vermelho = ui::colorFromName(QStringLiteral("clRed"));
    QByteArray oldSettings;
    std::unique_ptr<FakeDocumentServer> fake;
    QStringList log;
    std::vector<std::pair<QString, QColor>> cores;
};

} // namespace edoctest
