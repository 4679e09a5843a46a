/*
 * Writes the rows a correction letter needs, then drives the letter windows as a user would and
 * hands back what they showed. The windows run modally, so naCarta queues a one-shot handler for
 * the register before opening it and, from inside that handler, one for the editor before clicking
 * the button that brings it up. noItem adds a third level for the item editor, and enviaCarta goes
 * through naCarta to click the editor's save button and copy its log. The shared state is the
 * database, cleared in TearDown, and the session's queue of modal handlers.
 */
#include "tests/cte/correction/cce_fixture.h"
#include "cte/api/install_windows.h"
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"

void CceTest::SetUp()
{
    CteTest::SetUp();
    cte::installWindows();
    // Tag 1 is the one addLetter and enviaCarta put into their items. The right is written for
    // session_user, the database login of the connection, and its table is emptied first so that a
    // leftover row cannot clash.
    exec(QStringLiteral(
        "UPDATE talmo_ven.parametros SET cte_cce_condicao_uso = 'CONDICAO DE USO DOS TESTES' WHERE codigo_empresa = 1;"
        "DELETE FROM talmo_ven.parametros_usuario_cce_cte;"
        "INSERT INTO talmo_ven.parametros_usuario_cce_cte (codigo_empresa, usuario) VALUES (1, session_user);"
        "INSERT INTO talmo_fis.tag_cce_cte (id_tag_cce_cte, grupo_sefaz, grupo_cte, campo_sefaz, tipo, descricao)"
        " VALUES (1, 'compl', 'Observação', 'xObs', 'C', 'Observações Gerais');"
        "UPDATE talmo_rh.funcionario SET no_insert = NULL WHERE codigo_funcionario = 990001;"));
}

// The categories lose their reference to categoria_pedido before that table is emptied, so none is
// left pointing to a deleted row.
void CceTest::TearDown()
{
    // the suite's other tests share the database: nothing of ours stays behind
    exec(QStringLiteral("DELETE FROM talmo_fis.fechamento_periodo;"
                        "UPDATE talmo_fis.cte SET situacao = 'D'; DELETE FROM talmo_fis.cte; DELETE FROM talmo_fis.cte_viagem;"
                        "DELETE FROM talmo_fis.categoria_cte WHERE id_categoria_cte = 9901;"
                        "UPDATE talmo_fis.categoria_cte SET sequencial_categoria_pedido = NULL;"
                        "DELETE FROM talmo_ven.categoria_pedido;"
                        "DELETE FROM talmo_ven.parametros_usuario_cce_cte;"
                        "DELETE FROM talmo_fis.tag_cce_cte;"
                        "UPDATE talmo_ven.parametros SET cte_cce_condicao_uso = NULL WHERE codigo_empresa = 1;"
                        "UPDATE talmo_rh.funcionario SET no_insert = NULL WHERE codigo_funcionario = 990001;"));
    // Last, so that the SQL above still runs on what the base class set up.
    CteTest::TearDown();
}

void CceTest::addAuthorisedCte(int id, const QMap<QString, QString>& columns)
{
    // Values are SQL expressions, so text carries its own quotes. Both numbers derive from the id
    // and so differ between CTe: the key is 25 fixed digits plus the id padded to 19, 44 in all,
    // and CTe 9400 gets protocol 150260000009400.
    QMap<QString, QString> c{
        {QStringLiteral("situacao"), QStringLiteral("'A'")},
        {QStringLiteral("fechado"), QStringLiteral("1")},
        {QStringLiteral("chave_acesso"), QStringLiteral("'5026121122233300018157001%1'").arg(id, 19, 10, QLatin1Char('0'))},
        {QStringLiteral("numero_protocolo"), QStringLiteral("'150260000%1'").arg(id, 6, 10, QLatin1Char('0'))},
        {QStringLiteral("data_autorizacao"), QStringLiteral("timestamp '2026-12-01 08:30:05'")},
    };
    // A column named by the caller replaces the default of that name; the other defaults stay.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        c[it.key()] = it.value();
    addCte(id, c);
}

