<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AdminText</name>
    <message>
        <source>mossvale-admin: look after a Mossvale diary (data.sql). Results go to standard output, messages to standard error; the exit status is 0 on success.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OPTIONS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SUBCOMMAND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Positionals</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REQUIRED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print this help message and exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subcommands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run with %1 for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The diary file (default: data.sql beside mossvale if there, else data.sql in the user&apos;s data folder, ~/.local/share/Mossvale)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not write to standard output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2% (%3 of %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot %1 %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>create the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>protect the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diary password: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the diary is encrypted and no password was given; nothing was read or changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wrong password; nothing was read or changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not UTF-8 text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the markdown file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1 of the markdown file is not a day heading such as &quot;## 2026-12-13&quot; followed by a blank line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more follows the document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the JSON file holds no &quot;entries&quot; list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entry %1 of the JSON file has a text that is neither a string nor null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entry %1 of the JSON file has no date such as &quot;2026-12-13&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entry %1 of the JSON file (%2) has no text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a string is not closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a string holds a control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown escape \%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a surrogate escape stands alone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a \u escape is cut short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a \u escape holds no hex digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the document is nested too deeply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a value is expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the JSON file cannot be read at byte %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the JSON file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is neither a folder of day files, a .json file nor a .md file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>diary table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 %2 is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 %2 has no field %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the index %1 is missing: every day query reads the whole table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password table has no row, so no password opens the diary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password is Null, so no password opens the diary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>key envelope (texts encrypted; Argon2id, %1 MiB, %2 passes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>key envelope, damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the key envelope is damaged, so no password opens the diary: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Argon2id hash (texts not encrypted)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password is empty, which the password window never accepts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in the clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password is stored in the clear; the next right password typed at the password window replaces it with its hash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password table has more than one row; only the first counts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>days with more than one row: %1; the windows show only the first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rows with a time of day: %1; the windows never show them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rows whose date is no day (such as 2026-12-13 00:00:00): %1; the windows never show them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rows with a Null text: %1; the windows show them as not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>texts stored in the clear in an encrypted diary: %1 (%2); `mossvale-admin encrypt` seals them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entries that do not open (damaged or moved): %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQLite&apos;s integrity check failed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is no readable SQLite database: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the diary cannot be read: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>integrity: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entries: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>days with more than one row: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rows with a time of day: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rows without a day: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Null texts: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>problem: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists; it is left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New diary password: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no password given.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the password must not be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type it again: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the two passwords differ; nothing was created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new diary with a first password, typed twice at a hidden prompt (or read as one line from standard input when it is not a terminal).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the text format writes a folder: name it with --out FOLDER.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists and is not an empty folder; nothing was written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has more than one row; row %2 of it is in %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: the entry of %1 holds a line that reads like a day heading; importing this markdown would split it there. The JSON format keeps it whole.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exporting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: the entry of %1 is not stored as UTF-8; its bad bytes are exported as U+FFFD.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported %1%2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> to </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note: the export is not protected by the diary&apos;s password; keep it where only you can read it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 left out because the date is no day (such as &quot;2026-12-13 00:00:00&quot;): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row was</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rows were</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write every entry, in date order, as markdown, as a folder of text files or as JSON. The export is not password-protected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>markdown (one file), text (a folder of YYYY-MM-DD.txt) or json</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file (default: standard output) or, for text, the new folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would append to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; nothing was imported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>skipped %1: not a day&apos;s file (2026-12-13.txt or .md)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1added %2, skipped %3, replaced %4, appended %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dry run: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dry run: the diary was not changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add the entries of a folder of YYYY-MM-DD.txt (or .md) files, or of an exported JSON or markdown file, in one transaction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder or file to import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For a day that has an entry: skip the new text, replace the old one, or append the new text after a blank line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change nothing; print what would happen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the texts were not opened: only the structure was checked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the diary cannot be opened: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be used as it is (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>problems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a usable diary.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the diary: SQLite&apos;s integrity check, the tables and fields, the password row, and rows the windows cannot show. Exits 1 when the diary cannot be used as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For an encrypted diary: check the structure alone, without asking for the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no password was given; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>wrong password; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot sync %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the diary could not be copied; nothing was changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypted %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>texts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the encrypted copy does not open with the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the encrypted copy holds texts that do not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The diary is encrypted already; every text is sealed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sealed %1 stored in the clear (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has no password; nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot rename %1 to %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is encrypted: its texts open only with its password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Older backups and exports of it are not encrypted and stay readable without the password; delete them if that matters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt the texts of a diary made before encryption, under its own password (asked for as by the other commands). Older backups and exports stay readable without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rename %1 to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the diary %1 is being written by another program; nothing was restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: %1 cannot be opened as a diary; it is kept as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no file; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the backup %1 cannot be used as a diary; nothing was restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the copy of the backup failed SQLite&apos;s integrity check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restored %1 from %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The diary as it was is kept as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check a backup, keep the current diary as data.sql.bak and put the backup in its place. Close the diary window first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a search word must not be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No entry holds %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the date and an excerpt of every entry that holds all the words, newest first. Letter case does not count.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The words, Chinese or Latin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 days (%2 to %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>first day: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>last day: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>longest run: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>current run: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>length: %1 (%2 Chinese characters, %3 words)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>entries per year:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning: rows whose date is no day: %1; they count as entries but not for days, runs, years or length.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drew the year up to %1 into %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Entries, first and last day, the longest and the current run of days, entries per year and the diary&apos;s length.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also draw the last year as a calendar grid into this PNG file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count the current run and draw the heatmap as of this day (YYYY-MM-DD)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--today takes a day such as 2026-12-13.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
