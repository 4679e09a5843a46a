// The links between a shipment, the trip whose CTe carry it and the MDFe of both; the billing-date
// control; the cattle purchase order's facts.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include "platform/ui/tab_sheet.h"
#include <QDate>
#include <stdexcept>

namespace edoc {

namespace {

// Shows the tab next to the tabs already shown; a tab once shown stays.
void mostrarAba(ui::TabSheet* aba) { aba->setTabVisible(true); }

// A null field reads as whatever asInteger() gives for it, so callers that must tell an absent row
// from a value test isEmpty() first.
int inteiro(const db::Dataset& ds, const char* campo) { return int(ds.fieldByName(QLatin1String(campo)).asInteger()); }

// A date of the control as received ("dd/mm/yyyy", optionally with a time); a text that is no date is the
// conversion error.
QDate comoData(const QString& texto)
{
    // Keeping ten characters drops the time: "05/03/2024 14:30:00" becomes "05/03/2024", so two
    // moments of one day compare as equal later on.
    const QString dia = texto.trimmed().left(10);
    const QDate d = QDate::fromString(dia, QStringLiteral("dd/MM/yyyy"));
    // An empty text ends here too, since it yields an invalid QDate; the message quotes the text
    // as received, before trimming and cutting.
    if (!d.isValid())
        throw std::runtime_error(QStringLiteral("'%1' não é uma data válida").arg(texto).toStdString());
    return d;
}

// Callers have no return after this call: the checks in verificarDataFaturamento rely on
// ui::abort() not coming back, or the next check would run after a refusal.
void erro(const QString& texto)
{
    ui::messageDlg(texto, ui::mtError, ui::mbOK);
    ui::abort();
}

} // namespace

// ---- links

void TF_eDoc_Base::verificarViagemRomaneio(int sequencial_romaneio)
{
    Q_VerificaFat_NFe_CTe->close();
    Q_VerificaFat_NFe_CTe->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    Q_VerificaFat_NFe_CTe->open();
    if (Q_VerificaFat_NFe_CTe->isEmpty())
        return;
    // The trip and its shipment are stored as a pair, so v_sequencial_romaneio_viagem tells which
    // shipment the trip id belongs to. A shipment without a trip returns above and leaves both as
    // they were.
    v_id_viagem_romaneio = inteiro(*Q_VerificaFat_NFe_CTe, "id_cte_viagem");
    v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc_Base::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    // From now on the trip list is the shipment's, for the life of the window.
    Q_Viagem->close();
    // The statement is replaced only once, while the dataset is closed; later calls just change
    // the parameter and reopen. The swap has to come before the parameter is set, because
    // sequencial_romaneio is bound against the new text.
    if (!sqlViagemTrocada_) {
        Q_Viagem->setSql(Q_ViagemCteNfe->sqlText());
        sqlViagemTrocada_ = true;
    }
    Q_Viagem->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    Q_Viagem->open();
    if (!Q_Viagem->isEmpty())
        mostrarAba(TabSheetViagem);
}

// Probes for an MDFe before touching the visible list: when nothing is found, Q_MDFe keeps its
// current statement and rows. The scroll handlers fill one key and pass 0 for the other,
// (romaneio, 0) or (0, viagem).
void TF_eDoc_Base::verificarMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem)
{
    Q_VerificaFatVia_MDFe->close();
    Q_VerificaFatVia_MDFe->params().setValue(QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencial_romaneio);
    Q_VerificaFatVia_MDFe->params().setValue(QStringLiteral("id_cte_viagem"), id_cte_viagem);
    Q_VerificaFatVia_MDFe->open();
    if (!Q_VerificaFatVia_MDFe->isEmpty())
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

// Loads Q_MDFe with the same key pair the probe used. As with the trip list, the statement is
// swapped on the first call and stays swapped.
void TF_eDoc_Base::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem)
{
    Q_MDFe->close();
    if (!sqlMDFeTrocada_) {
        Q_MDFe->setSql(Q_MDFeRomaneioViagem->sqlText());
        sqlMDFeTrocada_ = true;
    }
    Q_MDFe->params().setValue(QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencial_romaneio);
    Q_MDFe->params().setValue(QStringLiteral("id_cte_viagem"), id_cte_viagem);
    Q_MDFe->open();
    if (!Q_MDFe->isEmpty())
        mostrarAba(TabSheetMDFe);
}

void TF_eDoc_Base::Q_RomaneioAfterScroll(db::Dataset& DataSet)
{
    if (DataSet.isEmpty())
        return;
    const int romaneio = inteiro(DataSet, "sequencial_romaneio");
    // Neighbouring invoices often share a shipment: scrolling over rows of shipments 120, 120 and
    // 121 runs the lookups twice, not three times.
    if (romaneio == v_sequencial_romaneio_selecionado)
        return;
    // Recorded before the lookups, so a scroll event raised again for this shipment while they run
    // returns at the test above.
    v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    verificarMDFeRomaneioViagem(romaneio, 0);
}

