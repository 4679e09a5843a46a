#pragma once
// Pieces of the document server's replies the server manager reads in more than one place.
#include <QString>
#include <QStringList>

namespace edoc {

// The value of a name=value line of a settings reply (names without regard to case, value trimmed);
// empty when no line has that name.
QString valorDaLinha(const QString& retorno, const QString& nome);

// The lines of a consultation answer (a CR before each line end dropped), blank ones left out.
QStringList linhasDaResposta(const QString& retorno);

// The key of a batch consultation line: the text between its first and second delimiter (empty without
// them).
QString chaveDaLinhaConsulta(const QString& linha, const QString& delimitador);

// The cancellation event out of a consultation answer (recortarXmlCancelamentoCTe): the first nine
// characters dropped, then the text up to and including the first "</procEventoCTe>"; empty when the
// answer holds none.
void extrairXMLCancelamentoCTe(const QString& retorno, QString& xml);

// An address added to a list of e-mail recipients: folded as a TX2 value is (its lines joined, trimmed),
// joined by "," without a leading one; a blank address adds nothing (false).
bool acrescentarEmailDestinatario(QString& lista, const QString& email);

} // namespace edoc
