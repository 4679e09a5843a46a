/*
 * Builds the cleared records that the item editor puts over its current and new rows, so that
 * nothing of an earlier choice survives. Document, place, address and party mark their numbers
 * with -1, which a real zero can't be confused with, while the vehicle, driver and insurance
 * records stay at zero.
 */
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_registros.h"

namespace cte {

TVeiculo veiculoLimpo()
{
    TVeiculo v;
    // Set to 0 because a default QVariant is null, and null here stands for a vehicle that is not
    // third party.
    v.rntrcProprietario = 0;
    return v;
}

TMotorista motoristaLimpo() { return {}; }

TSeguro seguroLimpo() { return {}; }

TDocumento documentoLimpo()
{
    TDocumento d;
    d.idCteDocumento = -1;
    d.numero = -1;
    for (db::Decimal* valor :
         {&d.baseCalculoIcms, &d.valorIcms, &d.baseCalculoIcmsSt, &d.valorIcmsSt, &d.valorTotalProdutos, &d.valorTotal})
        *valor = db::Decimal(-1);
    d.codigoNaturezaOperacao = -1;
    // the date-time 0
    d.dataEmissao = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    d.numeroItemAlterado = -1;
    return d;
}

TLocal localLimpo()
{
    TLocal l;
    l.idCidade = -1;
    l.codigoCidade = -1;
    l.codigoIBGE = -1;
    l.numeroItemAlterado = -1;
    return l;
}

TEndereco enderecoLimpo()
{
    TEndereco e;
    e.codigoPaisIBGE = -1;
    e.codigoIBGE = -1;
    e.tipoEndereco = -1;
    e.idEntidade = -1;
    e.idPropriedade = -1;
    e.numeroItemAlterado = -1;
    return e;
}

void limpaEntidade(TEntidade& entidade)
{
    entidade.idEntidade = -1;
    entidade.cnpj = QString();
    entidade.cpf = QString();
    entidade.nome.clear();
    entidade.fone = QString();
    entidade.IE = QString();
}

} // namespace cte
