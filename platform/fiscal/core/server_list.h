#pragma once
#include <QMap>
#include <QString>

namespace fiscal {

// The tax authorities' addresses, kept as data (an INI file): section [UF] gives each state's authoriser;
// a section "<authoriser>.<tpAmb>" (tpAmb 1 production, 2 homologation) gives each web service's address
// by its service name (CTeRecepcaoSincV4, ...) and the QR-code address under "QRCode". The contingency
// servers are the authorisers "SVC-RS" and "SVC-SP"; section [SVC] gives the one that serves each state.
class ServerList {
public:
    // Throws FiscalError when the file cannot be read.
    static ServerList load(const QString& file);

    const QString& fileName() const { return file_; }
    // The authoriser of a state (sigla, e.g. "SP"); empty when the list has none.
    QString authoriser(const QString& uf) const;
    // The address of a service; throws FiscalError naming the service, authoriser and environment when
    // the list has none.
    QString address(const QString& authoriser, int tpAmb, const QString& service) const;
    QString qrCodeAddress(const QString& uf, int tpAmb) const;
    // The contingency server of a state ("SVC-RS" or "SVC-SP"); empty when the list does not say.
    QString contingencyServer(const QString& uf) const;

private:
    QString file_;
    QMap<QString, QString> authorisers_;             // UF -> authoriser
    QMap<QString, QString> contingency_;             // UF -> SVC-RS or SVC-SP
    QMap<QString, QMap<QString, QString>> services_; // "authoriser.tpAmb" (upper case) -> service (upper) -> URL
};

// IBGE state codes and siglas ("35" <-> "SP"); empty when unknown.
QString ufSigla(const QString& code);
QString ufCode(const QString& sigla);

} // namespace fiscal
