// The finance windows that other subsystems create through creation points.
// Every window of the subsystem is named at the end, each with the window that opens it.
#include "edoc/api/boletos_faturamento.h"
#include "finance/api/devolucao_mercadoria.h"
#include "finance/api/install_windows.h"
#include "finance/api/notificacao.h"
#include "finance/api/titulo_pagar_devolucao.h"
#include "finance/api/titulo_receber_novo_window.h"
#include "finance/api/titulos_receber.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/receivable/tf_aprovacao_titulo_pagar_detalhe.h"
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "finance/receivable/tf_notify.h"
#include "finance/receivable/tf_recebimento_titulo_banco.h"
#include "finance/receivable/tf_recebimento_titulo_cheque.h"
#include "finance/receivable/tf_recebimento_titulo_conversao.h"
#include "finance/receivable/tf_rrelatorio_nota_promissoria.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/faixa_nosso_numero.h"
#include "finance/slips/plugboleto/plug_boleto.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include <stdexcept>

namespace finance {

void installWindows()
{
    // The banks' slip rules, registered once.
    slips::registrarRegrasBanco();

    // The receivable-title register of the CTe editor, owned by the caller and kept in F_Titulo_Receber_Novo
    // (cleared when it is freed).
    tituloReceberNovoCreation().install([](ui::Form* owner) -> TituloReceberNovoWindow* {
        F_Titulo_Receber_Novo = ui::createForm<TF_Titulo_Receber_Novo>(owner);
        return F_Titulo_Receber_Novo;
    });
    // The return details of the order entry's "&Devolução": its title and order, history mode; the caller frees it.
    devolucaoDetalheCreation().install([](ui::Form* owner, qint64 titulo, qint64 pedido) -> ui::Form* {
        auto* w = ui::createForm<TF_AprovacaoTituloPagarDetalhe>(owner);
        w->titulo_historico = true;
        w->titulo = double(titulo);
        w->pedido = double(pedido);
        return w;
    });
    // The notification composer, shown by its caller or used hidden; the caller frees it.
    notifyCreation().install([](ui::Form* owner) -> NotifyWindow* { return ui::createForm<TF_Notify>(owner); });
    // The refund title of a return, entered through the payable-title register driven hidden.
    tituloPagarDevolucaoCreation().install(&TF_Titulo_Pagar::EntradaDevolucao);
    // The payable-title editor of a register, owned by it and kept in F_Titulo_Pagar_Detalhe.
    editorTituloPagarCreation().install([](TF_Titulo_Pagar* registro) -> EditorTituloPagar* {
        F_Titulo_Pagar_Detalhe = ui::createForm<TF_Titulo_Pagar_Detalhe>(registro);
        return F_Titulo_Pagar_Detalhe;
    });
    // The merchandise-return wizard of the return approval and the order entry, owned by its caller.
    devolucaoAssistenteCreation().install([](ui::Form* owner, DevolucaoMercadoriaHost& host) -> ui::Form* {
        return ui::createForm<TF_DevolucaoMercadoriaAssistente>(owner, host);
    });
    // The bank receipt of a settlement, shown modally and freed by the settlement window.
    bancoCreation().install([](TF_Recebimento_Titulo* liquidacao, const PreparoRecebimentoBanco& preparo) -> ui::Form* {
        return ui::createForm<TF_Recebimento_Titulo_Banco>(liquidacao, preparo);
    });
    // The pre-dated cheque receipt of a settlement (operation "N"), shown modally and freed by the settlement window.
    chequeCreation().install([](TF_Recebimento_Titulo* liquidacao) -> ui::Form* {
        return ui::createForm<TF_Recebimento_Titulo_Cheque>(liquidacao);
    });
    // The conversion of a settlement's titles into new titles, shown modally and freed by the settlement window.
    conversaoCreation().install([](TF_Recebimento_Titulo* liquidacao) -> ui::Form* {
        return ui::createForm<TF_Recebimento_Titulo_Conversao>(liquidacao);
    });
    // The promissory notes of a conversion's destination titles.
    notaPromissoriaCreation().install(&ImprimeNotaPromissoria);
    // The slip window of the managers, used hidden and released by the caller.
    edoc::boletosFaturamentoCreation().install([](ui::Form* owner) -> edoc::BoletosFaturamento* {
        return ui::createForm<slips::TF_eDocImpressaoBoleto>(owner);
    });
    // The bank-slip web service's inclusion and consultation, as the managers call them.
    edoc::incluirBoletosPlugBoletoSlot().install(&slips::IncluirBoletosPlugBoleto);
    edoc::consultarBoletoPlugBoletoSlot().install(&slips::ConsultarBoletoPlugBoleto);
    edoc::gerarNossoNumeroTituloSlot().install(&slips::GerarNossoNumeroTitulo);
    // The slip data and bank observation texts of the managers' invoicing: the slip window's own.
    edoc::sqlBoletosFaturamentoSlot().install([](const QString& consulta) -> QString {
        if (consulta == QLatin1String("Q_ParametrosPlugBoleto"))
            return slips::SqlBoletoPlugBoletoFaturamento();
        if (consulta == QLatin1String("Q_Obs_Bancos"))
            return slips::SqlObservacaoBanco();
        throw std::invalid_argument("unknown slip query " + consulta.toStdString());
    });
}

void MostraTitulosReceber()
{
    installWindows();
    if (!F_Titulo_Receber_Novo)
        F_Titulo_Receber_Novo = ui::createForm<TF_Titulo_Receber_Novo>(nullptr);
    F_Titulo_Receber_Novo->show();
}

} // namespace finance

