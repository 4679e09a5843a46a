// The CF-e SAT sender: the coupon's settings and checks, its text, the send, the query, the cancellation and
// the print through the SAT front of the coupon's terminal.
#include "edoc/api/cfe_sat.h"
#include "edoc/api/document_server.h"
#include "edoc/api/document_server_settings.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/control/replace_caracteres.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/sat/tsat.h"
#include "frame/routines/installation_settings.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/net/service_error.h"
#include "platform/sys/desktop.h"
#include "platform/sys/machine.h"
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

namespace edoc {

namespace {

// Takes one coupon through the SAT front over HTTP: settings are loaded and checked, the text is
// built from tag queries and posted, and the coupon is then queried, cancelled or printed. Replies
// are delimited text read by position into the sender's F fields, so a later call works with what
// the last reply left there. ConsultarCFeSAT turns the SAT's status into "A" or "C" and writes it
// to the coupon; the send ends with it, while the cancellation leaves the marking to its caller.
// Live senders share the queries and transport of gF_SAT, counted by gSendersVivos, so a query is
// closed, given its parameter and opened again before it is read.
TF_SAT* gF_SAT = nullptr;
int gSendersVivos = 0;

const QString kSecaoSat = QStringLiteral("SAT");

// The text goes out as UTF-8, which is why the catch blocks read what() with fromUtf8. Being
// noreturn, it may end a function that returns a value, as in the catch of enviarCFESat.
[[noreturn]] void falhaSat(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// Whole ids are written without exponent or decimals (12345.0 gives "12345"); a fractional one
// keeps up to 15 significant digits with a point, whatever the station's locale.
QString textoId(double id)
{
    return id == double(qint64(id)) ? QString::number(qint64(id)) : QLocale::c().toString(id, 'g', 15);
}

// The reply split on the delimiter; none when it does not hold it.
std::optional<QStringList> camposSat(const QString& retorno, const QString& delimitador)
{
    // In Qt an empty delimiter counts as contained in any text and would split it character by
    // character, so it is refused first. Returning none, not a one-field list, lets callers tell a
    // wrong delimiter from a short reply.
    if (delimitador.isEmpty() || !retorno.contains(delimitador))
        return std::nullopt;
    return retorno.split(delimitador);
}

// From the delimiter that ends field n (counted from 0) on, that delimiter included.
QString restoDesde(const QString& retorno, const QString& delimitador, int n)
{
    // Starting at -1 makes the first search begin at 0. With "," as delimiter, "a,b,c,d" and n = 1
    // stop at position 3 and give ",c,d"; when field n is the last one there is no delimiter after
    // it and the result is empty.
    qsizetype p = -1;
    for (int i = 0; i <= n; ++i) {
        p = retorno.indexOf(delimitador, p + 1);
        if (p < 0)
            return {};
    }
    return retorno.mid(p);
}

// Raised when the delimiter is absent from a reply, and also when a send or cancel reply splits
// into too few fields.
const QString kMensagemDelimitador = QStringLiteral(
    "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
    "configurado no NeverStop, por favor verifique.");

// The [SAT] account, refused before any request when a value is missing.
SatSettings contaSat()
{
    SatSettings s = SatSettings::installation();
    const QString faltando = s.chaveFaltando();
    if (!faltando.isEmpty())
        falhaSat(QStringLiteral("A seção [SAT] do arquivo de configurações da instalação não informa %1.").arg(faltando));
    return s;
}

} // namespace

// --- settings ---

SatSettings SatSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, kSecaoSat);
    SatSettings s;
    s.cnpj = section.text(QStringLiteral("Cnpj"));
    s.grupo = section.text(QStringLiteral("Grupo"));
    s.usuario = section.text(QStringLiteral("Usuario"));
    // A blank password skips the permission test below and is left for chaveFaltando to report.
    // With a password set, a file of mode 0644 is refused and one of 0640 passes.
    s.senha = section.raw(QStringLiteral("Senha"));
    s.timeouts = section.timeouts(s.timeouts);
    // the password is the station's users' only
    if (!s.senha.isEmpty() && (QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther)))
        section.refuse(QStringLiteral("Senha"), QStringLiteral("o arquivo não pode ser lido por outros usuários da máquina."));
    return s;
}

