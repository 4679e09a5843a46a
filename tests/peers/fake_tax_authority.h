// A stand-in for a tax authority's CTe 4.00 web services: a TLS server on 127.0.0.1 (ephemeral port) that
// requires a client certificate of the test CA and answers in SOAP 1.2 envelopes as the real services do.
// It checks what a real one checks on the wire (content type and action, namespace, GZip + Base64 body of the
// reception, the signature of CTe and events), records every fault it finds, counts requests, and answers
// with the scripted status codes or misbehaves on request.
//
// The reception refuses as the published rules do: a CTe that fails the layout's schema (215), whose signature
// does not verify (297), of another environment than its address's ("/MS-2/…" serves 2: 252), emitted more
// than 168 hours before its clock (228) or more than 5 minutes after it (212), a 4.00 homologation CTe whose sender, dispatcher,
// receiver or addressee is not named "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL" (646 to
// 649), a tpEmis other than the contingency server's (516: 7 at a path with "/SVC-RS", 8 at one with
// "/SVC-SP"), a key that is not the composition of its fields (227) or whose check digit is wrong (253), and
// a key it already authorised (204). It remembers each CTe it authorised (by environment and key: the signed
// bytes, the digest, the protCTe) and answers a query from that memory: 100 with the same protCTe, 101 with
// the cancellation event once one was registered, 217 for a key it never authorised; an event of a key it never
// authorised is refused with 217 too. A number it authorised under another key is refused with 539 naming that
// key ("[chCTe:…]"). It also keeps the answer and date of each CTe it did not authorise: a denied one (110, with
// its protocol) is answered to a query as denied; a rejected one is not held, as the real services do (217).
//
// Events are kept per key, type (tpEvento) and sequence (nSeqEvento), each with its protocol and registration
// time, the signed eventoCTe as received and the retEventoCTe sent. Every event passes the general checks (a
// whole-message schema 215, the signature 297, the environment 252, cOrgao the key's state 677, the Id 628,
// a known type 629, the type's detail schema 630, an author CNPJ that is the key's emitter 632, a key never
// authorised 217 or denied 205, dhEvento not before the emission 634 nor the authorisation 637 and not
// ahead of its clock 635, each with 5 minutes of tolerance, a registered type and sequence 631 "Rejeição:
// Duplicidade de evento [nProt:…][dhRegEvento:…]") and then the rules of its own type; a query of the key answers with each
// registered event as a procEventoCTe, and 101 once a cancellation (110111) is among them.
#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace peers {

class FakeTaxAuthority {
public:
    enum class Misbehaviour { None, Stall, Html, Truncate, SoapFault, Http500 };
    // What becomes of the reception's reply once the CTe is processed (and, for a 100, remembered).
    enum class ReplyLoss { None, Stall, Drop, Truncate };

    FakeTaxAuthority();
    ~FakeTaxAuthority();
    FakeTaxAuthority(const FakeTaxAuthority&) = delete;
    FakeTaxAuthority& operator=(const FakeTaxAuthority&) = delete;

    QString baseUrl() const; // https://127.0.0.1:<port>
    int port() const;
    // Keeps what it took (authorised documents, events, voidings) and the numbers it gave in a file, read back
    // now when it exists and written after each request: a restart on the same file goes on from there.
    void keepStateIn(const QString& file);

