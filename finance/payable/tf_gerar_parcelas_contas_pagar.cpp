/*
 * Dialog that creates further instalments of a payable title by copying its row in the database.
 * The user gives a count, a rule for the due dates and whether the copies keep the title's origin
 * or become forecasts; the button then saves the source title, reads the choices and makes the
 * instalments one by one. Each has its own transaction covering the number check, the title and
 * its cost rows, so those already made stay if a later one fails. The form reads the source
 * through the detail form that owns it.
 */
#include "finance/payable/tf_gerar_parcelas_contas_pagar.h"
#include "finance/common/instalment_dates.h"
#include "finance/common/instalment_window.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/titulo_pagar_texto.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace finance {

namespace {

db::Connection& conexaoParcelasPagar() { return db::Database::byName(QStringLiteral("Data_Base")).connection(); }

const QString kFormatoParcelaPagar = QStringLiteral("##,###,##0.00");

// The copy of the source title: the instalment's own key, number, due dates, value, origin, issue date, place
// of payment and creator; the rest copied as it is.
const char* const kSqlParcelaPagar = R"SQL(
INSERT /*PRG #6123*/ INTO TALMO_FIN.TITULO_PAGAR
  (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, ORIGEM, DATA_EMISSAO,
   CODIGO_EMPRESA_LOCAL, CODIGO_USUARIO, USUARIO_CRIACAO,
   CODIGO_EMPENHO, CODIGO_FORNECEDOR, MULTA, MORA_DIARIA, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO,
   SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO,
   CODIGO_OBJETO_CUSTO, CODIGO_BANCO, DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, ID_CONTRATO,
   VALOR_JUROS, OBSERVACAO, MODALIDADE_PAGAMENTO, CAMPO_LIVRE, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR,
   CODIGO_BANCO_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_DOCUMENTO, FINALIDADE_DOC,
   TIPO_CONTA, INSTRUCAO, CARTEIRA, FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, NOSSO_NUMERO)
SELECT $1, $2, CAST($3 AS DATE), CAST($3 AS DATE), $4, CAST($5 AS VARCHAR),
       CASE WHEN CAST($5 AS VARCHAR) = 'P' THEN CAST($6 AS DATE) ELSE T.DATA_EMISSAO END,
       CASE WHEN CAST($5 AS VARCHAR) = 'P' THEN CAST($7 AS INTEGER) ELSE T.CODIGO_EMPRESA_LOCAL END,
       (SELECT OID FROM PG_ROLES WHERE ROLNAME = SESSION_USER), UPPER(SESSION_USER),
       T.CODIGO_EMPENHO, T.CODIGO_FORNECEDOR, T.MULTA, T.MORA_DIARIA, T.DESCONTO, T.TIPO_DESCONTO, T.DATA_DESCONTO,
       T.SEQUENCIAL_ESPECIE_TITULO, T.ABATIMENTO, T.DESPESAS, T.CODIGO_EMPRESA, T.CODIGO_INDICE, T.NUMERO_TITULO_BANCO,
       T.CODIGO_OBJETO_CUSTO, T.CODIGO_BANCO, T.DESCONTO_DIARIO, T.SEQUENCIAL_NOTA_ENTRADA, T.JUROS_MULTA, T.JUROS_MORA,
       T.ID_CONTRATO, T.VALOR_JUROS, T.OBSERVACAO, T.MODALIDADE_PAGAMENTO, T.CAMPO_LIVRE, T.CODIGO_AGENCIA_FORNECEDOR,
       T.DIGITO_AGENCIA_FORNECEDOR, T.CODIGO_BANCO_FORNECEDOR, T.CONTA_CORRENTE_FORNECEDOR, T.DIGITO_CONTA_FORNECEDOR,
       T.TIPO_DOCUMENTO, T.FINALIDADE_DOC, T.TIPO_CONTA, T.INSTRUCAO, T.CARTEIRA, T.FATOR_VENCIMENTO,
       T.DIGITO_CODIGO_BARRA, T.NOSSO_NUMERO
  FROM TALMO_FIN.TITULO_PAGAR T
 WHERE T.SEQUENCIAL_TITULO_PAGAR = $8
)SQL";

} // namespace

