#include "edoc/api/reply_readers.h"
#include "edoc/api/zona_horaria.h"
#include "frame/routines/text_routines.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <functional>

namespace edoc {

namespace {

using frame::TRetornoManager;
using frame::TRetornoRecibo;

xml::Document parse(const QString& text)
{
    return xml::Document::parse(text.toUtf8(), QStringLiteral("resposta da SEFAZ"));
}

// The reply as the record's list: one item holding the text exactly as received (a signed document in it
// must keep its bytes).
QStringList linhas(const QString& text) { return QStringList{text}; }

// How a tag's text joins its member: as it is, as an ISO date and time read into the record's form, or after
// another member and ". " (xEvento after the reason).
enum class Junta { Texto, DataISO, AposPonto };

// One row of an element's tag table: the tag, the member it goes into, how it joins it.
template <class R>
struct Campo {
    const char* tag;
    QString R::*membro;
    Junta junta = Junta::Texto;
    QString R::*antes = nullptr; // AposPonto: the member written first
};
template <class R>
using Tabela = std::vector<Campo<R>>;
using TabelaRetorno = Tabela<TRetornoManager>;

// Every child element of the group, in document order, into the record by each row naming its tag (a tag
// may feed several members; the last occurrence wins).
template <class R>
void lerElemento(const xml::Node& n, R& r, const Tabela<R>& tabela)
{
    const QString name = n.name();
    for (const Campo<R>& c : tabela) {
        if (name != QLatin1String(c.tag))
            continue;
        switch (c.junta) {
        case Junta::Texto: r.*c.membro = n.text(); break;
        case Junta::DataISO: r.*c.membro = converterDataHoraISO(n.text()); break;
        case Junta::AposPonto: r.*c.membro = r.*c.antes + QStringLiteral(". ") + n.text(); break;
        }
    }
}

template <class R>
void ler(const xml::Node& group, R& r, const Tabela<R>& tabela)
{
    for (xml::Node n = group.firstChild(); n; n = n.next())
        lerElemento(n, r, tabela);
}

// The first child element (infProt, infCanc, infEvento) of a wrapper; nothing when it has none.
void lerPrimeiroFilho(const xml::Node& wrapper, TRetornoManager& r, const TabelaRetorno& tabela)
{
    if (xml::Node first = wrapper.firstChild())
        ler(first, r, tabela);
}

void eachChild(const xml::Node& group, const QString& name, const std::function<void(const xml::Node&)>& fn)
{
    for (xml::Node n = group.firstChild(); n; n = n.next())
        if (n.name() == name)
            fn(n);
}

QString required(const xml::Node& group, const QString& name)
{
    const xml::Node n = group.child(name);
    if (!n)
        throw xml::XmlError(QStringLiteral("Resposta da SEFAZ sem o elemento %1 em %2").arg(name, group.name()));
    return n.text();
}

TRetornoManager comXml(TRetornoManager r, const QString& text)
{
    r.XML = linhas(text);
    return r;
}

using RM = TRetornoManager;

// ---- the tables, by element

// retConsStatServ (any kind): the code and the reason as the service's.
const TabelaRetorno kStatusServico{{"cStat", &RM::situacao}, {"xMotivo", &RM::descricaoRetorno}};

// infProt of a protocol (protNFe, protCTe, protMDFe): key by the kind's tag, protocol, authorisation time.
TabelaRetorno autorizacao(const char* chave)
{
    return {{chave, &RM::chaveAcesso}, {"nProt", &RM::protocolo}, {"dhRecbto", &RM::dataAutorizacao, Junta::DataISO}};
}

// infEvento of an event in a consultation (procEvento*): the key, and the protocol and time into the
// cancellation's (110111) or the closing's (110112) members.
TabelaRetorno evento(const char* chave, QString RM::*protocolo, QString RM::*data, const char* tagData)
{
    return {{chave, &RM::chaveAcesso}, {"nProt", protocolo}, {tagData, data, Junta::DataISO}};
}

// retEventoCTe's infEvento, answer to a CTe event: the event's protocol and time as the authorisation's, its
// reason as the situation's.
const TabelaRetorno kEventoCTe{{"chCTe", &RM::chaveAcesso},
                               {"nProt", &RM::protocolo},
                               {"dhRegEvento", &RM::dataAutorizacao, Junta::DataISO},
                               {"cStat", &RM::situacao},
                               {"xMotivo", &RM::descricaoSituacao}};
// retEnvEvento/retEvento/infEvento inside a CTe event answer: the reason as the reply's, no key.
const TabelaRetorno kEventoCTeEnvio{{"xMotivo", &RM::descricaoRetorno},
                                    {"cStat", &RM::situacao},
                                    {"dhRegEvento", &RM::dataAutorizacao, Junta::DataISO},
                                    {"nProt", &RM::protocolo}};
// retEnvEvento/retEvento/infEvento of a document consultation: an NFe cancellation.
const TabelaRetorno kDocumentoEvento{{"cStat", &RM::situacao},
                                     {"xMotivo", &RM::descricaoSituacao},
                                     {"chNFe", &RM::chaveAcesso},
                                     {"nProt", &RM::protocoloCancelamento},
                                     {"dhRegEvento", &RM::dataCancelamento, Junta::DataISO}};
// protNFe/infProt of a batch receipt, one per note.
const TabelaRetorno kLoteNFe{{"chNFe", &RM::chaveAcesso},
                             {"cStat", &RM::situacao},
                             {"nProt", &RM::protocolo},
                             {"dhRecbto", &RM::dataAutorizacao, Junta::DataISO},
                             {"xMotivo", &RM::descricaoSituacao}};
// retConsReciNFe itself.
const Tabela<TRetornoRecibo> kRecibo{{"nRec", &TRetornoRecibo::nRec},
                                     {"cStat", &TRetornoRecibo::cStat},
                                     {"dhRecbto", &TRetornoRecibo::dhRecbto, Junta::DataISO},
                                     {"xMotivo", &TRetornoRecibo::xMotivo}};
// retEnvEvento/retEvento/infEvento of an NFe event sent: the code as the return code, the reason and then the
// event's name as the reply's text.
const TabelaRetorno kEnvioEventoNFe{{"chNFe", &RM::chaveAcesso},
                                    {"cStat", &RM::codigoRetorno},
                                    {"nProt", &RM::protocoloCancelamento},
                                    {"dhRegEvento", &RM::dataCancelamento, Junta::DataISO},
                                    {"xMotivo", &RM::descricaoRetorno},
                                    {"xEvento", &RM::descricaoRetorno, Junta::AposPonto, &RM::descricaoRetorno}};
// infEvento of retEventoCTe / retEventoMDFe: the code and reason also go where the cancellations test them.
const TabelaRetorno kEnvioEventoCTeMDFe{{"chCTe", &RM::chaveAcesso},
                                        {"chMDFe", &RM::chaveAcesso},
                                        {"nProt", &RM::protocoloCancelamento},
                                        {"cStat", &RM::situacao},
                                        {"cStat", &RM::codigoRetorno},
                                        {"dhRegEvento", &RM::dataCancelamento, Junta::DataISO},
                                        {"xMotivo", &RM::descricaoSituacao},
                                        {"xMotivo", &RM::descricaoRetorno}};
// retEvento/infEvento at the top (a consumer note's event): the reason as the situation's, the event's name
// after it as the reply's text.
const TabelaRetorno kEnvioEventoNFCe{{"chNFe", &RM::chaveAcesso},
                                     {"cStat", &RM::situacao},
                                     {"nProt", &RM::protocoloCancelamento},
                                     {"dhRegEvento", &RM::dataCancelamento, Junta::DataISO},
                                     {"xMotivo", &RM::descricaoSituacao},
                                     {"xEvento", &RM::descricaoRetorno, Junta::AposPonto, &RM::descricaoSituacao}};
// infInut of a voiding.
const TabelaRetorno kInutilizacao{{"cStat", &RM::codigoRetorno},
                                  {"dhRecbto", &RM::dataAutorizacao, Junta::DataISO},
                                  {"xMotivo", &RM::descricaoRetorno},
                                  {"nProt", &RM::protocolo}};
// The top of a document consultation.
const TabelaRetorno kDocumento{{"cStat", &RM::situacao}, {"xMotivo", &RM::descricaoSituacao}};

} // namespace

TRetornoManager lerRetornoStatusServico(const QString& XML)
{
    const xml::Document doc = parse(XML);
    TRetornoManager r;
    ler(doc.root(), r, kStatusServico);
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoConsultaRecibo(const QString& XML)
{
    const xml::Document doc = parse(XML);
    const xml::Node root = doc.root();
    TRetornoManager r;
    for (xml::Node child = root.firstChild(); child; child = child.next()) {
        r.situacao = required(root, QStringLiteral("cStat"));
        r.descricaoSituacao = required(root, QStringLiteral("xMotivo"));
        const QString name = child.name();
        if (name == QLatin1String("infRec")) {
            if (xml::Node nRec = child.child(QStringLiteral("nRec")))
                r.recibo = nRec.text();
        } else if (name == QLatin1String("protMDFe")) {
            lerPrimeiroFilho(child, r, autorizacao("chMDFe"));
        } else if (name == QLatin1String("protCTe")) {
            lerPrimeiroFilho(child, r, autorizacao("chCTe"));
        }
    }
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoEventoCTe(const QString& XML)
{
    const xml::Document doc = parse(XML);
    const xml::Node root = doc.root();
    TRetornoManager r;
    for (xml::Node child = root.firstChild(); child; child = child.next()) {
        const QString name = child.name();
        if (name == QLatin1String("infEvento") && root.name() == QLatin1String("retEventoCTe")) {
            ler(child, r, kEventoCTe);
        } else if (name == QLatin1String("retEnvEvento")) {
            eachChild(child, QStringLiteral("retEvento"), [&r](const xml::Node& retEvento) {
                eachChild(retEvento, QStringLiteral("infEvento"),
                          [&r](const xml::Node& infEvento) { ler(infEvento, r, kEventoCTeEnvio); });
            });
        }
    }
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoDocumento(const QString& XML)
{
    const xml::Document doc = parse(XML);
    TRetornoManager r;
    // The events of a procEvento group: the first child of each wrapper, by its tpEvento.
    auto eventos = [&](const xml::Node& proc, const QString& wrapper, const char* chave, bool mdfe) {
        eachChild(proc, wrapper, [&](const xml::Node& ret) {
            const xml::Node inf = ret.firstChild();
            if (!inf)
                return;
            const QString tipo = required(inf, QStringLiteral("tpEvento"));
            if (tipo == QLatin1String("110111"))
                ler(inf, r, evento(chave, &RM::protocoloCancelamento, &RM::dataCancelamento, "dhRegEvento"));
            else if (mdfe && tipo == QLatin1String("110112"))
                ler(inf, r, evento(chave, &RM::protocoloEncerramento, &RM::dataEncerramento, "dhRegEvento"));
        });
    };
    for (xml::Node child = doc.root().firstChild(); child; child = child.next()) {
        const QString name = child.name();
        lerElemento(child, r, kDocumento);
        if (name == QLatin1String("protNFe"))
            lerPrimeiroFilho(child, r, autorizacao("chNFe"));
        else if (name == QLatin1String("retCancNFe"))
            lerPrimeiroFilho(child, r, evento("chNFe", &RM::protocoloCancelamento, &RM::dataCancelamento, "dhRecbto"));
        else if (name == QLatin1String("protMDFe"))
            lerPrimeiroFilho(child, r, autorizacao("chMDFe"));
        else if (name == QLatin1String("protCTe"))
            lerPrimeiroFilho(child, r, autorizacao("chCTe"));
        else if (name == QLatin1String("procEventoNFe"))
            eventos(child, QStringLiteral("retEvento"), "chNFe", false);
        else if (name == QLatin1String("procEventoCTe"))
            eventos(child, QStringLiteral("retEventoCTe"), "chCTe", false);
        else if (name == QLatin1String("procEventoMDFe"))
            eventos(child, QStringLiteral("retEventoMDFe"), "chMDFe", true);
        else if (name == QLatin1String("retEnvEvento"))
            eachChild(child, QStringLiteral("retEvento"),
                      [&r](const xml::Node& ret) { lerPrimeiroFilho(ret, r, kDocumentoEvento); });
    }
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoConsultaDocumento(const QString& XML, const QString& chave, const QString& tagChave)
{
    TRetornoManager I;
    try {
        I = lerRetornoDocumento(XML);
    } catch (const std::exception&) {
        I = {};
        if (!XML.contains(QLatin1String("cStat")))
            return I;
        I.situacao = extrairValorTag(XML, QStringLiteral("<cStat"), QStringLiteral("</cStat"));
        I.protocolo = extrairValorTag(XML, QStringLiteral("<nProt"), QStringLiteral("</nProt"));
        I.descricaoSituacao = extrairValorTag(XML, QStringLiteral("<xMotivo"), QStringLiteral("</xMotivo"));
        if (!tagChave.isEmpty())
            I.chaveAcesso = extrairValorTag(XML, u'<' + tagChave, QStringLiteral("</") + tagChave);
    }
    if (I.chaveAcesso.isEmpty())
        I.chaveAcesso = chave;
    return I;
}


QString procEventoDaConsulta(const QString& XML, const QString& tpEvento)
{
    const QByteArray bytes = XML.toUtf8();
    const xml::Document doc = xml::Document::parse(bytes, QStringLiteral("resposta da SEFAZ"));
    QString out;
    for (const QString& grupo : {QStringLiteral("procEventoCTe"), QStringLiteral("procEventoMDFe")})
        eachChild(doc.root(), grupo, [&](const xml::Node& proc) {
            if (out.isEmpty() && proc.find(QStringLiteral("infEvento")).child(QStringLiteral("tpEvento")).text() == tpEvento)
                out = QString::fromUtf8(xml::Document::elementInScope(bytes, proc));
        });
    return out;
}

frame::TRetornoRecibo lerRetornoLoteNFe(const QString& XML, int Quantidade)
{
    const xml::Document doc = parse(XML);
    frame::TRetornoRecibo recibo;
    recibo.protNFe.resize(std::size_t(std::max(Quantidade, 0)));
    ler(doc.root(), recibo, kRecibo);
    std::size_t proxima = 0;
    for (xml::Node child = doc.root().firstChild(); child; child = child.next()) {
        if (child.name() == QLatin1String("protNFe") && proxima < recibo.protNFe.size()) {
            TRetornoManager& r = recibo.protNFe[proxima++];
            lerPrimeiroFilho(child, r, kLoteNFe);
            r.XML = linhas(XML);
        }
    }
    return recibo;
}

TRetornoManager lerRetornoEnvioEvento(const QString& XML)
{
    const xml::Document doc = parse(XML);
    TRetornoManager r;
    for (xml::Node child = doc.root().firstChild(); child; child = child.next()) {
        const QString name = child.name();
        if (name == QLatin1String("retEnvEvento")) {
            eachChild(child, QStringLiteral("retEvento"),
                      [&r](const xml::Node& ret) { lerPrimeiroFilho(ret, r, kEnvioEventoNFe); });
        } else if (name == QLatin1String("infEvento")) {
            ler(child, r, kEnvioEventoCTeMDFe);
        } else if (name == QLatin1String("retEvento")) {
            lerPrimeiroFilho(child, r, kEnvioEventoNFCe);
            if (!r.descricaoSituacao.trimmed().isEmpty() && r.descricaoRetorno.trimmed().isEmpty())
                r.descricaoRetorno = r.descricaoSituacao;
        }
    }
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoInutilizacao(const QString& XML)
{
    const xml::Document doc = parse(XML);
    TRetornoManager r;
    eachChild(doc.root(), QStringLiteral("infInut"), [&r](const xml::Node& inf) { ler(inf, r, kInutilizacao); });
    return comXml(std::move(r), XML);
}

QString situacaoPorCStat(int cStat)
{
    switch (cStat) {
    case 1:
    case 100:
    case 138: return QStringLiteral("A");
    case 3:
    case 101:
    case 135:
    case 151: return QStringLiteral("C");
    case 103:
    case 104:
    case 105:
    case 204:
    case 501: return QStringLiteral("P");
    case 110: return QStringLiteral("G");
    case 132: return QStringLiteral("E");
    case 656: return QStringLiteral("X");
    default: return QStringLiteral("D");
    }
}

QString situacaoPorCStatNFe(int cStat)
{
    switch (cStat) {
    case 150: return QStringLiteral("A"); // authorised out of time
    case 110:
    case 301:
    case 302:
    case 303: return QStringLiteral("G"); // denials of the NFe manual
    default: return situacaoPorCStat(cStat);
    }
}

QString converterDataHoraISO(const QString& Texto)
{
    // A time with its offset, written in the database's zone (when it is known).
    if (const QDateTime noBanco = instanteNoBanco(Texto); noBanco.isValid())
        return noBanco.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString s = frame::TrocaCaractere(Texto.left(19), QLatin1Char('T'), QLatin1Char(' '));
    return s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.mid(0, 4) + QLatin1Char(' ')
           + s.mid(11, 8);
}

QString formatarDataHoraISO(const QString& Fuso, const QDateTime& DataHora)
{
    return DataHora.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + Fuso;
}

QString extrairValorTag(const QString& XML, const QString& TagInicio, const QString& TagFim)
{
    // 1-based positions; 0 when absent
    const qsizetype a = TagInicio.isEmpty() ? 0 : XML.indexOf(TagInicio) + 1;
    const qsizetype b = TagFim.isEmpty() ? 0 : XML.indexOf(TagFim) + 1;
    if (a == 0)
        return {};
    const qsizetype count = b - a - TagInicio.size() - 1;
    if (count <= 0)
        return {};
    return XML.mid(a - 1 + TagInicio.size() + 1, count);
}

} // namespace edoc
