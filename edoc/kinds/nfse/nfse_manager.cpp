// The service notes through the document server, the same in both managers.
#include "edoc/kinds/nfse/nfse_manager.h"
#include "edoc/api/document_server.h"
#include "edoc/control/linha_consulta_manager.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tx2_text.h"
#include "edoc/dialogs/tf_edoc_seta_chave_nfse.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/kinds/nfse/nfse_tx2_builder.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include "platform/sys/finally.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/rich_log.h"
#include <QUrl>
#include <stdexcept>
#include <vector>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::verde;
using frame::vermelho;

// The columns asked of the server in the three note consultations. Their replies all go to
// lerRetornoNFSe, so a change of names or order here has to be matched by the reader it calls.
const QString kCamposNFSe = QStringLiteral(
    "nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc");

// Raises a Qt text as a standard exception, so that the handlers below can show it through
// mensagemDe.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// Splits a server reply into its lines, taking LF or CR LF as the end and dropping empty lines:
// "a\r\n\r\nb" gives "a" and "b". A reply with no text gives an empty list, so callers read the
// first line with value(0).
QStringList linhasDe(const QString& texto)
{
    QStringList out;
    for (QString linha : texto.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (!linha.isEmpty())
            out << linha;
    }
    return out;
}

// The text between an opening and the next ")" (searched from a position), empty when absent.
QString entre(const QString& texto, const QString& abertura, qsizetype& desde)
{
    // The search ignores case. For "rps(12) série(1)" and the opening "rps(", the text starts at
    // 4, the ")" is at 6 and the result is "12".
    const qsizetype p = texto.indexOf(abertura, desde, Qt::CaseInsensitive);
    if (p < 0)
        return {};
    const qsizetype inicio = p + abertura.size();
    const qsizetype fim = texto.indexOf(QLatin1Char(')'), inicio);
    if (fim < 0)
        return {};
    // The position moves only on success and stops at the closing bracket, so the next call
    // searches the rest of the same line. When something is absent it stays where it was.
    desde = fim;
    return texto.mid(inicio, fim - inicio);
}

// The lines of a form text joined with CR LF and encoded as one value.
QString textoCodificado(const std::initializer_list<std::pair<const char*, QString>>& campos)
{
    // Every pair ends in CR LF, the last one too. The whole text is encoded at once, line ends and
    // equal signs included, so the values must arrive here unencoded.
    QString texto;
    for (const auto& [nome, valor] : campos)
        texto += QLatin1String(nome) + u'=' + valor + QStringLiteral("\r\n");
    return codificarURL(texto);
}

