/*
 * Adds and finds a recipient's tags by variable, starts a notification on an entity of its own and
 * holds the composer's creation point.
 */
#include "finance/api/notificacao.h"

namespace finance {

void TEntidade::adicionarTag(const TTag& tag)
{
    if (TTag* existente = this->tag(tag.variavel.toString())) {
        existente->valor = tag.valor;
        return;
    }
    ListaTags.append(tag);
}

// The pointer reaches into ListaTags, so adding another tag can leave it dangling.
TTag* TEntidade::tag(const QString& variavel)
{
    for (TTag& t : ListaTags)
        if (t.variavel.toString() == variavel)
            return &t;
    return nullptr;
}

TNotificacoes::TNotificacoes()
    : propria_(std::make_unique<TEntidade>())
    , entidade_(propria_.get())
{
}

TNotificacoes::~TNotificacoes() = default;

frame::CreationPoint<NotifyWindow*, ui::Form*>& notifyCreation()
{
    static frame::CreationPoint<NotifyWindow*, ui::Form*> point(QStringLiteral("TF_Notify"));
    return point;
}

} // namespace finance
