#pragma once
// The manifest's cancellation and closing as both managers walk them: the selection's checks, the dialog, per
// manifest its check, the state taken, one transaction around the road's event and the stored answer, the error
// trap. A road supplies only its event (EventosMDFe): the native window's component, the server's POST.
#include "frame/api/retorno_manager.h"
#include "platform/fiscal/core/email_settings.h"
#include <QString>
#include <QVariant>

namespace db {
class Query;
}

namespace edoc {

class TF_eDoc_Base;

// One event as the road sent it.
struct EventoMDFe {
    int id_mdfe = 0;
    QString chave;
    QString protocolo;      // the authorisation's
    QString dataHoraEvento; // the database's instant in the state's offset
    QString fuso;
    QString justificativa;    // cancellation
    QString dataEncerramento; // closing: yyyy-mm-dd
    QString codigoUF, codigoMunicipio;
    // what became of it
    bool enviado = false;    // the request started
    bool respondido = false; // an answer was read
    frame::TRetornoManager retorno; // the answer read (lerRetornoEnvioEvento)
    QStringList xml;                // the registered event's distribution file
};

class EventosMDFe {
public:
    virtual ~EventosMDFe() = default;
    // The service status before the manifests' events (nothing by default).
    virtual void passoStatus() { }
    // Send the event and read its answer into evento (retorno, xml); a transport failure raises.
    virtual void cancelar(EventoMDFe& evento) = 0;
    virtual void encerrar(EventoMDFe& evento) = 0;
    // The manifest's state at the authority (or the server), in the managers' convention.
    virtual frame::TRetornoManager consultar(const QString& chave, int id_mdfe) = 0;
};

// The cancellation's question, dialog and loop (executarRamoCancelamento with the MDFe's steps).
void cancelarMDFes(TF_eDoc_Base& janela, EventosMDFe& eventos);
void gerenciaCancelamentoMDFe(TF_eDoc_Base& janela, db::Query& selecao, EventosMDFe& eventos);
void cancelarMDFeDocumento(TF_eDoc_Base& janela, int id_mdfe, EventosMDFe& eventos);
// 135 stores the cancellation (protocol, justification, user, date, "C", the event's XML) in the caller's
// transaction and writes the green lines; any other code raises the answer's description. The code.
QString validaRetornoCancelamentoMDFe(TF_eDoc_Base& janela, const EventoMDFe& evento);

// "Encerra": only on the MDFe tab; the question, the loop, the error trap, the buttons enabled at the end.
void encerrarFacadeMDFe(TF_eDoc_Base& janela, EventosMDFe& eventos);
void gerenciaEncerramentoMDFe(TF_eDoc_Base& janela, db::Query& selecao, EventosMDFe& eventos);
void encerrarMDFeDocumento(TF_eDoc_Base& janela, int id_mdfe, EventosMDFe& eventos);

// The manifest's e-mail as a road sends it: what the messages carry, prepared once, then one message per address.
class CorreioMDFe {
public:
    virtual ~CorreioMDFe() = default;
    // Before the first address (the component's road writes the XML and the DAMDFE); raises what stops it.
    virtual void prepararAnexos(TF_eDoc_Base& janela, const QString& chave, const QString& numero,
                                const QStringList& xml) = 0;
    // One message to email.EmailDestinatario; the answer shown before the green line (empty: none); raises on a
    // refusal, never naming the password.
    virtual QString enviar(const fiscal::TEmailSettings& email, const QString& chave) = 0;
};

// "Reenvia Email" on a road: the selection's check, the question, then each ticked manifest by the road's mail.
void reenviarEmailsMDFe(TF_eDoc_Base& janela, CorreioMDFe& correio);
// Each ticked manifest e-mailed to its "FA" addresses: after a send (aposEnvio) only the authorised ones and
// without a line; by hand with the log lines and the failures in red.
void gerenciaReenvioEmailsMDFe(TF_eDoc_Base& janela, db::Query& selecao, bool aposEnvio, CorreioMDFe& correio);
// One manifest to each of its addresses (Q_MDFeEmail); a failing address ends this manifest's e-mail in red. The
// key must have 44 digits.
void enviarEmailMDFe(TF_eDoc_Base& janela, const QString& chave, int id_mdfe, bool comLog, const QStringList& xml,
                     int codigo_empresa, const QString& numero, CorreioMDFe& correio);

// A further driver (Documento "ICO"), posted to the document server on both windows ("mdfe/inccond").
struct CondutorMDFe { // Q_DadosCondutorMDFe: the employee of the code
    qint64 codigo = 0;
    QVariant id_entidade;
    QString nome, cpf;
};
// The drivers' list (the employees of the drivers' function) in the global search: the chosen code, or null.
QVariant pesquisarCondutor();
// The search, the employee, then each ticked manifest in turn; one not authorised stops with its warning.
void inserirCondutorMDFe(TF_eDoc_Base& janela, db::Query& selecao);
// One manifest: the driver's row kept in processing before the post (never a second post while it waits),
// registered after an accepted answer, removed after a refusal or a post that never left; raises the failure.
void gravarCondutorMDFe(TF_eDoc_Base& janela, int id_mdfe, const QString& numero, const CondutorMDFe& condutor);

} // namespace edoc
