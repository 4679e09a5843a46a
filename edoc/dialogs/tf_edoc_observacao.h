#pragma once
// TF_eDocObservacao "Observações": the observation of the documents a manager has selected, written into
// each of them in one transaction.
#include "edoc/api/manager_dialogs.h"
#include "frame/bases/tf_detail_grid5.h"

namespace ui {
class DBMemo;
class Label;
} // namespace ui

namespace edoc {

class TF_eDocObservacao : public frame::TF_DetailGrid5, public DialogoObservacao {
public:
    explicit TF_eDocObservacao(ui::Form* owner = nullptr);

    ui::Label* lblObservacoes;
    ui::DBMemo* memObservacoes; // OBSERVACOES of the manager's data source

    ui::Form* form() override { return this; }
    void prc_set_database(const QString& databaseName) override { vDatabase = databaseName; }
    // Also binds the memo to the source.
    void prc_set_dsObservacoes(db::DataSource* source) override;
    void prc_set_situacaoDocumento(const QString& situacao) override { vSituacao = situacao; }
    void prc_set_telaEdoc(IImplementsEdoc* tela) override { vTelaEdoc = tela; }
    void prc_set_tipoObservacao(const QString& tipo) override { vTipoObservacao = tipo; }

    void FormShow() override;
    // Saves, then closes.
    void B_GravaClick() override;
    void gravaObservacoes();
    // The memo's text into the current document of the list.
    void gravarObservacaoSaida(db::Query& Q_Notas);
    void gravarObservacaoEntrada(db::Query& Q_Notas);
    void gravarObservacaoCTe(db::Query& Q_Notas);
    // The manifest of the observations' row (one at a time), refused when it left typing.
    void gravarObservacaoMDFe();

private:
    void gravar(const char* sql, const char* coluna, db::Query& Q_Notas);
    QString vDatabase = QStringLiteral("Data_Base");
    QString vSituacao;
    QString vTipoObservacao;
    IImplementsEdoc* vTelaEdoc = nullptr;
    db::DataSource* vDsObservacoes = nullptr;
};

} // namespace edoc
