/*
 * Takes one shipment through the monitoring provider that its company's parameters name. Showing
 * the window loads the parameters and then the shipment; the provider's letter selects the API id
 * and the branch taken by Envia, Resolve and Cancela. Those buttons and four others go through
 * executarBotao, which clears the texts of the last run, calls the operation and turns a failure
 * into a message and a log row. The operations and that failure handling share members such as
 * vRecurso, vJsonEnvio and vStatusCode, so the window must have been shown before an operation can
 * find its provider.
 */
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "frame/routines/database_routines.h"
#include "integrations/apisul/smp_cliente.h"
#include "integrations/monitoring/monitoramento_log.h"
#include "integrations/registry/registro_integracoes.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/http_transport.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_text.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "frame/routines/log_routines.h"

namespace integrations {

void criarConsultasMonitoramento(TF_IntegracaoMonitoramentoViagens& w);

namespace {

using frame::preto;
using frame::vermelho;

// The name is read as Latin-1 and the caption as UTF-8, so accents belong in the caption only.
ui::Button* botao(ui::Panel* painel, const char* nome, const char* legenda, bool visivel)
{
    auto* b = new ui::Button(painel, QLatin1String(nome), QString::fromUtf8(legenda));
    b->setVisible(visivel);
    return b;
}

} // namespace

// The callback given to HTTPRIO captures this window, so no holder of that shared pointer may send
// through it once the window is destroyed.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_IntegracaoMonitoramentoViagens"))
    , HTTPRIO(std::make_shared<apisul::TransporteComCopia>(
          [this](const QString& metodo, const QByteArray& requisicao) { HTTPRIOBeforeExecute(metodo, requisicao); }))
    , transport_(std::make_unique<net::CurlTransport>())
{
    setCaption(QStringLiteral("Integração Monioramento de Viagem"));
    setSize(809, 468);
    setPosition(ui::Position::ScreenCenter);
    // Stays ahead of the widgets, because the texto helper below hands dsRomaneio to each of them
    // as it stands at that moment.
    criarConsultasMonitoramento(*this);

    pnlRomaneio = new ui::Panel(this, QStringLiteral("pnlRomaneio"));
    pnlRomaneio->setAlign(ui::Align::Top);
    pnlRomaneio->setHeight(64);
    // The second argument is a column name of the shipment's data source; a column renamed in the
    // query has to be renamed in these calls as well.
    const auto texto = [this](const char* nome, const char* campo, int largura) {
        auto* t = new ui::DBText(pnlRomaneio, QLatin1String(nome));
        t->setDataSource(dsRomaneio);
        t->setDataField(QLatin1String(campo));
        t->setWidth(largura);
        return t;
    };
    lblRomaneio = new ui::Label(pnlRomaneio, QStringLiteral("lblRomaneio"), QStringLiteral("Romaneio:"));
    txtRomaneio = texto("txtRomaneio", "SEQUENCIAL_ROMANEIO", 120);
    pnlRomaneio->newRow();
    lblTransportador = new ui::Label(pnlRomaneio, QStringLiteral("lblTransportador"), QStringLiteral("Transportador:"));
    txtCodigoTransportador = texto("txtCodigoTransportador", "CODIGO_MOTORISTA", 80);
    txtNomeTransportador = texto("txtNomeTransportador", "NOME", 400);
    pnlRomaneio->newRow();
    lblPlaca = new ui::Label(pnlRomaneio, QStringLiteral("lblPlaca"), QStringLiteral("Placa:"));
    txtPlaca = texto("txtPlaca", "PLACA_VEICULO", 120);

    // In rows as created: the shipment, the progress box, the operations at the bottom.
    gbProgresso = new ui::GroupBox(this, QStringLiteral("gbProgresso"), QStringLiteral(" Progresso "));
    gbProgresso->setAlign(ui::Align::Client);
    memoRetorno_ = new ui::RichLog(gbProgresso, QStringLiteral("memoRetorno"));
    mmRequest = new ui::Memo(gbProgresso, QStringLiteral("mmRequest"));
    mmRequest->setVisible(false);

    pnlOperacoes = new ui::Panel(this, QStringLiteral("pnlOperacoes"));
    pnlOperacoes->setCaption(QStringLiteral("Operações"));
    pnlOperacoes->setAlign(ui::Align::Bottom);
    pnlOperacoes->setHeight(44);
    btn_Envia = botao(pnlOperacoes, "btn_Envia", "Envia", true);
    btnCorrige = botao(pnlOperacoes, "btnCorrige", "Resolve", true);
    btnCancela = botao(pnlOperacoes, "btnCancela", "Cancela", true);
    btnEnviaCarga = botao(pnlOperacoes, "btnEnviaCarga", "Envia Carga", false);
    btnProcessaRetorno = botao(pnlOperacoes, "btnProcessaRetorno", "Processa Retorno", false);
    btnCancelaRota = botao(pnlOperacoes, "btnCancelaRota", "Cancelar Rotas", false);
    btnEnviaPedidos = botao(pnlOperacoes, "btnEnviaPedidos", "Envia Pedidos", false);
    // The three Apisul buttons start hidden but still get their handlers below: OperacaoEnvia,
    // OperacaoResolve and OperacaoCancela start that provider's work by calling click() on them.
    btnApisulEnvia = botao(pnlOperacoes, "btnApisulEnvia", "Envia Apisul", false);
    btnApisulCancela = botao(pnlOperacoes, "btnApisulCancela", "Cancela Apisul", false);
    btnApisulBusca = botao(pnlOperacoes, "btnApisulBusca", "Busca Apisul", false);

    btn_Envia->onClick = [this] { btn_EnviaClick(); };
    btnCorrige->onClick = [this] { btnCorrigeClick(); };
    btnCancela->onClick = [this] { btnCancelaClick(); };
    btnEnviaCarga->onClick = [this] { btnEnviaCargaClick(); };
    btnEnviaPedidos->onClick = [this] { btnEnviaPedidosClick(); };
    btnProcessaRetorno->onClick = [this] { btnProcessaRetornoClick(); };
    btnCancelaRota->onClick = [this] { btnCancelaRotaClick(); };
    btnApisulEnvia->onClick = [this] { btnApisulEnviaClick(btnApisulEnvia); };
    btnApisulBusca->onClick = [this] { btnApisulBuscaClick(btnApisulBusca); };
    btnApisulCancela->onClick = [this] { btnApisulCancelaClick(btnApisulCancela); };
    onShow = [this] { FormShow(); };
}

// Defaulted here, where the transport's header is included, since a unique_ptr needs the complete
// type to destroy what it holds.
TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

// exibirLog adds an empty line after each message, so the messages "a" and "b" come back as "a", a
// blank line, "b" and a final line break.
QString TF_IntegracaoMonitoramentoViagens::memoRetorno() const { return memoRetorno_->lines().join(u'\n'); }

// ---- preparation

void TF_IntegracaoMonitoramentoViagens::FormShow()
{
    // The parameters have to be open before anything else happens: letra() reads them, and
    // CarregaDadosRomaneio asks letra() whether the two extra queries are needed.
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(vCodigoEmpresa);
    Q_Parametros->open();
    struct Provedor {
        const char* letra;
        const char* coluna;
        const char* nome;
    };
    // The letter "X", for example, takes the API id from ID_API_RAVEX and adds Ravex to the
    // caption. A further provider needs an entry here and its own branch in the operations, which
    // compare the letter themselves.
    static const Provedor provedores[] = {{"P", "ID_API_CARGA_PATHFIND", "PathFind"},
                                          {"T", "ID_API_CARGA_TRAFEGUS", "Trafegus"},
                                          {"X", "ID_API_RAVEX", "Ravex"},
                                          {"A", "ID_API_APISUL", "ApisulLog"}};
    // Reset first, so that a company without parameters or with an unlisted letter is left with 0
    // and not with the id of an earlier showing.
    vIdApi = 0;
    for (const Provedor& p : provedores)
        if (letra() == QLatin1String(p.letra)) {
            vIdApi = int(Q_Parametros->fieldByName(QLatin1String(p.coluna)).asInteger());
            setCaption(QStringLiteral("Integração Monioramento de Viagem - ") + QLatin1String(p.nome));
        }
    CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio)
{
    Q_Romaneio->close();
    Q_Romaneio->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(CodigoEmpresa));
    Q_Romaneio->paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(SequencialRomaneio));
    Q_Romaneio->open();
    // Only this provider's sending uses these two queries, among them the one from which
    // OperacaoEnvia reads POSSUI_ENTREGADOR. For other letters they are not touched, not even
    // closed.
    if (letra() == QLatin1String("T")) {
        for (db::Query* q : {Q_BuscaAjudanteRomaneio, Q_InserirViagemTrafegus}) {
            q->close();
            q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(qint64(CodigoEmpresa));
            q->paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(SequencialRomaneio));
            q->open();
        }
    }
}

