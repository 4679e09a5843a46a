/*
 * Checks reading and writing of INI files against exact bytes on disk. The fixture writes a file
 * into a temporary folder, a sys::IniFile reads or changes it, and the tests compare the values
 * returned or the file's raw contents. The cases cover lookup rules, preservation of untouched
 * lines and the encoding of old and new files.
 */
#include "platform/sys/ini_file.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) { return tests::writeFile(dir.filePath("settings.ini"), bytes); }
    static QByteArray contents(const QString& path) { return tests::readFile(path); }
    // gtest builds a new fixture for each test, so the tests cannot see one another's
    // settings.ini.
    QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsAsWindowsDoes)
{
    const QString path = write("; comment\r\n"
                               "orphan=1\r\n"
                               "[Geral]\r\n"
                               "  Nome =  Filial Sul  \r\n"
                               "nome=second\r\n"
                               "Quoted=\"  padded  \"\r\n"
                               "Porta=8080\r\n"
                               "Hex=$1F\r\n"
                               "Ativo=1\r\n"
                               "Texto=abc\r\n"
                               ";Comentado=1\r\n"
                               "[geral]\r\n"
                               "Extra=ignored\r\n"
                               "[Outra]\r\n"
                               "Chave=x=y\r\n");
    sys::IniFile ini(path);
    EXPECT_EQ(ini.readString("GERAL", "NOME"), "Filial Sul");    // case ignored, first key wins
    EXPECT_EQ(ini.readString("Geral", "Quoted"), "  padded  ");  // one pair of quotes removed
    EXPECT_EQ(ini.readString("Geral", "Extra", "none"), "none"); // a repeated section is not read
    EXPECT_EQ(ini.readString("Geral", "Comentado", "none"), "none");
    // A key above the first section header belongs to no section, not even to one with an empty
    // name.
    EXPECT_EQ(ini.readString("", "orphan", "none"), "none");
    EXPECT_EQ(ini.readString("Outra", "Chave"), "x=y");
    EXPECT_EQ(ini.readInteger("Geral", "Porta", 0), 8080);
    // The $ prefix marks hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.readInteger("Geral", "Hex", 0), 31);
    // Text that is not a number gives the default, just as a missing key does.
    EXPECT_EQ(ini.readInteger("Geral", "Texto", -1), -1);
    EXPECT_TRUE(ini.readBool("Geral", "Ativo", false));
    EXPECT_TRUE(ini.readBool("Geral", "Missing", true));
    EXPECT_TRUE(ini.sectionExists("OUTRA"));
    EXPECT_FALSE(ini.valueExists("Outra", "Nome"));
    // Both spellings of the repeated key are listed, although readString returns the first. Extra
    // is absent because it stands in the repeated section.
    EXPECT_EQ(ini.keys("Geral"), QStringList({"Nome", "nome", "Quoted", "Porta", "Hex", "Ativo", "Texto"}));
    EXPECT_EQ(ini.sectionValues("Outra"), QStringList({"Chave=x=y"}));
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndTheEncoding)
{
    // Windows-1252 file: "Descrição" has a c-cedilla (0xE7) and a-tilde (0xE3).
    const QString path =
        write("; settings\r\n[Geral]\r\nDescricao=Descri\xE7\xE3o\r\nNome=a\r\n\r\n[Outra]\r\nX=1\r\n");
    sys::IniFile ini(path);
    EXPECT_EQ(ini.readString("Geral", "Descricao"), QString::fromUtf8("Descrição"));
    // Matches the line "Nome=a" regardless of case and keeps the file's spelling of the key. The
    // new value is stored in the file's own encoding, with ã as the single byte E3.
    ini.writeString("geral", "NOME", QString::fromUtf8("São Paulo"));
    // A new key goes after the section's last key and before the blank line that follows it.
    ini.writeString("Geral", "Novo", "2");
    ini.writeInteger("Nova", "Valor", 7);
    // Removing the last key leaves the [Outra] header in place; eraseSection below removes that
    // too.
    ini.deleteKey("Outra", "X");
    // Compared while ini is still alive, so the writes must reach the disk without waiting for its
    // destructor.
    EXPECT_EQ(contents(path),
              QByteArray("; settings\r\n[Geral]\r\nDescricao=Descri\xE7\xE3o\r\nNome=S\xE3o Paulo\r\nNovo=2\r\n\r\n"
                         "[Outra]\r\n[Nova]\r\nValor=7\r\n"));
    sys::IniFile again(path);
    EXPECT_EQ(again.readString("Geral", "Nome"), QString::fromUtf8("São Paulo"));
    again.eraseSection("Outra");
    EXPECT_FALSE(sys::IniFile(path).sectionExists("Outra"));
    EXPECT_EQ(sys::IniFile(path).readInteger("Nova", "Valor", 0), 7);
}

TEST_F(IniFileTest, NewFileIsUtf8)
{
    const QString path = dir.filePath("new.ini");
    sys::IniFile ini(path);
    EXPECT_EQ(ini.readString("A", "B", "default"), "default");
    ini.writeString("Seção", "Chave", "ção");
    // A new file gets plain \n line ends, whereas the existing file above kept its \r\n.
    EXPECT_EQ(contents(path), QString::fromUtf8("[Seção]\nChave=ção\n").toUtf8());
}

} // namespace