void TF_eDoc_Base::Q_ViagemAfterScroll(db::Dataset& DataSet)
{
    // The trip list of a shipment follows the shipment.
    if (TabSheetRomaneio_->tabVisible() || DataSet.isEmpty())
        return;
    const int viagem = inteiro(DataSet, "id_cte_viagem");
    if (viagem == v_sequencial_viagem_selecionada)
        return;
    v_sequencial_viagem_selecionada = viagem;
    // Only reached while the shipment tab is hidden; otherwise this would replace the MDFe list
    // that Q_RomaneioAfterScroll loaded for the shipment.
    verificarMDFeRomaneioViagem(0, viagem);
}

// ---- billing date

void TF_eDoc_Base::validarDataFaturamento()
{
    // The control applies only when the parameter is 1, and a list that is not open has nothing to
    // check.
    if (vParametroDataFaturamento != 1 || !Q_Romaneio->active())
        return;
    // Every normal-emission invoice of the list, ticked or not.
    for (Q_Romaneio->first(); !Q_Romaneio->eof(); Q_Romaneio->next()) {
        if (Q_Romaneio->fieldByName(QStringLiteral("forma_emissao")).asInteger() != 1)
            continue;
        // The first invoice refused ends the whole walk, because the check leaves by abort or
        // exception. The walk uses the list's own cursor, so the current row changes.
        verificarDataFaturamento(vDataFaturamento, Q_Romaneio->fieldByName(QStringLiteral("DATA_SAIDA_ENTRADA")).asString(),
                                 vCodigoEmpresa);
    }
}

// Checks the billing date itself first, then the note's date against it, so a date that is not
// open is reported whatever the note says. With billing date 10/05/2024, a note of 09/05/2024 gets
// the first mismatch message, one of 11/05/2024 the second, and one of 10/05/2024 passes at any
// hour.
void TF_eDoc_Base::verificarDataFaturamento(const QString& dataFaturamento, const QString& dataMovimento,
                                            int codigoEmpresa)
{
    const QDate faturamento = comoData(dataFaturamento);
    db::Query q(QStringLiteral("Q_DataFaturamento"));
    q.setSql(manager_sql::situacaoDataFaturamento());
    q.paramByName(QStringLiteral("data_faturamento")).setValue(faturamento);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(codigoEmpresa);
    q.open();
    // No row and an empty situation are treated alike, as a date not opened; any value other than
    // "P" and "F" goes on to the date comparison.
    const QString situacao = q.isEmpty() ? QString() : q.field(0).asString();
    if (situacao.isEmpty() || situacao == QLatin1String("P"))
        erro(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida não foi aberta! "));
    if (situacao == QLatin1String("F"))
        erro(QStringLiteral("Operação não permitida! A Data de Faturamento escolhida está Fechada! "));
    const QDate movimento = comoData(dataMovimento);
    if (movimento < faturamento)
        erro(QStringLiteral("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento "
                            "escolhida na tela principal! (Data Saída Nota: %1 Data de Faturamento: %2)")
                 .arg(dataMovimento, dataFaturamento));
    if (movimento > faturamento)
        erro(QStringLiteral("A Data Movimento %1 maior que a Data do Faturamento %2").arg(dataMovimento, dataFaturamento));
}

// ---- the cattle purchase order

bool TF_eDoc_Base::existeGuiaRecolhimento(int id_ordem_compra_gado, int codigo_empresa)
{
    db::Query parametro;
    parametro.setSql(manager_sql::informarGuiaRecolhimento());
    parametro.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(codigo_empresa);
    parametro.open();
    // A company without a parameter row counts as not requiring guides, and the order is then not
    // looked up. False therefore means either "not required" or "no guide found".
    if (parametro.isEmpty() || parametro.field(0).asInteger() != 1)
        return false;
    db::Query guias;
    guias.setSql(manager_sql::guiasRecolhimento());
    guias.paramByName(QStringLiteral("id_ordem_compra_gado")).setAsInteger(id_ordem_compra_gado);
    guias.open();
    return guias.field(0).asInteger() > 0;
}

bool TF_eDoc_Base::existeApuracaoAbateFechada(int id_ordem_compra_gado)
{
    db::Query q;
    q.setSql(manager_sql::lotesApuracaoFechada());
    q.paramByName(QStringLiteral("id_ordem_compra_gado")).setAsInteger(id_ordem_compra_gado);
    q.open();
    // The first column is taken as a quantity: one closed batch is enough for true, however many
    // others the order has.
    return q.field(0).asInteger() > 0;
}

} // namespace edoc
