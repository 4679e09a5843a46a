#pragma once
// TF_eDocContingenciaEPEC "Documentos em Contingência EPEC não Autorizados": the NFe issued in EPEC
// contingency that are not authorised yet (and those processed while the window is open, list 2). The user
// ticks them and has the manager of their company transmit them ("&Transmitir", "&Grava") or, rebuilt from
// their invoices first, resolve them ("&Resolver"), following the run in the window's own progress box.
#include "edoc/api/manager_dialogs.h"
#include "frame/bases/tf_detail_grid5.h"
#include <QSet>
#include <QtGlobal>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class Button;
class GridView;
class GroupBox;
class Label;
class Panel;
class RichLog;
class SpeedButton;
} // namespace ui

namespace edoc {

class TF_eDocContingenciaEPEC : public frame::TF_DetailGrid5, public DialogoContingenciaEPEC {
public:
    explicit TF_eDocContingenciaEPEC(ui::Form* owner = nullptr);

    db::Query* Q_Notas; // the note list (cached; SEL never makes a row pending)
    db::DataSource* DS_Notas;

    ui::SpeedButton* btnSair;
    ui::SpeedButton* btnLocaliza;
    ui::SpeedButton* btnTransmitir;
    ui::SpeedButton* btnResolver;

    ui::Panel* pnlContadores;
    ui::Label* lblDocumentosEnviados;
    ui::Label* lblQtdEnviados; // qtdEnvio " / " qtd_total
    ui::Label* lblAutorizados;
    ui::Label* lblQtdAutorizados;
    ui::Label* lblErros;
    ui::Label* lblQtdErros;
    ui::GridView* cxGridNotas;
    ui::GroupBox* GroupBoxProgresso;
    ui::RichLog* RichProgresso;
    ui::Panel* pnlBotoes;
    ui::Button* btnSelecionarTodos;
    ui::Button* btnDesmarcarTodos;
    ui::Button* btnInverterSelecao;
    ui::Button* btnExportarExcel; // hidden

    ui::Form* form() override { return this; }

    // Run state: a run is in progress; the notes the manager has reached in it.
    bool vEnviandoSefaz = false;
    int qtdEnvio = 0;

    // Empties list 2.
    void FormCreate() override;
    // Opens the list again.
    void FormShow() override;
    // The same run as "&Transmitir".
    void B_GravaClick() override;
    void btnSairClick();
    void btnLocalizaClick();
    void btnTransmitirClick();
    void btnResolverClick();
    void btnSelecionarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterSelecaoClick();
    void btnExportarExcelClick();

    // The run: with regerar, each ticked note is rebuilt from its invoice before the manager resolves them.
    void processar(bool regerar);
    // One ticked note rebuilt in the database in replication mode, committed; replication mode is off
    // afterwards however it ends.
    static void regenerarNota(qint64 idNotaFiscal);

private:
    void abrirLista();
    void abrirSeFechada();
    void marcar(int valor);
    void Q_NotasAfterOpen();
    void atualizarEnviados();
    // The manager's walk over its selection reached a note: the list follows it and counts it once.
    void notaAlcancada(const QVariant& idNotaFiscal);
    int qtdTotal() const;

    QSet<qint64> alcancadas_;
    // The ticked notes of the run: id, number and the state each had when it started.
    struct Marcada {
        qint64 id;
        QString numero, situacao;
    };
    QList<Marcada> marcadas_;
    // The count of the run's end: only a note whose state moved was transmitted; the others are named.
    void fecharContagem();
};

} // namespace edoc