// Builds the controls and connects their events. The owner is also kept as F_Detalhe, since the
// handlers read the source title from its MainTable and save it through that form. Choices that
// depend on the title are not filled here but when the form is shown or an option is picked.
TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(TF_Titulo_Pagar_Detalhe* owner)
    : frame::TF_Single_Form(owner, QStringLiteral("F_GerarParcelasContasPagar"))
    , F_Detalhe(owner)
{
    setCaption(QStringLiteral("Gerar Parcelas Contas Pagar"));
    B_OK = BotaoOKParcelas(ToolBar1, B_Sair);
    B_OK->onClick = [this] { B_OKClick(); };
    ui::Panel* corpo = CorpoParcelas(this);
    lblParcelas = RotuloParcelas(corpo, "lblParcelas", "Parcelas", 90);
    Edit1 = new ui::Edit(corpo, QStringLiteral("Edit1"));
    Edit1->setWidth(60);
    Edit1->onExit = [this] { Edit1Exit(); };
    lblParcelas->setFocusControl(Edit1);
    lblValorParcela = RotuloParcelas(corpo, "lblValorParcela", "Valor Parcela", 90);
    Label7 = RotuloParcelas(corpo, "Label7", "", 120);
    corpo->addSpace();
    corpo->newRow();
    AdrockRadioGroup1 = new ui::RadioGroup(corpo, QStringLiteral("AdrockRadioGroup1"), QStringLiteral("Vencimento"));
    AdrockRadioGroup1->setItems({QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
    AdrockRadioGroup1->setColumns(3);
    AdrockRadioGroup1->setWidth(360);
    AdrockRadioGroup1->onClick = [this] { AdrockRadioGroup1Click(); };
    corpo->addSpace();
    corpo->newRow();
    edtData = new ui::DateEdit(corpo, QStringLiteral("edtData"));
    lblDia = RotuloParcelas(corpo, "lblDia", "Dia", 40);
    edtDia = new ui::Edit(corpo, QStringLiteral("edtDia"));
    edtDia->setWidth(40);
    edtDia->setMaxLength(2);
    lblPrazo = RotuloParcelas(corpo, "lblPrazo", "Prazo", 50);
    Edit2 = new ui::Edit(corpo, QStringLiteral("Edit2"));
    Edit2->setWidth(60);
    // Starting interval for the projection in days, which is the rule selected at the end of this
    // constructor.
    Edit2->setText(QStringLiteral("30"));
    lblPrazo->setFocusControl(Edit2);
    corpo->addSpace();
    corpo->newRow();
    cxRadioGroup1 = new ui::RadioGroup(corpo, QStringLiteral("cxRadioGroup1"), QStringLiteral("Origem"));
    cxRadioGroup1->setItems({QStringLiteral("Manter  Origem"), QStringLiteral("Previsão")});
    cxRadioGroup1->setColumns(2);
    cxRadioGroup1->setWidth(260);
    cxRadioGroup1->onClick = [this] { cxRadioGroup1Click(); };
    corpo->addSpace();
    corpo->newRow();
    // Holds the local company and issue date, which apply to forecasts; FormShow hides it and
    // cxRadioGroup1Click shows it.
    pnlPrevisao = new ui::Panel(corpo, QStringLiteral("pnlPrevisao"));
    pnlPrevisao->setBevelOuter(ui::Bevel::None);
    RotuloParcelas(pnlPrevisao, "lblLocal", "Local", 50);
    EditEmpresaLocal = new ui::Edit(pnlPrevisao, QStringLiteral("EditEmpresaLocal"));
    EditEmpresaLocal->setWidth(60);
    EditEmpresaLocal->onExit = [this] { EditEmpresaLocalExit(); };
    // F3 in the company field runs the same search as the button beside it.
    EditEmpresaLocal->onKeyDown = [this](int& key, ui::ShiftState) { frame::runSearchOnF3(key, B_Local); };
    B_Local = new ui::SpeedButton(pnlPrevisao, QStringLiteral("B_Local"), QStringLiteral("..."));
    B_Local->setWidth(24);
    B_Local->onClick = [this] { B_LocalClick(); };
    lblNomeLocal = RotuloParcelas(pnlPrevisao, "lblNomeLocal", "", 200);
    pnlPrevisao->newRow();
    RotuloParcelas(pnlPrevisao, "lblEmissao", "Emissão", 50);
    edtEmissao = new ui::DateEdit(pnlPrevisao, QStringLiteral("edtEmissao"));
    pnlPrevisao->addSpace();
    AdrockRadioGroup1->setItemIndex(2);
    cxRadioGroup1->setItemIndex(0);
    setActiveControl(Edit1);
    setSize(420, 0);
}

// Prepares the form for each showing: tidies the count, goes back to keeping the origin and shows
// the fields of the selected due date rule.
void TF_GerarParcelasContasPagar::FormShow()
{
    TF_Single_Form::FormShow();
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    // Rewrites a valid count in plain form, so " 03 " becomes "3"; other text is left for the user
    // to see and correct.
    if (ok)
        Edit1->setText(QString::number(n));
    // Zero stands for no instalment made yet; B_OKClick puts the key of the newest instalment
    // here.
    v_new_sequencial = 0;
    cxRadioGroup1->setItemIndex(0);
    // Hiding the panel also matters for the data: cxRadioGroup1Click loads the title's values only
    // when the panel goes from hidden to visible.
    pnlPrevisao->setVisible(false);
    // Called directly so that the visible fields match the selected rule from the start, without
    // depending on a click.
    AdrockRadioGroup1Click();
}

// Shows the input of the chosen rule and hides the others: index 0 the date, 1 the day of the
// month, 2 the interval in days. The order must match the items set in the constructor and the
// mapping in B_OKClick.
void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click()
{
    const int modo = AdrockRadioGroup1->itemIndex();
    edtData->setVisible(modo == 0);
    // Choosing the fixed date proposes the title's original due date again, replacing a date typed
    // earlier.
    if (modo == 0)
        edtData->setDate(F_Detalhe->MainTable->fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDate());
    lblDia->setVisible(modo == 1);
    edtDia->setVisible(modo == 1);
    lblPrazo->setVisible(modo == 2);
    Edit2->setVisible(modo == 2);
}

// Shows the forecast panel for the second option and loads the title's local company and issue
// date as proposals.
void TF_GerarParcelasContasPagar::cxRadioGroup1Click()
{
    const bool previsao = cxRadioGroup1->itemIndex() == 1;
    // Tested before setVisible, as afterwards the panel would already be visible. A second click
    // on the forecast option therefore keeps what the user has typed.
    const bool aparece = previsao && !pnlPrevisao->visible();
    pnlPrevisao->setVisible(previsao);
    if (aparece) {
        db::Dataset& t = *F_Detalhe->MainTable;
        EditEmpresaLocal->setText(t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asString());
        lblNomeLocal->setCaption(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).asString());
        edtEmissao->setDate(t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate());
    }
}

// Checks just that a count was entered and returns the focus if not. Whether the text is a whole
// number is decided in B_OKClick.
void TF_GerarParcelasContasPagar::Edit1Exit()
{
    if (Edit1->text().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError, ui::mbOK);
        Edit1->setFocus();
        return;
    }
    lblValorParcela->setVisible(true);
}

