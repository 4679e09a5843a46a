/*
 * Holds what the bank layouts share: moving records between disk and memory, formatting and
 * parsing fixed-width fields, and checking a return's structure before its titles are read. Text
 * is converted one byte to one character both ways, so a record's length in memory equals its
 * length in the file, and the length checks and 1-based positions depend on that. When writing,
 * fields that do not fit raise CampoNaoCabe, which registroTitulo turns into an error naming the
 * title. When reading, LeitorRegistro raises errors naming the line and positions, and lerTitulos
 * clears what was read before passing a failure on.
 */
#include "finance/slips/engine/cnab/cnab_arquivo.h"
#include "finance/slips/engine/boleto_erro.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/engine/boleto_texto.h"
#include "frame/routines/conversion_error.h"
#include "platform/db/decimal.h"
#include "platform/sys/system_error.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace finance::slips::cnab {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr char16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// Each QChar gives exactly one byte, so a 400-character record stays 400 bytes. ASCII and
// 0xA0-0xFF keep their value, the table covers the rest, and what it lacks becomes "?". The euro
// sign, U+20AC, is entry 0 and becomes byte 0x80.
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

// Bytes the code page leaves undefined are kept as the code point of the same number, so no byte
// is dropped and later positions do not shift.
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
    // Text ending in a line break splits into one extra empty part, and an empty file into a
    // single empty part. Just one is removed, so a further blank line stays as a record and fails
    // the length check.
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
    // The temporary file is created in the target's own directory, because a rename cannot cross
    // file systems.
    QTemporaryFile temporario(QFileInfo(arquivo).absoluteFilePath() + u".XXXXXX"_s);
    // The flush makes buffered write errors show up here, while the earlier file is still in
    // place.
    if (!temporario.open() || temporario.write(dados) != dados.size() || !temporario.flush())
        throw sys::SystemError(u"Não foi possível gravar o arquivo %1: %2"_s.arg(arquivo, temporario.errorString()));
    temporario.close();
    if (std::rename(QFile::encodeName(temporario.fileName()).constData(), QFile::encodeName(arquivo).constData()) != 0)
        throw sys::SystemError(u"Não foi possível gravar o arquivo %1"_s.arg(arquivo));
    // Automatic removal stays on until the rename has succeeded, so each throw above also deletes
    // the temporary file.
    temporario.setAutoRemove(false);
    // QTemporaryFile creates its file for the owner alone; the finished file is opened to reading
    // by group and others.
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString centavos(const db::Decimal& valor, int largura)
{
    // Half a cent rounds away from zero: 10.005 becomes 1000.5 and then 1001, written as
    // "0000000001001" in 13 digits. The sign is tested after rounding, so -0.004 passes as zero.
    const db::Decimal c = (valor * db::Decimal(100)).rounded(0, db::Decimal::Rounding::HalfAwayFromZero);
    if (c.sign() < 0)
        throw CampoNaoCabe(u"O valor %1 é negativo"_s.arg(db::formatDecimal(u"#,##0.00"_s, valor)));
    // An amount beyond 64 bits is replaced by one nine more than the width, which makes the next
    // test refuse it.
    const QString digitos = c.fitsInt64() ? QString::number(c.toInt64()) : QString(largura + 1, u'9');
    if (digitos.size() > largura)
        throw CampoNaoCabe(
            u"O valor %1 não cabe nos %2 dígitos do campo"_s.arg(db::formatDecimal(u"#,##0.00"_s, valor)).arg(largura));
    return digitos.rightJustified(largura, u'0');
}

QString valorDocumento(const db::Decimal& valor, int largura)
{
    if (!(valor > db::Decimal()))
        throw CampoNaoCabe(
            u"O valor do documento (%1) deve ser maior que zero"_s.arg(db::formatDecimal(u"#,##0.00"_s, valor)));
    return centavos(valor, largura);
}

