// "Data_Base" bound to this executable's database; two companies with their electronic-document settings
// (901 in SP with certificate, password and logo; 902 in a state without a talmo_mat.estado row, with
// an empty password and logo), and a folder of component configuration files read in place of the
// program's folder.
#pragma once
#include "edoc/api/component_setup.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "tests/peers/a1_certificate.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace edoctest {

inline const char* const senhaA1 = "s3nh@-A1-empresa";
inline const char* const cnpj901 = "11222333000181";
inline const char* const cnpj902 = "44555666000172";

class EdocTest : public ::testing::Test {
protected:
    // "conexaoPDV" opens with the parameters of "Data_Base": give them this executable's database.
    static void parametrosDaBaseParaPDV()
    {
        db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
        db::Connection* handle = base.handle();
        base.bindHandle(nullptr);
        base.setParams({QStringLiteral("SERVER NAME=") + tests::conninfo()});
        base.bindHandle(handle);
    }
    static void SetUpTestSuite()
    {
        connection_ = new db::Connection(tests::conninfo());
        database_ = new db::Database(QStringLiteral("Data_Base"));
        database_->bindHandle(connection_);
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
        delete connection_;
        connection_ = nullptr;
    }

    void SetUp() override
    {
        tests::writeFile(certificado(), peers::pkcs12(peers::testClientCertificate(), QString::fromLatin1(senhaA1)));
        removeCompanies();
        tests::execSql(
            QStringLiteral(
                "INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social, cgc, uf, ramo_atividade) VALUES"
                " (901, 'EMPRESA SP', '11.222.333/0001-81', 'SP', 'TRANSPORTE'),"
                " (902, 'EMPRESA SEM ESTADO', '44.555.666/0001-72', 'ZZ', 'TRANSPORTE');"
                "INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, caminho_certificado, senha_certificado,"
                " arquivo_logo) VALUES (901, 'N', '%1', '%2', '/logos/empresa901.bmp'),"
                " (902, NULL, '%1', NULL, NULL)")
                .arg(certificado(), QString::fromLatin1(senhaA1)));
        edoc::setPastaConfiguracaoComponentes(dir.path());
    }
    void TearDown() override
    {
        edoc::setPastaConfiguracaoComponentes({});
        removeCompanies();
    }

    static void removeCompanies()
    {
        tests::execSql(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa IN (901, 902);"
                                      "DELETE FROM talmo_fis.empresa WHERE codigo_empresa IN (901, 902)"));
    }

    QString certificado() const { return dir.filePath(QStringLiteral("empresa.pfx")); }
    // A configuration file of the component kit in the set-up folder.
    QString config(const QString& name, const QByteArray& componente)
    {
        return tests::writeFile(dir.filePath(name), "[Componente]\r\n" + componente);
    }

    QTemporaryDir dir;

private:
    static db::Connection* connection_;
    static db::Database* database_;
};

inline db::Connection* EdocTest::connection_ = nullptr;
inline db::Database* EdocTest::database_ = nullptr;

} // namespace edoctest
