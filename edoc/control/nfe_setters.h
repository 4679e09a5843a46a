#pragma once
// Writers of an NFe's row (talmo_nfe.nota_fiscal) both managers share. Each runs one bound statement on
// "Data_Base": alone it commits by itself, inside the caller's transaction it is part of it. A failure raises
// the writer's message, a carriage return and the database's text.
namespace edoc {

// situacao 'D'.
void setarSituacaoNFeDigitacao(int id_nota_fiscal);

} // namespace edoc
