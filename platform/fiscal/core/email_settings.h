#pragma once
#include <QString>

namespace fiscal {

// The e-mail settings of a component, set by the caller before each send. Several addresses in
// EmailDestinatario, CC and CCo are separated by ";" or ",".
struct TEmailSettings {
    QString ServidorSmtp;
    int Porta = 587;
    QString EmailRemetente;
    QString Usuario;
    QString Senha; // never shown or logged
    QString EmailDestinatario;
    QString CC;
    QString CCo;
    QString Assunto;
    QString Mensagem;
    // CA bundle the mail server is checked against (empty: the system's).
    QString ArquivoCertificadosAC;
};

} // namespace fiscal
