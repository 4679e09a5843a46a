#pragma once
// One e-mail notification of the queue (talmo.notificacao) written with its files (talmo.notificacao_anexo)
// for the outside sender: the row and its files commit together or not at all.
#include <QList>
#include <QString>
#include <QVariant>

namespace edoc {

struct NotificacaoFila {
    QVariant idProcesso;
    QString remetente, destinatario, assunto, mensagem, tabela, chave;
    QVariant codigoEmpresa;
    bool dataComHora = true; // data_criacao with the server's time, else the day only
};

struct AnexoFila {
    QString nomeArquivo; // without folder
    QString caminho;     // the file whose bytes are stored
};

// Writes the notification and its files in one transaction on the main connection (a savepoint when the
// caller has one open); returns its id. Any failure (a file that cannot be read too) undoes both and reaches
// the caller.
double enfileirarNotificacao(const NotificacaoFila& n, const QList<AnexoFila>& anexos);

} // namespace edoc
