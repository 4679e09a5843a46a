#pragma once
// Authorised CTe files for the import tests: a cteProc of layout 3.00 or 4.00 whose key carries its
// check digit, whose infCte is signed with the test A1 and whose protocol the test makes. Each option
// spoils one thing, so a test can show the check that catches it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace importfx {

struct CteXml {
    QString versao = QStringLiteral("4.00");
    QString tpAmb = QStringLiteral("1");
    QString mod = QStringLiteral("57");
    QString cnpjEmitente = QStringLiteral("11222333000181");
    int numero = 1234;
    int digito = -1; // the key's check digit (also in ide/cDV); -1: the right one
    // Text replacements in the CTe before it is signed, and in the whole file after it.
    QList<std::pair<QString, QString>> antesDeAssinar;
    QList<std::pair<QString, QString>> depois;
    // The protocol.
    bool protocolo = true;
    QString cStat = QStringLiteral("100");
    QString xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    bool nProt = true;
    QString chaveProtocolo; // empty: the CTe's key
    QString digVal;         // empty: the DigestValue of the CTe's signature
    // The CTe's Signature signs the protocol's infProt instead of infCte.
    bool assinaProtocolo = false;
    // Who signs: the emitter's A1 of the test CA (empty), an A1 of that other CNPJ of the test CA, or the
    // emitter's A1 of another CA ("estrangeira").
    QString assinante;
};

// The 44 digits of the key (with the digit chosen).
QString chave(const CteXml& cte);
// The first 43 digits followed by their modulo-11 digit.
QString comDigito(const QString& chave43);
// The file.
QByteArray cteProc(const CteXml& cte = {});
// A signed CTe (its bytes, no declaration) in a cteProc with a protocol of that key and digest.
QByteArray emCteProc(const QByteArray& cteAssinado, const QString& versao, const QString& tpAmb);
// An infDoc's n infNFe groups, numbered 1 to n in their keys.
QString nfes(int n);
// The DigestValue of the first signature of a document.
QString digestValue(const QByteArray& documento);

} // namespace importfx

#include "cte/import/cte_xml_checks.h"
#include "cte/import/tf_cte_importar_arquivo_xml.h"
#include "cte/import/tf_cte_importar_arquivo_xml_detalhe.h"
#include <QMap>
#include "tests/cte/cte_fixture.h"
#include <QTemporaryDir>
#include <functional>

// The import's window tests: the register's fixture, the CTe component's configuration file pointing at
// the published 4.00 schemas (3.00 beside them), company 1 in homologation and company 2 in production
// (for each test only),
// the staging of every connection and the parties an import registered emptied before each test.
class CteImportTest : public CteTest {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    QString escreve(const QString& nome, const QByteArray& bytes);

    // What one "&Importar" of a file in the launcher left.
    struct Resultado {
        bool revisaoMostrada = false;
        bool fechou = false;             // the launcher closed itself
        bool importarHabilitado = false; // B_Importar after the import
        bool detalheLiberado = false;    // no review window in the global
    };
    using Revisao = std::function<void(cte::TF_CteImportarArquivoXMLDetalhe&, cte::TF_CteImportarArquivoXML&)>;
    // The launcher of a company shown as the register shows it, the name typed, "&Importar" clicked, the
    // review window (if it opens) handed to revisao, which must close it; "&Sair" when the launcher stays.
    // antes runs on the launcher before the click (its trip inputs, its emission form).
    Resultado importa(const QString& caminho, double empresa, const Revisao& revisao = {},
                      const std::function<void(cte::TF_CteImportarArquivoXML&)>& antes = {});

    // Rows of every connection's staging, read through the fixture's own connection.
    static int linhasEstagiadas()
    {
        return value(QStringLiteral("select count(*) from talmo_fis.temp_cte_conexao")).toInt();
    }
    static int entidades() { return value(QStringLiteral("select count(*) from talmo_ven.entidade")).toInt(); }

    // The review window of one import, in its global, and the checked file.
    struct Importacao {
        cte::ArquivoCTe arquivo;
        ui::FormPtr<cte::TF_CteImportarArquivoXMLDetalhe> janela;
        ~Importacao() { cte::F_CteImportarArquivoXMLDetalhe = nullptr; }
    };
    std::unique_ptr<Importacao> prepara(const QByteArray& bytes);
    // Stages the file without the review (the partial import's form, which without a trip order refuses
    // to write and says so), for the company.
    void estagia(const QByteArray& bytes, double empresa = 1);
    // This connection's staged header, column -> text ("" for null; numbers normalised, dates
    // "dd/MM/yyyy", date-times "dd/MM/yyyy HH:mm:ss").
    static QMap<QString, QString> linha();
    // A value through "Data_Base", the import's connection (the staging is per connection); "" for null.
    static QString naBase(const QString& sql);
    static int carriers() { return value(QStringLiteral("select count(*) from talmo_ven.transportadora")).toInt(); }
    // The postal codes of the fixture's file (emitter, sender, recipient, the toma4 taker) in TALMO_FIN.CEP
    // and the emitter's country in the register (the file gives none for the emitter), or out again.
    static void cadastroDoArquivo(bool cadastrados);
    // The codes a save of the fixture's file needs: ICMS situation "000", CFOP 6352, category 7001.
    static void codigosDoArquivo();

    QTemporaryDir pasta;
};
