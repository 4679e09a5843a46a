// The emitter, the category and the places of the service, and when they number the CTe again.
#include "cte/editor/cte_numbering.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_sql.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/db/query.h"
#include "platform/ui/group_box.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

namespace {

// Fills the CTe row's emitter, category and service-place columns from what the user types or
// searches, and decides when series and number are taken again. Leaving the emitter, category,
// start-city or end-city field with a code in it leads to OnExitEmitente, which rereads the
// emitter and asks numberingStep what to do. That decision rests on old and new copies of the
// category and the two city codes, kept as editor members, where a blank city counts as 0. The old
// copies must be taken before a value can change, the new ones after its look-up. The emission
// city has no part in the numbering.
double codeOf(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty() ? 0 : f.asFloat(); }

// Blank text counts as empty just like null, so a code made of spaces does not start a look-up.
bool emptyColumn(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

// Writes only a changed value, so that a look-up giving the stored data leaves the row unchanged.
void assign(db::Field& f, const QVariant& v)
{
    // Skipping an equal value matters because these handlers run on each exit, even when the user
    // typed nothing.
    if (!sameValue(f.value(), v))
        f.setValue(v);
}

} // namespace

// ---- emitter

void TF_CteDetalhe::edtEmitenteExit()
{
    // Without an emitter code there is nothing to look up or validate; edtCodigoCategoriaExit
    // relies on this quiet return when it calls here for a row that has no emitter yet.
    if (emptyColumn(field("EMITENTE_CODIGO_ENTIDADE")))
        return;
    // The emitter's columns are filled before validaEmpresaEmitente runs, so the check meets the
    // row with the new data in it.
    OnExitEmitente(edtEmitente);
    if (!F_Cte.validaEmpresaEmitente()) {
        // A refused company loses its code, and the focus goes back to the edit so that another
        // can be entered.
        field("EMITENTE_CODIGO_ENTIDADE").clear();
        if (edtEmitente->canFocus())
            edtEmitente->setFocus();
    }
}

// Reloads the emitter and then settles the numbering. The edit passed in serves only for the
// guard: the start and end city exits pass their own edit, so it is their code that must be
// present, while the query takes EMITENTE_CODIGO_ENTIDADE in each case.
void TF_CteDetalhe::OnExitEmitente(ui::DBEdit* edit)
{
    if (emptyColumn(field(edit->dataField().toLatin1().constData())))
        return;
    db::Query q;
    q.setSql(editor_sql::emitterData());
    q.paramByName(QStringLiteral("codigo_entidade")).setValue(field("EMITENTE_CODIGO_ENTIDADE").value());
    q.open();
    // Pairs of row column and query column. The source name also picks the conversion in the loop
    // below, so renaming one in the SQL means changing it in both places.
    static const std::pair<const char*, const char*> columns[] = {
        {"EMITENTE_ID_ENTIDADE", "id_entidade"},
        {"EMITENTE_RAZAO_SOCIAL", "nome"},
        {"EMITENTE_CNPJ", "cpf_cnpj"},
        {"EMITENTE_INSCRICAO_ESTADUAL", "rg_inscricao"},
        {"EMITENTE_LOGRADOURO", "endereco"},
        {"EMITENTE_BAIRRO", "bairro"},
        {"EMITENTE_CIDADE", "cidade"},
        {"EMITENTE_CEP", "cep"},
        {"EMITENTE_UF", "uf"},
        {"EMITENTE_UF_CODIGO_IBGE", "uf_ibge"},
        {"EMITENTE_NUMERO", "numero"},
        {"EMITENTE_PAIS", "nome_pais"},
        {"EMITENTE_PAIS_CODIGO_IBGE", "pais_ibge"},
    };
    // Stays 0 when the query finds no emitter, so numberingStep still gets a defined value.
    int foraEstado = 0;
    if (q.isEmpty()) {
        // An unknown code empties the whole set, so that no data of the previous emitter stays
        // beside it.
        for (const auto& [column, source] : columns)
            assign(field(column), QVariant());
    } else {
        for (const auto& [column, source] : columns) {
            const db::Field& from = q.fieldByName(QLatin1String(source));
            // Null is handled before the conversions, so a missing IBGE code arrives as null and
            // not as a converted number.
            if (from.isNull())
                assign(field(column), QVariant());
            else if (QLatin1String(source) == QLatin1String("rg_inscricao"))
                assign(field(column), frame::SomenteNumeros(from.asString()));
            else if (QLatin1String(source) == QLatin1String("uf_ibge")
                     || QLatin1String(source) == QLatin1String("pais_ibge"))
                assign(field(column), from.asFloat());
            else
                assign(field(column), from.value());
        }
        // Reads the id that the loop above has just written, so this test cannot move ahead of it.
        // For an inactive emitter the abort is meant to end the handler before the numbering
        // below.
        if (frame::EntidadeAtiva(field("EMITENTE_ID_ENTIDADE").asFloat()) == 0) {
            ui::messageDlg(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o "
                                          "Cadastro de Entidades! "),
                           ui::mtError, ui::mbOK);
            ui::abort();
        }
        foraEstado = q.fieldByName(QStringLiteral("utiliza_serie_tran_fora_estado")).asInteger();
    }