// Lets the user pick the local company from those in TALMO.EMPRESAS_PERMITIDAS. The search form is
// created on first use and then shared through its global pointer.
void TF_GerarParcelasContasPagar::B_LocalClick()
{
    // the permitted companies, the word bound by the search
    if (!frame::F_PesquisaGlobal2)
        frame::F_PesquisaGlobal2 = ui::createForm<frame::TF_PesquisaGlobal2>();
    const QVariant codigo = frame::F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\" FROM TALMO_FIS.EMPRESA E"
                       " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS)"),
        1, 2, 3, frame::pgWordSearch);
    // A null result means nothing was chosen, and the field keeps its code.
    if (db::isNull(codigo))
        return;
    EditEmpresaLocal->setText(codigo.toString());
    // Run by hand so the name label follows the new code at once, without waiting for the focus to
    // leave the field.
    EditEmpresaLocalExit();
}

// Looks up the company name for the typed code and shows it beside the field. With an empty code
// the label is left as it stands.
void TF_GerarParcelasContasPagar::EditEmpresaLocalExit()
{
    if (EditEmpresaLocal->text().trimmed().isEmpty())
        return;
    lblNomeLocal->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                                                    QStringLiteral("CODIGO_EMPRESA"), QString(),
                                                    EditEmpresaLocal->text().trimmed())
                                 .toString());
}

