/*
 * Edits a single destination title directly in the conversion dialog's cached list, so saving here
 * posts to that list and writes nothing to the database. The fields are bound to the dialog's data
 * source, and the look-ups fill both a code and the description shown beside it. Grava posts the
 * row, the list's before-post event calls back into verificaEmpenho, and a refusal there stops the
 * post. The setting plano_contas_unificado is read each time the window is shown and then steers
 * the caption, the account search and that check.
 */
#include "finance/receivable/tf_recebimento_titulo_conversao_detalhe.h"
#include "finance/common/campos_editor.h"
#include "finance/receivable/empenho_receita.h"
#include "finance/receivable/tf_recebimento_titulo_conversao.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/custom_label.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// Ledger accounts of the title's company (or of a company that has it as branch) without child accounts.
const QString kContaDaEmpresaConversao = QStringLiteral(
    "E.CODIGO_EMPENHO IN (SELECT CC.CONTA FROM TALMO_FIS.CONTA_CONTABIL CC\n"
    "  WHERE (CC.CODIGO_EMPRESA = :EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F\n"
    "                                                              WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))\n"
    "    AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0)");

// True only while a row is being edited or inserted, the states in which a field may be written. A
// data source without a dataset counts as not editing.
bool editandoConversao(const db::DataSource* ds)
{
    const db::Dataset* d = ds->dataSet();
    return d && (d->state() == db::DatasetState::Edit || d->state() == db::DatasetState::Insert);
}

} // namespace

