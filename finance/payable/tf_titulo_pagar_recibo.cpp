// "&Recibo" of the payable register: the receipts of the selected titles in the installation's layout.
#include "finance/payable/recibo_pagamento_sql.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_data_pagamento.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/document_output.h"
#include "platform/report/report.h"
#include "platform/sys/printers.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/messages.h"
#include <algorithm>

namespace finance {

// With tela true the receipts open in the preview, otherwise they go to the printer; everything
// before that choice is the same for both.
void TF_Titulo_Pagar::B_ReciboClick(bool tela)
{
    using Layout = TF_Titulo_Pagar_DataPagamento::Layout;
    // 1.
    if (!Q_TituloPagar->active() || Q_TituloPagar->isEmpty())
        return;
    // 2.
    const std::vector<int> linhas = DBGrid1->selectedRows();
    const int atual = DBGrid1->focusedRow();
    // The focused row must be part of the selection, since the company, the last payment date and
    // the title number in the messages come from the current row of Q_TituloPagar.
    if (linhas.empty() || std::find(linhas.begin(), linhas.end(), atual) == linhas.end()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"), ui::mtInformation, ui::mbOK);
        DBGrid1->setFocus();
        return;
    }
    // 3. list 0 holds the selection, in one statement
    QList<qint64> chaves;
    for (int l : linhas)
        chaves << DBGrid1->rowValue(l, QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toLongLong();
    // Emptied first, so that keys from an earlier receipt do not mix with this selection.
    frame::LimpaClausulaIn(0);
    frame::InsereClausulaIn(0, chaves);
    // 4.
    TF_Titulo_Pagar_DataPagamento& d = *F_DataPagamento;
    d.abreEmpresa(Q_TituloPagar->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value().toLongLong());
    // 5.
    const Layout layout =
        TF_Titulo_Pagar_DataPagamento::layoutDe(frame::ValorConfiguracao(QStringLiteral("IMPRIME_RECIBO_PAGAR")).toString());
    // Names the current title only, even when several are selected.
    const auto semPagamento = [this] {
        ui::messageDlg(QStringLiteral("Não existe pagamento para o título ")
                           + Q_TituloPagar->fieldByName(QStringLiteral("NUMERO_TITULO")).asString() + QStringLiteral("!"),
                       ui::mtWarning, ui::mbOK);
    };
    // These two layouts ask for a payment date, offering the current title's last one as the
    // default.
    if (layout == Layout::C || layout == Layout::D) {
        db::Query ultima(QStringLiteral("Q_UltimaDataPagamento"));
        ultima.setSql(QString::fromUtf8(recibo_sql::kUltimaDataPagamento));
        ultima.paramByName(QStringLiteral("CHAVE")).setValue(Q_TituloPagar->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
        ultima.open();
        const QDate data = ultima.fieldByName(QStringLiteral("DATA")).asDate();
        if (!data.isValid()) {
            // no date was asked yet: the box names the title, not a date
            semPagamento();
            return;
        }
        d.data_pagamento->setDate(data);
        // The form is reused between clicks, so a true left from an earlier confirmation must be
        // cleared; otherwise closing the dialog without confirming would still go on to the
        // receipt.
        d.confirmado = false;
        d.showModal();
        if (!d.confirmado)
            return;
    }
    // Layout A has its own opening routine and skips the paid amount test. The others, C and D
    // included after their date is confirmed, must find a VALOR_PAGO above zero: 0.00 stops here
    // with the message, 0.01 goes on.
    if (layout == Layout::A) {
        d.abreReciboLayoutA();
    } else {
        d.abreRecibo(layout);
        if (d.Q_Pagamento->fieldByName(QStringLiteral("VALOR_PAGO")).asDecimal() <= db::Decimal(0)) {
            semPagamento();
            return;
        }
    }
    // 6. the preview is the register's, released afterwards also on failure
    report::Report& r = d.relatorio(layout);
    if (tela) {
        // The preview works on a report that belongs to the date form, so it must be gone before
        // that report is.
        const ui::FormPtr<frame::TF_Preview> preview(ui::createForm<frame::TF_Preview>(this));
        preview->Execute(r);
    } else {
        // Prints directly with the options of a default PrinterChoice; nothing is asked here.
        report::DocumentOutput::print(r.render(), report::DocumentOutput::optionsFor(sys::PrinterChoice()));
    }
}

} // namespace finance
