/*
 * Lets the user compose a notification, choose recipients and files, and queues one
 * TALMO.NOTIFICACAO row per selected recipient, marked as not yet sent. gerenciarNotificacoes
 * prepares the window for a process and a list of entities; B_EnviarClick then builds
 * listaNotificacoes, validates it, stores new addresses and writes the rows, in that order.
 * listaAnexos is what gets written, while mtAnexos only shows it, and the two are kept in step by
 * file name. ListaEntidades holds the caller's pointers, so the entities and their tags must live
 * until sending is over.
 */
#include "finance/receivable/tf_notify.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/params.h"
#include "platform/db/transaction.h"
#include "platform/sys/desktop.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/abort.h"
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <optional>
#include "frame/routines/log_routines.h"

namespace finance {
namespace {

using frame::ConexaoPrincipal;

using frame::aviso;
void erro(const QString& texto) { ui::messageDlg(texto, ui::mtError, ui::mbOK); }

// A DatabaseError brings its own message. Other texts are read as UTF-8, which fits the
// toStdString texts that notificar throws.
QString textoErro(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DatabaseError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

// A block of work of its own: a transaction that commits at once, or a savepoint when the caller has one open
// (the caller's commit then keeps it).
class Bloco {
public:
    explicit Bloco(db::Connection& c)
    {
        // Exactly one of the two members is filled, and confirmar relies on that. The savepoint
        // limits an undo to this block, so earlier work in the caller's transaction survives a
        // failed statement.
        if (c.inTransaction())
            ponto_.emplace(c, "notificacao");
        else
            transacao_.emplace(c);
    }
    // A block that ends without this call is undone when its member is destroyed; notificar counts
    // on that when a file cannot be read.
    void confirmar()
    {
        if (ponto_)
            ponto_->release();
        else
            transacao_->commit();
    }

private:
    std::optional<db::Transaction> transacao_;
    std::optional<db::Savepoint> ponto_;
};

// The numbers $1 to $11 must follow the order of the list in notificar. Two of the thirteen
// columns take no parameter: the creation time comes from the database clock, in whole seconds,
// and ENVIADO starts at 0.
constexpr const char* kSqlInsereNotificacao = R"SQL(
INSERT INTO TALMO.NOTIFICACAO
  (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO,
   ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)
VALUES ($1, $2, LOCALTIMESTAMP(0), $3, $4, $5, $6, $7, $8, 0, $9, $10, $11)
)SQL";

constexpr const char* kSqlInsereAnexo = R"SQL(
INSERT INTO TALMO.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)
VALUES ($1, $2, $3, $4)
)SQL";

// Keeps a null as null, where toString alone would make an empty text of it; other values are
// bound as text, so a key 42 becomes "42".
QVariant texto(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toString()); }

} // namespace