// The record is built inside the call, so whatever montar captures by reference need only live
// that long. Other exceptions, such as the logic_error of registro, pass through unchanged. A
// title with a blank SeuNumero is named by its NumeroDocumento.
QString registroTitulo(const TgbTitulo& titulo, const std::function<QString()>& montar)
{
    try {
        return montar();
    } catch (const CampoNaoCabe& e) {
        throw ErroBoleto(u"Título %1 (Nosso Número: %2): %3"_s.arg(
            titulo.SeuNumero.trimmed().isEmpty() ? titulo.NumeroDocumento.trimmed() : titulo.SeuNumero.trimmed(),
            titulo.NossoNumero.trimmed(), e.message()));
    }
}

QString numerico(const QString& valor, int largura)
{
    // Asking for at least the value's own length keeps all its digits, so that only surplus
    // leading zeros are dropped afterwards. In a width of 5, "00012345" loses three zeros and
    // gives "12345", "123" gives "00123", and "123456" is refused.
    const QString ajustado = AjustarCampo(valor, qMax(largura, int(valor.trimmed().size())), false, u'0');
    qsizetype zeros = 0;
    while (zeros < ajustado.size() - largura && ajustado.at(zeros) == u'0')
        ++zeros;
    if (ajustado.size() - zeros > largura)
        throw CampoNaoCabe(u"O número \"%1\" não cabe nos %2 dígitos do campo"_s.arg(valor.trimmed()).arg(largura));
    return ajustado.mid(zeros);
}
QString texto(const QString& valor, int largura) { return AjustarCampo(valor, largura, true, u' '); }

QString inscricao2(int tipoInscricao) { return tipoInscricao == 0 ? u"01"_s : tipoInscricao == 1 ? u"02"_s : u"03"_s; }

// Anything unrecognised, blanks included, counts as 2, other. The results are the numbers
// inscricao2 takes.
int tipoInscricaoLido(const QString& codigo)
{
    const QString c = codigo.trimmed();
    return c == u"01"_s || c == u"1"_s ? 0 : c == u"02"_s || c == u"2"_s ? 1 : 2;
}

QString ddmmaaaa(const QDate& data) { return data.isValid() ? data.toString(u"ddMMyyyy"_s) : u"00000000"_s; }

QString registro(const QString& r, int tamanho)
{
    // A wrong length means that the layout's widths do not add up, not that a title has bad data,
    // hence logic_error instead of CampoNaoCabe.
    if (r.size() != tamanho)
        throw std::logic_error("a record of " + std::to_string(r.size()) + " characters, not "
                               + std::to_string(tamanho));
    return r;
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

// The last two digits are the cents: "0000000012345" gives 123.45. Blanks, signs and separators
// are refused, and there is no option to read a blank field as zero.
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
    // The date must fill its whole field, so digits with a blank among them or at an edge are
    // refused.
    bool ok = t.size() == fim - ini + 1;
    for (QChar c : t)
        ok = ok && c.isDigit();
    if (!ok)
        falha(ini, fim);
    const int dia = t.left(2).toInt(), mes = t.mid(2, 2).toInt();
    int ano = t.mid(4).toInt();
    // Only six-digit dates need a century: 70 becomes 1970 and 69 becomes 2069. An eight-digit
    // date already has its full year.
    if (t.size() == 6)
        ano += ano > 69 ? 1900 : 2000;
    const QDate d(ano, mes, dia);
    // Digits alone do not make a date: "310225" has the right form but names 31 February, and is
    // refused.
    if (!d.isValid())
        falha(ini, fim);
    return d;
}

void iniciarLeitura(TgbCobranca& cobranca, const QStringList& retorno, int tamanho)
{
    cobranca.Titulos().Clear();
    if (retorno.isEmpty())
        throw ErroBoleto(u"O retorno está vazio. Não há dados para processar"_s);
    if (retorno.first().size() != tamanho) {
        cobranca.LayoutArquivo = laOutro;
        throw ErroBoleto(u"Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes"_s.arg(tamanho).arg(
            retorno.first().size()));
    }
    // Any length other than 240 is recorded as CNAB 400, so callers must pass one of these two.
    cobranca.LayoutArquivo = tamanho == 240 ? laCNAB240 : laCNAB400;
}

