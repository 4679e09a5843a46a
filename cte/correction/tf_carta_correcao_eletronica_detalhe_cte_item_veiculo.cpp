// The item editor's vehicle and driver groups: panels, searches, the code edits' exits, the insertion of
// a new vehicle, and their item rows.
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_fichas.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_veiculo_sql.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

namespace {

using cce_item::Tipo;

using cce_item::informa;
using cce_item::numero;
using cce_item::texto;

// Addresses of the window's label pointers rather than the labels, because constroiVeiculo has yet
// to create them and stores each one through its address. mostraVeiculo later reaches the same
// labels by the same path. rotulos() fills the struct by position and the members share one type,
// so a swapped pair would compile and show values under the wrong caption.
struct RotulosVeiculo {
    ui::Label** placa;
    ui::Label** uf;
    ui::Label** renavam;
    ui::Label** tara;
    ui::Label** capacidadeKg;
    ui::Label** capacidadeM3;
    ui::Label** tipoVeiculo;
    ui::Label** tipoProprietario;
    ui::Label** cnpj;
    ui::Label** inscricao;
    ui::Label** rntrc;
    ui::Label** razaoSocial;
    ui::Label** ufProprietario;
};

// Creates one vehicle sheet from the table below and hands every label back to the window. The
// prefix keeps the two sheets' object names apart: "VeiculoAtual" with "Placa" gives
// lblVeiculoAtualPlaca.
void constroiVeiculo(ui::Control* painel, const QString& prefixo, const RotulosVeiculo& r)
{
    // 13 is the number of entries in linhas and has to change with it. The 16 is also passed to
    // each linhaFicha below, so keep the two equal.
    ui::PlacedPanel* f = cce_item::ficha(painel, QStringLiteral("fch") + prefixo, 13, 16);
    const struct {
        ui::Label** rotulo;
        const char* campo;
        const char* caption;
    } linhas[] = {
        {r.placa, "Placa", "Placa"},
        {r.uf, "UF", "UF"},
        {r.renavam, "Renavam", "Renavam"},
        {r.tara, "Tara", "Tara (Kg)"},
        {r.capacidadeKg, "CapacidadeKg", "Capacidade (Kg)"},
        {r.capacidadeM3, "CapacidadeM3", "Capacidade (M3)"},
        {r.tipoVeiculo, "TipoVeiculo", "Tipo"},
        {r.tipoProprietario, "TipoProprietario", "Tipo Proprietário"},
        {r.cnpj, "CNPJ", "CNPJ/CPF"},
        {r.inscricao, "InscricaoEstadual", "Inscrição Estadual"},
        {r.rntrc, "RNTRC", "RNTRC"},
        {r.razaoSocial, "RazaoSocial", "Razão Social"},
        {r.ufProprietario, "UFProprietario", "UF Proprietário"},
    };
    int i = 0;
    // The captions hold accented letters and are decoded as UTF-8; the name parts are plain ASCII.
    // The array order is the order of the rows on the sheet.
    for (const auto& l : linhas)
        *l.rotulo = cce_item::linhaFicha(f, i++, QString::fromUtf8(l.caption),
                                         QStringLiteral("lbl") + prefixo + QLatin1String(l.campo), 16);
}

// A null query blanks all the captions, which is how the two limpa methods for vehicles empty a
// sheet. Otherwise the query must stand on a row and carry each column named here, whether it came
// from veiculoAtual() or novoVeiculo().
void mostraVeiculo(const RotulosVeiculo& r, const db::Query* q)
{
    const auto t = [q](const char* campo) { return q ? texto(*q, campo) : QString(); };
    (*r.placa)->setCaption(t("NUMERO_PLACA"));
    (*r.uf)->setCaption(t("UF_PLACA"));
    (*r.renavam)->setCaption(t("RENAVAM"));
    (*r.tara)->setCaption(t("TARA_KG"));
    (*r.capacidadeKg)->setCaption(t("CAPACIDADE_CARGA"));
    (*r.capacidadeM3)->setCaption(t("CAPACIDADE_M3"));
    (*r.tipoVeiculo)->setCaption(t("DESCRICAO_TIPO_PROPRIETARIO"));
    (*r.tipoProprietario)->setCaption(t("TIPO_PROPRIETARIO"));
    (*r.cnpj)->setCaption(t("CNPJ_CPF"));
    (*r.inscricao)->setCaption(t("INSCRICAO_ESTADUAL"));
    (*r.rntrc)->setCaption(t("RNTRC"));
    (*r.razaoSocial)->setCaption(t("DESCRICAO"));
    (*r.ufProprietario)->setCaption(t("UF"));
}

// The labels of the current or the new vehicle.
RotulosVeiculo rotulos(TF_CartaCorrecaoEletronicaDetalheCTeItem& w, bool atual)
{
    // Same order as the members of RotulosVeiculo, here and in the list below.
    if (atual)
        return {&w.lblVeiculoAtualPlaca, &w.lblVeiculoAtualUF, &w.lblVeiculoAtualRenavam, &w.lblVeiculoAtualTara,
                &w.lblVeiculoAtualCapacidadeKg, &w.lblVeiculoAtualCapacidadeM3, &w.lblVeiculoAtualTipoVeiculo,
                &w.lblVeiculoAtualTipoProprietario, &w.lblVeiculoAtualCNPJ, &w.lblVeiculoAtualInscricaoEstadual,
                &w.lblVeiculoAtualRNTRC, &w.lblVeiculoAtualRazaoSocial, &w.lblVeiculoAtualUFProprietario};
    return {&w.lblNovoVeiculoPlaca, &w.lblNovoVeiculoUF, &w.lblNovoVeiculoRenavam, &w.lblNovoVeiculoTara,
            &w.lblNovoVeiculoCapacidadeKg, &w.lblNovoVeiculoCapacidadeM3, &w.lblNovoVeiculoTipoVeiculo,
            &w.lblNovoVeiculoTipoProprietario, &w.lblNovoVeiculoCNPJ, &w.lblNovoVeiculoInscricaoEstadual,
            &w.lblNovoVeiculoRNTRC, &w.lblNovoVeiculoRazaoSocial, &w.lblNovoVeiculoUFProprietario};
}

// A vehicle row into its record (key and item number are the caller's).
void preencheVeiculo(TVeiculo& v, const db::Query& q)
{
    v.codigoEquipamento = numero(q, "CODIGO_EQUIPAMENTO");
    v.renavam = texto(q, "RENAVAM");
    v.placaVeiculo = texto(q, "NUMERO_PLACA");
    v.tarakg = numero(q, "TARA_KG");
    v.capacidadeKg = numero(q, "CAPACIDADE_CARGA");
    v.capacidadeM3 = numero(q, "CAPACIDADE_M3");
    v.tipoPropriedadeVeiculo = texto(q, "TIPO_PROPRIETARIO_VEICULO");
    v.tipoVeiculo = 0;
    v.tipoRodado = texto(q, "TIPO_RODADO");
    v.tipoCarroceria = texto(q, "TIPO_CARROCERIA");
    v.uf = texto(q, "UF_PLACA");
    v.cnpjCpfProprietario = texto(q, "CNPJ_CPF");
    // Keeps null apart from an empty text, because gravaVeiculo compares this field as
    // Tipo::Variante, where the two differ.
    const db::Field& rntrc = q.fieldByName(QStringLiteral("RNTRC"));
    v.rntrcProprietario = rntrc.isNull() ? QVariant() : QVariant(rntrc.asString());
    v.razaoSocialProprietario = texto(q, "DESCRICAO");
    v.inscricaoProprietario = texto(q, "INSCRICAO_ESTADUAL");
    v.ufProprietario = texto(q, "UF");
    v.tipoProprietario = texto(q, "TIPO_PROPRIETARIO");
}

} // namespace

