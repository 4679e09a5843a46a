#pragma once
// The TX2 text of a point-of-sale coupon (TALMO_PDV.CUPOM), as an NFCe (model 65) or as the point of sale's
// NFe (model 55), from the point-of-sale tag queries. Both managers build with these.
#include "edoc/api/server_manager.h"
#include "edoc/control/tx2_text.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Dataset;
class Query;
}

namespace edoc {

class TF_eDoc_Base;

// The tag queries by name, parameters unbound: Q_existeCST900_NFCe (P_ID_CUPOM), Q_TagsNFCe (PTIPO_ENVIO,
// P_ID_CUPOM, PVERSAO_XML, PVERSAO_XML_NFE, AMBIENTE, EMPRESA, MODELO_DOC), Q_TagsNFCe_Soma_Totais
// (PEXISTECST900, P_ID_CUPOM, PVERSAO_XML_NFE), Q_TagsNFCeItem (EMPRESA, MODELO_DOC, AMBIENTE, P_ID_CUPOM),
// Q_ParteNFCe (P_ID_CUPOM, PVERSAO_XML, ENVIOU_B25C, CNPJ_INTERMED, EMPRESA, MODELO_DOC, AMBIENTE),
// Q_TagsNFCeExtra (P_ID_CUPOM): on "conexaoPDV"; Q_Parte_YB (ENVIOU_B25C, CNPJ_INTERMED, ID_PERFIL) on
// "Data_Base". Throws for another name.
std::unique_ptr<db::Query> tagQueryNFCe(const QString& name);

// What the window building a coupon's text hands on.
struct ContextoTX2NFCe {
    // The environment label's text ("Produção", "Homologação"); empty when the window shows none.
    QString rotuloAmbiente;
    // When the label is empty: the document server's NFCe status text (ServerURL + "/ManagerAPIWeb/nfce/status",
    // checked by the error convention); not set, or raising, reads as production.
    std::function<QString()> statusServidor;
    // Of Q_Parametros_NFCe_DBE.
    QString versaoXmlNfce; // VERSAO_XML_NFCE
    QString versaoXml;     // VERSAO_XML
    QString formaImpressao; // FORMA_IMPRESSAO
    QString impressora;    // NFCE_IMPRESSORA
    // The progress log (black and red lines).
    EscreveLog log;
};

// The context of a window: its label and log, the first row of its connection's point-of-sale parameters
// (set by setarParametrosEDocNFCe), the status request through that connection.
ContextoTX2NFCe contextoTX2NFCe(TF_eDoc_Base& janela);

// The environment of a coupon's text: the label's text, else the status text's Ambiente; its letter is
// the first character upper-cased, "P" when both are empty.
struct AmbienteNFCe {
    QString texto;
    QString letra;
};
AmbienteNFCe ambienteNFCe(const ContextoTX2NFCe& contexto);

// Builds the text of documento.id_NFCe into a new documento.NFCe and sets documento.chave_acesso (the key
// after the kind word of ID_A03). The query's error raises; a payment code 16 to 19 before technical note
// 2020.006 is in force: a red line and a silent abort (ui::Abort). A coupon that does not exist writes only
// the group words.
void gerarTX2NFCe(TNFCe& documento, const ContextoTX2NFCe& contexto);

// The parts, each appending to lines (ambiente as ambienteNFCe gives it).
void gerarItensTX2NFCe(QStringList& lines, double idCupom, const AmbienteNFCe& ambiente);
void gerarPagamentosTX2NFCe(QStringList& lines, double idCupom, const AmbienteNFCe& ambiente,
                            const ContextoTX2NFCe& contexto);
void gerarEmailTX2NFCe(QStringList& lines, TTipoEnvioNFCe TipoEnvio, double idCupom);

// Lookups of a coupon (on "conexaoPDV" unless named).
QString buscarModeloCupom(double idCupom);
int buscarEmpresaCupom(double idCupom);
// One of the coupon's items has ICMS CST 900 (Q_existeCST900_NFCe).
bool existeCST900NFCe(double idCupom);
// On "Data_Base": the coupon's order category (0 without one), its intermediary's CNPJ and profile.
qint64 buscarCategoriaCupom(double idCupom);
QString buscarCnpjIntermediador(qint64 categoria);
QString buscarPerfilIntermediador(qint64 categoria);
// The date technical note codigo (versao) is in force for the company, model and environment letter on the
// point-of-sale connection; null when it is not in force there.
QDate buscarVigenciaNotaTecnica(const QString& codigo, const QString& modelo, const QString& ambiente,
                                const QString& versao, int empresa);

} // namespace edoc
