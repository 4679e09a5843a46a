// A demo database (create-db --demo) made once per executable and name (with the demo's copy function of the
// released demo CTe), bound to "Data_Base" for each test; helpers that read its CTe rows and a manager's
// progress log.
#pragma once
#include "edoc/api/document_manager_factory.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/sys/printers.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/edoc/status_entrada.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QColor>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <unistd.h>
#include <utility>

namespace edoctest {

// The database of a name (made at the first call; dropped when the executable ends).
inline QString bancoDemo(const QString& nome)
{
    static std::map<QString, QString> feitos;
    const auto it = feitos.find(nome);
    if (it != feitos.end())
        return it->second;
    const QString banco = QStringLiteral("t_%1_%2").arg(nome).arg(getpid());
    if (!tests::makeDemoDatabase(banco))
        return banco;
    if (feitos.empty())
        std::atexit([] {
            for (const auto& [n, b] : feitos)
                std::system(("dropdb --if-exists --force " + b.toStdString() + " >/dev/null 2>&1").c_str());
        });
    feitos[nome] = banco;
    return banco;
}

// The numbers of a selection list (talmo.clausula_in of that key), in order.
inline QList<qint64> numerosDaLista(int chave)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT numero FROM talmo.clausula_in WHERE chave = :c ORDER BY numero"));
    q.paramByName(QStringLiteral("c")).setAsInteger(chave);
    q.open();
    QList<qint64> out;
    for (; !q.eof(); q.next())
        out << q.fieldByName(QStringLiteral("numero")).value().toLongLong();
    return out;
}

class DemoCTeTest : public ::testing::Test {
protected:
    // "Data_Base" on the demo database of that name.
    void abrirBanco(const QString& nome)
    {
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + bancoDemo(nome));
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
    }
    void fecharBanco()
    {
        database.reset();
        conn.reset();
    }
    // A manager's test session: scripted dialogs (an unexpected one fails the test), TMPDIR in the test's own
    // folder, no printers.
    void abrirSessao()
    {
        session = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        sys::setPrinterNamesSource([] { return QStringList(); });
    }
    void fecharSessao()
    {
        session.reset();
        ui::testing::processEvents();
        sys::setPrinterNamesSource({});
        qputenv("TMPDIR", oldTmp);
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
    // A released copy of the demo CTe 1002 (id 2) with an id, number (5000 + id unless given), emission form
    // and series (the demo's unless given) and key of its own.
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

    // Each party of the CTe (sender, dispatcher, receiver, addressee, other taker: entities 97100 to 97104,
    // named by their role) with one billing address of its own, "p<role>@cliente.example"; the taker's role.
    void partesComEndereco(int id, int papel)
    {
        exec(QStringLiteral("INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
                            " (97100, 97100, 'REMETENTE', '1'), (97101, 97101, 'EXPEDIDOR', '2'), (97102, 97102, 'RECEBEDOR', '3'),"
                            " (97103, 97103, 'DESTINATARIO', '4'), (97104, 97104, 'TOMADOR', '5') ON CONFLICT DO NOTHING;"
                            "INSERT INTO talmo_ven.entidade_email (id_entidade, tipo_mail, email) SELECT e, 'FA', 'p' || (e - 97100)"
                            " || '@cliente.example' FROM generate_series(97100, 97104) e ON CONFLICT DO NOTHING;"
                            "UPDATE talmo_fis.cte SET tomador_papel = %2, remetente_id_entidade = 97100, remetente_razao_social = 'REMETENTE',"
                            " expedidor_id_entidade = 97101, expedidor_razao_social = 'EXPEDIDOR', recebedor_id_entidade = 97102,"
                            " recebedor_razao_social = 'RECEBEDOR', destinatario_id_entidade = 97103,"
                            " destinatario_razao_social = 'DESTINATARIO', tomador_id_entidade = 97104,"
                            " tomador_razao_social = 'TOMADOR' WHERE id_cte = %1")
                 .arg(id)
                 .arg(papel));
    }

    // The manager (class Janela, named nome) of the register's press on company 1's CTe, everything listed
    // ticked; look at it, then leave it as "&Sair" does.
    template <class Janela>
    static void naJanela(ui::testing::ScriptedSession& session, const char* nome, std::initializer_list<int> ids,
                         std::function<void(Janela&)> look)
    {
        frame::LimpaClausulaIn(15);
        for (int id : ids)
            frame::InsereClausulaIn(15, id);
        session.modal.once(nome, [look](ui::Form& f) {
            auto& w = static_cast<Janela&>(f);
            esperaStatusDaEntrada(w);
            w.b_SelecionarTodosClick();
            look(w);
            w.B_SairClick();
        });
        edoc::criarGerenciadorEdoc(1)->gerenciarCTe();
    }

    // The installation's settings of this test: the document server's connections and replies time out in 2 s
    // (a stalled server); the former settings back with restaurarAjustes().
    void ajustesServidorCurtos()
    {
        ajustesAnteriores = qgetenv("CTE_INSTALLATION_SETTINGS");
        qputenv("CTE_INSTALLATION_SETTINGS",
                tests::writeFile(tmp.filePath(QStringLiteral("installation.ini")),
                                 "[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n")
                    .toLocal8Bit());
    }
    void restaurarAjustes() { qputenv("CTE_INSTALLATION_SETTINGS", ajustesAnteriores); }

    static QStringList linhas(const ui::RichLog& log) { return log.lines(); }
    // The first log line holding a text and its colour; an invalid colour when none.
    static std::pair<QString, QColor> linha(const ui::RichLog& log, const QString& contem)
    {
        const QStringList l = log.lines();
        for (int i = 0; i < l.size(); ++i)
            if (l[i].contains(contem))
                return {l[i], log.lineColor(i)};
        return {};
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<ui::testing::ScriptedSession> session;
    QTemporaryDir tmp;
    QByteArray oldTmp;
    QByteArray ajustesAnteriores;
};

} // namespace edoctest
