// The manifests' road of the document-server manager (TF_eDoc): the service status and the mode switch, the batch
// send, the consultation, the resolve and the discard, the answer's XML, the e-mail, the XML export and the
// cancellation and closing events. The frames are the MDFe room's (EnvioMDFe, EventosMDFe, CorreioMDFe); this file
// gives their steps on this road. Every post is made once: a lost answer is consulted, never posted again.
#include "edoc/api/document_server.h"
#include "edoc/conexao/respostas_servidor.h"
#include "edoc/control/linha_consulta_manager.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/mdfe/documento.h"
#include "edoc/kinds/mdfe/mdfe_envio.h"
#include "edoc/kinds/mdfe/mdfe_eventos.h"
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "edoc/server/tf_edoc.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/net/service_error.h"
#include "platform/ui/abort.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_log.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

using frame::mensagemDe;
using frame::preto;
using frame::vermelho;

// The attribute tells the compiler that control does not come back, so callers need no return
// after it. The text is stored as UTF-8.
[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// Shared by the single consultation and the one made after a batch, whose lines go through
// different readers. A change to the names or their order has to be checked against both.
const QString kCamposConsultaMDFe = QStringLiteral("nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
                                                   "dtAutorizacao,nmdf,serie,nprotcanc,dtencerramento,nprotenc");

// The part before a marker, its separators as blanks, trimmed.
QString rotulo(const QString& texto, const QString& ate)
{
    // Without the marker the whole text is kept. With the marker MODOATUAL,
    // "1;TESTE|MODOATUAL=NORMAL" is cut to "1;TESTE|" and becomes "1 TESTE".
    QString t = texto.left(int(texto.indexOf(ate)) < 0 ? int(texto.size()) : int(texto.indexOf(ate)));
    return t.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
}

// The first 1800 characters of an answer, trimmed, for the audit log.
QString paraAuditoria(const QString& texto) { return texto.left(1800).trimmed(); }

// The server's steps of the send flow that EnvioMDFe runs. Unlike the native sender, it puts all
// manifests into one post and learns each one's result from a consultation afterwards.
class EnvioMDFeServidor : public EnvioMDFe {
public:
    explicit EnvioMDFeServidor(TF_eDoc& janela)
        : EnvioMDFe(janela)
        , s(janela)
    {
    }

    frame::TRetornoManager consultarMDFe(const QString& chave, int id_mdfe) override
    {
        // The key is encoded by itself, while the field list and the filter's own "=" go into the
        // address as written.
        const QString retorno = s.requisitarServidor(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=")
                                                     + kCamposConsultaMDFe + QStringLiteral("&Filtro=chave=")
                                                     + codificarURL(chave));
        s.validaException(retorno);
        // The error check above comes first so that an error text is not parsed as a row. When
        // there is no line, value(0) gives an empty string instead of reading past the list.
        return lerLinhaConsultaManager(linhasDaResposta(retorno).value(0), id_mdfe, s.delimitador, AbaManager::MDFe);
    }
    // The cancellation event as the server keeps it (empty after any failure).
    QString buscarXMLCancelamentoMDFe(const QString& chave)
    {
        // The event's file is an extra for the callers: a failure here only leaves them without
        // it, while an abort still stops the operation.
        try {
            const QString retorno = s.requisitarServidor(
                QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=")
                + codificarURL(chave));
            s.validaException(retorno);
            // "<![CDATA[" and the event's file; the cancellation's own closing tag, else the event's.
            const QString xml = retorno.mid(9);
            for (const QString& fim : {QStringLiteral("</procCancMDFe>"), QStringLiteral("</procEventoMDFe>")}) {
                // Cutting right after the closing tag also drops whatever follows it, such as the
                // "]]>" of the field. If neither tag is found, the loop ends and the result is
                // empty.
                const qsizetype ate = xml.indexOf(fim);
                if (ate >= 0)
                    return xml.left(ate + fim.size());
            }
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
        }
        return {};
    }
    void descartarMDFe(const QString& chave)
    {
        // A refusal and a lost answer are both raised again with the same prefix. In
        // resolverPendente this happens before the row is saved, so a manifest whose discard
        // failed is not put back to typing there.
        try {
            s.validaException(s.conexao().post(QStringLiteral("/ManagerAPIWeb/mdfe/descarta"),
                                               {QStringLiteral("chaveNota=") + codificarURL(chave)}));
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            falha(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") + mensagemDe(e));
        }
    }

protected:
    void passoStatus() override { s.atualizarStatusMDFe(); }
    void enviarLoteMDFe(const QList<MDFeSelecionado>& mdfes) override;
    frame::TRetornoManager resolverPendente(const MDFeSelecionado& m, const frame::TRetornoManager& consultado) override;
    QStringList xmlDoRetorno(frame::TRetornoManager& r, const MDFeSelecionado& m) override;
    void antesDeGravar(const frame::TRetornoManager& r, bool digitacao) override
    {
        // A rejected manifest is discarded on the server before it goes back to typing.
        if (digitacao && r.situacao == QLatin1String("D"))
            descartarMDFe(r.chaveAcesso);
    }

private:
    // Only writes the message; the row's state is not touched here.
    void semResposta(const QString& numero)
    {
        j.exibirLog(QStringLiteral("MDFe %1 ficou em Processamento sem a resposta do servidor. Utilize o botão Resolver "
                                   "para consultá-lo; não o envie novamente.")
                        .arg(numero),
                    vermelho());
    }
    // The number of the selection's current row, for the audit lines.
    QString numeroAtual() const
    {
        // With the query closed or without rows the audit line is written with a blank number
        // instead of failing.
        db::Query* q = s.Q_MDFeSelecionado;
        return q->active() && !q->isEmpty() ? q->fieldByName(QStringLiteral("NUMERO_MDFE")).asString() : QString();
    }

    TF_eDoc& s;
};

// Takes the manifests and builds one text, posts it once, finds the keys to ask about, consults
// each key and applies the lines found. The post's own answer supplies keys only; the results come
// from the consultations.
void EnvioMDFeServidor::enviarLoteMDFe(const QList<MDFeSelecionado>& mdfes)
{
    QString numeracao;
    // Checked before anything else, so a refusal here consumes no batch number and takes no
    // manifest.
    s.retornaNumeracaoAutomatica(QStringLiteral("MDFE"), numeracao);
    if (numeracao == QLatin1String("1"))
        falha(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r"
                             "      automática ativa no ManagerEdoc."));
    j.exibirLog(QStringLiteral("Montando lote de envio MDFe..."), preto());
    const qint64 lote = qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_mdfe_numero_lote")));
    const TFormaEmissao forma = j.obterFormaEmissaoMDFe();
    const QString motivo = j.obterMotivoContingencia();
    // One format header serves the whole batch; the lines of each manifest are appended after it.
    QStringList texto{QStringLiteral("Formato=tx2")};
    QList<MDFeSelecionado> noLote;
    for (const MDFeSelecionado& m : mdfes) {
        TMDFe mdfe;
        if (!tomarMDFeParaEnvio(m, mdfe, forma, motivo))
            continue;
        // Listed before its text is generated, so that a manifest whose own generation fails is
        // also among those returned to typing below.
        noLote << m;
        try {
            gerarTX2MDFe(mdfe, lote, j.lblAmbiente->caption());
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
            // Nothing was posted: the batch's manifests go back to typing.
            for (const MDFeSelecionado& tomado : noLote)
                setarSituacaoMDFeDigitacao(tomado.id_mdfe);
            j.exibirLog(QStringLiteral("O lote não foi enviado: os MDFe voltaram para Digitação."), vermelho());
            throw;
        }
        // Appended only after generation succeeded, so the posted text never holds a manifest cut
        // short by an error.
        texto << mdfe.MDFe;
        j.exibirLog(QStringLiteral("MDFe ") + m.numero + QStringLiteral(" adicionado ao lote."), preto());
    }
    // When no manifest could be taken, the text holds only the header and is not posted.
    if (noLote.isEmpty())
        return;

    j.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), preto());
    // A lost answer may come after the server took the batch: every manifest of it is consulted, never posted again.
    std::optional<std::runtime_error> perdida;
    QString retorno;
    // Only a ServiceError counts as a lost answer. It is kept instead of raised at once, so that
    // the consultations below can still find out what the server did with the batch.
    try {
        retorno = s.conexao().post(QStringLiteral("/ManagerAPIWeb/mdfe/envia"),
                                   {QStringLiteral("arquivo=") + codificarURL(textoTX2(texto))});
    } catch (const ui::Abort&) {
        throw;
    } catch (const net::ServiceError& e) {
        // The message is copied into an exception of its own, which outlives this handler and is
        // thrown at the end of the method.
        perdida.emplace(mensagemDe(e).toStdString());
    }
    if (!perdida) {
        // Logged before the check below, so that an error answer is also on record.
        s.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                               QStringLiteral("Retorno MDFE - ") + numeroAtual() + QStringLiteral(" - ") + paraAuditoria(retorno));
        try {
            // An error answer ends the method without consulting. As the post did reach the
            // server, no row returns to typing: each manifest gets the message pointing to
            // Resolver, and the error goes on to the caller.
            s.validaException(retorno);
        } catch (const std::exception&) {
            for (const MDFeSelecionado& m : noLote)
                semResposta(m.numero);
            throw;
        }
    }

    QStringList chaves;
    // Without an answer there are no lines to read keys from, so the batch's own keys are
    // consulted.
    if (perdida) {
        for (const MDFeSelecionado& m : noLote)
            chaves << m.chave;
    } else {
        for (const QString& linha : linhasDaResposta(retorno)) {
            // A contingency line starts with its key; the others with a field before it. Where that field is not a
            // key and the other is (a batch number with "999" in it), the other.
            const bool contingencia =
                linha.contains(QLatin1String("999")) || linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA"));
            static const QRegularExpression chave44(QStringLiteral("^[0-9]{44}$"));
            const QString primeiro = linha.section(s.delimitador, 0, 0).trimmed();
            const QString segundo = linha.section(s.delimitador, 1, 1).trimmed();
            // Suppose a normal line has 1999 as its first field and the 44-digit key as its
            // second. The "999" marks it as contingency, so 1999 is chosen first; it is not 44
            // digits and the other field is, so the key replaces it.
            QString chave = contingencia ? primeiro : segundo;
            const QString outra = contingencia ? segundo : primeiro;
            if (!chave44.match(chave).hasMatch() && chave44.match(outra).hasMatch())
                chave = outra;
            // A key repeated in several lines is consulted once. When neither field looks like a
            // key, the first choice is kept and consulted as it is, unless it is empty.
            if (!chave.isEmpty() && !chaves.contains(chave))
                chaves << chave;
        }
    }
    QStringList consultas;
    for (const QString& chave : chaves) {
        // One key's failure is logged and the next key is still consulted. Its manifest then has
        // no line in consultas and is reported at the end.
        try {
            const QString resposta = s.requisitarServidor(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?Campos=")
                                                          + kCamposConsultaMDFe + QStringLiteral("&Filtro=chave=")
                                                          + codificarURL(chave));
            s.validaException(resposta);
            consultas << linhasDaResposta(resposta);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            j.exibirLog(mensagemDe(e), vermelho());
        }
        // Also runs after a failed consultation, because the handler above does not leave this
        // turn of the loop.
        s.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                               QStringLiteral("Consulta MDFE - ") + numeroAtual() + QStringLiteral(" - ")
                                   + paraAuditoria(consultas.join(QStringLiteral("\r\n"))));
    }

    // The lines come in the server's order and may name keys outside the batch, so manifests are
    // found by key and not by position.
    QHash<QString, MDFeSelecionado> porChave;
    for (const MDFeSelecionado& m : noLote)
        porChave.insert(m.chave, m);
    QSet<QString> respondidas;
    for (const QString& linha : consultas) {
        const QString chave = chaveDaLinhaConsulta(linha, s.delimitador);
        // Drops lines without a key, lines of manifests outside this batch and further lines of a
        // key already seen. With lines for keys A, B and A again, the third is ignored: the first
        // line of a key counts.
        if (chave.isEmpty() || !porChave.contains(chave) || respondidas.contains(chave))
            continue;
        // Marked before the result is applied: if applying fails, its own error is logged, and the
        // manifest is not also reported as having had no answer.
        respondidas.insert(chave);
        const MDFeSelecionado& m = porChave[chave];
        try {
            // A new result for each line, so that no field of the previous manifest remains in it.
            frame::TRetornoManager R;
            s.interpretarRetornoManager(m.id_mdfe, chave, linha, forma.descricao, false, R);
            aplicarResultadoMDFe(R, m, false);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // Unlike the native send, one manifest's failure does not stop the rest, because all
            // of them are already posted.
            j.exibirLog(mensagemDe(e), vermelho());
        }
    }
    // Covers the manifests whose consultation failed and those for which the server returned no
    // usable line.
    for (const MDFeSelecionado& m : noLote)
        if (!respondidas.contains(m.chave))
            semResposta(m.numero);
    // Thrown only now, after the consulted results were applied, so that the caller still learns
    // of the lost answer.
    if (perdida)
        throw *perdida;
}

