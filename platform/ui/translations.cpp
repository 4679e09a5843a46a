/*
 * Installs two translators, Qt's catalogue and a small table for the names it lacks. Both belong
 * to the application object, which must exist first.
 */
#include "platform/ui/translations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

// The file-type names the file and folder choosers show, which Qt's Portuguese catalogue lacks.
class TiposArquivo : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A QTranslator with no loaded file counts as empty, and installTranslator would then report
    // failure.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !source)
            return {};
        static const std::pair<const char*, const char*> nomes[] = {
            {"Drive", "Unidade"},   {"File", "Arquivo"},     {"%1 File", "Arquivo %1"}, {"Folder", "Pasta"},
            {"File Folder", "Pasta"}, {"Alias", "Atalho"},  {"Shortcut", "Atalho"},    {"Unknown", "Desconhecido"},
        };
        for (const auto& [en, pt] : nomes) {
            if (qstrcmp(source, en) == 0)
                return QString::fromUtf8(pt);
        }
        // A null string means no translation here, so Qt goes on to the other translators.
        return {};
    }
};

} // namespace

bool carregarTraducoesQt()
{
    auto* traducao = new QTranslator(QCoreApplication::instance());
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    if (!QCoreApplication::installTranslator(traducao))
        return false;
    // Qt asks the translator installed last first, so this table takes precedence over the
    // catalogue.
    return QCoreApplication::installTranslator(new TiposArquivo(QCoreApplication::instance()));
}

} // namespace ui
