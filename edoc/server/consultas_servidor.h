#pragma once
// The document-server manager's lookups of one fact each (an empty result gives an empty text or 0) and
// its reversal of the withheld-ICMS control, on "Data_Base".
#include <QString>

namespace edoc {

// SEQUENCIAL_CATEGORIA_PEDIDO of a point-of-sale coupon.
QString retornarCategoriaCupom(double id_cupom);
// CNPJ_INTERMEDIADOR and IDENTIFICACAO_PERFIL of a point-of-sale order category.
QString retornarCNPJIntermediadorPDV(double sequencial_categoria_pedido);
QString retornarPerfilCategoriaPDV(double sequencial_categoria_pedido);
// The same of the order category of a note.
QString retornarCNPJIntermediadorNFe(double id_nota_fiscal);
QString retornarPerfilCategoriaNFe(double id_nota_fiscal);
// FORMATO of an expedition-file layout.
QString retornarFormatoLayoutArquivo(double id_layout_arquivo_exp_rec);
// After an outgoing note's invoicing was undone: the managers' TF_eDoc_Base::restaurarUnidadesICMSSTRetido
// under this window's name (each change committed alone outside a transaction).
void estornarControleICMSSTRetido(const QString& sequencial_nota_saida);

} // namespace edoc
