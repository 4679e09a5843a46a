/*
 * Voids ranges of electronic document numbers through two windows, one for CTe and one for
 * NFe/NFSe, that share a base class holding the whole sequence. The button asks for confirmation,
 * the typed row is checked, and the request goes to the document server or, for NFe, possibly to
 * the native manager. An accepted answer puts its protocol in the row, which is then saved, and
 * the window prepares for the next range. Q_Inutilizacao holds the one row being entered and is
 * what the steps pass between them, while Q_Lista shows what is already registered. The NFe/NFSe
 * window needs setarTipoInutilizacao before it is shown, because that call gives Q_Lista its SQL.
 */
#include "edoc/dialogs/tf_inutilizacao.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/document_server.h"
#include "edoc/api/native_manager.h"
#include "edoc/dialogs/dialogos_texto.h"
#include "edoc/conexao/conexao_manager.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

using frame::mensagemDe;

// Shows the message and then leaves by ui::abort, so callers need no return after it. The handlers
// for ui::Abort further down let it pass, which keeps the user from being told twice.
[[noreturn]] void recusar(const QString& mensagem, ui::MsgKind tipo = ui::mtError)
{
    ui::messageDlg(mensagem, tipo, ui::mbOK);
    ui::abort();
}

// Builds a label and a data-bound edit as a pair. The edit is returned and the label comes back
// through lbl, so one call fills two members of the window; the panel owns both controls.
ui::DBEdit* campoNumerico(ui::Panel* painel, const char* nomeRotulo, const char* rotulo, const char* nome,
                          db::DataSource* fonte, const char* coluna, int largura, ui::Label*& lbl)
{
    lbl = new ui::Label(painel, QLatin1String(nomeRotulo), QString::fromUtf8(rotulo));
    auto* e = new ui::DBEdit(painel, QLatin1String(nome));
    e->setDataSource(fonte);
    e->setDataField(QLatin1String(coluna));
    e->setWidth(largura);
    lbl->setFocusControl(e);
    return e;
}

// The columns the two lists share, in order.
void colunasDaLista(ui::GridView* grid)
{
    grid->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"))->setReadOnly(true);
    grid->addColumn(QStringLiteral("NUMERO_INICIAL"), QStringLiteral("Faixa Inicial"));
    grid->addColumn(QStringLiteral("NUMERO_FINAL"), QStringLiteral("Faixa Final"));
    // MOTIVO_LISTA is not a table column but an alias for the first 250 characters of MOTIVO. A
    // statement given to Q_Lista has to supply it, or this column has no field to show.
    grid->addColumn(QStringLiteral("MOTIVO_LISTA"), QStringLiteral("Motivo"))->setWidth(260);
    grid->addColumn(QStringLiteral("DATA_CRIACAO"), QStringLiteral("Data"))->setReadOnly(true);
    grid->addColumn(QStringLiteral("NUMERO_PROTOCOLO"), QStringLiteral("Protocolo"));
    grid->addColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário"));
}

} // namespace

// ---- both windows

TF_InutilizacaoBase::TF_InutilizacaoBase(ui::Form* owner, const QString& name, const QString& caption, bool cte)
    : frame::TF_DetailGrid5(owner, name)
    , cte_(cte)
{
    setCaption(caption);
    B_Grava->setCaption(QStringLiteral("&Inutilizar"));
    B_Grava->setHint(QStringLiteral("Inutiliza faixa de numeração"));
    B_Novo->setVisible(false);

    Q_Inutilizacao = add(new db::Query(QStringLiteral("Q_Inutilizacao")));
    // With cached updates a post stays in memory, and the insert runs when the cache is applied
    // during gravarLinha. The base only links UPD_Inutilizacao; each derived constructor sets its
    // own insertSql.
    Q_Inutilizacao->setCachedUpdates(true);
    UPD_Inutilizacao = add(new db::UpdateSql(QStringLiteral("UPD_Inutilizacao")));
    Q_Inutilizacao->updateObject = UPD_Inutilizacao;
    DS_Inutilizacao = add(new db::DataSource(QStringLiteral("DS_Inutilizacao"), Q_Inutilizacao));
    Q_Lista = add(new db::Query(QStringLiteral("Q_Lista")));
    DS_Lista = add(new db::DataSource(QStringLiteral("DS_Lista"), Q_Lista));

    pnlCampos = new ui::Panel(this, QStringLiteral("pnlCampos"));
    pnlCampos->setAlign(ui::Align::Top);
    pnlCampos->setBevelOuter(ui::Bevel::None);
    pnlCampos->setMargins(8);
}

// Reads from the current row of Q_Inutilizacao, so values that definir has just written are seen
// at once by the check, the request and the save.
QVariant TF_InutilizacaoBase::campo(const char* nome) const
{
    return Q_Inutilizacao->fieldByName(QLatin1String(nome)).value();
}

