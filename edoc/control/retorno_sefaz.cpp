/*
 * Turns the record read from an authority's reply into the one the window works with, and that
 * into a coloured log line. interpretarRetornoManager drives the conversion: it resets the result,
 * tests the reader's text for a contingency acceptance, converts the record and copies the
 * converted fields over. A failed conversion leaves the result with just the document id and
 * raises the message behind a fixed prefix. The functions share no state.
 */
#include "edoc/control/retorno_sefaz.h"
#include "edoc/api/reply_readers.h"
#include "edoc/control/linha_consulta_manager.h"
#include "platform/ui/color_names.h"
#include <stdexcept>

namespace edoc {

namespace {

[[noreturn]] void falha(const QString& prefixo, const std::exception& e)
{
    // A failure inside converterRetornoSefaz leaves interpretarRetornoManager with both prefixes,
    // the NFe one first, each ended by a carriage return.
    throw std::runtime_error((prefixo + u'\r' + QString::fromUtf8(e.what())).toStdString());
}

} // namespace

frame::TRetornoManager converterRetornoSefaz(const frame::TRetornoManager& retorno, double id_documento)
{
    frame::TRetornoManager r;
    try {
        r.id_documento = id_documento;
        const QString chave = retorno.chaveAcesso;
        r.chaveAcesso = chave;
        // Fixed slices of the access key, counted from 0: model at 20, series at 22, number at 25,
        // emission form at 34, check digit last. Leading zeros stay, so note 123 reads 000000123.
        // A short or empty key gives empty pieces, not an error.
        r.digitoChaveAcesso = chave.right(1);
        r.numero_documento = chave.mid(25, 9);
        r.serie_documento = chave.mid(22, 3);
        r.formaEmissao = chave.mid(34, 1);
        r.modeloDocumento = chave.mid(20, 2);
        r.EPEC = r.modeloDocumento == QLatin1String("55")
                 && (retorno.descricaoSituacao.contains(QLatin1String(" EPEC ")) || r.formaEmissao == QLatin1String("4"));
        r.codigoRetorno = retorno.situacao;
        r.descricaoRetorno = retorno.descricaoSituacao;
        r.dataAutorizacao = retorno.dataAutorizacao;
        r.dataCancelamento = retorno.dataCancelamento;
        r.dataEncerramento = retorno.dataEncerramento;
        r.protocolo = retorno.protocolo;
        r.protocoloCancelamento = retorno.protocoloCancelamento;
        r.protocoloEncerramento = retorno.protocoloEncerramento;
        bool ok = false;
        // A reply without a code arrives as an empty string and is refused here, so it never gets
        // a situation letter.
        const int cStat = retorno.situacao.trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error(
                QStringLiteral("'%1' não é um valor inteiro válido").arg(retorno.situacao).toStdString());
        // The model decides the letter: 150 gives A for model 55 and D for the others, 301 gives G
        // against D.
        r.situacao = r.modeloDocumento == QLatin1String("55") ? situacaoPorCStatNFe(cStat) : situacaoPorCStat(cStat);
        r.xmlDestinatario = retorno.XML.join(QLatin1Char('\n'));
        if (!r.situacao.isEmpty())
            r.descricaoSituacao = consultarDescricaoSituacao(r.situacao);
    } catch (const std::exception& e) {
        falha(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! "), e);
    }
    return r;
}

// The text is upper-cased first, so its case does not matter, while modo must match exactly. With
// modo EPEC, "124 - EPEC enviado" is accepted, as ENVIAD covers both genders of the word; with
// SCAN the same text is not.
bool retornoEmContingencia(const QString& texto, const QString& modo)
{
    const QString u = texto.toUpper();
    const auto tem = [&u](const char* s) { return u.contains(QLatin1String(s)); };
    if (modo == QLatin1String("FS-DA"))
        return tem("REGISTRADA") && tem("999");
    if (modo == QLatin1String("CONTINGENCIA"))
        return tem("REGISTRADA");
    if (modo == QLatin1String("DPEC"))
        return tem("DPEC") && tem("124") && tem("RECEBIDO");
    if (modo == QLatin1String("EPEC"))
        return tem("EPEC") && tem("124") && (tem("RECEBIDO") || tem("ENVIAD"));
    return false;
}

// Fields not listed here, id_documento among them, keep what r already held.
void aplicarRetornoManager(const frame::TRetornoManager& m, const QString& modo, bool emContingencia,
                           frame::TRetornoManager& r)
{
    r.protocolo = m.protocolo;
    r.chaveAcesso = m.chaveAcesso;
    r.digitoChaveAcesso = m.digitoChaveAcesso;
    r.codigoRetorno = m.codigoRetorno;
    r.descricaoRetorno = m.descricaoRetorno;
    r.situacao = m.situacao;
    r.descricaoSituacao = m.descricaoSituacao;
    r.eMailEnviado = m.eMailEnviado;
    r.destinatariosEmail = m.destinatariosEmail;
    r.descricaoFormaEmissao = m.descricaoFormaEmissao;
    r.dataCancelamento = m.dataCancelamento;
    r.dataAutorizacao = m.dataAutorizacao;
    r.serie_documento = m.serie_documento;
    r.numero_documento = m.numero_documento;
    r.xmlDestinatario = m.xmlDestinatario;
    r.protocoloCancelamento = m.protocoloCancelamento;
    r.dataEncerramento = m.dataEncerramento;
    r.protocoloEncerramento = m.protocoloEncerramento;
    r.EPEC = m.EPEC;
    if (m.EPEC && r.codigoRetorno == QLatin1String("468"))
        r.descricaoRetorno += QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz "
                                             "Nacional e Realize a Trasmissão da NFe Novamente.");
    // Must come after the copy, because it replaces the code, letter and texts just written,
    // including a reason extended for 468. Mode EPEC ends as code 124, letter P.
    if (emContingencia) {
        const bool fsda = modo == QLatin1String("FS-DA") || modo == QLatin1String("CONTINGENCIA");
        r.codigoRetorno = fsda ? QStringLiteral("999") : QStringLiteral("124");
        r.situacao = QStringLiteral("P");
        r.descricaoSituacao = QStringLiteral("Processamento");
        r.descricaoRetorno = modo == QLatin1String("CONTINGENCIA") ? QStringLiteral("MDFe emitido em Contingência")
                                                                  : QStringLiteral("NFe emitida em Contingência ") + modo;
        r.descricaoFormaEmissao = modo;
    }
}

void interpretarRetornoManager(int id_documento, const frame::TRetornoManager& retorno, const QString& modo, bool,
                               frame::TRetornoManager& resultado)
{
    // The reset happens before retorno is read, so the two arguments must be different records.
    resultado = frame::TRetornoManager();
    resultado.id_documento = id_documento;
    try {
        // Tested on the reader's record, where descricaoSituacao is still the authority's reason;
        // after conversion it describes the letter.
        const bool f = retornoEmContingencia(retorno.descricaoSituacao, modo);
        aplicarRetornoManager(converterRetornoSefaz(retorno, id_documento), modo, f, resultado);
    } catch (const std::exception& e) {
        falha(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! "), e);
    }
}

LinhaRetorno linhaRetornoDocumento(const frame::TRetornoManager& r, const QString& tipo)
{
    const QString n = r.numero_documento;
    const QString s = r.situacao;
    const QString curta = tipo + QStringLiteral(": ") + n + QStringLiteral(" : ") + r.descricaoRetorno;
    const QString comCodigo = tipo + QStringLiteral(": ") + n + QStringLiteral(" : Código ") + r.codigoRetorno.trimmed()
                              + QStringLiteral("  ") + r.descricaoRetorno;
    static const QStringList contingencias = {QStringLiteral("FS-DA"), QStringLiteral("DPEC"), QStringLiteral("SCAN"),
                                              QStringLiteral("EPEC")};
    const QColor verde = ui::colorFromName(QStringLiteral("clGreen"));
    // A P is green only under a listed emission form, which aplicarRetornoManager sets from the
    // mode; any other P falls through to the red line with its code.
    if ((s == QLatin1String("P") && contingencias.contains(r.descricaoFormaEmissao)) || s == QLatin1String("C"))
        return {curta, verde};
    if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        return {comCodigo, ui::colorFromName(QStringLiteral("clRed"))};
    if (s != QLatin1String("A"))
        return {comCodigo, ui::colorFromName(QStringLiteral("clBlack"))};
    return {curta, verde};
}

} // namespace edoc
