#pragma once
// What the cancellation and voiding dialogs check and read without a window: the justification as the
// authority takes it, the field checks of a voiding and the document server's voiding replies.
#include <QString>
#include <QVariant>
#include <optional>

namespace edoc {

// The justification as it is sent: line breaks (and tabs) as blanks, trimmed. The authority's xJust takes
// neither, and its minimum of 15 counts this text.
QString justificativaDobrada(const QString& texto);
constexpr int kMinimoJustificativa = 15;
constexpr int kMaximoJustificativa = 255;

// The first refusal of a voiding's fields, in the order the window checks them.
struct RecusaInutilizacao {
    QString mensagem;
    bool aviso = false; // a warning box (the range order); otherwise an error box
};
// emitente: only for the CTe window (cte true).
std::optional<RecusaInutilizacao> conferirInutilizacao(const QVariant& inicial, const QVariant& final,
                                                       const QVariant& serie, bool cte, const QVariant& emitente,
                                                       const QString& motivo);

// validaException of the voiding windows: nullopt when the reply is accepted (it holds "|102|", and
// neither "EXCEPTION" in that case nor "REJEICAO" in any case); otherwise the text after its second comma.
std::optional<QString> recusaRetornoInutilizacao(const QString& retorno);

// validaRetornoInutilizacao: the protocol (first item) and the message (after one more item; for CTe up
// to the next blank, for NFe up to the next comma; nothing more without that separator).
struct RetornoInutilizacao {
    QString protocolo;
    QString mensagem;
};
RetornoInutilizacao lerRetornoInutilizacao(const QString& retorno, bool cte);

} // namespace edoc
