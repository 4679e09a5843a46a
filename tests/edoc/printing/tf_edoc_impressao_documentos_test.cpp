// The transport-document printing dialog over the real database: which papers the CTe of list 16 have,
// the run's checks, the report layouts through their data queries, the office templates that cannot be
// merged here, the freight letters and fuel report through the manager that opened it, and the managers'
// "Documentos" button.
#include "edoc/api/impressao_documentos.h"
#include "edoc/printing/tf_edoc_impressao_documentos.h"
#include "frame/print/tf_preview.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/sys/desktop.h"
#include "platform/sys/office_converter.h"
#include "platform/sys/zip_archive.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/demo_cte_fixture.h"
#include "tests/support/office_files.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <functional>
#include <stdexcept>

namespace impressaotest {

using edoc::TF_eDoc_Nativo;
using edoc::TF_eDocImpressaoDocumentos;

// The manager that opened the dialog: records each freight-letter and fuel call; raises `falha` when set.
class Abridor : public edoc::ImpressorViagem {
public:
    // One entry per call in call order, written as "imprimeCartaFrete(true)" or
    // "imprimeCartaFrete(false)", so one list comparison checks which papers ran, in what order,
    // and whether they were printed or previewed.
    QStringList chamadas;
    // Empty lets the calls succeed. Otherwise its text becomes the exception's message, which the
    // freight-letter test expects to find unchanged in the session's error list.
    QString falha;
    void imprimeCartaFrete(bool p) override { registra(QStringLiteral("imprimeCartaFrete"), p); }
    void previewAbastecimentoViagem(bool p) override { registra(QStringLiteral("previewAbastecimentoViagem"), p); }

private:
    void registra(const QString& nome, bool p)
    {
        // The call is recorded before the exception is thrown, so a failing call still shows in
        // the list. A test can then tell "called and failed" from "never called".
        chamadas << nome + (p ? QStringLiteral("(true)") : QStringLiteral("(false)"));
        if (!falha.isEmpty())
            throw std::runtime_error(falha.toStdString());
    }
};

// Parties: a taker with declarations, another party without, an outside carrier found by its code (97813,
// not its id) and a carrier of the company's own fleet (company 901's CNPJ).
constexpr int kDeclarado = 97801;
constexpr int kSemDeclaracao = 97802;
constexpr int kTransportadora = 97813; // the code of entity 97803
constexpr int kFrotaPropria = 97804;
// Templates: contract and declaration layouts in the user's folder, a contract in a folder of a group
// without the user, an office declaration.
constexpr int kContrato = 97801;
// Template ids reuse the numbers of the party ids above. They do not clash because templates live
// in talmo.modelo_documento and parties in talmo_ven.entidade, so 97802 means a declaration here
// and a party without one there.
constexpr int kDeclaracao = 97802;
constexpr int kContratoOutroGrupo = 97803;
constexpr int kDeclaracaoEscritorio = 97804;

// The leading space matters: the tests put "O CT-e 97811" in front and compare the whole message.
const QString kNaoAutorizado = QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique.");
const QString kConcluido = QStringLiteral("Processo Concluído!");
const QString kSemSoftware = QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                                            "Verifique a instalação do LibreOffice");

// The tests fill this by position, as in {97811, 0, "A", 1, 0, kSemDeclaracao}, so adding or
// moving a field changes the meaning of those lists. The defaults give an authorised CTe whose
// sender has a declaration template and whose sub-contractor is the outside carrier.
struct CTe {
    int id;
    int tipo = 0;
    const char* situacao = "A";
    int forma = 1;
    // Picks the party whose declaration counts. The tests use 0 for the sender and 4 for the party
    // in `tomador`.
    int papel = 0;
    int remetente = kDeclarado;
    int tomador = 0;
    // Holds an entity code, while `remetente` and `tomador` hold entity ids. The default 97813
    // therefore leads to entity 97803.
    int subcontratado = kTransportadora;
    int substituido = 0;
};

