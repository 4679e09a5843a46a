// The header of the payable-title editor: the code fields with their searches and exits, and the origin
// group with what choosing an origin does.
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/common/bank_lookup.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/custom_label.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <stdexcept>

namespace finance {

namespace {

// The search and the exit check of the title kind both take the user from here, so they agree on
// who is asking. The SQL compares U.USUARIO as it is stored, so a name kept there in lower case
// would not match.
QString usuarioEspecie() { return frame::UsuarioBanco().trimmed().toUpper(); }

} // namespace

// ---- the fields and their searches

frame::LookupEntity TF_Titulo_Pagar_Detalhe::entidadeEmpresa()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIS.EMPRESA");
    e.codeColumn = QStringLiteral("CODIGO_EMPRESA");
    e.descriptionColumn = QStringLiteral("RAZAO_SOCIAL");
    // The search offers the companies in EMPRESAS_PERMITIDAS, the same table
    // VerificaEmpresaPermitida consults for a typed code, so a company picked from the list also
    // passes the exit check.
    e.searchSql = QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\""
                                 " FROM TALMO_FIS.EMPRESA"
                                 " WHERE CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS)");
    e.searchField = 2;
    e.searchOperator = 1; // "Iniciado"
    return e;
}

frame::LookupEntity TF_Titulo_Pagar_Detalhe::entidadeEspecie()
{
    frame::LookupEntity e;
    // The alias is part of the entity because the columns and the EXISTS clause refer to E. The
    // :USUARIO in the search text has no value here; ligaCabecalho supplies it through the field's
    // parameters, and another field using this entity would have to do the same.
    e.entity = QStringLiteral("TALMO_FIN.ESPECIE_TITULO E");
    e.codeColumn = QStringLiteral("E.CODIGO_ESPECIE");
    e.descriptionColumn = QStringLiteral("E.DESCRICAO");
    e.searchSql = QStringLiteral("SELECT E.CODIGO_ESPECIE \"Código\", E.DESCRICAO \"Descrição\""
                                 " FROM TALMO_FIN.ESPECIE_TITULO E"
                                 " WHERE EXISTS (SELECT 1 FROM TALMO_FIN.ESPECIE_TITULO_USUARIO U"
                                 " WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)"
                                 " ORDER BY E.DESCRICAO");
    return e;
}

frame::LookupEntity TF_Titulo_Pagar_Detalhe::entidadeFornecedor()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_MAT.FORNECEDOR");
    e.codeColumn = QStringLiteral("CODIGO_FORNECEDOR");
    e.descriptionColumn = QStringLiteral("RAZAO_SOCIAL");
    // Lists active suppliers that have a matching row in V_ENTIDADE; the inner join drops the
    // others. Blocked suppliers are not filtered out here but are refused by DBEdit2Exit.
    e.searchSql = QStringLiteral("SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Nome\", F.CGC \"CNPJ\","
                                 " F.NOME_FANTASIA \"Nome Fantasia\""
                                 " FROM TALMO_MAT.FORNECEDOR F"
                                 " JOIN TALMO_VEN.V_ENTIDADE VE ON VE.ID_ENTIDADE = F.ID_ENTIDADE"
                                 " WHERE F.SITUACAO = 'A'");
    e.searchField = 2;
    e.searchOperator = 1;
    return e;
}

frame::LookupEntity TF_Titulo_Pagar_Detalhe::entidadeBanco()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIN.BANCO");
    e.codeColumn = QStringLiteral("CODIGO_BANCO");
    e.descriptionColumn = QStringLiteral("NOME");
    e.searchSql = QStringLiteral("SELECT CODIGO_BANCO \"Código\", NOME \"Banco\" FROM TALMO_FIN.BANCO");
    return e;
}

frame::LookupEntity TF_Titulo_Pagar_Detalhe::entidadeIndice()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIN.INDICE");
    e.codeColumn = QStringLiteral("CODIGO_INDICE");
    e.descriptionColumn = QStringLiteral("DESCRICAO");
    e.searchSql = QStringLiteral("SELECT CODIGO_INDICE \"Código\", DESCRICAO \"Descricao\" FROM TALMO_FIN.INDICE");
    return e;
}

