#pragma once
#include "platform/fiscal/core/component_config.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace fiscal {

class Certificate;
struct TEmailSettings;
class ServerList;

// Emission modes of the components (NFe: normal, SVC-AN, SVC-RS, EPEC; CTe: normal, FS-DA, SVC-RS,
// SVC-SP, EPEC, NFF; MDFe: normal, contingency).
enum TModoOperacao { moNormal, moSVCAN, moSVCRS, moSVCSP, moEPEC, moFSDA, moNFF, moContingencia };

// Printing settings of a component; the prints read the logo from here.
struct PrintSettings {
    QString LogotipoEmitente;
};

// What every fiscal-document component shares: configuration file, company, certificate, environment and
// mode, folders, the server list and the schema folder.
class FiscalComponent {
public:
    FiscalComponent();
    virtual ~FiscalComponent();
    FiscalComponent(const FiscalComponent&) = delete;
    FiscalComponent& operator=(const FiscalComponent&) = delete;

    // Reads the component's configuration file (section [Componente]); keys present override the
    // current settings (LogotipoEmitente those of the printing settings), other sections are not read.
    // Throws FiscalError for an unreadable file.
    void LoadConfig(const QString& file);

    // Kept for the callers; the component never updates its server list by itself.
    bool AtualizarArquivoServidores() const { return config_.atualizarArquivoServidores; }
    void setAtualizarArquivoServidores(bool on) { config_.atualizarArquivoServidores = on; }

    QString CNPJ() const { return cnpj_; }
    void setCNPJ(const QString& cnpj) { cnpj_ = cnpj; }
    QString UF() const { return uf_; }
    void setUF(const QString& uf) { uf_ = uf; }
    QString CaminhoCertificado() const { return config_.caminhoCertificado; }
    void setCaminhoCertificado(const QString& path);
    // Write-only: the password is kept in memory for reading the certificate and never shown.
    void setSenhaCertificado(const QString& password);

    // 0 production, 1 homologation (messages carry tpAmb 1 and 2).
    int Ambiente() const { return config_.ambiente; }
    void setAmbiente(int ambiente) { config_.ambiente = ambiente; }
    int tpAmb() const { return config_.ambiente == 0 ? 1 : 2; }

    TModoOperacao ModoOperacao() const { return modo_; }
    void setModoOperacao(TModoOperacao modo) { modo_ = modo; }

    // The certificate's expiry (UTC); none without a certificate path. Reads the certificate when it has
    // not been read yet (a wrong password or missing file raises FiscalError).
    QDateTime VencimentoCertificado();

    // The authority's status reply for the component's UF and mode. The components whose transmission
    // has not come yet raise FiscalError saying so.
    virtual QString StatusDoServico();
    // The contingency server of the component's UF by the server list ("SVC-RS", "SVC-SP"); empty when
    // the list names none. Throws FiscalError when the list cannot be read.
    QString ServidorContingencia();

    QString DiretorioTemplates() const { return config_.diretorioTemplates; }
    void setDiretorioTemplates(const QString& dir) { config_.diretorioTemplates = dir; }

    const ComponentConfig& config() const { return config_; }

protected:
    // The component's printing settings (DanfeSettings, DacteSettings …); none in the base.
    virtual PrintSettings* printSettings() { return nullptr; }
    virtual TEmailSettings* emailSettings() { return nullptr; }
    // One message with the e-mail settings' body and the files attached in their order (empty names
    // skipped), through the settings' SMTP server with the component's time-outs. Throws FiscalError: the
    // failure's text after the given one, naming the server and its answer, never the password.
    void enviarEmail(const QStringList& anexos, const QString& falha);
    // The certificate, read at first use and kept until the path or the password changes.
    const Certificate& certificate();
    const ServerList& servers();
    // The server a message of the state goes to: the contingency server when one is given (refused, before any
    // send, when the list gives the state to the other one), else the state's authoriser.
    QString serverFor(const QString& uf, const QString& contingency);
    // Refuses to send while the folder of the authorised files (named by its property) is unset or missing.
    void checkXmlFolder(const char* property) const;
    // A schema file of the configured schema folder; throws FiscalError when no folder is configured.
    QString schemaFile(const QString& name) const;

    ComponentConfig config_;

private:
    QString cnpj_;
    QString uf_;
    QString senha_;
    TModoOperacao modo_ = moNormal;
    std::unique_ptr<Certificate> certificate_;
    std::unique_ptr<ServerList> servers_;
    QString serversFile_;
};

} // namespace fiscal
