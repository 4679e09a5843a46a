// The parties of the transport on their tabs of the CTe editor: code typed or searched, the data copy shown,
// and the taker's role.
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/panel.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QRadioButton>

using namespace ui::testing;

namespace {

using Editor = cte::TF_CteDetalhe;

// One party's tab, its code edit and the columns the tests read.
struct Party {
    // UTF-8 text, since "Destinatário" carries an accent, so it has to be read with fromUtf8. The
    // messages have it inserted through %1, and the spelling must match the editor's wording
    // exactly.
    const char* papel; // as the messages name it
    ui::TabSheet* Editor::*tab;
    ui::DBEdit* Editor::*edit;
    // Used in two ways: as the middle of a widget name, where "Remetente" and "Cidade" give
    // edtRemetenteCidade, and upper-cased as the start of a column name, giving REMETENTE_CNPJ. A
    // new prefix has to fit both.
    const char* prefix; // of the data edits: edt<prefix>RazaoSocial
    // Spelled out for each party because it can't be built from the prefix: the sender uses REM_
    // and the recipient DEST_, while the other three have the full word.
    const char* codigo;
    const char* id;
    const char* nome;
    const char* razao;
    const char* cep;
    // Holds the code found when the edit was entered, and its partner below the code it was left
    // with. The pointer also serves to tell the parties apart where an emptied code is tested.
    double Editor::*old; // the trackers; nullptr: the taker has none
    double Editor::*now;
};

// The rows are filled by position, so their order must follow the members of the struct. The order
// of the parties here is not that of the role numbers: the recipient is second in this table but
// has role 3.
const Party kParties[] = {
    {"Remetente", &Editor::tbsRementente, &Editor::edtRemetenteEntidade, "Remetente", "REM_CODIGO_ENTIDADE",
     "REMETENTE_ID_ENTIDADE", "NOME_REMETENTE_ENT", "REMETENTE_RAZAO_SOCIAL", "REMETENTE_CEP",
     &Editor::codigoRemetenteOld, &Editor::codigoRemetenteNew},
    {"Destinatário", &Editor::tbsDestinatario, &Editor::edtDestinatarioEntidade, "Destinatario", "DEST_CODIGO_ENTIDADE",
     "DESTINATARIO_ID_ENTIDADE", "NOME_DESTINATARIO_ENT", "DESTINATARIO_RAZAO_SOCIAL", "DESTINATARIO_CEP",
     &Editor::codigoDestinatarioOld, &Editor::codigoDestinatarioNew},
    {"Expedidor", &Editor::tbsxpedidor, &Editor::edtExpedidorEntidade, "Expedidor", "EXPEDIDOR_CODIGO_ENTIDADE",
     "EXPEDIDOR_ID_ENTIDADE", "NOME_EXPEDIDOR_ENT", "EXPEDIDOR_RAZAO_SOCIAL", "EXPEDIDOR_CEP",
     &Editor::codigoExpedidorOld, &Editor::codigoExpedidorNew},
    {"Recebedor", &Editor::tbsRecebedor, &Editor::edtRecebedorEntidade, "Recebedor", "RECEBEDOR_CODIGO_ENTIDADE",
     "RECEBEDOR_ID_ENTIDADE", "NOME_RECEBEDOR_ENT", "RECEBEDOR_RAZAO_SOCIAL", "RECEBEDOR_CEP",
     &Editor::codigoRecebedorOld, &Editor::codigoRecebedorNew},
    {"Tomador", &Editor::tbsTomador, &Editor::edtTomadorEntidade, "Tomador", "TOMADOR_CODIGO_ENTIDADE",
     "TOMADOR_ID_ENTIDADE", "NOME_TOMADOR_ENT", "TOMADOR_RAZAO_SOCIAL", "TOMADOR_CEP", nullptr, nullptr},
};

// The values are both the positions of the radio buttons and the numbers stored in TOMADOR_PAPEL,
// so the order must stay as it is: 0 for the sender up to 4 for "Outros".
enum Papel { PapelRemetente, PapelExpedidor, PapelRecebedor, PapelDestinatario, PapelOutros };

class CteEditorPartesTest : public CteEditorTest {
protected:
    // The user picks a role of the taker.
    static void pickRole(Editor& ed, int item)
    {
        // The buttons are taken in the order findChildren returns them, which has to be the order
        // of the roles for the index to hit the right one. A count other than five ends only this
        // helper, not the test that called it.
        const QList<QRadioButton*> buttons = ed.rdgPapelTomador->findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), 5);
        // A real click, rather than setting the index, makes the change come the way a user's
        // would. The events are then processed so that its effects are in place before the caller
        // checks them.
        buttons[item]->click();
        processEvents();
    }
    // Shows the party's tab; the taker's is opened with the role "Outros".
    static void show(Editor& ed, const Party& p)
    {
        // The page is selected first because the edits and radio buttons used next are worked as a
        // user would, on a visible tab.
        selectPage(ed.*p.tab);
        // A new CTe starts with role 0, which locks the taker's code edit, so nothing could be
        // typed or searched there without this switch. When "Outros" is already chosen no click is
        // made.
        if (p.edit == &Editor::edtTomadorEntidade && ed.rdgPapelTomador->itemIndex() != PapelOutros)
            pickRole(ed, PapelOutros);
    }
    static ui::DBEdit* dataEdit(Editor& ed, const Party& p, const char* what)
    {
        return ed.find<ui::DBEdit>(QStringLiteral("edt") + QLatin1String(p.prefix) + QLatin1String(what));
    }
};

} // namespace

