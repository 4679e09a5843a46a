/*
 * Seeds the reference rows once per process, then gives each test an emptied set of titles, a
 * connection of its own and a fresh UiSession, which TearDown takes down in the order their
 * dependencies need. Rows go in as SQL text: addTitulo supplies defaults, and insereLinha lays the
 * caller's columns over them and runs the INSERT. Values are therefore SQL expressions, and text
 * has to bring its own quotes. Seeding and inserts run through tests::execSql, which does not use
 * conn, so SetUp can clear the tables before conn exists. The other helpers set a list's
 * parameters, reopen it and read the keys back from its grid.
 */
#include "tests/finance/finance_fixture.h"
#include "frame/startup/entry_points.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"

void TitulosTest::SetUpTestSuite()
{
    // GoogleTest calls this once for each suite that inherits it, but the rows belong to the whole
    // process. The flag keeps a second suite from inserting the same keys again.
    static bool ready = false;
    if (ready)
        return;
    // Set before the work, so a start-up or seed that failed halfway is not repeated by the next
    // suite on top of the rows already there.
    ready = true;
    frame::StartUp();
    // Rows that are pointed at come before the rows that point at them. The employee's username is
    // session_user, which ties the permissions to the database login in use; with
    // acesso_todas_empresas 0 and links to companies 1 and 2, company 3 is the one left out. The
    // species tell a text order from a numeric one: as text '10' sorts before '9', as a number
    // after it. The quotations are dated 400 days back, well before the dates of a default title.
    tests::execSql(QStringLiteral(R"SQL(
SET client_min_messages = warning;
INSERT INTO talmo_fin.cidade (id_cidade, codigo, descricao, uf) VALUES (1, 1, 'CAMPO GRANDE', 'MS');
INSERT INTO talmo_fin.cep (cep, codigo_cidade) VALUES ('79002-000', 1);
INSERT INTO talmo_fin.indice (codigo_indice, descricao, mascara, cifra) VALUES
  (1, 'REAL', ',0.00', 'R$'), (2, 'DOLAR', ',0.0000', 'US$'), (5, 'IGPM', ',0.0000', NULL);
INSERT INTO talmo_fin.cotacao_indice (codigo_indice, data_cotacao, valor) VALUES
  (2, current_date - 400, 5.000000), (5, current_date - 400, 2.500000);
INSERT INTO talmo.config_talmo (moeda_nacional, moeda_estrangeira1, moeda_estrangeira2, calculo_mora, calculo_multa,
                                plano_contas_unificado, utiliza_academico, calculo_faturamento)
VALUES (1, 2, NULL, 'METODO_C', 'METODO_A', 0, 0, 'METODO_A');
INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, cgc, uf, codigo_indice) VALUES
  (1, 'EMPRESA UM', '11.222.333/0001-81', 'MS', 1), (2, 'EMPRESA DOIS', NULL, 'SP', 2),
  (3, 'EMPRESA NAO PERMITIDA', NULL, 'PR', 1);
INSERT INTO talmo_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, acesso_todas_empresas,
                                  visualizar_titulo_receber)
VALUES (990101, 'Usuário dos testes de títulos', session_user, 1, 0, 1);
INSERT INTO talmo_rh.funcionario_empresa (codigo_funcionario, codigo_empresa) VALUES (990101, 1), (990101, 2);
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES
  (201, 201, 'CLIENTE ATIVO', 1), (202, 202, 'CLIENTE INATIVO', 0), (203, 203, 'EMITENTE ATIVO', 1),
  (204, 204, 'AGENTE ATIVO', 1), (205, 205, 'AGENTE INATIVO', 0);
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, cgc, cep) VALUES
  (7001, 201, 'FRIGORIFICO BOA CARNE S/A', 'BOA CARNE', '24.567.890/0001-86', '79002-000'),
  (7002, 202, 'CLIENTE INATIVO LTDA', 'INATIVO', NULL, NULL),
  (7003, 203, 'EMITENTE DE TITULOS LTDA', 'EMITENTE', NULL, NULL);
INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social) VALUES
  (8001, 204, 'AGENTE ATIVO'), (8002, 205, 'AGENTE INATIVO');
INSERT INTO talmo_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao) VALUES
  (1, '10', 'DUPLICATA DEZ'), (2, '9', 'DUPLICATA NOVE');
