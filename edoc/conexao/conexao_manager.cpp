/*
 * Turns a company's document-server parameters into a base address and an identification cookie,
 * and sends requests with them. Each set-up gathers its values in a Conexao, checks them there and
 * only then hands them to aplicar, so a refused set-up leaves address, cookie, password and
 * delimiter as they were. get and post meet in enviar, which shares one mutex with baixarPdf, so
 * the transport serves one request at a time. A set-up has to succeed before the first request,
 * because address and cookie are empty until then.
 */
#include "edoc/conexao/conexao_manager.h"
#include "edoc/api/document_server_settings.h"
#include "edoc/api/document_server.h"
#include "edoc/conexao/conexao_pdv.h"
#include "platform/db/query.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "platform/ui/messages.h"
#include <stdexcept>

namespace edoc {
namespace {

using Kind = net::ServiceError::Kind;

const QString kServico = QStringLiteral("Manager eDoc");

// The message is stored as UTF-8, which is why configurarConexaoManager reads what() back with
// fromUtf8.
[[noreturn]] void recusar(const QString& mensagem) { throw std::runtime_error(mensagem.toStdString()); }

QString digitos(const QString& texto)
{
    // Keeps the digits in their order and drops the rest: "12.345.678/0001-90" gives
    // "12345678000190", and a text without digits gives an empty one.
    QString out;
    for (const QChar c : texto)
        if (c.isDigit())
            out += c;
    return out;
}

// The company's document-server parameters on "Data_Base", not yet open.
std::unique_ptr<db::Query> parametrosDaEmpresa(double codigoEmpresa)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_ParametrosConexao"));
    // The inner join gives no row when the company lacks either its parameters or its own record;
    // both callers test isEmpty before they read a field.
    q->setSql(QStringList{
        QStringLiteral("SELECT P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA,"),
        QStringLiteral("       P.EDOC_DELIMITADOR, TALMO.SO_NUMERO(E.CGC) CNPJ"),
        QStringLiteral("  FROM TALMO_NFE.PARAMETROS P"),
        QStringLiteral("  JOIN TALMO_FIS.EMPRESA E ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :codigo_empresa"),
    });
    q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    return q;
}

} // namespace

// What a set-up read, checked, before it becomes the connection.
struct ConexaoManager::Conexao {
    QString host, porta, grupo, usuario, senha, delimitador, cnpj;

    // The six checks in order; aparar: blanks count as empty.
    void validar(bool aparar) const
    {
        // aparar only decides what counts as empty; the value itself is kept with its blanks. A
        // group of two blanks passes in configurarConexaoManager (false) and is refused in
        // setarParametrosEDocNFCe (true).
        const auto vazio = [aparar](const QString& v) { return (aparar ? v.trimmed() : v).isEmpty(); };
        if (vazio(host))
            recusar(QStringLiteral("Atenção! Host não configurado!"));
        if (vazio(porta))
            recusar(QStringLiteral("Atenção! Porta não configurada!"));
        if (vazio(grupo))
            recusar(QStringLiteral("Atenção! Grupo não configurado!"));
        if (vazio(usuario))
            recusar(QStringLiteral("Atenção! Usuario não configurado!"));
        if (vazio(senha))
            recusar(QStringLiteral("Atenção! Senha não configurada!"));
        if (vazio(delimitador))
            recusar(QStringLiteral("Atenção! Delimitador não configurado!"));
        // Runs last, so an empty field is named before a line break in another one. The CNPJ has
        // no emptiness check, only this one.
        validarQuebras();
    }

    void validarQuebras() const
    {
        // The delimiter is not in the list because it enters neither the address nor the cookie;
        // aplicar only stores it. A value newly added to the cookie needs its entry here.
        const std::pair<const char*, const QString*> linhaDoCookie[] = {
            {"edoc_host", &host},       {"edoc_porta", &porta}, {"edoc_grupo", &grupo},
            {"edoc_usuario", &usuario}, {"edoc_senha", &senha}, {"cnpj", &cnpj}};
        for (const auto& [nome, valor] : linhaDoCookie)
            if (valor->contains(u'\r') || valor->contains(u'\n'))
                recusar(mensagemQuebraLinha(QLatin1String(nome)));
    }