void CceTest::addLetter(int idLetter, int idCte, int evento, const QString& email, int items)
{
    // Each arg() fills the lowest marker still open, so the calls must keep the order of the
    // columns. The event number decides protocol and registration date together, and the e-mail
    // date decides its user: letter 40 with event 1 gets protocol 150260000000040, with event 0
    // both are NULL.
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_cce (id_cte_cce, id_cte, sequencial_evento, numero_protocolo,"
                        " data_registro_evento, data_ultimo_email, usuario_ultimo_email) VALUES"
                        " (%1, %2, %3, %4, %5, %6, %7)")
             .arg(idLetter)
             .arg(idCte)
             .arg(evento)
             .arg(evento > 0 ? QStringLiteral("'1502600%1'").arg(idLetter, 8, 10, QLatin1Char('0')) : QStringLiteral("NULL"))
             .arg(evento > 0 ? QStringLiteral("timestamp '2026-12-02 10:00:00'") : QStringLiteral("NULL"))
             .arg(email.isEmpty() ? QStringLiteral("NULL") : email)
             .arg(email.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'EXPEDICAO'")));
    // Item keys are the letter's key times 100 plus the position: letter 40 has 4001, 4002 and so
    // on. They stay distinct between letters up to 100 items each.
    for (int i = 1; i <= items; ++i)
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_cce_item (id_cte_cce_item, id_cte_cce, id_tag_cce_cte,"
                            " valor_alterado) VALUES (%1, %2, 1, 'NOVO VALOR %3')")
                 .arg(idLetter * 100 + i)
                 .arg(idLetter)
                 .arg(i));
}

ui::FormPtr<cte::TF_CartaCorrecaoEletronicaCTe> CceTest::letters(const QString& mensageiro)
{
    cte::CartaCorrecaoEletronicaCTeWindow* w = cte::cartaCorrecaoEletronicaCTeCreation().create();
    auto* register_ = dynamic_cast<cte::TF_CartaCorrecaoEletronicaCTe*>(w);
    EXPECT_NE(register_, nullptr);
    register_->SetParametroMensageiro(mensageiro);
    return ui::FormPtr<cte::TF_CartaCorrecaoEletronicaCTe>(register_);
}

void CceTest::naCarta(
    int idCte, int idCarta,
    const std::function<void(cte::TF_CartaCorrecaoEletronicaCTe&, cte::TF_CartaCorrecaoEletronicaDetalheCTe&)>& dentro,
    bool* aberto, const QString& mensageiro)
{
    auto w = letters(mensageiro);
    // Queued before gerenciarCCE, which shows the register and returns only once it is closed. The
    // handlers capture locals by reference, which works because they run within that call.
    session->modal.once<cte::TF_CartaCorrecaoEletronicaCTe>([&](cte::TF_CartaCorrecaoEletronicaCTe& l) {
        session->modal.once<cte::TF_CartaCorrecaoEletronicaDetalheCTe>(
            [&](cte::TF_CartaCorrecaoEletronicaDetalheCTe& e) {
                dentro(l, e);
                // `dentro` may already have ended the editor, for instance by saving. The result
                // is read before close() so that `aberto` tells what `dentro` left, and an editor
                // that has ended is not closed twice.
                const bool ficou = e.modalResult() == ui::mrNone;
                if (aberto)
                    *aberto = ficou;
                if (ficou)
                    e.close();
            });
        if (idCarta == 0) {
            l.B_Novo->click();
        } else {
            // The stored letter has to be the register's current row before the click that opens
            // it for editing.
            ASSERT_TRUE(l.MainTable->locate(QStringLiteral("ID_CTE_CCE"), idCarta));
            l.B_Altera->click();
        }
        l.close();
    });
    short qtde = 0;
    w->gerenciarCCE(idCte, qtde);
}

void CceTest::noItem(int idCte,
                     const std::function<void(cte::TF_CartaCorrecaoEletronicaDetalheCTe&,
                                              cte::TF_CartaCorrecaoEletronicaDetalheCTeItem&)>& dentro,
                     const std::function<void(cte::TF_CartaCorrecaoEletronicaDetalheCTe&)>& depois, bool* aberto)
{
    using Item = cte::TF_CartaCorrecaoEletronicaDetalheCTeItem;
    // The letter is always a new one (0), so `dentro` starts from a letter without stored items.
    naCarta(idCte, 0, [&](cte::TF_CartaCorrecaoEletronicaCTe&, cte::TF_CartaCorrecaoEletronicaDetalheCTe& e) {
        session->modal.once<Item>([&](Item& i) {
            EXPECT_EQ(cte::F_CartaCorrecaoEletronicaDetalheCTeItem, &i);
            dentro(e, i);
            const bool ficou = i.modalResult() == ui::mrNone;
            if (aberto)
                *aberto = ficou;
            if (ficou)
                i.close();
        });
        e.B_IncluirAlteracao->click();
        // The click above returns only when the item editor has closed, so `depois` sees the rows
        // it left in the letter's list.
        if (depois)
            depois(e);
    });
}

