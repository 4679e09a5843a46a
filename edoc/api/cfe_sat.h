#pragma once
// The CF-e SAT sender: one point-of-sale coupon sent as a CF-e through the document server that fronts the
// SAT device of the coupon's terminal (SAT_IP, SAT_PORTA of talmo_pdv.pdv), its state read back, its
// cancellation and its print. The managers create one sender per coupon operation.
#include "edoc/api/server_manager.h"
#include "frame/routines/retorno_manager.h"
#include "platform/net/http_transport.h"
#include <QString>
#include <stdexcept>

namespace db {
class Dataset;
}
namespace ui {
class RichLog;
}

namespace edoc {

// Section [SAT] of the installation's settings file (frame/routines/installation_settings.h): the account the
// SAT front knows (Cnpj, Grupo, Usuario, Senha; the password a secret: never logged, shown or put in a
// message) and ConnectTimeout / ReplyTimeout in seconds (10 and 30 when missing).
struct SatSettings {
    QString cnpj, grupo, usuario, senha;
    net::Timeouts timeouts{std::chrono::milliseconds(10'000), std::chrono::milliseconds(30'000)};

    // A time-out that is not a positive number of seconds raises std::invalid_argument.
    static SatSettings fromFile(const QString& path);
    static SatSettings installation();
    // The first of the four account keys that is empty, or an empty text.
    QString chaveFaltando() const;
};

// The SAT front does not know the coupon.
class TRegistroNaoEncontrado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TF_SAT;

class TSAT {
public:
    // The sender of one coupon: its settings read through the view on "conexaoPDV" (tcDBE) or "Data_Base"
    // (tcBDE) and checked in order (the first failing check raises its message; an unknown coupon fails at
    // the first); then the [SAT] account (a missing value raises naming the section).
    TSAT(double id_cupom, TTipoConexao tipoConexao);
    // A sender of a terminal, for printing only.
    explicit TSAT(double sequencialPDV);
    ~TSAT();
    TSAT(const TSAT&) = delete;
    TSAT& operator=(const TSAT&) = delete;

    // Builds the text into rCFe.NFCe, posts it, stores it on the coupon whatever the reply, checks the
    // reply ("06000"), queries and prints the coupon. Any failure raises "Ocorreu um erro ao enviar o CF-e
    // ao SAT. Segue abaixo o erro retornado." + CR + its message.
    frame::TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, db::Dataset& q_Parametros, ui::RichLog* mmFita);
    // The coupon's state at the SAT front; the coupon row updated where its situation differs.
    // TRegistroNaoEncontrado when the front does not know it.
    frame::TRetornoManager ConsultarCFeSAT();
    // The cancellation of the key: "C" with the description, or an empty situation with the problem text.
    // The coupon row is not changed.
    frame::TRetornoManager CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa);
    void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, db::Dataset& q_Parametros, ui::RichLog* mmFita);
    // The print at the front's printer ("E") or the PDF it gives (only from the front's own http(s) address
    // and only a PDF, through the document server's PDF fetch), written into the user's temporary folder and
    // handed to the desktop's print; the front's reply.
    QString ImprimirCFE(const QString& chaveAcesso);

    // The coupon's statements on that database from now on ("conexaoPDV" until then): the caller's
    // transaction that holds the coupon's row.
    void gravarEm(const QString& conexao);

    const QString& chave() const { return FChave; }
    const QString& descricao() const { return FDescricao; }
    const QString& numeroCupom() const { return FNumeroCupom; }
    const QString& protocolo() const { return FProtocolo; }
    const QString& delimitador() const { return FDelimitador; }
    const QString& Stat() const { return FStat; }
    const QString& NomeImpressora() const { return FNomeImpressora; }
    const QString& Serie() const { return FSerie; }

private:
    QString requisitar(bool post, const QString& caminho, const QString& corpo = {});
    void validarExcecao(const QString& retorno) const;
    void atualizarCupom(const QString& situacao);
    void gravarTX2(double idCupom, const QStringList& texto);
    void semSegredo(QString& texto) const;

    TF_SAT* dados_ = nullptr;
    SatSettings settings_;
    QString FPortaSat, FIpSat, FSerie, FIdCupom, FDelimitador, FDescricao, FChave, FNumeroCupom, FProtocolo, FStat,
        FNumeroCupomConsulta, FNomeImpressora, FFormaImpressao, FDataEmissao, FHoraEmissao;
    double FSequencialPDV = 0;
    TTipoConexao tipoConexao_ = tcDBE;
    QString conexaoEscrita_ = QStringLiteral("conexaoPDV");
};

} // namespace edoc
