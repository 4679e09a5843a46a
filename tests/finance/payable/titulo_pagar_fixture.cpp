/*
 * Puts the payable-title tests on a known database state and drives the register and its editor
 * for them. Reference rows go in once per process, while titles, payments, species and rights are
 * rebuilt for each test. A test adds its titles, opens the register, then reads, posts or edits
 * through the helpers. The editor comes from a creation hook installed beforehand, and its modal
 * show is met by a handler queued before the click. The last two functions play a second station
 * on its own connection.
 */
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "frame/bases/editor_saving.h"
#include "finance/receivable/tf_recebimento_titulo_dialogos.h"
#include "frame/routines/control_routines.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "tests/support/test_database.h"
#include <chrono>
#include <libpq-fe.h>

// Runs once for each test class built on this fixture, so the static flag keeps the plain INSERTs
// below from adding the same codes a second time in one process.
void TitulosPagarTest::SetUpTestSuite()
{
    TitulosTest::SetUpTestSuite();
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    // The rows come in contrasting pairs: supplier 5002 fails by its own situation and 5003 by its
    // entity, contract 73 has no supplier and 74 is of another type, and course 2 belongs to
    // company 2 while course 1 belongs to company 1.
    tests::execSql(QStringLiteral(R"SQL(
SET client_min_messages = warning;
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (104, 'CAIXA'), (341, 'ITAU');
INSERT INTO talmo_mat.fornecedor (codigo_fornecedor, razao_social, nome_fantasia, cgc, tipo_pessoa, situacao,
                                  id_entidade, codigo_banco, codigo_agencia, digito_agencia, conta_corrente, digito_conta)
VALUES (5001, 'TRANSPORTES ALFA LTDA', 'ALFA', '11.111.111/0001-91', 'J', 'A', 201, 104, '1234', '5', '99887', '1'),
       (5002, 'FORNECEDOR SITUACAO INATIVA', 'INATIVO', NULL, 'J', 'I', NULL, NULL, NULL, NULL, NULL, NULL),
       (5003, 'FORNECEDOR ENTIDADE INATIVA', 'ENTIDADE', NULL, 'J', 'A', 202, NULL, NULL, NULL, NULL, NULL),
       (5004, 'POSTO BETA S/A', 'BETA', '22.222.222/0001-00', 'J', 'A', 203, 341, '4321', '0', '55443', '2');
INSERT INTO talmo_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, id_entidade_favorecido,
                                               codigo_banco, codigo_agencia, digito_agencia, conta_corrente, digito_conta)
VALUES (61, 201, 203, 341, '4321', NULL, '55443', '2');
INSERT INTO talmo_fin.tipo_contrato (id_tipo_contrato, tipo, descricao) VALUES (1, 'FO', 'FORNECIMENTO'), (2, 'XX', 'OUTRO');
INSERT INTO talmo_fin.contrato (id_contrato, id_tipo_contrato, codigo_fornecedor) VALUES
  (71, 1, 5001), (72, 1, 5004), (73, 1, NULL), (74, 2, 5001);
INSERT INTO talmo_acad.curso (id_curso, codigo_empresa) VALUES (1, 1), (2, 2);
INSERT INTO talmo_acad.serie (id_serie, id_curso) VALUES (1, 1), (2, 2);
INSERT INTO talmo_acad.matricula (id_matricula, id_serie, id_pessoa_contratante) VALUES (801, 1, 201), (802, 2, 201);
INSERT INTO talmo_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, tipo_complemento, campo_modificacao,
                                        tipo_modificacao, atualiza_titulo)
VALUES (1, 'ABATIMENTO', 'N', 'A', 'A', 1), (2, 'OBSERVACAO', 'C', 'G', NULL, 0);
)SQL"));
}

void TitulosPagarTest::SetUp()
{
    // The payable species live only during a payable test: the receivable defaults take the greatest code.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao, necessita_aprovacao)"
        " VALUES (11, 'DUP', 'DUPLICATA', 1), (12, 'TIT', 'TITULO', 0), (13, 'NF', 'NOTA FISCAL', 0), (14, 'X', 'OUTRA', 0)"
        " ON CONFLICT DO NOTHING"));
    // Approvals, electronic items and payments go before the titles they point at. The parameter,
    // configuration and employee updates undo whatever an earlier test switched on, so a test
    // states just the settings it needs.
    exec(QStringLiteral(
        "DELETE FROM talmo_fin.titulo_pagar_aprovacao; DELETE FROM talmo_fin.item_pagamento_eletronico;"
        "DELETE FROM talmo_fin.pagamento_titulo; DELETE FROM talmo_fin.pagamento_fatura;"
        "DELETE FROM talmo_fin.titulo_pagar; DELETE FROM talmo_fin.historico_ocorrencia;"
        "DELETE FROM talmo_fin.especie_titulo_usuario; DELETE FROM talmo.log_talmo;"
        "DELETE FROM talmo_fis.parametro_contabil;"
        "UPDATE talmo_fin.parametros SET codigo_empresa_local_tit_pagar = NULL, dias_vencimento_futuro_pagar = NULL,"
        "  altera_titulo_pagar = 0;"
        "UPDATE talmo.config_talmo SET aprovacao_pagamento = 0, ativa_log_auditoria = NULL, recibo_titulo_pagar = 0;"
        "UPDATE talmo_rh.funcionario SET visualizar_titulo_pagar = 1, no_insert = 0, no_update = 0, no_delete = 0"
        " WHERE codigo_funcionario = 990101;"));
    // The rights were emptied just above, and the species must already exist here because the
    // grant looks them up by code.
    permiteEspecies({QStringLiteral("DUP"), QStringLiteral("TIT"), QStringLiteral("NF"), QStringLiteral("X")});
    TitulosTest::SetUp();
}

