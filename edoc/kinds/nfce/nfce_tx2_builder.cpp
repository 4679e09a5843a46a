/*
 * Builds the line-by-line text of one coupon by running tag queries and appending their rows to a
 * single shared QStringList. A context is first taken from the window, the environment is resolved
 * from it, and its letter is then bound into the header, item and payment queries. The header has
 * to be written before the payments, because the payment step searches the lines already written
 * for the intermediary flag and may remove it. The lookups in between each run a small query of
 * their own and give an empty text or 0 when nothing is found.
 */
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/conexao/conexao_manager.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/kinds/nfce/status_nfce.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/label.h"
#include <QScopeGuard>

namespace edoc {
namespace {

// A lookup of one coupon: the first row's column, null without a row.
QString colunaDoCupom(const char* name, const char* sql, const char* coluna, double idCupom, const QString& conexao)
{
    // The point-of-sale connection is asked for before a query names it; a lookup on another
    // connection skips this.
    if (conexao == kConexaoPDV)
        conexaoPDV();
    db::Query q(QString::fromLatin1(name), conexao);
    q.setSql(QString::fromUtf8(sql));
    q.paramByName(QStringLiteral("ID_CUPOM")).setValue(qint64(idCupom));
    q.open();
    // Declared after the query, so it runs first on the way out, also when reading the column
    // raises. The returned text is built before the close.
    const auto close = qScopeGuard([&] { q.close(); });
    return q.isEmpty() ? QString() : q.fieldByName(QString::fromLatin1(coluna)).asString();
}

// One statement reads both columns and coluna picks the one returned. A category without a row,
// such as the 0 of a coupon that has none, gives a null text.
QString colunaDaCategoria(const char* name, const char* coluna, qint64 categoria)
{
    db::Query q(QString::fromLatin1(name));
    q.setSql(QStringLiteral("SELECT cnpj_intermediador, identificacao_perfil FROM talmo_pdv.categoria_pedido"
                            " WHERE sequencial_categoria_pedido = :CATEGORIA"));
    q.paramByName(QStringLiteral("CATEGORIA")).setValue(categoria);
    q.open();
    const auto close = qScopeGuard([&] { q.close(); });
    return q.isEmpty() ? QString() : q.fieldByName(QString::fromLatin1(coluna)).asString();
}

// Compares only what stands before the first "=", trimmed and in any letter case:
// "INDINTERMED_B25C = 1" matches, "indIntermed_B25cX=1" does not.
bool linhaIntermediador(const QString& linha)
{
    return linha.section(u'=', 0, 0).trimmed().compare(QLatin1String("indIntermed_B25c"), Qt::CaseInsensitive) == 0;
}

// The rows of an opened query framed by their group's words.
void gruposTX2(QStringList& lines, db::Query& q, const QString& incluir, const QString& salvar)
{
    // Each row gets its own pair of group words, so two rows give two complete groups and an empty
    // result adds nothing.
    for (q.first(); !q.eof(); q.next()) {
        lines << incluir;
        gerarLinhasTX2(lines, q);
        lines << salvar;
    }
}

// The one row of an opened query, if any.
void linhaTX2(QStringList& lines, db::Query& q)
{
    if (q.isEmpty())
        return;
    q.first();
    gerarLinhasTX2(lines, q);
}

} // namespace

QString buscarModeloCupom(double idCupom)
{
    return colunaDoCupom("Q_ModeloCupom",
                         "SELECT m.codigo FROM talmo_pdv.cupom c JOIN talmo_pdv.modelo_documento_efd m"
                         " ON m.id_modelo_documento_efd = c.id_modelo_documento_efd WHERE c.id_cupom = :ID_CUPOM",
                         "codigo", idCupom, kConexaoPDV);
}

// The answer lies in whether EXISTE is null, not in its value: a 0 in that column would still
// count as true.
bool existeCST900NFCe(double idCupom)
{
    auto q = tagQueryNFCe(QStringLiteral("Q_existeCST900_NFCe"));
    q->paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(idCupom));
    q->open();
    const auto close = qScopeGuard([&] { q->close(); });
    return !q->fieldByName(QStringLiteral("EXISTE")).isNull();
}

// A missing coupon, a null column or a text that is not a number all end as 0, since toInt gives 0
// when it cannot convert.
int buscarEmpresaCupom(double idCupom)
{
    return colunaDoCupom("Q_EmpresaCupom", "SELECT codigo_empresa FROM talmo_pdv.cupom WHERE id_cupom = :ID_CUPOM",
                         "codigo_empresa", idCupom, kConexaoPDV)
        .toInt();
}

