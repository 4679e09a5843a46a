/*
 * Builds a window of caption and value pairs from a single table. The constructor hides three
 * commands of the base form, then walks the table in order and places a caption and a data-bound
 * text for each entry. Order, widths and row breaks come from the table, so a field is moved or
 * added by editing its entry there. The texts share the data source given by the caller, and
 * nothing here opens or positions it.
 */
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto_visualiza.h"
#include "finance/common/campos_editor.h"
#include "platform/ui/db_text.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

// One caption and value pair. The pointers refer to string literals, so an entry owns nothing and
// can be copied freely.
struct CampoVisualiza {
    const char* rotulo;
    const char* texto;
    const char* campo;
    // Holds UTF-8 and is converted with fromUtf8, since several captions carry accents.
    const char* legenda;
    // Applies to the value only; the caption's width depends on linhaNova.
    int largura;
    bool linhaNova;
};

// Caption, column and width, in reading order; a new row where linhaNova says.
const CampoVisualiza kCamposVisualiza[] = {
    {"lblChave", "txtChave", "SEQUENCIAL_TITULO_RECEBER", "Chave", 90, true},
    {"lblLocal", "txtLocal", "RAZAO_SOCIAL_EMPRESA_ORIGEM", "Local", 300, false},
    {"lblEmpresa", "txtEmpresa", "RAZAO_SOCIAL_EMPRESA", "Empresa", 300, true},
    {"lblEspecie", "txtEspecie", "DESCRICAO_ESPECIE_TITULO", "Espécie", 240, true},
    {"lblNumero", "txtNumero", "NUMERO_TITULO", "Número", 120, false},
    {"lblCliente", "txtCliente", "RAZAO_SOCIAL_CLIENTE", "Cliente", 240, true},
    {"lblEmitente", "txtEmitente", "EMITENTE", "Emitente", 240, false},
    {"lblAgente", "txtAgente", "RAZAO_SOCIAL_REPRESENTANTE", "Agente", 240, true},
    {"lblEmpenho", "txtEmpenho", "DESCRICAO_EMPENHO", "Empenho", 240, false},
    {"lblObjetoCusto", "txtObjetoCusto", "DESCRICAO_OBJETO_CUSTO", "Objeto Custo", 240, false},
    {"lblEspecieCobranca", "txtEspecieCobranca", "DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", 240, true},
    {"lblBanco", "txtBanco", "NOME_BANCO", "Banco", 240, true},
    {"lblContaCorrente", "txtContaCorrente", "NOME_CONTA_CORRENTE", "Conta Corrente", 240, false},
    {"lblEmissao", "txtEmissao", "DATA_EMISSAO", "Emissão", 90, true},
    {"lblVencimentoOriginal", "txtVencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", "Vencimento Original", 90, false},
    {"lblVencimento", "txtVencimento", "DATA_VENCIMENTO", "Vencimento", 90, false},
    {"lblMoeda", "txtMoeda", "DESCRICAO_INDICE", "Moeda", 120, false},
    {"lblValor", "txtValor", "VALOR", "Valor", 100, true},
    {"lblMulta", "txtMulta", "MULTA", "Multa", 80, false},
    {"lblMoraDiaria", "txtMoraDiaria", "MORA_DIARIA", "Mora Diária", 80, false},
    {"lblDesconto", "txtDesconto", "DESCONTO", "Desconto", 80, true},
    {"lblAbatimento", "txtAbatimento", "ABATIMENTO", "Abatimento", 80, false},
    {"lblValorAtualizado", "txtValorAtualizado", "VALOR_ATUALIZADO", "Valor Atualizado", 100, false},
    {"lblNumeroTituloBanco", "txtNumeroTituloBanco", "NUMERO_TITULO_BANCO", "Nº Título Banco", 120, true},
    {"lblObservacao", "txtObservacao", "DESC_OBSERVACAO", "Observação", 520, true},
};

} // namespace

TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza::TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza(
    ui::Form* owner, db::DataSource* DS_TituloReceberGerado)
    : frame::TF_Consult_Form5(owner, u"F_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza"_s)
{
    setCaption(u"Detalhes Título Receber"_s);
    B_Localiza->setVisible(false);
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);
    setMargins(10);
    // The first entry also has linhaNova set; this flag keeps it from closing a row before
    // anything was placed.
    bool primeira = true;
    for (const CampoVisualiza& c : kCamposVisualiza) {
        // For example, Chave opens the first row without a break, Local has linhaNova false and
        // follows it after a gap of 12, and Empresa then closes that row and starts the next.
        if (c.linhaNova && !primeira) {
            addSpace();
            newRow();
        }
        primeira = false;
        // the first caption of a row keeps the column; the others take the width of their text
        if (!c.linhaNova)
            addSpace(12);
        ui::Label* l = rotuloCampo(this, c.rotulo, QString::fromUtf8(c.legenda), c.linhaNova ? 110 : 0);
        ui::DBText* t = campoTexto(this, c.texto, c.campo, DS_TituloReceberGerado, c.largura);
        // The pair is created and then hidden, so both components still exist under their names.
        // QByteArrayView compares the characters, where == on two const char* would compare
        // addresses.
        if (QByteArrayView(c.campo) == "DESCRICAO_OBJETO_CUSTO") {
            l->setVisible(false);
            t->setVisible(false);
        }
    }
    addSpace();
    setSize(980, 420);
}

} // namespace finance::slips