TF_Notify::TF_Notify(ui::Form* owner)
    : frame::TF_Single_Form5(owner, QStringLiteral("F_Notify"))
{
    setCaption(QStringLiteral("Notificação"));
    B_Enviar = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Enviar"), QStringLiteral("&Enviar"));
    B_Enviar->setHint(QStringLiteral("Enviar Notificação"));
    B_Enviar->onClick = [this] { B_EnviarClick(); };
    // "&Enviar" stands before "&Sair"
    B_Sair->setParent(nullptr);
    B_Sair->setParent(ToolBar1);
    ToolBar1->childAdded(B_Sair);
    // Changing the parent hides a Qt widget, so the button has to be shown again.
    B_Sair->show();

    mtDestinatario = add(new db::MemTable(QStringLiteral("mtDestinatario")));
    mtDestinatario->addField(QStringLiteral("SELECIONADO"), db::FieldType::Integer);
    mtDestinatario->addField(QStringLiteral("CODIGO_CLIENTE"), db::FieldType::LargeInt);
    mtDestinatario->addField(QStringLiteral("RAZAO_SOCIAL"), db::FieldType::String, 100);
    // One field for all addresses of a recipient, joined with ";". The filling, the adding, the
    // validation and the saving all depend on that separator.
    mtDestinatario->addField(QStringLiteral("EMAIL"), db::FieldType::String, 4000);
    mtDestinatario->addField(QStringLiteral("ID_ENTIDADE"), db::FieldType::LargeInt);
    dsDestinatario = add(new db::DataSource(QStringLiteral("dsDestinatario"), mtDestinatario));
    mtAnexos = add(new db::MemTable(QStringLiteral("mtAnexos")));
    // The file name is the key that ties a grid row to its entry in listaAnexos; the path is kept
    // only there.
    mtAnexos->addField(QStringLiteral("ARQUIVO"), db::FieldType::String, 255);
    mtAnexos->addField(QStringLiteral("TAMANHO"), db::FieldType::String, 30);
    dsAnexos = add(new db::DataSource(QStringLiteral("dsAnexos"), mtAnexos));

    pnlMensagem = new ui::Panel(this, QStringLiteral("pnlMensagem"));
    pnlMensagem->setAlign(ui::Align::Top);
    pnlMensagem->setBevelOuter(ui::Bevel::None);
    pnlMensagem->setMargins(8);
    lblRemetente = new ui::Label(pnlMensagem, QStringLiteral("lblRemetente"), QStringLiteral("Remetente"));
    lblRemetente->setWidth(70);
    cmbRemetente = new ui::ComboBox(pnlMensagem, QStringLiteral("cmbRemetente"));
    cmbRemetente->setStyle(ui::ComboStyle::DropDownList);
    cmbRemetente->setWidth(360);
    lblRemetente->setFocusControl(cmbRemetente);
    pnlMensagem->addSpace();
    pnlMensagem->newRow();
    lblAssunto = new ui::Label(pnlMensagem, QStringLiteral("lblAssunto"), QStringLiteral("Assunto"));
    lblAssunto->setWidth(70);
    edtAssunto = new ui::Edit(pnlMensagem, QStringLiteral("edtAssunto"));
    edtAssunto->setWidth(520);
    lblAssunto->setFocusControl(edtAssunto);
    btnSelecionarAssunto =
        new ui::Button(pnlMensagem, QStringLiteral("btnSelecionarAssunto"), QStringLiteral("Selecionar o Assunto"));
    btnSelecionarAssunto->onClick = [this] { btnSelecionarAssuntoClick(); };
    pnlMensagem->addSpace();
    pnlMensagem->newRow();
    lblMensagem = new ui::Label(pnlMensagem, QStringLiteral("lblMensagem"), QStringLiteral("Mensagem"));
    pnlMensagem->addSpace();
    pnlMensagem->newRow();
    meMensagens = new ui::Memo(pnlMensagem, QStringLiteral("meMensagens"));
    meMensagens->setWidth(870);
    meMensagens->setHeight(378);
    lblMensagem->setFocusControl(meMensagens);

    pnlAnexo = new ui::GroupBox(this, QStringLiteral("pnlAnexo"), QStringLiteral("Anexo"));
    pnlAnexo->setAlign(ui::Align::Top);
    pnlAnexo->setHeight(130);
    auto* botoesAnexo = new ui::Panel(pnlAnexo, QStringLiteral("pnlBotoesAnexo"));
    botoesAnexo->setAlign(ui::Align::Top);
    botoesAnexo->setBevelOuter(ui::Bevel::None);
    btnAnexarArquivo = new ui::Button(botoesAnexo, QStringLiteral("btnAnexarArquivo"), QStringLiteral("Anexar Arquivo"));
    btnAnexarArquivo->onClick = [this] { btnAnexarArquivoClick(); };
    btnRemoverAnexo = new ui::Button(botoesAnexo, QStringLiteral("btnRemoverAnexo"), QStringLiteral("Remover Anexo"));
    btnRemoverAnexo->onClick = [this] { btnRemoverAnexoClick(); };
    botoesAnexo->addSpace();
    cxGridAnexos = new ui::GridView(pnlAnexo, QStringLiteral("cxGridAnexos"));
    cxGridAnexos->setAlign(ui::Align::Client);
    cxGridAnexos->setDataSource(dsAnexos);
    cxGridAnexos->setEditing(false);
    cxGridAnexos->addColumn(QStringLiteral("ARQUIVO"), QStringLiteral("Arquivo"), QStringLiteral("cxGridAnexosArquivo"))
        ->setWidth(420);
    cxGridAnexos->addColumn(QStringLiteral("TAMANHO"), QStringLiteral("Tamanho"), QStringLiteral("cxGridAnexosTamanho"))
        ->setWidth(100);
    cxGridAnexos->onCellDblClick = [this](int, ui::GridColumn&) { cxGridAnexosDblClick(); };
    pnlAnexo->setVisible(false);

    gbDestinatarios = new ui::GroupBox(this, QStringLiteral("gbDestinatarios"), QStringLiteral("Destinatários"));
    gbDestinatarios->setAlign(ui::Align::Client);
    pnlBotoesDestinatarios = new ui::Panel(gbDestinatarios, QStringLiteral("pnlBotoesDestinatarios"));
    pnlBotoesDestinatarios->setAlign(ui::Align::Top);
    pnlBotoesDestinatarios->setBevelOuter(ui::Bevel::None);
    const auto botao = [this](const char* nome, const char* texto, void (TF_Notify::*acao)()) {
        auto* b = new ui::Button(pnlBotoesDestinatarios, QLatin1String(nome), QString::fromUtf8(texto));
        b->onClick = [this, acao] { (this->*acao)(); };
        return b;
    };
    btnAdicionarEmail = botao("btnAdicionarEmail", "Adicionar e-mail", &TF_Notify::btnAdicionarEmailClick);
    btnAdicionarEmail->setHint(QStringLiteral("Adicionar um e-mail do destinatário"));
    btnSelecionarTodos = botao("btnSelecionarTodos", "Selecionar Todos", &TF_Notify::btnSelecionarTodosClick);
    btnDesmarcarTodos = botao("btnDesmarcarTodos", "Desmarcar Todos", &TF_Notify::btnDesmarcarTodosClick);
    btnInverterSelecao = botao("btnInverterSelecao", "Inverter Seleção", &TF_Notify::btnInverterSelecaoClick);
    pnlBotoesDestinatarios->addSpace();
    cxGridDestinatarios = new ui::GridView(gbDestinatarios, QStringLiteral("cxGridDestinatarios"));
    cxGridDestinatarios->setAlign(ui::Align::Client);
    cxGridDestinatarios->setDataSource(dsDestinatario);
    // Code and name are made read-only below, which leaves the check box and the address list open
    // to editing. Such an edit can still be pending when a button is clicked, hence
    // postarDestinatario.
    cxGridDestinatarios->setEditing(true);
    cxGridDestinatarios
        ->addColumn(QStringLiteral("SELECIONADO"), QString(), QStringLiteral("cxGridDestinatariosSELECIONADO"))
        ->setCheckBox(true, 1, 0);
    auto* codigo = cxGridDestinatarios->addColumn(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Código"),
                                                  QStringLiteral("cxGridDestinatariosCODIGO_CLIENTE"));
    codigo->setReadOnly(true);
    codigo->setWidth(70);
    auto* razao = cxGridDestinatarios->addColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"),
                                                 QStringLiteral("cxGridDestinatariosRAZAO_SOCIAL"));
    razao->setReadOnly(true);
    razao->setWidth(280);
    cxGridDestinatarios
        ->addColumn(QStringLiteral("EMAIL"), QStringLiteral("e-mail"), QStringLiteral("cxGridDestinatariosEMAIL"))
        ->setWidth(320);

    // The tables are created once their fields are defined; gerenciarNotificacoes and
    // mostrarAnexos empty and fill them later.
    mtDestinatario->createDataSet();
    mtAnexos->createDataSet();
    setActiveControl(edtAssunto);
    setSize(900, 720);
}

