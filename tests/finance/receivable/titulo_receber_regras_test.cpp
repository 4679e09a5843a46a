// The record rules of a title, through the register's new, change and delete commands and the editor's
// "&Grava": defaults, refusals, the emission window, refunds, rounding, ticks, the moved due date and the
// link to the CTe.
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"
#include "tests/finance/finance_fixture.h"
#include <algorithm>

namespace {

using finance::TF_Titulo_Receber_Novo;
using finance::TF_Titulo_Receber_Novo_Detalhe;

QDateTime diaRegra(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// Whether the editor's save closed it.
bool fechouRegra(const ui::Form& e) { return e.modalEnded() || e.modalResult() != ui::mrNone; }

// The next weekday at least a week ahead.
QDate diaUtil()
{
    QDate d = QDate::currentDate().addDays(7);
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}

class TituloRegrasTest : public TitulosTest {
protected:
    // The CTe editor's way: the register hidden, an empty list, its own after-insert hook on the list
    // that runs the register's defaults first and then fills the CTe's data.
    ui::FormPtr<TF_Titulo_Receber_Novo> registroDoCte(qint64 idCte = fin::kCte)
    {
        auto w = novoRegistro();
        w->cte = true;
        abre(*w, 1, -1, "N", "N", "N");
        TF_Titulo_Receber_Novo* r = w.get();
        w->Q_Titulo_Receber->afterInsert = [r, idCte](db::Dataset& ds) {
            r->Q_Titulo_ReceberAfterInsert(ds);
            r->cte = true;
            r->id_cte = double(idCte);
            set(ds, "CODIGO_CLIENTE", fin::kCliente);
            set(ds, "ORIGEM", QStringLiteral("D"));
            set(ds, "NUMERO_TITULO", QStringLiteral("555-1"));
        };
        return w;
    }

    // What the user types in the editor for a new title.
    static void preenche(db::Dataset& ds, const QDate& vencimento = diaUtil())
    {
        set(ds, "CODIGO_EMPENHO", fin::kEmpenhoReceita);
        set(ds, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(15025, 2)));
        set(ds, "DATA_VENCIMENTO", diaRegra(vencimento));
        set(ds, "DATA_VENCIMENTO_ORIGINAL", diaRegra(vencimento));
    }

    // A new title typed and saved through the register's "&Novo"; the editor closed, saved or not.
    void novoTitulo(TF_Titulo_Receber_Novo& w, const std::function<void(db::Dataset&)>& digita)
    {
        noEditor([this, digita](TF_Titulo_Receber_Novo_Detalhe& e) {
            preenche(*e.MainTable);
            digita(*e.MainTable);
            grava(e);
            if (!fechouRegra(e)) {
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        w.B_Novo->click();
    }

    static int titulos() { return value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber")).toInt(); }
    static QString coluna(qint64 chave, const char* coluna)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = %2")
                         .arg(QLatin1String(coluna))
                         .arg(chave));
    }
    static QString ultimaChave() { return value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_titulo_receber")); }
};

} // namespace

TEST_F(TituloRegrasTest, ANewTitleGetsItsDefaultsInOrder)
{
    auto w = novoRegistro();
    abre(*w, 0, -1, "N", "N", "N");
    for (qint64 empresa : {0, 2}) {
        w->DBLookupComboBox1->setKeyValue(empresa);
        QMap<QString, QString> visto;
        noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
            for (const char* c :
                 {"CHAVE", "CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "ORIGEM", "MANUAL", "SITUACAO_APROVACAO",
                  "DESCRICAO_SITUACAO_APROVACAO", "CODIGO_INDICE", "DATA_EMISSAO", "CODIGO_ESPECIE",
                  "DESCRICAO_ESPECIE_TITULO", "VALOR_FECHAMENTO_CAMBIO", "CIFRA_MOEDA_NACIONAL", "NUMERO_TITULO_BANCO"})
                visto[QLatin1String(c)] = e.MainTable->fieldByName(QLatin1String(c)).asString();
            EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
            EXPECT_TRUE(e.b_parcela->enabled());
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        });
        w->B_Novo->click();
        const QString empresaEsperada = empresa == 0 ? QStringLiteral("1") : QStringLiteral("2"); // 0: the user's own
        EXPECT_EQ(visto.value(QStringLiteral("CHAVE")), ultimaChave());
        EXPECT_EQ(visto.value(QStringLiteral("CODIGO_EMPRESA")), empresaEsperada);
        EXPECT_EQ(visto.value(QStringLiteral("CODIGO_EMPRESA_LOCAL")), empresaEsperada);
        EXPECT_EQ(visto.value(QStringLiteral("ORIGEM")), QStringLiteral("D"));
        EXPECT_EQ(visto.value(QStringLiteral("MANUAL")), QStringLiteral("1"));
        EXPECT_EQ(visto.value(QStringLiteral("SITUACAO_APROVACAO")), QStringLiteral("P"));
        EXPECT_EQ(visto.value(QStringLiteral("DESCRICAO_SITUACAO_APROVACAO")), QStringLiteral("Pendente"));
        EXPECT_EQ(visto.value(QStringLiteral("CODIGO_INDICE")), empresaEsperada); // the company's index
        EXPECT_EQ(visto.value(QStringLiteral("DATA_EMISSAO")),
                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(visto.value(QStringLiteral("CODIGO_ESPECIE")), QStringLiteral("9")); // "9" after "10" as text
        EXPECT_EQ(visto.value(QStringLiteral("DESCRICAO_ESPECIE_TITULO")), QStringLiteral("DUPLICATA NOVE"));
        EXPECT_EQ(visto.value(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")), QStringLiteral("0"));
        EXPECT_EQ(visto.value(QStringLiteral("CIFRA_MOEDA_NACIONAL")), QStringLiteral("R$"));
        EXPECT_EQ(visto.value(QStringLiteral("NUMERO_TITULO_BANCO")), QStringLiteral("."));
        EXPECT_EQ(titulos(), 0);
        EXPECT_FALSE(w->Q_Titulo_Receber->updatesPending());
    }
}

TEST_F(TituloRegrasTest, ANewTitleTypedWithItsDueDateOnlyTakesItAsItsFirstDueDate)
{
    auto w = novoRegistro();
    abre(*w, 1, -1, "N", "N", "N");
    const QDate vencimento = diaUtil();
    noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
        preenche(*e.MainTable, vencimento);
        set(*e.MainTable, "DATA_VENCIMENTO_ORIGINAL", QVariant());
        e.VencimentoExit(); // leaving "Vencimento" shows it at once
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDate(), vencimento);
        // typed with the field left by a click elsewhere: the save still stores it
        set(*e.MainTable, "DATA_VENCIMENTO_ORIGINAL", QVariant());
        set(*e.MainTable, "NUMERO_TITULO", QStringLiteral("ORIG-1"));
        grava(e);
        if (!fechouRegra(e)) {
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        }
    });
    w->B_Novo->click();
    EXPECT_EQ(value(QStringLiteral("SELECT to_char(data_vencimento_original, 'YYYY-MM-DD') || ' '"
                                   " || to_char(data_vencimento, 'YYYY-MM-DD') FROM talmo_fin.titulo_receber")),
              vencimento.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + vencimento.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(TituloRegrasTest, TheCteSavesItsTitleOnceLinkedAndChangesItWithoutASecondLink)
{
    auto w = registroDoCte();
    novoTitulo(*w, [](db::Dataset&) {});
    ASSERT_EQ(titulos(), 1);
    const qint64 chave =
        value(QStringLiteral("SELECT sequencial_titulo_receber FROM talmo_fin.titulo_receber")).toLongLong();
    EXPECT_EQ(QString::number(chave), ultimaChave());
    EXPECT_EQ(coluna(chave, "numero_titulo"), QStringLiteral("555-1"));
    EXPECT_EQ(coluna(chave, "codigo_cliente"), QString::number(fin::kCliente));
    EXPECT_EQ(coluna(chave, "valor"), QStringLiteral("150.25"));
    EXPECT_EQ(coluna(chave, "manual"), QStringLiteral("1"));
    EXPECT_EQ(coluna(chave, "situacao_aprovacao"), QStringLiteral("P"));
    EXPECT_EQ(coluna(chave, "usuario_criacao = session_user"), QStringLiteral("t"));
    EXPECT_EQ(coluna(chave, "sequencial_especie_titulo"), QString::number(fin::kEspecie9));
    EXPECT_EQ(coluna(chave, "data_vencimento"), diaUtil().toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) || '/' || min(id_cte) FROM talmo_fis.cte_titulo_receber "
                                   "WHERE sequencial_titulo_receber = %1")
                        .arg(chave)),
              QStringLiteral("1/9001"));
    w.reset();

