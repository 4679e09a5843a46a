/*
 * Fills the tab sheets of the window with data-bound controls. CTe, NFSe, Romaneio, purchase
 * order, trip and MDFe tabs each get a table made by grade, and the ones with actions also get a
 * bottom bar of buttons. The NFe and DFe tabs show labelled fields instead, laid out in pairs by
 * one shared lambda. The tab sheets and data sources are taken from members, so they have to exist
 * before either build method runs. What is created goes back into members for the rest of the
 * class to use; apart from the click on the access key, no event is connected here.
 */
#include "edoc/control/tf_edoc_base.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/tab_sheet.h"

namespace edoc {

namespace {

// Captions and field names are UTF-8 bytes and are converted in grade. An entry that leaves out
// the third value gives a visible column.
struct Coluna {
    const char* caption;
    const char* field;
    bool hidden = false;
};

// A read-only multi-select table view over a list, its check column first; the buttons below it.
ui::GridView* grade(ui::TabSheet* aba, const QString& name, db::DataSource* source, std::initializer_list<Coluna> colunas)
{
    // The tab sheet is the parent, and the name is also the prefix of the column names below, so
    // each table needs its own.
    auto* grid = new ui::GridView(aba, name);
    grid->setAlign(ui::Align::Client);
    grid->setDataSource(source);
    grid->setEditing(false);
    grid->setMultiSelect(true);
    // The check column is bound to a field called SEL, so the query behind the source has to
    // supply it. Its caption is empty and its name is the table's plus SEL, such as
    // DBTVRomaneioSEL.
    grid->addColumn(QStringLiteral("SEL"), QString(), name + QStringLiteral("SEL"))->setCheckBox(true, 1, 0);
    // Columns appear in the order of the list, after SEL, so moving an entry moves the column on
    // screen.
    for (const Coluna& c : colunas) {
        const QString field = QString::fromUtf8(c.field);
        // The column name is the table's name plus the field in capitals: "modelo" in
        // cxGridNFSeDBTb gives cxGridNFSeDBTbMODELO. Listing a field twice in one table, even in
        // another case, would repeat a name.
        ui::GridColumn* column = grid->addColumn(field, QString::fromUtf8(c.caption), name + field.toUpper());
        // Set on each listed column but not on SEL, which is created before the loop.
        column->setReadOnly(true);
        // A hidden column is still created and bound to its field, so the record's id stays within
        // reach of the table without being shown. That is why those entries carry an empty
        // caption.
        if (c.hidden)
            column->setVisible(false);
    }
    return grid;
}

// Each call makes a new bar, so a tab with several buttons has to keep the returned pointer and
// pass it on for each of them.
ui::Panel* barraBotoes(ui::TabSheet* aba, const QString& name)
{
    auto* bar = new ui::Panel(aba, name);
    bar->setAlign(ui::Align::Bottom);
    bar->setBevelOuter(ui::Bevel::None);
    return bar;
}

// The name is read as Latin-1 and the caption as UTF-8. Keep accents to the caption: in a name
// each accented letter would turn into two wrong characters.
ui::Button* botao(ui::Panel* bar, const char* name, const char* caption)
{
    return new ui::Button(bar, QLatin1String(name), QString::fromUtf8(caption));
}

} // namespace

// Run it once per window: a second call would create a second set of tables and overwrite the
// members that point to the first.
void TF_eDoc_Base::buildGrids()
{
    // "Situação" and "Sit" are different things here: the first reads SITUACAO_NOTA, the second
    // SITUACAO_AVERBACAO. The two ids, ID_NOTA_FISCAL and ID_CTE, are bound but hidden.
    cxGridDBTCTeAvulso = grade(TabSheetCTe, QStringLiteral("cxGridDBTCTeAvulso"), DS_CTe,
                               {{"Mod", "MODELO_DOCUMENTO_FISCAL"},
                                {"Esp", "ESPECIE"},
                                {"Série", "SERIE"},
                                {"Documento", "NUMERO_DOCUMENTO"},
                                {"Situação", "SITUACAO_NOTA"},
                                {"Modo", "MODO"},
                                {"Tipo Cte", "DESCRICAO_TIPO_CTE"},
                                {"Averbação", "NUMERO_AVERBACAO"},
                                {"Sit", "SITUACAO_AVERBACAO"},
                                {"Destinatário", "DESTINATARIO_ID_ENTIDADE"},
                                {"Razão Social", "DESTINATARIO_RAZAO_SOCIAL"},
                                {"Emissão", "DATA_EMISSAO"},
                                {"Valor Total", "VALOR_PRESTACAO_SERVICO_TOTAL"},
                                {"Usuário Criação", "USUARIO_CRIACAO"},
                                {"", "ID_NOTA_FISCAL", true},
                                {"", "ID_CTE", true},
                                {"Chave Acesso", "CHAVE_ACESSO"}});
    // The bar holds this one button, so its pointer is not kept.
    btnAverbarSeguroManual = botao(barraBotoes(TabSheetCTe, QStringLiteral("pnlBotoesCTe")), "btnAverbarSeguroManual",
                                   "Averbar Seguro");

    // This tab gets no button bar. The recipient comes from CODIGO_ENTIDADE_DEST and NOME_DEST,
    // not from the DESTINATARIO_ fields of the CTe table, so the two lists can't be swapped.
    cxGridNFSeDBTb = grade(TabSheetNFSe, QStringLiteral("cxGridNFSeDBTb"), DS_NFSe,
                           {{"Mod", "modelo"},
                            {"Esp", "ESPECIE"},
                            {"Série", "SERIE"},
                            {"Documento", "NUMERO_DOCUMENTO"},
                            {"Situação", "SITUACAO_NOTA"},
                            {"Modo", "MODO"},
                            {"Destinatário", "CODIGO_ENTIDADE_DEST"},
                            {"Razão Social", "NOME_DEST"},
                            {"Emissão", "DATA_EMISSAO"},
                            {"Valor Total", "VALOR_TOTAL"},
                            {"Usuário Criação", "USUARIO_CRIACAO"},
                            {"", "ID_NOTA_FISCAL", true},
                            {"Chave Acesso", "CHAVE_ACESSO"}});

    // The creating user is read from CRIACAO here, while the CTe and NFSe tables read
    // USUARIO_CRIACAO. "Esp" and "Esp. Cob" are also separate fields, ESPECIE and
    // ESPECIE_COBRANCA.
    DBTVRomaneio = grade(TabSheetRomaneio_, QStringLiteral("DBTVRomaneio"), DS_Romaneio,
                         {{"Mod", "MODELO"},
                          {"Esp", "ESPECIE"},
                          {"Série", "SERIE"},
                          {"Documento", "NUMERO_DOCUMENTO"},
                          {"Romaneio", "SEQUENCIAL_ROMANEIO"},
                          {"Situação", "SITUACAO_NOTA"},
                          {"Modo", "MODO"},
                          {"Pedido", "SEQUENCIAL_PEDIDO"},
                          {"Reentrega", "REENTREGA"},
                          {"Destinatário", "CODIGO_ENTIDADE_DEST"},
                          {"Razão Social", "NOME_DEST"},
                          {"Emissão", "DATA_EMISSAO"},
                          {"Movimento", "DATA_SAIDA_ENTRADA"},
                          {"Valor Total", "VALOR_TOTAL"},
                          {"Esp. Cob", "ESPECIE_COBRANCA"},
                          {"Banco", "BANCO"},
                          {"Categoria", "CATEGORIA"},
                          {"Usuário Criação", "CRIACAO"},
                          {"", "ID_NOTA_FISCAL", true},
                          {"Chave de Acesso", "CHAVE_ACESSO"},
                          {"Peso Bruto", "PESO_BRUTO"},
                          {"Transportadora", "NOME_TRANSPORTADORA"}});
    // Kept in a local because both buttons must share this bar.
    ui::Panel* romaneioBar = barraBotoes(TabSheetRomaneio_, QStringLiteral("pnlBotoesRomaneio"));
    btnObservacoesRomaneio = botao(romaneioBar, "btnObservacoesRomaneio", "Observações");
    btnDesfazer = botao(romaneioBar, "btnDesfazer", "Desfazer Faturamento");

    // ID_NOTA_FISCAL is a visible column in this table, under the caption "ID"; the other tables
    // that carry it hide it. The supplier is read from the same kind of _DEST fields that hold a
    // recipient elsewhere.
    DBTVOrdemCompra = grade(TabSheetOrdemCompra, QStringLiteral("DBTVOrdemCompra"), DS_Ordemcompra,
                            {{"Tipo", "TIPO"},
                             {"Mod", "MODELO"},
                             {"Esp", "ESPECIE"},
                             {"Série", "SERIE"},
                             {"Documento", "NUMERO_DOCUMENTO"},
                             {"Situação", "SITUACAO_NOTA"},
                             {"Modo", "MODO"},
                             {"Categoria", "CATEGORIA"},
                             {"Fornecedor", "ID_ENTIDADE_DEST"},
                             {"Razão Social", "NOME_DEST"},
                             {"Emissão", "DATA_EMISSAO"},
                             {"Movimento", "DATA_SAIDA_ENTRADA"},
                             {"Valor Total", "VALOR_TOTAL"},
                             {"Usuário Criação", "CRIACAO"},
                             {"ID", "ID_NOTA_FISCAL"},
                             {"Chave Acesso", "CHAVE_ACESSO"}});
    btnObservacoesCompraGado = botao(barraBotoes(TabSheetOrdemCompra, QStringLiteral("pnlBotoesOrdemCompra")),
                                     "btnObservacoesCompraGado", "Observações");

    // The status field is plain SITUACAO here, not SITUACAO_NOTA. The trip number ID_CTE_VIAGEM is
    // shown, while ID_CTE stays hidden.
    cxGridDBTViagem = grade(TabSheetViagem, QStringLiteral("cxGridDBTViagem"), DS_Viagem,
                            {{"Mod", "MODELO_DOCUMENTO_FISCAL"},
                             {"Esp", "ESPECIE"},
                             {"Série", "SERIE"},
                             {"Documento", "NUMERO_DOCUMENTO"},
                             {"Viagem", "ID_CTE_VIAGEM"},
                             {"Situação", "SITUACAO"},
                             {"Modo", "MODO"},
                             {"Cat", "ID_CATEGORIA_CTE"},
                             {"Averbação", "NUMERO_AVERBACAO"},
                             {"Sit", "SITUACAO_AVERBACAO"},
                             {"Destinatário", "DESTINATARIO_ID_ENTIDADE"},
                             {"Razão Social", "DESTINATARIO_RAZAO_SOCIAL"},
                             {"Emissão", "DATA_EMISSAO"},
                             {"Valor Total", "VALOR_PRESTACAO_SERVICO_TOTAL"},
                             {"Usuário Criação", "USUARIO_CRIACAO"},
                             {"", "ID_CTE", true},
                             {"Chave Acesso", "CHAVE_ACESSO"}});
    ui::Panel* viagemBar = barraBotoes(TabSheetViagem, QStringLiteral("pnlBotoesViagem"));
    btnDesfazerFaturamentoCTe = botao(viagemBar, "btnDesfazerFaturamentoCTe", "Desfazer Manifestação");
    btnObservacoesViagem = botao(viagemBar, "btnObservacoesViagem", "Observações");
    // Same caption as btnAverbarSeguroManual on the CTe tab; only the object names tell the two
    // buttons apart.
    btnAverbarSeguro = botao(viagemBar, "btnAverbarSeguro", "Averbar Seguro");

    // The hidden ids ID_MDFE and EMITENTE_ID_ENTIDADE stand between visible columns, which leaves
    // no gap on screen but does count in column positions.
    cxGridDBTVMDFe = grade(TabSheetMDFe, QStringLiteral("cxGridDBTVMDFe"), DS_MDFe,
                           {{"Mod", "MODELO_CODIGO_DOCUMENTO"},
                            {"Esp", "ESPECIE"},
                            {"Série", "SERIE"},
                            {"Documento", "NUMERO_MDFE"},
                            {"", "ID_MDFE", true},
                            {"Situação", "DESCRICAO_SITUACAO"},
                            {"Modo", "MODO"},
                            {"Tipo MDFe", "DESCRICAO_TIPO_EMITENTE"},
                            {"", "EMITENTE_ID_ENTIDADE", true},
                            {"Emitente", "EMITENTE_RAZAO_SOCIAL"},
                            {"Placa", "VEICULO1_PLACA"},
                            {"Emissão", "DATA_EMISSAO"},
                            {"Valor Carga", "TOTAL_VALOR_MERCADORIA_TRANSP"},
                            {"Usuário Criação", "USUARIO_CRIACAO"},
                            {"Qtd Doc.", "TOTAL_QUANTIDADE_DOC"},
                            {"Usuário Cancelamento", "USUARIO_CANCELAMENTO"},
                            {"Data Cancelamento", "DATA_CANCELAMENTO"},
                            {"Chave Acesso", "CHAVE_ACESSO"}});
    ui::Panel* mdfeBar = barraBotoes(TabSheetMDFe, QStringLiteral("pnlBotoesMDFe"));
    btnObservacaoMDFe = botao(mdfeBar, "btnObservacaoMDFe", "Observações");
    btnInserirCondutor = botao(mdfeBar, "btnInserirCondutor", "Inserir Condutor");

}

// Needs the two tabs and their data sources in place. The lambda hands the access key control back
// through its last parameter, which is how DBText4 and DBTextChaveDFe get their values.
void TF_eDoc_Base::buildNoteTabs()
{
    struct Campo {
        const char* caption;
        const char* field;
    };
    // Labelled fields, two to a row; the access key is the label that pops the copy menu.
    const auto campos = [this](ui::Container* parent, const QString& prefix, db::DataSource* source,
                               std::initializer_list<Campo> list, ui::DBText*& chave) {
        // Counts the fields: it numbers the label names and its parity picks the column, even on
        // the left and odd on the right. "Documento" on the NFe tab has i = 2, so its label is
        // NFeLabel2, left, second row.
        int i = 0;
        // each column's labels as wide as its widest caption, so that its texts line up
        std::vector<ui::Label*> colunas[2];
        for (const Campo& c : list) {
            const QString field = QString::fromUtf8(c.field);
            colunas[i % 2].push_back(
                new ui::Label(parent, prefix + QStringLiteral("Label") + QString::number(i), QString::fromUtf8(c.caption)));
            // Named by prefix and field, as in NFeDBTIPO. The prefix keeps names apart when lists
            // share fields, as the NFe and DFe ones do.
            auto* text = new ui::DBText(parent, prefix + QStringLiteral("DB") + field);
            text->setDataSource(source);
            text->setDataField(field);
            // the access key's 44 digits whole, the others as wide as a protocol with its date and time
            text->setWidth(field.contains(QLatin1String("CHAVE"), Qt::CaseInsensitive) ? 380 : 270);
            // The NFe list calls the key CHAVE_ACESSO and the DFe list chave_acesso_nfe. A key
            // field under another name would get the wide text but neither the click nor the
            // returned pointer.
            if (field.compare(QLatin1String("CHAVE_ACESSO"), Qt::CaseInsensitive) == 0
                || field.compare(QLatin1String("chave_acesso_nfe"), Qt::CaseInsensitive) == 0) {
                chave = text;
                // The click comes long after this lambda has returned, so the control is captured
                // by value; chave is a reference to the caller's variable and must not be
                // captured.
                ui::onMouseClick(text, [this, text] { DBText4Click(text); });
            }
            // Incremented before the test: after the first field i is 1 and a gap follows, after
            // the second it is 2 and a new row starts. Twelve fields make six rows.
            if (++i % 2 == 0)
                parent->newRow();
            else
                parent->addSpace(20);
        }
        // Closes the half-filled row that a list with an odd number of fields would leave.
        parent->newRow();
        // Done after the loop because the widest caption of a column is known only once all its
        // labels exist.
        for (const auto& coluna : colunas)
            ui::FormRows::alignColumn(coluna);
    };
    // The key is the eighth entry, i = 7, so it lands on the right of the fourth row.
    campos(TabSheetNFe, QStringLiteral("NFe"), DS_NFE,
           {{"ID", "ID_NOTA_FISCAL"},
            {"Tipo", "TIPO"},
            {"Documento", "NUMERO_DOCUMENTO"},
            {"Entidade", "ID_ENTIDADE_DEST"},
            {"Razão Social", "NOME_DEST"},
            {"Data Emissão", "DATA_EMISSAO"},
            {"Valor", "VALOR_TOTAL"},
            {"Chave de Acesso", "CHAVE_ACESSO"},
            {"Situação", "SITUACAO_NOTA"},
            {"Modo", "MODO"},
            {"Protocolo", "PROTOCOLO"},
            {"Feito por", "USUARIO_CRIACAO"}},
           DBText4);
    // The lambda had named it NFeDBCHAVE_ACESSO; this replaces that name. It relies on the key
    // field being in the list above, since nothing else here sets the pointer.
    DBText4->setName(QStringLiteral("DBText4"));
    GroupCancelamento = new ui::GroupBox(TabSheetNFe, QStringLiteral("GroupCancelamento"), QStringLiteral("Cancelamento"));
    // The last parameter is a reference and needs a variable to bind to. The cancellation list has
    // no key field, so this stays null.
    ui::DBText* nenhuma = nullptr;
    campos(GroupCancelamento, QStringLiteral("Canc"), DS_NFE,
           {{"Protocolo", "PROTOCOLO_CANCELAMENTO"}, {"Feito por", "USUARIO_CANCELAMENTO"}}, nenhuma);

    // These field names mix cases, and the control names keep the spelling, as in DFeDBespecie,
    // unlike the table columns, which are put in capitals.
    campos(TabSheetDFe, QStringLiteral("DFe"), DS_NotasDestinadas,
           {{"ID", "ID_NOTA_FISCAL"},
            {"Tipo", "especie"},
            {"Documento", "nota_entrada"},
            {"Chave de Acesso", "chave_acesso_nfe"},
            {"Entidade", "codigo_cliente_fornecedor"},
            {"Razão Social", "nome_cliente_fornecedor"},
            {"Data Emissão", "DATA_EMISSAO"},
            {"Valor", "VALOR_TOTAL"},
            {"Situação", "SITUACAO"},
            {"Modo", "MODO"},
            {"Protocolo", "PROTOCOLO"},
            {"Feito por", "usuario"}},
           DBTextChaveDFe);
    DBTextChaveDFe->setName(QStringLiteral("DBTextChaveDFe"));
}

} // namespace edoc
