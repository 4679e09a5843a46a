#pragma once
// The e-mail notification queue: one notification per recipient entity (TNotificacoes) with its text
// variables (TEntidade, TTag) and files (TAnexo), and the composer window TF_Notify that writes them to
// talmo.notificacao for the outside sender. Callers create the composer through notifyCreation(), shown
// or not.
#include "frame/api/creation_point.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace ui {
class Form;
} // namespace ui

namespace finance {

// One variable of a message: the placeholder ("<EMPRESA_CNPJ>") and its replacement.
struct TTag {
    QVariant variavel;
    QVariant valor;
};

// A recipient entity with its variables, kept in the order they were added (substitution follows it).
class TEntidade {
public:
    QVariant idEntidade;
    QList<TTag> ListaTags;

    // Adds the tag under its variable; a variable already there takes the new value in its place.
    void adicionarTag(const TTag& tag);
    void adicionarTag(const QVariant& variavel, const QVariant& valor) { adicionarTag(TTag{variavel, valor}); }
    // The tag of a variable (the text as added), null when absent.
    TTag* tag(const QString& variavel);
};

// One file of a notification: idEntidade 0 sends it to every recipient, otherwise to that entity only.
struct TAnexo {
    QString nomeArquivo;    // without folder
    QString caminhoArquivo; // full path
    QString tamanhoArquivo; // formatted size
    double idEntidade = 0;
};

// One queue row to write: its texts, its files (by file name, in the order added) and the entity whose
// variables fill the texts. A new notification has an entity of its own; setEntidade makes it refer to a
// caller's entity instead, which the caller keeps alive while the notification is used.
class TNotificacoes {
public:
    TNotificacoes();
    ~TNotificacoes();

    QVariant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
    QList<TAnexo> ListaAnexos;

    TEntidade* Entidade() const { return entidade_; }
    void setEntidade(TEntidade* entidade) { entidade_ = entidade ? entidade : propria_.get(); }

private:
    std::unique_ptr<TEntidade> propria_;
    TEntidade* entidade_;
};

using ListaNotificacoes = std::vector<std::unique_ptr<TNotificacoes>>;
// The caller's recipient entities (kept and freed by the caller), in the order shown.
using EntidadesNotificacao = std::vector<TEntidade*>;

// What callers use of the composer.
class NotifyWindow {
public:
    // Prepares the window for a process, a table, a company and the recipients (attachment panel shown
    // when vExibiListaAnexos).
    virtual void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela, const EntidadesNotificacao& ListaEntidade,
                                       double vCodigoEmpresa, bool vExibiListaAnexos) = 0;
    // Writes one queue row per notification with its files; false when any row or file failed.
    virtual bool notificar(const ListaNotificacoes& pListaNotificacoes) = 0;
    // Adds a copy of the attachment for an entity (0: all); false (with a warning) for a name already there.
    virtual bool adicionarAnexo(const TAnexo& anexo, double idEntidade) = 0;
    virtual QString getTamanhoArquivoFormatado(const QString& Caminho) const = 0;
    // The subject and message boxes.
    virtual void setAssunto(const QString& assunto) = 0;
    virtual void setMensagem(const QString& mensagem) = 0;
    virtual ui::Form& window() = 0;

protected:
    ~NotifyWindow() = default;
};

// Created with the caller as owner; the caller frees the window after use (ui::Form::free).
frame::CreationPoint<NotifyWindow*, ui::Form*>& notifyCreation();

} // namespace finance
