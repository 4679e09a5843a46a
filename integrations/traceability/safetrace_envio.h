#pragma once
// The meat-traceability export of a shipment: each order's message stored in talmo_ven.safetrace(_pedido) and
// sent through the SafeTrace service's library (DLLSafeTrace.so in the host program's folder); a failed send
// leaves the shipment pending and queues an e-mail notice.
#include <QString>

namespace integrations::safetrace {

struct romaneio;

// The orders of one shipment; failures are raised ("Falha no envio do XML. Erro: …" once an order was reached).
void EnviarSafeTrace(QString& XML, bool Gravar, double CodigoEmpresa, double SequencialRomaneio);
void GravarXMLSafeTrace(const romaneio& mensagem, double SequencialRomaneio);
// The stored messages of the order, each sent; the answers joined by ", ".
QString EnviarXMLSafeTrace(const QString& url, const QString& usuario, const QString& senha,
                           double SequencialRomaneio, double SequencialPedido);
QString ExecutarEnvioXMLSafeTrace(const QString& url, const QString& xml, const QString& usuario, const QString& senha);
void RegistrarEnvioSafeTrace(const QString& situacao, double SequencialRomaneio);
void AtualizarSituacaoSafeTrace(const QString& situacao, double SequencialRomaneio);
void NotificarFalhaSafeTrace(const QString& destinatario, const QString& retorno, double SequencialRomaneio,
                             double idAutoTexto, double CodigoEmpresa);

// The folder the library is loaded from: empty (the default) is the host program's.
QString& pastaBibliotecaSafeTrace();

// Fills the managers' traceability slot with this export.
void instalarSafeTrace();

} // namespace integrations::safetrace
