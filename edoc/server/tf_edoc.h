#pragma once
// The document-server manager: the shared manager form, every document going to the document server over
// HTTP. The emission mode and the service status live in the server; the window reads and changes them there.
#include "edoc/api/impressao_documentos.h"
#include "edoc/api/server_manager.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfce/status_nfce.h"
#include <QDateTime>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace ui {
class CheckBox;
}

namespace edoc {

struct ContextoTX2NFe;

// The base's consultaAtiva is this window's listaDocumentosAtual, verificarCertificadoVencido its
// alertaCertificadoVencido.
class TF_eDoc : public TF_eDoc_Base, public ServerManager, public ImpressorViagem {
public:
    explicit TF_eDoc(ui::Form* owner = nullptr);
    ~TF_eDoc() override;

    // --- only here: the server printer choice (tf_edoc_impressao.cpp) ---
    ui::Label* LBLSituacao;
    ui::Label* Label16;
    ui::CheckBox* CheckUtilizaImpressaoEdoc;
    ui::ComboBox* ComboBoxImpressoras;
    // After the preferences row opened: the list emptied, the user's entity kept; no row or 0 unticks the box
    // and hides the list, else the box ticked (its click handler runs).
    void carregarEscolhaImpressora();
    // Ticked: the list shown and filled from impressoras_edoc with the user's printer chosen, the row's flag 1;
    // unticked: the list emptied and hidden, the flag 0.
    void CheckUtilizaImpressaoEdocClick();
    // The company's names (split at ";", trimmed, blanks dropped) into the list, the one equal to escolhida
    // chosen, else the first.
    void carregaImpressorasEdoc(const QString& nomes, const QString& escolhida);
    void ComboBoxImpressorasCloseUp();
    // At close: the user's row (inserted when none) with 1 and the list's text when ticked, 0 and empty when
    // not, in one committed statement; a failure is shown once and the window still closes.
    void gravaPreferenciaImpressao();
    // The list's text when ticked and another entry than the first (the server's default) is chosen.
    QString GetImpressoraEdoc() const override;
    // The document server prints the row (the manifest on the chosen printer, the CTe on the server's default
    // one: an error answer ends the print; the note on the chosen printer: an error answer is its red line) or
    // answers the address of its PDF, fetched as key + ".pdf".
    void imprimirDocumento(DocumentosImpressos& d, const DocumentoImpresso& doc, bool visualizar) override;
    // The taxable-unit flag told to the server before the notes' print or preview.
    void antesDaImpressaoNFe(db::Query& selecao) override;
    // A received NFe or CTe (the DFe tab) by vTipo: "Visualizar" fetches its PDF from the server, merged and
    // opened; "Imprimir" has the server print it. An error answer is a red line and ends the action.
    void visualizarDocumentoDFe() override;


    // --- creation, showing, closing ---
    void FormShow() override;
    // The user's printer unless the preference is 0, or 1 with the first printer of the list selected.
    QString impressoraEdocNFe() const override;
    // Clears the log; the window is hidden, never freed.
    void FormClose(ui::CloseAction& Action) override;
    void fncSetEmitenteCTe(double pEmitente) override;
    void gerenciarRomaneio() override;
    // The tab change of the base, then the print button's place of this window.
    void PageControl1ChangeServidor();

    // --- the steps this window words its own way ---
    // Q_Parametros for the company of consultaAtiva, then the server's address, cookie and delimiter from
    // them; cnpj, when given, is the account's (a refusal is shown in its box, the caller goes on).
    void carregarParametros(const QVariant& cnpj = {}) override;
    void configurarConexaoManager(const QVariant& cnpj);
    void configurarTipo(TipoDocumento tipo, bool entrada) override;
    void carregarPreferenciasImpressao() override;
    void ligarImpressaoEdoc();

    // --- guards and routes ---
    void enviarFacade() override;
    void resolverFacade() override;
    void cancelarFacade() override;
    bool estradaServidor() const override { return true; }
    ui::Form* criarDialogoCancelamento() override;
    // The pre-printed notes' words of this window: a failed mark says so before its cause; the box of a
    // failed cancellation of a printed note comes only abroad (5860), with "Progresso" quoted once.
    QString falhaMarcaNotaImpressa(const QString& causa) const override;
    void avisaFalhaCancelamentoNotaImpressa() override;

