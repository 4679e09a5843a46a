/*
 * Decides whether a modality line may be posted and corrects some of its fields on the way.
 * VerificaLinhaModalidade starts with the rules of the paying bank, goes on to the amounts, and
 * ends with rules tied to particular banks and forms. Each step answers with a RecusaLinha, and
 * the first one carrying a message ends the run. Corrections go straight into the dataset, so the
 * caller must pass a line that can be written, and those made before a later refusal stay in it.
 * The order of the steps therefore affects both the message shown and the state of a refused line.
 */
#include "finance/payable/modality/verificacoes_linha.h"
#include "frame/routines/check_digits.h"
#include "frame/routines/database_routines.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include <QRegularExpression>
#include <initializer_list>

namespace finance {

namespace {

QString textoLinha(const db::Dataset& l, const char* campo) { return l.fieldByName(QLatin1String(campo)).asString(); }

// Blanks count as empty, but the text 0 does not; the slip dates, where 0 also means missing, need
// the extra test in dadosBoletoObrigatorios.
bool vazioLinha(const db::Dataset& l, const char* campo)
{
    const db::Field& f = l.fieldByName(QLatin1String(campo));
    return f.isNull() || f.asString().trimmed().isEmpty();
}

// A code compared as a number: empty (or not a number) counts as 0.
qint64 numeroLinha(const db::Dataset& l, const char* campo)
{
    bool ok = false;
    // Leading zeros vanish, so 05 and 5 both give 5, while a code such as 12A gives 0 and matches
    // no bank or form in the checks.
    const qint64 n = textoLinha(l, campo).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Meant for codes read by numeroLinha, where 05 in the line matches 5 in the list.
bool entreNumeros(qint64 n, std::initializer_list<int> lista)
{
    for (int v : lista)
        if (n == v)
            return true;
    return false;
}

// Compares exact text: a form stored as 1 does not match 01, unlike in entreNumeros.
bool entreTextos(const QString& t, std::initializer_list<const char*> lista)
{
    for (const char* v : lista)
        if (t == QLatin1String(v))
            return true;
    return false;
}

// An empty amount counts as zero, so it adds nothing to the total and skips the slip comparison.
db::Decimal valorLinha(const db::Dataset& l, const char* campo)
{
    const db::Field& f = l.fieldByName(QLatin1String(campo));
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

// A warning may name the field to focus; erro below marks the refusal as an error and gives no
// focus.
RecusaLinha aviso(const QString& texto, FocoRecusaLinha foco = FocoRecusaLinha::Nenhum) { return {texto, false, foco}; }
RecusaLinha erro(const QString& texto) { return {texto, true, FocoRecusaLinha::Nenhum}; }

// The PIX forms' required fields by bank and form.
struct ConjuntoPix {
    // The list does not own its elements. The sets below are namespace constants, so the array
    // behind each list lasts for the whole run; a copy of a short-lived set would be left pointing
    // at nothing.
    std::initializer_list<const char*> campos;
    // One UTF-8 text covers the whole set, so a change to campos needs the same change in the
    // wording.
    const char* mensagem;
};
// The two four- and three-field sets with TIPO_CONTA, this one and kR47_3, serve bank 237; kR45_3
// and kR47_2 serve bank 341, which does not require the account type.
const ConjuntoPix kR45_4{{"TIPO_CHAVE", "CHAVE_PIX", "TIPO_CONTA", "FINALIDADE_DOC"},
                         "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45."};
const ConjuntoPix kR45_3{{"TIPO_CHAVE", "CHAVE_PIX", "FINALIDADE_DOC"},
                         "Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45."};
const ConjuntoPix kR47_3{{"PIX_QRCODE", "TIPO_CONTA", "FINALIDADE_DOC"},
                         "Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47."};
const ConjuntoPix kR47_2{{"PIX_QRCODE", "FINALIDADE_DOC"},
                         "Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47."};

// Turns 1 into 01 and 2 into 02. Other values, including 01 itself, stay as they are, so repeated
// runs do no harm.
void normalizaTipoConta(db::Dataset& l)
{
    db::Field& t = l.fieldByName(QStringLiteral("TIPO_CONTA"));
    if (t.asString() == QLatin1String("1"))
        t.setAsString(QStringLiteral("01"));
    else if (t.asString() == QLatin1String("2"))
        t.setAsString(QStringLiteral("02"));
}

// Stops at the first empty field, but the message names the full set, whichever field is missing.
RecusaLinha conjuntoPix(const db::Dataset& l, const ConjuntoPix& c)
{
    for (const char* campo : c.campos)
        if (vazioLinha(l, campo))
            return aviso(QString::fromUtf8(c.mensagem) + QStringLiteral("\r\nFavor Verificar!"));
    return {};
}

// The key is judged before the required fields, so a wrong key gets its specific message. An empty
// key type passes these tests and is refused by conjuntoPix. The account type is rewritten only
// after the key tests, so a refusal there leaves it untouched.
RecusaLinha transferenciaPix(db::Dataset& l, const ConjuntoPix& c)
{
    const QString tipo = textoLinha(l, "TIPO_CHAVE");
    const QString chave = textoLinha(l, "CHAVE_PIX");
    if (!tipo.trimmed().isEmpty() && chave.trimmed().isEmpty())
        return aviso(QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
    if (tipo == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
        return erro(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    // The length is taken without outer blanks: 11 or 14 characters go on, 12 are refused.
    if (tipo == QLatin1String("03") && chave.trimmed().size() != 11 && chave.trimmed().size() != 14)
        return erro(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
    normalizaTipoConta(l);
    return conjuntoPix(l, c);
}

// A QR code form has no key to examine, so just the account type and the required fields remain.
RecusaLinha qrCodePix(db::Dataset& l, const ConjuntoPix& c)
{
    normalizaTipoConta(l);
    return conjuntoPix(l, c);
}

// C1: the first row of the bank applies.
RecusaLinha verificacoesBanco(db::Dataset& l, const ContextoVerificacaoLinha& ctx)
{
    const qint64 banco = numeroLinha(l, "CODIGO_BANCO_MODALIDADE");
    const qint64 forma = numeroLinha(l, "MODALIDADE_PAGAMENTO");
    // Starts without a message, which means accepted; the branches that skip the document check
    // return it as it stands.
    RecusaLinha r;
    switch (banco) {
    case 237:
        // For bank 237 the PIX rules come before the CPF/CNPJ check, so with both wrong the PIX
        // message is the one shown.
        if (forma == 45 && (r = transferenciaPix(l, kR45_4)).recusada())
            return r;
        if (forma == 47 && (r = qrCodePix(l, kR47_3)).recusada())
            return r;
        return ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf);
    case 399:
        // This bank is exempted by service type 22 and not by launch form, unlike the cases around
        // it.
        return numeroLinha(l, "FINALIDADE_DOC") != 22 ? ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf) : r;
    case 1:
        return !entreNumeros(forma, {11, 16, 17, 18, 21, 22, 23, 24}) ? ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf) : r;
    case 275:
        return !entreNumeros(forma, {16, 17, 18, 22, 23, 24, 25, 26, 27}) ? ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf)
                                                                          : r;
    case 409:
        // Forms 5, 6 and 7 are the tax forms of the Unibanco tab, 05 to 07 in its table; the
        // numeric reading drops the zero.
        return !entreNumeros(forma, {5, 6, 7}) ? ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf) : r;
    case 341:
        // Here the document check precedes the PIX rules, the reverse of bank 237. Forms 45 and 47
        // are not in the list, so PIX lines get both.
        if (!entreNumeros(forma, {16, 17, 18, 19, 22, 25, 27, 28}) && (r = ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf)).recusada())
            return r;
        if (forma == 45)
            return transferenciaPix(l, kR45_3);
        if (forma == 47)
            return qrCodePix(l, kR47_2);
        return r;
    default:
        // Bank 33 ends here without a document check, bank 756 gets its own in C10, and an empty
        // bank code, read as 0, passes on to be refused in C6.
        return r;
    }
}

RecusaLinha dadosBoletoObrigatorios(const db::Dataset& l)
{
    if (vazioLinha(l, "CODIGO_BARRA_BOLETO"))
        return erro(QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."));
    // A date field holding the text 0 counts as not filled in.
    const auto semData = [&l](const char* campo) {
        const db::Field& f = l.fieldByName(QLatin1String(campo));
        return f.isNull() || f.asString().trimmed().isEmpty() || f.asString().trimmed() == QLatin1String("0");
    };
    if (semData("DATA_VENCIMENTO_BOLETO"))
        return erro(QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."));
    if (semData("DATA_PAGAMENTO_BOLETO"))
        return erro(QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."));
    return {};
}

// Fills a gap and never replaces a slip bank already present.
void bancoBoletoPadrao(db::Dataset& l)
{
    if (vazioLinha(l, "CODIGO_BANCO"))
        l.fieldByName(QStringLiteral("CODIGO_BANCO")).setAsString(textoLinha(l, "CODIGO_BANCO_MODALIDADE"));
}

} // namespace

RecusaLinha ValidaCnpjCpfFavorecido(const db::Dataset& l, bool validarCnpjCpf)
{
    if (!validarCnpjCpf)
        return {};
    // With neither name nor document there is no favoured party to check; a name alone is enough
    // to make the document compulsory.
    if (vazioLinha(l, "RAZAO_SOCIAL_FAVORECIDO") && vazioLinha(l, "CNPJ_CPF_FAVORECIDO"))
        return {};
    static const QRegularExpression pontuacao(QStringLiteral("[.\\-/]"));
    // Removes the marks so that a formatted CNPJ of 18 characters becomes 14 digits and a CPF of
    // 14 becomes 11.
    const QString documento = textoLinha(l, "CNPJ_CPF_FAVORECIDO").trimmed().remove(pontuacao);
    // Any person type other than J, an empty one included, is checked as a CPF.
    if (textoLinha(l, "TIPO_PESSOA_FAVORECIDO") == QLatin1String("J")) {
        if (documento.isEmpty() || !frame::CNPJValido(documento))
            return erro(QStringLiteral("CNPJ do Favorecido inválido !"));
        return {};
    }
    if (documento.isEmpty() || !frame::CPFValido(documento))
        return erro(QStringLiteral("CPF do Favorecido inválido !"));
    return {};
}

RecusaLinha VerificaLinhaModalidade(db::Dataset& l, const ContextoVerificacaoLinha& ctx)
{
    RecusaLinha r;
    // C1
    if ((r = verificacoesBanco(l, ctx)).recusada())
        return r;
    // C3: the open lines with this one at its new value, against the net value (both rounded half to even)
    const db::Decimal total = ctx.totalAbertoLinhas - ctx.valorAnteriorLinha + valorLinha(l, "VALOR");
    // The line's old value is taken out so that it is not counted twice: 900 open, 300 before and
    // 400 now give 1000. Against a net value of 1000 that passes, since equality is allowed;
    // 400.01 would be refused.
    if (total.rounded(2) > ctx.valorLiquidoTitulo.rounded(2))
        return aviso(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"), FocoRecusaLinha::ValorPagFor);
    // C4
    const db::Decimal documento = valorLinha(l, "VALOR_DOCUMENTO").rounded(2);
    // The slip amount needs to equal just one of the three title values: 150.00 passes with a
    // title of 200.00 that has 150.00 open. The exemption looks at the favoured bank, not the
    // paying one.
    if (numeroLinha(l, "CODIGO_BANCO_FORNECEDOR") != 33 && documento > db::Decimal()) {
        if (documento != ctx.valorTitulo.rounded(2) && documento != ctx.valorAbertoTitulo.rounded(2)
            && documento != ctx.valorAtualizadoTitulo.rounded(2))
            return aviso(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do "
                                        "Boleto. Verifique!"),
                         FocoRecusaLinha::FormaPagFor);
    }
    // C5
    if (numeroLinha(l, "CODIGO_BANCO_FORNECEDOR") == 237 && textoLinha(l, "MODALIDADE_PAGAMENTO") == QLatin1String("31")) {
        // Marks in the account are refused before the digits are worked out, so the routine below
        // gets neither a dot nor a hyphen. Both digits are then overwritten, whatever the line
        // held.
        const QString conta = textoLinha(l, "CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            return aviso(QStringLiteral("Atenção! A Conta Corrente informada(") + conta
                         + QStringLiteral(") possui caracteres especiais. Verifique o cadastro de Entidades!"));
        l.fieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"))
            .setAsString(frame::DVAgenciaContaBradesco(textoLinha(l, "CODIGO_AGENCIA_FORNECEDOR")));
        l.fieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).setAsString(frame::DVAgenciaContaBradesco(conta));
    }
    // C6
    if (vazioLinha(l, "CODIGO_BANCO_MODALIDADE"))
        return erro(QStringLiteral("É necessário informar o Banco! "));
    // C7
    const qint64 banco = numeroLinha(l, "CODIGO_BANCO_MODALIDADE");
    // Banks are compared as numbers, forms as text; an empty favoured bank becomes 0.
    const qint64 favorecido = numeroLinha(l, "CODIGO_BANCO_FORNECEDOR");
    const QString forma = textoLinha(l, "MODALIDADE_PAGAMENTO");
    // An empty favoured bank is refused here, as 0 differs from 399, but satisfies the
    // different-bank rule that follows.
    if (banco == 399 && entreTextos(forma, {"01", "02", "05", "07", "34", "30"}) && favorecido != banco)
        return aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
    if (banco == 399 && entreTextos(forma, {"03", "31"}) && favorecido == banco)
        return aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    // These are the three forms for which the Unibanco table presets favoured bank 409; this
    // catches a bank changed afterwards.
    if (banco == 409 && entreTextos(forma, {"02", "03", "04"}) && favorecido != 409)
        return aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!."));
    // C8
    if (banco == 33 && !entreTextos(forma, {"11", "30", "31"}))
        l.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).clear();
    // C9
    if (banco == 237 && ctx.leiautePagfor == QLatin1String("CNAB 240")) {
        // The slip bank is filled in for every form under this layout, while the bar code and
        // dates are demanded for form 11 alone.
        bancoBoletoPadrao(l);
        if (forma == QLatin1String("11") && (r = dadosBoletoObrigatorios(l)).recusada())
            return r;
    }
    // C10
    if (banco == 756) {
        // verificacoesBanco has no case for 756, so Sicoob's document check happens here, after
        // the amount checks.
        if ((r = ValidaCnpjCpfFavorecido(l, ctx.validarCnpjCpf)).recusada())
            return r;
        bancoBoletoPadrao(l);
        if (forma == QLatin1String("11") && (r = dadosBoletoObrigatorios(l)).recusada())
            return r;
        // Only form 16 keeps the reference number and INSS parameter. Fields missing from the
        // dataset or read-only are skipped, so the clearing works with queries that do not carry
        // all four.
        if (forma != QLatin1String("16"))
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                  "ID_PARAMETRO_PAGAMENTO_INSS"})
                if (db::Field* f = l.findField(QLatin1String(c)); f && !f->readOnly)
                    f->clear();
    }
    return {};
}

} // namespace finance
