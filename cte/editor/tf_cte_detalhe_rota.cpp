// The carrier route of the CTe: typed, searched, registered, and the default one from the parties'
// postal codes. A route is accepted when its two cities are those of the CTe's origin and destination
// postal codes, in either direction, active or not.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "cte/routes/tf_rota_transportadora.h"
#include "cte/routes/tf_rota_transportadora_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>
#include <stdexcept>

namespace cte {

namespace {

// The cities of route R against the bound postal codes, in both directions.
const char* const kAccepted = R"sql(
    ((EXISTS (SELECT 1 FROM TALMO_FIN.CEP CO WHERE CO.CODIGO_CIDADE = R.ID_CIDADE_ORIGEM AND CO.CEP = :CEP_ORIGEM)
      AND EXISTS (SELECT 1 FROM TALMO_FIN.CEP CD WHERE CD.CODIGO_CIDADE = R.ID_CIDADE_DESTINO AND CD.CEP = :CEP_DESTINO))
  OR (EXISTS (SELECT 1 FROM TALMO_FIN.CEP CO WHERE CO.CODIGO_CIDADE = R.ID_CIDADE_ORIGEM AND CO.CEP = :CEP_DESTINO)
      AND EXISTS (SELECT 1 FROM TALMO_FIN.CEP CD WHERE CD.CODIGO_CIDADE = R.ID_CIDADE_DESTINO AND CD.CEP = :CEP_ORIGEM)))
)sql";

// A field counts as empty when it is null, an empty string or only blanks, so a postal code of "
// " falls through to the other party just as a null one does.
bool campoRotaVazio(const db::Field& f) { return f.isNull() || f.asString().trimmed().isEmpty(); }

} // namespace

void TF_CteDetalhe::setupRoute()
{
    edtRota->onExit = [this] { edtRotaExit(); };
    edtRota->onKeyDown = [this](int& key, ui::ShiftState) { edtRotaKeyDown(key); };
    btnRota->onClick = [this] { btnRotaClick(); };
    btnNovaRota->onClick = [this] { btnNovaRotaClick(); };
}

// Each side is chosen by the postal code itself: the dispatcher's when it is filled, otherwise the
// sender's, and likewise the receiving party's before the recipient's. The two sides are decided
// apart, so a CTe with a dispatcher and no receiving party runs from EXPEDIDOR_CEP to
// DESTINATARIO_CEP. Both the check and the search take their codes from here, so a route the
// search offers is judged by the same pair.
void TF_CteDetalhe::routePostalCodes(QVariant& origem, QVariant& destino) const
{
    const db::Field& expedidor = field("EXPEDIDOR_CEP");
    const db::Field& recebedor = field("RECEBEDOR_CEP");
    origem = (campoRotaVazio(expedidor) ? field("REMETENTE_CEP") : expedidor).value();
    destino = (campoRotaVazio(recebedor) ? field("DESTINATARIO_CEP") : recebedor).value();
}

// Checks the route key now in the row and fills in its description and distance. It runs when the
// edit is left, and the search, the registration and the default route also call it after writing
// a key, so its warning and abort reach those callers too.
void TF_CteDetalhe::edtRotaExit()
{
    db::Field& rota = field("ID_ROTA_TRANSPORTADORA");
    // The flag is read and lowered before the first return, so it colours one check only. If it
    // stayed up, a later mistyped code would get the message meant for a route just registered.
    const bool aposNovaRota = rotaAposNovaRota;
    rotaAposNovaRota = false;
    // Having no route is allowed: the description and distance of the former one go, without a
    // warning.
    if (campoRotaVazio(rota)) {
        field("DESCRICAO_ROTA").clear();
        field("DISTANCIA_ROTA").clear();
        return;
    }
    QVariant origem, destino;
    routePostalCodes(origem, destino);
    db::Query q;
    // The fragment names the route table R and uses each postal code twice, so the alias must stay
    // R and the two names are bound once each. A route from city A to city B also passes for a CTe
    // from B to A, through the second half of the OR. A null postal code equals nothing in SQL, so
    // with either one missing no route is accepted.
    q.setSql(QStringLiteral("SELECT R.DESCRICAO, R.KM FROM TALMO_FIS.ROTA_TRANSPORTADORA R "
                            "WHERE R.ID_ROTA_TRANSPORTADORA = :ID_ROTA_TRANSPORTADORA AND ")
             + QString::fromUtf8(kAccepted));
    q.params().setValue(QStringLiteral("ID_ROTA_TRANSPORTADORA"), rota.value());
    q.params().setValue(QStringLiteral("CEP_ORIGEM"), origem);
    q.params().setValue(QStringLiteral("CEP_DESTINO"), destino);
    q.open();
    if (!q.isEmpty()) {
        field("DESCRICAO_ROTA").setValue(q.fieldByName(QStringLiteral("DESCRICAO")).value());
        field("DISTANCIA_ROTA").setValue(q.fieldByName(QStringLiteral("KM")).value());
        return;
    }
    // The refused key stays in ID_ROTA_TRANSPORTADORA so that it can be corrected; just the texts
    // that would describe another route are emptied.
    field("DESCRICAO_ROTA").clear();
    field("DISTANCIA_ROTA").clear();
    editor_detail::warn(aposNovaRota ? QStringLiteral("ATENÇÃO! A Rota Cadastrada deverá ter como Cidade Origem e "
                                                      "Cidade Destino as cidades do Expedidor e Recebedor, por "
                                                      "favor verifique!")
                                     : QStringLiteral("ATENÇÃO! Rota não localizado, por favor verifique!"));
    // Focus goes back to the edit before the abort, because nothing after the abort runs.
    if (edtRota->canFocus())
        edtRota->setFocus();
    ui::abort();
}