// "TIPO:ID_CTE[:NOME_ARQUIVO]" per row of the dialog's list.
QStringList papeis(TF_eDocImpressaoDocumentos& w)
{
    QStringList out;
    // This is the dialog's own query, not a copy, so the walk leaves its cursor past the last row.
    db::Query& q = *w.ppQ_Reports;
    for (q.first(); !q.eof(); q.next()) {
        QString p = q.fieldByName(QStringLiteral("TIPO")).asString() + QLatin1Char(':')
                    + q.fieldByName(QStringLiteral("ID_CTE")).asString();
        // Papers without a template have a null file name and give two parts, such as "CA:97811".
        // Contracts and declarations give three, such as "CO:97821:contrato-97821".
        if (!q.fieldByName(QStringLiteral("NOME_ARQUIVO")).isNull())
            p += QLatin1Char(':') + q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
        out << p;
    }
    return out;
}
// Each box: "+" enabled and ticked, "-" disabled and unticked, "?" anything else.
QString caixas(TF_eDocImpressaoDocumentos& w)
{
    QStringList out;
    // The order here fixes what each position of the result means: contract, declaration, freight
    // letter, fuel. "-+-+" therefore reads as declaration and fuel available, the other two not. A
    // box that is enabled but unticked, or the reverse, shows as "?" and fails the comparison.
    for (ui::CheckBox* b : {w.chkContrato, w.chkDeclaracao, w.chkCartaFrete, w.chkAbastecimento})
        out << (b->isEnabled() && b->checked() ? QStringLiteral("+") : !b->isEnabled() && !b->checked() ? QStringLiteral("-") : QStringLiteral("?"));
    return out.join(QString());
}
class ImpressaoTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        // The ids are fixed, so rows left behind by an interrupted run would collide with the
        // inserts below. Clearing first lets the set-up start from the same state each time.
        limpar();
        // The connected database user joins group 97801 and stays out of 97802; that alone
        // separates the usable contract template from the restricted one. Entity 97803 has the
        // different code 97813 so that a lookup by id and one by code give different results,
        // while the other parties have equal id and code.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (97801, 97801, 'CLIENTE COM DECLARACAO', '24.567.890/0001-86'),"
            " (97802, 97802, 'CLIENTE SEM DECLARACAO', '36.789.123/0001-09'),"
            " (97803, 97813, 'TRANSPORTADORA PARCEIRA', '83.456.789/0001-17'),"
            " (97804, 97804, 'FROTA PROPRIA', '11.222.333/0001-81');"
            "INSERT INTO talmo_ven.transportadora (id_entidade) VALUES (97803), (97804);"
            "INSERT INTO talmo.grupo_documento (id_grupo_documento, descricao) VALUES (97801, 'COM O USUARIO'),"
            " (97802, 'SEM O USUARIO');"
            "INSERT INTO talmo.grupo_documento_usuario (id_grupo_documento, usuario) VALUES"
            " (97801, upper(session_user::text)), (97802, 'OUTRO_USUARIO');"
            "INSERT INTO talmo.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento) VALUES"
            " (97801, 97801), (97802, 97802);"
            "INSERT INTO talmo.modelo_documento (id_modelo_documento, descricao, tipo, nome_arquivo,"
            " id_grupo_documento_pasta) VALUES"
            " (97801, 'CONTRATO', 'R', 'contrato', 97801), (97802, 'DECLARACAO', 'R', 'declaracao', 97801),"
            " (97803, 'CONTRATO RESTRITO', 'R', 'restrito', 97802),"
            " (97804, 'DECLARACAO WORD', 'W', 'declaracao.doc', 97801);"
            "UPDATE talmo_ven.parametros SET id_modelo_documento_contrato = 97801 WHERE codigo_empresa = 901;"
            "INSERT INTO talmo_ven.documentos_transportadora (id_documentos_transportadora, codigo_empresa,"
            " id_entidade, id_modelo_documento) VALUES (97801, 901, 97801, 97802)"));
        // Tests compare list 17 exactly, including a check that it stays empty when nothing is
        // printed, so leftovers from earlier work must go before each test.
        for (int k : {1, 5, 6, 17})
            frame::LimpaClausulaIn(k);
    }
    void TearDown() override
    {
        limpar();
        NativeManagerTest::TearDown();
    }
    // Everything these tests wrote, the CTe first.
    static void limpar()
    {
        // The CTe rows name the parties deleted further down, so they have to go before them.
        limparCTe();
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_ven.documentos_transportadora WHERE id_documentos_transportadora BETWEEN 97800 AND 97899;"
            "DELETE FROM talmo.modelo_documento WHERE id_modelo_documento BETWEEN 97800 AND 97899;"
            "DELETE FROM talmo.grupo_documento WHERE id_grupo_documento BETWEEN 97800 AND 97899;"
            "DELETE FROM talmo_ven.transportadora WHERE id_entidade BETWEEN 97800 AND 97899;"
            "DELETE FROM talmo_ven.entidade WHERE id_entidade BETWEEN 97800 AND 97899"));
    }
    static void limparCTe()
    {
        // The entry notes go first because they are found through the freight letters of these
        // CTe; once the letters were gone, the subquery would match nothing and the notes would
        // stay. The last statement puts back company 901's contract template, which one case of
        // the list test switches to 97803.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_carta_frete IN"
            " (SELECT sequencial_carta_frete FROM talmo_fis.cte_carta_frete WHERE id_cte BETWEEN 97800 AND 97899);"
            "DELETE FROM talmo_fis.cte_viagem WHERE id_cte_viagem BETWEEN 97800 AND 97899;"
            "UPDATE talmo_fis.cte SET situacao = 'D' WHERE id_cte BETWEEN 97800 AND 97899;"
            "DELETE FROM talmo_fis.cte WHERE id_cte BETWEEN 97800 AND 97899;"
            "UPDATE talmo_ven.parametros SET id_modelo_documento_contrato = 97801 WHERE codigo_empresa = 901"));
    }

    static void inserir(const CTe& c)
    {
        // Zero stands for "no such party" or "no replaced CTe" in the struct and is written as
        // NULL.
        const auto nulo = [](int v) { return v ? QString::number(v) : QStringLiteral("NULL"); };
        // The id fills %1 three times: as key, as document number and inside the product text. CTe
        // 97811 thus has number 97811 and product "PRODUTO DO CTE 97811", which lets the layout
        // tests tell from the printed text which CTe was merged.
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.cte (id_cte, codigo_empresa, emitente_id_entidade, situacao,"
                                      " fechado, id_categoria_cte, numero_documento, serie, tipo_cte, forma_emissao,"
                                      " tomador_papel, remetente_id_entidade, tomador_id_entidade,"
                                      " subcontratado_id_entidade, id_cte_substituido, produto_predominante)"
                                      " VALUES (%1, 901, 97001, '%2', 1, 97001, %1, 1, %3, %4, %5, %6, %7, %8, %9,"
                                      " 'PRODUTO DO CTE %1')")
                           .arg(c.id)
                           .arg(QLatin1String(c.situacao))
                           .arg(c.tipo)
                           .arg(c.forma)
                           .arg(c.papel)
                           .arg(nulo(c.remetente), nulo(c.tomador), nulo(c.subcontratado), nulo(c.substituido)));
    }
    // A trip of CTe (subcontratacao 1 unless told; -1 leaves it null), with fuel orders.
    static void viagemDe(int id, std::initializer_list<int> ctes, int subcontratacao = 1, int abastecimentos = 0)
    {
        // The inherited helper creates the trip and its links to the CTe; the statement below then
        // updates that row, so this call has to come first.
        viagem(id, ctes);
        // Order ids are the trip id times ten plus a counter: trip 97821 with two orders gets
        // 978211 and 978212. With zero orders generate_series(1, 0) yields no rows and nothing is
        // inserted. An eleventh order would get 978221, the id of trip 97822's first one.
        tests::execSql(QStringLiteral("UPDATE talmo_fis.cte_viagem SET subcontratacao = %1 WHERE id_cte_viagem = %2;"
                                      "INSERT INTO talmo_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento,"
                                      " id_cte_viagem, quantidade) SELECT %2 * 10 + g, %2, 100 FROM generate_series(1, %3) g")
                           .arg(subcontratacao < 0 ? QStringLiteral("NULL") : QString::number(subcontratacao))
                           .arg(id)
                           .arg(abastecimentos));
    }
    static void cartaFrete(int sequencial, int id_cte)
    {
        // The letter's number repeats its sequential key. Several letters may point to the same
        // CTe, and each then becomes a row of its own in the dialog's list.
        tests::execSql(QStringLiteral("INSERT INTO talmo_fis.cte_carta_frete (sequencial_carta_frete, id_cte,"
                                      " numero_carta_frete) VALUES (%1, %2, %1)")
                           .arg(sequencial)
                           .arg(id_cte));
    }
    // A template's data query (master: the id of another of its queries).
    static void consultaModelo(int id, int modelo, const QString& nome, const QString& sql, int master = 0, int pesquisa = 0)
    {
        db::Query q;
        // The query text is bound as a parameter and not pasted into the statement, because it
        // holds quotes and a ":ID_ENTIDADE" of its own that must be stored as they are.
        q.setSql(QStringLiteral("INSERT INTO talmo.modelo_documento_query (id_modelo_documento_query, id_modelo_documento,"
                                " nome, comando_sql, id_query_master, pesquisa) VALUES (:id, :modelo, :nome, :sql, :master,"
                                " :pesquisa)"));
        q.paramByName(QStringLiteral("id")).setAsInteger(id);
        q.paramByName(QStringLiteral("modelo")).setAsInteger(modelo);
        q.paramByName(QStringLiteral("nome")).setAsString(nome);
        q.paramByName(QStringLiteral("sql")).setAsString(sql);
        // Zero means the query has no master, so the parameter is left without a value.
        if (master)
            q.paramByName(QStringLiteral("master")).setAsInteger(master);
        q.paramByName(QStringLiteral("pesquisa")).setAsInteger(pesquisa);
        q.execSql();
    }
    static void gravarLayout(int modelo, const QByteArray& layout)
    {
        db::Query q;
        q.setSql(QStringLiteral("UPDATE talmo.modelo_documento SET modelo = :modelo WHERE id_modelo_documento = :id"));
        // The bytes are stored unchecked. Tests rely on this to save a report layout, a DOCX file
        // or plain text that is no layout at all.
        q.paramByName(QStringLiteral("modelo")).setAsBlob(layout);
        q.paramByName(QStringLiteral("id")).setAsInteger(modelo);
        q.execSql();
    }
    // The declaration layout: the CTe's number and product in the title (query CTE), then one line per
    // party (query PARTES) with its name from its detail ENTIDADE, named by its component name.
    static void layoutDeclaracao()
    {
        // The query names no CTe but reads list 17, which holds the CTe being printed at that
        // moment. The same stored text therefore serves each row of the dialog.
        consultaModelo(97801, kDeclaracao, QStringLiteral("CTE"),
                       QStringLiteral("SELECT NUMERO_DOCUMENTO, PRODUTO_PREDOMINANTE FROM TALMO_FIS.CTE"
                                      " WHERE ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 17)"));
        // Gives one row per party, "Remetente" before "Subcontratado" through the ORDER BY. The
        // sub-contractor is joined by entity code, so CTe 97811 with code 97813 yields entity
        // 97803. A CTe without a sub-contractor would yield just the sender's row.
        consultaModelo(97802, kDeclaracao, QStringLiteral("PARTES"),
                       QStringLiteral("SELECT 'Remetente' PAPEL, REMETENTE_ID_ENTIDADE ID_ENTIDADE FROM TALMO_FIS.CTE"
                                      " WHERE ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 17)"
                                      " UNION ALL SELECT 'Subcontratado', E.ID_ENTIDADE FROM TALMO_FIS.CTE C"
                                      " JOIN TALMO_VEN.ENTIDADE E ON E.CODIGO_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE"
                                      " WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 17)"
                                      " ORDER BY 1"));
        // Its master is query 97802, whose current row supplies :ID_ENTIDADE. It must be read
        // again for each party, or both lines would show the same name.
        consultaModelo(97803, kDeclaracao, QStringLiteral("ENTIDADE"),
                       QStringLiteral("SELECT NOME FROM TALMO_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID_ENTIDADE"), 97802);
        // A parameter's search query is no data query: its text never runs.
        consultaModelo(97804, kDeclaracao, QStringLiteral("BUSCA"), QStringLiteral("SELECT nada FROM tabela_que_nao_existe"),
                       0, 1);
        // These queries are never given SQL or opened, and they end with this function. Their
        // names are what the layout needs to find its data later: two use the plain query name,
        // the third the component name with its "RBspd_" prefix, so both spellings are exercised.
        db::Query cte(QStringLiteral("CTE")), partes(QStringLiteral("PARTES")), entidade(QStringLiteral("RBspd_ENTIDADE"));
        report::Report r(QStringLiteral("Declaracao"));
        r.titleBand().height = 12;
        r.titleBand().add<report::DataTextItem>(QStringLiteral("txtNumero"), QStringLiteral("NUMERO_DOCUMENTO")).dataset = &cte;
        auto& produto = r.titleBand().add<report::DataTextItem>(QStringLiteral("txtProduto"), QStringLiteral("PRODUTO_PREDOMINANTE"));
        produto.dataset = &cte;
        produto.setGeometry(40, 0, 100, 6);
        // The party query drives the report, giving one detail band per party, while the title
        // fields above read from the CTe query.
        r.dataset = &partes;
        r.detail().height = 6;
        r.detail().add<report::DataTextItem>(QStringLiteral("txtPapel"), QStringLiteral("PAPEL")).setGeometry(0, 0, 40, 5);
        // The sub-detail prints under each party line from the detail query, so the texts come out
        // alternating: role, name, role, name.
        report::Band& nome = r.detail().addSubDetail(QStringLiteral("Nome"), &entidade);
        nome.height = 6;
        nome.add<report::DataTextItem>(QStringLiteral("txtNome"), QStringLiteral("NOME")).setGeometry(10, 0, 100, 5);
        gravarLayout(kDeclaracao, report::ReportJson::toBytes(r));
    }

    // The dialog over list 16 = ids, opened by `abridor`; `acao` runs while it is shown, then it closes.
    void naJanela(std::initializer_list<int> ids, const std::function<void(TF_eDocImpressaoDocumentos&)>& acao)
    {
        // List 16 tells the dialog which CTe to show, so it is emptied and filled before the
        // dialog is created.
        frame::LimpaClausulaIn(16);
        lista(16, ids);
        auto* w = dynamic_cast<TF_eDocImpressaoDocumentos*>(edoc::eDocImpressaoDocumentosCreation().create(nullptr, &abridor));
        ASSERT_NE(w, nullptr);
        // The window is freed when this function returns, even after a failed assertion. Callers
        // must therefore copy what they want to check into their own variables while `acao` runs.
        const auto libera = qScopeGuard([w] { w->free(); });
        // The handler has to be registered before showModal, which returns after the window
        // closes. An ASSERT inside `acao` leaves just that callback, so close() below still runs
        // and the test does not hang.
        session->modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form&) {
            acao(*w);
            w->close();
        });
        w->showModal();
    }
    // A selection list as the dialog's connection sees it.
    static QStringList listaSelecao(int chave)
    {
        db::Query q;
        // Sorted by number, so expected lists are written in ascending order whatever the order of
        // insertion.
        q.setSql(QStringLiteral("SELECT numero FROM talmo.clausula_in WHERE chave = %1 ORDER BY numero").arg(chave));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
    static QStringList lista17() { return listaSelecao(17); }
    QStringList mensagens() const { return session->dialogs.messages(); }

    // A new one exists for each test, but the tests that open the dialog several times in a loop
    // have to clear its calls themselves.
    Abridor abridor;
};

