/*
 * Reads the XML file of an authorised CT-e and refuses it, with a message in Portuguese, at the
 * first rule it breaks. leArquivoCTe loads the file and fills ArquivoCTe, verificaVersaoCTe checks
 * version and model, and verificaConteudoCTe comes last because the version picks its schemas.
 * That last step goes from schema to access key, signature, signer and protocol. The results are
 * handed on: the key found in infCte must be the one the signature refers to, and the signature's
 * digest must appear again in the protocol. Refusals leave as a RecusaArquivoCTe exception.
 */
#include "cte/import/cte_xml_checks.h"
#include "edoc/api/component_setup.h"
#include "frame/routines/check_digits.h"
#include "platform/sys/ini_file.h"
#include "platform/xml/document_type.h"
#include "platform/xml/schema.h"
#include "platform/xml/signer_certificate.h"
#include "platform/xml/signature.h"
#include "platform/xml/xml_error.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace cte {

namespace {

const QString kNamespaceCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");
const QString kNamespaceAssinatura = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");

// Never returns, so the checks need no else branch and may go on with a value right after testing
// it.
[[noreturn]] void recusa(const QString& motivo) { throw RecusaArquivoCTe(motivo); }

// The encoding of a file by its byte order mark or its first character "<" (UTF-16 and UTF-32 without a
// mark too); UTF-8 otherwise.
QStringConverter::Encoding codificacaoDosBytes(const QByteArray& bytes)
{
    return QStringConverter::encodingForData(bytes, u'<').value_or(QStringConverter::Utf8);
}

// The file's first characters, decoded by its byte encoding (a declaration names only what the bytes say).
QString inicioDoArquivo(const QByteArray& bytes)
{
    // Only 4096 bytes are decoded. The cut may split a character, which spoils just the end of the
    // text; Stateless treats the piece as complete.
    QStringDecoder decoder(codificacaoDosBytes(bytes), QStringDecoder::Flag::Stateless);
    QString texto = decoder.decode(bytes.left(4096));
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

// Whether a DOCTYPE comes before the root element (blanks, the declaration, comments and processing
// instructions may precede it), in whatever encoding the file is.
bool temDoctype(const QByteArray& bytes)
{
    // Each turn skips one blank, one processing instruction or one comment, and the first other
    // thing decides. A declaration, a comment and then a DOCTYPE give true; a declaration and then
    // the root element give false.
    const QString texto = inicioDoArquivo(bytes);
    qsizetype i = 0;
    while (i < texto.size()) {
        const QChar c = texto.at(i);
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        const QStringView resto = QStringView(texto).mid(i);
        if (resto.startsWith(u"<?")) {
            const qsizetype fim = texto.indexOf(QStringLiteral("?>"), i + 2);
            // Not closed within the characters decoded: the answer is left to the parser and to
            // the second DOCTYPE test in leArquivoCTe.
            if (fim < 0)
                return false;
            i = fim + 2;
        } else if (resto.startsWith(u"<!--")) {
            const qsizetype fim = texto.indexOf(QStringLiteral("-->"), i + 4);
            if (fim < 0)
                return false;
            i = fim + 3;
        } else {
            return resto.startsWith(u"<!DOCTYPE");
        }
    }
    return false;
}

// The file's text as the parser read it: by its byte order mark (or UTF-16 without one), else by the
// encoding its declaration names (UTF-8 when none or unknown). The declaration then names UTF-8, the
// encoding the text is stored in.
QString textoDoArquivo(const QByteArray& bytes)
{
    QString texto;
    bool utf8 = true;
    // Anything but UTF-8 here was seen in the bytes themselves and overrules the declaration.
    const QStringConverter::Encoding porBytes = codificacaoDosBytes(bytes);
    if (porBytes != QStringConverter::Utf8) {
        texto = QStringDecoder(porBytes).decode(bytes);
        utf8 = false;
    } else {
        static const QRegularExpression declaracao(
            QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
        // Latin-1 turns each byte into one character, so accents cannot disturb this search. A
        // UTF-8 byte order mark shows up as three characters before the declaration; the pattern
        // then does not match and the text is read as UTF-8.
        const QRegularExpressionMatch m = declaracao.match(QString::fromLatin1(bytes.left(200)));
        const QString nome = m.hasMatch() ? m.captured(1) : QString();
        QStringDecoder decoder(nome.isEmpty() ? "UTF-8" : nome.toLatin1().constData());
        // For a file declared ISO-8859-1 `utf8` becomes false and the declaration is rewritten
        // below; an unknown name falls back to UTF-8 and leaves the declaration alone.
        utf8 = !decoder.isValid() || qstricmp(decoder.name(), "UTF-8") == 0;
        texto = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
    }
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    // the text is stored in UTF-8: a declaration of another encoding says so now
    if (!utf8) {
        static const QRegularExpression codificacao(
            QStringLiteral(R"(^(\s*<\?xml[^>]*encoding\s*=\s*["'])[^"']*(["']))"));
        texto.replace(codificacao, QStringLiteral("\\1UTF-8\\2"));
    }
    return texto;
}

QString descricaoRaiz(const xml::Node& raiz)
{
    const QString ns = raiz.namespaceUri();
    return ns.isEmpty() ? QStringLiteral("\"%1\" sem namespace").arg(raiz.name())
                        : QStringLiteral("\"%1\" do namespace %2").arg(raiz.name(), ns);
}

// Element name of each modal code of ide/modal and its schema's name.
struct Modal {
    const char* codigo;
    const char* elemento;
    const char* esquema;
};
// A code not listed ends in a refusal, so a new modal needs its row here and its .xsd in the
// schema folder of the version.
constexpr Modal kModais[] = {
    {"01", "rodo", "cteModalRodoviario"},  {"02", "aereo", "cteModalAereo"},
    {"03", "aquav", "cteModalAquaviario"}, {"04", "ferrov", "cteModalFerroviario"},
    {"05", "duto", "cteModalDutoviario"},  {"06", "multimodal", "cteMultiModal"},
};

// Validates in two steps: the whole file against procCTe, then the element inside infModal against
// the schema of its modal. For version 4.00 and modal 01 these are procCTe_v4.00.xsd and
// cteModalRodoviario_v4.00.xsd, and the element must be rodo.
void verificaEsquemas(const xml::Node& raiz, const QByteArray& bytes, const QString& versao, const QString& pasta)
{
    const QString principal = QDir(pasta).filePath(QStringLiteral("procCTe_v%1.xsd").arg(versao));
    if (!QFileInfo(principal).isFile())
        recusa(QStringLiteral("Schemas XML da versão %1 do CT-e não encontrados: %2").arg(versao, principal));
    try {
        xml::Schemas::validate(bytes, principal, QStringLiteral("CT-e"));
    } catch (const xml::XmlError& e) {
        recusa(QStringLiteral("O arquivo não confere com o schema do CT-e %1: %2").arg(versao, e.message()));
    }
    const QString codigo = textoEm(raiz, QStringLiteral("CTe/infCte/ide/modal"));
    const xml::Node infModal = elementoEm(raiz, QStringLiteral("CTe/infCte/infCTeNorm/infModal"));
    if (!infModal)
        return; // a complement or annulment CTe carries no modal part
    const xml::Node parte = infModal.firstChild();
    for (const Modal& m : kModais) {
        if (codigo != QLatin1String(m.codigo))
            continue;
        // The code in ide/modal and the group really present must agree, since the code alone
        // chooses the schema.
        if (!parte || parte.name() != QLatin1String(m.elemento))
            recusa(QStringLiteral("O modal do CT-e (ide/modal %1) pede o grupo \"%2\" em infModal, que traz \"%3\"")
                       .arg(codigo, QLatin1String(m.elemento), parte.name()));
        const QString arquivo =
            QDir(pasta).filePath(QStringLiteral("%1_v%2.xsd").arg(QLatin1String(m.esquema), versao));
        if (!QFileInfo(arquivo).isFile())
            recusa(QStringLiteral("Schema XML do modal do CT-e não encontrado: %1").arg(arquivo));
        try {
            xml::Schemas::validateElement(parte, arquivo, QStringLiteral("modal do CT-e"));
        } catch (const xml::XmlError& e) {
            recusa(QStringLiteral("O modal do CT-e não confere com o seu schema: %1").arg(e.message()));
        }
        return;
    }
    recusa(QStringLiteral("Modal do CT-e desconhecido: ide/modal \"%1\"").arg(codigo));
}

// Takes the key from the Id of infCte and returns its 44 digits once format, check digit and model
// are right. The signature and protocol checks compare against this value.
QString verificaChave(const xml::Node& infCte)
{
    static const QRegularExpression formato(QStringLiteral("^CTe([0-9]{44})$"));
    const QString id = infCte.attribute(QStringLiteral("Id"));
    const QRegularExpressionMatch m = formato.match(id);
    if (!m.hasMatch())
        recusa(QStringLiteral("A chave de acesso do CT-e é inválida: o Id de infCte \"%1\" não é \"CTe\" e 44 dígitos")
                   .arg(id));
    const QString chave = m.captured(1);
    // The check digit is worked out from the first 43 digits and must equal both the 44th and
    // ide/cDV.
    const QString digito = QString::number(frame::CalculaDV(chave.left(43), 11));
    if (chave.right(1) != digito)
        recusa(QStringLiteral("A chave de acesso do CT-e %1 tem o dígito verificador errado (o certo é %2)")
                   .arg(chave, digito));
    if (textoEm(infCte, QStringLiteral("ide/cDV")) != digito)
        recusa(QStringLiteral("A chave de acesso do CT-e %1 não confere com o dígito de ide/cDV \"%2\"")
                   .arg(chave, textoEm(infCte, QStringLiteral("ide/cDV"))));
    // State (2), year and month (4) and CNPJ (14) fill positions 0 to 19, so the model is at 20
    // and 21.
    if (chave.mid(20, 2) != QLatin1String("57"))
        recusa(QStringLiteral("A chave de acesso %1 não é de um CT-e (modelo %2)").arg(chave, chave.mid(20, 2)));
    return chave;
}

// The DigestValue of the CTe's own signature, which must sign infCte and nothing else.
QString verificaAssinatura(const xml::Node& cte, const QByteArray& bytes, const QString& chave)
{
    QString motivo;
    // Checked on the bytes as read, not on the decoded text, whose declaration may have been
    // rewritten.
    if (!xml::verifySignatures(bytes, &motivo))
        recusa(QStringLiteral("A assinatura do CT-e não confere: %1").arg(motivo));
    const xml::Node assinatura = cte.child(QStringLiteral("Signature"));
    if (!assinatura || assinatura.namespaceUri() != kNamespaceAssinatura)
        recusa(QStringLiteral("O CT-e não tem assinatura"));
    const std::vector<xml::Node> referencias =
        assinatura.child(QStringLiteral("SignedInfo")).children(QStringLiteral("Reference"));
    const QString esperada = QStringLiteral("#CTe") + chave;
    // A valid signature does not yet say what was signed. A single Reference to "#CTe" plus the
    // key ties it to this infCte; a second Reference or another URI is refused.
    if (referencias.size() != 1 || referencias.front().attribute(QStringLiteral("URI")) != esperada)
        recusa(QStringLiteral("A assinatura do CT-e não se refere ao seu infCte (Reference URI \"%1\")")
                   .arg(referencias.empty() ? QString() : referencias.front().attribute(QStringLiteral("URI"))));
    return referencias.front().child(QStringLiteral("DigestValue")).text().trimmed();
}

// The signer: the certificate that signed must be the emitter's (its CNPJ base, as the authority's rule
// 213 asks) and chain to a root of the trusted folder.
void verificaSignatario(const xml::Node& cte, const xml::Node& infCte, const QString& pastaConfiaveis)
{
    // Without the folder the signer cannot be checked, so the file is refused instead of skipping
    // the check.
    if (pastaConfiaveis.trimmed().isEmpty())
        recusa(QStringLiteral("A pasta dos certificados confiáveis, que confere quem assinou o CT-e, não está "
                              "configurada (chave DiretorioCertificadosConfiaveis do arquivo cteConfig.ini)"));
    if (!QFileInfo(pastaConfiaveis).isDir())
        recusa(QStringLiteral("A pasta dos certificados confiáveis %1 (chave DiretorioCertificadosConfiaveis do "
                              "arquivo cteConfig.ini) não existe")
                   .arg(pastaConfiaveis));
    xml::SignerCertificate signatario;
    try {
        signatario = xml::signerCertificate(cte.child(QStringLiteral("Signature")), pastaConfiaveis);
    } catch (const xml::XmlError& e) {
        recusa(e.message());
    }
    const QString emitente = textoEm(infCte, QStringLiteral("emit/CNPJ"));
    // The first 8 digits of a CNPJ name the company, the rest the branch and check digits. A
    // certificate of 12345678000195 may thus sign for an emitter 12345678000276, but not for one
    // starting with 12345679. An emitter without a 14-character CNPJ is refused as well.
    if (signatario.cnpj.isEmpty() || emitente.size() != 14 || signatario.cnpj.left(8) != emitente.left(8))
        recusa(QStringLiteral("Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital (emitente "
                              "%1, certificado %2: %3)")
                   .arg(emitente, signatario.cnpj.isEmpty() ? QStringLiteral("sem CNPJ") : signatario.cnpj,
                        signatario.subject));
    if (!signatario.chainTrusted)
        recusa(QStringLiteral("O certificado que assinou o CT-e (%1) não é de uma autoridade certificadora confiável "
                              "(pasta %2): %3")
                   .arg(signatario.subject, pastaConfiaveis, signatario.chainError));
}

// Ties the authority's answer to this file: only cStat 100 counts as authorised, and the key and
// digest must be the ones the earlier checks returned.
void verificaProtocolo(const xml::Node& raiz, const QString& chave, const QString& digest)
{
    const xml::Node infProt = elementoEm(raiz, QStringLiteral("protCTe/infProt"));
    if (!infProt)
        recusa(QStringLiteral("CT-e não autorizado: o arquivo não traz o protocolo de autorização"));
    const QString cStat = textoEm(infProt, QStringLiteral("cStat"));
    if (cStat != QLatin1String("100"))
        recusa(
            QStringLiteral("CT-e não autorizado: cStat %1 %2").arg(cStat, textoEm(infProt, QStringLiteral("xMotivo"))));
    if (textoEm(infProt, QStringLiteral("chCTe")) != chave)
        recusa(QStringLiteral("O protocolo de autorização é de outro CT-e (chave %1, a do arquivo é %2)")
                   .arg(textoEm(infProt, QStringLiteral("chCTe")), chave));
    if (textoEm(infProt, QStringLiteral("nProt")).trimmed().isEmpty())
        recusa(QStringLiteral("O protocolo de autorização do CT-e não tem número (nProt)"));
    // The key alone would also match a protocol given to other content under the same key; equal
    // digests tie it to this infCte.
    if (textoEm(infProt, QStringLiteral("digVal")).trimmed() != digest)
        recusa(QStringLiteral("O protocolo de autorização não é desta assinatura do CT-e (digVal \"%1\")")
                   .arg(textoEm(infProt, QStringLiteral("digVal"))));
}

} // namespace

RecusaArquivoCTe::RecusaArquivoCTe(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

// Goes down one level per name and returns an empty node at the first one missing. Empty parts of
// the path are skipped, so an empty path gives the node itself.
xml::Node elementoEm(const xml::Node& node, const QString& caminho)
{
    xml::Node n = node;
    for (const QString& nome : caminho.split(u'/', Qt::SkipEmptyParts)) {
        n = n.child(nome);
        if (!n)
            return {};
    }
    return n;
}

QString textoEm(const xml::Node& node, const QString& caminho) { return elementoEm(node, caminho).text(); }

// An empty result means no file or no value, and verificaSignatario refuses it. Folder and file
// name are joined as plain text, so pastaConfiguracaoComponentes() has to end in a separator.
QString pastaCertificadosConfiaveis()
{
    const QString arquivo = edoc::pastaConfiguracaoComponentes() + QStringLiteral("cteConfig.ini");
    if (!QFileInfo(arquivo).isFile())
        return {};
    sys::IniFile ini(arquivo);
    const QString valor =
        ini.readString(QStringLiteral("Componente"), QStringLiteral("DiretorioCertificadosConfiaveis")).trimmed();
    // A relative value counts from the folder of the .ini file, not from the current directory; an
    // absolute path stays where it points.
    return valor.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(arquivo).absoluteDir().absoluteFilePath(valor));
}

// Version 4.00 uses the configured folder itself, another version a sibling with a fixed name. For
// /app/esquemas and 3.00, /app/esquemas/../schemas-3.00 is cleaned to /app/schemas-3.00.
QString pastaEsquemasVersao(const QString& pastaEsquemas, const QString& versao)
{
    if (versao == QLatin1String("4.00"))
        return pastaEsquemas;
    QDir pasta(pastaEsquemas);
    return QDir::cleanPath(pasta.absoluteFilePath(QStringLiteral("../schemas-") + versao));
}

// The order matters: size and DOCTYPE are tested before the parser gets the bytes, and the root
// element after it. `chave` is not filled here; verificaConteudoCTe does that.
ArquivoCTe leArquivoCTe(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (!info.exists())
        recusa(QStringLiteral("O arquivo XML não existe: %1").arg(caminho));
    if (!info.isFile())
        recusa(QStringLiteral("O caminho informado não é um arquivo XML: %1").arg(caminho));
    if (info.size() == 0)
        recusa(QStringLiteral("O arquivo XML está vazio: %1").arg(caminho));
    if (info.size() > kTamanhoMaximoArquivoCTe)
        recusa(QStringLiteral("O arquivo XML tem mais de 1 MB (um CT-e tem no máximo 500 KB): %1").arg(caminho));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        recusa(QStringLiteral("O arquivo XML não pôde ser lido: %1 (%2)").arg(caminho, arquivo.errorString()));
    ArquivoCTe a;
    a.bytes = arquivo.read(kTamanhoMaximoArquivoCTe + 1); // a file that grew since is refused as well
    if (a.bytes.isEmpty())
        recusa(QStringLiteral("O arquivo XML está vazio: %1").arg(caminho));
    if (a.bytes.size() > kTamanhoMaximoArquivoCTe)
        recusa(QStringLiteral("O arquivo XML tem mais de 1 MB (um CT-e tem no máximo 500 KB): %1").arg(caminho));
    if (temDoctype(a.bytes))
        recusa(
            QStringLiteral("O arquivo XML traz uma declaração DOCTYPE, que um CT-e não tem; o arquivo não foi lido"));
    try {
        a.documento = xml::Document::parse(a.bytes, QStringLiteral("arquivo XML do CT-e"));
    } catch (const xml::XmlError& e) {
        recusa(e.message());
    }
    // however the declaration was written or encoded, the parser saw it
    if (xml::hasDocumentType(a.documento))
        recusa(
            QStringLiteral("O arquivo XML traz uma declaração DOCTYPE, que um CT-e não tem; o arquivo não foi lido"));
    const xml::Node raiz = a.documento.root();
    if (raiz.name() != QLatin1String("cteProc") || raiz.namespaceUri() != kNamespaceCTe)
        recusa(QStringLiteral(
                   "O arquivo não é um CT-e autorizado: o elemento raiz é %1, e não \"cteProc\" do namespace %2")
                   .arg(descricaoRaiz(raiz), kNamespaceCTe));
    a.versao = raiz.attribute(QStringLiteral("versao"));
    a.texto = textoDoArquivo(a.bytes);
    return a;
}

// The version is compared as text, so "4.0" is refused. Call this before verificaConteudoCTe,
// which puts the version into folder and file names.
void verificaVersaoCTe(const ArquivoCTe& arquivo)
{
    if (arquivo.versao != QLatin1String("3.00") && arquivo.versao != QLatin1String("4.00"))
        recusa(
            QStringLiteral("Versão de XML não suportada! Apenas permitidas as versões 3.00 e 4.00 do layout da Cte!"));
    const QString modelo = textoEm(arquivo.documento.root(), QStringLiteral("CTe/infCte/ide/mod"));
    if (modelo != QLatin1String("57"))
        recusa(QStringLiteral("O documento não é um CT-e: modelo \"%1\" em ide/mod (o do CT-e é 57)").arg(modelo));
}

// The schema check comes first, so the later steps look for their elements in a file whose
// structure has been checked.
void verificaConteudoCTe(ArquivoCTe& arquivo, const QString& pastaEsquemas, int ambienteEmpresa,
                         const QString& pastaConfiaveis)
{
    if (pastaEsquemas.trimmed().isEmpty())
        recusa(QStringLiteral("Pasta dos schemas XML do CT-e não configurada (chave DiretorioEsquemas do "
                              "arquivo de configuração do componente)"));
    const xml::Node raiz = arquivo.documento.root();
    verificaEsquemas(raiz, arquivo.bytes, arquivo.versao, pastaEsquemasVersao(pastaEsquemas, arquivo.versao));
    const xml::Node cte = raiz.child(QStringLiteral("CTe"));
    const xml::Node infCte = cte.child(QStringLiteral("infCte"));
    const QString chave = verificaChave(infCte);
    const QString digest = verificaAssinatura(cte, arquivo.bytes, chave);
    verificaSignatario(cte, infCte, pastaConfiaveis);
    verificaProtocolo(raiz, chave, digest);
    // A company set to environment 2 may import test documents and real ones; another company is
    // refused the test ones.
    if (textoEm(infCte, QStringLiteral("ide/tpAmb")) == QLatin1String("2") && ambienteEmpresa != 2)
        recusa(QStringLiteral("O CT-e foi emitido em ambiente de homologação (tpAmb 2) e não tem valor fiscal; "
                              "a empresa emite em produção"));
    // Set last: a refusal on the way leaves the field as it was.
    arquivo.chave = chave;
}

} // namespace cte
