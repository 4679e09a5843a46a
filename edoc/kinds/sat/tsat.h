#pragma once
// The CF-e SAT sender's data holder: the queries and the HTTP transport every live TSAT shares (created by the
// first, freed by the last), and the text's field lines.
#include "edoc/api/cfe_sat.h"
#include "platform/db/query.h"
#include "platform/ui/form.h"
#include <QStringList>
#include <memory>

namespace net {
class HttpTransport;
}

namespace edoc {

class TF_SAT : public ui::Form {
public:
    TF_SAT();
    ~TF_SAT() override;

    // The shared holder, created when none lives; each call is matched by one liberar().
    static TF_SAT* adquirir();
    static void liberar();
    // The live holder, or none.
    static TF_SAT* instancia();

    // One line per column of the current row up to FIM, nulls skipped, each value with its accents plain
    // and its lines joined.
    static void GerarTags(QStringList& arquivo, const db::Dataset& Q_Tags);

    net::HttpTransport& IdHTTP1() { return *transporte_; }

    // The coupon's settings (v_cupom_sat) on "conexaoPDV" and on "Data_Base"; a terminal's SAT settings; the
    // text's tag queries (parameter P_ID_CUPOM), on "conexaoPDV".
    db::Query Q_PDV_CUPOM, Q_PDV_CUPOM_DBE, Q_PARAMETRO_PDV, Q_TagsSAT, Q_TagsSatItem, Q_TagsRecebCupom;

private:
    std::shared_ptr<net::HttpTransport> transporte_;
};

// The texts of the tag queries.
QString sqlTagsSAT();
QString sqlTagsSatItem();
QString sqlTagsRecebCupom();

} // namespace edoc