// Empty until the parameters are open and when the company has no row, which matches no provider's
// branch. The trim matters because the callers compare the letter for exact equality, and a padded
// value would fail.
QString TF_IntegracaoMonitoramentoViagens::letra() const
{
    return Q_Parametros->active() && !Q_Parametros->isEmpty()
               ? Q_Parametros->fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString().trimmed()
               : QString();
}

// Goes through qint64 because QString::number on a double keeps six significant digits: 1234567
// would become 1.23457e+06.
QString TF_IntegracaoMonitoramentoViagens::chaveRomaneio() const { return QString::number(qint64(vSequencialRomaneio)); }

// ---- the buttons

void TF_IntegracaoMonitoramentoViagens::executarBotao(const QString& acao,
                                                      void (TF_IntegracaoMonitoramentoViagens::*operacao)(double, const QString&),
                                                      bool comStatus, bool recursoDoRegistro)
{
    // Everything a failure row may quote is emptied before the operation starts, so that a run
    // which fails early does not log the resource, request or reply of the previous one. Closing
    // the query serves the same end, since the failure handling takes a resource name from it when
    // it is open.
    actionButton = acao;
    recursoEmCurso_.clear();
    recursoLido_ = {};
    Q_ParametrosIntegracao->close();
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    // Both kinds of failure get the same treatment; an exception outside these two types goes on
    // to the caller. So does a database error raised while the failure itself is being logged,
    // because a handler is not covered by its own try.
    try {
        (this->*operacao)(vIdApi, letra());
    } catch (const ui::Abort& e) {
        tratarFalhaBotao(e, comStatus, recursoDoRegistro);
    } catch (const std::runtime_error& e) {
        tratarFalhaBotao(e, comStatus, recursoDoRegistro);
    }
}

