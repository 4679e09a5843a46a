/*
 * Turns one CTe into the list of TX2 lines kept on its row, and checks its tags before a send. The
 * build settles the responsible technician's hash, runs the main tag query with it, then opens the
 * query of one group after another, with each helper appending to the same list, so the order of
 * the calls is the order of the text. The caller's callback sees the finished list before it is
 * stored, and an exception on the way leaves the stored text as it was. The checks run the vehicle
 * and main queries again on their own and report through the log without touching text or row.
 */
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {
namespace {

// toStdString gives UTF-8, so the accented messages must be read back as UTF-8 by the code that
// catches them.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Opens a tag query for id_cte; the guard closes it however the caller's scope ends.
std::unique_ptr<db::Query> abre(const QString& name, int id)
{
    // Fits the tag queries whose one parameter is id_cte; Q_TagsCTe and
    // Q_TagsCTeComplementoCompPrest take other parameters and are opened by hand. An unlisted name
    // throws in tagQueryCTe, so the pointer is not null here.
    auto q = tagQueryCTe(name);
    q->paramByName(QStringLiteral("id_cte")).setAsInteger(id);
    q->open();
    return q;
}

// Frames the current row of q and does not move the cursor, so the caller must already stand on a
// row. For nome "seg" the lines are incluirseg, the row's fields, salvarseg.
void grupo(QStringList& lines, const QString& nome, const db::Query& q)
{
    lines << QStringLiteral("incluir") + nome;
    gerarLinhasTX2(lines, q);
    lines << QStringLiteral("salvar") + nome;
}

// Each row of the query framed by one group's words.
void grupos(QStringList& lines, const QString& nome, int id)
{
    // The last arm catches each name not tested above; in this code only "valePed" reaches it. A
    // new group needs its own test here, or it would silently get the toll voucher query.
    auto q = abre(nome == QLatin1String("InfOutros")          ? QStringLiteral("Q_TagsCTeInfOutros")
                  : nome == QLatin1String("Comp")             ? QStringLiteral("Q_TagsCTeCompPrest")
                  : nome == QLatin1String("infQ")             ? QStringLiteral("Q_TagsCTeCarga")
                  : nome == QLatin1String("seg")              ? QStringLiteral("Q_TagsCTeSeguro")
                  : nome == QLatin1String("infCTeMultimodal") ? QStringLiteral("Q_TagsCTeDocMultimodal")
                                                              : QStringLiteral("Q_TagsCTeValePedagio"),
                  id);
    // Declared after q, so it runs before q is destroyed, also when a row throws.
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next())
        grupo(lines, nome, *q);
}

// Rows whose observation column is set go as "ObsCont", the others as the named group.
void gruposOuObservacao(QStringList& lines, const QString& query, const QString& nome, int id)
{
    // Serves vehicles and drivers. Their queries fill xCampo_89 only for layouts 3.00 and 4.00, so
    // a 4.00 vehicle goes out as ObsCont with PLACA and its plate, while a 2.00 vehicle goes out
    // as veic with its full data.
    auto q = abre(query, id);
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next())
        grupo(lines, q->fieldByName(QStringLiteral("xCampo_89")).isNull() ? nome : QStringLiteral("ObsCont"), *q);
}

// Writes the invoices first and the other documents after them. mod_605 is null for model 55,
// which carries just its key and PIN and goes as InfNFe; models 01 and 04 carry their figures and
// go as InfNF.
void documentos(QStringList& lines, int id)
{
    {
        auto q = abre(QStringLiteral("Q_TagsCTeInfNFe"), id);
        const auto close = qScopeGuard([&] { q->close(); });
        for (q->first(); !q->eof(); q->next())
            grupo(lines,
                  q->fieldByName(QStringLiteral("mod_605")).isNull() ? QStringLiteral("InfNFe")
                                                                     : QStringLiteral("InfNF"),
                  *q);
    }
    grupos(lines, QStringLiteral("InfOutros"), id);
}