// The number shown in the key dialog for a note known only by its id; empty when the id has no
// row.
QString numeroDaNota(int id_nota_fiscal)
{
    db::Query q(QStringLiteral("Q_NumeroNFSe"));
    q.setSql(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM TALMO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
    q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

} // namespace

// TF_eDoc_Base builds one of these for each operation and drops it at the end, so whatever must
// outlive an operation belongs in the window or the database.
NFSeManager::NFSeManager(TF_eDoc_Base& j)
    : janela(j)
{
}

// Tells the two windows apart. Here it decides the status refresh before a send or resolve and
// which query finds the e-mail addresses.
bool NFSeManager::servidor() const { return janela.estradaServidor(); }

QString NFSeManager::cidade() const
{
    // With the parameters closed the answer is an empty text instead of a read from a closed
    // dataset; cnpj() follows the same rule.
    return janela.Q_Parametros->active() ? janela.Q_Parametros->fieldByName(QStringLiteral("CIDADE")).asString() : QString();
}

QString NFSeManager::cnpj() const
{
    return janela.Q_Parametros->active() ? janela.Q_Parametros->fieldByName(QStringLiteral("CNPJ")).asString() : QString();
}

// Posts the lines and has the reply checked. The caller's text is filled only after
// validaException has returned, so it stays untouched when the check throws; a null pointer means
// the reply is not wanted.
void NFSeManager::post(const QString& caminho, const QStringList& linhas, QString* retorno)
{
    const QString r = janela.conexao().post(caminho, linhas);
    janela.validaException(r);
    if (retorno)
        *retorno = r;
}

// ---- send

void NFSeManager::enviarNFSe(db::Query& selecao)
{
    if (!janela.validarOperacaoNFe(QStringLiteral("E")))
        return;
    // Failures end in the window's log and do not reach the caller. Abort is caught first and
    // passed on, so it is not logged as an error of the send.
    try {
        if (servidor() && selecao.active() && !selecao.isEmpty())
            janela.atualizarStatusNFSe();
        janela.RichProgresso_->clear();
        enviarLoteNFSe(selecao);
        janela.exibirLog(QString(), preto());
        // Errors of single notes in the reply are caught inside enviarLoteNFSe, so the billing
        // slips and the new marking of the selection still run after them. An error in building or
        // posting the batch skips both.
        janela.gerarBoletosFaturamento(selecao);
        janela.remarcarSelecaoNFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.exibirLog(mensagemDe(e), vermelho());
    }
}

// Works in three steps: takes each note and adds its text to one batch, posts the batch once, then
// reads the reply line by line and consults the server for each note's real state.
void NFSeManager::enviarLoteNFSe(db::Query& selecao)
{
    janela.exibirLog(QStringLiteral("Montando lote de envio NFSe..."), preto());
    const QString municipio = cidade();
    const bool birigui = layoutBirigui(municipio);
    // The header lines come before any note. The "padrao" line is left out for the Birigui layout,
    // which also gets its own steps when the reply is read.
    QStringList lote{QStringLiteral("formato=tx2")};
    if (!birigui)
        lote << QStringLiteral("padrao=TecnoNFSe");
    lote << QStringLiteral("nomecidade=") + municipio;
    int notas = 0;
    std::vector<int> tomadas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const int id = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        // Only a note still in typing goes: one another station sent meanwhile is never sent twice.
        if (!tomarNFeParaEnvio(id)) {
            janela.exibirLog(QStringLiteral("NFSe %1 não entrou no lote: ela não está mais em Digitação (outra estação "
                                            "pode tê-la enviado).")
                                 .arg(selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()),
                             vermelho());
            continue;
        }
        // Remembers the notes this call has taken, so that exactly these, and not the skipped
        // ones, go back to typing if the batch never leaves the station.
        tomadas.push_back(id);
        // The numbering is brought up to date before gerarNFSe builds the note's text, and the log
        // line below names the note after that. Keep this order.
        janela.atualizarNumeracaoNFe(selecao);
        TNFe nfse;
        nfse.id_nota = id;
        gerarNFSe(nfse, {municipio, janela.impressoraEdocNFe()});
        lote << nfse.NFe;
        ++notas;
        janela.exibirLog(QStringLiteral("NFSe ") + selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                             + QStringLiteral(" adicionada ao lote."),
                         preto());
    }
    // With an empty selection or every note refused, the batch holds only its header, so nothing
    // is posted.
    if (notas == 0)
        return;
    janela.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno..."), preto());
    // A lost reply leaves the notes in processing: the resolve finds them by their integration id.
    QString retorno;
    try {
        retorno = janela.conexao().post(QStringLiteral("/ManagerAPIWeb/nfse/envia"),
                                        {QStringLiteral("arquivo=") + codificarURL(textoTX2(lote))});
    } catch (const net::ServiceError& e) {
        // Refused before the batch left the station: the notes go back to typing, to be sent again.
        using K = net::ServiceError::Kind;
        // Other kinds of failure leave the notes as they are, since the server may already have
        // the batch; putting them back to typing could lead to a second send.
        if (e.kind() == K::Configuration || e.kind() == K::ConnectFailed || e.kind() == K::Untrusted)
            for (int id : tomadas)
                setarSituacaoNFeDigitacao(id);
        // The error still goes up after the notes are released, so enviarNFSe logs it and skips
        // the billing slips.
        throw;
    }
    const QString d = janela.delimitador;
    for (QString linha : linhasDe(retorno)) {
        // Each reply line has its own handler: a note that fails is logged and the following lines
        // are still applied.
        try {
            // A note the server already holds is answered with this mark instead of a handle, so
            // it is tested before the line is split. The line is then replaced by the
            // consultation's, and both paths meet at the check below.
            if (linha.toUpper().contains(QLatin1String("ESPDMANNFSEJAEXISTE"))) {
                linha = consultarNFSeExistente(linha);
            } else {
                // The handle is what stands before the first delimiter: with ";" as the delimiter,
                // "57;texto" gives "57". With no delimiter set, or none in the line, the handle is
                // empty.
                const qsizetype p = d.isEmpty() ? -1 : linha.indexOf(d);
                const QString handle = p < 0 ? QString() : linha.left(p);
                if (handle.isEmpty())
                    break;
                janela.validaException(linha);
                // The send's reply serves only to give the handle; the state applied to the note
                // comes from this consultation.
                linha = consultarNFSePorHandle(handle);
                if (birigui) {
                    // The city hall gives no key: the user types it for the note the handle names.
                    janela.validaException(linha);
                    const frame::TRetornoManager lido = lerRetornoNFSe(linha);
                    auto* dialogo = ui::createForm<TF_eDocSetaChaveNFSe>(&janela);
                    const auto libera = sys::finally([dialogo] { dialogo->release(); });
                    dialogo->edNFSe->setText(numeroDaNota(int(lido.id_documento)));
                    dialogo->showModal();
                    post(QStringLiteral("/ManagerAPIWeb/nfse/resolve"),
                         {QStringLiteral("NomeCidade=BiriguiSP"), QStringLiteral("Handle=") + handle});
                    // Consulted again because the line read before the dialog shows the state from
                    // before the resolve.
                    linha = consultarNFSePorHandle(handle);
                }
            }
            janela.validaException(linha);
            const frame::TRetornoManager R = lerRetornoNFSe(linha);
            aplicarRetornoNFSe(R);
            janela.exibirRetornoDocumento(R, QStringLiteral("NFS-e"));
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            janela.exibirLog(mensagemDe(e), vermelho());
            janela.remarcarSelecaoNFe();
        }
    }
}

