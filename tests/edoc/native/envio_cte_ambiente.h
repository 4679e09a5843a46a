// What a CTe send through the native manager needs on this machine: a demo database's company 1 (MS) with
// the test A1, the components' configuration folder pointing at a fake tax authority (its server list,
// the test CA, the published schemas, a folder for the authorised files); the demo's demonstracao.copiar_cte
// makes released copies of the demo CTe 1002 with numbers and keys of their own.
#pragma once
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace edoctest {

inline const char* const senhaA1Envio = "s3nh@-A1-envio";

// The configuration folder of the components for an authority at baseUrl: company 1's state (MS) and the
// contingency servers on their own paths ("/MS-2/…", "/SVC-RS-2/…", "/SVC-SP-2/…").
class AmbienteEnvio {
public:
    // pasta: the folder to write in (a temporary one when empty).
    explicit AmbienteEnvio(const QString& baseUrl, int tempoLimite = 5, const QString& pasta = {},
                           const QString& senha = QString::fromLatin1(senhaA1Envio))
        : raiz_(pasta.isEmpty() ? dir.path() : pasta)
        , senha_(senha)
    {
        QByteArray servers = "[UF]\r\nMS=MS\r\n";
        QFile shipped(QStringLiteral(CTE_SOURCE_DIR "/platform/fiscal/cte/cte-servidores.ini"));
        if (shipped.open(QIODevice::ReadOnly)) {
            const QByteArray all = shipped.readAll();
            const int from = int(all.indexOf("[SVC]"));
            servers += all.mid(from, all.indexOf("\n[", from + 1) - from + 1);
        }
        for (const char* section : {"MS.2", "SVC-RS.2", "SVC-SP.2"}) {
            const QByteArray base = baseUrl.toUtf8() + '/' + QByteArray(section).replace('.', '-');
            servers += "[" + QByteArray(section) + "]\r\nQRCode=https://qrcode.example/ms/cte/qrCode\r\n";
            for (const char* service : {"CTeRecepcaoSincV4", "CTeConsultaV4", "CTeStatusServicoV4", "CTeRecepcaoEventoV4"})
                servers += QByteArray(service) + "=" + base + "/" + service + ".asmx\r\n";
        }
        tests::writeFile(caminho("servidores.ini"), servers);
        tests::writeFile(caminho("ca.pem"), peers::testAuthority().certificatePem);
        tests::writeFile(certificado(), peers::pkcs12(peers::testClientCertificate(), senha_));
        QDir(raiz_).mkpath(QStringLiteral("xml"));
        configurar(tempoLimite);
        for (const char* outro : {"nfeConfig.ini", "mdfeConfig.ini"})
            tests::writeFile(caminho(outro), "[Componente]\r\nAmbiente=1\r\n");
    }
    // cteConfig.ini with the connection and reply time-outs in seconds.
    void configurar(int tempoLimite)
    {
        const QByteArray tempo = QByteArray::number(tempoLimite);
        tests::writeFile(caminho("cteConfig.ini"),
                         "[Componente]\r\nAmbiente=1\r\nArquivoServidores=" + caminho("servidores.ini").toUtf8()
                             + "\r\nArquivoCertificadosAC=" + caminho("ca.pem").toUtf8()
                             + "\r\nDiretorioEsquemas=" + tests::cteSchemaDir().toUtf8()
                             + "\r\nDiretorioXmlTomadorServico=" + pastaXml().toUtf8()
                             + "\r\nTempoLimiteConexao=" + tempo + "\r\nTempoLimiteResposta=" + tempo + "\r\n"
                             + (caEmail_.isEmpty() ? QByteArray()
                                                   : "ArquivoCertificadosACEmail=" + caEmail_.toUtf8() + "\r\n")
                             + (confiaveis_.isEmpty()
                                    ? QByteArray()
                                    : "DiretorioCertificadosConfiaveis=" + confiaveis_.toUtf8() + "\r\n"));
    }
    // The trusted roots of the import's signers in cteConfig.ini (then configurar again).
    void setPastaConfiaveis(const QString& pasta) { confiaveis_ = pasta; }
    // The NFe and NFCe components at the authority of baseUrl: the state's services, its NFCe ones, the
    // contingency servers of NFe ("/SVC-AN-2/…", "/SVC-RS-2/…", MS at SVC-RS) and the national event service
    // ("/AN-2/…"), the published schemas, the folder of the authorised files.
    void configurarNFe(const QString& baseUrl)
    {
        QByteArray servers = "[UF]\r\nMS=MS\r\n[SVC]\r\nMS=SVC-RS\r\n";
        for (const char* section : {"MS.2", "MS-NFCe.2", "SVC-AN.2", "SVC-RS.2", "AN.2"}) {
            const QByteArray base = baseUrl.toUtf8() + '/' + QByteArray(section).replace('.', '-');
            servers += "[" + QByteArray(section) + "]\r\n";
            for (const char* s : {"NFeAutorizacao4", "NFeRetAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4",
                                  "NFeRecepcaoEvento4", "NFeInutilizacao4"})
                servers += QByteArray(s) + "=" + base + "/" + s + ".asmx\r\n";
        }
        tests::writeFile(caminho("servidores-nfe.ini"), servers);
        const QByteArray config = "[Componente]\r\nAmbiente=1\r\nArquivoServidores=" + caminho("servidores-nfe.ini").toUtf8()
                                  + "\r\nArquivoCertificadosAC=" + caminho("ca.pem").toUtf8()
                                  + "\r\nDiretorioEsquemas=" + tests::nfeSchemaDir().toUtf8()
                                  + "\r\nDiretorioXmlDestinatario=" + pastaXml().toUtf8()
                                  + "\r\nTempoLimiteConexao=3\r\nTempoLimiteResposta=3\r\n"
                                  + (caEmail_.isEmpty() ? QByteArray()
                                                        : "ArquivoCertificadosACEmail=" + caEmail_.toUtf8() + "\r\n");
        tests::writeFile(caminho("nfeConfig.ini"), config);
        tests::writeFile(caminho("nfceConfig.ini"), config);
    }
    // The MDFe component at the authority of baseUrl: its state's manifests at SVRS ("/SVRS-2/…"), the published
    // schemas, the folder of the authorised files, the time-outs in seconds.
    void configurarMDFe(const QString& baseUrl, int tempoLimite)
    {
        QByteArray servers = "[UF]\r\nMS=SVRS\r\n[SVRS.2]\r\nQRCode=https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode\r\n";
        for (const char* s : {"MDFeRecepcaoSinc", "MDFeConsulta", "MDFeStatusServico", "MDFeRecepcaoEvento"})
            servers += QByteArray(s) + "=" + baseUrl.toUtf8() + "/SVRS-2/" + s + ".asmx\r\n";
        tests::writeFile(caminho("servidores-mdfe.ini"), servers);
        const QByteArray tempo = QByteArray::number(tempoLimite);
        tests::writeFile(caminho("mdfeConfig.ini"),
                         "[Componente]\r\nAmbiente=1\r\nArquivoServidores=" + caminho("servidores-mdfe.ini").toUtf8()
                             + "\r\nArquivoCertificadosAC=" + caminho("ca.pem").toUtf8()
                             + "\r\nDiretorioEsquemas=" + tests::mdfeSchemaDir().toUtf8()
                             + "\r\nDiretorioXmlDestinatario=" + pastaXml().toUtf8()
                             + "\r\nTempoLimiteConexao=" + tempo + "\r\nTempoLimiteResposta=" + tempo + "\r\n"
                             + (caEmail_.isEmpty() ? QByteArray()
                                                   : "ArquivoCertificadosACEmail=" + caEmail_.toUtf8() + "\r\n"));
    }
    // Replaces the A1 file (the same password).
    void escreverA1(const peers::TestCertificate& a1) { tests::writeFile(certificado(), peers::pkcs12(a1, senha_)); }
    // The CA bundle of the mail server in cteConfig.ini (then configurar again).
    void setCaEmail(const QString& arquivo) { caEmail_ = arquivo; }
    QString caminho(const char* nome) const { return QDir(raiz_).filePath(QString::fromLatin1(nome)); }
    QString pasta() const { return raiz_; }
    QString certificado() const { return caminho("a1.pfx"); }
    QString pastaXml() const { return caminho("xml"); }
    QString arquivoAutorizado(const QString& chave) const
    {
        return QDir(pastaXml()).filePath(chave + QStringLiteral("-cte.xml"));
    }
    // Company 1 signs with the test A1.
    QString sqlEmpresa() const
    {
        return QStringLiteral("UPDATE talmo_nfe.parametros SET caminho_certificado = '%1', senha_certificado = '%2'"
                              " WHERE codigo_empresa = 1")
            .arg(certificado(), senha_);
    }

private:
    QTemporaryDir dir;
    QString raiz_;
    QString senha_;
    QString caEmail_;
    QString confiaveis_;
};

} // namespace edoctest
