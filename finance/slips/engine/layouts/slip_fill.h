#pragma once

namespace finance::slips {

class TgbTitulo;
class TBoletoLayout;

// Fills every section of the layout from the title (the four layouts' fillers). A title without own number, or
// with one of value zero, raises ErroBoleto before anything is written; a number that is not one raises the
// conversion error.
void preencherLayout(TgbTitulo& titulo, TBoletoLayout& layout);

} // namespace finance::slips