void conferirTamanhos(const QStringList& linhas, int tamanho)
{
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).size() != tamanho)
            throw ErroBoleto(u"Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes (linha %3)"_s.arg(tamanho)
                                 .arg(linhas.at(i).size())
                                 .arg(i + 1));
}

namespace {

// The last line has its own message because a file cut short ends in a record that would be valid
// elsewhere.
[[noreturn]] void foraDoLugar(const QStringList& linhas, int i, const QString& tipo)
{
    if (i == linhas.size() - 1)
        throw ErroBoleto(
            u"O arquivo não termina com o registro trailer: a última linha (%1) é um registro do tipo \"%2\""_s
                .arg(i + 1)
                .arg(tipo));
    throw ErroBoleto(u"A linha %1 traz um registro do tipo \"%2\" fora do lugar"_s.arg(i + 1).arg(tipo));
}

[[noreturn]] void contagemDiferente(const QString& trailer, qint64 informados, qint64 lidos)
{
    throw ErroBoleto(
        u"O %1 informa %2 registros de detalhe, mas o arquivo tem %3"_s.arg(trailer).arg(informados).arg(lidos));
}

qint64 contagem(const QStringList& linhas, int i, int ini, int fim)
{
    return LeitorRegistro(linhas.at(i), i + 1).inteiro(ini, fim);
}

void conferirConta(const QStringList& linhas, int i, const PosicoesConta& c, const QString& agencia, const QString& conta)
{
    const LeitorRegistro r(linhas.at(i), i + 1);
    const QString a = r.texto(c.agenciaIni, c.agenciaFim).trimmed();
    const QString n = r.texto(c.contaIni, c.contaFim).trimmed();
    // Leading zeros are ignored, so "0123" in the header matches "123" in a detail.
    if (SemZerosEsquerda(a) != SemZerosEsquerda(agencia) || SemZerosEsquerda(n) != SemZerosEsquerda(conta))
        throw ErroBoleto(u"O detalhe da linha %1 é da agência %2, conta %3, e não da agência %4, conta %5 do cabeçalho"_s
                             .arg(i + 1)
                             .arg(a, n, agencia, conta));
}

} // namespace

// The list must hold at least one line, because last() and first() are used without a test for
// emptiness; the caller in cnab400_itau.cpp checks that first.
void conferirRetorno400(const QStringList& linhas, const PosicoesConta& cabecalho, const PosicoesConta& detalhe)
{
    conferirTamanhos(linhas, 400);
    if (linhas.size() < 2 || !linhas.last().startsWith(u'9'))
        foraDoLugar(linhas, int(linhas.size()) - 1, linhas.last().left(1));
    for (int i = 1; i < linhas.size(); ++i) {
        const QString tipo = linhas.at(i).left(1);
        // A "9" is required on the last line and refused before it, and a second "0" is refused
        // anywhere. Other types pass here and are left to the reader, which may skip them.
        if ((tipo == u"9"_s) != (i == linhas.size() - 1) || tipo == u"0"_s)
            foraDoLugar(linhas, i, tipo);
    }
    // The trailer's own sequence number counts every record. In a file of five lines it is 5, and
    // taking off header and trailer gives 3 details, as does the size less 2.
    const qint64 informados = contagem(linhas, int(linhas.size()) - 1, 395, 400) - 2;
    if (informados != linhas.size() - 2)
        contagemDiferente(u"trailer"_s, informados, linhas.size() - 2);
    const LeitorRegistro h(linhas.first(), 1);
    const QString agencia = h.texto(cabecalho.agenciaIni, cabecalho.agenciaFim).trimmed();
    const QString conta = h.texto(cabecalho.contaIni, cabecalho.contaFim).trimmed();
    for (int i = 1; i < linhas.size() - 1; ++i)
        if (linhas.at(i).startsWith(u'1'))
            conferirConta(linhas, i, detalhe, agencia, conta);
}

