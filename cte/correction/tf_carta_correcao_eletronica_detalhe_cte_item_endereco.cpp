// The item editor's party address groups: the current address from the CTe's copy, the new one from the
// party (its main address, another type, a rural property, a CEP), and for shipper and receiver another
// party.
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_partes.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/stored_proc.h"
#include "platform/db/types.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"

namespace cte {

namespace {

using cce_item::Parte;

// A control where the panel puts it, at its own size (the kit fixes a control's set size).
void poe(ui::Control* c, int left, int top, int width, int height)
{
    // The size is set before placing because the kit holds a control to its set size; both calls
    // get the same width and height, so that the placed rectangle and the control agree.
    c->setSize(width, height);
    ui::place(c, left, top, width, height);
}
using cce_item::parteDoGrupo;

// The order is the stored code: the item index goes into tipoEndereco and on to p_tipo_endereco as
// it is. "Principal" is 0, "Local Entrega" 1 and "Propriedade Rural" 2, and
// rdgTipoEnderecoNovoClick tests for that 2. Moving or inserting an entry would change the meaning
// of the TIPO_ENDERECO values read from the CTe.
const QStringList kTiposEndereco{QStringLiteral("Principal"), QStringLiteral("Local Entrega"),
                                 QStringLiteral("Propriedade Rural")};

// A caption at the left of a row of a placed panel.
ui::Label* titulo(ui::Control* parent, const QString& texto, int top, int left = 6)
{
    auto* l = new ui::Label(parent, QString(), texto);
    // Rows are given by the top of their edits, 22 high. A label 18 high starts 3 lower and ends
    // at 21, so its text lines up with the edit beside it.
    poe(l, left, top + 3, 62, 18);
    return l;
}

ui::Label* valor(ui::Control* parent, const QString& nome, int left, int top, int width)
{
    auto* l = new ui::Label(parent, nome);
    poe(l, left, top + 3, width, 18);
    return l;
}

ui::Edit* edit(ui::Control* parent, const QString& nome, int left, int top, int width, bool somenteLeitura)
{
    auto* e = new ui::Edit(parent, nome);
    e->setReadOnly(somenteLeitura);
    poe(e, left, top, width, 22);
    return e;
}

ui::CalcEdit* codigo(ui::Control* parent, const QString& nome, int left, int top)
{
    auto* e = new ui::CalcEdit(parent, nome);
    e->setDisplayFormat(QStringLiteral("0"));
    poe(e, left, top, 70, 22);
    return e;
}

ui::SpeedButton* botao(ui::Control* parent, const QString& nome, int left, int top)
{
    auto* b = new ui::SpeedButton(parent, nome, QStringLiteral("..."));
    poe(b, left, top, 22, 22);
    return b;
}

ui::PlacedPanel* campos(ui::Panel* painel, const QString& nome)
{
    auto* p = new ui::PlacedPanel(painel, nome);
    p->setBevelOuter(ui::Bevel::None);
    p->setAlign(ui::Align::Client);
    return p;
}

// A code typed: 0 or below is none.
double codigoDigitado(const ui::CalcEdit* e) { return e->value() > 0 ? e->value() : 0; }

} // namespace

// Builds both sides of the address group, then the service type group that shares these panels'
// set-up. The handlers are attached only once the whole new side exists, because one such as
// rdgTipoEnderecoNovoClick reaches edits, labels and the property panel far beyond its own
// control.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::construirEnderecoTipoServico()
{
    // current side
    ui::PlacedPanel* a = campos(pnlEnderecoAtual, QStringLiteral("pnlEnderecoAtualCampos"));
    titulo(a, QStringLiteral("Entidade"), 0);
    lblEntidadeEnderecoAtual = valor(a, QStringLiteral("lblEntidadeEnderecoAtual"), 70, 0, 285);
    rdgEnderecoAtual = new ui::RadioGroup(a, QStringLiteral("rdgEnderecoAtual"));
    rdgEnderecoAtual->setColumns(3);
    rdgEnderecoAtual->setItems(kTiposEndereco);
    // Only shows the type recorded in the CTe: carregaEnderecoAtual sets its index and reads it
    // back into rEnderecoAtual, and the user can't change it.
    rdgEnderecoAtual->setEnabled(false);
    poe(rdgEnderecoAtual, 6, 22, 350, 38);
    titulo(a, QStringLiteral("CEP"), 64);
    lblCEPAtual = valor(a, QStringLiteral("lblCEPAtual"), 70, 64, 90);
    titulo(a, QStringLiteral("Número"), 64, 170);
    lblNumeroAtual = valor(a, QStringLiteral("lblNumeroAtual"), 230, 64, 125);
    titulo(a, QStringLiteral("Endereço"), 87);
    lblEnderecoAtual = valor(a, QStringLiteral("lblEnderecoAtual"), 70, 87, 285);
    titulo(a, QStringLiteral("Bairro"), 110);
    lblBairroAtual = valor(a, QStringLiteral("lblBairroAtual"), 70, 110, 285);
    titulo(a, QStringLiteral("Cidade"), 133);
    lblCidadeAtual = valor(a, QStringLiteral("lblCidadeAtual"), 70, 133, 210);
    titulo(a, QStringLiteral("UF"), 133, 290);
    UFAtual = valor(a, QStringLiteral("UFAtual"), 320, 133, 35);
    titulo(a, QStringLiteral("País"), 156);
    lblPaisAtual = valor(a, QStringLiteral("lblPaisAtual"), 70, 156, 285);

    // new side
    ui::PlacedPanel* n = campos(pnlEnderecoNovo, QStringLiteral("pnlEnderecoNovoCampos"));
    titulo(n, QStringLiteral("Entidade"), 0);
    edtEntidadeEnderecoNovo = codigo(n, QStringLiteral("edtEntidadeEnderecoNovo"), 70, 0);
    btnEntidadeEnderecoNovo = botao(n, QStringLiteral("btnEntidadeEnderecoNovo"), 142, 0);
    lblEntidadeEnderecoNovo = valor(n, QStringLiteral("lblEntidadeEnderecoNovo"), 168, 0, 190);
    rdgTipoEnderecoNovo = new ui::RadioGroup(n, QStringLiteral("rdgTipoEnderecoNovo"));
    rdgTipoEnderecoNovo->setColumns(3);
    rdgTipoEnderecoNovo->setItems(kTiposEndereco);
    poe(rdgTipoEnderecoNovo, 6, 22, 350, 38);
    pnlPropriedadeRural = new ui::PlacedPanel(n, QStringLiteral("pnlPropriedadeRural"));
    pnlPropriedadeRural->setBevelOuter(ui::Bevel::None);
    // The panel takes the gap between the type group, which ends at 22 + 38 = 60, and the CEP row
    // at 86: from 61 it reaches 85. The positions of its own controls count from the panel's top,
    // so hiding it hides the whole property row and moves nothing else.
    poe(pnlPropriedadeRural, 0, 61, 360, 24);
    poe(new ui::Label(pnlPropriedadeRural, QString(), QStringLiteral("Propriedade")), 2, 4, 68, 18);
    edtPropriedade = codigo(pnlPropriedadeRural, QStringLiteral("edtPropriedade"), 70, 1);
    btnPropriedade = botao(pnlPropriedadeRural, QStringLiteral("btnPropriedade"), 142, 1);
    lblPropriedade = valor(pnlPropriedadeRural, QStringLiteral("lblPropriedade"), 168, 1, 190);
    pnlPropriedadeRural->setVisible(false);
    titulo(n, QStringLiteral("CEP"), 86);
    edtCepNovo = edit(n, QStringLiteral("edtCepNovo"), 70, 86, 80, false);
    btnCepNovo = botao(n, QStringLiteral("btnCepNovo"), 152, 86);
    titulo(n, QStringLiteral("Número"), 86, 185);
    edtNumeroNovo = edit(n, QStringLiteral("edtNumeroNovo"), 240, 86, 107, false);
    titulo(n, QStringLiteral("Endereço"), 109);
    // Street, district, city, UF and country are read-only. They are filled from the CTe's copy,
    // the party or a CEP lookup, so typing can't part the city's name from the codigoIBGE kept in
    // rEnderecoNovo. Only the CEP and the number are typed.
    edtEnderecoNovo = edit(n, QStringLiteral("edtEnderecoNovo"), 70, 109, 277, true);
    titulo(n, QStringLiteral("Bairro"), 132);
    edtBairroNovo = edit(n, QStringLiteral("edtBairroNovo"), 70, 132, 277, true);
    titulo(n, QStringLiteral("Cidade"), 155);
    edtCidadeNovo = edit(n, QStringLiteral("edtCidadeNovo"), 70, 155, 205, true);
    titulo(n, QStringLiteral("UF"), 155, 282);
    edtUFNovo = edit(n, QStringLiteral("edtUFNovo"), 307, 155, 40, true);
    titulo(n, QStringLiteral("País"), 178);
    edtPaisNovo = edit(n, QStringLiteral("edtPaisNovo"), 70, 178, 277, true);

    rdgTipoEnderecoNovo->onClick = [this] { rdgTipoEnderecoNovoClick(); };
    btnEntidadeEnderecoNovo->onClick = [this] { btnEntidadeEnderecoNovoClick(); };
    edtEntidadeEnderecoNovo->onExit = [this] { edtEntidadeEnderecoNovoExit(); };
    btnPropriedade->onClick = [this] { btnPropriedadeClick(); };
    edtPropriedade->onExit = [this] { edtPropriedadeExit(); };
    btnCepNovo->onClick = [this] { btnCepNovoClick(); };
    edtCepNovo->onExit = [this] { edtCepNovoExit(); };
    edtNumeroNovo->onExit = [this] { edtNumeroNovoExit(); };
    // F3: the CEP and the property always search; the party code only while its button is enabled
    edtCepNovo->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            btnCepNovoClick();
    };
    edtPropriedade->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3)
            btnPropriedadeClick();
    };
    edtEntidadeEnderecoNovo->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3 && btnEntidadeEnderecoNovo->enabled())
            btnEntidadeEnderecoNovoClick();
    };

    construirTipoServico();
}

