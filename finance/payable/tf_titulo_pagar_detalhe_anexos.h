#pragma once
// "Título Pagar Detalhe Anexos": one attachment of a payable title, the current row of the editor's
// Q_TituloPagarAnexos: the chosen file's name and a description. The file's bytes are stored with the row's
// save, in its transaction, by their own update.
#include "frame/bases/tf_detail_grid5.h"
#include <QString>

namespace ui {
class DBEdit;
class DBMemo;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Anexos : public frame::TF_DetailGrid5 {
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos(TF_Titulo_Pagar_Detalhe* editor);
    ~TF_Titulo_Pagar_Detalhe_Anexos() override;

    TF_Titulo_Pagar_Detalhe* F_Detalhe;
    ui::DBEdit* edtArquivo; // NOME_ARQUIVO, read-only; F3 presses B_Anexo
    ui::SpeedButton* B_Anexo;
    ui::DBMemo* memDescricao;
    // The full path of the file chosen since the window was last shown; empty when none.
    QString arquivoAnexado;

    void B_AnexoClick();
    void FormCreate() override;
    void FormShow() override;
    void B_NovoClick() override;

private:
    // The chosen file's bytes into the saved row (inside the save's transaction).
    void gravaConteudo(bool excluindo);
};

extern TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos;

} // namespace finance
