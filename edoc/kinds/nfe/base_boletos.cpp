// The managers as the slip windows see them, the slip window's creation point, and the bank slips of an
// invoicing: the engine chosen by the titles' account, the homologation test, the slip data and the hand-over
// to the slip window or to the bank-slip web service.
#include "edoc/api/boletos_faturamento.h"
#include "edoc/api/native_manager.h"
#include "edoc/api/server_manager.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/wait_cursor.h"
#include <QDate>
#include <QScopeGuard>

namespace edoc {

using frame::mensagemDe;
using frame::preto;
using frame::verde;
using frame::vermelho;

bool TF_eDoc_Base::gerenciadorExibido() const { return visible(); }

// A tab that was never created counts as hidden, so callers may ask before the window is complete.
bool TF_eDoc_Base::abaNFeVisivel() const { return TabSheetNFe && TabSheetNFe->tabVisible(); }

bool TF_eDoc_Base::abaNFSeVisivel() const { return TabSheetNFSe && TabSheetNFSe->tabVisible(); }

// Null when no server manager is active or when the active one does not implement
// GerenciadorBoletos; callers have to test the result.
GerenciadorBoletos* gerenciadorServidorBoletos() { return dynamic_cast<GerenciadorBoletos*>(activeServerManager()); }

// The same rule for the native manager: null when none is active or when it lacks the interface.
GerenciadorBoletos* gerenciadorNativoBoletos() { return dynamic_cast<GerenciadorBoletos*>(activeNativeManager()); }

// The point is a function-local static, built on the first call. Whoever installs the window and
// whoever creates it reach the same object, whatever the order in which the program's units are
// initialised.
frame::CreationPoint<BoletosFaturamento*, ui::Form*>& boletosFaturamentoCreation()
{
    static frame::CreationPoint<BoletosFaturamento*, ui::Form*> point(QStringLiteral("TF_eDocImpressaoBoleto"));
    return point;
}

// The inclusion of slips at the web service, reached through a point so that this code needs no
// link to its implementation. enviarBoletosPlugBoleto passes it the slip data, the bank remarks
// and the progress box.
frame::CreationPoint<void, db::Dataset&, db::Dataset&, ui::RichLog*>& incluirBoletosPlugBoletoSlot()
{
    static frame::CreationPoint<void, db::Dataset&, db::Dataset&, ui::RichLog*> point(
        QStringLiteral("IncluirBoletosPlugBoleto"));
    return point;
}

// imprimirBoletosPlugBoleto calls this before it opens the slip window, so the slips are consulted
// before one is shown.
frame::CreationPoint<void, db::Dataset&, const QString&, const QString&, const QString&>& consultarBoletoPlugBoletoSlot()
{
    static frame::CreationPoint<void, db::Dataset&, const QString&, const QString&, const QString&> point(
        QStringLiteral("ConsultarBoletoPlugBoleto"));
    return point;
}

// Takes the title's sequential and returns nothing: the new bank number is seen only by reading
// the slip data again.
frame::CreationPoint<void, double>& gerarNossoNumeroTituloSlot()
{
    static frame::CreationPoint<void, double> point(QStringLiteral("GerarNossoNumeroTitulo"));
    return point;
}

// Given a query's name, returns its SQL text. It carries the same name as the slip window's point,
// but it is a separate object with another signature, so installing one does not install the
// other.
frame::CreationPoint<QString, const QString&>& sqlBoletosFaturamentoSlot()
{
    static frame::CreationPoint<QString, const QString&> point(QStringLiteral("TF_eDocImpressaoBoleto"));
    return point;
}

namespace {

// Closing first makes the open run beforeOpen again, and that is where these queries refill their
// clause lists and parameters.
void reabrir(db::Query& q)
{
    q.close();
    q.open();
}

// Lists 7 and 9 (the slip engine's road), and 9, 10, 12 and 13 (the web service's).
constexpr int kListasMotor[] = {7, 9};
// List 9 belongs to both roads, so clearing either set empties it for the other as well.
constexpr int kListasPlugBoleto[] = {9, 10, 12, 13};

// The array's size is deduced, so a list number added to either constant is cleared without a
// change here.
template <size_t N>
void limpaListas(const int (&listas)[N])
{
    for (int lista : listas)
        frame::LimpaClausulaIn(lista);
}

} // namespace

// ---- the queries

void TF_eDoc_Base::criarConsultasBoletos()
{
    // The text is taken only when the slot is installed, because this runs while the queries are
    // being built and the slip window's side may be absent.
    if (sqlBoletosFaturamentoSlot().installed())
        Q_ParametrosPlugBoleto->setSql(sqlBoletosFaturamentoSlot().create(QStringLiteral("Q_ParametrosPlugBoleto")));
    Q_ParametrosPlugBoleto->beforeOpen = [this](db::Dataset& ds) { Q_ParametrosPlugBoletoBeforeOpen(ds); };

    Q_Documentos_Financeiros = add(new db::Query(QStringLiteral("Q_Documentos_Financeiros")));
    Q_Documentos_Financeiros->setSql(manager_sql::documentosFinanceiros());

    // The ticked notes of the caller's selection that are authorised (list 13), not every note of the
    // listed shipments.
    Q_NotasPlugBoleto = add(new db::Query(QStringLiteral("Q_NotasPlugBoleto")));
    Q_NotasPlugBoleto->setSql(manager_sql::notasPlugBoleto());
    Q_NotasPlugBoleto->beforeOpen = [this](db::Dataset&) {
        // Emptied before the tests below, so a closed selection leaves the list empty and not with
        // the notes of an earlier run.
        frame::LimpaClausulaIn(13);
        // Inside gerarBoletosFaturamento the caller's selection is used; outside it
        // selecaoBoletos_ is null and the manager's own ticked notes take its place.
        db::Query* selecao = selecaoBoletos_ ? selecaoBoletos_ : Q_NFeSelecionada_;
        if (!selecao || !selecao->active())
            return;
        for (selecao->first(); !selecao->eof(); selecao->next())
            if (selecao->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A"))
                frame::InsereClausulaIn(13, selecao->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value());
        // The loop leaves the selection at its end, so it is put back on the first row; the row it
        // stood on before is not restored.
        selecao->first();
    };

    Q_NotaSaidaPlugBoleto = add(new db::Query(QStringLiteral("Q_NotaSaidaPlugBoleto")));
    Q_NotaSaidaPlugBoleto->setSql(manager_sql::notaSaidaPlugBoleto());
    Q_NotaSaidaPlugBoleto->beforeOpen = [this](db::Dataset&) {
        // The note is taken from the current row of Q_NFe. With Q_NFe closed or empty a null is
        // bound, so no field is read without a row.
        Q_NotaSaidaPlugBoleto->paramByName(QStringLiteral("ID_NOTA_FISCAL"))
            .setValue(Q_NFe->active() && !Q_NFe->isEmpty() ? Q_NFe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value()
                                                            : QVariant());
    };

    Q_Obs_Bancos = add(new db::Query(QStringLiteral("Q_Obs_Bancos")));
    if (sqlBoletosFaturamentoSlot().installed())
        Q_Obs_Bancos->setSql(sqlBoletosFaturamentoSlot().create(QStringLiteral("Q_Obs_Bancos")));
    // Both parameters come from the current row of the slip data, so Q_ParametrosPlugBoleto has to
    // be open and on the right row first. The bank code is stored as text and bound as a number:
    // "001" becomes 1.
    Q_Obs_Bancos->beforeOpen = [this](db::Dataset&) {
        const db::Dataset& dados = *Q_ParametrosPlugBoleto;
        const bool linha = dados.active() && !dados.isEmpty();
        Q_Obs_Bancos->paramByName(QStringLiteral("BANCO"))
            .setValue(linha ? QVariant(dados.fieldByName(QStringLiteral("CODIGO_BANCO")).asString().toDouble()) : QVariant());
        Q_Obs_Bancos->paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
            .setValue(linha ? dados.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value() : QVariant());
    };

    Q_SolicitaPlugBoleto = add(new db::Query(QStringLiteral("Q_SolicitaPlugBoleto")));
    Q_SolicitaPlugBoleto->setSql(manager_sql::solicitaPlugBoleto());
    // List 12 receives the titles of the slip data, which must therefore still be open when this
    // query opens. If it is closed, the list stays empty.
    Q_SolicitaPlugBoleto->beforeOpen = [this](db::Dataset&) {
        frame::LimpaClausulaIn(12);
        db::Query& dados = *Q_ParametrosPlugBoleto;
        if (!dados.active())
            return;
        for (dados.first(); !dados.eof(); dados.next())
            frame::InsereClausulaIn(12, dados.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value());
        dados.first();
    };
}

// Finishes the statement just before it runs: fills the list that matches the visible tab,
// switches on the criterion block that goes with it, then adds the order and the parameters.
void TF_eDoc_Base::Q_ParametrosPlugBoletoBeforeOpen(db::Dataset&)
{
    db::Query& q = *Q_ParametrosPlugBoleto;
    const QStringList blocos{QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")};
    // Empties the list even when the source is closed, so values from an earlier opening cannot
    // reach this one.
    const auto preenche = [](int lista, db::Query& origem, const char* coluna) {
        frame::LimpaClausulaIn(lista);
        if (!origem.active())
            return;
        for (origem.first(); !origem.eof(); origem.next())
            frame::InsereClausulaIn(lista, origem.fieldByName(QString::fromLatin1(coluna)).value());
        origem.first();
    };
    // The shipment tab wins when both tabs are visible, the same precedence as in
    // abrirNotasPlugBoleto. The two must agree, or this would read a source that was not reopened.
    if (TabSheetRomaneio_->tabVisible()) {
        preenche(9, *Q_NotasPlugBoleto, "SEQUENCIAL_NOTA_SAIDA");
        // Both blocks are switched off before one is switched on, so exactly one criterion stays
        // active whatever state the text arrived in.
        frame::AlternaBlocosSQL(q, blocos, false);
        frame::AlternaBlocosSQL(q, {QStringLiteral("CRITERIO-01")}, true);
    } else if (abaNFeVisivel()) {
        preenche(10, *Q_NotaSaidaPlugBoleto, "SEQUENCIAL_TITULO_RECEBER");
        frame::AlternaBlocosSQL(q, blocos, false);
        frame::AlternaBlocosSQL(q, {QStringLiteral("CRITERIO-00")}, true);
    }
    // The order is appended to the current text, so each opening must start from the unmodified
    // SQL. reabrirParametrosPlugBoleto puts that text back; a second opening without it would
    // carry two ORDER BY clauses.
    q.setSql(q.sqlText() + QStringLiteral(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER "));
    q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(0);
    q.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void TF_eDoc_Base::abrirNotasPlugBoleto()
{
    // Has to run before reabrirParametrosPlugBoleto, whose beforeOpen walks the rows of the query
    // opened here. With neither tab visible nothing is reopened.
    if (TabSheetRomaneio_->tabVisible())
        reabrir(*Q_NotasPlugBoleto);
    else if (abaNFeVisivel())
        reabrir(*Q_NotaSaidaPlugBoleto);
}

void TF_eDoc_Base::reabrirParametrosPlugBoleto()
{
    Q_ParametrosPlugBoleto->close();
    // The text is fetched once and kept untouched in FSQLPlugBoleto. Restoring it removes the
    // ORDER BY and the block changes that the previous opening left in the query.
    if (FSQLPlugBoleto.isEmpty())
        FSQLPlugBoleto = sqlBoletosFaturamentoSlot().create(QStringLiteral("Q_ParametrosPlugBoleto"));
    Q_ParametrosPlugBoleto->setSql(FSQLPlugBoleto);
    Q_ParametrosPlugBoleto->open();
}

void TF_eDoc_Base::fecharConsultasPlugBoleto()
{
    for (db::Query* q : {Q_SolicitaPlugBoleto, Q_ParametrosPlugBoleto, Q_NotasPlugBoleto, Q_NotaSaidaPlugBoleto, Q_Obs_Bancos})
        q->close();
}

// ---- the engine

void TF_eDoc_Base::gerarBoletosFaturamento(db::Query& selecao)
{
    reabrir(selecao);
    // Set before the account's type is read, because that reading opens Q_NotasPlugBoleto, whose
    // beforeOpen looks for the selection here. The guard resets it, so no pointer to the caller's
    // query outlives the call.
    selecaoBoletos_ = &selecao;
    // Whatever the road (or none), the lists of the invoicing are left empty.
    const auto solta = qScopeGuard([this] {
        selecaoBoletos_ = nullptr;
        limpaListas(kListasMotor);
        limpaListas(kListasPlugBoleto);
    });
    const QString tipo = tipoRemessaContaBoleto();
    // "SM" goes to the slip window; "PM", "PA" and "PG" go to the web service. With another type
    // no slip is generated.
    if (tipo == QLatin1String("SM")) {
        selecao.first();
        // The first row alone decides for the whole selection: with its LINHA_DIGITAVEL filled the
        // slips are sent again, with it blank they are sent as new.
        const bool linhaDigitavel = !selecao.eof()
                                    && !selecao.fieldByName(QStringLiteral("LINHA_DIGITAVEL")).asString().trimmed().isEmpty();
        gerarEnviarBoletosOperacao(selecao, linhaDigitavel ? TOperacaoBoleto::opReenviar : TOperacaoBoleto::opEnviar);
    } else if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA") || tipo == QLatin1String("PG")) {
        enviarBoletosPlugBoleto();
    }
}

QString TF_eDoc_Base::tipoRemessaContaBoleto()
{
    // The notes are opened before the slip data that depends on them. Both stay open afterwards,
    // and the clause lists are refilled on the way, so this is more than a plain read.
    abrirNotasPlugBoleto();
    reabrirParametrosPlugBoleto();
    const db::Dataset& dados = *Q_ParametrosPlugBoleto;
    QString tipo;
    if (!dados.isEmpty()) {
        db::Query q;
        q.setSql(manager_sql::tipoRemessaConta());
        // The account is that of the first title in the slip data; titles further down have no say
        // in the type.
        q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
            .setValue(dados.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value());
        q.open();
        if (!q.isEmpty())
            tipo = q.fieldByName(QStringLiteral("TIPO_REMESSA")).asString().trimmed();
    }
    // No title, no account row or a blank type all end as "SM", so the slip window is the default
    // road.
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

void TF_eDoc_Base::gerarEnviarBoletos(db::Query& selecao, bool reenviar)
{
    gerarEnviarBoletosOperacao(selecao, reenviar ? TOperacaoBoleto::opReenviar : TOperacaoBoleto::opEnviar);
}

void TF_eDoc_Base::gerarEnviarBoletosOperacao(db::Query& selecao, TOperacaoBoleto operacao)
{
    BoletosFaturamento* janela = nullptr;
    // Runs on each way out, early returns and exceptions included. The window is captured by
    // reference because it is still null here and is created only further down.
    const auto fim = qScopeGuard([&janela] {
        limpaListas(kListasMotor);
        if (janela)
            janela->window().release();
    });
    try {
        // 1. The authorised notes of the selection (a return invoice by the window's rule, read for the company
        // of the row the selection stands on).
        const RegraDevolucao devolucao = selecao.isEmpty()
            ? RegraDevolucao::nenhuma
            : regraDevolucaoBoletos(selecao);
        frame::LimpaClausulaIn(7);
        // Overwritten on each pass, so after the loop it speaks for the last row only, whether or
        // not that row entered list 7.
        bool ultimaDevolucao = false;
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            ultimaDevolucao = marcaDevolucao(selecao, devolucao);
            if (selecao.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A")
                && entraNaLista7(selecao, devolucao))
                frame::InsereClausulaIn(7, selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value());
        }
        selecao.first();

        // 2. Their output notes that are not paid in a portfolio.
        db::Query& documentos = *Q_Documentos_Financeiros;
        // Reopened only now that list 7 holds the authorised notes, since these rows are the
        // output notes belonging to them.
        reabrir(documentos);
        bool algumaNota = false;
        for (documentos.first(); !documentos.eof(); documentos.next()) {
            if (documentos.fieldByName(QStringLiteral("DUPLICATA")).asString() != QLatin1String("S")) {
                // The flag below carries the outcome past the next step: with the shipment tab
                // visible, tipoRemessaContaBoleto empties list 9 and fills it again from
                // Q_NotasPlugBoleto.
                frame::InsereClausulaIn(9, documentos.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).value());
                algumaNota = true;
            }
        }
        // 3, 4. The slip window for the slip engine's accounts.
        if (tipoRemessaContaBoleto() != QLatin1String("SM") || !algumaNota)
            return;
        const QVariant empresa = documentos.isEmpty() ? QVariant()
                                                      : documentos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        janela = boletosFaturamentoCreation().create(this);
        janela->setEmpresa(empresa.toDouble());
        janela->setEnviaBoletoApenasSeNaoExistir(1);
        // The selection's last note a return invoice that takes slips: the slip window shows them as such.
        if (ultimaDevolucao) {
            janela->setNotaDevolucao(1);
            // Replaces the operation the caller asked for, so a send or a resend becomes a
            // display.
            operacao = TOperacaoBoleto::opVisualizar;
        }
        exibirLog(QString(), preto());
        // A failed homologation leaves here before the window is asked for anything; the guard
        // still clears the lists and releases the window.
        if (!validarHomologacaoBoletos())
            return;
        exibirLog(QStringLiteral("Iniciando geração e envio dos Boletos..."), preto());
        if (janela->GerenciarGeracaoBoleto(operacao, true, false))
            exibirLog(QStringLiteral("Geração dos Boletos Concluída..."), verde());
        else
            exibirLog(QStringLiteral("Falha no Envio dos Boletos!"), vermelho());
    } catch (const std::exception& e) {
        // 5. Written in red; the send goes on.
        exibirLog(mensagemDe(e), vermelho());
    }
}

// With this answer entraNaLista7 lets each row in and marcaDevolucao marks none, so return
// invoices are treated like other notes.
TF_eDoc_Base::RegraDevolucao TF_eDoc_Base::regraDevolucaoBoletos(db::Dataset&) { return RegraDevolucao::nenhuma; }

// Only the pair "semBoletos" and a return invoice keeps a row out. Under comBoletos the row enters
// and is marked by marcaDevolucao instead.
bool TF_eDoc_Base::entraNaLista7(db::Dataset& linha, RegraDevolucao regra)
{
    return regra != RegraDevolucao::semBoletos || !notaDeDevolucao(linha);
}

bool TF_eDoc_Base::marcaDevolucao(db::Dataset& linha, RegraDevolucao regra)
{
    return regra == RegraDevolucao::comBoletos && notaDeDevolucao(linha);
}

bool TF_eDoc_Base::notaDeDevolucao(db::Dataset& linha)
{
    // findField gives null when the selection has no ORIGEM column, and such a row counts as not
    // being a return, so selections without the column can be passed in.
    const db::Field* origem = linha.findField(QStringLiteral("ORIGEM"));
    return origem && origem->asString().trimmed() == QLatin1String("DE");
}

// MAX without a GROUP BY yields one row even when the company has no parameters, and COALESCE
// turns its null into 0. The field can therefore be read without an empty test, and a missing
// company answers false.
bool TF_eDoc_Base::utilizaDevolucaoEntradaBoleto(const QVariant& codigo_empresa)
{
    db::Query q(QStringLiteral("Q_DevolucaoEntradaBoleto"));
    q.setSql(QStringLiteral("SELECT COALESCE(MAX(DEVOLUCAO_ENTRADA_BOLETO), 0) FROM TALMO_MAT.PARAMETRO_MATERIAIS"
                            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigo_empresa);
    q.open();
    return q.field(0).asInteger() == 1;
}

bool TF_eDoc_Base::validarHomologacaoBoletos()
{
    db::Query pares;
    pares.setSql(manager_sql::homologacaoBoletos());
    pares.open();
    // No pair to test counts as a refusal, not as a pass, so no slip is generated then.
    if (pares.isEmpty())
        return false;
    for (; !pares.eof(); pares.next()) {
        // A pair whose supplier authorisation code is filled needs no homologation test and is
        // passed over.
        if (!pares.fieldByName(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).asString().trimmed().isEmpty())
            continue;
        // The first account and charge kind that fails ends the check; the pairs after it are not
        // tested.
        if (!frame::BoletoHomologado(pares.fieldByName(QStringLiteral("CONTA")).asString(), true,
                                     pares.fieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).asFloat(),
                                     pares.fieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).asFloat()))
            return false;
    }
    return true;
}

// ---- the web service

void TF_eDoc_Base::enviarBoletosPlugBoleto()
{
    // Closes the queries as well as clearing the lists, also when a step throws. The final
    // printing step reads them, so it has to stay inside this method.
    const auto fim = qScopeGuard([this] {
        limpaListas(kListasPlugBoleto);
        fecharConsultasPlugBoleto();
    });
    // 1, 2. The slip data; every title without a bank number gets one first.
    abrirNotasPlugBoleto();
    reabrirParametrosPlugBoleto();
    db::Query& dados = *Q_ParametrosPlugBoleto;
    bool gerados = false;
    for (dados.first(); !dados.eof(); dados.next()) {
        const QString numero = dados.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString().trimmed();
        // A lone "." stands for no number, just like a blank, so such a title gets one too.
        if (numero.isEmpty() || numero == QLatin1String(".")) {
            gerarNossoNumero(dados.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat());
            gerados = true;
        }
    }
    // The open rows still hold the old values, so the slip data is read again to bring in the new
    // numbers. When none was asked for, the second reading is saved.
    if (gerados)
        reabrirParametrosPlugBoleto();
    // Back to the first row before Q_Obs_Bancos opens, because its bank and account parameters are
    // taken from the row the slip data stands on.
    dados.first();

    // 3-5. The inclusion, each title its own line.
    RichProgresso_->addLine(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), preto(), false);
    {
        // The inner block limits the wait cursor to the inclusion; it is gone before the slip
        // window appears.
        ui::WaitCursor ampulheta;
        reabrir(*Q_Obs_Bancos);
        incluirBoletosPlugBoletoSlot().create(dados, *Q_Obs_Bancos, RichProgresso_);
        ui::Application::instance().waitProcessingMessages(150);
    }
    // 6. The slips fetched and the first one opened.
    imprimirBoletosPlugBoleto();
}

void TF_eDoc_Base::gerarNossoNumero(double sequencialTituloReceber)
{
    // The error is written to the log and swallowed, so one title that fails does not stop the
    // numbers of the others. The title goes through qint64 to be shown without decimals.
    try {
        gerarNossoNumeroTituloSlot().create(sequencialTituloReceber);
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral("Título %1: %2").arg(qint64(sequencialTituloReceber)).arg(mensagemDe(e)), vermelho());
    }
}

void TF_eDoc_Base::imprimirBoletosPlugBoleto()
{
    db::Query& solicita = *Q_SolicitaPlugBoleto;
    // Opening fills list 12 from the slip data, which enviarBoletosPlugBoleto still holds open at
    // this point.
    reabrir(solicita);
    if (solicita.isEmpty())
        return;
    consultarBoletoPlugBoletoSlot().create(solicita, QStringLiteral("GESTAO_VENDAS"), QStringLiteral("E-DOC"), QString());
    BoletosFaturamento* janela = boletosFaturamentoCreation().create(this);
    // Releases the window when the method ends, even if the printing throws.
    const auto solta = qScopeGuard([janela] { janela->window().release(); });
    solicita.first();
    // Only the first title returned is shown, although the consultation above received the whole
    // set.
    janela->ImprimeBoletoGerado(solicita.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat(), true);
}

} // namespace edoc