    // The values are listed by position, as an old and new pair each for category, start city and
    // end city; swapping two of them would still compile and change the decision.
    const NumberingTrackers trackers{old_categoria_transporte,  new_categoria_transporte, oldInicioPrestacaoServico,
                                     newInicioPrestacaoServico, oldFinalPrestacaoServico, newFinalPrestacaoServico};
    // Both numbering branches finish with followServiceCities, the second one inside
    // runSeriesRule. With None the trackers keep their values.
    switch (numberingStep(*F_Cte.MainTable, foraEstado, trackers)) {
    case NumberingStep::OutOfState:
        F_Cte.atualizaSerieNumeroCTeForaEstado();
        followServiceCities();
        break;
    case NumberingStep::SeriesRule: runSeriesRule(); break;
    case NumberingStep::None: break;
    }
}

// Offers the current species, series and number to buscaSerieEspecie and writes back what the
// three variables then hold.
void TF_CteDetalhe::runSeriesRule()
{
    // Local copies stand between the search and the row, so that assign can compare and leave
    // equal columns untouched.
    QVariant especie = field("ESPECIE").value();
    QVariant serie = field("SERIE").value();
    QVariant numero = field("NUMERO_DOCUMENTO").value();
    buscaSerieEspecie(field("EMITENTE_ID_ENTIDADE").asFloat(), field("ID_CATEGORIA_CTE").asFloat(), especie, serie,
                      numero);
    assign(field("ESPECIE"), especie);
    assign(field("SERIE"), serie);
    assign(field("NUMERO_DOCUMENTO"), numero);
    followServiceCities();
}

// Brings the old city codes up to the row's present ones after a numbering. Example: entering the
// start city stores old 10, leaving it with 20 stores new 20, and after this call old is 20 too,
// so the next exit from the emitter no longer sees that change.
void TF_CteDetalhe::followServiceCities()
{
    oldInicioPrestacaoServico = codeOf(field("CIDADE_INICIO_PRESTACAO_CODIGO"));
    oldFinalPrestacaoServico = codeOf(field("CIDADE_FINAL_PRESTACAO_CODIGO"));
}

void TF_CteDetalhe::btnPesquisaEntidadeClick()
{
    // A read-only edit also blocks its button, as the search could otherwise change a code that
    // cannot be typed.
    if (edtEmitente->readOnly())
        return;
    emitterField_->search();
}

void TF_CteDetalhe::edtEmitenteKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaEntidade); }

// ---- category

void TF_CteDetalhe::edtCodigoCategoriaEnter() { old_categoria_transporte = field("ID_CATEGORIA_CTE").value(); }