void TF_CteDetalhe::edtRotaKeyDown(int& Key) { F_Cte.ApertaF3(Key, btnRota); }

void TF_CteDetalhe::btnRotaClick()
{
    if (!btnRota->enabled())
        return;
    if (edtRota->canFocus())
        edtRota->setFocus();
    QVariant origem, destino;
    routePostalCodes(origem, destino);
    // The search receives these parameters by address, so they must live until Open returns. Each
    // is added under its name before its value is set by that name.
    db::Params bound;
    bound.add(db::Param(QStringLiteral("CEP_ORIGEM")));
    bound.setValue(QStringLiteral("CEP_ORIGEM"), origem);
    bound.add(db::Param(QStringLiteral("CEP_DESTINO")));
    bound.setValue(QStringLiteral("CEP_DESTINO"), destino);
    // The key comes first because result 1 of the search is what gets written to the row. The
    // outer CO and CD are cities, while the subqueries of the accepted condition declare their own
    // CO and CD for postal codes, and the inner names win there. The inner joins leave out a route
    // whose city is not in CIDADE.
    const QString sql = QStringLiteral("SELECT R.ID_ROTA_TRANSPORTADORA \"Código\", R.DESCRICAO \"Descrição\", "
                                       "R.KM \"Distância (Km)\", CO.DESCRICAO || '/' || CO.UF \"Origem\", "
                                       "CD.DESCRICAO || '/' || CD.UF \"Destino\" "
                                       "FROM TALMO_FIS.ROTA_TRANSPORTADORA R "
                                       "JOIN TALMO_FIN.CIDADE CO ON CO.ID_CIDADE = R.ID_CIDADE_ORIGEM "
                                       "JOIN TALMO_FIN.CIDADE CD ON CD.ID_CIDADE = R.ID_CIDADE_DESTINO WHERE ")
                        + QString::fromUtf8(kAccepted);
    // the register's search (result 1, column 2, "Contendo", word search) with the postal codes bound
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    const QVariant chosen = frame::F_PesquisaGlobal5->Open(sql, 1, 2, 3, frame::pgWordSearch, QString(), &bound);
    if (edtRota->canFocus())
        edtRota->setFocus();
    // A null result means nothing was picked, and the route already in the row stays as it was.
    if (db::isNull(chosen))
        return;
    frame::writeField(*edtRota, chosen);
    // The focus was set before the key was written, so the check is called here to load the
    // description and distance of the chosen route.
    edtRotaExit();
}

void TF_CteDetalhe::btnNovaRotaClick()
{
    if (!btnNovaRota->enabled())
        return;
    TF_RotaTransportadora* registro = rotaTransportadoraCreation().create();
    // The register is freed on each way out, including an abort raised by the check at the end.
    const auto release = qScopeGuard([registro] { registro->free(); });
    registro->MainTable->open();
    // Cleared before the insert starts, so a key found afterwards can only come from this run and
    // not from an earlier save.
    registro->F_RotaTransportadoraDetalhe->idRotaGravada = QVariant();
    registro->B_NovoClick();
    // the key the new route's insert drew, once its save committed
    const QVariant nova = registro->F_RotaTransportadoraDetalhe->idRotaGravada;
    if (nova.isNull())
        return;
    field("ID_ROTA_TRANSPORTADORA").setValue(nova);
    // Raised right before the check, which lowers it again. A new route between other cities is
    // already saved in its register by then; the check merely refuses it for this CTe, with the
    // message about the cities.
    rotaAposNovaRota = true;
    edtRotaExit();
}

// Asks the database for the route between the parties and then passes it through the same check as
// a typed one. Here the party is chosen by its entity code, whereas routePostalCodes goes by the
// postal code: a dispatcher without a CEP sends a null origin to the function, but the check that
// follows uses the sender's CEP.
void TF_CteDetalhe::localizaRotaDefault()
{
    // the parties that take part: a dispatcher or receiving party that is there counts, even without a CEP
    const QVariant origem =
        field(campoRotaVazio(field("EXPEDIDOR_CODIGO_ENTIDADE")) ? "REMETENTE_CEP" : "EXPEDIDOR_CEP").value();
    const QVariant destino =
        field(campoRotaVazio(field("RECEBEDOR_CODIGO_ENTIDADE")) ? "DESTINATARIO_CEP" : "RECEBEDOR_CEP").value();
    db::Query q;
    q.setSql(QStringLiteral("SELECT pkg_cte.busca_rota_transportadora(NULL, NULL, :CEP_ORIGEM, "
                            ":CEP_DESTINO) ID FROM DUAL"));
    q.params().setValue(QStringLiteral("CEP_ORIGEM"), origem);
    q.params().setValue(QStringLiteral("CEP_DESTINO"), destino);
    q.open();
    // A function selected from DUAL gives one row, so no test for an empty result is needed. When
    // it finds no route the null overwrites the former key, and the check then clears the
    // description and distance.
    field("ID_ROTA_TRANSPORTADORA").setValue(q.fieldByName(QStringLiteral("ID")).value());
    edtRotaExit();
}

} // namespace cte
