// Vehicles and drivers of the CTe: their pages, lists and dialogs, update statements, defaults and checks,
// the release checks of blocked drivers and vehicles, and the CIOT fields.
#include "cte/editor/detail_list.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_motorista.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_cte_detalhe_veiculo.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <memory>
#include <tuple>

namespace cte {

namespace {

// Keeps the vehicles and drivers of a CTe: it builds their two pages, lists, dialogs and write
// statements, and checks each row before it is stored. A button or popup item runs a list action,
// the action opens the dialog on the dataset, and the dataset's events fill in keys and defaults
// or refuse the row. The checks look up vehicle, owner, category, driver and company parameters
// through short-lived queries. Two further methods reload the lists and refuse a CTe with blocked
// drivers or with blocked or retired vehicles, and the CIOT handlers filter keys and fill in the
// responsible CNPJ.
const QString kCrLf = QStringLiteral("\r\n");

// Returns the query already open and owned by the caller. Fields taken from it by reference are
// valid only while that pointer lives, so callers keep it in a local variable. A null parameter
// compared with "=" matches no row, so a missing code gives an empty result and not an error.
std::unique_ptr<db::Query> openQuery(const QStringList& sql, const std::vector<std::pair<QString, QVariant>>& params)
{
    auto q = std::make_unique<db::Query>();
    q->setSql(sql);
    for (const auto& [name, value] : params)
        q->paramByName(name).setValue(value);
    q->open();
    return q;
}

// The way out of every failed check in this file. Callers put no return after it and rely on
// ui::abort() not coming back; if it did, the remaining checks would run and the row would be
// stored.
void refuse(const QString& text, ui::MsgKind kind)
{
    ui::messageDlg(text, kind, ui::mbOK);
    ui::abort();
}

// Null is tested apart from the number, so an unfilled field and a 0 or negative weight are
// refused alike.
bool emptyOrNotPositive(const db::Field& f) { return f.isNull() || f.asFloat() <= 0; }

} // namespace

// Called once the Q_ and DS_ members and pcTransporteGeral exist, since it uses them without
// creating them. The order inside matters too: buttons and grids come first because the lists take
// them as arguments.
void TF_CteDetalhe::setupVehiclesAndDrivers()
{
    tbsVeiculo = editor_detail::page(pcTransporteGeral, "tbsVeiculo", "Veículo");
    tbsMotorista = editor_detail::page(pcTransporteGeral, "tbsMotorista", "Motorista");

    // Each page: its buttons (and the vehicles' note) above the grid.
    const auto buttons = [](ui::Control* page, const char* panelName, const char* inserir, const char* alterar,
                            const char* excluir) {
        ui::Panel* bar = detail_lists::buttonBar(page, panelName);
        bar->setMargins(0);
        const auto button = [bar](const char* name, const char* caption, const char* hint) {
            auto* b = new ui::SpeedButton(bar, QLatin1String(name), QString::fromUtf8(caption));
            b->setHint(QString::fromUtf8(hint));
            return b;
        };
        // one after the other: they go into the row in creation order
        ui::SpeedButton* i = button(inserir, "Inserir", "Inserir um registro");
        ui::SpeedButton* a = button(alterar, "Alterar", "Alterar o registro selecionado");
        ui::SpeedButton* e = button(excluir, "Excluir", "Excluir o registro selecionado");
        // The three buttons share one type, so the order here must match the std::tie calls below;
        // a swap would compile and bind, say, the delete button as the alter button.
        return std::make_tuple(bar, i, a, e);
    };

    ui::Panel* barraVeiculo;
    std::tie(barraVeiculo, btnInserirVeiculo, btnAlterarVeiculo, btnExcluirVeiculo) =
        buttons(tbsVeiculo, "pnlBotoesVeiculo", "btnInserirVeiculo", "btnAlterarVeiculo", "btnExcluirVeiculo");
    // The note about the limit goes into the same row as the buttons, so it is created after them
    // and between the two spaces.
    barraVeiculo->addSpace(20);
    lblMaximoVeiculos = editor_detail::label(barraVeiculo, "lblMaximoVeiculos", "* Permitido no Máximo 4 Veículos");
    barraVeiculo->addSpace();
    grdVeiculo = detail_lists::listGrid(tbsVeiculo, "grdVeiculo", DS_CteVeiculo,
                                        {{"CODIGO_EQUIPAMENTO", "Código", 70},
                                         {"UF", "UF", 40},
                                         {"PLACA_VEICULO", "Placa", 90},
                                         {"RENAVAM", "RENAVAM", 110},
                                         {"TARA_KG", "Tara (KG)", 90},
                                         {"CAPACIDADE_KG", "Capacidade (KG)", 120},
                                         {"CAPACIDADE_M3", "Capacidade (M3)", 120}});

    ui::Panel* barraMotorista;
    std::tie(barraMotorista, btnInserirMotorista, btnAlterarMotorista, btnExcluirMotorista) = buttons(
        tbsMotorista, "pnlBotoesMotorista", "btnInserirMotorista", "btnAlterarMotorista", "btnExcluirMotorista");
    barraMotorista->addSpace();
    grdMotorista = detail_lists::listGrid(tbsMotorista, "grdMotorista", DS_CteMotorista,
                                          {{"CPF", "CPF", 130}, {"NOME", "Nome Motorista", 400}});

    // The list callbacks below use these dialogs through the form's members when an action runs,
    // so both must be created before the user can click.
    F_CteDetalheVeiculo = ui::createForm<TF_CteDetalheVeiculo>(*this);
    F_CteDetalheMotorista = ui::createForm<TF_CteDetalheMotorista>(*this);
    const int todas = DetailList::Insert | DetailList::Alter | DetailList::Delete;
    lstVeiculo = new DetailList(*this, {btnInserirVeiculo, btnAlterarVeiculo, btnExcluirVeiculo}, todas);
    ppVeiculo = lstVeiculo->attachGrid(grdVeiculo, QStringLiteral("ppVeiculo"));
    lstVeiculo->onInsert = [this] { F_CteDetalheVeiculo->NovoRegistro(Q_CteVeiculo); };
    // An empty list has no row to alter or delete, so these two callbacks check for that before
    // opening the dialog.
    lstVeiculo->onAlter = [this] {
        if (!Q_CteVeiculo->isEmpty())
            F_CteDetalheVeiculo->AlteraRegistro(Q_CteVeiculo);
    };
    lstVeiculo->onDelete = [this] {
        if (!Q_CteVeiculo->isEmpty())
            F_CteDetalheVeiculo->ExcluiRegistro(Q_CteVeiculo, true, ui::mrNo);
    };
    lstMotorista = new DetailList(*this, {btnInserirMotorista, btnAlterarMotorista, btnExcluirMotorista}, todas);
    ppMotorista = lstMotorista->attachGrid(grdMotorista, QStringLiteral("ppMotorista"));
    lstMotorista->onInsert = [this] { F_CteDetalheMotorista->NovoRegistro(Q_CteMotorista); };
    lstMotorista->onAlter = [this] {
        if (!Q_CteMotorista->isEmpty())
            F_CteDetalheMotorista->AlteraRegistro(Q_CteMotorista);
    };
    lstMotorista->onDelete = [this] {
        if (!Q_CteMotorista->isEmpty())
            F_CteDetalheMotorista->ExcluiRegistro(Q_CteMotorista, true, ui::mrNo);
    };

    UPD_CteVeiculo = add(new db::UpdateSql(QStringLiteral("UPD_CteVeiculo")));
    // The parameters carry the names of the dataset's fields. A new column has to be added here
    // and in the update statement, or it would be stored by one of them only.
    UPD_CteVeiculo->insertSql = db::sqlLines(uR"sql(
        INSERT INTO talmo_fis.cte_veiculo
          (id_cte_veiculo, id_cte, codigo_equipamento, placa_veiculo, uf, renavam, tara_kg, capacidade_kg,
           capacidade_m3, tipo_propriedade_veiculo, tipo_proprietario, cnpj_cpf_proprietario, inscricao_proprietario,
           rntrc_proprietario, razao_social_proprietario, uf_proprietario, tipo_rodado)
        VALUES
          (:ID_CTE_VEICULO, :ID_CTE, :CODIGO_EQUIPAMENTO, :PLACA_VEICULO, :UF, :RENAVAM, :TARA_KG, :CAPACIDADE_KG,
           :CAPACIDADE_M3, :TIPO_PROPRIEDADE_VEICULO, :TIPO_PROPRIETARIO, :CNPJ_CPF_PROPRIETARIO,
           :INSCRICAO_PROPRIETARIO, :RNTRC_PROPRIETARIO, :RAZAO_SOCIAL_PROPRIETARIO, :UF_PROPRIETARIO, :TIPO_RODADO)
        )sql");
    // The row is found by the key it had when read (OLD_), while the SET part writes the present
    // one, so even a changed key still reaches the stored row.
    UPD_CteVeiculo->modifySql = db::sqlLines(uR"sql(
        UPDATE talmo_fis.cte_veiculo
           SET id_cte_veiculo = :ID_CTE_VEICULO, id_cte = :ID_CTE, codigo_equipamento = :CODIGO_EQUIPAMENTO,
               placa_veiculo = :PLACA_VEICULO, uf = :UF, renavam = :RENAVAM, tara_kg = :TARA_KG,
               capacidade_kg = :CAPACIDADE_KG, capacidade_m3 = :CAPACIDADE_M3,
               tipo_propriedade_veiculo = :TIPO_PROPRIEDADE_VEICULO, tipo_proprietario = :TIPO_PROPRIETARIO,
               cnpj_cpf_proprietario = :CNPJ_CPF_PROPRIETARIO, inscricao_proprietario = :INSCRICAO_PROPRIETARIO,
               rntrc_proprietario = :RNTRC_PROPRIETARIO, razao_social_proprietario = :RAZAO_SOCIAL_PROPRIETARIO,
               uf_proprietario = :UF_PROPRIETARIO, tipo_rodado = :TIPO_RODADO
         WHERE id_cte_veiculo = :OLD_ID_CTE_VEICULO
        )sql");
    UPD_CteVeiculo->deleteSql = db::sqlLines(uR"sql(
        DELETE FROM talmo_fis.cte_veiculo WHERE id_cte_veiculo = :OLD_ID_CTE_VEICULO
        )sql");
    Q_CteVeiculo->updateObject = UPD_CteVeiculo;
    // The three events run in this order for a new vehicle: the limit is checked before the row
    // exists, defaults follow once it does, and the full check waits until it is posted.
    Q_CteVeiculo->beforeInsert = [this](db::Dataset& ds) { Q_CteVeiculoBeforeInsert(ds); };
    Q_CteVeiculo->afterInsert = [this](db::Dataset& ds) { Q_CteVeiculoAfterInsert(ds); };
    Q_CteVeiculo->beforePost = [this](db::Dataset& ds) { Q_CteVeiculoBeforePost(ds); };

    UPD_CteMotorista = add(new db::UpdateSql(QStringLiteral("UPD_CteMotorista")));
    UPD_CteMotorista->insertSql = db::sqlLines(uR"sql(
        INSERT INTO talmo_fis.cte_motorista (id_cte_motorista, id_cte, codigo_motorista, cpf, nome)
        VALUES (:ID_CTE_MOTORISTA, :ID_CTE, :CODIGO_MOTORISTA, :CPF, :NOME)
        )sql");
    UPD_CteMotorista->modifySql = db::sqlLines(uR"sql(
        UPDATE talmo_fis.cte_motorista
           SET id_cte_motorista = :ID_CTE_MOTORISTA, id_cte = :ID_CTE, codigo_motorista = :CODIGO_MOTORISTA,
               cpf = :CPF, nome = :NOME
         WHERE id_cte_motorista = :OLD_ID_CTE_MOTORISTA
        )sql");
    UPD_CteMotorista->deleteSql = db::sqlLines(uR"sql(
        DELETE FROM talmo_fis.cte_motorista WHERE id_cte_motorista = :OLD_ID_CTE_MOTORISTA
        )sql");
    Q_CteMotorista->updateObject = UPD_CteMotorista;
    // Drivers have no before-insert event, as there is no limit on their number.
    Q_CteMotorista->afterInsert = [this](db::Dataset& ds) { Q_CteMotoristaAfterInsert(ds); };
    Q_CteMotorista->beforePost = [this](db::Dataset& ds) { Q_CteMotoristaBeforePost(ds); };
}

void TF_CteDetalhe::btnInserirVeiculoClick() { lstVeiculo->insert(); }

void TF_CteDetalhe::btnAlterarVeiculoClick() { lstVeiculo->alter(); }

void TF_CteDetalhe::btnExcluirVeiculoClick() { lstVeiculo->remove(); }

void TF_CteDetalhe::btnInserirMotoristaClick() { lstMotorista->insert(); }

void TF_CteDetalhe::btnAlterarMotoristaClick() { lstMotorista->alter(); }

void TF_CteDetalhe::btnExcluirMotoristaClick() { lstMotorista->remove(); }

void TF_CteDetalhe::Q_CteVeiculoBeforeInsert(db::Dataset& DataSet)
{
    // With 3 vehicles the fourth is let in; with 4 the insert is refused. As this happens before
    // the row is begun, no sequence number is used up.
    if (DataSet.recordCount() >= 4)
        refuse(QStringLiteral("ATENÇÃO: São permitidos apenas até 4 (quatro) veículos cadastrados por CT-e!"),
               ui::mtInformation);
}

void TF_CteDetalhe::Q_CteVeiculoAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_VEICULO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_veiculo"))));
    // The starting ownership is "P", which the category rule in the before-post check compares
    // with the kind of trip.
    DataSet.fieldByName(QStringLiteral("TIPO_PROPRIEDADE_VEICULO")).setAsString(QStringLiteral("P"));
    DataSet.fieldByName(QStringLiteral("TIPO_PROPRIETARIO")).setAsString(QStringLiteral("J"));
    // These zeros are placeholders that the before-post check refuses, so the user has to enter
    // all three figures before the row can be stored.
    for (const char* f : {"TARA_KG", "CAPACIDADE_KG", "CAPACIDADE_M3"})
        DataSet.fieldByName(QLatin1String(f)).setAsInteger(0);
}

