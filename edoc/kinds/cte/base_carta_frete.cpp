// What both managers share of the freight letters: the letters of the selected CTe printed or previewed,
// each emission recorded in the same transaction as its print, and the controlled reprint.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/dialogs/tf_reimpressao_carta_frete.h"
#include "edoc/printing/carta_frete.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/report/document.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/messages.h"
#include <QImage>
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {

namespace {

// An open query keeps the rows it was read with, so it is closed first to run again on the id
// lists as they now stand.
void reabrirCarta(db::Query& q)
{
    q.close();
    q.open();
}

} // namespace

void TF_eDoc_Base::imprimirCartasFrete(bool p_imprimir)
{
    // Lists 5 and 6 are emptied first, or CTe left from an earlier print would join this one.
    frame::LimpaClausulaIn(5);
    frame::LimpaClausulaIn(6);
    habilitarBotoes(false, false);
    const auto religa = qScopeGuard([this] { habilitarBotoes(true, true); });
    db::Query& selecao = *selecionarCTe();
    if (!selecao.active() || selecao.isEmpty()) {
        frame::aviso(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        ui::abort();
    }
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // A column the selection lacks reads as empty text instead of failing.
        const auto texto = [&selecao](const char* n) {
            db::Field* f = selecao.findField(QLatin1String(n));
            return f ? f->asString() : QString();
        };
        // Form 1 (Normal) needs an authorised CTe; other forms pass in whatever situation they
        // are. So "D" with form "1" is warned about and skipped while the loop goes on, and "D"
        // with form "5" goes to the lists.
        if (texto("SITUACAO") != QLatin1String("A") && texto("FORMA_EMISSAO") == QLatin1String("1")) {
            frame::aviso(QStringLiteral("O CT-e ") + texto("NUMERO_DOCUMENTO")
                         + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."));
            continue;
        }
        // IMPRESSA looks at the CTe's first letter alone. The choice of list does not settle how
        // its letters print, because cartaFrete reads both lists and sorts each letter by its own
        // emissions.
        frame::InsereClausulaIn(texto("IMPRESSA") == QLatin1String("1") ? 5 : 6,
                                QVariant(selecao.fieldByName(QStringLiteral("ID_CTE")).value().toLongLong()));
    }
    // Both queries are opened before any emission is recorded. Opened later, Q_CartaFreteImpressa
    // would also bring the letters printed just below and send them out again as reprints.
    reabrirCarta(*Q_CartaFreteImpressa);
    reabrirCarta(*Q_CartaFrete);
    if (!Q_CartaFrete->isEmpty()) {
        const std::vector<CartaFrete> cartas = cartasFrete(*Q_CartaFrete);
        // The emissions stand only with the print: a failure undoes them.
        db::Transaction transacao(frame::ConexaoPrincipal());
        // All letters are recorded before the report goes out, so one refusal stops the whole
        // batch: with three letters and the second already printed elsewhere, none is printed and
        // nothing is committed.
        for (const CartaFrete& c : cartas)
            registraEmissaoCartaFrete(c.sequencial, c.numero, false);
        saidaRelatorio(documentoCartaFrete(cartas, false, logotipoRelatorio(QStringLiteral("ppCartaFrete"))), p_imprimir);
        transacao.commit();
    }
    // The reprint has a transaction of its own; if it fails or is cancelled, the first prints
    // above stay recorded.
    if (!Q_CartaFreteImpressa->isEmpty())
        reimprimeCartaFrete(p_imprimir);
}

// Needs the caller's open transaction: the row lock lasts until that transaction ends, which is
// what makes the second station wait. With reimpressao true the count does not matter, as such a
// letter already has emissions.
void TF_eDoc_Base::registraEmissaoCartaFrete(double sequencial_carta_frete, const QString& numero, bool reimpressao)
{
    // The letter's row locked: a second station printing it meanwhile waits, then finds this emission.
    db::Query trava(QStringLiteral("Q_TravaCartaFrete"));
    trava.setSql(QStringLiteral("SELECT 1 FROM TALMO_FIS.CTE_CARTA_FRETE WHERE SEQUENCIAL_CARTA_FRETE = :SEQUENCIAL FOR UPDATE"));
    trava.paramByName(QStringLiteral("SEQUENCIAL")).setAsInteger(qint64(sequencial_carta_frete));
    trava.open();
    // Counted after the lock, in a statement of its own: it sees what the other station committed.
    db::Query emitidas(QStringLiteral("Q_EmissoesCartaFrete"));
    emitidas.setSql(QStringLiteral("SELECT COUNT(*) EMISSOES FROM TALMO_FIS.CTE_CARTA_FRETE_EMISSAO"
                                   " WHERE ID_CTE_CARTA_FRETE = :SEQUENCIAL"));
    emitidas.paramByName(QStringLiteral("SEQUENCIAL")).setAsInteger(qint64(sequencial_carta_frete));
    emitidas.open();
    // A first print of a letter another station printed in the meantime: nothing goes out as valid twice.
    if (!reimpressao && emitidas.fieldByName(QStringLiteral("EMISSOES")).asInteger() > 0)
        throw std::runtime_error(QStringLiteral("A Carta Frete Nº %1 acabou de ser impressa em outra estação: nada "
                                                "foi impresso. Imprima novamente para reimprimi-la.")
                                     .arg(numero)
                                     .toStdString());
    db::Query q(QStringLiteral("qryImpressaocartaFrete"));
    // LOCALTIMESTAMP is the transaction's start, so letters of one batch share the same DATA, to
    // the second. A rollback does not give sequence numbers back, so gaps in the ids are normal.
    q.setSql(QStringLiteral("INSERT INTO TALMO_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE,"
                            " USUARIO, DATA) VALUES (NEXTVAL('TALMO_FIS.SQ_CTE_CARTA_FRETE_EMISSAO'), :SEQUENCIAL,"
                            " SESSION_USER, LOCALTIMESTAMP(0))"));
    q.paramByName(QStringLiteral("SEQUENCIAL")).setAsInteger(qint64(sequencial_carta_frete));
    q.execSql();
}

// Works on Q_CartaFreteImpressa as the caller opened it. A user missing from
// PARAMETROS_USUARIO_2VIA gets the semValor copy at once, with no dialog and no emission; a listed
// user may cancel, take the same copy as a draft, or make a full reprint, which is recorded.
void TF_eDoc_Base::reimprimeCartaFrete(bool p_imprimir)
{
    const std::vector<CartaFrete> cartas = cartasFrete(*Q_CartaFreteImpressa);
    db::Query autorizado(QStringLiteral("Q_UsuarioSegundaVia"));
    autorizado.setSql(QStringLiteral("SELECT 1 FROM TALMO_FIS.PARAMETROS_USUARIO_2VIA WHERE UPPER(USUARIO) = UPPER(SESSION_USER)"));
    autorizado.open();
    if (autorizado.isEmpty()) {
        imprimeRelatorioCartaFrete(cartas, true, p_imprimir);
        return;
    }
    QStringList numeros;
    // first() rewinds the query, whatever row cartasFrete left it on.
    for (Q_CartaFreteImpressa->first(); !Q_CartaFreteImpressa->eof(); Q_CartaFreteImpressa->next())
        numeros << QString::number(Q_CartaFreteImpressa->fieldByName(QStringLiteral("NUMERO_CARTA_FRETE")).asInteger());
    TF_ReimpressaoCartaFrete dialogo(numeros.join(QStringLiteral(", ")), this);
    if (dialogo.showModal() != ui::mrOk)
        return;
    if (dialogo.chkRascunho->checked()) {
        imprimeRelatorioCartaFrete(cartas, true, p_imprimir);
        return;
    }
    // Recorded before printing, as in the first print, and committed only once the report has gone
    // out.
    db::Transaction transacao(frame::ConexaoPrincipal());
    for (const CartaFrete& c : cartas)
        registraEmissaoCartaFrete(c.sequencial, c.numero, true);
    imprimeRelatorioCartaFrete(cartas, false, p_imprimir);
    transacao.commit();
}

void TF_eDoc_Base::imprimeRelatorioCartaFrete(const std::vector<CartaFrete>& cartas, bool semValor, bool p_imprimir)
{
    saidaRelatorio(documentoCartaFrete(cartas, semValor, logotipoRelatorio(QStringLiteral("ppCartaFrete"))), p_imprimir);
}

} // namespace edoc
