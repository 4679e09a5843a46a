#include "cte/editor/tf_cte_detalhe.h"
#include "cte/record/cte_record.h"
#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_support.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/check_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace detail;

// ---- list

void TF_Cte::MainTableBeforeOpen(db::Dataset&)
{
    db::Params& p = MainTable->params();
    const auto filterDate = [](const ui::DateEdit* edit) {
        const QDate d = edit->date();
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    };
    const auto ticked = [](const ui::CheckBox* box) { return QVariant(qint64(box->checked() ? 1 : 0)); };
    p.setValue(QStringLiteral("codigo_empresa"), company());
    p.setValue(QStringLiteral("codigo_entidade"), number(edtEmitente));
    p.setValue(QStringLiteral("data_inicial"), filterDate(edtDataInicial));
    p.setValue(QStringLiteral("data_final"), filterDate(edtDataFinal));
    p.setValue(QStringLiteral("periodo"), ticked(ckbPeriodo));
    // one box for typing and processing
    p.setValue(QStringLiteral("digitacao"), ticked(CkbEmEmissao));
    p.setValue(QStringLiteral("processamento"), ticked(CkbEmEmissao));
    p.setValue(QStringLiteral("denegada"), ticked(CkbDenegado));
    p.setValue(QStringLiteral("cancelada"), ticked(CkbCancelado));
    p.setValue(QStringLiteral("transmitida"), ticked(CkbEmitidas));
    p.setValue(QStringLiteral("id_cte"), v_id_cte_retorno);
    p.setValue(QStringLiteral("numero_carta_frete"), number(edtCarta));
    p.setValue(QStringLiteral("numero_documento"), number(edtCTe));
    p.setValue(QStringLiteral("nota_embarcada"), number(edtNotaEmbarcada));
    p.setValue(QStringLiteral("veiculo"), number(edtVeiculo));
}

void TF_Cte::refreshSavedRow()
{
    const QVariant id = currentIdCte();
    if (db::isNull(id) || frame::isEditing(MainTable))
        return;
    db::Query linha;
    linha.setSql(sqlMainTableRow());
    for (const db::Param& p : MainTable->params().items())
        if (db::Param* own = linha.params().findParam(p.name))
            own->setValue(p.value());
    linha.paramByName(QStringLiteral("ID_CTE")).setValue(id);
    linha.open();
    // What the editor left empty, and the columns only the list computes; what the editor shows stays (the
    // tick is the user's).
    static const QStringList listOnly{QStringLiteral("NOME_MOTORISTA"), QStringLiteral("PLACA_VEICULO"),
                                      QStringLiteral("TOMADOR_GRID"), QStringLiteral("DESC_ORIGEM"),
                                      QStringLiteral("SITUACAO_DESCRICAO")};
    QStringList kept{QStringLiteral("SEL")};
    for (const db::Field* f : MainTable->fields())
        if (!f->isNull() && !listOnly.contains(f->fieldName(), Qt::CaseInsensitive))
            kept << f->fieldName();
    frame::takeRowInPlace(*MainTable, linha, kept);
}

void TF_Cte::MainTableAfterOpen(db::Dataset& DataSet)
{
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    // A tick lives in the list only: it never makes a row pending, so the next save of any CTe cannot
    // write a ticked row back from the values read with the list.
    MainTable->fieldByName(QStringLiteral("SEL")).noCache = true;

    const auto format = [this](const QString& displayFormat, std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            MainTable->fieldByName(QLatin1String(f)).displayFormat = displayFormat;
    };
    format(QStringLiteral(",0.00"),
           {"VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PRESTACAO_SERVICO_TOTAL", "ICMS_ALIQUOTA",
            "ICMS_BASE_CALCULO", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "ALIQUOTA_PIS", "ALIQUOTA_COFINS",
            "BASE_CALCULO_PIS", "CTESUB_VALOR_DOCUMENTO", "VALOR_PIS", "VALOR_COFINS"});
    format(QStringLiteral("0.00, ;-0.00"),
           {"DIFA_ALIQUOTA_REDUCAO_UF_DEST", "DIFA_ALIQUOTA_UF_DESTINO", "DIFA_ALIQUOTA_INTERESTADUAL",
            "DIFA_PERCENTUAL_PARTILHA", "DIFA_PERCENTUAL_COMBATE_POBRE"});
    format(QStringLiteral("0.00"), {"DIFA_BASE_CALC_UF_DESTINO", "DIFA_VALOR_ICMS_UF_INICIO",
                                    "DIFA_VALOR_ICMS_UF_DESTINO", "DIFA_VALOR_COMBATE_POBREZA"});
    for (const char* f : {"RETIRADA_CNPJ", "CTESUB_CNPJ", "CNPJ_RESPONSAVEL_CIOT"})
        MainTable->fieldByName(QLatin1String(f)).editMask = MASK_CNPJ;
    for (const char* f :
         {"RETIRADA_CEP", "REMETENTE_CEP", "DESTINATARIO_CEP", "TOMADOR_CEP", "RECEBEDOR_CEP", "EXPEDIDOR_CEP"})
        MainTable->fieldByName(QLatin1String(f)).editMask = QStringLiteral("99999\\-999;1;_");
}

