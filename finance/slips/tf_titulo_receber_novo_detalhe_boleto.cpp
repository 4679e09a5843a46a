// "Impressão Boleto": the dialog, its queries and its three commands.
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "finance/slips/faixa_nosso_numero.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/slips/plugboleto/plug_boleto.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using frame::ConexaoPrincipal;

// The setting belongs to the company, so it is reached through the title's company code. A company
// without a parameters row gives an empty result, which FormShow takes as no e-mail.
constexpr const char* kSqlParametrosFinanceiroBoleto = R"SQL(
SELECT P.ENVIAR_EMAIL_BOLETO
  FROM TALMO_FIN.PARAMETROS P
  JOIN TALMO_FIN.TITULO_RECEBER TR ON TR.CODIGO_EMPRESA = P.CODIGO_EMPRESA
 WHERE TR.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
)SQL";

// The beneficiary's CNPJ: the company owning the correspondent account, else the title's own account.
constexpr const char* kSqlSolicitaPlugBoleto = R"SQL(
SELECT TR.SEQUENCIAL_TITULO_RECEBER, TR.VALOR, TR.ID_INTEGRACAO_PLUGBOLETO, E.CGC CNPJ
  FROM TALMO_FIN.TITULO_RECEBER TR
  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC
         ON CC.SEQUENCIAL_CONTA_CORRENTE = COALESCE(TR.SEQ_CONTA_CORRESPONDENTE, TR.SEQUENCIAL_CONTA_CORRENTE)
  LEFT JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = CC.CODIGO_EMPRESA
 WHERE TR.SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER
)SQL";

// Sets only the name and the SQL. The parameters are bound by the beforeOpen handlers the
// constructor attaches, so reopening a query is enough to pick up the dialog's current values.
std::unique_ptr<db::Query> consultaBoleto(const QString& nome, const QString& sql)
{
    auto q = std::make_unique<db::Query>(nome);
    q->setSql(sql);
    return q;
}

// Shared by the print and e-mail commands, so both refuse a blank date in the same words.
const QString kDataBaseVazia = u"ATENÇÃO: É necessário informar a Data Base. Por favor verifique."_s;

// Counts the text as typed, without trimming: nine characters are too few, ten pass, and spaces
// count.
bool textoCurto(const QString& texto) { return texto.size() < 10; }

} // namespace

