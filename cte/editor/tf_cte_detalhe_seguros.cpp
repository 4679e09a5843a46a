#include "cte/editor/tf_cte_detalhe.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "frame/windows/tf_login.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include <QScopeGuard>

namespace cte {

namespace {

const QStringList kInsuranceColumns{QStringLiteral("ID_CTE_SEGURO"),       QStringLiteral("ID_CTE"),
                                    QStringLiteral("RESPONSAVEL_SEGURO"),  QStringLiteral("ID_SEGURADORA"),
                                    QStringLiteral("NOME_SEGURADORA"),     QStringLiteral("NUMERO_APOLICE"),
                                    QStringLiteral("NUMERO_AVERBACAO"),    QStringLiteral("VALOR_CARGA"),
                                    QStringLiteral("ORIGEM_AVERBACAO"),    QStringLiteral("AUTORIZADO"),
                                    QStringLiteral("USUARIO_AUTORIZACAO"), QStringLiteral("DATA_AUTORIZACAO")};

QString holderName(qint64 code)
{
    static const QStringList names{QStringLiteral("Remetente"),        QStringLiteral("Expedidor"),
                                   QStringLiteral("Recebedor"),        QStringLiteral("Destinatário"),
                                   QStringLiteral("Emitente do CT-e"), QStringLiteral("Tomador de Serviço")};
    return code >= 0 && code < names.size() ? names[int(code)] : QString();
}

// Stores the posted row now in a transaction of its own and commits the cache, so that nothing writes the
// row again. Posted inside an open transaction (the CTe's save, a dialog's store), the row is left to the
// transaction's owner, which applies the cache and commits it only once the transaction is committed.
bool applyAtOnce(db::Query& q)
{
    db::Connection& c = db::Database::byName(q.databaseName).connection();
    if (c.inTransaction())
        return false;
    db::Transaction t(c);
    q.applyUpdates();
    t.commit();
    q.commitUpdates();
    return true;
}

} // namespace

void TF_CteDetalhe::setUpInsuranceList()
{
    UPD_CteSeguro = add(new db::UpdateSql(QStringLiteral("UPD_CteSeguro")));
    QStringList params, sets;
    for (const QString& c : kInsuranceColumns) {
        params << u':' + c;
        if (c != QLatin1String("ID_CTE_SEGURO"))
            sets << c + QStringLiteral(" = :") + c;
    }
    UPD_CteSeguro->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE_SEGURO (%1)").arg(kInsuranceColumns.join(u',')),
        QStringLiteral("VALUES (%1)").arg(params.join(u','))};
    UPD_CteSeguro->modifySql = {QStringLiteral("UPDATE TALMO_FIS.CTE_SEGURO SET %1").arg(sets.join(u',')),
                                QStringLiteral("WHERE ID_CTE_SEGURO = :OLD_ID_CTE_SEGURO")};
    UPD_CteSeguro->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_SEGURO"),
                                QStringLiteral("WHERE ID_CTE_SEGURO = :OLD_ID_CTE_SEGURO")};
    Q_CteSeguro->updateObject = UPD_CteSeguro;
    Q_CteSeguro->afterInsert = [this](db::Dataset& ds) { Q_CteSeguroAfterInsert(ds); };
    Q_CteSeguro->beforePost = [this](db::Dataset& ds) { Q_CteSeguroBeforePost(ds); };
    Q_CteSeguro->afterPost = [this](db::Dataset& ds) { Q_CteSeguroAfterPost(ds); };

    UPD_documentoAnterior = add(new db::UpdateSql(QStringLiteral("UPD_documentoAnterior")));
    UPD_documentoAnterior->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE_DOCANTERIOR (ID_CTE_DOCANTERIOR, CHAVE_ACESSO, ID_CTE)"),
        QStringLiteral("VALUES (:ID_CTE_DOCANTERIOR, :CHAVE_ACESSO, :ID_CTE)")};
    UPD_documentoAnterior->modifySql = {
        QStringLiteral("UPDATE TALMO_FIS.CTE_DOCANTERIOR SET CHAVE_ACESSO = :CHAVE_ACESSO"),
        QStringLiteral("WHERE ID_CTE_DOCANTERIOR = :OLD_ID_CTE_DOCANTERIOR")};
    UPD_documentoAnterior->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_DOCANTERIOR"),
                                        QStringLiteral("WHERE ID_CTE_DOCANTERIOR = :OLD_ID_CTE_DOCANTERIOR")};
    Q_documentoAnterior->updateObject = UPD_documentoAnterior;
    Q_documentoAnterior->afterInsert = [this](db::Dataset& ds) { Q_documentoAnteriorAfterInsert(ds); };
    Q_documentoAnterior->afterPost = [this](db::Dataset& ds) { Q_documentoAnteriorAfterPost(ds); };
}