// Copies the cost rows of the source title to a new one so that they add up to TotalTitulo. The
// rows keep their cost object, commitment, origin and history and get new keys; the values are the
// source's except in the last row. It runs on the caller's connection, inside the transaction of
// the instalment, so title and costs are saved together.
void TF_GerarParcelasContasPagar::CopiaCustoTitulo(db::Connection& c, const db::Decimal& TotalTitulo,
                                                   double NovoSequencial, double SequencialOrigem)
{
    // A new title that already has cost rows is left alone, as a second set would double its
    // costs.
    if (c.exec(QStringLiteral("SELECT 1 FROM TALMO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = $1"),
               {NovoSequencial})
            .rowCount()
        > 0)
        return;
    // The order by key fixes which row is last and so takes the difference. A source without cost
    // rows gives an empty result, and nothing is inserted.
    const db::Result linhas = c.exec(
        QStringLiteral("SELECT /*PRG #6123*/ ID_CUSTO_TITULO_PAGAR, VALOR FROM TALMO_FIN.CUSTO_TITULO_PAGAR"
                       " WHERE SEQUENCIAL_TITULO_PAGAR = $1 ORDER BY ID_CUSTO_TITULO_PAGAR"),
        {SequencialOrigem});
    db::Decimal soma;
    for (int i = 0; i < linhas.rowCount(); ++i) {
        db::Decimal v;
        db::toDecimal(linhas.value(i, 1), v);
        soma = soma + v;
    }
    for (int i = 0; i < linhas.rowCount(); ++i) {
        db::Decimal valor;
        db::toDecimal(linhas.value(i, 1), valor);
        // Example: source costs of 100.00, 100.00 and 133.33 sum to 333.33; for an instalment of
        // 333.34 the last becomes 133.33 - (333.33 - 333.34) = 133.34. A single row takes the
        // whole total.
        if (i == linhas.rowCount() - 1) // the last row takes the difference
            valor = valor - (soma - TotalTitulo);
        // The row is copied inside the database by its key, and $2 replaces the value alone.
        c.exec(QStringLiteral(
                   "INSERT /*PRG #6123*/ INTO TALMO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"
                   " CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, VALOR)"
                   " SELECT NEXTVAL('TALMO_FIN.SQ_CUSTO_TITULO_PAGAR'), $1, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM,"
                   " ID_HISTORICO, $2 FROM TALMO_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = $3"),
               {NovoSequencial, QVariant::fromValue(valor), linhas.value(i, 0)});
    }
}

