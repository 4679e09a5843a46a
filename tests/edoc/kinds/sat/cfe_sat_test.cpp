// The CF-e SAT sender on the demo company's SAT terminal (terminal 2, coupon 3201) against the fake SAT front:
// its checks, its text, the send, the query, the cancellation and the print; the [SAT] password kept out of
// every text; and the resend and cancellation of both windows.
#include "edoc/api/cfe_sat.h"
#include "edoc/kinds/sat/tsat.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "edoc/server/tf_edoc.h"
#include "platform/db/connection.h"
#include "platform/sys/desktop.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/kinds/nfce/pdv_demo_fixture.h"
#include "tests/peers/fake_sat_server.h"
#include "tests/support/lock_wait.h"
#include "tests/sys/test_files.h"
#include "platform/sys/machine.h"
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

using SatScript = peers::FakeSatServer::Script;

// The fake front's account, the settings file and the leak checks share this constant, so the text
// searched for is always the one really sent.
const QString kSenhaSat = QStringLiteral("Sat-s3nha#2026");
const peers::SatAccount kContaSat{QStringLiteral("11222333000181"), QStringLiteral("LOJA1"), QStringLiteral("caixa.sat"),
                                  kSenhaSat};

// Each test talks to its own fake SAT front, and terminal 2 is pointed at that front's port. Tests
// read the results from three places: the sender's answer, the coupon row through cupom(), and the
// requests the front recorded. Rows that sqlReiniciar() does not cover are put back by the test
// that changed them.
class CfeSat : public nfcetest::PdvDemoTest {
protected:
    void SetUp() override
    {
        // The front must be there first, because its port goes into the SQL that prepares the
        // terminal.
        sat = std::make_unique<peers::FakeSatServer>(kContaSat);
        abrirPdv(QStringLiteral("cfe_sat"), 2,
                 QStringLiteral("UPDATE talmo_pdv.pdv SET sat_porta = '%1' WHERE sequencial_pdv = 2").arg(sat->port()));
        escreverConfiguracao(QStringLiteral("Cnpj=11222333000181\r\nGrupo=LOJA1\r\nUsuario=caixa.sat\r\nSenha=") + kSenhaSat);
        // A coupon printed from its PDF goes through this command, so no real printer is used.
        sys::Desktop::setPrintCommand({QStringLiteral("/bin/true")});
    }
    void TearDown() override
    {
        sys::Desktop::setPrintCommand({});
        // Coupon and port are put back while the front still exists; it is dropped last, after the
        // point of sale has been closed.
        fecharPdv(sqlReiniciar() + QStringLiteral(";UPDATE talmo_pdv.pdv SET sat_porta = '18097' WHERE sequencial_pdv = 2;"));
        sat.reset();
    }
    // The installation's settings: the document server's, and [SAT] with the lines given (readable by this
    // user only).
    void escreverConfiguracao(const QString& linhasSat)
    {
        const QString arquivo = tmp.filePath(QStringLiteral("installation.ini"));
        // The given lines land inside [SAT], followed by its ReplyTimeout of one second. The
        // stalled replies in the tests (4 s and 8 s) rely on being longer than that; the
        // two-second values belong to the document server.
        tests::writeFile(arquivo, (QStringLiteral("[DocumentServer]\r\nConnectTimeout=2\r\nReplyTimeout=2\r\n[SAT]\r\n")
                                   + linhasSat + QStringLiteral("\r\nReplyTimeout=1\r\n"))
                                      .toUtf8());
        // The sender refuses a settings file that others may read, so without this the constructor
        // would throw in every test.
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Gives the SQL and does not run it. There is no closing semicolon, so callers append ";UPDATE
    // ..." to it. It takes the coupon back to typing ("D"), empties what a send or a cancellation
    // writes, and removes the cash closing 9321 that the cancellation test inserts.
    static QString sqlReiniciar()
    {
        return QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'D', chave_acesso = NULL, numero_documento = NULL,"
                              " serie_nfe = NULL, data_autorizacao = NULL, txt2 = NULL, log_operacao_venda = NULL,"
                              " log_operacao_envio = NULL, cancelamento_data = NULL, cancelamento_motivo = NULL,"
                              " cancelamento_user = NULL, situacao_ws_offline = NULL WHERE id_cupom = 3201;"
                              " DELETE FROM talmo_pdv.fechamento WHERE id_fechamento = 9321");
    }
    QString cupom(const char* coluna)
    {
        // NULL is read as an empty string, so a check against "" accepts both. The column name
        // goes into the SQL as it stands and must be a plain column of the coupon.
        return value(QStringLiteral("SELECT coalesce(%1::text, '') FROM talmo_pdv.cupom WHERE id_cupom = 3201")
                         .arg(QLatin1String(coluna)));
    }
    // The coupon authorised here and at the SAT, as a send leaves it.
    QString autorizar()
    {
        peers::FakeSatServer::Cupom c;
        c.id = QStringLiteral("3201");
        c.numero = QStringLiteral("77");
        c.estado = QStringLiteral("06000");
        sat->addCupom(c);
        // No key was set above; the front makes one when it takes the coupon in. Reading it back
        // gives both sides the same key, which the cancellation and the print need.
        const QString chave = sat->cupom(QStringLiteral("3201")).chave;
        exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'A', chave_acesso = '%1' WHERE id_cupom = 3201").arg(chave));
        return chave;
    }
    // The print parameters a caller hands the sender.
    static std::unique_ptr<db::Query> parametrosImpressao(const char* forma, const char* impressora)
    {
        // One row without a table: "E" prints at the front and "L" from the PDF here. The caller
        // owns the query; when it is dereferenced straight in a call, it lives until that call
        // ends and must not be kept longer.
        auto q = std::make_unique<db::Query>();
        q->setSql(QStringLiteral("SELECT CAST('%1' AS varchar) AS FORMA_IMPRESSAO, CAST('%2' AS varchar) AS NFCE_IMPRESSORA")
                      .arg(QLatin1String(forma), QLatin1String(impressora)));
        q->open();
        return q;
    }
    QStringList texto(const char* forma = "L", const char* impressora = "")
    {
        // A new sender for each text, since the settings are checked while it is constructed and
        // the tests change them between calls. Nothing is sent here: the lines are built into the
        // record and returned.
        edoc::TSAT s(3201, edoc::tcDBE);
        edoc::TNFCe r;
        r.id_NFCe = 3201;
        s.GerarTX2Sat(0, r, *parametrosImpressao(forma, impressora), nullptr);
        return r.NFCe;
    }

    std::unique_ptr<peers::FakeSatServer> sat;
};

// The numbers hang together: 0.3750 x 79.90 = 29.9625 gives the base 29.96, and the item taxes
// 4.20 + 1.98 give the 6.18 of the header. Goods of 29.96 + 15.04 make 45.00, so the payment of
// 50.00 is what was handed over, before change. The second item, with codes 60 and 04, has no rate
// or base lines.
const QStringList kTextoCupom3201{
    "Formato=tx2", "IdIntegracao=3201", "INCLUIR", "VERSAODADOSENT_A03=0.07", "CNPJ_B11=22222222222222",
    "SIGNAC_B12=SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT", "NUMEROCAIXA_B14=002", "CNPJ_C02=11111111111111",
    "IE_C12=111111111111", "IM_C13=", "CREGTRIBISSQN_C15=", "INDRATISSQN_C16=N", "CNPJ_E02=", "CPF_E03=12345678909",
    "XNOME_E04=MARIA DA SILVA", "XLGR_G02=RUA 14 DE JULHO", "NRO_G03=S/N", "XBAIRRO_G05=CENTRO", "XMUN_G06=Campo Grande",
    "UF_G07=MS", "VCFELEI12741_W22=6.18",
    "INCLUIRITEM", "NITEM_H02=1", "CPROD_I02=1001", "XPROD_I04=PICANHA BOVINA RESFRIADA", "NCM_I05=02013000",
    "CFOP_I06=5102", "UCOM_I07=KG", "QCOM_I08=0.3750", "VUNCOM_I09=79.90", "INDREGRA_I11=A", "VITEM12741_M02=4.20",
    "ORIG_N06=0", "CST_N07=00", "PICMS_N08=18.00", "CST_Q07=01", "VBC_Q08=29.96", "PPIS_Q09=0.0165", "CST_S07=01",
    "VBC_S08=29.96", "PCOFINS_S09=0.0760", "SALVARITEM",
    "INCLUIRITEM", "NITEM_H02=2", "CPROD_I02=1002", "XPROD_I04=LINGUICA TOSCANA", "NCM_I05=16010000",
    "CEST_I05C=1707700", "CFOP_I06=5405", "UCOM_I07=UN", "QCOM_I08=1.0000", "VUNCOM_I09=15.04", "INDREGRA_I11=A",
    "VITEM12741_M02=1.98", "ORIG_N06=0", "CST_N07=60", "CST_Q07=04", "CST_S07=04", "SALVARITEM",
    "INCLUIRPARTE=PAGAMENTO", "CMP_WA03=01", "VMP_WA04=50.00", "SALVARPARTE=PAGAMENTO", "SALVAR"};