// Empties and disables the party code. The button must be disabled with the edit, since the F3
// handler looks at the button's state to decide whether to search. The address and party records
// aren't written here.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaEntidadeEnderecoNovo()
{
    edtEntidadeEnderecoNovo->clear();
    edtEntidadeEnderecoNovo->setEnabled(false);
    btnEntidadeEnderecoNovo->setEnabled(false);
    lblEntidadeEnderecoNovo->setCaption(QString());
    Q_TipoServicoNovo->close();
}

// The click comes first so that the property panel matches a type already selected; with none
// selected it returns at once. When the event flag is on, that click also reloads the new side,
// and the last call then loads it again from the CTe, after the current side has been read.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::preparaEnderecoCCe()
{
    rdgTipoEnderecoNovoClick();
    carregaEnderecoAtual();
    carregaNovoEndereco();
}

// Fills the labels from the CTe's columns, then the record from the labels. Column names are the
// party's prefix joined to a suffix: a prefix such as "EXPEDIDOR_" with "CEP" reads EXPEDIDOR_CEP.
// The street, city code and property columns have their suffixes in Parte, because those vary
// between parties.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaEnderecoAtual()
{
    db::Query& cte = *F_CartaCorrecaoEletronicaCTe.Q_CTe;
    if (const Parte* p = parteDoGrupo(grupoAtual())) {
        const auto col = [&](const char* sufixo) -> db::Field& {
            return cte.fieldByName(QLatin1String(p->prefixo) + QLatin1String(sufixo));
        };
        lblEnderecoAtual->setCaption(col(p->logradouro).asString());
        lblNumeroAtual->setCaption(col("NUMERO").asString());
        lblBairroAtual->setCaption(col("BAIRRO").asString());
        lblCidadeAtual->setCaption(col("CIDADE").asString());
        UFAtual->setCaption(col("UF").asString());
        lblPaisAtual->setCaption(col("PAIS").asString());
        lblCEPAtual->setCaption(col("CEP").asString());
        lblEntidadeEnderecoAtual->setCaption(col("ID_ENTIDADE").asString() + QStringLiteral(" - ")
                                             + col("RAZAO_SOCIAL").asString());
        rdgEnderecoAtual->setItemIndex(col("TIPO_ENDERECO").asInteger());
        rEnderecoAtual.codigoPaisIBGE = col("PAIS_CODIGO_IBGE").asFloat();
        rEnderecoAtual.codigoIBGE = col(p->cidadeIbge).asFloat();
        if (col(p->propriedade).asFloat() != 0)
            rEnderecoAtual.idPropriedade = col(p->propriedade).asFloat();
        rEnderecoAtual.idEntidade = col("ID_ENTIDADE").asFloat();
    }
    // This part runs even for a group that has no Parte. The record then takes whatever the labels
    // show, while the codes and ids set above keep their earlier values.
    rEnderecoAtual.cep = lblCEPAtual->caption();
    rEnderecoAtual.endereco = lblEnderecoAtual->caption();
    rEnderecoAtual.numero = lblNumeroAtual->caption();
    rEnderecoAtual.bairro = lblBairroAtual->caption();
    rEnderecoAtual.descricaoPais = lblPaisAtual->caption();
    rEnderecoAtual.descricaoCidade = lblCidadeAtual->caption();
    rEnderecoAtual.uf = UFAtual->caption();
    rEnderecoAtual.tipoEndereco = rdgEnderecoAtual->itemIndex();
}