// Settles the message first, then the resource, then writes the row. With comStatus the last HTTP
// status can replace the exception's text: a 401 shows the credentials message whatever was
// raised. Without it the exception's own text is shown, in black instead of red.
void TF_IntegracaoMonitoramentoViagens::tratarFalhaBotao(const std::exception& e, bool comStatus, bool recursoDoRegistro)
{
    const auto* falha = dynamic_cast<const FalhaIntegracao*>(&e);
    const bool silenciosa = dynamic_cast<const ui::Abort*>(&e) != nullptr;
    // An Abort brings no text, so its message and row stay empty unless the status below supplies
    // one.
    vJsonRetorno = silenciosa ? QString() : falha ? falha->mensagem() : QString::fromUtf8(e.what());
    if (comStatus) {
        switch (statusResposta_) {
        case 404:
            // A 404 is read as a wrong URL only for the action "Envia"; for "Envia Carga", the
            // other action that comes with comStatus, the break leaves the exception's text in
            // place.
            if (actionButton != QLatin1String("Envia"))
                break;
            [[fallthrough]];
        case 400: vJsonRetorno = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"); break;
        case 403: vJsonRetorno = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"); break;
        case 401: vJsonRetorno = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"); break;
        default: break;
        }
        exibirLog(vJsonRetorno, vermelho());
    } else {
        exibirLog(vJsonRetorno, preto());
    }
    // executarBotao closed this query before the operation, so an open one with a row was filled
    // during this run and names its resource. In every other case the name is the one last left in
    // vRecurso.
    QString recurso = recursoDoRegistro && Q_ParametrosIntegracao->active() && !Q_ParametrosIntegracao->isEmpty()
                          ? Q_ParametrosIntegracao->fieldByName(QStringLiteral("NOME_RECURSO")).asString()
                          : vRecurso;
    // A failure label that names no resource of the API: the row goes under the resource the operation was
    // called with, so that the failure is in the log.
    if (!recursoEmCurso_.isEmpty() && !recursoRegistrado(recurso))
        recurso = recursoEmCurso_;
    // A failed route-planner return leaves its period where it was: the same routes are asked again.
    if (recurso.compare(QLatin1String("obterRotas"), Qt::CaseInsensitive) == 0)
        recurso = QStringLiteral("obterRotas");
    // The spelling set just above is the one the writer compares with to leave the pointer alone.
    // The row goes in as operation 0 whichever button failed, with the shipment number as its key.
    GravarLogIntegracao(recurso, 0, vIdentificador, vJsonRetorno, vJsonEnvio, chaveRomaneio(), vStatusCode, vIdApi);
}