// Each setting the sender needs, in the order it checks them, with its message; an unknown coupon fails at the
// first; the [SAT] account after them.
TEST_F(CfeSat, TheSenderRefusesAMissingSettingWithItsMessageInOrder)
{
    // sql breaks one or two settings and desfazer restores them. A null mensagem marks a case in
    // which the sender must be constructed without an error.
    struct Caso {
        const char* nome;
        QString sql, desfazer;
        double cupom;
        const char* mensagem;
    };
    // Each template takes the SET part through arg(), so a case states just the column it breaks
    // and the value that restores it.
    const QString pdv = QStringLiteral("UPDATE talmo_pdv.pdv SET %1 WHERE sequencial_pdv = 2");
    const QString par = QStringLiteral("UPDATE talmo_pdv.parametros SET %1 WHERE codigo_empresa = 1");
    const QString cli = QStringLiteral("UPDATE talmo_pdv.cliente SET %1 WHERE codigo_cliente = 2");
    // Cases that break two settings prove the order: without delimiter and version the delimiter
    // is reported, and without version and district the version is. Several cases use a blank
    // instead of NULL, as both count as missing.
    const std::vector<Caso> casos{
        {"no port", pdv.arg("sat_porta = NULL"), pdv.arg("sat_porta = '1'"), 3201,
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {"a blank address", pdv.arg("sat_ip = ' '"), pdv.arg("sat_ip = '127.0.0.1'"), 3201,
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {"an unknown coupon", {}, {}, 99999,
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {"no delimiter, no version", par.arg("sat_delimitador = NULL") + u';' + pdv.arg("sat_versao = NULL"),
         par.arg("sat_delimitador = '|'") + u';' + pdv.arg("sat_versao = '0.07'"), 3201,
         "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
         "talmo_pdv.parametros campo sat_delimitador."},
        {"no software house", par.arg("cnpj_software_house = NULL"), par.arg("cnpj_software_house = '16716114000172'"),
         3201, "O CNPJ da Software House não está parametrizado."},
        {"no version, no district", pdv.arg("sat_versao = ''") + u';' + cli.arg("bairro = NULL"),
         pdv.arg("sat_versao = '0.07'") + u';' + cli.arg("bairro = 'CENTRO'"), 3201,
         "A versão do SAT utilizado não está parametrizada."},
        {"no model",
         QStringLiteral("UPDATE talmo_pdv.parametro_empresa SET sat_id_modelo_documento = NULL"),
         QStringLiteral("UPDATE talmo_pdv.parametro_empresa SET sat_id_modelo_documento = '59'"), 3201,
         "O modelo de documento utilizado para o SAT não está parametrizado."},
        {"no signature", pdv.arg("sat_sign_ac = NULL"),
         pdv.arg("sat_sign_ac = 'SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT'"), 3201,
         "A assinatura do SAT não está parametrizada."},
        {"a city without state", cli.arg("codigo_cidade = 9"), cli.arg("codigo_cidade = 1"), 3201,
         "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
        {"a city without name", cli.arg("codigo_cidade = 8"), cli.arg("codigo_cidade = 1"), 3201,
         "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro "
         "do cliente."},
        {"a named customer without district", cli.arg("bairro = ' '"), cli.arg("bairro = 'CENTRO'"), 3201,
         "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente."},
        {"no street", cli.arg("endereco = NULL"), cli.arg("endereco = 'RUA 14 DE JULHO'"), 3201,
         "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do "
         "cliente."},
        {"no customer named: no address needed",
         cli.arg("endereco = NULL") + QStringLiteral(";UPDATE talmo_pdv.cupom SET cpf = '00000000000' WHERE id_cupom = 3201"),
         cli.arg("endereco = 'RUA 14 DE JULHO'") + QStringLiteral(";UPDATE talmo_pdv.cupom SET cpf = '12345678909' WHERE id_cupom = 3201"),
         3201, nullptr},
    };
    // Two cities made for the cases below, 9 with a blank state and 8 with a blank name. The
    // conflict clause lets the insert run again on a database that has them already.
    exec(QStringLiteral("INSERT INTO talmo_pdv.cidade (codigo_cidade, nome, uf) VALUES (9, 'SEM UF', ' '), (8, ' ', 'MS')"
                        " ON CONFLICT DO NOTHING"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!c.sql.isEmpty())
            exec(c.sql);
        try {
            edoc::TSAT s(c.cupom, edoc::tcDBE);
            // Reached only if nothing was thrown, which is right just for a case without a
            // message.
            EXPECT_EQ(c.mensagem, nullptr);
        } catch (const std::runtime_error& e) {
            // A case without a message is compared with an empty text here, so an unexpected error
            // fails too instead of passing unnoticed.
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem ? c.mensagem : ""));
        }
        EXPECT_EQ(edoc::TF_SAT::instancia(), nullptr); // a refused sender frees what it took
        // Restored before the next case; a setting left broken would be reported first and hide
        // the later check.
        if (!c.desfazer.isEmpty())
            exec(c.desfazer);
    }
    // The same checks through "Data_Base"; then the [SAT] account, before any request.
    EXPECT_NO_THROW(edoc::TSAT(3201, edoc::tcBDE));
    for (const char* chave : {"Cnpj", "Grupo", "Usuario", "Senha"}) {
        QString linhas = QStringLiteral("Cnpj=1\r\nGrupo=G\r\nUsuario=U\r\nSenha=S");
        // Empties one key and leaves the other three. The pattern stops at the CR, so "Senha=S"
        // becomes "Senha=" and the neighbouring lines stay whole.
        linhas.replace(QRegularExpression(QLatin1String(chave) + QStringLiteral("=[^\r]*")), QLatin1String(chave) + u'=');
        escreverConfiguracao(linhas);
        try {
            edoc::TSAT s(3201, edoc::tcDBE);
            ADD_FAILURE() << chave;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("A seção [SAT] do arquivo de configurações da instalação não informa %1.").arg(chave));
        }
    }
    // All the refusals above came from the constructor, before the front was asked anything.
    EXPECT_TRUE(sat->requests().empty());
}

TEST_F(CfeSat, TwoSendersShareOneHolderFreedByTheLast)
{
    {
        // The first sender creates the shared holder. The inner block adds a second sender and
        // ends it, which must leave the holder in place; it goes when the outer one ends.
        edoc::TSAT a(3201, edoc::tcDBE);
        edoc::TF_SAT* dados = edoc::TF_SAT::instancia();
        ASSERT_NE(dados, nullptr);
        EXPECT_EQ(dados->caption(), QStringLiteral("SAT"));
        EXPECT_EQ(dados->objectName(), QStringLiteral("F_SAT"));
        {
            // The constructor with a single number takes no coupon, yet it must join the holder
            // that is already there and not replace it.
            edoc::TSAT b(2.0);
            EXPECT_EQ(edoc::TF_SAT::instancia(), dados);
        }
        EXPECT_EQ(edoc::TF_SAT::instancia(), dados);
    }
    EXPECT_EQ(edoc::TF_SAT::instancia(), nullptr);
}

// The text of the demo coupon (two items, cash with change) and of its variants.
TEST_F(CfeSat, TheCFeTextOfACoupon)
{
    EXPECT_EQ(texto(), kTextoCupom3201);
    // printing at the SAT front names the printer
    QStringList comImpressora = kTextoCupom3201;
    // Inserted before the last element, because the printer line must stand in front of the
    // closing SALVAR.
    comImpressora.insert(comImpressora.size() - 1, QStringLiteral("Impressora=CAIXA02"));
    EXPECT_EQ(texto("E", "CAIXA02"), comImpressora);
    // Without a printer name the line is left out altogether, not written empty.
    EXPECT_EQ(texto("E", ""), kTextoCupom3201);

    struct Caso {
        const char* nome;
        QString sql, desfazer;
        QStringList presentes, ausentes;
    };
    // Eleven zeros stand for a customer who gave no CPF: the address goes away with the number,
    // while the empty CNPJ_E02 line stays. A 14-digit number in the same column moves to the CNPJ
    // line. In texts accents are dropped, "º" becomes "." and a line break with its blanks shrinks
    // to one blank.
    const std::vector<Caso> casos{
        {"eleven-zero CPF", QStringLiteral("UPDATE talmo_pdv.cupom SET cpf = '00000000000' WHERE id_cupom = 3201"),
         QStringLiteral("UPDATE talmo_pdv.cupom SET cpf = '12345678909' WHERE id_cupom = 3201"),
         {"CNPJ_E02="},
         {"CPF_E03=00000000000", "XLGR_G02=RUA 14 DE JULHO", "NRO_G03=S/N", "XBAIRRO_G05=CENTRO", "XMUN_G06=Campo Grande",
          "UF_G07=MS"}},
        {"production", QStringLiteral("UPDATE talmo_pdv.parametros SET identificacao_ambiente_nfce = 1 WHERE codigo_empresa = 1"),
         QStringLiteral("UPDATE talmo_pdv.parametros SET identificacao_ambiente_nfce = 2 WHERE codigo_empresa = 1"),
         {"CNPJ_B11=16716114000172", "CNPJ_C02=11222333000181", "IE_C12=283456789"},
         {"CNPJ_B11=22222222222222", "CNPJ_C02=11111111111111", "IE_C12=111111111111"}},
        {"accents, ordinals and line breaks",
         QStringLiteral("UPDATE talmo_pdv.cliente SET razao_social = 'JOÃO DA CONCEIÇÃO Nº 5',"
                        " endereco = E'RUA A\\r\\n  BLOCO 2 ' WHERE codigo_cliente = 2"),
         QStringLiteral("UPDATE talmo_pdv.cliente SET razao_social = 'MARIA DA SILVA', endereco = 'RUA 14 DE JULHO'"
                        " WHERE codigo_cliente = 2"),
         {"XNOME_E04=JOAO DA CONCEICAO N. 5", "XLGR_G02=RUA A BLOCO 2"},
         {}},
        {"a company CNPJ in the CPF column",
         QStringLiteral("UPDATE talmo_pdv.cupom SET cpf = '33444555000181' WHERE id_cupom = 3201"),
         QStringLiteral("UPDATE talmo_pdv.cupom SET cpf = '12345678909' WHERE id_cupom = 3201"),
         {"CNPJ_E02=33444555000181"},
         {"CPF_E03=33444555000181"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(c.sql);
        // The text is built again after each change; the lists name the lines that must and must
        // not be in it, so a case need not repeat the full text.
        const QStringList linhas = texto();
        for (const QString& l : c.presentes)
            EXPECT_TRUE(linhas.contains(l)) << l.toStdString() << "\n" << linhas.join(u'\n').toStdString();
        for (const QString& l : c.ausentes)
            EXPECT_FALSE(linhas.contains(l)) << l.toStdString();
        EXPECT_FALSE(linhas.join(u'\n').contains(QLatin1String("CPF_E03=00000000000")));
        // Undone at once, since the next case starts from the demo coupon.
        exec(c.desfazer);
    }

    // Payments: a card with its terminal's sale first, then the typed ones, cash last with the change; a card
    // sale undone and a card typed as cash are not written.
    exec(QStringLiteral(
        "INSERT INTO talmo_pdv.cupom_recebimento (id_cupom_recebimento, id_cupom, codigo_forma_pagamento, valor, origem)"
        " VALUES (3202, 3201, 3, 10.00, 'T'), (3203, 3201, 4, 7.00, NULL), (3204, 3201, 3, 3.00, 'T'),"
        " (3205, 3201, 1, 2.00, 'T'), (3206, 3201, 9, 1.00, 'X');"
        "INSERT INTO talmo_pdv.tef_operacao (id_tef_operacao, id_cupom_recebimento, tef_tipo) VALUES"
        " (1, 3202, 'CRT'), (2, 3204, 'CRT'), (3, 3204, 'CNC'), (4, 3205, 'CRT')"));
    // Of the added receipts, 3202 gives the 10.00 and 3203 the 7.00. 3204 has a CNC beside its CRT
    // and was undone, 3205 is a card sale under form 1, and 3206 has form 9 with origin "X"; none
    // of these three gets a group.
    const QStringList linhas = texto();
    const qsizetype inicio = linhas.indexOf(QStringLiteral("INCLUIRPARTE=PAGAMENTO"));
    // The comparison runs to the end of the text, so a payment group too many fails as well.
    EXPECT_EQ(linhas.mid(inicio),
              (QStringList{"INCLUIRPARTE=PAGAMENTO", "CMP_WA03=03", "VMP_WA04=10.00", "SALVARPARTE=PAGAMENTO",
                           "INCLUIRPARTE=PAGAMENTO", "CMP_WA03=04", "VMP_WA04=7.00", "SALVARPARTE=PAGAMENTO",
                           "INCLUIRPARTE=PAGAMENTO", "CMP_WA03=01", "VMP_WA04=50.00", "SALVARPARTE=PAGAMENTO", "SALVAR"}));
    // The card operations go first, as they point at the receipts deleted after them.
    exec(QStringLiteral("DELETE FROM talmo_pdv.tef_operacao; DELETE FROM talmo_pdv.cupom_recebimento"
                        " WHERE id_cupom_recebimento BETWEEN 3202 AND 3206"));
}

// "06000": stored, queried, printed from the PDF the front gives; the front took exactly the text stored.
// Another status stores the text and fails with the whole reply inside the send's wrapper.
TEST_F(CfeSat, TheSendStoresTheTextQueriesAndPrints)
{
    {
        // The block ends this sender before the second send, which starts with one of its own.
        edoc::TSAT s(3201, edoc::tcDBE);
        edoc::TNFCe r;
        r.id_NFCe = 3201;
        const frame::TRetornoManager resultado = s.enviarCFESat(0, r, *parametrosImpressao("L", ""), nullptr);
        EXPECT_EQ(resultado.situacao, QStringLiteral("A"));
        EXPECT_EQ(resultado.codigoRetorno, QStringLiteral("100"));
        EXPECT_EQ(resultado.descricaoRetorno, QStringLiteral("Autorizado o uso da CFe pelo SAT."));
        // The front's own record is the yardstick below: key, number and time in the coupon row
        // must be the ones the SAT gave, not values made here.
        const peers::FakeSatServer::Cupom guardado = sat->cupom(QStringLiteral("3201"));
        EXPECT_EQ(r.NFCe, kTextoCupom3201);
        // The lines are joined with CR LF and the last one is closed too. Record, front and txt2
        // column must hold the same text, or the stored copy would not show what was sent.
        EXPECT_EQ(guardado.texto, kTextoCupom3201.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        EXPECT_EQ(cupom("txt2"), guardado.texto);
        EXPECT_EQ(cupom("situacao"), "A");
        EXPECT_EQ(cupom("chave_acesso"), guardado.chave);
        EXPECT_EQ(resultado.chaveAcesso, guardado.chave);
        EXPECT_EQ(cupom("numero_documento"), guardado.numero);
        EXPECT_EQ(cupom("serie_nfe"), "900004019");
        EXPECT_EQ(value(QStringLiteral("SELECT to_char(data_autorizacao, 'YYYY-MM-DD HH24:MI:SS') FROM talmo_pdv.cupom"
                                       " WHERE id_cupom = 3201")),
                  guardado.emissao.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Two codes live side by side: Stat() keeps the SAT's own "06000", while the answer to the
        // caller carries "100" for authorised.
        EXPECT_EQ(s.Stat(), QStringLiteral("06000"));
        EXPECT_EQ(guardado.impressoes, 1);
        // The PDF is kept in the user's temporary folder under the coupon's key, which the print
        // test relies on as well.
        EXPECT_TRUE(QFile::exists(QDir(sys::Machine::userTempFolder()).filePath(guardado.chave + QStringLiteral(".pdf"))));
        const auto pedidos = sat->requests();
        QStringList operacoes;
        for (const auto& p : pedidos)
            operacoes << p.operation;
        // The order matters: the send hands over the text, the query that follows asks for the
        // coupon's data, and printing needs the key that is known by then.
        EXPECT_EQ(operacoes, (QStringList{"envia", "consultaoffline", "imprime"}));
        // The account travels as one cookie whose value is itself a list of name=value pairs
        // joined with "&".
        EXPECT_EQ(pedidos.at(0).cookie, QStringLiteral("ManagerAPIWeb=cnpj=11222333000181&grupo=LOJA1&usuario=caixa.sat"
                                                       "&senha=") + kSenhaSat + u';');
    }

    // A second send of the same coupon: the front refuses the id it holds.
    exec(sqlReiniciar());
    // The coupon was reset just before, so the text found in txt2 further down was stored by the
    // refused send and not left over from the first.
    sat->refuseNextSend(QStringLiteral("06010"), QStringLiteral("Erro 1999 - Rejeitado"));
    edoc::TSAT s(3201, edoc::tcDBE);
    edoc::TNFCe r;
    r.id_NFCe = 3201;
    try {
        s.enviarCFESat(0, r, *parametrosImpressao("L", ""), nullptr);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.startsWith(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r"
                                                "Problema ao Enviar CFe ao SAT: ")));
        // The reply is appended whole, so status and reason can be read in the message; the status
        // is the third field between the delimiters.
        EXPECT_TRUE(m.endsWith(QStringLiteral("||06010|Erro 1999 - Rejeitado"))) << m.toStdString();
    }
    // The text is kept although the SAT refused it, and the coupon stays in "D". The same refusal
    // through the server window leaves "P", as the window test further down shows.
    EXPECT_EQ(cupom("txt2"), kTextoCupom3201.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(cupom("situacao"), "D");
    // An exception reply inside the send: its text after the second delimiter behind the wrapper.
    sat->script(QStringLiteral("envia"), SatScript::exception(QStringLiteral("EXCEPTION|EValidacao|Campo vUnCom|invalido")));
    try {
        s.enviarCFESat(0, r, *parametrosImpressao("L", ""), nullptr);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // Only the first two delimiters are cut at. The "|" inside the remaining text stays, so
        // the reason is not shortened.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r Campo vUnCom|invalido"));
    }
}

// The query's replies: the update only where the situation differs, the first authorisation time kept, the
// hyphenated date; the errors.
TEST_F(CfeSat, TheQueryUpdatesOnlyACouponInAnotherSituation)
{
    peers::FakeSatServer::Cupom c;
    c.id = QStringLiteral("3201");
    c.numero = QStringLiteral("41");
    c.estado = QStringLiteral("06000");
    // A fixed emission time, so the authorisation time written by the query can be compared
    // exactly.
    c.emissao = QDateTime(QDate(2026, 11, 30), QTime(10, 20, 30));
    sat->addCupom(c);
    const QString chave = sat->cupom(c.id).chave;

    edoc::TSAT s(3201, edoc::tcDBE);
    // The query writes only when the SAT's answer differs from the row, so "P" is needed here for
    // the "A" to be stored.
    exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'P' WHERE id_cupom = 3201"));
    frame::TRetornoManager r = s.ConsultarCFeSAT();
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.numero_documento, QStringLiteral("41"));
    EXPECT_EQ(s.numeroCupom(), QStringLiteral("41"));
    EXPECT_EQ(cupom("chave_acesso"), chave);
    EXPECT_EQ(value(QStringLiteral("SELECT to_char(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS') FROM talmo_pdv.cupom"
                                   " WHERE id_cupom = 3201")),
              QStringLiteral("30/11/2026 10:20:30"));

    // authorised again from "P": the first authorisation time stays
    exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'P', data_autorizacao = TIMESTAMP '2026-11-29 08:00:00'"
                        " WHERE id_cupom = 3201"));
    // The front still answers 10:20:30 of the day after, so the time checked below could stay only
    // if the query leaves a filled date alone.
    s.ConsultarCFeSAT();
    EXPECT_EQ(cupom("situacao"), "A");
    EXPECT_EQ(cupom("data_autorizacao"), "2026-11-29 08:00:00");

    // "07000" on a coupon already "C": no row changes
    c.estado = QStringLiteral("07000");
    c.numero = QStringLiteral("42");
    sat->addCupom(c);
    // The number is emptied as a marker. The reply carries 42, so an update would show up in it;
    // the check for an empty number below proves that the row was not written, although the answer
    // says "C".
    exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'C', numero_documento = NULL WHERE id_cupom = 3201"));
    r = s.ConsultarCFeSAT();
    EXPECT_EQ(r.situacao, QStringLiteral("C"));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("101"));
    EXPECT_EQ(cupom("numero_documento"), "");

    struct Caso {
        const char* nome;
        SatScript script;
        const char* mensagem;
    };
    // A usable reply has the key first, the status third, then date, time and number in fields
    // five to seven. The bad ones break one of these each: a delimiter that is not "|", a row that
    // ends at the date, a key with letters, and a date with slashes where 2026-11-30 is expected.
    const std::vector<Caso> casos{
        {"exception in the third field", SatScript::reply(QStringLiteral("123|abc|Falha: exception no SAT")),
         " Falha: exception no SAT"},
        {"empty", SatScript::reply({}), "Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"},
        {"another delimiter", SatScript::reply(QStringLiteral("a;b;06000;c")),
         "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador "
         "configurado no NeverStop, por favor verifique."},
        {"too few fields", SatScript::reply(chave + QStringLiteral("|x|06000|x|2026-11-30")),
         "A resposta da consulta do SAT não é a esperada: "},
        {"a key that is not one", SatScript::reply(QStringLiteral("35ABC|x|06000|x|2026-11-30|10:20:30|41|x|x|ok|x")),
         "A resposta da consulta do SAT não é a esperada: "},
        {"a date that is not one", SatScript::reply(chave + QStringLiteral("|x|06000|x|30/11/2026|10:20:30|41|x|x|ok|x")),
         "A resposta da consulta do SAT não é a esperada: "},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // The scripted reply takes the place of the front's normal answer to the next query.
        sat->script(QStringLiteral("consultaoffline"), k.script);
        try {
            s.ConsultarCFeSAT();
            ADD_FAILURE();
        } catch (const edoc::TRegistroNaoEncontrado&) {
            // A reply that cannot be read must not pass for "coupon unknown". A resend takes an
            // unknown coupon back to typing and may post it again, so that error type is kept for
            // a true unknown.
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            // Only the beginning is compared, since a message may go on after it.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(k.mensagem))) << e.what();
        }
    }
    // None of the bad replies touched the row; it still holds the "C" set before them.
    EXPECT_EQ(cupom("situacao"), "C");

    // Coupon 3103 needs terminal 1, which has no SAT settings. It borrows the front's port and the
    // fields the constructor checks, so the query gets as far as the SAT, which does not know the
    // coupon.
    exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_ip = '127.0.0.1', sat_porta = '%1', sat_versao = '0.07',"
                        " sat_sign_ac = 'X' WHERE sequencial_pdv = 1").arg(sat->port()));
    edoc::TSAT desconhecido(3103, edoc::tcDBE);
    EXPECT_THROW(desconhecido.ConsultarCFeSAT(), edoc::TRegistroNaoEncontrado);
    exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_ip = NULL, sat_porta = NULL, sat_versao = NULL, sat_sign_ac = NULL"
                        " WHERE sequencial_pdv = 1"));
}