TF_Notify::~TF_Notify() = default;

void TF_Notify::setAssunto(const QString& assunto) { edtAssunto->setText(assunto); }
void TF_Notify::setMensagem(const QString& mensagem) { meMensagens->setText(mensagem); }

QString TF_Notify::tipoEmailProcesso(double idProcesso, const QString& outro)
{
    if (idProcesso == 1)
        return QStringLiteral("FI");
    if (idProcesso == 2)
        return QStringLiteral("CP");
    return outro;
}

// ---- preparing the window

void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                                      const finance::EntidadesNotificacao& ListaEntidade, double vCodigoEmpresa,
                                      bool vExibiListaAnexos)
{
    // Set before abrirRemetentes and alimentarGridDestinatario run, since both read it.
    idProcesso = idTipoProcesso;
    vTabela = tabela;
    codigoEmpresa = vCodigoEmpresa;
    pnlAnexo->setVisible(vExibiListaAnexos);
    // The 130 pixels of the attachment group come out of the message box: 248 + 130 = 378, so the
    // recipients keep their place either way.
    meMensagens->setHeight(vExibiListaAnexos ? 248 : 378);
    mtDestinatario->emptyTable();
    abrirRemetentes();
    cxGridDestinatarios->columnByField(QStringLiteral("CODIGO_CLIENTE"))->setCaption(QStringLiteral("Código"));
    alimentarGridDestinatario(ListaEntidade);
    // Kept so that alimentarListaNotificacoes can find each recipient's entity, and with it the
    // tags, when sending.
    ListaEntidades = ListaEntidade;
}

void TF_Notify::abrirRemetentes()
{
    // ORDEM puts the default sender of the process first, then the user's own addresses by key.
    // The first line is preselected, so a user's address is offered only when the process has no
    // default. With no line at all the index is -1 and validation later asks for a sender.
    const db::Result r = ConexaoPrincipal().exec(QStringLiteral(R"SQL(
SELECT P.REMETENTE_DEFAULT EMAIL, 0 ORDEM, 0 ID
  FROM TALMO.PROCESSO_NOTIFICACAO P
 WHERE P.ID_PROCESSO_NOTIFICACAO = $1
   AND P.REMETENTE_DEFAULT IS NOT NULL
UNION ALL
SELECT EE.EMAIL, 1, EE.ID_ENTIDADE_EMAIL
  FROM TALMO_RH.FUNCIONARIO F
  JOIN TALMO_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = F.ID_ENTIDADE
 WHERE TRIM(F.USERNAME) = TRIM($2)
 ORDER BY 2, 3
)SQL"),
                                        {idProcesso, frame::UsuarioBanco()});
    remetentes_.clear();
    for (int i = 0; i < r.rowCount(); ++i)
        remetentes_.append(r.value(i, 0).toString());
    cmbRemetente->setItems(remetentes_);
    cmbRemetente->setItemIndex(remetentes_.isEmpty() ? -1 : 0);
}