// ---- the list

TEST_F(ImpressaoTest, EachCteListsThePapersItsKindPartiesTripsAndTemplatesGive)
{
    // One row of the table: data to insert, the CTe to put in list 16, then the expected rows and
    // boxes. `papeis` is compared in order, so it also fixes the sorting by paper kind.
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        std::initializer_list<int> ids;
        QStringList papeis;
        const char* caixas; // contract, declaration, freight letter, fuel
    };
    const Caso casos[] = {
        {"only freight letters: only that box",
         [] {
             // The sender has no declaration template and there is no trip, which rules out the
             // other three papers. The two letters of the one CTe appear as two rows.
             inserir({97811, 0, "A", 1, 0, kSemDeclaracao});
             cartaFrete(97811, 97811);
             cartaFrete(97812, 97811);
         },
         {97811}, {"CA:97811", "CA:97811"}, "--+-"},
        {"every paper, ordered by kind; template files named after the CTe",
         [] {
             // The defaults supply the declaration, and the sub-contracted trip supplies the
             // contract. Its two fuel orders give two "AB" rows.
             inserir({97821});
             cartaFrete(97821, 97821);
             viagemDe(97821, {97821}, 1, 2);
         },
         {97821}, {"AB:97821", "AB:97821", "CA:97821", "CO:97821:contrato-97821", "DE:97821:declaracao-97821"}, "++++"},
        {"TIPO_CTE 1: fuel only",
         [] {
             // The data would allow all four papers, as in the case before; the CTe's kind alone
             // takes away the contract, declaration and freight letter.
             inserir({97831, 1});
             cartaFrete(97831, 97831);
             viagemDe(97831, {97831}, 1, 1);
         },
         {97831}, {"AB:97831"}, "---+"},
        {"a substituted CTe has no declaration; its substitute (TIPO_CTE 3) has all",
         [] {
             inserir({97841});
             // 97842 names 97841 as the CTe it replaces. The replaced one loses its declaration
             // but keeps its contract, since both are on the sub-contracted trip.
             inserir({97842, 3, "A", 1, 0, kDeclarado, 0, kTransportadora, 97841});
             viagemDe(97841, {97841, 97842});
         },
         {97841, 97842}, {"CO:97841:contrato-97841", "CO:97842:contrato-97842", "DE:97842:declaracao-97842"}, "++--"},
        {"a contract template of a group without the user: no contract",
         [] {
             // Template 97803 exists, but its folder belongs to the group the connected user is
             // not in. The clean-up after the case restores the usual template.
             tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET id_modelo_documento_contrato = 97803"
                                           " WHERE codigo_empresa = 901"));
             inserir({97851});
             viagemDe(97851, {97851});
         },
         {97851}, {"DE:97851:declaracao-97851"}, "-+--"},
        {"an own-fleet sub-contractor: no contract, no freight letter",
         [] {
             inserir({97852, 0, "A", 1, 0, kDeclarado, 0, kFrotaPropria});
             cartaFrete(97852, 97852);
             viagemDe(97852, {97852});
         },
         {97852}, {"DE:97852:declaracao-97852"}, "-+--"},
        {"the sub-contractor is found by its entity code: its id finds no carrier",
         [] {
             // 97803 is the carrier's id, and no entity has it as its code. The letter and the
             // sub-contracted trip are there, yet neither paper is listed.
             inserir({97853, 0, "A", 1, 0, kSemDeclaracao, 0, 97803});
             cartaFrete(97853, 97853);
             viagemDe(97853, {97853});
         },
         {97853}, {}, "----"},
        {"a trip whose sub-contracting is null: no contract; one contract per sub-contracted trip",
         [] {
             // The -1 makes the trip's sub-contracting null, which counts as not sub-contracted.
             // CTe 97862 is on two sub-contracted trips and so gets two contract rows with the
             // same file name.
             inserir({97861, 0, "A", 1, 0, kSemDeclaracao});
             viagemDe(97861, {97861}, -1);
             inserir({97862, 0, "A", 1, 0, kSemDeclaracao});
             viagemDe(97862, {97862});
             viagemDe(97863, {97862});
         },
         {97861, 97862}, {"CO:97862:contrato-97862", "CO:97862:contrato-97862"}, "+---"},
        {"the declaration follows the taker's role: 4 the other taker; 0 the sender",
         [] {
             // Both CTe have the same sender, without a declaration, and the same other taker,
             // with one; they differ in the role alone. Role 4 looks at the other taker and finds
             // the template, role 0 looks at the sender and finds none.
             inserir({97871, 0, "A", 1, 4, kSemDeclaracao, kDeclarado, 0});
             inserir({97872, 0, "A", 1, 0, kSemDeclaracao, kDeclarado, 0});
         },
         {97871, 97872}, {"DE:97871:declaracao-97871"}, "-+--"},
        {"only the CTe of list 16",
         [] {
             // This CTe has papers but is not in list 16, which names 97882, an id that was never
             // inserted. The dialog must open empty and not fall back to other CTe.
             inserir({97881});
             cartaFrete(97881, 97881);
         },
         {97882}, {}, "----"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        QStringList vistos;
        QString marcadas;
        naJanela(c.ids, [&](TF_eDocImpressaoDocumentos& w) {
            vistos = papeis(w);
            marcadas = caixas(w);
        });
        EXPECT_EQ(vistos, c.papeis);
        EXPECT_EQ(marcadas, QLatin1String(c.caixas));
        // The cases share one database, so each one's CTe, trips and letters are removed before
        // the next is prepared.
        limparCTe();
    }
}

