// Invoices of a company without NFe, printed on pre-printed paper forms with the layout their category names,
// marked authorised once printed, and cancelled as printed ("Formulário") or whole ("Integral").
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/dialogs/tf_edoc_valida_numero_nota.h"
#include "edoc/kinds/nfe/nfe_sql.h"
#include "edoc/printing/tf_layout_nota_fiscal.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/report/document_output.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/group_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/tab_sheet.h"
#include <QScopeGuard>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

// Serves both as the selection's column name and as the bind name in marcaNotaImpressa, so
// renaming either side means changing the SQL texts there too.
const QString kIdNota = QStringLiteral("ID_NOTA_FISCAL");

// Raised once the missing layout was shown: the run stops at that note without a second message.
struct LayoutAusente : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

// Built on the first call and then kept in the member, so the SQL is set once and the object stays
// the same across notes. The report layouts and data sources point at this very query; callers
// open and close it but do not replace it.
db::Query& TF_eDoc_Base::notaFiscalPreImpressa()
{
    if (!Q_NotaFiscal_) {
        Q_NotaFiscal_ = std::make_unique<db::Query>(QStringLiteral("Q_NotaFiscal"));
        Q_NotaFiscal_->setSql(manager_sql::notaFiscalImpressao());
    }
    return *Q_NotaFiscal_;
}

// Made once and kept, like the note's query. It gets no parameter value directly:
// criaPipelinesNotaFiscal ties it to the note through a data source before opening it.
db::Query& TF_eDoc_Base::itensNotaPreImpressa()
{
    if (!Q_ItemNota_) {
        Q_ItemNota_ = std::make_unique<db::Query>(QStringLiteral("Q_ItemNota"));
        Q_ItemNota_->setSql(manager_sql::itemNotaImpressao());
    }
    return *Q_ItemNota_;
}

void TF_eDoc_Base::btnImprimeNotaClick() { imprimeNotasPreImpressas(*selecionarNFe()); }

