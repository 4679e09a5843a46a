// The totals blocks of the inspection forms, printed by the installations' routines at fixed lines and at
// columns counted from Col.
#include "edoc/printing/tf_rel_nota_avulsa_certificado_inspecao.h"
#include "frame/routines/installation_settings.h"
#include "frame/routines/number_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/ini_file.h"
#include "platform/ui/mask_edit.h"
#include <QDateTime>
#include <QFileInfo>

namespace edoc {

namespace {

// Reads the row the query stands on and moves nothing, so every block prints the row the caller
// has positioned.
QString textoDaLinha(const db::Query& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome)).asString(); }

} // namespace

// Puts a text at a fixed line. The column is relative: with Col at 3, a coluna of 24 lands on 27,
// so a change of Col shifts a whole block at once. With normal set, the text is printed at 10
// characters per inch; otherwise the pitch is left to the default of print.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprime(int linha, int coluna, const QString& texto, bool normal)
{
    if (normal)
        RDprint1.print(linha, Col + coluna, texto, report::TextDocument::Pitch::Cpi10);
    else
        RDprint1.print(linha, Col + coluna, texto);
}

// Section [InspectionRegistrations] of the installation's settings file: the plants' fixed registration
// numbers, one key per plant ("Mivaro", "Pradomar", "Lantevari"); empty when not set.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::registroInspecao(const QString& planta)
{
    const QString arquivo = frame::installationSettingsFile();
    // A path that is not configured and a file that is not there both give the empty text, so the
    // caller prints its "S.I.F. " label with nothing after it.
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo))
        return QString();
    return sys::IniFile(arquivo).readString(QStringLiteral("InspectionRegistrations"), planta).trimmed();
}

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeDados() const
{
    // The order of the tests matters: the field is read last, after the query is known to be open
    // and to have a row. A closed query, an empty one or a value other than 1 all mean false.
    return Q_Verifica_Imprime_Dados->active() && !Q_Verifica_Imprime_Dados->isEmpty()
           && Q_Verifica_Imprime_Dados->fieldByName(QStringLiteral("IMPRIME_DADOS_CERTIFICADO")).asInteger() == 1;
}

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::metodoC() const
{
    // Surrounding blanks are ignored but letter case counts. The answer chooses between the two
    // sets of positions, written as c ? a : b in the blocks that support both.
    return frame::ValorConfiguracao(QStringLiteral("calculo_faturamento")).toString().trimmed() == QLatin1String("METODO_C");
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::peso() const
{
    return frame::EspacosEsquerda(db::formatFloat(QStringLiteral(",0.000"), Total_Peso), 15);
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::quantidade() const
{
    return frame::EspacosEsquerda(db::formatFloat(QStringLiteral(",0.00"), Total_Quantidade), 10);
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::graus() const { return edGrau1->text() + QLatin1Char(' ') + edGrau2->text(); }

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::consignatario() const
{
    // ImprimeDiversos replaces the consignee here and the destination in destino(), so a block
    // using both helpers shows the same word in both places.
    return ImprimeDiversos ? QStringLiteral("DIVERSOS") : Consignatario_Ini;
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::destino() const
{
    return ImprimeDiversos ? QStringLiteral("DIVERSOS") : textoDaLinha(*Q_Relatorio, "DESTINO");
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::transporte() const
{
    // The parentheses are needed: + binds tighter than ?:, so without them the text of
    // edMeioTransporte would belong to the false branch alone and would be lost when
    // imprimeDados() holds.
    return (imprimeDados() ? QStringLiteral("Rodoviário - ") : QString()) + edMeioTransporte->text();
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::origem() const
{
    return textoDaLinha(*Q_Relatorio, "ESTABELECIMENTO_ORIGEM") + QStringLiteral("- S.I.F ") + EdtSif->text();
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::horaLacre() const { return AdrockDateTimeEdit3->shownText(); }

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::vias() const
{
    // A blank or non-numeric entry converts to 0 and prints as "00"; "3" prints as "03".
    return db::formatFloat(QStringLiteral("00"), edVias->text().trimmed().toDouble());
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::cidade() const
{
    return frame::EspacosEsquerda(textoDaLinha(*Q_Relatorio, "CIDADE"), 24) + QLatin1Char(',');
}

// Prints day, month name and year as three separate texts, each at its own column of the line, to
// fit the gaps of the form. For 5 March 2024 the day is "05" and the year "2024", or "24" with
// anoDoisDigitos.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeData(int linha, int dia, int mes, int ano, const QDate& data,
                                                          bool anoDoisDigitos)
{
    // Midnight is added just because the decomposition takes a date with time; the time parts are
    // not used.
    const frame::DataHoraDecomposta d = frame::DecompoeDataHora(QDateTime(data, QTime(0, 0)));
    imprime(linha, dia, QStringLiteral("%1").arg(d.Dia, 2, 10, QLatin1Char('0')), true);
    imprime(linha, mes, frame::NomeMes(d.Mes), true);
    // The remainder is padded to two digits, so 2005 gives "05" and not "5".
    imprime(linha, ano, anoDoisDigitos ? QStringLiteral("%1").arg(d.Ano % 100, 2, 10, QLatin1Char('0')) : QString::number(d.Ano),
            true);
}

// Two independent switches shape this block: c picks between two sets of positions, and dados adds
// texts from Nota and the plant's registration. Both can hold at once, so a moved column has to be
// checked in all four combinations.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario()
{
    const db::Query& q = *Q_Relatorio;
    const bool c = metodoC();
    const bool dados = imprimeDados();
    const int l = 23;
    imprime(l, c ? 24 : 32, textoDaLinha(q, "NOTAS"));
    imprime(l, c ? 44 : 60, edSerie->text());
    imprime(l, c ? 66 : 76, peso());
    imprime(l, c ? 87 : 97, quantidade());
    imprime(l, c ? 103 : 113, graus());
    if (c) {
        imprime(26, 31, textoDaLinha(q, "PONTO_EMBARQUE"));
        imprime(26, 95, textoDaLinha(q, "REMETENTE"));
        imprime(28, 97, textoDaLinha(q, "EMBARCADOR"));
    }
    if (dados) {
        imprime(26, 37, Nota.Cidade);
        imprime(26, 103, Nota.NomeEmpresa);
    }
    imprime(27, c ? 25 : 33, QStringLiteral("MIVARO"));
    if (ImprimeDiversos)
        imprime(27, c ? 89 : 103, QStringLiteral("DIVERSOS"));
    else if (c)
        imprime(27, 99, Consignatario_Ini);
    else
        imprime(26, 95, Consignatario_Ini);
    if (dados) {
        imprime(28, 47, QStringLiteral("S.I.F. ") + registroInspecao(QStringLiteral("Mivaro")));
        imprime(28, 103, Nota.NomeEmpresa);
    }
    // dados takes precedence over c: column 39 whenever it holds, else 28 or 35.
    imprime(29, dados ? 39 : (c ? 28 : 35), transporte());
    // Column 92 needs both c and a named destination; "DIVERSOS" goes to 96 in either mode.
    imprime(29, c && !ImprimeDiversos ? 92 : 96, destino());
    imprime(30, c ? 38 : 47, horaLacre());
    imprime(30, c ? 89 : 100, edNumeroLacre->text());
    imprime(31, c ? 79 : 87, vias());
    if (c)
        imprimeData(34, 87, 97, 122, QDate::currentDate());
    else
        imprimeData(34, 94, 106, 135, QDate::currentDate());
}

// Has one set of positions, with no metodoC() test, and leaves out weight and quantity, which the
// other blocks print.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioPradomar()
{
    const db::Query& q = *Q_Relatorio;
    imprime(38, 25, textoDaLinha(q, "NOTAS"));
    imprime(38, 83, edSerie->text());
    imprime(38, 135, graus());
    imprime(41, 34, textoDaLinha(q, "PONTO_EMBARQUE"));
    imprime(41, 101, textoDaLinha(q, "REMETENTE"));
    imprime(42, 103, consignatario());
    if (imprimeDados()) {
        imprime(43, 41, QStringLiteral("S.I.F. ") + registroInspecao(QStringLiteral("Pradomar")));
        imprime(43, 41, Nota.NomeEmpresa);
    } else {
        imprime(43, 41, origem());
    }
    imprime(43, 100, textoDaLinha(q, "EMBARCADOR"));
    imprime(44, 33, transporte());
    imprime(44, 98, destino());
    imprime(45, 48, horaLacre());
    imprime(46, 30, edNumeroLacre->text());
    imprime(47, 99, vias());
    imprime(51, 68, cidade(), true);
    // The date is the day of printing, so a reprint on a later day carries the later date.
    imprimeData(51, 114, 125, 151, QDate::currentDate());
}

// Shares the certificate's layout, so any position moved there moves on this guide too.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoPradomar() { ImprimeTotaisCertificadoSanitarioPradomar(); }

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoMivaro()
{
    const db::Query& q = *Q_Relatorio;
    const bool c = metodoC();
    const bool dados = imprimeDados();
    imprime(23, c ? 25 : 32, textoDaLinha(q, "NOTAS"));
    imprime(23, c ? 55 : 60, edSerie->text());
    imprime(23, c ? 71 : 76, peso());
    imprime(23, c ? 92 : 97, quantidade());
    imprime(23, c ? 107 : 113, graus());
    if (c) {
        imprime(24, 31, textoDaLinha(q, "PONTO_EMBARQUE"));
        imprime(24, 95, textoDaLinha(q, "REMETENTE"));
        imprime(26, 97, textoDaLinha(q, "EMBARCADOR"));
        imprime(26, 41, origem());
    }
    if (dados) {
        imprime(26, 37, Nota.Cidade);
        imprime(26, 103, Nota.NomeEmpresa);
    }
    imprime(c ? 25 : 27, c ? 28 : 33, QStringLiteral("MIVARO"));
    imprime(c ? 25 : 27, c ? 98 : 103, consignatario());
    if (dados) {
        imprime(28, 47, QStringLiteral("S.I.F. ") + registroInspecao(QStringLiteral("Mivaro")));
        imprime(28, 103, Nota.NomeEmpresa);
    }
    if (dados)
        imprime(29, 39, transporte());
    else
        imprime(c ? 27 : 28, c ? 30 : 35, transporte());
    if (c || ImprimeDiversos)
        imprime(27, 92, destino());
    else
        imprime(29, 96, destino());
    imprime(c ? 28 : 30, c ? 40 : 47, horaLacre());
    imprime(c ? 28 : 30, c ? 96 : 100, edNumeroLacre->text());
    imprime(c ? 29 : 31, c ? 80 : 87, vias());
    // The city is printed in this mode alone; the other branch prints the date without it.
    if (c) {
        imprime(32, 25, cidade(), true);
        imprimeData(32, 77, 95, 126, QDate::currentDate());
    } else {
        imprimeData(34, 94, 106, 135, QDate::currentDate());
    }
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoMivaroDavivevovar()
{
    const db::Query& q = *Q_Relatorio;
    const bool c = metodoC();
    const bool dados = imprimeDados();
    // Series, weight and quantity at the same columns in both modes.
    imprime(24, 25, textoDaLinha(q, "NOTAS"));
    imprime(24, 55, edSerie->text());
    imprime(24, 71, peso());
    imprime(24, 92, quantidade());
    imprime(24, 107, graus());
    if (c) {
        imprime(26, 26, textoDaLinha(q, "PONTO_EMBARQUE"));
        imprime(26, 87, textoDaLinha(q, "REMETENTE"));
        // Cut to 35 characters, so starting at 87 the text ends at 121 at the latest.
        imprime(28, 87, textoDaLinha(q, "EMBARCADOR").left(35));
        imprime(28, 27, origem());
    }
    if (dados)
        imprime(28, 37, Nota.Cidade);
    imprime(27, 26, QStringLiteral("MIVARO"));
    // "DIVERSOS" starts three columns to the right of a name, so the shared consignatario() cannot
    // serve both cases.
    if (ImprimeDiversos)
        imprime(27, 90, QStringLiteral("DIVERSOS"));
    else
        imprime(27, 87, Consignatario_Ini);
    if (dados)
        imprime(28, 103, Nota.NomeEmpresa.left(35));
    imprime(29, 26, transporte());
    imprime(29, 87, destino());
    imprime(30, c ? 30 : 50, horaLacre());
    imprime(30, 87, edNumeroLacre->text());
    imprime(31, c ? 56 : 60, vias());
    if (c) {
        imprime(34, 23, cidade(), true);
        // The one date in these blocks with a two-digit year; the other branch prints all four
        // digits.
        imprimeData(34, 70, 93, 117, QDate::currentDate(), true);
    } else {
        imprimeData(34, 75, 95, 120, QDate::currentDate());
    }
}

// Uses one set of positions and does not ask metodoC(); only imprimeDados() changes what is
// printed.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLantevari()
{
    const db::Query& q = *Q_Relatorio;
    const bool dados = imprimeDados();
    imprime(24, 25, textoDaLinha(q, "NOTAS"));
    imprime(24, 55, edSerie->text());
    imprime(24, 71, peso());
    imprime(24, 89, quantidade());
    imprime(24, 107, graus());
    imprime(27, 28, textoDaLinha(q, "PONTO_EMBARQUE"));
    imprime(27, 88, textoDaLinha(q, "REMETENTE"));
    imprime(28, 26, QStringLiteral("LANTEVARI - S.I.F.: ") + registroInspecao(QStringLiteral("Lantevari")));
    imprime(28, 90, consignatario());
    imprime(29, 90, textoDaLinha(q, "EMBARCADOR"));
    const QString estabelecimento = edtEstabelecimentoOrigem->text().trimmed();
    // A typed establishment replaces the whole of origem(), including its "- S.I.F " suffix. An
    // entry of blanks counts as not typed.
    imprime(29, 36, estabelecimento.isEmpty() ? origem() : estabelecimento);
    if (dados) {
        imprime(29, 37, Nota.Cidade);
        imprime(29, 103, Nota.NomeEmpresa);
        imprime(29, 47, QStringLiteral("S.I.F. ") + registroInspecao(QStringLiteral("Lantevari")));
        imprime(29, 103, Nota.NomeEmpresa);
    }
    imprime(30, dados ? 39 : 27, transporte());
    imprime(30, 87, destino());
    imprime(31, 38, horaLacre());
    imprime(31, 89, edNumeroLacre->text());
    imprime(32, 78, vias());
    imprime(35, 28, cidade(), true);
    // Unlike the other blocks, the date comes from the row's DATA_EMISSAO and not from today, so a
    // reprint keeps the same date.
    imprimeData(35, 73, 96, 121, q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date());
}

} // namespace edoc
