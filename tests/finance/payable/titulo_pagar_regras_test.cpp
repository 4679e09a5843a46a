// The record rules of a payable title on the register's list, as the return wizard and the editor drive
// it: defaults, the checks before a post, the favoured account, the deletion rules, the audit row and the
// refund entry.
#include "finance/api/titulo_pagar_devolucao.h"
#include "frame/api/creation_point.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/conversion_error.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"

namespace {

using finance::TF_Titulo_Pagar;

// The tests write date fields as a QDateTime, so a day is passed as its midnight.
QDateTime dia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
// Counts from this machine's date, not the server's; negative days go back. With dias = -30 it
// gives midnight thirty days ago.
QDateTime hoje(int dias = 0) { return dia(QDate::currentDate().addDays(dias)); }

// The tests work on the dataset behind the list, without clicking through an editor: novo starts a
// row, posta posts it, grava saves it, and cancelUpdates drops what was posted but not saved.
class TituloPagarRegrasTest : public TitulosPagarTest {
protected:
    // The key -1 belongs to no title, so the list opens without rows and the row a test inserts is
    // the only one it holds. An editor passed in has to outlive the window that is returned.
    ui::FormPtr<TF_Titulo_Pagar> listaVazia(EditorDeTeste* editor = nullptr)
    {
        auto w = registro(editor);
        abre(*w, 0, -1, "N", "N", "N");
        return w;
    }
    // Posting is refused with that message; the row stays in insert state with the typed values.
    void recusado(TF_Titulo_Pagar& w, const QString& mensagem, const std::string& caso)
    {
        // The answer is queued before the post, because the message box appears during it.
        session->dialogs.answer(ui::mrOk, mensagem);
        EXPECT_FALSE(posta(w)) << caso;
        EXPECT_EQ(w.Q_TituloPagar->state(), db::DatasetState::Insert) << caso;
        EXPECT_EQ(session->dialogs.pending(), 0) << caso;
        // On an empty list this ends the helper before back() is called on it; the test that
        // called the helper goes on.
        ASSERT_FALSE(session->dialogs.messages().isEmpty()) << caso;
        EXPECT_EQ(session->dialogs.messages().back(), mensagem) << caso;
        // The refused row is still being inserted, so it is dropped and the boxes are forgotten.
        // Otherwise the next case would start on a half-typed row, and its last message could be
        // this one's.
        w.Q_TituloPagar->cancel();
        session->dialogs.clear();
    }
};

} // namespace

// Company and place of payment are chosen independently: the company from the combo, or the
// current one when the combo holds 0; the place from the current company's parameter, or that
// company itself when the parameter is NULL.
TEST_F(TituloPagarRegrasTest, ANewTitleTakesTheCompanyThePlaceOfPaymentOfTheCurrentCompanyAndTheUsersSpecies)
{
    auto w = listaVazia();
    w->Q_Empresa->open();
    // The four cases pair both sources. With the combo on 2 and no parameter, for example, the
    // title goes to company 2 but its place of payment stays 1, the current company and not the
    // chosen one.
    const struct {
        qint64 caixa;
        const char* localParametro; // TALMO_FIN.PARAMETROS of the current company (1)
        qint64 empresa, local;
    } casos[] = {{0, "NULL", 1, 1}, {2, "NULL", 2, 1}, {0, "2", 1, 2}, {2, "2", 2, 2}};
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE talmo_fin.parametros SET codigo_empresa_local_tit_pagar = %1 WHERE codigo_empresa = 1")
                 .arg(QLatin1String(c.localParametro)));
        // Set before the insert, since the defaults are filled in when the row is created and are
        // read right after it.
        w->Combo_Empresa->setKeyValue(c.caixa);
        w->Q_TituloPagar->insert();
        db::Dataset& t = *w->Q_TituloPagar;
        const std::string caso = "caixa " + std::to_string(c.caixa) + " local " + c.localParametro;
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), c.empresa) << caso;
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asInteger(), c.local) << caso;
        EXPECT_EQ(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).asString(),
                  c.local == 1 ? QStringLiteral("EMPRESA UM") : QStringLiteral("EMPRESA DOIS"))
            << caso;
        // The index follows the title's company and not its place of payment: 1 for company 1, 2
        // for company 2.
        EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO_INDICE")).asInteger(), c.empresa == 1 ? 1 : 2) << caso;
        // The key is drawn from the sequence during the insert, so it equals the sequence's last
        // value as long as nobody else draws one in between.
        EXPECT_EQ(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asString(),
                  value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_titulo_pagar")))
            << caso;
        EXPECT_EQ(t.fieldByName(QStringLiteral("ORIGEM")).asString(), QStringLiteral("D"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString(), QStringLiteral("00"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("TIPO_DESCONTO")).asString(), QStringLiteral("P"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).asString(), QStringLiteral("%"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("USUARIO_CRIACAO")).asString(), value(QStringLiteral("SELECT session_user")));
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate(), QDate::currentDate());
        // The abatement is a real zero, not an empty field, and the next line asks the same of the
        // value: it must not be null.
        EXPECT_EQ(t.fieldByName(QStringLiteral("ABATIMENTO")).asDecimal(), db::Decimal());
        EXPECT_FALSE(t.fieldByName(QStringLiteral("VALOR")).isNull());
        w->Q_TituloPagar->cancel();
    }
    // The species: "DUP", else "TIT", else any other the user may use.
    const struct {
        // The species this user may use, granted again for each case before the insert. With none
        // granted the field stays empty rather than taking a species the post would refuse.
        QStringList permitidas;
        const char* esperada;
    } especies[] = {{{"DUP", "TIT"}, "DUP"}, {{"TIT", "X"}, "TIT"}, {{"X"}, "X"}, {{}, ""}};
    for (const auto& e : especies) {
        permiteEspecies(e.permitidas);
        w->Q_TituloPagar->insert();
        EXPECT_EQ(w->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString(), QLatin1String(e.esperada))
            << e.permitidas.join(QLatin1Char(',')).toStdString();
        w->Q_TituloPagar->cancel();
    }
}

