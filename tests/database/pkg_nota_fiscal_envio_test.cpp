// The note's times as the NFe layout writes them: the instant in the state's zone with its true offset, whatever
// zone the server's sessions run in.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// Seconds between a layout date-time and the server's clock.
const char* const kDesvio = "select abs(extract(epoch from ($1::timestamptz - clock_timestamp())))::integer";

} // namespace

// A contingency entered on a server whose sessions run in UTC (or in Tokyo) for a company in MS is written
// as the same instant in -04:00: not the server's wall clock labelled -04:00.
TEST(PkgNotaFiscalEnvio, TheContingencyTimeIsTheInstantInTheStatesZone)
{
    for (const char* zona : {"UTC", "Asia/Tokyo", "America/Campo_Grande"}) {
        SCOPED_TRACE(zona);
        RawConnection conn;
        conn.exec("begin");
        conn.exec(QStringLiteral("set local time zone '%1'").arg(QLatin1String(zona)));
        conn.exec("insert into talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, chave_acesso) values "
                  "(955001, 1, '50261211222333000181550010000010011200110010')");
        conn.exec("call pkg_nota_fiscal.setarformaemissao(955001, 6, 'Falha de comunicacao')");
        const QString dhCont = conn.value("select pkg_nota_fiscal.data_hora_layout(contingencia_data::timestamptz, "
                                          "'-04:00') from talmo_nfe.nota_fiscal where id_nota_fiscal = 955001");
        EXPECT_TRUE(dhCont.endsWith(QLatin1String("-04:00"))) << dhCont.toStdString();
        EXPECT_EQ(dhCont.size(), 25) << dhCont.toStdString();
        EXPECT_LE(conn.value(kDesvio, {dhCont}).toInt(), 60) << dhCont.toStdString();
        conn.exec("rollback");
    }
}

TEST(PkgNotaFiscalEnvio, AnInstantInEachOffsetAndTheSessionsWhenTheZoneIsNone)
{
    RawConnection conn;
    conn.exec("set time zone 'UTC'");
    const struct {
        const char* fuso;
        const char* texto;
    } casos[] = {
        {"-04:00", "2026-12-01T05:30:00-04:00"},
        {"-03:00", "2026-12-01T06:30:00-03:00"},
        {"+05:30", "2026-12-01T15:00:00+05:30"},
        {"-05:00", "2026-12-01T04:30:00-05:00"},
        {"BRT", "2026-12-01T09:30:00+00:00"}, // not an offset: the session's
        {"", "2026-12-01T09:30:00+00:00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conn.value("select pkg_nota_fiscal.data_hora_layout(timestamptz '2026-12-01 09:30:00+00', $1)", {c.fuso}),
                  QLatin1String(c.texto))
            << c.fuso;
    EXPECT_EQ(conn.value("select coalesce(pkg_nota_fiscal.data_hora_layout(null, '-04:00'), 'null')"), "null");
    conn.exec("set time zone 'America/Sao_Paulo'");
    EXPECT_EQ(conn.value("select pkg_nota_fiscal.data_hora_layout(timestamptz '2026-12-01 09:30:00+00', null)"),
              "2026-12-01T06:30:00-03:00");
}