// The cancellation's replies: "C" with the description from the delimiter on; a refusal as an empty situation
// with its text; an exception as an error. The coupon row is the caller's.
TEST_F(CfeSat, TheCancellationRepliesAsTheFrontAnswers)
{
    const QString chave = autorizar();
    edoc::TSAT s(3201, edoc::tcDBE);
    // The cancellation asks the SAT and reports; storing "C" is left to the caller, so the row
    // still reads "A" below.
    frame::TRetornoManager r = s.CancelarCFESAT(chave, QStringLiteral("Cliente desistiu"));
    EXPECT_EQ(r.situacao, QStringLiteral("C"));
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("|Cupom cancelado com sucesso"));
    EXPECT_FALSE(s.protocolo().isEmpty());
    EXPECT_EQ(sat->requests().back().body, QStringLiteral("chavenota=") + chave);
    EXPECT_EQ(cupom("situacao"), "A");

    // A refusal is returned and not thrown: the situation is empty and the description holds the
    // SAT's status and text. A caller must look at the situation, because the absence of an error
    // does not mean cancelled.
    r = s.CancelarCFESAT(chave, {});
    EXPECT_EQ(r.situacao, QString());
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r07001: |Cupom ja cancelado"));
    // A key of the right length that belongs to no coupon, so it is the front that refuses it.
    r = s.CancelarCFESAT(QString(44, u'9'), {});
    EXPECT_TRUE(r.descricaoRetorno.endsWith(QLatin1String("07007: |Cupom nao encontrado")));

    sat->script(QStringLiteral("cancela"), SatScript::exception(QStringLiteral("EXCEPTION|ECancelamento|Prazo excedido")));
    try {
        s.CancelarCFESAT(chave, {});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral(" Prazo excedido"));
    }
}

