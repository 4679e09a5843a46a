/*
 * Shows one observation text in a word-wrapped memo that fills the window, with the inherited OK
 * and cancel buttons hidden and Sair closing it; the constructor builds the memo, so the text can
 * be replaced afterwards as often as needed.
 */
#include "finance/receivable/tf_titulo_receber_novo_observacao_instrucao.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace finance {

TF_Titulo_Receber_Novo_Observacao_Instrucao::TF_Titulo_Receber_Novo_Observacao_Instrucao(ui::Form* owner)
    : frame::TFilter(owner, QStringLiteral("F_Titulo_Receber_Novo_Observacao_Instrucao"))
{
    setCaption(QStringLiteral("Observação Instrução"));
    B_OK->setVisible(false);
    B_Cancela->setVisible(false);
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a tela"));
    B_Sair->onClick = [this] { close(); };
    mmObservacao = new ui::Memo(this, QStringLiteral("mmObservacao"));
    mmObservacao->setAlign(ui::Align::Client);
    mmObservacao->setReadOnly(true);
    mmObservacao->setWordWrap(true);
    setSize(520, 300);
}

void TF_Titulo_Receber_Novo_Observacao_Instrucao::mostra(const QString& observacao)
{
    mmObservacao->setText(observacao);
    // The limit itself gets no bar: 500 characters leave it off, 501 turn it on.
    mmObservacao->setVerticalScrollBar(observacao.size() > 500);
}

} // namespace finance
