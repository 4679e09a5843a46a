// The postal-code look-up of the parties' addresses: the local tables or the postal-code window, by the
// installation's setting.
#include "cte/editor/dialogs/tf_cep.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"

namespace cte {

namespace {

bool usaWebserviceCep()
{
    return frame::BuscaValorCampo(QStringLiteral("TALMO.CONFIG_TALMO"), QStringLiteral("UTILIZA_WEBSERVICE_CEP"),
                                  QStringLiteral("1"), QString(), QStringLiteral("1"))
               .toString()
           == QLatin1String("1");
}

} // namespace

void TF_CteDetalhe::pesquisaCEP(const QString& cep, QString& cepOut, double& idCidade, QString& pais, QString& uf,
                                QString& bairro, QString& cidade, QString& logradouro)
{
    cepOut.clear();
    idCidade = 0;
    pais.clear();
    uf.clear();
    bairro.clear();
    cidade.clear();
    logradouro.clear();
    const bool semCep = cep.trimmed().isEmpty();

    if (usaWebserviceCep()) {
        const int resposta = semCep ? F_CEP->Pesquisa() : F_CEP->Consulta(cep);
        if (resposta == -2)
            return;
        if (resposta != 0) {
            ui::messageDlg(resposta == -1 ? QStringLiteral("CEP não encontrado!")
                                          : QStringLiteral("Falha na Comunicação!"),
                           ui::mtError, ui::mbOK);
            ui::abort();
        }
        const TDadosCEP& d = F_CEP->Dados;
        logradouro = d.Endereco;
        bairro = d.Bairro;
        cidade = d.Municipio;
        uf = d.UF;
        idCidade = d.IDCidade;
        cepOut = d.CEP;
        return;
    }

    QString procurado = cep;
    if (semCep) {
        const QVariant escolhido = frame::F_PesquisaGlobal2->Open(db::sqlText(uR"sql(
            SELECT /*PRG#4358*/ CEP.CEP "CEP",
                   CEP.LOGRADOURO "Logradouro",
                   C.DESCRICAO "Cidade",
                   C.UF "Estado"
              FROM TALMO_FIN.CEP CEP, TALMO_FIN.CIDADE C
             WHERE CEP.CODIGO_CIDADE = C.ID_CIDADE
            )sql"),
                                                                  1, 2, 3, frame::pgWordSearch);
        if (db::isNull(escolhido))
            return;
        procurado = escolhido.toString();
    }
    // the CEP's city is held by the city's id, as the search above, the routes and the postal-code window
    // write it
    db::Query q;
    q.setSql(db::sqlLines(uR"sql(
        SELECT C.DESCRICAO, C.ID_CIDADE, CEP.LOGRADOURO, CEP.BAIRRO, C.UF
          FROM TALMO_FIN.CIDADE C, TALMO_FIN.CEP CEP
         WHERE C.ID_CIDADE = CEP.CODIGO_CIDADE
           AND CEP.CEP = :CEP
        )sql"));
    q.paramByName(QStringLiteral("CEP")).setAsString(procurado);
    q.open();
    if (q.isEmpty()) {
        editor_detail::warn(QStringLiteral("CEP Inválido!!"));
        return;
    }
    logradouro = q.fieldByName(QStringLiteral("LOGRADOURO")).asString();
    bairro = q.fieldByName(QStringLiteral("BAIRRO")).asString();
    cidade = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    uf = q.fieldByName(QStringLiteral("UF")).asString();
    idCidade = q.fieldByName(QStringLiteral("ID_CIDADE")).asFloat();
    cepOut = procurado;
}

} // namespace cte