// Three outcomes: a lost answer is replaced by a consultation, a refusal puts the manifest back to
// typing and is raised again, and an accepted answer is interpreted and returned. The state
// consulted earlier is not used.
frame::TRetornoManager EnvioMDFeServidor::resolverPendente(const MDFeSelecionado& m, const frame::TRetornoManager&)
{
    QString retorno;
    try {
        retorno = s.conexao().post(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"),
                                   {QStringLiteral("chaveNota=") + codificarURL(m.chave)});
    } catch (const ui::Abort&) {
        throw;
    } catch (const net::ServiceError& e) {
        // No answer is no refusal: the server may have resolved it; what it holds now is applied.
        j.exibirLog(mensagemDe(e), vermelho());
        return consultarMDFe(m.chave, m.id_mdfe);
    }
    // Logged before the check, so that refusals are recorded too.
    s.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                           QStringLiteral("Resolve MDFE - ") + m.numero + QStringLiteral(" - ") + paraAuditoria(retorno));
    try {
        s.validaException(retorno);
    } catch (const std::exception& e) {
        // The server's refusal: discarded there (unless it has no handle of it) and back to typing.
        const QString mensagem = mensagemDe(e);
        if (!mensagem.contains(QLatin1String("EspdManCTeHandleNotFoundException"))
            && !mensagem.contains(QLatin1String("EspdManMDFeHandleNotFoundException")))
            descartarMDFe(m.chave);
        // There is no answer to interpret, so a minimal result is built by hand: the row's id, the
        // key and state D. It is saved with an empty XML list before the refusal is raised again.
        frame::TRetornoManager digitacao;
        digitacao.id_documento = m.id_mdfe;
        digitacao.chaveAcesso = m.chave;
        digitacao.situacao = QStringLiteral("D");
        gravarRetornoMDFe(digitacao, true, {});
        throw;
    }
    frame::TRetornoManager R;
    s.interpretarRetornoManager(m.id_mdfe, m.chave, retorno, QString(), true, R);
    return R;
}