qint64 buscarCategoriaCupom(double idCupom)
{
    return colunaDoCupom("Q_CategoriaCupom",
                         "SELECT sequencial_categoria_pedido FROM talmo_pdv.cupom WHERE id_cupom = :ID_CUPOM",
                         "sequencial_categoria_pedido", idCupom, QStringLiteral("Data_Base"))
        .toLongLong();
}

QString buscarCnpjIntermediador(qint64 categoria)
{
    return colunaDaCategoria("Q_CnpjIntermediadorCupom", "cnpj_intermediador", categoria);
}

QString buscarPerfilIntermediador(qint64 categoria)
{
    return colunaDaCategoria("Q_PerfilIntermediadorCupom", "identificacao_perfil", categoria);
}

QDate buscarVigenciaNotaTecnica(const QString& codigo, const QString& modelo, const QString& ambiente,
                                const QString& versao, int empresa)
{
    conexaoPDV();
    return dataVigenciaNotaTecnica(codigo, modelo, ambiente, versao, empresa, kConexaoPDV);
}

// The status function holds references to the window and its connection, so the context must not
// outlive the window. Making the context sends no request; that happens only when the function is
// called.
ContextoTX2NFCe contextoTX2NFCe(TF_eDoc_Base& janela)
{
    ConexaoManager& conexao = janela.conexao();
    ContextoTX2NFCe c;
    c.rotuloAmbiente = janela.lblAmbiente->caption();
    c.log = janela.escreveLog();
    c.statusServidor = [&janela, &conexao] {
        const QString retorno = conexao.get(QStringLiteral("/ManagerAPIWeb/nfce/status"));
        janela.validaException(retorno);
        return retorno;
    };
    db::Query& p = conexao.Q_Parametros_NFCe_DBE();
    // Without a parameter row the four texts stay empty. The builder then matches neither "3.10"
    // nor "4.00" and writes no printer line.
    if (p.active() && !p.isEmpty()) {
        p.first();
        c.versaoXmlNfce = p.fieldByName(QStringLiteral("VERSAO_XML_NFCE")).asString().trimmed();
        c.versaoXml = p.fieldByName(QStringLiteral("VERSAO_XML")).asString().trimmed();
        c.formaImpressao = p.fieldByName(QStringLiteral("FORMA_IMPRESSAO")).asString().trimmed();
        c.impressora = p.fieldByName(QStringLiteral("NFCE_IMPRESSORA")).asString().trimmed();
    }
    return c;
}

// The label wins, and the server is asked only when it is blank. A failed request is logged if
// there is a log, and the build goes on with production.
AmbienteNFCe ambienteNFCe(const ContextoTX2NFCe& contexto)
{
    AmbienteNFCe a;
    a.texto = contexto.rotuloAmbiente.trimmed();
    if (a.texto.isEmpty() && contexto.statusServidor) {
        try {
            // An abort has its own handler ahead of the general one, so it stops the build instead
            // of being logged as a failed status.
            a.texto = ValidarStatusNFCe(contexto.statusServidor()).Ambiente;
        } catch (const ui::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // no status: production, as the window without a label reads it
            if (contexto.log)
                contexto.log(QStringLiteral("Ambiente não consultado no Manager e-Doc: ") + QString::fromUtf8(e.what()),
                             CorLog::Vermelho);
        }
    }
    // The letter, which goes to the queries, comes from the text as found: "Homologação" gives
    // "H". The default filled in afterwards is for messages that show the environment.
    a.letra = letraAmbiente(a.texto);
    if (a.texto.isEmpty())
        a.texto = QStringLiteral("Produção");
    return a;
}

void gerarItensTX2NFCe(QStringList& lines, double idCupom, const AmbienteNFCe& ambiente)
{
    auto q = tagQueryNFCe(QStringLiteral("Q_TagsNFCeItem"));
    q->paramByName(QStringLiteral("MODELO_DOC")).setAsString(buscarModeloCupom(idCupom));
    q->paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente.letra);
    q->paramByName(QStringLiteral("EMPRESA")).setAsInteger(buscarEmpresaCupom(idCupom));
    q->paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(idCupom));
    q->open();
    const auto close = qScopeGuard([&] { q->close(); });
    gruposTX2(lines, *q, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM"));
}

