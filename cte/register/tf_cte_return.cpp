/*
 * Lets callers drive the register: open it on a CTe, start a CTe that replaces another, and fill
 * the receiving party's or dispatcher's columns from an entity code. The opening calls store the
 * ids handed in, switch the company, reload the list and then click the register's own buttons,
 * whose handlers do the rest. That state sits in members and has to be in place before the click.
 * The party fill changes the current MainTable row and leaves posting to others.
 */
#include "cte/register/tf_cte.h"
#include "cte/register/tf_cte_support.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/stored_proc.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace detail;

// ---- return-CTe operations

double TF_Cte::gerarIdCTeRetorno() { return frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte")); }

void TF_Cte::setCodigoEmpresa(double p_codigo_empresa)
{
    v_codigo_empresa_cte_retorno = p_codigo_empresa;
    Q_Empresa->close();
    Q_Empresa->open();
    dblEmpresa->setKeyValue(qint64(p_codigo_empresa));
    loadDefaultEmitter();
}

void TF_Cte::abrirCTeRetorno(double p_codigo_empresa, double p_id_emitente, double p_id_cte)
{
    v_id_cte_retorno = p_id_cte;
    v_id_emitente_cte_retorno = p_id_emitente;
    setCodigoEmpresa(p_codigo_empresa);
    // The day comes from the server's clock; both filter dates get it, so the period is a single
    // day.
    const QDate today = frame::DataHoraServidor().date();
    edtDataInicial->setDate(today);
    edtDataFinal->setDate(today);
    // 0 means no emitter code is known, and the filter text stays as it is. The cast matters:
    // QString::number on the double itself would write 1234567 as 1.23457e+06.
    if (v_codigo_emitente_cte_retorno != 0)
        edtEmitente->setText(QString::number(qint64(v_codigo_emitente_cte_retorno)));
    reopenList(currentIdCte());
    if (!MainTable->isEmpty())
        B_Altera->click();
    else
        B_Novo->click();
}

void TF_Cte::setarSubstituto(const QString& chaveAcesso, double p_idCteSubstituido, double p_codigo_empresa,
                             double p_id_emitente, double p_id_cte)
{
    v_id_cte_retorno = p_id_cte;
    v_id_emitente_cte_retorno = p_id_emitente;
    setCodigoEmpresa(p_codigo_empresa);
    if (v_codigo_emitente_cte_retorno != 0)
        edtEmitente->setText(QString::number(qint64(v_codigo_emitente_cte_retorno)));
    reopenList(currentIdCte());
    // The substitution state goes in before the click, so that code run by the click can already
    // read it.
    v_origem = QStringLiteral("S");
    emProcessoSubstituicao = true;
    chaveAcessoReferenciada = chaveAcesso;
    idCteSubstituido = p_idCteSubstituido;
    B_Novo->click();
}

void TF_Cte::setarDadosRecebedor(int p_codigo_entidade)
{
    fillPartyData(p_codigo_entidade, QStringLiteral("RECEBEDOR_"), QStringLiteral("Recebedor"));
}

void TF_Cte::setarDadosExpedidor(int p_codigo_entidade)
{
    fillPartyData(p_codigo_entidade, QStringLiteral("EXPEDIDOR_"), QStringLiteral("Expedidor"));
}

// The prefix picks the party's columns, "RECEBEDOR_" plus "CEP" giving RECEBEDOR_CEP; the role
// only goes into the message.
void TF_Cte::fillPartyData(int p_codigo_entidade, const QString& prefix, const QString& role)
{
    // column suffix → output parameter of the party-data procedure
    static const struct {
        const char* suffix;
        const char* parameter;
    } columns[] = {
        {"ID_ENTIDADE", "P_IDENTIDADE"},
        {"CNPJ", "p_cnpj"},
        {"CPF", "p_cpf"},
        {"INSCRICAO_ESTADUAL", "P_INSCRICAO"},
        {"RAZAO_SOCIAL", "P_RAZAOSOCIAL"},
        {"FONE", "P_FONE"},
        {"ENDERECO", "P_endereco"},
        {"NUMERO", "P_numero"},
        {"COMPLEMENTO", "P_complemento"},
        {"CIDADE", "P_NOMECIDADE"},
        {"CIDADE_CODIGO_IBGE", "P_CIDADE_IBGE"},
        {"CEP", "P_CEP"},
        {"PAIS", "P_NOME_PAIS"},
        {"PAIS_CODIGO_IBGE", "P_PAIS_IBGE"},
        {"BAIRRO", "P_BAIRRO"},
        {"UF", "P_UF"},
    };
    const auto column = [this, &prefix](const char* suffix) -> db::Field& {
        return MainTable->fieldByName(prefix + QLatin1String(suffix));
    };
    if (MainTable->state() == db::DatasetState::Browse)
        MainTable->edit();
    // Code 0 removes the party: all mapped columns are cleared, so no address of the previous
    // entity stays behind.
    if (p_codigo_entidade == 0) {
        for (const auto& m : columns)
            column(m.suffix).clear();
        return;
    }
    const QVariant id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                               QStringLiteral("CODIGO_ENTIDADE"), QString(), p_codigo_entidade);
    if (db::isNull(id))
        refuse(QStringLiteral("Atenção! %1 não localizado com o código informado! Verifique").arg(role));

    db::StoredProc& sp = *SPDadosEntidade;
    sp.prepare();
    // The procedure object is reused between parties; clearing its parameters keeps the previous
    // party's values out of this call.
    for (db::Param& p : sp.params().items())
        p.clear();
    sp.paramByName(QStringLiteral("p_identidade")).setAsFloat(id.toDouble());
    sp.paramByName(QStringLiteral("p_tipo_endereco")).setAsFloat(0);
    sp.execProc();
    for (const auto& m : columns) {
        const db::Param& p = sp.paramByName(QLatin1String(m.parameter));
        // The phone is passed through a number: "01133334444" is stored as "1133334444", while
        // "(11) 3333-4444" does not convert, gives 0 and clears the column.
        if (QLatin1String(m.suffix) == QLatin1String("FONE")) {
            const qint64 phone = p.asString().trimmed().toLongLong();
            if (phone != 0)
                column(m.suffix).setValue(QString::number(phone));
            else
                column(m.suffix).clear();
            continue;
        }
        column(m.suffix).setValue(p.value());
    }
}

} // namespace cte
