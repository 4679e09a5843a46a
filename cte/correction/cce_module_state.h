#pragma once
// What the correction-letter routines share, one copy for the library: the register, the letter editor
// and the print window read and write it.
#include <QString>

namespace cte {

struct EstadoCCe {
    QString chaveAcesso;   // the CTe's access key, kept by gerenciarCCE
    bool emailEnviado = false; // the last e-mail of a letter went out
    QString situacao;      // situation word of the last document-server reply ("AUTORIZADA", "ENVIADA", ...)
    QString motivo;        // motive of the last status query
    QString protocolo;     // protocol of the last registered transmission; cleared when the register shows
    QString detalhe;       // detail text of the last registered transmission
    QString delimitador;   // the document server's reply delimiter (edoc_delimitador)
};

EstadoCCe& estadoCCe();

} // namespace cte
