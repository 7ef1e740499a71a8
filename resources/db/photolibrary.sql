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

-- A change to a record's files that has begun and is not committed yet: one row for each planned step, in
-- the order of `step`. The transaction that commits the record removes them; the steps of a change left
-- here are taken back at the next open. A delete records the removal of the folder with the row's
-- deletion; that one is finished instead. `folder` is the record's folder below Documents.
CREATE TABLE library_change (
  folder  TEXT,
  process INTEGER,  -- The number of the process that makes the change. Plans of one version held its name
                    -- here instead, as `owner` now does.
  step    INTEGER,
  kind    TEXT,     -- 'folder' (created), 'write', 'rename' or 'remove' (of the folder).
  name    TEXT,     -- The file written, or the new name of a renamed file.
  former  TEXT,     -- The hidden name of a replaced file's bytes, or the renamed file's old name.
  owner   TEXT      -- The name of that process: its number and a random part, which name the lock file that
                    -- it holds beside the index while it runs. Older plans have none.
);

-- So that finding and forgetting the plans of a folder stays quick when many are left.
CREATE INDEX library_change_by_folder ON library_change (folder, process, step);

CREATE TABLE version (version TEXT);
INSERT INTO version VALUES ('1.3');
