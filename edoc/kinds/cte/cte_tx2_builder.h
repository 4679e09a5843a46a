#pragma once
// The CTe's TX2 text from its tag queries, stored on the CTe row, and the tag checks run before a send.
// Both managers build with these: the document-server manager completes the text (its recipient line)
// before it is stored.
#include "edoc/control/tx2_text.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class Query;
}

namespace edoc {

// One CTe as a manager handles it.
struct TCTe {
    int id_cte = 0;
    QStringList CTe; // the TX2 lines
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

// The tag queries by name, on "Data_Base", parameters unbound: Q_TagsCTe (id_cte, hashCSRT), Q_TagsCTeInfNFe,
// Q_TagsCTeInfOutros, Q_TagsCTeCompPrest, Q_TagsCTeCarga, Q_TagsCTeSeguro, Q_CTeDocAnteeriorEmissor,
// Q_CteDocAnterior, Q_TagsCTeDocMultimodal, Q_TagsCTeComplemento, Q_TagsCTeComplementoCompPrest
// (id_cte_complemento), Q_TagsCTeValePedagio, Q_TagsCTeVeiculos, Q_TagsCTeMotoristas (each id_cte).
// Throws for another name.
std::unique_ptr<db::Query> tagQueryCTe(const QString& name);

// Builds the text of cte.id_cte into cte.CTe, sets cte.chave_acesso to the key read back from the text
// and stores the text (gravarTX2CTe) after completar, when given, added its lines. Throws "Atenção! A Chave
// de acesso não foi gerada corretamente!" when the text carries no key, the query's error when a tag query
// fails, and a message when the company sends the CSRT hash but the installation has no CSRT for it;
// nothing is stored then.
void gerarTX2CTe(TCTe& cte, const std::function<void(TCTe&)>& completar = {});

// Stores the text of cte.CTe in arquivo_tx2 of the CTe row. A failure is dropped; inside an open
// transaction it is undone to a savepoint, so the transaction goes on.
void gravarTX2CTe(const TCTe& cte);

// The tag checks of one CTe; writes what it finds to the log and returns false when a check failed.
bool validarTagsCTe(const QString& chave, double id_cte, const EscreveLog& log);
// True for an empty text and for a text that starts a pair of the state codes.
bool validarUF(const QString& uf);

} // namespace edoc
