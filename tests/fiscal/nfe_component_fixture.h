// The NFe component set up against the fake authority on 127.0.0.1 (MS, homologation) in a folder of its own:
// what the NFe component's and the DANFE's tests start from.
#pragma once
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "tests/fiscal/nfe_nota.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/test_ca.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace fiscaltest {

inline QString schema(const char* name) { return tests::nfeSchemaDir() + u'/' + QLatin1String(name); }

class NfeComponentTest : public ::testing::Test {
protected:
    NfeComponentTest()
    {
        const QString senha = QStringLiteral("teste-nfe");
        // Made here because tests also put files into it directly, to stand for what an earlier
        // run left.
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        tests::writeFile(dir.filePath("a1.pfx"), peers::pkcs12(peers::testClientCertificate(), senha));
        // [UF] names a state's usual authoriser and [SVC] its contingency server: MS goes to
        // SVC-RS and SP to SVC-AN, so asking SVC-AN for MS has no match.
        QByteArray servers = "[UF]\r\nMS=MS\r\nSP=SP\r\n[SVC]\r\nMS=SVC-RS\r\nSP=SVC-AN\r\n";
        // Only homologation sections, as Ambiente=1 below. AN receives the EPEC events. Each
        // section has its own path, such as /SVC-RS-2/, by which a test sees where a request went.
        for (const char* section : {"MS.2", "SP.2", "SVC-AN.2", "SVC-RS.2", "AN.2"}) {
            const QByteArray base = fake.baseUrl().toUtf8() + '/' + QByteArray(section).replace('.', '-');
            servers += "[" + QByteArray(section) + "]\r\n";
            for (const char* s : {"NFeAutorizacao4", "NFeRetAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4",
                                  "NFeRecepcaoEvento4", "NFeInutilizacao4"})
                servers += QByteArray(s) + "=" + base + "/" + s + ".asmx\r\n";
        }
        tests::writeFile(dir.filePath("servidores.ini"), servers);
        tests::writeFile(dir.filePath("ca.pem"), peers::testAuthority().certificatePem);
        tests::writeFile(dir.filePath("nfeConfig.ini"),
                         "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas=" + tests::nfeSchemaDir().toUtf8()
                             + "\r\nDiretorioXmlDestinatario=xml\r\nArquivoServidores=servidores.ini\r\n"
                               "ArquivoCertificadosAC=ca.pem\r\nTempoLimiteConexao=2\r\nTempoLimiteResposta=2\r\n");
        nfe.LoadConfig(dir.filePath("nfeConfig.ini"));
        nfe.setCNPJ(QStringLiteral("11222333000181"));
        nfe.setUF(QStringLiteral("MS"));
        nfe.setCaminhoCertificado(dir.filePath("a1.pfx"));
        nfe.setSenhaCertificado(senha);
    }
    // The extra text is appended straight after the batch, so it must begin with its own line
    // break, as in "\r\nignorarmodo=true".
    QString assinado(const std::vector<Nota>& notas, const QString& depois = {})
    {
        return nfe.AssinarNota(
            nfe.ConverterLoteParaXml(lote(notas) + depois, fiscal::lkTXTDataSet, QStringLiteral("pl_009o")));
    }
    // Only builds the path; the file need not exist.
    QString xml(const QString& name) const { return dir.filePath(QStringLiteral("xml/") + name); }

    // The server and the folder are declared before the component so that they outlive it on
    // destruction.
    peers::FakeTaxAuthority fake;
    QTemporaryDir dir;
    fiscal::TspdNFe nfe;
};

} // namespace fiscaltest
