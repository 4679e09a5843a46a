/*
 * Edits one cost row of a payable title directly on the editor's cached query, so the grid and the
 * dialog share the same current row. FormShow reads the chart mode and decides which boxes are
 * open. Exit handlers look up a code and write its description into the row, and each search
 * button stores the chosen code and then calls that same handler. In unified mode the account
 * facts kept in members decide how the cost object behaves, so they are read again before each
 * use. Saving goes through the base class except in refund mode, where the row is posted and
 * applied here.
 */
#include "finance/payable/tf_titulo_pagar_detalhe_custo.h"
#include "finance/common/campos_editor.h"
#include "finance/common/conta_contabil.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_text.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace finance {

TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo = nullptr;

namespace {

// Passed to the shared account helpers, while the SQL written here carries the same marker as
// literal text, so a change to it has to be made in each place.
const char* const kMarcadorCusto = "/*PRG #4046*/";

// A tail of conditions that starts with AND and relies on the alias EM, so it can only follow a
// WHERE clause over EMPENHO. EXISTS is used instead of a join so that the group adds no rows to
// the result.
const char* const kEmpenhoFinanceiro =
    "   AND EM.ATIVO = 1 AND EM.TIPO_EMPENHO_FINANCEIRO = 1\n"
    "   AND EXISTS (SELECT 1 FROM TALMO_GER.GRUPO_EMPENHO GE\n"
    "                WHERE GE.CODIGO_GRUPO_EMPENHO = EM.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I'))\n";

// Builds the list of financial commitments open to the user in one company. The user is reached
// through the cost objects, so a commitment with three of them would come three times without
// DISTINCT. The text ends inside the WHERE clause, which lets EmpenhoExit append one more AND for
// a single code.
QString sqlEmpenhosUsuario(const QString& colunas)
{
    return QStringLiteral("SELECT /*PRG #4046*/ DISTINCT ") + colunas
           + QStringLiteral("\n  FROM TALMO_GER.EMPENHO EM\n"
                            "  JOIN TALMO_GER.EMPENHO_CONTA EC ON EC.CODIGO_EMPENHO = EM.CODIGO_EMPENHO\n"
                            "  JOIN TALMO_GER.OBJETO_CUSTO_FUNCIONARIO OCF ON OCF.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO\n"
                            "  JOIN TALMO_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n"
                            " WHERE EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND UPPER(FU.USERNAME) = UPPER(:USUARIO)\n")
           + QString::fromUtf8(kEmpenhoFinanceiro);
}

// Active objects of the user; restricted below by mode.
const char* const kObjetosUsuario =
    "  FROM TALMO_GER.OBJETO_CUSTO OC\n"
    "  JOIN TALMO_GER.OBJETO_CUSTO_FUNCIONARIO OCF ON OCF.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO\n"
    "  JOIN TALMO_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO\n"
    " WHERE OC.ATIVO = 1 AND UPPER(FU.USERNAME) = UPPER(:USUARIO)\n";
// This fragment and the next extend kObjetosUsuario and bring parameters of their own: the account
// code here, the commitment and company there. A caller that appends one must also supply its
// values.
const char* const kObjetosDaConta =
    "   AND OC.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
    "                                   WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)\n";
const char* const kObjetosDoEmpenho =
    "   AND OC.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM TALMO_GER.EMPENHO_CONTA EC\n"
    "                                   WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n";

// Sets the text, binds and opens q, and returns the same object. Names that the SQL does not
// mention are skipped, so ObjetoExit can hand one map to different statements: the check of a
// disabled object, for example, has no USUARIO parameter.
db::Query& consultaCusto(db::Query& q, const QString& sql, const QVariantMap& parametros)
{
    q.setSql(sql);
    for (auto it = parametros.begin(); it != parametros.end(); ++it)
        if (q.params().findParam(it.key()))
            q.params().setValue(it.key(), it.value());
    q.open();
    return q;
}

// Turns a code into a number for binding. Null or blank text gives a null that still has the type
// LongLong, rather than zero, so a missing code does not become code 0; the text 12 gives 12.
QVariant numeroCusto(const QVariant& v)
{
    if (db::isNull(v) || v.toString().trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    return v.toLongLong();
}

// Builds the parameter set for the search window, which takes a pointer to it, so each caller
// keeps the result in a local that lives until Open returns. Unlike consultaCusto, it adds every
// entry of the map.
db::Params parametrosPesquisa(const QVariantMap& valores)
{
    db::Params p;
    for (auto it = valores.begin(); it != valores.end(); ++it) {
        p.add(db::Param(it.key()));
        p.setValue(it.key(), it.value());
    }
    return p;
}

} // namespace

TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(TF_Titulo_Pagar_Detalhe* editor)
    : frame::TF_DetailGrid2(editor, QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"))
    , F_Detalhe(editor)
{
    setCaption(QStringLiteral("Distribuição Financeira"));
    db::DataSource* ds = editor->DS_Custo_Titulo_Pagar;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);

    rotuloCampo(corpo, "lblValor", QStringLiteral("Valor"), 110)->setFocusControl(
        edtValor = campoEdit(corpo, "edtValor", "VALOR", ds, 120));
    corpo->addSpace();
    corpo->newRow();

    gbDestino = new ui::GroupBox(corpo, QStringLiteral("gbDestino"), QStringLiteral("Destino"));
    // Makes one lookup of box, button and description label, bound to a code field and a
    // description field. The entity is left empty: the searches and checks come from the handlers
    // attached at the end of the constructor.
    const auto pesquisa = [&](ui::Control* pai, const char* edit, const char* botao, const char* rotulo,
                              const char* codigo, const char* nome) {
        auto* f = new frame::LookupField(pai, {QLatin1String(edit), QLatin1String(botao), QLatin1String(rotulo)},
                                         frame::LookupEntity{}, frame::LookupData{ds, QLatin1String(codigo), QLatin1String(nome)});
        f->edit()->setWidth(90);
        f->label()->setWidth(330);
        return f;
    };
    lblEmpenho = rotuloCampo(gbDestino, "lblEmpenho", QStringLiteral("Empenho"), 100);
    fldEmpenho = pesquisa(gbDestino, "edtEmpenho", "b_empenho", "txtEmpenho", "CODIGO_EMPENHO", "DESCRICAO_EMPENHO");
    lblEmpenho->setFocusControl(fldEmpenho->edit());
    gbDestino->addSpace();
    gbDestino->newRow();
    rotuloCampo(gbDestino, "lblObjeto", QStringLiteral("Objeto Custo"), 100);
    fldObjeto = pesquisa(gbDestino, "edtObjeto", "b_objeto", "txtObjeto", "CODIGO_OBJETO_CUSTO", "DESCRICAO_OBJETO_CUSTO");
    gbDestino->addSpace();
    gbDestino->newRow();
    // Filled by mostraContaContabil and not bound to a field, as the account is worked out by the
    // server and is not part of the row.
    L_Conta_Contabil = new ui::Label(gbDestino, QStringLiteral("L_Conta_Contabil"), QString());
    L_Conta_Contabil->setWidth(430);
    L_Conta_Contabil->setFontColor(QColor(0, 0, 128));
    gbDestino->addSpace();
    corpo->addSpace();
    corpo->newRow();

    rotuloCampo(corpo, "lblObservacao", QStringLiteral("Observaçâo"), 110);
    corpo->addSpace();
    corpo->newRow();
    memObservacao = new ui::DBMemo(corpo, QStringLiteral("memObservacao"));
    memObservacao->setDataSource(ds);
    memObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    memObservacao->setMaxLength(500);
    memObservacao->setWordWrap(true);
    memObservacao->setWidth(540);
    memObservacao->setHeight(80);
    corpo->addSpace();
    corpo->newRow();

    Panelhistorico = new ui::Panel(corpo, QStringLiteral("Panelhistorico"));
    Panelhistorico->setBevelOuter(ui::Bevel::None);
    rotuloCampo(Panelhistorico, "lblHistorico", QStringLiteral("Histórico Contábil"), 110);
    fldHistorico = pesquisa(Panelhistorico, "edtHistorico", "btn_historico", "txtHistorico", "CODIGO_HISTORICO",
                            "DESCRICAO_HISTORICO");
    Panelhistorico->addSpace();
    corpo->addSpace();
    corpo->newRow();

    rotuloCampo(corpo, "lblDistribuido", QStringLiteral("Distribuído"), 110);
    txtDistribuido = new ui::Label(corpo, QStringLiteral("txtDistribuido"), QString());
    txtDistribuido->setWidth(120);
    rotuloCampo(corpo, "lblADistribuir", QStringLiteral("A Distribuir"), 90);
    txtADistribuir = new ui::Label(corpo, QStringLiteral("txtADistribuir"), QString());
    txtADistribuir->setWidth(120);
    corpo->addSpace();

    // exits, searches and F3 (the object's and the history's only while their button is enabled)
    fldEmpenho->edit()->onExit = [this] { EmpenhoExit(); };
    fldObjeto->edit()->onExit = [this] { ObjetoExit(); };
    fldHistorico->edit()->onExit = [this] { HistoricoExit(); };
    fldEmpenho->button()->onClick = [this] { b_empenhoClick(); };
    fldObjeto->button()->onClick = [this] { b_objetoClick(); };
    fldHistorico->button()->onClick = [this] { btn_historicoClick(); };
    // The loop below tests whether the button is enabled because verifica_conta_contabil can
    // disable the object's button while its box stays enabled; without the test F3 would still
    // open the search.
    ui::SpeedButton* bEmpenho = fldEmpenho->button();
    fldEmpenho->edit()->onKeyDown = [bEmpenho](int& key, ui::ShiftState) { frame::runSearchOnF3(key, bEmpenho); };
    for (frame::LookupField* f : {fldObjeto, fldHistorico}) {
        ui::SpeedButton* b = f->button();
        // b is captured by value, since the loop variable is gone by the time a key is pressed.
        f->edit()->onKeyDown = [b](int& key, ui::ShiftState) {
            if (b->enabled())
                frame::runSearchOnF3(key, b);
        };
    }
    setSize(600, 0);
}

TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo()
{
    // Another instance may have taken the global pointer meanwhile; it is cleared only if it still
    // refers to this one.
    if (F_Titulo_Pagar_Detalhe_Custo == this)
        F_Titulo_Pagar_Detalhe_Custo = nullptr;
}

// Splits the dialog's behaviour in two: with the value 1 the row is saved by gravaNaDevolucao and
// new records are blocked, with other values the base class does the saving.
bool TF_Titulo_Pagar_Detalhe_Custo::refundMode() const { return F_Detalhe->Registro->utiliza_devolucao == 1; }

QVariant TF_Titulo_Pagar_Detalhe_Custo::empresa() const
{
    return F_Detalhe->Registro->Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

QVariant TF_Titulo_Pagar_Detalhe_Custo::campo(const char* nome) const
{
    return F_Detalhe->Q_Custo_Titulo_Pagar->fieldByName(QLatin1String(nome)).value();
}

// Writes one field of the current row, opening an edit first if the row is only being browsed. An
// insert under way is left as it is, so a new row stays a new row.
void TF_Titulo_Pagar_Detalhe_Custo::grava(const char* nome, const QVariant& valor)
{
    db::Query& q = *F_Detalhe->Q_Custo_Titulo_Pagar;
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        q.edit();
    q.fieldByName(QLatin1String(nome)).setValue(valor);
}

void TF_Titulo_Pagar_Detalhe_Custo::mostraTotais(const QString& distribuido, const QString& aDistribuir)
{
    txtDistribuido->setCaption(distribuido);
    txtADistribuir->setCaption(aDistribuir);
}

// The order of the steps matters. The chart mode is read before anything that calls unificado(),
// and the boxes are enabled or disabled before ObjetoExit, which takes a different path for a
// disabled box. Step 5 is needed besides ObjetoExit because that returns early for a row without
// an object, before reading the account.
void TF_Titulo_Pagar_Detalhe_Custo::FormShow()
{
    db::Query& q = *F_Detalhe->Q_Custo_Titulo_Pagar;
    // 1.
    FirstTabField = edtValor;
    TF_DetailGrid2::FormShow();
    B_Grava->setEnabled(true);
    Grava1->setEnabled(true);
    B_Novo->setEnabled(!refundMode());
    Novo1->setEnabled(!refundMode());
    // 2.
    plano_contas_unificado = frame::ValorConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    // 3. a row of origin "A" keeps its destination
    const bool livre = q.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("A");
    // The read-only flag is reset as well, because verifica_conta_contabil may have set it on the
    // object's box for the row shown before.
    for (frame::LookupField* f : {fldEmpenho, fldObjeto}) {
        f->edit()->setEnabled(livre);
        f->edit()->setReadOnly(false);
        f->button()->setEnabled(livre);
    }
    // 4. (a refusal of the object shows its message; the dialog still opens on the row)
    if (q.state() == db::DatasetState::Insert) {
        L_Conta_Contabil->setCaption(QString());
    } else {
        // Only ui::Abort is swallowed; a database error raised by the check still reaches the
        // caller.
        try {
            ObjetoExit();
        } catch (const ui::Abort&) {
        }
    }
    // 5.
    if (q.state() == db::DatasetState::Edit && unificado())
        verifica_conta_contabil(q.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    // 6.
    lblEmpenho->setCaption(unificado() ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    L_Conta_Contabil->setVisible(!unificado());
    // 7.
    const QVariant historico = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.PARAMETRO_CONTABIL"), QStringLiteral("VALOR_N"),
                                                      QStringLiteral("NOME"), QString(),
                                                      QStringLiteral("p$_visualiza_historico_titulo_pagar"));
    Panelhistorico->setVisible(!db::isNull(historico) && historico.toInt() == 1);
    if (edtValor->canFocus())
        edtValor->setFocus();
}

// Loads the facts of the account into the members and makes the object follow them. With
// possui_centro_custo 1 and possui_objeto_custo 1 the object is forced and locked; with 1 and 3
// the user chooses; with possui_centro_custo 0 the object is cleared and locked. ObjetoExit and
// b_objetoClick read the members right after calling this, and without that call they would work
// with the facts of an earlier account.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(double codigo_empenho)
{
    db::Query& q = *F_Detalhe->Q_Custo_Titulo_Pagar;
    // 1.
    const FatosContaContabil f = LeFatosContaContabil(qint64(codigo_empenho), empresa(), kMarcadorCusto);
    possui_centro_custo = f.possui_centro_custo;
    possui_objeto_custo = f.possui_objeto_custo;
    codigo_conta_contabil = f.codigo_conta_contabil;
    // 2.
    if (q.state() != db::DatasetState::Edit && q.state() != db::DatasetState::Insert)
        q.edit();
    // 3. the account's one object, fixed
    if (possui_centro_custo == 1 && possui_objeto_custo == 1) {
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(f.codigo_objeto_custo);
        q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).setValue(f.descricao);
        // The box is made read-only but not disabled, so ObjetoExit does not take its branch for
        // disabled boxes because of this.
        fldObjeto->button()->setEnabled(false);
        fldObjeto->edit()->setReadOnly(true);
        return;
    }
    // 4.
    if (possui_centro_custo != 0) {
        // A row of origin A keeps the state FormShow gave it, even when its account allows a
        // choice.
        if (q.fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("A")) {
            fldObjeto->button()->setEnabled(true);
            fldObjeto->edit()->setReadOnly(false);
        }
        return;
    }
    // 5. no cost objects on this account
    q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).clear();
    q.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).clear();
    fldObjeto->button()->setEnabled(false);
    fldObjeto->edit()->setReadOnly(true);
}