// Gives two texts: the cancellation event goes into r.XML and the manifest's own XML is the return
// value. In any state other than C, r.XML is emptied so that no old event text goes along.
QStringList EnvioMDFeServidor::xmlDoRetorno(frame::TRetornoManager& r, const MDFeSelecionado& m)
{
    if (r.situacao == QLatin1String("C")) {
        const QString xml = buscarXMLCancelamentoMDFe(m.chave);
        r.XML = xml.isEmpty() ? QStringList() : QStringList{xml};
    } else {
        r.XML.clear();
    }
    // The server is asked only when the result did not bring the XML already.
    QString xml = r.xmlDestinatario;
    if (xml.isEmpty()) {
        try {
            xml = s.requisitarServidor(
                QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=")
                + codificarURL(m.chave));
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
            // A failed request counts as no XML, which gives an empty list and not the two blanks
            // of an error answer.
            xml.clear();
        }
    }
    // An error answer becomes two blanks (stored only into an empty column); the field's frame is cut off.
    if (xml.toUpper().contains(QLatin1String("EXCEPTION")))
        return {QStringLiteral("  ")};
    // Both ends must be present before anything is cut. The opening mark has 9 characters and the
    // closing one 3, hence 12: a field of 112 characters yields 100.
    if (xml.startsWith(QLatin1String("<![CDATA[")) && xml.endsWith(QLatin1String("]]>")))
        xml = xml.mid(9, xml.size() - 12);
    return xml.isEmpty() ? QStringList() : QStringList{xml};
}