    // Changing it: the CTe editor's way again, the title's key and every status.
    auto outro = novoRegistro();
    outro->avulsa = true;
    abre(*outro, 1, chave, "S", "S", "S");
    ASSERT_EQ(chaves(*outro), QList<qint64>{chave});
    TF_Titulo_Receber_Novo* r = outro.get();
    outro->Q_Titulo_Receber->afterInsert = [r](db::Dataset& ds) { r->Q_Titulo_ReceberAfterInsert(ds); };
    outro->cte = true;
    outro->id_cte = fin::kCte;
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET abatimento = 7.00 WHERE sequencial_titulo_receber = %1")
             .arg(chave));
    noEditor([this](TF_Titulo_Receber_Novo_Detalhe& e) {
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        EXPECT_FALSE(e.b_parcela->enabled());
        set(*e.MainTable, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(20000, 2)));
        set(*e.MainTable, "ABATIMENTO", QVariant::fromValue(db::Decimal::fromUnits(99, 0))); // never written
        grava(e);
        EXPECT_TRUE(fechouRegra(e));
    });
    outro->B_Altera->click();
    EXPECT_EQ(titulos(), 1);
    EXPECT_EQ(coluna(chave, "valor"), QStringLiteral("200.00"));
    EXPECT_EQ(coluna(chave, "abatimento"), QStringLiteral("7.00"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_titulo_receber")), QStringLiteral("1"));
    // A second CTe gets a link of its own.
    outro->id_cte = 9002;
    noEditor([](TF_Titulo_Receber_Novo_Detalhe& e) { grava(e); });
    outro->B_Altera->click();
    EXPECT_EQ(
        value(QStringLiteral("SELECT string_agg(id_cte::text, ',' ORDER BY id_cte) FROM talmo_fis.cte_titulo_receber")),
        QStringLiteral("9001,9002"));
}

TEST_F(TituloRegrasTest, ASaturdayDueDateIsSavedAsMondayInOneRow)
{
    QDate sabado = QDate::currentDate().addDays(7);
    while (sabado.dayOfWeek() != 6)
        sabado = sabado.addDays(1);
    auto w = registroDoCte();
    QDateTime mostrado;
    noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
        preenche(*e.MainTable, sabado);
        grava(e);
        mostrado = e.MainTable->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime();
        EXPECT_TRUE(fechouRegra(e));
    });
    w->B_Novo->click();
    ASSERT_EQ(titulos(), 1);
    EXPECT_EQ(mostrado, diaRegra(sabado.addDays(2)));
    EXPECT_EQ(value(QStringLiteral("SELECT data_vencimento::date FROM talmo_fin.titulo_receber")),
              sabado.addDays(2).toString(Qt::ISODate));
    EXPECT_EQ(value(QStringLiteral("SELECT data_vencimento_original::date FROM talmo_fin.titulo_receber")),
              sabado.toString(Qt::ISODate));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_titulo_receber")), QStringLiteral("1"));
    EXPECT_FALSE(w->vSelecao);
}