// Checks the code as a commitment or, in unified mode, as an account. A disabled box or a blank
// code ends it silently, a refused code gives a message and ui::abort, which also stops
// b_empenhoClick, and an accepted one has its description stored in the same form the list query
// builds, for example (12) followed by the text.
void TF_Titulo_Pagar_Detalhe_Custo::EmpenhoExit()
{
    ui::MaskEdit* box = fldEmpenho->edit();
    const QVariant codigo = campo("CODIGO_EMPENHO");
    if (!box->enabled() || db::isNull(codigo) || codigo.toString().trimmed().isEmpty())
        return;
    // 1.
    if (unificado())
        verifica_conta_contabil(codigo.toDouble());
    // 2.
    bool valido;
    if (unificado()) {
        valido = ContaContabilFinanceira(codigo, empresa(), kMarcadorCusto);
    } else {
        db::Query v(QStringLiteral("Q_ValidaEmpenho"));
        consultaCusto(v, sqlEmpenhosUsuario(QStringLiteral("EM.CODIGO_EMPENHO")) + QStringLiteral("   AND EM.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
                      {{QStringLiteral("CODIGO_EMPENHO"), numeroCusto(codigo)},
                       {QStringLiteral("CODIGO_EMPRESA"), numeroCusto(empresa())},
                       {QStringLiteral("USUARIO"), frame::UsuarioBanco()}});
        // No row means that at least one condition failed; the query does not tell which, so the
        // message lists the possible reasons.
        valido = !v.isEmpty();
    }
    // 3.
    if (!valido) {
        ui::messageDlg(unificado() ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não "
                                                    "estar marcada como visível para o módulo financeiro! Verifique o "
                                                    "cadastro de Conta Contábil!")
                                   : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o "
                                                    "usuário, pode não estar ativo ou não ser um empenho financeiro! "
                                                    "Verifique no cadastro de empenho!"),
                       ui::mtWarning, ui::mbOK);
        if (box->canFocus())
            box->setFocus();
        ui::abort();
    }
    // 4.
    grava("DESCRICAO_EMPENHO",
          frame::BuscaValorCampo(QStringLiteral("TALMO_GER.Empenho"),
                                 QStringLiteral("'(' || TRIM(CAST(Codigo_Empenho AS VARCHAR)) || ') ' || TRIM(Descricao)"),
                                 QStringLiteral("Codigo_Empenho"), QString(), codigo));
}