// Each case starts from a row that would pass and spoils one thing, so the message that appears
// belongs to that one change.
TEST_F(TituloPagarRegrasTest, EachCheckRefusesWithItsOwnTextAndKeepsTheRowInInsert)
{
    auto w = listaVazia();
    const struct {
        const char* caso;
        // Runs on the fresh row just before the post. Where a check applies to one origin alone,
        // the function sets the origin too: "C" reads the document as an enrolment, "T" asks for a
        // contract.
        std::function<void(db::Dataset&)> digita;
        // Compared whole, including the blank at the end of several texts. The two contract cases
        // share a message, as the wrong supplier and the wrong type are refused alike.
        const char* mensagem;
    } casos[] = {
        {"supplier unknown", [](db::Dataset& t) { set(t, "RAZAO_SOCIAL_FORNECEDOR", QVariant()); },
         "Fornecedor inexistente ou inativo!"},
        {"enrolment of another company",
         [](db::Dataset& t) {
             set(t, "ORIGEM", QStringLiteral("C"));
             set(t, "DOCUMENTO", QStringLiteral("802"));
         },
         "A matrícula informada não pertence a mesma empresa do título!"},
        {"supplier inactive",
         [](db::Dataset& t) { set(t, "CODIGO_FORNECEDOR", pag::kFornecedorSituacaoInativa); },
         "ATENÇÃO: Este fornecedor está inativo !"},
        {"supplier's entity inactive",
         [](db::Dataset& t) { set(t, "CODIGO_FORNECEDOR", pag::kFornecedorEntidadeInativa); },
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"contract missing", [](db::Dataset& t) { set(t, "ORIGEM", QStringLiteral("T")); },
         "É necessário informar o contrato !"},
        {"contract of another supplier",
         [](db::Dataset& t) {
             set(t, "ORIGEM", QStringLiteral("T"));
             set(t, "ID_CONTRATO", pag::kContratoOutro);
         },
         "Este contrato não pertence a este fornecedor !"},
        {"contract of another type",
         [](db::Dataset& t) {
             set(t, "ORIGEM", QStringLiteral("T"));
             set(t, "ID_CONTRATO", pag::kContratoTipoErrado);
         },
         "Este contrato não pertence a este fornecedor !"},
        {"company not permitted", [](db::Dataset& t) { set(t, "CODIGO_EMPRESA", 3); },
         "Empresa não permitida para este usuário! "},
        {"place of payment not permitted", [](db::Dataset& t) { set(t, "CODIGO_EMPRESA_LOCAL", 3); },
         "Local de Cobrança não permitido para este usuário! "},
        {"discount without date",
         [](db::Dataset& t) { set(t, "DESCONTO", QVariant::fromValue(db::Decimal::fromUnits(5, 0))); },
         "Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, "
         "verifique!"},
        {"species not allowed", [](db::Dataset& t) { set(t, "CODIGO_ESPECIE", QStringLiteral("9")); },
         "Espécie de título não permitida para o usuário! Por favor, verifique!"},
    };
    for (const auto& c : casos) {
        novo(*w);
        c.digita(*w->Q_TituloPagar);
        recusado(*w, QString::fromUtf8(c.mensagem), c.caso);
    }
    // A refused post must not leave anything in the table, so after all the cases there is still
    // no title.
    EXPECT_EQ(titulos(), 0);

    // What passes: a contract of the supplier or of none, an own enrolment, no discount without a date.
    for (int contrato : {pag::kContratoFornecedor, pag::kContratoLivre}) {
        // The counterpart to the refusals: a contract of this supplier and one bound to no
        // supplier both pass with origin "T".
        novo(*w);
        set(*w->Q_TituloPagar, "ORIGEM", QStringLiteral("T"));
        set(*w->Q_TituloPagar, "ID_CONTRATO", contrato);
        EXPECT_TRUE(posta(*w)) << contrato;
        // The row was posted to the dataset but not saved, so this drops it and the next round
        // begins with an empty list again.
        w->Q_TituloPagar->cancelUpdates();
    }
    novo(*w);
    set(*w->Q_TituloPagar, "ORIGEM", QStringLiteral("C"));
    set(*w->Q_TituloPagar, "DOCUMENTO", QStringLiteral("801"));
    // Enrolment 801 passes where 802 was refused above; the difference is the company it belongs
    // to.
    EXPECT_TRUE(posta(*w));
    w->Q_TituloPagar->cancelUpdates();
    // An enrolment that is no number stops the post with the conversion error.
    novo(*w);
    set(*w->Q_TituloPagar, "ORIGEM", QStringLiteral("C"));
    set(*w->Q_TituloPagar, "DOCUMENTO", QStringLiteral("8O1"));
    // The document has the letter O in the middle. Here the post ends in an exception and not in a
    // message box, so post is called directly and no answer is queued.
    EXPECT_THROW(w->Q_TituloPagar->post(), frame::ConversionError);
    EXPECT_EQ(w->Q_TituloPagar->state(), db::DatasetState::Insert);
    w->Q_TituloPagar->cancel();
}

