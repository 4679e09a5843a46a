#pragma once
// "Informe a data": the payment-date prompt of the payment receipts, and the receipts themselves (six
// layouts chosen by IMPRIME_RECIBO_PAGAR) with their queries. The register creates it once and reuses it.
#include "frame/bases/tfilter.h"
#include "platform/db/decimal.h"
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

class QImage;

namespace db {
class Query;
}
namespace report {
class Band;
class ImageItem;
class LabelItem;
class MemoItem;
class Report;
} // namespace report
namespace ui {
class DateEdit;
class Label;
} // namespace ui

namespace finance {

class TF_Titulo_Pagar_DataPagamento : public frame::TFilter {
public:
    explicit TF_Titulo_Pagar_DataPagamento(ui::Form* owner = nullptr);
    ~TF_Titulo_Pagar_DataPagamento() override;

    enum class Layout { A, B, C, D, E, F };
    // The layout of a setting: LAYOUT_B … LAYOUT_F, anything else A.
    static Layout layoutDe(const QString& configuracao);

    QString v_lista_valor_liquidado = QStringLiteral("N");
    db::Decimal v_valor_titulo; // paid on the date (C, D)
    bool confirmado = false;    // the last showing ended with a valid date

    ui::Label* Label1;
    ui::DateEdit* data_pagamento;

    db::Query* Q_Empresa_Report;
    db::Query* Q_Firma;
    db::Query* Q_Recibo;
    db::Query* Q_Pagamento;
    db::Query* Q_FormaPagamento;
    db::Query* Q_HistoricoPagamento;
    db::Query* Q_Recibo_layoutA;

    void B_OKClick() override;
    void B_CancelaClick() override;

    // The date the receipts use: the box's when it lies between 01/01/1970 and today + 3650 days; otherwise
    // none (the queries take today where they need a date).
    QDate dataRecibo() const;
    // Opens the company queries for a company.
    void abreEmpresa(qint64 empresa);
    // Reopens Q_Recibo (C and D: only titles paid on the date) and Q_Pagamento of its first payee.
    void abreRecibo(Layout layout);
    void abreReciboLayoutA();
    void abrePagamento();
    void abreFormaPagamento();
    void abreHistoricoPagamento();
    // The report of a layout, built on first use.
    report::Report& relatorio(Layout layout);
    // "(" + the amount in words + ")".
    static QString entreParenteses(const db::Decimal& valor);

private:
    void criaRelatorioFavorecido(Layout layout);
    void criaRelatorioA();
    void preparaFavorecido(Layout layout, report::Band& band);
    void preparaLayoutA(report::Band& band);
    void carregaLogotipo(Layout layout);

    std::vector<std::unique_ptr<db::Query>> consultas_;
    std::unique_ptr<report::Report> relatorios_[6];
    report::ImageItem* logos_[6] = {};
    bool logoLido_[6] = {};
};

} // namespace finance