// The steps for a party build on each other: 6001 is linked, the unknown code falls back to it,
// the inactive entity leaves its data copy in place, 6002 replaces that copy, and emptying the
// code starts from 6002. Moving or removing a step changes what the later ones should expect.
TEST_F(CteEditorPartesTest, ACodeTypedOnEachPartyTabFillsItsDataAnUnknownOneIsRefusedAnInactiveOneIsAnError)
{
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        for (const Party& p : kParties) {
            SCOPED_TRACE(p.papel);
            const QString papel = QString::fromUtf8(p.papel);
            // Returns a reference to the field, so the same shorthand reads a column and, further
            // down, writes one.
            const auto f = [&](const char* name) -> db::Field& { return field(ed, name); };
            ui::DBEdit* edit = ed.*p.edit;
            show(ed, p);
            ui::DBEdit* razao = dataEdit(ed, p, "RazaoSocial");
            ASSERT_NE(razao, nullptr);

            typeAndLeave(edit, QStringLiteral("6001"));
            // The code typed and the id stored are different numbers for one entity. The same
            // entity is used on every tab, so its name is expected even for the recipient or the
            // taker.
            EXPECT_EQ(f(p.id).asInteger(), fx::kRemetente);
            EXPECT_EQ(f(p.nome).asString(), QStringLiteral("REMETENTE ENTIDADE"));
            EXPECT_EQ(f(p.razao).asString(), QStringLiteral("REMETENTE ENTIDADE"));
            EXPECT_EQ(f(p.cep).asString(), QStringLiteral("79002-100"));
            EXPECT_EQ(razao->text(), QStringLiteral("REMETENTE ENTIDADE"));
            EXPECT_EQ(dataEdit(ed, p, "Cidade")->text(), QStringLiteral("CAMPO GRANDE"));
            if (p.old) {
                // The edit was empty when entered, which the tracker holds as 0; leaving it
                // records 6001.
                EXPECT_EQ(ed.*p.old, 0);
                EXPECT_EQ(ed.*p.now, 6001);
            }

            // a code without an entity: warned, the linked party's code back, focus back
            session->dialogs.clear();
            // The answer has to be queued before typing, because the message comes up while the
            // edit is being left, inside the next call.
            session->dialogs.answer(ui::mrOk);
            typeAndLeave(edit, QStringLiteral("777777"));
            // Comparing the whole list also proves that one message was shown and no second one
            // followed.
            EXPECT_EQ(
                session->dialogs.messages(),
                QStringList{QStringLiteral("Atenção! %1 não localizado com o código informado! Verifique").arg(papel)});
            EXPECT_EQ(f(p.codigo).asInteger(), 6001);
            EXPECT_EQ(f(p.id).asInteger(), fx::kRemetente);
            EXPECT_EQ(f(p.razao).asString(), QStringLiteral("REMETENTE ENTIDADE"));
            // typeAndLeave moved the focus away, so finding it here means the refusal brought it
            // back.
            EXPECT_TRUE(edit->focused());

            // an inactive entity: its id and name stay, its data are not copied
            session->dialogs.clear();
            session->dialogs.answer(ui::mrOk);
            typeAndLeave(edit, QString::number(fx::kCodEmitenteInativo));
            // Asserted rather than expected, since the lines below read the last dialog and need
            // one to exist.
            ASSERT_EQ(session->dialogs.shown().size(), 1u);
            EXPECT_EQ(session->dialogs.shown().back().text,
                      QStringLiteral("Atenção! Esse %1 encontra-se inativado no Sistema. Verificar o Cadastro de "
                                     "Entidades! ")
                          .arg(papel));
            EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
            EXPECT_EQ(f(p.id).asInteger(), 103);
            EXPECT_EQ(f(p.nome).asString(), QStringLiteral("TRANSPORTADORA INATIVA"));
            // Link and copy now belong to different entities: the id and name are those of the
            // inactive one, while this text is still the one loaded by 6001.
            EXPECT_EQ(f(p.razao).asString(), QStringLiteral("REMETENTE ENTIDADE"));

            // another entity replaces the data copy
            typeAndLeave(edit, QStringLiteral("6002"));
            EXPECT_EQ(f(p.id).asInteger(), fx::kDestinatario);
            EXPECT_EQ(f(p.razao).asString(), QStringLiteral("DESTINATARIO ENTIDADE"));
            // This entity has no CEP, so the 79002-100 copied from 6001 must be overwritten with
            // null and not left behind.
            EXPECT_TRUE(f(p.cep).isNull());
            EXPECT_EQ(dataEdit(ed, p, "Cidade")->text(), QStringLiteral("SAO PAULO"));

            // the name typed over, then the same code entered and left: the copy is read again
            typeAndLeave(razao, QStringLiteral("NOME DIGITADO"));
            EXPECT_EQ(f(p.razao).asString(), QStringLiteral("NOME DIGITADO"));
            // Entering the edit sets the old tracker to 6002, and leaving it untouched sets the
            // new one to the same value. The reload checked afterwards therefore does not depend
            // on the code having changed.
            focus(edit);
            if (p.old) {
                EXPECT_EQ(ed.*p.old, 6002);
            }
            leave();
            if (p.old) {
                EXPECT_EQ(ed.*p.now, 6002);
            }
            EXPECT_EQ(f(p.razao).asString(), QStringLiteral("DESTINATARIO ENTIDADE"));

            // the code emptied: the dispatcher and the receiver lose their data, the taker its link, and the
            // sender and the recipient keep theirs (the edit shows it again)
            f(p.cep).setAsString(QStringLiteral("79002-100"));
            // The CEP was just given a value because 6002 left it null, which would make the later
            // check for a cleared CEP prove nothing. The CNPJ is filled for the same reason.
            const QString cnpj = QString::fromLatin1(p.prefix).toUpper() + QStringLiteral("_CNPJ");
            ed.MainTable->fieldByName(cnpj).setAsString(QStringLiteral("24.567.890/0001-86"));
            typeAndLeave(edit, QString());
            // The taker has null trackers and so matches neither of these two lines: its link is
            // expected to go and its data to stay. For the sender linkKept is true, so id and code
            // must not be null and the edit shows 6002 again.
            const bool dataCleared = p.old == &Editor::codigoExpedidorOld || p.old == &Editor::codigoRecebedorOld;
            const bool linkKept = p.old == &Editor::codigoRemetenteOld || p.old == &Editor::codigoDestinatarioOld;
            EXPECT_EQ(f(p.id).isNull(), !linkKept);
            EXPECT_EQ(f(p.codigo).isNull(), !linkKept);
            EXPECT_EQ(edit->text(), linkKept ? QStringLiteral("6002") : QString());
            EXPECT_EQ(f(p.razao).isNull(), dataCleared);
            EXPECT_EQ(f(p.cep).isNull(), dataCleared);
            // The CNPJ survives for every party, even for the dispatcher and the receiver, whose
            // company name and CEP are cleared.
            EXPECT_EQ(ed.MainTable->fieldByName(cnpj).asString(), QStringLiteral("24.567.890/0001-86"));
            if (p.edit == &Editor::edtTomadorEntidade) {
                EXPECT_TRUE(f(p.nome).isNull());
            }
        }
        closeEditor(ed);
    });
}