// The bounds are tried from both sides: 0 is refused and 0.01 saved, a due date on the issue day
// is saved and one a day earlier refused. Both due dates are checked, the original as well as the
// current one.
TEST_F(TituloPagarRegrasTest, AValueAboveZeroThatFitsAndDueDatesFromTheIssueOnAreWhatASaveTakes)
{
    auto w = listaVazia();
    const QString zero = QStringLiteral("O valor do título deve ser maior que zero!");
    const QString antes = QStringLiteral("A data de vencimento não pode ser anterior à data de emissão!");
    const struct {
        const char* caso;
        const char* valor; // null: empty
        // Offsets rather than dates, so the cases do not depend on the day the test runs; -1 means
        // the day before the issue.
        int vencimentoOriginal, vencimento; // days after the issue
        QString mensagem; // empty: saved
    } casos[] = {
        {"zero", "0", 10, 10, zero},
        {"negative", "-0.01", 10, 10, zero},
        {"empty", nullptr, 10, 10, zero},
        {"a cent", "0.01", 10, 10, {}},
        {"the largest the column holds", "9999999999999.99", 10, 10, {}},
        {"due on the issue day", "100", 0, 0, {}},
        {"due the day before the issue", "100", 0, -1, antes},
        {"first due date before the issue", "100", -1, 5, antes},
    };
    for (const auto& c : casos) {
        novo(*w);
        db::Query& t = *w->Q_TituloPagar;
        db::Decimal valor;
        // An absent value becomes an empty field, which must be refused with the same text as
        // zero.
        if (c.valor)
            ASSERT_TRUE(db::Decimal::parse(QString::fromLatin1(c.valor), valor)) << c.caso;
        set(t, "VALOR", c.valor ? QVariant::fromValue(valor) : QVariant());
        // Read from the row and not from the clock, so the offsets count from the very date the
        // check compares with.
        const QDate emissao = t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
        set(t, "DATA_VENCIMENTO_ORIGINAL", dia(emissao.addDays(c.vencimentoOriginal)));
        set(t, "DATA_VENCIMENTO", dia(emissao.addDays(c.vencimento)));
        if (!c.mensagem.isEmpty()) {
            recusado(*w, c.mensagem, c.caso);
            continue;
        }
        // Read before saving, as this key is what finds the stored row afterwards.
        const qint64 chave = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger();
        grava(*w);
        // The column gives back two decimals. A case written without a point gets ".00" added, so
        // "100" is compared as "100.00", while "0.01" stays as it is.
        EXPECT_EQ(coluna(chave, "valor"), QString::fromLatin1(c.valor).contains(QLatin1Char('.'))
                                              ? QString::fromLatin1(c.valor)
                                              : QString::fromLatin1(c.valor) + QStringLiteral(".00"))
            << c.caso;
    }
    // The cent, the largest value and the title due on its issue day were saved; the five refused
    // cases left no row.
    EXPECT_EQ(titulos(), 3);
    // one digit more than the column holds: the field refuses it where it is typed, keeping what it had
    novo(*w);
    // Typed text goes through the field itself, which refuses it before any post. The value tried
    // has 14 digits before the point, one more than the largest value saved above.
    db::Field& valor = w->Q_TituloPagar->fieldByName(QStringLiteral("VALOR"));
    const QString tinha = valor.asString();
    session->dialogs.answer(ui::mrOk, QStringLiteral("Valor maior que o permitido!"));
    EXPECT_THROW(valor.setText(QStringLiteral("10000000000000")), ui::Abort);
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(valor.asString(), tinha);
    // The refused text has not spoiled the row: with the value it had before, it can still be
    // posted.
    EXPECT_TRUE(posta(*w));
    w->Q_TituloPagar->cancelUpdates();
}

