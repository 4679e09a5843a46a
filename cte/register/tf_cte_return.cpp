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

double TF_Cte::gerarIdCTeRetorno()
{
    return frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte"));
}

void TF_Cte::setCodigoEmpresa(double p_codigo_empresa)
{
    v_codigo_empresa_cte_retorno = p_codigo_empresa;
    Q_Empresa->close();
    Q_Empresa->open();
    dblEmpresa->setKeyValue(qint64(p_codigo_empresa));
    carregaEmitentePadrao();
}

void TF_Cte::abrirCTeRetorno(double p_codigo_empresa, double p_id_emitente, double p_id_cte)
{
    v_id_cte_retorno = p_id_cte;
    v_id_emitente_cte_retorno = p_id_emitente;
    setCodigoEmpresa(p_codigo_empresa);
    const QDate hoje = frame::DataHoraServidor().date();
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
    if (v_codigo_emitente_cte_retorno != 0)
        edtEmitente->setText(QString::number(qint64(v_codigo_emitente_cte_retorno)));
    reabreLista(idCteAtual());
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
    reabreLista(idCteAtual());
    v_origem = QStringLiteral("S");
    emProcessoSubstituicao = true;
    chaveAcessoReferenciada = chaveAcesso;
    idCteSubstituido = p_idCteSubstituido;
    B_Novo->click();
}

void TF_Cte::setarDadosRecebedor(int p_codigo_entidade)
{
    setarDadosParte(p_codigo_entidade, QStringLiteral("RECEBEDOR_"), QStringLiteral("Recebedor"));
}

void TF_Cte::setarDadosExpedidor(int p_codigo_entidade)
{
    setarDadosParte(p_codigo_entidade, QStringLiteral("EXPEDIDOR_"), QStringLiteral("Expedidor"));
}

void TF_Cte::setarDadosParte(int p_codigo_entidade, const QString& prefixo, const QString& papel)
{
    // column suffix → output parameter of the party-data procedure
    static const struct {
        const char* coluna;
        const char* parametro;
    } mapa[] = {
        {"ID_ENTIDADE", "P_IDENTIDADE"}, {"CNPJ", "p_cnpj"}, {"CPF", "p_cpf"},
        {"INSCRICAO_ESTADUAL", "P_INSCRICAO"}, {"RAZAO_SOCIAL", "P_RAZAOSOCIAL"}, {"FONE", "P_FONE"},
        {"ENDERECO", "P_endereco"}, {"NUMERO", "P_numero"}, {"COMPLEMENTO", "P_complemento"},
        {"CIDADE", "P_NOMECIDADE"}, {"CIDADE_CODIGO_IBGE", "P_CIDADE_IBGE"}, {"CEP", "P_CEP"},
        {"PAIS", "P_NOME_PAIS"}, {"PAIS_CODIGO_IBGE", "P_PAIS_IBGE"}, {"BAIRRO", "P_BAIRRO"}, {"UF", "P_UF"},
    };
    const auto coluna = [this, &prefixo](const char* sufixo) -> db::Field& {
        return MainTable->fieldByName(prefixo + QLatin1String(sufixo));
    };
    if (MainTable->state() == db::DatasetState::Browse)
        MainTable->edit();
    if (p_codigo_entidade == 0) {
        for (const auto& m : mapa)
            coluna(m.coluna).clear();
        return;
    }
    const QVariant id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                               QStringLiteral("CODIGO_ENTIDADE"), QString(), p_codigo_entidade);
    if (db::isNull(id))
        recusa(QStringLiteral("Atenção! %1 não localizado com o código informado! Verifique").arg(papel));

    db::StoredProc& sp = *SPDadosEntidade;
    sp.prepare();
    for (db::Param& p : sp.params().items())
        p.clear();
    sp.paramByName(QStringLiteral("p_identidade")).setAsFloat(id.toDouble());
    sp.paramByName(QStringLiteral("p_tipo_endereco")).setAsFloat(0);
    sp.execProc();
    for (const auto& m : mapa) {
        const db::Param& p = sp.paramByName(QLatin1String(m.parametro));
        if (QLatin1String(m.coluna) == QLatin1String("FONE")) {
            const qint64 fone = p.asString().trimmed().toLongLong();
            if (fone != 0)
                coluna(m.coluna).setValue(QString::number(fone));
            else
                coluna(m.coluna).clear();
            continue;
        }
        coluna(m.coluna).setValue(p.value());
    }
}

} // namespace cte
