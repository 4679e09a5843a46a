#pragma once
// The checks an authorised CTe file passes before anything of it is staged or registered. Each refusal is
// a RecusaArquivoCTe whose message names its cause; hostile input goes no further than the check that
// refuses it (a DOCTYPE never reaches the parser, an oversized file is never read).
#include "platform/xml/document.h"
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace cte {

class RecusaArquivoCTe : public std::runtime_error {
public:
    explicit RecusaArquivoCTe(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A file read and parsed (checks 1 to 4): its bytes, its text, the document and cteProc's versao.
struct ArquivoCTe {
    QByteArray bytes;
    QString texto;
    xml::Document documento;
    QString versao;
    QString chave; // the 44 digits of infCte's Id, once check 7 passed
};

// The largest file read (a CTe is at most 500 KB).
constexpr qint64 kTamanhoMaximoArquivoCTe = 1024 * 1024;

// Checks 1 to 4: a file of 1 to kTamanhoMaximoArquivoCTe bytes, no DOCTYPE, well-formed, root cteProc in
// the CTe namespace.
ArquivoCTe leArquivoCTe(const QString& caminho);
// Check 5: versao 3.00 or 4.00 and model 57.
void verificaVersaoCTe(const ArquivoCTe& arquivo);
// Checks 6 to 10. pastaEsquemas: the 4.00 schema folder (each version's folder is beside it, named
// "schemas-" + version); ambienteEmpresa: the company's identificacao_ambiente_cte (2 homologation);
// pastaConfiaveis: the folder of the trusted roots the signer's certificate must chain to (its CNPJ base
// must be the emitter's). What passes is a file whole, signed by its emitter's certificate of a trusted
// authority and bound to its protocol; that the authority holds the key is not proven here.
void verificaConteudoCTe(ArquivoCTe& arquivo, const QString& pastaEsquemas, int ambienteEmpresa,
                         const QString& pastaConfiaveis);
// The trusted roots' folder the installation names (DiretorioCertificadosConfiaveis of cteConfig.ini in
// the components' folder, relative to it); empty when it names none.
QString pastaCertificadosConfiaveis();
// The schema folder of a version.
QString pastaEsquemasVersao(const QString& pastaEsquemas, const QString& versao);

// The text of the element at a path of "/"-separated local names below node; empty when absent.
QString textoEm(const xml::Node& node, const QString& caminho);
xml::Node elementoEm(const xml::Node& node, const QString& caminho);

} // namespace cte