// The limit includes its last day: with 60 days set, 60 passes and 61 is refused. Without cost
// rows it is not applied, so even 400 days pass.
TEST_F(TituloPagarRegrasTest, TheDueDateHorizonHoldsOnlyWithCostRows)
{
    // Declared before the window, so it is destroyed after it; the window holds a pointer to this
    // editor.
    EditorDeTeste editor;
    auto w = listaVazia(&editor);
    exec(QStringLiteral("UPDATE talmo_fin.parametros SET dias_vencimento_futuro_pagar = 60 WHERE codigo_empresa = 1"));
    const struct {
        bool rateio;
        int dias;
        bool passa;
    } casos[] = {{true, 60, true}, {true, 61, false}, {false, 61, true}, {false, 400, true}};
    for (const auto& c : casos) {
        // The editor says whether there are cost rows. It is set before the post, during which the
        // check asks for it.
        editor.rateio = c.rateio;
        novo(*w);
        set(*w->Q_TituloPagar, "DATA_VENCIMENTO", hoje(c.dias));
        const std::string caso = std::to_string(c.rateio) + " " + std::to_string(c.dias);
        if (c.passa) {
            EXPECT_TRUE(posta(*w)) << caso;
            w->Q_TituloPagar->cancelUpdates();
        } else {
            // The 60 in the text is the parameter set above, so a change of one needs a change of
            // the other.
            recusado(*w, QStringLiteral("Data vencimento maior que 60 dias!"), caso);
        }
    }
}

// With 3 days set, the window runs from three days ago to today, both included: 0 and -3 pass, -4
// and 1 are refused. It applies to a new title of origin "D", the default of a new row.
TEST_F(TituloPagarRegrasTest, ATypedTitleIsHeldToTheIssueDateWindowAnEditedOneIsNot)
{
    EditorDeTeste editor;
    auto w = listaVazia(&editor);
    exec(QStringLiteral("INSERT INTO talmo_fis.parametro_contabil (nome, valor_n) VALUES ('p$dias_emissao_titulo_avulso', 3)"));
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The text has a carriage return and a blank between its two sentences, and the dates are
    // those of the machine's today; both have to match the message exactly.
    const QString janela = QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ")
                           + QDate::currentDate().addDays(-3).toString(formato) + QStringLiteral(" e ")
                           + QDate::currentDate().toString(formato);
    for (int dias : {0, -3, -4, 1}) {
        // Emptied for each round, so a call found later was made by this post and not by the one
        // before.
        editor.chamadas.clear();
        novo(*w);
        set(*w->Q_TituloPagar, "DATA_EMISSAO", hoje(dias));
        const bool dentro = dias == 0 || dias == -3;
        if (dentro) {
            EXPECT_TRUE(posta(*w)) << dias;
            // An accepted issue date is also reported to the editor, which is told to lock it.
            EXPECT_TRUE(editor.chamadas.contains(QStringLiteral("bloqueiaDataEmissao"))) << dias;
            w->Q_TituloPagar->cancelUpdates();
        } else {
            recusado(*w, janela, std::to_string(dias));
        }
    }
    // Another origin, or a title being changed, is not held to it.
    novo(*w);
    set(*w->Q_TituloPagar, "ORIGEM", QStringLiteral("P"));
    set(*w->Q_TituloPagar, "DATA_EMISSAO", hoje(-30));
    // Thirty days back lies far outside the window, so passing here shows that origin "P" skips
    // the check altogether.
    EXPECT_TRUE(posta(*w));
    w->Q_TituloPagar->cancelUpdates();
    addTitulo(301, {{QStringLiteral("data_emissao"), QStringLiteral("current_date - 30")}});
    abre(*w, 0, 301, "N", "N", "N");
    w->Q_TituloPagar->edit();
    set(*w->Q_TituloPagar, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(12000, 2)));
    // The stored title was issued 30 days ago and is merely changed in value, to 120.00. Were
    // edits held to the window, an old title could no longer be changed.
    EXPECT_TRUE(posta(*w));
}

