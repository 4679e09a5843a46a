// The invoicing hooks of the shipments in the native manager (the XML trip at the SOAP provider and its
// cancellation, the trip through the trip-monitoring window, the traceability export, the "Monitoramento"
// button), each outside service's slot filled by a recording stand-in; the progress writer's lines.
#include "edoc/api/integracoes_faturamento.h"
#include "frame/routines/control_routines.h"
#include "integrations/traceability/safetrace_envio.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/form.h"
#include "platform/ui/rich_log.h"
#include "tests/edoc/server/servidor_fixture.h"
#include "tests/peers/fake_safetrace_service.h"
#include <QFile>
#include <QTemporaryDir>

namespace integracoes_faturamento_test {

using edoc::TF_eDoc_Nativo;

// log() tells line colours apart by comparing them with these values, so a colour name the writer
// stops using would turn that line's initial into "p".
const QColor kVerde = ui::colorFromName(QStringLiteral("clGreen"));
const QColor kVermelho = ui::colorFromName(QStringLiteral("clRed"));
const QColor kPreto = ui::colorFromName(QStringLiteral("clBlack"));

// A trip-monitoring window that records what it is given and answers as told.
class JanelaGravadora : public ui::Form, public edoc::IMonitoramentoViagens {
public:
    JanelaGravadora(ui::Form* owner, QStringList& registro, std::function<bool(double)> aceita)
        : ui::Form(owner, QStringLiteral("JanelaGravadora"))
        , registro_(registro)
        , aceita_(std::move(aceita))
    {
    }
    // Records the company and shipment as they stand at this moment, so the caller must have set
    // both fields before showing the window. For shipment 97602 the entry reads "FormShow 901
    // 97602"; the 'f' format with 0 decimals keeps the double a plain whole number.
    void FormShow() override
    {
        registro_ << QStringLiteral("FormShow %1 %2").arg(vCodigoEmpresa).arg(vSequencialRomaneio, 0, 'f', 0);
    }
    void btn_EnviaClick() override
    {
        // Recorded before the possible throw below, so a shipment whose send fails still leaves
        // its "envia" entry.
        registro_ << QStringLiteral("envia %1").arg(vSequencialRomaneio, 0, 'f', 0);
        if (vSequencialRomaneio == 97604)
            throw std::runtime_error("token recusado");
        // The outcome travels in two parts: the flag says whether the trip was accepted, and the
        // text is fetched afterwards through memoRetorno(). The throw above skips both
        // assignments.
        vViagemFaturada = aceita_(vSequencialRomaneio);
        retorno_ = vViagemFaturada ? QStringLiteral("Viagem inserida") : QStringLiteral("Viagem recusada pelo PGR");
    }
    QString memoRetorno() const override { return retorno_; }
    ui::Form& janela() override { return *this; }

private:
    // Refers to the fixture's chamadas.
    QStringList& registro_;
    std::function<bool(double)> aceita_;
    QString retorno_;
};

class IntegracoesTest : public edoctest::NativeManagerTest {
protected:
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        // List 1 outlives a single test, so it is emptied here and again in TearDown(); a leftover
        // note would bring its shipment into the next pass.
        frame::LimpaClausulaIn(1);
        cte(97101, QStringLiteral("D"), 1);
        lista(15, {97101});
        // Carrier 97001 is forced to monitor even if its row already exists. Carrier 97002 is the
        // one that does not, and its entity row goes in before the carrier row that uses its id.
        // TearDown() leaves that entity in place, which the DO NOTHING on its insert tolerates.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.transportadora (id_entidade, utiliza_sistema_monitoramento) VALUES (97001, 1)"
            " ON CONFLICT (id_entidade) DO UPDATE SET utiliza_sistema_monitoramento = 1;"
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (97002, 97002, 'TRANSPORTADORA SEM MONITORAMENTO', '2') ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_ven.transportadora (id_entidade, utiliza_sistema_monitoramento) VALUES (97002, 0)"
            " ON CONFLICT DO NOTHING;"
            "INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, ativo_safe_trace) VALUES"
            " (97001, 97001, 901, 1) ON CONFLICT (codigo_cliente) DO UPDATE SET ativo_safe_trace = 1"));
        // Three outcomes chosen by shipment number: 97503 throws, 97502 comes back with code 0 and
        // a refusal text, and others get code 1. The entry is written first, so failing calls are
        // recorded too. Note that the save flag is the first parameter but the last item recorded:
        // "envia 97501 901 1" is shipment, company, flag.
        edoc::servicoEnvioViagemRavex() = [this](bool gravar, double romaneio, double empresa) {
            chamadas << QStringLiteral("envia %1 %2 %3").arg(romaneio, 0, 'f', 0).arg(empresa, 0, 'f', 0).arg(gravar);
            if (romaneio == 97503)
                throw std::runtime_error("tempo esgotado");
            edoc::EnvioViagemRavex r;
            r.codigo = romaneio == 97502 ? 0 : 1;
            r.mensagem = r.codigo > 0 ? QStringLiteral("1 - Viagem recebida") : QStringLiteral("-1 - Placa sem rastreador");
            return r;
        };
        // Protocol 0 is refused and other protocols succeed. The brackets in the entry make an
        // empty text visible, as in "cancela 4411 97511 [] 1 901".
        edoc::servicoCancelamentoViagemRavex() = [this](int protocolo, const QString& romaneio, const QString& texto,
                                                        bool gravar, double empresa) {
            chamadas << QStringLiteral("cancela %1 %2 [%3] %4 %5").arg(protocolo).arg(romaneio, texto).arg(gravar).arg(empresa);
            edoc::CancelamentoViagemRavex r;
            r.codigo = protocolo == 0 ? 0 : 1;
            r.mensagem = r.codigo > 0 ? QStringLiteral("Viagem %1 cancelada").arg(protocolo) : QStringLiteral("Protocolo inválido");
            return r;
        };
        // This service returns nothing, so an exception is its only way to report failure. The XML
        // parameter is left untouched.
        edoc::servicoSafeTrace() = [this](QString&, bool gravar, double romaneio, double empresa) {
            chamadas << QStringLiteral("safetrace %1 %2 %3").arg(romaneio, 0, 'f', 0).arg(empresa, 0, 'f', 0).arg(gravar);
            if (romaneio == 97701)
                throw std::runtime_error("FALHA no servidor Pedido: 97701");
        };
        // The window is built on the form handed in, which is why a null owner fails the test. The
        // predicate refuses 97603 alone; 97604 never reaches it because btn_EnviaClick() throws
        // first.
        edoc::criacaoMonitoramentoViagens() = [this](ui::Form* owner) -> edoc::IMonitoramentoViagens* {
            EXPECT_NE(owner, nullptr);
            return new JanelaGravadora(owner, chamadas, [](double romaneio) { return romaneio != 97603; });
        };
    }
    void TearDown() override
    {
        edoc::servicoEnvioViagemRavex() = {};
        edoc::servicoCancelamentoViagemRavex() = {};
        edoc::servicoSafeTrace() = {};
        edoc::criacaoMonitoramentoViagens() = {};
        frame::LimpaClausulaIn(1);
        // The trip-monitoring parameter goes back to 0 because one test turns it on for company
        // 901, and the row itself survives the test.
        tests::execSql(QStringLiteral("DELETE FROM talmo_fin.cliente WHERE codigo_cliente = 97001;"
                                      "DELETE FROM talmo_ven.transportadora WHERE id_entidade IN (97001, 97002);"
                                      "UPDATE talmo_ven.parametros SET utiliza_monitoramento_viagem = 0 WHERE codigo_empresa = 901"));
        NativeManagerTest::TearDown();
    }

    // A shipment of company 901 and its carrier, progress, protocol and transshipment master.
    static void romaneio(int id, const char* status, int transportadora = 97001, int protocolo = 0, int mestre = 0)
    {
        // Zero and null arguments become SQL NULL, and a master number also sets the transshipment
        // flag. So romaneio(97507, "P", 97001, 0, 97501) stores status 'P', no protocol, flag 1
        // and master 97501, while romaneio(97502, nullptr) stores a NULL status, flag 0 and no
        // master.
        tests::execSql(QStringLiteral("INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, id_transportadora,"
                                      " status_monitoramento, protocolo_envio_moni, transbordo_carga, sequencial_romaneio_mestre)"
                                      " VALUES (%1, 901, %2, %3, %4, %5, %6)")
                           .arg(id)
                           .arg(transportadora)
                           .arg(status ? QStringLiteral("'%1'").arg(QLatin1String(status)) : QStringLiteral("NULL"))
                           .arg(protocolo ? QString::number(protocolo) : QStringLiteral("NULL"))
                           .arg(mestre ? 1 : 0)
                           .arg(mestre ? QString::number(mestre) : QStringLiteral("NULL")));
    }
    // A note of the shipment with its exit note in that situation, in list 1.
    static void notaDoRomaneio(int id, int romaneio, const char* situacao)
    {
        // The note is created first because the exit note points to it; both share one id, hence
        // the three uses of %1 in the statement.
        nota(id, 901);
        tests::execSql(QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                      " id_nota_fiscal, sequencial_romaneio, situacao, id_entidade)"
                                      " VALUES (%1, 901, %1, %1, %2, %3, 97001)")
                           .arg(id)
                           .arg(romaneio)
                           .arg(situacao ? QStringLiteral("'%1'").arg(QLatin1String(situacao)) : QStringLiteral("NULL")));
        // The note joins list 1 whatever its situation, so leaving out an unissued one is up to
        // the routine under test.
        frame::InsereClausulaIn(1, id);
    }
    // On the native window, or on the document server's when servidor_ (the same base routines).
    void naJanela(std::function<void(edoc::TF_eDoc_Base&)> look)
    {
        // The callback is registered before gerenciarCTe() is called, since it has to run while
        // that call has the window open. Results must therefore be copied out to variables of the
        // test, as the window is not available afterwards.
        if (!servidor_) {
            whileShown([look](TF_eDoc_Nativo& w) { look(w); });
            manager()->gerenciarCTe();
            return;
        }
        // Kept as a local so that it lives until gerenciarCTe() below has returned.
        edoctest::EstradaDoServidor estrada;
        edoctest::naProximaJanelaServidor(*session, [look](edoc::TF_eDoc& w) { look(w); });
        manager()->gerenciarCTe();
    }
    // The log's lines, each after its colour's initial (p, v, r) and "*" when bold.
    static QStringList log(edoc::TF_eDoc_Base& w)
    {
        QStringList out;
        const QStringList l = w.RichProgresso_->lines();
        for (int i = 0; i < l.size(); ++i) {
            const QColor c = w.RichProgresso_->lineColor(i);
            // Colours other than green and red are read as "p", so that initial alone does not
            // prove a line is black. A bold green "Viagem inserida" becomes "v* Viagem inserida".
            const QString cor = c == kVerde ? QStringLiteral("v") : c == kVermelho ? QStringLiteral("r") : QStringLiteral("p");
            out << cor + (w.RichProgresso_->lineBold(i) ? QStringLiteral("*") : QString()) + QStringLiteral(" ") + l[i];
        }
        return out;
    }

    // Calls in the order they arrive. Tests expecting several sort the list first, so they check
    // which calls were made and how often, not their order.
    QStringList chamadas;
    // Stays false in the plain TEST_F cases, which makes naJanela() open the native window for
    // them.
    bool servidor_ = false;
};

