#pragma once
// The trip message of the SOAP monitoring service: a trip with its delivery stops, the invoices of each stop
// and their items, as ordered element lists of the service's types; CarregarViagem fills one from the trip's
// four queries. Texts, decimals and date-times go on the wire only once assigned.
#include "platform/db/decimal.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace xml {
class Element;
}

namespace integrations::viagem {

struct Mensagem;

struct Valor {
    enum class Tipo { Texto, Inteiro, Booleano, Decimal, DataHora, Lista };
    QString nome;
    Tipo tipo = Tipo::Texto;
    int bits = 32; // of an integer: 32, 16 (short) or 8 (byte, unsigned)
    bool atribuido = false;
    QString texto;
    qint64 inteiro = 0;
    bool booleano = false;
    db::Decimal decimal;
    QDateTime dataHora; // the database's value marked UTC
    std::vector<Mensagem> lista;

    void setTexto(const QString& t);
    void setInteiro(qint64 v); // kept to the type's bits
    void setDecimal(const db::Decimal& d);
    void setDataHora(const QDateTime& t); // invalid: the zero date-time
};

struct Mensagem {
    QString classe;
    std::vector<Valor> campos;

    Valor& operator[](const QString& nome);
    const Valor& operator[](const QString& nome) const;
};

Mensagem novaViagem();
Mensagem novaEntrega();
Mensagem novaNotaFiscal();
Mensagem novoItem();

// Fills an empty trip for the trip key; database failures are raised.
void CarregarViagem(Mensagem& viagem, double sequencialRomaneio);

// The message as the request carries it (document/literal, the service's namespace inherited).
void escreverRequisicao(xml::Element& pai, const Mensagem& m);
// The message as the stored copies show it: every element, date-times in local time, "True"/"False".
void escreverCopia(xml::Element& pai, const Mensagem& m);

// The zero date-time of a date-time left empty.
QDateTime dataHoraZero();

} // namespace integrations::viagem
