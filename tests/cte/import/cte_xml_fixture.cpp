/*
 * Builds signed CTe files in memory and runs the import windows on them against the test database.
 * A CteXml's fields fill a template, which is signed, wrapped in a cteProc with a protocol and
 * altered once more if the test asks, so a change made before signing is covered by the signature
 * and one made after it is not. The CteImportTest half writes such bytes into a temporary folder,
 * prepares the parameters, trusted root and component configuration before each test, and then
 * either clicks through the launcher or stages the file directly. Both ways share the global form
 * pointers, which have to be set before the import runs and cleared before the forms go.
 */
#include "tests/cte/import/cte_xml_fixture.h"
#include "frame/routines/check_digits.h"
#include "platform/xml/document.h"
#include "platform/xml/signature.h"
#include "tests/peers/a1_certificate.h"
#include "tests/peers/a1_other_company.h"
#include <QRegularExpression>

namespace importfx {

namespace {

// The CTe with placeholders: versão, key, check digit, model, environment, emitter's CNPJ, number, the
// 4.00 emitter regime and the 4.00 supplement.
const char* const kCte =
    "<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe{CHAVE}\" versao=\"{VERSAO}\"><ide>"
    "<cUF>50</cUF><cCT>00001234</cCT><CFOP>6352</CFOP><natOp>PRESTACAO DE SERVICO DE TRANSPORTE</natOp>"
    "<mod>{MOD}</mod><serie>1</serie><nCT>{NUMERO}</nCT><dhEmi>2019-03-05T10:20:30-03:00</dhEmi><tpImp>1</tpImp>"
    "<tpEmis>1</tpEmis><cDV>{DV}</cDV><tpAmb>{TPAMB}</tpAmb><tpCTe>0</tpCTe><procEmi>0</procEmi>"
    "<verProc>EMISSOR TESTE 1.0</verProc><cMunEnv>5002704</cMunEnv><xMunEnv>CAMPO GRANDE</xMunEnv>"
    "<UFEnv>MS</UFEnv><modal>01</modal><tpServ>0</tpServ><cMunIni>5002704</cMunIni><xMunIni>CAMPO GRANDE</xMunIni>"
    "<UFIni>MS</UFIni><cMunFim>3550308</cMunFim><xMunFim>SAO PAULO</xMunFim><UFFim>SP</UFFim><retira>1</retira>"
    "<indIEToma>1</indIEToma><toma3><toma>3</toma></toma3></ide><compl><xObs>OBSERVACAO GERAL DO CTE</xObs></compl>"
    "<emit><CNPJ>{CNPJ}</CNPJ><IE>283456789</IE><xNome>TRANSPORTADORA EMITENTE LTDA</xNome><xFant>EMITENTE</xFant>"
    "<enderEmit><xLgr>RUA DO EMITENTE</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>5002704</cMun>"
    "<xMun>CAMPO GRANDE</xMun><CEP>79002000</CEP><UF>MS</UF><fone>6733210000</fone></enderEmit>{CRT}</emit>"
    "<rem><CNPJ>06539526000392</CNPJ><IE>9057800426</IE><xNome>REMETENTE DA CARGA LTDA</xNome><xFant>REMETENTE</xFant>"
    "<fone>6730001111</fone><enderReme><xLgr>RUA DO REMETENTE</xLgr><nro>290</nro><xCpl>SALA 04</xCpl>"
    "<xBairro>JARDIM</xBairro><cMun>5002704</cMun><xMun>CAMPO GRANDE</xMun><CEP>79002100</CEP><UF>MS</UF>"
    "<cPais>1058</cPais><xPais>BRASIL</xPais></enderReme><email>rem@example.com</email></rem>"
    "<dest><CNPJ>06539526000120</CNPJ><IE>387171890111</IE><xNome>DESTINATARIO DA CARGA LTDA</xNome>"
    "<fone>1148869000</fone><ISUF>123456789</ISUF><enderDest><xLgr>RODOVIA DO DESTINATARIO</xLgr><nro>7000</nro>"
    "<xBairro>VILA</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>13308200</CEP><UF>SP</UF>"
    "<cPais>1058</cPais><xPais>BRASIL</xPais></enderDest></dest>"
    "<vPrest><vTPrest>1234.56</vTPrest><vRec>1234.56</vRec><Comp><xNome>FRETE VALOR</xNome><vComp>1234.56</vComp>"
    "</Comp></vPrest><imp><ICMS><ICMS00><CST>00</CST><vBC>1234.56</vBC><pICMS>12.00</pICMS><vICMS>148.15</vICMS>"
    "</ICMS00></ICMS><infAdFisco>INFORMACAO AO FISCO</infAdFisco></imp><infCTeNorm><infCarga><vCarga>50000.00</vCarga>"
    "<proPred>SOJA EM GRAOS</proPred><infQ><cUnid>01</cUnid><tpMed>PESO BRUTO</tpMed><qCarga>1500.2500</qCarga>"
    "</infQ></infCarga><infDoc><infNFe><chave>50190311222333000181550010000000011000000015</chave></infNFe>"
    "</infDoc><infModal versaoModal=\"{VERSAO}\"><rodo><RNTRC>12345678</RNTRC></rodo></infModal></infCTeNorm>"
    "</infCte>{SUPL}</CTe>";

// An empty chaveProtocolo or digVal falls back to the CTe's own key or digest, so by default the
// protocol agrees with the file. The Id attribute is written when id is given, because a signature
// over infProt needs it as its reference. The texts go into one arg call together, so a percent
// sign inside a value is not taken for a later marker.
QByteArray protocolo(const CteXml& c, const QString& chaveCte, const QString& digest, const QString& id = {})
{
    QString p = QStringLiteral("<protCTe versao=\"%1\"><infProt%2><tpAmb>%3</tpAmb><verAplic>MS-CTe-1.0</verAplic>"
                               "<chCTe>%4</chCTe><dhRecbto>2019-03-05T10:20:30-03:00</dhRecbto>")
                    .arg(c.versao, id.isEmpty() ? QString() : QStringLiteral(" Id=\"%1\"").arg(id), c.tpAmb,
                         c.chaveProtocolo.isEmpty() ? chaveCte : c.chaveProtocolo);
    if (c.nProt)
        p += QStringLiteral("<nProt>150190000000001</nProt>");
    p += QStringLiteral("<digVal>%1</digVal><cStat>%2</cStat><xMotivo>%3</xMotivo></infProt></protCTe>")
             .arg(c.digVal.isEmpty() ? digest : c.digVal, c.cStat, c.xMotivo);
    return p.toUtf8();
}

// Leaves cteProc open: the caller appends the CTe, the protocol and the closing tag. The XML
// declaration is written here, so whatever is put inside must come without its own.
QByteArray abre(const QString& versao)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\""
           + versao.toUtf8() + "\">";
}

} // namespace