TEST_F(TituloRegrasTest, AFailingLinkLeavesNoTitleAndTheEditorOnTheTypedRow)
{
    auto w = registroDoCte(424242); // no such CTe
    session->errorsExpected = true;
    QVariant valor;
    noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
        preenche(*e.MainTable);
        grava(e);
        EXPECT_FALSE(fechouRegra(e));
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        valor = e.MainTable->fieldByName(QStringLiteral("VALOR")).value();
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        e.close();
    });
    w->B_Novo->click();
    EXPECT_EQ(session->errors.size(), 1);
    EXPECT_EQ(valor.value<db::Decimal>(), db::Decimal::fromUnits(15025, 2));
    EXPECT_EQ(titulos(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_titulo_receber")), QStringLiteral("0"));
    EXPECT_FALSE(w->Q_Titulo_Receber->updatesPending());
}

TEST_F(TituloRegrasTest, DeletingAsksAndOnYesRemovesTheTitleWithItsLinks)
{
    addTitulo(61);
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.cte_titulo_receber (id_cte_titulo_receber, id_cte, sequencial_titulo_receber) "
        "VALUES (1, 9001, 61)"));
    auto w = novoRegistro();
    abre(*w, 1, 61, "S", "S", "S");
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir registro?"));
    w->B_Exclui->click();
    EXPECT_EQ(titulos(), 1);
    EXPECT_EQ(chaves(*w), QList<qint64>{61});
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    w->B_Exclui->click();
    EXPECT_EQ(titulos(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_titulo_receber")), QStringLiteral("0"));
    EXPECT_TRUE(chaves(*w).isEmpty());
}

TEST_F(TituloRegrasTest, RefusalsShowTheirMessageAndWriteNothing)
{
    const struct {
        const char* caso;
        std::function<void(db::Dataset&)> digita;
        const char* mensagem;
        std::function<void()> prepara;
    } casos[] = {
        {"invoicing origin",
         [](db::Dataset& ds) { set(ds, "ORIGEM", QStringLiteral("F")); },
         "Não é possível incluir títulos com a Origem Faturamento!",
         {}},
        {"expense commitment",
         [](db::Dataset& ds) { set(ds, "CODIGO_EMPENHO", fin::kEmpenhoDespesa); },
         "O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !",
         {}},
        {"expense account", [](db::Dataset& ds) { set(ds, "CODIGO_EMPENHO", fin::kEmpenhoDespesa); },
         "A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !",
         [] { exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 2")); }},
        {"inactive client",
         [](db::Dataset& ds) {
             set(ds, "CODIGO_CLIENTE", fin::kClienteInativo);
             set(ds, "RAZAO_SOCIAL_CLIENTE", QStringLiteral("CLIENTE INATIVO LTDA"));
         },
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         {}},
        {"inactive issuer",
         [](db::Dataset& ds) {
             set(ds, "CODIGO_CLIENTE_EMITENTE", fin::kClienteInativo);
             set(ds, "EMITENTE", QStringLiteral("CLIENTE INATIVO LTDA"));
         },
         "Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         {}},
        {"inactive agent",
         [](db::Dataset& ds) {
             set(ds, "CODIGO_REPRESENTANTE", fin::kAgenteInativo);
             set(ds, "RAZAO_SOCIAL_REPRESENTANTE", QStringLiteral("AGENTE INATIVO"));
         },
         "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
         {}},
        {"cost object",
         [](db::Dataset& ds) {
             set(ds, "CODIGO_EMPRESA", 2);
             set(ds, "CODIGO_EMPRESA_LOCAL", 2);
         },
         "Objeto de Custo Obrigatório",
         {}},
    };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 0"));
        if (c.prepara)
            c.prepara();
        auto w = registroDoCte();
        session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
        novoTitulo(*w, c.digita);
        EXPECT_EQ(session->dialogs.pending(), 0) << c.caso;
        EXPECT_EQ(titulos(), 0) << c.caso;
        EXPECT_TRUE(session->errors.isEmpty()) << c.caso;
    }
    exec(QStringLiteral("UPDATE talmo.config_talmo SET plano_contas_unificado = 0"));
    // The same parties active pass; an existing invoicing title can still be saved.
    auto w = registroDoCte();
    novoTitulo(*w, [](db::Dataset& ds) {
        set(ds, "CODIGO_EMPENHO", fin::kEmpenhoNaoOperacional);
        set(ds, "CODIGO_CLIENTE_EMITENTE", fin::kEmitente);
        set(ds, "EMITENTE", QStringLiteral("EMITENTE DE TITULOS LTDA"));
        set(ds, "CODIGO_REPRESENTANTE", fin::kAgente);
        set(ds, "RAZAO_SOCIAL_REPRESENTANTE", QStringLiteral("AGENTE ATIVO"));
    });
    EXPECT_EQ(titulos(), 1);
    addTitulo(62, {{QStringLiteral("origem"), QStringLiteral("'F'")}, {QStringLiteral("manual"), QStringLiteral("0")}});
    auto f = novoRegistro();
    abre(*f, 1, 62, "S", "S", "S");
    noEditor([](TF_Titulo_Receber_Novo_Detalhe& e) {
        set(*e.MainTable, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(12345, 2)));
        grava(e);
        EXPECT_TRUE(fechouRegra(e));
    });
    f->B_Altera->click();
    EXPECT_EQ(coluna(62, "valor || '/' || origem || '/' || manual"), QStringLiteral("123.45/F/0"));
}

TEST_F(TituloRegrasTest, TheDescriptionIsTheClientsNameOrWithoutClientTheCommitments)
{
    auto w = registroDoCte();
    QStringList descricoes;
    for (const QVariant& cliente : {QVariant(qint64(fin::kEmitente)), QVariant()}) {
        noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
            preenche(*e.MainTable);
            set(*e.MainTable, "CODIGO_CLIENTE", cliente);
            grava(e);
            descricoes << e.MainTable->fieldByName(QStringLiteral("DESCRICAO_TITULO")).asString();
        });
        w->B_Novo->click();
    }
    EXPECT_EQ(descricoes,
              (QStringList{QStringLiteral("EMITENTE DE TITULOS LTDA"), QStringLiteral("RECEITA DE FRETES")}));
    EXPECT_EQ(titulos(), 2);
}

