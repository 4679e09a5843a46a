#pragma once
// The trip-monitoring window: a shipment reported to the company's monitoring provider (PathFind "P",
// Trafegus "T", Ravex "X", Apisul "A"). The managers make it unshown per shipment and press "Envia"; every
// button runs the provider's sequence behind the gates of the parameters and the login.
#include "edoc/api/integracoes_faturamento.h"
#include "platform/ui/form.h"
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace net {
class HttpTransport;
}
namespace sys::json {
class Value;
}
namespace ui {
class Button;
class DBText;
class GroupBox;
class Label;
class Memo;
class Panel;
class RichLog;
} // namespace ui

namespace integrations {

class TF_IntegracaoMonitoramentoViagens : public ui::Form, public edoc::IMonitoramentoViagens {
public:
    explicit TF_IntegracaoMonitoramentoViagens(ui::Form* owner = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // --- what callers use ---
    void FormShow() override;
    void btn_EnviaClick() override;
    QString memoRetorno() const override;
    ui::Form& janela() override { return *this; }

    // --- the buttons ---
    void btnCorrigeClick();
    void btnCancelaClick();
    void btnEnviaCargaClick();
    void btnEnviaPedidosClick();
    void btnProcessaRetornoClick();
    void btnCancelaRotaClick();

    // --- preparation and dispatch ---
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    void OperacaoEnvia(double AIdAPI, const QString& AIntegracao);
    void OperacaoResolve(double AIdAPI, const QString& AIntegracao);
    void OperacaoCancela(double AIdAPI, const QString& AIntegracao);
    void OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao);
    void OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorCancelaPedidos(double AIdAPI, const QString& AIntegracao);
    void enviarViagemRavex(double AIdAPI);

    // --- gates, login, shared services ---
    bool ValidaParametrizacao(double AIdAPI, const QString& AIntegracao);
    bool Autenticacao(double AIdAPI, const QString& ARecurso);
    double Sequence(const QString& ANome_Sequence);
    void exibirLog(const QString& texto, const QColor& cor);
    void GravarLogIntegracao(const QString& recurso, int operacao, const QString& identificador, const QString& retorno,
                             const QString& envio, const QString& chave, int status, double idApi);
    static QString getCamposJsonString(const QString& json, const QString& value);