TEST_F(CteEditorPartesTest, F3InEachPartyCodeSearchesEveryEntityAndTheChoiceIsLoaded)
{
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        for (const Party& p : kParties) {
            SCOPED_TRACE(p.papel);
            show(ed, p);
            QString sql;
            QStringList captions;
            bool achou = false;
            // Registered before the key is pressed, as the search runs modally inside pressKey and
            // this handler has to drive it from there.
            session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
                sql = s.Query->sqlText();
                for (int i = 0; i < s.Query->fieldCount(); ++i)
                    captions << s.Query->field(i).fieldName();
                s.Query->first();
                // The assignment inside the condition is intended: the loop stops on the row whose
                // first column is 6003 and leaves the cursor there, so that OK takes that row. If
                // the rows run out, achou stays false.
                while (!s.Query->eof() && !(achou = s.Query->field(0).asInteger() == 6003))
                    s.Query->next();
                s.B_OKClick();
            });
            focus(ed.*p.edit);
            pressKey(ui::VK_F3, 0, ed.*p.edit);
            // Nothing pending means the handler ran, so the search did open and the captured SQL
            // and captions are filled.
            ASSERT_EQ(session->modal.pending(), 0);
            EXPECT_TRUE(achou);
            EXPECT_TRUE(sql.contains(QLatin1String("FROM TALMO_VEN.V_ENTIDADE E"))) << sql.toStdString();
            EXPECT_EQ(captions, (QStringList{QStringLiteral("Código"), QStringLiteral("Razão Social"),
                                             QStringLiteral("CNPJ"), QStringLiteral("Fantasia")}));
            EXPECT_EQ(field(ed, p.codigo).asInteger(), 6003);
            EXPECT_EQ(field(ed, p.id).asInteger(), fx::kTomador);
            EXPECT_EQ(field(ed, p.razao).asString(), QStringLiteral("TOMADOR ENTIDADE"));
        }
        closeEditor(ed);
    });
}