// Builds the controls and the four queries but opens none of them. The title is not known yet at
// this point; it arrives through setSequencialTitulo.
TF_Titulo_Receber_Novo_Detalhe_Boleto::TF_Titulo_Receber_Novo_Detalhe_Boleto(ui::Form* owner)
    : frame::TF_Print_Form5(owner, u"F_Titulo_Receber_Novo_Detalhe_Boleto"_s)
{
    setCaption(u"Impressão Boleto"_s);
    ToolButton1 = new ui::ToolDivider(ToolBar1, u"ToolButton1"_s);
    B_Envia->onClick = [this] { B_EnviaClick(); };
    setMargins(10);
    lblDataBase = new ui::Label(this, u"lblDataBase"_s, u"Data Base"_s);
    edtDataBase = new ui::DateEdit(this, u"edtDataBase"_s);
    edtDataBase->setWidth(110);
    addSpace();
    newRow();
    rdgValorDocumento = new ui::RadioGroup(this, u"rdgValorDocumento"_s, u"Valor Documento"_s);
    rdgValorDocumento->setItems({u"Valor Original"_s, u"Valor Em Aberto"_s, u"Valor Atualizado"_s});
    rdgValorDocumento->setColumns(3);
    rdgValorDocumento->setItemIndex(0);
    rdgValorDocumento->setAlign(ui::Align::Top);
    rdgValorDocumento->onClick = [this] { rdgValorDocumentoClick(); };
    newRow();
    lblJustificativa = new ui::Label(this, u"lblJustificativa"_s, u"Justificativa"_s);
    newRow();
    mmJustificativa = new ui::Memo(this, u"mmJustificativa"_s);
    mmJustificativa->setAlign(ui::Align::Client);
    mmJustificativa->setMaxLength(4000);

    qryParametrosFinanceiro = consultaBoleto(u"qryParametrosFinanceiro"_s, QString::fromUtf8(kSqlParametrosFinanceiroBoleto));
    // Bound at each opening and not once here, because SequencialTitulo may change between
    // openings.
    qryParametrosFinanceiro->beforeOpen = [this](db::Dataset&) {
        qryParametrosFinanceiro->paramByName(u"SEQUENCIAL_TITULO_RECEBER"_s).setAsFloat(SequencialTitulo);
    };
    Q_ParametrosPlugBoleto = consultaBoleto(u"Q_ParametrosPlugBoleto"_s, SqlBoletoPlugBoletoTitulo());
    // The base date and the value option are read from the controls at the moment of opening.
    // Changing either one afterwards has no effect on the rows until the query is opened again.
    Q_ParametrosPlugBoleto->beforeOpen = [this](db::Dataset&) {
        db::Query& q = *Q_ParametrosPlugBoleto;
        q.paramByName(u"DATA_BASE"_s).setAsDateTime(QDateTime(edtDataBase->date(), QTime(0, 0)));
        q.paramByName(u"OPCAO_VALOR"_s).setAsInteger(rdgValorDocumento->itemIndex());
        q.paramByName(u"TITULO_RECEBER"_s).setAsFloat(SequencialTitulo);
    };
    Q_Obs_Banco = consultaBoleto(u"Q_Obs_Banco"_s, SqlObservacaoBanco());
    // Takes the bank and account from the current row of Q_ParametrosPlugBoleto, so that query
    // must be open and on the right row before this one is opened.
    Q_Obs_Banco->beforeOpen = [this](db::Dataset&) {
        const db::Dataset& dados = *Q_ParametrosPlugBoleto;
        // The bank code is read as text and converted, so "001" is passed as 1.
        Q_Obs_Banco->paramByName(u"BANCO"_s).setAsFloat(dados.fieldByName(u"CODIGO_BANCO"_s).asString().toDouble());
        Q_Obs_Banco->paramByName(u"SEQUENCIAL_CONTA_CORRENTE"_s)
            .setValue(dados.fieldByName(u"SEQ_CONTA_CORRENTE_DEFAULT"_s).value());
    };
    Q_SolicitaPlugBoleto = consultaBoleto(u"Q_SolicitaPlugBoleto"_s, QString::fromUtf8(kSqlSolicitaPlugBoleto));
    Q_SolicitaPlugBoleto->beforeOpen = [this](db::Dataset&) {
        Q_SolicitaPlugBoleto->paramByName(u"TITULO_RECEBER"_s).setAsFloat(SequencialTitulo);
    };
    onShow = [this] { FormShow(); };
    setSize(460, 260);
}

// The shared pointer is cleared only if it still points at this dialog's slip window, so a newer
// dialog's window is left registered. This runs before the Boleto member is destroyed, so the
// pointer is not left dangling.
TF_Titulo_Receber_Novo_Detalhe_Boleto::~TF_Titulo_Receber_Novo_Detalhe_Boleto()
{
    if (F_eDocImpressaoBoleto == Boleto.get())
        F_eDocImpressaoBoleto = nullptr;
}

// Ties the dialog to the title editor that is open at this moment. Without one, both Editor and
// Registro stay null, which is why later uses test them first.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormCreate()
{
    TF_Print_Form5::FormCreate();
    NovoBoletoGerado = false;
    ImpressaoBoletoPelaTelaTituloReceber = false;
    Editor = F_Titulo_Receber_Novo_Detalhe;
    Registro = Editor ? Editor->Registro : nullptr;
    if (Editor)
        Editor->vMostrouTelaImpressaoBoleto = false;
    // The slip window is created once per dialog and reused by each command; the shared pointer is
    // set right after it.
    Boleto.reset(ui::createForm<TF_eDocImpressaoBoleto>(this));
    F_eDocImpressaoBoleto = Boleto.get();
    // Keeps the query text as first built, so RecarregarDadosPlugBoleto can put it back whatever
    // has been set on the query since.
    FSQLPlugBoleto = Q_ParametrosPlugBoleto->sqlText();
}

// Must be called before the dialog is shown, since FormShow looks up the e-mail setting by this
// title. List 10 is emptied first so that an earlier title does not stay selected beside the new
// one.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::setSequencialTitulo(double vSequencialTitulo)
{
    SequencialTitulo = vSequencialTitulo;
    frame::LimpaClausulaIn(10);
    frame::InsereClausulaIn(10, SequencialTitulo);
}

