-- Main database of an installation (main.db): the tables the batch framework
-- reads from the connection's own database. The settings of the substitute
-- Tolvan service live here too: run tolvan.sql of this folder after this file.
-- The script can be run again on an existing database.

-- Message texts, one table per language (suffix CHT, CHS, ...).
CREATE TABLE IF NOT EXISTS MSGCHT (
  TYPE VARCHAR(1) NOT NULL,            -- message type (E error, B batch, ...)
  ID VARCHAR(10) NOT NULL,             -- message identifier
  MSG VARCHAR(255) NOT NULL DEFAULT '', -- message text
  PRIMARY KEY (TYPE, ID)
);

-- Customer transaction services, by key.
CREATE TABLE IF NOT EXISTS QVRMC (
  MC005 VARCHAR(20) NOT NULL,          -- key a job names
  MC003 VARCHAR(80) NOT NULL DEFAULT '', -- automation name of the service
  MC004 VARCHAR(20) NOT NULL DEFAULT '', -- replacement key
  COMPANY VARCHAR(20) NOT NULL DEFAULT '', CREATOR VARCHAR(20) NOT NULL DEFAULT '',
  USR_GROUP VARCHAR(20) NOT NULL DEFAULT '', CREATE_DATE VARCHAR(17) NOT NULL DEFAULT '',
  MODIFIER VARCHAR(20) NOT NULL DEFAULT '', MODI_DATE VARCHAR(17) NOT NULL DEFAULT '',
  FLAG INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (MC005)
);

-- Program files published for download (modification libraries).
CREATE TABLE IF NOT EXISTS FILELIST (
  FILENAME VARCHAR(128) NOT NULL,      -- file name without folder, lower case
  PATH VARCHAR(255) NOT NULL DEFAULT '', -- folder at the download source
  MODIFY VARCHAR(255) NOT NULL DEFAULT '', -- stamp of the published file: "sha256:<hex> [time:<text>]"
  PRIMARY KEY (FILENAME)
);