    void setReceptionStatus(int cStat); // 100 (with protCTe), 110 (denied, with protCTe), 103, 104, 204, 539, 678, 215
    // The query's reply element (retConsSitCTe) as given, whatever the memory holds; empty: from memory.
    void setQueryReply(const QByteArray& element);
    // The reception's last answer to a key (cStat; 0 when the key never reached it) and when it was given.
    int receptionAnswer(const QString& key, int tpAmb = 2) const;
    QString receptionDate(const QString& key, int tpAmb = 2) const;
    void setStatusService(int cStat); // 107, 108, 109, 113, 114 for every authoriser not scripted below
    // Each authoriser of the server list on its own path ("https://…/SP-2/CTeStatusServicoV4.asmx" is
    // "SP", "/SVC-RS-2/…" is "SVC-RS"), with its own status, misbehaviour and request count.
    void setStatusService(const QString& authoriser, int cStat);
    void setMisbehaviour(const QString& authoriser, Misbehaviour m);
    int requestsAt(const QString& authoriser) const;
    // The environment the fake serves (1 production, 2 homologation): a request of the other one gets 252.
    // 0 (the default): the one its address names ("/MS-2/…" is 2), both when it names none.
    void setEnvironment(int tpAmb);
    void setReplyLoss(ReplyLoss loss);
    // Replies in a prefixed namespace (ns2:retCTe …) instead of the default one.
    void setPrefixedReplies(bool on);
    // The replies' CTe namespace declared (as ns2) on the SOAP envelope only, not on the reply element.
    void setNamespaceOnEnvelope(bool on);
    // xmlns:ds of the signature's namespace declared on the reply element (retCTe …), unused by it.
    void setSignatureNamespaceOnReply(bool on);
    // The protCTe of an authorisation signed (infProt with an Id) by the authority's certificate.
    void setSignedProtocol(bool on);
    // NFe 4.00 (NFeAutorizacao4, NFeRetAutorizacao4, NFeConsultaProtocolo4, NFeStatusServico4 on the same
    // paths): the reception refuses a batch that fails enviNFe_v4.00.xsd, its namespace included, or holds more
    // than 50 notes (225) and otherwise answers 103 with a receipt; each note is then judged on its own and
    // answered in the receipt's 104 as its protNFe: the signature of its infNFe (297), the environment of the
    // address (252), the recipient's homologation name (598), tpEmis 6 only at SVC-AN and 7 only at SVC-RS and
    // neither elsewhere (516), the key's composition (502) and digit (253), a key already authorised (204
    // "[nRec:…]"), a number authorised under another key (539 "[chNFe:…]"); the others are authorised (100,
    // signed protocol when asked). A receipt it never gave: 106; setReceiptProcessing(n): the next n queries
    // of a receipt answer 105. The consultation answers from memory: 100 with the same protNFe, 217 otherwise.
    // The NFCe (model 65) answers at the state's "<authoriser>-NFCe-<tpAmb>" paths ("/MS-NFCe-2/…", verAplic
    // SP_NFCE_PL009_V4): the status there is that authoriser's own (setStatusService("MS-NFCe", 108)), 252 for
    // a request of the other environment.
    // NFe cancellation (110111 at NFeRecepcaoEvento4 of the authoriser): the lot against
    // envEventoCancNFe_v1.00.xsd (215), then each event: signature (297), environment (252), Id composition
    // (628), cOrgao the key's state (677), a key never authorised (217), a protocol other than the key's (222),
    // the scripted refusal (setEventStatus), a repeated type and sequence (573 "Duplicidade de Evento"), a note
    // already cancelled (218); the others are registered (135, kept in events()) and the consultation answers
    // 101 with each registered event as a procEventoNFe. setEventReplyLoss applies. Voiding
    // (NFeInutilizacao4): schema (215), signature (297), environment (252), Id composition (242), a range
    // holding an authorised number (241 naming its key) or overlapping a voided one (256); otherwise 102 with
    // the range kept. These codes follow the NFe manual as known here (the reference folder holds no code list):
    // each reason names its rule.
    // The notes' and events' own rules, each refused with the manual's code and text as known here: a signer
    // of another company (213), cNF equal to nNF (897, rule B03-10), dhEmi more than 30 days old (228) or
    // ahead of the clock (703), dhCont ahead of the clock (558), a number already voided (206), totals that
    // are not the items' sums (564, 531, 532) or a vNF that is not the sum of its parts (610); a
    // cancellation dated before the emission (577) or ahead of the clock (578) or more than 24 hours after
    // the authorisation (501); a voiding signed by another company (213) or of a year ahead (453) or before
    // 2006 (454). The clock's tolerance is 5 minutes.
    // The authority's clock that many seconds ahead of the machine's (a day later: the deadlines run out).
    void setClockShift(qint64 seconds);
    // What becomes of the voiding service's reply once the range is judged (and, for a 102, kept).
    void setVoidingReplyLoss(ReplyLoss loss);
    void setReceiptProcessing(int queries);
    // The answer of the next reception of a key that passes the checks: 150 (authorised late, remembered as
    // authorised), 110, 301, 302, 303 (denied, with protocol and digVal, answered so to a consultation) or
    // a rejection code (not held). 0 drops the script.
    void setNfeAnswer(const QString& key, int cStat);
    // EPEC (110140) at the national event service ("/AN-2/NFeRecepcaoEvento4.asmx"), see nfeEpecEvents; a
    // note of form 4 at an authoriser that does not know its EPEC is refused with 468. Unshared: the
    // authorisers do not know the registered events yet (468 for all).
    void setEpecShared(bool shared);
    QByteArray registeredEpec(const QString& key, int tpAmb = 2) const; // the signed evento; empty: none
    QByteArray authorisedNfe(const QString& key, int tpAmb = 2) const;
    // The signed CTe authorised under a key (tpAmb 2 unless told); empty when none.
    QByteArray authorisedCte(const QString& key, int tpAmb = 2) const;
    // A scripted refusal of every event (135: none), or of one type's events; it comes after the key's own
    // checks (217, 205) and before the memory's (631 and the type's rules).
    void setEventStatus(int cStat);
    void setEventStatus(const QString& tpEvento, int cStat);
    // What becomes of the event service's reply once the event is processed (and, for a 135, registered).
    void setEventReplyLoss(ReplyLoss loss);
    struct RegisteredEvent {
        QString tpEvento;
        int nSeqEvento = 0;
        QString nProt;
        QString dhRegEvento;
        QByteArray evento;    // the signed eventoCTe as received
        QByteArray retEvento; // the retEventoCTe sent (unprefixed)
        template <class A>
        friend void keep(A& a, RegisteredEvent& v)
        {
            a & v.tpEvento & v.nSeqEvento & v.nProt & v.dhRegEvento & v.evento & v.retEvento;
        }
    };
    // The events registered for a key, in the order they were registered.
    QList<RegisteredEvent> events(const QString& key, int tpAmb = 2) const;
    // Correction letters (110110): sequences 1 to 20 (636 above), none for a cancelled CTe (218 naming the
    // cancellation). Each letter replaces the one before, so the query lists only the latest, and the
    // corrections in force are the latest letter's.
    struct Correction {
        QString grupoAlterado, campoAlterado, valorAlterado;
        int nroItemAlterado = 0; // 0: not given
    };
    QList<Correction> correctionsInForce(const QString& key, int tpAmb = 2) const;
    // A service ("CTeConsultaV4" …) answers its next `answered` requests as usual and then HTTP 500 (down)
    // until told again; a negative count: never down.
    void setServiceDownAfter(const QString& service, int answered);
    void setMisbehaviour(Misbehaviour m); // for every service

    // Requests that reached the service, by service name ("CTeRecepcaoSincV4" ...), and in all.
    int requests(const QString& service = {}) const;
    // What the service found wrong in the requests (empty when everything was as the layout asks).
    QStringList faults() const;
    // The XML of the last message (cteDadosMsg decoded) and the last reply element sent, by service.
    QByteArray lastMessage(const QString& service) const;
    QByteArray lastReply(const QString& service) const;
    // The path of the last request (which server of the list was used).
    QString lastPath() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace peers