// Builds one search field over the title's data source: codigo names the field that takes the code
// and nome the one that takes the description. Registro must already exist, because its data
// source is read here.
frame::LookupField* TF_Titulo_Pagar_Detalhe::campoPesquisa(ui::Control* parent, const char* edit, const char* botao,
                                                            const char* rotulo, const char* codigo, const char* nome,
                                                            const frame::LookupEntity& entidade)
{
    frame::LookupData dados{Registro->DS_TituloPagar, QLatin1String(codigo), QLatin1String(nome)};
    auto* f = new frame::LookupField(parent, {QLatin1String(edit), QLatin1String(botao), QLatin1String(rotulo)},
                                     entidade, dados);
    f->edit()->setWidth(60);
    f->label()->setWidth(230);
    return f;
}

// Connects the controls to their handlers, so it has to run after they have been created. The
// parameters of fldEspecie are given as a function, which reads the user when it is called and not
// at this moment.
void TF_Titulo_Pagar_Detalhe::ligaCabecalho()
{
    fldEspecie->parameters = [] { return QVariantMap{{QStringLiteral("USUARIO"), usuarioEspecie()}}; };
    DBEdit20->onExit = [this] { DBEdit20Exit(); };
    DBEdit13->onExit = [this] { DBEdit13Exit(); };
    DBEdit15->onExit = [this] { DBEdit15Exit(); };
    DBEdit2->onExit = [this] { DBEdit2Exit(); };
    edtBanco->onExit = [this] { DBEdit10Exit(); };
    b_Banco->onClick = [this] { b_BancoClick(); };
    RG_Origem->onEnter = [this] { RG_OrigemEnter(); };
    RG_Origem->onChange = [this] { RG_OrigemChange(); };
    RG_Origem->onClick = [this] { RG_OrigemClick(); };
    RG_Origem->onExit = [this] { RG_OrigemExit(); };
}

// The common guard of the exits: field values are to be set while the title is in edit or insert,
// and a missing or closed table answers false instead of failing.
bool TF_Titulo_Pagar_Detalhe::editandoTitulo() const
{
    return MainTable && MainTable->active()
           && (MainTable->state() == db::DatasetState::Edit || MainTable->state() == db::DatasetState::Insert);
}

// ---- exits

void TF_Titulo_Pagar_Detalhe::VerificaEmpresaPermitida(const QVariant& codigo, ui::Control* campo)
{
    db::Query q(QStringLiteral("Q_EmpresaPermitida"));
    q.setSql(QStringList{QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO.EMPRESAS_PERMITIDAS"),
                         QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    // Text that is not a whole number becomes a null parameter, which equals no company, so it is
    // refused like an unknown code. For example " 12 " is looked up as 12, while "12a" is looked
    // up as null and ends in the error.
    bool numero = false;
    const qint64 c = codigo.toString().trimmed().toLongLong(&numero);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(numero ? QVariant(c) : QVariant());
    q.open();
    if (!q.isEmpty())
        return;
    // The focus goes back to the field before the throw, as nothing after the throw runs. The
    // exception also ends the calling exit, so no company name is written for a refused code.
    if (campo->canFocus())
        campo->setFocus();
    throw std::runtime_error("Empresa não permitida!");
}

// An empty code is let through and leaves the name as it was. Otherwise the permission check comes
// first because it may throw; the collection place and the name follow for an accepted company.
void TF_Titulo_Pagar_Detalhe::DBEdit20Exit()
{
    if (DBEdit20->text().trimmed().isEmpty() || !editandoTitulo())
        return;
    VerificaEmpresaPermitida(DBEdit20->text(), DBEdit20);
    SugereLocalCobranca();
    const QVariant nome = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                                 QStringLiteral("Codigo_Empresa"), QString(),
                                                 MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    // A company without a name writes an empty text, so the name of the code typed before does not
    // stay beside the new one.
    MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).setValue(db::isNull(nome) ? QString() : nome);
}

// The same check and name lookup for the local company. No suggestion is made here, since this is
// the field that SugereLocalCobranca fills.
void TF_Titulo_Pagar_Detalhe::DBEdit13Exit()
{
    if (DBEdit13->text().trimmed().isEmpty() || !editandoTitulo())
        return;
    VerificaEmpresaPermitida(DBEdit13->text(), DBEdit13);
    const QVariant nome = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                                 QStringLiteral("Codigo_Empresa"), QString(),
                                                 MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value());
    MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).setValue(db::isNull(nome) ? QString() : nome);
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit()
{
    if (!editandoTitulo())
        return;
    // Stays null when the field is empty, so leaving it blank is refused in the same way as a kind
    // the user may not use. This differs from the company and supplier exits, which let an empty
    // code pass.
    QVariant descricao;
    if (!DBEdit15->text().trimmed().isEmpty())
        descricao = frame::BuscaValorCampo(
            QStringLiteral("TALMO_FIN.ESPECIE_TITULO E"), QStringLiteral("E.Descricao"),
            QStringLiteral("E.Codigo_Especie"),
            QStringLiteral("EXISTS (SELECT 1 FROM TALMO_FIN.ESPECIE_TITULO_USUARIO U"
                           " WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = :USUARIO)"),
            MainTable->fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString(),
            {{QStringLiteral("USUARIO"), usuarioEspecie()}});
    if (db::isNull(descricao) || descricao.toString().isEmpty()) {
        ui::messageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"),
                       ui::mtInformation, ui::mbOK);
        // The edit, the code and the description are cleared together so that no part of the
        // refused kind remains in the title. The focus is set before the abort, which ends the
        // exit.
        DBEdit15->clear();
        MainTable->fieldByName(QStringLiteral("CODIGO_ESPECIE")).clear();
        MainTable->fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).clear();
        if (DBEdit15->canFocus())
            DBEdit15->setFocus();
        ui::abort();
    }
    MainTable->fieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).setValue(descricao);
}

