#pragma once
// The connection to the document server that each manager window holds: base address, the
// identification cookie, the reply delimiter, and one HTTP transport used by one request at a time.
#include "edoc/api/server_manager.h"
#include "edoc/api/document_server_settings.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <mutex>

namespace db {
class Query;
}
namespace net {
class HttpTransport;
}

namespace edoc {

class ConexaoManager {
public:
    // The installation's [DocumentServer] settings; a transport of its own over libcurl when none is given.
    ConexaoManager();
    ConexaoManager(DocumentServerSettings settings, std::shared_ptr<net::HttpTransport> transport = {});
    ~ConexaoManager();
    ConexaoManager(const ConexaoManager&) = delete;
    ConexaoManager& operator=(const ConexaoManager&) = delete;

    // The server window's set-up from the company's parameters (talmo_nfe.parametros). A null cnpj takes
    // the company's; a given one goes as its digits. A refusal or a database error shows
    // "Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado." + CR + message
    // in an error box with the caption given and changes nothing; never raises. True when set.
    bool configurarConexaoManager(double codigoEmpresa, const QVariant& cnpj, const QString& caption);
    // A set-up from values the caller read itself (address, CNPJ as its digits, account); the delimiter
    // stays. Raises the line-break refusal and then changes nothing.
    void configurarConexao(const QString& host, const QString& porta, const QString& cnpj, const QString& grupo,
                           const QString& usuario, const QString& senha);
    // The point of sale's set-up: tcBDE from the company's parameters, tcDBE from Q_Parametros_NFCe_DBE
    // on "conexaoPDV" (Sequencial_PDV 0: any point of sale of the company). FtipoConexao is set first;
    // refusals raise and change nothing else; no row changes nothing else.
    void setarParametrosEDocNFCe(double empresa, TTipoConexao tipoConexao, TOrigemEnvio_Log Origem_Envio_log,
                                 double Sequencial_PDV);

    // GET ServerURL + caminho (path and query string, as the caller wrote them).
    QString get(const QString& caminho);
    // POST of the form lines joined by "&", as the caller wrote them (no encoding added).
    QString post(const QString& caminho, const QStringList& linhas);

    // The PDF whose address a print request answered (resposta) written to arquivo, by baixarPdfServidor with
    // this connection's transport, settings, address, password and delimiter.
    void baixarPdf(const QString& resposta, const QString& arquivo);

    const QString& ServerURL() const { return serverUrl_; }
    const QString& delimitador() const { return delimitador_; }
    // The identification header line ("Cookie: ManagerAPIWeb=…;"); empty before a set-up. Holds the
    // password: never for a log or a message.
    QString cookie() const;
    TTipoConexao FtipoConexao() const { return tipoConexao_; }
    TOrigemEnvio_Log fOrigemEnvioNota() const { return origem_; }
    // The point-of-sale parameters the last tcDBE set-up opened (on "conexaoPDV").
    db::Query& Q_Parametros_NFCe_DBE();

    // Raised by the set-ups for a parameter with a line break: it would split the cookie into header lines.
    static QString mensagemQuebraLinha(const QString& parametro);

private:
    struct Conexao;
    void aplicar(const Conexao& c);
    QString enviar(bool post, const QString& caminho, const QByteArray& corpo);

    DocumentServerSettings settings_;
    QString settingsError_;
    std::shared_ptr<net::HttpTransport> transport_;
    std::unique_ptr<db::Query> parametrosPdv_;
    QString serverUrl_, delimitador_, cookie_, senha_;
    TTipoConexao tipoConexao_ = tcBDE;
    TOrigemEnvio_Log origem_ = oePDV;
    std::mutex requisicao_;
};

} // namespace edoc