// The e-mail: the server attaches the XML and the DAMDFE itself; one post per address.
class CorreioMDFeServidor : public CorreioMDFe {
public:
    explicit CorreioMDFeServidor(TF_eDoc& janela)
        : s(janela)
    {
    }
    void prepararAnexos(TF_eDoc_Base&, const QString&, const QString&, const QStringList&) override { }
    QString enviar(const fiscal::TEmailSettings& email, const QString& chave) override
    {
        // EmailCCo and EmailCC are sent as empty fields, so the text has the same seven lines for
        // each message.
        const std::pair<const char*, QString> campos[] = {
            {"EmailDestinatario", email.EmailDestinatario},
            {"ChaveNota", chave},
            {"EmailCCo", QString()},
            {"EmailCC", QString()},
            {"Assunto", email.Assunto},
            {"Texto", email.Mensagem},
            {"AnexaPDF", QStringLiteral("1")},
        };
        QString texto;
        for (const auto& [nome, valor] : campos) {
            // One line per field: a value with a line break would make another field.
            if (valor.contains(QLatin1Char('\r')) || valor.contains(QLatin1Char('\n')))
                falha(QStringLiteral("O campo %1 do e-mail não pode ter quebra de linha.").arg(QLatin1String(nome)));
            // A subject of "MDFe 15" becomes the line "Assunto=MDFe 15" followed by a line break.
            texto += QLatin1String(nome) + u'=' + valor + QStringLiteral("\r\n");
        }
        // The text is encoded as a whole, line breaks included, so encoding does not tell a break
        // inside a value from one between fields. That is why values are checked above.
        const QString retorno = s.conexao().post(QStringLiteral("/ManagerAPIWeb/mdfe/email"), {codificarURL(texto)});
        s.validaException(retorno);
        return retorno;
    }

private:
    TF_eDoc& s;
};