    // --- emission modes and status through the server ---
    // The mode in force read from the server at show; a failure arms FSemControle and shows the panel.
    void consultarModoAtual();
    void carregarModosNFe();
    void carregarModosCTe();
    void carregarModosMDFeServidor();
    void alterarModoNFe(const QString& descricao) override;
    void alterarModoCTe(const QString& descricao) override;
    void atualizarStatusNFe() override;
    void atualizarStatusCTe() override; // consultarStatusServicoCTe
    void validarStatusCTe(const QString& retorno);
    void atualizarStatusMDFe() override; // consultarStatusServicoMDFe (edoc/kinds/mdfe/server.cpp)
    // The server's MDFe mode ("NORMAL", "CONTINGENCIA"); a refusal's box, the list back to the server's mode and
    // its status read again.
    void alterarModoMDFe(const QString& descricao) override;
    // The labels and the mode list from the manifests' status text ("Normal" in any letter case).
    void exibirStatusServicoMDFe(const QString& retorno);
    // A status query of a kind ("cte", "mdfe") while "Atualiza" is enabled: the button taken, the line logged, an
    // expired certificate's alert ends it; otherwise the reply checked, shown by the kind's reader, the log
    // cleared and the timer started.
    void consultarStatusServico(const QString& tipo, void (TF_eDoc::*exibir)(const QString&));
    // A kind's status query: once the window shows for an entry (not against a server found down), at once for
    // a tab change (a failure in red).
    void consultarStatusDoTipo(bool entrada, void (TF_eDoc::*atualizar)());
    // The text after the first marker; without it the text less the marker's length but one.
    static QString depoisDe(const QString& texto, const QString& marcador);
    // " (Desabilitado)" once on the item, marked; does nothing while FS-DA is permitted.
    void desabilitarItemModo(ui::ComboBox* combo, int indice, bool desabilitar);
    bool itemModoDesabilitado(int indice) const;
    void VerificaVencimentoCertificado(const QString& tipo) override;

    // The coupon sent as a CF-e through the SAT sender (only from typing); its progress in the box and the
    // coupon's log; a failure is a red line and the answer's descricaoRetorno, never raised.
    frame::TRetornoManager EnviarCFeSAT(double id_Cupom, ui::RichLog* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                        TTipoEnvioNFCe TipoEnvio) override;

    // A cancellation reply: what follows its second delimiter becomes the last cancellation message; the note
    // consulted at the server afresh is returned.
    frame::TRetornoManager validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso);

