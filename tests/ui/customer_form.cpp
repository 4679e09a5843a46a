/*
 * Builds a small customer window over an in-memory table and lets callers fill it row by row. The
 * constructor makes the table and its data source first, then binds the edits and the grid to that
 * one source, so they all work on the same rows. The table is opened last, when its fields and
 * bindings are in place. addRow writes straight to the table and relies on it being open.
 */
#include "customer_form.h"

TF_Cliente::TF_Cliente(ui::Form* owner)
    : ui::Form(owner, QStringLiteral("F_Cliente"))
{
    setCaption(QStringLiteral("Cadastro de Clientes"));
    setSize(640, 420);

    T_Cliente = add(new db::MemTable(QStringLiteral("T_Cliente")));
    T_Cliente->addField(QStringLiteral("ID"), db::FieldType::Integer);
    T_Cliente->addField(QStringLiteral("NOME"), db::FieldType::String, 40);
    // Nine characters hold eight digits and the hyphen, which is stored too; the CNPJ below is
    // stored as its 14 digits only.
    T_Cliente->addField(QStringLiteral("CEP"), db::FieldType::String, 9);
    T_Cliente->addField(QStringLiteral("CNPJ"), db::FieldType::String, 14);
    T_Cliente->addField(QStringLiteral("SITUACAO"), db::FieldType::String, 20);
    // The format applies to display, not to typing: 1234.5 shows as 1.234,50, and as 1234,5 once
    // the edit has the focus.
    T_Cliente->addField(QStringLiteral("VALOR"), db::FieldType::Float).displayFormat = QStringLiteral(",0.00");
    T_Cliente->addField(QStringLiteral("SEL"), db::FieldType::Integer);
    DS_Cliente = add(new db::DataSource(QStringLiteral("DS_Cliente"), T_Cliente));

    ToolBar1 = new ui::ToolBar(this, QStringLiteral("ToolBar1"));
    B_Grava = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
    B_Grava->setHint(QStringLiteral("Gravar e fechar a tela"));
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a janela"));

    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Top);
    new ui::Label(pnlDados, QStringLiteral("lblNome"), QStringLiteral("&Nome"));
    edtNome = new ui::DBEdit(pnlDados, QStringLiteral("edtNome"));
    edtNome->setDataSource(DS_Cliente);
    edtNome->setDataField(QStringLiteral("NOME"));
    edtNome->setWidth(220);
    new ui::Label(pnlDados, QStringLiteral("lblCep"), QStringLiteral("CEP"));
    edtCep = new ui::DBEdit(pnlDados, QStringLiteral("edtCep"));
    edtCep->setDataSource(DS_Cliente);
    edtCep->setDataField(QStringLiteral("CEP"));
    edtCep->setWidth(90);
    pnlDados->newRow();
    new ui::Label(pnlDados, QStringLiteral("lblCnpj"), QStringLiteral("CNPJ"));
    edtCnpj = new ui::DBEdit(pnlDados, QStringLiteral("edtCnpj"));
    edtCnpj->setDataSource(DS_Cliente);
    edtCnpj->setDataField(QStringLiteral("CNPJ"));
    // The 0 in the second part keeps the punctuation out of the field: 12345678000195 is stored
    // and 12.345.678/0001-95 is shown.
    edtCnpj->setEditMask(QStringLiteral("99.999.999/9999-99;0;_"));
    edtCnpj->setWidth(150);
    new ui::Label(pnlDados, QStringLiteral("lblValor"), QStringLiteral("Valor"));
    edtValor = new ui::DBEdit(pnlDados, QStringLiteral("edtValor"));
    edtValor->setDataSource(DS_Cliente);
    edtValor->setDataField(QStringLiteral("VALOR"));
    edtValor->setWidth(100);
    new ui::Label(pnlDados, QStringLiteral("lblBusca"), QStringLiteral("Busca"));
    // Unlike the other edits it has no data source, so typing here leaves the table alone.
    edtBusca = new ui::Edit(pnlDados, QStringLiteral("edtBusca"));

    cxgCliente = new ui::GridView(this, QStringLiteral("cxgCliente"));
    cxgCliente->setDataSource(DS_Cliente);
    colSel = cxgCliente->addColumn(QStringLiteral("SEL"), {}, QStringLiteral("cxgClienteSEL"));
    // Ticked is stored as 1 and unticked as 0, so the 0 that addRow writes gives an unticked row.
    colSel->setCheckBox(true, 1, 0);
    colNome = cxgCliente->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), QStringLiteral("cxgClienteNOME"));
    colNome->setWidth(200);
    colSituacao = cxgCliente->addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação"),
                                        QStringLiteral("cxgClienteSITUACAO"));
    colValor =
        cxgCliente->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"), QStringLiteral("cxgClienteVALOR"));
    // Adds up the column over the rows: values of 10 and 20 give 30.
    colValor->setFooter(ui::FooterKind::Sum);
    cxgCliente->addColumn(QStringLiteral("ID"), {}, QStringLiteral("cxgClienteID"))->setVisible(false);

    T_Cliente->open();
    // The CEP keeps its hyphen, as the registers set it on their fields after opening.
    T_Cliente->fieldByName(QStringLiteral("CEP")).editMask = QStringLiteral("99999\\-999;1;_");
}

// Appends and posts one row, leaving CNPJ unset. The table moves to the new row, so a caller that
// wants the first one must call first() afterwards. The id is not checked for duplicates here.
void TF_Cliente::addRow(int id, const QString& nome, const QString& cep, const QString& situacao, double valor)
{
    T_Cliente->append();
    T_Cliente->fieldByName(QStringLiteral("ID")).setAsInteger(id);
    T_Cliente->fieldByName(QStringLiteral("NOME")).setAsString(nome);
    T_Cliente->fieldByName(QStringLiteral("CEP")).setAsString(cep);
    T_Cliente->fieldByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    T_Cliente->fieldByName(QStringLiteral("VALOR")).setAsFloat(valor);
    T_Cliente->fieldByName(QStringLiteral("SEL")).setAsInteger(0);
    T_Cliente->post();
}