// The events: one post each, every value encoded; the closing read back by a consultation.
class EventosMDFeServidor : public EventosMDFe {
public:
    explicit EventosMDFeServidor(TF_eDoc& janela)
        : s(janela)
    {
    }
    void passoStatus() override { s.atualizarStatusMDFe(); }
    void cancelar(EventoMDFe& e) override
    {
        // The key, justification and time are encoded one by one, because each is a separate field
        // of the post.
        const std::optional<QString> retorno =
            postar(e, QStringLiteral("cancela"),
                   {QStringLiteral("ChaveNota=") + codificarURL(e.chave),
                    QStringLiteral("Justificativa=") + codificarURL(e.justificativa),
                    QStringLiteral("DHEvento=") + codificarURL(e.dataHoraEvento)});
        // A refusal needs nothing more here: postar has already put its message into e.retorno,
        // with no code.
        if (!retorno)
            return;
        // protocol, code, message
        const QString d = s.delimitador;
        e.retorno.protocoloCancelamento = retorno->section(d, 0, 0).trimmed();
        e.retorno.codigoRetorno = retorno->section(d, 1, 1).trimmed();
        // Without an end index the section runs to the end of the answer, so a message that
        // contains the delimiter stays whole. With ";" as delimiter, "77;135;Evento; aceito" gives
        // protocol 77, code 135 and message "Evento; aceito".
        e.retorno.descricaoRetorno = retorno->section(d, 2).trimmed();
        // Only 135 counts as registered. With another code the answer's fields are kept, but no
        // date or event file is fetched. The consultation below may throw, and by then respondido
        // and the code are already set.
        if (e.retorno.codigoRetorno != QLatin1String("135"))
            return;
        // The server's date and event file, both before the one commit.
        e.retorno.dataCancelamento = consultar(e.chave, e.id_mdfe).dataCancelamento;
        // This lookup gives an empty text on failure, so a registered cancellation is still handed
        // over, only without its file.
        const QString xml = EnvioMDFeServidor(s).buscarXMLCancelamentoMDFe(e.chave);
        e.xml = xml.isEmpty() ? QStringList() : QStringList{xml};
    }
    // The text of an accepted answer is only logged. Whether the closing was registered is read
    // from the manifest's state in a consultation, which also settles the case of a lost answer.
    void encerrar(EventoMDFe& e) override
    {
        // Stays empty unless the post's answer was lost; the steps below use it to choose which
        // error to raise and what to add to the message.
        std::optional<net::ServiceError> perdida;
        try {
            const std::optional<QString> retorno = postar(
                e, QStringLiteral("encerra"),
                {QStringLiteral("ChaveNota=") + codificarURL(e.chave), QStringLiteral("DHEvento=") + codificarURL(e.dataHoraEvento),
                 QStringLiteral("NumProtocolo=") + codificarURL(e.protocolo), QStringLiteral("SequenciaEvento=1"),
                 QStringLiteral("DataEncerramento=") + codificarURL(e.dataEncerramento),
                 QStringLiteral("CodUfEncerramento=") + codificarURL(e.codigoUF),
                 QStringLiteral("CodMunicipioEncerramento=") + codificarURL(e.codigoMunicipio)});
            // A refusal is a definite answer, already stored by postar, so no consultation
            // follows.
            if (!retorno)
                return;
            s.exibirLog(*retorno, vermelho());
        } catch (const net::ServiceError& erro) {
            // Here postar threw before setting respondido, so e still shows an event sent and not
            // answered.
            perdida = erro;
        }
        // What the server holds decides, also after a lost answer; without it the closing may have been registered.
        frame::TRetornoManager consulta;
        try {
            consulta = consultar(e.chave, e.id_mdfe);
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception&) {
            // When both calls fail, the first error is raised, since it is the one about the
            // closing itself.
            if (perdida)
                throw *perdida;
            throw;
        }
        // After a lost answer it is the consultation that counts as the reply, so the flag is set
        // only now.
        e.respondido = true;
        e.retorno = consulta;
        // The result was decided by the state and not by an event reply, so the code is filled in
        // by hand with the value that cancelar also takes as registered.
        if (consulta.situacao == QLatin1String("E")) {
            e.retorno.codigoRetorno = QStringLiteral("135");
            return;
        }
        // The consultation's own code must not be taken for the event's. With state A the message
        // ends in "(situação A ...)", followed by the lost answer's error if there was one.
        e.retorno.codigoRetorno.clear();
        e.retorno.descricaoRetorno = QStringLiteral("O servidor não registrou o encerramento do MDFe (situação %1 %2).")
                                         .arg(consulta.situacao, consulta.descricaoRetorno.trimmed())
                                     + (perdida ? QStringLiteral(" ") + mensagemDe(*perdida) : QString());
    }
    frame::TRetornoManager consultar(const QString& chave, int id_mdfe) override
    {
        return EnvioMDFeServidor(s).consultarMDFe(chave, id_mdfe);
    }

private:
    // The event posted once; a server's refusal is an answer (its message, no code), a lost one raises.
    std::optional<QString> postar(EventoMDFe& e, const QString& operacao, const QStringList& campos)
    {
        // Set before the post: if the post throws, enviado is true and respondido false, which
        // marks an event whose fate is unknown.
        e.enviado = true;
        const QString retorno = s.conexao().post(QStringLiteral("/ManagerAPIWeb/mdfe/") + operacao, campos);
        // Starts from an empty result so that nothing from before the post remains; the row's id
        // has to be put back.
        e.retorno = frame::TRetornoManager();
        e.retorno.id_documento = e.id_mdfe;
        e.respondido = true;
        try {
            s.validaException(retorno);
        } catch (const std::exception& recusa) {
            // The refusal's message is the only thing recorded. The empty optional tells the
            // caller to stop, while the code stays blank.
            e.retorno.descricaoRetorno = mensagemDe(recusa);
            return std::nullopt;
        }
        return retorno;
    }