void TF_CteDetalhe::Q_documentoAnteriorAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE_DOCANTERIOR"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_DOCANTERIOR"))));
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
}

void TF_CteDetalhe::Q_documentoAnteriorAfterPost(db::Dataset&)
{
    if (!applyAtOnce(*Q_documentoAnterior))
        return;
    Q_documentoAnterior->close();
    Q_documentoAnterior->open();
}

void TF_CteDetalhe::btinseredocClick()
{
    saveCteFirst();
    if (F_Cte.MainTable->state() == db::DatasetState::Browse)
        F_Cte.MainTable->edit();
    Q_documentoAnterior->append();
}

void TF_CteDetalhe::btdeletedocClick()
{
    saveCteFirst();
    if (F_Cte.MainTable->state() == db::DatasetState::Browse)
        F_Cte.MainTable->edit();
    if (Q_documentoAnterior->isEmpty())
        return;
    Q_documentoAnterior->del();
    applyAtOnce(*Q_documentoAnterior);
}

void TF_CteDetalhe::Q_CteSeguroAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_SEGURO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_seguro"))));
    DataSet.fieldByName(QStringLiteral("RESPONSAVEL_SEGURO")).setValue(0);
    DataSet.fieldByName(QStringLiteral("ORIGEM_AVERBACAO")).setValue(QStringLiteral("M"));
    DataSet.fieldByName(QStringLiteral("DESC_ORIGEM_AVERBACAO")).setValue(QStringLiteral("Manual"));
}

