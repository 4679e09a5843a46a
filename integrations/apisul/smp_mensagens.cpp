/*
 * Describes the service's message types as tables and moves messages between memory and XML by
 * walking those tables. Setters check a value against its Elemento before storing it in a map
 * keyed by element name; escrever then follows the type's sequence, so the order of the setter
 * calls does not matter. ler walks the XML children instead, applies the same value checks and
 * recurses into lists and nested messages. Setting a misnamed or mistyped element is a programming
 * error and raises logic_error, while a bad value raises MensagemInvalida.
 */
#include "integrations/apisul/smp_mensagens.h"
#include "platform/net/soap_envelope.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include <QDate>
#include <QRegularExpression>
#include <limits>

namespace integrations::apisul {

namespace tipos {

using T = Tipo;
// The third column of an element row says whether it accepts nil; the fourth gives the type of a
// list's items or of a nested message and is null for plain values.
constexpr bool N = true, F = false;

// Rows stand in wire order, since escrever emits them and ler demands them in this sequence. Types
// refer to each other and to their namespaces by address, so no table needs another's contents
// while it is being initialised.
const TipoMensagem RastreadorModeloIntegracao{"RastreadorModeloIntegracao", &kNsModelo, nullptr,
                                              {{"EmitenteCNPJ", T::Texto, N, nullptr},
                                               {"IdFabricante", T::Int, F, nullptr},
                                               {"IdTipoComunicacao", T::UByte, F, nullptr},
                                               {"Numero", T::Texto, N, nullptr}}};
const TipoMensagem VeiculoModeloIntegracao{"VeiculoModeloIntegracao", &kNsModelo, nullptr,
                                           {{"Autonomo", T::Booleano, F, nullptr},
                                            {"EmitenteCNPJ", T::Texto, N, nullptr},
                                            {"IdPerfil", T::Short, N, nullptr},
                                            {"IdTipoClassificacao", T::Short, F, nullptr},
                                            {"IdTipoFaturamento", T::UByte, N, nullptr},
                                            {"Placa", T::Texto, N, nullptr},
                                            {"Rastreadores", T::Lista, N, &RastreadorModeloIntegracao},
                                            {"TipoVeiculo", T::Texto, N, nullptr}}};
const TipoMensagem MotoristaModeloIntegracao{"MotoristaModeloIntegracao", &kNsModelo, nullptr,
                                             {{"IdTipoDocumento", T::Short, F, nullptr},
                                              {"IdTipoMotorista", T::Short, F, nullptr},
                                              {"Nome", T::Texto, N, nullptr},
                                              {"NumeroDocumento", T::Texto, N, nullptr}}};
const TipoMensagem SMPPontoCargaModeloIntegracao{"SMPPontoCargaModeloIntegracao", &kNsModelo, nullptr,
                                                 {{"Projeto", T::Texto, N, nullptr},
                                                  {"TipoCarga", T::Texto, N, nullptr},
                                                  {"ValorCarga", T::Decimal, F, nullptr}}};
// TempoPermanencia is a nillable integer with three distinct states: setInteiro with 0 writes 0,
// setNulo writes nil, and leaving it unset writes no element.
const TipoMensagem SMPPontoModeloIntegracao{"SMPPontoModeloIntegracao", &kNsModelo, nullptr,
                                            {{"Apelido", T::Texto, N, nullptr},
                                             {"CEP", T::Texto, N, nullptr},
                                             {"Cargas", T::Lista, N, &SMPPontoCargaModeloIntegracao},
                                             {"Cidade", T::Texto, N, nullptr},
                                             {"Endereco", T::Texto, N, nullptr},
                                             {"Estado", T::Texto, N, nullptr},
                                             {"IdTipoPontoSMP", T::UByte, F, nullptr},
                                             {"Identificador", T::Texto, N, nullptr},
                                             {"Pais", T::Texto, N, nullptr},
                                             {"TempoPermanencia", T::Int, N, nullptr}}};
const TipoMensagem SMPModeloIntegracao{"SMPModeloIntegracao", &kNsModelo, nullptr,
                                       {{"CNPJEmbarcador", T::Texto, N, nullptr},
                                        {"CNPJTransportadora", T::Texto, N, nullptr},
                                        {"DataInicioViagem", T::DataHora, F, nullptr},
                                        {"IdTipoOperacao", T::Short, F, nullptr},
                                        {"Motoristas", T::Lista, N, &MotoristaModeloIntegracao},
                                        {"Observacao", T::Texto, N, nullptr},
                                        {"Pontos", T::Lista, N, &SMPPontoModeloIntegracao},
                                        {"Status", T::Texto, N, nullptr},
                                        {"Veiculos", T::Lista, N, &VeiculoModeloIntegracao}}};
const TipoMensagem BuscaSMPModeloIntegracao{"BuscaSMPModeloIntegracao", &kNsChamada, nullptr,
                                            {{"AnoSMP", T::Short, F, nullptr},
                                             {"IdSMP", T::Long, F, nullptr},
                                             {"NumeroSMP", T::Int, F, nullptr}}};
const TipoMensagem CancelaSMPModeloIntegracao{"CancelaSMPModeloIntegracao", &kNsChamada, nullptr,
                                              {{"AnoSMP", T::Short, F, nullptr}, {"NumeroSMP", T::Int, F, nullptr}}};
const TipoMensagem RetornoMensagem{"RetornoMensagem", &kNsRetornoBase, nullptr,
                                   {{"Codigo", T::Int, F, nullptr}, {"Mensagem", T::Texto, N, nullptr}}};
const TipoMensagem RetornoModelo{"RetornoModelo", &kNsRetornoBase, nullptr,
                                 {{"MensagensErro", T::Lista, N, &RetornoMensagem},
                                  {"TransacaoOk", T::Booleano, F, nullptr}}};
const TipoMensagem RetornoMensagemModelo{"RetornoMensagemModelo", &kNsRetornoBase, &RetornoModelo,
                                         {{"MensagensAviso", T::Lista, N, &RetornoMensagem},
                                          {"MensagensSucesso", T::Lista, N, &RetornoMensagem}}};
// With its two bases the full sequence is MensagensErro, TransacaoOk, MensagensAviso,
// MensagensSucesso, AnoSMP, IdSMP, NumeroSMP. The first four belong to kNsRetornoBase, the last
// three to kNsRetorno.
const TipoMensagem RetornoInsereSMP{"RetornoInsereSMP", &kNsRetorno, &RetornoMensagemModelo,
                                    {{"AnoSMP", T::Short, F, nullptr},
                                     {"IdSMP", T::Long, F, nullptr},
                                     {"NumeroSMP", T::Int, F, nullptr}}};
// The SMP element itself is in kNsRetorno, but its children follow SMPModeloIntegracao and are in
// kNsModelo.
const TipoMensagem RetornoBuscaSMP{"RetornoBuscaSMP", &kNsRetorno, &RetornoModelo,
                                   {{"SMP", T::Mensagem, N, &SMPModeloIntegracao}}};
const TipoMensagem RetornoCancelaSMP{"RetornoCancelaSMP", &kNsRetorno, &RetornoModelo,
                                     {{"SMPCancelada", T::Booleano, F, nullptr}}};

} // namespace tipos

namespace {

// Keeps the declaring type beside the element because an inherited element is written and checked
// in its base's namespace, not in that of the type being handled.
struct Posicao {
    const TipoMensagem* declarante;
    const Elemento* elemento;
};

// The type's elements, its bases' first.
std::vector<Posicao> sequencia(const TipoMensagem& tipo)
{
    // Recursion ends at a type with no base. The pointers lead into the type tables, not into
    // copies, so they outlive this vector, as the reference returned by Mensagem::elemento
    // requires.
    std::vector<Posicao> s = tipo.base ? sequencia(*tipo.base) : std::vector<Posicao>{};
    for (const Elemento& e : tipo.elementos)
        s.push_back({&tipo, &e});
    return s;
}

// namespaceDeclarations calls this same function, which keeps declared and written prefixes equal.
// A namespace not compared here gets d, so a fifth one would need its own branch as well as a
// declaration.
const char* prefixo(const QString& ns)
{
    if (ns == kNsModelo)
        return "a";
    if (ns == kNsChamada)
        return "b";
    if (ns == kNsRetorno)
        return "c";
    return "d";
}

// UByte takes 0 to 255, so -1 and 256 are refused. Long falls to the default, as qint64 already
// has exactly its range.
bool inteiroNoIntervalo(Tipo tipo, qint64 v)
{
    switch (tipo) {
    case Tipo::Int: return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    case Tipo::Short: return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
    case Tipo::UByte: return v >= 0 && v <= 255;
    default: return true;
    }
}

bool ehInteiro(Tipo t) { return t == Tipo::Int || t == Tipo::Short || t == Tipo::UByte || t == Tipo::Long; }

const char* nomeTipo(Tipo t)
{
    switch (t) {
    case Tipo::Texto: return "xs:string";
    case Tipo::Int: return "xs:int";
    case Tipo::Short: return "xs:short";
    case Tipo::UByte: return "xs:unsignedByte";
    case Tipo::Long: return "xs:long";
    case Tipo::Booleano: return "xs:boolean";
    case Tipo::DataHora: return "xs:dateTime";
    case Tipo::Decimal: return "xs:decimal";
    case Tipo::Lista: return "lista";
    case Tipo::Mensagem: return "mensagem";
    }
    return "";
}

[[noreturn]] void recusar(const QString& texto) { throw MensagemInvalida(texto.toStdString()); }

} // namespace

bool dataHoraValida(const QString& texto)
{
    // Groups 1 to 6 hold date and time, 7 the fraction with its dot, 9 and 10 the offset's hours
    // and minutes. With Z or no zone, 9 and 10 stay empty.
    static const QRegularExpression forma(QStringLiteral(
        R"(^(-?\d{4,})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(Z|[+-](\d{2}):(\d{2}))?$)"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch())
        return false;
    const int ano = m.captured(1).toInt(), mes = m.captured(2).toInt(), dia = m.captured(3).toInt();
    const int hora = m.captured(4).toInt(), minuto = m.captured(5).toInt(), segundo = m.captured(6).toInt();
    // toInt gives 0 for a year too big for int, so such a year is refused here along with 0000.
    // QDate settles month lengths and leap days.
    if (ano == 0 || !QDate(ano, mes, dia).isValid() || minuto > 59 || segundo > 59)
        return false;
    // 24:00:00 is the end of the day, with no fraction.
    if (hora > 24 || (hora == 24 && (minuto || segundo || m.captured(7).remove(u'.').toLongLong())))
        return false;
    // Offsets end at 14 hours in either direction: +14:00 and -03:30 pass, +14:01 and +05:60 do
    // not.
    if (!m.captured(9).isEmpty() && (m.captured(9).toInt() > 14 || m.captured(10).toInt() > 59
                                     || (m.captured(9).toInt() == 14 && m.captured(10).toInt() != 0)))
        return false;
    return true;
}

bool decimalValido(const QString& texto)
{
    // Digits are needed on at least one side of the point: 5, 5. and .5 pass, while a lone point,
    // an exponent or a decimal comma does not.
    static const QRegularExpression forma(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    return forma.match(texto).hasMatch();
}

Mensagem::Mensagem(const TipoMensagem& tipo) : tipo_(&tipo) {}

// Finds the element and checks that the setter suits it. Integer types are interchangeable here,
// since setInteiro asks for Long and then checks the real type's range; text is accepted for
// DataHora and Decimal because setTexto validates their form. Calling setTexto on IdSMP therefore
// throws.
const Elemento& Mensagem::elemento(const char* nome, Tipo esperado) const
{
    for (const Posicao& p : sequencia(*tipo_))
        if (qstrcmp(p.elemento->nome, nome) == 0) {
            const Tipo t = p.elemento->tipo;
            if (t != esperado && !(ehInteiro(t) && ehInteiro(esperado))
                && !(esperado == Tipo::Texto && (t == Tipo::DataHora || t == Tipo::Decimal)))
                throw std::logic_error(QStringLiteral("%1.%2 é %3").arg(QLatin1String(tipo_->nome), QLatin1String(nome),
                                                                      QLatin1String(nomeTipo(t))).toStdString());
            return *p.elemento;
        }
    throw std::logic_error(QStringLiteral("%1 não tem o elemento %2").arg(QLatin1String(tipo_->nome), QLatin1String(nome)).toStdString());
}

// Resets the entry before handing it out, so setting an element again drops its old value and nil
// mark. The setters call this after their checks, which leaves the previous value in place when
// they throw.
Mensagem::Valor& Mensagem::definir(const Elemento& e)
{
    Valor& v = valores_[QLatin1String(e.nome)];
    v = Valor();
    return v;
}

Mensagem& Mensagem::setTexto(const char* nome, const QString& valor)
{
    const Elemento& e = elemento(nome, Tipo::Texto);
    if (e.tipo == Tipo::DataHora && !dataHoraValida(valor))
        recusar(QStringLiteral("%1: data e hora inválida \"%2\"").arg(QLatin1String(nome), valor));
    if (e.tipo == Tipo::Decimal && !decimalValido(valor))
        recusar(QStringLiteral("%1: valor decimal inválido \"%2\"").arg(QLatin1String(nome), valor));
    definir(e).texto = valor;
    return *this;
}

Mensagem& Mensagem::setInteiro(const char* nome, qint64 valor)
{
    // Nothing is narrowed: 300 for the UByte IdTipoPontoSMP is refused, not cut down to 44.
    const Elemento& e = elemento(nome, Tipo::Long);
    if (!inteiroNoIntervalo(e.tipo, valor))
        recusar(QStringLiteral("%1: %2 fora do intervalo de %3").arg(QLatin1String(nome)).arg(valor).arg(QLatin1String(nomeTipo(e.tipo))));
    definir(e).inteiro = valor;
    return *this;
}

Mensagem& Mensagem::setBooleano(const char* nome, bool valor)
{
    definir(elemento(nome, Tipo::Booleano)).booleano = valor;
    return *this;
}

Mensagem& Mensagem::setNulo(const char* nome)
{
    // Searches on its own instead of calling elemento because nil applies to whatever type the
    // element has; only anulavel decides.
    for (const Posicao& p : sequencia(*tipo_))
        if (qstrcmp(p.elemento->nome, nome) == 0) {
            if (!p.elemento->anulavel)
                recusar(QStringLiteral("%1 não aceita nil").arg(QLatin1String(nome)));
            definir(*p.elemento).nulo = true;
            return *this;
        }
    throw std::logic_error(QStringLiteral("%1 não tem o elemento %2").arg(QLatin1String(tipo_->nome), QLatin1String(nome)).toStdString());
}

Mensagem& Mensagem::setLista(const char* nome, std::vector<Mensagem> itens)
{
    const Elemento& e = elemento(nome, Tipo::Lista);
    // Types are compared by address, so items must be built from the very objects in tipos; a copy
    // with the same name would not match. An empty list passes and is written as an element
    // without items.
    for (const Mensagem& m : itens)
        if (&m.tipo() != e.item)
            throw std::logic_error(QStringLiteral("%1 leva itens %2").arg(QLatin1String(nome), QLatin1String(e.item->nome)).toStdString());
    definir(e).itens = std::move(itens);
    return *this;
}

Mensagem& Mensagem::setMensagem(const char* nome, Mensagem valor)
{
    const Elemento& e = elemento(nome, Tipo::Mensagem);
    if (&valor.tipo() != e.item)
        throw std::logic_error(QStringLiteral("%1 é %2").arg(QLatin1String(nome), QLatin1String(e.item->nome)).toStdString());
    // definir has just emptied itens, so this leaves exactly one entry, the one mensagem returns
    // and escrever writes.
    definir(e).itens.push_back(std::move(valor));
    return *this;
}

// Null means not set, or a name the type does not have. A nil element does have an entry, with its
// other fields at their defaults, so the value getters give the same empty, 0 or false for nil and
// for absent; definido and nulo tell them apart.
const Mensagem::Valor* Mensagem::valor(const char* nome) const
{
    const auto v = valores_.find(QLatin1String(nome));
    return v == valores_.end() ? nullptr : &v->second;
}

bool Mensagem::definido(const char* nome) const { return valor(nome) != nullptr; }
bool Mensagem::nulo(const char* nome) const { return valor(nome) && valor(nome)->nulo; }
QString Mensagem::texto(const char* nome) const { return valor(nome) ? valor(nome)->texto : QString(); }
qint64 Mensagem::inteiro(const char* nome) const { return valor(nome) ? valor(nome)->inteiro : 0; }
bool Mensagem::booleano(const char* nome) const { return valor(nome) && valor(nome)->booleano; }

const std::vector<Mensagem>& Mensagem::lista(const char* nome) const
{
    static const std::vector<Mensagem> vazia;
    return valor(nome) ? valor(nome)->itens : vazia;
}

const Mensagem* Mensagem::mensagem(const char* nome) const
{
    const Valor* v = valor(nome);
    return v && !v->itens.empty() ? &v->itens.front() : nullptr;
}

void Mensagem::escrever(QByteArray& saida) const
{
    for (const Posicao& p : sequencia(*tipo_)) {
        const Valor* v = valor(p.elemento->nome);
        if (!v)
            continue;
        // The prefix comes from the declaring type: in a RetornoInsereSMP, TransacaoOk becomes
        // d:TransacaoOk and AnoSMP becomes c:AnoSMP.
        const QByteArray nome = QByteArray(prefixo(*p.declarante->ns)) + ':' + p.elemento->nome;
        if (v->nulo) {
            saida += '<' + nome + " i:nil=\"true\"/>";
            continue;
        }
        saida += '<' + nome + '>';
        switch (p.elemento->tipo) {
        case Tipo::Texto:
        case Tipo::DataHora:
        case Tipo::Decimal: saida += xml::escape(v->texto); break;
        case Tipo::Int:
        case Tipo::Short:
        case Tipo::UByte:
        case Tipo::Long: saida += QByteArray::number(v->inteiro); break;
        case Tipo::Booleano: saida += v->booleano ? "true" : "false"; break;
        case Tipo::Lista:
            for (const Mensagem& item : v->itens) {
                // An item is named after its own type, so a:Veiculos holds
                // a:VeiculoModeloIntegracao elements.
                const QByteArray nomeItem = QByteArray(prefixo(*item.tipo().ns)) + ':' + item.tipo().nome;
                saida += '<' + nomeItem + '>';
                item.escrever(saida);
                saida += "</" + nomeItem + '>';
            }
            break;
        // itens has an entry here: setMensagem and ler both push one, and a nil element was dealt
        // with above.
        case Tipo::Mensagem: v->itens.front().escrever(saida); break;
        }
        saida += "</" + nome + '>';
    }
}

Mensagem Mensagem::ler(const TipoMensagem& tipo, const xml::Node& elemento)
{
    static const QRegularExpression inteiro(QStringLiteral(R"(^[+-]?\d+$)"));
    const std::vector<Posicao> s = sequencia(tipo);
    Mensagem m(tipo);
    int anterior = -1;
    for (xml::Node filho = elemento.firstChild(); filho; filho = filho.next()) {
        int i = 0;
        while (i < int(s.size()) && filho.name() != QLatin1String(s[i].elemento->nome))
            ++i;
        // Unknown names are skipped before the namespace and order checks and leave anterior
        // alone, so they may stand anywhere.
        if (i == int(s.size()))
            continue;
        const Elemento& e = *s[i].elemento;
        const QString onde = QStringLiteral("%1/%2").arg(QLatin1String(tipo.nome), filho.name());
        if (filho.namespaceUri() != *s[i].declarante->ns)
            recusar(QStringLiteral("%1 no namespace \"%2\"").arg(onde, filho.namespaceUri()));
        // Positions must rise strictly, though gaps are fine. In a RetornoInsereSMP, TransacaoOk
        // at 1 after AnoSMP at 4 is out of order, and a second AnoSMP gives 4 again; both are
        // refused.
        if (i <= anterior)
            recusar(QStringLiteral("%1 fora de ordem ou repetido").arg(onde));
        anterior = i;
        const QString nil = filho.attribute(net::soap::kXsiNs, QStringLiteral("nil")).trimmed();
        // A nil element's content is not looked at. With another value, or without the attribute,
        // the element is read normally.
        if (nil == QLatin1String("true") || nil == QLatin1String("1")) {
            if (!e.anulavel)
                recusar(QStringLiteral("%1 nil não permitido").arg(onde));
            m.definir(e).nulo = true;
            continue;
        }
        Valor& v = m.definir(e);
        // Surrounding blanks are dropped for dates, numbers and booleans only; Texto takes the
        // text as it came.
        const QString texto = filho.text().trimmed();
        switch (e.tipo) {
        case Tipo::Texto: v.texto = filho.text(); break;
        case Tipo::DataHora:
            if (!dataHoraValida(texto))
                recusar(QStringLiteral("%1: data e hora inválida \"%2\"").arg(onde, texto));
            v.texto = texto;
            break;
        case Tipo::Decimal:
            if (!decimalValido(texto))
                recusar(QStringLiteral("%1: decimal inválido \"%2\"").arg(onde, texto));
            v.texto = texto;
            break;
        case Tipo::Int:
        case Tipo::Short:
        case Tipo::UByte:
        case Tipo::Long: {
            // The pattern settles the form and toLongLong the size: 99999999999999999999 matches
            // but clears ok by overflowing. A value such as 300 for a UByte passes both and is
            // refused by the range check.
            bool ok = inteiro.match(texto).hasMatch();
            v.inteiro = ok ? texto.toLongLong(&ok) : 0;
            if (!ok || !inteiroNoIntervalo(e.tipo, v.inteiro))
                recusar(QStringLiteral("%1: \"%2\" não é %3").arg(onde, texto, QLatin1String(nomeTipo(e.tipo))));
            break;
        }
        case Tipo::Booleano:
            if (texto == QLatin1String("true") || texto == QLatin1String("1"))
                v.booleano = true;
            else if (texto != QLatin1String("false") && texto != QLatin1String("0"))
                recusar(QStringLiteral("%1: \"%2\" não é xs:boolean").arg(onde, texto));
            break;
        case Tipo::Lista:
            // Lists are stricter than messages about names: a child that is not the expected item
            // type refuses the whole message instead of being skipped.
            for (xml::Node item = filho.firstChild(); item; item = item.next()) {
                if (item.name() != QLatin1String(e.item->nome) || item.namespaceUri() != *e.item->ns)
                    recusar(QStringLiteral("%1: item %2 inesperado").arg(onde, item.name()));
                v.itens.push_back(ler(*e.item, item));
            }
            break;
        case Tipo::Mensagem: v.itens.push_back(ler(*e.item, filho)); break;
        }
    }
    return m;
}

QByteArray namespaceDeclarations()
{
    QByteArray d;
    // All four are declared even when a call uses fewer, so escrever can write a type at whatever
    // depth without declarations of its own. The prefix i added below serves the nil attribute.
    for (const QString* ns : {&kNsModelo, &kNsChamada, &kNsRetorno, &kNsRetornoBase})
        d += QByteArray(" xmlns:") + prefixo(*ns) + "=\"" + ns->toUtf8() + '"';
    return d + " xmlns:i=\"" + net::soap::kXsiNs.toUtf8() + '"';
}

} // namespace integrations::apisul