    TF_eDoc& s;
};

class DocumentoMDFeServidor : public DocumentoMDFe {
public:
    // The base, s and the events all work on the same window, which must outlive this object.
    explicit DocumentoMDFeServidor(TF_eDoc& j)
        : DocumentoMDFe(j)
        , s(j)
        , eventos(j)
    {
    }
    // Each operation gets its own sender, while the events object is a member used by both
    // cancelar and encerrar.
    void enviar() override { EnvioMDFeServidor(s).enviarMDFe(*janela.selecionarMDFe()); }
    void resolver() override { EnvioMDFeServidor(s).resolverMDFe(*janela.selecionarMDFe()); }
    void cancelar() override { cancelarMDFes(janela, eventos); }
    void encerrar() override { encerrarFacadeMDFe(janela, eventos); }
    void reenviarEmail() override
    {
        CorreioMDFeServidor correio(s);
        reenviarEmailsMDFe(janela, correio);
    }
    void exportarArquivos(const QString& pasta) override
    {
        // Read whole before the first file: the export's error box may run other work on the shared queries.
        QStringList chaves;
        db::Query& selecao = *janela.selecionarMDFe();
        for (selecao.first(); !selecao.eof(); selecao.next())
            chaves << selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        // The request is handed over as a function, so it is made when salvarXMLExportado calls
        // it. It holds the key by reference and is valid only during that call.
        for (const QString& chave : chaves)
            janela.salvarXMLExportado(chave, pasta, [this, &chave] {
                return s.requisitarServidor(QStringLiteral("/ManagerAPIWeb/mdfe/xml?ChaveNota=") + codificarURL(chave));
            });
    }
    frame::TRetornoManager consultarNoServidor(const QString& chave, double id_documento) override
    {
        // The id arrives as a double and is cut to the int that the consultation takes, so it has
        // to fit that range.
        return EnvioMDFeServidor(s).consultarMDFe(chave, int(id_documento));
    }

private:
    TF_eDoc& s;
    EventosMDFeServidor eventos;
};

} // namespace