// Copies the supplier's data into the title and then decides whether the supplier may be used. The
// query takes active suppliers, so an inactive code is handled like an unknown one.
void TF_Titulo_Pagar_Detalhe::DBEdit2Exit()
{
    if (DBEdit2->text().trimmed().isEmpty() || !editandoTitulo())
        return;
    db::Query q(QStringLiteral("Q_Fornecedor"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ RAZAO_SOCIAL, CGC, TIPO_PESSOA, ID_ENTIDADE,"),
        QStringLiteral("       TALMO_MAT.SITUACAO_FORNECEDOR(CODIGO_FORNECEDOR) SITUACAO_FORNECEDOR"),
        QStringLiteral("  FROM TALMO_MAT.FORNECEDOR"),
        QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
        QStringLiteral("   AND SITUACAO = 'A'"),
    });
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR"))
        .setValue(MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
    q.open();
    if (q.isEmpty()) {
        // nothing of the supplier typed before stays beside the code
        for (const char* campo : {"RAZAO_SOCIAL_FORNECEDOR", "CGC_FORNECEDOR", "TIPO_PESSOA_FORNECEDOR"})
            MainTable->fieldByName(QLatin1String(campo)).clear();
        // Ends without a message: the cleared name beside the code is the sign that no active
        // supplier was found.
        return;
    }
    // Fields are read by their position in the SELECT, from 0 for the name to 4 for the situation,
    // so a column put in the middle would shift them. The data is written before the checks below,
    // so a refused supplier is still shown by name.
    MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setValue(q.field(0).value());
    MainTable->fieldByName(QStringLiteral("CGC_FORNECEDOR")).setValue(q.field(1).value());
    MainTable->fieldByName(QStringLiteral("TIPO_PESSOA_FORNECEDOR")).setValue(q.field(2).value());
    // A supplier with no linked entity skips this test and goes on to the blocked check.
    if (!q.field(3).isNull() && frame::EntidadeAtiva(q.field(3).asFloat()) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    // The situation comes from a database function and is a different value from the SITUACAO
    // column in the WHERE clause, so an active supplier can still be blocked.
    if (q.field(4).asString() == QLatin1String("B")) {
        ui::messageBox(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"),
                       QStringLiteral("Fornecedor bloqueado"), ui::mtWarning);
        if (DBEdit2->canFocus())
            DBEdit2->setFocus();
        ui::abort();
    }
}

// Looks up the bank's name from the code in the record and writes it while the title is being
// edited; a code without a name leaves an empty text. b_BancoClick calls this as well.
void TF_Titulo_Pagar_Detalhe::DBEdit10Exit()
{
    const QVariant nome = NomeBanco(MainTable->fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    if (editandoTitulo())
        MainTable->fieldByName(QStringLiteral("NOME_BANCO")).setValue(db::isNull(nome) ? QString() : nome);
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick()
{
    const QVariant codigo = PesquisaBanco(QStringLiteral("/*PRG #4043*/"), QStringLiteral("Banco"), QStringLiteral("Código"));
    // The focus returns to the bank field before the result is tested, so this also happens when
    // the search is left without a choice.
    if (edtBanco->canFocus())
        edtBanco->setFocus();
    if (db::isNull(codigo))
        return;
    fldBanco->setCode(codigo);
    // Run by hand so that the bank's name follows the chosen code at once, without waiting for the
    // user to leave the field.
    DBEdit10Exit();
}

// Fills the local company from the parameter set for this company and user, and decides whether it
// may be typed. It applies to origin "M"; for other origins it returns and leaves the field's
// state alone. The company is read from the record, so CODIGO_EMPRESA must be set before the call.
void TF_Titulo_Pagar_Detalhe::SugereLocalCobranca()
{
    if (!MainTable || MainTable->fieldByName(QStringLiteral("ORIGEM")).asString() != QLatin1String("M"))
        return;
    db::Query q(QStringLiteral("Q_LocalCobranca"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ P.CODIGO_EMPRESA_LOCAL, E.RAZAO_SOCIAL"),
        QStringLiteral("  FROM TALMO_FIN.PARAMETRO_LOCAL_COBRANCA P"),
        QStringLiteral("  JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA_LOCAL"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND UPPER(P.USUARIO) = UPPER(:USUARIO)"),
        QStringLiteral(" ORDER BY P.ID_PARAMETRO_LOCAL_COBRANCA"),
    });
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    q.paramByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco());
    q.open();
    // Without a parameter for this company and user the field and its search button are opened,
    // undoing a lock left by a company that had one.
    if (q.isEmpty()) {
        DBEdit13->setEnabled(true);
        B_Local->setEnabled(true);
        DBEdit13->setColor(ui::colorFromName(QStringLiteral("clWindow")));
        return;
    }
    db::Field& local = MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"));
    // A new title takes the suggestion over whatever is there, while a stored one takes it when
    // its local company is 0. With a parameter of 8, a new title gets 8, but an edited title that
    // already has 5 keeps 5. If several parameters match, the first by ID_PARAMETRO_LOCAL_COBRANCA
    // is used.
    if (MainTable->state() == db::DatasetState::Insert || local.asInteger() == 0) {
        local.setValue(q.field(0).value());
        MainTable->fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).setValue(q.field(1).value());
    }
    // The field is locked because a parameter exists, also when the title kept its own value just
    // above.
    DBEdit13->setEnabled(false);
    B_Local->setEnabled(false);
    DBEdit13->setColor(ui::colorFromName(QStringLiteral("clMenu")));
}

// ---- the origin group

void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter() { oldOrigem = RG_Origem->itemIndex(); }

// Shows or hides the parts that belong to the chosen origin and changes no data. "M", "T" and "A"
// show the invoice tab, "T" also shows the contract fields while CONTRATO_CAMBIO is 0, and "C"
// shows the document fields.
void TF_Titulo_Pagar_Detalhe::RG_OrigemChange()
{
    if (!MainTable || !MainTable->active())
        return;
    // With no item selected the index is below 0 and the origin becomes an empty text, which
    // matches none of the tests, so the optional parts are hidden.
    const QString origem = RG_Origem->itemIndex() >= 0 ? RG_Origem->values.value(RG_Origem->itemIndex()) : QString();
    const bool nota = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    Label32->setVisible(nota);
    tsNotaEntrada->setTabVisible(nota);
    const bool contrato = origem == QLatin1String("T")
                          && MainTable->fieldByName(QStringLiteral("CONTRATO_CAMBIO")).asFloat() == 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblContrato, DBEdit18, B_Contrato})
        c->setVisible(contrato);
    const bool matricula = origem == QLatin1String("C");
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblDocumento, dbdtDocumento, b_Matricula})
        c->setVisible(matricula);
}