void TF_CteDetalhe::btnPesquisaCategoriaClick()
{
    if (edtCodigoCategoria->readOnly())
        return;
    // The search can replace the category in the row, so the old value is taken first, as it is on
    // entering the edit.
    edtCodigoCategoriaEnter();
    categoryField_->search();
}

void TF_CteDetalhe::edtCodigoCategoriaKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnPesquisaCategoria); }

// Looks the category up, records it as the new one and passes through the emitter's exit, which is
// where a changed category can lead to a new number.
void TF_CteDetalhe::edtCodigoCategoriaExit()
{
    // Must come before the test below, which recognises an unknown category by a code that has no
    // description beside it.
    categoryField_->lookUp();
    new_categoria_transporte = field("ID_CATEGORIA_CTE").value();
    // an empty code is left alone (the save asks for the category)
    if (!emptyColumn(field("ID_CATEGORIA_CTE")) && emptyColumn(field("DESC_CATEGORIA_CTE"))) {
        if (edtCodigoCategoria->canFocus())
            edtCodigoCategoria->setFocus();
        warn(QStringLiteral("Atenção! Categoria não localizada!"));
    }
    // Runs after new_categoria_transporte is set, because OnExitEmitente hands that value to
    // numberingStep.
    edtEmitenteExit();
    aplicaFinalidadeEmissao();
}

// ---- places of the service

void TF_CteDetalhe::pesquisaCidade(ui::DBEdit* edit)
{
    // The edit identifies its look-up field. An edit that belongs to none of the three starts no
    // search.
    for (frame::LookupField* f : {cityEmissaoField_, cityInicioField_, cityFinalField_})
        if (f->edit() == edit)
            f->search();
}

void TF_CteDetalhe::btnLocalEmissaoCidadeClick() { pesquisaCidade(dbeLocalEmissaoCidade); }

void TF_CteDetalhe::btnLocalInicioPrestacaoCidadeClick()
{
    // Clicking the button need not pass through the edit's onEnter, so the old city code is
    // recorded here before the search can replace it.
    dbeLocalInicioPrestacaoCidadeEnter();
    pesquisaCidade(dbeLocalInicioPrestacaoCidade);
}

void TF_CteDetalhe::btnLocalFinalPrestacaoCidadeClick()
{
    dbeLocalFinalPrestacaoCidadeEnter();
    pesquisaCidade(dbeLocalFinalPrestacaoCidade);
}

// Shows the description and UF for the typed city code and stores the city's id. The argument tipo
// indexes ids directly and has to be 0 for emission, 1 for start or 2 for end.
void TF_CteDetalhe::carregaCidade(ui::DBEdit* edit, ui::DBText* descricao, int tipo, ui::DBText* uf)
{
    static const char* const ids[] = {"ID_CIDADE_LOCAL_EMISSAO", "ID_CIDADE_INICIO_PRESTACAO",
                                      "ID_CIDADE_FIM_PRESTACAO"};
    const QVariant codigo = field(edit->dataField().toLatin1().constData()).value();
    F_Cte.DBEditOnExit(QStringLiteral("TALMO_FIN.CIDADE"), QStringLiteral("DESCRICAO"), QString(), descricao, codigo,
                       QString(), QStringLiteral("CODIGO"));
    const QVariant estado = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CIDADE"), QStringLiteral("UF"),
                                                   QStringLiteral("CODIGO"), QString(), codigo);
    // Null is written as well, so that the UF of the previous city does not stay beside a code
    // that has none.
    frame::writeField(*uf, db::isNull(estado) ? QVariant() : estado);
    // The id column is written only while the row is being edited or inserted.
    const db::DatasetState state = F_Cte.MainTable->state();
    if (state != db::DatasetState::Edit && state != db::DatasetState::Insert)
        return;
    // A code without a city leaves no id behind (never a city the screen no longer shows).
    const QVariant id = frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CIDADE"), QStringLiteral("ID_CIDADE"),
                                               QStringLiteral("CODIGO"), QString(), codigo);
    db::Field& target = field(ids[tipo]);
    if (db::isNull(id))
        target.clear();
    else
        target.setValue(id.toDouble());
}

