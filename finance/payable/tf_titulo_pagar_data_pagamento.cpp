// "Informe a data": the payment-date prompt and the queries of the payment receipts.
#include "finance/payable/tf_titulo_pagar_data_pagamento.h"
#include "finance/payable/recibo_pagamento_sql.h"
#include "frame/routines/number_words.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"

namespace finance {

// The window is kept and shown again, so each query is created here once and the abre… methods
// only close, refill and reopen it.
TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(ui::Form* owner)
    : frame::TFilter(owner, QStringLiteral("F_Titulo_Pagar_DataPagamento"))
{
    setCaption(QStringLiteral("Informe a data"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    Label1 = new ui::Label(corpo, QStringLiteral("Label1"), QStringLiteral("Data Pagamento"));
    Label1->setWidth(100);
    data_pagamento = new ui::DateEdit(corpo, QStringLiteral("data_pagamento"));
    data_pagamento->setWidth(110);
    Label1->setFocusControl(data_pagamento);
    corpo->addSpace();
    setSize(260, 0);

    // consultas_ owns each query, and the named members are plain pointers into it. They stay
    // valid while the vector grows, because only the unique_ptr moves and the Query itself stays
    // where it is.
    const auto consulta = [this](const char* nome, const QString& sql) {
        consultas_.push_back(std::make_unique<db::Query>(QLatin1String(nome)));
        consultas_.back()->setSql(sql);
        return consultas_.back().get();
    };
    Q_Empresa_Report = consulta("Q_Empresa_Report", QString::fromUtf8(recibo_sql::kEmpresaReport));
    Q_Firma = consulta("Q_Firma", QString::fromUtf8(recibo_sql::kFirma));
    Q_Recibo = consulta("Q_Recibo", QString::fromUtf8(recibo_sql::kRecibo));
    Q_Pagamento = consulta("Q_Pagamento", recibo_sql::pagamento());
    Q_FormaPagamento = consulta("Q_FormaPagamento", recibo_sql::formaPagamento());
    Q_HistoricoPagamento = consulta("Q_HistoricoPagamento", recibo_sql::historicoPagamento());
    Q_Recibo_layoutA = consulta("Q_Recibo_layoutA", QString::fromUtf8(recibo_sql::kReciboLayoutA));
}

TF_Titulo_Pagar_DataPagamento::~TF_Titulo_Pagar_DataPagamento() = default;

// The comparison is exact and case-sensitive: "LAYOUT_C" gives C, while "layout_c" or an empty
// setting falls through to A.
TF_Titulo_Pagar_DataPagamento::Layout TF_Titulo_Pagar_DataPagamento::layoutDe(const QString& configuracao)
{
    static const struct {
        const char* nome;
        Layout layout;
    } nomes[] = {{"LAYOUT_B", Layout::B}, {"LAYOUT_C", Layout::C}, {"LAYOUT_D", Layout::D},
                 {"LAYOUT_E", Layout::E}, {"LAYOUT_F", Layout::F}};
    for (const auto& n : nomes)
        if (configuracao == QLatin1String(n.nome))
            return n.layout;
    return Layout::A;
}

// Both limits are included, and today is read at each call. An invalid QDate stands for "no usable
// date", which is what B_OKClick and abreRecibo test for.
QDate TF_Titulo_Pagar_DataPagamento::dataRecibo() const
{
    const QDate d = data_pagamento->date();
    if (!d.isValid() || d < QDate(1970, 1, 1) || d > QDate::currentDate().addDays(3650))
        return {};
    return d;
}

void TF_Titulo_Pagar_DataPagamento::B_OKClick()
{
    // a date the receipts would not use is refused, so nothing prints for a date the user did not mean
    confirmado = dataRecibo().isValid();
    frame::TFilter::B_OKClick();
    if (!confirmado) {
        ui::messageDlg(QStringLiteral("Informe uma data válida !"), ui::mtError, ui::mbOK);
        data_pagamento->setFocus();
    }
}

// Clears a confirmation left by an earlier showing of the same window, so the caller does not take
// it for an answer to this one.
void TF_Titulo_Pagar_DataPagamento::B_CancelaClick()
{
    confirmado = false;
    frame::TFilter::B_CancelaClick();
}

// Both queries take the same CODIGO_EMPRESA, and each is closed first so that the open runs again
// with the new company.
void TF_Titulo_Pagar_DataPagamento::abreEmpresa(qint64 empresa)
{
    for (db::Query* q : {Q_Empresa_Report, Q_Firma}) {
        q->close();
        q->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
        q->open();
    }
}

void TF_Titulo_Pagar_DataPagamento::abreRecibo(Layout layout)
{
    // only the prompted layouts take the box's date: the others always print for today
    const QDate data = layout == Layout::C || layout == Layout::D ? dataRecibo() : QDate();
    Q_Recibo->close();
    // Without a date the parameter is still assigned, as empty text. Otherwise the date of an
    // earlier C or D receipt would stay in the reused query and filter this one.
    if (data.isValid())
        Q_Recibo->paramByName(QStringLiteral("DATA")).setAsDate(data);
    else
        Q_Recibo->paramByName(QStringLiteral("DATA")).setAsString(QString());
    Q_Recibo->open();
    // Comes after the open, because the payee is read from the row on which Q_Recibo then stands.
    abrePagamento();
}

void TF_Titulo_Pagar_DataPagamento::abreReciboLayoutA()
{
    Q_Recibo_layoutA->close();
    Q_Recibo_layoutA->open();
}

// Needs Q_Recibo open. It takes the payee of the current row, so after Q_Recibo moves to another
// payee it has to be called again.
void TF_Titulo_Pagar_DataPagamento::abrePagamento()
{
    Q_Pagamento->close();
    Q_Pagamento->paramByName(QStringLiteral("CODIGO_FORNECEDOR"))
        .setValue(Q_Recibo->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
    Q_Pagamento->open();
}

// Follows the current row of Q_Recibo in the same way as abrePagamento, but abreRecibo does not
// call it, so it must be opened separately.
void TF_Titulo_Pagar_DataPagamento::abreFormaPagamento()
{
    Q_FormaPagamento->close();
    Q_FormaPagamento->paramByName(QStringLiteral("CODIGO_FORNECEDOR"))
        .setValue(Q_Recibo->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
    Q_FormaPagamento->open();
}

// Takes the box's date whatever the layout, unlike abreRecibo, which passes it only for C and D. A
// date outside the limits reaches the parameter as an invalid QDate.
void TF_Titulo_Pagar_DataPagamento::abreHistoricoPagamento()
{
    Q_HistoricoPagamento->close();
    Q_HistoricoPagamento->paramByName(QStringLiteral("CODIGO_FORNECEDOR"))
        .setValue(Q_Recibo->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
    Q_HistoricoPagamento->paramByName(QStringLiteral("DATA")).setAsDate(dataRecibo());
    Q_HistoricoPagamento->open();
}

QString TF_Titulo_Pagar_DataPagamento::entreParenteses(const db::Decimal& valor)
{
    return QStringLiteral("(") + frame::NumeroPorExtenso(valor) + QStringLiteral(")");
}

} // namespace finance
