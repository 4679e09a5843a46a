/*
 * Gives a test one database connection, a database object bound to it and a user session, built
 * anew for every test and taken down in reverse order. The tables are made once per suite and
 * emptied before each test, so a test starts with no rows and with every right granted. Helpers
 * write through tests::execSql and not through conn, so their rows are there for any query the
 * test opens afterwards.
 */
#pragma once
// Shared set-up of the base-window tests: "Data_Base" on this executable's database, scripted dialogs
// and modal windows, the current user's rights, and the test tables bt_pessoa (with its items).
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include <gtest/gtest.h>
#include <memory>

class BaseWindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // IF NOT EXISTS lets several suites share one database. The varchar(10) of descricao is
        // what tests use to make a save fail, and the cascade lets a person be deleted together
        // with the items.
        tests::execSql(QStringLiteral(
            "SET client_min_messages = warning;"
            "CREATE TABLE IF NOT EXISTS bt_pessoa (id bigint PRIMARY KEY, nome varchar(60), valor numeric(12,2));"
            "CREATE TABLE IF NOT EXISTS bt_pessoa_item (id_pessoa bigint NOT NULL REFERENCES bt_pessoa ON DELETE CASCADE,"
            " seq integer NOT NULL, descricao varchar(10) NOT NULL, PRIMARY KEY (id_pessoa, seq));"));
    }

protected:
    void SetUp() override
    {
        // The cascade empties bt_pessoa_item as well.
        tests::execSql(QStringLiteral("DELETE FROM bt_pessoa"));
        setRights(0, 0, 0);
        conn = std::make_unique<db::Connection>(tests::conninfo());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
        session = std::make_unique<UiSession>();
    }

    void TearDown() override
    {
        // The database object holds the plain pointer conn.get(), so it has to go before the
        // connection does.
        session.reset();
        database.reset();
        conn.reset();
        setRights(0, 0, 0);
    }

public:
    // The rights of the connected user (1 forbids), kept in the user's employee row.
    static void setRights(int noInsert, int noUpdate, int noDelete)
    {
        // The row is inserted only when the user has none, then updated in either case, so
        // repeated calls change the same row. Names are compared in upper case in both statements;
        // otherwise the insert and the update could disagree on whether the row exists.
        tests::execSql(
            QStringLiteral(
                "INSERT INTO talmo_rh.funcionario (codigo_funcionario, nome, username) "
                "SELECT 990001, 'Usuário dos testes de janelas', session_user "
                " WHERE NOT EXISTS (SELECT 1 FROM talmo_rh.funcionario WHERE upper(username) = upper(session_user));"
                "UPDATE talmo_rh.funcionario SET no_insert = %1, no_update = %2, no_delete = %3 "
                " WHERE upper(username) = upper(session_user)")
                .arg(noInsert)
                .arg(noUpdate)
                .arg(noDelete));
    }

    static void addPessoa(int id, const QString& nome, double valor)
    {
        tests::execSql(QStringLiteral("INSERT INTO bt_pessoa (id, nome, valor) VALUES (%1, '%2', %3)")
                           .arg(id)
                           .arg(nome)
                           .arg(valor));
    }

    // A cached-updates query over bt_pessoa with its update statements.
    static void setUpPessoa(db::Query& q, db::UpdateSql& upd)
    {
        // The query starts in order of id, so the first row after opening is the one with the
        // lowest id.
        q.setSql(QStringList{QStringLiteral("select id, nome, valor from bt_pessoa"),
                             QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
                             QStringLiteral("ORDER BY \"id\"")});
        upd.insertSql =
            QStringList{QStringLiteral("insert into bt_pessoa (id, nome, valor) values (:id, :nome, :valor)")};
        upd.modifySql =
            QStringList{QStringLiteral("update bt_pessoa set nome = :nome, valor = :valor where id = :old_id")};
        upd.deleteSql = QStringList{QStringLiteral("delete from bt_pessoa where id = :old_id")};
        q.setCachedUpdates(true);
        // The query keeps the address of upd, which must therefore live as long as updates are
        // applied.
        q.updateObject = &upd;
    }

protected:
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<UiSession> session;
};
