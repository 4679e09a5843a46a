#pragma once
// The dialogs the manager windows open for a cancellation, an observation and a voiding, reached through
// creation points that the dialogs' home fills.
#include "frame/api/creation_point.h"
#include <QString>
#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class Component;
class Form;
} // namespace ui

namespace edoc {

class IImplementsEdoc;

// TF_eDocNFeCancelamento, the native manager's cancellation dialog: what it hands back to the manager's
// callback before it closes.
class DialogoCancelamentoNFe {
public:
    virtual ~DialogoCancelamentoNFe() = default;
    virtual ui::Form* form() = 0;
    virtual QString justificativa() const = 0; // the text of MemoJustificativaCancelamento
    virtual int vReimprime() const = 0;
    virtual bool vCancelar() const = 0; // the user confirmed the cancellation
    virtual QString vMotivoCancelamento() const = 0;
    virtual int vRecepcaoFisica() const = 0;
    virtual int vPedidoDestino() const = 0;
    // Before a show: the memo emptied; the reprint type of the documents to cancel.
    virtual void limparJustificativa() = 0;
    virtual void validaReimpressao(const QString& tipo) = 0;
};

// TF_eDocObservacao: the observation of a document, given its five values before it is shown.
class DialogoObservacao {
public:
    virtual ~DialogoObservacao() = default;
    virtual ui::Form* form() = 0;
    virtual void prc_set_situacaoDocumento(const QString& situacao) = 0;
    virtual void prc_set_tipoObservacao(const QString& tipo) = 0;
    virtual void prc_set_database(const QString& databaseName) = 0;
    virtual void prc_set_dsObservacoes(db::DataSource* source) = 0;
    virtual void prc_set_telaEdoc(IImplementsEdoc* tela) = 0;
};

// TF_Inutilizacao_eDoc: voids note numbers (or, told 1, service-note numbers).
class DialogoInutilizacao {
public:
    virtual ~DialogoInutilizacao() = default;
    virtual ui::Form* form() = 0;
    virtual void setarTipoInutilizacao(double pnota_servico_eletronica) = 0;
};

// TF_eDocContingenciaEPEC: the NFe sent in EPEC that await authorisation, to be transmitted.
class DialogoContingenciaEPEC {
public:
    virtual ~DialogoContingenciaEPEC() = default;
    virtual ui::Form* form() = 0;
};

// Created by `create` with its owner (null: the application, as for the cancellation), the selected notes,
// the sales parameters, whether the Romaneio tab is the active page and the callback; not shown.
frame::CreationPoint<DialogoCancelamentoNFe*, ui::Form*, db::Query*, db::Query*, bool,
                     std::function<void(ui::Component*)>>&
eDocNFeCancelamentoCreation();
frame::CreationPoint<DialogoObservacao*, ui::Form*>& eDocObservacaoCreation();
frame::CreationPoint<DialogoInutilizacao*, ui::Form*>& inutilizacaoEDocCreation();
// Created with its owner, the manager window; not shown.
frame::CreationPoint<DialogoContingenciaEPEC*, ui::Form*>& eDocContingenciaEPECCreation();
// The EPEC dialog while it is shown (none otherwise).
DialogoContingenciaEPEC*& F_eDocContingenciaEPEC();

} // namespace edoc
