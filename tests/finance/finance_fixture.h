#pragma once
// Shared set-up of the receivable-title tests: the module started as the host starts it, "Data_Base" bound
// to a connection of each test's own, scripted dialogs and modal windows, and the companies, parties,
// species, commitments and indexes a title points at. Every test starts with no title and writes the rows
// it needs; the register is driven hidden, as the CTe editor drives it.
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"
#include "tests/support/test_database.h"
#include "tests/ui/ui_session.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/radio_button.h"
#include <QMap>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ui {
class CustomGrid;
}

// Rows of the fixture: client codes, entity ids and agent codes differ, so one cannot pass for another.
namespace fin {
constexpr int kCliente = 7001, kEntidadeCliente = 201; // active client
constexpr int kClienteInativo = 7002, kEntidadeClienteInativo = 202;
constexpr int kEmitente = 7003, kEntidadeEmitente = 203;
constexpr int kAgente = 8001, kAgenteInativo = 8002;
constexpr int kEmpenhoReceita = 3101;        // group "R"
constexpr int kEmpenhoNaoOperacional = 3201; // group "I"
constexpr int kEmpenhoDespesa = 4101;        // group "D"
constexpr int kEspecie10 = 1, kEspecie9 = 2; // species keys; codes '10' and '9'
constexpr int kIndiceReal = 1, kIndiceDolar = 2, kIndiceIgpm = 5;
constexpr int kCte = 9001;
} // namespace fin

class TitulosTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    // The shared rows, then a suite's own (sql), each written once per test program.
    static void SetUpTestSuite(bool& prontos, const QString& sql);

protected:
    void SetUp() override;
    void TearDown() override;

    // A title of company 1 with the columns given as SQL expressions (column → expression) in place of the
    // defaults: client 7001, revenue commitment, species '10', 100.00 due in ten days, created by the user.
    static void addTitulo(qint64 chave, const QMap<QString, QString>& columns = {});
    // The register, created as a caller creates it (hidden).
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> novoRegistro();
    // The contract of the callers: close the list, set its parameters, open it.
    static void abre(finance::TF_Titulo_Receber_Novo& w, qint64 empresa, qint64 chave, const char* aberto,
                     const char* liquidado, const char* vencido);
    // CHAVE of the list's rows, in order.
    static QList<qint64> chaves(const finance::TF_Titulo_Receber_Novo& w);
    static QSet<qint64> chaveSet(const finance::TF_Titulo_Receber_Novo& w);
    // The next modal show of the editor runs the handler with the editor (its MainTable is the list).
    void noEditor(std::function<void(finance::TF_Titulo_Receber_Novo_Detalhe&)> handler);
    // "&Grava" as the user presses it (a refusal leaves the editor open; errors reach the session).
    static void grava(finance::TF_Titulo_Receber_Novo_Detalhe& e);
    static void set(db::Dataset& ds, const char* campo, const QVariant& valor);
    // A row of tabela with key chave in colunaChave: the defaults, each column given (column → SQL
    // expression) in place of its default.
    static void insereLinha(const QString& tabela, const QString& colunaChave, qint64 chave,
                            QMap<QString, QString> padrao, const QMap<QString, QString>& columns);
    // A list closed, its company, key and status parameters set ("S"/"N"), opened.
    static void abreLista(db::Query& q, qint64 empresa, qint64 chave, const char* aberto, const char* liquidado,
                          const char* vencido);
    // The grid's column values, as keys, in row order.
    static QList<qint64> chavesGrade(const ui::CustomGrid& grade, const QString& coluna);
    // One title per status: 21 open not due, 22 open overdue, 23 settled overdue, 24 settled not due;
    // colunaPaga holds the amount a settled title took.
    static void addQuatroSituacoes(const std::function<void(qint64, const QMap<QString, QString>&)>& addTitulo,
                                   const QString& colunaPaga);
    // The search as the user runs it: field, operator and case (0 upper, 1 lower, 2 as typed) chosen, text
    // typed, every status box ticked; the register's "&Pesquisar" left to the caller.
    template <class Registro>
    static void preenchePesquisa(Registro& w, int campo, const QString& operador, int caixa, const QString& texto)
    {
        w.ComboBox1->setItemIndex(campo);
        w.ComboBox1Change();
        w.ComboBox2->setItemIndex(w.ComboBox2->items().indexOf(operador));
        ASSERT_EQ(w.ComboBox2->text(), operador);
        (caixa == 0 ? w.RadioMaiuscula : caixa == 1 ? w.RadioMinuscula : w.RadioIdentico)->setChecked(true);
        w.Word_Search->setText(texto);
        for (auto* box : {w.CheckBox1, w.CheckBox2, w.CheckBox3})
            box->setChecked(true);
    }
    static QString value(const QString& sql) { return tests::queryValue(sql); }
    static void exec(const QString& sql) { tests::execSql(sql); }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<UiSession> session;
};
