// The MDFe 3.00 services of the fake tax authority (FakeTaxAuthority holds one and answers through it under its
// own lock): MDFeRecepcaoSinc, MDFeConsulta and MDFeStatusServico.
//
// The reception refuses as the published rules do, each with its code and a reason naming the rule: a manifest
// that fails mdfe_v3.00.xsd (215), whose signature does not verify (297), of another environment than its
// address's (252), whose key is not the composition of its fields (227) or whose check digit is wrong (253), a
// key it already authorised (204 with its protocol), a number it authorised under another key (539 naming that
// key "[chMDFe:…]"). Otherwise it answers the scripted code (100 by default; 110 denied, 103, 104, 215 …). It
// remembers each manifest it authorised (signed bytes, digest, protMDFe) and the last answer to every key; the
// query answers from that memory: 100 with the same protMDFe, 110 for a denied one, 217 for a key it never
// authorised. The status answers 107, 108 or 109 as scripted.
//
// Events (MDFeRecepcaoEvento): the message against eventoMDFe_v3.00.xsd and its detail's schema (215), the
// signature (297), the environment (252), cOrgao the key's state (677), the Id composition (628), a known type
// (110111 cancellation, 110112 closing; 629), an author CNPJ that is the key's emitter (632), a key never
// authorised (217), the authorisation's protocol (222), a registered type and sequence (631 "Duplicidade de
// evento [nProt:…][dhRegEvento:…]"), then each type's rule: a cancellation of a closed manifest (609) or a
// closing of a cancelled one (218); the others are registered (135; a cancellation scripted 155 is registered and
// answered 155, past its deadline) and kept per key. The query answers 101 once a cancellation, 132 once a
// closing is registered, with each event as a procEventoMDFe.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

namespace peers {

// The authority's own modulo-11 digit of a composed key (weights 2 to 9 from the right).
QString authorityKeyDigit(const QString& composed);

class MdfeAuthority {
public:
    struct Context {
        QString path;
        bool signatureVerified = true;
        int servedEnvironment = 0; // 0: any
        QString now;               // the authority's clock, with its offset
        int statusService = 107;
    };
    QByteArray answer(const QString& service, const QByteArray& message, const Context& context);

    int receptionStatus = 100;
    struct Authorised {
        QByteArray mdfe;
        QString digest;
        QByteArray protocol; // the protMDFe as sent
        QString nProt;
        QString dhRecbto;
        template <class A>
        friend void keep(A& a, Authorised& v)
        {
            a & v.mdfe & v.digest & v.protocol & v.nProt & v.dhRecbto;
        }
    };
    QMap<QString, Authorised> authorised; // tpAmb + "|" + key
    QMap<QString, int> answered;          // tpAmb + "|" + key: the last reception answer
    QMap<QString, QByteArray> denied;     // tpAmb + "|" + key: a denial's protMDFe

    struct Event {
        QString tpEvento;
        int nSeqEvento = 0;
        QString nProt;
        QString dhRegEvento;
        QByteArray evento;    // the signed eventoMDFe as received
        QByteArray retEvento; // the retEventoMDFe sent
        template <class A>
        friend void keep(A& a, Event& v)
        {
            a & v.tpEvento & v.nSeqEvento & v.nProt & v.dhRegEvento & v.evento & v.retEvento;
        }
    };
    QMap<QString, QList<Event>> events; // tpAmb + "|" + key, in registration order
    int eventStatus = 135;              // a scripted refusal after the key's own checks (135: none)

    // What a restart on the same file finds again (the scripted codes are not kept).
    template <class A>
    friend void keep(A& a, MdfeAuthority& v)
    {
        a & v.authorised & v.answered & v.denied & v.events & v.protocol_;
    }

private:
    QByteArray event(const QByteArray& message, const Context& context);
    const Event* registeredEvent(const QString& memoryKey, const QString& tpEvento) const;
    QByteArray reception(const QByteArray& message, const Context& context);
    QByteArray query(const QByteArray& message);
    QByteArray status(const QByteArray& message, const Context& context);
    qint64 protocol_ = 950260000000100;
};

} // namespace peers