class IntegracoesJanelasTest : public edoctest::NasDuasJanelas<IntegracoesTest> {};
// Runs each TEST_P twice, once with false and once with true, so an expectation written there has
// to hold on both windows.
INSTANTIATE_TEST_SUITE_P(Janelas, IntegracoesJanelasTest, ::testing::Values(false, true), edoctest::nomeDaJanela);

TEST_P(IntegracoesJanelasTest, TheXmlTripGoesForPendingShipmentsOnlyAndEachFailureIsItsOwnLine)
{
    // Seven shipments, four sends: 97501, 97502 and 97503 go under their own numbers, and 97507
    // goes as its master 97501. Left out are 97504 for its status, 97505 for its second note in
    // "G", and 97506 for its carrier.
    romaneio(97501, "P");
    notaDoRomaneio(97501, 97501, "I");
    romaneio(97502, nullptr); // empty progress reads "P"
    notaDoRomaneio(97502, 97502, "I");
    romaneio(97503, "P");
    notaDoRomaneio(97503, 97503, "I");
    romaneio(97504, "A"); // sent already
    notaDoRomaneio(97504, 97504, "I");
    romaneio(97505, "P"); // a note still pending
    notaDoRomaneio(97505, 97505, "I");
    notaDoRomaneio(97515, 97505, "G");
    romaneio(97506, "P", 97002); // the carrier does not monitor
    notaDoRomaneio(97506, 97506, "I");
    romaneio(97507, "P", 97001, 0, 97501); // a transshipment: its master's number
    notaDoRomaneio(97507, 97507, "I");
    QStringList linhas;
    naJanela([&](edoc::TF_eDoc_Base& w) {
        // Drops whatever opening the window wrote, so the lines captured below come from this pass
        // only.
        w.RichProgresso_->clear();
        w.enviarXMLViagemMonitoramento();
        linhas = log(w);
    });
    chamadas.sort();
    // 97501 appears twice, once for itself and once for the transshipment 97507. Sorting keeps
    // duplicates, so a pass that merged the two would fail here.
    EXPECT_EQ(chamadas, (QStringList{"envia 97501 901 1", "envia 97501 901 1", "envia 97502 901 1", "envia 97503 901 1"}));
    for (const QString& l : {QStringLiteral("p Iniciando o envio do XML da Viagem... Romaneio: 97501"),
                             QStringLiteral("v* Envio do XML Concluído!"), QStringLiteral("v* 1 - Viagem recebida"),
                             QStringLiteral("r* Erro: -1 - Placa sem rastreador"),
                             QStringLiteral("r* Falha ao enviar o XML da Viagem Monitoramento do Romaneio: 97503. Erro: tempo esgotado")})
        EXPECT_TRUE(linhas.contains(l)) << l.toStdString() << "\n" << linhas.join('\n').toStdString();
    // The entry is "p", the separating space and a log line holding a single space. Four of them
    // are expected, one per send, including the refused and the failed one.
    EXPECT_EQ(linhas.count(QStringLiteral("p  ")), 4) << linhas.join('\n').toStdString();
}