    static Conexao de(const db::Query& q)
    {
        const auto campo = [&q](const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); };
        // The values fill the struct by position, in the order its fields are declared. All are
        // QString, so a swapped pair would still compile and send, say, the password as the user.
        return {campo("edoc_host"),  campo("edoc_porta"),       campo("edoc_grupo"), campo("edoc_usuario"),
                campo("edoc_senha"), campo("edoc_delimitador"), campo("cnpj")};
    }
};

QString ConexaoManager::mensagemQuebraLinha(const QString& parametro)
{
    return QStringLiteral("Atenção! O parâmetro %1 contém quebra de linha!").arg(parametro);
}

ConexaoManager::ConexaoManager()
{
    // Only std::invalid_argument is held back; another exception leaves the constructor. settings_
    // then keeps its default values, and enviar raises the kept text as a Configuration error.
    try {
        settings_ = DocumentServerSettings::installation();
    } catch (const std::invalid_argument& e) {
        // Every request reports it; the window opens all the same.
        settingsError_ = QString::fromUtf8(e.what());
    }
    transport_ = std::make_shared<net::CurlTransport>();
}

// Both branches leave transport_ set, which enviar and baixarPdf count on when they dereference it
// without a test.
ConexaoManager::ConexaoManager(DocumentServerSettings settings, std::shared_ptr<net::HttpTransport> transport)
    : settings_(std::move(settings))
    , transport_(transport ? std::move(transport) : std::make_shared<net::CurlTransport>())
{
}

// Defined here and not in the header, where db::Query is only declared: destroying parametrosPdv_
// needs the complete type.
ConexaoManager::~ConexaoManager() = default;

QString ConexaoManager::cookie() const
{
    // cookie_ holds the value alone and the header name is added here. enviar passes the bare
    // cookie_, since enviarPedidoManager adds the name itself; passing this text there would
    // double it.
    return cookie_.isEmpty() ? QString() : QStringLiteral("Cookie: ") + cookie_;
}

void ConexaoManager::aplicar(const Conexao& c)
{
    serverUrl_ = (settings_.https ? QStringLiteral("https://") : QStringLiteral("http://")) + c.host.trimmed()
                 + u':' + c.porta.trimmed();
    cookie_ = QStringLiteral("ManagerAPIWeb=cnpj=") + c.cnpj + QStringLiteral("&grupo=") + c.grupo
              + QStringLiteral("&usuario=") + c.usuario + QStringLiteral("&senha=") + c.senha + u';';
    senha_ = c.senha;
    delimitador_ = c.delimitador;
}

void ConexaoManager::configurarConexao(const QString& host, const QString& porta, const QString& cnpj,
                                       const QString& grupo, const QString& usuario, const QString& senha)
{
    // The current delimiter goes in so that aplicar writes the same one back. Only line breaks are
    // refused here; empty values are accepted.
    const Conexao c{host, porta, grupo, usuario, senha, delimitador_, digitos(cnpj)};
    c.validarQuebras();
    aplicar(c);
}

bool ConexaoManager::configurarConexaoManager(double codigoEmpresa, const QVariant& cnpj, const QString& caption)
{
    try {
        const auto q = parametrosDaEmpresa(codigoEmpresa);
        q->open();
        // A company without parameters has none of them: the first check refuses it.
        Conexao c = q->isEmpty() ? Conexao{} : Conexao::de(*q);
        // A value that is not null replaces the company's CNPJ even when it holds no digit, and
        // the cookie then carries an empty cnpj.
        if (!cnpj.isNull())
            c.cnpj = digitos(cnpj.toString());
        // aplicar comes after every step that can refuse, so the catch below has nothing to undo.
        c.validar(false);
        aplicar(c);
        return true;
    } catch (const std::exception& e) {
        ui::messageBox(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro "
                                      "retornado.")
                           + u'\r' + QString::fromUtf8(e.what()),
                       caption, ui::mtError);
        return false;
    }
}

