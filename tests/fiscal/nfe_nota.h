// The demo sale's TX2 text as the NFe builder writes it, with a number and emission form of its own: what the
// NFe component's tests and benchmark convert.
#pragma once
#include "platform/fiscal/core/tx2_tree.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscaltest {

// Plain ASCII, so the fromLatin1 conversion in Nota::nome reproduces it exactly; it fills the
// recipient's name, xNome_E04, unless a note sets another.
inline const char* const homologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// The notes' emission: two minutes before the executable started, in the offset of MS (the authority refuses
// an emission in its future or more than 30 days old).
inline const QDateTime& emissao()
{
    // The static is set on the first call and then stays fixed, so default notes share one instant
    // and their keys do not change between calls. A first call at 12:00 UTC gives 07:58 at -04:00.
    static const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-120).toOffsetFromUtc(-4 * 3600);
    return at;
}

// The demo sale (MS, homologation) as the TX2 builder writes it, with its own number and emission form.
struct Nota {
    // Padded to nine digits in the key but written unpadded in nNF_B08 and nFat_Y03; more than
    // nine digits would lengthen the key.
    int numero = 1001;
    // One digit, since it takes a single position in the key; it also goes out as tpEmis_B22.
    QString tpEmis = QStringLiteral("1");
    QString versao = QStringLiteral("4.00");
    QString nome = QString::fromLatin1(homologacao);
    // A value here replaces the computed digit, which lets a note carry a wrong one. Keep it to
    // one character: cDV_B23 takes only the key's last.
    QString cdv; // empty: the right digit
    // Eight digits, to keep the key's length; the same text goes to cNF_B03.
    QString cnf = QStringLiteral("20011001");
    QDateTime emitida = emissao();