// Locking blanks the date and makes it read-only; unlocking puts back the server's date. Either
// way the value option returns to the first item. The read-only state matters beyond the display:
// imprimirOuVisualizar checks the date and justification only when the date can be edited.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::travarCampos(bool travar, bool comJustificativa)
{
    const QColor face = ui::colorFromName(u"clBtnFace"_s);
    const QColor janela = ui::colorFromName(u"clWindow"_s);
    if (travar)
        edtDataBase->setDate(QDate());
    else
        edtDataBase->setDate(frame::DataHoraServidor().date());
    edtDataBase->setReadOnly(travar);
    edtDataBase->setColor(travar ? face : janela);
    edtDataBase->setTabStop(!travar);
    rdgValorDocumento->setItemIndex(0);
    rdgValorDocumento->setEnabled(!travar);
    if (comJustificativa) {
        mmJustificativa->setEnabled(!travar);
        mmJustificativa->setColor(travar ? face : janela);
    }
}

// Despite the parameter's name, true locks the fields and false frees them. The justification is
// left alone.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::habilitaOpcaoValorDocumento(bool habilitar)
{
    travarCampos(habilitar, false);
}

// Here true frees the fields, the reverse of habilitaOpcaoValorDocumento, hence the negation.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::HabilitaDesabilitaComponentes(bool habilitar)
{
    travarCampos(!habilitar, true);
}

// Runs at each showing and resets the entries, but does not touch the read-only and enabled states
// set by travarCampos.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormShow()
{
    // 1. The server's date, no justification, the original value.
    edtDataBase->setDate(frame::DataHoraServidor().date());
    mmJustificativa->clear();
    rdgValorDocumento->setItemIndex(0);

    // 2. "&Envia" only for a company that sends its slips by e-mail; the bar laid out from the left.
    qryParametrosFinanceiro->close();
    qryParametrosFinanceiro->open();
    // Only the value 1 turns the command on; a missing row or another value hides the button.
    const bool envia =
        !qryParametrosFinanceiro->isEmpty()
        && qryParametrosFinanceiro->fieldByName(u"ENVIAR_EMAIL_BOLETO"_s).asInteger() == 1;
    B_Envia->setEnabled(envia);
    B_Envia->setVisible(envia);
    // Each button is placed after the previous one, giving preview, print, e-mail if allowed,
    // divider and exit. "anterior" holds the last one placed, so the divider leaves no gap when
    // the e-mail button is hidden.
    ToolBar1->placeAfter(B_Imprime, B_Visualiza);
    ui::Control* anterior = B_Imprime;
    if (envia) {
        ToolBar1->placeAfter(B_Envia, anterior);
        anterior = B_Envia;
    }
    ToolBar1->placeAfter(ToolButton1, anterior);
    ToolBar1->placeAfter(B_Sair, ToolButton1);
}

// Returns an invalid date when the title is not found or has no original due date; both callers
// then fall back on today's date.
QDate TF_Titulo_Receber_Novo_Detalhe_Boleto::vencimentoOriginal()
{
    const db::Result r = ConexaoPrincipal().exec(
        u"SELECT DATA_VENCIMENTO_ORIGINAL FROM TALMO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = $1"_s,
        {qint64(SequencialTitulo)});
    return r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toDate() : QDate();
}

