-- The demo lines of the CitiBank, Itaú, Santander and Bradesco CNAB 240 tabs carry their list's own item text
-- (the Bradesco item with its trailing TAB), so that each tab shows its item selected.
UPDATE talmo_fin.titulo_pagar_modalidade SET descricao_modalidade = 'TED (novo)' WHERE id_titulo_pagar_modalidade = 361;
UPDATE talmo_fin.titulo_pagar_modalidade SET descricao_modalidade = 'PIX TRANSFERÊNCIA' WHERE id_titulo_pagar_modalidade = 355;
UPDATE talmo_fin.titulo_pagar_modalidade
   SET descricao_modalidade = 'Transferências para outros bancos (DOC, TED CIP e TED STR)'
 WHERE id_titulo_pagar_modalidade = 352;
UPDATE talmo_fin.titulo_pagar_modalidade SET descricao_modalidade = 'Crédito em Conta Corrente' || chr(9)
 WHERE id_titulo_pagar_modalidade = 354;
