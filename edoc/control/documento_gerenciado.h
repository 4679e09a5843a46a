#pragma once
// The operation table of the managers: one row per kind of document (its room is edoc/kinds/<kind>), one column
// per operation button. A button's façade asks the row of the active tab for the document on the window's road
// and runs that column; a cell a kind has not built yet warns "Operação ainda não disponível: <button> (<kind>)"
// and ends the operation silently.
#include "frame/routines/retorno_manager.h"
#include <QString>
#include <memory>
#include <vector>

namespace ui {
class Button;
}

namespace edoc {

class TF_eDoc_Base;

class DocumentoGerenciado {
public:
    DocumentoGerenciado(TF_eDoc_Base& janela, QString tipo);
    virtual ~DocumentoGerenciado();
    DocumentoGerenciado(const DocumentoGerenciado&) = delete;
    DocumentoGerenciado& operator=(const DocumentoGerenciado&) = delete;

    // The kind as the warnings name it ("CTe", "MDFe", "NFSe", "NFe").
    const QString& tipo() const { return tipo_; }

    // --- the columns: Envia, Resolve, Cancela, Exporta, Reenvia, Inutiliza, Imprime, Preview, Encerra,
    // Documentos, then the mode list's change and "Atualiza" (both do nothing for a kind without them) ---
    virtual void enviar();
    virtual void resolver();
    virtual void cancelar();
    virtual void exportarXml();
    virtual void reenviarEmail();
    virtual void inutilizar();
    virtual void imprimir();
    virtual void visualizar();
    virtual void encerrar();
    virtual void documentos();
    virtual void alterarModo();
    virtual void atualizarStatus();
    // Exporta's files once asked and the folder chosen (the windows' gerenciaExportacao).
    virtual void exportarArquivos(const QString& pasta);

    // --- what the window's shared steps ask of the kind ---
    // The words of the invoicing undo's selection check: nothing selected, a document not in typing. By default
    // "Selecione um <kind> para prosseguir!" and "Somente é permitido Desfazer o faturamento de <kind>´s em
    // digitaçao!".
    struct PalavrasFaturamento {
        QString semSelecao;
        QString foraDeDigitacao;
    };
    virtual PalavrasFaturamento palavrasDesfazerFaturamento() const;
    // The document server's mode in force for the kind, read when the server's window shows (empty: none).
    virtual QString modoNoServidor();
    // The kind's document of this key consulted on the document server, its answer line read (by default the
    // consultation is not available for the kind).
    virtual frame::TRetornoManager consultarNoServidor(const QString& chave, double id_documento);

    // Imprime and Preview of a kind the window does not draw yet: "Operação ainda não disponível: a impressão
    // (a visualização) deste tipo de documento pelo gerenciador.", and nothing else.
    static void impressaoIndisponivel(bool visualizar);

protected:
    // The warning of a cell not built yet for this kind, then the silent abort.
    [[noreturn]] void indisponivel(ui::Button* botao) const;
    // The "ModoOperacao" line of the document server's settings reply at this path.
    QString modoNaLinha(const QString& caminho) const;
    TF_eDoc_Base& janela;

private:
    QString tipo_;
};

using CriarDocumento = std::unique_ptr<DocumentoGerenciado> (*)(TF_eDoc_Base&);

// One row of the table: whether the active tab shows the kind, and its document on each road (the fiscal
// components of the native window, the document server's window).
struct LinhaDocumento {
    bool (*naAba)(const TF_eDoc_Base&);
    CriarDocumento nativo;
    CriarDocumento servidor;
};

// The rows in look-up order (edoc/kinds/documentos.cpp): the first whose tab is active answers; the last one
// takes every tab no other row claims.
const std::vector<LinhaDocumento>& tabelaDocumentos();

// The names a kind K of the table defines in its room.
#define EDOC_DOCUMENTO_DECLARA(K)                                                                                      \
    bool naAba##K(const TF_eDoc_Base& janela);                                                                         \
    std::unique_ptr<DocumentoGerenciado> documentoNativo##K(TF_eDoc_Base& janela);                                     \
    std::unique_ptr<DocumentoGerenciado> documentoServidor##K(TF_eDoc_Base& janela);

} // namespace edoc
