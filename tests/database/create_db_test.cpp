#include "tests/database/raw_connection.h"
#include "tests/support/test_database.h"
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using tests::RawConnection;

namespace {

// Runs a create-db script; its exit status, with stderr kept in a file.
int runCreateDb(const QString& script, const QString& name, const QString& option, const QString& errorFile)
{
    const QString command = QString("'%1' '%2' %3 2>'%4'").arg(script, name, option, errorFile);
    return std::system(command.toLocal8Bit().constData());
}

void dropDatabase(const QString& name)
{
    RawConnection admin("dbname=postgres");
    admin.exec("drop database if exists \"" + name + "\" with (force)");
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(CreateDb, OrafceIsOnTheSearchPath)
{
    EXPECT_EQ(tests::queryValue("select dummy from dual"), "X");
    EXPECT_EQ(tests::queryValue("select nvl(null::text, 'a')"), "a");
}

TEST(CreateDb, DemoDatabaseHoldsACompanyItsCarrierAndTodaysCteInEveryStatus)
{
    const QString name = QString("t_demo_%1").arg(getpid());
    ASSERT_TRUE(tests::makeDemoDatabase(name));
    {
        RawConnection demo("dbname=" + name);
        EXPECT_EQ(
            demo.value("select string_agg(codigo_empresa::text, ',' order by codigo_empresa) from talmo_fis.empresa"),
            "1,2,3,4,5,6,9,56"); // 3, 4 and 5: the trip-monitoring providers' demo companies; 6: the Birigui
                                 // service notes; 9: the pre-printed invoices (no NFe); 56: the same through the
                                 // document server
        EXPECT_EQ(demo.value("select count(*) from talmo.config_talmo"), "1");
        // The company's default emitter is a carrier that issues CTe.
        EXPECT_EQ(demo.value("select t.gerar_conhecimento_transporte from talmo_ven.parametros p "
                             "join talmo_ven.transportadora t on t.id_entidade = p.emitente_id_entidade "
                             "where p.codigo_empresa = 1"),
                  "1");
        EXPECT_EQ(demo.value("select count(*) from talmo_ven.entidade where tipo_pessoa = 'J' "
                             "and talmo_mat.cnpj(cpf_cnpj) = 'N'"),
                  "0");
        EXPECT_GE(demo.value("select count(*) from talmo_ven.entidade").toInt(), 5);

        EXPECT_EQ(demo.value("select string_agg(situacao || fechado || forma_emissao, ',' order by id_cte) "
                             "from talmo_fis.cte"),
                  "D01,D11,P11,A11,C11,G11,A12,A11,A11,D11,D01,D01,D01,C01,D01,D01,D01,D11,D11,D11,D11,D11,D11,D11,D11,D11,D01,"
                  "A11"); // the last: CTe 6581, company 2's copy of 1009 for the document server's letters
        // the released copies of CTe 1002 the demo sends to its stand-ins: five of company 1, three of company 2
        EXPECT_EQ(demo.value("select string_agg(numero_documento || '/' || codigo_empresa, ',' order by id_cte) "
                             "from talmo_fis.cte where id_cte between 31 and 38"),
                  "1101/1,1102/1,1103/1,1104/1,1105/1,1201/2,1202/2,1203/2");
        EXPECT_EQ(demo.value("select count(distinct chave_acesso) from talmo_fis.cte where id_cte between 31 and 38"),
                  "8");
        // the release states: a cancelled CTe still in typing, a trip's normal and substitute CTe, an imported
        // one
        EXPECT_EQ(demo.value("select string_agg(id_cte || situacao || fechado || origem || tipo_cte, ',' "
                             "order by id_cte) from talmo_fis.cte where id_cte between 21 and 30"),
                  "21C0M0,22D0V0,23D0V3,24D0I0");
        EXPECT_EQ(demo.value("select count(*) from talmo_fis.cte s join talmo_fis.cte o "
                             "on o.chave_acesso = s.chave_acesso_referenciado where s.id_cte = 23 and o.id_cte = 4"),
                  "1");
        // the authorised CTe 1004, a source to load from: a row in every list, a paper invoice with every
        // column; the typing complement 1013 refers to it in both keys
        EXPECT_EQ(demo.value("select concat_ws(',', (select count(*) from talmo_fis.cte_carga where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte_servico_componente where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte_documento where id_cte = 4 "
                             "and nfe_chave_acesso is not null), "
                             "(select count(*) from talmo_fis.cte_documento d where id_cte = 4 "
                             "and nfe_chave_acesso is null and (select count(*) from jsonb_each(to_jsonb(d)) "
                             "where value = 'null'::jsonb) = 1), "
                             "(select count(*) from talmo_fis.cte_seguro where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte_veiculo where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte_motorista where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte_vale_pedagio where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte_complemento where id_cte = 4), "
                             "(select count(*) from talmo_ven.conta_corrente_entidade where id_cte = 4), "
                             "(select count(*) from talmo_fis.cte c join talmo_fis.cte o on o.id_cte = 4 "
                             "where c.id_cte = 13 and c.situacao = 'D' and c.tipo_cte = 1 "
                             "and c.chave_acesso_referenciado = o.chave_acesso "
                             "and c.chave_acesso_complemento = o.chave_acesso))"),
                  "2,2,1,1,1,2,1,1,1,1,1");
        EXPECT_EQ(demo.value("select count(*) from talmo_fis.cte where data_emissao <> current_date "
                             "or codigo_empresa <> case when id_cte between 36 and 38 or id_cte = 6581 then 2 else 1 end "
                             "or emitente_id_entidade <> 1"),
                  "0");
        // Each has its parties, driver, vehicle and a document, an NF-e for model 55; sent ones have their
        // access key.
        EXPECT_EQ(demo.value("select count(*) from talmo_fis.cte c where remetente_id_entidade is null "
                             "or destinatario_id_entidade is null "
                             "or not exists (select 1 from talmo_fis.cte_motorista m where m.id_cte = c.id_cte) "
                             "or not exists (select 1 from talmo_fis.cte_veiculo v where v.id_cte = c.id_cte) "
                             "or not exists (select 1 from talmo_fis.cte_documento d where d.id_cte = c.id_cte "
                             "and (c.remetente_modelo_documento <> 55 or length(d.nfe_chave_acesso) = 44))"),
                  "0");
        // The documents by model: NF-e keys of model 55, the CPF sender's in the CPF series; a paper invoice
        // picked up elsewhere (1); an other document (99), picked up at the sender's address.
        EXPECT_EQ(
            demo.value("select string_agg(c.remetente_modelo_documento || ':' || coalesce(substr(d.nfe_chave_acesso, "
                       "23, 3), d.numero || '/' || d.retirada_diferente, d.numero), ',' order by c.id_cte) "
                       "from talmo_fis.cte c join talmo_fis.cte_documento d on d.id_cte = c.id_cte "
                       "where c.id_cte in (1, 5, 11, 12)"),
            "55:001,55:920,1:4521/1,99:778/0");
        EXPECT_EQ(demo.value("select count(*) from talmo_fis.cte where situacao <> 'D' and length(chave_acesso) <> 44"),
                  "0");
        // The user who made the database may see the company and has every right.
        EXPECT_EQ(demo.value("select talmo.permissao_empresa(1)"), "1");
        EXPECT_EQ(demo.value("select nvl(pkg_talmo.get_no_insert(), 0) + nvl(pkg_talmo.get_no_delete(), 0)"), "0");
        // The sequences go on after the demo rows.
        EXPECT_EQ(demo.value("select nextval('talmo_fis.sq_cte') > (select max(id_cte) from talmo_fis.cte)"), "t");
        EXPECT_EQ(
            demo.value("select nextval('talmo_fis.sq_cte_carta_frete') > 1 and nextval('talmo_fis.sq_cte_viagem') > 1"),
            "t");
        // The demo's own CTe are known by their ids.
        EXPECT_EQ(demo.value("select string_agg(id_cte::text, ',' order by id_cte) from demonstracao.cte"),
                  "1,2,3,4,5,6,7,8,9,10,11,12,13,21,22,23,24,31,32,33,34,35,36,37,38,6401,6402,6581");
        // The default emitter has its series (the inactive carrier 10, the SOAP trips' monitored carrier 4311 and
        // the SMP shipment's carrier 4602 none); the fleet's vehicles have their capacities.
        EXPECT_EQ(demo.value("select string_agg(id_entidade || ':' || coalesce(serie_transporte::text, '-'), ',' "
                             "order by id_entidade) from talmo_ven.transportadora"),
                  "1:1,10:-,11:2,4311:-,4602:-");
        EXPECT_EQ(demo.value("select string_agg(codigo_equipamento::text, ',') from talmo_fro.equipamento "
                             "where condicao_equipamento is distinct from 'T' and situacao_bloqueio is null "
                             "and (capacidade_carga <= 0 or capacidade_m3 <= 0)"),
                  "");
        // The return details' order 11601: every item priced with a unit; the items' value is the commission base of
        // its invoices and their return discounts the reversal's base.
        EXPECT_EQ(demo.value("select count(*) from talmo_ven.item_pedido where sequencial_pedido = 11601 "
                             "and (tipo_unidade_medida is null or coalesce(valor_unitario, 0) = 0)"),
                  "0");
        EXPECT_EQ(demo.value("select concat_ws('/', (select sum(case i.tipo_unidade_medida when 'U' then "
                             "i.quantidade * p.peso_bruto * i.valor_unitario else i.quantidade * i.valor_unitario end)::"
                             "numeric(15,2) from talmo_ven.item_pedido i join talmo_ven.produto p using (sequencial_produto) "
                             "where i.sequencial_pedido = 11601), (select sum(valor_base) from talmo_fin.conta_corrente_agente "
                             "where sequencial_pedido = 11601 and tipo_liberacao <> 'D'), (select sum(desconto_devolucao) "
                             "from talmo_ven.item_pedido where sequencial_pedido = 11601), (select sum(valor_base) from "
                             "talmo_fin.conta_corrente_agente where sequencial_pedido = 11601 and tipo_liberacao = 'D'))"),
                  "1580.00/1580.00/69.60/69.60");
        // A demo made 40 days ago, moved to today: the titles of CTe 1004 fall due 15 and 45 days from today.
        demo.exec("update talmo_fis.cte set data_emissao = data_emissao - interval '40 days' where id_cte = 4");
        demo.exec("update talmo_fin.titulo_receber t set data_emissao = data_emissao - interval '40 days', "
                  "data_vencimento = data_vencimento - interval '40 days', "
                  "data_vencimento_original = data_vencimento_original - interval '40 days' "
                  "from talmo_fis.cte_titulo_receber l where l.sequencial_titulo_receber = t.sequencial_titulo_receber "
                  "and l.id_cte = 4");
        demo.exec("call demonstracao.mover_para_hoje()");
        EXPECT_EQ(demo.value("select string_agg(concat_ws('/', t.data_emissao::date - current_date, "
                             "t.data_vencimento::date - current_date, t.data_vencimento_original::date - current_date), "
                             "',' order by t.numero_titulo) from talmo_fin.titulo_receber t "
                             "join talmo_fis.cte_titulo_receber l on l.sequencial_titulo_receber = "
                             "t.sequencial_titulo_receber where l.id_cte = 4"),
                  "0/15/15,0/45/45");
    }
    dropDatabase(name);
}

// A demo template made on the day before holds that day's dates: a demo database is then made of today, its
// due dates counted from today, and the stale template stays as it was (the template itself may be of the
// day before, in a run across midnight).
TEST(CreateDb, ADemoTemplateOfAnEarlierDayGivesADemoOfToday)
{
    const QByteArray template_ = qgetenv("CTE_TEST_DEMO_TEMPLATE");
    if (template_.isEmpty())
        GTEST_SKIP() << "without a demo template every demo is made now";
    const QString velho = QString("t_demo_velho_%1").arg(getpid()), name = QString("t_demo_hoje_%1").arg(getpid());
    {
        RawConnection admin("dbname=postgres");
        admin.exec("create database \"" + velho + "\" template \"" + QString::fromUtf8(template_) + "\"");
    }
    const QString diasAntes = [&] {
        RawConnection antigo("dbname=" + velho);
        const QString dias = antigo.value("select data_vencimento::date - current_date from talmo_fin.titulo_receber "
                                          "where sequencial_titulo_receber = 20001");
        antigo.exec("update demonstracao.momento set feita = feita - interval '1 day'");
        antigo.exec("update talmo_fin.titulo_receber set data_vencimento = data_vencimento - interval '1 day' "
                    "where sequencial_titulo_receber = 20001");
        return dias;
    }();
    qputenv("CTE_TEST_DEMO_TEMPLATE", velho.toUtf8());
    const bool made = tests::makeDemoDatabase(name);
    qputenv("CTE_TEST_DEMO_TEMPLATE", template_);
    ASSERT_TRUE(made);
    {
        RawConnection demo("dbname=" + name);
        EXPECT_EQ(demo.value("select feita::date = current_date from demonstracao.momento"), "t");
        EXPECT_EQ(demo.value("select data_vencimento::date - current_date from talmo_fin.titulo_receber "
                             "where sequencial_titulo_receber = 20001"),
                  "30");
    }
    {
        RawConnection antigo("dbname=" + velho);
        EXPECT_EQ(antigo.value("select data_vencimento::date - current_date from talmo_fin.titulo_receber "
                               "where sequencial_titulo_receber = 20001"),
                  QString::number(diasAntes.toInt() - 1));
    }
    dropDatabase(name);
    dropDatabase(velho);
}

// The demo files also load one after another on one connection (create-db hands them the station's name):
// no file may define what another one already did in that session.
TEST(CreateDb, DemoFilesLoadInOneSession)
{
    QTemporaryDir tmp;
    const QString name = QString("t_demo_one_%1").arg(getpid());
    ASSERT_EQ(runCreateDb(CTE_SOURCE_DIR "/database/create-db", name, "", tmp.filePath("err")), 0)
        << readAll(tmp.filePath("err")).toStdString();
    QFile script(tmp.filePath("demo.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    const QDir demoDir(CTE_SOURCE_DIR "/database/demo");
    for (const QString& f : demoDir.entryList({"*.sql"}, QDir::Files, QDir::Name))
        script.write(("\\i '" + demoDir.filePath(f) + "'\n").toUtf8());
    script.close();
    const QString command = QString("PGOPTIONS='-c demo.estacao=teste' psql -X -q -v ON_ERROR_STOP=1 -d '%1' -f '%2' >/dev/null 2>'%3'")
                                .arg(name, script.fileName(), tmp.filePath("err"));
    EXPECT_EQ(std::system(command.toLocal8Bit().constData()), 0) << readAll(tmp.filePath("err")).toStdString();
    {
        RawConnection demo("dbname=" + name);
        // the same keys as the files give one by one: the released CTe 1002 of the emitter, today
        EXPECT_EQ(demo.value("select chave_acesso = demonstracao.chave_acesso(50, current_date, emitente_cnpj, 57, 1, "
                             "1002, 1, 10000002) from talmo_fis.cte where id_cte = 2"),
                  "t");
    }
    dropDatabase(name);
}

TEST(CreateDb, AFailingStepStopsWithTheServersMessage)
{
    QTemporaryDir tmp;
    const QString copy = tmp.filePath("database");
    ASSERT_EQ(std::system(QString("cp -r '%1' '%2'").arg(CTE_SOURCE_DIR "/database", copy).toLocal8Bit().constData()),
              0);
    QFile broken(copy + "/schema/999_quebrado.sql");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("CREATE TABLE talmo.quebrada (id integer REFERENCES talmo.tabela_ausente (id));\n");
    broken.close();

    const QString name = QString("t_broken_%1").arg(getpid());
    const int status = runCreateDb(copy + "/create-db", name, "", tmp.filePath("err"));
    const QString err = readAll(tmp.filePath("err"));
    EXPECT_NE(status, 0);
    EXPECT_TRUE(err.contains("relation \"talmo.tabela_ausente\" does not exist")) << err.toStdString();
    EXPECT_TRUE(err.contains("schema/999_quebrado.sql")) << err.toStdString();
    dropDatabase(name);
}

TEST(CreateDb, EveryFileHasAThreeDigitNumberOfItsOwn)
{
    const QRegularExpression name("^([0-9]{3})_[a-z0-9_]+\\.sql$");
    for (const char* folder : {"schema", "packages", "demo"}) {
        const QDir dir(QStringLiteral(CTE_SOURCE_DIR "/database/") + folder);
        QHash<QString, QString> byNumber;
        const QStringList files = dir.entryList(QDir::Files);
        EXPECT_FALSE(files.isEmpty()) << folder;
        for (const QString& file : files) {
            const auto match = name.match(file);
            EXPECT_TRUE(match.hasMatch()) << folder << "/" << file.toStdString();
            if (!match.hasMatch())
                continue;
            const QString number = match.captured(1);
            EXPECT_FALSE(byNumber.contains(number))
                << folder << ": " << file.toStdString() << " and " << byNumber.value(number).toStdString();
            byNumber.insert(number, file);
        }
    }
}

TEST(CreateDb, WhatALaterFileMakesIsUsableByTheModulesRole)
{
    // Made by the installing role after the role's file, as a later file of any folder makes it: a new schema,
    // and a new table beside the old ones.
    RawConnection owner(tests::conninfo());
    for (const char* ddl :
         {"CREATE SCHEMA talmo_posterior", "CREATE SEQUENCE talmo_posterior.sq_item",
          "CREATE TABLE talmo_posterior.item (id integer PRIMARY KEY DEFAULT nextval('talmo_posterior.sq_item'), "
          "nome text)",
          "CREATE FUNCTION talmo_posterior.dobro(p integer) RETURNS integer LANGUAGE sql AS 'SELECT p * 2'",
          "CREATE TABLE talmo_fin.posterior (id integer)"})
        owner.exec(QString::fromLatin1(ddl));
    {
        RawConnection conn(tests::conninfo());
        conn.exec("set role talmo_user");
        EXPECT_EQ(conn.error("insert into talmo_posterior.item (nome) values ('a')"), "");
        EXPECT_EQ(conn.value("select talmo_posterior.dobro(id) from talmo_posterior.item"), "2");
        EXPECT_EQ(conn.error("update talmo_posterior.item set nome = 'b'"), "");
        EXPECT_EQ(conn.error("insert into talmo_fin.posterior values (1)"), "");
        EXPECT_EQ(conn.error("delete from talmo_fin.posterior"), "");
        // the per-connection tables stay reachable only through their views
        EXPECT_TRUE(conn.error("select * from talmo.talmo_session_conexao").contains("permission denied"));
    }
    owner.exec("DROP SCHEMA talmo_posterior CASCADE");
    owner.exec("DROP TABLE talmo_fin.posterior");
}
