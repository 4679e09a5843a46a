#pragma once
// The CC-e event text (TX2) of a correction letter and the cleaning of its corrected values.
#include <QList>
#include <QString>

namespace cte::cce {

// A value as the event text may carry it: ç/Ç become c/C; letters, digits, the blank and the signs
// < > ! @ # $ % ¨ & * ( ) _ - + = { } [ ] ? ; : , . | / ~ ^ ´ " ` stay; CR becomes two blanks; the rest
// (LF, tab, apostrophe, other symbols) is dropped.
QString removeCaracteresEnter(const QString& texto);

// One correction block of the text (the value as stored, cleaned when the text is written).
struct Correcao {
    QString grupoSefaz;
    QString campoSefaz;
    QString valorAlterado;
    int numeroItem = 1;
};

// One contributor observation row (a plate or a driver) with its 1-based place in the whole list.
struct Observacao {
    QString xCampo;
    QString xTexto;
    int indice = 0;
};

// The header of the text. The component's variant leaves out the lines it takes as call arguments
// (format, document, key, date and sequence) and begins "INCLUIR".
struct CabecalhoCCe {
    bool servidorDocumentos = true;
    QString chaveAcesso;
    QString dhEvento;
    QString seqEvento;
    QString condicaoUso;
};

// A new letter replaces the earlier one at the authority, so it must repeat what is still in force:
// of the registered corrections (ordered by event number) the last one per group, field and item number,
// without those the letter corrects itself; the letter's own follow.
QList<Correcao> correcoesDaCarta(const QList<Correcao>& registradas, const QList<Correcao>& proprias);

// The event text: the header, one block per correction (values cleaned), two blocks per observation when
// a correction is of "xObs" (observation values as they are), and "SALVAR"; CR LF after every line.
QString textoEventoCCe(const CabecalhoCCe& cabecalho, const QList<Correcao>& correcoes,
                       const QList<Observacao>& observacoes);

} // namespace cte::cce
