// The item save: the item editor's state as item rows of the letter editor's list.
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte.h"
#include "cte/correction/tf_carta_correcao_eletronica_detalhe_cte_item.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/calc_edit.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"

namespace cte {

// Appends one finished row to the letter editor's list and posts it. The new value comes before
// the old one in the parameters, the reverse of gravaTag and gravaSubCampo; both are texts, so a
// swap would compile.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::adicionaItemCCe(
    const QString& ValorNovo, const QString& ValorAntigo, const QString& GrupoSefaz, double IdTagCCeCTe,
    const QString& CampoSefaz, const QString& CampoAlterado, const QString& GrupoCTe,
    const QString& NomeGrupoCTeDependencia, double ExisteDependenciaGrupoCTe, double NumeroItemAlterado,
    double IdItemAlterado, int EnviaTagSefaz)
{
    db::Query& itens = *F_CartaCorrecaoEletronicaDetalheCTe.Q_CTeCCeItem;
    // Taken before the append, so a failure to get the key leaves no row half begun in the list.
    const double chave = frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_CCE_ITEM"));
    itens.append();
    const auto campo = [&](const char* nome) -> db::Field& { return itens.fieldByName(QLatin1String(nome)); };
    campo("ID_CTE_CCE_ITEM").setValue(chave);
    // the letter's save puts the letter's key in place
    campo("ID_CTE_CCE").setValue(0);
    campo("ID_TAG_CCE_CTE").setValue(IdTagCCeCTe);
    campo("VALOR_ALTERADO").setValue(ValorNovo);
    campo("NUMERO_ITEM_ALTERADO").setValue(NumeroItemAlterado);
    campo("VALOR_OLD").setValue(ValorAntigo);
    campo("CAMPO_ALTERADO").setValue(CampoAlterado);
    campo("GRUPO_SEFAZ").setValue(GrupoSefaz);
    campo("CAMPO_SEFAZ").setValue(CampoSefaz);
    campo("ID_ITEM_ALTERADO").setValue(IdItemAlterado);
    campo("ENVIA_TAG_SEFAZ").setValue(EnviaTagSefaz);
    campo("GRUPO_CTE").setValue(GrupoCTe);
    campo("NOME_GRUPO_CTE_DEPENDENCIA").setValue(NomeGrupoCTeDependencia);
    // The column is spelled this way in the tags too, where adicionaItemDaTag reads it; the two
    // names must stay as they are.
    campo("EXISTE_DEPENDECIA_GRUPO_CTE").setValue(ExisteDependenciaGrupoCTe);
    itens.post();
}

// Shows the message and then leaves the running operation through ui::abort. Callers count on
// this: the code after a recusa assumes that the check passed.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::recusa(const QString& Mensagem, bool Erro)
{
    ui::messageDlg(Mensagem, Erro ? ui::mtError : ui::mtWarning, ui::mbOK);
    ui::abort();
}

// Judges the tag on which Q_Tags stands, so the locate comes first. The last day counts: a tag
// that ends on the CTe's issue date gives 1, one that ended the day before gives 0.
int TF_CartaCorrecaoEletronicaDetalheCTeItem::validadeTag() const
{
    return Q_Tags->fieldByName(QStringLiteral("DATA_FIM_VIGENCIA")).asDate() >= vDataEmissaoCTe ? 1 : 0;
}

// Takes the tag's description, groups and id from the current row of Q_Tags. Called without a
// locate, it would file the values under whichever tag was current.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::adicionaItemDaTag(const QString& Novo, const QString& Antigo,
                                                                 double NumeroItemAlterado, double IdItemAlterado,
                                                                 int EnviaTagSefaz)
{
    const auto tag = [this](const char* nome) { return Q_Tags->fieldByName(QLatin1String(nome)); };
    adicionaItemCCe(Novo, Antigo, tag("GRUPO_SEFAZ").asString(), tag("ID_TAG_CCE_CTE").asFloat(),
                    tag("CAMPO_SEFAZ").asString(), tag("DESCRICAO").asString(), tag("GRUPO_CTE").asString(),
                    tag("NOME_GRUPO_CTE_DEPENDENCIA").asString(), tag("EXISTE_DEPENDECIA_GRUPO_CTE").asFloat(),
                    NumeroItemAlterado, IdItemAlterado, EnviaTagSefaz);
}

