// The editor's part of the modality lines: the line query and the modality window, created once.
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe::criaModalidade()
{
    if (linhasModalidade)
        return;
    linhasModalidade = std::make_unique<LinhasModalidadeTitulo>(*this);
    F_Titulo_Pagar_Detalhe_Modalidade = ui::createForm<TF_Titulo_Pagar_Detalhe_Modalidade>(this, Registro, *linhasModalidade);
}

} // namespace finance