// ---- the run's checks

TEST_F(ImpressaoTest, EveryListedCteMustBeAuthorisedOrInContingencyWhateverIsTicked)
{
    struct Caso {
        const char* situacao;
        int forma;
        // True when the run must stop at this CTe. "P" stops with issue form 1 but passes with 2
        // and 5, the contingency forms tried here; "D" stops.
        bool para;
    };
    // A CTe with only a freight letter, beside one with a fuel order; only the fuel report is ticked.
    for (const Caso& c : {Caso{"P", 1, true}, Caso{"D", 1, true}, Caso{"P", 5, false}, Caso{"P", 2, false},
                          Caso{"A", 1, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QLatin1String(c.situacao)).arg(c.forma).toStdString());
        // The CTe under test has just a freight letter, and that box is unticked below. It would
        // print nothing, yet its situation must still stop the run.
        inserir({97811, 0, c.situacao, c.forma, 0, kSemDeclaracao});
        cartaFrete(97811, 97811);
        inserir({97812, 0, "A", 1, 0, kSemDeclaracao});
        viagemDe(97812, {97812}, 0, 1);
        abridor.chamadas.clear();
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk);
        // The authorised CTe, which has the fuel order, is named first. As no call may reach the
        // opener when the other one is refused, the check has to cover the whole list before any
        // paper is produced.
        naJanela({97812, 97811}, [&](TF_eDocImpressaoDocumentos& w) {
            ui::testing::click(w.chkCartaFrete);
            ASSERT_TRUE(w.chkAbastecimento->checked());
            ui::testing::click(w.B_Visualiza);
        });
        if (c.para) {
            EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O CT-e 97811") + kNaoAutorizado});
            EXPECT_TRUE(abridor.chamadas.isEmpty());
        } else {
            EXPECT_EQ(mensagens(), QStringList{kConcluido});
            EXPECT_EQ(abridor.chamadas, QStringList{QStringLiteral("previewAbastecimentoViagem(false)")});
        }
        limparCTe();
    }
}