// Only "Valor Atualizado" (index 2) moves the date, to the later of today and the original due
// date. On 10 March, a title due on 20 March gets 20 March and one due on 1 March gets 10 March.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::rdgValorDocumentoClick()
{
    if (rdgValorDocumento->itemIndex() != 2)
        return;
    const QDate hoje = frame::DataHoraServidor().date();
    const QDate vencimento = vencimentoOriginal();
    edtDataBase->setDate(vencimento.isValid() && vencimento >= hoje ? vencimento : hoje);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::mensagemInformacao(const QString& texto)
{
    ui::messageDlg(texto, ui::mtInformation, ui::mbOK);
}

// Applies the limit that rdgValorDocumentoClick proposes, in case the user has since typed an
// earlier date. The other two value options have no limit.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::ValidaDataBase()
{
    if (rdgValorDocumento->itemIndex() != 2)
        return;
    const QDate hoje = frame::DataHoraServidor().date();
    const QDate vencimento = vencimentoOriginal();
    const QDate base = edtDataBase->date();
    QString recusa;
    // On 10 March, a title due on 20 March refuses a base date of 19 March. If it was due on 1
    // March, or has no due date, 9 March is refused and 10 March passes.
    if (vencimento.isValid() && vencimento >= hoje) {
        if (base < vencimento)
            recusa = u"A Data Base não pode ser menor que a data de vencimento!"_s;
    } else if (base < hoje) {
        recusa = u"A Data Base não pode ser menor que a data corrente!"_s;
    }
    if (recusa.isEmpty())
        return;
    mensagemInformacao(recusa);
    // The message is already on screen, so whoever catches this must not show it again. The text
    // travels with the exception so a batch can record it against the title.
    throw RecusaDataBase(recusa.toStdString());
}

// A species with a non-blank agreement wins over the account's own type. The left joins keep the
// title's row when species or account is missing. If nothing is found the result is empty, which
// executarImpressao treats as an engine title.
QString TF_Titulo_Receber_Novo_Detalhe_Boleto::TipoRemessaTitulo()
{
    const db::Result r = ConexaoPrincipal().exec(uR"SQL(
SELECT CASE WHEN NULLIF(TRIM(EC.ID_CONVENIO_PLUGBOLETO), '') IS NOT NULL THEN 'PB' ELSE CC.TIPO_REMESSA END
  FROM TALMO_FIN.TITULO_RECEBER TR
  LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA
  LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
 WHERE TR.SEQUENCIAL_TITULO_RECEBER = $1
)SQL"_s,
                                                 {qint64(SequencialTitulo)});
    return r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toString().trimmed() : QString();
}

// The order of the list matters: Q_Obs_Banco reads the bank and account from
// Q_ParametrosPlugBoleto while opening.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::AbrirConsultasPlugBoleto()
{
    for (db::Query* q : {Q_ParametrosPlugBoleto.get(), Q_Obs_Banco.get(), Q_SolicitaPlugBoleto.get()}) {
        q->close();
        q->open();
    }
}