void TF_Cte::MainTableAfterInsert(db::Dataset& DataSet)
{
    const QVariant companyCode = company();
    const auto set = [&DataSet](const char* field, const QVariant& value) {
        DataSet.fieldByName(QLatin1String(field)).setValue(value);
    };

    // The company's CTe modal version (empty without a parameter row), stored with the modal below.
    const QVariant modalVersion =
        frame::BuscaValorCampo(QStringLiteral("TALMO_NFE.PARAMETROS"), QStringLiteral("VERSAO_CTE_MODAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), companyCode);
    // The key: the return CTe's when one is being opened, else the next of the sequence.
    set("ID_CTE",
        v_id_cte_retorno != 0 ? v_id_cte_retorno : frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte")));
    // Company, payment, service, emission form and type, printing, emission process and model 57.
    set("CODIGO_EMPRESA", companyCode);
    set("FORMA_PAGAMENTO", 0);
    set("TIPO_SERVICO", 0);
    set("FORMA_EMISSAO", 1);
    set("TIPO_CTE", 0);
    set("TIPO_IMPRESSAO", 1);
    set("PROCESSO_EMISSAO_CTE", 0);
    set("MODELO_DOCUMENTO_FISCAL", 57);
    // Emitted on the server's day, at midnight.
    const QDateTime emission(frame::DataHoraServidor().date(), QTime(0, 0));
    set("DATA_EMISSAO", emission);
    // Being typed, with no tax, cargo value, taker role, address types, pick-up place or Simples Nacional.
    set("SITUACAO", QStringLiteral("D"));
    for (const char* f :
         {"ICMS_VALOR", "ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "VALOR_TOTAL_CARGA", "TOMADOR_PAPEL",
          "REMETENTE_TIPO_ENDERECO", "DESTINATARIO_TIPO_ENDERECO", "RECEBEDOR_TIPO_ENDERECO", "TOMADOR_TIPO_ENDERECO",
          "EXPEDIDOR_TIPO_ENDERECO", "RETIRADA_DIFERENTE", "ICMS_SIMPLES_NACIONAL"})
        set(f, 0);
    // Created by the database user.
    set("USUARIO_CRIACAO", frame::UsuarioBanco());
    // Substitution defaults: a taxpaying taker, with the key of the CTe it issued.
    set("CTESUB_CONTRIBUINTE", 1);
    set("CTESUB_CHV_CTE_EMITIDO_TOMADOR", 1);
    set("CTESUB_NAO_CONTRIBUINTE", 0);
    // Road modal, no full load, the sender's documents are NF-e; the list's display columns.
    set("MODAL", QStringLiteral("01"));
    set("MRODO_LOTACAO", 0);
    set("REMETENTE_MODELO_DOCUMENTO", 55);
    set("processo_emissao_cte_versao", QStringLiteral("1.0"));
    set("versao_modal", modalVersion);
    set("FORMA_EMISSAO_DESC", QStringLiteral("Normal"));
    set("situacao_descricao", QStringLiteral("Digitação"));
    // Departure and service on the emission day.
    set("DATA_SAIDA", emission);
    set("DATA_PRESTACAO_SERVICO", emission);
    // CND checks on, typed by hand (origin "M"), DIFAL calculation form "U".
    set("DESATIVAR_VALIDACAO_CND_REMET", 0);
    set("DESATIVAR_VALIDACAO_CND_DEST", 0);
    set("ORIGEM", QStringLiteral("M"));
    set("FORMA_CALCULO_DIFAL", QStringLiteral("U"));
    // The transmission environment of the company: without one the insert is cancelled.
    const QVariant environment =
        frame::BuscaValorCampo(QStringLiteral("TALMO_NFE.PARAMETROS"), QStringLiteral("IDENTIFICACAO_AMBIENTE_CTE"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), companyCode);
    if (db::isNull(environment)) {
        warn(QStringLiteral("Atenção! Não foi possível obter a Identificação Ambiente de Transmissão do CTe! "
                            "Verifique nos parâmetros de NFe/CTe."));
        DataSet.cancel();
        ui::abort();
    }
    set("TIPO_AMBIENTE", environment);
    // A substitute CTe points at the CTe it replaces.
    if (emProcessoSubstituicao) {
        set("TIPO_CTE", 3);
        set("CHAVE_ACESSO_REFERENCIADO", chaveAcessoReferenciada);
        set("ID_CTE_SUBSTITUIDO", idCteSubstituido);
        set("CTESUB_CH_ACESSO_CTE_ORIGINAL", DataSet.fieldByName(QStringLiteral("CHAVE_ACESSO_REFERENCIADO")).value());
        set("ORIGEM", QStringLiteral("M"));
        set("CTESUB_CH_ACESSO_CTE", DataSet.fieldByName(QStringLiteral("CHAVE_ACESSO_REFERENCIADO")).value());
    }
}

void TF_Cte::MainTableUpdateError(const db::DatabaseError& e, db::UpdateKind kind)
{
    // The modify statement touched no row: the managers or another user stored the CTe since it was read.
    if (kind == db::UpdateKind::Modify && UPD_MainTable->rowsAffected() == 0 && e.sqlState().isEmpty())
        throw db::DatabaseError(kChangedByAnotherStation);
}

void TF_Cte::MainTableBeforeDelete(db::Dataset& DataSet)
{
    if (DataSet.fieldByName(QStringLiteral("TIPO_CTE")).asInteger() != 1 || !F_CteDetalhe)
        return;
    db::Query* cargo = F_CteDetalhe->Q_CteCarga;
    if (cargo->active() && !cargo->isEmpty())
        cargo->del();
}

void TF_Cte::Q_ObservacoesAfterPost(db::Dataset&)
{
    // Applied in the caller's transaction (the editor's save), which commits or rolls it back.
    Q_Observacoes->applyUpdates();
}

void TF_Cte::cxgCTeDBTableView1CellDblClick() { editFromGrid(); }

void TF_Cte::cxgCTeDBTableView1CustomDrawCell(ui::CellDraw& Cell)
{
    if (Cell.selected)
        return;
    const QString status = cxgCTeDBTableView1->rowValue(Cell.row, QStringLiteral("situacao_descricao")).toString();
    if (status == QLatin1String("Autorizado"))
        Cell.textColor = CkbEmitidas->fontColor();
    else if (status == QLatin1String("Cancelado"))
        Cell.textColor = CkbCancelado->fontColor();
    else if (status == QLatin1String("Denegado"))
        Cell.textColor = CkbDenegado->fontColor();
    else
        Cell.textColor = CkbEmEmissao->fontColor();
}

// ---- ticks

void TF_Cte::markRows(const std::function<QVariant(const QVariant&)>& mark)
{
    const QVariant current = currentIdCte();
    db::Field& sel = MainTable->fieldByName(QStringLiteral("SEL"));
    MainTable->disableControls();
    try {
        const int rows = cxgCTeDBTableView1->rowCount();
        for (int r = 0; r < rows; ++r) {
            if (MainTable->locate(QStringLiteral("ID_CTE"), cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE"))))
                sel.setValue(mark(sel.value()));
        }
        if (!db::isNull(current))
            MainTable->locate(QStringLiteral("ID_CTE"), current);
    } catch (...) {
        MainTable->enableControls();
        throw;
    }
    MainTable->enableControls();
}

void TF_Cte::SelecionarCTes(int selecao)
{
    const QVariant current = currentIdCte();
    MainTable->close();
    MainTable->open();
    MainTable->first();
    if (!db::isNull(current))
        MainTable->locate(QStringLiteral("ID_CTE"), current);
    markRows([selecao](const QVariant&) { return QVariant(qint64(selecao)); });
}

void TF_Cte::InverterSelecaoRomaneios()
{
    markRows([](const QVariant& v) { return QVariant(qint64(v.toInt() == 1 ? 0 : 1)); });
}

void TF_Cte::b_SelecionarTodosClick() { SelecionarCTes(1); }
void TF_Cte::b_DesmarcarTodosClick() { SelecionarCTes(0); }
void TF_Cte::b_InverterSelecaoClick() { InverterSelecaoRomaneios(); }

void TF_Cte::btnExportaExcelClick()
{
    if (MainTable->active() && !MainTable->isEmpty())
        frame::ExportaGridExcel(cxgCTeDBTableView1);
}

} // namespace cte