void conferirRetorno240(const QStringList& linhas)
{
    conferirTamanhos(linhas, 240);
    const int n = int(linhas.size());
    // Tested before the loop so that a truncated file is reported as lacking its trailer and not
    // for some earlier line.
    if (n > 0 && posicoes(linhas.last(), 8, 8) != u"9"_s)
        foraDoLugar(linhas, n - 1, posicoes(linhas.last(), 8, 8));
    for (int i = 0; i < n; ++i) {
        const QString tipo = posicoes(linhas.at(i), 8, 8);
        const QString esperado = i == 0 ? u"0"_s : i == 1 ? u"1"_s : i == n - 1 ? u"9"_s : i == n - 2 ? u"5"_s : u"3"_s;
        if (tipo != esperado)
            foraDoLugar(linhas, i, tipo);
    }
    // Only an empty list or the sequence "0", "1", "9" gets this far with fewer than four lines.
    if (n < 4)
        throw ErroBoleto(u"O arquivo não tem o cabeçalho e o trailer do lote"_s);
    // The batch trailer counts the batch header, the details and itself; the file trailer counts
    // all records. With ten lines they hold 8 and 10, and 8 - 2 and 10 - 4 both give the 6
    // details.
    const qint64 lote = contagem(linhas, n - 2, 18, 23) - 2;
    if (lote != n - 4)
        contagemDiferente(u"trailer do lote"_s, lote, n - 4);
    const qint64 arquivo = contagem(linhas, n - 1, 24, 29) - 4;
    if (arquivo != n - 4)
        contagemDiferente(u"trailer do arquivo"_s, arquivo, n - 4);
    const LeitorRegistro h(linhas.first(), 1);
    const QString agencia = h.texto(53, 57).trimmed();
    const QString conta = h.texto(59, 70).trimmed();
    for (int i = 2; i < n - 2; ++i)
        if (posicoes(linhas.at(i), 14, 14) == u"T"_s)
            conferirConta(linhas, i, {18, 22, 24, 35}, agencia, conta);
}

void lerTitulos(TgbCobranca& cobranca, const std::function<void()>& leitura)
{
    try {
        leitura();
    } catch (...) {
        cobranca.Titulos().Clear();
        throw;
    }
}

void ocorrenciaInvalida(const TgbTitulo& t)
{
    throw ErroBoleto(
        u"Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2"_s.arg(t.NossoNumero, t.SeuNumero));
}

QString enderecoPagador400(const TgbPessoa& pagador)
{
    const TgbEndereco& e = pagador.Endereco();
    // The widths 40 + 12 + 8 + 15 + 2 make the 77 characters of positions 275 to 351; changing one
    // shifts the fields after it in the remittance.
    return texto(e.Rua + u" "_s + e.Numero + u" "_s + e.Complemento, 40) + texto(e.Bairro, 12)
           + AjustarCampo(e.CEP, 8, true, u'0') + texto(e.Cidade, 15) + AjustarCampo(e.Estado, 2, false, u' ');
}

void valoresRetorno400(const LeitorRegistro& r, TgbTitulo& t)
{
    // All seven fields must be digits; a blank one raises an error naming its line and positions,
    // and lerTitulos then discards the titles.
    t.ValorDocumento = r.valor(153, 165);
    t.ValorDespesaCobranca = r.valor(176, 188);
    t.ValorIOF = r.valor(215, 227);
    t.ValorAbatimento = r.valor(228, 240);
    t.ValorDesconto = r.valor(241, 253);
    t.ValorMoraJuros = r.valor(267, 279);
    t.ValorOutrosCreditos = r.valor(280, 292);
}

} // namespace finance::slips::cnab