void TF_CteDetalhe::Q_CteSeguroBeforePost(db::Dataset& DataSet)
{
    const qint64 holder = DataSet.fieldByName(QStringLiteral("RESPONSAVEL_SEGURO")).asInteger();
    DataSet.fieldByName(QStringLiteral("DESCRICAO_RESPONSAVEL")).setValue(holderName(holder));
    if (DataSet.fieldByName(QStringLiteral("ID_SEGURADORA")).asInteger() == 0) {
        ui::messageDlg(QStringLiteral("É Necessário Informar a Seguradora!"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    db::Field& autorizado = DataSet.fieldByName(QStringLiteral("AUTORIZADO"));
    if (holder != 4 || autorizado.asInteger() == 1) {
        autorizado.setValue(1);
        return;
    }
    db::Query q(QStringLiteral("Q_ContratoSeguro"));
    q.setSql({QStringLiteral("SELECT ts.DATA_VALIDADE, ts.VALOR_LIMITE_APOLICE, ts.VALOR_LIMITE_FRACIONADO"),
              QStringLiteral("  FROM TALMO_VEN.TRANSPORTADORA_SEGURO ts"),
              QStringLiteral(
                  "  JOIN TALMO_VEN.TRANSPORTADORA t ON t.SEQUENCIAL_TRANSPORTADORA = ts.SEQUENCIAL_TRANSPORTADORA"),
              QStringLiteral(" WHERE ts.DATA_VALIDADE >= TRUNC(SYSDATE())"),
              QStringLiteral("   AND ts.ID_SEGURADORA = :ID_SEGURADORA"),
              QStringLiteral("   AND t.ID_ENTIDADE = :ID_ENTIDADE"),
              QStringLiteral(" ORDER BY ts.DATA_VALIDADE, ts.ID_TRANSPORTADORA_SEGURO")});
    q.paramByName(QStringLiteral("ID_SEGURADORA"))
        .setValue(DataSet.fieldByName(QStringLiteral("ID_SEGURADORA")).value());
    q.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(field("EMITENTE_ID_ENTIDADE").value());
    q.open();
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Atenção! Não existe nenhum Contrato de Seguro vigente para esta Seguradora! "
                                      "Verifique o cadastro de Transportadora!"),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    const db::Decimal limit = q.fieldByName(QStringLiteral("VALOR_LIMITE_APOLICE")).asDecimal();
    if (limit >= field("VALOR_TOTAL_CARGA").asDecimal()) {
        autorizado.setValue(1);
        return;
    }
    autorizado.setValue(0);
    ui::messageDlg(QStringLiteral("Atenção! O valor da carga ultrapassou o limite de garantia do seguro ")
                       + db::formatDecimal(QStringLiteral("###,##0.00"), limit)
                       + QStringLiteral("! Para manifestar este CTe o seguro deverá ser autorizado pelo responsável. "),
                   ui::mtWarning, ui::mbOK);
}

void TF_CteDetalhe::Q_CteSeguroAfterPost(db::Dataset&) { applyAtOnce(*Q_CteSeguro); }

void TF_CteDetalhe::btnAutorizarSeguroClick()
{
    QString user;
    try {
        frame::F_Login = ui::createForm<frame::TF_Login>(this);
        auto release = qScopeGuard([] {
            frame::F_Login->free();
            frame::F_Login = nullptr;
        });
        frame::F_Login->showModal();
        if (!frame::F_Login->conectou)
            return;
        user = frame::F_Login->current_user;
    } catch (...) {
        return;
    }
    db::Query q(QStringLiteral("Q_PermiteAutorizar"));
    q.setSql({QStringLiteral("SELECT PERMITE_AUTORIZAR_SEGURO"),
              QStringLiteral("  FROM TALMO_VEN.PARAMETROS_USUARIO_FECHAM_VIA"),
              QStringLiteral(" WHERE UPPER(TRIM(USUARIO)) = UPPER(TRIM(:USUARIO))"),
              QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    q.paramByName(QStringLiteral("USUARIO")).setAsString(user);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(lcbEmpresa->keyValue());
    q.open();
    if (q.isEmpty() || q.fieldByName(QStringLiteral("PERMITE_AUTORIZAR_SEGURO")).asInteger() != 1) {
        ui::messageDlg(QStringLiteral("Usuário sem permissão para autorizar o seguro! Verifique!"), ui::mtWarning,
                       ui::mbOK);
        ui::abort();
    }
    if (ui::messageDlg(QStringLiteral("Deseja Autorizar o Seguro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (Q_CteSeguro->fieldByName(QStringLiteral("AUTORIZADO")).asInteger() == 1) {
        ui::messageDlg(QStringLiteral("Atenção! Seguro já autorizado! "), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    if (Q_CteSeguro->state() != db::DatasetState::Edit && Q_CteSeguro->state() != db::DatasetState::Insert)
        Q_CteSeguro->edit();
    Q_CteSeguro->fieldByName(QStringLiteral("AUTORIZADO")).setValue(1);
    Q_CteSeguro->fieldByName(QStringLiteral("DATA_AUTORIZACAO")).setValue(frame::DataHoraServidor());
    Q_CteSeguro->fieldByName(QStringLiteral("USUARIO_AUTORIZACAO")).setAsString(user);
    Q_CteSeguro->post();
}

} // namespace cte