// Needs the header's lines already in the list, since the intermediary flag is read back from
// them. Besides appending, it can remove a line written earlier.
void gerarPagamentosTX2NFCe(QStringList& lines, double idCupom, const AmbienteNFCe& ambiente,
                            const ContextoTX2NFCe& contexto)
{
    QString enviou = QStringLiteral("0");
    for (const QString& linha : std::as_const(lines))
        if (linhaIntermediador(linha)) {
            // Only the number 1 turns the flag on: "=1" gives "1", while "=0", "=2" or a word
            // gives "0". An empty value leaves the flag as it was, and with several lines the last
            // filled one decides.
            const QString valor = linha.section(u'=', 1).trimmed();
            if (!valor.isEmpty())
                enviou = valor.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0");
        }

    const qint64 categoria = buscarCategoriaCupom(idCupom);
    const int empresa = buscarEmpresaCupom(idCupom);
    const QString modelo = buscarModeloCupom(idCupom);
    const QDate vigencia = buscarVigenciaNotaTecnica(QStringLiteral("2020.006"), modelo, ambiente.letra,
                                                     QStringLiteral("1"), empresa);
    const QDate hoje = frame::DataHoraServidor().date();
    // The note's date must be later than 01/01/2021 and already reached by the server's date, not
    // the workstation's. With 05/04/2021, the 4th is too early and the 5th is in force.
    const bool vigente = vigencia.isValid() && vigencia > QDate(2021, 1, 1) && hoje >= vigencia;
    if (!vigente) {
        // the header's line goes, the first line ("INCLUIR") is never it
        for (qsizetype i = lines.size() - 1; i > 0; --i)
            if (linhaIntermediador(lines[i]))
                lines.removeAt(i);
        // Keeps the flag in step with the text just changed: both queries below are bound with "0"
        // and no YB part is written.
        enviou = QStringLiteral("0");
    }
    const QString cnpjIntermediador = buscarCnpjIntermediador(categoria);

    auto pagamentos = tagQueryNFCe(QStringLiteral("Q_ParteNFCe"));
    pagamentos->paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(idCupom));
    pagamentos->paramByName(QStringLiteral("PVERSAO_XML")).setAsString(contexto.versaoXmlNfce);
    pagamentos->paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviou);
    pagamentos->paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpjIntermediador);
    pagamentos->paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    pagamentos->paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
    pagamentos->paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente.letra);
    pagamentos->open();
    const auto closePagamentos = qScopeGuard([&] { pagamentos->close(); });

    if (!pagamentos->isEmpty()) {
        pagamentos->first();
        const int tPag = pagamentos->fieldByName(QStringLiteral("tPag_YA02")).asString().trimmed().toInt();
        // This test has no 2021 lower limit, unlike the one above: a date of 01/12/2020 lets code
        // 17 pass today, although the intermediary line was removed. A missing date blocks 16 to
        // 19, and a code that is not a number reads as 0 and passes.
        if (tPag >= 16 && tPag <= 19 && !(vigencia.isValid() && hoje >= vigencia)) {
            if (contexto.log)
                contexto.log(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão "
                                            "válidos a partir do dia ")
                                 + (vigencia.isValid() ? vigencia.toString(QStringLiteral("dd/MM/yyyy")) : QString())
                                 + QStringLiteral(" para o ambiente de ") + ambiente.texto + QStringLiteral("."),
                             CorLog::Vermelho);
            // Raised before any payment line is added, but the header and items stay in the list,
            // so a caller must not use the text after an abort.
            throw ui::Abort();
        }
    }

    auto yb = tagQueryNFCe(QStringLiteral("Q_Parte_YB"));
    yb->paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviou);
    yb->paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpjIntermediador);
    yb->paramByName(QStringLiteral("ID_PERFIL")).setAsString(buscarPerfilIntermediador(categoria));
    yb->open();
    const auto closeYB = qScopeGuard([&] { yb->close(); });

    // Goes back to the first row, which the check above has already read, and writes a YA part for
    // each payment.
    for (pagamentos->first(); !pagamentos->eof(); pagamentos->next())
        gerarParteTX2(lines, QStringLiteral("YA"), *pagamentos);
    // At most one YB part is written, from the first row, and only while the flag is still "1".
    if (enviou == QLatin1String("1") && !yb->isEmpty()) {
        yb->first();
        gerarParteTX2(lines, QStringLiteral("YB"), *yb);
    }
}

void gerarEmailTX2NFCe(QStringList& lines, TTipoEnvioNFCe TipoEnvio, double idCupom)
{
    const QString email = colunaDoCupom("Q_EmailCupom", "SELECT email FROM talmo_pdv.cupom WHERE id_cupom = :ID_CUPOM",
                                        "email", idCupom, kConexaoPDV);
    // An unknown coupon, a null address and a blank one all stop here, so neither the address nor
    // the subject, text and attachment lines are written.
    if (email.trimmed().isEmpty())
        return;
    lines << QStringLiteral("EmailDestinatario=") + email;
    if (TipoEnvio == teNFCE)
        lines << QStringLiteral("Assunto= Você recebeu uma NFC-e!")
              << QStringLiteral("Texto=Segue em anexo o XML e o PDF da NFC-e");
    else
        lines << QStringLiteral("Assunto= Você recebeu uma NF-e!")
              << QStringLiteral("Texto=Segue em anexo o XML e o PDF da NF-e");
    lines << QStringLiteral("AnexaPDF=1");
}

