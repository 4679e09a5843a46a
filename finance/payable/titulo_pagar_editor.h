#pragma once
// What the payable-title register and the record rules of a title use of the title editor. The editor
// implements it; the register creates it through editorTituloPagarCreation() in its create step (owner:
// the register). While no creator is installed the register has no editor and skips the steps that
// concern it.
#include "frame/api/creation_point.h"
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

namespace finance {

class TF_Titulo_Pagar;

class EditorTituloPagar {
public:
    virtual ~EditorTituloPagar() = default;

    // The editor may change the title (true) or only shows it.
    virtual void setAtivaOuDesativa(bool ativa) = 0;
    // The instalment button.
    virtual void habilitaParcela(bool habilita) = 0;
    // The editor on a new row of the list (insert, modal show, an unsaved row cancelled).
    virtual void NovoRegistro(db::Query& tabela) = 0;
    // The editor on the current row in edit state, or shown only (modal, without edit state).
    virtual void AlteraRegistro(db::Query& tabela) = 0;
    virtual void MostraRegistro(db::Query& tabela) = 0;
    // The editor shown modally on the row the caller has put into insert state (the refund entry).
    virtual void mostraModal() = 0;
    // Deletes the current row after the user's confirmation, in a transaction.
    virtual void ExcluiRegistro(db::Query& tabela) = 0;
    // The totals of the title (Q_Total, parameter Chave) read again.
    virtual void reabreTotal(const QVariant& chave) = 0;
    // Whether the title's cost distribution has rows; the title's cost rows made after a post.
    virtual bool possuiRateio() const = 0;
    virtual void GeraCustoTituloPagar() = 0;
    // The sale-order caption.
    virtual void mostraOrdemVenda(const QString& descricao) = 0;
    // Focus after a refused post: the discount date, the species code.
    virtual void focaDataDesconto() = 0;
    virtual void focaEspecie() = 0;
    // The issue-date control disabled and greyed (the date lies in its window).
    virtual void bloqueiaDataEmissao() = 0;
    // The company field read-only and greyed, its search button disabled.
    virtual void bloqueiaEmpresa() = 0;
    // The origin choices: the whole group enabled or not, one choice (by code) enabled or not.
    virtual void habilitaOrigens(bool habilita) = 0;
    virtual void habilitaOrigem(const QString& codigo, bool habilita) = 0;
    // The editor's own rule for the typed-in origins.
    virtual void desabilita_origem_avulso() = 0;
    // The title is being entered from a supplier advance.
    virtual bool AdiantamentoFornecedorDetalhe() const = 0;
};

// The editor of a register; the editor's home installs it.
frame::CreationPoint<EditorTituloPagar*, TF_Titulo_Pagar*>& editorTituloPagarCreation();

} // namespace finance
