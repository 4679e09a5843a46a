/*
 * Builds the TX2 text of one electronic note as a list of "field=value" lines and block markers,
 * then stores it under the note's id. gerarTX2NFe drives the order: header query, references,
 * billing, export, observations and XML authorisations, then items, payments, e-mail and the
 * write. Each part function opens its own tag query by note id and appends to the same list, so
 * the call order is the order of the text. The payment part also reads back and may remove header
 * lines, so it has to run after them. Validations stop the build by throwing, and as the write
 * comes last, a failed note stores no text.
 */
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/control/tx2_text.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/abort.h"
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {
namespace {

// The message goes out as UTF-8 in a std::runtime_error, so a handler has to turn what() back with
// QString::fromStdString or fromUtf8 to keep the accents.
[[noreturn]] void falhaNfe(const QString& message) { throw std::runtime_error(message.toStdString()); }

// A query of the note's own (not a tag query), one parameter id_nota; opened.
std::unique_ptr<db::Query> consulta(const char* name, const char16_t* sql, int id_nota)
{
    // The query is handed over open: the caller owns it and closes it, mostly through a scope
    // guard. The SQL has to name its parameter :id_nota, since that is the only one bound here.
    auto q = std::make_unique<db::Query>(QString::fromLatin1(name));
    q->setSql(db::sqlLines(QString::fromUtf16(sql)));
    q->paramByName(QStringLiteral("id_nota")).setAsInteger(id_nota);
    q->open();
    return q;
}

// A tag query with id_nota, opened.
std::unique_ptr<db::Query> abreConsultaNota(const QString& name, int id_nota, bool servidor = false)
{
    auto q = tagQueryNFe(name, servidor);
    q->paramByName(QStringLiteral("id_nota")).setAsInteger(id_nota);
    q->open();
    return q;
}

// Reduces the count in the column qtde to a flag: 0 rows counted gives 0, and both 1 and 7 give 1.
// gerarTX2NFe binds the result to the existeCST parameters of the header query.
int contagem(const QString& name, int id_nota)
{
    auto q = abreConsultaNota(name, id_nota);
    // Declared after q, so it runs before q is destroyed, on a normal return and on an exception
    // alike. The same pattern is used throughout, and the order of the two declarations has to
    // stay.
    const auto close = qScopeGuard([&] { q->close(); });
    return q->fieldByName(QStringLiteral("qtde")).asInteger() > 0 ? 1 : 0;
}

// Today on the server's calendar, which the notes' dates of force are written in.
QDate dataDoServidor()
{
    db::Query q(QStringLiteral("Q_DataServidor"));
    q.setSql(QStringLiteral("SELECT current_date AS hoje"));
    q.open();
    return q.fieldByName(QStringLiteral("hoje")).asDate();
}

// The card codes 16 to 19 before technical note 2020.006 is in force: the red line, the note back to typing,
// the silent abort.
void validarMeioPagamento(const db::Dataset& q, const QDate& vigencia, const QString& ambiente, int id_nota,
                          const EscreveLog& log)
{
    // Blank or non-numeric text converts to 0, which is outside 16 to 19 and so passes without a
    // check.
    const int tPag = q.fieldByName(QStringLiteral("TPAG_YA02")).asString().trimmed().toInt();
    if (tPag < 16 || tPag > 19)
        return;
    // An invalid date means no date of force is known, and the codes are then refused. With a date
    // of 5 April, code 17 is refused on the 4th and accepted from the 5th on.
    if (vigencia.isValid() && dataDoServidor() >= vigencia)
        return;
    if (log)
        log(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do "
                           "dia ")
                + (vigencia.isValid() ? vigencia.toString(QStringLiteral("dd/MM/yyyy")) : QString())
                + QStringLiteral(" para o ambiente de ") + ambiente + QStringLiteral("."),
            CorLog::Vermelho);
    // The status has to be changed before the throw, as nothing after it runs. ui::Abort is a
    // different exception from the runtime_error of falhaNfe, so callers can tell the two apart.
    setarSituacaoNFeDigitacao(id_nota);
    throw ui::Abort();
}

// Compares only the text before the first "=", trimmed and without regard to case, so
// "INDINTERMED_B25C = 0" matches too. The value plays no part, which lets the same test serve for
// reading the indicator and for removing its line.
bool linhaIntermediador(const QString& linha)
{
    return linha.section(u'=', 0, 0).trimmed().compare(QLatin1String("indIntermed_B25c"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Takes the first letter in upper case: "homologação" gives "H", and a blank label counts as
// production, "P".
QString letraAmbiente(const QString& rotulo)
{
    const QString t = rotulo.trimmed();
    return t.isEmpty() ? QStringLiteral("P") : t.left(1).toUpper();
}

// Gives the printer name to put in the note, or an empty string when none is to be sent. Missing,
// closed or empty preferences, an absent column and a null setting all lead to the empty string.
QString impressoraEdoc(const db::Dataset* preferencias, bool servidor, bool primeiraImpressoraSelecionada)
{
    if (!preferencias || !preferencias->active() || preferencias->isEmpty())
        return {};
    const db::Field* uso = preferencias->findField(QStringLiteral("utiliza_impressao_edoc"));
    const db::Field* impressora = preferencias->findField(QStringLiteral("impressora"));
    if (!uso || !impressora || uso->isNull())
        return {};
    const qint64 u = uso->asInteger();
    if (u == 0)
        return {};
    // With the setting at 1, the desktop sends no printer, while the server still sends it unless
    // the first printer is the one selected. With any other non-zero value, such as 2, both send
    // the name.
    if (servidor ? (u == 1 && primeiraImpressoraSelecionada) : u == 1)
        return {};
    return impressora->asString();
}

// Falls back to "55" twice: in the SQL when the note's model is null or not in the model table,
// and in the code when the note itself is not found.
QString obterModeloDocumento(int id_nota)
{
    auto q = consulta("Q_ModeloDocumento", uR"sql(
        SELECT nvl(m.codigo, '55') AS modelo
          FROM talmo_nfe.nota_fiscal n
          LEFT JOIN talmo_fis.modelo_documento_efd m ON m.codigo = n.modelo
         WHERE n.id_nota_fiscal = :id_nota
    )sql", id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    return q->isEmpty() ? QStringLiteral("55") : q->fieldByName(QStringLiteral("modelo")).asString();
}

int obterEmpresaNota(int id_nota)
{
    auto q = consulta("Q_EmpresaNota",
                      u"SELECT codigo_empresa FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = :id_nota", id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    return int(q->fieldByName(QStringLiteral("codigo_empresa")).asInteger());
}

// gerarPagamentosNFe compares this with 1 to recognise an exit note, the only kind for which it
// writes the YB part.
int obterTipoDocumento(int id_nota)
{
    auto q = consulta("Q_TipoDocumento",
                      u"SELECT tipo_documento FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = :id_nota", id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    return int(q->fieldByName(QStringLiteral("tipo_documento")).asInteger());
}

namespace {
// One statement serves both intermediary getters, and coluna picks the field, so it has to be one
// of the two selected columns. The inner join yields no row for a note without a matching
// category, which becomes an empty string.
QString categoriaDaNota(const char* name, const char* coluna, int id_nota)
{
    auto q = consulta(name, uR"sql(
        SELECT c.cnpj_intermediador, c.identificacao_perfil
          FROM talmo_nfe.nota_fiscal n
          JOIN talmo_ven.categoria_pedido c ON c.sequencial_categoria_pedido = n.categoria
         WHERE n.id_nota_fiscal = :id_nota
    )sql", id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    return q->isEmpty() ? QString() : q->fieldByName(QString::fromLatin1(coluna)).asString();
}
} // namespace

QString obterCnpjIntermediador(int id_nota)
{
    return categoriaDaNota("Q_CnpjIntermediador", "cnpj_intermediador", id_nota);
}

QString obterPerfilIntermediador(int id_nota)
{
    return categoriaDaNota("Q_PerfilIntermediador", "identificacao_perfil", id_nota);
}

// Asks the database function for the date from which a technical note applies to this company,
// model, version and environment letter. The query runs on the connection named by conexao.
QDate dataVigenciaNotaTecnica(const QString& codigo, const QString& modelo, const QString& ambiente,
                              const QString& versao, int empresa, const QString& conexao)
{
    db::Query q(QStringLiteral("Q_DataVigenciaNotaTecnica"), conexao);
    q.setSql(QStringLiteral("SELECT talmo_pdv.datavigencianotatecnica(:codigo, :empresa, :modelo, :versao, :ambiente) "
                            "AS vigencia FROM talmo.dual"));
    q.paramByName(QStringLiteral("codigo")).setAsString(codigo);
    q.paramByName(QStringLiteral("empresa")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("modelo")).setAsString(modelo);
    q.paramByName(QStringLiteral("versao")).setAsString(versao);
    q.paramByName(QStringLiteral("ambiente")).setAsString(ambiente);
    q.open();
    const auto close = qScopeGuard([&] { q.close(); });
    const db::Field& f = q.fieldByName(QStringLiteral("vigencia"));
    // Null becomes an invalid QDate, so callers test isValid() before comparing. In this file an
    // invalid date is treated as not yet in force.
    return f.isNull() ? QDate() : f.asDate();
}

// Applies to entry notes only, tpNF 0; for other values it returns without logging.
void validarCategoriaEntrada(int id_nota, int tpNF, const EscreveLog& log)
{
    if (tpNF != 0)
        return;
    if (log)
        log(QStringLiteral("Validando Categoria da Nota de Entrada"), CorLog::Preto);
    // The statement looks for the forbidden case, so an empty result is the good one. A row means
    // a note of origin 'ES' whose category does not update stock on entry and has no movement type
    // for the cancellation.
    auto q = consulta("Q_CategoriaEntrada", uR"sql(
        SELECT c.sequencial_categoria_entrada, c.descricao
          FROM talmo_nfe.nota_fiscal n
          JOIN talmo_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = n.categoria
         WHERE n.id_nota_fiscal = :id_nota
           AND n.origem = 'ES'
           AND c.atualiza_estoque_entrada = 'N'
           AND c.tipo_movimentacao_cancelamento IS NULL
    )sql", id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    if (!q->isEmpty())
        falhaNfe(QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                            "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: ")
             + q->fieldByName(QStringLiteral("sequencial_categoria_entrada")).asString() + QStringLiteral("-")
             + q->fieldByName(QStringLiteral("descricao")).asString());
    if (log)
        log(QStringLiteral("Categoria da Nota de Entrada Validada!!"), CorLog::Preto);
}

void validarSerieEmitentePF(int serie, bool pessoaFisica)
{
    // Both ends are allowed: 920 and 969 pass, 919 and 970 fail. A series that could not be read
    // as a number arrives as 0 and fails as well. Companies are not limited here.
    if (pessoaFisica && (serie < 920 || serie > 969))
        falhaNfe(QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de emitente "
                            "utilize série entre 920 e 969")
                 .arg(serie));
}

// Writes one Nref part per row of each reference query. The server path runs the server variants
// of the queries and leaves clause list 33 alone, while the other path collects the written keys
// in it.
void gerarReferenciasNFe(QStringList& lines, int id_nota, bool servidor)
{
    // The order of the names is the order of the parts in the text. Outside the server it also
    // decides which keys are already in list 33 when a query is opened, so moving a name can
    // change what later queries see.
    static const char* const consultas[] = {
        "Q_TagsNFeRefComplementoEntrada", "Q_nfRef_Exportacao_indireta", "Q_TagsNFeRefDevolucao",
        "Q_TagsNFeRefEntradaDocumentos",  "Q_TagsNFeRefSaidaDocumentos", "Q_TagsNFeRefECF",
        "Q_TagsNFeRefCupom",              "Q_TagsNFeRefNotasProdutor",   "Q_TagsNFeRefDevolucaoExportIndireta"};
    if (servidor) {
        for (const char* nome : consultas) {
            auto q = abreConsultaNota(QString::fromLatin1(nome), id_nota, true);
            const auto close = qScopeGuard([&] { q->close(); });
            for (q->first(); !q->eof(); q->next())
                gerarParteTX2(lines, QStringLiteral("Nref"), *q);
        }
        return;
    }
    // The list holds the keys written so far; it is emptied again however the parts end (a failed statement
    // inside the caller's transaction is undone to the savepoint first, so the emptying can run).
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    // Emptied first so that keys left by an earlier run cannot mix with those of this note.
    frame::LimpaClausulaIn(33);
    db::Savepoint savepoint(conexao, "referencias_nfe", db::Savepoint::When::InTransaction);
    try {
        for (const char* nome : consultas) {
            // Opened inside the loop, after the previous query has been read to its end, so that
            // its keys are already in the list. Opening all of them beforehand would lose that.
            auto q = abreConsultaNota(QString::fromLatin1(nome), id_nota);
            const auto close = qScopeGuard([&] { q->close(); });
            // findField gives a null pointer where the query has no such column. Those rows still
            // get their Nref part; they just add no key to the list.
            const db::Field* chave = q->findField(QStringLiteral("refNFe_BA02"));
            for (q->first(); !q->eof(); q->next()) {
                // only a key goes in: an empty value (a reference without key) would be a null in the list
                if (chave && !chave->isNull() && !chave->asString().trimmed().isEmpty())
                    frame::InsereClausulaIn(33, QVariant(chave->asString().trimmed()));
                gerarParteTX2(lines, QStringLiteral("Nref"), *q);
            }
        }
    } catch (...) {
        // When this handler runs, the guard inside the loop has already closed the query that
        // failed. The exception is passed on after the cleanup, so the caller still sees the
        // original error.
        savepoint.rollback();
        frame::LimpaClausulaIn(33);
        throw;
    }
    savepoint.release();
    frame::LimpaClausulaIn(33);
}

// Writes the invoice first and then the instalments, each in its own INCLUIRCOBRANCA and
// SALVARCOBRANCA pair: an invoice with three instalments gives four pairs.
void gerarCobrancaNFe(QStringList& lines, int id_nota)
{
    auto amb = consulta("Q_AmbienteNFe", uR"sql(
        SELECT p.identificacao_ambiente_nfe
          FROM talmo_nfe.nota_fiscal n
          LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = n.codigo_empresa
         WHERE n.id_nota_fiscal = :id_nota
    )sql", id_nota);
    // This query takes the company's environment as the stored number, unlike the header and
    // payment queries, which take the letter from letraAmbiente.
    const qint64 ambiente = amb->fieldByName(QStringLiteral("identificacao_ambiente_nfe")).asInteger();
    amb->close();
    auto fatura = tagQueryNFe(QStringLiteral("Q_TagsNFeFatura"));
    fatura->paramByName(QStringLiteral("id_nota")).setAsInteger(id_nota);
    fatura->paramByName(QStringLiteral("AMBIENTE")).setAsInteger(ambiente);
    fatura->open();
    const auto close = qScopeGuard([&] { fatura->close(); });
    // Without an invoice row nothing is written, and the instalments are not even queried.
    if (fatura->isEmpty())
        return;
    fatura->first();
    lines << QStringLiteral("INCLUIRCOBRANCA");
    gerarLinhasTX2(lines, *fatura);
    lines << QStringLiteral("SALVARCOBRANCA");
    auto duplicatas = abreConsultaNota(QStringLiteral("Q_TagsNFeDuplicatas"), id_nota);
    const auto closeDup = qScopeGuard([&] { duplicatas->close(); });
    for (duplicatas->first(); !duplicatas->eof(); duplicatas->next()) {
        lines << QStringLiteral("INCLUIRCOBRANCA");
        gerarLinhasTX2(lines, *duplicatas);
        lines << QStringLiteral("SALVARCOBRANCA");
    }
}

namespace {
// For parts that occur at most once: only the first row is used, and its lines are added without a
// part name, straight among the header fields. No row leaves the text as it was.
void primeiraLinha(QStringList& lines, const QString& nome, int id_nota)
{
    auto q = abreConsultaNota(nome, id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    if (!q->isEmpty()) {
        q->first();
        gerarLinhasTX2(lines, *q);
    }
}
} // namespace

void gerarExportacaoNFe(QStringList& lines, int id_nota) { primeiraLinha(lines, QStringLiteral("Q_TagsNFeExportacao"), id_nota); }

void gerarObsContNFe(QStringList& lines, int id_nota) { primeiraLinha(lines, QStringLiteral("Q_ObsCont"), id_nota); }

// Each row becomes its own AUTXML part, so a note may authorise several readers, or none.
void gerarAutorizacaoXMLNFe(QStringList& lines, int id_nota)
{
    auto q = abreConsultaNota(QStringLiteral("Q_TagsNFeAutorizaXML"), id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next())
        gerarParteTX2(lines, QStringLiteral("AUTXML"), *q);
}

// Writes the payment parts (YA) and, where it applies, the intermediary part (YB). It needs the
// header lines in nfe.NFe already, because it takes the intermediary indicator from them. Card
// payments come first; only when there are none is the general payment query used.
void gerarPagamentosNFe(TNFe& nfe, const ContextoTX2NFe& contexto)
{
    const int id = nfe.id_nota;
    // Becomes "1" when the header holds indIntermed_B25c=1. An absent line or another value leaves
    // "0", which later keeps the YB part out.
    QString enviou = QStringLiteral("0");
    for (const QString& linha : std::as_const(nfe.NFe))
        if (linhaIntermediador(linha) && linha.section(u'=', 1).trimmed() == QLatin1String("1"))
            enviou = QStringLiteral("1");

    // The label from the context wins; the server's callback is asked only when the label is blank
    // and a callback is set. If both are blank, the letter is "P" and the name shown in the log
    // message is "Produção".
    QString ambiente = contexto.rotuloAmbiente.trimmed();
    if (ambiente.isEmpty() && contexto.ambienteServidor)
        ambiente = contexto.ambienteServidor().trimmed();
    const QString letra = letraAmbiente(ambiente);
    if (ambiente.isEmpty())
        ambiente = QStringLiteral("Produção");

    const int empresa = obterEmpresaNota(id);
    const QString modelo = obterModeloDocumento(id);
    QDate vigencia = dataVigenciaNotaTecnica(QStringLiteral("2020.006"), modelo, letra, QStringLiteral("1"), empresa);
    const QString cnpjIntermediador = obterCnpjIntermediador(id);
    const bool saida = obterTipoDocumento(id) == 1;

    // Binds what the two payment queries have in common; only the spelling of the note parameter
    // is passed in. It captures by reference, so the general query receives the value of enviou as
    // it stands at the call, including a reset to "0" made further down.
    auto parametros = [&](db::Query& q, const char* nota) {
        q.paramByName(QString::fromLatin1(nota)).setAsInteger(id);
        q.paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviou);
        q.paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpjIntermediador);
        q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(empresa);
        q.paramByName(QStringLiteral("MODELO_DOC")).setAsString(modelo);
        q.paramByName(QStringLiteral("AMBIENTE")).setAsString(letra);
    };
    // Only the first row is written, and an empty result adds nothing. The profile is looked up
    // here, so notes that get no YB part do not pay for that query.
    auto parteYB = [&] {
        auto yb = tagQueryNFe(QStringLiteral("Q_Parte_YB"));
        yb->paramByName(QStringLiteral("ENVIOU_B25C")).setAsString(enviou);
        yb->paramByName(QStringLiteral("CNPJ_INTERMED")).setAsString(cnpjIntermediador);
        yb->paramByName(QStringLiteral("ID_PERFIL")).setAsString(obterPerfilIntermediador(id));
        yb->open();
        const auto close = qScopeGuard([&] { yb->close(); });
        if (!yb->isEmpty()) {
            yb->first();
            gerarParteTX2(nfe.NFe, QStringLiteral("YB"), *yb);
        }
    };

    auto cartao = tagQueryNFe(QStringLiteral("Q_TagsNFePagamentoCartao"));
    parametros(*cartao, "id_nota_fiscal");
    // The card query has a profile parameter that the general one lacks. It is cleared here, since
    // the profile is used only for the YB part.
    cartao->paramByName(QStringLiteral("ID_PERFIL")).clear();
    cartao->open();
    const auto closeCartao = qScopeGuard([&] { cartao->close(); });
    if (!cartao->isEmpty()) {
        cartao->first();
        // Runs before any YA part is written and looks at the row the query stands on, the first.
        validarMeioPagamento(*cartao, vigencia, ambiente, id, contexto.log);
        for (; !cartao->eof(); cartao->next())
            gerarParteTX2(nfe.NFe, QStringLiteral("YA"), *cartao);
        // The YB part needs the indicator at 1, an exit note and a technical note already in force
        // on the server's date. The date is tested here because this path does not pass through
        // the reset of enviou below.
        if (enviou == QLatin1String("1") && saida && vigencia.isValid() && dataDoServidor() >= vigencia)
            parteYB();
        // Card rows end the work here, so the general payment query cannot add a second set of YA
        // parts.
        return;
    }

    vigencia = dataVigenciaNotaTecnica(QStringLiteral("2020.006"), modelo, letra, QStringLiteral("1"), empresa);
    // Takes the indicator back out of the header when the technical note has no date, a date up to
    // 1 January 2021, or one still to come. With 5 April 2021 as the date, the line goes on the
    // 4th and stays from the 5th on; with 1 January 2021 it goes whatever the day.
    if (!vigencia.isValid() || vigencia <= QDate(2021, 1, 1) || dataDoServidor() < vigencia) {
        nfe.NFe.removeIf(linhaIntermediador);
        // Has to go together with the removed line: the general query and the YB test below both
        // read enviou, and a leftover "1" would describe a field no longer in the text.
        enviou = QStringLiteral("0");
    }
    auto outros = tagQueryNFe(QStringLiteral("Q_ParteNFe"));
    parametros(*outros, "ID_NOTA_FISCAL");
    outros->open();
    const auto closeOutros = qScopeGuard([&] { outros->close(); });
    if (outros->isEmpty())
        return;
    outros->first();
    validarMeioPagamento(*outros, vigencia, ambiente, id, contexto.log);
    for (; !outros->eof(); outros->next())
        gerarParteTX2(nfe.NFe, QStringLiteral("YA"), *outros);
    // No date test is needed here, as enviou can still be "1" only if the block above found the
    // technical note in force.
    if (enviou == QLatin1String("1") && saida)
        parteYB();
}

// Collects the 'FA' addresses of the recipient (type D) and of the carrier (type T) in one
// statement, each group sorted by address and joined with commas. A side without addresses gives
// an empty string.
EmailsNFe buscarEmailsNFe(int id_nota)
{
    auto q = consulta("Q_EmailsNFe", uR"sql(
        SELECT 'D' AS tipo, m.email, n.numero_documento
          FROM talmo_nfe.nota_fiscal n
          JOIN talmo_ven.entidade_email m ON m.id_entidade = n.id_entidade_dest AND m.tipo_mail = 'FA'
         WHERE n.id_nota_fiscal = :id_nota
        UNION ALL
        SELECT 'T', m.email, n.numero_documento
          FROM talmo_nfe.nota_fiscal n
          JOIN talmo_ven.transportadora t ON t.sequencial_transportadora = n.sequencial_transportadora
          JOIN talmo_ven.entidade_email m ON m.id_entidade = t.id_entidade AND m.tipo_mail = 'FA'
         WHERE n.id_nota_fiscal = :id_nota
         ORDER BY 1, 2
    )sql", id_nota);
    const auto close = qScopeGuard([&] { q->close(); });
    EmailsNFe r;
    QStringList destinatarios, transportadora;
    for (q->first(); !q->eof(); q->next()) {
        (q->fieldByName(QStringLiteral("tipo")).asString() == QLatin1String("D") ? destinatarios : transportadora)
            << q->fieldByName(QStringLiteral("email")).asString();
        r.numero = q->fieldByName(QStringLiteral("numero_documento")).asString();
    }
    // The number comes along with the address rows, so a note without addresses has none yet and
    // it is read on its own.
    if (r.numero.isEmpty()) {
        auto n = consulta("Q_NumeroNFe",
                          u"SELECT numero_documento FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal = :id_nota",
                          id_nota);
        r.numero = n->fieldByName(QStringLiteral("numero_documento")).asString();
        n->close();
    }
    r.destinatarios = destinatarios.join(u',');
    r.transportadora = transportadora.join(u',');
    return r;
}

// With both sides present, the recipient gets the mail and the carrier a CCo copy. With only one,
// that one becomes EmailDestinatario, even if it is the carrier. With neither, no mail line is
// written, not even the subject.
void gerarEmailNFe(TNFe& nfe)
{
    const EmailsNFe e = buscarEmailsNFe(nfe.id_nota);
    const bool dest = !e.destinatarios.trimmed().isEmpty();
    const bool transp = !e.transportadora.trimmed().isEmpty();
    if (dest && transp)
        nfe.NFe << QStringLiteral("EmailDestinatario=") + e.destinatarios << QStringLiteral("EmailCCo=") + e.transportadora;
    else if (dest || transp)
        nfe.NFe << QStringLiteral("EmailDestinatario=") + (dest ? e.destinatarios : e.transportadora);
    if (dest || transp)
        nfe.NFe << QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + e.numero
                << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ")
                << QStringLiteral("AnexaPDF=1");
}

// Builds the whole text between INCLUIR and SALVAR and stores it. Errors from the checks and
// queries pass through to the caller, and nfe.NFe may then hold a partial text.
void gerarTX2NFe(TNFe& nfe, const ContextoTX2NFe& contexto)
{
    const int id = nfe.id_nota;
    // Replaces whatever the list held, so calling this again for the same note starts from a clean
    // text.
    nfe.NFe = QStringList{QStringLiteral("INCLUIR")};

    QString hash;
    qint64 naoEnviaTransp = 0;
    bool pessoaFisica = false;
    {
        // The left joins keep the note's row even when the company has no parameter rows, and
        // coalesce then turns both settings into 0, that is, no hash and no transport restriction.
        auto par = consulta("Q_Parametros", uR"sql(
            SELECT coalesce(p.envia_hash_resp_tecnico, 0) AS envia_hash_resp_tecnico, n.codigo_empresa, n.chave_acesso,
                   coalesce(pv.nao_enviar_transp_op_intermun, 0) AS nao_enviar_transp_op_intermun,
                   e.tipo_pessoa
              FROM talmo_nfe.nota_fiscal n
              LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = n.codigo_empresa
              LEFT JOIN talmo_ven.parametros pv ON pv.codigo_empresa = n.codigo_empresa
              LEFT JOIN talmo_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
             WHERE n.id_nota_fiscal = :id_nota
        )sql", id);
        const auto close = qScopeGuard([&] { par->close(); });
        naoEnviaTransp = par->fieldByName(QStringLiteral("nao_enviar_transp_op_intermun")).asInteger();
        pessoaFisica = par->fieldByName(QStringLiteral("tipo_pessoa")).asString() == QLatin1String("F");
        // The hash is derived from the company's CSRT and the access key stored with the note. A
        // company set to send it but without a CSRT stops here, before any tag query runs; for the
        // others the hash stays empty.
        if (par->fieldByName(QStringLiteral("envia_hash_resp_tecnico")).asInteger() == 1) {
            const int empresa = int(par->fieldByName(QStringLiteral("codigo_empresa")).asInteger());
            const QString csrt = csrtDaEmpresa(empresa);
            if (csrt.isEmpty())
                falhaNfe(QStringLiteral("Atenção! A empresa %1 envia o hash do CSRT do responsável técnico, mas o CSRT "
                                    "não está configurado nesta instalação. A NFe não foi gerada.")
                         .arg(empresa));
            hash = hashCSRT(csrt, par->fieldByName(QStringLiteral("chave_acesso")).asString().trimmed());
        }
    }

    {
        auto q = tagQueryNFe(QStringLiteral("Q_TagsNFe"));
        q->paramByName(QStringLiteral("id_nota")).setAsInteger(id);
        // The three counts are separate queries, opened and closed before the header query opens,
        // since their results are among its parameters.
        q->paramByName(QStringLiteral("existeCST900")).setAsInteger(contagem(QStringLiteral("Q_existeCST900"), id));
        q->paramByName(QStringLiteral("existeCST51")).setAsInteger(contagem(QStringLiteral("Q_ExisteCST51"), id));
        q->paramByName(QStringLiteral("existeCSTMonofasica"))
            .setAsInteger(contagem(QStringLiteral("Q_ExisteCSTMonofasica"), id));
        q->paramByName(QStringLiteral("impressora_edoc")).setAsString(contexto.impressora);
        q->paramByName(QStringLiteral("NAO_ENVIA_TRANSP")).setAsInteger(naoEnviaTransp);
        q->paramByName(QStringLiteral("AMBIENTE")).setAsString(letraAmbiente(contexto.rotuloAmbiente));
        q->paramByName(QStringLiteral("hashCSRT")).setAsString(hash);
        q->open();
        const auto close = qScopeGuard([&] { q->close(); });
        // ID_A03 holds the prefix "NFe" followed by the 44 digits of the access key, so mid(3, 44)
        // skips positions 0 to 2 and takes the key alone. An empty result or a value of three
        // characters or fewer leaves it blank and ends in the failure below.
        const QString chave =
            q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("ID_A03")).asString().mid(3, 44);
        if (chave.trimmed().isEmpty())
            falhaNfe(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        nfe.chave_acesso = chave;
        for (q->first(); !q->eof(); q->next()) {
            // Both checks come before the row's first line is added, so a refused category or
            // series leaves only INCLUIR in the list.
            validarCategoriaEntrada(id, int(q->fieldByName(QStringLiteral("tpNF_B11")).asInteger()), contexto.log);
            validarSerieEmitentePF(q->fieldByName(QStringLiteral("serie_B07")).asString().trimmed().toInt(),
                                   pessoaFisica);
            // Has to precede gerarPagamentosNFe, which searches these header lines for the
            // intermediary indicator.
            gerarLinhasTX2(nfe.NFe, *q);
            gerarReferenciasNFe(nfe.NFe, id, contexto.servidor);
            gerarCobrancaNFe(nfe.NFe, id);
            gerarExportacaoNFe(nfe.NFe, id);
            gerarObsContNFe(nfe.NFe, id);
            gerarAutorizacaoXMLNFe(nfe.NFe, id);
        }
    }
    gerarItensNFe(nfe.NFe, id, contexto);
    gerarPagamentosNFe(nfe, contexto);
    gerarEmailNFe(nfe);
    // Closes the record opened by INCLUIR, so a new part has to be added above this line.
    nfe.NFe << QStringLiteral("SALVAR");
    gravarTX2NFe(nfe);
}

// Stores the finished lines against the row of talmo_nfe.nota_fiscal whose id_nota_fiscal is the
// note's id. It checks nothing itself, so the text has to be complete when it is called.
void gravarTX2NFe(const TNFe& nfe)
{
    gravarArquivoTX2(QStringLiteral("talmo_nfe.nota_fiscal"), QStringLiteral("id_nota_fiscal"), nfe.id_nota, nfe.NFe);
}

} // namespace edoc
