// The point of sale's emission modes and service status through the document server, the emission type of
// its terminals and the contingency reasons, the same in both windows.
#include "edoc/api/document_server.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/control/tf_edoc_base.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/rich_log.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include <QLocale>

namespace edoc {

namespace {

// "|" and ";" as blanks, trimmed.
QString limpo(QString valor)
{
    // Both separators become blanks before the trim, so those at the ends disappear and one inside
    // the value stays as a blank: " 1; " gives "1", and "a|b" gives "a b".
    valor.replace(QLatin1Char('|'), QLatin1Char(' '));
    valor.replace(QLatin1Char(';'), QLatin1Char(' '));
    return valor.trimmed();
}

// Delphi's Delete(S, 1, Pos(marcador, S) + length - 1 + extra): a missing marker counts as position 0.
void apagarAte(QString& s, const QString& marcador, int extra = 0)
{
    // indexOf counts from 0 and the cut works with positions from 1, hence the + 1. With "SCAN="
    // at index 2 and extra 12, p is 3 and 3 + 5 - 1 + 12 = 19 characters go: the 2 in front, the 5
    // of the marker and the 12 after it.
    const int p = int(s.indexOf(marcador)) + 1;
    s.remove(0, qMax(0, p + int(marcador.size()) - 1 + extra));
}

// A missing marker gives an empty text, not the rest of s, so a field whose end marker is absent
// comes out empty.
QString antesDe(const QString& s, const QString& marcador)
{
    const int p = int(s.indexOf(marcador));
    return p < 0 ? QString() : s.left(p);
}

// The statement on the point-of-sale connection (tcDBE) or on "Data_Base" (tcBDE).
void prepararConexao(db::Query& q, TTipoConexao tipo)
{
    // conexaoPDV() is called for its effect alone, before the query is pointed at that
    // connection's name. A type other than tcDBE goes to "Data_Base".
    if (tipo == tcDBE)
        conexaoPDV();
    q.databaseName = tipo == tcDBE ? kConexaoPDV : QStringLiteral("Data_Base");
}

// A line of the box, when there is one.
void linhaCaixa(ui::RichLog* mmFita, const QString& texto)
{
    if (mmFita)
        mmFita->addLine(texto, ui::colorFromName(QStringLiteral("clBlack")), false);
}

} // namespace

// The answer is written to the box only after ValidarStatusNFCe has accepted it; when that throws,
// the box shows just the opening line and the caller gets the error.
TStatusNFCe TF_eDoc_Base::ConsultarStatusNFCe(ui::RichLog* mmFita)
{
    try {
        linhaCaixa(mmFita, QStringLiteral("Consultando Status do Serviço..."));
        const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfce/status"));
        const TStatusNFCe status = ValidarStatusNFCe(retorno);
        linhaCaixa(mmFita, QStringLiteral("   ") + retorno);
        return status;
    } catch (const std::exception& e) {
        // Whatever standard exception arrives leaves as std::runtime_error with the same text, so
        // callers can rely on the message but not on the original type.
        throw std::runtime_error(e.what());
    }
}

TStatusNFCe TF_eDoc_Base::ConsultarStatusNFe(ui::RichLog* mmFita)
{
    try {
        const QString retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        TStatusNFCe status;
        // The expired-certificate test comes first: an answer it recognises skips both
        // validaException and the parsing, and the caller receives a default-built status instead
        // of an exception. The answer is still written to the box.
        if (!verificarCertificadoVencido(retorno)) {
            validaException(retorno);
            status = ValidarStatusNFeParametros(retorno);
        }
        linhaCaixa(mmFita, QStringLiteral("   ") + retorno);
        return status;
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

// An answer counts as active unless it holds "EXCEPTION" in upper or lower case. A failed request
// is caught here and read as false, so callers need no handler of their own for it.
bool TF_eDoc_Base::verificarManagerAtivoNFCe()
{
    try {
        return !requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfce/modo"))
                    .contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
    } catch (const std::exception&) {
        return false; // no answer: not active
    }
}

void TF_eDoc_Base::CarregarMotivosContingenciaNFCe(ui::ComboBox* Combo)
{
    db::Query& parametros = conexao_.Q_Parametros_NFCe_DBE();
    // Parameters already open are used as they stand, so a change to the reasons shows only after
    // the query has been closed and opened again.
    if (!parametros.active())
        parametros.open();
    const QString motivos = parametros.fieldByName(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA")).asString();
    // The reasons are one text separated by ";". Blank pieces are dropped and the others trimmed,
    // so "Queda; Sem sinal;;" adds "Queda" and "Sem sinal" after whatever the box already holds.
    for (const QString& motivo : motivos.split(u';'))
        if (!motivo.trimmed().isEmpty())
            Combo->addItem(motivo.trimmed());
    // Index -1 selects no item, which leaves the choice of a reason to the user.
    Combo->setItemIndex(-1);
}

// Uses the address through which SetarModoManagerNFCe changes the mode, with GetConfig in place of
// the modo argument. The answer is returned raw, with no check for an error text.
QString TF_eDoc_Base::ConsultaFormaEmissaoNFCE() { return requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfce/modo?GetConfig=1")); }

QString TF_eDoc_Base::ConsultaFormaEmissaoNFE() { return requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/modo?GetConfig=1")); }

void TF_eDoc_Base::SetarModoManagerNFCe(const QString& modo)
{
    try {
        // The caller's codes are not the ones the server takes: "5" goes out as FSDA and "9" as
        // 10, while "1" stays 1.
        QString valor;
        if (modo == QLatin1String("1"))
            valor = QStringLiteral("1");
        else if (modo == QLatin1String("5"))
            valor = QStringLiteral("FSDA");
        else if (modo == QLatin1String("9"))
            valor = QStringLiteral("10");
        requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfce/modo?modo=") + codificarURL(valor));
    } catch (const std::exception& e) {
        // A failure ends in this box and is not thrown on, so the caller cannot tell from the call
        // whether the mode was changed.
        ui::messageDlg(QStringLiteral("Problemas ao alterar Modo!\r") + QString::fromUtf8(e.what()), ui::mtError, ui::mbOK);
    }
}

void TF_eDoc_Base::AlterarModoNFeParametros(const QString& modo)
{
    // An empty mode means nothing to change: no request is sent and no box appears.
    if (modo.isEmpty())
        return;
    try {
        // Only the hyphenated spelling is translated for the server; other modes go as received.
        // The success box below still shows the caller's own spelling, "FS-DA".
        const QString valor = modo == QLatin1String("FS-DA") ? QStringLiteral("FSDA") : modo;
        requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + codificarURL(valor));
        ui::messageDlg(modo.toUpper() != QLatin1String("NORMAL")
                           ? QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + QLatin1Char('\r')
                           : QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo,
                       ui::mtInformation, ui::mbOK);
    } catch (const std::exception& e) {
        ui::messageDlg(QStringLiteral("Problemas ao alterar Modo!\r") + QString::fromUtf8(e.what()), ui::mtError, ui::mbOK);
    }
}

QString TF_eDoc_Base::ConsultarStatusNFeParametros(QString retornoAnterior)
{
    QString retorno;
    try {
        retorno = requisitarServidor(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // With an expired certificate the caller gets back the answer it passed in, so what it was
        // showing stays in place and no error is raised.
        if (verificarCertificadoVencido(retorno))
            return retornoAnterior;
        validaException(retorno);
        return retorno;
    } catch (const std::exception& e) {
        throw std::runtime_error(e.what());
    }
}

// Cuts the server's text from left to right, each step dropping everything up to the next marker,
// so the fields must be read in this order. From "AMBIENTE=1; MODOATUAL=X; SCAN=", the first cut
// leaves "1; MODOATUAL=X; SCAN=", the text before MODOATUAL is "1; " and limpo gives "1". The
// status comes in by value, and fields not set here keep what the caller passed.
TStatusNFCe TF_eDoc_Base::ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe status) const
{
    QString s = retorno;
    // Each line break becomes a single blank before any cut, so it counts as one character in the
    // 12-character skips below.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s = s.trimmed();
    apagarAte(s, QStringLiteral("AMBIENTE="));
    status.Ambiente = limpo(antesDe(s, QStringLiteral("MODOATUAL")));
    apagarAte(s, QStringLiteral("MODOATUAL="));
    const QString modo = limpo(antesDe(s, QStringLiteral("SCAN=")));
    status.Modo = modoDoStatus(modo, status.Modo, true);
    // Besides the marker, the 12 characters after it are skipped, and the situation is read from
    // there up to "NORMAL=".
    apagarAte(s, QStringLiteral("SCAN="), 12);
    status.SitScan = limpo(antesDe(s, QStringLiteral("NORMAL=")));
    apagarAte(s, QStringLiteral("NORMAL="), 12);
    status.SitSefaz = limpo(antesDe(s, QStringLiteral("[Estatística]")));
    return status;
}

// Changes every active terminal of the company in one statement, not just the terminal that asked
// for it.
void TF_eDoc_Base::AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                       const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia)
{
    db::Query q(QStringLiteral("Q_AtualizaTipoEmissaoPDV"));
    prepararConexao(q, TipoConexao);
    q.setSql(QStringLiteral("UPDATE TALMO_PDV.PDV"
                            "   SET TIPO_EMISSAO = :TIPO_EMISSAO,"
                            "       CONTINGENCIA_DATA = TALMO_PDV.FORMAT_DATE_PDV(:CONTINGENCIA_DATA),"
                            "       CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO"
                            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"
                            "   AND ATIVO = 1"));
    q.paramByName(QStringLiteral("TIPO_EMISSAO")).setAsString(TipoEmissao);
    // No moment (zero or before): no contingency date.
    const bool semData = !Data_Contingencia.isValid() || Data_Contingencia <= QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The date travels as text for FORMAT_DATE_PDV, so 5 March 2024 at 14:07:09 is sent as
    // "05/03/2024 14:07:09". Without a date a null typed as a string is bound, which clears the
    // column's previous moment through the same parameter.
    q.paramByName(QStringLiteral("CONTINGENCIA_DATA"))
        .setValue(semData ? QVariant(QMetaType(QMetaType::QString))
                          : QVariant(Data_Contingencia.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    q.paramByName(QStringLiteral("CONTINGENCIA_MOTIVO")).setAsString(Motivo_Contingencia);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(Codigo_Empresa);
    q.execSql();
}

void TF_eDoc_Base::InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa,
                                    const QString& Motivo, const QString& Usuario, const QString& ContingenciaForma,
                                    TTipoConexao TipoConexao)
{
    db::Query q(QStringLiteral("Q_InsereLogTipoEmissao"));
    prepararConexao(q, TipoConexao);
    // One INSERT ... SELECT writes a log row for each active ONLINE terminal of the company. The
    // terminal that made the change gets the bare reason; the others get a text naming that
    // terminal, cut to 256 characters. The date is the terminal's stored contingency date, so an
    // update by AtualizarTipoEmissaoPDVs has to come before this for its date to be logged.
    q.setSql(QStringLiteral(
        "INSERT INTO TALMO_PDV.PDV_LOG_TIPO_EMISSAO"
        "  (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)"
        " SELECT NEXTVAL('TALMO_PDV.SQ_PDV_LOG_TIPO_EMISSAO'), P.SEQUENCIAL_PDV, COALESCE(P.CONTINGENCIA_DATA, LOCALTIMESTAMP),"
        "        CASE WHEN P.SEQUENCIAL_PDV = :SEQUENCIAL_PDV THEN :MOTIVO ELSE SUBSTR(:MOTIVO_OUTROS, 1, 256) END,"
        "        :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA"
        "   FROM TALMO_PDV.PDV P"
        "  WHERE P.ATIVO = 1"
        "    AND P.MODO_INTEGRACAO = 'ONLINE'"
        "    AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // Fifteen significant digits in the C locale keep the number plain: 1234567 stays "1234567",
    // where six digits would give "1.23457e+06".
    const QString sequencial = QLocale::c().toString(SequencialPDV, 'g', 15);
    q.paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(SequencialPDV);
    q.paramByName(QStringLiteral("MOTIVO")).setAsString(Motivo);
    q.paramByName(QStringLiteral("MOTIVO_OUTROS"))
        .setAsString(QStringLiteral("Tipo Emissão Alterado pelo PDV:  ") + sequencial + QStringLiteral(" Motivo: ") + Motivo);
    q.paramByName(QStringLiteral("TIPO_EMISSAO")).setAsFloat(TipoEmissao);
    q.paramByName(QStringLiteral("USUARIO")).setAsString(Usuario);
    q.paramByName(QStringLiteral("ID_USUARIO")).setAsFloat(IdUsuario);
    q.paramByName(QStringLiteral("CONTINGENCIA_FORMA")).setAsString(ContingenciaForma);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    q.execSql();
}

} // namespace edoc
