/*
 * Turns the constant value lists of the bank tabs into radio groups and drop-downs, and writes the
 * fixed defaults of a chosen launch form into the modality line. Radio groups carry the stored
 * values with their captions, whereas drop-downs receive captions only, so code that needs the
 * value goes back to the list by caption or position. The texts are UTF-8 literals and are
 * converted on each use.
 */
#include "finance/payable/modality/listas_abas.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/container.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/messages.h"

namespace finance {

// Captions and values are filled in the same pass, so button i always stands for value i. Both
// lists are set before the group is bound to its column.
ui::DBRadioGroup* grupoValores(ui::Container* pai, const char* nome, const char* legenda, std::span<const ValorLista> itens,
                               db::DataSource* ds, const char* campo, int colunas)
{
    auto* g = new ui::DBRadioGroup(pai, QLatin1String(nome), QString::fromUtf8(legenda));
    QStringList legendas;
    QStringList valores;
    for (const ValorLista& i : itens) {
        legendas << QString::fromUtf8(i.legenda);
        valores << QString::fromUtf8(i.valor);
    }
    g->setItems(legendas);
    g->values = valores;
    g->setColumns(colunas);
    g->setDataSource(ds);
    g->setDataField(QLatin1String(campo));
    return g;
}

void itensCombo(ui::DBComboBox* combo, std::span<const ValorLista> itens)
{
    QStringList legendas;
    for (const ValorLista& i : itens)
        legendas << QString::fromUtf8(i.legenda);
    combo->setItems(legendas);
}

// Compares the whole caption, case and blanks included. The result is a zero-based index into the
// same list; with repeated captions the first one is returned.
int itemDaLegenda(std::span<const ValorLista> itens, const QString& legenda)
{
    for (std::size_t i = 0; i < itens.size(); ++i)
        if (legenda == QString::fromUtf8(itens[i].legenda))
            return int(i);
    return -1;
}

void itensFormas(ui::DBComboBox* combo, std::span<const FormaAba> formas)
{
    QStringList legendas;
    for (const FormaAba& f : formas)
        legendas << QString::fromUtf8(f.item);
    combo->setItems(legendas);
}

// The order matters where two defaults touch one column: the contributor type is cleared first and
// written after, so a form with both limpaContribuinte and contribuinte ends with the new type and
// an empty id.
void aplicaFormaAba(db::Query& linha, const FormaAba& f)
{
    const auto campo = [&linha](const char* nome) -> db::Field& { return linha.fieldByName(QLatin1String(nome)); };
    const bool nova = linha.state() == db::DatasetState::Insert;
    if (f.banco)
        campo("CODIGO_BANCO_FORNECEDOR").setValue(f.banco);
    if (f.limpaConta) {
        campo("CONTA_CORRENTE_FORNECEDOR").clear();
        campo("DIGITO_CONTA_FORNECEDOR").clear();
    }
    if (f.limpaContribuinte) {
        campo("TIPO_CONTRIBUINTE").clear();
        campo("ID_CONTRIBUINTE").clear();
    }
    if (f.contribuinte)
        campo("TIPO_CONTRIBUINTE").setAsString(QLatin1String(f.contribuinte));
    // With finalidadeSoNova a purpose is written only while the line is being inserted; changing
    // the form of an existing line keeps the purpose it has.
    if (f.finalidade && (nova || !f.finalidadeSoNova)) {
        if (*f.finalidade)
            campo("FINALIDADE_DOC").setAsString(QLatin1String(f.finalidade));
        else
            campo("FINALIDADE_DOC").clear();
    }
    if (f.limpaFavorecido) {
        campo("RAZAO_SOCIAL_FAVORECIDO").clear();
        campo("TIPO_PESSOA_FAVORECIDO").clear();
    }
}

void opcaoNaoDisponivel()
{
    ui::messageBox(QStringLiteral("Operação ainda não disponível"), QStringLiteral(".:: Opção Não Disponível ::."),
                   ui::mtInformation, ui::mbOK);
}

void pessoaFisicaSeVazia(db::Query& linha)
{
    // Blanks count as empty here, so a column holding " " also becomes "F".
    db::Field& pessoa = linha.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO"));
    if (pessoa.asString().trimmed().isEmpty())
        pessoa.setAsString(QStringLiteral("F"));
}

} // namespace finance
