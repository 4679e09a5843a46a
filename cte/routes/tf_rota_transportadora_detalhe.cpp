/*
 * Builds the editor for one carrier route and binds its controls to the register's own data
 * source, so typing changes the register's current row directly and nothing is copied back on
 * save. The city buttons, exits and key presses are passed on to the register's shared lookup
 * routines, each with the edit, text or button of its own side. After a committed insert the new
 * key moves from the register into this form, where it stays available to the caller. Saving ends
 * by reading the register's list again.
 */
#include "cte/routes/tf_rota_transportadora_detalhe.h"
#include "cte/routes/tf_rota_transportadora.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

namespace {

// UF is listed beside the name so that cities sharing a name can be told apart before one is
// chosen.
const QString kCidades = QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\", UF "
                                        "FROM TALMO_FIN.CIDADE ORDER BY DESCRICAO");
// Gives one text such as "Campinas/SP". The alias CIDADE and the parameter CODIGO are also passed
// by name from both exit handlers, so a rename here must be made there too.
const QString kNomeCidade = QStringLiteral("SELECT DESCRICAO || '/' || UF CIDADE FROM TALMO_FIN.CIDADE "
                                           "WHERE CODIGO = :CODIGO");

ui::DBEdit* dbEdit(ui::Control* parent, const char* name, db::DataSource* source, const char* field, int width)
{
    auto* e = new ui::DBEdit(parent, QLatin1String(name));
    e->setDataSource(source);
    e->setDataField(QLatin1String(field));
    e->setWidth(width);
    return e;
}

// The caption is decoded as UTF-8 because captions carry accents ("Código"), while the control
// names are plain ASCII.
void label(ui::Control* parent, const char* name, const char* caption)
{
    auto* l = new ui::Label(parent, QLatin1String(name), QString::fromUtf8(caption));
    l->setWidth(95);
}

} // namespace

// The register is kept by reference and used in every handler, so it must outlive this form.
TF_RotaTransportadoraDetalhe::TF_RotaTransportadoraDetalhe(TF_RotaTransportadora& registro)
    : frame::TF_DetailGrid5(&registro, QStringLiteral("F_RotaTransportadoraDetalhe"))
    , F_RotaTransportadora(registro)
{
    setCaption(QStringLiteral("Rota Transportadora Detalhe"));
    db::DataSource* row = registro.DS_MainTable;

    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    label(pnlDados, "lblCodigo", "Código");
    edtCodigo = dbEdit(pnlDados, "edtCodigo", row, "ID_ROTA_TRANSPORTADORA", 80);
    // The key is drawn when a row is inserted, not typed, so the edit is read-only and left out of
    // the tab order.
    edtCodigo->setReadOnly(true);
    edtCodigo->setColor(ui::colorFromName(QStringLiteral("clMenu")));
    edtCodigo->setTabStop(false);
    pnlDados->addSpace();
    pnlDados->newRow();
    label(pnlDados, "lblDescricao", "Descrição");
    edtDescricao = dbEdit(pnlDados, "edtDescricao", row, "DESCRICAO", 380);
    pnlDados->addSpace();
    pnlDados->newRow();
    label(pnlDados, "lblCidadeOrigem", "Cidade Origem");
    edtCidadeOrigem = dbEdit(pnlDados, "edtCidadeOrigem", row, "CODIGO_CIDADE_ORIGEM", 80);
    btnCidadeOrigem = new ui::SpeedButton(pnlDados, QStringLiteral("btnCidadeOrigem"), QStringLiteral("..."));
    btnCidadeOrigem->setHint(QStringLiteral("Pesquisar"));
    txtCidadeOrigem = new ui::DBText(pnlDados, QStringLiteral("txtCidadeOrigem"));
    txtCidadeOrigem->setDataSource(row);
    txtCidadeOrigem->setDataField(QStringLiteral("CIDADE_ORIGEM"));
    txtCidadeOrigem->setWidth(270);
    pnlDados->addSpace();
    pnlDados->newRow();
    label(pnlDados, "lblCidadeDestino", "Cidade Destino");
    edtCidadeDestino = dbEdit(pnlDados, "edtCidadeDestino", row, "CODIGO_CIDADE_DESTINO", 80);
    btnCidadeDestino = new ui::SpeedButton(pnlDados, QStringLiteral("btnCidadeDestino"), QStringLiteral("..."));
    btnCidadeDestino->setHint(QStringLiteral("Pesquisar"));
    txtCidadeDestino = new ui::DBText(pnlDados, QStringLiteral("txtCidadeDestino"));
    txtCidadeDestino->setDataSource(row);
    txtCidadeDestino->setDataField(QStringLiteral("CIDADE_DESTINO"));
    txtCidadeDestino->setWidth(270);
    pnlDados->addSpace();
    pnlDados->newRow();
    label(pnlDados, "lblKm", "Distância (Km)");
    edtKm = dbEdit(pnlDados, "edtKm", row, "KM", 80);
    pnlDados->addSpace();
    pnlDados->newRow();
    // Same width as the labels, which puts the check box in line with the edits above it.
    pnlDados->addSpace(95);
    dbcAtivo = new ui::DBCheckBox(pnlDados, QStringLiteral("dbcAtivo"), QStringLiteral("Ativo"));
    dbcAtivo->setDataSource(row);
    dbcAtivo->setDataField(QStringLiteral("ATIVO"));
    // These texts match the ATIVO values 1 and 0 that the register's filter separates.
    dbcAtivo->valueChecked = QStringLiteral("1");
    dbcAtivo->valueUnchecked = QStringLiteral("0");
    pnlDados->addSpace();

    btnCidadeOrigem->onClick = [this] { btnCidadeOrigemClick(); };
    btnCidadeDestino->onClick = [this] { btnCidadeDestinoClick(); };
    edtCidadeOrigem->onExit = [this] { edtCidadeOrigemExit(); };
    edtCidadeDestino->onExit = [this] { edtCidadeDestinoExit(); };
    edtCidadeOrigem->onKeyDown = [this](int& key, ui::ShiftState) { edtCidadeOrigemKeyDown(key); };
    edtCidadeDestino->onKeyDown = [this](int& key, ui::ShiftState) { edtCidadeDestinoKeyDown(key); };
    // a save that committed a new route keeps the key its insert drew
    AfterCommit = [this] {
        // Clearing the register's key makes the hand-over happen once. If an insert drew 57, its
        // commit sets idRotaGravada to 57; a later save of existing route 12 finds null here and
        // leaves 57 in place.
        if (!F_RotaTransportadora.idRotaInserida.isNull()) {
            idRotaGravada = F_RotaTransportadora.idRotaInserida;
            F_RotaTransportadora.idRotaInserida = QVariant();
        }
    };

    setActiveControl(edtDescricao);
    setSize(560, 260);
}

