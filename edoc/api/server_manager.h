#pragma once
// What the dialogs, prints and the CF-e SAT sender of this subsystem use of the document-server manager
// TF_eDoc, the manager window that sends every document as TX2 text to the document server. The window
// implements this contract beside IImplementsEdoc.
#include <QString>
#include <QStringList>

namespace db {
class Query;
}
namespace ui {
class RichLog;
class TabSheet;
} // namespace ui

namespace edoc {

// Where the CF-e SAT sender reads a coupon's settings: the database "Data_Base" or the secondary connection.
enum TTipoConexao { tcBDE = 0, tcDBE = 1 };

// Who drives a point-of-sale send: the point of sale, the manager window or a sending thread of the host.
enum TOrigemEnvio_Log { oePDV = 0, oeGerenciadoreDOC = 1, oeThreadEnvio = 2 };

enum TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };

// The manager's coupon record.
struct TNFCe {
    double id_NFCe = 0; // ID_CUPOM of talmo_pdv.cupom
    QStringList NFCe;   // the coupon text
    QString chave_acesso;
    QString situacao;
    QString descricao_situacao;
    TTipoEnvioNFCe TipoEnvio = teNFCE;
};

class ServerManager {
public:
    // Clears the document-server manager's global when it names this manager.
    virtual ~ServerManager();

    // The manager's cancellation values; cancelamento_nota makes it go on with the cancellation once the
    // dialog closes.
    virtual void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime,
                                   int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota) = 0;
    // As the native manager's (NativeManager); the totals blocks also read CIDADE and NOME_EMPRESA of the
    // current row.
    virtual db::Query& Q_NFeSelecionada() = 0;
    virtual db::Query& Q_ParametrosVendas() = 0;
    virtual ui::TabSheet* TabSheetRomaneio() = 0;
    virtual void resolverNFeFacade(db::Query& Q_Notas) = 0;
    virtual ui::RichLog* RichProgresso() = 0;
    // The invoice of the pre-printed layouts (two float parameters, both "id_nota_fiscal") and its items
    // (one float parameter "id_nota_fiscal").
    virtual db::Query& Q_NotaFiscal() = 0;
    virtual db::Query& Q_ItemNota() = 0;
};

// The document-server manager created last; none before the first one and once that window is gone.
ServerManager* activeServerManager();

} // namespace edoc