    // --- PathFind ---
    bool ConfirmarCarregamento(double AIdAPI, const QString& ARecurso);
    bool LiberarViagem(double AIdAPI, const QString& ARecurso);
    bool ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso);
    bool ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso);

    // --- Ravex, the invoiced trip ---
    void openQuerys(const QString& vProcesso);
    bool localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso);
    bool enviarViagemFaturada(double AIdAPI, const QString& ARecurso);
    bool localizarEntrega(double AIdAPI, const QString& ARecurso);
    bool enviarEntrega(double AIdAPI, const QString& ARecurso);
    bool enviarNotasFiscais(double AIdAPI, const QString& ARecurso);
    bool enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso);
    bool cancelarViagemFaturada(double AIdAPI, const QString& ARecurso);

    // --- Ravex, the cargo and the route planner's routes ---
    bool enviarTipoVeiculo(double AIdAPI, const QString& ARecurso);
    bool localizarTransportadora(double AIdAPI, const QString& ARecurso);
    bool enviarVeiculoRavex(double AIdAPI, const QString& ARecurso);
    bool alterarVeiculoRavex(double AIdAPI, const QString& ARecurso);
    bool cancelarRota(double AIdAPI, const QString& ARecurso);
    bool cancelarPedido(double AIdAPI, const QString& ARecurso);

    // --- Ravex, the orders and the route planner's return ---
    bool ObterEstado(double AIdAPI, const QString& ARecurso);
    bool ObterCidade(double AIdAPI, const QString& ARecurso);
    bool enviarGrupoReferencia(double AIdAPI, const QString& ARecurso);
    bool enviarPontoReferencia(double AIdAPI, const QString& ARecurso);
    bool alterarPontoReferencia(double AIdAPI, const QString& ARecurso);
    bool enviarProdutos(double AIdAPI, const QString& ARecurso);
    bool enviarPedido(double AIdAPI, const QString& ARecurso);
    bool enviarItensPedido(double AIdAPI, const QString& ARecurso);
    bool obterRotas(double AIdAPI, const QString& ARecurso);
    bool obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador);
    qint64 BuscarVeiculoPlaca(const QString& placa, double empresa, double romaneio);
    bool PedidoNaoPertenceEmpresa(const QString& placa, double empresa, double pedido);
    bool PedidoVinculadoRomaneio(const QString& placa, double empresa, double pedido);
    bool PedidoCancelado(const QString& placa, double empresa, double pedido, double romaneio);

    // --- Trafegus ---
    bool BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso);
    bool BuscarMotorista(double AIdAPI, const QString& ARecurso);
    bool BuscarAjudante(double AIdAPI, const QString& ARecurso);
    bool BuscarTransportador(double AIdAPI, const QString& ARecurso);
    bool EnviarTransportador(double AIdAPI, const QString& ARecurso);
    bool EnviarMotorista(double AIdAPI, const QString& ARecurso);
    bool EnviarAjudante(double AIdAPI, const QString& ARecurso);
    bool EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso);
    bool InserirViagem(double AIdAPI, const QString& ARecurso);
    bool AtualizarViagem(double AIdAPI, const QString& ARecurso);
    bool AtualizarMotorista(double AIdAPI, const QString& ARecurso);
    bool AtualizarAjudante(double AIdAPI, const QString& ARecurso);
    bool AtualizarVeiculo(double AIdAPI, const QString& ARecurso);
    bool CancelarViagem(double AIdAPI, const QString& ARecurso);
    // The trip message of the shipment (Q_InserirViagemTrafegus and the place queries opened here).
    QByteArray MensagemViagemTrafegus();
    // The moment the trip's times count from (Trafegus: the station's clock; Ravex: the database server's;
    // a test sets another).
    std::function<QDateTime()> relogioViagem;

    // --- Apisul (the SMP of the shipment at the risk-management service) ---
    void btnApisulEnviaClick(ui::Button* Sender = nullptr);
    void btnApisulBuscaClick(ui::Button* Sender = nullptr);
    void btnApisulCancelaClick(ui::Button* Sender = nullptr);
    // The SOAP transport's hook: the outgoing request into mmRequest, its token masked.
    void HTTPRIOBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest);

    // --- components ---
    ui::Panel* pnlRomaneio;
    ui::Label *lblRomaneio, *lblTransportador, *lblPlaca;
    ui::DBText *txtRomaneio, *txtCodigoTransportador, *txtNomeTransportador, *txtPlaca;
    ui::GroupBox* gbProgresso;
    ui::RichLog* memoRetorno_;
    ui::Memo* mmRequest;
    ui::Panel* pnlOperacoes;
    ui::Button *btn_Envia, *btnCorrige, *btnCancela, *btnEnviaCarga, *btnProcessaRetorno, *btnCancelaRota,
        *btnEnviaPedidos, *btnApisulEnvia, *btnApisulCancela, *btnApisulBusca;
    db::Query *Q_Parametros, *Q_ParametrosIntegracao, *Q_ValidaToken, *Q_Romaneio, *Q_ValidaStatusRomaneio,
        *Q_ValidaRotaIdRomaneio, *Q_ValidaRotaMonitoramentoPOI;
    db::Query *Q_BuscaAjudanteRomaneio, *Q_InserirViagemTrafegus, *Q_VeiculoTrafegus, *Q_MotoristaTrafegus,
        *Q_OrigemEmpresaTrafegus, *Q_LocalEntregaTrafegus, *Q_ConhecimentosTrafegus, *Q_NFeConhecimentosTrafegus,
        *Q_ClienteUltimaEntregaTrafegus, *Q_ConhecimentoUltimaEntregaTrafegus;
    db::Query *Q_ViagemFaturada, *Q_Entregas, *Q_NotasFiscais, *Q_ItensNotasFiscais;
    db::Query *Q_TipoVeiculo, *Q_Veiculo;
    db::Query *Q_Pedido, *Q_ValidaClienteRavex, *Q_ItemPedido, *Q_Peso, *Q_PedidoIntegracao, *qryVerificaRomaneio;
    db::Query *Q_RomaneioApisul, *Q_TipoOPeracaoApisul, *Q_VeiculoApisul, *Q_MotoristaApisul, *Q_LocalEntregaApisul;
    // The SOAP transport of the SMP send (its requests pass HTTPRIOBeforeExecute).
    std::shared_ptr<net::HttpTransport> HTTPRIO;
    db::DataSource* dsRomaneio;

    // --- fields, in the original's order ---
    int token = 0;
    int vIdApi = 0;
    int vStatusCode = 0;
    double vCodigoCliente = 0, vSequencialTipoCliente = 0, vSequencialPedido = 0, vSequencialProduto = 0,
           vSequencialItemPedido = 0, vidRetornoRoteirizador = 0, vSequencialNota = 0, vSequencialItemNota = 0;
    QString accessToken, actionButton, vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador, vIntegracao, vIdRota, vForm,
        vMsgRetorno;
    bool vExisteTransportadora = false;
    bool vErro = false;

    // The last REST reply's status (0: none arrived).
    int statusUltimaResposta() const { return statusResposta_; }

    // One REST operation of the common pattern, described by its values.
    struct OperacaoRest {
        QString linhaProgresso;           // black, before anything; empty: none
        bool progressoAposConfiguracao = false; // … written only once the resource is found configured
        QString rotuloConfiguracao;       // vRecurso of a configuration failure
        QString url;                      // placeholders ":name" replaced by `valores` (each value encoded)
        std::vector<std::pair<QString, QString>> valores;
        QByteArray metodo = "POST";
        QByteArray corpo;                 // empty: "{}"
        bool envioEhUrl = false;          // the log row's request is the URL
        std::function<bool(int status, const sys::json::Value* documento)> sucesso;
        std::function<bool(int status, const QString& resposta)> sucessoTexto; // instead of sucesso
        std::function<void()> gravar;     // the write-back, on success
        std::function<void()> linhaSucesso;
        bool logAntesDaLinha = false;
        QString identificadorLog;
        // Otherwise: the result; nullptr = a failure (the silent abort, handled as one).
        std::function<bool(int status, const QString& resposta)> senao;
        QString rotuloFalha, identificadorFalha, textoFalha, fechoFalha;
        bool envioFalhaApenasUrl = false; // vJsonEnvio "Apenas url: " + URL
        QString sufixoUrl;                // appended to the URL as one path segment
        QString membroGravado;            // on success, codigoRetornado(): this top-level member
        bool membroGravadoEmQualquerNivel = false; // … or found anywhere
        int codigoOperacao = 0;           // of the log row (0 INCLUSÃO, 1 ALTERAÇÃO, 2 CONSULTA)
        std::optional<QString> chave;     // of the log row; none: the shipment
        std::optional<QString> envioLog;  // the log row's request instead of the body or URL
        bool validaStatus = false;        // ValidaStatusRetorno on the reply's status first
        QString membroCodigo;             // success: this member, found anywhere, is not empty
        bool logAntesDoTeste = false;     // the log row for every reply, before the success rule
        bool msgFalha = false;            // vMsgRetorno "Falha" on a failure
        bool configuracaoFalsoErro = false; // a configuration failure: both lines, vErro, false (no abort)
        bool identificadorEhCodigo = false; // the log row's identifier is codigoRetornado()
        bool chaveEhCodigo = false;         // … and its key
        // The failure line's text after textoFalha; empty function: the reply.
        std::function<QString(const QString& resposta)> detalheFalha;
        enum class Fim { Abortar, Falso, FalsoErro, Relancar } fim = Fim::Abortar;
    };
    bool executarOperacao(double AIdAPI, const QString& ARecurso, const OperacaoRest& op);
    // The code member of the last reply that met its OperacaoRest::membroCodigo.
    QString codigoRetornado() const { return codigoRetornado_; }

