#include "tests/fiscal/fiscal_fixture.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/reference_files.h"
#include "tests/sys/test_files.h"
#include <QDateTime>
#include <QDir>

namespace fiscaltest {

const char* const testPassword = "s3nh@-do-A1";
const char* const homologationName = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

void CteText::set(const QString& name, const QString& value)
{
    for (auto& f : fields)
        if (f.first == name) {
            f.second = value;
            return;
        }
    fields.emplace_back(name, value);
}

void CteText::remove(const QString& name)
{
    std::erase_if(fields, [&](const auto& f) { return f.first == name; });
}

QString CteText::value(const QString& name) const
{
    for (const auto& f : fields)
        if (f.first == name)
            return f.second;
    return {};
}

void CteText::addGroup(const QString& word, const std::vector<std::pair<QString, QString>>& groupFields)
{
    groups << "incluir" + word;
    for (const auto& [name, value] : groupFields)
        groups << name + "=" + value;
    groups << "salvar" + word;
}

QString CteText::text() const
{
    QStringList lines{QStringLiteral("Formato=tx2"), QStringLiteral("incluirCTe")};
    for (const auto& [name, value] : fields)
        lines << name + "=" + value;
    lines << QStringLiteral("salvarCTe");
    lines << groups;
    return lines.join("\r\n") + "\r\n";
}

QString CteText::key() const { return value(QStringLiteral("id_3")).mid(3); }

QString withCheckDigit(const QString& key43)
{
    int sum = 0, weight = 2;
    for (int i = key43.size() - 1; i >= 0; --i) {
        sum += key43[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return key43 + QString::number(rest < 2 ? 0 : 11 - rest);
}

namespace {
// One emission time for the executable: the keys of its CTe do not move when a test runs over a month's end.
const QDateTime& emission()
{
    static const QDateTime at =
        QDateTime::currentDateTimeUtc().addSecs(-60).toOffsetFromUtc(-3 * 3600);
    return at;
}
} // namespace

QString layoutTime(int seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

QString emissionTime(int seconds) { return emission().addSecs(seconds).toString(Qt::ISODate); }

QString printedEmission() { return emission().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

CteText normalCte(int number)
{
    const QString nCT = QString::number(number);
    const QString key =
        withCheckDigit(QStringLiteral("35") + emission().toString(QStringLiteral("yyMM")) + QString::fromLatin1(peers::testCnpj) + QStringLiteral("57001")
                       + nCT.rightJustified(9, QLatin1Char('0')) + QStringLiteral("1") + QStringLiteral("00000010"));
    CteText t;
    t.fields = {
        {"versao_2", "4.00"},
        {"id_3", "CTe" + key},
        {"cUF_5", "35"},
        {"cCT_6", "00000010"},
        {"CFOP_7", "6352"},
        {"natOp_8", "PRESTACAO DE SERVICO DE TRANSPORTE"},
        {"mod_10", "57"},
        {"serie_11", "1"},
        {"nCT_12", nCT},
        {"dhEmi_13", emission().toString(Qt::ISODate)},
        {"tpImp_14", "1"},
        {"tpEmis_15", "1"},
        {"cDV_16", key.right(1)},
        {"tpAmb_17", "2"},
        {"tpCTE_18", "0"},
        {"procEmi_19", "0"},
        {"verProc_20", "1.0"},
        {"cMunEnv_672", "3550308"},
        {"xMunEnv_673", "SAO PAULO"},
        {"UFEnv_674", "SP"},
        {"modal_25", "01"},
        {"tpServ_26", "0"},
        {"cMunIni_27", "3550308"},
        {"xMunIni_28", "SAO PAULO"},
        {"UFini_29", "SP"},
        {"cMunFim_30", "4106902"},
        {"xMunFim_31", "CURITIBA"},
        {"UFFim_32", "PR"},
        {"retira_33", "1"},
        {"indIEToma_1406", "1"},
        {"toma_36", "0"},
        {"xObs_87", "ENTREGA EM HORARIO COMERCIAL & SABADO <8H>"},
        {"cnpj_95", QString::fromLatin1(peers::testCnpj)},
        {"ie_96", "123456789012"},
        {"xNome_97", "TRANSPORTADORA TESTE LTDA"},
        {"xLgr_100", "RUA A"},
        {"nro_101", "10"},
        {"xBairro_103", "CENTRO"},
        {"cMun_104", "3550308"},
        {"xMun_105", "SAO PAULO"},
        {"cep_106", "01001000"},
        {"uf_107", "SP"},
        {"fone_110", "1133334444"},
        {"CRT_1573", "3"},
        {"cnpj_112", "44555666000172"},
        {"ie_114", "ISENTO"},
        {"xNome_115", homologationName},
        {"xLgr_119", "AV B"},
        {"nro_120", "200"},
        {"xBairro_122", "INDUSTRIAL"},
        {"cMun_123", "3550308"},
        {"xMun_124", "SAO PAULO"},
        {"cep_125", "04001000"},
        {"uf_126", "SP"},
        {"cPais_127", "1058"},
        {"xPais_128", "BRASIL"},
        {"cnpj_199", "77888999000110"},
        {"ie_201", "9012345678"},
        {"xNome_202", homologationName},
        {"xLgr_206", "RUA C"},
        {"nro_207", "30"},
        {"xBairro_209", "BATEL"},
        {"cMun_210", "4106902"},
        {"xMun_211", "CURITIBA"},
        {"cep_212", "80000000"},
        {"uf_213", "PR"},
        {"vTPrest_228", "1500.00"},
        {"vRec_229", "1500.00"},
        {"cst_609", "00"},
        {"vBC_610", "1500.00"},
        {"pICMS_611", "12.00"},
        {"vICMS_612", "180.00"},
        {"vCarga_671", "35000.00"},
        {"proPred_271", "PECAS"},
        {"versaoModal_636", "4.00"},
        {"nfat_637", nCT},
        {"vOrig_638", "1500.00"},
        {"vLiq_640", "1500.00"},
        {"rntrc_305", "12345678"},
        {"CNPJ_471", QString::fromLatin1(peers::testCnpj)},
        {"xContato_472", "FULANO DE TAL"},
        {"email_473", "fulano@example.com"},
        {"fone_474", "1133334444"},
    };
    t.addGroup("InfNFe",
               {{"chave_156", withCheckDigit("3524014455566600017255001000001234100000123")}, {"pin_157", ""}});
    t.addGroup("Comp", {{"xNome_231", "FRETE PESO"}, {"vComp_232", "1500.00"}});
    t.addGroup("infQ", {{"cUnid_274", "01"}, {"tpMed_275", "PESO BRUTO"}, {"qCarga_276", "1200.0000"}});
    t.addGroup("ObsCont", {{"xCampo_89", "PLACA"}, {"xTexto_90", "ABC1D23"}});
    t.addGroup("ObsCont", {{"xCampo_89", "MOTORISTA"}, {"xTexto_90", "JOAO DA SILVA"}});
    return t;
}

ComponentSetup::ComponentSetup(const QString& serverAddress)
{
    QDir(dir_.path()).mkpath(QStringLiteral("xml"));
    tests::writeFile(certificateFile(),
                     peers::pkcs12(peers::testClientCertificate(), QString::fromLatin1(testPassword)));
    tests::writeFile(legacyCertificateFile(),
                     peers::pkcs12(peers::testClientCertificate(), QString::fromLatin1(testPassword), true));
    QByteArray servers = "[UF]\r\nSP=SP\r\nPR=SVRS\r\n";
    for (const char* section : {"SP.1", "SP.2", "SVRS.2", "SVC-RS.2", "SVC-SP.2"}) {
        const QByteArray base = serverAddress.toUtf8() + '/' + QByteArray(section).replace('.', '-');
        servers += "[" + QByteArray(section) + "]\r\n";
        for (const char* service : {"CTeRecepcaoSincV4", "CTeConsultaV4", "CTeStatusServicoV4", "CTeRecepcaoEventoV4"})
            servers += QByteArray(service) + "=" + base + "/" + service + ".asmx\r\n";
        servers += "QRCode=https://qrcode.example/" + QByteArray(section) + "/cte/qrCode\r\n";
    }
    tests::writeFile(path(QStringLiteral("servidores.ini")), servers);
    const QByteArray config = "[NFe]\r\nIntervaloConsulta=5000\r\n\r\n[Componente]\r\nAmbiente=1\r\n"
                              "DiretorioEsquemas="
                              + tests::cteSchemaDir().toUtf8()
                              + "\r\n"
                                "DiretorioXmlTomadorServico=xml\r\n"
                                "ArquivoServidores=servidores.ini\r\n"
                                "ArquivoCertificadosAC=ca.pem\r\n"
                                "TempoLimiteConexao=2\r\nTempoLimiteResposta=2\r\n";
    tests::writeFile(path(QStringLiteral("cteConfig.ini")), config);
    tests::writeFile(path(QStringLiteral("ca.pem")), peers::testAuthority().certificatePem);
    cte_ = newComponent();
}

std::unique_ptr<fiscal::TspdCTe> ComponentSetup::newComponent() const
{
    auto cte = std::make_unique<fiscal::TspdCTe>();
    cte->LoadConfig(path(QStringLiteral("cteConfig.ini")));
    cte->setCNPJ(QString::fromLatin1(peers::testCnpj));
    cte->setUF(QStringLiteral("SP"));
    cte->setCaminhoCertificado(certificateFile());
    cte->setSenhaCertificado(QString::fromLatin1(testPassword));
    return cte;
}

} // namespace fiscaltest