TEST_P(IntegracoesJanelasTest, TheCancellationCancelsSentTripsWithoutAnIssuedNote)
{
    // Only the first two shipments qualify. 97513 is held back by its issued note 97523 although
    // 97513 itself is cancelled, and 97514 is still "P" in spite of having a protocol.
    romaneio(97511, "A", 97001, 4411);
    notaDoRomaneio(97511, 97511, "C");
    romaneio(97512, "M", 97001, 0);
    notaDoRomaneio(97512, 97512, "C");
    romaneio(97513, "A", 97001, 4413); // another note of it still issued
    notaDoRomaneio(97513, 97513, "C");
    notaDoRomaneio(97523, 97513, "I");
    romaneio(97514, "P", 97001, 4414); // never sent
    notaDoRomaneio(97514, 97514, "C");
    QStringList linhas;
    naJanela([&](edoc::TF_eDoc_Base& w) {
        w.RichProgresso_->clear();
        w.cancelarIntegracaoViagem();
        linhas = log(w);
    });
    chamadas.sort();
    EXPECT_EQ(chamadas, (QStringList{"cancela 0 97512 [] 1 901", "cancela 4411 97511 [] 1 901"}));
    // A success writes the service's message twice, once after the headline and once on a line of
    // its own; a refusal gives one "Erro:" line.
    for (const QString& l : {QStringLiteral("p Iniciando o cancelamento da Integração da Viagem..."),
                             QStringLiteral("v* Integração Viagem Cancelada! Viagem 4411 cancelada"),
                             QStringLiteral("v* Viagem 4411 cancelada"), QStringLiteral("r* Erro: Protocolo inválido")})
        EXPECT_TRUE(linhas.contains(l)) << l.toStdString() << "\n" << linhas.join('\n').toStdString();
}

