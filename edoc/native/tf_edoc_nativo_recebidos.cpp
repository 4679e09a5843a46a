// The native window's DANFE or DACTE of a received document: exported by its component from the XML the authority
// handed out (else the component's own file of the key, then stored on its row), merged and opened.
#include "edoc/kinds/nfe/nfe_setters.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/file_routines.h"
#include "frame/routines/log_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace edoc {

namespace {

// The XML: the stored one, else the file named by the key in the folder (read as UTF-8); empty when neither.
QString xmlOuArquivo(const QString& xml, const QString& pasta, const QString& arquivo, bool& doArquivo)
{
    doArquivo = false;
    if (!xml.trimmed().isEmpty())
        return xml;
    QFile f(QDir(pasta).filePath(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    doArquivo = true;
    return QString::fromUtf8(f.readAll());
}

} // namespace

void TF_eDoc_Nativo::visualizarDocumentoDFe()
{
    const QString especie = Q_NotasDestinadas->fieldByName(QStringLiteral("ESPECIE")).asString().trimmed().toUpper();
    const bool nfe = especie == QLatin1String("NFE");
    if (!nfe && especie != QLatin1String("CTE"))
        return;
    QString arquivoZip, xml;
    if (!xmlRecebido(arquivoZip, xml)) {
        ui::messageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), ui::mtWarning, ui::mbOK);
        return;
    }
    exibirLog(nfe ? QStringLiteral("Buscando documentos eletrônicos...") : QStringLiteral("Buscando documento eletrônico..."),
              frame::preto());
    if (Q_NotasDestinadas->fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("Fechada") || abaNFSeAtiva())
        return;
    const QString numero = Q_NotasDestinadas->fieldByName(QStringLiteral("NOTA_ENTRADA")).asString().trimmed();
    const QString chave = Q_NotasDestinadas->fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).asString().trimmed();
    const int id = int(Q_NotasDestinadas->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
    exibirLog(QStringLiteral("Realizando download da %1 %2 ...").arg(nfe ? QStringLiteral("NF-e") : QStringLiteral("CT-e"), numero),
              frame::preto());
    static const QRegularExpression chave44(QStringLiteral("^\\d{44}$"));
    if (!chave44.match(chave).hasMatch()) {
        exibirLog(QStringLiteral("Chave de acesso inválida do documento %1: \"%2\"").arg(numero, chave), frame::vermelho());
        return;
    }
    bool doArquivo = false;
    // a received CTe's own file is key + "-cte.xml" in the CTe component's folder
    const QString texto = nfe ? xmlOuArquivo(xml, spdNFe_.DiretorioXmlDestinatario(), chave + QStringLiteral("-nfe.xml"), doArquivo)
                              : xmlOuArquivo(xml, spdCTe_.DiretorioXmlTomadorServico(), chave + QStringLiteral("-cte.xml"), doArquivo);
    if (texto.trimmed().isEmpty()) {
        exibirLog(QStringLiteral("XML do documento %1 não encontrado").arg(numero), frame::vermelho());
        return;
    }
    if (doArquivo) {
        if (nfe)
            setarXMLNFe(id, QStringList{texto});
        else
            setarXMLCTe(QStringList{texto}, id);
    }
    const QString arquivo = GetNomeDiretorioTemp() + chave + QStringLiteral(".pdf");
    if (nfe) {
        spdNFe_.ExportarDanfe(QStringLiteral("1"), texto, Caminho_RTM, 1, arquivo, false);
    } else {
        if (Caminho_RTM.trimmed().isEmpty())
            Caminho_RTM = QDir(spdCTe_.DiretorioTemplates()).filePath(QStringLiteral("Dacte/retrato.rtm"));
        spdCTe_.ExportarDACTEParaPDF(texto, QString(), 1, arquivo);
    }
    exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), nfe ? frame::preto() : frame::verde());
    frame::AbreArquivo(frame::UnePDFs({arquivo}, (nfe ? QStringLiteral("Danfe") : QStringLiteral("Dactes"))
                                                     + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                                                     + QStringLiteral(".pdf")));
}

} // namespace edoc