// Puts the saved SQL back and runs it again, so changes made to the title in the database, such as
// a newly given number, show up in the rows.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::RecarregarDadosPlugBoleto()
{
    Q_ParametrosPlugBoleto->close();
    Q_ParametrosPlugBoleto->setSql(FSQLPlugBoleto);
    Q_ParametrosPlugBoleto->open();
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::GerarNossoNumero() { GerarNossoNumeroTitulo(SequencialTitulo); }

// A date counts as blank up to 30 December 1899, the zero day of OLE-style date values, so a
// stored zero is treated like an empty field.
bool TF_Titulo_Receber_Novo_Detalhe_Boleto::baseDataVazia() const
{
    return edtDataBase->isEmpty() || !edtDataBase->date().isValid() || edtDataBase->date() <= QDate(1899, 12, 30);
}

// The sender is remembered because, when a slip already made is reopened, executarImpressao
// compares it with B_Visualiza to choose between preview and print.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_VisualizaClick(ui::Component* Sender)
{
    botaoPressionado_ = Sender;
    imprimirOuVisualizar(true);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_ImprimeClick(ui::Component* Sender)
{
    botaoPressionado_ = Sender;
    imprimirOuVisualizar(false);
}

// Ends the dialog for one title so the batch can go on, after success and after failure alike. A
// preview closes the window directly, while a print goes through the exit button's click.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::terminarLote(bool visualiza)
{
    // Only set, never cleared: an earlier title's refusal in the same batch still asks for the report.
    if (Editor && Boleto->VDivergenciaHomologacao)
        Editor->vErroHomologacao = true;
    if (visualiza)
        close();
    else
        B_Sair->click();
}

// Shared by preview and print. It checks the entries, hands the choices on, runs executarImpressao
// and decides what a failure means: a single title stops with an abort, a batch title is finished
// so the next one can follow.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::imprimirOuVisualizar(bool visualiza)
{
    // 1. The batch flag; each batch title is made afresh.
    Boleto->ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
    // Without this, a title after the first would take the stored-slip path in executarImpressao
    // and no new slip would be made for it.
    if (ImpressaoBoletoPelaTelaTituloReceber)
        NovoBoletoGerado = false;

    // 2. What the user typed (a warning; the dialog stays open for a corrected entry).
    if (!edtDataBase->readOnly()) {
        // Only one warning is shown at a time, the date before the justification. With a locked
        // date neither is checked, as the user had nothing to type.
        QString aviso;
        if (baseDataVazia())
            aviso = kDataBaseVazia;
        else if (textoCurto(mmJustificativa->text()))
            aviso = u"ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique."_s;
        if (!aviso.isEmpty()) {
            ui::messageDlg(aviso, ui::mtWarning, ui::mbOK);
            // In a batch a plain return leaves the dialog open for the correction; for a single
            // title the abort also stops whatever the click would do next.
            if (ImpressaoBoletoPelaTelaTituloReceber)
                return;
            ui::abort();
        }
    }

    // 3. The choices handed to the register and the slip window.
    if (Registro) {
        Registro->ImprimeVisualiza = visualiza ? u"V"_s : u"I"_s;
        Registro->ImpressaoBoletoDataBase = edtDataBase->date();
        Registro->ImpressaoBoletoJustificativa = mmJustificativa->text();
        Registro->ImpressaoBoletoValorDocumento = rdgValorDocumento->itemIndex();
    }
    // The slip window gets the choice as a number, 0 for preview and 1 for print, while the
    // register above gets it as the letter V or I.
    Boleto->Imprimir = visualiza ? 0 : 1;

    // The order of the handlers matters. RecusaDataBase is a std::runtime_error, so it has to be
    // caught before std::exception; otherwise the user would see its text a second time.
    try {
        executarImpressao(visualiza);
    } catch (const ui::Abort&) {
        // A rule's message was shown already.
        if (!ImpressaoBoletoPelaTelaTituloReceber)
            throw;
        terminarLote(visualiza);
    } catch (const RecusaDataBase& e) {
        // The refusal was shown by ValidaDataBase, so a single title only needs the click stopped.
        if (!ImpressaoBoletoPelaTelaTituloReceber)
            ui::abort();
        if (Registro)
            Registro->InsereInconsistencia(SequencialTitulo, QString::fromUtf8(e.what()));
        terminarLote(visualiza);
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        if (!ImpressaoBoletoPelaTelaTituloReceber) {
            // Nothing has shown this failure yet, unlike the two handled above, so a single title
            // gets the error box here. In a batch the text goes to the register instead and no box
            // holds up the run.
            ui::messageDlg(mensagem, ui::mtError, ui::mbOK);
            ui::abort();
        }
        if (Registro)
            Registro->InsereInconsistencia(SequencialTitulo, mensagem);
        terminarLote(visualiza);
    }
}

// Makes and delivers the slip by one of three routes: the web service, the slip already made in
// this dialog, or the engine. Failures are left to the caller, so the closing steps run only when
// the route succeeded.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::executarImpressao(bool visualiza)
{
    // 4. The base date against the title's own due date.
    ValidaDataBase();

    // 5. The web service or the engine.
    const QString tipo = TipoRemessaTitulo();
    // These three types go through the web service. Any other value, including an empty one, goes
    // to the engine.
    if (tipo == u"PM"_s || tipo == u"PA"_s || tipo == u"PB"_s) {
        // 7. Numbered, posted, consulted (stored as the title's slip), then opened or printed.
        AbrirConsultasPlugBoleto();
        RecarregarDadosPlugBoleto();
        // A number that is blank or just "." counts as not yet given. Titles that already have one
        // keep it, so printing again does not use up another.
        const QString numero = Q_ParametrosPlugBoleto->fieldByName(u"NUMERO_TITULO_BANCO"_s).asString().trimmed();
        if (numero.isEmpty() || numero == u"."_s) {
            for (Q_ParametrosPlugBoleto->first(); !Q_ParametrosPlugBoleto->eof(); Q_ParametrosPlugBoleto->next())
                GerarNossoNumero();
            // The rows in memory still lack the number just given, and the loop has run past the
            // last of them. Running the query again brings the number in before the slip is
            // posted.
            RecarregarDadosPlugBoleto();
        }
        // Opened again because its parameters come from the rows of Q_ParametrosPlugBoleto, which
        // have been reloaded since the first opening.
        Q_Obs_Banco->close();
        Q_Obs_Banco->open();
        IncluirBoletosPlugBoleto(*Q_ParametrosPlugBoleto, *Q_Obs_Banco, nullptr);
        // Reopened after the posting so that ID_INTEGRACAO_PLUGBOLETO is read as it stands now,
        // not as it was before the slip was posted; the consultation and the PDF request both work
        // from this row.
        Q_SolicitaPlugBoleto->close();
        Q_SolicitaPlugBoleto->open();
        // The print consults as the preview does, so the printed slip is stored like a previewed one.
        ConsultarBoletoPlugBoleto(*Q_SolicitaPlugBoleto, u"FINANCEIRO"_s, u"TITULOS_RECEBER"_s,
                                  mmJustificativa->text());
        // The editor's slip list is refreshed only when that window is on screen.
        if (Editor && Editor->visible())
            Editor->AbreBoletos();
        // A preview opens the slip stored by the consultation, while a print asks the service for
        // the PDF.
        if (visualiza)
            Boleto->ImprimeBoletoGerado(SequencialTitulo, true);
        else
            SolicitarPdfPlugBoleto(*Q_SolicitaPlugBoleto, u"Print"_s, nullptr);
    } else if (NovoBoletoGerado) {
        // 6. The stored slip of this dialog's run.
        Boleto->ImprimeBoletoGerado(SequencialTitulo, botaoPressionado_ == B_Visualiza);
    } else {
        // The result is remembered, so a second click on a single title reopens this slip and does
        // not generate another. If it is false, the next click tries again.
        NovoBoletoGerado = Boleto->GerarBoleto(u"M"_s, visualiza ? u"V"_s : u"I"_s, rdgValorDocumento->itemIndex(),
                                               edtDataBase->date(), mmJustificativa->text(), true, true, false);
    }

    // 8, 9.
    rdgValorDocumento->setEnabled(false);
    // Reached only after success; a failed batch title gets the same ending from the handlers in
    // imprimirOuVisualizar.
    if (ImpressaoBoletoPelaTelaTituloReceber)
        terminarLote(visualiza);
}

// Queues the e-mail for the title's slip, making the slip first if this dialog has not made one
// yet. The user is told whether the notification was created, which is not the same as the message
// having been delivered.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_EnviaClick()
{
    if (!B_Envia->enabled())
        return;
    // The slip exists already, so the date and justification are not asked for again and only the
    // notification is created.
    if (NovoBoletoGerado) {
        if (Boleto->GerarNotificacaoEnvioBoleto(SequencialTitulo, true))
            ui::messageDlg(u"Notificação de Envio de E-mail gerado com sucesso!"_s, ui::mtInformation, ui::mbOK);
        else
            ui::messageDlg(u"Não foi possível gerar a notificação. Verifique se o email do destinatário para o tipo "
                           "Financeiro está preenchido!"_s,
                           ui::mtError, ui::mbOK);
        return;
    }
    if (baseDataVazia()) {
        ui::messageDlg(kDataBaseVazia, ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    // Same minimum as for printing: ten characters, spaces included.
    if (textoCurto(mmJustificativa->text())) {
        ui::messageDlg(u"ATENÇÃO: Ajustificativa deverá conter ao menos dez (10) caracteres. Por favor verifique."_s,
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    // Made without its e-mail: the one notification follows (the run's own would send the slip twice).
    NovoBoletoGerado = Boleto->GerarBoleto(u"M"_s, u"N"_s, rdgValorDocumento->itemIndex(), edtDataBase->date(),
                                           mmJustificativa->text(), true, false, false);
    // Without a slip there is nothing to notify. The flag stays false, so the next click starts
    // again from the checks.
    if (!NovoBoletoGerado)
        return;
    if (Boleto->GerarNotificacaoEnvioBoleto(SequencialTitulo, true))
        ui::messageDlg(u"Notificação de Envio de E-mail gerado com sucesso!"_s, ui::mtInformation, ui::mbOK);
    else
        ui::messageDlg(u"Falha ao gerar Notificação de Envio de E-mail."_s, ui::mtError, ui::mbOK);
}

} // namespace finance::slips
