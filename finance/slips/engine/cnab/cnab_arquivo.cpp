#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include "finance/slips/engine/boleto_texto.h"
#include "frame/routines/conversion_error.h"
#include "platform/db/decimal.h"
#include "platform/sys/system_error.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace finance::slips::cnab {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QByteArray paraWindows1252(const QString& texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (k1252[i] != 0 && k1252[i] == u)
                b = char(0x80 + i);
        out.append(b);
    }
    return out;
}

QString deWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && k1252[b - 0x80] != 0)
            out.append(QChar(k1252[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

QStringList lerLinhas(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw sys::SystemError(u"Não foi possível ler o arquivo %1: %2"_s.arg(arquivo, f.errorString()));
    QList<QByteArray> partes = f.readAll().split('\n');
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    QStringList linhas;
    for (QByteArray& p : partes) {
        if (p.endsWith('\r'))
            p.chop(1);
        linhas.append(deWindows1252(p));
    }
    return linhas;
}

void gravarLinhas(const QString& arquivo, const QStringList& linhas)
{
    QByteArray dados;
    for (const QString& l : linhas)
        dados += paraWindows1252(l) + "\r\n";
    QTemporaryFile temporario(QFileInfo(arquivo).absoluteFilePath() + u".XXXXXX"_s);
    if (!temporario.open() || temporario.write(dados) != dados.size() || !temporario.flush())
        throw sys::SystemError(u"Não foi possível gravar o arquivo %1: %2"_s.arg(arquivo, temporario.errorString()));
    temporario.close();
    if (std::rename(QFile::encodeName(temporario.fileName()).constData(), QFile::encodeName(arquivo).constData()) != 0)
        throw sys::SystemError(u"Não foi possível gravar o arquivo %1"_s.arg(arquivo));
    temporario.setAutoRemove(false);
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString centavos(const db::Decimal& valor, int largura)
{
    const db::Decimal c = (valor * db::Decimal(100)).rounded(0, db::Decimal::Rounding::HalfAwayFromZero);
    return AjustarCampo(QString::number(c.toInt64()), largura, false, u'0');
}

QString ddmmaa(const QDate& data) { return data.isValid() ? data.toString(u"ddMMyy"_s) : u"000000"_s; }

void LeitorRegistro::falha(int ini, int fim) const
{
    throw frame::ConversionError(
        u"Valor inválido na linha %1, posições %2 a %3: '%4'"_s.arg(numero_).arg(ini).arg(fim).arg(texto(ini, fim)));
}

int LeitorRegistro::inteiro(int ini, int fim, bool vazioZero) const
{
    const QString t = texto(ini, fim).trimmed();
    if (t.isEmpty() && vazioZero)
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        falha(ini, fim);
    return v;
}

db::Decimal LeitorRegistro::valor(int ini, int fim) const
{
    const QString t = texto(ini, fim).trimmed();
    bool ok = !t.isEmpty();
    for (QChar c : t)
        ok = ok && c.isDigit();
    if (!ok)
        falha(ini, fim);
    return db::Decimal::fromUnits(t.toLongLong(), 2);
}

QDate LeitorRegistro::data(int ini, int fim) const
{
    const QString t = texto(ini, fim).trimmed();
    if (t.isEmpty() || t == QString(t.size(), u'0'))
        return {};
    bool ok = t.size() == fim - ini + 1;
    for (QChar c : t)
        ok = ok && c.isDigit();
    if (!ok)
        falha(ini, fim);
    const int dia = t.left(2).toInt(), mes = t.mid(2, 2).toInt();
    int ano = t.mid(4).toInt();
    if (t.size() == 6)
        ano += ano > 69 ? 1900 : 2000;
    const QDate d(ano, mes, dia);
    if (!d.isValid())
        falha(ini, fim);
    return d;
}

} // namespace finance::slips::cnab
