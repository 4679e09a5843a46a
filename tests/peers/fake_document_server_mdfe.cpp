#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/peers/fake_document_server.h"
#include <QDateTime>
#include <QRegularExpression>
#include <map>
#include <mutex>

namespace peers {

struct FakeMDFe::State {
    struct Manifesto {
        QString protocolo, situacao;
        std::vector<Condutor> condutores;
    };
    FakeDocumentServer* server = nullptr;
    mutable std::mutex mutex;
    std::map<QString, Manifesto> manifestos;
    qlonglong protocolos = 0;

    // The error form (the server's lock is held: its own erro would take it again).
    QString erro(const QString& nome, const QString& mensagem) const
    {
        const QString d = server->delimitador();
        return QStringLiteral("EXCEPTION") + d + nome + d + mensagem;
    }
    QString recusa(const QString& mensagem) const { return erro(QStringLiteral("EspdManMDFeEventoException"), mensagem); }

    QString inccond(const ManagerRequest& r)
    {
        const QString chave = r.field(QStringLiteral("ChaveNota"));
        const auto m = manifestos.find(chave);
        if (m == manifestos.end())
            return recusa(QStringLiteral("MDFe não encontrado: ") + chave);
        if (m->second.situacao != QLatin1String("AUTORIZADA"))
            return recusa(QStringLiteral("MDFe não autorizado: ") + m->second.situacao);
        if (r.field(QStringLiteral("NumProtocolo")) != m->second.protocolo)
            return recusa(QStringLiteral("Protocolo de autorização não confere"));
        if (r.field(QStringLiteral("SequenciaEvento")) != QLatin1String("1")
            || r.field(QStringLiteral("Documento")) != QLatin1String("ICO"))
            return recusa(QStringLiteral("Evento não suportado"));
        const QString dh = r.field(QStringLiteral("DHEvento"));
        static const QRegularExpression formaDh(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$"));
        if (!formaDh.match(dh).hasMatch() || !QDateTime::fromString(dh, Qt::ISODate).isValid())
            return recusa(QStringLiteral("Data e hora do evento inválida: ") + dh);
        const QString nome = r.field(QStringLiteral("NomeCondutor")).trimmed();
        QString cpf = r.field(QStringLiteral("CPFCondutor"));
        cpf.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
        if (nome.isEmpty())
            return recusa(QStringLiteral("Nome do condutor não informado"));
        static const QRegularExpression onzeDigitos(QStringLiteral("^\\d{11}$"));
        if (!onzeDigitos.match(cpf).hasMatch())
            return recusa(QStringLiteral("CPF do condutor inválido: ") + r.field(QStringLiteral("CPFCondutor")));
        for (const Condutor& c : m->second.condutores)
            if (c.cpf == cpf)
                return erro(QStringLiteral("EspdManMDFeEventoDuplicado"),
                            QStringLiteral("Condutor já incluído: protocolo ") + c.protocolo);
        const QString protocolo = QStringLiteral("9%1").arg(++protocolos, 14, 10, QChar(u'0'));
        m->second.condutores.push_back({chave, nome, cpf, dh, protocolo});
        const QString d = server->delimitador();
        return QStringLiteral("135") + d + protocolo + d + QStringLiteral("Evento registrado e vinculado a MDF-e");
    }
};

FakeMDFe::FakeMDFe(FakeDocumentServer& server)
    : d_(std::make_shared<State>())
{
    d_->server = &server;
    const std::weak_ptr<State> w = d_;
    FakeDocumentServer::Operation inccond;
    inccond.method = QStringLiteral("POST");
    inccond.fields = {"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento", "Documento", "NomeCondutor",
                      "CPFCondutor"};
    inccond.answer = [w](const ManagerRequest& r) {
        const auto s = w.lock();
        if (!s)
            return QString();
        const std::lock_guard vez(s->mutex);
        return s->inccond(r);
    };
    server.defineOperation(QStringLiteral("mdfe"), QStringLiteral("inccond"), inccond);
}

FakeMDFe::~FakeMDFe() = default;

void FakeMDFe::addManifesto(const QString& chave, const QString& protocolo, const QString& situacao)
{
    const std::lock_guard vez(d_->mutex);
    if (d_->manifestos.count(chave))
        throw std::logic_error("FakeMDFe: manifesto já cadastrado");
    d_->manifestos[chave] = {protocolo, situacao, {}};
}

QString FakeMDFe::situacao(const QString& chave) const
{
    const std::lock_guard vez(d_->mutex);
    const auto m = d_->manifestos.find(chave);
    return m == d_->manifestos.end() ? QString() : m->second.situacao;
}

std::vector<FakeMDFe::Condutor> FakeMDFe::condutores(const QString& chave) const
{
    const std::lock_guard vez(d_->mutex);
    const auto m = d_->manifestos.find(chave);
    return m == d_->manifestos.end() ? std::vector<Condutor>{} : m->second.condutores;
}

} // namespace peers