QString comDigito(const QString& chave43) { return chave43 + QString::number(frame::CalculaDV(chave43, 11)); }

// Each key is 31 fixed digits, the counter padded to three and 9 more, 43 in all before the check
// digit: i = 7 puts 007 in the middle. The padding is a minimum width, so n above 999 would make
// keys longer than 44 digits. Zero gives an empty text.
QString nfes(int n)
{
    QString s;
    for (int i = 1; i <= n; ++i)
        s += QStringLiteral("<infNFe><chave>%1</chave></infNFe>")
                 .arg(comDigito(QStringLiteral("5019031122233300018155001000000")
                                + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + QStringLiteral("100000001")));
    return s;
}

QString chave(const CteXml& c)
{
    // 6 + 14 + 2 + 3 + 9 + 9 digits make 43, given a 14-digit CNPJ and a two-digit model; numero
    // 1234 becomes 000001234. The fixed parts repeat what kCte states: 50 and 1903 are its cUF and
    // emission month, 001 its serie, 100001234 its tpEmis followed by cCT. Changing one side alone
    // makes the key disagree with the CTe's fields.
    const QString k43 = QStringLiteral("501903") + c.cnpjEmitente + c.mod + QStringLiteral("001")
                        + QStringLiteral("%1").arg(c.numero, 9, 10, QLatin1Char('0')) + QStringLiteral("100001234");
    // A chosen digit is appended as it is, so it should be 0 to 9 to keep the key at 44 digits.
    return c.digito < 0 ? comDigito(k43) : k43 + QString::number(c.digito);
}