// Starts the new side from the CTe's copy, then lets the two exit handlers check the property and
// the party. When the party has a code, edtEntidadeEnderecoNovoExit goes on to
// carregaNovaEntidade, which puts the address from the party's registration over the one copied
// here. Callers that want the address of another type must therefore fetch it after this method,
// as rdgTipoEnderecoNovoClick does.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaNovoEndereco()
{
    db::Query& cte = *F_CartaCorrecaoEletronicaCTe.Q_CTe;
    if (const Parte* p = parteDoGrupo(grupoAtual())) {
        const auto col = [&](const char* sufixo) -> db::Field& {
            return cte.fieldByName(QLatin1String(p->prefixo) + QLatin1String(sufixo));
        };
        edtCepNovo->setText(col("CEP").asString());
        edtEnderecoNovo->setText(col(p->logradouro).asString());
        edtNumeroNovo->setText(col("NUMERO").asString());
        edtBairroNovo->setText(col("BAIRRO").asString());
        edtCidadeNovo->setText(col("CIDADE").asString());
        edtUFNovo->setText(col("UF").asString());
        edtPaisNovo->setText(col("PAIS").asString());
        edtPropriedade->setValue(col(p->propriedade).asFloat());
        // The CTe's type is taken only while none is selected. rdgTipoEnderecoNovoClick calls this
        // method after the user picks a type, and setting the index again would undo that choice.
        if (rdgTipoEnderecoNovo->itemIndex() < 0) {
            // With the flag on, the click below would call this method again from inside itself
            // and query the party's address for each round.
            ativaEventoTipoEndereco = false;
            rdgTipoEnderecoNovo->setItemIndex(col("TIPO_ENDERECO").asInteger());
            // a type chosen by the program: only the property panel follows it (the flag is off)
            rdgTipoEnderecoNovoClick();
        }
        rEnderecoNovo.codigoPaisIBGE = col("PAIS_CODIGO_IBGE").asFloat();
        rEnderecoNovo.codigoIBGE = col(p->cidadeIbge).asFloat();
        rEnderecoNovo.idEntidade = col("ID_ENTIDADE").asFloat();
    }
    // The record is read back from the edits, so it starts equal to what is shown. idPropriedade
    // may be 0 at this point; edtPropriedadeExit turns that into -1, the mark for no property.
    rEnderecoNovo.cep = edtCepNovo->text();
    rEnderecoNovo.endereco = edtEnderecoNovo->text();
    rEnderecoNovo.numero = edtNumeroNovo->text();
    rEnderecoNovo.bairro = edtBairroNovo->text();
    rEnderecoNovo.descricaoPais = edtPaisNovo->text();
    rEnderecoNovo.descricaoCidade = edtCidadeNovo->text();
    rEnderecoNovo.uf = edtUFNovo->text();
    rEnderecoNovo.idPropriedade = edtPropriedade->value();
    rEnderecoNovo.tipoEndereco = rdgTipoEnderecoNovo->itemIndex();
    // the edit shows the party's code, as its search lists it; the records carry the id
    const QVariant codigo =
        rEnderecoNovo.idEntidade > 0
            ? frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("CODIGO_ENTIDADE"),
                                     QStringLiteral("ID_ENTIDADE"), QString(), rEnderecoNovo.idEntidade)
            : QVariant();
    // There is no code when the CTe has no party id or the lookup finds none. The cleared edit
    // then counts as no party in edtEntidadeEnderecoNovoExit, which leaves without a query.
    if (db::isNull(codigo))
        edtEntidadeEnderecoNovo->clear();
    else
        edtEntidadeEnderecoNovo->setValue(codigo.toDouble());
    // Runs after rEnderecoNovo.idEntidade is set, because the property is looked up together with
    // that party's id.
    edtPropriedadeExit();
    edtEntidadeEnderecoNovoExit();
    // From here on, a type picked by the user fetches the address again instead of only showing or
    // hiding the property panel.
    ativaEventoTipoEndereco = true;
}