INSERT INTO talmo_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (1, 'COBRANCA', 'CO');
INSERT INTO talmo_ger.grupo_empenho (codigo_grupo_empenho, descricao, tipo) VALUES
  (1, 'RECEITAS', 'R'), (2, 'NAO OPERACIONAIS', 'I'), (3, 'DESPESAS', 'D');
INSERT INTO talmo_ger.empenho (codigo_empenho, descricao, codigo_grupo_empenho) VALUES
  (3101, 'RECEITA DE FRETES', 1), (3201, 'RECEITAS FINANCEIRAS', 2), (4101, 'MATERIAL DE ESCRITORIO', 3);
INSERT INTO talmo_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (1, 'FROTA', 1);
INSERT INTO talmo_fin.parametros (codigo_empresa, obrigatorio_objeto_custo, prorroga_vencimento_fim_semana) VALUES
  (1, 0, 1), (2, 1, 0);
INSERT INTO talmo_fis.cte (id_cte, codigo_empresa, numero_documento, serie, situacao, data_emissao)
VALUES (9001, 1, 555, 1, 'D', current_date), (9002, 1, 556, 1, 'D', current_date);
)SQL"));
}

void TitulosTest::SetUpTestSuite(bool& prontos, const QString& sql)
{
    // The shared rows go in first, so sql may point at them. The flag behind prontos has to
    // outlive a single test, or the suite's own rows would be written again.
    SetUpTestSuite();
    if (prontos)
        return;
    prontos = true;
    tests::execSql(sql);
}

void TitulosTest::SetUp()
{
    // Clearing at the start, not in TearDown, keeps what an aborted test left from reaching the
    // next one. The employee's flag goes back to 1 in case a test changed it; the other seeded
    // rows are not restored here, so a test that alters one must put it back.
    exec(QStringLiteral(
        "DELETE FROM talmo_fin.titulo_receber; DELETE FROM talmo_fin.adiantamento_fornecedor;"
        "DELETE FROM talmo_mat.vencimentos_nota; DELETE FROM talmo_fis.parametro_contabil;"
        "UPDATE talmo_rh.funcionario SET visualizar_titulo_receber = 1 WHERE codigo_funcionario = 990101;"));
    conn = std::make_unique<db::Connection>(tests::conninfo());
    // DBSync gets a bare pointer; the fixture keeps ownership, so the binding must be undone
    // before conn is destroyed.
    frame::DBSync(conn.get());
    session = std::make_unique<UiSession>();
}

void TitulosTest::TearDown()
{
    // The session goes first, while the database is still bound. Then the datasets close on a live
    // connection, the handle is unbound so that "Data_Base" does not keep a pointer to a destroyed
    // object, and conn is freed last.
    session.reset();
    db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
    db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
    conn.reset();
}

void TitulosTest::addTitulo(qint64 chave, const QMap<QString, QString>& columns)
{
    // Each value is spliced into the INSERT as it stands, so the server works out current_date +
    // 10 and text needs quotes: key 21 gives the number 'T-21'.
    QMap<QString, QString> c{
        {QStringLiteral("codigo_empresa"), QStringLiteral("1")},
        {QStringLiteral("codigo_empresa_local"), QStringLiteral("1")},
        {QStringLiteral("codigo_cliente"), QString::number(fin::kCliente)},
        {QStringLiteral("codigo_empenho"), QString::number(fin::kEmpenhoReceita)},
        {QStringLiteral("sequencial_especie_titulo"), QString::number(fin::kEspecie10)},
        {QStringLiteral("numero_titulo"), QStringLiteral("'T-%1'").arg(chave)},
        {QStringLiteral("valor"), QStringLiteral("100.00")},
        {QStringLiteral("valor_recebido"), QStringLiteral("0")},
        {QStringLiteral("codigo_indice"), QString::number(fin::kIndiceReal)},
        {QStringLiteral("data_emissao"), QStringLiteral("current_date")},
        {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 10")},
        {QStringLiteral("data_vencimento_original"), QStringLiteral("current_date + 10")},
        {QStringLiteral("origem"), QStringLiteral("'D'")},
        {QStringLiteral("manual"), QStringLiteral("1")},
    };
    insereLinha(QStringLiteral("talmo_fin.titulo_receber"), QStringLiteral("sequencial_titulo_receber"), chave, c,
                columns);
}

void TitulosTest::insereLinha(const QString& tabela, const QString& colunaChave, qint64 chave,
                              QMap<QString, QString> padrao, const QMap<QString, QString>& columns)
{
    // padrao is a copy, so the caller's defaults stay as they were. A name already there gets the
    // new expression and a new name adds a column. Names match by exact case: "Valor" beside
    // "valor" would list the column twice.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        padrao[it.key()] = it.value();
    // keys() and values() of a QMap both follow key order, which pairs each name with its
    // expression. The expressions are filled in last, so a "%1" inside one is left alone. At least
    // one column besides the key is needed, or the lists would end in a comma.
    exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
             .arg(tabela, colunaChave, padrao.keys().join(QStringLiteral(", ")))
             .arg(chave)
             .arg(padrao.values().join(QStringLiteral(", "))));
}