TEST_F(ImpressaoTest, NoBoxTickedWarnsAndPrintsNothing)
{
    // The CTe is deliberately unauthorised. As the one message expected is about the missing
    // document type, that check must come before the one on the CTe's situation.
    inserir({97811, 0, "P", 1, 0, kDeclarado});
    cartaFrete(97811, 97811);
    session->dialogs.answer(ui::mrOk, QStringLiteral("É Necessário Informar um Tipo de Documento!"));
    naJanela({97811}, [&](TF_eDocImpressaoDocumentos& w) {
        // Both boxes start ticked because the CTe has a declaration and a letter, so one click on
        // each unticks it. The other two are disabled and already unticked.
        ui::testing::click(w.chkDeclaracao);
        ui::testing::click(w.chkCartaFrete);
        ui::testing::click(w.B_Imprime);
        EXPECT_EQ(w.cont, 0);
    });
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("É Necessário Informar um Tipo de Documento!")});
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Warning);
    EXPECT_TRUE(abridor.chamadas.isEmpty());
    EXPECT_TRUE(lista17().isEmpty());
}

// ---- templates

TEST_F(ImpressaoTest, ALayoutIsPreviewedPerCteThroughItsDataQueriesWhichGoAfterEachRow)
{
    layoutDeclaracao();
    inserir({97811});
    inserir({97812, 0, "A", 1, 0, kDeclarado, 0, kFrotaPropria});
    // A snapshot taken while a preview is open. The template's components and the CTe in list 17
    // change from row to row, so reading them after the run would be too late.
    struct Vista {
        QStringList textos;
        QStringList lista17;
        bool componentes = false;
        bool busca = false;
    };
    QList<Vista> vistas;
    TF_eDocImpressaoDocumentos* janela = nullptr;
    // Registered with `on`, not `once`, since two previews are expected and each must be closed
    // for the run to go on.
    session->modal.on(QStringLiteral("TF_Preview"), [&](ui::Form& f) {
        auto& p = static_cast<frame::TF_Preview&>(f);
        // The component lookup is tried with "RBspd_CTE" and with a lower-case "rbspd_partes", so
        // it must ignore case. The search query must have no component at all.
        vistas << Vista{p.document().texts(), lista17(),
                        janela->componenteModelo(QStringLiteral("RBspd_CTE")) != nullptr
                            && janela->componenteModelo(QStringLiteral("rbspd_partes")) != nullptr,
                        janela->componenteModelo(QStringLiteral("RBspd_BUSCA")) != nullptr};
        if (vistas.size() == 1) {
            p.setSize(760, 1000);
            ui::testing::processEvents();
            ui::testing::grab(&p, png(QStringLiteral("impressao_documentos_declaracao.png")));
        }
        p.close();
    });
    session->dialogs.answer(ui::mrOk, kConcluido);
    // The ids are given in descending order, but the previews checked below come with 97811 first.
    naJanela({97812, 97811}, [&](TF_eDocImpressaoDocumentos& w) {
        janela = &w;
        ui::testing::grab(&w, png(QStringLiteral("impressao_documentos.png")));
        EXPECT_EQ(caixas(w), QStringLiteral("-+--"));
        ui::testing::click(w.B_Visualiza);
        EXPECT_EQ(w.cont, 2);
        // Checked while the dialog is still open: the components and the current report must go at
        // the end of each row, not when the window is destroyed.
        EXPECT_EQ(w.componenteModelo(QStringLiteral("RBspd_CTE")), nullptr);
        EXPECT_EQ(w.CurrentReport(), nullptr);
    });
    ASSERT_EQ(vistas.size(), 2);
    // Each CTe in its turn, the parties each with its own name (the detail follows its master's rows).
    EXPECT_EQ(vistas[0].textos, (QStringList{QStringLiteral("97811"), QStringLiteral("PRODUTO DO CTE 97811"),
                                             QStringLiteral("Remetente"), QStringLiteral("CLIENTE COM DECLARACAO"),
                                             QStringLiteral("Subcontratado"), QStringLiteral("TRANSPORTADORA PARCEIRA")}));
    EXPECT_EQ(vistas[1].textos, (QStringList{QStringLiteral("97812"), QStringLiteral("PRODUTO DO CTE 97812"),
                                             QStringLiteral("Remetente"), QStringLiteral("CLIENTE COM DECLARACAO"),
                                             QStringLiteral("Subcontratado"), QStringLiteral("FROTA PROPRIA")}));
    EXPECT_EQ(vistas[0].lista17, QStringList{QStringLiteral("97811")});
    EXPECT_EQ(vistas[1].lista17, QStringList{QStringLiteral("97812")});
    EXPECT_TRUE(vistas[0].componentes && vistas[1].componentes);
    EXPECT_FALSE(vistas[0].busca || vistas[1].busca);
    // List 17 keeps the last CTe.
    EXPECT_EQ(lista17(), QStringList{QStringLiteral("97812")});
    EXPECT_EQ(mensagens(), QStringList{kConcluido});
    EXPECT_TRUE(abridor.chamadas.isEmpty());
}

