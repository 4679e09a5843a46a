// The review of the staged CTe: its datasets, the header, the opening, the write-back of every accepted
// change and the read-only set-up of what the file settled.
#include "cte/editor/cte_taxes_sql.h"
#include "cte/editor/tf_cte_detalhe_sql.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/cte_importacao_revisao_sql.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/group_box.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace cte {

using namespace editor_detail;

namespace {

// Columns that the dataset does not return are skipped, because findField gives a null pointer
// that is tested here. A misspelt name in one of the lists therefore goes unnoticed and leaves
// that column in its default format.
void formata(db::Dataset& ds, std::initializer_list<const char*> campos, const char* formato)
{
    for (const char* c : campos)
        if (db::Field* f = ds.findField(QLatin1String(c)))
            f->displayFormat = QLatin1String(formato);
}

// Null, an empty text and a text of spaces alone count alike as empty. A zero does not, so callers
// test for it themselves.
bool campoVazio(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

} // namespace

db::Field& TF_CteImportarArquivoXMLDetalhe::campo(const char* nome) const
{
    return Q_PrincipalTMP_CTE->fieldByName(QLatin1String(nome));
}

// Compares the field's current value with its old value, the one it had at the last write-back.
// Null on one side is a change and null on both is not. edtPedidoExit uses this to tell an order
// that was just erased from one that was already empty.
bool TF_CteImportarArquivoXMLDetalhe::alteradoDesdeGravacao(const char* nome) const
{
    const db::Field& f = campo(nome);
    const QVariant atual = f.value(), antes = f.oldValue();
    if (db::isNull(atual) || db::isNull(antes))
        return db::isNull(atual) != db::isNull(antes);
    // Numbers are compared as decimals before any text is looked at, so 10 and 10.00 count as
    // unchanged although they are written differently. If either side does not convert, the
    // trimmed texts decide, and trailing spaces make no difference.
    db::Decimal a, b;
    if (db::toDecimal(atual, a) && db::toDecimal(antes, b))
        return !(a == b);
    return atual.toString().trimmed() != antes.toString().trimmed();
}

void TF_CteImportarArquivoXMLDetalhe::criaConsultas()
{
    // Creates a query with its SQL and a data source on it, and stores the source in the member
    // passed by reference. The source name drops the first two characters of the query name:
    // "Q_Carga_TMP_Cte" gives "DS_Carga_TMP_Cte". A name without the "Q_" prefix would lose two
    // real letters.
    const auto consulta = [this](const char* nome, const QStringList& sql, db::DataSource*& fonte) {
        auto* q = add(new db::Query(QLatin1String(nome)));
        q->setSql(sql);
        fonte = add(new db::DataSource(QStringLiteral("DS_") + QLatin1String(nome + 2), q));
        return q;
    };
    Q_PrincipalTMP_CTE = consulta("Q_PrincipalTMP_CTE", revisao_sql::principal(), DS_PrincipalTMP_CTE);
    // With cached updates a post stays in memory until applyUpdates sends it through UPD_CTE,
    // which is why AtualizaTemporario makes both calls. UPD_CTE gets a modify statement and
    // nothing for inserts or deletes, so this dataset is meant for changing the existing row.
    Q_PrincipalTMP_CTE->setCachedUpdates(true);
    UPD_CTE = add(new db::UpdateSql(QStringLiteral("UPD_CTE")));
    UPD_CTE->modifySql = revisao_sql::atualizaPrincipal();
    Q_PrincipalTMP_CTE->updateObject = UPD_CTE;
    // Hooked to the dataset and not to the single controls, so a post checks the rules again
    // whichever field caused it.
    Q_PrincipalTMP_CTE->afterPost = [this](db::Dataset&) { Q_PrincipalTMP_CTEAfterPost(); };
    Q_PrincipalTMP_CTE->afterOpen = [](db::Dataset& ds) {
        formata(ds,
                {"VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PRESTACAO_SERVICO_TOTAL", "ICMS_ALIQUOTA",
                 "ICMS_BASE_CALCULO", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "ALIQUOTA_PIS", "ALIQUOTA_COFINS",
                 "BASE_CALCULO_PIS", "CTESUB_VALOR_DOCUMENTO", "VALOR_PIS", "VALOR_COFINS"},
                ",0.00");
        formata(ds,
                {"DIFA_ALIQUOTA_REDUCAO_UF_DEST", "DIFA_ALIQUOTA_UF_DESTINO", "DIFA_ALIQUOTA_INTERESTADUAL",
                 "DIFA_PERCENTUAL_PARTILHA", "DIFA_PERCENTUAL_COMBATE_POBRE"},
                "0.00, ;-0.00");
        formata(ds,
                {"DIFA_BASE_CALC_UF_DESTINO", "DIFA_VALOR_ICMS_UF_INICIO", "DIFA_VALOR_ICMS_UF_DESTINO",
                 "DIFA_VALOR_COMBATE_POBREZA"},
                "0.00");
    };

    Q_FormaPagamento = consulta("Q_FormaPagamento", revisao_sql::formasPagamento(), DS_FormaPagamento);
    Q_Carga_TMP_Cte = consulta("Q_Carga_TMP_Cte", revisao_sql::cargas(), DS_Carga_TMP_Cte);
    Q_CteDocumentosNFe = consulta("Q_CteDocumentosNFe", revisao_sql::documentosNFe(), DS_CteDocumentosNFe);
    Q_CteDocumentosNotaFiscal =
        consulta("Q_CteDocumentosNotaFiscal", revisao_sql::documentosNotaFiscal(), DS_CteDocumentosNotaFiscal);
    Q_CteDocumentosOutros = consulta("Q_CteDocumentosOutros", revisao_sql::documentosOutros(), DS_CteDocumentosOutros);
    // Each list opens on the staged row.
    const auto doTemporario = [this](const char* parametro) {
        // The value is read when the list opens, not when the handler is made, so a list that is
        // closed and reopened follows the current staged row. Q_PrincipalTMP_CTE must be open by
        // then. The cast holds because these handlers are attached to objects that consulta
        // created as db::Query.
        return [this, parametro](db::Dataset& ds) {
            static_cast<db::Query&>(ds).paramByName(QLatin1String(parametro)).setValue(campo("ID_TEMP_CTE").value());
        };
    };
    // The cargo SQL calls its parameter ID_CTE, unlike the document lists, but it receives the
    // same ID_TEMP_CTE value.
    Q_Carga_TMP_Cte->beforeOpen = doTemporario("ID_CTE");
    Q_CteDocumentosNFe->beforeOpen = doTemporario("ID_TEMP_CTE");
    Q_CteDocumentosNotaFiscal->beforeOpen = doTemporario("ID_TEMP_CTE");
    Q_CteDocumentosOutros->beforeOpen = doTemporario("ID_TEMP_CTE");
    Q_CteDocumentosNotaFiscal->afterOpen = [](db::Dataset& ds) {
        formata(ds,
                {"BASE_CALCULO_ICMS", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS", "VALOR_TOTAL_PRODUTOS",
                 "VALOR_TOTAL"},
                ",0.00");
    };
    Q_CteDocumentosOutros->afterOpen = [](db::Dataset& ds) { formata(ds, {"VALOR_TOTAL"}, ",0.00"); };
}

void TF_CteImportarArquivoXMLDetalhe::montaCabecalho()
{
    B_Grava = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
    B_Grava->setHint(QStringLiteral("Gravar o CTe importado"));
    B_Grava->setEnabled(false);
    B_Grava->onClick = [this] { B_GravaClick(); };
    B_Incosistencias =
        new ui::SpeedButton(ToolBar1, QStringLiteral("B_Incosistencias"), QStringLiteral("&Inconsistências"));
    B_Incosistencias->setHint(QStringLiteral("Inconsistências do CTe importado"));
    B_Incosistencias->setEnabled(false);
    B_Incosistencias->onClick = [this] { B_IncosistenciasClick(); };

    // The pointer is copied here and handed to the controls, so criaConsultas must have filled
    // DS_PrincipalTMP_CTE before the header is built.
    db::DataSource* row = DS_PrincipalTMP_CTE;
    pnlCabecalho = new ui::Panel(this, QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setAlign(ui::Align::Top);
    pnlCabecalho->setBevelOuter(ui::Bevel::None);

    label(pnlCabecalho, "lblEmpresa", "Empresa");
    txtRazaoSocialEmpresa = dbText(pnlCabecalho, "txtRazaoSocialEmpresa", row, "RAZAO_SOCIAL_EMPRESA", 330);
    label(pnlCabecalho, "lblCategoria", "Categoria");
    // Changing the message on this local copy leaves the CTe editor's own category lookup as it
    // is.
    frame::LookupEntity categoria = editor_sql::category();
    categoria.notFound = QStringLiteral("Categoria não Cadastrada ou Não Encontrada!");
    categoriaField = new frame::LookupField(
        pnlCabecalho,
        {QStringLiteral("edtCodigoCategoria"), QStringLiteral("btnPesquisaCategoria"),
         QStringLiteral("txtDescCategoria")},
        categoria, {row, QStringLiteral("ID_CATEGORIA_CTE"), QStringLiteral("DESC_CATEGORIA_CTE")});
    // These casts are unchecked: they rely on the lookup field having built a DBEdit and a DBText
    // for a lookup bound to a data source.
    edtCodigoCategoria = static_cast<ui::DBEdit*>(categoriaField->edit());
    edtCodigoCategoria->setWidth(60);
    btnPesquisaCategoria = categoriaField->button();
    txtDescCategoria = static_cast<ui::DBText*>(categoriaField->label());
    txtDescCategoria->setWidth(220);
    // A category that was found goes to the staged row at once, without waiting for the user to
    // save, so the rules run on it.
    categoriaField->found = [this] { AtualizaCampo(QStringLiteral("ID_CATEGORIA_CTE")); };
    edtCodigoCategoria->onExit = [this] { edtCodigoCategoriaExit(); };
    edtCodigoCategoria->onKeyDown = [this](int& key, ui::ShiftState) {
        frame::runSearchOnF3(key, btnPesquisaCategoria);
    };
    btnPesquisaCategoria->onClick = [this] { btnPesquisaCategoriaClick(); };
    pnlCabecalho->addSpace();

    pnlCabecalho->newRow();
    label(pnlCabecalho, "lblEmitente", "Emitente");
    shownEdit(pnlCabecalho, "edtEmitId", row, "EMIT_ID", 60);
    shownEdit(pnlCabecalho, "edtEmitenteRazaoSocial", row, "EMITENTE_RAZAO_SOCIAL", 260);
    shownEdit(pnlCabecalho, "edtEmitenteNomeFantasia", row, "EMITENTE_NOME_FANTASIA", 150);
    label(pnlCabecalho, "lblEmitCnpj", "CNPJ");
    shownEdit(pnlCabecalho, "edtEmitCnpj", row, "EMIT_CNPJ", 130);
    label(pnlCabecalho, "lblEmitInscricao", "IE");
    shownEdit(pnlCabecalho, "edtEmitInscricaoEstadual", row, "EMIT_INSCRICAO_ESTADUAL", 100);
    pnlCabecalho->addSpace();
    pnlCabecalho->newRow();
    label(pnlCabecalho, "lblEmitEndereco", "Endereço");
    shownEdit(pnlCabecalho, "edtEmitEndereco", row, "EMIT_ENDERECO", 200);
    shownEdit(pnlCabecalho, "edtEmitenteNumero", row, "EMITENTE_NUMERO", 50);
    shownEdit(pnlCabecalho, "edtEmitBairro", row, "EMIT_BAIRRO", 110);
    label(pnlCabecalho, "lblEmitCep", "CEP");
    shownEdit(pnlCabecalho, "edtEmitCep", row, "EMIT_CEP", 75);
    shownEdit(pnlCabecalho, "edtEmitCidade", row, "EMIT_CIDADE", 120);
    shownEdit(pnlCabecalho, "edtEmitUf", row, "EMIT_UF", 30);
    shownEdit(pnlCabecalho, "edtEmitPais", row, "EMIT_PAIS", 80);
    pnlCabecalho->addSpace();

    pnlCabecalho->newRow();
    label(pnlCabecalho, "lblChaveAcesso", "Chave de Acesso");
    edtChaveAcesso = shownEdit(pnlCabecalho, "edtChaveAcesso", row, "CHAVE_ACESSO", 345);
    grbViagem = new ui::GroupBox(pnlCabecalho, QStringLiteral("grbViagem"), QStringLiteral("Viagem"));
    label(grbViagem, "lblPedido", "Pedido");
    edtPedido = dbEdit(grbViagem, "edtPedido", row, "ID_CTE_PEDIDO", 80);
    B_Pedido = new ui::SpeedButton(grbViagem, QStringLiteral("B_Pedido"), QStringLiteral("..."));
    B_Pedido->setHint(QStringLiteral("Pesquisar"));
    label(grbViagem, "lblViagem", "Viagem");
    edtViagem = dbEdit(grbViagem, "edtViagem", row, "ID_CTE_VIAGEM", 80);
    B_Viagem = new ui::SpeedButton(grbViagem, QStringLiteral("B_Viagem"), QStringLiteral("..."));
    B_Viagem->setHint(QStringLiteral("Pesquisar"));
    grbViagem->addSpace();
    grbViagem->setHeight(52);
    pnlCabecalho->addSpace();
    // Must come after the two edits and their buttons exist, since it sets handlers on them and
    // keeps the button pointers.
    ligaViagem();
}

void TF_CteImportarArquivoXMLDetalhe::montaAbas()
{
    auto* corpo = new ui::Panel(this, QStringLiteral("pnlAbas"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    // The pages are created before the builders below run, so a builder can rely on any page of
    // pgcPrincipal being there.
    pgcPrincipal = pages(corpo, "pgcPrincipal");
    tbsDados = page(pgcPrincipal, "tbsDados", "Dados");
    tbsRemetente = page(pgcPrincipal, "tbsRemetente", "Remetente");
    tbsDestinatario = page(pgcPrincipal, "tbsDestinatario", "Destinatário");
    tbsExpedidor = page(pgcPrincipal, "tbsExpedidor", "Expedidor");
    tbsRecebedor = page(pgcPrincipal, "tbsRecebedor", "Recebedor");
    tbsTomador = page(pgcPrincipal, "tbsTomador", "Tomador");
    tbsImpostos = page(pgcPrincipal, "tbsImpostos", "Impostos");
    tbsObservacao = page(pgcPrincipal, "tbsObservacao", "Observação");
    montaAbaDados();
    montaAbasPartes();
    montaAbaDocumentos();
    montaAbaImpostos();
    montaAbaObservacao();
}

// ---- opening

void TF_CteImportarArquivoXMLDetalhe::AbreTemporario()
{
    // 8. The staged row of this connection's import, and the rules on it.
    Q_PrincipalTMP_CTE->close();
    // The dataset is closed first so that a second call reads the row of the current IdTempCTe and
    // does not keep the earlier one.
    Q_PrincipalTMP_CTE->paramByName(QStringLiteral("ID_TEMP_CTE")).setValue(qint64(IdTempCTe));
    Q_PrincipalTMP_CTE->open();
    VerificaInconsistencias();
    // 9. What the file settled is not for the user to change.
    V_Controla_Impostos = !campo("ICMS_CST").isNull() && !campo("DESCRICAO_SITUACAO_TRIBUTARIA").isNull();
    // Despite the word Habilita, true means that the file brought a value, and
    // configuraSomenteLeitura then locks the field. The flags are taken once, at opening, so a
    // value the user types later does not lock its own field. For the taxes both the CST and its
    // description must be present: a code without a description stays editable.
    V_HabilitaCFOP = !campo("NOME_CFOP").isNull();
    V_HabilitaObsGerais = !campo("OBSERVACOES_GERAIS").isNull();
    V_HabilitaInfAdicionais = !campo("OBSERVACOES_FISCO").isNull();
    // The amounts are kept as they were when the row was opened, before an edit in this window can
    // change them.
    V_Icms_Base_Calculo = campo("ICMS_BASE_CALCULO").asDecimal();
    V_Icms_Valor = campo("ICMS_VALOR").asDecimal();
    // Taken from the amount receivable for the service; the row's own BASE_CALCULO_PIS is not read
    // here.
    V_Base_Calculo_PIS = campo("VALOR_PRESTACAO_SERV_RECEBER").asDecimal();
}

void TF_CteImportarArquivoXMLDetalhe::FormShow()
{
    TF_Single_Form5::FormShow();
    // 2. and 3.
    abreLinhaEListas();
    // AbreTemporario runs the rules but does not refresh the save button, which otherwise happens
    // after a post, so the opening has to do it here.
    HabilitaGravacao();
    // 4.
    configuraSomenteLeitura();
    // 5.
    SetICMS(int(campo("ICMS_SIMPLES_NACIONAL").asInteger()));
    // 6.
    pgcDados->setActivePage(tbsGeral);
    pgcPrincipal->setActivePage(tbsDados);
    PgC_Remetente->setActivePage(tbsRemetenteDados);
    pgcDocumentos->setActivePage(tbsNFe);
    ExibeDocumentosRemetente();
    // 7. The trip (and order) the launcher gave, written back at once so that the rules see them.
    if (v_importadoViagem || v_importadoPedido) {
        // The trip is set in both cases, the order fields just when an order was given. With
        // v_importadoViagem alone and trip 120, ID_CTE_VIAGEM becomes 120 and ID_CTE_PEDIDO keeps
        // what the row had.
        campo("ID_CTE_VIAGEM").setValue(qint64(v_codigoViagemCTE));
        if (v_importadoPedido) {
            campo("ID_CTE_VIAGEM_PEDIDO").setValue(qint64(v_codigoPedidoViagemCTE));
            campo("ID_CTE_PEDIDO").setValue(qint64(v_codigoPedidoCTE));
        }
        // Both fields are locked even if the launcher gave a trip alone, because choosing an order
        // would run BuscaViagemPedido and replace that trip. Turning the buttons off also stops
        // F3, whose handler checks them.
        for (ui::DBEdit* e : {edtPedido, edtViagem}) {
            e->setEnabled(false);
            e->setColor(colour("clBtnFace"));
        }
        B_Pedido->setEnabled(false);
        B_Viagem->setEnabled(false);
        AtualizaTemporario();
    }
}

// A row that AbreTemporario has already opened is kept, so its flags and starting amounts are not
// taken a second time. The row is left in edit state, which the handlers count on when they set
// field values directly.
void TF_CteImportarArquivoXMLDetalhe::abreLinhaEListas()
{
    if (!Q_PrincipalTMP_CTE->active())
        AbreTemporario();
    if (!frame::isEditing(Q_PrincipalTMP_CTE))
        Q_PrincipalTMP_CTE->edit();
    Q_FormaPagamento->open();
    // Closing first makes the open run its beforeOpen again and so bind the current staged row;
    // opening an already open list would not.
    Q_Carga_TMP_Cte->close();
    Q_Carga_TMP_Cte->open();
}

void TF_CteImportarArquivoXMLDetalhe::configuraSomenteLeitura()
{
    edtImpSituacaoTributaria->setReadOnly(V_Controla_Impostos);
    btnPesquisaSituacaoTributaria->setEnabled(!V_Controla_Impostos);
    edtImpCfop->setReadOnly(V_HabilitaCFOP);
    btnPesquisaCfop->setEnabled(!V_HabilitaCFOP);
    for (ui::DBEdit* e : {edtImpBaseCalculo, edtImpAliquota, edtImpAliquotaReducao, edtImpValorImposto})
        e->setReadOnly(V_Controla_Impostos);
    mmoObservacoesGerais->setReadOnly(V_HabilitaObsGerais);
    mmoInformacoesAdicionais->setReadOnly(V_HabilitaInfAdicionais);
    // The colour follows readOnly(), so this loop has to come after the calls that set it. The
    // list type is spelled out because edits and memos are different classes and plain braces
    // could not settle on one.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtImpSituacaoTributaria, edtImpCfop, edtImpAliquota,
                                                              edtImpAliquotaReducao, mmoObservacoesGerais,
                                                              mmoInformacoesAdicionais})
        c->setColor(colour(c->readOnly() ? "clInactiveBorder" : "clWindow"));
}

// ---- write-back

void TF_CteImportarArquivoXMLDetalhe::AtualizaCampo(const QString&)
{
    // The field name passed in is not used: the whole row is written, including other fields
    // changed since the last write. The modified test spares a write and a run of the rules when
    // the user merely passes through a field.
    if (Q_PrincipalTMP_CTE->active() && Q_PrincipalTMP_CTE->modified())
        AtualizaTemporario();
}

// The order matters: post ends the edit and fires the rules, applyUpdates sends the cached change,
// commitUpdates empties the cache, and the final edit puts the row back in the state that the
// handlers expect.
void TF_CteImportarArquivoXMLDetalhe::AtualizaTemporario()
{
    db::Query& q = *Q_PrincipalTMP_CTE;
    if (!frame::isEditing(&q))
        q.edit();
    q.post();
    q.applyUpdates();
    // Once the cache is emptied, the values just written become the old values that
    // alteradoDesdeGravacao compares with.
    q.commitUpdates();
    q.edit();
}

void TF_CteImportarArquivoXMLDetalhe::Q_PrincipalTMP_CTEAfterPost()
{
    // The same order as at opening: the rules first, then the button.
    VerificaInconsistencias();
    HabilitaGravacao();
}

bool TF_CteImportarArquivoXMLDetalhe::CEP_Existe(const QString& P_CEP)
{
    db::Query q;
    q.setSql(QStringLiteral("SELECT 1 FROM TALMO_FIN.CEP WHERE CEP = :CEP"));
    // The text is sent as received, without trimming or removing the hyphen: "01001-000" and
    // "01001000" are two different searches. Callers must pass the form that the table stores.
    q.paramByName(QStringLiteral("CEP")).setAsString(P_CEP);
    q.open();
    return !q.isEmpty();
}

// ---- category

void TF_CteImportarArquivoXMLDetalhe::btnPesquisaCategoriaClick()
{
    // The button is not turned off together with the edit here, so the click itself has to respect
    // a read-only category.
    if (edtCodigoCategoria->readOnly())
        return;
    categoriaField->search();
}

void TF_CteImportarArquivoXMLDetalhe::edtCodigoCategoriaExit()
{
    const db::Field& f = campo("ID_CATEGORIA_CTE");
    // Zero counts as no category, so leaving the field with 0 or blank clears the description
    // without a search or a not-found message. The blank test comes first so that asFloat is not
    // asked to convert an empty text.
    if (campoVazio(f) || f.asFloat() == 0) {
        categoriaField->clearDescription();
        return;
    }
    categoriaField->lookUp();
}

} // namespace cte