QString digestValue(const QByteArray& documento)
{
    return xml::Document::parse(documento, QStringLiteral("documento")).root().findText(QStringLiteral("DigestValue"));
}

QByteArray emCteProc(const QByteArray& cteAssinado, const QString& versao, const QString& tpAmb)
{
    const xml::Document d = xml::Document::parse(cteAssinado, QStringLiteral("CTe"));
    CteXml c;
    c.versao = versao;
    c.tpAmb = tpAmb;
    // The Id is "CTe" followed by the key, so the first three characters are skipped. The protocol
    // then gets the key the signed CTe really carries, and the other protocol fields keep CteXml's
    // defaults, such as cStat 100.
    const QString k = d.root().child(QStringLiteral("infCte")).attribute(QStringLiteral("Id")).mid(3);
    return abre(versao) + xml::withoutDeclaration(cteAssinado) + protocolo(c, k, digestValue(cteAssinado))
           + "</cteProc>";
}

QByteArray cteProc(const CteXml& c)
{
    // The key is computed once from the fields, and its last digit also fills cDV. With a wrong
    // digito the two therefore still agree with each other, and the modulo-11 rule is what the
    // file breaks.
    const QString k = chave(c);
    QString texto = QString::fromLatin1(kCte);
    texto.replace(QStringLiteral("{CHAVE}"), k)
        .replace(QStringLiteral("{VERSAO}"), c.versao)
        .replace(QStringLiteral("{MOD}"), c.mod)
        .replace(QStringLiteral("{NUMERO}"), QString::number(c.numero))
        .replace(QStringLiteral("{DV}"), k.right(1))
        .replace(QStringLiteral("{TPAMB}"), c.tpAmb)
        .replace(QStringLiteral("{CNPJ}"), c.cnpjEmitente)
        .replace(QStringLiteral("{CRT}"),
                 c.versao == QLatin1String("4.00") ? QStringLiteral("<CRT>3</CRT>") : QString())
        .replace(QStringLiteral("{SUPL}"),
                 c.versao == QLatin1String("4.00")
                     ? QStringLiteral("<infCTeSupl><qrCodCTe>https://www.cte.fazenda.gov.br/portal/qrCode?chCTe=%1"
                                      "&amp;tpAmb=%2</qrCodCTe></infCTeSupl>")
                           .arg(k, c.tpAmb)
                     : QString());
    // These run in list order, each on the result of the one before and on every occurrence. The
    // signature is made afterwards and stays valid over the changed text, but k is already fixed:
    // a replacement that alters the key in the CTe leaves the protocol with the earlier one.
    for (const auto& [de, para] : c.antesDeAssinar)
        texto.replace(de, para);
    const xml::SigningKey& a1 = c.assinante == QLatin1String("estrangeira")
                                    ? peers::foreignClientCertificate().pair
                                    : peers::clientCertificateOf(c.assinante.isEmpty() ? c.cnpjEmitente : c.assinante).pair;
    QByteArray arquivo;
    if (!c.assinaProtocolo) {
        // The CTe is signed on its own first, because the protocol's digVal is copied from the
        // DigestValue that this signature produces.
        const QByteArray assinado =
            xml::withoutDeclaration(xml::signElement(texto.toUtf8(), QStringLiteral("infCte"), a1));
        arquivo = abre(c.versao) + assinado;
        if (c.protocolo)
            arquivo += protocolo(c, k, digestValue(assinado));
        arquivo += "</cteProc>";
    } else {
        // The protocol signed in place, then its Signature moved to the end of the CTe.
        const QString id = QStringLiteral("ID150190000000001");
        // Nothing signs infCte in this branch, so there is no digest to copy and digVal holds AAAA
        // unless the test set one. The protocol is written whatever c.protocolo says, since its
        // infProt is the element to be signed and carries the matching Id.
        QByteArray semAssinatura =
            abre(c.versao) + texto.toUtf8() + protocolo(c, k, QStringLiteral("AAAA"), id) + "</cteProc>";
        QByteArray assinado = xml::signEnveloped(semAssinatura, id, a1);
        // The first "<Signature" is the opening tag of the whole element, as SignatureValue and
        // its other parts come later inside it. The cut runs through the end of the closing tag,
        // so the block moves byte for byte.
        const qsizetype inicio = assinado.indexOf("<Signature");
        const qsizetype fim = assinado.indexOf("</Signature>") + qsizetype(strlen("</Signature>"));
        const QByteArray assinatura = assinado.mid(inicio, fim - inicio);
        assinado.remove(inicio, fim - inicio);
        // "</CTe>" matches the CTe's own closing tag but not "</infCte>" or "</protCTe>", so the
        // block lands as the last child of the CTe.
        assinado.replace("</CTe>", assinatura + "</CTe>");
        arquivo = assinado;
    }
    // Works on the finished file, wrapper and protocol included, without signing again: altering a
    // value inside infCte here leaves the old digest and signature in place.
    QString final = QString::fromUtf8(arquivo);
    for (const auto& [de, para] : c.depois)
        final.replace(de, para);
    return final.toUtf8();
}

} // namespace importfx