// Only the groups "Recebedor" and "Expedidor" correct the party itself, so for any other group,
// "Endereço Recebedor" included, the record stays as it is. gravaEntidade later compares this
// record with rEntidadeNova.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaEntidadeAtual()
{
    const QString grupo = grupoAtual();
    const char* prefixo = grupo == QStringLiteral("Recebedor")   ? "RECEBEDOR_"
                          : grupo == QStringLiteral("Expedidor") ? "EXPEDIDOR_"
                                                                 : nullptr;
    if (!prefixo)
        return;
    db::Query& cte = *F_CartaCorrecaoEletronicaCTe.Q_CTe;
    const auto col = [&](const char* sufixo) -> db::Field& {
        return cte.fieldByName(QLatin1String(prefixo) + QLatin1String(sufixo));
    };
    rEntidadeAtual.idEntidade = col("ID_ENTIDADE").asFloat();
    rEntidadeAtual.cnpj = col("CNPJ").asString();
    rEntidadeAtual.IE = col("INSCRICAO_ESTADUAL").asString();
    rEntidadeAtual.nome = col("RAZAO_SOCIAL").asString();
    rEntidadeAtual.cpf = col("CPF").asString();
    rEntidadeAtual.fone = col("FONE").asString();
    // A copy of the current address as it stands now, so carregaEnderecoAtual has to run before
    // this method.
    rEntidadeAtual.endereco = rEnderecoAtual;
}

