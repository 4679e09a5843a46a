-- The point of sale's voidings through the document server, recorded before the post: 'E' posted and its answer
-- not yet known (a lost answer: the next voiding of the range looks it up at the server first), 'I' voided, 'R'
-- refused. One open ('E') or voided ('I') row per range of a CNPJ, kind, year and series: a second station
-- voiding the same range meanwhile is refused by the index and posts nothing.
CREATE SEQUENCE IF NOT EXISTS talmo_pdv.sq_inutilizacao_nfce;
CREATE TABLE IF NOT EXISTS talmo_pdv.inutilizacao_nfce (
  id_inutilizacao_nfce bigint       NOT NULL,
  cnpj                 varchar(14)  NOT NULL,
  tipo                 varchar(4)   NOT NULL, -- 'NFCE', 'NFE'
  ano                  varchar(2)   NOT NULL,
  serie                varchar(3)   NOT NULL,
  numero_inicial       bigint       NOT NULL,
  numero_final         bigint       NOT NULL,
  justificativa        varchar(255),
  situacao             varchar(1)   NOT NULL,
  protocolo            varchar(20),
  retorno              text,
  data_envio           timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
  usuario              varchar(30)  NOT NULL DEFAULT TRIM(SESSION_USER),
  CONSTRAINT pk_inutilizacao_nfce PRIMARY KEY (id_inutilizacao_nfce),
  CONSTRAINT ck_inutilizacao_nfce_situacao CHECK (situacao IN ('E', 'I', 'R'))
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_inutilizacao_nfce_faixa
  ON talmo_pdv.inutilizacao_nfce (cnpj, tipo, ano, serie, numero_inicial, numero_final) WHERE situacao IN ('E', 'I');
