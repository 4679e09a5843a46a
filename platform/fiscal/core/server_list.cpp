/*
 * Reads the address list into three maps and answers lookups from them without going back to the
 * file. Section names and keys are put in upper case on loading and again on each lookup, so
 * letter case in the file or the caller does not matter; both sides must keep doing so. A normal
 * lookup takes two steps, from state to authoriser and from authoriser, environment and service to
 * the address.
 */
#include "platform/fiscal/core/server_list.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/sys/ini_file.h"
#include <QFileInfo>
#include <utility>

namespace fiscal {

namespace {

// Searched in both directions by the two functions below, so codes and siglas must each stay
// unique.
const std::pair<const char*, const char*> states[] = {
    {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"}, {"17", "TO"},
    {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"}, {"26", "PE"}, {"27", "AL"},
    {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"}, {"33", "RJ"}, {"35", "SP"}, {"41", "PR"},
    {"42", "SC"}, {"43", "RS"}, {"50", "MS"}, {"51", "MT"}, {"52", "GO"}, {"53", "DF"},
};

} // namespace

// The match is exact: "35" gives "SP", while "99" gives an empty string.
QString ufSigla(const QString& code)
{
    for (const auto& [c, s] : states)
        if (code == QLatin1String(c))
            return QString::fromLatin1(s);
    return {};
}

// Ignores letter case, so "sp" and "SP" both give "35".
QString ufCode(const QString& sigla)
{
    for (const auto& [c, s] : states)
        if (sigla.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c);
    return {};
}

ServerList ServerList::load(const QString& file)
{
    if (file.isEmpty())
        throw FiscalError(QStringLiteral(
            "Lista de servidores não configurada (chave ArquivoServidores do arquivo de configuração do componente)"));
    if (!QFileInfo(file).isFile())
        throw FiscalError(QStringLiteral("Lista de servidores não encontrada: %1").arg(file));
    sys::IniFile ini(file);
    ServerList list;
    list.file_ = file;
    for (const QString& section : ini.sections()) {
        // These two sections map states rather than services, so they go to their own maps and
        // skip the service table.
        if (section.compare(QLatin1String("UF"), Qt::CaseInsensitive) == 0
            || section.compare(QLatin1String("SVC"), Qt::CaseInsensitive) == 0) {
            QMap<QString, QString>& map =
                section.compare(QLatin1String("UF"), Qt::CaseInsensitive) == 0 ? list.authorisers_ : list.contingency_;
            // Spellings of a key that differ only in case share one entry, the later value
            // replacing the earlier.
            for (const QString& key : ini.keys(section))
                map[key.toUpper()] = ini.readString(section, key).trimmed();
            continue;
        }
        // The entry is created when first named; sections whose names differ only in case are
        // merged into it.
        QMap<QString, QString>& services = list.services_[section.toUpper()];
        for (const QString& key : ini.keys(section))
            services[key.toUpper()] = ini.readString(section, key).trimmed();
    }
    return list;
}

QString ServerList::authoriser(const QString& uf) const { return authorisers_.value(uf.toUpper()); }

QString ServerList::address(const QString& authoriser, int tpAmb, const QString& service) const
{
    // Authoriser "SP", tpAmb 2 and service "CTeStatusServicoV4" look up section "SP.2" and key
    // "CTESTATUSSERVICOV4". An absent section, an absent key and an empty address all come out as
    // an empty string and raise the same error.
    const QString section = QStringLiteral("%1.%2").arg(authoriser).arg(tpAmb);
    const QString url = services_.value(section.toUpper()).value(service.toUpper());
    if (url.isEmpty())
        throw FiscalError(
            QStringLiteral(
                "Endereço do serviço %1 do autorizador %2 (ambiente %3) não encontrado na lista de servidores %4")
                .arg(service, authoriser.isEmpty() ? QStringLiteral("(nenhum)") : authoriser,
                     tpAmb == 1 ? QStringLiteral("produção") : QStringLiteral("homologação"), file_));
    return url;
}

QString ServerList::contingencyServer(const QString& uf) const { return contingency_.value(uf.toUpper()); }

QString ServerList::qrCodeAddress(const QString& uf, int tpAmb) const
{
    // Uses the state's authoriser, as the services do, but a missing address comes back empty
    // instead of throwing, so the caller has to test for it.
    const QString section = QStringLiteral("%1.%2").arg(authoriser(uf)).arg(tpAmb);
    return services_.value(section.toUpper()).value(QStringLiteral("QRCODE"));
}

} // namespace fiscal