TEST_F(ImpressaoTest, ATemplateThatFailsReachesTheErrorWindowAndItsComponentsGo)
{
    layoutDeclaracao();
    inserir({97811});
    struct Caso {
        const char* nome;
        std::function<void()> estragar;
        QString erro;
    };
    // The cases build on each other. The broken query of the first is still stored when the second
    // runs, so the layout error expected there has to arise before that query's own error.
    const Caso casos[] = {
        {"a data query the database refuses",
         [] {
             tests::execSql(QStringLiteral("UPDATE talmo.modelo_documento_query SET comando_sql = 'SELECT * FROM"
                                           " talmo_fis.tabela_inexistente' WHERE id_modelo_documento_query = 97803"));
         },
         QStringLiteral("tabela_inexistente")},
        {"a stored layout that is no report",
         [] { gravarLayout(kDeclaracao, QByteArrayLiteral("isto não é um relatório")); },
         QStringLiteral("O layout do modelo 97802 (DECLARACAO) não pôde ser lido")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.estragar();
        session->errors.clear();
        session->errorsExpected = true;
        // Both start as true, so the checks below fail if the click throws or the callback never
        // runs.
        bool componentes = true, relatorio = true;
        naJanela({97811}, [&](TF_eDocImpressaoDocumentos& w) {
            ui::testing::click(w.B_Visualiza);
            componentes = w.componenteModelo(QStringLiteral("RBspd_CTE")) != nullptr;
            relatorio = w.CurrentReport() != nullptr;
        });
        ASSERT_EQ(session->errors.size(), 1);
        EXPECT_TRUE(session->errors[0].contains(c.erro)) << session->errors[0].toStdString();
        EXPECT_FALSE(componentes);
        EXPECT_FALSE(relatorio);
        // Without even the closing message, the failure is seen to end the run and not just the
        // row.
        EXPECT_TRUE(mensagens().isEmpty());
    }
}

TEST_F(ImpressaoTest, ACteThatCannotBeHandedToTheTemplateIsReportedAndTheRowGoesOn)
{
    layoutDeclaracao();
    inserir({97811});
    // The trigger refuses inserts for list 17 alone. List 16 still works, so the dialog opens
    // normally and the failure comes at the point where a CTe is handed to its template.
    tests::execSql(QStringLiteral(
        "CREATE FUNCTION talmo.teste_recusa_lista_17() RETURNS trigger LANGUAGE plpgsql AS"
        " $$ BEGIN IF NEW.chave = 17 THEN RAISE EXCEPTION 'lista 17 recusada'; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER tg_teste_recusa_lista_17 BEFORE INSERT ON talmo.clausula_in_conexao"
        " FOR EACH ROW EXECUTE FUNCTION talmo.teste_recusa_lista_17()"));
    // The trigger would make later tests on this database fail, so it is dropped even if an
    // assertion ends this one early.
    const auto remove = qScopeGuard([] {
        tests::execSql(QStringLiteral("DROP TRIGGER tg_teste_recusa_lista_17 ON talmo.clausula_in_conexao;"
                                      "DROP FUNCTION talmo.teste_recusa_lista_17()"));
    });
    const QString problema = QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!");
    session->dialogs.answer(ui::mrOk, problema).answer(ui::mrOk, kConcluido);
    int previews = 0, cont = -1;
    session->modal.on(QStringLiteral("TF_Preview"), [&](ui::Form& f) {
        ++previews;
        f.close();
    });
    naJanela({97811}, [&](TF_eDocImpressaoDocumentos& w) {
        ui::testing::click(w.B_Visualiza);
        cont = w.cont;
    });
    EXPECT_EQ(mensagens(), (QStringList{problema, kConcluido}));
    EXPECT_EQ(session->dialogs.shown().at(0).kind, ui::MsgKind::Error);
    EXPECT_EQ(session->dialogs.shown().at(0).caption, QStringLiteral(".:: Advertência ::."));
    // The row still reaches its preview after the error message, but it is not counted, so `cont`
    // stays at 0.
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(cont, 0);
}

TEST_F(ImpressaoTest, ImprimePrintsTheLayoutOnTheChosenPrinterWithoutAPreview)
{
    layoutDeclaracao();
    inserir({97811});
    const QString pdf = tmp.filePath(QStringLiteral("declaracao.pdf"));
    QString impressora;
    session->dialogs.answer(ui::mrOk, kConcluido);
    naJanela({97811}, [&](TF_eDocImpressaoDocumentos& w) {
        // The printer is set on the dialog's print component beforehand, and the output is sent to
        // a PDF file, so the test needs no real printer.
        w.PrintDialog1.Impressora = QStringLiteral("Impressora da Expedição");
        w.Impressao.outputFileName = pdf;
        ui::testing::click(w.B_Imprime);
        impressora = w.Impressao.printerName;
    });
    EXPECT_EQ(impressora, QStringLiteral("Impressora da Expedição"));
    EXPECT_GT(QFileInfo(pdf).size(), 500);
    // The list of windows shown holds the dialog alone, which proves that no preview opened.
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_eDocImpressaoDocumentos")});
    EXPECT_EQ(mensagens(), QStringList{kConcluido});
}

TEST_F(ImpressaoTest, AnOldFormatTemplateWithoutTheConverterGivesItsErrorOncePerRowAndTheOtherPapersStillRun)
{
    // A path that does not exist makes the dialog find no converter, whatever is installed on the
    // machine. The guard below restores the default for later tests.
    sys::OfficeConverter::setProgram(QStringLiteral("/nao/existe/soffice"));
    const auto volta = qScopeGuard([] { sys::OfficeConverter::setProgram({}); });
    // Party 97802 normally has no declaration. This gives it the office template in the old .doc
    // format, so both CTe need the converter.
    tests::execSql(QStringLiteral("INSERT INTO talmo_ven.documentos_transportadora (id_documentos_transportadora,"
                                  " codigo_empresa, id_entidade, id_modelo_documento) VALUES (97802, 901, 97802, 97804)"));
    inserir({97811, 0, "A", 1, 0, kSemDeclaracao});
    inserir({97812, 0, "A", 1, 0, kSemDeclaracao});
    // Both CTe share one trip that is not sub-contracted and has one fuel order. That adds the
    // fuel report without a contract.
    viagemDe(97811, {97811, 97812}, 0, 1);
    session->dialogs.answer(ui::mrOk, kSemSoftware).answer(ui::mrOk, kSemSoftware).answer(ui::mrOk, kConcluido);
    int cont = 0;
    naJanela({97811, 97812}, [&](TF_eDocImpressaoDocumentos& w) {
        EXPECT_EQ(w.Software, QStringLiteral("NENHUM"));
        EXPECT_EQ(caixas(w), QStringLiteral("-+-+"));
        ui::testing::click(w.B_Visualiza);
        cont = w.cont;
    });
    EXPECT_EQ(mensagens(), (QStringList{kSemSoftware, kSemSoftware, kConcluido}));
    const auto& shown = session->dialogs.shown();
    ASSERT_EQ(shown.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(shown[i].kind, ui::MsgKind::Error);
        EXPECT_EQ(shown[i].caption, QStringLiteral(".:: Advertência ::."));
    }
    EXPECT_EQ(shown[2].kind, ui::MsgKind::Information);
    EXPECT_EQ(shown[2].caption, QStringLiteral(".:: Aviso ::."));
    // Both rows are counted although neither document could be opened, unlike a CTe that could not
    // be put in list 17.
    EXPECT_EQ(cont, 2);
    EXPECT_EQ(lista17(), QStringList{QStringLiteral("97812")});
    EXPECT_EQ(abridor.chamadas, QStringList{QStringLiteral("previewAbastecimentoViagem(false)")});
}

// ---- freight letters and fuel report

TEST_F(ImpressaoTest, ADocxDeclarationIsMergedPerCteAndShownWithTheOpener)
{
    // the opener records the files it is given and keeps a copy (the dialog removes its files when it goes)
    const QString guardados = tmp.filePath(QStringLiteral("guardados"));
    QDir().mkpath(guardados);
    // A small executable script takes the place of the desktop's opener. It copies the file named
    // in its first argument to the folder, where the copy outlives the dialog.
    sys::Desktop::setOpenCommand({tests::writeFile(tmp.filePath(QStringLiteral("abridor")),
                                                   QStringLiteral("#!/bin/sh\ncp \"$1\" '%1/'\n").arg(guardados).toUtf8(), true)});
    sys::OfficeConverter::setProgram(QStringLiteral("/nao/existe/soffice"));
    const auto volta = qScopeGuard([] {
        sys::Desktop::setOpenCommand({});
        sys::OfficeConverter::setProgram({});
    });
    // The stored name loses its ".doc", so the extension seen later must come from the content's
    // format and not from this name.
    tests::execSql(QStringLiteral("UPDATE talmo.modelo_documento SET nome_arquivo = 'declaracao' WHERE id_modelo_documento = 97804;"
                                  "INSERT INTO talmo_ven.documentos_transportadora (id_documentos_transportadora,"
                                  " codigo_empresa, id_entidade, id_modelo_documento) VALUES (97802, 901, 97802, 97804)"));
    // The first placeholder is split over two text runs, the second of them bold, as word
    // processors often store text. The merge has to join the runs to recognise
    // <<NUMERO_DOCUMENTO>>. The second placeholder is in lower case, so field names must match
    // regardless of case.
    gravarLayout(kDeclaracaoEscritorio,
                 tests::docxFile(QStringLiteral("<w:p><w:r><w:t>CT-e &lt;&lt;NUMERO_</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                                                "<w:t>DOCUMENTO&gt;&gt;: &lt;&lt;produto_predominante&gt;&gt;</w:t></w:r></w:p>")));
    consultaModelo(97805, kDeclaracaoEscritorio, QStringLiteral("CTE"),
                   QStringLiteral("SELECT NUMERO_DOCUMENTO, PRODUTO_PREDOMINANTE FROM TALMO_FIS.CTE"
                                  " WHERE ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 17)"));
    inserir({97811, 0, "A", 1, 0, kSemDeclaracao});
    inserir({97812, 0, "A", 1, 0, kSemDeclaracao});
    session->dialogs.answer(ui::mrOk, kConcluido);
    QStringList documentos;
    naJanela({97811, 97812}, [&](TF_eDocImpressaoDocumentos& w) {
        EXPECT_EQ(w.Software, QStringLiteral("NENHUM")); // a preview of a DOCX needs none
        ui::testing::click(w.B_Visualiza);
        documentos = w.DocumentosTexto;
    });
    EXPECT_EQ(mensagens(), QStringList{kConcluido});
    ASSERT_EQ(documentos.size(), 2);
    // each CTe's template file is named after it (NOME_ARQUIVO "-" ID_CTE) with its format's extension
    for (int id : {97811, 97812}) {
        const QByteArray docx = tests::readFile(QDir(guardados).filePath(QStringLiteral("declaracao-%1-1.docx").arg(id)));
        ASSERT_FALSE(docx.isEmpty()) << id;
        const QByteArray xml = sys::ZipArchive::read(docx, QStringLiteral("word/document.xml"));
        // The number replaces the placeholder in the run where it began, so "CT-e 97811" is found
        // unbroken. The text after the placeholder stays in the second run, which is why the
        // product is looked for on its own.
        EXPECT_TRUE(xml.contains(QStringLiteral("CT-e %1").arg(id).toUtf8())) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral(": PRODUTO DO CTE %1").arg(id).toUtf8()));
        // The dialog has been freed by now and its own files must be gone. The subtraction turns
        // the ids into positions: 97811 is 0 and 97812 is 1.
        EXPECT_FALSE(QFileInfo::exists(documentos[id - 97811]));
    }
}

TEST_F(ImpressaoTest, FreightLettersAndFuelGoToTheOpenerPrintedOrPreviewed)
{
    inserir({97811, 0, "A", 1, 0, kSemDeclaracao});
    cartaFrete(97811, 97811);
    viagemDe(97811, {97811}, 0, 1);
    // Pairs a button with the argument it must pass on: false for a preview, true for printing.
    // The calls are compared in order, the freight letter before the fuel report.
    struct Caso {
        const char* botao;
        const char* valor;
    };
    for (const Caso& c : {Caso{"B_Visualiza", "(false)"}, Caso{"B_Imprime", "(true)"}}) {
        SCOPED_TRACE(c.botao);
        abridor.chamadas.clear();
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk, kConcluido);
        naJanela({97811}, [&](TF_eDocImpressaoDocumentos& w) {
            ui::testing::click(QLatin1String(c.botao) == QLatin1String("B_Imprime") ? w.B_Imprime : w.B_Visualiza);
        });
        EXPECT_EQ(abridor.chamadas, (QStringList{QStringLiteral("imprimeCartaFrete") + QLatin1String(c.valor),
                                                 QStringLiteral("previewAbastecimentoViagem") + QLatin1String(c.valor)}));
        EXPECT_EQ(mensagens(), QStringList{kConcluido});
    }

    // A failing manager ends the run at the error window, without the closing message.
    abridor.chamadas.clear();
    session->dialogs.clear();
    abridor.falha = QStringLiteral("Operação ainda não disponível no gerenciador: imprimeCartaFrete");
    session->errorsExpected = true;
    naJanela({97811}, [&](TF_eDocImpressaoDocumentos& w) { ui::testing::click(w.B_Visualiza); });
    // Just the first call is present: the exception from the freight letter kept the fuel report
    // from being asked for.
    EXPECT_EQ(abridor.chamadas, QStringList{QStringLiteral("imprimeCartaFrete(false)")});
    EXPECT_EQ(session->errors, QStringList{abridor.falha});
    EXPECT_TRUE(mensagens().isEmpty());
}

// ---- the managers' "Documentos" button

TEST_F(ImpressaoTest, DocumentosHandsTheTickedCteToTheDialogThenMakesTheFreightLettersEntryNotes)
{
    inserir({97811, 0, "A", 1, 0, kSemDeclaracao});
    inserir({97812, 0, "A", 1, 0, kSemDeclaracao});
    inserir({97813, 0, "A", 1, 0, kSemDeclaracao});
    cartaFrete(97811, 97811);
    // List 15 supplies the CTe shown on the manager's CTe tab.
    lista(15, {97811, 97812, 97813});
    QStringList lista16, vistos, cartas;
    // Each flag starts at the opposite of what is expected, so a window that never opens fails the
    // checks and cannot pass by default.
    bool global = false, dono = false, abridorEhJanela = false, botoesDuranteDialogo = true, botoesDepois = false;
    whileShown([&](TF_eDoc_Nativo& w) {
        w.b_SelecionarTodosClick();
        // All three were ticked by the line above; this one is unticked again through the grid's
        // query, so list 16 must end up with 97811 and 97813.
        ASSERT_TRUE(w.Q_Cte->locate(QStringLiteral("ID_CTE"), 97812));
        w.Q_Cte->edit();
        w.Q_Cte->fieldByName(QStringLiteral("SEL")).setAsInteger(0);
        w.Q_Cte->post();
        ui::testing::click(w.btnDocumentos);
        // The click returns after the dialog has closed, so this reads the buttons as the manager
        // leaves them. The dialog's handler below reads one of them while it is still open.
        botoesDepois = w.btnEnvia->isEnabled() && w.btnDocumentos->isEnabled();
    });
    session->modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form& f) {
        auto& d = static_cast<TF_eDocImpressaoDocumentos&>(f);
        lista16 = listaSelecao(16);
        vistos = papeis(d);
        global = edoc::F_eDocImpressaoDocumentos() == &d;
        auto* gerenciador = dynamic_cast<TF_eDoc_Nativo*>(d.ownerForm());
        dono = gerenciador != nullptr;
        // Compares addresses: the dialog must hold the manager's own trip printer and not another
        // object of the same kind.
        abridorEhJanela = gerenciador && d.gerenciador() == &gerenciador->impressorViagem();
        botoesDuranteDialogo = gerenciador && gerenciador->btnEnvia->isEnabled();
        // The native manager previews the ticked CTe's freight letter, then the dialog says it is done.
        session->modal.once(QStringLiteral("TF_Preview"), [&](ui::Form& p) {
            cartas = static_cast<frame::TF_Preview&>(p).document().texts();
            p.close();
        });
        session->dialogs.answer(ui::mrOk, kConcluido);
        ui::testing::click(d.B_Visualiza);
        // What the freight-letter print leaves behind: the CTe selected (list 1), its letter not printed yet (6).
        frame::LimpaClausulaIn(1);
        lista(1, {97811});
        lista(6, {97811});
        d.close();
    });
    // Nothing above has run yet: this call opens the manager, which triggers the handler that
    // clicks the button, which in turn opens the dialog and its handler.
    manager()->gerenciarCTe();
    EXPECT_EQ(lista16, (QStringList{QStringLiteral("97811"), QStringLiteral("97813")}));
    // 97813 was handed over too but has no papers, so it adds no row.
    EXPECT_EQ(vistos, QStringList{QStringLiteral("CA:97811")});
    EXPECT_TRUE(global);
    EXPECT_TRUE(dono);
    EXPECT_TRUE(abridorEhJanela);
    EXPECT_FALSE(botoesDuranteDialogo);
    EXPECT_TRUE(botoesDepois);
    EXPECT_FALSE(cartas.isEmpty());
    EXPECT_TRUE(session->errors.isEmpty());
    EXPECT_EQ(mensagens(), QStringList{kConcluido});
    EXPECT_EQ(edoc::F_eDocImpressaoDocumentos(), nullptr);
    // The entry note of the letter, made once the dialog closed.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_mat.nota_entrada WHERE sequencial_carta_frete = 97811")),
              QStringLiteral("1"));
}