// Runs the field checks first and one at a time, so the user gets the message for the first gap
// only and no query is made for an incomplete row. The comparison of category and ownership comes
// last.
void TF_CteDetalhe::Q_CteVeiculoBeforePost(db::Dataset& DataSet)
{
    // Returns a reference to the field of the row being posted; the explicit return type keeps the
    // lambda from copying the field.
    const auto f = [&DataSet](const char* name) -> db::Field& { return DataSet.fieldByName(QLatin1String(name)); };
    if (f("PLACA_VEICULO").asString().trimmed().isEmpty())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a Placa do Veículo"), ui::mtInformation);
    if (f("UF").asString().isEmpty())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a UF da Placa do Veículo"), ui::mtInformation);
    if (f("RENAVAM").asString().isEmpty())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar o RENAVAM do Veículo!"), ui::mtInformation);
    if (emptyOrNotPositive(f("TARA_KG")))
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a Tara do Veículo!"), ui::mtInformation);
    if (emptyOrNotPositive(f("CAPACIDADE_KG")))
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a Capacidade em Kg do Veículo!"), ui::mtInformation);
    if (emptyOrNotPositive(f("CAPACIDADE_M3")))
        refuse(QStringLiteral("ATENÇÃO: É necessário informar a Capacidade em M3 do Veículo!"), ui::mtInformation);

    // The category rule: an active tractor unit with an owner only.
    const auto tractor = openQuery(db::sqlLines(uR"sql(
        SELECT e.codigo_equipamento
          FROM talmo_fro.equipamento e
          JOIN talmo_fro.proprietario p ON p.codigo_proprietario = e.codigo_proprietario
          LEFT JOIN talmo_ven.transportadora t ON t.id_entidade =
               (SELECT MIN(en.id_entidade) FROM talmo_ven.entidade en WHERE en.cpf_cnpj = p.cnpj_cpf)
         WHERE e.codigo_equipamento = :CODIGO_EQUIPAMENTO
           AND e.ativo_inativo = 'A'
           AND e.tipo_rodado = 3
        )sql"),
                                   {{QStringLiteral("CODIGO_EQUIPAMENTO"), f("CODIGO_EQUIPAMENTO").value()}});
    // No row means that the rule does not apply: the code is empty or unknown, the vehicle is not
    // active, it has no owner on record, or its tipo_rodado is not 3. The row is then stored on
    // the field checks alone.
    if (tractor->isEmpty())
        return;
    const auto category = openQuery(db::sqlLines(uR"sql(
        SELECT c.gerar_contas_pagar, c.gerar_conta_corrente_entidade, c.descricao
          FROM talmo_fis.categoria_cte c
         WHERE c.id_categoria_cte = :ID_CATEGORIA_CTE
        )sql"),
                                    {{QStringLiteral("ID_CATEGORIA_CTE"), field("ID_CATEGORIA_CTE").value()}});
    // A CTe without a category, or with an unknown one, has nothing to compare with, so the
    // vehicle passes.
    if (category->isEmpty())
        return;
    // Text for the messages only: category 12 described as "Frota" reads "12 - Frota".
    const QString categoria = QString::number(field("ID_CATEGORIA_CTE").asInteger()) + QStringLiteral(" - ")
                              + category->fieldByName(QStringLiteral("DESCRICAO")).asString();
    const db::Field& contaCorrente = category->fieldByName(QStringLiteral("GERAR_CONTA_CORRENTE_ENTIDADE"));
    const QString tipo = f("TIPO_PROPRIEDADE_VEICULO").asString();
    // The common start of both messages; each refusal below adds the kind of trip and the
    // ownership it calls for.
    const QString inicio = QStringLiteral("ATENÇÃO. A Categoria informada ") + categoria
                           + QStringLiteral(" identifica que a Viagem CTe é de") + QLatin1Char('\r');
    // A category with the flag at 1 means a subcontracted trip, which must not use an own vehicle.
    // So 1 with "P" is refused here, while 1 with "T" passes.
    if (tipo == QLatin1String("P") && !contaCorrente.isNull() && contaCorrente.asInteger() == 1)
        refuse(inicio
                   + QStringLiteral("Subcontratação portando o veículo tem que ser do Tipo Terceiro. Por Favor "
                                    "Verifique!"),
               ui::mtWarning);
    // The reverse case, where null counts as 0: 0 or null with "T" is refused, 0 or null with "P"
    // passes. The null test in the condition above keeps the two cases apart.
    if (tipo == QLatin1String("T") && (contaCorrente.isNull() || contaCorrente.asInteger() == 0))
        refuse(inicio + QStringLiteral("Frota portando o veículo tem que ser do Tipo Próprio. Por Favor Verifique!"),
               ui::mtWarning);
}