#include "cte/api/install_windows.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/zona_horaria.h"
#include "platform/ui/edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/support/reference_files.h"
#include <QDir>
#include <QFile>

// The sequence is moved up to at least 100000, so the next id drawn is 100001 or more; greatest
// keeps it from going back when an earlier suite has already passed that. The country insert
// tolerates a row left by such a suite.
void CteImportTest::SetUpTestSuite()
{
    CteTest::SetUpTestSuite();
    // Registered parties take ids far from the fixture's; a second country for the country look-ups.
    tests::execSql(QStringLiteral(
        "SELECT setval('talmo_ven.sq_entidade', greatest(100000, (SELECT last_value FROM talmo_ven.sq_entidade)));"
        "INSERT INTO talmo_fis.pais (id_pais, descricao, codigo_bacen) VALUES (2, 'ARGENTINA', 639)"
        " ON CONFLICT DO NOTHING;"));
}

void CteImportTest::SetUp()
{
    CteTest::SetUp();
    cte::installWindows(); // a register test may have emptied the launcher's creation point
    // Company 2 in production for these tests only (the register's tests need it without parameters).
    exec(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa = 2;"
                        "INSERT INTO talmo_nfe.parametros (codigo_empresa, mensageiro, identificacao_ambiente_cte,"
                        " versao_cte_modal) VALUES (2, 'N', 1, '4.00');"));
    // The carriers go before the entities: their delete finds them through the entities marked
    // importado = 1, and with those gone first it would match nothing.
    exec(QStringLiteral("DELETE FROM talmo_fis.temp_cte_conexao; DELETE FROM talmo_fis.temp_cte_documento_conexao;"
                        "DELETE FROM talmo_ven.transportadora WHERE id_entidade IN"
                        " (SELECT id_entidade FROM talmo_ven.entidade WHERE importado = 1);"
                        "DELETE FROM talmo_ven.entidade WHERE importado = 1;"));
    // the test CA is the installation's trusted root for the signers of imported files
    QDir(pasta.path()).mkpath(QStringLiteral("confiaveis"));
    // The folder has to exist by now, because opening a file for writing does not create its
    // directory. The ini names the same folder by its relative name.
    escreve(QStringLiteral("confiaveis/ac-teste.pem"), peers::testAuthority().certificatePem);
    escreve(QStringLiteral("cteConfig.ini"), "[Componente]\r\nAmbiente=1\r\nDiretorioEsquemas="
                                                 + tests::cteSchemaDir().toUtf8()
                                                 + "\r\nDiretorioCertificadosConfiaveis=confiaveis\r\n");
    edoc::setPastaConfiguracaoComponentes(pasta.path());
    // the database's zone as an import reads it at its start, not as an earlier test left it
    edoc::definirZonaHorariaBanco({});
}