// Picking "Propriedade Rural", for example, gives index 2: the property panel appears,
// carregaNovoEndereco puts 2 into rEnderecoNovo.tipoEndereco, and atualizaEnderecoPorTipo asks the
// procedure for the address of type 2 with the property's id.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::rdgTipoEnderecoNovoClick()
{
    const int tipo = rdgTipoEnderecoNovo->itemIndex();
    if (tipo < 0)
        return;
    pnlPropriedadeRural->setVisible(tipo == 2);
    // The flag is off while carregaNovoEndereco sets the type itself. The panel has already been
    // updated above, and the reload is left to the caller.
    if (!ativaEventoTipoEndereco)
        return;
    // The order matters: this call sets the party id, type and property that
    // atualizaEnderecoPorTipo sends to the procedure. It also leaves the party's type 0 address in
    // the edits, which the next call replaces with the one of the chosen type.
    carregaNovoEndereco();
    atualizaEnderecoPorTipo();
    edtPropriedadeExit();
}

namespace {

// pkg_cte.buscadadosentidade for a party: every text empty, the address of the type asked.
void buscaDadosEntidade(db::StoredProc& sp, double idEntidade, double tipo, double propriedade)
{
    sp.storedProcName = QStringLiteral("TALMO_FIS.PKG_CTE.BUSCADADOSENTIDADE");
    sp.prepare();
    // The results come back through these same names, read by enderecoNovoDaEntidade and
    // carregaNovaEntidade. Each name read there as text must be in this list.
    for (const char* texto : {"p_razaosocial", "p_fantasia", "p_cnpj", "p_cpf", "p_inscricao", "p_rg", "p_endereco",
                              "p_bairro", "p_nomecidade", "p_cep", "p_uf", "p_numero", "p_complemento", "p_uf_ibge",
                              "p_nome_pais", "p_pais_ibge", "p_fone", "p_cidade_ibge", "p_email"})
        sp.paramByName(QLatin1String(texto)).setAsString(QString());
    sp.paramByName(QStringLiteral("p_identidade")).setAsFloat(idEntidade);
    sp.paramByName(QStringLiteral("p_tipo_endereco")).setAsFloat(tipo);
    // The panel has no field for one particular delivery place, so type 1 is asked with id 0,
    // while type 2 can carry the id of a property.
    sp.paramByName(QStringLiteral("p_id_local_entrega")).setAsFloat(0);
    sp.paramByName(QStringLiteral("p_id_propriedade_rural")).setAsFloat(propriedade);
    sp.execProc();
}

} // namespace