// Creates the instalments. The count is checked before the question, and the title is saved before
// its fields are read, because the copy is taken from the stored row and unsaved edits would be
// missing from it. The loop then makes one instalment per round: checks, number, locks, value,
// title, costs, commit.
void TF_GerarParcelasContasPagar::B_OKClick()
{
    // 1. the count (a text that is no whole number stops with the conversion error)
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    if (!ok)
        throw frame::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(Edit1->text()));
    // 2.
    if (ui::messageDlg(QStringLiteral("Confirma a criação das parcelas?"), ui::mtInformation, ui::mbYesNo) != ui::mrYes) {
        Edit1->setFocus();
        return;
    }
    // 3. the title saved first
    F_Detalhe->salvaAntesDasParcelas();
    // Taken after the save, so the fields read below are those that the INSERT will find in the
    // table.
    db::Dataset& t = *F_Detalhe->MainTable;
    const auto campo = [&t](const char* c) -> db::Field& { return t.fieldByName(QLatin1String(c)); };
    // 4.
    const db::Decimal valor = campo("VALOR").isNull() ? db::Decimal() : campo("VALOR").asDecimal();
    // Without a date in the edit, the due dates are counted from the title's original due date.
    const QDate base = edtData->date().isValid() ? edtData->date() : campo("DATA_VENCIMENTO_ORIGINAL").asDate();
    const int modo = AdrockRadioGroup1->itemIndex();
    const ModoVencimento vencimento =
        modo == 0 ? ModoVencimento::Fixo : modo == 1 ? ModoVencimento::DiaFixo : ModoVencimento::ProjecaoDias;
    // Text that is no number counts as 0 here; unlike the count, the interval raises no conversion
    // error.
    const int prazo = Edit2->text().trimmed().toInt();
    const int dia = edtDia->text().trimmed().toInt(); // empty: the base date's day
    const bool previsao = cxRadioGroup1->itemIndex() == 1;
    const QString origem = previsao ? QStringLiteral("P") : campo("ORIGEM").asString();
    // The key is carried as a floating-point number, which is exact for whole numbers up to 2 to
    // the 53rd power.
    const double chaveOrigem = campo("SEQUENCIAL_TITULO_PAGAR").asFloat();
    const QString numeroOrigem = campo("NUMERO_TITULO").asString();
    db::Connection& c = conexaoParcelasPagar();
    // Each round commits for itself: if the third of five instalments fails, the first two remain
    // and the last two are not tried.
    for (int i = 1; i <= n; ++i) {
        // 5.1 and 5.2
        const QDate data = vencimentoParcela(base, i, vencimento, prazo, dia);
        // 5.3
        if (F_Detalhe->verificaRateio)
            F_Detalhe->verificaRateio();
        // 5.4
        if (previsao && EditEmpresaLocal->text().trimmed().isEmpty()) {
            // The forecast checks come before the transaction opens and test inputs that the loop
            // does not change, so a missing company or date stops at the first round with nothing
            // written.
            ui::messageDlg(QStringLiteral("É necessário informar a Empresa Local!  "), ui::mtError, ui::mbOK);
            ui::abort();
        }
        if (previsao && !edtEmissao->date().isValid()) {
            ui::messageDlg(QStringLiteral("É necessário informar data de Emissão!  "), ui::mtError, ui::mbOK);
            ui::abort();
        }
        // 5.7
        v_numero_titulo = NumeroParcela(numeroOrigem, i);
        // 5.5, 5.6, 5.8 to 5.10: one transaction per instalment, its number locked against a second station
        db::Transaction transacao(c);
        // The lock lasts until the transaction ends. A second station making the same number for
        // the same company waits here, and its duplicate check then sees the committed title. Two
        // different numbers with equal hashes would merely wait for each other.
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('titulo_pagar'), hashtext($1 || '/' || $2))"),
               {campo("CODIGO_EMPRESA").asString(), v_numero_titulo});
        // The number counts as taken only together with the same company, kind of title and
        // supplier, which are read from the source row O rather than from the form.
        const bool duplicado =
            c.exec(QStringLiteral("SELECT /*PRG #6123*/ 1 FROM TALMO_FIN.TITULO_PAGAR T, TALMO_FIN.TITULO_PAGAR O"
                                  " WHERE O.SEQUENCIAL_TITULO_PAGAR = $1 AND T.NUMERO_TITULO = $2"
                                  " AND T.CODIGO_EMPRESA = O.CODIGO_EMPRESA"
                                  " AND T.SEQUENCIAL_ESPECIE_TITULO = O.SEQUENCIAL_ESPECIE_TITULO"
                                  " AND T.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"),
                   {chaveOrigem, v_numero_titulo})
                .rowCount()
            > 0;
        if (duplicado) {
            // Rolled back before the message, so the lock is not held while the user reads it.
            // Instalments from earlier rounds stay committed.
            transacao.rollback();
            ui::messageDlg(QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, "
                                          "fornecedor, espécie e empresa!"),
                           ui::mtWarning, ui::mbOK);
            return;
        }
        // 5.6 the last instalment of an invoice takes what the invoice still lacks, read under the invoice's
        // lock in this transaction: a second station making the last instalment of another title of the
        // invoice waits, then sees this one
        db::Decimal valorParcela = valor;
        // Forecasts and titles without an invoice keep the title's full value in each instalment.
        // Example for an invoice of 1000.00 with a source title of 333.33 and a count of 2: the
        // first instalment gets 333.33, the titles then sum to 666.66, and the last one gets
        // 333.34.
        if (i == n && !previsao && !campo("SEQUENCIAL_NOTA_ENTRADA").isNull()) {
            const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA").value();
            // This lock mode makes two such transactions wait for each other, yet does not block
            // foreign key checks against the invoice row.
            c.exec(QStringLiteral("SELECT /*PRG #6123*/ 1 FROM TALMO_MAT.NOTA_ENTRADA"
                                  " WHERE SEQUENCIAL_NOTA_ENTRADA = $1 FOR NO KEY UPDATE"),
                   {nota});
            const db::Result r = c.exec(
                QStringLiteral("SELECT /*PRG #6123*/ COALESCE(N.VALOR_TOTAL, 0) - COALESCE((SELECT SUM(T.VALOR)"
                               " FROM TALMO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), 0)"
                               " FROM TALMO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = $1"),
                {nota});
            db::Decimal resto;
            // A remainder of zero or less, or an invoice that is not found, leaves the title's own
            // value in place.
            if (r.rowCount() > 0 && db::toDecimal(r.value(0, 0), resto) && resto > db::Decimal()) {
                valorParcela = resto;
                Label7->setCaption(db::formatDecimal(kFormatoParcelaPagar, resto));
            }
        }
        try {
            // PostgreSQL sequences do not roll back, so a failed instalment leaves a gap in the
            // keys.
            v_new_sequencial = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_PAGAR"));
            // The due date in $3 fills both the original and the current due date column, and $8
            // selects the source row that supplies the remaining columns. Dates go as ISO text,
            // which the casts read whatever the server's date style is.
            c.exec(QString::fromUtf8(kSqlParcelaPagar),
                   {v_new_sequencial, v_numero_titulo, data.toString(Qt::ISODate), QVariant::fromValue(valorParcela),
                    origem, previsao ? edtEmissao->date().toString(Qt::ISODate) : QString(),
                    previsao ? EditEmpresaLocal->text().trimmed() : QString(), chaveOrigem});
            // Receives the value actually given to the instalment, remainder included, so that its
            // costs sum to the title. It must follow the INSERT and precede the commit.
            CopiaCustoTitulo(c, valorParcela, v_new_sequencial, chaveOrigem);
            transacao.commit();
        } catch (...) {
            // The key drawn belongs to a title that was not saved, so it is cleared before the
            // error goes on to the caller.
            v_new_sequencial = 0;
            throw;
        }
    }
    // 6.
    ui::messageDlg(QStringLiteral("Parcelas geradas com sucesso !"), ui::mtInformation, ui::mbOK);
    Edit1->setFocus();
}

} // namespace finance