// Shows the account as number, dash and description. The number may match several rows of
// CONTA_CONTABIL, so the one with the lowest CODIGO_CONTA_CONTABIL is taken. When the query finds
// none the label is emptied rather than left on an earlier object's account.
void TF_Titulo_Pagar_Detalhe_Custo::mostraContaContabil(const QVariant& objeto)
{
    db::Query c(QStringLiteral("Q_ContaEmpenho"));
    consultaCusto(c,
                  QStringLiteral("SELECT CAST(CC.CONTA AS VARCHAR) || ' - ' || CC.DESCRICAO FROM TALMO_FIS.CONTA_CONTABIL CC\n"
                                 " WHERE CC.CONTA = TALMO_FIN.PROCURA_CONTA_EMPENHO(:CODIGO_EMPENHO, :CODIGO_EMPRESA,"
                                 " :CODIGO_OBJETO_CUSTO)\n ORDER BY CC.CODIGO_CONTA_CONTABIL LIMIT 1"),
                  {{QStringLiteral("CODIGO_EMPENHO"), numeroCusto(campo("CODIGO_EMPENHO"))},
                   {QStringLiteral("CODIGO_EMPRESA"), numeroCusto(empresa())},
                   {QStringLiteral("CODIGO_OBJETO_CUSTO"), numeroCusto(objeto)}});
    L_Conta_Contabil->setCaption(c.isEmpty() ? QString() : c.fields().at(0)->asString());
}