void TF_CteDetalhe::dbeLocalEmissaoCidadeExit()
{
    if (emptyColumn(field("CIDADE_LOCAL_EMISSAO_CODIGO")))
        return;
    carregaCidade(dbeLocalEmissaoCidade, txtLocalEmissaoCidade, 0, txtLocalEmissaoUf);
}

void TF_CteDetalhe::dbeLocalInicioPrestacaoCidadeEnter()
{
    oldInicioPrestacaoServico = codeOf(field("CIDADE_INICIO_PRESTACAO_CODIGO"));
}

void TF_CteDetalhe::dbeLocalInicioPrestacaoCidadeExit()
{
    if (emptyColumn(field("CIDADE_INICIO_PRESTACAO_CODIGO")))
        return;
    carregaCidade(dbeLocalInicioPrestacaoCidade, txtLocalInicioPrestacaoCidade, 1, txtLocalInicioPrestacaoUf);
    // Taken before OnExitEmitente, which compares it with the code stored on entering the edit.
    newInicioPrestacaoServico = codeOf(field("CIDADE_INICIO_PRESTACAO_CODIGO"));
    OnExitEmitente(dbeLocalInicioPrestacaoCidade);
}

void TF_CteDetalhe::dbeLocalFinalPrestacaoCidadeEnter()
{
    oldFinalPrestacaoServico = codeOf(field("CIDADE_FINAL_PRESTACAO_CODIGO"));
}

// Counterpart of the start city's exit; buildPlaces hooks it up under this exact name.
void TF_CteDetalhe::dbeLocalFinalPrestacaoCidFINadeExit()
{
    if (emptyColumn(field("CIDADE_FINAL_PRESTACAO_CODIGO")))
        return;
    carregaCidade(dbeLocalFinalPrestacaoCidade, txtLocalFinalPrestacaoCidade, 2, txtLocalFinalPrestacaoUf);
    newFinalPrestacaoServico = codeOf(field("CIDADE_FINAL_PRESTACAO_CODIGO"));
    OnExitEmitente(dbeLocalFinalPrestacaoCidade);
}

void TF_CteDetalhe::dbeLocalEmissaoCidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnLocalEmissaoCidade); }

void TF_CteDetalhe::dbeLocalInicioPrestacaoCidadeKeyDown(int& Key)
{
    F_Cte.ApertaF3(Key, btnLocalInicioPrestacaoCidade);
}

void TF_CteDetalhe::dbeLocalFinalPrestacaoCidadeKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnLocalFinalPrestacaoCidade); }

// One place of the service: its group, the code cluster, the city's UF.
void TF_CteDetalhe::buildPlace(ui::GroupBox*& group, const char* groupName, const char* caption, const char* prefix,
                               frame::LookupField*& lookup, ui::DBEdit*& edit, ui::SpeedButton*& button,
                               ui::DBText*& text, ui::DBText*& uf, const char* codeColumn, const char* descColumn,
                               const char* ufColumn)
{
    // Row source shared by the code edit, the description and the UF text.
    db::DataSource* row = F_Cte.DS_MainTable;
    group = new ui::GroupBox(tbsGeral, QLatin1String(groupName), QString::fromUtf8(caption));
    const QString p = QLatin1String(prefix);
    // The prefix yields the control names: "LocalEmissao" gives dbeLocalEmissaoCidade,
    // btnLocalEmissaoCidade and txtLocalEmissaoCidade.
    lookup = new frame::LookupField(group,
                                    {QStringLiteral("dbe") + p + QStringLiteral("Cidade"),
                                     QStringLiteral("btn") + p + QStringLiteral("Cidade"),
                                     QStringLiteral("txt") + p + QStringLiteral("Cidade")},
                                    editor_sql::city(), {row, QLatin1String(codeColumn), QLatin1String(descColumn)});
    // The out parameters are references to the editor's pointers, so these assignments set its
    // members. The casts are unchecked and need the look-up field to have created a DBEdit and a
    // DBText.
    edit = static_cast<ui::DBEdit*>(lookup->edit());
    edit->setWidth(60);
    button = lookup->button();
    text = static_cast<ui::DBText*>(lookup->label());
    text->setWidth(130);
    uf = dbText(group, (QStringLiteral("txt") + p + QStringLiteral("Uf")).toLatin1().constData(), row, ufColumn, 25);
    group->addSpace();
    group->setHeight(44);
}