SatSettings SatSettings::installation() { return fromFile(frame::installationSettingsFile()); }

// Names the first missing key in this order, or nothing when the account is complete: with Grupo
// and Senha both blank, the answer is "Grupo".
QString SatSettings::chaveFaltando() const
{
    if (cnpj.isEmpty())
        return QStringLiteral("Cnpj");
    if (grupo.isEmpty())
        return QStringLiteral("Grupo");
    if (usuario.isEmpty())
        return QStringLiteral("Usuario");
    if (senha.isEmpty())
        return QStringLiteral("Senha");
    return {};
}

// --- the shared data holder ---

TF_SAT::TF_SAT()
    : ui::Form(nullptr, QStringLiteral("F_SAT"))
    , Q_PDV_CUPOM(QStringLiteral("Q_PDV_CUPOM"), kConexaoPDV)
    , Q_PDV_CUPOM_DBE(QStringLiteral("Q_PDV_CUPOM_DBE"), QStringLiteral("Data_Base"))
    , Q_PARAMETRO_PDV(QStringLiteral("Q_PARAMETRO_PDV"), kConexaoPDV)
    , Q_TagsSAT(QStringLiteral("Q_TagsSAT"), kConexaoPDV)
    , Q_TagsSatItem(QStringLiteral("Q_TagsSatItem"), kConexaoPDV)
    , Q_TagsRecebCupom(QStringLiteral("Q_TagsRecebCupom"), kConexaoPDV)
    , transporte_(std::make_shared<net::CurlTransport>())
{
    setCaption(QStringLiteral("SAT"));
    // The same text serves two connections; the coupon constructor of TSAT picks one of the two
    // queries by connection type.
    const QString cupom = QStringLiteral("SELECT * FROM TALMO_PDV.V_CUPOM_SAT WHERE ID_CUPOM = :ID_CUPOM");
    Q_PDV_CUPOM.setSql(cupom);
    Q_PDV_CUPOM_DBE.setSql(cupom);
    Q_PARAMETRO_PDV.setSql(QStringLiteral("SELECT SAT_PORTA, SAT_IP, SEQUENCIAL_PDV, NFCE_IMPRESSORA, SAT_SERIE, FORMA_IMPRESSAO"
                                          "  FROM TALMO_PDV.PDV WHERE SEQUENCIAL_PDV = :SEQUENCIAL_PDV"));
    Q_TagsSAT.setSql(sqlTagsSAT());
    Q_TagsSatItem.setSql(sqlTagsSatItem());
    Q_TagsRecebCupom.setSql(sqlTagsRecebCupom());
}

TF_SAT::~TF_SAT() = default;

// The count goes up after the holder is built, so a constructor that throws leaves neither a
// pointer nor a count behind.
TF_SAT* TF_SAT::adquirir()
{
    if (!gF_SAT)
        gF_SAT = new TF_SAT;
    ++gSendersVivos;
    return gF_SAT;
}

// With two senders alive the first call just counts down, and the second frees the form and clears
// the pointer so that the next adquirir() builds a new one. A call with no sender alive does
// nothing.
void TF_SAT::liberar()
{
    if (gSendersVivos > 0 && --gSendersVivos == 0) {
        gF_SAT->free();
        gF_SAT = nullptr;
    }
}

// Takes no share in the count, so the pointer is good only while some sender lives.
TF_SAT* TF_SAT::instancia() { return gF_SAT; }

void TF_SAT::GerarTags(QStringList& arquivo, const db::Dataset& Q_Tags)
{
    gerarLinhasTX2Ate(arquivo, Q_Tags, QStringLiteral("FIM"), &ReplaceCaracteres);
}

