/*
 * Seeds the shared reference rows once per test program, then gives each test emptied CTe tables,
 * a connection bound to "Data_Base" and a UI session. Tests normally write rows with addCte, which
 * goes through exec and not through conn, then open the register and read its grid or move its
 * dataset. Rows have to exist before the register is shown, because its list is read at that
 * moment. TearDown undoes SetUp in reverse, so the named database lets go of the connection before
 * it is destroyed.
 */
#include "tests/cte/cte_fixture.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/support/test_database.h"

void CteTest::SetUpTestSuite()
{
    // GoogleTest calls this once for each suite, and suites derived from CteTest inherit it. The
    // flag keeps a second suite from inserting the same fixed ids again.
    static bool ready = false;
    if (ready)
        return;
    // Set before the work, so a start-up that throws midway is not tried again by the next suite.
    ready = true;
    frame::StartUp();
    if (!frame::F_PesquisaGlobal5)
        frame::F_PesquisaGlobal5 = ui::Application::instance().createForm<frame::TF_PesquisaGlobal5>();
    // Rows that others point at come first: cities before companies, parties before carriers. The
    // employee row takes session_user as its username, so it matches whatever login runs the
    // tests. Party 103 is a carrier with ativa 0, and 104 is active with the carrier flag 0, so
    // each fails just one of the two conditions.
    tests::execSql(QStringLiteral(R"SQL(
SET client_min_messages = warning;
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge)
VALUES (1, 1, 'CAMPO GRANDE', 'MS', 5002704), (2, 2, 'SAO PAULO', 'SP', 3550308);
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, cgc, uf, id_cidade)
VALUES (1, 'EMPRESA TESTE UM', '11.222.333/0001-81', 'MS', 1), (2, 'EMPRESA TESTE DOIS', '22.333.444/0001-90', 'SP', 2);
INSERT INTO talmo_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, acesso_todas_empresas)
VALUES (990001, 'Usuário dos testes do registro de CTe', session_user, 1, 1);
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, tipo_pessoa, cpf_cnpj, rg_inscricao, endereco,
                                numero, bairro, id_cidade, cidade, uf, cep, telefone, ativa)
VALUES (101, 5001, 'TRANSPORTADORA TESTE UM', 'J', '11.222.333/0001-81', '283456789', 'RUA UM', '10', 'CENTRO', 1,
        'CAMPO GRANDE', 'MS', '79002-000', '(67) 3321-0000', 1),
       (102, 5002, 'TRANSPORTADORA TESTE DOIS', 'J', '22.333.444/0001-90', NULL, 'RUA DOIS', '20', 'CENTRO', 2,
        'SAO PAULO', 'SP', '01001-000', NULL, 1),
       (103, 5003, 'TRANSPORTADORA INATIVA', 'J', NULL, NULL, NULL, NULL, NULL, 1, 'CAMPO GRANDE', 'MS', NULL, NULL, 0),
       (104, 5004, 'CLIENTE QUE NAO TRANSPORTA', 'J', NULL, NULL, NULL, NULL, NULL, 1, 'CAMPO GRANDE', 'MS', NULL, NULL, 1),
       (111, 6001, 'REMETENTE ENTIDADE', 'J', NULL, NULL, 'RUA REM', '1', 'BAIRRO REM', 1, 'CAMPO GRANDE', 'MS',
        '79002-100', '6730001111', 1),
       (112, 6002, 'DESTINATARIO ENTIDADE', 'J', NULL, NULL, NULL, NULL, NULL, 2, 'SAO PAULO', 'SP', NULL, NULL, 1),
       (113, 6003, 'TOMADOR ENTIDADE', 'F', '123.456.789-09', NULL, NULL, NULL, NULL, 2, 'SAO PAULO', 'SP', NULL, NULL, 1),
       (114, 6004, 'SUBCONTRATADO ENTIDADE', 'J', NULL, NULL, NULL, NULL, NULL, 1, 'CAMPO GRANDE', 'MS', NULL, NULL, 1);
INSERT INTO talmo_ven.transportadora (id_entidade, gerar_conhecimento_transporte, serie_transporte)
VALUES (101, 1, 1), (102, 1, 1), (103, 1, 1), (104, 0, NULL);
INSERT INTO talmo_ven.parametros (codigo_empresa, emitente_id_entidade) VALUES (1, 101), (2, 102);
INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, identificacao_ambiente_cte, versao_cte_modal)
VALUES (1, 'N', 2, '4.00');
INSERT INTO talmo_fro.equipamento (codigo_equipamento, descricao, numero_placa, tipo_rodado)
VALUES (300, 'CAVALO TESTE', 'AAA-1111', 3), (301, 'CARRETA TESTE', 'BBB-2222', 1);
)SQL"));
}

void CteTest::SetUp()
{
    // No CTe from an earlier test (a sent one is first made a typed one, which may go).
    exec(QStringLiteral("UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte;"
                        "DELETE FROM talmo_fis.cte_viagem;"));
    conn = std::make_unique<db::Connection>(tests::conninfo());
    // The database gets a bare pointer; conn stays the owner and must outlive the binding, which
    // TearDown removes.
    frame::DBSync(conn.get());
    session = std::make_unique<UiSession>();
}

