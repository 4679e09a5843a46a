// The native manager's NFe send (the window's send of a selection, offscreen, its hooks empty and its waits 0)
// against the bare sum of the same steps, timed in one run against the fake tax authority on 127.0.0.1 (TLS, the
// test A1). Builds a demo database ("create-db --demo") of its own and, per round, 2 × N copies of the demo sale
// 2001 (demonstracao.copiar_nfe): N go through the window, N through the bare steps: per note the "P" update, the
// carrier rule and the TX2 text (with its store); for the batch one conversion, signature, reception and receipt
// query; per note the answer's store (receipt, file and authorisation in one transaction). The recipient has no
// e-mail address (the mail after the send reads it and sends nothing). A few notes of each side go first, untimed.
// Prints per round and in all: each side's time, the ratio manager / bare and the SQL round trips per note on the
// main connection. The goal: the manager ≤ 1.3 × the bare sum.
// Run: build/bin/bench_manager_send_nfe_bench [notes (at most 50) [rounds]]   (libpq variables point at the server)
#include "bench/bench_run.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/install_windows.h"
#include "edoc/api/reply_readers.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/traffic.h"
#include "platform/fiscal/nfe/tspd_nfe.h"
#include "platform/sys/printers.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_tax_authority.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <unistd.h>

namespace {

void falhaBench(const QString& what)
{
    std::fprintf(stderr, "manager_send_nfe_bench: %s\n", qPrintable(what));
    std::exit(1);
}

struct MedidaNFe {
    double ms = 0;
    double idasPorNota = 0;
    int autorizadas = 0;
};

int autorizadas(db::Connection& c, int de, int ate)
{
    return c.exec(QStringLiteral("SELECT count(*) FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN %1 AND %2"
                                 " AND situacao = 'A' AND arquivo_nfe IS NOT NULL")
                      .arg(de)
                      .arg(ate))
        .value(0, 0)
        .toInt();
}

QList<qint64> faixa(int de, int ate)
{
    QList<qint64> l;
    for (int id = de; id <= ate; ++id)
        l << id;
    return l;
}

// The window's send of notes [de, ate] (selection list 1, as the shipment tab fills it).
MedidaNFe pelaJanela(db::Connection& c, ui::testing::ScriptedSession& session, int de, int ate)
{
    MedidaNFe m;
    session.modal.once("TF_eDoc_Nativo", [&](ui::Form& f) {
        auto& w = static_cast<edoc::TF_eDoc_Nativo&>(f);
        w.FEsperaPrimeiraConsultaNFe = 0;
        w.FIntervaloConsultaSefaz = 0;
        const db::Traffic antes = db::traffic(c);
        QElapsedTimer t;
        t.start();
        frame::LimpaClausulaIn(1);
        frame::InsereClausulaIn(1, faixa(de, ate));
        w.Q_NFeSelecionada_->close();
        w.Q_NFeSelecionada_->open();
        w.orquestrarEnvioNFe(*w.Q_NFeSelecionada_);
        m.ms = t.nsecsElapsed() / 1e6;
        m.idasPorNota = double(db::traffic(c).roundTrips() - antes.roundTrips()) / (ate - de + 1);
        w.B_SairClick();
    });
    edoc::criarGerenciadorEdoc(1)->gerenciarNFe(de);
    m.autorizadas = autorizadas(c, de, ate);
    return m;
}

// The same steps by hand.
MedidaNFe aMaoNFe(db::Connection& c, fiscal::TspdNFe& nfe, int de, int ate)
{
    MedidaNFe m;
    const db::Traffic antes = db::traffic(c);
    QElapsedTimer t;
    t.start();
    QStringList lote;
    QHash<QString, int> porChave;
    edoc::ContextoTX2NFe contexto;
    contexto.rotuloAmbiente = QStringLiteral("Homologação");
    for (int id = de; id <= ate; ++id) {
        c.exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'P', usuario_transmissao = TRIM(SESSION_USER)"
                              " WHERE id_nota_fiscal = $1 AND situacao = 'D'"),
               {id});
        c.exec(QStringLiteral("CALL pkg_nota_fiscal.validaregratransportadora($1)"), {id});
        edoc::TNFe n;
        n.id_nota = id;
        edoc::gerarTX2NFe(n, contexto);
        lote << n.NFe;
        porChave[n.chave_acesso] = id;
    }
    const QString envio = nfe.EnviarNF(QStringLiteral("1"), nfe.AssinarNota(nfe.ConverterLoteParaXml(
                                                                lote.join(QStringLiteral("\r\n")), fiscal::lkTXTDataSet, QStringLiteral("pl_009o"))));
    const QString recibo = edoc::lerRetornoConsultaRecibo(envio).recibo;
    const frame::TRetornoRecibo r = edoc::lerRetornoLoteNFe(nfe.ConsultarRecibo(recibo), int(porChave.size()));
    for (const frame::TRetornoManager& p : r.protNFe) {
        QFile arquivo(QDir(nfe.DiretorioXmlDestinatario()).filePath(p.chaveAcesso + QStringLiteral("-nfe.xml")));
        if (!arquivo.open(QIODevice::ReadOnly))
            falhaBench(QStringLiteral("no file for %1").arg(p.chaveAcesso));
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET numero_recibo = $1, arquivo_nfe = $2, situacao = 'A',"
                              " numero_protocolo = $3, data_autorizacao = TO_TIMESTAMP($4, 'dd/MM/YYYY HH24:MI:ss')"
                              " WHERE id_nota_fiscal = $5"),
               {recibo, QString::fromUtf8(arquivo.readAll()), p.protocolo, p.dataAutorizacao, porChave.value(p.chaveAcesso)});
        c.execScript(QStringLiteral("COMMIT"));
    }
    m.ms = t.nsecsElapsed() / 1e6;
    m.idasPorNota = double(db::traffic(c).roundTrips() - antes.roundTrips()) / (ate - de + 1);
    m.autorizadas = autorizadas(c, de, ate);
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = std::min(50, bench::size(argc, argv, 1, 50, 1));
    const int rodadas = bench::size(argc, argv, 2, 1, 1);

    const QString banco = QStringLiteral("bench_envio_nfe_%1").arg(getpid());
    const bench::DemoDatabase demo(banco);
    if (!demo.ok())
        falhaBench(QStringLiteral("the demo database could not be made"));

    peers::FakeTaxAuthority fake;
    edoctest::AmbienteEnvio ambiente(fake.baseUrl(), 30);
    ambiente.configurarNFe(fake.baseUrl());
    db::Connection c(QStringLiteral("dbname=") + banco);
    db::Database database(QStringLiteral("Data_Base"));
    database.bindHandle(&c);
    c.execScript(ambiente.sqlEmpresa());
    c.execScript(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_nfe = 1 WHERE codigo_empresa = 1;"
                                "DELETE FROM talmo_ven.entidade_email WHERE id_entidade = 2 AND tipo_mail = 'FA'"));
    edoc::setPastaConfiguracaoComponentes(ambiente.pasta());
    edoc::installWindows();
    sys::setPrinterNamesSource([] { return QStringList(); });
    ui::testing::ScriptedSession session([](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });

    fiscal::TspdNFe nfe;
    nfe.LoadConfig(ambiente.caminho("nfeConfig.ini"));
    nfe.setCNPJ(QStringLiteral("11222333000181"));
    nfe.setUF(QStringLiteral("MS"));
    nfe.setCaminhoCertificado(ambiente.certificado());
    nfe.setSenhaCertificado(QString::fromLatin1(edoctest::senhaA1Envio));

    int proximo = 60000;
    const auto copias = [&](int quantas) {
        for (int id = proximo + 1; id <= proximo + quantas; ++id)
            c.exec(QStringLiteral("SELECT demonstracao.copiar_nfe(2001, $1, $2)"), {id, id});
    };
    {
        constexpr int aquecimento = 3;
        copias(2 * aquecimento);
        pelaJanela(c, session, proximo + 1, proximo + aquecimento);
        aMaoNFe(c, nfe, proximo + aquecimento + 1, proximo + 2 * aquecimento);
        proximo += 2 * aquecimento;
    }
    double totalJanela = 0, totalMao = 0, idasJanela = 0, idasMao = 0;
    for (int rodada = 1; rodada <= rodadas; ++rodada) {
        copias(2 * n);
        const int g0 = proximo + 1, m0 = proximo + n + 1;
        proximo += 2 * n;
        MedidaNFe g, m;
        if (rodada % 2) {
            g = pelaJanela(c, session, g0, g0 + n - 1);
            m = aMaoNFe(c, nfe, m0, m0 + n - 1);
        } else {
            m = aMaoNFe(c, nfe, m0, m0 + n - 1);
            g = pelaJanela(c, session, g0, g0 + n - 1);
        }
        if (g.autorizadas != n || m.autorizadas != n)
            falhaBench(QStringLiteral("authorised: manager %1, bare %2 of %3").arg(g.autorizadas).arg(m.autorizadas).arg(n));
        std::printf("round %d: manager %.0f ms (%.1f ms/NFe, %.1f round trips/NFe), bare %.0f ms (%.1f ms/NFe, %.1f round "
                    "trips/NFe), ratio %.2f\n",
                    rodada, g.ms, g.ms / n, g.idasPorNota, m.ms, m.ms / n, m.idasPorNota, g.ms / m.ms);
        totalJanela += g.ms;
        totalMao += m.ms;
        idasJanela += g.idasPorNota;
        idasMao += m.idasPorNota;
    }
    std::printf("all: %d NFe x %d rounds; manager %.0f ms, bare %.0f ms, ratio %.2f (goal <= 1.30); round trips/NFe "
                "manager %.1f, bare %.1f; fake faults: %d\n",
                n, rodadas, totalJanela, totalMao, totalJanela / totalMao, idasJanela / rodadas, idasMao / rodadas,
                int(fake.faults().size()));
    database.bindHandle(nullptr);
    return 0;
}