// Takes the address out of a procedure that has already run, first into the record and then from
// the record into the edits, so both hold the same texts. The type, property and party id of
// rEnderecoNovo aren't touched: they are the caller's input, not a result.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::enderecoNovoDaEntidade(db::StoredProc& sp)
{
    const auto saida = [&](const char* nome) { return sp.paramByName(QLatin1String(nome)).asString(); };
    rEnderecoNovo.endereco = saida("p_endereco");
    rEnderecoNovo.bairro = saida("p_bairro");
    rEnderecoNovo.descricaoCidade = saida("p_nomecidade");
    rEnderecoNovo.cep = saida("p_cep");
    rEnderecoNovo.uf = saida("p_uf");
    rEnderecoNovo.numero = saida("p_numero");
    rEnderecoNovo.descricaoPais = saida("p_nome_pais");
    rEnderecoNovo.codigoIBGE = sp.paramByName(QStringLiteral("p_cidade_ibge")).asFloat();
    edtCepNovo->setText(rEnderecoNovo.cep);
    edtEnderecoNovo->setText(rEnderecoNovo.endereco);
    edtCidadeNovo->setText(rEnderecoNovo.descricaoCidade);
    edtBairroNovo->setText(rEnderecoNovo.bairro);
    edtUFNovo->setText(rEnderecoNovo.uf);
    edtPaisNovo->setText(rEnderecoNovo.descricaoPais);
    edtNumeroNovo->setText(rEnderecoNovo.numero);
}

// Uses idEntidade, tipoEndereco and idPropriedade from rEnderecoNovo, so they must be set before
// the call. A database error gives no message here: the new address is cleared, and the previous
// type's address doesn't stay on screen under the newly chosen one. Other exceptions pass through.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::atualizaEnderecoPorTipo()
{
    try {
        db::StoredProc sp(QStringLiteral("SP_ATUALIZAENTIDADE"));
        buscaDadosEntidade(sp, rEnderecoNovo.idEntidade, rEnderecoNovo.tipoEndereco, rEnderecoNovo.idPropriedade);
        enderecoNovoDaEntidade(sp);
    } catch (const db::DatabaseError&) {
        limpaNovoEndereco();
    }
}