void TF_Notify::alimentarGridDestinatario(const finance::EntidadesNotificacao& ListaEntidade)
{
    // Empty for a process other than 1 and 2: the recipients are then listed without addresses,
    // and the user adds them.
    const QString tipo = tipoEmailProcesso(idProcesso, QString());
    for (TEntidade* entidade : ListaEntidade) {
        if (!entidade)
            continue;
        // The outer join returns an entity without addresses as one row with a null EMAIL, so it
        // is still listed. No row at all means the entity does not exist, and it is skipped.
        const db::Result r = ConexaoPrincipal().exec(QStringLiteral(R"SQL(
SELECT E.CODIGO_ENTIDADE, E.NOME, EE.EMAIL, NVL(EE.TIPO_MAIL, 'PE') TIPO_MAIL
  FROM TALMO_VEN.ENTIDADE E
  LEFT JOIN TALMO_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE
 WHERE E.ID_ENTIDADE = $1
 ORDER BY EE.ID_ENTIDADE_EMAIL
)SQL"),
                                            {entidade->idEntidade});
        if (r.rowCount() == 0)
            continue;
        // Only addresses of the process's own type are taken. For process 1, rows of type FI, PE
        // and FI give the first and the third, joined with ";".
        QStringList emails;
        for (int i = 0; i < r.rowCount(); ++i)
            if (!tipo.isEmpty() && r.value(i, 3).toString() == tipo && !r.value(i, 2).toString().isEmpty())
                emails.append(r.value(i, 2).toString());
        mtDestinatario->append();
        // Each recipient starts selected; the user removes the unwanted ones.
        mtDestinatario->fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(1);
        mtDestinatario->fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(r.value(0, 0));
        mtDestinatario->fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(r.value(0, 1));
        mtDestinatario->fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(entidade->idEntidade);
        mtDestinatario->fieldByName(QStringLiteral("EMAIL")).setValue(emails.isEmpty() ? QVariant()
                                                                                         : QVariant(emails.join(u';')));
        mtDestinatario->post();
    }
    mtDestinatario->first();
}

void TF_Notify::FormShow()
{
    TF_Single_Form5::FormShow();
    // Files may have been added through adicionarAnexo before the window appeared, so the grid is
    // built from listaAnexos at each showing.
    mostrarAnexos();
}

// ---- recipients

void TF_Notify::postarDestinatario()
{
    // Ends a pending edit of the grid, so that a box just ticked or an address just typed is part
    // of its row. The handlers call it before they read or change recipients.
    const db::DatasetState s = mtDestinatario->state();
    if (s == db::DatasetState::Edit || s == db::DatasetState::Insert)
        mtDestinatario->post();
}

bool TF_Notify::ExisteDestinatarioSelecionado() const
{
    // Records count from 1. They are read by number, with no call here that moves the current row
    // of the grid.
    for (int rec = 1; rec <= mtDestinatario->recordCount(); ++rec)
        if (mtDestinatario->valueAt(rec, mtDestinatario->fieldByName(QStringLiteral("SELECIONADO")).index()).toInt()
            == 1)
            return true;
    return false;
}

// como 1 selects, 0 clears and a negative value inverts each row.
void TF_Notify::marcar(int como)
{
    postarDestinatario();
    if (mtDestinatario->isEmpty())
        return;
    const int atual = mtDestinatario->recNo();
    mtDestinatario->disableControls();
    // Runs also when a post throws: without it the grid would stay cut off from its table. The row
    // is restored before the controls are enabled, so the grid comes back at the place the user
    // left.
    auto fim = qScopeGuard([&] {
        mtDestinatario->setRecNo(atual);
        mtDestinatario->enableControls();
    });
    db::Field& sel = mtDestinatario->fieldByName(QStringLiteral("SELECIONADO"));
    for (mtDestinatario->first(); !mtDestinatario->eof(); mtDestinatario->next()) {
        const int antes = sel.asInteger() == 1 ? 1 : 0;
        // Inverting turns 1 into 0 and 0 into 1; a null counts as 0 and becomes 1.
        const int depois = como < 0 ? 1 - antes : como;
        // Rows that already have the wanted value are not posted again, except a null, which is
        // written so that it becomes a real 0 or 1.
        if (antes == depois && !sel.isNull())
            continue;
        mtDestinatario->edit();
        sel.setAsInteger(depois);
        mtDestinatario->post();
    }
}

void TF_Notify::btnSelecionarTodosClick() { marcar(1); }
void TF_Notify::btnDesmarcarTodosClick() { marcar(0); }
void TF_Notify::btnInverterSelecaoClick() { marcar(-1); }