void CceTest::adicionaItem(cte::TF_CartaCorrecaoEletronicaDetalheCTe& e, int tag, const QString& novo, int envia,
                           int numero, const QString& antigo)
{
    db::Query& q = *e.Q_CTeCCeItem;
    // The text goes into the SELECT as it stands, so an expression works as well as a column name;
    // the coalesce further down depends on that.
    const auto tagCol = [tag](const char* col) {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.tag_cce_cte WHERE id_tag_cce_cte = %2")
                         .arg(QLatin1String(col))
                         .arg(tag));
    };
    q.append();
    // Writes the row straight into the editor's query without opening the item editor. The key
    // comes from the sequence, so repeated calls do not collide.
    q.fieldByName(QStringLiteral("ID_CTE_CCE_ITEM"))
        .setValue(value(QStringLiteral("SELECT nextval('talmo_fis.sq_cte_cce_item')")).toLongLong());
    q.fieldByName(QStringLiteral("ID_CTE_CCE")).setValue(0);
    q.fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).setValue(tag);
    q.fieldByName(QStringLiteral("VALOR_ALTERADO")).setValue(novo);
    q.fieldByName(QStringLiteral("NUMERO_ITEM_ALTERADO")).setValue(numero);
    q.fieldByName(QStringLiteral("VALOR_OLD")).setValue(antigo);
    q.fieldByName(QStringLiteral("CAMPO_ALTERADO")).setValue(tagCol("descricao"));
    q.fieldByName(QStringLiteral("GRUPO_SEFAZ")).setValue(tagCol("grupo_sefaz"));
    q.fieldByName(QStringLiteral("CAMPO_SEFAZ")).setValue(tagCol("campo_sefaz"));
    q.fieldByName(QStringLiteral("ID_ITEM_ALTERADO")).setValue(0);
    q.fieldByName(QStringLiteral("ENVIA_TAG_SEFAZ")).setValue(envia);
    q.fieldByName(QStringLiteral("GRUPO_CTE")).setValue(tagCol("grupo_cte"));
    q.fieldByName(QStringLiteral("NOME_GRUPO_CTE_DEPENDENCIA")).setValue(tagCol("nome_grupo_cte_dependencia"));
    q.fieldByName(QStringLiteral("EXISTE_DEPENDECIA_GRUPO_CTE"))
        .setValue(tagCol("coalesce(existe_dependecia_grupo_cte, 0)").toInt());
    q.post();
}

CceTest::Envio CceTest::enviaCarta(int idCte, int idCarta, const QString& valor, const QString& mensageiro,
                                   const std::function<void(cte::TF_CartaCorrecaoEletronicaCTe&)>& antes)
{
    Envio r;
    naCarta(
        idCte, idCarta,
        [&](cte::TF_CartaCorrecaoEletronicaCTe& l, cte::TF_CartaCorrecaoEletronicaDetalheCTe& e) {
            if (antes)
                antes(l);
            // Key and button state are taken before the save click, which may end the editor.
            r.carta = e.idCTeCCe;
            r.itensAbertos = e.B_IncluirAlteracao->enabled();
            // A stored letter is sent with the items it already has; `valor` is then unused.
            if (idCarta == 0)
                adicionaItem(e, 1, valor);
            e.B_Grava->click();
            r.linhas = e.logProgresso->lines();
            // One colour per line, so cores[i] belongs to linhas[i].
            for (int i = 0; i < r.linhas.size(); ++i)
                r.cores << e.logProgresso->lineColor(i);
        },
        &r.aberto, mensageiro);
    return r;
}

void CceTest::recusarRegistroDaCarta()
{
    // Only an UPDATE that leaves a protocol in the row is refused; addLetter's INSERT still
    // passes. TearDown does not drop the trigger, so a test that calls this must also call
    // permitirRegistroDaCarta, and must do so before calling this again, because CREATE TRIGGER
    // fails if the name exists.
    exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.teste_recusa_registro() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        "  IF NEW.numero_protocolo IS NOT NULL THEN RAISE EXCEPTION 'registro recusado pelo teste'; END IF;"
        "  RETURN NEW; END $$;"
        "CREATE TRIGGER tg_teste_registro BEFORE UPDATE ON talmo_fis.cte_cce"
        " FOR EACH ROW EXECUTE FUNCTION public.teste_recusa_registro()"));
}

void CceTest::permitirRegistroDaCarta()
{
    // The trigger goes first because PostgreSQL refuses to drop a function that a trigger still
    // uses. IF EXISTS lets this run when nothing was created.
    exec(QStringLiteral("DROP TRIGGER IF EXISTS tg_teste_registro ON talmo_fis.cte_cce;"
                        "DROP FUNCTION IF EXISTS public.teste_recusa_registro();"));
}