// Turns a consultation line into the record that is applied and shown, with the note's id and the
// situation code put in the form aplicarRetornoNFSe expects.
frame::TRetornoManager NFSeManager::lerRetornoNFSe(const QString& linha)
{
    frame::TRetornoManager R = lerLinhaConsultaManager(linha, 0, janela.delimitador, AbaManager::NFSe);
    // This field carries the integration id, which is the note's ID_NOTA_FISCAL: "1234" becomes id
    // 1234. A text that is not a number becomes 0, which the resolve replaces with the id of its
    // own row.
    if (!R.chaveAcesso.trimmed().isEmpty())
        R.id_documento = R.chaveAcesso.trimmed().toDouble();
    const QString situacao = R.situacao.toUpper();
    // Both situations count as not issued. As "D" they make aplicarRetornoNFSe discard the
    // server's copy and return the note to typing.
    if (situacao == QLatin1String("REGISTRADA") || situacao == QLatin1String("PENDENTE"))
        R.situacao = QStringLiteral("D");
    if (R.descricaoRetorno.isEmpty())
        R.descricaoRetorno = R.descricaoSituacao;
    return R;
}

// Writes the server's answer to the note. Only the codes A, G, C, P and D have an effect; with
// another one the note keeps the situation it had.
void NFSeManager::aplicarRetornoNFSe(const frame::TRetornoManager& r)
{
    const int id = int(r.id_documento);
    if (r.situacao == QLatin1String("A")) {
        setarSituacaoNFeAutorizada(r.protocolo, r.dataAutorizacao, r.situacao, id);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        janela.setarSituacaoNFeCancelada(r.protocoloCancelamento, r.dataCancelamento, QString(), id);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
    } else if (r.situacao == QLatin1String("D")) {
        // The discard comes first and throws on failure, so a note does not return to typing while
        // the server may still hold its old copy.
        descartarNFSe(id);
        setarSituacaoNFeDigitacao(id);
    }
}

// ---- consultations

QString NFSeManager::consultarNFSePorHandle(const QString& handle)
{
    return janela.requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=") + kCamposNFSe
                                     + QStringLiteral("&visao=TspdNFSe&Filtro=handle=") + codificarURL(handle));
}

// The id goes into the address without encoding because the resolve passes it from
// QString::number, which gives only digits and a sign.
QString NFSeManager::consultarNFSePorIntegracao(const QString& id_nota_fiscal)
{
    return janela.requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=") + kCamposNFSe
                                     + QStringLiteral("&visao=TspdNFSe&Filtro=idintegracao=") + id_nota_fiscal);
}

QString NFSeManager::consultarNFSePorRPS(const QString& cnpjEmpresa, const QString& rps, const QString& serie)
{
    // The plus signs stand for spaces in the address, so RPS 12 of series 1 is filtered as "cnpj=…
    // and nrps=12 and serie=1". The values are encoded one by one to keep their own characters
    // apart from the filter's.
    return janela.requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=") + kCamposNFSe
                                     + QStringLiteral("&Visao=TspdNFSe&Filtro=cnpj=") + codificarURL(cnpjEmpresa)
                                     + QStringLiteral("+and+nrps=") + codificarURL(rps) + QStringLiteral("+and+serie=")
                                     + codificarURL(serie));
}