TEST_F(TituloRegrasTest, AManualEmissionDateMustLieWithinTheDaysOfTheParameter)
{
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.parametro_contabil (nome, valor_n) VALUES ('p$dias_emissao_titulo_avulso', 5)"));
    const QDate hoje = QDate::currentDate();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QString recusa = QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ")
                           + hoje.addDays(-5).toString(formato) + QStringLiteral(" e ") + hoje.toString(formato);
    auto w = registroDoCte();
    for (int dias : {-6, 1}) {
        session->dialogs.answer(ui::mrOk, recusa);
        novoTitulo(*w, [&](db::Dataset& ds) { set(ds, "DATA_EMISSAO", diaRegra(hoje.addDays(dias))); });
        EXPECT_EQ(session->dialogs.pending(), 0) << dias;
        const auto& shown = session->dialogs.shown();
        const auto aviso = std::find_if(shown.begin(), shown.end(), [&](const auto& d) { return d.text == recusa; });
        ASSERT_NE(aviso, shown.end()) << dias;
        EXPECT_EQ(aviso->caption, QStringLiteral("Atenção"));
        EXPECT_EQ(aviso->kind, ui::mtWarning);
        session->dialogs.clear();
    }
    EXPECT_EQ(titulos(), 0);
    for (int dias : {-5, 0})
        novoTitulo(*w, [&](db::Dataset& ds) { set(ds, "DATA_EMISSAO", diaRegra(hoje.addDays(dias))); });
    EXPECT_EQ(titulos(), 2);
    // the days before the program's today, which the window's range is counted from
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg((date '%1' - data_emissao::date)::text, ',' "
                                   "ORDER BY data_emissao) FROM talmo_fin.titulo_receber")
                        .arg(hoje.toString(Qt::ISODate))),
              QStringLiteral("5,0"));
    // The window applies to new manual titles only.
    db::Query& q = *w->Q_Titulo_Receber;
    q.append();
    EXPECT_TRUE(w->habilitarDataEmissao(q));
    set(q, "ORIGEM", QStringLiteral("P"));
    EXPECT_FALSE(w->habilitarDataEmissao(q));
    q.cancel();
    exec(QStringLiteral("UPDATE talmo_fis.parametro_contabil SET valor_n = 0"));
    EXPECT_EQ(TF_Titulo_Receber_Novo::DiasEmissaoTituloAvulso(), 0);
}

