/*
 * Shows a title's attachment by writing its bytes to a file in a per-user temporary folder and
 * opening that file, and makes a grid column act as the link to it. AbreArquivoAnexo leads through
 * GravaArquivoAnexo, which joins the folder from PastaAnexos to the cleaned name from
 * NomeArquivoAnexo. Trouble with the folder or the writing raises std::runtime_error through
 * falha; the outcome of opening is returned as a bool.
 */
#include "finance/payable/anexo_titulo_pagar.h"
#include "finance/payable/titulo_pagar_texto.h"
#include "frame/routines/file_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/grid_cell_picture.h"
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>
#include <unistd.h>

namespace finance {

namespace {

[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

} // namespace

// Both handlers keep the column pointer, and the second a reference to the grid, so these must
// outlive the handlers. A selected cell keeps its own text colour.
void ColunaArquivoLink(ui::CustomGrid& grade, ui::GridColumn* coluna, std::function<void()> abre)
{
    grade.onCustomDrawCell = [coluna](ui::CellDraw& c) {
        if (c.column == coluna && !c.selected)
            c.textColor = QColor(Qt::blue);
    };
    ui::setMouseUp(grade, [&grade, coluna, abre = std::move(abre)] {
        if (grade.focusedColumn() == coluna)
            abre();
    });
}

QString PastaAnexos()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QString pasta = QDir(base).filePath(QStringLiteral("BREVANTO"));
    // mkpath also succeeds when the folder already exists, which is why its owner is checked
    // afterwards.
    if (!QDir().mkpath(pasta))
        falha(QStringLiteral("Não foi possível criar a pasta temporária %1.").arg(QDir::toNativeSeparators(pasta)));
    const QFileInfo info(pasta);
    // a shared temporary location: the folder must be this user's own, not a link to another place
    if (info.isSymLink() || !info.isDir() || info.ownerId() != getuid())
        falha(QStringLiteral("A pasta temporária %1 não pertence ao usuário.").arg(QDir::toNativeSeparators(pasta)));
    // Set at each call, so a folder from an earlier run is also closed to other users. It follows
    // the owner and link checks because changing permissions would act on a link's target.
    if (!QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        falha(QStringLiteral("Não foi possível proteger a pasta temporária %1.").arg(QDir::toNativeSeparators(pasta)));
    // The closing slash lets the caller append the file name directly.
    return pasta + QLatin1Char('/');
}

QString NomeArquivoAnexo(const QString& nomeArquivo)
{
    // The last dot decides: "nota.fiscal.pdf" splits into "nota.fiscal" and ".pdf".
    const qsizetype ponto = nomeArquivo.lastIndexOf(QLatin1Char('.'));
    QString extensao = ponto < 0 ? QString() : nomeArquivo.mid(ponto);
    QString resto = extensao.isEmpty() ? nomeArquivo : frame::SubstituiTexto(nomeArquivo, extensao, QString());
    // The extension is cleaned without its dot, which is then put back, so a size of 1 means that
    // nothing but the dot is left.
    if (!extensao.isEmpty())
        extensao = QLatin1Char('.') + NomeArquivoSeguro(extensao.mid(1));
    resto = NomeArquivoSeguro(resto);
    if (resto.isEmpty() && extensao.size() <= 1)
        resto = QStringLiteral("anexo");
    return resto + (extensao.size() > 1 ? extensao : QString());
}

QString GravaArquivoAnexo(const QString& nomeArquivo, const QByteArray& conteudo)
{
    const QString caminho = PastaAnexos() + NomeArquivoAnexo(nomeArquivo);
    QSaveFile arquivo(caminho);
    // QSaveFile writes beside the target and replaces it at commit, so a failed or short write
    // leaves an earlier file of that name intact.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        falha(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                  .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    return caminho;
}

bool AbreArquivoAnexo(const QString& nomeArquivo, const QByteArray& conteudo)
{
    // A failed write throws before anything is opened.
    return frame::AbreArquivo(GravaArquivoAnexo(nomeArquivo, conteudo));
}

} // namespace finance