void TF_Notify::btnAdicionarEmailClick()
{
    postarDestinatario();
    if (mtDestinatario->isEmpty()) {
        aviso(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) na lista. Por favor verifique."));
        return;
    }
    db::Params parametros;
    parametros.add(db::Param(QStringLiteral("CODIGO_ENTIDADE")));
    parametros.add(db::Param(QStringLiteral("TIPO_MAIL")));
    parametros.setValue(QStringLiteral("CODIGO_ENTIDADE"),
                        mtDestinatario->fieldByName(QStringLiteral("CODIGO_CLIENTE")).asVariant());
    parametros.setValue(QStringLiteral("TIPO_MAIL"), tipoEmailProcesso(idProcesso, QStringLiteral("TODOS")));
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT EE.EMAIL "Email",
       CASE EE.TIPO_MAIL WHEN 'FI' THEN 'Financeiro' WHEN 'FA' THEN 'Faturamento' WHEN 'CO' THEN 'Comercial'
                         WHEN 'EX' THEN 'Exportação' WHEN 'PE' THEN 'Pessoal' WHEN 'CP' THEN 'Compras'
                         ELSE 'Transferencia de Arquivos' END "Tipo de Email"
  FROM TALMO_VEN.ENTIDADE_EMAIL EE
  JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = EE.ID_ENTIDADE
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
   AND (EE.TIPO_MAIL <> :TIPO_MAIL OR :TIPO_MAIL = 'TODOS')
)SQL"),
                                                              1, 1, 3, frame::pgWordSearch, QString(), &parametros);
    if (escolhido.isNull() || escolhido.toString().isEmpty())
        return;
    db::Field& email = mtDestinatario->fieldByName(QStringLiteral("EMAIL"));
    const QString atual = email.asString();
    mtDestinatario->edit();
    // The choice is added to the list, not put in its place: "one;two" and then "three" gives
    // "one;two;three".
    email.setAsString(atual.isEmpty() ? escolhido.toString() : atual + u';' + escolhido.toString());
    mtDestinatario->post();
}

void TF_Notify::btnSelecionarAssuntoClick()
{
    db::Params parametros;
    parametros.add(db::Param(QStringLiteral("ID_PROCESSO")));
    parametros.setValue(QStringLiteral("ID_PROCESSO"), idProcesso);
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT A.ID_AUTO_TEXTO "Código", A.ASSUNTO "Assunto", A.MENSAGEM "Mensagem"
  FROM TALMO.AUTO_TEXTO A
 WHERE A.ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO
)SQL"),
                                                              1, 2, 3, frame::pgWordSearch, QString(), &parametros);
    if (escolhido.isNull())
        return;
    // The search returns only the key of the text, so subject and message are read here. The text
    // may have been deleted in between, in which case nothing changes.
    const db::Result r = ConexaoPrincipal().exec(
        QStringLiteral("SELECT ASSUNTO, MENSAGEM FROM TALMO.AUTO_TEXTO WHERE ID_AUTO_TEXTO = $1"), {escolhido});
    if (r.rowCount() == 0)
        return;
    edtAssunto->setText(r.value(0, 0).toString());
    // The subject is replaced but the message is appended as a line, so what the user has already
    // written stays.
    meMensagens->addLine(r.value(0, 1).toString());
}

// ---- attachments

qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo)
{
    const QFileInfo info(arquivo);
    // -1 marks a missing path or a folder, which keeps them apart from an empty file with its size
    // of 0.
    return info.exists() && info.isFile() ? info.size() : -1;
}

QString TF_Notify::tamanhoFormatado(qint64 bytes)
{
    // Tested from the largest unit down, each with a strict comparison. 1024 still shows as bytes
    // and 1536 as 1.5 Kb, while exactly 1048576 is not above the limit for Mb and shows as 1024
    // Kb.
    const double n = double(bytes);
    if (n > 1073741824.0)
        return db::formatFloat(QStringLiteral("#.## Gb"), n / 1073741824.0);
    if (n > 1048576.0)
        return db::formatFloat(QStringLiteral("#.## Mb"), n / 1048576.0);
    if (n <= 1024.0)
        return db::formatFloat(QStringLiteral("#.## bytes"), n);
    return db::formatFloat(QStringLiteral("#.## Kb"), n / 1024.0);
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& Caminho) const
{
    return tamanhoFormatado(TamanhoArquivoBytes(Caminho));
}

bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade)
{
    // The bare file name must be unique even for files from different folders, because
    // removerAnexo and cxGridAnexosDblClick find an entry by that name alone.
    for (const TAnexo& a : listaAnexos)
        if (a.nomeArquivo == anexo.nomeArquivo) {
            aviso(QStringLiteral("ATENÇÃO: O Arquivo \" ") + anexo.nomeArquivo
                  + QStringLiteral("\" já foi anexado. Por favor verifique."));
            return false;
        }
    TAnexo copia = anexo;
    // 0 gives the file to all recipients; another value limits it to the entity with that id, as
    // notificar applies it.
    copia.idEntidade = idEntidade;
    listaAnexos.append(copia);
    return true;
}