TEST_F(CteEditorPartesTest, TheTakersRoleLocksAndClearsATakerOfItsOwnOrOpensItWithItsData)
{
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        // a new CTe's taker is the sender: locked from the show on
        EXPECT_EQ(field(ed, "TOMADOR_PAPEL").asInteger(), 0);
        EXPECT_FALSE(ed.pnlDadosTomador->enabled());
        EXPECT_TRUE(ed.edtTomadorEntidade->readOnly());
        selectPage(ed.tbsTomador);

        // The columns a locked role sets to null. Together with the list below, which must come
        // through unchanged, they fix exactly how far the clearing goes.
        const char* const cleared[] = {
            "TOMADOR_CODIGO_ENTIDADE", "NOME_TOMADOR_ENT", "TOMADOR_CEP", "TOMADOR_LOGRADOURO", "TOMADOR_NUMERO",
            "TOMADOR_BAIRRO",          "TOMADOR_CIDADE",   "TOMADOR_UF",  "TOMADOR_PAIS",       "TOMADOR_ID_ENTIDADE"};
        const char* const kept[] = {"TOMADOR_RAZAO_SOCIAL",       "TOMADOR_NOME_FANTASIA",   "TOMADOR_CPF",
                                    "TOMADOR_TELEFONE",           "TOMADOR_EMAIL",           "TOMADOR_COMPLEMENTO",
                                    "TOMADOR_CIDADE_CODIGO_IBGE", "TOMADOR_PAIS_CODIGO_IBGE"};
        // Only the sender and the dispatcher lock the taker; the receiver and the recipient leave
        // it open just as "Outros" does.
        const struct {
            int role;
            bool locked;
        } roles[] = {{PapelRemetente, true},
                     {PapelExpedidor, true},
                     {PapelRecebedor, false},
                     {PapelDestinatario, false},
                     {PapelOutros, false}};
        for (const auto& r : roles) {
            SCOPED_TRACE(r.role);
            // a taker typed with the role "Outros", its copy given an address
            if (ed.rdgPapelTomador->itemIndex() != PapelOutros)
                pickRole(ed, PapelOutros);
            // Each round starts from an open taker, whatever role the round before left, because
            // typing the code needs an edit that is not read-only.
            ASSERT_TRUE(ed.pnlDadosTomador->enabled());
            EXPECT_FALSE(ed.edtTomadorEntidade->readOnly());
            typeAndLeave(ed.edtTomadorEntidade, QStringLiteral("6003"));
            ASSERT_EQ(field(ed, "TOMADOR_ID_ENTIDADE").asInteger(), fx::kTomador);
            // Columns the entity left empty get a filler, so that a null found later can only come
            // from the change of role.
            for (const char* c : cleared)
                if (field(ed, c).isNull())
                    field(ed, c).setAsString(QStringLiteral("1"));
            for (const char* c : kept)
                if (field(ed, c).isNull())
                    field(ed, c).setAsString(QStringLiteral("2"));
            // Taken after the fillers and before the role changes, so the comparison below shows
            // the effect of the role alone.
            QMap<QString, QString> before;
            for (const char* c : kept)
                before[QLatin1String(c)] = field(ed, c).asString();

            // For "Outros" nothing is clicked, and the round checks that the typed taker simply
            // stays.
            if (r.role != PapelOutros)
                pickRole(ed, r.role);
            EXPECT_EQ(field(ed, "TOMADOR_PAPEL").asInteger(), r.role);
            EXPECT_EQ(ed.pnlDadosTomador->enabled(), !r.locked);
            EXPECT_EQ(ed.edtTomadorEntidade->readOnly(), r.locked);
            // One comparison covers both outcomes: under a locked role each of these must be null,
            // under an open one none may be.
            for (const char* c : cleared)
                EXPECT_EQ(field(ed, c).isNull(), r.locked) << c;
            for (const char* c : kept)
                EXPECT_EQ(field(ed, c).asString(), before[QLatin1String(c)]) << c;
        }
        // back from a locked role, "Outros" opens an empty taker
        pickRole(ed, PapelExpedidor);
        pickRole(ed, PapelOutros);
        EXPECT_TRUE(ed.pnlDadosTomador->enabled());
        EXPECT_TRUE(field(ed, "TOMADOR_CODIGO_ENTIDADE").isNull());
        EXPECT_TRUE(ed.edtTomadorEntidade->text().isEmpty());
        closeEditor(ed);
    });
}