// Printing at the front's printer (its name only when there is one) or the PDF here; a reply that is not an
// http(s) address is an error naming the request.
TEST_F(CfeSat, ThePrintAtTheFrontOrFromItsPdf)
{
    const QString chave = autorizar();
    struct Caso {
        const char* forma;
        const char* impressora;
        QString query;
    };
    // In the address a blank becomes "+" and "/" becomes "%2F", or the printer name would not
    // arrive whole. In the PDF form the printer is not sent, even when the terminal has one.
    const std::vector<Caso> casos{
        {"E", "", QStringLiteral("ChaveNota=%1&Url=0&ModoImpressao=impressora&quantidade=1").arg(chave)},
        {"E", "CAIXA 02/A",
         QStringLiteral("ChaveNota=%1&Url=0&ModoImpressao=impressora&Impressora=CAIXA+02%2FA&quantidade=1").arg(chave)},
        {"L", "CAIXA02", QStringLiteral("ChaveNota=%1&Url=1&ModoImpressao=PDF").arg(chave)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma + std::string(" ") + c.impressora);
        // ImprimirCFE takes no print parameters; form and printer come from the terminal's row. An
        // empty name is stored as NULL, and the sender is constructed after the change.
        exec(QStringLiteral("UPDATE talmo_pdv.pdv SET forma_impressao = '%1', nfce_impressora = NULLIF('%2', '')"
                            " WHERE sequencial_pdv = 2").arg(QLatin1String(c.forma), QLatin1String(c.impressora)));
        // Emptied so that front() below is this print's request; a PDF print may ask for more than
        // one thing.
        sat->clearRequests();
        edoc::TSAT s(2.0);
        s.ImprimirCFE(chave);
        ASSERT_FALSE(sat->requests().empty());
        EXPECT_EQ(sat->requests().front().query, c.query);
    }
    edoc::TSAT s(2.0);
    // The front answers a PDF print with the address to fetch. This one has another scheme, so it
    // must end in an error and not be opened.
    sat->script(QStringLiteral("imprime"), SatScript::reply(QStringLiteral("file:///etc/passwd")));
    try {
        s.ImprimirCFE(chave);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + chave));
    }
    // an address on another host, or a download that is not a PDF: refused, no file left
    const QString pdf = QDir(sys::Machine::userTempFolder()).filePath(chave + QStringLiteral(".pdf"));
    // The second address is on the right host and port but leads to the query, whose reply is no
    // PDF; so the host and the content are each tried on their own.
    for (const QString& endereco : {QStringLiteral("http://192.0.2.1/pdf/%1.pdf").arg(chave),
                                    QStringLiteral("http://127.0.0.1:%1/ManagerAPIWeb/nfce/consultaoffline").arg(sat->port())}) {
        SCOPED_TRACE(endereco.toStdString());
        // A PDF of the same key may be left from the print above and would make the check for a
        // missing file fail.
        QFile::remove(pdf);
        sat->script(QStringLiteral("imprime"), SatScript::reply(endereco));
        try {
            s.ImprimirCFE(chave);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + chave));
        }
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // The key becomes part of the file name, so a text with path pieces in place of a key is
    // refused with an error.
    EXPECT_THROW(s.ImprimirCFE(QStringLiteral("../../etc/x")), std::runtime_error);
    // The terminal goes back to its demo print settings, which the reset at the end of a test does
    // not cover.
    exec(QStringLiteral("UPDATE talmo_pdv.pdv SET forma_impressao = 'L', nfce_impressora = 'CAIXA02' WHERE sequencial_pdv = 2"));
}