void TF_Notify::removerAnexo(const QString& arquivo)
{
    for (qsizetype i = 0; i < listaAnexos.size(); ++i)
        if (listaAnexos[i].nomeArquivo == arquivo) {
            // Names are unique, so the first match is the only one, and returning at once avoids
            // going on with shifted indexes.
            listaAnexos.removeAt(i);
            return;
        }
}

void TF_Notify::mostrarAnexos()
{
    // Rebuilt from listaAnexos, so files added before the window was shown appear and rows from an
    // earlier showing do not repeat.
    mtAnexos->emptyTable();
    for (const TAnexo& a : listaAnexos) {
        mtAnexos->append();
        mtAnexos->fieldByName(QStringLiteral("ARQUIVO")).setAsString(a.nomeArquivo);
        mtAnexos->fieldByName(QStringLiteral("TAMANHO")).setAsString(a.tamanhoArquivo);
        mtAnexos->post();
    }
    mtAnexos->first();
}

void TF_Notify::btnAnexarArquivoClick()
{
    const QString caminho = ui::openFile(QStringLiteral("Anexar Arquivo"), QString(), QStringLiteral("*.*"));
    // An empty path means the user cancelled; a negative size means there is no such file to read.
    if (caminho.isEmpty() || TamanhoArquivoBytes(caminho) < 0)
        return;
    const TAnexo anexo{QFileInfo(caminho).fileName(), caminho, getTamanhoArquivoFormatado(caminho), 0};
    // The grid row is added only when the list accepted the file, so a refused duplicate does not
    // appear twice.
    if (adicionarAnexo(anexo, 0)) {
        mtAnexos->append();
        mtAnexos->fieldByName(QStringLiteral("ARQUIVO")).setAsString(anexo.nomeArquivo);
        mtAnexos->fieldByName(QStringLiteral("TAMANHO")).setAsString(anexo.tamanhoArquivo);
        mtAnexos->post();
    }
}

void TF_Notify::btnRemoverAnexoClick()
{
    if (mtAnexos->isEmpty()) {
        aviso(QStringLiteral("ATENÇÃO! Não existe anexo selecionado. Por favor verifique."));
        return;
    }
    // The list entry goes first, because its name is read from the row that the next line deletes.
    removerAnexo(mtAnexos->fieldByName(QStringLiteral("ARQUIVO")).asString());
    mtAnexos->del();
}

void TF_Notify::cxGridAnexosDblClick()
{
    if (mtAnexos->isEmpty())
        return;
    const QString nome = mtAnexos->fieldByName(QStringLiteral("ARQUIVO")).asString();
    // The grid knows only the name; the path to open comes from the list entry.
    for (const TAnexo& a : listaAnexos)
        if (a.nomeArquivo == nome) {
            QString problema;
            if (!sys::Desktop::openFile(a.caminhoArquivo, &problema))
                aviso(QStringLiteral("Não foi possível abrir o arquivo ") + a.caminhoArquivo + QStringLiteral(": ")
                      + problema);
            return;
        }
}

// ---- sending

