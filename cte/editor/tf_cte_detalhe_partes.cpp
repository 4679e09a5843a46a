// The parties' data copies, filled through the database's party-data procedure.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_sql.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/stored_proc.h"
#include "platform/db/types.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

namespace {

// One procedure parameter and the row column of each party (remetente, destinatário, expedidor,
// recebedor, tomador); nullptr: sent empty and not read.
struct PartyParameter {
    // Name of the procedure parameter, looked up with paramByName both before and after the call.
    const char* parameter;
    // Indexed by the party number, so the order of the five columns must stay that of kId, kTipo
    // and the other tables here.
    const char* column[5];
};

// carregaDadosParte walks this table twice, once to send the row's values and once to write the
// results back, so an entry added here takes part in both directions. For p_email the sender's
// column is REMETENTE_EMAIL, while the dispatcher has nullptr: an empty string goes out and the
// result is dropped. p_rg and p_uf_ibge have no column for any party, yet are still set to empty.
const PartyParameter kTextParameters[] = {
    {"p_razaosocial",
     {"REMETENTE_RAZAO_SOCIAL", "DESTINATARIO_RAZAO_SOCIAL", "EXPEDIDOR_RAZAO_SOCIAL", "RECEBEDOR_RAZAO_SOCIAL",
      "TOMADOR_RAZAO_SOCIAL"}},
    {"p_fantasia", {nullptr, nullptr, nullptr, nullptr, "TOMADOR_NOME_FANTASIA"}},
    {"p_cnpj", {"REMETENTE_CNPJ", "DESTINATARIO_CNPJ", "EXPEDIDOR_CNPJ", "RECEBEDOR_CNPJ", "TOMADOR_CNPJ"}},
    {"p_cpf", {"REMETENTE_CPF", "DESTINATARIO_CPF", "EXPEDIDOR_CPF", "RECEBEDOR_CPF", "TOMADOR_CPF"}},
    {"p_inscricao",
     {"REMETENTE_INSCRICAO_ESTADUAL", "DESTINATARIO_INSCRI_ESTADUAL", "EXPEDIDOR_INSCRICAO_ESTADUAL",
      "RECEBEDOR_INSCRICAO_ESTADUAL", "TOMADOR_INSCRICAO_ESTADUAL"}},
    {"p_rg", {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"p_endereco",
     {"REMETENTE_LOGRADOURO", "DESTINATARIO_LOGRADOURO", "EXPEDIDOR_ENDERECO", "RECEBEDOR_ENDERECO",
      "TOMADOR_LOGRADOURO"}},
    {"p_bairro", {"REMETENTE_BAIRRO", "DESTINATARIO_BAIRRO", "EXPEDIDOR_BAIRRO", "RECEBEDOR_BAIRRO", "TOMADOR_BAIRRO"}},
    {"p_nomecidade",
     {"REMETENTE_CIDADE", "DESTINATARIO_CIDADE", "EXPEDIDOR_CIDADE", "RECEBEDOR_CIDADE", "TOMADOR_CIDADE"}},
    {"p_cep", {"REMETENTE_CEP", "DESTINATARIO_CEP", "EXPEDIDOR_CEP", "RECEBEDOR_CEP", "TOMADOR_CEP"}},
    {"p_uf", {"REMETENTE_UF", "DESTINATARIO_UF", "EXPEDIDOR_UF", "RECEBEDOR_UF", "TOMADOR_UF"}},
    {"p_numero", {"REMETENTE_NUMERO", "DESTINATARIO_NUMERO", "EXPEDIDOR_NUMERO", "RECEBEDOR_NUMERO", "TOMADOR_NUMERO"}},
    {"p_complemento",
     {"REMETENTE_COMPLEMENTO", "DESTINATARIO_COMPLEMENTO", "EXPEDIDOR_COMPLEMENTO", "RECEBEDOR_COMPLEMENTO",
      "TOMADOR_COMPLEMENTO"}},
    {"p_uf_ibge", {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"p_nome_pais", {"REMETENTE_PAIS", "DESTINATARIO_PAIS", "EXPEDIDOR_PAIS", "RECEBEDOR_PAIS", "TOMADOR_PAIS"}},
    {"p_pais_ibge",
     {"REMETENTE_PAIS_CODIGO_IBGE", "DESTINATARIO_PAIS_CODIGO_IBGE", "EXPEDIDOR_PAIS_CODIGO_IBGE",
      "RECEBEDOR_PAIS_CODIGO_IBGE", "TOMADOR_PAIS_CODIGO_IBGE"}},
    {"p_fone", {"REMETENTE_FONE", "DESTINATARIO_FONE", "EXPEDIDOR_FONE", "RECEBEDOR_FONE", "TOMADOR_TELEFONE"}},
    {"p_cidade_ibge",
     {"REMETENTE_CIDADE_CODIGO_IBGE", "DESTINATARIO_CIDADE_COD_IBGE", "EXPEDIDOR_CIDADE_CODIGO_IBGE",
      "RECEBEDOR_CIDADE_CODIGO_IBGE", "TOMADOR_CIDADE_CODIGO_IBGE"}},
    {"p_email", {"REMETENTE_EMAIL", "DESTINATARIO_EMAIL", nullptr, nullptr, "TOMADOR_EMAIL"}},
};
// Key of the entity linked to each party; null means that no party is linked. The column names in
// these tables are irregular (DESTINATARIO_ID_PROPRIEDADE beside REMETENTE_ID_PROPRIEDADE_RURAL),
// so they are spelled out instead of being built from a prefix.
const char* const kId[5] = {"REMETENTE_ID_ENTIDADE", "DESTINATARIO_ID_ENTIDADE", "EXPEDIDOR_ID_ENTIDADE",
                            "RECEBEDOR_ID_ENTIDADE", "TOMADOR_ID_ENTIDADE"};
const char* const kTipo[5] = {"REMETENTE_TIPO_ENDERECO", "DESTINATARIO_TIPO_ENDERECO", "EXPEDIDOR_TIPO_ENDERECO",
                              "RECEBEDOR_TIPO_ENDERECO", "TOMADOR_TIPO_ENDERECO"};
const char* const kLocal[5] = {"REMETENTE_ID_LOCAL_ENTREGA", "DESTINATARIO_ID_LOCAL_ENTREGA",
                               "EXPEDIDOR_ID_LOCAL_ENTREGA", "RECEBEDOR_ID_LOCAL_ENTREGA", "TOMADOR_ID_LOCAL_ENTREGA"};
const char* const kPropriedade[5] = {"REMETENTE_ID_PROPRIEDADE_RURAL", "DESTINATARIO_ID_PROPRIEDADE",
                                     "EXPEDIDOR_ID_PROPRIEDADE", "RECEBEDOR_ID_PROPRIEDADE",
                                     "TOMADOR_ID_PROPRIEDADE_RURAL"};

// Keeps "no value" apart from zero: null, empty or blank text gives a null QVariant, whereas "15"
// gives 15.0 and "0" gives 0.0. A plain asFloat would not let the procedure tell a missing key
// from a number.
QVariant numberOrNull(const db::Field& f)
{
    return f.isNull() || f.asString().trimmed().isEmpty() ? QVariant() : QVariant(f.asFloat());
}

// The code is what the user types, and parteExit translates it into the key held in the kId
// column. The first two names use the short forms REM_ and DEST_, unlike the key columns.
const char* const kCodigo[5] = {"REM_CODIGO_ENTIDADE", "DEST_CODIGO_ENTIDADE", "EXPEDIDOR_CODIGO_ENTIDADE",
                                "RECEBEDOR_CODIGO_ENTIDADE", "TOMADOR_CODIGO_ENTIDADE"};
// These columns are reached through findField and a null test in parteExit, so a row without them
// is accepted.
const char* const kNome[5] = {"NOME_REMETENTE_ENT", "NOME_DESTINATARIO_ENT", "NOME_EXPEDIDOR_ENT", "NOME_RECEBEDOR_ENT",
                              "NOME_TOMADOR_ENT"};
// Holds non-ASCII text ("Destinatário"), so messages must convert it with QString::fromUtf8;
// QLatin1String would garble the accent.
const char* const kPapel[5] = {"Remetente", "Destinatário", "Expedidor", "Recebedor", "Tomador"};

// What a party's tab shows: control names and the row's columns (nullptr: the party has none).
struct PartyTab {
    const char* prefix; // the data edits are edt<prefix>RazaoSocial, edt<prefix>Cnpj…
    // Full control names are stored where the prefix rule does not hold: the address kind group of
    // the dispatcher is cxDBRadioGroup2, and its CEP edit ends in "CEP" where the sender's ends in
    // "Cep".
    const char* codeEdit;
    const char* searchButton;
    // For the dispatcher and the receiver this is the same column as razaoSocial, so the name
    // beside the code changes together with their data copy.
    const char* shownName; // the name beside the code
    const char* kindGroup;
    const char* cepEdit;
    const char* razaoSocial;
    // Set for the tomador alone; the other four tabs get no trade name edit.
    const char* fantasia;
    const char* cnpj;
    const char* cpf;
    const char* inscricao;
    const char* fone;
    // nullptr for the dispatcher and the receiver, whose tabs therefore have no e-mail edit.
    const char* email;
    const char* cep;
    const char* logradouro;
    const char* numero;
    const char* complemento;
    const char* bairro;
    const char* cidade;
    const char* uf;
    const char* pais;
};

// Initialised by position: a field inserted in PartyTab needs a value at the same place in all
// five entries, otherwise the later strings shift silently, since nearly all of them are const
// char*. The entries follow the same party order as the tables above.
const PartyTab kTabs[5] = {
    {"Remetente",
     "edtRemetenteEntidade",
     "btnPesquisaRemetenteEntidade",
     "NOME_REMETENTE_ENT",
     "rgRementeTipoEndereco",
     "edtRemetenteCep",
     "REMETENTE_RAZAO_SOCIAL",
     nullptr,
     "REMETENTE_CNPJ",
     "REMETENTE_CPF",
     "REMETENTE_INSCRICAO_ESTADUAL",
     "REMETENTE_FONE",
     "REMETENTE_EMAIL",
     "REMETENTE_CEP",
     "REMETENTE_LOGRADOURO",
     "REMETENTE_NUMERO",
     "REMETENTE_COMPLEMENTO",
     "REMETENTE_BAIRRO",
     "REMETENTE_CIDADE",
     "REMETENTE_UF",
     "REMETENTE_PAIS"},
    {"Destinatario",
     "edtDestinatarioEntidade",
     "btnPesquisaDestinatarioEntidade",
     "NOME_DESTINATARIO_ENT",
     "rdgDestinatarioEndTipo",
     "edtDestinatarioCep",
     "DESTINATARIO_RAZAO_SOCIAL",
     nullptr,
     "DESTINATARIO_CNPJ",
     "DESTINATARIO_CPF",
     "DESTINATARIO_INSCRI_ESTADUAL",
     "DESTINATARIO_FONE",
     "DESTINATARIO_EMAIL",
     "DESTINATARIO_CEP",
     "DESTINATARIO_LOGRADOURO",
     "DESTINATARIO_NUMERO",
     "DESTINATARIO_COMPLEMENTO",
     "DESTINATARIO_BAIRRO",
     "DESTINATARIO_CIDADE",
     "DESTINATARIO_UF",
     "DESTINATARIO_PAIS"},
    {"Expedidor",
     "edtExpedidorEntidade",
     "btnPesquisaExpedidor",
     "EXPEDIDOR_RAZAO_SOCIAL",
     "cxDBRadioGroup2",
     "edtExpedidorCEP",
     "EXPEDIDOR_RAZAO_SOCIAL",
     nullptr,
     "EXPEDIDOR_CNPJ",
     "EXPEDIDOR_CPF",
     "EXPEDIDOR_INSCRICAO_ESTADUAL",
     "EXPEDIDOR_FONE",
     nullptr,
     "EXPEDIDOR_CEP",
     "EXPEDIDOR_ENDERECO",
     "EXPEDIDOR_NUMERO",
     "EXPEDIDOR_COMPLEMENTO",
     "EXPEDIDOR_BAIRRO",
     "EXPEDIDOR_CIDADE",
     "EXPEDIDOR_UF",
     "EXPEDIDOR_PAIS"},
    {"Recebedor",
     "edtRecebedorEntidade",
     "btnPesquisaRecebdor",
     "RECEBEDOR_RAZAO_SOCIAL",
     "rdgRecebedorEndTipo",
     "edtRecebedorCEP",
     "RECEBEDOR_RAZAO_SOCIAL",
     nullptr,
     "RECEBEDOR_CNPJ",
     "RECEBEDOR_CPF",
     "RECEBEDOR_INSCRICAO_ESTADUAL",
     "RECEBEDOR_FONE",
     nullptr,
     "RECEBEDOR_CEP",
     "RECEBEDOR_ENDERECO",
     "RECEBEDOR_NUMERO",
     "RECEBEDOR_COMPLEMENTO",
     "RECEBEDOR_BAIRRO",
     "RECEBEDOR_CIDADE",
     "RECEBEDOR_UF",
     "RECEBEDOR_PAIS"},
    {"Tomador",
     "edtTomadorEntidade",
     "btnPesquisaTomadorEntidade",
     "NOME_TOMADOR_ENT",
     "rdgTomadorEndTipo",
     "edtTomadorCep",
     "TOMADOR_RAZAO_SOCIAL",
     "TOMADOR_NOME_FANTASIA",
     "TOMADOR_CNPJ",
     "TOMADOR_CPF",
     "TOMADOR_INSCRICAO_ESTADUAL",
     "TOMADOR_TELEFONE",
     "TOMADOR_EMAIL",
     "TOMADOR_CEP",
     "TOMADOR_LOGRADOURO",
     "TOMADOR_NUMERO",
     "TOMADOR_COMPLEMENTO",
     "TOMADOR_BAIRRO",
     "TOMADOR_CIDADE",
     "TOMADOR_UF",
     "TOMADOR_PAIS"},
};

} // namespace

// The code exit of a party: the entity by its code, its activity, its data copy and the steps after it.
// A code without an entity is warned of and goes back to the code of the party the row still links.
void TF_CteDetalhe::parteExit(int parte)
{
    db::Dataset& row = *F_Cte.MainTable;
    const auto col = [&](const char* name) -> db::Field& { return row.fieldByName(QLatin1String(name)); };
    db::Field& codigo = col(kCodigo[parte]);
    // Blank text counts as no code, and no code is handled as 0 from here on, matching partyCode.
    const bool vazio = codigo.isNull() || codigo.asString().trimmed().isEmpty();
    const double novo = vazio ? 0 : codigo.asFloat();
    // These arrays have four entries because the tomador keeps no old and new code. Its index is
    // 4, so each access by party must first exclude Tomador.
    double* codigoNew[4] = {&codigoRemetenteNew, &codigoDestinatarioNew, &codigoExpedidorNew, &codigoRecebedorNew};
    double* codigoOld[4] = {&codigoRemetenteOld, &codigoDestinatarioOld, &codigoExpedidorOld, &codigoRecebedorOld};
    if (parte != Tomador)
        *codigoNew[parte] = novo;
    // the code of the party the row still links (null for none)
    const auto linkedCode = [&] {
        // A lambda, so the database is queried just on the paths that have to put the old code
        // back.
        return col(kId[parte]).isNull()
                   ? QVariant()
                   : frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("CODIGO_ENTIDADE"),
                                            QStringLiteral("ID_ENTIDADE"), QString(), col(kId[parte]).value());
    };
    // What an emptied code means depends on the party: the dispatcher, the receiver and the
    // tomador are unlinked, while the sender and the recipient get their linked code back. All of
    // these paths end here, without the activity check or the route search.
    if (vazio) {
        if (parte == Expedidor || parte == Recebedor) {
            // The key must be cleared before the call: carregaDadosParte reads it, finds 0 and,
            // with the row in edit or insert state, empties the address columns.
            col(kId[parte]).clear();
            carregaDadosParte(parte);
        } else if (parte == Tomador) {
            col(kId[parte]).clear();
            if (db::Field* nome = row.findField(QLatin1String(kNome[parte])))
                nome->clear();
        } else if (!col(kId[parte]).isNull()) {
            // the sender and the recipient stay linked: the edit shows the party the CTe keeps
            const QVariant anterior = linkedCode();
            codigo.setValue(anterior);
            *codigoNew[parte] = db::isNull(anterior) ? 0 : anterior.toDouble();
        }
        return;
    }
    // Translates the typed code into the entity's key. The key is what the row links by and what
    // all the later steps use.
    const QVariant id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                               QStringLiteral("CODIGO_ENTIDADE"), QString(), codigo.value());
    if (db::isNull(id)) {
        // The link has not been touched yet at this point, so linkedCode still finds the previous
        // party. With nothing linked the code becomes null.
        codigo.setValue(linkedCode());
        // The lookup field exists once buildParty has run for this party, hence the null test;
        // canFocus covers an edit that cannot take the focus at the moment.
        if (ui::MaskEdit* edit = partyField_[parte] ? partyField_[parte]->edit() : nullptr; edit && edit->canFocus())
            edit->setFocus();
        editor_detail::refuse(QStringLiteral("Atenção! %1 não localizado com o código informado! Verifique")
                                  .arg(QString::fromUtf8(kPapel[parte])));
    }
    col(kId[parte]).clear();
    col(kId[parte]).setValue(id.toDouble());
    if (db::Field* nome = row.findField(QLatin1String(kNome[parte])))
        nome->setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("NOME"),
                                              QStringLiteral("ID_ENTIDADE"), QString(), id));
    // A result of 0 from EntidadeAtiva marks an inactive entity, which is reported before any of
    // its data is copied into the row.
    if (id.toDouble() != 0 && frame::EntidadeAtiva(id.toDouble()) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse ") + QString::fromUtf8(kPapel[parte])
                           + QStringLiteral(" encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    // Needs the new key in the row, so it comes after the link is set, as does the data copy that
    // follows.
    reopenDeliveryPlaces(parte);
    carregaDadosParte(parte);
    // The address kind handlers are called directly and after the copy, because the procedure may
    // have returned another kind, place or property for the new entity.
    switch (parte) {
    case Remetente: rdgRemetenteEndTipoPropertiesChange(); break;
    case Destinatario: rdgDestinatarioEndTipoPropertiesChange(); break;
    case Expedidor: rdgExpedidorEndTipoPropertiesChange(); break;
    case Recebedor: rdgRecebedorEndTipoPropertiesChange(); break;
    default: rdgTomadorEndTipoPropertiesChange(); break;
    }
    if (parte == Tomador)
        return;
    // The sender affects the default route while there is no dispatcher, and the recipient while
    // there is no receiver; a dispatcher or receiver counts in every case.
    const bool semIntermediario = parte == Remetente      ? col("EXPEDIDOR_CODIGO_ENTIDADE").asString().isEmpty()
                                  : parte == Destinatario ? col("RECEBEDOR_CODIGO_ENTIDADE").asString().isEmpty()
                                                          : true;
    // The old code was taken when the edit was entered, so leaving it unchanged does not search
    // again. With old 10 and new 25 for the sender, the route is searched if the dispatcher's code
    // is empty and left alone if it is filled.
    if (*codigoNew[parte] != *codigoOld[parte] && semIntermediario)
        localizaRotaDefault();
    if (parte == Remetente || parte == Destinatario)
        Desabilita_Validacao_CND();
}

// Sends the party's current columns to the procedure together with the entity key, then overwrites
// the same columns with what comes back. It does nothing unless the row is in edit or insert
// state, and the key must already be in the row. parteExit calls it after linking or unlinking a
// party.
void TF_CteDetalhe::carregaDadosParte(int parte)
{
    db::Dataset& row = *F_Cte.MainTable;
    const auto col = [&](const char* name) -> db::Field& { return row.fieldByName(QLatin1String(name)); };
    const bool editing = row.state() == db::DatasetState::Edit || row.state() == db::DatasetState::Insert;
    const double id = col(kId[parte]).asFloat();
    if (id <= 0 || !editing) {
        // the dispatcher and the receiver lose their address with their entity
        if ((parte == Expedidor || parte == Recebedor) && id == 0 && editing) {
            // The column name is the party's prefix plus the suffix, e.g. "EXPEDIDOR_" and "CEP"
            // give EXPEDIDOR_CEP. This works since both parties share these suffixes; the sender's
            // street column, for one, is named differently.
            for (const char* suffix : {"RAZAO_SOCIAL", "ENDERECO", "BAIRRO", "CIDADE", "CEP", "UF", "NUMERO", "PAIS"})
                col((QLatin1String(parte == Expedidor ? "EXPEDIDOR_" : "RECEBEDOR_") + QLatin1String(suffix))
                        .toLatin1()
                        .constData())
                    .clear();
            // The address kind goes back to 0 rather than null, and both keys are dropped so that
            // no place or property of the former entity stays behind.
            col(kTipo[parte]).setValue(0);
            col(kLocal[parte]).clear();
            col(kPropriedade[parte]).clear();
        }
        return;
    }
    db::StoredProc sp(QStringLiteral("SP_ATUALIZAENTIDADE"));
    sp.storedProcName = QStringLiteral("TALMO_FIS.PKG_CTE.BUSCADADOSENTIDADE");
    sp.prepare();
    sp.paramByName(QStringLiteral("p_identidade")).setAsFloat(id);
    // Every text parameter gets a value, even without a column, so none is left unset when the
    // procedure runs.
    for (const PartyParameter& p : kTextParameters) {
        const char* c = p.column[parte];
        sp.paramByName(QLatin1String(p.parameter)).setAsString(c ? col(c).asString() : QString());
    }
    sp.paramByName(QStringLiteral("p_tipo_endereco")).setAsFloat(col(kTipo[parte]).asFloat());
    // The two address keys go out as null when missing, while the kind above is sent as a number.
    sp.paramByName(QStringLiteral("p_id_local_entrega")).setValue(numberOrNull(col(kLocal[parte])));
    sp.paramByName(QStringLiteral("p_id_propriedade_rural")).setValue(numberOrNull(col(kPropriedade[parte])));
    sp.execProc();

    // The parameters set above are read again after execProc, so they carry values both ways. The
    // key itself is also taken from the result instead of being assumed unchanged.
    col(kId[parte]).setValue(sp.paramByName(QStringLiteral("p_identidade")).asFloat());
    // Entries with nullptr are skipped here, so a value returned for them has nowhere to go and is
    // ignored.
    for (const PartyParameter& p : kTextParameters)
        if (const char* c = p.column[parte])
            col(c).setValue(sp.paramByName(QLatin1String(p.parameter)).value());
    col(kTipo[parte]).setValue(sp.paramByName(QStringLiteral("p_tipo_endereco")).asFloat());
    const double local = sp.paramByName(QStringLiteral("p_id_local_entrega")).asFloat();
    const double propriedade = sp.paramByName(QStringLiteral("p_id_propriedade_rural")).asFloat();
    // A returned 0 means no place, and is stored as null so that the column never holds a key of
    // 0. The rural property below is treated the same way.
    if (local != 0)
        col(kLocal[parte]).setValue(local);
    else
        col(kLocal[parte]).clear();
    if (propriedade != 0)
        col(kPropriedade[parte]).setValue(propriedade);
    else
        col(kPropriedade[parte]).clear();
}

// Gives 0 for a null or blank code, the same reading as in parteExit, so old and new codes can be
// compared as plain numbers. The enter handlers store this result as the old code.
double TF_CteDetalhe::partyCode(int parte) const
{
    const db::Field& f = field(kCodigo[parte]);
    return f.isNull() || f.asString().trimmed().isEmpty() ? 0 : f.asFloat();
}

// Code, name, tax numbers and contact, the address kind, then the address: CEP, street, number, complement,
// district, city, UF, country.
void TF_CteDetalhe::buildParty(ui::Container* box, int parte)
{
    using namespace editor_detail;
    const PartyTab& t = kTabs[parte];
    db::DataSource* row = F_Cte.DS_MainTable;
    const QString prefix = QLatin1String(t.prefix);
    // Joins "edt", the prefix and the given part: for the sender, "RazaoSocial" gives
    // edtRemetenteRazaoSocial.
    const auto name = [&](const char* what) {
        return (QStringLiteral("edt") + prefix + QLatin1String(what)).toLatin1();
    };
    // a caption and its edit; the address is shown only, but the sender's
    const auto edit = [&](const char* caption, const QByteArray& controlName, const char* column, int width,
                          bool shownOnly = false) -> ui::DBEdit* {
        // A party without this column gets neither caption nor edit, and the caller receives
        // nullptr.
        if (!column)
            return nullptr;
        // Dropping the first three letters swaps "edt" for "lbl": edtRemetenteCep gives
        // lblRemetenteCep.
        ui::Label* l = label(box, ("lbl" + controlName.mid(3)).constData(), caption);
        ui::DBEdit* e = shownOnly ? shownEdit(box, controlName.constData(), row, column, width)
                                  : dbEdit(box, controlName.constData(), row, column, width);
        l->setFocusControl(e);
        return e;
    };

    ui::Label* lblCodigo = label(box, ("lbl" + QByteArray(t.codeEdit).mid(3)).constData(), kPapel[parte]);
    auto* lookup = new frame::LookupField(
        box, {QLatin1String(t.codeEdit), QLatin1String(t.searchButton), QStringLiteral("txtNome") + prefix},
        lookups::party(), {row, QLatin1String(kCodigo[parte]), QLatin1String(t.shownName)});
    // The search handlers and the refocus in parteExit reach the lookup through this array, so it
    // has to be filled before either can run.
    partyField_[parte] = lookup;
    lookup->edit()->setWidth(70);
    static_cast<ui::DBText*>(lookup->label())->setWidth(380);
    lblCodigo->setFocusControl(lookup->edit());
    box->addSpace();

    box->newRow();
    edit("Razão Social", name("RazaoSocial"), t.razaoSocial, 380);
    edit("Nome Fantasia", name("Fantasia"), t.fantasia, 220);
    box->addSpace();
    box->newRow();
    edit("CNPJ", name("Cnpj"), t.cnpj, 140);
    edit("CPF", name("Cpf"), t.cpf, 120);
    edit("Inscrição Estadual", name("Inscricao"), t.inscricao, 120);
    box->addSpace();
    box->newRow();
    edit("Telefone", name("Fone"), t.fone, 120);
    edit("E-mail", name("Email"), t.email, 260);
    box->addSpace();

    box->newRow();
    // Created before the panels because they are given this group; it is bound to the same kind
    // column that the procedure fills.
    ui::DBRadioGroup* kind = addressKind(box, t.kindGroup, row, kTipo[parte]);
    buildAddressKindPanels(box, parte, kind);
    box->addSpace();

    const bool shownOnly = parte != Remetente;
    box->newRow();
    ui::DBEdit* cep = edit("CEP", QByteArray(t.cepEdit), t.cep, 85, shownOnly);
    buildCepButton(box, parte, cep);
    edit("Logradouro", name("Logradouro"), t.logradouro, 260, shownOnly);
    ui::DBEdit* numero = edit("Número", name("Numero"), t.numero, 60, shownOnly);
    edit("Complemento", name("Complemento"), t.complemento, 140, shownOnly);
    box->addSpace();
    box->newRow();
    edit("Bairro", name("Bairro"), t.bairro, 180, shownOnly);
    edit("Cidade", name("Cidade"), t.cidade, 200, shownOnly);
    edit("UF", name("Uf"), t.uf, 35, shownOnly);
    edit("País", name("Pais"), t.pais, 130, shownOnly);
    box->addSpace();

    // An unchecked cast: it holds as long as the lookup's edit really is a DBEdit.
    auto* code = static_cast<ui::DBEdit*>(lookup->edit());
    // Other methods use these members by name, and the names follow no common pattern, so each
    // party is assigned by hand. A party added to the tables needs its own case, or it would
    // overwrite the tomador's controls in the default branch.
    switch (parte) {
    case Remetente:
        edtRemetenteEntidade = code;
        btnPesquisaRemetenteEntidade = lookup->button();
        rgRementeTipoEndereco = kind;
        edtRemetenteCep = cep;
        edtRemetenteNumero = numero;
        break;
    case Destinatario:
        edtDestinatarioEntidade = code;
        btnPesquisaDestinatarioEntidade = lookup->button();
        rdgDestinatarioEndTipo = kind;
        edtDestinatarioCep = cep;
        edtDestinatarioNumero = numero;
        break;
    case Expedidor:
        edtExpedidorEntidade = code;
        btnPesquisaExpedidor = lookup->button();
        cxDBRadioGroup2 = kind;
        edtExpedidorCEP = cep;
        edtExpedidorNumero = numero;
        break;
    case Recebedor:
        edtRecebedorEntidade = code;
        btnPesquisaRecebdor = lookup->button();
        rdgRecebedorEndTipo = kind;
        edtRecebedorCEP = cep;
        edtRecebedorNumero = numero;
        break;
    default:
        edtTomadorEntidade = code;
        btnPesquisaTomadorEntidade = lookup->button();
        rdgTomadorEndTipo = kind;
        edtTomadorCep = cep;
        edtTomadorNumero = numero;
        break;
    }
}

} // namespace cte
