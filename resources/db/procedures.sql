/* The stored procedures and triggers, as the current schema version defines
   them. The build runs this after schema.sql; every upgrade runs it again
   after its steps (every statement is CREATE OR ALTER, or a grant), so a
   changed procedure reaches older databases. Statements end with '^'. */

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

/* Computes the row of SAMPLE_STATS of sample IDOB afresh from its results
   (one pass along the sample's index) and clears its STALE mark; removes
   the row when the sample has no results. The last moisture is the one
   measured last; of two results of the same time the later stored one. */
CREATE OR ALTER PROCEDURE P_SAMPLE_STATS_REFRESH (IDOB INTEGER)
AS
  DECLARE RESULTS BIGINT;
  DECLARE MOISTURES BIGINT;
  DECLARE TOTAL DOUBLE PRECISION;
  DECLARE LOWEST FLOAT;
  DECLARE HIGHEST FLOAT;
  DECLARE LATEST TIMESTAMP;
  DECLARE LATEST_ID INTEGER;
  DECLARE LATEST_MOISTURE FLOAT;
BEGIN
  SELECT COUNT(*), COUNT(W.DANE1), SUM(W.DANE1), MIN(W.DANE1), MAX(W.DANE1),
         MAX(W.DATACZAS)
    FROM WYNIKI W WHERE W.IDOB = :IDOB
    INTO :RESULTS, :MOISTURES, :TOTAL, :LOWEST, :HIGHEST, :LATEST;
  IF (RESULTS = 0) THEN
    DELETE FROM SAMPLE_STATS S WHERE S.IDOB = :IDOB;
  ELSE
  BEGIN
    SELECT FIRST 1 W.IDWYN, W.DANE1 FROM WYNIKI W
     WHERE W.IDOB = :IDOB AND W.DATACZAS = :LATEST
     ORDER BY W.IDWYN DESC
      INTO :LATEST_ID, :LATEST_MOISTURE;
    UPDATE OR INSERT INTO SAMPLE_STATS (IDOB, RESULT_COUNT, MOISTURE_COUNT,
        MOISTURE_SUM, MIN_MOISTURE, MAX_MOISTURE, LAST_MEASURED, LAST_IDWYN,
        LAST_MOISTURE, STALE)
    VALUES (:IDOB, :RESULTS, :MOISTURES, COALESCE(:TOTAL, 0), :LOWEST, :HIGHEST,
        :LATEST, :LATEST_ID, :LATEST_MOISTURE, 0)
    MATCHING (IDOB);
  END
END^

/* Keeps SAMPLE_STATS with the results. A new result is added in: counts,
   sum, lowest, highest and last. A result that leaves its sample (deleted,
   or its sample, time or moisture changed) lowers the count and marks the
   row STALE, one cheap step per row however many go at once; the program
   then refreshes the sample before it commits. Changes of marks and other
   columns leave the row alone. */
CREATE OR ALTER TRIGGER T_WYNIKI_SAMPLE_STATS FOR WYNIKI
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100
AS
  DECLARE LEFT_COUNT BIGINT;
BEGIN
  IF (UPDATING AND NEW.IDOB IS NOT DISTINCT FROM OLD.IDOB
      AND NEW.IDWYN IS NOT DISTINCT FROM OLD.IDWYN
      AND NEW.DATACZAS IS NOT DISTINCT FROM OLD.DATACZAS
      AND NEW.DANE1 IS NOT DISTINCT FROM OLD.DANE1) THEN
    EXIT;
  IF (NOT INSERTING) THEN
  BEGIN
    UPDATE SAMPLE_STATS S SET S.RESULT_COUNT = S.RESULT_COUNT - 1, S.STALE = 1
     WHERE S.IDOB = OLD.IDOB
     RETURNING S.RESULT_COUNT INTO :LEFT_COUNT;
    IF (LEFT_COUNT <= 0) THEN
      DELETE FROM SAMPLE_STATS S WHERE S.IDOB = OLD.IDOB;
  END
  IF (NOT DELETING) THEN
  BEGIN
    /* Every expression sees the row as it was before this statement. */
    UPDATE SAMPLE_STATS S SET
      S.RESULT_COUNT = S.RESULT_COUNT + 1,
      S.MOISTURE_COUNT = S.MOISTURE_COUNT + IIF(NEW.DANE1 IS NULL, 0, 1),
      S.MOISTURE_SUM = S.MOISTURE_SUM + COALESCE(NEW.DANE1, 0),
      S.MIN_MOISTURE = IIF(NEW.DANE1 IS NULL, S.MIN_MOISTURE,
                           MINVALUE(COALESCE(S.MIN_MOISTURE, NEW.DANE1), NEW.DANE1)),
      S.MAX_MOISTURE = IIF(NEW.DANE1 IS NULL, S.MAX_MOISTURE,
                           MAXVALUE(COALESCE(S.MAX_MOISTURE, NEW.DANE1), NEW.DANE1)),
      S.LAST_MOISTURE = IIF(NEW.DATACZAS IS NOT NULL AND (S.LAST_MEASURED IS NULL
                              OR NEW.DATACZAS > S.LAST_MEASURED
                              OR (NEW.DATACZAS = S.LAST_MEASURED AND NEW.IDWYN > S.LAST_IDWYN)),
                            NEW.DANE1, S.LAST_MOISTURE),
      S.LAST_IDWYN = IIF(NEW.DATACZAS IS NOT NULL AND (S.LAST_MEASURED IS NULL
                           OR NEW.DATACZAS > S.LAST_MEASURED
                           OR (NEW.DATACZAS = S.LAST_MEASURED AND NEW.IDWYN > S.LAST_IDWYN)),
                         NEW.IDWYN, S.LAST_IDWYN),
      S.LAST_MEASURED = IIF(NEW.DATACZAS IS NOT NULL AND (S.LAST_MEASURED IS NULL
                              OR NEW.DATACZAS > S.LAST_MEASURED),
                            NEW.DATACZAS, S.LAST_MEASURED)
     WHERE S.IDOB = NEW.IDOB;
    IF (ROW_COUNT = 0) THEN
      INSERT INTO SAMPLE_STATS (IDOB, RESULT_COUNT, MOISTURE_COUNT, MOISTURE_SUM,
          MIN_MOISTURE, MAX_MOISTURE, LAST_MEASURED, LAST_IDWYN, LAST_MOISTURE, STALE)
      VALUES (NEW.IDOB, 1, IIF(NEW.DANE1 IS NULL, 0, 1), COALESCE(NEW.DANE1, 0),
          NEW.DANE1, NEW.DANE1, NEW.DATACZAS, IIF(NEW.DATACZAS IS NULL, NULL, NEW.IDWYN),
          IIF(NEW.DATACZAS IS NULL, NULL, NEW.DANE1), 0);
  END
END^

/* The trigger and the refresh keep the table whoever changes the results:
   a user needs rights on WYNIKI only, and SELECT on SAMPLE_STATS to read. */
GRANT ALL ON SAMPLE_STATS TO TRIGGER T_WYNIKI_SAMPLE_STATS^
GRANT ALL ON SAMPLE_STATS TO PROCEDURE P_SAMPLE_STATS_REFRESH^
GRANT SELECT ON WYNIKI TO PROCEDURE P_SAMPLE_STATS_REFRESH^

SET TERM ; ^