// Stored CTes are opened here and no role is clicked, so locking and clearing must follow from the
// stored role as the editor is shown.
TEST_F(CteEditorPartesTest, TheRoleHandlerActsWhileTheEditorIsShown)
{
    const struct {
        int id;
        int role;
        bool locked;
    } cases[] = {{9701, PapelExpedidor, true}, {9702, PapelDestinatario, false}, {9703, PapelOutros, false}};
    // Text values bring their own single quotes and numbers go bare. All three rows carry the same
    // taker, so the differences seen later come from the role.
    for (const auto& c : cases)
        addCte(c.id, {{QStringLiteral("tomador_papel"), QString::number(c.role)},
                      {QStringLiteral("tomador_id_entidade"), QString::number(fx::kTomador)},
                      {QStringLiteral("tomador_razao_social"), QStringLiteral("'TOMADOR ENTIDADE'")},
                      {QStringLiteral("tomador_cidade"), QStringLiteral("'SAO PAULO'")}});
    auto w = openRegister();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        altera(*w, c.id, [&](Editor& ed) {
            EXPECT_EQ(ed.rdgPapelTomador->itemIndex(), c.role);
            EXPECT_EQ(ed.pnlDadosTomador->enabled(), !c.locked);
            EXPECT_EQ(ed.edtTomadorEntidade->readOnly(), c.locked);
            // With the dispatcher's role the stored id and city are gone as soon as the editor is
            // open, while the company name checked below remains, the same split as after a click.
            EXPECT_EQ(field(ed, "TOMADOR_ID_ENTIDADE").isNull(), c.locked);
            EXPECT_EQ(field(ed, "TOMADOR_CIDADE").isNull(), c.locked);
            EXPECT_EQ(field(ed, "TOMADOR_RAZAO_SOCIAL").asString(), QStringLiteral("TOMADOR ENTIDADE"));
            if (!c.locked) {
                // The row was given only the taker's id, so the code 6003 shown here has been
                // looked up from it.
                EXPECT_EQ(ed.edtTomadorEntidade->text(), QStringLiteral("6003"));
            }
            closeEditor(ed);
        });
    }
}