void TF_RotaTransportadoraDetalhe::FormShow()
{
    // the box shows the row's flag through its binding: 1 ticked, anything else not
    TF_DetailGrid5::FormShow();
}

void TF_RotaTransportadoraDetalhe::B_GravaClick()
{
    // The base save must come first, since closing the table earlier would take away the row being
    // saved. An exception from it skips the reload and leaves the table as it was.
    TF_DetailGrid5::B_GravaClick();
    F_RotaTransportadora.MainTable->close();
    F_RotaTransportadora.MainTable->open();
}

void TF_RotaTransportadoraDetalhe::btnCidadeOrigemClick()
{
    // The handler is public and can be called without a click, so it checks the button's state
    // itself.
    if (btnCidadeOrigem->enabled())
        F_RotaTransportadora.btnPesquisa(kCidades, edtCidadeOrigem, true);
}

void TF_RotaTransportadoraDetalhe::btnCidadeDestinoClick()
{
    if (btnCidadeDestino->enabled())
        F_RotaTransportadora.btnPesquisa(kCidades, edtCidadeDestino, true);
}

void TF_RotaTransportadoraDetalhe::edtCidadeOrigemExit()
{
    // The code is read from the dataset field, not from the edit's text, so the edit must have
    // written its field before this runs.
    F_RotaTransportadora.DBEditOnExit(QString(), QStringLiteral("CIDADE"), kNomeCidade, txtCidadeOrigem,
                                      MainTable->fieldByName(QStringLiteral("CODIGO_CIDADE_ORIGEM")).value(), QString(),
                                      QStringLiteral("CODIGO"));
}

void TF_RotaTransportadoraDetalhe::edtCidadeDestinoExit()
{
    // Field and text control must belong to the same side; mixing them would show one city's name
    // beside the other's code.
    F_RotaTransportadora.DBEditOnExit(QString(), QStringLiteral("CIDADE"), kNomeCidade, txtCidadeDestino,
                                      MainTable->fieldByName(QStringLiteral("CODIGO_CIDADE_DESTINO")).value(),
                                      QString(), QStringLiteral("CODIGO"));
}

void TF_RotaTransportadoraDetalhe::edtCidadeOrigemKeyDown(int& Key)
{
    // ApertaF3 takes the key by value, so Key is unchanged when this handler returns.
    F_RotaTransportadora.ApertaF3(Key, btnCidadeOrigem);
}

void TF_RotaTransportadoraDetalhe::edtCidadeDestinoKeyDown(int& Key)
{
    F_RotaTransportadora.ApertaF3(Key, btnCidadeDestino);
}

} // namespace cte
