// The document-server manager as the register gets it for a company of messenger "M", over the real
// database and the fake document server on 127.0.0.1.
#pragma once
#include <QElapsedTimer>
#include "edoc/server/tf_edoc.h"
#include "platform/ui/button.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/peers/fake_document_server.h"

namespace edoctest {

using edoc::TF_eDoc;

inline const char* const kSenhaManager = "s3nh@-manager";

// The account of the CTe's emitter: another CNPJ than the company's.
inline peers::ManagerAccount contaServidor()
{
    return {QString::fromLatin1(cnpj902), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
            QString::fromLatin1(kSenhaManager)};
}
// The company's own account (its notes and manifests are filed under it).
inline peers::ManagerAccount contaDaEmpresa()
{
    return {QString::fromLatin1(cnpj901), QStringLiteral("GRUPO1"), QStringLiteral("usuario.edoc"),
            QString::fromLatin1(kSenhaManager)};
}
// Company 901 on the document server's road, the server on this port.
inline void apontarServidor(int p)
{
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1',"
                                  " edoc_porta = %1, edoc_grupo = 'GRUPO1', edoc_usuario = 'usuario.edoc',"
                                  " edoc_senha = '%2', edoc_delimitador = '|' WHERE codigo_empresa = 901")
                       .arg(p)
                       .arg(QLatin1String(kSenhaManager)));
}

// While it lives, company 901 of a native suite takes the document server's window (a fake answering its modes
// and status); its messenger back afterwards.
class EstradaDoServidor {
public:
    EstradaDoServidor()
        : anterior_(tests::queryValue(QStringLiteral("SELECT mensageiro FROM talmo_nfe.parametros WHERE codigo_empresa = 901")))
        , fake(contaDaEmpresa(), QStringLiteral("|"))
    {
        fake.setCertificateExpiry(QDateTime::currentDateTime().addDays(365), QString::fromLatin1(cnpj901));
        apontarServidor(fake.port());
    }
    ~EstradaDoServidor()
    {
        tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = NULLIF('%1', '') WHERE codigo_empresa = 901")
                           .arg(anterior_));
    }
    EstradaDoServidor(const EstradaDoServidor&) = delete;
    EstradaDoServidor& operator=(const EstradaDoServidor&) = delete;

private:
    QString anterior_;

public:
    peers::FakeDocumentServer fake;
};

// The next server window's look: after its entry status, then closed.
inline void naProximaJanelaServidor(ui::testing::ScriptedSession& session, std::function<void(TF_eDoc&)> look)
{
    session.modal.once("TF_eDoc", [look = std::move(look)](ui::Form& f) {
        auto& w = static_cast<TF_eDoc&>(f);
        esperaStatusDaEntrada(w);
        look(w);
        w.B_SairClick();
    });
}

// A suite's cases on both windows: the parameter false the native window, true the document server's (the suite
// reads servidor_).
template <class Suite>
class NasDuasJanelas : public Suite, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Suite::SetUp();
        this->servidor_ = this->GetParam();
    }
};
inline std::string nomeDaJanela(const ::testing::TestParamInfo<bool>& i) { return i.param ? "Servidor" : "Nativa"; }

class ServerManagerTest : public NativeManagerTest {
protected:
    static void SetUpTestSuite()
    {
        NativeManagerTest::SetUpTestSuite();
        parametrosDaBaseParaPDV();
    }
    void SetUp() override
    {
        NativeManagerTest::SetUp();
        fake = std::make_unique<peers::FakeDocumentServer>(conta(), QStringLiteral("|"));
        fake->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), QString::fromLatin1(cnpj901));
        porta(fake->port());
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES"
            " (97009, 97009, 'TRANSPORTADORA FILIAL', '44.555.666/0001-72') ON CONFLICT DO NOTHING"));
    }
    void TearDown() override
    {
        fake.reset();
        NativeManagerTest::TearDown();
    }

    // The fake again, with the company's own account (the notes and manifests are filed under it).
    void servidorDaEmpresa()
    {
        fake = std::make_unique<peers::FakeDocumentServer>(contaDaEmpresa(), QStringLiteral("|"));
        fake->setCertificateExpiry(QDateTime::currentDateTime().addDays(365), QString::fromLatin1(cnpj901));
        porta(fake->port());
    }
    static peers::ManagerAccount conta() { return contaServidor(); }
    static void porta(int p) { apontarServidor(p); }
    // A CTe of company 901 in typing, released, emitted by the carrier of the account.
    static void cteDaFilial(int id)
    {
        cte(id, QStringLiteral("D"), 1);
        tests::execSql(QStringLiteral("UPDATE talmo_fis.cte SET emitente_id_entidade = 97009 WHERE id_cte = %1").arg(id));
    }
    // The status the window asks once shown, read; "Atualiza" given back as its timer would give it.
    static void statusDaEntradaLido(TF_eDoc& w)
    {
        QElapsedTimer espera;
        espera.start();
        while (w.statusDaEntradaPendente() && espera.elapsed() < 3000)
            ui::testing::processEvents();
        EXPECT_FALSE(w.statusDaEntradaPendente());
        w.btnAtualizaStatus->setEnabled(true);
    }
    // While shown: look at the window, then close it as "&Sair" does.
    void whileServerShown(std::function<void(TF_eDoc&)> look)
    {
        session->modal.once("TF_eDoc", [look](ui::Form& f) {
            auto& w = static_cast<TF_eDoc&>(f);
            look(w);
            w.B_SairClick();
        });
    }
    static TF_eDoc* server(const edoc::IImplementsEdocRef& m) { return dynamic_cast<TF_eDoc*>(m.get()); }
    static QStringList abasVisiveis(const edoc::TF_eDoc_Base& w)
    {
        QStringList out;
        for (int i = 0; i < w.PageControl1->pageCount(); ++i)
            if (w.PageControl1->page(i)->tabVisible())
                out << w.PageControl1->page(i)->name();
        return out;
    }
    // The requests of kind/operation that passed the fake's checks, by their targets.
    QStringList targets(const QString& kind, const QString& operation) const
    {
        QStringList out;
        for (const peers::ManagerRequest& r : fake->requests())
            if (r.problem.isEmpty() && r.kind == kind && r.operation == operation)
                out << r.target;
        return out;
    }

    std::unique_ptr<peers::FakeDocumentServer> fake;
};

} // namespace edoctest
