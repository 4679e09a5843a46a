// The sender's document model: which document tab it shows and the lock of the model box; the model and
// the issuer written in an access key, and the checks that a key or an invoice belongs to the sender.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/check_digits.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace cte {

using namespace editor_detail;

namespace {

// Starts with a line break, so it can be appended directly to a message and appears on its own
// line.
const QString kConfiraChave = QStringLiteral("\rFavor Conferir digitação da chave de acesso");

// The active test comes first, so a list that was never opened counts as having no rows instead of
// being asked for them.
bool hasRows(const db::Query* list) { return list->active() && !list->isEmpty(); }

// Only the digits of a CNPJ or CPF, left-padded with zeros to 14 (empty stays empty), as
// lpad(talmo.so_numero(x), 14, '0') gives them.
QString digits14(const QString& text)
{
    // For example "111.222.333-44" gives 11122233344 and then 00011122233344. A CPF and a CNPJ
    // thus get the same length and can be compared as text.
    QString d;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d.isEmpty() ? d : d.rightJustified(14, u'0');
}

} // namespace

// Model 55 shows tbsNfe, 4 and 1 show tbsNotaFiscal, and the rest, a null model included, show
// tbsOutros. It sets each state outright, so running it again changes nothing.
void TF_CteDetalhe::aplicaModeloDocumento()
{
    const db::Field& modelo = field("REMETENTE_MODELO_DOCUMENTO");
    const int codigo = modelo.isNull() ? -1 : modelo.asInteger();
    ui::TabSheet* tab = codigo == 55 ? tbsNfe : (codigo == 4 || codigo == 1) ? tbsNotaFiscal : tbsOutros;
    pcDocumentos->setActivePage(tab);
    for (ui::TabSheet* t : {tbsNfe, tbsNotaFiscal, tbsOutros})
        t->setTabVisible(t == tab);

    // One document in any of the three lists fixes the model, since changing it would hide the tab
    // holding those rows. The box opens again once all three lists are empty.
    const bool locked =
        hasRows(Q_CteDocumentosNFe) || hasRows(Q_CteDocumentosNotaFiscal) || hasRows(Q_CteDocumentosOutros);
    lcbModeloDocumento->setReadOnly(locked);
    lcbModeloDocumento->tag = locked ? 1 : 0;
    lcbModeloDocumento->setEnabled(!locked);
    lcbModeloDocumento->setColor(colour(locked ? "clMenu" : "clWindow"));
}

void TF_CteDetalhe::lcbModeloDocumentoCloseUp() { aplicaModeloDocumento(); }

// Leaving the box repeats the choice, so a model changed without dropping the list down also
// switches the tab.
void TF_CteDetalhe::lcbModeloDocumentoExit() { aplicaModeloDocumento(); }

// The model is the 21st and 22nd character of the key, index 20 counted from zero. The key is cut
// as given, so it must come without leading blanks; one of 20 characters or fewer gives an empty
// text.
QString TF_CteDetalhe::modeloDocumentoChaveAcesso(const QString& chaveAcesso)
{
    if (chaveAcesso.trimmed().isEmpty())
        return {};
    return chaveAcesso.mid(20, 2);
}