// Carries out the consequences of a choice in a fixed order. It goes by the position in the group,
// unlike RG_OrigemChange, which goes by the item's value, so reordering the items means revising
// the numbers here.
void TF_Titulo_Pagar_Detalhe::RG_OrigemClick()
{
    const int posicao = RG_Origem->itemIndex();
    // 1. the invoice tab and the company by position
    const bool comNota = posicao == 0 || posicao == 1 || posicao == 2;
    tsNotaEntrada->setTabVisible(comNota);
    // For the first three positions the company cannot be typed; for the others the field is
    // opened again.
    DBEdit20->setEnabled(!comNota);
    // The origin is written into the record here because SugereLocalCobranca, called further down,
    // reads ORIGEM from the record and returns unless it is "M".
    if (posicao == 0 && editandoTitulo())
        MainTable->fieldByName(QStringLiteral("ORIGEM")).setValue(QStringLiteral("M"));
    // 2. and 3.
    if (MainTable->state() == db::DatasetState::Edit)
        replicacao();
    // The colour follows the enabled state, so it is set after DBEdit20 has been switched above;
    // done earlier it would show the previous state.
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit2, DBEdit20})
        c->setColor(ui::colorFromName(c->enabled() ? QStringLiteral("clWindow") : QStringLiteral("clBtnFace")));
    // 4.
    SugereLocalCobranca();
    // 5. leaving the invoice origins with invoices attached: the detach goes with the title's save
    if (posicao > 2 && possuiNotas()) {
        // The question appears when the new position is beyond the three invoice ones and the
        // database still has invoices linked to the title.
        if (ui::messageDlg(QStringLiteral("As notas relacionadas ao título serão excluidas!\nConfirma a exclusão?"),
                           ui::mtWarning, ui::mbYesNo)
            == ui::mrYes) {
            // Nothing is deleted yet: the flag is acted on by desanexaNotas, so the links remain
            // in the database until that runs.
            desanexaNotas_ = true;
        } else {
            // Goes back to the position stored when the group was entered. Entering on position 1,
            // choosing 4 and answering No selects 1 again.
            RG_Origem->setItemIndex(oldOrigem);
            if (RG_Origem->canFocus())
                RG_Origem->setFocus();
        }
    }
}

