/*
 * Prepares and checks the order that goes with a merchandise return. One function draws a new
 * order number and hands back the starting field values, and another runs the business checks in a
 * fixed order, stopping at the first refusal. The checks also complete the order record on the
 * way, turning typed codes into keys, so a record that was refused may be partly filled. Refusals
 * are shown to the user right where they arise, and the caller only learns true or false. The
 * three small client queries can be used on their own as well.
 */
#include "finance/receivable/pedido_devolucao.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include <QDate>

namespace finance {

namespace {

db::Connection& pdConexao() { return frame::ConexaoPrincipal(); }

// No row and a NULL in the first column give the same invalid variant. Callers rely on this:
// converted, it becomes 0 or an empty text, which they treat as "not set".
QVariant pdPrimeiro(const QString& sql, const QVariantList& params)
{
    const db::Result r = pdConexao().exec(sql, params);
    return r.rowCount() == 0 || r.isNull(0, 0) ? QVariant() : r.value(0, 0);
}

// The query has to select something that is not NULL, such as the constant 1, or an existing row
// would count as missing.
bool pdExiste(const QString& sql, const QVariantList& params) { return pdPrimeiro(sql, params).isValid(); }

// The result is constantly false, so that a check can show its message and refuse in one return
// statement.
bool pdRecusa(const QString& texto, ui::MsgKind tipo)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    return false;
}

// The sales team of the order, by the entry filter; false after the refusal's message.
bool pdEquipeVenda(PedidoDevolucao& p)
{
    // Teams matter only under entry filter "E". Under another filter the key is cleared, while the
    // typed code and the description stay as they were.
    if (p.filtroDigitacao != QLatin1String("E")) {
        p.idEquipeVenda = 0;
        return true;
    }
    const QString usuario = frame::UsuarioBanco();
    const QString quem = QStringLiteral("O usuário \"") + usuario + QStringLiteral("\"");
    // A team code was typed, so the user must belong to exactly that team. One query covers both
    // an unknown team and a missing membership, which is why the message names both.
    if (p.codigoEquipeVenda != 0) {
        const db::Result r = pdConexao().exec(
            QStringLiteral("SELECT e.id_equipe_venda, e.descricao FROM talmo_ven.equipe_venda e"
                           " JOIN talmo_ven.equipe_venda_usuario u ON u.id_equipe_venda = e.id_equipe_venda"
                           " WHERE e.codigo_equipe_venda = $1 AND u.username = $2"),
            {p.codigoEquipeVenda, usuario});
        // Set on success too, so that a refusal from an earlier attempt does not linger.
        p.equipeRecusada = r.rowCount() == 0;
        if (r.rowCount() == 0)
            return pdRecusa(quem + QStringLiteral(" não possui permissão de cadastro de pedidos\n"
                                                  "na Equipe de Venda informada ou a equipe de venda não existe.\n\n"
                                                  "Informe uma Equipe de Venda válida!"),
                            ui::mtInformation);
        p.idEquipeVenda = r.value(0, 0).toLongLong();
        p.descricaoEquipeVenda = r.value(0, 1).toString();
        return true;
    }
    // No code was typed, so the team is derived from the user's memberships. DISTINCT keeps a
    // repeated membership row from looking like a second team.
    const db::Result r = pdConexao().exec(
        QStringLiteral("SELECT DISTINCT e.id_equipe_venda, e.codigo_equipe_venda, e.descricao FROM talmo_ven.equipe_venda e"
                       " JOIN talmo_ven.equipe_venda_usuario u ON u.id_equipe_venda = e.id_equipe_venda"
                       " WHERE u.username = $1"),
        {usuario});
    if (r.rowCount() == 0)
        return pdRecusa(quem + QStringLiteral(" não possui permissão de cadastro de pedidos\n"
                                              "em nenhuma Equipe de Venda. Complemente o cadastro de Equipe de Vendas por usuários."),
                        ui::mtInformation);
    // With several teams the choice is left to the user, who has to type a code. With exactly one,
    // its key, code and description are filled in below.
    p.equipeRecusada = r.rowCount() > 1;
    if (r.rowCount() > 1)
        return pdRecusa(quem + QStringLiteral(" possui permissão de cadastro de pedidos \n"
                                              "em várias Equipes de Vendas. Informe a Equipe de Vendas para continuar."),
                        ui::mtInformation);
    p.idEquipeVenda = r.value(0, 0).toLongLong();
    p.codigoEquipeVenda = r.value(0, 1).toLongLong();
    p.descricaoEquipeVenda = r.value(0, 2).toString();
    return true;
}

// The order's category against the company's category filter; false after the refusal's message.
bool pdCategoria(const PedidoDevolucao& p)
{
    // A missing parameter row or a NULL converts to 0, which is the filter by agent and not "no
    // filter".
    const int filtro = pdPrimeiro(QStringLiteral("SELECT filtro_categoria_pedido FROM talmo_ven.parametros WHERE codigo_empresa = $1"),
                                  {p.empresa})
                           .toInt();
    // Only 0 to 3 ask for a check; any other setting accepts the category as it is.
    if (filtro < 0 || filtro > 3)
        return true;
    const QString porRep = QStringLiteral("EXISTS (SELECT 1 FROM talmo_ven.categoria_pedido_representante r"
                                          " WHERE r.sequencial_categoria_pedido = c.sequencial_categoria_pedido"
                                          " AND r.codigo_representante = $3)");
    const QString porCliente = QStringLiteral("EXISTS (SELECT 1 FROM talmo_ven.categoria_pedido_cliente k"
                                              " WHERE k.sequencial_categoria_pedido = c.sequencial_categoria_pedido"
                                              " AND k.codigo_cliente = $4)");
    // 0 asks for a link to the agent, 1 for one to the client, and 2 and 3 accept either of them.
    const QString vinculo = filtro == 0 ? porRep : filtro == 1 ? porCliente : QStringLiteral("(%1 OR %2)").arg(porRep, porCliente);
    // The link text may mention only $3 or only $4, yet both are bound in each case. The closing
    // IS NOT NULL tests with their casts keep both parameters in the statement with a known type.
    // A category whose permissao_empresa is 0 or NULL is open to all companies, otherwise it needs
    // a row for this one.
    const bool valida = pdExiste(
        QStringLiteral("SELECT 1 FROM talmo_ven.categoria_pedido c WHERE c.sequencial_categoria_pedido = $1 AND ") + vinculo
            + QStringLiteral(" AND (coalesce(c.permissao_empresa, 0) = 0 OR EXISTS (SELECT 1 FROM talmo_ven.categoria_pedido_empresa e"
                             " WHERE e.sequencial_categoria_pedido = c.sequencial_categoria_pedido AND e.codigo_empresa = $2))"
                             " AND $3::bigint IS NOT NULL AND $4::bigint IS NOT NULL"),
        {p.categoria, p.empresa, p.representante, p.codigoCliente});
    if (valida)
        return true;
    const QString quem = filtro == 0 ? QStringLiteral("Agente, ou não permitida para a Empresa do Pedido!")
                         : filtro == 1 ? QStringLiteral("Cliente, ou não permitida para a Empresa do Pedido!!")
                                       : QStringLiteral("Agente/Cliente, ou não permitida para a Empresa do Pedido!!");
    return pdRecusa(QStringLiteral("Esta não é uma Categoria válida para o ") + quem, ui::mtInformation);
}

// Price table, payment terms and payment species; false after the refusal's message.
bool pdTabelaCondicaoEspecie(PedidoDevolucao& p)
{
    // When this is on, price tables belong to a company, and the two queries below then also
    // compare the company. When it is off, $2 = 0 and $3 = 0 switch that comparison off.
    const bool descentralizada =
        pdPrimeiro(QStringLiteral("SELECT tabela_preco_descentralizada FROM talmo_ven.parametros WHERE codigo_empresa = $1"),
                   {p.empresa})
            .toInt()
        == 1;
    // A table number may occur more than once, and the lowest key is taken. A number not found
    // leaves 0 in the record, and the link to the agent is checked only when
    // tabelaPrecoPesquisavel is set.
    p.tabelaPreco = pdPrimeiro(QStringLiteral("SELECT sequencial_tabela_preco FROM talmo_ven.tabela_preco WHERE numero_tabela = $1"
                                              " AND ($2 = 0 OR codigo_empresa = $3) ORDER BY sequencial_tabela_preco LIMIT 1"),
                               {p.numeroTabela, descentralizada ? 1 : 0, p.empresa})
                        .toLongLong();
    if (p.tabelaPrecoPesquisavel
        && !pdExiste(QStringLiteral("SELECT 1 FROM talmo_ven.tabela_preco_representante r JOIN talmo_ven.tabela_preco t"
                                    " ON t.sequencial_tabela_preco = r.sequencial_tabela_preco"
                                    " WHERE r.sequencial_tabela_preco = $1 AND r.codigo_representante = $2"
                                    " AND ($3 = 0 OR t.codigo_empresa = $4)"),
                     {p.tabelaPreco, p.representante, descentralizada ? 1 : 0, p.empresa}))
        return pdRecusa(QStringLiteral("Essa Tabela de Preço não pertence a este Representante!"), ui::mtError);

    // The typed code is turned into its key first, because the authorisation below is stored by
    // key. An unknown code gives 0.
    p.condicaoPagamento = pdPrimeiro(QStringLiteral("SELECT sequencial_condicao_pagamento FROM talmo_ven.condicao_pagamento"
                                                    " WHERE codigo_condicao_pagamento = $1 ORDER BY 1 LIMIT 1"),
                                     {p.codigoCondicaoPagamento})
                              .toLongLong();
    // Terms are not authorised for a client directly but for the client's situation, so the query
    // goes from the client to its situation and on to the terms.
    if (!pdExiste(QStringLiteral("SELECT 1 FROM talmo_fin.condicao_situacao s JOIN talmo_fin.cliente c"
                                 " ON c.sequencial_situacao_cliente = s.sequencial_situacao_cliente"
                                 " WHERE c.codigo_cliente = $1 AND s.sequencial_condicao_pagamento = $2"),
                  {p.codigoCliente, p.condicaoPagamento}))
        return pdRecusa(QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"), ui::mtError);

    // The flag decides whose list of payment species counts, the client's or the agent's. Only one
    // of the two is consulted.
    if (p.especiePagamentoCliente) {
        if (!pdExiste(QStringLiteral("SELECT 1 FROM talmo_fin.especie_cobranca_cliente WHERE codigo_cliente = $1"
                                     " AND id_especie_cobranca = $2"),
                      {p.codigoCliente, p.especieCobranca}))
            return pdRecusa(QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!"), ui::mtError);
    } else if (!pdExiste(QStringLiteral("SELECT 1 FROM talmo_fin.especie_cobranca_repres WHERE codigo_representante = $1"
                                        " AND id_especie_cobranca = $2"),
                         {p.representante, p.especieCobranca})) {
        return pdRecusa(QStringLiteral("Essa Espécie de Pagamento não é desse Representante!"), ui::mtError);
    }
    return true;
}

} // namespace

bool PedidoClienteMesmaData(qint64 codigoCliente, qint64 pedido)
{
    // The half-open range from today up to tomorrow also catches orders stored with a time of day.
    // The order's own key is left out so that it does not report itself.
    return pdExiste(QStringLiteral("SELECT 1 FROM talmo_ven.pedido WHERE codigo_cliente = $1 AND sequencial_pedido <> $2"
                                   " AND data_emissao >= current_date AND data_emissao < current_date + 1 LIMIT 1"),
                    {codigoCliente, pedido});
}

bool ClienteBloqueado(qint64 codigoCliente)
{
    // Only the newest history entry counts: a client blocked once and released later is free
    // again. A client without history gives an empty text and is not blocked.
    return pdPrimeiro(QStringLiteral("SELECT tipo FROM talmo_fin.historico_bloqueio_cliente WHERE codigo_cliente = $1"
                                     " ORDER BY data DESC LIMIT 1"),
                      {codigoCliente})
               .toString()
           == QLatin1String("B");
}

bool ClienteDoRepresentante(qint64 codigoCliente, qint64 representante)
{
    return pdExiste(QStringLiteral("SELECT 1 FROM talmo_fin.cliente_representante WHERE codigo_cliente = $1"
                                   " AND codigo_representante = $2"),
                    {codigoCliente, representante});
}

// Draws the number at once but does not insert the order itself; the returned map holds the values
// for the caller to use. Two calls therefore draw two numbers, even if the first map is thrown
// away.
QVariantMap NovoPedidoDevolucao(qint64 empresa)
{
    QString sequencia = pdPrimeiro(QStringLiteral("SELECT sq_pedido FROM talmo_ven.parametros WHERE codigo_empresa = $1"),
                                 {empresa})
                            .toString()
                            .trimmed();
    // A company may name a sequence of its own; a missing row, a NULL or blanks fall back to the
    // common one.
    if (sequencia.isEmpty())
        sequencia = QStringLiteral("Talmo_Ven.SQ_Pedido");
    // the name is bound, never pasted; a table or a missing name is refused by the routine
    const auto pedido = qint64(frame::ProximoValorSequencia(sequencia));
    const QString usuario = frame::UsuarioBanco();
    // The date comes from the database server, the same clock that the same-day check compares
    // with, and not from the workstation.
    const QDate hoje = pdPrimeiro(QStringLiteral("SELECT current_date"), {}).toDate();
    // With order numbering under control, the drawn number is recorded right away with its user
    // and time, before any order row is written here.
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

// The order of the steps counts: later checks use values that earlier ones fill in, such as the
// sales region. A false result can mean a refusal or the user's own "no" to the same-day question.
bool ValidaPedidoDevolucao(PedidoDevolucao& p, bool novo)
{
    p.formaPedido = pdPrimeiro(QStringLiteral("SELECT venda_padrao FROM talmo_fin.representante WHERE codigo_representante = $1"),
                             {p.representante})
                        .toString();

    // Only a new order asks this. The date query comes before the dialog in the condition, so the
    // question appears only when such an order exists, and an answer other than Yes stops the
    // check.
    if (novo && PedidoClienteMesmaData(p.codigoCliente, p.pedido)
        && ui::messageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                          ui::mtConfirmation, ui::mbYesNo)
               != ui::mrYes)
        return false;

    if (ClienteBloqueado(p.codigoCliente))
        return pdRecusa(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"), ui::mtError);

    if (!ClienteDoRepresentante(p.codigoCliente, p.representante))
        return pdRecusa(QStringLiteral("Esse Cliente não é desse Representante!"), ui::mtError);

    // A region already chosen is kept, and only 0 is replaced by the client's own. The region
    // check further down needs the value found here.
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

    // The first check that fails ends the chain, so the user sees one message and the later checks
    // neither query nor fill in anything.
    if (!pdEquipeVenda(p) || !pdCategoria(p) || !pdTabelaCondicaoEspecie(p))
        return false;

    // by region: the agent must be one of the order's region, a region users see (this user's, unless all)
    if (p.filtroDigitacao == QLatin1String("R")
        && !pdExiste(QStringLiteral("SELECT 1 FROM talmo_fin.regiao_representante r WHERE r.sequencial_regiao_venda = $1"
                                    " AND r.codigo_representante = $2 AND EXISTS (SELECT 1 FROM talmo_fin.regiao_usuario u"
                                    " WHERE u.sequencial_regiao_venda = r.sequencial_regiao_venda AND ($3 = 1 OR u.username = $4))"),
                     {p.regiaoVenda, p.representante, p.visualizarPedidos ? 1 : 0, frame::UsuarioBanco()}))
        return pdRecusa(QStringLiteral("Este não é um agente válido! "), ui::mtInformation);

    // Reached only by an order that has passed the checks above; the section check is still to
    // come.
    frame::InsereClausulaIn(0, p.pedido);

    // The section is verified only if the client has sections at all. For a client without any, a
    // given section 5 is reset to 0 instead of being refused.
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
