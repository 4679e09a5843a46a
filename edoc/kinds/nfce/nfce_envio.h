#pragma once
// The point of sale's sends through the document server, the same in both windows: the senders, the
// consultation by key and its reply line, the contingency rules of a send's reply, the coupon's states and
// stores, the send's log. Every statement on the coupon runs on "conexaoPDV"; requests go over the window's
// connection, set up by setarParametrosEDocNFCe.
#include "edoc/api/server_manager.h"
#include "frame/routines/retorno_manager.h"
#include <QColor>
#include <QString>
#include <QStringList>

namespace ui {
class RichLog;
}

namespace edoc {

class TF_eDoc_Base;
struct TFormaEmissao;

// The route of a kind: "nfce", "TspdNFCe", "NFCe" for teNFCE; "nfe", "TspdNFe", "NFe" for any other.
struct RotaNFCe {
    QString caminho, visao, palavra;
};
RotaNFCe rotaNFCe(TTipoEnvioNFCe TipoEnvio);

// The two senders (the coupon already checked and numbered by EnviarNFCe). A reply lost after the post
// (time-out, drop, truncation, an HTML page) is never posted again: the coupon is consulted by key at once
// and the server's answer applied; a failing consultation leaves "P" with a red line.
frame::TRetornoManager enviarNFCeManager(TF_eDoc_Base& janela, ui::RichLog* mmFita, const TFormaEmissao& emissao,
                                         double idCupom);
frame::TRetornoManager enviarNFePDVManager(TF_eDoc_Base& janela, ui::RichLog* mmFita, const TFormaEmissao& emissao,
                                           double idCupom);

// One consultation line in the field order of the consultation (split on the whole delimiter): words to
// letters, the "P" overrides of the reason, the situation's description.
frame::TRetornoManager lerRetornoConsultaNFCe(const QString& retorno, double idCupom, const QString& delimitador);
// A send's reply read with the contingency rules of the emission word ("FS-DA", "DPEC", "OFFLINE", "FSDA",
// "Contingencia Offline").
frame::TRetornoManager interpretarRetornoNFCe(const QString& retorno, const QString& emissao, TTipoEnvioNFCe TipoEnvio,
                                              double idCupom, const QString& delimitador);
// The reply's situation written to the coupon; "D" discards it at the server first.
void aplicarRetornoNFCe(TF_eDoc_Base& janela, const frame::TRetornoManager& retorno, ui::RichLog* mmFita,
                        TTipoEnvioNFCe TipoEnvio);
// The consultation's store in one transaction on "conexaoPDV": the XML, the whole reply and the state. A
// reply of another key is not applied: a red line, and the coupon stays as it is. True when applied.
bool gravarRetornoNFCe(TF_eDoc_Base& janela, const frame::TRetornoManager& retorno, const QString& chave,
                       const QString& respostaCompleta, ui::RichLog* mmFita, TTipoEnvioNFCe TipoEnvio);

// The setters, on "conexaoPDV"; failures raise with their prefixes.
void setarSituacaoNFCeAutorizada(const frame::TRetornoManager& retorno);
void setarSituacaoNFCeDenegada(double idCupom);
void setarSituacaoNFCeDigitacao(double idCupom);
void setarSituacaoNFCeProcessamento(double idCupom);
void setarSituacaoNFCeNaoTransmitida(double idCupom);
// "P" only from "D": false when another station took the coupon meanwhile (nothing written).
bool marcarNFCeEmProcessamento(double idCupom);

// The checks of a send ("E") or resolve ("R"), with their warning boxes; the coupon's SITUACAO given.
bool validarSituacaoEnvioNFCe(const QString& situacao, const QString& acao, const TFormaEmissao& emissao);
// TXT2 := the text (failures ignored); DATA_EMISSAO := now when it lies in this month and the coupon is not
// authorised (the database's clock).
void gravarTX2Cupom(double idCupom, const QStringList& texto);
void gravarDataEmissaoCupom(double idCupom);
QString buscarDescricaoSituacaoCupom(const QString& situacao);
// The XML of a consultation's field: its CDATA frame and the server's line-delimiter mark taken off.
QString extrairXMLRetorno(const QString& texto);

// A line of the send's log (RegistrarLogNFCe) in a colour.
void registrarLogNFCe(TF_eDoc_Base& janela, const QString& Ocorrencia, ui::RichLog* mmFita, double idCupom,
                      const QColor& cor, bool negrito);

} // namespace edoc