private:
    struct Resposta {
        int status = 0;
        QString texto;
    };
    // A recorded failure found before any request.
    void falhaRegistrada(const QString& recurso, const QString& identificador, const QString& mensagem);
    // Opens Q_ParametrosIntegracao; writes the credentials and resource lines (recorded failures); true when
    // both hold.
    bool recursoConfigurado(double AIdAPI, const QString& ARecurso, const QString& rotulo);
    // corpoMostrado: what the hidden request memo shows instead of a body that holds a secret.
    Resposta enviar(const QByteArray& metodo, const QString& url, const QByteArray& corpo, const QByteArray& tipo,
                    const QString& corpoMostrado = {});
    void tratarFalhaBotao(const std::exception& e, bool comStatus, bool recursoDoRegistro);
    void executarBotao(const QString& acao, void (TF_IntegracaoMonitoramentoViagens::*operacao)(double, const QString&),
                       bool comStatus, bool recursoDoRegistro);
    QString letra() const;
    int statusRomaneio() const;
    void gravarStatus(int status);
    QString chaveRomaneio() const;

    struct BuscaTrafegus;
    bool buscarTrafegus(double AIdAPI, const QString& ARecurso, const BuscaTrafegus& b);
    // The current invoice's items without a Ravex id, sent one by one; false when one failed.
    bool itensPendentesRavex(double AIdAPI, const QString& linha);
    void abrirItensRavex(qint64 nota);
    void codigoTrafegus(const char* tabela, const char* coluna, const char* chave, const QString& valor,
                        const QString& codigo);
    bool recursoRegistrado(const QString& recurso) const;
    void veiculoRoteirizador(OperacaoRest& op, const QString& equipamento);
    void corpoClienteRavex(sys::json::Value& corpo);
    bool localRavex(double AIdAPI, const QString& ARecurso, bool estado);
    void gravarPedidoIntegracao();
    void abrirPedidoRavex(db::Query& q); // for the company and vSequencialPedido
    bool importarRota(double AIdAPI, const sys::json::Value& rota, const QString& resposta);
    // The SMP's read-back and its write on the shipment ("number/year" and status 7; empty and 0 to clear).
    void abrirStatusRomaneio();
    // The shipment's SMP number and year for a look-up or cancellation; false (said in blue) without number.
    bool smpDoRomaneio(QString& numero, QString& ano);
    void gravarSMP(const QString& smp, int status);
    int tokenApisul();
    // The failure of a look-up or cancellation call: its red line and log row, then the silent abort.
    [[noreturn]] void falhaChamadaSMP(const QString& identificador, int status, const std::exception& e);

    std::unique_ptr<net::HttpTransport> transport_;
    QString recursoEmCurso_;   // the resource the running operation was called with
    std::pair<double, QString> recursoLido_; // the API and resource Q_ParametrosIntegracao holds in this run
    QString codigoRetornado_;
    std::vector<std::pair<QByteArray, QByteArray>> autorizacao_; // the authenticator attached last
    QStringList segredos_;
    QStringList hostsAvisados_; // hosts already warned of credentials over plain http
    int statusResposta_ = 0;
};

// Fills the managers' creation point with this window.
void instalarMonitoramentoViagens();

} // namespace integrations
