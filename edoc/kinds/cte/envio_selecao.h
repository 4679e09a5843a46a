#pragma once
// What the CTe workers of both roads share over a send's or a resolve's selection (kinds/cte/base_envio.cpp) and
// the reply's store (kinds/cte/base.cpp).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Query;
}

namespace frame {
struct TRetornoManager;
}

namespace edoc {

class TF_eDoc_Base;
struct TCTe;

// A CTe of a send's selection as the grid shows it.
struct CTeSelecionado {
    int id_cte = 0;
    QString numero;
    QString chave; // the stored access key
};

// The selection's CTe in its own order.
QList<CTeSelecionado> ctesDaSelecao(db::Query& selecao);
// The selection's CTe in the order of the grid the user sees (the Viagem grid when that tab is active), each
// once, found by ID_CTE; rows the grid does not show are left out.
QList<CTeSelecionado> ctesNaOrdemDaGrade(const TF_eDoc_Base& janela, db::Query& selecao);
// An operation on a CTe selection: an error ticks the selection again in the list and goes to the log in red
// (an abort passes).
void naSelecaoCTe(TF_eDoc_Base& janela, db::Query& selecao, const std::function<void()>& operacao);
// The resolve of a selection: Normal mode only (else its warning), the checks, antes when the selection has
// rows, each CTe resolved with an empty line after it, then depois; an error as naSelecaoCTe.
void resolverSelecaoCTe(TF_eDoc_Base& janela, db::Query& selecao, const std::function<void()>& antes,
                        const std::function<void(const CTeSelecionado&)>& resolver,
                        const std::function<void()>& depois);
// "P" for a CTe of a send, only while it is released and in typing: one another station sent meanwhile is left
// alone with a red line (false).
bool marcarCTeEmProcessamento(TF_eDoc_Base& janela, const CTeSelecionado& cte, TCTe* comForma = nullptr);
// The red line of a CTe left in processing without the answer to its send: for the resolve, never a second send.
void exibirCTeSemResposta(TF_eDoc_Base& janela, const QString& numero);
// A CTe the authority answered without authorising: it stays in processing until "Resolver".
void exibirCTeEmProcessamento(TF_eDoc_Base& janela, const QString& numero);

// The reply's store: the authorised XML (when given) and the window's aplicarRetornoCTe in one transaction.
void gravarRetornoCTe(TF_eDoc_Base& janela, const frame::TRetornoManager& retorno, bool resolvendo,
                      const QStringList& xml);

} // namespace edoc
