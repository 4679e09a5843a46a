#pragma once
// The slip window as the managers use it after an invoice is sent and from their documents button: generate
// and send the slips of the invoices in selection list 9, print the duplicates of list 8, open a stored slip.
// The slip window (finance) implements this contract and finance::installWindows() installs its creator.
#include "frame/api/creation_point.h"

class QString;
namespace db {
class Dataset;
}
namespace ui {
class Form;
class RichLog;
}

namespace edoc {

enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

class BoletosFaturamento {
public:
    virtual ~BoletosFaturamento() = default;

    // Company of the run (no step depends on it).
    virtual void setEmpresa(double empresa) = 0;
    // 1: a title that already has a stored slip is left out of the run's final print.
    virtual void setEnviaBoletoApenasSeNaoExistir(int valor) = 0;
    // Set by the document-server manager for the documents of a return invoice.
    virtual void setNotaDevolucao(int valor) = 0;
    // Generates the slips of the run; exceptions reach the caller, which logs them.
    virtual bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) = 0;
    // The duplicates of the invoices in list 8 in the report viewer (nothing when there are none).
    virtual void imprimirDuplicatas() = 0;
    // Opens ("open") or prints the newest stored slip of a title; false when there is none or it fails.
    virtual bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) = 0;
    // The window, for the caller to release.
    virtual ui::Form& window() = 0;
};

// Created with the caller as owner; the caller releases it.
frame::CreationPoint<BoletosFaturamento*, ui::Form*>& boletosFaturamentoCreation();

// The bank-slip web service after an invoice is sent (filled by finance::installWindows()): the inclusion of
// the slip query's titles with the bank observation query and the manager's progress box, then the
// consultation of the request query with the module ("GESTAO_VENDAS"), the context ("E-DOC") and the
// justification. Both raise on failure.
frame::CreationPoint<void, db::Dataset&, db::Dataset&, ui::RichLog*>& incluirBoletosPlugBoletoSlot();
frame::CreationPoint<void, db::Dataset&, const QString&, const QString&, const QString&>& consultarBoletoPlugBoletoSlot();
// The own number of a receivable title (its key), drawn by the slips' rule before the inclusion (filled by
// finance::installWindows()); raises on failure.
frame::CreationPoint<void, double>& gerarNossoNumeroTituloSlot();

// The SQL texts of the slip window's own rules that the managers' invoicing reads (filled by
// finance::installWindows()): "Q_ParametrosPlugBoleto", the slip data of the titles of list 10 ("CRITERIO-00")
// or of the invoices of list 9 ("CRITERIO-01"), :OPCAO_VALOR and :DATA_BASE, outer alias T; "Q_Obs_Bancos",
// the bank observation (:BANCO, :SEQUENCIAL_CONTA_CORRENTE).
frame::CreationPoint<QString, const QString&>& sqlBoletosFaturamentoSlot();

} // namespace edoc