void TF_InutilizacaoBase::definir(const char* nome, const QVariant& valor)
{
    // Writing needs the dataset in edit or insert state. On an empty dataset edit() starts a new
    // row, which also runs onNewRecord and gives the row its id.
    if (Q_Inutilizacao->state() != db::DatasetState::Edit && Q_Inutilizacao->state() != db::DatasetState::Insert)
        Q_Inutilizacao->edit();
    Q_Inutilizacao->fieldByName(QLatin1String(nome)).setValue(valor);
}

// Derived constructors call this after creating their own controls on pnlCampos, so that series,
// range and motive come below them. It assigns edtSerie and cxGridInutilizacao, which must not be
// used before the call.
void TF_InutilizacaoBase::montarCamposEGrade()
{
    edtSerie = campoNumerico(pnlCampos, "lblSerie", "Série", "edtSerie", DS_Inutilizacao, "SERIE", 60, lblSerie);
    edtFaixaInicial = campoNumerico(pnlCampos, "lblFaixaInicial", "Faixa Inicial", "edtFaixaInicial", DS_Inutilizacao,
                                    "NUMERO_INICIAL", 100, lblFaixaInicial);
    edtFaixaFinal = campoNumerico(pnlCampos, "lblFaixaFinal", "Faixa Final", "edtFaixaFinal", DS_Inutilizacao,
                                  "NUMERO_FINAL", 100, lblFaixaFinal);
    pnlCampos->addSpace();
    pnlCampos->newRow();
    lblMotivo = new ui::Label(pnlCampos, QStringLiteral("lblMotivo"), QStringLiteral("Motivo"));
    memMotivo = new ui::DBMemo(pnlCampos, QStringLiteral("memMotivo"));
    memMotivo->setDataSource(DS_Inutilizacao);
    memMotivo->setDataField(QStringLiteral("MOTIVO"));
    memMotivo->setMaxLength(kMaximoJustificativa);
    memMotivo->setSize(560, 60);
    lblMotivo->setFocusControl(memMotivo);

    cxGridInutilizacao = new ui::GridView(this, QStringLiteral("cxGridInutilizacao"));
    cxGridInutilizacao->setAlign(ui::Align::Client);
    cxGridInutilizacao->setDataSource(DS_Lista);
    colunasDaLista(cxGridInutilizacao);
}

// Any answer other than Yes leaves the typed row untouched and sends nothing.
void TF_InutilizacaoBase::B_GravaClick()
{
    ExecutaOnExit();
    if (ui::messageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mtConfirmation,
                       ui::mbYesNo)
        != ui::mrYes)
        return;
    inutiliza();
}

void TF_InutilizacaoBase::inutiliza()
{
    const QString motivo = campo("MOTIVO").toString();
    // The check sees the values as typed, before the motive is folded. The NFe/NFSe window passes
    // an empty emitter, since it does not override emitente(). A refusal carries its own text and
    // a flag choosing warning or error, and recusar ends the operation before the row is changed.
    if (const auto recusa = conferirInutilizacao(campo("NUMERO_INICIAL"), campo("NUMERO_FINAL"), campo("SERIE"), cte_,
                                                 emitente(), motivo))
        recusar(recusa->mensagem, recusa->aviso ? ui::mtWarning : ui::mtError);
    // What is sent and stored is the motive as one line.
    if (justificativaDobrada(motivo) != motivo)
        definir("MOTIVO", justificativaDobrada(motivo));
    // Set just before the request, so the row takes the company in force now and not the one from
    // when it was started.
    definir("CODIGO_EMPRESA", empresaDaInutilizacao());
    try {
        requisicao();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(("Problemas ao Inutilizar numeração!\r" + mensagemDe(e)).toStdString());
    }
}