// Only a TF_eDoc window gets the server's document; another type gets the plain DocumentoMDFe, so
// the result is never null. The caller owns it and must keep the window alive longer.
std::unique_ptr<DocumentoGerenciado> documentoServidorMDFe(TF_eDoc_Base& janela)
{
    if (auto* servidor = dynamic_cast<TF_eDoc*>(&janela))
        return std::make_unique<DocumentoMDFeServidor>(*servidor);
    return std::make_unique<DocumentoMDFe>(janela);
}

// ---- service status and mode

void TF_eDoc::atualizarStatusMDFe() { consultarStatusServico(QStringLiteral("mdfe"), &TF_eDoc::exibirStatusServicoMDFe); }

// Reads the answer from left to right, t being what remains after each marker. The steps therefore
// depend on AMBIENTE standing before MODOATUAL, and cannot be reordered.
void TF_eDoc::exibirStatusServicoMDFe(const QString& retorno)
{
    QString t = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    lblAmbiente->setCaption(rotulo(t, QStringLiteral("MODOATUAL")));
    t = depoisDe(t, QStringLiteral("MODOATUAL="));
    // The word's length depends on the mode: NORMAL has 6 characters and CONTINGÊNCIA 12.
    // "NORMAL|..." has the word within its first 10 characters, so exactly 6 are taken.
    const QString modo = (t.left(10).toUpper().contains(QLatin1String("NORMAL")) ? t.left(6) : t.left(12)).trimmed();
    // The server writes the word in upper case: compared without regard to it.
    comboModo->setItemIndex(modo.compare(QLatin1String("Normal"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    // The tag remembers the mode the server reported, so that alterarModoMDFe can put the list
    // back after a failed change.
    comboModo->tag = comboModo->itemIndex();
    GroupBoxMotivoContingencia->setVisible(comboModo->itemIndex() == 1);
    const int normal = int(t.indexOf(QLatin1String("NORMAL=")));
    t = normal < 0 ? QString() : t.mid(normal + 10);
    lblSefaz->setCaption(rotulo(t, QStringLiteral("[Estatística]")));
}

// The change counts as done only after both checks of the answer pass. Apart from an abort, a
// failure of the request or its checks is handled here: the list goes back to its former mode.
void TF_eDoc::alterarModoMDFe(const QString& descricao)
{
    try {
        RichProgresso_->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), preto());
        const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/mdfe/modo?Modo=") + codificarURL(descricao));
        exibirLog(QStringLiteral("recuperando retorno ..."), preto());
        validaException(retorno);
        validarModo(retorno);
        // Whatever is not NORMAL, in upper or lower case, is treated as contingency.
        const bool contingencia = descricao.toUpper() != QLatin1String("NORMAL");
        concluirAlteracaoModo(contingencia, contingencia, QString());
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        falhaAlteracaoModo(e);
        // The list back to the mode the server holds, then its status read again.
        comboModo->setItemIndex(comboModo->tag);
        // Set here directly, because the status reading below may fail and would then leave the
        // group box out of step with the list.
        GroupBoxMotivoContingencia->setVisible(comboModo->itemIndex() == 1);
        // A second failure is only logged: the list already shows the last mode known from the
        // server.
        try {
            atualizarStatusMDFe();
        } catch (const std::exception& erro) {
            exibirLog(mensagemDe(erro), vermelho());
        }
    }
}

} // namespace edoc