// The [SAT] password reaches the front in the cookie only: not in an error, a log line, the coupon or a file,
// also when the front echoes it; a stalled terminal ends at the reply time-out.
TEST_F(CfeSat, ThePasswordIsInNoTextAndAStalledTerminalEnds)
{
    // Collects each text a user could get to see and checks them together at the end.
    std::vector<QString> textos;
    edoc::TSAT s(3201, edoc::tcDBE);
    edoc::TNFCe r;
    r.id_NFCe = 3201;
    // The front repeats the password inside a refusal. The send normally puts the whole reply into
    // its error, so the password has to be taken out on the way.
    sat->script(QStringLiteral("envia"), SatScript::reply(QStringLiteral("1||06010|cookie recebido: senha=") + kSenhaSat));
    try {
        s.enviarCFESat(0, r, *parametrosImpressao("L", ""), nullptr);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        textos.push_back(QString::fromUtf8(e.what()));
    }
    sat->script(QStringLiteral("consultaoffline"), SatScript::exception(QStringLiteral("EXCEPTION|E|senha ") + kSenhaSat));
    try {
        s.ConsultarCFeSAT();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        textos.push_back(QString::fromUtf8(e.what()));
    }
    sat->script(QStringLiteral("cancela"), SatScript::reply(QStringLiteral("1|07010|senha ") + kSenhaSat));
    // A refused cancellation comes back as a description instead of an error, so the text is taken
    // from the answer.
    textos.push_back(s.CancelarCFESAT(QString(44, u'1'), {}).descricaoRetorno);

    QElapsedTimer relogio;
    relogio.start();
    // The front stays silent for 8 s while the sender waits 1 s. The limit of 5 s leaves room for
    // a slow machine and is still too short for a sender that waits the stall out.
    sat->script(QStringLiteral("consultaoffline"), SatScript::stallFor(8s));
    try {
        s.ConsultarCFeSAT();
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        textos.push_back(QString::fromUtf8(e.what()));
    }
    EXPECT_LT(relogio.elapsed(), 5000); // ReplyTimeout=1
    for (const QString& t : textos) {
        // An empty text would pass the password check without proving anything.
        EXPECT_FALSE(t.isEmpty());
        EXPECT_FALSE(t.contains(kSenhaSat)) << t.toStdString();
    }
    // In SQL a NULL joined to a text gives NULL, so without coalesce one empty column would hide
    // the other two.
    EXPECT_FALSE(value(QStringLiteral("SELECT coalesce(txt2, '') || coalesce(log_operacao_venda, '') || coalesce(log_operacao_envio, '')"
                                      " FROM talmo_pdv.cupom WHERE id_cupom = 3201"))
                     .contains(kSenhaSat));
    // Looks through all files the test left in its folder, except the settings file, where the
    // password has to be.
    QDirIterator arquivos(tmp.path(), QDir::Files, QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        const QString f = arquivos.next();
        if (f.endsWith(QLatin1String("installation.ini")))
            continue;
        QFile arquivo(f);
        // A file that cannot be opened stops the test, as it could not be counted as searched.
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_FALSE(arquivo.readAll().contains(kSenhaSat.toUtf8())) << f.toStdString();
    }
    // a settings file others may read is refused
    const QString arquivo = tmp.filePath(QStringLiteral("installation.ini"));
    // The other users' read bit alone is enough for a refusal. The error type differs from the
    // runtime_error of a missing setting.
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_THROW(edoc::TSAT(3201, edoc::tcDBE), std::invalid_argument);
}

// --- both windows ---

enum class JanelaSat { Nativa, Servidor };
// Gives the two runs readable names. GoogleTest takes only letters, digits and underscores here.
std::string nomeJanelaSat(const ::testing::TestParamInfo<JanelaSat>& info)
{
    return info.param == JanelaSat::Nativa ? "Nativa" : "Servidor";
}

// Runs each of its tests twice, once in the native window and once in the server window.
// GetParam() picks the window, and a test that expects different results asks it too.
class CfeSatJanelas : public CfeSat, public ::testing::WithParamInterface<JanelaSat> {
protected:
    void naJanela(edoc::TOrigemEnvio_Log origem, const std::function<void(edoc::TF_eDoc_Base&)>& look)
    {
        const int id = copia();
        naJanelaPdv(GetParam() == JanelaSat::Nativa, id, [&](edoc::TF_eDoc_Base& w) {
            // The window gets its company (1), origin and terminal (2) before the test's own steps
            // run, since the connection must know them by then.
            w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, origem, 2);
            look(w);
        });
    }
};

// The log tells success and failure apart by colour, so the tests compare the colour of a line as
// well as its text.
const QColor kVerdeSat = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelhoSat = ui::colorFromName(QStringLiteral("clRed"));

// Code 1 is normal emission. The contingency in the send test is made from this record by changing
// code and description.
edoc::TFormaEmissao formaNormal()
{
    edoc::TFormaEmissao f;
    f.codigo = 1;
    f.descricao = QStringLiteral("Normal");
    return f;
}