// What is typed is not always what is stored: the abatement, the bank number, the empty charges
// and the favoured party's account are worked out on the way to the table, so the columns are read
// back after saving.
TEST_F(TituloPagarRegrasTest, SavingStoresTheDerivedValuesAndTheFavouredAccount)
{
    auto w = listaVazia();
    // This approval belongs to a different title and must not affect the one being saved.
    addTitulo(9409); // another title's approval
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo) VALUES (9409, 'A')"));
    // Without abatement occurrences a typed abatement is stored as 0; an empty bank number as "."; empty
    // charges as 0; the favoured supplier's account is derived.
    novo(*w);
    // The reference stays good for the second half of the test too: opening the list on another
    // key reloads this same dataset.
    db::Query& t = *w->Q_TituloPagar;
    const qint64 chave = t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger();
    set(t, "ABATIMENTO", QVariant::fromValue(db::Decimal::fromUnits(10, 0)));
    // Emptied on purpose, the bank number included, so that the save has to supply the stored
    // substitutes itself.
    for (const char* c : {"MULTA", "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESPESAS", "NUMERO_TITULO_BANCO"})
        set(t, c, QVariant());
    set(t, "CODIGO_FAVORECIDO", pag::kFavorecido);
    set(t, "DESC_TIPO_DESCONTO", QStringLiteral("$"));
    grava(*w);
    // The typed 10 is gone: there is no abatement occurrence for this title, and their sum is what
    // counts.
    EXPECT_EQ(coluna(chave, "abatimento"), QStringLiteral("0.00"));
    EXPECT_EQ(coluna(chave, "numero_titulo_banco"), QStringLiteral("."));
    for (const char* c : {"multa", "juros_multa", "juros_mora", "despesas"})
        EXPECT_EQ(coluna(chave, c), QStringLiteral("0.00")) << c;
    // Compared as a number and not as text, so it does not matter how many decimals this column
    // returns.
    EXPECT_EQ(coluna(chave, "mora_diaria").toDouble(), 0.0);
    EXPECT_EQ(coluna(chave, "id_conta_corrente_entidade"), QString::number(pag::kContaFavorecido));
    // The row is typed with the sign and stored with the letter: "$" becomes "V", as "%" stands
    // for "P".
    EXPECT_EQ(coluna(chave, "tipo_desconto"), QStringLiteral("V"));
    EXPECT_EQ(coluna(chave, "valor"), QStringLiteral("250.50"));
    EXPECT_EQ(coluna(chave, "data_emissao"), QDate::currentDate().toString(Qt::ISODate));
    // With abatement occurrences of 7.50 a typed 10 is stored as 7.50; no favoured party clears the account.
    exec(QStringLiteral("INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar,"
                        " sequencial_titulo_pagar, complemento) VALUES (1, 1, %1, '5,00'), (2, 1, %1, '2.50'),"
                        " (3, 2, %1, '99')")
             .arg(chave));
    // Opened again after the occurrences were inserted. "5,00" and "2.50" add up to 7.50, so comma
    // and point are both read as decimal signs; the 99 belongs to another occurrence and is left
    // out.
    abre(*w, 0, chave, "N", "N", "N");
    t.edit();
    set(t, "ABATIMENTO", QVariant::fromValue(db::Decimal::fromUnits(10, 0)));
    set(t, "CODIGO_FAVORECIDO", 0);
    grava(*w);
    EXPECT_EQ(coluna(chave, "abatimento"), QStringLiteral("7.50"));
    // An empty text from coluna stands for NULL: with the party set to 0 the account derived
    // earlier must not stay behind.
    EXPECT_EQ(coluna(chave, "id_conta_corrente_entidade"), QString());
}

