#pragma once
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "frame/bases/tf_entry_grid5.h"
#include <QColor>
#include <memory>

namespace fiscal {
class TspdCTe;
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
    // Transmission of a letter through the document server: built with the correction-letter
    // transmission; until then it does nothing.
    void enviarCCE(double idCTeCCe, QString& vMensagem, bool& vErro) override;
    // E-mail of the current letter's XML through the document server: built with the transmission.
    void EnviarXMLCCeDestinatario(bool reenviandoEmail) override;
    void SetParametroMensageiro(const QString& vparam) override;

    // --- further operations ---
    // True when the CTe's period is closed for the book its order category writes to (fiscal books
    // before accounts); a CTe without category or order category is never closed.
    bool ConsultaFechamentoFiscalContabil(double p_id_CTe);
    // Stores the editor's letter and its items (committed), applies it to the CTe and, when an item goes
    // to the authority, transmits it; a failure is a red line in the editor's box and false.
    bool processarAlteracaoCCE(ui::Component* Sender);
    // Transmission and e-mail through the fiscal component: built with the transmission; until then the
    // letter is reported not registered, with no message.
    void enviarCCeComponente(double idCTeCCe, QString& vMensagem, bool& vErro);
    void EnviarXMLCCeDestinatarioComponente(bool reenviandoEmail);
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
    // "Pre&view", "&Imprime" and "&Reenviar Email": built with the preview, printing and e-mail resend.
    void B_FiltroClick() override;
    void B_Pesquisa_PrincipalClick() override;
    void B_PrintClick() override;
    // Writes the e-mail columns of the posted letter at once.
    void MainTableAfterPost(db::Dataset& DataSet) override;
    void cxGridCCeDBTableView1CustomDrawCell(ui::CellDraw& cell);

private:
    // the item editor's driver checks read the insurance settings
    friend class TF_CartaCorrecaoEletronicaDetalheCTeItem;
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