TEST_F(TituloRegrasTest, ARefundMayBringTheRefundsToTheAdvanceButNotOneCentMore)
{
    addTitulo(71, {{QStringLiteral("valor"), QStringLiteral("500.00")}});
    addTitulo(72, {{QStringLiteral("valor"), QStringLiteral("200.00")}});
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.adiantamento_fornecedor (id_adiantamento_fornecedor, sequencial_titulo_pagar, "
        "valor_adiantamento, data_criacao) VALUES (1, 501, 1000.00, TIMESTAMP '2024-03-05 00:00:00');"
        "INSERT INTO talmo_fin.adiantamento_resarcimento (id_adiantamento_resarcimento, id_adiantamento_fornecedor, "
        "sequencial_titulo_receber) VALUES (1, 1, 71), (2, 1, 72);"
        "INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar, valor_pago) VALUES "
        "(1, 501, 180.00), (2, 501, 120.00)"));
    const QString longa = QStringLiteral(
        "Este título pertence a um Adiantamento de Fornecedores do dia 05/03/2024.A somatória dos ressarcimentos: "
        "700,01 com valor compensado :300,00, ultrapassa o valor do adiantamento:1000,00. Por Favor, verifique!");
    const QString curta = longa.mid(longa.indexOf(QStringLiteral("A somatória")));
    auto w = novoRegistro();
    abre(*w, 1, 71, "S", "S", "S");
    const auto altera = [&](qint64 centavos, double tela, const QString& mensagem) {
        w->telaAdiantamentoFornecedor = tela;
        if (!mensagem.isEmpty())
            session->dialogs.answer(ui::mrOk, mensagem);
        noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
            set(*e.MainTable, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(centavos, 2)));
            grava(e);
            EXPECT_EQ(fechouRegra(e), mensagem.isEmpty()) << centavos;
            if (!fechouRegra(e)) {
                EXPECT_EQ(w->id_adiantamento_fornecedor, 1);
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        w->B_Altera->click();
        EXPECT_EQ(session->dialogs.pending(), 0) << centavos;
    };
    altera(50001, 0, longa);
    altera(50001, 1, curta);
    EXPECT_EQ(coluna(71, "valor"), QStringLiteral("500.00"));
    altera(49999, 0, QString());
    EXPECT_EQ(coluna(71, "valor"), QStringLiteral("499.99"));
    altera(50000, 0, QString());
    EXPECT_EQ(coluna(71, "valor"), QStringLiteral("500.00"));
    EXPECT_EQ(w->id_adiantamento_fornecedor, 0);
}

