#pragma once
#include "frame/bases/tf_detail_grid5.h"
#include <QVariant>

namespace ui {
class DBCheckBox;
class DBEdit;
class DBText;
class Panel;
class SpeedButton;
} // namespace ui

namespace cte {

class TF_RotaTransportadora;

// One carrier route of the register's list: description, origin and destination cities by their codes,
// distance and the active flag.
class TF_RotaTransportadoraDetalhe : public frame::TF_DetailGrid5 {
public:
    explicit TF_RotaTransportadoraDetalhe(TF_RotaTransportadora& registro);

    TF_RotaTransportadora& F_RotaTransportadora;
    // The key of the last new route whose save committed (null when none).
    QVariant idRotaGravada;

    ui::Panel* pnlDados;
    ui::DBEdit* edtCodigo;
    ui::DBEdit* edtDescricao;
    ui::DBEdit* edtCidadeOrigem;
    ui::SpeedButton* btnCidadeOrigem;
    ui::DBText* txtCidadeOrigem;
    ui::DBEdit* edtCidadeDestino;
    ui::SpeedButton* btnCidadeDestino;
    ui::DBText* txtCidadeDestino;
    ui::DBEdit* edtKm;
    ui::DBCheckBox* dbcAtivo;

    void FormShow() override;
    // The base save and close, then the register's list read again.
    void B_GravaClick() override;
    void btnCidadeOrigemClick();
    void btnCidadeDestinoClick();
    void edtCidadeOrigemExit();
    void edtCidadeDestinoExit();
    void edtCidadeOrigemKeyDown(int& Key);
    void edtCidadeDestinoKeyDown(int& Key);
};

} // namespace cte
