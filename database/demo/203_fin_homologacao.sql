-- The homologation of the demo's Itaú account (341) with three collection species of its own: 342 under
-- approval (flag null), 343 approved with a stored version-1 snapshot of the demo's set-up, 344 approved with a
-- snapshot of layout version 2; one open title of customer 2 for each. The stored snapshot is scrambled with
-- the scrambler's built-in key part (an installation with a [TextScrambler] key of its own reads it as a
-- divergence).
CREATE TEMP TABLE especie_homologacao AS SELECT * FROM talmo_fin.especie_cobranca WHERE id_especie_cobranca = 341;
INSERT INTO talmo_fin.especie_cobranca
SELECT (e).* FROM (SELECT jsonb_populate_record(NULL::talmo_fin.especie_cobranca,
                            to_jsonb(h) || jsonb_build_object('id_especie_cobranca', n,
                                                              'descricao', 'COBRANCA ITAU HOMOLOGACAO ' || n)) e
                     FROM especie_homologacao h, generate_series(342, 344) n) x;
DROP TABLE especie_homologacao;

CREATE TEMP TABLE titulo_homologacao AS SELECT * FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 20002;
INSERT INTO talmo_fin.titulo_receber
SELECT (t).* FROM (SELECT jsonb_populate_record(NULL::talmo_fin.titulo_receber,
                            to_jsonb(h) || jsonb_build_object('sequencial_titulo_receber', 20000 + n - 321,
                                                              'numero_titulo', 'H-' || n, 'id_especie_cobranca', n,
                                                              'sequencial_nota_saida', NULL)) t
                     FROM titulo_homologacao h, generate_series(342, 344) n) x;
DROP TABLE titulo_homologacao;

INSERT INTO talmo_fin.homologacao_boleto (id_homologacao_boleto, sequencial_conta_corrente, id_especie_cobranca,
  homologado, chave_boleto, data_chave_boleto, usuario_chave_boleto, versao_chave_boleto)
VALUES (342, 341, 342, NULL, NULL, NULL, NULL, NULL),
       (343, 341, 343, 1, '56F509B2CA4F127083E264AD9DE94EBB2C34ED3BA7AE8BE103035393CC123168B3A54647FC66F1113FE277949A98AAE431F90D7774A7DE0B79C82C0C093C49B14AF10077C0669FCB45E43752FCB6E3197FB2C62B240E6BCE45FC7CA682D834E16A96E828017CD97FA7D15FE65497CD69C02560F35C91C65FC2255DC47480E442E90C6FFA15758F89BAC848C46993E25B96C658C62766E45F949595D73C55CD9385ED65D71343D92566C81E3D8C9755C4719986DF2620001979F27DD534E162E9468EACD222CC77938994AE1E73A74D4950D763ABFD3216A1F82E2D9CE751E653AA6CFF4BB9B049F279F94EBCA559A502320FB9DB793AB494B7B53FA0A687E6160C3EAADFB487E50D0535B2F900324F9C97D428136AD9CAB4A57AE21FF65F9D46D670C574C479B56583879B84DA60F922FA4EEC57A3E749D862AECC431B65A157B0D17FF6177F',
        localtimestamp(0), 'DEMO', 1),
       (344, 341, 344, 1, '00', localtimestamp(0), 'DEMO', 2);

-- A title typed by hand reaches its slip: the title editor shows its account, and a bank chosen proposes the
-- bank's default account (Itaú: 341). Species 343 on that account is the approved pair whose snapshot holds
-- for a typed title of company 1 (local company 1 as well); company 1's parameters need no approval of typed
-- titles, so a pending one is not held back.
UPDATE talmo.config_talmo SET conta_corrente_titulo_receber = 1;
