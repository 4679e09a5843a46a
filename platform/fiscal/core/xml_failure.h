#pragma once
// Runs f; an XML failure leaves as the component's own error, with the same message.
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/xml/xml_error.h"

namespace fiscal {

template <typename F>
auto asFiscalError(F&& f)
{
    try {
        return f();
    } catch (const xml::XmlError& e) {
        throw FiscalError(e.message());
    }
}

} // namespace fiscal
