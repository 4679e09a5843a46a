#pragma once
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "frame/bases/tf_entry_grid5.h"
#include <QColor>
#include <QVariant>
#include <utility>
#include <memory>

namespace fiscal {
class TspdCTe;
}

namespace frame {
struct TRetornoManager;
}

namespace net {
class HttpTransport;
}

namespace ui {
struct CellDraw;
class DBEdit;
class GridView;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CartaCorrecaoEletronicaDetalheCTe;

// The correction letters (CC-e) of one authorised CTe: a read-only header of the CTe and the list of its
// letters, from which a new letter is started or a stored one opened in the letter editor. The CTe
// register creates it, hands it the company's messenger kind and calls gerenciarCCE.
class TF_CartaCorrecaoEletronicaCTe : public frame::TF_EntryGrid5, public CartaCorrecaoEletronicaCTeWindow {
public:
    explicit TF_CartaCorrecaoEletronicaCTe(ui::Form* owner = nullptr);
    ~TF_CartaCorrecaoEletronicaCTe() override;

    ui::Form& window() override { return *this; }

    // --- IImplementsCCe ---
    // Checks the CTe (authorised and released) and the user (right, condition-of-use text), then shows
    // the letters modally; qtdeCCe is the number of letters before and after the show.
    void gerenciarCCE(int id_cte, short& qtdeCCe) override;
    void enviarCCE(ui::Component* Sender) override;
    // Transmission of the editor's letter through the document server: status query, the event text
    // posted to cte/envia, the registration and the e-mail. vErro false: registered and stored.
    void enviarCCE(double idCTeCCe, QString& vMensagem, bool& vErro) override;
    // E-mail of the current letter's XML to the service taker's "FA" addresses through the document
    // server; the row's e-mail columns are written and the list read again. Raises on failure.
    void EnviarXMLCCeDestinatario(bool reenviandoEmail) override;
    void SetParametroMensageiro(const QString& vparam) override;

    // --- further operations ---
    // True when the CTe's period is closed for the book its order category writes to (fiscal books
    // before accounts); a CTe without category or order category is never closed.
    bool ConsultaFechamentoFiscalContabil(double p_id_CTe);
    // Stores the editor's letter and its items (committed), applies it to the CTe and, when an item goes
    // to the authority, transmits it; a failure is a red line in the editor's box and false.
    bool processarAlteracaoCCE(ui::Component* Sender);
    // Transmission and e-mail through the fiscal component (same contracts as the document server's).
    void enviarCCeComponente(double idCTeCCe, QString& vMensagem, bool& vErro);
    void EnviarXMLCCeDestinatarioComponente(bool reenviandoEmail);
    // The CTe's status at the authority through the component (its reply read, then the error test).
    frame::TRetornoManager consultarCTeComponente();
    // The user's temporary folder ("" when it cannot be had).
    QString GetNomeDiretorioTemp();

    // --- document server ---
    // The company's server set-up: ServerURL and the identification cookie (the delimiter stays).
    void setarParametrosCookie();
    // The CTe's status at the server: set-up with the delimiter, the query, the error test, the reading.
    void consultarCTeManagerEdoc();
    // Reads a reply into the module state: tipo "C" a status query, otherwise a transmission.
    void validaRetorno(const QString& retorno, const QString& tipo);
    // Raises the server's error when the reply is one.
    void validaException(const QString& retorno);
    // A GET (or a POST of the body) to ServerURL + caminho with the cookie; the reply's text.
    QString requisicaoManager(const QString& caminho, bool post = false, const QByteArray& corpo = {});
    // The server's PDF of the CTe's letter downloaded to the path (set-up first).
    void baixarPdfManager(const QString& chave, const QString& arquivo);

    // A letter whose event may be at the authority: a number and the text sent, no protocol. Its items
    // are locked and its next "&OK" settles it before anything is sent anew.
    bool cartaPendente(double idCTeCCe);
    // The refusal naming another letter of the CTe that is pending (empty when none): while one is, no
    // other letter of the CTe starts or goes out.
    QString outraCartaPendente(const QVariant& idCte, double idCTeCCe);
    QString baseUrl() const { return ServerURL; }
    // A progress line in the editor's box: the colour, bold only for red; a failure to write is ignored.
    void exibirLog(const QString& texto, const QColor& cor);