QString NFSeManager::consultarNFSeExistente(const QString& linha)
{
    // The same position serves both searches, so the series is looked for only after the RPS
    // number's bracket. The two calls must stay in this order.
    qsizetype desde = 0;
    const QString rps = entre(linha, QStringLiteral("rps("), desde);
    const QString serie = entre(linha, QStringLiteral("série("), desde);
    return consultarNFSePorRPS(cnpj(), rps, serie);
}

// The server says in words that nothing was found, so the test looks for "NENHUM" anywhere in the
// reply, in capitals or not.
bool NFSeManager::nfseLocalizada(const QString& retorno) { return !retorno.toUpper().contains(QLatin1String("NENHUM")); }

// Finds the server's handle from the company's CNPJ and the note's id. The discard and the e-mail
// need it, as both address the note by handle.
QString NFSeManager::obterHandleNFSe(int id_nota_fiscal)
{
    const QString retorno = janela.requisitarServidor(
        QStringLiteral("/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=")
        + codificarURL(cnpj()) + QStringLiteral("+and+idintegracao=") + QString::number(id_nota_fiscal));
    // Tested before the general check so that the message names the CNPJ and the integration id
    // that were searched.
    if (retorno.toUpper().contains(QLatin1String("NENHUM")))
        falha(QStringLiteral("NFSe não encontrada no Manager e-Doc! CNPJ ") + cnpj() + QStringLiteral("Código Integração: ")
              + QString::number(id_nota_fiscal));
    janela.validaException(retorno);
    return linhasDe(retorno).value(0).trimmed();
}

void NFSeManager::descartarNFSe(int id_nota_fiscal)
{
    try {
        const QString handle = obterHandleNFSe(id_nota_fiscal);
        post(QStringLiteral("/ManagerAPIWeb/nfse/descarta"), {QStringLiteral("NomeCidade=") + codificarURL(cidade()),
                                                             QStringLiteral("handle=") + codificarURL(handle)});
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure is raised again with its context, not just logged, because
        // aplicarRetornoNFSe depends on it to stop before changing the note.
        falha(QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!") + mensagemDe(e));
    }
}

// ---- resolve

void NFSeManager::resolverNFSe(db::Query& selecao)
{
    if (!janela.validarOperacaoNFe(QStringLiteral("R")))
        return;
    try {
        if (servidor() && selecao.active() && !selecao.isEmpty())
            janela.atualizarStatusNFSe();
        janela.RichProgresso_->clear();
        resolverLoteNFSe(selecao);
        janela.exibirLog(QString(), preto());
        janela.remarcarSelecaoNFe();
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.exibirLog(mensagemDe(e), vermelho());
    }
}

// Looks for each selected note by its integration id, then by its number and series. What is found
// is applied to the note; what neither search finds goes back to typing.
void NFSeManager::resolverLoteNFSe(db::Query& selecao)
{
    janela.exibirLog(QStringLiteral("Resolvendo..."), preto());
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        try {
            const int id = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
            janela.exibirLog(QStringLiteral("NFSe ") + selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                             preto());
            janela.exibirLog(QStringLiteral("Consultando primeira tentativa..."), preto());
            QString retorno = consultarNFSePorIntegracao(QString::number(id));
            janela.validaException(retorno);
            // The second search runs only when the first answered without error but found nothing;
            // an error goes to the handler, which leaves this note and moves to the next.
            if (!nfseLocalizada(retorno)) {
                janela.exibirLog(QStringLiteral("  NFSe não localizada..."), preto());
                janela.exibirLog(QStringLiteral("Consultando segunda tentativa......"), preto());
                retorno = consultarNFSePorRPS(cnpj(), selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                                              selecao.fieldByName(QStringLiteral("SERIE")).asString());
                janela.validaException(retorno);
            }
            // Tests whichever reply came last, so one branch serves both searches.
            if (nfseLocalizada(retorno)) {
                janela.exibirLog(QStringLiteral("Resolvendo NFSe..."), preto());
                // Only the first line of the reply counts, even if the search matched more than
                // one record.
                frame::TRetornoManager R = lerRetornoNFSe(linhasDe(retorno).value(0));
                // A line found by RPS names its note by the integration id; the row's own id otherwise.
                if (R.id_documento == 0)
                    R.id_documento = id;
                aplicarRetornoNFSe(R);
                janela.exibirRetornoDocumento(R, QStringLiteral("NFS-e"));
            } else {
                // Reached only after two valid answers without the note, so a failed connection
                // does not reopen it for sending.
                setarSituacaoNFeDigitacao(id);
                janela.exibirLog(QStringLiteral("  NFSe não localizada, envie-a novamente..."), preto());
            }
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            janela.exibirLog(mensagemDe(e), vermelho());
            janela.remarcarSelecaoNFe();
        }
    }
}

