/*
 * Supplies the fallback behaviour of a document kind's operations, so that a derived kind
 * overrides just what it supports. Most button operations go through indisponivel, which warns
 * with the button and the kind and does not come back to its caller. Printing and previewing show
 * a box and return normally, while the mode change and the status refresh do nothing at all.
 */
#include "edoc/control/documento_gerenciado.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/ui/button.h"
#include "platform/ui/messages.h"
#include <utility>

namespace edoc {

// The window is held by reference, so it must outlive this object.
DocumentoGerenciado::DocumentoGerenciado(TF_eDoc_Base& janela_, QString tipo)
    : janela(janela_)
    , tipo_(std::move(tipo))
{
}

DocumentoGerenciado::~DocumentoGerenciado() = default;

void DocumentoGerenciado::indisponivel(ui::Button* botao) const { TF_eDoc_Base::operacaoIndisponivel(botao, tipo_); }

void DocumentoGerenciado::impressaoIndisponivel(bool visualizar)
{
    ui::messageDlg(QStringLiteral("Operação ainda não disponível: %1 deste tipo de documento pelo gerenciador.")
                       .arg(visualizar ? QStringLiteral("a visualização") : QStringLiteral("a impressão")),
                   ui::mtInformation, ui::mbOK);
}

void DocumentoGerenciado::enviar() { indisponivel(janela.btnEnvia); }
void DocumentoGerenciado::resolver() { indisponivel(janela.btnResolve); }
void DocumentoGerenciado::cancelar() { indisponivel(janela.btnCancela); }
void DocumentoGerenciado::exportarXml() { indisponivel(janela.btnExporta); }
void DocumentoGerenciado::reenviarEmail() { indisponivel(janela.btnReenvia); }
void DocumentoGerenciado::inutilizar() { indisponivel(janela.btnInutiliza); }
void DocumentoGerenciado::imprimir() { impressaoIndisponivel(false); }
void DocumentoGerenciado::visualizar() { impressaoIndisponivel(true); }
void DocumentoGerenciado::encerrar() { indisponivel(janela.btnEncerra); }
void DocumentoGerenciado::documentos() { indisponivel(janela.btnDocumentos); }
void DocumentoGerenciado::alterarModo() { }
void DocumentoGerenciado::atualizarStatus() { }
void DocumentoGerenciado::exportarArquivos(const QString&) { indisponivel(janela.btnExporta); }

DocumentoGerenciado::PalavrasFaturamento DocumentoGerenciado::palavrasDesfazerFaturamento() const
{
    // The kind is put into both sentences, the second adding its own plural mark: "CTe" gives
    // "Selecione um CTe para prosseguir!" and "faturamento de CTe´s".
    return {QStringLiteral("Selecione um %1 para prosseguir!").arg(tipo_),
            QStringLiteral("Somente é permitido Desfazer o faturamento de %1´s em digitaçao!").arg(tipo_)};
}

QString DocumentoGerenciado::modoNoServidor() { return {}; }

QString DocumentoGerenciado::modoNaLinha(const QString& caminho) const
{
    // Nothing is cached here, so each call asks the window for the reply again.
    return valorDaLinha(janela.requisitarServidor(caminho), QStringLiteral("ModoOperacao"));
}

frame::TRetornoManager DocumentoGerenciado::consultarNoServidor(const QString&, double)
{
    // No return statement follows, so this call has to leave by an exception.
    TF_eDoc_Base::indisponivel(QStringLiteral("consulta de %1 no Manager eDoc").arg(tipo_));
}

} // namespace edoc
