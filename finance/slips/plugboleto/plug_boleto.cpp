/*
 * Takes slips through the web service (inclusion, consultation, printing to PDF, discarding) and
 * keeps the outcome on the title, in the stored slips and in the history. The link between the
 * steps is the title's ID_INTEGRACAO_PLUGBOLETO: inclusion writes it, consultation and printing
 * read it, so a slip must be included before it can be printed. A PDF takes three steps: the print
 * request, the protocol read from its reply and the download by that protocol. Replies are read
 * through checks that raise on a missing member, and each operation builds its own client and
 * addresses from the dataset it is given.
 */
#include "finance/slips/plugboleto/plug_boleto.h"
#include "finance/slips/plugboleto/de_dados_para_json.h"
#include "finance/slips/plugboleto/servicos_plug_boleto.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/file_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/service_error.h"
#include "platform/sys/json.h"
#include "platform/sys/machine.h"
#include "platform/ui/abort.h"
#include "platform/ui/messages.h"
#include <QColor>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace finance::slips {
namespace {

using Json = sys::json::Value;

db::Connection& conexaoOperacoes() { return db::Database::byName(u"Data_Base"_s).connection(); }

// Raises std::runtime_error, which IncluirBoletosPlugBoleto relies on to tell that a refused slip
// came without an identifier. As it does not return, callers may use the member right after their
// test.
[[noreturn]] void faltaMembro(const QString& caminho)
{
    throw std::runtime_error(u"Resposta do serviço de boletos sem o membro %1."_s.arg(caminho).toStdString());
}

// nome is the member looked up in o, caminho its whole path, used only for the error text. The
// reference points into o, so the parsed reply must outlive it.
const Json& membroObrigatorio(const Json& o, const char* nome, const QString& caminho)
{
    const Json* v = o.find(QString::fromLatin1(nome));
    if (!v)
        faltaMembro(caminho);
    return *v;
}

Json lerJson(const QByteArray& texto) { return sys::json::parse(texto); }
Json lerJson(const QString& texto) { return sys::json::parse(texto.toUtf8()); }

// The specific types are asked first for their own text; what() is the last resort, read as UTF-8
// to match the toStdString used by the throws here.
QString textoDe(const std::exception& e)
{
    if (const auto* p = dynamic_cast<const PlugBoletoErroProtocolo*>(&e))
        return p->mensagem();
    if (const auto* s = dynamic_cast<const net::ServiceError*>(&e))
        return s->message();
    if (const auto* j = dynamic_cast<const sys::json::ParseError*>(&e))
        return u"Resposta do serviço de boletos não é JSON: "_s + j->message();
    return QString::fromStdString(e.what());
}

// Identifiers go into a query each percent-encoded, the commas between them kept.
QString listaCodificada(const QStringList& ids)
{
    // Quotes are removed and each identifier is encoded on its own before the join: the ids a/b
    // and c become a%2Fb,c.
    QStringList codificados;
    for (const QString& id : ids)
        codificados << net::encodePathSegment(QString(id).remove(u'"'));
    return codificados.join(u',');
}

// The 100 ms before the download, with the window's paint events running but no input taken.
void esperarPlugBoleto(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString textoCampo(const db::Dataset& d, const QString& nome)
{
    const db::Field* f = d.findField(nome);
    return f ? f->asString() : QString();
}

double numeroCampo(const db::Dataset& d, const QString& nome)
{
    const db::Field* f = d.findField(nome);
    return f ? f->asFloat() : 0;
}

// The first slip of a consultation's _dados (a failed print's reason is read from it).
Json consultarPlugBoleto(ClientePlugBoleto& cliente, const TServicosPlugBoleto& servicos, const QString& parametro,
                         const QStringList& ids, QString* envio = nullptr, QString* retorno = nullptr)
{
    const QString url = servicos.ConsultaBoleto() + u"?"_s + parametro + u"="_s + listaCodificada(ids);
    // The address is handed out before the call and the body before it is parsed, so the caller's
    // history holds what was sent or received even when the request or the parsing raises.
    if (envio)
        *envio = url;
    const net::HttpResponse r = cliente.get(url);
    if (retorno)
        *retorno = QString::fromUtf8(r.body);
    const Json resposta = lerJson(r.body);
    const Json& dados = membroObrigatorio(resposta, "_dados", u"_dados"_s);
    // A _dados of another kind is reported as missing, so callers can use size() and at()
    // directly. The array is returned by value because resposta ends with this function.
    if (!dados.isArray())
        faltaMembro(u"_dados"_s);
    return dados;
}

QString protocoloDaSolicitacao(const QString& resposta)
{
    const Json r = lerJson(resposta);
    // The separate test gives a missing _dados its own message for the user; a missing protocolo
    // still gets the general one.
    if (!r.find(u"_dados"_s))
        throw std::runtime_error("Atenção boleto não processado! Objeto _dados não encontrado");
    return LerProtocoloPlugBoleto(r);
}

} // namespace

// Success is whatever is not an empty _sucesso list, so [] gives ERRO and a list with one entry
// gives SUCESSO. That is enough because each slip is posted alone. A missing list raises instead
// of counting as a refusal.
QString LerSituacaoInclusao(const Json& resposta)
{
    const Json& dados = membroObrigatorio(resposta, "_dados", u"_dados"_s);
    const Json& sucesso = membroObrigatorio(dados, "_sucesso", u"_dados._sucesso"_s);
    return sys::json::write(sucesso) != "[]" ? u"SUCESSO"_s : u"ERRO"_s;
}

QString LerIdIntegracaoSucesso(const Json& resposta)
{
    const Json& sucesso =
        membroObrigatorio(membroObrigatorio(resposta, "_dados", u"_dados"_s), "_sucesso", u"_dados._sucesso"_s);
    if (!sucesso.isArray() || sucesso.size() == 0)
        faltaMembro(u"_dados._sucesso[0]"_s);
    return membroObrigatorio(sucesso.at(0), "idintegracao", u"_dados._sucesso[0].idintegracao"_s).text();
}

// The first entry of the inclusion reply's _falha.
static const Json& primeiraFalhaPlugBoleto(const Json& resposta)
{
    const Json& falha =
        membroObrigatorio(membroObrigatorio(resposta, "_dados", u"_dados"_s), "_falha", u"_dados._falha"_s);
    if (!falha.isArray() || falha.size() == 0)
        faltaMembro(u"_dados._falha[0]"_s);
    return falha.at(0);
}

QString LerIdIntegracaoFalha(const Json& resposta)
{
    const Json& dados = membroObrigatorio(primeiraFalhaPlugBoleto(resposta), "_dados", u"_dados._falha[0]._dados"_s);
    return membroObrigatorio(dados, "idintegracao", u"_dados._falha[0]._dados.idintegracao"_s).text();
}

QString LerErrosInclusao(const Json& resposta)
{
    const Json& erro = membroObrigatorio(primeiraFalhaPlugBoleto(resposta), "_erro", u"_dados._falha[0]._erro"_s);
    const Json& erros = membroObrigatorio(erro, "erros", u"_dados._falha[0]._erro.erros"_s);
    // The errors go back to JSON text, escapes decoded, and then lose their braces:
    // {"cep":"vazio"} reads "cep":"vazio". Braces inside a message go as well.
    return DecodificarEscapesPlugBoleto(QString::fromUtf8(sys::json::write(erros))).remove(u'{').remove(u'}');
}

QString LerProtocoloPlugBoleto(const Json& resposta)
{
    return membroObrigatorio(membroObrigatorio(resposta, "_dados", u"_dados"_s), "protocolo", u"_dados.protocolo"_s)
        .text();
}

// Empty both for an unknown account and for one without a type; GravarIntegracaoPlugBoleto stores
// that as null.
QString TipoRemessaConta(double conta)
{
    const db::Result r = conexaoOperacoes().exec(
        u"SELECT TIPO_REMESSA FROM TALMO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = $1"_s, {qint64(conta)});
    return r.rowCount() && !r.isNull(0, 0) ? r.value(0, 0).toString() : QString();
}

bool BoletoNaoGravado(double titulo)
{
    return conexaoOperacoes()
               .exec(u"SELECT 1 FROM TALMO_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = $1 LIMIT 1"_s,
                     {qint64(titulo)})
               .rowCount()
           == 0;
}

// From here on the title counts as included: IncluirBoletosPlugBoleto skips a title that has an
// identifier, and consultation skips one whose identifier is null.
void GravarIntegracaoPlugBoleto(const QString& identificador, double titulo, const QString& tipoRemessa)
{
    conexaoOperacoes().exec(u"UPDATE TALMO_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = $1, TIPO_REMESSA = $2 "
                            "WHERE SEQUENCIAL_TITULO_RECEBER = $3"_s,
                            {identificador, tipoRemessa.isEmpty() ? QVariant() : QVariant(tipoRemessa), qint64(titulo)});
}

// An empty return means the slip was stored. A failed insert does not raise: the user is shown the
// text and the caller gets it back to record.
QString GravarBoletoGerado(const TDadosBoleto& boleto, const QString& modulo, const QString& justificativa)
{
    // Only the two named modules give an origin, M or A. For any other the origin is stored as
    // null and the justification is dropped with it.
    const QString origem = modulo == u"FINANCEIRO"_s ? u"M"_s : modulo == u"GESTAO_VENDAS"_s ? u"A"_s : QString();
    const QVariant justificativaModulo = origem.isEmpty() ? QVariant() : QVariant(justificativa);
    try {
        // The bytes are bound directly: no temporary file is needed.
        conexaoOperacoes().exec(
            u"INSERT INTO TALMO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
            "NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA) "
            "VALUES (nextval('talmo_fin.sq_titulo_receber_boleto'), $1, $2, $3, $4, localtimestamp(0), $5, $6, $7)"_s,
            {qint64(boleto.sequencialTitulo), boleto.nomeArquivo, boleto.arquivoBoleto, frame::UsuarioBanco(),
             origem.isEmpty() ? QVariant() : QVariant(origem), boleto.valorBoleto, justificativaModulo});
        return {};
    } catch (const std::exception& e) {
        const QString mensagem = textoDe(e);
        ui::showMessage(mensagem);
        return mensagem;
    }
}

void DescartarBoletoPlugBoleto(const db::Dataset& requisicao, const QString& identificador)
{
    auto cliente = CriarHttpPlugBoleto(requisicao);
    TServicosPlugBoleto servicos;
    DefinirAmbientePlugBoleto(requisicao, servicos);
    Json lista = Json::array();
    lista.append(Json::string(identificador));
    const QByteArray corpo = DecodificarEscapesPlugBoleto(QString::fromUtf8(sys::json::write(lista))).toUtf8();
    const net::HttpResponse r = cliente->post(servicos.DescartaServicoBoleto(), corpo);
    // Parsed only to raise when the reply is not JSON; the value itself is not used.
    lerJson(DecodificarEscapesPlugBoleto(QString::fromUtf8(r.body)));
}

void IncluirBoletosPlugBoleto(db::Dataset& boletos, db::Dataset& observacao, ui::RichLog* progresso)
{
    // 1. The body once, parsed back: one object per row, in row order.
    boletos.first();
    auto cliente = CriarHttpPlugBoleto(boletos);
    const QString texto = DecodificarEscapesPlugBoleto(
        QString::fromUtf8(MontarJsonBoletos(boletos, CamposBoletoPlugBoleto(), observacao)));
    const Json lista = lerJson(texto);
    QStringList erros, sucessos;

    // 2. The environment from the first row.
    boletos.first();
    TServicosPlugBoleto servicos;
    DefinirAmbientePlugBoleto(boletos, servicos);

    // 3. Each slip in step with its row.
    for (int i = 0; i < lista.size() && !boletos.eof(); ++i, boletos.next()) {
        // A title that already has an identifier is not sent twice. The continue still advances
        // both i and the row, which must stay in step because lista holds an object for skipped
        // rows too.
        if (!textoCampo(boletos, u"ID_INTEGRACAO_PLUGBOLETO"_s).trimmed().isEmpty())
            continue;
        tLogBoleto log;
        log.sequencial_ttulo_receber = numeroCampo(boletos, u"SEQUENCIAL_TITULO_RECEBER"_s);
        const QString nossoNumero = textoCampo(boletos, u"NUMERO_TITULO_BANCO"_s);
        // The service takes a list, so the single object is wrapped in brackets. The text is kept
        // before posting, so the history has it even when the post raises.
        log.json_envio =
            DecodificarEscapesPlugBoleto(u"["_s + QString::fromUtf8(sys::json::write(lista.at(i))) + u"]"_s);
        try {
            const net::HttpResponse r = cliente->post(servicos.IncluiServicoBoleto(), log.json_envio.toUtf8());
            log.json_retorno = DecodificarEscapesPlugBoleto(QString::fromUtf8(r.body));
            const Json resposta = lerJson(log.json_retorno);
            const QString tipoRemessa = TipoRemessaConta(numeroCampo(boletos, u"SEQ_CONTA_CORRENTE_DEFAULT"_s));
            if (r.status == 200 && LerSituacaoInclusao(resposta) == u"ERRO"_s) {
                QString id;
                // A refusal may come without an identifier; the reader then raises for the missing
                // member, and the empty id picks the other branch below.
                try {
                    id = LerIdIntegracaoFalha(resposta);
                } catch (const std::runtime_error&) {
                }
                // With an identifier, the refused slip is still tied to the title and its errors
                // go to the history only; without one they also join the list reported at the end.
                if (!id.isEmpty())
                    GravarIntegracaoPlugBoleto(id, log.sequencial_ttulo_receber, tipoRemessa);
                else
                    erros << u"Ocorreu um erro:"_s + LerErrosInclusao(resposta);
                log.resultado = u"Erro"_s;
                log.mensagem = LerErrosInclusao(resposta);
            } else if (r.status == 200) {
                const QString id = LerIdIntegracaoSucesso(resposta);
                const QString linha = u"Boleto com título nosso número "_s + nossoNumero + u" foi incluído."_s;
                sucessos << linha;
                GravarIntegracaoPlugBoleto(id, log.sequencial_ttulo_receber, tipoRemessa);
                log.resultado = u"Sucesso"_s;
                log.mensagem = linha;
            }
        } catch (const PlugBoletoErroProtocolo& e) {
            // A protocol error ends only this slip: the body received is kept as the message, and
            // the loop goes on to the next row.
            log.resultado = u"Erro"_s;
            log.mensagem = e.corpo();
            log.json_retorno.clear();
            // With a progress window the advice joins the red list shown at the end; without one a
            // box appears at once for each slip. Statuses other than 400 and 403 leave their trace
            // in the history only.
            if (e.status() == 400) {
                if (progresso)
                    erros << u"Boleto com o título nosso número "_s + nossoNumero + u" não foi incluído. "_s
                          << u"Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio "
                             "Número. Campos Obrigatórios. "_s;
                else
                    ui::messageBox(u" Boleto "_s + nossoNumero
                                       + u" não Gerado, Verifique os campos Cedente Conta Número, "_s
                                       + u"Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."_s,
                                   u".:: Advertência ::."_s, ui::MsgKind::Warning);
            } else if (e.status() == 403) {
                if (progresso)
                    erros << u"Boleto com título nosso número "_s + nossoNumero + u" não foi incluído. "_s
                          << u"Número do Banco, Conta e/ou Dígito Verificador Inválidos. "_s;
                else
                    ui::messageBox(u" Boleto "_s + nossoNumero
                                       + u" não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. "_s,
                                   u".:: Advertência ::."_s, ui::MsgKind::Warning);
            }
        } catch (const std::exception& e) {
            // Anything else ends the batch once this title's history is written.
            log.resultado = u"Erro"_s;
            log.mensagem = textoDe(e);
            GravarHistoricoPlugBoleto(log);
            throw;
        }
        GravarHistoricoPlugBoleto(log);
    }

    // 4. The lists.
    if (progresso) {
        // With a window, errors and successes are both shown and nothing is raised; without one,
        // the errors are raised together after the last row and successes are not reported.
        if (!erros.isEmpty())
            ExibirMensagemPlugBoleto(progresso, erros.join(u'\n'), Qt::red);
        if (!sucessos.isEmpty())
            ExibirMensagemPlugBoleto(progresso, sucessos.join(u'\n'), Qt::darkGreen);
    } else if (!erros.isEmpty()) {
        throw std::runtime_error(erros.join(u'\n').toStdString());
    }
}

void ConsultarBoletoPlugBoleto(db::Dataset& requisicao, const QString& modulo, const QString& contexto,
                               const QString& justificativa)
{
    auto cliente = CriarHttpPlugBoleto(requisicao);
    // A dataset of one row is used where it stands, so it must already be on that row; with more
    // rows the run starts at the first.
    if (requisicao.recordCount() > 1)
        requisicao.first();
    TServicosPlugBoleto servicos;
    DefinirAmbientePlugBoleto(requisicao, servicos);

    for (; !requisicao.eof(); requisicao.next()) {
        const db::Field* campoId = requisicao.findField(u"ID_INTEGRACAO_PLUGBOLETO"_s);
        if (!campoId || campoId->isNull())
            continue;
        const QString id = campoId->asString();
        tLogBoleto log;
        log.sequencial_ttulo_receber = numeroCampo(requisicao, u"SEQUENCIAL_TITULO_RECEBER"_s);
        try {
            const Json dados = consultarPlugBoleto(*cliente, servicos, u"IdIntegracao"_s, {id}, &log.json_envio,
                                                   &log.json_retorno);
            // Set early and overwritten by later failures; a consultation that finds no slip keeps
            // it and asks for no PDF.
            log.resultado = u"Sucesso"_s;
            if (dados.size() > 0) {
                const QByteArray pedido = MontarJsonImpressao(requisicao, CamposImpressaoPlugBoleto(), {id});
                const net::HttpResponse impressao = cliente->post(servicos.SolicitandoPDF(), pedido);
                log.json_retorno = QString::fromUtf8(impressao.body);
                // A plain, case-sensitive search over the whole reply, not a test of one member.
                if (log.json_retorno.contains(u"FALHA"_s)) {
                    // A second consultation finds the reason; it gets no log pointers, so the
                    // history keeps the print reply. An empty list gives a null motivo, and the
                    // error then ends without a reason.
                    const Json falha = consultarPlugBoleto(*cliente, servicos, u"idIntegracao"_s, {id});
                    const Json* motivo = falha.size() ? falha.at(0).find(u"motivo"_s) : nullptr;
                    DescartarBoletoPlugBoleto(requisicao, id);
                    ui::messageBox(u"Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."_s,
                                   u".:: Advertência ::."_s, ui::MsgKind::Warning);
                    throw std::runtime_error(u"O boleto do título %1 está em situação de falha no serviço: %2"_s
                                                 .arg(QString::number(qint64(log.sequencial_ttulo_receber)),
                                                      motivo ? motivo->text() : QString())
                                                 .toStdString());
                }
                // Only noted for the history: the protocol is read and the download tried all the
                // same.
                if (log.json_retorno.contains(u"PROCESSANDO"_s))
                    log.mensagem = u"Impressão em processamento"_s;
                const QString protocolo = protocoloDaSolicitacao(log.json_retorno);
                esperarPlugBoleto(100);
                const QByteArray pdf =
                    cliente->get(servicos.ProtocoloPDF() + net::encodePathSegment(protocolo)).body;
                // TITULOS_RECEBER stores a new row at every consultation, E-DOC only when the
                // title has none yet, any other context nothing.
                const bool gravar = contexto == u"TITULOS_RECEBER"_s
                                    || (contexto == u"E-DOC"_s && BoletoNaoGravado(log.sequencial_ttulo_receber));
                if (gravar) {
                    TDadosBoleto boleto;
                    boleto.sequencialTitulo = log.sequencial_ttulo_receber;
                    boleto.valorBoleto = numeroCampo(requisicao, u"VALOR"_s);
                    boleto.arquivoBoleto = pdf;
                    // The identifier comes from the service: it never makes a path.
                    boleto.nomeArquivo = frame::NomeArquivoValido(u"pb_%1_%2.pdf"_s.arg(
                        QDate::currentDate().toString(u"dd-MM-yyyy"_s), id));
                    // A failed store comes back as text, so the run goes on to the next title with
                    // this one marked as an error.
                    const QString falhaGravacao = GravarBoletoGerado(boleto, modulo, justificativa);
                    if (!falhaGravacao.isEmpty()) {
                        log.resultado = u"Erro"_s;
                        log.mensagem = falhaGravacao;
                    }
                }
            }
        } catch (const std::exception& e) {
            log.resultado = u"Erro"_s;
            log.mensagem = textoDe(e);
            GravarHistoricoPlugBoleto(log);
            // Raised anew as std::runtime_error with the text of textoDe, so callers cannot tell
            // the error types apart; the remaining rows are not consulted.
            throw std::runtime_error(log.mensagem.toStdString());
        }
        GravarHistoricoPlugBoleto(log);
    }
}

QString SolicitarPdfPlugBoleto(db::Query& requisicao, const QString& acao, ui::RichLog* progresso,
                               const QString& pasta)
{
    // pasta is joined as it is, so it must end with a separator. The name is fixed: each run
    // replaces the file of the one before.
    const QString destino = (pasta.isEmpty() ? QDir(sys::Machine::userTempFolder()).path() + u'/' : pasta)
                            + u"BREVANTOPlugBoleto.pdf"_s;
    // Run again so that identifiers stored since the query was opened are read.
    requisicao.close();
    requisicao.open();
    requisicao.first();
    TServicosPlugBoleto servicos;
    DefinirAmbientePlugBoleto(requisicao, servicos);
    auto cliente = CriarHttpPlugBoleto(requisicao);

    QStringList ids;
    for (; !requisicao.eof(); requisicao.next()) {
        const db::Field* f = requisicao.findField(u"ID_INTEGRACAO_PLUGBOLETO"_s);
        if (f && !f->isNull())
            ids << f->asString();
    }
    try {
        const Json dados = consultarPlugBoleto(*cliente, servicos, u"IdIntegracao"_s, ids);
        if (dados.size() == 0 && progresso)
            ExibirMensagemPlugBoleto(progresso, u"Não foi possível solicitar os Boletos"_s, Qt::red);
        // The print list follows the consultation's reply, not the query: identifiers the service
        // did not return, or returned without idintegracao, are left out.
        QStringList impressao;
        for (int i = 0; i < dados.size(); ++i)
            if (const Json* id = dados.at(i).find(u"idintegracao"_s))
                impressao << id->text();
        // The loop over the identifiers ended past the last row; stepping back gives the print
        // request a current row, so the print type comes from the last slip.
        requisicao.last();
        const net::HttpResponse r = cliente->post(
            servicos.SolicitandoPDF(), MontarJsonImpressao(requisicao, CamposImpressaoPlugBoleto(), impressao));
        const QString protocolo = protocoloDaSolicitacao(QString::fromUtf8(r.body));
        esperarPlugBoleto(100);
        const QByteArray pdf = cliente->get(servicos.ProtocoloPDF() + net::encodePathSegment(protocolo)).body;
        QFile::remove(destino);
        // QSaveFile writes to a temporary file and puts it in place at commit, so a short write or
        // failed commit never leaves a half-written PDF under this name.
        QSaveFile arquivo(destino);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pdf) != pdf.size() || !arquivo.commit())
            throw std::runtime_error(u"Não foi possível gravar o arquivo %1."_s.arg(destino).toStdString());
    } catch (const PlugBoletoErroProtocolo& e) {
        // The box appears for these four statuses only; ui::abort follows for every protocol
        // error. Other exceptions, such as the failed file write above, pass to the caller.
        if (e.status() == 400 || e.status() == 401 || e.status() == 403 || e.status() == 404)
            ui::messageBox(u"Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "_s,
                           u".:: Advertência ::."_s, ui::MsgKind::Warning);
        ui::abort();
    }
    // Any other action opens nothing and leaves the file to the caller.
    if (acao == u"Print"_s)
        frame::ImprimeArquivo(destino);
    else if (acao == u"Open"_s)
        frame::AbreArquivo(destino);
    return destino;
}

} // namespace finance::slips
