#pragma once
// The message types of the risk-management SMP service (a WCF service): each type a sequence of optional
// elements in a fixed order, in the data-contract namespace of its CLR namespace; an answer type carries its
// base type's elements first, each in the namespace of the type that declares it.
// A message writes only the elements that were set (empty, zero or false included), in the type's order, nil
// where nillable and set so; a value that does not fit its element is refused when it is set. Reading is strict:
// an element of a known name in another namespace, out of order or repeated, or with a text its type does not
// take, refuses the whole message (MensagemInvalida); an element the type does not list is skipped; a missing
// one reads as false, zero, empty or absent.
#include <QByteArray>
#include <QString>
#include <map>
#include <stdexcept>
#include <vector>

namespace xml {
class Node;
}

namespace integrations::apisul {

inline const QString kNsServico = QStringLiteral("http://tempuri.org/");
inline const QString kNsModelo = QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo");
inline const QString kNsChamada =
    QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Chamada");
inline const QString kNsRetorno =
    QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno");
inline const QString kNsRetornoBase = QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno");

enum class Tipo { Texto, Int, Short, UByte, Long, Booleano, DataHora, Decimal, Lista, Mensagem };

struct TipoMensagem;

struct Elemento {
    const char* nome;
    Tipo tipo;
    bool anulavel;
    const TipoMensagem* item; // a list's items, a nested message's type
};

struct TipoMensagem {
    const char* nome;
    const QString* ns;
    const TipoMensagem* base;
    std::vector<Elemento> elementos;
};

namespace tipos {
extern const TipoMensagem SMPModeloIntegracao, VeiculoModeloIntegracao, RastreadorModeloIntegracao,
    MotoristaModeloIntegracao, SMPPontoModeloIntegracao, SMPPontoCargaModeloIntegracao, BuscaSMPModeloIntegracao,
    CancelaSMPModeloIntegracao, RetornoModelo, RetornoMensagemModelo, RetornoMensagem, RetornoInsereSMP,
    RetornoBuscaSMP, RetornoCancelaSMP;
}

// A value refused when set (the caller's fault) or an answer that cannot be read.
class MensagemInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Mensagem {
public:
    explicit Mensagem(const TipoMensagem& tipo);

    const TipoMensagem& tipo() const { return *tipo_; }

    // Text, date-time (a valid xs:dateTime) and decimal (a valid xs:decimal) elements, carried unchanged.
    Mensagem& setTexto(const char* nome, const QString& valor);
    // Integer elements, within their type's range.
    Mensagem& setInteiro(const char* nome, qint64 valor);
    Mensagem& setBooleano(const char* nome, bool valor);
    // A nillable element written nil.
    Mensagem& setNulo(const char* nome);
    Mensagem& setLista(const char* nome, std::vector<Mensagem> itens);
    Mensagem& setMensagem(const char* nome, Mensagem valor);

    bool definido(const char* nome) const;
    bool nulo(const char* nome) const;
    QString texto(const char* nome) const;
    qint64 inteiro(const char* nome) const;
    bool booleano(const char* nome) const;
    const std::vector<Mensagem>& lista(const char* nome) const;
    const Mensagem* mensagem(const char* nome) const; // nullptr when absent or nil

    // The set elements as the children of an element whose start tag declares namespaceDeclarations().
    void escrever(QByteArray& saida) const;
    static Mensagem ler(const TipoMensagem& tipo, const xml::Node& elemento);

private:
    struct Valor {
        bool nulo = false;
        QString texto;
        qint64 inteiro = 0;
        bool booleano = false;
        std::vector<Mensagem> itens; // a list's items; a nested message as its one item
    };
    const Elemento& elemento(const char* nome, Tipo esperado) const;
    const Valor* valor(const char* nome) const;
    Valor& definir(const Elemento& e);

    const TipoMensagem* tipo_;
    std::map<QString, Valor> valores_;
};

// The xmlns attributes (with a blank in front) of the prefixes the writer uses, the XML Schema instance's
// included; the service namespace is the default one.
QByteArray namespaceDeclarations();

// Whether a text is a valid xs:dateTime / xs:decimal.
bool dataHoraValida(const QString& texto);
bool decimalValido(const QString& texto);

} // namespace integrations::apisul
