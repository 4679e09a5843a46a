-- An insurer's set-up with the cargo-insurance endorsement web service, as the suite's insurer register
-- writes it: whether it is used (1), the insurer's code with the service, its user and password.
ALTER TABLE talmo_fis.seguradora
  ADD COLUMN utiliza_web_service numeric(1),
  ADD COLUMN codigo_atm          varchar(20),
  ADD COLUMN usuario_web_service varchar(60),
  ADD COLUMN senha_web_service   varchar(60);