// Fetches the registered data of the party in rEntidadeNova. An id of 0 or below, such as the -1
// set for an empty code, means no party and leaves both records unchanged.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::carregaNovaEntidade()
{
    if (rEntidadeNova.idEntidade <= 0)
        return;
    try {
        db::StoredProc sp(QStringLiteral("SP_ATUALIZAENTIDADE"));
        // Asks for type 0, the main address, whatever type is selected in the group. An address of
        // another type comes from atualizaEnderecoPorTipo.
        buscaDadosEntidade(sp, rEntidadeNova.idEntidade, 0, 0);
        enderecoNovoDaEntidade(sp);
        const auto saida = [&](const char* nome) { return sp.paramByName(QLatin1String(nome)).asString(); };
        rEntidadeNova.cnpj = saida("p_cnpj");
        rEntidadeNova.cpf = saida("p_cpf");
        // Copies the whole address record, so enderecoNovoDaEntidade must have filled it first.
        // Later edits to rEnderecoNovo don't reach this copy.
        rEntidadeNova.endereco = rEnderecoNovo;
        rEntidadeNova.fone = saida("p_fone");
        rEntidadeNova.IE = saida("p_inscricao");
        rEntidadeNova.nome = saida("p_razaosocial");
    } catch (const db::DatabaseError&) {
        // The new address may already have been replaced when the error comes, so the address and
        // the party are both cleared and no mixture of two parties is left.
        limpaNovoEndereco();
        limpaNovaEntidade();
    }
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnEntidadeEnderecoNovoClick()
{
    // The first column is CODIGO_ENTIDADE, the value the edit holds. edtEntidadeEnderecoNovoExit
    // looks the party up by that code and gets the id from it, so listing ID_ENTIDADE here would
    // find the wrong party or none.
    btnPesquisa(db::sqlText(uR"sql(
        SELECT E.CODIGO_ENTIDADE "Código",
               E.NOME "Razão Social",
               E.CPF_CNPJ "CNPJ",
               E.FANTASIA "Fantasia"
          FROM TALMO_VEN.V_ENTIDADE E
        )sql"),
                edtEntidadeEnderecoNovo, true);
}

// Turns the typed code into the party's id and loads its data. It runs when the user leaves the
// field and also at the end of carregaNovoEndereco, so the party of the CTe goes through the same
// lookup as a typed one.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtEntidadeEnderecoNovoExit()
{
    const double codigo = codigoDigitado(edtEntidadeEnderecoNovo);
    if (codigo == 0) {
        lblEntidadeEnderecoNovo->setCaption(QString());
        // With -1 here gravaItemCCe writes no party rows, since it asks for an id above 0.
        rEntidadeNova.idEntidade = -1;
        limpaNovaEntidade();
        return;
    }
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT E.ID_ENTIDADE, E.NOME
          FROM TALMO_VEN.ENTIDADE E
         WHERE E.CODIGO_ENTIDADE = :codigo
        )sql"));
    q.paramByName(QStringLiteral("codigo")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty()) {
        lblEntidadeEnderecoNovo->setCaption(QString());
        rEnderecoNovo.idEntidade = -1;
        limpaNovaEntidade();
        // recusa ends in ui::abort and doesn't come back, so the field reads below never meet an
        // empty result. Whatever has to be reset must be reset before this call.
        recusa(QStringLiteral("Entidade não localizada no Sistema!"));
    }
    lblEntidadeEnderecoNovo->setCaption(q.fieldByName(QStringLiteral("NOME")).asString());
    rEntidadeNova.idEntidade = q.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat();
    carregaNovaEntidade();
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnPropriedadeClick()
{
    // The party id goes into the SQL as text. It is kept as a floating-point number, and the cast
    // to qint64 keeps a large id from being written with an exponent or decimals.
    btnPesquisa(db::sqlText(uR"sql(
        SELECT P.ID_PROPRIEDADE_RURAL "Código",
               P.DESCRICAO "Descrição",
               P.CEP "Cep",
               P.ENDERECO "Endereço",
               P.BAIRRO "Bairro",
               P.TELEFONE "Telefone"
          FROM TALMO_PEC.PROPRIEDADE_RURAL P
         WHERE P.ID_ENTIDADE = %1
        )sql")
                    .arg(qint64(rEnderecoNovo.idEntidade)),
                edtPropriedade, true);
}

// Checks the property code and stores it. Unlike the party's code, this one is the id itself, so
// it goes into the record without conversion. A code of 0 or below, or an empty field, is stored
// as -1.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtPropriedadeExit()
{
    const double codigo = codigoDigitado(edtPropriedade);
    if (codigo == 0) {
        lblPropriedade->setCaption(QString());
        rEnderecoNovo.idPropriedade = -1;
        return;
    }
    // The party's id is part of the condition, so a property that belongs to another party is
    // refused even though its code exists.
    const QVariant descricao = frame::BuscaValorCampo(
        QStringLiteral("TALMO_PEC.PROPRIEDADE_RURAL"), QStringLiteral("DESCRICAO"),
        QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("ID_ENTIDADE = :id_entidade"), codigo,
        {{QStringLiteral("id_entidade"), rEnderecoNovo.idEntidade}});
    if (db::isNull(descricao)) {
        lblPropriedade->setCaption(QString());
        rEnderecoNovo.idPropriedade = -1;
        recusa(QStringLiteral("Propriedade Rural não Localizada!"));
    }
    lblPropriedade->setCaption(descricao.toString());
    rEnderecoNovo.idPropriedade = codigo;
}

// An empty text makes consultaCEPEndereco let the user choose from a list when the tables are the
// source. Only the CEP is kept from that answer; the exit handler looks it up and fills the rest.
// If nothing is chosen the CEP comes back empty, and the exit handler then clears the whole new
// address.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::btnCepNovoClick()
{
    edtCepNovo->setText(consultaCEPEndereco(QString()).cep);
    edtCepNovoExit();
}

// Fills the address from the typed CEP and then copies the edits to the record. A CEP that isn't
// found comes back as an empty EnderecoCep, so it clears the CEP, street, city, district and UF
// but keeps the number and country.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtCepNovoExit()
{
    EnderecoCep achado;
    if (!edtCepNovo->text().trimmed().isEmpty()) {
        achado = consultaCEPEndereco(edtCepNovo->text());
        edtCepNovo->setText(achado.cep);
        edtEnderecoNovo->setText(achado.logradouro);
        edtCidadeNovo->setText(achado.cidade);
        edtBairroNovo->setText(achado.bairro);
        edtUFNovo->setText(achado.uf);
        // The lookup's country isn't used: the one in the record is shown again. The record's
        // country isn't rewritten below, so after an empty CEP has cleared the edit, the next CEP
        // brings it back.
        edtPaisNovo->setText(rEnderecoNovo.descricaoPais);
    } else {
        // Without a CEP the number goes too; with one it stays as typed, since a CEP doesn't give
        // it.
        for (ui::Edit* e :
             {edtCepNovo, edtEnderecoNovo, edtCidadeNovo, edtBairroNovo, edtUFNovo, edtPaisNovo, edtNumeroNovo})
            e->clear();
    }
    rEnderecoNovo.cep = edtCepNovo->text();
    rEnderecoNovo.endereco = edtEnderecoNovo->text();
    rEnderecoNovo.numero = edtNumeroNovo->text();
    rEnderecoNovo.bairro = edtBairroNovo->text();
    rEnderecoNovo.descricaoCidade = edtCidadeNovo->text();
    rEnderecoNovo.uf = edtUFNovo->text();
    // The lookup gives the city's own id, and the IBGE code has to be fetched with it. With no
    // city, idCidade is 0 and the code becomes -1, so the previous city's code doesn't stay beside
    // the new texts.
    rEnderecoNovo.codigoIBGE =
        achado.idCidade != 0
            ? frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.CIDADE"), QStringLiteral("CODIGO_MUNICIPIO_IBGE"),
                                     QStringLiteral("ID_CIDADE"), QString(), achado.idCidade)
                  .toDouble()
            : -1;
    rEnderecoNovo.tipoEndereco = rdgTipoEnderecoNovo->itemIndex();
    edtNumeroNovoExit();
}

