// The pieces of a CTe send both managers' roads walk the same way: the selection in the grid's order, the
// error of an operation on it, the tag checks' log and the contingency reason the send check asks.
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/kinds/cte/envio_selecao.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <QHash>
#include <QSet>

namespace edoc {

namespace {
// Names both the selection's field and the grid's column; ctesNaOrdemDaGrade matches the two by
// it.
const QString kIdCte = QStringLiteral("ID_CTE");
}

// Copies the rows out, so callers can go on with the list even if the query is reopened meanwhile.
// The query is left at its end.
QList<CTeSelecionado> ctesDaSelecao(db::Query& selecao)
{
    QList<CTeSelecionado> out;
    for (selecao.first(); !selecao.eof(); selecao.next())
        out.push_back({int(selecao.fieldByName(kIdCte).asInteger()),
                       selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                       selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()});
    return out;
}

// The selection comes sorted by ID_CTE, not as the user sees it, so the grid's rows give the
// order. With 10, 11 and 12 selected and a grid showing 12, 10, 10, 11, the result is 12, 10, 11.
// A selected CTe with no row in the grid is left out.
QList<CTeSelecionado> ctesNaOrdemDaGrade(const TF_eDoc_Base& janela, db::Query& selecao)
{
    ui::GridView* grade = janela.gradeCTeDaAba();
    QHash<qint64, CTeSelecionado> porId;
    for (const CTeSelecionado& c : ctesDaSelecao(selecao))
        porId.insert(c.id_cte, c);
    QList<CTeSelecionado> ordem;
    QSet<qint64> vistos;
    for (int linha = 0; linha < grade->rowCount(); ++linha) {
        const qint64 id = grade->rowValue(linha, kIdCte).toLongLong();
        if (porId.contains(id) && !vistos.contains(id)) {
            vistos.insert(id);
            ordem << porId.value(id);
        }
    }
    return ordem;
}

// Errors end here: the selection is restored, the message goes to the log in red and the caller
// carries on as if the operation had returned. An abort passes through with neither.
void naSelecaoCTe(TF_eDoc_Base& janela, db::Query& selecao, const std::function<void()>& operacao)
{
    try {
        operacao();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.restaurarSelecaoCTe(selecao);
        janela.exibirLog(QString::fromUtf8(e.what()), ui::colorFromName(QStringLiteral("clRed")));
    }
}

// antes may be empty, but resolver and depois must be set. An error in one CTe ends the walk: the
// ones after it are not resolved and depois does not run.
void resolverSelecaoCTe(TF_eDoc_Base& janela, db::Query& selecao, const std::function<void()>& antes,
                        const std::function<void(const CTeSelecionado&)>& resolver, const std::function<void()>& depois)
{
    janela.RichProgresso_->clear();
    if (janela.obterFormaEmissaoCTe().codigo != 1) {
        ui::messageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    naSelecaoCTe(janela, selecao, [&] {
        if (!janela.verificaSelecaoEnvioCTe(QStringLiteral("R")))
            return;
        if (antes && selecao.active() && !selecao.isEmpty())
            antes();
        // Walks a copy of the selection, so resolver may reopen the query without losing its
        // place.
        for (const CTeSelecionado& c : ctesDaSelecao(selecao)) {
            resolver(c);
            janela.exibirLog(QString(), ui::colorFromName(QStringLiteral("clBlack")));
        }
        depois();
    });
}

// The function returned holds the window's pointer and must not outlive it. Any colour but
// Vermelho is written in black.
EscreveLog TF_eDoc_Base::escreveLog()
{
    return [this](const QString& linha, CorLog cor) {
        exibirLog(linha, ui::colorFromName(cor == CorLog::Vermelho ? QStringLiteral("clRed") : QStringLiteral("clBlack")));
    };
}

// On false the situation was not changed and the user has been told, so the caller must leave this
// CTe out of the send.
bool marcarCTeEmProcessamento(TF_eDoc_Base& janela, const CTeSelecionado& cte, TCTe* comForma)
{
    if (janela.setarSituacaoCTeProcessamento(cte.id_cte, true, comForma))
        return true;
    janela.exibirLog(
        QStringLiteral("CTe %1 não foi enviado: ele não está mais fechado e em Digitação.").arg(cte.numero),
        ui::colorFromName(QStringLiteral("clRed")));
    return false;
}

namespace {

// A CTe left in processing without what the authority should have told: the user resolves it, never sends it again.
void exibirCTeAResolver(TF_eDoc_Base& janela, const QString& numero, const QString& semO)
{
    // Both values go in one arg call, so a percent mark inside the number is not taken for the
    // second placeholder.
    janela.exibirLog(QStringLiteral("CTe %1 ficou em Processamento sem %2 da SEFAZ. Utilize o botão Resolver para "
                                    "consultá-lo; não o envie novamente.")
                         .arg(numero, semO),
                     ui::colorFromName(QStringLiteral("clRed")));
}

} // namespace

void exibirCTeSemResposta(TF_eDoc_Base& janela, const QString& numero)
{
    exibirCTeAResolver(janela, numero, QStringLiteral("a resposta"));
}

void exibirCTeEmProcessamento(TF_eDoc_Base& janela, const QString& numero)
{
    exibirCTeAResolver(janela, numero, QStringLiteral("a autorização"));
}

// Compares the description, not code 5, so it has to stay equal to the caption in the mode list; a
// renamed caption would stop the reason being asked.
bool TF_eDoc_Base::exigeMotivoContingenciaCTe(const TFormaEmissao& forma) const
{
    return forma.descricao == QLatin1String("FS-DA");
}

} // namespace edoc
