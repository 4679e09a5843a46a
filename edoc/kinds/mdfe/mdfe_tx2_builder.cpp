/*
 * Builds the TX2 text of one manifest by running its tag queries in a fixed order and turning each
 * row into field lines between an opening and a closing group word. gerarTX2MDFe writes the
 * header, which also yields the access key, then detalhes appends the groups, and gravarTX2MDFe
 * stores the finished lines. Everything goes into one shared list, so the order of the calls is
 * the order of the text. The technical-note switches and the CSRT hash reach the SQL as
 * parameters, so the queries decide which optional fields appear.
 */
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "edoc/control/tx2_text.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <QScopeGuard>
#include <functional>
#include <stdexcept>

namespace edoc {
namespace {

// The message is carried as UTF-8, so whoever reads what() must decode it as UTF-8 to keep the
// accents. Being noreturn, it can stand as a guard without a return after it.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// The switches of the technical notes, computed once per manifest.
struct Notas {
    // Each switch is 1 when its note is in force and 0 otherwise, as integers because the SQL
    // tests them with "= 1".
    int nt2021001 = 0;
    int nt2021002 = 0;
    int nt2022001 = 0;
};

using Parametros = std::function<void(db::Query&)>;

// Each row of the query framed by its group's words; inside, before the save word, what dentro adds for it.
// The query is closed however the scope ends.
void grupos(QStringList& lines, const QString& query, const QString& grupo, const Parametros& parametros,
            const std::function<void(const db::Query&)>& dentro = {})
{
    // An unknown query name throws here, so a mistyped name stops the build instead of silently
    // dropping a group.
    auto q = tagQueryMDFe(query);
    parametros(*q);
    q->open();
    // Declared after q, so it runs before q is destroyed; it also closes the query when a nested
    // group throws.
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next()) {
        // One row of Q_TagsMDFePercurso gives incluirinfPercurso, its fields and
        // salvarinfPercurso. A query without rows writes nothing, not even an empty frame.
        lines << QStringLiteral("incluir") + grupo;
        gerarLinhasTX2(lines, *q);
        // Runs while q still stands on the parent's row, so nested groups land inside the parent's
        // frame and can be keyed by its columns.
        if (dentro)
            dentro(*q);
        lines << QStringLiteral("salvar") + grupo;
    }
}

// The group words of the responsible-party groups are written in capitals.
void gruposMaiusculos(QStringList& lines, const QString& query, const QString& grupo, const Parametros& parametros)
{
    // Works like grupos but without nesting; a CIOT row is framed by INCLUIRINFCIOT and
    // SALVARINFCIOT.
    auto q = tagQueryMDFe(query);
    parametros(*q);
    q->open();
    const auto close = qScopeGuard([&] { q->close(); });
    for (q->first(); !q->eof(); q->next()) {
        lines << QStringLiteral("INCLUIR") + grupo;
        gerarLinhasTX2(lines, *q);
        lines << QStringLiteral("SALVAR") + grupo;
    }
}

void detalhes(QStringList& lines, int id, const Notas& notas)
{
    const auto manifesto = [id](db::Query& q) { q.paramByName(QStringLiteral("id_mdfe")).setAsInteger(id); };
    const auto comNotas = [&](db::Query& q) {
        manifesto(q);
        // Binds just the switches the query declares, so one binder serves them all:
        // Q_TagsMDFeValePedagio takes NT_2021_001 alone, Q_TagsMDFeInfPag takes all three.
        for (const auto& [nome, valor] : {std::pair{"NT_2021_001", notas.nt2021001},
                                          std::pair{"NT_2021_002", notas.nt2021002},
                                          std::pair{"NT_2022_001", notas.nt2022001}})
            if (q.params().findParam(QString::fromLatin1(nome)))
                q.paramByName(QString::fromLatin1(nome)).setAsInteger(valor);
    };

    grupos(lines, QStringLiteral("Q_TagsMDFeMunicipioCarregamento"), QStringLiteral("infMunCarrega"), manifesto);
    grupos(lines, QStringLiteral("Q_TagsMDFePercurso"), QStringLiteral("infPercurso"), manifesto);
    // Each unloading municipality encloses its own documents, so the four document queries run
    // again for every row of this one.
    grupos(lines, QStringLiteral("Q_TagsMunicipioDescarga"), QStringLiteral("infMunDescarga"), manifesto,
           [&](const db::Query& municipio) {
               const qint64 codigo = municipio.fieldByName(QStringLiteral("cMunDescarga_46")).asInteger();
               const auto doMunicipio = [&](db::Query& q) {
                   manifesto(q);
                   q.paramByName(QStringLiteral("CODIGO_MUNICIPIO_IBGE")).setAsInteger(codigo);
               };
               grupos(lines, QStringLiteral("Q_TagsMDFeCTe"), QStringLiteral("infCTe"), doMunicipio);
               grupos(lines, QStringLiteral("Q_TagsMDFeCT"), QStringLiteral("infCT"), doMunicipio);
               grupos(lines, QStringLiteral("Q_TagsMDFeNFe"), QStringLiteral("infNFe"), doMunicipio);
               grupos(lines, QStringLiteral("Q_TagsMDFeNF"), QStringLiteral("infNF"), doMunicipio);
           });
    grupos(lines, QStringLiteral("Q_TagsMDFeLacre"), QStringLiteral("lacres"), manifesto);
    grupos(lines, QStringLiteral("Q_TagsMDFeModalRodoviario"), QStringLiteral("Rodo"), comNotas);
    gruposMaiusculos(lines, QStringLiteral("Q_TagsMDFeCiotRodoviario"), QStringLiteral("INFCIOT"), manifesto);
    grupos(lines, QStringLiteral("Q_TagsMDFeCondutor"), QStringLiteral("condutor"), manifesto);
    grupos(lines, QStringLiteral("Q_TagsMDFeReboque"), QStringLiteral("veicReboque"), manifesto);
    grupos(lines, QStringLiteral("Q_TagsMDFeValePedagio"), QStringLiteral("disp"), comNotas);
    gruposMaiusculos(lines, QStringLiteral("Q_TagsMDFeContratante"), QStringLiteral("INFCONTRATANTE"), comNotas);
    // Endorsements hang on the insurance row, not on the manifest: their query has no id_mdfe
    // parameter, which is why the manifesto binder isn't used for them.
    grupos(lines, QStringLiteral("Q_TagsMDFeSeguro"), QStringLiteral("seg"), manifesto, [&](const db::Query& seguro) {
        const qint64 idSeguro = seguro.fieldByName(QStringLiteral("id_mdfe_seguro")).asInteger();
        gruposMaiusculos(lines, QStringLiteral("Q_TagsMDFeAverbacao"), QStringLiteral("NAVER"), [&](db::Query& q) {
            q.paramByName(QStringLiteral("id_mdfe_seguro")).setAsInteger(idSeguro);
        });
    });
    grupos(lines, QStringLiteral("Q_TagsMDFeInfPag"), QStringLiteral("infPag"), comNotas);
    grupos(lines, QStringLiteral("Q_TagsMDFeComp"), QStringLiteral("Comp"), manifesto);
    grupos(lines, QStringLiteral("Q_TagsMDFeInfPrazo"), QStringLiteral("infPrazo"), manifesto);
}

// The CSRT hash of the manifest's company when it sends one; empty otherwise.
QString hashDoManifesto(int id)
{
    db::Query par(QStringLiteral("Q_Parametros"));
    // The left join keeps the manifest's row when its company has no parameters; the flag then
    // counts as 0 and the hash stays empty. The header query joins the same table strictly, so
    // that case ends in the missing-key error.
    par.setSql(db::sqlLines(uR"sql(
        SELECT coalesce(p.envia_hash_resp_tecnico, 0) AS envia_hash_resp_tecnico, m.codigo_empresa, m.chave_acesso
          FROM talmo_fis.mdfe m
          LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = m.codigo_empresa
         WHERE m.id_mdfe = :id_mdfe
    )sql"));
    par.paramByName(QStringLiteral("id_mdfe")).setAsInteger(id);
    par.open();
    const auto close = qScopeGuard([&] { par.close(); });
    if (par.isEmpty() || par.fieldByName(QStringLiteral("envia_hash_resp_tecnico")).asInteger() != 1)
        return {};
    const int empresa = int(par.fieldByName(QStringLiteral("codigo_empresa")).asInteger());
    // Checked before any line is built, because the header would otherwise carry the CSRT id with
    // an empty hash.
    const QString csrt = csrtDaEmpresa(empresa);
    if (csrt.isEmpty())
        fail(QStringLiteral("Atenção! A empresa %1 envia o hash do CSRT do responsável técnico, mas o CSRT não está "
                            "configurado nesta instalação. O MDFe não foi gerado.")
                 .arg(empresa));
    // The key is trimmed because a stray blank would change the hash. The value is computed before
    // the guard closes par.
    return hashCSRT(csrt, par.fieldByName(QStringLiteral("chave_acesso")).asString().trimmed());
}

} // namespace

QDate dataVigenciaNotaTecnicaMDFe(const QString& codigo, const QString& versao, int id_mdfe,
                                  const QString& rotuloAmbiente)
{
    db::Query q(QStringLiteral("Q_EmpresaModeloMDFe"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT m.codigo_empresa, coalesce(m.modelo_codigo_documento, '58') AS modelo
          FROM talmo_fis.mdfe m
         WHERE m.id_mdfe = :id_mdfe
    )sql"));
    q.paramByName(QStringLiteral("id_mdfe")).setAsInteger(id_mdfe);
    q.open();
    const auto close = qScopeGuard([&] { q.close(); });
    // This date means "not in force" to notaTecnicaVigente, whose test is strictly later than it;
    // change both together.
    if (q.isEmpty())
        return QDate(2021, 1, 1);
    return dataVigenciaNotaTecnica(codigo, q.fieldByName(QStringLiteral("modelo")).asString(),
                                   letraAmbiente(rotuloAmbiente), versao,
                                   int(q.fieldByName(QStringLiteral("codigo_empresa")).asInteger()));
}

bool notaTecnicaVigente(const QString& codigo, const QString& versao, int id_mdfe, const QString& rotuloAmbiente)
{
    const QDate inicio = dataVigenciaNotaTecnicaMDFe(codigo, versao, id_mdfe, rotuloAmbiente);
    // A note starting today counts from 00:00: with a start of 10/05/2022, the server time
    // 09/05/2022 23:59 gives false and 10/05/2022 00:00 gives true. A null date fails the first
    // test.
    return inicio.isValid() && inicio > QDate(2021, 1, 1)
           && inicio.startOfDay() <= frame::DataHoraServidor();
}

bool notaTecnica2021001Vigente(int id_mdfe, const QString& rotuloAmbiente)
{
    return notaTecnicaVigente(QStringLiteral("2021.001"), QStringLiteral("1.01"), id_mdfe, rotuloAmbiente);
}

void gerarTX2MDFe(TMDFe& mdfe, qint64 lote, const QString& rotuloAmbiente)
{
    // Cleared first, so a build that throws leaves an empty list and not the text of an earlier
    // one.
    mdfe.MDFe = QStringList();
    const QString hash = hashDoManifesto(mdfe.id_mdfe);

    QStringList lines;
    {
        auto q = tagQueryMDFe(QStringLiteral("Q_TagsMDFe"));
        q->paramByName(QStringLiteral("id_mdfe")).setAsInteger(mdfe.id_mdfe);
        q->paramByName(QStringLiteral("hashCSRT")).setAsString(hash);
        q->open();
        const auto close = qScopeGuard([&] { q->close(); });
        // id_3 is "MDFe" followed by the key, so mid(4) drops the four letters. A manifest with a
        // null key yields just "MDFe" and thus an empty key here.
        const QString chave = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("id_3")).asString().mid(4);
        if (chave.trimmed().isEmpty())
            fail(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        mdfe.chave_acesso = chave;
        lines << QStringLiteral("incluirenviMDFe") << QStringLiteral("idLote=") + QString::number(lote)
              << QStringLiteral("versao=3.00");
        gerarLinhasTX2(lines, *q);
        // The header group is closed before the detail groups start; they follow it and aren't
        // nested in it.
        lines << QStringLiteral("salvarenviMDFe");
    }
    Notas notas;
    notas.nt2021001 = notaTecnica2021001Vigente(mdfe.id_mdfe, rotuloAmbiente) ? 1 : 0;
    notas.nt2021002 = notaTecnicaVigente(QStringLiteral("2021.002"), QStringLiteral("1.02"), mdfe.id_mdfe,
                                         rotuloAmbiente) ? 1 : 0;
    notas.nt2022001 =
        notaTecnicaVigente(QStringLiteral("2022.001"), QStringLiteral("1"), mdfe.id_mdfe, rotuloAmbiente) ? 1 : 0;
    detalhes(lines, mdfe.id_mdfe, notas);
    // Reached only when every group succeeded, so a partial text is neither handed to the caller
    // nor stored.
    mdfe.MDFe = lines;
    gravarTX2MDFe(mdfe);
}

void gravarTX2MDFe(const TMDFe& mdfe)
{
    gravarArquivoTX2(QStringLiteral("talmo_fis.mdfe"), QStringLiteral("id_mdfe"), mdfe.id_mdfe, mdfe.MDFe);
}

} // namespace edoc