void TitulosPagarTest::TearDown()
{
    finance::editorTituloPagarCreation().install({});
    // what installWindows put in place for the editor's tests is not left to the receivable tests
    finance::conversaoCreation().install({});
    TitulosTest::TearDown();
    // Titles are deleted before species 11 to 14, which they refer to. The range leaves the
    // receivable tests' own species in the table.
    exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_aprovacao; DELETE FROM talmo_fin.item_pagamento_eletronico;"
                        "DELETE FROM talmo_fin.pagamento_titulo; DELETE FROM talmo_fin.pagamento_fatura;"
                        "DELETE FROM talmo_fin.titulo_pagar; DELETE FROM talmo_fin.especie_titulo_usuario;"
                        "DELETE FROM talmo_fin.especie_titulo WHERE sequencial_especie_titulo BETWEEN 11 AND 14"));
}

// Values are pasted as SQL, so a text needs its own quotes: key 901 gets the number 'P-901',
// quotes included, while current_date + 10 is worked out by the server.
void TitulosPagarTest::addTitulo(qint64 chave, const QMap<QString, QString>& columns)
{
    QMap<QString, QString> c{
        {QStringLiteral("codigo_empresa"), QStringLiteral("1")},
        {QStringLiteral("codigo_empresa_local"), QStringLiteral("1")},
        {QStringLiteral("codigo_fornecedor"), QString::number(pag::kFornecedor)},
        {QStringLiteral("sequencial_especie_titulo"), QString::number(pag::kEspecieDup)},
        {QStringLiteral("numero_titulo"), QStringLiteral("'P-%1'").arg(chave)},
        {QStringLiteral("valor"), QStringLiteral("100.00")},
        {QStringLiteral("codigo_indice"), QString::number(fin::kIndiceReal)},
        {QStringLiteral("data_emissao"), QStringLiteral("current_date")},
        {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 10")},
        {QStringLiteral("data_vencimento_original"), QStringLiteral("current_date + 10")},
        {QStringLiteral("origem"), QStringLiteral("'D'")},
        {QStringLiteral("usuario_criacao"), QStringLiteral("session_user")},
    };
    insereLinha(QStringLiteral("talmo_fin.titulo_pagar"), QStringLiteral("sequencial_titulo_pagar"), chave, c, columns);
}

// Replaces the whole set of rights rather than adding to it. The user is stored in upper case, and
// a code without a species row inserts nothing, since the INSERT takes its rows from a SELECT.
void TitulosPagarTest::permiteEspecies(const QStringList& codigos)
{
    exec(QStringLiteral("DELETE FROM talmo_fin.especie_titulo_usuario"));
    for (const QString& c : codigos)
        exec(QStringLiteral("INSERT INTO talmo_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
                            " SELECT sequencial_especie_titulo, upper(session_user) FROM talmo_fin.especie_titulo"
                            " WHERE codigo_especie = '%1'")
                 .arg(c));
}

ui::FormPtr<finance::TF_Titulo_Pagar> TitulosPagarTest::registro(EditorDeTeste* editor)
{
    if (editor)
        finance::editorTituloPagarCreation().install(
            [editor](finance::TF_Titulo_Pagar* w) -> finance::EditorTituloPagar* {
                editor->tabela = w->Q_TituloPagar;
                return editor;
            });
    else
        finance::editorTituloPagarCreation().install({});
    return ui::FormPtr<finance::TF_Titulo_Pagar>(ui::createForm<finance::TF_Titulo_Pagar>());
}

void TitulosPagarTest::abre(finance::TF_Titulo_Pagar& w, qint64 empresa, qint64 chave, const char* aberto,
                            const char* liquidado, const char* vencido, int retornoPagFor)
{
    // This parameter is not among those abreLista takes, so it has to be set before that call
    // opens the list.
    w.Q_TituloPagar->paramByName(QStringLiteral("RETORNO_PAGFOR")).setValue(qint64(retornoPagFor));
    abreLista(*w.Q_TituloPagar, empresa, chave, aberto, liquidado, vencido);
}

QList<qint64> TitulosPagarTest::chaves(const finance::TF_Titulo_Pagar& w)
{
    return chavesGrade(*w.DBGrid1, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
}

// For checks where the order of the grid does not matter; chaves keeps that order.
QSet<qint64> TitulosPagarTest::chaveSet(const finance::TF_Titulo_Pagar& w)
{
    const QList<qint64> l = chaves(w);
    return QSet<qint64>(l.begin(), l.end());
}

// Leaves the row in insert state, unposted, so a test can spoil one field before calling posta or
// grava. The value is 25050 units with two decimals, 250.50.
void TitulosPagarTest::novo(finance::TF_Titulo_Pagar& w)
{
    db::Query& q = *w.Q_TituloPagar;
    q.insert();
    set(q, "CODIGO_FORNECEDOR", pag::kFornecedor);
    set(q, "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("TRANSPORTES ALFA LTDA"));
    set(q, "NUMERO_TITULO", QStringLiteral("NF-1001"));
    set(q, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(25050, 2)));
    // Both due dates get the same midnight value, twenty days ahead, so the new title starts with
    // an unchanged due date.
    const QDateTime vencimento(QDate::currentDate().addDays(20), QTime(0, 0));
    set(q, "DATA_VENCIMENTO", vencimento);
    set(q, "DATA_VENCIMENTO_ORIGINAL", vencimento);
}

bool TitulosPagarTest::posta(finance::TF_Titulo_Pagar& w)
{
    // Only the silent abort becomes false. A database error or other exception passes through and
    // fails the test instead of looking like a refusal.
    try {
        w.Q_TituloPagar->post();
        return true;
    } catch (const ui::Abort&) {
        return false;
    }
}

void TitulosPagarTest::grava(finance::TF_Titulo_Pagar& w) { frame::saveRow(*w.Q_TituloPagar, {}); }

QString TitulosPagarTest::coluna(qint64 chave, const char* coluna)
{
    return value(QStringLiteral("SELECT %1 FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = %2")
                     .arg(QLatin1String(coluna))
                     .arg(chave));
}

int TitulosPagarTest::titulos() { return value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_pagar")).toInt(); }

// Installs no editor itself: the caller must have put the real one in place, as
// finance::installWindows does.
ui::FormPtr<finance::TF_Titulo_Pagar> TitulosPagarTest::registroAberto()
{
    auto w = ui::FormPtr<finance::TF_Titulo_Pagar>(ui::createForm<finance::TF_Titulo_Pagar>());
    ui::testing::activate(*w);
    abre(*w, 0, 0, "S", "S", "S");
    return w;
}

// The title must already be in the open list; one added later needs the list opened again first. A
// failed locate ends just this helper, not the calling test.
void TitulosPagarTest::noTitulo(finance::TF_Titulo_Pagar& w, qint64 chave,
                                const std::function<void(finance::TF_Titulo_Pagar_Detalhe&)>& olha)
{
    ASSERT_TRUE(w.Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave));
    bool aberto = false;
    // Queued before the click, because B_AlteraClick does not return until the modal editor is
    // closed.
    session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](ui::Form& f) {
        auto& e = dynamic_cast<finance::TF_Titulo_Pagar_Detalhe&>(f);
        aberto = true;
        olha(e);
        // Skipped when the handler closed the editor itself, so it is not closed twice.
        if (!e.modalEnded() && e.modalResult() == ui::mrNone) {
            // The answer is queued only when the row has changes, since an unchanged one brings no
            // question to use it up.
            if (e.MainTable->updatesPending() || frame::RegistroAlterado(e.MainTable))
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        }
    });
    w.B_AlteraClick();
    // Without this check a click that opened no editor would pass, with none of the handler's
    // expectations run.
    EXPECT_TRUE(aberto) << chave;
}

// The lists are copied into the thread but `pronto` is held by reference, so it must outlive the
// thread, and the caller has to join the thread returned. A BEGIN among `antes` keeps its locks
// through the pause, until a commit in `depois`.
std::thread outraEstacaoPagar(std::atomic<bool>& pronto, const QStringList& antes, const QStringList& depois,
                              int pausaMs)
{
    return std::thread([&pronto, antes, depois, pausaMs] {
        PGconn* c = PQconnectdb(tests::conninfo().toUtf8().constData());
        for (const QString& sql : antes)
            PQclear(PQexec(c, sql.toUtf8().constData()));
        // Set after the last statement of `antes`, so whoever waits on it finds that work done and
        // the pause just starting.
        pronto = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(pausaMs));
        for (const QString& sql : depois)
            PQclear(PQexec(c, sql.toUtf8().constData()));
        PQfinish(c);
    });
}

void esperaPronto(const std::atomic<bool>& pronto)
{
    while (!pronto)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
