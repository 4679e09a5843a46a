#pragma once
// The data components of a document template (talmo.modelo_documento) and its two routes: a stored report
// layout ("R") and a word-processor file whose "<<FIELD>>" markers are filled in process, one document per row.
// Used by the transport-document dialog and by TF_ImprimeDocumento.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Dataset;
class Query;
} // namespace db
namespace report {
class Report;
}
namespace sys {
struct PrinterChoice;
}

namespace edoc {

// What a parameter panel holds for one parameter: a text or number edit, a date edit or a list of values.
struct ValorParametro {
    enum class Tipo { Texto, Data, Lista };
    Tipo tipo = Tipo::Texto;
    QString texto;
    QDate data;
    QStringList linhas; // a list of values, one value a line
    int ordem = 0;      // a list's selection list of talmo.clausula_in
};

// The panel's controls by parameter name (matched without regard to case); nullopt when it has none.
using PainelParametros = std::function<std::optional<ValorParametro>(const QString& nome)>;

class ModeloDocumento {
public:
    // prefixo: the data queries' component names ("RBqry_" + NOME, "RBspd_" + NOME).
    explicit ModeloDocumento(QString prefixo);
    ~ModeloDocumento();
    ModeloDocumento(const ModeloDocumento&) = delete;
    ModeloDocumento& operator=(const ModeloDocumento&) = delete;

    // The template's data queries (PESQUISA null or 0), masters before details, a detail's parameters taken
    // from its master's current row; each query parameter named by a parameter row of the template is typed by
    // its TIPO ("Caracter" text, "Numérico" number, "Data" date and time) and, unless internal, given its
    // VALOR_DEFAULT.
    void CriaFonteDados(const QString& Tipo, double ID);
    // Closes every data query and gives its parameters the panel's values of the same name (a date from the
    // date edit, anything else as text, a list as all its lines); then every list of values of the panel
    // (listas) goes into its selection list, emptied first.
    void AtribuiParametros(const PainelParametros& painel, const std::vector<ValorParametro>& listas);
    // Frees the report and the data components, details first.
    void DestroiFonteDados();

    double id() const { return id_; }
    bool vazio() const;
    // A data query by its NOME or its component name; null when absent.
    db::Query* consulta(const QString& nome) const;
    // The top-level data queries (no master), in the database's order.
    std::vector<db::Query*> principais() const;
    // Opens every data query not yet open (masters first).
    void abre();

    // The layout route: the stored report of MODELO with the data queries as its data; named by descricao.
    // Throws naming the template when MODELO is no stored report.
    report::Report& carregaLayout(const QByteArray& modelo, const QString& descricao);
    report::Report* relatorio() const { return relatorio_.get(); }

    // The word-processor route: the template written into pasta under the last component of nomeArquivo
    // (with its format's extension), then one merged file per row of each top-level data query, named after
    // the template with the row's number before the extension (never over the template); without a top-level
    // query one unmerged copy. A .doc, .rtf or .docm template is converted to ODT first (converteOdt: the
    // written file in, the ODT file out). Answers the merged files; throws with the cause.
    using ConverteOdt = std::function<QString(const QString& arquivo)>;
    QStringList MesclaDocumento(const QByteArray& modelo, const QString& nomeArquivo, const QString& pasta,
                                const ConverteOdt& converteOdt);
    // The template files the last merge wrote (the written template and its conversion).
    const QStringList& arquivosModelo() const { return arquivosModelo_; }
    // The name a template file is written under: the last path component, never empty or a folder's name.
    static QString nomeArquivoSeguro(const QString& nomeArquivo);
    // True when the template needs the converter before it can be merged (no ODT nor DOCX container).
    static bool precisaConversao(const QByteArray& modelo, const QString& nomeArquivo);

private:
    struct Componentes;
    QString prefixo_;
    double id_ = 0;
    std::unique_ptr<Componentes> componentes_;
    std::unique_ptr<report::Report> relatorio_;
    QStringList arquivosModelo_;
};

// The user's private temporary folder, with a trailing slash; empty when it cannot be had (no shared folder is
// taken in its place: the templates' files are the user's).
QString pastaTemporariaUsuario();

// The word processor that prints merged documents and converts old formats: "LIBREOFFICE" when its
// converter is installed, else "NENHUM" (merging and previewing ODT and DOCX need none).
QString DetectaEditorTexto();
// The converter's private profile folder inside pasta.
QString perfilConversor(const QString& pasta);
// The merge of a template's word-processor file (ModeloDocumento::MesclaDocumento) with the office converter
// for old formats (their ODT in pasta/odt).
QStringList mesclaComConversor(ModeloDocumento& modelo, const QByteArray& bytes, const QString& nomeArquivo,
                               const QString& pasta);
// Removes the merged documents (with the PDFs printed from them) and the template files of the last merge;
// empties the list.
void removeDocumentosTexto(QStringList& documentos, const ModeloDocumento& modelo);
// The boxes of the word-processor route: no converter for what needs it, a template that cannot be merged.
void avisoSemSoftware();
void avisoModeloInacessivel(const QString& causa);
// Hands every merged file to the desktop's opener; throws naming the files it could not open.
void abreDocumentosTexto(const QStringList& arquivos);
// Converts each file to PDF in pasta and prints it on the printer (empty: the default) with the copies
// (0 counts as 1), waiting after each while the printer's queue holds jobs. Throws at the first failure with
// the converter's or the print command's own error.
void imprimeDocumentosTexto(const QStringList& arquivos, const QString& pasta, const sys::PrinterChoice& escolha);

// A template reads, it never writes: its queries run inside a read-only transaction block (or, inside the
// caller's transaction, a read-only savepoint), undone when the scope ends.
class SomenteLeitura {
public:
    explicit SomenteLeitura(const QString& databaseName = QStringLiteral("Data_Base"));
    ~SomenteLeitura();
    SomenteLeitura(const SomenteLeitura&) = delete;
    SomenteLeitura& operator=(const SomenteLeitura&) = delete;

private:
    struct Escopo;
    std::unique_ptr<Escopo> escopo_;
};

} // namespace edoc
