/*
 * Loads a company's electronic-document parameters into one process-wide record and creates the
 * manager that its MENSAGEIRO calls for. criarGerenciadorEdoc loads first, because both the choice
 * of manager and the component set-up read that record. The new manager is returned to the caller
 * and also noted in a global for its class, which activeNativeManager and activeServerManager hand
 * out. Those globals own nothing.
 */
#include "edoc/api/document_manager_factory.h"
#include "edoc/api/component_setup.h"
#include "edoc/api/native_manager.h"
#include "edoc/api/server_manager.h"
#include "platform/db/query.h"
#include <stdexcept>

namespace edoc {

namespace {

ParametrosEdoc& settings()
{
    static ParametrosEdoc s;
    return s;
}

// The company's row of the electronic-document parameters (none when the company has no row).
std::unique_ptr<db::Query> abreParametros(double codigoEmpresa)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Q_ParametrosEdoc"));
    // The left join keeps a company whose UF has no row in ESTADO; the inner one drops parameters
    // without a company.
    q->setSql(QStringList{
        QStringLiteral("SELECT E.UF,"),
        QStringLiteral("       TALMO.SO_NUMERO(E.CGC) CNPJ,"),
        QStringLiteral("       P.ARQUIVO_SERVIDORES_HOM ArquivoServidoresHom,"),
        QStringLiteral("       P.ARQUIVO_SERVIDORES_PROD ArquivoServidoresProd,"),
        QStringLiteral("       P.DIRETORIO_ESQUEMAS DiretorioEsquemas,"),
        QStringLiteral("       P.DIRETORIO_TEMPLATES DiretorioTemplates,"),
        QStringLiteral("       P.DIRETORIO_LOG DiretorioLog,"),
        QStringLiteral("       P.DIRETORIO_XML_DEST Destinatario,"),
        QStringLiteral("       P.TIPO_CERTIFICADO TipoCertificado,"),
        QStringLiteral("       P.CAMINHO_CERTIFICADO CaminhoCertificado,"),
        QStringLiteral("       P.SENHA_CERTIFICADO SenhaCertificado,"),
        QStringLiteral("       P.IDENTIFICACAO_AMBIENTE_NFE Ambiente,"),
        QStringLiteral("       P.MENSAGEIRO,"),
        QStringLiteral("       ES.FUSO_HORARIO,"),
        QStringLiteral("       P.ARQUIVO_LOGO"),
        QStringLiteral("  FROM TALMO_NFE.PARAMETROS P"),
        QStringLiteral("  JOIN TALMO_FIS.EMPRESA E ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"),
        QStringLiteral("  LEFT JOIN TALMO_MAT.ESTADO ES ON E.UF = ES.UF"),
        QStringLiteral(" WHERE P.CODIGO_EMPRESA = :P_CODIGO_EMPRESA"),
    });
    q->paramByName(QStringLiteral("P_CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q->open();
    return q;
}

// The manager of each class created last. A manager clears its global when it goes, so neither dangles.
NativeManager*& nativeGlobal()
{
    // Returned by reference to the pointer, so that callers both read and assign the global
    // through the same call.
    static NativeManager* manager = nullptr;
    return manager;
}

ServerManager*& serverGlobal()
{
    static ServerManager* manager = nullptr;
    return manager;
}

template <class Contract>
Contract* contractOf(const IImplementsEdocRef& manager, const QString& window)
{
    // The pointer returned is borrowed from manager and lasts no longer than the object behind it.
    // A null manager ends in the same exception, since the cast of a null pointer gives null.
    auto* contract = dynamic_cast<Contract*>(manager.get());
    if (!contract)
        throw std::logic_error(QStringLiteral("%1 não implementa o contrato do gerenciador").arg(window).toStdString());
    return contract;
}

} // namespace

NativeManager::~NativeManager()
{
    // The test matters when managers overlap: if B was created after A, the global points to B,
    // and destroying A must not clear it.
    if (nativeGlobal() == this)
        nativeGlobal() = nullptr;
}

ServerManager::~ServerManager()
{
    if (serverGlobal() == this)
        serverGlobal() = nullptr;
}

NativeManager* activeNativeManager() { return nativeGlobal(); }

ServerManager* activeServerManager() { return serverGlobal(); }

// Gives a reference to the shared record, not a copy: after the next carregarParametrosEdoc it
// shows the other company's values.
const ParametrosEdoc& parametrosEdoc() { return settings(); }

void carregarParametrosEdoc(double CodigoEmpresa)
{
    // The query opens before the record is touched, so a database error there leaves the earlier
    // parameters whole.
    auto q = abreParametros(CodigoEmpresa);
    ParametrosEdoc& s = settings();
    s.mensageiro = q->fieldByName(QStringLiteral("MENSAGEIRO")).asString();
    s.cnpj = q->fieldByName(QStringLiteral("CNPJ")).asString();
    s.uf = q->fieldByName(QStringLiteral("UF")).asString();
    s.caminhoCertificado = q->fieldByName(QStringLiteral("CaminhoCertificado")).asString();
    s.senhaCertificado = q->fieldByName(QStringLiteral("SenhaCertificado")).asString();
    s.arquivoLogo = q->fieldByName(QStringLiteral("arquivo_logo")).asString();
}

QString lerMensageiro(int CodigoEmpresa)
{
    // Reads the column from a query of its own, so the shared record keeps the company it was
    // loaded for.
    return abreParametros(CodigoEmpresa)->fieldByName(QStringLiteral("MENSAGEIRO")).asString();
}

IImplementsEdocRef criarGerenciadorEdoc(double CodigoEmpresa)
{
    carregarParametrosEdoc(CodigoEmpresa);
    // The comparison is exact: "M" takes the server manager, while "m", an empty value or anything
    // else takes the native one.
    if (settings().mensageiro == QLatin1String("M")) {
        IImplementsEdocRef manager = eDocCreation().create();
        serverGlobal() = contractOf<ServerManager>(manager, eDocCreation().windowName());
        return manager;
    }
    // A native manager frees itself on close; its global is never freed here.
    nativeGlobal() = nullptr;
    // The global is already null here, so a failure in create or in the contract check leaves no
    // native manager active.
    IImplementsEdocRef manager = eDocNativoCreation().create();
    NativeManager* native = contractOf<NativeManager>(manager, eDocNativoCreation().windowName());
    // Set before the three set-ups, so activeNativeManager() already answers while they run.
    nativeGlobal() = native;
    try {
        configurarComponenteNFe(native->spdNFe());
        configurarComponenteCTe(native->spdCTe());
        configurarComponenteMDFe(native->spdMDFe());
    } catch (...) {
        // Cleared before the window is released, so activeNativeManager() no longer hands out a
        // manager that is being given up. The exception then goes on to the caller.
        nativeGlobal() = nullptr;
        native->releaseWindow();
        throw;
    }
    return manager;
}

frame::CreationPoint<IImplementsEdocRef>& eDocCreation()
{
    // A local static is built at the first call, so code that reaches the point during another
    // file's static initialisation finds it ready.
    static frame::CreationPoint<IImplementsEdocRef> point(QStringLiteral("TF_eDoc"));
    return point;
}

frame::CreationPoint<IImplementsEdocRef>& eDocNativoCreation()
{
    static frame::CreationPoint<IImplementsEdocRef> point(QStringLiteral("TF_eDoc_Nativo"));
    return point;
}

} // namespace edoc
