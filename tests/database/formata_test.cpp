// CNPJ and CPF as the register keeps them (talmo.formata_cnpj, talmo.formata_cpf).
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

namespace {

TEST(FormataCnpjCpf, FormatsTheDigitsAndLeavesAnythingElseAsItIs)
{
    tests::RawConnection conn;
    // Shorter digit strings are filled with zeros on the left: 13 digits become a 14-digit CNPJ
    // and 10 become an 11-digit CPF, after outer blanks are dropped. Too many digits, or a letter,
    // bring the text back unchanged.
    const struct {
        const char* funcao;
        const char* texto; // nullptr: null
        const char* esperado;
    } casos[] = {
        {"formata_cnpj", "11222333000181", "11.222.333/0001-81"},
        {"formata_cnpj", "11.222.333/0001-81", "11.222.333/0001-81"}, // already formatted
        {"formata_cnpj", " 6539526000120 ", "06.539.526/0001-20"},    // a lost leading zero
        {"formata_cnpj", "112223330001810", "112223330001810"},       // 15 digits
        {"formata_cnpj", "ISENTO", "ISENTO"},
        {"formata_cnpj", "", ""},
        {"formata_cnpj", nullptr, ""},
        {"formata_cpf", "52998224725", "529.982.247-25"},
        {"formata_cpf", "529.982.247-25", "529.982.247-25"},
        {"formata_cpf", "1234567890", "012.345.678-90"},
        {"formata_cpf", "11222333000181", "11222333000181"}, // a CNPJ
        {"formata_cpf", "52998224725X", "52998224725X"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conn.value(QStringLiteral("select coalesce(talmo.%1($1), '')").arg(QLatin1String(c.funcao)),
                             {c.texto ? QString::fromUtf8(c.texto) : QString()}),
                  QString::fromUtf8(c.esperado))
            << c.funcao << " " << (c.texto ? c.texto : "(null)");
}

} // namespace
