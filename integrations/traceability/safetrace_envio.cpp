/*
 * Sends the traceability messages of a shipment's orders and records how each send ended.
 * EnviarSafeTrace drives the run: it reads the company's parameters, walks the orders, has missing
 * messages built, posts the stored text and marks the shipment. The table is the hand-over point,
 * since EnviarXMLSafeTrace reads XML_REMESSA back from it, so storing has to come before sending.
 * Once the order loop is entered, an error sets the shipment to 'P' and queues a notice before it
 * is raised again.
 */
#include "integrations/traceability/safetrace_envio.h"
#include "integrations/traceability/safetrace_settings.h"
#include "edoc/api/integracoes_faturamento.h"
#include "frame/routines/database_routines.h"
#include "integrations/registry/conexao_integracao.h"
#include "integrations/registry/registro_envio.h"
#include "integrations/traceability/safetrace_mensagem.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/sys/text_send_library.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

namespace integrations::safetrace {

namespace {

// Stores the text as UTF-8, the encoding mensagemDe decodes, so accented messages survive the trip
// through what(). Being [[noreturn]], it lets a switch case end without break.
[[noreturn]] void falhar(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

QString mensagemDe(const std::exception& e) { return QString::fromUtf8(e.what()); }

// One company's settings for the export. The defaults matter: a company without a parameter row
// keeps integra false, and EnviarSafeTrace then returns without sending.
struct Parametros {
    bool integra = false;
    QString url, usuario, senha, destinatario;
    double idAutoTexto = 0;
};

Parametros lerParametros(double codigoEmpresa)
{
    db::Query q(QStringLiteral("Q_ParametrosSafeTrace"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE,
               ID_AUTO_TEXTO_SAFE_TRACE, HOST_SAFE_TRACE
          FROM TALMO_VEN.PARAMETROS
         WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    Parametros p;
    if (q.eof())
        return p;
    p.integra = q.fieldByName(QStringLiteral("INTEGRA_SAFE_TRACE")).asInteger() == 1;
    p.url = q.fieldByName(QStringLiteral("URL_SAFE_TRACE")).asString();
    p.usuario = q.fieldByName(QStringLiteral("USUARIO_SAFE_TRACE")).asString();
    p.senha = q.fieldByName(QStringLiteral("SENHA_SAFE_TRACE")).asString();
    p.destinatario = q.fieldByName(QStringLiteral("DESTINATARIO_SAFE_TRACE")).asString();
    p.idAutoTexto = q.fieldByName(QStringLiteral("ID_AUTO_TEXTO_SAFE_TRACE")).asFloat();
    return p;
}

// LIMIT 1 is enough because just the presence of a row counts. A row whose XML_REMESSA is NULL
// does not count as stored, so EnviarSafeTrace treats that order as still to be built.
bool possuiMensagemGravada(double sequencialPedido)
{
    db::Query q(QStringLiteral("Q_MensagemGravadaSafeTrace"));
    q.setSql(QStringLiteral("SELECT 1 FROM TALMO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                            " AND XML_REMESSA IS NOT NULL LIMIT 1"));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    return !q.eof();
}

// Updates the row by its key column, or inserts it with the next key of the sequence. With unica the key column is
// unique: a row another station inserted meanwhile is updated instead.
void gravarLinha(const QString& tabela, const QString& colunaChave, const QString& sequencia, const QString& colunaId,
                 double chave, const QString& xml, bool unica)
{
    db::Query q(QStringLiteral("Q_GravarSafeTrace"));
    // Table and column names go in through arg() because a bound parameter can only stand for a
    // value. An update leaves SITUACAO as it was.
    q.setSql(QStringLiteral("UPDATE %1 SET XML_REMESSA = :XML_REMESSA, DATA_GERACAO = LOCALTIMESTAMP(0),"
                            " USUARIO_GERACAO = SESSION_USER WHERE %2 = :CHAVE")
                 .arg(tabela, colunaChave));
    db::Param& p = q.paramByName(QStringLiteral("XML_REMESSA"));
    p.setAsString(xml);
    p.dataType = db::FieldType::Memo;
    q.paramByName(QStringLiteral("CHAVE")).setAsFloat(chave);
    q.execSql();
    if (q.rowsAffected() > 0)
        return;
    const double id = frame::ProximoValorSequencia(sequencia);
    db::Query i(QStringLiteral("Q_InserirSafeTrace"));
    // This arg() call fills %1 to %4 in one pass; the inner one has its own %1 for the conflict
    // column. A new row starts with SITUACAO 'E'. On conflict the existing row keeps its id and
    // SITUACAO, and the number drawn goes unused.
    i.setSql(QStringLiteral("INSERT INTO %1 (%2, %3, XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)"
                            " VALUES (:ID, :CHAVE, :XML_REMESSA, LOCALTIMESTAMP(0), SESSION_USER, 'E', 0)%4")
                 .arg(tabela, colunaId, colunaChave,
                      unica ? QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET XML_REMESSA = EXCLUDED.XML_REMESSA,"
                                             " DATA_GERACAO = EXCLUDED.DATA_GERACAO,"
                                             " USUARIO_GERACAO = EXCLUDED.USUARIO_GERACAO")
                                  .arg(colunaChave)
                            : QString()));
    i.paramByName(QStringLiteral("ID")).setAsFloat(id);
    i.paramByName(QStringLiteral("CHAVE")).setAsFloat(chave);
    db::Param& x = i.paramByName(QStringLiteral("XML_REMESSA"));
    x.setAsString(xml);
    x.dataType = db::FieldType::Memo;
    i.execSql();
}

// The folder given for the run, else the installation's [SafeTrace] Library, else the program's folder.
QString caminhoBiblioteca()
{
    // A run folder gets the file name added, so "/opt/st" gives "/opt/st/DLLSafeTrace.so", whereas
    // the configured library below is taken as the complete path.
    if (!pastaBibliotecaSafeTrace().isEmpty())
        return QDir(pastaBibliotecaSafeTrace()).filePath(QStringLiteral("DLLSafeTrace.so"));
    if (const QString configurada = SafeTraceSettings::installation().library; !configurada.isEmpty())
        return configurada;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("DLLSafeTrace.so"));
}

} // namespace

// The static is created on the first call and shared by the whole process. Returning a reference
// lets a caller assign the folder, and caminhoBiblioteca reads it anew at each send.
QString& pastaBibliotecaSafeTrace()
{
    static QString pasta;
    return pasta;
}

// Returns the library's answer unchanged, including one that reports a failure. Trouble with the
// library itself becomes an exception instead, worded by its kind; EnviarXMLSafeTrace relies on
// that difference.
QString ExecutarEnvioXMLSafeTrace(const QString& url, const QString& xml, const QString& usuario, const QString& senha)
{
    try {
        return sys::callTextSendLibrary(caminhoBiblioteca(), "envioXML", {url, xml, usuario, senha});
    } catch (const sys::TextSendLibraryError& e) {
        switch (e.kind()) {
        case sys::TextSendLibraryError::Kind::Missing:
            falhar(QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."));
        case sys::TextSendLibraryError::Kind::Load: falhar(e.detail());
        case sys::TextSendLibraryError::Kind::Call:
            falhar(QStringLiteral("Falha na comunicação com o WebService Safe Trace ") + e.detail());
        }
        throw;
    }
}

// Walks the stored messages of one order and collects one answer per row. Two rows answered "OK"
// give "OK, OK"; no matching row, for instance because the customer's own ATIVO_SAFE_TRACE is not
// 1, gives an empty string.
QString EnviarXMLSafeTrace(const QString& url, const QString& usuario, const QString& senha, double SequencialRomaneio,
                           double SequencialPedido)
{
    ConexaoIntegracao conexao(true, QStringLiteral("SafeTrace"));
    QStringList respostas;
    {
        db::Query q(QStringLiteral("Q_EnvioSafeTrace"), conexao.nome());
        q.setSql(db::sqlLines(uR"sql(
            SELECT SP.XML_REMESSA
              FROM TALMO_VEN.PEDIDO P
              JOIN TALMO_FIN.CLIENTE C ON C.ID_ENTIDADE = P.ID_ENTIDADE
              JOIN TALMO_VEN.SAFETRACE_PEDIDO SP ON SP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
             WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
               AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
               AND C.ATIVO_SAFE_TRACE = 1
               AND SP.XML_REMESSA IS NOT NULL
             ORDER BY SP.ID_SAFETRACE_PEDIDO
            )sql"));
        q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(SequencialRomaneio);
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(SequencialPedido);
        q.open();
        // The order is recorded before it goes. The library's answer does not tell a refusal from a lost
        // answer, so a "FALHA" leaves the record without answer; the next send of that order posts again and
        // the service's "já recebido" then settles it as held. An order the service took is not posted again.
        RegistroEnvio registro(QStringLiteral("SafeTrace pedido"), QString::number(qint64(SequencialPedido)));
        for (q.first(); !q.eof(); q.next()) {
            const SituacaoEnvio antes = registro.situacao();
            if (antes == SituacaoEnvio::Respondido || antes == SituacaoEnvio::Conciliado) {
                respostas << QStringLiteral("OK");
                continue;
            }
            // Rebuilds the text with CRLF at every line end, whatever the stored form. "a\r\nb"
            // and "a\nb" both become "a\r\nb\r\n"; the last line gets an ending too.
            QString texto;
            for (const QString& linha : q.fieldByName(QStringLiteral("XML_REMESSA")).asString().split(u'\n'))
                texto += QString(linha).remove(u'\r') + QStringLiteral("\r\n");
            // reservar() has to run before the call. A false result is taken as an earlier send
            // that never got its answer, and both the error path and the "já recebido" case below
            // depend on it.
            const bool semResposta = !registro.reservar();
            QString resposta;
            try {
                resposta = ExecutarEnvioXMLSafeTrace(url, texto, usuario, senha);
            } catch (const std::exception& e) {
                // the library was not reached: nothing went out this time (an earlier send may still be owed)
                if (!semResposta)
                    registro.responder(SituacaoEnvio::Recusado, {}, mensagemDe(e));
                throw;
            }
            // The comparison is made in upper case, so "Falha" counts as well. Whatever lacks the
            // word is taken as accepted.
            if (!resposta.toUpper().contains(QLatin1String("FALHA")))
                registro.responder(SituacaoEnvio::Respondido, {}, resposta);
            else if (semResposta && resposta.contains(QStringLiteral("já recebido"))) {
                registro.responder(SituacaoEnvio::Conciliado, {}, resposta);
                // The raw answer contains "FALHA", which EnviarSafeTrace searches for, so it is
                // replaced once the order is known to be held.
                resposta = QStringLiteral("OK");
            } else
                registro.responder(SituacaoEnvio::SemResposta, {}, resposta);
            respostas << resposta;
        }
    }
    return respostas.join(QStringLiteral(", "));
}

// Stores the whole message under the shipment and then each order's own message under its number.
// The shipment text is serialized before the first write, so an error there leaves both tables
// untouched.
void GravarXMLSafeTrace(const romaneio& mensagem, double SequencialRomaneio)
{
    QString xml;
    try {
        xml = GerarXMLSafeTrace(mensagem);
    } catch (const std::exception& e) {
        falhar(QStringLiteral("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") + mensagemDe(e));
    }
    try {
        gravarLinha(QStringLiteral("TALMO_VEN.SAFETRACE"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
                    QStringLiteral("TALMO_VEN.SQ_SAFETRACE"), QStringLiteral("ID_SAFETRACE"), SequencialRomaneio, xml,
                    true);
        for (const pedido& p : mensagem.pedidos)
            gravarLinha(QStringLiteral("TALMO_VEN.SAFETRACE_PEDIDO"), QStringLiteral("SEQUENCIAL_PEDIDO"),
                        QStringLiteral("TALMO_VEN.SQ_SAFETRACE_PEDIDO"), QStringLiteral("ID_SAFETRACE_PEDIDO"),
                        p.numeroPedido.toDouble(), GerarXMLSafeTrace(p), false);
    } catch (const db::DatabaseError& e) {
        falhar(QStringLiteral("Erro na gravação do XML de Integração Safe Trace ") + mensagemDe(e));
    }
}

// Stamps the send date and user along with the status. EnviarSafeTrace calls it after each order
// that did not fail. Without a row for the shipment nothing changes and no error is raised.
void RegistrarEnvioSafeTrace(const QString& situacao, double SequencialRomaneio)
{
    db::Query q(QStringLiteral("Q_RegistrarEnvioSafeTrace"));
    q.setSql(QStringLiteral("UPDATE TALMO_VEN.SAFETRACE SET DATA_ENVIO = LOCALTIMESTAMP(0), USUARIO_ENVIO = SESSION_USER,"
                            " SITUACAO = :SITUACAO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(SequencialRomaneio);
    q.execSql();
}

// Status "E" goes through RegistrarEnvioSafeTrace and gets a new date and user. Any other value,
// such as the "P" set after a failure, changes SITUACAO alone and leaves the stamp of an earlier
// send in place.
void AtualizarSituacaoSafeTrace(const QString& situacao, double SequencialRomaneio)
{
    if (situacao == QLatin1String("E")) {
        RegistrarEnvioSafeTrace(situacao, SequencialRomaneio);
        return;
    }
    db::Query q(QStringLiteral("Q_AtualizarSituacaoSafeTrace"));
    q.setSql(QStringLiteral(
        "UPDATE TALMO_VEN.SAFETRACE SET SITUACAO = :SITUACAO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(SequencialRomaneio);
    q.execSql();
}

// Queues the failure notice as a row in TALMO.NOTIFICACAO with ENVIADO 0; nothing is mailed here.
// Subject and text come from the AUTO_TEXTO template, with fixed wording for whichever is empty.
void NotificarFalhaSafeTrace(const QString& destinatario, const QString& retorno, double SequencialRomaneio,
                             double idAutoTexto, double CodigoEmpresa)
{
    db::Query modelo(QStringLiteral("Q_ModeloSafeTrace"));
    modelo.setSql(db::sqlLines(uR"sql(
        SELECT PN.REMETENTE_DEFAULT, PN.ID_PROCESSO_NOTIFICACAO, AT.ASSUNTO, AT.MENSAGEM
          FROM TALMO.AUTO_TEXTO AT
          JOIN TALMO.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO
         WHERE AT.ID_AUTO_TEXTO = :ID_AUTO_TEXTO
        )sql"));
    modelo.paramByName(QStringLiteral("ID_AUTO_TEXTO")).setAsFloat(idAutoTexto);
    modelo.open();

    db::Query envio(QStringLiteral("Q_IdSafeTrace"));
    envio.setSql(QStringLiteral(
        "SELECT ID_SAFETRACE FROM TALMO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"));
    envio.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsFloat(SequencialRomaneio);
    envio.open();

    QString mensagem = modelo.fieldByName(QStringLiteral("MENSAGEM")).asString();
    if (mensagem.isEmpty())
        mensagem = QStringLiteral("Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.");
    mensagem += retorno;
    // The replacement runs after the answer is appended, so it covers the whole text. The cast to
    // qint64 matters: QString::number on the double 1234567 would give "1.23457e+06" instead of
    // "1234567".
    mensagem.replace(QStringLiteral("<SEQUENCIAL_ROMANEIO>"), QString::number(qint64(SequencialRomaneio)),
                     Qt::CaseInsensitive);
    QString assunto = modelo.fieldByName(QStringLiteral("ASSUNTO")).asString();
    if (assunto.isEmpty())
        assunto = QStringLiteral("Falha envio/estrutura Integração Safe Trace");

    // A database error while queuing is shown in a dialog and not raised, so EnviarSafeTrace can
    // still raise the send failure that led here.
    try {
        const double id = frame::ProximoValorSequencia(QStringLiteral("TALMO.SQ_NOTIFICACAO"));
        db::Query q(QStringLiteral("Q_NotificacaoSafeTrace"));
        q.setSql(db::sqlLines(uR"sql(
            INSERT INTO TALMO.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,
                                           REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE,
                                           CODIGO_EMPRESA)
            VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, CURRENT_DATE, TRIM(SESSION_USER), 'E', :REMETENTE,
                    :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, 'TALMO_VEN.SAFETRACE', :CHAVE, :CODIGO_EMPRESA)
            )sql"));
        q.paramByName(QStringLiteral("ID_NOTIFICACAO")).setAsFloat(id);
        db::Param& processo = q.paramByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"));
        if (modelo.eof())
            processo.setValue(QVariant());
        else
            processo.setAsFloat(modelo.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).asFloat());
        q.paramByName(QStringLiteral("REMETENTE")).setAsString(modelo.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString());
        q.paramByName(QStringLiteral("DESTINATARIO")).setAsString(destinatario);
        q.paramByName(QStringLiteral("ASSUNTO")).setAsString(assunto);
        db::Param& texto = q.paramByName(QStringLiteral("MENSAGEM"));
        texto.setAsString(mensagem);
        texto.dataType = db::FieldType::Memo;
        q.paramByName(QStringLiteral("CHAVE")).setAsString(envio.fieldByName(QStringLiteral("ID_SAFETRACE")).asString());
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
        q.execSql();
    } catch (const db::DatabaseError& e) {
        ui::messageDlg(QStringLiteral("Erro ao gerar Notificação. Erro: ") + mensagemDe(e), ui::mtError, ui::mbOK);
    }
}

// Sends the shipment's orders one after another and stops at the first failure. XML acts as a
// signal here: when it is empty the message is built anew, but it is never filled or sent.
void EnviarSafeTrace(QString& XML, bool Gravar, double CodigoEmpresa, double SequencialRomaneio)
{
    Parametros p = lerParametros(CodigoEmpresa);
    if (!p.integra)
        return;
    // These checks stand before the try block, so a missing setting is raised as it is, without
    // setting the shipment to 'P' or queuing a notice.
    if (p.url.isEmpty())
        falhar(QStringLiteral("URL do webservice não está parametrizado!"));
    if (p.usuario.isEmpty())
        falhar(QStringLiteral("O Usuário do webservice não está parametrizado!"));
    if (p.senha.isEmpty())
        falhar(QStringLiteral("A Senha do webservice não está parametrizado!"));
    if (p.destinatario.isEmpty())
        falhar(QStringLiteral("O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"));

    QString resposta;
    try {
        const QString usuario = p.usuario.trimmed();
        const QString senha = p.senha.trimmed();
        for (const PedidoSafeTrace& o : PedidosRomaneioSafeTrace(SequencialRomaneio, 0)) {
            // An order without a stored message forces a rebuild, provided its customer takes part
            // itself. As XML is not filled again, the rebuild also applies to later orders: with a
            // filled XML and orders A stored, B not stored, C stored, A is sent from its row while
            // B and C are built first.
            if (!possuiMensagemGravada(o.sequencialPedido) && o.clienteAtivo)
                XML.clear();
            if (XML.isEmpty()) {
                const std::unique_ptr<romaneio> mensagem = GerarRomaneioSafeTrace(SequencialRomaneio, o.sequencialPedido);
                if (Gravar)
                    GravarXMLSafeTrace(*mensagem, SequencialRomaneio);
            }
            resposta = EnviarXMLSafeTrace(p.url, usuario, senha, SequencialRomaneio, o.sequencialPedido);
            // Turns a refusal reported as text into an exception, so it takes the same path as a
            // library error.
            if (resposta.toUpper().contains(QLatin1String("FALHA")))
                falhar(resposta + QStringLiteral(" Pedido: ") + QString::number(qint64(o.sequencialPedido)));
            RegistrarEnvioSafeTrace(QStringLiteral("E"), SequencialRomaneio);
        }
    } catch (const std::exception& e) {
        const QString texto = mensagemDe(e);
        AtualizarSituacaoSafeTrace(QStringLiteral("P"), SequencialRomaneio);
        NotificarFalhaSafeTrace(p.destinatario, resposta, SequencialRomaneio, p.idAutoTexto, CodigoEmpresa);
        falhar(QStringLiteral("Falha no envio do XML. Erro: ") + texto);
    }
}

void instalarSafeTrace()
{
    // The slot passes the shipment before the company, and EnviarSafeTrace takes them the other
    // way round. Both are double, so the compiler would not notice a swap.
    edoc::servicoSafeTrace() = [](QString& xml, bool gravar, double sequencialRomaneio, double codigoEmpresa) {
        EnviarSafeTrace(xml, gravar, codigoEmpresa, sequencialRomaneio);
    };
}

} // namespace integrations::safetrace