// Has to run before any exit or limpa method of these groups, since those use the labels created
// here without testing them. The panels and the check box must already exist.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::construirGruposVeiculo()
{
    constroiVeiculo(pnlVeiculoAtual, QStringLiteral("VeiculoAtual"), rotulos(*this, true));
    constroiVeiculo(pnlVeiculoNovo, QStringLiteral("NovoVeiculo"), rotulos(*this, false));
    ui::PlacedPanel* f = cce_item::ficha(pnlMotoristaAtual, QStringLiteral("fchMotoristaAtual"), 2);
    lblMotoristaAtualCPF = cce_item::linhaFicha(f, 0, QStringLiteral("CPF"), QStringLiteral("lblMotoristaAtualCPF"));
    lblMotoristaAtualNome = cce_item::linhaFicha(f, 1, QStringLiteral("Nome"), QStringLiteral("lblMotoristaAtualNome"));
    f = cce_item::ficha(pnlMotoristaNovo, QStringLiteral("fchNovoMotorista"), 2);
    lblNovoMotoristaCPF = cce_item::linhaFicha(f, 0, QStringLiteral("CPF"), QStringLiteral("lblNovoMotoristaCPF"));
    lblNovoMotoristaNome = cce_item::linhaFicha(f, 1, QStringLiteral("Nome"), QStringLiteral("lblNovoMotoristaNome"));

    // One query object serves both novoMotoristaExit and gravaMotorista; each sets its parameters
    // and reopens it before reading.
    Q_validamotorista = add(new db::Query(QStringLiteral("Q_validamotorista")));
    Q_validamotorista->setSql(cce_item_sql::validaMotorista());
    ckbInserirNovoVeiculo->onClick = [this] { ckbInserirNovoVeiculoClick(); };
}