// ---- e-mail

bool NFSeManager::verificaSelecaoReenviarEmailNFSe(db::Query& selecao)
{
    int contagem = 0;
    QStringList numeros;
    // The walk starts at the cursor's present row, without first(), so the selection must arrive
    // freshly opened, as selecionarNFSe leaves it. It ends past the last row.
    for (; !selecao.eof(); selecao.next()) {
        ++contagem;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO")).asString();
        // Only the first letter counts: a situation beginning with A or C may be mailed, and the
        // numbers of the others are gathered for one message.
        if (!situacao.startsWith(QLatin1Char('A')) && !situacao.startsWith(QLatin1Char('C')))
            numeros << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    // A single note in another situation refuses the whole selection, so no e-mail goes out for
    // the valid ones either.
    if (!numeros.isEmpty()) {
        frame::aviso(QStringLiteral("Para a(s) NFSe(s) ") + numeros.join(QLatin1Char(','))
                     + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar "
                                      "e-mail de NFSes Autorizadas ou Canceladas! "));
        return false;
    }
    if (contagem == 0) {
        frame::aviso(QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "));
        return false;
    }
    return true;
}

void NFSeManager::gerenciaReenvioemailsNFSe(db::Query& selecao)
{
    // The open state is tested first because the check reads the rows at once.
    if (!selecao.active() || !verificaSelecaoReenviarEmailNFSe(selecao))
        return;
    if (ui::messageDlg(QStringLiteral("Deseja reenviar o email da NFS-e?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    janela.RichProgresso_->clear();
    gerenciaEnvioemailsNFSe(selecao);
}

void NFSeManager::gerenciaEnvioemailsNFSe(db::Query& selecao)
{
    janela.habilitarBotoes(false, false);
    // Gives the buttons back on every way out of this method, an Abort from one of the e-mails
    // included.
    const auto habilita = sys::finally([this] { janela.habilitarBotoes(true, true); });
    // The check before the question left the cursor at the end, so without first() no note would
    // be mailed.
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailNFSe(int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()),
                        selecao.fieldByName(QStringLiteral("NOME_DEST")).asString(),
                        selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                        selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat());
}

// Mails one note to each "FA" address of its recipient. Errors are logged here and not passed on,
// so the caller's loop goes on to the next note; Abort alone stops it.
void NFSeManager::enviarEmailNFSe(int id_nota_fiscal, const QString& nome, const QString& numero, double id_entidade)
{
    const QString assunto = QStringLiteral("Envio de Nota de Serviço Eletronica - ") + numero;
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ")
                          + numero;
    try {
        janela.exibirLog(QStringLiteral("Configurando envio de email..."), preto());
        janela.exibirLog(QStringLiteral("Carregando parâmetros..."), preto());
        db::Query emails(QStringLiteral("Q_email"));
        if (servidor()) {
            emails.setSql(db::sqlLines(uR"sql(
                SELECT DISTINCT EE.EMAIL
                  FROM TALMO_VEN.ENTIDADE_EMAIL EE
                 WHERE EE.ID_ENTIDADE = :ID_ENTIDADE
                   AND EE.TIPO_MAIL = 'FA'
                 ORDER BY EE.EMAIL
                )sql"));
        } else {
            // The native window's query also joins the active company's parameters, hence its
            // extra bind. The code below reads only EMAIL, which both queries return.
            emails.setSql(db::sqlLines(uR"sql(
                SELECT DISTINCT EE.EMAIL, P.SERVIDOR_SMTP, P.PORTA_SMTP, P.EMAIL_REMETENTE, P.USUARIO_AUT_SMTP
                  FROM TALMO_VEN.ENTIDADE_EMAIL EE
                  JOIN TALMO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA
                 WHERE EE.ID_ENTIDADE = :ID_ENTIDADE
                   AND EE.TIPO_MAIL = 'FA'
                 ORDER BY EE.EMAIL
                )sql"));
            emails.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(janela.codigoEmpresaAtiva());
        }
        emails.paramByName(QStringLiteral("ID_ENTIDADE")).setAsInteger(qint64(id_entidade));
        emails.open();
        // A recipient without an address is logged in red and ends this note only; it is not
        // treated as an exception.
        if (emails.isEmpty()) {
            janela.exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome
                                 + QStringLiteral(", nota :") + numero,
                             vermelho());
            return;
        }
        // The addresses are copied out first, so the query is closed before the server calls
        // start.
        QStringList enderecos;
        for (emails.first(); !emails.eof(); emails.next())
            enderecos << emails.fieldByName(QStringLiteral("EMAIL")).asString();
        emails.close();
        // One request goes out per address. If one fails, the remaining addresses of this note are
        // skipped, because the handler stands outside the loop.
        for (const QString& endereco : enderecos) {
            const QString corpo = textoCodificado({{"EmailTomador", endereco},
                                                   {"Handle", obterHandleNFSe(id_nota_fiscal)},
                                                   {"CNPJ", cnpj()},
                                                   {"NomeCidade", cidade()},
                                                   {"EmailCCo", QString()},
                                                   {"EmailCC", QString()},
                                                   {"Assunto", assunto},
                                                   {"Texto", texto}});
            janela.exibirLog(QStringLiteral("Enviando email..."), preto());
            const QString retorno = janela.conexao().post(QStringLiteral("/ManagerAPIWeb/nfse/email"), {corpo});
            janela.exibirLog(QStringLiteral("Recuperando retorno..."), preto());
            janela.validaException(retorno);
            janela.exibirLog(retorno + QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :") + nome,
                             verde());
        }
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        janela.habilitarBotoes(true, true);
        janela.exibirLog(mensagemDe(e), vermelho());
    }
}

// ---- XML export

void NFSeManager::exportarXMLNota(const QString&, const QString& pasta, int id_nota_fiscal)
{
    try {
        janela.exibirLog(QStringLiteral("Recuperando XML"), preto());
        db::Query& nota = janela.consultaCancelamentoNFe(id_nota_fiscal);
        const QString emissao = nota.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy"));
        const qint64 numero = nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asInteger();
        // The export works on ranges, so both ends are set to the same day and number: note 152
        // asks for 152 to 152 on its issue date and is saved as "152.xml".
        const QString corpo = textoCodificado({{"DtInicial", emissao},
                                               {"DtFinal", emissao},
                                               {"NInicial", QString::number(numero)},
                                               {"NFinal", QString::number(numero)},
                                               {"Tipo", QStringLiteral("EMISSAO")},
                                               {"NomeCidade", cidade()},
                                               {"URL", QStringLiteral("1")},
                                               {"CNPJ", cnpj()}});
        // The file is named by the note's number in digits only.
        const QString arquivo = pasta + QStringLiteral("/") + QString::number(numero) + QStringLiteral(".xml");
        const QString retorno = janela.conexao().post(QStringLiteral("/ManagerAPIWeb/nfse/exportaxml"), {corpo});
        janela.validaException(retorno);
        const QUrl endereco(retorno.trimmed());
        // The reply should be an address, not the XML itself. Checking it before the download
        // turns any other text into a clear message, cut to 200 characters, instead of a failed
        // transfer.
        if (!endereco.isValid() || (endereco.scheme() != QLatin1String("http") && endereco.scheme() != QLatin1String("https")))
            falha(QStringLiteral("O Manager eDoc não devolveu um endereço http do XML: ") + retorno.trimmed().left(200));
        // The file as the server keeps it: its bytes are UTF-8, as its declaration says.
        net::CurlTransport transporte;
        net::HttpRequest pedido;
        pedido.service = QStringLiteral("XML da NFSe");
        pedido.url = endereco.toString();
        net::downloadToFile(transporte, pedido, arquivo);
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Problemas ao exportar XML!\r") + mensagemDe(e), ui::mtError, ui::mbOK);
        janela.habilitarBotoes(true, true);
        // After the message the error goes on to exportarArquivos, which does not catch it, so the
        // export stops at the first note that fails and the user does not get one dialog per note.
        throw std::runtime_error(e.what());
    }
}

} // namespace edoc
