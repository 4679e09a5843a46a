// The group "Viagem" of the review: the CTe order and the trip, their searches and checks, and the trip
// that an order's trip order gives.
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/import/cte_importacao_revisao_sql.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>
#include <utility>

namespace cte {

using namespace editor_detail;

namespace {

// The opposite of a blank field. Zero counts as a value here, so an order or trip typed as 0 is
// looked up like any other code.
bool temValor(const db::Field& f) { return !f.isNull() && !f.asString().trimmed().isEmpty(); }

// Returns the chosen code, or null when the user cancels, which the callers must test. The shared
// search window has to exist already; without it the search ends in an exception.
QVariant pesquisa(const QString& sql)
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    return frame::F_PesquisaGlobal5->Open(sql, 1, 2, 3, frame::pgWordSearch, QString());
}

// Whether the list restricted to one code has a row.
bool existe(const QString& sql, const QString& parametro, const QString& codigo)
{
    db::Query q;
    q.setSql(sql);
    q.paramByName(parametro).setAsString(codigo);
    q.open();
    return !q.isEmpty();
}

} // namespace

void TF_CteImportarArquivoXMLDetalhe::ligaViagem()
{
    B_Pedido->onClick = [this] { B_PedidoClick(); };
    B_Viagem->onClick = [this] { B_ViagemClick(); };
    edtPedido->onExit = [this] { edtPedidoExit(); };
    edtViagem->onExit = [this] { edtViagemExit(); };
    // F3 searches as "..." does, and not while the button is off (a trip given by the order)
    for (auto [edit, botao] : {std::pair{edtPedido, B_Pedido}, std::pair{edtViagem, B_Viagem}}) {
        // The button pointer is captured by copy, because the loop's own variables are gone by the
        // time a key is pressed.
        edit->onKeyDown = [botao](int& key, ui::ShiftState) {
            if (botao->enabled())
                frame::runSearchOnF3(key, botao);
        };
    }
}

// Read-only edit and disabled button go together: edtViagemExit skips its check on a read-only
// edit, and the F3 handler does nothing while the button is off.
void TF_CteImportarArquivoXMLDetalhe::liberaViagem(bool livre)
{
    edtViagem->setReadOnly(!livre);
    B_Viagem->setEnabled(livre);
}

void TF_CteImportarArquivoXMLDetalhe::B_PedidoClick()
{
    // False asks for the full list. edtPedidoExit passes true to get the list limited by the
    // PEDIDO parameter.
    const QVariant escolhido = pesquisa(revisao_sql::pedidos(false));
    if (!db::isNull(escolhido)) {
        frame::writeField(*edtPedido, escolhido);
        AtualizaCampo(QStringLiteral("ID_CTE_PEDIDO"));
    }
    // also when cancelled: the trip follows the order in the row
    BuscaViagemPedido(campo("ID_CTE_PEDIDO").value());
}

void TF_CteImportarArquivoXMLDetalhe::B_ViagemClick()
{
    const QVariant escolhido = pesquisa(revisao_sql::viagens(false));
    if (db::isNull(escolhido))
        return;
    frame::writeField(*edtViagem, escolhido);
    AtualizaCampo(QStringLiteral("ID_CTE_VIAGEM"));
}

// Three ways out: a known order is stored and brings its trip, an unknown one clears the trip and
// keeps the user in the field, and an empty one frees the trip for typing.
void TF_CteImportarArquivoXMLDetalhe::edtPedidoExit()
{
    db::Field& pedido = campo("ID_CTE_PEDIDO");
    if (temValor(pedido)) {
        const QString codigo = pedido.asString().trimmed();
        if (existe(revisao_sql::pedidos(true), QStringLiteral("PEDIDO"), codigo)) {
            // Stores the trimmed code as a number, so " 15 " becomes 15 before the row is written
            // and the trip is searched.
            pedido.setValue(codigo.toLongLong());
            AtualizaCampo(QStringLiteral("ID_CTE_PEDIDO"));
            BuscaViagemPedido(pedido.value());
            return;
        }
        warn(QStringLiteral("Pedido Não Localizado, ou não Cadastrado, Verifique!"));
        if (temValor(campo("ID_CTE_VIAGEM"))) {
            campo("ID_CTE_VIAGEM").clear();
            AtualizaCampo(QStringLiteral("ID_CTE_VIAGEM"));
        }
        liberaViagem(true);
        edtPedido->setFocus();
        // Abandons the exit, so the handling of an empty order below does not run for an unknown
        // one. The trip must therefore be cleared and freed before this call.
        ui::abort();
    }
    // Erasing order 15 leaves null against an old 15, so the trip it brought is cleared. If the
    // order was empty before as well, nothing changed and a trip typed by hand stays.
    if (alteradoDesdeGravacao("ID_CTE_PEDIDO") && temValor(campo("ID_CTE_VIAGEM"))) {
        campo("ID_CTE_VIAGEM").clear();
        AtualizaCampo(QStringLiteral("ID_CTE_VIAGEM"));
    }
    liberaViagem(true);
}

void TF_CteImportarArquivoXMLDetalhe::edtViagemExit()
{
    // An empty trip is accepted without a message. A read-only one came from the order and needs
    // no check of its own.
    if (!temValor(campo("ID_CTE_VIAGEM")) || edtViagem->readOnly())
        return;
    const QString codigo = campo("ID_CTE_VIAGEM").asString().trimmed();
    if (!existe(revisao_sql::viagens(true), QStringLiteral("VIAGEM"), codigo)) {
        warn(QStringLiteral("Viagem Não Encontrada, ou Não Cadastrada, Verifique!"));
        edtViagem->setFocus();
        ui::abort();
    }
    campo("ID_CTE_VIAGEM").setValue(codigo.toLongLong());
    AtualizaCampo(QStringLiteral("ID_CTE_VIAGEM"));
}

void TF_CteImportarArquivoXMLDetalhe::BuscaViagemPedido(const QVariant& IdPedido)
{
    db::Query q;
    q.setSql(revisao_sql::viagemDoPedido());
    q.paramByName(QStringLiteral("ID_CTE_PEDIDO")).setValue(IdPedido);
    q.open();
    // When several trips match, the first row is taken. Both ids are set before the single
    // AtualizaCampo, which writes them together, and the trip is then locked to the order.
    if (!q.isEmpty()) {
        campo("ID_CTE_VIAGEM").setValue(q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).value());
        campo("ID_CTE_VIAGEM_PEDIDO").setValue(q.fieldByName(QStringLiteral("ID_CTE_VIAGEM_PEDIDO")).value());
        AtualizaCampo(QStringLiteral("ID_CTE_VIAGEM"));
        liberaViagem(false);
        return;
    }
    // An order without a trip drops whatever trip the row had. ID_CTE_VIAGEM_PEDIDO gets 0 and not
    // null, and the trip can then be typed.
    campo("ID_CTE_VIAGEM").clear();
    campo("ID_CTE_VIAGEM_PEDIDO").setValue(0);
    AtualizaCampo(QStringLiteral("ID_CTE_VIAGEM"));
    liberaViagem(true);
}

} // namespace cte