// Authorised or cancelled at the SAT: written here, true; unknown there and "P" here: back to "D" and sent again
// by the server window (the native one sends nothing); held there in another state: never sent again.
TEST_P(CfeSatJanelas, TheResendAsksTheSatFirst)
{
    const bool servidor = GetParam() == JanelaSat::Servidor;
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        // retorno is what ReenviarCFe must answer, and depois is the coupon's situation
        // afterwards. A null estadoSat means that the front is not given the coupon at all.
        struct Caso {
            const char* nome;
            const char* estadoSat; // nullptr: unknown to the SAT
            const char* antes;
            bool retorno;
            const char* depois;
            const char* linha;
        };
        const std::vector<Caso> casos{
            {"authorised there, processing here", "06000", "P", true, "A", "Autorizado o uso da CFe pelo SAT."},
            {"cancelled there, authorised here", "07000", "A", true, "C", "Cancelamento Homologado pelo SAT."},
            // the native window sends nothing; the server window sends it again
            {"unknown there, processing here", nullptr, "P", servidor, servidor ? "A" : "D", nullptr},
            {"held in another state", "06098", "P", false, "P", "não será enviado novamente"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The reset sets "D" first, and the second statement then sets the situation of the
            // case.
            exec(sqlReiniciar() + QStringLiteral(";UPDATE talmo_pdv.cupom SET situacao = '%1' WHERE id_cupom = 3201")
                                      .arg(QLatin1String(c.antes)));
            // A new front knows no coupon and has counted no request, so the counts below belong
            // to this case alone. It listens on a port of its own, which is why the terminal row
            // is written again.
            sat = std::make_unique<peers::FakeSatServer>(kContaSat);
            exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_porta = '%1' WHERE sequencial_pdv = 2").arg(sat->port()));
            if (c.estadoSat) {
                peers::FakeSatServer::Cupom k;
                k.id = QStringLiteral("3201");
                k.numero = QStringLiteral("5");
                k.estado = QString::fromLatin1(c.estadoSat);
                sat->addCupom(k);
            }
            w.RichProgresso_->clear();
            EXPECT_EQ(w.ReenviarCFe(3201, w.RichProgresso_, formaNormal(), QStringLiteral("CAIXA02"), edoc::TeCFE), c.retorno);
            EXPECT_EQ(cupom("situacao"), QString::fromLatin1(c.depois));
            const QStringList linhas = w.RichProgresso_->lines();
            if (c.linha) {
                EXPECT_FALSE(linha(*w.RichProgresso_, QString::fromUtf8(c.linha)).first.isEmpty()) << linhas.join(u'\n').toStdString();
            }
            // A new send happens in one combination: the coupon is unknown to the SAT and the
            // window is the server one.
            const bool enviado = !c.estadoSat && servidor;
            if (c.retorno && !enviado) {
                EXPECT_FALSE(linha(*w.RichProgresso_, QStringLiteral("Atualização realizada!")).first.isEmpty());
            }
            EXPECT_EQ(sat->count(QStringLiteral("envia")), enviado ? 1 : 0);
            // The resend asks once before anything else. If it sends, the send makes its own query
            // afterwards, which gives two.
            EXPECT_EQ(sat->count(QStringLiteral("consultaoffline")), enviado ? 2 : 1);
        }
    });
}

// The cancellation by the SAT's answer: committed "C" (green), rolled back (red), refused before anything
// (not authorised: the warning; cash closed: the error box and the abort); a lost or stalled reply asked by
// query, and a coupon the SAT cancelled already not posted again.
TEST_P(CfeSatJanelas, TheCancellationCommitsOnlyWhatTheSatCancelled)
{
    naJanela(edoc::oePDV, [&](edoc::TF_eDoc_Base& w) {
        // cancelamentos counts the cancellation requests that reached the front, and verde tells
        // whether the expected line is green or red. No script means that the front gives its
        // normal answer.
        struct Caso {
            const char* nome;
            std::optional<SatScript> script;
            const char* antes;
            bool fechado;
            const char* depois;
            const char* linha;
            bool verde;
            int cancelamentos;
        };
        // With a dropped or stalled reply the front has cancelled the coupon all the same. The
        // window cannot know that from the request, so it queries, finds the coupon cancelled and
        // stores "C" after a single request. The coupon cancelled earlier needs none.
        const std::vector<Caso> casos{
            {"cancelled by the SAT", std::nullopt, "A", false, "C", "   Evento Registrado e Vinculado a CFe!", true, 1},
            {"refused by the SAT", SatScript::reply(QStringLiteral("88|07005|Prazo de cancelamento excedido")), "A",
             false, "A", "Prazo de cancelamento excedido", false, 1},
            {"reply dropped after the SAT cancelled", SatScript::drop(), "A", false, "C",
             "   Evento Registrado e Vinculado a CFe!", true, 1},
            {"reply stalled past the time-out after the SAT cancelled", SatScript::stallFor(4s), "A", false, "C",
             "   Evento Registrado e Vinculado a CFe!", true, 1},
            {"cancelled at the SAT by an earlier call whose answer was lost", std::nullopt, "A", false, "C",
             "   Evento Registrado e Vinculado a CFe!", true, 0},
            {"not authorised", std::nullopt, "P", false, "P", nullptr, false, 0},
            {"cash closed", std::nullopt, "A", true, "A", "   Fechamento de caixa já realizado.", false, 0},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            exec(sqlReiniciar());
            sat = std::make_unique<peers::FakeSatServer>(kContaSat);
            exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_porta = '%1' WHERE sequencial_pdv = 2").arg(sat->port()));
            const QString chave = autorizar();
            // Picked by the beginning of the case's name, so renaming that case would drop this
            // step. The front holds the coupon as cancelled while the row here still says "A", as
            // after a lost answer.
            if (std::string(c.nome).starts_with("cancelled at the SAT")) {
                peers::FakeSatServer::Cupom k = sat->cupom(QStringLiteral("3201"));
                k.estado = QStringLiteral("07000");
                sat->addCupom(k);
            }
            // autorizar() has set "A" and the key; this puts the situation of the case over it and
            // leaves the key.
            exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = '%1' WHERE id_cupom = 3201").arg(QLatin1String(c.antes)));
            if (c.fechado)
                exec(QStringLiteral("INSERT INTO talmo_pdv.fechamento (id_fechamento, sequencial_pdv, data_fechamento)"
                                    " VALUES (9321, 2, LOCALTIMESTAMP)"));
            if (c.script)
                sat->script(QStringLiteral("cancela"), *c.script);
            w.RichProgresso_->clear();
            // Answers must be waiting before the call, because the dialog opens in the middle of
            // it. The text given is the one the dialog is expected to show.
            if (QString::fromLatin1(c.antes) != QLatin1String("A"))
                session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido cancelar um CFe-SAT"));
            if (c.fechado)
                session->dialogs.answer(ui::mrOk, QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! "
                                                                 "Fechamento de caixa já realizado."));
            const auto cancelar = [&] {
                w.CancelarCFe(3201, chave, QStringLiteral("Cliente desistiu"), w.RichProgresso_, QStringLiteral("CAIXA02"),
                              edoc::TeCFE);
            };
            // A closed cash register ends in an abort after the error box. The other cases,
            // refusals included, return normally.
            if (c.fechado)
                EXPECT_THROW(cancelar(), ui::Abort);
            else
                cancelar();
            // Nothing left over means that each announced dialog really appeared.
            EXPECT_EQ(session->dialogs.pending(), 0);
            EXPECT_EQ(cupom("situacao"), QString::fromLatin1(c.depois));
            // The cancellation date must go with the "C": present when it was stored, absent after
            // a refusal or a rollback.
            EXPECT_EQ(!cupom("cancelamento_data").isEmpty(), *c.depois == 'C');
            EXPECT_EQ(sat->count(QStringLiteral("cancela")), c.cancelamentos);
            const QStringList linhas = w.RichProgresso_->lines();
            // The opening rule is written in all cases. The closing one is missing after the
            // abort, which leaves before the end of the log.
            EXPECT_EQ(linhas.value(0), QStringLiteral("   ") + QString(40, u'-'));
            if (!c.fechado) {
                EXPECT_EQ(linhas.value(linhas.size() - 1), QStringLiteral("   ") + QString(40, u'-'));
            }
            if (c.linha) {
                const auto [texto, cor] = linha(*w.RichProgresso_, QString::fromUtf8(c.linha));
                EXPECT_FALSE(texto.isEmpty()) << linhas.join(u'\n').toStdString();
                EXPECT_EQ(cor, c.verde ? kVerdeSat : kVermelhoSat);
            }
            if (*c.depois == 'C') {
                // the store is committed: another connection sees it
                db::Connection outra(QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("cfe_sat")));
                // A connection of its own sees only committed rows, while the test's own session
                // might see a change still open.
                EXPECT_EQ(outra.exec(QStringLiteral("SELECT situacao FROM talmo_pdv.cupom WHERE id_cupom = 3201")).value(0, 0),
                          QVariant(QStringLiteral("C")));
            }
        }
    });
}

