/* The stored procedures, as the current schema version defines them. The
   build runs this after schema.sql; an upgrade runs it again (every
   statement is CREATE OR ALTER), so a changed procedure reaches older
   databases. Statements end with '^'. */

SET TERM ^ ;

/* Key of the sample (device, species code, sample number); creates it,
   unmarked, when missing. An existing sample keeps its mark and every name
   it has; a name stored empty (the species file lacked it then) is filled
   in once one is given, so a mended species file heals older samples. */
CREATE OR ALTER PROCEDURE P_UPDATEOBIEKT (
  IDDEV      INTEGER,
  IDO_INDEV  INTEGER,
  NAZWA_DEV  VARCHAR(20),
  NAZWA_LONG VARCHAR(50),
  OPIS       VARCHAR(250),
  REZI1      INTEGER)
RETURNS (IDOBJ INTEGER)
AS
BEGIN
  IDOBJ = NULL;
  SELECT FIRST 1 O.IDOB FROM OBIEKTY O
   WHERE O.IDDEV = :IDDEV AND O.IDO_INDEV = :IDO_INDEV
     AND O.REZI1 IS NOT DISTINCT FROM :REZI1
   ORDER BY O.IDOB
    INTO :IDOBJ;
  IF (IDOBJ IS NULL) THEN
  BEGIN
    IDOBJ = GEN_ID(GEN_IDOB, 1);
    INSERT INTO OBIEKTY (IDOB, IDDEV, IDO_INDEV, NAZWA_DEV, NAZWA_LONG, OPIS,
                         REZI1, REZI2, DATA_DODANIA)
    VALUES (:IDOBJ, :IDDEV, :IDO_INDEV, :NAZWA_DEV, :NAZWA_LONG, :OPIS,
            :REZI1, 0, CURRENT_TIMESTAMP);
  END
  ELSE IF (EXISTS (SELECT 1 FROM OBIEKTY O WHERE O.IDOB = :IDOBJ
                   AND ((COALESCE(O.NAZWA_LONG, '') = '' AND COALESCE(:NAZWA_LONG, '') <> '')
                     OR (COALESCE(O.NAZWA_DEV, '') = '' AND COALESCE(:NAZWA_DEV, '') <> '')))) THEN
    UPDATE OBIEKTY SET
      NAZWA_LONG = IIF(COALESCE(NAZWA_LONG, '') = '', :NAZWA_LONG, NAZWA_LONG),
      NAZWA_DEV  = IIF(COALESCE(NAZWA_DEV, '') = '', :NAZWA_DEV, NAZWA_DEV)
     WHERE IDOB = :IDOBJ;
END^

/* Adds a result unless the sample already holds one taken at the same time:
   re-reading the meter's history never duplicates results or resets marks. */
CREATE OR ALTER PROCEDURE P_WYNIKI_UI (
  IDOB     INTEGER,
  DATACZAS TIMESTAMP,
  DANE1    FLOAT,
  DANE2    FLOAT,
  DANE3    INTEGER,
  DANE5    FLOAT,
  REZI1    INTEGER,
  REZC     VARCHAR(50),
  FLAGI    INTEGER,
  REZI2    INTEGER)
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM WYNIKI W
                   WHERE W.IDOB = :IDOB
                     AND W.DATACZAS IS NOT DISTINCT FROM :DATACZAS)) THEN
    INSERT INTO WYNIKI (IDWYN, IDOB, DATACZAS, DATA_IMPORT, DANE1, DANE2, DANE3,
                        DANE5, REZI1, REZC, FLAGI, REZI2)
    VALUES (GEN_ID(GEN_IDWYN, 1), :IDOB, :DATACZAS, CURRENT_TIMESTAMP, :DANE1,
            :DANE2, :DANE3, :DANE5, :REZI1, :REZC, :FLAGI, :REZI2);
END^

/* Sets the result mark of every result of sample IDDX to SELE. */
CREATE OR ALTER PROCEDURE P_SELECT_WYNIKI (IDDX INTEGER, SELE INTEGER)
AS
BEGIN
  UPDATE WYNIKI SET REZI1 = :SELE WHERE IDOB = :IDDX;
END^

/* Marks the results taken in [DATA_OD, DATA_DO) and the samples owning them;
   other marks stay as they are. */
CREATE OR ALTER PROCEDURE P_SELECTDATES (DATA_OD DATE, DATA_DO DATE)
AS
BEGIN
  UPDATE WYNIKI SET REZI1 = 1
   WHERE DATACZAS >= :DATA_OD AND DATACZAS < :DATA_DO;
  UPDATE OBIEKTY O SET O.REZI2 = 1
   WHERE EXISTS (SELECT 1 FROM WYNIKI W
                  WHERE W.IDOB = O.IDOB
                    AND W.DATACZAS >= :DATA_OD AND W.DATACZAS < :DATA_DO);
END^

/* The same for the samples of one device row (one meter): marks its results
   taken in [DATA_OD, DATA_DO) and its samples owning them; other meters'
   marks stay as they are. P_SELECTDATES above keeps its meaning (every
   device row) for whoever calls it. */
CREATE OR ALTER PROCEDURE P_SELECTDATES_DEV (IDDEV INTEGER, DATA_OD DATE, DATA_DO DATE)
AS
BEGIN
  UPDATE WYNIKI W SET W.REZI1 = 1
   WHERE W.DATACZAS >= :DATA_OD AND W.DATACZAS < :DATA_DO
     AND EXISTS (SELECT 1 FROM OBIEKTY O
                  WHERE O.IDOB = W.IDOB AND O.IDDEV = :IDDEV);
  UPDATE OBIEKTY O SET O.REZI2 = 1
   WHERE O.IDDEV = :IDDEV
     AND EXISTS (SELECT 1 FROM WYNIKI W
                  WHERE W.IDOB = O.IDOB
                    AND W.DATACZAS >= :DATA_OD AND W.DATACZAS < :DATA_DO);
END^

SET TERM ; ^
