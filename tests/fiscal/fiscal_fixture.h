// TX2 texts of small CTe, and a component set up in a temporary folder (configuration file, server list,
// test A1 certificate) with the published schemas read in place.
#pragma once
#include "platform/fiscal/cte/tspd_cte.h"
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace fiscaltest {

// A CTe TX2 text: the main block's fields in order and the groups after it.
struct CteText {
    std::vector<std::pair<QString, QString>> fields;
    QStringList groups; // lines after "salvarCTe"

    void set(const QString& name, const QString& value); // replaces or appends
    void remove(const QString& name);
    QString value(const QString& name) const;
    void addGroup(const QString& word, const std::vector<std::pair<QString, QString>>& groupFields);
    QString text() const; // with "Formato=tx2" in front, CR LF line ends
    QString key() const;  // the 44 digits of id_3
};

// The name the 4.00 layout asks of sender, dispatcher, receiver and addressee in homologation.
extern const char* const homologationName;

// A normal road CTe of the 4.00 layout in homologation (its parties named as that asks), from SP to PR, one NFe, ICMS 00, one component,
// one cargo quantity and the vehicle and driver observations, as the manager writes it.
CteText normalCte(int number = 123);
QString withCheckDigit(const QString& key43);
// The test's clock as the layouts write a date-time, in the emitter's zone (-03:00), moved by seconds: what a
// CTe's emission (a minute ago) and its events (now) are dated with.
QString layoutTime(int seconds = 0);
// normalCte's emission time (fixed once per executable), moved by seconds, as the layouts write it.
QString emissionTime(int seconds);
// The emission date of normalCte as the DACTE prints it ("dd/MM/yyyy HH:mm:ss").
QString printedEmission();

extern const char* const testPassword;

// A folder with cteConfig.ini, the server list and the A1 file, and a component loaded from it.
class ComponentSetup {
public:
    explicit ComponentSetup(const QString& serverAddress = QStringLiteral("https://127.0.0.1:9"));
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString certificateFile() const { return path(QStringLiteral("a1.pfx")); }
    QString legacyCertificateFile() const { return path(QStringLiteral("a1-legado.pfx")); }
    QString xmlFolder() const { return path(QStringLiteral("xml")); }
    fiscal::TspdCTe& cte() { return *cte_; }
    std::unique_ptr<fiscal::TspdCTe> newComponent() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<fiscal::TspdCTe> cte_;
};

} // namespace fiscaltest