// Checks the current row of the document list that fits the model. It reads the sender from the
// stored CTe, so that must be saved with its sender before this is called.
void TF_CteDetalhe::validaChaveAcessoRemetente()
{
    // The sender's registration: its CNPJ or CPF (a rural property's CNPJ before it) as digits, when the
    // registration's digits are the sender's own.
    const auto cnpjDoRemetente = [this](const QVariant& inscricao) {
        db::Query q;
        q.setSql(db::sqlLines(uR"sql(
            SELECT lpad(talmo.so_numero(nvl(r.cnpj_propriedade, e.cpf_cnpj)), 14, '0') cnpj
              FROM talmo_fis.cte c
              JOIN talmo_ven.entidade e ON c.remetente_id_entidade = e.id_entidade
              LEFT JOIN talmo_pec.propriedade_rural r ON r.inscricao_produtor = e.rg_inscricao
                                                     AND r.id_entidade = e.id_entidade
             WHERE c.id_cte = :id_cte
               AND talmo.so_numero(e.rg_inscricao) = :inscricao_estadual
            )sql"));
        q.paramByName(QStringLiteral("id_cte")).setValue(field("ID_CTE").value());
        // digits on both sides, as the emitter's registration is stored
        q.paramByName(QStringLiteral("inscricao_estadual")).setAsString(frame::SomenteNumeros(inscricao.toString()));
        q.open();
        // An empty result means the registration doesn't belong to the stored sender. It then
        // differs from any issuer that has digits, and the document is refused as not the
        // sender's.
        return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("cnpj")).asString();
    };

    const db::Field& modelo = field("REMETENTE_MODELO_DOCUMENTO");
    if (!modelo.isNull() && modelo.asInteger() == 55) {
        db::Query& nfe = *Q_CteDocumentosNFe;
        const QString chave = nfe.fieldByName(QStringLiteral("NFE_CHAVE_ACESSO")).asString().trimmed();
        // Index 6 with 14 characters covers positions 7 to 20 of the key, the same slice the
        // SUBSTR below takes counting from one. The series follows the two model digits, at
        // positions 23 to 25.
        const QString emitente = chave.mid(6, 14);
        const QString serie = chave.mid(22, 3);
        if (!validaCnpjCpfChaveAcesso(emitente, serie))
            ui::abort();

        db::Query cadastrado;
        cadastrado.setSql(db::sqlLines(uR"sql(
            SELECT SUBSTR(CD.NFE_CHAVE_ACESSO, 7,14) vCNPJ_CPF_CADASTRADO
              FROM TALMO_FIS.CTE_DOCUMENTO CD
             WHERE CD.NFE_CHAVE_ACESSO IS NOT NULL
               AND CD.ID_CTE = :ID_CTE
             ORDER BY CD.ID_CTE_DOCUMENTO
            )sql"));
        cadastrado.paramByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
        cadastrado.open();
        // Only the first stored key is compared: each new key must match it, which keeps the keys
        // to one issuer. The first key of a CTe has nothing to match and passes.
        if (!cadastrado.isEmpty()
            && cadastrado.fieldByName(QStringLiteral("vCNPJ_CPF_CADASTRADO")).asString() != emitente)
            refuse(QStringLiteral("Operação não permitida! Não devem existir diversos remetentes nas chaves de "
                                  "acesso das NF-e informadas."));

        // The checks above hold for every NF-e; the registration and the sender's identity are
        // demanded only when ObrigaDadosFiscais is set.
        if (!ObrigaDadosFiscais)
            return;
        const db::Field& inscricao = nfe.fieldByName(QStringLiteral("INSCRICAO_ESTADUAL"));
        if (inscricao.asString().isEmpty())
            refuse(QStringLiteral("Favor Informar inscrição estadual do emitente da NFe !"));
        if (cnpjDoRemetente(inscricao.value()) != digits14(emitente))
            refuse(QStringLiteral("NFe informada difere do Remetente!") + kConfiraChave);
        return;
    }

    // Reached for all models other than 55, also when none is chosen. Without ObrigaDadosFiscais
    // nothing is checked for them.
    if (!ObrigaDadosFiscais)
        return;
    db::Query& nota = *Q_CteDocumentosNotaFiscal;
    const db::Field& inscricao = nota.fieldByName(QStringLiteral("INSCRICAO_ESTADUAL"));
    if (inscricao.asString().isEmpty())
        refuse(QStringLiteral("Favor Informar inscrição estadual do emitente da NF !"));
    // The CNPJ may be typed with dots and slashes; digits14 reduces it to the form the query
    // returns.
    if (cnpjDoRemetente(inscricao.value()) != digits14(nota.fieldByName(QStringLiteral("CNPJ")).asString()))
        refuse(QStringLiteral("NF informada difere do Remetente!\rFavor conferir o CNPJ e Incrição estadual"));
}

bool TF_CteDetalhe::validaCnpjCpfChaveAcesso(const QString& emitente, const QString& serie)
{
    bool numero = false;
    const int s = serie.toInt(&numero);
    // In access keys the series 920 to 969 are reserved for issuers with a CPF. A series that
    // isn't a number is treated as a CNPJ issuer's.
    const bool pessoaFisica = numero && s >= 920 && s <= 969;
    bool resultado = true;
    if (emitente == QLatin1String("00000000000000")) {
        warn(QStringLiteral("Atenção!CNPJ ou CPF Inválido, pois esta todo zerado") + kConfiraChave);
        resultado = false;
    }
    if (pessoaFisica) {
        // The 14 positions hold an 11-digit CPF. With three leading zeros, as in 00011122233344,
        // the CPF is 11122233344; otherwise the first 11 characters are taken.
        const QString cpf = emitente.startsWith(QLatin1String("000")) ? emitente.mid(3, 11) : emitente.left(11);
        if (!frame::CPFValido(cpf)) {
            warn(QStringLiteral("Atenção!CPF Inválido!") + kConfiraChave);
            resultado = false;
        }
    } else if (!frame::CNPJValido(emitente)) {
        warn(QStringLiteral("Atenção!CNPJ Inválido!") + kConfiraChave);
        resultado = false;
    }
    // Each failed test warns by itself and the result stays false from then on. Ending the action
    // is left to the caller, which aborts on false.
    return resultado;
}

} // namespace cte