    // The server's date and time with the session's UTC offset, "YYYY-MM-DDThh:mm:ss±hh:mm".
    QString retornaData();
    // The event number as text; a letter without one (0) first gets the CTe's next free number.
    QString retornaIdEvento();
    QString removeCaracteresEnter(const QString& texto);
    // Existence tests of their own; a failed query counts as no row.
    bool existeCCe(double id_cte, double id_cte_cce);
    bool existeItemCCe(double id_cte_cce, double id_cte_cce_item);
    bool possuiItemEnviaSefaz(double id_cte_cce);
    // The CC-e event text of the editor's letter: the document server's variant (with the key, the
    // event's date dhEvento and number) or the component's (beginning "INCLUIR"). It repeats the
    // corrections of the CTe's registered letters still in force before the letter's own.
    QString textoEventoCCe(bool servidorDocumentos, const QString& dhEvento = {});
    // Whether the last e-mail of a letter went out (nothing in the system calls it).
    bool getcStatusEmail();
    // The fiscal component of the CTe's company; a messenger kind that made none refuses with a message
    // naming the company's missing set-up (warning, then the silent abort).
    fiscal::TspdCTe& componenteCTe();
    // The component as made by the show (nullptr when the messenger kind made none).
    fiscal::TspdCTe* componenteCriado() const { return spdCTe.get(); }
    // The event number of the letter being edited.
    short eventoAtual() const { return idEvento; }
    void setEventoAtual(short evento) { idEvento = evento; }
    QString messenger() const { return v_mensageiro; }

    // --- data ---
    db::Query* Q_CTe;
    db::DataSource* DS_CTe;
    db::Query* Q_Parametros;
    db::Query* Q_buscaEvento;
    db::Query* Q_UsuarioPreferencias;
    db::Query* q_parametros_nfe;
    // The recipients of a letter's e-mail and the document server's HTTP client: made with the
    // transmission and printing.
    db::Query* Q_DadosEmail = nullptr;
    net::HttpTransport* IdHTTP1 = nullptr;

    // --- controls ---
    ui::Panel* pnlCTe;
    ui::DBEdit* edtIdCte;
    ui::DBEdit* edtEspecie;
    ui::DBEdit* edtSerie;
    ui::DBEdit* edtNumero;
    ui::DBEdit* edtChaveAcesso;
    ui::DBEdit* edtDataEmissao;
    ui::DBEdit* edtDataSaida;
    ui::DBEdit* edtRemetente;
    ui::DBEdit* edtRemetenteNome;
    ui::DBEdit* edtDestinatario;
    ui::DBEdit* edtDestinatarioNome;
    ui::DBEdit* edtTomador;
    ui::DBEdit* edtTomadorNome;
    ui::DBEdit* edtValorPrestacao;
    ui::Panel* cxGridCCe;
    ui::GridView* cxGridCCeDBTableView1;

    // --- handlers ---
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    // "Pre&view": the letter's PDF opened; "&Imprime": printed (the server's print window); "&Reenviar
    // Email": the e-mail of a registered letter again.
    void B_FiltroClick() override;
    void B_Pesquisa_PrincipalClick() override;
    void B_PrintClick() override;
    // Writes the e-mail columns of the posted letter at once.
    void MainTableAfterPost(db::Dataset& DataSet) override;
    void cxGridCCeDBTableView1CustomDrawCell(ui::CellDraw& cell);

private:
    // the item editor's driver checks read the insurance settings
    friend class TF_CartaCorrecaoEletronicaDetalheCTeItem;
    // What a failed transmission leaves for the letter once the attempt is undone.
    enum class Desfecho { Nada, Pendente, Liberada };
    struct Pendencia {
        Desfecho desfecho = Desfecho::Nada;
        int evento = 0;
        QString tx2;
    };
    Pendencia pendencia_;
    // The letter's number and stored text when it is pending (evento 0 when not).
    Pendencia pendenciaGravada(double idCTeCCe);
    void guardarPendencia(double idCTeCCe);
    // Stores the registration: number, protocol, the registration time, the XML and the text.
    void registrarCarta(double idCTeCCe, int evento, const QString& protocolo, const QVariant& dataRegistro,
                        const QString& xml, const QString& tx2);
    // The register's list read again and moved to the letter.
    void reabrirCartas(double idCTeCCe);
    // The recipients ("FA" addresses of the service taker, with the company's mail settings).
    void abrirDadosEmail();
    // After the last recipient: the resend's dialog or the log line naming the last address, then the
    // e-mail flag and the letter's e-mail columns (posted), the list read again on it.
    void concluirEmail(bool reenviando, const QString& ultimo, double idCTeCCe);
    // The e-mail after a registration, by the messenger's road; a failure is a red line only.
    void emailDaCartaRegistrada();
    // The current letter's XML written to the temporary folder and exported as its PDF there; the paths.
    std::pair<QString, QString> exportarPdfComponente();
    QString cookie_;
    QString senha_; // the request's secret: never logged or shown
    QString delimitadorLido_;
    QString ultimaConsulta_; // the component's last status reply
    std::unique_ptr<net::HttpTransport> transporte_;
    short idEvento = 0;
    QString ServerURL;
    QString v_mensageiro;
    QString TempDir;
    std::unique_ptr<fiscal::TspdCTe> spdCTe;
    double validaSeguroMotorista = 0;
    double diasAlertaVectoSeguro = 0;
};

// The letter editor of the open register (a global of the application's; null while none is open).
extern TF_CartaCorrecaoEletronicaDetalheCTe* F_CartaCorrecaoEletronicaDetalheCTe;

} // namespace cte
