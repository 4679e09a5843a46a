// The point of sale's coupon send through the document server: EnviarNFCe of the managers' base (the native
// window, offscreen, on the demo company; its connection set up for the point of sale as the manager's own
// origin) against the bare sum of the same steps, timed in one run against the fake document server on
// 127.0.0.1. Builds a demo database of its own and, per round, 2 × N copies of the demo coupon 3101
// (demonstracao.copiar_cupom: own numbers and keys): N go through EnviarNFCe, N through the bare steps on
// connections of their own: the coupon's read, the emission date, the server's numbering setting, the batch
// number, the "P" update, the TX2 text (the same builder) and its store, the post, the consultation by key,
// the situation's description, and the XML, reply and state in one transaction. A few coupons of each side go
// first, untimed. Prints per round and in all: each side's time, the ratio EnviarNFCe / bare and the SQL round
// trips per coupon (every connection). The goal: EnviarNFCe ≤ 1.3 × the bare sum.
// Run: build/bin/bench_pdv_send_bench [coupons [rounds]]   (libpq variables point at the server)
#include "bench/bench_run.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/document_server.h"
#include "edoc/api/install_windows.h"
#include "edoc/conexao/conexao_pdv.h"
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/traffic.h"
#include "platform/net/http_transport.h"
#include "platform/sys/printers.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_tax_authority.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Serves only to build the fake document server's account in main; AMao takes that account's
// cookie for its own requests.
const QString kCnpj = QStringLiteral("11222333000181");