// The configuration folder is reset because pasta is removed along with the test object, and the
// setting would go on naming a folder that no longer exists. The base class tears down last, the
// reverse of SetUp.
void CteImportTest::TearDown()
{
    edoc::setPastaConfiguracaoComponentes({});
    exec(QStringLiteral("DELETE FROM talmo_nfe.parametros WHERE codigo_empresa = 2;"));
    CteTest::TearDown();
}

// Replaces a file of the same name. The path is returned even when opening failed, with the
// failure recorded, and the file is closed on return, so the caller can read it at once.
QString CteImportTest::escreve(const QString& nome, const QByteArray& bytes)
{
    const QString caminho = pasta.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    f.write(bytes);
    return caminho;
}

CteImportTest::Resultado CteImportTest::importa(const QString& caminho, double empresa, const Revisao& revisao,
                                                const std::function<void(cte::TF_CteImportarArquivoXML&)>& antes)
{
    Resultado r;
    auto* janela = ui::createForm<cte::TF_CteImportarArquivoXML>();
    cte::F_CteImportarArquivoXML = janela;
    janela->v_codigo_empresa = empresa;
    if (antes)
        antes(*janela);
    // Both window handlers are registered before showModal, which does not return until the
    // launcher closes. The click on B_Importar runs the whole import, review window included, so
    // the results read after it describe the finished import.
    session->modal.once(QStringLiteral("TF_CteImportarArquivoXML"), [&](ui::Form&) {
        janela->edtArquivoImportado->setText(caminho);
        ui::testing::click(janela->B_Importar);
        r.fechou = janela->modalResult() != ui::mrNone;
        r.importarHabilitado = janela->B_Importar->enabled();
        r.detalheLiberado = cte::F_CteImportarArquivoXMLDetalhe == nullptr;
        // A launcher that stayed open has to be closed here, or showModal would never return.
        if (!r.fechou)
            ui::testing::click(janela->B_Sair);
    });
    // Without a revisao no handler waits for the review window and revisaoMostrada stays false.
    // The handler runs nested inside the click above, while the launcher is still on screen.
    if (revisao)
        session->modal.once(QStringLiteral("TF_CteImportarArquivoXMLDetalhe"), [&](ui::Form& f) {
            r.revisaoMostrada = true;
            auto& detalhe = dynamic_cast<cte::TF_CteImportarArquivoXMLDetalhe&>(f);
            EXPECT_EQ(cte::F_CteImportarArquivoXMLDetalhe, &detalhe);
            EXPECT_FALSE(janela->B_Importar->enabled()); // no second import while one runs
            revisao(detalhe, *janela);
        });
    janela->showModal();
    // The global is cleared before the form is freed, so it does not point at a destroyed window.
    cte::F_CteImportarArquivoXML = nullptr;
    janela->free();
    return r;
}