// Another station cancels the coupon meanwhile: ours waits for its row, then finds it no longer authorised
// and asks the SAT nothing.
TEST_P(CfeSatJanelas, ASecondStationDoesNotCancelTheCFeAgain)
{
    const QString banco = QStringLiteral("dbname=") + edoctest::bancoDemo(QStringLiteral("cfe_sat"));
    // The other station needs its own connection, since a transaction of the test's session would
    // not block itself.
    db::Connection outra(banco);
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        const QString chave = autorizar();
        // The open transaction keeps the coupon's row locked with an uncommitted "C", so the
        // window's cancellation has to wait for it.
        outra.execScript(QStringLiteral("BEGIN; UPDATE talmo_pdv.cupom SET situacao = 'C', cancelamento_user = 'CAIXA01'"
                                        " WHERE id_cupom = 3201"));
        // Commits only once a session is seen waiting. Without that the commit could come first,
        // and the test would no longer show that the window waits and then reads the row again. It
        // needs a thread because CancelarCFe blocks this one.
        std::thread liberar([&] {
            tests::esperaUmaSessaoBloqueada(banco);
            outra.execScript(QStringLiteral("COMMIT"));
        });
        session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido cancelar um CFe-SAT"));
        w.CancelarCFe(3201, chave, QStringLiteral("Cliente desistiu"), w.RichProgresso_, QStringLiteral("CAIXA02"), edoc::TeCFE);
        // Must come before the end of the block: the thread uses its local objects, and destroying
        // a thread not yet joined ends the program.
        liberar.join();
        EXPECT_EQ(session->dialogs.pending(), 0);
        // The first station's name is still there, so the second wrote nothing over it.
        EXPECT_EQ(cupom("cancelamento_user"), "CAIXA01");
        EXPECT_EQ(sat->count(QStringLiteral("cancela")), 0);
    });
}

// The point of sale's status readers, mode changes and contingency reasons, the same on both windows.
TEST_P(CfeSatJanelas, TheStatusModesAndReasonsOfThePointOfSale)
{
    naJanela(edoc::oeGerenciadoreDOC, [&](edoc::TF_eDoc_Base& w) {
        using DocScript = peers::FakeDocumentServer::Script;
        // One status text serves both documents, with the current mode put in for %1.
        const QString texto = QStringLiteral("[Status]\r\nAMBIENTE=Homologação|MODOATUAL=%1|SCAN=107 Serviço SVC em operação|"
                                             "NORMAL=107 Serviço em Operação|[Estatística]\r\nEnviados=0");
        // For the NF-e the words become modes 5, 4 and 2. For the NFC-e only DPEC counts, as 2,
        // and the other two give 0, as checked below.
        for (const auto& [palavra, modoNFe] : std::vector<std::pair<QString, int>>{{"SVCRS", 5}, {"EPEC", 4}, {"DPEC", 2}}) {
            SCOPED_TRACE(palavra.toStdString());
            servidorPdv->script(QStringLiteral("nfe"), QStringLiteral("status"), DocScript::reply(texto.arg(palavra)));
            servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("status"), DocScript::reply(texto.arg(palavra)));
            const edoc::TStatusNFCe nfe = w.ConsultarStatusNFe(nullptr);
            EXPECT_EQ(nfe.Modo, modoNFe);
            EXPECT_EQ(nfe.Ambiente, QStringLiteral("Homologação"));
            w.RichProgresso_->clear();
            const edoc::TStatusNFCe nfce = w.ConsultarStatusNFCe(w.RichProgresso_);
            EXPECT_EQ(nfce.Modo, palavra == QLatin1String("DPEC") ? 2 : 0);
            // The state of the service is taken from NORMAL without its leading number: "107
            // Serviço em Operação" becomes "Serviço em Operação".
            EXPECT_EQ(nfce.SitSefaz, QStringLiteral("Serviço em Operação"));
            EXPECT_EQ(w.RichProgresso_->lines().value(0), QStringLiteral("Consultando Status do Serviço..."));
        }
        servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("status"), DocScript::httpStatus(503));
        // A server that answers with an HTTP error raises, unlike the expired certificate below,
        // which gives an empty record.
        EXPECT_THROW(w.ConsultarStatusNFCe(nullptr), std::runtime_error);

        // an expired certificate: the panel, an empty record
        servidorPdv->setCertificateExpiry(QDateTime::currentDateTime().addDays(-2), nfcetest::kCnpjPdv);
        // The certificate ran out two days ago. The status call then returns without an error, so
        // a caller sees it by the empty environment, mode 0 and the visible panel.
        const edoc::TStatusNFCe vencido = w.ConsultarStatusNFe(nullptr);
        EXPECT_TRUE(vencido.Ambiente.isEmpty());
        EXPECT_EQ(vencido.Modo, 0);
        EXPECT_TRUE(w.pnlStatusComunicacaoManager->visible());
        // Valid again for a year, or the calls that follow would meet the same panel.
        servidorPdv->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), nfcetest::kCnpjPdv);

        // mode changes in the server's words; a failure is a box, never raised
        servidorPdv->clearRequests();
        // The three types are translated on the way: "9" is sent as 10, "5" as FSDA, and "3" has
        // no word and leaves the value empty.
        for (const char* tipo : {"9", "5", "3"})
            w.SetarModoManagerNFCe(QLatin1String(tipo));
        QStringList enviados;
        for (const peers::ManagerRequest& r : servidorPdv->requests())
            enviados << r.target;
        EXPECT_EQ(enviados, (QStringList{"/ManagerAPIWeb/nfce/modo?modo=10", "/ManagerAPIWeb/nfce/modo?modo=FSDA",
                                         "/ManagerAPIWeb/nfce/modo?modo="}));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\r"));
        // The NF-e takes the mode as a name and not as a type number; "FS-DA" loses its hyphen in
        // the request.
        w.AlterarModoNFeParametros(QStringLiteral("FS-DA"));
        EXPECT_EQ(servidorPdv->requests().back().target, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=FSDA"));
        servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("modo"), DocScript::httpStatus(500));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Problemas ao alterar Modo!\r"));
        EXPECT_NO_THROW(w.SetarModoManagerNFCe(QStringLiteral("1")));
        // The scripted 500 served the call before, so this one gets the normal answer and reports
        // the server as active. An exception reply below gives false and is not raised.
        EXPECT_TRUE(w.verificarManagerAtivoNFCe());
        servidorPdv->script(QStringLiteral("nfce"), QStringLiteral("modo"),
                            DocScript::exception(QStringLiteral("EModo"), QStringLiteral("inativo")));
        EXPECT_FALSE(w.verificarManagerAtivoNFCe());
        EXPECT_EQ(session->dialogs.pending(), 0);

        // the reasons: blank pieces dropped, the items there kept, none selected
        exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_motivos_contingencia = ' a;; b;' WHERE codigo_empresa = 1"));
        // Set again after the change, so that the window works with the new list of reasons.
        w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oeGerenciadoreDOC, 2);
        ui::ComboBox combo(nullptr, QStringLiteral("ComboMotivos"));
        combo.addItem(QStringLiteral("já lá"));
        combo.setItemIndex(0);
        w.CarregarMotivosContingenciaNFCe(&combo);
        // " a;; b;" gives just "a" and "b": blanks are trimmed, and the empty piece in the middle
        // and the one at the end are dropped. They are added after the item already there, and the
        // selection is cleared to -1.
        EXPECT_EQ(combo.items(), (QStringList{"já lá", "a", "b"}));
        EXPECT_EQ(combo.itemIndex(), -1);
        exec(QStringLiteral("UPDATE talmo_pdv.parametros SET edoc_motivos_contingencia = 'Sem comunicação com a SEFAZ;Queda de energia'"
                            " WHERE codigo_empresa = 1"));

        // the terminals: a date of 0 clears every active terminal's contingency date; the log of terminal 3
        exec(QStringLiteral("INSERT INTO talmo_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, tipo_emissao,"
                            " contingencia_data) VALUES (3, 1, 1, 'ONLINE', '9', LOCALTIMESTAMP) ON CONFLICT DO NOTHING;"
                            "UPDATE talmo_pdv.pdv SET contingencia_data = LOCALTIMESTAMP WHERE codigo_empresa = 1;"
                            "DELETE FROM talmo_pdv.pdv_log_tipo_emissao"));
        // Midnight of 30/12/1899 is the zero of the TDateTime scale. It stands for "no date", so
        // the column becomes NULL instead of holding that day.
        w.AtualizarTipoEmissaoPDVs(QStringLiteral("1"), edoc::tcDBE, 1, QStringLiteral("Fim"), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_pdv.pdv WHERE codigo_empresa = 1 AND contingencia_data IS NOT NULL")),
                  QStringLiteral("0"));
        w.InserirLogTipoEmissao(3, 9, 7, 1, QStringLiteral("Sem rede"), QStringLiteral("CAIXA03"), QStringLiteral("OFFLINE"), edoc::tcDBE);
        // A change made at terminal 3 is logged for all three terminals: its own row has the bare
        // reason, and the rows of 1 and 2 say which terminal made the change.
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(sequencial_pdv || ':' || motivo, ';' ORDER BY sequencial_pdv)"
                                       " FROM talmo_pdv.pdv_log_tipo_emissao")),
                  QStringLiteral("1:Tipo Emissão Alterado pelo PDV:  3 Motivo: Sem rede;2:Tipo Emissão Alterado pelo PDV:  3 Motivo: Sem rede;3:Sem rede"));
        // The log rows are removed before terminal 3, which one of them names.
        exec(QStringLiteral("DELETE FROM talmo_pdv.pdv_log_tipo_emissao; DELETE FROM talmo_pdv.pdv WHERE sequencial_pdv = 3"));
    });
}