// After an origin "T" with CONTRATO_CAMBIO at 0 the focus moves to DBEdit18, which RG_OrigemChange
// shows under the same condition; canFocus keeps this from failing while the field cannot take the
// focus.
void TF_Titulo_Pagar_Detalhe::RG_OrigemExit()
{
    if (MainTable && MainTable->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("T")
        && MainTable->fieldByName(QStringLiteral("CONTRATO_CAMBIO")).asFloat() == 0 && DBEdit18->canFocus())
        DBEdit18->setFocus();
}

// A title can be tied to invoices in two ways, by its own SEQUENCIAL_NOTA_ENTRADA or by rows in
// VENCIMENTOS_NOTA, and either one is enough. The stored data is asked, not the screen, so a title
// not saved yet gives false.
bool TF_Titulo_Pagar_Detalhe::possuiNotas() const
{
    db::Query q(QStringLiteral("Q_NotasTitulo"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO_FIN.TITULO_PAGAR T"),
        QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
        QStringLiteral("   AND (T.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL"),
        QStringLiteral("        OR EXISTS (SELECT 1 FROM TALMO_MAT.VENCIMENTOS_NOTA V"),
        QStringLiteral("                    WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))"),
    });
    q.paramByName(QStringLiteral("CHAVE")).setValue(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    q.open();
    return !q.isEmpty();
}

// Cuts the two kinds of link that possuiNotas looks for: the title's own reference is set to null
// and its instalment rows are deleted. Without the user's consent recorded in the flag it does
// nothing, so a save can call it unconditionally. A new kind of link would have to be added in
// both methods.
void TF_Titulo_Pagar_Detalhe::desanexaNotas(const QVariant& chave)
{
    if (!desanexaNotas_)
        return;
    for (const char* sql : {"UPDATE /*PRG #4043*/ TALMO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL"
                            " WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE",
                            "DELETE /*PRG #4043*/ FROM TALMO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"}) {
        db::Query q(QStringLiteral("Q_DesanexaNotas"));
        q.setSql(QString::fromUtf8(sql));
        q.paramByName(QStringLiteral("CHAVE")).setValue(chave);
        q.execSql();
    }
    // Lowered after both statements have run, so an error in either leaves the flag set and a
    // repeated save tries the detach again.
    desanexaNotas_ = false;
}

} // namespace finance
