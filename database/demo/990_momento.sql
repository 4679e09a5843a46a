-- The moment the demo was made: a copy of a template made on an earlier day (before midnight) holds dates
-- of that day, and the tests make a demo of their own day instead (tests/support/test_database.cpp).
CREATE TABLE demonstracao.momento (feita timestamp NOT NULL);
INSERT INTO demonstracao.momento (feita) VALUES (localtimestamp);
