// The server window's printer choice: the box "Utilizar Gerenciador eDoc" and the company's server printers
// (impressoras_edoc), kept in the user's preferences row, whose printer every print request names.
#include "edoc/api/document_server.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/messages.h"

namespace edoc {

namespace {

db::Field& campo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)); }

// The preferences row in edit (the row a user without one started stays appended).
void editar(db::Query& q)
{
    if (q.active() && !q.isEmpty())
        q.edit();
}

} // namespace

void TF_eDoc::ligarImpressaoEdoc()
{
    CheckUtilizaImpressaoEdoc->onClick = [this] { CheckUtilizaImpressaoEdocClick(); };
    ComboBoxImpressoras->onCloseUp = [this] { ComboBoxImpressorasCloseUp(); };
    // the choice is kept at every close the base allows; the window closes whatever the store does
    const auto base = onCloseQuery;
    onCloseQuery = [this, base](bool& canClose) {
        if (base)
            base(canClose);
        if (canClose)
            gravaPreferenciaImpressao();
    };
}

void TF_eDoc::carregarEscolhaImpressora()
{
    ComboBoxImpressoras->clearItems();
    db::Query& p = *Q_UsuarioPreferencias;
    entidadePreferencias_ = p.active() && !p.isEmpty() ? campo(p, "id_entidade").value() : QVariant();
    const bool usa = p.active() && !p.isEmpty() && campo(p, "utiliza_impressao_edoc").asInteger() != 0;
    if (!usa) {
        CheckUtilizaImpressaoEdoc->setChecked(false);
        ComboBoxImpressoras->setVisible(false);
        return;
    }
    if (CheckUtilizaImpressaoEdoc->checked())
        CheckUtilizaImpressaoEdocClick();
    else
        CheckUtilizaImpressaoEdoc->setChecked(true); // runs the click handler
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick()
{
    db::Query& p = *Q_UsuarioPreferencias;
    if (!CheckUtilizaImpressaoEdoc->checked()) {
        ComboBoxImpressoras->clearItems();
        ComboBoxImpressoras->setVisible(false);
        if (p.active() && !p.isEmpty()) {
            editar(p);
            campo(p, "utiliza_impressao_edoc").setValue(0);
        }
        return;
    }
    ComboBoxImpressoras->setVisible(true);
    QString escolhida;
    if (p.active() && !p.isEmpty()) {
        escolhida = campo(p, "impressora").asString();
        editar(p);
        campo(p, "utiliza_impressao_edoc").setValue(1);
    }
    carregaImpressorasEdoc(Q_Parametros->active() && !Q_Parametros->isEmpty()
                               ? Q_Parametros->fieldByName(QStringLiteral("IMPRESSORAS_EDOC")).asString()
                               : QString(),
                           escolhida);
}

void TF_eDoc::carregaImpressorasEdoc(const QString& nomes, const QString& escolhida)
{
    const QStringList impressoras = impressorasEdoc(nomes);
    ComboBoxImpressoras->setItems(impressoras);
    if (!impressoras.isEmpty())
        ComboBoxImpressoras->setItemIndex(std::max<int>(0, int(impressoras.indexOf(escolhida))));
}

void TF_eDoc::ComboBoxImpressorasCloseUp()
{
    db::Query& p = *Q_UsuarioPreferencias;
    if (!p.active() || p.isEmpty())
        return;
    editar(p);
    campo(p, "impressora").setValue(ComboBoxImpressoras->text());
}

QString TF_eDoc::GetImpressoraEdoc() const
{
    if (!CheckUtilizaImpressaoEdoc->checked() || ComboBoxImpressoras->itemIndex() <= 0)
        return {};
    return ComboBoxImpressoras->text();
}

void TF_eDoc::gravaPreferenciaImpressao()
{
    const bool usa = CheckUtilizaImpressaoEdoc->checked();
    const QString impressora = usa ? ComboBoxImpressoras->text() : QString();
    try {
        if (entidadePreferencias_.isNull())
            return; // no employee of the session user: nothing to keep it under
        db::Transaction t(frame::ConexaoPrincipal());
        db::Query grava(QStringLiteral("UPD_UsuarioPreferencias"));
        // one statement: the row the user has, or the new one keyed from the sequence
        grava.setSql(QStringLiteral(
            "INSERT INTO talmo.usuario_preferencias (id_entidade, sq_usuario_preferencias, utiliza_impressao_edoc, impressora)"
            " VALUES (:ID_ENTIDADE, nextval('talmo.sq_usuario_preferencias'), :UTILIZA, :IMPRESSORA)"
            " ON CONFLICT (id_entidade) DO UPDATE SET utiliza_impressao_edoc = EXCLUDED.utiliza_impressao_edoc,"
            " impressora = CASE WHEN EXCLUDED.utiliza_impressao_edoc = 1 AND COALESCE(EXCLUDED.impressora, '') = ''"
            " THEN usuario_preferencias.impressora ELSE EXCLUDED.impressora END"));
        grava.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(entidadePreferencias_);
        grava.paramByName(QStringLiteral("UTILIZA")).setAsInteger(usa ? 1 : 0);
        grava.paramByName(QStringLiteral("IMPRESSORA")).setAsString(impressora);
        grava.execSql();
        t.commit();
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("A preferência de impressão não foi gravada: %1").arg(QString::fromUtf8(e.what())),
                       ui::mtError, ui::mbOK);
    }
}

} // namespace edoc