// Writes one emitter frame with the keys nested in it: incluiremiDocAnt, the emitter's fields, an
// idDocAntEle group per key, salvaremiDocAnt. The closing word must therefore wait until the key
// loop is done.
void documentosAnteriores(QStringList& lines, int id)
{
    auto emissor = abre(QStringLiteral("Q_CTeDocAnteeriorEmissor"), id);
    const auto closeEmissor = qScopeGuard([&] { emissor->close(); });
    // Without previous documents no frame is opened, so the text holds no empty group. Both
    // queries draw on the same set of keys, so an emitter row means there are keys to list below.
    if (emissor->isEmpty())
        return;
    emissor->first();
    lines << QStringLiteral("incluiremiDocAnt");
    gerarLinhasTX2(lines, *emissor);
    auto chaves = abre(QStringLiteral("Q_CteDocAnterior"), id);
    const auto closeChaves = qScopeGuard([&] { chaves->close(); });
    for (chaves->first(); !chaves->eof(); chaves->next())
        grupo(lines, QStringLiteral("idDocAntEle"), *chaves);
    lines << QStringLiteral("salvaremiDocAnt");
}

// Each complement is followed by its own component groups, which come after salvarinfCTeComp and
// not inside it. Only their position ties them to the complement, so the two loops cannot be
// separated.
void complemento(QStringList& lines, int id)
{
    auto q = abre(QStringLiteral("Q_TagsCTeComplemento"), id);
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next()) {
        grupo(lines, QStringLiteral("infCTeComp"), *q);
        const qint64 idComplemento = q->fieldByName(QStringLiteral("id_cte_complemento")).asInteger();
        // The 4.00 row that carries the key in chCTE_1414 has a null id_cte_complemento and so no
        // components to look up.
        if (idComplemento <= 0)
            continue;
        // This query is bound by id_cte_complemento, so abre, which binds id_cte, cannot open it.
        auto comp = tagQueryCTe(QStringLiteral("Q_TagsCTeComplementoCompPrest"));
        comp->paramByName(QStringLiteral("id_cte_complemento")).setAsInteger(idComplemento);
        comp->open();
        const auto closeComp = qScopeGuard([&] { comp->close(); });
        for (comp->first(); !comp->eof(); comp->next())
            grupo(lines, QStringLiteral("compComp"), *comp);
    }
}

} // namespace