// The index of the finance windows: those installed above, and every other one with the window that opens it
// (tools/check-window-index keeps it whole).
//   TF_Acompanhamento_Titulo_Receber: opened by TF_Titulo_Receber_Novo_Detalhe.
//   TF_Banco: opened by AbreCadastroBancos (the bank register of the finance menu).
//   TF_Banco_Detalhe: opened by TF_Banco.
//   TF_Banco_Detalhe_Extrato_Bancario: opened by TF_Banco_Detalhe.
//   TF_Config_Boleto: opened by TF_TipoCodBar.
//   TF_Copia_Config_Boleto: opened by TF_Banco_Detalhe.
//   TF_Detalhe_Banco_Cheque: opened by TF_Banco_Detalhe.
//   TF_DevolucaoDigitacaoPedido: opened by TF_AprovacaoTituloPagarDetalhe, TF_DevolucaoMercadoriaAssistente.
//   TF_DevolucaoExportacaoProdutosManual: opened by TF_DevolucaoMercadoriaAssistente.
//   TF_GerarParcelasContasPagar: opened by TF_Titulo_Pagar_Detalhe.
//   TF_GerarParcelasContasReceber: opened by TF_Titulo_Receber_Novo_Detalhe.
//   TF_Instrucao_Titulo: opened by TF_DevolucaoMercadoriaAssistente.
//   TF_Instrucao_Titulo_Detalhe: opened by TF_Instrucao_Titulo.
//   TF_MensagemNossoNumero: opened by the own-number range check (VerificarFaixaNossoNumero).
//   TF_MotivoDevolucao: opened by TF_DevolucaoMercadoriaAssistente.
//   TF_MotivoDevolucaoDetalhe: opened by TF_MotivoDevolucao.
//   TF_Recebimento_Titulo_Banco_Detalhe: opened by TF_Recebimento_Titulo, TF_Recebimento_Titulo_Banco,
//       TF_Recebimento_Titulo_Cheque.
//   TF_Recebimento_Titulo_Cheque_Detalhe: opened by TF_Recebimento_Titulo_Cheque.
//   TF_Recebimento_Titulo_Conversao_Detalhe: opened by TF_Recebimento_Titulo_Conversao.
//   TF_Rel_DivergenciaHomologacao: opened by TF_Titulo_Receber_Novo_Detalhe, TF_eDocImpressaoBoleto.
//   TF_TipoCodBar: opened by TF_Banco_Detalhe.
//   TF_Titulo_Pagar_DataPagamento: opened by TF_Titulo_Pagar.
//   TF_Titulo_Pagar_Detalhe_Anexos: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Pagar_Detalhe_Custo: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Pagar_Detalhe_Modalidade: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Pagar_Detalhe_Ocorrencia: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Pagar_Ocorrencia: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Pagar_Vencimentos_Notas_Entrada: opened by TF_Titulo_Pagar_Detalhe.
//   TF_Titulo_Receber_Inconsistencias: opened by TF_Titulo_Receber_Novo.
//   TF_Titulo_Receber_Novo_Detalhe: opened by TF_Titulo_Receber_Novo.
//   TF_Titulo_Receber_Novo_Detalhe_Boleto: opened by TF_Titulo_Receber_Novo_Detalhe,
//       TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.
//   TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar: opened by TF_Titulo_Receber_Novo_Detalhe.
//   TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza: opened by TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.
//   TF_Titulo_Receber_Novo_Detalhe_Instrucao: opened by TF_Titulo_Receber_Novo_Detalhe.
//   TF_Titulo_Receber_Novo_Observacao_Instrucao: opened by TF_Titulo_Receber_Novo_Detalhe.