void TF_CteDetalhe::Q_CteMotoristaAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    // Drawn when the row is begun, so the key is already there when the insert statement runs.
    DataSet.fieldByName(QStringLiteral("ID_CTE_MOTORISTA"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_motorista"))));
}

// Checks in steps: the typed CPF and name, then block, licence and insurance from the employee's
// record, then whether the driver is still active. A driver without a code passes on CPF and name
// alone, since the employee query finds nothing and the last step is skipped.
void TF_CteDetalhe::Q_CteMotoristaBeforePost(db::Dataset& DataSet)
{
    if (DataSet.fieldByName(QStringLiteral("CPF")).asString().trimmed().isEmpty())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar o CPF do motorista!"), ui::mtInformation);
    if (DataSet.fieldByName(QStringLiteral("NOME")).asString().trimmed().isEmpty())
        refuse(QStringLiteral("ATENÇÃO: É necessário informar o Nome do motorista!"), ui::mtInformation);

    const auto parametros = openQuery(db::sqlLines(uR"sql(
        SELECT p.obrigatorio_motorista_cte, p.valida_seguro_motorista, p.dias_alerta_vecto_seguro
          FROM talmo_ven.parametros p
         WHERE p.codigo_empresa = :CODIGO_EMPRESA
        )sql"),
                                      {{QStringLiteral("CODIGO_EMPRESA"), field("CODIGO_EMPRESA").value()}});
    // A company without a parameter row reads as 0 throughout, which switches the licence and
    // insurance checks off.
    const auto parametro = [&parametros](const char* name) {
        return parametros->isEmpty() ? 0 : parametros->fieldByName(QLatin1String(name)).asInteger();
    };

    const db::Field& codigo = DataSet.fieldByName(QStringLiteral("CODIGO_MOTORISTA"));
    // Q_validamotorista: a missing date counts as yesterday, so as not valid.
    const auto valida = openQuery(db::sqlLines(uR"sql(
        SELECT CASE WHEN trunc(coalesce(f.data_validade_cnh, current_date - 1)) >= current_date THEN 1 ELSE 0 END
                 data_chn_valida,
               CASE WHEN trunc(coalesce(f.data_vigencia_seguro, current_date - 1)) >= current_date THEN 1 ELSE 0 END
                 data_seguro_valida,
               f.data_vigencia_seguro, f.id_seguradora, f.codigo_seguro, f.situacao_bloqueio,
               s.nome nome_seguradora
          FROM talmo_rh.funcionario f
          LEFT JOIN talmo_fis.seguradora s ON s.id_seguradora = f.id_seguradora
         WHERE f.codigo_funcionario = :CODIGO_FUNCIONARIO
        )sql"),
                                  {{QStringLiteral("CODIGO_FUNCIONARIO"), codigo.value()}});
    // Short access to the employee's row; it may be used only inside the block below, where the
    // query is known to have one.
    const auto v = [&valida](const char* name) -> db::Field& { return valida->fieldByName(QLatin1String(name)); };
    const QString inativo = QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o "
                                           "Cadastro de Entidades! ");
    // A code that is not on record skips this block and is caught by the active-driver check
    // further down.
    if (!valida->isEmpty()) {
        // A block refuses the driver whatever the company parameters say; the licence and
        // insurance checks below depend on them.
        if (v("SITUACAO_BLOQUEIO").asString() == QLatin1String("B"))
            refuse(QStringLiteral("Motorista se encontra Bloqueado, Verifique o Cadastro de Histórico Bloqueio!"),
                   ui::mtWarning);
        // The date comparison was made in the query, so the database's date decides and not the
        // workstation's clock. A missing licence date gives 0 there and is refused here with the
        // expired ones.
        if (parametro("OBRIGATORIO_MOTORISTA_CTE") == 1 && v("DATA_CHN_VALIDA").asInteger() == 0)
            refuse(QStringLiteral("A validade da CNH está expirada ou não foi preenchida! Por favor, verifique o "
                                  "cadastro do motorista!"),
                   ui::mtWarning);
        if (parametro("VALIDA_SEGURO_MOTORISTA") == 1) {
            const QString seguradora = v("NOME_SEGURADORA").asString();
            // The order goes from insurer to policy code to date, because the later two messages
            // name the insurer and need it to be on record.
            if (v("ID_SEGURADORA").isNull())
                refuse(QStringLiteral("A Seguradora do Motorista não foi preenchida! Por favor, verifique o cadastro "
                                      "Entidade Funcionário ou Terceiros!"),
                       ui::mtError);
            if (v("CODIGO_SEGURO").asString().isEmpty())
                refuse(QStringLiteral("O Código do Seguro (") + seguradora
                           + QStringLiteral(") do Motorista não foi preenchido! Por favor, verifique o cadastro "
                                            "Entidade Funcionário ou Terceiros!"),
                       ui::mtError);
            // Also refuses a missing date, which the query turns into yesterday. The code below
            // can therefore count on having a real date to work with.
            if (v("DATA_SEGURO_VALIDA").asInteger() == 0)
                refuse(QStringLiteral("A validade do Seguro (") + seguradora
                           + QStringLiteral(") está expirada! Por favor, verifique o cadastro Entidade Funcionário ou "
                                            "Terceiros!"),
                       ui::mtError);
            const QDate vigencia = v("DATA_VIGENCIA_SEGURO").asDate();
            // Counts from the server's date to the end of the insurance, so the result grows with
            // the time left.
            const qint64 dias = frame::DataHoraServidor().date().daysTo(vigencia);
            // A warning only: there is no abort, so the row is still stored. With a limit of 10,
            // insurance ending in 7 days gives 7 <= 10 and the message appears; with 30 days left
            // nothing is shown.
            if (dias <= parametro("DIAS_ALERTA_VECTO_SEGURO"))
                ui::messageDlg(QStringLiteral("ATENÇÃO! O Seguro (") + seguradora
                                   + QStringLiteral(") do Motorista irá expirar em ")
                                   + vigencia.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.'),
                               ui::mtWarning, ui::mbOK);
        }
    }

    // A code not among the active employees has no entity: it is reported as an inactive driver.
    if (!codigo.isNull() && codigo.asInteger() != 0) {
        const auto ativo = openQuery(db::sqlLines(uR"sql(
            SELECT f.id_entidade FROM talmo_rh.v_funcionario_ativo f WHERE f.codigo_funcionario = :CODIGO_FUNCIONARIO
            )sql"),
                                     {{QStringLiteral("CODIGO_FUNCIONARIO"), codigo.value()}});
        // The tests run from left to right, so the field is read only if there is a row, and
        // EntidadeAtiva is called only with an entity that is not null. All three outcomes give
        // the same message.
        if (ativo->isEmpty() || ativo->fieldByName(QStringLiteral("ID_ENTIDADE")).isNull()
            || frame::EntidadeAtiva(ativo->fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat()) == 0)
            refuse(inativo, ui::mtError);
    }
}