TEST_F(ImpressaoTest, DocumentosOnTheTripTabHandsTheTickedTripCte)
{
    inserir({97821, 0, "A", 1, 0, kSemDeclaracao});
    inserir({97822, 0, "A", 1, 0, kSemDeclaracao});
    inserir({97823, 0, "A", 1, 0, kSemDeclaracao});
    viagem(97821, {97821, 97822});
    lista(15, {97823}); // a CTe of the CTe tab, ticked there: not the trip's
    // List 14 supplies the trip to show, while list 15 holds a CTe for the other tab. The two
    // together show that the button uses the tab in view.
    lista(14, {97821});
    QStringList lista16;
    whileShown([&](TF_eDoc_Nativo& w) {
        ASSERT_EQ(w.PageControl1->activePage(), w.TabSheetViagem);
        ui::testing::click(w.b_SelecionarTodos);
        ASSERT_TRUE(w.Q_Viagem->locate(QStringLiteral("ID_CTE"), 97822));
        w.Q_Viagem->edit();
        w.Q_Viagem->fieldByName(QStringLiteral("SEL")).setAsInteger(0);
        w.Q_Viagem->post();
        session->modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form& f) {
            lista16 = listaSelecao(16);
            f.close();
        });
        ui::testing::click(w.btnDocumentos);
    });
    manager()->gerenciarViagem();
    // 97822 was unticked and 97823 belongs to the other tab, so one CTe is left.
    EXPECT_EQ(lista16, QStringList{QStringLiteral("97821")});
}