// The checks run from the cheapest to the one that needs the database, and the first refusal warns
// and ends the run before any printer, dialog or layout is touched. Exactly 50 notes pass and 51
// are refused.
bool TF_eDoc_Base::validaImpressaoNotas(db::Query& notas)
{
    if (!notas.active() || notas.isEmpty()) {
        frame::aviso(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        return false;
    }
    if (notas.recordCount() > 50) {
        frame::aviso(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"));
        return false;
    }
    // The notes are counted through the ids that TALMO.CLAUSULA_IN holds under key 1, not through
    // the rows of the query passed in, so that table must hold the same selection at this moment.
    // NVL turns a null status into a blank: a plain comparison with null would be neither true nor
    // false and the note would escape the count.
    db::Query q(QStringLiteral("Q_SituacaoImpressao"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*)
          FROM TALMO_NFE.NOTA_FISCAL N
         WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)
           AND NVL(N.SITUACAO, ' ') <> 'D'
        )sql"));
    q.open();
    // One note outside 'D' refuses the whole selection: with nine in 'D' and one in 'A' the count
    // is 1 and none is printed.
    if (q.field(0).asInteger() > 0) {
        frame::aviso(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"));
        return false;
    }
    return true;
}

// The form is never shown here; it is created only for its SetCustomForm call and freed by the
// guard, even when that call throws.
void TF_eDoc_Base::AtribuiPropriedadesImpressora()
{
    auto* registro = ui::createForm<TF_LayoutNotaFiscal>(this);
    const auto libera = qScopeGuard([registro] { registro->free(); });
    registro->SetCustomForm(QStringLiteral("Custom"), 18, 18);
}

// The order matters: the items query is closed and detached before the vector is cleared, because
// the vector owns the data source the query points to. Clearing first would leave the query with a
// pointer to a destroyed object. Both queries survive, closed, ready for the next note.
void TF_eDoc_Base::removePipelinesNotaFiscal()
{
    itensNotaPreImpressa().close();
    itensNotaPreImpressa().setDataSource(nullptr);
    notaFiscalPreImpressa().close();
    pipelinesNotaFiscal_.clear();
}

// Expects removePipelinesNotaFiscal to have run, so that both queries are closed and no older data
// source is left. The note opens first and the items after it, since the items take their master
// from the note's row.
void TF_eDoc_Base::criaPipelinesNotaFiscal(qint64 id_nota_fiscal)
{
    db::Query& nota = notaFiscalPreImpressa();
    db::Query& itens = itensNotaPreImpressa();
    // Every parameter of the note's SQL receives the id, whatever its name, so a parameter with
    // another meaning cannot be added to that SQL without changing this loop.
    for (db::Param& p : nota.params().items())
        p.setAsFloat(double(id_nota_fiscal));
    nota.open();
    auto ds = std::make_unique<db::DataSource>(QStringLiteral("DS_NotaFiscal"), &nota);
    itens.setDataSource(ds.get());
    // Moving the unique_ptr hands over ownership but leaves the data source at the same address,
    // so the pointer just given to the items query stays valid.
    pipelinesNotaFiscal_.push_back(std::move(ds));
    itens.open();
    pipelinesNotaFiscal_.push_back(std::make_unique<db::DataSource>(QStringLiteral("DS_ItemNota"), &itens));
}

// Builds CurrentReport from the layout row ppQ_Reports_ stands on, so that query must be open and
// not empty. The old report and printer name are dropped first: if the layout cannot be read,
// nothing of the previous note remains to be printed.
void TF_eDoc_Base::CriaNovoReport()
{
    CurrentReport.reset();
    impressoraNotaPreImpressa.clear();
    db::Query& layout = *ppQ_Reports_;
    const QString descricao = layout.fieldByName(QStringLiteral("DESCRICAO")).asString();
    // Links the pipeline names written in a layout to the two live queries, ignoring case; any
    // other name resolves to a null dataset. The report reads the queries themselves, which is why
    // they must stay open until it is rendered.
    const auto resolve = [this](const QString& nome) -> db::Dataset* {
        if (nome.compare(QLatin1String("RBpp_NotaFiscal"), Qt::CaseInsensitive) == 0)
            return &notaFiscalPreImpressa();
        if (nome.compare(QLatin1String("RBpp_ItemNota"), Qt::CaseInsensitive) == 0)
            return &itensNotaPreImpressa();
        return nullptr;
    };
    // A reading error is raised again with the layout's description in front, because the caller's
    // message names only the note and the user has to know which layout to look at.
    try {
        CurrentReport = report::ReportJson::fromBytes(layout.fieldByName(QStringLiteral("LAYOUT")).asString().toUtf8(), resolve);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(QStringLiteral("O layout %1 não pôde ser lido: %2").arg(descricao, QString::fromUtf8(e.what())).toStdString());
    }
    CurrentReport->name = descricao;
    // Without a preferences row the printer name stays as cleared above, and the print options
    // receive it that way.
    if (Q_UsuarioPreferencias->active() && !Q_UsuarioPreferencias->isEmpty())
        impressoraNotaPreImpressa = Q_UsuarioPreferencias->fieldByName(QStringLiteral("IMPRESSORA")).asString().trimmed();
}

// Moves a printed note from 'D' to 'A' and answers false when it could not, without throwing;
// imprimeNotasPreImpressas turns that false into a failure, since the paper is already out by
// then.
bool TF_eDoc_Base::marcaNotaImpressa(qint64 id_nota_fiscal)
{
    db::Connection& conexao = frame::ConexaoPrincipal();
    std::optional<db::Transaction> transacao;
    // A transaction is opened only when the connection has none, and the optional remembers which
    // case it is. In a borrowed one the final commit goes through the connection and so also ends
    // what was already pending in it.
    if (!conexao.inTransaction())
        transacao.emplace(conexao);
    // locked and read again: a note another station printed or changed meanwhile is left alone
    db::Query q(QStringLiteral("Q_MarcaNotaImpressa"));
    q.setSql(QStringLiteral("SELECT SITUACAO FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL FOR UPDATE"));
    q.paramByName(kIdNota).setAsFloat(double(id_nota_fiscal));
    q.open();
    // A note that no longer exists is treated like one that left 'D': no update runs, and the own
    // transaction is rolled back, which releases the row lock.
    if (q.isEmpty() || q.field(0).asString() != QLatin1String("D")) {
        if (transacao)
            transacao->rollback();
        return false;
    }
    db::Query u(QStringLiteral("Q_NotaImpressa"));
    u.setSql(QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    u.paramByName(kIdNota).setAsFloat(double(id_nota_fiscal));
    u.execSql();
    if (transacao)
        transacao->commit();
    else
        conexao.commit();
    return true;
}

// Validates, asks for the number check, then prints and marks the notes one at a time. Each note
// is committed by itself, so a stop halfway keeps the earlier ones: if the third of five fails,
// the first two stay printed and marked, and the last two are not tried.
void TF_eDoc_Base::imprimeNotasPreImpressas(db::Query& notas)
{
    // Guards run in reverse order of declaration, so on leaving, the pipelines go first, then the
    // dialog, and the selection is marked again last, also after a refusal or an exception.
    const auto remarca = qScopeGuard([this] { remarcarSelecaoNFe(); });
    if (!validaImpressaoNotas(notas))
        return;
    AtribuiPropriedadesImpressora();
    notas.first();
    auto* dialogo = ui::createForm<TF_eDocValidaNumeroNota>(this);
    const auto libera = qScopeGuard([dialogo] { dialogo->free(); });
    // The dialog starts from the first note's number, hence the first() before it. Any answer
    // other than OK leaves with nothing printed.
    dialogo->v_numero_nota = notas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat();
    if (dialogo->showModal() != ui::mrOk)
        return;
    if (!ppQ_Reports_) {
        ppQ_Reports_ = std::make_unique<db::Query>(QStringLiteral("ppQ_Reports"));
        ppQ_Reports_->setSql(QStringLiteral("SELECT * FROM TALMO_FIS.LAYOUT_NOTA_FISCAL L WHERE L.ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL"));
    }
    // The ids are copied out before printing begins, so the loop below does not depend on the
    // selection's cursor staying where it was.
    QList<qint64> ids;
    for (notas.first(); !notas.eof(); notas.next())
        ids << notas.fieldByName(kIdNota).asInteger();
    const auto solta = qScopeGuard([this] { removePipelinesNotaFiscal(); });
    for (const qint64 id : ids) {
        // Holds the id until the note is loaded and the document number after that, so a failure
        // while loading still names the note in the message.
        QString numero = QString::number(id);
        try {
            removePipelinesNotaFiscal();
            criaPipelinesNotaFiscal(id);
            db::Query& nota = notaFiscalPreImpressa();
            if (nota.isEmpty())
                throw std::runtime_error("a nota não foi encontrada.");
            numero = nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            const qint64 layout = nota.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asInteger();
            if (layout <= 0) {
                ui::messageDlg(QStringLiteral("Layout não cadastrado na Categoria ")
                                   + nota.fieldByName(QStringLiteral("DESC_CATEGORIA")).asString()
                                   + QStringLiteral("! Por favor, verifique!"),
                               ui::mtError, ui::mbOK);
                throw LayoutAusente("layout");
            }
            // The layout is looked up anew for each note, since two notes of one selection may
            // belong to categories with different layouts.
            ppQ_Reports_->close();
            ppQ_Reports_->paramByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).setAsFloat(double(layout));
            ppQ_Reports_->open();
            if (ppQ_Reports_->isEmpty())
                throw std::runtime_error(QStringLiteral("o layout %1 não está cadastrado.").arg(layout).toStdString());
            CriaNovoReport();
            // The note is marked only after print returns: a failure while rendering or printing
            // leaves it in 'D', where it can be printed again.
            const report::Document paginas = CurrentReport->render();
            report::DocumentOutput::PrintOptions opcoes;
            opcoes.printerName = impressoraNotaPreImpressa;
            report::DocumentOutput::print(paginas, opcoes);
            bool marcada = false;
            // From here on the paper has been sent, so a failure gets the wording of
            // falhaMarcaNotaImpressa, which tells it apart from a note that did not print. An
            // Abort passes through without being reworded.
            try {
                marcada = marcaNotaImpressa(id);
            } catch (const ui::Abort&) {
                throw;
            } catch (const std::exception& e) {
                throw std::runtime_error(falhaMarcaNotaImpressa(QString::fromUtf8(e.what())).toStdString());
            }
            if (!marcada)
                throw std::runtime_error(
                    falhaMarcaNotaImpressa(
                        QStringLiteral("a nota saiu da digitação em outra estação e não foi marcada como impressa."))
                        .toStdString());
        } catch (const LayoutAusente&) {
            return;
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            const QString falha = QStringLiteral("Nota %1 não impressa: %2").arg(numero, QString::fromUtf8(e.what()));
            exibirLog(falha, ui::colorFromName(QStringLiteral("clRed")));
            // the progress log sits on the panel a company without NFe does not show
            if (!Panel1->visible())
                ui::messageDlg(falha, ui::mtError, ui::mbOK);
            return;
        }
    }
}

// With (false, false) all four buttons go off; with (false, true) the last two stay usable while
// both cancellations are off; with (true, false) all come back, except that the form cancellation
// needs the romaneio tab to be the active one.
void TF_eDoc_Base::habilitaControlesImpressao(bool habilitar, bool habilitarCasoException)
{
    BtnCancelaIntegral->setEnabled(habilitar);
    BtnCancelaFormulario->setEnabled(habilitar && abaAtiva() == TabSheetRomaneio_);
    btnDocumentosPy->setEnabled(habilitar || habilitarCasoException);
    btnComprovantePy->setEnabled(habilitar || habilitarCasoException);
}

// Gives the shared cancellation routine its question and its steps as lambdas. Each step asks
// selecionarNFe for the selection again instead of holding on to one query.
void TF_eDoc_Base::cancelarImpressao(int pImprime)
{
    // The controls are switched off inside the step below; this guard switches them on again on
    // every way out, including an exception.
    const auto habilita = qScopeGuard([this] { habilitaControlesImpressao(true, false); });
    const bool cancelou = executarRamoCancelamento(
        {QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), false,
         [this] { verificaSelecaoCancelamento(*selecionarNFe()); },
         [this, pImprime] {
             // pImprime reaches the dialog only if the one open is of this type; with another
             // dialog, or none, the cast gives null and the assignment is skipped.
             if (auto* dialogo = dynamic_cast<TF_eDocCancelamentoBase*>(dialogoCancelamentoAberto()))
                 dialogo->imprime = pImprime;
             habilitaControlesImpressao(false, false);
             gerenciaCancelamento(*selecionarNFe());
         },
         {}, [this] { remarcarSelecaoNFe(); }});
    // The group appears only when the routine reported success, the note itself was cancelled and
    // the NFe tab is showing.
    if (cancelou && cancelamento().cancelamento_nota && abaAtiva() == TabSheetNFe) {
        GroupCancelamento->setHeight(50);
        GroupCancelamento->setVisible(true);
    }
}

} // namespace edoc
