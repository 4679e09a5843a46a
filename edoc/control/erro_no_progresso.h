#pragma once
// An operation's error whose box points the user at the progress log: whoever writes the error's lines there
// shows the box after them, so that the red line the box names is already in the log.
#include <QString>
#include <stdexcept>

namespace edoc {

class ErroNoProgresso : public std::runtime_error {
public:
    ErroNoProgresso(const std::string& mensagem, const QString& caixa)
        : std::runtime_error(mensagem)
        , caixa_(caixa)
    {
    }
    // The box's text ("Ocorreu um erro durante o cancelamento da CTe.\r…").
    const QString& caixa() const { return caixa_; }

private:
    QString caixa_;
};

} // namespace edoc