TEST_F(ImpressaoTest, DocumentosOnTheShipmentTabRunsTheNotesDocumentsAndRefusesANoteInTyping)
{
    // The two text arguments are appended to the insert's column list and to its values, so they
    // must stay in step; here they set the issue form to 1.
    nota(97891, 901, QStringLiteral(", forma_emissao"), QStringLiteral(", 1"));
    romaneio(97891, 97891);
    lista(14, {97891});
    // The answer is tied to this message text. No pending answers at the end means that the
    // refusal naming note 97891 did appear.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 97891 pois"));
    whileShown([&](TF_eDoc_Nativo& w) { ui::testing::click(w.btnDocumentos); });
    manager()->gerenciarRomaneio();
    EXPECT_EQ(session->dialogs.pending(), 0);
    // The manager is the one window shown: neither the printing dialog nor a preview opened for
    // the refused note.
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_eDoc_Nativo")});
}

// ---- the demo

class ImpressaoDemoTest : public edoctest::DemoCTeTest {
protected:
    void SetUp() override
    {
        abrirBanco(QStringLiteral("edoc_impressao"));
        abrirSessao();
    }
    void TearDown() override
    {
        fecharSessao();
        fecharBanco();
    }
};

TEST_F(ImpressaoDemoTest, TheDemoTripCteHasItsDeclarationFreightLetterAndFuelOrder)
{
    frame::LimpaClausulaIn(16);
    // CTe 9 of the demo data is the one whose number and series print as "1009 / 1" in the
    // declaration.
    frame::InsereClausulaIn(16, 9);
    Abridor abridor;
    // Created directly, without the factory the other tests go through, and with a recording
    // opener. The freight letter and fuel report are therefore just noted, and the declaration is
    // the one real preview.
    auto* w = ui::createForm<TF_eDocImpressaoDocumentos>(nullptr, &abridor);
    const auto libera = qScopeGuard([w] { w->free(); });
    QStringList textos;
    QString marcadas;
    session->dialogs.answer(ui::mrOk, kConcluido);
    session->modal.once(QStringLiteral("F_eDocImpressaoDocumentos"), [&](ui::Form&) {
        marcadas = caixas(*w);
        ui::testing::click(w->B_Visualiza);
        w->close();
    });
    session->modal.once(QStringLiteral("TF_Preview"), [&](ui::Form& f) {
        auto& p = static_cast<frame::TF_Preview&>(f);
        textos = p.document().texts();
        p.setSize(760, 1000);
        ui::testing::processEvents();
        ui::testing::grab(&p, QDir(QStringLiteral(CTE_BINARY_DIR)).filePath(QStringLiteral("impressao_documentos_demo.png")));
        p.close();
    });
    w->showModal();
    // There is no contract for this CTe, while the other three papers are present and ticked from
    // the start.
    EXPECT_EQ(marcadas, QStringLiteral("-+++"));
    EXPECT_TRUE(textos.contains(QStringLiteral("DECLARAÇÃO DE TRANSPORTE")));
    EXPECT_TRUE(textos.contains(QStringLiteral("1009 / 1")));
    EXPECT_TRUE(textos.contains(QStringLiteral("FRIGORIFICO BOA CARNE S/A")));
    EXPECT_EQ(abridor.chamadas, (QStringList{QStringLiteral("imprimeCartaFrete(false)"),
                                             QStringLiteral("previewAbastecimentoViagem(false)")}));
}

} // namespace impressaotest