// A refusal needs three things at once: approval in use, a species that requires it, and another
// party in place of the present one. Each passing case takes away one of them.
TEST_F(TituloPagarRegrasTest, TheFavouredPartyOfAnApprovedTitleStaysWhileApprovalIsInUse)
{
    addTitulo(401, {{QStringLiteral("situacao_aprovacao"), QStringLiteral("'A'")},
                    {QStringLiteral("codigo_favorecido"), QString::number(pag::kFavorecido)}});
    addTitulo(402, {{QStringLiteral("situacao_aprovacao"), QStringLiteral("'A'")},
                    {QStringLiteral("sequencial_especie_titulo"), QString::number(pag::kEspecieTit)}});
    auto w = registro();
    const QString trava = QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso "
                                         "necessário desfaça o processo de aprovação!");
    // The first case has all three and is refused. Setting the party to 0 removes it and passes,
    // as does the same title with approval switched off, or a title whose species needs no
    // approval.
    const struct {
        qint64 chave;
        int aprovacao;
        QVariant favorecido;
        bool passa;
    } casos[] = {
        {401, 1, QVariant(pag::kFornecedorEntidadeInativa + 0), false}, // species needs approval
        {401, 1, QVariant(0), true},                                     // removing the party
        {401, 0, QVariant(5001), true},                                  // approval not in use
        {402, 1, QVariant(pag::kFavorecido), true},                      // species without approval
    };
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET aprovacao_pagamento = %1").arg(c.aprovacao));
        // Opened again for each case, after the setting is written, so every edit starts from the
        // stored party.
        abre(*w, 0, c.chave, "N", "N", "N");
        w->Q_TituloPagar->edit();
        set(*w->Q_TituloPagar, "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("TRANSPORTES ALFA LTDA"));
        set(*w->Q_TituloPagar, "CODIGO_FAVORECIDO", c.favorecido);
        const std::string caso = std::to_string(c.chave) + " " + std::to_string(c.aprovacao);
        if (c.passa) {
            EXPECT_TRUE(posta(*w)) << caso;
        } else {
            session->dialogs.answer(ui::mrOk, trava);
            EXPECT_FALSE(posta(*w)) << caso;
            // The refusal leaves the row being edited with what was typed, the same as a refused
            // new title stays in insert.
            EXPECT_EQ(w->Q_TituloPagar->state(), db::DatasetState::Edit) << caso;
        }
        // Drops the change whether it was posted or refused, so title 401 still has its original
        // party when the next case opens it.
        w->Q_TituloPagar->cancelUpdates();
    }
}

// Two separate rules guard a deletion. The origin is asked first and counts only for a list shown
// to the user; the approval trail is asked afterwards and only while approval is in use.
TEST_F(TituloPagarRegrasTest, DeletionFollowsTheOriginWhenShownAndTheApprovalTrail)
{
    // The position in this text is also the key: the title of origin number i is 500 + i, so "M"
    // at position 4 is title 504.
    const char* origens = "DPCLMTAO";
    for (int i = 0; i < 8; ++i)
        addTitulo(500 + i, {{QStringLiteral("origem"), QStringLiteral("'%1'").arg(QLatin1Char(origens[i]))}});
    auto w = registro();
    const QString daTela = QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, "
                                          "Contratos, Adiantamentos e Conversão por suas respectivas Telas!");
    // Shown ("T"): M, T, A and O are refused; hidden ("O"): every origin passes to the approval check.
    for (const char* vOrigem : {"T", "O"}) {
        // "T" is the list shown to the user, "O" the hidden one, which other windows use and which
        // may delete titles of any origin.
        w->v_origem = QLatin1String(vOrigem);
        for (int i = 0; i < 8; ++i) {
            abre(*w, 0, 500 + i, "N", "N", "N");
            const bool daOutraTela = QByteArray("MTAO").contains(origens[i]) && vOrigem[0] == 'T';
            if (daOutraTela)
                session->dialogs.answer(ui::mrOk, daTela);
            bool recusou = false;
            // A refusal arrives as Abort. It is caught so that both outcomes end in a flag that
            // can be compared with the expected one.
            try {
                w->Q_TituloPagar->del();
            } catch (const ui::Abort&) {
                recusou = true;
            }
            EXPECT_EQ(recusou, daOutraTela) << vOrigem << origens[i];
            // The deletion was not saved, so the title returns and the second round finds all
            // eight again.
            w->Q_TituloPagar->cancelUpdates();
        }
    }
    // The approval trail, while approval is in use: approved before endorsed before rejected.
    addTitulo(520);
    exec(QStringLiteral("UPDATE talmo.config_talmo SET aprovacao_pagamento = 1"));
    // The steps are inserted in the opposite order of their rank. With "RVA" the approval is found
    // although the rejection was entered first, and each shorter trail lets the next message
    // through.
    const struct {
        const char* tipos;
        const char* mensagem;
    } trilhas[] = {{"RVA", "Atenção! Não é permitido excluir um título já aprovado!"},
                   {"RV", "Atenção! Não é permitido excluir um título já vistado!"},
                   {"R", "Atenção! Não é permitido excluir um título reprovado!"}};
    for (const auto& tr : trilhas) {
        // The trail is built anew for each case; an approval left from the first would answer for
        // the others.
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_aprovacao"));
        for (const char* t = tr.tipos; *t; ++t)
            exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo, usuario,"
                                " data) VALUES (520, '%1', 'APROVADOR', localtimestamp)")
                     .arg(QLatin1Char(*t)));
        abre(*w, 0, 520, "N", "N", "N");
        session->dialogs.answer(ui::mrOk, QString::fromUtf8(tr.mensagem));
        // Here the exception is required, so a deletion that went through fails the test even if
        // the box had appeared.
        EXPECT_THROW(w->Q_TituloPagar->del(), ui::Abort) << tr.tipos;
        w->Q_TituloPagar->cancelUpdates();
    }
    // Approval not in use: the trail is not asked, the database keeps a title with a trail; without one the
    // delete through "&Exclui" reaches the table.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET aprovacao_pagamento = 0"));
    abre(*w, 0, 520, "N", "N", "N");
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    // With approval off the program does not ask, and the table itself refuses. That error comes
    // from the database and so is looked at by part of its text.
    try {
        w->B_ExcluiClick();
        ADD_FAILURE() << "a title with an approval trail was deleted";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não pode ser excluído: possui aprovações"))) << e.message().toStdString();
    }
    // The row is still there with its origin, so the failed deletion has left nothing half done.
    EXPECT_EQ(coluna(520, "origem"), QStringLiteral("D"));
    exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar_aprovacao"));
    abre(*w, 0, 520, "N", "N", "N");
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    w->B_ExcluiClick();
    // coluna gives an empty text when there is no such row, which here means the title has really
    // gone.
    EXPECT_EQ(coluna(520, "origem"), QString());
}