TEST_F(CteEditorPartesTest, F3InTheEmitterCategoryAndCityCodesOpensTheirOwnSearches)
{
    auto w = openRegister();
    novo(*w, [&](Editor& ed) {
        // Built inside the callback because it holds pointers to the edits of this open editor.
        const struct {
            ui::DBEdit* edit;
            // A piece of SQL that tells the searches apart; the three city edits share one, so for
            // them the column is what distinguishes the case.
            const char* source;
            const char* column; // the column the choice goes into
        } cases[] = {
            {ed.edtEmitente, "GERAR_CONHECIMENTO_TRANSPORTE = 1", "EMITENTE_CODIGO_ENTIDADE"},
            {ed.edtCodigoCategoria, "FROM TALMO_FIS.CATEGORIA_CTE CCT", "ID_CATEGORIA_CTE"},
            {ed.dbeLocalEmissaoCidade, "FROM TALMO_FIN.CIDADE CDD", "CIDADE_LOCAL_EMISSAO_CODIGO"},
            {ed.dbeLocalInicioPrestacaoCidade, "FROM TALMO_FIN.CIDADE CDD", "CIDADE_INICIO_PRESTACAO_CODIGO"},
            {ed.dbeLocalFinalPrestacaoCidade, "FROM TALMO_FIN.CIDADE CDD", "CIDADE_FINAL_PRESTACAO_CODIGO"},
        };
        selectPage(ed.tbsDados);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.column);
            // Kept as a variant so that a null column compares as null instead of turning into 0
            // or an empty text.
            const QVariant before = field(ed, c.column).value();
            QString sql;
            session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
                sql = s.Query->sqlText();
                s.B_CancelaClick();
            });
            focus(c.edit);
            pressKey(ui::VK_F3, 0, c.edit);
            // Without this check a key that opened no search would leave the SQL empty and the
            // handler waiting for the next case.
            ASSERT_EQ(session->modal.pending(), 0);
            EXPECT_TRUE(sql.contains(QLatin1String(c.source))) << sql.toStdString();
            EXPECT_EQ(field(ed, c.column).value(), before); // cancelled: nothing chosen
        }
        closeEditor(ed);
    });
}
