#include "platform/ui/translations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

bool carregarTraducoesQt()
{
    auto* traducao = new QTranslator(QCoreApplication::instance());
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

} // namespace ui