// The switch works the other way round from what one may expect: 0 writes the row, while 1 and
// NULL do not. The text passed in is emptied once it has been dealt with and left as it was when
// the switch is off.
TEST_F(TituloPagarRegrasTest, TheAuditRowIsWrittenOnlyWhenTheSwitchIsZeroAndNeverStopsTheSave)
{
    auto w = registro();
    // Counts the whole table, so the tests below empty it before they look for a row of their own.
    const auto linhas = [] { return value(QStringLiteral("SELECT count(*) FROM talmo.log_talmo")).toInt(); };
    for (const char* chave : {"NULL", "1"}) {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET ativa_log_auditoria = %1").arg(QLatin1String(chave)));
        QString log = QStringLiteral("Chave: 1");
        w->Registra_Log_Talmo(log, QStringLiteral("Exclusão"), QStringLiteral("F_Titulo_Pagar"));
        EXPECT_EQ(log, QStringLiteral("Chave: 1")) << chave;
        EXPECT_EQ(linhas(), 0) << chave;
    }
    exec(QStringLiteral("UPDATE talmo.config_talmo SET ativa_log_auditoria = 0"));
    // The quotes are part of the text. They must arrive in the table exactly as given, doubled
    // ones included, and must not end the statement early.
    QString log = QStringLiteral("Número: 'O''Brien'; Valor: 1,00");
    w->Registra_Log_Talmo(log, QStringLiteral("Exclusão"), QStringLiteral("F_Titulo_Pagar"));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT usuario || '|' || form || '|' || action || '|' || observacao"
                                   " FROM talmo.log_talmo")),
              value(QStringLiteral("SELECT session_user")) + QStringLiteral("|F_Titulo_Pagar|Exclusão|Número: 'O''Brien'; Valor: 1,00"));
    // A row the table refuses is skipped: Log emptied as if written, the transaction around it goes on.
    exec(QStringLiteral("DELETE FROM talmo.log_talmo"));
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    addTitulo(601);
    // An update of the title is made first in the same transaction, so that it can be seen
    // afterwards whether the refused audit row took it down.
    base.startTransaction();
    db::Query q(QStringLiteral("Q_Teste"));
    q.setSql(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET valor = 5 WHERE sequencial_titulo_pagar = 601"));
    q.execSql();
    // 5000 characters are more than the table accepts. In PostgreSQL a failed statement blocks its
    // transaction until a rollback, so the refusal has to be contained for the commit below to
    // keep the update.
    QString longo(5000, QLatin1Char('x'));
    w->Registra_Log_Talmo(longo, QStringLiteral("Alteração"), QStringLiteral("F_Titulo_Pagar"));
    EXPECT_TRUE(longo.isEmpty());
    base.commit();
    // The update made before the refused row was committed, while the audit table stayed empty.
    EXPECT_EQ(coluna(601, "valor"), QStringLiteral("5.00"));
    EXPECT_EQ(linhas(), 0);
    // Outside a transaction as well.
    QString outro(5000, QLatin1Char('y'));
    w->Registra_Log_Talmo(outro, QStringLiteral("Alteração"), QStringLiteral("F_Titulo_Pagar"));
    EXPECT_TRUE(outro.isEmpty());
    // A delete through "&Exclui" writes its text in the delete's transaction.
    abre(*w, 0, 601, "N", "N", "N");
    // The confirmation is queued before the click. The title goes and its audit row is written
    // along with it.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    w->B_ExcluiClick();
    EXPECT_EQ(coluna(601, "valor"), QString());
    // The settlement date is empty and the paid value 0,00 because the title was never paid; the
    // 5,00 is the value updated above. The query returns this text alone because the refused rows
    // left nothing behind.
    EXPECT_EQ(value(QStringLiteral("SELECT observacao FROM talmo.log_talmo")),
              QStringLiteral("Número: P-601; Emissao: ") + tests::serverToday().toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral("; Vencimento: ")
                  + tests::serverToday().addDays(10).toString(QStringLiteral("dd/MM/yyyy"))
                  + QStringLiteral("; Valor: 5,00; Baixa: ; Valor Pago: 0,00"));
}