// Binds each control to the conversion's data source as it is created, so that window must have
// built DS_Titulo_Destino before it creates this one.
TF_Recebimento_Titulo_Conversao_Detalhe::TF_Recebimento_Titulo_Conversao_Detalhe(TF_Recebimento_Titulo_Conversao* conversao)
    : frame::TF_DetailGrid2(conversao, QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"))
    , F_Conversao(conversao)
{
    setCaption(QStringLiteral("Detalhes Recebimento"));
    db::DataSource* ds = conversao->DS_Titulo_Destino;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    // Ends a row of the form: the space takes up what is left of the line, and the next control
    // starts on a new one.
    const auto linha = [corpo] {
        corpo->addSpace();
        corpo->newRow();
    };
    // a code with its look-up and search; the search lists the code first
    const auto consulta = [this, corpo, ds](const char* rotulo, const char* nome, const char* campo, const char* descricao,
                                            const QString& tabela, const QString& codigo, const QString& texto,
                                            const QString& busca) {
        // Control names are built from one stem: "Banco" gives lblBanco, edtBanco, b_Banco and
        // lblDescricaoBanco. The Empenho caption is later found by such a name, so a changed stem
        // would break that search.
        rotuloCampo(corpo, (QByteArray("lbl") + nome).constData(), QString::fromUtf8(rotulo), 120);
        frame::LookupEntity e;
        e.entity = tabela;
        e.codeColumn = codigo;
        e.descriptionColumn = texto;
        e.searchSql = busca;
        // Ties the look-up to two fields of the title, the code that is stored and the description
        // that is only displayed.
        auto* f = new frame::LookupField(corpo,
                                         {QStringLiteral("edt") + QLatin1String(nome), QStringLiteral("b_") + QLatin1String(nome),
                                          QStringLiteral("lblDescricao") + QLatin1String(nome)},
                                         e, frame::LookupData{ds, QLatin1String(campo), QLatin1String(descricao)});
        f->edit()->setWidth(90);
        f->label()->setWidth(300);
        return f;
    };

    rotuloCampo(corpo, "lblChave", QStringLiteral("Chave"), 120);
    txtChave = campoTexto(corpo, "txtChave", "SEQUENCIAL_TITULO_RECEBER", ds, 100);
    rotuloCampo(corpo, "lblOrigemTitulo", QStringLiteral("Origem"));
    txtOrigem = campoTexto(corpo, "txtOrigem", "ORIGEM", ds, 30);
    linha();
    // The search offers only companies for which PERMISSAO_EMPRESA returns 1 for the user. The
    // next look-up applies the same limit to the title's own company.
    fldLocal = consulta("Local", "Local", "CODIGO_EMPRESA_LOCAL", "RAZAO_SOCIAL_EMPRESA_ORIGEM",
                        QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                        QStringLiteral("SELECT /*PRG# 8004*/ CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Empresa\"\n"
                                       "  FROM TALMO_FIS.EMPRESA WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"));
    linha();
    fldEmpresa = consulta("Empresa", "Empresa", "CODIGO_EMPRESA", "RAZAO_SOCIAL_EMPRESA", QStringLiteral("TALMO_FIS.EMPRESA"),
                          QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                          QStringLiteral("SELECT /*PRG# 8004*/ CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Empresa\"\n"
                                         "  FROM TALMO_FIS.EMPRESA WHERE TALMO.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"));
    linha();
    // The user picks the species by its code. The key that the title stores is worked out later,
    // in the list's before-post event.
    fldEspecie = consulta("Espécie", "Especie", "CODIGO_ESPECIE", "DESCRICAO_ESPECIE_TITULO",
                          QStringLiteral("TALMO_FIN.ESPECIE_TITULO"), QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("SELECT /*PRG# 8004*/ CODIGO_ESPECIE \"Código\", DESCRICAO \"Descrição\"\n"
                                         "  FROM TALMO_FIN.ESPECIE_TITULO ORDER BY DESCRICAO"));
    rotuloCampo(corpo, "lblNumero", QStringLiteral("Número"));
    edtNumero = campoEdit(corpo, "edtNumero", "NUMERO_TITULO", ds, 120);
    linha();
    fldRepresentante = consulta("Agente", "Representante", "CODIGO_REPRESENTANTE", "RAZAO_SOCIAL_REPRESENTANTE",
                                QStringLiteral("TALMO_FIN.REPRESENTANTE"), QStringLiteral("CODIGO_REPRESENTANTE"),
                                QStringLiteral("RAZAO_SOCIAL"),
                                QStringLiteral("SELECT /*PRG# 8004*/ CODIGO_REPRESENTANTE \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
                                               "  FROM TALMO_FIN.REPRESENTANTE"));
    linha();
    // The client comes from the origin titles and is shown without a look-up, as a conversion
    // keeps its client. The name beside it is not bound to a field and is filled in by FormShow.
    rotuloCampo(corpo, "lblClienteTitulo", QStringLiteral("Cliente"), 120);
    txtCliente = campoTexto(corpo, "txtCliente", "CODIGO_CLIENTE", ds, 90);
    lblCliente = rotuloCampo(corpo, "lblCliente", QString(), 300);
    linha();
    // The search always limits the groups to types R and I. With UNIFICADO at 0 the test 0 <> 1 is
    // true and the account condition after OR has no effect; with 1 it is false, so the code must
    // also be a childless ledger account of the company.
    fldEmpenho = consulta("Empenho", "Empenho", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO", QStringLiteral("TALMO_GER.EMPENHO"),
                          QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("SELECT /*PRG# 8004*/ E.CODIGO_EMPENHO \"Código\", E.DESCRICAO \"Descrição\"\n"
                                         "  FROM TALMO_GER.EMPENHO E\n"
                                         "  JOIN TALMO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO\n"
                                         " WHERE G.TIPO IN ('R', 'I')\n"
                                         "   AND (CAST(:UNIFICADO AS INTEGER) <> 1 OR ")
                              + kContaDaEmpresaConversao + QStringLiteral(")\n ORDER BY 1"));
    // Kept so that FormShow can change the caption to suit the setting. The cast gives null if no
    // such label is found, which FormShow tests for.
    lblEmpenho = dynamic_cast<ui::Label*>(findComponent(QStringLiteral("lblEmpenho")));
    // Evaluated when the look-up asks for it and not when the window is built, so a company
    // changed in the same edit is the one used. The keys must match the :EMPRESA and :UNIFICADO
    // names in the search text; a null company is sent as 0.
    fldEmpenho->parameters = [this, ds] {
        return QVariantMap{
            {QStringLiteral("EMPRESA"), ds->dataSet()->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value().toLongLong()},
            {QStringLiteral("UNIFICADO"), plano_contas_unificado}};
    };
    linha();
    fldEspecieCobranca = consulta("Espécie Cobrança", "Especie_Cobranca", "ID_ESPECIE_COBRANCA", "DESCRICAO_ESPECIE_COBRANCA",
                                  QStringLiteral("TALMO_FIN.ESPECIE_COBRANCA"), QStringLiteral("ID_ESPECIE_COBRANCA"),
                                  QStringLiteral("DESCRICAO"),
                                  QStringLiteral("SELECT /*PRG# 8004*/ ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\"\n"
                                                 "  FROM TALMO_FIN.ESPECIE_COBRANCA"));
    linha();
    fldBanco = consulta("Banco", "Banco", "CODIGO_BANCO", "NOME_BANCO", QStringLiteral("TALMO_FIN.BANCO"),
                        QStringLiteral("CODIGO_BANCO"), QStringLiteral("NOME"),
                        QStringLiteral("SELECT /*PRG# 8004*/ CODIGO_BANCO \"Código\", NOME \"Nome\" FROM TALMO_FIN.BANCO"));
    linha();
    rotuloCampo(corpo, "lblEmissao", QStringLiteral("Emissão"), 120);
    edtEmissao = campoData(corpo, "edtEmissao", "DATA_EMISSAO", ds);
    rotuloCampo(corpo, "lblVencimentoOriginal", QStringLiteral("Vencimento Original"));
    edtVencimentoOriginal = campoData(corpo, "edtVencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", ds);
    // Leaving the original due date is what carries it over to the due date of a new title.
    edtVencimentoOriginal->onExit = [this] { VencimentoOriginalExit(); };
    rotuloCampo(corpo, "lblVencimento", QStringLiteral("Vencimento"));
    edtVencimento = campoData(corpo, "edtVencimento", "DATA_VENCIMENTO", ds);
    linha();
    fldIndice = consulta("Moeda", "Indice", "CODIGO_INDICE", "DESCRICAO_INDICE", QStringLiteral("TALMO_FIN.INDICE"),
                         QStringLiteral("CODIGO_INDICE"), QStringLiteral("DESCRICAO"),
                         QStringLiteral("SELECT /*PRG# 8004*/ CODIGO_INDICE \"Código\", DESCRICAO \"Descricao\" FROM TALMO_FIN.INDICE"));
    fldIndice->found = [this, ds] {
        // the amounts in the currency's mask
        const QString mascara = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.INDICE"), QStringLiteral("MASCARA"),
                                                       QStringLiteral("CODIGO_INDICE"), QString(),
                                                       ds->dataSet()->fieldByName(QStringLiteral("CODIGO_INDICE")).value())
                                    .toString();
        // A currency without a mask leaves the present formats as they are. The mask is set on the
        // fields of the shared list, so the destination grid of the conversion dialog shows VALOR
        // in it too.
        if (!mascara.isEmpty())
            for (const char* c : {"VALOR", "MULTA", "DESPESAS"})
                ds->dataSet()->fieldByName(QLatin1String(c)).displayFormat = mascara;
    };
    linha();
    rotuloCampo(corpo, "lblValor", QStringLiteral("Valor"), 120);
    edtValor = campoEdit(corpo, "edtValor", "VALOR", ds, 110);
    rotuloCampo(corpo, "lblMulta", QStringLiteral("Multa"));
    edtMulta = campoEdit(corpo, "edtMulta", "MULTA", ds, 70);
    rotuloCampo(corpo, "lblMoraDiaria", QStringLiteral("Mora Diária"));
    edtMoraDiaria = campoEdit(corpo, "edtMoraDiaria", "MORA_DIARIA", ds, 70);
    linha();
    rotuloCampo(corpo, "lblDesconto", QStringLiteral("Desconto"), 120);
    edtDesconto = campoEdit(corpo, "edtDesconto", "DESCONTO", ds, 70);
    // This handler and the one on the discount date work as a pair: entering the discount enables
    // the date, and entering the date without a discount disables it again.
    edtDesconto->onEnter = [this] { DescontoEnter(); };
    rotuloCampo(corpo, "lblAte", QStringLiteral("%  até"));
    edtDataDesconto = campoData(corpo, "edtDataDesconto", "DATA_DESCONTO", ds);
    edtDataDesconto->onEnter = [this] { DataDescontoEnter(); };
    linha();
    rotuloCampo(corpo, "lblNumeroBanco", QStringLiteral("Nº Título Banco"), 120);
    edtNumeroBanco = campoEdit(corpo, "edtNumeroBanco", "NUMERO_TITULO_BANCO", ds, 150);
    rotuloCampo(corpo, "lblDespesas", QStringLiteral("Despesas"));
    edtDespesas = campoEdit(corpo, "edtDespesas", "DESPESAS", ds, 90);
    linha();
    rotuloCampo(corpo, "lblObservacao", QStringLiteral("Observação"), 120);
    linha();
    DBMemo1 = new ui::DBMemo(corpo, QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(ds);
    DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    // Limits the typed note to 1024 characters.
    DBMemo1->setMaxLength(1024);
    DBMemo1->setWordWrap(true);
    DBMemo1->setWidth(560);
    DBMemo1->setHeight(60);
    FirstTabField = fldLocal->edit();
    setSize(640, 0);
}

// Refreshes what does not follow from the data binding, namely the client's name and the wording
// that depends on the chart of accounts. The window is reused for each title, so this is done at
// each show.
void TF_Recebimento_Titulo_Conversao_Detalhe::FormShow()
{
    TF_DetailGrid2::FormShow();
    db::Dataset& t = *F_Conversao->DS_Titulo_Destino->dataSet();
    lblCliente->setCaption(frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                  QStringLiteral("CODIGO_CLIENTE"), QString(),
                                                  t.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value())
                               .toString());
    // Must be read before the account search or the check in verificaEmpenho is used, since both
    // depend on it. A setting that is not a number becomes 0.
    plano_contas_unificado = frame::ValorConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    // A value other than 0 switches the wording to ledger accounts, while the account filter and
    // the ownership check apply only when the value is exactly 1.
    if (lblEmpenho)
        lblEmpenho->setCaption(plano_contas_unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
}

// Settles an unsaved row before the window closes. A row that is not being edited, or was not
// changed, lets the close go ahead without a question.
void TF_Recebimento_Titulo_Conversao_Detalhe::FormClose(ui::CloseAction& Action)
{
    // only the row being edited is asked about: the titles already in the list stay there
    if (!frame::isEditing(MainTable) || !frame::RegistroAlterado(MainTable))
        return;
    switch (ui::messageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes:
        // A refused post leaves Grava by an exception. The close is called off first, so the
        // window stays open with the user's entries, and the exception then goes on to its usual
        // handling.
        try {
            Grava();
        } catch (...) {
            Action = ui::CloseAction::None;
            throw;
        }
        break;
    // Gives up only the edit in progress: a changed title returns to its last posted values, and a
    // title still being inserted disappears from the list.
    case ui::mrNo:
        MainTable->cancel();
        break;
    // Cancel, or dismissing the question, keeps the window open with the row still being edited.
    default:
        Action = ui::CloseAction::None;
        break;
    }
}

void TF_Recebimento_Titulo_Conversao_Detalhe::Grava()
{
    // Has to come before the post. VencimentoOriginalExit, for one, fills the due date only while
    // the row is in insert state, and posting ends that state.
    ExecutaOnExit();
    table().post();
}

// Called from the list's before-post event, so it judges the values about to be saved, and either
// refusal aborts the post. The first check concerns the type of the code's group, the second
// whether the ledger account suits the title's company.
void TF_Recebimento_Titulo_Conversao_Detalhe::verificaEmpenho(db::Dataset& titulo)
{
    const QVariant empenho = titulo.fieldByName(QStringLiteral("CODIGO_EMPENHO")).value();
    if (!EmpenhoDeReceita(empenho)) {
        ui::messageDlg(plano_contas_unificado != 0
                           ? QStringLiteral("A conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !")
                           : QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    // The second check needs a code to look at and applies only when the setting is 1. It uses the
    // company of the title being posted, so changing the company can make a code unacceptable that
    // passed before.
    if (plano_contas_unificado == 1 && !db::isNull(empenho)
        && !ContaContabilDoEmpenhoValida(empenho.toLongLong(),
                                         titulo.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value().toLongLong())) {
        ui::messageDlg(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                      "É necessário configurá-la no cadastro de Plano de Contas! "),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
}

void TF_Recebimento_Titulo_Conversao_Detalhe::VencimentoOriginalExit()
{
    db::Dataset& t = *F_Conversao->DS_Titulo_Destino->dataSet();
    // Only a new title takes its due date from the original one. On a title already in the list
    // the two dates may differ, and leaving this field must not overwrite the due date.
    if (t.state() != db::DatasetState::Insert)
        return;
    t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).value());
    // The due date has just been copied, so its field is disabled and the focus goes past it to
    // the currency.
    edtVencimento->setEnabled(false);
    if (fldIndice->edit()->canFocus())
        fldIndice->edit()->setFocus();
}

void TF_Recebimento_Titulo_Conversao_Detalhe::DescontoEnter() { edtDataDesconto->setEnabled(true); }

// Allows a discount date only together with a discount. With a discount of 5 the user stays in the
// field; with 0 or null the date is emptied and the focus moves on.
void TF_Recebimento_Titulo_Conversao_Detalhe::DataDescontoEnter()
{
    db::Dataset& t = *F_Conversao->DS_Titulo_Destino->dataSet();
    const db::Field& desconto = t.fieldByName(QStringLiteral("DESCONTO"));
    if (!desconto.isNull() && desconto.asDecimal().sign() != 0)
        return;
    // Clearing a field needs the row in edit or insert state. If the row is merely being viewed,
    // the stored date is left as it is and only the focus changes.
    if (editandoConversao(F_Conversao->DS_Titulo_Destino))
        t.fieldByName(QStringLiteral("DATA_DESCONTO")).clear();
    // The focus leaves first and the field is disabled afterwards, so the field is not switched
    // off while the user is in it. DescontoEnter enables it again.
    if (edtDespesas->canFocus())
        edtDespesas->setFocus();
    edtDataDesconto->setEnabled(false);
}

} // namespace finance