// Checks the object against the user, its active flag and the account or commitment, then writes
// its description and refreshes the account label. FormShow calls it too, so it has to work
// without the user having touched the box.
void TF_Titulo_Pagar_Detalhe_Custo::ObjetoExit()
{
    ui::MaskEdit* box = fldObjeto->edit();
    QVariant objeto = campo("CODIGO_OBJETO_CUSTO");
    const bool vazio = db::isNull(objeto) || objeto.toString().trimmed().isEmpty();
    QVariantMap p{{QStringLiteral("USUARIO"), frame::UsuarioBanco()},
                        {QStringLiteral("CODIGO_EMPENHO"), numeroCusto(campo("CODIGO_EMPENHO"))},
                        {QStringLiteral("CODIGO_EMPRESA"), numeroCusto(empresa())},
                        {QStringLiteral("CODIGO_OBJETO_CUSTO"), numeroCusto(objeto)}};
    // disabled: only the account of an object the commitment may take
    if (!box->enabled()) {
        // This branch writes nothing to the row. It only decides whether the label can be shown,
        // by asking if commitment, company and object stand together in EMPENHO_CONTA.
        db::Query v(QStringLiteral("Q_ObjetoEmpenho"));
        consultaCusto(v, QStringLiteral("SELECT 1 FROM TALMO_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO"
                                        " AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                                        " AND EC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
                      p);
        if (v.isEmpty())
            L_Conta_Contabil->setCaption(QString());
        else
            mostraContaContabil(objeto);
        return;
    }
    if (vazio)
        return;
    if (unificado()) {
        verifica_conta_contabil(campo("CODIGO_EMPENHO").toDouble());
        // the account may have replaced or removed the object
        objeto = campo("CODIGO_OBJETO_CUSTO");
        if (db::isNull(objeto))
            return;
        // The map was built before the account was read, so the object in it is replaced;
        // otherwise the query would check the object the row had before.
        p[QStringLiteral("CODIGO_OBJETO_CUSTO")] = numeroCusto(objeto);
    }
    QString sql = QStringLiteral("SELECT /*PRG #4046*/ OC.DESCRICAO\n") + QString::fromUtf8(kObjetosUsuario)
                  + QStringLiteral("   AND OC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO\n");
    QVariantMap parametros = p;
    if (unificado()) {
        // The account's list is consulted only when it has more than one object, for example 3;
        // with a lower count the object is checked against the user's active objects alone.
        if (possui_objeto_custo > 1) {
            sql += QString::fromUtf8(kObjetosDaConta);
            parametros[QStringLiteral("CODIGO_CONTA_CONTABIL")] = codigo_conta_contabil;
        }
    } else {
        sql += QString::fromUtf8(kObjetosDoEmpenho);
    }
    db::Query v(QStringLiteral("Q_ValidaObjeto"));
    consultaCusto(v, sql, parametros);
    if (v.isEmpty()) {
        ui::messageDlg(unificado() ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para "
                                                    "o usuário, pode não estar ativo ou não pertencer a esta conta contábil! "
                                                    "Verifique no cadastro de Conta Contábil!")
                                   : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para "
                                                    "o usuário, pode não estar ativo ou não pertencer a este empenho! "
                                                    "Verifique no cadastro de empenho!"),
                       ui::mtWarning, ui::mbOK);
        if (box->canFocus())
            box->setFocus();
        ui::abort();
    }
    grava("DESCRICAO_OBJETO_CUSTO", v.fields().at(0)->value());
    mostraContaContabil(objeto);
}