void TF_CartaCorrecaoEletronicaDetalheCTeItem::edtNumeroNovoExit()
{
    // Trimmed in the record only: "12 " typed stays in the edit, but gravaEndereco compares and
    // writes "12".
    rEnderecoNovo.numero = edtNumeroNovo->text().trimmed();
}

// Finds an address by CEP in one of two sources, the postal-code service or the tables. Callers
// recognise failure by the empty result, which is also what they get when the user closes the
// search without choosing.
EnderecoCep TF_CartaCorrecaoEletronicaDetalheCTeItem::consultaCEPEndereco(const QString& cep)
{
    EnderecoCep r;
    if (usaWebserviceCep()) {
        // the CTe editor's postal-code window, borrowed
        if (!cepNoServico(cep, r))
            return EnderecoCep{};
        return r;
    }
    QString procurado = cep;
    if (cep.isEmpty()) {
        const QVariant escolhido =
            frame::F_PesquisaGlobal5->Open(sqlPesquisaCep(), 1, 3, 1, frame::pgWordSearch, QString());
        // Closing the search is not an error, so it gives no message; the warning below is for a
        // CEP that the tables don't have.
        if (db::isNull(escolhido))
            return r;
        procurado = escolhido.toString();
    }
    if (!cepNasTabelas(procurado, r)) {
        ui::messageDlg(QStringLiteral("CEP Inválido!!"), ui::mtWarning, ui::mbOK);
        // Returns a fresh value and not r, so anything the failed lookup may have put in r is
        // dropped.
        return EnderecoCep{};
    }
    return r;
}

} // namespace cte