    // --- CTe through the document server ---
    // The send (enviarCTeFacade): the checks, the CTe status refreshed for a selection with rows, the
    // batch, an empty line, the endorsement; an error ticks the selection again and goes in red.
    void enviarCTeSelecionados(db::Query& selecao) override;
    // FS-DA asks its reason by the mode's code (5).
    bool exigeMotivoContingenciaCTe(const TFormaEmissao& forma) const override;
    // The server numbering CTe itself refuses; "4.00" (trimmed) one request per CTe in the grid's order,
    // any other layout one batch in the selection's order. A reply lost after the server took the CTe is
    // never posted again: the consultation is applied, then the send ends with the failure.
    void enviarLoteCTe(db::Query& selecao);
    // The batch number (talmo_fis.sq_cte_numero_lote) and, for a layout other than 4.00, the header lines.
    qint64 gerarLoteEnvioCTe(QStringList& linhas);
    // The layout of the CTe's company (versao_cte_modal of Q_Parametros), trimmed.
    QString versaoLayoutCTe() const;
    // One consultation of a CTe by its key, read as a consultation line.
    frame::TRetornoManager consultarCTeManager(const QString& chave, double id_cte);
    // The document of the active tab consulted by its key (its kind's consultation).
    frame::TRetornoManager consultarDocumentoManager(const QString& chave, double id_documento);
    // The server's reply interpretation: the contingency flag on the line, the record from a fresh
    // consultation (consultar) or from the line; failures raise with the reader's prefix.
    void interpretarRetornoManager(int id_documento, const QString& chave, const QString& linha, const QString& modo,
                                   bool consultar, frame::TRetornoManager& resultado);
    // The XML, then the state by the letter, in one transaction: "C" by the server's cancelled setter,
    // "D" only when resolving (discarded on the server first), the other letters as the base applies them.
    void aplicarRetornoCTe(const frame::TRetornoManager& retorno, bool resolvendo);
    // The authorised XML (the reply's, else the XML request's) into arquivo_cte; an error answer's two
    // blanks only into an empty column.
    void gravarXMLCTeManager(const frame::TRetornoManager& retorno);
    // Raises "Problemas ao descartar CTe do Manager e-Doc!" + the message, but for "não foi encontrad".
    void descartarCTeManager(const QString& chave);
    // The resolve (resolverCTeFacade): Normal mode only, the checks, the CTe status refreshed, each CTe
    // resolved, the endorsement.
    void resolverCTeSelecionados(db::Query& selecao) override;
    // One CTe (resolverCTeUnico): consulted; a pending one resolved on the server. A refusal or a
    // paralysed service discards it (unless the server has no handle of it) and sets "D"; a lost answer
    // is no refusal: the fresh consultation is applied.
    frame::TRetornoManager resolverCTe(int id_cte, const QString& chave);
    // The server's cancelled CTe: its cancellation date from the consultation and its event XML, stored
    // by the base's setter.
    void setarSituacaoCTeCancelado(int id_cte, const QString& chave, const QString& tipo);
    using TF_eDoc_Base::setarSituacaoCTeCancelado;
    // The cancellation event of a CTe (empty after any failure); lerXMLCancelamentoCTe raises them.
    QString consultarXMLCancelamentoCTe(const QString& chave);
    QString lerXMLCancelamentoCTe(const QString& chave);
    // The event through the server: POST cte/cancela (each value encoded), the answer read; an accepted
    // one written with the server's date and event XML, both consulted before the one commit. A lost,
    // stalled or HTML answer is never posted again.
    bool enviarEventoCancelamentoCTe(EventoCancelamentoCTe& evento) override;
    // protocol | code | message: the message becomes the last cancellation message; a code other than
    // 101 and 135 raises it; otherwise protocol, justification, user and "C", the message in green.
    QString validaRetornoCancelamentoCTe(const QString& retorno, double id_cte);
    // The taker's "FA" addresses, one POST cte/email each (the lines encoded together); a refused address
    // is a red line and the next one follows. Nothing after a send (the server mails them itself).
    void gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao) override;
    // "108"/"109" with "PARALISADO": the red notice, true.
    bool verificarServicoParalisado(const QString& retorno);
    // The builder's hook (gerarEmailDestinatarioCTe): "emaildestinatario=" and the taker's billing
    // addresses joined by ",", three red lines for each row without one.
    void incluirEmailDestinatarioCTe(TCTe& cte);

    // --- NFe through the document server ---
    // The server numbering NFe itself refuses before any note changes; each note taken only from typing, the
    // batch posted once; its consultation by the batch number applied at once to the notes it names (the key
    // between the window's delimiters). A lost reply is never posted again: what the consultation answers is
    // applied, every note it does not name stays "P" with a red line, then the send ends with the failure.
    frame::TRetornoManager enviarLoteNFe(db::Query& selecao) override;
    // The single resend after an EPEC answer: a new batch number, the note's text and "ignorarmodo=true"; its
    // answer applied without a further resend.
    frame::TRetornoManager enviarNFeUnica(const QString& id_nota, const QString& chave) override;
    // The next value of talmo_nfe.sq_numero_lote, added as the "NumLote=" line.
    qint64 gerarNumeroLoteNFe(QStringList& linhas);
    // One consultation of a note by its key (no XML field), read on the notes' tab.
    frame::TRetornoManager consultarNFeManager(const QString& chave, double id_nota);
    // Raises "Problemas ao descartar NFe do Manager e-Doc!" followed by the message.
    void descartarNFeManager(const QString& chave);
    // The authorised XML: the answer's, else GET nfe/xml (an error answer gives two blanks; a failed request
    // raises " Falha ao obter o XML da NFe!" + CR + the message).
    QString buscarXMLNFeManager(const frame::TRetornoManager& retorno);
    // The steps of the base's answer table on this road: the authorised XML of buscarXMLNFeManager (its
    // blanks only into an empty column), the discard, the server's cancellation XML.
    QStringList xmlAutorizadoNFe(const frame::TRetornoManager& retorno) override;
    void descartarNFeNoServidor(const QString& chave) override;
    QString xmlCancelamentoNFe(const frame::TRetornoManager& retorno) override;
    // The cancellation event the server keeps of a note ("xmlcancdestinatario" without its frame, cut after
    // "</procCancNFe>"); empty after any failure.
    QString buscarXMLCancelamentoNFeManager(const QString& chave);
    // One authorised note cancelled through the server (gerenciaCancelamento's step): taken "A" to "P" (another
    // station's cancellation meanwhile refuses this one), the database's cancellation, POST nfe/cancela once
    // (nfse/cancela on the service notes' tab); committed only when the fresh consultation says "C", with the
    // server's cancellation XML and the Supplier Pay cancellation; otherwise rolled back, the note "P". A lost
    // reply is looked up: a "C" is applied, anything else rolls back and leaves the note "P" for the resolve.
    void cancelarNFeManager(const QString& chave, int id_nota);
    void cancelarNFeEletronica(int id_nota_fiscal, const QString& chave_acesso) override;
    // The recipient's "FA" addresses, one POST nfe/email each ("NOTA FISCAL ELETRÔNICA : " + number); a refused
    // address is a red line and the next follows. Nothing after a send (the server mails it itself).
    void gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao) override;
    void enviarEmailNFeManager(const QString& chave, const QString& nome, const QString& numero, double entidade);
    // An entity's billing ("FA") addresses, each once, in order.
    static QStringList emailsFaturamento(double id_entidade);
    // POST tipo + "/email" for one address: the seven lines encoded together as one text; the reply unchecked.
    QString postarEmailManager(const QString& tipo, const QString& email, const QString& chave, const QString& assunto,
                               const QString& texto);
    // One note resolved: consulted; one pending at the server ("P", empty, REGISTRADA, ENVIADA, RECEBIDA) resolved
    // there. Only the server's refusal discards it (not for a missing handle or an expired certificate) and sets
    // "D"; a lost reply is a red line, then a fresh consultation is applied. Errors in red, swallowed.
    frame::TRetornoManager resolverNFeDocumento(int id_nota, const QString& chave);
    ContextoTX2NFe contextoTX2NFeServidor();
    // POST nfe/envia of the text's lines, once: a server's refusal raises, a lost reply is returned.
    std::optional<std::runtime_error> postarLoteNFe(const QStringList& linhas);
    // The batch's consultation by its number (its XML last).
    QString consultarLoteNFe(qint64 lote);

    // --- the invoicing hooks' differences (kinds/nfe/server_ganchos.cpp) ---
    bool anexaNotasEmailTransportadora() const override;
    bool verificaRemessaFechadaAoDesfazer() const override;
    QStringList layoutsMonitoramentoAposEnvio() const override;
    // The return invoices' slips by the company's DEVOLUCAO_ENTRADA_BOLETO (kinds/nfe/server_boletos.cpp).
    RegraDevolucao regraDevolucaoBoletos(db::Dataset& selecao) override;

    // --- ServerManager ---
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota) override;
    db::Query& Q_NFeSelecionada() override { return *Q_NFeSelecionada_; }
    db::Query& Q_ParametrosVendas() override { return *Q_ParametrosVendas_; }
    ui::TabSheet* TabSheetRomaneio() override { return TabSheetRomaneio_; }
    void resolverNFeFacade(db::Query& Q_Notas) override;
    ui::RichLog* RichProgresso() override { return RichProgresso_; }
    db::Query& Q_NotaFiscal() override;
    db::Query& Q_ItemNota() override;
    DadosCancelamento& cancelamento() override;

    // --- ImpressorViagem: the printing dialog opened here prints through this window; its freight letters
    // and fuel orders come with the server printing ---
    void imprimeCartaFrete(bool p_imprimir) override;
    void previewAbastecimentoViagem(bool p_imprimir) override;
    ImpressorViagem& impressorViagem() override { return *this; }

private:
    void guardaSemControle(const QString& operacao);
    // The communication failure into the panel.
    void mostrarFalhaComunicacao(const QString& mensagem);
    // The mode list of a kind, FS-DA marked when the company does not permit it (read first).
    void preencherModos(const QStringList& modos);

    bool primeiraCargaPreferencias_ = false;
    QVariant entidadePreferencias_; // the user's entity the preferences row is kept under
};

} // namespace edoc
