-- The document-server company's printers (company 2): the server window's "Utilizar Gerenciador eDoc" list, the
-- first entry standing for the server's default printer. The demo user has no preferences row: the box opens
-- unticked.
UPDATE talmo_nfe.parametros
   SET impressoras_edoc = 'Padrão eDoc;HP LaserJet Expedição;Epson Faturamento'
 WHERE codigo_empresa = 2;
