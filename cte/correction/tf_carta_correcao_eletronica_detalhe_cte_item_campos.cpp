// The item editor's group and field choice: panels, current value, clearing and the window's size.
#include "cte/correction/tf_carta_correcao_eletronica_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include <QRegularExpression>

namespace cte {

namespace {

using cce_item::grupoEndereco;
using cce_item::grupoLocal;
using cce_item::grupoTipoServico;

// The label's width for its text, then the edit and its button after it.
void posicionaAposRotulo(ui::Label* rotulo, ui::CalcEdit* edit, ui::SpeedButton* botao)
{
    // Captions change with the group, so the label is measured again each time and the edit and
    // button follow it. With the label at left 10, a hinted width of 60 and an edit 80 wide, the
    // label ends at 70, the edit starts at 73 and ends at 153, and the button starts at 156.
    const int largura = rotulo->sizeHint().width();
    const int esquerda = ui::leftOf(rotulo);
    ui::place(rotulo, esquerda, 8, largura, 21);
    const int direita = esquerda + largura;
    ui::place(edit, direita + 3, 6, edit->width(), 23);
    ui::place(botao, direita + 6 + edit->width(), 6, 23, 23);
}

} // namespace

// The name comes from Q_Grupo's current row, not from the combo's text, so the result changes as
// soon as that query moves. Callers compare it with accented literals, and the spelling must match
// exactly.
QString TF_CartaCorrecaoEletronicaDetalheCTeItem::grupoAtual() const
{
    return Q_Grupo->fieldByName(QStringLiteral("GRUPO_CTE")).asString();
}

// Also read from Q_Grupo's current row; any TIPO_GRUPO other than 1 is treated as compound.
bool TF_CartaCorrecaoEletronicaDetalheCTeItem::grupoSimples() const
{
    return Q_Grupo->fieldByName(QStringLiteral("TIPO_GRUPO")).asInteger() == 1;
}

// Model 55 is the electronic invoice (NF-e). The answer picks both the pair of document panels and
// the window height, so configuraCampoCCe and ajustaTelaCCe must both ask here to stay in step.
bool TF_CartaCorrecaoEletronicaDetalheCTeItem::documentoNFe() const
{
    return F_CartaCorrecaoEletronicaCTe.Q_CTe->fieldByName(QStringLiteral("REMETENTE_MODELO_DOCUMENTO")).asInteger()
           == 55;
}

// Loads the tags of the chosen group, shows the simple or the compound half of the window, puts
// the field combo on the first tag and leaves the rest to configuraCampoCCe. The tags are filtered
// by the combo's text while the kind of group comes from Q_Grupo's row, so both must stand on the
// same group when this runs.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::selecionaGrupoCCe()
{
    // The query is closed first so that the open below runs again with the new group instead of
    // keeping the previous group's rows.
    Q_Tags->close();
    Q_Tags->paramByName(QStringLiteral("grupo_cte")).setValue(cbGrupo->text());
    Q_Tags->open();
    ValorAtualOLD = 0;
    const bool simples = grupoSimples();
    // These panels must be switched before configuraCampoCCe runs, because it tests
    // pnlCampoSimples' visibility to choose between its two branches.
    pnlCampoComposto->setVisible(!simples);
    pnlCampoSimples->setVisible(simples);
    pnlCampos->setVisible(simples);
    Q_Tags->first();
    // The key is taken from the row Q_Tags stands on, so the combo shows the same field whose
    // CAMPO_SEFAZ, TIPO and CAMPO_CTE are read next.
    cbCampo->setKeyValue(Q_Tags->fieldByName(QStringLiteral("ID_TAG_CCE_CTE")).value());
    configuraCampoCCe();
}

// Rebuilds the window for the current group and tag. Hiding and clearing come first, so values of
// an earlier choice can't remain when the new one has nothing to load; the size comes last,
// because it depends on the captions set on the way.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::configuraCampoCCe()
{
    // 1. every value panel hidden, the code edits cleared
    for (ui::Control* p : std::initializer_list<ui::Control*>{
             pnlCampoCaracterAtual, pnlCampoCaracterNovo, pnlCampoNumericoAtual, pnlCampoNumericoNovo,
             pnlCampoDataAtual,     pnlCampoDataNovo,     pnlCampoTextoAtual,    pnlCampoTextoNovo,
             pnlEnderecoAtual,      pnlEnderecoNovo,      pnlVeiculoAtual,       pnlVeiculoNovo,
             ckbInserirNovoVeiculo, pnlMotoristaAtual,    pnlMotoristaNovo,      pnlSeguroAtual,
             pnlSeguroNovo,         pnlDocumentoNFeAtual, pnlDocumentoNFeNovo,   pnlDocumentoAtual,
             pnlDocumentoNovo,      pnlLocalAtual,        pnlNovoLocal,          pnlTipoServicoAtual,
             pnlTipoServicoNovo,    pnlFiltroNovoCodigo})
        p->setVisible(false);
    // Shown by default for the groups whose current value is found by a code; the address and
    // service-type branches below hide it again.
    pnlFiltroCodigoAtual->setVisible(true);
    edtValorAtual->clear();
    // a vehicle insertion ticked for the previous choice no longer locks the current code
    edtValorAtual->setReadOnly(false);
    edtValorAtual->setColor(ui::colorFromName(QStringLiteral("clWindow")));
    btnPesquisaValorAtual->setEnabled(true);
    edtNovoValor->clear();
    limpaEntidadeEnderecoNovo();
    // 2.
    limpaCamposCCe();
    // 3. a group without fields shows nothing and keeps the window's size
    if (Q_Tags->isEmpty())
        return;
    if (pnlCampoSimples->visible()) {
        // 4. the kind of the field, and its current value in the CTe
        const QString campoSefaz = Q_Tags->fieldByName(QStringLiteral("CAMPO_SEFAZ")).asString();
        const QString tipo = Q_Tags->fieldByName(QStringLiteral("TIPO")).asString();
        const bool obs = campoSefaz == QStringLiteral("xObs");
        // The xObs test comes before the type, so the observation gets the memo whatever its TIPO
        // says. Otherwise N gives the numeric panel, D the date panel and anything else the
        // character panel. The new side below must follow the same order, or the two sides would
        // show different kinds of edit.
        ui::Panel* atual = obs                           ? pnlCampoTextoAtual
                           : tipo == QStringLiteral("N") ? pnlCampoNumericoAtual
                           : tipo == QStringLiteral("D") ? pnlCampoDataAtual
                                                         : pnlCampoCaracterAtual;
        ui::Panel* novo = obs                           ? pnlCampoTextoNovo
                          : tipo == QStringLiteral("N") ? pnlCampoNumericoNovo
                          : tipo == QStringLiteral("D") ? pnlCampoDataNovo
                                                        : pnlCampoCaracterNovo;
        atual->setVisible(true);
        novo->setVisible(true);
        // the catalogue's column name goes into the statement: only a plain name is read
        const QString coluna = Q_Tags->fieldByName(QStringLiteral("CAMPO_CTE")).asString();
        static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // A name that fails the pattern, such as one with a dot or a space, is not looked up: the
        // value stays null and the current edit remains empty.
        const QVariant valor = nome.match(coluna).hasMatch()
                                   ? frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.V_CTE"), coluna,
                                                            QStringLiteral("ID_CTE"), QString(), vIdCTe)
                                   : QVariant();
        // Null or empty text leaves the edits as limpaCamposCCe left them, so a missing number is
        // not shown as a loaded 0. For the observation, each CR LF pair becomes a single LF before
        // it reaches the memo.
        if (!valor.isNull() && !valor.toString().isEmpty()) {
            if (obs)
                edtCampoTextoAtual->setText(valor.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            else if (tipo == QStringLiteral("C"))
                edtCampoCaracterAtual->setText(valor.toString());
            else if (tipo == QStringLiteral("D"))
                edtCampoDataAtual->setDate(valor.toDateTime().date());
            else
                edtCampoNumericoAtual->setValue(valor.toDouble());
        }
    } else {
        // 5. the group's panels
        const QString grupo = grupoAtual();
        // One branch per group name; a group that matches none gets no panels of its own. The
        // captions set here also decide where the code edits end up, since ajustaTelaCCe measures
        // them afterwards.
        if (grupo == QStringLiteral("Veículo")) {
            pnlVeiculoAtual->setVisible(true);
            pnlVeiculoNovo->setVisible(true);
            ckbInserirNovoVeiculo->setChecked(false);
            ckbInserirNovoVeiculo->setVisible(true);
            pnlFiltroNovoCodigo->setVisible(true);
            lblNovoValor->setCaption(grupo);
            lblValorAtual->setCaption(grupo);
        } else if (grupo == QStringLiteral("Motorista")) {
            pnlMotoristaAtual->setVisible(true);
            pnlMotoristaNovo->setVisible(true);
            pnlFiltroNovoCodigo->setVisible(true);
            lblNovoValor->setCaption(grupo);
            lblValorAtual->setCaption(grupo);
        } else if (grupo == QStringLiteral("Seguro")) {
            pnlSeguroAtual->setVisible(true);
            pnlSeguroNovo->setVisible(true);
            // Insurance has no code edit on the new side, so just the current label gets the
            // group's name.
            pnlFiltroNovoCodigo->setVisible(false);
            lblValorAtual->setCaption(grupo);
        } else if (grupo == QStringLiteral("Documentos")) {
            const bool nfe = documentoNFe();
            (nfe ? pnlDocumentoNFeAtual : pnlDocumentoAtual)->setVisible(true);
            (nfe ? pnlDocumentoNFeNovo : pnlDocumentoNovo)->setVisible(true);
            pnlFiltroNovoCodigo->setVisible(false);
            lblValorAtual->setCaption(grupo);
        } else if (grupoLocal(grupo)) {
            pnlLocalAtual->setVisible(true);
            pnlNovoLocal->setVisible(true);
            pnlFiltroNovoCodigo->setVisible(true);
            lblNovoValor->setCaption(grupo);
            lblValorAtual->setCaption(grupo);
            // The last column is the fallback: a place group other than the two named here is read
            // from the end-of-service city.
            const QString coluna = grupo == QStringLiteral("Local Emissão") ? QStringLiteral("ID_CIDADE_LOCAL_EMISSAO")
                                   : grupo == QStringLiteral("Local Início da Prestação")
                                       ? QStringLiteral("ID_CIDADE_INICIO_PRESTACAO")
                                       : QStringLiteral("ID_CIDADE_FIM_PRESTACAO");
            // The CTe holds the city's internal id while the edit works with its CODIGO, hence the
            // join. For "Local Emissão" the join condition ends as CI.ID_CIDADE =
            // C.ID_CIDADE_LOCAL_EMISSAO. The column comes from the literals above, so it needs no
            // name check.
            const QVariant codigo = frame::BuscaValorCampo(
                QStringLiteral("TALMO_FIS.CTE C JOIN TALMO_FIN.CIDADE CI ON CI.ID_CIDADE = C.") + coluna,
                QStringLiteral("CI.CODIGO"), QStringLiteral("C.ID_CTE"), QString(), vIdCTe);
            // A null result converts to 0. The exit handler is then called directly, so the code
            // is processed as if the user had typed it and left the edit.
            edtValorAtual->setValue(codigo.toDouble());
            edtValorAtualExit();
        } else if (grupoEndereco(grupo) || grupo == QStringLiteral("Expedidor")
                   || grupo == QStringLiteral("Recebedor")) {
            pnlEnderecoAtual->setVisible(true);
            pnlEnderecoNovo->setVisible(true);
            pnlFiltroCodigoAtual->setVisible(false);
            pnlFiltroNovoCodigo->setVisible(false);
            preparaEnderecoCCe();
            // Groups outside grupoEndereco that reach this branch are "Expedidor" and "Recebedor":
            // there the party itself can be corrected, so its current data is loaded and the new
            // party's code and search are enabled.
            if (!grupoEndereco(grupo)) {
                carregaEntidadeAtual();
                edtEntidadeEnderecoNovo->setEnabled(true);
                btnEntidadeEnderecoNovo->setEnabled(true);
            }
        } else if (grupoTipoServico(grupo)) {
            pnlTipoServicoAtual->setVisible(true);
            pnlTipoServicoNovo->setVisible(true);
            pnlFiltroCodigoAtual->setVisible(false);
            pnlFiltroNovoCodigo->setVisible(false);
            preparaTipoServicoCCe();
        }
    }
    // 6.
    ajustaTelaCCe();
    ui::Application::instance().processMessages();
}

// Empties both sides for all kinds of group, not just the chosen one, because the edits and
// records outlive a change of group and the save works from them.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaCamposCCe()
{
    edtCampoCaracterAtual->setText(QString());
    edtCampoCaracterNovo->setText(QString());
    edtCampoNumericoAtual->clear();
    edtCampoNumericoNovo->clear();
    edtCampoDataAtual->setDate(QDate());
    edtCampoDataNovo->setDate(QDate());
    edtCampoTextoAtual->setText(QString());
    edtCampoTextoNovo->setText(QString());
    limpaDocumentoAtual();
    limpaMotoristaAtual();
    limpaSeguroAtual();
    limpaVeiculoAtual();
    limpaLocalAtual();
    limpaEnderecoAtual();
    limpaNovoEndereco();
    limpaEntidadeAtual();
    limpaNovaEntidade();
    limpaNovoDocumento();
    limpaNovoMotorista();
    limpaNovoSeguro();
    limpaNovoVeiculo();
    limpaNovoLocal();
    // Service id 0 stands for no type loaded. The two service-type combos are not touched here.
    rTipoServicoAtual.idServico = 0;
    rTipoServicoNovo.idServico = 0;
}

// Sets the height by group, then lines up the code edits behind their labels. "Documentos" takes
// 250 for an NF-e and 335 for other models, whose panel has more values.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::ajustaTelaCCe()
{
    const QString grupo = grupoAtual();
    int altura = 0;
    if (grupo == QStringLiteral("Documentos"))
        altura = documentoNFe() ? 250 : 335;
    else if (grupo == QStringLiteral("Geral") || grupo == QStringLiteral("Impostos")
             || grupo == QStringLiteral("Transporte"))
        altura = 200;
    else if (grupo == QStringLiteral("Motorista"))
        altura = 225;
    else if (grupo == QStringLiteral("Observação") || grupo == QStringLiteral("Seguro") || grupoLocal(grupo))
        altura = 250;
    else if (grupo == QStringLiteral("Veículo"))
        altura = 395;
    else if (grupoEndereco(grupo))
        altura = 330;
    // A height of 0 means the group is not listed above, and the window then keeps the height it
    // already had.
    if (altura > 0)
        setHeight(altura);
    posicionaAposRotulo(lblNovoValor, edtNovoValor, btnPesquisaNovoValor);
    posicionaAposRotulo(lblValorAtual, edtValorAtual, btnPesquisaValorAtual);
}

// The clearing routines. The vehicle, driver, insurance, document and place ones are with those groups.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaEnderecoAtual()
{
    rEnderecoAtual = enderecoLimpo();
    for (ui::Label* l : {lblEntidadeEnderecoAtual, lblCEPAtual, lblEnderecoAtual, lblNumeroAtual, lblBairroAtual,
                         lblCidadeAtual, UFAtual, lblPaisAtual})
        l->setCaption(QString());
    rdgEnderecoAtual->setItemIndex(-1);
}

// Besides the record and edits, this turns ativaEventoTipoEndereco off, so choosing an address
// type does not reload the address until the flag is set again.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovoEndereco()
{
    rEnderecoNovo = enderecoLimpo();
    for (ui::Edit* e : {edtCepNovo, edtEnderecoNovo, edtNumeroNovo, edtBairroNovo, edtCidadeNovo, edtUFNovo, edtPaisNovo})
        e->clear();
    rdgTipoEnderecoNovo->setItemIndex(-1);
    ativaEventoTipoEndereco = false;
}

// Resets the record alone; the label with the current party is emptied by limpaEnderecoAtual.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaEntidadeAtual() { limpaEntidade(rEntidadeAtual); }

void TF_CartaCorrecaoEletronicaDetalheCTeItem::limpaNovaEntidade() { limpaEntidade(rEntidadeNova); }

} // namespace cte