ui::FormPtr<finance::TF_Titulo_Receber_Novo> TitulosTest::novoRegistro()
{
    return ui::FormPtr<finance::TF_Titulo_Receber_Novo>(ui::createForm<finance::TF_Titulo_Receber_Novo>());
}

void TitulosTest::abre(finance::TF_Titulo_Receber_Novo& w, qint64 empresa, qint64 chave, const char* aberto,
                       const char* liquidado, const char* vencido)
{
    abreLista(*w.Q_Titulo_Receber, empresa, chave, aberto, liquidado, vencido);
}

void TitulosTest::abreLista(db::Query& q, qint64 empresa, qint64 chave, const char* aberto, const char* liquidado,
                            const char* vencido)
{
    // Closing first makes the open below run the query with the new parameters. They are set by
    // name, so this serves any list that has these five.
    q.close();
    q.paramByName(QStringLiteral("EMPRESA")).setValue(empresa);
    q.paramByName(QStringLiteral("CHAVE")).setValue(chave);
    q.paramByName(QStringLiteral("ABERTO")).setValue(QString::fromLatin1(aberto));
    q.paramByName(QStringLiteral("LIQUIDADO")).setValue(QString::fromLatin1(liquidado));
    q.paramByName(QStringLiteral("VENCIDO")).setValue(QString::fromLatin1(vencido));
    q.open();
}

QList<qint64> TitulosTest::chaves(const finance::TF_Titulo_Receber_Novo& w)
{
    return chavesGrade(*w.view_TituloReceber, QStringLiteral("CHAVE"));
}

QList<qint64> TitulosTest::chavesGrade(const ui::CustomGrid& grade, const QString& coluna)
{
    // A value that does not convert to a number comes out as 0.
    QList<qint64> out;
    for (int r = 0; r < grade.rowCount(); ++r)
        out << grade.rowValue(r, coluna).toLongLong();
    return out;
}

void TitulosTest::addQuatroSituacoes(const std::function<void(qint64, const QMap<QString, QString>&)>& addTitulo,
                                     const QString& colunaPaga)
{
    // Title 23 was settled yesterday, four days after its due date; 24 is settled today. Titles 21
    // and 24 take the due date from the callback's defaults, which must therefore lie ahead. The
    // callback does the inserting, so the same four cases serve another table with its own paid
    // column.
    const QString vencido = QStringLiteral("current_date - 5");
    addTitulo(21, {});
    addTitulo(22, {{QStringLiteral("data_vencimento"), vencido}});
    addTitulo(23, {{QStringLiteral("data_vencimento"), vencido},
                   {QStringLiteral("data_baixa"), QStringLiteral("current_date - 1")},
                   {colunaPaga, QStringLiteral("100.00")}});
    addTitulo(24, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")}, {colunaPaga, QStringLiteral("100.00")}});
}

QSet<qint64> TitulosTest::chaveSet(const finance::TF_Titulo_Receber_Novo& w)
{
    // The set drops order and repeats, so a title listed twice goes unnoticed here; compare
    // chaves() where either matters.
    const QList<qint64> l = chaves(w);
    return QSet<qint64>(l.begin(), l.end());
}

void TitulosTest::noEditor(std::function<void(finance::TF_Titulo_Receber_Novo_Detalhe&)> handler)
{
    // The handler is copied into the script, because the editor opens after this call has
    // returned. The reference cast throws if the form shown under that name is of another type.
    session->modal.once(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe"),
                        [handler](ui::Form& f) { handler(dynamic_cast<finance::TF_Titulo_Receber_Novo_Detalhe&>(f)); });
}

void TitulosTest::grava(finance::TF_Titulo_Receber_Novo_Detalhe& e)
{
    ui::Application::instance().dispatch([&e] { e.B_Grava->click(); });
}

void TitulosTest::set(db::Dataset& ds, const char* campo, const QVariant& valor)
{
    ds.fieldByName(QLatin1String(campo)).setValue(valor);
}