// The one button whose failure row takes its resource from vRecurso and not from the open
// parameter query.
void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick()
{
    executarBotao(QStringLiteral("Envia"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia, true, false);
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick()
{
    executarBotao(QStringLiteral("Resolve"), &TF_IntegracaoMonitoramentoViagens::OperacaoResolve, false, true);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick()
{
    // Asked before executarBotao, so a refusal logs nothing and leaves the state of the last run
    // as it was.
    if (ui::messageDlg(QStringLiteral("Atenção! Confirma o cancelamento?!"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    executarBotao(QStringLiteral("Cancela"), &TF_IntegracaoMonitoramentoViagens::OperacaoCancela, false, true);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick()
{
    // The action text must stay different from "Envia", because the failure handling compares it
    // whole when it decides what a 404 means.
    executarBotao(QStringLiteral("Envia Carga"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga, true, true);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick()
{
    executarBotao(QStringLiteral("Envia Pedido"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido, false, true);
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick()
{
    executarBotao(QStringLiteral("Processa Retorno"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno, false,
                  true);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick()
{
    executarBotao(QStringLiteral("Cancela Rota"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas, false,
                  true);
}

// ---- dispatch

void TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const QString& AIntegracao)
{
    // Both flags are cleared because this object serves many clicks. From here on an operation can
    // stop the run in two ways, by returning false or by setting vErro, and both are tested
    // between the stages.
    vViagemFaturada = false;
    vErro = false;
    if (AIntegracao != QLatin1String("A") && !ValidaParametrizacao(AIdAPI, AIntegracao))
        return;
    if (vErro)
        return;
    // The letter "A" skips the parameter check above and authenticates under "SMP" where the
    // others use "Authenticate".
    if (!Autenticacao(AIdAPI, AIntegracao == QLatin1String("A") ? QStringLiteral("SMP") : QStringLiteral("Authenticate")))
        return;
    if (vErro)
        return;
    if (AIntegracao == QLatin1String("P")) {
        exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), preto());
        if (ConfirmarCarregamento(AIdAPI, QStringLiteral("confirmarCarregamento")))
            LiberarViagem(AIdAPI, QStringLiteral("consultarliberacaoViagem"));
    } else if (AIntegracao == QLatin1String("X")) {
        enviarViagemRavex(AIdAPI);
    } else if (AIntegracao == QLatin1String("A")) {
        btnApisulEnvia->click();
    } else if (AIntegracao == QLatin1String("T")) {
        // Reads the row fetched when the shipment was loaded, so a later change in the database
        // does not count until it is loaded again. No row, or a value other than 1, means that the
        // step is left out.
        const bool comAjudante = Q_BuscaAjudanteRomaneio->active() && !Q_BuscaAjudanteRomaneio->isEmpty()
                                 && Q_BuscaAjudanteRomaneio->fieldByName(QStringLiteral("POSSUI_ENTREGADOR")).asInteger() == 1;
        using Passo = bool (TF_IntegracaoMonitoramentoViagens::*)(double, const QString&);
        // The steps run from top to bottom and the order is part of the logic: the lookups come
        // before the trip is inserted, and the insertion before the update. If BuscarMotorista
        // returns false, for instance, InserirViagem is never called. A null pointer marks a step
        // that this shipment does not need, and the loop passes over it.
        const std::pair<Passo, const char*> passos[] = {
            {&TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus, "BuscarVeiculo"},
            {&TF_IntegracaoMonitoramentoViagens::BuscarMotorista, "BuscarMotorista"},
            {comAjudante ? &TF_IntegracaoMonitoramentoViagens::BuscarAjudante : nullptr, "BuscarAjudante"},
            {&TF_IntegracaoMonitoramentoViagens::BuscarTransportador, "BuscarTransportador"},
            {&TF_IntegracaoMonitoramentoViagens::InserirViagem, "InserirViagem"},
            {&TF_IntegracaoMonitoramentoViagens::AtualizarViagem, "AtualizarViagem"},
        };
        for (const auto& [passo, recurso] : passos) {
            // Tested before each step, since one that returned true may still have set vErro.
            if (vErro)
                return;
            if (passo && !(this->*passo)(AIdAPI, QLatin1String(recurso)))
                return;
        }
    }
}

void TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const QString& AIntegracao)
{
    if (AIntegracao == QLatin1String("A")) {
        if (!Autenticacao(AIdAPI, QStringLiteral("SMP")))
            return;
    } else if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, QStringLiteral("Authenticate"))) {
        return;
    }
    // For this provider status 1 leads to the release and status 2 to the query about it; with
    // another status the operation ends here without a message.
    if (AIntegracao == QLatin1String("P")) {
        const int status = statusRomaneio();
        if (status == 1)
            LiberarViagem(AIdAPI, QStringLiteral("liberarViagem"));
        else if (status == 2)
            ConsultarLiberacaoViagem(AIdAPI, QStringLiteral("consultaliberacaoViagem"));
    } else if (AIntegracao == QLatin1String("T") && statusRomaneio() == 1) {
        // The status is part of this branch's condition, so a "T" shipment in another status falls
        // through to the message at the end. Moving that last branch above this one would keep
        // status 1 from ever being updated.
        AtualizarViagem(AIdAPI, QStringLiteral("AtualizarViagem"));
    } else if (AIntegracao == QLatin1String("A")) {
        btnApisulBusca->click();
    } else if (AIntegracao == QLatin1String("T") || AIntegracao == QLatin1String("X")) {
        // Nothing pending for the provider: the log says so instead of ending at the authentication.
        exibirLog(AIntegracao == QLatin1String("T")
                      ? QStringLiteral("Viagem já efetivada na Trafegus: não há o que resolver.")
                      : QStringLiteral("Nada a resolver na Ravex: utilize Envia ou Cancela."),
                  ui::colorFromName(QStringLiteral("clHighlight")));
    }
}

void TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const QString& AIntegracao)
{
    if (AIntegracao != QLatin1String("A") && !ValidaParametrizacao(AIdAPI, AIntegracao))
        return;
    if (!vErro
        && !Autenticacao(AIdAPI, AIntegracao == QLatin1String("A") ? QStringLiteral("SMP") : QStringLiteral("Authenticate")))
        return;
    // Only "T" looks at the shipment's status: at 1 or 2 it cancels, otherwise no call is made.
    // The other three letters go ahead whatever the status is.
    if (AIntegracao == QLatin1String("P"))
        ReverterLiberacaoViagem(AIdAPI, QStringLiteral("reverterliberacaoViagem"));
    else if (AIntegracao == QLatin1String("T") && (statusRomaneio() == 1 || statusRomaneio() == 2))
        CancelarViagem(AIdAPI, QStringLiteral("cancelarViagem"));
    else if (AIntegracao == QLatin1String("X"))
        cancelarViagemFaturada(AIdAPI, QStringLiteral("cancelarViagemFaturada"));
    else if (AIntegracao == QLatin1String("A"))
        btnApisulCancela->click();
}

// ---- shared services

double TF_IntegracaoMonitoramentoViagens::Sequence(const QString& ANome_Sequence)
{
    // Any failure to get the next value leaves as FalhaIntegracao with this text, which the
    // button's failure handling then shows and logs; the underlying cause is not carried along.
    try {
        return frame::ProximoValorSequencia(ANome_Sequence.trimmed());
    } catch (const std::exception&) {
        throw FalhaIntegracao(QStringLiteral("Sequence ") + ANome_Sequence.trimmed() + QStringLiteral(" não existe!"));
    }
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, const QColor& cor)
{
    // An installed log manager gets the line first, and when it returns true the window's own log
    // stays as it was, so memoRetorno() will not contain that message. An empty slot or a false
    // result falls through to the window.
    if (const edoc::LogGerenciador& gerenciador = edoc::logGerenciadorServidor(); gerenciador && gerenciador(texto, cor))
        return;
    // Anything but black is also set in bold, so warnings and errors stand out by weight as well
    // as by colour.
    const bool negrito = cor != preto();
    memoRetorno_->addLine(texto, cor, negrito);
    memoRetorno_->addLine(QString(), cor, negrito);
    // The window and the manager that hosts it repaint during a send.
    ui::Application::instance().processMessages();
}

void TF_IntegracaoMonitoramentoViagens::GravarLogIntegracao(const QString& recurso, int operacao, const QString& identificador,
                                                            const QString& retorno, const QString& envio, const QString& chave,
                                                            int status, double idApi)
{
    // The writer's result is dropped, so a resource that the API does not have leaves no row and
    // no notice. That is why tratarFalhaBotao checks the name with recursoRegistrado before it
    // comes here.
    LinhaLogMonitoramento l;
    l.recurso = recurso;
    l.operacao = operacao;
    l.identificador = identificador;
    l.retorno = retorno;
    l.envio = envio;
    l.chave = chave;
    l.status = status;
    l.idApi = idApi;
    // Without this the row's message column repeats the reply; this provider stores the text held
    // in vMsgRetorno.
    if (letra() == QLatin1String("T"))
        l.mensagemTrafegus = vMsgRetorno;
    // The login resource's pointer dates the stored token: only a row that stores one moves it.
    l.moverPonteiro = recurso.compare(QLatin1String("Authenticate"), Qt::CaseInsensitive) != 0
                      || identificador == QStringLiteral("Atualização Token");
    GravarLogIntegracaoMonitoramento(l);
}

// Uses the same match as the log writer, API id plus upper-cased name, so a true here means that
// the writer will find the resource. A change to one condition has to be made in the other too.
bool TF_IntegracaoMonitoramentoViagens::recursoRegistrado(const QString& recurso) const
{
    db::Query q(QStringLiteral("Q_RecursoRegistrado"));
    q.setSql(QStringLiteral("SELECT 1 FROM TALMO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = :ID"
                            " AND UPPER(NOME_RECURSO) = UPPER(:NOME)"));
    q.paramByName(QStringLiteral("ID")).setAsInteger(vIdApi);
    q.paramByName(QStringLiteral("NOME")).setAsString(recurso);
    q.open();
    return !q.isEmpty();
}

QString TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& value)
{
    // The namespace is needed: the bare name would find this method first and call itself without
    // end.
    return integrations::getCamposJsonString(json, value);
}

// Only stores the factory; a window is created each time the slot is called, with the caller's
// form as owner. It has to run before the first such call.
void instalarMonitoramentoViagens()
{
    edoc::criacaoMonitoramentoViagens() = [](ui::Form* owner) -> edoc::IMonitoramentoViagens* {
        return ui::createForm<TF_IntegracaoMonitoramentoViagens>(owner);
    };
}

} // namespace integrations
