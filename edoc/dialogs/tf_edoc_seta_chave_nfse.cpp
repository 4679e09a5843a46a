/*
 * Turns a rejected service note into a sent one in the TspdNFSe table, using a key the user types
 * by hand. The note number comes from the read-only edNFSe, so whoever opens the dialog must fill
 * it first. SpeedButton2Click checks both edits, takes the connection from conexaoEdocNFSe, runs
 * one UPDATE and then leaves the rest to the base class.
 */
#include "edoc/dialogs/tf_edoc_seta_chave_nfse.h"
#include "frame/routines/installation_settings.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/sys/ini_file.h"
#include "platform/ui/abort.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include <QDate>
#include <memory>

namespace edoc {

db::Database& conexaoEdocNFSe()
{
    // Holds the connection for the rest of the run when this function creates it. One already
    // registered under the name is used as it is and own stays empty.
    static std::unique_ptr<db::Database> own;
    const QString nome = QLatin1String(kEdocNFSe);
    db::Database* base = db::Database::find(nome);
    if (!base) {
        own = std::make_unique<db::Database>(nome);
        base = own.get();
    }
    // The settings are read only while the connection is closed, so a change in the file takes
    // effect at the next opening, not on an open connection.
    if (!base->connected()) {
        const QString arquivo = frame::installationSettingsFile();
        const sys::IniFile ini(arquivo);
        base->setParams({QStringLiteral("SERVER NAME=") + ini.readString(nome, QStringLiteral("ServerName")),
                         QStringLiteral("USER NAME=") + ini.readString(nome, QStringLiteral("UserName")),
                         QStringLiteral("PASSWORD=") + ini.readString(nome, QStringLiteral("Password"))});
        base->open();
    }
    return *base;
}

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(ui::Form* owner)
    : frame::TFilter5(owner, QStringLiteral("F_eDocSetaChaveNFSe"))
{
    setCaption(QStringLiteral("Informe Chave NFSe"));
    setMargins(8);
    lblChave = new ui::Label(this, QStringLiteral("lblChave"), QStringLiteral("Informe Chave Consultada na Prefeitura"));
    newRow();
    edChave = new ui::Edit(this, QStringLiteral("edChave"));
    edChave->setCharCase(ui::CharCase::Upper);
    edChave->setWidth(200);
    lblChave->setFocusControl(edChave);
    addSpace();
    newRow();
    lblExplicacao = new ui::Label(
        this, QStringLiteral("lblExplicacao"),
        QStringLiteral("É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum "
                       "motivo a prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um "
                       "hifen, por exemplo: ABCD-XYZW"));
    lblExplicacao->setWordWrap(true);
    lblExplicacao->setWidth(420);
    newRow();
    lblNFSe = new ui::Label(this, QStringLiteral("lblNFSe"), QStringLiteral("NFSe"));
    edNFSe = new ui::Edit(this, QStringLiteral("edNFSe"));
    edNFSe->setReadOnly(true);
    edNFSe->setWidth(120);
    lblNFSe->setFocusControl(edNFSe);
    addSpace();
    setActiveControl(edChave);
    setSize(460, 230);
}

void TF_eDocSetaChaveNFSe::SpeedButton2Click()
{
    // Only the length is checked, not the pattern: ABCD-XYZW has 9 characters and passes, ABCD-XY
    // has 7 and is refused. abort() leaves the handler, so the dialog stays open and nothing is
    // written.
    if (edChave->text().size() < 8 || edNFSe->text().isEmpty()) {
        ui::showMessage(QStringLiteral("Informe a chave!"));
        ui::abort();
    }
    db::Database& base = conexaoEdocNFSe();
    const QDate hoje = QDate::currentDate();
    db::Query q(QStringLiteral("Q_ChaveNFSe"), base.databaseName());
    // The second condition limits the change to rejected rows; a note in another state keeps its
    // data even when its number matches.
    q.setSql(QStringLiteral("UPDATE \"TspdNFSe\" SET nprotocolo = :NPROTOCOLO, dtautorizacao = :DTAUTORIZACAO,"
                            " nnota = :NNOTA, codverificacao = :CODVERIFICACAO, situacao = :SITUACAO"
                            " WHERE nrps = :NRPS AND situacao = :SITUACAO_REJEITADA"));
    // The protocol is the key, today's date with a zero time and a fixed tail: ABCD-XYZW becomes
    // ABCD-XYZW_dd/MM/yyyy 00:00:00_1_2705101, with the day filled in.
    q.paramByName(QStringLiteral("NPROTOCOLO"))
        .setAsString(edChave->text() + u'_' + hoje.toString(QStringLiteral("dd/MM/yyyy"))
                     + QStringLiteral(" 00:00:00_1_2705101"));
    q.paramByName(QStringLiteral("DTAUTORIZACAO")).setValue(hoje);
    q.paramByName(QStringLiteral("NNOTA")).setAsString(edNFSe->text());
    q.paramByName(QStringLiteral("CODVERIFICACAO")).setAsString(QString());
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("ENVIADA"));
    q.paramByName(QStringLiteral("NRPS")).setAsString(edNFSe->text());
    q.paramByName(QStringLiteral("SITUACAO_REJEITADA")).setAsString(QStringLiteral("REJEITADA"));
    q.execSql();
    ui::showMessage(QStringLiteral("Ok, chave aplicada!"));
    TFilter5::SpeedButton2Click();
}

} // namespace edoc
