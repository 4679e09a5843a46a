#pragma once
#include <QString>
#include <QStringList>

// Text clean-up, padding and splitting shared by the windows. None keeps state or touches the database.
namespace frame {

// The characters "0" to "9" of the text, in order.
QString SomenteNumeros(const QString& Texto);

// Blanks (or zeros) for Largura minus the length of Texto as given, then Texto without its leading and
// trailing blanks (only the blank character is removed, not tabs).
QString EspacosEsquerda(const QString& Texto, int Largura);
QString ZerosEsquerda(const QString& Texto, int Largura);

// Texto repeated Vezes times; empty for 0 or less.
QString ReplicaTexto(const QString& Texto, int Vezes);

// Every De replaced by Para.
QString TrocaCaractere(const QString& Texto, QChar De, QChar Para);

// Texto without the Quantidade characters starting at the 1-based Posicao; the part of that range that lies
// outside the text is ignored.
QString RemoveTrecho(const QString& Texto, int Posicao, int Quantidade);

// Every occurrence of Procurado (exact case) replaced by Novo, left to right, never searching inside an
// inserted Novo; an empty Procurado changes nothing.
QString SubstituiTexto(const QString& Texto, const QString& Procurado, const QString& Novo);

// Lines split at CR LF, CR or LF; each trimmed and followed by one blank; joined; the whole trimmed.
QString JuntaLinhas(const QString& Texto);

// Drops every CR and LF, then splits at each character that occurs in Delimitador, keeping empty pieces.
// An empty text gives no pieces.
QStringList DivideTexto(const QString& Texto, const QString& Delimitador);

// Texto without "!", ":", "<", ">", "?", "Ç" and "ç".
QString RemoveCaracteresEspeciais(const QString& Texto);

// "Janeiro" ... "Dezembro" for 1 to 12; empty for any other number.
QString NomeMes(int Mes);

} // namespace frame