// Trip monitoring through the window, one per shipment of list 14: "P" and 0 are pending; a progress that is no
// number ("X") is not, and the pass goes on past it.
TEST_P(IntegracoesJanelasTest, TheTripMonitoringWindowSendsEachPendingShipment)
{
    // Switches company 901 to the trip-monitoring window; TearDown() sets
    // utiliza_monitoramento_viagem back to 0.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET utiliza_monitoramento_viagem = 1, layout_integracao = 'T'"
                                  " WHERE codigo_empresa = 901"));
    romaneio(97601, "X");
    romaneio(97602, "P");
    romaneio(97603, "0");
    romaneio(97604, "P");
    romaneio(97605, "3");
    // Shipment 97605 has two reasons to stay out, its progress "3" and this note without a
    // situation.
    notaDoRomaneio(97615, 97605, nullptr); // pending note, also
    // This pass takes shipments from list 14, while notaDoRomaneio() fills only list 1, so the
    // numbers are added by hand.
    for (int r : {97601, 97602, 97603, 97604, 97605})
        frame::InsereClausulaIn(14, r);
    QStringList linhas;
    naJanela([&](edoc::TF_eDoc_Base& w) {
        w.RichProgresso_->clear();
        w.enviarIntegracaoViagem();
        linhas = log(w);
    });
    // value(0) gives an empty string when the log is empty, so the check fails normally instead of
    // reading past the end.
    EXPECT_EQ(linhas.value(0), QStringLiteral("p Iniciando Integração"));
    chamadas.sort();
    // Each pending shipment shows the window and then sends, so three shipments give six entries.
    // Sorting puts the FormShow entries first because capitals order before small letters.
    EXPECT_EQ(chamadas, (QStringList{"FormShow 901 97602", "FormShow 901 97603", "FormShow 901 97604", "envia 97602",
                                     "envia 97603", "envia 97604"}));
    // 97602 is accepted, 97603 is refused with the window's text, and 97604 throws; the last
    // becomes a line naming the shipment and does not undo the other results.
    for (const QString& l : {QStringLiteral("v* Envio da Integração Concluída!"), QStringLiteral("v* Viagem inserida"),
                             QStringLiteral("r* Erro: Viagem recusada pelo PGR"),
                             QStringLiteral("r* Falha ao enviar o integração da Viagem Monitoramento do Romaneio: 97604. Erro: "
                                            "token recusado")})
        EXPECT_TRUE(linhas.contains(l)) << l.toStdString() << "\n" << linhas.join('\n').toStdString();
}

