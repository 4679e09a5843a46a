/*
 * Runs a document template against the queries registered for it and delivers either a report or
 * merged text documents. CriaFonteDados has to come first: it reads the template's queries and
 * parameters and builds linked query objects, which AtribuiParametros then fills. After that,
 * carregaLayout binds them to a report layout, or MesclaDocumento writes one file per row of each
 * main query. The free functions around the class convert, open, print and delete those files.
 * SomenteLeitura holds a database connection in read-only mode for as long as it lives.
 */
#include "edoc/printing/modelo_documento.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/value_conversion.h"
#include "platform/report/report.h"
#include "platform/report/report_json.h"
#include "platform/sys/desktop.h"
#include "platform/sys/machine.h"
#include "platform/sys/system_error.h"
#include "platform/sys/office_converter.h"
#include "platform/sys/office_merge.h"
#include "platform/sys/printers.h"
#include "platform/ui/messages.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <stdexcept>

namespace edoc {

namespace {

// A parameter as registered for the template. tipa compares tipo with these exact texts, accent
// included.
struct Parametro {
    QString tipo; // "Caracter", "Numérico", "Data" (the exact texts)
    QString valorDefault;
    bool interno = false;
};

// Gives a query parameter its registered type and, with comValor, its default. The typed setter
// runs even when there is no value, and clear follows it, because AtribuiParametros later chooses
// how to convert a value from the parameter's dataType. A type outside the three known ones is
// left alone unless there is a default, which is then set as text.
void tipa(db::Param& p, const Parametro& par, bool comValor)
{
    const QString v = comValor ? par.valorDefault : QString();
    if (par.tipo == QLatin1String("Data")) {
        // A blank or unreadable date ends in an invalid QDateTime, and the parameter becomes null.
        const QDateTime d = v.trimmed().isEmpty() ? QDateTime() : db::parseDateTime(v.trimmed());
        p.setAsDateTime(d);
        if (!d.isValid())
            p.clear();
    } else if (par.tipo == QStringLiteral("Numérico")) {
        // Set to 0 first for the type; a blank or unreadable default then clears it, so it becomes
        // null and not zero.
        double n = 0;
        p.setAsFloat(0);
        if (!v.trimmed().isEmpty() && db::parseNumber(v.trimmed(), n))
            p.setAsFloat(n);
        else
            p.clear();
    } else if (par.tipo == QLatin1String("Caracter")) {
        p.setAsString(v);
        if (v.isEmpty())
            p.clear();
    } else if (comValor && !v.isEmpty()) {
        p.setAsString(v);
    }
}

// The text a merged document shows for a column.
QString textoCampo(const db::Field& f) { return f.isNull() ? QString() : f.asString(); }

// Whatever is not ODT counts as docx. MesclaDocumento asks this only for formats that need no
// conversion or after the result was checked as ODT, so Other does not get here.
QString extensaoDe(sys::OfficeFormat formato)
{
    return formato == sys::OfficeFormat::Odt ? QStringLiteral("odt") : QStringLiteral("docx");
}

} // namespace

// consultas owns the queries; principais holds plain pointers into it, and the sources in fontes
// refer to the same queries. nomes runs parallel to consultas, so the two must grow and shrink
// together.
struct ModeloDocumento::Componentes {
    std::vector<std::unique_ptr<db::Query>> consultas; // masters before details
    std::vector<std::unique_ptr<db::DataSource>> fontes;
    std::vector<db::Query*> principais;
    std::vector<QString> nomes; // each query's NOME, by position
};

// Componentes exists from the start, so the other methods use it without a null check, even before
// CriaFonteDados.
ModeloDocumento::ModeloDocumento(QString prefixo)
    : prefixo_(std::move(prefixo))
    , componentes_(std::make_unique<Componentes>())
{
}

// Calls DestroiFonteDados instead of relying on the order in which members are destroyed.
ModeloDocumento::~ModeloDocumento() { DestroiFonteDados(); }

bool ModeloDocumento::vazio() const { return componentes_->consultas.empty(); }

// Replaces whatever was built before, so pointers obtained from consulta or principais and the
// loaded report are no longer valid afterwards. The template's rows are read in full first, and
// the queries are created from that list, since a detail may be registered before its master.
void ModeloDocumento::CriaFonteDados(const QString&, double ID)
{
    DestroiFonteDados();
    id_ = ID;
    struct Linha {
        qint64 id = 0;
        QString nome;
        QString sql;
        qint64 master = 0;
    };
    // Kept complete while faltam shrinks, so that a master can still be recognised as part of the
    // template after it has been created.
    QList<Linha> linhas;
    QHash<QString, Parametro> parametros;
    {
        // Queries marked PESQUISA are left out; a NULL mark counts as 0 and keeps the query in.
        db::Query q(QStringLiteral("Q_ModeloDocumentoQuery"));
        q.setSql(db::sqlLines(uR"sql(
            SELECT Q.ID_MODELO_DOCUMENTO_QUERY,
                   Q.NOME,
                   Q.COMANDO_SQL,
                   Q.ID_QUERY_MASTER
              FROM TALMO.MODELO_DOCUMENTO_QUERY Q
             WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
               AND NVL(Q.PESQUISA, 0) = 0
             ORDER BY Q.ID_MODELO_DOCUMENTO_QUERY
            )sql"));
        q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsInteger(qint64(ID));
        q.open();
        // A NULL master becomes 0, the mark for "no master" tested further down.
        for (; !q.eof(); q.next())
            linhas << Linha{q.field(0).asInteger(), q.field(1).asString().trimmed(), q.field(2).asString(),
                            q.field(3).isNull() ? 0 : q.field(3).asInteger()};
        db::Query p(QStringLiteral("Q_ModeloDocumentoParametro"));
        p.setSql(db::sqlLines(uR"sql(
            SELECT P.NOME, P.TIPO, P.VALOR_DEFAULT, NVL(P.PARAMETRO_INTERNO, 0) PARAMETRO_INTERNO
              FROM TALMO.MODELO_DOCUMENTO_PARAMETRO P
             WHERE P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
            )sql"));
        p.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsInteger(qint64(ID));
        p.open();
        // Keyed by the trimmed name in upper case, so parameters are found whatever their case in
        // the SQL. If a name occurs twice, the later row replaces the earlier one.
        for (; !p.eof(); p.next())
            parametros.insert(p.field(0).asString().trimmed().toUpper(),
                              Parametro{p.field(1).asString(), p.field(2).asString(), p.field(3).asInteger() != 0});
    }
    // Filled by criar, so an id being present also tells that this master already exists.
    QHash<qint64, db::DataSource*> fonteDe;
    // Builds one query with its data source and stores both. Every query gets a source, because
    // any of them may turn out to be the master of another.
    const auto criar = [&](const Linha& l, db::DataSource* master) {
        auto q = std::make_unique<db::Query>(prefixo_ + l.nome, QStringLiteral("data_base"));
        q->setSql(l.sql);
        // Runs after setSql, as the parameters come from the SQL text. An internal parameter gets
        // its type but not its default, and a name that is not registered is left as it is.
        for (db::Param& p : q->params().items()) {
            const auto par = parametros.constFind(p.name.toUpper());
            if (par != parametros.constEnd())
                tipa(p, *par, !par->interno);
        }
        // A query without a master is a main one; MesclaDocumento walks the rows of these.
        if (master)
            q->setDataSource(master);
        else
            componentes_->principais.push_back(q.get());
        auto ds = std::make_unique<db::DataSource>(QStringLiteral("RBds_") + l.nome, q.get());
        // The plain pointers stay valid after the moves below, since moving a unique_ptr does not
        // move the object it owns.
        fonteDe.insert(l.id, ds.get());
        componentes_->nomes.push_back(l.nome);
        componentes_->consultas.push_back(std::move(q));
        componentes_->fontes.push_back(std::move(ds));
    };
    // Masters before details; a detail whose master is no data query of the template stands alone.
    QList<Linha> faltam = linhas;
    // Passes over the waiting rows until one creates nothing. With 1 (master 3), 2 (none) and 3
    // (master 2), the first pass skips 1 and creates 2 and 3, and the second creates 1: the order
    // is 2, 3, 1. A query that names itself as master never becomes ready and is left for the loop
    // after this one.
    bool criou = true;
    while (!faltam.isEmpty() && criou) {
        criou = false;
        for (auto it = faltam.begin(); it != faltam.end();) {
            // True as well when the master id is not in the list, for instance because that query
            // was filtered out as PESQUISA; waiting for it would never end.
            const bool semMaster = it->master == 0 || std::none_of(linhas.begin(), linhas.end(), [&](const Linha& m) {
                                                         return m.id == it->master;
                                                     });
            if (semMaster || fonteDe.contains(it->master)) {
                criar(*it, semMaster ? nullptr : fonteDe.value(it->master));
                // erase returns the next element, so the iterator advances only in the other
                // branch.
                it = faltam.erase(it);
                criou = true;
            } else {
                ++it;
            }
        }
    }
    // A circle of masters: those left stand alone.
    for (const Linha& l : faltam)
        criar(l, nullptr);
}

// Closes every query, so that abre runs them again with the new values, then fills the parameters
// and the lists for IN clauses. Without a painel the parameters keep their values, but the queries
// are still closed and the lists still loaded.
void ModeloDocumento::AtribuiParametros(const PainelParametros& painel, const std::vector<ValorParametro>& listas)
{
    for (const auto& q : componentes_->consultas) {
        q->close();
        if (!painel)
            continue;
        for (db::Param& p : q->params().items()) {
            const std::optional<ValorParametro> v = painel(p.name);
            // No answer from the panel keeps the current value, such as the default set by tipa;
            // an empty answer, by contrast, makes the parameter null.
            if (!v)
                continue;
            if (p.dataType == db::FieldType::DateTime || p.dataType == db::FieldType::Date) {
                // A date is taken as it is, other kinds are parsed from texto; the time of day is
                // dropped and the value starts at midnight.
                const QDate d = v->tipo == ValorParametro::Tipo::Data ? v->data : db::parseDateTime(v->texto).date();
                p.setAsDateTime(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime());
                if (!d.isValid())
                    p.clear();
                continue;
            }
            // For parameters that are not dates, everything is reduced to one text: a list is
            // joined with CR LF, a date is written as dd/MM/yyyy, and an invalid date gives an
            // empty text.
            const QString texto = v->tipo == ValorParametro::Tipo::Lista ? v->linhas.join(QStringLiteral("\r\n"))
                                  : v->tipo == ValorParametro::Tipo::Data
                                      ? (v->data.isValid() ? v->data.toString(QStringLiteral("dd/MM/yyyy")) : QString())
                                      : v->texto;
            // Text that is no number makes the parameter null; it is not reported.
            if (p.dataType == db::FieldType::Float) {
                double n = 0;
                if (!texto.trimmed().isEmpty() && db::parseNumber(texto.trimmed(), n))
                    p.setAsFloat(n);
                else
                    p.clear();
            } else if (texto.isEmpty()) {
                p.clear();
            } else {
                p.setAsString(texto);
            }
        }
    }
    for (const ValorParametro& lista : listas) {
        // Cleared before the inserts so that values from an earlier run do not stay in the clause;
        // an empty list therefore just clears it. Two lists with the same ordem do not add up, the
        // later one replaces the earlier.
        frame::LimpaClausulaIn(lista.ordem);
        for (const QString& linha : lista.linhas)
            frame::InsereClausulaIn(lista.ordem, QVariant(linha));
    }
}

void ModeloDocumento::DestroiFonteDados()
{
    // The report names the queries: it goes first, then the sources, then the queries, details first.
    relatorio_.reset();
    // Removed one by one from the back, because std::vector does not promise the order in which
    // clear destroys its elements.
    while (!componentes_->fontes.empty())
        componentes_->fontes.pop_back();
    // Emptied before the queries go, as these pointers refer to them.
    componentes_->principais.clear();
    componentes_->nomes.clear();
    while (!componentes_->consultas.empty())
        componentes_->consultas.pop_back();
}

// Accepts the full name with the prefix or the registered NOME, in any case; the first match wins
// and an unknown name gives nullptr. The pointer lasts until DestroiFonteDados.
db::Query* ModeloDocumento::consulta(const QString& nome) const
{
    for (size_t i = 0; i < componentes_->consultas.size(); ++i) {
        db::Query* q = componentes_->consultas[i].get();
        if (q->name.compare(nome, Qt::CaseInsensitive) == 0 || componentes_->nomes[i].compare(nome, Qt::CaseInsensitive) == 0)
            return q;
    }
    return nullptr;
}

std::vector<db::Query*> ModeloDocumento::principais() const { return componentes_->principais; }

// Follows the order of creation, so a master is open before its details. Queries already open are
// not run again.
void ModeloDocumento::abre()
{
    for (const auto& q : componentes_->consultas)
        if (!q->active())
            q->open();
}

// Loads the layout, then opens the queries, so an unreadable layout fails before any query is run.
// The layout finds its datasets by name through consulta, which means CriaFonteDados must have
// run. The returned report belongs to this object and is replaced by the next call.
report::Report& ModeloDocumento::carregaLayout(const QByteArray& modelo, const QString& descricao)
{
    const report::DatasetResolver resolver = [this](const QString& nome) -> db::Dataset* { return consulta(nome); };
    try {
        relatorio_ = report::ReportJson::fromBytes(modelo, resolver);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(QStringLiteral("O layout do modelo %1 (%2) não pôde ser lido: %3")
                                     .arg(QString::number(qint64(id_)), descricao, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    relatorio_->name = descricao;
    if (relatorio_->title.isEmpty())
        relatorio_->title = descricao;
    abre();
    return *relatorio_;
}

// Reduces a stored name to its last part, cutting at either kind of slash on every platform:
// "..\modelos/carta.odt" becomes "carta.odt". A name with nothing left, as in "modelos/", or one
// of the two dot names becomes "modelo".
QString ModeloDocumento::nomeArquivoSeguro(const QString& nomeArquivo)
{
    QString nome = nomeArquivo.trimmed();
    const qsizetype barra = std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\')));
    if (barra >= 0)
        nome = nome.mid(barra + 1);
    nome.remove(QChar(0));
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = QStringLiteral("modelo");
    return nome;
}

// The format is judged by the bytes and not by the name, except that a .docm is converted whatever
// its bytes say.
bool ModeloDocumento::precisaConversao(const QByteArray& modelo, const QString& nomeArquivo)
{
    return sys::officeFormat(modelo) == sys::OfficeFormat::Other
           || QFileInfo(nomeArquivo).suffix().compare(QLatin1String("docm"), Qt::CaseInsensitive) == 0;
}

// Writes the template into pasta, converts it to ODT if needed, and writes one numbered document
// per row of each main query, returning their paths. The template's own files are kept apart in
// arquivosModelo_ for removeDocumentosTexto.
QStringList ModeloDocumento::MesclaDocumento(const QByteArray& modelo, const QString& nomeArquivo, const QString& pasta,
                                             const ConverteOdt& converteOdt)
{
    if (pasta.isEmpty())
        throw std::runtime_error("A pasta temporária do usuário não está disponível.");
    QString nome = nomeArquivoSeguro(nomeArquivo);
    const sys::OfficeFormat formato = sys::officeFormat(modelo);
    const bool converter = precisaConversao(modelo, nome);
    if (!converter) {
        const QString ext = extensaoDe(formato);
        // Makes the extension agree with the content by appending, not replacing: docx bytes named
        // "contrato.doc" are saved as "contrato.doc.docx". A template to be converted keeps its
        // name.
        if (QFileInfo(nome).suffix().compare(ext, Qt::CaseInsensitive) != 0)
            nome += QLatin1Char('.') + ext;
    }
    const QString caminho = QDir(pasta).filePath(nome);
    // Set before the file is written, so a template left half written by an error is still on the
    // list for removal.
    arquivosModelo_ = QStringList{caminho};
    {
        // The block closes the file, so its contents are complete on disk before the converter
        // reads it.
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(modelo) != modelo.size())
            throw std::runtime_error(QStringLiteral("O modelo não pôde ser gravado em %1: %2").arg(caminho, f.errorString()).toStdString());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QByteArray documento = modelo;
    QString base = caminho;
    if (converter) {
        if (!converteOdt)
            throw std::runtime_error("O modelo precisa ser convertido e não há conversor.");
        base = converteOdt(caminho);
        arquivosModelo_ << base;
        QFile f(base);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("O modelo convertido não pôde ser lido: %1").arg(f.errorString()).toStdString());
        documento = f.readAll();
        // The result is judged by its bytes too, since the merge below works on them.
        if (sys::officeFormat(documento) != sys::OfficeFormat::Odt)
            throw std::runtime_error("O modelo convertido não é um documento ODT.");
    }
    const QFileInfo info(base);
    // Cuts the last extension only: "contrato.v2.odt" yields "contrato.v2-1.odt",
    // "contrato.v2-2.odt" and so on, in the folder of the file used as base.
    const QString semExtensao = QDir(info.absolutePath()).filePath(info.completeBaseName());
    const QString ext = info.suffix().isEmpty() ? extensaoDe(sys::officeFormat(documento)) : info.suffix();
    QStringList arquivos;
    // The number comes from the files written so far, so it runs on across queries: main queries
    // with 3 and 2 rows give -1 to -5.
    const auto grava = [&](const QByteArray& bytes) {
        const QString arquivo = QStringLiteral("%1-%2.%3").arg(semExtensao).arg(arquivos.size() + 1).arg(ext);
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw std::runtime_error(QStringLiteral("O documento não pôde ser gravado em %1: %2").arg(arquivo, f.errorString()).toStdString());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        arquivos << arquivo;
    };
    const std::vector<db::Query*> consultas = principais();
    // A template without queries still gives one document, the unmerged text.
    if (consultas.empty()) {
        grava(documento);
        return arquivos;
    }
    for (db::Query* q : consultas) {
        if (!q->active())
            q->open();
        // Restarts from the first row, as the query may have been open and moved already. A query
        // with no rows gives no document.
        for (q->first(); !q->eof(); q->next()) {
            sys::MergeRow linha;
            for (const db::Field* f : q->fields())
                linha.insert(f->fieldName(), textoCampo(*f));
            // Each row starts again from the untouched template text, so nothing merged for one
            // row reaches the next.
            grava(sys::mergeOfficeDocument(documento, linha));
        }
    }
    return arquivos;
}

// ---- the word processor

QString pastaTemporariaUsuario()
{
    // A failure to get the folder turns into an empty path, which MesclaDocumento rejects with a
    // message of its own.
    try {
        return sys::Machine::userTempFolder();
    } catch (const sys::SystemError&) {
        return {};
    }
}

QString DetectaEditorTexto() { return sys::OfficeConverter::available() ? QStringLiteral("LIBREOFFICE") : QStringLiteral("NENHUM"); }

// One profile folder per pasta, shared by the conversion to ODT and the one to PDF.
QString perfilConversor(const QString& pasta) { return QDir(pasta).filePath(QStringLiteral("libreoffice-perfil")); }

// Supplies the converter that MesclaDocumento calls when needed. Its output goes to the subfolder
// "odt", apart from the stored template.
QStringList mesclaComConversor(ModeloDocumento& modelo, const QByteArray& bytes, const QString& nomeArquivo,
                               const QString& pasta)
{
    return modelo.MesclaDocumento(bytes, nomeArquivo, pasta, [pasta](const QString& arquivo) {
        return sys::OfficeConverter::convert(arquivo, QStringLiteral("odt"), QDir(pasta).filePath(QStringLiteral("odt")),
                                             perfilConversor(pasta));
    });
}

// Deletes the documents, the template's files and, beside each of them, a PDF with the same base
// name. Files that do not exist are passed over, and the caller's list ends up empty.
void removeDocumentosTexto(QStringList& documentos, const ModeloDocumento& modelo)
{
    QStringList arquivos = documentos;
    arquivos << modelo.arquivosModelo();
    for (const QString& a : std::as_const(arquivos)) {
        QFile::remove(a);
        const QFileInfo info(a);
        QFile::remove(QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".pdf")));
    }
    documentos.clear();
}

void avisoSemSoftware()
{
    ui::messageBox(QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!") + QLatin1Char('\r')
                       + QStringLiteral("Verifique a instalação do LibreOffice"),
                   QStringLiteral(".:: Advertência ::."), ui::mtError, ui::mbOK);
}

void avisoModeloInacessivel(const QString& causa)
{
    ui::messageBox(QStringLiteral("Não foi possível acessar o modelo do documento.") + QStringLiteral("\r\n")
                       + QStringLiteral("Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!")
                       + QStringLiteral("\r\n") + causa,
                   QStringLiteral(".:: Advertência ::."), ui::mtWarning, ui::mbOK);
}

// Tries every file before complaining, so one that fails does not keep the others from opening;
// the failures are thrown together in one message.
void abreDocumentosTexto(const QStringList& arquivos)
{
    QStringList falhas;
    for (const QString& arquivo : arquivos) {
        QString motivo;
        if (!sys::Desktop::openFile(arquivo, &motivo))
            falhas << QStringLiteral("%1: %2").arg(QFileInfo(arquivo).fileName(), motivo);
    }
    if (!falhas.isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o documento:\r\n%1").arg(falhas.join(QStringLiteral("\r\n"))).toStdString());
}

// Prints one document after the other: convert to PDF, print, wait for the queue. The first
// failure throws, and the remaining documents are not printed.
void imprimeDocumentosTexto(const QStringList& arquivos, const QString& pasta, const sys::PrinterChoice& escolha)
{
    for (int i = 0; i < arquivos.size(); ++i) {
        const QString& arquivo = arquivos[i];
        const QString pdf = sys::OfficeConverter::convert(arquivo, QStringLiteral("pdf"), pasta, perfilConversor(pasta));
        sys::PrinterChoice destino = escolha;
        destino.copies = std::max(1, escolha.copies);
        // printed to a file: the first document takes the chosen name, the next ones "-2", "-3" … beside it
        if (destino.toFile() && i > 0) {
            // Built from the original choice each time, so numbers do not pile up: "saida.pdf" is
            // followed by "saida-2.pdf" and "saida-3.pdf".
            const QFileInfo f(escolha.outputFile);
            destino.outputFile = f.dir().filePath(QStringLiteral("%1-%2.%3").arg(f.completeBaseName()).arg(i + 1)
                                                      .arg(f.suffix().isEmpty() ? QStringLiteral("pdf") : f.suffix()));
        }
        const sys::ProcessResult r = sys::Desktop::printFile(pdf, destino);
        if (!r.succeeded())
            throw std::runtime_error(QStringLiteral("A impressão de %1 falhou: %2").arg(QFileInfo(arquivo).fileName(), r.describe()).toStdString());
        if (!destino.toFile())
            sys::waitForPrinterQueue(destino.printer);
    }
}

// ---- read-only scope

struct SomenteLeitura::Escopo {
    // Exactly one of the two is set, depending on whether the caller already had a transaction
    // open.
    std::unique_ptr<db::Transaction> transacao;
    std::unique_ptr<db::Savepoint> ponto;
};

SomenteLeitura::SomenteLeitura(const QString& databaseName)
    : escopo_(std::make_unique<Escopo>())
{
    // Inside a running transaction a savepoint is used, so that ending this scope does not end the
    // caller's work. The read-only mode is set after either has begun, and is thus undone by its
    // rollback.
    db::Connection& c = db::Database::byName(databaseName).connection();
    if (c.inTransaction())
        escopo_->ponto = std::make_unique<db::Savepoint>(c, "modelo_somente_leitura");
    else
        escopo_->transacao = std::make_unique<db::Transaction>(c);
    c.exec(QStringLiteral("SET TRANSACTION READ ONLY"));
}

SomenteLeitura::~SomenteLeitura()
{
    // nothing was written: undoing ends the read-only mode (a savepoint gives the caller's mode back)
    if (escopo_->ponto)
        escopo_->ponto->rollback();
    else if (escopo_->transacao)
        escopo_->transacao->rollback();
}

} // namespace edoc