// Looks the description up from the code. A null code clears it, so the row does not keep the text
// of a history that was removed.
void TF_Titulo_Pagar_Detalhe_Custo::HistoricoExit()
{
    const QVariant codigo = campo("CODIGO_HISTORICO");
    grava("DESCRICAO_HISTORICO", db::isNull(codigo) ? QVariant()
                                                    : frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.HISTORICO"),
                                                                             QStringLiteral("DESCRICAO"),
                                                                             QStringLiteral("CODIGO_HISTORICO"), QString(),
                                                                             codigo.toString()));
}

// The chosen code goes through EmpenhoExit like a typed one, so it gets the same check and
// description. A null result means nothing was chosen, and the row stays untouched.
void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick()
{
    ui::MaskEdit* box = fldEmpenho->edit();
    if (box->canFocus())
        box->setFocus();
    const db::Params p = parametrosPesquisa({{QStringLiteral("CODIGO_EMPRESA"), numeroCusto(empresa())},
                                             {QStringLiteral("USUARIO"), frame::UsuarioBanco()}});
    const QString sql = unificado()
                            ? sqlContasFinanceiras(kMarcadorCusto, QStringLiteral("EM.DESCRICAO \"Descrição\", EM.CODIGO_EMPENHO \"Conta Contábil\""))
                            : sqlEmpenhosUsuario(QStringLiteral("EM.DESCRICAO \"Descrição\", EM.CODIGO_EMPENHO \"Código Empenho\""));
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(sql, 2, 1, 3, frame::pgWordSearch, QString(), &p);
    if (db::isNull(escolhido))
        return;
    grava("CODIGO_EMPENHO", escolhido);
    EmpenhoExit();
}

