<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AdminText</name>
    <message>
        <source>The diary is encrypted already, but %1 stored in the clear, which the program did not write, and which is left as it is: %2.</source>
        <translation>日记已经加密，但有 %1以明文保存，不是本程序写的，保持原样：%2。</translation>
    </message>
    <message>
        <source>text is</source>
        <translation>篇文字</translation>
    </message>
    <message>
        <source>texts are</source>
        <translation>篇文字</translation>
    </message>
    <message>
        <source>copies left by an interrupted encryption, whose texts may be readable without the password: %1; mossvale-admin encrypt or the next opening in the diary window removes them</source>
        <translation>加密被打断时留下的副本，里面的文字可能不用密码就能读出：%1；mossvale-admin encrypt 或下次在日记窗口打开日记时会删除它们</translation>
    </message>
    <message>
        <source>Removed %1 left by an interrupted encryption (its texts were overwritten first): %2.</source>
        <translation>已删除加密被打断时留下的%1（里面的文字先被覆盖）：%2。</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>副本</translation>
    </message>
    <message>
        <source>copies</source>
        <translation>副本</translation>
    </message>
    <message>
        <source>mossvale-admin: look after a Mossvale diary (data.sql). Results go to standard output, messages to standard error; the exit status is 0 on success.</source>
        <translation>mossvale-admin：维护 Mossvale 日记文件（data.sql）。结果写到标准输出，消息写到标准错误；成功时退出状态为 0。</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>用法</translation>
    </message>
    <message>
        <source>OPTIONS</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>SUBCOMMAND</source>
        <translation>子命令</translation>
    </message>
    <message>
        <source>Positionals</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>REQUIRED</source>
        <translation>必填</translation>
    </message>
    <message>
        <source>Print this help message and exit</source>
        <translation>显示本帮助并退出</translation>
    </message>
    <message>
        <source>Subcommands</source>
        <translation>子命令</translation>
    </message>
    <message>
        <source>Run with %1 for more information.</source>
        <translation>加上 %1 运行可查看更多说明。</translation>
    </message>
    <message>
        <source>could not write to standard output.</source>
        <translation>无法写入标准输出。</translation>
    </message>
    <message>
        <source>error %1: %2</source>
        <translation>错误 %1：%2</translation>
    </message>
    <message>
        <source>%1: %2% (%3 of %4)</source>
        <translation>%1：%2%（%3/%4）</translation>
    </message>
    <message>
        <source>Diary password: </source>
        <translation>日记密码：</translation>
    </message>
    <message>
        <source>the diary is encrypted and no password was given; nothing was read or changed</source>
        <translation>日记已加密，但没有输入密码；没有读取或修改任何内容</translation>
    </message>
    <message>
        <source>wrong password; nothing was read or changed</source>
        <translation>密码错误；没有读取或修改任何内容</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 text</source>
        <translation>%1 不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>the markdown file</source>
        <translation>markdown 文件</translation>
    </message>
    <message>
        <source>line %1 of the markdown file is not a day heading such as &quot;## 2026-12-13&quot; followed by a blank line</source>
        <translation>markdown 文件的第 %1 行不是 &quot;## 2026-12-13&quot; 这样后跟空行的日期标题</translation>
    </message>
    <message>
        <source>more follows the document</source>
        <translation>文档结束后还有多余内容</translation>
    </message>
    <message>
        <source>the JSON file holds no &quot;entries&quot; list</source>
        <translation>JSON 文件里没有 &quot;entries&quot; 列表</translation>
    </message>
    <message>
        <source>entry %1 of the JSON file has a text that is neither a string nor null</source>
        <translation>JSON 文件的第 %1 篇日记的文字既不是字符串也不是 null</translation>
    </message>
    <message>
        <source>entry %1 of the JSON file has no date such as &quot;2026-12-13&quot;</source>
        <translation>JSON 文件的第 %1 篇日记没有 &quot;2026-12-13&quot; 这样的日期</translation>
    </message>
    <message>
        <source>entry %1 of the JSON file (%2) has no text</source>
        <translation>JSON 文件的第 %1 篇日记（%2）没有文字</translation>
    </message>
    <message>
        <source>a string is not closed</source>
        <translation>字符串没有结束</translation>
    </message>
    <message>
        <source>a string holds a control character</source>
        <translation>字符串里有控制字符</translation>
    </message>
    <message>
        <source>unknown escape \%1</source>
        <translation>未知的转义 \%1</translation>
    </message>
    <message>
        <source>a surrogate escape stands alone</source>
        <translation>代理项转义不成对</translation>
    </message>
    <message>
        <source>a \u escape is cut short</source>
        <translation>\u 转义不完整</translation>
    </message>
    <message>
        <source>a \u escape holds no hex digits</source>
        <translation>\u 转义里不是十六进制数字</translation>
    </message>
    <message>
        <source>the document is nested too deeply</source>
        <translation>文档嵌套太深</translation>
    </message>
    <message>
        <source>a value is expected</source>
        <translation>这里应当有一个值</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is expected</source>
        <translation>这里应当是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the JSON file cannot be read at byte %1: %2</source>
        <translation>JSON 文件在第 %1 字节处无法读取：%2</translation>
    </message>
    <message>
        <source>the JSON file</source>
        <translation>JSON 文件</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>reading</source>
        <translation>正在读取</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 不存在</translation>
    </message>
    <message>
        <source>%1 is neither a folder of day files, a .json file nor a .md file</source>
        <translation>%1 既不是按日存放的文件夹，也不是 .json 或 .md 文件</translation>
    </message>
    <message>
        <source>diary table</source>
        <translation>日记表</translation>
    </message>
    <message>
        <source>password table</source>
        <translation>密码表</translation>
    </message>
    <message>
        <source>the %1 %2 is missing</source>
        <translation>缺少%1 %2</translation>
    </message>
    <message>
        <source>the %1 %2 has no field %3</source>
        <translation>%1 %2 里没有字段 %3</translation>
    </message>
    <message>
        <source>the index %1 is missing: every day query reads the whole table</source>
        <translation>缺少索引 %1：每次按日查询都要读整张表</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>缺失</translation>
    </message>
    <message>
        <source>the password table has no row, so no password opens the diary</source>
        <translation>密码表里没有记录，任何密码都打不开日记</translation>
    </message>
    <message>
        <source>Null</source>
        <translation>Null（空值）</translation>
    </message>
    <message>
        <source>the password is Null, so no password opens the diary</source>
        <translation>密码是 Null（空值），任何密码都打不开日记</translation>
    </message>
    <message>
        <source>key envelope (texts encrypted; Argon2id, %1 MiB, %2 passes)</source>
        <translation>密钥信封（文字已加密；Argon2id，%1 MiB，%2 轮）</translation>
    </message>
    <message>
        <source>key envelope, damaged</source>
        <translation>密钥信封，已损坏</translation>
    </message>
    <message>
        <source>the key envelope is damaged, so no password opens the diary: </source>
        <translation>密钥信封已损坏，任何密码都打不开日记：</translation>
    </message>
    <message>
        <source>Argon2id hash (texts not encrypted)</source>
        <translation>Argon2id 哈希（文字未加密）</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>the password is empty, which the password window never accepts</source>
        <translation>密码是空的，密码窗口从不接受空密码</translation>
    </message>
    <message>
        <source>in the clear</source>
        <translation>明文</translation>
    </message>
    <message>
        <source>the password is stored in the clear; the next right password typed at the password window encrypts the whole diary under it (as mossvale-admin encrypt does)</source>
        <translation>密码以明文保存；下次在密码窗口输入正确的密码时，整本日记会用它加密（和 mossvale-admin encrypt 一样）</translation>
    </message>
    <message>
        <source>the password table has more than one row; only the first counts</source>
        <translation>密码表里有不止一条记录；只有第一条有效</translation>
    </message>
    <message>
        <source>days with more than one row: %1; the windows show only the first</source>
        <translation>有多条记录的日子：%1；窗口只显示第一条</translation>
    </message>
    <message>
        <source>rows with a time of day: %1; the windows never show them</source>
        <translation>带时刻的记录：%1；窗口从不显示它们</translation>
    </message>
    <message>
        <source>rows whose date is no day (such as 2026-12-13 00:00:00): %1; the windows never show them</source>
        <translation>日期不是某一天的记录（例如 2026-12-13 00:00:00）：%1；窗口从不显示它们</translation>
    </message>
    <message>
        <source>rows with a Null text: %1; the windows show them as not written</source>
        <translation>文字为 Null（空值）的记录：%1；窗口把它们显示为没写</translation>
    </message>
    <message>
        <source>entries that do not open (damaged or moved): %1 (%2)</source>
        <translation>打不开的日记（已损坏或被移动）：%1（%2）</translation>
    </message>
    <message>
        <source>ok</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>SQLite&apos;s integrity check failed: </source>
        <translation>SQLite 完整性检查未通过：</translation>
    </message>
    <message>
        <source>the file is no readable SQLite database: </source>
        <translation>该文件不是可读的 SQLite 数据库：</translation>
    </message>
    <message>
        <source>the diary cannot be read: </source>
        <translation>无法读取日记：</translation>
    </message>
    <message>
        <source>integrity: </source>
        <translation>完整性：</translation>
    </message>
    <message>
        <source>password: </source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>entries: %1</source>
        <translation>日记篇数：%1</translation>
    </message>
    <message>
        <source>days with more than one row: %1</source>
        <translation>有多条记录的日子：%1</translation>
    </message>
    <message>
        <source>rows with a time of day: %1</source>
        <translation>带时刻的记录：%1</translation>
    </message>
    <message>
        <source>rows without a day: %1</source>
        <translation>没有日期的记录：%1</translation>
    </message>
    <message>
        <source>Null texts: %1</source>
        <translation>Null（空值）文字：%1</translation>
    </message>
    <message>
        <source>problem: </source>
        <translation>问题：</translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>警告：</translation>
    </message>
    <message>
        <source>%1 already exists; it is left as it is.</source>
        <translation>%1 已存在；保持原样。</translation>
    </message>
    <message>
        <source>New diary password: </source>
        <translation>新的日记密码：</translation>
    </message>
    <message>
        <source>no password given.</source>
        <translation>没有输入密码。</translation>
    </message>
    <message>
        <source>the password must not be empty.</source>
        <translation>密码不能为空。</translation>
    </message>
    <message>
        <source>Type it again: </source>
        <translation>再输入一次：</translation>
    </message>
    <message>
        <source>the two passwords differ; nothing was created.</source>
        <translation>两次输入的密码不一致；没有创建任何内容。</translation>
    </message>
    <message>
        <source>Created %1.</source>
        <translation>已创建 %1。</translation>
    </message>
    <message>
        <source>Remember its password: a forgotten password cannot be recovered or reset, and without it the diary cannot be opened.</source>
        <translation>请记住它的密码：密码忘了，没有任何办法找回或重设，没有密码就再也打不开这本日记。</translation>
    </message>
    <message>
        <source>Create a new diary with a first password, typed twice at a hidden prompt (or read as one line from standard input when it is not a terminal).</source>
        <translation>创建新的日记并设置第一个密码：在不回显的提示下输入两次（标准输入不是终端时，读取其中的一行）。</translation>
    </message>
    <message>
        <source>the text format writes a folder: name it with --out FOLDER.</source>
        <translation>text 格式写出的是一个文件夹：请用 --out 文件夹 指定。</translation>
    </message>
    <message>
        <source>%1 already exists and is not an empty folder; nothing was written.</source>
        <translation>%1 已存在且不是空文件夹；没有写入任何内容。</translation>
    </message>
    <message>
        <source>%1 has more than one row; row %2 of it is in %3.</source>
        <translation>%1 有不止一条记录；其中第 %2 条在 %3 里。</translation>
    </message>
    <message>
        <source>warning: the entry of %1 holds a line that reads like a day heading; importing this markdown would split it there. The JSON format keeps it whole.</source>
        <translation>警告：%1 的日记里有一行看起来像日期标题；导入这个 markdown 时会在那里把它拆开。JSON 格式能保持完整。</translation>
    </message>
    <message>
        <source>exporting</source>
        <translation>正在导出</translation>
    </message>
    <message>
        <source>warning: the entry of %1 is not stored as UTF-8; its bad bytes are exported as U+FFFD.</source>
        <translation>警告：%1 的日记不是以 UTF-8 保存的；其中的无效字节导出为 U+FFFD。</translation>
    </message>
    <message>
        <source>Exported %1%2.</source>
        <translation>已导出 %1%2。</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>篇日记</translation>
    </message>
    <message>
        <source>entries</source>
        <translation>篇日记</translation>
    </message>
    <message>
        <source> to </source>
        <translation>，写入 </translation>
    </message>
    <message>
        <source>Note: the export is not protected by the diary&apos;s password; keep it where only you can read it.</source>
        <translation>注意：导出的内容不受日记密码保护；请放在只有你能读取的地方。</translation>
    </message>
    <message>
        <source>%1 left out because the date is no day (such as &quot;2026-12-13 00:00:00&quot;): %2</source>
        <translation>%1未导出，因为日期不是某一天（例如 &quot;2026-12-13 00:00:00&quot;）：%2</translation>
    </message>
    <message>
        <source>row was</source>
        <translation>条记录</translation>
    </message>
    <message>
        <source>rows were</source>
        <translation>条记录</translation>
    </message>
    <message>
        <source>The file (default: standard output) or, for text, the new folder</source>
        <translation>输出文件（默认：标准输出）；text 格式则为新的文件夹</translation>
    </message>
    <message>
        <source>would add</source>
        <translation>将新增</translation>
    </message>
    <message>
        <source>would skip</source>
        <translation>将跳过</translation>
    </message>
    <message>
        <source>would replace</source>
        <translation>将替换</translation>
    </message>
    <message>
        <source>would append to</source>
        <translation>将追加到</translation>
    </message>
    <message>
        <source>; nothing was imported.</source>
        <translation>；没有导入任何内容。</translation>
    </message>
    <message>
        <source>%1added %2, skipped %3, replaced %4, appended %5</source>
        <translation>%1新增 %2，跳过 %3，替换 %4，追加 %5</translation>
    </message>
    <message>
        <source>dry run: </source>
        <translation>试运行：</translation>
    </message>
    <message>
        <source>Dry run: the diary was not changed.</source>
        <translation>试运行：日记没有改变。</translation>
    </message>
    <message>
        <source>The folder or file to import</source>
        <translation>要导入的文件夹或文件</translation>
    </message>
    <message>
        <source>For a day that has an entry: skip the new text, replace the old one, or append the new text after a blank line</source>
        <translation>某天已有日记时：跳过新的文字（skip）、替换旧的（replace），或在空一行后追加新的文字（append）</translation>
    </message>
    <message>
        <source>Change nothing; print what would happen</source>
        <translation>不做任何修改；只显示将会发生什么</translation>
    </message>
    <message>
        <source>%1 cannot be used: %2</source>
        <translation>%1 无法使用：%2</translation>
    </message>
    <message>
        <source>the texts were not opened: only the structure was checked.</source>
        <translation>没有打开文字：只检查了结构。</translation>
    </message>
    <message>
        <source>the diary cannot be opened: </source>
        <translation>无法打开日记：</translation>
    </message>
    <message>
        <source>%1 cannot be used as it is (%2).</source>
        <translation>%1 无法直接使用（%2）。</translation>
    </message>
    <message>
        <source>problem</source>
        <translation>个问题</translation>
    </message>
    <message>
        <source>problems</source>
        <translation>个问题</translation>
    </message>
    <message>
        <source>%1 is a usable diary.</source>
        <translation>%1 是可以使用的日记。</translation>
    </message>
    <message>
        <source>Check the diary: SQLite&apos;s integrity check, the tables and fields, the password row, and rows the windows cannot show. Exits 1 when the diary cannot be used as it is.</source>
        <translation>检查日记：SQLite 完整性检查、表和字段、密码记录，以及窗口无法显示的记录。日记无法直接使用时退出状态为 1。</translation>
    </message>
    <message>
        <source>For an encrypted diary: check the structure alone, without asking for the password</source>
        <translation>对加密的日记：只检查结构，不询问密码</translation>
    </message>
    <message>
        <source>no password was given; nothing was changed</source>
        <translation>没有输入密码；没有修改任何内容</translation>
    </message>
    <message>
        <source>wrong password; nothing was changed</source>
        <translation>密码错误；没有修改任何内容</translation>
    </message>
    <message>
        <source>Encrypted %1.</source>
        <translation>已加密 %1。</translation>
    </message>
    <message>
        <source>text</source>
        <translation>篇日记</translation>
    </message>
    <message>
        <source>texts</source>
        <translation>篇日记</translation>
    </message>
    <message>
        <source>The diary is encrypted already; every text is sealed.</source>
        <translation>日记已经加密；所有文字都已加密。</translation>
    </message>
    <message>
        <source>%1 cannot be written; nothing was changed.</source>
        <translation>%1 无法写入；没有修改任何内容。</translation>
    </message>
    <message>
        <source>%1 has no password; nothing was changed.</source>
        <translation>%1 没有密码；没有修改任何内容。</translation>
    </message>
    <message>
        <source>%1 is encrypted: its texts open only with its password.</source>
        <translation>%1 已加密：只有它的密码才能打开其中的文字。</translation>
    </message>
    <message>
        <source>Older backups and exports of it are not encrypted and stay readable without the password; delete them if that matters.</source>
        <translation>它以前的备份和导出没有加密，不用密码也能读取；如有需要，请删除它们。</translation>
    </message>
    <message>
        <source>Encrypt the texts of a diary made before encryption, under its own password (asked for as by the other commands). Older backups and exports stay readable without it.</source>
        <translation>用日记自己的密码（像其他命令一样询问）加密在有加密功能之前建立的日记的文字。以前的备份和导出不用密码仍能读取。</translation>
    </message>
    <message>
        <source>the diary %1 is being written by another program; nothing was restored</source>
        <translation>日记 %1 正被另一个程序写入；没有恢复任何内容</translation>
    </message>
    <message>
        <source>warning: %1 cannot be opened as a diary; it is kept as it is.</source>
        <translation>警告：%1 无法作为日记打开；保持原样保留。</translation>
    </message>
    <message>
        <source>%1 is no file; nothing was restored.</source>
        <translation>%1 不是文件；没有恢复任何内容。</translation>
    </message>
    <message>
        <source>the backup %1 cannot be used as a diary; nothing was restored.</source>
        <translation>备份 %1 不能作为日记使用；没有恢复任何内容。</translation>
    </message>
    <message>
        <source>the copy of the backup failed SQLite&apos;s integrity check</source>
        <translation>备份的副本没有通过 SQLite 完整性检查</translation>
    </message>
    <message>
        <source>Restored %1 from %2.</source>
        <translation>已从 %2 恢复 %1。</translation>
    </message>
    <message>
        <source>The diary as it was is kept as %1.</source>
        <translation>原来的日记保留为 %1。</translation>
    </message>
    <message>
        <source>The restored diary opens with the password it had when the backup was made.</source>
        <translation>恢复的日记要用做备份时的密码打开。</translation>
    </message>
    <message>
        <source>a search word must not be empty.</source>
        <translation>搜索词不能为空。</translation>
    </message>
    <message>
        <source>No entry holds %1.</source>
        <translation>没有日记包含 %1。</translation>
    </message>
    <message>
        <source> found.</source>
        <translation>包含这些词。</translation>
    </message>
    <message>
        <source>Print the date and an excerpt of every entry that holds all the words, newest first. Letter case does not count.</source>
        <translation>列出包含所有这些词的每篇日记的日期和摘录，最新的在前。不区分大小写。</translation>
    </message>
    <message>
        <source>The words, Chinese or Latin</source>
        <translation>要搜索的词，中文或拉丁字母</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>0 days</source>
        <translation>0 天</translation>
    </message>
    <message>
        <source>%1 days (%2 to %3)</source>
        <translation>%1 天（%2 至 %3）</translation>
    </message>
    <message>
        <source>first day: %1</source>
        <translation>第一天：%1</translation>
    </message>
    <message>
        <source>last day: %1</source>
        <translation>最后一天：%1</translation>
    </message>
    <message>
        <source>longest run: %1</source>
        <translation>最长连续：%1</translation>
    </message>
    <message>
        <source>current run: %1</source>
        <translation>当前连续：%1</translation>
    </message>
    <message>
        <source>length: %1 (%2 Chinese characters, %3 words)</source>
        <translation>字数：%1（%2 个汉字，%3 个词）</translation>
    </message>
    <message>
        <source>entries per year:</source>
        <translation>每年日记篇数：</translation>
    </message>
    <message>
        <source>warning: rows whose date is no day: %1; they count as entries but not for days, runs, years or length.</source>
        <translation>警告：日期不是某一天的记录：%1；它们计入日记篇数，但不计入天数、连续天数、年份和字数。</translation>
    </message>
    <message>
        <source>Drew the year up to %1 into %2.</source>
        <translation>已把截至 %1 的一年画到 %2。</translation>
    </message>
    <message>
        <source>Entries, first and last day, the longest and the current run of days, entries per year and the diary&apos;s length.</source>
        <translation>日记篇数、第一天和最后一天、最长和当前的连续天数、每年日记篇数以及日记的字数。</translation>
    </message>
    <message>
        <source>Also draw the last year as a calendar grid into this PNG file</source>
        <translation>同时把最近一年画成日历格子，存到这个 PNG 文件</translation>
    </message>
    <message>
        <source>Count the current run and draw the heatmap as of this day (YYYY-MM-DD)</source>
        <translation>以这一天（YYYY-MM-DD）为准计算当前连续天数并绘制热力图</translation>
    </message>
    <message>
        <source>--today takes a day such as 2026-12-13.</source>
        <translation>--today 需要一个日期，例如 2026-12-13。</translation>
    </message>
    <message>
        <source>Backed up %1 to %2; SQLite&apos;s integrity check found it sound.</source>
        <translation>已把 %1 备份到 %2; SQLite 的完整性检查确认备份完好。</translation>
    </message>
    <message>
        <source>Removed the old backup %1.</source>
        <translation>已删除旧备份 %1。</translation>
    </message>
    <message>
        <source>warning: could not remove the old backup %1.</source>
        <translation>警告: 无法删除旧备份 %1。</translation>
    </message>
    <message>
        <source>Copy the diary through SQLite&apos;s online backup (safe while the diary is open), check the copy, and keep the newest copies.</source>
        <translation>用 SQLite 的在线备份复制日记 (日记窗口开着也安全), 检查副本, 并只保留最新的几份。</translation>
    </message>
    <message>
        <source>The folder for backups (default: backups beside the diary)</source>
        <translation>存放备份的文件夹 (默认: 日记旁边的 backups)</translation>
    </message>
    <message>
        <source>How many of the newest backups to keep</source>
        <translation>保留最新的几份备份</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>there is no backup of the diary in %1</source>
        <translation>%1 里没有这本日记的备份</translation>
    </message>
    <message>
        <source>the newest backup is %1 days old</source>
        <translation>最新的备份已经是 %1 天前的了</translation>
    </message>
    <message>
        <source>%1 (%2 hours old)</source>
        <translation>%1 (%2 小时前)</translation>
    </message>
    <message>
        <source>newest backup: </source>
        <translation>最新的备份: </translation>
    </message>
    <message>
        <source>the entry of %1 in %2 is larger than %3 MiB, the most one entry may hold</source>
        <translation>%2 里 %1 的日记大于 %3 MiB, 超过了一篇日记的上限</translation>
    </message>
    <message>
        <source>Replace an existing file (never the diary itself)</source>
        <translation>替换已有的文件 (日记文件本身永远不会被替换)</translation>
    </message>
    <message>
        <source>skipped %1: not a day&apos;s regular file (2026-12-13.txt or .md)</source>
        <translation>跳过 %1: 不是一天的普通文件 (2026-12-13.txt 或 .md)</translation>
    </message>
    <message>
        <source>the check of %1 ran past its time limit and was stopped: the file may be built to make a reader run for ever; nothing was restored</source>
        <translation>对 %1 的检查超过了时间上限, 已经停止: 这个文件也许是故意做成让读取它的程序永远运行下去的; 没有恢复任何东西</translation>
    </message>
    <message>
        <source>Replace an existing picture file (never the diary itself)</source>
        <translation>替换已有的图片文件 (日记文件本身永远不会被替换)</translation>
    </message>
    <message>
        <source>%1 was left by an interrupted change to an earlier file; it is kept as %2 so that it is never played into the new one.</source>
        <translation>%1 是之前的文件在一次中断的修改中留下的; 它被保留为 %2, 这样它永远不会被写进新文件。</translation>
    </message>
    <message>
        <source>%1 is the diary itself; it is never written over, not even with --force. Nothing was written.</source>
        <translation>%1 就是日记文件本身; 它永远不会被覆盖, 加上 --force 也不会。什么都没有写入。</translation>
    </message>
    <message>
        <source>%1 already exists; give --force to replace it. Nothing was written.</source>
        <translation>%1 已经存在; 要替换它请加上 --force。什么都没有写入。</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB, the most one entry may hold</source>
        <translation>%1 大于 %2 MiB, 超过了一篇日记的上限</translation>
    </message>
    <message>
        <source>%1 changed while it was being read</source>
        <translation>%1 在读取的过程中被改动了</translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation>它不是普通文件</translation>
    </message>
    <message>
        <source>the diary file</source>
        <translation>日记文件</translation>
    </message>
    <message>
        <source>its folder</source>
        <translation>它所在的文件夹</translation>
    </message>
    <message>
        <source>%1 %2 lets other users in (mode %3); chmod %4 makes it the owner&apos;s alone</source>
        <translation>%1 %2 允许其他用户访问 (权限 %3); 用 chmod %4 让它只属于所有者</translation>
    </message>
    <message>
        <source>the check of %1 ran past its time limit and was stopped: the file may be built to make a reader run for ever.</source>
        <translation>对 %1 的检查超过了时间上限, 已经停止: 这个文件也许是故意做成让读取它的程序永远运行下去的。</translation>
    </message>
    <message>
        <source>cannot read the terminal&apos;s settings; no password was read</source>
        <translation>无法读取终端的设置; 没有读取密码</translation>
    </message>
    <message>
        <source>cannot turn the terminal&apos;s echo off; no password was read</source>
        <translation>无法关闭终端的回显; 没有读取密码</translation>
    </message>
    <message>
        <source>the password is not valid UTF-8 text, so the diary window could never take it; type it in a UTF-8 terminal (or give it as UTF-8 on standard input)</source>
        <translation>密码不是有效的 UTF-8 文字, 日记窗口永远无法接受它; 请在 UTF-8 终端里输入 (或者以 UTF-8 从标准输入给出)</translation>
    </message>
    <message>
        <source>%1 is no RedNotebook month: %2 (line %3)</source>
        <translation>%1 不是 RedNotebook 的月份文件：%2（第 %3 行）</translation>
    </message>
    <message>
        <source>%1 is no RedNotebook month: it maps no days</source>
        <translation>%1 不是 RedNotebook 的月份文件：其中没有按日期排列的内容</translation>
    </message>
    <message>
        <source>skipped day &quot;%1&quot; of %2: no day of that month</source>
        <translation>已跳过 %2 中的“%1”：该月没有这一天</translation>
    </message>
    <message>
        <source>%1 is no RedNotebook month: day %2 holds no text</source>
        <translation>%1 不是 RedNotebook 的月份文件：第 %2 天没有正文</translation>
    </message>
    <message>
        <source>skipped %1: not a month file of RedNotebook (2024-03.txt)</source>
        <translation>已跳过 %1：不是 RedNotebook 的月份文件（2024-03.txt）</translation>
    </message>
    <message>
        <source>%1 holds no month file of RedNotebook (2024-03.txt)</source>
        <translation>%1 中没有 RedNotebook 的月份文件（2024-03.txt）</translation>
    </message>
    <message>
        <source>skipped %1: no regular file</source>
        <translation>已跳过 %1：不是普通文件</translation>
    </message>
    <message>
        <source>the entry of %1 is damaged: %2</source>
        <translation>%1 的日记已损坏：%2</translation>
    </message>
    <message>
        <source>%1 is encrypted with GPG. Close Almanah, decrypt it first (gpg --output diary.db --decrypt diary.db.encrypted), then import diary.db</source>
        <translation>%1 已用 GPG 加密。请先关闭 Almanah 并解密（gpg --output diary.db --decrypt diary.db.encrypted），再导入 diary.db</translation>
    </message>
    <message>
        <source>%1 is no Almanah diary: it has no table of entries</source>
        <translation>%1 不是 Almanah 日记：其中没有日记表</translation>
    </message>
    <message>
        <source>skipped the entry of %1-%2-%3: no calendar day</source>
        <translation>已跳过 %1-%2-%3 的日记：不是有效的日期</translation>
    </message>
    <message>
        <source>skipped the entry of %1: it has no content</source>
        <translation>已跳过 %1 的日记：没有内容</translation>
    </message>
    <message>
        <source>%1 is no Almanah diary that can be read: %2</source>
        <translation>%1 不是可读取的 Almanah 日记：%2</translation>
    </message>
    <message>
        <source>Add the entries of a folder of YYYY-MM-DD.txt (or .md) files, of an exported JSON or markdown file, or (with --from) of another program&apos;s diary, in one transaction.</source>
        <translation>在一个事务里导入日记：来自 YYYY-MM-DD.txt（或 .md）文件的文件夹、导出的 JSON 或 markdown 文件，或（用 --from）其他程序的日记。</translation>
    </message>
    <message>
        <source>Read another program&apos;s diary: a RedNotebook data folder, an Almanah diary.db or a Lifeograph diary file</source>
        <translation>读取其他程序的日记：RedNotebook 的数据文件夹、Almanah 的 diary.db 或 Lifeograph 的日记文件</translation>
    </message>
    <message>
        <source>%1 is no Lifeograph 2 diary that can be read: %2</source>
        <translation>%1 不是可读取的 Lifeograph 2 日记：%2</translation>
    </message>
    <message>
        <source>it does not begin with LIFEOGRAPHDB</source>
        <translation>文件开头不是 LIFEOGRAPHDB</translation>
    </message>
    <message>
        <source>its format version is %1; only version 2000, which Lifeograph 2 writes, can be read. Open it in Lifeograph 2 and save it first</source>
        <translation>其格式版本为 %1；只能读取 Lifeograph 2 写的 2000 版。请先用 Lifeograph 2 打开并保存</translation>
    </message>
    <message>
        <source>not given</source>
        <translation>未注明</translation>
    </message>
    <message>
        <source>%1 is an encrypted Lifeograph diary. Open it in Lifeograph, save a copy without a password, and import the copy</source>
        <translation>%1 是加密的 Lifeograph 日记。请用 Lifeograph 打开，另存一份不带密码的副本，再导入该副本</translation>
    </message>
    <message>
        <source>line %1 is no entry&apos;s first line</source>
        <translation>第 %1 行不是日记条目的首行</translation>
    </message>
    <message>
        <source>line %1 is a paragraph without its alignment</source>
        <translation>第 %1 行是缺少对齐标记的段落</translation>
    </message>
    <message>
        <source>skipped entries of %1: chapters %2, undated %3 (tags among them), in the trash %4, of no calendar day %5</source>
        <translation>已跳过 %1 中的条目：章节 %2 个，无日期 %3 个（含标签），回收站中 %4 个，日期无效 %5 个</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>内容不完整</translation>
    </message>
    <message>
        <source>A subcommand is required</source>
        <translation>需要一个子命令</translation>
    </message>
    <message>
        <source>%1 is required</source>
        <translation>缺少 %1</translation>
    </message>
    <message>
        <source>Not expected: %1</source>
        <translation>多余的参数：%1</translation>
    </message>
    <message>
        <source>%1: %2 is not one of %3</source>
        <translation>%1：%2 不是 %3 之一</translation>
    </message>
    <message>
        <source>%1 needs a value: %2</source>
        <translation>%1 需要一个值：%2</translation>
    </message>
    <message>
        <source>%1 is not an allowed value for %2</source>
        <translation>%1 不是 %2 可以取的值</translation>
    </message>
    <message>
        <source>%1 cannot take %2</source>
        <translation>%1 不能取 %2</translation>
    </message>
    <message>
        <source>%1 needs %2</source>
        <translation>%1 需要同时给出 %2</translation>
    </message>
    <message>
        <source>%1 cannot go with %2</source>
        <translation>%1 不能与 %2 同时使用</translation>
    </message>
    <message>
        <source>%1 is not a whole number of 0 or more</source>
        <translation>%1 不是大于等于 0 的整数</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>Print the version and exit</source>
        <translation>显示版本号并退出</translation>
    </message>
    <message>
        <source>%1 is open in the diary window; close the window first. Nothing was changed.</source>
        <translation>%1 正在日记窗口中打开；请先关闭日记窗口。没有修改任何内容。</translation>
    </message>
    <message>
        <source>%1 is open in the diary window; close the window first. Nothing was restored.</source>
        <translation>%1 正在日记窗口中打开；请先关闭日记窗口。没有恢复任何内容。</translation>
    </message>
    <message>
        <source>SQLite error %1: %2</source>
        <translation>SQLite 错误 %1：%2</translation>
    </message>
    <message>
        <source>system error %1: %2</source>
        <translation>系统错误 %1：%2</translation>
    </message>
    <message>
        <source>Check a backup, keep the current diary as data.sql.bak-&lt;UTC time&gt; and put the backup in its place. Close the diary window first.</source>
        <translation>检查备份，把当前的日记保留为 data.sql.bak-&lt;UTC 时间&gt;，再把备份放到它的位置。请先关闭日记窗口。</translation>
    </message>
    <message>
        <source>The backup file</source>
        <translation>备份文件</translation>
    </message>
    <message>
        <source>%1 is encrypted, but the backup %2 is not: after the restore the diary would no longer be encrypted and could be read without its password. Nothing was restored; restore an encrypted backup, or give --force to restore this one anyway.</source>
        <translation>%1 是加密的，但备份 %2 没有加密：恢复以后日记将不再加密，没有密码也能读出它的内容。没有恢复任何内容；请恢复一个加密的备份，或者加上 --force 仍然恢复这个备份。</translation>
    </message>
    <message>
        <source>warning: %1 is no longer encrypted: its texts can be read without a password. mossvale-admin encrypt (or the next right password in the diary window) encrypts it again.</source>
        <translation>警告：%1 不再加密：没有密码也能读出它的内容。mossvale-admin encrypt（或在日记窗口中下一次输入正确的密码）会重新加密它。</translation>
    </message>
    <message>
        <source>Restore a backup that is not encrypted over a diary that is</source>
        <translation>用没有加密的备份替换加密的日记</translation>
    </message>
    <message>
        <source>warning: %1 left out: stored in the clear in a diary whose texts are all encrypted, so not written by the program (changed behind its back?): %2</source>
        <translation>警告：略过了 %1：日记的内容全部加密了，它们却没有加密，所以不是本程序写的（被人改过？）：%2</translation>
    </message>
    <message>
        <source>texts stored in the clear in a diary whose texts are all encrypted, so not written by the program (changed behind its back?): %1 (%2)</source>
        <translation>日记的内容全部加密了，却有没有加密的文字，所以不是本程序写的（被人改过？）：%1（%2）</translation>
    </message>
    <message>
        <source>The key envelope was made anew with this release&apos;s Argon2id settings.</source>
        <translation>已按本版本的 Argon2id 设置重新生成密钥信封。</translation>
    </message>
    <message>
        <source>the key envelope&apos;s Argon2id settings (%1 KiB, %2 passes) are below this release&apos;s (%3 KiB, %4 passes), so a password is cheaper to guess; the next right password in the diary window, or `mossvale-admin encrypt`, wraps the key anew</source>
        <translation>密钥信封的 Argon2id 设置（%1 KiB，%2 遍）低于本版本的设置（%3 KiB，%4 遍），密码因此更容易被猜出；在日记窗口中下一次输入正确的密码，或者运行 `mossvale-admin encrypt`，会重新生成它</translation>
    </message>
    <message>
        <source>%1 minutes old</source>
        <translation>%1 分钟前写的</translation>
    </message>
    <message>
        <source>%1 hours old</source>
        <translation>%1 小时前写的</translation>
    </message>
    <message>
        <source>the unsaved draft does not open: </source>
        <translation>没有保存的草稿打不开：</translation>
    </message>
    <message>
        <source>%1 (%2, %3); the windows offer it back after the next right password</source>
        <translation>%1 (%2, %3); 下次输入正确的密码后, 窗口会提出恢复它</translation>
    </message>
    <message>
        <source>encrypted</source>
        <translation>已加密</translation>
    </message>
    <message>
        <source>unsaved draft: </source>
        <translation>没有保存的草稿：</translation>
    </message>
    <message>
        <source>cannot protect the folder %1</source>
        <translation>无法保护文件夹 %1</translation>
    </message>
    <message>
        <source>The diary file (default: a data.sql beside a copy of mossvale outside the system&apos;s program folders; else the diary last opened in the window, while it is there; else data.sql in the user&apos;s data folder, ~/.local/share/Mossvale)</source>
        <translation>日记文件（默认：mossvale 的副本不在系统的程序文件夹里、旁边又有 data.sql 时，用那个；否则用上次在窗口中打开的日记，只要它还在；再否则用用户数据文件夹 ~/.local/share/Mossvale 里的 data.sql）</translation>
    </message>
    <message>
        <source>Using the diary last opened in the window: %1</source>
        <translation>使用上次在窗口中打开的日记：%1</translation>
    </message>
    <message>
        <source>%1 (%2, %3), left by an earlier release; the windows offer it back after the next right password while this machine has no draft of its own, and then remove it</source>
        <translation>%1 (%2, %3), 是以前的版本留下的; 这台电脑还没有这本日记自己的草稿时, 下次输入正确的密码后窗口会提出恢复它, 然后删除它</translation>
    </message>
    <message>
        <source>the unsaved draft beside the diary does not open: </source>
        <translation>日记旁边没有保存的草稿打不开：</translation>
    </message>
    <message>
        <source>unsaved draft beside the diary: </source>
        <translation>日记旁边没有保存的草稿：</translation>
    </message>
    <message>
        <source>the diary is encrypted and no password was given; nothing was merged</source>
        <translation>日记是加密的，但没有输入密码；什么都没有合并</translation>
    </message>
    <message>
        <source>wrong password; nothing was merged</source>
        <translation>密码不对；什么都没有合并</translation>
    </message>
    <message>
        <source>Password of %1: </source>
        <translation>%1 的密码：</translation>
    </message>
    <message>
        <source>wrong password for %1; nothing was merged</source>
        <translation>%1 的密码不对；什么都没有合并</translation>
    </message>
    <message>
        <source>%1 is open in the diary window; close the window first. Nothing was merged.</source>
        <translation>%1 在日记窗口中打开着；请先关闭窗口。什么都没有合并。</translation>
    </message>
    <message>
        <source>%1 is no file; nothing was merged.</source>
        <translation>%1 不是文件；什么都没有合并。</translation>
    </message>
    <message>
        <source>%1 is the diary itself; nothing was merged.</source>
        <translation>%1 就是日记本身；什么都没有合并。</translation>
    </message>
    <message>
        <source>%1 is no Mossvale diary; nothing was merged.</source>
        <translation>%1 不是 Mossvale 日记；什么都没有合并。</translation>
    </message>
    <message>
        <source>%1 is encrypted and the diary is not; encrypt the diary first (mossvale-admin encrypt). Nothing was merged.</source>
        <translation>%1 是加密的，日记却没有加密；请先加密日记（mossvale-admin encrypt）。什么都没有合并。</translation>
    </message>
    <message>
        <source>added</source>
        <translation>已添加</translation>
    </message>
    <message>
        <source>would update</source>
        <translation>将更新</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>已更新</translation>
    </message>
    <message>
        <source>would delete</source>
        <translation>将删除</translation>
    </message>
    <message>
        <source>deleted</source>
        <translation>已删除</translation>
    </message>
    <message>
        <source>would keep both texts of</source>
        <translation>将保留两份文字：</translation>
    </message>
    <message>
        <source>kept both texts of</source>
        <translation>已保留两份文字：</translation>
    </message>
    <message>
        <source>would keep the changed text, deleted in one copy, of</source>
        <translation>将保留修改过的文字（另一份中已删除）：</translation>
    </message>
    <message>
        <source>kept the changed text, deleted in one copy, of</source>
        <translation>已保留修改过的文字（另一份中已删除）：</translation>
    </message>
    <message>
        <source>%1added %2, updated %3, deleted %4, kept both %5, kept over a deletion %6</source>
        <translation>%1添加 %2，更新 %3，删除 %4，保留两份 %5，删除时保留 %6</translation>
    </message>
    <message>
        <source>Days both copies changed hold both texts, the other one below a marked line: look them over in the diary window.</source>
        <translation>两份副本都改过的日子保留了两份文字，另一份在标记行下面：请在日记窗口中查看。</translation>
    </message>
    <message>
        <source>Dry run: the diary was not changed, and %1 stays where it is.</source>
        <translation>试运行：日记没有改动，%1 也留在原处。</translation>
    </message>
    <message>
        <source>The other copy is kept as %1.</source>
        <translation>另一份副本保存为 %1。</translation>
    </message>
    <message>
        <source>Merge another copy of the diary (a sync service&apos;s conflict copy) into it, day by day, in one transaction; the other copy then goes into the backups folder. Close the diary window first.</source>
        <translation>把日记的另一份副本（同步服务留下的冲突副本）逐日合并进来，在一个事务中完成；之后另一份副本移入备份文件夹。请先关闭日记窗口。</translation>
    </message>
    <message>
        <source>The other copy of the diary</source>
        <translation>日记的另一份副本</translation>
    </message>
    <message>
        <source>--from %1 comes after --to %2; nothing was written.</source>
        <translation>--from %1 在 --to %2 之后；什么都没有写。</translation>
    </message>
    <message>
        <source>the pdf format writes a file: name it with --out FILE.</source>
        <translation>pdf 格式写成一个文件：请用 --out 文件 指定。</translation>
    </message>
    <message>
        <source>Write every entry, in date order, as markdown, as a folder of text files, as JSON, or as a printable book (PDF or HTML). The export is not password-protected.</source>
        <translation>按日期顺序导出全部日记：一个 markdown 文件、一个文本文件的文件夹、JSON，或可打印的书（PDF 或 HTML）。导出的内容不受密码保护。</translation>
    </message>
    <message>
        <source>markdown (one file), text (a folder of YYYY-MM-DD.txt), json, or the book: pdf (needs --out) or html</source>
        <translation>markdown（一个文件）、text（YYYY-MM-DD.txt 的文件夹）、json，或者书：pdf（需要 --out）或 html</translation>
    </message>
    <message>
        <source>takes a day such as 2026-12-13</source>
        <translation>需要一个日期，如 2026-12-13</translation>
    </message>
    <message>
        <source>The first day exported (default: the first written)</source>
        <translation>导出的第一天（默认：第一篇日记的那天）</translation>
    </message>
    <message>
        <source>The last day exported (default: the last written)</source>
        <translation>导出的最后一天（默认：最后一篇日记的那天）</translation>
    </message>
    <message>
        <source>%1 had been replaced by a copy that lacked changes made on this machine; they are back in it: %2</source>
        <translation>%1 被换成了一份缺少这台电脑上的修改的副本; 这些修改已经放回去了: %2</translation>
    </message>
    <message>
        <source>Both machines had changed these days; both texts are kept: %1</source>
        <translation>这几天两台电脑都改过; 两份文字都留下了: %1</translation>
    </message>
    <message>
        <source>Changes made on this machine could not be put back into %1 (%2); they stay kept on this machine.</source>
        <translation>这台电脑上的修改没能放回 %1 (%2); 它们还留在这台电脑上。</translation>
    </message>
    <message>
        <source>The diary&apos;s lock named another computer, %1, which left it: it is taken over, but the diary may be open there.</source>
        <translation>日记的锁文件写的是另一台电脑 %1, 是它留下的: 现在接管了它, 但日记也许在那台电脑上还开着。</translation>
    </message>
</context>
</TS>