TEST_P(IntegracoesJanelasTest, TheTraceabilityExportSaysWhichShipmentFailedAndGoesOn)
{
    romaneio(97701, "P");
    notaDoRomaneio(97701, 97701, "I");
    romaneio(97702, "P");
    notaDoRomaneio(97702, 97702, "I");
    romaneio(97703, "P");
    notaDoRomaneio(97703, 97703, "G"); // not issued
    QStringList linhas;
    naJanela([&](edoc::TF_eDoc_Base& w) {
        w.RichProgresso_->clear();
        w.enviarXMLSafeTrace();
        linhas = log(w);
        // an empty slot: its line per shipment
        edoc::servicoSafeTrace() = {};
        // The second pass writes to a cleared log, and linhas already holds the first one. Two
        // lines are expected, one each for 97701 and 97702, which shows that the failed and the
        // sent shipment are both taken again.
        w.RichProgresso_->clear();
        w.enviarXMLSafeTrace();
        const QStringList vazias = log(w);
        EXPECT_EQ(vazias.filter(QStringLiteral("O serviço de rastreabilidade Safe Trace não está disponível.")).size(), 2)
            << vazias.join('\n').toStdString();
    });
    chamadas.sort();
    EXPECT_EQ(chamadas, (QStringList{"safetrace 97701 901 1", "safetrace 97702 901 1"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("r* Falha ao enviar o XML da Safe Trace do Romaneio: 97701. Erro: FALHA no "
                                               "servidor Pedido: 97701")))
        << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("p Iniciando o envio do XML da Safe Trace... Romaneio: 97702")));
    // Exactly one completion line: 97702 earns it, and the failed 97701 must not.
    EXPECT_EQ(linhas.count(QStringLiteral("v* Envio do XML Concluído!")), 1) << linhas.join('\n').toStdString();
}