TEST(ArredondaValor, RoundsHalvesToEven)
{
    const struct {
        int casas;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {2, "2.665", "2.66"},     {2, "2.675", "2.68"},     {2, "2.685", "2.68"},        {2, "-2.665", "-2.66"},
        {2, "0.125", "0.12"},     {2, "0.135", "0.14"},     {2, "1000.0050", "1000.00"}, {2, "1000.0051", "1000.01"},
        {4, "1.00005", "1.0000"}, {4, "1.00015", "1.0002"}, {2, "700.01", "700.01"},
    };
    for (const auto& c : casos) {
        db::Decimal v;
        ASSERT_TRUE(db::Decimal::parse(QString::fromLatin1(c.valor), v)) << c.valor;
        const db::Decimal r = TF_Titulo_Receber_Novo::ArredondaValor(c.casas, v);
        EXPECT_EQ(r.toString(), QLatin1String(c.esperado)) << c.valor;
    }
}

TEST_F(TituloRegrasTest, ATickRunsNoRuleTheNextPostDoes)
{
    // The commitment of an expense group refuses every save of this title.
    addTitulo(81, {{QStringLiteral("codigo_empenho"), QString::number(fin::kEmpenhoDespesa)}});
    addTitulo(82);
    auto w = novoRegistro();
    abre(*w, 1, 0, "S", "S", "S");
    db::Query& q = *w->Q_Titulo_Receber;
    ASSERT_TRUE(q.locate(QStringLiteral("CHAVE"), 81));
    w->view_TituloReceber->toggleCheck(w->view_TituloReceber->focusedRow(), w->view_TituloReceberCheck);
    w->MarcaTodosTitulos(1);
    w->InverteSelecaoTitulos();
    EXPECT_TRUE(session->dialogs.shown().empty());
    EXPECT_FALSE(w->vSelecao);
    ASSERT_TRUE(q.locate(QStringLiteral("CHAVE"), 81));
    // A post while the tick is being posted runs no rule either, and ends the tick's post.
    w->vSelecao = true;
    q.edit();
    set(q, "OBSERVACAO", QStringLiteral("marcado"));
    q.post();
    EXPECT_FALSE(w->vSelecao);
    EXPECT_TRUE(session->dialogs.shown().empty());
    q.cancelUpdates();
    // An ordinary post runs them.
    session->dialogs.answer(ui::mrOk, QStringLiteral("O empenho deve pertencer"));
    q.edit();
    set(q, "OBSERVACAO", QStringLiteral("alterado"));
    EXPECT_THROW(q.post(), ui::Abort);
    EXPECT_EQ(q.state(), db::DatasetState::Edit);
    EXPECT_EQ(session->dialogs.pending(), 0);
    q.cancel();
}