// Record and captions are cleared together, so the screen never shows a vehicle the record no
// longer holds.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaVeiculoAtual()
{
    rVeiculoAtual = veiculoLimpo();
    mostraVeiculo(rotulos(*this, true), nullptr);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovoVeiculo()
{
    rNovoVeiculo = veiculoLimpo();
    mostraVeiculo(rotulos(*this, false), nullptr);
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaMotoristaAtual()
{
    rMotoristaAtual = motoristaLimpo();
    lblMotoristaAtualCPF->setCaption(QString());
    lblMotoristaAtualNome->setCaption(QString());
}

// Leaves the record that gravaMotorista tests by its code before it writes anything.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovoMotorista()
{
    rNovoMotorista = motoristaLimpo();
    lblNovoMotoristaCPF->setCaption(QString());
    lblNovoMotoristaNome->setCaption(QString());
}

// Loads the CTe's vehicle that is to be corrected. Its row key and position are kept here because
// novoVeiculoExit copies them to the replacement.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::veiculoAtualExit()
{
    const double codigo = edtValorAtual->value();
    // No current vehicle means nothing to replace, so the new one goes too.
    if (codigo <= 0) {
        limpaVeiculoAtual();
        limpaNovoVeiculo();
        return;
    }
    auto q = cce_item::consulta(cce_item_sql::veiculoAtual(), {{"ID_CTE", vIdCTe}, {"CODIGO_EQUIPAMENTO", codigo}});
    if (q->isEmpty()) {
        informa(QStringLiteral("ATENÇÃO: Veículo não cadastrado!"));
        // Cleared before the abort, since nothing after ui::abort runs.
        limpaVeiculoAtual();
        limpaNovoVeiculo();
        ui::abort();
    }
    mostraVeiculo(rotulos(*this, true), q.get());
    preencheVeiculo(rVeiculoAtual, *q);
    // These two tell which vehicle row of the CTe the correction refers to; preencheVeiculo leaves
    // them alone.
    rVeiculoAtual.idCteVeiculo = numero(*q, "ID_CTE_VEICULO");
    rVeiculoAtual.numeroItemAlterado = int(numero(*q, "SEQUENCIAL"));
    // a new vehicle belongs to the current one it was chosen for
    if (codigo != ValorAtualOLD) {
        // Leaving the edit with the same code keeps the new vehicle. With ValorAtualOLD at 120,
        // leaving with 120 changes nothing, while leaving with 135 resets the new code to 0 and
        // empties its record.
        edtNovoValor->setValue(0);
        limpaNovoVeiculo();
    }
}

// Checks the new vehicle's code and, only if nothing refuses it, fills its captions and record.
// With the insertion box ticked it also looks for clashes in the CTe and in the letter, and works
// out a position. When replacing, it takes key and position from rVeiculoAtual, so the current
// vehicle must have been loaded first.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::novoVeiculoExit()
{
    const double codigo = edtNovoValor->value();
    if (codigo <= 0) {
        limpaNovoVeiculo();
        return;
    }
    auto q = cce_item::consulta(cce_item_sql::novoVeiculo(), {{"CODIGO_EQUIPAMENTO", codigo}});
    if (q->isEmpty()) {
        informa(QStringLiteral("ATENÇÃO: Veículo não cadastrado!"));
        limpaNovoVeiculo();
        ui::abort();
    }
    // Ends in ui::abort, so the calls below need no return after them. The focus goes back to the
    // edit and the record is emptied first, which leaves nothing of a refused vehicle to be saved.
    const auto recusaNovo = [this](const QString& mensagem, ui::MsgKind tipo) {
        ui::messageDlg(mensagem, tipo, ui::mbOK);
        if (edtNovoValor->canFocus())
            edtNovoValor->setFocus();
        limpaNovoVeiculo();
        ui::abort();
    };
    // Applies to replacement and insertion alike; the checks that follow are for insertion only.
    if (texto(*q, "SITUACAO_BLOQUEIO") == QStringLiteral("B"))
        recusaNovo(QStringLiteral("Veículo Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"),
                   ui::mtWarning);
    const bool inserir = ckbInserirNovoVeiculo->checked();
    // The item rows already in the letter. This is the detail window's own dataset, so the loops
    // below move its current row.
    db::Query& itens = *F_CartaCorrecaoEletronicaDetalheCTe.Q_CTeCCeItem;
    if (inserir) {
        const QString condicao = QStringLiteral("ID_CTE = :id_cte");
        const QVariantMap cte{{QStringLiteral("id_cte"), vIdCTe}};
        // Passed as the column to fetch, so a match comes back as the vehicle's description, ready
        // for the message, and no match comes back as null.
        const QString descricao = QStringLiteral("SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(CODIGO_EQUIPAMENTO), 1, 30)");
        const QVariant vinculado = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CTE_VEICULO"), descricao,
                                                          QStringLiteral("CODIGO_EQUIPAMENTO"), condicao,
                                                          qint64(codigo), cte);
        if (!vinculado.isNull())
            recusaNovo(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Veículo (") + vinculado.toString()
                           + QStringLiteral(") já está vinculado ao CTe. Por favor verifique."),
                       ui::mtError);
        // Written by the same function that textoValor uses for a number, so it can be compared as
        // text with VALOR_ALTERADO: code 1500 is looked for as "1500".
        const QString codigoTexto = cce_item::textoNumero(codigo);
        bool naCarta = false;
        // Catches a vehicle that this letter already adds but that is not yet in CTE_VEICULO,
        // which the search above cannot see. Only the cInt rows are compared, as the same digits
        // could occur in another field.
        for (itens.first(); !itens.eof() && !naCarta; itens.next())
            naCarta = itens.fieldByName(QStringLiteral("CAMPO_SEFAZ")).asString() == QStringLiteral("cInt")
                      && itens.fieldByName(QStringLiteral("VALOR_ALTERADO")).asString() == codigoTexto;
        if (naCarta)
            recusaNovo(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Veículo (") + texto(*q, "DESCRICAO_EQUIPAMENTO")
                           + QStringLiteral(") já está adicionado para correção na carta frete. Por favor verifique."),
                       ui::mtError);
        // A second vehicle of this type is refused only when the new one is of that type itself;
        // other types skip the search.
        if (texto(*q, "TIPO_RODADO") == QStringLiteral("03")) {
            const QVariant cavalo = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CTE_VEICULO"), descricao,
                                                           QStringLiteral("TIPO_RODADO"), condicao, 3, cte);
            if (!cavalo.isNull())
                recusaNovo(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Já existe o Veículo (") + cavalo.toString()
                               + QStringLiteral(") vinculado ao CTe que é do Tipo Cavalo Mecânico. Por favor verifique."),
                           ui::mtError);
        }
    }
    // Reached only when no check refused the vehicle.
    mostraVeiculo(rotulos(*this, false), q.get());
    preencheVeiculo(rNovoVeiculo, *q);
    // A replacement points to the row it corrects. For an insertion the check box's click has
    // already cleared rVeiculoAtual, so no existing vehicle's key is carried over.
    rNovoVeiculo.idCteVeiculo = rVeiculoAtual.idCteVeiculo;
    int n = rVeiculoAtual.numeroItemAlterado;
    if (inserir) {
        // after the CTe's vehicles and past every vehicle the letter already inserts
        n = cce_item::consulta(cce_item_sql::quantidadeVeiculos(), {{"ID_CTE", vIdCTe}})
                ->fieldByName(QStringLiteral("QUANTIDADE"))
                .asInteger()
            + 1;
        // Ends one past the highest inserted position, in whatever order the rows come. With two
        // vehicles in the CTe, n starts at 3; cInt rows for items 3 and 4 raise it to 4 and then
        // 5. Rows below n belong to vehicles the CTe already has and are passed over.
        for (itens.first(); !itens.eof(); itens.next()) {
            const int item = itens.fieldByName(QStringLiteral("NUMERO_ITEM_ALTERADO")).asInteger();
            if (itens.fieldByName(QStringLiteral("CAMPO_SEFAZ")).asString() == QStringLiteral("cInt") && item >= n)
                n = item + 1;
        }
    }
    // gravaVeiculo checks this number against its limit of 4, so in the example above the 5 is
    // accepted here and refused at saving.
    rNovoVeiculo.numeroItemAlterado = n;
}

// The driver's counterpart of veiculoAtualExit, using the same two edits: an empty code clears
// both sides, an unknown one also aborts, and a found one supplies the key and position that
// novoMotoristaExit and gravaMotorista use.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::motoristaAtualExit()
{
    const double codigo = edtValorAtual->value();
    if (codigo <= 0) {
        limpaMotoristaAtual();
        limpaNovoMotorista();
        return;
    }
    auto q = cce_item::consulta(cce_item_sql::motoristaAtual(), {{"ID_CTE", vIdCTe}, {"CODIGO_MOTORISTA", codigo}});
    if (q->isEmpty()) {
        informa(QStringLiteral("ATENÇÃO: Motorista não cadastrado!"));
        limpaMotoristaAtual();
        limpaNovoMotorista();
        ui::abort();
    }
    lblMotoristaAtualCPF->setCaption(texto(*q, "CPF"));
    lblMotoristaAtualNome->setCaption(texto(*q, "NOME"));
    rMotoristaAtual.idCTeMotorista = numero(*q, "ID_CTE_MOTORISTA");
    rMotoristaAtual.codigoMotorista = numero(*q, "CODIGO_MOTORISTA");
    rMotoristaAtual.cpf = texto(*q, "CPF");
    rMotoristaAtual.nome = texto(*q, "NOME");
    rMotoristaAtual.numeroItemAlterado = int(numero(*q, "SEQUENCIAL"));
    // As with vehicles, a new driver survives only while the current code equals ValorAtualOLD.
    if (codigo != ValorAtualOLD) {
        edtNovoValor->setValue(0);
        limpaNovoMotorista();
    }
}

// Accepts a new driver only if registered, not blocked and holding a valid licence. The insurance
// is not looked at here; gravaMotorista checks it.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::novoMotoristaExit()
{
    const double codigo = edtNovoValor->value();
    if (codigo <= 0) {
        limpaNovoMotorista();
        return;
    }
    auto q = cce_item::consulta(cce_item_sql::novoMotorista(), {{"CODIGO_FUNCIONARIO", codigo}});
    if (q->isEmpty()) {
        informa(QStringLiteral("ATENÇÃO: Motorista não cadastrado!"));
        limpaNovoMotorista();
        ui::abort();
    }
    // these refusals end the exit with the new driver empty, without abort
    const auto recusaNovo = [this](const QString& mensagem) {
        ui::messageDlg(mensagem, ui::mtWarning, ui::mbOK);
        if (edtNovoValor->canFocus())
            edtNovoValor->setFocus();
        limpaNovoMotorista();
    };
    if (texto(*q, "SITUACAO_BLOQUEIO") == QStringLiteral("B")) {
        recusaNovo(QStringLiteral("Motorista Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"));
        // Needed because recusaNovo comes back here; without it the blocked driver would go on to
        // be loaded.
        return;
    }
    // Closed before the parameters change, so that the open below runs for this driver and not for
    // an earlier one.
    Q_validamotorista->close();
    Q_validamotorista->paramByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(codigo);
    Q_validamotorista->paramByName(QStringLiteral("ID_CTE")).setValue(vIdCTe);
    Q_validamotorista->open();
    // The empty test comes first so that the field is read only when there is a row. No row and a
    // 0 are refused with the same message.
    if (Q_validamotorista->isEmpty()
        || Q_validamotorista->fieldByName(QStringLiteral("DATA_CHN_VALIDA")).asInteger() == 0) {
        recusaNovo(QStringLiteral("A validade da CNH está expirada ou não foi preenchida! Por favor, verifique o "
                                  "cadastro do motorista!"));
        return;
    }
    lblNovoMotoristaCPF->setCaption(texto(*q, "CPF_CNPJ"));
    lblNovoMotoristaNome->setCaption(texto(*q, "NOME"));
    // The new driver takes the place of the current one, so it carries the same row key and
    // position.
    rNovoMotorista.idCTeMotorista = rMotoristaAtual.idCTeMotorista;
    rNovoMotorista.codigoMotorista = codigo;
    rNovoMotorista.cpf = texto(*q, "CPF_CNPJ");
    rNovoMotorista.nome = texto(*q, "NOME");
    rNovoMotorista.numeroItemAlterado = rMotoristaAtual.numeroItemAlterado;
}

// Switches between replacing a vehicle of the CTe and inserting another. Inserting has no current
// vehicle, so that side is emptied, locked and hidden.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::ckbInserirNovoVeiculoClick()
{
    // The edits below also serve the driver group, so a click that arrives while the box is hidden
    // must not touch them.
    if (!ckbInserirNovoVeiculo->visible())
        return;
    const bool inserir = ckbInserirNovoVeiculo->checked();
    edtValorAtual->clear();
    edtValorAtual->setReadOnly(inserir);
    edtValorAtual->setColor(ui::colorFromName(inserir ? QStringLiteral("clBtnFace") : QStringLiteral("clWindow")));
    btnPesquisaValorAtual->setEnabled(!inserir);
    pnlVeiculoAtual->setVisible(!inserir);
    // Chosen after the panels and edits have changed state, so that the focus lands on the first
    // edit the user has to fill in this mode.
    ui::CalcEdit* foco = inserir ? edtNovoValor : edtValorAtual;
    if (foco->canFocus())
        foco->setFocus();
    // The key and position in rNovoVeiculo depend on the mode, so a vehicle loaded under the other
    // mode cannot be kept. edtNovoValor keeps its code, but the record stays empty until
    // novoVeiculoExit runs again.
    limpaVeiculoAtual();
    limpaNovoVeiculo();
}

// Writes the sub-fields of the vehicle correction from the two records the exits filled. All the
// refusals come before the first gravaSubCampo, so a refused vehicle leaves no partial set of
// rows.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaVeiculo()
{
    const bool inserir = ckbInserirNovoVeiculo->checked();
    // An insertion has no current vehicle, so its code is required only for a replacement.
    if (edtValorAtual->value() <= 0 && !inserir)
        recusa(QStringLiteral("ATENÇÃO! É necessário informar o Código do Veículo Atual. Por favor verifique."));
    if (edtNovoValor->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO! É necessário informar o Código do Novo Veículo. Por favor verifique."));
    // Position 4 still passes and 5 is refused.
    if (rNovoVeiculo.numeroItemAlterado > 4)
        recusa(QStringLiteral("ATENÇÃO! Já foi adicionado a quantidade máxima (4) de veículos para o CTe. Por favor "
                              "verifique."));
    // a code whose exit refused it left no new vehicle: its rows would blank the CTe's vehicle
    if (rNovoVeiculo.codigoEquipamento <= 0)
        recusa(QStringLiteral("ATENÇÃO! É necessário informar o Código do Novo Veículo. Por favor verifique."));
    const TVeiculo& a = rVeiculoAtual;
    const TVeiculo& n = rNovoVeiculo;
    // The position comes from the new record, because on insertion it is a number that the current
    // one does not have; on replacement both hold the same.
    const double item = n.numeroItemAlterado, id = a.idCteVeiculo;
    // the owner's data goes to the authority only for a third party's vehicle
    const Envio dono = n.tipoPropriedadeVeiculo.text() != QStringLiteral("1") ? Envio::Validade : Envio::Nunca;
    // Gives every row of this vehicle the same position and key, which is what ties them together.
    // A field goes with Envio::Validade unless the call says otherwise.
    const auto campo = [&](const char* chave, Tipo tipo, const QVariant& atual, const QVariant& novo,
                           Envio envio = Envio::Validade) {
        gravaSubCampo(QLatin1String(chave), tipo, atual, novo, item, id, envio);
    };
    campo("CODIGO_EQUIPAMENTO", Tipo::Numero, a.codigoEquipamento, n.codigoEquipamento);
    campo("PLACA_VEICULO", Tipo::Texto, a.placaVeiculo.text(), n.placaVeiculo.text());
    campo("UF", Tipo::Texto, a.uf.text(), n.uf.text());
    campo("RENAVAM", Tipo::Texto, a.renavam.text(), n.renavam.text());
    campo("TARA_KG", Tipo::Numero, a.tarakg, n.tarakg);
    campo("CAPACIDADE_KG", Tipo::Numero, a.capacidadeKg, n.capacidadeKg);
    campo("CAPACIDADE_M3", Tipo::Numero, a.capacidadeM3, n.capacidadeM3);
    campo("TIPO_PROPRIEDADE_VEICULO", Tipo::Texto, a.tipoPropriedadeVeiculo.text(), n.tipoPropriedadeVeiculo.text());
    campo("TIPO_PROPRIETARIO", Tipo::Texto, a.tipoProprietario.text(), n.tipoProprietario.text(), dono);
    // the owner's document by the new owner's type, when the catalogue lists its tag
    const auto listada = [this](const char* chave) {
        // Moves Q_Tags to the tag it finds, so the query's current row may be another one
        // afterwards.
        return Q_Tags->locate(QStringLiteral("CAMPO_CTE"), QLatin1String(chave));
    };
    // The old document is written under the new owner's tag even if the former owner was of the
    // other type. An owner type other than J or F gives no document row.
    const QString tipoDono = n.tipoProprietario.text();
    if (tipoDono == QStringLiteral("J") && listada("CNPJ_PROPRIETARIO"))
        campo("CNPJ_PROPRIETARIO", Tipo::Texto, a.cnpjCpfProprietario.text(), n.cnpjCpfProprietario.text(), dono);
    else if (tipoDono == QStringLiteral("F") && listada("CPF_PROPRIETARIO"))
        campo("CPF_PROPRIETARIO", Tipo::Texto, a.cnpjCpfProprietario.text(), n.cnpjCpfProprietario.text(), dono);
    campo("INSCRICAO_PROPRIETARIO", Tipo::Texto, a.inscricaoProprietario.text(), n.inscricaoProprietario.text(), dono);
    // Variante, so that going from no RNTRC to an empty one, or back, still counts as a
    // difference.
    campo("RNTRC_PROPRIETARIO", Tipo::Variante, a.rntrcProprietario, n.rntrcProprietario, dono);
    campo("RAZAO_SOCIAL_PROPRIETARIO", Tipo::Texto, a.razaoSocialProprietario.text(), n.razaoSocialProprietario.text(),
          dono);
    campo("UF_PROPRIETARIO", Tipo::Texto, a.ufProprietario.text(), n.ufProprietario.text(), dono);
}

// Checks the licence and, if configured, the insurance, then writes the new driver's CPF and name.
// Unlike a vehicle, the driver's code gets no row of its own.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaMotorista()
{
    if (edtValorAtual->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO!. É necessário informar o Código do Motorista Atual. Por favor verifique."));
    if (edtNovoValor->value() <= 0)
        recusa(QStringLiteral("ATENÇÃO!. É necessário informar o Código do Motorista Veículo. Por favor verifique."));
    // Checked again at saving for the code now in the edit, whatever the exit found earlier.
    Q_validamotorista->close();
    Q_validamotorista->paramByName(QStringLiteral("CODIGO_FUNCIONARIO")).setValue(edtNovoValor->value());
    Q_validamotorista->paramByName(QStringLiteral("ID_CTE")).setValue(vIdCTe);
    Q_validamotorista->open();
    // Unlike the refusal in novoMotoristaExit, this one aborts, so the checks below can follow one
    // another without a return.
    const auto recusaMotorista = [this](const QString& mensagem) {
        ui::messageDlg(mensagem, ui::mtError, ui::mbOK);
        if (edtNovoValor->canFocus())
            edtNovoValor->setFocus();
        ui::abort();
    };
    const auto v = [this](const char* campo) -> const db::Field& {
        return Q_validamotorista->fieldByName(QLatin1String(campo));
    };
    // Settles that there is a row before the insurance checks read from it.
    if (Q_validamotorista->isEmpty() || v("DATA_CHN_VALIDA").asInteger() == 0)
        recusaMotorista(QStringLiteral("A validade da CNH está expirada ou não foi preenchida! Por favor, verifique o "
                                       "cadastro do motorista!"));
    // Runs from the missing insurer to the missing code and then the expired date, so the later
    // messages can name an insurer known to be filled in.
    if (F_CartaCorrecaoEletronicaCTe.validaSeguroMotorista == 1) {
        const QString seguradora = v("NOME_SEGURADORA").asString();
        const QString cadastro = QStringLiteral("Por favor, verifique o cadastro Entidade Funcionário ou Terceiros!");
        if (v("ID_SEGURADORA").isNull())
            recusaMotorista(QStringLiteral("A Seguradora do Motorista não foi preenchida! ") + cadastro);
        if (v("CODIGO_SEGURO").isNull())
            recusaMotorista(QStringLiteral("O Código do Seguro (") + seguradora
                            + QStringLiteral(") do Motorista não foi preenchido! ") + cadastro);
        if (v("DATA_SEGURO_VALIDA").asInteger() == 0)
            recusaMotorista(QStringLiteral("A validade do Seguro (") + seguradora + QStringLiteral(") está expirada! ")
                            + cadastro);
        const QDate vigencia = v("DATA_VIGENCIA_SEGURO").asDate();
        // Counted from the server's date, so a wrong clock on the workstation does not matter.
        // With the server on 10 March and cover until 25 March, dias is 15, and the warning
        // appears if diasAlertaVectoSeguro is 15 or more. It only warns; saving goes on.
        const qint64 dias = frame::DataHoraServidor().date().daysTo(vigencia);
        if (dias <= F_CartaCorrecaoEletronicaCTe.diasAlertaVectoSeguro)
            ui::messageDlg(QStringLiteral("ATENÇÃO! O Seguro (") + seguradora
                               + QStringLiteral(") do Motorista irá expirar em ")
                               + vigencia.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("."),
                           ui::mtWarning, ui::mbOK);
    }
    // a blocked driver's exit left no new driver: its rows would blank the CTe's driver
    if (rNovoMotorista.codigoMotorista <= 0)
        recusa(QStringLiteral("ATENÇÃO!. É necessário informar o Código do Motorista Veículo. Por favor verifique."));
    // Position and key come from the current driver, since a driver can only be replaced here, not
    // added.
    const double item = rMotoristaAtual.numeroItemAlterado, id = rMotoristaAtual.idCTeMotorista;
    // The CPF is compared and written exactly as stored, while the name is compared and written in
    // upper case, so a change of case alone is no difference.
    gravaSubCampo(QStringLiteral("CPF"), Tipo::Exato, rMotoristaAtual.cpf.text(), rNovoMotorista.cpf.text(), item, id);
    gravaSubCampo(QStringLiteral("NOME"), Tipo::Texto, rMotoristaAtual.nome.text(), rNovoMotorista.nome.text(), item,
                  id);
}

} // namespace cte
