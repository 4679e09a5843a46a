#pragma once
// The document server's point-of-sale status text, as the NFCe builder, the point-of-sale modes and the
// server window's status read it.
#include <QString>

namespace edoc {

// One status text read.
struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0; // 0 Normal, 1 FS-DA, 2 DPEC, 3 SCAN, 4 SVC-AN or EPEC, 5 SVC-RS
};

// The NFCe status text ("AMBIENTE=…|MODOATUAL=…|SCAN=nnn …|NORMAL=nnn …|[Estatística]…"): line breaks and
// "|"/";" as blanks, each value trimmed; the mode words "Normal" 0, "FSDA"/"FS" 1, "DPEC" 2, "SCAN" 3, any
// other word leaves status.Modo. A marker that is missing leaves its value empty.
TStatusNFCe ValidarStatusNFCe(const QString& retorno, TStatusNFCe status = {});

// The mode number of a status text's mode word: "Normal" 0, "FSDA"/"FS" 1, "DPEC" 2, "SCAN" 3 and, for the
// NFe's status, "SVCAN"/"EPEC" 4 and "SVCRS" 5; any other word gives modo back.
int modoDoStatus(const QString& palavra, int modo, bool nfe);

} // namespace edoc
