-- Settings of the substitute Tolvan service ("TolvanS.Class1"), in the main
-- database on SQL Server; run after main.sql on a fresh install:
--   sqlcmd -d MAIN -i tolvan.sql

-- System settings per company, answered by GetSysInfo as name/value pairs
-- (for example SYS174, sys015, sys019).
CREATE TABLE TOLVAN_SYSINFO (
  COMPANY VARCHAR(20) NOT NULL,        -- company identifier of the run
  NAME VARCHAR(40) NOT NULL,           -- setting name
  VALUE NVARCHAR(255) NOT NULL DEFAULT '', -- setting value; empty means not set
  PRIMARY KEY (COMPANY, NAME)
);

-- User-defined-field setting per company and program, answered by the
-- function "GetUDFTimes"; no row means none (the run then updates nothing).
CREATE TABLE TOLVAN_UDFTIMES (
  COMPANY VARCHAR(20) NOT NULL,        -- company identifier of the run
  PROGRAM VARCHAR(20) NOT NULL,        -- program identifier, upper case (VCHX12)
  UDFTIMES NVARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (COMPANY, PROGRAM)
);