    // The key without its check digit: 2 + 4 + 18 + 1 + 9 + 1 + 8 = 43 characters. Number 1001
    // becomes 000001001.
    QString chave43() const
    {
        // The month is read in the note's own offset, as dhEmi_B09 is: 02:00 UTC on the 1st still
        // belongs to the previous month at -04:00.
        return QStringLiteral("50") + emitida.toString(QStringLiteral("yyMM")) + QStringLiteral("112223330001815500")
               + QStringLiteral("1") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + tpEmis + cnf;
    }
    QString chave() const
    {
        return chave43() + (cdv.isEmpty() ? QString::number(fiscal::accessKeyCheckDigit(chave43())) : cdv);
    }
    QStringList linhas() const
    {
        // ID_A03 and cDV_B23 both come from this one key, so they agree even when cdv forces the
        // digit.
        const QString k = chave();
        // Order matters: each INCLUIR... line opens a block that its SALVAR... line closes, and
        // the bare pair encloses the note. The amounts are fixed text that must agree: 1000 x
        // 10.00 = 10000.00; 18% gives 1800.00, 1.65% gives 165.00 and 7.6% gives 760.00, which add
        // up to the 2725.00 of vTotTrib. Change one and its totals need changing too. The exit
        // time, 60 seconds after emission, is still in the past for a default note.
        return {"INCLUIR", "versao_A02=" + versao, "ID_A03=NFe" + k, "cUF_B02=50", "cNF_B03=" + cnf,
                "natOp_B04=VENDA DE MERCADORIA", "mod_B06=55", "serie_B07=1", "nNF_B08=" + QString::number(numero),
                "dhEmi_B09=" + emitida.toString(Qt::ISODate), "dhSaiEnt_B10=" + emitida.addSecs(60).toString(Qt::ISODate), "tpNF_B11=1",
                "cMunFG_B12=5002704", "tpImp_B21=1", "tpEmis_B22=" + tpEmis, "cDV_B23=" + k.right(1), "tpAmb_B24=2",
                "finNFe_B25=1", "indFinal_B25a=0", "indPres_B25b=9", "indIntermed_b25c=0", "procEmi_B26=0",
                "verProc_B27=TALMO 1.0", "CNPJ_C02=11222333000181", "xNome_C03=TRANSPORTES DEMONSTRACAO LTDA",
                "xLgr_C06=AVENIDA AFONSO PENA", "nro_C07=1500", "xBairro_C09=CENTRO", "cMun_C10=5002704",
                "xMun_C11=CAMPO GRANDE", "UF_C12=MS", "CEP_C13=79002000", "cPais_C14=1058", "xPais_C15=BRASIL",
                "IE_C17=283456789", "CRT_C21=3", "CNPJ_E02=24567890000186", "xNome_E04=" + nome,
                "indIEDest_E16a=1", "xLgr_E06=RUA HAYEL BON FAKER", "nro_E07=3200", "xBairro_E09=CENTRO",
                "cMun_E10=5003702", "xMun_E11=DOURADOS", "UF_E12=MS", "CEP_E13=79800000", "IE_E17=283111222",
                "vBC_W03=10000.00", "vICMS_W04=1800.00", "vICMSDeson_W04a=0.00", "vBCST_W05=0", "vST_W06=0",
                "vFCPST_W06a=0.00", "vFCPSTRet_W06b=0.00", "vProd_W07=10000.00", "vFrete_W08=0.00", "vSeg_W09=0.00",
                "vDesc_W10=0.00", "vII_W11=0.00", "vIPI_W12=0.00", "vIPIDevol_W12a=0.00", "vPIS_W13=165.00",
                "vCOFINS_W14=760.00", "vOutro_W15=0.00", "vNF_W16=10000.00", "vTotTrib_W16a=2725.00",
                "modFrete_X02=9", "idDest_B11a=1", "vFCP_W04h=0.00", "impressora=Fila Fiscal", "INCLUIRCOBRANCA",
                "nFat_Y03=" + QString::number(numero), "vOrig_Y04=10000.00", "vDesc_Y05=0.00", "vLiq_Y06=10000.00",
                "SALVARCOBRANCA", "INCLUIRCOBRANCA", "nDup_Y08=001", "dVenc_Y09=2026-12-31", "vDup_Y10=10000.00",
                "SALVARCOBRANCA", "INCLUIRITEM", "nItem_H02=1", "cProd_I02=1001", "cEAN_I03=7891234567895",
                "xProd_I04=CARNE BOVINA CONGELADA", "NCM_I05=02023000", "CFOP_I08=5101", "uCom_I09=KG",
                "qCom_I10=1000.0000", "vUnCom_I10a=10.0000000000", "vProd_I11=10000.00", "cEANTrib_I12=7891234567895",
                "uTrib_I13=KG", "qTrib_I14=1000.0000", "vUnTrib_I14a=10.0000000000", "indTot_I17b=1", "orig_N11=0",
                "CST_N12=00", "modBC_N13=3", "vBC_N15=10000.00", "pICMS_N16=18.0000", "vICMS_N17=1800.00",
                "cEnq_O06=999", "CST_O09=53", "CST_Q06=01", "vBC_Q07=10000.00", "pPis_Q08=1.6500", "vPIS_Q09=165.00",
                "CST_S06=01", "vBC_S07=10000.00", "pcofins_S08=7.6000", "vcofins_S11=760.00",
                "vTotTrib_M02=2725.00", "SALVARITEM", "INCLUIRPARTE=YA", "TPAG_YA02=15", "VPAG_YA03=10000.00",
                "SALVARPARTE=YA", "EmailDestinatario=fiscal@boacarne.com.br", "Assunto=NOTA FISCAL ELETRÔNICA : 1001",
                "AnexaPDF=1", "SALVAR"};
    }
};

// Puts the notes in one text, in vector order. Default notes share number and key, so a batch of
// distinct notes needs a numero for each.
inline QString lote(const std::vector<Nota>& notas)
{
    QStringList out;
    for (const Nota& n : notas)
        out << n.linhas();
    // CRLF goes between lines and between notes, with none after the last SALVAR; an empty vector
    // gives an empty string.
    return out.join(QStringLiteral("\r\n"));
}

} // namespace fiscaltest
