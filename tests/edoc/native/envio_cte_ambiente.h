// What a CTe send through the native manager needs on this machine: a demo database's company 1 (MS) with
// the test A1, the components' configuration folder pointing at a fake tax authority (its server list,
// the test CA, the published schemas, a folder for the authorised files) and released copies of the demo
// CTe 1002 with numbers and keys of their own.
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

// demonstracao.copiar_cte(origem, id, numero, forma, serie): the CTe row and its tag tables' rows copied,
// released in typing, emitted a minute before the database's clock, keyed for its number, series and
// emission form.
inline QString funcaoCopiaCTe()
{
    return QStringLiteral(R"sql(
CREATE OR REPLACE FUNCTION demonstracao.copiar_cte(p_origem bigint, p_id bigint, p_numero bigint,
                                                   p_forma integer DEFAULT 1, p_serie integer DEFAULT NULL)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  t text;
  v_pk text;
BEGIN
  INSERT INTO talmo_fis.cte
  SELECT (jsonb_populate_record(c, jsonb_build_object(
            'id_cte', p_id, 'numero_documento', p_numero, 'situacao', 'D', 'fechado', 1,
            'serie', coalesce(p_serie::text, c.serie::text), 'forma_emissao', p_forma,
            'arquivo_cte', NULL, 'arquivo_tx2', NULL, 'numero_protocolo', NULL, 'data_autorizacao', NULL,
            'usuario_transmissao', NULL,
            'data_emissao', date_trunc('second', localtimestamp) - interval '1 minute'))).*
    FROM talmo_fis.cte c
   WHERE c.id_cte = p_origem;
  UPDATE talmo_fis.cte
     SET chave_acesso = demonstracao.chave_acesso(50, data_emissao::date, emitente_cnpj, 57, serie::integer,
                                                  numero_documento::bigint, p_forma, 10000000 + id_cte)
   WHERE id_cte = p_id;
  UPDATE talmo_fis.cte SET chave_acesso_dv = right(chave_acesso, 1)::integer WHERE id_cte = p_id;
  FOREACH t IN ARRAY ARRAY['cte_carga', 'cte_documento', 'cte_motorista', 'cte_seguro', 'cte_servico_componente',
                           'cte_vale_pedagio', 'cte_veiculo', 'cte_docanterior'] LOOP
    CONTINUE WHEN NOT EXISTS (SELECT 1 FROM information_schema.columns
                               WHERE table_schema = 'talmo_fis' AND table_name = t AND column_name = 'id_cte');
    SELECT a.attname INTO v_pk
      FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
     WHERE i.indrelid = ('talmo_fis.' || t)::regclass AND i.indisprimary AND i.indnatts = 1;
    IF v_pk IS NULL OR v_pk = 'id_cte' THEN
      EXECUTE format('INSERT INTO talmo_fis.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_cte'', $2))).*'
                     ' FROM talmo_fis.%I x WHERE x.id_cte = $1', t, t) USING p_origem, p_id;
    ELSE
      EXECUTE format('INSERT INTO talmo_fis.%I SELECT (jsonb_populate_record(x, jsonb_build_object(''id_cte'', $2,'
                     ' %L, x.%I + $2 * 1000))).* FROM talmo_fis.%I x WHERE x.id_cte = $1', t, v_pk, v_pk, t)
        USING p_origem, p_id;
    END IF;
  END LOOP;
END $$;
)sql");
}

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
        QFile shipped(QStringLiteral(CTE_SOURCE_DIR "/platform/fiscal/data/cte-servidores.ini"));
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
                             + "\r\nTempoLimiteConexao=" + tempo + "\r\nTempoLimiteResposta=" + tempo + "\r\n");
    }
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
};

} // namespace edoctest