// --- the sender ---

TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao)
    : dados_(TF_SAT::adquirir())
    , tipoConexao_(tipoConexao)
{
    // A constructor that throws never reaches its destructor, so the share taken in the
    // initializer list must be given back here. The checks below and contaSat can all throw;
    // dismiss() at the end hands the duty to ~TSAT.
    auto liberar = qScopeGuard([] { TF_SAT::liberar(); });
    if (tipoConexao == tcDBE)
        conexaoPDV();
    // Mind the names: tcDBE reads through Q_PDV_CUPOM on the PDV connection, and the other types
    // read through Q_PDV_CUPOM_DBE on "Data_Base".
    db::Query& q = tipoConexao == tcDBE ? dados_->Q_PDV_CUPOM : dados_->Q_PDV_CUPOM_DBE;
    q.close();
    q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(id_cupom));
    q.open();
    // A coupon that is not found yields empty settings, not an error here, so it is refused by the
    // first check below, with the message about the communication parameters.
    const auto campo = [&q](const char* nome) {
        return q.isEmpty() ? QString() : q.fieldByName(QString::fromLatin1(nome)).asString().trimmed();
    };
    FPortaSat = campo("SAT_PORTA");
    FIpSat = campo("SAT_IP");
    FSequencialPDV = q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("SEQUENCIAL_PDV")).asFloat();
    FNumeroCupom = campo("NUMERO_CUPOM");
    // Not trimmed, unlike its neighbours: a delimiter made of or ending in blanks must match the
    // replies exactly.
    FDelimitador = q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("SAT_DELIMITADOR")).asString();
    FNomeImpressora = campo("NFCE_IMPRESSORA");
    FSerie = campo("SAT_SERIE");
    FFormaImpressao = campo("FORMA_IMPRESSAO");
    // The four address checks below apply only to a coupon whose client was informed; otherwise
    // blank address fields pass.
    const bool informado = campo("INFORMADO_CLIENTE") == QLatin1String("1");
    const QString cnpjSoftwareHouse = campo("CNPJ_SOFTWARE_HOUSE"), versao = campo("SAT_VERSAO"),
                  modelo = campo("SAT_ID_MODELO_DOCUMENTO"), assinatura = campo("SAT_SIGN_AC"), uf = campo("CLI_UF"),
                  municipio = campo("CLI_MUNI"), bairro = campo("CLI_BAIRRO"), endereco = campo("CLI_END");
    // The query is shared, so its values are copied out and it is closed before a check can throw.
    q.close();
    FIdCupom = textoId(id_cupom);

    // The conditions are all worked out here, but only the first failing one is reported, so the
    // order of the rows is the order in which an operator meets the messages.
    const std::pair<bool, const char*> verificacoes[] = {
        {FPortaSat.isEmpty() || FIpSat.isEmpty(),
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {FDelimitador.isEmpty(), "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado "
                                 "na talmo_pdv.parametros campo sat_delimitador."},
        {cnpjSoftwareHouse.isEmpty(), "O CNPJ da Software House não está parametrizado."},
        {versao.isEmpty(), "A versão do SAT utilizado não está parametrizada."},
        {modelo.isEmpty(), "O modelo de documento utilizado para o SAT não está parametrizado."},
        {assinatura.isEmpty(), "A assinatura do SAT não está parametrizada."},
        {informado && uf.isEmpty(),
         "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
        {informado && municipio.isEmpty(), "O município do cliente não foi informado. Por favor verifique se o "
                                            "município está informado no cadastro do cliente."},
        {informado && bairro.isEmpty(), "O bairro do cliente não foi informado. Por favor verifique se o bairro está "
                                        "informado no cadastro do cliente."},
        {informado && endereco.isEmpty(), "O endereço do cliente não foi informado. Por favor verifique se o endereço "
                                          "está informado no cadastro do cliente."},
    };
    for (const auto& [falhou, mensagem] : verificacoes)
        if (falhou)
            falhaSat(QString::fromUtf8(mensagem));
    settings_ = contaSat();
    liberar.dismiss();
}

// A sender for a terminal, with no coupon behind it: FIdCupom and FDelimitador are not loaded
// here. The query and the reading of replies need the coupon constructor, whereas ImprimirCFE gets
// its key as an argument.
TSAT::TSAT(double sequencialPDV)
    : dados_(TF_SAT::adquirir())
{
    auto liberar = qScopeGuard([] { TF_SAT::liberar(); });
    conexaoPDV();
    db::Query& q = dados_->Q_PARAMETRO_PDV;
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(sequencialPDV);
    q.open();
    const auto campo = [&q](const char* nome) {
        return q.isEmpty() ? QString() : q.fieldByName(QString::fromLatin1(nome)).asString().trimmed();
    };
    FPortaSat = campo("SAT_PORTA");
    FIpSat = campo("SAT_IP");
    FSequencialPDV = sequencialPDV;
    FNomeImpressora = campo("NFCE_IMPRESSORA");
    FSerie = campo("SAT_SERIE");
    FFormaImpressao = campo("FORMA_IMPRESSAO");
    q.close();
    if (FPortaSat.isEmpty() || FIpSat.isEmpty())
        falhaSat(QStringLiteral("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    settings_ = contaSat();
    liberar.dismiss();
}

TSAT::~TSAT()
{
    // Closed before liberar(), which may free the holder and these queries with it.
    for (db::Query* q : {&dados_->Q_PDV_CUPOM, &dados_->Q_PARAMETRO_PDV, &dados_->Q_TagsSAT, &dados_->Q_TagsSatItem,
                         &dados_->Q_TagsRecebCupom})
        q->close();
    TF_SAT::liberar();
}

// Redirects the later writes of gravarTX2 and atualizarCupom. The cancellation names "Data_Base"
// before its first query because it holds the coupon's row locked there: an UPDATE from another
// connection would wait for a lock that its own caller holds.
void TSAT::gravarEm(const QString& conexao) { conexaoEscrita_ = conexao; }

// Builds the request to the coupon's terminal and returns the raw reply; judging it is the
// caller's work. The account travels in the cookie, and corpo is used only when posting.
QString TSAT::requisitar(bool post, const QString& caminho, const QString& corpo)
{
    PedidoManager pedido;
    pedido.url = QStringLiteral("http://") + FIpSat + u':' + FPortaSat + caminho;
    pedido.cookie = QStringLiteral("ManagerAPIWeb=cnpj=") + settings_.cnpj + QStringLiteral("&grupo=") + settings_.grupo
                    + QStringLiteral("&usuario=") + settings_.usuario + QStringLiteral("&senha=") + settings_.senha
                    + u';';
    pedido.senha = settings_.senha;
    pedido.post = post;
    // Encoded first, since toLatin1() cannot carry characters outside Latin-1.
    if (post)
        pedido.corpo = codificarURL(corpo).toLatin1();
    DocumentServerSettings transporte;
    transporte.timeouts = settings_.timeouts;
    return enviarPedidoManager(dados_->IdHTTP1(), transporte, pedido);
}

// Changes the text in place. Messages that quote a reply pass through here before they are raised,
// because they end up in logs and dialogs.
void TSAT::semSegredo(QString& texto) const { texto = net::withoutSecrets(texto, {settings_.senha}); }

// Looks for the word anywhere in the reply, in any case, and raises the rest as the message.
// Callers run it before splitting, since an error reply may hold delimiters too and would be read
// as fields.
void TSAT::validarExcecao(const QString& retorno) const
{
    if (!retorno.toUpper().contains(QLatin1String("EXCEPTION")))
        return;
    QString resto = retorno;
    // Drops up to two leading fields: with "," as delimiter, "EXCEPTION,EErro,Sem papel" leaves
    // "Sem papel". A reply with fewer delimiters keeps what remains, and with no delimiter
    // configured it is kept whole.
    for (int i = 0; i < 2; ++i) {
        const qsizetype p = FDelimitador.isEmpty() ? -1 : resto.indexOf(FDelimitador);
        if (p >= 0)
            resto.remove(0, p + FDelimitador.size());
    }
    QString mensagem = QStringLiteral(" ") + resto;
    semSegredo(mensagem);
    falhaSat(mensagem);
}

void TSAT::GerarTX2Sat(int, TNFCe& rCFe, db::Dataset& q_Parametros, ui::RichLog*)
{
    // The order matters to the text: the identification, INCLUIR, the header's tags, one block for
    // each item, one for each payment, the optional printer and SALVAR. IdIntegracao carries the
    // id that ConsultarCFeSAT later filters by.
    QStringList texto{QStringLiteral("Formato=tx2"), QStringLiteral("IdIntegracao=") + FIdCupom, QStringLiteral("INCLUIR")};
    conexaoPDV();
    db::Query& cabecalho = dados_->Q_TagsSAT;
    // These queries belong to the shared holder, so they are closed on a throw as well as on a
    // normal end.
    const auto fechar = qScopeGuard([&] {
        cabecalho.close();
        dados_->Q_TagsSatItem.close();
        dados_->Q_TagsRecebCupom.close();
    });
    const qint64 id = qint64(rCFe.id_NFCe);
    cabecalho.close();
    cabecalho.paramByName(QStringLiteral("P_ID_CUPOM")).setValue(id);
    cabecalho.open();
    // Only a missing header is refused; a coupon without item or payment rows simply gets no such
    // blocks.
    if (cabecalho.isEmpty())
        falhaSat(QStringLiteral("O cupom %1 não foi encontrado para gerar o CF-e.").arg(textoId(rCFe.id_NFCe)));
    TF_SAT::GerarTags(texto, cabecalho);

    db::Query& itens = dados_->Q_TagsSatItem;
    itens.close();
    itens.paramByName(QStringLiteral("P_ID_CUPOM")).setValue(id);
    for (itens.open(); !itens.eof(); itens.next()) {
        texto << QStringLiteral("INCLUIRITEM");
        TF_SAT::GerarTags(texto, itens);
        texto << QStringLiteral("SALVARITEM");
    }
    db::Query& pagamentos = dados_->Q_TagsRecebCupom;
    pagamentos.close();
    pagamentos.paramByName(QStringLiteral("P_ID_CUPOM")).setValue(id);
    for (pagamentos.open(); !pagamentos.eof(); pagamentos.next()) {
        texto << QStringLiteral("INCLUIRPARTE=PAGAMENTO");
        TF_SAT::GerarTags(texto, pagamentos);
        texto << QStringLiteral("SALVARPARTE=PAGAMENTO");
    }
    const QString impressora = q_Parametros.fieldByName(QStringLiteral("NFCE_IMPRESSORA")).asString().trimmed();
    // The printer is named only when the terminal prints by "E", the same setting by which
    // ImprimirCFE asks the front to print.
    if (q_Parametros.fieldByName(QStringLiteral("FORMA_IMPRESSAO")).asString() == QLatin1String("E") && !impressora.isEmpty())
        texto << QStringLiteral("Impressora=") + impressora;
    texto << QStringLiteral("SALVAR");
    // Assigned last, so a failure above leaves the caller's earlier text as it was.
    rCFe.NFCe = texto;
}

void TSAT::gravarTX2(double idCupom, const QStringList& texto)
{
    try {
        db::Query q(QStringLiteral("Q_TX2_SAT"), conexaoEscrita_);
        q.setSql(QStringLiteral("UPDATE TALMO_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM"));
        q.paramByName(QStringLiteral("TXT2")).setAsString(textoTX2(texto));
        q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
        q.execSql();
    } catch (const std::exception& e) {
        falhaSat(QStringLiteral("Erro ao atualizar o TX2!\r") + QString::fromUtf8(e.what()));
    }
}

// Builds, records, posts, queries and prints, in that order. A std::exception from any step leaves
// as a plain runtime_error under one heading, so callers can't tell the causes apart by type.
frame::TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, db::Dataset& q_Parametros, ui::RichLog* mmFita)
{
    try {
        GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
        // recorded before it is posted: a lost answer is found by the query, never posted again
        gravarTX2(rCFe.id_NFCe, rCFe.NFCe);
        const QString retorno = requisitar(true, QStringLiteral("/ManagerAPIWeb/nfce/envia"), textoTX2(rCFe.NFCe));
        validarExcecao(retorno);
        if (retorno.isEmpty())
            falhaSat(QStringLiteral("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"));
        const auto campos = camposSat(retorno, FDelimitador);
        // The protocol, the key and the status must be there. For "P1,KEY,06000,ok" with "," as
        // delimiter, FStat is "06000" and FDescricao is ",ok", its leading delimiter included;
        // with exactly three fields the description is empty.
        if (!campos || campos->size() < 3)
            falhaSat(kMensagemDelimitador);
        FProtocolo = campos->at(0);
        FChave = campos->at(1);
        FStat = campos->at(2);
        FDescricao = restoDesde(retorno, FDelimitador, 2);
        if (FStat != QLatin1String("06000")) {
            QString mensagem = QStringLiteral("Problema ao Enviar CFe ao SAT: ") + retorno;
            semSegredo(mensagem);
            falhaSat(mensagem);
        }
        // The query comes before the print because it writes the authorization to the coupon. If
        // the print then throws, the caller gets an exception, but the coupon already stands as
        // "A" and the next query finds it at the SAT.
        frame::TRetornoManager resultado = ConsultarCFeSAT();
        ImprimirCFE(FChave);
        return resultado;
    } catch (const std::exception& e) {
        falhaSat(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r")
                 + QString::fromUtf8(e.what()));
    }
}

// Asks by the coupon's own id, not by key, so a coupon whose send got no answer can still be
// found. Besides returning the state it updates the coupon's row, through the connection set by
// gravarEm.
frame::TRetornoManager TSAT::ConsultarCFeSAT()
{
    const QString retorno = requisitar(
        false, QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=") + FIdCupom);
    if (retorno.isEmpty())
        falhaSat(QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    // Has its own exception type because callers act on it: ReenviarCFe sends only in this case,
    // and CancelarCFe goes on without an earlier state. Tested before validarExcecao, which would
    // turn a reply that also holds "EXCEPTION" into a general failure.
    if (retorno.toUpper().contains(QStringLiteral("NENHUM REGISTRO FOI ENCONTRADO")))
        throw TRegistroNaoEncontrado("O Cupom Consultado não foi encontrado no SAT.");
    validarExcecao(retorno);
    const auto campos = camposSat(retorno, FDelimitador);
    if (!campos)
        falhaSat(kMensagemDelimitador);
    // eleven fields, a 44-digit key, the date as eight digits and the number as digits: anything else is not the
    // query's line
    static const QRegularExpression oitoDigitos(QStringLiteral("^[0-9]{8}$")), digitos(QStringLiteral("^[0-9]*$")),
        chave44(QStringLiteral("^[0-9]{44}$"));
    // The size is tested before at(4), which must not be asked for a field that isn't there. A
    // short reply leaves the date empty and is refused just below. The number may be blank, as its
    // pattern accepts no digits; atualizarCupom then stores NULL.
    const QString data = campos->size() >= 11 ? QString(campos->at(4)).remove(u'-') : QString();
    if (campos->size() < 11 || !chave44.match(campos->at(0)).hasMatch() || !oitoDigitos.match(data).hasMatch()
        || !digitos.match(campos->at(6).trimmed()).hasMatch()) {
        QString mensagem = QStringLiteral("A resposta da consulta do SAT não é a esperada: ") + retorno;
        semSegredo(mensagem);
        falhaSat(mensagem);
    }
    FChave = campos->at(0);
    FStat = campos->at(2);
    // "2024-03-15" has become "20240315" and turns into "15/03/2024", the form that the
    // TO_TIMESTAMP in atualizarCupom expects.
    FDataEmissao = data.mid(6, 2) + u'/' + data.mid(4, 2) + u'/' + data.left(4);
    FHoraEmissao = campos->at(5).trimmed();
    FNumeroCupomConsulta = campos->at(6).trimmed();
    FNumeroCupom = FNumeroCupomConsulta;
    FDescricao = campos->at(9);

    frame::TRetornoManager r;
    r.numero_documento = FNumeroCupomConsulta;
    r.chaveAcesso = FChave;
    // Other statuses leave situacao empty: the coupon's row is not touched, and callers take it as
    // neither authorized nor cancelled.
    if (FStat == QLatin1String("06000")) {
        r.situacao = QStringLiteral("A");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da CFe pelo SAT.");
    } else if (FStat == QLatin1String("07000")) {
        r.situacao = QStringLiteral("C");
        r.codigoRetorno = QStringLiteral("101");
        r.descricaoRetorno = QStringLiteral("Cancelamento Homologado pelo SAT.");
    }
    if (!r.situacao.isEmpty())
        atualizarCupom(r.situacao);
    return r;
}

// The last condition makes repeated queries harmless: a coupon already in this state matches no
// row, so its key, number and series stay too. The authorization date is filled only on "A" and
// only when still null, so a cancellation keeps it.
void TSAT::atualizarCupom(const QString& situacao)
{
    try {
        db::Query q(QStringLiteral("Q_AtualizaCupomSAT"), conexaoEscrita_);
        q.setSql(QStringLiteral(
            "UPDATE TALMO_PDV.CUPOM SET SITUACAO = :SITUACAO, CHAVE_ACESSO = :CHAVE_ACESSO,"
            " NUMERO_DOCUMENTO = CAST(NULLIF(:NUMERO_DOCUMENTO, '') AS bigint), SERIE_NFE = :SERIE_NFE,"
            " DATA_AUTORIZACAO = CASE WHEN :SITUACAO = 'A'"
            "   THEN COALESCE(DATA_AUTORIZACAO, TO_TIMESTAMP(:DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS'))"
            "   ELSE DATA_AUTORIZACAO END"
            " WHERE ID_CUPOM = :ID_CUPOM AND SITUACAO <> :SITUACAO"));
        QString hora = FHoraEmissao;
        // "143005" becomes "14:30:05"; a time that already has colons goes through unchanged.
        if (hora.size() == 6 && !hora.contains(u':'))
            hora = hora.left(2) + u':' + hora.mid(2, 2) + u':' + hora.mid(4);
        q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
        q.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(FChave);
        q.paramByName(QStringLiteral("NUMERO_DOCUMENTO")).setAsString(FNumeroCupomConsulta);
        q.paramByName(QStringLiteral("SERIE_NFE")).setAsString(FSerie);
        q.paramByName(QStringLiteral("DATA_AUTORIZACAO")).setAsString(FDataEmissao + u' ' + hora);
        // Undoes textoId, giving back the numeric id for the key column.
        q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(FIdCupom.toDouble()));
        q.execSql();
    } catch (const std::exception& e) {
        falhaSat(QStringLiteral("Falha ao atualizar o cupom! ") + QString::fromUtf8(e.what()));
    }
}

// Posts the cancellation by key and reports the outcome without writing to the database. A refusal
// by the SAT is not thrown: situacao stays empty and the description explains it, on which
// CancelarCFe rolls back. The second argument is not sent.
frame::TRetornoManager TSAT::CancelarCFESAT(const QString& Chave_Acesso, const QString&)
{
    const QString retorno = requisitar(true, QStringLiteral("/ManagerAPIWeb/nfce/cancela"),
                                       QStringLiteral("chavenota=") + Chave_Acesso);
    validarExcecao(retorno);
    const auto campos = camposSat(retorno, FDelimitador);
    // An empty reply ends here as well, since it holds no delimiter. This reply has no key, so the
    // status is field 1, not field 2 as in the send.
    if (!campos || campos->size() < 2)
        falhaSat(kMensagemDelimitador);
    FProtocolo = campos->at(0);
    FStat = campos->at(1);
    FDescricao = restoDesde(retorno, FDelimitador, 1);
    frame::TRetornoManager r;
    if (FStat == QLatin1String("07000")) {
        r.situacao = QStringLiteral("C");
        r.descricaoRetorno = FDescricao;
    } else {
        r.descricaoRetorno = QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r") + FStat + QStringLiteral(": ") + FDescricao;
        semSegredo(r.descricaoRetorno);
    }
    return r;
}

// Prints in one of two ways: with "E" the front prints by itself; otherwise the front's reply
// leads to a PDF, which is fetched into the user's temporary folder and printed from this station.
QString TSAT::ImprimirCFE(const QString& chaveAcesso)
{
    static const QRegularExpression chave44(QStringLiteral("^[0-9]{44}$"));
    const QString base = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + chaveAcesso;
    // The key goes unencoded into the request and also names the PDF file, so nothing but 44
    // digits may get past this point.
    if (!chave44.match(chaveAcesso).hasMatch())
        falhaSat(QStringLiteral("A impressão do CF-e pede uma chave de 44 dígitos; o SAT deu \"%1\".").arg(chaveAcesso));
    if (FFormaImpressao == QLatin1String("E")) {
        QString caminho = base + QStringLiteral("&Url=0&ModoImpressao=impressora");
        // Encoded because a printer name may hold spaces or "&", which would break the query
        // string. Without a name the parameter is left out.
        if (!FNomeImpressora.isEmpty())
            caminho += QStringLiteral("&Impressora=") + codificarURL(FNomeImpressora);
        return requisitar(false, caminho + QStringLiteral("&quantidade=1"));
    }
    const QString pedido = base + QStringLiteral("&Url=1&ModoImpressao=PDF");
    const QString retorno = requisitar(false, pedido);
    const QString arquivo = QDir(sys::Machine::userTempFolder()).filePath(chaveAcesso + QStringLiteral(".pdf"));
    // only a PDF from the front's own http(s) address, written where only this user reads
    try {
        DocumentServerSettings baixar;
        baixar.timeouts = settings_.timeouts;
        baixarPdfServidor(dados_->IdHTTP1(), baixar, QStringLiteral("http://") + FIpSat + u':' + FPortaSat, retorno, arquivo,
                          settings_.senha, FDelimitador);
    } catch (const std::exception& e) {
        // The request is quoted to help trace the failure. It holds only the path, as the account
        // goes in the cookie, but the inner error's text is unknown and so the whole message is
        // masked.
        QString mensagem = QStringLiteral("O PDF do CF-e não foi obtido pelo pedido ") + pedido + QStringLiteral(": ")
                           + QString::fromUtf8(e.what()).trimmed();
        semSegredo(mensagem);
        falhaSat(mensagem);
    }
    const sys::ProcessResult impresso = sys::Desktop::printFile(arquivo);
    // A failed local print is raised like any other failure, and in a send it reaches the caller
    // through enviarCFESat's catch.
    if (!impresso.succeeded())
        falhaSat(QStringLiteral("Não foi possível imprimir o CF-e %1: %2").arg(chaveAcesso, impresso.describe()));
    return retorno;
}

} // namespace edoc
