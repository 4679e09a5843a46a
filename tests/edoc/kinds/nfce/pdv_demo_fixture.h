// The demo company opened for the point of sale: "conexaoPDV" on the test's connection, the point of sale's
// document server (the fake one, on the demo account) in the company's parameters, short server timeouts, the
// windows installed and a session open; closed again in the reverse order.
#pragma once
#include "edoc/api/component_setup.h"
#include "edoc/api/install_windows.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/server/tf_edoc.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/edoc/kinds/nfce/pdv_na_conexao.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_tax_authority.h"
#include "platform/sys/desktop.h"
#include "tests/sys/test_files.h"
#include <QDateTime>
#include <QFile>
#include <functional>
#include <memory>

namespace nfcetest {

inline const QString kCnpjPdv = QStringLiteral("11222333000181");

class PdvDemoTest : public edoctest::DemoCTeTest {
protected:
    // The database of the given name; the server's reply timeout in seconds; SQL run after the server's port.
    void abrirPdv(const QString& banco, int replyTimeout, const QString& sql = {})
    {
        abrirBanco(banco);
        pdv = std::make_unique<PdvNaConexao>(*conn);
        oldSettings = qgetenv("CTE_INSTALLATION_SETTINGS");
        qputenv("CTE_INSTALLATION_SETTINGS",
                tests::writeFile(tmp.filePath(QStringLiteral("installation.ini")),
                                 QStringLiteral("[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=%1\r\n")
                                     .arg(replyTimeout)
                                     .toUtf8())
                    .toLocal8Bit());
        servidorPdv = std::make_unique<peers::FakeDocumentServer>(
            peers::ManagerAccount{kCnpjPdv, QStringLiteral("DEMO"), QStringLiteral("demo.edoc"),
                                  QStringLiteral("demo-edoc-2026")},
            QStringLiteral("|"));
        exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_porta = %1 WHERE codigo_empresa = 1;").arg(servidorPdv->port())
             + sql);
        edoc::installWindows();
        abrirSessao();
        // the desktop's print and open commands record what they were handed
        sys::Desktop::setPrintCommand({tests::recordingScript(tmp, QStringLiteral("impressora"))});
        sys::Desktop::setOpenCommand({tests::recordingScript(tmp, QStringLiteral("abridor"))});
    }
    // The file the print command (impressora) or the open command (abridor) was handed last (waiting up to
    // esperaMs for it); empty: none. Forgotten once read.
    QString entregue(const char* comando, int esperaMs = 3000)
    {
        const QStringList args = tests::recordedArguments(tmp, QString::fromLatin1(comando), esperaMs);
        QFile::remove(tmp.filePath(QString::fromLatin1(comando) + QStringLiteral(".record")));
        return args.isEmpty() ? QString() : args.last();
    }
    // SQL run before the demo's port is put back.
    void fecharPdv(const QString& sql = {})
    {
        sys::Desktop::setPrintCommand({});
        sys::Desktop::setOpenCommand({});
        fecharSessao();
        edoc::setPastaConfiguracaoComponentes({});
        qputenv("CTE_INSTALLATION_SETTINGS", oldSettings);
        exec(sql + QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_porta = 18089 WHERE codigo_empresa = 1"));
        servidorPdv.reset();
        pdv.reset();
        fecharBanco();
    }

    // The native window (nativa) or the server window opened on CTe id of the demo company: the native one on a
    // fake authority through the component's settings, the server one on a document server of its own (not
    // the point of sale's).
    void naJanelaPdv(bool nativa, int id, const std::function<void(edoc::TF_eDoc_Base&)>& look)
    {
        if (nativa) {
            peers::FakeTaxAuthority autoridade;
            edoctest::AmbienteEnvio ambiente(autoridade.baseUrl());
            exec(ambiente.sqlEmpresa() + QStringLiteral("; UPDATE talmo_nfe.parametros SET mensageiro = 'N' WHERE codigo_empresa = 1"));
            edoc::setPastaConfiguracaoComponentes(ambiente.pasta());
            naJanela<edoc::TF_eDoc_Nativo>(*session, "TF_eDoc_Nativo", {id}, [&](edoc::TF_eDoc_Nativo& w) { look(w); });
            edoc::setPastaConfiguracaoComponentes({});
            return;
        }
        peers::FakeDocumentServer manager(
            peers::ManagerAccount{kCnpjPdv, QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
                                  QStringLiteral("s3nha-janela")},
            QStringLiteral("|"));
        manager.setCertificateExpiry(QDateTime::currentDateTime().addDays(365), kCnpjPdv);
        exec(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %1,"
                            " edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc', edoc_senha = 's3nha-janela',"
                            " edoc_delimitador = '|' WHERE codigo_empresa = 1")
                 .arg(manager.port()));
        naJanela<edoc::TF_eDoc>(*session, "TF_eDoc", {id}, [&](edoc::TF_eDoc& w) { look(w); });
    }

    std::unique_ptr<PdvNaConexao> pdv;
    std::unique_ptr<peers::FakeDocumentServer> servidorPdv;
    QByteArray oldSettings;
};

} // namespace nfcetest