void TF_CteDetalhe::buildPlaces()
{
    tbsGeral->newRow();
    buildPlace(gbLocalEmissao, "gbLocalEmissao", " Local Emissão ", "LocalEmissao", cityEmissaoField_,
               dbeLocalEmissaoCidade, btnLocalEmissaoCidade, txtLocalEmissaoCidade, txtLocalEmissaoUf,
               "CIDADE_LOCAL_EMISSAO_CODIGO", "CIDADE_LOCAL_EMISSAO_DESC", "CIDADE_LOCAL_EMISSAO_UF");
    buildPlace(gbLocalInicioPrestacao, "gbLocalInicioPrestacao", " Local Inicio da Prestação ", "LocalInicioPrestacao",
               cityInicioField_, dbeLocalInicioPrestacaoCidade, btnLocalInicioPrestacaoCidade,
               txtLocalInicioPrestacaoCidade, txtLocalInicioPrestacaoUf, "CIDADE_INICIO_PRESTACAO_CODIGO",
               "CIDADE_INICIO_PRESTACAO_DESC", "CIDADE_INICIO_PRESTACAO_UF");
    buildPlace(gbLocalFinalPrestacao, "gbLocalFinalPrestacao", " Local Final da Prestação ", "LocalFinalPrestacao",
               cityFinalField_, dbeLocalFinalPrestacaoCidade, btnLocalFinalPrestacaoCidade,
               txtLocalFinalPrestacaoCidade, txtLocalFinalPrestacaoUf, "CIDADE_FINAL_PRESTACAO_CODIGO",
               "CIDADE_FINAL_PRESTACAO_DESC", "CIDADE_FINAL_PRESTACAO_UF");
    tbsGeral->addSpace();

    // The handlers are attached last, because the pointers used here get their values in the
    // buildPlace calls above.
    btnLocalEmissaoCidade->onClick = [this] { btnLocalEmissaoCidadeClick(); };
    btnLocalInicioPrestacaoCidade->onClick = [this] { btnLocalInicioPrestacaoCidadeClick(); };
    btnLocalFinalPrestacaoCidade->onClick = [this] { btnLocalFinalPrestacaoCidadeClick(); };
    dbeLocalEmissaoCidade->onExit = [this] { dbeLocalEmissaoCidadeExit(); };
    // The start and end cities need onEnter to record their old codes. The emission city has none,
    // as the numbering trackers do not hold it.
    dbeLocalInicioPrestacaoCidade->onEnter = [this] { dbeLocalInicioPrestacaoCidadeEnter(); };
    dbeLocalInicioPrestacaoCidade->onExit = [this] { dbeLocalInicioPrestacaoCidadeExit(); };
    dbeLocalFinalPrestacaoCidade->onEnter = [this] { dbeLocalFinalPrestacaoCidadeEnter(); };
    dbeLocalFinalPrestacaoCidade->onExit = [this] { dbeLocalFinalPrestacaoCidFINadeExit(); };
    dbeLocalEmissaoCidade->onKeyDown = [this](int& key, ui::ShiftState) { dbeLocalEmissaoCidadeKeyDown(key); };
    dbeLocalInicioPrestacaoCidade->onKeyDown = [this](int& key, ui::ShiftState) {
        dbeLocalInicioPrestacaoCidadeKeyDown(key);
    };
    dbeLocalFinalPrestacaoCidade->onKeyDown = [this](int& key, ui::ShiftState) {
        dbeLocalFinalPrestacaoCidadeKeyDown(key);
    };
}

} // namespace cte