void ConexaoManager::setarParametrosEDocNFCe(double empresa, TTipoConexao tipoConexao,
                                             TOrigemEnvio_Log Origem_Envio_log, double Sequencial_PDV)
{
    tipoConexao_ = tipoConexao;
    std::unique_ptr<db::Query> q;
    if (tipoConexao == tcDBE) {
        // Must come before the query is built and opened: it creates the named connection and
        // opens it if it is closed.
        conexaoPDV();
        q = std::make_unique<db::Query>(QStringLiteral("Q_Parametros_NFCe_DBE"), kConexaoPDV);
        // Sequencial_PDV 0 switches the terminal filter off, and the ordering then puts the
        // company's lowest terminal number first. The left join keeps a company without sale
        // parameters; its contingency emission type, like a stored 0, comes out as 9.
        q->setSql(QStringList{
            QStringLiteral("SELECT TALMO.SO_NUMERO(E.CGC) CNPJ, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO,"),
            QStringLiteral("       P.EDOC_USUARIO, P.EDOC_SENHA, P.EDOC_DELIMITADOR, P.EDOC_MOTIVOS_CONTINGENCIA,"),
            QStringLiteral("       P.VERSAO_XML_NFCE, P.VERSAO_XML, P.IMPRESSORAS_EDOC, PDV.SEQUENCIAL_PDV,"),
            QStringLiteral("       PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO, PV.SERIE_NOTA, PV.SERIE_NFE,"),
            QStringLiteral("       PV.CONTINGENCIA_FORMA,"),
            QStringLiteral("       CASE WHEN NVL(PV.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9"),
            QStringLiteral("            ELSE PV.TIPO_EMISSAO_CONTINGENCIA END TIPO_EMISSAO_CONTINGENCIA,"),
            QStringLiteral("       NVL(NULLIF(PV.CONTINGENCIA_MOTIVO, ''),"),
            QStringLiteral("           'Contingência OFFLINE configurada automaticamente pelo sistema') CONTINGENCIA_MOTIVO"),
            QStringLiteral("  FROM TALMO_PDV.PARAMETROS P"),
            QStringLiteral("  JOIN TALMO_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"),
            QStringLiteral("  JOIN TALMO_PDV.PDV PDV ON PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA"),
            QStringLiteral("  LEFT JOIN TALMO_PDV.PARAMETROS_VENDA PV ON PV.CODIGO_EMPRESA = P.CODIGO_EMPRESA"),
            QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            QStringLiteral("   AND (:SEQUENCIAL_PDV = 0 OR PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV)"),
            QStringLiteral(" ORDER BY PDV.SEQUENCIAL_PDV"),
        });
        q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        q->paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(Sequencial_PDV);
    } else {
        q = parametrosDaEmpresa(empresa);
    }
    // Without a row the method returns before the checks, so the address and cookie of an earlier
    // set-up stay in use and nothing is raised.
    q->open();
    if (q->isEmpty()) {
        // The point of sale's readers see that it has no parameters, not another terminal's.
        if (tipoConexao == tcDBE)
            parametrosPdv_ = std::move(q);
        return;
    }
    const Conexao c = Conexao::de(*q);
    // A refusal leaves by exception while q is still local, so parametrosPdv_ keeps the query of
    // the earlier set-up; the move comes only after aplicar.
    c.validar(true);
    aplicar(c);
    origem_ = Origem_Envio_log;
    if (tipoConexao == tcDBE)
        parametrosPdv_ = std::move(q);
}

db::Query& ConexaoManager::Q_Parametros_NFCe_DBE()
{
    // The reference returned lasts until a later tcDBE set-up puts another query in its place or
    // this object goes, so callers should not keep it across set-ups.
    if (!parametrosPdv_)
        throw std::runtime_error("Q_Parametros_NFCe_DBE: os parâmetros do PDV não foram carregados.");
    return *parametrosPdv_;
}

QString ConexaoManager::get(const QString& caminho) { return enviar(false, caminho, {}); }

QString ConexaoManager::post(const QString& caminho, const QStringList& linhas)
{
    return enviar(true, caminho, linhas.join(u'&').toUtf8());
}

void ConexaoManager::baixarPdf(const QString& resposta, const QString& arquivo)
{
    // The lock is held until the file is written, so a get or post from another thread waits for
    // the whole download.
    const std::lock_guard vez(requisicao_);
    baixarPdfServidor(*transport_, settings_, serverUrl_, resposta, arquivo, senha_, delimitador_);
}

QString ConexaoManager::enviar(bool post, const QString& caminho, const QByteArray& corpo)
{
    const std::lock_guard vez(requisicao_);
    const QString url = serverUrl_ + caminho;
    // Tested after the address is built, so that the error can name it, and before the transport
    // is used, so nothing is sent with default settings.
    if (!settingsError_.isEmpty())
        throw net::ServiceError(Kind::Configuration, kServico, url, settingsError_);
    return enviarPedidoManager(*transport_, settings_, {url, cookie_, senha_, post, corpo});
}

} // namespace edoc