void CteTest::TearDown()
{
    // The order matters: the session ends first, datasets close while their connection still
    // exists, and the handle is cleared before conn is destroyed. Otherwise "Data_Base" would keep
    // a dangling pointer.
    session.reset();
    db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
    db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
    conn.reset();
}

void CteTest::addCte(int id, const QMap<QString, QString>& columns)
{
    // Values are SQL expressions pasted in as they are, so text carries its own quotes: 'D' with
    // them, 0 without.
    QMap<QString, QString> c{
        {QStringLiteral("codigo_empresa"), QStringLiteral("1")},
        {QStringLiteral("emitente_id_entidade"), QString::number(fx::kEmitente1)},
        {QStringLiteral("situacao"), QStringLiteral("'D'")},
        {QStringLiteral("fechado"), QStringLiteral("0")},
        {QStringLiteral("serie"), QStringLiteral("1")},
        {QStringLiteral("numero_documento"), QString::number(id)},
        {QStringLiteral("data_emissao"), QStringLiteral("current_date")},
        {QStringLiteral("emitente_razao_social"), QStringLiteral("'TRANSPORTADORA TESTE UM'")},
        {QStringLiteral("tomador_papel"), QStringLiteral("0")},
        {QStringLiteral("emitente_cep"), QStringLiteral("'79002-000'")},
        {QStringLiteral("emitente_cnpj"), QStringLiteral("'11.222.333/0001-81'")},
        {QStringLiteral("emitente_inscricao_estadual"), QStringLiteral("'283456789'")},
        {QStringLiteral("emitente_logradouro"), QStringLiteral("'RUA UM'")},
        {QStringLiteral("emitente_numero"), QStringLiteral("'10'")},
        {QStringLiteral("emitente_bairro"), QStringLiteral("'CENTRO'")},
        {QStringLiteral("emitente_cidade"), QStringLiteral("'CAMPO GRANDE'")},
        {QStringLiteral("emitente_uf"), QStringLiteral("'MS'")},
        {QStringLiteral("emitente_uf_codigo_ibge"), QStringLiteral("50")},
        {QStringLiteral("modal"), QStringLiteral("'01'")},
        {QStringLiteral("forma_pagamento"), QStringLiteral("0")},
        {QStringLiteral("tipo_servico"), QStringLiteral("0")},
        {QStringLiteral("tipo_cte"), QStringLiteral("0")},
    };
    // A given column replaces its default or is added: fechado → 1 overrides the 0 above. Keys are
    // case-sensitive, so names must be in lower case or the column would appear twice in the
    // INSERT.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        c[it.key()] = it.value();
    // QMap returns keys() and values() in the same key order, which keeps columns and expressions
    // paired. The expressions are filled in last, so a percent sign in one is not taken for a
    // placeholder.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte (id_cte, %1) VALUES (%2, %3)")
             .arg(c.keys().join(QStringLiteral(", ")))
             .arg(id)
             .arg(c.values().join(QStringLiteral(", "))));
}

void CteTest::makeSaveable(db::Dataset& row)
{
    // NUMERO_DOCUMENTO copies ID_CTE while this list is built, so the row needs its key before the
    // call. The date comes from the server, not from the test machine's clock.
    const QList<std::pair<const char*, QVariant>> values{
        {"EMITENTE_ID_ENTIDADE", fx::kEmitente1},
        {"EMITENTE_CEP", QStringLiteral("79002-000")},
        {"SERIE", 1},
        {"MODAL", QStringLiteral("01")},
        {"NUMERO_DOCUMENTO", row.fieldByName(QStringLiteral("ID_CTE")).value()},
        {"FORMA_PAGAMENTO", 0},
        {"TIPO_SERVICO", 0},
        {"DATA_EMISSAO", QDateTime(tests::serverToday(), QTime(0, 0))},
        {"TIPO_CTE", 0},
    };
    for (const auto& [name, v] : values) {
        db::Field& f = row.fieldByName(QLatin1String(name));
        // Null is the test, not zero or empty, so a 0 that a test has set on purpose survives.
        if (f.isNull())
            f.setValue(v);
    }
}

ui::FormPtr<cte::TF_Cte> CteTest::openRegister()
{
    ui::FormPtr<cte::TF_Cte> w(ui::createForm<cte::TF_Cte>());
    ui::testing::activate(*w);
    return w;
}

QList<qint64> CteTest::ids(const cte::TF_Cte& w)
{
    QList<qint64> out;
    // Reads the grid's rows instead of stepping through MainTable, so the current record stays
    // where it is.
    for (int r = 0; r < w.cxgCTeDBTableView1->rowCount(); ++r)
        out << w.cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE")).toLongLong();
    return out;
}

QSet<qint64> CteTest::idSet(const cte::TF_Cte& w)
{
    // Held in a local because begin and end must come from the same list; two calls of ids would
    // give iterators into different temporaries.
    const QList<qint64> l = ids(w);
    return QSet<qint64>(l.begin(), l.end());
}

void CteTest::gotoCte(cte::TF_Cte& w, qint64 id)
{
    // A failed ASSERT returns from this helper only; the calling test carries on with the list
    // wherever it was.
    ASSERT_TRUE(w.MainTable->locate(QStringLiteral("ID_CTE"), id)) << id;
}