// Offers the user's active objects, narrowed by the same fragments ObjetoExit applies afterwards,
// so that the list and the check agree. A restriction changed in one of them has to change in the
// other.
void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick()
{
    ui::MaskEdit* box = fldObjeto->edit();
    if (box->canFocus())
        box->setFocus();
    QString sql = QStringLiteral("SELECT /*PRG #4046*/ DISTINCT OC.DESCRICAO \"Descrição\", OC.CODIGO_OBJETO_CUSTO \"Código\"\n")
                  + QString::fromUtf8(kObjetosUsuario);
    QVariantMap valores{{QStringLiteral("USUARIO"), frame::UsuarioBanco()}};
    if (unificado()) {
        // Called first because the row's account may have changed since the facts were last
        // loaded; a null code is passed as 0.
        verifica_conta_contabil(campo("CODIGO_EMPENHO").toDouble());
        if (possui_objeto_custo > 1) {
            sql += QString::fromUtf8(kObjetosDaConta);
            valores[QStringLiteral("CODIGO_CONTA_CONTABIL")] = codigo_conta_contabil;
        }
    } else {
        sql += QString::fromUtf8(kObjetosDoEmpenho);
        valores[QStringLiteral("CODIGO_EMPENHO")] = numeroCusto(campo("CODIGO_EMPENHO"));
        valores[QStringLiteral("CODIGO_EMPRESA")] = numeroCusto(empresa());
    }
    const db::Params p = parametrosPesquisa(valores);
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(sql, 2, 1, 3, frame::pgWordSearch, QString(), &p);
    if (db::isNull(escolhido))
        return;
    grava("CODIGO_OBJETO_CUSTO", escolhido);
    ObjetoExit();
}

