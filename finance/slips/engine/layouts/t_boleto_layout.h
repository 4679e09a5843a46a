#pragma once
// The slip layouts: an A4 portrait report built in code with the delivery receipt (title band), the payer's
// receipt and the registration copy (sub-details) and the compensation slip at the foot of the page. Items are
// named "cap"/"fld" + box + the section's suffix (slip_tables.h), so each box is found by name.
#include "finance/slips/engine/layouts/slip_tables.h"
#include "platform/report/report.h"

namespace report {
class LabelItem;
class MemoItem;
class ImageItem;
class BarcodeItem;
} // namespace report

namespace finance::slips {

class TBoletoLayout : public report::Report {
public:
    using Variante = layout::Variante;
    using Secao = layout::Secao;

    ~TBoletoLayout();
    Variante variante() const { return variante_; }

    report::Band* QRBandComprovanteEntrega = nullptr;
    report::Band* QRSubDetail1 = nullptr;
    report::Band* QRFichaRegistro = nullptr;
    report::Band* bandDetalhe = nullptr;

    // The printer the layout prints on (empty: the system's default).
    QString impressora;
    // The bar code the compensation slip draws; its bars are made from it when the section prints.
    QString codigoBarras;

    // The item named prefix + box + the section's suffix; null when the section has no such box.
    report::LabelItem* rotulo(const QString& prefixo, const QString& caixa, Secao secao) const;
    report::LabelItem* campo(const QString& caixa, Secao secao) const
    {
        return rotulo(QStringLiteral("fld"), caixa, secao);
    }
    report::LabelItem* legenda(const QString& caixa, Secao secao) const
    {
        return rotulo(QStringLiteral("cap"), caixa, secao);
    }
    report::MemoItem* instrucoes(Secao secao) const;
    report::ImageItem* logo(Secao secao) const;
    report::Band* banda(Secao secao) const;
    static constexpr Secao kSecoesCompletas[] = {Secao::Recibo, Secao::Registro, Secao::Compensacao};

protected:
    explicit TBoletoLayout(Variante variante);

private:
    void montarEntrega(report::Band& b);
    void montarSecao(report::Band& b, Secao s);
    Variante variante_;
};

} // namespace finance::slips
