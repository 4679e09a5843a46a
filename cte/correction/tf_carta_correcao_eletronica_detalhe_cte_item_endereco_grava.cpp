// The rows of the party address and party groups: the postal-code block, number, property and type,
// then the shipper's or receiver's own data.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item_partes.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace cte {

using cce_item::Tipo;

// Writes the row without comparing the values, unlike gravaSubCampo. The locate also places Q_Tags
// on the tag that adicionaItemDaTag and validadeTag read next. A key without a tag writes nothing
// and gives false.
bool TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaTag(const QString& Chave, cce_item::Tipo Tipo,
                                                        const QVariant& Atual, const QVariant& Novo,
                                                        double NumeroItemAlterado)
{
    if (!Q_Tags->locate(QStringLiteral("CAMPO_CTE"), Chave))
        return false;
    adicionaItemDaTag(cce_item::textoValor(Novo, Tipo), cce_item::textoValor(Atual, Tipo), NumeroItemAlterado, 0,
                      validadeTag());
    return true;
}

// Compares the two address records and writes the rows of the group's party; a group without a
// Parte writes none. The last number of each call is the item number, fixed per field: a new CEP
// with the same house number writes 1, 3, 4, 5, 6 and 7, and a new house number alone writes only
// 2.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaEndereco(const QString& Grupo)
{
    const cce_item::Parte* c = cce_item::parteDoGrupo(Grupo);
    if (!c)
        return;
    const auto chave = [c](const char* sufixo) { return QLatin1String(c->prefixo) + QLatin1String(sufixo); };
    const TEndereco& a = rEnderecoAtual;
    const TEndereco& n = rEnderecoNovo;
    // another CEP: its whole block, each field whether or not it changed
    if (!cce_item::iguais(a.cep.text(), n.cep.text(), Tipo::Texto)) {
        gravaTag(chave(c->logradouro), Tipo::Texto, a.endereco.text(), n.endereco.text(), 1);
        gravaTag(chave("BAIRRO"), Tipo::Texto, a.bairro.text(), n.bairro.text(), 3);
        gravaTag(chave(c->cidadeIbge), Tipo::Numero, a.codigoIBGE, n.codigoIBGE, 4);
        gravaTag(chave("CIDADE"), Tipo::Texto, a.descricaoCidade.text(), n.descricaoCidade.text(), 5);
        gravaTag(chave("CEP"), Tipo::Texto, a.cep.text(), n.cep.text(), 6);
        gravaTag(chave("UF"), Tipo::Texto, a.uf.text(), n.uf.text(), 7);
    }
    gravaSubCampo(chave("NUMERO"), Tipo::Texto, a.numero, n.numero, 2, 0);
    // Property and type are kept in the letter's rows but marked Envio::Nunca, so their send flag
    // is 0 whatever the tag's dates say.
    gravaSubCampo(chave(c->chavePropriedade), Tipo::Numero, a.idPropriedade, n.idPropriedade, 8, 0, Envio::Nunca);
    gravaSubCampo(chave("TIPO_ENDERECO"), Tipo::Numero, a.tipoEndereco, n.tipoEndereco, 9, 0, Envio::Nunca);
}

// Writes only the fields that differ, all as item number 1. If the old party has a CNPJ and the
// new one only a CPF, there are two such rows: the CNPJ with an empty new value and the CPF
// filled.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaEntidade(const QString& Prefixo)
{
    const TEntidade& a = rEntidadeAtual;
    const TEntidade& n = rEntidadeNova;
    const auto chave = [&](const char* sufixo) { return Prefixo + QLatin1String(sufixo); };
    gravaSubCampo(chave("CNPJ"), Tipo::Texto, a.cnpj.text(), n.cnpj.text(), 1, 0);
    gravaSubCampo(chave("CPF"), Tipo::Texto, a.cpf.text(), n.cpf.text(), 1, 0);
    gravaSubCampo(chave("INSCRICAO_ESTADUAL"), Tipo::Texto, a.IE.text(), n.IE.text(), 1, 0);
    gravaSubCampo(chave("FONE"), Tipo::Texto, a.fone.text(), n.fone.text(), 1, 0);
    gravaSubCampo(chave("RAZAO_SOCIAL"), Tipo::Texto, a.nome, n.nome, 1, 0);
    gravaSubCampo(chave("ID_ENTIDADE"), Tipo::Numero, a.idEntidade, n.idEntidade, 1, 0, Envio::Nunca);
}

} // namespace cte