TEST_F(TituloRegrasTest, GoingIntoEditLocksTheOriginChoices)
{
    addTitulo(91, {{QStringLiteral("origem"), QStringLiteral("'F'")}});
    auto w = novoRegistro();
    abre(*w, 1, 91, "S", "S", "S");
    QList<bool> fechado, aberto;
    noEditor([&](TF_Titulo_Receber_Novo_Detalhe& e) {
        for (int i = 0; i < e.rgOrigem->items().size(); ++i)
            fechado << e.rgOrigem->itemEnabled(i);
        // In edit with the editor on screen an invoicing title also loses "Diversos" and "Previsões".
        for (int i = 0; i < e.rgOrigem->items().size(); ++i)
            e.rgOrigem->setItemEnabled(i, true);
        e.MainTable->cancel();
        e.MainTable->edit();
        for (int i = 0; i < e.rgOrigem->items().size(); ++i)
            aberto << e.rgOrigem->itemEnabled(i);
        e.close();
    });
    w->B_Altera->click();
    EXPECT_EQ(w->F_Detalhe->rgOrigem->items(),
              (QStringList{"Diversos", "Previsões", "Faturamento", "Contrato", "Adiantamento", "Conversão"}));
    // A change offers no origin at all once shown.
    EXPECT_EQ(fechado, (QList<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(aberto, (QList<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(w->F_Detalhe->rgOrigem->itemIndex(), 2);
}

TEST_F(TituloRegrasTest, TheTitlesOfList33AreRelatedToTheExitNoteWhenTheRegisterGoes)
{
    addTitulo(101);
    addTitulo(102);
    exec(QStringLiteral(
        "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (77, 1234) "
        "ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, "
        "sequencial_titulo_receber, sequencial_pedido, sequencial_nota_saida) VALUES (900, 101, 5, 77)"));
    auto w = novoRegistro();
    for (const QVariant& chave : {QVariant(qint64(101)), QVariant(qint64(102)), QVariant(qint64(999))})
        frame::InsereClausulaIn(33, chave);
    // Without an exit note nothing happens.
    w->AtualizaRelacionamentoTitulos(0, 8, 33);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.relacionamento_titulo_receber")),
              QStringLiteral("1"));
    w->vSeqNotaSaida = 77;
    w->vSeqPedido = 0;
    w.reset();
    EXPECT_EQ(
        value(QStringLiteral("SELECT string_agg(sequencial_titulo_receber || ':' || coalesce(sequencial_pedido::text, "
                             "'-') || ':' || sequencial_nota_saida, ',' ORDER BY sequencial_titulo_receber) "
                             "FROM talmo_fin.relacionamento_titulo_receber")),
        QStringLiteral("101:-:77,102:-:77"));
}