// Writes straight into documento.NFCe, replacing what it held. If a step raises, the lines written
// so far and the key already set remain in the document.
void gerarTX2NFCe(TNFCe& documento, const ContextoTX2NFCe& contexto)
{
    const double id = documento.id_NFCe;
    const bool nfce = documento.TipoEnvio == teNFCE;
    const AmbienteNFCe ambiente = ambienteNFCe(contexto);
    QStringList& lines = documento.NFCe;
    lines = QStringList{QStringLiteral("INCLUIR")};

    const int empresa = buscarEmpresaCupom(id);
    const QString modelo = buscarModeloCupom(id);

    const bool existeCST900 = existeCST900NFCe(id);

    auto cabecalho = tagQueryNFCe(QStringLiteral("Q_TagsNFCe"));
    // Set before the parameters are bound, so the header query is also closed when binding or
    // opening raises.
    const auto closeCabecalho = qScopeGuard([&] { cabecalho->close(); });
    cabecalho->paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(id));
    cabecalho->paramByName(QStringLiteral("PVERSAO_XML")).setAsString(contexto.versaoXmlNfce);
    cabecalho->paramByName(QStringLiteral("PVERSAO_XML_NFE")).setAsString(contexto.versaoXml);
    cabecalho->paramByName(QStringLiteral("PTIPO_ENVIO")).setAsString(nfce ? QStringLiteral("NFCE") : QStringLiteral("NFE"));
    cabecalho->paramByName(QStringLiteral("AMBIENTE")).setAsString(ambiente.letra);
    cabecalho->paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
    cabecalho->paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
    cabecalho->open();

    auto totais = tagQueryNFCe(QStringLiteral("Q_TagsNFCe_Soma_Totais"));
    const auto closeTotais = qScopeGuard([&] { totais->close(); });
    totais->paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(id));
    totais->paramByName(QStringLiteral("PVERSAO_XML_NFE")).setAsString(contexto.versaoXml);
    totais->paramByName(QStringLiteral("PEXISTECST900")).setAsInteger(existeCST900 ? 1 : 0);
    totais->open();

    // An exact text comparison. The same flag decides whether the extra query exists and whether
    // it is read at the end, so the pointer is never null where it is used.
    const bool versao310 = contexto.versaoXml == QLatin1String("3.10");
    std::unique_ptr<db::Query> troco;
    if (versao310) {
        troco = tagQueryNFCe(QStringLiteral("Q_TagsNFCeExtra"));
        troco->paramByName(QStringLiteral("P_ID_CUPOM")).setValue(qint64(id));
        troco->open();
    }
    const auto closeTroco = qScopeGuard([&] {
        if (troco)
            troco->close();
    });

    // the key follows the kind word ("NFCE" or "NFE")
    if (!cabecalho->isEmpty()) {
        // The prefix is four letters for an NFCe and three for an NFe: "NFCE" plus 44 digits is
        // cut from position 4, "NFE" plus 44 digits from position 3. A shorter value gives
        // whatever is left after the prefix.
        const QString idA03 = cabecalho->fieldByName(QStringLiteral("ID_A03")).asString();
        documento.chave_acesso = idA03.mid(nfce ? 4 : 3, 44);
    } else {
        // Clears a key left from an earlier build, so a coupon without a header row does not keep
        // another one's key.
        documento.chave_acesso.clear();
    }

    // The header goes first because the payment step looks for the intermediary flag among these
    // lines.
    linhaTX2(lines, *cabecalho);
    linhaTX2(lines, *totais);
    gerarItensTX2NFCe(lines, id, ambiente);
    // An NFCe gets its payments under any version; an NFe only when the version text is exactly
    // "4.00".
    if (nfce || contexto.versaoXml == QLatin1String("4.00"))
        gerarPagamentosTX2NFCe(lines, id, ambiente, contexto);
    if (contexto.formaImpressao == QLatin1String("E") && nfce && !contexto.impressora.isEmpty())
        lines << QStringLiteral("Impressora=") + contexto.impressora;
    gerarEmailTX2NFCe(lines, documento.TipoEnvio, id);
    lines << QStringLiteral("SALVAR");
    // The extra row, if there is one, is placed after the closing "SALVAR" and not inside the
    // group.
    if (versao310)
        linhaTX2(lines, *troco);
}

} // namespace edoc