void TF_Notify::B_EnviarClick()
{
    if (ui::messageDlg(QStringLiteral("Deseja Enviar as Notificações?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    postarDestinatario();
    if (!ExisteDestinatarioSelecionado()) {
        aviso(QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."));
        return;
    }
    // Empties the list on each way out, including a refused validation or an exception, so no
    // built notification outlives the click.
    auto libera = qScopeGuard([this] { listaNotificacoes.clear(); });
    bool enviado = false;
    try {
        alimentarListaNotificacoes();
        if (!validarListaDeEmail(listaNotificacoes))
            return; // the user mends what the warning names; nothing was written
        // Placed after the validation, so only accepted addresses are stored. Each is saved in a
        // block of its own and therefore does not depend on whether its notification can be
        // written later.
        GravaEmailsEntidade(listaNotificacoes);
        enviado = notificar(listaNotificacoes);
    } catch (const ui::Abort&) {
        // Caught first and passed on, so that an abort is not shown as an error by the next
        // handler.
        throw;
    } catch (const std::exception& e) {
        aviso(QStringLiteral("Erro: ") + textoErro(e));
        return;
    }
    // each failure was shown already; what was written stays queued
    if (enviado)
        aviso(QStringLiteral("Notificações Geradas com Sucesso!"));
    // The window closes after a partial failure as well; sending again from it would write the
    // successful notifications a second time.
    close();
}

void TF_Notify::alimentarListaNotificacoes()
{
    listaNotificacoes.clear();
    // Without a chosen sender the text stays empty, and validarListaDeEmail refuses it.
    const QString remetente = cmbRemetente->itemIndex() >= 0 ? cmbRemetente->text() : QString();
    for (int rec = 1; rec <= mtDestinatario->recordCount(); ++rec) {
        const auto valor = [&](const char* campo) {
            return mtDestinatario->valueAt(rec, mtDestinatario->fieldByName(QLatin1String(campo)).index());
        };
        if (valor("SELECIONADO").toInt() != 1)
            continue;
        auto n = std::make_unique<TNotificacoes>();
        n->assunto = edtAssunto->text();
        n->mensagem = meMensagens->text();
        n->remetente = remetente;
        n->destinatario = valor("EMAIL").toString();
        n->tabela = vTabela;
        n->chave = valor("ID_ENTIDADE");
        n->nome = valor("RAZAO_SOCIAL");
        n->idProcesso = idProcesso;
        n->codigoEmpresa = codigoEmpresa;
        n->ListaAnexos = listaAnexos;
        // The ids are compared as text, so a difference in variant type between the table field
        // and the caller's id does not matter. Each row was made from a non-null entity of this
        // same list, so a match is expected; notificar uses the entity without testing it. For a
        // repeated id the first entity is taken.
        for (TEntidade* e : ListaEntidades)
            if (e && e->idEntidade.toString() == n->chave.toString()) {
                n->setEntidade(e);
                break;
            }
        listaNotificacoes.push_back(std::move(n));
    }
}

bool TF_Notify::validarListaDeEmail(const ListaNotificacoes& pListaNotificacoes)
{
    for (const auto& n : pListaNotificacoes) {
        const QString entidade = n->chave.toString() + QStringLiteral(" - ") + n->nome.toString() + u'!';
        QString falta;
        // The first thing missing decides the warning, and one warning ends the check, so the user
        // mends one problem at a time. A message of blanks counts as missing, while sender,
        // subject and addresses only have to be non-empty.
        if (n->mensagem.toString().trimmed().isEmpty())
            falta = QStringLiteral("É Necessário Informar uma Mensagem para a Entidade: ");
        else if (n->remetente.toString().isEmpty())
            falta = QStringLiteral("É Necessário Informar o Remetente para a Entidade: ");
        else if (n->assunto.toString().isEmpty())
            falta = QStringLiteral("É Necessário Informar o Assunto para a Entidade: ");
        else if (n->destinatario.toString().isEmpty())
            falta = QStringLiteral("É Necessário informar o Email para a Entidade: ");
        if (!falta.isEmpty()) {
            aviso(falta + entidade);
            return false;
        }
        // every piece between the ";" and the rest after the last one
        for (const QString& endereco : n->destinatario.toString().split(u';'))
            if (!EmailValido(endereco)) {
                // An empty piece lands here too: a list that ends in ";" leaves one after the
                // separator, and EmailValido refuses it for its length.
                aviso(QStringLiteral("Email Inválido para a Entidade: ") + entidade);
                return false;
            }
    }
    return true;
}

// A plain check of form, with no look at whether the address exists. A one-letter name at a
// one-letter domain with .com has 7 characters and is refused.
bool TF_Notify::EmailValido(const QString& email)
{
    static const QString proibidos =
        QStringLiteral("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    if (email.size() < 8 || email.count(u'@') != 1 || !email.contains(u'.'))
        return false;
    const auto ponta = [](QChar c) { return c == u'.' || c == u'@'; };
    if (ponta(email.front()) || ponta(email.back()))
        return false;
    const qsizetype arroba = email.indexOf(u'@');
    // Both neighbours exist: the checks above made sure that the @ is neither the first nor the
    // last character.
    if (email.at(arroba + 1) == u'.' || email.at(arroba - 1) == u'.')
        return false;
    // One listed character is enough to refuse the address; accented letters and the plus sign are
    // among them.
    for (QChar c : email)
        if (proibidos.contains(c))
            return false;
    return true;
}

void TF_Notify::GravaEmailsEntidade(const ListaNotificacoes& pListaNotificacoes)
{
    db::Connection& c = ConexaoPrincipal();
    const QString tipo = tipoEmailProcesso(idProcesso, QStringLiteral("PE"));
    for (const auto& n : pListaNotificacoes) {
        // Line breaks are removed after the ";" is added, so an address broken over two lines is
        // joined again. The added separator does no harm: "one;two;" splits into three pieces and
        // the empty last one is skipped.
        QString lista = n->destinatario.toString().trimmed() + u';';
        lista.remove(u'\r').remove(u'\n');
        for (const QString& pedaco : lista.split(u';')) {
            const QString endereco = pedaco.trimmed();
            if (endereco.isEmpty())
                continue;
            // Compared without regard to case, while new addresses are stored in lower case, so
            // another spelling of a known address does not add a row.
            const db::Result existe = c.exec(QStringLiteral(R"SQL(
SELECT 1 FROM TALMO_VEN.ENTIDADE_EMAIL
 WHERE ID_ENTIDADE = $1 AND TIPO_MAIL = $2 AND LOWER(EMAIL) = LOWER($3)
)SQL"),
                                             {n->chave, tipo, endereco});
            if (existe.rowCount() > 0)
                continue;
            const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO_VEN.SQ_ENTIDADE_EMAIL"));
            // each address on its own: another station may learn the same one at the same time
            try {
                // A failed insert undoes only this address; those already stored and a transaction
                // the caller has open remain.
                Bloco bloco(c);
                c.exec(QStringLiteral("INSERT INTO TALMO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, "
                                      "TIPO_MAIL, EMAIL) VALUES ($1, $2, $3, $4)"),
                       {id, n->chave, tipo, endereco.toLower()});
                bloco.confirmar();
            } catch (const db::DatabaseError& e) {
                // 23505 is a unique violation: another station stored the address between the
                // check above and this insert. It is in the table then, which is all that was
                // wanted. Other database errors go up to B_EnviarClick, which reports them before
                // a notification is written.
                if (e.sqlState() != QLatin1String("23505"))
                    throw;
            }
        }
    }
}

bool TF_Notify::notificar(const ListaNotificacoes& pListaNotificacoes)
{
    db::Connection& c = ConexaoPrincipal();
    bool resultado = true;
    const QString usuario = frame::UsuarioBanco().trimmed();
    for (const auto& n : pListaNotificacoes) {
        // Must not be null; alimentarListaNotificacoes sets it when it finds the recipient's
        // entity.
        TEntidade* entidade = n->Entidade();
        const double idEntidade = entidade->idEntidade.toDouble();
        QList<const TAnexo*> anexos;
        QStringList nomes;
        // Takes the files meant for all and those of this entity: with ids 0, 7 and 9, the
        // recipient 7 gets the first two.
        for (const TAnexo& a : n->ListaAnexos)
            if (a.idEntidade == 0 || a.idEntidade == idEntidade) {
                // These pointers lead into n->ListaAnexos, which must not change until the files
                // have been written.
                anexos.append(&a);
                nomes.append(a.nomeArquivo);
            }
        // Filled before the texts are built, because the replacement below reads the tag's value;
        // two files give "a.pdf; b.pdf". The tag belongs to the caller's entity, so the value
        // stays there afterwards.
        if (TTag* lista = entidade->tag(QStringLiteral("<LISTA_ANEXO>")))
            lista->valor = nomes.join(QStringLiteral("; "));
        // The replaced texts go straight into the row; n keeps the ones the user typed.
        const QString mensagem = SubstituiVariavelMensagem(entidade->ListaTags, n->mensagem.toString());
        const QString assunto = SubstituiVariavelMensagem(entidade->ListaTags, n->assunto.toString());

        // the row and its files together: the sender never sees a row whose file is still missing
        try {
            // Drawn ahead of the insert because the attachment rows need the same id.
            const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO.SQ_NOTIFICACAO"));
            Bloco bloco(c);
            c.exec(QString::fromUtf8(kSqlInsereNotificacao),
                   {id, n->idProcesso, usuario, QStringLiteral("E"), texto(n->remetente), texto(n->destinatario),
                    assunto, mensagem, texto(n->tabela), texto(n->chave), n->codigoEmpresa});
            // A file that cannot be read and a failed attachment insert both end here and get a
            // wording of their own. The loop then goes on with the next recipient, so one bad file
            // does not stop the others.
            try {
                for (const TAnexo* a : anexos) {
                    QFile arquivo(a->caminhoArquivo);
                    if (!arquivo.open(QIODevice::ReadOnly))
                        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                                     .arg(a->caminhoArquivo, arquivo.errorString())
                                                     .toStdString());
                    // The whole file is held in memory, and a file meant for all is read again for
                    // each recipient.
                    const QByteArray bytes = arquivo.readAll();
                    const double idAnexo = frame::ProximoValorSequencia(QStringLiteral("TALMO.SQ_NOTIFICACAO_ANEXO"));
                    c.exec(QString::fromUtf8(kSqlInsereAnexo), {idAnexo, id, bytes, a->nomeArquivo});
                }
            } catch (const std::exception& e) {
                erro(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ") + textoErro(e));
                resultado = false;
                continue; // the block undoes this notification's row
            }
            // Only now do the row and its files stand. A failure in this call is caught below and
            // reported for this recipient alone.
            bloco.confirmar();
        } catch (const std::exception& e) {
            erro(QStringLiteral("Erro ao gerar Notificação. Erro: ") + textoErro(e));
            resultado = false;
        }
    }
    return resultado;
}

QString TF_Notify::SubstituiVariavelMensagem(const QList<TTag>& ListaTags, const QString& mensagemOriginal)
{
    // Tags are applied in list order and without regard to case. A value may itself contain a
    // later tag: with <A> standing for "x <B>" and <B> for "y", the text "<A>" ends as "x y".
    QString texto = mensagemOriginal;
    for (const TTag& tag : ListaTags) {
        const QString variavel = tag.variavel.toString();
        // Skipped because replacing an empty text would insert the value around each character of
        // the message.
        if (variavel.isEmpty())
            continue;
        texto.replace(variavel, tag.valor.toString(), Qt::CaseInsensitive);
    }
    return texto;
}

} // namespace finance