// The answer is the key of the title just saved, or 0. Title 701 is there so that an answer taken
// from the list's current row would be seen.
TEST_F(TituloPagarRegrasTest, TheRefundEntryAnswersTheSavedKeyOrZeroNeverTheListsCurrentRow)
{
    addTitulo(701);
    // Without an editor the entry names it.
    finance::editorTituloPagarCreation().install({});
    // With no editor installed the call ends in an exception, and the global window pointer must
    // be null again afterwards, or the next entry would find a window that is gone.
    EXPECT_THROW(finance::tituloPagarDevolucaoCreation().create(nullptr, 1, pag::kFornecedor, 80),
                 frame::WindowNotAvailable);
    EXPECT_EQ(finance::F_Titulo_Pagar, nullptr);

    EditorDeTeste editor;
    // The function keeps a reference to the local editor and hands it the window's dataset; the
    // editor then works on the very row the window has inserted.
    finance::editorTituloPagarCreation().install(
        [&editor](TF_Titulo_Pagar* w) -> finance::EditorTituloPagar* {
            editor.tabela = w->Q_TituloPagar;
            return &editor;
        });
    // Saved: the refund's values on a new title of the first company.
    editor.aoMostrar = [&](db::Query& t) {
        // Asserted because the next lines go through the pointer. This runs while the entry is
        // open, the one time in this test when the pointer is set.
        ASSERT_NE(finance::F_Titulo_Pagar, nullptr);
        // The window is open in its hidden form, with origin "O" and the refund flag on, and the
        // new row is already in insert when the editor is shown.
        EXPECT_EQ(finance::F_Titulo_Pagar->utiliza_devolucao, 1);
        EXPECT_EQ(finance::F_Titulo_Pagar->v_origem, QStringLiteral("O"));
        EXPECT_EQ(t.state(), db::DatasetState::Insert);
        set(t, "CODIGO_EMPRESA", qint64(finance::F_Titulo_Pagar->v_EmpresaDevolucao));
        set(t, "CODIGO_FORNECEDOR", qint64(finance::F_Titulo_Pagar->v_ClienteDevolucao));
        set(t, "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("TRANSPORTES ALFA LTDA"));
        set(t, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(8000, 2)));
        // Saves the row in the way an editor does; without it the entry would count as abandoned.
        frame::saveRow(t, {});
    };
    const double salvo = TF_Titulo_Pagar::EntradaDevolucao(nullptr, 1, pag::kFornecedor, 80);
    // The key comes back as a double, so zero is the mark for nothing saved and anything above it
    // is a key.
    EXPECT_GT(salvo, 0);
    EXPECT_EQ(coluna(qint64(salvo), "valor"), QStringLiteral("80.00"));
    EXPECT_TRUE(editor.ativa);
    EXPECT_FALSE(editor.parcela);
    EXPECT_EQ(finance::F_Titulo_Pagar, nullptr);
    // Abandoned: the list's current row is another title, the answer is 0.
    editor.aoMostrar = [](db::Query& t) { t.cancel(); };
    // Cancelling leaves no row to save. 701 and the refund title are both in the table, yet the
    // answer must not be one of their keys.
    EXPECT_EQ(TF_Titulo_Pagar::EntradaDevolucao(nullptr, 1, pag::kFornecedor, 80), 0.0);
    // The title from the start and the one refund saved; the abandoned entry added none.
    EXPECT_EQ(titulos(), 2);
}

// Both keys are taken before either title is saved, so a key worked out from the highest stored
// one would be the same for both stations.
TEST_F(TituloPagarRegrasTest, TwoStationsEnteringTitlesAtOnceGetKeysOfTheirOwn)
{
    // Each station takes its key from the sequence when the row is created, before either saves.
    auto w = listaVazia();
    novo(*w);
    const qint64 primeira = w->Q_TituloPagar->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger();
    // A second connection stands for the other station, so the two draws come from separate
    // sessions on the same sequence.
    db::Connection outra(tests::conninfo());
    const qint64 segunda = outra.exec(QStringLiteral("SELECT nextval('talmo_fin.sq_titulo_pagar')")).value(0, 0).toLongLong();
    EXPECT_NE(primeira, segunda);
    // The station that drew second saves first. The first one must still be able to save with its
    // lower key.
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa) VALUES (%1, 1)")
             .arg(segunda));
    grava(*w);
    // Both titles are in the table, so neither save ran into the other's key.
    EXPECT_EQ(titulos(), 2);
}