// Collects every blocked driver before refusing, so that one message names them all. It works on
// Q_CteMotorista itself and not on a copy, so the list is reloaded and its current row has moved
// when the method ends.
void TF_CteDetalhe::validaMotoristasBloqueados()
{
    // Closed first so that the reopening reads the rows of the present ID_CTE, with the block
    // status as it now stands in the database.
    Q_CteMotorista->close();
    Q_CteMotorista->paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    Q_CteMotorista->open();
    QStringList bloqueados;
    for (Q_CteMotorista->first(); !Q_CteMotorista->eof(); Q_CteMotorista->next())
        if (Q_CteMotorista->fieldByName(QStringLiteral("SITUACAO_BLOQUEIO")).asString() == QLatin1String("B"))
            bloqueados << Q_CteMotorista->fieldByName(QStringLiteral("CODIGO_MOTORISTA")).asString()
                              + QStringLiteral(" - ") + Q_CteMotorista->fieldByName(QStringLiteral("NOME")).asString();
    if (!bloqueados.isEmpty())
        refuse(QStringLiteral("Atenção!") + kCrLf + QStringLiteral("Motorista(s):")
                   + bloqueados.join(QStringLiteral(", ")) + kCrLf
                   + QStringLiteral(" Estão bloqueado(s), Verifique o Histórico Bloqueio de Transportes"),
               ui::mtWarning);
}