// Ends the process with status 1, so code after a call may rely on the checked condition, as
// enviar does when it indexes the reply's fields.
void falhaBench(const QString& what)
{
    std::fprintf(stderr, "pdv_send_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// ms is the time of a whole range, while idasPorCupom is already an average; main therefore
// divides only ms by the number of coupons.
struct Medida {
    double ms = 0;
    double idasPorCupom = 0;
};

// Round trips of the connections given.
quint64 idas(std::initializer_list<const db::Connection*> conexoes)
{
    // The counters run on from earlier work, so callers take the sum before and after a range and
    // subtract.
    quint64 n = 0;
    for (const db::Connection* c : conexoes)
        n += db::traffic(*c).roundTrips();
    return n;
}

// Both ends of the range count. The stored XML and the protocol are required besides the state, so
// a coupon merely marked 'A' does not pass as sent.
int autorizados(db::Connection& c, int de, int ate)
{
    return c.exec(QStringLiteral("SELECT count(*) FROM talmo_pdv.cupom WHERE id_cupom BETWEEN %1 AND %2 AND situacao = 'A'"
                                 " AND xml_sefaz LIKE '<nfeProc%' AND numero_protocolo IS NOT NULL")
                      .arg(de)
                      .arg(ate))
        .value(0, 0)
        .toInt();
}

// The same steps by hand: statements on the point-of-sale connection, requests on a transport of their own.
class AMao {
public:
    AMao(db::Connection& pdv, const peers::FakeDocumentServer& servidor)
        : pdv_(pdv)
        , base_(servidor.address())
        , cookie_(servidor.account().cookie().toUtf8())
    {
        // One context serves every coupon of the run.
        contexto_.rotuloAmbiente = QStringLiteral("Homologação");
        contexto_.versaoXmlNfce = QStringLiteral("4.00");
        contexto_.versaoXml = QStringLiteral("4.00");
    }

    // Sends one coupon that must still be in state 'D'. The key read at the start ties the steps
    // together: it filters the consultation, is checked against the reply and is written back at
    // the end. A failed check ends the whole run.
    void enviar(int id)
    {
        const db::Result cupom = pdv_.exec(QStringLiteral("SELECT situacao, chave_acesso, numero_cupom, criacao_user, tipo_emissao_nfce"
                                                          " FROM talmo_pdv.cupom WHERE id_cupom = $1"),
                                           {id});
        const QString chave = cupom.value(0, 1).toString().trimmed();
        // The access key carries the year and month of emission, so the date moves to now only
        // within the same month; a coupon of an earlier month, or one already authorised, keeps
        // its date.
        pdv_.exec(QStringLiteral("UPDATE talmo_pdv.cupom SET data_emissao = LOCALTIMESTAMP(0) WHERE id_cupom = $1"
                                 " AND DATE_TRUNC('month', data_emissao) = DATE_TRUNC('month', LOCALTIMESTAMP)"
                                 " AND data_autorizacao IS NULL"),
                  {id});
        // The coupon keeps its own number and key, and the consultation below searches by that
        // key, so the run stops if the server would number by itself. The setting is asked for per
        // coupon and its request is part of the measured time.
        if (pedir(false, QStringLiteral("/ManagerAPIWeb/nfce/modo?GetConfig=1")).contains(QLatin1String("NumeroAutomatico=1")))
            falhaBench(QStringLiteral("automatic numbering on"));
        const qint64 lote = pdv_.exec(QStringLiteral("SELECT nextval('talmo_pdv.sq_numero_lote_nfce')")).value(0, 0).toLongLong();
        pdv_.exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'P' WHERE id_cupom = $1 AND situacao = 'D'"), {id});
        edoc::TNFCe documento;
        documento.id_NFCe = id;
        documento.TipoEnvio = edoc::teNFCE;
        // The id and TipoEnvio must be set before this call, which leaves the text in
        // documento.NFCe. It is given no connection, so its statements need not run on pdv_; the
        // round trips are therefore summed over all three connections.
        edoc::gerarTX2NFCe(documento, contexto_);
        // Two header lines come before the coupon's text, joined by CR LF: with batch 57 the text
        // starts "Formato=tx2", "NumLote=57".
        const QString texto = (QStringList{QStringLiteral("Formato=tx2"), QStringLiteral("NumLote=") + QString::number(lote)}
                               + documento.NFCe)
                                  .join(QStringLiteral("\r\n"));
        pdv_.exec(QStringLiteral("UPDATE talmo_pdv.cupom SET txt2 = $1 WHERE id_cupom = $2"), {texto, id});
        // The text holds "=" and line breaks, so it must be URL-encoded to travel as one form
        // field. The reply's body is not read; the consultation that follows tells whether the
        // coupon was authorised.
        pedir(true, QStringLiteral("/ManagerAPIWeb/nfce/envia"), (QStringLiteral("arquivo=") + edoc::codificarURL(texto)).toUtf8());
        // The order of Campos fixes the indexes used below: 0 is the protocol, 1 the key, 4 the
        // situation, 8 the authorisation date and 12 the XML. Moving a field means changing those
        // indexes too.
        const QString consulta = pedir(false, QStringLiteral("/ManagerAPIWeb/nfce/consulta?&Campos=nprotenvio,chave,cstat,xmotivo,"
                                                             "situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
                                                             "nprotcanc,xmldestinatario&Visao=TspdNFCe&Filtro=chave=")
                                              + chave + QStringLiteral("&Ordem=handle+desc"));
        // Only the first line of the reply is taken, which "handle desc" makes the newest record
        // for the key.
        const QStringList campos = consulta.section(QStringLiteral("\r\n"), 0, 0).split(u'|');
        // The size is tested first, so that the indexes up to 12 exist when they are read.
        if (campos.size() < 13 || campos.at(1) != chave || campos.at(4) != QLatin1String("AUTORIZADA"))
            falhaBench(QStringLiteral("bare: not authorised: ") + consulta.left(200));
        // The XML is the last field, so a "|" inside it only makes extra pieces: with 15 pieces,
        // numbers 12 to 14 are joined again into one text.
        QString xml = campos.mid(12).join(u'|');
        // Drops the nine characters in front of the XML, the length of "<![CDATA[", and cuts
        // before the closing marker: with the marker at position 109, the 100 characters from 9 to
        // 108 remain.
        xml = xml.mid(9, xml.indexOf(QStringLiteral("\\\\linedelimiter]]>")) - 9);
        // The result is dropped; the statement only adds its cost to the bare sum.
        pdv_.exec(QStringLiteral("SELECT SUBSTR(talmo_pdv.descricao_situacao('A'), 1, 100)"));
        // XML, reply and state become visible together, so no other session sees an 'A' coupon
        // from this step without its XML.
        pdv_.execScript(QStringLiteral("BEGIN"));
        pdv_.exec(QStringLiteral("UPDATE talmo_pdv.cupom SET xml_sefaz = $1, retorno_sefaz = $2 WHERE id_cupom = $3"), {xml, consulta, id});
        pdv_.exec(QStringLiteral("UPDATE talmo_pdv.cupom SET situacao = 'A', numero_protocolo = $1, data_autorizacao ="
                                 " TO_TIMESTAMP($2, 'DD/MM/YYYY HH24:MI:SS'), chave_acesso = $3 WHERE id_cupom = $4"),
                  {campos.at(0), campos.at(8), chave, id});
        pdv_.execScript(QStringLiteral("COMMIT"));
    }

private:
    // One request with the account's cookie; corpo is used only for a post. Any status other than
    // 200 ends the run, so callers get only the text of a successful reply.
    QString pedir(bool post, const QString& caminho, const QByteArray& corpo = {})
    {
        net::HttpRequest r;
        r.service = QStringLiteral("bench");
        r.url = base_ + caminho;
        r.headers = {{"Cookie", cookie_}};
        if (post) {
            r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
            r.body = corpo;
        }
        const net::HttpResponse resposta = post ? transporte_.post(r) : transporte_.get(r);
        if (resposta.status != 200)
            falhaBench(QStringLiteral("bare: HTTP %1 for %2").arg(resposta.status).arg(caminho));
        return QString::fromUtf8(resposta.body);
    }

    // Not owned: the connection must outlive this object.
    db::Connection& pdv_;
    QString base_;
    QByteArray cookie_;
    net::CurlTransport transporte_;
    edoc::ContextoTX2NFCe contexto_;
};

} // namespace

// Sets up the database, the fake servers and the window's surroundings, then registers a hook that
// does all the measuring while the window is open. gerenciarNFe opens the window, and the totals
// are printed after it returns.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed; a value already
    // set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = bench::size(argc, argv, 1, 100, 1);
    const int rodadas = bench::size(argc, argv, 2, 1, 1);

    // The process id keeps runs at the same time from sharing a database name.
    const QString banco = QStringLiteral("bench_envio_pdv_%1").arg(getpid());
    const bench::DemoDatabase demo(banco);
    if (!demo.ok())
        falhaBench(QStringLiteral("the demo database could not be made"));

    peers::FakeTaxAuthority autoridade;
    edoctest::AmbienteEnvio ambiente(autoridade.baseUrl(), 30);
    ambiente.configurarNFe(autoridade.baseUrl());
    // The "|" here is the separator on which AMao::enviar splits the reply.
    peers::FakeDocumentServer servidor(
        peers::ManagerAccount{kCnpj, QStringLiteral("DEMO"), QStringLiteral("demo.edoc"), QStringLiteral("demo-edoc-2026")},
        QStringLiteral("|"));
    db::Connection c(demo.conninfo());
    db::Database database(QStringLiteral("Data_Base"));
    database.bindHandle(&c);
    // the point of sale's own connection, as in production a second one
    db::Connection cPdv(demo.conninfo());
    db::Database pdv(edoc::kConexaoPDV);
    pdv.bindHandle(&cPdv);
    // The port is known only once the fake server exists, and it must be stored before the window
    // reads its parameters.
    c.execScript(ambiente.sqlEmpresa() + QStringLiteral(";UPDATE talmo_pdv.parametros SET edoc_porta = %1 WHERE codigo_empresa = 1;"
                                                         "UPDATE talmo_pdv.pdv SET forma_impressao = 'E' WHERE sequencial_pdv = 1;"
                                                         "UPDATE talmo_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 1")
                                             .arg(servidor.port()));
    edoc::setPastaConfiguracaoComponentes(ambiente.pasta());
    edoc::installWindows();
    sys::setPrinterNamesSource([] { return QStringList(); });
    ui::testing::ScriptedSession session([](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });

    // A connection apart from cPdv, so the bare statements do not share a session with the
    // window's.
    db::Connection cMao(demo.conninfo());
    AMao aMao(cMao, servidor);
    // The last coupon id in use; the next copies start one above it.
    int proximo = 70000;
    // Copies are made before a measurement starts. This does not advance proximo; the caller does
    // so once it has taken its ranges.
    const auto copias = [&](int quantas) {
        for (int id = proximo + 1; id <= proximo + quantas; ++id)
            c.exec(QStringLiteral("SELECT demonstracao.copiar_cupom(3101, $1, $2)"), {id, id});
    };
    edoc::TFormaEmissao normal;
    normal.descricao = QStringLiteral("Normal");

    double totalJanela = 0, totalMao = 0, idasJanela = 0, idasMao = 0;
    // The hook runs inside gerenciarNFe below and captures main's locals by reference, so the
    // totals it adds up are there for the final print.
    session.modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<edoc::TF_eDoc_Nativo&>(f);
        // Must precede the first EnviarNFCe, including those of the warm-up.
        w.conexao().setarParametrosEDocNFCe(1, edoc::tcDBE, edoc::oeGerenciadoreDOC, 1);
        const auto pelaJanela = [&](int de, int ate) {
            Medida m;
            const quint64 antes = idas({&c, &cPdv, &cMao});
            QElapsedTimer t;
            t.start();
            for (int id = de; id <= ate; ++id) {
                // Cleared per coupon, so that a failure message shows only the lines of the coupon
                // that failed.
                w.RichProgresso_->clear();
                if (!w.EnviarNFCe(id, w.RichProgresso_, normal, edoc::teNFCE))
                    falhaBench(QStringLiteral("EnviarNFCe %1: %2").arg(id).arg(w.RichProgresso_->lines().join(u'\n')));
            }
            m.ms = t.nsecsElapsed() / 1e6;
            // The range includes both ends: 70007 to 70106 is 100 coupons.
            m.idasPorCupom = double(idas({&c, &cPdv, &cMao}) - antes) / (ate - de + 1);
            return m;
        };
        const auto aMaoFaixa = [&](int de, int ate) {
            Medida m;
            const quint64 antes = idas({&c, &cPdv, &cMao});
            QElapsedTimer t;
            t.start();
            for (int id = de; id <= ate; ++id)
                aMao.enviar(id);
            m.ms = t.nsecsElapsed() / 1e6;
            m.idasPorCupom = double(idas({&c, &cPdv, &cMao}) - antes) / (ate - de + 1);
            return m;
        };
        // On a fresh run the copies are 70001 to 70006: the window sends the first three, the bare
        // steps the other three, and proximo ends at 70006.
        if (!bench::smoke()) {
            constexpr int aquecimento = 3;
            copias(2 * aquecimento);
            pelaJanela(proximo + 1, proximo + aquecimento);
            aMaoFaixa(proximo + aquecimento + 1, proximo + 2 * aquecimento);
            proximo += 2 * aquecimento;
        }
        for (int rodada = 1; rodada <= rodadas; ++rodada) {
            copias(2 * n);
            // The sides get separate ranges because a coupon can leave 'D' only once. After the
            // warm-up, with n = 100, g0 is 70007, m0 is 70107 and proximo becomes 70206.
            const int g0 = proximo + 1, m0 = proximo + n + 1;
            proximo += 2 * n;
            Medida g, m;
            // The side that goes first alternates by round, so that a drift in the server's speed
            // does not always fall on the same one.
            if (rodada % 2) {
                g = pelaJanela(g0, g0 + n - 1);
                m = aMaoFaixa(m0, m0 + n - 1);
            } else {
                m = aMaoFaixa(m0, m0 + n - 1);
                g = pelaJanela(g0, g0 + n - 1);
            }
            // Counted after both measurements, so these queries enter neither side's figures; a
            // side that was fast because it failed stops the run.
            const int ga = autorizados(c, g0, g0 + n - 1), ma = autorizados(c, m0, m0 + n - 1);
            if (ga != n || ma != n)
                falhaBench(QStringLiteral("authorised: EnviarNFCe %1, bare %2 of %3").arg(ga).arg(ma).arg(n));
            std::printf("round %d: EnviarNFCe %.0f ms (%.2f ms/coupon, %.1f round trips/coupon), bare %.0f ms (%.2f ms/coupon, "
                        "%.1f round trips/coupon), ratio %.2f\n",
                        rodada, g.ms, g.ms / n, g.idasPorCupom, m.ms, m.ms / n, m.idasPorCupom, g.ms / m.ms);
            totalJanela += g.ms;
            totalMao += m.ms;
            // Sums per-coupon averages; as every round has the same n, dividing by rodadas at the
            // end gives the overall average.
            idasJanela += g.idasPorCupom;
            idasMao += m.idasPorCupom;
        }
        // Leaves the window, so that gerenciarNFe can return to main.
        w.B_SairClick();
    });
    // The note id only serves to open the window; the coupons are sent by the hook.
    edoc::criarGerenciadorEdoc(1)->gerenciarNFe(2001);
    // The totals stay 0 if the hook did not run, and the ratio below would then divide by zero.
    if (totalMao <= 0)
        falhaBench(QStringLiteral("the window did not open"));
    // The ratio is taken from the summed times, so a slow round weighs more than it would in a
    // mean of the rounds' ratios.
    std::printf("all: %d coupons x %d rounds; EnviarNFCe %.0f ms, bare %.0f ms, ratio %.2f (goal <= 1.30); round trips/coupon "
                "EnviarNFCe %.1f, bare %.1f; server problems: %d\n",
                n, rodadas, totalJanela, totalMao, totalJanela / totalMao, idasJanela / rodadas, idasMao / rodadas,
                int(servidor.problems().size()));
    // Checked after the print, so the figures are still shown when the fake server recorded
    // problems.
    if (!servidor.problems().isEmpty())
        falhaBench(servidor.problems().join(u';'));
    // The databases hold pointers to connections that are locals of main; they are released before
    // those go out of scope.
    pdv.bindHandle(nullptr);
    database.bindHandle(nullptr);
    return 0;
}
