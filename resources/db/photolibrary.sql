-- The empty index of the media library.
--
-- After a change here, raise the version: users' databases then gain the tables, columns and indexes that
-- they lack. So write a constraint as a named index, which can be added to a table that exists.

CREATE TABLE photo_data (
  image_name  TEXT,
  create_time REAL  -- Seconds since 1970; names the record's folder.
);
CREATE UNIQUE INDEX photo_data_by_time ON photo_data (create_time);

CREATE TABLE video_data (
  video_name  TEXT,
  create_time REAL,
  duration    REAL
);
CREATE UNIQUE INDEX video_data_by_time ON video_data (create_time);

CREATE TABLE version (version TEXT);
INSERT INTO version VALUES ('1.0');