// Stores two keys: CODIGO_HISTORICO is the code shown in the box, and ID_HISTORICO is the one the
// cost table holds and the list query joins on. HistoricoExit comes last because it reads the code
// just stored.
void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick()
{
    ui::MaskEdit* box = fldHistorico->edit();
    if (box->canFocus())
        box->setFocus();
    // The code is the first column here and the description the second, the reverse of the other
    // two searches, and the first two numbers given to Open are swapped to match.
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT H.CODIGO_HISTORICO \"Código\", H.DESCRICAO \"Descrição\" FROM TALMO_FIS.HISTORICO H"
                       " ORDER BY H.DESCRICAO"),
        1, 2, 3, frame::pgWordSearch, QString());
    if (db::isNull(escolhido))
        return;
    grava("CODIGO_HISTORICO", escolhido);
    grava("ID_HISTORICO", frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"),
                                                 QStringLiteral("CODIGO_HISTORICO"), QString(), escolhido));
    HistoricoExit();
}

// Refuses a row without a commitment before either way of saving. The list query reaches EMPENHO
// through an inner join, so such a row would not appear in the grid once stored.
void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick()
{
    db::Query& q = *F_Detalhe->Q_Custo_Titulo_Pagar;
    ExecutaOnExit();
    const QVariant codigo = campo("CODIGO_EMPENHO");
    if (db::isNull(codigo) || codigo.toString().trimmed().isEmpty()) {
        ui::messageDlg(QStringLiteral("Cadastre um empenho válido!"), ui::mtInformation, ui::mbOK);
        if (fldEmpenho->edit()->canFocus())
            fldEmpenho->edit()->setFocus();
        ui::abort();
    }
    if (!refundMode()) {
        TF_DetailGrid2::B_GravaClick();
        return;
    }
    try {
        gravaNaDevolucao();
    } catch (...) {
        // If post succeeded and applyUpdates failed, the row is left in browse state. It is put
        // back into edit so that the user can correct it and try again, and the error still goes
        // on to the caller.
        if (q.active() && q.state() == db::DatasetState::Browse && !q.isEmpty())
            q.edit();
        throw;
    }
    close();
}

// post moves the edit into the cache, applyUpdates sends it to the database and commitUpdates
// settles the cache. An exception in the first two skips the last, so the change stays pending.
void TF_Titulo_Pagar_Detalhe_Custo::gravaNaDevolucao()
{
    db::Query& q = *F_Detalhe->Q_Custo_Titulo_Pagar;
    q.post();
    q.applyUpdates();
    q.commitUpdates();
}

void TF_Titulo_Pagar_Detalhe_Custo::FormClose(ui::CloseAction& Action)
{
    db::Query& q = *F_Detalhe->Q_Custo_Titulo_Pagar;
    if (refundMode()) {
        if ((q.updatesPending() || frame::RegistroAlterado(&q))
            && ui::messageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation, ui::mbYesNo)
                   == ui::mrYes)
            gravaNaDevolucao();
        // Reached after a No, and also when nothing changed but the row was open in edit or
        // insert; cancelling drops an appended row that was never posted.
        if (q.state() == db::DatasetState::Edit || q.state() == db::DatasetState::Insert)
            q.cancel();
    } else {
        TF_DetailGrid2::FormClose(Action);
        if (Action == ui::CloseAction::None)
            return;
    }
    // The total is read from stored rows, so it is reopened once the dialog is done. A close
    // refused by the base class returns before this.
    F_Detalhe->reabreTotal(F_Detalhe->Registro->Q_TituloPagar->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
}

} // namespace finance
