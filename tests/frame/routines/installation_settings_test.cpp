/*
 * Checks that one ini file serves several owners of settings, each reading its own section. The
 * path comes from the CTE_INSTALLATION_SETTINGS variable or, when that is unset, from
 * installation.ini beside the executable. writeIni puts a small ini into a temporary directory and
 * hands its path either to a fromFile reader or, through EnvironmentFile, to the installation()
 * readers, which take no path. The expectations then cover defaults, paths relative to the ini,
 * decimal commas and the text of the errors. The environment belongs to the whole process, so an
 * override has to end with the scope that made it.
 */
#include "cte/editor/postal_code_settings.h"
#include "frame/routines/installation_settings.h"
#include "edoc/api/document_server_settings.h"
#include "frame/routines/text_scrambler.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;
using cte::PostalCodeServiceSettings;

namespace {

// The file name is fixed and Truncate empties the file, so a second call in the same directory
// replaces the earlier ini under the same path. The QFile closes when the function returns, which
// flushes the bytes before the caller reads them.
QString writeIni(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("installation.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
}

// Sets the variable for the lifetime of the object and puts the former value back in the
// destructor, so that a test that leaves early through an ASSERT or an exception still restores
// it.
class EnvironmentFile {
public:
    // An empty value removes the variable instead of setting it to an empty text. The old value is
    // taken in the initializer list, before the body overwrites it.
    explicit EnvironmentFile(const QByteArray& value)
        : previous_(qgetenv("CTE_INSTALLATION_SETTINGS"))
    {
        if (value.isEmpty())
            qunsetenv("CTE_INSTALLATION_SETTINGS");
        else
            qputenv("CTE_INSTALLATION_SETTINGS", value);
    }
    ~EnvironmentFile()
    {
        // qgetenv gives an empty array for a variable that was not set, and in that case the
        // variable is removed again.
        if (previous_.isEmpty())
            qunsetenv("CTE_INSTALLATION_SETTINGS");
        else
            qputenv("CTE_INSTALLATION_SETTINGS", previous_);
    }

private:
    QByteArray previous_;
};

TEST(InstallationSettings, OneFileForTheScramblerAndThePostalCodeService)
{
    {
        // The empty argument unsets the variable, so the fallback beside the executable is what
        // gets tested. The inner block ends this override before the second one below begins.
        const EnvironmentFile none({});
        const QString besideHost =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("installation.ini"));
        EXPECT_EQ(frame::installationSettingsFile(), besideHost);
        EXPECT_EQ(frame::TextScramblerSettings::installationFile(), besideHost);
    }
    QTemporaryDir dir;
    const QString path =
        writeIni(dir, "[TextScrambler]\nModulus=255\n\n[PostalCodeService]\nAddress=https://cep.exemplo:8443\n");
    // Declared after dir, so it is destroyed first: the variable stops naming the ini before the
    // temporary directory is deleted.
    const EnvironmentFile chosen(path.toLocal8Bit());
    EXPECT_EQ(frame::installationSettingsFile(), path);
    // Neither installation() call is given a path, so 255 here and the address below can only
    // match if both readers went to the file named by the variable.
    EXPECT_EQ(frame::TextScramblerSettings::installation().modulus, 255);
    EXPECT_EQ(PostalCodeServiceSettings::installation().address, QStringLiteral("https://cep.exemplo:8443"));
}

TEST(InstallationSettings, PostalCodeServiceSection)
{
    // The section and its first key are written in lower case, and the address has blanks around
    // it, so this also covers matching without regard to case and trimming.
    QTemporaryDir dir;
    const PostalCodeServiceSettings s =
        PostalCodeServiceSettings::fromFile(writeIni(dir, "[postalcodeservice]\n"
                                                          "address = http://10.0.0.5:8080 \n"
                                                          "HashAut=\"a;b=c d\"\n"
                                                          "CaFile=certs/ca.pem\n"
                                                          "ConnectTimeout=2,5\n"
                                                          "ReplyTimeout=45\n"));
    EXPECT_EQ(s.address, QStringLiteral("http://10.0.0.5:8080"));
    // The quotes keep the semicolon, the equals sign and the blank as part of the value.
    EXPECT_EQ(s.hashAut, QStringLiteral("a;b=c d"));
    // A relative CA file is resolved against the directory of the ini, not against the working
    // directory of the process.
    EXPECT_EQ(s.caFile, QDir(dir.path()).absoluteFilePath(QStringLiteral("certs/ca.pem")));
    // The comma is a decimal separator: 2,5 seconds become 2500 ms.
    EXPECT_EQ(s.timeouts.connect, 2500ms);
    EXPECT_EQ(s.timeouts.reply, 45000ms);

    // Nothing set: empty texts and the default time-outs; also without a file.
    for (const QString& p :
         {writeIni(dir, "[Outra]\nAddress=x\n"), dir.filePath(QStringLiteral("nao-existe.ini")), QString()}) {
        // p is in turn an ini without the section, a path where no file exists and a null string.
        // The list is built before the first pass, which rewrites the ini, but s was read earlier
        // and keeps its values.
        const PostalCodeServiceSettings empty = PostalCodeServiceSettings::fromFile(p);
        EXPECT_TRUE(empty.address.isEmpty() && empty.hashAut.isEmpty() && empty.caFile.isEmpty());
        EXPECT_EQ(empty.timeouts.connect, 10000ms);
        EXPECT_EQ(empty.timeouts.reply, 30000ms);
    }
    // An absolute CA file stays as it is.
    EXPECT_EQ(
        PostalCodeServiceSettings::fromFile(writeIni(dir, "[PostalCodeService]\nCaFile=/etc/ssl/ca.pem\n")).caFile,
        QStringLiteral("/etc/ssl/ca.pem"));
}

// Zero, a negative number, a word and 1e9 are all refused, so being positive is not enough: a huge
// number of seconds is an error as well.
TEST(InstallationSettings, TimeOutsMustBePositiveSeconds)
{
    QTemporaryDir dir;
    for (const QByteArray& bad : {QByteArray("ReplyTimeout=0"), QByteArray("ReplyTimeout=-3"),
                                  QByteArray("ConnectTimeout=dez"), QByteArray("ConnectTimeout=1e9")}) {
        const QString path = writeIni(dir, "[PostalCodeService]\n" + bad + "\n");
        // A try block is used instead of EXPECT_THROW because the message is examined too.
        // Reaching ADD_FAILURE means that the bad value was accepted.
        try {
            PostalCodeServiceSettings::fromFile(path);
            ADD_FAILURE() << bad.constData();
        } catch (const std::invalid_argument& e) {
            // The part before the equals sign is the key, so for ReplyTimeout=0 the message has to
            // contain ReplyTimeout.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(bad.left(bad.indexOf('=')))) << e.what();
        }
    }
}

TEST(InstallationSettings, DocumentServerSection)
{
    QTemporaryDir dir;
    // Missing section: plain http, 10 s and 60 s, no CA file.
    const edoc::DocumentServerSettings none =
        edoc::DocumentServerSettings::fromFile(writeIni(dir, "[PostalCodeService]\nReplyTimeout=5\n"));
    EXPECT_FALSE(none.https);
    EXPECT_TRUE(none.caFile.isEmpty());
    EXPECT_EQ(none.timeouts.connect, 10s);
    // The ini does hold ReplyTimeout=5, but in the section of the other service. Getting 60 s
    // shows that a key of the same name elsewhere is not picked up.
    EXPECT_EQ(none.timeouts.reply, 60s);

    const edoc::DocumentServerSettings s = edoc::DocumentServerSettings::fromFile(
        writeIni(dir, "[PostalCodeService]\nReplyTimeout=5\n[DocumentServer]\nHttps=1\nCaFile=ca/servidor.pem\n"
                      "ConnectTimeout=2,5\nReplyTimeout=90\n"));
    EXPECT_TRUE(s.https);
    EXPECT_EQ(s.caFile, QDir(dir.path()).filePath(QStringLiteral("ca/servidor.pem")));
    EXPECT_EQ(s.timeouts.connect, 2500ms);
    // Both sections now set ReplyTimeout, 5 and 90, and the reader has to take the one from its
    // own section.
    EXPECT_EQ(s.timeouts.reply, 90s);

    // Https is stricter than a general truth value: 1 is accepted above, while 2 and the word sim
    // raise an error.
    for (const QByteArray& bad : {QByteArray("Https=2"), QByteArray("Https=sim"), QByteArray("ReplyTimeout=0")}) {
        try {
            edoc::DocumentServerSettings::fromFile(writeIni(dir, "[DocumentServer]\n" + bad + "\n"));
            ADD_FAILURE() << bad.constData();
        } catch (const std::invalid_argument& e) {
            // The message must give section and key together, for instance DocumentServer/Https,
            // because key names such as ReplyTimeout repeat between sections.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("DocumentServer/" + bad.left(bad.indexOf('='))))
                << e.what();
        }
    }
}

// What an owner of a section reads through the frame's reader; a missing file or section reads as empty.
TEST(InstallationSettings, ASectionReadsAsItsOwnerAsks)
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[Outra]\nChave=x\n[novo]\nchave=\"  a b  \"\nArquivo=ca/x.pem\nLigado=1\nErrado=sim\n");
    // The ini spells the section in lower case and the reader asks for Novo. The lookup ignores
    // the difference, and the error further down shows the spelling of the caller.
    const frame::SettingsSection novo(path, QStringLiteral("Novo"));
    // text() trims even the blanks that stood inside the quotes, while raw() keeps them.
    EXPECT_EQ(novo.text(QStringLiteral("Chave")), QStringLiteral("a b"));
    EXPECT_EQ(novo.raw(QStringLiteral("Chave")), QStringLiteral("  a b  "));
    EXPECT_EQ(novo.file(QStringLiteral("Arquivo")), QDir(dir.path()).filePath(QStringLiteral("ca/x.pem")));
    // A missing key gives an empty path, not the directory of the ini.
    EXPECT_TRUE(novo.file(QStringLiteral("Falta")).isEmpty());
    // The second argument is the value for a missing key, and the third is the end of the error
    // message for a value that is not a flag.
    EXPECT_TRUE(novo.flag(QStringLiteral("Ligado"), false, QStringLiteral("0 ou 1")));
    EXPECT_FALSE(novo.flag(QStringLiteral("Falta"), false, QStringLiteral("0 ou 1")));
    try {
        novo.flag(QStringLiteral("Errado"), false, QStringLiteral("deve ser 0 ou 1."));
        ADD_FAILURE() << "Errado=sim";
    } catch (const std::invalid_argument& e) {
        // The whole message is fixed: path, colon, section/key, then the text the caller passed.
        EXPECT_EQ(QString::fromUtf8(e.what()), path + QStringLiteral(": Novo/Errado deve ser 0 ou 1."));
    }
    for (const frame::SettingsSection& vazia : {frame::SettingsSection(path, QStringLiteral("Nenhuma")),
                                               frame::SettingsSection(dir.filePath(QStringLiteral("nao-existe.ini")), QStringLiteral("Novo"))}) {
        EXPECT_TRUE(vazia.text(QStringLiteral("Chave")).isEmpty());
        // The two defaults differ, 1 and 2 ms, so a mix-up of connect and reply would show.
        EXPECT_EQ(vazia.timeouts({std::chrono::milliseconds(1), std::chrono::milliseconds(2)}).reply, 2ms);
        // The default is true here, since a false could also come from simply reading nothing.
        EXPECT_TRUE(vazia.flag(QStringLiteral("Ligado"), true, QStringLiteral("0 ou 1")));
    }
}

} // namespace