// Picks the route and carries the request through to the saved row. The order matters: parameters
// and messenger type are settled before anything is sent, and the answer is checked before
// anything is stored.
void TF_InutilizacaoBase::requisicao()
{
    try {
        const QVariant empresa = empresaDaInutilizacao();
        const auto q = parametros(empresa);
        // Only the CTe query can come back empty because the parameters are missing. The NFe/NFSe
        // one uses a LEFT JOIN from the company, so there a missing parameter record gives null
        // columns, not a missing row.
        if (cte_ && q->isEmpty())
            recusar(QStringLiteral("Parâmetros não cadastrados para empresa ") + empresa.toString()
                    + QStringLiteral("! Por Favor verifique!"));
        const QString tipo = mensageiro(empresa);
        // CTe goes on with type "M" alone. This also keeps CTe out of the native branch below,
        // whose base implementation does nothing.
        if (cte_ && tipo != QLatin1String("M"))
            recusar(QStringLiteral("A partir de 24/04/2023 para ambientes de homologação e 26/06/2023 para ambientes de "
                                   "produção o serviço de Inutilização de CT-e será desativado pela SEFAZ conforme "
                                   "Norma Técnica 2023.001"));
        // For NFe, a type other than "M" means the native manager, which shows the answer and
        // saves the row itself. NFSe does not come here, because its mensageiro() is fixed at "M".
        if (tipo != QLatin1String("M")) {
            inutilizarNativo(*q);
            return;
        }
        const auto texto = [&q](const char* nome) { return q->fieldByName(QLatin1String(nome)).asString(); };
        ConexaoManager conexao;
        conexao.configurarConexao(texto("edoc_host"), texto("edoc_porta"), texto("CNPJ"), texto("edoc_grupo"),
                                  texto("edoc_usuario"), texto("edoc_senha"));
        // The derived class supplies both path and form lines, so this posting code is the same
        // for CTe, NFe and NFSe.
        const QString resposta = conexao.post(caminho(), linhas(*q));
        // Must run before the next call: it throws on a refused reply, and so a refusal neither
        // sets a protocol nor stores a row.
        validaException(resposta);
        validaRetornoInutilizacao(resposta);
    } catch (const ui::Abort&) {
        // An abort raised by recusar has already shown its message, so it goes up unchanged.
        throw;
    } catch (const std::exception& e) {
        // Other failures end here as a message: a refused reply, a native manager that is not
        // open, or the text from gravarLinha with range and protocol. They are not thrown on, so
        // inutiliza then returns normally.
        ui::messageDlg(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + mensagemDe(e), ui::mtError,
                       ui::mbOK);
    }
}

void TF_InutilizacaoBase::validaException(const QString& retorno)
{
    if (const auto recusa = recusaRetornoInutilizacao(retorno))
        throw std::runtime_error(recusa->toStdString());
}

// Handles a reply that validaException has let through. The protocol has to be in the row before
// gravarLinha, which inserts it; the lists leave out rows without one. The success message and the
// move to the next row come last, so a failed save reaches neither.
void TF_InutilizacaoBase::validaRetornoInutilizacao(const QString& retorno)
{
    const RetornoInutilizacao r = lerRetornoInutilizacao(retorno, cte_);
    setarProtocolo(r.protocolo);
    setarRetorno(r.mensagem);
    definir("NUMERO_PROTOCOLO", r.protocolo);
    gravarLinha();
    ui::messageDlg(r.mensagem, ui::mtInformation, ui::mbOK);
    depoisDeGravar();
}

void TF_InutilizacaoBase::gravarLinha(const QString& xml)
{
    // Range, protocol and id are copied before the save because the failure text and the XML
    // update need them whatever state the row is in by then. For 100 and 110 the text reads "100 a
    // 110".
    const QString faixa = campo("NUMERO_INICIAL").toString() + QStringLiteral(" a ") + campo("NUMERO_FINAL").toString();
    const QString protocolo = campo("NUMERO_PROTOCOLO").toString();
    // The id is already known before the insert, since onNewRecord took it from the sequence when
    // the row started.
    const QVariant id = cte_ ? campo("ID_CTE_INUTILIZACAO") : campo("ID_INUTILIZACAO_NFE");
    try {
        // The callback adds the XML to the row as part of the same save. Replies from the document
        // server pass no XML and leave it at once; the native NFe route passes one, which is why
        // the update names the NFe table alone.
        frame::saveRow(*Q_Inutilizacao, [&](bool) {
            if (xml.isEmpty())
                return;
            try {
                db::Query q(QStringLiteral("Q_XmlInutilizacao"));
                q.setSql(QStringLiteral("UPDATE talmo_mat.inutilizacao_nfe SET xml = :XML WHERE id_inutilizacao_nfe = "
                                        ":ID_INUTILIZACAO_NFE"));
                q.paramByName(QStringLiteral("XML")).setAsString(xml);
                q.paramByName(QStringLiteral("ID_INUTILIZACAO_NFE")).setValue(id);
                q.execSql();
            } catch (const std::exception& e) {
                // Thrown out of the callback so that the save does not finish without its XML. The
                // handler below then puts this text behind the range and protocol.
                throw std::runtime_error(("Problemas ao setar o XML da inutilizacao!\r" + mensagemDe(e)).toStdString());
            }
        });
    } catch (const std::exception& e) {
        // The range is voided at the authority: the user needs its protocol to register it by hand.
        throw std::runtime_error(QStringLiteral("A faixa de numeração %1 foi inutilizada com o protocolo %2, mas a "
                                                "inutilização não foi gravada!\r%3")
                                     .arg(faixa, protocolo, mensagemDe(e))
                                     .toStdString());
    }
}

// Runs the list again with the parameter value it already has. A change of emitter therefore has
// to go through edtEmitenteExit, which sets the parameter.
void TF_InutilizacaoBase::reabrirLista()
{
    Q_Lista->close();
    Q_Lista->open();
}

