#include "finance/receivable/pedido_devolucao.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include <QDate>

namespace finance {

namespace {

db::Connection& pdConexao() { return frame::ConexaoPrincipal(); }

QVariant pdPrimeiro(const QString& sql, const QVariantList& params)
{
    const db::Result r = pdConexao().exec(sql, params);
    return r.rowCount() == 0 || r.isNull(0, 0) ? QVariant() : r.value(0, 0);
}

bool pdExiste(const QString& sql, const QVariantList& params) { return pdPrimeiro(sql, params).isValid(); }

bool pdRecusa(const QString& texto, ui::MsgKind tipo)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    return false;
}

} // namespace

QVariantMap NovoPedidoDevolucao(qint64 empresa)
{
    QString sequencia = pdPrimeiro(QStringLiteral("SELECT sq_pedido FROM talmo_ven.parametros WHERE codigo_empresa = $1"),
                                 {empresa})
                            .toString()
                            .trimmed();
    if (sequencia.isEmpty())
        sequencia = QStringLiteral("Talmo_Ven.SQ_Pedido");
    // the name is bound, never pasted; a table or a missing name is refused by the routine
    const auto pedido = qint64(frame::ProximoValorSequencia(sequencia));
    const QString usuario = frame::UsuarioBanco();
    const QDate hoje = pdPrimeiro(QStringLiteral("SELECT current_date"), {}).toDate();
    if (frame::ValorConfiguracao(QStringLiteral("controla_numeracao_pedido")).toInt() == 1)
        pdConexao().exec(QStringLiteral("INSERT INTO talmo_ven.ocorrencia_pedido (id_ocorrencia_pedido, sequencial_pedido,"
                                      " codigo_empresa, data_ult_alteracao, status_pedido, usuario_ult_alt_pedido,"
                                      " status_faturamento, data_pedido)"
                                      " VALUES (nextval('talmo_ven.sq_ocorrencia_pedido'), $1, $2, localtimestamp(0), 0,"
                                      " $3, 0, localtimestamp(0))"),
                       {pedido, empresa, usuario});
    return {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
            {QStringLiteral("CODIGO_EMPRESA"), empresa},
            {QStringLiteral("USUARIO_DIGITACAO"), usuario},
            {QStringLiteral("MERCADO"), QStringLiteral("I")},
            {QStringLiteral("SITUACAO"), QStringLiteral("A")},
            {QStringLiteral("DATA_CHEGADA"), hoje},
            {QStringLiteral("DATA_EMISSAO"), hoje},
            {QStringLiteral("NUMERO_PEDIDO"), QString::number(pedido)},
            {QStringLiteral("ORDEM_CARREGAMENTO"), 0}};
}

bool ValidaPedidoDevolucao(PedidoDevolucao& p, bool novo)
{
    p.formaPedido = pdPrimeiro(QStringLiteral("SELECT venda_padrao FROM talmo_fin.representante WHERE codigo_representante = $1"),
                             {p.representante})
                        .toString();

    if (novo
        && pdExiste(QStringLiteral("SELECT 1 FROM talmo_ven.pedido WHERE codigo_cliente = $1 AND sequencial_pedido <> $2"
                                 " AND data_emissao >= current_date AND data_emissao < current_date + 1 LIMIT 1"),
                  {p.codigoCliente, p.pedido})
        && ui::messageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        return false;

    if (pdPrimeiro(QStringLiteral("SELECT tipo FROM talmo_fin.historico_bloqueio_cliente WHERE codigo_cliente = $1"
                                " ORDER BY data DESC LIMIT 1"),
                 {p.codigoCliente})
            .toString()
        == QLatin1String("B"))
        return pdRecusa(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"), ui::mtError);

    if (!pdExiste(QStringLiteral("SELECT 1 FROM talmo_fin.cliente_representante WHERE codigo_cliente = $1"
                               " AND codigo_representante = $2"),
                {p.codigoCliente, p.representante}))
        return pdRecusa(QStringLiteral("Esse Cliente não é desse Representante!"), ui::mtError);

    if (p.regiaoVenda == 0) {
        p.regiaoVenda = pdPrimeiro(QStringLiteral("SELECT sequencial_regiao_venda FROM talmo_fin.cliente WHERE codigo_cliente = $1"),
                                 {p.codigoCliente})
                            .toLongLong();
        if (p.regiaoVenda == 0)
            return pdRecusa(QStringLiteral(" Este cliente não tem uma região de venda cadastrada.\n"
                                         " Cadastre uma região para o cliente ou informe uma região \n"
                                         " na tela de seleção de pedidos."),
                          ui::mtInformation);
    }

    frame::InsereClausulaIn(0, p.pedido);

    if (p.secaoComercial != 0
        && pdExiste(QStringLiteral("SELECT 1 FROM talmo_ven.secao_comercial_cliente WHERE codigo_cliente = $1 LIMIT 1"),
                  {p.codigoCliente})) {
        if (!pdExiste(QStringLiteral("SELECT 1 FROM talmo_ven.secao_comercial_cliente WHERE codigo_cliente = $1"
                                   " AND id_secao_comercial = $2"),
                    {p.codigoCliente, p.secaoComercial}))
            return pdRecusa(QStringLiteral("Seção inválida para o cliente informado !"), ui::mtError);
    } else {
        p.secaoComercial = 0;
    }
    return true;
}

} // namespace finance
