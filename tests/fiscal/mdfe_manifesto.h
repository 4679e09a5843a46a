/*
 * Keeps the manifest as separate lines rather than one finished string. A test takes manifesto(),
 * changes header fields with set or remove or appends groups with add, and then calls text() to
 * join everything with CR LF. The header's key fields agree with chave(), so changing just one of
 * them gives a text that contradicts its own key.
 */
#pragma once
// A small road manifest's TX2 text as the MDFe builder writes it, for the component's tests and bench.
#include "tests/fiscal/fiscal_fixture.h"
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace mdfeconvtest {

using Fields = std::vector<std::pair<QString, QString>>;

// The 43 digits are cUF 50, year and month 2607, the emitter's CNPJ, model 58, series 001, number
// 000000601, emission form 1 and code 00000601. The header repeats each of them as a field, so the
// two have to change together.
inline QString chave() { return fiscaltest::withCheckDigit(QStringLiteral("5026071122233300018158001000000601100000601")); }

// A small road manifest as the builder writes it: the header block, then its groups.
struct Texto {
    Fields header = {
        {"versao_2", "3.00"}, {"id_3", "MDFe" + chave()}, {"cUF_5", "50"}, {"tpAmb_6", "2"}, {"tpEmit_7", "1"},
        {"mod_8", "58"}, {"serie_9", "1"}, {"nMDF_10", "601"}, {"cMDF_11", "00000601"}, {"cDV_12", chave().right(1)},
        {"modal_13", "1"}, {"dhEmi_14", "2026-07-10T14:05:09-03:00"}, {"tpEmis_15", "1"}, {"procEmi_16", "0"},
        {"verProc_17", "TALMO 1.0"}, {"UFIni_18", "MS"}, {"UFFim_19", "SP"}, {"CNPJ_26", "11222333000181"},
        {"IE_27", "283456789"}, {"xNome_28", "TRANSPORTES DEMONSTRACAO LTDA"}, {"xLgr_31", "AVENIDA AFONSO PENA"},
        {"nro_32", "1500"}, {"xBairro_34", "CENTRO"}, {"cMun_35", "5002704"}, {"xMun_36", "CAMPO GRANDE"},
        {"UF_38", "MS"}, {"versaoModal_42", "TALMO 1.0"}, {"qCTe_69", "1"}, {"qCT_70", "3"}, {"vCarga_73", "1000.00"},
        {"cUnid_74", "01"}, {"qCarga_75", "1000.0001"}};
    QStringList groups;

    // The lines of inner go between the group's own fields and its closing line, so nested groups
    // are given whole, with their own incluir and salvar lines.
    void add(const QString& word, const Fields& fields, const QStringList& inner = {})
    {
        groups << QStringLiteral("incluir") + word;
        for (const auto& [n, v] : fields)
            groups << n + u'=' + v;
        groups << inner << QStringLiteral("salvar") + word;
    }
    // Reaches header fields only: a name that is absent, or that belongs to a group, changes
    // nothing.
    void set(const QString& name, const QString& value)
    {
        for (auto& f : header)
            if (f.first == name)
                f.second = value;
    }
    void remove(const QString& name)
    {
        std::erase_if(header, [&](const auto& f) { return f.first == name; });
        // The '=' in the prefix stops a name from matching a longer one; the group's incluir and
        // salvar lines stay.
        groups.removeIf([&](const QString& l) { return l.startsWith(name + u'='); });
    }
    QString text() const
    {
        QStringList lines{QStringLiteral("Formato=tx2"), QStringLiteral("incluirenviMDFe"), QStringLiteral("idLote=7"),
                          QStringLiteral("versao=3.00")};
        for (const auto& [n, v] : header)
            lines << n + u'=' + v;
        lines << QStringLiteral("salvarenviMDFe") << groups;
        return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
};

// The groups in an order other than the layout's: insurance and seals before the road part, the route after
// the unloading.
inline Texto manifesto()
{
    Texto t;
    t.add("seg", {{"respSeg_153", "1"}, {"CNPJ_154", "11222333000181"}});
    t.add("lacres", {{"nLacre_77", "LC-1"}});
    t.add("infMunCarrega", {{"cMunCarrega_21", "5002704"}, {"xMunCarrega_22", "CAMPO GRANDE"}});
    // Holds one infCT and one infCTe, so that a conversion meets both a group without a place in
    // the 3.00 layout and one that has it.
    t.add("infMunDescarga", {{"cMunDescarga_46", "3550308"}, {"xMunDescarga_47", "SAO PAULO"}},
          {"incluirinfCT", "nCT_52=10", "serie_53=1", "salvarinfCT", "incluirinfCTe",
           "chCTe_49=" + fiscaltest::withCheckDigit("5026071122233300018157001000001002100001002"), "salvarinfCTe"});
    t.add("infPercurso", {{"UFPer_24", "SP"}});
    t.add("Rodo", {{"RNTRC_rodo_2", "12345678"}, {"placa_rodo_6", "ABC1D23"}, {"tara_rodo_7", "8500"},
                   {"tpRod_rodo_34", "03"}, {"tpCar_rodo_35", "02"}});
    t.add("condutor", {{"xNome_rodo_13", "JOAO DA SILVA"}, {"CPF_rodo_14", "52998224725"}});
    return t;
}

} // namespace mdfeconvtest