// On the notes' tab "Monitoramento" takes the tab's note (no list left by an earlier action): its shipment goes; with
// no note it says so and sends nothing.
TEST_F(IntegracoesTest, TheMonitoringButtonOnTheNotesTabTakesTheTabsNote)
{
    romaneio(97821, "P");
    notaDoRomaneio(97821, 97821, "I");
    // notaDoRomaneio() has just put the note in list 1. Emptying the list leaves the tab's current
    // note as the source being tested.
    frame::LimpaClausulaIn(1);
    const QString pergunta = QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?");
    whileShown([&](TF_eDoc_Nativo& w) {
        // ASSERT_EQ leaves only this callback, not the whole test; the code after gerenciarNFe()
        // still runs.
        ASSERT_EQ(w.abaAtiva(), w.TabSheetNFe);
        w.BtnMonitoramento->setEnabled(true);
        // Answers are queued before the click that raises the question. The check that none is
        // pending at the end shows that each expected dialog did appear.
        session->dialogs.answer(ui::mrYes, pergunta);
        w.BtnMonitoramentoClick();
        EXPECT_EQ(chamadas, QStringList{"envia 97821 901 1"});
        chamadas.clear();
        // With its query closed the tab has no current note. The confirmation still comes first
        // and the warning after it, so two answers are queued.
        w.Q_NFe->close();
        session->dialogs.answer(ui::mrYes, pergunta);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Atenção! Selecione uma nota para prosseguir!"));
        w.BtnMonitoramentoClick();
        EXPECT_TRUE(chamadas.isEmpty()) << chamadas.join(',').toStdString();
    });
    manager()->gerenciarNFe(97821);
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_P(IntegracoesJanelasTest, TheMonitoringButtonAsksOnlyWhileEnabledAndAnEmptySlotIsTheShipmentsFailure)
{
    romaneio(97801, "P");
    notaDoRomaneio(97801, 97801, "I");
    naJanela([&](edoc::TF_eDoc_Base& w) {
        // No answer is queued for this click, because a disabled button must return without
        // asking.
        w.BtnMonitoramento->setEnabled(false);
        w.BtnMonitoramentoClick();
        EXPECT_TRUE(chamadas.isEmpty());
        w.BtnMonitoramento->setEnabled(true);
        // Answering no must send nothing, which separates the refusal from the yes case below.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"));
        w.BtnMonitoramentoClick();
        EXPECT_TRUE(chamadas.isEmpty());
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"));
        w.BtnMonitoramentoClick();
        EXPECT_EQ(chamadas, QStringList{"envia 97801 901 1"});
        edoc::servicoEnvioViagemRavex() = {};
        w.RichProgresso_->clear();
        w.enviarXMLViagemMonitoramento();
        EXPECT_TRUE(log(w).contains(QStringLiteral("r* Falha ao enviar o XML da Viagem Monitoramento do Romaneio: 97801. Erro: "
                                                   "O serviço de envio da viagem ao monitoramento não está disponível.")))
            << log(w).join('\n').toStdString();
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(IntegracoesTest, TheProgressWriterIsBoldUnlessBlack)
{
    naJanela([&](edoc::TF_eDoc_Base& w) {
        w.RichProgresso_->clear();
        frame::exibirLogProgresso(w.RichProgresso_, QStringLiteral("passo"), kPreto);
        frame::exibirLogProgresso(w.RichProgresso_, QStringLiteral("erro"), kVermelho);
        frame::exibirLogProgresso(w.RichProgresso_, QStringLiteral("certo"), kVerde);
        // A null control must be accepted silently; the three lines checked next show that nothing
        // was added to the log either.
        frame::exibirLogProgresso(nullptr, QStringLiteral("nada"), kVerde);
        EXPECT_EQ(log(w), (QStringList{"p passo", "r* erro", "v* certo"}));
    });
}

// The services' slots: empty, each call names its service.
TEST(IntegracoesFaturamento, AnEmptySlotNamesItsService)
{
    // Returns the exception's text, or an empty string when nothing was thrown, so a call that
    // unexpectedly succeeds fails the comparison. The text is read as UTF-8 because the messages
    // carry accents.
    const auto mensagem = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    QString xml;
    // The program's start (test_main) filled the card module's slot.
    edoc::criacaoCheckoutCartao() = {};
    EXPECT_EQ(mensagem([] { edoc::criarCheckoutCartao(); }), QStringLiteral("O serviço de checkout do cartão não está disponível."));
    EXPECT_EQ(mensagem([] { edoc::EnviarViagemRavex(true, 1, 1); }),
              QStringLiteral("O serviço de envio da viagem ao monitoramento não está disponível."));
    EXPECT_EQ(mensagem([] { edoc::CancelarViagemRavex(1, QStringLiteral("1"), QString(), true, 1); }),
              QStringLiteral("O serviço de cancelamento da viagem no monitoramento não está disponível."));
    EXPECT_EQ(mensagem([&] { edoc::EnviarSafeTrace(xml, true, 1, 1); }),
              QStringLiteral("O serviço de rastreabilidade Safe Trace não está disponível."));
    // The null owner is harmless here: with the slot empty, the call is expected to fail with the
    // service's message and no window is built.
    EXPECT_EQ(mensagem([] { edoc::criarMonitoramentoViagens(nullptr); }),
              QStringLiteral("O serviço de monitoramento de viagens não está disponível."));
    // filled: the module comes through the slot
    struct Modulo : edoc::ICheckoutCartao {
        QString CapturarTransacao(const QString& pedido, QString& json) override
        {
            // The JSON goes back through the reference parameter whatever the order number, while
            // the returned text depends on it: only "77" gives "OK".
            json = QStringLiteral("{}");
            return pedido == QLatin1String("77") ? QStringLiteral("OK") : QStringLiteral("Pedido não foi encontrado, Verifique.");
        }
        QString ConsultarPagamentoCheckoutOrderNumber(const QString&, QString&) override { return QStringLiteral("OK"); }
    };
    edoc::criacaoCheckoutCartao() = [] { return std::make_unique<Modulo>(); };
    QString json;
    // The module is a temporary that is destroyed at the end of this statement; json belongs to
    // the test and can still be checked on the next line.
    EXPECT_EQ(edoc::criarCheckoutCartao()->CapturarTransacao(QStringLiteral("77"), json), QStringLiteral("OK"));
    EXPECT_EQ(json, QStringLiteral("{}"));
    edoc::criacaoCheckoutCartao() = {};
}

// The export itself behind the slot, with the library's stand-in and the fake service, on the demo's shipments
// 4701 (its first order refused by the service) and 4702: the failed shipment's red line, the next one sent.
TEST_F(IntegracoesTest, TheTraceabilityExportThroughTheLibraryAndTheFakeService)
{
    // The demo script is loaded only if its order 4701 is absent, so a database that already has
    // it is not filled twice.
    if (tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = 4701")) == QLatin1String("0")) {
        QFile demo(QStringLiteral(CTE_SOURCE_DIR "/database/demo/470_integracao_rastreabilidade.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        tests::execSql(QString::fromUtf8(demo.readAll()));
    }
    // the send's own connection copies the module database's parameters: they name the test database here
    parametrosDaBaseParaPDV();
    // The user and password must match the ones written to the company's parameters below, since
    // the export takes its credentials from there.
    peers::FakeSafeTraceService fake(QStringLiteral("safetrace.demo"), QStringLiteral("Rastro-Demo-47"));
    // Answers are set per order number: order 4701 is told to fail, and no answers are set for the
    // others.
    fake.setAnswers(QStringLiteral("4701"), {peers::FakeSafeTraceService::Answer::Falha});
    QTemporaryDir pasta;
    // The library is copied into a temporary folder under the file name DLLSafeTrace.so. The
    // folder is deleted with this local, so it has to stay in scope until the export has finished.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CTE_DLL_SAFETRACE), pasta.filePath(QStringLiteral("DLLSafeTrace.so"))));
    integrations::safetrace::pastaBibliotecaSafeTrace() = pasta.path();
    // Puts the real export into the slot in place of the recorder from SetUp(), so this test
    // checks the fake service's requests and the tables instead of chamadas.
    integrations::safetrace::instalarSafeTrace();
    // Both result tables are emptied first, because the final check reads all of
    // talmo_ven.safetrace without a filter. The URL comes from the running fake, so the fake has
    // to exist before this statement.
    tests::execSql(QStringLiteral("DELETE FROM talmo_ven.safetrace; DELETE FROM talmo_ven.safetrace_pedido;"
                                  "UPDATE talmo_ven.parametros SET integra_safe_trace = 1, url_safe_trace = '%1',"
                                  " usuario_safe_trace = 'safetrace.demo', senha_safe_trace = 'Rastro-Demo-47',"
                                  " destinatario_safe_trace = 'qualidade@frigorifico.demo', id_auto_texto_safe_trace = 4701"
                                  " WHERE codigo_empresa = 901")
                       .arg(fake.address()));
    notaDoRomaneio(97801, 4701, "I");
    notaDoRomaneio(97802, 4702, "I");
    QStringList linhas;
    naJanela([&](edoc::TF_eDoc_Base& w) {
        w.RichProgresso_->clear();
        w.enviarXMLSafeTrace();
        linhas = log(w);
    });
    // Clears the global folder setting, as the temporary folder it names disappears when the test
    // ends.
    integrations::safetrace::pastaBibliotecaSafeTrace().clear();
    tests::execSql(QStringLiteral("UPDATE talmo_ven.parametros SET integra_safe_trace = 0 WHERE codigo_empresa = 901;"
                                  "DELETE FROM talmo.notificacao WHERE tabela = 'TALMO_VEN.SAFETRACE'"));

    // The expected line carries each layer's prefix in turn: the log line with shipment 4701, the
    // export's own failure text, then the service's reason and the order number.
    EXPECT_TRUE(linhas.contains(QStringLiteral(
        "r* Falha ao enviar o XML da Safe Trace do Romaneio: 4701. Erro: Falha no envio do XML. Erro: falha no "
        "processamento do pedido 4701: lote de abate não cadastrado Pedido: 4701")))
        << linhas.join('\n').toStdString();
    EXPECT_EQ(linhas.count(QStringLiteral("v* Envio do XML Concluído!")), 1) << linhas.join('\n').toStdString();
    QStringList pedidos;
    for (const peers::SafeTraceRequest& r : fake.requests())
        pedidos << r.numeroPedido;
    pedidos.sort();
    // These are order numbers, not shipment numbers. The refused order 4701 counts as a request
    // too, and order 4702 must not have been requested.
    EXPECT_EQ(pedidos, (QStringList{"4701", "4703", "4704"}));
    // Each exported shipment leaves its number and situation: the failed 4701 stays at "P" and the
    // sent 4702 ends at "E".
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT string_agg(sequencial_romaneio || situacao, ',' ORDER BY 1)"
                                               " FROM talmo_ven.safetrace")),
              QStringLiteral("4701P,4702E"));
}

} // namespace integracoes_faturamento_test
