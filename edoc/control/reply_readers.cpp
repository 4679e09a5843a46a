#include "edoc/api/reply_readers.h"
#include "edoc/api/zona_horaria.h"
#include "frame/routines/text_routines.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <functional>

namespace edoc {

namespace {

using frame::TRetornoManager;
using Visit = std::function<void(const QString& name, const QString& value)>;

xml::Document parse(const QString& text)
{
    return xml::Document::parse(text.toUtf8(), QStringLiteral("resposta da SEFAZ"));
}

// The reply as the record's list: one item holding the text exactly as received (a signed document in it
// must keep its bytes).
QStringList linhas(const QString& text) { return QStringList{text}; }

// Every child element of the group, in document order.
void walk(const xml::Node& group, const Visit& visit)
{
    for (xml::Node n = group.firstChild(); n; n = n.next())
        visit(n.name(), n.text());
}

// The first child element (infProt, infCanc, infEvento) of a wrapper; nothing when it has none.
void walkFirstChild(const xml::Node& wrapper, const Visit& visit)
{
    if (xml::Node first = wrapper.firstChild())
        walk(first, visit);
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

} // namespace

TRetornoManager lerRetornoStatusServico(const QString& XML)
{
    const xml::Document doc = parse(XML);
    TRetornoManager r;
    walk(doc.root(), [&](const QString& name, const QString& value) {
        if (name == QLatin1String("cStat"))
            r.situacao = value;
        else if (name == QLatin1String("xMotivo"))
            r.descricaoRetorno = value;
    });
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoConsultaRecibo(const QString& XML)
{
    const xml::Document doc = parse(XML);
    const xml::Node root = doc.root();
    TRetornoManager r;
    auto protocolo = [&r](const QString& chave) {
        return [&r, chave](const QString& name, const QString& value) {
            if (name == chave)
                r.chaveAcesso = value;
            else if (name == QLatin1String("nProt"))
                r.protocolo = value;
            else if (name == QLatin1String("dhRecbto"))
                r.dataAutorizacao = converterDataHoraISO(value);
        };
    };
    for (xml::Node child = root.firstChild(); child; child = child.next()) {
        r.situacao = required(root, QStringLiteral("cStat"));
        r.descricaoSituacao = required(root, QStringLiteral("xMotivo"));
        const QString name = child.name();
        if (name == QLatin1String("infRec")) {
            if (xml::Node nRec = child.child(QStringLiteral("nRec")))
                r.recibo = nRec.text();
        } else if (name == QLatin1String("protMDFe")) {
            walkFirstChild(child, protocolo(QStringLiteral("chMDFe")));
        } else if (name == QLatin1String("protCTe")) {
            walkFirstChild(child, protocolo(QStringLiteral("chCTe")));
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
            walk(child, [&r](const QString& tag, const QString& value) {
                if (tag == QLatin1String("chCTe"))
                    r.chaveAcesso = value;
                else if (tag == QLatin1String("nProt"))
                    r.protocolo = value;
                else if (tag == QLatin1String("dhRegEvento"))
                    r.dataAutorizacao = converterDataHoraISO(value);
                else if (tag == QLatin1String("cStat"))
                    r.situacao = value;
                else if (tag == QLatin1String("xMotivo"))
                    r.descricaoSituacao = value;
            });
        } else if (name == QLatin1String("retEnvEvento")) {
            eachChild(child, QStringLiteral("retEvento"), [&r](const xml::Node& retEvento) {
                eachChild(retEvento, QStringLiteral("infEvento"), [&r](const xml::Node& infEvento) {
                    walk(infEvento, [&r](const QString& tag, const QString& value) {
                        if (tag == QLatin1String("xMotivo"))
                            r.descricaoRetorno = value;
                        else if (tag == QLatin1String("cStat"))
                            r.situacao = value;
                        else if (tag == QLatin1String("dhRegEvento"))
                            r.dataAutorizacao = converterDataHoraISO(value);
                        else if (tag == QLatin1String("nProt"))
                            r.protocolo = value;
                    });
                });
            });
        }
    }
    return comXml(std::move(r), XML);
}

TRetornoManager lerRetornoDocumento(const QString& XML)
{
    const xml::Document doc = parse(XML);
    TRetornoManager r;
    auto autorizacao = [&r](const QString& chave) {
        return [&r, chave](const QString& tag, const QString& value) {
            if (tag == chave)
                r.chaveAcesso = value;
            else if (tag == QLatin1String("nProt"))
                r.protocolo = value;
            else if (tag == QLatin1String("dhRecbto"))
                r.dataAutorizacao = converterDataHoraISO(value);
        };
    };
    // key, protocol and date of an event into the cancellation or the closing fields
    auto evento = [&r](const QString& chave, QString& protocolo, QString& data, const QString& tagData) {
        return [&r, chave, &protocolo, &data, tagData](const QString& tag, const QString& value) {
            if (tag == chave)
                r.chaveAcesso = value;
            else if (tag == QLatin1String("nProt"))
                protocolo = value;
            else if (tag == tagData)
                data = converterDataHoraISO(value);
        };
    };
    // The events of a procEvento group: the first child of each wrapper, by its tpEvento.
    auto eventos = [&](const xml::Node& proc, const QString& wrapper, const QString& chave, bool mdfe) {
        eachChild(proc, wrapper, [&](const xml::Node& ret) {
            const xml::Node inf = ret.firstChild();
            if (!inf)
                return;
            const QString tipo = required(inf, QStringLiteral("tpEvento"));
            if (tipo == QLatin1String("110111"))
                walk(inf, evento(chave, r.protocoloCancelamento, r.dataCancelamento, QStringLiteral("dhRegEvento")));
            else if (mdfe && tipo == QLatin1String("110112"))
                walk(inf, evento(chave, r.protocoloEncerramento, r.dataEncerramento, QStringLiteral("dhRegEvento")));
        });
    };
    for (xml::Node child = doc.root().firstChild(); child; child = child.next()) {
        const QString name = child.name();
        if (name == QLatin1String("cStat"))
            r.situacao = child.text();
        else if (name == QLatin1String("xMotivo"))
            r.descricaoSituacao = child.text();
        else if (name == QLatin1String("protNFe"))
            walkFirstChild(child, autorizacao(QStringLiteral("chNFe")));
        else if (name == QLatin1String("retCancNFe"))
            walkFirstChild(child, evento(QStringLiteral("chNFe"), r.protocoloCancelamento, r.dataCancelamento,
                                         QStringLiteral("dhRecbto")));
        else if (name == QLatin1String("protMDFe"))
            walkFirstChild(child, autorizacao(QStringLiteral("chMDFe")));
        else if (name == QLatin1String("protCTe"))
            walkFirstChild(child, autorizacao(QStringLiteral("chCTe")));
        else if (name == QLatin1String("procEventoNFe"))
            eventos(child, QStringLiteral("retEvento"), QStringLiteral("chNFe"), false);
        else if (name == QLatin1String("procEventoCTe"))
            eventos(child, QStringLiteral("retEventoCTe"), QStringLiteral("chCTe"), false);
        else if (name == QLatin1String("procEventoMDFe"))
            eventos(child, QStringLiteral("retEventoMDFe"), QStringLiteral("chMDFe"), true);
        else if (name == QLatin1String("retEnvEvento"))
            eachChild(child, QStringLiteral("retEvento"), [&r](const xml::Node& ret) {
                walkFirstChild(ret, [&r](const QString& tag, const QString& value) {
                    if (tag == QLatin1String("cStat"))
                        r.situacao = value;
                    else if (tag == QLatin1String("xMotivo"))
                        r.descricaoSituacao = value;
                    else if (tag == QLatin1String("chNFe"))
                        r.chaveAcesso = value;
                    else if (tag == QLatin1String("nProt"))
                        r.protocoloCancelamento = value;
                    else if (tag == QLatin1String("dhRegEvento"))
                        r.dataCancelamento = converterDataHoraISO(value);
                });
            });
    }
    return comXml(std::move(r), XML);
}

QString procEventoDaConsulta(const QString& XML, const QString& tpEvento)
{
    const QByteArray bytes = XML.toUtf8();
    const xml::Document doc = xml::Document::parse(bytes, QStringLiteral("resposta da SEFAZ"));
    QString out;
    eachChild(doc.root(), QStringLiteral("procEventoCTe"), [&](const xml::Node& proc) {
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
    std::size_t proxima = 0;
    for (xml::Node child = doc.root().firstChild(); child; child = child.next()) {
        const QString name = child.name();
        if (name == QLatin1String("nRec"))
            recibo.nRec = child.text();
        else if (name == QLatin1String("cStat"))
            recibo.cStat = child.text();
        else if (name == QLatin1String("dhRecbto"))
            recibo.dhRecbto = converterDataHoraISO(child.text());
        else if (name == QLatin1String("xMotivo"))
            recibo.xMotivo = child.text();
        else if (name == QLatin1String("protNFe") && proxima < recibo.protNFe.size()) {
            TRetornoManager& r = recibo.protNFe[proxima++];
            walkFirstChild(child, [&r](const QString& tag, const QString& value) {
                if (tag == QLatin1String("chNFe"))
                    r.chaveAcesso = value;
                else if (tag == QLatin1String("cStat"))
                    r.situacao = value;
                else if (tag == QLatin1String("nProt"))
                    r.protocolo = value;
                else if (tag == QLatin1String("dhRecbto"))
                    r.dataAutorizacao = converterDataHoraISO(value);
                else if (tag == QLatin1String("xMotivo"))
                    r.descricaoSituacao = value;
            });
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
            eachChild(child, QStringLiteral("retEvento"), [&r](const xml::Node& ret) {
                walkFirstChild(ret, [&r](const QString& tag, const QString& value) {
                    if (tag == QLatin1String("chNFe"))
                        r.chaveAcesso = value;
                    else if (tag == QLatin1String("cStat"))
                        r.codigoRetorno = value;
                    else if (tag == QLatin1String("nProt"))
                        r.protocoloCancelamento = value;
                    else if (tag == QLatin1String("dhRegEvento"))
                        r.dataCancelamento = converterDataHoraISO(value);
                    else if (tag == QLatin1String("xMotivo"))
                        r.descricaoRetorno = value;
                    else if (tag == QLatin1String("xEvento"))
                        r.descricaoRetorno = r.descricaoRetorno + QStringLiteral(". ") + value;
                });
            });
        } else if (name == QLatin1String("infEvento")) {
            // retEventoCTe / retEventoMDFe: the code and reason also go where the cancellations test them
            walk(child, [&r](const QString& tag, const QString& value) {
                if (tag == QLatin1String("chCTe") || tag == QLatin1String("chMDFe"))
                    r.chaveAcesso = value;
                else if (tag == QLatin1String("nProt"))
                    r.protocoloCancelamento = value;
                else if (tag == QLatin1String("cStat")) {
                    r.situacao = value;
                    r.codigoRetorno = value;
                } else if (tag == QLatin1String("dhRegEvento"))
                    r.dataCancelamento = converterDataHoraISO(value);
                else if (tag == QLatin1String("xMotivo")) {
                    r.descricaoSituacao = value;
                    r.descricaoRetorno = value;
                }
            });
        } else if (name == QLatin1String("retEvento")) {
            walkFirstChild(child, [&r](const QString& tag, const QString& value) {
                if (tag == QLatin1String("chNFe"))
                    r.chaveAcesso = value;
                else if (tag == QLatin1String("cStat"))
                    r.situacao = value;
                else if (tag == QLatin1String("nProt"))
                    r.protocoloCancelamento = value;
                else if (tag == QLatin1String("dhRegEvento"))
                    r.dataCancelamento = converterDataHoraISO(value);
                else if (tag == QLatin1String("xMotivo"))
                    r.descricaoSituacao = value;
                else if (tag == QLatin1String("xEvento"))
                    r.descricaoRetorno = r.descricaoSituacao + QStringLiteral(". ") + value;
            });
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
    eachChild(doc.root(), QStringLiteral("infInut"), [&r](const xml::Node& inf) {
        walk(inf, [&r](const QString& tag, const QString& value) {
            if (tag == QLatin1String("cStat"))
                r.codigoRetorno = value;
            else if (tag == QLatin1String("dhRecbto"))
                r.dataAutorizacao = converterDataHoraISO(value);
            else if (tag == QLatin1String("xMotivo"))
                r.descricaoRetorno = value;
            else if (tag == QLatin1String("nProt"))
                r.protocolo = value;
        });
    });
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
