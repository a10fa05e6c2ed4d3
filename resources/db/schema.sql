/* Measurement database, schema version 4: tables, keys, generators, the
   version procedure and the two required rows; the stored procedures are in
   procedures.sql. The build runs both through isql in embedded mode after a
   CREATE DATABASE line naming the output file (see make-database.sh). A
   later change of the schema is a migration (store/SchemaMigrations.cpp)
   and raises the version here. */

SET SQL DIALECT 3;
SET AUTODDL ON;

CREATE TABLE KRVDEVICES (
  IDDEV            INTEGER NOT NULL,
  DEV_TYPE         CHAR(3) NOT NULL,
  NUMER_SER        INTEGER NOT NULL,
  DATA_DODANIA     TIMESTAMP,
  DATA_LASTSYNCHRO TIMESTAMP,
  REZI1            INTEGER,
  REZI2            INTEGER,
  REZIC            VARCHAR(50),
  NAZWAPC          VARCHAR(30),
  KOMENTARZ        VARCHAR(300),
  SERIAL_NUMBER    VARCHAR(20),
  FIRMWARE         VARCHAR(20),
  FIRST_DOWNLOAD   TIMESTAMP,
  LAST_DOWNLOAD    TIMESTAMP,
  METER_NAME       VARCHAR(50),
  CONSTRAINT PK_KRVDEVICES PRIMARY KEY (IDDEV) USING INDEX PK_KRVDEVICES
);
/* One device row per meter, found by its serial number; a row whose meter
   has not been downloaded yet has none. */
CREATE UNIQUE INDEX UX_KRVDEVICES_SERIAL ON KRVDEVICES (SERIAL_NUMBER);

CREATE TABLE KONFIGURACJA (
  IDD           INTEGER NOT NULL,
  AKTYWNE_TRYBY INTEGER,
  PORT_COM      VARCHAR(30),
  REZC          VARCHAR(50),
  REZI1         INTEGER,
  LANG          INTEGER,
  REZI2         INTEGER,
  REZI3         INTEGER,
  REZC1         VARCHAR(20),
  CONSTRAINT PK_KONFIGURACJA PRIMARY KEY (IDD)
);

CREATE TABLE OBIEKTY (
  IDOB         INTEGER NOT NULL,
  IDDEV        INTEGER NOT NULL,
  IDO_INDEV    INTEGER NOT NULL,
  NAZWA_DEV    VARCHAR(20),
  NAZWA_LONG   VARCHAR(50),
  OPIS         VARCHAR(250),
  REZI1        INTEGER,
  REZI2        INTEGER,
  REZC         VARCHAR(200),
  DATA_DODANIA TIMESTAMP,
  CONSTRAINT PK_OBIEKTY PRIMARY KEY (IDOB)
);
/* One sample per device, species code and sample number. */
CREATE UNIQUE INDEX UX_OBIEKTY_SAMPLE ON OBIEKTY (IDDEV, IDO_INDEV, REZI1);

CREATE TABLE WYNIKI (
  IDWYN       INTEGER NOT NULL,
  IDOB        INTEGER NOT NULL,
  DATACZAS    TIMESTAMP,
  DATA_IMPORT TIMESTAMP,
  DANE1       FLOAT,
  DANE2       FLOAT,
  DANE3       INTEGER,
  REZI1       INTEGER,
  REZC        VARCHAR(50),
  FLAGI       INTEGER,
  REZI2       INTEGER,
  DANE5       FLOAT,
  CONSTRAINT PK_WYNIKI PRIMARY KEY (IDWYN),
  /* No cascade: results are deleted one by one before their sample. */
  CONSTRAINT FK_WYNIKI_OBIEKTY FOREIGN KEY (IDOB) REFERENCES OBIEKTY (IDOB)
);
/* One result per sample and measurement time: two downloads at once cannot
   both store the same measurement. */
CREATE UNIQUE INDEX UX_WYNIKI_SAMPLE_TIME ON WYNIKI (IDOB, DATACZAS);
CREATE INDEX IX_WYNIKI_TIME ON WYNIKI (DATACZAS);

/* What the sample list shows of each sample's results, so that it need not
   aggregate every result: one row per sample that has results, kept by
   P_SAMPLE_STATS_FOLD and P_SAMPLE_STATS_REFRESH (procedures.sql). STALE = 1
   when a result left or changed: RESULT_COUNT is still exact, the rest
   waits for P_SAMPLE_STATS_REFRESH. */
CREATE TABLE SAMPLE_STATS (
  IDOB           INTEGER NOT NULL,
  RESULT_COUNT   BIGINT NOT NULL,
  MOISTURE_COUNT BIGINT NOT NULL,
  MOISTURE_SUM   DOUBLE PRECISION NOT NULL,
  MIN_MOISTURE   FLOAT,
  MAX_MOISTURE   FLOAT,
  LAST_MEASURED  TIMESTAMP,
  LAST_IDWYN     INTEGER,
  LAST_MOISTURE  FLOAT,
  STALE          SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_SAMPLE_STATS PRIMARY KEY (IDOB),
  CONSTRAINT FK_SAMPLE_STATS_OBIEKTY FOREIGN KEY (IDOB) REFERENCES OBIEKTY (IDOB)
    ON DELETE CASCADE
);
/* Results not yet counted in SAMPLE_STATS, one row each, written by the
   trigger T_WYNIKI_SAMPLE_STATS: adding rows never collides with another
   transaction adding results to the same sample, as updating its row
   would. Readers compute a sample that has any from WYNIKI. */
CREATE TABLE SAMPLE_STATS_NEW (
  IDWYN INTEGER NOT NULL,
  IDOB  INTEGER NOT NULL,
  CONSTRAINT PK_SAMPLE_STATS_NEW PRIMARY KEY (IDWYN)
);
CREATE INDEX IX_SAMPLE_STATS_NEW_SAMPLE ON SAMPLE_STATS_NEW (IDOB);

CREATE GENERATOR GEN_IDOB;
CREATE GENERATOR GEN_IDWYN;

SET TERM ^ ;

/* The schema version of this database: 4. The programs bring a database of
   an older version up to theirs and refuse a newer one. */
CREATE PROCEDURE HVQ_SCHEMA_VERSION RETURNS (VERSION INTEGER)
AS
BEGIN
  VERSION = 4;
  SUSPEND;
END^

SET TERM ; ^

INSERT INTO KRVDEVICES (IDDEV, DEV_TYPE, NUMER_SER, DATA_DODANIA)
VALUES (22, 'HVQ', 0, CURRENT_TIMESTAMP);
INSERT INTO KONFIGURACJA (IDD, LANG) VALUES (1, 0);
COMMIT;