// The server window's send: the lines in order, "A" green; a SAT answer other than "A" green only in
// contingency with "R" or "C"; a coupon no longer in typing is not sent; a resend of a coupon the SAT does
// not know sends it again.
TEST_F(CfeSat, TheServerWindowSendsTheCFe)
{
    // The first argument chooses the window, and false is the server one; the native window has no
    // part in this test.
    naJanelaPdv(false, copia(), [&](edoc::TF_eDoc_Base& w) {
        w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oeGerenciadoreDOC, 2);
        edoc::TFormaEmissao contingencia = formaNormal();
        contingencia.codigo = 9;
        contingencia.descricao = QStringLiteral("OFFLINE");

        w.RichProgresso_->clear();
        frame::TRetornoManager r = w.EnviarCFeSAT(3201, w.RichProgresso_, formaNormal(), edoc::TeCFE);
        EXPECT_EQ(r.situacao, QStringLiteral("A"));
        EXPECT_EQ(cupom("situacao"), "A");
        const QString tracos = QStringLiteral("   ") + QString(40, u'-');
        // The whole list is compared, so a line added, lost or moved in the send's log fails here.
        EXPECT_EQ(w.RichProgresso_->lines(),
                  (QStringList{"   ", tracos, "   Início do Envio da CFe ao SAT", "    ", "      Enviando arquivo...",
                               "      Aguardando retorno do SAT...", "      Processando retorno do SAT...",
                               "      Autorizado o uso da CFe", "    ", "   Término do Envio da CFe ao SAT", tracos}));
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("Autorizado o uso da CFe")).second, kVerdeSat);
        EXPECT_EQ(sat->count(QStringLiteral("envia")), 1);

        // sent again: the coupon is no longer in typing, nothing posted
        w.RichProgresso_->clear();
        // The coupon is not reset on purpose: it is "A" from the send above, and the window must
        // stop before asking the SAT, which the unchanged count confirms.
        r = w.EnviarCFeSAT(3201, w.RichProgresso_, formaNormal(), edoc::TeCFE);
        EXPECT_TRUE(r.descricaoRetorno.contains(QStringLiteral("não está mais em Digitação")))
            << w.RichProgresso_->lines().join(u'\n').toStdString();
        EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("não está mais em Digitação")).second, kVermelhoSat);
        EXPECT_EQ(sat->count(QStringLiteral("envia")), 1);

        // the SAT's query answers the coupon cancelled meanwhile: red in normal mode, green in contingency
        for (const edoc::TFormaEmissao& forma : {formaNormal(), contingencia}) {
            SCOPED_TRACE(forma.descricao.toStdString());
            exec(sqlReiniciar());
            sat = std::make_unique<peers::FakeSatServer>(kContaSat);
            exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_porta = '%1' WHERE sequencial_pdv = 2").arg(sat->port()));
            // The send itself goes through; only the query after it is scripted. Its third field
            // says 07000, and keyOf() supplies a well-formed key, as a malformed one would be an
            // error instead of a "C".
            sat->script(QStringLiteral("consultaoffline"),
                        SatScript::reply(QStringLiteral("%1|CFE|07000|59|2026-12-01|10:00:00|1|x|0|Cupom cancelado|fim")
                                             .arg(peers::FakeSatServer::keyOf(QStringLiteral("1")))));
            w.RichProgresso_->clear();
            r = w.EnviarCFeSAT(3201, w.RichProgresso_, forma, edoc::TeCFE);
            EXPECT_EQ(r.situacao, QStringLiteral("C"));
            // The same "C" from the SAT is a failure in normal mode and an accepted end in
            // contingency, so only the colour differs.
            EXPECT_EQ(linha(*w.RichProgresso_, QStringLiteral("Cancelamento Homologado pelo SAT.")).second,
                      forma.codigo == 1 ? kVermelhoSat : kVerdeSat);
        }

        // a failure is a red line and the answer's description, never raised
        exec(sqlReiniciar());
        sat->refuseNextSend(QStringLiteral("06010"), QStringLiteral("Rejeitado"));
        // Also tried without a log control, which the window must accept.
        EXPECT_NO_THROW(r = w.EnviarCFeSAT(3201, nullptr, formaNormal(), edoc::TeCFE));
        EXPECT_TRUE(r.descricaoRetorno.contains(QLatin1String("Problema ao Enviar CFe ao SAT")));
        // The refused coupon remains "P" and not "D", so a later attempt goes through the resend,
        // which asks the SAT first.
        EXPECT_EQ(cupom("situacao"), "P");

        // a send whose answer is lost after the SAT took it: "P"; the resend asks first and posts nothing again
        exec(sqlReiniciar());
        sat = std::make_unique<peers::FakeSatServer>(kContaSat);
        exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_porta = '%1' WHERE sequencial_pdv = 2").arg(sat->port()));
        // The front takes the coupon in and then closes without an answer, so here the send looks
        // failed.
        sat->script(QStringLiteral("envia"), SatScript::drop());
        r = w.EnviarCFeSAT(3201, w.RichProgresso_, formaNormal(), edoc::TeCFE);
        EXPECT_EQ(cupom("situacao"), "P");
        // Proves that the front really holds the coupon; otherwise the resend below would be tried
        // on the wrong situation.
        EXPECT_FALSE(sat->cupom(QStringLiteral("3201")).chave.isEmpty());
        EXPECT_TRUE(w.ReenviarCFe(3201, w.RichProgresso_, formaNormal(), QStringLiteral("CAIXA02"), edoc::TeCFE));
        EXPECT_EQ(cupom("situacao"), "A");
        EXPECT_EQ(cupom("chave_acesso"), sat->cupom(QStringLiteral("3201")).chave);
        // Still the one request of the first send: the resend found the coupon by its query and
        // took key and situation from there.
        EXPECT_EQ(sat->count(QStringLiteral("envia")), 1);
        exec(sqlReiniciar() + QStringLiteral(";UPDATE talmo_pdv.cupom SET situacao = 'P' WHERE id_cupom = 3201"));

        // left in "P" and unknown to the SAT: back to typing, sent again, authorised
        sat = std::make_unique<peers::FakeSatServer>(kContaSat);
        // The new front does not know the coupon, which now stands in "P" without a key.
        exec(QStringLiteral("UPDATE talmo_pdv.pdv SET sat_porta = '%1' WHERE sequencial_pdv = 2").arg(sat->port()));
        EXPECT_TRUE(w.ReenviarCFe(3201, w.RichProgresso_, formaNormal(), QStringLiteral("CAIXA02"), edoc::TeCFE));
        EXPECT_EQ(cupom("situacao"), "A");
        QStringList operacoes;
        for (const auto& p : sat->requests())
            operacoes << p.operation;
        // The first query is the resend's question. The send, its own query and the print follow,
        // as in a first send.
        EXPECT_EQ(operacoes, (QStringList{"consultaoffline", "envia", "consultaoffline", "imprime"}));
    });
}

// Without this line the TEST_P tests above would not run at all.
INSTANTIATE_TEST_SUITE_P(Janelas, CfeSatJanelas, ::testing::Values(JanelaSat::Nativa, JanelaSat::Servidor), nomeJanelaSat);

} // namespace