// Writes a row only when the value changed and the key has a tag. False covers both cases, so it
// doesn't tell an unchanged value from an unknown key. The current value comes first here and the
// new one first in adicionaItemDaTag, hence the swapped order in the call.
bool TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaSubCampo(const QString& Chave, cce_item::Tipo Tipo,
                                                             const QVariant& Atual, const QVariant& Novo,
                                                             double NumeroItemAlterado, double IdItemAlterado,
                                                             Envio Envia)
{
    if (cce_item::iguais(Atual, Novo, Tipo))
        return false;
    if (!Q_Tags->locate(QStringLiteral("CAMPO_CTE"), Chave))
        return false;
    adicionaItemDaTag(cce_item::textoValor(Novo, Tipo), cce_item::textoValor(Atual, Tipo), NumeroItemAlterado,
                      IdItemAlterado, Envia == Envio::Nunca ? 0 : validadeTag());
    return true;
}

// Makes the single row of a simple group from the tag already selected in Q_Tags, with no locate
// and no comparison of old and new. The tag decides which pair of edits is read.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaCampoSimples()
{
    const auto tag = [this](const char* nome) { return Q_Tags->fieldByName(QLatin1String(nome)); };
    const QString tipo = tag("TIPO").asString();
    QString novo, antigo;
    // Tested before the type, because this field has its own pair of multi-line edits whatever
    // TIPO says.
    if (tag("CAMPO_SEFAZ").asString() == QStringLiteral("xObs")) {
        novo = cce_item::quebrasCrLf(edtCampoTextoNovo->text());
        antigo = cce_item::quebrasCrLf(edtCampoTextoAtual->text());
    } else if (tipo == QStringLiteral("C")) {
        novo = edtCampoCaracterNovo->text();
        antigo = edtCampoCaracterAtual->text();
    } else if (tipo == QStringLiteral("D")) {
        novo = cce_item::textoData(edtCampoDataNovo->date());
        antigo = cce_item::textoData(edtCampoDataAtual->date());
    } else {
        // An empty edit is written as empty text, so a value that was removed can be told from a
        // typed 0.
        const auto digitos = [](const ui::CalcEdit* e) {
            return e->isEmpty() ? QString() : cce_item::textoNumero(e->value());
        };
        novo = digitos(edtCampoNumericoNovo);
        antigo = digitos(edtCampoNumericoAtual);
    }
    adicionaItemDaTag(novo, antigo, 1, 0, validadeTag());
}

// Sends the editor's state to the writer of its group. A simple group is finished after its one
// row. "Expedidor" and "Recebedor" can write twice: the address through gravaEndereco, then the
// party through gravaEntidade.
void TF_CartaCorrecaoEletronicaDetalheCTeItem::gravaItemCCe()
{
    if (grupoSimples()) {
        gravaCampoSimples();
        return;
    }
    // exact names, the first that matches
    const QString grupo = grupoAtual();
    if (grupo == QStringLiteral("Veículo"))
        gravaVeiculo();
    else if (grupo == QStringLiteral("Motorista"))
        gravaMotorista();
    else if (grupo == QStringLiteral("Seguro"))
        gravaSeguro();
    else if (grupo == QStringLiteral("Documentos"))
        gravaDocumento();
    else if (cce_item::grupoLocal(grupo))
        gravaLocal(grupo);
    else if (grupo == QStringLiteral("Endereço Remetente") || grupo == QStringLiteral("Endereço Destinatário")
             || grupo == QStringLiteral("Endereço Expedidor") || grupo == QStringLiteral("Expedidor")
             || grupo == QStringLiteral("Endereço Recebedor") || grupo == QStringLiteral("Recebedor")
             || grupo == QStringLiteral("Endereço Tomador"))
        gravaEndereco(grupo);
    else if (cce_item::grupoTipoServico(grupo))
        gravaTipoServico();
    // then the party of "Expedidor" or "Recebedor", when a new one was chosen
    if (rEntidadeNova.idEntidade > 0) {
        // The group is checked as well as the id, because loading an address group such as
        // "Endereço Expedidor" also sets rEntidadeNova.idEntidade; there only the address rows are
        // written.
        if (grupo == QStringLiteral("Expedidor"))
            gravaEntidade(QStringLiteral("EXPEDIDOR_"));
        else if (grupo == QStringLiteral("Recebedor"))
            gravaEntidade(QStringLiteral("RECEBEDOR_"));
    }
}

// The rule lists of the compound groups are with those groups' corrections (each checks its codes before
// its first row, through recusa, and writes its sub-fields through gravaSubCampo).

} // namespace cte