// ---- CTe

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(ui::Form* owner)
    : TF_InutilizacaoBase(owner, QStringLiteral("F_Inutilizacao_CTe"), QStringLiteral("Inutilização CTe"), true)
{
    // The condition 1 = 2 returns no rows but does define the columns, so the dataset opens empty
    // and serves purely for entry. RAZAO_SOCIAL, NOME, CNPJ and MOTIVO_RESUMO are not part of the
    // insert.
    Q_Inutilizacao->setSql(db::sqlLines(uR"sql(
        SELECT I.ID_CTE_INUTILIZACAO, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, I.DATA_CRIACAO, I.USUARIO_CRIACAO,
               I.MOTIVO, SUBSTR(I.MOTIVO, 1, 60) MOTIVO_RESUMO, I.CODIGO_EMPRESA, I.NUMERO_PROTOCOLO,
               I.ID_ENTIDADE_EMIT, EMP.RAZAO_SOCIAL, E.NOME, TALMO.SO_NUMERO(E.CPF_CNPJ) CNPJ
          FROM TALMO_FIS.CTE_INUTILIZACAO I
          LEFT JOIN TALMO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = I.CODIGO_EMPRESA
          LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = I.ID_ENTIDADE_EMIT
         WHERE 1 = 2
        )sql"));
    // Creation date and user are taken from the database session at insert time, not from the row,
    // so the new row shows neither before it is saved.
    UPD_Inutilizacao->insertSql = db::sqlLines(uR"sql(
        INSERT INTO TALMO_FIS.CTE_INUTILIZACAO
          (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO,
           CODIGO_EMPRESA, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT)
        VALUES
          (:ID_CTE_INUTILIZACAO, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE(), SESSION_USER, :MOTIVO,
           :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :ID_ENTIDADE_EMIT)
        )sql");
    Q_Inutilizacao->onNewRecord = [](db::Dataset& d) {
        d.fieldByName(QStringLiteral("ID_CTE_INUTILIZACAO"))
            .setValue(QVariant(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_inutilizacao")))));
    };
    // vIdEmitentePadrao is 0 when no carrier was found for the chosen company. The row is then
    // stored without a company and is identified by its emitter. The request is not affected,
    // because it has been sent by the time of the post.
    Q_Inutilizacao->beforePost = [this](db::Dataset& d) {
        if (vIdEmitentePadrao == 0)
            d.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(QVariant());
    };
    // Filters by emitter and not by company, so rows stored without a company are listed too. The
    // id settles the order of rows with the same date.
    Q_Lista->setSql(db::sqlLines(uR"sql(
        SELECT I.*, SUBSTR(I.MOTIVO, 1, 250) MOTIVO_LISTA
          FROM TALMO_FIS.CTE_INUTILIZACAO I
         WHERE I.ID_ENTIDADE_EMIT = :ID_ENTIDADE_EMIT
           AND I.NUMERO_PROTOCOLO IS NOT NULL
         ORDER BY I.DATA_CRIACAO DESC, I.ID_CTE_INUTILIZACAO DESC
        )sql"));
    Q_Empresas = add(new db::Query(QStringLiteral("Q_Empresas")));
    // LPAD also cuts text longer than its target length, hence GREATEST: code 5 becomes "(05)",
    // while 123 keeps its three digits as "(123)" where a fixed 2 would give "(12)". Sorting is by
    // this text, so "(100)" comes before "(20)".
    Q_Empresas->setSql(db::sqlLines(uR"sql(
        SELECT CODIGO_EMPRESA,
               '(' || LPAD(CODIGO_EMPRESA::text, GREATEST(2, LENGTH(CODIGO_EMPRESA::text)), '0') || ') '
               || RAZAO_SOCIAL DESCRICAO
          FROM TALMO.EMPRESAS_PERMITIDAS
         ORDER BY 2
        )sql"));

    lblEmpresa = new ui::Label(pnlCampos, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    cmbEmpresa = new ui::ComboBox(pnlCampos, QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setStyle(ui::ComboStyle::DropDownList);
    cmbEmpresa->setWidth(320);
    lblEmpresa->setFocusControl(cmbEmpresa);
    cmbEmpresa->onSelect = [this] { cmbEmpresaChange(); };
    pnlCampos->addSpace();
    pnlCampos->newRow();
    lblEmitente = new ui::Label(pnlCampos, QStringLiteral("lblEmitente"), QStringLiteral("Emitente"));
    frame::LookupEntity entidade;
    entidade.entity = QStringLiteral("TALMO_VEN.ENTIDADE E JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE");
    entidade.codeColumn = QStringLiteral("E.CODIGO_ENTIDADE");
    entidade.descriptionColumn = QStringLiteral("E.NOME");
    // Limits the lookup to carriers flagged to issue transport documents. The same condition
    // appears in searchSql and in the queries of setarEmitentePadrao and edtEmitenteExit, and the
    // four have to agree, or a carrier offered in one place is not found in another.
    entidade.condition = QStringLiteral("T.GERAR_CONHECIMENTO_TRANSPORTE = 1");
    entidade.searchSql = QStringLiteral(
        "SELECT E.CODIGO_ENTIDADE \"Emitente\", E.NOME \"Razão Social\", E.ID_ENTIDADE"
        " FROM TALMO_VEN.ENTIDADE E JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE"
        " WHERE T.GERAR_CONHECIMENTO_TRANSPORTE = 1 ORDER BY E.NOME");
    entidade.searchField = 2;
    entidade.searchOperator = 3;
    Emitente = new frame::LookupField(
        pnlCampos, {QStringLiteral("edtEmitente"), QStringLiteral("btnEmitente"), QStringLiteral("lblNomeEmitente")},
        entidade);
    Emitente->edit()->setWidth(80);
    Emitente->label()->setWidth(320);
    lblEmitente->setFocusControl(Emitente->edit());
    Emitente->edit()->onExit = [this] { edtEmitenteExit(); };
    Emitente->button()->onClick = [this] { btnEmitenteClick(); };
    pnlCampos->addSpace();
    pnlCampos->newRow();
    montarCamposEGrade();

    setActiveControl(cmbEmpresa);
    setSize(760, 460);
}

TF_Inutilizacao_CTe::~TF_Inutilizacao_CTe() = default;

void TF_Inutilizacao_CTe::gerenciaChamadaInutilizacao(double, double) { }

// empresas_ runs parallel to the combo's items, so the index selects the code. With nothing
// selected the index fails the range test and the result is an empty QVariant.
QVariant TF_Inutilizacao_CTe::empresaEscolhida() const
{
    const int i = cmbEmpresa->itemIndex();
    return i >= 0 && i < empresas_.size() ? empresas_.at(i) : QVariant();
}

QVariant TF_Inutilizacao_CTe::emitente() const { return campo("ID_ENTIDADE_EMIT"); }

// Closing first drops whatever row was there, so the window starts from one fresh row.
void TF_Inutilizacao_CTe::novaLinha()
{
    Q_Inutilizacao->close();
    Q_Inutilizacao->open();
    Q_Inutilizacao->edit(); // empty: a new row with its id
}

void TF_Inutilizacao_CTe::FormShow()
{
    TF_InutilizacaoBase::FormShow();
    novaLinha();
    Q_Empresas->close();
    Q_Empresas->open();
    QStringList itens;
    // Cleared because the window can be shown again; leftover codes would shift every index
    // against the new items.
    empresas_.clear();
    for (Q_Empresas->first(); !Q_Empresas->eof(); Q_Empresas->next()) {
        empresas_ << Q_Empresas->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        itens << Q_Empresas->fieldByName(QStringLiteral("DESCRICAO")).asString();
    }
    cmbEmpresa->setItems(itens);
    const QVariant atual = frame::EmpresaAtual();
    // Compared as integers, so the two variants may hold different types. If the current company
    // is not among the permitted ones, the loop selects nothing.
    for (int i = 0; i < empresas_.size(); ++i)
        if (empresas_.at(i).toLongLong() == atual.toLongLong())
            cmbEmpresa->setItemIndex(i);
    // An emitter given through fncSetEmitente takes precedence over the company's own carrier.
    // setarEmitentePadrao is skipped, so vIdEmitentePadrao stays as it was, 0 on a first showing.
    // Focus moves to the series, as the fields above it are already filled.
    if (vEmitentePreset != 0) {
        Emitente->setCode(QVariant(qint64(vEmitentePreset)));
        edtEmitenteExit();
        if (edtSerie->canFocus())
            edtSerie->setFocus();
    } else {
        setarEmitentePadrao();
    }
}

// The code must be cleared first, because setarEmitentePadrao fills it only when it is empty or 0
// and would otherwise keep the previous company's emitter.
void TF_Inutilizacao_CTe::cmbEmpresaChange()
{
    // Another company: its own carrier becomes the emitter.
    Emitente->setCode(QVariant());
    setarEmitentePadrao();
    reabrirLista();
}

void TF_Inutilizacao_CTe::setarEmitentePadrao()
{
    // Reset before the query so that an early return leaves 0, the value beforePost takes to mean
    // that the company has no carrier of its own.
    vIdEmitentePadrao = 0;
    db::Query q(QStringLiteral("Q_EmitentePadrao"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE
          FROM TALMO_VEN.ENTIDADE E
          JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE
          JOIN TALMO_FIS.EMPRESA EMP ON TALMO.SO_NUMERO(EMP.CGC) = TALMO.SO_NUMERO(E.CPF_CNPJ)
         WHERE EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1
         ORDER BY E.ID_ENTIDADE
        )sql"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresaEscolhida());
    q.open();
    // Several carriers may share the company's number; the query sorts by id and the first row,
    // the lowest id, is the one used.
    if (q.isEmpty())
        return;
    definir("ID_ENTIDADE_EMIT", q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
    vIdEmitentePadrao = q.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat();
    // A code already entered is kept. edtEmitenteExit then resolves whichever code stands here and
    // writes its entity over the id set above, while vIdEmitentePadrao still holds the company's
    // own carrier.
    if (!Emitente->hasCode() || Emitente->code().toLongLong() == 0)
        Emitente->setCode(q.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).value());
    edtEmitenteExit();
}

// Turns the code into the emitter's id and name, then reloads the list for that emitter. It is
// also called directly after the code is set by program, since the rest of the window relies on
// the id and not on the code.
void TF_Inutilizacao_CTe::edtEmitenteExit()
{
    if (Emitente->hasCode() && Emitente->code().toLongLong() != 0) {
        db::Query q(QStringLiteral("Q_Emitente"));
        q.setSql(db::sqlLines(uR"sql(
            SELECT E.ID_ENTIDADE, E.NOME
              FROM TALMO_VEN.ENTIDADE E
              JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE
             WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
               AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1
            )sql"));
        q.paramByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(Emitente->code());
        q.open();
        // An unknown code, or one that is not an issuing carrier, blanks the name and sets the id
        // to null. The list then comes up empty, because comparing a column with null matches no
        // row.
        Emitente->setDescription(q.isEmpty() ? QVariant(QString()) : q.fieldByName(QStringLiteral("NOME")).value());
        definir("ID_ENTIDADE_EMIT", q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("ID_ENTIDADE")).value());
        definir("NOME", q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("NOME")).value());
    }
    Q_Lista->close();
    Q_Lista->paramByName(QStringLiteral("ID_ENTIDADE_EMIT")).setValue(campo("ID_ENTIDADE_EMIT"));
    Q_Lista->open();
}

void TF_Inutilizacao_CTe::btnEmitenteClick()
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    const QVariant id = frame::F_PesquisaGlobal5->Open(Emitente->entity().searchSql, 3, 2, 3, frame::pgWordSearch, QString());
    // Focus goes back to the field before the result is looked at, so this also happens when
    // nothing was chosen.
    if (Emitente->edit()->canFocus())
        Emitente->edit()->setFocus();
    if (db::isNull(id))
        return;
    definir("ID_ENTIDADE_EMIT", id);
    // The search returns an id, but the field works with codes, so the id is translated first.
    // edtEmitenteExit then reads name and id again from that code.
    Emitente->setCode(frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("CODIGO_ENTIDADE"),
                                             QStringLiteral("ID_ENTIDADE"), QString(), id));
    edtEmitenteExit();
}

std::unique_ptr<db::Query> TF_Inutilizacao_CTe::parametros(const QVariant& empresa) const
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_ParametrosInutilizacao"));
    // Both tables must match, so a missing parameter record or emitter gives no row and requisicao
    // refuses. The CNPJ is the emitter's, not the company's. ANO is the two-digit year as a
    // number: 2024 gives 24, and 2005 would give 5 without a leading zero.
    q->setSql(db::sqlLines(uR"sql(
        SELECT CAST(TO_CHAR(SYSDATE(), 'YY') AS integer) ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA,
               P.EDOC_GRUPO, P.EDOC_SENHA, TALMO.SO_NUMERO(E.CPF_CNPJ) CNPJ
          FROM TALMO_NFE.PARAMETROS P, TALMO_VEN.ENTIDADE E
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND E.ID_ENTIDADE = :ID_ENTIDADE
        )sql"));
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    q->paramByName(QStringLiteral("ID_ENTIDADE")).setValue(emitente());
    q->open();
    return q;
}

QString TF_Inutilizacao_CTe::mensageiro(const QVariant& empresa) const { return lerMensageiro(int(empresa.toLongLong())); }

QString TF_Inutilizacao_CTe::caminho() const { return QStringLiteral("/ManagerAPIWeb/cte/inutiliza"); }

// Sends each value twice: as a form field of its own, and inside "arquivo", a text with one
// name=value per line such as "Serie=1". That text is built from the raw values and encoded once
// as a whole. A line break in the motive would split its line there, which the folding in
// inutiliza prevents.
QStringList TF_Inutilizacao_CTe::linhas(const db::Query& p) const
{
    const std::pair<QString, QString> campos[] = {
        {QStringLiteral("Ano"), p.fieldByName(QStringLiteral("ANO")).asString()},
        {QStringLiteral("cnpj"), p.fieldByName(QStringLiteral("CNPJ")).asString()},
        {QStringLiteral("Serie"), campo("SERIE").toString()},
        {QStringLiteral("CTIni"), campo("NUMERO_INICIAL").toString()},
        {QStringLiteral("CTFin"), campo("NUMERO_FINAL").toString()},
        {QStringLiteral("Justificativa"), campo("MOTIVO").toString()},
    };
    QStringList linhas, arquivo;
    for (const auto& [nome, valor] : campos) {
        linhas << nome + u'=' + codificarURL(valor);
        arquivo << nome + u'=' + valor;
    }
    linhas << QStringLiteral("arquivo=") + codificarURL(arquivo.join(QStringLiteral("\r\n")));
    return linhas;
}

void TF_Inutilizacao_CTe::depoisDeGravar()
{
    // Both values are read before the append, which moves to a blank row where they would be
    // empty.
    const QVariant emitenteAtual = campo("ID_ENTIDADE_EMIT");
    const QVariant empresa = campo("CODIGO_EMPRESA");
    // The next row keeps the emitter and company, the rest starts empty.
    Q_Inutilizacao->append();
    definir("ID_ENTIDADE_EMIT", emitenteAtual);
    definir("CODIGO_EMPRESA", empresa);
    // The emitter has not changed, so the list parameter set by edtEmitenteExit still holds and
    // the new voiding appears.
    reabrirLista();
}

// ---- NFe / NFSe

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(ui::Form* owner)
    : TF_InutilizacaoBase(owner, QStringLiteral("F_Inutilizacao_eDoc"), QStringLiteral("Inutilização"), false)
{
    Q_Inutilizacao->setSql(db::sqlLines(uR"sql(
        SELECT I.ID_INUTILIZACAO_NFE, I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, I.DATA_CRIACAO, I.USUARIO_CRIACAO,
               I.MOTIVO, I.CODIGO_EMPRESA, I.NUMERO_PROTOCOLO, I.INDICADOR_OPERACAO
          FROM TALMO_MAT.INUTILIZACAO_NFE I
         WHERE 1 = 2
        )sql"));
    UPD_Inutilizacao->insertSql = db::sqlLines(uR"sql(
        INSERT INTO TALMO_MAT.INUTILIZACAO_NFE
          (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO,
           CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO)
        VALUES
          (:ID_INUTILIZACAO_NFE, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE(), SESSION_USER, :MOTIVO,
           :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :INDICADOR_OPERACAO)
        )sql");
    // Runs when a row starts, not when this constructor does, so it may use cmbOperacao although
    // the combo is created further down.
    Q_Inutilizacao->onNewRecord = [this](db::Dataset& d) {
        d.fieldByName(QStringLiteral("ID_INUTILIZACAO_NFE"))
            .setValue(QVariant(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_mat.sq_inutilizacao_nfe")))));
        // The operation chosen when the row starts.
        d.fieldByName(QStringLiteral("INDICADOR_OPERACAO")).setValue(QVariant(qint64(cmbOperacao->itemIndex())));
    };

    lblOperacao = new ui::Label(pnlCampos, QStringLiteral("lblOperacao"), QStringLiteral("Operação"));
    cmbOperacao = new ui::ComboBox(pnlCampos, QStringLiteral("cmbOperacao"));
    cmbOperacao->setStyle(ui::ComboStyle::DropDownList);
    // The item index is stored as INDICADOR_OPERACAO, so the order of the items must follow their
    // numbers: index 0 is "0 - Entrada" and index 1 is "1 - Saída".
    cmbOperacao->setItems({QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")});
    cmbOperacao->setItemIndex(1);
    cmbOperacao->setWidth(120);
    // The choice is made with the mouse.
    cmbOperacao->onKeyDown = [](int& key, ui::ShiftState) {
        if (key != ui::VK_TAB && key != ui::VK_RETURN && key != ui::VK_ESCAPE)
            key = 0;
    };
    // Clearing the character as well stops typed text, such as a "0", from selecting an item.
    cmbOperacao->onKeyPress = [](QChar& key) { key = QChar(); };
    lblOperacao->setFocusControl(cmbOperacao);
    pnlCampos->addSpace();
    pnlCampos->newRow();
    montarCamposEGrade();
    cxGridInutilizacao->addColumn(QStringLiteral("INDICADOR_OPERACAO"), QStringLiteral("Operação"));

    setActiveControl(edtSerie);
    setSize(760, 440);
}

// Exactly 1 selects NFSe; other values count as NFe. It must run before FormShow, which sets a
// parameter of Q_Lista and opens it, while the constructor gives that query no SQL.
void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica)
{
    vTipoInutilizacao = pnota_servico_eletronica == 1 ? 1 : 0;
    // Both kinds of voiding are in one table, so the NFSe list keeps the rows whose series is the
    // company's SERIE_NFSE. The other list does not filter by series, and its LEFT JOIN keeps rows
    // of companies without a parameter record.
    if (vTipoInutilizacao == 1)
        Q_Lista->setSql(db::sqlLines(uR"sql(
            SELECT I.*, SUBSTR(I.MOTIVO, 1, 250) MOTIVO_LISTA, 'M' MENSAGEIRO
              FROM TALMO_MAT.INUTILIZACAO_NFE I, TALMO_VEN.PARAMETROS VP
             WHERE I.CODIGO_EMPRESA = :CODIGO_EMPRESA
               AND VP.CODIGO_EMPRESA = I.CODIGO_EMPRESA
               AND I.SERIE = VP.SERIE_NFSE
               AND I.NUMERO_PROTOCOLO IS NOT NULL
             ORDER BY I.DATA_CRIACAO DESC, I.ID_INUTILIZACAO_NFE DESC
            )sql"));
    else
        Q_Lista->setSql(db::sqlLines(uR"sql(
            SELECT I.*, SUBSTR(I.MOTIVO, 1, 250) MOTIVO_LISTA, P.MENSAGEIRO
              FROM TALMO_MAT.INUTILIZACAO_NFE I
              LEFT JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = I.CODIGO_EMPRESA
             WHERE I.CODIGO_EMPRESA = :CODIGO_EMPRESA
               AND I.NUMERO_PROTOCOLO IS NOT NULL
             ORDER BY I.DATA_CRIACAO DESC, I.ID_INUTILIZACAO_NFE DESC
            )sql"));
}

// Showing the window needs the same state as after a save, a current list and an empty entry
// dataset, so that step is reused.
void TF_Inutilizacao_eDoc::FormShow()
{
    TF_InutilizacaoBase::FormShow();
    depoisDeGravar();
}

QVariant TF_Inutilizacao_eDoc::empresaDaInutilizacao() const { return frame::EmpresaAtual(); }

std::unique_ptr<db::Query> TF_Inutilizacao_eDoc::parametros(const QVariant& empresa) const
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_ParametrosInutilizacao"));
    // Starting from the company keeps year and CNPJ available even without a parameter record; the
    // native route reads just these two from the query.
    q->setSql(db::sqlLines(uR"sql(
        SELECT CAST(TO_CHAR(SYSDATE(), 'YY') AS integer) ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA,
               P.EDOC_GRUPO, P.EDOC_SENHA, TALMO.SO_NUMERO(E.CGC) CNPJ
          FROM TALMO_FIS.EMPRESA E
          LEFT JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
         WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    q->open();
    return q;
}

QString TF_Inutilizacao_eDoc::mensageiro(const QVariant& empresa) const
{
    return vTipoInutilizacao == 1 ? QStringLiteral("M") : lerMensageiro(int(empresa.toLongLong()));
}

void TF_Inutilizacao_eDoc::inutilizarNativo(const db::Query& p)
{
    // The manager belongs to another part of the program and may not be open. The exception ends
    // up as the message shown by requisicao.
    NativeManager* nativo = activeNativeManager();
    if (!nativo)
        throw std::runtime_error("O gerenciador de documentos eletrônicos não está aberto.");
    const frame::TRetornoManager r = nativo->InutilizarNFe(
        p.fieldByName(QStringLiteral("ANO")).asString(), p.fieldByName(QStringLiteral("CNPJ")).asString(),
        QStringLiteral("55"), campo("SERIE").toString(), campo("NUMERO_INICIAL").toString(),
        campo("NUMERO_FINAL").toString(), campo("MOTIVO").toString());
    // Shown before the code is tested, so the user also sees the reason for a refusal. Only 102
    // counts as voided; with another code the row stays on screen unsaved.
    ui::messageDlg(r.codigoRetorno + QStringLiteral(" - ") + r.descricaoRetorno, ui::mtInformation, ui::mbOK);
    if (r.codigoRetorno != QLatin1String("102"))
        return;
    setarProtocolo(r.protocolo);
    definir("NUMERO_PROTOCOLO", r.protocolo);
    // The XML comes as a list of strings and is joined without separators. It is saved together
    // with the row, so the protocol must be set first.
    gravarLinha(r.XML.join(QString()));
    depoisDeGravar();
}

QString TF_Inutilizacao_eDoc::caminho() const
{
    return vTipoInutilizacao == 1 ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza")
                                  : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza");
}

// Unlike CTe, each value goes once, as a form field, and the group from the parameters is sent
// with them.
QStringList TF_Inutilizacao_eDoc::linhas(const db::Query& p) const
{
    return {
        QStringLiteral("Grupo=") + codificarURL(p.fieldByName(QStringLiteral("EDOC_GRUPO")).asString()),
        QStringLiteral("CNPJ=") + codificarURL(p.fieldByName(QStringLiteral("CNPJ")).asString()),
        QStringLiteral("Ano=") + codificarURL(p.fieldByName(QStringLiteral("ANO")).asString()),
        QStringLiteral("Serie=") + codificarURL(campo("SERIE").toString()),
        QStringLiteral("NFIni=") + codificarURL(campo("NUMERO_INICIAL").toString()),
        QStringLiteral("NFFin=") + codificarURL(campo("NUMERO_FINAL").toString()),
        QStringLiteral("Justificativa=") + codificarURL(campo("MOTIVO").toString()),
    };
}

// The company is read again each time, so the list follows the current one. Reopening leaves the
// entry dataset empty and starts no row here; the next row therefore takes the operation selected
// when it is started.
void TF_Inutilizacao_eDoc::depoisDeGravar()
{
    Q_Lista->close();
    Q_Lista->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(frame::EmpresaAtual());
    Q_Lista->open();
    Q_Inutilizacao->close();
    Q_Inutilizacao->open();
}

} // namespace edoc