// Works like the drivers' check but sorts the vehicles into two groups, blocked and retired, each
// with its own message.
void TF_CteDetalhe::validaVeiculosBloqueados()
{
    Q_CteVeiculo->close();
    Q_CteVeiculo->paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    Q_CteVeiculo->open();
    QStringList bloqueados, baixados;
    for (Q_CteVeiculo->first(); !Q_CteVeiculo->eof(); Q_CteVeiculo->next()) {
        const QString descricao = Q_CteVeiculo->fieldByName(QStringLiteral("DESCRICAO_EQUIPAMENTO")).asString();
        // A vehicle that is both blocked and retired is listed as blocked only, since the date is
        // looked at just for the others.
        if (Q_CteVeiculo->fieldByName(QStringLiteral("SITUACAO_BLOQUEIO")).asString() == QLatin1String("B"))
            bloqueados << descricao;
        else if (!Q_CteVeiculo->fieldByName(QStringLiteral("DATA_BAIXA")).isNull())
            baixados << descricao;
    }
    // Blocked vehicles are reported first and end the method. With one blocked and one retired
    // vehicle the user sees the second message only after the block is lifted and the check is run
    // again.
    if (!bloqueados.isEmpty())
        refuse(QStringLiteral("Atenção!") + kCrLf + QStringLiteral("Veículo(s):")
                   + bloqueados.join(QStringLiteral(", ")) + kCrLf
                   + QStringLiteral(" Estão bloqueado(s), Verifique o Histórico Bloqueio de Transportes!"),
               ui::mtWarning);
    if (!baixados.isEmpty())
        refuse(QStringLiteral("Atenção!") + kCrLf + QStringLiteral("Veículo(s):") + baixados.join(QStringLiteral(", "))
                   + kCrLf + QStringLiteral(" Estão Baixados(s), Verifique o Cadastro de Bens!"),
               ui::mtWarning);
}

