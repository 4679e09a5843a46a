#pragma once
// A stand-in for the card operator's checkout service on 127.0.0.1 (plain or TLS). The token path answers
// {"access_token","token_type","expires_in"} to a POST with the client's basic credentials (401 otherwise);
// every other path needs a bearer token it issued and that has not lapsed (401 otherwise). Links under
// kLinkPath: POST creates one from a body with the link's members and types (400 otherwise), PUT, DELETE and
// GET by link id, GET id + "/payments" lists the orders paid through it. Orders under kOrderPath: GET by
// order number, PUT number + "/capture" or "/void" with an optional "amount" of digits (400 otherwise).
// Unknown ids and numbers are 404. It keeps what it did to an order: a capture makes it "PAID", a void
// "VOIDED"; it refuses (400) a second capture, a capture or void of a voided, cancelled, denied or expired
// order, a capture of a pending one, and an amount above the authorised one. Answers are scripted per order
// number (a status word in any case, a status code 1–8, a 404 with an empty body, a 500, a stall, a 500
// echoing the credentials, a dropped or malformed answer after the operation was done). Every request is
// recorded.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct CheckoutRequest {
    QString method, path, query, authorization, contentType;
    QByteArray body;
    int status = 0; // what the fake answered (0: stalled)
};

class FakeCheckoutService {
public:
    static constexpr const char* kTokenPath = "/api/public/v2/token";
    static constexpr const char* kLinkPath = "/api/public/v1/products";
    static constexpr const char* kOrderPath = "/api/public/v2/orders";

    // EchoAuthorization: a 500 whose text repeats the request's Authorization header.
    // DropAnswer and Malformed: the operation is done, then the connection closes before the body, or the
    // body is cut JSON.
    enum class Special { None, NotFoundEmpty, ServerError, Stall, EchoAuthorization, DropAnswer, Malformed };

    // What an order number answers: GET by number its payment; the link's payments list it when linkId is
    // set; capture and void answer captureStatus / voidStatus.
    struct Order {
        QString orderNumber;
        QString linkId;
        QString statusWord = QStringLiteral("PAID");
        QString unitPrice = QStringLiteral("10000"); // cents
        QString brand = QStringLiteral("VISA");
        QString authorizationCode = QStringLiteral("123456");
        int captureStatus = 2;
        int voidStatus = 5;
        Special special = Special::None;
        QString capturedAmount; // cents of the capture it took, empty before one
        bool voided = false;
    };

    FakeCheckoutService(const QString& clientId, const QString& clientSecret, const TestCa* ca = nullptr,
                        int port = 0);
    ~FakeCheckoutService();
    FakeCheckoutService(const FakeCheckoutService&) = delete;
    FakeCheckoutService& operator=(const FakeCheckoutService&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    int port() const;

    // Lifetime of the tokens it issues from now on.
    void setExpiresIn(int seconds);
    // Answers to the link paths of this id (404 empty, 500, stall) instead of the stored link.
    void setLinkSpecial(const QString& linkId, Special special);
    void addLink(const QString& linkId, const QString& price = QStringLiteral("10000"));
    void addOrder(const Order& order);
    void setOrderSpecial(const QString& orderNumber, Special special);
    // The order as the service now holds it (an empty one for an unknown number).
    Order order(const QString& orderNumber) const;
    void setStall(std::chrono::milliseconds duration);

    std::vector<CheckoutRequest> requests() const;
    int tokenRequests() const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