// cte.CTe is emptied first and filled only once all groups are built, so a failure in between
// leaves it empty and not half written. cte.chave_acesso changes earlier, as soon as the main
// query has given the key.
void gerarTX2CTe(TCTe& cte, const std::function<void(TCTe&)>& completar)
{
    cte.CTe = QStringList();
    QString hash;
    {
        // The LEFT JOIN and coalesce make a company without a parametros row count as 0, which
        // means no hash.
        db::Query par(QStringLiteral("Q_Parametros"));
        par.setSql(db::sqlLines(uR"sql(
            SELECT coalesce(p.envia_hash_resp_tecnico, 0) AS envia_hash_resp_tecnico, c.codigo_empresa, c.chave_acesso
              FROM talmo_fis.cte c
              LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = c.codigo_empresa
             WHERE c.id_cte = :id_cte
        )sql"));
        par.paramByName(QStringLiteral("id_cte")).setAsInteger(cte.id_cte);
        par.open();
        if (par.fieldByName(QStringLiteral("envia_hash_resp_tecnico")).asInteger() == 1) {
            const int empresa = int(par.fieldByName(QStringLiteral("codigo_empresa")).asInteger());
            const QString csrt = csrtDaEmpresa(empresa);
            if (csrt.isEmpty())
                fail(QStringLiteral("Atenção! A empresa %1 envia o hash do CSRT do responsável técnico, mas o CSRT "
                                    "não está configurado nesta instalação. O CTe não foi gerado.")
                         .arg(empresa));
            // The caller's key wins and the row's key is the fallback. The hash is made from the
            // key, so this must precede the main query, which takes the hash as a parameter.
            QString chave = cte.chave_acesso.trimmed();
            if (chave.isEmpty())
                chave = par.fieldByName(QStringLiteral("chave_acesso")).asString().trimmed();
            hash = hashCSRT(csrt, chave);
        }
    }

    QStringList lines;
    {
        auto q = tagQueryCTe(QStringLiteral("Q_TagsCTe"));
        q->paramByName(QStringLiteral("id_cte")).setAsInteger(cte.id_cte);
        q->paramByName(QStringLiteral("hashCSRT")).setAsString(hash);
        q->open();
        const auto close = qScopeGuard([&] { q->close(); });
        // id_3 is the text CTe followed by the 44-character key, so mid(3, 44) drops the prefix. A
        // null key leaves just CTe, the cut is empty and the build stops here.
        const QString chave = q->fieldByName(QStringLiteral("id_3")).asString().mid(3, 44);
        if (chave.trimmed().isEmpty())
            fail(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        cte.chave_acesso = chave;
        grupo(lines, QStringLiteral("CTe"), *q);
    }
    documentos(lines, cte.id_cte);
    grupos(lines, QStringLiteral("Comp"), cte.id_cte);
    grupos(lines, QStringLiteral("infQ"), cte.id_cte);
    grupos(lines, QStringLiteral("seg"), cte.id_cte);
    documentosAnteriores(lines, cte.id_cte);
    grupos(lines, QStringLiteral("infCTeMultimodal"), cte.id_cte);
    complemento(lines, cte.id_cte);
    grupos(lines, QStringLiteral("valePed"), cte.id_cte);
    gruposOuObservacao(lines, QStringLiteral("Q_TagsCTeVeiculos"), QStringLiteral("veic"), cte.id_cte);
    gruposOuObservacao(lines, QStringLiteral("Q_TagsCTeMotoristas"), QStringLiteral("moto"), cte.id_cte);
    // Assigned before completar runs, since the callback works on cte.CTe, and stored after it, so
    // that its lines are stored too.
    cte.CTe = lines;
    if (completar)
        completar(cte);
    gravarTX2CTe(cte);
}

void gravarTX2CTe(const TCTe& cte)
{
    gravarArquivoTX2(QStringLiteral("talmo_fis.cte"), QStringLiteral("id_cte"), cte.id_cte, cte.CTe);
}

bool validarUF(const QString& uf)
{
    if (uf.isEmpty())
        return true;
    static const QString codigos = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");
    const QString procurado = uf.toUpper();
    // The codes stand in pairs, so a real code starts at an even index: MG is found at 2 and
    // passes, PM is found at 1, across SP and MG, and fails.
    const qsizetype at = codigos.indexOf(procurado);
    return at >= 0 && at % 2 == 0;
}

bool validarTagsCTe(const QString& chave, double id_cte, const EscreveLog& log)
{
    bool ok = true;
    const QString prefixo = QStringLiteral("ERRO TAG CTe ") + chave;
    auto erro = [&](const QString& texto) {
        // Writes one blank line ahead of the first error only, so ok must be tested before it is
        // cleared.
        if (ok)
            log(QString(), CorLog::Vermelho);
        ok = false;
        log(prefixo + texto, CorLog::Vermelho);
    };
    auto vazio = [](const db::Field& f) { return f.isNull() || f.asString().isEmpty(); };
    const int id = int(id_cte);
    {
        auto q = abre(QStringLiteral("Q_TagsCTeVeiculos"), id);
        const auto close = qScopeGuard([&] { q->close(); });
        // Logged directly and not through erro, so a missing vehicle alone does not turn the
        // result false.
        if (q->isEmpty())
            log(QStringLiteral("ERRO CTE: ") + chave + QStringLiteral(". É necessário informar um veículo."),
                CorLog::Preto);
        for (q->first(); !q->eof(); q->next()) {
            const QString placa = q->fieldByName(QStringLiteral("placa_334")).asString();
            if (q->fieldByName(QStringLiteral("capKG_336")).asString().size() > 6)
                erro(QStringLiteral(".O campo Capacidade (KG) do Veículo ") + placa
                     + QStringLiteral(" ultrapassou 6 caracteres."));
            if (!validarUF(q->fieldByName(QStringLiteral("uf_342")).asString()))
                erro(QStringLiteral(".O campo UF Placa do Veículo ") + placa + QStringLiteral(" está incorreto."));
            if (!validarUF(q->fieldByName(QStringLiteral("UF_349")).asString()))
                erro(QStringLiteral(".O campo UF do Proprietário do Veículo ") + placa
                     + QStringLiteral(" está incorreto."));
        }
    }
    auto q = tagQueryCTe(QStringLiteral("Q_TagsCTe"));
    q->paramByName(QStringLiteral("id_cte")).setAsInteger(id);
    // The statement names :hashCSRT, so it is bound, though no check below reads the hash.
    q->paramByName(QStringLiteral("hashCSRT")).setAsString(QString());
    q->open();
    const auto close = qScopeGuard([&] { q->close(); });
    auto f = [&](const char* name) -> const db::Field& { return q->fieldByName(QString::fromLatin1(name)); };
    const QString base = QStringLiteral(".O campo Base de Cálculo ICMS deverá ser preenchido.");
    const QString aliquota = QStringLiteral(".O campo Alíquota ICMS deverá ser preenchido.");
    const QString valor = QStringLiteral(".O campo Valor Imposto ICMS deverá ser preenchido.");
    // The CST columns exclude one another, so at most one of these groups is checked, and none for
    // a Simples Nacional CTe, whose CST the query leaves null.
    if (!f("cst_609").isNull()) {
        if (vazio(f("vBC_610")))
            erro(base);
        if (vazio(f("pICMS_611")))
            erro(aliquota);
        if (vazio(f("vICMS_612")))
            erro(valor);
    }
    if (!f("cst_613").isNull()) {
        // The query formats the rate with two decimals, so a reduction of zero arrives as 0.00 and
        // not as an empty text.
        if (vazio(f("pRedBC_614")) || f("pRedBC_614").asString() == QLatin1String("0.00"))
            erro(QStringLiteral(".O campo Alíquota Redução ICMS deverá ser preenchido."));
        if (vazio(f("vBC_615")))
            erro(base);
        if (vazio(f("pICMS_616")))
            erro(aliquota);
        if (vazio(f("vICMS_617")))
            erro(valor);
    }
    if (!f("cst_619").isNull()) {
        if (vazio(f("vBCSTRet_620")))
            erro(base);
        if (vazio(f("vICMSSTRet_621")))
            erro(valor);
        if (vazio(f("pICMSSTRet_622")))
            erro(aliquota);
    }
    // The group of the exempt, untaxed and deferred services (ICMS45) takes the CSTs 40, 41 and 51 only.
    if (const QString cst = f("cst_618").asString(); !cst.isEmpty() && cst != QLatin1String("40")
                                                     && cst != QLatin1String("41") && cst != QLatin1String("51"))
        erro(QStringLiteral(".O CST ") + cst
             + QStringLiteral(" do ICMS não pertence ao grupo de isenção, não tributação ou diferimento (CST 40, 41 "
                              "ou 51)."));
    // A relief value and its benefit code come together or not at all, in every group that has them.
    static const char* const alivios[][2] = {{"vICMSDeson_522", "cBenef_523"}, {"vICMSDeson_524", "cBenef_525"},
                                             {"vICMSDeson_526", "cBenef_527"}, {"vICMSDeson_528", "cBenef_529"},
                                             {"vICMSDeson_530", "cBenef_531"}};
    // A stored relief of zero arrives as 0.00, which counts as filled and so asks for a benefit
    // code. In the 2.00 layout both columns of each pair are null and nothing is reported.
    for (const auto& [valorDesonerado, beneficio] : alivios) {
        if (vazio(f(valorDesonerado)) && !vazio(f(beneficio)))
            erro(QStringLiteral(".O campo Valor do ICMS Desonerado deverá ser preenchido com o Código de Benefício "
                                "Fiscal ")
                 + f(beneficio).asString() + QStringLiteral("."));
        else if (!vazio(f(valorDesonerado)) && vazio(f(beneficio)))
            erro(QStringLiteral(".O campo Código de Benefício Fiscal deverá ser preenchido com o Valor do ICMS "
                                "Desonerado ")
                 + f(valorDesonerado).asString() + QStringLiteral("."));
    }
    return ok;
}

} // namespace edoc