// Serves both CIOT edits. It is called from a lambda that captures nothing, so it has to stay a
// static method and cannot use the form's fields.
void TF_CteDetalhe::dbeCIOTKeyPress(QChar& Key)
{
    const ushort c = Key.unicode();
    // isDigit() also accepts digits of other scripts, so the limit of 128 narrows it to 0 to 9.
    // The codes let through are backspace (8) and the control characters of Ctrl+C (3), Ctrl+X
    // (24) and Ctrl+V (22). Setting the key to 0 drops the character.
    if (!(Key.isDigit() && c < 128) && c != 8 && c != 3 && c != 24 && c != 22)
        Key = QChar(0);
}

// Fills in the responsible CNPJ from the emitter at each exit that leaves a registration number,
// replacing what the field held before.
void TF_CteDetalhe::dbeCIOTExit()
{
    // Leaves before the row is touched, so passing through the empty field does not put the CTe
    // into edit state.
    if (field("REGISTRO_CIOT").asString().isEmpty())
        return;
    db::Dataset& row = *F_Cte.MainTable;
    // A field can be written only while its row is being edited or inserted. A row already in one
    // of these states is left as it is.
    if (row.state() != db::DatasetState::Edit && row.state() != db::DatasetState::Insert)
        row.edit();
    field("CNPJ_RESPONSAVEL_CIOT").setAsString(frame::SomenteNumeros(field("EMITENTE_CNPJ").asString()));
}

} // namespace cte