// The caller must keep the result alive while it uses the window, since its destructor empties the
// global before the form is destroyed. Keep one at a time: destroying an older one would also
// clear the global of a newer one, and both write to estagio.xml.
std::unique_ptr<CteImportTest::Importacao> CteImportTest::prepara(const QByteArray& bytes)
{
    auto i = std::make_unique<Importacao>();
    i->arquivo = cte::leArquivoCTe(escreve(QStringLiteral("estagio.xml"), bytes));
    i->janela = ui::makeForm<cte::TF_CteImportarArquivoXMLDetalhe>();
    cte::F_CteImportarArquivoXMLDetalhe = i->janela.get();
    i->janela->v_ArquivoXML = i->arquivo.texto;
    return i;
}

void CteImportTest::estagia(const QByteArray& bytes, double empresa)
{
    auto i = prepara(bytes);
    // The answer is queued first because the message appears inside ImportaXMLCTe. The local i
    // keeps the review window and its global in place for the length of that call.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Importação parcial sem pedido da viagem. Nada foi gravado."));
    cte::ImportaXMLCTe(i->arquivo.documento, 2, empresa);
}

// Gives the first column of the first row. No row, a null and an empty text all come back as an
// empty string, so a test cannot tell them apart here.
QString CteImportTest::naBase(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    return q.isEmpty() || q.fields().at(0)->isNull() ? QString() : q.fields().at(0)->asString();
}

QMap<QString, QString> CteImportTest::linha()
{
    db::Query q;
    q.setSql(QStringLiteral("select * from talmo_fis.temp_cte"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    QMap<QString, QString> m;
    for (db::Field* f : q.fields()) {
        // Taking the reference creates the entry, so a null column is still in the map, with an
        // empty text. Names are lowercased, and look-ups must use that form.
        QString& t = m[f->fieldName().toLower()];
        if (f->isNull())
            continue;
        switch (f->dataType()) {
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
        case db::FieldType::Numeric: t = f->asDecimal().normalized().toString(); break;
        case db::FieldType::Date:
        case db::FieldType::DateTime: {
            const QDateTime d = f->asDateTime();
            // A time of exactly midnight is shown as a date alone, even in a date-time column;
            // 10:20:30 on 5 March 2019 gives "05/03/2019 10:20:30".
            t = d.toString(d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            break;
        }
        default: t = f->asString();
        }
    }
    return m;
}

void CteImportTest::cadastroDoArquivo(bool cadastrados)
{
    // Written with the hyphen, as CEP returns them: the file's 79002000 is looked up as 79002-000.
    // The list is a set of VALUES rows, so the insert and the delete can share it.
    const QString ceps = QStringLiteral("('79002-000'), ('79002-100'), ('13308-200'), ('01001-000')");
    // All the codes get the city with the lowest id, so a test should not expect the city named in
    // the file. Codes already registered keep theirs.
    exec(cadastrados ? QStringLiteral("INSERT INTO talmo_fin.cep (cep, codigo_cidade) SELECT c.cep, (SELECT min(id_cidade)"
                                      " FROM talmo_fin.cidade) FROM (VALUES %1) c (cep) ON CONFLICT DO NOTHING")
                           .arg(ceps)
                     : QStringLiteral("DELETE FROM talmo_fin.cep WHERE cep IN (VALUES %1)").arg(ceps));
    exec(QStringLiteral("UPDATE talmo_ven.entidade SET id_pais = %1 WHERE id_entidade = %2")
             .arg(cadastrados ? QStringLiteral("1") : QStringLiteral("NULL"))
             .arg(fx::kEmitente1));
}

// Can be called repeatedly: a code that exists is left as it is, with its own description. 6352 is
// the CFOP that kCte carries, so changing it there calls for a matching row here.
void CteImportTest::codigosDoArquivo()
{
    tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
                                           codigo_tipo_reducao)
VALUES ('00', 'TRIBUTADA INTEGRALMENTE', 1, 0) ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao)
VALUES (6352, 'PRESTACAO DE SERVICO DE TRANSPORTE', 'S') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao) VALUES (7001, 'FRETE IMPORTADO')
ON CONFLICT DO NOTHING;
)SQL"));
}
