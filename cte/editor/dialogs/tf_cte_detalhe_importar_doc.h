#pragma once
#include "frame/bases/tf_detail_grid5.h"
#include "platform/xml/document.h"
#include <QStringList>

namespace ui {
class CalcEdit;
class CheckBox;
class Edit;
class Gauge;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// "CTe Importar Chave Acesso": adds to the edited CTe the keys of the NF-e (model 55) XML files of a folder
// and its sub-folders, optionally only those whose number lies in a range, and lists in the divergence
// window the invoices already imported, missing from the range or not importable. Edits no dataset:
// "&Importar" runs the import. Created for one use by the editor's "Importar XML".
class TF_CteDetalheImportarDoc : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheImportarDoc(TF_CteDetalhe& editor);

    TF_CteDetalhe& F_CteDetalhe;

    // The widest range of numbers one import reads.
    static constexpr qint64 kMaximoIntervalo = 10000;

    ui::Panel* pnlDados;
    ui::Edit* edtCaminho;
    ui::SpeedButton* btnCaminho;
    ui::CheckBox* chkNumeroNf;
    ui::CalcEdit* edtNotaInicial;
    ui::CalcEdit* edtNotaFinal;
    ui::Gauge* ggProgresso;
    ui::Label* lblProgresso;

    // Full names of the XML files found, in the order they are read.
    QStringList ListaArquivosXML;
    // The file being read; each file is parsed alone and freed before the next.
    xml::Document xmlD;

    void FormShow() override;
    // Runs the import (the range and the folder checked first).
    void B_GravaClick() override;
    void chkNumeroNfClick();
    // Chooses a file; its folder becomes the path.
    void btnCaminhoClick();
    void edtCaminhoKeyDown(int& Key);

    void importaArquivosXML();
    // Every file whose name ends in ".xml" (any case) in the folder and below; links are not followed.
    void listaArquivosXML(const QString& Diretorio);
    // Text of the first element of that local name (any case) below the root's children, in document order;
    // "Tag não localizada" when there is none.
    QString valorTag(const QString& Tag) const;
    // The note's key: the Id of its infNFe without "NFe"; empty when it has none.
    QString chaveDaNota() const;
    bool numeroNoIntervalo(const QString& Numero) const;
    // False for a key already on the edited CTe; for a normal CTe also for a key of another CTe that is not
    // cancelled.
    bool chaveDisponivel(const QString& Chave) const;
    // Stores the key in a transaction of its own; a failure is shown and answers false.
    bool insereChaveAcesso(const QString& Chave);

private:
    void lista(const QString& Diretorio);
    void passo();
    qint64 inicial() const;
    qint64 final() const;
};

} // namespace cte
