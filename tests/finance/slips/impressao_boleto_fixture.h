#pragma once
// The slip window's tests: a demo database made once per executable, "Data_Base" on a connection of each test
// (the module's role, as the host prepares it), scripted dialogs and modal windows, a temporary folder of the
// test's own, and the desktop's opener and print command recorded into a file.
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/startup/entry_points.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/sys/desktop.h"
#include "platform/ui/form.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

class ImpressaoBoletoTest : public ::testing::Test {
public:
    // The demo database of the slip tests (made at the first call, dropped when the executable ends).
    static QString bancoDemo()
    {
        static const QString nome = [] {
            const QString n = QStringLiteral("t_boletos_%1").arg(getpid());
            if (tests::makeDemoDatabase(n))
                std::atexit([] {
                    const QString b = QStringLiteral("t_boletos_%1").arg(getpid());
                    std::system(("dropdb --if-exists --force " + b.toStdString() + " >/dev/null 2>&1").c_str());
                });
            return n;
        }();
        return nome;
    }

protected:
    void SetUp() override
    {
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp_.path().toLocal8Bit());
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + bancoDemo());
        conn->execScript(QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));
        frame::DBSync(conn.get());
        session = std::make_unique<UiSession>();
        // The desktop answers and prints without a trace unless a test records its commands.
        sys::Desktop::setOpenCommand({QStringLiteral("/bin/true")});
        sys::Desktop::setPrintCommand({QStringLiteral("/bin/true")});
    }
    void TearDown() override
    {
        sys::Desktop::setOpenCommand({});
        sys::Desktop::setPrintCommand({});
        session.reset();
        db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
        db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
        conn.reset();
        qputenv("TMPDIR", oldTmp_);
    }

    template <class T>
    ui::FormPtr<T> janela()
    {
        return ui::FormPtr<T>(ui::createForm<T>());
    }

    // The opener and print command write "open PATH" / "print PATH" lines into the file returned.
    QString gravarComandosDaAreaDeTrabalho()
    {
        const QString registro = tmp_.filePath(QStringLiteral("desktop.log"));
        sys::Desktop::setOpenCommand(
            {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo \"open $0\" >> '%1'").arg(registro)});
        sys::Desktop::setPrintCommand(
            {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo \"print $0\" >> '%1'").arg(registro)});
        return registro;
    }

    // A one-page PDF with "Boleto de teste", in the test's folder.
    QString pdfDeTeste(const QString& nome)
    {
        const QByteArray pdf = QByteArray::fromBase64(
            "JVBERi0xLjQKMSAwIG9iago8PCAvVHlwZSAvQ2F0YWxvZyAvUGFnZXMgMiAwIFIgPj4KZW5kb2JqCjIgMCBvYmoKPDwgL1R5cGUgL1Bh"
            "Z2VzIC9LaWRzIFszIDAgUl0gL0NvdW50IDEgPj4KZW5kb2JqCjMgMCBvYmoKPDwgL1R5cGUgL1BhZ2UgL1BhcmVudCAyIDAgUiAvTWVk"
            "aWFCb3ggWzAgMCA1OTUgODQyXSAvQ29udGVudHMgNCAwIFIgL1Jlc291cmNlcyA8PCAvRm9udCA8PCAvRjEgNSAwIFIgPj4gPj4gPj4K"
            "ZW5kb2JqCjQgMCBvYmoKPDwgL0xlbmd0aCA0NiA+PgpzdHJlYW0KQlQgL0YxIDE4IFRmIDcyIDc2MCBUZCAoQm9sZXRvIGRlIHRlc3Rl"
            "KSBUaiBFVAplbmRzdHJlYW0KZW5kb2JqCjUgMCBvYmoKPDwgL1R5cGUgL0ZvbnQgL1N1YnR5cGUgL1R5cGUxIC9CYXNlRm9udCAvSGVs"
            "dmV0aWNhID4+CmVuZG9iagp4cmVmCjAgNgowMDAwMDAwMDAwIDY1NTM1IGYgCjAwMDAwMDAwMDkgMDAwMDAgbiAKMDAwMDAwMDA1OCAw"
            "MDAwMCBuIAowMDAwMDAwMTE1IDAwMDAwIG4gCjAwMDAwMDAyNDEgMDAwMDAgbiAKMDAwMDAwMDMzNyAwMDAwMCBuIAp0cmFpbGVyCjw8"
            "IC9TaXplIDYgL1Jvb3QgMSAwIFIgPj4Kc3RhcnR4cmVmCjQwNwolJUVPRgo=");
        const QString caminho = tmp_.filePath(nome);
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly))
            f.write(pdf);
        return caminho;
    }

    static QString saidaDeTeste(const QString& nome)
    {
        const QString d = QString::fromUtf8(CTE_BINARY_DIR) + QStringLiteral("/test-output/slips");
        QDir().mkpath(d);
        return d + QLatin1Char('/') + nome;
    }

    // Rows read and written on a connection of the test's own (not the window's).
    QString value(const QString& sql)
    {
        const db::Result r = aux().exec(sql);
        return r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toString() : QString();
    }
    void exec(const QString& sql) { aux().execScript(sql); }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<UiSession> session;

private:
    db::Connection& aux()
    {
        if (!aux_)
            aux_ = std::make_unique<db::Connection>(QStringLiteral("dbname=") + bancoDemo());
        return *aux_;
    }
    QTemporaryDir tmp_;
    QByteArray oldTmp_;
    std::unique_ptr<db::Connection> aux_;
};
