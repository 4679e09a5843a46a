// The native manager as the register gets it, over the real database, with scripted dialogs and modal
// shows, printers of the test's choosing and a temporary folder of its own; helpers that write the
// documents the lists read.
#pragma once
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/sys/printers.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/edoc/edoc_fixture.h"
#include "tests/edoc/status_entrada.h"
#include <QDir>
#include <functional>
#include <memory>

namespace edoctest {

using edoc::TF_eDoc_Nativo;

// Opens the native manager's window over rows that each test writes itself. SetUp seeds company
// 901, issuer 97001 and the categories the helpers refer to, and turns the temporary folder and
// the printer list to the test's own. A test then writes documents, puts their ids in a selection
// list, registers its checks with whileShown and only then calls a method of manager() that shows
// the window. TearDown deletes documents by id range, so every id handed to a helper must lie
// between 97000 and 97999; a row outside it would stay in the database for later tests.
class NativeManagerTest : public edoctest::EdocTest {
protected:
    void SetUp() override
    {
        EdocTest::SetUp();
        edoc::installWindows();
        session = std::make_unique<ui::testing::ScriptedSession>(
            [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); });
        // The old value is kept for TearDown because the environment belongs to the whole process.
        // The folder itself was created with the fixture, before this change.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // The lambda reads the member at each call, so a test may change printers between two
        // openings of the window. It holds this, which is why TearDown must take it out before the
        // fixture goes.
        sys::setPrinterNamesSource([this] { return printers; });
        limpaListas();
        // The issuer and the categories survive TearDown, hence their ON CONFLICT. The rows of
        // companies 901 and 902 and of the employee have no such clause and rely on TearDown
        // having deleted them. The contingency reasons are an UPDATE, which changes nothing when
        // company 901 has no row there.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (97001, 97001, 'TRANSPORTADORA EMITENTE', '11.222.333/0001-81')"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, documento_manual) VALUES"
            " (97001, 'NORMAL', 0), (97002, 'MANUAL', 1) ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_ven.parametros (codigo_empresa, utiliza_nfe) VALUES (901, 1), (902, 0);"
            "UPDATE talmo_nfe.parametros SET edoc_motivos_contingencia = 'Sem rede; Sefaz fora' WHERE codigo_empresa = 901;"
            "DELETE FROM talmo.config_talmo;"
            "INSERT INTO talmo.config_talmo (codigo_pais_empresa) VALUES (1058);"
            // the user may work with every company (the imported notes' filter)
            "INSERT INTO talmo_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, acesso_todas_empresas)"
            " VALUES (997001, 'Usuário dos testes do gerenciador', session_user, 901, 1)"));
    }
    void TearDown() override
    {
        session.reset();
        ui::testing::processEvents();
        sys::setPrinterNamesSource({});
        qputenv("TMPDIR", oldTmp);
        limpaListas();
        // Rows that name others go first: the trip's links before the CTe and the trip, nota_saida
        // before the order, the romaneio and the fiscal note. Links are found by their trip, since
        // their own ids (979611 for trip 97961) fall outside the range. A new helper that writes
        // to another table needs its DELETE here, in the right place.
        tests::execSql(QStringLiteral(
            "UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_fis.cte_seguro WHERE id_cte BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_fis.cte_viagem_pedido WHERE id_cte_viagem BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_fis.cte WHERE id_cte BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_fis.cte_viagem WHERE id_cte_viagem BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_fis.mdfe WHERE id_mdfe BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_ven.controle_pedido_entregas WHERE sequencial_romaneio BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 97000 AND 97999;"
            "DELETE FROM talmo_ven.parametros WHERE codigo_empresa IN (901, 902);"
            "DELETE FROM talmo.config_talmo;"
            "DELETE FROM talmo_rh.funcionario WHERE codigo_funcionario = 997001"));
        EdocTest::TearDown();
    }

    // An empty situacao is written as NULL, any other is put between quotes as it stands. A numero
    // of 0 stands for the id, so cte(97971, "D", 1) gets document number 97971.
    static void cte(int id, const QString& situacao, int fechado, int categoria = 97001, int numero = 0)
    {
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, situacao,"
                                      " fechado, id_categoria_cte, numero_documento, serie, tipo_cte,"
                                      " valor_prestacao_servico_total)"
                                      " VALUES (%1, 901, 97001, %2, %3, %4, %5, 1, 0, 1234.5)")
                           .arg(id)
                           .arg(situacao.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + situacao + QLatin1Char('\''))
                           .arg(fechado)
                           .arg(categoria)
                           .arg(numero ? numero : id));
    }
    // Key 5, the list some suites fill for printing, is not among these; a suite that uses it has
    // to clear it.
    static void limpaListas()
    {
        for (int chave : {14, 15, 16})
            frame::LimpaClausulaIn(chave);
    }
    // Rows of a selection list, as the manager's connection sees them.
    static int contaLista(int chave)
    {
        db::Query q;
        q.setSql(QStringLiteral("select count(*) from talmo.clausula_in where chave = %1").arg(chave));
        q.open();
        return int(q.field(0).asInteger());
    }
    // Adds to the list without emptying it first. The CTe window is opened on key 15.
    static void lista(int chave, std::initializer_list<int> ids)
    {
        for (int id : ids)
            frame::InsereClausulaIn(chave, id);
    }
    // The two optional texts go together: extra carries further column names and valores their
    // values in the same order, each starting with a comma, since they are pasted right after the
    // last fixed column and value. The id also serves as the document number.
    static void nota(int id, int empresa, const QString& extra = {}, const QString& valores = {})
    {
        tests::execSql(QStringLiteral("INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento,"
                                      " numero_documento, serie, especie, situacao, valor_total, nome_dest%1)"
                                      " VALUES (%2, %3, 1, %2, '1', 'NFe', 'D', 99.9, 'CLIENTE'%4)")
                           .arg(extra)
                           .arg(id)
                           .arg(empresa)
                           .arg(valores));
    }
    static void mdfe(int id)
    {
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.mdfe (id_mdfe, codigo_empresa, numero_mdfe, serie,"
                                      " situacao_fechamento, tipo_emitente, emitente_cnpj)"
                                      " VALUES (%1, 901, %1, 1, 'F', 1, '11222333000181')")
                           .arg(id));
    }
    static void viagem(int id, std::initializer_list<int> ctes)
    {
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.cte_viagem (id_cte_viagem, codigo_empresa, emitente_id_entidade)"
                                      " VALUES (%1, 901, 97001)")
                           .arg(id));
        // Link ids are built from the trip: 97961 gives 979611, 979612 and so on. An eleventh CTe
        // would get 979621, the first link id of trip 97962, so neighbouring trips stay apart only
        // up to ten CTe each.
        int pedido = id * 10;
        for (int c : ctes)
            tests::execSql(QStringLiteral("INSERT INTO talmo_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte_viagem, id_cte)"
                                          " VALUES (%1, %2, %3)")
                               .arg(++pedido)
                               .arg(id)
                               .arg(c));
    }
    // One id serves the romaneio, the order and the outgoing note, which is inserted last because
    // it names the other two. idNota is both its number and its link to a nota_fiscal row, which
    // is not written here.
    static void romaneio(int id, int idNota)
    {
        tests::execSql(QStringLiteral(
                           "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (%1, 901);"
                           "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido) VALUES (%1, 901, 77);"
                           "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal,"
                           " sequencial_romaneio, sequencial_pedido, peso_bruto) VALUES (%1, 901, %2, %2, %1, %1, 12.5)")
                           .arg(id)
                           .arg(idNota));
    }

    edoc::IImplementsEdocRef manager() { return edoc::criarGerenciadorEdoc(901); }
    // Gives null when the manager is of another class. The pointer is borrowed: keep m alive while
    // using it.
    static TF_eDoc_Nativo* window(const edoc::IImplementsEdocRef& m) { return dynamic_cast<TF_eDoc_Nativo*>(m.get()); }
    // While shown: look at the window, then close it as Esc does.
    void whileShown(std::function<void(TF_eDoc_Nativo&)> look)
    {
        // Serves a single showing, so it is registered anew before each opening. The callback runs
        // later, inside the call that shows the window, so whatever look captures by reference
        // must still exist then.
        session->modal.once("TF_eDoc_Nativo", [look](ui::Form& f) {
            auto& w = static_cast<TF_eDoc_Nativo&>(f);
            esperaStatusDaEntrada(w);
            look(w);
            w.B_SairClick();
        });
    }
    // Pairs the key column with the SEL tick, in grid order; a key that is not a number comes out
    // as 0.
    static QList<QPair<qint64, int>> rows(ui::GridView* grid, const char* key)
    {
        QList<QPair<qint64, int>> out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << qMakePair(grid->rowValue(r, QLatin1String(key)).toLongLong(), grid->rowValue(r, QStringLiteral("SEL")).toInt());
        return out;
    }
    static QStringList visibleTabs(const TF_eDoc_Nativo& w)
    {
        QStringList out;
        for (int i = 0; i < w.PageControl1->pageCount(); ++i)
            if (w.PageControl1->page(i)->tabVisible())
                out << w.PageControl1->page(i)->name();
        return out;
    }
    // Points into the build folder and not into tmp, so a picture saved there is still on disk
    // after the test.
    QString png(const QString& name) const { return QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(name); }

    std::unique_ptr<ui::testing::ScriptedSession> session;
    QStringList printers;
    // Removed with the fixture object, after TearDown has already pointed TMPDIR back.
    QTemporaryDir tmp;
    QByteArray oldTmp;
};

} // namespace edoctest
